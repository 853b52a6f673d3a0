// Spread children and debris of shots: where the children appear and head, who owns them, when
// they are made, and the pieces a shot throws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/sPhysics.h"
#include "combat/tPhysicsObject.h"
#include "combat/tShotLaser.h"
#include "flow/sAction.h"
#include "game/character/CharacterTestSupport.h"
#include "game/combat/HitTestSupport.h"
#include "game/combat/PhysicsTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "quest/iRTTicket.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"

namespace {

namespace tools = yoha::tools;
using Vx::Vec3;
using yoha::test::HitCharacter;
using yoha::test::shotBlock;
using yoha::test::ShotKeys;

constexpr float kNear = 0.001f;

Vec3 forwardOf(const iShot& shot) {
    return shot.getForward();
}

// Compares each axis on its own, so a failure shows which component is off.
void expectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kNear) << what;
    EXPECT_NEAR(got.y, want.y, kNear) << what;
    EXPECT_NEAR(got.z, want.z, kNear) << what;
}

// Parents and children of one shot file: the parent "P" names the child "C" (or another name)
// in its spread blocks. Children are made through the shot manager and owned by the scheduler.
class ShotSpreadTest : public yoha::test::HitFixture {
protected:
    // The base fixture comes first, then the random pool, which has to exist before a test spawns
    // children with random sides, radii or directions.
    void SetUp() override {
        HitFixture::SetUp();
        mPool = std::make_unique<Vx::cRandomPool>(1, 777);
    }
    // The order matters. The objects that only some tests create go first, the camera before its
    // manager, and resetting an empty pointer does nothing. Physics and the random pool stay until
    // the base fixture has taken down its own objects.
    void TearDown() override {
        mSpec.reset();
        mGame.reset();
        mCamera.reset();
        mCameras.reset();
        HitFixture::TearDown();
        mPhysics.reset();
        mPool.reset();
    }

    // The collision list is written as raw text in front of the plain keys. It holds one entry of
    // radius 10 at no offset.
    static tools::ShotFileBlock move(const ShotKeys& keys) {
        return {"Move", "\t\t\t\"Collisions\":[{\"mRadius\":\"10\",\"mOffset\":\"0,0,0\"}],\n" +
                            tools::writeShotBlockKeys(keys)};
    }
    // The parent with its extra blocks and the child of the basic keys, in one file.
    const cResourceShotElem& family(std::vector<tools::ShotFileBlock> parentBlocks,
                                    const ShotKeys& childBasic = {{"Type", "Vulcan"}},
                                    const ShotKeys& parentBasic = {{"Type", "Vulcan"}, {"mLife", "100"}}) {
        // Parent and child both get speed 0, so they stay where they were made and positions can
        // be compared directly. The extra blocks follow the three basic ones.
        tools::ShotFileEntry parent{
            "P", {shotBlock("Basic", parentBasic), move({{"mSpeed", "0"}}), shotBlock("Attack")}};
        for (auto& block : parentBlocks) parent.mBlocks.push_back(std::move(block));
        const tools::ShotFileEntry child{
            "C", {shotBlock("Basic", childBasic), move({{"mSpeed", "0"}}), shotBlock("Attack")}};
        // The built file is kept in the fixture because the returned element lives inside it.
        // Tests may call this several times and go on using the earlier elements.
        mResources.push_back(yoha::test::buildShots(tools::writeShotFile({parent, child})));
        const cResourceShotElem* e = mResources.back()->findShot("P");
        // A function that returns a value cannot use ASSERT_NE, so this only records the failure.
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // The child's name is put first, followed by the keys of the test. The number becomes part of
    // the block name, so number 1 gives "Spread1".
    static tools::ShotFileBlock spread(const ShotKeys& keys, int number = 0) {
        ShotKeys all = {{"mResourceName", "C"}};
        all.insert(all.end(), keys.begin(), keys.end());
        return shotBlock("Spread" + std::to_string(number), all);
    }
    // Finds children by the parent's id in the manager's current list, so shots that have left the
    // list are not found. Sorting by id gives the same index to the same child on each call, and
    // the fan test relies on index k being the child with roll k.
    std::vector<iShot*> childrenOf(const iShot& parent) const {
        std::vector<iShot*> out;
        for (iShot* s : mShots->getShots()) {
            if (s->mParentId == parent.getId()) out.push_back(s);
        }
        std::sort(out.begin(), out.end(),
                  [](const iShot* a, const iShot* b) { return a->getId() < b->getId(); });
        return out;
    }
    // Looks at the origin from 500 units away along z. The matrices are updated last, as they
    // depend on the position and target set just before.
    void addCamera() {
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0, 0, -500);
        mCamera->mTarget = Vec3(0, 0, 0);
        mCamera->updateMatrices();
    }

