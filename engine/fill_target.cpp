// fill_target.cpp: the fill loop: random pick, gauge, copy or drain, take off.
#include "fill_target.h"

#include "candidate_list.h"
#include "copy_group.h"
#include "copy_one_file.h"
#include "fill_settings.h"
#include "given_names.h"
#include "monotonic_clock.h"
#include "passed_over.h"
#include "path_buffer.h"
#include "platform.h"
#include "random_pick.h"
#include "room_gauge.h"
#include "source_line_gone.h"
#include "target_in_source.h"
#include "temporary_name.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

int g_abortRequested = 0;

// 128 KiB a chunk: fewer calls, and FUSE file systems such as exfat-fuse
// take that in one piece where 64 KiB got split.
enum { kCopyBufferSize = 131072, kGroupCapacity = 1024 };

// What one fill keeps for its whole length; openFill builds it.
struct Fill {
    FillView* view = nullptr;
    const RunHold* hold = nullptr;
    const HeldTarget* target = nullptr;
    FillOutcome* outcome = nullptr;
    int32_t total = 0;
    int targetFull = 0;
    bool keepExisting = false;
    bool commitFailed = false;  // a commit between two chunks ended the fill
    int32_t drained = 0;        // passes drained so far
    int32_t copied = 0;
    int64_t copiedBytes = 0;
    int64_t lastBreathMs = 0;
    int minimum = 0;            // percent the medium keeps free, read when the run began
    size_t copyNameLength = 0;  // of the copy in progress
    RoomGauge gauge;
    CopyGroup group;  // finished copies waiting for their flush and rename
    GivenNames given; // every name this run gave, pending or renamed
    char copyBuffer[kCopyBufferSize];
};

static void breathe(Fill* fill)
{
    fill->view->breathe();
    fill->lastBreathMs = monotonicMs();
}

// Inside a copy or a commit: a breath once breathMilliseconds have passed.
static void breatheIfDue(Fill* fill)
{
    if (monotonicMs() - fill->lastBreathMs >= g_fillSettings.breathMilliseconds)
        breathe(fill);
}

// While the medium is waited for, an abort can't end the run at once:
// the window says so.
static void breatheWhileWaiting(void* data)
{
    Fill* fill = static_cast<Fill*>(data);
    breatheIfDue(fill);
    if (g_abortRequested)
        fill->view->showAbortWaitsForMedium();
}

static void showDraining(Fill* fill)
{
    fill->view->showDraining(g_abortRequested ? DrainReason::abortRequested
                                              : DrainReason::targetFull);
}

// True, with the outcome saying so, where the path no longer leads to the
// held folder: the fill ends there.
static bool targetGone(const Fill& fill, FillOutcome* outcome)
{
    if (targetStillThere(*fill.target))
        return false;
    failFill(outcome, FillEnd::targetGone, fill.target->dir, 0);
    return true;
}

// A fault of the target makes the fill look first: where the path no
// longer leads to the held folder, the medium is gone, whatever the call
// that met it said.
static int failTarget(const Fill& fill, FillOutcome* outcome, FillEnd end, const char* path, int err)
{
    if (targetGone(fill, outcome))
        return -1;
    return failFill(outcome, end, path, err);
}

// From here on every candidate drains; the window says so at once.
static void startDraining(Fill* fill)
{
    if (fill->targetFull)
        return;
    fill->targetFull = 1;
    showDraining(fill);
}

// An original of the user's may stand in a target that lies inside a
// source tree: there an existing destination is never replaced.
static bool targetInsideSources(const Fill& fill)
{
    if (fill.target->insideSource)
        return true;
    for (int i = 0; i < fill.hold->sourceCount; ++i)
        if (isInsideTree(fill.target->folder, &fill.hold->sources[i].id))
            return true;
    return false;
}

// The target's path for one of its names, as the window shows it. Returns
// 0, or -1 when it does not fit a path buffer.
static int targetPath(const Fill& fill, char* path, const char* name)
{
    return joinPath(path, fill.target->dir, name);
}

