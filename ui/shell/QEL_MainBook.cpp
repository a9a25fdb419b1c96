// Start-up data folders and keys, and opening a book.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

#include "QEL_About.h"
#include "QEL_BookSelection.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Help.h"
#include "QEL_Main.h"
#include "QEL_StatusBar.h"
#include "QEL_TextReaderPage.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/RangeSelection.h"
#include "search/SearchListOps.h"

namespace qelui {

namespace {

constexpr char kDefaultBook[] = "BERESHIT";
constexpr int kVisibleTranslationSlots = 5;  // slots 6 to 8 are never shown

QString Folder(const std::string& path) {
    QString folder = QString::fromStdString(path);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    return folder;
}

bool WholeText(const qel::Book& book, const qel::Text& text) {
    return text.RangeFirst == 1 && text.RangeLast == book.Length;
}

void ShowRange(StatusBarPanels& status, const qel::Text& text) {
    status.SetPanelText(qelui::PanelRange, QString::fromStdString(text.RangeName));
    status.SetPanelText(qelui::PanelLetters, QString::number(text.TextLength));
}

// The terms' default skip ranges and expectations follow the text's length and letter counts;
// a range the user set is kept as far as the new text allows.
void FitTermsToRange(qel::SearchState& search, const qel::Text& text) {
    for (int m = 1; m <= search.MasterWordCount; ++m) {
        for (int k = 0; k <= search.SlaveWordCounts[static_cast<std::size_t>(m)]; ++k) {
            const qel::T_SL_PLS& e = qel::EntryAt(search, m, k);
            if (e.Mode == 1)
                qel::RangeFromExpected(search, text, m, k, e.Expected);
            else
                qel::ValidateRange(search, text, m, k, e.DefaultRange);
        }
    }
    search.ElsResultsCurrent = false;
}

}  // namespace

void MainWindow::SetupDataDirectories(const QString& dataRoot) {
    const qel::DataDirectories dirs =
        qel::SetupDataDirectories(QDir(dataRoot).absolutePath().toStdString());
    state_.DataRoot = Folder(dirs.DataRoot);
    state_.Paths = {Folder(dirs.Books),  Folder(dirs.Databases),    Folder(dirs.Projects),
                    Folder(dirs.Matrix), Folder(dirs.Dictionaries), Folder(dirs.Simulation),
                    Folder(dirs.Help)};
    openDialogBook_->setDirectory(state_.Paths.Books);
    InstallHelpFiles(state_.Paths.Help);
    state_.WebpageAddress = WebpageAddress(state_.DataRoot, AppState().WebpageAddress);
    aboutBox_->SetWebpage(state_.WebpageAddress);
}

void MainWindow::PutTextKeys() {
    // Without a key file the program still starts; opening a book reports the missing file.
    // Until a book opens, the session's empty book holds them.
    std::string error;
    auto keys = std::make_shared<qel::Book>(*state_.Book);
    keys->TextKeysLoaded = qel::LoadTextKeys(state_.DataRoot.toStdString(), keys->TextKeys, error);
    state_.Book = std::move(keys);
}

void MainWindow::OpenBook() {
    BeginCommand();
    if (!SaveChangesFirst()) return;
    (void)OpenBookNamed(QString::fromLatin1(kDefaultBook));
}

void MainWindow::MM_File_OpenAnotherBookClick() {
    BeginCommand();
    if (!SaveChangesFirst()) return;
    openDialogBook_->setDirectory(state_.Paths.Books);
    if (openDialogBook_->exec() != QDialog::Accepted || openDialogBook_->selectedFiles().isEmpty())
        return;
    const QFileInfo chosen(openDialogBook_->selectedFiles().constFirst());
    if (QDir(chosen.absolutePath()) != QDir(state_.Paths.Books)) {
        QMessageBox::warning(this, QStringLiteral("QEL"),
                             QStringLiteral("%1: a book must be in the books folder %2.")
                                 .arg(QDir::toNativeSeparators(chosen.absoluteFilePath()),
                                      QDir::toNativeSeparators(state_.Paths.Books)));
        return;
    }
    (void)OpenBookNamed(chosen.completeBaseName());
}

bool MainWindow::OpenBookNamed(const QString& bookName, const QString& failureContext) {
    SelectPage(elsPage_);
    // Reopening the same book keeps a range chosen in the Books Selection.
    const bool keepRange = state_.BookOpen && !WholeText(*state_.Book, state_.Text);
    const std::string previousBook = state_.Book->BookName;
    const qel::Text previous = state_.Text;
    // The loader drives the gauge and the status panels of its work.
    qel::OpenBookResult result = qel::OpenBookFiles(*state_.Book, state_.DataRoot.toStdString(),
                                                    bookName.toStdString(), *statusBar_);
    if (!result.Ok) {
        // The previous book, if any, is still loaded and usable; panels 0 and 1 still show it.
        statusBar_->Gauge()->hide();
        const QString kept = state_.BookOpen ? QString::fromStdString(state_.Book->BookName) +
                                                   QStringLiteral(" stays open")
                                             : QStringLiteral("no book is open");
        statusBar_->SetPanelText(qelui::PanelStatus,
                                 QStringLiteral("Opening %1 failed; %2").arg(bookName, kept));
        QString message = QString::fromStdString(result.Error);
        if (!failureContext.isEmpty()) message = failureContext + QLatin1Char('\n') + message;
        QMessageBox::critical(this, QStringLiteral("QEL"), message);
        return false;
    }

    state_.Book = std::move(result.Book);
    state_.Translation = std::move(result.Translation);
    state_.Text = qel::WholeBookText(*state_.Book);
    if (keepRange && state_.Book->BookName == previousBook) {
        std::string ignored;  // a book rebuilt shorter keeps its whole text
        (void)qel::ApplyRange(*state_.Book, state_.Text, previous.RangeFirst, previous.RangeLast,
                              previous.RangeName, ignored);
    }
    BookSwitched();
    return true;
}

void MainWindow::BookSwitched() {
    ShowRange(*statusBar_, state_.Text);
    statusBar_->SetPanelText(qelui::PanelStatistics, QStringLiteral("Statistics loaded"));

    const qel::Book& corpus = *state_.Book;
    mmTranslation_->setEnabled(corpus.TranslationCount > 0);
    SetTranslationMenu(0);
    // Slots beyond this book's translations must not offer the previous book's.
    const int offered = std::min(corpus.TranslationCount, qel::kTranslationSlots);
    for (int t = 1; t <= qel::kTranslationSlots; ++t) {
        QAction* item = mmTranslations_[static_cast<std::size_t>(t)];
        if (t <= offered)
            item->setText(
                QString::fromStdString(corpus.TranslationNames[static_cast<std::size_t>(t)]));
        item->setEnabled(t <= offered);
        item->setVisible(t <= offered && t <= kVisibleTranslationSlots);
    }
    const int current = state_.Translation.Number;
    if (current >= 1 && current <= qel::kTranslationSlots)
        mmTranslations_[static_cast<std::size_t>(current)]->setChecked(true);

    state_.BookOpen = true;
    mmBooksSelection_->setEnabled(mmOpenAnotherBook_->isEnabled());
    EnableTools(true);
    elsPage_->OnBookOpened();
    ToolButton_NewClick();
}

void MainWindow::MM_File_BooksSelectionClick() {
    if (!state_.BookOpen || state_.SearchRunning) return;
    BeginCommand();
    if (booksSelection_ == nullptr)
        booksSelection_ = new BooksSelectionDialog(state_.Book, state_.Text, this);
    if (booksSelection_->exec() != QDialog::Accepted || !booksSelection_->SelectionDone) return;
    std::string error;
    if (!qel::ApplyRange(*state_.Book, state_.Text, booksSelection_->SelectedFirst(),
                         booksSelection_->SelectedLast(), booksSelection_->SelectedName(), error)) {
        QMessageBox::critical(this, QStringLiteral("QEL"), QString::fromStdString(error));
        return;
    }
    ShowRange(*statusBar_, state_.Text);
    statusBar_->SetPanelText(qelui::PanelStatistics, QStringLiteral("Statistics loaded"));
    FitTermsToRange(state_.Search, state_.Text);
    // Matrices found in another range would be laid out on the wrong text.
    DropMatrixResults();
    // Redraws the term's labels and both lists' rows from the entries.
    elsPage_->OnSettingsChanged();
}

void MainWindow::SelectTranslation(int t) {
    SetTranslationMenu(0);
    mmTranslations_[static_cast<std::size_t>(t)]->setChecked(true);
    std::string error;
    if (qel::SelectTranslation(*state_.Book, t, state_.Translation, error)) {
        qobject_cast<TextReaderPage*>(tabTextReader_)->TranslationChanged();
        return;
    }
    // The loader kept the previous translation; so does the menu.
    SetTranslationMenu(0);
    const int current = state_.Translation.Number;
    if (current >= 1 && current <= qel::kTranslationSlots)
        mmTranslations_[static_cast<std::size_t>(current)]->setChecked(true);
    QMessageBox::critical(this, QStringLiteral("QEL"), QString::fromStdString(error));
}

}  // namespace qelui
