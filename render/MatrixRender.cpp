/*
 * Turns a letter matrix, its column of row references and lines of text into QImages, into SVG or
 * into picture files. Colours travel as 32-bit integers with red in the low byte, converted by
 * ToQColor and FromQColor. Size functions (MatrixPictureSize, GridPictureSize, TextStripHeight and
 * the export layout) compute the geometry first. A blank image of that size is then made, and the
 * paint function with the same inputs fills it. The export size and the export painting both come
 * from one layout function, so they agree. Saving encodes into memory and then replaces the file
 * in one atomic write, with names cleaned by PictureFileStem.
 */
#include "MatrixRender.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

#include "corpus/Encoding.h"
#include "corpus/FileIO.h"

#ifdef QEL_HAVE_SVG
#include <QSvgGenerator>
#endif

namespace qelrender {

namespace {

// The pixel line height that MatrixFont fits its font to.
constexpr std::int32_t kMatrixLineHeight = 16;
// Width in pixels of the single column in the reference grid.
constexpr std::int32_t kReferenceColumnWidth = 60;
// Quality used by SavePicture for names ending in .jpg.
constexpr std::int32_t kJpegQuality = 90;

QImage Blank(std::int32_t width, std::int32_t height, std::int32_t fill) {
    // Sizes of zero or less are raised to 1, so the image is never null; an empty grid gives a 1×1
    // picture.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(ToQColor(fill));
    return image;
}

// Encodes the picture in memory; the file is written only when the whole picture is there.
bool EncodePicture(const QImage& bitmap, const QByteArray& format, int quality,
                   const QString& fileName, QByteArray& bytes, QString& error) {
    // The buffer writes into the caller's bytes. Nothing touches the disk here, so a failed encode
    // leaves any existing file as it was.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    // The RGB32 image is converted to 24-bit RGB888 before it is handed to the writer.
    if (!writer.write(bitmap.convertToFormat(QImage::Format_RGB888))) {
        error = QStringLiteral("cannot write ") + fileName + QStringLiteral(": ") +
                writer.errorString();
        return false;
    }
    return true;
}

// Every picture file goes through the core's atomic writer: a temporary file beside it,
// renamed over it once every byte is written, so that a full disk or a kill never leaves a
// partial picture nor destroys the one that was there.
bool WritePictureBytes(const QByteArray& bytes, const QString& fileName, QString& error) {
    std::string why;
    // The name is encoded into the local 8-bit form for the core's std::string path. On failure,
    // the core's message is decoded back into error.
    if (qel::WriteFileAtomic(
            QFile::encodeName(fileName).toStdString(),
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), why)) {
        return true;
    }
    error = QFile::decodeName(QByteArray::fromStdString(why));
    return false;
}

QString LetterText(std::uint8_t letter) {
    // Letter 0 gives an empty string, which PaintMatrixCell takes to mean that no letter is drawn.
    if (letter == 0) return {};
    return QString::fromStdString(qel::HebrewToUtf8(std::string(1, static_cast<char>(letter))));
}

// Draws text with its top-left corner at (x, y), as a text-out with a transparent brush does.
void DrawTextAt(QPainter& painter, std::int32_t x, std::int32_t y, const QString& text,
                std::int32_t colour) {
    painter.setPen(ToQColor(colour));
    // drawText places the baseline at the point given, so adding the font's ascent puts the top of
    // the text at y.
    painter.drawText(QPoint(x, y + QFontMetrics(painter.font()).ascent()), text);
}

// A font sized so that its line is at most `height` pixels.
QFont FitFont(QFont font, std::int32_t height) {
    // Tries pixel sizes from height downward and stops at the first whose line fits. If none fits,
    // the font is left at size 5, the last one tried. For height 16, size 16 comes first; if its
    // line measures 19, size 15 is tried next, and so on.
    for (int size = height; size > 4; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= height) break;
    }
    return font;
}

}  // namespace

