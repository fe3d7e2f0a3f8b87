// win32_paths.cpp: the spelling of paths on Windows: the "\\?\" form, drive roots, shares, device names.
#include "win32_paths.h"

#include "normalize_path.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

int widen(const char* path, wchar_t* wide)
{
    if (strnlen(path, kPathBufferSize) == kPathBufferSize) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kPathBufferSize) > 0)
        return 0;
    errno = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL;
    return -1;
}

static bool isDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The plain form of a path in "\\?\" form, in place: "\\?\T:\x" gives "T:\x",
// "\\?\UNC\server\x" gives "\\server\x". Null for any other "\\?\" or "\\.\"
// path (a volume's GUID, a device): that one is Windows' own and goes as it is.
static wchar_t* plainForm(wchar_t* path)
{
    if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
        path[6] = L'\\';
        return path + 6;
    }
    if (wcsncmp(path, L"\\\\?\\", 4) == 0 && isDriveLetter(path[4]) && path[5] == L':')
        return path + 4;
    if (wcsncmp(path, L"\\\\?\\", 4) == 0 || wcsncmp(path, L"\\\\.\\", 4) == 0)
        return nullptr;
    return path;
}

// Puts the root of the plain path p in its long form into out: "T:" and
// "T:\" give "\\?\T:\", "\\server\share" gives "\\?\UNC\server\share\".
// Returns the rest of p after its root, or null when p is not absolute.
static const wchar_t* startFromRoot(const wchar_t* p, wchar_t* out, size_t* length)
{
    if (isDriveLetter(p[0]) && p[1] == L':' && (p[2] == L'\\' || p[2] == L'\0')) {
        const wchar_t root[] = {L'\\', L'\\', L'?', L'\\', p[0], L':', L'\\', L'\0'};
        wcscpy(out, root);
        *length = 7;
        return p + 2;
    }
    if (p[0] != L'\\' || p[1] != L'\\' || p[2] == L'\\' || p[2] == L'\0')
        return nullptr;
    const wchar_t* server = p + 2;
    const wchar_t* share = wcschr(server, L'\\');
    if (!share || share[1] == L'\\' || share[1] == L'\0')
        return nullptr;
    const wchar_t* rest = share + 1 + wcscspn(share + 1, L"\\");
    size_t shareLength = (size_t)(rest - server);
    if (8 + shareLength + 2 > kSystemPathSize)
        return nullptr;
    wcscpy(out, L"\\\\?\\UNC\\");
    wmemcpy(out + 8, server, shareLength);
    out[8 + shareLength] = L'\\';
    out[9 + shareLength] = L'\0';
    *length = 9 + shareLength;
    return rest;
}

// Appends the components of path to out, whose root ends at root: "." is
// dropped and ".." takes the last one off (never the root), as Windows reads
// a plain path, but each name stays as it is. Returns 0, or -1 when out is full.
static int appendComponents(wchar_t* out, size_t root, size_t* length, const wchar_t* path)
{
    for (const wchar_t* c = path; *c;) {
        size_t n = wcscspn(c, L"\\");
        if (n == 2 && c[0] == L'.' && c[1] == L'.') {
            while (*length > root && out[*length - 1] != L'\\')
                --*length;
            if (*length > root)
                --*length;
        } else if (n > 0 && !(n == 1 && c[0] == L'.')) {
            size_t separator = *length > root ? 1 : 0;
            if (*length + separator + n >= kSystemPathSize)
                return -1;
            if (separator)
                out[(*length)++] = L'\\';
            wmemcpy(out + *length, c, n);
            *length += n;
        }
        c += n;
        if (*c == L'\\')
            ++c;
    }
    out[*length] = L'\0';
    return 0;
}

// The folder a relative path starts from, in its long form: T's current
// folder for "T:Ziel", the root of the current folder's drive for "\Ziel",
// the current folder for "Ziel". *root gets the length of its root part,
// *length that of out. Returns the path's own part, or null with errno.
static const wchar_t* startFromCurrent(const wchar_t* path, wchar_t* out, size_t* root,
                                       size_t* length)
{
    SystemPath current;
    DWORD got;
    const wchar_t* rest = path;
    if (isDriveLetter(path[0]) && path[1] == L':') {
        const wchar_t drive[] = {path[0], L':', L'\0'};
        got = GetFullPathNameW(drive, kSystemPathSize, current, nullptr);
        rest = path + 2;
    } else {
        got = GetCurrentDirectoryW(kSystemPathSize, current);
    }
    if (got == 0 || got >= kSystemPathSize) {
        errno = got == 0 ? errnoFromWin32(GetLastError()) : ENAMETOOLONG;
        return nullptr;
    }
    wchar_t* plain = plainForm(current);
    const wchar_t* currentRest = plain ? startFromRoot(plain, out, length) : nullptr;
    if (!currentRest) {
        errno = ENOENT;
        return nullptr;
    }
    *root = *length;
    if (rest[0] != L'\\' && appendComponents(out, *root, length, currentRest) != 0) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return rest;
}

