/*
 * Shows the statistics of the displayed matrix: a legend in two grids whose rows stay aligned (the
 * Hebrew words with a colour key, and each word's figures), a text report, picture exports of
 * both, a rank computed on request, and a panel that runs a simulation. MatrixDisplayed only
 * records the matrix number; ComputeStatistics then builds stats_ from CurrentRecord, which is the
 * displayed layout with the ranks already stored for that matrix, and fills the grids and the
 * report from it. NewSearch clears all of it. The rankRunning_ and simulationRunning_ flags keep
 * the two long jobs from starting while the other runs, and their signals tell the window when
 * each starts and ends.
 */
#include "QEL_StatisticsPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "MatrixRender.h"
#include "QEL_DisplayedMatrix.h"
#include "QEL_ItemCopy.h"
#include "QEL_PageText.h"
#include "QEL_StatusBar.h"
#include "QEL_SynchroScroll.h"
#include "SimulationRender.h"
#include "corpus/TimeFormat.h"
#include "simulation/Simulation.h"
#include "stats/Rank.h"

namespace qelui {

namespace {

// U+202D, the left-to-right override: the Hebrew letters are drawn in the order they are stored.
constexpr QChar kLeftToRightOverride(0x202D);
// The Rank column; the right-click and SelectRow put the current cell there.
constexpr int kRankColumn = 2;
// Both grids use this fixed row height, which keeps their rows level with each other.
constexpr int kRowHeight = 22;

// Role holding a word's colours on the swatch cell (cell colour, letter colour).
constexpr int kCellColourRole = Qt::UserRole + 1;
constexpr int kFontColourRole = Qt::UserRole + 2;

// The legend's cells: alternating rows, the MasterWord's row in red, the selected cells in the
// highlight colour; on the Hebrew grid the words right to left and the colour key.
class LegendDelegate : public QStyledItemDelegate {
public:
    // hebrew picks the Hebrew grid's drawing: a colour-key column and right-aligned text.
    LegendDelegate(bool hebrew, QObject* parent) : QStyledItemDelegate(parent), hebrew_(hebrew) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QPalette& pal = QApplication::palette();
        // Example: model row 0 is legend row 1, drawn in red on Base; model row 1 is row 2, drawn
        // in black on Midlight.
        const int row = index.row() + 1;  // legend rows count from 1 under the heading
        QColor background =
            (row % 2 == 1) ? pal.color(QPalette::Base) : pal.color(QPalette::Midlight);
        QColor text = row == 1 ? QColor(Qt::red) : QColor(Qt::black);
        if (hebrew_ && row == 1) background = pal.color(QPalette::Base);
        if (option.state & QStyle::State_Selected) {
            background = pal.color(QPalette::Highlight);
            text = Qt::white;
        }
        // The colour key is applied after the selection colours, so a selected key cell still
        // shows the word's own colours.
        const QVariant cell = index.data(kCellColourRole);
        if (hebrew_ && index.column() == 1 && cell.isValid()) {
            background = qelrender::ToQColor(cell.toInt());
            text = qelrender::ToQColor(index.data(kFontColourRole).toInt());
        }
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setFont(option.font);
        painter->setPen(text);
        QString s = index.data(Qt::DisplayRole).toString();
        // A 2-pixel margin on the left; the Hebrew grid moves it to the right side.
        QRect area = option.rect.adjusted(2, 0, 0, 0);
        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        if (hebrew_) {
            // The letters are already in display order; right-aligned keeps a long word's
            // first letters in view.
            s.prepend(kLeftToRightOverride);
            area = option.rect.adjusted(0, 0, -2, 0);
            // The colour key is centred in its column and the words are aligned right.
            flags = (index.column() == 1 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter |
                    Qt::TextSingleLine;
        }
        painter->drawText(area, flags, s);
        painter->restore();
    }

private:
    bool hebrew_;
};

// Every legend grid is read-only, selects one cell at a time, has no row header and never wraps
// its text.
QTableWidget* NewGrid(const char* name, QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
    return grid;
}

// The grid owns the new item and replaces any item already in that cell.
void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    grid->setItem(row, column, item);
}

}  // namespace

// BuildLayout must come first: BuildMenus connects to the grids and the report it creates, and
// ClearGrids leaves each grid one empty row.
StatisticsPage::StatisticsPage(AppState& state, StatusBarPanels& status,
                               const DisplayedMatrix& displayed, QWidget* parent)
    : QWidget(parent), state_(state), status_(status), displayed_(displayed) {
    setObjectName(QStringLiteral("TabSheet_Stats"));
    BuildLayout();
    BuildMenus();
    ClearGrids();
}

