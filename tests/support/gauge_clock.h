// gauge_clock.h: the clock the gauge tells a reading's age by, set by a
// test for the life of the object: time moves only when the test says so.
#pragma once

#include "fill_settings.h"
#include "room_gauge.h"

#include <cstdint>

class GaugeClock {
public:
    // stepMs: how far every look at the clock moves it (0: it stands still
    // until advance; kGaugeMaxAgeMs makes every reading due at once).
    explicit GaugeClock(int64_t stepMs = 0) : saved_(g_fillSettings.gaugeClock)
    {
        s_now = 1000000;
        s_step = stepMs;
        g_fillSettings.gaugeClock = now;
    }
    ~GaugeClock() { g_fillSettings.gaugeClock = saved_; }
    GaugeClock(const GaugeClock&) = delete;
    GaugeClock& operator=(const GaugeClock&) = delete;
    void advance(int64_t ms) { s_now += ms; }
    int64_t ms() const { return s_now; }

private:
    static int64_t now() { return s_now += s_step; }
    static inline int64_t s_now = 0;
    static inline int64_t s_step = 0;
    int64_t (*saved_)();
};