    // The pool is made for each test. The others stay null until a test or the derived fixture
    // creates them.
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<sAction> mGame;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<::sPhysics> mPhysics;
};

// Placement of the children: rolls of a fan, left-right pairs, random radii, rings.
TEST_F(ShotSpreadTest, ChildrenAroundTheParent) {
    // Away from the origin on purpose in effect: a child placed at its offset alone, without the
    // parent's position, would be noticed.
    const Vec3 at(100, 50, 0);
    struct CASE_T {
        const char* name;
        ShotKeys keys;
        Vec3 heading;
        std::function<void(const iShot& parent, const std::vector<iShot*>& children)> check;
    };
    const std::vector<CASE_T> cases = {
        {"fan of eight, heading +x",
         {{"mGenerate", "8"}, {"mAngleAdd", "45"}, {"DirType", "Standard"}},
         {1, 0, 0},
         [&](const iShot& parent, const std::vector<iShot*>& children) {
             // An ASSERT inside this function leaves only the function. The loop over the cases
             // goes on, and the timer check after it still runs.
             ASSERT_EQ(children.size(), 8u);
             for (size_t k = 0; k < children.size(); ++k) {
                 expectNear(children[k]->getPosition(), at, "from the parent's position");
                 const Vec3 f = forwardOf(*children[k]);
                 EXPECT_NEAR(f.z, 0.0f, kNear) << "in the side-view plane";
                 // 0.7853982 is 45 degrees in radians. Child 2 is rolled by 90 degrees, which
                 // gives a dot product of 0, and child 4 by 180 degrees, which gives -1.
                 EXPECT_NEAR(Vec3::dot(f, forwardOf(parent)), std::cos(0.7853982f * static_cast<float>(k)),
                             kNear)
                     << "child " << k << " rolled " << 45 * k;
             }
         }},
        {"fan of eight, heading -x",
         {{"mGenerate", "8"}, {"mAngleAdd", "45"}},
         {-1, 0, 0},
         [&](const iShot& parent, const std::vector<iShot*>& children) {
             ASSERT_EQ(children.size(), 8u);
             expectNear(forwardOf(*children[0]), forwardOf(parent), "roll 0 keeps the parent's heading");
             // Child 4 is rolled by 4 * 45 = 180 degrees, so it flies straight back. This case
             // leaves out DirType and so also covers its default.
             EXPECT_NEAR(Vec3::dot(forwardOf(*children[4]), forwardOf(parent)), -1.0f, kNear);
         }},
        {"RadiusHorizon 30",
         {{"mGenerate", "16"}, {"mRadius", "30"}, {"SpreadF", "RadiusHorizon"}},
         {1, 0, 0},
         [&](const iShot&, const std::vector<iShot*>& children) {
             ASSERT_EQ(children.size(), 16u);
             int left = 0;
             for (const iShot* c : children) {
                 const Vec3 d = c->getPosition() - at;
                 EXPECT_NEAR(std::fabs(d.x), 30.0f, kNear);
                 EXPECT_NEAR(d.y, 0.0f, kNear);
                 left += d.x < 0.0f ? 1 : 0;
             }
             // With 16 children, both sides have to turn up. A side chosen once for the whole
             // spread would give 0 or 16.
             EXPECT_GT(left, 0) << "chosen per child";
             EXPECT_LT(left, 16);
         }},
        {"mRadiusRandom 100 with radius 10",
         {{"mGenerate", "32"}, {"mRadius", "10"}, {"mRadiusRandom", "100"}},
         {1, 0, 0},
         [&](const iShot&, const std::vector<iShot*>& children) {
             ASSERT_EQ(children.size(), 32u);
             float lo = 1e9f, hi = 0.0f;
             for (const iShot* c : children) {
                 const float r = Vec3::length(c->getPosition() - at);
                 lo = std::min(lo, r);
                 hi = std::max(hi, r);
             }
             EXPECT_GE(lo, 0.0f);
             // The random part acts as a percentage of the radius: 100 percent of 10 is 10, so the
             // largest radius is 10 + 10 = 20 and the smallest is 0.
             EXPECT_LE(hi, 20.0f + kNear);
             EXPECT_GT(hi - lo, 1.0f) << "radii vary";
         }},
        {"ring of radius 50",
         {{"mGenerate", "12"}, {"mRadius", "50"}},
         {1, 0, 0},
         [&](const iShot&, const std::vector<iShot*>& children) {
             ASSERT_EQ(children.size(), 12u);
             std::vector<float> bearings;
             for (const iShot* c : children) {
                 const Vec3 d = c->getPosition() - at;
                 EXPECT_NEAR(d.z, 0.0f, kNear) << "in the x-y plane";
                 EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 50.0f, 0.01f);
                 bearings.push_back(std::atan2(d.y, d.x));
             }
             std::sort(bearings.begin(), bearings.end());
             // After sorting, last minus first is the range of the bearings in radians. A single
             // bearing shared by the spread would give 0.
             EXPECT_GT(bearings.back() - bearings.front(), 0.5f) << "a bearing per child";
         }},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file and its own parent, so the children of earlier cases, which
        // are still in the manager's list, are not counted.
        const cResourceShotElem& e = family({spread(c.keys)});
        iShot& parent = shot(e, at, c.heading);
        // Calls the spawn directly, which leaves out the question of when a spread fires.
        // SpawnTimes covers that.
        parent.spawnSpread(0);
        c.check(parent, childrenOf(parent));
        // The timer counts the children made, not the spawns: the fan of eight has to leave 8
        // here.
        EXPECT_EQ((*parent.getSpreadTimers())[0].mCount, childrenOf(parent).size());
    }
}

