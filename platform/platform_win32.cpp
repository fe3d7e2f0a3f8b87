// platform_win32.cpp: the platform layer on Windows (narrow-character Win32 and msvcrt calls).
#include "platform.h"

#include "path_buffer.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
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

// What path names: the plain status call, which follows links.
static int pathKind(const char* path)
{
    struct _stati64 st;
    if (_stati64(path, &st) != 0)
        return kPathMissing;
    if ((st.st_mode & _S_IFMT) == _S_IFDIR)
        return kPathDirectory;
    if ((st.st_mode & _S_IFMT) == _S_IFREG)
        return kPathRegular;
    return kPathOther;
}

// _stati64 gives inode 0 and one device per drive, so every file would be the
// same; volume serial and file index tell them apart. A path that exists but
// can't be opened still returns 0 (known 0): "is that name taken" holds.
int platformFileId(const char* path, FileId* id)
{
    id->volume = 0;
    id->index = 0;
    id->known = 0;
    // Backup semantics let directories be opened too; no data access is asked.
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ? -1 : 0;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        id->volume = info.dwVolumeSerialNumber;
        id->index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
        // A file system that gives no index would again make everything the same.
        id->known = id->index != 0;
    }
    CloseHandle(handle);
    return 0;
}

int platformSameFile(const FileId* a, const FileId* b)
{
    return a->known && b->known && a->volume == b->volume && a->index == b->index;
}

struct PlatformDir {
    HANDLE find;
    WIN32_FIND_DATAA data;
    bool pending;  // data holds an entry not handed out yet
    char path[kPathBufferSize];  // the listed folder, for the entries' status
};

// The pattern is the text the scan joins names to plus "/*": "T:" lists the
// root of T, matching the "T:/name" paths formed from it (a bare "T:*" would
// list the current directory of drive T instead). A text that leaves no room
// for "/*" could hold no entry whose path fits anyway.
PlatformDir* platformOpenDir(const char* path)
{
    char pattern[kPathBufferSize];
    if (path[0] == '\0' || formatPath(pattern, "%s/*", path) != 0)
        return nullptr;
    PlatformDir* dir = new (std::nothrow) PlatformDir;
    if (!dir)
        return nullptr;
    copyPath(dir->path, path);
    dir->find = FindFirstFileA(pattern, &dir->data);
    dir->pending = dir->find != INVALID_HANDLE_VALUE;
    if (dir->pending)
        return dir;
    // A drive root holds no "." or "..": when empty, the search finds nothing
    // at all, which is an empty listing and not a failure.
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesA(path);
    if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return dir;
    delete dir;
    return nullptr;
}

const char* platformReadDir(PlatformDir* dir)
{
    if (!dir->pending) {
        if (dir->find == INVALID_HANDLE_VALUE || !FindNextFileA(dir->find, &dir->data))
            return nullptr;
    }
    dir->pending = false;
    return dir->data.cFileName;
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

// The drive root of the text: everything before its first '/', then '\'.
int platformVolumeUnits(const char* targetText, uint64_t* freeUnits, uint64_t* totalUnits)
{
    char rootText[kPathBufferSize];
    if (copyPath(rootText, targetText) != 0)
        return -1;
    char* slash = strchr(rootText, '/');
    if (!slash)
        return -1;
    slash[0] = '\\';
    slash[1] = '\0';
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(rootText, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters))
        return -1;
    *freeUnits = freeClusters;
    *totalUnits = totalClusters;
    return 0;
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

int platformOpenRead(const char* path, PlatformFile* file)
{
    return fromHandle(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                      file);
}

// CREATE_NEW is the exclusive create.
int platformCreateNew(const char* path, PlatformFile* file)
{
    return fromHandle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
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

int platformClose(PlatformFile file)
{
    if (CloseHandle((HANDLE)file.handle))
        return 0;
    setErrnoFromLastError();
    return -1;
}

int platformRemove(const char* path)
{
    if (DeleteFileA(path))
        return 0;
    setErrnoFromLastError();
    return -1;
}

// rename() does not replace an existing file on Windows; MoveFileEx does,
// and with write-through it returns only once the move is on the medium.
// The rename is made with write-through, so the directory needs no flush of its own.
int platformFlushDirectory(const char*)
{
    return 0;
}

int platformReplaceFile(const char* from, const char* to)
{
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    setErrnoFromLastError();
    return -1;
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

// ---- The scan's guards (issue 9) --------------------------------------
// Windows has no pseudo file systems in its folder tree.
int platformListingIsPseudo(PlatformDir*)
{
    return 0;
}

int platformPathIsPseudo(const char*)
{
    return 0;
}
