#include "QEL_SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace qelui {

namespace {
constexpr int kConnectTimeoutMs = 500;
constexpr char kActivate[] = "activate\n";
}  // namespace

SingleInstance::SingleInstance(const QString& dataRoot, QObject* parent)
    : QObject(parent), name_(ServerName(dataRoot)) {}

QString SingleInstance::ServerName(const QString& dataRoot) {
    const QByteArray root = QDir(dataRoot).absolutePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("qel-%1-%2")
        .arg(static_cast<qulonglong>(::getuid()))
        .arg(QString::fromLatin1(hash.left(16)));
}

bool SingleInstance::FindRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.abort();  // nothing to wait for: the running copy acts on the connection itself
    return true;
}

bool SingleInstance::Listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A copy that crashed leaves its socket file behind; nobody answered on it above.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit activationRequested();
        }
    });
    return true;
}

}  // namespace qelui
