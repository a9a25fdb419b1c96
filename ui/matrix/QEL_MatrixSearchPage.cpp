/*
 * Builds the Matrix Search page: a parameter panel whose boxes write straight into the shared
 * matrix parameters, two trees over the matrices found, a short text summary and a monitor
 * picture. The trees list the same matrices by skip and by distance, and only one is shown at a
 * time. During a search the Observer feeds MasterWord and split nodes to both tree models, and a
 * timer lets the trees grow. When the run ends, the trees show all matrices and the boxes are
 * refilled. Selecting a matrix or ELS node lays that matrix out on the monitor and reports it
 * through signals.
 */
#include "QEL_MatrixSearchPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "QEL_ItemCopy.h"
#include "QEL_MatrixTreeModel.h"
#include "QEL_PageText.h"
#include "matrix/Geometry.h"
#include "search/Expected.h"

namespace qelui {

namespace {

// kSpinMax bounds the f² and l² boxes, kBoxMax the columns and rows, and kSplitMax the split.
constexpr int kSpinMax = 999999;
constexpr int kBoxMax = 199;
constexpr int kSplitMax = 10;

// The tree images 1..5: MasterWord, split, matrix, MasterWord ELS, SlaveWord ELS.
std::array<QIcon, 6> TreeImages() {
    // Entry 0 stays an empty icon. Entries 1 and 2 are rounded squares lettered M and S, entry 3
    // is a square crossed into four, and entries 4 and 5 are small circles.
    std::array<QIcon, 6> images;
    const std::array<QColor, 6> colours{QColor(),
                                        QColor(0xC0, 0x20, 0x20),
                                        QColor(0x40, 0x60, 0xA0),
                                        QColor(0x30, 0x90, 0x30),
                                        QColor(0xFF, 0x00, 0x00),
                                        QColor(0xE0, 0xC0, 0x00)};
    for (std::size_t i = 1; i < images.size(); ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colours[i].darker(150));
        p.setBrush(colours[i]);
        if (i == 3) {
            p.drawRect(2, 2, 11, 11);
            p.drawLine(2, 7, 13, 7);
            p.drawLine(7, 2, 7, 13);
        } else if (i >= 4) {
            p.drawEllipse(4, 4, 8, 8);
        } else {
            p.drawRoundedRect(2, 2, 12, 12, 3, 3);
            p.setPen(Qt::white);
            QFont font = p.font();
            font.setPixelSize(10);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRect(2, 2, 12, 12), Qt::AlignCenter,
                       i == 1 ? QStringLiteral("M") : QStringLiteral("S"));
        }
        images[i] = QIcon(pixmap);
    }
    return images;
}

QSpinBox* NewSpin(const char* name, int min, int max, int value, const QString& hint = {}) {
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setToolTip(hint);
    spin->setGroupSeparatorShown(false);
    return spin;
}

QCheckBox* NewCheck(const char* name, const QString& caption, bool checked,
                    const QString& hint = {}) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    box->setToolTip(hint);
    return box;
}

// Values at or above kSpinMax show as kSpinMax, others as the nearest whole number; 12.6 shows as
// 13.
int SpinValue(long double value) {
    if (value >= kSpinMax) return kSpinMax;
    return static_cast<int>(std::llround(static_cast<double>(value)));
}

QString NodeText(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString();
}

}  // namespace

// --- Monitor picture ---------------------------------------------------------------------

MatrixMonitorImage::MatrixMonitorImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JvImage_MatrixMonitor"));
    ClearMonitor(image_);
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MatrixMonitorImage::SetImage(const QImage& image) {
    image_ = image;
    update();
}

void MatrixMonitorImage::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter p(this);
    // Full size when there is room; scaled down smoothly, square and centred, when there is
    // not, so that small letters are not dropped.
    const int side = std::min({width(), height(), kMonitorSize});
    // Example: a 300 by 500 widget draws the 400-pixel picture as a 300-pixel square starting 100
    // pixels down.
    const QRect target((width() - side) / 2, (height() - side) / 2, side, side);
    p.fillRect(rect(), palette().window());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image_);
}

