/*
 * Builds the legend picture of a matrix's words and their statistics, the picture of a text
 * report, and the file stems these pictures are saved under. Row 0 of the legend rows is never
 * read as a word; words are rows 1 onward, matching grid row u and T_MS_MATCHES word u. The legend
 * is two grids: the Hebrew words with a colour column, coloured from each row's CellColour and
 * FontColour, and seven statistics columns whose widths grow to fit their bold headings and cell
 * texts. Both grids become bitmaps through GridToBitmap and are joined side by side.
 * SimulationReportStem advances the snapshot counter while SimulationLegendStem only reads it, so
 * calling them in that order gives both stems one number.
 */
#include "StatsRender.h"

#include <QDir>
#include <QFontMetrics>
#include <QImageWriter>
#include <algorithm>
#include <array>

#include "corpus/Encoding.h"

namespace qelrender {

namespace {

// System colours of the legend picture: the window and the light 3-D colour.
constexpr std::int32_t kWindowColour = 0xFFFFFF;
// Even body rows use this light background. The two offsets are where GridToBitmap places text in
// a cell.
constexpr std::int32_t kLight3DColour = 0xE3E3E3;
constexpr std::int32_t kLegendXOffset = 2;
constexpr std::int32_t kLegendYOffset = 4;
// Room a heading or cell text keeps on the right of the column besides the left offset.
constexpr std::int32_t kCellPadding = 8;

// The letters are already in display order: drawn left to right as they stand.
QString DisplayHebrew(const std::string& letters) {
    // Empty letters give an empty string, with no direction mark.
    if (letters.empty()) return {};
    // U+202D (left-to-right override) keeps the bidi algorithm from reversing letters that are
    // stored in display order.
    return QChar(0x202D) + QString::fromStdString(qel::HebrewToUtf8(letters));
}

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// The seven statistics cells in the order of LegendStatsHeadings. The pointers point into `row`
// and are valid only while it lives.
std::array<const std::string*, 7> StatsTexts(const qel::LegendRow& row) {
    return {&row.Translation, &row.Skip,        &row.Rank,         &row.Protocol,
            &row.Distance,    &row.BookRFactor, &row.MatrixRFactor};
}

// Every row gets the same height and every cell starts empty. Row 0 is the fixed heading row,
// drawn with headingFont.
GridContent EmptyGrid(const std::vector<std::int32_t>& widths, std::size_t rowCount,
                      const QFont& font, const QFont& headingFont, std::int32_t rowHeight) {
    GridContent grid;
    grid.ColumnWidths = widths;
    grid.RowHeights.assign(rowCount, rowHeight);
    grid.Cells.assign(widths.size(), std::vector<QString>(rowCount));
    grid.Colour = kWindowColour;
    grid.FontColour = qel::kWindowTextColour;
    grid.Font = font;
    grid.FixedFont = headingFont;
    grid.FixedRows = 1;
    return grid;
}

// The rows minus row 0; 0 for an empty list.
std::size_t WordRows(const std::vector<qel::LegendRow>& rows) {
    return rows.empty() ? 0 : rows.size() - 1;
}

}  // namespace

LegendLook DefaultLegendLook() {
    LegendLook look;
    look.HebrewFont = QFont(QStringLiteral("David CLM"));
    look.HebrewFont.setPixelSize(16);
    look.Font = QFont(QStringLiteral("DejaVu Sans"));
    look.Font.setStyleHint(QFont::SansSerif);
    look.Font.setPixelSize(12);
    return look;
}

QStringList LegendHebrewHeadings() {
    // The second column, the one GridToBitmap colours from the word colours, has no heading.
    return {QStringLiteral("Word"), QString()};
}

QStringList LegendStatsHeadings() {
    return {QStringLiteral("Translation"),    QStringLiteral("Skip"),
            QStringLiteral("Rank"),           QStringLiteral("Protocol"),
            QStringLiteral("d(MW,SW)"),       QStringLiteral("Book R Factor"),
            QStringLiteral("Matrix R Factor")};
}

std::vector<std::int32_t> LegendColumnWidths(const std::vector<qel::LegendRow>& rows,
                                             const LegendLook& look) {
    // The look's widths act as minimums. The list is resized to exactly seven columns, with
    // missing ones starting at 0. For example, a heading 25 px wide in bold needs 25 + 2 + 8 = 35,
    // but a minimum of 40 stays 40.
    std::vector<std::int32_t> widths = look.StatsWidths;
    QFont bold = look.Font;
    bold.setBold(true);
    const QFontMetrics headingMetrics(bold);
    const QFontMetrics cellMetrics(look.Font);
    const QStringList headings = LegendStatsHeadings();
    widths.resize(static_cast<std::size_t>(headings.size()), 0);
    auto fit = [&](std::size_t c, const QFontMetrics& metrics, const QString& text) {
        widths[c] =
            std::max(widths[c], metrics.horizontalAdvance(text) + kLegendXOffset + kCellPadding);
    };
    for (std::size_t c = 0; c < widths.size(); ++c) {
        fit(c, headingMetrics, headings[static_cast<qsizetype>(c)]);
    }
    for (std::size_t u = 1; u < rows.size(); ++u) {
        const auto texts = StatsTexts(rows[u]);
        for (std::size_t c = 0; c < texts.size(); ++c) fit(c, cellMetrics, Text(*texts[c]));
    }
    return widths;
}

GridContent LegendHebrewGrid(const std::vector<qel::LegendRow>& rows, const LegendLook& look) {
    const std::size_t words = WordRows(rows);
    // One heading row plus one row per word. HebrewWidths decides how many columns there are.
    GridContent grid =
        EmptyGrid(look.HebrewWidths, words + 1, look.HebrewFont, look.Font, look.RowHeight);
    const QStringList headings = LegendHebrewHeadings();
    // Guards against HebrewWidths with fewer than two columns; in that case no word cells are
    // filled.
    for (std::size_t c = 0; c < grid.Cells.size() && c < 2; ++c) {
        grid.Cells[c][0] = headings[static_cast<qsizetype>(c)];
    }
    for (std::size_t u = 1; u <= words && grid.Cells.size() >= 2; ++u) {
        grid.Cells[0][u] = DisplayHebrew(rows[u].Hebrew);
        grid.Cells[1][u] = DisplayHebrew(rows[u].ColourLetter);
    }
    return grid;
}

GridContent LegendStatsGrid(const std::vector<qel::LegendRow>& rows, const LegendLook& look) {
    const std::size_t words = WordRows(rows);
    GridContent grid =
        EmptyGrid(LegendColumnWidths(rows, look), words + 1, look.Font, look.Font, look.RowHeight);
    const QStringList headings = LegendStatsHeadings();
    for (std::size_t c = 0; c < grid.Cells.size(); ++c) {
        grid.Cells[c][0] = headings[static_cast<qsizetype>(c)];
    }
    for (std::size_t u = 1; u <= words; ++u) {
        const auto texts = StatsTexts(rows[u]);
        for (std::size_t c = 0; c < texts.size(); ++c) grid.Cells[c][u] = Text(*texts[c]);
    }
    return grid;
}

QImage LegendPicture(const std::vector<qel::LegendRow>& rows, const LegendLook& look) {
    GridColours colours;
    colours.HeaderBackground = qel::kDefaultMatrixColour;
    colours.HeaderText = qel::kWindowTextColour;
    colours.BodyText = qel::kWindowTextColour;
    colours.EvenRowBackground = kLight3DColour;
    colours.FirstBodyRowText = qel::kRed;
    colours.OddRowBackground = kWindowColour;
    // GridToBitmap takes the word colours from a matrix record's words.
    qel::T_MS_MATCHES keys;
    // Words[u] matches legend row u and Words[0] is unused. The size is at least 1, so WordCount
    // is never negative: four rows give a size of 4 and a WordCount of 3, and no rows give 0.
    keys.Words.resize(std::max<std::size_t>(rows.size(), 1));
    for (std::size_t u = 1; u < rows.size(); ++u) {
        keys.Words[u].CellColour = rows[u].CellColour;
        keys.Words[u].FontColour = rows[u].FontColour;
    }
    keys.WordCount = static_cast<std::int32_t>(keys.Words.size()) - 1;
    // Only the Hebrew grid gets the keys, so that its column 1 of rows 1..WordCount takes each
    // word's colours. The statistics grid gets none.
    const QImage words =
        GridToBitmap(LegendHebrewGrid(rows, look), colours, kLegendXOffset, kLegendYOffset, &keys);
    const QImage figures =
        GridToBitmap(LegendStatsGrid(rows, look), colours, kLegendXOffset, kLegendYOffset, nullptr);
    // The two grids are joined with no gap between them.
    return JoinBitmaps(words, 0, kButtonFace, figures);
}

QFont ReportFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

QImage ReportPicture(const std::vector<std::string>& lines, const QFont& font) {
    // A heading strip drawn on the matrix colour, followed by exactly kReportLines white strips.
    // Missing lines become blank strips and extra lines are dropped, so the picture's height does
    // not depend on how many lines there are.
    QImage picture = TextToBitmap(QStringLiteral("Matrix Report"), font, kReportPictureWidth,
                                  TextAlign::Left, qel::kWindowTextColour,
                                  qel::kDefaultMatrixColour, qel::kDefaultMatrixColour, 1.5);
    for (int i = 0; i < kReportLines; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        const QString line = at < lines.size() ? Text(lines[at]) : QString();
        const QImage strip = TextToBitmap(line, font, kReportPictureWidth, TextAlign::Left,
                                          qel::kWindowTextColour, qel::kWhite, qel::kWhite, 1.5);
        picture = CopyBitmap(StackBitmaps(picture, qel::kWhite, strip));
    }
    return picture;
}

QString LegendFileStem(const QString& title) {
    return PictureFileStem(title) + QStringLiteral(" Stats");
}

QString ReportFileStem(const QString& title) {
    return PictureFileStem(title) + QStringLiteral(" Analysis");
}

QString SimulationReportStem(std::int32_t& snapshotCounter) {
    // Advances the counter before numbering, so the first report after a counter of 0 is "1
    // Analysis".
    return QString::number(AdvanceSnapshot(snapshotCounter)) + QStringLiteral(" Analysis");
}

QString SimulationLegendStem(std::int32_t snapshotCounter) {
    // Reads the counter without advancing it, so it reuses the number the last report stem took.
    return QString::number(snapshotCounter) + QStringLiteral(" Stats");
}

}  // namespace qelrender
