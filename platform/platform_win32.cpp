// platform_win32.cpp: the platform layer on Windows (the UTF-16 Win32 calls; UTF-8 above it).
#include "platform.h"

#include "path_buffer.h"
#include "win32_paths.h"

#include <windows.h>
#include <bcrypt.h>
#include <process.h>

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
int errnoFromWin32(DWORD error)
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

struct PlatformDir {
    HANDLE find;
    WIN32_FIND_DATAW data;
    bool pending;            // data holds an entry not handed out yet
    char name[kNameBytes];   // the entry handed out last, in UTF-8
    SystemPath path;         // the listed folder in its long form, for the entries' status
    size_t pathLength;
};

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
    HANDLE lock;                    // the fill's lock file in it, where taken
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
    held->lock = INVALID_HANDLE_VALUE;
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
    if (held->lock != INVALID_HANDLE_VALUE)
        CloseHandle(held->lock);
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

// NTFS keeps owners as security identifiers, not numbers: who may remove a
// file there is the folder's access list's business.
int platformEntryOwner(PlatformFolder, const char*, uint64_t* owner)
{
    *owner = 0;
    return 0;
}

uint64_t platformUserId()
{
    return 0;
}

// Windows locks no folder: a file of ours in it, opened without sharing,
// is the lock, and goes when its handle is closed, also by a killed process.
static const char kLockName[] = ".kalvorin-lock";

static HANDLE openLock(const wchar_t* path, DWORD disposition)
{
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

// An empty plain file of that name is one a fill left at a power cut: it
// is taken over. Anything else of that name is not ours, and stays.
static bool staleLock(const wchar_t* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data)
        && !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        && data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

int platformTakeFolder(PlatformFolder folder)
{
    HeldFolder* held = heldFolder(folder);
    wchar_t path[kWideInSize];
    if (pathIn(folder, kLockName, path) != 0)
        return -1;
    HANDLE lock = openLock(path, CREATE_NEW);
    if (lock == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
        if (!staleLock(path)) {
            errno = EEXIST;
            return -1;
        }
        lock = openLock(path, OPEN_EXISTING);
    }
    if (lock == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        setErrnoFromLastError();
        if (error == ERROR_SHARING_VIOLATION)
            errno = EBUSY;
        return -1;
    }
    held->lock = lock;
    return 0;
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
int platformOpenRead(const char* path, PlatformFile* file, int64_t* size, FileStamp* stamp)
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
    if (err == 0 && stamp && platformFileStamp(*file, stamp) != 0)
        err = errno;
    if (err != 0) {
        CloseHandle(handle);
        errno = err;
        return -1;
    }
    *size = bytes.QuadPart;
    return 0;
}

int platformFileStamp(PlatformFile file, FileStamp* stamp)
{
    HANDLE handle = (HANDLE)file.handle;
    FILE_BASIC_INFO info;
    LARGE_INTEGER bytes;
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)
        || !GetFileSizeEx(handle, &bytes)) {
        errno = errnoFromWin32(GetLastError());
        return -1;
    }
    stamp->size = bytes.QuadPart;
    stamp->modified = info.LastWriteTime.QuadPart;
    stamp->changed = info.ChangeTime.QuadPart;
    return 0;
}

// CREATE_NEW is the exclusive create, refused by a link of that name too.
// A dot-name gets the hidden attribute, as Linux hides it by convention; a
// device's name is refused (EINVAL) as a bad name.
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

// Nothing starts the lazy writer for a range without waiting for the whole
// file (FlushFileBuffers): the fill flushes a file whose data grows past
// its bound instead.
int platformWriteBehind(PlatformFile, int64_t, int64_t, int64_t)
{
    return 0;
}

// Windows has no flush of a whole volume for an ordinary user: each copy is
// flushed before its rename, which keeps the same promise.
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

// A removal or a rename of from to to, tried again while another holds the file.
typedef BOOL (*RetriedCall)(const wchar_t* from, const wchar_t* to);

// The removal in a rename's shape: to is the file, from is not used.
static BOOL deleteRetryingTo(const wchar_t*, const wchar_t* to)
{
    return deleteRetrying(to);
}

// unlink() and rename() on Linux remove and replace a read-only file, Windows
// refuses both: a left-over temporary file marked read-only would stay for
// ever. to's attribute is cleared and call tried once more (put back if that
// fails too). The engine asks to replace only where it may.
static BOOL withoutReadOnly(RetriedCall call, const wchar_t* from, const wchar_t* to)
{
    DWORD attributes = GetFileAttributesW(to);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)
        || !(attributes & FILE_ATTRIBUTE_READONLY)
        || !SetFileAttributesW(to, attributes & ~FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (call(from, to))
        return TRUE;
    DWORD error = GetLastError();
    SetFileAttributesW(to, attributes);
    SetLastError(error);
    return FALSE;
}

int platformRemoveIn(PlatformFolder folder, const char* name)
{
    wchar_t wide[kWideInSize];
    if (pathIn(folder, name, wide) != 0)
        return -1;
    if (deleteRetrying(wide)
        || (GetLastError() == ERROR_ACCESS_DENIED && withoutReadOnly(deleteRetryingTo, nullptr, wide)))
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

static unsigned __stdcall runAside(void* arg)
{
    Aside* aside = static_cast<Aside*>(arg);
    aside->work(aside->data);
    return 0;
}

// _beginthreadex, not CreateThread: the work calls the C runtime (errno,
// new), whose data for a thread is set up right only in a thread it starts.
void platformRunAside(void (*work)(void*), void* data, void (*meanwhile)(void*),
                      void* meanwhileData, int everyMs)
{
    Aside aside = {work, data};
    HANDLE thread = (HANDLE)_beginthreadex(nullptr, 0, runAside, &aside, 0, nullptr);
    if (!thread) {
        work(data);
        return;
    }
    while (WaitForSingleObject(thread, (DWORD)everyMs) == WAIT_TIMEOUT)
        meanwhile(meanwhileData);
    // aside lies on this stack: however the wait above ended, the worker is
    // done before it goes.
    WaitForSingleObject(thread, INFINITE);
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
        || (GetLastError() == ERROR_ACCESS_DENIED && withoutReadOnly(moveRetrying, wideFrom, wideTo))) {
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

uint64_t platformRandomSeed()
{
    uint64_t seed = 0;
    if (BCryptGenRandom(nullptr, (PUCHAR)&seed, sizeof seed, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0)
        return seed;
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    return (uint64_t)now.QuadPart ^ ((uint64_t)GetCurrentProcessId() << 40);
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
