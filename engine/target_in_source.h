// target_in_source.h: does the target directory lie inside a source tree?
#pragma once

// 1 when dir is tree itself or lies anywhere below it, by identity of the
// directories (links and different spellings of one folder count alike);
// 0 when it lies outside or either can't be found. Where that can't be told
// (the climb to the root can't be followed, or the file system gives no
// identities), 1: taking dir for a part of the tree keeps existing files.
int isInsideTree(const char* dir, const char* tree);
