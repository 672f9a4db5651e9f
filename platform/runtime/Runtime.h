#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

// The Objective-C runtime as the system uses it: classes found by name, method tables keyed
// by selector text with type encodings, methods added and replaced at run time, and message
// sends that check the encoding before they call.

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    virtual ~NSObject() = default;
    // "<ClassName: 0x...>", as -[NSObject description].
    virtual std::string description() const;
    // The name of the object's class: the runtime's name when registered, else the C++ name.
    std::string className() const;
};

using id = NSObject*;
using SEL = std::string_view;
using NSString = std::string;

class ObjCClass;
using Class = ObjCClass*;

// Thrown by a send the receiver cannot take: an unknown selector or a wrong encoding.
struct ObjCException : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace objc_detail {

// An object handed out with its ownership (a fresh array, a record) is an object too.
template <class T> struct is_shared_object : std::false_type {
};
template <class T> struct is_shared_object<std::shared_ptr<T>> : std::is_base_of<NSObject, T> {
};

template <class T> constexpr char encode()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>)
        return 'v';
    else if constexpr (std::is_same_v<U, bool>)
        return 'B';
    else if constexpr (std::is_same_v<U, int>)
        return 'i';
    else if constexpr (std::is_same_v<U, long long> || std::is_same_v<U, long>)
        return 'q';
    else if constexpr (std::is_same_v<U, double>)
        return 'd';
    else if constexpr (std::is_same_v<U, NSString>)
        return '@';
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<NSObject, std::remove_pointer_t<U>>)
        return '@';
    else if constexpr (is_shared_object<U>::value)
        return '@';
    else
        static_assert(sizeof(U) == 0, "no type encoding for this type");
}

template <class R, class... A> std::string encoding()
{
    return std::string { encode<R>() } + "@:" + std::string { encode<A>()... };
}

using RawIMP = void (*)();

}

struct Method {
    std::string types;
    std::type_index signature;
    objc_detail::RawIMP imp;
};

class ObjCClass {
public:
    ObjCClass(std::string name, Class superclass, std::function<std::shared_ptr<NSObject>()> factory);

    const std::string& name() const { return m_name; }
    Class superclass() const { return m_superclass; }
    // +new: nullptr for a class that cannot be made by name.
    std::shared_ptr<NSObject> createInstance() const;

    // The class as a receiver of messages: sends to it find the class methods, which live in
    // the metaclass's table ([LSApplicationWorkspace defaultWorkspace]).
    id classObject();
    // The metaclass, made on first use; its superclass is the superclass's metaclass.
    Class metaclass();
    bool isMetaclass() const { return m_isMetaclass; }

    // Looks the selector up in this class and its superclasses.
    const Method* findMethod(SEL) const;
    Method* findOwnMethod(SEL);
    bool addMethod(SEL, Method);

private:
    std::string m_name;
    Class m_superclass;
    std::function<std::shared_ptr<NSObject>()> m_factory;
    std::map<std::string, Method, std::less<>> m_methods;
    std::unique_ptr<ObjCClass> m_metaclass;
    std::shared_ptr<NSObject> m_classObject;
    bool m_isMetaclass { false };
};

// Registers a class under its runtime name for the C++ type T, so that objects of type T
// report it and sends to them find its methods. Registering the same name again returns the
// class already there.
Class objc_registerClass(std::string_view name, Class superclass, const std::type_info& cppType,
    std::function<std::shared_ptr<NSObject>()> factory = {});
template <class T> Class objc_registerClass(std::string_view name, Class superclass = nullptr)
{
    std::function<std::shared_ptr<NSObject>()> factory;
    if constexpr (std::is_default_constructible_v<T>)
        factory = [] { return std::make_shared<T>(); };
    return objc_registerClass(name, superclass, typeid(T), std::move(factory));
}

Class objc_getClass(std::string_view name);
Class objc_getMetaClass(std::string_view name);
// The class of an object; for a class object, its metaclass.
Class object_getClass(const NSObject*);
// The class of a class object, or nullptr for any other object.
Class object_getClassOfClassObject(const NSObject*);
bool class_isKindOfClass(Class, Class ancestor);
// -isKindOfClass:, by the classes registered in the runtime.
bool object_isKindOfClass(const NSObject*, Class);
bool class_respondsToSelector(Class, SEL);
bool respondsToSelector(const NSObject*, SEL);
// The encoding of a method the receiver answers, or nullptr.
const char* method_getTypeEncoding(const NSObject*, SEL);

template <class R, class... A> using IMP = R (*)(id, SEL, A...);

// Adds a method; false when the class already has one of that name or the types do not
// match the function's signature.
template <class R, class... A> bool class_addMethod(Class cls, SEL sel, IMP<R, A...> imp, const char* types)
{
    if (!cls || objc_detail::encoding<R, A...>() != types)
        return false;
    return cls->addMethod(sel, Method { types, typeid(IMP<R, A...>), reinterpret_cast<objc_detail::RawIMP>(imp) });
}

// Cydia Substrate's MSHookMessageEx: replaces the class's method, handing back the previous
// implementation (found in a superclass when the class has none of its own).
template <class R, class... A> bool MSHookMessageEx(Class cls, SEL sel, IMP<R, A...> hook, IMP<R, A...>* previous)
{
    if (!cls)
        return false;
    const Method* old = cls->findMethod(sel);
    if (!old || old->signature != typeid(IMP<R, A...>))
        return false;
    if (previous)
        *previous = reinterpret_cast<IMP<R, A...>>(old->imp);
    Method replacement { old->types, old->signature, reinterpret_cast<objc_detail::RawIMP>(hook) };
    if (Method* own = cls->findOwnMethod(sel)) {
        *own = replacement;
        return true;
    }
    return cls->addMethod(sel, replacement);
}

template <class Signature> struct MessageSend;
template <class R, class... A> struct MessageSend<R(A...)> {
    static R send(id self, SEL sel, A... args)
    {
        Class cls = object_getClass(self);
        const Method* method = cls ? cls->findMethod(sel) : nullptr;
        if (!method)
            throw ObjCException("unrecognized selector " + std::string(sel) + " sent to " + (self ? self->description() : "nil"));
        if (method->signature != typeid(IMP<R, A...>) || method->types != objc_detail::encoding<R, A...>())
            throw ObjCException("wrong encoding for " + std::string(sel) + ": the method takes " + method->types);
        return reinterpret_cast<IMP<R, A...>>(method->imp)(self, sel, args...);
    }
};

// objc_msgSend with the signature written out: msgSend<void(bool)>(controller, "viewDidAppear:", true).
template <class Signature, class... Args> auto msgSend(id self, SEL sel, Args&&... args)
{
    return MessageSend<Signature>::send(self, sel, std::forward<Args>(args)...);
}
