// platform_win32.cpp: the platform layer on Windows (the UTF-16 Win32 calls; UTF-8 above it).
#include "platform.h"

#include "path_buffer.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <cwchar>

// Missing from mingw's winerror.h.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

// The errno that a Win32 error stands for, so that the engine sorts Windows
// failures the way it sorts POSIX ones. msvcrt's own mapping turns a
// write-protected medium into EACCES and knows no quota; this one does not.
static int errnoFromWin32(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_DEVICE_NOT_CONNECTED:
        return EIO;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        // ERROR_INVALID_NAME and the like: something about the name.
        return EINVAL;
    }
}

static void setErrnoFromLastError()
{
    errno = errnoFromWin32(GetLastError());
}

// A path text in UTF-16. A 259-byte UTF-8 path has at most 259 UTF-16
// units, so the buffer holds whatever fits a path buffer.
typedef wchar_t WidePath[kPathBufferSize];

// UTF-8 to UTF-16. Returns 0, or -1 with errno: EINVAL for bytes that are
// no UTF-8 (refused like any name the system refuses), ENAMETOOLONG for a
// path longer than a path buffer holds.
static int widen(const char* path, wchar_t* wide)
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

// A name of a listing in UTF-8: up to 259 UTF-16 units, at most three bytes each.
enum { kNameBytes = 3 * MAX_PATH };

// UTF-16 to UTF-8 into a buffer of kNameBytes. Returns 0, or -1 when the
// name holds no valid UTF-16.
static int narrow(const wchar_t* wide, char* name)
{
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, name, kNameBytes, nullptr,
                            nullptr) > 0)
        return 0;
    name[0] = '\0';
    return -1;
}

// A path as every W call gets it: "\\?\T:\..." or "\\?\UNC\server\share\...".
// In that form Windows takes each name as it is ("lied." stays "lied.", "NUL.mp3"
// is a file, not the device) and MAX_PATH does not hold. Room for the
// prefix, a current folder as long as a path buffer, a path relative to it,
// and a name of a listing appended.
enum { kSystemPathSize = 8 + 4 * kPathBufferSize };
typedef wchar_t SystemPath[kSystemPathSize];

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

// The long form of the UTF-8 path, made absolute: the one way any path
// reaches a W call. A drive root is a root ("T:" is "T:\", never T's current
// folder); a path typed in "\\?\" form is read in its plain form. root, where
// asked, gets the length of the root part ("\\?\T:\"). Returns 0, or -1 with
// errno (ENAMETOOLONG, EINVAL for no UTF-8, ENOENT for an empty text).
static int systemPath(const char* path, wchar_t* out, size_t* root = nullptr)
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

// What an open file or folder is, and who: one call for both. A file
// system that gives no index would make everything the same: known stays 0
// there.
static int kindOfHandle(HANDLE handle, FileId* id)
{
    BY_HANDLE_FILE_INFORMATION info;
    id->volume = 0;
    id->index = 0;
    id->known = 0;
    if (!GetFileInformationByHandle(handle, &info))
        return kPathOther;
    id->volume = info.dwVolumeSerialNumber;
    id->index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    id->known = id->index != 0;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kPathDirectory : kPathRegular;
}

