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

// Walks dir, whose identity is dirId, below parent. Sets *outOfMemory when
// an entry could not be had; the walk then stops appending and unwinds.
static int walk(const char* dir, const FileId* dirId, const WalkLevel* parent, bool* outOfMemory)
{
    PlatformDir* listing = platformOpenDir(dir);
    if (!listing)
        return -1;
    WalkLevel level;
    level.id = *dirId;
    level.parent = parent;

    const char* name;
    while (!*outOfMemory && (name = platformReadDir(listing)) != nullptr) {
        if (name[0] == '.')
            continue;
        char path[kPathBufferSize];
        // A path that does not fit is left out; it is never cut into another.
        if (formatPath(path, "%s/%s", dir, name) != 0)
            continue;
        FileId id;
        int kind = platformEntryStatus(listing, name, &id);
        if (kind == kPathDirectory) {
            if (!isAncestor(&level, &id))
                walk(path, &id, &level, outOfMemory);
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
    FileId id;
    platformFileId(dir, &id);
    return walk(dir, &id, nullptr, &outOfMemory);
}
