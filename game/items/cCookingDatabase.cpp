/*
 * Builds a dish entry from one row of a CSV table and makes its display texts for a given menu.
 * The constructor turns the named columns into indices, flags, buffs, required ingredients and
 * likes. Names and comments may hold markers for ingredients; getDisplayName and getDisplayComment
 * fetch the raw text, let getName fill the "~Source_key~" markers from the granary stacks the menu
 * uses, and then fill "~SourceMain~" from the menu's main food.
 */
#include "items/cCookingDatabase.h"

#include <algorithm>

#include "items/DatabaseCells.h"
#include "items/cFoodDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

const char* const cCookingDatabase::kSubCategoryNames[5] = {"Staple", "Soup", "MainDish", "Sweets", "Drink"};
const char* const cCookingDatabase::kFlagNames[2] = {"Hot", "Holland"};
// The order counts: nameIndex turns a cell into its position in the list, so "Autumn" is stored as
// 2. Moving an entry changes the meaning of stored indices.
const char* const cCookingDatabase::kSeasonNames[4] = {"Spring", "Summer", "Autumn", "Winter"};
const char* const cCookingDatabase::kModelNames[5] = {"Chawan", "Donburi", "Owan", "Sara", "Yunomi"};
const char* const cCookingDatabase::kEatTypeNames[6] = {"Rice", "Soup", "Hard", "Soft", "Noodle", "Drink"};

cCookingDatabase::cCookingDatabase(const CREATE_T& record) : iDatabase(record) {
    // Has to stay ahead of the next line, which dereferences the row pointer. An entry without a
    // row gets only what the base constructor sets.
    if (!record.hasRow()) return;
    const Vx::cResourceCsv::ROW_T& row = *record.mpRow;
    mSubCategory =
        cFoodDatabase::subCategoryOfCode(mCodeText, kSubCategoryNames, std::size(kSubCategoryNames));
    mCookingFlags = static_cast<uint8_t>(
        dbcell::bitsUnlessNone(record.cell(Vx::hashStringConst("CookingFlag")), kFlagNames));
    mBuff.initialize(this, row, databaseColumnByte(record, Vx::hashStringConst("BuffHpMax")));

    const std::string& season = record.cell(Vx::hashStringConst("SeasonBuff"));
    // A season of none skips both the season and its buff. An unknown name is logged and leaves
    // mSeason at 255, but the buff is still read.
    if (!dbcell::isNone(season)) {
        mSeason = dbcell::nameIndex(season, kSeasonNames);
        if (mSeason == 255) {
            VX_WARNING("cCookingDatabase: Season error (%s,%s)\n", mCodeText.c_str(), season.c_str());
        }
        mSeasonBuff.initialize(this, row, databaseColumnByte(record, Vx::hashStringConst("SeasonBuffHpMax")));
    }

    mNeeds.registerText(0, record.cell(Vx::hashStringConst("Source")));
    mNeeds.registerText(1, record.cell(Vx::hashStringConst("SourceMain")));
    mTableware = dbcell::nameIndex(record.cell(Vx::hashStringConst("Model")), kModelNames);
    mMeshGroup = dbcell::number<uint8_t>(record.cell(Vx::hashStringConst("MeshGroup")));
    mEatType = dbcell::nameIndex(record.cell(Vx::hashStringConst("EatType")), kEatTypeNames);

    // Only the first like column is looked up by name; the diners' cells must follow it directly
    // in the row. If it is column 20, the base comes from 20, diner 0 from 21 and diner 1 from 22.
    // A negative position means no such column, and the likes are left alone.
    const int32_t like = record.column(kLikeColumnHash);
    if (like >= 0) {
        mLikeBase = dbcell::number<uint8_t>(row.getCell(like));
        for (int32_t i = 0; i < kDinerCount; ++i)
            mLikes[i] = dbcell::number<uint8_t>(row.getCell(like + 1 + i));
    }
}

// Replaces the markers in place, one per pass, searching from the start again because a
// replacement shifts the positions. The first marker that cannot be resolved ends the work, so it
// and the ones after it stay in the text. "~SourceMain~" does not match, as it has no underscore
// after "Source".
void cCookingDatabase::getName(std::string& text, const cFoodMenu& menu) const {
    static const std::string kOpen = "~Source_";
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    for (;;) {
        const size_t open = text.find(kOpen);
        if (open == std::string::npos) return;
        const size_t close = text.find('~', open + kOpen.size());
        if (close == std::string::npos) {
            VX_ERROR("cCookingDatabase::getName: Bad name %s", iDatabase::getName().c_str());
            return;
        }
        // For "~Source_Fish~" at position 0, close is 12 and the key is the 4 characters from 8
        // on, "Fish". The replacement below covers 13 characters, both tildes included.
        const std::string key = text.substr(open + kOpen.size(), close - open - kOpen.size());
        const iDatabase* food = db ? db->getDatabase(1, key) : nullptr;
        if (!food) {
            VX_WARNING("cCookingDatabase::getName: Food not found %s - %s\n", iDatabase::getName().c_str(),
                       key.c_str());
            return;
        }
        // Compares entry pointers, not names, and takes the first use of that ingredient if the
        // menu lists it twice.
        const auto use = std::find_if(menu.mUses.begin(), menu.mUses.end(),
                                      [food](const cFoodStuffUse& u) { return u.mpDatabase == food; });
        if (use == menu.mUses.end()) {
            VX_WARNING("cCookingDatabase::getName: Food not found Use Menu %s\n", food->mCodeText.c_str());
            return;
        }
        // db cannot be null here: without it food would have been null and the method would have
        // returned above.
        const cReserveFood* stack = db->findGranaryByHandle(use->mhStack);
        if (!stack) {
            VX_WARNING("cCookingDatabase::getName: Reserve Food not found %s\n", food->mCodeText.c_str());
            return;
        }
        // The name comes from the stack's main food, not from the ingredient in the marker. A
        // stack without one makes the marker vanish.
        text.replace(open, close + 1 - open,
                     stack->mpMainFood ? stack->mpMainFood->getName() : std::string());
    }
}

namespace {

// A menu without a main food shows "?" here, unlike the source markers, which become empty in that
// case.
std::string completeSourceMain(std::string text, const cFoodMenu& menu) {
    Vx::replaceFirst(text, "~SourceMain~", menu.mpMainFood ? menu.mpMainFood->getName() : std::string("?"));
    return text;
}

}  // namespace

// The qualified call fetches the raw name from the base class; the getName with two arguments then
// edits that copy. The main food is filled in even if getName stopped early.
std::string cCookingDatabase::getDisplayName(const cFoodMenu& menu) const {
    std::string text = iDatabase::getName();
    getName(text, menu);
    return completeSourceMain(std::move(text), menu);
}

std::string cCookingDatabase::getDisplayComment(const cFoodMenu& menu) const {
    std::string text = getComment();
    getName(text, menu);
    return completeSourceMain(std::move(text), menu);
}
