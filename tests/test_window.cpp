// test_window.cpp: the main window as start-up leaves it, and the buttons' way to their handlers.
// GoogleTest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "filler_ui.h"
#include "run_control.h"
#include "folder_chooser.h"
#include "source_target.h"
#include "window_fixture.h"
#include "window_keys.h"

#include "test_files.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Menu_.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// A chooser that never opens a dialog: it always "chooses" the same path.
char* choosePopDir(const char*, const char*, int)
{
    static char path[] = "D:/Musik/Pop/";
    return path;
}

TEST_F(StartedWindow, IsTheOneUiAndItsTopLevelWindow)
{
    EXPECT_EQ(ui, g_ui) << "startUp must store the FillerUi in g_ui";
    Fl_Double_Window* w = ui->window;
    EXPECT_EQ(typeid(Fl_Double_Window), typeid(*w));
    EXPECT_EQ(nullptr, w->parent()) << "the main window must be a top-level window";
    EXPECT_STREQ("mp3 Kalvorin", w->label());
    EXPECT_EQ(800, w->w());
    EXPECT_EQ(400, w->h());
    EXPECT_EQ(static_cast<void*>(ui), w->user_data())
        << "the callbacks find the FillerUi through the window's user data";
    EXPECT_EQ(nullptr, w->resizable()) << "the window must have no resizable widget";
    EXPECT_FALSE(w->shown()) << "startUp builds the window but does not show it";
    EXPECT_NE(static_cast<Fl_Group*>(w), Fl_Group::current())
        << "the window must be ended, so later widgets do not land in it";
    EXPECT_STREQ("/", g_lastSourceDir);
    EXPECT_STREQ("/", g_lastTargetDir);
}

// The FillerUi's members are the window's children, in member order, each of
// its own class, carrying the program's own labels.
TEST_F(StartedWindow, HoldsItsTwelveWidgetsInMemberOrder)
{
    struct Row {
        const char* member;
        Fl_Widget* widget;
        const std::type_info& type;
        const char* label;
    };
    const Row rows[] = {
        {"targetInput", ui->targetInput, typeid(Fl_Input), "Ziel"},
        {"chooseTargetButton", ui->chooseTargetButton, typeid(Fl_Button), "..."},
        {"sourceBrowser", ui->sourceBrowser, typeid(Fl_Browser), nullptr},
        {"addSourceButton", ui->addSourceButton, typeid(Fl_Button), "zufügen"},
        {"removeSourceButton", ui->removeSourceButton, typeid(Fl_Button), "entfernen"},
        {"startButton", ui->startButton, typeid(Fl_Button), "los gehts!"},
        {"progressBar", ui->progressBar, typeid(Fl_Progress), nullptr},
        {"sourceOutput", ui->sourceOutput, typeid(Fl_Output), "Quelle"},
        {"targetOutput", ui->targetOutput, typeid(Fl_Output), "Ziel"},
        {"numberCheck", ui->numberCheck, typeid(Fl_Check_Button), "Nummer einfügen"},
        {"minFreeInput", ui->minFreeInput, typeid(Fl_Input), "min freier Platz %"},
        {"statusOutput", ui->statusOutput, typeid(Fl_Output), "Status"},
    };
    const int count = sizeof rows / sizeof rows[0];
    ASSERT_EQ(count, ui->window->children()) << "the window must hold exactly twelve widgets";
    for (int i = 0; i < count; ++i) {
        const Row& r = rows[i];
        ASSERT_NE(nullptr, r.widget) << r.member << " was never set";
        EXPECT_EQ(r.widget, ui->window->child(i)) << r.member << " must be child " << i;
        EXPECT_EQ(static_cast<Fl_Group*>(ui->window), r.widget->parent())
            << r.member << " must be a direct child of the window";
        EXPECT_EQ(r.type, typeid(*r.widget)) << r.member << " has the wrong class";
        EXPECT_STREQ(r.label, r.widget->label()) << r.member;
    }
}