void MatrixMonitorImage::mouseDoubleClickEvent(QMouseEvent* event) {
    // The event is accepted and turned into doubleClicked, which the page forwards as
    // displayRequested.
    event->accept();
    emit doubleClicked();
}

// --- Observer ----------------------------------------------------------------------------

// Hands every node event to both trees.
class MatrixSearchPage::Observer : public qel::MatrixObserver {
public:
    Observer(MatrixTreeModel& a, MatrixTreeModel& b) : a_(a), b_(b) {}
    void TreesCleared() override {
        a_.TreesCleared();
        b_.TreesCleared();
    }
    void NodeAdded(const qel::MatrixNodeEvent& node) override {
        // Matrix and ELS nodes are read from the store when the run ends.
        if (node.Kind != qel::MatrixNodeKind::MasterWord && node.Kind != qel::MatrixNodeKind::Split)
            return;
        a_.NodeAdded(node);
        b_.NodeAdded(node);
    }

private:
    MatrixTreeModel& a_;
    MatrixTreeModel& b_;
};

// --- Page --------------------------------------------------------------------------------

MatrixSearchPage::MatrixSearchPage(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("TabSheet_MatrixSearch"));
    // Both models are made before the lists are built, since each tree view is given its model
    // there.
    bySkip_ = new MatrixTreeModel(state_.Matrix, MatrixTreeModel::Order::BySkip, this);
    byDistance_ = new MatrixTreeModel(state_.Matrix, MatrixTreeModel::Order::ByDistance, this);
    growTimer_ = new QTimer(this);
    growTimer_->setInterval(kGrowMilliseconds);
    // While a run goes on, each tick lets both trees show the matrices found so far;
    // OnSearchRunningChanged starts and stops the timer.
    connect(growTimer_, &QTimer::timeout, this, [this] {
        bySkip_->ShowMatrices(false);
        byDistance_->ShowMatrices(false);
    });
    const auto images = TreeImages();
    bySkip_->SetImages(images);
    byDistance_->SetImages(images);
    // The observer refers to both models; as children of the page they are deleted only after the
    // member observer_ itself.
    observer_ = std::make_unique<Observer>(*bySkip_, *byDistance_);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BuildParameters(), 0);
    layout->addWidget(BuildList(), 1);
    layout->addWidget(BuildSelector(), 0);
    // Runs last because it sets every box built above; it also enables or disables the f² and l²
    // boxes from the auto flags.
    RefreshParameters();
}

MatrixSearchPage::~MatrixSearchPage() = default;

qel::MatrixObserver& MatrixSearchPage::TreeObserver() {
    return *observer_;
}

const QImage& MatrixSearchPage::MonitorImage() const {
    return JvImage_MatrixMonitor->Image();
}

