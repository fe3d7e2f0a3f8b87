// big_tree.h: a tree that takes a while to scan, made by the test itself in moments.
#pragma once

#include <string>

// Fills dir (made if missing) with links to one empty file, a hundred to a
// folder, and doubles them until a whole scan of dir without a view takes
// at least minSeconds on this machine. Leaves the candidate list empty and
// returns the seconds of the last whole scan (0 when the tree can't be made).
double makeSlowToScanTree(const std::string& dir, double minSeconds);
