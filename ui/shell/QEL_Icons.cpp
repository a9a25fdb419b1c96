/*
 * Supplies tool-button icons: ToolIcon takes the named icon from the desktop theme when the theme
 * has it and otherwise draws a coloured letter badge. The fallback theme is set at most once per
 * process, before the first lookup.
 */
#include "QEL_Icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace qelui {

namespace {

QIcon DrawnBadge(const QString& badge, const QColor& colour) {
    QIcon icon;
    for (const int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(140));
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
        QFont font = painter.font();
        font.setBold(true);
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
    // Without a desktop session Qt knows no theme; Debian ships Adwaita with the legacy
    // action icons, which cover most buttons.
    static const bool fallbackSet = [] {
        if (QIcon::fallbackThemeName().isEmpty() ||
            QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)fallbackSet;
    // An empty theme name skips the lookup and always yields the drawn badge.
    if (!themeName.isEmpty() && QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
    return DrawnBadge(badge, colour);
}

}  // namespace qelui
