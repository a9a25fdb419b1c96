// The main window: tool bar, pages, status bar, menus, command groups and settings.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>
#include <string>

#include "QEL_AppState.h"

class QAction;
class QFileDialog;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;

namespace qelui {

class ElsSearchPage;
class MatrixSearchPage;
class MatrixViewPage;
class StatisticsPage;
class StatusBarPanels;
class AboutBox;
class BooksSelectionDialog;
class VirtualKeyboardWindow;
class VirtualCalendarWindow;
class DictionaryWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& State() { return state_; }
    StatusBarPanels* Status() const { return statusBar_; }
    ElsSearchPage* ElsPage() const { return elsPage_; }
    MatrixSearchPage* MatrixPage() const { return matrixPage_; }
    MatrixViewPage* ViewPage() const { return viewPage_; }
    StatisticsPage* StatsPage() const { return statsPage_; }
    QFileDialog* OpenDialogBook() const { return openDialogBook_; }

    // Data root and its folders; the book dialog starts in the books folder.
    void SetupDataDirectories(const QString& dataRoot);
    // Puts the text keys in place; a missing key file is reported when a book is opened.
    void PutTextKeys();

    // Command groups: each switches all its menu items and buttons together.
    void EnableOpenBook(bool on);
    void EnableLoadProject(bool on);
    void EnableSaveProject(bool on);
    void EnableExportMatrix(bool on);
    void EnableExportLegend(bool on);
    void EnableExportReport(bool on);
    void EnableExports(bool on);
    void EnableExit(bool on);
    void EnableDictionary(bool on);
    void EnableVirtualKeyboard(bool on);
    void EnableVirtualCalendar(bool on);
    void EnableTools(bool on);
    void EnableNewSearch(bool on);
    void EnableSearch(bool on);
    void EnableStopSearch(bool on);
    void EnableDisplay(bool on);
    void EnableTextReader(bool on);
    void EnableStatistics(bool on);
    // n = 0 clears every check mark, -1 disables the eight items, 1..8 chooses translation n.
    void SetTranslationMenu(int n);

    // Keyboard settings, owned by the Virtual Keyboard; the pages redraw what depends on them.
    void SelectAzerty();
    void SelectQwerty();
    void SelectSchemeCO();
    void SelectSchemeMC();
    void SelectHebrewKeys();
    void SelectLatinKeys();

    void ShowPage(QWidget* page, bool visible);
    void SelectPage(QWidget* page);
    bool PageControlChanging() const { return state_.PageChangeAllowed; }

    // Opens a book by its descriptor's stem; false (and a message box, its text after
    // `failureContext` when one is given) when it failed.
    bool OpenBookNamed(const QString& bookName, const QString& failureContext = QString());

    // Writes the current search as a project file; false (and a message box) when it failed.
    bool SaveProjectTo(const QString& file);
    // Writes the project as it stands into `file` and changes nothing else (a simulation keeps
    // its starting point this way). False, after a message, when it cannot be written.
    bool WriteProject(const QString& file);
    // Loads a project file: the search is run again and the stored matrix displayed. A file
    // that cannot be read or names a missing book is reported and the current search stays.
    bool LoadProjectNamed(const QString& file);
    // What to do once the window is ready: open a book (descriptor stem) and/or load a project.
    void SetStartupRequest(const QString& bookStem, const QString& projectFile);
    // The start-up conversion of the projects folder, and its message.
    void UpdateProjects();

public slots:
    void OpenBook();  // File > "Open a book...": the default descriptor
    void MM_File_OpenAnotherBookClick();
    // File > "Books selection...": the Books Selection dialog; "Select" makes its choice the
    // range, closing it otherwise keeps the range.
    void MM_File_BooksSelectionClick();
    void ToolButton_NewClick();
    void Action_StopSearchExecute();
    void Action_DisplayExecute();
    // "Statistics": shows and fills the Statistics page for the displayed matrix.
    void ToolButton_StatsClick();
    void MM_File_ExportMatrixClick();
    // File › "Export list…": the list of the page on display as CSV: the ELS of the selected
    // term (ELS Search), the matrix list as sorted (Matrix Search) or the legend (Statistics).
    void MM_File_ExportListClick();
    // That list's CSV text and a file name to offer; false with a message saying what to do
    // when the page has no list to write.
    bool ListOfPage(std::string& csv, QString& name, QString& message) const;
    // Projects: "Save a project" / "Load a project" and their menu items.
    void ToolButton_SaveProjectClick();
    void ToolButton_LoadProjectClick();
    // "Text Reader": shows the reader on the displayed matrix's chapter.
    void ToolButton_TextReaderClick();
    void Action_ExitExecute();
    void ActivateFromAnotherInstance();
    // Another start of the program asked for this project.
    void OpenProjectFromAnotherInstance(const QString& file);

protected:
    void closeEvent(QCloseEvent* event) override;  // FormCloseQuery

private slots:
    void Timer_InitTimer();
    void OnSearchRunningChanged(bool running);
    void OnPageCommandsChanged();
    void PageControlChanged(int index);

private:
    // A search or a rank scan holds (true) or gives back (false) the commands that could
    // start another one or change the text, the lists or the window's state.
    void HoldCommands(bool running);
    // A command the user starts: the status words of the one before go.
    void BeginCommand();
    // The search lists as a project file holds them, to tell whether they changed.
    std::string ListsFingerprint() const;
    void MarkListsSaved();
    // Before work would be lost: asks "Save changes to the project?" when the lists changed
    // since the last save or load. False when the user cancels (or the save failed).
    bool SaveChangesFirst();
    // Before "Save current matrix" overwrites files: true when none exists or the user agrees.
    bool MayOverwrite(const QStringList& files);
    // The matrices of the last search go, with every page that shows one of them.
    void DropMatrixResults();
    void BuildActions();
    void BuildToolBar();
    void BuildMenus();
    void BuildPages();
    void SetMenuActions(QMenu* settings);
    void SettingsChanged();
    // The session holds another book and text: the range panels, the translation menu, the
    // tools and a new search follow it.
    void BookSwitched();
    void SelectTranslation(int t);
    void ShowHelp(const QString& fileName);
    void ShowVirtualCalendar();
    QWidget* PageChild(const char* name) const;
    void SetPageChildEnabled(const char* name, bool on);

