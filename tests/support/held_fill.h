// held_fill.h: the engine's fill as the program makes it, for tests that
// call it without a whole run: the target folder held first.
#pragma once

#include "fill_view.h"

// The view's target held as run control holds it, its source lines held as
// they are now (a run holds them as its scan finds them), then the fill;
// a target that can't be held ends it as a run would.
FillOutcome fillHeld(FillView& view);
