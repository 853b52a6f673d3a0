/*
 * Checks, with GoogleTest, how an enemy generator event component starts, runs its waves, ends and
 * comes back, and how its JSON settings are read and written. The fixture builds a small stage
 * with a player, and make() turns JSON text into a live generator whose random draws come from two
 * queues a test can fill. Many tests set the state to running by hand, step the generator frame by
 * frame and kill enemies through their dead flag; others start it by touch, region or camera. Each
 * make() call destroys the generator before it, so older references must not be used again. The
 * last two tests drive a two-wave battle from further out, through the event's update and then
 * through the game's frame loop.
 */
#include "event/cEvComEnemyGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrPlatoon.h"
#include "character/cChrStatus.h"
#include "character/cChrVelocity.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "flow/sAction.h"
#include "game/character/GroundWorld.h"
#include "game/event/EventTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "stage/cBgArea.h"
#include "stage/cBoFlagChecker.h"
#include "stage/iBgObject.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace {

using yoha::test::GroundShapes;
using yoha::test::GroundWorld;
using Gen = cEvComEnemyGenerator;
using Vx::Vec3;

// A plain character that answers true to isPlayer(), which lets a test stand in for the player
// without loading a real one.
class WavePlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// The text of one written member line.
std::string line(const std::string& key, const std::string& value) {
    // The closing quote is part of the text, so a search for the value 10 does not match 100 by
    // accident.
    return "\"" + key + "\"\t: \"" + value + "\"";
}

// A stage with a floor at y 0 and a wall at x -2500, a stage object owning the generator's
// event, a bare player, a game state, a side-view camera and "Boar" of height 100.
class EnemyGeneratorTest : public GroundWorld {
protected:
    // The base set-up runs first because the lines after it already use the character manager and
    // the stage helpers it prepares.
    void SetUp() override {
        GroundWorld::SetUp();
        mSpec = std::make_unique<sSpec>();
        if (cChrDatabase* boar = mCharacters->findDatabase(Vx::hashString("Boar"))) boar->mHeight = 100;
        // The floor spans x -3000 to 3000. Tests use x 9000 when they need a place with no floor
        // under it and out of the camera's sight.
        mStage = &addStage(GroundShapes().floor(0.0f, -3000.0f, 3000.0f).wall(-2500.0f, 0.0f, 1000.0f));
        mObject = mStage->addObject(iBgObject::create(*mStage, iBgObject::KIND_BOX));
        mObject->setName("Gate");
        mEvent = std::make_unique<cEventObject>(mObject, cEventObject::OWNER_BG);
        // The team holds the address of a fixture member, so TearDown() has to take it out again
        // before the base class shuts down.
        mCharacters->getTeam(0).add(&mPlayer);
        mPlayer.setPosition(Vec3(0.0f, 0.0f, 0.0f));
        // The camera looks along +z from z -1500, so a smaller z is nearer to it and x runs across
        // the screen.
        addCamera(Vec3(0.0f, 100.0f, -1500.0f), Vec3(0.0f, 100.0f, 0.0f));
    }
    // The order matters. The event goes first, because destroying a running generator removes its
    // platoon, its player region and its scroll limit, which needs the characters and the stage
    // still in place. The player leaves the team next, and the game state goes after the base
    // world is down.
    void TearDown() override {
        mEvent.reset();
        mCharacters->getTeam(0).erase(&mPlayer);
        GroundWorld::TearDown();
        mSpec.reset();
    }

    // The generator read from the component's JSON body, added to the event.
    Gen& make(const std::string& body) {
        const std::string text = R"({"Event":[{"EvCom_EnemyGenerator":[)" + body + "]}]}";
        // Destroys the generator of an earlier call together with what it put into the world, so
        // the cases of a loop do not add up on one event.
        mEvent->mComponents.clear();
        mEvent->readEventJson(yoha::test::parseObject(text));
        auto* generator = static_cast<Gen*>(mEvent->findComponent(iEventComponent::TYPE_ENEMY_GENERATOR));
        EXPECT_NE(generator, nullptr) << text;
        // The lambdas look at the fixture's queues when a number is drawn, not when they are
        // installed. A test may therefore fill mInts or mFloats after make() and before the first
        // run().
        generator->mRandom.mInt = [this](int32_t a, int32_t b) { return draw<int32_t>(mInts, a, b); };
        generator->mRandom.mFloat = [this](float a, float b) { return draw<float>(mFloats, a, b); };
        return *generator;
    }
    // A queued value when there is one, else the lower bound.
    template <class T>
    static T draw(std::deque<T>& queue, T a, T b) {
        (void)b;
        if (queue.empty()) return a;
        const T value = queue.front();
        queue.pop_front();
        return value;
    }
    // A generator started and run for frames.
    void run(Gen& generator, int frames = 1) {
        // Calls the generator directly, past the event. The touch status therefore stays as the
        // test set it, and neither the character manager nor the script tasks advance between
        // frames.
        for (int i = 0; i < frames; ++i) generator.update(1.0f);
    }
    // Resolves the ids the entry holds, in the entry's own order. An id the manager no longer
    // knows would come back as a null pointer, so a test in which characters are really removed
    // checks for it.
    std::vector<tCharacter*> live(const ENEMY_ENTRY_T& entry) const {
        std::vector<tCharacter*> found;
        for (uint32_t id : entry.mLive) found.push_back(mCharacters->findCharacter(id));
        return found;
    }
    // Sets the flag and nothing more. The generator drops the enemy in its next update, and a
    // platoon learns of a dead leader when the character manager updates.
    static void kill(tCharacter& enemy) { enemy.setFlag(0, tCharacter::CHR_FLAG_DEAD); }
    std::string written(const Gen& generator) const {
        std::string out;
        generator.writeComponentJson(out);
        return out;
    }

    std::unique_ptr<sSpec> mSpec;
    tBg* mStage = nullptr;
    iBgObject* mObject = nullptr;
    std::unique_ptr<cEventObject> mEvent;
    WavePlayer mPlayer;
    std::deque<int32_t> mInts;
    std::deque<float> mFloats;
};

// One wave with one Boar whose two position corners are equal, so the spawn box shrinks to the
// point x 100. The wave ends when its enemies are destroyed.
constexpr const char* kOneBoar =
    R"({"Waves":[{"Data":[{"Flag":"EndDestroy,"}],"Enemies":[{"mName":"Boar","mPosition":"100,0,0,100,0,0"}]}]})";

// --- respawn ------------------------------------------------------------------------------

