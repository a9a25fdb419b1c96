// Pictures of a displayed matrix, of grids and of texts, drawn off screen from the core's
// records with QImage/QPainter, and their files. Colours come in as 0x00BBGGRR values and are
// turned into Qt colours here. A QGuiApplication must exist (fonts need it); an offscreen
// platform is enough.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/MatrixDisplay.h"

namespace qelrender {

QColor ToQColor(std::int32_t bgr);
std::int32_t FromQColor(const QColor& colour);

// The system colours the pictures use.
inline constexpr std::int32_t kButtonFace = 0xF0F0F0;

// The matrix grid's font: "David CLM" sized so that a line is at most 16 pixels high.
QFont MatrixFont();
// The title, author and skip texts' font.
QFont TextFont();
// The row references' fixed-pitch font.
QFont ReferenceFont();

// The matrix grid as the view shows it: cells of DefaultColWidth × DefaultRowHeight plus the
// grid line.
struct MatrixGridLook {
    std::int32_t DefaultColWidth = qel::kMatrixCellSize;
    std::int32_t DefaultRowHeight = qel::kMatrixCellSize;
    QFont Font = MatrixFont();
};
// The look for the settings: with grid lines off, cells grow by the line they lose.
MatrixGridLook MatrixGridLookFor(const qel::MatrixViewSettings& settings);

// Paints one cell's paint into `rect` (tiles clipped to it, then the letter strokes).
void PaintMatrixCell(QPainter& painter, const QRect& rect, const qel::CellPaint& paint,
                     const QFont& font);

// Paints the whole matrix (no selection) with its top-left at (0, 0); the picture is
// pitch × columns + 1 by pitch × rows + 1 pixels.
QSize MatrixPictureSize(const qel::MatrixDisplay& display, const qel::MatrixViewSettings& settings,
                        const MatrixGridLook& look);
void PaintMatrix(QPainter& painter, const qel::MatrixDisplay& display,
                 const qel::MatrixViewSettings& settings, const qel::Book& book,
                 const qel::Text& text, const MatrixGridLook& look);
QImage MatrixToBitmap(const qel::MatrixDisplay& display, const qel::MatrixViewSettings& settings,
                      const qel::Book& book, const qel::Text& text, const MatrixGridLook& look);

// A string grid's contents and look, for GridToBitmap. Cells are [column][row].
struct GridContent {
    std::vector<std::int32_t> ColumnWidths;
    std::vector<std::int32_t> RowHeights;
    std::int32_t GridLineWidth = 1;
    std::vector<std::vector<QString>> Cells;
    std::int32_t Colour = qel::kDefaultMatrixColour;
    std::int32_t FontColour = qel::kWindowTextColour;
    QFont Font;
    QFont FixedFont;
    std::int32_t FixedRows = 0;
};

// The colours of a grid picture; equal pairs fall back to the grid's own colours.
struct GridColours {
    std::int32_t HeaderBackground = 0;
    std::int32_t HeaderText = 0;
    std::int32_t BodyText = 0;
    std::int32_t EvenRowBackground = 0;
    std::int32_t FirstBodyRowText = 0;
    std::int32_t OddRowBackground = 0;
};

// Sum over columns (rows) first..last of width (height) + line width; 0 when last < first.
std::int32_t ColumnsWidth(const GridContent& grid, std::int32_t first, std::int32_t last);
std::int32_t RowsHeight(const GridContent& grid, std::int32_t first, std::int32_t last);

// wordColours: the matrix whose words colour column 1 of rows 1..WordCount; null for none.
// PaintGrid paints the same picture with its top-left at the painter's origin.
QSize GridPictureSize(const GridContent& grid);
void PaintGrid(QPainter& painter, const GridContent& grid, GridColours colours,
               std::int32_t xOffset, std::int32_t yOffset, const qel::T_MS_MATCHES* wordColours);
QImage GridToBitmap(const GridContent& grid, GridColours colours, std::int32_t xOffset,
                    std::int32_t yOffset, const qel::T_MS_MATCHES* wordColours);

enum class TextAlign { Left = 0, Centre = 1, Right = 2 };
QImage TextToBitmap(const QString& text, const QFont& font, std::int32_t width, TextAlign align,
                    std::int32_t textColour, std::int32_t background, std::int32_t border,
                    double heightFactor);
QImage StackBitmaps(const QImage& upper, std::int32_t fill, const QImage& lower);
QImage JoinBitmaps(const QImage& left, std::int32_t gap, std::int32_t gapColour,
                   const QImage& right);
QImage CopyBitmap(const QImage& bitmap);

// The row references as the view's one-column reference grid.
GridContent ReferenceGrid(const qel::MatrixDisplay& display,
                          const qel::MatrixViewSettings& settings, const MatrixGridLook& look);

// The texts around an exported matrix.
struct MatrixExportTexts {
    QString Title;
    QString Author = QStringLiteral("Matrix found by");
    std::int32_t Skip = 0;
    std::int32_t Split = 1;
    QFont TitleFont = TextFont();
    QFont AuthorFont = TextFont();
    QFont CellFont = MatrixFont();  // the matrix letters, as the view shows them
};

// True when the author line says more than its "Matrix found by" prefix; otherwise the
// exported pictures leave the line out.
bool HasAuthorLine(const MatrixExportTexts& texts);

// The exported matrix: the title above the matrix, the skip and split above the row
// references on its right side, the author below (when there is one). PaintMatrixExport
// draws it from the painter's origin, so that the bitmaps and the SVG drawing are one picture.
QSize MatrixExportSize(const qel::MatrixDisplay& display, const qel::MatrixViewSettings& settings,
                       const MatrixExportTexts& texts);
void PaintMatrixExport(QPainter& painter, const qel::MatrixDisplay& display,
                       const qel::MatrixViewSettings& settings, const qel::Book& book,
                       const qel::Text& text, const MatrixExportTexts& texts);
QImage MatrixExportPicture(const qel::MatrixDisplay& display,
                           const qel::MatrixViewSettings& settings, const qel::Book& book,
                           const qel::Text& text, const MatrixExportTexts& texts);

// A file stem for a title: characters a file name cannot hold (and "/") become "_", blanks and
// dots at the ends go; "untitled" when nothing is left. A title that needed more than its
// blanks at the end taken off gets "~" and 8 hex digits of a hash of the title, so that two
// titles never share a file ("../../x" and "..\..\x" both clean to "_.._x").
QString PictureFileStem(const QString& title);

// Writers. Errors name the file and say why ("no space left on the device"). A picture is
// made in memory and written to a temporary file beside its name, which replaces the file of
// that name only when it is complete: a failure or a kill leaves the earlier file as it was
// and no partial one.
[[nodiscard]] bool SaveJpeg(const QImage& bitmap, const QString& fileName, int quality,
                            QString& error);
[[nodiscard]] bool SavePicture(const QImage& bitmap, const QString& fileName, QString& error);

// True when this build can write SVG.
bool SvgAvailable();
// The exported matrix as drawn by PaintMatrixExport, as vectors into an SVG file.
[[nodiscard]] bool SaveMatrixSvg(const qel::MatrixDisplay& display,
                                 const qel::MatrixViewSettings& settings, const qel::Book& book,
                                 const qel::Text& text, const MatrixExportTexts& texts,
                                 const QString& fileName, QString& error);

// Writes `picture` as folder/stem.EXT for each extension ("bmp", "jpg" at quality 90, "png"),
// in order; stops at the first file that cannot be written (the ones before it stay).
[[nodiscard]] bool WritePictureFiles(const QImage& picture, const QString& folder,
                                     const QString& stem, const QStringList& extensions,
                                     QStringList& written, QString& error);

// A simulation's snapshot counter moved on by one; a 32-bit value that wraps rather than
// overflows. Returns the new value.
std::int32_t AdvanceSnapshot(std::int32_t& snapshotCounter);
// A simulation's picture: folder/stem.bmp only. Returns the path written; an empty string when
// it cannot be written, with `error` naming the file.
[[nodiscard]] QString WriteSimulationBitmap(const QImage& picture, const QString& folder,
                                            const QString& stem, QString& error);

// A simulation's snapshot of a matrix it found: advances `snapshotCounter` by one and writes
// `picture` (the exported matrix) as folder/<counter>.bmp, BMP only. Returns the path written;
// an empty string when the file cannot be written, with `error` naming it (the counter stays
// advanced, so the next snapshot takes the next number).
[[nodiscard]] QString WriteSimulationSnapshot(const QImage& picture, const QString& folder,
                                              std::int32_t& snapshotCounter, QString& error);

}  // namespace qelrender
