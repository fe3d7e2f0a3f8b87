// copy_one_file.cpp: copy to a hidden temporary file in the held folder, then rename it into place.
#include "copy_one_file.h"

#include "copy_group.h"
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

// A copy under way: what is open, and how far its bytes have got.
struct Stream {
    PlatformFile source, temp;
    int64_t left;      // bytes of the source still to copy
    int64_t written;   // bytes in the temporary file
    int64_t started;   // up to here started towards the medium
    int64_t onMedium;  // up to here seen there by write-behind or a flush
    int64_t range;     // write-behind's range, as the group gave it at the start
    bool inKernel;     // the kernel's copy is still offered
    bool behind;       // write-behind is offered for this file
    FileStamp opened;  // the source as it was when opened
};

// A copy is whole only where the source held still while it was read: all
// its bytes came, and its size and times are those it was opened with.
// A file that grows once its copy is done changes nothing of the copy.
static bool sourceHeldStill(const Stream& stream)
{
    FileStamp now;
    if (stream.left != 0 || platformFileStamp(stream.source, &now) != 0)
        return false;
    return now.size == stream.opened.size && now.modified == stream.opened.modified
        && now.changed == stream.opened.changed;
}

// One chunk of at most size bytes, in the kernel while it offers that, else
// by read and write (also for the rest of a copy the kernel gave up: an
// error whose side only they can tell). Returns the bytes copied, 0 at the
// source's end, or -1 with *result and *err.
static int64_t copyChunk(Stream* stream, char* buffer, size_t size, CopyResult* result, int* err)
{
    size_t want = stream->left < (int64_t)size ? (size_t)stream->left : size;
    if (stream->inKernel) {
        int64_t done = platformCopyRange(stream->source, stream->temp, (int64_t)want);
        if (done >= 0)
            return done;
        FileFault fault = platformFileFault(errno);
        if (!rangeNotOffered(errno) && (fault == kFaultFull || fault == kFaultTooLarge)) {
            *err = errno;
            *result = writeFault(*err);
            return -1;
        }
        stream->inKernel = false;
    }
    int64_t got = platformRead(stream->source, buffer, want);
    if (got < 0) {
        *err = errno;
        *result = kCopyPassedOver;
        return -1;
    }
    if (got > 0 && platformWrite(stream->temp, buffer, (size_t)got) != 0) {
        *err = errno;
        *result = writeFault(*err);
        return -1;
    }
    return got;
}

// One call of write-behind, as the thread that makes it sees it.
struct BehindCall {
    PlatformFile file;
    int64_t waitFrom, from, to;
    int result;  // as platformWriteBehind's
    int err;
};

static void callBehind(void* data)
{
    BehindCall* call = static_cast<BehindCall*>(data);
    call->result = platformWriteBehind(call->file, call->waitFrom, call->from, call->to);
    call->err = errno;
}

// Write-behind: once a range is written it is started, and the range before
// it waited for; at the end of a file that had ranges the rest is only
// started (the group's flush waits for it, together with the other
// copies'). A file of less than one range is left to the group's flush:
// started one by one, small files cost the disk many small writes.
// Returns 0, or -1 with errno.
static int pushBehind(Stream* stream, const CopyPace& pace, bool atEnd)
{
    if (!stream->behind || stream->written == stream->started || stream->written < stream->range
        || (!atEnd && stream->written - stream->started < stream->range))
        return 0;
    int64_t waitFrom = atEnd ? stream->started : stream->onMedium;
    BehindCall call = {stream->temp, waitFrom, stream->started, stream->written, 0, 0};
    if (pace.meanwhile)
        platformRunAside(callBehind, &call, pace.meanwhile, pace.data, kBehindWaitMs);
    else
        callBehind(&call);
    int pushed = call.result;
    if (pushed < 0) {
        errno = call.err;
        return -1;
    }
    if (pushed == 0) {
        stream->behind = false;
        return 0;
    }
    if (!atEnd) {
        takeWaiting(pace.group, stream->started - stream->onMedium);
        stream->onMedium = stream->started;
    }
    stream->started = stream->written;
    return 0;
}

// What the fill said between two chunks. Returns kCopyDone to go on.
static CopyResult takeAnswer(Stream* stream, PaceAnswer answer, int* err)
{
    switch (answer) {
    case kPaceGoOn:
        return kCopyDone;
    case kPaceFlushed:
        stream->onMedium = stream->started = stream->written;
        return kCopyDone;
    case kPaceGiveUp:
        return kCopyGivenUp;
    case kPaceFailed:
        break;
    }
    *err = errno;
    return writeFault(*err);
}