QGroupBox* MatrixSearchPage::BuildParameters() {
    GroupBox_Parameters = new QGroupBox(QStringLiteral("Matrix Search Parameters"));
    GroupBox_Parameters->setObjectName(QStringLiteral("GroupBox_MatrixSearchParameters"));
    GroupBox_Parameters->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    const qel::MatrixParameters& p = state_.MatrixParams;

    JvSpinEdit_sMc = NewSpin("JvSpinEdit_sMc", 1, kBoxMax, p.Columns);
    JvSpinEdit_sMr = NewSpin("JvSpinEdit_sMr", 1, kBoxMax, p.Rows);
    JvSpinEdit_sMsplit =
        NewSpin("JvSpinEdit_sMsplit", 1, kSplitMax, p.Split, QStringLiteral("Row spliting"));
    JvSpinEdit_sMf2 = NewSpin("JvSpinEdit_sMf2", 1, kSpinMax, SpinValue(p.F2),
                              QStringLiteral("Intra-word distance"));
    JvSpinEdit_sMl2 = NewSpin("JvSpinEdit_sMl2", 1, kSpinMax, SpinValue(p.L2),
                              QStringLiteral("Inter-word distance"));
    // The limit box takes any non-negative int and shows thousands separators, unlike the other
    // boxes.
    JvSpinEdit_sMlimit = NewSpin(
        "JvSpinEdit_sMlimit", 0, INT_MAX, p.MatrixLimit,
        QStringLiteral("The search stops after this many matrices and keeps them; 0: no limit. "
                       "Default: ") +
            QString::fromStdString(qel::DefaultMatrixLimitText()));
    JvSpinEdit_sMlimit->setGroupSeparatorShown(true);
    CheckBox_MS_f2auto =
        NewCheck("CheckBox_MS_f2auto", QString(), p.F2Auto, QStringLiteral("Let QEL adapt f²"));
    CheckBox_MS_l2auto =
        NewCheck("CheckBox_MS_l2auto", QString(), p.L2Auto, QStringLiteral("Let QEL adapt l²"));
    CheckBox_MS_Compact =
        NewCheck("CheckBox_MS_Compact", QStringLiteral("Compact words only"), p.CompactWordsOnly);
    CheckBox_MS_Toroidal = NewCheck("CheckBox_MS_Toroidal",
                                    QStringLiteral("Enable toroidal matrix"), p.ToroidalMatrix);
    CheckBox_MS_l2 = NewCheck("CheckBox_MS_l2", QStringLiteral("Disable sharing letters"),
                              p.DisableSharingLetters);
    CheckBox_MS_InText =
        NewCheck("CheckBox_MS_InText", QStringLiteral("Disable skip +1"), p.DisableSkipOne);
    CheckBox_MS_f2inRow =
        NewCheck("CheckBox_MS_f2inRow", QStringLiteral("Disable f² in rows"), p.DisableF2InRows);

    auto* grid = new QGridLayout;
    int row = 0;
    // Each row puts a caption, the box and an optional auto check box in columns 0, 1 and 2. The
    // caption is the box's buddy and carries its tooltip.
    const auto addRow = [&](const QString& caption, QSpinBox* spin, QCheckBox* autoBox) {
        auto* label = new QLabel(caption);
        label->setBuddy(spin);
        label->setToolTip(spin->toolTip());
        grid->addWidget(label, row, 0);
        grid->addWidget(spin, row, 1);
        if (autoBox) grid->addWidget(autoBox, row, 2);
        ++row;
    };
    addRow(QStringLiteral("Columns"), JvSpinEdit_sMc, nullptr);
    addRow(QStringLiteral("Rows"), JvSpinEdit_sMr, nullptr);
    addRow(QStringLiteral("Split"), JvSpinEdit_sMsplit, nullptr);
    addRow(QStringLiteral("f²"), JvSpinEdit_sMf2, CheckBox_MS_f2auto);
    addRow(QStringLiteral("l²"), JvSpinEdit_sMl2, CheckBox_MS_l2auto);
    addRow(QStringLiteral("Matrix limit"), JvSpinEdit_sMlimit, nullptr);
    grid->setColumnStretch(1, 1);

    auto* column = new QVBoxLayout(GroupBox_Parameters);
    column->addLayout(grid);
    for (QCheckBox* box : {CheckBox_MS_Compact, CheckBox_MS_Toroidal, CheckBox_MS_l2,
                           CheckBox_MS_InText, CheckBox_MS_f2inRow})
        column->addWidget(box);
    column->addStretch(1);

    // The handlers are connected only after the boxes hold their first values, so building the
    // panel writes nothing into the parameters.
    auto& params = state_.MatrixParams;
    connect(JvSpinEdit_sMc, &QSpinBox::valueChanged, this, &MatrixSearchPage::JvSpinEdit_sMcChange);
    connect(JvSpinEdit_sMr, &QSpinBox::valueChanged, this, &MatrixSearchPage::JvSpinEdit_sMrChange);
    // Split and the matrix limit are written without the refreshing_ check that guards f² and l².
    connect(JvSpinEdit_sMsplit, &QSpinBox::valueChanged, this,
            [&params](int v) { params.Split = v; });
    // f² and l² are stored only when the user changes them. While RefreshParameters fills the
    // boxes with rounded values, refreshing_ keeps the unrounded parameters.
    connect(JvSpinEdit_sMf2, &QSpinBox::valueChanged, this, [this, &params](int v) {
        if (!refreshing_) params.F2 = v;
    });
    connect(JvSpinEdit_sMl2, &QSpinBox::valueChanged, this, [this, &params](int v) {
        if (!refreshing_) params.L2 = v;
    });
    connect(JvSpinEdit_sMlimit, &QSpinBox::valueChanged, this,
            [&params](int v) { params.MatrixLimit = v; });
    connect(CheckBox_MS_f2auto, &QCheckBox::toggled, this, [this, &params](bool on) {
        params.F2Auto = on;
        JvSpinEdit_sMf2->setEnabled(!on);
    });
    connect(CheckBox_MS_l2auto, &QCheckBox::toggled, this, [this, &params](bool on) {
        params.L2Auto = on;
        JvSpinEdit_sMl2->setEnabled(!on);
    });
    connect(CheckBox_MS_Compact, &QCheckBox::toggled, this,
            &MatrixSearchPage::CheckBox_MS_CompactClick);
    connect(CheckBox_MS_Toroidal, &QCheckBox::toggled, this,
            &MatrixSearchPage::CheckBox_MS_ToroidalClick);
    // Toroidal and "Disable skip +1" share one handler, which reads both boxes each time.
    connect(CheckBox_MS_InText, &QCheckBox::toggled, this,
            &MatrixSearchPage::CheckBox_MS_ToroidalClick);
    connect(CheckBox_MS_l2, &QCheckBox::toggled, this,
            [&params](bool on) { params.DisableSharingLetters = on; });
    connect(CheckBox_MS_f2inRow, &QCheckBox::toggled, this,
            [&params](bool on) { params.DisableF2InRows = on; });
    return GroupBox_Parameters;
}

