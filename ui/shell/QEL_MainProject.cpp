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
#include <functional>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_StatisticsPage.h"
#include "QEL_StatusBar.h"
#include "project/ProjectFile.h"
#include "project/ProjectReopen.h"

namespace qelui {

namespace {

// Used by both the save and the load dialogs; the extension added to a name typed without one
// comes from qel::kProjectExtension.
constexpr char kProjectFilter[] = "Project File (*.prj)";

// The window's part in reopening a project, one callback a step.
struct WindowReopenSteps : qel::ReopenSteps {
    // All four functions must be set before the steps go to qel::ReopenProject, because each
    // override calls its function without checking it.
    std::function<void()> bookOpened;
    std::function<void()> projectApplied;
    std::function<bool()> searchAllowed;
    std::function<qel::SearchReport()> search;

    void BookOpened() override { bookOpened(); }
    void ProjectApplied() override { projectApplied(); }
    bool SearchAllowed() override { return searchAllowed(); }
    // The session argument is ignored: the search runs through the ELS page on the window's own
    // state.
    qel::SearchReport Search(qel::Session&) override { return search(); }
};

// "QEL [name]": the file's name up to its first dot.
QString ProjectCaption(const QString& file) {
    // Example: "projects/Genesis.v2.prj" gives the file name "Genesis.v2.prj", the section before
    // the first dot is "Genesis", and the caption is "QEL [Genesis]".
    const QString name = QFileInfo(file).fileName();
    return QStringLiteral("QEL [%1]").arg(name.section(QLatin1Char('.'), 0, 0));
}

}  // namespace

// Ignored while a search runs or when no book is open; a cancelled dialog ends the command without
// writing anything.
void MainWindow::ToolButton_SaveProjectClick() {
    if (state_.SearchRunning || !state_.BookOpen) return;
    BeginCommand();
    // The dialog proposes the last project saved or loaded, or else the projects folder.
    const QString proposed = lastProjectFile_.isEmpty() ? state_.Paths.Projects : lastProjectFile_;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save project"), proposed,
                                                QString::fromLatin1(kProjectFilter));
    if (file.isEmpty()) return;
    // Only a name with no suffix at all gets the project extension; a name such as "notes.txt" is
    // kept as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += QString::fromLatin1(qel::kProjectExtension);
    (void)SaveProjectTo(file);
}

// The remembered file, the saved mark on the lists and the caption change only when the write
// succeeds; WriteProject has already shown the reason for a failure.
bool MainWindow::SaveProjectTo(const QString& file) {
    if (!WriteProject(file)) return false;
    lastProjectFile_ = file;
    MarkListsSaved();
    setWindowTitle(ProjectCaption(file));
    statusBar_->SetPanelText(qelui::PanelStatus,
                             QStringLiteral("Project saved: %1").arg(QFileInfo(file).fileName()));
    return true;
}

bool MainWindow::WriteProject(const QString& file) {
    qel::ProjectData project;
    // CaptureProject fills the project from the session; its matrix view is then reset, so a
    // project saved with no matrix on display carries an empty view.
    qel::CaptureProject(state_.Session, {state_.View.KeyboardQwerty}, project);
    qel::ProjectMatrixView& view = project.View;
    view = {};
    // The view is kept only when a matrix with a number above 0 is on display.
    if (viewPage_->MatrixViewFilled() && viewPage_->Displayed().Number() > 0) {
        const qel::T_MS_MATCHES& record = viewPage_->DisplayedRecord();
        view.CurrentMatrix = viewPage_->Displayed().Number();
        view.CurrentMasterWord = state_.Matrix.CurrentMasterWord;
        view.MatrixColour = viewPage_->MatrixColour();
        const std::int32_t m = view.CurrentMasterWord;
        // One colour entry for index 0 plus one per slave word of the current master word.
        // Example: with m = 2 and SlaveWordCounts[2] = 3, four entries are written. A master word
        // outside the counts gives a single entry.
        const std::int32_t pairs =
            m >= 1 && m < static_cast<std::int32_t>(state_.Search.SlaveWordCounts.size())
                ? state_.Search.SlaveWordCounts[static_cast<std::size_t>(m)] + 1
                : 1;
        for (std::int32_t v = 0; v < pairs; ++v) {
            qel::ProjectColours colours;
            // Entry 0, and any entry past the record's word count, keeps default colours, so the
            // length of the list follows the search's counts rather than the record.
            if (v >= 1 && v <= record.WordCount) {
                const qel::T_MS_ELS& word = record.Words[static_cast<std::size_t>(v)];
                colours = {word.CellColour, word.FontColour};
            }
            view.Colours.push_back(colours);
        }
        // The scroll position and the selected cell are saved so that a load can put the grid back
        // where it was.
        const MatrixGrid* grid = viewPage_->Grid();
        view.TopRow = grid->TopRow();
        view.LeftCol = grid->LeftCol();
        view.Col = grid->Col();
        view.Row = grid->Row();
        view.Title = viewPage_->MatrixTitle().toStdString();
        view.Author = viewPage_->MatrixAuthor().toStdString();
        // The tab that was shown; on load it is selected again only if that tab exists and is
        // visible.
        view.PageIndex = pageControl_->currentIndex();
    }

    std::string error;
    if (!qel::SaveProjectFile(file.toStdString(), project, error)) {
        QMessageBox::critical(
            this, QStringLiteral("QEL"),
            QStringLiteral("The project was not saved.\n%1").arg(QString::fromStdString(error)));
        return false;
    }
    return true;
}

