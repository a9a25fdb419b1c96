// The main window's project commands: save, load, the conversion of the projects folder at
// start-up, and the book or project asked for on the command line.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_StatisticsPage.h"
#include "QEL_StatusBar.h"
#include "project/ProjectFile.h"

namespace qelui {

namespace {

constexpr char kProjectFilter[] = "Project File (*.prj)";

// The stamp of the file's folder decides whether a file starts with its version. A file kept
// elsewhere than in a stamped folder is read as its own first bytes say: format 4 files start
// with their version, older ones with the book name's length.
bool ReadProject(const QString& file, const QString& projectsFolder, qel::ProjectData& project,
                 std::string& error) {
    const QString folder = QFileInfo(file).absolutePath();
    const std::int32_t stamp = qel::ProjectFormatStamp(folder.toStdString());
    if (qel::LoadProjectFile(file.toStdString(), stamp, project, error)) return true;
    if (stamp != 0 || QDir(folder) == QDir(projectsFolder)) return false;
    std::string ignored;
    return qel::LoadProjectFile(file.toStdString(), qel::kProjectFormat, project, ignored);
}

// "QEL [name]": the file's name up to its first dot.
QString ProjectCaption(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    return QStringLiteral("QEL [%1]").arg(name.section(QLatin1Char('.'), 0, 0));
}

}  // namespace

void MainWindow::ToolButton_SaveProjectClick() {
    if (state_.SearchRunning || !state_.BookOpen) return;
    BeginCommand();
    const QString proposed = lastProjectFile_.isEmpty() ? state_.Paths.Projects : lastProjectFile_;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save project"), proposed,
                                                QString::fromLatin1(kProjectFilter));
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += QString::fromLatin1(qel::kProjectExtension);
    (void)SaveProjectTo(file);
}

bool MainWindow::SaveProjectTo(const QString& file) {
    qel::ProjectData project;
    qel::CaptureProject(state_.Session, {state_.View.KeyboardQwerty}, project);
    qel::ProjectMatrixView& view = project.View;
    view = {};
    if (viewPage_->MatrixViewFilled() && viewPage_->Displayed().Number() > 0) {
        const qel::T_MS_MATCHES& record = viewPage_->DisplayedRecord();
        view.CurrentMatrix = viewPage_->Displayed().Number();
        view.CurrentMasterWord = state_.Matrix.CurrentMasterWord;
        view.MatrixColour = viewPage_->MatrixColour();
        const std::int32_t m = view.CurrentMasterWord;
        const std::int32_t pairs =
            m >= 1 && m < static_cast<std::int32_t>(state_.Search.SlaveWordCounts.size())
                ? state_.Search.SlaveWordCounts[static_cast<std::size_t>(m)] + 1
                : 1;
        for (std::int32_t v = 0; v < pairs; ++v) {
            qel::ProjectColours colours;
            if (v >= 1 && v <= record.WordCount) {
                const qel::T_MS_ELS& word = record.Words[static_cast<std::size_t>(v)];
                colours = {word.CellColour, word.FontColour};
            }
            view.Colours.push_back(colours);
        }
        const MatrixGrid* grid = viewPage_->Grid();
        view.TopRow = grid->TopRow();
        view.LeftCol = grid->LeftCol();
        view.Col = grid->Col();
        view.Row = grid->Row();
        view.Title = viewPage_->MatrixTitle().toStdString();
        view.Author = viewPage_->MatrixAuthor().toStdString();
        view.PageIndex = pageControl_->currentIndex();
    }

    std::string error;
    if (!qel::SaveProjectFile(file.toStdString(), project, error)) {
        QMessageBox::critical(
            this, QStringLiteral("QEL"),
            QStringLiteral("The project was not saved.\n%1").arg(QString::fromStdString(error)));
        return false;
    }
    lastProjectFile_ = file;
    MarkListsSaved();
    setWindowTitle(ProjectCaption(file));
    statusBar_->SetPanelText(qel::PanelStatus,
                             QStringLiteral("Project saved: %1").arg(QFileInfo(file).fileName()));
    return true;
}

void MainWindow::ToolButton_LoadProjectClick() {
    if (state_.SearchRunning) return;
    BeginCommand();
    if (!SaveChangesFirst()) return;
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load project"),
        lastProjectFile_.isEmpty() ? state_.Paths.Projects : lastProjectFile_,
        QString::fromLatin1(kProjectFilter));
    if (file.isEmpty()) return;
    (void)LoadProjectNamed(file);
}