// The heading of the children for each direction type. Children fly in 3D so that their
// forward axis is the spread's direction itself.
TEST_F(ShotSpreadTest, DirectionTypes) {
    addCamera();
    const Vec3 at(100, 50, 0);
    HitCharacter& breaker = character(0, {0, 0, 0});
    // The breaker's axis points to -x and the children are expected to head to +x, against it. The
    // parent heads to -x too, so the result cannot be mistaken for the fallback to the parent's
    // heading.
    breaker.mMatrix.r2 = Vx::Vec4(-1, 0, 0, 0);
    // Straight above the parent: (100, 150, 0) less (100, 50, 0) is (0, 100, 0), so aiming gives a
    // heading of +y.
    HitCharacter& target = character(2, {100, 150, 0});
    struct CASE_T {
        const char* name;
        const char* type;
        int viewMode;  // -1: no game process
        std::function<void(iShot&)> prepare;
        Vec3 expected;
    };
    const std::vector<CASE_T> cases = {
        {"Standard", "Standard", -1, nullptr, {-1, 0, 0}},
        {"Up", "Up", -1, nullptr, {0, 1, 0}},
        {"Down", "Down", -1, nullptr, {0, -1, 0}},
        {"Front, view mode 0", "Front", 0, nullptr, {0, -1, 0}},
        {"Front, view mode 1", "Front", 1, nullptr, {-1, 0, 0}},
        {"Front, view mode 2", "Front", 2, nullptr, {0, -1, 0}},
        {"Aim at a target",
         "Aim",
         -1,
         [&](iShot& p) {
             p.mTarget.mKind = cAttackTarget::KIND_CHARACTER;
             p.mTarget.mpTarget = &target.mTargetPoints.front();
         },
         {0, 1, 0}},
        {"Aim without a target", "Aim", -1, nullptr, {-1, 0, 0}},
        {"SousaiObject, a character broke it",
         "SousaiObject",
         -1,
         [&](iShot& p) {
             p.mDestroyer = {iShot::DESTROYER_CHARACTER, breaker.mId, 0};
         },
         {1, 0, 0}},
        {"SousaiObject, nobody found",
         "SousaiObject",
         -1,
         [&](iShot& p) {
             // No character of this test has this id, so the lookup finds nothing and the children
             // take the parent's heading.
             p.mDestroyer = {iShot::DESTROYER_CHARACTER, 9999, 0};
         },
         {-1, 0, 0}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        // The old game object is destroyed before the next is built. Assigning over it would have
        // both alive for a moment, as the new one is constructed first.
        mGame.reset();
        if (c.viewMode >= 0) {
            mGame = std::make_unique<sAction>();
            mGame->mPlayMode = static_cast<uint8_t>(c.viewMode);
        }
        const cResourceShotElem& e = family({spread({{"mGenerate", "2"}, {"DirType", c.type}})},
                                            {{"Type", "Vulcan"}, {"Flag", "Move3D"}});
        iShot& parent = shot(e, at, {-1, 0, 0});
        if (c.prepare) c.prepare(parent);
        parent.spawnSpread(0);
        const std::vector<iShot*> children = childrenOf(parent);
        ASSERT_EQ(children.size(), 2u);
        for (const iShot* child : children) expectNear(forwardOf(*child), c.expected, c.name);
    }
    mGame.reset();

    // Random: one unit direction for the whole spread, another for the next one.
    const cResourceShotElem& e = family({spread({{"mGenerate", "3"}, {"DirType", "Random"}})},
                                        {{"Type", "Vulcan"}, {"Flag", "Move3D"}});
    iShot& first = shot(e, at);
    first.spawnSpread(0);
    iShot& second = shot(e, at);
    second.spawnSpread(0);
    const Vec3 a = forwardOf(*childrenOf(first)[0]);
    const Vec3 b = forwardOf(*childrenOf(second)[0]);
    EXPECT_NEAR(Vec3::length(a), 1.0f, kNear);
    // The last of the three children is compared with the first, so a direction drawn anew for
    // each child would fail.
    expectNear(forwardOf(*childrenOf(first)[2]), a, "shared by the spread");
    EXPECT_GT(Vec3::length(a - b), 0.01f);

    // An unknown direction type spawns nothing.
    tools::ShotFileBlock odd = spread({{"mGenerate", "2"}});
    const cResourceShotElem& oddElement = family({odd});
    // The value is written into the built block, so the test reaches the spawn code without
    // depending on how the file reader treats an unknown type name.
    oddElement.getSpread(0)->DirType = 7;
    iShot& parent = shot(oddElement, at);
    parent.spawnSpread(0);
    EXPECT_TRUE(childrenOf(parent).empty());
}

// Unknown children leave the timer alone; a spread of nothing still notes its age; spread
// block 1 counts in timer 1.
TEST_F(ShotSpreadTest, SpreadTimers) {
    const cResourceShotElem& e =
        family({shotBlock("Spread0", {{"mResourceName", "Nobody"}, {"mGenerate", "4"}}),
                spread({{"mGenerate", "0"}}, 1)});
    iShot& parent = shot(e, {0, 0, 0});
    // The fraction shows how the age is noted: 7.6 is stored as 7, cut off and not rounded to 8.
    parent.mAge = 7.6f;
    parent.spawnSpread(0);
    EXPECT_TRUE(childrenOf(parent).empty());
    EXPECT_EQ((*parent.getSpreadTimers())[0].mLastAge, 0u) << "an unknown child touches no timer";
    parent.spawnSpread(1);
    EXPECT_EQ((*parent.getSpreadTimers())[1].mLastAge, 7u) << "set even when nothing is generated";
    EXPECT_EQ((*parent.getSpreadTimers())[1].mCount, 0u);

    const cResourceShotElem& only1 = family({spread({{"mGenerate", "3"}}, 1)});
    iShot& one = shot(only1, {0, 0, 0});
    // The timers exist even though this element has only block 1. Spawning the absent block 0
    // makes nothing and leaves its count at 0.
    ASSERT_NE(one.getSpreadTimers(), nullptr);
    one.spawnSpread(0);
    EXPECT_TRUE(childrenOf(one).empty());
    one.spawnSpread(1);
    EXPECT_EQ((*one.getSpreadTimers())[0].mCount, 0u);
    EXPECT_EQ((*one.getSpreadTimers())[1].mCount, 3u);
}

// A laser child bound to its parent's matrix ends once the parent has left the live list.
TEST_F(ShotSpreadTest, AttachedChildEndsWithItsParent) {
    HitCharacter& owner = character(2, {0, 0, 0});
    const cResourceShotElem& e = family({spread({{"mAttachAxis", "2"}, {"mAttachOffset", "0,20,0"}})},
                                        {{"Type", "Laser"}, {"mLife", "-1"}});
    iShot& parent = shot(e, {100, 50, 0}, {1, 0, 0}, &owner);
    parent.spawnSpread(0);
    const std::vector<iShot*> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    auto* laser = dynamic_cast<tShotLaser*>(children[0]);
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(laser->getOwner(), nullptr);
    EXPECT_EQ(laser->getOwner()->mAttachedShotId, parent.getId());
    EXPECT_EQ(laser->mAxis, 2);
    // The offset is added to the parent's place: (100, 50, 0) plus (0, 20, 0) gives (100, 70, 0).
    expectNear(laser->mAttachment.getPosition(), {100, 70, 0}, "bound to the parent's matrix");

    // The first update runs with the parent still listed and shows that the laser does not end by
    // itself. Only the removal then separates it from the second update.
    laser->updateB();
    // The states are ordered numbers, so the check allows any state up to live here and any from
    // dying on below.
    EXPECT_LE(laser->getState(), Vx::Task::STATE_LIVE) << "the parent still flies";
    mShots->remove(&parent);
    laser->updateB();
    EXPECT_GE(laser->getState(), Vx::Task::STATE_DYING);
}

// When spreads fire: periodically, at chosen ends, only on screen; SousaiOwner children.
TEST_F(ShotSpreadTest, SpawnTimes) {
    {
        SCOPED_TRACE("Spawn_TimeLoop every 10");
        const cResourceShotElem& e = family({spread({{"SpreadF", "Spawn_TimeLoop"}, {"mTime", "10"}})});
        iShot& parent = shot(e, {0, 0, 0});
        std::vector<int> ages;
        // The parent's life of 100 outlasts the 35 frames, so only the timed spread can add
        // children. Each frame that adds some notes the parent's age, and the next firing after 30
        // would be at 40, beyond the loop.
        for (int frame = 0; frame < 35; ++frame) {
            const size_t before = childrenOf(parent).size();
            parent.updateA();
            if (childrenOf(parent).size() > before) ages.push_back(static_cast<int>(parent.mAge));
        }
        EXPECT_EQ(ages, (std::vector<int>{10, 20, 30}));
    }
    struct END_T {
        uint32_t reason;
        size_t children;
    };
    for (const END_T& end : {END_T{iShot::STATE_END_ATTACK, 1}, END_T{iShot::STATE_END_OFF_SCREEN, 0}}) {
        SCOPED_TRACE(end.reason);
        const cResourceShotElem& e = family({spread({{"SpreadF", "Spawn_HitEnd"}})});
        iShot& parent = shot(e, {0, 0, 0});
        // The end is set up by hand: the finish state and the reason bit are written, and one
        // update has to react to them. The hit end fires for an attack end, but not for a shot
        // that left the screen.
        parent.mFinish = iShot::FINISH_FINISHING;
        parent.mStateWord |= end.reason;
        parent.updateA();
        EXPECT_EQ(childrenOf(parent).size(), end.children);
    }
    {
        SCOPED_TRACE("ScreenIn");
        // The camera looks at the origin, where the second parent stands. The first one is at x =
        // 100000, far outside the view.
        addCamera();
        const cResourceShotElem& e = family({spread({{"SpreadF", "ScreenIn"}})});
        iShot& away = shot(e, {100000, 0, 0});
        away.spawnSpread(0);
        EXPECT_TRUE(childrenOf(away).empty());
        iShot& seen = shot(e, {0, 0, 0});
        seen.spawnSpread(0);
        EXPECT_EQ(childrenOf(seen).size(), 1u);
    }
    {
        SCOPED_TRACE("SousaiOwner");
        mSpec = std::make_unique<sSpec>();
        int messages = 0;
        // The hook checks each message as it is sent and counts it, so a wrong message fails at
        // once and the total can be compared at the end.
        mSpec->getEvent()->mDispatchHook = [&](const iRTTicketMessage& message) {
            const auto* action = dynamic_cast<const cRTTicketAction::cMessage*>(&message);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->mType, 1);
            EXPECT_EQ(action->mAmount, 1);
            ++messages;
        };
        HitCharacter& player = character(0, {0, 0, 0});
        HitCharacter& enemy = character(2, {300, 0, 0});
        const cResourceShotElem& e =
            family({spread({{"SpreadF", "Spawn_SousaiEnd,SousaiOwner"}, {"mGenerate", "3"}})});
        // The enemy fires the shot and the player destroys it. The children must change sides:
        // they belong to the player and his team, and they aim at the enemy who owned the parent.
        iShot& parent = shot(e, {100, 0, 0}, {-1, 0, 0}, &enemy);
        parent.mDestroyer = {iShot::DESTROYER_CHARACTER, player.mId, 0};
        parent.mFinish = iShot::FINISH_FINISHING;
        parent.mStateWord |= iShot::STATE_END_CLASH;
        parent.updateA();
        const std::vector<iShot*> children = childrenOf(parent);
        ASSERT_EQ(children.size(), 3u);
        for (const iShot* child : children) {
            EXPECT_EQ(child->getOwnerCharacter(), &player);
            EXPECT_EQ(child->mpTeam, player.mTeam);
            EXPECT_EQ(child->mTarget.mKind, cAttackTarget::KIND_CHARACTER);
            EXPECT_EQ(child->mTarget.mpTarget, &enemy.mTargetPoints.front());
        }
        // One message for the whole spread, although it made three children.
        EXPECT_EQ(messages, 1);
        // The hook refers to the local counter, while the spec object lives on until TearDown. It
        // has to be cleared before this block ends.
        mSpec->getEvent()->mDispatchHook = nullptr;
    }
}

