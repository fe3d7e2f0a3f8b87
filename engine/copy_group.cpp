// copy_group.cpp: one flush of the medium for many copies, then their renames.
#include "copy_group.h"

#include "copy_one_file.h"
#include "platform.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

int g_groupMilliseconds = 250;

static int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void openCopyGroup(CopyGroup* group, PlatformFolder folder, int capacity)
{
    group->folder = folder;
    group->count = 0;
    group->firstMs = 0;
    group->flushMs = 0;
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

void addToGroup(CopyGroup* group, const char* temp, const char* dest)
{
    if (group->count == 0)
        group->firstMs = nowMs();
    PendingCopy* copy = &group->copies[group->count++];
    strcpy(copy->temp, temp);
    strcpy(copy->dest, dest);
}

bool groupDue(const CopyGroup* group)
{
    if (group->count == 0)
        return false;
    if (group->count >= group->capacity || g_groupMilliseconds <= 0)
        return true;
    int64_t wait = 9 * group->flushMs;
    if (wait > kLongestGroupMs)
        wait = kLongestGroupMs;
    if (wait < g_groupMilliseconds)
        wait = g_groupMilliseconds;
    return nowMs() - group->firstMs >= wait;
}

bool groupHoldsDest(const CopyGroup* group, const char* dest)
{
    for (int i = 0; i < group->count; ++i)
        if (strcmp(group->copies[i].dest, dest) == 0)
            return true;
    return false;
}

static void failCommit(CommitResult* result, const char* name, int err)
{
    result->failed = true;
    result->err = err;
    copyPath(result->name, name);
}

void commitGroup(CopyGroup* group, CommitResult* result)
{
    memset(result, 0, sizeof *result);
    if (group->count == 0)
        return;
    int64_t flushStart = nowMs();
    int flushed = platformFlushVolumeOf(group->folder);
    group->flushMs = nowMs() - flushStart;
    if (flushed != 0) {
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
        switch (renameIntoPlace(group->folder, group->copies[i].temp, group->copies[i].dest, &err)) {
        case kCopyDone:
            ++result->renamed;
            break;
        case kCopyTargetFull:
            result->full = true;
            break;
        case kCopyWriteError:
            failCommit(result, group->copies[i].dest, err);
            dropFrom(group, i + 1);
            return;
        default:
            ++result->passedOver;
            break;
        }
    }
    group->count = 0;
}
