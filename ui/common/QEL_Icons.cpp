/*
 * Paints the tool bar's pictures at run time with QPainter. ToolIcon looks the theme name up in a
 * fixed table of drawing functions; each paints on a 24-by-24 canvas that Drawn scales into four
 * pixmap sizes. Names not in the table take the desktop theme's icon, and a rounded badge with the
 * given text when the theme lacks one. The fallback theme is set once, on the first call, before
 * any lookup.
 */
#include "QEL_Icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <array>
#include <utility>

namespace qelui {

namespace {

// Every picture is drawn on a 24 × 24 canvas and scaled to the pixmap size.
using Drawing = void (*)(QPainter&, const QColor&);

const QColor kInk(0x2b, 0x2b, 0x2b);
const QColor kPaper(0xfa, 0xfa, 0xf7);

// Only the pen is set; each caller chooses its own brush.
void Outline(QPainter& p, const QColor& colour, qreal width = 1.2) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
}

// A sheet of paper with a folded top-right corner.
void Sheet(QPainter& p, const QRectF& r) {
    // The fold is 32% of the width; on the 14-wide sheet of NewSearch, a 4.48-unit corner is cut
    // off the top right.
    const qreal fold = r.width() * 0.32;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    Outline(p, kInk);
    p.setBrush(kPaper);
    p.drawPath(path);
    // The darker triangle is the turned-down flap, drawn over the cut corner.
    p.setBrush(QColor(0xd8, 0xd8, 0xd0));
    p.drawPolygon(
        QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                   QPointF(r.right(), r.top() + fold)}));
}

// "Open a book": an open book seen from above, two pages on a coloured cover.
void OpenBook(QPainter& p, const QColor& c) {
    Outline(p, c.darker(160));
    p.setBrush(c);
    // The cover spans x from 1.5 to 22.5, showing as a coloured rim around both pages.
    p.drawRoundedRect(QRectF(1.5, 5, 21, 15), 1.5, 1.5);
    Outline(p, kInk, 1.0);
    p.setBrush(kPaper);
    QPainterPath left;
    // Both pages start and end on the spine at x = 12 and curve up at the top and down at the
    // bottom, so they meet in a V.
    left.moveTo(12, 6.5);
    left.cubicTo(9, 4.5, 5.5, 4.5, 3, 5.5);
    left.lineTo(3, 18);
    left.cubicTo(5.5, 17, 9, 17, 12, 19);
    left.closeSubpath();
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(12, 6.5);
    right.cubicTo(15, 4.5, 18.5, 4.5, 21, 5.5);
    right.lineTo(21, 18);
    right.cubicTo(18.5, 17, 15, 17, 12, 19);
    right.closeSubpath();
    p.drawPath(right);
    Outline(p, QColor(0x80, 0x80, 0x80), 0.8);
    // Three pairs of grey text lines; each drops 0.6 units toward the spine.
    for (const qreal y : {9.0, 11.5, 14.0}) {
        p.drawLine(QPointF(5, y), QPointF(10, y + 0.6));
        p.drawLine(QPointF(14, y + 0.6), QPointF(19, y));
    }
}

