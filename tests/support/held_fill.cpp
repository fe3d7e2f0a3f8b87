// held_fill.cpp: holding the target for a fill or a copy, as run control does.
#include "held_fill.h"

#include "fill_target.h"
#include "platform.h"
#include "run_hold.h"
#include "temporary_name.h"

#include <cerrno>
#include <cstring>

FillOutcome fillHeld(FillView& view)
{
    RunHold hold = {};
    FillOutcome outcome = {FillEnd::finished, 0, 0, ""};
    if (holdTarget(view, &hold, &outcome) == 0) {
        for (int line = 1; line <= view.sourceLineCount(); ++line) {
            FileId id;
            platformFileId(view.sourceLine(line), &id);
            holdSource(&hold, view.sourceLine(line), &id);
        }
        outcome = fillTarget(view, hold);
    }
    releaseHold(&hold);
    return outcome;
}

CopyResult copyOneFile(const char* sourcePath, const char* destPath, const char* targetDir,
                       bool keepExisting, char* buffer, size_t bufferSize, int* err)
{
    PlatformFolder folder;
    if (platformOpenFolder(targetDir, &folder) != 0) {
        *err = errno;
        return kCopyCreateError;
    }
    const char* slash = strrchr(destPath, '/');
    CopyRequest request = {sourcePath, folder, slash ? slash + 1 : destPath,
                           keepExisting ? kDestKeep : kDestReplace, kRoomUnknown, buffer, bufferSize};
    char tempName[kTemporaryNameSize];
    CopyResult result = copyToTemporary(request, tempName, err);
    if (result == kCopyDone)
        result = renameIntoPlace(folder, tempName, request.destName, err);
    platformCloseFolder(folder);
    return result;
}
