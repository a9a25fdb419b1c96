/*
 * Builds the program's main window: a toolbar with actions, a tab widget holding the ELS search,
 * matrix search, matrix view, text reader, statistics and words pages, and the side windows. Pages
 * report what happens to them through signals (search running, commands changed, matrix selected
 * or shown, rank scan, simulation). The window answers through the Enable* groups and
 * HoldCommands, which together form the search lock. State shared with the pages lives in state_,
 * whose SearchRunning and PageChangeAllowed flags gate commands and user tab switches.
 * Timer_InitTimer sets the start state once the event loop runs, and closing passes through the
 * unsaved-lists check.
 */
#include "QEL_Main.h"
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "MatrixRender.h"
#include "QEL_About.h"
#include "QEL_Dictionary.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Icons.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_StatisticsPage.h"
#include "QEL_StatusBar.h"
#include "QEL_TextReaderPage.h"
#include "QEL_VirtualCalendar.h"
#include "QEL_VirtualKeyboard.h"
#include "StatsRender.h"
#include "project/ProjectFile.h"

namespace qelui {

namespace {

constexpr int kInitialHeight = 620;
constexpr int kInitialWidth = 1000;
// The short single-shot delay lets Timer_InitTimer run after the constructor has returned, from
// the running event loop.
constexpr int kInitDelayMs = 10;
constexpr QSize kToolButtonSize(39, 38);

// Creates an unparented empty page; addTab in BuildPages takes ownership of it.
QWidget* NewPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

}  // namespace

// The build order matters. The status bar exists before pages that take a reference to it, and
// actions exist before toolbar buttons that use them as default actions. BuildPages connects
// actionSearch_ and uses toolbar buttons, and the calendar is made after the pages because it
// connects to elsPage_.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("QEL"));
    resize(kInitialWidth, kInitialHeight);

    statusBar_ = new StatusBarPanels(this);
    setStatusBar(statusBar_);

    BuildActions();
    BuildToolBar();
    BuildMenus();
    BuildPages();

    openDialogBook_ = new QFileDialog(this, QStringLiteral("Open"));
    openDialogBook_->setObjectName(QStringLiteral("OpenDialog_Book"));
    openDialogBook_->setNameFilter(QStringLiteral("Book Files (*.Book)"));
    openDialogBook_->setDefaultSuffix(QStringLiteral("Book"));
    openDialogBook_->setFileMode(QFileDialog::ExistingFile);
    openDialogBook_->setAcceptMode(QFileDialog::AcceptOpen);

    aboutBox_ = new AboutBox(state_.WebpageAddress, this);
    calendar_ = new VirtualCalendarWindow(state_, this);
    connect(calendar_, &VirtualCalendarWindow::termSelected, elsPage_, &ElsSearchPage::PutTerm);

    timerInit_ = new QTimer(this);
    timerInit_->setObjectName(QStringLiteral("Timer_Init"));
    timerInit_->setSingleShot(true);
    timerInit_->setInterval(kInitDelayMs);
    connect(timerInit_, &QTimer::timeout, this, &MainWindow::Timer_InitTimer);
    timerInit_->start();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the window on the primary screen's available area: for 1000x620 the rect centre
        // is (499,309), so on a 1920x1040 area at the origin, centre (959,519), the window moves
        // to (460,210).
        move(area.center() - rect().center());
    }
}

MainWindow::~MainWindow() = default;

// Actions are parented to the window, which owns and deletes them.
QAction* MainWindow::NewAction(const char* name, const QString& text) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// With a null action the caller connects the button itself. With an action the button follows that
// action's icon, text and enabled state.
QToolButton* MainWindow::NewToolButton(const char* name, QAction* action) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(kToolButtonSize);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    if (action != nullptr) button->setDefaultAction(action);
    return button;
}

