// The farming heroine at work in the village paddy: the targets in reach, the field's edges,
// the ground under her feet, leaving the paddy, the tools per act and her work speed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "character/cChrAbility.h"
#include "character/cChrAccessory.h"
#include "character/tYoruneFarm.h"
#include "farming/cSoilworkSyukaku.h"
#include "farming/cSoilworkYoha.h"
#include "farming/cSpecTanboWater.h"
#include "game/farming/SoilworkFixture.h"
#include "stage/iBHO_GuideCursor.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// The paddy lies at the world origin with the identity matrix: paddy units are world units.
class FarmHeroineWorkTest : public SoilworkFixture {
protected:
    // Starts each test at the middle of the paddy, facing -z.
    void SetUp() override {
        SoilworkFixture::SetUp();
        stand(Vec3());
    }
    // Moves her without simulating a step: position, ground point and angle are set together and
    // the matrix is rebuilt, so none of them still describes the old place.
    void stand(const Vec3& at) {
        mHeroine.setPosition(at);
        mHeroine.mGroundPos = at;
        mHeroine.mAngle = Vec3(0.0f, 0.0f, 0.0f);
        mHeroine.updateMatrix();
    }
    // Adds an uncut hill with a pure translation. Hills are later identified by index, which is
    // the order of these calls.
    cSpecTanboInakabu& hill(const Vec3& at) {
        cSpecTanboInakabu& made = soil().Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
        made.mMatrix = Vx::Matrix::identity;
        made.mMatrix.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
        return made;
    }
    // The kind must be one whose live object is a cSpecTanboLiveWeed, because the result of the
    // cast is dereferenced directly.
    cSpecTanboLiveWeed& weeds(uint8_t kind) {
        return *dynamic_cast<cSpecTanboLiveWeed*>(soil().getLive(kind));
    }
    // Plants are stored in fractions of the 1000-unit field, with world z in mY: a weed at x 100
    // is stored as 0.1. putStone takes its coordinates in the same scale.
    void weed(uint8_t kind, const Vec3& at) {
        cSpecTanboLiveWeed::PLANT_T plant;
        plant.mX = at.x / 1000.0f;
        plant.mY = at.z / 1000.0f;
        weeds(kind).Plants.push_back(plant);
    }
};

TEST_F(FarmHeroineWorkTest, ARiceHillAtReachIsListedButOtherTargetsMustBeCloser) {
    // She faces -z. Hills at 100 (ahead) and 60 (to the side) are listed nearest first and by
    // angle; one a little past reach and a cut one are not.
    hill(Vec3(0.0f, 0.0f, -100.0f));
    hill(Vec3(60.0f, 0.0f, 0.0f));
    hill(Vec3(0.0f, 0.0f, 100.5f));
    // The nearest of the four, at 10, so it would head both lists if cut hills were not left out.
    hill(Vec3(10.0f, 0.0f, 0.0f)).mbCut = true;
    mHeroine.mAct = 4;
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mPaddy, paddy());
    // Reach is 100 and includes the limit for hills. By distance, hill 1 (60) comes before hill 0
    // (100); by angle, hill 0 straight ahead comes before hill 1 at her side.
    EXPECT_EQ(mHeroine.mNearHills, (std::vector<int16_t>{1, 0}));
    EXPECT_EQ(mHeroine.mFrontHills, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(mHeroine.mTargetHill, 0) << "weeding works the hill in front";
    EXPECT_EQ(mHeroine.getFrontHill(0), &soil().Inakabus[0]);
    // Two hills are listed, so position 2 is past the end and gives null.
    EXPECT_EQ(mHeroine.getFrontHill(2), nullptr);

    // Stones: one exactly at reach is no target, one just inside is.
    putStone(0.1f, 0.0f);
    // The stone at 0.1 lies exactly 100 away. Unlike a hill it must be closer than that; the next
    // one, at 99.9, is taken and has index 1.
    mHeroine.mAct = 1;
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mTargetStone, -1);
    putStone(0.0f, -0.0999f);
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mTargetStone, 1);

    // Weeds: the floating algae never, another kind exactly at reach not, one inside it yes.
    weed(iSpecTanboLive::KIND_AOMIDORO, Vec3(5.0f, 0.0f, 0.0f));
    weed(iSpecTanboLive::KIND_KONAGI, Vec3(100.0f, 0.0f, 0.0f));
    mHeroine.mAct = 4;
    mHeroine.updateWorkTargets();
    // The algae is only 5 away and still skipped because of its kind, while the other weed fails
    // on distance alone.
    EXPECT_EQ(mHeroine.mTargetWeedKind, -1);
    EXPECT_EQ(mHeroine.getWorkCell(), nullptr);
    weed(iSpecTanboLive::KIND_KUROGUWAI, Vec3(0.0f, 0.0f, 50.0f));
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mTargetWeedKind, iSpecTanboLive::KIND_KUROGUWAI);
    // The index counts within the weed's own kind, so it is 0 although other kinds already have
    // plants.
    EXPECT_EQ(mHeroine.mTargetWeed, 0);
    EXPECT_EQ(mHeroine.getWorkCell(), &weeds(iSpecTanboLive::KIND_KUROGUWAI).Plants[0]);

    // Sheaves while hanging: at reach no, inside yes; none beyond |z| 350.
    soil().Inatabas.emplace_back().mPosition.setValue(Vec3(-100.0f, 0.0f, 0.0f));
    // Act 6 looks for sheaves. The first lies exactly at 100 and is refused; the second, at 40, is
    // found as index 1.
    mHeroine.mAct = 6;
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mTargetSheaf, -1);
    soil().Inatabas.emplace_back().mPosition.setValue(Vec3(-40.0f, 0.0f, 0.0f));
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mTargetSheaf, 1);
    // She stands on the very spot of the new sheaf, so distance cannot rule it out and the limit
    // on |z| alone does.
    stand(Vec3(-40.0f, 0.0f, 360.0f));
    soil().Inatabas.emplace_back().mPosition.setValue(Vec3(-40.0f, 0.0f, 360.0f));
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mTargetSheaf, -1);
}

