// end_signals.h: SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal,
// Ctrl-C) as the window hears them.
#pragma once

class FillerUi;

// From here on the three signals reach ui through the event loop, at its
// next breath: during a run they end it as closing the window does (the
// copy in progress finished, every finished copy under its name, no
// temporary file left, exit status 0); at rest they end the program as they
// always did. On Windows, whose session end is no signal, nothing.
void catchEndSignals(FillerUi* ui);
