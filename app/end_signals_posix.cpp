// end_signals_posix.cpp: a signal that ends the session is an abort of the run, not a death in the middle of it.
#include "end_signals.h"

#include "filler_ui.h"

#include <FL/Fl.H>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

static int s_signalPipe[2] = {-1, -1};

// All a handler may do: the signal's number into the pipe, errno kept. A
// full pipe drops it; one waiting there is enough.
static void onSignal(int sig)
{
    int saved = errno;
    unsigned char number = (unsigned char)sig;
    ssize_t written = write(s_signalPipe[1], &number, 1);
    (void)written;
    errno = saved;
}

static void cbSignalArrived(int fd, void* data)
{
    unsigned char number;
    while (read(fd, &number, 1) == 1)
        static_cast<FillerUi*>(data)->onEndSignal(number);
}

void catchEndSignals(FillerUi* ui)
{
    if (pipe(s_signalPipe) != 0)
        return;
    for (int fd : s_signalPipe) {
        fcntl(fd, F_SETFL, O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    Fl::add_fd(s_signalPipe[0], FL_READ, cbSignalArrived, ui);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &action, nullptr);
}

void sessionEndWaitsForRun(bool)
{
}