TEST(EnemyGeneratorReturnTest, ReturnTimesFollowTheSunTable) {
    // Day 0 takes 24 hours and day 1's sunrise follows at 5.2001. Day 0's own sunrise is at
    // 5.8334, so the table differs from day to day.
    const double nextSunrise = 24.0 + 5.2001;  // season 0, day 1
    // Times are hours counted from the calendar's start, with 24 hours to a day, 3 days to a
    // season and 12 days to a year. "Month" goes to the start of the next season, so 0.0 and 10.5
    // both give 72. "Day" cleared at 3.0, before sunrise, skips the sunrise to come and returns at
    // sunset, while "HalfDay" takes the very next sunrise or sunset. With no interval the clear
    // time itself comes back.
    const struct {
        uint8_t mInterval;
        double mCleared;
        double mReturn;
    } cases[] = {
        {Gen::RESPAWN_DAY, 3.0, 18.3167},
        {Gen::RESPAWN_DAY, 12.0, nextSunrise},
        {Gen::RESPAWN_HALF_DAY, 3.0, 5.8334},
        {Gen::RESPAWN_HALF_DAY, 12.0, 18.3167},
        {Gen::RESPAWN_HALF_DAY, 20.0, nextSunrise},
        {Gen::RESPAWN_MONTH, 0.0, 72.0},
        {Gen::RESPAWN_MONTH, 10.5, 72.0},
        {Gen::RESPAWN_YEAR, 10.5, 288.0},
        {Gen::RESPAWN_NONE, 10.5, 10.5},
        // Year 2, season 1, day 1, hour 3: that day's sunset.
        {Gen::RESPAWN_DAY, (2 * 12 + 1 * 3 + 1) * 24.0 + 3.0, (2 * 12 + 1 * 3 + 1) * 24.0 + 18.8167},
        // The last day of a year: the next day is the new year's first.
        {Gen::RESPAWN_DAY, 11 * 24.0 + 12.0, 12 * 24.0 + 5.8334},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Gen::getReturnTime(c.mInterval, c.mCleared), c.mReturn, 1e-3)
            << Gen::kRespawnNames[c.mInterval] << " cleared at " << c.mCleared;
    }
}

TEST_F(EnemyGeneratorTest, WaitsWhileTheReturnLiesAheadThenStartsOnTouch) {
    Gen& generator = make(R"({"RespawnInterval":"Day","Waves":[]})");
    // The clear is stored under the stage id and the object's index, which is how a newly built
    // generator on the same object finds it. Cleared at hour 3 with "Day", it returns at 18.3167,
    // so hour 10 is too early and 18.5 is late enough.
    mSpec->getEvent()->addEnemyGeneratorBreak(mStage->getId(), static_cast<uint16_t>(mObject->mIndex), 3.0f);
    mSpec->getDate()->mDate.fromHours(10.0f);
    // The previous status is left alone and the event itself is not updated, so the touch still
    // counts as new in the second run, once the return time has passed.
    mEvent->mStatus = cEventObject::STATUS_TOUCH;
    run(generator);
    EXPECT_EQ(generator.mState, Gen::STATE_WAITING) << "returns at sunset";
    mSpec->getDate()->mDate.fromHours(18.5f);
    run(generator);
    EXPECT_EQ(generator.mState, Gen::STATE_RUNNING);
}

// --- starts ---------------------------------------------------------------------------------

TEST_F(EnemyGeneratorTest, StartsOnTheTouchEdgeOnly) {
    Gen& generator = make(kOneBoar);
    mCamera->addFlags(0x1);  // keeps the camera test out
    // Equal current and previous status means no change, so a player who was already touching does
    // not start the battle. Setting the previous status to 0 below turns the same touch into a
    // fresh one.
    mEvent->mStatus = mEvent->mPrevStatus = cEventObject::STATUS_TOUCH;
    run(generator);
    EXPECT_EQ(generator.mState, Gen::STATE_WAITING) << "touching since before";
    mEvent->mPrevStatus = 0;
    run(generator);
    EXPECT_EQ(generator.mState, Gen::STATE_RUNNING);
    EXPECT_FALSE(generator.mbStartedByView);
}

TEST_F(EnemyGeneratorTest, ActivateRegionInStartsWhenThePlayerStandsInTheRegion) {
    Gen& generator = make(
        R"({"mRegionPoint":"-500,-100,0,500,400,0","Waves":[{"Data":[{"Flag":"EndDestroy,ActivateRegionIn,"}],)"
        R"("Enemies":[{"mName":"Boar","mPosition":"100,0,0,100,0,0"}]}]})");
    // x 800 lies outside the region's -500 to 500, while the Boar's point at x 100 is in view. A
    // camera start would show up within these two frames.
    mPlayer.setPosition(Vec3(800.0f, 0.0f, 0.0f));
    run(generator, 2);
    EXPECT_EQ(generator.mState, Gen::STATE_WAITING) << "no camera start for such a wave";
    // Exactly the region's upper corner, which checks that the borders themselves count as inside.
    mPlayer.setPosition(Vec3(500.0f, 400.0f, 0.0f));
    run(generator);
    EXPECT_EQ(generator.mState, Gen::STATE_RUNNING);
}

TEST_F(EnemyGeneratorTest, CameraSeeingASpawnShapeStartsAndForcesTheObjectOn) {
    mCharacters->update();  // the player's place on screen
    // Both spawn shapes are covered: with PositionPoint the position is a single point, without it
    // the two corners span a box. The second case repeats the first with camera flag 0x1, which
    // switches the camera start off.
    const struct {
        const char* mPosition;
        const char* mFlag;
        uint16_t mCameraFlags;
        bool mStarts;
    } cases[] = {
        {"0,50,0,0,50,0", "PositionPoint,", 0, true},
        {"0,50,0,0,50,0", "PositionPoint,", 0x1, false},
        {"9000,50,0,9000,50,0", "PositionPoint,", 0, false},
        {"100,0,0,300,100,0", "", 0, true},
        {"9000,0,0,9500,100,0", "", 0, false},
    };
    for (const auto& c : cases) {
        Gen& generator =
            make(std::string(R"({"Waves":[{"Data":[{"Flag":"EndDestroy,"}],"Enemies":[{"mName":"Boar",)") +
                 R"("Flag":")" + c.mFlag + R"(","mPosition":")" + c.mPosition + R"("}]}]})");
        // All cases share one stage object, and a start by view forces it on. Without this reset,
        // a case that must not start would still see the state of the case before.
        mObject->clearState(iBgObject::STATE_FORCED_ON);
        // Replaces the whole flag word, so the 0x1 of the second case does not carry over to the
        // third.
        mCamera->setFlags(c.mCameraFlags);
        run(generator);
        EXPECT_EQ(generator.mState == Gen::STATE_RUNNING, c.mStarts)
            << c.mPosition << " flags " << c.mCameraFlags;
        EXPECT_EQ(generator.mbStartedByView, c.mStarts);
        // The three results go together: a start by camera sets the running state, marks the
        // generator as started by view and forces its object on.
        EXPECT_EQ(mObject->hasState(iBgObject::STATE_FORCED_ON), c.mStarts);
    }
}

// --- running --------------------------------------------------------------------------------

