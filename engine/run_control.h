// run_control.h: one whole run, from the start button's press to the window at rest.
#pragma once

#include "fill_target.h"

// Switches the view into run mode, scans every source line, fills the
// target and returns the view to rest with how the fill ended.
void runFill(FillView& view);
