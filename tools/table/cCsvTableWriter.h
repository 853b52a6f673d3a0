#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace yoha::tools {

// Writes a table in the converted CSV dialect: the header, then one line per row; cells are
// joined by ',' (a ',' inside a cell is written "\1"), rows end with '\r' and the lines of a
// list stay inside their cell, separated by '\n'. Empty cells at a row's end are left out
// (the reader sees a short row); an empty first cell is written as the blank the converter
// writes for empty cells.
class cCsvTableWriter {
public:
    explicit cCsvTableWriter(std::vector<std::string> header);

    // A row of cells by column name; columns not named stay empty. Throws
    // std::invalid_argument for a name the header lacks.
    cCsvTableWriter& addRow(std::initializer_list<std::pair<std::string, std::string>> cells);
    cCsvTableWriter& addRow(const std::map<std::string, std::string>& cells);
    // A row of cells in column order (may be shorter or longer than the header).
    cCsvTableWriter& addCells(std::vector<std::string> cells);

    std::string write() const;
    const std::vector<std::string>& getHeader() const { return mHeader; }

    // The lines of a list cell.
    static std::string list(std::initializer_list<std::string> lines);

private:
    std::vector<std::string> mHeader;
    std::vector<std::vector<std::string>> mRows;
};

// The nine item and skill tables of a data folder, every column filled, by table path
// ("Param/Item/Material.csv", ...). rowsPerTable plain rows each (at least 2), plus one
// template row in the material, food, cooking, weapon and armour tables.
std::map<std::string, std::string> writeSampleItemTables(uint32_t rowsPerTable);

// A new game's contents ("Param/Game/DefaultItem.json"): item texts "Category:Code:Count" and
// skill texts "Slot:Code".
std::string writeDefaultItemJson(const std::vector<std::string>& items,
                                 const std::vector<std::string>& skills);

}  // namespace yoha::tools