TEST_F(EnemyGeneratorTest, RegionFencesThePlayerAndLimitsTheScroll) {
    // The side bits are 1 top, 2 bottom, 4 left and 8 right, so 15 fences all four. In the second
    // case 12 selects left and right, and 0x80 takes the right side out of the scroll limit while
    // the player's region keeps it at 500.
    const struct {
        int mFlag;
        float mBounds[4];  // top, bottom, left, right of the player's region
        float mScroll[4];  // left, bottom, right, top of the scroll limit
    } cases[] = {
        {15, {400.0f, -100.0f, -500.0f, 500.0f}, {-500.0f, -100.0f, 500.0f, 400.0f}},
        // Left and right only, the right side kept off the camera.
        {12 | 0x80, {NAN, NAN, -500.0f, 500.0f}, {-500.0f, -1e7f, 1e7f, 1e7f}},
    };
    for (const auto& c : cases) {
        Gen& generator = make(
            R"({"mRegionFlag":")" + std::to_string(c.mFlag) +
            R"(","mRegionPoint":"-500,-100,0,500,400,0","Waves":[{"Data":[{"Flag":""}],"Enemies":[]}]})");
        // Skips the start conditions, so that one frame is enough to set up the running wave.
        generator.mState = Gen::STATE_RUNNING;
        run(generator);
        ASSERT_NE(generator.mScrollLimitId, 0);
        const cChrLimitRegion& region = mPlayer.getLimitRegion(generator.getPlayerLimitKey());
        for (int i = 0; i < 4; ++i) {
            // NaN marks a side without a limit. It does not compare equal to itself, so it needs
            // its own test. The scroll limit uses plus or minus 1e7 for the same purpose.
            if (std::isnan(c.mBounds[i]))
                EXPECT_TRUE(std::isnan(region.mBounds[i])) << i;
            else
                EXPECT_EQ(region.mBounds[i], c.mBounds[i]) << i;
        }
        const auto& limits = mStage->getArea()->getScrollLimits();
        // The stage may hold other scroll limits, so the generator's own one is picked out by the
        // id it kept.
        const auto found = std::find_if(limits.begin(), limits.end(), [&](const auto& limit) {
            return limit->mId == generator.mScrollLimitId;
        });
        ASSERT_NE(found, limits.end());
        EXPECT_EQ((*found)->mRange.mMin.x, c.mScroll[0]);
        EXPECT_EQ((*found)->mRange.mMin.y, c.mScroll[1]);
        EXPECT_EQ((*found)->mRange.mMax.x, c.mScroll[2]);
        EXPECT_EQ((*found)->mRange.mMax.y, c.mScroll[3]);

        // Destroying the running generator takes both away.
        const int32_t id = generator.mScrollLimitId;
        // The id and the key are copied out first, because the generator dies with the event's
        // components on the next line.
        const uint32_t key = generator.getPlayerLimitKey();
        mEvent->mComponents.clear();
        EXPECT_EQ(mPlayer.getLimitRegions().count(key), 0u);
        EXPECT_TRUE(
            std::none_of(limits.begin(), limits.end(), [id](const auto& limit) { return limit->mId == id; }));
    }
}

TEST_F(EnemyGeneratorTest, PlatoonFlagsFollowTheWaveFlags) {
    const struct {
        const char* mFlag;
        uint32_t mPlatoonFlags;
    } cases[] = {
        {"EndDestroy,", cChrPlatoon::FLAG_KEEP_EMPTY},
        {"EndDestroy,FarAiActive,", cChrPlatoon::FLAG_KEEP_EMPTY | cChrPlatoon::FLAG_AI_ACTIVE},
        {"DenyBossCamera,", cChrPlatoon::FLAG_KEEP_EMPTY | cChrPlatoon::FLAG_NO_CAMERA_FOCUS},
    };
    mEvent->mPosition = Vec3(10.0f, 20.0f, 30.0f);
    for (const auto& c : cases) {
        // The delay of 5 holds the Boar back during the single frame run here, so the platoon is
        // looked at before its first member arrives. It exists already, and it is centred on the
        // event.
        Gen& generator = make(std::string(R"({"Waves":[{"Data":[{"Flag":")") + c.mFlag +
                              R"("}],"Enemies":[{"mName":"Boar","mDelay":"5"}]}]})");
        generator.mState = Gen::STATE_RUNNING;
        run(generator);
        const cChrPlatoon* platoon = mCharacters->findPlatoon(generator.mWaves[0]->mPlatoonId);
        ASSERT_NE(platoon, nullptr) << c.mFlag;
        // Whether the player is in range depends on where the player stands and not on the wave's
        // flags, so that bit is masked out.
        EXPECT_EQ(platoon->mFlags & ~cChrPlatoon::FLAG_PLAYER_IN_RANGE, c.mPlatoonFlags) << c.mFlag;
        EXPECT_EQ(platoon->mCenter.x, 10.0f);
    }
}

// --- entries --------------------------------------------------------------------------------

TEST_F(EnemyGeneratorTest, UnitOfOneSpawnsTheNextIntervalFramesAfterTheLastLeft) {
    // With every entry side denied, an enemy appears straight at its point, which leaves the
    // timing of delay, unit and interval as the one thing under test. A unit of 1 allows one
    // living enemy at a time, out of a total of 3.
    Gen& generator = make(
        R"({"Waves":[{"Data":[{"Flag":"EndDestroy,"}],"Enemies":[{"mName":"Boar","mTotal":"3","mUnit":"1",)"
        R"("mInterval":"60","mDelay":"2","DenyEntry":"Left,Right,Top,Near,Far,","mPosition":"100,0,0,100,0,0"}]}]})");
    generator.mState = Gen::STATE_RUNNING;
    ENEMY_ENTRY_T& entry = generator.mWaves[0]->mEnemies[0];
    run(generator, 2);
    EXPECT_TRUE(entry.mLive.empty()) << "the delay";
    run(generator);
    ASSERT_EQ(entry.mLive.size(), 1u) << "at once after the delay";
    for (int n = 1; n < 3; ++n) {
        // Ten frames with the enemy alive bring no second one. The unit counts as full, and the
        // interval starts when the enemy is gone.
        run(generator, 10);
        EXPECT_EQ(entry.mLive.size(), 1u);
        EXPECT_TRUE(entry.mbUnitFull);
        kill(*live(entry)[0]);
        // The interval is 60, so the next enemy comes in frame 61 after the kill. Round n = 1
        // brings the second enemy and n = 2 the third, which is why mSpawned equals n + 1.
        run(generator, 60);
        EXPECT_TRUE(entry.mLive.empty()) << "dropped, then 60 frames of interval";
        run(generator);
        ASSERT_EQ(entry.mLive.size(), 1u) << n;
        EXPECT_EQ(entry.mSpawned, n + 1);
    }
    EXPECT_EQ(generator.mWave, 0);
    kill(*live(entry)[0]);
    run(generator);
    EXPECT_EQ(generator.mState, Gen::STATE_DONE) << "the third dead ends the only wave";
}

TEST_F(EnemyGeneratorTest, NameMissingFromTheDatabaseIsCountedAndFinishes) {
    // No character can be made for this name, yet each attempt counts towards the total of 2. If
    // it did not, a wave that waits for its enemies to be destroyed would never end.
    Gen& generator =
        make(R"({"Waves":[{"Data":[{"Flag":"EndDestroy,"}],"Enemies":[{"mName":"Nobody","mTotal":"2"}]}]})");
    generator.mState = Gen::STATE_RUNNING;
    ENEMY_ENTRY_T& entry = generator.mWaves[0]->mEnemies[0];
    run(generator, 2);
    EXPECT_EQ(entry.mSpawned, 2);
    run(generator);
    EXPECT_EQ(generator.mState, Gen::STATE_DONE);
}

TEST_F(EnemyGeneratorTest, HeldSpawningAndEndNoLeaderStopTheEntry) {
    // The wave has no end flag on purpose. Ending a wave clears its entries and sets mSpawned back
    // to 0, which would hide the count checked at the end.
    Gen& generator = make(
        R"({"Waves":[{"Data":[{"Flag":""}],"Enemies":[{"mName":"Boar","Flag":"Leader,","DenyEntry":"Left,Right,Top,Near,Far,"},)"
        R"({"mName":"Boar","Flag":"EndNoLeader,","mTotal":"5","DenyEntry":"Left,Right,Top,Near,Far,"}]}]})");
    generator.mState = Gen::STATE_RUNNING;
    // While the scene holds spawning back, frames pass without using up the total. Once the flag
    // is gone, a single frame brings both the leader and the first follower.
    mGame->mScene.mSceneFlags |= Gen::kSceneHoldSpawn;
    run(generator, 3);
    EXPECT_EQ(generator.mWaves[0]->mEnemies[1].mSpawned, 0);
    mGame->mScene.mSceneFlags = 0;
    run(generator);
    ENEMY_ENTRY_T& follower = generator.mWaves[0]->mEnemies[1];
    EXPECT_EQ(follower.mSpawned, 1);
    kill(*live(generator.mWaves[0]->mEnemies[0])[0]);
    // The follower's entry asks its platoon about the leader, and the platoon takes notice in the
    // character manager's update. Without this call the next frames would still count the leader
    // as present.
    mCharacters->update();  // the platoon sees its leader go
    kill(*live(follower)[0]);
    run(generator, 3);
    // The total is 5, so four more were due. The count stays at 1 because the leader is gone, and
    // the entry is marked finished rather than left waiting.
    EXPECT_EQ(follower.mSpawned, 1) << "no more after the leader";
    EXPECT_TRUE(follower.mbFinished);
}

