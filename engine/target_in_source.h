// target_in_source.h: does the target directory lie inside a source tree?
#pragma once

// 1 when dir is tree itself or lies anywhere below it, by identity of the
// directories (links and different spellings of one folder count alike).
int isInsideTree(const char* dir, const char* tree);
