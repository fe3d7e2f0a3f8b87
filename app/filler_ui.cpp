// filler_ui.cpp: building the main window, and the start-up that leaves it at rest.
#include "filler_ui.h"

#include "german_dialogs.h"
#include "platform.h"
#include "source_target.h"
#include "window_icon.h"
#include "window_keys.h"

FillerUi* g_ui = nullptr;

FillerUi::FillerUi()
{
    window = new Fl_Double_Window(800, 400, "mp3 Kalvorin");
    window->user_data(this);
    window->callback(cbCloseWindow);

    targetInput = new Fl_Input(50, 25, 685, 20, "Ziel");
    chooseTargetButton = new Fl_Button(750, 25, 25, 20, "...");
    chooseTargetButton->callback(cbChooseTarget);
    sourceBrowser = new Fl_Browser(20, 60, 755, 165);
    addSourceButton = new Fl_Button(20, 235, 115, 20, "zufügen");
    addSourceButton->callback(cbAddSource);
    removeSourceButton = new Fl_Button(145, 235, 115, 20, "entfernen");
    removeSourceButton->callback(cbRemoveSource);
    startButton = new Fl_Button(660, 235, 115, 20, "los gehts!");
    startButton->callback(cbStartAbort);
    progressBar = new Fl_Progress(20, 265, 755, 25);
    sourceOutput = new Fl_Output(70, 295, 705, 25, "Quelle");
    targetOutput = new Fl_Output(70, 325, 705, 25, "Ziel");
    numberCheck = new Fl_Check_Button(455, 235, 160, 20, "Nummer einfügen");
    numberCheck->down_box(FL_DOWN_BOX);
    minFreeInput = new Fl_Input(395, 235, 50, 20, "min freier Platz %");
    statusOutput = new Fl_Output(70, 365, 705, 25, "Status");

    window->end();
}

FillerUi* startUp()
{
    platformStartUp();
    useLocaleOfEnvironment();
    useGermanDialogs();
    initRememberedDirs();
    g_ui = new FillerUi;
    setWindowIdentity(g_ui->window);
    g_ui->sourceBrowser->type(FL_MULTI_BROWSER);
    g_ui->progressBar->hide();
    g_ui->sourceOutput->hide();
    g_ui->targetOutput->hide();
    g_ui->numberCheck->value(1);
    g_ui->minFreeInput->value("10");
    useWindowKeys();
    return g_ui;
}

// Keys go to the first field of the reading order, whoever gives the
// window the focus (without a window manager nobody does).
void showWindow(FillerUi* ui)
{
    ui->window->show();
    ui->targetInput->take_focus();
}
