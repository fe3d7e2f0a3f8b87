// german_locale.h: German locales for a test, made with localedef where the system has none.
#pragma once

#include <string>

// The German locale in UTF-8, as setlocale knows it.
extern const char* const kGermanLocale;
// The German locale in ISO-8859-1, whose texts are no UTF-8.
extern const char* const kGermanLatin1Locale;

// Makes the locale name ("de_DE.UTF-8", "de_DE.ISO-8859-1") one setlocale
// takes: the system's own where it is installed, else one that localedef
// made in a folder of the test's own, which LOCPATH then names. Returns "",
// or why it can't be had.
std::string provideLocale(const char* name);