int systemPath(const char* path, wchar_t* out, size_t* root)
{
    WidePath typed;
    if (widen(path, typed) != 0)
        return -1;
    if (typed[0] == L'\0') {
        errno = ENOENT;
        return -1;
    }
    for (wchar_t* c = typed; *c; ++c)
        if (*c == L'/')
            *c = L'\\';
    const wchar_t* plain = plainForm(typed);
    size_t rootLength = 0, length = 0;
    const wchar_t* rest = nullptr;
    if (!plain) {
        wcscpy(out, typed);
        rootLength = wcslen(out);
    } else if ((rest = startFromRoot(plain, out, &length)) != nullptr) {
        rootLength = length;
    } else if (plain[0] == L'\\' && plain[1] == L'\\') {
        errno = ENOENT;  // "\\server" without a share names no folder
        return -1;
    } else if ((rest = startFromCurrent(plain, out, &rootLength, &length)) == nullptr) {
        return -1;
    }
    if (rest && appendComponents(out, rootLength, &length, rest) != 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (root)
        *root = rootLength;
    return 0;
}

int appendName(wchar_t* path, size_t* length, const wchar_t* name)
{
    size_t separator = *length > 0 && path[*length - 1] == L'\\' ? 0 : 1;
    size_t n = wcslen(name);
    if (*length + separator + n >= kSystemPathSize)
        return -1;
    if (separator)
        path[(*length)++] = L'\\';
    wcscpy(path + *length, name);
    *length += n;
    return 0;
}

size_t finalRootLength(const wchar_t* path)
{
    if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
        const wchar_t* server = wcschr(path + 8, L'\\');
        const wchar_t* share = server ? wcschr(server + 1, L'\\') : nullptr;
        return share ? (size_t)(share - path) + 1 : wcslen(path) + 1;
    }
    if (wcsncmp(path, L"\\\\?\\", 4) == 0 && path[4] && path[5] == L':' && path[6] == L'\\')
        return 7;
    return 0;
}

const char* baseName(const char* path)
{
    const char* base = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

bool isDeviceName(const char* name)
{
    size_t stem = strcspn(name, ".");
    while (stem > 0 && name[stem - 1] == ' ')
        --stem;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kDevices)
        if (stem == 3 && _strnicmp(name, device, 3) == 0)
            return true;
    if (_strnicmp(name, "COM", 3) != 0 && _strnicmp(name, "LPT", 3) != 0)
        return false;
    // COM1 to COM9, and COM followed by a superscript 1, 2 or 3 (U+00B9, U+00B2, U+00B3).
    const unsigned char* number = reinterpret_cast<const unsigned char*>(name) + 3;
    return (stem == 4 && number[0] >= '1' && number[0] <= '9')
        || (stem == 5 && number[0] == 0xC2 && (number[1] == 0xB9 || number[1] == 0xB2 || number[1] == 0xB3));
}

// The plain form of a path typed in "\\?\" form (after the slashes were
// turned): "//?/T:/x" is "T:/x", "//?/UNC/server/x" is "//server/x". Other
// "//?/" paths (a volume's GUID) are left as they are.
static void dropLongPrefix(char* path)
{
    if (strncmp(path, "//?/UNC/", 8) == 0)
        memmove(path + 2, path + 8, strlen(path + 8) + 1);
    else if (strncmp(path, "//?/", 4) == 0 && path[4] && path[5] == ':')
        memmove(path, path + 4, strlen(path + 4) + 1);
}

// "T:" and "T:/": a drive letter alone is its root, not the drive's current folder.
static bool isDriveRoot(const char* path)
{
    return path[0] && path[1] == ':' && (path[2] == '\0' || (path[2] == '/' && path[3] == '\0'));
}

bool platformOneSpelling(char* path)
{
    for (char* p = path; *p; ++p)
        if (*p == '\\')
            *p = '/';
    dropLongPrefix(path);
    if (!isDriveRoot(path))
        return false;
    // The buffer is a path buffer: "T:/" fits where "T:" stood.
    path[2] = '/';
    path[3] = '\0';
    return true;
}
