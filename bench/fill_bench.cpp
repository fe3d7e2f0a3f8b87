// fill_bench.cpp: the benchmark's driver: a synthetic library, and the real
// scan, fill and drain timed in-process. scripts/benchmark.sh runs it.
#include "candidate_list.h"
#include "end_status.h"
#include "fill_target.h"
#include "filler_ui.h"
#include "run_control.h"
#include "run_hold.h"
#include "scan_source.h"
#include "window_view.h"

#include <FL/Fl.H>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const int kFilesPerAlbum = 12;
const int kAlbumsPerArtist = 8;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User and system time of this process so far: what the program itself
// spent, apart from waiting for the medium or the X server.
double cpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int fail(const char* what, const std::string& path)
{
    fprintf(stderr, "fill_bench: %s %s: %s\n", what, path.c_str(), strerror(errno));
    return 1;
}

// Cheap, fixed-seed bytes: file contents that no file system can compress
// or share, the same on every run.
uint64_t nextBits(uint64_t* state)
{
    *state ^= *state << 13;
    *state ^= *state >> 7;
    *state ^= *state << 17;
    return *state;
}

// "Artist 012/Album 3/07 Track 001234.mp3": a dozen tracks to an album, eight
// albums to an artist, like a music folder grown over years.
std::string trackPath(int index)
{
    int album = index / kFilesPerAlbum;
    char path[128];
    snprintf(path, sizeof path, "Artist %03d/Album %d/%02d Track %06d.mp3",
             album / kAlbumsPerArtist, album % kAlbumsPerArtist,
             index % kFilesPerAlbum + 1, index);
    return path;
}

int makeDir(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST ? 0 : -1;
}

const int kMaxFileKib = 8192;

// make-library ROOT COUNT MIN_KIB MAX_KIB [FIRST]: COUNT files of MIN_KIB to
// MAX_KIB (at most 8192) KiB, cut from 8 MiB of noise at random offsets;
// FIRST numbers the tracks and picks the sizes, so two trees differ.
int makeLibrary(const std::string& root, int count, int minKib, int maxKib, int first)
{
    if (count < 1 || minKib < 0 || maxKib < minKib || maxKib > kMaxFileKib) {
        fprintf(stderr, "fill_bench: need COUNT >= 1 and 0 <= MIN_KIB <= MAX_KIB <= %d\n",
                kMaxFileKib);
        return 2;
    }
    static char data[kMaxFileKib * 1024];
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < sizeof data; i += 8) {
        uint64_t bits = nextBits(&state);
        memcpy(data + i, &bits, 8);
    }
    if (makeDir(root) != 0)
        return fail("cannot create", root);
    state += (uint64_t)first * 0x2545F4914F6CDD1Dull;
    for (int i = first; i < first + count; ++i) {
        std::string path = root + "/" + trackPath(i);
        size_t albumSlash = path.rfind('/');
        size_t artistSlash = path.rfind('/', albumSlash - 1);
        if (makeDir(path.substr(0, artistSlash)) != 0 || makeDir(path.substr(0, albumSlash)) != 0)
            return fail("cannot create", path.substr(0, albumSlash));
        size_t kib = minKib + nextBits(&state) % (maxKib - minKib + 1);
        size_t offset = nextBits(&state) % (sizeof data - kib * 1024 + 1);
        FILE* file = fopen(path.c_str(), "wb");
        if (!file || fwrite(data + offset, 1, kib * 1024, file) != kib * 1024 || fclose(file) != 0)
            return fail("cannot write", path);
    }
    return 0;
}

// scan DIR REPEATS: the fastest of REPEATS whole scans, warm cache.
int timeScan(const char* dir, int repeats)
{
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        emptyCandidates();
        auto start = std::chrono::steady_clock::now();
        scanSource(dir);
        double seconds = secondsSince(start);
        if (seconds < best)
            best = seconds;
    }
    printf("scan_seconds=%.6f candidates=%d\n", best, (int)g_candidateCount);
    return 0;
}

