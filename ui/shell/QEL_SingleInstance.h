// One running copy per user and data root: a local socket takes the place of the search for
// another main window by its class and title.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace qelui {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataRoot, QObject* parent = nullptr);

    // The socket name for this user and data root.
    static QString ServerName(const QString& dataRoot);

    // True when another copy answers; it has then been asked to come to the front and, with
    // a project file (absolute path), to load it.
    bool FindRunningInstance(const QString& projectFile = QString());

    // Starts answering later copies; each request emits activationRequested, or
    // projectRequested when it names a project file.
    bool Listen();

signals:
    void activationRequested();
    void projectRequested(const QString& file);

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace qelui
