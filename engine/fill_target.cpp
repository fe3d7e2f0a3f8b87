// fill_target.cpp: the fill loop: random pick, gauge, copy or drain, take off.
#include "fill_target.h"

#include "candidate_list.h"
#include "copy_group.h"
#include "copy_one_file.h"
#include "free_percent.h"
#include "normalize_path.h"
#include "passed_over.h"
#include "path_buffer.h"
#include "platform.h"
#include "source_line_gone.h"
#include "target_in_source.h"
#include "temporary_name.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

int g_abortRequested = 0;

// 128 KiB a read and a write: fewer calls, and FUSE file systems such as
// exfat-fuse take that in one piece where 64 KiB got split.
enum { kCopyBufferSize = 131072, kGroupCapacity = 1024 };

// What one fill keeps for its whole length.
struct Fill {
    FillView* view;
    int32_t total;
    int targetFull;
    bool keepExisting;
    int32_t copied;
    int64_t copiedBytes;
    FileId targetId;  // the folder when the fill began; known 0 if it was missing
    CopyGroup group;  // finished copies waiting for their flush and rename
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
    if (copyNormalized(targetDir, text) != 0) {
        outcome->end = FillEnd::targetTooLong;
        return -1;
    }
    return 0;
}

static const char* targetFolder(const Fill& fill)
{
    return fill.targetDir[0] ? fill.targetDir : "/";
}

// True while the field's text, normalised, is the folder the copies go to.
static bool namesTargetDir(const Fill& fill, const char* text)
{
    char dir[kPathBufferSize];
    if (copyNormalized(dir, text) != 0)
        return false;
    return strcmp(dir, fill.targetDir) == 0;
}

// A stick pulled or unmounted leaves the bare folder of its mount point
// behind, on another disk: the path must still name the fill's own folder.
static bool targetStillThere(const Fill& fill)
{
    if (!fill.targetId.known)
        return true;
    FileId now;
    platformFileId(targetFolder(fill), &now);
    return platformSameFile(&fill.targetId, &now) != 0;
}

// Commits the finished copies of the group and counts what became of them.
// Returns 0 to go on, -1 when the medium failed (the outcome says where).
static int commitCopies(Fill* fill, FillOutcome* outcome)
{
    CommitResult result;
    commitGroup(&fill->group, targetFolder(*fill), &result, fill->view);
    fill->copied += result.renamed;
    fill->copiedBytes += result.renamedBytes;
    outcome->passedOver += result.passedOver;
    if (result.failed)
        return failFill(outcome, FillEnd::writeFailed, result.path, result.err);
    if (result.full && !fill->targetFull) {
        // From here on every candidate drains; the window says so at once.
        fill->targetFull = 1;
        showDraining(fill);
    }
    return 0;
}

// Ends the fill with an error, once the copies finished before it are
// safely under their names: an error loses no finished copy.
static int failAfterCommit(Fill* fill, FillOutcome* outcome, FillEnd end, const char* path, int err)
{
    FillOutcome committed = *outcome;
    commitCopies(fill, &committed);
    outcome->passedOver = committed.passedOver;
    return failFill(outcome, end, path, err);
}

// A source file that can't be opened (openErr) is passed over, unless its
// whole source line is gone: then the rest of that line can't be had either.
static int sourceUnopened(Fill* fill, const char* sourcePath, int openErr, FillOutcome* outcome)
{
    int err = 0;
    int line = goneSourceLine(*fill->view, sourcePath, &err);
    if (line != 0)
        return failAfterCommit(fill, outcome, FillEnd::sourceGone, fill->view->sourceLine(line), err);
    countPassedOver(fill->view, &outcome->passedOver, sourcePath, PassOverReason::cannotOpen, openErr);
    return 0;
}

