/*
 * Checks how the village outdoors handles its animals: the ducks and their pen door, the ox by day
 * and night, and the dog that greets the heroine. The fixture sets up the managers, then village()
 * builds a stage with a chosen set of objects, so a test can leave out the pen, the door or the
 * welcome point. Tests write flags, paddy step, hour or previous area straight into the shared
 * state, call the stage, and read the result from the team list, the pen's pose or a character's
 * action request. The characters come from the manager and stay there when a village is killed, so
 * a test that builds a second stage still has the earlier animals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrTeam.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/sCollision.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "flow/sAction.h"
#include "game/character/CharacterTestSupport.h"
#include "game/village/VillageTestSupport.h"
#include "stage/cBgObjectModel.h"
#include "stage/tBgHomeOut.h"
#include "system/APP_SETUP_T.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// The village outdoors with a character manager holding the heroine and the village animals
// ("Kamo", "Ushi", "Inu"), the in-game process, the door prompt's texts and, unless a test
// leaves them out, the duck pen "KamoSaku", its door "AigamoDoor" (with an in-range action) and
// the welcome point "WelcomeDogLocator". The paddy's texts are the villagers' table, which
// has no door rows: those prompts read empty.
class VillageAnimalsTest : public VillagersFixture {
protected:
    // The order matters: the character files and their list are written before the manager reads
    // its database, and the shed flag is set last because setFlag goes through mSpec.
    void SetUp() override {
        VillagersFixture::SetUp();
        // The tool mode is a process-wide setting, so the old value is kept here and put back in
        // TearDown; otherwise it would leak into tests that run later.
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mTasks = std::make_unique<Vx::sTask>(1);
        mTasks->setSingleTask(true);
        mCollision = std::make_unique<Vx::sCollision>();
        mRandom = std::make_unique<Vx::cRandomPool>(1, 99u);
        const WriteData write = [this](const std::string& path, const std::string& bytes) {
            writeData(path, bytes);
        };
        std::vector<std::string> list;
        for (const char* name : {"Kamo", "Ushi", "Inu"})
            list.push_back(writeCharacter(write, "Animal", name, simpleCharacter(name, 1)));
        list.push_back(writeCharacter(write, "PC", "Yorune", simpleCharacter("Yorune", 1)));
        writeCharacterList(write, list);
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        // This is the text the door prompt falls back to in state 0; the prompt test expects
        // exactly "Look".
        resident("Text/Event/Common.csvtxt",
                 csvTable({"Key", "Japanese", "English"}, {{"InRangeAction_Look", "Look", "Look"}}));
        makeState();
        mAction = std::make_unique<sAction>();
        // The shed starts open, so a test only has to touch this flag when it wants the ducks held
        // back.
        setFlag("499_Sub_Diveriv_Kachikugoya", true);
    }
    void TearDown() override {
        // A test may already have killed its village, so kill is called only while the state is
        // still below STATE_DYING. The stage is then released before the process, characters and
        // tasks it worked with.
        if (mVillage && mVillage->getState() < Vx::Task::STATE_DYING) mVillage->kill();
        mVillage.reset();
        mAction.reset();
        mCharacters.reset();
        mTasks.reset();
        mCollision.reset();
        mRandom.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        VillagersFixture::TearDown();
    }

    void setFlag(const char* name, bool on) { mSpec->getEvent()->setFlagByName(name, on); }
    cSpecNpc& villagers() { return *mSpec->getNpc(); }
    // Builds a model object and hands it to the village. The raw pointer is taken before the move,
    // since the unique_ptr is empty afterwards; the returned reference is good only as long as the
    // village keeps the object. The name is set before registration, and the door is later looked
    // up by it.
    cBgObjectModel& addObject(const char* name, const Vx::Vec3& position = Vx::Vec3()) {
        auto object = std::make_unique<cBgObjectModel>();
        object->setName(name);
        object->mPosition = position;
        cBgObjectModel* added = object.get();
        mVillage->addObject(std::move(object));
        mVillage->registerObject(tBg::kRegistrationNamed, added);
        return *added;
    }
    // The village, loaded with the named objects the test keeps (pen, door, welcome point).
    tBgHomeOut& village(bool pen = true, bool door = true, bool locator = true) {
        mDatabase.mName = "Home";
        mDatabase.mFolder = "Param/Bg/Home";
        // A second call in the same test replaces the earlier stage, so references to the old
        // village or its objects must not be used after it. Tests kill the old stage first.
        mVillage = std::make_unique<tBgHomeOut>(mDatabase);
        // 1877 is the pen's height when closed. The 45 degree turn has no part in the door's
        // motion; it is there so a test can see that posing the pen leaves the other angles alone.
        if (pen) addObject(tBgHomeOut::kDuckPenName, Vx::Vec3(10.0f, 1877.0f, 20.0f)).mRotation.y = 45.0f;
        if (door) {
            cBgObjectModel& object = addObject(tBgHomeOut::kDuckDoorName, Vx::Vec3(500.0f, 2030.0f, -300.0f));
            // The prompt text ends up in this in-range component, so the door needs an event
            // object before the stage is initialized.
            object.mpEventObject = std::make_unique<cEventObject>(mVillage.get(), cEventObject::OWNER_NONE);
            object.mpEventObject->addComponent(
                std::make_unique<cEvComInRangeAction>(object.mpEventObject.get()));
        }
        if (locator)
            addObject(tBgHomeOut::kWelcomeLocator, Vx::Vec3(100.0f, 2000.0f, 100.0f)).mRotation.y = 30.0f;
        // An EXPECT is used because gtest's ASSERT macros return without a value and cannot stand
        // in a function that returns a reference. The objects have to be added before this call.
        EXPECT_TRUE(mVillage->initialize());
        return *mVillage;
    }
    tCharacter* make(const char* name, const Vx::Vec3& position = Vx::Vec3()) {
        cChrCreateParamEnemy param(0, name);
        param.mPos = position;
        return mCharacters->createCharacterInstance(param);
    }
    // Collects team 0's members of one kind, in team order. The low four bits of the state must be
    // below 2 for a member to count as live; with liveOnly off, ending ones are returned too. The
    // result is a separate vector, so a caller can remove members from the team while looping over
    // it.
    std::vector<tCharacter*> ofKind(uint32_t kind, bool liveOnly = true) const {
        std::vector<tCharacter*> found;
        for (tCharacter* member : mCharacters->getTeam(0).getMembers()) {
            if (member->mNameHash == kind && (!liveOnly || (member->getState() & 0x0F) < 2))
                found.push_back(member);
        }
        return found;
    }
    // Writing the time alone is not enough: updateSun runs afterwards so that what the date
    // derives from the hour is current when the stage asks for it.
    void setHour(float hour) {
        date().mDate.mTime = hour;
        date().updateSun();
    }

    bool mToolMode = false;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<Vx::cRandomPool> mRandom;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<sAction> mAction;
    cBgDatabase mDatabase;
    std::unique_ptr<tBgHomeOut> mVillage;
};

// Ducks are made up to ten live ones, at the pen around the door or in the paddy; ending ducks
// do not count; a closed shed or the no-ducks bit makes none, but the door is posed either way.
TEST_F(VillageAnimalsTest, DucksAreMadeUpToTenAtTheirPlace) {
    tBgHomeOut& home = village();
    // mMade is ten less the live ducks: 7 live gives 3, and 8 live with 4 ending gives 2, where
    // counting all 12 would give none. In mFlags bit 0 is the open door and bit 1 holds the ducks
    // back, so 2 | 1 poses an open door without making any. Place 1 is the paddy; 7 stands for a
    // value out of the ordinary.
    const struct {
        const char* mWhat;
        int mLive;
        int mEnding;
        bool mbShedOpen;
        uint8_t mFlags;
        uint8_t mPlace;
        int mMade;
    } cases[] = {
        {"seven live", 7, 0, true, 0, 0, 3},
        {"ten live", 10, 0, true, 0, 0, 0},
        {"ending ducks do not count", 8, 4, true, 0, 1, 2},
        {"shed closed", 0, 0, false, 1, 0, 0},
        {"no-ducks bit", 0, 0, true, 2 | 1, 0, 0},
        {"an unknown place is the pen", 0, 0, true, 0, 7, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Ending ducks are cleared as well, since they stay in the team after kill and would carry
        // over from the case before.
        for (tCharacter* duck : ofKind(tBgHomeOut::kKindKamo, false)) mCharacters->getTeam(0).remove(duck);
        for (int i = 0; i < c.mLive; ++i) ASSERT_NE(make("Kamo"), nullptr);
        for (int i = 0; i < c.mEnding; ++i) make("Kamo")->kill();
        setFlag("499_Sub_Diveriv_Kachikugoya", c.mbShedOpen);
        villagers().mAigamoFlag = c.mFlags;
        villagers().mDucksOut = c.mPlace;
        std::vector<tCharacter*> before = ofKind(tBgHomeOut::kKindKamo);
        home.spawnDucks();
        std::vector<tCharacter*> after = ofKind(tBgHomeOut::kKindKamo);
        EXPECT_EQ(static_cast<int>(after.size() - before.size()), c.mMade);
        // New ducks are taken to follow the old ones in the team, so the loop skips the ones made
        // by hand, which stand at the origin and not in the ring.
        for (size_t i = before.size(); i < after.size(); ++i) {
            const Vx::Vec3 p = after[i]->getPosition();
            if (c.mPlace == 1) {
                // The paddy ring is centred on the origin, from 50 to 400 away; half a unit on
                // both sides allows for rounding. Height is left out of the distance.
                const float r = std::sqrt(p.x * p.x + p.z * p.z);
                EXPECT_GE(r, 50.0f - 0.5f);
                EXPECT_LE(r, 400.0f + 0.5f);
            } else {
                // The same check around the door at (500, -300), which is why 300 is added to z;
                // here the ring runs from 30 to 80.
                const float r = std::sqrt((p.x - 500.0f) * (p.x - 500.0f) + (p.z + 300.0f) * (p.z + 300.0f));
                EXPECT_GE(r, 30.0f - 0.5f);
                EXPECT_LE(r, 80.0f + 0.5f);
            }
        }
        // The door follows bit 0 in every case.
        const float open = (c.mFlags & 1u) ? 1.0f : 0.0f;
        // The pose is expected at once, with no easing running: bit 0 set gives 1877 + 9 = 1886
        // and -90 degrees, bit 0 clear gives 1877 and 0.
        EXPECT_EQ(home.mDoorEasing.mCurrent, open);
        EXPECT_FALSE(home.mDoorEasing.isActive());
        EXPECT_EQ(home.getDuckPen()->mPosition.y, 1877.0f + 9.0f * open);
        EXPECT_EQ(home.getDuckPen()->mRotation.x, -90.0f * open);
    }
    EXPECT_EQ(home.getDuckPen()->mRotation.y, 45.0f) << "the other angles are kept";
    EXPECT_EQ(home.getDuckPen()->mPosition.x, 10.0f);

    // Without the door the ducks gather around (0, 2020, 0); without the in-game process none come.
    mVillage->kill();
    tBgHomeOut& bare = village(true, false, false);
    // The last case left ten ducks with the manager. They must go, or the limit would already be
    // reached and the new village would make none.
    for (tCharacter* duck : ofKind(tBgHomeOut::kKindKamo, false)) mCharacters->getTeam(0).remove(duck);
    villagers().mAigamoFlag = 0;
    villagers().mDucksOut = 0;
    bare.spawnDucks();
    const std::vector<tCharacter*> around = ofKind(tBgHomeOut::kKindKamo);
    ASSERT_EQ(around.size(), 10u);
    for (const tCharacter* duck : around) {
        const Vx::Vec3 p = duck->getPosition();
        EXPECT_LE(std::sqrt(p.x * p.x + p.z * p.z), 80.5f);
    }
    for (tCharacter* duck : around) mCharacters->getTeam(0).remove(duck);
    // The character manager is still there and the team has just been emptied, so an empty result
    // can only come from the absent process.
    mAction.reset();
    bare.spawnDucks();
    EXPECT_TRUE(ofKind(tBgHomeOut::kKindKamo).empty());
}

// The prompt follows the paddy's step and the door bit from the second frame, only when its
// state changes; the door eases to a script's target and a reset snaps it back and ends the
// ducks.
TEST_F(VillageAnimalsTest, DoorPromptMotionAndReset) {
    tBgHomeOut& home = village();
    cSpecTanbo& paddy = *mSpec->getTanbo();
    // Step 5 is the one checked here that looks at the door bit: closed gives 1, open gives 2. At
    // step 4 the state is 0 even with the door open.
    EXPECT_EQ(tBgHomeOut::selectDoorState(5, false), 1);
    EXPECT_EQ(tBgHomeOut::selectDoorState(5, true), 2);
    EXPECT_EQ(tBgHomeOut::selectDoorState(4, true), 0);

    paddy.mCurrentSoilwork = 5;
    home.updateDoorPrompt();
    EXPECT_TRUE(home.mDoorPrompt.empty()) << "not on the first frame";
    // Two updates are needed because the prompt is not handled on the first frame; the second one
    // moves the state to 1.
    home.updateA();
    home.updateA();
    EXPECT_EQ(home.mDoorState, 1);
    villagers().mAigamoFlag = 1;
    home.updateA();
    EXPECT_EQ(home.mDoorState, 2);
    // A text put in by hand shows whether the prompt is rewritten: with step and door bit
    // unchanged the state stays 2 and the text must survive.
    home.mDoorPrompt = "Scripted";
    home.updateA();
    EXPECT_EQ(home.mDoorPrompt, "Scripted") << "kept while the state stays";
    // Leaving step 5 changes the state from 2 to 0 although the door bit is still set, and that
    // change replaces the scripted text.
    paddy.mCurrentSoilwork = 6;
    home.updateA();
    EXPECT_EQ(home.mDoorState, 0);
    EXPECT_EQ(home.mDoorPrompt, "Look");
    const iBgObject* door = home.findBgObject(tBgHomeOut::kDuckDoorName);
    ASSERT_NE(door, nullptr);
    const auto* prompt = dynamic_cast<const cEvComInRangeAction*>(
        door->mpEventObject->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION));
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->mPromptText, "Look") << "the door's prompt shows it";

    // A closed door raised by a script: height 1886 and -90 degrees after 30 frames.
    villagers().mAigamoFlag = 0;
    // With bit 0 cleared, the reset snaps the door down and gives the motion a known start at
    // 1877.
    home.resetAigamoDoor();
    home.moveAigamoDoor(1.0f, 30);
    // Halfway through the 30 frames only the open interval is checked, so the test does not depend
    // on the shape of the easing curve.
    for (int i = 0; i < 15; ++i) home.updateDoorMotion(1.0f);
    const float half = home.getDuckPen()->mPosition.y;
    EXPECT_GT(half, 1877.0f);
    EXPECT_LT(half, 1886.0f);
    // 15 + 16 = 31 steps, one more than the motion needs, so this also shows that the door stops
    // at its target and does not run past it.
    for (int i = 0; i < 16; ++i) home.updateDoorMotion(1.0f);
    EXPECT_FALSE(home.mDoorEasing.isActive());
    EXPECT_FLOAT_EQ(home.getDuckPen()->mPosition.y, 1886.0f);
    EXPECT_FLOAT_EQ(home.getDuckPen()->mRotation.x, -90.0f);
    home.moveAigamoDoor(1.0f, 30);
    EXPECT_FALSE(home.mDoorEasing.isActive()) << "already there";

    std::vector<tCharacter*> ducks;
    for (int i = 0; i < 3; ++i) ducks.push_back(make("Kamo"));
    tCharacter* other = make("Inu");
    // The door bit is still 0 while the door stands raised, so the reset has to bring it from 1886
    // back to 1877 without easing. The dog made beside the ducks shows that only their kind is
    // ended.
    home.resetAigamoDoor();
    for (const tCharacter* duck : ducks) EXPECT_GE(duck->getState(), Vx::Task::STATE_DYING);
    EXPECT_LT(other->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(home.getDuckPen()->mPosition.y, 1877.0f) << "snapped to the closed bit";

    // Without the door object no prompt is set, though the state moves on.
    mVillage->kill();
    tBgHomeOut& doorless = village(true, false, true);
    paddy.mCurrentSoilwork = 5;
    doorless.updateA();
    doorless.updateA();
    EXPECT_EQ(doorless.mDoorState, 1);
    EXPECT_TRUE(doorless.mDoorPrompt.empty());
    // Without the pen the door is never posed.
    mVillage->kill();
    tBgHomeOut& penless = village(false, true, true);
    // The reset has no pen to pose here and must still return normally.
    penless.resetAigamoDoor();
    EXPECT_EQ(penless.getDuckPen(), nullptr);
}

// The ox: placed (moved when it exists) with the action of the time of day, and its action
// switched when day and night change.
TEST_F(VillageAnimalsTest, OxFollowsDayAndNight) {
    tBgHomeOut& home = village();
    setFlag("FreePlay", false);
    EXPECT_FALSE(home.spawnOx()) << "the ox is not open yet";
    setFlag("FreePlay", true);
    // Hour 0 serves as night and hour 12 as day throughout this test.
    setHour(0.0f);
    ASSERT_TRUE(home.spawnOx());
    ASSERT_EQ(ofKind(tBgHomeOut::kKindUshi).size(), 1u);
    tCharacter* ox = ofKind(tBgHomeOut::kKindUshi)[0];
    EXPECT_EQ(ox->getPosition().x, tBgHomeOut::kOxPosition.x);
    EXPECT_EQ(ox->getPosition().z, tBgHomeOut::kOxPosition.z);
    EXPECT_EQ(ox->mAngle.y, 180.0f);
    // The ox is pushed away first, so finding it back at its place shows that the second call
    // moved the same character.
    ox->setPosition(Vx::Vec3(5.0f, 0.0f, 5.0f));
    setHour(12.0f);
    ASSERT_TRUE(home.spawnOx());
    ASSERT_EQ(ofKind(tBgHomeOut::kKindUshi).size(), 1u) << "moved, not made again";
    EXPECT_EQ(ox->getPosition().x, tBgHomeOut::kOxPosition.x);
    EXPECT_EQ(ox->mActionRequest.mAction, 0);

    // Made after the first, this ox comes later in the team and must not receive the night action.
    tCharacter* second = make("Ushi");
    // The change flag is set by hand and stays set over the next two calls, so both the switch to
    // night (242) and the one back to day (0) go through.
    date().mFlags |= cSpecDate::FLAG_DAYNIGHT_CHANGED;
    setHour(0.0f);
    home.updateOxAtDayNight();
    EXPECT_EQ(ox->mActionRequest.mKind, 1);
    EXPECT_EQ(ox->mActionRequest.mAction, 242);
    EXPECT_NE(second->mActionRequest.mAction, 242) << "only the first ox";
    setHour(12.0f);
    home.updateOxAtDayNight();
    EXPECT_EQ(ox->mActionRequest.mAction, 0);
    // Midnight would call for action 242, but with the flag cleared the request keeps the day's 0.
    date().mFlags &= ~cSpecDate::FLAG_DAYNIGHT_CHANGED;
    setHour(0.0f);
    home.updateOxAtDayNight();
    EXPECT_EQ(ox->mActionRequest.mAction, 0) << "only on the frame of the change";
}

// The dog of the day waits at the welcome point when the heroine has just come from the world
// map near the entrance.
TEST_F(VillageAnimalsTest, WelcomeDogOnlyForAFreshArrivalFromTheWorldMap) {
    // The entrance goes into the database before the stage is built from it; village() sets only
    // the name and folder and leaves the locators as they are.
    cBgDatabase::LOCATOR_T& entrance = mDatabase.mLocators[Vx::hashString("Entrance")];
    entrance.mName = "Entrance";
    entrance.mPosition = Vx::Vec3(0.0f, 2000.0f, 0.0f);
    tBgHomeOut& home = village();
    cChrCreateParamPlayer heroineParam("Yorune");
    tCharacter* heroine = mCharacters->createCharacterInstance(heroineParam);
    ASSERT_NE(heroine, nullptr);
    std::vector<tCharacter*> dogs;
    // The dogs stand at x -1000, -2000 and -3000, so each can be told apart by position
    // afterwards.
    for (int i = 0; i < 3; ++i) dogs.push_back(make("Inu", Vx::Vec3(-1000.0f * (i + 1), 0.0f, 0.0f)));
    // The day decides which dog comes: on day 7 with three dogs it is dogs[1], in line with 7 mod
    // 3 = 1. The assertion below guards that number, as the rest of the test relies on it.
    date().mDate.set(0, 2, 1, 9.0f);  // day number 7
    ASSERT_EQ(date().mDate.getDayIndex(), 7);

    // The heroine is placed along x from an entrance at x 0 and at the same height, so mDistance
    // is her exact distance; 500 still counts and 501 does not. The first row is well within
    // reach, so only the previous stage can refuse it.
    const struct {
        const char* mWhat;
        const char* mFrom;
        float mDistance;
        bool mbMoves;
    } cases[] = {
        {"from another stage", "Mori_1", 100.0f, false},
        {"too far from the entrance", "WorldMap", 501.0f, false},
        {"at the edge", "WorldMap", 500.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mAction->mStage.mPrevArea.mBgName = c.mFrom;
        heroine->setPosition(Vx::Vec3(c.mDistance, 2000.0f, 0.0f));
        // The dog is sent back before each case, so x 100, the welcome point's own, can only come
        // from this call.
        dogs[1]->setPosition(Vx::Vec3(-2000.0f, 0.0f, 0.0f));
        home.welcomeDog();
        EXPECT_EQ(dogs[1]->getPosition().x == 100.0f, c.mbMoves);
    }
    EXPECT_EQ(dogs[1]->mAngle.y, 30.0f);
    EXPECT_EQ(dogs[1]->mActionRequest.mKind, 1);
    EXPECT_EQ(dogs[1]->mActionRequest.mAction, 0);
    EXPECT_EQ(dogs[0]->getPosition().x, -1000.0f) << "only the dog of the day";
    EXPECT_EQ(dogs[2]->getPosition().x, -3000.0f);

    // Late arrivals and a missing welcome point move no dog.
    dogs[1]->setPosition(Vx::Vec3(-2000.0f, 0.0f, 0.0f));
    // The heroine and previous area still meet the conditions, so after these 180 updates only the
    // time since arrival can keep the dog away.
    for (int i = 0; i < 180; ++i) home.updateA();
    home.welcomeDog();
    EXPECT_EQ(dogs[1]->getPosition().x, -2000.0f);
    mVillage->kill();
    // A new village makes the arrival fresh again, which leaves the absent welcome point as the
    // reason the dog stays.
    tBgHomeOut& pointless = village(true, true, false);
    pointless.welcomeDog();
    EXPECT_EQ(dogs[1]->getPosition().x, -2000.0f);
}

}  // namespace
}  // namespace yoha::test
