/*
 * Picks the data root: the command-line value, else the QEL_DATA_ROOT environment variable, else
 * the program's folder, made absolute.
 */
#include "QEL_StartUp.h"

#include <QCoreApplication>
#include <QDir>

namespace qelui {

QString ResolveDataRoot(const QString& commandLineRoot) {
    QString root = commandLineRoot;
    if (root.isEmpty()) root = qEnvironmentVariable("QEL_DATA_ROOT");
    if (root.isEmpty()) root = QCoreApplication::applicationDirPath();
    return QDir(root).absolutePath();
}

}  // namespace qelui
