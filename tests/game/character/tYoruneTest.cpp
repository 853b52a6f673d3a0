// The heroine's forms: the form her colour chooses, the dark double with its own cloth and
// side aim, and the action heroine's anchors, sword, oil ball, outfit, aim and cloth jump.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "PlayerWorld.h"
#include "PresetCharacter.h"
#include "character/cChrAccessory.h"
#include "character/cChrInput.h"
#include "character/cChrTarget.h"
#include "character/sCharacter.h"
#include "character/tYorune.h"
#include "character/tYoruneFarm.h"
#include "character/tYoruneHunt.h"
#include "combat/cResourceAttack.h"
#include "combat/iAttacker.h"
#include "file/cResourceCsv.h"
#include "flow/ActionEvent.h"
#include "heroine/YoruneClothAnchors.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/tRizavodi.h"
#include "items/cDbItem.h"
#include "items/cFoodDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "model/CharacterPreset.h"
#include "model/cModel.h"
#include "model/cModelTextureChange.h"
#include "sConfig.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Slack for positions and angles that pass through trigonometry or a matrix. Values expected to be
// set outright, such as a full fuel of 1 or a finished blend, are compared with EXPECT_EQ instead,
// and rounded literals such as 33.69 get a wider margin of their own.
constexpr float kTolerance = 1e-3f;

// The preset world with the heroine's record (colour rows and all) and the game state she
// binds to; her model is the preset character's.
class HeroineFormTest : public PresetWorld {
protected:
    // Order matters here: the base world comes first, then the game state and configuration, then
    // the heroine's record on disk, and only then the character system whose setupDatabase follows
    // the written record.
    void SetUp() override {
        PresetWorld::SetUp();
        mSpec = std::make_unique<sSpec>();
        mConfig = std::make_unique<sConfig>();
        writeData("Character/PC/Yorune.json", tools::writeCharacterFile(heroineRecord()));
        // The separate reset destroys the base's character system before the new one is
        // constructed. With the assignment alone, the new object would be built while the old one
        // was still alive.
        mCharacters.reset();
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        // A side view: yaw -90 faces the camera's right, as the stages' side view has it.
        addCamera(Vec3(0.0f, 100.0f, -1000.0f), Vec3(0.0f, 100.0f, 0.0f));
    }
    // The characters go first, while the game state they bind to still exists. Resetting by hand
    // also matters because members left to the fixture's destructor would outlive the base
    // TearDown.
    void TearDown() override {
        mCharacters.reset();
        mSpec.reset();
        mConfig.reset();
        PresetWorld::TearDown();
    }

    // Makes a player heroine of the given colour whose steps are one frame long. Passing false for
    // the model keeps her bare, which suits the rules that need no joints and is itself a case
    // under test.
    tCharacter& heroine(uint8_t color, bool model = true) {
        tCharacter* made = player("Yorune", 0, 0, color);
        EXPECT_NE(made, nullptr);
        if (model) made->loadModel(modelPath());
        made->setFrameDelta(1.0f);
        return *made;
    }
    tYoruneHunt& hunt(uint8_t color = 0, bool model = true) {
        auto* made = dynamic_cast<tYoruneHunt*>(&heroine(color, model));
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // Asks for the same character name as the heroine but through the enemy path, and the cast
    // checks that this yields the double. No frame delta is set here, so a test that steps the
    // double sets it itself.
    tYoruneDark& dark(bool model) {
        auto* made = dynamic_cast<tYoruneDark*>(enemy("Yorune"));
        EXPECT_NE(made, nullptr);
        if (model) made->loadModel(modelPath());
        return *made;
    }
    // Builds the event flag table in memory from a header and one line per row, each ended by a
    // carriage return. A row such as "707_Hoshidama,bool,0,1,-" declares a bool flag that starts
    // at 0.
    void setEventFlags(const std::vector<std::string>& rows) {
        std::string text = "Name,Type,Default,Target,Scenario\r";
        for (const std::string& row : rows) text += row + "\r";
        Vx::cResourceCsv table(text.c_str(), static_cast<uint32_t>(text.size()),
                               Vx::cPath("Param/Game/EventFlag.csv"));
        mSpec->getEvent()->setupEventFlags(table);
    }

    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sConfig> mConfig;
};

TEST_F(HeroineFormTest, TheColourChoosesTheFormAndTheScriptsFindIt) {
    // Type and query are listed apart because they may differ: colours 0 and 2 are the action form
    // by both, 1 and 3 are the farm form, and colour 4 is a tYoruneHunt by type although
    // asActionHeroine answers null for it.
    const struct {
        uint8_t mColor;
        bool mFarm;
        bool mActionQuery;
    } cases[] = {{0, false, true}, {1, true, false}, {2, false, true}, {3, true, false}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mColor));
        tCharacter& made = heroine(c.mColor, false);
        EXPECT_NE(dynamic_cast<tYorune*>(&made), nullptr);
        EXPECT_EQ(dynamic_cast<tYoruneFarm*>(&made) != nullptr, c.mFarm);
        EXPECT_EQ(dynamic_cast<tYoruneHunt*>(&made) != nullptr, !c.mFarm);
        EXPECT_EQ(tYoruneFarm::asFarmHeroine(&made) != nullptr, c.mFarm) << "her mode byte takes her colour";
        EXPECT_EQ(tYoruneHunt::asActionHeroine(&made) != nullptr, c.mActionQuery)
            << "colour 4 fights but is not asked for";
        EXPECT_EQ(cChrRizavodi::findOf(made) != nullptr, !c.mFarm)
            << "only the action form carries the cloth";
    }
    // A colour past the table is logged and gets the action form.
    mark();
    EXPECT_NE(dynamic_cast<tYoruneHunt*>(&heroine(9, false)), nullptr);
    EXPECT_EQ(countInLog("has no form"), 1u);
    // The enemy record of the heroine is her double, which the cloth lookup finds too.
    tYoruneDark& double_ = dark(false);
    // Comparing addresses shows that the lookup returns the double's own member and not some other
    // cloth. The next check shows the limit of this likeness: she carries the cloth but is not an
    // action heroine to the scripts.
    EXPECT_EQ(cChrRizavodi::findOf(double_), &double_.mRizavodi);
    EXPECT_EQ(tYoruneHunt::asActionHeroine(&double_), nullptr);
}

