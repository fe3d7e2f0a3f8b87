// group_interval.h: how long finished copies wait for their group's commit, set for one test.
#pragma once

#include "copy_group.h"

// Finished copies wait ms for their group's commit while the object lives:
// 0 commits each copy at once, as a group of one; a long wait makes the
// whole fill one group, committed only at its end.
class GroupInterval {
public:
    explicit GroupInterval(int ms) : saved_(g_groupMilliseconds) { g_groupMilliseconds = ms; }
    ~GroupInterval() { g_groupMilliseconds = saved_; }
    GroupInterval(const GroupInterval&) = delete;
    GroupInterval& operator=(const GroupInterval&) = delete;

private:
    int saved_;
};
