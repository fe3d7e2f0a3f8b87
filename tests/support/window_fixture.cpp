// window_fixture.cpp: building and removing the window for a test, and recording its checks.
#include "end_status.h"
#include "window_fixture.h"

#include "candidate_list.h"
#include "fill_model.h"
#include "fill_settings.h"
#include "fill_target.h"
#include "folder_chooser.h"
#include "held_fill.h"
#include "platform.h"
#include "run_control.h"
#include "scan_source.h"
#include "source_target.h"
#include "window_view.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Last: its X11 macros would spoil the headers above.
#include <FL/x.H>

void StartedWindow::SetUp()
{
    g_fillSettings.passShowSeconds = 0;
    // One check a pass, which the tests count: every drained pass breathes,
    // and no copy breathes between its chunks (however slow the machine).
    g_fillSettings.drainPassesPerBreath = 1;
    g_fillSettings.breathMilliseconds = 1 << 30;
    if (xServer_ == XServer::needed) {
        ASSERT_NE(nullptr, getenv("DISPLAY")) << "needs an X server (the test command starts Xvfb)";
    }
    ui = startUp();
    ASSERT_NE(nullptr, ui);
    if (xServer_ == XServer::needed)
        fl_open_display();
}

void StartedWindow::TearDown()
{
    g_dirChooser = chooseFolder;
    g_fillSettings = FillSettings{};
    emptyCandidates();
    g_abortRequested = 0;
    if (!ui)
        return;
    delete ui->window;
    delete ui;
    g_ui = nullptr;
}

static void recordCheck(void* data)
{
    CheckRecorder* rec = static_cast<CheckRecorder*>(data);
    // The check after a run that drops the presses queued while it ended
    // (start button inactive) is the window's own, not one of the run.
    if (g_ui && !g_ui->startButton->active())
        return;
    WindowView view;
    view.label = g_ui->startButton->label();
    view.status = g_ui->statusOutput->value();
    view.source = g_ui->sourceOutput->value();
    view.target = g_ui->targetOutput->value();
    view.progress = g_ui->progressBar->value();
    view.minimum = g_ui->progressBar->minimum();
    view.maximum = g_ui->progressBar->maximum();
    view.progressShown = g_ui->progressBar->visible();
    view.sourceShown = g_ui->sourceOutput->visible();
    view.targetShown = g_ui->targetOutput->visible();
    view.abortFlag = g_abortRequested;
    view.count = g_candidateCount;
    view.listEmpty = candidateAt(0) == nullptr;
    view.volumePct = rec->measureDir.empty() ? -1 : volumePercent(rec->measureDir);
    rec->seen.push_back(view);
    if (rec->action)
        rec->action(rec->seen.size() - 1);
}

CheckRecorder::CheckRecorder()
{
    Fl::add_check(recordCheck, this);
}

CheckRecorder::~CheckRecorder()
{
    Fl::remove_check(recordCheck, this);
}

void WatchedWindow::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(StartedWindow::SetUp());
    g_ui->targetInput->value(target.path().c_str());
    g_ui->minFreeInput->value("0");
}

static void setUpWindow(const FillSetup& setup)
{
    g_ui->sourceBrowser->clear();
    for (const std::string& source : setup.sources)
        g_ui->sourceBrowser->add(source.c_str());
    g_ui->targetInput->value(setup.target.c_str());
    g_ui->numberCheck->value(setup.numbering ? 1 : 0);
    g_ui->minFreeInput->value(setup.minimum.c_str());
    g_ui->statusOutput->value("");
}

// Every check of the run after "Liste wird vorbereitet." is one pass.
static RunRecord watchRun(const FillSetup& setup, void (*run)())
{
    setUpWindow(setup);
    RunRecord record;
    {
        CheckRecorder rec;
        rec.measureDir = setup.target;
        rec.action = [&](size_t check) {
            if (rec.seen[check].status.rfind("Liste wird vorbereitet.", 0) == 0)
                return;
            record.passes.push_back(rec.seen[check]);
            if (setup.onPass)
                setup.onPass(record.passes.back());
        };
        run();
    }
    record.status = g_ui->statusOutput->value();
    record.target = g_ui->targetOutput->value();
    record.tooltip = g_ui->statusOutput->tooltip() ? g_ui->statusOutput->tooltip() : "";
    record.candidatesLeft = g_candidateCount;
    record.leftPaths = candidatePaths();
    record.atRest = !g_ui->progressBar->visible() && !g_ui->sourceOutput->visible()
        && !g_ui->targetOutput->visible() && strcmp(g_ui->startButton->label(), "nochmal") == 0;
    return record;
}

RunRecord runThroughWindow(const FillSetup& setup)
{
    return watchRun(setup, [] { g_ui->startButton->do_callback(); });
}

RunRecord fillThroughWindow(const FillSetup& setup)
{
    return watchRun(setup, [] {
        emptyCandidates();
        for (int line = 1; line <= g_ui->sourceBrowser->size(); ++line)
            scanSource(g_ui->sourceBrowser->text(line));
        g_ui->progressBar->show();
        g_ui->sourceOutput->show();
        g_ui->targetOutput->show();
        fillInWindow();
    });
}

FillOutcome fillInWindow()
{
    WindowFillView view(g_ui);
    FillOutcome outcome = fillHeld(view);
    if (endedEarly(outcome)) {
        char status[1024];
        formatEndStatus(outcome, status, sizeof status);
        g_ui->statusOutput->value(status);
    }
    return outcome;
}

bool endedEarly(const FillOutcome& outcome)
{
    return outcome.end != FillEnd::finished && outcome.end != FillEnd::drainedFull
        && outcome.end != FillEnd::aborted;
}

std::string fertigStatus(FillEnd end, const std::string& dir, int32_t passedOver)
{
    FillOutcome outcome = {end, passedOver, 0, ""};
    for (const std::string& name : listDir(dir)) {
        struct stat st;
        if (name[0] == '.' || stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        ++outcome.copied;
        outcome.copiedBytes += st.st_size;
    }
    char status[1024];
    formatEndStatus(outcome, status, sizeof status);
    return status;
}

bool isCopyingStatus(const std::string& status)
{
    return status.rfind("wird kopiert, ", 0) == 0;
}

std::string padded(const std::string& dir, size_t length)
{
    return dir + std::string(length - dir.size(), '/');
}

std::vector<UnusableTarget> unusableTargets(const std::string& dir)
{
    return {
        {"empty field", "", "Fehler: Kein Ziel angegeben. Einen Ordner bei „Ziel“ eintragen oder mit „...“ wählen."},
        {"260 bytes", padded(dir, 260), "Fehler: Pfad des Ziels zu lang. Einen Ordner mit kürzerem Pfad wählen."},
        {"far too long", padded(dir, 1000), "Fehler: Pfad des Ziels zu lang. Einen Ordner mit kürzerem Pfad wählen."},
    };
}