TEST_F(HeroineFormTest, TheDoubleWithoutAModelHasNoRibbonAndCutsAsItsAutomaticAttack) {
    tYoruneDark& bare = dark(false);
    bare.start();
    EXPECT_EQ(bare.mRizavodi.mRibbon, nullptr);
    // Every hook runs on without a ribbon.
    bare.setFrameDelta(1.0f);
    bare.preUpdate();
    bare.updateA();
    bare.updateB();
    bare.clearFrameRequests();
    bare.beginAction();
    bare.moveHook();
    // Both values are made non-zero first, so the zeros after reset prove that it clears them and
    // are not just their starting state.
    bare.mRizavodi.mBurstGauge = 0.5f;
    bare.mRizavodi.mThrowCount = 2;
    bare.reset(0);
    EXPECT_EQ(bare.mRizavodi.mThrowCount, 0);
    EXPECT_EQ(bare.mRizavodi.mBurstGauge, 0.0f);
    EXPECT_EQ(bare.getWeaponKind(), 0);
    // A plain puppet answers 255, so the double's 0 is an answer of her own and not what any
    // character gives.
    EXPECT_EQ(makePuppet(0, 0, false)->getWeaponKind(), 255);

    tYoruneDark& modelled = dark(true);
    modelled.start();
    ASSERT_NE(modelled.mRizavodi.mRibbon, nullptr);
    EXPECT_EQ(modelled.mRizavodi.mRibbon->mPoints.size(), 11u);
    // restoreLife is a second way to empty the burst gauge besides reset, so it gets its own
    // non-zero start.
    modelled.mRizavodi.mBurstGauge = 0.7f;
    modelled.restoreLife();
    EXPECT_EQ(modelled.mRizavodi.mBurstGauge, 0.0f);
    modelled.kill();
    EXPECT_EQ(modelled.mRizavodi.mRibbon, nullptr) << "the ribbon goes with the double";
}

TEST_F(HeroineFormTest, SideAimTurnsSidewaysOrTowardATargetInTheCone) {
    // Both yaws are tried with a fresh double, and the expected side is read from
    // checkCameraFacing before aiming. The starting pitch of 20 must be gone afterwards, since an
    // aim without a target is level.
    for (const float yaw : {-90.0f, 90.0f}) {
        tYoruneDark& d = dark(false);
        d.mAngle = Vec3(20.0f, yaw, 0.0f);
        // The angle was written directly, so the matrix has to be rebuilt before anything that
        // depends on her facing is asked. The other tests that set mAngle by hand do the same.
        d.updateMatrix();
        const bool right = d.checkCameraFacing();
        tYoruneDark::aimSide(d);
        EXPECT_NEAR(d.mAngle.y, right ? -90.0f : 90.0f, kTolerance) << "no target: straight sideways";
        EXPECT_NEAR(d.mAngle.x, 0.0f, kTolerance);
        EXPECT_NEAR(d.mVelocity4.mDirection.x, right ? 1.0f : -1.0f, kTolerance);
    }
    // A creature up and to the side it faces turns the aim to it. The double fights for an
    // opponent team, whose cone search answers its lock-on target.
    tYoruneDark& d = dark(false);
    d.mAngle = Vec3(0.0f, -90.0f, 0.0f);
    d.updateMatrix();
    ASSERT_TRUE(d.checkCameraFacing());
    const float side = 1.0f;
    tCharacter& target = *makePuppet(0, 0, true, 0);
    // The offset is taken from her centre, not from her feet. With 300 across and 200 up the
    // distance is about 360.56, which gives the direction 300 / 360.56 = 0.832 and 200 / 360.56 =
    // 0.555, and a pitch of atan(200 / 300) = 33.69 degrees.
    target.mCenter = d.mCenter + Vec3(300.0f * side, 200.0f, 0.0f);
    d.mTarget->mKind = cChrTarget::KIND_CHARACTER;
    d.mTarget->mTargetId = target.mId;
    tYoruneDark::aimSide(d);
    EXPECT_NEAR(d.mVelocity4.mDirection.x, 0.83205f * side, 0.01f) << "toward the creature";
    EXPECT_NEAR(d.mVelocity4.mDirection.y, 0.5547f, 0.01f);
    EXPECT_NEAR(d.mAngle.x, 33.69f, 0.05f);
}

