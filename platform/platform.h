// platform.h: the file-system calls that differ between Linux and Windows.
// Everything above this header is the same code on both.
#pragma once

#include <cstdint>
#include <cstddef>

// What a path names, following symbolic links.
enum PathKind { kPathMissing = -1, kPathOther = 0, kPathDirectory = 1, kPathRegular = 2 };

// Identity of a file or directory: device and inode on Linux, volume serial
// number and file index on Windows. known is 0 where it could not be read.
struct FileId {
    uint64_t volume;
    uint64_t index;
    int known;
};
// Fills id for path (links followed). Returns 0 when path exists (known is
// 0 if its identity could not be read), else -1 with id->known 0.
int platformFileId(const char* path, FileId* id);
// 1 only when both identities are known and equal: unknown is never "same".
int platformSameFile(const FileId* a, const FileId* b);

// Directory listing: bare names of every entry, "." and ".." possibly among them.
struct PlatformDir;
PlatformDir* platformOpenDir(const char* path);   // null when it can't be listed
// The next name, null at the end. On Windows a name may be longer than a
// path buffer (259 UTF-16 units are up to 777 bytes of UTF-8): it is still
// handed out, so that the scan can count it as too long.
const char* platformReadDir(PlatformDir* dir);
int platformCloseDir(PlatformDir* dir);           // 0, or -1
// What the entry name, just read from dir, names (links followed), like
// the status of its full path would tell; fills id for a directory. One status
// call, made relative to the open listing where the platform allows.
int platformEntryStatus(PlatformDir* dir, const char* name, FileId* id);

// The target folder of a fill, held: opened once by its path and from then
// on reached only through this handle (a descriptor on Linux, a directory
// handle on Windows), whatever happens to the path meanwhile (a link
// flipped, a folder renamed, a medium unmounted). The names the calls below
// take are bare names in the folder, never paths. Whoever opens a folder
// closes it; the calls that take one never do.
struct PlatformFolder {
    intptr_t handle;
};
// Opens the folder that path names (links followed, here and only here).
// Returns 0, or -1 with errno (ENOENT, also for a drive letter that maps to
// nothing; ENOTDIR for a file; EACCES).
int platformOpenFolder(const char* path, PlatformFolder* folder);
// Opens the folder that holds folder; at the root, the root again. A climb
// through these handles goes where the folder really lies.
int platformOpenParent(PlatformFolder folder, PlatformFolder* parent);
// Returns 0, or -1 with errno; the handle is gone either way.
int platformCloseFolder(PlatformFolder folder);
// The held folder's own identity. Returns 0, or -1 with known 0.
int platformFolderId(PlatformFolder folder, FileId* id);
// Free (to this user, quotas counted) and total allocation units of the
// held folder's volume, and the bytes of one unit. Returns 0, or -1 with errno.
int platformFolderUnits(PlatformFolder folder, uint64_t* freeUnits, uint64_t* totalUnits,
                        uint64_t* unitBytes);
// What name in folder is; a link is taken as itself (kPathOther), never followed.
int platformEntryKind(PlatformFolder folder, const char* name);
// Who owns name in folder (a link taken as itself): the user's number on
// Linux, where a file system without owners (FAT, exFAT) gives every entry
// the same. Windows tells none: 0 for every entry. Returns 0, or -1 with errno.
int platformEntryOwner(PlatformFolder folder, const char* name, uint64_t* owner);
// The owner a file this process makes gets where the file system keeps
// owners as it is told: the effective user's number on Linux, 0 on Windows.
uint64_t platformUserId();
// Takes the held folder for this fill alone until it is closed: another
// fill that asks meanwhile, in this process or another, is refused, and one
// that died (killed, power lost) holds nothing. Linux: flock on the
// folder's descriptor; Windows: a file of ours in it, opened without
// sharing and deleted when closed. Returns 0, or -1 with errno: EBUSY
// where another fill holds it, anything else where the folder can't be taken.
int platformTakeFolder(PlatformFolder folder);
// A listing of the held folder, read as platformOpenDir's; null when it
// can't be listed.
PlatformDir* platformListFolder(PlatformFolder folder);

