// Pictures of a matrix's statistics: the legend (the two legend grids side by side, the colour
// key included) and the matrix report, drawn off screen from the rows and lines the statistics
// computed, so that the window and qel-cli write the same pixels. File names follow the
// matrix's title, or the simulation's snapshot counter.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "MatrixRender.h"
#include "stats/MatrixStatistics.h"

namespace qelrender {

// The legend grids' look: fonts, the least width of each column, the row height (the heading
// row too). Widths grow to fit headings and cells (LegendColumnWidths).
struct LegendLook {
    QFont HebrewFont;  // the words and their colour letters
    QFont Font;        // the figures, and the headings in bold
    std::vector<std::int32_t> HebrewWidths{110, 17};
    std::vector<std::int32_t> StatsWidths{174, 48, 48, 60, 72, 84, 90};
    std::int32_t RowHeight = 22;
};
LegendLook DefaultLegendLook();

// The headings of the two grids, column by column.
QStringList LegendHebrewHeadings();
QStringList LegendStatsHeadings();

// The figures grid's column widths for these rows ([0] holds no row): each at least its least
// width and wide enough for its bold heading and its cells.
std::vector<std::int32_t> LegendColumnWidths(const std::vector<qel::LegendRow>& rows,
                                             const LegendLook& look);

// The grids as GridToBitmap takes them: the heading row, then one row per word.
GridContent LegendHebrewGrid(const std::vector<qel::LegendRow>& rows, const LegendLook& look);
GridContent LegendStatsGrid(const std::vector<qel::LegendRow>& rows, const LegendLook& look);

// Export legend: the words grid (its column 1 in each word's colours) joined to the figures
// grid; headings on 13688810, the MasterWord's row in red, rows alternating window and light
// 3-D colours.
QImage LegendPicture(const std::vector<qel::LegendRow>& rows, const LegendLook& look);

// The report box's font.
QFont ReportFont();
inline constexpr std::int32_t kReportPictureWidth = 216;
inline constexpr int kReportLines = 11;
// Export report: "Matrix Report" over the report's eleven lines (missing ones blank), each a
// strip 216 pixels wide and 1.5 text heights high.
QImage ReportPicture(const std::vector<std::string>& lines, const QFont& font);

// File stems: "<title> Stats" and "<title> Analysis", the title made fit for a file name.
QString LegendFileStem(const QString& title);
QString ReportFileStem(const QString& title);
// In a simulation: the report advances the counter and takes its new value, the legend takes
// the counter as it stands ("7 Analysis", then "7 Stats"; the matrix after them is "8"). The
// pictures are then written under these stems by WriteSimulationBitmap (MatrixRender.h).
QString SimulationReportStem(std::int32_t& snapshotCounter);
QString SimulationLegendStem(std::int32_t snapshotCounter);

}  // namespace qelrender
