// target_in_source.h: does the held target folder lie inside a source tree?
#pragma once

#include "platform.h"

// 1 when folder is the tree itself or lies anywhere below it, climbed by
// handle through the folders it really lies in (no link and no rename on
// the way can lead the climb astray); 0 when it lies outside, or the tree
// named nothing. Where the climb can't go on, or meets a folder whose
// identity the file system does not give, 1: taking the folder for a part of
// the tree keeps existing files.
int isInsideTree(PlatformFolder folder, const FileId* tree);
