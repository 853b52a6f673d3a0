#include "items/cCookingDatabase.h"

#include "items/DatabaseCells.h"
#include "items/cFoodDatabase.h"
#include "items/cMaterialDatabase.h"
#include "system/Hash.h"
#include "system/sLogger.h"

const char* const cCookingDatabase::kSubCategoryNames[5] = {"Staple", "Soup", "MainDish", "Sweets", "Drink"};
const char* const cCookingDatabase::kFlagNames[2] = {"Hot", "Holland"};
const char* const cCookingDatabase::kSeasonNames[4] = {"Spring", "Summer", "Autumn", "Winter"};
const char* const cCookingDatabase::kModelNames[5] = {"Chawan", "Donburi", "Owan", "Sara", "Yunomi"};
const char* const cCookingDatabase::kEatTypeNames[6] = {"Rice", "Soup", "Hard", "Soft", "Noodle", "Drink"};

cCookingDatabase::cCookingDatabase(const CREATE_T& record) : iDatabase(record) {
    if (!record.hasRow()) return;
    const Vx::cResourceCsv::ROW_T& row = *record.mpRow;
    mSubCategory =
        cFoodDatabase::subCategoryOfCode(mCodeText, kSubCategoryNames, std::size(kSubCategoryNames));
    mCookingFlags = static_cast<uint8_t>(
        dbcell::bitsUnlessNone(record.cell(Vx::hashStringConst("CookingFlag")), kFlagNames));
    mBuff.initialize(this, row, databaseColumnByte(record, Vx::hashStringConst("BuffHpMax")));

    const std::string& season = record.cell(Vx::hashStringConst("SeasonBuff"));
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

    const int32_t like = record.column(kLikeColumnHash);
    if (like >= 0) {
        mLikeBase = dbcell::number<uint8_t>(row.getCell(like));
        for (int32_t i = 0; i < kDinerCount; ++i)
            mLikes[i] = dbcell::number<uint8_t>(row.getCell(like + 1 + i));
    }
}
