// run_control.cpp: one whole run: run mode, the target held, scan, fill, rest.
#include "run_control.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "free_percent.h"
#include "normalize_path.h"
#include "path_buffer.h"
#include "platform.h"
#include "run_hold.h"
#include "scan_source.h"

#include <ctime>

time_t (*g_runClock)(time_t*) = time;

// Scans every source line into the candidate list, holding each line and
// leaving out the target. Returns what the scan left out for its length.
static int32_t scanSources(FillView& view, RunHold* hold)
{
    ScanContext scan;
    scan.view = &view;
    scan.target = hold->target.id;
    scan.hold = hold;
    // The count of lines is read anew: a line may come or go while the scan
    // breathes. Each line is scanned and held in the one spelling
    // ("\\?\T:\Musik" as "T:/Musik"); one too long to be listed gives nothing.
    for (int line = 1; line <= view.sourceLineCount() && !g_abortRequested; ++line) {
        const char* text = view.sourceLine(line);
        char dir[kPathBufferSize];
        if (copyNormalized(dir, text ? text : "") == 0)
            scanSource(dir, &scan);
    }
    hold->target.insideSource = scan.metTarget;
    return scan.tooLong;
}

void runFill(FillView& view)
{
    view.showRunStart();
    g_abortRequested = 0;
    seedRandom15((unsigned)g_runClock(nullptr));
    emptyCandidates();
    view.showScanning(0);
    view.breathe();

    RunHold hold = {};
    FillOutcome outcome = {FillEnd::finished, 0, 0, ""};
    if (readMinimum(view.minimumText(), &hold.minimum) != 0)
        outcome.end = FillEnd::badMinimum;
    else if (holdTarget(view, &hold, &outcome) == 0) {
        int32_t tooLong = scanSources(view, &hold);
        if (g_abortRequested) {
            // "Abbruch" during the scan: what was listed goes without a pass.
            emptyCandidates();
            view.showDraining(DrainReason::abortRequested);
            view.breathe();
            outcome.end = FillEnd::aborted;
        } else {
            outcome = fillTarget(view, hold);
        }
        // Files the scan left out for their length are passed over too.
        outcome.passedOver += tooLong;
    }
    releaseHold(&hold);
    view.showRunEnd(outcome);
}