TEST_F(HeroineFormTest, TheActionHeroineBindsHerElevenAnchorsAndLeavesAMissingJointUnbound) {
    tYoruneHunt& h = hunt();
    h.start();
    ASSERT_NE(h.mRizavodi.mRibbon, nullptr);
    EXPECT_EQ(h.mRizavodi.mRibbon->mPoints.size(), 11u);
    EXPECT_EQ(cChrRizavodi::findOf(h), &h.mRizavodi);
    for (const RIZAVODI_ANCHOR_T& anchor : yorune_buildClothAnchors(*h.mModel))
        EXPECT_NE(anchor.mAttachment.getJointMatrix(), nullptr);

    // A model without "Hip" leaves anchors 4 to 8 unbound, the collar ones bound.
    tools::MDL_DESC_T desc = tools::characterModel();
    // Renaming the joint keeps the skeleton's shape and changes only what a lookup by name can
    // find.
    for (auto& joint : desc.joints)
        if (joint.name == "Hip") joint.name = "Pelvis";
    const std::vector<uint8_t> image = tools::writeModel(desc);
    Vx::cModel model(std::make_shared<Zarnik::CModelData>(image.data(), image.size()), nullptr);
    const std::vector<RIZAVODI_ANCHOR_T> anchors = yorune_buildClothAnchors(model);
    // A missing joint does not shorten the list: its entries stay in place with a null joint
    // matrix, so the numbers of the other anchors do not shift. Anchors count from 1 in the
    // messages and from 0 in the loop, hence 3 to 7 for anchors 4 to 8.
    ASSERT_EQ(anchors.size(), 11u);
    for (size_t i = 0; i < anchors.size(); ++i)
        EXPECT_EQ(anchors[i].mAttachment.getJointMatrix() == nullptr, i >= 3 && i <= 7) << "anchor " << i + 1;

    // Without a model there is no ribbon.
    tYoruneHunt& bare = hunt(0, false);
    bare.start();
    EXPECT_EQ(bare.mRizavodi.mRibbon, nullptr);
    // With no ribbon to jump to, the call returns a time of 0 and must not touch the missing
    // model.
    EXPECT_EQ(bare.jumpToClothHit(), 0.0f);
}

TEST_F(HeroineFormTest, TheSwordHidesByColourFlagShownZuroAndTheStarEvent) {
    // The flag starts at 0, so the star event does not hide the sword until the test sets it
    // further down.
    setEventFlags({"707_Hoshidama,bool,0,1,-"});
    tYoruneHunt& first = hunt(0, false);
    EXPECT_TRUE(first.isSwordShown());
    EXPECT_FALSE(hunt(2, false).isSwordShown());
    EXPECT_FALSE(hunt(4, false).isSwordShown());

    first.setFlag(7, tYoruneHunt::USER_FLAG_ZURO_SWORD_OFF);
    EXPECT_FALSE(first.isSwordShown());
    // Each reason for hiding is taken back before the next is tried, so that each expectation has
    // a single cause.
    first.clearFlag(7, tYoruneHunt::USER_FLAG_ZURO_SWORD_OFF);

    tCharacter& zuro = *makePuppet(0, 0, false, 2);
    zuro.mNameHash = Vx::hashString("Zuro");
    // The flag's sense is inverted: setting SWITCH_FLAG_DISP takes the character out of show, and
    // clearing it shows him. The rule picks him out by his name hash, so the puppet only needs
    // that hash.
    zuro.setFlag(3, tCharacter::SWITCH_FLAG_DISP);
    EXPECT_TRUE(first.isSwordShown()) << "a Zuro out of show leaves the sword";
    zuro.clearFlag(3, tCharacter::SWITCH_FLAG_DISP);
    EXPECT_FALSE(first.isSwordShown()) << "a shown Zuro carries it himself";
    // He is taken out of show again, or the sword would already be hidden and the event flag below
    // would prove nothing.
    zuro.setFlag(3, tCharacter::SWITCH_FLAG_DISP);

    mSpec->getEvent()->setFlagByName("707_Hoshidama", true);
    EXPECT_FALSE(first.isSwordShown());

    // Phase B applies the rule to accessory 7.
    first.applyEquipment();
    // The accessory exists once the equipment is applied, and updateB then writes the rule's
    // answer into it. The star event is still on from above, so the expected visibility is 0.
    first.updateB();
    ASSERT_NE(first.findAccessory(tYoruneHunt::kSwordSlot), nullptr);
    EXPECT_EQ(first.findAccessory(tYoruneHunt::kSwordSlot)->mbVisible, 0);
    EXPECT_EQ(first.findAccessory(tYoruneHunt::kSwordSlot)->mJoint, "Sword");
}