// --- spawns ---------------------------------------------------------------------------------

TEST_F(EnemyGeneratorTest, SpawnModesAndPlacement) {
    // mMode is the way of entering: 0 creates the enemy at its destination and 4 is the near side.
    // mInts supplies the draw among the sides still allowed, and the empty float queue gives the
    // lower bound, so the box from x 100 to 300 yields 100.
    const struct {
        const char* mName;
        const char* mEnemy;
        std::vector<int32_t> mInts;
        uint8_t mMode;
        float mX;  // NaN: not checked
        float mDestinationX;
    } cases[] = {
        // All denied: a random point of the box, at once where it was drawn.
        {"all denied",
         R"("DenyEntry":"Left,Right,Top,Near,Far,","mPosition":"100,0,0,300,0,0")",
         {},
         0,
         100.0f,
         100.0f},
        // The drawn destination off screen: created there.
        {"off screen", R"("mPosition":"9000,0,0,9000,0,0")", {0}, 0, 9000.0f, 9000.0f},
        // Near: 300 nearer and 100 higher.
        {"near", R"("DenyEntry":"Left,Right,Top,Far,","mPosition":"100,0,0,100,0,0")", {0}, 4, NAN, 100.0f},
    };
    for (const auto& c : cases) {
        Gen& generator = make(std::string(R"({"Waves":[{"Data":[{"Flag":""}],"Enemies":[{"mName":"Boar",)") +
                              c.mEnemy + "}]}]}");
        // Replaces anything the case before left in the queue, so that each case starts from its
        // own draws.
        mInts.assign(c.mInts.begin(), c.mInts.end());
        mFloats.clear();
        generator.mState = Gen::STATE_RUNNING;
        run(generator);
        ENEMY_ENTRY_T& entry = generator.mWaves[0]->mEnemies[0];
        ASSERT_EQ(entry.mLive.size(), 1u) << c.mName;
        const tCharacter& enemy = *live(entry)[0];
        ASSERT_NE(enemy.mEnemy, nullptr);
        EXPECT_EQ(enemy.mEnemy->mFlags2, c.mMode) << c.mName;
        EXPECT_EQ(enemy.mEnemy->mFlags & 1, 1) << "entering from outside unless started by view";
        EXPECT_EQ(enemy.mEnemy->mEntryTarget.x, c.mDestinationX) << c.mName;
        // The near case leaves x open with NaN, because its start point differs from its
        // destination. Its height and depth are checked below instead.
        if (!std::isnan(c.mX)) {
            EXPECT_EQ(enemy.getPosition().x, c.mX) << c.mName;
        }
        if (c.mMode == 4) {
            // The destination is (100, 0, 0), so 300 nearer to the camera is z -300, and 100
            // higher is y 100.
            EXPECT_EQ(enemy.getPosition().z, -300.0f);
            EXPECT_EQ(enemy.getPosition().y, 100.0f);
        }
    }
}

TEST_F(EnemyGeneratorTest, EdgeEntryComesFromOutsideTheViewAndWalksIn) {
    // Left and right both stay allowed, so the checks below accept either side and work out the
    // expected facing from where the enemy really appeared.
    Gen& generator = make(
        R"({"Waves":[{"Data":[{"Flag":""}],"Enemies":[{"mName":"Boar","DenyEntry":"Top,Near,Far,","mPosition":"200,50,0,200,50,0"}]}]})");
    generator.mState = Gen::STATE_RUNNING;
    run(generator);
    const tCharacter& enemy = *live(generator.mWaves[0]->mEnemies[0])[0];
    const uint8_t mode = enemy.mEnemy->mFlags2;
    ASSERT_TRUE(mode == ENEMY_ENTRY_T::ENTRY_LEFT || mode == ENEMY_ENTRY_T::ENTRY_RIGHT) << int(mode);
    const Vec3 position = enemy.getPosition();
    // cullSphere() answers true for a sphere outside the view. With radius 50, the start point has
    // to be clear of the screen while the target must still touch it.
    EXPECT_TRUE(mCamera->cullSphere(position, 50.0f)) << "created beyond the screen's side";
    EXPECT_FALSE(mCamera->cullSphere(enemy.mEnemy->mEntryTarget, 50.0f)) << "walks to a point just inside";
    EXPECT_EQ(position.y, 0.0f) << "stands on the floor";
    EXPECT_EQ(enemy.mActionRequest.mAction, ENEMY_ENTRY_T::kEdgeAnimation);
    // Facing the point it walks to (a whole turn either way).
    const float facing = position.x < enemy.mEnemy->mEntryTarget.x ? -90.0f : 90.0f;
    // The remainder folds the difference into -180 to 180, so angles of 270 and -90 count as the
    // same facing.
    EXPECT_NEAR(std::remainder(enemy.mAngle.y - facing, 360.0f), 0.0f, 1e-3) << enemy.mAngle.y;
}

TEST_F(EnemyGeneratorTest, FacingByRotationType) {
    // In the side view an enemy faces plus or minus 90, with 90 looking towards smaller x. From x
    // 100 the player at x 0 lies that way, while the event at x 500 lies the other way. In the
    // last case the direction to the player is (-1, -1) in x and z; atan2(1, -1) is 135 degrees,
    // and minus 90 leaves a yaw of 45.
    const struct {
        const char* mRot;
        uint8_t mMoveMode;
        float mYaw;
    } cases[] = {
        {"Left", 0, 90.0f},
        {"Right", 0, -90.0f},
        {"Player", 0, 90.0f},  // the player stands left of the point
        {"In", 0, -90.0f},     // the volume stands right of it
        // Free facing: toward the target in the plane, player at (0,0,0) from (100,0,100).
        {"Player", 1, std::atan2(-(-1.0f), -1.0f) * 57.295776f - 90.0f},
    };
    // "In" faces the event's own volume, so the volume is moved to the far side of the spawn point
    // from the player. That makes "In" and "Player" give opposite answers.
    mEvent->mPosition = Vec3(500.0f, 0.0f, 0.0f);
    for (const auto& c : cases) {
        mGame->mMoveMode = c.mMoveMode;
        Gen& generator = make(
            std::string(R"({"Waves":[{"Data":[{"Flag":""}],"Enemies":[{"mName":"Boar","RotType":")") +
            c.mRot + R"(","DenyEntry":"Left,Right,Top,Near,Far,","mPosition":"100,0,100,100,0,100"}]}]})");
        generator.mState = Gen::STATE_RUNNING;
        run(generator);
        const tCharacter& enemy = *live(generator.mWaves[0]->mEnemies[0])[0];
        EXPECT_NEAR(enemy.mAngle.y, c.mYaw, 1e-3) << c.mRot << " move mode " << int(c.mMoveMode);
    }
    mGame->mMoveMode = 0;
}