// Children of a plain spread take the parent's owner, power and target.
TEST_F(ShotSpreadTest, ChildrenTakeTheParentsOwner) {
    HitCharacter& owner = character(2, {0, 0, 0});
    HitCharacter& target = character(0, {300, 0, 0});
    const cResourceShotElem& e = family({spread({{"mGenerate", "2"}})});
    iShot& parent = shot(e, {100, 0, 0}, {1, 0, 0}, &owner);
    // Set on the parent alone, not in the file, so a child with 42 can only have it from the
    // parent.
    parent.mOwnPower = 42.0f;
    parent.mTarget.mKind = cAttackTarget::KIND_CHARACTER;
    parent.mTarget.mpTarget = &target.mTargetPoints.front();
    parent.spawnSpread(0);
    for (const iShot* child : childrenOf(parent)) {
        EXPECT_EQ(child->getOwnerCharacter(), &owner);
        EXPECT_EQ(child->mOwnerKey, parent.mOwnerKey);
        EXPECT_EQ(child->mOwnPower, 42.0f);
        EXPECT_EQ(child->mTarget.mpTarget, &target.mTargetPoints.front());
    }
    iShot& orphan = shot(e, {100, 0, 0});
    orphan.spawnSpread(0);
    for (const iShot* child : childrenOf(orphan)) {
        EXPECT_EQ(child->getOwner(), nullptr);
        EXPECT_EQ(child->mpTeam, nullptr);
    }
}

