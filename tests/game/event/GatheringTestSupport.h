/*
 * Builds the managers, player and stage object needed to test looting, and takes them down again
 * for each test. SetUp() goes from game state, tasks and effects through characters and HUD to the
 * stage, and ends with an event bound to the stage object. Tests fill that event, queue their
 * draws in mInts, and read the outcome from item counts, live effect ids and running discovery
 * scripts. Many members are plain pointers into objects owned by a manager, so the order in
 * TearDown() matters.
 */
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "combat/sPhysics.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/BarePlayer.h"
#include "game/event/EventTestSupport.h"
#include "game/hud/HudTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "items/cEnchantDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "particle/sEffect.h"
#include "script/tScriptCmd.h"
#include "stage/cBgObjectModel.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {

// The world of a looted stage object: a game state with the items "Ore" (a mined material),
// "Herb" (a plant) and "Wood", the heroine, both effect managers, the game HUD with the
// discovery script, and the stage "Quarry" holding one model object ("Model/Bg/Rock.zkmdl",
// already updated once) whose event the tests fill. Random draws come from queues (the lower
// bound when a queue is empty).
class GatheringFixture : public SpecFixture {
protected:
    static constexpr const char* kRock = "Model/Bg/Rock.zkmdl";

    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
        // The setting is global and outlives the test, so its old value is kept for TearDown() to
        // restore.
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mTasks = std::make_unique<Vx::sTask>(1);
        // This manager holds the live groups that effectIds() reads, while the game's manager
        // below takes the resources added by addEffect().
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGameEffect = std::make_unique<::sEffect>();
        mPhysics = std::make_unique<::sPhysics>();
        mPhysics->rebuildWorld();
        mCharacters = std::make_unique<sCharacter>();
        mPlayer = std::make_unique<BarePlayer<tPlayer>>();
        // The player shares the game state's character record, the same one giveEnchant() changes.
        mPlayer->mSpec = mSpec->getCharacter();
        // The team gets a plain pointer; the fixture keeps ownership and must erase the entry
        // before the player is destroyed.
        mCharacters->getTeam(0).add(mPlayer.get());
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        const std::string script = cSpecDb::kDiscoveryScript;
        const std::vector<uint8_t> image = idleScriptImage();
        resident(script, std::string(image.begin(), image.end()));
        // Both the script and the list naming it have to be in place before setup() runs.
        writeData(::sHud::kObjectListPath, "{\"HudScript\":[\"" + script + "\"]}");
        mHud->setup();

        // The icon numbers differ so that a test can tell from the icon which item is meant. Wood
        // has no flags and so is neither mined nor a plant.
        mOre = addMaterial("Ore", cMaterialDatabase::FLAG_MINE, 11);
        mHerb = addMaterial("Herb", cMaterialDatabase::FLAG_HERB, 12);
        mWood = addMaterial("Wood", 0, 13);

