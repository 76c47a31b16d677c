/*
 * Turns a termination signal into an ordinary close of the window: the handler writes one byte to
 * a socket pair, and a notifier in the event loop reads it and calls close(), which must not run
 * inside a signal handler.
 */
#include "TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef Q_OS_UNIX
namespace {

// The handler only writes a byte into this pair; the event loop reads it.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
    (void)written;
}

} // namespace

void CloseOnTerminationSignals(QWidget* window)
{
    // A second call finds the pair open and changes nothing.
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, window);
    QPointer<QWidget> target(window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [target] {
        // An unread byte would keep the notifier firing.
        char byte = 0;
        const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
        (void)read;
        if (target)
            target->close();
    });
    // Handlers go in last, once the pair they write to exists.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
#else
void CloseOnTerminationSignals(QWidget*) {}
#endif

} // namespace platform
