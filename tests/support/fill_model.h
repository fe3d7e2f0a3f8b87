// fill_model.h: the tests' own account of a fill (its draws, the pick order, the copies' names) and the list it works from.
#pragma once

#include <string>
#include <vector>

// The paths still on the candidate list, in scan order; stops at the first
// index that yields no path.
std::vector<std::string> candidatePaths();

// rand()'s next value spread over 0..32767, the way we read it.
long long ownDraw15();

// The pick of every pass for list under srand(seed), worked out on our own:
// index = count * r / 32768, and the picked entry leaves the list.
std::vector<std::string> predictPicks(std::vector<std::string> list, unsigned seed);

// The name after the last '/'.
std::string baseName(const std::string& path);

// name under the number of its pass: "0007-name".
std::string numbered(int pass, const std::string& name);
