// german_reason.h: why a call failed, in German, for the window's status texts.
#pragma once

// The reason errno err stands for: a German text of the program's own for
// the reasons a fill can meet, the system's own text for any other.
const char* germanReason(int err);