// A run without any window: fixed fields, one source line, nothing drawn.
class BenchView : public FillView {
public:
    BenchView(const char* source, const char* target, const char* minimum)
        : source_(source), target_(target), minimum_(minimum) {}
    const char* targetText() override { return target_; }
    bool numberingOn() override { return true; }
    const char* minimumText() override { return minimum_; }
    int sourceLineCount() override { return source_ ? 1 : 0; }
    const char* sourceLine(int line) override { return line == 1 ? source_ : nullptr; }
    void showRunStart() override {}
    void showScanning(int32_t) override {}
    void showProgressRange(int32_t) override {}
    void showPass(int32_t, const char*) override {}
    void showCopying(int32_t, int32_t, int, const char*) override {}
    void showDraining(DrainReason) override {}
    void showPassedOver(const char*, PassOverReason, int) override {}
    void showRunEnd(const FillOutcome& outcome) override { formatEndStatus(outcome, status, sizeof status); }
    void breathe() override {}
    char status[512] = "";

private:
    const char* source_;
    const char* target_;
    const char* minimum_;
};

// The window as a user starts it; shown means mapped and drawn once, so the
// fill's service calls redraw what they change, as on a desktop.
void openWindow(bool shown, const char* target, const char* minimum)
{
    startUp();
    g_ui->targetInput->value(target);
    g_ui->minFreeInput->value(minimum);
    if (!shown)
        return;
    g_ui->window->show();
    for (int i = 0; i < 20 && !g_ui->window->visible(); ++i)
        Fl::wait(0.05);
    Fl::wait(0.1);
    Fl::flush();
}

int countEntries(const char* dir)
{
    DIR* listing = opendir(dir);
    if (!listing)
        return -1;
    int count = 0;
    while (struct dirent* entry = readdir(listing))
        count += entry->d_name[0] != '.';
    closedir(listing);
    return count;
}

// fill SOURCE TARGET headless: one whole run through a view without a window.
int timeHeadlessFill(const char* source, const char* target)
{
    BenchView view(source, target, "0");
    double cpuStart = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    runFill(view);
    double seconds = secondsSince(start);
    printf("fill_seconds=%.6f cpu_seconds=%.6f copies=%d status=\"%s\"\n", seconds,
           cpuSeconds() - cpuStart, countEntries(target), view.status);
    return 0;
}

// What a run with the window shown looked like from outside: the longest
// time the window went without being serviced (each service redraws what
// changed), and, where asked, "Abbruch" pressed at a moment of the run.
struct WindowWatch {
    std::chrono::steady_clock::time_point start, lastService;
    double longestGap = 0;
    double pressAfter = -1;  // seconds after the start; below 0: no press
    bool pressed = false;
};

