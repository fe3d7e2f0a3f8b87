// temporary_name.h: the names of our own temporary files, and clearing away
// the ones a killed run left behind.
#pragma once

// '.', a word of our own, '-', then kTemporaryRandomChars letters and
// digits: a name FAT and exFAT accept, and that a user's own dot-file is
// unlikely to have.
extern const char kTemporaryPrefix[];
enum { kTemporaryRandomChars = 8 };

// True when name (a bare name) is one of our temporary names.
bool isTemporaryName(const char* name);

// Removes the regular files of a temporary name directly in dir, never
// below it; nothing else is touched.
void removeLeftoverTemporaries(const char* dir);
