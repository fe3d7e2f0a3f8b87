// free_percent.h: the free-space gauge and the minimum field.
#pragma once

#include "platform.h"

#include <cstdint>

static const uint64_t kRoomUnknown = ~(uint64_t)0;

// Whole percent of free units on the volume of the held folder, 0 to 100;
// -1 with errno when the volume can't be measured. A volume that gives no
// size at all (ramfs, a tmpfs without a limit) shows no limit: 100.
// freeBytes, where asked, gets the bytes this user may still write there,
// or kRoomUnknown when they can't be told; unitBytes the size of one
// allocation unit (0 where it can't be told).
int freePercent(PlatformFolder folder, uint64_t* freeBytes = nullptr, uint64_t* unitBytes = nullptr);

// The minimum field's text as a whole percent, 0 to 100: digits with spaces
// around them and one '%' after them allowed ("10", " 10 % "). Returns 0, or
// -1 for any other text ("", "abc", "-5", "1e2", "10,5", "150").
int readMinimum(const char* text, int* percent);