// Bits 0–7 are red, 8–15 green and 16–23 blue, so 0x0000FF is pure red; any higher bits are
// ignored.
QColor ToQColor(std::int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The inverse of ToQColor. Alpha is dropped, and the top byte is always 0.
std::int32_t FromQColor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QFont MatrixFont() {
    // If that family is missing, the serif style hint lets Qt choose a substitute.
    QFont font(QStringLiteral("David CLM"));
    font.setStyleHint(QFont::Serif);
    return FitFont(font, kMatrixLineHeight);
}

QFont TextFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont ReferenceFont() {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(10);
    return font;
}

MatrixGridLook MatrixGridLookFor(const qel::MatrixViewSettings& settings) {
    MatrixGridLook look;
    // MatrixPictureSize and PaintMatrix add one pixel per cell only when grid lines are on. Adding
    // it here when they are off keeps the cell pitch at kMatrixCellSize + 1 either way.
    const std::int32_t size = settings.GridLines ? qel::kMatrixCellSize : qel::kMatrixCellSize + 1;
    look.DefaultColWidth = size;
    look.DefaultRowHeight = size;
    return look;
}

void PaintMatrixCell(QPainter& painter, const QRect& rect, const qel::CellPaint& paint,
                     const QFont& font) {
    // With no tiles, the cell is one flat colour. Otherwise it is painted in 2×2 blocks, each
    // coloured by ColourAt at the block's offset within the cell.
    if (paint.Tiles.empty()) {
        painter.fillRect(rect, ToQColor(paint.Background));
    } else {
        painter.save();
        // The clip keeps the last 2×2 block from spilling outside a cell of odd width or height.
        painter.setClipRect(rect);
        const std::int32_t w = rect.width();
        for (std::int32_t y = 0; y < rect.height(); y += 2) {
            for (std::int32_t x = 0; x < w; x += 2) {
                painter.fillRect(rect.left() + x, rect.top() + y, 2, 2,
                                 ToQColor(paint.ColourAt(x, y, w)));
            }
        }
        painter.restore();
    }
    const QString letter = LetterText(paint.Letter);
    if (letter.isEmpty()) return;
    painter.setFont(font);
    // The same letter is drawn once per stroke, at each stroke's offset and colour; with no
    // strokes, no letter appears.
    for (const qel::LetterStroke& s : paint.Strokes) {
        DrawTextAt(painter, rect.left() + s.X, rect.top() + s.Y, letter, s.Colour);
    }
}

QSize MatrixPictureSize(const qel::MatrixDisplay& display, const qel::MatrixViewSettings& settings,
                        const MatrixGridLook& look) {
    const std::int32_t line = settings.GridLines ? 1 : 0;
    // Each column takes its width plus the grid line, and one more pixel closes the last edge. For
    // a width of 15 with grid lines, 10 columns give 16 × 10 + 1 = 161 pixels.
    return {(look.DefaultColWidth + line) * display.ColumnCount() + 1,
            (look.DefaultRowHeight + line) * display.RowCount() + 1};
}

void PaintMatrix(QPainter& painter, const qel::MatrixDisplay& display,
                 const qel::MatrixViewSettings& settings, const qel::Book& book,
                 const qel::Text& text, const MatrixGridLook& look) {
    const std::int32_t line = settings.GridLines ? 1 : 0;
    const std::int32_t pw = look.DefaultColWidth + line;
    const std::int32_t ph = look.DefaultRowHeight + line;
    // Every cell's outer square is first filled with this edge colour: silver with grid lines,
    // otherwise the matrix colour, so the seams do not show.
    const QColor edge = ToQColor(settings.GridLines ? qel::kSilver : settings.MatrixColour);
    for (std::int32_t r = 0; r < display.RowCount(); ++r) {
        for (std::int32_t c = 0; c < display.ColumnCount(); ++c) {
            // outer is one pixel larger than the pitch, so neighbouring cells overlap by a pixel
            // and share the line between them. Insetting it by 1 on each side leaves pw − 1 by ph
            // − 1 for the cell's own paint.
            const QRect outer(c * pw, r * ph, pw + 1, ph + 1);
            painter.fillRect(outer, edge);
            // PaintCell decides the colours, tiles and strokes; this function only turns its
            // result into pixels.
            const qel::CellPaint paint = qel::PaintCell(display, c, r, false, settings, book, text);
            PaintMatrixCell(painter, outer.adjusted(1, 1, -1, -1), paint, look.Font);
        }
    }
}

QImage MatrixToBitmap(const qel::MatrixDisplay& display, const qel::MatrixViewSettings& settings,
                      const qel::Book& book, const qel::Text& text, const MatrixGridLook& look) {
    const QSize size = MatrixPictureSize(display, settings, look);
    QImage image = Blank(size.width(), size.height(), settings.MatrixColour);
    QPainter painter(&image);
    PaintMatrix(painter, display, settings, book, text, look);
    return image;
}

// Sums width plus grid line for columns first to last inclusive. last < first gives 0, which
// PaintGrid uses as the left edge of column 0.
std::int32_t ColumnsWidth(const GridContent& grid, std::int32_t first, std::int32_t last) {
    std::int32_t sum = 0;
    for (std::int32_t c = first; c <= last; ++c) {
        sum += grid.ColumnWidths[static_cast<std::size_t>(c)] + grid.GridLineWidth;
    }
    return sum;
}

// Same as ColumnsWidth, over the row heights.
std::int32_t RowsHeight(const GridContent& grid, std::int32_t first, std::int32_t last) {
    std::int32_t sum = 0;
    for (std::int32_t r = first; r <= last; ++r) {
        sum += grid.RowHeights[static_cast<std::size_t>(r)] + grid.GridLineWidth;
    }
    return sum;
}

QSize GridPictureSize(const GridContent& grid) {
    const auto cols = static_cast<std::int32_t>(grid.ColumnWidths.size());
    const auto rows = static_cast<std::int32_t>(grid.RowHeights.size());
    // The one extra pixel that closes the last line is added only when lines have width.
    const std::int32_t extra = grid.GridLineWidth > 0 ? 1 : 0;
    return {std::max(ColumnsWidth(grid, 0, cols - 1) + extra, 1),
            std::max(RowsHeight(grid, 0, rows - 1) + extra, 1)};
}

QImage GridToBitmap(const GridContent& grid, GridColours k, std::int32_t xOffset,
                    std::int32_t yOffset, const qel::T_MS_MATCHES* wordColours) {
    const QSize size = GridPictureSize(grid);
    QImage image = Blank(size.width(), size.height(), grid.Colour);
    QPainter painter(&image);
    PaintGrid(painter, grid, k, xOffset, yOffset, wordColours);
    return image;
}

void PaintGrid(QPainter& painter, const GridContent& grid, GridColours k, std::int32_t xOffset,
               std::int32_t yOffset, const qel::T_MS_MATCHES* wordColours) {
    // An equal background and text colour in a pair is taken as unset, and the grid's own colour
    // and font colour replace them.
    if (k.HeaderBackground == k.HeaderText) {
        k.HeaderBackground = grid.Colour;
        k.HeaderText = grid.FontColour;
    }
    if (k.FirstBodyRowText == k.OddRowBackground) {
        k.OddRowBackground = grid.Colour;
        // When the first body row's pair falls back, a red text colour for that row is kept rather
        // than replaced.
        if (k.FirstBodyRowText != qel::kRed) k.FirstBodyRowText = grid.FontColour;
    }
    if (k.BodyText == k.EvenRowBackground) {
        k.BodyText = grid.FontColour;
        k.EvenRowBackground = grid.Colour;
    }
    const auto cols = static_cast<std::int32_t>(grid.ColumnWidths.size());
    const auto rows = static_cast<std::int32_t>(grid.RowHeights.size());
    painter.fillRect(QRect(QPoint(0, 0), GridPictureSize(grid)), ToQColor(grid.Colour));
    QFont bold = grid.FixedFont;
    bold.setBold(true);
    // Words[0] stands for no row, so Words[r] for r from 1 to wordCount lines up with grid rows.
    // An empty Words gives −1, and no cell takes word colours.
    const std::int32_t wordCount =
        wordColours ? static_cast<std::int32_t>(wordColours->Words.size()) - 1 : 0;
    for (std::int32_t c = 0; c < cols; ++c) {
        for (std::int32_t r = 0; r < rows; ++r) {
            // Each cell's edges are recomputed from running sums. With width 60 and a line of 1,
            // column 0 has x0 = 0 and x1 = 62: silver covers 0..61 and the background 1..60, which
            // is 60 pixels.
            const std::int32_t x0 = ColumnsWidth(grid, 0, c - 1);
            const std::int32_t y0 = RowsHeight(grid, 0, r - 1);
            const std::int32_t x1 = ColumnsWidth(grid, 0, c) + 1;
            const std::int32_t y1 = RowsHeight(grid, 0, r) + 1;
            painter.fillRect(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)), ToQColor(qel::kSilver));
            // Only column 1, in rows 1 to wordCount, takes per-word colours.
            const bool wordCell = wordColours && c == 1 && r >= 1 && r <= wordCount;
            std::int32_t back = k.EvenRowBackground;
            std::int32_t text = k.BodyText;
            // Background precedence: header row, then word cell, then odd rows; every other row
            // keeps the even colour.
            if (r == 0) {
                back = k.HeaderBackground;
            } else if (wordCell) {
                back = wordColours->Words[static_cast<std::size_t>(r)].CellColour;
            } else if (r % 2 == 1) {
                back = k.OddRowBackground;
            }
            // Text precedence: header, then word cell, then the first body row. A word cell in row
            // 1 therefore uses the word's font colour, not FirstBodyRowText.
            if (r == 0) {
                text = k.HeaderText;
            } else if (wordCell) {
                text = wordColours->Words[static_cast<std::size_t>(r)].FontColour;
            } else if (r == 1) {
                text = k.FirstBodyRowText;
            }
            painter.fillRect(QRect(QPoint(x0 + 1, y0 + 1), QPoint(x1 - 2, y1 - 2)), ToQColor(back));
            // Bold is used only on row 0, and only when the grid declares fixed rows.
            painter.setFont(r == 0 && grid.FixedRows > 0 ? bold : grid.Font);
            const auto& column = grid.Cells[static_cast<std::size_t>(c)];
            // Cells needs an entry for each column. A column may hold fewer strings than there are
            // rows, and the missing cells stay blank.
            if (static_cast<std::size_t>(r) < column.size()) {
                DrawTextAt(painter, x0 + xOffset, y0 + yOffset, column[static_cast<std::size_t>(r)],
                           text);
            }
        }
    }
}

