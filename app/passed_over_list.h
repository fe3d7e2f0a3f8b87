// passed_over_list.h: the files a run passed over, and the status field's tooltip.
#pragma once

#include "fill_view.h"

#include <cstdint>
#include <string>
#include <vector>

// The first kShownPassedOver files a run passed over, each with its reason
// in German, and how many there were in all.
class PassedOverList {
public:
    enum { kShownPassedOver = 20 };

    void clear();
    void add(const char* path, PassOverReason reason, int err);
    int32_t count() const { return count_; }

    // The text of the status field's tooltip once the run is over: the
    // whole status where it does not fit its field, then the files with
    // their reasons, the rest as "… und N weitere". Empty when there is
    // nothing to add.
    std::string tooltip(const char* status, bool statusFits) const;

private:
    std::vector<std::string> lines_;  // "PATH: reason"
    int32_t count_ = 0;
};
