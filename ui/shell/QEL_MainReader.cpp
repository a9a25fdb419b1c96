// The main window's side of the text reader.
#include "QEL_Main.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_TextReaderPage.h"

namespace qelui {

void MainWindow::ToolButton_TextReaderClick() {
    // The reader opens on the displayed matrix; before one is displayed there is nothing to read.
    if (!viewPage_->MatrixViewFilled() || state_.SearchRunning) return;
    SelectPage(tabTextReader_);
    qobject_cast<TextReaderPage*>(tabTextReader_)->OpenTextReader();
}

}  // namespace qelui
