// fill_target.h: the fill loop and its free-space gauge.
#pragma once

// Works through the candidate list in random order, copying each picked file
// into the target until the volume is below the minimum free space or an
// abort is asked for; the rest is then taken off without copying. Returns 0
// once the list is empty, or -1 when the fill ended early; the status field
// then says why.
int fillTarget();

// Candidates of the last fill taken off without a copy because of something
// about that one file (a refused name, too large, unreadable, an original
// in the way...).
extern int g_passedOverCount;

// Whole percent of free units on the volume the target text names; 0 when
// the text holds no '/' or the volume can't be measured.
int freePercent(const char* text);

// The minimum field read as atoi would, but clamped to the int range.
int readMinimum(const char* text);