// An open file of a copy: a descriptor on Linux, a handle on Windows. It is
// a plain value, so a copy allocates nothing.
struct PlatformFile {
    intptr_t handle;
};
// What an open file is as the system tells it now: a file written to
// meanwhile shows another size, modification or change time.
struct FileStamp {
    int64_t size;
    int64_t modified;  // nanoseconds, or the system's own unit: only compared
    int64_t changed;   // the inode's change time; on Windows its ChangeTime
};
// Returns 0, or -1 with errno.
int platformFileStamp(PlatformFile file, FileStamp* stamp);
// Opens path for reading without ever blocking (a FIFO, a device). Only a
// regular file is taken, anything else is refused with ENODEV; *size is
// what the open file held, and *stamp, where given, the file as opened.
// Returns 0, or -1 with errno.
int platformOpenRead(const char* path, PlatformFile* file, int64_t* size, FileStamp* stamp = nullptr);
// Creates name in folder for writing, only if nothing of that name exists,
// a link included: it is never followed. Returns 0, or -1 with errno
// (EEXIST when the name is taken, EINVAL for a name the system refuses,
// such as a device's on Windows).
int platformCreateIn(PlatformFolder folder, const char* name, PlatformFile* file);
// Reads up to size bytes. Returns how many, 0 at the end, or -1 with errno.
int64_t platformRead(PlatformFile file, void* buffer, size_t size);
// Writes all size bytes. Returns 0, or -1 with errno (ENOSPC for a medium
// that takes no more).
int platformWrite(PlatformFile file, const void* data, size_t size);
// Copies up to size bytes from the current position of from to that of to
// inside the kernel, where the system offers it. Returns how many (0 at the
// end of from), or -1 with errno; ENOSYS, EXDEV, EINVAL or EOPNOTSUPP mean
// "not here": read and write instead.
int64_t platformCopyRange(PlatformFile from, PlatformFile to, int64_t size);
// Write-behind while a file is written: starts putting the bytes from `from`
// to `to` of file on the medium, then waits until those from waitFrom to
// `from` (the range started the time before) are there. So the medium
// writes one range while the next is copied, and no more than two ranges of
// a copy wait in memory. Returns 1 when the bytes before `from` are on the
// medium, 0 where the system offers no such thing for this file (FUSE, whose
// daemon holds what it was given in a cache of its own; Windows): then only
// a flush puts them there. -1 with errno when writing failed.
int platformWriteBehind(PlatformFile file, int64_t waitFrom, int64_t from, int64_t to);
// A copy's own flush before its rename, where the volume can't be flushed as
// a whole (Windows: the whole file); nothing where platformFlushDataOf
// covers it. Returns 0, or -1 with errno.
int platformFlushForRename(PlatformFile file);
// Closes file; it is gone even when this reports an error. Returns 0, or -1 with errno.
int platformClose(PlatformFile file);
// Renames from to to, both in folder, replacing a file to. Returns 0, or -1
// with errno (EINVAL for a name the system refuses, such as a device's on
// Windows).
int platformReplaceIn(PlatformFolder folder, const char* from, const char* to);
// Removes the file name from folder, also a read-only one. Returns 0, or -1 with errno.
int platformRemoveIn(PlatformFolder folder, const char* name);
// Puts the data written to the held folder's volume on the medium: one
// flush for a whole group of copies, before platformFlushFolder puts the
// folder's own entries there. Returns 0, or -1 with errno.
int platformFlushDataOf(PlatformFolder folder);
// Puts the folder's own entries (the names of new and renamed files) on the
// medium. Returns 0, or -1 with errno. Right after platformFlushDataOf it
// has little to write: what it takes then is the medium's own cost of a flush.
int platformFlushFolder(PlatformFolder folder);
// Runs work(data) on a thread of its own and, until it has returned, calls
// meanwhile(meanwhileData) on the calling thread every everyMs
// milliseconds: a flush that waits for a slow stick, or for a share that
// dropped, leaves the window answering. Signals stay with the calling
// thread. Where no thread can be had, work runs on the calling thread.
void platformRunAside(void (*work)(void*), void* data, void (*meanwhile)(void*),
                      void* meanwhileData, int everyMs);

// How an errno from creating, writing or renaming a file is to be taken.
enum FileFault {
    kFaultFull,      // no room on the medium (ENOSPC, EDQUOT)
    kFaultTooLarge,  // the file is too big for the file system (EFBIG)
    kFaultMedium,    // the medium itself failed or is read-only (EIO, EROFS)
    kFaultOther      // anything else
};
FileFault platformFileFault(int err);

// 64 bits to seed the pick of a run with, new at every call and in every
// process: the system's random source, or where that fails the monotonic
// clock in nanoseconds mixed with the process id.
uint64_t platformRandomSeed();

// Once at start-up, before any file is touched: Windows then reports a drive
// without a medium as an error instead of showing a dialog; Linux lets a
// write past the file-size limit fail with EFBIG instead of ending the
// program by SIGXFSZ.
void platformStartUp();

// What the scan must not enter.
// Pseudo file systems hold no files of the user's, only views of the kernel
// (proc, sysfs, devpts, cgroup, debugfs, tracefs, ...), and some of them lead
// back into the whole tree (/proc/N/root) or never end: the scan enters none
// of their folders and takes none of their files. Told by the file system's
// type; Windows has none, and where the type can't be read the answer is 0.
// devtmpfs (/dev) reports the type of tmpfs and can't be told from a stick
// on tmpfs: it is walked, and holds device nodes, which are no candidates.
// 1 when the open listing is a folder of a pseudo file system, else 0.
int platformListingIsPseudo(PlatformDir* dir);
// 1 when path (links followed) lies on a pseudo file system, else 0.
int platformPathIsPseudo(const char* path);