// The group's first count copies got no name, by the name's own fault:
// each is passed over, and its name may be given again.
static void passOverRefused(Fill* fill, int32_t count, FillOutcome* outcome)
{
    for (int i = 0; i < count; ++i) {
        const PendingCopy& refused = fill->group.copies[i];
        takeNameBack(&fill->given, refused.dest);
        char path[kPathBufferSize];
        if (targetPath(*fill, path, refused.dest) != 0)
            copyPath(path, refused.dest);
        countPassedOver(fill->view, &outcome->passedOver, path, PassOverReason::nameRefused,
                        refused.err);
    }
}

// Commits the finished copies of the group and counts what became of them;
// the path must still lead to the held folder. inProgress: a copy being
// written, whose data the flush covers too. Returns 0 to go on, -1 when the
// medium failed or went (the outcome says where).
static int commitCopies(Fill* fill, FillOutcome* outcome, const PlatformFile* inProgress = nullptr)
{
    if (!groupWaits(&fill->group))
        return 0;
    if (targetGone(*fill, outcome))
        return -1;
    // A source line that leads to another folder now may have given the
    // group's copies from there: they get no name. One that names nothing
    // gave them before it went.
    int lineErr = 0;
    const HeldSource* moved = movedSourceLine(*fill->hold, &lineErr);
    if (moved && lineErr == 0)
        return failFill(outcome, FillEnd::sourceGone, moved->line, 0);
    CommitResult result;
    commitGroup(&fill->group, &result, inProgress);
    // After the flush and the renames the medium shows what they took; a
    // volume that can't be read now ends the fill at the next pass.
    if (!result.failed)
        readRoomGauge(&fill->gauge, true);
    fill->copied += result.renamed;
    fill->copiedBytes += result.renamedBytes;
    // A rename refused makes the fill look too: a medium that went takes
    // every name with it, and none of them is the name's fault.
    if (result.passedOver > 0 && targetGone(*fill, outcome))
        return -1;
    passOverRefused(fill, result.passedOver, outcome);
    if (result.failed) {
        char path[kPathBufferSize];
        if (!result.name[0] || targetPath(*fill, path, result.name) != 0)
            copyPath(path, fill->target->dir);
        return failTarget(*fill, outcome, FillEnd::writeFailed, path, result.err);
    }
    if (moved)
        return failFill(outcome, FillEnd::sourceGone, moved->line, lineErr);
    if (result.full)
        startDraining(fill);
    return 0;
}

// Ends the fill with an error, once the copies finished before it are
// safely under their names: an error loses no finished copy. Where the
// path no longer leads to the held folder, the error is that.
static int failAfterCommit(Fill* fill, FillOutcome* outcome, FillEnd end, const char* path, int err)
{
    if (targetGone(*fill, outcome))
        return -1;
    FillOutcome committed = *outcome;
    commitCopies(fill, &committed);
    outcome->passedOver = committed.passedOver;
    bool otherLineMoved = committed.end == FillEnd::sourceGone && end != FillEnd::sourceGone;
    if (committed.end == FillEnd::targetGone || otherLineMoved)
        return failFill(outcome, committed.end, committed.path, committed.err);
    return failFill(outcome, end, path, err);
}

// A source file that can't be opened is passed over, unless its whole
// source line is gone or another folder now: then the rest of that line
// can't be had either.
static int sourceUnopened(Fill* fill, const char* sourcePath, int openErr, FillOutcome* outcome)
{
    // No descriptor left is the machine's fault, not the file's: every
    // later file would meet it too.
    if (openErr == EMFILE || openErr == ENFILE)
        return failAfterCommit(fill, outcome, FillEnd::shortOfFiles, sourcePath, openErr);
    int err = 0;
    const HeldSource* line = goneSourceLine(*fill->hold, sourcePath, openErr, &err);
    if (line)
        return failAfterCommit(fill, outcome, FillEnd::sourceGone, line->line, err);
    countPassedOver(fill->view, &outcome->passedOver, sourcePath, PassOverReason::cannotOpen, openErr);
    return 0;
}

