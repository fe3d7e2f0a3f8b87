// run_control.cpp: one whole run: run mode, scan, fill, rest.
#include "run_control.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "normalize_path.h"
#include "path_buffer.h"
#include "platform.h"
#include "scan_source.h"

#include <ctime>

time_t (*g_runClock)(time_t*) = time;

// The identity of the target folder as the fill will name it (the field's
// text, normalised); known 0 when there is none or it can't be found.
static FileId targetIdentity(FillView& view)
{
    FileId id = {0, 0, 0};
    char dir[kPathBufferSize];
    const char* text = view.targetText();
    if (text[0] == '\0' || copyNormalized(dir, text) != 0)
        return id;
    platformFileId(dir, &id);
    return id;
}

void runFill(FillView& view)
{
    view.showRunStart();
    g_abortRequested = 0;
    seedRandom15((unsigned)g_runClock(nullptr));
    emptyCandidates();
    view.showScanning(0);
    view.breathe();

    ScanContext scan;
    scan.view = &view;
    scan.target = targetIdentity(view);
    // The count of lines is read anew: a line may come or go while the scan breathes.
    for (int line = 1; line <= view.sourceLineCount() && !g_abortRequested; ++line) {
        const char* dir = view.sourceLine(line);
        scanSource(dir ? dir : "", &scan);
    }

    FillOutcome outcome;
    if (g_abortRequested) {
        // "Abbruch" during the scan: what was listed goes without a pass.
        emptyCandidates();
        view.showDraining(DrainReason::abortRequested);
        view.breathe();
        outcome = FillOutcome{FillEnd::aborted, 0, 0, ""};
    } else {
        outcome = fillTarget(view);
    }
    // Files the scan left out for their length are passed over too.
    outcome.passedOver += scan.tooLong;
    view.showRunEnd(outcome);
}
