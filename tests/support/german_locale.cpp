// german_locale.cpp: German locales for a test, made with localedef where the system has none.
#include "german_locale.h"

#include "test_files.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

const char* const kGermanLocale = "de_DE.UTF-8";
const char* const kGermanLatin1Locale = "de_DE.ISO-8859-1";

static bool localeKnown(const char* name)
{
    locale_t locale = newlocale(LC_ALL_MASK, name, (locale_t)0);
    if (locale == (locale_t)0)
        return false;
    freelocale(locale);
    return true;
}

std::string provideLocale(const char* name)
{
    if (localeKnown(name))
        return "";
    // Lives as long as the test process; localedef takes about a second.
    static TempDir folder;
    std::string locale = name;
    size_t dot = locale.find('.');
    std::string command = "localedef -i " + locale.substr(0, dot) + " -f " + locale.substr(dot + 1)
        + " '" + folder.path() + "/" + locale + "' >/dev/null 2>&1";
    if (system(command.c_str()) != 0)
        return "localedef could not make " + locale + " (the package locales brings its sources)";
    // glibc looks in LOCPATH first, then in its own folder.
    setenv("LOCPATH", folder.path().c_str(), 1);
    if (!localeKnown(name))
        return locale + " made by localedef, but setlocale does not take it";
    return "";
}
