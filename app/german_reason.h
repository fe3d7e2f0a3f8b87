// german_reason.h: why a call failed, in German, for the window's status texts.
#pragma once

#include "fill_view.h"

#include <cstddef>

// The reason errno err stands for: a German text of the program's own for
// the reasons a fill can meet, the system's own text for any other.
const char* germanReason(int err);

// Why a file was passed over, for the list of them: "Zielname zu lang",
// "nicht zu öffnen (Keine Berechtigung)".
void describePassOver(PassOverReason reason, int err, char* text, size_t size);