        mEvents = std::make_unique<sEvent>();
        mBg = std::make_unique<sBg>();
        // Made before the stage, which is constructed from a reference to it. TearDown() does not
        // reset it, so it goes with the fixture's members, after mBg.
        mStageDatabase = makeStageDatabase("Quarry");
        // Handed to mBg as a task on the next line; the fixture never deletes it and mStage only
        // observes it.
        mStage = new tBg(*mStageDatabase);
        mBg->addTask(mStage);
        // The cast is unchecked and relies on KIND_MODEL creating a cBgObjectModel.
        mObject = static_cast<cBgObjectModel*>(
            mStage->addObject(iBgObject::create(*mStage, iBgObject::KIND_MODEL)));
        mObject->mModelHash = Vx::hashPath(kRock);
        mObject->setState(iBgObject::STATE_UPDATED);
        mObject->mPosition = Vx::Vec3(100.0f, 0.0f, 0.0f);
        // Must follow the change of position, so that the matrix the event is bound to reflects x
        // = 100.
        mObject->updateTransform();
        mEvent = std::make_unique<cEventObject>(mObject, cEventObject::OWNER_BG);
        // Binds to the address of a matrix inside mObject, so the event must not be used once the
        // stage is gone.
        mEvent->bindToMatrix(&mObject->mMatrix);
    }
    void TearDown() override {
        // Goes first because it refers to mObject and its matrix, which belong to the stage killed
        // next.
        mEvent.reset();
        mBg->killTasks();
        mBg.reset();
        mEvents.reset();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        // Takes the plain pointer out of the team while both the team and the player still exist.
        mCharacters->getTeam(0).erase(mPlayer.get());
        mCharacters.reset();
        mPlayer.reset();
        // Remaining tasks are killed while the physics and effect managers still exist.
        mTasks->killAll();
        mTasks.reset();
        mPhysics.reset();
        mGameEffect.reset();
        mEffects.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        SpecFixture::TearDown();
    }

    // The database takes ownership of the entry, and the returned pointer is for looking only.
    // Tests pass it to countOf().
    cMaterialDatabase* addMaterial(const char* code, uint8_t flags, uint32_t icon) {
        auto entry = std::make_unique<cMaterialDatabase>(code, 0);
        entry->mFlags = flags;
        entry->mIconTexture = icon;
        return static_cast<cMaterialDatabase*>(mSpec->getDb()->registDatabase(std::move(entry)));
    }
    // An enchant on the heroine's active list.
    void giveEnchant(const char* name, int32_t level) {
        auto enchant = std::make_unique<cEnchantDatabase>(name, 0);
        enchant->setLevelValues({0});
        // Registered before the passive list is updated, because the passive record names the
        // enchant only by the hash of its name.
        mSpec->getDb()->registDatabase(std::move(enchant));
        PASSIVE_ENCHANT_T passive;
        passive.mEnchant = {Vx::hashString(name), 1, level, 5, 0};
        mSpec->getCharacter()->mPassiveEnchants.push_back(passive);
        // Run after the push, so that the new record is taken into account.
        mSpec->getCharacter()->updatePassiveEnchants();
    }
    // An effect whose groups carry the id in their header.
    void addEffect(const std::string& path, int32_t id) {
        auto chain = makeEffect({{}});
        Vx::EFT_GROUP_T header;
        // Comes before the id is set, as defaults applied afterwards could overwrite it.
        header.setDefaults();
        header.mGroupId = id;
        chain->setHeader(&header);
        mGameEffect->addResource(Vx::hashString(path), std::move(chain));
    }
    // The header ids of the live effect groups.
    std::vector<int32_t> effectIds() const {
        std::vector<int32_t> ids;
        for (const Vx::cEftGroup* group : mEffects->getGroups()) {
            // A killed group can still be in the manager's list, so it is skipped here.
            if (!group->isKilled()) ids.push_back(group->mHeader.mGroupId);
        }
        return ids;
    }
    // Queued values are returned as they are, without a check against the bounds. With mInts
    // holding only 7, drawInt(1, 3) gives 7 and the next such call gives 1.
    int32_t drawInt(int32_t a, int32_t b) {
        (void)b;
        if (mInts.empty()) return a;
        const int32_t value = mInts.front();
        mInts.pop_front();
        return value;
    }
    // The discovery scripts started so far, and the first of them.
    size_t discoveryCount() const { return mHud->getRunningCount(); }
    tScriptCmdHud* firstDiscovery() const { return mHud->findScript("ItemDiscovery.vxs"); }
    int32_t countOf(const iDatabase* entry) const { return mSpec->getDb()->getItemCount(entry); }

    bool mToolMode = false;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffect;
    std::unique_ptr<::sPhysics> mPhysics;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<BarePlayer<tPlayer>> mPlayer;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<cBgDatabase> mStageDatabase;
    // Valid only until mBg kills its tasks in TearDown(); the same goes for mObject, which was
    // added to this stage.
    tBg* mStage = nullptr;
    cBgObjectModel* mObject = nullptr;
    std::unique_ptr<cEventObject> mEvent;
    cMaterialDatabase* mOre = nullptr;
    cMaterialDatabase* mHerb = nullptr;
    cMaterialDatabase* mWood = nullptr;
    // Taken from the front, so tests push values in the order the code under test draws them.
    std::deque<int32_t> mInts;
};

}  // namespace yoha::test
