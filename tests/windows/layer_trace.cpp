// layer_trace.cpp: the import table entries of two Win32 calls pointed at a tracing stand-in.
#include "layer_trace.h"

#include <windows.h>

// The program's import table entries, as the linker names them.
extern "C" {
extern BOOL(WINAPI* __imp_FlushFileBuffers)(HANDLE);
extern BOOL(WINAPI* __imp_MoveFileExW)(LPCWSTR, LPCWSTR, DWORD);
}

namespace {

LayerTrace* s_trace = nullptr;
BOOL(WINAPI* s_realFlush)(HANDLE) = nullptr;
BOOL(WINAPI* s_realMove)(LPCWSTR, LPCWSTR, DWORD) = nullptr;

std::string tracedPath(const wchar_t* path)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, &text[0], bytes, nullptr, nullptr);
    text.resize(strlen(text.c_str()));
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text.rfind("//?/", 0) == 0)
        text.erase(0, 4);
    return text;
}

BOOL WINAPI tracedFlush(HANDLE file)
{
    wchar_t path[MAX_PATH * 2];
    DWORD length = GetFinalPathNameByHandleW(file, path, sizeof path / sizeof path[0],
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (s_trace)
        s_trace->events.push_back("flush " + (length > 0 ? tracedPath(path) : std::string("?")));
    return s_realFlush(file);
}

BOOL WINAPI tracedMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (s_trace)
        s_trace->events.push_back("move " + tracedPath(from) + " -> " + tracedPath(to));
    return s_realMove(from, to, flags);
}

// Points the import table entry at to; returns what it pointed at before.
template <typename Fn>
bool repoint(Fn* entry, Fn to, Fn* before)
{
    DWORD protection;
    if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection))
        return false;
    if (before)
        *before = *entry;
    *entry = to;
    VirtualProtect(entry, sizeof *entry, protection, &protection);
    return true;
}

} // namespace

LayerTrace::LayerTrace()
{
    if (s_trace) {
        failure = "a trace is already on";
        return;
    }
    if (!repoint(&__imp_FlushFileBuffers, tracedFlush, &s_realFlush)
        || !repoint(&__imp_MoveFileExW, tracedMove, &s_realMove)) {
        failure = "the import table can't be changed: error " + std::to_string(GetLastError());
        return;
    }
    s_trace = this;
}

LayerTrace::~LayerTrace()
{
    if (s_trace != this)
        return;
    repoint(&__imp_FlushFileBuffers, s_realFlush, static_cast<decltype(s_realFlush)*>(nullptr));
    repoint(&__imp_MoveFileExW, s_realMove, static_cast<decltype(s_realMove)*>(nullptr));
    s_trace = nullptr;
}
