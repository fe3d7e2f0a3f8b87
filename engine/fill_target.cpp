// fill_target.cpp: the fill loop: random pick, gauge, copy or drain, take off.
#include "fill_target.h"

#include "candidate_list.h"
#include "copy_one_file.h"
#include "free_percent.h"
#include "normalize_path.h"
#include "path_buffer.h"
#include "platform.h"
#include "run_control.h"
#include "target_in_source.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

enum { kCopyBufferSize = 65536 };

// What one fill keeps for its whole length.
struct Fill {
    FillView* view;
    int32_t total;
    int targetFull;
    bool keepExisting;
    int32_t copied;
    char targetDir[kPathBufferSize];
    char copyBuffer[kCopyBufferSize];
};

// The entry at a random position among those still listed; null only
// when none is left.
static CandidateEntry* pickCandidate()
{
    int64_t index = (int64_t)g_candidateCount * drawRandom15() / 32768;
    return candidateAt((int32_t)index);
}

static void showDraining(Fill* fill)
{
    fill->view->showDraining(g_abortRequested ? DrainReason::abortRequested
                                              : DrainReason::targetFull);
}

// Ends the fill with an error about path.
static int failFill(FillOutcome* outcome, FillEnd end, const char* path, int err)
{
    outcome->end = end;
    outcome->err = err;
    copyPath(outcome->path, path);
    return -1;
}

// An original of the user's may stand in a target that lies inside a
// source tree: there an existing destination is never replaced.
static bool targetInsideSources(FillView& view, const char* targetDir)
{
    const char* dir = targetDir[0] ? targetDir : "/";
    for (int line = 1; line <= view.sourceLineCount(); ++line) {
        const char* tree = view.sourceLine(line);
        if (tree && isInsideTree(dir, tree))
            return true;
    }
    return false;
}

// Takes the target field once for the whole fill. Returns 0, or -1 with the
// outcome saying why nothing can be copied.
static int takeTargetDir(FillView& view, char* targetDir, FillOutcome* outcome)
{
    const char* text = view.targetText();
    // An empty field would send the copies to "/"; a typed "/" still means "/".
    if (text[0] == '\0') {
        outcome->end = FillEnd::noTarget;
        return -1;
    }
    if (copyPath(targetDir, text) != 0) {
        outcome->end = FillEnd::targetTooLong;
        return -1;
    }
    normalizePath(targetDir);
    return 0;
}

// Copies the picked file and says what follows. Returns 0 to go on with the
// next pass, -1 when the fill ends here (the outcome says why).
static int copyPicked(Fill* fill, const char* sourcePath, const char* destPath, bool destFits,
                      FillOutcome* outcome)
{
    int err = 0;
    CopyResult result = !destFits ? kCopyPassedOver
        : copyOneFile(sourcePath, destPath, fill->targetDir, fill->keepExisting,
                      fill->copyBuffer, sizeof fill->copyBuffer, &err);
    switch (result) {
    case kCopyDone:
        ++fill->copied;
        return 0;
    case kCopyPassedOver:
        ++outcome->passedOver;
        return 0;
    case kCopyTargetFull:
        // This candidate is the first drained one; the window says so at once.
        fill->targetFull = 1;
        showDraining(fill);
        return 0;
    case kCopySourceError:
        return failFill(outcome, FillEnd::sourceUnreadable, sourcePath, err);
    case kCopyCreateError:
        return failFill(outcome, FillEnd::cannotCreate, destPath, err);
    case kCopyWriteError:
        return failFill(outcome, FillEnd::writeFailed, destPath, err);
    }
    return -1;
}

// One pass over a picked entry: measure, show, then copy or drain, and take
// the entry off. Returns 0, or -1 when the fill ends with the entry kept.
static int makePass(Fill* fill, CandidateEntry* entry, FillOutcome* outcome)
{
    FillView& view = *fill->view;
    char sourcePath[kPathBufferSize];
    strcpy(sourcePath, entry->path);
    const char* slash = strrchr(sourcePath, '/');
    if (!slash)
        return failFill(outcome, FillEnd::sourceUnreadable, sourcePath, EINVAL);
    const char* fileName = slash + 1;
    int32_t pass = fill->total - g_candidateCount;
    // The gauge gets the field's text, not targetDir: after normalising,
    // E:/ reads E: and would measure 0.
    int freePct = freePercent(view.targetText());

    char destPath[kPathBufferSize];
    bool destFits = (view.numberingOn()
        ? formatPath(destPath, "%s/%04d-%s", fill->targetDir, (int)pass, fileName)
        : formatPath(destPath, "%s/%s", fill->targetDir, fileName)) == 0;

    view.showPass(pass, sourcePath);
    if (freePct < readMinimum(view.minimumText()))
        fill->targetFull = 1;

    if (fill->targetFull || g_abortRequested) {
        showDraining(fill);
        view.breathe();
    } else {
        view.showCopying(pass, fill->total, freePct, destPath);
        view.breathe();
        if (copyPicked(fill, sourcePath, destPath, destFits, outcome) != 0)
            return -1;
    }
    takeOffCandidate(entry);
    return 0;
}

static bool everyCandidateHandled(FillEnd end)
{
    return end == FillEnd::finished || end == FillEnd::drainedFull || end == FillEnd::aborted;
}

// After the last rename the names in the directory go to the medium too;
// until then "done" would not be true of a stick pulled at once.
static void flushTarget(const Fill& fill, FillOutcome* outcome)
{
    if (fill.copied == 0)
        return;
    const char* dir = fill.targetDir[0] ? fill.targetDir : "/";
    if (platformFlushDirectory(dir) != 0 && everyCandidateHandled(outcome->end))
        failFill(outcome, FillEnd::writeFailed, dir, errno);
}

FillOutcome fillTarget(FillView& view)
{
    FillOutcome outcome = {FillEnd::finished, 0, 0, ""};
    Fill fill;
    fill.view = &view;
    fill.targetFull = 0;
    fill.keepExisting = false;
    fill.copied = 0;
    fill.total = g_candidateCount;
    view.showProgressRange(fill.total);

    if (takeTargetDir(view, fill.targetDir, &outcome) != 0)
        return outcome;
    fill.keepExisting = targetInsideSources(view, fill.targetDir);

    int result = 0;
    while (g_candidateCount != 0 && result == 0) {
        CandidateEntry* entry = pickCandidate();
        if (entry)
            result = makePass(&fill, entry, &outcome);
        else
            --g_candidateCount;
    }
    if (result == 0 && g_abortRequested)
        outcome.end = FillEnd::aborted;
    else if (result == 0 && fill.targetFull)
        outcome.end = FillEnd::drainedFull;
    flushTarget(fill, &outcome);
    return outcome;
}