// "New search": a blank sheet with a green plus.
void NewSearch(QPainter& p, const QColor& c) {
    Sheet(p, QRectF(3.5, 1.5, 14, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The disc of radius 6 around (17, 17) reaches x = 23, past the sheet's right edge at 17.5, so
    // it sits over the sheet's lower right corner.
    p.drawEllipse(QPointF(17, 17), 6, 6);
    Outline(p, Qt::white, 2.2);
    // Each arm of the plus runs 3.4 units either side of the disc's centre.
    p.drawLine(QPointF(17, 13.6), QPointF(17, 20.4));
    p.drawLine(QPointF(13.6, 17), QPointF(20.4, 17));
}

// "Load a project": an open yellow folder.
void LoadProject(QPainter& p, const QColor& c) {
    Outline(p, c.darker(170));
    // The back of the folder is a shade darker than its front flap.
    p.setBrush(c.darker(115));
    QPainterPath back;
    back.moveTo(2, 20);
    back.lineTo(2, 4);
    back.lineTo(8.5, 4);
    back.lineTo(10.5, 6.5);
    back.lineTo(19, 6.5);
    back.lineTo(19, 20);
    back.closeSubpath();
    p.drawPath(back);
    Outline(p, kInk, 0.8);
    p.setBrush(kPaper);
    // A sheet of paper sticks out of the folder; the front flap drawn next covers its lower part.
    p.drawRect(QRectF(5, 8, 12, 9));
    Outline(p, c.darker(170));
    p.setBrush(c);
    // The flap is slanted, from 2 to 19 at the bottom and 6 to 23 at the top, which makes the
    // folder look open.
    p.drawPolygon(
        QPolygonF({QPointF(2, 20), QPointF(6, 10.5), QPointF(23, 10.5), QPointF(19, 20)}));
}

// "Save a project": a floppy disk.
void SaveProject(QPainter& p, const QColor& c) {
    Outline(p, c.darker(170));
    p.setBrush(c);
    QPainterPath body;
    body.moveTo(2.5, 2.5);
    body.lineTo(18.5, 2.5);
    // The cut top-right corner gives the disk its shape.
    body.lineTo(21.5, 5.5);
    body.lineTo(21.5, 21.5);
    body.lineTo(2.5, 21.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0xd4, 0xda));
    // Shutter, with a darker slot drawn inside it next.
    p.drawRect(QRectF(6.5, 2.5, 10, 6.5));
    p.setBrush(c.darker(150));
    p.drawRect(QRectF(13, 3.5, 2.5, 4.5));
    p.setBrush(kPaper);
    // Label with two grey writing lines.
    p.drawRoundedRect(QRectF(5, 12.5, 14, 9), 1, 1);
    Outline(p, QColor(0x90, 0x90, 0x90), 0.8);
    p.drawLine(QPointF(7, 15.5), QPointF(17, 15.5));
    p.drawLine(QPointF(7, 18.5), QPointF(17, 18.5));
}

// "Search": a magnifying glass.
void Search(QPainter& p, const QColor& c) {
    // The handle is drawn first with a 4-wide pen, so the lens painted after it covers its inner
    // end.
    Outline(p, c.darker(160), 4);
    p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
    Outline(p, kInk, 2.2);
    p.setBrush(QColor(0xdd, 0xee, 0xff));
    p.drawEllipse(QPointF(9.5, 9.5), 7, 7);
    Outline(p, Qt::white, 1.4);
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: the glint starts at 100 degrees and sweeps 80, at
    // the lens's upper left.
    p.drawArc(QRectF(5.5, 5.5, 8, 8), 100 * 16, 80 * 16);
    Outline(p, c, 1.6);
    p.drawLine(QPointF(6.5, 10.5), QPointF(12.5, 10.5));
    p.drawLine(QPointF(6.5, 8), QPointF(11, 8));
}

// "Abort search": a red stop sign with a white cross.
void StopSearch(QPainter& p, const QColor& c) {
    Outline(p, c.darker(150));
    p.setBrush(c);
    QPolygonF octagon;
    // Each corner is cut by 6 units, so the straight sides are 8 long and the diagonal ones about
    // 8.49, close to a regular octagon.
    for (const auto& [x, y] : std::array<std::pair<qreal, qreal>, 8>{
             {{8, 2}, {16, 2}, {22, 8}, {22, 16}, {16, 22}, {8, 22}, {2, 16}, {2, 8}}})
        octagon << QPointF(x, y);
    p.drawPolygon(octagon);
    Outline(p, Qt::white, 2.8);
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
}

// A small letter matrix: a 4 × 4 grid with a word running down one column and across a row.
void LetterGrid(QPainter& p, const QRectF& r) {
    // Cells are a quarter of the rectangle's width; only the brush is set here, so the grid lines
    // use the caller's pen.
    const qreal cell = r.width() / 4;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            QColor fill(0xf0, 0xe6, 0xd0);
            if (col == 1) fill = QColor(0xe0, 0x30, 0x30);
            // The row skips column 1, so the red column stays whole where the two words cross.
            if (row == 2 && col != 1) fill = QColor(0xf2, 0xc8, 0x20);
            p.setBrush(fill);
            p.drawRect(QRectF(r.left() + col * cell, r.top() + row * cell, cell, cell));
        }
    }
}