TEST_F(EnemyGeneratorTest, CreateParametersDropsAndMembership) {
    // One enemy carries nearly every setting at once, so each check below reads a different field
    // that the spawn passes on. The region flag 5 is 1 plus 4, which limits the top and the left
    // side.
    Gen& generator = make(
        R"({"mRegionPoint":"-500,-100,0,500,400,0","mRegionFlag":"5","Waves":[{"Data":[{"Flag":"EndLeaderDead,"}],)"
        R"("Enemies":[{"mName":"Boar","Flag":"Leader,Boss,HpDirect,FloorAdjust,","mColor":"2","mBody":"0x14",)"
        R"("Ai":"Sniper","mAnmNo":"7","mLevel":"9","mHp":"250","mArmor":"-1","mAttack":"80","mKohaku":"40",)"
        R"("AttributeDamages":[{"Strike":"Weak","None":"Invalid"}],"mExCode":"Tag",)"
        R"("DropItems":[{"Category":"Food","Name":"Rice","mPermill":"500","mTry":"2"}],)"
        R"("DenyEntry":"Left,Right,Top,Near,Far,","mPosition":"100,50,0,100,50,0"}]}]})");
    // 0x14 is binary 10100, so the allowed bodies are 2 and 4, and index 1 picks 4. All entry
    // sides are denied, so no draw for a side comes first and takes this value from the queue.
    mInts = {1};  // the second set body bit
    generator.mState = Gen::STATE_RUNNING;
    run(generator);
    const tCharacter& enemy = *live(generator.mWaves[0]->mEnemies[0])[0];
    EXPECT_EQ(enemy.mBody, 4) << "bits 2 and 4 set, the second drawn";
    EXPECT_EQ(enemy.mColor & 0x0F, 2);
    EXPECT_EQ(enemy.mActionRequest.mAction, 7);
    EXPECT_EQ(enemy.getPosition().y, 0.0f) << "placement 2 puts it on the floor";
    EXPECT_TRUE(enemy.getFlagWord(0) & tCharacter::CHR_FLAG_BOSS);
    EXPECT_EQ(enemy.mEnemy->mBossGauge, 0);
    EXPECT_EQ(enemy.mEnemy->mTagHash, Vx::hashString("Tag"));
    EXPECT_TRUE(enemy.mAbility->mBase.mFlagsB & cChrAbility::FLAG_B_SP_ARMOR);
    EXPECT_EQ(enemy.mAi->mType, 1) << "\"Sniper\"";
    const STATUS_OVERRIDE_T& status = *enemy.mStatus->mOverride;
    EXPECT_EQ(status.mLevel, 9);
    // HpDirect makes 250 an absolute amount, which is why the flag below is set along with the
    // number.
    EXPECT_EQ(status.mHp, 250u);
    EXPECT_EQ(status.mArmor, 100) << "-1 keeps the default";
    EXPECT_EQ(status.mAttack, 80);
    EXPECT_EQ(status.mKohaku, 40);
    EXPECT_EQ(status.mFlags, STATUS_OVERRIDE_T::FLAG_HP_ABSOLUTE);
    // Each named attribute has its own slot: "Strike" is slot 1 and "Weak" is stored as 2, while
    // "None" is slot 4 and "Invalid" is stored as 4.
    EXPECT_EQ(status.mAttackTypes[1], 2);
    EXPECT_EQ(status.mAttackTypes[4], 4);
    ASSERT_EQ(enemy.mStatus->mDrops.size(), 1u);
    EXPECT_EQ(enemy.mStatus->mDrops[0].mName, Vx::hashString("Rice"));
    EXPECT_EQ(enemy.mStatus->mDrops[0].mTry, 2);
    // Enemies hold the region under one fixed key, unlike the player, whose key differs from
    // generator to generator.
    const auto regions = enemy.getLimitRegions().find(Vx::hashString("EnemyGenerator"));
    ASSERT_NE(regions, enemy.getLimitRegions().end());
    EXPECT_EQ(regions->second.mBounds[cChrLimitRegion::UPPER_Y], 400.0f);
    EXPECT_EQ(regions->second.mBounds[cChrLimitRegion::LOWER_X], -500.0f);
    // Flag 5 leaves the bottom open, so that bound stays NaN although the region has a lower
    // corner at y -100.
    EXPECT_TRUE(std::isnan(regions->second.mBounds[cChrLimitRegion::LOWER_Y]));
    const cChrPlatoon* platoon = mCharacters->findPlatoon(generator.mWaves[0]->mPlatoonId);
    ASSERT_NE(platoon, nullptr);
    EXPECT_EQ(platoon->mMembers, std::vector<uint32_t>{enemy.getId()});
    // The leader is on the platoon's watch list as well as among its members; the list is what
    // lets the wave notice its death.
    EXPECT_EQ(platoon->mWatch, std::vector<uint32_t>{enemy.getId()});
    // A wave that ends with its leader does not set the keep-empty flag, in contrast to the waves
    // in the platoon flag test above.
    EXPECT_FALSE(platoon->mFlags & cChrPlatoon::FLAG_KEEP_EMPTY);
    EXPECT_EQ(enemy.mPlatoonId, platoon->mId);
}

// --- wave end -------------------------------------------------------------------------------

TEST_F(EnemyGeneratorTest, LeaderDeadEndsTheWaveAndKillsTheSurvivors) {
    Gen& generator = make(
        R"({"Waves":[{"Data":[{"Flag":"EndLeaderDead,"}],"Enemies":[{"mName":"Boar","Flag":"Leader,",)"
        R"("DenyEntry":"Left,Right,Top,Near,Far,"},{"mName":"Boar","mTotal":"2","DenyEntry":"Left,Right,Top,Near,Far,"}]},)"
        R"({"Data":[{"Flag":""}],"Enemies":[]}]})");
    generator.mState = Gen::STATE_RUNNING;
    // Two frames are needed for the second entry to reach its total of 2.
    run(generator, 2);
    // Taken before the wave ends, because ending it empties the entry's list of living enemies and
    // the pointers could not be looked up afterwards.
    std::vector<tCharacter*> others = live(generator.mWaves[0]->mEnemies[1]);
    ASSERT_EQ(others.size(), 2u);
    kill(*live(generator.mWaves[0]->mEnemies[0])[0]);
    // Lets the platoon register the dead leader, which is the condition this wave ends on.
    mCharacters->update();
    run(generator);
    EXPECT_EQ(generator.mWave, 1);
    for (tCharacter* other : others) EXPECT_EQ(other->mActionRequest.mKind, 3) << "killed at once";
    EXPECT_EQ(mCharacters->findPlatoon(generator.mWaves[0]->mPlatoonId), nullptr);
    // Ending a wave gives back everything it held: the platoon is removed and its id set to 0, the
    // living list is emptied and the spawn count starts from 0 again.
    EXPECT_EQ(generator.mWaves[0]->mPlatoonId, 0u);
    EXPECT_TRUE(generator.mWaves[0]->mEnemies[1].mLive.empty());
    EXPECT_EQ(generator.mWaves[0]->mEnemies[1].mSpawned, 0);

    // The second wave has no end flag: it never ends.
    run(generator, 30);
    EXPECT_EQ(generator.mWave, 1);
    EXPECT_EQ(generator.mState, Gen::STATE_RUNNING);
}

