/*
 * Checks the shot data blocks on their own, with no file around them. One test compares the exact
 * text that writeJson makes, one writes changed blocks and reads them back, and one drives the
 * debug hooks by item id. Many fields are left out of the text while they hold their default, and
 * a reader then keeps the value a new block starts with. The debug cases run in order on shared
 * blocks, so a row can start from what an earlier one left.
 */
#include "combat/cShotData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/ShotTestSupport.h"

namespace {

using yoha::test::readBack;

// The depth is the number of tabs before each key of the block. Most checks compare the whole
// text, so key order, tabs and commas are part of what they fix.
std::string written(const iInternalData& block, uint8_t depth = 1) {
    std::string text;
    block.writeJson(text, depth);
    return text;
}

TEST(cShotDataTest, WrittenTexts) {
    cShotDataBasic vulcan;
    vulcan.Type = cShotDataBasic::TYPE_VULCAN;
    EXPECT_EQ(written(vulcan), "\t\"Type\"\t: \"Vulcan\"\n") << "defaults are left out";

    // No type is set, so it stays at 255, which has no name. Flags are written as names with a
    // comma after each, the last one included.
    cShotDataBasic typeless;
    typeless.mFxMuzzle = {7, 2, 9};
    typeless.Flag = cShotDataBasic::FLAG_PIERCE | cShotDataBasic::FLAG_SINGLE;
    EXPECT_EQ(written(typeless),
              "\t\"Flag\"\t: \"Pierce,Single,\",\n"
              "\t\"mFxMuzzle\"\t: \"7,9,2\",\n"
              "\t\"Type\"\t: \"\"\n")
        << "effect, sound, pool; a type without a name is written empty and last";
    cShotDataBasic typelessBack;
    // Starts at 0 so that the 255 below has to come from reading the empty name and not from the
    // constructor.
    typelessBack.Type = 0;
    ASSERT_TRUE(readBack(typeless, typelessBack));
    EXPECT_EQ(typelessBack.Type, 255);
    EXPECT_TRUE(typelessBack == typeless);

    // Spheres below the smallest written radius stay in the block but not in the text.
    cShotDataMove move;
    move.Collisions = {
        {0.0f, Vx::Vec3(), 0.0f}, {5.0f, Vx::Vec3(1, 0, 0), 0.5f}, {0.000001f, Vx::Vec3(), 0.0f}};
    // Of the radii 0, 5 and 0.000001 only the 5 is written. The closing "_e" carries no comma, so
    // an entry before it can end in one.
    EXPECT_EQ(written(move),
              "\t\"Collisions\":[\n"
              "\t\t{\n"
              "\t\t\t\"mRadius\"\t: \"5\",\n"
              "\t\t\t\"mOffset\"\t: \"1,0,0\",\n"
              "\t\t\t\"mRadiusAdd\"\t: \"0.5\"\n"
              "\t\t}\n"
              "\t],\n"
              "\t\"_e\"\t: \"0\"\n");
    EXPECT_EQ(move.Collisions.size(), 3u) << "live shots index the list by segment";
    // When no sphere is large enough to write, the "Collisions" key itself is left out as well.
    cShotDataMove none;
    none.Collisions = {{0.0f, Vx::Vec3(), 0.0f}};
    EXPECT_EQ(written(none), "\t\"_e\"\t: \"0\"\n");

    // The spheres are cleared so that the block's own key stands alone. It is written even at its
    // default, which is 10 here and 0 for the laser below.
    cShotDataMoveBeam beam;
    beam.Collisions.clear();
    EXPECT_EQ(written(beam), "\t\"mCollisionLength\"\t: \"10\",\n\t\"_e\"\t: \"0\"\n") << "always written";
    cShotDataMoveLaser laser;
    laser.Collisions.clear();
    EXPECT_EQ(written(laser), "\t\"mLengthMax\"\t: \"0\",\n\t\"_e\"\t: \"0\"\n");

    cShotDataDrawModel model;
    // One changed time is enough to write the whole fade with both colour sets, each empty but for
    // its "_e". An unchanged fade, as in plainModel, is left out.
    model.ColorFade.mFadeTime = 8.0f;
    EXPECT_EQ(written(model),
              "\t\"mPath\"\t: \"\",\n"
              "\t\"mbPathRelative\"\t: \"1\",\n"
              "\t\"ColorFade\":[{\n"
              "\t\t\"Begin\":[{\n"
              "\t\t\t\"_e\":0\n"
              "\t\t}],\n"
              "\t\t\"End\":[{\n"
              "\t\t\t\"_e\":0\n"
              "\t\t}],\n"
              "\t\t\"mFadeTime\"\t: \"8\",\n"
              "\t\t\"_e\":0\n"
              "\t}],\n"
              "\t\"Type\"\t: \"Model\"\n")
        << "a fade that differs only in its time is written";
    cShotDataDrawModel plainModel;
    EXPECT_EQ(written(plainModel),
              "\t\"mPath\"\t: \"\",\n\t\"mbPathRelative\"\t: \"1\",\n\t\"Type\"\t: \"Model\"\n");
    cShotDataDrawModel rim;
    rim.ColorFade.mEnd.mRim = Vx::ColorF(1, 0, 0, 1);
    EXPECT_NE(written(rim).find("\t\t\"End\":[{\n\t\t\t\"mRim\"\t: \"1,0,0,1\",\n\t\t\t\"_e\":0\n\t\t}],\n"),
              std::string::npos)
        << written(rim);

    cShotDataDebris debris;
    debris.mSpawnCount.set(3, 200);
    EXPECT_EQ(written(debris), "\t\"mSpawnCount\"\t: \"3,200\",\n\t\"mPath\"\t: \"\"\n");
    cShotDataPhysics physics;
    // This type's name is empty, yet the key must be written: without it a reader would keep the
    // type a new block starts with.
    physics.Type = cShotDataPhysics::kTypeNone;
    EXPECT_EQ(written(physics), "\t\"Type\"\t: \"\"\n");
    cShotDataScript script;
    script.mPath = "Script/shot/A.vxs";
    EXPECT_EQ(written(script, 2), "\t\t\"mPath\"\t: \"Script/shot/A.vxs\",\n\t\t\"_e\"\t: \"0\"\n");
}

// The fields are moved away from their defaults on purpose. One left at its default would compare
// equal even if its key were neither written nor read. On a failure the written text is printed
// with the message.
TEST(cShotDataTest, EveryKeyChangedReadsBackEqual) {
    cShotDataBasic basic;
    // Sets bits 0 to 18, with Single as the highest.
    basic.Flag = 0x7FFFF;
    basic.Type = cShotDataBasic::TYPE_SHIELD;
    basic.mLife = -5;
    basic.mLifeRandom = 90;
    // 200 is above 127, so a signed 8-bit field would bring it back as -56.
    basic.mHpMax = 200;
    basic.mFxMuzzle = {1, 2, 3};
    basic.mFxCoord = {4, 0, 5};
    basic.mFxEnd = {0xFFFFFFFFu, 3, 6};
    basic.mForceBegin = Vx::Vec2(1.5f, -2.0f);
    basic.mForceEnd = Vx::Vec2(0.25f, 3.0f);
    cShotDataBasic basicBack;
    ASSERT_TRUE(readBack(basic, basicBack));
    EXPECT_TRUE(basicBack == basic) << written(basic);

    cShotDataMoveMissile missile;
    missile.mHomingTurn = 0.25f;
    missile.mHomingAngle = 170;
    missile.mStrongHomingRadius = 40.0f;
    missile.mHomingTimeBegin = 3;
    missile.mHomingTimeEnd = 90;
    missile.mAllroundHomingBegin = -1;
    missile.mAllroundHomingEnd = -1;
    missile.mSpeed = 7.5f;
    missile.mAccel = -0.5f;
    missile.mShiftAccelTime = 12;
    missile.mShiftAccel = 1.25f;
    missile.mLimitSpeed.set(-3.0f, 20.0f);
    missile.mRise = 2.0f;
    missile.mGravity = -0.3f;
    missile.mAimAngle = 30;
    missile.mAngleOffset.set(-5.0f, 5.0f);
    missile.Collisions = {{4.0f, Vx::Vec3(1, 2, 3), 0.5f}, {12.0f, Vx::Vec3(0, -1, 0), 0.0f}};
    // Assigning the list does not touch the stored largest radius, so it is worked out here, 12
    // for these two spheres, to match what the reader arrives at.
    missile.updateMaxRadius();
    missile.mBoundingCenter = Vx::Vec3(0, 5, 0);
    missile.mBoundingSize = Vx::Vec2(3, 8);
    missile.mFieldHitCount = 0;
    missile.mFieldReflect = 0.75f;
    missile.mAttackSpeed = 2.0f;
    cShotDataMoveMissile missileBack;
    ASSERT_TRUE(readBack(missile, missileBack));
    EXPECT_TRUE(missileBack == missile) << written(missile);

    cShotDataMoveBeam beam;
    beam.mCollisionLength = 33.5f;
    cShotDataMoveBeam beamBack;
    ASSERT_TRUE(readBack(beam, beamBack));
    EXPECT_EQ(beamBack.mCollisionLength, 33.5f);
    // The cast picks the comparison of the part shared with the plain move block; the beam's own
    // length is checked by itself above.
    EXPECT_TRUE(static_cast<const cShotDataMove&>(beamBack) == beam);
    cShotDataMoveLaser laser;
    laser.mLengthMax = 640.0f;
    cShotDataMoveLaser laserBack;
    ASSERT_TRUE(readBack(laser, laserBack));
    EXPECT_EQ(laserBack.mLengthMax, 640.0f);

    cShotDataDrawModel model;
    model.mPath = "Shot/Ball.zkmdl";
    model.mbPathRelative = false;
    model.mTranslate = Vx::Vec3(1, 2, 3);
    model.mRotate = Vx::Vec3(90, 0, 45);
    model.mScale = Vx::Vec3(2, 2, 0.5f);
    model.mRandomRotate = 7;
    model.mAddRotate = Vx::Vec3(0, 10, 0);
    // Begin and end get different colours, so a swap of the two sets cannot pass.
    model.ColorFade.mBegin.mMaterial = Vx::ColorF(0.5f, 0.25f, 1, 1);
    model.ColorFade.mBegin.mOutline = Vx::ColorF(1, 1, 0, 1);
    model.ColorFade.mEnd.mRim = Vx::ColorF(0, 1, 0, 0.5f);
    model.ColorFade.mFadeTime = 6.0f;
    model.ColorFade.mLoopTime = 60.0f;
    cShotDataDrawModel modelBack;
    ASSERT_TRUE(readBack(model, modelBack));
    EXPECT_TRUE(modelBack == model) << written(model);

    // A spread gets its number at construction, so both sides are made with the same 1.
    cShotDataSpread spread(nullptr, 1);
    spread.SpreadF = 0x1FF;
    spread.mResourceName = "Child";
    spread.mGenerate = 5;
    spread.mTime = 20;
    spread.mRadius = 15.0f;
    spread.mRadiusRandom = 25;
    spread.DirType = 6;
    spread.mPosition = Vx::Vec3(0, 1, 2);
    spread.mAngle = -30;
    spread.mAngleAdd = 12.5f;
    spread.mAngleRandom = 10;
    spread.mAttachAxis = 1;
    spread.mAttachOffset = Vx::Vec3(3, 0, 0);
    spread.mFxBegin = {8, 1, 9};
    cShotDataSpread spreadBack(nullptr, 1);
    ASSERT_TRUE(readBack(spread, spreadBack));
    EXPECT_TRUE(spreadBack == spread) << written(spread);

    cShotDataScript script;
    script.mPath = "Script/shot/Ball.vxs";
    cShotDataScript scriptBack;
    ASSERT_TRUE(readBack(script, scriptBack));
    EXPECT_EQ(scriptBack.mPath, script.mPath);

    cShotDataPhysics physics;
    physics.Type = cShotDataPhysics::kTypeNone;
    physics.mSize = Vx::Vec3(10, 20, 30);
    physics.mRestitution = 0.5f;
    physics.mFriction = 0.25f;
    physics.mMass = 3.0f;
    physics.mGravity = -490.0f;
    physics.mDampingLinear = 0.1f;
    physics.mDampingAngle = 0.2f;
    physics.mEnableAxis = 5;
    cShotDataPhysics physicsBack;
    ASSERT_TRUE(readBack(physics, physicsBack));
    EXPECT_TRUE(physicsBack == physics) << written(physics);

    cShotDataDebris debris;
    debris.SpreadF = 0x104;
    debris.mPath = "Debris/Rock.zkmdl";
    debris.mbPathRelative = false;
    debris.mSize = Vx::Vec3(5, 5, 5);
    debris.mMass = 2.0f;
    debris.mSpawnCount.set(1, 3);
    debris.mSpawnPosition = Vx::Vec3(0, 10, 0);
    debris.mSpawnRadius.set(5.0f, 6.0f);
    debris.mSpawnForce.set(100.0f, 200.0f);
    debris.mSpawnTorqueScale = 0.5f;
    debris.mSpawnScale.set(0.5f, 2.0f);
    debris.mEraseTime = 30;
    debris.mbNoClipSide = true;
    cShotDataDebris debrisBack;
    ASSERT_TRUE(readBack(debris, debrisBack));
    EXPECT_TRUE(debrisBack == debris) << written(debris);
}

TEST(cShotDataTest, DebugHooks) {
    cShotDataMoveMissile missile;
    cShotDataMoveBeam beam;
    cShotDataMoveLaser laser;
    std::vector<uint32_t> items;
    missile.addDebugMenu(items);
    EXPECT_EQ(items.size(), 7u);
    EXPECT_EQ(items.front(), 0xA663E9E3u);
    EXPECT_EQ(items.back(), 0xA663E9E9u);
    // The menu calls add to the list without emptying it, so it is cleared by hand. The beam's and
    // the laser's single items then stand together in one list.
    items.clear();
    beam.addDebugMenu(items);
    laser.addDebugMenu(items);
    EXPECT_EQ(items, (std::vector<uint32_t>{0x66261D58u, 0xE3E2995Cu}));
    cShotDataMove plain;
    items.clear();
    plain.addDebugMenu(items);
    EXPECT_TRUE(items.empty()) << "the plain block has no items";
    EXPECT_FALSE(plain.applyDebugEdit(0x66261D58u, 1));

    // These start values put the edits near the limits. HomingAngle 170 plus 20 would be 190 and
    // stops at 180; the next row starts there, and 180 - 200 stops at 0. HomingTimeEnd goes from 0
    // by -5 and stops at -1.
    missile.mHomingAngle = 170;
    laser.mLengthMax = 5.0f;
    missile.mHomingTimeEnd = 0;
    const struct {
        iInternalData* mBlock;
        uint32_t mItem;
        int32_t mStep;
        const char* mText;
    } cases[] = {
        {&missile, 0xA663E9E4u, 20, "HomingAngle : 180\n"},
        {&missile, 0xA663E9E4u, -200, "HomingAngle : 0\n"},
        {&laser, 0xE3E2995Cu, -10, "LengthMax : 0.0\n"},
        {&missile, 0xA663E9E7u, -5, "HomingTimeEnd : -1\n"},
        {&beam, 0x66261D58u, 3, "CollisionLength : 10.3\n"},
        {&missile, 0xA663E9E3u, 5, "HomingTurn : 0.15\n"},
        {&missile, 0xA663E9E5u, -4, "StrongHomingRadius : 0\n"},
        {&missile, 0xA663E9E6u, -3, "HomingTimeBegin : 0\n"},
        {&missile, 0xA663E9E8u, 4, "AllroundHomingBegin : 34\n"},
        {&missile, 0xA663E9E9u, -70, "AllroundHomingEnd : -1\n"},
    };
    // The step size belongs to the item, not to the caller: 3 steps take the beam's length from 10
    // to 10.3, so one step is 0.1 there, while one step of HomingTimeEnd is far larger.
    for (const auto& c : cases) {
        EXPECT_TRUE(c.mBlock->applyDebugEdit(c.mItem, c.mStep)) << c.mText;
        EXPECT_EQ(c.mBlock->getDebugValueText(c.mItem), c.mText);
    }
    // A block must refuse an id it does not own: the edit reports false and the value text stays
    // empty.
    EXPECT_FALSE(beam.applyDebugEdit(0xE3E2995Cu, 1)) << "another block's item";
    EXPECT_EQ(beam.getDebugValueText(0xE3E2995Cu), "");
    beam.printDebugValue(0x66261D58u);  // without a debug print nothing is printed
}

}  // namespace
