// The "Statistics" page: the legend of the displayed matrix (one row per word, its colour key
// and figures, in two grids that scroll together), the matrix report and the simulation group.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "QEL_AppState.h"
#include "StatsRender.h"
#include "stats/MatrixStatistics.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qelui {

class DisplayedMatrix;
class StatusBarPanels;
class TSynchro;

class StatisticsPage : public QWidget {
    Q_OBJECT
public:
    StatisticsPage(AppState& state, StatusBarPanels& status, const DisplayedMatrix& displayed,
                   QWidget* parent = nullptr);

    // Matrix e (of the current MasterWord) is on display in the view: statistics may be shown.
    void MatrixDisplayed(std::int32_t e);
    // A new search or a change of matrix: nothing to describe until the next display.
    void SetStatsAvailable(bool on) { statsAvailable_ = on; }
    bool StatsAvailable() const { return statsAvailable_; }
    // "New search" or a search starting: empty grids and report, no statistics.
    void NewSearch();

    // Rebuilds the legend grids and the report from the displayed matrix; nothing unless
    // statistics are available.
    void ComputeStatistics();
    // The last computation's results.
    const qel::MatrixStatistics& Statistics() const { return stats_; }
    qel::StatisticsOptions Options() const;

    // The legend's pop-up menu is opening: "Compute Rank" only for a word without rank.
    void PopupMenu_SG_StatsPopup();
    // The rank of the selected row's word, kept in the matrix record and shown in its cell.
    void PM_ComputeRankClick();
    // Selects legend row `row` (1 .. word count) in both grids.
    void SelectRow(int row);
    bool RankRunning() const { return rankRunning_; }

    // The statistics of the displayed matrix, computed unless they already describe it.
    void EnsureStatistics();
    // The legend and the report as pictures, from the grids' rows and the report's lines.
    QImage LegendPicture() const;
    QImage ReportPicture() const;
    // Export legend / Export report: "<title> Stats" and "<title> Analysis" as BMP and JPEG in
    // the Matrix folder. A file that cannot be written is named in a message box (false).
    bool MM_File_ExportLegendClick();
    bool MM_File_ExportReportClick();

    // --- Simulation ---
    // What a run needs from the window: the project writer (the project as it stands, into
    // a file named by the run, nothing else of the window changed), and the file dialog and
    // warnings, which tests replace.
    struct SimulationCalls {
        std::function<bool(const QString& file)> SaveProject;
        std::function<QString(const QString& folder, const QString& filter)> ChooseFile;
        std::function<void(const QString& text)> Warn;
        std::function<std::uint64_t()> Seed;  // a run's seed; from the clock by default
    };
    void SetSimulationCalls(SimulationCalls calls);
    // "Run": the monkey-text simulation of the displayed matrix.
    void Button_SimClick();
    void RadioButton_FastSimClick();
    void RadioButton_RealSimClick();
    bool SimulationRunning() const { return simulationRunning_; }
    // The run folder of the last run (empty before the first).
    const QString& SimulationFolder() const { return simulationFolder_; }

    QMenu* StatsMenu() const { return PopupMenu_Stats; }
    QMenu* LegendMenu() const { return PopupMenu_SG_Stats; }

signals:
    // A check item of the report's menu changed: the Statistics command runs again.
    void statisticsRequested();
    // A rank scan starts (true) or ends: the window holds its commands and offers Abort.
    void rankScanRunning(bool running);
    // A simulation starts (true) or ends: the window holds its commands and offers Abort.
    void simulationRunning(bool running);

private:
    void BuildLayout();
    void BuildMenus();
    void BuildSimulationGroup();
    // The dialog and the folder rule; the run folder, or empty when cancelled.
    QString ChooseSimulationFolder();
    void ClearGrids();
    void FitColumns();
    void FillRow(int row, const qel::LegendRow& legend);
    // The displayed matrix with the ranks its record holds now.
    qel::T_MS_MATCHES CurrentRecord() const;
    int SelectedWord() const;
    qelrender::LegendLook Look() const;
    bool WritePicture(const QImage& picture, const QString& stem, const QString& what);

    AppState& state_;
    StatusBarPanels& status_;
    const DisplayedMatrix& displayed_;
    std::int32_t matrixNumber_ = 0;
    bool statsAvailable_ = false;
    bool rankRunning_ = false;
    std::int32_t computedFor_ = 0;  // the matrix the statistics were computed for
    qel::MatrixStatistics stats_;

    QTableWidget* JvStringGrid_StatsHeb = nullptr;
    QTableWidget* JvStringGrid_Stats = nullptr;
    QPlainTextEdit* RichEdit_MatrixReport = nullptr;
    QGroupBox* GroupBox_Simulation = nullptr;
    QRadioButton* RadioButton_FastSim = nullptr;
    QRadioButton* RadioButton_RealSim = nullptr;
    QLabel* Label_SimBooks = nullptr;
    QLineEdit* Edit_SimCount = nullptr;
    QLineEdit* Edit_FastSimCount = nullptr;
    QPushButton* Button_Sim = nullptr;
    QCheckBox* CheckBox_Sim_MWskip = nullptr;
    QCheckBox* CheckBox_Sim_f2 = nullptr;
    QCheckBox* CheckBox_Sim_l2sup0 = nullptr;
    QCheckBox* CheckBox_Sim_TestWRR = nullptr;
    QCheckBox* CheckBox_Sim_TestArea = nullptr;
    QCheckBox* CheckBox_SimMatrixSnapshot = nullptr;
    QLabel* Label_Sim_Time = nullptr;
    QLabel* Label_Sim_pvalue = nullptr;
    QPlainTextEdit* RichEdit_SimReport = nullptr;
    QLabel* Label_SimDistribution = nullptr;
    SimulationCalls simulationCalls_;
    bool simulationRunning_ = false;
    QString simulationFolder_;
    TSynchro* synchro_ = nullptr;
    QMenu* PopupMenu_Stats = nullptr;
    QAction* PM_Stats_InText = nullptr;
    QAction* PM_Stats_f2 = nullptr;
    QAction* PM_Stats_l2sup0 = nullptr;
    QMenu* PopupMenu_SG_Stats = nullptr;
    QAction* PM_ComputeRank = nullptr;
};

}  // namespace qelui
