// start_link.cpp: opens a shortcut (.lnk) as Explorer does when it is
// clicked, and waits for the program: its target is started in the link's
// working folder with the link's arguments. Prints the target and the
// working folder as UTF-8 lines and exits with the program's exit status;
// 100 when the link can't be read or its program not started. Wine's
// "start /wait" returns at once for a .lnk, so the tests start it with this.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>

static void printUtf8(const wchar_t* text)
{
    char utf8[4 * MAX_PATH];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr) > 0)
        printf("%s\n", utf8);
}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: start_link LINK.lnk\n");
        return 100;
    }
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = L"", folder[MAX_PATH] = L"", arguments[1024] = L"";
    bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, (void**)&link))
                && SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))
                && SUCCEEDED(file->Load(argv[1], STGM_READ))
                && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0))
                && SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH))
                && SUCCEEDED(link->GetArguments(arguments, 1024));
    if (file)
        file->Release();
    if (link)
        link->Release();
    if (!read || !target[0]) {
        fprintf(stderr, "start_link: can't read the link\n");
        return 100;
    }
    printUtf8(target);
    printUtf8(folder);
    fflush(stdout);

    wchar_t commandLine[MAX_PATH + 1024 + 4];
    swprintf(commandLine, sizeof commandLine / sizeof commandLine[0], L"\"%ls\" %ls", target,
             arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(target, commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                        folder[0] ? folder : nullptr, &startup, &process)) {
        fprintf(stderr, "start_link: can't start the link's program (error %lu)\n", GetLastError());
        return 100;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 100;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return (int)status;
}
