// manifest_probe.cpp: a program built with the resources of the window's
// .exe: the manifest is embedded and Windows applies it, and the icon loads
// in the sizes the window asks for.
#include "resource_ids.h"

#include <windows.h>

#include <cstdio>
#include <initializer_list>

// Exits 0 when the manifest is there, the ANSI code page is UTF-8 and the
// icon loads at the title bar's and the task bar's sizes.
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
    for (int metric : {SM_CXSMICON, SM_CXICON}) {
        int size = GetSystemMetrics(metric);
        HICON icon = (HICON)LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KALVORIN_ICON),
                                       IMAGE_ICON, size, size, 0);
        if (!icon) {
            printf("manifest_probe: no icon of %d pixels in the resources\n", size);
            return 1;
        }
        DestroyIcon(icon);
    }
    printf("manifest_probe: manifest embedded, ANSI code page UTF-8, icon loads\n");
    return 0;
}