// Search's trigger is connected in BuildPages, because its receiver, elsPage_, is created there.
void MainWindow::BuildActions() {
    actionOpenBook_ = NewAction("Action_OpenBook", QStringLiteral("Open a book"));
    actionOpenBook_->setIcon(
        ToolIcon(QStringLiteral("document-open"), QStringLiteral("B"), QColor(0x2e, 0x6d, 0xb4)));
    connect(actionOpenBook_, &QAction::triggered, this, &MainWindow::OpenBook);

    actionSearch_ = NewAction("Action_Search", QStringLiteral("Search"));
    actionSearch_->setIcon(
        ToolIcon(QStringLiteral("edit-find"), QStringLiteral("S"), QColor(0x2e, 0x8b, 0x57)));

    actionStopSearch_ = NewAction("Action_StopSearch", QStringLiteral("Abort search"));
    actionStopSearch_->setIcon(
        ToolIcon(QStringLiteral("process-stop"), QStringLiteral("X"), QColor(0xc0, 0x1c, 0x28)));
    connect(actionStopSearch_, &QAction::triggered, this, &MainWindow::Action_StopSearchExecute);

    actionDisplay_ = NewAction("Action_Display", QStringLiteral("Display matrix"));
    actionDisplay_->setIcon(
        ToolIcon(QStringLiteral("view-grid"), QStringLiteral("M"), QColor(0x88, 0x57, 0x2a)));
    connect(actionDisplay_, &QAction::triggered, this, &MainWindow::Action_DisplayExecute);

    actionExit_ = NewAction("Action_Exit", QStringLiteral("Exit"));
    actionExit_->setIcon(ToolIcon(QStringLiteral("application-exit"), QStringLiteral("E"),
                                  QColor(0x5e, 0x5c, 0x64)));
    connect(actionExit_, &QAction::triggered, this, &MainWindow::Action_ExitExecute);

    // Keys for the commands used most; the window holds the actions so that they work on
    // every page.
    actionSearch_->setShortcut(QKeySequence(Qt::Key_F5));
    actionStopSearch_->setShortcut(QKeySequence(Qt::Key_Escape));
    actionDisplay_->setShortcut(QKeySequence(Qt::Key_F6));
    for (QAction* a : {actionSearch_, actionStopSearch_, actionDisplay_}) addAction(a);
}

