#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/sPhysics.h"
#include "event/cEvComScript.h"
#include "event/sEvent.h"
#include "file/cResourceCsv.h"
#include "flow/sAction.h"
#include "game/state/SpecTestSupport.h"
#include "script/tScriptCmd.h"
#include "state/cSpecEvent.h"
#ifdef YOHA_TEST_HAS_TOOLS
#include "archive/cArchiveWriter.h"
#include "script/VxsAssembler.h"
#define YOHA_STAGE_TEST_TOOLS 1
#endif
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "system/sTask.h"

namespace yoha::test {

// A player character without data: team 0, one life whose HP the test sets.
class StagePlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

inline bool hasText(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Fixture stages for the in-game process: "Home" (and its repaired variant) in the home
// region, "Dungeon" with locators "A" and "B" and its own script, each with a small archive so
// that its reads succeed; a task scheduler, a physics world, the character and event managers
// and an sAction that is not created (its stage is the one under test). Without the tools (the
// threading build) the archives are left out and their reads fail, which changes no count.
class ActionStageFixture : public SpecFixture {
protected:
    static constexpr const char* kDungeonScript = "Script/stage/Dungeon.vxs";

    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
        mBg = std::make_unique<sBg>();
        mTasks = std::make_unique<Vx::sTask>(1);
        mPause = std::make_unique<Vx::sPause>();
        mPhysics = std::make_unique<Vx::sPhysics>();
        mPhysics->rebuildWorld();
        mCharacters = std::make_unique<sCharacter>();
        mEvents = std::make_unique<sEvent>();
        writeArchive("Bg_Common.arc");
    }
    void TearDown() override {
        if (mFile) mFile->waitIdle();
        mAction.reset();
        mBg->killTasks();
        mTasks->updateFrame();
        mEvents.reset();
        mCharacters.reset();
        mPlayers.clear();
        mTasks.reset();
        mPhysics.reset();
        mPause.reset();
        mBg.reset();
        SpecFixture::TearDown();
    }

    // An archive holding one small member, so that reading it succeeds.
    void writeArchive(const std::string& path) const {
#ifdef YOHA_STAGE_TEST_TOOLS
        tools::cArchiveWriter writer;
        writer.add(path + ".txt", std::string_view("x"));
        const std::vector<uint8_t> bytes = writer.build();
        writeData(path, std::string(bytes.begin(), bytes.end()));
#else
        (void)path;
#endif
    }
    // The game state's event flags from rows "Name,Type,Default,Target,Scenario".
    void setFlags(const std::vector<std::string>& rows) {
        resident("Param/Game/EventFlag.csv", flagTable(rows));
        const Vx::cFileContents* entry = mFile->find("Param/Game/EventFlag.csv");
        ASSERT_NE(entry, nullptr);
        mSpec->getEvent()->setupEventFlags(*entry->getResource<Vx::cResourceCsv>());
    }

    // A stage of the database with its ex-archive written.
    cBgDatabase& addTestStage(const std::string& name, const std::string& region, uint32_t flags = 0,
                              const std::string& script = {}, const std::vector<std::string>& locators = {}) {
        auto entry = std::make_unique<cBgDatabase>();
        entry->mName = name;
        entry->mNameHash = Vx::hashString(name);
        entry->mRegion = region;
        entry->mRegionHash = Vx::hashString(region);
        entry->mStageFlags = flags;
        entry->mStageScript = script;
        for (const std::string& locator : locators) {
            cBgDatabase::LOCATOR_T spot;
            spot.mName = locator;
            entry->mLocators[Vx::hashString(locator)] = spot;
        }
        writeArchive(entry->getExArchivePath());
        cBgDatabase& stage = *entry;
        mBg->addDatabase(std::move(entry));
        return stage;
    }
    void addStages() {
        addTestStage("Home", "Home");
        addTestStage("Home_Repair", "Home");
        addTestStage("Dungeon", "Field", cBgDatabase::FLAG_3D_MOVE | 0x100, kDungeonScript, {"A", "B"});
    }
    static void SetUpTestSuite() {
        tScriptCmd::registerCommands();
    }
#ifdef YOHA_STAGE_TEST_TOOLS
    // Writes and reads a script made by the assembler.
    void loadScript(const std::string& path, const std::string& source) {
        const std::vector<uint8_t> image = tools::assembleVxs(source).mImage;
        ASSERT_FALSE(image.empty()) << source;
        writeData(path, std::string(image.begin(), image.end()));
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
#endif

    sAction& action() {
        if (!mAction) mAction = std::make_unique<sAction>();
        return *mAction;
    }
    cStage& stage() {
        return action().mStage;
    }
    cBgDatabase& db(const char* name) {
        return *mBg->getDatabaseByName(name);
    }
    // The player in team 0 with one life of hp out of maximum.
    StagePlayer& addPlayer(float hp = 100.0f, float maximum = 100.0f) {
        mPlayers.push_back(std::make_unique<StagePlayer>());
        StagePlayer& player = *mPlayers.back();
        iChrLife& life = *player.getMainLife();
        *life.mpHpMax = static_cast<uint32_t>(maximum);
        *life.mpHp = hp;
        mCharacters->getTeam(0).add(&player);
        return player;
    }

    std::unique_ptr<sBg> mBg;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sPause> mPause;
    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<sAction> mAction;
    std::vector<std::unique_ptr<StagePlayer>> mPlayers;
};

}  // namespace yoha::test
