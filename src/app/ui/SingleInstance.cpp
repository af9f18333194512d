#include "app/ui/SingleInstance.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace veluna {

namespace {
constexpr int kConnectWait = 1000; // ms; a live instance answers the connect at once
constexpr QByteArrayView kReopen = "reopen\n";
constexpr QByteArrayView kShown = "shown\n";
} // namespace

SingleInstance::SingleInstance(QString folder, std::chrono::milliseconds answerWithin)
    : folder_(std::move(folder)), answerWithin_(answerWithin) {}
SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::claim() {
    QString path = folder_ + "/" + socketName;
    if (path.toLocal8Bit().size() > 107) {
        error_ = "the socket path is too long: " + path;
        return Outcome::failed;
    }
    QLockFile lock(folder_ + "/app.lock");
    if (!lock.tryLock(5000)) {
        error_ = "could not take " + lock.fileName();
        return Outcome::failed;
    }
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kConnectWait)) {
        lock.unlock(); // the running instance is found; other launches need not wait for its answer
        probe.write(kReopen.data(), kReopen.size());
        probe.waitForBytesWritten(kConnectWait);
        // Its answer comes once its event loop has shown the console.
        QElapsedTimer waited;
        waited.start();
        while (!probe.canReadLine() && waited.elapsed() < answerWithin_.count() &&
               probe.state() == QLocalSocket::ConnectedState)
            probe.waitForReadyRead(int(std::max<qint64>(1, answerWithin_.count() - waited.elapsed())));
        const bool shown = probe.canReadLine() && probe.readLine() == kShown;
        probe.abort();
        if (shown) return Outcome::handedOver;
        error_ = "Veluna is running but does not answer";
        return Outcome::failed;
    }
    // Nobody answers: what is left at the path is a stale socket.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        error_ = server_->errorString();
        server_.reset();
        return Outcome::failed;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                // One short request; anything longer is not ours.
                if (peer->bytesAvailable() > 64) return peer->abort();
                if (!peer->canReadLine()) return;
                if (peer->readLine() != kReopen) return peer->abort();
                if (reopen) reopen();
                peer->write(kShown.data(), kShown.size());
                peer->disconnectFromServer();
            });
        }
    });
    return Outcome::first;
}

} // namespace veluna
