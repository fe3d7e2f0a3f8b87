// candidate_list.h: the files of one run that may still be copied, in scan order.
#pragma once

#include "path_buffer.h"

#include <cstdint>

// One scanned file. Entries stay where they are in scan order; one taken
// off keeps its place with a null path, so the pick can count past it.
struct CandidateEntry {
    const char* path;
};

// The number of entries still listed.
extern int32_t g_candidateCount;

// Appends a new entry for path after every other. Returns 0, or -1 when
// path does not fit or no memory could be had (nothing is appended then).
int appendCandidate(const char* path);
// The index-th entry still listed, from 0 in scan order, in O(log n); null
// when index is not below g_candidateCount. Valid until the next append.
CandidateEntry* candidateAt(int32_t index);
// Takes entry off the list; its path is gone with it.
void takeOffCandidate(CandidateEntry* entry);
// Releases every entry; the list is empty afterwards.
void emptyCandidates();