// "Display matrix": the letter matrix on its frame.
void DisplayMatrix(QPainter& p, const QColor& c) {
    Outline(p, c.darker(140), 1.4);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 2, 2);
    // This pen is set before LetterGrid because the grid draws its cell borders with the caller's
    // pen.
    Outline(p, c.darker(180), 0.8);
    LetterGrid(p, QRectF(4, 4, 16, 16));
}

// "Text Reader": a page of text lines under reading glasses.
void TextReader(QPainter& p, const QColor& c) {
    Sheet(p, QRectF(3, 1.5, 16, 20));
    Outline(p, QColor(0x70, 0x70, 0x70), 1.0);
    for (const qreal y : {7.0, 9.5, 12.0})
        p.drawLine(QPointF(5.5, y), QPointF(y < 8 ? 13.0 : 16.5, y));
    Outline(p, c, 1.6);
    p.setBrush(QColor(0xe8, 0xe0, 0xf0));
    p.drawEllipse(QPointF(8, 17), 3.3, 3.3);
    p.drawEllipse(QPointF(17, 17), 3.3, 3.3);
    p.setBrush(Qt::NoBrush);
    // The arc between the lenses, from 20 to 160 degrees, is the bridge of the glasses.
    p.drawArc(QRectF(10.5, 15, 4, 3), 20 * 16, 140 * 16);
}

// "Statistics": a bar chart on its axes.
void Statistics(QPainter& p, const QColor& c) {
    Outline(p, kInk, 1.0);
    p.setBrush(kPaper);
    p.drawRect(QRectF(1.5, 1.5, 21, 21));
    p.setPen(Qt::NoPen);
    // Bar heights are 7, 12, 5 and 16 on the 24-unit canvas.
    const std::array<std::pair<qreal, QColor>, 4> bars{{{7, c.lighter(130)},
                                                        {12, c},
                                                        {5, QColor(0x2e, 0x8b, 0x57)},
                                                        {16, QColor(0xc0, 0x1c, 0x28)}}};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        p.setBrush(bars[i].second);
        // Bar i starts at x = 4 + 4.3 i and stands on y = 20; the last bar, i = 3, spans x from
        // 16.9 to 20.1 and rises to y = 4.
        p.drawRect(QRectF(4 + 4.3 * static_cast<qreal>(i), 20 - bars[i].first, 3.2, bars[i].first));
    }
    Outline(p, kInk, 1.2);
    // The axis is drawn last so it covers the feet of the bars.
    p.drawLine(QPointF(3, 20), QPointF(21, 20));
}

// "Save current matrix": the letter matrix going down into a tray.
void ExportMatrix(QPainter& p, const QColor& c) {
    Outline(p, QColor(0x60, 0x50, 0x40), 0.7);
    // The grid is 11 wide, so its cells are 2.75 units.
    LetterGrid(p, QRectF(1.5, 1.5, 11, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0xa2, 0x69));
    // A downward arrow: a shaft from y = 2 to 9, then a head whose tip is at (18, 15).
    p.drawPolygon(QPolygonF({QPointF(15.5, 2), QPointF(20.5, 2), QPointF(20.5, 9), QPointF(23, 9),
                             QPointF(18, 15), QPointF(13, 9), QPointF(15.5, 9)}));
    Outline(p, c, 2.2);
    p.setBrush(Qt::NoBrush);
    // The tray's path is left open at the top, so only its sides and bottom are stroked.
    QPainterPath tray;
    tray.moveTo(2, 15.5);
    tray.lineTo(2, 21.5);
    tray.lineTo(22, 21.5);
    tray.lineTo(22, 15.5);
    p.drawPath(tray);
    p.drawLine(QPointF(7, 18.5), QPointF(17, 18.5));
}

