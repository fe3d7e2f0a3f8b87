// fault_fixture.cpp: driving a run through the start button and watching it.
#include "fault_fixture.h"

#include "candidate_list.h"
#include "fill_model.h"
#include "fill_target.h"
#include "filler_ui.h"
#include "scan_source.h"
#include "test_files.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Last: its X11 macros would spoil the headers above.
#include <FL/x.H>

static FillerUi* theWindow()
{
    static FillerUi* ui = nullptr;
    if (!ui) {
        if (!getenv("DISPLAY"))
            ADD_FAILURE() << "the window tests need an X server: set DISPLAY (scripts/xvfb.sh)";
        ui = startUp();
        fl_open_display();
    }
    return ui;
}

void openWindow()
{
    theWindow();
}

struct Watch {
    const FillSetup* setup;
    std::vector<SeenPass>* passes;
};

// Every check of the run after "Liste wird vorbereitet." is one pass.
static void recordPass(void* data)
{
    Watch* watch = static_cast<Watch*>(data);
    std::string status = g_ui->statusOutput->value();
    if (status == "Liste wird vorbereitet.")
        return;
    SeenPass pass{status, g_ui->sourceOutput->value(), g_ui->targetOutput->value(),
                  freePercent(g_ui->targetInput->value())};
    watch->passes->push_back(pass);
    if (watch->setup->onPass)
        watch->setup->onPass(pass);
}

static FillerUi* setUpWindow(const FillSetup& setup)
{
    FillerUi* ui = theWindow();
    ui->sourceBrowser->clear();
    for (const std::string& source : setup.sources)
        ui->sourceBrowser->add(source.c_str());
    ui->targetInput->value(setup.target.c_str());
    ui->numberCheck->value(setup.numbering ? 1 : 0);
    ui->minFreeInput->value(setup.minimum.c_str());
    ui->statusOutput->value("");
    return ui;
}

static FillOutcome watchRun(const FillSetup& setup, void (*run)())
{
    FillerUi* ui = setUpWindow(setup);
    FillOutcome outcome;
    Watch watch{&setup, &outcome.passes};
    Fl::add_check(recordPass, &watch);
    run();
    Fl::remove_check(recordPass, &watch);

    outcome.status = ui->statusOutput->value();
    outcome.target = ui->targetOutput->value();
    outcome.candidatesLeft = g_candidateCount;
    outcome.leftPaths = candidatePaths();
    outcome.atRest = !ui->progressBar->visible() && !ui->sourceOutput->visible()
        && !ui->targetOutput->visible() && strcmp(ui->startButton->label(), "nochmal") == 0;
    return outcome;
}

FillOutcome runThroughWindow(const FillSetup& setup)
{
    return watchRun(setup, [] { g_ui->startButton->do_callback(); });
}

FillOutcome fillThroughWindow(const FillSetup& setup)
{
    return watchRun(setup, [] {
        emptyCandidates();
        for (int line = 1; line <= g_ui->sourceBrowser->size(); ++line)
            scanSource(g_ui->sourceBrowser->text(line));
        g_ui->progressBar->show();
        g_ui->sourceOutput->show();
        g_ui->targetOutput->show();
        fillTarget();
    });
}

bool isCopyingStatus(const std::string& status)
{
    return status.rfind("wird kopiert, ", 0) == 0;
}

std::vector<std::string> dotNames(const std::string& dir)
{
    std::vector<std::string> dots;
    for (const std::string& name : listDir(dir))
        if (name[0] == '.')
            dots.push_back(name);
    return dots;
}
