// run_control.cpp: one whole run: run mode, scan, fill, rest.
#include "run_control.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "platform.h"
#include "scan_source.h"

#include <ctime>

time_t (*g_runClock)(time_t*) = time;

void runFill(FillView& view)
{
    view.showRunStart();
    g_abortRequested = 0;
    seedRandom15((unsigned)g_runClock(nullptr));
    emptyCandidates();
    view.showScanning();
    view.breathe();

    // The count of lines is read anew: a line may come or go in the check above.
    for (int line = 1; line <= view.sourceLineCount(); ++line) {
        const char* dir = view.sourceLine(line);
        scanSource(dir ? dir : "");
    }

    FillOutcome outcome = fillTarget(view);
    view.showRunEnd(outcome);
}