namespace {

// The height TextToBitmap gives a strip of `text`.
std::int32_t TextStripHeight(const QString& textIn, const QFont& font, double heightFactor) {
    // Empty text is measured as one space, so an empty strip still gets a line's height.
    const QString text = textIn.isEmpty() ? QStringLiteral(" ") : textIn;
    // The very large rectangle keeps the bounding box from being clipped; the text is measured as
    // one line with tabs expanded.
    const QRect box = QFontMetrics(font).boundingRect(
        QRect(0, 0, 100000, 100000), Qt::TextExpandTabs | Qt::TextSingleLine, text);
    // The box height is scaled and rounded; a 14-pixel box with kTextBand 2.0 gives 28.
    return static_cast<std::int32_t>(std::lround(box.height() * heightFactor));
}

// Paints TextToBitmap's strip into `rect`: a one-pixel border round the background, the text
// vertically centred.
void PaintTextStrip(QPainter& painter, const QRect& rect, const QString& textIn, const QFont& font,
                    TextAlign align, std::int32_t textColour, std::int32_t background,
                    std::int32_t border) {
    // Measured exactly as in TextStripHeight, so the centring below matches the height the strip
    // was given.
    const QString text = textIn.isEmpty() ? QStringLiteral(" ") : textIn;
    const QRect box = QFontMetrics(font).boundingRect(
        QRect(0, 0, 100000, 100000), Qt::TextExpandTabs | Qt::TextSingleLine, text);
    const std::int32_t width = rect.width();
    const std::int32_t height = rect.height();
    painter.fillRect(rect, ToQColor(border));
    painter.fillRect(QRect(rect.left() + 1, rect.top() + 1, width - 2, height - 2),
                     ToQColor(background));
    // Left alignment indents the text 4 pixels and right alignment leaves 4 at the right; centring
    // splits the spare width. For width 200 and text 80 wide, x is 4 for left, 60 for centre and
    // 116 for right.
    std::int32_t x = 4;
    if (align == TextAlign::Centre) x = (width - box.width()) / 2;
    if (align == TextAlign::Right) x = width - box.width() - 4;
    painter.setFont(font);
    // Integer division rounds down, so an odd spare height puts the extra pixel below the text.
    DrawTextAt(painter, rect.left() + x, rect.top() + (height - box.height()) / 2, text,
               textColour);
}

}  // namespace

