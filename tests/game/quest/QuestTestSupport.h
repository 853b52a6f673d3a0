#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "items/cSpecDb.h"
#include "quest/cQuest.h"
#include "quest/cQuestInfo.h"
#include "quest/cResourceCsvQuest.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"

namespace yoha::test {

// A game state with the main owner's quest table, quest scripts assembled from text, three
// event flags and a few item entries (Wood and Stone materials, Fish a food, Stew and Tea
// dishes with the cooking flags Hot and Holland).
class QuestFixture : public SpecFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }

    void SetUp() override {
        SpecFixture::SetUp();
        scriptTrace().clear();
        scriptHook() = nullptr;
        mFile->addReadCallback(new cFileReadCbCsvQuest());
        resident("Param/Game/Quest/Main.csvq", csvTable({"Key", "Japanese", "English"}, mainRows()));
        for (const char* key : {"Q_Cove", "Q_Rice"}) loadScript(path(key), loopingScript(1));
        resident("Param/Game/EventFlag.csv",
                 flagTable({"Lamp,bool,0,1,-", "Count,s32,0,5,-", "Ratio,f32,0,1,-"}));
        makeSpec().setup();
        mEvent = mSpec->getEvent();
        mDb = mSpec->getDb();
        mWood = entry(0, "Wood");
        mStone = entry(0, "Stone");
        mFish = entry(1, "Fish");
        mStew = entry(2, "Stew");
        mTea = entry(2, "Tea");
        static_cast<cCookingDatabase*>(mStew)->mCookingFlags = cCookingDatabase::FLAG_HOT;
        static_cast<cCookingDatabase*>(mTea)->mCookingFlags = cCookingDatabase::FLAG_HOLLAND;
    }
    void TearDown() override {
        scriptHook() = nullptr;
        SpecFixture::TearDown();
    }

    // The rows of "Main.csvq"; tests that need other rows write their own table.
    virtual std::vector<std::vector<std::string>> mainRows() const {
        return {{"Q_Cove", "J-Cove", "Cove"},
                {"Q_Cove-0a-Item Wood", "J ~Item~", "Bring ~Item~"},
                {"Q_Rice", "J-Rice", "Rice"}};
    }

    static std::string path(const std::string& key) { return "Script/quest/Main/" + key + ".vxs"; }
    // A script that calls the hook with the tag every frame and never ends by itself.
    static std::string loopingScript(int tag) {
        return ".script 1 0 4\ntop: 63.3 b2=" + std::to_string(tag) + "\n 1.0 n16=1\n 2.0 @top\n";
    }
    void loadScript(const std::string& file, const std::string& text) {
        const std::vector<uint8_t> image = assembleScript(text);
        resident(file, std::string(image.begin(), image.end()));
    }

    // A registered entry named "J-<code>" in Japanese and "<code>" in English.
    iDatabase* entry(uint8_t category, const std::string& code) {
        iDatabase* made = mDb->registDatabase(makeDatabaseEntry(category, code, mRow++));
        made->mName[0] = "J-" + code;
        made->mName[1] = code;
        return made;
    }
    // Units carried in the inventory.
    void carry(const iDatabase* item, int32_t count) {
        mDb->insertItem(std::make_unique<cDbItem>(item, mDb->newHandle(), count));
    }
    // Units of a food stored in the granary.
    void store(const iDatabase* food, int32_t count) {
        auto stack = std::make_unique<cReserveFood>(food, mDb->newHandle());
        stack->setCount(count);
        mDb->insertGranary(std::move(stack));
    }

    // A shown quest of the table, started from its script.
    cQuest* start(const std::string& key, bool shown = true) {
        cQuest* quest = mEvent->startQuest(path(key), shown);
        EXPECT_NE(quest, nullptr) << key;
        return quest;
    }
    // The display's queued and pending events, in order; both are emptied.
    std::vector<QUEST_INFO_EVENT_T> takeEvents() {
        cQuestInfo& info = mEvent->getQuestInfo();
        info.movePendingEvents();
        std::vector<QUEST_INFO_EVENT_T> events = std::move(info.mQueue);
        info.mQueue.clear();
        return events;
    }

    cSpecEvent* mEvent = nullptr;
    cSpecDb* mDb = nullptr;
    iDatabase* mWood = nullptr;
    iDatabase* mStone = nullptr;
    iDatabase* mFish = nullptr;
    iDatabase* mStew = nullptr;
    iDatabase* mTea = nullptr;
    uint16_t mRow = 0;
};

}  // namespace yoha::test
