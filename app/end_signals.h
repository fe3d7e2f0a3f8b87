// end_signals.h: SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal,
// Ctrl-C) as the window hears them.
#pragma once

class FillerUi;

// From here on the three signals reach ui through the event loop, at its
// next breath: during a run they end it as closing the window does (the
// copy in progress given up, every finished copy under its name, no
// temporary file left, exit status 0); at rest they end the program as they
// always did. On Windows the end of the session (a logout, a shutdown) is
// taken the same way: a hidden window of a thread of its own hears it, and
// answers it only once the run is over.
void catchEndSignals(FillerUi* ui);
// A run begins (true) or is over (false), its copies named: on Windows a
// session's end that is asked for meanwhile waits for it. Elsewhere nothing.
void sessionEndWaitsForRun(bool running);