QImage TextToBitmap(const QString& text, const QFont& font, std::int32_t width, TextAlign align,
                    std::int32_t textColour, std::int32_t background, std::int32_t border,
                    double heightFactor) {
    const std::int32_t height = TextStripHeight(text, font, heightFactor);
    QImage image = Blank(width, height, border);
    QPainter painter(&image);
    PaintTextStrip(painter, QRect(0, 0, width, height), text, font, align, textColour, background,
                   border);
    return image;
}

QImage StackBitmaps(const QImage& upper, std::int32_t fill, const QImage& lower) {
    QImage image =
        Blank(std::max(upper.width(), lower.width()), upper.height() + lower.height(), fill);
    QPainter painter(&image);
    painter.drawImage(0, 0, upper);
    painter.drawImage(0, upper.height(), lower);
    return image;
}

QImage JoinBitmaps(const QImage& left, std::int32_t gap, std::int32_t gapColour,
                   const QImage& right) {
    // The height is the left image's alone: a taller right image is cut, and a shorter one leaves
    // gap colour below it.
    QImage image = Blank(left.width() + gap + right.width(), left.height(), gapColour);
    QPainter painter(&image);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + gap, 0, right);
    return image;
}

QImage CopyBitmap(const QImage& bitmap) {
    // copy() gives pixel data of its own, so later painting on either image does not show in the
    // other.
    return bitmap.copy();
}