// A box on the window, in window pixels.
struct Box {
    int x, y, w, h;
    bool overlaps(const Box& o) const
    {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    bool inside(int width, int height) const { return x >= 0 && y >= 0 && x + w <= width && y + h <= height; }
};

Box boxOf(const Fl_Widget* widget)
{
    return {widget->x(), widget->y(), widget->w(), widget->h()};
}

// Where FLTK draws the widget's label: inside a button or check button,
// left of a field, measured in the label's own font.
Box labelBoxOf(Fl_Widget* widget)
{
    int w = 0, h = 0;
    fl_font(widget->labelfont(), widget->labelsize());
    fl_measure(widget->label(), w, h);
    if (widget->align() & FL_ALIGN_INSIDE || dynamic_cast<Fl_Button*>(widget)) {
        // A check button draws its box at the left, then the label.
        int left = dynamic_cast<Fl_Check_Button*>(widget) ? widget->h() : 0;
        return {widget->x() + left + (widget->w() - left - w) / 2, widget->y() + (widget->h() - h) / 2, w, h};
    }
    return {widget->x() - w, widget->y() + (widget->h() - h) / 2, w, h};
}

// The window as FLTK draws it, every widget and label, into an image of
// its own: the test server's screen is shared with the windows of other
// tests running at the same time, and one of them may lie over this one.
Fl_RGB_Image* drawnImage(Fl_Window* window)
{
    Fl_Image_Surface surface(window->w(), window->h());
    surface.set_current();
    surface.draw(window);
    Fl_RGB_Image* image = surface.image();
    Fl_Display_Device::display_device()->set_current();
    return image;
}

// Pixels darker than the widgets' grey and white in box of the drawn
// window: where a label's text is drawn there are some.
int inkIn(const Fl_RGB_Image& image, const Box& box)
{
    const uchar* data = reinterpret_cast<const uchar*>(image.data()[0]);
    const int depth = image.d();
    const int line = image.ld() ? image.ld() : image.w() * depth;
    int ink = 0;
    for (int y = box.y; y < box.y + box.h && y < image.h(); ++y)
        for (int x = box.x; x < box.x + box.w && x < image.w(); ++x) {
            const uchar* p = data + y * line + x * depth;
            ink += depth >= 3 ? p[0] + p[1] + p[2] < 3 * 100 : p[0] < 100;
        }
    return ink;
}

// The window as its user sees it during a run, when every widget is shown:
// each widget lies wholly inside the window and apart from every other,
// each label is drawn in full where it can be read (inside its button, left
// of its field, clear of every other widget and label), and the widgets
// read from top to bottom and left to right as a user works through them:
// the target row, the source list, the row of buttons, then the progress
// bar and the three outputs.
TEST_F(StartedWindow, ShowsEveryWidgetWholeApartAndInReadingOrder)
{
    Fl_Window* window = ui->window;
    ui->progressBar->show();
    ui->sourceOutput->show();
    ui->targetOutput->show();
    window->show();
    Fl::check();
    std::unique_ptr<Fl_RGB_Image> drawn(drawnImage(window));
    ASSERT_TRUE(drawn && drawn->w() == window->w() && drawn->h() == window->h()) << "the window could not be drawn";
    std::vector<Fl_Widget*> widgets;
    for (int i = 0; i < window->children(); ++i)
        widgets.push_back(window->child(i));

    std::vector<std::pair<Fl_Widget*, Box>> labels;
    for (Fl_Widget* widget : widgets) {
        std::string name = widget->label() ? widget->label() : "(no label)";
        Box box = boxOf(widget);
        EXPECT_TRUE(box.inside(window->w(), window->h())) << name << " reaches outside the window";
        for (Fl_Widget* other : widgets) {
            if (other != widget) {
                EXPECT_FALSE(box.overlaps(boxOf(other)))
                    << name << " overlaps " << (other->label() ? other->label() : "a widget without label");
            }
        }
        if (widget->label())
            labels.push_back({widget, labelBoxOf(widget)});
    }
    for (const auto& label : labels) {
        const char* name = label.first->label();
        const Box& box = label.second;
        EXPECT_TRUE(box.inside(window->w(), window->h())) << "the label \"" << name << "\" is cut off by the window";
        bool inside = label.first->align() & FL_ALIGN_INSIDE || dynamic_cast<Fl_Button*>(label.first);
        if (inside) {
            Box own = boxOf(label.first);
            EXPECT_TRUE(box.x >= own.x && box.x + box.w <= own.x + own.w && box.h <= own.h)
                << "the label \"" << name << "\" does not fit its button";
        }
        for (Fl_Widget* other : widgets) {
            if (other != label.first) {
                EXPECT_FALSE(box.overlaps(boxOf(other))) << "the label \"" << name << "\" lies under "
                                                         << (other->label() ? other->label() : "a widget");
            }
        }
        for (const auto& otherLabel : labels) {
            if (otherLabel.first != label.first) {
                EXPECT_FALSE(box.overlaps(otherLabel.second))
                    << "the labels \"" << name << "\" and \"" << otherLabel.first->label() << "\" overlap";
            }
        }
        EXPECT_GT(inkIn(*drawn, box), 0) << "nothing of the label \"" << name << "\" is drawn where it belongs";
    }

    // Reading order: one row is at one height, left to right; rows follow
    // each other from top to bottom.
    auto sameRowLeftToRight = [](const std::vector<Fl_Widget*>& row) {
        for (size_t i = 1; i < row.size(); ++i) {
            EXPECT_EQ(row[0]->y(), row[i]->y()) << row[i]->label() << " is not in the row of " << row[0]->label();
            EXPECT_LE(row[i - 1]->x() + row[i - 1]->w(), row[i]->x())
                << row[i]->label() << " must come right of " << row[i - 1]->label();
        }
    };
    sameRowLeftToRight({ui->targetInput, ui->chooseTargetButton});
    sameRowLeftToRight({ui->addSourceButton, ui->removeSourceButton, ui->minFreeInput, ui->numberCheck,
                        ui->startButton});
    const Fl_Widget* column[] = {ui->targetInput, ui->sourceBrowser, ui->addSourceButton, ui->progressBar,
                                 ui->sourceOutput, ui->targetOutput, ui->statusOutput};
    const char* columnNames[] = {"the target row", "the source list", "the row of buttons", "the progress bar",
                                 "Quelle", "Ziel", "Status"};
    for (size_t i = 1; i < sizeof column / sizeof column[0]; ++i)
        EXPECT_LE(column[i - 1]->y() + column[i - 1]->h(), column[i]->y())
            << columnNames[i] << " must come below " << columnNames[i - 1];
}

// Tab walks the controls as they read: row by row from the top, each row
// from the left; every control that can take the focus is on the walk, the
// progress bar (which can't) is not; the walk starts in the target field.
TEST_F(StartedWindow, TabWalksTheControlsInReadingOrder)
{
    Fl_Widget* order[16];
    int count = readingOrder(ui, order, 16);
    ASSERT_EQ(ui->window->children() - 1, count) << "every widget but the progress bar";
    for (int i = 1; i < count; ++i) {
        const Fl_Widget* a = order[i - 1];
        const Fl_Widget* b = order[i];
        bool sameRow = a->y() < b->y() + b->h() && b->y() < a->y() + a->h();
        EXPECT_TRUE(sameRow ? a->x() < b->x() : a->y() < b->y())
            << (b->label() ? b->label() : "the source list") << " comes too soon after "
            << (a->label() ? a->label() : "the source list");
    }
    for (int i = 0; i < ui->window->children(); ++i) {
        Fl_Widget* child = ui->window->child(i);
        bool listed = std::find(order, order + count, child) != order + count;
        EXPECT_EQ(child != ui->progressBar, listed) << (child->label() ? child->label() : "a widget");
    }
    showWindow(ui);
    Fl::check();
    EXPECT_EQ(ui->targetInput, Fl::focus()) << "the keys go to the target field first";
}

TEST_F(StartedWindow, RestsWithOnlyTheRestingWidgetsVisible)
{
    struct Row {
        const char* member;
        Fl_Widget* widget;
        bool visible;
    } rows[] = {
        {"targetInput", ui->targetInput, true},
        {"chooseTargetButton", ui->chooseTargetButton, true},
        {"sourceBrowser", ui->sourceBrowser, true},
        {"addSourceButton", ui->addSourceButton, true},
        {"removeSourceButton", ui->removeSourceButton, true},
        {"startButton", ui->startButton, true},
        {"progressBar", ui->progressBar, false},
        {"sourceOutput", ui->sourceOutput, false},
        {"targetOutput", ui->targetOutput, false},
        {"numberCheck", ui->numberCheck, true},
        {"minFreeInput", ui->minFreeInput, true},
        {"statusOutput", ui->statusOutput, true},
    };
    // Hidden before the first show, so the run widgets never flash up.
    for (const Row& r : rows)
        EXPECT_EQ(r.visible, r.widget->visible() != 0) << r.member << " before show";

    ui->window->show();
    Fl::check();
    for (const Row& r : rows)
        EXPECT_EQ(r.visible, r.widget->visible_r() != 0) << r.member << " once shown";
}

TEST_F(StartedWindow, RestsWithItsDefaults)
{
    EXPECT_EQ(1, ui->numberCheck->value()) << "\"Nummer einfügen\" must start ticked";
    EXPECT_STREQ("10", ui->minFreeInput->value());
    EXPECT_EQ(FL_NORMAL_INPUT, ui->minFreeInput->input_type())
        << "the minimum field takes any text, it is no numeric field";
    EXPECT_STREQ("los gehts!", ui->startButton->label());
    EXPECT_STREQ("", ui->targetInput->value());
    EXPECT_STREQ("", ui->statusOutput->value());
    EXPECT_EQ(FL_MULTI_BROWSER, ui->sourceBrowser->type());
    EXPECT_EQ(0, ui->sourceBrowser->size());
    EXPECT_EQ(0, ui->sourceBrowser->value()) << "no line is current at start";
}

TEST_F(StartedWindow, OnlyTheFourButtonsAndTheWindowHaveCallbacksOfTheirOwn)
{
    struct Row {
        const char* member;
        Fl_Widget* widget;
        Fl_Callback* callback;
    } rows[] = {
        {"targetInput", ui->targetInput, Fl_Widget::default_callback},
        {"chooseTargetButton", ui->chooseTargetButton, FillerUi::cbChooseTarget},
        {"sourceBrowser", ui->sourceBrowser, Fl_Widget::default_callback},
        {"addSourceButton", ui->addSourceButton, FillerUi::cbAddSource},
        {"removeSourceButton", ui->removeSourceButton, FillerUi::cbRemoveSource},
        {"startButton", ui->startButton, FillerUi::cbStartAbort},
        {"progressBar", ui->progressBar, Fl_Widget::default_callback},
        {"sourceOutput", ui->sourceOutput, Fl_Widget::default_callback},
        {"targetOutput", ui->targetOutput, Fl_Widget::default_callback},
        {"numberCheck", ui->numberCheck, Fl_Widget::default_callback},
        {"minFreeInput", ui->minFreeInput, Fl_Widget::default_callback},
        {"statusOutput", ui->statusOutput, Fl_Widget::default_callback},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.callback, r.widget->callback()) << r.member;
        EXPECT_EQ(nullptr, r.widget->user_data()) << r.member << ": callback data stays null";
    }
    // Closing or Escape is the program's own business now: at rest it does
    // what FLTK's default does (hide, which ends the loop), during a run it
    // aborts first (see the WindowClose tests).
    EXPECT_EQ(FillerUi::cbCloseWindow, ui->window->callback());
    EXPECT_EQ(static_cast<void*>(ui), ui->window->user_data());
}

