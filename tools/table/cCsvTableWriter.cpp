/*
 * Collects rows under a fixed header and renders them as text in one pass. Both addRow forms end
 * in a full-width row, addCells stores cells as given, and write() sends header and rows alike
 * through line(), where trimming and escaping happen, so stored cells stay raw.
 */
#include "table/cCsvTableWriter.h"

#include <stdexcept>

namespace yoha::tools {

namespace {

std::string escape(const std::string& cell) {
    std::string out;
    out.reserve(cell.size());
    for (char c : cell) {
        if (c == ',') {
            out += "\\1";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string line(const std::vector<std::string>& cells) {
    // Trimming stops at one cell, so a row of only empty cells still yields a blank and '\r'.
    size_t count = cells.size();
    while (count > 1 && cells[count - 1].empty()) --count;
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += (i == 0 && cells[i].empty()) ? std::string(" ") : escape(cells[i]);
    }
    return text + "\r";
}

}  // namespace

cCsvTableWriter::cCsvTableWriter(std::vector<std::string> header) : mHeader(std::move(header)) {}

cCsvTableWriter& cCsvTableWriter::addRow(std::initializer_list<std::pair<std::string, std::string>> cells) {
    return addRow(std::map<std::string, std::string>(cells.begin(), cells.end()));
}

cCsvTableWriter& cCsvTableWriter::addRow(const std::map<std::string, std::string>& cells) {
    std::vector<std::string> row(mHeader.size());
    for (const auto& [name, value] : cells) {
        size_t i = 0;
        while (i < mHeader.size() && mHeader[i] != name) ++i;
        // Throwing before the push_back below leaves the table unchanged when a name is unknown.
        if (i == mHeader.size()) throw std::invalid_argument("no column " + name);
        row[i] = value;
    }
    mRows.push_back(std::move(row));
    return *this;
}

cCsvTableWriter& cCsvTableWriter::addCells(std::vector<std::string> cells) {
    mRows.push_back(std::move(cells));
    return *this;
}

std::string cCsvTableWriter::write() const {
    std::string text = line(mHeader);
    for (const auto& row : mRows) text += line(row);
    return text;
}

std::string cCsvTableWriter::list(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& piece : lines) {
        // No separator goes before the first piece, so "a" and "b" give a, newline, b. Commas are
        // kept here and escaped later by line().
        if (!text.empty()) text += '\n';
        text += piece;
    }
    return text;
}

}  // namespace yoha::tools
