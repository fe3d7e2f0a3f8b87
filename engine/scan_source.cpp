// scan_source.cpp: the depth-first walk that gathers the candidates.
#include "scan_source.h"

#include "candidate_list.h"
#include "path_buffer.h"
#include "platform.h"

// One directory being walked, and the ones above it on the same path.
struct WalkLevel {
    FileId id;
    const WalkLevel* parent;
};

// A link back to a directory that is already being walked would loop.
static bool isAncestor(const WalkLevel* level, const FileId* id)
{
    for (; level; level = level->parent)
        if (platformSameFile(&level->id, id))
            return true;
    return false;
}

// Walks dir below parent. Sets *outOfMemory when an entry could not be had;
// the walk then stops appending and unwinds.
static int walk(const char* dir, const WalkLevel* parent, bool* outOfMemory)
{
    PlatformDir* listing = platformOpenDir(dir);
    if (!listing)
        return -1;
    WalkLevel level;
    platformFileId(dir, &level.id);
    level.parent = parent;

    const char* name;
    while (!*outOfMemory && (name = platformReadDir(listing)) != nullptr) {
        if (name[0] == '.')
            continue;
        char path[kPathBufferSize];
        // A path that does not fit is left out; it is never cut into another.
        if (formatPath(path, "%s/%s", dir, name) != 0)
            continue;
        int kind = platformPathKind(path);
        if (kind == kPathDirectory) {
            FileId id;
            platformFileId(path, &id);
            if (!isAncestor(&level, &id))
                walk(path, &level, outOfMemory);
        } else if (kind == kPathRegular) {
            if (appendCandidate(path) != 0)
                *outOfMemory = true;
        }
    }
    return platformCloseDir(listing);
}

int scanSource(const char* dir)
{
    bool outOfMemory = false;
    return walk(dir, nullptr, &outOfMemory);
}
