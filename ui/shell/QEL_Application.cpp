#include "QEL_Application.h"

#include <QMessageBox>
#include <new>

namespace qelui {

bool QelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        // The handler's work is lost, but what it had not yet replaced is intact.
        QMessageBox::warning(activeWindow(), QStringLiteral("QEL"),
                             QStringLiteral("Not enough memory to finish this command. "
                                            "Narrow the search and try again."));
        return false;
    }
}

}  // namespace qelui
