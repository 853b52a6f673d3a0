/*
 * Turns the raw cells of the landmark table into landmark objects and answers lookups on them.
 * Reading first resolves the columns from the header, then fills one landmark per row, split into
 * text pages, floors and appearance conditions, and drops the rows at the end. The landmark list
 * keeps the order while the hash map stores indexes into it, so the two must grow together.
 * Lookups by code go through that map; the link to the game state goes through the floors' stage
 * hashes instead.
 */
#include "flow/cResourceCsvWMLandmark.h"

#include "file/GameTableCells.h"
#include "quest/cTravel.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

// A cell with nothing in it: empty, or the single space an empty cell reads as.
bool isBlank(const std::string& cell) {
    return cell.empty() || cell == Vx::cResourceCsv::kEmptyCell;
}

// Cuts a text at each line that is exactly four dashes. "A\n----\nB" has its break at 1, so the
// next page starts at 1 + 6 = 7 and the result is "A" and "B". A blank cell gives no pages at all,
// which getDisplayName tests for; a break at the very end gives a last, empty page.
std::vector<std::string> splitPages(const std::string& cell) {
    static constexpr std::string_view kPageBreak = "\n----\n";
    std::vector<std::string> pages;
    if (isBlank(cell)) return pages;
    size_t from = 0;
    for (size_t at = cell.find(kPageBreak); at != std::string::npos; at = cell.find(kPageBreak, from)) {
        pages.push_back(cell.substr(from, at - from));
        from = at + kPageBreak.size();
    }
    pages.push_back(cell.substr(from));
    return pages;
}

// A count or scenario cell: -1 for none ("-", or no cell at all).
int32_t readOptional(const std::string& cell) {
    if (isBlank(cell) || gametable::isNone(cell)) return -1;
    return static_cast<int32_t>(gametable::readInteger(cell));
}

// The title cells are not checked against the floor count, so a short one yields an empty title
// here instead of a read past its end.
std::string lineAt(const std::vector<std::string_view>& lines, size_t index) {
    return index < lines.size() ? std::string(lines[index]) : std::string();
}

}  // namespace

std::string cResourceCsvWMLandmark::LANDMARK_T::getDisplayName(uint8_t language) const {
    if (language >= kLanguageCount || mName[language].empty()) return {};
    const std::string& first = mName[language].front();
    // Without a line break find returns npos, and substr then keeps the whole page.
    return first.substr(0, first.find('\n'));
}

uint8_t cResourceCsvWMLandmark::typeOfName(const std::string& name) {
    // The index is returned as the type, so the order must match the TYPE values: "DungeonSub" at
    // 2 is TYPE_DUNGEON_SUB. The match is exact, case included.
    static const char* const kNames[] = {"Home", "DungeonMain", "DungeonSub", "Collect"};
    for (uint8_t i = 0; i < 4; ++i) {
        if (name == kNames[i]) return i;
    }
    return kNoType;
}

const cResourceCsvWMLandmark::LANDMARK_T* cResourceCsvWMLandmark::findLandmark(uint32_t codeHash) const {
    const auto it = mByHash.find(codeHash);
    // The landmarks are held by pointer, so a result stays valid when the list grows; a later row
    // with the same code rewrites that same object.
    return it != mByHash.end() ? mLandmarks[it->second].get() : nullptr;
}

