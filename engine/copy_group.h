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
    int64_t bytes;  // the copy's size
    int err;        // after a commit that refused its name: why
};

// What the last few flushes showed of the medium's speed, as the bound each
// would give. A throttled stick lets one flush through at once and holds the
// next for a tenth of a second: the slowest of them is the one to go by.
enum { kFlushesRecorded = 4 };
struct FlushRecord {
    int64_t shown[kFlushesRecorded];
    int count;  // how many there are, up to kFlushesRecorded
    int next;   // where the next goes
};

struct CopyGroup {
    PlatformFolder folder;  // the held target folder; the group does not close it
    PendingCopy* copies;
    int count;
    int capacity;
    int64_t firstMs;    // when the first copy of the group was added
    int64_t fixedMs;    // what the last flush cost beside its data (the folder's flush)
    int64_t unflushed;  // bytes written since that flush that no wait saw on the
                        // medium; a copy reports them through addWaiting and takeWaiting
    int64_t bound;      // the most of them that may wait, learned from the flushes
    FlushRecord flushes;
    // Called while a commit waits, where not null: every kFlushWaitMs of its
    // flush (made on a thread of its own: exfat-fuse writes out the whole
    // device at a flush, and a share that dropped may never answer) and
    // between two of its renames (a thousand take half a second on
    // exfat-fuse). The window breathes there.
    void (*meanwhile)(void* data);
    void* meanwhileData;
    PendingCopy lone;   // the room of a group of one, where no more could be had
};

// Where a flush costs much beside its data (exfat-fuse writes out the whole
// device at each flush of a folder) a group waits up to nine such costs
// long, so that flushing stays about a tenth of the time, but never longer
// than this. A flush that is slow for its data (a stick) makes no group
// wait longer: its bound keeps it short.
enum { kLongestGroupMs = 2000 };
// How often a flush in progress hands the window its chance to breathe.
enum { kFlushWaitMs = 10 };

// What waits for the medium is bounded by the medium's own speed: about
// what it writes in kFlushTargetMs, so that one flush waits about that long
// (the window breathes meanwhile, but "Abbruch" and the names wait for it,
// and a stick pulled loses that much). A medium not yet measured
// starts with kFirstBoundBytes; no bound falls below kLeastBoundBytes.
enum { kFlushTargetMs = 50 };
enum : int64_t { kFirstBoundBytes = 512 << 10, kLeastBoundBytes = 256 << 10 };
// A copy's write-behind range is this part of the bound: the two ranges it
// may leave waiting stay well within it. Never more than kLargestRangeBytes.
enum { kRangesPerBound = 4 };
enum : int64_t { kLargestRangeBytes = 4 << 20 };
// The bound after a flush that put bytes on the medium in micros (the
// flush of the data, without the folder's), noted in record: what the
// medium writes in kFlushTargetMs at the speed the slowest of the recent
// flushes showed, not below kLeastBoundBytes and at most twice the bound
// before. A flush of less than one write-behind range of the bound (what
// write-behind leaves of big files) tells nothing of the speed.
int64_t nextBound(int64_t bound, FlushRecord* record, int64_t bytes, int64_t micros);
// True when bytes more would take what waits for the medium past the bound.
bool groupWouldOverflow(const CopyGroup* group, int64_t bytes);
// True while copies or written bytes wait for the group's commit.
bool groupWaits(const CopyGroup* group);
// The write-behind range of a copy that writes chunks of chunkBytes: a
// kRangesPerBound part of the bound, in whole chunks, at least one.
int64_t behindRange(const CopyGroup* group, int64_t chunkBytes);
// A copy wrote bytes that now wait for the medium.
void addWaiting(CopyGroup* group, int64_t bytes);
// Bytes a copy wrote wait no more: write-behind saw them on the medium, or
// they went with a copy given up.
void takeWaiting(CopyGroup* group, int64_t bytes);

// Gives the group of copies in folder room for capacity copies; without the
// memory for them, a group of one, committed with every copy. meanwhile,
// where not null, is called with meanwhileData while a commit waits.
void openCopyGroup(CopyGroup* group, PlatformFolder folder, int capacity,
                   void (*meanwhile)(void* data) = nullptr, void* meanwhileData = nullptr);
// Removes what is still pending (nothing of it is on the medium under its
// name) and gives the room back.
void closeCopyGroup(CopyGroup* group);
void addToGroup(CopyGroup* group, const char* temp, const char* dest, int64_t bytes = 0);
// True when the group is full, holds its bound of bytes waiting for the
// medium, or its first copy has waited long enough: groupMilliseconds, or
// nine times the last flush's cost beside its data (up to kLongestGroupMs)
// where that is longer.
bool groupDue(const CopyGroup* group);

// What a commit did, copy by copy.
struct CommitResult {
    int32_t renamed;       // copies now under their names, their data on the medium
    int64_t renamedBytes;  // the bytes of those copies
    int32_t passedOver;    // renames the name itself refused
    bool full;             // the medium took no more (flush or rename)
    bool failed;           // the medium failed: name and err say where and why
    int err;
    char name[kPathBufferSize];  // the copy whose rename failed; "" for the flush
};

// Flushes the volume of the group's folder once, then renames the group's
// copies in the order they were added: no name reaches the medium before its
// data. inProgress, where given, is a copy still being written whose data
// the flush must cover too (the group holds its bound mid-file). The group
// is empty afterwards, nothing of it waits for the medium, and the flush has
// taught it the bound; a copy that got no name is removed. A group with
// nothing written since the last flush does nothing. The copies whose names
// were refused stay readable, dest and err, as the group's first
// result->passedOver copies until the next addToGroup: the caller, who can
// tell whether the medium went with them, reports them.
void commitGroup(CopyGroup* group, CommitResult* result, const PlatformFile* inProgress = nullptr);
