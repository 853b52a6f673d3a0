/*
 * Turns a food's table row into the entry's storage days, flags, ingredients, buff, spoil results
 * and manure data. The sub-category is not a column but comes from the item code. The source text
 * is completed before the ingredient list parses it, so generated foods get their real source
 * entry. An entry created without a row keeps the defaults.
 */
#include "items/cFoodDatabase.h"

#include "items/DatabaseCells.h"
#include "items/cMaterialDatabase.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

const char* const cFoodDatabase::kSubCategoryNames[11] = {"Meat",    "Seafood",   "Egg",   "Insect",
                                                          "Grain",   "Vegetable", "Spice", "Seasoning",
                                                          "Process", "Preserve",  "Drink"};
const char* const cFoodDatabase::kFlagNames[8] = {"Rice",       "Kunsei", "Sushi",   "Nukazuke",
                                                  "Shiraboshi", "Sake",   "Syouchu", "Bird"};

uint8_t cFoodDatabase::subCategoryOfCode(const std::string& code, const char* const* names, size_t count) {
    const size_t underscore = code.find('_');
    // "Meat_Deer" is looked up as "Meat". Without an underscore, find returns npos and substr
    // takes the whole code.
    return dbcell::nameIndex(std::string_view(code).substr(0, underscore), names, count);
}

cFoodDatabase::cFoodDatabase(const CREATE_T& record) : iDatabase(record) {
    if (!record.hasRow()) return;
    mSubCategory = subCategoryOfCode(mCodeText, kSubCategoryNames, std::size(kSubCategoryNames));
    mLife = dbcell::number<uint8_t>(record.cell(Vx::hashStringConst("Life")));
    mRespawn = dbcell::number<uint8_t>(record.cell(Vx::hashStringConst("Respawn")));
    mFoodFlags = static_cast<uint8_t>(
        dbcell::bitsUnlessNone(record.cell(Vx::hashStringConst("FoodFlag")), kFlagNames));
    // Any nonzero number hides the food and is stored as 1.
    mMenuHidden = dbcell::number<int32_t>(record.cell(Vx::hashStringConst("Hidden"))) != 0 ? 1 : 0;

    mSourceText = record.cell(Vx::hashStringConst("Source"));
    if (mSourceText.find("*Auto") != std::string::npos) {
        if (mpSource) {
            Vx::replaceFirst(mSourceText, "*Auto", mpSource->mCodeText);
        } else {
            // Only generated entries have a source to put there: the text stays as it is.
            VX_WARNING("cFoodDatabase: *Auto without source entry (%s, %s)", mCodeText.c_str(),
                       mSourceText.c_str());
        }
    }
    // Must follow the replacement above, or the list would be built from the "*Auto" marker
    // instead of the source's code.
    mNeeds.registerText(0, mSourceText);

    mBuff.initialize(this, *record.mpRow, databaseColumnByte(record, Vx::hashStringConst("BuffHpMax")));

    const std::string& lost = record.cell(Vx::hashStringConst("LostGenerate"));
    if (dbcell::isNone(lost)) {
        // A cell marked as none still spoils into something: one BadFood in the first slot, with
        // the second left at its default.
        mLostGenerate[0] = cItemData{0, Vx::hashStringConst("BadFood"), 1};
    } else {
        const std::vector<std::string> lines = dbcell::listOf(lost);
        if (lines.size() > kLostCount) {
            VX_WARNING("cFoodDatabase: Lost generate count over. (%s, %s, %d/%d)\n", mCodeText.c_str(),
                       lost.c_str(), static_cast<int>(lines.size()), static_cast<int>(kLostCount));
        }
        // Keeps the first kLostCount lines and ignores the rest, which were logged above. With one
        // line, the second slot stays at its default.
        for (size_t i = 0; i < lines.size() && i < kLostCount; ++i) mLostGenerate[i].analyze(lines[i]);
    }

    mManure.initialize(*record.mpRow, databaseColumnByte(record, Vx::hashStringConst("Mnr_Ha")));
}
