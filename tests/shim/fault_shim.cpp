// fault_shim.cpp: an LD_PRELOAD library that makes one file operation fail,
// so that tests can see how a copy reacts to faults a real disk seldom gives.
//
// Inert until KALVORIN_FAULT_CALL names a call; read anew on every call:
//   KALVORIN_FAULT_CALL   write, fsync (of a file), fsync-dir (of a
//                         directory), syncfs, close, read, open (also
//                         openat), rename (also renameat), fstatvfs or
//                         copy_file_range (by the file written)
//   KALVORIN_FAULT_ERRNO  the errno to fail with (a number)
//   KALVORIN_FAULT_PATH   only files whose path contains this text (for
//                         rename the new name, for the others the open file;
//                         a name relative to a folder's descriptor counts
//                         with the folder's path before it)
//   KALVORIN_FAULT_AFTER  write, read and copy_file_range: bytes of the
//                         file that still pass
//   KALVORIN_FAULT_SKIP   calls that would fail and still pass first (the
//                         count starts again at kalvorinFaultShimReset())
//   KALVORIN_FAULT_DETACH a mount point unmounted lazily when the fault is
//                         made: a stick pulled at that very call
// While any fault is set, copy_file_range says "not here" (EXDEV) unless
// it is the call named, so that the copy reads and writes where the fault is.
// Two calls change a file instead of failing (KALVORIN_FAULT_ERRNO unused):
//   grow   every read of the file first appends as many bytes as it asks
//          for, as long as the file is below KALVORIN_FAULT_AFTER bytes
//   stall  a read of the file past KALVORIN_FAULT_AFTER bytes never returns
//   end    a read of the file past KALVORIN_FAULT_AFTER bytes finds its end,
//          as on a share whose file another client cut short meanwhile
// One call changes what a file seems to lie on, one what its volume holds:
//   fuse   fstatfs of the file says FUSE, where write-behind is not offered
//   shrink fstatvfs of the folder says KALVORIN_FAULT_AFTER bytes fewer
//          free: another writer took them
// Every fault it makes is counted in kalvorinFaultShimHits().
//
// kalvorinFaultShimBefore(call, part, action) has a test act once just
// before the next open (also openat) or rename whose path contains part:
// a path turned elsewhere at that very moment.
//
// A call can also be held, so that a script acts at an exact moment of a
// run, as a user would (KALVORIN_FAULT_* unused):
//   KALVORIN_HOLD_CALL    fsync-dir, fsync, syncfs, rename or wait (a
//                         sync_file_range that waits for the medium)
//   KALVORIN_HOLD_PATH    only where the path contains this text
//   KALVORIN_HOLD_DIR     a folder: while it exists, each such call first
//                         writes DIR/held (the call, its path, and the event
//                         traced before it) and waits until that file is
//                         gone, 10 s at most; then it is made
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <unistd.h>

// The fill flushes on a thread of its own while the window's thread goes on.
static std::atomic<int> s_hits{0};

static std::atomic<int> s_skipped{0};

extern "C" int kalvorinFaultShimHits()
{
    return s_hits;
}

extern "C" void kalvorinFaultShimReset()
{
    s_skipped = 0;
}

// A fault made: counted, and the stick pulled with it where one is named.
static void countFault()
{
    ++s_hits;
    const char* detach = getenv("KALVORIN_FAULT_DETACH");
    if (detach && *detach)
        umount2(detach, MNT_DETACH);
}

// What reached the medium, in order, one line each: "rename FROM -> TO"
// for a rename that succeeded, "fsync-dir PATH" for a flushed directory,
// "fsync PATH" for a flushed file, "syncfs PATH" for a flushed volume (PATH
// the folder it was asked through), "close-written PATH" for a written
// file closed, "write PATH BYTES" for the bytes a write or an in-kernel copy
// put into a file, "wait PATH BYTES" for the bytes of a file a
// sync_file_range waited for until they were on the medium, and "open-read
// PATH" for a file opened for reading only.
// Never destroyed: calls still come after the program's static objects are
// gone (LeakSanitizer opens the program's files to name a leak's frames).
static std::string& s_trace = *new std::string;
static std::mutex& s_traceLock = *new std::mutex;

