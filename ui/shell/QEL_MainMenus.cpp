// The main window's menus: File, Tools, Settings and Help, the settings they toggle and the
// help viewer they open.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>

#include "QEL_About.h"
#include "QEL_Basics.h"
#include "QEL_Dictionary.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Help.h"
#include "QEL_Main.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_StatisticsPage.h"
#include "QEL_StatusBar.h"
#include "QEL_VirtualCalendar.h"
#include "QEL_VirtualKeyboard.h"

namespace qelui {

namespace {

// Adds an action with the given text and uses `name` as its object name.
QAction* AddItem(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* AddCheckItem(QMenu* menu, const char* name, const QString& text, bool checked) {
    QAction* action = AddItem(menu, name, text);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// The submenu and its menu action share one object name. The action is returned through `item` so
// the whole submenu can be enabled or disabled at once; BookSwitched does this with
// mmTranslation_.
QMenu* AddSubMenu(QMenu* parent, const char* name, const QString& title, QAction** item) {
    QMenu* menu = parent->addMenu(title);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    *item = menu->menuAction();
    return menu;
}

}  // namespace

// Load and Save are connected to tbLoadProject_ and tbSaveProject_, so the tool bar must be built
// before the menus. The Tools lambdas read dictionary_ and keyboard_ only when triggered, so those
// windows must exist before the first use.
void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("MM_File"));
    mmOpenBook_ = AddItem(file, "MM_File_OpenBook", QStringLiteral("Open a book..."));
    mmOpenAnotherBook_ =
        AddItem(file, "MM_File_OpenAnotherBook", QStringLiteral("Open another book..."));
    mmBooksSelection_ =
        AddItem(file, "MM_File_BooksSelection", QStringLiteral("Books selection..."));
    // Starts disabled because no book is open yet. The enabledChanged connection below and
    // BookSwitched turn it on once a book is open.
    mmBooksSelection_->setEnabled(false);
    file->addSeparator();
    mmLoadProject_ = AddItem(file, "MM_File_LoadProject", QStringLiteral("Load project..."));
    mmSaveProject_ = AddItem(file, "MM_File_SaveProject", QStringLiteral("Save project..."));
    file->addSeparator();
    mmExportMatrix_ = AddItem(file, "MM_File_ExportMatrix", QStringLiteral("Export matrix"));
    mmExportLegend_ = AddItem(file, "MM_File_ExportLegend", QStringLiteral("Export legend"));
    mmExportReport_ = AddItem(file, "MM_File_ExportReport", QStringLiteral("Export report"));
    mmExportList_ = AddItem(file, "MM_File_ExportList", QStringLiteral("Export list\u2026"));
    mmExportList_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    connect(mmExportList_, &QAction::triggered, this, &MainWindow::MM_File_ExportListClick);
    file->addSeparator();
    mmExit_ = AddItem(file, "MM_File_Exit", QStringLiteral("Exit"));
    mmOpenBook_->setShortcut(QKeySequence::Open);
    mmLoadProject_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mmSaveProject_->setShortcut(QKeySequence::Save);
    mmExit_->setShortcut(QKeySequence::Quit);
    connect(mmOpenBook_, &QAction::triggered, this, &MainWindow::OpenBook);
    connect(mmOpenAnotherBook_, &QAction::triggered, this,
            &MainWindow::MM_File_OpenAnotherBookClick);
    connect(mmBooksSelection_, &QAction::triggered, this, &MainWindow::MM_File_BooksSelectionClick);
    // The range may change whenever another book could be opened, once there is a book.
    connect(mmOpenAnotherBook_, &QAction::enabledChanged, this,
            [this](bool on) { mmBooksSelection_->setEnabled(on && state_.BookOpen); });
    // The menu items click the tool buttons, so both paths run the same handler.
    connect(mmLoadProject_, &QAction::triggered, tbLoadProject_, &QToolButton::click);
    connect(mmSaveProject_, &QAction::triggered, tbSaveProject_, &QToolButton::click);
    connect(mmExportMatrix_, &QAction::triggered, this, &MainWindow::MM_File_ExportMatrixClick);
    // Export legend and Export report write into the Matrix folder from the Statistics page.
    connect(mmExportLegend_, &QAction::triggered, this, [this] {
        // Does nothing unless a matrix is displayed and no search runs. The Statistics page is
        // shown and selected first because that page does the writing.
        if (!viewPage_->MatrixViewFilled() || state_.SearchRunning) return;
        ShowPage(tabStats_, true);
        SelectPage(tabStats_);
        (void)statsPage_->MM_File_ExportLegendClick();
    });
    connect(mmExportReport_, &QAction::triggered, this, [this] {
        if (!viewPage_->MatrixViewFilled() || state_.SearchRunning) return;
        ShowPage(tabStats_, true);
        SelectPage(tabStats_);
        (void)statsPage_->MM_File_ExportReportClick();
    });
    connect(mmExit_, &QAction::triggered, this, &MainWindow::Action_ExitExecute);

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("MM_Tools"));
    mmDictionary_ = AddItem(tools, "MM_Tools_Dictionary", QStringLiteral("Dictionary"));
    mmVirtualKeyboard_ =
        AddItem(tools, "MM_Tools_VirtualKeyboard", QStringLiteral("Virtual Keyboard"));
    mmVirtualCalendar_ =
        AddItem(tools, "MM_Tools_VirtualCalendar", QStringLiteral("Virtual Calendar"));
    connect(mmDictionary_, &QAction::triggered, this,
            [this] { dictionary_->ToolButton_DictionaryClick(); });
    connect(mmVirtualKeyboard_, &QAction::triggered, this,
            [this] { keyboard_->ToolButton_KeyboardClick(); });
    connect(mmVirtualCalendar_, &QAction::triggered, this, &MainWindow::ShowVirtualCalendar);