void StatisticsPage::BuildLayout() {
    auto* layout = new QVBoxLayout(this);

    auto* legend = new QGroupBox(QStringLiteral("Matrix Legend"), this);
    legend->setObjectName(QStringLiteral("GroupBox_MatrixLegend"));
    auto* legendLayout = new QHBoxLayout(legend);
    legendLayout->setSpacing(0);
    JvStringGrid_StatsHeb = NewGrid("JvStringGrid_StatsHeb", legend);
    // The grids and the report take the fonts their pictures are drawn with.
    const qelrender::LegendLook look = qelrender::DefaultLegendLook();
    // Two columns: the word, and its colour key.
    JvStringGrid_StatsHeb->setColumnCount(2);
    // The colour key is narrower than a heading section would be by default.
    JvStringGrid_StatsHeb->horizontalHeader()->setMinimumSectionSize(1);
    JvStringGrid_StatsHeb->setHorizontalHeaderLabels(qelrender::LegendHebrewHeadings());
    JvStringGrid_StatsHeb->setColumnWidth(0, look.HebrewWidths[0]);
    JvStringGrid_StatsHeb->setColumnWidth(1, look.HebrewWidths[1]);
    JvStringGrid_StatsHeb->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    JvStringGrid_StatsHeb->setFont(look.HebrewFont);
    JvStringGrid_StatsHeb->setItemDelegate(new LegendDelegate(true, JvStringGrid_StatsHeb));
    JvStringGrid_StatsHeb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    JvStringGrid_StatsHeb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, the fixed width equals the two columns plus the frames, so the
    // grid shows exactly its two columns.
    JvStringGrid_StatsHeb->setFixedWidth(look.HebrewWidths[0] + look.HebrewWidths[1] +
                                         2 * JvStringGrid_StatsHeb->frameWidth());
    JvStringGrid_StatsHeb->setFocusPolicy(Qt::NoFocus);

    // The statistics grid takes the rest of the width (stretch 1 when it is added to the layout).
    JvStringGrid_Stats = NewGrid("JvStringGrid_Stats", legend);
    JvStringGrid_Stats->setFont(look.Font);
    const QStringList headings = qelrender::LegendStatsHeadings();
    JvStringGrid_Stats->setColumnCount(static_cast<int>(headings.size()));
    JvStringGrid_Stats->setHorizontalHeaderLabels(headings);
    // Called before any statistics exist, so the columns start at the set widths, widened only
    // where a heading needs it.
    FitColumns();
    JvStringGrid_Stats->setItemDelegate(new LegendDelegate(false, JvStringGrid_Stats));
    JvStringGrid_Stats->setContextMenuPolicy(Qt::CustomContextMenu);
    legendLayout->addWidget(JvStringGrid_StatsHeb);
    legendLayout->addWidget(JvStringGrid_Stats, 1);
    synchro_ = new TSynchro({JvStringGrid_StatsHeb, JvStringGrid_Stats}, this);
    synchro_->Hook();
    connect(JvStringGrid_Stats, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) {
                // The current row of the statistics grid is mirrored in the Hebrew grid; -1 (no
                // current cell) and rows the Hebrew grid lacks are ignored.
                if (row < 0 || row >= JvStringGrid_StatsHeb->rowCount()) return;
                JvStringGrid_StatsHeb->setCurrentCell(row, 0);
            });

    auto* report = new QGroupBox(QStringLiteral("Matrix Report"), this);
    report->setObjectName(QStringLiteral("GroupBox_MatrixReport"));
    auto* reportLayout = new QVBoxLayout(report);
    RichEdit_MatrixReport = new QPlainTextEdit(report);
    RichEdit_MatrixReport->setObjectName(QStringLiteral("RichEdit_MatrixReport"));
    RichEdit_MatrixReport->setReadOnly(true);
    RichEdit_MatrixReport->setFont(qelrender::ReportFont());
    RichEdit_MatrixReport->setContextMenuPolicy(Qt::CustomContextMenu);
    RichEdit_MatrixReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report's eleven lines always fit; the legend takes the rest of the page.
    const int lines = 11;
    // Eleven line spacings, plus two frames, two document margins and 4 pixels.
    RichEdit_MatrixReport->setMinimumHeight(
        RichEdit_MatrixReport->fontMetrics().lineSpacing() * lines +
        2 * RichEdit_MatrixReport->frameWidth() +
        2 * static_cast<int>(RichEdit_MatrixReport->document()->documentMargin()) + 4);
    reportLayout->addWidget(RichEdit_MatrixReport);

    GroupBox_Simulation = new QGroupBox(QStringLiteral("Simulation"), this);
    GroupBox_Simulation->setObjectName(QStringLiteral("GroupBox_Simulation"));
    GroupBox_Simulation->setMinimumHeight(40);
    BuildSimulationGroup();

    auto* lower = new QHBoxLayout;
    lower->addWidget(report, 1);
    lower->addWidget(GroupBox_Simulation, 1);
    layout->addWidget(legend, 1);
    // The legend takes all extra height; the report and simulation row keeps its minimum.
    layout->addLayout(lower, 0);
}

