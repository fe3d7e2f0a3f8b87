// copy_one_file.h: one safe copy into the held target folder.
#pragma once

#include "fill_view.h"
#include "platform.h"
#include "temporary_name.h"

#include <cstddef>
#include <cstdint>

enum CopyResult {
    kCopyDone,          // a complete copy is there (in its temporary file, or under its name)
    kCopyPassedOver,    // nothing copied because of this one file; go on
    kCopyNoRoom,        // the source is larger than the room left; nothing written
    kCopyTargetFull,    // the medium has no room left; nothing copied
    kCopySourceError,   // the source can't be opened; *err says why
    kCopyCreateError,   // nothing can be created in the target; *err says why
    kCopyWriteError,    // writing to the target failed; *err says why
    kCopyGivenUp,       // given up between two chunks ("Abbruch"); nothing left
    kCopySourceChanged  // the source changed while it was read; nothing left
};

// What may become of a file that stands under the destination's name already.
enum DestRule {
    kDestReplace,  // replaced, without asking what it is: the target lies in no
                   // source tree, so the name is no source's own, and a rename
                   // leaves the other names of a hard link whole
    kDestKeep      // kept: an original of the user's (target inside a source)
};

// What the fill says between two chunks of a copy.
enum PaceAnswer {
    kPaceGoOn,     // copy the next chunk
    kPaceFlushed,  // go on; everything written so far is on the medium now
    kPaceGiveUp,   // give the copy up ("Abbruch")
    kPaceFailed    // making room on the medium failed, with errno
};

struct CopyGroup;

// How a copy keeps step with the medium and the window, chunk by chunk.
struct CopyPace {
    // The group the copy is to join: it counts what the copy wrote that
    // waits for the medium, and gives the copy its write-behind range (each
    // range started once written, the one before it waited for).
    CopyGroup* group;
    // Called before every chunk of at most bytes, with the file in progress
    // and what it holds so far: the window breathes there, and room is made
    // on the medium.
    PaceAnswer (*beforeChunk)(void* data, PlatformFile inProgress, int64_t written, int64_t bytes);
    // Called once the source is open and its size known, where not null:
    // whether the medium has room for it (then the copy is made), instead
    // of weighing it against the request's room.
    bool (*roomFor)(void* data, int64_t size);
    // Called every kBehindWaitMs while write-behind waits for the medium
    // (the wait is made on a thread of its own: a throttled stick lets a
    // write through only every tenth of a second), where not null. Both get data.
    void (*meanwhile)(void* data);
    void* data;
};
enum { kBehindWaitMs = 10 };

// What one copy is to do.
struct CopyRequest {
    const char* sourcePath;  // the file to copy
    PlatformFolder target;   // the held target folder
    const char* destName;    // the bare name the copy is to get there
    DestRule rule;           // what may become of a file under destName
    char* buffer;            // the chunk buffer
    size_t bufferSize;
    const CopyPace* pace = nullptr;  // null: one chunk after another, nobody asked
};

// Copies at most the bytes the source holds when opened into a new temporary
// file of ours in the target, complete and closed; its name goes to tempName
// (kTemporaryNameSize bytes). Where the rule keeps what stands under
// destName, kCopyPassedOver and nothing is written. On any result but
// kCopyDone nothing of it is left; a source that changed while it was read
// (another size, modification or change time, or fewer bytes) gives
// kCopySourceChanged. Copied in chunks of at most bufferSize,
// in the kernel where it offers that, else by read and write. bytes, where
// given, gets the size of a finished copy.
CopyResult copyToTemporary(const CopyRequest& request, char* tempName, int* err,
                           int64_t* bytes = nullptr);
// Why copyToTemporary passed a file over, told by the *err it left.
PassOverReason passOverReason(int err);

// Renames the finished temporary file tempName in folder to destName,
// replacing what stands there; on failure the temporary file is removed.
// kCopyDone, kCopyPassedOver (the name's fault), kCopyTargetFull or
// kCopyWriteError (the medium's, also when the temporary file itself is
// gone), with *err.
CopyResult renameIntoPlace(PlatformFolder folder, const char* tempName, const char* destName, int* err);
