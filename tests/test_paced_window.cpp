// test_paced_window.cpp: the window paced as the program paces it: it breathes
// every copying pass, the first drained pass and every few hundredth after
// it, shows a pass at most every 1/30 s, every change of state at once, and
// the last pass exactly when the run goes to rest.
#include "candidate_list.h"
#include "filler_ui.h"
#include "fill_target.h"
#include "run_control.h"
#include "small_mount.h"
#include "test_files.h"
#include "window_fixture.h"
#include "window_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void pressStart()
{
    g_ui->startButton->do_callback();
}

// rec.seen[c] is what check c of a run saw: check 0 is the one before the
// scan, check k + 1 belongs to pass k. The target is a tmpfs, so that no
// flush of the build disk stands between a press and its answer.
class PacedRun : public WatchedWindow {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WatchedWindow::SetUp());
        g_fillSettings.passShowSeconds = kPassShowSeconds;
        g_fillSettings.drainPassesPerBreath = kDrainPassesPerBreath;
        g_ui->window->show();
        g_ui->numberCheck->value(1);
    }

    // count flat files lied00000.mp3 ... of 1 to 100 bytes, on the source line,
    // and a tmpfs of stickKiB as the target.
    void makeRun(int count, int stickKiB)
    {
        for (int i = 0; i < count; ++i) {
            char name[32];
            snprintf(name, sizeof name, "lied%05d.mp3", i);
            writeFile(source / name, std::string((size_t)(1 + i % 100), (char)('a' + i % 26)));
        }
        g_ui->sourceBrowser->add(source.path().c_str());
        stick = target / "stick";
        mount.reset(new TmpfsMount(stick, stickKiB));
        g_ui->targetInput->value(stick.c_str());
    }

    // The copy numbered pass, or "" if there is none.
    std::string copyOfPass(int pass) const
    {
        char prefix[16];
        snprintf(prefix, sizeof prefix, "%04d-", pass);
        for (const std::string& name : listDir(stick))
            if (name.rfind(prefix, 0) == 0)
                return name;
        return "";
    }

    std::string stick;
    std::unique_ptr<TmpfsMount> mount;
};

// What one check showed of a copying pass hangs together: the status, the
// progress, the source and the numbered destination are those of one pass.
void expectOnePass(const WindowView& v, const std::string& stick, size_t check)
{
    int pass = -1, total = -1;
    ASSERT_EQ(2, sscanf(v.status.c_str(), "wird kopiert, %d von %d", &pass, &total))
        << "check " << check << ": " << v.status;
    EXPECT_EQ((float)pass, v.progress) << "check " << check;
    std::string name = v.source.substr(v.source.rfind('/') + 1);
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%04d-", pass);
    EXPECT_EQ(stick + "/" + prefix + name, v.target) << "check " << check;
}

TEST_F(PacedRun, ShowsPassesAtAPaceAndTheLastOneExactlyAtRest)
{
    const int n = 2000;
    makeRun(n, 16384);
    SKIP_UNLESS_MOUNTED(mount->failure());
    double start = nowSeconds();
    pressStart();
    double seconds = nowSeconds() - start;

    ASSERT_EQ((size_t)n + 1, rec.seen.size()) << "the window must breathe every pass";
    int changes = 0;
    for (size_t c = 1; c < rec.seen.size(); ++c) {
        ASSERT_NO_FATAL_FAILURE(expectOnePass(rec.seen[c], stick, c));
        changes += c > 1 && rec.seen[c].progress != rec.seen[c - 1].progress;
    }
    EXPECT_EQ(0.0f, rec.seen[1].progress) << "the first pass is a change of state";
    EXPECT_LE(changes, seconds / kPassShowSeconds + 1)
        << "shown more often than every " << kPassShowSeconds << " s in " << seconds << " s";

    EXPECT_STREQ("Fertig! 2.000 Dateien kopiert (101,0 kB), alle Dateien bearbeitet.",
                 g_ui->statusOutput->value());
    EXPECT_STREQ("nochmal", g_ui->startButton->label());
    std::string last = copyOfPass(n - 1);
    ASSERT_NE("", last);
    EXPECT_EQ(stick + "/" + last, g_ui->targetOutput->value());
    EXPECT_EQ(source / last.substr(5), g_ui->sourceOutput->value());
    EXPECT_EQ((float)(n - 1), g_ui->progressBar->value());
    EXPECT_EQ((size_t)n, listDir(stick).size());
}

