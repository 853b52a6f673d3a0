/*
 * Checks how a character chooses, tracks and looks at a target, and how script files on disk
 * become an event attached to a character. The targeting tests place mobs in numbered teams, ask
 * the searcher's mTarget for a candidate, then move mobs or change state and ask again, so later
 * checks depend on the statements before them. Both halves also steer the code through shared
 * state in mGame, such as the demo's script flags, the scene flags and the focus of a
 * conversation. The stage event tests build a stage first, because the script path comes from its
 * folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../stage/StageTestSupport.h"
#include "CharacterWorld.h"
#include "character/cChrTarget.h"
#include "character/cChrTeam.h"
#include "event/cDemoTalk.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "graphics/cDrawList.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

namespace {

using Vx::Vec3;

// Fixes the battle state to false and lets a test turn a mob into the player by setting mbPlayer,
// even after it has joined a team.
struct TargetMob : tCharacter {
    bool isPlayer() const override { return mbPlayer; }
    bool isInBattle() const override { return false; }
    bool mbPlayer = false;
};

class ChrTargetTest : public yoha::test::CharacterWorld {
protected:
    void TearDown() override {
        // The teams hold raw pointers to mobs that mMobs owns, so each mob leaves its team before
        // it is destroyed, and this happens while mCharacters is still there to be asked.
        for (auto& [team, mob] : mMobs) mCharacters->getTeam(team).erase(mob.get());
        mMobs.clear();
        CharacterWorld::TearDown();
    }
    // At the position (also its centre), yaw 0: facing -z.
    TargetMob& add(size_t team, const Vec3& at) {
        auto mob = std::make_unique<TargetMob>();
        mob->setPosition(at);
        mob->mCenter = at;
        // With a step of 1, mTime counts updates, which is why the tracking test expects exactly
        // 1.0 after one further update.
        mob->setFrameDelta(1.0f);
        mob->mAngle = Vec3();
        // Taken before the move below empties mob. The object itself stays on the heap, so the
        // reference remains valid when mMobs grows.
        TargetMob& ref = *mob;
        mCharacters->getTeam(team).add(mob.get());
        mMobs.emplace_back(team, std::move(mob));
        return ref;
    }
    // The facing is passed in as -z, matching the yaw of 0 set in add().
    cChrTarget::CANDIDATE_T find(TargetMob& mob) { return mob.mTarget->findTarget(mob, Vec3(0, 0, -1)); }
    std::vector<std::pair<size_t, std::unique_ptr<TargetMob>>> mMobs;
};

TEST_F(ChrTargetTest, PlayerTeamRangesAndCone) {
    TargetMob& heroine = add(0, Vec3());
    TargetMob& enemy = add(1, Vec3(0, 0, -900));
    EXPECT_EQ(find(heroine).mpCharacter, &enemy);
    enemy.setPosition(Vec3(0, 0, -1100));
    EXPECT_EQ(find(heroine).mKind, cChrTarget::KIND_NONE) << "opponents within 1000";
    TargetMob& mate = add(0, Vec3(0, 0, -600));
    // The mate at 600 would pass the 1000 limit for opponents, so this result depends on the
    // shorter limit for its own team.
    EXPECT_EQ(find(heroine).mKind, cChrTarget::KIND_NONE) << "own team within 500";
    mate.setPosition(Vec3(0, 0, -400));
    EXPECT_EQ(find(heroine).mpCharacter, &mate);
    // 120 degrees off the facing or more is not seen.
    mate.setPosition(Vec3(400 * std::sin(2.1f), 0, -400 * std::cos(2.1f)));
    // The distance is still 400, so the angle alone decides: 2.1 rad is about 120.3 degrees and is
    // rejected, while 2.0 rad, about 114.6 degrees, is accepted below.
    EXPECT_EQ(find(heroine).mKind, cChrTarget::KIND_NONE);
    mate.setPosition(Vec3(400 * std::sin(2.0f), 0, -400 * std::cos(2.0f)));
    EXPECT_EQ(find(heroine).mpCharacter, &mate);
    // Takes the mate out of the search, leaving the enemy at 1100, which is beyond the normal
    // range, as the candidate for the loop below.
    mate.setFlag(0, 1u << 7);  // TargetDisable

    // The running game's script flag bit 0, or its state flag 0x40000, lifts the ranges.
    for (int lift = 0; lift < 2; ++lift) {
        // Each pass sets one flag and clears the other, so either one is shown to be enough by
        // itself.
        mGame->mDemo.mFlags = lift == 0 ? 1u : 0u;
        mGame->mScene.mSceneFlags = lift == 1 ? 0x40000u : 0u;
        EXPECT_EQ(find(heroine).mpCharacter, &enemy) << lift;
    }
}

TEST_F(ChrTargetTest, EnemiesTargetOnlyThePlayerTeam) {
    TargetMob& enemy = add(1, Vec3());
    add(1, Vec3(0, 0, -10));
    add(2, Vec3(0, 0, -20));
    // Both neighbours are close and straight ahead, so it is their teams that rule them out, not
    // range or angle.
    EXPECT_EQ(find(enemy).mKind, cChrTarget::KIND_NONE);
    TargetMob& heroine = add(0, Vec3(0, 0, 5000));  // behind and far: no limits for enemies
    EXPECT_EQ(find(enemy).mpCharacter, &heroine);
}

TEST_F(ChrTargetTest, TieBreaks) {
    TargetMob& heroine = add(0, Vec3());
    TargetMob& first = add(1, Vec3(100, 0, -100));
    add(1, Vec3(-100, 0, -100));
    EXPECT_EQ(find(heroine).mpCharacter, &first) << "equal distance: the first met";
    // At 140 this is just nearer than the tied pair, which stand at about 141.4 (the root of 100²
    // + 100²). It is in team 2, so the search covers more than one opposing team.
    TargetMob& nearer = add(2, Vec3(0, 0, -140));
    EXPECT_EQ(find(heroine).mpCharacter, &nearer);

    // The conversation's focus character wins over nearer ones and over the player.
    TargetMob& focus = add(1, Vec3(0, 0, -900));
    mGame->mDemo.mTalk = std::make_unique<cDemoTalk>();
    // The focus is matched by character id, and it wins here from 900 away against a rival at 140.
    mGame->mDemo.mTalk->mFocusId = focus.mId;
    EXPECT_EQ(find(heroine).mpCharacter, &focus);
    TargetMob& other = add(1, Vec3(0, 0, -50));
    other.mbPlayer = true;
    EXPECT_EQ(find(heroine).mpCharacter, &focus);
    mGame->mDemo.mTalk->mFocusId = 0;
    EXPECT_EQ(find(heroine).mpCharacter, &other) << "then the player";
}

// An event is a fallback: the one 30 away is returned while no character qualifies, yet an enemy
// 800 away displaces it. The search reaches the sEvent instance without being handed it, so the
// object has to exist before find() is called.
TEST_F(ChrTargetTest, TalkEventOnlyWithoutACharacter) {
    sEvent events;
    TargetMob& heroine = add(0, Vec3());
    heroine.mbPlayer = true;
    cEventSphere talk(nullptr, cEventObject::OWNER_NONE, 50.0f);
    talk.mPosition = Vec3(0, 0, -30);
    events.mNearest.store(&talk);
    const cChrTarget::CANDIDATE_T event = find(heroine);
    EXPECT_EQ(event.mKind, cChrTarget::KIND_EVENT);
    EXPECT_EQ(event.mpEvent, &talk);
    TargetMob& enemy = add(1, Vec3(0, 0, -800));
    EXPECT_EQ(find(heroine).mpCharacter, &enemy);
    // Locals are destroyed in reverse order, so talk goes before events. Clearing the pointer
    // keeps events from holding a dead object in between.
    events.mNearest.store(nullptr);
}

// Follows one target through acquiring, keeping and losing it. Losing it counts as a change too,
// so mChangeCount goes from 1 to 2, while an update that keeps the same target leaves the count
// alone and advances mTime.
TEST_F(ChrTargetTest, UpdateTracksTheTargetAndLosesIt) {
    TargetMob& heroine = add(0, Vec3());
    TargetMob& enemy = add(1, Vec3(0, 100, -300));
    cChrTarget& target = *heroine.mTarget;
    target.update(heroine);
    EXPECT_EQ(target.mKind, cChrTarget::KIND_CHARACTER);
    EXPECT_EQ(target.mTargetId, enemy.mId);
    EXPECT_EQ(target.mChangeCount, 1);
    // The offset (0, 100, -300) is split into a horizontal length of 300 and a height of 100,
    // which also gives the front and above relation bits checked below.
    EXPECT_NEAR(target.mDistanceXZ, 300.0f, 1e-3f);
    EXPECT_NEAR(target.mDistanceY, 100.0f, 1e-3f);
    // The extra 0x0F keeps the low four bits, so any higher relation bits may be set without
    // failing the check.
    EXPECT_EQ(target.mFlag & cChrTarget::RELATION_MASK & 0x0F,
              cChrTarget::RELATION_FRONT | cChrTarget::RELATION_ABOVE);
    EXPECT_TRUE(target.mLookBlend.isActive());
    target.update(heroine);
    EXPECT_EQ(target.mChangeCount, 1);
    EXPECT_FLOAT_EQ(target.mTime, 1.0f);

    // Lost: the look point stays 100 ahead of the eyes while the blend plays, then goes.
    enemy.setFlag(3, tCharacter::SWITCH_FLAG_TARGET);
    target.update(heroine);
    EXPECT_EQ(target.mKind, cChrTarget::KIND_NONE);
    EXPECT_EQ(target.mChangeCount, 2);
    const Vec3 ahead = heroine.getEyePoint() + Vec3(0, 0, -100);
    ASSERT_TRUE(target.mLookBlend.isActive());
    EXPECT_NEAR(target.mLookPoint.z, ahead.z, 1e-3f);
    // Thirty steps of 1 are enough for the blend to finish. After that NaN stands for having no
    // look point, and it has to be tested with isnan because NaN never compares equal, even to
    // itself.
    for (int frame = 0; frame < 30; ++frame) target.update(heroine);
    EXPECT_FALSE(target.mLookBlend.isActive());
    EXPECT_TRUE(std::isnan(target.mLookPoint.x));
    EXPECT_TRUE(std::isnan(target.mLastLookPoint.x));
}

TEST_F(ChrTargetTest, LookLimiterTripsThenNarrows) {
    TargetMob& heroine = add(0, Vec3());
    cChrTarget& target = *heroine.mTarget;
    const Vec3 forward(0, 0, -1);
    const Vec3 eye;
    target.mDistanceXZ = 20.0f;  // near: the limiter applies
    const float r = 0.017453292f;
    // Builds a point 40 units from the origin, with 0 degrees along -z and positive angles turning
    // towards +x. The results are compared with the plain sine, so the limiter returns a unit
    // direction rather than the offset.
    auto at = [&](float degrees) { return Vec3(std::sin(degrees * r), 0, -std::cos(degrees * r)) * 40.0f; };
    Vec3 d = target.limitLookDirection(forward, eye, at(80));
    EXPECT_NEAR(d.x, std::sin(80 * r), 1e-4f);
    EXPECT_EQ(target.mLimited, 0);
    d = target.limitLookDirection(forward, eye, at(95));
    // Past the limit the result falls back to straight ahead instead of being clamped to the edge,
    // and mLimited remembers it. The 70 degree point is then refused, although 80 passed before
    // the trip, and 50 is followed again.
    EXPECT_EQ(d, forward);
    EXPECT_EQ(target.mLimited, 1);
    EXPECT_EQ(target.limitLookDirection(forward, eye, at(70)), forward) << "60 degrees once tripped";
    EXPECT_NEAR(target.limitLookDirection(forward, eye, at(50)).x, std::sin(50 * r), 1e-4f);
    // Far targets are always followed.
    target.mDistanceXZ = 120.0f;
    EXPECT_NEAR(target.limitLookDirection(forward, eye, at(170)).x, std::sin(170 * r), 1e-4f);
    // A change of target resets the limiter.
    TargetMob& enemy = add(1, Vec3(0, 0, -300));
    // The heroine had no target until now, so acquiring the enemy is the change that clears
    // mLimited.
    target.update(heroine);
    EXPECT_EQ(target.mTargetId, enemy.mId);
    EXPECT_EQ(target.mLimited, 0);
}

TEST_F(ChrTargetTest, ScriptedTargets) {
    TargetMob& heroine = add(0, Vec3());
    add(1, Vec3(0, 0, -100));
    cChrTarget& target = *heroine.mTarget;
    mGame->mDemo.mFlags = 1;  // scripts hold the target
    target.setFlags(cChrTarget::FLAG_SCRIPT_HOLD);
    target.setScriptTarget(std::make_unique<cChrTarget::cTargetDisable>());
    // Installing a scripted target clears the hold flag that was set just before.
    EXPECT_FALSE(target.testFlags(cChrTarget::FLAG_SCRIPT_HOLD));
    // The enemy 100 ahead would normally be found, so the disabling target suppresses the search
    // altogether.
    EXPECT_EQ(find(heroine).mKind, cChrTarget::KIND_NONE);
    target.setScriptTarget(std::make_unique<cChrTarget::cTargetPosition>(Vec3(30, 0, -40)));
    const cChrTarget::CANDIDATE_T position = find(heroine);
    EXPECT_EQ(position.mKind, cChrTarget::KIND_POSITION);
    // The distance is measured from the heroine at the origin: 30 and 40 give 50.
    EXPECT_FLOAT_EQ(position.mDistance, 50.0f);
    target.setScriptTarget(std::make_unique<cChrTarget::cTargetCharacter>(12345u));
    EXPECT_EQ(find(heroine).mKind, cChrTarget::KIND_CHARACTER) << "no such character: the search";
    // Without script flag bit 0 and outside action 270 the scripted target is dropped.
    mGame->mDemo.mFlags = 0;
    target.update(heroine);
    EXPECT_EQ(target.mScriptTarget, nullptr);
}

class ChrStageEventTest : public yoha::test::CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mStages = std::make_unique<sBg>();
        mStageDatabase = yoha::test::makeStageDatabase("Stage01");
        mStageDatabase->mFolder = "Param/Bg/Field/Stage01";
        mStages->addTask(new tBg(*mStageDatabase));
    }
    void TearDown() override {
        // Tasks are ended while the world is still up. The database goes last, since the stage was
        // built from it.
        mStages->killTasks();
        CharacterWorld::TearDown();
        mStages.reset();
        mStageDatabase.reset();
    }
    // Writes a one-byte file and reads it through mFile, so that the path is known there; the
    // content is not a usable script. A failed ASSERT leaves this helper but does not stop the
    // calling test.
    void registerFile(const std::string& path) {
        writeData(path, "x");
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0);
    }
    // Counts the queued markers in draw list 3 by comparing callback addresses, where each match
    // adds one.
    size_t markers() {
        const Vx::cDrawList& list = mRenderer->getDrawList(3);
        size_t count = 0;
        for (uint16_t i = 0; i < list.getCount(); ++i)
            count += list.getEntry(i).mpCallback == &cChrStageEvent::drawMarker;
        return count;
    }
    std::unique_ptr<sBg> mStages;
    std::unique_ptr<cBgDatabase> mStageDatabase;
};

TEST_F(ChrStageEventTest, MadeFromTheStageScriptAndKept) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    boar->createStageEvent();
    EXPECT_EQ(boar->mStageEvent, nullptr) << "no script file";

    // The part of mFolder after "Param/Bg/" appears again here, followed by the character's name,
    // so the path depends on both the stage and the character.
    const std::string folder = "Script/stage/Field/Stage01/Boar/";
    registerFile(folder + "Boar.vxs");
    registerFile(folder + "EventChecker.vxs");
    mark();
    boar->createStageEvent();
    ASSERT_NE(boar->mStageEvent, nullptr);
    cChrStageEvent* event = boar->mStageEvent.get();
    EXPECT_EQ(event->mHash, Vx::hashString(folder + "Boar.vxs"));
    ASSERT_NE(event->mpEventObject, nullptr);
    const auto* script =
        static_cast<const cEvComScript*>(event->mpEventObject->findComponent(iEventComponent::TYPE_SCRIPT));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->mPath, folder + "Boar.vxs");
    EXPECT_EQ(script->mSwitch, cEvComScript::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON);
    EXPECT_NE(event->mpEventObject->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION), nullptr);
    EXPECT_EQ(countInLog("EventCheckerScript load failed. (" + folder + "EventChecker.vxs)"), 1u);
    // The checker is optional: its file exists but fails to load, which is logged once, and the
    // event is kept with a null checker.
    EXPECT_EQ(event->mChecker, nullptr);

    boar->createStageEvent();
    EXPECT_EQ(boar->mStageEvent.get(), event) << "the same path keeps the event";

    // The marker is queued while flag bit 0 is set, unless the game's script flag bit 0 is.
    boar->mSysFlag = 0;
    event->mFlags |= cChrStageEvent::FLAG_MARKER;
    boar->draw();
    EXPECT_EQ(markers(), 1u);
    // Emptied so that the marker from the first draw is not counted again after the second.
    mRenderer->getDrawList(3).clear();
    mGame->mDemo.mFlags = 1;
    boar->draw();
    EXPECT_EQ(markers(), 0u);
}

}  // namespace
