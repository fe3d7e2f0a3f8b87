// fault_shim.cpp: an LD_PRELOAD library that makes one file operation fail,
// so that tests can see how a copy reacts to faults a real disk seldom gives.
//
// Inert until KALVORIN_FAULT_CALL names a call; read anew on every call:
//   KALVORIN_FAULT_CALL   fwrite, fflush, fsync, fclose, fread, open or rename
//   KALVORIN_FAULT_ERRNO  the errno to fail with (a number)
//   KALVORIN_FAULT_PATH   only files whose path contains this text (for
//                         rename the new name, for the others the open file)
//   KALVORIN_FAULT_AFTER  fwrite and fread: bytes of the file that still pass
// Every fault it makes is counted in kalvorinFaultShimHits().
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

static int s_hits = 0;

extern "C" int kalvorinFaultShimHits()
{
    return s_hits;
}

template <typename Fn>
static Fn realCall(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

static bool pathMatches(const char* path)
{
    const char* part = getenv("KALVORIN_FAULT_PATH");
    return path && part && *part && strstr(path, part);
}

static bool fdMatches(int fd)
{
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t len = readlink(link, path, sizeof path - 1);
    if (len < 0)
        return false;
    path[len] = '\0';
    return pathMatches(path);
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
    return atoi(err);
}

// How many of n items of size bytes may still pass on fp before the fault.
static size_t itemsBeforeFault(FILE* fp, size_t size, size_t n)
{
    const char* after = getenv("KALVORIN_FAULT_AFTER");
    long long limit = after ? atoll(after) : 0;
    long long done = ftello(fp);
    if (size == 0 || done < 0 || done >= limit)
        return 0;
    unsigned long long room = (unsigned long long)(limit - done) / size;
    return room < n ? (size_t)room : n;
}

static void failStream(FILE* fp, int err)
{
    ++s_hits;
    fp->_flags |= _IO_ERR_SEEN; // what ferror() reads in glibc
    errno = err;
}

// A read or write that fails part-way: the items before the fault go
// through, then the stream is marked in error.
template <typename Data>
static size_t faultyStream(const char* call, size_t (*real)(Data, size_t, size_t, FILE*),
                           Data data, size_t size, size_t n, FILE* fp)
{
    int err = faultFor(call, fileno(fp), nullptr);
    if (!err)
        return real(data, size, n, fp);
    size_t pass = itemsBeforeFault(fp, size, n);
    if (pass == n)
        return real(data, size, n, fp);
    size_t done = pass ? real(data, size, pass, fp) : 0;
    failStream(fp, err);
    return done;
}

extern "C" size_t fwrite(const void* data, size_t size, size_t n, FILE* fp)
{
    static auto real = realCall<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return faultyStream("fwrite", real, data, size, n, fp);
}

extern "C" size_t fread(void* data, size_t size, size_t n, FILE* fp)
{
    static auto real = realCall<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    return faultyStream("fread", real, data, size, n, fp);
}

// What fread becomes with _FORTIFY_SOURCE.
extern "C" size_t __fread_chk(void* data, size_t, size_t size, size_t n, FILE* fp)
{
    static auto real = realCall<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    return faultyStream("fread", real, data, size, n, fp);
}

extern "C" int fflush(FILE* fp)
{
    static auto real = realCall<int (*)(FILE*)>("fflush");
    int err = fp ? faultFor("fflush", fileno(fp), nullptr) : 0;
    if (!err)
        return real(fp);
    failStream(fp, err);
    return EOF;
}

extern "C" int fsync(int fd)
{
    static auto real = realCall<int (*)(int)>("fsync");
    int err = faultFor("fsync", fd, nullptr);
    if (!err)
        return real(fd);
    ++s_hits;
    errno = err;
    return -1;
}

// The file is really closed, as a close that reports an error still does.
extern "C" int fclose(FILE* fp)
{
    static auto real = realCall<int (*)(FILE*)>("fclose");
    int err = faultFor("fclose", fileno(fp), nullptr);
    int result = real(fp);
    if (!err)
        return result;
    ++s_hits;
    errno = err;
    return EOF;
}

static int faultyOpen(const char* real, const char* path, int flags, va_list args)
{
    static auto realOpen = realCall<int (*)(const char*, int, ...)>("open");
    static auto realOpen64 = realCall<int (*)(const char*, int, ...)>("open64");
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
    if (int err = faultFor("open", -1, path)) {
        ++s_hits;
        errno = err;
        return -1;
    }
    return (strcmp(real, "open") == 0 ? realOpen : realOpen64)(path, flags, mode);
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

extern "C" int rename(const char* from, const char* to)
{
    static auto real = realCall<int (*)(const char*, const char*)>("rename");
    if (int err = faultFor("rename", -1, to)) {
        ++s_hits;
        errno = err;
        return -1;
    }
    return real(from, to);
}