// At rest, closing the shown window hides it, as FLTK's own callback would,
// and with no window left Fl::run() would return: the program ends.
TEST_F(StartedWindow, ClosingAtRestHidesTheWindow)
{
    ui->window->show();
    Fl::check();
    ASSERT_TRUE(ui->window->shown());
    ui->window->do_callback();
    EXPECT_FALSE(ui->window->shown());
    EXPECT_EQ(nullptr, Fl::first_window()) << "no window left: Fl::run() returns";
    EXPECT_EQ(0, g_abortRequested) << "closing at rest asks for no abort";
    EXPECT_STREQ("los gehts!", ui->startButton->label()) << "closing at rest starts nothing";
}

// A second FillerUi that g_ui does not point at: pressing its buttons must
// change it alone, so each callback went through its window's user data.
TEST_F(StartedWindow, ButtonsReachTheirOwnWindowsUiNotGUi)
{
    FillerUi* other = new FillerUi;
    ASSERT_EQ(ui, g_ui);
    g_dirChooser = choosePopDir;

    other->chooseTargetButton->do_callback();
    EXPECT_STREQ("D:/Musik/Pop/", other->targetInput->value());
    EXPECT_STREQ("", ui->targetInput->value()) << "\"...\" changed the g_ui window";

    other->addSourceButton->do_callback();
    ASSERT_EQ(1, other->sourceBrowser->size());
    EXPECT_STREQ("D:/Musik/Pop", other->sourceBrowser->text(1));
    EXPECT_EQ(0, ui->sourceBrowser->size()) << "\"zufügen\" changed the g_ui window";

    ui->sourceBrowser->add("bleibt");
    ui->sourceBrowser->select(1);
    other->sourceBrowser->select(1);
    other->removeSourceButton->do_callback();
    EXPECT_EQ(0, other->sourceBrowser->size());
    EXPECT_EQ(1, ui->sourceBrowser->size()) << "\"entfernen\" changed the g_ui window";

    // onStartAbort does not use its object, so g_ui is null for this press:
    // a callback that went through g_ui calls through null, which UBSan stops
    // in the sanitizer build (and taking g_ui's button crashes in both).
    other->startButton->label("Abbruch");
    g_abortRequested = 0;
    g_ui = nullptr;
    other->startButton->do_callback();
    g_ui = ui;
    EXPECT_EQ(1, g_abortRequested) << "\"Abbruch\" must reach onStartAbort";
    EXPECT_STREQ("los gehts!", ui->startButton->label());
    EXPECT_FALSE(ui->progressBar->visible()) << "pressing \"Abbruch\" must not start a run";

    delete other->window;
    delete other;
}

