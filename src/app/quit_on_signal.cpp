/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop: the handler only writes a byte
 * to one end of a socket pair, and a QSocketNotifier on the other end drains it and runs `quit` on
 * the context's thread.
 */
#include "app/quit_on_signal.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>

#include "app/app_log.h"

namespace talonyx {

namespace {
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

bool QuitOnTerminationSignals(QObject* context, std::function<void()> quit) {
    // The pair is made once; a later call reuses it and adds another notifier.
    if (g_signalPipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0) {
        qCWarning(lcApp) << "termination signals cannot be caught; they end the program at once";
        return false;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit = std::move(quit)] {
        char buffer[16];
        // Drains until the non-blocking socket is empty, so signals arriving together cost one
        // wake-up.
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        qCInfo(lcApp) << "termination signal: ending the program";
        quit();
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

} // namespace talonyx
