/*
 * Builds the ELS search page: a term-entry group with transliteration, Hebrew and translation
 * boxes and five numeric labels, a tool bar, a disabled transliteration-scheme strip, a hidden PLS
 * group, and two search-list rows (MasterWords above SlaveWords), each pairing a one-column Hebrew
 * grid with a multi-column list grid. The constructor builds the widgets, then the menus, then
 * fills the scheme strip, and only then binds each Hebrew grid to its list through a hooked
 * TSynchro. Nearly everything starts disabled until OnBookOpened. List and menu signals pass a
 * master flag so one handler serves both lists. SearchAllowed and NewSearchAllowed read the shared
 * AppState to say which window commands may run.
 */
#include "QEL_ElsSearchPage.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "QEL_HebrewTermBox.h"
#include "QEL_ItemCopy.h"
#include "QEL_PageText.h"
#include "QEL_SearchListGrid.h"
#include "QEL_SynchroScroll.h"
#include "corpus/Alphabet.h"
#include "lists/ListCells.h"

namespace qelui {

namespace {

// Makes a framed, right-aligned numeric readout that starts at "0" and is at least 44 px wide; the
// object name lets it be found by name.
QLabel* ValueLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(44);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Makes a page tool button from a theme icon. When the theme has no such icon, the hint becomes
// the button's text, and the button gets only a minimum width so longer hints can grow. With an
// icon it is a fixed 30×30 square.
QToolButton* PageToolButton(const char* name, const char* hint, const char* icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    // Outside a desktop session Qt knows no icon theme; Adwaita is the one Debian ships.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QStringLiteral("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
    if (button->icon().isNull()) {
        button->setText(QString::fromLatin1(hint));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(30);
    } else {
        button->setFixedSize(30, 30);
    }
    button->setIconSize(QSize(22, 22));
    // Every page tool button starts disabled; enabling them is left to the window's command
    // groups.
    button->setEnabled(false);
    return button;
}

// The design widths suit a small 8-point font; a column is widened only where its heading or
// its widest usual value would otherwise be cut.
int ColumnWidth(const QWidget* grid, int column) {
    // The widest expected value for each column index. Column 0's sample is empty, so its heading
    // alone decides its width. column must lie in 0..8, the array's range.
    static const std::array<const char*, 9> widest = {
        "", "-9999999", "-9999999", "PLS", "Yes", "and", "999999999", "999999999", "00:00"};
    const QFontMetrics fm(grid->font());
    const int text =
        std::max(fm.horizontalAdvance(QString::fromLatin1(qel::kListColumnHeaders[column])),
                 fm.horizontalAdvance(QString::fromLatin1(widest[column])));
    // Example: a heading 40 px wide and a sample 52 px wide give text = 52, so the result is
    // max(design width, 60). A design width of 70 stays 70, and one of 50 grows to 60.
    return std::max(qel::kListColumnWidths[column], text + 8);
}

}  // namespace

// The order matters: FillSchemeGrids writes into the scheme grids that BuildLayout creates, and
// the TSynchro objects take the grid pointers that BuildListGroup sets. Those pointers are still
// null before BuildLayout runs.
ElsSearchPage::ElsSearchPage(AppState& state, qel::Progress& progress, QWidget* parent)
    : QWidget(parent), state_(state), progress_(progress) {
    setObjectName(QStringLiteral("TabSheet_ELSSearch"));
    BuildLayout();
    BuildMenus();
    FillSchemeGrids();
    // Each TSynchro receives the Hebrew grid first and the list grid second, for the master row
    // and then for the slave row. Hook is called on both before the page is shown.
    synchroMaster_ = new TSynchro({JvStringGrid_sLHeb, JvStringGrid_sL}, this);
    synchroSlave_ = new TSynchro({JvStringGrid_sLHeb2, JvStringGrid_sL2}, this);
    synchroMaster_->Hook();
    synchroSlave_->Hook();
    // Nothing can be entered before a book is open.
    JvImgBtn_AddELS1->hide();
    // Only the master add button reappears in OnBookOpened. Both add buttons keep their size while
    // hidden, so the list boxes do not shift.
    JvImgBtn_AddELS2->hide();
    GroupBox_ELS->setEnabled(false);
    GroupBox_SearchList->setEnabled(false);
    GroupBox_SearchList2->setEnabled(false);
}

ElsSearchPage::~ElsSearchPage() {
    // The children outlive this part of the page; nothing they do while they are torn down
    // may reach it.
    Edit_Transliteration->setValidator(nullptr);
    // The validator was cleared first because its filter lambda captures this page. findChildren
    // searches recursively, so boxes nested in group boxes and in the scroll area are detached
    // too.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

void ElsSearchPage::BuildLayout() {
    // The page scrolls only when the window is smaller than its controls need; otherwise the
    // search lists take whatever room the window gives.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollArea_ELSSearch"));
    scroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget, the content is stretched to the viewport, so the stretch factors
    // below share out spare height instead of leaving blank space.
    scroll->setWidgetResizable(true);
    // The content widget is handed to the scroll area only at the end, after its layout is
    // complete.
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("ScrollContent_ELSSearch"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* top = new QHBoxLayout;
    // The ELS group is created with the page as parent. Adding it to a layout that is installed on
    // content reparents it there.
    top->addWidget(BuildElsGroup(), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    auto* tools = new QToolBar(content);
    tools->setObjectName(QStringLiteral("ToolBar_ELS"));
    ToolButton_Keyboard =
        PageToolButton("ToolButton_Keyboard", "Keyboard", "input-keyboard", tools);
    ToolButton_Dictionary = PageToolButton("ToolButton_Dictionary", "Dictionary disabled",
                                           "accessories-dictionary", tools);
    ToolButton_MyDictionary =
        PageToolButton("ToolButton_MyDictionary", "My Dictionary", "x-office-address-book", tools);
    ToolButton_Calendar =
        PageToolButton("ToolButton_Calendar", "Calendar", "x-office-calendar", tools);
    for (QToolButton* b :
         {ToolButton_Keyboard, ToolButton_Dictionary, ToolButton_MyDictionary, ToolButton_Calendar})
        tools->addWidget(b);
    right->addWidget(tools);
    right->addWidget(BuildSchemeGroup(), 0, Qt::AlignLeft);
    GroupBox_PLS = new QGroupBox(QStringLiteral("PLS Results"), content);
    GroupBox_PLS->setObjectName(QStringLiteral("GroupBox_PLS"));
    // BuildPlsGroup fills the group box created just above, so the box must exist before this
    // call.
    BuildPlsGroup();
    // The PLS group starts hidden and takes no room until it is shown.
    GroupBox_PLS->hide();
    right->addWidget(GroupBox_PLS);
    right->addStretch();
    top->addLayout(right);
    top->addStretch();

    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(4, 4, 4, 4);
    page->addLayout(top);
    // Both list rows get stretch factor 1, so they split the spare height equally, with the
    // MasterWords row first.
    page->addLayout(BuildListGroup(true), 1);
    page->addLayout(BuildListGroup(false), 1);
    scroll->setWidget(content);
}

QGroupBox* ElsSearchPage::BuildElsGroup() {
    GroupBox_ELS = new QGroupBox(QStringLiteral("ELS of"), this);
    GroupBox_ELS->setObjectName(QStringLiteral("GroupBox_ELS"));
    auto* grid = new QGridLayout(GroupBox_ELS);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(4);

    Edit_Transliteration = new QLineEdit(GroupBox_ELS);
    Edit_Transliteration->setObjectName(QStringLiteral("Edit_Transliteration"));
    Edit_Transliteration->setToolTip(QStringLiteral("Transliteration"));
    Edit_Transliteration->setMinimumWidth(272);
    // The filter runs FilteredTransliteration on each keystroke. Because the lambda captures this
    // page, the destructor detaches the validator.
    Edit_Transliteration->setValidator(
        new TermValidator([this](const QString& text) { return FilteredTransliteration(text); },
                          Edit_Transliteration));
    JvImgBtn_ClearELS = new QPushButton(GroupBox_ELS);
    JvImgBtn_ClearELS->setObjectName(QStringLiteral("JvImgBtn_ClearELS"));
    JvImgBtn_ClearELS->setToolTip(QStringLiteral("Clear"));
    JvImgBtn_ClearELS->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    JvImgBtn_ClearELS->setFixedSize(22, 22);
    TntEdit_Hebrew = new HebrewTermBox(17, GroupBox_ELS);
    TntEdit_Hebrew->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TntEdit_Hebrew->SetTypingAccepted(true);
    Edit_Translation = new QLineEdit(GroupBox_ELS);
    Edit_Translation->setObjectName(QStringLiteral("Edit_Translation"));
    Edit_Translation->setToolTip(QStringLiteral("Translation"));

    grid->addWidget(new QLabel(QStringLiteral("Transliteration :"), GroupBox_ELS), 0, 0);
    // The entry boxes span columns 1 to 4. Column 4 is the only stretching column, so the boxes
    // widen with the page while the value labels keep their width.
    grid->addWidget(Edit_Transliteration, 0, 1, 1, 4);
    grid->addWidget(JvImgBtn_ClearELS, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Hebrew :"), GroupBox_ELS), 1, 0);
    grid->addWidget(TntEdit_Hebrew, 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Translation :"), GroupBox_ELS), 2, 0);
    grid->addWidget(Edit_Translation, 2, 1, 1, 4);

    Label_SkipMin = ValueLabel("Label_SkipMin", GroupBox_ELS);
    Label_SkipMax = ValueLabel("Label_SkipMax", GroupBox_ELS);
    Label_eELS = ValueLabel("Label_eELS", GroupBox_ELS);
    Label_Odds = ValueLabel("Label_Odds", GroupBox_ELS);
    Label_RFactor = ValueLabel("Label_RFactor", GroupBox_ELS);
    grid->addWidget(new QLabel(QStringLiteral("Skip from :"), GroupBox_ELS), 3, 0);
    grid->addWidget(Label_SkipMin, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("to :"), GroupBox_ELS), 3, 2, Qt::AlignRight);
    grid->addWidget(Label_SkipMax, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Expected ELS :"), GroupBox_ELS), 4, 0);
    grid->addWidget(Label_eELS, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Odds :"), GroupBox_ELS), 4, 2, Qt::AlignRight);
    grid->addWidget(Label_Odds, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("R factor :"), GroupBox_ELS), 5, 0);
    grid->addWidget(Label_RFactor, 5, 1);
    grid->setColumnStretch(4, 1);

    // textChanged fires on every change, including setText from code such as SetTransliteration or
    // OnSettingsChanged. textEdited fires only on user typing, so a translation is dropped only
    // when the user changes the term.
    connect(Edit_Transliteration, &QLineEdit::textChanged, this,
            &ElsSearchPage::Edit_TransliterationChange);
    connect(Edit_Transliteration, &QLineEdit::textEdited, this,
            &ElsSearchPage::DropTranslationOfOldTerm);
    connect(TntEdit_Hebrew, &QLineEdit::textChanged, this, &ElsSearchPage::TntEdit_HebrewChange);
    // termEdited carries user edits of the Hebrew box to HebrewBoxEdited, which turns them into
    // the transliteration.
    connect(TntEdit_Hebrew, &HebrewTermBox::termEdited, this, &ElsSearchPage::HebrewBoxEdited);
    // Cutting text out of the Hebrew box empties both the translation and the transliteration.
    connect(TntEdit_Hebrew, &HebrewTermBox::termCut, this, [this] {
        Edit_Translation->clear();
        SetTransliteration(QString());
    });
    connect(Edit_Translation, &QLineEdit::textChanged, this,
            &ElsSearchPage::Edit_TranslationChange);
    connect(JvImgBtn_ClearELS, &QPushButton::clicked, this, &ElsSearchPage::JvImgBtn_ClearELSClick);
    // The page filters events of the transliteration and translation boxes. The destructor removes
    // this filter before the boxes are torn down.
    for (QLineEdit* edit : {Edit_Transliteration, Edit_Translation}) edit->installEventFilter(this);
    return GroupBox_ELS;
}

QLayout* ElsSearchPage::BuildListGroup(bool master) {
    auto* box = new QGroupBox(master ? QStringLiteral("Search List : MasterWords")
                                     : QStringLiteral("Search List : SlaveWords"),
                              this);
    box->setObjectName(master ? QStringLiteral("GroupBox_SearchList")
                              : QStringLiteral("GroupBox_SearchList2"));
    // The add button sits outside the group so that it stays usable while an edited row
    // keeps the lists disabled.
    auto* add = new QPushButton(this);
    add->setObjectName(master ? QStringLiteral("JvImgBtn_AddELS1")
                              : QStringLiteral("JvImgBtn_AddELS2"));
    add->setToolTip(master ? QStringLiteral("Add to MasterWords")
                           : QStringLiteral("Add to SlaveWords"));
    add->setIcon(
        QIcon::fromTheme(QStringLiteral("list-add"), style()->standardIcon(QStyle::SP_ArrowDown)));
    add->setFixedSize(26, 26);
    // Keeping the size while hidden holds the slave row's list box at the same horizontal position
    // as the master row's while its add button is hidden.
    QSizePolicy keep = add->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    add->setSizePolicy(keep);
    auto* heb = new SearchListGrid(SearchListGrid::Kind::Hebrew, master, box);
    auto* list = new SearchListGrid(SearchListGrid::Kind::List, master, box);
    // The list grid uses an 11-pixel font, so the column widths in ColumnWidth are measured with
    // this smaller font.
    QFont small = list->font();
    small.setPixelSize(11);
    list->setFont(small);
    heb->setObjectName(master ? QStringLiteral("JvStringGrid_sLHeb")
                              : QStringLiteral("JvStringGrid_sLHeb2"));
    list->setObjectName(master ? QStringLiteral("JvStringGrid_sL")
                               : QStringLiteral("JvStringGrid_sL2"));
    AddCopyAction(heb);
    AddCopyAction(list);
    heb->setHorizontalHeaderLabels({QString::fromLatin1(qel::kWordColumnHeader)});
    heb->setColumnWidth(0, 92);
    heb->setFont(HebrewFont(16));
    // The header keeps the page font rather than the 16-point Hebrew font, so both grids' headings
    // match.
    heb->horizontalHeader()->setFont(font());
    // The companion is disabled only to keep it out of the user's way; its heading reads
    // like the list's.
    QPalette headerPalette = heb->horizontalHeader()->palette();
    headerPalette.setColor(QPalette::Disabled, QPalette::ButtonText,
                           headerPalette.color(QPalette::Active, QPalette::ButtonText));
    headerPalette.setColor(QPalette::Disabled, QPalette::WindowText,
                           headerPalette.color(QPalette::Active, QPalette::WindowText));
    heb->horizontalHeader()->setPalette(headerPalette);
    heb->setEnabled(false);
    QStringList headings;
    for (const char* h : qel::kListColumnHeaders) headings << QString::fromLatin1(h);
    list->setHorizontalHeaderLabels(headings);
    QList<int> widths;
    // Each column gets the larger of its design width and its measured heading or sample value.
    for (int c = 0; c < qel::kListColumnCount; ++c) widths << ColumnWidth(list, c);
    // The columns keep their design widths at the least and share out any room beyond them;
    // the Hebrew words get about an eighth of the group's width.
    list->SetDesignColumnWidths(widths);
    heb->SetDesignColumnWidths({92});
    // The minimum height fits four 21-pixel rows plus the frame at the top and bottom. With a
    // 1-pixel frame that is 84 + 2 = 86 px.
    list->setMinimumHeight(21 * 4 + 2 * list->frameWidth());
    heb->setMinimumHeight(21 * 4 + 2 * heb->frameWidth());

    auto* grid = new QHBoxLayout(box);
    grid->setContentsMargins(6, 4, 6, 6);
    // Zero spacing makes the two grids touch, so they read as one table.
    grid->setSpacing(0);
    grid->addWidget(heb, 1);
    grid->addWidget(list, 7);

    // The same builder serves both rows. Only this branch decides which page members, click
    // handler and cell-change slot the new widgets are bound to.
    if (master) {
        JvImgBtn_AddELS1 = add;
        JvStringGrid_sL = list;
        JvStringGrid_sLHeb = heb;
        GroupBox_SearchList = box;
        connect(add, &QPushButton::clicked, this, &ElsSearchPage::JvImgBtn_AddELS1Click);
        connect(list, &QTableWidget::currentCellChanged, this, &ElsSearchPage::OnMasterCellChanged);
    } else {
        JvImgBtn_AddELS2 = add;
        JvStringGrid_sL2 = list;
        JvStringGrid_sLHeb2 = heb;
        GroupBox_SearchList2 = box;
        connect(add, &QPushButton::clicked, this, &ElsSearchPage::JvImgBtn_AddELS2Click);
        connect(list, &QTableWidget::currentCellChanged, this, &ElsSearchPage::OnSlaveCellChanged);
    }
    // Each lambda captures master, so a single handler serves both lists and learns which list
    // sent the signal.
    connect(list, &SearchListGrid::cellDoubleClicked, this,
            [this, master](int row, int column) { ListDblClick(master, row, column); });
    connect(list, &SearchListGrid::cellEditFinished, this,
            [this, master](int row, int column) { ListCellEditFinished(master, row, column); });
    connect(list, &SearchListGrid::contextMenuWanted, this,
            [this, master](int row, const QPoint& pos) { ListContextPopup(master, row, pos); });
    // The remove key on a list goes to the same RemoveWord that the context menu's "Remove word"
    // calls.
    connect(list, &SearchListGrid::removeKeyPressed, this, [this, master] { RemoveWord(master); });
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // The add button sits to the left of the group box, aligned to its top.
    row->addWidget(add, 0, Qt::AlignTop);
    row->addWidget(box, 1);
    return row;
}

QGroupBox* ElsSearchPage::BuildSchemeGroup() {
    GroupBox_TS = new QGroupBox(QStringLiteral("Transliteration Scheme"), this);
    GroupBox_TS->setObjectName(QStringLiteral("GroupBox_TS"));
    auto* layout = new QVBoxLayout(GroupBox_TS);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(0);
    JvStringGrid_TS_Heb = new SearchListGrid(SearchListGrid::Kind::Scheme, false, GroupBox_TS);
    JvStringGrid_TS_Heb->setObjectName(QStringLiteral("JvStringGrid_TS_Heb"));
    JvStringGrid_TS_Heb->setFont(HebrewFont(15));
    JvStringGrid_TS = new SearchListGrid(SearchListGrid::Kind::Scheme, false, GroupBox_TS);
    JvStringGrid_TS->setObjectName(QStringLiteral("JvStringGrid_TS"));
    // Each grid has a fixed size of 27 columns of 18 px and one 18-pixel row, plus the frame on
    // each side. With a 1-pixel frame that is 488 × 20 px.
    for (SearchListGrid* g : {JvStringGrid_TS_Heb, JvStringGrid_TS}) {
        g->setFixedSize(27 * 18 + 2 * g->frameWidth(), 18 + 2 * g->frameWidth());
        // The strip is display only: disabled, it takes no clicks or focus.
        g->setEnabled(false);
        layout->addWidget(g);
    }
    return GroupBox_TS;
}

void ElsSearchPage::BuildMenus() {
    // Adds an action with the given text and sets its object name, so it can be found by name.
    auto item = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PopupMenu_SearchList = new QMenu(this);
    PopupMenu_SearchList->setObjectName(QStringLiteral("PopupMenu_SearchList"));
    PM_SL_EditWord = item(PopupMenu_SearchList, "PM_SL_EditWord", "Edit word");
    PM_SL_RemoveWord = item(PopupMenu_SearchList, "PM_SL_RemoveWord", "Remove word");
    PM_SL_MoveUp = item(PopupMenu_SearchList, "PM_SL_MoveUp", "Move up");
    PM_SL_MoveDown = item(PopupMenu_SearchList, "PM_SL_MoveDown", "Move down");
    PopupMenu_SearchList2 = new QMenu(this);
    PopupMenu_SearchList2->setObjectName(QStringLiteral("PopupMenu_SearchList2"));
    PM_SL2_EditWord = item(PopupMenu_SearchList2, "PM_SL2_EditWord", "Edit word");
    PM_SL2_RemoveWord = item(PopupMenu_SearchList2, "PM_SL2_RemoveWord", "Remove word");
    PM_SL2_MoveUp = item(PopupMenu_SearchList2, "PM_SL2_MoveUp", "Move up");
    PM_SL2_MoveDown = item(PopupMenu_SearchList2, "PM_SL2_MoveDown", "Move down");
    // Only the SlaveWords menu has the MasterWord submenu with Swap and Create.
    PM_SL2_MasterWord = PopupMenu_SearchList2->addMenu(QStringLiteral("MasterWord"));
    PM_SL2_MasterWord->setObjectName(QStringLiteral("PM_SL2_MasterWord"));
    PM_SL2_Swap = item(PM_SL2_MasterWord, "PM_SL2_Swap", "Swap");
    PM_SL2_Create = item(PM_SL2_MasterWord, "PM_SL2_Create", "Create");

    // Each action calls a shared handler with the list flag (true for MasterWords). For the Move
    // actions, a delta of -1 moves up and +1 moves down.
    connect(PM_SL_EditWord, &QAction::triggered, this, [this] { EditWord(true); });
    connect(PM_SL_RemoveWord, &QAction::triggered, this, [this] { RemoveWord(true); });
    connect(PM_SL_MoveUp, &QAction::triggered, this, [this] { MoveWord(true, -1); });
    connect(PM_SL_MoveDown, &QAction::triggered, this, [this] { MoveWord(true, 1); });
    connect(PM_SL2_EditWord, &QAction::triggered, this, [this] { EditWord(false); });
    connect(PM_SL2_RemoveWord, &QAction::triggered, this, [this] { RemoveWord(false); });
    connect(PM_SL2_MoveUp, &QAction::triggered, this, [this] { MoveWord(false, -1); });
    connect(PM_SL2_MoveDown, &QAction::triggered, this, [this] { MoveWord(false, 1); });
    // Swap and Create share SwapOrCreate; the flag is true only for Create.
    connect(PM_SL2_Swap, &QAction::triggered, this, [this] { SwapOrCreate(false); });
    connect(PM_SL2_Create, &QAction::triggered, this, [this] { SwapOrCreate(true); });
}

void ElsSearchPage::FillSchemeGrids() {
    const int scheme = state_.Settings.TranslitScheme;
    // Letter indices 1 to 27 fill grid columns 0 to 26, one cell per letter, in both grids.
    for (int i = 1; i <= 27; ++i) {
        const std::u16string hebrew =
            qel::HebrewToWide(std::string(1, static_cast<char>(qel::HebrewAlphabet[i])));
        JvStringGrid_TS_Heb->SetCell(1, i - 1, FromU16(hebrew));
        // Only the lowest bit of the scheme selects a table. For example, scheme 2 uses table 0
        // and scheme 3 uses table 1.
        JvStringGrid_TS->SetCell(1, i - 1,
                                 QString(QLatin1Char(qel::TranslitTables[scheme & 1][i])));
    }
    // The selection is cleared and both viewports are repainted so the new letters show at once.
    JvStringGrid_TS_Heb->clearSelection();
    JvStringGrid_TS->clearSelection();
    JvStringGrid_TS_Heb->viewport()->update();
    JvStringGrid_TS->viewport()->update();
}

void ElsSearchPage::OnBookOpened() {
    GroupBox_ELS->setEnabled(true);
    // Enabling the list groups also makes the grids usable. The slave add button stays hidden
    // here.
    SetListGroupsEnabled(true);
    JvImgBtn_AddELS1->show();
    // The labels depend on the text's length and letter counts.
    Edit_TransliterationChange();
    Edit_Transliteration->setFocus();
    // The window re-reads SearchAllowed and NewSearchAllowed now that a book is open.
    emit commandsChanged();
}

void ElsSearchPage::OnSettingsChanged() {
    FillSchemeGrids();
    // Scheme or keyboard switches empty the term; a display-order switch redraws it.
    Edit_Transliteration->setText(FromStd(qel::HebrewToLatin(state_.Search.TermEntry.DisplayForm,
                                                             state_.Settings.TranslitScheme))
                                      .toLower());
    // This is called explicitly because textChanged does not fire when the rebuilt text equals the
    // old text, and the labels would otherwise stay stale.
    Edit_TransliterationChange();
    // Both grids are redrawn so their rows follow the new scheme or display order.
    RedrawMasterGrid();
    RedrawSlaveGrid();
}

bool ElsSearchPage::SearchAllowed() const {
    // Search is refused while a search runs, while a row is loaded for editing, or when there are
    // no MasterWords.
    if (state_.SearchRunning || IsEditingWord() || state_.Search.MasterWordCount == 0) return false;
    // The first entry of list 1 is MasterWord 1, and its Mode sets how many "and" MasterWords are
    // needed.
    const auto& first = state_.Search.SearchLists[1][0];
    // Mode 0 needs at least one MasterWord marked "and"; any other mode needs two. For example,
    // Mode 1 with AndMasterWordCount 1 returns false.
    return state_.Search.AndMasterWordCount >= (first.Mode == 0 ? 1 : 2);
}

bool ElsSearchPage::NewSearchAllowed() const {
    // Unlike SearchAllowed, this ignores an edited row and the "and" count. It needs only an idle
    // search and at least one MasterWord.
    return !state_.SearchRunning && state_.Search.MasterWordCount > 0;
}

}  // namespace qelui
