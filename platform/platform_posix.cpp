// platform_posix.cpp: the platform layer on Linux and other POSIX systems.
#include "platform.h"

#include "normalize_path.h"
#include "path_buffer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#ifdef __linux__
#include <sys/random.h>
#include <sys/vfs.h>
#endif
#include <unistd.h>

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

struct PlatformDir {
    DIR* dir;
    unsigned char type;  // d_type of the entry handed out last
    bool searchable;     // an entry's status was read: its names can be looked up
};

PlatformDir* platformOpenDir(const char* path)
{
    DIR* dir = opendir(path);
    if (!dir)
        return nullptr;
    PlatformDir* handle = new PlatformDir{dir, DT_UNKNOWN, false};
    return handle;
}

const char* platformReadDir(PlatformDir* dir)
{
    struct dirent* entry = readdir(dir->dir);
    if (!entry)
        return nullptr;
    dir->type = entry->d_type;
    return entry->d_name;
}

// A plain file's type is in the listing, once one lookup showed the folder
// may be searched; links, folders (their identity counts) and unknown types
// are looked up relative to the open listing, one name and not the path.
int platformEntryStatus(PlatformDir* dir, const char* name, FileId* id)
{
    memset(id, 0, sizeof *id);
    if (dir->type == DT_REG && dir->searchable)
        return kPathRegular;
    struct stat st;
    if (fstatat(dirfd(dir->dir), name, &st, 0) != 0)
        return kPathMissing;
    dir->searchable = true;
    id->volume = (uint64_t)st.st_dev;
    id->index = (uint64_t)st.st_ino;
    id->known = 1;
    if (S_ISDIR(st.st_mode))
        return kPathDirectory;
    return S_ISREG(st.st_mode) ? kPathRegular : kPathOther;
}

int platformCloseDir(PlatformDir* dir)
{
    int result = closedir(dir->dir);
    delete dir;
    return result == 0 ? 0 : -1;
}

// The descriptor of a held folder.
static int folderFd(PlatformFolder folder)
{
    return (int)folder.handle;
}

// O_DIRECTORY: a FIFO in the folder's place fails at once instead of blocking.
int platformOpenFolder(const char* path, PlatformFolder* folder)
{
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder->handle = fd;
    return fd < 0 ? -1 : 0;
}

