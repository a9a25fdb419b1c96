/*
 * Turns the data-root choice into an absolute folder path: qel::ResolveDataRoot gets the program's
 * folder with a trailing '/' and the value given on the command line.
 */
#include "QEL_StartUp.h"

#include <QCoreApplication>
#include <QDir>

#include "corpus/DataRoot.h"

namespace qelui {

QString ResolveDataRoot(const QString& commandLineRoot) {
    const std::string root = qel::ResolveDataRoot(
        QCoreApplication::applicationDirPath().toStdString() + '/', commandLineRoot.toStdString());
    return QDir(QString::fromStdString(root)).absolutePath();
}

}  // namespace qelui