    QMenu* settings = bar->addMenu(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("MM_Settings"));
    SetMenuActions(settings);

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("MM_Help"));
    QAction* contents = AddItem(help, "MM_Help_Contents", QStringLiteral("Contents"));
    contents->setShortcut(QKeySequence::HelpContents);
    connect(contents, &QAction::triggered, this, &MainWindow::MM_Help_ContentsClick);
    connect(AddItem(help, "MM_Help_Index", QStringLiteral("Index")), &QAction::triggered, this,
            &MainWindow::MM_Help_IndexClick);
    connect(AddItem(help, "MM_Help_Webpage", QStringLiteral("QEL Webpage")), &QAction::triggered,
            this, &MainWindow::MM_Help_WebpageClick);
    help->addSeparator();
    connect(AddItem(help, "MM_Help_About", QStringLiteral("About QEL...")), &QAction::triggered,
            this, &MainWindow::MM_Help_AboutClick);
}

// Every check mark starts from state_.Settings or state_.View; each click handler then keeps the
// mark and the state in step.
void MainWindow::SetMenuActions(QMenu* settings) {
    const AppSettings& s = state_.Settings;
    QMenu* hebrew =
        AddSubMenu(settings, "MM_Settings_Hebrew", QStringLiteral("Hebrew"), &mmHebrew_);
    mmRevHebWords_ = AddCheckItem(hebrew, "MM_Settings_RevHebWords",
                                  QStringLiteral("Reverse hebrew words"), s.ReverseHebrewWords);
    mmRevHebWordsDico_ = AddCheckItem(hebrew, "MM_Settings_RevHebWordsDico",
                                      QStringLiteral("Reverse hebrew words Dictionary"),
                                      s.ReverseHebrewWordsDictionary);
    connect(mmRevHebWords_, &QAction::triggered, this, &MainWindow::MM_Settings_RevHebWordsClick);
    connect(mmRevHebWordsDico_, &QAction::triggered, this,
            &MainWindow::MM_Settings_RevHebWordsDicoClick);

    QMenu* matrix =
        AddSubMenu(settings, "MM_Settings_Matrix", QStringLiteral("Matrix"), &mmMatrix_);
    mmGridLines_ = AddCheckItem(matrix, "MM_Settings_Matrix_GridLines",
                                QStringLiteral("Grid Lines"), state_.View.GridLines);
    mmHighlightWords_ = AddCheckItem(matrix, "MM_Settings_Matrix_HighlightWords",
                                     QStringLiteral("Highlight words"), state_.View.HighlightWords);
    connect(mmGridLines_, &QAction::triggered, this,
            &MainWindow::MM_Settings_Matrix_GridLinesClick);
    connect(mmHighlightWords_, &QAction::triggered, this,
            &MainWindow::MM_Settings_Matrix_HighlightWordsClick);

    QMenu* translation = AddSubMenu(settings, "MM_Settings_Translation",
                                    QStringLiteral("Translation"), &mmTranslation_);
    // The names and captions are indexed by t - 1 for slot t, while mmTranslations_ is indexed by
    // t, so entry 0 of mmTranslations_ stays null.
    static constexpr std::array<const char*, 8> kSlotNames{
        "MM_Settings_Translation_EN", "MM_Settings_Translation_FR", "MM_Settings_Translation_ES",
        "MM_Settings_Translation_PO", "MM_Settings_Translation_IT", "MM_Settings_Translation_GE",
        "MM_Settings_Translation_SW", "MM_Settings_Translation_FI"};
    static constexpr std::array<const char*, 8> kSlotCaptions{
        "English", "French", "Spanish", "Portuguese", "Italian", "German", "Sweedish", "Finnish"};
    // Slot 1 starts checked and slots 6 to 8 start hidden. BookSwitched later renames the items to
    // the book's translations and enables only those it has.
    for (int t = 1; t <= 8; ++t) {
        QAction* item = AddCheckItem(
            translation, kSlotNames[static_cast<std::size_t>(t - 1)],
            QString::fromLatin1(kSlotCaptions[static_cast<std::size_t>(t - 1)]), t == 1);
        item->setVisible(t <= 5);  // only the first five slots can be chosen
        // t is captured by value, so each item selects its own slot.
        connect(item, &QAction::triggered, this, [this, t] { SelectTranslation(t); });
        mmTranslations_[static_cast<std::size_t>(t)] = item;
    }

    mmViewAsEng_ = AddCheckItem(settings, "MM_Settings_ViewAsEng",
                                QStringLiteral("View as english"), s.ViewAsEnglish);
    connect(mmViewAsEng_, &QAction::triggered, this, &MainWindow::MM_Settings_ViewAsEngClick);
    // This item is not kept in a member. Its mark is refreshed from state_.View each time the
    // Settings menu opens, because the setting can also be turned off outside this menu.
    QAction* askHeavy =
        AddCheckItem(settings, "MM_Settings_AskHeavySearch",
                     QStringLiteral("Ask before heavy searches"), state_.View.AskBeforeHeavySearch);
    connect(askHeavy, &QAction::triggered, this,
            [this](bool on) { state_.View.AskBeforeHeavySearch = on; });
    // "Don't ask again" in the question turns the setting off.
    connect(settings, &QMenu::aboutToShow, askHeavy,
            [this, askHeavy] { askHeavy->setChecked(state_.View.AskBeforeHeavySearch); });
}

