// The main window's side of the text reader.
#include "QEL_Main.h"

namespace qelui {

void TForm1::ToolButton_TextReaderClick() {
    ToolNotAvailable(QStringLiteral("Text Reader"));
}

}  // namespace qelui