TEST_F(HeroineFormTest, OilPortionsLastTwoMinutesFromTheBagThenTheGranary) {
    cSpecDb& db = *mSpec->getDb();
    const iDatabase* oil = db.registDatabase(std::make_unique<cFoodDatabase>("Seasoning_Abura", 0));
    cSpecCharacter& spec = *mSpec->getCharacter();
    // The advance only has to differ from zero to count as a running clock. It is kept tiny
    // because the burning is measured in the frames passed to updateOil, not in game time.
    mSpec->getDate()->mFrameAdvance = 1e-6;
    tYoruneHunt& h = hunt(0, false);
    h.mSpec = &spec;
    spec.mFlags |= tYoruneHunt::kOilBallFlag;
    // A fuel of 1 is one full portion, already burning. With one unit in the bag and one in the
    // granary, the oil lasts three portions in all.
    spec.mLanternFuel = 1.0f;
    cSpecDb::ITEM_ADD_T bag;
    bag.mpDatabase = oil;
    bag.mCount = 1;
    db.addItem(bag);
    auto granary = cDbItem::create(oil, db.newHandle());
    ASSERT_NE(db.addGranary(granary.get()), nullptr);

    // 120 s at 60 frames a portion: the bag's unit is taken when the first runs out, then
    // the granary's, then none is left and the flag goes.
    const int frames = 120 * 60;
    // Steps the oil until the condition holds and returns the number of frames. Calls continue
    // from where the previous one stopped, so each measures one portion of 7200 frames. The cap of
    // 21600 makes a condition that never comes true fail the check instead of looping forever.
    const auto framesUntil = [&h](const auto& done) {
        int count = 0;
        while (!done() && count < 3 * 7200) {
            h.updateOil(1.0f);
            ++count;
        }
        return count;
    };
    // The margin of 2 frames allows for rounding, since the fuel sinks by about 1 / 7200 a frame
    // and those small float steps add up inexactly.
    EXPECT_NEAR(framesUntil([&] { return db.findItemIndex(oil) < 0; }), frames, 2);
    // The exact comparison shows that a new portion sets the fuel to 1 and carries no remainder
    // over from the old one.
    EXPECT_EQ(spec.mLanternFuel, 1.0f);
    EXPECT_GE(db.findGranaryIndex(oil), 0) << "the bag's unit is burnt first";
    EXPECT_NEAR(framesUntil([&] { return db.findGranaryIndex(oil) < 0; }), frames, 2);
    EXPECT_EQ(spec.mLanternFuel, 1.0f);
    EXPECT_NE(spec.mFlags & tYoruneHunt::kOilBallFlag, 0);
    EXPECT_NEAR(framesUntil([&] { return (spec.mFlags & tYoruneHunt::kOilBallFlag) == 0; }), frames, 2);
    EXPECT_EQ(spec.mLanternFuel, 0.0f) << "none left: the oil ball goes out";

    // A stopped game clock burns nothing.
    spec.mFlags |= tYoruneHunt::kOilBallFlag;
    // The last portion cleared the flag and left the fuel at 0, so both are set up again.
    // Otherwise there would be nothing to burn and the stopped clock would not be what is tested.
    spec.mLanternFuel = 0.5f;
    mSpec->getDate()->mFrameAdvance = 0.0;
    h.updateOil(1.0f);
    EXPECT_EQ(spec.mLanternFuel, 0.5f);
}

