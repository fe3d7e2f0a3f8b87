// run_hold.h: what a run holds from its start to its end: the target folder,
// open, and the identity of every source line it scanned.
#pragma once

#include "fill_view.h"
#include "path_buffer.h"
#include "platform.h"

// The target as the run took it when it began.
struct HeldTarget {
    PlatformFolder folder;       // open while held: every copy goes through it
    FileId id;                   // the folder's identity
    char text[kPathBufferSize];  // the field's text: what must still lead to the folder
    char dir[kPathBufferSize];   // the same, normalised: the folder in the names shown
    bool insideSource;           // the scan met the folder inside a source tree
    bool alone;                  // taken for this fill alone: no other fill writes there
    uint64_t owner;              // who owns a file this fill makes there
    bool foldsCase;              // its file system takes "LIED.MP3" for "Lied.mp3"
};

// A source line as the scan found it.
struct HeldSource {
    char line[kPathBufferSize];
    FileId id;  // known 0 where the line named nothing then
};

// One run's holdings. Zero-initialised it holds nothing.
struct RunHold {
    HeldTarget target;
    int minimum;  // the free percent the medium keeps, read when the run began
    bool targetHeld;
    HeldSource* sources;
    int sourceCount;
    int sourceCapacity;
};

// Ends the run with an error about path: the outcome says end, path and
// err. Returns -1, for the caller to return.
int failFill(FillOutcome* outcome, FillEnd end, const char* path, int err);

// Takes the target field for the whole run: opens its folder, takes it for
// this fill alone (a folder another fill holds ends the run at once) and
// makes sure it can be measured and can take a new file. Returns 0, or -1
// with the outcome saying why nothing can be copied there, naming the folder.
int holdTarget(FillView& view, RunHold* hold, FillOutcome* outcome);
// Notes source line's identity as the scan finds it. Returns 0, or -1
// without memory for it (or a line too long to be scanned).
int holdSource(RunHold* hold, const char* line, const FileId* id);
// Closes the target and forgets the sources.
void releaseHold(RunHold* hold);

// True while the target's text still leads to the held folder: a stick
// pulled or unmounted leaves its bare mount point behind, a link may be
// turned elsewhere. Where the folder's identity can't be told, true.
bool targetStillThere(const HeldTarget& target);