// Without a window manager nothing stops a resize, so what can be seen is
// what FLTK tells the window manager: minimum and maximum size both 800x400.
TEST_F(StartedWindow, ShownWindowAsksForAFixedSize)
{
    ui->window->show();
    Fl::check();
    ASSERT_TRUE(ui->window->shown());
    Window xid = fl_xid(ui->window);
    ASSERT_NE(0u, xid);

    XSizeHints hints;
    long supplied = 0;
    ASSERT_NE(0, XGetWMNormalHints(fl_display, xid, &hints, &supplied))
        << "the window carries no size hints";
    ASSERT_TRUE(hints.flags & PMinSize);
    ASSERT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(800, hints.min_width);
    EXPECT_EQ(400, hints.min_height);
    EXPECT_EQ(800, hints.max_width);
    EXPECT_EQ(400, hints.max_height);

    XWindowAttributes attributes;
    ASSERT_NE(0, XGetWindowAttributes(fl_display, xid, &attributes));
    EXPECT_EQ(800, attributes.width);
    EXPECT_EQ(400, attributes.height);

    char* name = nullptr;
    ASSERT_NE(0, XFetchName(fl_display, xid, &name));
    EXPECT_STREQ("mp3 Kalvorin", name);
    XFree(name);
}

// The desktop matches the window to its menu entry by its class (the
// entry's StartupWMClass), and shows the program's icon for it: both are
// properties of the shown window itself.
TEST_F(StartedWindow, ShownWindowNamesItsClassAndCarriesTheIcon)
{
    const char* sourceDir = getenv("TEST_SOURCE_DIR");
    ASSERT_NE(nullptr, sourceDir) << "the test command sets TEST_SOURCE_DIR";
    std::string packaging = std::string(sourceDir) + "/packaging/";
    std::string entry = readFile(packaging + "io.github.kalvorin.Mp3Kalvorin.desktop");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(entry, found, std::regex("(^|\n)StartupWMClass=([^\n]*)")))
        << "the desktop entry names no StartupWMClass";
    std::string wmClass = found[2];
    ui->window->show();
    Fl::check();
    Window xid = fl_xid(ui->window);
    ASSERT_NE(0u, xid);

    XClassHint hint;
    ASSERT_NE(0, XGetClassHint(fl_display, xid, &hint)) << "the window carries no WM_CLASS";
    EXPECT_STREQ(wmClass.c_str(), hint.res_name);
    EXPECT_STREQ(wmClass.c_str(), hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);

    // _NET_WM_ICON: width, height, then one ARGB value a pixel, row by row.
    std::string rgba = readFile(packaging + "mp3-kalvorin-48.rgba");
    ASSERT_EQ(48u * 48u * 4u, rgba.size());
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    ASSERT_EQ(Success, XGetWindowProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_ICON", False),
                                          0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                                          &after, &data));
    ASSERT_NE(nullptr, data) << "the window carries no icon";
    const unsigned long* icon = reinterpret_cast<const unsigned long*>(data);
    ASSERT_EQ(2u + 48u * 48u, count);
    EXPECT_EQ(48u, icon[0]);
    EXPECT_EQ(48u, icon[1]);
    int differing = 0;
    for (size_t i = 0; i < 48u * 48u; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(rgba.data()) + 4 * i;
        uint32_t argb = (uint32_t)p[3] << 24 | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
        // A format-32 property holds 32 bits in each long, whatever lies above.
        differing += (uint32_t)icon[2 + i] != argb;
    }
    EXPECT_EQ(0, differing) << "pixels that are not those of the program's icon";
    XFree(data);
}

