// small_mount.cpp: private mount namespaces, tmpfs and exFAT mounts for tests.
#include "small_mount.h"

#include "test_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

static std::string writeProcFile(const char* path, const std::string& text)
{
    int fd = open(path, O_WRONLY);
    if (fd < 0)
        return std::string(path) + ": " + strerror(errno);
    ssize_t n = write(fd, text.data(), text.size());
    int err = errno;
    close(fd);
    if (n != (ssize_t)text.size())
        return std::string(path) + ": " + strerror(err);
    return "";
}

bool skipsFailHere()
{
    const char* ci = getenv("CI");
    return ci && *ci;
}

std::string enterPrivateMounts()
{
    static std::string done = "not tried";
    if (done.empty())
        return done;
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return done = std::string("unshare(CLONE_NEWNS): ") + strerror(errno);
    } else {
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return done = std::string("unshare(CLONE_NEWUSER|CLONE_NEWNS): ") + strerror(errno);
        std::string why = writeProcFile("/proc/self/setgroups", "deny");
        if (why.empty())
            why = writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        if (why.empty())
            why = writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        if (!why.empty())
            return done = why;
    }
    // Mounts made from here on must not reach the rest of the machine.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        int err = errno;
        // The usual cause: a chroot whose root was never bound onto itself.
        return done = std::string("making / private: ") + strerror(err)
            + (err == EINVAL ? " (/ is not a mount point here)" : "");
    }
    return done = "";
}

