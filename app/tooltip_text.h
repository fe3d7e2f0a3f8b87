// tooltip_text.h: a text made ready for an FLTK tooltip: lines that fit, and '@' shown as itself.
#pragma once

#include <functional>
#include <string>

// The width of the first length bytes of text, as the tooltip's font draws it.
typedef std::function<double(const char* text, int length)> MeasureText;

// text in lines no wider than width: broken at spaces where it can, else
// after a '/', else between two letters; the lines it has stay lines. FLTK
// wraps a tooltip at spaces alone, and a path wider than that leaves its box
// as wide as the path and as tall as though it were not. Every '@' is
// doubled, since FLTK would draw "@x" as a symbol.
std::string tooltipText(const std::string& text, double width, const MeasureText& measure);
