/*
 * Steps species extensions frame by frame and checks what they leave in joint poses, phases and
 * fades, then runs whole characters through the real frame loop. The Zerozedo tests take a freshly
 * reset character from figure(), call updateA() once per frame and read the joints back through
 * rotation(). The frame delta is fixed at 1, so loop counts are frame counts. Joint rotations are
 * quaternions, which is why expected values are sines and cosines of half the angle. The frame
 * loop tests need a stage and the running manager tasks before they create characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SpeciesWorld.h"
#include "character/tYoruneFarm.h"
#include "character/tYoruneHunt.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/species/cChrExAburamushi.h"
#include "heroine/species/cChrExAyu.h"
#include "heroine/species/cChrExDiduvizo.h"
#include "heroine/species/cChrExInu.h"
#include "heroine/species/cChrExKamo.h"
#include "heroine/species/cChrExKiji.h"
#include "heroine/species/cChrExMujina.h"
#include "heroine/species/cChrExPet.h"
#include "heroine/species/cChrExSuzume.h"
#include "heroine/species/cChrExUsagi.h"
#include "heroine/species/cChrExUshi.h"
#include "heroine/species/cChrExYorune.h"
#include "heroine/species/cChrExZerozedo.h"
#include "heroine/species/cChrExZuro.h"

using namespace yoha::test;
using C = tCharacter;

namespace {
// Degrees to radians, pi / 180.
constexpr float kRad = 0.017453292f;

// Components 0 to 2 are the quaternion's x, y and z, 3 is w. An unknown joint gives NaN, which
// fails the near, equal and not-NaN checks made on it, so a misspelt joint name cannot pass by
// accident.
float rotation(tCharacter& character, const char* joint, int component) {
    const auto* info = character.getJointInfo(joint);
    return info ? info->mRot[component] : std::numeric_limits<float>::quiet_NaN();
}
}  // namespace

class ZerozedoExTest : public SpeciesWorld {
protected:
    // Throws instead of asserting, because a gtest ASSERT returns from the function without a
    // value and this one must return a reference.
    tCharacter& figure() {
        tCharacter* zerozedo = species("Zerozedo", 1);
        if (!zerozedo) throw std::runtime_error("no Zerozedo");
        zerozedo->setFrameDelta(1.0f);
        zerozedo->mChrEx->reset();
        return *zerozedo;
    }
    // Refers to the parameters inside the database entry, not to a copy, so a field written here
    // changes what the species' extension works with.
    cChrExZerozedo::cDatabaseEx& block() {
        return *dynamic_cast<cChrExZerozedo::cDatabaseEx*>(
            mCharacters->findDatabase(Vx::hashString("Zerozedo"))->getEx());
    }
};

// Rate 1 turns once per standard period (60 frames), 2 twice as fast, -1 backwards.
TEST_F(ZerozedoExTest, GearsTurnAtTheirRates) {
    tCharacter& zerozedo = figure();
    auto& ex = SpeciesWorld::ex<cChrExZerozedo>(zerozedo);
    // 15 of the 60 frames of a standard period: 2 pi * 15 / 60 = pi / 2.
    for (int i = 0; i < 15; ++i) ex.updateA();
    EXPECT_NEAR(ex.mGearPhase, 3.1415927f / 2.0f, 1e-4f);
    struct Case {
        const char* mJoint;
        float mTurns;  // turns after a quarter period
    };
    // Each expected turn is the joint's rate times the quarter period: rate 2 gives 0.5, rate -1
    // gives -0.25.
    const Case cases[] = {
        {"Gear_Base", 0.25f}, {"Gear_Small", 0.5f}, {"Gear_Mid", -0.25f}, {"Gear_Large", 0.25f}};
    for (const Case& c : cases) {
        // The gears turn about z. Gear_Small at half a turn has theta = pi, so z = sin(pi / 2) = 1
        // and w = 0; Gear_Mid runs backwards, so its z is about -0.707 while w stays +0.707.
        const float theta = c.mTurns * 6.2831853f;
        EXPECT_NEAR(rotation(zerozedo, c.mJoint, 2), std::sin(theta * 0.5f), 1e-4f) << c.mJoint;
        EXPECT_NEAR(rotation(zerozedo, c.mJoint, 3), std::cos(theta * 0.5f), 1e-4f) << c.mJoint;
        EXPECT_EQ(zerozedo.getJointInfo(c.mJoint)->mRotMode, 1);
    }
    // Completes 60 frames. A quaternion and its negative are the same orientation, so only the
    // sign of w shows how far the gear has gone: one turn gives cos(pi) = -1, two give cos(2 pi) =
    // 1. A phase already wrapped back to 0 would give +1 for Gear_Base.
    for (int i = 0; i < 45; ++i) ex.updateA();
    EXPECT_NEAR(rotation(zerozedo, "Gear_Base", 3), -1.0f, 1e-4f)
        << "a full turn: the quaternion's half turn";
    EXPECT_NEAR(rotation(zerozedo, "Gear_Small", 3), 1.0f, 1e-4f) << "two turns";
}

// The swing: (10, 20) degrees goes from -10 (g = -1) to +20 (g = 1); (-10, 20) never below 0.
TEST_F(ZerozedoExTest, ClothSwingsWithinItsAngleRange) {
    tCharacter& zerozedo = figure();
    auto& ex = SpeciesWorld::ex<cChrExZerozedo>(zerozedo);
    struct Case {
        float mAge;  // cycle 120: g = 1 at 30, -1 at 90
        float mA;    // degrees, Cloth_A (10, 20)
        float mB;    // degrees, Cloth_B (-10, 20)
    };
    // The positive half of the cycle scales the second angle, the negative half the first. At age
    // 90, g = -1 makes Cloth_A -1 * 10 = -10 and Cloth_B -1 * -10 = +10, which is why Cloth_B
    // stays on one side.
    const Case cases[] = {{30.0f, 20.0f, 20.0f}, {90.0f, -10.0f, 10.0f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        // The angle follows from the age alone, not from earlier updates, so the cases can jump
        // from 90 back to 0.
        zerozedo.mAge = c.mAge;
        ex.updateA();
        // The sign of the y component carries the direction: -10 degrees gives sin(-5 degrees),
        // about -0.087.
        EXPECT_NEAR(rotation(zerozedo, "Cloth_A", 1), std::sin(c.mA * kRad * 0.5f), 1e-4f) << c.mAge;
        EXPECT_NEAR(rotation(zerozedo, "Cloth_B", 1), std::sin(c.mB * kRad * 0.5f), 1e-4f) << c.mAge;
        EXPECT_NE(zerozedo.getJointInfo("Cloth_A")->mRotMode, 0) << "the swing shows on the pose";
    }
}

// Sitting fades the swing to 0 over 60 frames, standing back to 1; a reversal starts from the
// value reached; behind a fully covered screen the change is immediate.
TEST_F(ZerozedoExTest, SittingFadesTheSwing) {
    tCharacter& zerozedo = figure();
    auto& ex = SpeciesWorld::ex<cChrExZerozedo>(zerozedo);
    EXPECT_EQ(ex.mSwing.mCurrent, 1.0f);
    zerozedo.mAge = 30.0f;  // g = 1
    zerozedo.setFlag(1, C::ACT_FLAG_SIT);
    // This call notices the flag and starts the fade but still poses with amplitude 1, so Cloth_A
    // shows its full 20 degrees.
    ex.updateA();
    EXPECT_NEAR(rotation(zerozedo, "Cloth_A", 1), std::sin(20.0f * kRad * 0.5f), 1e-4f)
        << "the frame the sit starts keeps the old amplitude";
    EXPECT_TRUE(ex.mSwing.isActive());
    EXPECT_EQ(ex.mSwing.mDuration, 60.0f);
    // Counting from 1 makes 30 updates with the one above, half of the 60 frame fade, so the
    // amplitude must lie strictly between the ends.
    for (int i = 1; i < 30; ++i) ex.updateA();
    const float reached = ex.mSwing.mCurrent;
    EXPECT_GT(reached, 0.0f);
    EXPECT_LT(reached, 1.0f);

    zerozedo.clearFlag(1, C::ACT_FLAG_SIT);
    ex.updateA();
    EXPECT_EQ(ex.mSwing.mEnd, 1.0f);
    // Exact equality holds because the new fade takes over the current value; starting from 0 or 1
    // instead would make the cloth jump.
    EXPECT_EQ(ex.mSwing.mStart, reached) << "turned around from the value reached";
    // 70 updates outlast the 60 frame fade, which must then end on exactly 1 and not just near it.
    for (int i = 0; i < 70; ++i) ex.updateA();
    EXPECT_FALSE(ex.mSwing.isActive());
    EXPECT_EQ(ex.mSwing.mCurrent, 1.0f);

    zerozedo.setFlag(1, C::ACT_FLAG_SIT);
    for (int i = 0; i < 70; ++i) ex.updateA();
    EXPECT_EQ(ex.mSwing.mCurrent, 0.0f);

    // The assert confirms that the screen is covered straight away, with no frame run in between.
    mRenderer->getColorFade()->startToColor(0, 0, 0, 0);
    ASSERT_TRUE(mRenderer->getColorFade()->isCovered());
    zerozedo.clearFlag(1, C::ACT_FLAG_SIT);
    // The amplitude was 0 before this call, so a single update has to take it the whole way to 1
    // and leave no fade running.
    ex.updateA();
    EXPECT_FALSE(ex.mSwing.isActive());
    EXPECT_EQ(ex.mSwing.mCurrent, 1.0f) << "at once behind the covered screen";
}

// The guarded divisions, one case each: the hare's duration 0, the pheasant's mode 2 and a
// standard gear speed of 0.
TEST_F(ZerozedoExTest, MendedDivisions) {
    tCharacter* boss = species("Mujina", 1);
    tCharacter* hare = species("Usagi", 1, Vx::Vec3(0.0f, 0.0f, 50.0f));
    tCharacter* kiji = species("Kiji", 1);
    ASSERT_TRUE(boss && hare && kiji);
    // Links the hare to the boss as the owner it walks to. The boss's matrix and ground position
    // are then written by hand, as no frame is stepped here.
    hare->mParentId = boss->getId();
    boss->mMatrix = Vx::Matrix();
    boss->mGroundPos = Vx::Vec3();
    // The speed handed to the move target is checked as well as the returned rate, since an
    // infinite value in either would spread into the movement.
    const float rate = SpeciesWorld::ex<cChrExUsagi>(*hare).walkToOwner(0.0f, 10.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(rate));
    EXPECT_TRUE(std::isfinite(hare->getMoveTarget()->mSpeed));

    EXPECT_FALSE(SpeciesWorld::ex<cChrExKiji>(*kiji).choosePoint(2, 100.0f));

    // Written before figure(), so the zero speed is in place for the reset and for all ten
    // updates.
    block().mGear_Standard_RotateSpeed = 0.0f;
    tCharacter& zerozedo = figure();
    auto& ex = SpeciesWorld::ex<cChrExZerozedo>(zerozedo);
    for (int i = 0; i < 10; ++i) ex.updateA();
    // Exact comparisons: a phase that never moves gives the identity rotation, w = 1, while a
    // division by zero would show up as infinity or NaN.
    EXPECT_EQ(ex.mGearPhase, 0.0f);
    EXPECT_EQ(rotation(zerozedo, "Gear_Base", 3), 1.0f) << "stands still";
    EXPECT_FALSE(std::isnan(rotation(zerozedo, "Gear_Base", 2)));
}

// Adds nothing to the fixture and only gives the frame loop tests their own suite.
class SpeciesFrameLoopTest : public SpeciesWorld {};

// Each species of these extensions is made through the factory on the test stage and runs a
// hundred frames of the frame loop with its hooks.
TEST_F(SpeciesFrameLoopTest, EverySpeciesRunsAHundredFrames) {
    namedStage("Miyako_Hanasaka", GroundShapes().floor(0.0f, -2000.0f, 2000.0f, -2000.0f, 2000.0f));
    startManagerTasks();
    tCharacter* yorune = player("Yorune", 0);
    ASSERT_NE(yorune, nullptr);
    yorune->loadModel(kModelPath);
    std::vector<tCharacter*> made;
    float x = -600.0f;
    for (const char* name : kSpecies) {
        // Inu and Neko take the same 0 as the player above, the other names 1. Characters stand
        // 100 apart from x = -600, so the thirteenth is at 600, well inside the floor's 2000.
        tCharacter* character = species(
            name, std::string(name) == "Inu" || std::string(name) == "Neko" ? 0 : 1, Vx::Vec3(x, 0.0f, 0.0f));
        ASSERT_NE(character, nullptr) << name;
        ASSERT_NE(character->mChrEx, nullptr) << name;
        made.push_back(character);
        x += 100.0f;
    }
    EXPECT_NE(dynamic_cast<cChrExYorune*>(yorune->mChrEx.get()), nullptr);
    // The indices here and below follow the order of kSpecies; reordering that table means
    // renumbering them.
    EXPECT_NE(dynamic_cast<cChrExAburamushi*>(made[0]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExDiduvizo*>(made[1]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExMujina*>(made[2]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExUsagi*>(made[3]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExUshi*>(made[4]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExSuzume*>(made[5]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExKiji*>(made[6]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExKamo*>(made[7]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExAyu*>(made[8]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExPet*>(made[9]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExInu*>(made[10]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExZuro*>(made[11]->mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExZerozedo*>(made[12]->mChrEx.get()), nullptr);

    // Give the operations something to do while the frames run.
    SpeciesWorld::ex<cChrExMujina>(*made[2]).requestDance();
    made[4]->getVelocity(0)->setSpeed(2.0f);
    made[6]->setFlag(5, C::SUB_FLAG_FLY);
    // The flight has to finish within the hundred frames, as mProgress must be inactive at the
    // end.
    SpeciesWorld::ex<cChrExZuro>(*made[11]).flyTo(Vx::Vec3(300.0f, 100.0f, 0.0f), 40.0f);
    for (int frame = 0; frame < 100; ++frame) this->frame();
    for (tCharacter* character : made)
        EXPECT_LT(character->getState(), Vx::Task::STATE_DYING) << character->mName;
    EXPECT_GT(SpeciesWorld::ex<cChrExZerozedo>(*made[12]).mGearPhase, 0.0f);
    EXPECT_FALSE(SpeciesWorld::ex<cChrExZuro>(*made[11]).mProgress.isActive());
}

// The heroine made by the manager in each colour runs a hundred frames of the frame loop on the
// test stage in her form: the action forms with their cloth, the farm forms without; each
// stands on the floor and lives on until she is taken out of her team.
TEST_F(SpeciesFrameLoopTest, TheHeroineInEachColourRunsAHundredFramesInHerForm) {
    namedStage("Field", GroundShapes().floor(0.0f, -2000.0f, 2000.0f, -2000.0f, 2000.0f));
    startManagerTasks();
    for (uint8_t color = 0; color <= 4; ++color) {
        SCOPED_TRACE(int(color));
        cChrCreateParamPlayer param("Yorune");
        param.mTeam = 0;
        param.mColor = color;
        // She starts 50 above the floor, so the height check at the end proves that she fell and
        // landed.
        param.mPos = Vx::Vec3(0.0f, 50.0f, 0.0f);
        param.mGround = 3;
        tCharacter* made = create(param);
        ASSERT_NE(made, nullptr);
        made->loadModel(kModelPath);
        made->updateMatrix();
        // Colours 1 and 3 make the farm form; 0, 2 and 4 make the hunt form, the one expected to
        // wear the cloth.
        const bool farm = color == 1 || color == 3;
        EXPECT_EQ(dynamic_cast<tYoruneFarm*>(made) != nullptr, farm);
        EXPECT_EQ(dynamic_cast<tYoruneHunt*>(made) != nullptr, !farm);
        for (int frame = 0; frame < 100; ++frame) this->frame();
        EXPECT_LT(made->getState(), Vx::Task::STATE_DYING);
        EXPECT_EQ(mCharacters->getPlayer(), made);
        EXPECT_NEAR(made->getPosition().y, 0.0f, 1.0f) << "she came down on the floor";
        EXPECT_EQ(cChrRizavodi::findOf(*made) != nullptr, !farm);
        if (auto* hunt = dynamic_cast<tYoruneHunt*>(made)) {
            // The phase is kept within one turn around 0. The bounds are slightly wider than pi to
            // leave room for rounding.
            EXPECT_GE(hunt->mOilPhase, -3.1416f);
            EXPECT_LT(hunt->mOilPhase, 3.1416f);
        }
        // Each pass must end without a player, because the next one expects getPlayer() to return
        // its own heroine. The frame after the removal lets it take effect.
        mCharacters->getTeam(0).remove(made);
        this->frame();
        EXPECT_EQ(mCharacters->getPlayer(), nullptr);
    }
}
