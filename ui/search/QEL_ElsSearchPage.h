// The "ELS Search" page: term entry, the two search lists and the Search command.
#pragma once

#include <QValidator>
#include <QWidget>
#include <functional>
#include <string>

#include "QEL_AppState.h"
#include "simulation/PlsExperiment.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace qelui {

class HebrewTermBox;
class SearchListGrid;
class TSynchro;

// Keeps only what a term may hold in the transliteration box, in lower case, while typing.
class TermValidator : public QValidator {
    Q_OBJECT
public:
    TermValidator(std::function<QString(const QString&)> filter, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::function<QString(const QString&)> filter_;
};

class ElsSearchPage : public QWidget {
    Q_OBJECT
public:
    // progress is the main window's status bar and gauge.
    ElsSearchPage(AppState& state, qel::Progress& progress, QWidget* parent = nullptr);
    ~ElsSearchPage() override;

    // The page's tool bar buttons "Keyboard", "Dictionary disabled", "My Dictionary" and
    // "Calendar", for the window's command groups (disabled until a book is open).
    QToolButton* ToolButton_Keyboard = nullptr;
    QToolButton* ToolButton_Dictionary = nullptr;
    QToolButton* ToolButton_MyDictionary = nullptr;
    QToolButton* ToolButton_Calendar = nullptr;

    // What the window's "Search" and "New search" commands may do now; re-read them on
    // commandsChanged().
    bool SearchAllowed() const;
    bool NewSearchAllowed() const;
    // A row is loaded for editing: "Open a book", "Load project", "Save project" and
    // "Search" stay off until it is written back.
    bool IsEditingWord() const { return editList_ != EditList::None; }

    // Puts a term from a tool window into the entry boxes: the transliteration (which
    // rebuilds the Hebrew box) and the translation, which takes the focus.
    void PutTerm(const QString& transliteration, const QString& translation);

    // Shared with the virtual keyboard: set while the Hebrew box is being rewritten from the
    // transliteration box.
    bool HebrewBoxRebuilding = false;

    // Receives the matrix trees' node events during Search (none: they are dropped).
    void SetMatrixObserver(qel::MatrixObserver* observer) { matrixObserver_ = observer; }

    // The lists were replaced as a whole (a project was loaded): redraw both grids with
    // MasterWord 1's SlaveWords and offer the add buttons.
    void ShowLoadedLists();
    // How the last Search ended.
    const qel::SearchReport& LastSearchReport() const { return lastReport_; }

    // The "PLS Results" group: N, "MW: ELS only", "Generate book", the re-pairings, and the
    // labels of the last PLS run. It is shown whenever MasterWord 1 is in PLS mode.
    QLineEdit* JvEdit_N = nullptr;
    QCheckBox* CheckBox_PLS_MW_ELSonly = nullptr;
    QCheckBox* CheckBox_PLS_GenerateBook = nullptr;
    QLineEdit* Edit_PLS_Permutations = nullptr;
    QLabel* Label_P1_0 = nullptr;
    QLabel* Label_P2_0 = nullptr;
    QLabel* Label_P1m = nullptr;
    QLabel* Label_P2m = nullptr;
    QLabel* Label_R1_0 = nullptr;
    QLabel* Label_R2_0 = nullptr;
    QLabel* Label_pvalue = nullptr;
    QLabel* Label_PLS_Repairing = nullptr;
    // Why Search waits: a PLS search takes two MasterWords marked "and".
    QLabel* Label_PLS_Hint = nullptr;
    // How the last PLS run ended, and why it was refused or failed.
    qel::PlsOutcome LastPlsOutcome() const { return lastPlsOutcome_; }
    const std::string& LastPlsMessage() const { return lastPlsMessage_; }
    // Called on the window thread after each text of a PLS run (tests stop a run here).
    std::function<void(std::int64_t text)> PlsTextDone;

    // What the search driver shows while it runs.
    void ShowSortedLists();
    void ShowRowSearching(int m);
    void ShowRowSearched(int m, bool aborted);
    void ShowSlaveWordsTrimmed(int m);
    void ShowMatrixPhase();

    // Asks whether to search when the run is expected to be heavy (see qel::EstimateRun),
    // unless the setting is off; true to go on. Tests answer through HeavySearchAnswer.
    bool ConfirmHeavySearch();
    std::function<bool(const QString& question, bool& dontAskAgain)> HeavySearchAnswer;

public slots:
    void OnBookOpened();          // a book was opened: enable the groups, focus the entry
    void NewSearch();             // "New search": clear lists, grids and results
    void Action_SearchExecute();  // "Search"
    void OnSettingsChanged();     // scheme, keyboard or "Reverse hebrew words" changed

signals:
    // Emitted when Search starts (true) and ends (false): the window locks or releases
    // every command that could start another search or change the lists.
    void searchRunningChanged(bool running);
    // SearchAllowed(), NewSearchAllowed() or IsEditingWord() may have changed.
    void commandsChanged();
    // The ELS phase of Search is over and the matrix phase begins.
    void matrixPhaseStarting();

private:
    enum class EditList { None, Master, Slave };
    qel::SearchReport lastReport_;
    qel::PlsOutcome lastPlsOutcome_ = qel::PlsOutcome::Done;
    std::string lastPlsMessage_;