// Between two chunks of a copy: the window breathes when its last breath is
// breathMilliseconds ago, and an abort gives the copy up (on a slow stick
// finishing a big file would keep the window waiting for minutes); a copy
// that is done in its first chunk is still finished, as one whose pass took
// the press always was. Where the next chunk would take what waits for the
// medium past the group's bound, the group is committed first, its flush
// covering the copy in progress too: no flush waits much longer than
// kFlushTargetMs.
static PaceAnswer paceChunk(void* data, PlatformFile inProgress, int64_t written, int64_t bytes)
{
    Fill* fill = static_cast<Fill*>(data);
    breatheIfDue(fill);
    copyProgress(&fill->gauge, written);
    if (g_abortRequested && written > 0)
        return kPaceGiveUp;
    if (!groupWouldOverflow(&fill->group, bytes))
        return kPaceGoOn;
    if (commitCopies(fill, fill->outcome, &inProgress) != 0) {
        fill->commitFailed = true;
        return kPaceGiveUp;
    }
    // A medium found full by the commit takes no more of this copy either.
    return fill->targetFull ? kPaceGiveUp : kPaceFlushed;
}

// Whether a file of size bytes under a name of nameLength still keeps the
// minimum free. Where only the names of the copies waiting for their commit
// stand in its way, they are made first: then the reading sees what they
// took. false also when that commit ended the fill (commitFailed says so).
static bool roomFor(Fill* fill, int64_t size, size_t nameLength)
{
    RoomAnswer answer = roomForFile(&fill->gauge, size, nameLength, fill->minimum);
    if (answer == kRoomOnceNamed) {
        if (commitCopies(fill, fill->outcome) != 0) {
            fill->commitFailed = true;
            return false;
        }
        answer = roomForFile(&fill->gauge, size, nameLength, fill->minimum);
    }
    return answer == kRoomFits;
}

// Once the source is open and its size known: whether the medium still
// keeps the minimum free after it; a copy it lets through is counted against
// the room known.
static bool roomForCopy(void* data, int64_t size)
{
    Fill* fill = static_cast<Fill*>(data);
    if (!roomFor(fill, size, fill->copyNameLength))
        return false;
    startCopy(&fill->gauge, size, fill->copyNameLength);
    return true;
}

// What one pass is to copy.
struct Pick {
    const char* sourcePath;
    const char* destName;   // in the target folder
    const char* destPath;   // the same as the window shows it
    bool destFits;          // the destination's path fits a path buffer
};

// What became of one copy.
struct Copied {
    CopyResult result;
    int err;
    int64_t bytes;
    char tempName[kTemporaryNameSize];  // where it waits for its name
};

// Copies the picked file into a temporary file of ours in the target, the
// gauge counting it while it is written.
static void copyIntoTarget(Fill* fill, const Pick& pick, Copied* copied)
{
    CopyPace pace = {&fill->group, paceChunk, roomForCopy, breatheWhileWaiting, fill};
    CopyRequest request = {pick.sourcePath, fill->target->folder, pick.destName,
                           fill->keepExisting ? kDestKeep : kDestReplace,
                           fill->copyBuffer, sizeof fill->copyBuffer, &pace};
    fill->copyNameLength = strlen(pick.destName);
    copied->result = copyToTemporary(request, copied->tempName, &copied->err, &copied->bytes);
    endCopy(&fill->gauge);
}

// What follows a copy of the picked file. Returns 0 to go on with the next
// pass, -1 when the fill ends here (the outcome says why).
static int afterCopy(Fill* fill, const Pick& pick, const Copied& copied, FillOutcome* outcome)
{
    switch (copied.result) {
    case kCopyDone:
        giveName(&fill->given, pick.destName);
        addToGroup(&fill->group, copied.tempName, pick.destName, copied.bytes);
        return groupDue(&fill->group) ? commitCopies(fill, outcome) : 0;
    case kCopyPassedOver:
        countPassedOver(fill->view, &outcome->passedOver, pick.sourcePath,
                        passOverReason(copied.err), copied.err);
        return 0;
    case kCopySourceChanged:
        countPassedOver(fill->view, &outcome->passedOver, pick.sourcePath,
                        PassOverReason::changedWhileCopied, 0);
        return 0;
    case kCopyNoRoom:
        // Not the file's fault: it is not passed over, and a smaller one may fit.
        if (fill->commitFailed)
            return -1;
        ++outcome->leftForRoom;
        return 0;
    case kCopyGivenUp:
        // "Abbruch" inside the file: nothing of it is left, and the passes
        // after it drain; or a commit between its chunks ended the fill.
        return fill->commitFailed ? -1 : 0;
    case kCopyTargetFull:
        // This candidate is the first drained one.
        if (commitCopies(fill, outcome) != 0)
            return -1;
        startDraining(fill);
        return 0;
    case kCopySourceError:
        return sourceUnopened(fill, pick.sourcePath, copied.err, outcome);
    case kCopyCreateError:
        return failAfterCommit(fill, outcome, FillEnd::cannotCreate, pick.destPath, copied.err);
    case kCopyWriteError:
        return failAfterCommit(fill, outcome, FillEnd::writeFailed, pick.destPath, copied.err);
    }
    return -1;
}