void MainWindow::BuildToolBar() {
    auto* toolBar = new QToolBar(QStringLiteral("ToolBar"), this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, toolBar);

    // Buttons from this lambda have no action, so their enabled state is set directly by the
    // Enable* groups.
    auto plain = [this](const char* name, const QString& hint, const QIcon& icon) {
        QToolButton* button = NewToolButton(name, nullptr);
        button->setToolTip(hint);
        button->setIcon(icon);
        return button;
    };
    tbOpenBook_ = NewToolButton("ToolButton_OpenBook", actionOpenBook_);
    tbNew_ = plain(
        "ToolButton_New", QStringLiteral("New search"),
        ToolIcon(QStringLiteral("document-new"), QStringLiteral("N"), QColor(0x26, 0xa2, 0x69)));
    tbLoadProject_ = plain(
        "ToolButton_LoadProject", QStringLiteral("Load a project"),
        ToolIcon(QStringLiteral("folder-open"), QStringLiteral("P"), QColor(0xe5, 0xa5, 0x0a)));
    tbSaveProject_ = plain(
        "ToolButton_SaveProject", QStringLiteral("Save a project"),
        ToolIcon(QStringLiteral("document-save"), QStringLiteral("P"), QColor(0x1c, 0x71, 0xd8)));
    tbSearch_ = NewToolButton("ToolButton_Search", actionSearch_);
    tbStopSearch_ = NewToolButton("ToolButton_StopSearch", actionStopSearch_);
    tbDisplay_ = NewToolButton("ToolButton_Display", actionDisplay_);
    tbTextReader_ = plain("ToolButton_TextReader", QStringLiteral("Text Reader"),
                          ToolIcon(QStringLiteral("accessories-text-editor"), QStringLiteral("T"),
                                   QColor(0x61, 0x35, 0x83)));
    tbStats_ = plain("ToolButton_Stats", QStringLiteral("Statistics"),
                     ToolIcon(QStringLiteral("x-office-spreadsheet"), QStringLiteral("%"),
                              QColor(0x98, 0x6a, 0x44)));
    tbExportMatrix_ = plain("ToolButton_ExportMatrix", QStringLiteral("Save current matrix"),
                            ToolIcon(QStringLiteral("document-save-as"), QStringLiteral("J"),
                                     QColor(0x3d, 0x38, 0x46)));
    tbExit_ = NewToolButton("ToolButton_Exit", actionExit_);
    // Seven placeholder buttons keep their places in the toolbar; they are disabled here and again
    // in Timer_InitTimer.
    const std::array<const char*, 7> blankNames{
        "ToolButton_Unk2c", "ToolButton_Unk4b", "ToolButton_Unk4c", "ToolButton_Unk4d",
        "ToolButton_Unk5a", "ToolButton_Unk5b", "ToolButton_Unk5c"};
    for (std::size_t i = 0; i < blankNames.size(); ++i) {
        tbBlank_[i] = NewToolButton(blankNames[i], nullptr);
        tbBlank_[i]->setEnabled(false);
    }

    connect(tbNew_, &QToolButton::clicked, this, &MainWindow::ToolButton_NewClick);
    connect(tbLoadProject_, &QToolButton::clicked, this, &MainWindow::ToolButton_LoadProjectClick);
    connect(tbSaveProject_, &QToolButton::clicked, this, &MainWindow::ToolButton_SaveProjectClick);
    connect(tbTextReader_, &QToolButton::clicked, this, &MainWindow::ToolButton_TextReaderClick);
    connect(tbStats_, &QToolButton::clicked, this, &MainWindow::ToolButton_StatsClick);
    // "Save current matrix": report, legend and matrix, each as BMP and JPEG, into the Matrix
    // folder under the title; an export that fails ends the run (its error box named the file).
    connect(tbExportMatrix_, &QToolButton::clicked, this, [this] {
        // Without a filled matrix view, or while a search runs, the click does nothing.
        if (!viewPage_->MatrixViewFilled() || state_.SearchRunning) return;
        const QString title = viewPage_->MatrixTitle();
        QStringList files;
        // Three stems (matrix, legend, report) times two extensions give the six files checked
        // before anything is written.
        for (const QString& stem : {qelrender::PictureFileStem(title),
                                    qelrender::PictureFileStem(qelrender::LegendFileStem(title)),
                                    qelrender::PictureFileStem(qelrender::ReportFileStem(title))})
            for (const char* ext : {".bmp", ".jpg"})
                files << QDir(state_.Paths.Matrix).filePath(stem + QLatin1String(ext));
        // One question covers all six files; declining writes none of them.
        if (!MayOverwrite(files)) return;
        // Statistics is shown and selected before its report and legend exports, and the view page
        // before the matrix export. If either statistics export returns false, the matrix file is
        // not written.
        ShowPage(tabStats_, true);
        SelectPage(tabStats_);
        if (!statsPage_->MM_File_ExportReportClick() || !statsPage_->MM_File_ExportLegendClick())
            return;
        SelectPage(tabMatrixView_);
        const QString stem = qelrender::PictureFileStem(viewPage_->MatrixTitle());
        (void)viewPage_->ExportMatrixToFile(
            QDir(state_.Paths.Matrix).filePath(stem + QStringLiteral(".bmp")), 0);
    });

    // nullptr entries become separators. The loop stops one short of the end, so the final nullptr
    // adds nothing.
    const std::array<QWidget*, 24> order{
        tbOpenBook_,   tbNew_,          tbLoadProject_, tbSaveProject_, nullptr,       tbSearch_,
        tbStopSearch_, tbBlank_[0],     tbDisplay_,     nullptr,        tbTextReader_, tbStats_,
        nullptr,       tbExportMatrix_, tbBlank_[1],    tbBlank_[2],    tbBlank_[3],   nullptr,
        tbBlank_[4],   tbBlank_[5],     tbBlank_[6],    nullptr,        tbExit_,       nullptr};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        if (order[i] == nullptr)
            toolBar->addSeparator();
        else
            toolBar->addWidget(order[i]);
    }
}