TEST_F(EnemyGeneratorTest, StageActionsAndTheirErrors) {
    iBgObject* target = mStage->addObject(iBgObject::create(*mStage, iBgObject::KIND_BOX));
    target->setName("Door");
    // Registers the object under its name, which the generator's stage actions need in order to
    // find "Door". The third case finds it, but a plain box has no model to open.
    mStage->registerObject(tBg::kRegistrationNamed, target);
    const struct {
        const char* mKind;
        const char* mCode;
        uint32_t mState;
        const char* mWarning;
    } cases[] = {
        {"BgObjectDisable", "Door", iBgObject::STATE_FORCED_OFF, nullptr},
        {"ThroughDown", "Door", iBgObject::STATE_THROUGH_DOWN, nullptr},
        {"Open", "Door", 0, "Code Error (Open : Model not found., Door)"},
        {"BgObjectDisable", "Nothing", 0, "Code Error (BgObjectDisable : BgObject not found., Nothing)"},
    };
    for (const auto& c : cases) {
        // The same box serves all cases, so the states a former action set are cleared before the
        // next one runs.
        target->clearState(iBgObject::STATE_FORCED_OFF | iBgObject::STATE_THROUGH_DOWN);
        // With no enemies, a wave that ends on destruction is over in its first frame, so a single
        // run() reaches the action performed at the wave's end.
        Gen& generator = make(std::string(R"({"Waves":[{"Data":[{"CodeKind":")") + c.mKind +
                              R"(","mCode":")" + c.mCode + R"(","Flag":"EndDestroy,"}],"Enemies":[]}]})");
        generator.mState = Gen::STATE_RUNNING;
        // Placed after make(), so that the counts below cover what the action logs and not
        // messages from reading the JSON.
        restartLogger();
        run(generator);
        EXPECT_EQ(generator.mState, Gen::STATE_DONE) << c.mKind;
        if (c.mState != 0) {
            EXPECT_TRUE(target->hasState(c.mState)) << c.mKind;
        }
        if (c.mWarning)
            EXPECT_EQ(countInLog(c.mWarning), 1u) << c.mKind << "\n" << logSinceMark();
        else
            EXPECT_EQ(countInLog("Code Error"), 0u) << c.mKind;
    }
}

TEST_F(EnemyGeneratorTest, TravelMasteryRequestsTheMasteryObjectsScript) {
    iBgObject* board = mStage->addObject(iBgObject::create(*mStage, iBgObject::KIND_BOX));
    // The board gets neither a name nor an entry in "mCode". The action finds it by the flag
    // checker of the travel mastery type added below, and then asks the board's own event script
    // to start.
    board->mpEventObject = std::make_unique<cEventObject>(board, cEventObject::OWNER_BG);
    board->mpEventObject->addComponent(
        std::make_unique<cEvComScript>(board->mpEventObject.get(), "Script/a.vxs"));
    auto checker = std::make_unique<cBoFlagChecker>();
    checker->mExType = cBoFlagChecker::EX_TYPE_TRAVEL_MASTERY;
    board->mFlagCheckers.push_back(std::move(checker));
    Gen& generator =
        make(R"({"Waves":[{"Data":[{"CodeKind":"TravelMastery","Flag":"EndDestroy,"}],"Enemies":[]}]})");
    generator.mState = Gen::STATE_RUNNING;
    run(generator);
    ASSERT_NE(board->mpEventObject->mScript, nullptr);
    // What is checked is the request flag. Running the script is left to the board's event, which
    // this test does not update.
    EXPECT_TRUE(board->mpEventObject->mScript->mFlags & cEvComScript::FLAG_START_REQUEST);
}

TEST_F(EnemyGeneratorTest, MissingScriptIsLoggedAndTheLastWaveRecordsTheClear) {
    Gen& generator = make(
        R"({"RespawnInterval":"Month","Waves":[{"Data":[{"mScript":"Script/event/None.vxs","Flag":"EndDestroy,"}],"Enemies":[]}]})");
    std::vector<std::string> paths;
    // Names the scripts a stage has to load in advance. This one is deliberately not loaded here,
    // so the wave's end finds nothing to start.
    generator.collectResources(paths);
    EXPECT_EQ(paths, std::vector<std::string>{"Script/event/None.vxs"});
    // Stands in for the state a start by view leaves behind, so the test can see that finishing
    // the last wave takes it off again.
    mObject->setState(iBgObject::STATE_FORCED_ON);
    mSpec->getDate()->mDate.fromHours(30.0f);
    generator.mState = Gen::STATE_RUNNING;
    restartLogger();
    run(generator);
    EXPECT_EQ(countInLog("cEvComEnemyGenerator::cWave::finish: Script begin failed. Script/event/None.vxs"),
              1u)
        << logSinceMark();
    // A script that cannot start does not hold up the battle: the generator still reaches its end,
    // keeps no script task and records the clear at hour 30, which the return time is later worked
    // out from.
    EXPECT_EQ(generator.mState, Gen::STATE_DONE);
    EXPECT_EQ(generator.mWaves[0]->mScriptTask, nullptr);
    EXPECT_FALSE(mObject->hasState(iBgObject::STATE_FORCED_ON));
    const auto* record =
        mSpec->getEvent()->findEnemyGeneratorBreak(mStage->getId(), static_cast<uint16_t>(mObject->mIndex));
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->mTime, 30.0f);
}

TEST_F(EnemyGeneratorTest, DestroyingARunningGeneratorLeavesItsEnemiesAlive) {
    Gen& generator = make(kOneBoar);
    generator.mState = Gen::STATE_RUNNING;
    run(generator);
    tCharacter* enemy = live(generator.mWaves[0]->mEnemies[0])[0];
    const uint32_t platoon = generator.mWaves[0]->mPlatoonId;
    mEvent->mComponents.clear();
    // The platoon belongs to the wave and goes with the generator, but the enemy keeps action kind
    // 1. A wave ended by its leader's death gives the survivors kind 3 instead.
    EXPECT_EQ(mCharacters->findPlatoon(platoon), nullptr);
    EXPECT_EQ(enemy->mActionRequest.mKind, 1) << "not killed";
}

// --- JSON -----------------------------------------------------------------------------------

