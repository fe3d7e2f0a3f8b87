// clipboard_text.cpp: the Windows clipboard for the tests under Wine: the
// text a person copied out of the window, as UTF-8 on standard output.
//   clipboard_text --clear   empties the clipboard
//   clipboard_text --wait    waits up to 1 s for text on it, then prints it
#include <windows.h>

#include <cstdio>
#include <cstring>

static int clearClipboard()
{
    if (!OpenClipboard(nullptr))
        return 1;
    BOOL emptied = EmptyClipboard();
    CloseClipboard();
    return emptied ? 0 : 1;
}

// Prints the clipboard's text; 1 when there is none.
static int printText()
{
    if (!OpenClipboard(nullptr))
        return 1;
    int result = 1;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (text) {
        static char utf8[65536];
        int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        if (bytes > 0) {
            fwrite(utf8, 1, (size_t)bytes - 1, stdout);
            result = 0;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return result;
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "--clear") == 0)
        return clearClipboard();
    if (argc != 2 || strcmp(argv[1], "--wait") != 0) {
        fprintf(stderr, "usage: clipboard_text --clear | --wait\n");
        return 2;
    }
    for (int tries = 0; tries < 50; ++tries) {
        if (IsClipboardFormatAvailable(CF_UNICODETEXT))
            return printText();
        Sleep(20);
    }
    fprintf(stderr, "clipboard_text: no text on the clipboard within 1 s\n");
    return 1;
}
