// Pictures for tool buttons: the desktop's icon theme first, a drawn badge where the theme
// has nothing.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace qelui {

QIcon ToolIcon(const QString& themeName, const QString& badge, const QColor& colour);

}  // namespace qelui
