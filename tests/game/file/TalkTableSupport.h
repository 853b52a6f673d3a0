#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file/cPath.h"
#include "file/cResourceCsvTextEx.h"

namespace yoha::test {

// The header of a talk table with every column.
inline const std::vector<std::string>& talkColumns() {
    static const std::vector<std::string> columns = {"Code",      "Japanese", "English", "Owner",
                                                     "Emotion",   "Fukidashi", "Animation", "Voice",
                                                     "Target",    "Flag",     "Tag",     "CinemaCut",
                                                     "CinemaFrame"};
    return columns;
}

// One row: its code and its cells by column name; cells not given are "-".
struct TalkRow {
    std::string code;
    std::map<std::string, std::string> cells;
};

// The converted table text (rows end with a carriage return) of the given columns.
inline std::string talkTableText(const std::vector<TalkRow>& rows,
                                 const std::vector<std::string>& columns = talkColumns()) {
    std::string text;
    for (size_t c = 0; c < columns.size(); ++c) text += (c ? "," : "") + columns[c];
    for (const TalkRow& row : rows) {
        text += "\r" + row.code;
        for (size_t c = 1; c < columns.size(); ++c) {
            const auto found = row.cells.find(columns[c]);
            text += "," + (found != row.cells.end() ? found->second
                           : columns[c] == "Japanese" || columns[c] == "English" ? row.code + "." + columns[c]
                                                                                  : std::string("-"));
        }
    }
    return text;
}

// Built and analysed as the talk table callback does.
inline std::unique_ptr<cResourceCsvTextEx> talkTable(const std::string& text) {
    auto table = std::make_unique<cResourceCsvTextEx>(text.data(), static_cast<uint32_t>(text.size()),
                                                      Vx::cPath("Text/Talk.csvtxt"));
    table->analyze();
    return table;
}

}  // namespace yoha::test