// Copies the picked file and says what follows. Returns 0 to go on with the
// next pass, -1 when the fill ends here (the outcome says why).
static int copyPicked(Fill* fill, const Pick& pick, FillOutcome* outcome)
{
    // The group's files are on the medium that went: none of them can get its name.
    if (targetGone(*fill, outcome))
        return -1;
    // A name given once in the run is never given again: the later copy
    // would replace the earlier one, pending or renamed.
    if (!pick.destFits || nameGiven(&fill->given, pick.destName)) {
        countPassedOver(fill->view, &outcome->passedOver, pick.sourcePath,
                        pick.destFits ? PassOverReason::nameGiven : PassOverReason::destTooLong, 0);
        return 0;
    }
    if (roomForName(&fill->given, pick.destName) != 0)
        return failAfterCommit(fill, outcome, FillEnd::shortOfMemory, pick.sourcePath, ENOMEM);
    Copied copied = {kCopyDone, 0, 0, ""};
    copyIntoTarget(fill, pick, &copied);
    return afterCopy(fill, pick, copied, outcome);
}

// A drain, once begun, lasts: the medium fell below the minimum or ran
// full, or an abort was asked for.
static bool draining(const Fill& fill)
{
    return fill.targetFull || g_abortRequested;
}

// One drained pass. Before the first one the finished copies get their
// names; the window breathes at the first and then every
// drainPassesPerBreath. Returns 0, or -1 when that commit ended the fill.
static int drainPass(Fill* fill, FillOutcome* outcome)
{
    if (commitCopies(fill, outcome) != 0)
        return -1;
    showDraining(fill);
    int every = g_fillSettings.drainPassesPerBreath;
    if (every <= 1 || fill->drained % every == 0)
        breathe(fill);
    ++fill->drained;
    return 0;
}

// The pass's destination: fileName in the target, numbered where the box
// says so, and its path as the window shows it ("" where it does not fit).
// Returns 0, or -1 when either does not fit a path buffer.
static int nameDestination(Fill* fill, int32_t pass, const char* fileName, char* destName,
                           char* destPath)
{
    int named = fill->view->numberingOn() ? formatPath(destName, "%04d-%s", (int)pass, fileName)
                                          : copyPath(destName, fileName);
    if (named == 0 && targetPath(*fill, destPath, destName) == 0)
        return 0;
    destPath[0] = '\0';
    return -1;
}

