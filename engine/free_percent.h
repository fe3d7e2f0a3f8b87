// free_percent.h: the free-space gauge and the minimum field.
#pragma once

#include <cstdint>

// Whole percent of free units on the volume the target text names; 0 for
// an empty text or a volume that can't be measured (on Windows: a text
// without '/').
// freeBytes, where asked, gets the bytes the user may still write there, or
// kRoomUnknown when the volume could not be measured.
int freePercent(const char* text, uint64_t* freeBytes = nullptr);
static const uint64_t kRoomUnknown = ~(uint64_t)0;

// The minimum field read as atoi would, but clamped to the int range.
int readMinimum(const char* text);
