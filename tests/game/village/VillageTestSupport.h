#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file/GameReadCallbacks.h"
#include "flow/cCollectPlaceData.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "game/file/GameTableSupport.h"
#include "game/stage/StageTestSupport.h"
#include "game/state/GameSaveTestSupport.h"
#include "stage/sBg.h"
#include "stage/tBgHomeOut.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "table/cPetJsonWriter.h"
#include "village/cSpecNpc.h"

namespace yoha::test {

// A schedule row with one place (100 percent) on a stage; the conditions' cells are lists of
// lines ("-" for none).
inline std::vector<std::string> scheduleRow(const std::string& name, const std::string& stage,
                                            const std::string& time, const std::string& members = "-",
                                            const std::string& flags = "Idle", const std::string& any = "-",
                                            const std::string& all = "-", const std::string& none = "-",
                                            const std::string& notAll = "-") {
    return {name, stage, "1 2 3", "0.5", "0", "1", "100", time, members, any, all, none, notAll, flags};
}

// A game state of a village: the nine villagers' schedule tables (each an idle row at home
// unless a test gives its own rows), the event flags their rows and the sheds test, the two
// message tables, the world-map landmarks "Home" (stage "Home_Spring"), "Mori" (stage
// "Mori_1") and the collecting place "Field" (60-minute sections), and the pets' spots of the
// tools' Pet.json writer. Saves go through the game's save manager.
class VillagersFixture : public GameSaveFixtureOf<SpecFixture> {
protected:
    inline static const std::vector<std::string> kScheduleHeader = {"Name", "Bg",   "Pos",    "Rot",    "Col",
                                                                    "Anm",  "Per",  "Time",   "Member", "Any",
                                                                    "All",  "None", "NotAll", "Flag"};

    void SetUp() override {
        GameSaveFixtureOf<SpecFixture>::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        mBg = std::make_unique<sBg>();
        resident("Text/Game.csvtxt",
                 csvTable({"Key", "Japanese", "English"},
                          {{"Quest_NextError_Member", "~Quest~: ~Member~ busy", "~Quest~: ~Member~ busy"}}));
        resident("Text/Tanbo/Tanbo.csvtxt",
                 csvTable({"Key", "Japanese", "English"},
                          {{"Aigamo_New", "New ducks", "New ducks"},
                           {"Aigamo_New_Change", "Ducks changed", "Ducks changed"}}));
        resident("Param/Game/EventFlag.csv",
                 flagTable({"FreePlay,bool,0,1,-", "499_Sub_Diveriv_Kachikugoya,bool,0,1,-",
                            "Home_Level,s32,0,0,-", "699_Repair_Kachiku,bool,0,1,-",
                            "699_Sub_Diveriv_Ushi,s32,0,0,-", "699_Sub_Diveriv_Ushi_End,bool,0,1,-",
                            "V_Away,bool,0,1,-", "V_Trip,bool,0,1,-", "V_Other,bool,0,1,-",
                            "707_Hoshidama,bool,0,1,-"}));
        mLandmarks = buildTable<cResourceCsvWMLandmark>(
            "Code,Type\rHome,Home\rMori,DungeonMain\rField,Collect\r", "Param/Game/WorldmapLandmark.csvwl");
        mBg->setWorldmapLandmarks(mLandmarks.get());
        addStage("Home_Spring", "Home");
        addStage("Mori_1", "Mori");
        auto field = std::make_unique<cCollectPlaceData>();
        field->mName = "Field";
        field->mHash = Vx::hashString("Field");
        field->mValue1 = 60;
        mBg->addCollectPlace(std::move(field));
        cSpecNpcPet::clearKinds();
        picojson::value pets;
        ASSERT_TRUE(picojson::parse(pets, tools::cPetJsonWriter::village().write()).empty());
        const picojson::array& elements = pets.get<picojson::object>().at("-").get<picojson::array>();
        for (size_t k = 0; k < elements.size(); ++k)
            cSpecNpcPet::setupKind(k, elements[k].get<picojson::object>());
    }
    void TearDown() override {
        if (mBg) mBg->killTasks();
        mStage.reset();
        mBg.reset();
        cSpecNpcPet::clearKinds();
        GameSaveFixtureOf<SpecFixture>::TearDown();
    }

    void addStage(const std::string& name, const std::string& placeName) {
        std::unique_ptr<cBgDatabase> stage = makeStageDatabase(name);
        stage->mPlaceName = placeName;
        mBg->addDatabase(std::move(stage));
    }

    // Writes the schedule tables (mSchedules by villager, else one idle row at home) and
    // sets a game state up on them at the time slot, on a spring morning of year 1.
    void makeState(uint8_t slot = 1) {
        for (uint8_t i = 0; i < cSpecNpc::kPeopleCount; ++i) {
            const auto rows = mSchedules.find(i);
            const std::vector<std::vector<std::string>> table =
                rows != mSchedules.end()
                    ? rows->second
                    : std::vector<std::vector<std::string>>{scheduleRow("Home", "Home_Spring", "*All")};
            resident(std::string("Param/Game/Schedule/") + cSpecNpc::kPeopleNames[i] + ".csvns",
                     csvTable(kScheduleHeader, table));
        }
        freshState(slot);
    }
    // A new game state on the tables already written, as a loaded game starts from.
    void freshState(uint8_t slot = 1) {
        mSpec.reset();
        makeSpec();
        mSpec->getDate()->mDate.set(1, 0, 0, 9.0f);
        mSpec->getDate()->mTimeRangeKind = slot;
        mSpec->getDate()->mSunDirection = Vx::Vec3{0.0f, 1.0f, 0.0f};
        mSpec->setup();
    }
    void saveAndLoad() {
        mSave->saveGame(1, false, 0.0f);
        drain();
        restartSave();
        mSave->readGameSlots({1}, true);
        drain();
        ASSERT_NE(mSave->getGameData(1), nullptr);
        const uint8_t slot = mSpec->getDate()->mTimeRangeKind;
        freshState(slot);
        ASSERT_TRUE(mSave->loadGame(1));
    }

    // The village outdoor stage becomes the current stage.
    tBgHomeOut& showVillage() {
        mBg->killTasks();
        mStage.reset();
        mStageDatabase = makeStageDatabase("Home_Spring");
        mStage = std::make_unique<tBgHomeOut>(*mStageDatabase);
        mBg->addTask(mStage.get());
        return *mStage;
    }

    cSpecNpc& npc() { return *mSpec->getNpc(); }
    cSpecEvent& event() { return *mSpec->getEvent(); }
    cSpecDate& date() { return *mSpec->getDate(); }
    // The name of a villager's current row, "-" without one.
    std::string rowOf(uint8_t villager) {
        const cResourceCsvNpcScheduleData* row = npc().mPeoples[villager].mpCurrentRow;
        return row ? row->mName : "-";
    }
    // The number of times a text occurs in the log since the mark.
    size_t countSinceMark(const std::string& text) const {
        const std::string lines = logSinceMark();
        size_t count = 0;
        for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1)) ++count;
        return count;
    }
    uint32_t freeMask() {
        uint32_t mask = 0;
        for (const cSpecNpcPeople& people : npc().mPeoples)
            mask |= people.isFree() ? 1u << people.mIndex : 0u;
        return mask;
    }

    std::map<uint8_t, std::vector<std::vector<std::string>>> mSchedules;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<cResourceCsvWMLandmark> mLandmarks;
    std::unique_ptr<cBgDatabase> mStageDatabase;
    std::unique_ptr<tBgHomeOut> mStage;
};

}  // namespace yoha::test
