// german_locale.h: a German locale for a test, made with localedef where the system has none.
#pragma once

#include <string>

// The name setlocale knows the German locale by once this returned "":
// the system's own where one is installed, else one that localedef made in a
// folder of the test's own, which LOCPATH then names. Otherwise why not.
extern const char* const kGermanLocale;
std::string provideGermanLocale();
