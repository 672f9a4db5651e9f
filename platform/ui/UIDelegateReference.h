#pragma once

#include "platform/runtime/Runtime.h"

#include <memory>

// A delegate or data source as UIKit holds one: weakly when it is an object owned by a
// shared_ptr (it reads as nullptr once that object is gone), otherwise unretained.
template <class T> class UIDelegateReference {
public:
    void set(T* delegate)
    {
        m_pointer = delegate;
        m_owner.reset();
        m_watched = false;
        auto* object = dynamic_cast<NSObject*>(delegate);
        if (!object)
            return;
        std::weak_ptr<NSObject> weak = object->weak_from_this();
        if (weak.expired())
            return;
        m_owner = weak;
        m_watched = true;
    }

    T* get() const { return m_watched && m_owner.expired() ? nullptr : m_pointer; }

private:
    T* m_pointer { nullptr };
    std::weak_ptr<const void> m_owner;
    bool m_watched { false };
};
