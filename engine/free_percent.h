// free_percent.h: the free-space gauge and the minimum field.
#pragma once

// Whole percent of free units on the volume the target text names; 0 for
// an empty text or a volume that can't be measured (on Windows: a text
// without '/').
int freePercent(const char* text);

// The minimum field read as atoi would, but clamped to the int range.
int readMinimum(const char* text);
