/*
 * Builds a small farming world in which the effect of each manure ingredient can be predicted. The
 * item tables are written first, with every manure column filled, then texts and the achievement
 * are loaded, and SetUp adds a home stage, sound recording and an empty step list. Tests put items
 * in through give() or straight into a slot through putSlot(), and read the outcome through
 * owned(), played() and unlocked(). Objects made here are taken down around the base fixture's own
 * teardown, in an order that keeps borrowed pointers valid.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FarmingFixture.h"
#include "file/GameReadCallbacks.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/sound/PlayedSounds.h"
#include "game/stage/StageTestSupport.h"
#include "items/cItemMainFood.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sAchieve.h"

namespace yoha::test {

// The farming world with items that go into the manure: materials and foods whose rows carry
// the manure columns, two pollution debuffs in the enchant table, the manure's texts, sound
// 839 of pool 0, the achievement "SuperManure" and the heroine at home (so food goes to the
// granary).
//
// Materials: "Mnr_Thirty" (balance 10/20/30, Yield 30, Immunity 30, sustain 2), "Mnr_Accel"
// (AgingAccel), "Mnr_SusDown" (sustain -5), "Mnr_SusUp" (sustain 4), "Mnr_K1".."Mnr_K9"
// (Taste 1), "UtsuroiZuro", "PanaceaPollution_Hp" (cures Hp by 1 per unit). Foods:
// "Grain_Hakumai" (keeps 10 days, balance 0/0/40), "Seasoning_Shio" (salt).
class ManureFixture : public FarmingFixture {
protected:
    // These numbers repeat what editTables() writes as text ("2", "0.01", "0.02"); change both
    // together, or expected values drift from the tables. kRiceLife is the exception, since the
    // table is written from it.
    static constexpr float kKohakuToNutorient = 2.0f;
    static constexpr float kNutorientBase = 0.01f;
    static constexpr float kNutorientBaseEasy = 0.02f;
    static constexpr uint8_t kRiceLife = 10;

    // header() and row() both go through this list, so a column added here gets a heading and a
    // default cell in each row.
    static std::vector<std::string> manureColumns() {
        return {"Mnr_Ha",         "Mnr_Ho",        "Mnr_Ne",          "Mnr_Yield",     "Mnr_Taste",
                "Mnr_Hardness",   "Mnr_Viscose",   "Mnr_Appearance",  "Mnr_Fragrance", "Mnr_Immunity",
                "Mnr_Pesticide",  "Mnr_Herbicide", "Mnr_Toxic",       "Mnr_Sustain",   "Mnr_Kind"};
    }
    static std::vector<std::string> header(std::vector<std::string> more) {
        std::vector<std::string> columns = itemHeader({});
        columns.insert(columns.end(), more.begin(), more.end());
        for (const std::string& column : manureColumns()) columns.push_back(column);
        return columns;
    }
    // Fills up a row from the few cells that matter. emplace leaves a cell that is already there,
    // so given values win over the default "0", while the code and names are always overwritten.
    // For example, row("Mnr_SusUp", {{"Mnr_Sustain", "4"}}) has sustain 4 and 0 in the other
    // numeric manure columns.
    static std::map<std::string, std::string> row(const std::string& code,
                                                  std::map<std::string, std::string> cells = {}) {
        cells["Code"] = code;
        cells["NameEn"] = code + " name";
        cells["NameJp"] = code + " name";
        for (const std::string& column : manureColumns()) cells.emplace(column, "0");
        // The kind is a word, not a number, so the default "0" from the loop becomes "-"; a given
        // kind such as AgingAccel stays.
        cells["Mnr_Kind"] = cells["Mnr_Kind"] == "0" ? "-" : cells["Mnr_Kind"];
        return cells;
    }

    void editTables() override {
        // The rate is taken from mKohakuRate at this moment, so a test that wants another rate has
        // to change the member before the tables are written.
        various("Manure_KohakuToNutorient", "float", mKohakuRate);
        various("Manure_NutorientBase", "float", "0.01");
        various("Manure_NutorientBase_Easy", "float", "0.02");
        for (const char* flag : {"504_Iwakiri_Win,bool,0,1,-", "606_UtsuroiHiryo,s32,0,1,-", "606_Dinner,bool,0,1,-",
                                 "Manure_Created,bool,0,1,-", "202_Manuring_Tutorial,bool,0,1,-",
                                 "Soilwork_ManuringFirst,bool,0,1,-", "Soilwork_ManuringNight,bool,0,1,-",
                                 "Soilwork_ManuringMotogoe,bool,0,1,-"})
            mFlags.push_back(flag);

        tools::cCsvTableWriter material(header({"SubCategory"}));
        material.addRow(row("Nae", {{"SubCategory", "Material"}}));
        material.addRow(row("Wood", {{"SubCategory", "Material"}}));
        material.addRow(row("Mnr_Thirty", {{"Mnr_Ha", "10"},
                                           {"Mnr_Ho", "20"},
                                           {"Mnr_Ne", "30"},
                                           {"Mnr_Yield", "30"},
                                           {"Mnr_Immunity", "30"},
                                           {"Mnr_Sustain", "2"}}));
        material.addRow(row("Mnr_Accel", {{"Mnr_Kind", "AgingAccel"}}));
        material.addRow(row("Mnr_SusDown", {{"Mnr_Sustain", "-5"}}));
        material.addRow(row("Mnr_SusUp", {{"Mnr_Sustain", "4"}}));
        // The nine differ only in their code, so each makes a stack of its own while adding the
        // same Taste of 1.
        for (int k = 1; k <= 9; ++k) material.addRow(row("Mnr_K" + std::to_string(k), {{"Mnr_Taste", "1"}}));
        material.addRow(row("UtsuroiZuro", {{"Mnr_Taste", "1"}}));
        // Its manure columns are all neutral, so whatever it does in the manure does not come from
        // them.
        material.addRow(row("PanaceaPollution_Hp"));
        // emplace does not replace an entry whose key exists, so the table already under category
        // 0 has to go first.
        mItemTables.erase(0);
        mItemTables.emplace(0, std::move(material));

        tools::cCsvTableWriter food(header({"Life"}));
        food.addRow(row("Grain_Hakumai", {{"Life", std::to_string(kRiceLife)}, {"Mnr_Ne", "40"}}));
        food.addRow(row("Seasoning_Shio", {{"Life", "0"}}));
        mItemTables.emplace(1, std::move(food));

        tools::cCsvTableWriter enchant(itemHeader({}));
        for (const char* code : {"TanboPollution_Hp", "TanboPollution_Wp"})
            enchant.addRow({{"Code", code}, {"NameEn", std::string(code) + " name"}, {"NameJp", std::string(code) + " name"}});
        mItemTables.emplace(5, std::move(enchant));
    }
    // The achievement data must be resident before loadTables() reads it.
    void beforeSetUp() override {
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> textHeader = {"Key", "Japanese", "English"};
        resident("Text/Tanbo/Soilwork.csvtxt",
                 csvTable(textHeader, {{"Manure_Notice_Complete", "Manure done", "Manure done"},
                                       {"Manure_Notice_CurePollution", "Cured ~Debuff~", "Cured ~Debuff~"}}));
        resident(Vx::sAchieve::kDataPath, achieveDataTable({"SuperManure,-,-,-"}));
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
    }
    // The base fixture comes first because the world, flags and paddy used below are its work. The
    // step list is emptied so that tests start with no soilwork running.
    void SetUp() override {
        FarmingFixture::SetUp();
        mWorld.mbMsgLog = true;
        mBg = std::make_unique<sBg>();
        mStageDatabase = makeStageDatabase("Home");
        mStage = std::make_unique<tBg>(*mStageDatabase);
        mBg->addTask(mStage.get());
        mSounds = std::make_unique<PlayedSounds>(979);
        setFlag("FreePlay");
        tanbo().clearSoilworks();
        setDate(2, 1, 0, 10.0f);
    }
    // The background holds a plain pointer to the stage that this fixture owns, so its tasks are
    // killed before the stage is destroyed. The null check covers a SetUp that stopped early.
    // mAchieve goes last because it was made before the base fixture was set up.
    void TearDown() override {
        mSounds.reset();
        if (mBg) mBg->killTasks();
        mStage.reset();
        mBg.reset();
        FarmingFixture::TearDown();
        mAchieve.reset();
    }

    cSpecTanboManure& manure() { return *tanbo().getManure(); }
    cSpecTanboSoil& soil() { return *tanbo().getSoil(); }
    const iDatabase* entry(uint8_t category, const std::string& code) {
        return db().getDatabase(category, Vx::hashString(code), true);
    }
    // Adds units of an item as the player would get them; returns the stack that holds them
    // (the granary stack for food at home).
    cDbItem* give(uint8_t category, const std::string& code, uint16_t count) {
        // The item goes in through the normal add request, flagged to write no log line and no
        // ticket, so that giving items does not mix with the messages a test looks for.
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = entry(category, code);
        request.mCount = count;
        request.mFlags = cSpecDb::ADD_NO_LOG | cSpecDb::ADD_NO_TICKET;
        EXPECT_NE(request.mpDatabase, nullptr) << code;
        return db().addItem(request);
    }
    // Units the player owns of an item, inventory and granary.
    int32_t owned(uint8_t category, const std::string& code) {
        // Sums over all stacks whose database entry is the same object; an item may be split
        // between several stacks, or lie in the granary when it is food.
        const iDatabase* e = entry(category, code);
        int32_t n = 0;
        for (const cDbItem* item : db().getItems()) n += item->getDatabase() == e ? item->getCount() : 0;
        for (const auto& stack : db().getGranary()) n += stack->getDatabase() == e ? stack->getCount() : 0;
        return n;
    }
    // A slot of the manure filled by hand.
    void putSlot(cSpecTanboManure::SUPPLE_SLOT_T& slot, uint8_t category, const std::string& code, uint16_t count) {
        // The slot is reset first so that nothing of an earlier item remains. No item leaves the
        // inventory, so owned() does not change.
        slot = {};
        slot.mCategory = category;
        slot.mCode = Vx::hashString(code);
        slot.mCount = count;
    }
    std::vector<uint16_t> played() const { return mSounds->played(); }
    bool unlocked(const char* name) const { return findData(*mAchieve, name)->isUnlocked(); }

    std::string mKohakuRate = "2";
    std::unique_ptr<Vx::sAchieve> mAchieve;
    std::unique_ptr<PlayedSounds> mSounds;
    std::unique_ptr<sBg> mBg;
    // Declared before mStage, which is built from it, so that it is destroyed after the stage.
    std::unique_ptr<cBgDatabase> mStageDatabase;
    std::unique_ptr<tBg> mStage;
};

}  // namespace yoha::test
