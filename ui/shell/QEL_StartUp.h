// Start-up helpers shared by main() and the tests.
#pragma once

#include <QString>

namespace qelui {

// The data root: the --data-root value when given, else $QEL_DATA_ROOT, else the program's
// folder. Absolute, without a trailing '/'.
QString ResolveDataRoot(const QString& commandLineRoot);

}  // namespace qelui
