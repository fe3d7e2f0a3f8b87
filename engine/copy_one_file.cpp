// copy_one_file.cpp: copy to a hidden temporary file, flush, then rename into place.
#include "copy_one_file.h"

#include "path_buffer.h"
#include "platform.h"
#include "temporary_name.h"

#include <cerrno>
#include <cstdint>
#include <ctime>

// Temporary names come from a generator of their own, so that they never
// disturb the generator that decides the order of the fill.
static uint64_t nextNameBits()
{
    static uint64_t state = (uint64_t)time(nullptr) ^ (uint64_t)(uintptr_t)&state;
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Creates a new file of a temporary name of ours in targetDir, so that the
// next fill knows it for a left-over. Returns 0, or -1 with errno.
static int createTemporary(const char* targetDir, char* tempPath, PlatformFile* temp)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static_assert(kTemporaryRandomChars * 6 <= 64, "one draw gives the random part");
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[kTemporaryRandomChars + 1];
        uint64_t bits = nextNameBits();
        for (int i = 0; i < kTemporaryRandomChars; ++i, bits >>= 6)
            name[i] = kChars[(bits & 63) % 62];
        name[kTemporaryRandomChars] = '\0';
        if (formatPath(tempPath, "%s%s%s%s", targetDir, separatorAfter(targetDir), kTemporaryPrefix, name) != 0) {
            errno = ENAMETOOLONG;
            return -1;
        }
        if (platformCreateNew(tempPath, temp) == 0)
            return 0;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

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
// directory, so apart from a full or failing medium it is the name's fault.
static CopyResult renameFault(int err)
{
    switch (platformFileFault(err)) {
    case kFaultFull:
        return kCopyTargetFull;
    case kFaultMedium:
        return kCopyWriteError;
    default:
        return kCopyPassedOver;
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
// Returns kCopyDone with the bytes written in *written, or what went wrong
// with *err.
static CopyResult streamFile(PlatformFile source, int64_t size, PlatformFile temp, char* buffer,
                             size_t bufferSize, bool flushEach, int* err, int64_t* written)
{
    int64_t left = size;
    int inKernel = copyInKernel(source, temp, &left, err);
    if (inKernel < 0)
        return writeFault(*err);
    while (inKernel == 0 && left > 0) {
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
    *written = size - left;
    if ((flushEach ? platformFlushToMedium(temp) : platformFlushForRename(temp)) != 0) {
        *err = errno;
        return writeFault(*err);
    }
    return kCopyDone;
}

// A volume whose room can't be told is left to say so while writing.
static bool fitsOnTarget(const char* targetDir, int64_t size, uint64_t room)
{
    if (room == kRoomUnknown && platformFreeBytes(targetDir[0] ? targetDir : "/", &room) != 0)
        return true;
    return (uint64_t)size <= room;
}

// Whether rule lets the copy take destPath. The source's identity matters
// only when the destination exists: one status call at most in the usual
// case, none where anything may be replaced (on exFAT each lookup of a name
// that is not there reads the whole folder).
static bool destMayGo(const char* sourcePath, const char* destPath, DestRule rule)
{
    FileId sourceId, destId;
    if (rule == kDestReplace || platformFileId(destPath, &destId) != 0)
        return true;
    if (rule == kDestKeep)
        return false;
    platformFileId(sourcePath, &sourceId);
    return !platformSameFile(&sourceId, &destId);
}

CopyResult copyToTemporary(const char* sourcePath, const char* destPath, const char* targetDir,
                           DestRule rule, bool flushEach, uint64_t room, char* buffer,
                           size_t bufferSize, char* tempPath, int* err, int64_t* bytes)
{
    *err = 0;
    if (!destMayGo(sourcePath, destPath, rule))
        return kCopyPassedOver;

    PlatformFile source;
    int64_t size = 0;
    if (platformOpenRead(sourcePath, &source, &size) != 0) {
        *err = errno;
        return *err == ENODEV ? kCopyPassedOver : kCopySourceError;
    }
    if (!fitsOnTarget(targetDir, size, room)) {
        platformClose(source);
        *err = ENOSPC;
        return kCopyNoRoom;
    }
    PlatformFile temp;
    if (createTemporary(targetDir, tempPath, &temp) != 0) {
        *err = errno;
        platformClose(source);
        if (*err == ENAMETOOLONG)
            return kCopyPassedOver;
        return platformFileFault(*err) == kFaultFull ? kCopyTargetFull : kCopyCreateError;
    }

    int64_t written = 0;
    CopyResult result = streamFile(source, size, temp, buffer, bufferSize, flushEach, err, &written);
    platformClose(source);
    if (platformClose(temp) != 0 && result == kCopyDone) {
        *err = errno;
        result = writeFault(*err);
    }
    if (result != kCopyDone)
        platformRemove(tempPath);
    else if (bytes)
        *bytes = written;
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

CopyResult renameIntoPlace(const char* tempPath, const char* destPath, int* err)
{
    if (platformReplaceFile(tempPath, destPath) == 0)
        return kCopyDone;
    *err = errno;
    platformRemove(tempPath);
    return renameFault(*err);
}

CopyResult copyOneFile(const char* sourcePath, const char* destPath, const char* targetDir,
                       bool keepExisting, char* buffer, size_t bufferSize, int* err)
{
    char tempPath[kPathBufferSize];
    CopyResult result = copyToTemporary(sourcePath, destPath, targetDir,
                                        keepExisting ? kDestKeep : kDestNotItself, true,
                                        kRoomUnknown, buffer, bufferSize, tempPath, err);
    if (result != kCopyDone)
        return result;
    return renameIntoPlace(tempPath, destPath, err);
}