// Debris pieces thrown through the physics objects.
class ShotDebrisTest : public ShotSpreadTest {
protected:
    // The world is built after the base fixture is ready and before any test throws debris.
    void SetUp() override {
        ShotSpreadTest::SetUp();
        mPhysics = std::make_unique<::sPhysics>();
        mPhysics->rebuildWorld();
    }
    // Tasks are killed first, while the physics objects still exist. The base TearDown releases
    // physics only near its end.
    void TearDown() override {
        mTasks->killAll();
        ShotSpreadTest::TearDown();
    }
    // Writes the model into the data folder and reads it through the file manager. The wait at the
    // end ensures that the load is over before a test throws pieces of it.
    void loadModel(const std::string& path) {
        const std::vector<uint8_t> bytes = yoha::test::pieceModelBytes();
        writeData(path, std::string(bytes.begin(), bytes.end()));
        mFile->read(path, sync());
        mFile->waitIdle();
    }
    // Adds up the pieces of the objects with exactly this name. Pieces from earlier throws are
    // included, so a test that throws repeatedly has to compare with the count before.
    size_t pieces(const std::string& name) const {
        size_t count = 0;
        for (const tPhysicsObject* object : mPhysics->getObjects()) {
            if (object->getName() == name) count += object->getPieceCount();
        }
        return count;
    }
};

