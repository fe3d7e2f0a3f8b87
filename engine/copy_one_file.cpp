// copy_one_file.cpp: copy to a hidden temporary file in the held folder, then rename it into place.
#include "copy_one_file.h"

#include "temporary_name.h"

#include <cerrno>
#include <cstdint>

// What a failed write, flush or close means for the fill.
static CopyResult writeFault(int err)
{
    switch (platformFileFault(err)) {
    case kFaultFull:
        return kCopyTargetFull;
    case kFaultTooLarge:
        return kCopyPassedOver;
    default:
        return kCopyWriteError;
    }
}

// What a failed rename means: the temporary file was made in the same
// folder, so apart from a full or failing medium it is the name's fault,
// unless the temporary file itself is gone (ENOENT would otherwise read as
// a name exFAT refuses): then the medium lost it.
static CopyResult renameFault(PlatformFolder folder, const char* tempName, int err)
{
    switch (platformFileFault(err)) {
    case kFaultFull:
        return kCopyTargetFull;
    case kFaultMedium:
        return kCopyWriteError;
    default:
        return platformEntryKind(folder, tempName) == kPathRegular ? kCopyPassedOver : kCopyWriteError;
    }
}

// Errors of an in-kernel copy that say only "not here".
static bool rangeNotOffered(int err)
{
    return err == ENOSYS || err == EXDEV || err == EINVAL || err == EOPNOTSUPP;
}

// Copies what it can of left bytes inside the kernel, lowering left. Returns
// 0 to go on with read and write for the rest (not offered, or an error whose
// side only they can tell), 1 when the source ended, -1 for a full or too
// small medium, with *err.
static int copyInKernel(PlatformFile source, PlatformFile temp, int64_t* left, int* err)
{
    while (*left > 0) {
        int64_t done = platformCopyRange(source, temp, *left);
        if (done == 0)
            return 1;
        if (done > 0) {
            *left -= done;
            continue;
        }
        FileFault fault = platformFileFault(errno);
        if (!rangeNotOffered(errno) && (fault == kFaultFull || fault == kFaultTooLarge)) {
            *err = errno;
            return -1;
        }
        return 0;
    }
    return 1;
}

// Streams the first size bytes of source into temp: a file that grows
// meanwhile, or a pseudo file that never ends, can't fill the medium.
// Returns kCopyDone, or what went wrong with *err.
static CopyResult streamFile(PlatformFile source, int64_t size, PlatformFile temp, char* buffer,
                             size_t bufferSize, int* err)
{
    int64_t left = size;
    int inKernel = copyInKernel(source, temp, &left, err);
    if (inKernel < 0)
        return writeFault(*err);
    if (inKernel > 0)
        left = 0;
    while (left > 0) {
        size_t want = left < (int64_t)bufferSize ? (size_t)left : bufferSize;
        int64_t got = platformRead(source, buffer, want);
        if (got < 0) {
            *err = errno;
            return kCopyPassedOver;
        }
        if (got == 0)
            break;
        if (platformWrite(temp, buffer, (size_t)got) != 0) {
            *err = errno;
            return writeFault(*err);
        }
        left -= got;
    }
    if (platformFlushForRename(temp) != 0) {
        *err = errno;
        return writeFault(*err);
    }
    return kCopyDone;
}

// A volume whose room can't be told is left to say so while writing.
static bool fitsOnTarget(PlatformFolder target, int64_t size, uint64_t room)
{
    uint64_t freeUnits = 0, totalUnits = 0, unitBytes = 0;
    if (room == kRoomUnknown) {
        if (platformFolderUnits(target, &freeUnits, &totalUnits, &unitBytes) != 0 || totalUnits == 0)
            return true;
        room = freeUnits * unitBytes;
    }
    return (uint64_t)size <= room;
}

// Whether the rule lets the copy take destName; only a kept name is looked
// up (on exFAT each lookup of a name that is not there reads the whole folder).
static bool destMayGo(const CopyRequest& request)
{
    return request.rule == kDestReplace
        || platformEntryKind(request.target, request.destName) == kPathMissing;
}

// Opens the source and weighs it against the room left. Returns kCopyDone
// with the source open, or why not (nothing open then).
static CopyResult openSource(const CopyRequest& request, PlatformFile* source, int64_t* size, int* err)
{
    if (platformOpenRead(request.sourcePath, source, size) != 0) {
        *err = errno;
        return *err == ENODEV ? kCopyPassedOver : kCopySourceError;
    }
    if (!fitsOnTarget(request.target, *size, request.room)) {
        platformClose(*source);
        *err = ENOSPC;
        return kCopyNoRoom;
    }
    return kCopyDone;
}

// What a temporary file that can't be made means.
static CopyResult createFault(int err)
{
    if (err == ENAMETOOLONG)
        return kCopyPassedOver;
    return platformFileFault(err) == kFaultFull ? kCopyTargetFull : kCopyCreateError;
}

CopyResult copyToTemporary(const CopyRequest& request, char* tempName, int* err)
{
    *err = 0;
    if (!destMayGo(request))
        return kCopyPassedOver;
    PlatformFile source;
    int64_t size = 0;
    CopyResult result = openSource(request, &source, &size, err);
    if (result != kCopyDone)
        return result;

    PlatformFile temp;
    if (createTemporary(request.target, tempName, &temp) != 0) {
        *err = errno;
        result = createFault(*err);
    } else {
        result = streamFile(source, size, temp, request.buffer, request.bufferSize, err);
        if (platformClose(temp) != 0 && result == kCopyDone) {
            *err = errno;
            result = writeFault(*err);
        }
        if (result != kCopyDone)
            platformRemoveIn(request.target, tempName);
    }
    platformClose(source);
    return result;
}

CopyResult renameIntoPlace(PlatformFolder folder, const char* tempName, const char* destName, int* err)
{
    if (platformReplaceIn(folder, tempName, destName) == 0)
        return kCopyDone;
    *err = errno;
    CopyResult result = renameFault(folder, tempName, *err);
    platformRemoveIn(folder, tempName);
    return result;
}
