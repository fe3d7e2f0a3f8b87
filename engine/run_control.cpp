// run_control.cpp: one whole run: run mode, the target held, scan, fill, rest.
#include "run_control.h"

#include "candidate_list.h"
#include "fill_settings.h"
#include "fill_target.h"
#include "free_percent.h"
#include "normalize_path.h"
#include "path_buffer.h"
#include "platform.h"
#include "random_pick.h"
#include "run_hold.h"
#include "scan_source.h"

#include <cerrno>

// A line that names nothing when the run begins (a share not mounted yet,
// a typo) would be scanned as an empty folder, and the run would end as if
// it had copied all there was. Returns 0, or -1 with the outcome naming it.
static int everyLineNamesSomething(FillView& view, FillOutcome* outcome)
{
    for (int line = 1; line <= view.sourceLineCount(); ++line) {
        const char* text = view.sourceLine(line);
        char dir[kPathBufferSize];
        FileId id;
        if (copyNormalized(dir, text ? text : "") == 0 && platformFileId(dir, &id) != 0)
            return failFill(outcome, FillEnd::sourceGone, dir, errno);
    }
    return 0;
}

// Scans every source line into the candidate list, holding each line and
// leaving out the target; scan tells what it left out for its length, and
// whether it ran short.
static void scanSources(FillView& view, RunHold* hold, ScanContext* scan)
{
    scan->view = &view;
    scan->target = hold->target.id;
    scan->hold = hold;
    // The count of lines is read anew: a line may come or go while the scan
    // breathes. Each line is scanned and held in the one spelling
    // ("\\?\T:\Musik" as "T:/Musik"); one too long to be listed gives nothing.
    for (int line = 1; line <= view.sourceLineCount() && !g_abortRequested && scan->shortErr == 0;
         ++line) {
        const char* text = view.sourceLine(line);
        char dir[kPathBufferSize];
        if (copyNormalized(dir, text ? text : "") == 0)
            scanSource(dir, scan);
    }
    hold->target.insideSource = scan->metTarget;
}

// A list the machine could not hold whole ends the run before any copy.
static void ranShort(const ScanContext& scan, FillOutcome* outcome)
{
    emptyCandidates();
    failFill(outcome, scan.shortErr == ENOMEM ? FillEnd::shortOfMemory : FillEnd::shortOfFiles,
             scan.shortPath, scan.shortErr);
}

void runFill(FillView& view)
{
    view.showRunStart();
    g_abortRequested = 0;
    seedPick(g_fillSettings.runSeed());
    emptyCandidates();
    view.showScanning(0);
    view.breathe();

    RunHold hold = {};
    FillOutcome outcome = {FillEnd::finished, 0, 0, ""};
    if (readMinimum(view.minimumText(), &hold.minimum) != 0)
        outcome.end = FillEnd::badMinimum;
    else if (holdTarget(view, &hold, &outcome) == 0 && everyLineNamesSomething(view, &outcome) == 0) {
        ScanContext scan;
        scanSources(view, &hold, &scan);
        if (g_abortRequested) {
            // "Abbruch" during the scan: what was listed goes without a pass.
            emptyCandidates();
            view.showDraining(DrainReason::abortRequested);
            view.breathe();
            outcome.end = FillEnd::aborted;
        } else if (scan.shortErr != 0) {
            ranShort(scan, &outcome);
        } else {
            outcome = fillTarget(view, hold);
        }
        // Files the scan left out for their length are passed over too.
        outcome.passedOver += scan.tooLong;
    }
    releaseHold(&hold);
    view.showRunEnd(outcome);
}
