#pragma once
// One application per user: the first launch listens on a local socket in the user's private
// runtime folder; a later launch asks it to show its console and ends once it has answered.

#include <chrono>
#include <functional>
#include <memory>

#include <QString>

class QLocalServer;
class QLockFile;

namespace veluna {

class SingleInstance {
public:
    enum class Outcome { first, handedOver, failed };

    // `folder` must exist and be private to the user (mode 0700). A later launch waits
    // `answerWithin` for the running one to show its console (it may still be starting).
    explicit SingleInstance(QString folder,
                            std::chrono::milliseconds answerWithin = std::chrono::seconds(20));
    ~SingleInstance();

    // Becomes the instance, or hands over to the running one. A lock is held from the connection
    // attempt to the listening, so two launches at the same moment cannot both become the instance.
    // A running instance that takes the request but does not answer it is a failure.
    Outcome claim();
    const QString& error() const { return error_; }

    // Runs on the main thread when a later launch asks for the console.
    std::function<void()> reopen;

    static constexpr const char* socketName = "app.sock";

private:
    QString folder_;
    std::chrono::milliseconds answerWithin_;
    QString error_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace veluna
