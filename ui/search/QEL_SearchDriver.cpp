// "Search": the ELS phase over every MasterWord, then the matrix phase.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <algorithm>

#include "QEL_ElsSearchPage.h"
#include "QEL_PageText.h"
#include "QEL_SearchListGrid.h"
#include "matrix/MatrixSearch.h"
#include "search/ElsEngine.h"
#include "search/SearchListOps.h"

namespace qelui {

void ElsSearchPage::Action_SearchExecute() {
    auto& s = state_.Search;
    if (state_.SearchRunning || IsEditingWord() || s.MasterWordCount == 0) return;
    state_.Stop.ElsSearchAborted = false;
    state_.Stop.MatrixSearchAborted = false;
    if (JvStringGrid_sL->Cell(1, qel::ColMode) != QStringLiteral("ELS")) {
        progress_.ShowStatus(qel::PanelStatus, "PLS search is not available yet");
        return;
    }
    for (int m = 1; m <= s.MasterWordCount; ++m) qel::SortSlaveWords(s, m);
    RedrawMasterGrid();
    RedrawSlaveGrid();
    LockInterface(true);
    const bool elsComplete = RunElsPhase();
    if (elsComplete) {
        RunMatrixPhase();
        if (!state_.Stop.MatrixSearchAborted) s.ElsResultsCurrent = true;
    }
    LockInterface(false);
}

bool ElsSearchPage::RunElsPhase() {
    auto& s = state_.Search;
    s.SearchTimeTotal = 0;
    if (s.ElsResultsCurrent) return true;
    const int threads = std::max(1, QThread::idealThreadCount());
    for (int m = 1; m <= s.MasterWordCount; ++m) {
        s.ElsSearchArmed = true;
        SelectMasterRow(m);
        LoadRowIntoEditors(m, 0);
        qel::T_SL_PLS& entry = s.SearchLists[m][0];
        entry.Slots[qel::kPlainSlot].PerturbX = 0;
        entry.Slots[qel::kPlainSlot].PerturbY = 0;
        entry.Slots[qel::kPlainSlot].PerturbZ = 0;
        JvStringGrid_sL->SetCell(m, qel::ColFound, QStringLiteral("N/A"));
        JvStringGrid_sL->SetCell(m, qel::ColTime, QStringLiteral("N/A"));
        if (entry.Toroidal)
            qel::ToroidalElsSearch(s, m, 0, state_.Corpus, progress_, state_.Stop, threads);
        else
            qel::LinearElsSearch(s, m, 0, state_.Corpus, progress_, state_.Stop, threads);
        if (state_.Stop.ElsSearchAborted) {
            JvStringGrid_sL->SetCell(m, qel::ColFound, QStringLiteral("N/A"));
            JvStringGrid_sL->SetCell(m, qel::ColTime, QStringLiteral("N/A"));
            return false;
        }
        RefreshRow(m, 0);
        if (s.SlaveWordCounts[m] == 0) {
            s.SearchLists[m].resize(1);
            qel::RecountAndCounters(s);
            RedrawSlaveGrid();
        }
    }
    return true;
}

void ElsSearchPage::RunMatrixPhase() {
    // The matrix trees are not shown yet; the matrices stay in the application state.
    qel::MatrixObserver trees;
    const qel::SimulationHooks noSimulation;
    qel::MatrixEnvironment env{state_.Corpus, state_.Search, state_.MatrixParams, noSimulation,
                               trees,         progress_,     state_.Stop};
    state_.Matrix.MatrixSearchRequested = true;
    qel::RunMatrixSearch(1, state_.Search.MasterWordCount, env, state_.Matrix);
}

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
