/*
 * Carries a signal from its handler to the event loop over a socket pair. The descriptors are
 * file-level because a signal handler gets no object pointer.
 */
#include "app/ui/QuitSignals.h"

#include <array>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace veluna {

namespace {
constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};
int writeEnd = -1, readEnd = -1;

void onSignal(int) {
    char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a pending quit.
    [[maybe_unused]] auto written = ::write(writeEnd, &byte, 1);
}
} // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    int ends[2];
    // Non-blocking matters at both ends: the handler cannot stall on a full buffer, and the drain
    // loop ends once the buffer is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
    readEnd = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
        char bytes[16];
        // Emptied before quitting, so signals that came close together cause one call.
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        if (quit_) quit_();
    });
}

bool QuitSignals::requested() const {
    char byte = 0;
    // MSG_PEEK leaves the byte in place, so the notifier still fires for it.
    return notifier_ && ::recv(readEnd, &byte, 1, MSG_PEEK) == 1;
}

QuitSignals::~QuitSignals() {
    if (!notifier_) return;
    // The defaults return first, so that no handler writes to a closed descriptor.
    for (int signal : kSignals)
        std::signal(signal, SIG_DFL);
    delete notifier_;
    ::close(readEnd);
    ::close(writeEnd);
    readEnd = writeEnd = -1;
}

} // namespace veluna
