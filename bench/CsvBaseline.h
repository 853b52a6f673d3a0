#pragma once
#include <string>
#include <vector>

namespace yoha::bench {

// The baseline's table split: rows at '\r', cells at ',', each cell kept as a string.
inline std::vector<std::vector<std::string>> splitCsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\r', at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string>& cells = rows.emplace_back();
        size_t cellAt = at;
        while (cellAt <= end) {
            size_t comma = text.find(',', cellAt);
            if (comma == std::string::npos || comma > end) comma = end;
            cells.emplace_back(text, cellAt, comma - cellAt);
            cellAt = comma + 1;
        }
        at = end + 1;
    }
    return rows;
}

}  // namespace yoha::bench
