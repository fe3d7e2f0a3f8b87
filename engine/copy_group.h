// copy_group.h: finished copies that wait for one flush of the medium before their renames.
#pragma once

#include "path_buffer.h"
#include "platform.h"
#include "temporary_name.h"

#include <cstdint>

// A finished temporary file and the name it is to get, both in the group's folder.
struct PendingCopy {
    char temp[kTemporaryNameSize];
    char dest[kPathBufferSize];
};

struct CopyGroup {
    PlatformFolder folder;  // the held target folder; the group does not close it
    PendingCopy* copies;
    int count;
    int capacity;
    int64_t firstMs;   // when the first copy of the group was added
    int64_t flushMs;   // how long the last flush of the volume took
    PendingCopy lone;  // the room of a group of one, where no more could be had
};

// How long a finished copy waits at least for its group's commit, in
// milliseconds: long enough that one flush serves many small files, short
// enough that a pulled stick loses little. 0 commits every copy at once.
// Tests change it.
extern int g_groupMilliseconds;
// Where one flush takes long (on exfat-fuse it writes out the whole device)
// a group waits up to nine flushes long, so that flushing stays about a
// tenth of the time, but never longer than this.
enum { kLongestGroupMs = 2000 };

// Gives the group of copies in folder room for capacity copies; without the
// memory for them, a group of one, committed with every copy.
void openCopyGroup(CopyGroup* group, PlatformFolder folder, int capacity);
// Removes what is still pending (nothing of it is on the medium under its
// name) and gives the room back.
void closeCopyGroup(CopyGroup* group);
void addToGroup(CopyGroup* group, const char* temp, const char* dest);
// True when the group is full or its first copy has waited long enough:
// g_groupMilliseconds, or nine times the last flush (up to kLongestGroupMs)
// where that is longer.
bool groupDue(const CopyGroup* group);
// True when a pending copy is to get the name dest.
bool groupHoldsDest(const CopyGroup* group, const char* dest);

// What a commit did, copy by copy.
struct CommitResult {
    int32_t renamed;     // copies now under their names, their data on the medium
    int32_t passedOver;  // renames the name itself refused
    bool full;           // the medium took no more (flush or rename)
    bool failed;         // the medium failed: name and err say where and why
    int err;
    char name[kPathBufferSize];  // the copy whose rename failed; "" for the flush
};

// Flushes the volume of the group's folder once, then renames the group's
// copies in the order they were added: no name reaches the medium before its
// data. The group is empty afterwards; a copy that got no name is removed.
void commitGroup(CopyGroup* group, CommitResult* result);