// Pending changes are offered for saving first; if that step declines, the command ends before the
// file dialog opens.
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
    // Checked again here because this is also reached from OpenProjectFromAnotherInstance, not
    // only from the load button.
    if (state_.SearchRunning) return false;
    // Shows the reason and returns false, so every failure below is a single return statement.
    const auto refuse = [this](const std::string& error) {
        QMessageBox::critical(this, QStringLiteral("QEL"),
                              QStringLiteral("The project could not be loaded.\n%1")
                                  .arg(QString::fromStdString(error)));
        return false;
    };
    // Everything is read and checked before the current search is touched.
    qel::ProjectData project;
    std::string error;
    if (!qel::ReadProject(file.toStdString(), state_.Paths.Projects.toStdString(), project, error))
        return refuse(error);
    // The ELS page is put in front before the reopen steps run.
    SelectPage(elsPage_);
    const QString caption = ProjectCaption(file);

    WindowReopenSteps steps;
    steps.bookOpened = [this] { BookSwitched(); };
    // project and caption are captured by reference, which holds only while this call runs: both
    // are locals of LoadProjectNamed.
    steps.projectApplied = [this, &project, &caption] {
        project.KeyboardQwerty ? SelectQwerty() : SelectAzerty();
        project.SchemeMC ? SelectSchemeMC() : SelectSchemeCO();
        project.KeyboardHebrew ? SelectHebrewKeys() : SelectLatinKeys();
        QApplication::processEvents();
        SetTranslationMenu(0);
        const int t = state_.Translation.Number;
        // Only translation numbers from 1 to kTranslationSlots have a menu item to check.
        if (t >= 1 && t <= qel::kTranslationSlots)
            mmTranslations_[static_cast<std::size_t>(t)]->setChecked(true);
        mmRevHebWords_->setChecked(state_.Settings.ReverseHebrewWords);
        mmRevHebWordsDico_->setChecked(state_.Settings.ReverseHebrewWordsDictionary);
        SettingsChanged();
        elsPage_->ShowLoadedLists();
        matrixPage_->RefreshParameters();
        setWindowTitle(caption);  // New search and the book put the plain caption back
        SelectPage(elsPage_);
    };
    steps.searchAllowed = [this] { return elsPage_->SearchAllowed(); };
    steps.search = [this] {
        elsPage_->Action_SearchExecute();
        return elsPage_->LastSearchReport();
    };
    // ReopenProject receives the path with native separators, the data root, the session and the
    // status bar for its progress.
    const qel::ReopenResult reopened =
        qel::ReopenProject(project, QDir::toNativeSeparators(file).toStdString(),
                           state_.DataRoot.toStdString(), state_.Session, *statusBar_, steps);
    if (!reopened.Opened) {
        statusBar_->Gauge()->hide();  // the previous book, if any, stays open and shown
        return refuse(reopened.Error);
    }
    // The file becomes the one proposed next time only after the reopen has succeeded.
    lastProjectFile_ = file;
    // Ends every successful load, whether or not the kept matrix is shown again.
    const auto finish = [this] {
        MarkListsSaved();
        statusBar_->ProgressDone();
        OnPageCommandsChanged();
        return true;
    };
    const std::int32_t e = reopened.KeptMatrix;
    // With no kept matrix the load ends on the ELS page.
    if (e == 0) return finish();

    // The search found the kept matrix again (its colours are back): it is shown as it was.
    const qel::ProjectMatrixView& view = project.View;
    SelectPage(tabMatrixSearch_);
    // If the matrix was not found again, or the matrix page cannot select it, the status line says
    // so and the load still counts as done.
    if (!reopened.KeptFound || !matrixPage_->SelectMatrix(e)) {
        statusBar_->SetPanelText(
            qelui::PanelStatus,
            QStringLiteral("The project's matrix %1 was not found again").arg(e));
        return finish();
    }
    viewPage_->ApplyMatrixColour(view.MatrixColour);
    // With the Display action disabled, the colour is applied but the grid position, titles and
    // selected cell are not restored.
    if (!actionDisplay_->isEnabled()) return finish();
    Action_DisplayExecute();
    MatrixGrid* grid = viewPage_->Grid();
    // The matrix must be displayed before it is scrolled, titled and its cell selected;
    // Action_DisplayExecute fills the grid these calls act on.
    grid->SetTopRow(view.TopRow);
    grid->SetLeftCol(view.LeftCol);
    viewPage_->SetMatrixTitle(QString::fromStdString(view.Title));
    viewPage_->SetMatrixAuthor(QString::fromStdString(view.Author));
    grid->SelectCell(view.Col, view.Row);
    // A saved page index that is out of range gives no widget, and a hidden tab is skipped, so the
    // current page stays.
    if (QWidget* page = pageControl_->widget(view.PageIndex);
        page != nullptr && pageControl_->isTabVisible(view.PageIndex))
        SelectPage(page);
    return finish();
}

void MainWindow::UpdateProjects() {
    // Nothing is said when the conversion did not run. A list of failures and a success note can
    // both appear, failures first.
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

// Only stores the request; nothing is opened here.
void MainWindow::SetStartupRequest(const QString& bookStem, const QString& projectFile) {
    startupBook_ = bookStem;
    startupProject_ = projectFile;
}

// The window is brought forward first, so the status message about a running search is seen.
void MainWindow::OpenProjectFromAnotherInstance(const QString& file) {
    ActivateFromAnotherInstance();
    if (state_.SearchRunning) {
        statusBar_->SetPanelText(qelui::PanelStatus,
                                 QStringLiteral("A search is running: %1 was not loaded")
                                     .arg(QFileInfo(file).fileName()));
        return;
    }
    (void)LoadProjectNamed(file);
}

}  // namespace qelui
