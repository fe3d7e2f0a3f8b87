// press_time.h: when the user's press being handled was made, by the window system's clock.
#pragma once

#include <cstdint>

// A press of a button by mouse or key, as the window system stamped it.
struct PressTime {
    bool known;       // the event being handled is such a press
    uint32_t millis;  // its stamp: X server time, or Windows' message time
};

// The press being handled now; not known where the callback came from no
// press of the user's (a test calling it).
PressTime currentPress();

// Whether later is another press than earlier, made less than ms after it.
bool pressedWithin(const PressTime& earlier, const PressTime& later, uint32_t ms);
