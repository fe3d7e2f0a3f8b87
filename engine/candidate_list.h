// candidate_list.h: the files of one run that may still be copied.
#pragma once

#include "path_buffer.h"

#include <cstdint>

struct CandidateEntry {
    CandidateEntry* prev;
    CandidateEntry* next;
    char path[kPathBufferSize];
};

extern CandidateEntry* g_candidateHead;
extern CandidateEntry* g_candidateTail;
extern int32_t g_candidateCount;

// Appends a new entry for path. Returns 0, or -1 when path does not fit or
// no memory could be had (nothing is appended then).
int appendCandidate(const char* path);
// Unlinks entry from the list and releases it.
void takeOffCandidate(CandidateEntry* entry);
// Releases every entry; the list is empty afterwards.
void emptyCandidates();