GridContent ReferenceGrid(const qel::MatrixDisplay& display,
                          const qel::MatrixViewSettings& settings, const MatrixGridLook& look) {
    GridContent grid;
    grid.ColumnWidths = {kReferenceColumnWidth};
    grid.GridLineWidth = settings.GridLines ? 1 : 0;
    // One row per reference, at the matrix's row height. With the same grid line width, each row's
    // pitch equals the matrix row pitch, so references line up beside their rows.
    grid.RowHeights.assign(display.RowReferences.size(), look.DefaultRowHeight);
    grid.Cells.resize(1);
    for (const std::string& ref : display.RowReferences) {
        grid.Cells[0].push_back(QString::fromStdString(ref));
    }
    grid.Colour = settings.MatrixColour;
    grid.FontColour = qel::kWindowTextColour;
    grid.Font = ReferenceFont();
    grid.FixedFont = grid.Font;
    return grid;
}

bool HasAuthorLine(const MatrixExportTexts& texts) {
    const QString author = texts.Author.trimmed();
    // An author that, once trimmed, equals a default MatrixExportTexts' Author counts as no author
    // line.
    return !author.isEmpty() && author != MatrixExportTexts().Author;
}

namespace {

// Each text strip is twice the height of its text's bounding box.
constexpr double kTextBand = 2.0;

// Where each part of an exported matrix goes: the title over the matrix, the skip over the
// row references on its right, the author line below both.
struct ExportLayout {
    MatrixGridLook Look;
    GridContent References;
    // Upper is the band of title and matrix; the skip and reference side is clipped to it when
    // painted.
    QRect Title, Matrix, Skip, ReferenceGrid, Upper, Author;
    QSize Size;
};

ExportLayout LayOutExport(const qel::MatrixDisplay& display,
                          const qel::MatrixViewSettings& settings, const MatrixExportTexts& texts) {
    ExportLayout l;
    l.Look = MatrixGridLookFor(settings);
    l.Look.Font = texts.CellFont;
    l.References = ReferenceGrid(display, settings, l.Look);
    const QSize matrix = MatrixPictureSize(display, settings, l.Look);
    const std::int32_t titleHeight = TextStripHeight(texts.Title, texts.TitleFont, kTextBand);
    // The title spans only the matrix's width; the skip strip sits to its right, at the top.
    l.Title = QRect(0, 0, matrix.width(), titleHeight);
    l.Matrix = QRect(QPoint(0, titleHeight), matrix);
    const QSize refs = GridPictureSize(l.References);
    const QString skip = QString::number(texts.Skip) + QStringLiteral(" (") +
                         QString::number(texts.Split) + QStringLiteral(")");
    // The skip strip's height comes from its own text, so it may differ from the title's height.
    l.Skip =
        QRect(matrix.width(), 0, refs.width(), TextStripHeight(skip, texts.TitleFont, kTextBand));
    l.ReferenceGrid = QRect(QPoint(matrix.width(), l.Skip.height()), refs);
    // Upper counts only the title and matrix heights, so a reference column taller than this is
    // cut off when painted.
    l.Upper = QRect(0, 0, matrix.width() + refs.width(), titleHeight + matrix.height());
    const std::int32_t authorHeight =
        HasAuthorLine(texts) ? TextStripHeight(texts.Author, texts.AuthorFont, kTextBand) : 0;
    // With no author line, Author has zero height and the picture ends at the bottom of Upper.
    l.Author = QRect(0, l.Upper.height(), l.Upper.width(), authorHeight);
    l.Size = QSize(l.Upper.width(), l.Upper.height() + authorHeight);
    return l;
}

}  // namespace