void StatisticsPage::BuildMenus() {
    PopupMenu_Stats = new QMenu(this);
    PopupMenu_Stats->setObjectName(QStringLiteral("PopupMenu_Stats"));
    // Each menu tick is a checkable action; every toggle asks for the statistics again with the
    // new setting.
    auto check = [this](const char* name, const QString& text, bool on) {
        QAction* a = PopupMenu_Stats->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(on);
        // Qt has toggled the mark already; the command runs again with it.
        connect(a, &QAction::triggered, this, [this] { emit statisticsRequested(); });
        return a;
    };
    PM_Stats_InText = check("PM_Stats_InText", QStringLiteral("Enable Text ELS"), true);
    PM_Stats_f2 = check("PM_Stats_f2", QStringLiteral("Enable f² limit"), true);
    PM_Stats_l2sup0 = check("PM_Stats_l2sup0", QStringLiteral("Disable sharing letters"), false);
    PopupMenu_Stats->addSeparator();
    QAction* copyReport = PopupMenu_Stats->addAction(QStringLiteral("Copy"));
    copyReport->setObjectName(QStringLiteral("PM_Stats_Copy"));
    // The selected text, or the whole report when nothing is selected.
    connect(copyReport, &QAction::triggered, this, [this] {
        if (RichEdit_MatrixReport->textCursor().hasSelection()) {
            RichEdit_MatrixReport->copy();
        } else {
            QGuiApplication::clipboard()->setText(RichEdit_MatrixReport->toPlainText());
        }
    });
    // The menu opens at the click, mapped from the viewport to screen coordinates.
    connect(RichEdit_MatrixReport, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) {
                PopupMenu_Stats->popup(RichEdit_MatrixReport->viewport()->mapToGlobal(p));
            });

    PopupMenu_SG_Stats = new QMenu(this);
    PopupMenu_SG_Stats->setObjectName(QStringLiteral("PopupMenu_SG_Stats"));
    PM_ComputeRank = PopupMenu_SG_Stats->addAction(QStringLiteral("Compute Rank"));
    PM_ComputeRank->setObjectName(QStringLiteral("PM_ComputeRank"));
    connect(PM_ComputeRank, &QAction::triggered, this, &StatisticsPage::PM_ComputeRankClick);
    PopupMenu_SG_Stats->addAction(AddCopyAction(JvStringGrid_Stats));
    connect(PopupMenu_SG_Stats, &QMenu::aboutToShow, this,
            &StatisticsPage::PopupMenu_SG_StatsPopup);
    connect(JvStringGrid_Stats, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) {
                // A right-click on a row makes that row's Rank cell current before the menu shows,
                // so PopupMenu_SG_StatsPopup judges the clicked row; a click below the last row
                // leaves the selection unchanged.
                const int row = JvStringGrid_Stats->rowAt(p.y());
                if (row >= 0) JvStringGrid_Stats->setCurrentCell(row, kRankColumn);
                PopupMenu_SG_Stats->popup(JvStringGrid_Stats->viewport()->mapToGlobal(p));
            });
}

// Collects the three menu ticks, the reverse-Hebrew setting and the locale's decimal separator.
qel::StatisticsOptions StatisticsPage::Options() const {
    qel::StatisticsOptions o;
    o.TextEls = PM_Stats_InText->isChecked();
    o.F2Limit = PM_Stats_f2->isChecked();
    o.DisableSharingLetters = PM_Stats_l2sup0->isChecked();
    o.ReverseHebrewWords = state_.Settings.ReverseHebrewWords;
    const QString point = QLocale().decimalPoint();
    // The first character of the locale's decimal point, as Latin-1; an empty point, or a
    // character with no Latin-1 form (toLatin1 gives 0), falls back to '.'.
    o.DecimalSeparator = point.isEmpty() ? '.' : point.at(0).toLatin1();
    if (o.DecimalSeparator == 0) o.DecimalSeparator = '.';
    return o;
}

// Only records the matrix; the grids are filled later by ComputeStatistics.
void StatisticsPage::MatrixDisplayed(std::int32_t e) {
    matrixNumber_ = e;
    statsAvailable_ = true;
}

// With statsAvailable_ false, ComputeStatistics, Compute Rank and its menu item do nothing until
// the next MatrixDisplayed.
void StatisticsPage::NewSearch() {
    statsAvailable_ = false;
    matrixNumber_ = 0;
    stats_ = {};
    ClearGrids();
    RichEdit_MatrixReport->clear();
}

// Each grid keeps one empty row rather than none, and the current cell goes back to the top-left.
void StatisticsPage::ClearGrids() {
    for (QTableWidget* grid : {JvStringGrid_StatsHeb, JvStringGrid_Stats}) {
        grid->clearContents();
        grid->setRowCount(1);
    }
    JvStringGrid_Stats->setCurrentCell(0, 0);
}

// Starts from the displayed layout's matrix, then copies Rank and TextCount from the stored matrix
// of the same number, so a rank computed earlier shows again. Index 0 is skipped, only words
// present in both copies are taken, and a number outside 1 to MatrixCount keeps the layout's
// values.
qel::T_MS_MATCHES StatisticsPage::CurrentRecord() const {
    qel::T_MS_MATCHES m = displayed_.Layout().Matrix;
    if (matrixNumber_ >= 1 && matrixNumber_ <= state_.Matrix.MatrixCount()) {
        const qel::T_MS_MATCHES stored = state_.Matrix.Matrix(matrixNumber_);
        for (std::size_t w = 1; w < m.Words.size() && w < stored.Words.size(); ++w) {
            m.Words[w].Rank = stored.Words[w].Rank;
            m.Words[w].TextCount = stored.Words[w].TextCount;
        }
    }
    return m;
}

