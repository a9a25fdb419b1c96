// Pictures for tool buttons. The main tool bar's commands have their own drawn pictures, told
// apart by shape as well as colour; they are named by the icon-theme name that stands for the
// command ("document-save", "view-grid", ...). Other names take the desktop's icon theme, and
// a coloured badge with a letter where the theme has nothing.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace qelui {

QIcon ToolIcon(const QString& themeName, const QString& badge, const QColor& colour);

}  // namespace qelui
