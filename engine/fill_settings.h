// fill_settings.h: everything about a run that a test may turn, with the program's own values.
#pragma once

#include "monotonic_clock.h"
#include "platform.h"

#include <cstdint>

// How often at most a copy lets the window breathe between two of its
// chunks, in milliseconds: often enough that the window always answers,
// seldom enough that it costs nothing beside the copy.
enum { kBreathMs = 20 };
// A drain lets the window breathe at its first pass and then every this
// many passes: a drained pass costs a few microseconds, a breath about as
// much again, and 200,000 of them would keep the window at rest waiting.
enum { kDrainPassesPerBreath = 256 };
// How long a finished copy waits at least for its group's commit: long
// enough that one flush serves many small files, short enough that a
// pulled stick loses little.
enum { kGroupMs = 250 };
// How often at most a pass's values go into the window's widgets, in seconds.
const double kPassShowSeconds = 1.0 / 30;

// The program never changes these; a test turns one field for its own
// length through a guard of tests/support, which puts it back.
struct FillSettings {
    int breathMilliseconds = kBreathMs;  // 0 breathes at every chunk
    int drainPassesPerBreath = kDrainPassesPerBreath;  // 1 breathes at every drained pass
    int groupMilliseconds = kGroupMs;    // 0 commits every copy at once
    int64_t groupBytes = 0;              // the group's bound fixed; 0 learns it from the flushes
    double passShowSeconds = kPassShowSeconds;  // 0 shows every pass
    int64_t (*gaugeClock)() = monotonicMs;      // tells the age of the gauge's reading
    uint64_t (*runSeed)() = platformRandomSeed; // where a run takes the seed of its pick
};

extern FillSettings g_fillSettings;
