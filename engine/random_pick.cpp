// random_pick.cpp: SplitMix64 for the draws, Lemire's multiply-and-reject to bring them to the list.
#include "random_pick.h"

static uint64_t s_state = 1;

void seedPick(uint64_t seed)
{
    s_state = seed;
}

// SplitMix64: 64 bits of state, each seed a sequence of its own, and
// neighbouring seeds start unlike each other. Its high 32 bits are a draw.
static uint32_t draw32()
{
    s_state += 0x9E3779B97F4A7C15ull;
    uint64_t z = s_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (uint32_t)((z ^ (z >> 31)) >> 32);
}

// count * draw / 2^32 hits some numbers once more than others; the draws
// whose low half lies below 2^32 mod count are those extra ones, and are
// drawn again.
uint32_t drawBelow(uint32_t count)
{
    uint64_t product = (uint64_t)draw32() * count;
    if ((uint32_t)product < count) {
        uint32_t extra = (0u - count) % count;
        while ((uint32_t)product < extra)
            product = (uint64_t)draw32() * count;
    }
    return (uint32_t)(product >> 32);
}

CandidateEntry* pickCandidate()
{
    if (g_candidateCount <= 0)
        return nullptr;
    return candidateAt((int32_t)drawBelow((uint32_t)g_candidateCount));
}
