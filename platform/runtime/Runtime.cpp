/*
 * Keeps a process-wide table of runtime classes behind one mutex. Each class is owned under its
 * name and is found both by name and by the C++ type of its instances. Each class holds its own
 * method table and makes its metaclass and its class object on first use. object_getClass maps a
 * class object to its metaclass, so a send to that object finds class methods; any other object
 * maps to the class registered for its exact dynamic C++ type. Method lookup walks the superclass
 * chain, nearest class first.
 */
#include "platform/runtime/Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <unordered_map>

namespace {

struct Registry {
    std::mutex mutex;
    // This map owns every class, so the Class pointers handed out stay valid for as long as the
    // registry lives.
    std::map<std::string, std::unique_ptr<ObjCClass>, std::less<>> byName;
    std::unordered_map<std::type_index, Class> byType;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// The receiver that stands for a class in message sends.
class ObjCClassObject : public NSObject {
public:
    explicit ObjCClassObject(Class ofClass)
        : cls(ofClass)
    {
    }
    std::string description() const override { return cls->name(); }
    Class cls;
};

std::string demangle(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns malloc'd text, or null on failure. In that case the mangled name
    // stands in.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    return result;
}

}

std::string NSObject::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + address + ">";
}

std::string NSObject::className() const
{
    if (Class cls = object_getClass(this))
        return cls->name();
    return demangle(typeid(*this));
}

ObjCClass::ObjCClass(std::string name, Class superclass, std::function<std::shared_ptr<NSObject>()> factory)
    : m_name(std::move(name))
    , m_superclass(superclass)
    , m_factory(std::move(factory))
{
}

std::shared_ptr<NSObject> ObjCClass::createInstance() const
{
    return m_factory ? m_factory() : nullptr;
}

Class ObjCClass::metaclass()
{
    if (m_isMetaclass)
        return this;
    if (!m_metaclass) {
        // The metaclass keeps the class's name and has no factory. Asking a metaclass for its own
        // metaclass returns itself.
        m_metaclass = std::make_unique<ObjCClass>(m_name, m_superclass ? m_superclass->metaclass() : nullptr, nullptr);
        m_metaclass->m_isMetaclass = true;
    }
    return m_metaclass.get();
}

id ObjCClass::classObject()
{
    if (!m_classObject)
        m_classObject = std::make_shared<ObjCClassObject>(this);
    return m_classObject.get();
}

const Method* ObjCClass::findMethod(SEL sel) const
{
    // The nearest definition wins, so a method in a subclass shadows the same selector in its
    // superclass.
    for (const ObjCClass* cls = this; cls; cls = cls->m_superclass) {
        auto it = cls->m_methods.find(sel);
        if (it != cls->m_methods.end())
            return &it->second;
    }
    return nullptr;
}

Method* ObjCClass::findOwnMethod(SEL sel)
{
    auto it = m_methods.find(sel);
    return it == m_methods.end() ? nullptr : &it->second;
}

bool ObjCClass::addMethod(SEL sel, Method method)
{
    // emplace leaves an existing entry untouched, so false means the selector is already defined
    // in this class.
    return m_methods.emplace(std::string(sel), std::move(method)).second;
}

Class objc_registerClass(std::string_view name, Class superclass, const std::type_info& cppType,
    std::function<std::shared_ptr<NSObject>()> factory)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    // A name that is already registered keeps its first superclass and factory. The C++ type is
    // still mapped to that class, replacing any earlier class for the type.
    if (it == r.byName.end())
        it = r.byName.emplace(std::string(name), std::make_unique<ObjCClass>(std::string(name), superclass, std::move(factory))).first;
    r.byType[std::type_index(cppType)] = it->second.get();
    return it->second.get();
}

Class objc_getClass(std::string_view name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

Class objc_getMetaClass(std::string_view name)
{
    Class cls = objc_getClass(name);
    return cls ? cls->metaclass() : nullptr;
}

Class object_getClassOfClassObject(const NSObject* object)
{
    auto* classObject = dynamic_cast<const ObjCClassObject*>(object);
    return classObject ? classObject->cls : nullptr;
}

bool class_isKindOfClass(Class cls, Class ancestor)
{
    if (!ancestor)
        return false;
    // The walk starts at cls itself, so every class counts as a kind of itself.
    for (; cls; cls = cls->superclass())
        if (cls == ancestor)
            return true;
    return false;
}

bool object_isKindOfClass(const NSObject* object, Class ancestor)
{
    return class_isKindOfClass(object_getClass(object), ancestor);
}

Class object_getClass(const NSObject* object)
{
    if (!object)
        return nullptr;
    if (Class cls = object_getClassOfClassObject(object))
        return cls->metaclass();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The lookup is keyed by the most-derived type. An instance of an unregistered subclass of a
    // registered type therefore gets nullptr.
    auto it = r.byType.find(std::type_index(typeid(*object)));
    return it == r.byType.end() ? nullptr : it->second;
}

bool class_respondsToSelector(Class cls, SEL sel)
{
    return cls && cls->findMethod(sel);
}

bool respondsToSelector(const NSObject* object, SEL sel)
{
    return class_respondsToSelector(object_getClass(object), sel);
}

const char* method_getTypeEncoding(const NSObject* object, SEL sel)
{
    Class cls = object_getClass(object);
    const Method* method = cls ? cls->findMethod(sel) : nullptr;
    return method ? method->types.c_str() : nullptr;
}