// --- Settings ------------------------------------------------------------------------

void MainWindow::SettingsChanged() {
    elsPage_->OnSettingsChanged();
}

// The triggered action has already flipped its own mark. setChecked sets it again from the state,
// so mark and state cannot drift apart. Only this setting redraws the ELS Search page.
void MainWindow::MM_Settings_RevHebWordsClick() {
    state_.Settings.ReverseHebrewWords = !state_.Settings.ReverseHebrewWords;
    mmRevHebWords_->setChecked(state_.Settings.ReverseHebrewWords);
    SettingsChanged();
}

// Only the state and the mark change; no page is told.
void MainWindow::MM_Settings_RevHebWordsDicoClick() {
    state_.Settings.ReverseHebrewWordsDictionary = !state_.Settings.ReverseHebrewWordsDictionary;
    mmRevHebWordsDico_->setChecked(state_.Settings.ReverseHebrewWordsDictionary);
}

// Grid lines and word highlighting only affect the matrix view, so only that page redraws.
void MainWindow::MM_Settings_Matrix_GridLinesClick() {
    state_.View.GridLines = !state_.View.GridLines;
    mmGridLines_->setChecked(state_.View.GridLines);
    viewPage_->SettingsChanged();
}

void MainWindow::MM_Settings_Matrix_HighlightWordsClick() {
    state_.View.HighlightWords = !state_.View.HighlightWords;
    mmHighlightWords_->setChecked(state_.View.HighlightWords);
    viewPage_->SettingsChanged();
}

