/*
 * Replaces all global operator new and delete forms so that a test can make allocations throw
 * std::bad_alloc. Every new form goes through allocate, which reads thread-local counters set by
 * arm, so only the arming thread sees failures; the nothrow forms turn the throw into null. Every
 * delete form calls free, which matches allocate taking memory from malloc or aligned_alloc.
 */
#include "tests/unit/AllocationFault.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_armed = false;
thread_local std::size_t t_succeed = 0;
thread_local std::size_t t_fail = 0;
thread_local bool t_struck = false;

// Every form of operator new comes here, so that all memory is malloc's and every form of
// operator delete may hand it back to free.
void* allocate(std::size_t size, std::size_t alignment = 0)
{
    // With arm(2, 1) the first two allocations pass, the third throws and leaves t_fail at 0, and
    // the fourth passes again.
    if (t_armed) {
        if (t_succeed > 0) {
            --t_succeed;
        } else if (t_fail > 0) {
            // forGood is never counted down, so every later allocation fails until disarm.
            if (t_fail != AllocationFault::forGood)
                --t_fail;
            t_struck = true;
            throw std::bad_alloc();
        }
    }
    // A zero size becomes 1, so a null from malloc can only mean memory ran out.
    size = size ? size : 1;
    // aligned_alloc takes a size that is a multiple of the alignment, so 10 bytes at alignment 16
    // become 16.
    void* memory = alignment ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment) : std::malloc(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void* allocateOrNull(std::size_t size, std::size_t alignment = 0) noexcept
{
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

}

namespace AllocationFault {

// Resets struck, so struck() reports only failures after this call.
void arm(std::size_t succeed, std::size_t fail)
{
    t_succeed = succeed;
    t_fail = fail;
    t_struck = false;
    t_armed = true;
}

// Leaves the counters as they are; the next arm replaces them.
void disarm() { t_armed = false; }

bool struck() { return t_struck; }

// Keeps the armed flag it found and clears it; the destructor puts that flag back, so nested
// Pauses unwind in order, and the counters are not consumed meanwhile.
Pause::Pause()
    : m_wasArmed(t_armed)
{
    t_armed = false;
}

Pause::~Pause() { t_armed = m_wasArmed; }

}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate(size, static_cast<std::size_t>(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate(size, static_cast<std::size_t>(alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
