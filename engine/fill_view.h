// fill_view.h: what a run reads from the window and what it shows there.
#pragma once

#include "path_buffer.h"

#include <cstdint>

// How a fill ended. The first three leave every candidate handled.
enum class FillEnd {
    finished,          // every candidate copied or passed over
    drainedFull,       // the medium fell below the minimum or ran full
    aborted,           // the user asked for an abort
    badMinimum,        // the minimum field holds no whole percent; nothing copied
    noTarget,          // the target field was empty; nothing copied
    targetTooLong,     // the target text does not fit a path buffer
    sourceGone,        // a source line's folder is gone or another one (path: the line, err)
    cannotCreate,      // nothing could be created in the target (path, err)
    writeFailed,       // writing or flushing the target failed (path, err)
    targetGone,        // the target path no longer names the fill's folder (path)
    targetUnreachable, // the target folder can't be opened or measured (path, err)
    targetBusy,        // another fill holds the target folder (path); nothing done
    shortOfMemory,     // the list could not grow, or a folder not be listed for memory (path, err)
    shortOfFiles       // no descriptor was left to open a folder or a file (path, err)
};

// What a fill comes back with. path and err name what an error was about.
struct FillOutcome {
    FillEnd end;
    int32_t passedOver;  // candidates skipped for something about that one file
    int err;
    char path[kPathBufferSize];
    int32_t copied = 0;       // copies under their names, their data on the medium
    int64_t copiedBytes = 0;  // the bytes of those copies
    int32_t leftForRoom = 0;  // candidates not copied: the room left was too small for them
};

// Why one file was passed over.
enum class PassOverReason {
    pathTooLong,   // its path would not fit a path buffer (the scan)
    destTooLong,   // its destination, or our temporary name beside it, would not fit
    destTaken,     // beside originals its destination name is taken
    notPlainFile,  // it is no plain file any more (a FIFO, a device, a folder)
    cannotOpen,    // it would not open (err)
    readFailed,    // reading it failed (err)
    tooLarge,      // it is too large for the target's file system (err)
    nameRefused,   // the target's file system refused its name (err)
    nameGiven,     // this run gave its destination name already, to another copy
    changedWhileCopied  // the file changed while it was read: its copy is not whole
};

// Why a pass drains instead of copying.
enum class DrainReason { targetFull, abortRequested };

// The window as a run sees it. Inputs are read at the moment the run needs
// them (the field may change between two passes); outputs say facts, and
// the window puts them into words.
class FillView {
public:
    virtual ~FillView() = default;

    virtual const char* targetText() = 0;   // the target field, read once when a run begins
    virtual bool numberingOn() = 0;         // the numbering box, now
    virtual const char* minimumText() = 0;  // the minimum field, read once when a run begins
    virtual int sourceLineCount() = 0;
    virtual const char* sourceLine(int line) = 0;  // 1-based; null if there is none

    virtual void showRunStart() = 0;     // run mode on
    virtual void showScanning(int32_t found) = 0;  // the scan runs; found files listed so far
    virtual void showProgressRange(int32_t total) = 0;
    virtual void showPass(int32_t pass, const char* sourcePath) = 0;
    virtual void showCopying(int32_t pass, int32_t total, int freePct, const char* destPath) = 0;
    virtual void showDraining(DrainReason reason) = 0;
    // One file passed over: its path (the destination where the name was
    // refused), why, and the errno where a call's failure says more, else 0.
    virtual void showPassedOver(const char* path, PassOverReason reason, int err) = 0;
    // An abort is asked for while the fill waits for the medium (a flush, a
    // write-behind wait, the renames of a commit): the run ends as soon as
    // the medium answers. Called at every breath of such a wait.
    virtual void showAbortWaitsForMedium() {}
    virtual void showRunEnd(const FillOutcome& outcome) = 0;  // run mode off
    // Lets the window redraw and handle what the user did meanwhile.
    virtual void breathe() = 0;
};
