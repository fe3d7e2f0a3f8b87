// target_in_source.cpp: climbing from the target to the root through "..".
#include "target_in_source.h"

#include "path_buffer.h"
#include "platform.h"

#include <cstring>

// The text of the parent of path: path with its last component cut off when
// that names the same directory as path/.. (the usual case, and the text then
// stays short), else path/.. itself, so that a link is climbed where it
// really lies. Returns 0, or -1 when the parent can't be named in a buffer.
static int parentOf(char* path, FileId* parentId)
{
    char viaDots[kPathBufferSize];
    if (formatPath(viaDots, "%s/..", path) != 0 || platformFileId(viaDots, parentId) != 0)
        return -1;
    char* slash = strrchr(path, '/');
    const char* last = slash ? slash + 1 : path;
    if (slash && strcmp(last, ".") != 0 && strcmp(last, "..") != 0) {
        slash[slash == path ? 1 : 0] = '\0';
        FileId cutId;
        if (platformFileId(path, &cutId) == 0 && platformSameFile(&cutId, parentId))
            return 0;
    }
    strcpy(path, viaDots);
    return 0;
}

int isInsideTree(const char* dir, const char* tree)
{
    FileId treeId, levelId, parentId;
    if (platformFileId(tree, &treeId) != 0 || platformFileId(dir, &levelId) != 0)
        return 0;
    // A climb that can't go on, or meets a directory whose identity the file
    // system does not give, can't prove the target lies outside: keeping
    // existing files is then the mistake that loses nothing.
    char path[kPathBufferSize];
    if (!treeId.known || !levelId.known || copyPath(path, dir) != 0)
        return 1;
    for (;;) {
        if (platformSameFile(&levelId, &treeId))
            return 1;
        if (parentOf(path, &parentId) != 0 || !parentId.known)
            return 1;
        // The root is its own parent: there the climb ends.
        if (platformSameFile(&parentId, &levelId))
            return 0;
        levelId = parentId;
    }
}
