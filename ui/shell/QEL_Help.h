// The user guide: HTML pages in the help folder, shown in an in-app viewer.
#pragma once

#include <QString>

class QWidget;

namespace qelui {

inline constexpr char kHelpContentsFile[] = "contents.html";
inline constexpr char kHelpIndexFile[] = "index.html";

struct HelpResult {
    bool ok = true;
    QString errorClass;
    QString errorMessage;
};

// Shows the page in the viewer (created on first use, then brought to the front).
HelpResult OpenHelp(QWidget* parent, const QString& filePath);

// Writes the guide's pages that are missing or out of date into the help folder.
void InstallHelpFiles(const QString& helpDir);

}  // namespace qelui