// Opens what path names, links followed, for its attributes only: no data
// access is asked, so a file another program holds without sharing opens
// too; backup semantics let folders be opened.
static HANDLE openForAttributes(const wchar_t* path)
{
    return CreateFileW(path, FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// _stati64 gives inode 0 and one device per drive, so every file would be the
// same; volume serial and file index tell them apart. A path that exists but
// can't be opened still returns 0 (known 0): "is that name taken" holds.
int platformFileId(const char* path, FileId* id)
{
    id->volume = 0;
    id->index = 0;
    id->known = 0;
    SystemPath wide;
    if (systemPath(path, wide) != 0)
        return -1;
    HANDLE handle = openForAttributes(wide);
    if (handle == INVALID_HANDLE_VALUE)
        return GetFileAttributesW(wide) == INVALID_FILE_ATTRIBUTES ? -1 : 0;
    kindOfHandle(handle, id);
    CloseHandle(handle);
    return 0;
}

int platformSameFile(const FileId* a, const FileId* b)
{
    return a->known && b->known && a->volume == b->volume && a->index == b->index;
}

struct PlatformDir {
    HANDLE find;
    WIN32_FIND_DATAW data;
    bool pending;            // data holds an entry not handed out yet
    char name[kNameBytes];   // the entry handed out last, in UTF-8
    SystemPath path;         // the listed folder in its long form, for the entries' status
    size_t pathLength;
};

// Appends '\' and name to path of length *length. Returns 0, or -1 when
// it does not fit.
static int appendName(wchar_t* path, size_t* length, const wchar_t* name)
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

// Starts the search of pattern for dir, whose path is set. A drive root
// holds no "." or "..": when empty, the search finds nothing at all, which
// is an empty listing and not a failure. Null when it can't be listed.
static PlatformDir* startListing(PlatformDir* dir)
{
    SystemPath pattern;
    size_t length = dir->pathLength;
    wcscpy(pattern, dir->path);
    if (appendName(pattern, &length, L"*") != 0) {
        delete dir;
        return nullptr;
    }
    dir->find = FindFirstFileW(pattern, &dir->data);
    dir->pending = dir->find != INVALID_HANDLE_VALUE;
    if (dir->pending)
        return dir;
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(dir->path);
    if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return dir;
    delete dir;
    return nullptr;
}

// "T:" lists the root of T, matching the "T:/name" paths formed from it.
PlatformDir* platformOpenDir(const char* path)
{
    PlatformDir* dir = new (std::nothrow) PlatformDir;
    if (!dir)
        return nullptr;
    if (systemPath(path, dir->path) != 0) {
        delete dir;
        return nullptr;
    }
    dir->pathLength = wcslen(dir->path);
    return startListing(dir);
}

// Every name is handed out, also one too long for a path buffer in UTF-8:
// the scan counts it as passed over. Only a name that is no valid UTF-16
// (which no UTF-8 path can name) is passed by.
const char* platformReadDir(PlatformDir* dir)
{
    for (;;) {
        if (!dir->pending) {
            if (dir->find == INVALID_HANDLE_VALUE || !FindNextFileW(dir->find, &dir->data))
                return nullptr;
        }
        dir->pending = false;
        if (narrow(dir->data.cFileName, dir->name) == 0)
            return dir->name;
    }
}

// Windows has no status call relative to an open listing, but the listing
// gives each entry's attributes: a plain file needs no call at all. A
// folder or a link is opened by the listing's long path and the entry's own
// UTF-16 name (the one just read), so an entry whose UTF-8 path is too long
// for a buffer is still told for what it is.
int platformEntryStatus(PlatformDir* dir, const char*, FileId* id)
{
    id->volume = 0;
    id->index = 0;
    id->known = 0;
    if (!(dir->data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return kPathRegular;
    SystemPath path;
    size_t length = dir->pathLength;
    wcscpy(path, dir->path);
    if (appendName(path, &length, dir->data.cFileName) != 0)
        return kPathMissing;
    HANDLE handle = openForAttributes(path);
    if (handle == INVALID_HANDLE_VALUE)
        return kPathMissing;
    int kind = kindOfHandle(handle, id);
    CloseHandle(handle);
    return kind;
}

int platformCloseDir(PlatformDir* dir)
{
    bool closed = dir->find == INVALID_HANDLE_VALUE || FindClose(dir->find);
    delete dir;
    return closed ? 0 : -1;
}

// A held folder: its handle, opened without FILE_SHARE_DELETE, so that
// nobody renames, moves or removes the folder while the fill holds it, and
// its final path (links and junctions resolved, in "\\?\" form), from which
// every name in it is formed: while the handle is held that path leads to
// the held folder and nowhere else.
enum { kWideFolderSize = 2 * kPathBufferSize, kWideInSize = kWideFolderSize + kPathBufferSize };
struct HeldFolder {
    HANDLE handle;
    wchar_t path[kWideFolderSize];  // ends in '\' only at a root ("\\?\T:\")
};

static HeldFolder* heldFolder(PlatformFolder folder)
{
    return reinterpret_cast<HeldFolder*>(folder.handle);
}

// True when path opens the very file or folder that handle holds.
static bool leadsTo(const wchar_t* path, HANDLE handle)
{
    FileId held, there;
    kindOfHandle(handle, &held);
    HANDLE other = openForAttributes(path);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    kindOfHandle(other, &there);
    CloseHandle(other);
    return platformSameFile(&held, &there) != 0;
}

// The final path of the open folder into path (kWideFolderSize units).
// Wine gives "\\?\T:\Ziel" for a folder "Ziel." (it drops the trailing dots
// and spaces that Windows keeps): a final path that does not lead to the
// folder itself gives way to the long path the folder was opened by.
// Returns 0, or an errno.
static int finalPathOf(HANDLE handle, const wchar_t* opened, wchar_t* path)
{
    DWORD length = GetFinalPathNameByHandleW(handle, path, kWideFolderSize,
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0)
        return errnoFromWin32(GetLastError());
    if (length >= kWideFolderSize)
        return ENAMETOOLONG;
    if (wcscmp(path, opened) == 0 || leadsTo(path, handle))
        return 0;
    if (wcslen(opened) >= kWideFolderSize)
        return ENAMETOOLONG;
    wcscpy(path, opened);
    return 0;
}

// Opens the folder wide names and takes its final path. Returns 0, or -1
// with errno (ENOTDIR for a file).
static int openFolderW(const wchar_t* wide, PlatformFolder* folder)
{
    HANDLE handle = CreateFileW(wide, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info;
    int err = !GetFileInformationByHandle(handle, &info)              ? errnoFromWin32(GetLastError())
        : !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)          ? ENOTDIR
                                                                      : 0;
    HeldFolder* held = err == 0 ? new (std::nothrow) HeldFolder : nullptr;
    if (err == 0 && !held)
        err = ENOMEM;
    if (err == 0)
        err = finalPathOf(handle, wide, held->path);
    if (err != 0) {
        delete held;
        CloseHandle(handle);
        errno = err;
        return -1;
    }
    held->handle = handle;
    folder->handle = (intptr_t)held;
    return 0;
}

// Opened by its long form, as every path: "T:" is the root of T:, and
// "//?/T:/Ziel" is "\\?\T:\Ziel".
int platformOpenFolder(const char* path, PlatformFolder* folder)
{
    SystemPath wide;
    if (systemPath(path, wide) != 0)
        return -1;
    return openFolderW(wide, folder);
}

// The length of the root of a final path, its '\' included: "\\?\T:\" or
// "\\?\UNC\server\share\" (a share's own root has no '\' after it: then the
// whole path and one more); 0 for a form it does not know.
static size_t finalRootLength(const wchar_t* path)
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

// The final path has no links left in it: its parent is the path without
// its last part.
int platformOpenParent(PlatformFolder folder, PlatformFolder* parent)
{
    wchar_t path[kWideFolderSize];
    wcscpy(path, heldFolder(folder)->path);
    size_t root = finalRootLength(path);
    if (root == 0) {
        errno = EINVAL;
        return -1;
    }
    if (wcslen(path) > root) {
        wchar_t* slash = wcsrchr(path, L'\\');
        slash[(size_t)(slash - path) + 1 == root ? 1 : 0] = L'\0';
    }
    return openFolderW(path, parent);
}

int platformCloseFolder(PlatformFolder folder)
{
    HeldFolder* held = heldFolder(folder);
    BOOL closed = CloseHandle(held->handle);
    if (!closed)
        setErrnoFromLastError();
    delete held;
    return closed ? 0 : -1;
}

int platformFolderId(PlatformFolder folder, FileId* id)
{
    kindOfHandle(heldFolder(folder)->handle, id);
    return id->known ? 0 : -1;
}

// The folder's path and a name in it: "\\?\T:\Ziel\name". Returns 0, or -1
// with errno.
static int pathIn(PlatformFolder folder, const char* name, wchar_t* full)
{
    WidePath wideName;
    if (widen(name, wideName) != 0)
        return -1;
    const wchar_t* path = heldFolder(folder)->path;
    size_t length = wcslen(path);
    const wchar_t* separator = length > 0 && path[length - 1] == L'\\' ? L"" : L"\\";
    if (length + 1 + wcslen(wideName) >= kWideInSize) {
        errno = ENAMETOOLONG;
        return -1;
    }
    wcscpy(full, path);
    wcscat(full, separator);
    wcscat(full, wideName);
    return 0;
}

// The bytes of one cluster of the volume path lies on, or 1 where they can't
// be told. GetDiskFreeSpace wants the volume's root, not any folder on it.
static uint64_t clusterBytes(const wchar_t* path)
{
    wchar_t root[kWideInSize];
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetVolumePathNameW(path, root, kWideInSize)
        || !GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)
        || sectorsPerCluster == 0 || bytesPerSector == 0)
        return 1;
    return (uint64_t)sectorsPerCluster * bytesPerSector;
}

// GetDiskFreeSpaceEx wants a folder with its trailing '\'; it measures the
// volume mounted there, and what this user may still write (quotas count).
// Counted in clusters: each file takes whole ones.
int platformFolderUnits(PlatformFolder folder, uint64_t* freeUnits, uint64_t* totalUnits,
                        uint64_t* unitBytes)
{
    wchar_t path[kWideInSize];
    if (pathIn(folder, "", path) != 0)
        return -1;
    ULARGE_INTEGER available, total;
    if (!GetDiskFreeSpaceExW(path, &available, &total, nullptr)) {
        setErrnoFromLastError();
        return -1;
    }
    uint64_t cluster = clusterBytes(path);
    *freeUnits = available.QuadPart / cluster;
    *totalUnits = total.QuadPart / cluster;
    *unitBytes = cluster;
    return 0;
}

// A reparse point is a link or a junction, not a file or folder of its own.
int platformEntryKind(PlatformFolder folder, const char* name)
{
    wchar_t path[kWideInSize];
    if (pathIn(folder, name, path) != 0)
        return kPathMissing;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return kPathMissing;
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        return kPathOther;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? kPathDirectory : kPathRegular;
}

// The listing's own path, for the status of its entries, is the final path.
PlatformDir* platformListFolder(PlatformFolder folder)
{
    static_assert((int)kWideFolderSize <= (int)kSystemPathSize, "a final path fits a listing's path");
    PlatformDir* dir = new (std::nothrow) PlatformDir;
    if (!dir)
        return nullptr;
    wcscpy(dir->path, heldFolder(folder)->path);
    dir->pathLength = wcslen(dir->path);
    return startListing(dir);
}

// Every step of a copy goes through Win32 itself, so that its errors are
// sorted by the table above: msvcrt's stdio reports a full medium under
// Wine as EINVAL, and a write-protected one as EACCES.
static int fromHandle(HANDLE handle, PlatformFile* file)
{
    file->handle = (intptr_t)handle;
    if (handle != INVALID_HANDLE_VALUE)
        return 0;
    setErrnoFromLastError();
    return -1;
}

// A name such as "COM1" or "CON" opens a device: only a file on a disk is taken.
int platformOpenRead(const char* path, PlatformFile* file, int64_t* size)
{
    SystemPath wide;
    *size = 0;
    file->handle = (intptr_t)INVALID_HANDLE_VALUE;
    if (systemPath(path, wide) != 0)
        return -1;
    if (fromHandle(CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                   file) != 0)
        return -1;
    HANDLE handle = (HANDLE)file->handle;
    LARGE_INTEGER bytes;
    int err = GetFileType(handle) != FILE_TYPE_DISK ? ENODEV
        : !GetFileSizeEx(handle, &bytes)            ? errnoFromWin32(GetLastError())
                                                    : 0;
    if (err != 0) {
        CloseHandle(handle);
        errno = err;
        return -1;
    }
    *size = bytes.QuadPart;
    return 0;
}

// The last part of path: what follows its last '/' or '\'.
static const char* baseName(const char* path)
{
    const char* base = path;
    for (const char* c = path; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    return base;
}

// Windows keeps these names for its devices, in any case and with any
// extension ("nul.mp3", "COM1.txt", "Aux .tar.gz"): a file of such a name
// can be made through the "\\?\" form only, and then hardly a program
// opens it.
static bool isDeviceName(const char* name)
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

// CREATE_NEW is the exclusive create; a link of that name makes it fail
// too. A dot-name, hidden by convention on Linux, gets the hidden attribute:
// a temporary file that can't be removed stays out of sight. A device's
// name is refused (EINVAL) as a bad name.
int platformCreateIn(PlatformFolder folder, const char* name, PlatformFile* file)
{
    wchar_t wide[kWideInSize];
    file->handle = (intptr_t)INVALID_HANDLE_VALUE;
    if (isDeviceName(name)) {
        errno = EINVAL;
        return -1;
    }
    if (pathIn(folder, name, wide) != 0)
        return -1;
    DWORD attributes = name[0] == '.' ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    return fromHandle(CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_NEW, attributes, nullptr),
                      file);
}

int64_t platformRead(PlatformFile file, void* buffer, size_t size)
{
    DWORD got = 0;
    DWORD want = size > 0x40000000 ? 0x40000000 : (DWORD)size;
    if (!ReadFile((HANDLE)file.handle, buffer, want, &got, nullptr)) {
        setErrnoFromLastError();
        return -1;
    }
    return got;
}

int platformWrite(PlatformFile file, const void* data, size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        DWORD part = size > 0x40000000 ? 0x40000000 : (DWORD)size;
        DWORD done = 0;
        if (!WriteFile((HANDLE)file.handle, next, part, &done, nullptr)) {
            setErrnoFromLastError();
            return -1;
        }
        if (done == 0) {
            errno = ENOSPC;
            return -1;
        }
        next += done;
        size -= done;
    }
    return 0;
}

// Pushes what was written to file down to the medium.
static int platformFlushToMedium(PlatformFile file)
{
    if (FlushFileBuffers((HANDLE)file.handle))
        return 0;
    setErrnoFromLastError();
    return -1;
}

// Windows copies through ReadFile and WriteFile.
int64_t platformCopyRange(PlatformFile, PlatformFile, int64_t)
{
    errno = ENOSYS;
    return -1;
}

// Windows has no flush of a whole volume for an ordinary user: each copy is
// flushed before its rename, which keeps the same promise.
// The cache manager's lazy writer writes behind on its own schedule, and
// nothing starts it for a range without waiting for the whole file
// (FlushFileBuffers): the fill flushes a file whose data grows past its bound.
int platformWriteBehind(PlatformFile, int64_t, int64_t, int64_t)
{
    return 0;
}

int platformFlushForRename(PlatformFile file)
{
    return platformFlushToMedium(file);
}

int platformFlushDataOf(PlatformFolder)
{
    return 0;
}

int platformClose(PlatformFile file)
{
    if (CloseHandle((HANDLE)file.handle))
        return 0;
    setErrnoFromLastError();
    return -1;
}

// A virus scanner or an indexer opens a fresh file for a moment, and while
// it holds it the file can't be renamed or removed. Such a call is tried
// again after short pauses: 0.3 s for the rename, 0.2 s for the removal.
enum { kPauseMs = 50, kRenamePauses = 6, kRemovePauses = 4 };

static bool heldByAnother()
{
    DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

static BOOL deleteRetrying(const wchar_t* path)
{
    for (int pause = 0;; ++pause) {
        if (DeleteFileW(path))
            return TRUE;
        if (pause == kRemovePauses || !heldByAnother())
            return FALSE;
        Sleep(kPauseMs);
    }
}

// unlink() on Linux removes a read-only file, DeleteFile refuses it: a
// left-over temporary file marked read-only would stay for ever. Its
// attribute is cleared and the removal tried once more (put back if that
// fails too).
static BOOL deleteReadOnly(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)
        || !(attributes & FILE_ATTRIBUTE_READONLY)
        || !SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (deleteRetrying(path))
        return TRUE;
    DWORD error = GetLastError();
    SetFileAttributesW(path, attributes);
    SetLastError(error);
    return FALSE;
}

int platformRemoveIn(PlatformFolder folder, const char* name)
{
    wchar_t wide[kWideInSize];
    if (pathIn(folder, name, wide) != 0)
        return -1;
    if (deleteRetrying(wide) || (GetLastError() == ERROR_ACCESS_DENIED && deleteReadOnly(wide)))
        return 0;
    setErrnoFromLastError();
    return -1;
}

// A rename within one volume is not made durable by MOVEFILE_WRITE_THROUGH
// (that waits only for a copy across volumes), and Windows has no flush of a
// folder: the file was flushed before its rename, and that is what can be done.
int platformFlushFolder(PlatformFolder)
{
    return 0;
}

struct Aside {
    void (*work)(void*);
    void* data;
};

static DWORD WINAPI runAside(LPVOID arg)
{
    Aside* aside = static_cast<Aside*>(arg);
    aside->work(aside->data);
    return 0;
}

void platformRunAside(void (*work)(void*), void* data, void (*meanwhile)(void*),
                      void* meanwhileData, int everyMs)
{
    Aside aside = {work, data};
    HANDLE thread = CreateThread(nullptr, 0, runAside, &aside, 0, nullptr);
    if (!thread) {
        work(data);
        return;
    }
    while (WaitForSingleObject(thread, (DWORD)everyMs) == WAIT_TIMEOUT)
        meanwhile(meanwhileData);
    CloseHandle(thread);
}

// Replacing a file that another process has open is refused as access
// denied, not as a sharing violation; a folder or a read-only file of that
// name is refused the same way, for good.
static bool destinationHeld(const wchar_t* to)
{
    DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED)
        return heldByAnother();
    DWORD attributes = GetFileAttributesW(to);
    SetLastError(error);
    return attributes != INVALID_FILE_ATTRIBUTES
           && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

static BOOL moveRetrying(const wchar_t* from, const wchar_t* to)
{
    for (int pause = 0;; ++pause) {
        if (MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING))
            return TRUE;
        if (pause == kRenamePauses || !destinationHeld(to))
            return FALSE;
        Sleep(kPauseMs);
    }
}

