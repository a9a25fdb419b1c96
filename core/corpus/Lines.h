// Splitting text files read into memory into lines.
#pragma once

#include <string_view>
#include <vector>

namespace qel {

// Splits text into lines at LF, dropping a CR before it; a final line break adds no line.
// Line n of the file is element n - 1, empty lines included, so callers can name it.
inline std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

}  // namespace qel
