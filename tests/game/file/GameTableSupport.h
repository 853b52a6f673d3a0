#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "file/cPath.h"

namespace yoha::test {

// A table in the converted CSV dialect: header and rows joined by ',' and ended by '\r'.
// A ',' inside a cell is written "\1"; line feeds stay inside their cell.
inline std::string csvTable(const std::vector<std::string>& header,
                            const std::vector<std::vector<std::string>>& rows) {
    auto line = [](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) text += ',';
            text += cells[i];
        }
        return text + "\r";
    };
    std::string text = line(header);
    for (const std::vector<std::string>& row : rows) text += line(row);
    return text;
}

// A table built from text as its file-kind callback builds it.
template <class T>
std::unique_ptr<T> buildTable(const std::string& text, const char* path = "Param/Game/Test.csv") {
    auto table = std::make_unique<T>(text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(path));
    table->initialize();
    return table;
}

}  // namespace yoha::test
