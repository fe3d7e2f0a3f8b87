// random_pick.h: the fill's random order: a generator of its own, seeded once a run, and an even pick among the candidates.
#pragma once

#include "candidate_list.h"

#include <cstdint>

// Starts the order of a fill; the same seed gives the same order, on every
// system and whatever else in the process draws random numbers.
void seedPick(uint64_t seed);
// A whole number evenly over 0 to count - 1, for count from 1 to 2^32 - 1
// (0 for a count of 0).
uint32_t drawBelow(uint32_t count);
// The entry at a random position among those still listed, each with the
// same chance; null only when none is left.
CandidateEntry* pickCandidate();
