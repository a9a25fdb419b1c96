// The "Matrix View" page: the displayed matrix letter by letter, its row references, the
// title, author, skip and split edits, the cell information and the verse of the selected
// cell; and the matrix picture export.
#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>

#include "QEL_AppState.h"
#include "QEL_DisplayedMatrix.h"
#include "QEL_MatrixGrid.h"
#include "matrix/MatrixDisplay.h"

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;

namespace qelui {

class GridArea;
class ReferenceColumn;

class MatrixViewPage : public QWidget {
    Q_OBJECT
public:
    explicit MatrixViewPage(AppState& state, QWidget* parent = nullptr);
    ~MatrixViewPage() override;

    // "Display matrix": matrix e (of the current MasterWord) laid out with its own skip and
    // split, the centre cell selected. False (nothing changes) unless a matrix is selected.
    bool Display(std::int32_t e);
    // "Refresh": the same matrix with the skip spin edit's value.
    void Button_RefreshMatrixClick();
    void JvSpinEdit_MatrixSplitChange(int split);
    // Double click: centres the view on the current cell and selects it.
    void JvStringGridDblClick();
    // The grid's mouse-over: the hint of the word under (column, row).
    void JvStringGridMouseMove(int column, int row);
    QString GridHint() const { return gridHint_; }

    // The pop-up menu's commands; the colour and font choices come from their dialogs in the
    // *Click handlers and are applied by the Apply* functions.
    void PopupMenu_MatrixPopup();
    void ApplyMatrixFont(const QFont& font);
    void PM_RestoreDefaultFontClick();
    void ApplyCellColour(std::int32_t colour);
    void ApplyFontColour(std::int32_t colour);
    void ApplyMatrixColour(std::int32_t colour);
    void PM_RestoreDefaultColorClick();
    void PM_SendTermClick();

    // The Settings ▸ Matrix items changed.
    void SettingsChanged();
    // "New search": empty view, split 1, skip 0, no title.
    void NewSearch();

    // Export matrix. Kinds: "bmp" writes stem.bmp and stem.jpg; "png" and "svg" one file each.
    // The picture is the one MatrixPicture() returns; SVG draws the same picture as vectors.
    [[nodiscard]] bool ExportMatrixFiles(const QString& folder, const QString& stem,
                                         const QString& kind, QStringList& written, QString& error);
    // File › "Export matrix": asks for a file, writes it, reports a file it could not write.
    void MM_File_ExportMatrixClick();
    // Writes the picture the dialog asked for: filter 0 BMP and JPEG, 1 PNG, 2 SVG, unless the
    // file name ends in one of those extensions. A file that cannot be written is named in a
    // message box (false).
    bool ExportMatrixToFile(const QString& file, int filterIndex);
    QImage MatrixPicture() const;
    // The title, author, skip and font of the exported pictures.
    qelrender::MatrixExportTexts ExportTexts() const;
    // The title edit's text: the exports' file names.
    QString MatrixTitle() const;

    // The matrix on display, its colours, title and selected cell, for the pages that show
    // something of it.
    const DisplayedMatrix& Displayed() const { return *displayed_; }
    bool MatrixViewFilled() const { return displayed_->Filled(); }
    // The displayed matrix's record with the colours chosen here.
    const qel::T_MS_MATCHES& DisplayedRecord() const { return matrix_; }
    std::int32_t MatrixColour() const { return settings_.MatrixColour; }
    QString MatrixAuthor() const;
    void SetMatrixTitle(const QString& title);
    void SetMatrixAuthor(const QString& author);
    const qel::MatrixDisplay& Shown() const { return displayed_->Layout(); }
    const qel::MatrixViewSettings& ViewSettings() const { return settings_; }
    MatrixGrid* Grid() const { return JvStringGrid; }

signals:
    // A matrix was displayed or refreshed: the commands that need one may be enabled.
    void matrixShown();
    // "Send term to ELS search": a transliteration (current scheme) and its translation.
    void termSent(const QString& transliteration, const QString& translation);

private:
    void BuildLayout();
    void BuildPopupMenu();
    void FillView(std::int32_t number, std::int32_t skip);
    void JvStringGridSelectCell(int column, int row);
    void ApplyLook();
    void ClearCellTexts();
    bool CurrentCellInWindow() const;
    std::int32_t CurrentWord() const;

    void KeepColours(std::int32_t w);

    AppState& state_;
    qel::T_MS_MATCHES matrix_;  // the displayed matrix with the colours chosen in the view
    DisplayedMatrix* displayed_ = nullptr;
    qel::MatrixViewSettings settings_;
    QFont matrixFont_;
    bool gridFilled_ = false;
    QString gridHint_;

    GridArea* gridArea_ = nullptr;
    MatrixGrid* JvStringGrid = nullptr;
    ReferenceColumn* JvStringGrid_Ref = nullptr;
    QLineEdit* JvEdit_MatrixTitle = nullptr;
    QLineEdit* JvEdit_MatrixAuthor = nullptr;
    QSpinBox* JvSpinEdit_MatrixSkip = nullptr;
    QSpinBox* JvSpinEdit_MatrixSplit = nullptr;
    QPushButton* Button_RefreshMatrix = nullptr;
    QTextEdit* RichEdit_MatrixCellInfo = nullptr;
    QLineEdit* JvEdit_VerseRef = nullptr;
    QPlainTextEdit* Memo_Hebrew = nullptr;
    QPlainTextEdit* Memo_Translation = nullptr;
    QMenu* PopupMenu_Matrix = nullptr;
    QAction* PM_ChangeFontMatrix = nullptr;
    QAction* PM_RestoreDefaultFont = nullptr;
    QAction* PM_ChangeCellColor = nullptr;
    QAction* PM_ChangeFontColor = nullptr;
    QAction* PM_ChangeMatrixColor = nullptr;
    QAction* PM_RestoreDefaultColor = nullptr;
    QAction* PM_SendTerm = nullptr;
    QAction* PM_CopyPicture = nullptr;
    QAction* PM_CopyLetters = nullptr;
};

}  // namespace qelui