QGroupBox* MatrixSearchPage::BuildList() {
    auto* group = new QGroupBox(QStringLiteral("Matrix List"));
    group->setObjectName(QStringLiteral("GroupBox_MatrixList"));
    ComboBox_ML = new QComboBox;
    ComboBox_ML->setObjectName(QStringLiteral("ComboBox_ML"));
    ComboBox_ML->addItems(
        {QStringLiteral("Matrices sorted by skip"), QStringLiteral("Matrices sorted by distance")});
    const auto newTree = [this](const char* name, MatrixTreeModel* model) {
        auto* tree = new QTreeView;
        tree->setObjectName(QString::fromLatin1(name));
        AddCopyAction(tree);
        tree->setHeaderHidden(true);
        tree->setUniformRowHeights(true);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setModel(model);
        // A change of current node in either tree goes to TreeChange, whether made by the user or
        // by SelectMatrixNode.
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, tree](const QModelIndex& current) { TreeChange(tree, current); });
        return tree;
    };
    JvTreeView_MatricesBySkip = newTree("JvTreeView_MatricesBySkip", bySkip_);
    JvTreeView_MatricesByWRR = newTree("JvTreeView_MatricesByWRR", byDistance_);

    RichEdit_MatrixMonitor = new QTextEdit;
    RichEdit_MatrixMonitor->setObjectName(QStringLiteral("RichEdit_MatrixMonitor"));
    RichEdit_MatrixMonitor->setReadOnly(true);
    RichEdit_MatrixMonitor->setLineWrapMode(QTextEdit::NoWrap);
    const int line = RichEdit_MatrixMonitor->fontMetrics().lineSpacing();
    // Four lines tall plus a margin, because TreeChange writes exactly four lines.
    RichEdit_MatrixMonitor->setFixedHeight(4 * line + 14);

    auto* column = new QVBoxLayout(group);
    column->addWidget(ComboBox_ML);
    // The two trees lie on top of each other: only the chosen one is shown.
    column->addWidget(JvTreeView_MatricesBySkip, 1);
    column->addWidget(JvTreeView_MatricesByWRR, 1);
    column->addWidget(RichEdit_MatrixMonitor);
    connect(ComboBox_ML, &QComboBox::currentIndexChanged, this,
            &MatrixSearchPage::ComboBox_MLChange);
    // The first item became current as the items were added, before the signal was connected, so
    // this call sets the initial visibility.
    ComboBox_MLChange(0);
    return group;
}

