#include "app/ui/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace veluna {

namespace {
constexpr int kConnectWait = 1000; // ms; a live instance answers the connect at once
constexpr QByteArrayView kReopen = "reopen\n";
} // namespace

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {}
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
        probe.write(kReopen.data(), kReopen.size());
        probe.waitForBytesWritten(kConnectWait);
        probe.disconnectFromServer();
        return Outcome::handedOver;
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
                if (peer->readLine() == kReopen && reopen) reopen();
                peer->disconnectFromServer();
            });
        }
    });
    return Outcome::first;
}

} // namespace veluna
