// fill_model.h: the tests' own account of a fill (its draws, the pick order, the copies' names) and the list it works from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The paths still on the candidate list, in scan order; stops at the first
// index that yields no path.
std::vector<std::string> candidatePaths();

// The pick of every pass for list under seedPick(seed), worked out on a
// list of our own: the draw below its length, and the picked entry leaves it.
std::vector<std::string> predictPicks(std::vector<std::string> list, uint64_t seed);

// The name after the last '/'.
std::string baseName(const std::string& path);

// name under the number of its pass: "0007-name".
std::string numbered(int pass, const std::string& name);