// Wires the pages to the window and to each other. The tabs are added only at the end, in a fixed
// order that sets their indices.
void MainWindow::BuildPages() {
    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControl"));
    pageControl_->setDocumentMode(false);

    elsPage_ = new ElsSearchPage(state_, *statusBar_, pageControl_);
    elsPage_->setObjectName(QStringLiteral("TabSheet_ELSSearch"));
    connect(elsPage_, &ElsSearchPage::searchRunningChanged, this,
            &MainWindow::OnSearchRunningChanged);
    connect(elsPage_, &ElsSearchPage::commandsChanged, this, &MainWindow::OnPageCommandsChanged);
    connect(elsPage_, &ElsSearchPage::matrixPhaseStarting, this,
            [this] { SelectPage(tabMatrixSearch_); });
    connect(actionSearch_, &QAction::triggered, elsPage_, &ElsSearchPage::Action_SearchExecute);
    // The keyboard gets the ELS page's Edit_Transliteration field. qobject_cast yields nullptr if
    // that child is absent or not a QLineEdit.
    keyboard_ = new VirtualKeyboardWindow(
        state_, qobject_cast<QLineEdit*>(PageChild("Edit_Transliteration")), this);
    connect(keyboard_, &VirtualKeyboardWindow::settingsChanged, this, &MainWindow::SettingsChanged);
    connect(elsPage_->ToolButton_Keyboard, &QToolButton::clicked, keyboard_,
            &VirtualKeyboardWindow::ToolButton_KeyboardClick);
    // The main dictionary ships with the program, so "Dictionary" opens it.
    dictionary_ = new DictionaryWindow(state_, elsPage_, this);
    elsPage_->ToolButton_Dictionary->setToolTip(QStringLiteral("Dictionary"));
    connect(elsPage_->ToolButton_Dictionary, &QToolButton::clicked, dictionary_,
            &DictionaryWindow::ToolButton_DictionaryClick);
    connect(elsPage_->ToolButton_MyDictionary, &QToolButton::clicked, dictionary_,
            &DictionaryWindow::ToolButton_MyDictionaryClick);
    connect(elsPage_->ToolButton_Calendar, &QToolButton::clicked, this,
            &MainWindow::ShowVirtualCalendar);

    matrixPage_ = new MatrixSearchPage(state_, pageControl_);
    tabMatrixSearch_ = matrixPage_;
    elsPage_->SetMatrixObserver(&matrixPage_->TreeObserver());
    connect(elsPage_, &ElsSearchPage::searchRunningChanged, matrixPage_,
            &MatrixSearchPage::OnSearchRunningChanged);
    connect(matrixPage_, &MatrixSearchPage::displayEnabledChanged, this,
            &MainWindow::EnableDisplay);
    // The matrix page asks for a display by triggering the action, so Action_DisplayExecute's
    // checks apply just as for the toolbar button and F6.
    connect(matrixPage_, &MatrixSearchPage::displayRequested, actionDisplay_, &QAction::trigger);
    connect(matrixPage_, &MatrixSearchPage::matrixSelected, this, [this] {
        // Until the selected matrix is displayed, the reader and the statistics wait.
        EnableTextReader(false);
        EnableStatistics(false);
        statsPage_->SetStatsAvailable(false);
    });
    viewPage_ = new MatrixViewPage(state_, pageControl_);
    tabMatrixView_ = viewPage_;
    // Once a matrix is shown, Display stays off until the matrix page enables it again, while the
    // reader, statistics and exports become available.
    connect(viewPage_, &MatrixViewPage::matrixShown, this, [this] {
        EnableDisplay(false);
        EnableTextReader(true);
        EnableStatistics(true);
        EnableExports(true);
    });
    connect(viewPage_, &MatrixViewPage::termSent, this,
            [this](const QString& transliteration, const QString& translation) {
                SelectPage(elsPage_);
                elsPage_->PutTerm(transliteration, translation);
            });
    tabTextReader_ = new TextReaderPage(state_, viewPage_->Displayed(), pageControl_);
    statsPage_ = new StatisticsPage(state_, *statusBar_, viewPage_->Displayed(), pageControl_);
    tabStats_ = statsPage_;
    connect(statsPage_, &StatisticsPage::statisticsRequested, this,
            &MainWindow::ToolButton_StatsClick);
    // A rank scan holds the commands a search holds, except that the pages stay as they are.
    connect(statsPage_, &StatisticsPage::rankScanRunning, this, [this](bool running) {
        HoldCommands(running);
        EnableExports(!running);
        tbStats_->setEnabled(!running);
        // HoldCommands(false) turns everything back on, so Search, New search, the book and the
        // projects are then narrowed to what the lists allow.
        if (!running) OnPageCommandsChanged();
    });
    // A simulation holds them too, the page it runs on staying in view.
    // Display matrix and the Text Reader button wait as well, and come back as they were.
    connect(statsPage_, &StatisticsPage::simulationRunning, this,
            [this, display = false, reader = false](bool running) mutable {
                HoldCommands(running);
                EnableExports(!running);
                tbStats_->setEnabled(!running);
                if (running) {
                    display = actionDisplay_->isEnabled();
                    reader = tbTextReader_->isEnabled();
                    actionDisplay_->setEnabled(false);
                    tbTextReader_->setEnabled(false);
                } else {
                    actionDisplay_->setEnabled(display);
                    tbTextReader_->setEnabled(reader);
                    OnPageCommandsChanged();
                }
            });
    // Only the first of the four simulation calls is supplied; it writes the current project to
    // the named file.
    statsPage_->SetSimulationCalls(
        {[this](const QString& file) { return WriteProject(file); }, nullptr, nullptr, nullptr});
    tabWords_ = NewPage("TabSheet_Words");

    pageControl_->addTab(elsPage_, QStringLiteral("ELS Search"));
    pageControl_->addTab(tabMatrixSearch_, QStringLiteral("Matrix Search"));
    pageControl_->addTab(tabMatrixView_, QStringLiteral("Matrix View"));
    pageControl_->addTab(tabTextReader_, QStringLiteral("Text Reader"));
    pageControl_->addTab(tabStats_, QStringLiteral("Statistics"));
    pageControl_->addTab(tabWords_, QStringLiteral("Words"));
    // Words stays in the tab widget but hidden, so every page keeps its index.
    ShowPage(tabWords_, false);
    pageControl_->setCurrentIndex(0);
    // Connected after the tabs are built, so adding them does not run the page-change rule.
    connect(pageControl_, &QTabWidget::currentChanged, this, &MainWindow::PageControlChanged);
    setCentralWidget(pageControl_);
}