TEST_F(EnemyGeneratorTest, WrittenTextReadsBackToTheSameText) {
    const std::string body =
        R"({"mRegionFlag":"-113","mRegionPoint":"-500,-100,0,500,400,0","RespawnInterval":"HalfDay","Waves":[)"
        R"({"Data":[{"mScript":"Script/event/W1.vxs","CodeKind":"Open","mCode":"Door","Flag":"EndDestroy,FarAiActive,"}],)"
        R"("Enemies":[{"mName":"Boar","AttributeDamages":[{"Stab":"Resist"}],"DropItems":[{"Category":"Item","Name":"Stone","mPermill":"10"}],)"
        R"("Flag":"Leader,EndNoLeader,","mColor":"-2","mBody":"0x6","Ai":"Sniper","mAnmNo":"3","mLevel":"4","mHp":"99",)"
        R"("mArmor":"-1","mAttack":"101","mDefense":"102","mPercentDamage":"103","mKohaku":"104","mTotal":"5","mUnit":"2",)"
        R"("mDelay":"30","mInterval":"60","mPosition":"10.4,20.6,0,40,50,0","DenyEntry":"Top,Far,","mExCode":"X","RotType":"In"},)"
        R"({"mName":"Crow"}]},)"
        R"({"Data":[],"Enemies":[]}]})";
    // With the game state present, writing leaves out drops whose item is unknown, as the test
    // after this one shows. Without it there is nothing to check against and "Stone" stays in the
    // text.
    mSpec.reset();  // no item database: the drops stay
    Gen& generator = make(body);
    // Written out before the second make(), which destroys this generator.
    const std::string first = written(generator);
    // The written text carries the component's name around the object. Cutting from the first
    // brace to the last leaves the bare body that make() wraps again.
    Gen& again = make(first.substr(first.find('{'), first.rfind('}') - first.find('{') + 1));
    // Comparing text with text, rather than with the input, allows for what writing changes on
    // purpose: defaults are dropped or filled in and positions are rounded.
    EXPECT_EQ(written(again), first);

    // Positions become whole numbers, so 10.4 gives 10 and 20.6 gives 21. Several lines come from
    // settings the input leaves out: the third wave's empty "Data" yields "EndDestroy,", the
    // second enemy yields body 0x1, a zero position and "PositionPoint,", and the drop yields one
    // try. "mFloor" is 0, the height of the stage's floor.
    for (const std::string& expected :
         {line("mRegionFlag", "-113"), line("RespawnInterval", "HalfDay"), line("mBody", "0x6"),
          line("mBody", "0x1"), line("Flag", "Leader,EndNoLeader,"), line("Stab", "Resist"),
          line("mPermill", "10"), line("mTry", "1"), line("mPosition", "10,21,0,  40,50,0"),
          line("mFloor", "0"), line("RotType", "In"), line("RotType", "Player"),
          line("Flag", "EndDestroy,FarAiActive,"), line("CodeKind", "Open"), line("Flag", "EndDestroy,"),
          line("mPosition", "0,0,0,  0,0,0"), line("Flag", "PositionPoint,"), line("mColor", "-2")}) {
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    }
    // The defaults of the second enemy are left out.
    for (const char* absent :
         {"\"mTotal\"\t: \"1\"", "\"mHp\"\t: \"100\"", "\"Ai\"\t: \"Assault\"", "\"Slash\""})
        EXPECT_EQ(first.find(absent), std::string::npos) << absent;
    // The floor under a corner over nothing is left out.
    Gen& far = make(
        R"({"Waves":[{"Data":[{"Flag":""}],"Enemies":[{"mName":"Boar","mFloor":"5","mPosition":"9000,0,0,9000,0,0"}]}]})");
    // The input gives "mFloor" as 5, but the written value comes from the stage's ground. At x
    // 9000 there is none, so the member is missing altogether.
    EXPECT_EQ(written(far).find("mFloor"), std::string::npos);
}

TEST_F(EnemyGeneratorTest, DropsOfUnknownItemsAreNotWritten) {
    Gen& generator = make(
        R"({"Waves":[{"Data":[{"Flag":""}],"Enemies":[{"mName":"Boar","DropItems":[{"Category":"Item","Name":"Stone"}]}]}]})");
    // The drop is still there after reading; it is the writing that leaves it out, because the
    // item database has no such item.
    ASSERT_EQ(generator.mWaves[0]->mEnemies[0].mDrops.size(), 1u);
    EXPECT_EQ(written(generator).find("DropItems"), std::string::npos);
}

TEST_F(EnemyGeneratorTest, WrongShapesAreLoggedAndSkipped) {
    // A wrong part is dropped and what surrounds it is kept. In the second case the number 1 is no
    // wave, but the object after it becomes one although its "Data" is text; in the last case the
    // enemy survives with both of its lists malformed.
    const struct {
        const char* mBody;
        size_t mWaves;
        size_t mEnemies;
        const char* mLog;
    } cases[] = {
        {R"({"Waves":{"a":1}})", 0, 0, "Waves: not an array"},
        {R"({"Waves":[1,{"Data":"x","Enemies":[]}]})", 1, 0, "Data: not an array"},
        {R"({"Waves":[{"Enemies":{"mName":"Boar"}}]})", 1, 0, "Enemies: not an array"},
        {R"({"Waves":[{"Enemies":[{"mName":"Boar","AttributeDamages":"Weak","DropItems":[3]}]}]})", 1, 1,
         "AttributeDamages: not an array"},
    };
    for (const auto& c : cases) {
        // Cleared before make(), because these messages are written while the JSON is being read.
        restartLogger();
        Gen& generator = make(c.mBody);
        EXPECT_EQ(generator.mWaves.size(), c.mWaves) << c.mBody;
        if (!generator.mWaves.empty()) {
            EXPECT_EQ(generator.mWaves[0]->mEnemies.size(), c.mEnemies) << c.mBody;
        }
        EXPECT_GE(countInLog(c.mLog), 1u) << c.mBody << "\n" << logSinceMark();
    }
    // An empty "Data" keeps the wave's defaults.
    Gen& generator = make(R"({"Waves":[{"Data":[],"Enemies":[{"mName":"Boar","AttributeDamages":[]}]}]})");
    EXPECT_EQ(generator.mWaves[0]->mData.mFlag, Gen::cWave::FLAG_END_DESTROY);
    EXPECT_EQ(generator.mWaves[0]->mData.mCodeKind, Gen::cWave::CODE_NONE);
}

TEST_F(EnemyGeneratorTest, CloneCopiesTheSettingsNotTheRun) {
    Gen& generator = make(kOneBoar);
    generator.mRespawnInterval = Gen::RESPAWN_YEAR;
    generator.mState = Gen::STATE_RUNNING;
    // One frame gives the original a platoon and a living enemy, so the checks below can tell
    // copied settings from copied running state.
    run(generator);
    std::unique_ptr<iEventComponent> copy = generator.clone();
    auto& twin = static_cast<Gen&>(*copy);
    EXPECT_EQ(twin.mState, Gen::STATE_WAITING);
    EXPECT_EQ(twin.mRespawnInterval, Gen::RESPAWN_YEAR);
    ASSERT_EQ(twin.mWaves.size(), 1u);
    EXPECT_EQ(twin.mWaves[0]->mPlatoonId, 0u);
    EXPECT_TRUE(twin.mWaves[0]->mEnemies[0].mLive.empty());
    EXPECT_EQ(twin.mWaves[0]->mEnemies[0].mName, "Boar");
    // Each generator has its own key, so two of them can fence the same player without one
    // overwriting or removing the other's region.
    EXPECT_NE(twin.getPlayerLimitKey(), generator.getPlayerLimitKey());
}

}  // namespace