// row is the 0-based grid row of legend row row + 1; the Hebrew grid gets the word and its colour
// key, the statistics grid seven texts.
void StatisticsPage::FillRow(int row, const qel::LegendRow& legend) {
    SetCell(JvStringGrid_StatsHeb, row, 0, HebrewText(legend.Hebrew));
    auto* swatch = new QTableWidgetItem(HebrewText(legend.ColourLetter));
    swatch->setData(kCellColourRole, legend.CellColour);
    swatch->setData(kFontColourRole, legend.FontColour);
    JvStringGrid_StatsHeb->setItem(row, 1, swatch);
    // Fills statistics columns 0 to 6 in this order, so the order must follow the headings from
    // LegendStatsHeadings.
    const std::array<const std::string*, 7> texts{
        &legend.Translation, &legend.Skip,        &legend.Rank,         &legend.Protocol,
        &legend.Distance,    &legend.BookRFactor, &legend.MatrixRFactor};
    for (int c = 0; c < static_cast<int>(texts.size()); ++c)
        SetCell(JvStringGrid_Stats, row, c,
                QString::fromStdString(*texts[static_cast<std::size_t>(c)]));
}

void StatisticsPage::ComputeStatistics() {
    // Nothing is computed while a rank scan runs, before a matrix is displayed, or when the
    // display is empty; computedFor_ then lets EnsureStatistics tell whether stats_ belongs to the
    // current matrix.
    if (!statsAvailable_ || !displayed_.Filled() || rankRunning_) return;
    const qel::MatrixDisplay& display = displayed_.Layout();
    stats_ = qel::ComputeStatistics(CurrentRecord(), display, state_.Text, Options());
    computedFor_ = matrixNumber_;

    // The simulation panel is shown and usable only when the statistics allow a simulation.
    GroupBox_Simulation->setVisible(stats_.SimulationAvailable);
    GroupBox_Simulation->setEnabled(stats_.SimulationAvailable);

    ClearGrids();
    // Rows[0] is not a word. Example: Rows of size 4 gives 3 words in grid rows 0 to 2; with no
    // words the grids still keep one empty row.
    const int words = static_cast<int>(stats_.Rows.size()) - 1;
    for (QTableWidget* grid : {JvStringGrid_StatsHeb, JvStringGrid_Stats})
        grid->setRowCount(std::max(words, 1));
    for (int u = 1; u <= words; ++u) FillRow(u - 1, stats_.Rows[static_cast<std::size_t>(u)]);
    FitColumns();
    // Selects the first word, on its Rank cell, in both grids.
    SelectRow(1);

    QStringList lines;
    for (const std::string& line : stats_.Report) lines << QString::fromStdString(line);
    RichEdit_MatrixReport->setPlainText(lines.join(u'\n'));
}

