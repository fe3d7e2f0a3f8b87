// candidate_list.cpp: append, take off and empty the doubly linked candidate list.
#include "candidate_list.h"

#include <cstdlib>
#include <cstring>

CandidateEntry* g_candidateHead = nullptr;
CandidateEntry* g_candidateTail = nullptr;
int32_t g_candidateCount = 0;

int appendCandidate(const char* path)
{
    if (strlen(path) >= kPathBufferSize)
        return -1;
    CandidateEntry* entry = static_cast<CandidateEntry*>(calloc(1, sizeof(CandidateEntry)));
    if (!entry)
        return -1;
    strcpy(entry->path, path);
    if (!g_candidateHead) {
        g_candidateHead = entry;
    } else {
        g_candidateTail->next = entry;
        entry->prev = g_candidateTail;
    }
    g_candidateTail = entry;
    ++g_candidateCount;
    return 0;
}

// The tail follows a taken-off last entry, so it never points at released
// memory, even though only appending reads it.
void takeOffCandidate(CandidateEntry* entry)
{
    if (entry->next)
        entry->next->prev = entry->prev;
    else
        g_candidateTail = entry->prev;
    if (entry->prev)
        entry->prev->next = entry->next;
    else
        g_candidateHead = entry->next;
    free(entry);
    --g_candidateCount;
}

void emptyCandidates()
{
    CandidateEntry* entry = g_candidateHead;
    while (entry) {
        CandidateEntry* next = entry->next;
        free(entry);
        entry = next;
    }
    g_candidateHead = nullptr;
    g_candidateTail = nullptr;
    g_candidateCount = 0;
}
