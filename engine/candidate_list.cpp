// candidate_list.cpp: the candidates as an array in scan order, their paths
// packed into blocks, and a Fenwick tree that counts the ones still listed.
#include "candidate_list.h"

#include <cstdlib>
#include <cstring>

int32_t g_candidateCount = 0;

enum { kPathBlockBytes = 65536, kFirstCapacity = 1024 };

// Paths are kept at their exact length, one after another; a block holds
// hundreds of them, so memory per candidate is little more than its path.
struct PathBlock {
    PathBlock* next;
    size_t used;
    char bytes[kPathBlockBytes];
};

static PathBlock* s_blocks = nullptr;  // the newest first
static CandidateEntry* s_entries = nullptr;
// 1-based: s_tree[i] counts the listed entries among slots (i - lowbit(i), i].
static int32_t* s_tree = nullptr;
static int32_t s_slots = 0;
static int32_t s_capacity = 0;

static int32_t lowBit(int32_t i)
{
    return i & -i;
}

// Room for one more slot. Returns 0, or -1 when no memory could be had.
static int growSlots()
{
    if (s_slots < s_capacity)
        return 0;
    if (s_capacity > INT32_MAX / 2)
        return -1;
    int32_t capacity = s_capacity ? s_capacity * 2 : kFirstCapacity;
    void* entries = realloc(s_entries, (size_t)capacity * sizeof *s_entries);
    if (!entries)
        return -1;
    s_entries = static_cast<CandidateEntry*>(entries);
    void* tree = realloc(s_tree, ((size_t)capacity + 1) * sizeof *s_tree);
    if (!tree)
        return -1;
    s_tree = static_cast<int32_t*>(tree);
    s_capacity = capacity;
    return 0;
}

// A copy of the size bytes at path in the newest block; null without memory.
static char* keepPath(const char* path, size_t size)
{
    if (!s_blocks || s_blocks->used + size > kPathBlockBytes) {
        PathBlock* block = static_cast<PathBlock*>(malloc(sizeof(PathBlock)));
        if (!block)
            return nullptr;
        block->next = s_blocks;
        block->used = 0;
        s_blocks = block;
    }
    char* copy = s_blocks->bytes + s_blocks->used;
    memcpy(copy, path, size);
    s_blocks->used += size;
    return copy;
}

int appendCandidate(const char* path)
{
    size_t size = strlen(path) + 1;
    if (size > kPathBufferSize || growSlots() != 0)
        return -1;
    char* copy = keepPath(path, size);
    if (!copy)
        return -1;
    s_entries[s_slots].path = copy;
    ++s_slots;
    // The new node covers itself and the nodes below it that end inside its range.
    int32_t node = s_slots;
    int32_t count = 1;
    for (int32_t child = node - 1; child > node - lowBit(node); child -= lowBit(child))
        count += s_tree[child];
    s_tree[node] = count;
    ++g_candidateCount;
    return 0;
}

// Descends the tree from its highest power of two: each step keeps the
// position below which fewer than index + 1 listed entries lie.
CandidateEntry* candidateAt(int32_t index)
{
    if (index < 0 || index >= g_candidateCount)
        return nullptr;
    int32_t step = 1;
    while (step <= s_slots / 2)
        step *= 2;
    int32_t pos = 0;
    int32_t rest = index + 1;
    for (; step > 0; step /= 2) {
        if (pos + step <= s_slots && s_tree[pos + step] < rest) {
            pos += step;
            rest -= s_tree[pos];
        }
    }
    return &s_entries[pos];
}

void takeOffCandidate(CandidateEntry* entry)
{
    if (!entry->path)
        return;
    entry->path = nullptr;
    for (int32_t node = (int32_t)(entry - s_entries) + 1; node <= s_slots; node += lowBit(node))
        --s_tree[node];
    --g_candidateCount;
}

void emptyCandidates()
{
    while (s_blocks) {
        PathBlock* next = s_blocks->next;
        free(s_blocks);
        s_blocks = next;
    }
    free(s_entries);
    free(s_tree);
    s_entries = nullptr;
    s_tree = nullptr;
    s_slots = 0;
    s_capacity = 0;
    g_candidateCount = 0;
}
