// small_mount.h: small real file systems mounted for one test process.
#pragma once

#include <string>

// Gives this process a mount namespace of its own (inside a user namespace
// when not root), so that mounts vanish with it. Call once, before any
// mount; returns "" on success, else why it can't be had.
std::string enterPrivateMounts();

// Mounts a tmpfs of sizeKiB on dir ("ro" makes it read-only from the start).
// Returns "" on success, else the reason. Needs enterPrivateMounts() first.
std::string mountTmpfs(const std::string& dir, int sizeKiB, bool readOnly = false);

// Mounts a fresh instance of the file system type on dir, with the mount
// options (may be empty). Returns "" on success, else the reason. Needs
// enterPrivateMounts() first.
std::string mountFileSystem(const std::string& dir, const std::string& type,
                            const std::string& options);
// True when the running kernel knows the file system type.
bool kernelHasFileSystem(const std::string& type);

// Mounts a fresh exFAT image of sizeMiB on dir through a loop device and
// exfat-fuse (root only). Returns "" on success, else the reason.
std::string mountExfat(const std::string& dir, int sizeMiB);
// Unmounts what mountExfat mounted on dir and frees its loop device.
void unmountExfat(const std::string& dir);

// A medium as slow as a USB stick, for the life of the object: a fresh ext4
// image of sizeMiB on a loop device, mounted on dir (made if missing), its
// writes held to bytesPerSecond by the root blkio cgroup (root only, cgroup
// v1). The throttle is lifted and the device freed when the object goes; a
// process killed meanwhile leaves the throttle on that loop device until
// it is lifted, so keep what runs on it short.
class ThrottledStick {
public:
    ThrottledStick(const std::string& dir, int sizeMiB, long bytesPerSecond);
    ~ThrottledStick();
    ThrottledStick(const ThrottledStick&) = delete;
    ThrottledStick& operator=(const ThrottledStick&) = delete;
    // Empty when mounted, else why not.
    const std::string& failure() const { return failure_; }

private:
    std::string dir_;
    bool mounted_ = false;
    std::string device_;  // MAJOR:MINOR of the loop device, once throttled
    std::string failure_;
};

// A fresh ext4 image of sizeMiB on a loop device, mounted on dir (made if
// missing) for the life of the object (root only): a real medium with
// blocks for its folders, as a stick has. Unmounted and removed when it goes.
class Ext4Image {
public:
    Ext4Image(const std::string& dir, int sizeMiB);
    ~Ext4Image();
    Ext4Image(const Ext4Image&) = delete;
    Ext4Image& operator=(const Ext4Image&) = delete;
    // Empty when mounted, else why not.
    const std::string& failure() const { return failure_; }

private:
    std::string dir_;
    bool mounted_ = false;
    std::string failure_;
};

// A tmpfs on dir (made if missing) for the life of the object, unmounted
// before dir goes.
class TmpfsMount {
public:
    TmpfsMount(const std::string& dir, int sizeKiB, bool readOnly = false);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    // Empty when mounted, else why not.
    const std::string& failure() const { return failure_; }

private:
    std::string dir_;
    std::string failure_;
};

// The folder from bound onto dir (made if missing) for the life of the
// object, as mount --bind does: the same folder under a second path, with
// the same device and inode. Unmounted before dir goes.
class BindMount {
public:
    BindMount(const std::string& from, const std::string& dir);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    // Empty when mounted, else why not.
    const std::string& failure() const { return failure_; }

private:
    std::string dir_;
    std::string failure_;
};

// True where a test that can't have its file system must fail instead of
// skipping: CI sets CI, and its set-up installs all the tests need, so
// there a skip can only mean something broke.
bool skipsFailHere();

// Skips the current test with the reason, when reason is not empty; fails
// it instead where skipsFailHere().
#define SKIP_UNLESS_MOUNTED(reason_expr)                                           \
    do {                                                                           \
        std::string reason_ = (reason_expr);                                       \
        if (!reason_.empty() && skipsFailHere())                                   \
            GTEST_FAIL() << "CI is set, and a small file system is missing: " << reason_; \
        if (!reason_.empty())                                                      \
            GTEST_SKIP() << "no small file system here: " << reason_;              \
    } while (0)

// Skips the current test with the reason, or fails it where skipsFailHere():
// CI runs as root with everything set up, so no reason to skip holds there.
#define SKIP_OR_FAIL_IN_CI(reason_expr)                                            \
    do {                                                                           \
        std::string reason_ = (reason_expr);                                       \
        if (skipsFailHere())                                                       \
            GTEST_FAIL() << "CI is set, and this test can't run: " << reason_;     \
        GTEST_SKIP() << reason_;                                                   \
    } while (0)
