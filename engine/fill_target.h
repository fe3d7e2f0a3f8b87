// fill_target.h: the fill loop.
#pragma once

#include "fill_settings.h"
#include "fill_view.h"
#include "run_hold.h"

// 1 once an abort was asked for during a run (the start button pressed, or
// the window closed): every later pass drains, and a scan stops. Run
// control clears it when a run starts; nothing clears it when one ends.
extern int g_abortRequested;

// Works through the candidate list in random order, copying each picked file
// into the held target until its volume is below the minimum free space or
// an abort is asked for; the rest is then taken off without copying. Every
// file goes through the held folder, whatever its path leads to meanwhile;
// a path that no longer leads there ends the fill. Says how the fill ended;
// on an early end the candidates not handled stay listed.
FillOutcome fillTarget(FillView& view, const RunHold& hold);
