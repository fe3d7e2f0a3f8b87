// window_system_win32.cpp: what the window does Windows' own way: paths, stamps, the icon resource.
#include "window_system.h"

#include "resource_ids.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

const bool kWindowsPaths = true;
const char* const kFileSystemsLabel = "Arbeitsplatz";

uint32_t eventStampMillis()
{
    return (uint32_t)fl_msg.time;
}

// The icon resource in the size the system metric names; null without it.
static HICON loadIcon(int widthMetric, int heightMetric)
{
    return (HICON)LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KALVORIN_ICON),
                             IMAGE_ICON, GetSystemMetrics(widthMetric),
                             GetSystemMetrics(heightMetric), 0);
}

// The resource's picture drawn for each size replaces the 48-pixel one, so
// that the title bar, the task bar and Explorer show the same; FLTK copies
// the icons, so the loaded ones go at once.
void useResourceIcon(Fl_Window* window)
{
    HICON bigIcon = loadIcon(SM_CXICON, SM_CYICON);
    HICON smallIcon = loadIcon(SM_CXSMICON, SM_CYSMICON);
    if (bigIcon && smallIcon) {
        Fl_Window::default_icons(bigIcon, smallIcon);
        window->icons(bigIcon, smallIcon);
    }
    if (bigIcon)
        DestroyIcon(bigIcon);
    if (smallIcon)
        DestroyIcon(smallIcon);
}