// The set widths, wider where a heading or a cell needs more: the widths the legend picture
// takes.
void StatisticsPage::FitColumns() {
    const std::vector<std::int32_t> widths =
        qelrender::LegendColumnWidths(stats_.Rows, qelrender::DefaultLegendLook());
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        JvStringGrid_Stats->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

// row counts from 1; a row outside the grid is ignored.
void StatisticsPage::SelectRow(int row) {
    if (row < 1 || row > JvStringGrid_Stats->rowCount()) return;
    JvStringGrid_Stats->setCurrentCell(row - 1, kRankColumn);
    JvStringGrid_StatsHeb->setCurrentCell(row - 1, 0);
}

// Gives the 1-based word of the current row, or 0 when there is no current row (currentRow -1
// gives u = 0) or only the empty placeholder row is shown.
int StatisticsPage::SelectedWord() const {
    const int u = JvStringGrid_Stats->currentRow() + 1;
    const int words = static_cast<int>(stats_.Rows.size()) - 1;
    return (u >= 1 && u <= words) ? u : 0;
}

// Compute Rank is offered only for a word whose rank in the current record is still 0, and never
// during a scan.
void StatisticsPage::PopupMenu_SG_StatsPopup() {
    const int u = SelectedWord();
    bool enable = false;
    if (u >= 1 && statsAvailable_) {
        const qel::T_MS_MATCHES m = CurrentRecord();
        enable =
            u < static_cast<int>(m.Words.size()) && m.Words[static_cast<std::size_t>(u)].Rank == 0;
    }
    PM_ComputeRank->setEnabled(enable && !rankRunning_);
}

void StatisticsPage::PM_ComputeRankClick() {
    const int u = SelectedWord();
    if (u < 1 || !statsAvailable_ || rankRunning_) return;
    qel::T_MS_MATCHES m = CurrentRecord();
    if (u >= static_cast<int>(m.Words.size())) return;
    // Kept to tell afterwards whether another matrix was displayed while the scan ran.
    const std::int32_t matrix = matrixNumber_;
    qel::T_MS_ELS& word = m.Words[static_cast<std::size_t>(u)];
    // A word that already has a rank is only written back to the grid.
    if (word.Rank == 0) {
        // One scan of the loaded text, on the gauge; "Abort search" stops it and the rank stays
        // "N/A". The window holds every command that could change the text or the matrices.
        rankRunning_ = true;
        emit rankScanRunning(true);
        // Set without letting events run: an "Abort search" click is only taken once the scan
        // has started (it clears a request left over from an earlier search).
        status_.SetPanelText(qelui::PanelStatus, QStringLiteral("Computing rank..."));
        // The scan fills the copy in m; the stored matrices receive it through SetRank below only
        // when it finished for the same matrix.
        const bool done = qel::ComputeRankIfMissing(word, state_.Text, status_, state_.Stop);
        status_.ProgressDone();
        status_.ShowPhase(done ? qel::Phase::Finished : qel::Phase::Canceled,
                          done ? "Rank computed" : "Rank canceled by user");
        rankRunning_ = false;
        emit rankScanRunning(false);
        // The matrix may no longer be on display (a new search was asked for meanwhile).
        if (!done || matrix != matrixNumber_ || !statsAvailable_) return;
        // Storing the rank makes CurrentRecord return it next time, so the menu item stays off for
        // this word.
        if (matrixNumber_ >= 1 && matrixNumber_ <= state_.Matrix.MatrixCount())
            state_.Matrix.Matches.SetRank(matrixNumber_, u, word.Rank, word.TextCount);
    }
    // A rank of 0 is shown as "N/A".
    const QString rank = word.Rank == 0 ? QStringLiteral("N/A") : QString::number(word.Rank);
    if (QTableWidgetItem* cell = JvStringGrid_Stats->item(u - 1, kRankColumn)) cell->setText(rank);
    // stats_ is updated as well so that an exported legend shows the new rank.
    if (u < static_cast<int>(stats_.Rows.size()))
        stats_.Rows[static_cast<std::size_t>(u)].Rank = rank.toStdString();
}

// --- Export legend and report ------------------------------------------------------------

// Until the statistics are available again (another matrix selected, not yet displayed) the
// pictures show the grids as they stand.
void StatisticsPage::EnsureStatistics() {
    // Recomputes when there are no word rows (size below 2) or the statistics were made for
    // another matrix; ComputeStatistics may still return without computing, and then the pictures
    // use stats_ as it is.
    if (stats_.Rows.size() < 2 || computedFor_ != matrixNumber_) ComputeStatistics();
}

// The default look, with the grids' current fonts and column widths.
qelrender::LegendLook StatisticsPage::Look() const {
    qelrender::LegendLook look = qelrender::DefaultLegendLook();
    look.HebrewFont = JvStringGrid_StatsHeb->font();
    look.Font = JvStringGrid_Stats->font();
    // A column the user widened stays wide in the picture.
    for (std::size_t c = 0; c < look.HebrewWidths.size(); ++c)
        look.HebrewWidths[c] = JvStringGrid_StatsHeb->columnWidth(static_cast<int>(c));
    for (std::size_t c = 0; c < look.StatsWidths.size(); ++c)
        look.StatsWidths[c] = JvStringGrid_Stats->columnWidth(static_cast<int>(c));
    return look;
}

QImage StatisticsPage::LegendPicture() const {
    return qelrender::LegendPicture(stats_.Rows, Look());
}

QImage StatisticsPage::ReportPicture() const {
    return qelrender::ReportPicture(stats_.Report, RichEdit_MatrixReport->font());
}

// Creates the matrix folder if needed and writes the picture as both bmp and jpg under stem; any
// failure is shown in a warning titled what, and the result is false.
bool StatisticsPage::WritePicture(const QImage& picture, const QString& stem, const QString& what) {
    QStringList written;
    QString error;
    if (!QDir().mkpath(state_.Paths.Matrix)) {
        error = QStringLiteral("cannot create ") + state_.Paths.Matrix;
    } else if (qelrender::WritePictureFiles(picture, state_.Paths.Matrix, stem,
                                            {QStringLiteral("bmp"), QStringLiteral("jpg")}, written,
                                            error)) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, what, error, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("MessageBox_Export"));
    box.exec();
    return false;
}

// Refused, with false, when nothing is displayed or a rank scan runs.
bool StatisticsPage::MM_File_ExportLegendClick() {
    if (!displayed_.Filled() || rankRunning_) return false;
    EnsureStatistics();
    return WritePicture(LegendPicture(), qelrender::LegendFileStem(displayed_.Title()),
                        QStringLiteral("Export legend"));
}

bool StatisticsPage::MM_File_ExportReportClick() {
    if (!displayed_.Filled() || rankRunning_) return false;
    EnsureStatistics();
    return WritePicture(ReportPicture(), qelrender::ReportFileStem(displayed_.Title()),
                        QStringLiteral("Export report"));
}

// --- Simulation ---------------------------------------------------------------------------

