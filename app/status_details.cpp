// status_details.cpp: the status in full, with the files passed over, in a small window of its own.
#include "status_details.h"

#include "filler_ui.h"

#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

namespace {

// One window for the program's life, built at its first opening.
struct DetailsWindow {
    Fl_Double_Window* window;
    Fl_Text_Display* text;
    Fl_Text_Buffer* buffer;
    Fl_Return_Button* closeButton;
};

DetailsWindow* s_details = nullptr;

// "Schließen", Escape or the close box; the focus goes back to the status
// field, for the keyboard's next step.
void cbClose(Fl_Widget*, void*)
{
    s_details->window->hide();
    if (g_ui && g_ui->window->shown() && g_ui->statusOutput->visible_r())
        g_ui->statusOutput->take_focus();
}

DetailsWindow* buildDetails()
{
    DetailsWindow* d = new DetailsWindow;
    d->window = new Fl_Double_Window(600, 300, "Status");
    d->text = new Fl_Text_Display(10, 10, 580, 245);
    d->buffer = new Fl_Text_Buffer;
    d->text->buffer(d->buffer);
    d->text->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
    // Enter closes it too, wherever the focus is.
    d->closeButton = new Fl_Return_Button(470, 265, 120, 25, "Schließen");
    d->closeButton->callback(cbClose);
    d->window->end();
    d->window->callback(cbClose);
    d->window->set_modal();
    return d;
}

} // namespace

std::string statusDetailsText(const FillerUi* ui)
{
    std::string text = ui->statusOutput->value();
    if (!ui->passedOverText.empty())
        text += (text.empty() ? "" : "\n\n") + ui->passedOverText;
    return text;
}

void showStatusDetails(FillerUi* ui)
{
    if (!s_details)
        s_details = buildDetails();
    s_details->buffer->text(statusDetailsText(ui).c_str());
    s_details->window->position(ui->window->x() + 100, ui->window->y() + 50);
    s_details->window->show();
    s_details->text->take_focus();
}

void hideStatusDetails()
{
    if (s_details)
        s_details->window->hide();
}
