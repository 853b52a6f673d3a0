/*
 * Parses a converted table once, in the constructor: the header line fills the name-hash lookup,
 * then each further line is split into a row of string cells. The typed getters go from name to
 * hash to column to cell, and anything missing on that path ends as the shared empty string.
 * getResourceText is separate: it finds a loaded text table through sFile and lets that table pick
 * the text.
 */
#include "file/cResourceCsv.h"

#include <cstdlib>
#include <cstring>

#include "file/cPath.h"
#include "file/cResourceCsvText.h"
#include "file/sFile.h"
#include "graphics/sPrint.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// The getters return references, so a miss needs a string that outlives the call.
const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

// The end of the line starting at begin: the next carriage return or NUL, or the end
// of the data.
const char* findLineEnd(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end && *p != '\r' && *p != '\0') ++p;
    return p;
}

// The cells of one line. A piece between two commas that is empty reads as one space;
// empty pieces at the ends of the line are dropped, as the converter wrote them.
void splitLine(const char* begin, const char* end, std::vector<std::string>& cells) {
    // ",a,,b," gives "a", " ", "b". Only one empty piece is lost at each end, so "a,," gives "a",
    // " ". Losing the first piece moves the later cells one column to the left.
    const char* piece = begin;
    bool first = true;
    for (;;) {
        const char* comma =
            static_cast<const char*>(std::memchr(piece, ',', static_cast<size_t>(end - piece)));
        const char* stop = comma ? comma : end;
        if (stop != piece) {
            cells.emplace_back(piece, stop);
        } else if (!first && comma) {
            cells.emplace_back(cResourceCsv::kEmptyCell);
        }
        if (!comma) break;
        piece = comma + 1;
        first = false;
    }
}

// "\1" is how the converter writes a ',' inside a cell.
void restoreCommas(std::string& cell) {
    // The search is for two characters, a backslash and a 1, and both are replaced by the one
    // comma. A cell without them is left untouched.
    size_t at = cell.find("\\1");
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(cell.size());
    size_t from = 0;
    for (; at != std::string::npos; at = cell.find("\\1", from)) {
        out.append(cell, from, at - from);
        out.push_back(',');
        from = at + 2;
    }
    out.append(cell, from, std::string::npos);
    cell = std::move(out);
}

}  // namespace

const std::string& cResourceCsv::ROW_T::getCell(int32_t column) const {
    // findColumn's -1 arrives here for an unknown name, so the sign is tested before the cast to
    // an unsigned size.
    if (column < 0 || static_cast<size_t>(column) >= mCells.size()) return emptyString();
    return mCells[static_cast<size_t>(column)];
}

cResourceCsv::cResourceCsv(const char* text, uint32_t size, const cPath& path) {
    const char* const end = text ? text + size : nullptr;
    // A null text makes both ends null, so it takes the same path as an empty header line.
    const char* lineEnd = findLineEnd(text, end);
    if (lineEnd == text) {
        VX_WARNING("cResourceCsv: ヘッダ行が取れない");
        return;
    }
    splitLine(text, lineEnd, mHeader);
    for (size_t i = 0; i < mHeader.size(); ++i) {
        // emplace leaves an existing key alone, which keeps the first of two equal names.
        mColumns.emplace(hashString(mHeader[i]), static_cast<int32_t>(i));
    }

    // Only development runs drop rows of the wrong length; otherwise they are stored and getCell
    // covers the missing cells.
    const bool checkCounts = gAppSetup.mbDevelop;
    int32_t number = 0;
    // Only a carriage return leads to another line; a NUL or the end of the data ends the text.
    while (lineEnd < end && *lineEnd == '\r') {
        // After a final carriage return begin equals end, so the line is empty and the loop stops
        // without adding a row.
        const char* begin = lineEnd + 1;
        lineEnd = findLineEnd(begin, end);
        if (lineEnd == begin) break;  // an empty row ends the table

        ROW_T row;
        // Counted before the length check, so a dropped row still uses up its number: if the
        // second of three rows is dropped, the stored ones carry 0 and 2.
        row.mIndex = number++;
        splitLine(begin, lineEnd, row.mCells);
        if (checkCounts && row.mCells.size() != mHeader.size()) {
            // A line holding just one comma is not empty but yields no cells, so front() needs
            // this guard.
            const std::string first = row.mCells.empty() ? std::string() : ":" + row.mCells.front();
            const std::string report =
                formatString("cResourceCsv: \"%s\" (%d%s) : %s", path.getFullPath().c_str(), row.mIndex,
                             first.c_str(), "Column count error, ");
            VX_ERROR("%s\n", report.c_str());
            if (sPrint* print = sPrint::get())
                print->reportFrames(kReportFrames, kReportColor, "%s", report.c_str());
            continue;
        }
        // Done after the split, so a restored comma stays inside its cell.
        for (std::string& cell : row.mCells) restoreCommas(cell);
        mRows.push_back(std::move(row));
    }
}

