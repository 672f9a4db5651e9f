/*
 * Registers a Counter class once under the name TestCounter with two methods, then looks it up by
 * name, sends messages whose C++ signature is checked against the registered type encoding, adds
 * methods and hooks one. Every test shares the one registered class and its method table, so
 * counterClass must run before any send. The hook test never undoes its hook, so it changes
 * increment: for any test that runs after it.
 */
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

namespace {

class Counter : public NSObject {
public:
    int value { 0 };
};

Class counterClass()
{
    // The function-local static runs the registration once, however many tests call counterClass,
    // so value is already present when a later test tries to add it again.
    static Class cls = [] {
        Class c = objc_registerClass<Counter>("TestCounter");
        // The encoding v@:i means void return, object receiver, selector and int argument; it has
        // to match the lambda's signature.
        class_addMethod(
            c, "increment:", +[](id self, SEL, int by) { static_cast<Counter*>(self)->value += by; }, "v@:i");
        class_addMethod(
            c, "value", +[](id self, SEL) -> int { return static_cast<Counter*>(self)->value; }, "i@:");
        return c;
    }();
    return cls;
}

TEST(Runtime, ClassesAreFoundByNameAndMadeByName)
{
    Class cls = counterClass();
    EXPECT_EQ(objc_getClass("TestCounter"), cls);
    EXPECT_EQ(objc_getClass("NoSuchClass"), nullptr);
    auto object = cls->createInstance();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->className(), "TestCounter");
    EXPECT_EQ(object_getClass(object.get()), cls);
}

TEST(Runtime, SendCallsTheMethodAndChecksItsEncoding)
{
    counterClass();
    Counter counter;
    msgSend<void(int)>(&counter, "increment:", 3);
    EXPECT_EQ(msgSend<int()>(&counter, "value"), 3);
    // increment: was registered with an int argument, so a send typed with bool throws
    // ObjCException instead of calling it; a selector the class lacks throws the same way.
    EXPECT_THROW(msgSend<void(bool)>(&counter, "increment:", true), ObjCException);
    EXPECT_THROW(msgSend<void()>(&counter, "reset"), ObjCException);
    EXPECT_TRUE(respondsToSelector(&counter, "increment:"));
    EXPECT_FALSE(respondsToSelector(&counter, "reset"));
    EXPECT_FALSE(respondsToSelector(nullptr, "increment:"));
    EXPECT_STREQ(method_getTypeEncoding(&counter, "value"), "i@:");
}

TEST(Runtime, AddMethodRefusesADuplicateOrAWrongEncoding)
{
    Class cls = counterClass();
    // value exists from counterClass, so it is refused; twice: claims an object argument (@) for a
    // lambda taking int, so it is refused too.
    EXPECT_FALSE(class_addMethod(
        cls, "value", +[](id, SEL) -> int { return 0; }, "i@:"));
    EXPECT_FALSE(class_addMethod(
        cls, "twice:", +[](id, SEL, int) {}, "v@:@"));
    EXPECT_TRUE(class_addMethod(
        cls, "isBig:", +[](id, SEL, NSString text) { return text.size() > 3; }, "B@:@"));
    Counter counter;
    EXPECT_TRUE(msgSend<bool(NSString)>(&counter, "isBig:", NSString("long text")));
}

// The hook's replacement is a captureless lambda, so it reaches the displaced implementation only
// through this namespace-scope variable.
IMP<void, int> previousIncrement;

TEST(Runtime, HookReplacesTheMethodAndKeepsThePrevious)
{
    Class cls = counterClass();
    ASSERT_TRUE(MSHookMessageEx(
        cls, "increment:", +[](id self, SEL sel, int by) { previousIncrement(self, sel, by * 10); }, &previousIncrement));
    ASSERT_NE(previousIncrement, nullptr);
    Counter counter;
    msgSend<void(int)>(&counter, "increment:", 2);
    EXPECT_EQ(counter.value, 20);
    IMP<void, bool> wrongSignature = nullptr;
    // A hook is refused when the out-pointer's argument type disagrees with the method's int, or
    // when the selector does not exist.
    EXPECT_FALSE(MSHookMessageEx(
        cls, "increment:", +[](id, SEL, bool) {}, &wrongSignature));
    EXPECT_FALSE(MSHookMessageEx(
        cls, "missing:", +[](id, SEL, int) {}, &previousIncrement));
}

}
