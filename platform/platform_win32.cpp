// platform_win32.cpp: the platform layer on Windows (the UTF-16 Win32 calls; UTF-8 above it).
#include "platform.h"

#include "path_buffer.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <cwchar>
#include <sys/stat.h>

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

// A path as the W calls take it. A 259-byte UTF-8 path has at most 259
// UTF-16 units, so the buffer holds whatever fits a path buffer.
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

// UTF-16 to UTF-8 into a path buffer. Returns 0, or -1 when the name holds
// no valid UTF-16 or its UTF-8 form does not fit.
static int narrow(const wchar_t* wide, char* path)
{
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, path, kPathBufferSize,
                            nullptr, nullptr) > 0)
        return 0;
    path[0] = '\0';
    return -1;
}

// What path names, following links: the wide form of the status call.
static int pathKind(const char* path)
{
    WidePath wide;
    struct _stati64 st;
    if (widen(path, wide) != 0 || _wstati64(wide, &st) != 0)
        return kPathMissing;
    if ((st.st_mode & _S_IFMT) == _S_IFDIR)
        return kPathDirectory;
    if ((st.st_mode & _S_IFMT) == _S_IFREG)
        return kPathRegular;
    return kPathOther;
}

// The identity of an open file or folder. A file system that gives no
// index would make everything the same: known stays 0 there.
static void idOfHandle(HANDLE handle, FileId* id)
{
    BY_HANDLE_FILE_INFORMATION info;
    id->volume = 0;
    id->index = 0;
    id->known = 0;
    if (!GetFileInformationByHandle(handle, &info))
        return;
    id->volume = info.dwVolumeSerialNumber;
    id->index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    id->known = id->index != 0;
}

// _stati64 gives inode 0 and one device per drive, so every file would be the
// same; volume serial and file index tell them apart. A path that exists but
// can't be opened still returns 0 (known 0): "is that name taken" holds.
int platformFileId(const char* path, FileId* id)
{
    id->volume = 0;
    id->index = 0;
    id->known = 0;
    WidePath wide;
    if (widen(path, wide) != 0)
        return -1;
    // Backup semantics let directories be opened too; no data access is asked.
    HANDLE handle = CreateFileW(wide, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetFileAttributesW(wide) == INVALID_FILE_ATTRIBUTES ? -1 : 0;
    idOfHandle(handle, id);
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
    bool pending;  // data holds an entry not handed out yet
    char name[kPathBufferSize];  // the entry handed out last, in UTF-8
    char path[kPathBufferSize];  // the listed folder, for the entries' status
};

// Starts the search of pattern for dir. A drive root holds no "." or "..":
// when empty, the search finds nothing at all, which is an empty listing
// and not a failure, where folder is a folder. Null when it can't be listed.
static PlatformDir* startListing(PlatformDir* dir, const wchar_t* pattern, const wchar_t* folder)
{
    dir->find = FindFirstFileW(pattern, &dir->data);
    dir->pending = dir->find != INVALID_HANDLE_VALUE;
    if (dir->pending)
        return dir;
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(folder);
    if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return dir;
    delete dir;
    return nullptr;
}

// The pattern is the text the scan joins names to plus "/*": "T:" lists the
// root of T, matching the "T:/name" paths formed from it (a bare "T:*" would
// list the current directory of drive T instead). A text that leaves no room
// for "/*" could hold no entry whose path fits anyway.
PlatformDir* platformOpenDir(const char* path)
{
    char pattern[kPathBufferSize];
    WidePath widePattern, widePath;
    if (path[0] == '\0' || formatPath(pattern, "%s/*", path) != 0 || widen(pattern, widePattern) != 0
        || widen(path, widePath) != 0)
        return nullptr;
    PlatformDir* dir = new (std::nothrow) PlatformDir;
    if (!dir)
        return nullptr;
    copyPath(dir->path, path);
    return startListing(dir, widePattern, widePath);
}

// A name whose UTF-8 form does not fit a path buffer is passed by: no path
// formed from it would fit either.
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

// Windows has no status call relative to an open listing: the entry's full
// path is formed again. One that does not fit is missing, as in the scan.
int platformEntryStatus(PlatformDir* dir, const char* name, FileId* id)
{
    id->known = 0;
    char path[kPathBufferSize];
    if (formatPath(path, "%s/%s", dir->path, name) != 0)
        return kPathMissing;
    int kind = pathKind(path);
    if (kind == kPathDirectory)
        platformFileId(path, id);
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
    if (err == 0) {
        DWORD length = GetFinalPathNameByHandleW(handle, held->path, kWideFolderSize,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            err = errnoFromWin32(GetLastError());
        else if (length >= kWideFolderSize)
            err = ENAMETOOLONG;
    }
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

// '/' is a separator to Windows everywhere but in the "\\?\" form, where it
// would be part of a name: "//?/T:/Ziel" is taken as "\\?\T:\Ziel".
int platformOpenFolder(const char* path, PlatformFolder* folder)
{
    WidePath wide;
    if (widen(path, wide) != 0)
        return -1;
    for (wchar_t* c = wide; *c; ++c)
        if (*c == L'/')
            *c = L'\\';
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
    idOfHandle(heldFolder(folder)->handle, id);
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

// GetDiskFreeSpaceEx wants a folder with its trailing '\'; it measures the
// volume mounted there, and what this user may still write (quotas count).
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
    *freeUnits = available.QuadPart;
    *totalUnits = total.QuadPart;
    *unitBytes = 1;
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

// The entries of a held folder are asked of the folder (platformEntryKind),
// never through a path: its listing keeps none.
PlatformDir* platformListFolder(PlatformFolder folder)
{
    wchar_t pattern[kWideInSize];
    if (pathIn(folder, "*", pattern) != 0)
        return nullptr;
    PlatformDir* dir = new (std::nothrow) PlatformDir;
    if (!dir)
        return nullptr;
    dir->path[0] = '\0';
    return startListing(dir, pattern, heldFolder(folder)->path);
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
    WidePath wide;
    *size = 0;
    file->handle = (intptr_t)INVALID_HANDLE_VALUE;
    if (widen(path, wide) != 0)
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

// CREATE_NEW is the exclusive create; a link of that name makes it fail
// too. A dot-name, hidden by convention on Linux, gets the hidden attribute:
// a temporary file that can't be removed stays out of sight.
int platformCreateIn(PlatformFolder folder, const char* name, PlatformFile* file)
{
    wchar_t wide[kWideInSize];
    file->handle = (intptr_t)INVALID_HANDLE_VALUE;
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

int platformFlushToMedium(PlatformFile file)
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

int platformRemoveIn(PlatformFolder folder, const char* name)
{
    wchar_t wide[kWideInSize];
    if (pathIn(folder, name, wide) != 0)
        return -1;
    if (deleteRetrying(wide))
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
int platformReplaceIn(PlatformFolder folder, const char* from, const char* to)
{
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