// Streams the first size bytes of source into temp: a file that grows
// meanwhile, or a pseudo file that never ends, can't fill the medium.
// Between chunks the fill has its say. Returns kCopyDone, or what went
// wrong with *err.
static CopyResult streamFile(Stream* stream, const CopyRequest& request, int* err)
{
    const CopyPace* pace = request.pace;
    CopyResult result = kCopyDone;
    while (stream->left > 0 && result == kCopyDone) {
        if (pace)
            result = takeAnswer(stream, pace->beforeChunk(pace->data, stream->temp, stream->written,
                                                          (int64_t)request.bufferSize), err);
        if (result != kCopyDone)
            break;
        int64_t got = copyChunk(stream, request.buffer, request.bufferSize, &result, err);
        if (got <= 0)
            break;
        stream->left -= got;
        stream->written += got;
        if (pace) {
            addWaiting(pace->group, got);
            if (pushBehind(stream, *pace, false) != 0) {
                *err = errno;
                result = writeFault(*err);
            }
        }
    }
    if (result == kCopyDone && !sourceHeldStill(*stream))
        result = kCopySourceChanged;
    if (result == kCopyDone && pace && pushBehind(stream, *pace, true) != 0) {
        *err = errno;
        result = writeFault(*err);
    }
    if (result == kCopyDone && platformFlushForRename(stream->temp) != 0) {
        *err = errno;
        result = writeFault(*err);
    }
    return result;
}

// Where nobody weighs the copy, the volume is asked; one whose room can't
// be told is left to say so while writing.
static bool fitsOnTarget(PlatformFolder target, int64_t size)
{
    uint64_t freeUnits = 0, totalUnits = 0, unitBytes = 0;
    if (platformFolderUnits(target, &freeUnits, &totalUnits, &unitBytes) != 0 || totalUnits == 0)
        return true;
    return (uint64_t)size <= freeUnits * unitBytes;
}

// Whether the rule lets the copy take destName; only a kept name is looked
// up (on exFAT each lookup of a name that is not there reads the whole folder).
static bool destMayGo(const CopyRequest& request)
{
    return request.rule == kDestReplace
        || platformEntryKind(request.target, request.destName) == kPathMissing;
}

// Opens the source and weighs it against the room left. Returns kCopyDone
// with the source open and stamped, or why not (nothing open then).
static CopyResult openSource(const CopyRequest& request, PlatformFile* source, int64_t* size,
                             FileStamp* stamp, int* err)
{
    if (platformOpenRead(request.sourcePath, source, size, stamp) != 0) {
        *err = errno;
        return *err == ENODEV ? kCopyPassedOver : kCopySourceError;
    }
    const CopyPace* pace = request.pace;
    bool fits = pace && pace->roomFor ? pace->roomFor(pace->data, *size)
                                      : fitsOnTarget(request.target, *size);
    if (!fits) {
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

CopyResult copyToTemporary(const CopyRequest& request, char* tempName, int* err, int64_t* bytes)
{
    *err = 0;
    if (!destMayGo(request))
        return kCopyPassedOver;
    PlatformFile source;
    int64_t size = 0;
    FileStamp opened = {0, 0, 0};
    CopyResult result = openSource(request, &source, &size, &opened, err);
    if (result != kCopyDone)
        return result;

    int64_t range = request.pace ? behindRange(request.pace->group, (int64_t)request.bufferSize) : 0;
    Stream stream = {source, {0}, size, 0, 0, 0, range, true, true, opened};
    if (createTemporary(request.target, tempName, &stream.temp) != 0) {
        *err = errno;
        result = createFault(*err);
    } else {
        result = streamFile(&stream, request, err);
        if (platformClose(stream.temp) != 0 && result == kCopyDone) {
            *err = errno;
            result = writeFault(*err);
        }
        if (result != kCopyDone) {
            platformRemoveIn(request.target, tempName);
            // Its data go with the file: nothing of it waits for the medium.
            if (request.pace)
                takeWaiting(request.pace->group, stream.written - stream.onMedium);
        } else if (bytes) {
            *bytes = stream.written;
        }
    }
    platformClose(source);
    return result;
}

PassOverReason passOverReason(int err)
{
    if (err == 0)
        return PassOverReason::destTaken;
    if (err == ENODEV)
        return PassOverReason::notPlainFile;
    if (err == ENAMETOOLONG)
        return PassOverReason::destTooLong;
    if (platformFileFault(err) == kFaultTooLarge)
        return PassOverReason::tooLarge;
    return PassOverReason::readFailed;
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