// Copies the picked file and says what follows. Returns 0 to go on with the
// next pass, -1 when the fill ends here (the outcome says why).
static int copyPicked(Fill* fill, const char* sourcePath, const char* destPath, bool destFits,
                      uint64_t room, FillOutcome* outcome)
{
    // The group's files are on the medium that went: none of them can get its name.
    if (!targetStillThere(*fill))
        return failFill(outcome, FillEnd::targetGone, targetFolder(*fill), 0);
    int err = 0;
    int64_t bytes = 0;
    char tempPath[kPathBufferSize];
    // A copy of the group not yet renamed is as good as there: beside
    // originals its name is taken.
    bool taken = fill->keepExisting && groupHoldsDest(&fill->group, destPath);
    CopyResult result = !destFits || taken ? kCopyPassedOver
        : copyToTemporary(sourcePath, destPath, fill->targetDir,
                          fill->keepExisting ? kDestKeep : kDestReplace, false, room,
                          fill->copyBuffer, sizeof fill->copyBuffer, tempPath, &err, &bytes);
    switch (result) {
    case kCopyDone:
        addToGroup(&fill->group, tempPath, destPath, bytes);
        return groupDue(&fill->group) ? commitCopies(fill, outcome) : 0;
    case kCopyPassedOver:
        countPassedOver(fill->view, &outcome->passedOver, sourcePath,
                        !destFits ? PassOverReason::destTooLong
                        : taken   ? PassOverReason::destTaken
                                  : passOverReason(err),
                        err);
        return 0;
    case kCopyNoRoom:
        // Not the file's fault: it is not passed over, and a smaller one may fit.
        ++outcome->leftForRoom;
        return 0;
    case kCopyTargetFull:
        // This candidate is the first drained one; the window says so at once.
        if (commitCopies(fill, outcome) != 0)
            return -1;
        if (!fill->targetFull) {
            fill->targetFull = 1;
            showDraining(fill);
        }
        return 0;
    case kCopySourceError:
        return sourceUnopened(fill, sourcePath, err, outcome);
    case kCopyCreateError:
        return failAfterCommit(fill, outcome, FillEnd::cannotCreate, destPath, err);
    case kCopyWriteError:
        return failAfterCommit(fill, outcome, FillEnd::writeFailed, destPath, err);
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
    const char* fileName = slash ? slash + 1 : sourcePath;
    int32_t pass = fill->total - g_candidateCount;
    // The gauge gets the field's text, not targetDir: after normalising,
    // E:/ reads E: and would measure 0. While the field still names the
    // target folder, its reading also weighs the file: one question to the
    // volume a pass (on exfat-fuse each one counts the free clusters anew).
    uint64_t room = kRoomUnknown;
    const char* text = view.targetText();
    int freePct = freePercent(text, namesTargetDir(*fill, text) ? &room : nullptr);

    char destPath[kPathBufferSize];
    bool destFits = (view.numberingOn()
        ? formatPath(destPath, "%s%s%04d-%s", fill->targetDir, separatorAfter(fill->targetDir),
                     (int)pass, fileName)
        : joinPath(destPath, fill->targetDir, fileName)) == 0;

    view.showPass(pass, sourcePath);
    if (freePct < readMinimum(view.minimumText()))
        fill->targetFull = 1;

    if (fill->targetFull || g_abortRequested) {
        // Before the first drained pass the finished copies get their names.
        if (commitCopies(fill, outcome) != 0)
            return -1;
        showDraining(fill);
        view.breathe();
    } else {
        view.showCopying(pass, fill->total, freePct, destPath);
        view.breathe();
        if (copyPicked(fill, sourcePath, destPath, destFits, room, outcome) != 0)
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
    const char* dir = targetFolder(fill);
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
    fill.copiedBytes = 0;
    fill.total = g_candidateCount;
    view.showProgressRange(fill.total);

    if (takeTargetDir(view, fill.targetDir, &outcome) != 0)
        return outcome;
    fill.keepExisting = targetInsideSources(view, fill.targetDir);
    platformFileId(targetFolder(fill), &fill.targetId);
    // Beside originals a name of ours could still be a user's file.
    if (!fill.keepExisting)
        removeLeftoverTemporaries(fill.targetDir);
    openCopyGroup(&fill.group, kGroupCapacity);

    int result = 0;
    while (g_candidateCount != 0 && result == 0) {
        CandidateEntry* entry = pickCandidate();
        if (entry)
            result = makePass(&fill, entry, &outcome);
        else
            --g_candidateCount;
    }
    if (result == 0)
        result = commitCopies(&fill, &outcome);
    if (result == 0 && g_abortRequested)
        outcome.end = FillEnd::aborted;
    else if (result == 0 && fill.targetFull)
        outcome.end = FillEnd::drainedFull;
    flushTarget(fill, &outcome);
    closeCopyGroup(&fill.group);
    outcome.copied = fill.copied;
    outcome.copiedBytes = fill.copiedBytes;
    return outcome;
}