TEST_F(FarmHeroineWorkTest, OutsideThePaddyTheWorkPointIsNoNumberAndTheTargetMatrixTheIdentity) {
    hill(Vec3(0.0f, 0.0f, -50.0f));
    mHeroine.mAct = 4;
    mHeroine.updateWorkTargets();
    // First makes sure there is a target with a matrix that differs from the identity; otherwise
    // the identity found outside would prove nothing.
    ASSERT_EQ(mHeroine.mTargetHill, 0);
    EXPECT_NE(mHeroine.getWorkTargetMatrix().r3.z, 0.0f);

    stand(Vec3(800.0f, 0.0f, 0.0f));
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mPaddy, nullptr);
    const Vec3 work = mHeroine.getWorkPosition(Vec3());
    EXPECT_TRUE(std::isnan(work.x) && std::isnan(work.y) && std::isnan(work.z));
    const Vx::Matrix m = mHeroine.getWorkTargetMatrix();
    EXPECT_EQ(m.r3.z, 0.0f);
    EXPECT_EQ(m.r0.x, 1.0f);

    // A paddy stage that goes while she stands in it is let go on the next update.
    stand(Vec3());
    mHeroine.updateWorkTargets();
    ASSERT_EQ(mHeroine.mPaddy, paddy());
    // She has not moved, so the pointer can only become null because the stage is going.
    mStage->kill();
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mPaddy, nullptr);
}

TEST_F(FarmHeroineWorkTest, TheFieldEdgeHoldsHerAtFourEightyFiveWithTwoCutCorners) {
    // The plain limit is 485 in x and z, and 10000 for height. Two opposite corners are cut. Near
    // +x +z, x stops at 460: (470, 430) is pulled in, (470, 400) is not. Near -x -z, z stops at
    // -455: (-430, -470) is pulled in, (-410, -470) is not. The last case shows that the corner at
    // -x +z keeps the plain limit.
    const struct {
        Vec3 mIn;
        Vec3 mOut;
    } cases[] = {
        {{500, 0, 0}, {485, 0, 0}},         {{-500, 0, -500}, {-485, 0, -455}},
        {{470, 0, 430}, {460, 0, 430}},     {{470, 0, 400}, {470, 0, 400}},
        {{-430, 0, -470}, {-430, 0, -455}}, {{-410, 0, -470}, {-410, 0, -470}},
        {{0, 20000, 0}, {0, 10000, 0}},     {{-500, 0, 500}, {-485, 0, 485}},
    };
    for (const auto& c : cases) {
        const Vec3 out = tYoruneFarm::clampToField(c.mIn);
        EXPECT_EQ(out.x, c.mOut.x) << c.mIn.x << "," << c.mIn.z;
        EXPECT_EQ(out.y, c.mOut.y);
        EXPECT_EQ(out.z, c.mOut.z) << c.mIn.x << "," << c.mIn.z;
    }
    // The movement hook applies it while she works, not while she floats.
    mHeroine.mAct = 3;
    // Comes before moveHook because this update is what gives her the paddy whose edges are
    // applied.
    mHeroine.updateWorkTargets();
    // In the cut corner: x goes from 490 to 460, while z 450 is within its limit and stays.
    mHeroine.setPosition(Vec3(490.0f, 0.0f, 450.0f));
    mHeroine.moveHook();
    EXPECT_NEAR(mHeroine.getPosition().x, 460.0f, 1e-3f);
    EXPECT_NEAR(mHeroine.getPosition().z, 450.0f, 1e-3f);
    // The same point again with the float flag set, so the flag alone accounts for x staying at
    // 490.
    mHeroine.setFlag(1, tCharacter::ACT_FLAG_FLOAT);
    mHeroine.setPosition(Vec3(490.0f, 0.0f, 450.0f));
    mHeroine.moveHook();
    EXPECT_EQ(mHeroine.getPosition().x, 490.0f);
}

