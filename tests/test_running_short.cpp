// test_running_short.cpp: a machine that runs short of descriptors, of
// memory or of file size ends the run with an error or passes the file over,
// never "alle Dateien bearbeitet" with files left unlisted. Each run is made
// in a child whose limit is set with setrlimit, as prlimit would.
#include "end_status.h"
#include "fill_view.h"
#include "platform.h"
#include "run_control.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A view that allocates nothing once made: in a child short of memory
// every allocation of the view's own would fail before the fill's.
class QuietView : public FillView {
public:
    std::string target;
    std::vector<std::string> sources;
    char status[2048] = "";
    int tooLarge = 0;  // files passed over as too large

    const char* targetText() override { return target.c_str(); }
    bool numberingOn() override { return false; }
    const char* minimumText() override { return "0"; }
    int sourceLineCount() override { return (int)sources.size(); }
    const char* sourceLine(int line) override { return sources[(size_t)line - 1].c_str(); }
    void showRunStart() override {}
    void showScanning(int32_t) override {}
    void showProgressRange(int32_t) override {}
    void showPass(int32_t, const char*) override {}
    void showCopying(int32_t, int32_t, int, const char*) override {}
    void showDraining(DrainReason) override {}
    void showPassedOver(const char*, PassOverReason reason, int) override
    {
        tooLarge += reason == PassOverReason::tooLarge;
    }
    void showRunEnd(const FillOutcome& outcome) override
    {
        formatEndStatus(outcome, status, sizeof status);
    }
    void breathe() override {}
};

// Runs a whole run of view in a child after limit(); returns the end status
// it came to (with " tooLarge=N" after it), or how the child died.
std::string runInChild(QuietView& view, const std::function<void()>& limit)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        limit();
        runFill(view);
        char text[2100];
        int length = snprintf(text, sizeof text, "%s tooLarge=%d", view.status, view.tooLarge);
        if (write(fds[1], text, (size_t)length) != length)
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string got;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        got.append(buffer, (size_t)n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return got;
}

void limitTo(int resource, rlim_t value)
{
    struct rlimit limit = {value, value};
    if (setrlimit(resource, &limit) != 0)
        _exit(3);
}

// The lowest descriptor free now: where the next open lands.
int lowestFreeDescriptor()
{
    int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A tree deeper than the descriptors left: the walk holds one for each
// folder it is in, and the folder it can't open ends the run before a copy.
TEST(RunningShort, NoDescriptorLeftForAFolderEndsTheRunBeforeTheFirstCopy)
{
    TempDir tmp;
    std::string folder = tmp / "src";
    for (int depth = 0; depth < 30; ++depth) {
        folder += "/d";
        writeFile(folder + "/lied.mp3", "lied");
    }
    makeDirs(tmp / "dst");
    QuietView view;
    view.target = tmp / "dst";
    view.sources = {tmp / "src"};

    std::string status = runInChild(view, [] { limitTo(RLIMIT_NOFILE, (rlim_t)lowestFreeDescriptor() + 8); });

    EXPECT_TRUE(startsWith(status, "Fehler: Zu viele offene Dateien: " + tmp / "src/d/d")) << status;
    EXPECT_TRUE(listDir(tmp / "dst").empty()) << "nothing copied, no temporary file";
}

// AddressSanitizer reserves far more address space than any limit that
// would hold a list short, so this test lives in the plain build only.
#if !defined(__SANITIZE_ADDRESS__)
// The size of the address space now, in bytes, from /proc/self/statm.
rlim_t addressSpaceNow()
{
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        fclose(statm);
    }
    return (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE);
}

// A list that can't grow for want of memory, with a few MiB above what the
// child holds: 60 lines of one folder of 1000 long names want about 14 MiB.
TEST(RunningShort, AListThatCanNotGrowEndsTheRunBeforeTheFirstCopy)
{
    TempDir tmp;
    const std::string name(200, 'x');
    for (int i = 0; i < 1000; ++i)
        writeFile(tmp / "src/" + std::to_string(i) + name, "");
    makeDirs(tmp / "dst");
    QuietView view;
    view.target = tmp / "dst";
    view.sources.assign(60, tmp / "src");

    std::string status = runInChild(view, [] { limitTo(RLIMIT_AS, addressSpaceNow() + (4 << 20)); });

    EXPECT_TRUE(startsWith(status, "Fehler: Zu wenig Speicher für die Liste: " + tmp / "src/")) << status;
    EXPECT_TRUE(listDir(tmp / "dst").empty()) << "nothing copied, no temporary file";
}
#endif

// A file larger than the file-size limit (as FAT32's 4 GiB is for a bigger
// one) is passed over as too large; the program is not ended by SIGXFSZ,
// and the fill goes on with the others.
TEST(RunningShort, AFileOverTheFileSizeLimitIsPassedOverAsTooLarge)
{
    TempDir tmp;
    writeFile(tmp / "src/gross.mp3", patternContent(2 << 20, 1));
    writeFile(tmp / "src/klein.mp3", "klein");
    makeDirs(tmp / "dst");
    QuietView view;
    view.target = tmp / "dst";
    view.sources = {tmp / "src"};

    std::string status = runInChild(view, [] {
        platformStartUp();
        limitTo(RLIMIT_FSIZE, 1 << 20);
    });

    EXPECT_EQ("Fertig! 1 Datei kopiert (5 Byte), alle Dateien bearbeitet, 1 übersprungen. tooLarge=1", status);
    EXPECT_EQ((std::vector<std::string>{"klein.mp3"}), listDir(tmp / "dst"));
}

} // namespace
