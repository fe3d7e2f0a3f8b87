// run_control.h: one whole run, started and aborted by the start button.
#pragma once

// 1 once the start button was pressed during a run; cleared when a run starts.
extern int g_abortRequested;

// Switches the window into run mode, scans every source line, fills the
// target and returns the window to rest.
void runFill();
