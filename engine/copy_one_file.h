// copy_one_file.h: one safe copy into the target directory.
#pragma once

#include "fill_view.h"
#include "free_percent.h"

#include <cstddef>
#include <cstdint>

enum CopyResult {
    kCopyDone,          // destPath now holds a complete copy
    kCopyPassedOver,    // nothing copied because of this one file; go on
    kCopyNoRoom,        // the source is larger than the room left; nothing written
    kCopyTargetFull,    // the medium has no room left; nothing copied
    kCopySourceError,   // the source can't be opened; *err says why
    kCopyCreateError,   // nothing can be created in the target; *err says why
    kCopyWriteError     // writing to the target failed; *err says why
};

// What may become of a file that stands under destPath already.
enum DestRule {
    kDestReplace,    // replaced, without asking what it is: the target lies in
                     // no source tree, so destPath is no source's own name,
                     // and a rename leaves the other names of a hard link whole
    kDestNotItself,  // replaced, unless it is the source itself
    kDestKeep        // kept: an original of the user's (target inside a source)
};

// Copies at most the bytes sourcePath holds when opened into a new temporary
// file of ours in targetDir, complete and closed, its name in tempPath, for
// destPath; rule says whether what stands under destPath may go (if it may
// not, kCopyPassedOver and nothing is written). flushEach: the file is flushed to the medium on its own; else
// only as the layer needs before a rename (a group's flush covers the rest).
// room: the bytes left on the target, as the gauge just read them, or
// kRoomUnknown to ask the volume. On any result but kCopyDone nothing of it
// is left. buffer is the chunk buffer. bytes, where given, gets the size of
// a finished copy.
CopyResult copyToTemporary(const char* sourcePath, const char* destPath, const char* targetDir,
                           DestRule rule, bool flushEach, uint64_t room, char* buffer,
                           size_t bufferSize, char* tempPath, int* err, int64_t* bytes = nullptr);
// Why copyToTemporary passed a file over, told by the *err it left.
PassOverReason passOverReason(int err);

// Renames a finished temporary file to destPath, replacing what stands there;
// on failure the temporary file is removed. kCopyDone, kCopyPassedOver (the
// name's fault), kCopyTargetFull or kCopyWriteError, with *err.
CopyResult renameIntoPlace(const char* tempPath, const char* destPath, int* err);

// Copies sourcePath to destPath, through a temporary file in targetDir that
// is renamed to destPath only once it is complete and on the medium: no
// partial file ever stands under destPath, and an existing destPath is
// replaced only by a whole copy, of at most the bytes the source held when
// opened. keepExisting: an existing destPath is an original and must not be
// replaced. buffer is the chunk buffer.
CopyResult copyOneFile(const char* sourcePath, const char* destPath, const char* targetDir,
                       bool keepExisting, char* buffer, size_t bufferSize, int* err);