QGroupBox* MatrixSearchPage::BuildSelector() {
    auto* group = new QGroupBox(QStringLiteral("Matrix Selector"));
    group->setObjectName(QStringLiteral("GroupBox_MatrixSelector"));
    JvImage_MatrixMonitor = new MatrixMonitorImage;
    JvImage_MatrixMonitor->setMaximumSize(kMonitorSize, kMonitorSize);
    auto* column = new QVBoxLayout(group);
    column->addWidget(JvImage_MatrixMonitor, 1, Qt::AlignHCenter | Qt::AlignTop);
    group->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    connect(JvImage_MatrixMonitor, &MatrixMonitorImage::doubleClicked, this,
            &MatrixSearchPage::displayRequested);
    return group;
}

// --- Parameter handlers ------------------------------------------------------------------

void MatrixSearchPage::JvSpinEdit_sMcChange(int value) {
    state_.MatrixParams.SetColumns(value);
    // When the value exceeds kMatrixBoxCap, the box is reset with its signals blocked, so this
    // handler is not re-entered with the capped value.
    if (value > qel::kMatrixBoxCap) {
        // The box holds at most 199, so the value shown stays below the cap; the parameter
        // keeps the cap.
        const QSignalBlocker blocker(JvSpinEdit_sMc);
        JvSpinEdit_sMc->setValue(qel::kMatrixBoxCap);
    }
}

void MatrixSearchPage::JvSpinEdit_sMrChange(int value) {
    state_.MatrixParams.SetRows(value);
    if (value > qel::kMatrixBoxCap) {
        // The box holds at most 199, so the value shown stays below the cap; the parameter
        // keeps the cap.
        const QSignalBlocker blocker(JvSpinEdit_sMr);
        JvSpinEdit_sMr->setValue(qel::kMatrixBoxCap);
    }
}

void MatrixSearchPage::CheckBox_MS_CompactClick(bool checked) {
    if (refreshing_) return;
    state_.MatrixParams.SetCompactWordsOnly(checked);
    // The box is refreshed from F2 after the flag is set. Setting it fires the box's handler,
    // which stores the shown whole number into F2 when the shown value changes.
    JvSpinEdit_sMf2->setValue(SpinValue(state_.MatrixParams.F2));
}

void MatrixSearchPage::CheckBox_MS_ToroidalClick() {
    state_.MatrixParams.ToroidalMatrix = CheckBox_MS_Toroidal->isChecked();
    state_.MatrixParams.DisableSkipOne = CheckBox_MS_InText->isChecked();
}

