/*
 * Drives the placing, clearing and refreshing of village characters against a character manager
 * filled from records written at set-up. The first fixture builds the scheduler, collision,
 * manager and a running stage in that order, and its tests call the deploy functions directly,
 * then look at position, mode, colour and the removal queue. A recording stage and a recording
 * script stand in for the real receivers, so the tests can see when a call arrived and what it
 * carried. The second fixture adds models, dinner placement data and effects, and lets an
 * assembled script drive the same village through the scheduler's frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VillageTestSupport.h"
#include "character/cChrAi.h"
#include "character/cChrSpeak.h"
#include "character/cChrTarget.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPreProcess.h"
#include "collision/sCollision.h"
#include "effect/sEffect.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/CharacterTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "items/cCookingDatabase.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "support/ModelFixtures.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "table/cDinnerJsonWriter.h"
#include "village/cDinner.h"
#include "village/cSpecFood.h"

namespace yoha::test {
namespace {

// A stage task that notes what the village looked like when the stage placed its own animals.
class RecordingStage : public tBg {
public:
    explicit RecordingStage(cBgDatabase& database) : tBg(database) {}
    // The flags are sampled at the moment of the call, so they show what had been done before the
    // stage's turn and not how the village ended up. A later call overwrites them, while the call
    // count adds up.
    void placeAnimals() override {
        ++mCalls;
        const sCharacter* characters = sCharacter::get();
        mVillagerThere = characters && characters->findCharacterNamed("Yohamon", true) != nullptr;
        mPetThere = characters && characters->findCharacterNamed("Inu", true) != nullptr;
        mAnimalThere = characters && characters->findCharacterNamed("Tanuki", true) != nullptr;
        const tCharacter* heroine = characters ? characters->findCharacterNamed("Yorune", true) : nullptr;
        // True only while the pending id is still the heroine's own; once her idle has been reset
        // the pending id is 0 and this turns false.
        mHeroineWaited = heroine && cSpecNpc::getPlayerIdlePending() == heroine->getId();
    }
    int mCalls = 0;
    bool mVillagerThere = false;
    bool mPetThere = false;
    bool mAnimalThere = false;
    bool mHeroineWaited = false;
};

// A script that keeps the character messages it is sent.
class MessageRecorder : public tScriptCmd {
public:
    MessageRecorder() : tScriptCmd(nullptr, 0, "Recorder", nullptr) {}
    // The downcast is unchecked, so a recorder may only be sent character script messages. Kinds
    // and ids are pushed together and stay index-aligned: entry n of one belongs to entry n of the
    // other.
    void receiveMessage(const Vx::TASK_MESSAGE_T& message) override {
        const auto& sent = static_cast<const tCharacter::SCRIPT_MESSAGE_T&>(message);
        mKinds.push_back(sent.kind());
        mIds.push_back(sent.ids());
    }
    std::vector<int32_t> mKinds;
    std::vector<std::vector<uint32_t>> mIds;
};

// The village with a character manager: one record per villager (Zuro with two colours,
// Dorad's colour archive missing), the pets "Inu" and "Neko" in five colours, the pen animals
// "Kamo" and "Ushi", a script animal "Tanuki" and the heroine "Yorune". The running stage is
// "Home_Spring", whose alternates are "Home" and "Home_Repair".
class VillageDeployTest : public VillagersFixture {
protected:
    void SetUp() override {
        VillagersFixture::SetUp();
        // The tool mode is a process-wide setting, so its former value is kept here for TearDown
        // to put back.
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mTasks = std::make_unique<Vx::sTask>(1);
        mTasks->setSingleTask(true);
        mCollision = std::make_unique<Vx::sCollision>();
        const WriteData write = [this](const std::string& path, const std::string& bytes) {
            writeData(path, bytes);
        };
        std::vector<std::string> list;
        for (uint8_t i = 0; i < cSpecNpc::kPeopleCount; ++i) {
            const std::string name = cSpecNpc::kPeopleNames[i];
            if (name == "Dorad") {
                // The colour's archive is named but never written.
                tools::CharacterFileDesc desc = simpleCharacter(name, 0);
                // The list entry comes from writing the record with no colour; the description
                // then gains its one colour resource and is written out again with it.
                list.push_back(writeCharacter(write, "NPC", name, desc));
                desc.mResources.push_back({{{"ArchivePath", "Character/Dorad/Color00.arc"}}, {}});
                writeData("Character/NPC/Dorad.json", tools::writeCharacterFile(desc));
                continue;
            }
            // Colour indices start at 0, so Zuro's two colours allow 0 and 1 while the other
            // villagers have only 0. The spawn failure cases rely on exactly these limits.
            list.push_back(writeCharacter(write, "NPC", name, simpleCharacter(name, name == "Zuro" ? 2 : 1)));
        }
        for (const char* name : {"Inu", "Neko"})
            list.push_back(writeCharacter(write, "Animal", name, simpleCharacter(name, 5)));
        for (const char* name : {"Kamo", "Ushi", "Tanuki"})
            list.push_back(writeCharacter(write, "Animal", name, simpleCharacter(name, 1)));
        list.push_back(writeCharacter(write, "PC", "Yorune", simpleCharacter("Yorune", 4)));
        writeCharacterList(write, list);
        // The manager is set up only after the records and their list are written, since that is
        // the data its database is to be filled from.
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        // The removal list lives in the pre-process task, as the in-game process sets it up.
        auto* pre = new tChrPreProcess();
        ASSERT_TRUE(mTasks->add(pre, tChrPreProcess::kTaskList));
        // The manager gets a plain pointer to the task the scheduler already holds; removals()
        // casts this same pointer back to its real type.
        mCharacters->mPreProcess = pre;
        // Comes last because a stage task needs the scheduler, and the tests expect a running
        // stage from their first line.
        runStage("Home_Spring");
    }
    void TearDown() override {
        // The pending id is static and would outlive the fixture, so a test that leaves it set
        // must not hand it to the next one.
        cSpecNpc::setPlayerIdlePending(0);
        if (mBg) mBg->killTasks();
        mCharacters.reset();
        // The scheduler deletes the stage tasks it was given.
        mTasks.reset();
        // Stage tasks were built on references to these databases, so the databases go only after
        // the scheduler has deleted the tasks.
        mRunningDatabases.clear();
        mCollision.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        VillagersFixture::TearDown();
    }

    // The stage becomes the running one; the scheduler owns its task.
    RecordingStage& runStage(const std::string& name) {
        // The previous stage's tasks are killed first, but its database stays in the vector until
        // teardown, because the scheduler may still hold the killed task.
        mBg->killTasks();
        // The vector stores pointers, so when it grows the databases themselves keep their
        // addresses and earlier stages' references remain valid. The local reference to the
        // element holds only until the next emplace_back.
        std::unique_ptr<cBgDatabase>& database = mRunningDatabases.emplace_back(makeStageDatabase(name));
        // The base name is what precedes the last underscore: "Home_Spring" gives "Home" and
        // "Home_Repair", "Mori_1" gives "Mori" and "Mori_Repair". A name without an underscore,
        // such as "Home", is its own base.
        const size_t cut = name.rfind('_');
        const std::string base = cut == std::string::npos ? name : name.substr(0, cut);
        database->mHomeBaseHash = Vx::hashString(base);
        database->mRepairHash = Vx::hashString(base + "_Repair");
        auto* stage = new RecordingStage(*database);
        mBg->addTask(stage);
        return *stage;
    }
    tCharacter* find(const char* name) const { return mCharacters->findCharacterNamed(name, true); }
    // Asks for the match at index 0, 1, 2 and so on until none is returned. With two characters of
    // the name, indices 0 and 1 are found and 2 is not, so the result is 2.
    size_t count(const char* name) const {
        size_t n = 0;
        while (mCharacters->findCharacterNamed(name, true, static_cast<uint8_t>(n))) ++n;
        return n;
    }
    // Goes straight to the manager and skips every deploy rule, which lets a test start with
    // characters that are already there.
    tCharacter* makeCharacter(const char* name, uint8_t colour = 0) {
        cChrCreateParamEnemy param(0, name);
        param.mColor = colour;
        return mCharacters->createCharacterInstance(param);
    }
    tChrPreProcess& removals() { return *static_cast<tChrPreProcess*>(mCharacters->mPreProcess); }
    // Finds out by trying: it cancels the character's removal and sees whether the queue's count
    // changed. If it did, the request is made again, so asking does not rescue the character.
    bool queuedForRemoval(const tCharacter& character) {
        const size_t before = removals().getQueuedCount();
        removals().cancelRemove(character.getId());
        const bool queued = removals().getQueuedCount() != before;
        if (queued) removals().requestRemove(character.getId());
        return queued;
    }

    bool mToolMode = false;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<sCharacter> mCharacters;
    std::vector<std::unique_ptr<cBgDatabase>> mRunningDatabases;
};

// On "Home_Spring" a villager's row counts when it names that stage, its base "Home" or
// "Home_Repair". Villager 2's "Mori_1" is none of these and gives no character.
TEST_F(VillageDeployTest, VillagersStandAtTheirPlacesOnTheRunningStageOrItsAlternates) {
    mSchedules[0] = {scheduleRow("Home", "Home", "*All")};
    mSchedules[1] = {scheduleRow("Repair", "Home_Repair", "*All")};
    mSchedules[2] = {scheduleRow("Woods", "Mori_1", "*All")};
    mSchedules[5] = {scheduleRow("Home", "Home_Spring", "*All")};
    makeState(1);
    mark();
    std::vector<tCharacter*> placed;
    // Villagers are deployed in index order, so placed[i] belongs to villager i. Those without a
    // row here are deployed too.
    for (cSpecNpcPeople& people : npc().mPeoples) placed.push_back(people.deploy(nullptr));
    EXPECT_NE(placed[0], nullptr) << "the base stage";
    EXPECT_NE(placed[1], nullptr) << "the repair stage";
    EXPECT_EQ(placed[2], nullptr) << "another stage";
    ASSERT_NE(placed[5], nullptr);
    EXPECT_EQ(placed[5]->getName(), "Zuro");
    EXPECT_EQ(placed[5]->getPosition().x, 1.0f);
    EXPECT_EQ(placed[5]->getPosition().z, 3.0f);
    EXPECT_EQ(placed[5]->mAngle.y, 0.5f);
    // The colour is compared in the low four bits only; the upper bits of mColor are left out of
    // the check.
    EXPECT_EQ(placed[5]->mColor & 0x0F, 0);
    EXPECT_EQ(find("Duvad"), nullptr);
    // Dorad's colour archive is missing: the character is still made.
    EXPECT_NE(placed[7], nullptr);

    // Placed again: the same character moves, nothing new is made; Zuro's colour follows the
    // "707_Hoshidama" flag once made anew.
    placed[0]->setPosition(Vx::Vec3(50, 0, 50));
    // He was moved to 50 beforehand, so an x of 1 shows that deploying wrote the position again
    // and did not merely find him where he stood.
    EXPECT_EQ(npc().mPeoples[0].deploy(nullptr), placed[0]);
    EXPECT_EQ(placed[0]->getPosition().x, 1.0f);
    EXPECT_EQ(count("Yohamon"), 1u);
}

TEST_F(VillageDeployTest, ZuroWearsTheHoshidamaColour) {
    mSchedules[5] = {scheduleRow("Home", "Home_Spring", "*All")};
    makeState(1);
    // The flag has to be set before the deploy that makes him, since the colour is chosen at
    // creation and moving an existing character does not change it.
    event().setFlagByName("707_Hoshidama", true);
    tCharacter* zuro = npc().mPeoples[5].deploy(nullptr);
    ASSERT_NE(zuro, nullptr);
    EXPECT_EQ(zuro->mColor & 0x0F, 1);
}

TEST_F(VillageDeployTest, AwayVillagersAreDeletedForTheirEventOrSentAway) {
    // A made-up address serves as the event's identity. No script object stands behind it, so it
    // is good for comparing and must not be dereferenced.
    tScriptCmd* event = reinterpret_cast<tScriptCmd*>(0x1000);
    mSchedules[0] = {scheduleRow("Woods", "Mori_1", "*All")};
    mSchedules[1] = {scheduleRow("Woods", "Mori_1", "*All")};
    mSchedules[2] = {scheduleRow("Woods", "Mori_1", "*All")};
    makeState(1);
    // Three outcomes are set up, all with rows on another stage: a character tied to the calling
    // event is queued for removal, one without that tie gets mode 2 in its low four bits, and one
    // in mode 0x13 is left untouched.
    tCharacter* ownedByEvent = makeCharacter("Yohamon");
    cSpecNpc::setStageEventContext(ownedByEvent->getId(), event);
    tCharacter* ownedByStage = makeCharacter("Dudavi");
    tCharacter* held = makeCharacter("Duvad");
    held->mPlayerMode = 0x13;

    EXPECT_EQ(npc().mPeoples[0].deploy(event), nullptr);
    EXPECT_EQ(npc().mPeoples[1].deploy(event), nullptr);
    EXPECT_EQ(npc().mPeoples[2].deploy(event), nullptr);
    EXPECT_TRUE(queuedForRemoval(*ownedByEvent));
    EXPECT_EQ(ownedByEvent->mPlayerMode & 0x0F, 0);
    EXPECT_FALSE(queuedForRemoval(*ownedByStage));
    EXPECT_EQ(ownedByStage->mPlayerMode & 0x0F, 2) << "sent away";
    EXPECT_EQ(held->mPlayerMode, 0x13) << "held stays held";

    // Back on its place's stage, a character queued for removal is kept.
    runStage("Mori_1");
    // No frame has run since the removal was requested, so the character still exists. Deploying
    // finds him again, takes him off the queue and returns the same pointer.
    EXPECT_EQ(npc().mPeoples[0].deploy(nullptr), ownedByEvent);
    EXPECT_FALSE(queuedForRemoval(*ownedByEvent));
}

TEST_F(VillageDeployTest, SpawnFailuresAreLoggedAndMakeNothing) {
    makeState(1);
    struct CASE {
        const char* mName;
        uint8_t mColour;
        const char* mLog;
    };
    // A colour must be below the record's colour count: Yohamon has one, so 1 is already too high,
    // and Zuro has two, so 2 is the first to fail.
    const CASE cases[] = {
        {"Nobody", 0, "cSpecNpcPeople::spawnCharacterInternal: Database not found Nobody"},
        {"Yohamon", 1, "cSpecNpcPeople::spawnCharacterInternal: Color variation overflow Yohamon:1"},
        {"Zuro", 2, "cSpecNpcPeople::spawnCharacterInternal: Color variation overflow Zuro:2"},
    };
    for (const CASE& c : cases) {
        // The log mark is moved for each case, so the count of 1 covers this request alone.
        mark();
        NPC_SPAWN_REQUEST_T request;
        request.mName = c.mName;
        request.mColorVariation = c.mColour;
        EXPECT_EQ(cSpecNpcPeople::spawnCharacterInternal(request), nullptr) << c.mName;
        EXPECT_EQ(countSinceMark(c.mLog), 1u) << logSinceMark();
        EXPECT_EQ(find(c.mName), nullptr);
    }
    // An existing character is only moved, with its animation stored.
    tCharacter* zuro = makeCharacter("Zuro", 1);
    NPC_SPAWN_REQUEST_T move;
    move.mpCharacter = zuro;
    move.mName = "Zuro";
    // Colour 0 is requested for a Zuro who already wears 1. The expectation that he keeps 1 shows
    // that a request with a character set ignores the colour.
    move.mColorVariation = 0;
    move.mPosition = Vx::Vec3(7, 0, 9);
    move.mRotation = 45.0f;
    move.mAnmNo = 241;
    EXPECT_EQ(cSpecNpcPeople::spawnCharacterInternal(move), zuro);
    EXPECT_EQ(zuro->getPosition().x, 7.0f);
    EXPECT_EQ(zuro->mAngle.y, 45.0f);
    EXPECT_EQ(zuro->mActionRequest.mAction, 241);
    EXPECT_EQ(zuro->mColor & 0x0F, 1);
    EXPECT_EQ(count("Zuro"), 1u);
}

TEST_F(VillageDeployTest, PetsNeedStateOneOnTheirSpotsStage) {
    makeState(1);
    // The writer's pets: by day on "Home", by night on "Home_Ima"; the running stage "Home"
    // (not an alternate of another stage for pets).
    runStage("Home");
    // A pet needs both the present state and a spot on the running stage. Pets 0 and 6 meet both
    // here, while pet 1 fails on its state alone.
    npc().mPets[0].mState = cSpecNpcPet::STATE_PRESENT;
    npc().mPets[1].mState = cSpecNpcPet::STATE_AWAY;
    npc().mPets[6].mState = cSpecNpcPet::STATE_PRESENT;
    tCharacter* dog = npc().mPets[0].deploy();
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->getName(), "Inu");
    EXPECT_EQ(dog->mColor & 0x0F, 0);
    EXPECT_EQ(dog->mActionRequest.mAction, 241) << "the day spot's Sit";
    EXPECT_EQ(npc().mPets[0].findCharacter(), dog);
    EXPECT_EQ(npc().mPets[1].deploy(), nullptr);
    tCharacter* cat = npc().mPets[6].deploy();
    ASSERT_NE(cat, nullptr);
    // There are five colours to a kind, so pet 6 is the second kind's colour 6 - 5 = 1, just as
    // pet 0 is the first kind's colour 0.
    EXPECT_EQ(cat->mColor & 0x0F, 1);

    // Away, or on another stage: the pet's character is sent away.
    npc().mPets[0].mState = cSpecNpcPet::STATE_AWAY;
    // Returning null does not mean the character is gone: the dog still exists and only its mode
    // has changed.
    EXPECT_EQ(npc().mPets[0].deploy(), nullptr);
    EXPECT_EQ(dog->mPlayerMode & 0x0F, 2);
    // Pet 6 is still in the present state, so the stage is the only reason for the refusal. A
    // villager's "Home" row would have been accepted here.
    runStage("Home_Spring");
    EXPECT_EQ(npc().mPets[6].deploy(), nullptr) << "a pet's spot names its stage exactly";
    EXPECT_EQ(cat->mPlayerMode & 0x0F, 2);
}

TEST_F(VillageDeployTest, PlacedAnimalsMoveOrAreMade) {
    makeState(1);
    PLACED_ANIMAL_T& record = npc().registPlacedAnimal("Tanuki", 0);
    // The record must be registered first, because the position, angle and animation are stored by
    // its hash. Spawning then works from the stored record.
    ASSERT_TRUE(npc().setPlacedAnimal(record.mHash, Vx::Vec3(3, 0, 4), 90.0f, 242));
    tCharacter* made = cSpecNpc::spawnPlacedAnimal(*npc().findPlacedAnimal(record.mHash));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPosition().x, 3.0f);
    EXPECT_EQ(made->mAngle.y, 90.0f);
    EXPECT_EQ(made->mActionRequest.mAction, 242);
    // An animation of -1 requests none, so the 242 stored by the first spawn stays in the action
    // request while the position still changes.
    npc().setPlacedAnimal(record.mHash, Vx::Vec3(-3, 0, -4), 0.0f, -1);
    EXPECT_EQ(cSpecNpc::spawnPlacedAnimal(*npc().findPlacedAnimal(record.mHash)), made);
    EXPECT_EQ(made->getPosition().x, -3.0f);
    EXPECT_EQ(made->mActionRequest.mAction, 242) << "no animation keeps the one asked before";
    EXPECT_EQ(count("Tanuki"), 1u);
    // An animal the database does not know.
    mark();
    // Registering accepts a name without a character record; the lack only shows on spawning,
    // which logs it and returns null.
    EXPECT_EQ(cSpecNpc::spawnPlacedAnimal(npc().registPlacedAnimal("Kappa", 0)), nullptr);
    EXPECT_EQ(countSinceMark("cSpecNpc::spawnPlacedAnimal: Database not found"), 1u);
}

// A placed animal takes the stage event its kind has on the running stage, made and moved
// alike; when moved, its AI script (not its own script) gets the command naming it alone.
TEST_F(VillageDeployTest, PlacedAnimalsTakeTheirStageEventAndTheirAiTheCommand) {
    makeState(1);
    // The script path follows from the stage folder and the animal: "Param/Bg/Home/Home_Spring"
    // with "Tanuki" leads to "Script/stage/Home/Home_Spring/Tanuki/Tanuki.vxs". The last database
    // in the vector is the running stage's.
    mRunningDatabases.back()->mFolder = "Param/Bg/Home/Home_Spring";
    const std::string path = "Script/stage/Home/Home_Spring/Tanuki/Tanuki.vxs";
    writeData(path, "x");
    // The file is read in before the spawn so that it is at hand when the stage event is looked
    // for. Its single byte is no real script, but it is enough for the event to be made.
    ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0);
    PLACED_ANIMAL_T& record = npc().registPlacedAnimal("Tanuki", 0);
    tCharacter* made = cSpecNpc::spawnPlacedAnimal(record);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->mStageEvent, nullptr) << "made with its stage event";
    EXPECT_EQ(made->mStageEvent->mHash, Vx::hashString(path));

    // Dropped on purpose: without this, a stage event after the second spawn could simply be the
    // one from the first.
    made->mStageEvent.reset();
    auto* ai = new MessageRecorder();
    auto* own = new MessageRecorder();
    // The character takes ownership of both recorders; the plain pointers are kept only to read
    // what arrived and are good for as long as the character holds them.
    made->mAi->mScript.reset(ai);
    made->mScript.reset(own);
    EXPECT_EQ(cSpecNpc::spawnPlacedAnimal(record), made);
    EXPECT_NE(made->mStageEvent, nullptr) << "moved, its stage event is made again";
    EXPECT_EQ(ai->mKinds, std::vector<int32_t>{1});
    EXPECT_EQ(ai->mIds, std::vector<std::vector<uint32_t>>{{made->getId()}});
    EXPECT_TRUE(own->mKinds.empty());

    // On a stage without the script it has none.
    RecordingStage& other = runStage("Mori_1");
    (void)other;
    // This deletes the AI's recorder, so ai must not be used from here on. The spawn below also
    // has to cope with an animal whose AI has no script.
    made->mAi->mScript.reset();
    EXPECT_EQ(cSpecNpc::spawnPlacedAnimal(record), made);
    EXPECT_EQ(made->mStageEvent, nullptr);
}

TEST_F(VillageDeployTest, ClearingKeepsTheMaskAndSendsTheRestAway) {
    // In the mask, bit i keeps villager i, so 1u << 0 spares Yohamon alone. The event passed along
    // decides whether a villager is queued for removal, as Zuro is, or sent away, as Dudavi is.
    makeState(1);
    tScriptCmd* event = reinterpret_cast<tScriptCmd*>(0x2000);
    tCharacter* kept = makeCharacter("Yohamon");
    tCharacter* villager = makeCharacter("Dudavi");
    tCharacter* eventVillager = makeCharacter("Zuro");
    cSpecNpc::setStageEventContext(eventVillager->getId(), event);
    tCharacter* dog = makeCharacter("Inu", 2);    // pet 2
    tCharacter* stray = makeCharacter("Inu", 4);  // pet 4
    tCharacter* duck = makeCharacter("Kamo");
    tCharacter* cow = makeCharacter("Ushi");
    npc().registPlacedAnimal("Tanuki", 0);
    tCharacter* tanuki = makeCharacter("Tanuki");
    // This one shares the heroine's name but is made with the enemy parameters. Being neither
    // villager, pet nor animal, it has to come through the clearing unchanged.
    tCharacter* other = makeCharacter("Yorune");
    cChrCreateParamPlayer param("Yorune");
    param.mColor = 1;
    tCharacter* heroine = mCharacters->createCharacterInstance(param);
    ASSERT_NE(heroine, nullptr);
    // Mode 1 is one of the forms in which the idle reset takes effect; in mode 0 the pending id
    // would stay set and the checks below would fail.
    heroine->mPlayerMode = 0x01;
    cSpecNpc::setPlayerIdlePending(heroine->getId());
    // Gives her somewhere to go, so that an inactive target afterwards is the clearing's doing and
    // not how she started.
    heroine->mMoveTarget->addPoint(Vx::Vec3(10, 0, 10));

    npc().clearCharacters(1u << 0, event);
    EXPECT_EQ(kept->mPlayerMode & 0x0F, 0);
    EXPECT_EQ(villager->mPlayerMode & 0x0F, 2);
    EXPECT_TRUE(queuedForRemoval(*eventVillager));
    for (tCharacter* animal : {dog, stray, duck, cow, tanuki})
        EXPECT_EQ(animal->mPlayerMode & 0x0F, 2) << animal->getName();
    EXPECT_EQ(other->mPlayerMode & 0x0F, 0);
    // The heroine's idle: her move target cleared and the flag taken down.
    EXPECT_EQ(cSpecNpc::getPlayerIdlePending(), 0u);
    EXPECT_FALSE(heroine->mMoveTarget->isActive());
    EXPECT_EQ(heroine->mMoveMode, 6u);
}

TEST_F(VillageDeployTest, HeroineIdleOnlyInHerFarmingForms) {
    makeState(1);
    cChrCreateParamPlayer param("Yorune");
    param.mColor = 1;
    tCharacter* heroine = mCharacters->createCharacterInstance(param);
    ASSERT_NE(heroine, nullptr);
    // Only the low four bits decide: 0x13 & 0x0F is 3, so it counts like plain 3 and the pending
    // id is cleared. Modes 0 and 2 leave it set.
    for (const uint8_t mode : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{0x13}}) {
        heroine->mPlayerMode = mode;
        // Set anew for each mode, because a round that resets the idle leaves 0 behind.
        cSpecNpc::setPlayerIdlePending(heroine->getId());
        cSpecNpc::resetPlayerIdle();
        const bool farming = (mode & 0x0F) == 1 || (mode & 0x0F) == 3;
        EXPECT_EQ(cSpecNpc::getPlayerIdlePending(), farming ? 0u : heroine->getId()) << int(mode);
    }
}

TEST_F(VillageDeployTest, TheRefreshRunsInItsOrder) {
    mSchedules[0] = {scheduleRow("Home", "Home", "*All")};
    makeState(1);
    // The stage is switched to "Home" because pet spots match by exact name. The villager's "Home"
    // row fits it as well, so one stage serves both.
    RecordingStage& stage = runStage("Home");
    npc().mPets[0].mState = cSpecNpcPet::STATE_PRESENT;
    npc().registPlacedAnimal("Tanuki", 0);
    cChrCreateParamPlayer param("Yorune");
    param.mColor = 1;
    tCharacter* heroine = mCharacters->createCharacterInstance(param);
    ASSERT_NE(heroine, nullptr);
    heroine->mPlayerMode = 0x03;
    cSpecNpc::setPlayerIdlePending(heroine->getId());
    // Only the difference is checked, so updates that happened while the state was made do not
    // matter.
    const uint32_t updates = npc().mScheduleUpdateCount;

    npc().refreshVillage();
    EXPECT_EQ(npc().mScheduleUpdateCount, updates + 1);
    EXPECT_EQ(stage.mCalls, 1);
    EXPECT_TRUE(stage.mVillagerThere);
    EXPECT_TRUE(stage.mPetThere);
    EXPECT_TRUE(stage.mAnimalThere);
    // The order is pinned from both sides: the heroine was still pending when the stage placed its
    // animals, and the pending id is 0 once the refresh has returned.
    EXPECT_TRUE(stage.mHeroineWaited) << "the idle comes last";
    EXPECT_EQ(cSpecNpc::getPlayerIdlePending(), 0u);
    // Every villager and pet is deployed exactly once, including those with no place on this
    // stage.
    for (const cSpecNpcPeople& people : npc().mPeoples) EXPECT_EQ(people.mDeployCount, 1u);
    for (const cSpecNpcPet& pet : npc().mPets) EXPECT_EQ(pet.mDeployCount, 1u);
}

// An evening at home through the frame loop. The refresh stands the family and Zuro at their
// supper places (their day rows are in the woods); the table is then set for the food's menus
// from where the refresh put the diners, and of six remarks asked for only the diner in turn
// speaks, the others being out of turn or waiting while that remark plays.
class VillageEveningTest : public VillageDeployTest {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        VillageDeployTest::SetUp();
        // The trace is shared between tests and the evening test waits for it to become non-empty,
        // so old entries would end its frame loop too early.
        scriptTrace().clear();
        const uint8_t rgba[4] = {200, 100, 50, 255};
        for (const char* kind : {"Chawan", "Donburi", "Owan", "Sara", "Yunomi"}) {
            addModel(std::string("Model/Dinner/") + kind + ".zkmdl",
                     meshModel({rectangle("Bowl", 0, 0, 1, 1, rgba, true),
                                rectangle("Var1_Food", 0, 0, 1, 1, rgba, true)}));
        }
        // The chopsticks have no mesh at all, just the two joints by name.
        tools::MDL_DESC_T chopsticks = meshModel({});
        chopsticks.joints.push_back(joint("Hashi_A", 0));
        chopsticks.joints.push_back(joint("Hashi_B", 0));
        addModel("Model/Dinner/Hashi.zkmdl", chopsticks);
        // The game's set-up reads the placement file, once per run: this test's set-up is the
        // run's first.
        nDinner::resetDinnerData();
        resident(nDinner::kDataPath, tools::cDinnerJsonWriter::table().write());
        mEffectSystem = std::make_unique<Vx::sEffect>();
        mEffects = std::make_unique<::sEffect>();
        // The steam effect is registered under the hash of the dish's steam path, so that a hot
        // dish's steam can be started and later found by its group id.
        mEffects->addResource(Vx::hashString(cDish::kSteamPath),
                              makeEffect({{Vx::EFT_KIND_RING, 0, 2, 30000, 2}}));
    }
    void TearDown() override {
        // The hook captures the test's local variables by reference, so it is dropped before
        // anything else can call it after they are gone.
        scriptHook() = nullptr;
        // The dinner is deleted while both effect systems still exist, since its dishes hold steam
        // ids in them. The systems then go in the reverse of the order they were made in.
        if (mSpec) mSpec->getFood()->deleteDinner();
        mEffects.reset();
        mEffectSystem.reset();
        nDinner::resetDinnerData();
        VillageDeployTest::TearDown();
    }
    // The model is written and then read synchronously, so it is already loaded when a table
    // setting is built.
    void addModel(const std::string& path, const tools::MDL_DESC_T& desc) {
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        writeData(path, std::string(bytes.begin(), bytes.end()));
        ASSERT_GE(mFile->read(path.c_str(), sync()), 0) << path;
    }
    static std::vector<std::string> row(const std::string& name, const std::string& stage,
                                        const std::string& time, float x, float z) {
        std::vector<std::string> cells = scheduleRow(name, stage, time);
        // Replaces the row's position cell with whole numbers, dropping any fraction: x 1000 and z
        // 405 become "1000 0 405".
        cells[2] = std::to_string(static_cast<int>(x)) + " 0 " + std::to_string(static_cast<int>(z));
        return cells;
    }

    std::unique_ptr<Vx::sEffect> mEffectSystem;
    std::unique_ptr<::sEffect> mEffects;
};

TEST_F(VillageEveningTest, TheFamilyAtSupperPlacesTheTableSetAndOneRemarkInTurn) {
    // Villagers sit 200 apart along x, villager 3 for example at (600, 0, 403). The later test for
    // a distance under 100 can therefore match only a diner's own seat.
    const auto supper = [](uint8_t villager) { return Vx::Vec3(200.0f * villager, 0.0f, 400.0f + villager); };
    for (uint8_t i = 0; i <= 5; ++i) {
        const Vx::Vec3 at = supper(i);
        mSchedules[i] = {row("Field", "Mori_1", "*Day", 500.0f, 900.0f),
                         row("Supper", "Home_Spring", "*Night", at.x, at.z)};
    }
    makeState(5);
    cChrCreateParamPlayer param("Yorune");
    // The heroine takes the next place in the same 200 spacing, one step to the other side of
    // villager 0.
    param.mPos = Vx::Vec3(-200.0f, 0.0f, 400.0f);
    ASSERT_NE(mCharacters->createCharacterInstance(param), nullptr);
    // The meal: hot rice and a soup.
    cCookingDatabase rice{"Staple_Hot", 1};
    // The tableware number picks the dish model: 0 leads to "Chawan" and 2 to "Owan", as the model
    // paths checked further down show.
    rice.mTableware = 0;
    rice.mCookingFlags = cCookingDatabase::FLAG_HOT;
    cCookingDatabase soup{"Soup_Cold", 2};
    soup.mTableware = 2;
    cSpecFood& food = *mSpec->getFood();
    // The menus point at the local records above, which therefore have to outlive the script's
    // run.
    food.mMenus[0].mpDatabase = &rice;
    food.mMenus[1].mpDatabase = &soup;

    uint8_t turn = nDinner::kNone;
    std::vector<size_t> lines;
    std::vector<int16_t> voices;
    // The script calls this with a tag at two points: 1 just before the remarks are asked for and
    // 2 right after. Nothing is noted while there is no dinner.
    scriptHook() = [&](Vx::tScript*, uint8_t tag) {
        if (!food.mpDinner) return;
        // The turn has to be read before the remarks, because speaking passes it on to another
        // diner.
        if (tag == 1) turn = food.mpDinner->getTurn();
        if (tag != 2) return;
        for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
            const tCharacter* diner = find(nDinner::kDinerNames[d]);
            const size_t n = diner ? diner->mSpeak->getDataCount() : 0;
            lines.push_back(n);
            // A diner who is missing or silent adds -1, so that voices and lines keep one entry
            // per diner in diner order.
            voices.push_back(n ? diner->mSpeak->getData(n - 1)->mVoice : -1);
        }
    };
    std::string body = ".script 1 4 16\n    27.0\n    1.0 n16=1\n    29.30\n    63.3 b2=1\n";
    for (int d = 0; d < nDinner::kDinerCount; ++d) body += "    29.35 $" + std::to_string(d) + "\n";
    // A second loop, so that the 29.35 command has gone out for all the diners before the first
    // remark is asked for.
    for (int d = 0; d < nDinner::kDinerCount; ++d) body += "    29.33 $" + std::to_string(d) + ", $0\n";
    body += "    63.3 b2=2\n    63.1 b2=9\nidle: 1.0 n16=1\n    2.0 @idle\n";
    const auto result = tools::assembleVxs(body);
    ASSERT_TRUE(result.ok()) << result.errorText();
    ASSERT_TRUE(mTasks->add(new tScriptCmd(result.mImage, "evening.vxs", nullptr), 0));
    // At most 12 frames are run, stopping as soon as the script leaves its trace entry. A script
    // that never gets there fails the next assertion instead of hanging the test.
    for (int i = 0; i < 12 && scriptTrace().empty(); ++i) mTasks->updateFrame();
    ASSERT_FALSE(scriptTrace().empty()) << "the evening script ran to its end";

    // The villagers at their evening places.
    for (uint8_t i = 0; i <= 5; ++i) {
        SCOPED_TRACE(cSpecNpc::kPeopleNames[i]);
        const tCharacter* villager = find(cSpecNpc::kPeopleNames[i]);
        ASSERT_NE(villager, nullptr);
        EXPECT_EQ(villager->getPosition().x, supper(i).x);
        EXPECT_EQ(villager->getPosition().z, supper(i).z);
    }
    // Six place settings, each at its diner, with a dish for each menu and none beyond.
    ASSERT_NE(food.mpDinner, nullptr);
    const cDinner& dinner = *food.mpDinner;
    for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
        SCOPED_TRACE(nDinner::kDinerNames[d]);
        const cTableware& setting = dinner.mTablewares[d];
        const Vx::Vec3 seat = find(nDinner::kDinerNames[d])->getPosition();
        ASSERT_NE(setting.mChopsticks.mModel, nullptr);
        EXPECT_LT(Vx::Vec3::distance(setting.mChopsticks.mPosition, seat), 100.0f);
        ASSERT_NE(setting.mDishes[0].mModel, nullptr);
        EXPECT_EQ(setting.mDishes[0].mModel->getPathText(), "Model/Dinner/Chawan.zkmdl");
        ASSERT_NE(setting.mDishes[1].mModel, nullptr);
        EXPECT_EQ(setting.mDishes[1].mModel->getPathText(), "Model/Dinner/Owan.zkmdl");
        EXPECT_LT(Vx::Vec3::distance(setting.mDishes[1].mPosition, seat), 100.0f);
        // Two menus fill dishes 0 and 1, so the slots from 2 upwards must have no model.
        for (uint8_t i = 2; i < nDinner::kDishCount; ++i)
            EXPECT_EQ(setting.mDishes[i].mModel, nullptr) << int(i);
        EXPECT_NE(Vx::sEffect::get()->findGroup(setting.mDishes[0].mSteamId), nullptr) << "steam on the rice";
        EXPECT_LT(setting.mCurrentDish, 2) << "a dish chosen";
    }
    // The one remark: the diner whose turn it was, on the dish chosen; the turn has passed.
    ASSERT_LT(turn, nDinner::kDinerCount);
    // One entry per diner also means that tag 2 was noted exactly once; a second time would double
    // the size.
    ASSERT_EQ(lines.size(), size_t{nDinner::kDinerCount});
    for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) EXPECT_EQ(lines[d], d == turn ? 1u : 0u) << int(d);
    // The voice lies between the diner's table value less 4 and the value itself: a table value of
    // 20 would allow 16 to 20.
    EXPECT_LE(voices[turn], cDinner::kDishTalkLines[turn][0]);
    EXPECT_GE(voices[turn], cDinner::kDishTalkLines[turn][0] - 4);
    EXPECT_NE(dinner.getTurn(), turn);

    // Cleared: no setting's model or steam outlives the scene.
    std::vector<std::weak_ptr<Vx::cModel>> models;
    std::vector<uint32_t> steams;
    for (const cTableware& setting : dinner.mTablewares) {
        // Weak pointers are collected so that the test itself does not keep a model alive. This
        // has to be done before the deletion, after which the dinner reference is no longer valid.
        models.push_back(setting.mChopsticks.mModel);
        for (const cDish& dish : setting.mDishes) {
            if (dish.mModel) models.push_back(dish.mModel);
            if (dish.mSteamId) steams.push_back(dish.mSteamId);
        }
    }
    // Each diner has chopsticks, rice and soup, so six diners make 18 models. The count guards
    // against the expiry check passing over an empty list.
    EXPECT_EQ(models.size(), size_t{3 * nDinner::kDinerCount});
    food.deleteDinner();
    EXPECT_EQ(food.mpDinner, nullptr);
    for (const std::weak_ptr<Vx::cModel>& model : models) EXPECT_TRUE(model.expired());
    for (uint32_t id : steams) {
        const Vx::cEftGroup* group = Vx::sEffect::get()->findGroup(id);
        // No frame runs after the deletion, so a steam group may still be listed; being marked as
        // killed is as good as being gone.
        EXPECT_TRUE(!group || group->isKilled()) << id;
    }
}

}  // namespace
}  // namespace yoha::test