// Every text a widget of w or below shows: labels, tooltips, menu items.
void collectTexts(Fl_Widget* w, std::set<std::string>* texts)
{
    if (w->label())
        texts->insert(w->label());
    if (w->tooltip())
        texts->insert(w->tooltip());
    if (Fl_Menu_* menu = dynamic_cast<Fl_Menu_*>(w)) {
        for (int i = 0; i < menu->size(); ++i)
            if (menu->text(i))
                texts->insert(menu->text(i));
    }
    if (Fl_Group* group = w->as_group())
        for (int i = 0; i < group->children(); ++i)
            collectTexts(group->child(i), texts);
}

// The buttons of w or below, by their labels.
void collectButtons(Fl_Widget* w, std::vector<Fl_Button*>* buttons)
{
    if (Fl_Button* button = dynamic_cast<Fl_Button*>(w))
        buttons->push_back(button);
    if (Fl_Group* group = w->as_group())
        for (int i = 0; i < group->children(); ++i)
            collectButtons(group->child(i), buttons);
}

// What the shown chooser held, taken while it was open.
struct ChooserSeen {
    std::string title;
    std::set<std::string> texts;
    std::vector<std::string> cramped;  // labels wider than their buttons
};

void cbLookAtChooser(void* data)
{
    ChooserSeen* seen = static_cast<ChooserSeen*>(data);
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (w == g_ui->window || !w->label())
            continue;
        seen->title = w->label();
        collectTexts(w, &seen->texts);
        std::vector<Fl_Button*> buttons;
        collectButtons(w, &buttons);
        for (Fl_Button* button : buttons) {
            if (!button->label() || !*button->label() || dynamic_cast<Fl_Check_Button*>(button))
                continue;
            fl_font(button->labelfont(), button->labelsize());
            if (fl_width(button->label()) > button->w() - Fl::box_dw(button->box()))
                seen->cramped.push_back(button->label());
        }
        for (Fl_Button* button : buttons)
            if (button->label() && strcmp(button->label(), "Abbrechen") == 0) {
                button->do_callback();
                return;
            }
        w->hide();
        return;
    }
}

