// run_control.h: one whole run, from the start button's press to the window at rest.
#pragma once

#include "fill_view.h"

// 1 once the start button was pressed during a run; cleared when a run starts.
extern int g_abortRequested;

// Switches the view into run mode, scans every source line, fills the
// target and returns the view to rest with how the fill ended.
void runFill(FillView& view);
