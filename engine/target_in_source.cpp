// target_in_source.cpp: climbing from the held target to the root through "..".
#include "target_in_source.h"

int isInsideTree(PlatformFolder folder, const FileId* tree)
{
    FileId levelId;
    if (!tree->known)
        return 0;
    if (platformFolderId(folder, &levelId) != 0 || !levelId.known)
        return 1;
    PlatformFolder level = folder;
    bool ownLevel = false;  // level was opened by the climb, which closes it
    int inside = -1;
    while (inside < 0) {
        PlatformFolder parent;
        FileId parentId;
        if (platformSameFile(&levelId, tree)) {
            inside = 1;
        } else if (platformOpenParent(level, &parent) != 0) {
            inside = 1;
        } else {
            platformFolderId(parent, &parentId);
            if (ownLevel)
                platformCloseFolder(level);
            level = parent;
            ownLevel = true;
            // The root is its own parent: there the climb ends.
            if (!parentId.known)
                inside = 1;
            else if (platformSameFile(&parentId, &levelId))
                inside = 0;
            levelId = parentId;
        }
    }
    if (ownLevel)
        platformCloseFolder(level);
    return inside;
}
