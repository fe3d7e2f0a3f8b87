// window_keys.h: the main window by keyboard alone.
#pragma once

class FillerUi;
class Fl_Widget;

// From here on, in g_ui's window (once; later windows of g_ui too): Tab and Shift+Tab walk the controls in
// reading order (top to bottom, left to right), Enter presses the focused
// button as space does, a click on the status field (or Enter or space
// while it has the focus) opens the status in full, and a focused output
// field shows it by its colour.
void useWindowKeys();

// The controls in reading order, as Tab walks them, into widgets (size at
// least 11); returns how many.
int readingOrder(FillerUi* ui, Fl_Widget** widgets, int size);