bool MainWindow::LoadProjectNamed(const QString& file) {
    if (state_.SearchRunning) return false;
    // Everything is read and checked before the current search is touched.
    qel::ProjectData project;
    std::string error;
    if (!ReadProject(file, state_.Paths.Projects, project, error)) {
        QMessageBox::critical(this, QStringLiteral("QEL"),
                              QStringLiteral("The project could not be loaded.\n%1")
                                  .arg(QString::fromStdString(error)));
        return false;
    }
    const QString book = QString::fromStdString(project.BookName);
    if (!qel::ProjectBookPresent(state_.Paths.Books.toStdString() + '/', project, error)) {
        QMessageBox::critical(
            this, QStringLiteral("QEL"),
            QStringLiteral("The project could not be loaded.\n%1: %2")
                .arg(QDir::toNativeSeparators(file), QString::fromStdString(error)));
        return false;
    }
    qel::CorpusState& corpus = state_.Corpus;
    corpus.ProjectLoading = true;
    SelectPage(elsPage_);
    const QString caption = ProjectCaption(file);

    // The book, with the project's range kept by the loader; once it is open the search is
    // a new one. A book that does not open leaves the current search as it was.
    const std::string keptBook = corpus.BookName;
    const std::int64_t keptFirst = corpus.RangeFirst, keptLast = corpus.RangeLast;
    const std::string keptName = corpus.RangeName;
    corpus.BookName = project.BookName;
    corpus.RangeName = project.RangeName;
    corpus.RangeFirst = project.RangeFirst;
    corpus.RangeLast = project.RangeLast;
    if (!OpenBookNamed(book, QStringLiteral("The project could not be loaded: %1")
                                 .arg(QDir::toNativeSeparators(file)))) {
        corpus.BookName = keptBook;
        corpus.RangeFirst = keptFirst;
        corpus.RangeLast = keptLast;
        corpus.RangeName = keptName;
        corpus.ProjectLoading = false;
        return false;
    }
    lastProjectFile_ = file;
    statusBar_->SetPanelText(qel::PanelRange, QString::fromStdString(corpus.RangeName));

    qel::ApplyProject(project, state_.Session);
    project.KeyboardQwerty ? SelectQwerty() : SelectAzerty();
    project.SchemeMC ? SelectSchemeMC() : SelectSchemeCO();
    project.KeyboardHebrew ? SelectHebrewKeys() : SelectLatinKeys();
    QApplication::processEvents();
    const int t = project.CurrentTranslation;
    if (t >= 1 && t <= std::min(corpus.TranslationCount, qel::kTranslationSlots) &&
        t != corpus.CurrentTranslation)
        SetTranslationMenu(t);
    mmRevHebWords_->setChecked(state_.Settings.ReverseHebrewWords);
    mmRevHebWordsDico_->setChecked(state_.Settings.ReverseHebrewWordsDictionary);
    SettingsChanged();

    elsPage_->ShowLoadedLists();
    matrixPage_->RefreshParameters();
    setWindowTitle(caption);  // New search and the book put the plain caption back

    // The search runs again; the stored matrix is found among its results.
    const auto finish = [this] {
        state_.Corpus.ProjectLoading = false;
        MarkListsSaved();
        statusBar_->ProgressDone();  // the book's gauge was left for the search
        OnPageCommandsChanged();
    };
    SelectPage(elsPage_);
    if (!elsPage_->SearchAllowed()) {
        finish();
        return true;
    }
    elsPage_->Action_SearchExecute();
    const qel::SearchOutcome outcome = elsPage_->LastSearchReport().Outcome;
    if (outcome != qel::SearchOutcome::Done && outcome != qel::SearchOutcome::MatrixLimitReached) {
        finish();
        return true;
    }
    const qel::ProjectMatrixView& view = project.View;
    const std::int32_t e = view.CurrentMatrix;
    if (!project.HasMatrixSection || e == 0) {
        finish();
        return true;
    }
    SelectPage(tabMatrixSearch_);
    if (e > state_.Matrix.MatrixCount() || !matrixPage_->SelectMatrix(e)) {
        statusBar_->SetPanelText(
            qel::PanelStatus, QStringLiteral("The project's matrix %1 was not found again").arg(e));
        finish();
        return true;
    }
    viewPage_->ApplyMatrixColour(view.MatrixColour);
    const std::int32_t words = state_.Matrix.Matrix(e).WordCount;
    for (std::size_t v = 1; v < view.Colours.size(); ++v) {
        const qel::ProjectColours& c = view.Colours[v];
        if (static_cast<std::int32_t>(v) > words || (c.CellColour == 0 && c.FontColour == 0))
            continue;
        state_.Matrix.Matches.SetColours(e, static_cast<std::int32_t>(v), c.CellColour,
                                         c.FontColour);
    }
    if (!actionDisplay_->isEnabled()) {
        finish();
        return true;
    }
    Action_DisplayExecute();
    MatrixGrid* grid = viewPage_->Grid();
    grid->SetTopRow(view.TopRow);
    grid->SetLeftCol(view.LeftCol);
    viewPage_->SetMatrixTitle(QString::fromStdString(view.Title));
    viewPage_->SetMatrixAuthor(QString::fromStdString(view.Author));
    grid->SelectCell(view.Col, view.Row);
    if (QWidget* page = pageControl_->widget(view.PageIndex);
        page != nullptr && pageControl_->isTabVisible(view.PageIndex))
        SelectPage(page);
    finish();
    return true;
}

void MainWindow::UpdateProjects() {
    const qel::ProjectConversion done =
        qel::UpdateProjects(state_.Paths.Projects.toStdString(), qel::kProjectFormat);
    if (!done.Ran) return;
    if (!done.Failed.empty()) {
        QStringList lines;
        for (const std::string& f : done.Failed) lines << QString::fromStdString(f);
        QMessageBox::warning(this, QStringLiteral("QEL"),
                             QStringLiteral("These project files could not be updated and were "
                                            "left as they were:\n%1")
                                 .arg(lines.join(QLatin1Char('\n'))));
    }
    // A folder that held no project has nothing to tell.
    if (!done.Converted.empty())
        QMessageBox::information(
            this, QStringLiteral("QEL"),
            QStringLiteral("Your project files has been successfully updated."));
}

void MainWindow::SetStartupRequest(const QString& bookStem, const QString& projectFile) {
    startupBook_ = bookStem;
    startupProject_ = projectFile;
}

void MainWindow::OpenProjectFromAnotherInstance(const QString& file) {
    ActivateFromAnotherInstance();
    if (state_.SearchRunning) {
        statusBar_->SetPanelText(qel::PanelStatus,
                                 QStringLiteral("A search is running: %1 was not loaded")
                                     .arg(QFileInfo(file).fileName()));
        return;
    }
    (void)LoadProjectNamed(file);
}

}  // namespace qelui
