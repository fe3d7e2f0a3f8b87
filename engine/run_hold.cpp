// run_hold.cpp: taking the target folder for a run, and the source lines as scanned.
#include "run_hold.h"

#include "free_percent.h"
#include "given_names.h"
#include "normalize_path.h"
#include "temporary_name.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

int failFill(FillOutcome* outcome, FillEnd end, const char* path, int err)
{
    outcome->end = end;
    outcome->err = err;
    copyPath(outcome->path, path);
    return -1;
}

// One file of ours made and removed at once, so that a target that takes
// no new file shows before the scan, not at the first copy. Its owner is
// what our files get there: a left-over of another owner is not ours.
static int takesNewFile(HeldTarget* target, int* err)
{
    char name[kTemporaryNameSize];
    PlatformFile file;
    target->owner = platformUserId();
    target->foldsCase = true;  // where it can't be asked, names are compared as folded
    if (createTemporary(target->folder, name, &file) != 0) {
        *err = errno;
        return platformFileFault(*err) == kFaultFull;
    }
    platformClose(file);
    platformEntryOwner(target->folder, name, &target->owner);
    // The file system is asked whether it folds case, not guessed from its type.
    target->foldsCase = folderFoldsCase(target->folder, name);
    platformRemoveIn(target->folder, name);
    return 1;
}

// A folder another fill writes into is left to it, before anything of it is
// touched. Where the folder can't be taken at all (a file system without
// locks) the fill goes on alone in name only: it removes no left-overs.
static bool takenByAnother(HeldTarget* target)
{
    target->alone = platformTakeFolder(target->folder) == 0;
    return !target->alone && errno == EBUSY;
}

// Opens, takes, measures and tries the folder. Returns 0, or -1 with the
// outcome and nothing held.
static int openTarget(HeldTarget* target, FillOutcome* outcome)
{
    if (platformOpenFolder(target->text, &target->folder) != 0)
        return failFill(outcome, FillEnd::targetUnreachable, target->dir, errno);
    FillEnd end = FillEnd::finished;
    int err = 0;
    if (takenByAnother(target)) {
        end = FillEnd::targetBusy;
    } else if (freePercent(target->folder) < 0) {
        end = FillEnd::targetUnreachable;
        err = errno;
    } else if (!takesNewFile(target, &err)) {
        end = FillEnd::cannotCreate;
    }
    if (end != FillEnd::finished) {
        platformCloseFolder(target->folder);
        return failFill(outcome, end, target->dir, err);
    }
    platformFolderId(target->folder, &target->id);
    return 0;
}

// An empty field would send the copies to "/"; a typed "/" still means "/".
// The folder is opened by the text as typed: the layer reads every spelling
// of it ("E:", "E:\" and "E:/" are the root of E:).
int holdTarget(FillView& view, RunHold* hold, FillOutcome* outcome)
{
    HeldTarget* target = &hold->target;
    const char* text = view.targetText();
    target->insideSource = false;
    if (text[0] == '\0') {
        outcome->end = FillEnd::noTarget;
        return -1;
    }
    if (copyPath(target->text, text) != 0 || copyNormalized(target->dir, text) != 0) {
        outcome->end = FillEnd::targetTooLong;
        return -1;
    }
    if (openTarget(target, outcome) != 0)
        return -1;
    hold->targetHeld = true;
    return 0;
}

int holdSource(RunHold* hold, const char* line, const FileId* id)
{
    if (hold->sourceCount == hold->sourceCapacity) {
        int capacity = hold->sourceCapacity ? hold->sourceCapacity * 2 : 8;
        void* grown = realloc(hold->sources, (size_t)capacity * sizeof(HeldSource));
        if (!grown)
            return -1;
        hold->sources = static_cast<HeldSource*>(grown);
        hold->sourceCapacity = capacity;
    }
    HeldSource* source = &hold->sources[hold->sourceCount];
    if (copyPath(source->line, line) != 0)
        return -1;
    source->id = *id;
    ++hold->sourceCount;
    return 0;
}

void releaseHold(RunHold* hold)
{
    if (hold->targetHeld)
        platformCloseFolder(hold->target.folder);
    hold->targetHeld = false;
    free(hold->sources);
    hold->sources = nullptr;
    hold->sourceCount = 0;
    hold->sourceCapacity = 0;
}

bool targetStillThere(const HeldTarget& target)
{
    if (!target.id.known)
        return true;
    FileId now;
    platformFileId(target.text, &now);
    return platformSameFile(&target.id, &now) != 0;
}