TEST_F(HeroineFormTest, TheOilBallOrbitsWithinHalfATurnAndEasesBesideHerDuringEvents) {
    cSpecCharacter& spec = *mSpec->getCharacter();
    tYoruneHunt& h = hunt(0, false);
    h.mSpec = &spec;
    h.applyEquipment();
    cChrAccessory* ball = h.findAccessory(tYoruneHunt::kOilBallSlot);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->mbVisible, 0) << "hidden after equipping";
    spec.mFlags |= tYoruneHunt::kOilBallFlag;
    h.updateOilBall(1.0f);
    EXPECT_EQ(ball->mbVisible, 1);
    float previous = h.mOilPhase;
    bool wrapped = false;
    // The phase stays in the range from -pi up to but not including pi. It grows as the ball
    // circles, so a value below the previous one means it has wrapped, and 400 frames are enough
    // for that to happen.
    for (int i = 0; i < 400; ++i) {
        h.updateOilBall(1.0f);
        EXPECT_GE(h.mOilPhase, -std::numbers::pi_v<float>);
        EXPECT_LT(h.mOilPhase, std::numbers::pi_v<float>);
        wrapped = wrapped || h.mOilPhase < previous;
        previous = h.mOilPhase;
    }
    EXPECT_TRUE(wrapped);

    // An event: over 120 frames to the point beside her head, and not restarted once there.
    h.setPosition(Vec3(100.0f, 0.0f, 0.0f));
    h.mAngle = Vec3(0.0f, 0.0f, 0.0f);
    h.updateMatrix();
    // Only the pointer being set marks an event as running here, so the address of a local will
    // do. It must be withdrawn before the test ends, which the call with nullptr below does.
    int event = 0;
    action_setCurrentEvent(&event);
    for (int i = 0; i < 60; ++i) h.updateOilBall(1.0f);
    EXPECT_GT(h.mOilBlend.mCurrent, 0.0f);
    EXPECT_LT(h.mOilBlend.mCurrent, 1.0f) << "half-way through the easing";
    // Together with the 60 frames before, this makes 130, past the 120 of the easing, so the blend
    // must stop exactly at 1 and not run beyond it.
    for (int i = 0; i < 70; ++i) h.updateOilBall(1.0f);
    EXPECT_EQ(h.mOilBlend.mCurrent, 1.0f);
    h.updateOilBall(1.0f);
    EXPECT_FALSE(h.mOilBlend.isActive()) << "at 1 the easing rests";
    const Vx::Matrix m = h.getOilBallMatrix();
    const Vx::Matrix& w = h.mMatrix;
    // The point is built from her own matrix rows, 30 along the first, 160 along the second and 15
    // along the third, so it turns with her instead of staying fixed in the world.
    const Vec3 beside = h.getPosition() + Vec3(w.r0.x, w.r0.y, w.r0.z) * 30.0f +
                        Vec3(w.r1.x, w.r1.y, w.r1.z) * 160.0f + Vec3(w.r2.x, w.r2.y, w.r2.z) * 15.0f;
    EXPECT_NEAR(m.r3.x, beside.x, kTolerance);
    EXPECT_NEAR(m.r3.y, beside.y, kTolerance);
    EXPECT_NEAR(m.r3.z, beside.z, kTolerance);
    action_setCurrentEvent(nullptr);
    for (int i = 0; i < 130; ++i) h.updateOilBall(1.0f);
    EXPECT_EQ(h.mOilBlend.mCurrent, 0.0f) << "back to the orbit after the event";
    const Vx::Matrix orbit = h.getOilBallMatrix();
    // With the blend back at 0 the matrix follows the orbit alone: a radius of 60 around her
    // position at x = 100, at a height of 160.
    EXPECT_NEAR(orbit.r3.x, 100.0f + 60.0f * std::sin(h.mOilPhase), kTolerance);
    EXPECT_NEAR(orbit.r3.y, 160.0f, kTolerance);

    // The complement is computed as an int, and the cast brings it back to the width of the flag
    // byte.
    spec.mFlags &= static_cast<uint8_t>(~tYoruneHunt::kOilBallFlag);
    h.updateOilBall(1.0f);
    EXPECT_EQ(ball->mbVisible, 0);
    EXPECT_EQ(h.mOilPhase, 0.0f) << "each switch restarts the orbit";
}

TEST_F(HeroineFormTest, AimByDirectionFacesThePadAndSetsTheAimPoint) {
    tYoruneHunt& h = hunt(0, false);
    h.setPosition(Vec3(10.0f, 0.0f, 0.0f));
    h.mAngle = Vec3(0.0f, -90.0f, 0.0f);
    h.updateMatrix();
    ASSERT_TRUE(h.checkCameraFacing());
    h.mInput->mButtons = 0x1 | 0x4;  // right and up
    h.aimByDirection();
    EXPECT_NEAR(h.mAngle.x, 45.0f, kTolerance);
    EXPECT_NEAR(h.mAngle.y, -90.0f, kTolerance);
    // The aim point lies 500 out from her position along the aim. At 45 degrees that is 353.55 on
    // each axis, so x comes to 363.55 because she stands at x = 10.
    EXPECT_NEAR(h.mAimPoint.x, 10.0f + 500.0f * 0.70710678f, 0.01f);
    EXPECT_NEAR(h.mAimPoint.y, 500.0f * 0.70710678f, 0.01f);
    EXPECT_NEAR(h.mAimPoint.z, 0.0f, kTolerance);

    // Nothing held on the ground: her screen side, level; a target there is not looked for.
    tCharacter& target = *makePuppet(0, 0, true, 1);
    // The target is well inside reach, about 34 degrees above level from her centre, so a level
    // result on the ground shows that it was ignored and not merely missed.
    target.mCenter = h.mCenter + Vec3(300.0f, 200.0f, 0.0f);
    h.mInput->mButtons = 0;
    h.aimByDirection();
    EXPECT_NEAR(h.mAngle.x, 0.0f, kTolerance);
    EXPECT_NEAR(h.mAngle.y, -90.0f, kTolerance);
    EXPECT_NEAR(h.mAimPoint.x, 510.0f, 0.01f);
    // In the air the same level aim turns to the target.
    h.setFlag(1, tCharacter::ACT_FLAG_FLOAT);
    h.aimByDirection();
    // Only the flag has changed since the level result, so a clear upward pitch can come only from
    // the target. The bound is loose because the exact angle is covered by the double's side aim
    // test.
    EXPECT_GT(h.mAngle.x, 20.0f);
}

