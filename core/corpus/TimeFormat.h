// Durations as the status texts show them.
#pragma once

#include <string>

namespace qel {

// A duration in days as hh:mm:ss (whole seconds, truncated; negative durations as 00:00:00).
std::string FormatLongTime(double days);

}  // namespace qel
