// click_twice.cpp: two clicks of the first mouse button at a point of a
// window, the second GAP milliseconds after the first by the X server's own
// clock: the server holds the second press for GAP ms before it takes it
// (XTest's delay), so a busy machine can't stretch the gap as a sleeping
// client would. libXtst comes with xdotool; its headers need not.
//   click_twice WINDOW-ID X Y GAP-MS
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

typedef int (*FakeMotion)(Display*, int screen, int x, int y, unsigned long delay);
typedef int (*FakeButton)(Display*, unsigned int button, Bool press, unsigned long delay);

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s WINDOW-ID X Y GAP-MS\n", argv[0]);
        return 2;
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    FakeMotion motion = xtst ? (FakeMotion)dlsym(xtst, "XTestFakeMotionEvent") : nullptr;
    FakeButton button = xtst ? (FakeButton)dlsym(xtst, "XTestFakeButtonEvent") : nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!motion || !button || !display) {
        fprintf(stderr, "%s: no display or no libXtst.so.6\n", argv[0]);
        return 1;
    }
    Window window = (Window)strtoul(argv[1], nullptr, 0), child;
    int x, y;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), atoi(argv[2]), atoi(argv[3]), &x, &y,
                          &child);
    unsigned long gap = strtoul(argv[4], nullptr, 10);
    motion(display, DefaultScreen(display), x, y, 0);
    button(display, 1, True, 0);
    button(display, 1, False, 0);
    button(display, 1, True, gap);
    button(display, 1, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