    void BuildPlsGroup();
    void UpdatePlsGroup();
    bool ConfirmElsModeTerms();
    void RunPls();

    void BuildLayout();
    QGroupBox* BuildElsGroup();
    QLayout* BuildListGroup(bool master);
    QGroupBox* BuildSchemeGroup();
    void BuildMenus();
    void FillSchemeGrids();

    // Term entry.
    void Edit_TransliterationChange();
    void TntEdit_HebrewChange();
    void Edit_TranslationChange();
    // The user changed the term: a translation that came with the previous term goes.
    void DropTranslationOfOldTerm();
    void JvImgBtn_ClearELSClick();
    void SetTransliteration(const QString& latin);
    QString FilteredTransliteration(const QString& text);
    // Says in the status panel why input was changed or refused; queued when it comes from
    // inside a widget's own handling, where letting events run is not safe.
    void ShowNote(const std::string& note, bool queued = false);
    // Empties the status panel when it still shows a note that no longer applies.
    void ClearNote();
    void ShowTermLabels();
    void ShowTermInBoxes(bool transliterationToo);
    void LoadRowIntoEditors(int m, int k);
    // An edit made in the Hebrew box becomes the transliteration.
    void HebrewBoxEdited(const QString& boxText);
    void HebrewBoxToTransliteration(const QString& boxText);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Lists.
    void JvImgBtn_AddELS1Click();
    void JvImgBtn_AddELS2Click();
    void AfterAdd();
    int SelectedMasterWord() const;

public:
    // The term File › "Export list…" writes: the SlaveWord selected when the SlaveWord list
    // has the focus, else the selected MasterWord; false when none is selected.
    bool TermToExport(int& m, int& k) const;

private:
    void RefreshRow(int m, int k);
    void RedrawMasterGrid();
    void RedrawSlaveGrid();
    void SelectMasterRow(int row);
    void OnMasterCellChanged();
    void OnSlaveCellChanged();
    void ListDblClick(bool master, int row, int column);
    void ListCellEditFinished(bool master, int row, int column);
    void ListContextPopup(bool master, int row, const QPoint& globalPos);
    void RemoveWord(bool master);
    void MoveWord(bool master, int delta);
    void EditWord(bool master);
    void SwapOrCreate(bool create);
    void ListsEdited();
    void SetListGroupsEnabled(bool enabled);
    void ApplyEditMode();

    // Search.
    void LockInterface(bool locked);

    AppState& state_;
    qel::MatrixObserver* matrixObserver_ = nullptr;
    qel::Progress& progress_;
    EditList editList_ = EditList::None;
    int editRow_ = 0;  // the edited row of the list named by editList_
    bool settingTransliteration_ = false;
    bool noteShown_ = false;  // the status panel holds a note of ShowNote
    std::u16string leftOut_;  // characters dropped from the term being typed (GatherLeftOut)
    QString lastFiltered_;    // the transliteration box's text after its last filtering

    QGroupBox* GroupBox_ELS = nullptr;
    QGroupBox* GroupBox_SearchList = nullptr;
    QGroupBox* GroupBox_SearchList2 = nullptr;
    QGroupBox* GroupBox_TS = nullptr;
    QGroupBox* GroupBox_PLS = nullptr;
    QLineEdit* Edit_Transliteration = nullptr;
    HebrewTermBox* TntEdit_Hebrew = nullptr;
    QLineEdit* Edit_Translation = nullptr;
    QLabel* Label_SkipMin = nullptr;
    QLabel* Label_SkipMax = nullptr;
    QLabel* Label_eELS = nullptr;
    QLabel* Label_Odds = nullptr;
    QLabel* Label_RFactor = nullptr;
    QPushButton* JvImgBtn_ClearELS = nullptr;
    QPushButton* JvImgBtn_AddELS1 = nullptr;
    QPushButton* JvImgBtn_AddELS2 = nullptr;
    SearchListGrid* JvStringGrid_sL = nullptr;
    SearchListGrid* JvStringGrid_sL2 = nullptr;
    SearchListGrid* JvStringGrid_sLHeb = nullptr;
    SearchListGrid* JvStringGrid_sLHeb2 = nullptr;
    SearchListGrid* JvStringGrid_TS_Heb = nullptr;
    SearchListGrid* JvStringGrid_TS = nullptr;
    QMenu* PopupMenu_SearchList = nullptr;
    QMenu* PopupMenu_SearchList2 = nullptr;
    QAction* PM_SL_EditWord = nullptr;
    QAction* PM_SL_RemoveWord = nullptr;
    QAction* PM_SL_MoveUp = nullptr;
    QAction* PM_SL_MoveDown = nullptr;
    QAction* PM_SL2_EditWord = nullptr;
    QAction* PM_SL2_RemoveWord = nullptr;
    QAction* PM_SL2_MoveUp = nullptr;
    QAction* PM_SL2_MoveDown = nullptr;
    QMenu* PM_SL2_MasterWord = nullptr;
    QAction* PM_SL2_Swap = nullptr;
    QAction* PM_SL2_Create = nullptr;
    TSynchro* synchroMaster_ = nullptr;
    TSynchro* synchroSlave_ = nullptr;
};

}  // namespace qelui