void cResourceCsvWMLandmark::initialize() {
    // With nothing to read, the landmarks already held stay as they are.
    if (mHeader.empty() || mRows.empty()) return;
    // Columns are found per table, so two tables with different headers both read right.
    const auto column = [this](const char* name) {
        const int32_t at = findColumn(Vx::hashString(name));
        if (at < 0) VX_WARNING("cResourceCsvWMLandmark::initialize: Unknown column");
        return at;
    };
    const int32_t code = column("Code");
    const int32_t name = column("NameJp");
    const int32_t comment = column("CommentJp");
    const int32_t type = column("Type");
    // Called only for its warning; the position itself is read by getVec3 under its base name.
    column("Position_X");
    const int32_t floorName = column("Floor_BgName");
    const int32_t floorArea = column("Floor_BgArea");
    const int32_t floorMove = column("Floor_Move");
    const int32_t floorTitle = column("Floor_NameJp");
    const int32_t travelCount = column("AppearTravelCount");
    const int32_t eventFlag = column("AppearEventFlag");
    const int32_t chapter = column("AppearChapter");
    // The five language columns follow the Japanese one.
    const auto language = [](int32_t first, uint8_t l) { return first < 0 ? -1 : first + l; };

    for (const ROW_T& row : mRows) {
        const std::string& codeText = row.getCell(code);
        const uint32_t hash = Vx::hashString(codeText);
        auto found = mByHash.find(hash);
        if (found == mByHash.end()) {
            // The size is taken before the push below, so it is the index the new landmark gets.
            found = mByHash.emplace(hash, mLandmarks.size()).first;
            mLandmarks.push_back(std::make_unique<LANDMARK_T>());
        }
        LANDMARK_T& landmark = *mLandmarks[found->second];
        // A repeated code starts from a blank landmark: the later row replaces the earlier one
        // whole, without adding to its floors or flags, and keeps its place in the list.
        landmark = LANDMARK_T{};
        landmark.mCode = codeText;
        landmark.mHash = hash;
        landmark.mRow = static_cast<uint16_t>(row.mIndex);
        landmark.mType = typeOfName(row.getCell(type));
        landmark.mPosition = getVec3(row, "Position");
        for (uint8_t l = 0; l < kLanguageCount; ++l) {
            // With the Japanese column at 4, the languages read columns 4 to 9. A missing column
            // stays -1 for all six; adding the language to it would read column 0 for the second.
            landmark.mName[l] = splitPages(row.getCell(language(name, l)));
            landmark.mComment[l] = splitPages(row.getCell(language(comment, l)));
        }

        const std::string& bgNames = row.getCell(floorName);
        if (!isBlank(bgNames) && !gametable::isNone(bgNames)) {
            const auto names = gametable::linesOf(bgNames);
            const auto areas = gametable::linesOf(row.getCell(floorArea));
            const auto moves = gametable::linesOf(row.getCell(floorMove));
            // Line j of the three cells describes floor j, so differing counts leave no sound
            // pairing: the landmark then gets no floors, but the rest of its row is still read.
            if (names.size() == areas.size() && names.size() == moves.size()) {
                std::array<std::vector<std::string_view>, kLanguageCount> titles;
                for (uint8_t l = 0; l < kLanguageCount; ++l)
                    titles[l] = gametable::linesOf(row.getCell(language(floorTitle, l)));
                // The floor index is one byte; a 257th floor would wrap round to 0.
                for (size_t j = 0; j < names.size() && j < 256; ++j) {
                    FLOOR_T floor;
                    floor.mIndex = static_cast<uint8_t>(j);
                    floor.mBgName = std::string(names[j]);
                    floor.mBgHash = Vx::hashString(floor.mBgName);
                    floor.mLocator = gametable::isNone(areas[j]) ? std::string() : std::string(areas[j]);
                    floor.mbMove = moves[j] == "OK" ? 1 : 0;
                    for (uint8_t l = 0; l < kLanguageCount; ++l) {
                        const std::string title = lineAt(titles[l], j);
                        floor.mName[l] = title == "-" ? std::string() : title;
                    }
                    landmark.mFloors.push_back(std::move(floor));
                }
            } else {
                VX_WARNING("cResourceCsvWMLandmark: Floor Wrong (%s, BgName:%d, BgArea:%d, Move:%d)",
                           codeText.c_str(), static_cast<int>(names.size()), static_cast<int>(areas.size()),
                           static_cast<int>(moves.size()));
            }
        }

        landmark.mAppearTravelCount = readOptional(row.getCell(travelCount));
        landmark.mAppearChapter = readOptional(row.getCell(chapter));
        const std::string& flags = row.getCell(eventFlag);
        if (!gametable::isNone(flags)) {
            for (const std::string_view line : gametable::linesOf(flags)) {
                // The hashes keep the order of the lines, and an empty line adds none.
                if (!line.empty()) landmark.mAppearEventFlags.push_back(gametable::hashOf(line));
            }
        }
    }
    // Must come last, as the loop works on references to the rows' cells; the landmarks keep
    // copies of their own.
    clear();
}

cTravel* cResourceCsvWMLandmark::LANDMARK_T::findPlace() const {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (!event) return nullptr;
    for (const auto& travel : event->getTravels()) {
        if (!travel) continue;
        const uint32_t stage = travel->getStageHash();
        for (const FLOOR_T& floor : mFloors) {
            // The raw pointer does not keep the travel alive; the event state's list holds it.
            if (floor.mBgHash == stage) return travel.get();
        }
    }
    return nullptr;
}
