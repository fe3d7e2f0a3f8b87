// scan_source.cpp: the depth-first walk that gathers the candidates.
#include "scan_source.h"

#include "candidate_list.h"
#include "fill_target.h"
#include "monotonic_clock.h"
#include "passed_over.h"
#include "path_buffer.h"
#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The folders one walk has entered, by identity: open addressing with linear
// probing, doubled when half full. A slot with known 0 is free.
struct VisitedSet {
    FileId* slots;
    size_t capacity;  // a power of two, or 0 before the first insert
    size_t count;
};

static size_t hashId(const FileId* id)
{
    uint64_t h = id->volume * 0x9e3779b97f4a7c15ull ^ id->index;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return (size_t)h;
}

static void placeId(FileId* slots, size_t capacity, const FileId* id)
{
    size_t mask = capacity - 1;
    size_t i = hashId(id) & mask;
    while (slots[i].known)
        i = (i + 1) & mask;
    slots[i] = *id;
}

static int growVisited(VisitedSet* set)
{
    size_t capacity = set->capacity ? set->capacity * 2 : 64;
    FileId* slots = static_cast<FileId*>(calloc(capacity, sizeof(FileId)));
    if (!slots)
        return -1;
    for (size_t i = 0; i < set->capacity; ++i)
        if (set->slots[i].known)
            placeId(slots, capacity, &set->slots[i]);
    free(set->slots);
    set->slots = slots;
    set->capacity = capacity;
    return 0;
}

// 1 when id (known) was not in the set and now is, 0 when it was there
// already, -1 when the set could not grow.
static int enterOnce(VisitedSet* set, const FileId* id)
{
    if ((set->count + 1) * 2 > set->capacity && growVisited(set) != 0)
        return -1;
    size_t mask = set->capacity - 1;
    for (size_t i = hashId(id) & mask;; i = (i + 1) & mask) {
        if (!set->slots[i].known) {
            set->slots[i] = *id;
            ++set->count;
            return 1;
        }
        if (platformSameFile(&set->slots[i], id))
            return 0;
    }
}

// One source line's walk.
struct Walk {
    ScanContext* context;
    VisitedSet visited;
    bool stop;  // no memory for an entry, or an abort was asked for
};

// With a view: stops the walk once an abort is asked for, and lets the
// window breathe every kScanBreathMs with the files listed so far; the
// clock is cheap next to a status call for each entry.
static void breatheIfDue(Walk* walk)
{
    ScanContext* context = walk->context;
    if (!context->view)
        return;
    if (!g_abortRequested && monotonicMs() - context->lastBreathMs >= kScanBreathMs) {
        context->view->showScanning(g_candidateCount);
        context->view->breathe();
        context->lastBreathMs = monotonicMs();
    }
    if (g_abortRequested)
        walk->stop = true;
}

static int walkFolder(Walk* walk, const char* dir, const FileId* dirId, const FileId* parentId);

// The machine ran short at path: the walk stops, and the run learns why.
static void runShort(Walk* walk, const char* path, int err)
{
    ScanContext* context = walk->context;
    walk->stop = true;
    if (context->shortErr != 0)
        return;
    context->shortErr = err;
    copyPath(context->shortPath, path);
}

static bool isShortage(int err)
{
    return err == ENOMEM || err == EMFILE || err == ENFILE;
}

// Counts the entry name of dir whose path does not fit. The window gets the
// whole path to show: only a text, with room for the longest name.
static void countTooLong(ScanContext* context, const char* dir, const char* name)
{
    char shown[kPathBufferSize + 1024];
    snprintf(shown, sizeof shown, "%s%s%s", dir, separatorAfter(dir), name);
    countPassedOver(context->view, &context->tooLong, shown, PassOverReason::pathTooLong, 0);
}

// One entry of the listing of dir: a file is appended, a folder walked.
static void visitEntry(Walk* walk, PlatformDir* listing, const char* dir, const FileId* dirId,
                       const char* name)
{
    ScanContext* context = walk->context;
    char path[kPathBufferSize];
    FileId id;
    // A path that does not fit is left out; it is never cut into another,
    // and the ending counts it with the passed-over files.
    if (joinPath(path, dir, name) != 0) {
        int kind = platformEntryStatus(listing, name, &id);
        if (kind == kPathRegular || kind == kPathDirectory)
            countTooLong(context, dir, name);
        return;
    }
    int kind = platformEntryStatus(listing, name, &id);
    if (kind == kPathDirectory) {
        // The target holds the copies: they are no candidates of a fill.
        if (platformSameFile(&id, &context->target)) {
            context->metTarget = true;
            return;
        }
        // A folder whose identity is unknown can't be recognised again;
        // the path limit still ends any loop through it.
        int entered = id.known ? enterOnce(&walk->visited, &id) : 1;
        if (entered < 0)
            runShort(walk, path, ENOMEM);
        else if (entered == 1)
            walkFolder(walk, path, &id, dirId);
    } else if (kind == kPathRegular) {
        // A file on another volume than its folder came through a link:
        // it may be one of a pseudo file system (/proc/kcore).
        if (id.known && dirId->known && id.volume != dirId->volume && platformPathIsPseudo(path))
            return;
        if (appendCandidate(path) != 0)
            runShort(walk, path, ENOMEM);
    }
}

// Walks dir, whose identity is dirId, already entered; parentId is that of
// the folder it was found in, null for a source line's own folder.
static int walkFolder(Walk* walk, const char* dir, const FileId* dirId, const FileId* parentId)
{
    PlatformDir* listing = platformOpenDir(dir);
    if (!listing) {
        if (isShortage(errno))
            runShort(walk, dir, errno);
        return -1;
    }
    // Nothing of a pseudo file system is a file of the user's. Only a folder
    // on another volume than its parent can begin one: the file system's
    // type is asked where the volume changes, not in every folder.
    bool sameVolume = parentId && parentId->known && dirId->known && parentId->volume == dirId->volume;
    if (!sameVolume && platformListingIsPseudo(listing))
        return platformCloseDir(listing);

    const char* name;
    while (!walk->stop && (name = platformReadDir(listing)) != nullptr) {
        breatheIfDue(walk);
        if (!walk->stop && name[0] != '.')
            visitEntry(walk, listing, dir, dirId, name);
    }
    return platformCloseDir(listing);
}

int scanSource(const char* dir, ScanContext* context)
{
    ScanContext own;
    if (!context)
        context = &own;
    if (context->view && context->lastBreathMs < 0)
        context->lastBreathMs = monotonicMs();
    // The text is copied first: with a view, the source line it came from may
    // change or go while the scan breathes.
    Walk walk = {context, {nullptr, 0, 0}, false};
    size_t len = strlen(dir);
    char* root = static_cast<char*>(malloc(len + 1));
    if (!root) {
        runShort(&walk, dir, ENOMEM);
        return -1;
    }
    memcpy(root, dir, len + 1);

    FileId id;
    int result;
    bool isTarget = platformFileId(root, &id) == 0 && platformSameFile(&id, &context->target);
    context->metTarget = context->metTarget || isTarget;
    if (context->hold && holdSource(context->hold, root, &id) != 0) {
        runShort(&walk, root, ENOMEM);
        result = -1;
    } else if (isTarget) {
        result = 0;  // nothing of the target is a candidate
    } else if (id.known && enterOnce(&walk.visited, &id) < 0) {
        runShort(&walk, root, ENOMEM);
        result = -1;
    } else {
        result = walkFolder(&walk, root, &id, nullptr);
    }
    free(walk.visited.slots);
    free(root);
    return result;
}
