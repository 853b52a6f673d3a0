/*
 * Builds a loaded game state for item tests: SetUp writes one small CSV table for each category
 * from 0 to 8, loads them with setupDb, creates the stage manager and hooks the event dispatcher
 * so that item and kohaku tickets end up as strings in mTickets. A test then stocks the inventory
 * with add, chooses a stage and a date, and reads the outcome through inventory and mTickets.
 * Derived fixtures must assign mMoreRows and mBeforeSetup before they call this SetUp, because it
 * consults both while it runs.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ItemDbTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "items/cItemMainFood.h"
#include "items/iEquip.h"
#include "items/iSkill.h"
#include "quest/iRTTicket.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "village/cSpecFood.h"

namespace yoha::test {

// A game state whose databases hold a small item set of every category, a stage manager
// whose current stage the tests choose, and the ticket messages recorded.
class InventoryFixture : public ItemDbFixture {
protected:
    void SetUp() override {
        ItemDbFixture::SetUp();
        // The tables must be on disk before setupDb reads them. mBeforeSetup runs in between, so
        // it can still add or replace data files.
        writeTables();
        if (mBeforeSetup) mBeforeSetup();
        setupDb();
        mBg = std::make_unique<sBg>();
        mWorld.mbMsgLog = true;
        mSpec->getEvent()->mDispatchHook = [this](const iRTTicketMessage& message) {
            if (message.getKind() == iRTTicketMessage::KIND_GET_ITEM) {
                // The cast is unchecked, so the kind test above must match the message class. Two
                // Wood are recorded as "item Wood 2".
                const auto& got = static_cast<const cRTTicketGetItem::cMessage&>(message);
                mTickets.push_back("item " + got.mpItem->mCodeText + " " + std::to_string(got.mCount));
            } else if (message.getKind() == iRTTicketMessage::KIND_GET_KOHAKU) {
                const auto& got = static_cast<const cRTTicketGetKohaku::cMessage&>(message);
                mTickets.push_back("kohaku " + std::to_string(got.mAmount));
            }
        };
    }
    void TearDown() override {
        // The hook captures this fixture. Clearing it first keeps messages sent while the game
        // state is torn down out of mTickets.
        mSpec->getEvent()->mDispatchHook = nullptr;
        // The objects leave the heroine before the stage manager goes.
        mSpec.reset();
        // The manager was given the stage as a raw pointer by addTask, so it goes before the stage
        // does.
        mBg.reset();
        mStage.reset();
        ItemDbFixture::TearDown();
    }

    void writeTables() {
        using tools::cCsvTableWriter;
        cCsvTableWriter material(header({"SubCategory"}));
        for (const char* code : {"Wood", "BadFood", "Bone", "Stone"}) material.addRow(named(code));
        addMoreRows(0, material);
        ItemDbFixture::writeTable(0, material);

        cCsvTableWriter food(header({"Life", "LostGenerate"}));
        food.addRow(named("Meat_Boar", {{"Life", "3"}, {"LostGenerate", "-"}}));
        // M:Missing names a code that none of the rows here define, next to a Bone line that does
        // resolve. A "-" in the other rows stands for one BadFood, which the material table
        // provides.
        food.addRow(named("Meat_Deer", {{"Life", "2"}, {"LostGenerate", "M:Bone/2\nM:Missing"}}));
        food.addRow(named("Seasoning_Ice", {{"Life", "1"}, {"LostGenerate", "-"}}));
        food.addRow(named("Seasoning_Abura", {{"Life", "0"}}));
        food.addRow(named("Grain_Rice", {{"Life", "0"}}));
        food.addRow(named("Grain_Koshihikari", {{"Life", "0"}}));
        food.addRow(named("Vegetable_Leek", {{"Life", "5"}, {"LostGenerate", "-"}}));
        addMoreRows(1, food);
        ItemDbFixture::writeTable(1, food);

        cCsvTableWriter cooking(header({"SeasonBuff"}));
        cooking.addRow(named("Staple_Preserve", {{"SeasonBuff", "-"}}));
        cooking.addRow({{"Code", "Staple_Onigiri"},
                        {"SeasonBuff", "-"},
                        {"NameJp", "~Source_Grain_Rice~ Onigiri"},
                        {"NameEn", "~Source_Grain_Rice~ Onigiri"},
                        {"CommentJp", "Made of ~SourceMain~"},
                        {"CommentEn", "Made of ~SourceMain~"}});
        // The marker in this name opens with ~ and is not closed, so it gives name expansion a
        // malformed input.
        cooking.addRow(
            {{"Code", "Staple_Broken"}, {"SeasonBuff", "-"}, {"NameJp", "~Source_Grain_Rice Bad"}});
        addMoreRows(2, cooking);
        ItemDbFixture::writeTable(2, cooking);

        cCsvTableWriter weapon(
            header({"Enchant_Kind", "Enchant_Level0", "Enchant_Unlock0", "Material", "Enchant_Level1",
                    "Enchant_Unlock1", "Enchant_Level2", "Enchant_Unlock2"}));
        // Slot 2's first level needs nothing: it starts open; the others start locked.
        weapon.addRow(named("Sword_1H", {{"Enchant_Kind", "Fire\nempty\nIce\nempty"},
                                         {"Enchant_Level0", "1\n1\n1\n1"},
                                         {"Enchant_Unlock0", "Xp:EDName/3\nXp:EDName/1\n-\nXp:EDName/2"}}));
        // The rows from here on fill no enchant cells, so their slots have no definition and stay
        // locked with kind kNone.
        weapon.addRow(named("Spear_2H"));
        weapon.addRow(named("Club_1H"));
        weapon.addRow(named("Hoshidama_1H"));
        weapon.addRow(named("Hoshidama_2H"));
        // An EX line sets a flag on the entry and is not counted as a material, so Wood is the
        // only material here.
        weapon.addRow(named("Saiken_1H", {{"Material", "EX:Saiken\nM:Wood/2"}}));
        weapon.addRow(named("Craft_1H", {{"Material", "M:Wood/3\nF:Meat_Boar/2\nA:Robe"}}));
        weapon.addRow(named("Rare_1H", {{"Material", "M:Stone"}}));
        addMoreRows(3, weapon);
        ItemDbFixture::writeTable(3, weapon);

        cCsvTableWriter armor(header({"SubCategory", "Material"}));
        armor.addRow(named("Robe", {{"SubCategory", "Body"}}));
        armor.addRow(named("Cloak", {{"SubCategory", "Body"}}));
        armor.addRow(named("Hat", {{"SubCategory", "Head"}}));
        armor.addRow(named("SaikenRobe", {{"SubCategory", "Body"}, {"Material", "EX:Saiken\nM:Wood"}}));
        addMoreRows(4, armor);
        ItemDbFixture::writeTable(4, armor);

        cCsvTableWriter enchant(
            header({"Value1", "Value2", "Enchant_Level0", "Enchant_Level1", "Value3", "Enchant_Unlock0",
                    "Enchant_Unlock1", "Enchant_Level2", "Enchant_Unlock2"}));
        // Two levels are filled and Enchant_Level2 is left blank, so a Shikon_A reports a level
        // count of 2.
        enchant.addRow(
            named("Shikon_A",
                  {{"Value1", "10"}, {"Value2", "20"}, {"Enchant_Level0", "0"}, {"Enchant_Level1", "1"}}));
        addMoreRows(5, enchant);
        ItemDbFixture::writeTable(5, enchant);

        cCsvTableWriter key(header({"SubCategory"}));
        key.addRow(named("Aburadama", {{"SubCategory", "None"}}));
        key.addRow(named("Heisho_A", {{"SubCategory", "Heisho"}}));
        key.addRow(named("Heisho_B", {{"SubCategory", "Heisho"}}));
        key.addRow(named("Nousho_A", {{"SubCategory", "Nousho"}}));
        key.addRow(named("Box", {{"Container", "M:Wood/2\nM:Missing\nF:Meat_Boar/4"}}));
        addMoreRows(6, key);
        ItemDbFixture::writeTable(6, key);

        cCsvTableWriter attack(header({"SubCategory", "LearnStrength"}));
        attack.addRow(named("Spin", {{"SubCategory", "Standard"}}));
        // The LearnStrength requirement makes a new Dash start unlearned at level -1, while Spin,
        // with a blank cell, starts at level 0.
        attack.addRow(named("Dash", {{"SubCategory", "Standard"}, {"LearnStrength", "100"}}));
        addMoreRows(7, attack);
        ItemDbFixture::writeTable(7, attack);

        cCsvTableWriter soilwork(header({"Group"}));
        soilwork.addRow(named("Taokoshi_A", {{"Group", "1"}}));
        addMoreRows(8, soilwork);
        ItemDbFixture::writeTable(8, soilwork);
    }

    // Called after a table's fixed rows, so extra rows follow them. Without a hook it does
    // nothing, since calling an empty std::function would throw.
    void addMoreRows(uint8_t category, tools::cCsvTableWriter& table) {
        if (mMoreRows) mMoreRows(category, table);
    }

    // A row with the code as its name in both languages, and more cells.
    static std::map<std::string, std::string> named(const std::string& code,
                                                    std::map<std::string, std::string> more = {}) {
        // These assignments overwrite the same keys in more. A row whose name differs from its
        // code, such as Staple_Onigiri, therefore has to be built by hand.
        more["Code"] = code;
        more["NameJp"] = code;
        more["NameEn"] = code;
        return more;
    }

    // Looks the entry up by the hash of its code. An unknown code fails the test but does not stop
    // it, and null is returned.
    const iDatabase* find(uint8_t category, const std::string& code) {
        const iDatabase* found = db().getDatabase(category, Vx::hashString(code), true);
        EXPECT_NE(found, nullptr) << code;
        return found;
    }
    // Adds through the same request structure the game database takes. With the default kNoHandle
    // the request asks for no particular handle.
    cDbItem* add(uint8_t category, const std::string& code, uint16_t count, uint32_t flags = 0,
                 uint32_t handle = cDbItem::kNoHandle) {
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = find(category, code);
        request.mCount = count;
        request.mFlags = flags;
        request.mHandle = handle;
        return db().addItem(request);
    }
    // The current stage becomes one of this name (empty: none).
    void setStage(const std::string& name) {
        // The manager lets go of the old stage before that stage is destroyed, and the stage is
        // destroyed before its database is replaced below.
        mBg->killTasks();
        mStage.reset();
        if (name.empty()) return;
        mStageDatabase = makeStageDatabase(name);
        mStage = std::make_unique<tBg>(*mStageDatabase);
        mBg->addTask(mStage.get());
    }
    void setToday(int32_t dayIndex) {
        GAMEDATE_T& date = mSpec->getDate()->mDate;
        // Splits the index into units of 12, then of 3. Day 17 becomes 1, 1 and 2, because 1 * 12
        // + 1 * 3 + 2 = 17. Taking % 3 of the whole index works because 12 is a multiple of 3.
        date.set(static_cast<uint16_t>(dayIndex / 12), static_cast<uint8_t>(dayIndex % 12 / 3),
                 static_cast<uint8_t>(dayIndex % 3), 12.0f);
        // Reads the index back to prove the split. A fatal failure here leaves only this helper,
        // so the calling test carries on.
        ASSERT_EQ(mSpec->getDate()->getDayIndex(), dayIndex);
    }
    cSpecCharacter& heroine() { return *mSpec->getCharacter(0); }
    // The codes and counts of the inventory, in its order.
    std::vector<std::string> inventory() {
        // Three Wood appear as "Wood:3". Items that do not stack give one string for each object,
        // so a code can occur more than once.
        std::vector<std::string> out;
        for (const auto& item : db().getItems()) {
            out.push_back(item->getDatabase()->mCodeText + ":" + std::to_string(item->getCount()));
        }
        return out;
    }

    // Derived fixtures add rows to a category's table (its columns given) before it is written,
    // and write more data before the databases are set up.
    std::function<void(uint8_t category, tools::cCsvTableWriter& table)> mMoreRows;
    std::function<void()> mBeforeSetup;

    std::unique_ptr<sBg> mBg;
    // The stage is constructed from this object. Declared before mStage, it is also destroyed
    // after it.
    std::unique_ptr<cBgDatabase> mStageDatabase;
    std::unique_ptr<tBg> mStage;
    std::vector<std::string> mTickets;
};

}  // namespace yoha::test