// A page that is not in the tab widget is ignored.
void MainWindow::ShowPage(QWidget* page, bool visible) {
    const int index = pageControl_->indexOf(page);
    if (index >= 0) pageControl_->setTabVisible(index, visible);
}

// Selecting a page also makes its tab visible.
void MainWindow::SelectPage(QWidget* page) {
    const int index = pageControl_->indexOf(page);
    if (index < 0) return;
    pageControl_->setTabVisible(index, true);
    // Programmatic page changes are the owner's choice; only the user is held back.
    const bool allowed = state_.PageChangeAllowed;
    state_.PageChangeAllowed = true;
    pageControl_->setCurrentIndex(index);
    state_.PageChangeAllowed = allowed;
}

// Undoes a tab change the rule refuses. When PageControlChanging() returns false and the previous
// tab is still visible, the widget is put back on lastPage_, and the blocker keeps that reset from
// re-entering this slot. A change away from a hidden tab is accepted.
void MainWindow::PageControlChanged(int index) {
    if (index == lastPage_) return;
    if (!PageControlChanging() && pageControl_->isTabVisible(lastPage_)) {
        const QSignalBlocker blocker(pageControl_);
        pageControl_->setCurrentIndex(lastPage_);
        return;
    }
    lastPage_ = index;
}

// Finds a named descendant of the ELS page, or nullptr when there is none; SetPageChildEnabled and
// the callers here check for that.
QWidget* MainWindow::PageChild(const char* name) const {
    return elsPage_->findChild<QWidget*>(QString::fromLatin1(name));
}

void MainWindow::SetPageChildEnabled(const char* name, bool on) {
    if (QWidget* child = PageChild(name)) child->setEnabled(on);
}

