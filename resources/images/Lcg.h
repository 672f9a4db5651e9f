#pragma once

#include <cstdint>

// A small deterministic generator, so the QR-like squares come out the same on every build.
class Lcg {
public:
    explicit Lcg(uint32_t seed)
        : m_state(seed)
    {
    }
    uint32_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

private:
    uint32_t m_state;
};