TEST_F(ShotDebrisTest, PiecesOfTheModel) {
    loadModel("Model/Rock1.zkmdl");
    struct CASE_T {
        const char* count;
        size_t lo, hi;
    };
    for (const CASE_T& c : {CASE_T{"8,8", 8, 8}, CASE_T{"8,12", 8, 12}}) {
        SCOPED_TRACE(c.count);
        // The pieces of the first case are still there, so the second case starts at 8 and only
        // the difference is checked. Equal limits such as "8,8" must give exactly that number.
        const size_t before = pieces("Model/Rock");
        const cResourceShotElem& e = family({shotBlock(
            "Debris", {{"mPath", "Model/Rock"}, {"mbPathRelative", "0"}, {"mSpawnCount", c.count}})});
        shot(e, {0, 100, 0}).spawnDebris();
        const size_t thrown = pieces("Model/Rock") - before;
        EXPECT_GE(thrown, c.lo);
        EXPECT_LE(thrown, c.hi);
    }
    // The pieces turn at random and fade after their erase time over 60 frames.
    const std::vector<tPhysicsObject::PIECE_T*> all = mPhysics->findOrCreateObject("Model/Rock")->getPieces();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0]->mFadeDuration, 60);

    // Without a physics object for the path nothing is thrown (and nothing breaks).
    const cResourceShotElem& none =
        family({shotBlock("Debris", {{"mPath", "Model/Missing"}, {"mbPathRelative", "0"}})});
    // Comparing the number of objects also shows that no empty object is left behind for a missing
    // model.
    const size_t objects = mPhysics->getObjects().size();
    shot(none, {0, 100, 0}).spawnDebris();
    EXPECT_EQ(mPhysics->getObjects().size(), objects);
}

