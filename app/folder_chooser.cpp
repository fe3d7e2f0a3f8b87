// folder_chooser.cpp: FLTK's directory chooser, made once and fitted to its German labels.
#include "folder_chooser.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/filename.H>

#include <cstring>

static Fl_File_Chooser* s_chooser = nullptr;

// The button of group or below whose label is the text label points at.
static Fl_Button* buttonLabelled(Fl_Group* group, const char* label)
{
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        if (child->label() == label && dynamic_cast<Fl_Button*>(child))
            return static_cast<Fl_Button*>(child);
        if (Fl_Group* inner = child->as_group())
            if (Fl_Button* found = buttonLabelled(inner, label))
                return found;
    }
    return nullptr;
}

// FLTK sizes "Cancel" and "OK" for English: "Abbrechen" runs over both
// edges of its button. Both grow to fit, the right edge kept.
static void fitButtons(Fl_Group* window)
{
    Fl_Button* cancel = buttonLabelled(window, fl_cancel);
    Fl_Button* ok = buttonLabelled(window, fl_ok);
    if (!cancel || !ok)
        return;
    fl_font(cancel->labelfont(), cancel->labelsize());
    int width = (int)fl_width(fl_cancel) + 24;
    if (width <= cancel->w())
        return;
    int right = cancel->x() + cancel->w();
    int gap = cancel->x() - (ok->x() + ok->w());
    cancel->resize(right - width, cancel->y(), width, cancel->h());
    ok->resize(cancel->x() - gap - ok->w(), ok->y(), ok->w(), ok->h());
}

char* chooseFolder(const char* message, const char* start, int relative)
{
    static char relativeName[FL_PATH_MAX];
    if (!s_chooser) {
        s_chooser = new Fl_File_Chooser(start && *start ? start : ".", "*",
                                        Fl_File_Chooser::CREATE | Fl_File_Chooser::DIRECTORY, message);
        fitButtons(s_chooser->newButton->window());
    } else {
        s_chooser->type(Fl_File_Chooser::CREATE | Fl_File_Chooser::DIRECTORY);
        s_chooser->filter("*");
        if (start && *start)
            s_chooser->value(start);
        s_chooser->label(message);
    }
    s_chooser->show();
    // A grab would keep the modal chooser from its events.
    Fl_Window* grab = Fl::grab();
    if (grab)
        Fl::grab(nullptr);
    while (s_chooser->shown())
        Fl::wait();
    if (grab)
        Fl::grab(grab);
    const char* chosen = s_chooser->value();
    if (!chosen)
        return nullptr;
    if (!relative)
        return const_cast<char*>(chosen);
    fl_filename_relative(relativeName, sizeof relativeName, chosen);
    return relativeName;
}