extern "C" const char* kalvorinFaultShimTrace()
{
    return s_trace.c_str();
}

static void traceEvent(const char* what, const char* path)
{
    std::lock_guard<std::mutex> hold(s_traceLock);
    s_trace += what;
    s_trace += ' ';
    s_trace += path;
    s_trace += '\n';
}

static void traceBytes(const char* what, const std::string& path, long long bytes)
{
    traceEvent(what, (path + " " + std::to_string(bytes)).c_str());
}

template <typename Fn>
static Fn realCall(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The last line traced so far, "" when there is none.
static std::string lastTraced()
{
    std::lock_guard<std::mutex> hold(s_traceLock);
    if (s_trace.empty())
        return "";
    std::string lines = s_trace.substr(0, s_trace.size() - 1);
    size_t newline = lines.rfind('\n');
    return newline == std::string::npos ? lines : lines.substr(newline + 1);
}

static void holdIfWanted(const char* call, const char* path)
{
    static auto realWrite = realCall<ssize_t (*)(int, const void*, size_t)>("write");
    static auto realClose = realCall<int (*)(int)>("close");
    static auto realRename = realCall<int (*)(const char*, const char*)>("rename");
    const char* wanted = getenv("KALVORIN_HOLD_CALL");
    const char* dir = getenv("KALVORIN_HOLD_DIR");
    const char* part = getenv("KALVORIN_HOLD_PATH");
    struct stat st;
    if (!wanted || !dir || strcmp(wanted, call) != 0 || stat(dir, &st) != 0)
        return;
    if (part && *part && !strstr(path, part))
        return;
    std::string held = std::string(dir) + "/held";
    std::string text = std::string(call) + " " + path + "\nafter " + lastTraced() + "\n";
    int fd = ::open((held + ".new").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t written = realWrite(fd, text.data(), text.size());
    realClose(fd);
    // Whole or not at all: the script reads it as soon as it is there.
    if (written != (ssize_t)text.size() || realRename((held + ".new").c_str(), held.c_str()) != 0)
        return;
    for (int waited = 0; waited < 2000 && stat(held.c_str(), &st) == 0; ++waited)
        usleep(5000);
}

static std::mutex& s_beforeLock = *new std::mutex;
static std::string& s_beforeCall = *new std::string;
static std::string& s_beforePart = *new std::string;
static void (*s_beforeAction)() = nullptr;

extern "C" void kalvorinFaultShimBefore(const char* call, const char* part, void (*action)())
{
    std::lock_guard<std::mutex> hold(s_beforeLock);
    s_beforeCall = call;
    s_beforePart = part;
    s_beforeAction = action;
}

// Taken off before it acts: the action may make the same calls.
static void actBefore(const char* call, const char* path)
{
    void (*action)() = nullptr;
    {
        std::lock_guard<std::mutex> hold(s_beforeLock);
        if (!s_beforeAction || s_beforeCall != call || !strstr(path, s_beforePart.c_str()))
            return;
        action = s_beforeAction;
        s_beforeAction = nullptr;
    }
    action();
}

static bool pathMatches(const char* path)
{
    const char* part = getenv("KALVORIN_FAULT_PATH");
    return path && part && *part && strstr(path, part);
}

// The path an open descriptor names; "" when it can't be told.
static std::string fdPath(int fd)
{
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t len = readlink(link, path, sizeof path - 1);
    if (len < 0)
        return "";
    path[len] = '\0';
    return path;
}

static bool fdMatches(int fd)
{
    std::string path = fdPath(fd);
    return !path.empty() && pathMatches(path.c_str());
}

// The path a name relative to the folder descriptor dirFd stands for.
static std::string atPath(int dirFd, const char* name)
{
    if (name[0] == '/' || dirFd == AT_FDCWD)
        return name;
    return fdPath(dirFd) + "/" + name;
}

// The errno to fail call with, or 0 when call is not to fail here.
static int faultFor(const char* call, int fd, const char* path)
{
    const char* wanted = getenv("KALVORIN_FAULT_CALL");
    const char* err = getenv("KALVORIN_FAULT_ERRNO");
    if (!wanted || !err || strcmp(wanted, call) != 0)
        return 0;
    if (!(path ? pathMatches(path) : fdMatches(fd)))
        return 0;
    const char* skip = getenv("KALVORIN_FAULT_SKIP");
    if (skip && s_skipped < atoi(skip)) {
        ++s_skipped;
        return 0;
    }
    return atoi(err);
}

// How many of size bytes may still pass on fd before the fault.
static size_t bytesBeforeFault(int fd, size_t size)
{
    const char* after = getenv("KALVORIN_FAULT_AFTER");
    long long limit = after ? atoll(after) : 0;
    long long done = lseek(fd, 0, SEEK_CUR);
    if (done < 0 || done >= limit)
        return 0;
    unsigned long long room = (unsigned long long)(limit - done);
    return room < size ? (size_t)room : size;
}

// A read or write that fails part-way: the bytes before the fault go
// through as a short call; the call after it fails.
template <typename Data>
static ssize_t faultyTransfer(const char* call, ssize_t (*real)(int, Data, size_t), int fd,
                              Data data, size_t size)
{
    int err = faultFor(call, fd, nullptr);
    if (!err)
        return real(fd, data, size);
    size_t pass = bytesBeforeFault(fd, size);
    if (pass == size)
        return real(fd, data, size);
    if (pass > 0)
        return real(fd, data, pass);
    countFault();
    errno = err;
    return -1;
}

static bool writtenFile(int fd);

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static auto real = realCall<ssize_t (*)(int, const void*, size_t)>("write");
    ssize_t done = faultyTransfer("write", real, fd, data, size);
    if (done > 0 && writtenFile(fd))
        traceBytes("write", fdPath(fd), done);
    return done;
}

static bool changeWanted(const char* call, int fd)
{
    const char* wanted = getenv("KALVORIN_FAULT_CALL");
    return wanted && strcmp(wanted, call) == 0 && fdMatches(fd);
}

// A file that is written while it is read, as a log or a download is.
static void growBeforeRead(int fd, size_t size)
{
    static auto realWrite = realCall<ssize_t (*)(int, const void*, size_t)>("write");
    static auto realClose = realCall<int (*)(int)>("close");
    const char* after = getenv("KALVORIN_FAULT_AFTER");
    struct stat st;
    if (!changeWanted("grow", fd) || fstat(fd, &st) != 0 || st.st_size >= (after ? atoll(after) : 0))
        return;
    int out = ::open(fdPath(fd).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out < 0)
        return;
    static const char block[4096] = {'g'};
    for (size_t done = 0; done < size;) {
        size_t part = size - done < sizeof block ? size - done : sizeof block;
        ssize_t n = realWrite(out, block, part);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    realClose(out);
    ++s_hits;
}

// A medium that stops answering in the middle of a file: the process can
// then only be killed, which leaves its temporary file behind.
static void stallPastLimit(int fd)
{
    const char* after = getenv("KALVORIN_FAULT_AFTER");
    if (!changeWanted("stall", fd) || lseek(fd, 0, SEEK_CUR) < (after ? atoll(after) : 0))
        return;
    ++s_hits;
    for (;;)
        pause();
}

// A file that ends early while its size still says more.
static bool endPastLimit(int fd)
{
    const char* after = getenv("KALVORIN_FAULT_AFTER");
    if (!changeWanted("end", fd) || lseek(fd, 0, SEEK_CUR) < (after ? atoll(after) : 0))
        return false;
    ++s_hits;
    return true;
}

extern "C" ssize_t read(int fd, void* data, size_t size)
{
    static auto real = realCall<ssize_t (*)(int, void*, size_t)>("read");
    growBeforeRead(fd, size);
    stallPastLimit(fd);
    if (endPastLimit(fd))
        return 0;
    return faultyTransfer("read", real, fd, data, size);
}

// What read becomes with _FORTIFY_SOURCE.
extern "C" ssize_t __read_chk(int fd, void* data, size_t size, size_t)
{
    static auto real = realCall<ssize_t (*)(int, void*, size_t)>("read");
    growBeforeRead(fd, size);
    stallPastLimit(fd);
    if (endPastLimit(fd))
        return 0;
    return faultyTransfer("read", real, fd, data, size);
}

extern "C" int fsync(int fd)
{
    static auto real = realCall<int (*)(int)>("fsync");
    struct stat st;
    bool directory = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    holdIfWanted(directory ? "fsync-dir" : "fsync", fdPath(fd).c_str());
    int err = faultFor(directory ? "fsync-dir" : "fsync", fd, nullptr);
    if (!err)
        traceEvent(directory ? "fsync-dir" : "fsync", fdPath(fd).c_str());
    if (!err)
        return real(fd);
    countFault();
    errno = err;
    return -1;
}

// A plain file open for writing: one whose data a flush must cover.
static bool writtenFile(int fd)
{
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &st) == 0
        && S_ISREG(st.st_mode);
}

// The file is really closed, as a close that reports an error still does.
extern "C" int close(int fd)
{
    static auto real = realCall<int (*)(int)>("close");
    int err = faultFor("close", fd, nullptr);
    if (writtenFile(fd))
        traceEvent("close-written", fdPath(fd).c_str());
    int result = real(fd);
    if (!err)
        return result;
    countFault();
    errno = err;
    return -1;
}

static int faultyOpen(const char* real, const char* path, int flags, va_list args)
{
    static auto realOpen = realCall<int (*)(const char*, int, ...)>("open");
    static auto realOpen64 = realCall<int (*)(const char*, int, ...)>("open64");
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    actBefore("open", path);
    if (int err = faultFor("open", -1, path)) {
        countFault();
        errno = err;
        return -1;
    }
    int fd = (strcmp(real, "open") == 0 ? realOpen : realOpen64)(path, flags, mode);
    if (fd >= 0 && (flags & O_ACCMODE) == O_RDONLY && !(flags & O_DIRECTORY))
        traceEvent("open-read", path);
    return fd;
}

extern "C" int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int fd = faultyOpen("open", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int fd = faultyOpen("open64", path, flags, args);
    va_end(args);
    return fd;
}

static int faultyOpenAt(const char* real, int dirFd, const char* name, int flags, va_list args)
{
    static auto realOpenAt = realCall<int (*)(int, const char*, int, ...)>("openat");
    static auto realOpenAt64 = realCall<int (*)(int, const char*, int, ...)>("openat64");
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    actBefore("open", atPath(dirFd, name).c_str());
    if (int err = faultFor("open", -1, atPath(dirFd, name).c_str())) {
        countFault();
        errno = err;
        return -1;
    }
    return (strcmp(real, "openat") == 0 ? realOpenAt : realOpenAt64)(dirFd, name, flags, mode);
}

extern "C" int openat(int dirFd, const char* name, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int fd = faultyOpenAt("openat", dirFd, name, flags, args);
    va_end(args);
    return fd;
}

extern "C" int openat64(int dirFd, const char* name, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    int fd = faultyOpenAt("openat64", dirFd, name, flags, args);
    va_end(args);
    return fd;
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    static auto real = realCall<int (*)(int, const char*, int, const char*)>("renameat");
    std::string fromPath = atPath(fromDir, from), toPath = atPath(toDir, to);
    actBefore("rename", toPath.c_str());
    holdIfWanted("rename", toPath.c_str());
    if (int err = faultFor("rename", -1, toPath.c_str())) {
        countFault();
        errno = err;
        return -1;
    }
    int result = real(fromDir, from, toDir, to);
    if (result == 0)
        traceEvent("rename", (fromPath + " -> " + toPath).c_str());
    return result;
}

// Another writer on the medium: the volume reads KALVORIN_FAULT_AFTER bytes
// fuller than it is.
static void shrinkIfWanted(int fd, struct statvfs* vfs)
{
    const char* after = getenv("KALVORIN_FAULT_AFTER");
    if (!changeWanted("shrink", fd) || vfs->f_frsize == 0)
        return;
    unsigned long long taken = (unsigned long long)(after ? atoll(after) : 0) / vfs->f_frsize;
    vfs->f_bavail = vfs->f_bavail > taken ? vfs->f_bavail - taken : 0;
    vfs->f_bfree = vfs->f_bfree > taken ? vfs->f_bfree - taken : 0;
    ++s_hits;
}

extern "C" int fstatvfs(int fd, struct statvfs* vfs)
{
    static auto real = realCall<int (*)(int, struct statvfs*)>("fstatvfs");
    if (int err = faultFor("fstatvfs", fd, nullptr)) {
        countFault();
        errno = err;
        return -1;
    }
    if (real(fd, vfs) != 0)
        return -1;
    shrinkIfWanted(fd, vfs);
    traceEvent("fstatvfs", fdPath(fd).c_str());
    return 0;
}

extern "C" int rename(const char* from, const char* to)
{
    static auto real = realCall<int (*)(const char*, const char*)>("rename");
    actBefore("rename", to);
    holdIfWanted("rename", to);
    if (int err = faultFor("rename", -1, to)) {
        countFault();
        errno = err;
        return -1;
    }
    int result = real(from, to);
    if (result == 0)
        traceEvent("rename", (std::string(from) + " -> " + to).c_str());
    return result;
}

extern "C" int syncfs(int fd)
{
    static auto real = realCall<int (*)(int)>("syncfs");
    holdIfWanted("syncfs", fdPath(fd).c_str());
    if (int err = faultFor("syncfs", fd, nullptr)) {
        countFault();
        errno = err;
        return -1;
    }
    traceEvent("syncfs", fdPath(fd).c_str());
    return real(fd);
}

extern "C" ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset,
                                   size_t size, unsigned flags)
{
    static auto real = realCall<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>(
        "copy_file_range");
    const char* wanted = getenv("KALVORIN_FAULT_CALL");
    if (wanted && *wanted && strcmp(wanted, "copy_file_range") != 0) {
        errno = EXDEV;
        return -1;
    }
    int err = faultFor("copy_file_range", out, nullptr);
    size_t pass = err ? bytesBeforeFault(out, size) : size;
    if (err && pass == 0) {
        countFault();
        errno = err;
        return -1;
    }
    ssize_t done = real(in, inOffset, out, outOffset, pass, flags);
    if (done > 0)
        traceBytes("write", fdPath(out), done);
    return done;
}

