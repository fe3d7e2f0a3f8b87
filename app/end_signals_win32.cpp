// end_signals_win32.cpp: the end of a Windows session is an abort of the run, answered once it is over.
#include "end_signals.h"

#include "filler_ui.h"

#include <FL/x.H>

#include <process.h>
#include <windows.h>

// Windows may end the process once every top-level window has answered
// WM_QUERYENDSESSION; FLTK's answers at once, so this hidden one closes the
// main window as its close box does and answers once the run is over.
static FillerUi* s_ui = nullptr;
static HWND s_mainWindow = nullptr;  // taken when a run begins, on the window's thread
static HANDLE s_atRest = nullptr;    // set while no run goes

static LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYENDSESSION && WaitForSingleObject(s_atRest, 0) == WAIT_TIMEOUT) {
        PostMessageW(s_mainWindow, WM_CLOSE, 0, 0);
        WaitForSingleObject(s_atRest, INFINITE);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static unsigned __stdcall hearSessionEnd(void*)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = onSessionMessage;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"mp3KalvorinSession";
    if (!RegisterClassW(&windowClass)
        || !CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, windowClass.hInstance, nullptr))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

void catchEndSignals(FillerUi* ui)
{
    s_ui = ui;
    s_atRest = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (!s_atRest)
        return;
    uintptr_t thread = _beginthreadex(nullptr, 0, hearSessionEnd, nullptr, 0, nullptr);
    if (thread)
        CloseHandle((HANDLE)thread);
}

void sessionEndWaitsForRun(bool running)
{
    if (!s_atRest)
        return;
    if (running) {
        s_mainWindow = fl_xid(s_ui->window);
        ResetEvent(s_atRest);
    } else {
        SetEvent(s_atRest);
    }
}
