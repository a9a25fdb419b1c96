// The main window's project commands: save, load and the conversion at start-up.
#include "QEL_Main.h"

namespace qelui {

void TForm1::ToolButton_SaveProjectClick() {
    ToolNotAvailable(QStringLiteral("Save a project"));
}

void TForm1::ToolButton_LoadProjectClick() {
    ToolNotAvailable(QStringLiteral("Load a project"));
}

}  // namespace qelui