TEST_F(HeroineFormTest, TheClothJumpLandsFiveHundredOutFromTheHitInFifteenToThirtyFrames) {
    // The turn is 98 % of a quarter circle, 88.2 degrees away from straight down. At 500 units
    // this puts the landing at about x = 499.75 and y = -15.71.
    const float turn = 0.98f * std::numbers::pi_v<float> / 2.0f;
    const float kCeilX = 500.0f * std::sin(turn);
    const float kCeilY = -500.0f * std::cos(turn);
    // The distance runs from her centre, which is 10 below the hit in the ceiling case, so the
    // height difference is kCeilY - (-10).
    const float kCeilD = std::hypot(kCeilX, kCeilY + 10.0f);
    // The time grows with the distance from her centre to the landing point: 15 frames up to 100
    // units, 30 from 500 on, and linear between. For the wall the distance is 300, giving 15 + 15
    // x 200 / 400 = 22.5. The first floor case, at distance 0, and the second, at 1000, test the
    // two ends.
    const struct {
        const char* mName;
        Vec3 mNormal;
        Vec3 mCentre;
        Vec3 mTarget;
        float mTime;
    } cases[] = {
        {"floor, standing there", {0, 1, 0}, {0, 500, 0}, {0, 500, 0}, 15.0f},
        {"floor, from far", {0, 1, 0}, {0, 500, 1000}, {0, 500, 0}, 30.0f},
        {"wall facing -x",
         {-1, 0, 0},
         {-500, 300, 0},
         {-500, 0, 0},
         15.0f + 15.0f * (300.0f - 100.0f) / 400.0f},
        // Ten units under a ceiling: 98 % of the way to the side of the normal's x sign (+x).
        {"ceiling right above",
         {0, -1, 0},
         {0, -10, 0},
         {kCeilX, kCeilY, 0},
         15.0f + 15.0f * (kCeilD - 100.0f) / 400.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        Vec3 target;
        // The hit is at the origin, so the target that comes back can be read directly as the
        // offset from the hit.
        const float time = tYoruneHunt::calcClothJump(Vec3(), c.mNormal, c.mCentre, target);
        EXPECT_NEAR(target.x, c.mTarget.x, 0.05f);
        EXPECT_NEAR(target.y, c.mTarget.y, 0.05f);
        EXPECT_NEAR(target.z, c.mTarget.z, 0.05f);
        EXPECT_NEAR(time, c.mTime, 0.01f);
    }
}

TEST_F(HeroineFormTest, TheOutfitSwitchesOnTheFinalizeThreadAndTheOwnTexturesItemRestores) {
    tools::MDL_DESC_T desc = tools::characterModel();
    // The materials are renamed before the model is written, because the outfit finds the ones it
    // may change by name. Both changes are checked to exist once this model is loaded.
    desc.materials[0].name = "Yrn_Body_Kimono_Mat";
    desc.materials[1].name = "Yrn_Nuki_Mat";
    const std::vector<uint8_t> image = tools::writeModel(desc);
    const std::string path = "Model/Character/PC/Yorune/00/Yorune00.zkmdl";
    writeData(path, std::string(image.begin(), image.end()));
    mFile->read(path, sync());
    // The read has to finish before loadModel asks for this path.
    mFile->waitIdle();

    cSpecDb& db = *mSpec->getDb();
    // Registers an armour entry and returns a plain pointer to its item, which the database keeps
    // owning. Without names the entry has no body texture record at all, which is the case where
    // the model's own textures must return.
    const auto armour = [&db](const char* code, bool names) {
        auto entry = std::make_unique<cArmorDatabase>(code, 0);
        if (names) {
            entry->mpBodyTextures = std::make_unique<cArmorDatabase::BODY_TEXTURES_T>();
            for (auto& variant : entry->mpBodyTextures->mPaths)
                for (std::string& name : variant) name = std::string(code) + "_Tex";
        }
        return db.insertItem(cDbItem::create(db.registDatabase(std::move(entry)), db.newHandle()));
    };
    cDbItem* dressed = armour("Body_Dressed", true);
    cDbItem* plain = armour("Body_Plain", false);
    cDbItem* own = nullptr;
    {
        // The item of the fixed hash: its code text is not known, so any code of that hash is made.
        auto entry = std::make_unique<cArmorDatabase>("Body_Own", 0);
        entry->mCode = cYoruneHunt_BodyTexture::kOwnTexturesCode;
        // It has a texture record, unlike Body_Plain, so its variant of -1 cannot be put down to a
        // missing record.
        entry->mpBodyTextures = std::make_unique<cArmorDatabase::BODY_TEXTURES_T>();
        own = db.insertItem(cDbItem::create(db.registDatabase(std::move(entry)), db.newHandle()));
    }

    tYoruneHunt& h = hunt(0, false);
    ASSERT_TRUE(h.loadModel(path));
    cSpecCharacter& spec = *mSpec->getCharacter();
    h.mSpec = &spec;
    Vx::cModelTextureChange* garments = h.mBodyTexture.getChange(0);
    ASSERT_NE(garments, nullptr);
    ASSERT_NE(h.mBodyTexture.getChange(1), nullptr);
    tYoruneHunt& second = hunt(2, false);
    ASSERT_TRUE(second.loadModel(path));
    EXPECT_EQ(second.mBodyTexture.getChange(0), nullptr) << "colour 2 wears the model's textures";

    // The dressed item comes back between the others so that every -1 is a real change from
    // variant 0. Own textures, no texture record and an empty slot each have to undo the outfit by
    // themselves.
    const struct {
        cDbItem* mItem;
        int32_t mVariant;
    } cases[] = {{dressed, 0}, {own, -1}, {dressed, 0}, {plain, -1}, {dressed, 0}, {nullptr, -1}};
    for (const auto& c : cases) {
        spec.mEquipment[2] = c.mItem;
        // Called on the main thread while the finalize thread serves the job.
        h.onBodyEquipped(c.mItem);
        // The reloading mark is already down when onBodyEquipped returns, so the variant can be
        // read at once without another wait.
        EXPECT_EQ(h.mBodyReloading.load(), 0);
        EXPECT_EQ(garments->getCurrentVariant(), c.mVariant)
            << (c.mItem ? c.mItem->getDatabase()->mCodeText : std::string("empty"));
    }
    spec.mEquipment[2] = nullptr;
    // The mark is raised by hand because the calls above leave it at 0 on return, which gives no
    // moment to observe her hidden.
    h.mBodyReloading = 1;
    EXPECT_FALSE(h.isVisible()) << "hidden while the outfit loads";
    h.mBodyReloading = 0;
}

// The skill rules read the element of the attack that hits: an attack file's element, as the
// heroine's own attacks are, handed to the damage record through a character attacker.
TEST_F(HeroineFormTest, SkillHitsLaunchPullOrMarkTheTengaKillByTheAttackElement) {
    // The pull element's name is not kept, only its key; this name has that key.
    constexpr const char* kPull = "Pull_CImsjh";
    static_assert(Vx::hashStringConst("Pull_CImsjh") == 0x96568EA0u);
    const picojson::object block = [] {
        picojson::value root;
        EXPECT_TRUE(picojson::parse(root, R"({"Attack":[{}]})").empty());
        return root.get<picojson::object>();
    }();
    // Elements differ only in their name, so the name alone decides which rule applies. Creating
    // them under an attack file's path ties their data to that file. The offset's 40 raises the
    // pull and its 60 pushes it outward.
    const auto element = [&block](const char* name) {
        auto made = std::make_unique<cResourceAttackElem>(name, block, "Script/chr/PC/Yorune/Yorune.atk");
        EXPECT_FALSE(made->isFailed()) << name;
        made->getData().mAirPullOffset = Vec3(0.0f, 40.0f, 60.0f);
        return made;
    };

    tYoruneHunt& h = hunt(0, false);
    h.setPosition(Vec3(100.0f, 0.0f, 0.0f));
    h.mAimPoint = Vec3(100.0f, 300.0f, 0.0f);
    h.mVelocity1.mSpeed = 6.0f;
    h.mVelocity1.mAcceleration = -0.5f;
    h.mVelocity4.mDirection = Vec3(0.6f, 0.8f, 0.0f);
    tCharacter& victim = *makePuppet(0, 0, false, 1);

    // After a reset the launch's gravity and pull are NaN, which marks them as not requested. NaN
    // compares unequal even to itself, so the checks below must use isnan.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 none(nan, nan, nan);
    const Vec3 beside(160.0f, 0.0f, 80.0f);  // 60 right, 80 deep: u = (0.6, 0, 0.8)
    const Vec3 above(100.0f, 250.0f, 0.0f);
    // For the pull, the victim is 60 right and 80 deep of her, a unit direction of (0.6, 0, 0.8).
    // The result is x = 100 + 36 = 136, y = 300 + 40 + 80 = 420 and z = 48. Launch and pull both
    // need the launch reaction, so each has a row without it.
    const struct {
        const char* mElement;
        Vec3 mVictimAt;
        uint32_t mReaction;
        uint32_t mResult;
        float mSpeed;    // the launch's air speed (0: untouched)
        float mGravity;  // NaN: untouched
        Vec3 mPull;      // NaN: untouched
        uint8_t mTenga;
    } cases[] = {
        // The launch makes the victim rise and fall with her.
        {"Sharindan", beside, DAMAGE_T::REACTION_LAUNCH, 0, 5.0f, -0.5f, none, 0},
        {"Sharindan", beside, 0, 0, 0.0f, nan, none, 0},
        // The pull aims at her aim point, pushed out along her side of the victim and raised
        // by the offset and the upward part of her aim (100 x 0.8).
        {kPull, beside, DAMAGE_T::REACTION_LAUNCH, 0, 0.0f, nan,
         Vec3(100.0f + 0.6f * 60.0f, 300.0f + 40.0f + 80.0f, 0.8f * 60.0f), 0},
        // Straight above her there is no side to push toward.
        {kPull, above, DAMAGE_T::REACTION_LAUNCH, 0, 0.0f, nan, Vec3(100.0f, 420.0f, 0.0f), 0},
        {kPull, beside, 0, 0, 0.0f, nan, none, 0},
        // Only a killing Tenga hit is remembered.
        {"TengaSonic", beside, 0, DAMAGE_T::RESULT_LETHAL, 0.0f, nan, none, 1},
        {"TengaFinishL1", beside, DAMAGE_T::REACTION_LAUNCH, 0, 0.0f, nan, none, 0},
        // Any other element leaves everything alone, launch and kill included.
        {"Punch", beside, DAMAGE_T::REACTION_LAUNCH, DAMAGE_T::RESULT_LETHAL, 0.0f, nan, none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mElement) + " reaction " + std::to_string(c.mReaction) + " at y " +
                     std::to_string(c.mVictimAt.y));
        // The element is held for the whole pass because the attacker only points at its data.
        const std::unique_ptr<cResourceAttackElem> attack = element(c.mElement);
        cAttackerCharacter attacker(h, *h.mAttack);
        attacker.mpBlockOverride = &attack->getData();
        victim.setPosition(c.mVictimAt);
        // One victim serves all the cases, so a launch or mark from the previous row has to be
        // cleared, or the untouched rows would see it.
        victim.mDamage->reset();
        h.mTengaHit = 0;
        DAMAGE_T damage;
        damage.mAttacker = &attacker;
        damage.mReaction = c.mReaction;
        damage.mResult = c.mResult;
        h.onHitGiven(victim, victim.getMainLife(), damage, c.mVictimAt, Vec3(1.0f, 0.0f, 0.0f));

        const cChrDamage::LAUNCH_T& launch = victim.mDamage->mLaunch;
        EXPECT_FLOAT_EQ(launch.mSpeed, c.mSpeed);
        if (std::isnan(c.mGravity))
            EXPECT_TRUE(std::isnan(launch.mGravity));
        else
            EXPECT_FLOAT_EQ(launch.mGravity, c.mGravity);
        if (std::isnan(c.mPull.x)) {
            EXPECT_TRUE(std::isnan(launch.mPull.x));
        } else {
            EXPECT_NEAR(launch.mPull.x, c.mPull.x, kTolerance);
            EXPECT_NEAR(launch.mPull.y, c.mPull.y, kTolerance);
            EXPECT_NEAR(launch.mPull.z, c.mPull.z, kTolerance);
        }
        EXPECT_EQ(h.mTengaHit, c.mTenga);
    }

    // A hit without attack data, or whose data belongs to no attack file, is no skill.
    cAttackData loose;
    cAttackerCharacter attacker(h, *h.mAttack);
    attacker.mpBlockOverride = &loose;
    DAMAGE_T damage;
    damage.mAttacker = &attacker;
    damage.mResult = DAMAGE_T::RESULT_LETHAL;
    h.onHitGiven(victim, victim.getMainLife(), damage, Vec3(), Vec3());
    DAMAGE_T unattributed;
    unattributed.mResult = DAMAGE_T::RESULT_LETHAL;
    h.onHitGiven(victim, victim.getMainLife(), unattributed, Vec3(), Vec3());
    EXPECT_EQ(h.mTengaHit, 0);
    // The mark lasts until her next action begins.
    const std::unique_ptr<cResourceAttackElem> tenga = element("TengaBeginL2");
    // The damage record still points at this attacker and is still lethal, so exchanging the
    // attack data is enough to turn the ignored hit into a marked one.
    attacker.mpBlockOverride = &tenga->getData();
    h.onHitGiven(victim, victim.getMainLife(), damage, Vec3(), Vec3());
    EXPECT_EQ(h.mTengaHit, 1);
    h.beginAction();
    EXPECT_EQ(h.mTengaHit, 0);
}

}  // namespace
}  // namespace yoha::test