QSize MatrixExportSize(const qel::MatrixDisplay& display, const qel::MatrixViewSettings& settings,
                       const MatrixExportTexts& texts) {
    // The size and the painting both call LayOutExport with the same inputs, so a blank image or
    // SVG made at this size fits what PaintMatrixExport draws.
    return LayOutExport(display, settings, texts).Size;
}

void PaintMatrixExport(QPainter& painter, const qel::MatrixDisplay& display,
                       const qel::MatrixViewSettings& settings, const qel::Book& book,
                       const qel::Text& text, const MatrixExportTexts& texts) {
    const ExportLayout l = LayOutExport(display, settings, texts);
    const std::int32_t bg = settings.MatrixColour;
    // Order matters here: everything starts in the matrix colour, then the upper band becomes
    // button face, and the title strip and matrix are painted over it.
    painter.fillRect(QRect(QPoint(0, 0), l.Size), ToQColor(bg));
    painter.fillRect(l.Upper, ToQColor(kButtonFace));
    PaintTextStrip(painter, l.Title, texts.Title, texts.TitleFont, TextAlign::Left,
                   qel::kWindowTextColour, bg, qel::kSilver);
    painter.fillRect(l.Matrix, ToQColor(bg));
    painter.save();
    // PaintMatrix draws from (0, 0), so the painter is moved to the matrix's corner and restored
    // afterwards.
    painter.translate(l.Matrix.topLeft());
    PaintMatrix(painter, display, settings, book, text, l.Look);
    painter.restore();
    // The reference side is cut to the height of the title and matrix beside it.
    painter.save();
    painter.setClipRect(l.Upper);
    const QString skip = QString::number(texts.Skip) + QStringLiteral(" (") +
                         QString::number(texts.Split) + QStringLiteral(")");
    PaintTextStrip(painter, l.Skip, skip, texts.TitleFont, TextAlign::Centre, qel::kRed, bg,
                   qel::kSilver);
    painter.translate(l.ReferenceGrid.topLeft());
    // Default colours and a vertical offset of 4 place each reference 4 pixels below the top of
    // its row.
    PaintGrid(painter, l.References, GridColours{}, 0, 4, nullptr);
    painter.restore();
    // The author strip is painted only when the layout gave it height.
    if (l.Author.height() > 0)
        PaintTextStrip(painter, l.Author, texts.Author, texts.AuthorFont, TextAlign::Left,
                       qel::kWindowTextColour, bg, qel::kSilver);
}