// One pass over a picked entry: measure, show, then copy or drain, and take
// the entry off. Returns 0, or -1 when the fill ends with the entry kept.
static int makePass(Fill* fill, CandidateEntry* entry, FillOutcome* outcome)
{
    char sourcePath[kPathBufferSize];
    strcpy(sourcePath, entry->path);
    const char* slash = strrchr(sourcePath, '/');
    int32_t pass = fill->total - g_candidateCount;
    // The gauge measures the held folder when its last reading is old; in
    // between, the room known is that reading less what was written since
    // (on exfat-fuse each reading counts the free clusters anew). A drained
    // pass needs no reading.
    bool drains = draining(*fill);
    if (!drains && readRoomGaugeIfDue(&fill->gauge) != 0)
        return failAfterCommit(fill, outcome, FillEnd::targetUnreachable, fill->target->dir, errno);

    char destName[kPathBufferSize];
    char destPath[kPathBufferSize];
    Pick pick = {sourcePath, destName, destPath,
                 nameDestination(fill, pass, slash ? slash + 1 : sourcePath, destName, destPath) == 0};
    fill->view->showPass(pass, sourcePath);
    // Where no file but an empty one could keep the minimum free any more,
    // this pass and the rest drain without a file opened.
    if (!drains && !roomFor(fill, 1, strlen(destName))) {
        if (fill->commitFailed)
            return -1;
        fill->targetFull = 1;
    }

    int result = 0;
    if (draining(*fill)) {
        result = drainPass(fill, outcome);
    } else {
        fill->view->showCopying(pass, fill->total, knownPercent(fill->gauge), destPath);
        breathe(fill);
        result = copyPicked(fill, pick, outcome);
    }
    if (result != 0)
        return -1;
    takeOffCandidate(entry);
    return 0;
}

static bool everyCandidateHandled(FillEnd end)
{
    return end == FillEnd::finished || end == FillEnd::drainedFull || end == FillEnd::aborted;
}

// The folder's last flush, as the thread that makes it sees it.
struct LastFlush {
    PlatformFolder folder;
    int result;  // 0, or -1 with err
    int err;
};

static void flushLast(void* data)
{
    LastFlush* flush = static_cast<LastFlush*>(data);
    flush->result = platformFlushFolder(flush->folder);
    flush->err = errno;
}

// After the last rename the names in the folder go to the medium too, also
// after an error (aside: a share that dropped may never answer); and before
// "Fertig!" the path must still lead to the folder, and each source line to
// its own: until then "done" would not be true of a stick pulled at once, or
// of copies from a folder swapped in.
static void finishTarget(Fill* fill, FillOutcome* outcome)
{
    LastFlush flush = {fill->target->folder, 0, 0};
    if (fill->copied > 0)
        platformRunAside(flushLast, &flush, breatheWhileWaiting, fill, kFlushWaitMs);
    if (!everyCandidateHandled(outcome->end))
        return;
    if (flush.result != 0) {
        failTarget(*fill, outcome, FillEnd::writeFailed, fill->target->dir, flush.err);
        return;
    }
    if (targetGone(*fill, outcome))
        return;
    int lineErr = 0;
    const HeldSource* moved = movedSourceLine(*fill->hold, &lineErr);
    if (moved)
        failFill(outcome, FillEnd::sourceGone, moved->line, lineErr);
}

// Builds the fill of the candidates into hold's target; outcome is where it
// says how it ended. The commits' waits let the window breathe.
static void openFill(Fill* fill, FillView& view, const RunHold& hold, FillOutcome* outcome)
{
    fill->view = &view;
    fill->hold = &hold;
    fill->target = &hold.target;
    fill->outcome = outcome;
    fill->total = g_candidateCount;
    fill->minimum = hold.minimum;
    fill->lastBreathMs = monotonicMs();
    fill->keepExisting = targetInsideSources(*fill);
    openRoomGauge(&fill->gauge, hold.target.folder);
    openCopyGroup(&fill->group, hold.target.folder, kGroupCapacity, breatheWhileWaiting, fill);
    openGivenNames(&fill->given, hold.target.foldsCase);
}

static void closeFill(Fill* fill)
{
    closeCopyGroup(&fill->group);
    closeGivenNames(&fill->given);
}

FillOutcome fillTarget(FillView& view, const RunHold& hold)
{
    FillOutcome outcome = {FillEnd::finished, 0, 0, ""};
    Fill fill;
    openFill(&fill, view, hold, &outcome);
    view.showProgressRange(fill.total);
    // Beside originals a name of ours could still be a user's file; in a
    // folder not taken alone it could be another fill's copy in progress.
    if (!fill.keepExisting && hold.target.alone)
        removeLeftoverTemporaries(hold.target.folder, hold.target.owner);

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
    finishTarget(&fill, &outcome);
    closeFill(&fill);
    outcome.copied = fill.copied;
    outcome.copiedBytes = fill.copiedBytes;
    return outcome;
}
