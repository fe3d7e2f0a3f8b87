// tooltip_text.cpp: a text made ready for an FLTK tooltip: lines that fit, and '@' shown as itself.
#include "tooltip_text.h"

// Whether byte c begins a letter (is no continuation byte of UTF-8).
static bool beginsLetter(char c)
{
    return ((unsigned char)c & 0xC0) != 0x80;
}

// How many bytes of word, at least one letter, fit width: up to the last
// '/' that fits, else as many whole letters as fit.
static size_t fittingPart(const std::string& word, double width, const MeasureText& measure)
{
    size_t fits = 0, slash = 0;
    for (size_t end = 1; end <= word.size(); ++end) {
        if (end < word.size() && !beginsLetter(word[end]))
            continue;
        if (fits > 0 && measure(word.data(), (int)end) > width)
            break;
        fits = end;
        if (word[end - 1] == '/')
            slash = end;
    }
    return slash > 0 && fits < word.size() ? slash : fits;
}

// One line of text (no '\n') in lines no wider than width.
static std::string wrapLine(const std::string& text, double width, const MeasureText& measure)
{
    std::string wrapped, line;
    size_t at = 0;
    while (at <= text.size()) {
        size_t space = text.find(' ', at);
        std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() + 1 : space + 1;
        std::string joined = line.empty() ? word : line + " " + word;
        if (measure(joined.data(), (int)joined.size()) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty())
            wrapped += line + "\n";
        // A word wider than a line goes in pieces.
        while (measure(word.data(), (int)word.size()) > width) {
            size_t part = fittingPart(word, width, measure);
            wrapped += word.substr(0, part) + "\n";
            word.erase(0, part);
        }
        line = word;
    }
    return wrapped + line;
}

std::string tooltipText(const std::string& text, double width, const MeasureText& measure)
{
    std::string wrapped;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (at > 0)
            wrapped += '\n';
        wrapped += wrapLine(text.substr(at, end - at), width, measure);
        at = end + 1;
    }
    std::string shown;
    for (char c : wrapped) {
        shown += c;
        if (c == '@')
            shown += '@';
    }
    return shown;
}
