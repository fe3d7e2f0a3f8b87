// fill_settings.cpp: the one set of a run's settings.
#include "fill_settings.h"

FillSettings g_fillSettings;