// MoveFileEx refuses to replace a read-only file, which rename() on Linux
// replaces: its attribute is cleared and the move tried once more (and put
// back if that fails too). The engine asks to replace only where it may.
static BOOL replaceReadOnly(const wchar_t* from, const wchar_t* to)
{
    DWORD attributes = GetFileAttributesW(to);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)
        || !(attributes & FILE_ATTRIBUTE_READONLY)
        || !SetFileAttributesW(to, attributes & ~FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (moveRetrying(from, to))
        return TRUE;
    DWORD error = GetLastError();
    SetFileAttributesW(to, attributes);
    SetLastError(error);
    return FALSE;
}

// The file was made hidden as a dot-name; under its real name it is shown.
static void showUnderRealName(const char* to, const wchar_t* wideTo)
{
    if (baseName(to)[0] == '.')
        return;
    DWORD attributes = GetFileAttributesW(wideTo);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN))
        SetFileAttributesW(wideTo, attributes & ~FILE_ATTRIBUTE_HIDDEN);
}

// rename() does not replace an existing file on Windows; MoveFileEx does.
// A device's name is refused (EINVAL) as a bad name.
int platformReplaceIn(PlatformFolder folder, const char* from, const char* to)
{
    if (isDeviceName(to)) {
        errno = EINVAL;
        return -1;
    }
    wchar_t wideFrom[kWideInSize], wideTo[kWideInSize];
    if (pathIn(folder, from, wideFrom) != 0 || pathIn(folder, to, wideTo) != 0)
        return -1;
    if (moveRetrying(wideFrom, wideTo)
        || (GetLastError() == ERROR_ACCESS_DENIED && replaceReadOnly(wideFrom, wideTo))) {
        showUnderRealName(to, wideTo);
        return 0;
    }
    setErrnoFromLastError();
    return -1;
}

