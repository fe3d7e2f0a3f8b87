// monotonic_clock.h: one clock for every pace the program keeps: it never
// jumps, whatever the wall clock does.
#pragma once

#include <cstdint>

// Microseconds from an arbitrary start.
int64_t monotonicMicros();

inline int64_t monotonicMs()
{
    return monotonicMicros() / 1000;
}
