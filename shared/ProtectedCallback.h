#pragma once

#include "platform/runtime/Runtime.h"

#include <utility>

// Calls a callback that may take its holder off the screen, and with it the callback itself: the
// holder stays alive and the callback is a copy until the call has returned. An empty callback
// is not called.
template <class Callback, class... Arguments>
void callProtected(NSObject& holder, const Callback& callback, Arguments&&... arguments)
{
    auto keepAlive = holder.weak_from_this().lock();
    auto copy = callback;
    if (copy)
        copy(std::forward<Arguments>(arguments)...);
}