// Runs once, after construction. Every command group is turned off and the defaults are applied.
// Then only opening a book, loading a project and three menus come back on, so a book or project
// must be opened before a search.
void MainWindow::Timer_InitTimer() {
    timerInit_->stop();
    QApplication::clipboard()->setText(QString());
    UpdateProjects();
    SelectPage(elsPage_);
    ShowPage(tabMatrixSearch_, true);
    ShowPage(tabWords_, false);
    ShowPage(tabMatrixView_, false);

    EnableOpenBook(false);
    EnableLoadProject(false);
    EnableSaveProject(false);
    EnableExportMatrix(false);
    EnableExportLegend(false);
    EnableExportReport(false);
    EnableDictionary(false);
    EnableVirtualKeyboard(false);
    EnableVirtualCalendar(false);
    SetTranslationMenu(-1);
    mmHebrew_->setEnabled(false);
    mmMatrix_->setEnabled(false);
    mmTranslation_->setEnabled(false);
    mmViewAsEng_->setEnabled(false);
    EnableExit(true);

    EnableNewSearch(false);
    EnableSearch(false);
    EnableStopSearch(false);
    tbBlank_[0]->setEnabled(false);
    EnableDisplay(false);
    EnableTextReader(false);
    EnableStatistics(false);
    for (std::size_t i = 1; i < tbBlank_.size(); ++i) tbBlank_[i]->setEnabled(false);

    if (QWidget* add = PageChild("JvImgBtn_AddELS1")) add->hide();
    if (QWidget* add = PageChild("JvImgBtn_AddELS2")) add->hide();
    EnableTools(false);
    SetPageChildEnabled("GroupBox_ELS", false);
    SetPageChildEnabled("GroupBox_SearchList", false);
    SetPageChildEnabled("GroupBox_SearchList2", false);

    SelectQwerty();
    SelectSchemeCO();
    SelectHebrewKeys();

    std::copy(std::begin(qel::kDefaultHighlightColours), std::end(qel::kDefaultHighlightColours),
              std::begin(state_.MatrixParams.HighlightColours));
    // Seeded from the clocks, so each run of the program draws different numbers.
    state_.Random.seed(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                   std::chrono::system_clock::now().time_since_epoch().count()));

    EnableOpenBook(true);
    EnableLoadProject(true);
    mmHebrew_->setEnabled(true);
    mmMatrix_->setEnabled(true);
    mmViewAsEng_->setEnabled(true);

    // The command line's book or project, once the window is in its start state.
    if (!startupBook_.isEmpty() || !startupProject_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            if (!startupProject_.isEmpty())
                (void)LoadProjectNamed(startupProject_);
            else
                (void)OpenBookNamed(startupBook_);
            startupBook_.clear();
            startupProject_.clear();
        });
}

// --- Command groups ---------------------------------------------------------------------

void MainWindow::EnableOpenBook(bool on) {
    // One switch covers every way to open a book: the two menu items and the action behind the
    // toolbar button.
    mmOpenBook_->setEnabled(on);
    mmOpenAnotherBook_->setEnabled(on);
    actionOpenBook_->setEnabled(on);
}

void MainWindow::EnableLoadProject(bool on) {
    mmLoadProject_->setEnabled(on);
    tbLoadProject_->setEnabled(on);
}

void MainWindow::EnableSaveProject(bool on) {
    mmSaveProject_->setEnabled(on);
    tbSaveProject_->setEnabled(on);
}

void MainWindow::EnableExportMatrix(bool on) {
    mmExportMatrix_->setEnabled(on);
    tbExportMatrix_->setEnabled(on);
}

void MainWindow::EnableExportLegend(bool on) {
    mmExportLegend_->setEnabled(on);
}
void MainWindow::EnableExportReport(bool on) {
    mmExportReport_->setEnabled(on);
}

void MainWindow::EnableExports(bool on) {
    EnableExportMatrix(on);
    EnableExportLegend(on);
    EnableExportReport(on);
}

void MainWindow::EnableExit(bool on) {
    mmExit_->setEnabled(on);
    actionExit_->setEnabled(on);
}

void MainWindow::EnableDictionary(bool on) {
    mmDictionary_->setEnabled(on);
    elsPage_->ToolButton_Dictionary->setEnabled(on);
    elsPage_->ToolButton_MyDictionary->setEnabled(on);
}

void MainWindow::EnableVirtualKeyboard(bool on) {
    mmVirtualKeyboard_->setEnabled(on);
    elsPage_->ToolButton_Keyboard->setEnabled(on);
}

void MainWindow::EnableVirtualCalendar(bool on) {
    mmVirtualCalendar_->setEnabled(on);
    elsPage_->ToolButton_Calendar->setEnabled(on);
}

