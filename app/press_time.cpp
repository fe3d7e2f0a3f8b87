// press_time.cpp: when the user's press being handled was made, by the window system's clock.
#include "press_time.h"

#include "window_system.h"

#include <FL/Fl.H>

// The stamp comes with the event, so a press that waited in the queue
// while the run was busy still counts from when it was made.
PressTime currentPress()
{
    int event = Fl::event();
    bool press = event == FL_RELEASE || event == FL_KEYBOARD || event == FL_SHORTCUT;
    return {press, eventStampMillis()};
}

// A stamp equal to the first one is the same event seen again, no new press.
bool pressedWithin(const PressTime& earlier, const PressTime& later, uint32_t ms)
{
    return earlier.known && later.known && later.millis != earlier.millis
        && (uint32_t)(later.millis - earlier.millis) < ms;
}