// The work rules map her into the paddy through its world matrix every frame; a paddy that
// moves between frames is followed at once, and so is its move back.
TEST_F(FarmHeroineWorkTest, TargetsAndEdgesFollowThePaddyWhenItMoves) {
    hill(Vec3(0.0f, 0.0f, -50.0f));
    mHeroine.mAct = 4;
    mHeroine.updateWorkTargets();
    ASSERT_EQ(mHeroine.mTargetHill, 0);
    mHeroine.moveHook();

    // Keeps the whole matrix, so the move back restores it exactly.
    const Vx::Matrix home = paddy()->mWorld;
    // The hill's own matrix is left alone at z -50. It is found again because she is mapped
    // through the paddy's new matrix, not because the hill was touched.
    paddy()->mWorld.r3 = Vx::Vec4(2000.0f, 0.0f, 0.0f, 1.0f);
    stand(Vec3(2000.0f, 0.0f, 0.0f));
    mHeroine.updateWorkTargets();
    ASSERT_EQ(mHeroine.mPaddy, paddy());
    EXPECT_EQ(mHeroine.mNearHills, (std::vector<int16_t>{0}));
    EXPECT_EQ(mHeroine.mTargetHill, 0) << "the hill moved with the paddy";
    // 300 into the moved paddy is inside its edges.
    mHeroine.setPosition(Vec3(2300.0f, 0.0f, 0.0f));
    mHeroine.moveHook();
    EXPECT_NEAR(mHeroine.getPosition().x, 2300.0f, 1e-3f);
    // 2490 is 490 inside the paddy; held at 485, that is 2485 in the world.
    mHeroine.setPosition(Vec3(2490.0f, 0.0f, 0.0f));
    mHeroine.moveHook();
    EXPECT_NEAR(mHeroine.getPosition().x, 2485.0f, 1e-3f);

    paddy()->mWorld = home;
    stand(Vec3(0.0f, 0.0f, 0.0f));
    mHeroine.updateWorkTargets();
    EXPECT_EQ(mHeroine.mTargetHill, 0);
    // Shows that the old place is forgotten: measured from 2000, this point would be at -1700 and
    // be pulled to 1515.
    mHeroine.setPosition(Vec3(300.0f, 0.0f, 0.0f));
    mHeroine.moveHook();
    EXPECT_NEAR(mHeroine.getPosition().x, 300.0f, 1e-3f);
}

