// The "Text Reader" page: the Hebrew text (left) and the current translation (right) of one
// chapter, verse beside verse, the displayed matrix's letters in their word colours, with
// chapter and book navigation. The two boxes scroll together and keep every verse on the same
// line at any width.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "QEL_AppState.h"
#include "corpus/ReaderText.h"

class QAction;
class QGroupBox;
class QMenu;
class QTextEdit;

namespace qelui {

class DisplayedMatrix;
class TSynchro;

class TextReaderPage : public QWidget {
    Q_OBJECT
public:
    TextReaderPage(AppState& state, const DisplayedMatrix& displayed, QWidget* parent = nullptr);

    // "Text Reader": empties both boxes and, when the verse index has more than one verse,
    // shows the chapter of the matrix view's selected cell ("Matrix Chapter").
    void OpenTextReader();
    // "New search": both boxes empty and the caption back to "TextReader".
    void NewSearch();
    // Another translation was chosen: the verses shown are read again in it.
    void TranslationChanged();

    // The pop-up menu's commands. "Matrix Chapter" does nothing while no matrix is displayed;
    // the others do nothing until a chapter is shown.
    void PM_TextReader_MatrixChapterClick();
    void PM_TextReader_PreviousChapterClick();
    void PM_TextReader_NextChapterClick();
    void PM_TextReader_PreviousBookClick();
    void PM_TextReader_NextBookClick();

    // Fills the translation box, then the Hebrew box, with `count` verses from `first` (0: to
    // the end of its chapter). False (and a message box) when a text cannot be read.
    bool ShowReaderVerses(std::int32_t first, std::int32_t count);

    // The verse under the matrix view's selected cell; 0 while no matrix is displayed.
    std::int32_t SelectedCellVerse() const;

    // The first verse shown (0 before any) and its numbers.
    std::int32_t ReaderVerse() const { return readerVerse_; }
    int ReaderBook() const { return readerBook_; }
    int ReaderChapter() const { return readerChapter_; }
    int ReaderVerseNumber() const { return readerVerseNumber_; }

    QTextEdit* HebrewBox() const { return RichEdit_Text; }
    QTextEdit* TranslationBox() const { return RichEdit_xxText; }
    QMenu* ReaderMenu() const { return PopupMenu_TextReader; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void BuildMenu();
    void Navigate(std::int32_t target);
    void Step(qel::ReaderStep step);
    void Clear();
    void FillBox(QTextEdit* box, const std::vector<qel::ReaderLine>& lines, bool hebrew);
    void PaintMatrixLetters(QTextEdit* box, int blockPosition, int textStart,
                            const qel::ReaderLine& line);
    void ScheduleRealign();
    void Realign();

    AppState& state_;
    const DisplayedMatrix& displayed_;

    std::int32_t readerVerse_ = 0;
    int readerBook_ = 0;
    int readerChapter_ = 0;
    int readerVerseNumber_ = 0;
    // Letter positions of the displayed matrix's words: the first word holding each one.
    std::unordered_map<std::int64_t, std::int32_t> matrixLetters_;
    bool realignPending_ = false;

    QGroupBox* GroupBox_TextReader = nullptr;
    QTextEdit* RichEdit_Text = nullptr;
    QTextEdit* RichEdit_xxText = nullptr;
    QMenu* PopupMenu_TextReader = nullptr;
    QAction* PM_TextReader_MatrixChapter = nullptr;
    QAction* PM_TextReader_PreviousChapter = nullptr;
    QAction* PM_TextReader_NextChapter = nullptr;
    QAction* PM_TextReader_PreviousBook = nullptr;
    QAction* PM_TextReader_NextBook = nullptr;
    TSynchro* synchro_ = nullptr;
};

}  // namespace qelui
