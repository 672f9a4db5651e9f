#pragma once

#include <functional>

// The launch gate's pattern lock reports one boolean: the drawing was accepted.
using CirclLockCompletion = std::function<void(bool)>;
