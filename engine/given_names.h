// given_names.h: the destination names one run has given, compared as the
// target's file system compares names.
#pragma once

#include "platform.h"

#include <cstddef>
#include <cstdint>

// A name's key as a file system that folds case compares it, at most
// kPathBufferSize bytes with its zero. ASCII letters are folded, and so are
// Latin-1, Latin Extended-A, the basic Greek, Cyrillic and Armenian letters and the
// full-width Latin ones, as exFAT's and NTFS's upper-case tables fold them.
// Any other character that may have a case anywhere becomes one mark:
// names that differ only there share a key. Returns 0, or -1 when the key
// would not fit.
int foldedName(const char* name, char* key);

// True when the held folder's file system finds the file of ours, ourName,
// under its name in the other case: FAT, exFAT, NTFS and most shares do.
bool folderFoldsCase(PlatformFolder folder, const char* ourName);

// The names, kept at their length in blocks, found through a table of
// their places: open addressing, doubled when half full.
struct NameBlock;
struct GivenNames {
    bool foldsCase;     // compare as a file system that folds case
    const char** slots; // null: free
    size_t capacity;    // a power of two, or 0
    size_t count;       // slots taken, names taken back among them
    NameBlock* blocks;  // the newest first
};

// An empty set; foldsCase as the target's file system compares names.
void openGivenNames(GivenNames* names, bool foldsCase);
void closeGivenNames(GivenNames* names);
// True when name (or a name the file system takes for it) was given.
bool nameGiven(const GivenNames* names, const char* name);
// Makes room for one more name, so that giveName can't fail after a copy.
// Returns 0, or -1 without memory.
int roomForName(GivenNames* names, const char* name);
// Notes name as given; roomForName came first, and it is not given yet.
void giveName(GivenNames* names, const char* name);
// Takes name back: the medium refused it to its copy, so it was never given.
void takeNameBack(GivenNames* names, const char* name);