void MatrixSearchPage::RefreshParameters() {
    // The parameters are copied first, because setting the boxes below fires handlers that write
    // into state_.MatrixParams.
    const qel::MatrixParameters p = state_.MatrixParams;
    refreshing_ = true;
    JvSpinEdit_sMc->setValue(p.Columns);
    JvSpinEdit_sMr->setValue(p.Rows);
    JvSpinEdit_sMsplit->setValue(p.Split);
    // The spin edits show whole numbers; the parameters keep what the run left there.
    JvSpinEdit_sMf2->setValue(SpinValue(p.F2));
    JvSpinEdit_sMl2->setValue(SpinValue(p.L2));
    JvSpinEdit_sMlimit->setValue(p.MatrixLimit);
    CheckBox_MS_f2auto->setChecked(p.F2Auto);
    CheckBox_MS_l2auto->setChecked(p.L2Auto);
    CheckBox_MS_Compact->setChecked(p.CompactWordsOnly);
    CheckBox_MS_Toroidal->setChecked(p.ToroidalMatrix);
    CheckBox_MS_l2->setChecked(p.DisableSharingLetters);
    CheckBox_MS_InText->setChecked(p.DisableSkipOne);
    CheckBox_MS_f2inRow->setChecked(p.DisableF2InRows);
    JvSpinEdit_sMf2->setEnabled(!p.F2Auto);
    JvSpinEdit_sMl2->setEnabled(!p.L2Auto);
    refreshing_ = false;
    // F2 and L2 are written back from the copy, so they end with the values held on entry whatever
    // the handlers did meanwhile.
    state_.MatrixParams.F2 = p.F2;
    state_.MatrixParams.L2 = p.L2;
}

// --- Trees and monitor -------------------------------------------------------------------

bool MatrixSearchPage::SortedByDistance() const {
    return ComboBox_ML->currentIndex() == 1;
}

void MatrixSearchPage::ComboBox_MLChange(int index) {
    // Any index other than the two items, such as -1, is replaced by the first item; setting it
    // fires this handler again with 0.
    if (index != 0 && index != 1) {
        ComboBox_ML->setCurrentIndex(0);
        return;
    }
    JvTreeView_MatricesBySkip->setVisible(index == 0);
    JvTreeView_MatricesByWRR->setVisible(index == 1);
}

void MatrixSearchPage::OnSearchRunningChanged(bool running) {
    GroupBox_Parameters->setEnabled(!running);
    // Starting a run blanks the monitor and summary and starts the growing timer. Ending it stops
    // the timer, shows all matrices in both trees and refills the boxes from the parameters.
    if (running) {
        ShowMonitorBlack();
        RichEdit_MatrixMonitor->clear();
        growTimer_->start();
        return;
    }
    growTimer_->stop();
    bySkip_->ShowMatrices();
    byDistance_->ShowMatrices();
    RefreshParameters();
}

void MatrixSearchPage::NewSearch() {
    bySkip_->Clear();
    byDistance_->Clear();
    // 0 means no matrix is selected until a tree node names one.
    currentMatrix_ = 0;
    ShowMonitorBlack();
    RichEdit_MatrixMonitor->clear();
    emit displayEnabledChanged(false);
}

void MatrixSearchPage::ShowMonitorBlack() {
    QImage image;
    ClearMonitor(image);
    JvImage_MatrixMonitor->SetImage(image);
}

bool MatrixSearchPage::SelectMatrixNode(QTreeView* tree, std::int32_t e) {
    auto* model = qobject_cast<MatrixTreeModel*>(tree->model());
    if (!model) return false;
    const QModelIndex node = model->MatrixIndex(e);
    if (!node.isValid()) return false;
    // Setting the current index fires currentChanged, so TreeChange then draws the matrix. The
    // result is false when the tree has no MatrixTreeModel or the model has no node for e.
    tree->setCurrentIndex(node);
    tree->scrollTo(node);
    return true;
}

