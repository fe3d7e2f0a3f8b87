// temporary_name.h: the names of our own temporary files: making one,
// telling one apart, and clearing away the ones a killed run left behind.
#pragma once

#include "platform.h"

// '.', a word of our own, '-', then kTemporaryRandomChars letters and
// digits: a name FAT and exFAT accept, and that a user's own dot-file is
// unlikely to have.
extern const char kTemporaryPrefix[];
enum { kTemporaryRandomChars = 8, kTemporaryNameSize = 10 + kTemporaryRandomChars + 1 };

// True when name (a bare name) is one of our temporary names.
bool isTemporaryName(const char* name);

// Creates a new file of a temporary name of ours in folder, so that the next
// fill knows it for a left-over; its name goes to name (kTemporaryNameSize).
// Returns 0, or -1 with errno.
int createTemporary(PlatformFolder folder, char* name, PlatformFile* file);

// Removes the left-overs of a fill that died: plain files of a temporary
// name directly in folder (never below it) that belong to owner, the one
// the fill's own files get there; nothing else is touched.
void removeLeftoverTemporaries(PlatformFolder folder, uint64_t owner);
