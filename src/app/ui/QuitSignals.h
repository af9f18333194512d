#pragma once
// SIGTERM, SIGINT and SIGHUP end the application as its Quit command does, so that the displays are
// restored before the process goes (a signal's default action would leave a mode on trial, a powered
// off display or a virtual display behind). The handler only writes a byte to a pipe; the quitting
// runs on the main thread when the event loop reads it, so a signal that comes while the
// application is still starting waits for its event loop. One instance per process.

#include <functional>

class QSocketNotifier;

namespace veluna {

class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or a handler could not be set up (the defaults then stay).
    bool installed() const { return notifier_ != nullptr; }
    // Whether a signal came that the event loop has not read yet.
    bool requested() const;

private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace veluna