// "Exit": a door left open with an arrow going out.
void Exit(QPainter& p, const QColor& c) {
    Outline(p, c.darker(140), 1.4);
    p.setBrush(QColor(0xe8, 0xe8, 0xe8));
    p.drawRect(QRectF(2.5, 2.5, 11, 19));
    p.setBrush(QColor(0x98, 0x6a, 0x44));
    // The door leaf is hinged on the frame's left edge, and its free edge reaches y = 23, below
    // the frame, so it looks swung open.
    p.drawPolygon(
        QPolygonF({QPointF(2.5, 2.5), QPointF(9, 4.5), QPointF(9, 23), QPointF(2.5, 21.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc8, 0x20));
    p.drawEllipse(QPointF(7.5, 13), 0.9, 0.9);
    p.setBrush(QColor(0xc0, 0x1c, 0x28));
    // The arrow runs from inside the door frame out past its right edge, with its tip at x = 23.
    p.drawPolygon(QPolygonF({QPointF(11, 10.5), QPointF(17, 10.5), QPointF(17, 7), QPointF(23, 12),
                             QPointF(17, 17), QPointF(17, 13.5), QPointF(11, 13.5)}));
}

// The tool bar's commands by the icon-theme name that stands for them.
Drawing DrawingFor(const QString& themeName) {
    // Theme name to drawing, searched in order by plain string comparison; the first match wins.
    static const std::array<std::pair<const char*, Drawing>, 11> drawings{{
        {"document-open", OpenBook},
        {"document-new", NewSearch},
        {"folder-open", LoadProject},
        {"document-save", SaveProject},
        {"edit-find", Search},
        {"process-stop", StopSearch},
        {"view-grid", DisplayMatrix},
        {"accessories-text-editor", TextReader},
        {"x-office-spreadsheet", Statistics},
        {"document-save-as", ExportMatrix},
        {"application-exit", Exit},
    }};
    for (const auto& [name, drawing] : drawings)
        if (themeName == QLatin1String(name)) return drawing;
    // A null result sends ToolIcon on to the desktop theme.
    return nullptr;
}

QIcon Drawn(Drawing drawing, const QColor& colour) {
    QIcon icon;
    // One pixmap per size lets QIcon pick a sharp picture at each button size.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A transparent fill leaves everything outside the drawing see-through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps the 24-unit canvas onto the pixmap; at 16 px it is 16 / 24 ≈ 0.667.
        painter.scale(size / 24.0, size / 24.0);
        drawing(painter, colour);
        // The painter is ended before addPixmap, so the pixmap holds the finished drawing.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon DrawnBadge(const QString& badge, const QColor& colour) {
    QIcon icon;
    for (const int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(140));
        painter.setBrush(colour);
        // The corner radius is a fifth of the size, 6.4 px at 32.
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
        QFont font = painter.font();
        font.setBold(true);
        // Text of more than one character gets a smaller font; at 24 px that is 9 px, against 14
        // px for a single letter (integer division).
        font.setPixelSize(badge.size() > 1 ? size * 2 / 5 : size * 3 / 5);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, badge);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon ToolIcon(const QString& themeName, const QString& badge, const QColor& colour) {
    // Without a desktop session Qt knows no theme; Debian ships Adwaita. Set before the first
    // picture is made, so that the other buttons built later find their theme icons too.
    static const bool fallbackSet = [] {
        if (QIcon::fallbackThemeName().isEmpty() ||
            QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)fallbackSet;
    // The program's own drawings take precedence over any theme icon with the same name.
    if (const Drawing drawing = DrawingFor(themeName)) return Drawn(drawing, colour);
    // An empty name skips the theme lookup and goes straight to the badge.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    return DrawnBadge(badge, colour);
}

}  // namespace qelui
