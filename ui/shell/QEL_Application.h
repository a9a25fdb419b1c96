// The application object: a window action that runs out of memory ends in a message box
// instead of ending the program.
#pragma once

#include <QApplication>

namespace qelui {

class QelApplication : public QApplication {
    Q_OBJECT
public:
    QelApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qelui
