// target_in_source.cpp: climbing from the target to the root through "..".
#include "target_in_source.h"

#include "path_buffer.h"
#include "platform.h"

#include <cstring>

// The parents are reached through "..", not by cutting the text, so that a
// target reached through a link is climbed where it really lies.
int isInsideTree(const char* dir, const char* tree)
{
    FileId treeId, levelId, previousId;
    if (platformFileId(tree, &treeId) != 0 || platformFileId(dir, &levelId) != 0)
        return 0;
    char path[kPathBufferSize];
    if (copyPath(path, dir) != 0)
        return 0;
    for (;;) {
        if (platformSameFile(&levelId, &treeId))
            return 1;
        previousId = levelId;
        char parent[kPathBufferSize];
        if (formatPath(parent, "%s/..", path) != 0)
            return 0;
        strcpy(path, parent);
        // The root is its own parent: there the climb ends.
        if (platformFileId(path, &levelId) != 0 || platformSameFile(&levelId, &previousId))
            return 0;
    }
}