// Only the Virtual Calendar is told of this setting.
void MainWindow::MM_Settings_ViewAsEngClick() {
    state_.Settings.ViewAsEnglish = !state_.Settings.ViewAsEnglish;
    mmViewAsEng_->setChecked(state_.Settings.ViewAsEnglish);
    calendar_->SettingsChanged();
}

// For n from 1 to 8 the item is triggered, which runs SelectTranslation(n) through its connection.
// That loads the translation and leaves only the chosen mark set. Values other than -1 to 8 do
// nothing.
void MainWindow::SetTranslationMenu(int n) {
    if (n == 0) {
        for (int t = 1; t <= 8; ++t)
            mmTranslations_[static_cast<std::size_t>(t)]->setChecked(false);
    } else if (n == -1) {
        // Disables all eight items but leaves their check marks as they are.
        for (int t = 1; t <= 8; ++t)
            mmTranslations_[static_cast<std::size_t>(t)]->setEnabled(false);
    } else if (n >= 1 && n <= 8) {
        mmTranslations_[static_cast<std::size_t>(n)]->trigger();
    }
}

// --- Keyboard switches ----------------------------------------------------------------

void MainWindow::SelectAzerty() {
    // These switches only forward to the Virtual Keyboard, so keyboard_ must already exist.
    keyboard_->SelectAzerty();
}
void MainWindow::SelectQwerty() {
    keyboard_->SelectQwerty();
}
void MainWindow::SelectSchemeCO() {
    keyboard_->SelectSchemeCO();
}
void MainWindow::SelectSchemeMC() {
    keyboard_->SelectSchemeMC();
}
void MainWindow::SelectHebrewKeys() {
    keyboard_->SelectHebrewKeys();
}
void MainWindow::SelectLatinKeys() {
    keyboard_->SelectLatinKeys();
}

// --- Help -----------------------------------------------------------------------------

void MainWindow::ShowHelp(const QString& fileName) {
    // The help file is looked up in the Help folder set by SetupDataDirectories.
    const HelpResult result = OpenHelp(this, state_.Paths.Help + QLatin1Char('/') + fileName);
    if (result.ok) return;
    // A failure shows two boxes in turn: first the error class, then the error message.
    QMessageBox::information(this, QStringLiteral("QEL"),
                             QStringLiteral("Exception class name = ") + result.errorClass);
    QMessageBox::information(this, QStringLiteral("QEL"),
                             QStringLiteral("Exception message = ") + result.errorMessage);
}

void MainWindow::MM_Help_ContentsClick() {
    ShowHelp(QString::fromLatin1(kHelpContentsFile));
}
void MainWindow::MM_Help_IndexClick() {
    ShowHelp(QString::fromLatin1(kHelpIndexFile));
}
void MainWindow::MM_Help_WebpageClick() {
    // Uses the address set by SetupDataDirectories, which also gives it to the About box.
    OpenDocument(state_.WebpageAddress);
}
void MainWindow::MM_Help_AboutClick() {
    // Shown modally; the call returns only when the box is closed.
    aboutBox_->exec();
}

}  // namespace qelui
