// window_keys.cpp: the main window by keyboard alone.
#include "window_keys.h"

#include "filler_ui.h"
#include "status_details.h"

#include <FL/Fl.H>

// A focused output field's colour: a pale yellow that the white of the
// other fields sets off.
static const Fl_Color kFocusedOutputColor = fl_rgb_color(255, 248, 196);

int readingOrder(FillerUi* ui, Fl_Widget** widgets, int size)
{
    Fl_Widget* const order[] = {
        ui->targetInput,  ui->chooseTargetButton, ui->sourceBrowser, ui->addSourceButton,
        ui->removeSourceButton, ui->minFreeInput, ui->numberCheck,   ui->startButton,
        ui->sourceOutput, ui->targetOutput,       ui->statusOutput,
    };
    int count = 0;
    for (Fl_Widget* widget : order)
        if (count < size)
            widgets[count++] = widget;
    return count;
}

static bool takesFocus(Fl_Widget* widget)
{
    return widget->visible_r() && widget->active_r() && widget->visible_focus();
}

// The next control after the focused one that can take the focus, round
// from the last to the first; backwards with Shift.
static void moveFocus(bool backwards)
{
    Fl_Widget* order[16];
    int count = readingOrder(g_ui, order, 16);
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (order[i] == Fl::focus())
            at = i;
    for (int step = 1; step <= count; ++step) {
        int next = backwards ? (at < 0 ? count - step : (at - step + count) % count)
                             : (at + step) % count;
        if (takesFocus(order[next]) && order[next]->take_focus())
            return;
    }
}

static bool isEnter(int key)
{
    return key == FL_Enter || key == FL_KP_Enter;
}

// Keys the window's widgets leave alone, or that mean more here; true when
// the key is used up.
static bool handleKey()
{
    int key = Fl::event_key();
    if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))
        return false;
    if (key == FL_Tab) {
        moveFocus(Fl::event_state() & FL_SHIFT);
        return true;
    }
    Fl_Widget* focus = Fl::focus();
    if (focus == g_ui->statusOutput && (isEnter(key) || key == ' ')) {
        showStatusDetails(g_ui);
        return true;
    }
    // A button takes Enter as it takes space, with the same pressed look.
    if (isEnter(key) && focus && focus->window() == g_ui->window && dynamic_cast<Fl_Button*>(focus))
        Fl::e_keysym = ' ';
    return false;
}

// A click on the status field, not a drag that selects some of its text.
static bool clickOnStatus(int event)
{
    Fl_Output* status = g_ui->statusOutput;
    return event == FL_RELEASE && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_is_click()
        && Fl::event_inside(status) && status->visible_r();
}

static int dispatchEvent(int event, Fl_Window* window)
{
    bool ours = g_ui && window == g_ui->window && (!Fl::modal() || Fl::modal() == window);
    if (ours && event == FL_KEYBOARD && handleKey())
        return 1;
    int used = Fl::handle_(event, window);
    if (ours && clickOnStatus(event))
        showStatusDetails(g_ui);
    return used;
}

// An output field shows no cursor: a focused one is tinted instead.
static void cbShowFocus(void*)
{
    static Fl_Widget* shown = nullptr;
    if (!g_ui)
        return;
    Fl_Widget* focus = Fl::focus();
    if (focus == shown)
        return;
    Fl_Output* outputs[] = {g_ui->sourceOutput, g_ui->targetOutput, g_ui->statusOutput};
    for (Fl_Output* output : outputs) {
        Fl_Color color = output == focus ? kFocusedOutputColor : FL_BACKGROUND2_COLOR;
        if (output->color() != color) {
            output->color(color);
            output->redraw();
        }
    }
    shown = focus;
}

void useWindowKeys()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Fl::event_dispatch(dispatchEvent);
    Fl::add_check(cbShowFocus);
}