// The program's chooser says everything in German, in words for folders,
// and every button's label fits it, "Abbrechen" too; so do the buttons of
// FLTK's message boxes speak German. Closed without a choice it gives none.
TEST_F(StartedWindow, TheChooserSpeaksGermanOfFoldersAndItsButtonsFit)
{
    EXPECT_STREQ("OK", fl_ok);
    EXPECT_STREQ("Abbrechen", fl_cancel);
    EXPECT_STREQ("Schließen", fl_close);
    EXPECT_STREQ("Neuer Ordner", Fl_File_Chooser::new_directory_label) << "the prompt of its new-folder button";
    TempDir home;
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call == 0 ? "the chooser built" : "the chooser shown again");
        ChooserSeen seen;
        Fl::add_timeout(0.2, cbLookAtChooser, &seen);
        EXPECT_EQ(nullptr, g_dirChooser("Quellverzeichnis auswählen", home.path().c_str(), 0));
        EXPECT_EQ("Quellverzeichnis auswählen", seen.title);
        for (const char* german : {"Favoriten", "Zu Favoriten hinzufügen", "Favoriten verwalten",
                                   "Dateisysteme", "Neuen Ordner anlegen.", "Vorschau",
                                   "Versteckte Dateien zeigen", "Ordner:", "Zeigen:", "OK",
                                   "Abbrechen", "Alle Dateien (*)", "Eigener Filter"})
            EXPECT_EQ(1u, seen.texts.count(german)) << "missing: " << german;
        for (const char* english : {"Favorites", "Add to Favorites", "Manage Favorites", "File Systems",
                                    "Create a new directory.", "Preview", "Show hidden files",
                                    "Filename:", "Dateiname:", "Show:", "Cancel", "All Files (*)",
                                    "Custom Filter"})
            EXPECT_EQ(0u, seen.texts.count(english)) << "not the program's word: " << english;
        for (const std::string& label : seen.cramped)
            ADD_FAILURE() << "\"" << label << "\" is wider than its button";
    }
}

} // namespace
