// target_in_source.h: does the target directory lie inside a source tree?
#pragma once

// 1 when dir is tree itself or lies anywhere below it, by identity of the
// directories (links and different spellings of one folder count alike);
// 0 when it lies outside or either can't be found. Where the climb can't be
// followed to the root, 1: taking dir for a part of the tree keeps files.
int isInsideTree(const char* dir, const char* tree);
