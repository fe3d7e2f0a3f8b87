// end_hints.h: what the window's error endings go on with, as the tests expect them.
#pragma once

#include <string>

// What the window's errors end with: what the user can do.
const std::string kSourceHint = ". Quelle wieder anschließen oder aus der Liste entfernen.";
const std::string kWriteHint = ". Zielmedium prüfen und „nochmal“ drücken.";
const std::string kGoneHint = ". Zielmedium wieder einstecken und „nochmal“ drücken.";
const std::string kUnreachableHint = ". Ziel prüfen oder ein anderes wählen.";
const std::string kPermissionHint = ". Ein Ziel wählen, in dem geschrieben werden darf.";
const std::string kReadOnlyHint = ". Schreibschutz aufheben oder ein anderes Ziel wählen.";
const std::string kBusyHint = ". Warten, bis es fertig ist, oder ein anderes Ziel wählen.";
const std::string kShortHint = ". Andere Programme schließen und „nochmal“ drücken.";
