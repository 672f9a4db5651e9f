#include "platform/runtime/Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <unordered_map>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ObjCClass>, std::less<>> byName;
    std::unordered_map<std::type_index, Class> byType;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::string demangle(const std::type_info& type)
{
    int status = 0;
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

const Method* ObjCClass::findMethod(SEL sel) const
{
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
    return m_methods.emplace(std::string(sel), std::move(method)).second;
}

Class objc_registerClass(std::string_view name, Class superclass, const std::type_info& cppType,
    std::function<std::shared_ptr<NSObject>()> factory)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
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

Class object_getClass(const NSObject* object)
{
    if (!object)
        return nullptr;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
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
