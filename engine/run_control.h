// run_control.h: one whole run, from the start button's press to the window at rest.
#pragma once

#include "fill_target.h"

#include <cstdint>

// Switches the view into run mode, reads the minimum (a text that is no
// whole percent ends the run there), takes the target folder (a target that
// can't be used ends the run there, before the scan), scans every source
// line (leaving out the target folder), fills the target and returns the
// view to rest with how the fill ended; files the scan left out for the
// length of their path count as passed over. An abort asked for during the
// scan stops it: the run then ends as an aborted one, copying nothing.
void runFill(FillView& view);
