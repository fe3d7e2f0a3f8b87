// copy_one_file.cpp: copy to a hidden temporary file, flush, then rename into place.
#include "copy_one_file.h"

#include "path_buffer.h"
#include "platform.h"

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

// Creates a new file "targetDir/.xxxxxxxx" of letters and digits only, which
// any file system that holds files accepts. Returns 0, or -1 with errno.
static int createTemporary(const char* targetDir, char* tempPath, PlatformFile* temp)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[9];
        uint64_t bits = nextNameBits();
        for (int i = 0; i < 8; ++i, bits >>= 6)
            name[i] = kChars[(bits & 63) % 62];
        name[8] = '\0';
        if (formatPath(tempPath, "%s/.%s", targetDir, name) != 0) {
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

// Streams source into temp. Returns kCopyDone, or what went wrong with *err.
static CopyResult streamFile(PlatformFile source, PlatformFile temp, char* buffer,
                             size_t bufferSize, int* err)
{
    for (;;) {
        int64_t got = platformRead(source, buffer, bufferSize);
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
    }
    if (platformFlushToMedium(temp) != 0) {
        *err = errno;
        return writeFault(*err);
    }
    return kCopyDone;
}

CopyResult copyOneFile(const char* sourcePath, const char* destPath, const char* targetDir,
                       bool keepExisting, char* buffer, size_t bufferSize, int* err)
{
    *err = 0;
    // The source's identity matters only when the destination exists: one
    // status call a copy in the usual case, not two.
    FileId sourceId, destId;
    if (platformFileId(destPath, &destId) == 0) {
        platformFileId(sourcePath, &sourceId);
        if (keepExisting || platformSameFile(&sourceId, &destId))
            return kCopyPassedOver;
    }

    PlatformFile source;
    if (platformOpenRead(sourcePath, &source) != 0) {
        *err = errno;
        return kCopySourceError;
    }
    char tempPath[kPathBufferSize];
    PlatformFile temp;
    if (createTemporary(targetDir, tempPath, &temp) != 0) {
        *err = errno;
        platformClose(source);
        if (*err == ENAMETOOLONG)
            return kCopyPassedOver;
        return platformFileFault(*err) == kFaultFull ? kCopyTargetFull : kCopyCreateError;
    }

    CopyResult result = streamFile(source, temp, buffer, bufferSize, err);
    platformClose(source);
    if (platformClose(temp) != 0 && result == kCopyDone) {
        *err = errno;
        result = writeFault(*err);
    }
    if (result == kCopyDone && platformReplaceFile(tempPath, destPath) != 0) {
        *err = errno;
        result = renameFault(*err);
    }
    if (result != kCopyDone)
        platformRemove(tempPath);
    return result;
}
