// fill_target.h: the fill loop.
#pragma once

#include "fill_view.h"
#include "run_hold.h"

// 1 once an abort was asked for during a run (the start button pressed, or
// the window closed): every later pass drains, and a scan stops. Run
// control clears it when a run starts; nothing clears it when one ends.
extern int g_abortRequested;

// How often at most a copy lets the window breathe between two of its
// chunks, in milliseconds: often enough that the window always answers,
// seldom enough that it costs nothing beside the copy. 0 breathes at every
// chunk; tests set that.
extern int g_breathMilliseconds;
enum { kBreathMs = 20 };
// A drain lets the window breathe at its first pass and then every this
// many passes: a drained pass costs a few microseconds, a breath about as
// much again, and 200,000 of them would keep the window at rest waiting.
// 1 breathes at every pass; tests that count one breath a pass set that.
extern int g_drainPassesPerBreath;
enum { kDrainPassesPerBreath = 256 };

// Works through the candidate list in random order, copying each picked file
// into the held target until its volume is below the minimum free space or
// an abort is asked for; the rest is then taken off without copying. Every
// file goes through the held folder, whatever its path leads to meanwhile;
// a path that no longer leads there ends the fill. Says how the fill ended;
// on an early end the candidates not handled stay listed.
FillOutcome fillTarget(FillView& view, const RunHold& hold);