cResourceCsv::~cResourceCsv() = default;

int32_t cResourceCsv::findColumn(uint32_t nameHash) const {
    const auto found = mColumns.find(nameHash);
    return found == mColumns.end() ? -1 : found->second;
}

const std::string& cResourceCsv::getCell(const ROW_T& row, uint32_t nameHash) const {
    return row.getCell(findColumn(nameHash));
}

float cResourceCsv::getFloat(const ROW_T& row, const std::string& name, const char* suffix) const {
    // A missing column gives the empty string, which atof turns into 0, as it does text that
    // starts with no number.
    return static_cast<float>(std::atof(getCell(row, hashString(name + suffix)).c_str()));
}

Vec3 cResourceCsv::getVec3(const ROW_T& row, const std::string& name) const {
    return {getFloat(row, name, "_X"), getFloat(row, name, "_Y"), getFloat(row, name, "_Z")};
}

ColorF cResourceCsv::getColorF(const ROW_T& row, const std::string& name) const {
    return {getFloat(row, name, "_R"), getFloat(row, name, "_G"), getFloat(row, name, "_B"), 1.0f};
}

ColorF cResourceCsv::getColorFA(const ROW_T& row, const std::string& name) const {
    return {getFloat(row, name, "_R"), getFloat(row, name, "_G"), getFloat(row, name, "_B"),
            getFloat(row, name, "_A")};
}

Color cResourceCsv::getColor(const std::string& cell) {
    const std::vector<std::string> numbers = splitString(cell, ' ');
    // The defaults stand for numbers the cell lacks: "10 20" gives 10, 20, 0, 255. Numbers after
    // the fourth are ignored.
    uint8_t channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < 4 && i < numbers.size(); ++i) channels[i] = parseIntBase0<uint8_t>(numbers[i]);
    return Color(channels[0], channels[1], channels[2], channels[3]);
}

// cResourceCsvText::analyze calls this once its own maps are filled. References to cells obtained
// earlier are invalid afterwards, and findColumn returns -1 for every name.
void cResourceCsv::clear() {
    mHeader.clear();
    mColumns.clear();
    mRows.clear();
}

// A text that is found belongs to the table, so the returned reference must not be used after that
// resource is gone.
const std::string& cResourceCsv::getResourceText(const std::string& path, const std::string& name,
                                                 uint8_t language) {
    sFile* files = sFile::get();
    const cFileContents* entry = files ? files->find(path) : nullptr;
    if (!entry) {
        VX_WARNING("cResourceCsv::getResourceText: ファイル取得失敗 %s", path.c_str());
        return emptyString();
    }
    // Callers name text tables only; any other resource counts as a missing table
    // rather than being read as one.
    const auto* table = entry->getResource<cResourceCsvText>();
    if (!table) {
        VX_WARNING("cResourceCsv::getResourceText: CSV取得失敗 %s", path.c_str());
        return emptyString();
    }
    // This has to come before findText, which reads any language past its table, 0xFF included, as
    // English.
    if (language == 0xFF) language = cResourceCsvText::getVariantLanguage();
    return table->findText(name, language);
}

}  // namespace Vx