void MatrixSearchPage::TreeChange(QTreeView* tree, const QModelIndex& node) {
    (void)tree;
    qel::MatrixState& matrices = state_.Matrix;
    if (!matrices.MatricesAvailable || !node.isValid()) return;
    const QString text = NodeText(node);
    // The node kind is read from its text: a text holding "MW" or "Split" blanks the monitor,
    // disables the display and marks no matrix as displayed.
    if (text.contains(QStringLiteral("MW")) || text.contains(QStringLiteral("Split"))) {
        ShowMonitorBlack();
        emit displayEnabledChanged(false);
        matrices.MatrixDisplayed = false;
        return;
    }
    QModelIndex master = node;
    // The MasterWord is the nearest ancestor whose text holds "MW". With none, the invalid root
    // gives empty text, m is 0 and nothing changes.
    while (master.isValid() && !NodeText(master).contains(QStringLiteral("MW")))
        master = master.parent();
    const int m = MasterWordNumberOf(NodeText(master));
    if (m < 1) return;
    matrices.CurrentMasterWord = m;
    monitorOffset_ = 0;
    // An ELS node's matrix is its parent; when neither holds "Matrix", currentMatrix_ keeps the
    // matrix chosen before.
    const QModelIndex matrixNode = text.contains(QStringLiteral("Matrix")) ? node : node.parent();
    const QString matrixText = NodeText(matrixNode);
    if (matrixText.contains(QStringLiteral("Matrix"))) currentMatrix_ = MatrixNumberOf(matrixText);
    // A matrix number outside 1..MatrixCount leaves the monitor and summary as they were.
    if (currentMatrix_ < 1 || currentMatrix_ > matrices.MatrixCount()) return;
    const qel::T_MS_MATCHES matrix = matrices.Matrix(currentMatrix_);
    const qel::Text& searched = state_.Text;
    monitorRowLen_ = std::abs(qel::CircularDistance(matrix.MatrixSkip, searched.TextLength));

    // Move the layout a tenth of a row at a time and keep the one that draws the letters
    // largest: a word split across the row ends spreads the box over the whole row.
    QImage image;
    // Example: a row length of 250 steps the offset by 25 and tries 11 offsets, 0 to 250; a row
    // length under 10 tries every offset.
    const std::int32_t step = std::max(monitorRowLen_ / 10, 1);
    int bestCell = 0;
    std::int32_t bestOffset = 0;
    for (std::int32_t offset = 0; offset <= monitorRowLen_; offset += step) {
        const MonitorLayout layout =
            LayOutMonitor(matrix, monitorRowLen_, offset, searched.TextLength, searched.RangeLast);
        QImage probe;
        if (!DrawMonitor(layout, probe)) continue;
        // The size of a drawn cell is read from the first letter's rectangle. Only a strictly
        // larger cell replaces the best, so among equal sizes the smallest offset wins.
        const int cell =
            layout.Words.empty() || layout.Words[0].empty()
                ? 0
                : MonitorCellRect(layout, layout.Words[0][0].Col, layout.Words[0][0].Row).width();
        if (cell <= bestCell) continue;
        bestCell = cell;
        bestOffset = offset;
        image = probe;
    }
    monitorOffset_ = bestOffset;
    // When no offset could be drawn, bestCell stays 0 and the monitor shows black with offset 0.
    if (bestCell > 0) {
        emit displayEnabledChanged(true);
        matrices.MatrixDisplayed = true;
        emit matrixSelected();
    } else {
        ClearMonitor(image);
    }
    JvImage_MatrixMonitor->SetImage(image);

    // The decimal point comes from the system locale; one that is not a Latin-1 character falls
    // back to '.'.
    const QChar point = QLocale::system().decimalPoint().at(0);
    const char separator = point.toLatin1() != 0 ? point.toLatin1() : '.';
    RichEdit_MatrixMonitor->clear();
    RichEdit_MatrixMonitor->append(QStringLiteral("Matrix %1").arg(currentMatrix_));
    RichEdit_MatrixMonitor->append(
        QStringLiteral("The skip of the matrix is %1").arg(monitorRowLen_));
    // The distance is shown rounded to a whole number.
    RichEdit_MatrixMonitor->append(QStringLiteral("The distance of the matrix is %1")
                                       .arg(static_cast<qlonglong>(std::llrint(matrix.Distance))));
    RichEdit_MatrixMonitor->append(QStringLiteral("The normalized distance is ") +
                                   FromStd(qel::FormatReal(3, 3, 1, matrix.Closeness, separator)));
}

}  // namespace qelui