namespace {

// The battle as the event drives it: the heroine walks into the volume, two waves come in from
// the screen's sides and end when they fall, and a battle built anew (as the stage's next
// visit builds it) stays quiet until the calendar reaches its return.
TEST_F(EnemyGeneratorTest, TwoWaveBattleThroughTheEventUpdate) {
    const std::string body =
        R"({"RespawnInterval":"Day","Waves":[)"
        R"({"Data":[{"mScript":"Script/event/Won.vxs","Flag":"EndDestroy,"}],)"
        R"("Enemies":[{"mName":"Boar","mTotal":"2","DenyEntry":"Top,Near,Far,","mPosition":"200,50,0,200,50,0"}]},)"
        R"({"Data":[{"Flag":"EndDestroy,"}],)"
        R"("Enemies":[{"mName":"Boar","DenyEntry":"Top,Near,Far,","mPosition":"-200,50,0,-200,50,0"}]}]})";
    // The new event must be in place before make() runs, since make() reads the JSON into mEvent.
    // Replacing the event also destroys the former battle, while the record of its clear stays in
    // the game state under the same stage and object.
    const auto buildBattle = [&] {
        mEvent = std::make_unique<cEventSphere>(mObject, cEventObject::OWNER_BG, 200.0f);
        mEvent->mPosition = Vec3(0.0f, 0.0f, 0.0f);
        return &make(body);
    };
    // Goes through the event, which works out the touch status from the player's position and the
    // sphere of radius 200 and then updates the generator.
    const auto frame = [&] { mEvent->update(1.0f, true, true); };
    // Set so that the event's contact test takes the player into account; the tests that call the
    // generator directly do not need it.
    mPlayer.mSysFlag |= tCharacter::SYS_FLAG_EVENT_CONTACT;
    mCamera->addFlags(0x1);  // the view start held off: only her walk starts it
    mSpec->getDate()->mDate.fromHours(10.0f);

    Gen* generator = buildBattle();
    mPlayer.setPosition(Vec3(1000.0f, 0.0f, 0.0f));
    frame();
    frame();
    EXPECT_EQ(generator->mState, Gen::STATE_WAITING);
    mPlayer.setPosition(Vec3(0.0f, 0.0f, 0.0f));
    frame();
    ASSERT_EQ(generator->mState, Gen::STATE_RUNNING);

    restartLogger();
    // Wave 0 brings two enemies and wave 1 one, and two frames are enough for either. One frame
    // after the kills the wave number moves on, so it stands at 2, one past the last index, when
    // the battle is over.
    for (uint8_t wave = 0; wave < 2; ++wave) {
        frame();
        frame();
        const ENEMY_ENTRY_T& entry = generator->mWaves[wave]->mEnemies[0];
        ASSERT_EQ(entry.mLive.size(), wave == 0 ? 2u : 1u) << int(wave);
        for (tCharacter* enemy : live(entry)) {
            EXPECT_TRUE(mCamera->cullSphere(enemy->getPosition(), 50.0f)) << "from beyond the side";
            EXPECT_FALSE(mCamera->cullSphere(enemy->mEnemy->mEntryTarget, 50.0f)) << "walking in";
            kill(*enemy);
        }
        frame();
        EXPECT_EQ(generator->mWave, wave + 1);
    }
    // The script is not loaded in this test, so its one failure message serves as proof that the
    // first wave's end tried to start it, and did so a single time.
    EXPECT_EQ(countInLog("Script begin failed. Script/event/Won.vxs"), 1u) << "the first wave's script";
    EXPECT_EQ(generator->mState, Gen::STATE_DONE);

    // Cleared at hour 10 of season 0 day 0: back at the next day's sunrise.
    generator = buildBattle();
    mEvent->mStatus = 0;
    // Cleared at hour 10 with "Day", the battle returns at day 1's sunrise, hour 29.2001. Hour 29
    // is still too early, although the player is standing inside the volume.
    mSpec->getDate()->mDate.fromHours(24.0f + 5.0f);
    frame();
    frame();
    EXPECT_EQ(generator->mState, Gen::STATE_WAITING) << "before sunrise";
    mSpec->getDate()->mDate.fromHours(24.0f + 5.3f);
    // The player has been inside since before sunrise, and a start needs a fresh touch. Walking
    // out to x 1000 for one frame and back in gives that edge.
    mPlayer.setPosition(Vec3(1000.0f, 0.0f, 0.0f));
    frame();
    mPlayer.setPosition(Vec3(0.0f, 0.0f, 0.0f));
    frame();
    EXPECT_EQ(generator->mState, Gen::STATE_RUNNING);
}

// The same battle with everything driven by the action process's frame loop: the stage updates
// its object, whose event runs the generator; the character manager makes, updates and removes
// the enemies; the first wave's finishing script, assembled from text, runs as a task.
TEST_F(EnemyGeneratorTest, TwoWaveBattleThroughTheFrameLoop) {
    yoha::test::registerScriptCommands();
    // The trace is kept outside the fixture, so entries from tests that ran earlier are removed
    // before the count at the end.
    yoha::test::scriptTrace().clear();
    const auto won = yoha::tools::assembleVxs(".script 1 0 4\n 63.1 b2=7\n 0.0\n");
    ASSERT_TRUE(won.ok()) << won.errorText();
    writeData("Script/event/Won.vxs", std::string(won.mImage.begin(), won.mImage.end()));
    // The script has to be loaded before the first wave ends, as the generator does not wait for a
    // file. waitIdle() makes sure that the reading is done before any frame runs.
    ASSERT_GE(mFile->read("Script/event/Won.vxs", sync()), 0);
    mFile->waitIdle();

    startCharacterProcesses();

    mEvent = std::make_unique<cEventSphere>(mObject, cEventObject::OWNER_BG, 200.0f);
    Gen& generator = make(
        R"({"RespawnInterval":"Day","Waves":[)"
        R"({"Data":[{"mScript":"Script/event/Won.vxs","Flag":"EndDestroy,"}],)"
        R"("Enemies":[{"mName":"Boar","mTotal":"2","DenyEntry":"Top,Near,Far,","mPosition":"200,50,0,200,50,0"}]},)"
        R"({"Data":[{"Flag":"EndDestroy,"}],)"
        R"("Enemies":[{"mName":"Boar","DenyEntry":"Top,Near,Far,","mPosition":"-200,50,0,-200,50,0"}]}]})");
    // The event now belongs to the stage object, whose update drives it. Only the owner changes,
    // so the generator reference stays valid, and mEvent is null from here on, which TearDown()
    // accepts.
    mObject->mpEventObject = std::move(mEvent);
    mPlayer.mSysFlag |= tCharacter::SYS_FLAG_EVENT_CONTACT;
    mCamera->addFlags(0x1);  // only her walk starts it
    mSpec->getDate()->mDate.fromHours(10.0f);

    // One pass updates the game, with its stage and characters, and then the tasks, where the
    // finishing script runs.
    const auto frame = [&] {
        mGame->update();
        mTasks->updateFrame();
    };
    // Steps until the condition holds or the limit is used up, then reports the condition once
    // more, so success in the very last frame still counts. The limit keeps a broken battle from
    // looping without end.
    const auto framesUntil = [&](const auto& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    };
    mPlayer.setPosition(Vec3(1000.0f, 0.0f, 0.0f));
    frame();
    frame();
    EXPECT_EQ(generator.mState, Gen::STATE_WAITING);
    mPlayer.setPosition(Vec3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(framesUntil([&] { return generator.mState == Gen::STATE_RUNNING; }, 5));

    for (uint8_t wave = 0; wave < 2; ++wave) {
        const size_t count = wave == 0 ? 2u : 1u;
        const ENEMY_ENTRY_T& entry = generator.mWaves[wave]->mEnemies[0];
        ASSERT_TRUE(framesUntil([&] { return entry.mLive.size() == count; }, 10)) << int(wave);
        for (tCharacter* enemy : live(entry)) {
            // The manager really removes characters in this test, so an id in the list could in
            // principle be stale.
            ASSERT_NE(enemy, nullptr);
            kill(*enemy);
        }
        ASSERT_TRUE(framesUntil([&] { return generator.mWave > wave; }, 10)) << int(wave);
        // Only the first wave names a script. Its task may need some frames after the wave number
        // has moved on, hence the separate wait.
        if (wave == 0) {
            EXPECT_TRUE(framesUntil([] { return !yoha::test::scriptTrace().empty(); }, 5))
                << "the first wave's finishing script ran as a task";
        }
    }
    EXPECT_EQ(generator.mState, Gen::STATE_DONE);
    EXPECT_EQ(yoha::test::scriptTrace().size(), 1u) << "once";
    const auto* record =
        mSpec->getEvent()->findEnemyGeneratorBreak(mStage->getId(), static_cast<uint16_t>(mObject->mIndex));
    ASSERT_NE(record, nullptr);
    // The clear is stored with the calendar's time when the last wave ended, close to the hour 10
    // set at the start.
    EXPECT_NEAR(record->mTime, 10.0f, 0.1f);
}

}  // namespace