TEST_F(ShotDebrisTest, ModelPaths) {
    auto write = [this](const std::string& path, const std::string& bytes) { writeData(path, bytes); };
    tools::CharacterFileDesc boar;
    yoha::test::writeCharacterList(write, {yoha::test::writeCharacter(write, "Enemy", "Boar", boar)});
    write(sCharacter::kParamPath, tools::writeCharacterParam({}));
    // Reads the list, the character and the parameters written above, so it has to come after
    // them.
    mCharacters->setupDatabase();
    const cChrDatabase* database = mCharacters->findDatabase(Vx::hashString("Boar"));
    ASSERT_NE(database, nullptr);
    // The path is built with variant 3, the same value the shot gets in mOwnerVariant below. A
    // different variant could lead to a path at which no model was loaded.
    const std::string relative = database->makeModelPath(3, "Stone.zkmdl");
    loadModel(relative);
    loadModel("Model/Plain.zkmdl");

    const cResourceShotElem& e =
        family({shotBlock("Debris", {{"mPath", "Stone.zkmdl"}, {"mSpawnCount", "2,2"}})});
    iShot& owned = shot(e, {0, 100, 0});
    // The owner is given only by key and variant, without a character in the scene. That is enough
    // to resolve the path.
    owned.mOwnerKey = Vx::hashString("Boar");
    owned.mOwnerVariant = 3;
    owned.spawnDebris();
    EXPECT_EQ(pieces("/" + relative), 2u)
        << "resolved through the owner kind, a model file gains a leading /";

    iShot& stranger = shot(e, {0, 100, 0});
    stranger.mOwnerKey = Vx::hashString("Nobody");
    stranger.spawnDebris();
    // The count still holds the 2 pieces of the owned shot, so an unchanged total means that
    // nothing was added.
    EXPECT_EQ(pieces("/" + relative), 2u) << "an owner kind without a record gives no path";

    // With mbPathRelative at 0 the path is taken as it stands, without an owner kind, but a model
    // file still gains the leading slash.
    const cResourceShotElem& plain = family({shotBlock(
        "Debris", {{"mPath", "Model/Plain.zkmdl"}, {"mbPathRelative", "0"}, {"mSpawnCount", "1,1"}})});
    shot(plain, {0, 100, 0}).spawnDebris();
    EXPECT_EQ(pieces("/Model/Plain.zkmdl"), 1u);
}

