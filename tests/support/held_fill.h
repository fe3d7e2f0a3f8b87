// held_fill.h: the engine's fill as the program makes it, for tests that
// call it without a whole run: the target folder held first.
#pragma once

#include "fill_view.h"

#include <functional>

// The view's target held as run control holds it, its source lines held as
// they are now (a run holds them as its scan finds them), then the fill;
// a target that can't be held ends it as a run would. The minimum is the
// view's text read as strtol would, clamped to the int range, so that a
// test may ask for one out of reach (101) that no run would take.
// onceHeld, when set, acts between the hold and the fill.
FillOutcome fillHeld(FillView& view, const std::function<void()>& onceHeld = nullptr);

// text as strtol reads it, clamped to the int range.
int anyMinimum(const char* text);