// ".." of a mount's root is the folder the mount hangs in: the kernel climbs
// out of mounts as the path would.
int platformOpenParent(PlatformFolder folder, PlatformFolder* parent)
{
    int fd = openat(folderFd(folder), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    parent->handle = fd;
    return fd < 0 ? -1 : 0;
}

int platformCloseFolder(PlatformFolder folder)
{
    return close(folderFd(folder)) == 0 ? 0 : -1;
}

int platformFolderId(PlatformFolder folder, FileId* id)
{
    struct stat st;
    memset(id, 0, sizeof *id);
    if (fstat(folderFd(folder), &st) != 0)
        return -1;
    id->volume = (uint64_t)st.st_dev;
    id->index = (uint64_t)st.st_ino;
    id->known = 1;
    return 0;
}

int platformFolderUnits(PlatformFolder folder, uint64_t* freeUnits, uint64_t* totalUnits,
                        uint64_t* unitBytes)
{
    struct statvfs vfs;
    if (fstatvfs(folderFd(folder), &vfs) != 0)
        return -1;
    *freeUnits = (uint64_t)vfs.f_bavail;
    *totalUnits = (uint64_t)vfs.f_blocks;
    *unitBytes = (uint64_t)vfs.f_frsize;
    return 0;
}

int platformEntryKind(PlatformFolder folder, const char* name)
{
    struct stat st;
    if (fstatat(folderFd(folder), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return kPathMissing;
    if (S_ISDIR(st.st_mode))
        return kPathDirectory;
    return S_ISREG(st.st_mode) ? kPathRegular : kPathOther;
}

int platformEntryOwner(PlatformFolder folder, const char* name, uint64_t* owner)
{
    struct stat st;
    if (fstatat(folderFd(folder), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    *owner = (uint64_t)st.st_uid;
    return 0;
}

uint64_t platformUserId()
{
    return (uint64_t)geteuid();
}

// The lock belongs to the open folder, not to the process: a second open
// of the same folder is refused too, and the close of a listing's own
// descriptor lets nothing go. tmpfs, ext4 and FUSE (exfat-fuse) keep it.
int platformTakeFolder(PlatformFolder folder)
{
    if (flock(folderFd(folder), LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno == EWOULDBLOCK)
        errno = EBUSY;
    return -1;
}

// The listing gets a descriptor of its own ("." opened anew), which
// closedir closes; the held one stays the fill's.
PlatformDir* platformListFolder(PlatformFolder folder)
{
    int fd = openat(folderFd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return nullptr;
    }
    return new PlatformDir{dir, DT_UNKNOWN, false};
}

// The type is asked of the open file, not of the name: a name may have been
// replaced by a FIFO or a link to a device in between.
static void stampOf(const struct stat& st, FileStamp* stamp)
{
    stamp->size = (int64_t)st.st_size;
    stamp->modified = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    stamp->changed = (int64_t)st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec;
}

// On Linux a '\' is a letter of a name like any other ("AC\DC"), and
// "E:/" a folder "E:": the one form is the form typed.
bool platformOneSpelling(char*)
{
    return false;
}

int platformOpenRead(const char* path, PlatformFile* file, int64_t* size, FileStamp* stamp)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    file->handle = fd;
    *size = 0;
    if (fd < 0)
        return -1;
    struct stat st;
    int err = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : ENODEV;
    if (err != 0) {
        close(fd);
        errno = err;
        return -1;
    }
    *size = (int64_t)st.st_size;
    if (stamp)
        stampOf(st, stamp);
    return 0;
}

int platformFileStamp(PlatformFile file, FileStamp* stamp)
{
    struct stat st;
    if (fstat((int)file.handle, &st) != 0)
        return -1;
    stampOf(st, stamp);
    return 0;
}

// O_EXCL already refuses a link of that name; O_NOFOLLOW says so twice.
int platformCreateIn(PlatformFolder folder, const char* name, PlatformFile* file)
{
    int fd = openat(folderFd(folder), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    file->handle = fd;
    return fd < 0 ? -1 : 0;
}

int64_t platformRead(PlatformFile file, void* buffer, size_t size)
{
    for (;;) {
        ssize_t got = read((int)file.handle, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// A short write is followed by another for the rest; one that writes
// nothing at all means the medium takes no more.
int platformWrite(PlatformFile file, const void* data, size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t done = write((int)file.handle, next, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return -1;
        if (done == 0) {
            errno = ENOSPC;
            return -1;
        }
        next += done;
        size -= (size_t)done;
    }
    return 0;
}

int64_t platformCopyRange(PlatformFile from, PlatformFile to, int64_t size)
{
#ifdef __linux__
    for (;;) {
        ssize_t done = copy_file_range((int)from.handle, nullptr, (int)to.handle, nullptr,
                                       (size_t)size, 0);
        if (done >= 0 || errno != EINTR)
            return done;
    }
#else
    (void)from, (void)to, (void)size;
    errno = ENOSYS;
    return -1;
#endif
}

#ifdef __linux__
// FUSE keeps no dirty pages of its own files: sync_file_range finds nothing
// to write there and says nothing about the daemon's cache.
static bool onFuse(int fd)
{
    struct statfs fs;
    return fstatfs(fd, &fs) == 0 && (uint32_t)fs.f_type == 0x65735546u;
}
#endif

#ifdef __linux__
// A file system that has no say in it refuses the call itself.
static int notOfferedOrFailed()
{
    return errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == ESPIPE ? 0 : -1;
}
#endif

int platformWriteBehind(PlatformFile file, int64_t waitFrom, int64_t from, int64_t to)
{
#ifdef __linux__
    int fd = (int)file.handle;
    if (to > from && sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE) != 0)
        return notOfferedOrFailed();
    if (from <= waitFrom)
        return 1;
    // Asked only where there is something to wait for: on exfat-fuse each
    // question goes to the daemon, and a small file has no range to wait for.
    if (onFuse(fd))
        return 0;
    unsigned all = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    return sync_file_range(fd, waitFrom, from - waitFrom, all) == 0 ? 1 : notOfferedOrFailed();
#else
    (void)file, (void)waitFrom, (void)from, (void)to;
    return 0;
#endif
}

// syncfs covers the file; an fsync of each would cost the medium one flush a file.
int platformFlushForRename(PlatformFile)
{
    return 0;
}

// syncfs puts every file of the volume on the medium; on a FUSE file
// system not backed by a device it may do nothing, and the folder's fsync,
// which FUSE passes on, follows it.
int platformFlushDataOf(PlatformFolder folder)
{
#ifdef __linux__
    return syncfs(folderFd(folder)) == 0 ? 0 : -1;
#else
    (void)folder;
    sync();
    return 0;
#endif
}

int platformFlushFolder(PlatformFolder folder)
{
    return fsync(folderFd(folder)) == 0 ? 0 : -1;
}

struct Aside {
    void (*work)(void*);
    void* data;
    pthread_mutex_t lock;
    pthread_cond_t finished;
    bool done;
};

static void* runAside(void* arg)
{
    Aside* aside = static_cast<Aside*>(arg);
    aside->work(aside->data);
    pthread_mutex_lock(&aside->lock);
    aside->done = true;
    pthread_cond_signal(&aside->finished);
    pthread_mutex_unlock(&aside->lock);
    return nullptr;
}

void platformRunAside(void (*work)(void*), void* data, void (*meanwhile)(void*),
                      void* meanwhileData, int everyMs)
{
    Aside aside;
    aside.work = work;
    aside.data = data;
    aside.done = false;
    pthread_mutex_init(&aside.lock, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&aside.finished, &attributes);
    pthread_condattr_destroy(&attributes);

    // The thread starts with every signal blocked: a logout's SIGTERM goes
    // to the window's thread, whose handler the window reads.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    int made = pthread_create(&thread, nullptr, runAside, &aside);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);

    if (made != 0) {
        work(data);
    } else {
        pthread_mutex_lock(&aside.lock);
        while (!aside.done) {
            struct timespec until;
            clock_gettime(CLOCK_MONOTONIC, &until);
            until.tv_nsec += (long)everyMs * 1000000L;
            until.tv_sec += until.tv_nsec / 1000000000L;
            until.tv_nsec %= 1000000000L;
            if (pthread_cond_timedwait(&aside.finished, &aside.lock, &until) == 0 || aside.done)
                continue;
            pthread_mutex_unlock(&aside.lock);
            meanwhile(meanwhileData);
            pthread_mutex_lock(&aside.lock);
        }
        pthread_mutex_unlock(&aside.lock);
        pthread_join(thread, nullptr);
    }
    pthread_cond_destroy(&aside.finished);
    pthread_mutex_destroy(&aside.lock);
}

int platformClose(PlatformFile file)
{
    return close((int)file.handle) == 0 ? 0 : -1;
}

int platformReplaceIn(PlatformFolder folder, const char* from, const char* to)
{
    return renameat(folderFd(folder), from, folderFd(folder), to) == 0 ? 0 : -1;
}

int platformRemoveIn(PlatformFolder folder, const char* name)
{
    return unlinkat(folderFd(folder), name, 0) == 0 ? 0 : -1;
}

uint64_t platformRandomSeed()
{
    uint64_t seed = 0;
#ifdef __linux__
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == (ssize_t)sizeof seed)
        return seed;
#endif
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    seed = (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
    return seed ^ ((uint64_t)getpid() << 40);
}

// Linux shows no dialogs of its own for a missing medium. A write past a
// file-size limit (RLIMIT_FSIZE) would raise SIGXFSZ, which ends the
// program; ignored, the write fails with EFBIG and the file is too large.
void platformStartUp()
{
    signal(SIGXFSZ, SIG_IGN);
}

#ifdef __linux__
// The f_type magic numbers of linux/magic.h (and the file systems' own
// sources, for those it lacks), spelled out so no kernel header is needed.
static int isPseudoType(uint32_t type)
{
    switch (type) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0xcafe4a11:  // bpf
    case 0x6165676c:  // pstore
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
    case 0xde5e81e4:  // efivarfs
    case 0x19800202:  // mqueue
    case 0x958458f6:  // hugetlbfs
    case 0x42494e4d:  // binfmt_misc
    case 0x0187:      // autofs (a folder not yet mounted: entering it would mount)
    case 0x67596969:  // rpc_pipefs
    case 0x6e736673:  // nsfs
    case 0xf97cff8c:  // selinuxfs
    case 0x43415d53:  // smackfs
    case 0x7655821:   // resctrl
    case 0x6c6f6f70:  // binderfs
    case 0x9fa2:      // usbdevfs
    case 0x9fa1:      // openpromfs
    case 0xabba1974:  // xenfs
    case 0x6e667364:  // nfsd
        return 1;
    default:
        return 0;
    }
}

int platformListingIsPseudo(PlatformDir* dir)
{
    struct statfs fs;
    if (fstatfs(dirfd(dir->dir), &fs) != 0)
        return 0;
    return isPseudoType((uint32_t)fs.f_type);
}

int platformPathIsPseudo(const char* path)
{
    struct statfs fs;
    if (statfs(path, &fs) != 0)
        return 0;
    return isPseudoType((uint32_t)fs.f_type);
}
#else
int platformListingIsPseudo(PlatformDir*)
{
    return 0;
}

int platformPathIsPseudo(const char*)
{
    return 0;
}
#endif
