// The show's one shared random generator. Its sequence passes from one user to the next, so
// the order in which effects seed and draw decides what each of them gets.
#pragma once

#include <cstdint>

// Linear congruential generator with 32-bit state: state = state * 214013 + 2531011, and a
// draw returns bits 16 to 30 of the new state (0 to 32767).
class CDemoRandom {
public:
    void Seed(uint32_t seed) { m_state = seed; }
    int Draw() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }

private:
    uint32_t m_state = 1;
};

// The single instance every effect draws from.
extern CDemoRandom DemoRandom;
