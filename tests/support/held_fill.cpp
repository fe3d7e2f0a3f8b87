// held_fill.cpp: holding the target for a fill, as run control does.
#include "held_fill.h"

#include "fill_target.h"
#include "platform.h"
#include "run_hold.h"

#include <climits>
#include <cstdlib>

int anyMinimum(const char* text)
{
    long value = strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
}

FillOutcome fillHeld(FillView& view, const std::function<void()>& onceHeld)
{
    RunHold hold = {};
    hold.minimum = anyMinimum(view.minimumText());
    FillOutcome outcome = {FillEnd::finished, 0, 0, ""};
    if (holdTarget(view, &hold, &outcome) == 0) {
        for (int line = 1; line <= view.sourceLineCount(); ++line) {
            FileId id;
            platformFileId(view.sourceLine(line), &id);
            holdSource(&hold, view.sourceLine(line), &id);
        }
        if (onceHeld)
            onceHeld();
        outcome = fillTarget(view, hold);
    }
    releaseHold(&hold);
    return outcome;
}