double since(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A press at a moment the window was not serviced waits in the queue, as a
// user's click would: it counts from that moment, not from its handling.
void watchService(void* data)
{
    WindowWatch* watch = static_cast<WindowWatch*>(data);
    auto now = std::chrono::steady_clock::now();
    double gap = since(watch->lastService, now);
    if (gap > watch->longestGap)
        watch->longestGap = gap;
    watch->lastService = now;
    if (watch->pressAfter >= 0 && !watch->pressed && since(watch->start, now) >= watch->pressAfter
        && strcmp(g_ui->startButton->label(), "Abbruch") == 0) {
        g_ui->startButton->do_callback();
        watch->pressed = true;
    }
}

// Our temporary files left in dir.
int countTemporaries(const char* dir)
{
    DIR* listing = opendir(dir);
    if (!listing)
        return -1;
    int count = 0;
    while (struct dirent* entry = readdir(listing))
        count += strncmp(entry->d_name, ".kalvorin-", 10) == 0;
    closedir(listing);
    return count;
}

// Seconds from the newest file's last write in dir to now, on the clock
// file times are taken from; -1 when dir holds none.
double newestWriteAge(const char* dir)
{
    DIR* listing = opendir(dir);
    if (!listing)
        return -1;
    struct timespec newest = {0, 0}, now;
    while (struct dirent* entry = readdir(listing)) {
        struct stat st;
        if (entry->d_name[0] == '.' || fstatat(dirfd(listing), entry->d_name, &st, 0) != 0)
            continue;
        if (st.st_mtim.tv_sec > newest.tv_sec
            || (st.st_mtim.tv_sec == newest.tv_sec && st.st_mtim.tv_nsec > newest.tv_nsec))
            newest = st.st_mtim;
    }
    closedir(listing);
    clock_gettime(CLOCK_REALTIME, &now);
    if (newest.tv_sec == 0)
        return -1;
    return (double)(now.tv_sec - newest.tv_sec) + (now.tv_nsec - newest.tv_nsec) / 1e9;
}

// fill SOURCE TARGET shown|hidden [SOURCE ...]: one whole run, started
// through the start button's own callback, as a click would, until the
// window is drawn at rest. With pressAfter >= 0, "Abbruch" is pressed that
// many seconds after the start. lastCopy: also the time from the last
// copy's last write to the window at rest (the drain of a medium run full).
int timeFill(char** sources, int sourceCount, const char* target, bool shown, double pressAfter,
             bool lastCopy = false)
{
    openWindow(shown, target, "0");
    for (int i = 0; i < sourceCount; ++i)
        g_ui->sourceBrowser->add(sources[i]);
    WindowWatch watch;
    watch.pressAfter = pressAfter;
    Fl::add_check(watchService, &watch);
    double cpuStart = cpuSeconds();
    watch.start = watch.lastService = std::chrono::steady_clock::now();
    g_ui->startButton->do_callback();
    Fl::flush();
    auto rest = std::chrono::steady_clock::now();
    double restAge = lastCopy ? newestWriteAge(target) - since(rest, std::chrono::steady_clock::now()) : -1;
    Fl::remove_check(watchService, &watch);
    watchService(&watch);
    double seconds = since(watch.start, rest);
    printf("fill_seconds=%.6f cpu_seconds=%.6f copies=%d temporaries=%d longest_gap=%.6f",
           seconds, cpuSeconds() - cpuStart, countEntries(target), countTemporaries(target),
           watch.longestGap);
    if (pressAfter >= 0)
        printf(" pressed=%d abort_seconds=%.6f", watch.pressed ? 1 : 0, seconds - pressAfter);
    if (lastCopy)
        printf(" last_copy_to_rest=%.6f", restAge);
    printf(" status=\"%s\"\n", g_ui->statusOutput->value());
    return 0;
}

int appendTracks(int count)
{
    for (int i = 0; i < count; ++i) {
        std::string path = "/home/user/Musik/" + trackPath(i);
        if (appendCandidate(path.c_str()) != 0)
            return fail("cannot append", path);
    }
    return 0;
}

// The fill over the listed candidates, its target held as a run holds it.
FillOutcome fillHeldTarget(FillView& view)
{
    RunHold hold = {};
    FillOutcome outcome = {FillEnd::finished, 0, 0, ""};
    hold.minimum = atoi(view.minimumText());
    if (holdTarget(view, &hold, &outcome) == 0)
        outcome = fillTarget(view, hold);
    releaseHold(&hold);
    return outcome;
}

// drain COUNT TARGET shown: the same drain through the shown window, from
// the first pass ("Zielmedium voll.") until the window is drawn at rest.
int timeShownDrain(int count, const char* target)
{
    openWindow(true, target, "101");
    if (appendTracks(count) != 0)
        return 1;
    WindowFillView view(g_ui);
    view.showRunStart();
    Fl::flush();
    double cpuStart = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    FillOutcome outcome = fillHeldTarget(view);
    view.showRunEnd(outcome);
    Fl::flush();
    double seconds = secondsSince(start);
    printf("drain_seconds=%.6f cpu_seconds=%.6f left=%d status=\"%s\"\n", seconds,
           cpuSeconds() - cpuStart, (int)g_candidateCount, g_ui->statusOutput->value());
    return 0;
}

// What the abort run saw at its checks: the press at pass 0, the first
// check that showed the abort.
struct AbortWatch {
    bool pressedYet;
    std::chrono::steady_clock::time_point pressed, answered;
    bool answeredYet;
};

// The scan breathes as often as it likes; the press comes at the check of
// pass 0, the first that shows a copy, before that copy is made.
void pressAtFirstPass(void* data)
{
    AbortWatch* watch = static_cast<AbortWatch*>(data);
    if (!watch->pressedYet && strncmp(g_ui->statusOutput->value(), "wird kopiert, ", 14) == 0) {
        g_ui->startButton->do_callback();
        watch->pressed = std::chrono::steady_clock::now();
        watch->pressedYet = true;
        return;
    }
    if (watch->pressedYet && !watch->answeredYet
        && strcmp(g_ui->statusOutput->value(), "Abbruch durch Nutzer.") == 0) {
        watch->answered = std::chrono::steady_clock::now();
        watch->answeredYet = true;
    }
}

// abort TARGET SOURCE ...: a whole run with the window shown, "Abbruch"
// pressed at the first pass; from the press until the window is drawn at rest.
int timeAbort(const char* target, char** sources, int sourceCount)
{
    openWindow(true, target, "0");
    for (int i = 0; i < sourceCount; ++i)
        g_ui->sourceBrowser->add(sources[i]);
    AbortWatch watch = {};
    Fl::add_check(pressAtFirstPass, &watch);
    g_ui->startButton->do_callback();
    Fl::flush();
    auto rest = std::chrono::steady_clock::now();
    Fl::remove_check(pressAtFirstPass, &watch);
    double answer = std::chrono::duration<double>(watch.answered - watch.pressed).count();
    printf("abort_seconds=%.6f answer_seconds=%.6f left=%d copies=%d status=\"%s\"\n",
           std::chrono::duration<double>(rest - watch.pressed).count(),
           watch.answeredYet ? answer : -1.0, (int)g_candidateCount, countEntries(target),
           g_ui->statusOutput->value());
    return 0;
}

// drain COUNT TARGET: a fill over COUNT candidates whose minimum of 101 %
// can never be met, so every pass picks, measures TARGET's volume and
// drains; no file is opened and no window drawn.
int timeDrain(int count, const char* target)
{
    BenchView view(nullptr, target, "101");
    if (appendTracks(count) != 0)
        return 1;
    double cpuStart = cpuSeconds();
    auto start = std::chrono::steady_clock::now();
    FillOutcome outcome = fillHeldTarget(view);
    double seconds = secondsSince(start);
    view.showRunEnd(outcome);
    printf("drain_seconds=%.6f cpu_seconds=%.6f left=%d status=\"%s\"\n", seconds,
           cpuSeconds() - cpuStart, (int)g_candidateCount, view.status);
    return 0;
}

int usage()
{
    fprintf(stderr,
            "usage: fill_bench make-library ROOT COUNT MIN_KIB MAX_KIB [FIRST]\n"
            "       fill_bench scan DIR REPEATS\n"
            "       fill_bench fill SOURCE TARGET shown|hidden|headless [SOURCE ...]\n"
            "       fill_bench drain COUNT TARGET [shown]\n"
            "       fill_bench abort TARGET SOURCE ...\n"
            "       fill_bench abort-at SECONDS TARGET SOURCE ...\n"
            "       fill_bench fill-full TARGET SOURCE ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make-library" && (argc == 6 || argc == 7))
        return makeLibrary(argv[2], atoi(argv[3]), atoi(argv[4]), atoi(argv[5]),
                           argc == 7 ? atoi(argv[6]) : 0);
    if (mode == "scan" && argc == 4)
        return timeScan(argv[2], atoi(argv[3]));
    if (mode == "fill" && argc == 5 && strcmp(argv[4], "headless") == 0)
        return timeHeadlessFill(argv[2], argv[3]);
    if (mode == "fill" && argc >= 5) {
        bool shown = strcmp(argv[4], "shown") == 0;
        argv[4] = argv[2];  // the first source joins the others after the mode
        return timeFill(argv + 4, argc - 4, argv[3], shown, -1);
    }
    if (mode == "fill-full" && argc >= 4)
        return timeFill(argv + 3, argc - 3, argv[2], true, -1, true);
    if (mode == "abort-at" && argc >= 5) {
        double after = atof(argv[2]);
        return timeFill(argv + 4, argc - 4, argv[3], true, after);
    }
    if (mode == "drain" && argc == 4)
        return timeDrain(atoi(argv[2]), argv[3]);
    if (mode == "drain" && argc == 5 && strcmp(argv[4], "shown") == 0)
        return timeShownDrain(atoi(argv[2]), argv[3]);
    if (mode == "abort" && argc >= 4)
        return timeAbort(argv[2], argv + 3, argc - 3);
    return usage();
}