static int seemOnFuse(int fd, struct statfs* fs)
{
    if (changeWanted("fuse", fd)) {
        fs->f_type = 0x65735546;
        ++s_hits;
    }
    return 0;
}

extern "C" int fstatfs(int fd, struct statfs* fs)
{
    static auto real = realCall<int (*)(int, struct statfs*)>("fstatfs");
    return real(fd, fs) == 0 ? seemOnFuse(fd, fs) : -1;
}

extern "C" int fstatfs64(int fd, struct statfs64* fs)
{
    static auto real = realCall<int (*)(int, struct statfs64*)>("fstatfs64");
    if (real(fd, fs) != 0)
        return -1;
    if (changeWanted("fuse", fd)) {
        fs->f_type = 0x65735546;
        ++s_hits;
    }
    return 0;
}

// Only a wait tells that bytes are on the medium; a plain start of the
// writing does not.
extern "C" int sync_file_range(int fd, off64_t offset, off64_t bytes, unsigned flags)
{
    static auto real = realCall<int (*)(int, off64_t, off64_t, unsigned)>("sync_file_range");
    if (flags & SYNC_FILE_RANGE_WAIT_AFTER)
        holdIfWanted("wait", fdPath(fd).c_str());
    int result = real(fd, offset, bytes, flags);
    if (result == 0 && (flags & SYNC_FILE_RANGE_WAIT_AFTER))
        traceBytes("wait", fdPath(fd), bytes);
    return result;
}
