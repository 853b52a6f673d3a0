#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "file/iResource.h"
#include "math/Color.h"
#include "math/Vector.h"

namespace Vx {

class cPath;

// A converted CSV table: the header's column names, a column lookup by name hash and
// the data rows as string cells. The text is parsed once when the file is built; the
// derived tables read typed values from the rows.
//
// The dialect of the converted tables: rows end with a carriage return (a line feed
// is an ordinary character), a NUL or the end of the data ends the text, cells are
// separated by ',' with no quoting ("\1" stands for a ',' inside a cell), an empty
// cell between two commas reads as " ", empty cells at either end of a row are lost,
// and an empty row ends the table.
class cResourceCsv : public iResource {
public:
    struct ROW_T {
        int32_t mIndex = 0;  // 0-based data line in the file, skipped lines included
        std::vector<std::string> mCells;

        // The cell at a column, or the empty string for a negative column or one past
        // the row's end: rows may hold fewer cells than the header.
        const std::string& getCell(int32_t column) const;
    };

    // The path only names the file in messages.
    cResourceCsv(const char* text, uint32_t size, const cPath& path);
    ~cResourceCsv() override;

    // The column of a name's hashString, or -1. When two header cells have the same
    // name the first one is found.
    int32_t findColumn(uint32_t nameHash) const;
    // The cell of the row in the named column; empty when the column is missing.
    const std::string& getCell(const ROW_T& row, uint32_t nameHash) const;

    // x, y, z from the columns name + "_X", "_Y", "_Z"; a missing column reads as 0.
    Vec3 getVec3(const ROW_T& row, const std::string& name) const;
    // r, g, b from name + "_R", "_G", "_B", with a = 1.
    ColorF getColorF(const ROW_T& row, const std::string& name) const;
    // r, g, b, a from name + "_R", "_G", "_B", "_A".
    ColorF getColorFA(const ROW_T& row, const std::string& name) const;
    // A cell of space-separated numbers red, green, blue, alpha (each in base 0 and cut
    // to 8 bits). Missing colour numbers read as 0 and a missing alpha as 255, so
    // "255 0 0" is opaque red.
    static Color getColor(const std::string& cell);

    void clear();

    const std::vector<std::string>& getHeader() const { return mHeader; }
    const std::vector<ROW_T>& getRows() const { return mRows; }

    // A text of a ready text table, by its file path (as sFile::find takes it), code
    // name and language: 0 to 5 pick that column, 0xFF the configured text variant's
    // column. The empty string when the file, its table or the name is missing.
    static const std::string& getResourceText(const std::string& path, const std::string& name,
                                              uint8_t language = 0xFF);

    // What an empty cell between two commas reads as.
    static constexpr const char* kEmptyCell = " ";
    // How long a column count error stays on screen, in frames, and its colour.
    static constexpr uint32_t kReportFrames = 1800;
    static constexpr uint32_t kReportColor = 0xFFFF0000u;

protected:
    std::vector<std::string> mHeader;
    std::unordered_map<uint32_t, int32_t> mColumns;
    std::vector<ROW_T> mRows;

private:
    float getFloat(const ROW_T& row, const std::string& name, const char* suffix) const;
};

}  // namespace Vx
