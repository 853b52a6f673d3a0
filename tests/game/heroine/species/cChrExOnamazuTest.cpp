/*
 * These tests drive the catfish boss's extension object directly and check its hanging water
 * balls, falling rocks, stage limits, entry near the player, called fish and script state. The
 * fixture registers the effects first, then builds a boss with its two shots, and each test takes
 * the Fish extension from that character. Results are read back where the extension leaves them:
 * its own slots and rock ring, the boss's last shot id, the log and the platoon. Two tests swap
 * the effects or the records before the boss is made, and one runs the whole frame loop instead of
 * single calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BossWorld.h"
#include "character/cChrPlatoon.h"
#include "combat/iShot.h"
#include "heroine/species/cChrExOnamazu.h"

using namespace yoha::test;
using Fish = cChrExOnamazu;
using C = tCharacter;

// The ball effects have to be registered before a test spawns balls, because a ball whose effect
// can't be found is not hung and the slot counts would stay 0.
class OnamazuTest : public BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        addEffect(Fish::kWaterBallEffect);
        addEffect(Fish::kMuzzleEffect);
    }
    // The boss at the position, its shots "WaterBall" and "RockFall".
    tCharacter& catfish(const Vx::Vec3& position = Vx::Vec3()) {
        tCharacter& character = *boss("Onamazu", position);
        giveShots(character, {"WaterBall", "RockFall"});
        return character;
    }
    // The yaw of the two side-view facings for which checkCameraFacing answers as asked.
    static void face(tCharacter& character, bool cameraWay) {
        // Which yaw faces the camera is searched for, not assumed. The matrix is rebuilt after
        // each change so that the check sees the new yaw, and the character keeps the yaw that
        // matched.
        for (const float yaw : {-90.0f, 90.0f}) {
            character.mAngle.y = yaw;
            character.updateMatrix();
            if (character.checkCameraFacing() == cameraWay) return;
        }
        ADD_FAILURE() << "no facing gives " << cameraWay;
    }
    static void stepTo(tCharacter& character, float x) {
        Vx::Vec3 position = character.getPosition();
        position.x = x;
        character.setPosition(position);
    }
    static float lastRock(const Fish& fish) {
        const Fish::ROCK_HISTORY_T& ring = fish.getRockHistory();
        // The write index names the entry written last, not the next free one. The value means
        // something only after a rock has been accepted, since a refused rock leaves the ring as
        // it was.
        return ring.mEntries[ring.mWriteIndex];
    }
};

TEST_F(OnamazuTest, EightBallsHangUntilFiredOrTwoHundredFortyFramesOld) {
    tCharacter& character = catfish();
    Fish& fish = ex<Fish>(character);
    fish.fireWaterBall();
    EXPECT_EQ(character.mLastShotId, 0u) << "no ball, no shot";

    // Nine calls for eight slots: the ninth finds no free one and is dropped without pushing out
    // an older ball.
    for (int i = 0; i < 9; ++i) fish.spawnWaterBall(Vx::Vec3(0.0f, 100.0f, 0.0f), 50.0f, "Head");
    EXPECT_EQ(fish.countWaterBalls(), 8u);
    // The offset is given in the joint's space, so the ring's centre is found by carrying it
    // through the "Head" matrix. Each ball then lies the radius, 50, from that centre.
    const Vx::Vec3 centre =
        Vx::Vec3::transform(Vx::Vec3(0.0f, 100.0f, 0.0f), character.getJointMatrix("Head"));
    for (size_t slot = 0; slot < Fish::kWaterBallCount; ++slot)
        EXPECT_NEAR(Vx::Vec3::distance(fish.getWaterBall(slot).mPosition, centre), 50.0f, 0.05f) << slot;

    // Copied before firing, because firing frees slot 0 and the shot has to start where that ball
    // hung.
    const Vx::Vec3 first = fish.getWaterBall(0).mPosition;
    fish.fireWaterBall();
    EXPECT_EQ(fish.countWaterBalls(), 7u);
    EXPECT_TRUE(fish.getWaterBall(0).isFree());
    ASSERT_NE(character.mLastShotId, 0u);
    const iShot* shot = mShots->findById(character.mLastShotId);
    ASSERT_NE(shot, nullptr);
    EXPECT_NEAR(Vx::Vec3::distance(shot->getPosition(), first), 0.0f, 1e-3f);

    // This loop makes 239 updates, after which all seven balls must still hang. The single update
    // after it is the 240th, and since they were spawned together they all go at once.
    for (int frame = 1; frame < 240; ++frame) fish.updateA();
    EXPECT_EQ(fish.countWaterBalls(), 7u);
    fish.updateA();
    EXPECT_EQ(fish.countWaterBalls(), 0u);
}

TEST_F(OnamazuTest, ABallWithoutItsEffectIsNotHung) {
    // An empty effect set replaces the one SetUp filled, so the effect lookup fails while the rest
    // of the boss is the usual one.
    mGameEffects = std::make_unique<::sEffect>();
    tCharacter& character = catfish();
    ex<Fish>(character).spawnWaterBall(Vx::Vec3(), 50.0f, "Head");
    EXPECT_EQ(ex<Fish>(character).countWaterBalls(), 0u);
}

TEST_F(OnamazuTest, RocksKeepTheGapFromTheLastTwo) {
    tCharacter& character = catfish(Vx::Vec3(1000.0f, 0.0f, 0.0f));
    Fish& fish = ex<Fish>(character);
    // A refusal is seen only through this log line, so the test compares its count with the number
    // of rows that should be refused.
    const auto failures = [this]() { return countInLog("cChrExOnamazu::spawnRockFall: failed"); };
    mark();
    // With no spread every draw is the boss's x.
    const struct {
        float mBossX;
        bool mFalls;
    } steps[] = {{1000.0f, true},                     // the first rock is never refused
                 {1000.0f, false},                    // on the last rock
                 {1250.0f, false},                    // 250 from the last
                 {1300.0f, true},  {1000.0f, false},  // still one of the last two
                 {1600.0f, true},  {1000.0f, true}};  // pushed out of the ring
    size_t refused = 0;
    // With a gap of 300 and a ring of two: 1250 is only 250 from 1000 and is refused, while 1300
    // is exactly 300 away and falls. 1600 is 300 from 1300 and replaces 1000 in the ring. The last
    // 1000 is then compared with 1300 and 1600 only, and falls.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mBossX);
        stepTo(character, step.mBossX);
        const uint32_t shotBefore = character.mLastShotId;
        fish.spawnRockFall(0.0f, 300.0f);
        refused += step.mFalls ? 0 : 1;
        EXPECT_EQ(failures(), refused);
        if (step.mFalls) {
            EXPECT_EQ(lastRock(fish), step.mBossX);
            EXPECT_NE(character.mLastShotId, shotBefore);
            const iShot* rock = mShots->findById(character.mLastShotId);
            ASSERT_NE(rock, nullptr);
            // The rock starts at a height of 1000 while the boss stands at 0; its x alone follows
            // the boss.
            EXPECT_EQ(rock->getPosition().y, 1000.0f);
        } else {
            EXPECT_EQ(character.mLastShotId, shotBefore);
        }
    }

    // The ring now holds 1600 and 1000 and the boss still stands at 1000, so without the clearing
    // this rock would be refused at distance 0.
    fish.clearRockHistory();
    fish.spawnRockFall(0.0f, 300.0f);
    EXPECT_EQ(failures(), refused) << "a cleared history refuses nothing";

    // With a spread, refused draws are drawn again: every rock keeps the gap.
    stepTo(character, 1000.0f);
    fish.reset();
    // NAN marks an entry that has no rock yet, so the first rocks are not compared with a made-up
    // position.
    float previous[2] = {NAN, NAN};
    for (int i = 0; i < 40; ++i) {
        const size_t before = failures();
        fish.spawnRockFall(600.0f, 300.0f);
        // When no draw fits, the call logs a failure and adds no rock. The ring's last entry is
        // then an old one and must not be compared with itself.
        if (failures() != before) continue;
        const float x = lastRock(fish);
        for (const float last : previous) {
            if (!std::isnan(last)) {
                EXPECT_GE(std::fabs(x - last), 300.0f);
            }
        }
        previous[i % 2] = x;
    }
}

TEST_F(OnamazuTest, TheFirstWaterStageClampsRocksAndStopsTheBossAtItsEnds) {
    tCharacter& character = catfish(Vx::Vec3(600.0f, 0.0f, 0.0f));
    Fish& fish = ex<Fish>(character);
    fish.spawnRockFall(0.0f, 300.0f);
    EXPECT_EQ(lastRock(fish), 600.0f) << "no stage, no clamp";
    face(character, true);
    stepTo(character, 2700.0f);
    EXPECT_TRUE(fish.canAdvance());

    addStage("Sui_Main_1_Boss");
    stepTo(character, 600.0f);
    // The rock at 600 is still in the ring, and 650 is only 50 from it, so the clamped rock would
    // be refused without this.
    fish.clearRockHistory();
    fish.spawnRockFall(0.0f, 300.0f);
    EXPECT_EQ(lastRock(fish), 650.0f);

    const struct {
        float mX;
        bool mCameraWay;
        bool mGuarded;
        bool mAdvance;
    } cases[] = {{2700.0f, true, false, false}, {2700.0f, false, false, true}, {2700.0f, false, true, false},
                 {650.0f, false, false, false}, {650.0f, true, false, true},   {1500.0f, true, true, false}};
    // The range is 650 to 2700. At 2700 the boss is stopped when it faces the camera way and may
    // leave the other way; at 650 it is the reverse. A guarded hit stops it in both directions,
    // even at 1500 in the middle.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mX << " camera way " << c.mCameraWay << " guarded " << c.mGuarded);
        stepTo(character, c.mX);
        face(character, c.mCameraWay);
        // Clears the guard left by the row before, so it has to come before onGuarded. Otherwise
        // the free row at 650 would still be blocked by the guarded row at 2700.
        fish.onActionStart();
        if (c.mGuarded) fish.onGuarded();
        EXPECT_EQ(fish.canAdvance(), c.mAdvance);
    }
}

TEST_F(OnamazuTest, TheBossAppearsAheadOfThePlayer) {
    tCharacter& character = catfish();
    Fish& fish = ex<Fish>(character);
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    ASSERT_EQ(mCharacters->getPlayer(), heroine);

    const struct {
        const char* mStage;
        float mTargetX;
        bool mCameraWay;
        float mBossX;
        float mYaw;
    } cases[] = {{nullptr, 1000.0f, true, 1500.0f, -90.0f},
                 {nullptr, 1000.0f, false, 500.0f, 90.0f},
                 {"Sui_Main_1_Boss", 2500.0f, true, 2700.0f, -90.0f},
                 {"Sui_Main_1_Boss", 1000.0f, false, 650.0f, 90.0f}};
    // The boss is put 500 to one side of the target, and the stage then limits it: 2500 + 500 =
    // 3000 becomes 2700, and 1000 - 500 = 500 becomes 650. The rows without a stage must come
    // first, as the stage stays once added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTargetX);
        if (c.mStage && !mStages->getCurrentTask()) addStage(c.mStage);
        heroine->setPosition(Vx::Vec3(c.mTargetX, 0.0f, 0.0f));
        // A moving target shifts the boss further ahead, so the run is set to zero to leave the
        // plain distance.
        heroine->mPosDelta = Vx::Vec3();
        face(*heroine, c.mCameraWay);
        EXPECT_EQ(fish.appearAhead(500.0f), c.mCameraWay);
        EXPECT_FLOAT_EQ(character.getPosition().x, c.mBossX);
        EXPECT_FLOAT_EQ(character.mAngle.y, c.mYaw);
    }
    // A running target is met further ahead: 30 frames of its run.
    heroine->mPosDelta = Vx::Vec3(3.0f, 0.0f, 4.0f);
    // The run's length is taken across x and z: (3, 4) gives 5 a frame, so 1000 + 500 + 30 * 5 =
    // 1650. Using x alone would give 1590.
    stepTo(*heroine, 1000.0f);
    face(*heroine, true);
    fish.appearAhead(500.0f);
    EXPECT_FLOAT_EQ(character.getPosition().x, 1650.0f);
}

TEST_F(OnamazuTest, FishAreCalledUpToFiveIntoTheBossPlatoon) {
    tCharacter& character = catfish();
    Fish& fish = ex<Fish>(character);
    const size_t start = mCharacters->getTeam(1).size();
    // The platoon is made by updateA, so a call before it has nowhere to put the fish and must
    // create none.
    fish.summonAyu();
    EXPECT_EQ(mCharacters->getTeam(1).size(), start) << "no platoon before the first update";

    fish.updateA();
    cChrPlatoon* platoon = mCharacters->findPlatoon(fish.getPlatoonId());
    ASSERT_NE(platoon, nullptr);
    // Three members are put in by hand, so the next call may add only two. The call after that
    // finds the platoon full.
    for (int i = 0; i < 3; ++i) platoon->addMember(*enemy("Ayu"), 0);
    fish.summonAyu();
    EXPECT_EQ(platoon->getMemberCount(), 5u);
    // The team is counted as well as the platoon, so a fish that was created but not taken in
    // would be noticed.
    const size_t five = mCharacters->getTeam(1).size();
    fish.summonAyu();
    EXPECT_EQ(mCharacters->getTeam(1).size(), five);
    for (const uint32_t id : platoon->getMembers()) {
        const tCharacter* ayu = mCharacters->findCharacter(id);
        ASSERT_NE(ayu, nullptr);
        EXPECT_EQ(ayu->mName, "Ayu");
    }

    character.setFlag(0, C::CHR_FLAG_DEAD);
    fish.updateA();
    EXPECT_EQ(platoon->getMemberCount(), 0u) << "the fish die with the boss";
}

TEST_F(OnamazuTest, WithoutAFishRecordNoneIsCalled) {
    writeRecords({"Usagi", "Diduvizo"});
    tCharacter& character = catfish();
    Fish& fish = ex<Fish>(character);
    // The platoon must exist here, so that the missing record is the only reason for the call to
    // fail.
    fish.updateA();
    const size_t start = mCharacters->getTeam(1).size();
    mark();
    fish.summonAyu();
    EXPECT_EQ(mCharacters->getTeam(1).size(), start);
    EXPECT_EQ(countInLog("cChrExOnamazu::summonAyu: no \"Ayu\""), 1u);
}

TEST_F(OnamazuTest, TheScriptCounterWrapsAndAGuardLastsUntilTheNextAction) {
    tCharacter& character = catfish();
    Fish& fish = ex<Fish>(character);
    // The counter has the range of a byte: 255 steps reach its highest value and one more brings
    // it back to 0.
    for (int i = 0; i < 255; ++i) fish.incrementScriptCounter();
    EXPECT_EQ(fish.getScriptCounter(), 255);
    fish.incrementScriptCounter();
    EXPECT_EQ(fish.getScriptCounter(), 0);

    // The guard is reported by character id through a static call, which has to find this boss's
    // extension.
    iChrEx::notifyGuarded(character.getId());
    EXPECT_EQ(fish.mGuarded, 1);
    fish.onActionStart();
    EXPECT_EQ(fish.mGuarded, 0);
}

TEST_F(OnamazuTest, ThreeHundredFramesOfBallsThroughTheFrameLoop) {
    addStage("Sui_Main_2_Boss");
    tCharacter& character = catfish(Vx::Vec3(1000.0f, 0.0f, 0.0f));
    Fish& fish = ex<Fish>(character);
    size_t fired = 0;
    uint32_t lastShot = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Over 300 frames 30 balls are asked for and 12 are fired, at frames 24, 49 and so on to
        // 299. Supply stays ahead of firing, so some balls still hang at the end.
        if (frame % 10 == 0) fish.spawnWaterBall(Vx::Vec3(0.0f, 150.0f, 0.0f), 80.0f, "Head");
        if (frame % 25 == 24) fish.fireWaterBall();
        if (frame % 60 == 30) fish.spawnRockFall(400.0f, 300.0f);
        if (frame == 100) fish.summonAyu();
        // The loop variable hides the fixture's method of the same name, so this-> is needed.
        this->frame();
        if (character.mLastShotId != lastShot) {
            lastShot = character.mLastShotId;
            ++fired;
        }
    }
    // Rocks change the last shot id too, but a rock may be refused, so only the 12 balls are
    // counted on.
    EXPECT_GE(fired, 12u);
    EXPECT_GT(fish.countWaterBalls(), 0u);
    EXPECT_LE(fish.countWaterBalls(), 8u);
    const cChrPlatoon* platoon = mCharacters->findPlatoon(fish.getPlatoonId());
    ASSERT_NE(platoon, nullptr);
    EXPECT_EQ(platoon->getMemberCount(), 5u);
}

TEST_F(OnamazuTest, TheStageRangeComesFromAnyOfTheStageNames) {
    const uint32_t first = Vx::hashString("Sui_Main_1_Boss");
    const uint32_t second = Vx::hashString("Sui_Main_2_Boss");
    const struct {
        const char* mName;
        uint32_t mHomeBase;
        uint32_t mRepair;
        float mMin;
        float mMax;  // 0: no range
    } cases[] = {{"Sui_Main_2_Boss", 0, 0, 200.0f, 2100.0f},
                 {"Sui_Night", second, 0, 200.0f, 2100.0f},
                 {"Sui_Main_2_Boss", 0, first, 650.0f, 2700.0f},  // the first stage is asked first
                 {"Sui_Main_3_Boss", 0, 0, 0.0f, 0.0f}};
    // A stage matches by its own name or by either hash in its database. "Sui_Night" has no range
    // of its own and gets the second stage's through the home base hash.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // The stage of the row before must go, because the range is read from the current stage
        // and the new one has to become current.
        mStages->killTasks();
        tBg& stage = addStage(c.mName);
        stage.getDatabase().mHomeBaseHash = c.mHomeBase;
        stage.getDatabase().mRepairHash = c.mRepair;
        ASSERT_EQ(mStages->getCurrentTask(), &stage);
        const auto range = Fish::getStageRange();
        ASSERT_EQ(range.has_value(), c.mMax != 0.0f);
        if (range) {
            EXPECT_EQ(range->mMin, c.mMin);
            EXPECT_EQ(range->mMax, c.mMax);
        }
    }
}