// NTFS, FAT and exFAT compare names without regard to case, by the
// upper-case table of the system; ordinal, so the user's locale plays no part.
int platformSameName(const char* a, const char* b)
{
    WidePath wideA, wideB;
    if (widen(a, wideA) != 0 || widen(b, wideB) != 0)
        return strcmp(a, b) == 0;
    return CompareStringOrdinal(wideA, -1, wideB, -1, TRUE) == CSTR_EQUAL;
}

// Without this, a card reader without a card or a stick pulled in the middle
// of a run brings up a system dialog that blocks the program until answered.
void platformStartUp()
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// mingw has no EDQUOT: where the layer makes the call itself, a quota
// (ERROR_DISK_QUOTA_EXCEEDED) has already become ENOSPC.
FileFault platformFileFault(int err)
{
    switch (err) {
    case ENOSPC:
        return kFaultFull;
    case EFBIG:
        return kFaultTooLarge;
    case EIO:
    case EROFS:
        return kFaultMedium;
    default:
        return kFaultOther;
    }
}

// Windows draws its text without rand(), and its rand() gives 15 bits already.
static_assert(RAND_MAX == 32767, "rand() is expected to give 15 bits");

void seedRandom15(unsigned seed)
{
    srand(seed);
}

int drawRandom15()
{
    return rand();
}

// Windows has no pseudo file systems in its folder tree.
int platformListingIsPseudo(PlatformDir*)
{
    return 0;
}

int platformPathIsPseudo(const char*)
{
    return 0;
}