void MainWindow::EnableTools(bool on) {
    EnableDictionary(on);
    EnableVirtualKeyboard(on);
    EnableVirtualCalendar(on);
}

void MainWindow::EnableNewSearch(bool on) {
    tbNew_->setEnabled(on);
}
void MainWindow::EnableSearch(bool on) {
    actionSearch_->setEnabled(on);
}
void MainWindow::EnableStopSearch(bool on) {
    actionStopSearch_->setEnabled(on);
}
void MainWindow::EnableDisplay(bool on) {
    actionDisplay_->setEnabled(on);
}

// Turning the reader or the statistics off also hides its tab; turning it on only enables the
// button and leaves the tab as it is.
void MainWindow::EnableTextReader(bool on) {
    tbTextReader_->setEnabled(on);
    if (!on) ShowPage(tabTextReader_, false);
}

void MainWindow::EnableStatistics(bool on) {
    tbStats_->setEnabled(on);
    if (!on) ShowPage(tabStats_, false);
}

// --- Search lock, New search, Abort, close rule ----------------------------------------

void MainWindow::HoldCommands(bool running) {
    state_.SearchRunning = running;
    state_.PageChangeAllowed = !running;
    EnableOpenBook(!running);
    EnableLoadProject(!running);
    EnableSaveProject(!running);
    EnableNewSearch(!running);
    EnableSearch(!running);
    EnableExit(!running);
    EnableStopSearch(running);
}

// HoldCommands runs first, so SearchRunning is already updated when OnPageCommandsChanged reads
// it. A starting search clears statistics, hides the matrix view and disables what depended on the
// previous matrix. It then returns the user to the ELS page.
void MainWindow::OnSearchRunningChanged(bool running) {
    HoldCommands(running);
    EnableDisplay(false);
    if (!running) OnPageCommandsChanged();  // "Search" only where the lists allow it
    if (running) {
        statsPage_->NewSearch();
        ShowPage(tabMatrixView_, false);
        EnableTextReader(false);
        EnableStatistics(false);
        EnableExports(false);
        SelectPage(elsPage_);
    }
}

void MainWindow::OnPageCommandsChanged() {
    if (state_.SearchRunning) return;  // the search lock holds until it is released
    EnableSearch(elsPage_->SearchAllowed());
    EnableNewSearch(elsPage_->NewSearchAllowed());
    // While a row is being edited the book, the projects and Search wait for it.
    const bool editing = elsPage_->IsEditingWord();
    EnableOpenBook(!editing);
    EnableLoadProject(!editing);
    // Save project also needs an open book and at least one master word.
    EnableSaveProject(state_.BookOpen && !editing && state_.Search.MasterWordCount > 0);
}

void MainWindow::BeginCommand() {
    statusBar_->SetPanelText(qelui::PanelStatus, QString());
}

// Captures the session, keeps only the word counts and lists, and serializes them. Comparing the
// string with savedLists_ tells whether the lists changed since the last mark. Window settings are
// left at their defaults, so they never count as a change.
std::string MainWindow::ListsFingerprint() const {
    qel::ProjectData captured;
    qel::CaptureProject(state_.Session, qel::ProjectWindowSettings{}, captured);  // lists only
    qel::ProjectData lists;
    lists.MasterWordCount = captured.MasterWordCount;
    lists.AndMasterWordCount = captured.AndMasterWordCount;
    lists.SlaveWordCounts = captured.SlaveWordCounts;
    lists.AndSlaveWordCounts = captured.AndSlaveWordCounts;
    lists.Lists = captured.Lists;
    return qel::SerializeProject(lists);
}

void MainWindow::MarkListsSaved() {
    savedLists_ = ListsFingerprint();
}