// Through the scheduler: a shot whose life runs out fires its fan and throws its debris; the
// children fly on and the pieces fade.
TEST_F(ShotDebrisTest, EndOfLifeThroughTheScheduler) {
    loadModel("Model/Rock1.zkmdl");
    // Spread and debris both wait for the end of the parent's life, which is 3, while the children
    // live for 100 and so outlast the 20 frames of the loop. The fan's four children are 90
    // degrees apart.
    const cResourceShotElem& e =
        family({spread({{"SpreadF", "Spawn_TimeEnd"}, {"mGenerate", "4"}, {"mAngleAdd", "90"}}),
                shotBlock("Debris", {{"SpreadF", "Spawn_TimeEnd"},
                                     {"mPath", "Model/Rock"},
                                     {"mbPathRelative", "0"},
                                     {"mSpawnCount", "3,3"},
                                     {"mEraseTime", "5"}})},
               {{"Type", "Vulcan"}, {"mLife", "100"}}, {{"Type", "Vulcan"}, {"mLife", "3"}});
    iShot& parent = shot(e, {0, 100, 0});
    // Saved now, because the parent is gone by the time the loop ends and can no longer be asked
    // for it.
    const uint32_t id = parent.getId();
    std::vector<iShot*> children;
    for (int frame = 0; frame < 20; ++frame) {
        mTasks->updateFrame();
        // Children are collected between the update and cleanUp, while the parent object still
        // exists. Once the list is filled the test is short-circuited, so the parent is not
        // touched after it has been deleted.
        if (children.empty()) children = childrenOf(parent);
        mShots->cleanUp();
        // One fixed step of a sixtieth of a second for each frame keeps physics in line with the
        // scheduler.
        mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        mPhysics->runDebris();
        mPhysics->update();
    }
    EXPECT_EQ(mShots->findById(id), nullptr) << "the parent has ended";
    ASSERT_EQ(children.size(), 4u);
    for (const iShot* child : children) {
        EXPECT_EQ(child->mFinish, iShot::FINISH_LIVE);
        EXPECT_NE(mShots->findById(child->getId()), nullptr);
    }
    const std::vector<tPhysicsObject::PIECE_T*> pieces =
        mPhysics->findOrCreateObject("Model/Rock")->getPieces();
    ASSERT_EQ(pieces.size(), 3u);
    for (const tPhysicsObject::PIECE_T* piece : pieces) {
        // Both limits are strict because the loop stops in the middle of the fade. About 3 frames
        // of life and 5 of erase time leave roughly 12 of the 20 frames, against a fade of 60.
        EXPECT_LT(piece->mAlpha, 1.0f);
        EXPECT_GT(piece->mAlpha, 0.0f);
    }
}

}  // namespace