    void MM_Settings_RevHebWordsClick();
    void MM_Settings_RevHebWordsDicoClick();
    void MM_Settings_Matrix_GridLinesClick();
    void MM_Settings_Matrix_HighlightWordsClick();
    void MM_Settings_ViewAsEngClick();
    void MM_Help_ContentsClick();
    void MM_Help_IndexClick();
    void MM_Help_WebpageClick();
    void MM_Help_AboutClick();

    QAction* NewAction(const char* name, const QString& text);
    QToolButton* NewToolButton(const char* name, QAction* action);

    AppState state_;
    StatusBarPanels* statusBar_ = nullptr;
    ElsSearchPage* elsPage_ = nullptr;
    MatrixSearchPage* matrixPage_ = nullptr;
    MatrixViewPage* viewPage_ = nullptr;
    StatisticsPage* statsPage_ = nullptr;
    QTabWidget* pageControl_ = nullptr;
    QTimer* timerInit_ = nullptr;
    QFileDialog* openDialogBook_ = nullptr;
    std::string savedLists_;  // ListsFingerprint() at the last save or load
    AboutBox* aboutBox_ = nullptr;
    BooksSelectionDialog* booksSelection_ = nullptr;  // the Books Selection, made when first needed
    VirtualKeyboardWindow* keyboard_ = nullptr;
    DictionaryWindow* dictionary_ = nullptr;
    VirtualCalendarWindow* calendar_ = nullptr;  // the Virtual Calendar
    int lastPage_ = 0;
    QString startupBook_;
    QString startupProject_;
    QString lastProjectFile_;  // proposed by the next save

    // Pages other than "ELS Search".
    QWidget* tabMatrixSearch_ = nullptr;
    QWidget* tabMatrixView_ = nullptr;
    QWidget* tabTextReader_ = nullptr;
    QWidget* tabStats_ = nullptr;
    QWidget* tabWords_ = nullptr;

    // Actions shared by a tool button and a menu item.
    QAction* actionOpenBook_ = nullptr;
    QAction* actionSearch_ = nullptr;
    QAction* actionStopSearch_ = nullptr;
    QAction* actionDisplay_ = nullptr;
    QAction* actionExit_ = nullptr;

    QAction* mmOpenBook_ = nullptr;
    QAction* mmOpenAnotherBook_ = nullptr;
    QAction* mmBooksSelection_ = nullptr;
    QAction* mmLoadProject_ = nullptr;
    QAction* mmSaveProject_ = nullptr;
    QAction* mmExportMatrix_ = nullptr;
    QAction* mmExportLegend_ = nullptr;
    QAction* mmExportReport_ = nullptr;
    QAction* mmExportList_ = nullptr;
    QAction* mmExit_ = nullptr;
    QAction* mmDictionary_ = nullptr;
    QAction* mmVirtualKeyboard_ = nullptr;
    QAction* mmVirtualCalendar_ = nullptr;
    QAction* mmHebrew_ = nullptr;
    QAction* mmMatrix_ = nullptr;
    QAction* mmTranslation_ = nullptr;
    QAction* mmViewAsEng_ = nullptr;
    QAction* mmRevHebWords_ = nullptr;
    QAction* mmRevHebWordsDico_ = nullptr;
    QAction* mmGridLines_ = nullptr;
    QAction* mmHighlightWords_ = nullptr;
    std::array<QAction*, 9> mmTranslations_{};  // 1..8

    QToolButton* tbOpenBook_ = nullptr;
    QToolButton* tbNew_ = nullptr;
    QToolButton* tbLoadProject_ = nullptr;
    QToolButton* tbSaveProject_ = nullptr;
    QToolButton* tbSearch_ = nullptr;
    QToolButton* tbStopSearch_ = nullptr;
    QToolButton* tbDisplay_ = nullptr;
    QToolButton* tbTextReader_ = nullptr;
    QToolButton* tbStats_ = nullptr;
    QToolButton* tbExportMatrix_ = nullptr;
    QToolButton* tbExit_ = nullptr;
    std::array<QToolButton*, 7> tbBlank_{};
};

}  // namespace qelui
