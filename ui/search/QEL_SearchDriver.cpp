// "Search": locks the page and runs the core search driver, showing each row as it is
// searched.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "QEL_ElsSearchPage.h"
#include "QEL_PageText.h"
#include "QEL_SearchListGrid.h"
#include "lists/ListCells.h"
#include "session/RunEstimate.h"
#include "session/Session.h"

namespace qelui {
namespace {

// Shows on the page what the driver is doing.
class PageDriverObserver : public qel::SearchDriverObserver {
public:
    // Each driver callback is forwarded to one page method. The observer lives on
    // Action_SearchExecute's stack only while RunSearch runs.
    explicit PageDriverObserver(ElsSearchPage& page) : page_(page) {}
    void SlaveWordsSorted() override { page_.ShowSortedLists(); }
    // m is the 1-based MasterWord row now being searched.
    void ElsSearchStarting(std::int32_t m) override { page_.ShowRowSearching(m); }
    void ElsSearchFinished(std::int32_t m, bool aborted) override {
        page_.ShowRowSearched(m, aborted);
    }
    void SlaveWordsTrimmed(std::int32_t m) override { page_.ShowSlaveWordsTrimmed(m); }
    void MatrixSearchStarting() override { page_.ShowMatrixPhase(); }

private:
    ElsSearchPage& page_;
};

}  // namespace

// Does nothing while a search is running, while a word is being edited, or with no MasterWords.
// The mode is read from the text of row 1's Mode cell: anything but "ELS" goes to RunPls and marks
// the report PlsMode.
void ElsSearchPage::Action_SearchExecute() {
    auto& s = state_.Search;
    if (state_.SearchRunning || IsEditingWord() || s.MasterWordCount == 0) return;
    if (JvStringGrid_sL->Cell(1, qel::ColMode) != QStringLiteral("ELS")) {
        lastReport_ = {};
        lastReport_.Outcome = qel::SearchOutcome::PlsMode;
        RunPls();
        return;
    }
    if (!ConfirmHeavySearch()) return;
    LockInterface(true);
    PageDriverObserver driver(*this);
    // Without a page matrix observer, the matrix phase reports to a silent one.
    qel::MatrixObserver& trees = matrixObserver_ ? *matrixObserver_ : qel::SilentMatrixObserver();
    // The report is emptied first, so nothing reading it during the run sees the previous search's
    // result.
    lastReport_ = {};
    const qel::SearchReport report =
        qel::RunSearch(state_.Session, progress_, trees, driver, /*threads=*/0);
    lastReport_ = report;
    // Unlocking also empties the transliteration and translation boxes.
    LockInterface(false);
    // Only OutOfMemory redraws the grids and raises a dialog here; every other outcome is shown
    // through the progress panel.
    if (report.Outcome == qel::SearchOutcome::OutOfMemory) {
        RedrawMasterGrid();
        RedrawSlaveGrid();
        QMessageBox::warning(this, QStringLiteral("QEL"), QString::fromStdString(report.Message));
    }
    // A run stopped by the matrix limit says so in the status panel; its matrices stay.
}

// Asks only when the setting is on and the estimate marks the run heavy; otherwise it returns true
// at once. When set, the HeavySearchAnswer hook replaces the dialog and fills dontAsk by
// reference.
bool ElsSearchPage::ConfirmHeavySearch() {
    if (!state_.View.AskBeforeHeavySearch) return true;
    const std::int64_t limit = state_.MatrixParams.MatrixLimit;
    const qel::RunEstimate estimate = qel::EstimateRun(state_.Search, limit);
    if (!estimate.Heavy) return true;
    // A left-to-right mark first: the question starts with a Hebrew word but reads left to
    // right.
    const QString question = QChar(0x200E) + QString::fromStdString(qel::HeavyRunQuestion(
                                                 estimate, state_.Text.RangeName, limit));
    bool dontAsk = false;
    bool go = false;
    if (HeavySearchAnswer) {
        go = HeavySearchAnswer(question, dontAsk);
    } else {
        QMessageBox box(QMessageBox::Question, QStringLiteral("QEL"), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        // The box owns the check box, which is read after exec and before the box goes out of
        // scope.
        auto* again = new QCheckBox(QStringLiteral("Don't ask again"), &box);
        box.setCheckBox(again);
        go = box.exec() == QMessageBox::Yes;
        dontAsk = again->isChecked();
    }
    // "Don't ask again" turns the question off whatever the answer was, No included.
    if (dontAsk) state_.View.AskBeforeHeavySearch = false;
    return go;
}

// The first MasterWord row is selected only when one exists. commandsChanged lets listeners such
// as UpdatePlsGroup react to the new lists.
void ElsSearchPage::ShowLoadedLists() {
    RedrawMasterGrid();
    if (state_.Search.MasterWordCount > 0) SelectMasterRow(1);
    RedrawSlaveGrid();
    JvImgBtn_AddELS1->show();
    JvImgBtn_AddELS2->show();
    emit commandsChanged();
}

void ElsSearchPage::ShowSortedLists() {
    RedrawMasterGrid();
    RedrawSlaveGrid();
}

// The row's MasterWord is loaded into the boxes, and its Found and Time cells read "N/A" until
// ShowRowSearched fills them.
void ElsSearchPage::ShowRowSearching(int m) {
    SelectMasterRow(m);
    LoadRowIntoEditors(m, 0);
    JvStringGrid_sL->SetCell(m, qel::ColFound, QStringLiteral("N/A"));
    JvStringGrid_sL->SetCell(m, qel::ColTime, QStringLiteral("N/A"));
}

void ElsSearchPage::ShowRowSearched(int m, bool aborted) {
    if (aborted) {
        // A stopped search leaves the term "not searched".
        JvStringGrid_sL->SetCell(m, qel::ColFound, QStringLiteral("N/A"));
        JvStringGrid_sL->SetCell(m, qel::ColTime, QStringLiteral("N/A"));
        return;
    }
    // RefreshRow rewrites row m from the search state, showing its result.
    RefreshRow(m, 0);
}

void ElsSearchPage::ShowSlaveWordsTrimmed(int m) {
    (void)m;
    // m is not used: the whole slave grid is redrawn.
    RedrawSlaveGrid();
}

void ElsSearchPage::ShowMatrixPhase() {
    emit matrixPhaseStarting();
}

// SearchRunning is what makes Action_SearchExecute refuse a second start. Unlocking clears both
// boxes, and SetTransliteration with an empty text also clears leftOut_. Both signals are emitted
// only after the widgets have changed state.
void ElsSearchPage::LockInterface(bool locked) {
    state_.SearchRunning = locked;
    GroupBox_ELS->setEnabled(!locked);
    SetListGroupsEnabled(!locked);
    JvImgBtn_AddELS1->setEnabled(!locked);
    JvImgBtn_AddELS2->setEnabled(!locked);
    if (!locked) {
        Edit_Translation->clear();
        SetTransliteration(QString());
    }
    emit searchRunningChanged(locked);
    emit commandsChanged();
}

}  // namespace qelui