// Each row brings the run into a new state at a known pass; the first check
// of that state shows it, with the pass it came with, however soon after
// the last shown pass it comes.
TEST_F(PacedRun, EveryChangeOfStateIsShownAtOnce)
{
    struct Case {
        const char* name;
        int stickKiB;
        const char* minimum;
        size_t pressAt;  // the check that presses "Abbruch"; 0 for none
        const char* status;
    } cases[] = {
        {"a minimum the first copy passes", 16384, "100", 0, "Zielmedium voll."},
        {"a press at pass 500", 16384, "0", 501, "Abbruch durch Nutzer."},
        // One block a copy on a stick of 256: the minimum is met after about 128.
        {"the minimum reached in the middle of the run", 1024, "50", 0, "Zielmedium voll."},
    };
    makeRun(2000, 16384);
    SKIP_UNLESS_MOUNTED(mount->failure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mount.reset();
        removeTree(stick);
        mount.reset(new TmpfsMount(stick, c.stickKiB));
        ASSERT_EQ("", mount->failure());
        g_ui->minFreeInput->value(c.minimum);
        rec.seen.clear();
        rec.action = [&c](size_t check) {
            if (c.pressAt != 0 && check == c.pressAt)
                pressStart();
        };
        pressStart();

        size_t first = 1;
        while (first < rec.seen.size() && rec.seen[first].status != c.status)
            ++first;
        ASSERT_LT(first, rec.seen.size()) << "never shown: " << c.status;
        const WindowView& v = rec.seen[first];
        EXPECT_EQ("Liste wird geleert!", v.target);
        // The copies say which pass drained first: every one before it copied.
        int firstDrained = (int)listDir(stick).size();
        EXPECT_EQ((size_t)firstDrained + 1, first) << "the check of the first drained pass";
        EXPECT_EQ((float)firstDrained, v.progress);
        EXPECT_EQ(fertigStatus(c.pressAt != 0 ? FillEnd::aborted : FillEnd::drainedFull, stick),
                  g_ui->statusOutput->value());
    }
}

// The run's end brings the last pass into the outputs even when no check
// showed it: here the pass whose source folder was gone when it came to copy.
TEST_F(PacedRun, AnErrorEndsWithItsPassInTheOutputs)
{
    makeRun(2000, 16384);
    SKIP_UNLESS_MOUNTED(mount->failure());
    rec.action = [this](size_t check) {
        if (check == 1000)  // pass 999
            removeTree(source.path());
    };
    pressStart();

    ASSERT_EQ(1001u, rec.seen.size()) << "the run ends at pass 999";
    std::string shownSource = g_ui->sourceOutput->value();
    EXPECT_EQ("Fehler: Quelle nicht erreichbar: " + source.path() + " (Datei oder Ordner nicht gefunden)" + kSourceHint,
              g_ui->statusOutput->value());
    std::string name = shownSource.substr(shownSource.rfind('/') + 1);
    EXPECT_EQ(stick + "/0999-" + name, g_ui->targetOutput->value());
    EXPECT_EQ(999.0f, g_ui->progressBar->value());
    EXPECT_STREQ("nochmal", g_ui->startButton->label());
}

// A press is seen at the next check and answered within the pass that saw
// it (which still copies), however many candidates are left; the drain
// after it breathes at its first pass and every kDrainPassesPerBreath
// after. The bound is only there to catch a press left waiting; the
// benchmark has the figures.
TEST_F(PacedRun, AnAbortAmongTwentyThousandFilesIsAnsweredAtOnce)
{
    const int n = 20000;
    makeRun(n, 4096);
    SKIP_UNLESS_MOUNTED(mount->failure());
    const size_t pressAt = 101;  // pass 100
    double pressed = 0, answered = 0;
    size_t answeredAt = 0;
    rec.action = [&](size_t check) {
        if (check == pressAt) {
            pressStart();
            pressed = nowSeconds();
        }
        if (!answered && rec.seen[check].status == "Abbruch durch Nutzer.") {
            answered = nowSeconds();
            answeredAt = check;
        }
    };
    pressStart();

    ASSERT_NE(0, answered) << "the press was never answered";
    EXPECT_EQ(pressAt + 1, answeredAt) << "the first drained pass is the one after the press";
    EXPECT_LT(answered - pressed, 0.1) << "from the press to the first drained pass";
    EXPECT_EQ((float)pressAt, rec.seen[answeredAt].progress);
    const size_t drained = n - pressAt;
    EXPECT_EQ(1 + pressAt + (drained + kDrainPassesPerBreath - 1) / kDrainPassesPerBreath,
              rec.seen.size())
        << "one check before the scan, one each copying pass, and the drain's";
    EXPECT_EQ(pressAt, listDir(stick).size()) << "passes 0 to 100 copy, the rest drains";
    EXPECT_EQ(fertigStatus(FillEnd::aborted, stick), g_ui->statusOutput->value());
    EXPECT_EQ(0, g_candidateCount);
}

} // namespace
