// source_line_gone.cpp: telling a vanished file from a vanished source.
#include "source_line_gone.h"

#include "normalize_path.h"
#include "path_buffer.h"
#include "platform.h"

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

int goneSourceLine(FillView& view, const char* sourcePath, int* err)
{
    for (int line = 1; line <= view.sourceLineCount(); ++line) {
        const char* text = view.sourceLine(line);
        if (!text || !text[0] || !lineHolds(text, sourcePath))
            continue;
        if (platformFolderOpens(text) != 0) {
            *err = errno;
            return line;
        }
    }
    return 0;
}