namespace {

// The number of the last snapshot picture: it goes on from run to run while the program runs.
std::int32_t snapshotCounter = 0;

// Sets the object name and returns the widget, so creating and naming fit in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

// Starts on the fast method with 1000 texts; the MasterWord skip limit is on and locked for it;
// the WRR and area tests and the snapshots are on.
void StatisticsPage::BuildSimulationGroup() {
    QGroupBox* g = GroupBox_Simulation;
    auto* grid = new QGridLayout(g);
    RadioButton_FastSim =
        Named(new QRadioButton(QStringLiteral("Fast Simulation"), g), "RadioButton_FastSim");
    RadioButton_RealSim =
        Named(new QRadioButton(QStringLiteral("Real Simulation"), g), "RadioButton_RealSim");
    RadioButton_FastSim->setChecked(true);
    Label_SimBooks =
        Named(new QLabel(QStringLiteral("Number of monkey texts"), g), "Label_SimBooks");
    Edit_SimCount = Named(new QLineEdit(QStringLiteral("1000"), g), "Edit_SimCount");
    Edit_SimCount->setToolTip(QStringLiteral("Number of monkey texts"));
    Label_SimBooks->setBuddy(Edit_SimCount);
    // Hidden and disabled; Button_SimClick writes the fast run's trial count into it.
    Edit_FastSimCount = Named(new QLineEdit(QStringLiteral("0"), g), "Edit_FastSimCount");
    Edit_FastSimCount->setVisible(false);
    Edit_FastSimCount->setEnabled(false);
    Button_Sim = Named(new QPushButton(QStringLiteral("Run"), g), "Button_Sim");
    CheckBox_Sim_MWskip =
        Named(new QCheckBox(QStringLiteral("Limit MW skip"), g), "CheckBox_Sim_MWskip");
    CheckBox_Sim_MWskip->setChecked(true);
    CheckBox_Sim_MWskip->setEnabled(false);
    CheckBox_Sim_f2 = Named(new QCheckBox(QStringLiteral("Limit SW f²"), g), "CheckBox_Sim_f2");
    CheckBox_Sim_f2->setToolTip(QStringLiteral("Limit intra-word distance of SlaveWord(s)"));
    CheckBox_Sim_l2sup0 =
        Named(new QCheckBox(QStringLiteral("Disable sharing letters"), g), "CheckBox_Sim_l2sup0");
    CheckBox_Sim_TestWRR =
        Named(new QCheckBox(QStringLiteral("Test WRR"), g), "CheckBox_Sim_TestWRR");
    CheckBox_Sim_TestWRR->setToolTip(QStringLiteral("Simulation based on WRR comparaison"));
    CheckBox_Sim_TestWRR->setChecked(true);
    CheckBox_Sim_TestArea =
        Named(new QCheckBox(QStringLiteral("Test area"), g), "CheckBox_Sim_TestArea");
    CheckBox_Sim_TestArea->setToolTip(QStringLiteral("Simulation based on Area comparaison"));
    CheckBox_Sim_TestArea->setChecked(true);
    CheckBox_SimMatrixSnapshot =
        Named(new QCheckBox(QStringLiteral("Take snapshots of the matrices"), g),
              "CheckBox_SimMatrixSnapshot");
    CheckBox_SimMatrixSnapshot->setChecked(true);
    auto* time0 = Named(new QLabel(QStringLiteral("Remaining time :"), g), "Label_Sim_Time0");
    Label_Sim_Time = Named(new QLabel(g), "Label_Sim_Time");
    auto* pvalue0 = Named(new QLabel(QStringLiteral("p-value"), g), "Label_Sim_pvalue0");
    Label_Sim_pvalue = Named(new QLabel(g), "Label_Sim_pvalue");
    RichEdit_SimReport = Named(new QPlainTextEdit(g), "RichEdit_SimReport");
    RichEdit_SimReport->setReadOnly(true);
    RichEdit_SimReport->setLineWrapMode(QPlainTextEdit::NoWrap);

    grid->addWidget(RadioButton_FastSim, 0, 0);
    grid->addWidget(RadioButton_RealSim, 1, 0);
    grid->addWidget(Label_SimBooks, 0, 1);
    grid->addWidget(Edit_SimCount, 1, 1);
    grid->addWidget(Edit_FastSimCount, 1, 2);
    grid->addWidget(Button_Sim, 0, 2);
    grid->addWidget(CheckBox_Sim_MWskip, 2, 0);
    grid->addWidget(CheckBox_Sim_f2, 3, 0);
    grid->addWidget(CheckBox_Sim_l2sup0, 4, 0);
    grid->addWidget(CheckBox_Sim_TestWRR, 2, 1);
    grid->addWidget(CheckBox_Sim_TestArea, 3, 1);
    grid->addWidget(CheckBox_SimMatrixSnapshot, 4, 1, 1, 2);
    grid->addWidget(time0, 5, 0);
    grid->addWidget(Label_Sim_Time, 5, 1);
    grid->addWidget(pvalue0, 6, 0);
    grid->addWidget(Label_Sim_pvalue, 6, 1);
    // After a run: how the trials' best matrices are spread, the simulated one marked.
    Label_SimDistribution = Named(new QLabel(g), "Label_SimDistribution");
    Label_SimDistribution->setVisible(false);
    // The report spans rows 0 to 6 in column 3, which gets the extra width; the distribution
    // picture sits beside it in column 4.
    grid->addWidget(RichEdit_SimReport, 0, 3, 7, 1);
    grid->addWidget(Label_SimDistribution, 0, 4, 7, 1);
    grid->setColumnStretch(3, 1);

    connect(RadioButton_FastSim, &QRadioButton::clicked, this,
            &StatisticsPage::RadioButton_FastSimClick);
    connect(RadioButton_RealSim, &QRadioButton::clicked, this,
            &StatisticsPage::RadioButton_RealSimClick);
    connect(Button_Sim, &QPushButton::clicked, this, &StatisticsPage::Button_SimClick);

    // The defaults open a save dialog and a warning box; SetSimulationCalls can replace them.
    simulationCalls_.ChooseFile = [this](const QString& folder, const QString& filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Simulation"), folder, filter);
    };
    simulationCalls_.Warn = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("QEL"), text, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("MessageBox_Simulation"));
        box.exec();
    };
}