TEST_F(FarmHeroineWorkTest, TheGroundKindFollowsTheWaterLevel) {
    // A level of 0.2 or more gives 8, and one from 0.03 up gives 7. Below that the dryness
    // decides: at 0.333 the ground still counts as 7, at 1.0 the kind passed in, 3, is returned
    // unchanged.
    const struct {
        float mLevel;
        float mDry;
        uint8_t mKind;
    } cases[] = {{0.2f, 1.0f, 8}, {0.19f, 1.0f, 7}, {0.03f, 1.0f, 7}, {0.029f, 1.0f, 3}, {0.0f, 0.333f, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(tYoruneFarm::groundKindFor(c.mLevel, c.mDry, 3), c.mKind) << c.mLevel;

    tanbo().getWater()->mVolume = 0.5f;
    // Without a paddy postUpdate must leave the kind alone, although the water would give 8.
    // updateWorkTargets then finds the paddy, and the same call changes it.
    mHeroine.mPaddy = nullptr;
    mHeroine.mGroundKind = 3;
    mHeroine.postUpdate();
    EXPECT_EQ(mHeroine.mGroundKind, 3) << "outside the paddy it stays";
    mHeroine.updateWorkTargets();
    mHeroine.postUpdate();
    EXPECT_EQ(mHeroine.mGroundKind, 8);
}

TEST_F(FarmHeroineWorkTest, LeavingGivesTheSeedlingsBackAndPutsTheBundleDown) {
    auto* planting = dynamic_cast<cSoilworkYoha*>(tanbo().addSoilwork(iSoilwork::TYPE_YOHA));
    ASSERT_NE(planting, nullptr);
    ASSERT_NE(tanbo().addSoilwork(iSoilwork::TYPE_SYUKAKU), nullptr);
    planting->mNaeHand = 3;
    const int32_t before = held("Nae");
    mHeroine.mAct = 6;
    mHeroine.setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
    // This update records her as inside the paddy. Leaving is a change from inside to outside, so
    // without it the next update would have nothing to react to.
    mHeroine.updateWorkTargets();
    stand(Vec3(0.0f, 0.0f, 600.0f));
    const size_t bundles = soil().Inatabas.size();
    mHeroine.updateWorkTargets();
    // The three seedlings in her hand return to the stock, and the hand is emptied so they cannot
    // be given back twice.
    EXPECT_EQ(held("Nae"), before + 3);
    EXPECT_EQ(planting->mNaeHand, 0u);
    EXPECT_FALSE(mHeroine.isCarryingBundle());
    ASSERT_EQ(soil().Inatabas.size(), bundles + 1) << "a pile where she stood";
    // She stood at z 600; the pile is pulled back to the field's border at 500, which is wider
    // than the 485 that holds her while walking.
    EXPECT_EQ(soil().Inatabas.back().mPosition.mCurrent.z, 500.0f) << "kept within the field";
    // Outside, nothing more happens.
    mHeroine.updateWorkTargets();
    EXPECT_EQ(soil().Inatabas.size(), bundles + 1);
}

TEST_F(FarmHeroineWorkTest, EachActPutsItsToolsInHerHands) {
    setAnimationFrame(0.0f);
    // The cases run on one heroine without a reset, so each must also put away the tools of the
    // one before. Neighbouring cases have different acts, because the act change is what empties
    // the values.
    const struct {
        uint8_t mAct;
        bool mCarry;
        uint8_t mManure;
        std::vector<uint32_t> mTools;
    } cases[] = {
        {1, false, 0, {tYoruneFarm::kToolHoe}},
        {3, false, 0, {tYoruneFarm::kToolSeedlingsL, tYoruneFarm::kToolSeedlingsR}},
        {5, false, 0, {tYoruneFarm::kToolSickle}},
        {6, true, 0, {tYoruneFarm::kToolBundle}},
        {4, false, 1, {tYoruneFarm::kToolManure}},
        {0, false, 0, {}},
    };
    // Going through all six slots checks the tools that must be gone as well as those that must be
    // there.
    const uint32_t all[] = {tYoruneFarm::kToolHoe,        tYoruneFarm::kToolSeedlingsL,
                            tYoruneFarm::kToolSeedlingsR, tYoruneFarm::kToolSickle,
                            tYoruneFarm::kToolBundle,     tYoruneFarm::kToolManure};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mAct));
        mHeroine.mAct = c.mAct;
        mHeroine.mCarryManure = c.mManure;
        if (c.mCarry) mHeroine.setFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
        // Filled again in each round, so the zero below comes from this act change and not from an
        // earlier one.
        mHeroine.mActValues[1] = 2;
        mHeroine.updateWorkTools();
        for (const uint32_t slot : all) {
            const bool expected = std::find(c.mTools.begin(), c.mTools.end(), slot) != c.mTools.end();
            EXPECT_EQ(mHeroine.findAccessory(slot) != nullptr, expected) << "slot " << slot;
        }
        EXPECT_EQ(mHeroine.getActValue(1), 0u) << "an act change empties the values";
        EXPECT_EQ(mHeroine.mLastAct, c.mAct);
    }
    // Act 6 set the carry flag and the test never clears it, so the later change of act must have
    // done so.
    EXPECT_FALSE(mHeroine.isCarryingBundle()) << "putting the bundle away clears the carry";
    // Seedlings hang on both hands, the right hand's hidden at first.
    mHeroine.mAct = 3;
    // The act before this was 0 with empty hands, so the seedlings are newly made and show their
    // starting visibility.
    mHeroine.updateWorkTools();
    EXPECT_EQ(mHeroine.findAccessory(tYoruneFarm::kToolSeedlingsL)->mJoint, "L_Weapon");
    EXPECT_EQ(mHeroine.findAccessory(tYoruneFarm::kToolSeedlingsR)->mJoint, "R_Weapon");
    EXPECT_EQ(mHeroine.findAccessory(tYoruneFarm::kToolSeedlingsR)->mbVisible, 0);
}

