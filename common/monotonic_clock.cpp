// monotonic_clock.cpp: the steady clock in microseconds.
#include "monotonic_clock.h"

#include <chrono>

int64_t monotonicMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
