// platform_posix.cpp: the platform layer on Linux and other POSIX systems.
#include "platform.h"

#include "path_buffer.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

int platformPathKind(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return kPathMissing;
    if (S_ISDIR(st.st_mode))
        return kPathDirectory;
    if (S_ISREG(st.st_mode))
        return kPathRegular;
    return kPathOther;
}

int platformFileId(const char* path, FileId* id)
{
    struct stat st;
    memset(id, 0, sizeof *id);
    if (stat(path, &st) != 0)
        return -1;
    id->volume = (uint64_t)st.st_dev;
    id->index = (uint64_t)st.st_ino;
    id->known = 1;
    return 0;
}

int platformSameFile(const FileId* a, const FileId* b)
{
    return a->known && b->known && a->volume == b->volume && a->index == b->index;
}

struct PlatformDir {
    DIR* dir;
};

PlatformDir* platformOpenDir(const char* path)
{
    DIR* dir = opendir(path);
    if (!dir)
        return nullptr;
    PlatformDir* handle = new PlatformDir{dir};
    return handle;
}

const char* platformReadDir(PlatformDir* dir)
{
    struct dirent* entry = readdir(dir->dir);
    return entry ? entry->d_name : nullptr;
}

int platformCloseDir(PlatformDir* dir)
{
    int result = closedir(dir->dir);
    delete dir;
    return result == 0 ? 0 : -1;
}

// Drops the last component of path: "a/b" -> "a", "/a" -> "/", "a" -> ".".
// Returns 0 when nothing was left to drop.
static int cutLastComponent(char* path)
{
    if (path[0] == '\0' || strcmp(path, ".") == 0 || strcmp(path, "/") == 0)
        return 0;
    char* slash = strrchr(path, '/');
    if (!slash)
        strcpy(path, ".");
    else if (slash == path)
        path[1] = '\0';
    else
        *slash = '\0';
    return 1;
}

// The target may not exist yet, or its text may end in a file name: the
// volume is the one of the nearest part of the path that does exist.
int platformVolumeUnits(const char* /*rootText*/, const char* targetText,
                        uint64_t* freeUnits, uint64_t* totalUnits)
{
    char path[kPathBufferSize];
    if (copyPath(path, targetText) != 0)
        return -1;
    struct statvfs vfs;
    while (statvfs(path[0] ? path : ".", &vfs) != 0) {
        if ((errno != ENOENT && errno != ENOTDIR) || !cutLastComponent(path))
            return -1;
    }
    *freeUnits = (uint64_t)vfs.f_bavail;
    *totalUnits = (uint64_t)vfs.f_blocks;
    return 0;
}

FILE* platformCreateNew(const char* path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        int err = errno;
        close(fd);
        unlink(path);
        errno = err;
    }
    return file;
}

int platformFlushToMedium(FILE* file)
{
    if (fflush(file) != 0)
        return -1;
    return fsync(fileno(file)) == 0 ? 0 : -1;
}

int platformReplaceFile(const char* from, const char* to)
{
    return rename(from, to) == 0 ? 0 : -1;
}

FileFault platformFileFault(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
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
