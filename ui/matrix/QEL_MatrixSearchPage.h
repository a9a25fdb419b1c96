// The "Matrix Search" page: the matrix search parameters, the two matrix trees and the matrix
// monitor of the selected matrix.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "QEL_AppState.h"
#include "QEL_MatrixMonitor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class QTextEdit;
class QTreeView;

class QTimer;

namespace qelui {

class MatrixTreeModel;

// The 400 × 400 monitor picture; drawn smaller when the page has less room.
class MatrixMonitorImage : public QWidget {
    Q_OBJECT
public:
    explicit MatrixMonitorImage(QWidget* parent = nullptr);
    void SetImage(const QImage& image);
    const QImage& Image() const { return image_; }
    QSize sizeHint() const override { return {kMonitorSize, kMonitorSize}; }

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

class MatrixSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit MatrixSearchPage(AppState& state, QWidget* parent = nullptr);
    ~MatrixSearchPage() override;

    // While a search runs, the trees take the matrices found so far at this interval.
    static constexpr int kGrowMilliseconds = 300;

    // Feeds both trees; hand it to the search (ElsSearchPage::SetMatrixObserver).
    qel::MatrixObserver& TreeObserver();

    // The selected matrix (0: none).
    std::int32_t CurrentMatrix() const { return currentMatrix_; }
    const QImage& MonitorImage() const;

    // Selects the node of matrix e in `tree`; false when the tree does not show it.
    bool SelectMatrixNode(QTreeView* tree, std::int32_t e);
    // Selects matrix e in the tree by skip (a project going back to its matrix).
    bool SelectMatrix(std::int32_t e) { return SelectMatrixNode(JvTreeView_MatricesBySkip, e); }

    // Handlers of the parameter controls.
    void JvSpinEdit_sMcChange(int value);
    void JvSpinEdit_sMrChange(int value);
    void CheckBox_MS_CompactClick(bool checked);
    void CheckBox_MS_ToroidalClick();
    void ComboBox_MLChange(int index);
    // The matrix list shows the matrices by distance ("Matrices sorted by distance").
    bool SortedByDistance() const;

public slots:
    // The search started (true) or ended (false): at the end the trees get their matrices and
    // the f² and l² spin edits show what the run left in the parameters.
    void OnSearchRunningChanged(bool running);
    // Shows the parameters as AppState::MatrixParams holds them.
    void RefreshParameters();
    // "New search": empty trees, black monitor, no description.
    void NewSearch();

signals:
    // The selection allows "Display matrix" (true) or not.
    void displayEnabledChanged(bool on);
    // A matrix was selected outside a simulation: its text reader and statistics wait for it
    // to be displayed.
    void matrixSelected();
    // Double click on the monitor: display the selected matrix.
    void displayRequested();

private:
    class Observer;

    QGroupBox* BuildParameters();
    QGroupBox* BuildList();
    QGroupBox* BuildSelector();
    void TreeChange(QTreeView* tree, const QModelIndex& node);
    void ShowMonitorBlack();

    AppState& state_;
    MatrixTreeModel* bySkip_ = nullptr;
    MatrixTreeModel* byDistance_ = nullptr;
    QTimer* growTimer_ = nullptr;
    std::unique_ptr<Observer> observer_;
    std::int32_t currentMatrix_ = 0;
    std::int32_t monitorRowLen_ = 0;
    std::int32_t monitorOffset_ = 0;
    bool refreshing_ = false;

    QSpinBox* JvSpinEdit_sMc = nullptr;
    QSpinBox* JvSpinEdit_sMr = nullptr;
    QSpinBox* JvSpinEdit_sMsplit = nullptr;
    QSpinBox* JvSpinEdit_sMf2 = nullptr;
    QSpinBox* JvSpinEdit_sMl2 = nullptr;
    QSpinBox* JvSpinEdit_sMlimit = nullptr;
    QCheckBox* CheckBox_MS_f2auto = nullptr;
    QCheckBox* CheckBox_MS_l2auto = nullptr;
    QCheckBox* CheckBox_MS_Compact = nullptr;
    QCheckBox* CheckBox_MS_Toroidal = nullptr;
    QCheckBox* CheckBox_MS_l2 = nullptr;
    QCheckBox* CheckBox_MS_InText = nullptr;
    QCheckBox* CheckBox_MS_f2inRow = nullptr;
    QComboBox* ComboBox_ML = nullptr;
    QTreeView* JvTreeView_MatricesBySkip = nullptr;
    QTreeView* JvTreeView_MatricesByWRR = nullptr;
    QTextEdit* RichEdit_MatrixMonitor = nullptr;
    MatrixMonitorImage* JvImage_MatrixMonitor = nullptr;
    QGroupBox* GroupBox_Parameters = nullptr;
};

}  // namespace qelui