// Only callbacks that are set replace the current ones; empty ones leave them as they are.
// SaveProject and Seed have no default here, and Button_SimClick checks both before calling.
void StatisticsPage::SetSimulationCalls(SimulationCalls calls) {
    if (calls.SaveProject) simulationCalls_.SaveProject = std::move(calls.SaveProject);
    if (calls.ChooseFile) simulationCalls_.ChooseFile = std::move(calls.ChooseFile);
    if (calls.Warn) simulationCalls_.Warn = std::move(calls.Warn);
    if (calls.Seed) simulationCalls_.Seed = std::move(calls.Seed);
}

// The fast method forces the MasterWord skip limit on and locks the box.
void StatisticsPage::RadioButton_FastSimClick() {
    RadioButton_FastSim->setChecked(true);
    RadioButton_RealSim->setChecked(false);
    CheckBox_Sim_MWskip->setChecked(true);
    CheckBox_Sim_MWskip->setEnabled(false);
}

// The real method unlocks the box but leaves its tick as it was.
void StatisticsPage::RadioButton_RealSimClick() {
    RadioButton_RealSim->setChecked(true);
    RadioButton_FastSim->setChecked(false);
    CheckBox_Sim_MWskip->setEnabled(true);
}

// Asks until a new run name is given. Cancel returns empty; a name whose folder exists, or an
// empty name such as ".sim", warns and asks again; a folder that cannot be made warns and returns
// empty. Example: choosing "run1.final.sim" gives the folder base + "/run1".
QString StatisticsPage::ChooseSimulationFolder() {
    const QString base = state_.Paths.Simulation;
    for (;;) {
        const QString file =
            simulationCalls_.ChooseFile(base, QStringLiteral("Simulation (*.sim)"));
        if (file.isEmpty()) return {};
        // The run is named by the file's base name: up to its first dot.
        const QString name = QFileInfo(file).fileName().section(u'.', 0, 0);
        const QString folder = base + u'/' + name;
        if (name.isEmpty() || QFileInfo::exists(folder)) {
            simulationCalls_.Warn(QStringLiteral("Directory already exists"));
            continue;
        }
        if (!QDir().mkpath(folder)) {
            simulationCalls_.Warn(QStringLiteral("Cannot create ") + folder);
            return {};
        }
        return folder;
    }
}

namespace {

// The window's part in a run: the labels move, snapshots are drawn, events run.
class WindowSimulationObserver : public qel::SimulationObserver {
public:
    // Holds the labels, the state and the text by pointer or reference, so it must not outlive the
    // run; Button_SimClick keeps it as a local.
    WindowSimulationObserver(QLabel* pvalue, QLabel* time, const AppState& state, QString folder,
                             const qel::Text& text)
        : pvalue_(pvalue), time_(time), state_(state), folder_(std::move(folder)), text_(text) {}
    // After each trial the p-value and the remaining time are shown.
    void TrialDone(std::int64_t, const qel::TrialOutcome&,
                   const qel::SimulationProgress& p) override {
        pvalue_->setText(QString::fromStdString(p.PValue));
        time_->setText(QString::fromStdString(qel::FormatLongTime(p.RemainingDays)));
    }
    void Snapshot(const qel::SimulationSnapshot& snapshot) override {
        const qel::MatrixDisplay& display = snapshot.Display;
        qel::MatrixViewSettings settings;
        settings.GridLines = state_.View.GridLines;
        settings.HighlightWords = state_.View.HighlightWords;
        qelrender::MatrixExportTexts texts;
        texts.Title = QString::fromStdString(qel::MatrixTitle(display.Matrix));
        texts.Skip = display.Skip;
        texts.Split = display.Matrix.SplitIndex;
        const QImage picture =
            qelrender::MatrixExportPicture(display, settings, *state_.Book, text_, texts);
        QString error;
        // A failed snapshot does not stop the run; the errors are collected, and Button_SimClick
        // warns with the first one at the end.
        if (qelrender::WriteSimulationSnapshot(picture, folder_, snapshotCounter, error).isEmpty())
            errors << error;
    }
    // Events are processed whenever the run calls this, which lets the labels repaint during the
    // run.
    void Pump() override { QCoreApplication::processEvents(); }
    QStringList errors;

private:
    QLabel* pvalue_;
    QLabel* time_;
    const AppState& state_;
    QString folder_;
    const qel::Text& text_;
};

}  // namespace

