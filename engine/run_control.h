// run_control.h: one whole run, from the start button's press to the window at rest.
#pragma once

#include "fill_view.h"

// 1 once an abort was asked for during a run (the start button pressed, or
// the window closed); cleared when a run starts.
extern int g_abortRequested;

// Switches the view into run mode, scans every source line (leaving out
// the target folder), fills the target and returns the view to rest with
// how the fill ended; files the scan left out for the length of their path
// count as passed over. An abort asked for during the scan stops it: the run
// then ends as an aborted one, copying nothing.
void runFill(FillView& view);