QImage MatrixExportPicture(const qel::MatrixDisplay& display,
                           const qel::MatrixViewSettings& settings, const qel::Book& book,
                           const qel::Text& text, const MatrixExportTexts& texts) {
    const QSize size = MatrixExportSize(display, settings, texts);
    QImage image = Blank(size.width(), size.height(), settings.MatrixColour);
    QPainter painter(&image);
    PaintMatrixExport(painter, display, settings, book, text, texts);
    return image;
}

QString PictureFileStem(const QString& title) {
    QString stem;
    // changed records whether the stem differs from the title in more than trailing blanks. An
    // unchanged title comes back as it is, with no hash added.
    bool changed = false;  // beyond the blanks at the end, which matrix titles end with
    for (const QChar ch : title) {
        const bool bad = ch.unicode() < 0x20 || ch == u'/' || ch == u'\\' || ch == u':' ||
                         ch == u'*' || ch == u'?' || ch == u'"' || ch == u'<' || ch == u'>' ||
                         ch == u'|' || ch.unicode() == 0x7F;
        stem += bad ? QChar(u'_') : ch;
        changed = changed || bad;
    }
    while (!stem.isEmpty() && stem.back() == u' ') stem.chop(1);
    // cleaned is the length once trailing blanks are gone, so any later trimming of leading blanks
    // or dots, trailing dots, or cutting for length counts as a change.
    const qsizetype cleaned = stem.size();
    while (!stem.isEmpty() && (stem.front() == u' ' || stem.front() == u'.')) stem.remove(0, 1);
    while (!stem.isEmpty() && (stem.back() == u' ' || stem.back() == u'.')) stem.chop(1);
    // Keep the name within what file systems hold (255 bytes, the extension included).
    while (stem.toUtf8().size() > 240) stem.chop(1);
    changed = changed || stem.size() != cleaned;
    // An empty title gives "untitled" with no hash. A title of only dots counts as changed and so
    // gets "untitled" followed by a hash.
    if (stem.isEmpty()) stem = QStringLiteral("untitled");
    if (!changed) return stem;
    // Shorter still with the hash, so that a stem cleaned once stays as it is.
    while (stem.toUtf8().size() > 200) stem.chop(1);
    // Titles cleaned alike ("../../x" and "..\..\x") keep apart by a hash of the title itself.
    std::uint32_t hash = 2166136261U;  // FNV-1a
    // FNV-1a over the original title's UTF-8 bytes, written as eight lowercase hex digits after a
    // tilde.
    for (const char byte : title.toUtf8())
        hash = (hash ^ static_cast<std::uint8_t>(byte)) * 16777619U;
    return stem + u'~' + QStringLiteral("%1").arg(hash, 8, 16, QChar(u'0'));
}

