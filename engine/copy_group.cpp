// copy_group.cpp: one flush of the medium for many copies, then their renames.
#include "copy_group.h"

#include "copy_one_file.h"
#include "fill_settings.h"
#include "monotonic_clock.h"
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

static int64_t nowMs()
{
    return monotonicMs();
}

int64_t nextBound(int64_t bound, FlushRecord* record, int64_t bytes, int64_t micros)
{
    if (bytes < bound / kRangesPerBound)
        return bound;
    // In floating point: bytes * kFlushTargetMs * 1000 overflows nothing there.
    double shown = (double)bytes * kFlushTargetMs * 1000.0 / (double)(micros < 1 ? 1 : micros);
    record->shown[record->next] = shown > 1e15 ? (int64_t)1e15 : (int64_t)shown;
    record->next = (record->next + 1) % kFlushesRecorded;
    if (record->count < kFlushesRecorded)
        ++record->count;
    int64_t slowest = record->shown[0];
    for (int i = 1; i < record->count; ++i)
        if (record->shown[i] < slowest)
            slowest = record->shown[i];
    if (slowest > 2 * bound)
        slowest = 2 * bound;
    return slowest < kLeastBoundBytes ? kLeastBoundBytes : slowest;
}

bool groupWouldOverflow(const CopyGroup* group, int64_t bytes)
{
    return group->unflushed > 0 && group->unflushed + bytes > group->bound;
}

bool groupWaits(const CopyGroup* group)
{
    return group->count > 0 || group->unflushed != 0;
}

int64_t behindRange(const CopyGroup* group, int64_t chunkBytes)
{
    int64_t range = group->bound / kRangesPerBound;
    if (range > kLargestRangeBytes)
        range = kLargestRangeBytes;
    range -= range % chunkBytes;
    return range < chunkBytes ? chunkBytes : range;
}

void addWaiting(CopyGroup* group, int64_t bytes)
{
    group->unflushed += bytes;
}

void takeWaiting(CopyGroup* group, int64_t bytes)
{
    group->unflushed -= bytes;
}

void openCopyGroup(CopyGroup* group, PlatformFolder folder, int capacity,
                   void (*meanwhile)(void* data), void* meanwhileData)
{
    group->folder = folder;
    group->count = 0;
    group->firstMs = 0;
    group->fixedMs = 0;
    group->unflushed = 0;
    group->bound = g_fillSettings.groupBytes > 0 ? g_fillSettings.groupBytes : kFirstBoundBytes;
    group->flushes = FlushRecord{{0}, 0, 0};
    group->meanwhile = meanwhile;
    group->meanwhileData = meanwhileData;
    group->copies = static_cast<PendingCopy*>(calloc((size_t)capacity, sizeof(PendingCopy)));
    group->capacity = capacity;
    if (!group->copies) {
        group->copies = &group->lone;
        group->capacity = 1;
    }
}

// From index on, the copies get no name: their files go.
static void dropFrom(CopyGroup* group, int index)
{
    for (int i = index; i < group->count; ++i)
        platformRemoveIn(group->folder, group->copies[i].temp);
    group->count = 0;
}

void closeCopyGroup(CopyGroup* group)
{
    dropFrom(group, 0);
    if (group->copies != &group->lone)
        free(group->copies);
    group->copies = nullptr;
    group->capacity = 0;
}

void addToGroup(CopyGroup* group, const char* temp, const char* dest, int64_t bytes)
{
    if (group->count == 0)
        group->firstMs = nowMs();
    PendingCopy* copy = &group->copies[group->count++];
    strcpy(copy->temp, temp);
    strcpy(copy->dest, dest);
    copy->bytes = bytes;
    copy->err = 0;
}

bool groupDue(const CopyGroup* group)
{
    if (group->count == 0)
        return false;
    if (group->count >= group->capacity || g_fillSettings.groupMilliseconds <= 0
        || group->unflushed >= group->bound)
        return true;
    int64_t wait = 9 * group->fixedMs;
    if (wait > kLongestGroupMs)
        wait = kLongestGroupMs;
    if (wait < g_fillSettings.groupMilliseconds)
        wait = g_fillSettings.groupMilliseconds;
    return nowMs() - group->firstMs >= wait;
}

static void failCommit(CommitResult* result, const char* name, int err)
{
    result->failed = true;
    result->err = err;
    copyPath(result->name, name);
}

// One flush of a commit, as the thread that makes it sees it.
struct GroupFlush {
    PlatformFolder folder;
    const PlatformFile* inProgress;
    int result;  // 0, or -1 with err
    int err;
    int64_t dataMicros;    // the flush of the data
    int64_t folderMicros;  // then that of the folder
};

static void flushData(void* data)
{
    GroupFlush* flush = static_cast<GroupFlush*>(data);
    int64_t start = monotonicMicros();
    int flushed = flush->inProgress ? platformFlushForRename(*flush->inProgress) : 0;
    if (flushed == 0)
        flushed = platformFlushDataOf(flush->folder);
    int64_t dataDone = monotonicMicros();
    if (flushed == 0)
        flushed = platformFlushFolder(flush->folder);
    flush->err = errno;
    flush->result = flushed;
    flush->dataMicros = dataDone - start;
    flush->folderMicros = monotonicMicros() - dataDone;
}

// Flushes what the group's copies (and the one in progress) wrote, then the
// folder, and learns from how long each took: the data tell the medium's
// speed, the folder what a flush costs beside them. Returns 0, or -1 with errno.
static int flushGroup(CopyGroup* group, const PlatformFile* inProgress)
{
    GroupFlush flush = {group->folder, inProgress, 0, 0, 0, 0};
    if (group->meanwhile)
        platformRunAside(flushData, &flush, group->meanwhile, group->meanwhileData, kFlushWaitMs);
    else
        flushData(&flush);
    group->fixedMs = flush.folderMicros / 1000;
    if (flush.result == 0 && g_fillSettings.groupBytes <= 0)
        group->bound = nextBound(group->bound, &group->flushes, group->unflushed, flush.dataMicros);
    group->unflushed = 0;
    errno = flush.err;
    return flush.result;
}

void commitGroup(CopyGroup* group, CommitResult* result, const PlatformFile* inProgress)
{
    memset(result, 0, sizeof *result);
    if (!groupWaits(group))
        return;
    if (flushGroup(group, inProgress) != 0) {
        int err = errno;
        if (platformFileFault(err) == kFaultFull)
            result->full = true;
        else
            failCommit(result, "", err);
        dropFrom(group, 0);
        return;
    }
    for (int i = 0; i < group->count; ++i) {
        int err = 0;
        if (i > 0 && group->meanwhile)
            group->meanwhile(group->meanwhileData);
        switch (renameIntoPlace(group->folder, group->copies[i].temp, group->copies[i].dest, &err)) {
        case kCopyDone:
            ++result->renamed;
            result->renamedBytes += group->copies[i].bytes;
            break;
        case kCopyTargetFull:
            result->full = true;
            break;
        case kCopyWriteError:
            failCommit(result, group->copies[i].dest, err);
            dropFrom(group, i + 1);
            return;
        default: {
            // Kept at the front: copy i is done with, so nothing unread is overwritten.
            PendingCopy* refused = &group->copies[result->passedOver++];
            if (refused != &group->copies[i])
                strcpy(refused->dest, group->copies[i].dest);
            refused->err = err;
            break;
        }
        }
    }
    group->count = 0;
}
