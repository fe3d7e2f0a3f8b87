// source_line_gone.cpp: telling a vanished file from a vanished source.
#include "source_line_gone.h"

#include "normalize_path.h"
#include "path_buffer.h"

#include <cerrno>
#include <cstring>

// The scan forms every path as folder + '/' + name: the line in the one
// spelling, without its trailing '/', is a prefix of its candidates up to a '/'.
static bool lineHolds(const char* line, const char* sourcePath)
{
    char tree[kPathBufferSize];
    if (copyNormalized(tree, line) != 0)
        return false;
    size_t length = strlen(tree);
    while (length > 0 && tree[length - 1] == '/')
        --length;
    return strncmp(sourcePath, tree, length) == 0 && sourcePath[length] == '/';
}

// True where the line names nothing now (err: why) or another folder than
// the scan found (err: otherErr).
static bool lineLeftItsFolder(const HeldSource& source, int otherErr, int* err)
{
    FileId now;
    if (platformFileId(source.line, &now) != 0) {
        *err = errno;
        return true;
    }
    if (!platformSameFile(&now, &source.id)) {
        *err = otherErr;
        return true;
    }
    return false;
}

const HeldSource* goneSourceLine(const RunHold& hold, const char* sourcePath, int openErr, int* err)
{
    for (int i = 0; i < hold.sourceCount; ++i) {
        const HeldSource& source = hold.sources[i];
        if (source.id.known && lineHolds(source.line, sourcePath) && lineLeftItsFolder(source, openErr, err))
            return &source;
    }
    return nullptr;
}

const HeldSource* movedSourceLine(const RunHold& hold, int* err)
{
    for (int i = 0; i < hold.sourceCount; ++i) {
        const HeldSource& source = hold.sources[i];
        if (source.id.known && lineLeftItsFolder(source, 0, err))
            return &source;
    }
    return nullptr;
}