std::string mountTmpfs(const std::string& dir, int sizeKiB, bool readOnly)
{
    std::string why = enterPrivateMounts();
    if (!why.empty())
        return why;
    std::string options = "size=" + std::to_string(sizeKiB) + "k";
    if (mount("tmpfs", dir.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0)
        return "mount tmpfs on " + dir + ": " + strerror(errno);
    return "";
}

std::string mountFileSystem(const std::string& dir, const std::string& type,
                            const std::string& options)
{
    std::string why = enterPrivateMounts();
    if (!why.empty())
        return why;
    if (mount(type.c_str(), dir.c_str(), type.c_str(), 0, options.empty() ? nullptr : options.c_str()) != 0)
        return "mount -t " + type + (options.empty() ? "" : " -o " + options) + " on " + dir + ": "
            + strerror(errno);
    return "";
}

bool kernelHasFileSystem(const std::string& type)
{
    FILE* list = fopen("/proc/filesystems", "r");
    if (!list)
        return false;
    char line[256];
    bool found = false;
    while (!found && fgets(line, sizeof line, list)) {
        char* name = strrchr(line, '\t');
        name = name ? name + 1 : line;
        name[strcspn(name, "\n")] = '\0';
        found = type == name;
    }
    fclose(list);
    return found;
}

TmpfsMount::TmpfsMount(const std::string& dir, int sizeKiB, bool readOnly) : dir_(dir)
{
    makeDirs(dir);
    failure_ = mountTmpfs(dir, sizeKiB, readOnly);
}

TmpfsMount::~TmpfsMount()
{
    if (failure_.empty())
        umount2(dir_.c_str(), MNT_DETACH);
}

BindMount::BindMount(const std::string& from, const std::string& dir) : dir_(dir)
{
    makeDirs(dir);
    failure_ = enterPrivateMounts();
    if (failure_.empty() && mount(from.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
        failure_ = "bind " + from + " on " + dir + ": " + strerror(errno);
}

BindMount::~BindMount()
{
    if (failure_.empty())
        umount2(dir_.c_str(), MNT_DETACH);
}

// Loop devices of the exFAT mounts, by mount point.
static std::map<std::string, std::string> s_loopDevices;

static std::string runCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r");
    if (!pipe)
        return "popen: " + std::string(strerror(errno));
    char line[512];
    std::string text;
    while (fgets(line, sizeof line, pipe))
        text += line;
    int status = pclose(pipe);
    if (output)
        *output = text;
    if (status != 0)
        return command + " failed: " + text;
    return "";
}

std::string mountExfat(const std::string& dir, int sizeMiB)
{
    if (geteuid() != 0)
        return "exFAT through a loop device needs root";
    if (system("command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null && command -v losetup >/dev/null") != 0)
        return "mkfs.exfat, mount.exfat-fuse or losetup missing (packages exfatprogs, exfat-fuse)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse not usable";
    std::string image = dir + ".img";
    std::string why = runCommand("truncate -s " + std::to_string(sizeMiB) + "M '" + image + "'", nullptr);
    if (why.empty())
        why = runCommand("mkfs.exfat '" + image + "'", nullptr);
    if (!why.empty())
        return why;
    std::string loop;
    why = runCommand("losetup -f --show '" + image + "'", &loop);
    if (!why.empty())
        return "no loop device: " + why;
    while (!loop.empty() && (loop.back() == '\n' || loop.back() == ' '))
        loop.pop_back();
    why = runCommand("mount.exfat-fuse '" + loop + "' '" + dir + "'", nullptr);
    if (!why.empty()) {
        runCommand("losetup -d '" + loop + "'", nullptr);
        return why;
    }
    s_loopDevices[dir] = loop;
    return "";
}

void unmountExfat(const std::string& dir)
{
    runCommand("umount '" + dir + "'", nullptr);
    auto it = s_loopDevices.find(dir);
    if (it != s_loopDevices.end()) {
        runCommand("losetup -d '" + it->second + "'", nullptr);
        s_loopDevices.erase(it);
    }
    unlink((dir + ".img").c_str());
}

static const char kThrottle[] = "/sys/fs/cgroup/blkio/blkio.throttle.write_bps_device";

// A fresh ext4 image of sizeMiB beside dir (made if missing), mounted on
// it through a loop device (lazy initialisation off: no writing behind the
// test's back). Returns "" or why not.
static std::string mountExt4Image(const std::string& dir, int sizeMiB)
{
    std::string why = enterPrivateMounts();
    if (!why.empty())
        return why;
    makeDirs(dir);
    std::string image = dir + ".img";
    // One command at a time, so that a failure names the one that failed.
    const std::string steps[] = {
        "truncate -s " + std::to_string(sizeMiB) + "M '" + image + "'",
        "mkfs.ext4 -q -F -E lazy_itable_init=0,lazy_journal_init=0 '" + image + "'",
        "mount -o loop '" + image + "' '" + dir + "'",
    };
    for (const std::string& step : steps) {
        why = runCommand(step, nullptr);
        if (!why.empty())
            return why;
    }
    return "";
}

// Without the lazy initialisation off, the kernel goes on writing inode
// tables in the background and steals the stick's bandwidth. The mount is
// made in this process's private namespace, with a loop device that goes
// when it is unmounted (also when the process dies).
ThrottledStick::ThrottledStick(const std::string& dir, int sizeMiB, long bytesPerSecond) : dir_(dir)
{
    if (geteuid() != 0) {
        failure_ = "a throttled loop device needs root";
        return;
    }
    if (access(kThrottle, W_OK) != 0) {
        failure_ = std::string("no blkio throttle: ") + kThrottle;
        return;
    }
    failure_ = mountExt4Image(dir, sizeMiB);
    if (!failure_.empty())
        return;
    mounted_ = true;
    std::string device;
    failure_ = runCommand("findmnt -n -o MAJ:MIN --target '" + dir + "'", &device);
    while (!device.empty() && (device.back() == '\n' || device.back() == ' '))
        device.pop_back();
    if (failure_.empty())
        failure_ = writeProcFile(kThrottle, device + " " + std::to_string(bytesPerSecond));
    if (failure_.empty())
        device_ = device;
}

Ext4Image::Ext4Image(const std::string& dir, int sizeMiB) : dir_(dir)
{
    if (geteuid() != 0) {
        failure_ = "a loop device needs root";
        return;
    }
    failure_ = mountExt4Image(dir, sizeMiB);
    mounted_ = failure_.empty();
}

Ext4Image::~Ext4Image()
{
    if (mounted_)
        umount2(dir_.c_str(), 0);
    unlink((dir_ + ".img").c_str());
}

ThrottledStick::~ThrottledStick()
{
    if (!device_.empty())
        writeProcFile(kThrottle, device_ + " 0");
    if (mounted_)
        umount2(dir_.c_str(), 0);
    unlink((dir_ + ".img").c_str());
}