// Returns true when the close may go on: there is nothing to save (no book, no master words, or
// unchanged lists), the user chose Discard, or a save left the lists matching savedLists_. Cancel,
// dismissing the box, or a save that left the fingerprint different returns false.
bool MainWindow::SaveChangesFirst() {
    if (!state_.BookOpen || state_.Search.MasterWordCount == 0 || ListsFingerprint() == savedLists_)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("QEL"),
                    QStringLiteral("Save changes to the project?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("MessageBox_SaveChanges"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        case QMessageBox::Save:
            // Without a previous project file the save goes through the Save project button's
            // handler; otherwise the last file is written again.
            if (lastProjectFile_.isEmpty())
                ToolButton_SaveProjectClick();
            else
                (void)SaveProjectTo(lastProjectFile_);
            return ListsFingerprint() == savedLists_;
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

// Asks only about files that already exist, listing their names without folders; if none exist it
// returns true without asking. No is the default.
bool MainWindow::MayOverwrite(const QStringList& files) {
    QStringList present;
    for (const QString& f : files)
        if (QFileInfo::exists(f)) present << QFileInfo(f).fileName();
    if (present.isEmpty()) return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Save current matrix"),
                    QStringLiteral("These files exist already:\n%1\nReplace them?")
                        .arg(present.join(QLatin1Char('\n'))),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("MessageBox_Overwrite"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Does nothing without master words. Otherwise it clears the ELS search and every matrix result,
// resets the title, and turns New off until the page reports it allowed again.
void MainWindow::ToolButton_NewClick() {
    if (state_.Search.MasterWordCount == 0) return;
    BeginCommand();
    SelectPage(elsPage_);
    setWindowTitle(QStringLiteral("QEL"));
    elsPage_->NewSearch();
    DropMatrixResults();
    EnableNewSearch(false);
}

// Clears every page holding matrix results and the shared matrix state, then hides or disables
// what showed them.
void MainWindow::DropMatrixResults() {
    matrixPage_->NewSearch();
    viewPage_->NewSearch();
    statsPage_->NewSearch();
    // tabTextReader_ is created as a TextReaderPage, so this cast does not yield nullptr.
    qobject_cast<TextReaderPage*>(tabTextReader_)->NewSearch();
    qel::ClearMatrixResults(state_.Matrix);
    ShowPage(tabMatrixView_, false);
    EnableTextReader(false);
    EnableStatistics(false);
    EnableExports(false);
    EnableDisplay(false);
}

void MainWindow::Action_StopSearchExecute() {
    // The abort is signalled whether or not a search runs; the status text changes only during a
    // run.
    state_.Stop.AbortAll();
    // Until the run has stopped and says so.
    if (state_.SearchRunning) statusBar_->ShowStopping();
}

// The view page is selected before the display and again at the end, because ToolButton_StatsClick
// switches to the statistics tab after a successful display; the user ends on the matrix view.
void MainWindow::Action_DisplayExecute() {
    if (!state_.Matrix.MatrixDisplayed || state_.SearchRunning) return;
    BeginCommand();
    SelectPage(tabMatrixView_);
    if (viewPage_->Display(matrixPage_->CurrentMatrix())) {
        // The reader is filled now, so that it is ready when its tab is opened.
        qobject_cast<TextReaderPage*>(tabTextReader_)->OpenTextReader();
        statsPage_->MatrixDisplayed(matrixPage_->CurrentMatrix());
        ToolButton_StatsClick();
    }
    SelectPage(tabMatrixView_);
}

void MainWindow::ToolButton_StatsClick() {
    if (!statsPage_->StatsAvailable() || state_.SearchRunning) return;
    ShowPage(tabStats_, true);
    SelectPage(tabStats_);
    statsPage_->ComputeStatistics();
}

void MainWindow::MM_File_ExportMatrixClick() {
    if (!viewPage_->MatrixViewFilled()) return;
    SelectPage(tabMatrixView_);
    viewPage_->MM_File_ExportMatrixClick();
}

void MainWindow::Action_ExitExecute() {
    close();
}

// tbExit_ follows actionExit_, its default action, so it is off while HoldCommands holds the lock.
// Outside a run, unsaved lists may be saved first or keep the window open; during a run the close
// is refused.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (tbExit_->isEnabled()) {
        if (SaveChangesFirst())
            event->accept();
        else
            event->ignore();
        return;
    }
    event->ignore();
    // Events must not run from inside the close request: set the text only.
    statusBar_->SetPanelText(qelui::PanelStatus, QStringLiteral("Abort the search before closing"));
}

// A minimized window is restored before it is raised and activated.
void MainWindow::ActivateFromAnotherInstance() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::ShowVirtualCalendar() {
    calendar_->show();
    calendar_->raise();
    calendar_->activateWindow();
}

}  // namespace qelui
