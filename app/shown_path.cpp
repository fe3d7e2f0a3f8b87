// shown_path.cpp: paths as the window shows them and takes them: Windows' own spelling on Windows.
#include "shown_path.h"

std::string shownPath(const char* path, bool windows)
{
    std::string shown = path;
    if (!windows)
        return shown;
    for (char& c : shown)
        if (c == '/')
            c = '\\';
    if (shown.size() == 2 && shown[1] == ':')
        shown += '\\';
    return shown;
}

static void dropTrailingSpaces(std::string* text)
{
    while (!text->empty() && text->back() == ' ')
        text->pop_back();
}

std::string takenTarget(const char* text, bool windows)
{
    std::string taken = text;
    if (!windows)
        return taken;
    dropTrailingSpaces(&taken);
    if (taken.size() >= 2 && taken.front() == '"' && taken.back() == '"') {
        taken = taken.substr(1, taken.size() - 2);
        dropTrailingSpaces(&taken);
    }
    return taken;
}

std::string startOfNextChoice(const char* line, bool windows)
{
    std::string start = line;
    size_t slash = start.rfind('/');
    if (slash != std::string::npos)
        start.erase(slash == 0 ? 1 : slash);
    return shownPath(start.c_str(), windows);
}