void StatisticsPage::Button_SimClick() {
    // Refused during another simulation, a rank scan or a search, and with no matrix displayed.
    if (simulationRunning_ || rankRunning_ || state_.SearchRunning || !displayed_.Filled()) return;
    const qel::MatrixDisplay& display = displayed_.Layout();
    qel::SimulationOptions o;
    o.Method = RadioButton_RealSim->isChecked() ? qel::SimulationMethod::Real
                                                : qel::SimulationMethod::Fast;
    o.LimitMasterSkip = CheckBox_Sim_MWskip->isChecked();
    o.LimitSlaveF2 = CheckBox_Sim_f2->isChecked();
    o.DisableSharing = CheckBox_Sim_l2sup0->isChecked();
    o.TestWrr = CheckBox_Sim_TestWRR->isChecked();
    o.TestArea = CheckBox_Sim_TestArea->isChecked();
    o.Snapshots = CheckBox_SimMatrixSnapshot->isChecked();
    // A Seed callback, when set, fixes the seed; otherwise it comes from the clock.
    o.Seed = simulationCalls_.Seed ? simulationCalls_.Seed() : qel::ClockSeed();
    // The run works on copies made here: the session stays as it is throughout.
    const qel::SimulationSource source{state_.Book,   state_.Text,
                                       state_.Search, state_.MatrixParams,
                                       display,       state_.Matrix.CurrentMasterWord};
    const qel::SimulationPlan plan =
        qel::PrepareSimulation(source, o, Edit_SimCount->text().toStdString());
    if (plan.Refused()) {
        simulationCalls_.Warn(QString::fromStdString(plan.Error));
        return;
    }
    // The folder is asked for only after the plan has been accepted, so a refused plan creates no
    // folder.
    const QString folder = ChooseSimulationFolder();
    if (folder.isEmpty()) return;
    simulationFolder_ = folder;

    simulationRunning_ = true;
    // Cleared before the run so that a stop left over from an earlier run does not end this one at
    // once.
    state_.Stop.SimulationStop = false;
    Button_Sim->setEnabled(false);
    // The start is announced here; the matching false signal is emitted at the end of this method.
    emit simulationRunning(true);
    // The run's starting point, kept beside its results.
    if (simulationCalls_.SaveProject)
        (void)simulationCalls_.SaveProject(folder + QStringLiteral("/Simulation.tmp"));

    const bool fast = o.Method == qel::SimulationMethod::Fast;
    if (fast) Edit_FastSimCount->setText(QString::number(plan.Trials));
    status_.SetPanelText(qelui::PanelStatus,
                         fast ? QStringLiteral("Fast Simulation in progress...")
                              : QStringLiteral("Real Simulation in progress..."));
    Label_Sim_pvalue->clear();
    Label_Sim_Time->clear();
    RichEdit_SimReport->clear();
    Label_SimDistribution->setVisible(false);
    WindowSimulationObserver observer(Label_Sim_pvalue, Label_Sim_Time, state_, folder,
                                      state_.Text);
    qel::SimulationResult result;
    QString failure;
    // Only running out of memory is caught; it becomes the status text and the warning, and no
    // report is written.
    try {
        result = qel::RunSimulation(plan, observer, state_.Stop.SimulationStop);
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("The simulation ran out of memory");
    }
    // For a finished or canceled run: the report and the distribution picture are shown (scaled to
    // the report's height, at least 120 pixels), then the report file, the distribution pictures
    // and the snapshot errors are checked in that order, and only the first failure is kept.
    if (failure.isEmpty()) {
        status_.SetPanelText(qelui::PanelStatus, result.Aborted
                                                     ? QStringLiteral("Simulation canceled by user")
                                                     : QStringLiteral("Simulation done"));
        Label_Sim_pvalue->setText(QString::fromStdString(result.PValue));
        const std::vector<std::string> lines = qel::SimulationReportLines(plan, result);
        QStringList shown;
        for (const std::string& line : lines) shown << QString::fromStdString(line);
        RichEdit_SimReport->setPlainText(shown.join(u'\n'));
        const QImage spread = qelrender::DistributionPicture(plan, result);
        Label_SimDistribution->setPixmap(QPixmap::fromImage(spread.scaledToHeight(
            std::max(RichEdit_SimReport->height(), 120), Qt::SmoothTransformation)));
        Label_SimDistribution->setToolTip(
            QStringLiteral("Distribution of the monkey texts' best "
                           "distances and areas"));
        Label_SimDistribution->setVisible(true);
        std::string error;
        QStringList written;
        QString pictureError;
        if (!qel::WriteSimulationReport(folder.toStdString(), lines, error))
            failure = QString::fromStdString(error);
        else if (!qelrender::WriteDistributionPictures(plan, result, folder, written, pictureError))
            failure = pictureError;
        else if (!observer.errors.isEmpty())
            failure = observer.errors.front();
    } else {
        status_.SetPanelText(qelui::PanelStatus, failure);
    }
    // The button and the flag are restored before the warning box opens.
    Button_Sim->setEnabled(true);
    simulationRunning_ = false;
    emit simulationRunning(false);
    if (!failure.isEmpty()) simulationCalls_.Warn(failure);
}

}  // namespace qelui
