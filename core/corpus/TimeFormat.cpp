/*
 * Turns a duration in days into an hh:mm:ss string whose hours keep counting past 24.
 */
#include "corpus/TimeFormat.h"

#include <cstdio>

namespace qel {

std::string FormatLongTime(double days) {
    auto total = static_cast<long long>(days * 86400.0);
    if (total < 0) total = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
    return text;
}

}  // namespace qel
