// group_interval.h: how long and how much finished copies wait for their
// group's commit, and how often the window breathes meanwhile, set for one test.
#pragma once

#include "copy_group.h"
#include "fill_settings.h"
#include "fill_target.h"

#include <cstdint>

// Finished copies wait ms for their group's commit while the object lives:
// 0 commits each copy at once, as a group of one; a long wait leaves the
// group to its bound of bytes (GroupBound) and the fill's end.
class GroupInterval {
public:
    explicit GroupInterval(int ms) : saved_(g_fillSettings.groupMilliseconds)
    {
        g_fillSettings.groupMilliseconds = ms;
    }
    ~GroupInterval() { g_fillSettings.groupMilliseconds = saved_; }
    GroupInterval(const GroupInterval&) = delete;
    GroupInterval& operator=(const GroupInterval&) = delete;

private:
    int saved_;
};

// What may wait for the medium is fixed at bytes while the object lives,
// instead of learned from the flushes. With a long GroupInterval and a bound
// larger than the fill, the whole fill is one group, committed at its end.
class GroupBound {
public:
    explicit GroupBound(int64_t bytes) : saved_(g_fillSettings.groupBytes)
    {
        g_fillSettings.groupBytes = bytes;
    }
    ~GroupBound() { g_fillSettings.groupBytes = saved_; }
    GroupBound(const GroupBound&) = delete;
    GroupBound& operator=(const GroupBound&) = delete;

private:
    int64_t saved_;
};

// The window breathes at every chance the fill has while the object lives
// (between two chunks of a copy, while a flush waits, between two renames),
// as it does every kBreathMs in the program.
class BreathAtEveryChance {
public:
    BreathAtEveryChance() : saved_(g_fillSettings.breathMilliseconds)
    {
        g_fillSettings.breathMilliseconds = 0;
    }
    ~BreathAtEveryChance() { g_fillSettings.breathMilliseconds = saved_; }
    BreathAtEveryChance(const BreathAtEveryChance&) = delete;
    BreathAtEveryChance& operator=(const BreathAtEveryChance&) = delete;

private:
    int saved_;
};
