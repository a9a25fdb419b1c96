// The two search-list grids: adding, editing, double clicks, cell editing, context menus.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "QEL_ElsSearchPage.h"
#include "QEL_PageText.h"
#include "QEL_SearchListGrid.h"
#include "lists/ListCells.h"

namespace qelui {

// Returns the master grid's current row when it is a term row from 1 to MasterWordCount, and 0
// otherwise, which callers treat as no master word selected.
int ElsSearchPage::SelectedMasterWord() const {
    const int row = JvStringGrid_sL->CurrentListRow();
    return row >= 1 && row <= state_.Search.MasterWordCount ? row : 0;
}

// m is the selected master word. k becomes the slave row only when the slave grid holds focus and
// its row is within that master's slave count; otherwise it is 0, meaning the master term itself.
// Returns false when no master word is selected.
bool ElsSearchPage::TermToExport(int& m, int& k) const {
    m = SelectedMasterWord();
    if (m == 0) return false;
    k = 0;
    const int slave = JvStringGrid_sL2->CurrentListRow();
    // The window's focus widget stays the list last used while a menu is open.
    if (window()->focusWidget() == JvStringGrid_sL2 && slave >= 1 &&
        slave <= state_.Search.SlaveWordCounts[static_cast<std::size_t>(m)])
        k = slave;
    return true;
}

void ElsSearchPage::RefreshRow(int m, int k) {
    // k = 0 addresses master entry m, and k > 0 its slave k. The PLS group is refreshed whenever
    // the first master entry is redrawn.
    const qel::T_SL_PLS& entry = state_.Search.SearchLists[m][k];
    if (m == 1 && k == 0) UpdatePlsGroup();
    SearchListGrid* grid = k == 0 ? JvStringGrid_sL : JvStringGrid_sL2;
    SearchListGrid* side = k == 0 ? JvStringGrid_sLHeb : JvStringGrid_sLHeb2;
    // Master entries sit at row m of the master grid and slave entries at row k of the slave grid.
    // The side grid shows the word text in the same row.
    const int row = k == 0 ? m : k;
    // A term that was never searched has no count or time to show yet.
    const bool searched =
        entry.Found != 0 || entry.Time != 0 || entry.Slots[qel::kPlainSlot].Sorted;
    for (int c = 0; c < qel::kListColumnCount; ++c)
        grid->SetCell(row, c,
                      FromStd(searched ? qel::ListCellText(entry, c, k != 0)
                                       : qel::NewRowCellText(entry, c, k != 0)));
    side->SetCell(row, 0, FromU16(qel::ListWordText(entry, state_.Settings.ReverseHebrewWords)));
}

void ElsSearchPage::RedrawMasterGrid() {
    const int count = state_.Search.MasterWordCount;
    // The blocker silences the master grid's signals for the rebuild, so clearing and refilling
    // rows reaches no connected handler.
    const QSignalBlocker block(JvStringGrid_sL);
    JvStringGrid_sL->ResetRows(count);
    JvStringGrid_sLHeb->ResetRows(count);
    for (int m = 1; m <= count; ++m) RefreshRow(m, 0);
    UpdatePlsGroup();
    // The side grid is moved to the master's current row after the rows are rebuilt.
    JvStringGrid_sLHeb->SelectListRow(JvStringGrid_sL->CurrentListRow(), 0);
    JvStringGrid_sL->viewport()->update();
}

void ElsSearchPage::RedrawSlaveGrid() {
    const int m = SelectedMasterWord();
    // With no master word selected, the slave grid is rebuilt empty.
    const int count = m == 0 ? 0 : state_.Search.SlaveWordCounts[m];
    const QSignalBlocker block(JvStringGrid_sL2);
    JvStringGrid_sL2->ResetRows(count);
    JvStringGrid_sLHeb2->ResetRows(count);
    for (int k = 1; k <= count; ++k) RefreshRow(m, k);
    JvStringGrid_sLHeb2->SelectListRow(JvStringGrid_sL2->CurrentListRow(), 0);
    JvStringGrid_sL2->viewport()->update();
}

void ElsSearchPage::SelectMasterRow(int row) {
    JvStringGrid_sL->SelectListRow(row);
    // Selecting by code is followed by the same handling as a user's cell change, so the side grid
    // and slave grid follow.
    OnMasterCellChanged();
}

void ElsSearchPage::OnMasterCellChanged() {
    JvStringGrid_sLHeb->SelectListRow(JvStringGrid_sL->CurrentListRow(), 0);
    // A slave grid without a current cell is set to row 1 before it is redrawn.
    if (JvStringGrid_sL2->currentRow() < 0) JvStringGrid_sL2->SelectListRow(1, 0);
    RedrawSlaveGrid();
    // The slave add button shows only while a master word is selected and no master row is loaded
    // for editing.
    JvImgBtn_AddELS2->setVisible(SelectedMasterWord() != 0 && editList_ != EditList::Master);
}

void ElsSearchPage::OnSlaveCellChanged() {
    JvStringGrid_sLHeb2->SelectListRow(JvStringGrid_sL2->CurrentListRow(), 0);
}

void ElsSearchPage::ListsEdited() {
    state_.Search.ElsResultsCurrent = false;
    emit commandsChanged();
}

void ElsSearchPage::SetListGroupsEnabled(bool enabled) {
    GroupBox_SearchList->setEnabled(enabled);
    GroupBox_SearchList2->setEnabled(enabled);
}

void ElsSearchPage::JvImgBtn_AddELS1Click() {
    const bool editing = editList_ == EditList::Master;
    // editRow_ is passed only while the master list is the one being edited; otherwise 0 is
    // passed.
    const int editRow = editing ? editRow_ : 0;
    const std::string refusal = qel::AddRefusal(state_.Search, false, 0, editRow);
    // A non-empty refusal text blocks the add and is shown as a note.
    if (!refusal.empty()) {
        ShowNote(refusal);
        return;
    }
    const int row = qel::AddEntryAsMasterWord(state_.Search, state_.Text, editRow);
    // A returned row of 0 means nothing was added, and any edit mode stays as it was.
    if (row == 0) return;
    editList_ = EditList::None;
    RedrawMasterGrid();
    SelectMasterRow(row);
    AfterAdd();
}

void ElsSearchPage::JvImgBtn_AddELS2Click() {
    const bool editing = editList_ == EditList::Slave;
    const int m = SelectedMasterWord();
    const int editRow = editing ? editRow_ : 0;
    const std::string refusal = qel::AddRefusal(state_.Search, true, m, editRow);
    if (!refusal.empty()) {
        ShowNote(refusal);
        return;
    }
    const int row = qel::AddEntryAsSlaveWord(state_.Search, state_.Text, m, editRow);
    if (row == 0) return;
    editList_ = EditList::None;
    RedrawSlaveGrid();
    JvStringGrid_sL2->SelectListRow(row);
    AfterAdd();
}

// Undoes edit mode's restrictions: lists are enabled again and both add buttons return, the slave
// one only with a master selected. The editors are emptied and focus goes to the transliteration
// field.
void ElsSearchPage::AfterAdd() {
    ClearNote();
    state_.Search.ElsResultsCurrent = false;
    Edit_Translation->clear();
    SetTransliteration(QString());
    Edit_Transliteration->setFocus();
    SetListGroupsEnabled(true);
    JvImgBtn_AddELS1->show();
    JvImgBtn_AddELS2->setVisible(SelectedMasterWord() != 0);
    emit commandsChanged();
}

void ElsSearchPage::EditWord(bool master) {
    SearchListGrid* grid = master ? JvStringGrid_sL : JvStringGrid_sL2;
    const int row = grid->CurrentListRow();
    const int m = master ? row : SelectedMasterWord();
    // Master rows use m = row; slave rows need a selected master word.
    if (row < 1 || row > grid->TermRows() || m == 0) return;
    LoadRowIntoEditors(m, master ? 0 : row);
    editList_ = master ? EditList::Master : EditList::Slave;
    editRow_ = row;
    ApplyEditMode();
    Edit_Transliteration->setFocus();
}

void ElsSearchPage::ApplyEditMode() {
    // While a word is loaded, both list groups are disabled and only the add button of the edited
    // list stays visible.
    SetListGroupsEnabled(false);
    JvImgBtn_AddELS1->setVisible(editList_ == EditList::Master);
    JvImgBtn_AddELS2->setVisible(editList_ == EditList::Slave);
    emit commandsChanged();
}

void ElsSearchPage::ListDblClick(bool master, int row, int column) {
    SearchListGrid* grid = master ? JvStringGrid_sL : JvStringGrid_sL2;
    const int m = master ? row : SelectedMasterWord();
    if (row < 1 || row > grid->TermRows() || m == 0) return;
    const int k = master ? 0 : row;
    // Bound and expectation columns open an inline editor. Mode, toroidal and and/or columns
    // toggle in place, and both grids are redrawn only when the toggle reports a change. Any other
    // column does nothing.
    switch (column) {
        case qel::ColFromSkip:
        case qel::ColToSkip:
        case qel::ColExpected:
            grid->EditCell(row, column);
            return;
        case qel::ColMode:
            if (!qel::ToggleMode(state_.Search, state_.Text, m, k)) return;
            break;
        case qel::ColTor:
            if (!qel::ToggleToroidal(state_.Search, state_.Text, m, k)) return;
            break;
        case qel::ColAndOr:
            if (!qel::ToggleAndOr(state_.Search, m, k)) return;
            break;
        default:
            return;
    }
    RedrawMasterGrid();
    RedrawSlaveGrid();
    emit commandsChanged();
}

void ElsSearchPage::ListCellEditFinished(bool master, int row, int column) {
    SearchListGrid* grid = master ? JvStringGrid_sL : JvStringGrid_sL2;
    const int m = master ? row : SelectedMasterWord();
    if (row < 1 || row > grid->TermRows() || m == 0) return;
    // Only columns 1, 2 and 6 are accepted as edited text.
    if (column != 1 && column != 2 && column != 6) return;
    const int k = master ? 0 : row;
    const std::string text = ToStd(grid->Cell(row, column));
    const qel::T_SL_PLS& entry = qel::EntryAt(state_.Search, m, k);
    // The old range is kept so the note can compare it with the edited entry.
    const qel::SkipRange before{entry.FromSkip, entry.ToSkip};
    qel::EditListCell(state_.Search, state_.Text, m, k, column, text);
    std::int32_t value = 0;
    // A bound left at 0 by a mistyped value means the term's default bound; validating
    // makes the range and the expectation agree with what the engine will search.
    if (column != qel::ColExpected && !qel::ParseListInteger(text, value))
        qel::ValidateRange(state_.Search, state_.Text, m, k, false);
    RefreshRow(m, k);
    ShowNote(qel::CellEditNote(before, entry, column, text, state_.Text));
    // Only master-row edits mark the search results as out of date.
    if (master) state_.Search.ElsResultsCurrent = false;
}

void ElsSearchPage::ListContextPopup(bool master, int row, const QPoint& globalPos) {
    SearchListGrid* grid = master ? JvStringGrid_sL : JvStringGrid_sL2;
    const int terms = grid->TermRows();
    QMenu* menu = master ? PopupMenu_SearchList : PopupMenu_SearchList2;
    // ListMenuFor decides every item from the clicked row and the term count. The slave list's
    // Master Word submenu, Swap and Create share one flag.
    const qel::ListMenuState items = qel::ListMenuFor(row, terms, !master);
    (master ? PM_SL_EditWord : PM_SL2_EditWord)->setEnabled(items.EditWord);
    (master ? PM_SL_RemoveWord : PM_SL2_RemoveWord)->setEnabled(items.RemoveWord);
    (master ? PM_SL_MoveUp : PM_SL2_MoveUp)->setEnabled(items.MoveUp);
    (master ? PM_SL_MoveDown : PM_SL2_MoveDown)->setEnabled(items.MoveDown);
    if (!master) {
        PM_SL2_MasterWord->setEnabled(items.MasterWord);
        // The submenu's own action is enabled with it, so the entry's availability matches its
        // items.
        PM_SL2_MasterWord->menuAction()->setEnabled(items.MasterWord);
        PM_SL2_Swap->setEnabled(items.MasterWord);
        PM_SL2_Create->setEnabled(items.MasterWord);
    }
    menu->popup(globalPos);
}

void ElsSearchPage::RemoveWord(bool master) {
    SearchListGrid* grid = master ? JvStringGrid_sL : JvStringGrid_sL2;
    const int row = grid->CurrentListRow();
    // Nothing is removed while a word or cell is being edited, or when the current row is not a
    // term row.
    if (IsEditingWord() || grid->IsEditingCell() || row < 1 || row > grid->TermRows()) return;
    if (master) {
        if (!qel::RemoveMasterWord(state_.Search, row)) return;
        RedrawMasterGrid();
        // The selection stays at the same row, capped at MasterWordCount + 1 after the removal.
        SelectMasterRow(std::min(row, state_.Search.MasterWordCount + 1));
    } else {
        if (!qel::RemoveSlaveWord(state_.Search, SelectedMasterWord(), row)) return;
        RedrawSlaveGrid();
    }
    ListsEdited();
}

void ElsSearchPage::MoveWord(bool master, int delta) {
    SearchListGrid* grid = master ? JvStringGrid_sL : JvStringGrid_sL2;
    const int row = grid->CurrentListRow();
    auto& s = state_.Search;
    if (master) {
        const int target =
            delta < 0 ? qel::MoveMasterWordUp(s, row) : qel::MoveMasterWordDown(s, row);
        // A target of 0 means the word did not move, so nothing is redrawn or marked edited.
        if (target == 0) return;
        RedrawMasterGrid();
        SelectMasterRow(target);
    } else {
        const int m = SelectedMasterWord();
        const int target =
            delta < 0 ? qel::MoveSlaveWordUp(s, m, row) : qel::MoveSlaveWordDown(s, m, row);
        if (target == 0) return;
        RedrawSlaveGrid();
        JvStringGrid_sL2->SelectListRow(target);
    }
    ListsEdited();
}

void ElsSearchPage::SwapOrCreate(bool create) {
    const int m = SelectedMasterWord();
    const int k = JvStringGrid_sL2->CurrentListRow();
    // Both a selected master word and a slave row within its count are required.
    if (m == 0 || k < 1 || k > state_.Search.SlaveWordCounts[m]) return;
    if (create) {
        const int row = qel::CreateMasterWordFrom(state_.Search, m, k);
        if (row == 0) return;
        RedrawMasterGrid();
        SelectMasterRow(row);
    } else {
        if (!qel::SwapWithMasterWord(state_.Search, m, k)) return;
        RedrawMasterGrid();
        RedrawSlaveGrid();
    }
    ListsEdited();
}

void ElsSearchPage::NewSearch() {
    // With no master words there is nothing to clear, and the call returns before touching any
    // state.
    if (state_.Search.MasterWordCount == 0) return;
    state_.Search.ElsResultsCurrent = false;
    // A row loaded for editing has nowhere to go back to.
    if (editList_ != EditList::None) {
        editList_ = EditList::None;
        SetListGroupsEnabled(true);
        JvImgBtn_AddELS1->show();
    }
    // Both grids are moved to row 0 before the lists are cleared, so no term row stays current
    // through the redraw.
    JvStringGrid_sL->setCurrentCell(0, 0);
    JvStringGrid_sL2->setCurrentCell(0, 0);
    qel::ClearSearchLists(state_.Search);
    RedrawMasterGrid();
    RedrawSlaveGrid();
    JvImgBtn_AddELS2->hide();
    emit commandsChanged();
}

}  // namespace qelui
