#include "QEL_SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <memory>

namespace qelui {

namespace {
constexpr int kConnectTimeoutMs = 500;
constexpr qint64 kMaxRequest = 64 * 1024;  // a path, with room to spare
// A request is one line: "activate", or "open" and a tab and a UTF-8 path.
constexpr char kActivate[] = "activate\n";
constexpr char kOpen[] = "open\t";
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

bool SingleInstance::FindRunningInstance(const QString& projectFile) {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    if (projectFile.isEmpty())
        socket.write(kActivate);
    else
        socket.write(QByteArray(kOpen) + projectFile.toUtf8() + '\n');
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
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
            // The request is acted on once its line is whole; a silent or overlong one only
            // brings the window to the front.
            auto handled = std::make_shared<bool>(false);
            const auto act = [this, socket, handled] {
                if (*handled) return;
                const QByteArray data = socket->peek(kMaxRequest);
                const qsizetype end = data.indexOf('\n');
                const bool closed = socket->state() != QLocalSocket::ConnectedState;
                if (end < 0 && !closed && data.size() < kMaxRequest) return;
                *handled = true;
                const QByteArray line = end < 0 ? data : data.left(end);
                socket->abort();
                // Loading a project runs a search that lets events through: it must not run
                // inside the socket's own signal.
                if (line.startsWith(kOpen) && line.size() > qsizetype(sizeof(kOpen) - 1)) {
                    const QString file = QString::fromUtf8(line.mid(sizeof(kOpen) - 1));
                    QTimer::singleShot(0, this, [this, file] { emit projectRequested(file); });
                } else {
                    QTimer::singleShot(0, this, [this] { emit activationRequested(); });
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, act);
            connect(socket, &QLocalSocket::disconnected, this, act);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0) act();
        }
    });
    return true;
}

}  // namespace qelui
