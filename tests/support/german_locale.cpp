// german_locale.cpp: a German locale for a test, made with localedef where the system has none.
#include "german_locale.h"

#include "test_files.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

const char* const kGermanLocale = "de_DE.UTF-8";

static bool localeKnown()
{
    locale_t german = newlocale(LC_ALL_MASK, kGermanLocale, (locale_t)0);
    if (german == (locale_t)0)
        return false;
    freelocale(german);
    return true;
}

std::string provideGermanLocale()
{
    if (localeKnown())
        return "";
    // Lives as long as the test process; localedef takes about a second.
    static TempDir folder;
    std::string command = "localedef -i de_DE -f UTF-8 '" + folder.path() + "/" + kGermanLocale
        + "' >/dev/null 2>&1";
    if (system(command.c_str()) != 0)
        return "localedef could not make " + std::string(kGermanLocale)
            + " (the package locales brings its sources)";
    setenv("LOCPATH", folder.path().c_str(), 1);
    if (!localeKnown())
        return std::string(kGermanLocale) + " made by localedef, but setlocale does not take it";
    return "";
}
