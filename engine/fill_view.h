// fill_view.h: what a run reads from the window and what it shows there.
#pragma once

#include "path_buffer.h"

#include <cstdint>

// How a fill ended. The first three leave every candidate handled.
enum class FillEnd {
    finished,          // every candidate copied or passed over
    drainedFull,       // the medium fell below the minimum or ran full
    aborted,           // the user asked for an abort
    noTarget,          // the target field was empty; nothing copied
    targetTooLong,     // the target text does not fit a path buffer
    sourceGone,        // a source line's folder is gone or another one (path: the line, err)
    cannotCreate,      // nothing could be created in the target (path, err)
    writeFailed,       // writing or flushing the target failed (path, err)
    targetGone,        // the target path no longer names the fill's folder (path)
    targetUnreachable  // the target folder can't be opened or measured (path, err)
};

// What a fill comes back with. path and err name what an error was about.
struct FillOutcome {
    FillEnd end;
    int32_t passedOver;  // candidates skipped for something about that one file
    int err;
    char path[kPathBufferSize];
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
    virtual const char* minimumText() = 0;  // the minimum field as it reads now
    virtual int sourceLineCount() = 0;
    virtual const char* sourceLine(int line) = 0;  // 1-based; null if there is none

    virtual void showRunStart() = 0;     // run mode on
    virtual void showScanning() = 0;
    virtual void showProgressRange(int32_t total) = 0;
    virtual void showPass(int32_t pass, const char* sourcePath) = 0;
    virtual void showCopying(int32_t pass, int32_t total, int freePct, const char* destPath) = 0;
    virtual void showDraining(DrainReason reason) = 0;
    virtual void showRunEnd(const FillOutcome& outcome) = 0;  // run mode off
    // Lets the window redraw and handle what the user did meanwhile.
    virtual void breathe() = 0;
};
