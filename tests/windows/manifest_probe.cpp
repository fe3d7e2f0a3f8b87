// manifest_probe.cpp: a program built with the application manifest, as the
// window is on Windows: the manifest is embedded and Windows applies it.
#include <windows.h>

#include <cstdio>

// Exits 0 when the manifest is there and the ANSI code page is UTF-8.
int main()
{
    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!manifest || SizeofResource(nullptr, manifest) == 0) {
        printf("manifest_probe: no manifest resource\n");
        return 1;
    }
    if (GetACP() != CP_UTF8) {
        printf("manifest_probe: the ANSI code page is %u, not UTF-8\n", GetACP());
        return 1;
    }
    printf("manifest_probe: manifest embedded, ANSI code page UTF-8\n");
    return 0;
}
