#pragma once

#include "platform/runtime/Runtime.h"

#include <memory>
#include <vector>

// An immutable list of objects, as private interfaces hand them out through a message send.
class NSArray : public NSObject {
public:
    NSArray() = default;
    explicit NSArray(std::vector<std::shared_ptr<NSObject>> objects)
        : m_objects(std::move(objects))
    {
    }

    size_t count() const { return m_objects.size(); }
    // nullptr past the end (where Foundation would throw).
    std::shared_ptr<NSObject> objectAtIndex(size_t index) const { return index < m_objects.size() ? m_objects[index] : nullptr; }
    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

private:
    std::vector<std::shared_ptr<NSObject>> m_objects;
};