TEST_F(FarmHeroineWorkTest, WorkSpeedNeverFallsBelowOneAndTwoToolsLeaveIt) {
    cChrAbilityContents contents("SoilworkSpeed", 1, &mHeroine);
    // Reads the buff afresh on each call, because updateSoilworkSpeed changes it in place.
    const auto speed = [&contents]() { return contents.getBuff(cChrAbility::kBuffSpeed)->getFloat(); };
    // One skill below 1 and one above: 0.5 is raised to 1, while 1.6 passes through unchanged.
    learnSkill("Taokoshi_Speed1", {0.5f});
    learnSkill("Yoha_Speed1", {1.6f});
    mHeroine.mAct = 1;
    EXPECT_TRUE(mHeroine.updateSoilworkSpeed(contents));
    EXPECT_EQ(speed(), 1.0f) << "a skill below 1 gives 1";
    mHeroine.mAct = 3;
    mHeroine.updateSoilworkSpeed(contents);
    EXPECT_FLOAT_EQ(speed(), 1.6f);
    // Threshing with tool 8 and hulling with tool 11 choose no skill: the buff stays.
    tanbo().addSoilwork(iSoilwork::TYPE_DAKKOKU)->mTool = 8;
    tanbo().addSoilwork(iSoilwork::TYPE_MOMISURI)->mTool = 11;
    for (const uint8_t act : {7, 8}) {
        mHeroine.mAct = act;
        // No skill is not a failure: the update still returns true, and the 1.6 left from planting
        // shows that the buff was not touched.
        EXPECT_EQ(mHeroine.getSoilworkSpeedSkill(), nullptr);
        EXPECT_TRUE(mHeroine.updateSoilworkSpeed(contents));
        EXPECT_FLOAT_EQ(speed(), 1.6f);
    }
    // The same act with another tool does choose a skill, so the tool, not threshing itself, made
    // the difference.
    tanbo().getSoilwork(iSoilwork::TYPE_DAKKOKU)->mTool = 7;
    mHeroine.mAct = 7;
    EXPECT_STREQ(mHeroine.getSoilworkSpeedSkill(), "Dakkoku_Senbakoki_Speed1");
    // Enabled only with the skill switch on and while she does not walk about.
    mHeroine.setFlag(7, tYoruneFarm::USER_FLAG_SOILWORK_SKILL_ENABLE);
    mHeroine.updateSoilworkSpeed(contents);
    EXPECT_EQ(contents.mEnabled, 1);
    // The skill switch is still on here; moving about overrides it.
    mHeroine.setFlag(7, tYoruneFarm::USER_FLAG_SOILWORK_MOVE);
    mHeroine.updateSoilworkSpeed(contents);
    EXPECT_EQ(contents.mEnabled, 0);
    mHeroine.mAct = 0;
    EXPECT_FALSE(mHeroine.updateSoilworkSpeed(contents)) << "no act ends the container";
}

TEST_F(FarmHeroineWorkTest, TheGuideButtonPlacesTheCursorOverTheTargetHillForOneFrame) {
    hill(Vec3(0.0f, 0.0f, -50.0f));
    mHeroine.mAct = 4;
    mHeroine.setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    mHeroine.updateWorkTargets();
    iBHO_GuideCursor* cursor = mStage->getSoilworkCursor();
    ASSERT_NE(cursor, nullptr);
    // Runs first without the button to show that a target hill alone does not request the cursor.
    mHeroine.clearFrameRequests();
    EXPECT_FALSE(cursor->isRequested()) << "not without the button";
    // The button is bit 7 of the trigger; clearFrameRequests reads it and passes the request on to
    // the cursor.
    mHeroine.mInput->mTrigger = 1u << 7;
    mHeroine.clearFrameRequests();
    ASSERT_TRUE(cursor->isRequested());
    // The first update uses up the request and shows the cursor at the hill, z -50. No new request
    // follows, so the second update hides it.
    cursor->update();
    EXPECT_TRUE(cursor->isShown());
    EXPECT_EQ(cursor->getPoint().z, -50.0f);
    cursor->update();
    EXPECT_FALSE(cursor->isShown()) << "one frame only";
}

}  // namespace
}  // namespace yoha::test