bool SaveJpeg(const QImage& bitmap, const QString& fileName, int quality, QString& error) {
    QByteArray bytes;
    // Encoding must succeed before anything is written, so a failed encode leaves an existing file
    // untouched.
    return EncodePicture(bitmap, "jpeg", quality, fileName, bytes, error) &&
           WritePictureBytes(bytes, fileName, error);
}

bool SavePicture(const QImage& bitmap, const QString& fileName, QString& error) {
    // Only a .jpg ending, in any case, takes this path with quality 90. A .jpeg name goes to the
    // generic path with format "jpeg" and the writer's default quality.
    if (fileName.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) {
        return SaveJpeg(bitmap, fileName, kJpegQuality, error);
    }
    QByteArray bytes;
    // The format comes from the lower-cased suffix, and −1 keeps the writer's default quality. An
    // unknown suffix fails in EncodePicture, with the writer's message.
    return EncodePicture(bitmap, QFileInfo(fileName).suffix().toLower().toLatin1(), -1, fileName,
                         bytes, error) &&
           WritePictureBytes(bytes, fileName, error);
}

bool SvgAvailable() {
#ifdef QEL_HAVE_SVG
    // Decided when the code is built: true only when the SVG generator is compiled in.
    return true;
#else
    return false;
#endif
}

bool SaveMatrixSvg(const qel::MatrixDisplay& display, const qel::MatrixViewSettings& settings,
                   const qel::Book& book, const qel::Text& text, const MatrixExportTexts& texts,
                   const QString& fileName, QString& error) {
#ifdef QEL_HAVE_SVG
    const QSize size = MatrixExportSize(display, settings, texts);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // Size and view box are both the export size, so one SVG unit matches one pixel of the bitmap
    // export.
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(texts.Title);
    {
        QPainter painter(&svg);
        PaintMatrixExport(painter, display, settings, book, text, texts);
    }
    buffer.close();
    return WritePictureBytes(bytes, fileName, error);
#else
    Q_UNUSED(display);
    Q_UNUSED(settings);
    Q_UNUSED(book);
    Q_UNUSED(text);
    Q_UNUSED(texts);
    // Without SVG support, the call fails with a message naming the file, and nothing is written.
    error = QStringLiteral("cannot write ") + fileName +
            QStringLiteral(": this build has no SVG support");
    return false;
#endif
}

bool WritePictureFiles(const QImage& picture, const QString& folder, const QString& stem,
                       const QStringList& extensions, QStringList& written, QString& error) {
    // The stem is cleaned once, and every extension shares it.
    const QString safe = PictureFileStem(stem);
    for (const QString& ext : extensions) {
        const QString path = QDir(folder).filePath(safe + u'.' + ext);
        // Stops at the first failure. Files saved before it stay on disk, and only those are
        // listed in written.
        if (!SavePicture(picture, path, error)) return false;
        written << path;
    }
    return true;
}

std::int32_t AdvanceSnapshot(std::int32_t& snapshotCounter) {
    // The increment is done as uint32_t, so the largest int32_t wraps to the smallest rather than
    // overflowing a signed value. The counter rises before use, so a counter of 0 gives snapshot
    // "1".
    snapshotCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(snapshotCounter) + 1U);
    return snapshotCounter;
}

QString WriteSimulationBitmap(const QImage& picture, const QString& folder, const QString& stem,
                              QString& error) {
    QStringList written;
    // On failure, an empty string is returned with error set.
    if (!WritePictureFiles(picture, folder, stem, {QStringLiteral("bmp")}, written, error))
        return QString();
    return written.value(0);
}

QString WriteSimulationSnapshot(const QImage& picture, const QString& folder,
                                std::int32_t& snapshotCounter, QString& error) {
    // The file is named after the new counter value; a counter of 7 writes "8.bmp" in folder.
    return WriteSimulationBitmap(picture, folder, QString::number(AdvanceSnapshot(snapshotCounter)),
                                 error);
}

}  // namespace qelrender
