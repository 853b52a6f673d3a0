/*
 * Takes a player character through loading her record, moving under a held stick and wearing
 * equipment, and checks the state she ends up in. The record tests write JSON, build a new
 * character manager and read the parsed block back. The movement tests set the stick strength,
 * step updateTimers frame by frame and read mMoveKind and mRunTime. The equipment tests mostly
 * equip items through the character state and then look at her accessories, so they cover the path
 * between the two. Items must leave that state before they are freed, which the fixture's TearDown
 * sees to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/CharacterFileWriter.h"
#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/tPlayer.h"
#include "file/cPath.h"
#include "game/character/BarePlayer.h"
#include "game/character/PlayerWorld.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "sConfig.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

namespace T = yoha::tools;
using Vx::Vec3;
using C = tCharacter;

// Adds nothing to PlayerWorld; it names the suite and is the base that PlayerEquipmentTest
// extends.
class PlayerTaskTest : public yoha::test::PlayerWorld {};

TEST_F(PlayerTaskTest, PlayerBlockReadsColourAndDarkRows) {
    const auto* block = dynamic_cast<const tPlayer::cDatabaseEx*>(record()->mEx.get());
    ASSERT_NE(block, nullptr);
    // Row i is offset by i, so a row read into the wrong index shows up: row 2 walks at 4 and runs
    // from 6 to 10.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(block->mColors[i].mWalkSpeed, 2.0f + i);
        EXPECT_FLOAT_EQ(block->mColors[i].mRunSpeed.mMin, 4.0f + i);
        EXPECT_FLOAT_EQ(block->mColors[i].mRunSpeed.mMax, 8.0f + i);
        EXPECT_FLOAT_EQ(block->mColors[i].mRunMotionSpeed.mMax, 2.0f);
    }
    EXPECT_EQ(block->mDarks[0].mHp, 300u);
    EXPECT_EQ(block->mDarks[0].mAttack, 55);
    EXPECT_EQ(block->mDarks[1].mHp, 0x20u);
    EXPECT_EQ(block->mDarks[1].mAttack, -3);
    // A row the file leaves out keeps the defaults.
    EXPECT_EQ(block->mDarks[2].mHp, 100u);
    EXPECT_EQ(block->mDarks[2].mAttack, 40);
}

// Damage in one part of the "Ex" block must not spoil the rest. The record itself still loads, the
// good rows keep their values, and the log names the problem and the file.
TEST_F(PlayerTaskTest, PlayerBlockOfTheWrongSizeOrShapeStillLoadsTheRecord) {
    struct CASE {
        const char* mWhat;
        std::string mEx;  // the "Ex" array's text
        const char* mLog;
        float mWalk0;     // colour row 0's walk speed after the read
        uint32_t mDark2;  // dark row 2's HP
    };
    // One row too many in both tables: five colour rows and three dark rows fit. The extra rows
    // carry 9 and 8, so an overrun or a shifted read would disturb the expected 1 for colour row 0
    // and 7 for dark row 2.
    const std::string six = R"([{"ColorVariation":[{"mWalkSpeed":"1"},{},{},{},{},{"mWalkSpeed":"9"}],)"
                            R"("DarkYorune":[{},{},{"mHp":"7"},{"mHp":"8"}]}])";
    // A walk speed of -1 marks the case where no block is expected at all. In the third case the
    // colour rows stay at 0 while the dark rows after them are still read; in the last, dark row 2
    // is absent and keeps its default of 100.
    const CASE cases[] = {
        {"no block", "", nullptr, -1.0f, 0},
        {"six colour rows and four dark rows", six, "rows past", 1.0f, 7},
        {"colour rows not an array", R"([{"ColorVariation":"3","DarkYorune":[{},{},{"mHp":"7"}]}])",
         "\"ColorVariation\" is not an array (", 0.0f, 7},
        {"a dark row not an object", R"([{"ColorVariation":[{"mWalkSpeed":"5"}],"DarkYorune":[{},"x"]}])",
         "\"DarkYorune\" holds a non-object (", 5.0f, 100},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::string json = R"({"Resource":[{"ArchivePath":"Character/Yorune/Common.arc"}])";
        if (!c.mEx.empty()) json += ",\"Ex\":" + c.mEx;
        writeData("Character/PC/Yorune.json", json + "}");
        // Resetting first destroys the old manager before the new one is constructed. The
        // assignment alone would build the new one while the old one still exists.
        mCharacters.reset();
        mCharacters = std::make_unique<sCharacter>();
        // Marks the log just before the load, so the searches below see this case's messages and
        // not those of an earlier case.
        mark();
        mCharacters->setupDatabase();
        ASSERT_NE(record(), nullptr) << "the record loads";
        const auto* block = dynamic_cast<const tPlayer::cDatabaseEx*>(record()->mEx.get());
        // Without a block there is nothing to read, so the case ends here, before the dereferences
        // below.
        if (c.mWalk0 < 0.0f) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_FLOAT_EQ(block->mColors[0].mWalkSpeed, c.mWalk0);
        EXPECT_EQ(block->mDarks[2].mHp, c.mDark2);
        if (c.mLog) {
            EXPECT_NE(logSinceMark().find(c.mLog), std::string::npos) << logSinceMark();
            EXPECT_NE(logSinceMark().find("Yorune.json"), std::string::npos) << "the file is named";
        }
    }
}

TEST_F(PlayerTaskTest, FootTrackersFollowTheLeftThenTheRightFoot) {
    tPlayer& p = heroine();
    ASSERT_EQ(p.mFootLands.size(), 2u);
    EXPECT_EQ(p.mFootLands[0].mJointName, "L_Foot");
    EXPECT_EQ(p.mFootLands[1].mJointName, "R_Foot");
    for (const cChrLand& foot : p.mFootLands) {
        EXPECT_EQ(foot.mpOwner, &p);
        EXPECT_FLOAT_EQ(foot.mOffset.x, 10.0f);
        EXPECT_FLOAT_EQ(foot.mOffset.y, 0.0f);
    }
    // Without a model the trackers wait for one instead of failing the frame.
    p.updateA();
    // -1 means the joint is not resolved yet; the name set above stays for a later lookup.
    EXPECT_EQ(p.mFootLands[0].mJoint, -1);
}

TEST_F(PlayerTaskTest, HeldStickRunsThenSprintsButFarmWorkStaysAtRun) {
    // Act 0 is free movement, act 3 is work in the field. The same stick input goes through both,
    // so the act alone decides whether she may sprint.
    for (const uint8_t act : {0, 3}) {
        SCOPED_TRACE(act);
        tPlayer& p = heroine();
        p.mAct = act;
        p.setFlag(2, C::STATE_FLAG_DEFAULT);
        p.mInput->mStrength = 1.0f;
        for (int frame = 1; frame <= 120; ++frame) {
            p.updateTimers(1.0f);
            // The condition groups as (frame < 90 || act != 0). With act 0, frames 1 to 89 run and
            // frame 90 is the first sprint; with act 3 all 120 frames run.
            const uint8_t expected = frame < 90 || act != 0 ? tPlayer::MOVE_RUN : tPlayer::MOVE_SPRINT;
            // ASSERT stops at the first wrong frame, which gives the exact threshold instead of a
            // long list of failures.
            ASSERT_EQ(p.mMoveKind, expected) << "frame " << frame;
        }
        // Let go: running goes on for ten frames, then she walks.
        p.mInput->mStrength = 0.0f;
        for (int frame = 1; frame <= 9; ++frame) p.updateTimers(1.0f);
        // Checked as "not walking" because the two acts get here from different kinds, sprint for
        // act 0 and run for act 3. The tenth frame without input then makes the change.
        EXPECT_NE(p.mMoveKind, tPlayer::MOVE_WALK);
        p.updateTimers(1.0f);
        EXPECT_EQ(p.mMoveKind, tPlayer::MOVE_WALK);
        // The run time starts over with the walk, so the next sprint has to be built up from zero.
        EXPECT_FLOAT_EQ(p.mRunTime, 0.0f);
    }
}

TEST_F(PlayerTaskTest, WalkOnlyAndHalfPushedStick) {
    tPlayer& p = heroine();
    p.setFlag(2, C::STATE_FLAG_DEFAULT);
    // At half strength she has the run kind but gathers no run time, so time spent like this does
    // not count towards a sprint.
    p.mInput->mStrength = 0.5f;  // below 2/3: no running, but at least 1/3
    for (int i = 0; i < 20; ++i) p.updateTimers(1.0f);
    EXPECT_EQ(p.mMoveKind, tPlayer::MOVE_RUN);
    EXPECT_FLOAT_EQ(p.mRunTime, 0.0f);
    // The flag sits in the character state and overrules a full stick. Twenty frames outlast the
    // ten for which a run goes on after the stick is released, so a leftover run cannot hide the
    // result.
    spec().mFlags |= cSpecCharacter::FLAG_NO_RUN;
    p.mInput->mStrength = 1.0f;
    for (int i = 0; i < 20; ++i) p.updateTimers(1.0f);
    EXPECT_EQ(p.mMoveKind, tPlayer::MOVE_WALK);
}

TEST_F(PlayerTaskTest, MoveSpeedComesFromTheColourRowExceptInAction271) {
    // Colour 2 selects row 2: walk 4, run 6 to 10. The run speed moves along that range with
    // mRunTime over 90 frames, so 45 gives 6 + 0.5 * 4 = 8, and the rate of 2 doubles it. Sprint
    // takes the upper end, 10.
    tPlayer& p = heroine(2);
    p.mMoveSpeedRate = 2.0f;
    p.mRunTime = 45.0f;
    EXPECT_FLOAT_EQ(p.getMoveSpeed(tPlayer::MOVE_WALK), 2.0f * 4.0f);
    EXPECT_FLOAT_EQ(p.getMoveSpeed(tPlayer::MOVE_RUN), 2.0f * 8.0f) << "half way from 6 to 10";
    EXPECT_FLOAT_EQ(p.getMoveSpeed(tPlayer::MOVE_SPRINT), 2.0f * 10.0f);
    // A kind without a speed of its own counts as 1, which leaves just the rate.
    EXPECT_FLOAT_EQ(p.getMoveSpeed(7), 2.0f);
    p.mRunTime = 500.0f;
    EXPECT_FLOAT_EQ(p.getMoveSpeed(tPlayer::MOVE_RUN), 2.0f * 10.0f) << "the ratio stops at 1";
    // In this action the colour row is passed over and the record's own speed is used, still
    // multiplied by the rate.
    p.mAction = tPlayer::kRecordSpeedAction;
    EXPECT_FLOAT_EQ(p.getMoveSpeed(tPlayer::MOVE_RUN), record()->mMoveSpeed[1] * 2.0f);
}

// Weapon and armour entries as the item tables make them.
class PlayerEquipmentTest : public PlayerTaskTest {
protected:
    // The item is built from a raw pointer to its entry, so the entry goes into mEntries to
    // outlive it; moving the unique_ptr does not change the entry's address. The count of items
    // made so far serves as the item's number, so weapons and armour share one sequence without
    // duplicates.
    cDbItem* weapon(const char* code) {
        auto entry = std::make_unique<cWeaponDatabase>(code, 0);
        entry->mModelPath = std::string("Model/Object/Weapon/") + code + ".zkmdl";
        mItems.push_back(std::make_unique<cWeapon>(entry.get(), static_cast<uint32_t>(mItems.size())));
        mEntries.push_back(std::move(entry));
        return mItems.back().get();
    }
    // The position decides where the piece goes: 0 is the body, 1 and 2 are the two head pieces.
    cDbItem* armour(const char* code, uint8_t position) {
        auto entry = std::make_unique<cArmorDatabase>(code, 0);
        entry->mSubCategory = position;
        entry->mModelPath = std::string("Model/Object/Armor/") + code + ".zkmdl";
        mItems.push_back(std::make_unique<cArmor>(entry.get(), static_cast<uint32_t>(mItems.size())));
        mEntries.push_back(std::move(entry));
        return mItems.back().get();
    }
    void TearDown() override {
        // The items leave the slots while the character state is still there.
        for (uint8_t slot = 0; slot < cSpecCharacter::kEquipSlotCount; ++slot)
            spec().unequipItem(slot, false);
        PlayerTaskTest::TearDown();
        // Items go before the entries they were built from.
        mItems.clear();
        mEntries.clear();
    }
    // False for a missing accessory as well as for a hidden one. Tests that mean "hidden"
    // therefore assert first that the accessory exists.
    static bool shown(const tPlayer& p, uint32_t slot) {
        const cChrAccessory* accessory = p.findAccessory(slot);
        return accessory && accessory->mbVisible;
    }

    // Declared before mItems on purpose to match the lifetimes: members are destroyed in reverse
    // order, so the items would go first here too.
    std::vector<std::unique_ptr<iDatabase>> mEntries;
    std::vector<std::unique_ptr<cDbItem>> mItems;
};

TEST_F(PlayerEquipmentTest, WeaponsBecomeHiddenAccessoriesShownBySet) {
    tPlayer& p = heroine();
    // A weapon in slot 0 becomes two accessories, one for each hand, and fills mWeaponsA with 2.
    // The one in slot 1 becomes a single accessory in the right hand and fills mWeaponsB with 1.
    spec().equipItem(0, weapon("Katana_1H"), false);
    spec().equipItem(1, weapon("Nodachi"), false);
    ASSERT_NE(p.findAccessory(tPlayer::kAccessoryWeaponL), nullptr);
    ASSERT_NE(p.findAccessory(tPlayer::kAccessoryWeaponR), nullptr);
    ASSERT_NE(p.findAccessory(tPlayer::kAccessoryWeapon2H), nullptr);
    EXPECT_EQ(p.findAccessory(tPlayer::kAccessoryWeaponL)->mJoint, "L_Weapon");
    EXPECT_EQ(p.findAccessory(tPlayer::kAccessoryWeapon2H)->mJoint, "R_Weapon");
    EXPECT_EQ(p.mWeaponsA.size(), 2u);
    EXPECT_EQ(p.mWeaponsB.size(), 1u);
    // 2 is the answer when neither set is visible; 0 and 1 name the visible set.
    EXPECT_EQ(p.getActiveWeaponSet(), 2) << "new weapons start hidden";

    // Showing one set hides the other, so the two are not seen together.
    p.showWeaponSet(1);
    EXPECT_EQ(p.getActiveWeaponSet(), 1);
    EXPECT_TRUE(shown(p, tPlayer::kAccessoryWeapon2H));
    EXPECT_FALSE(shown(p, tPlayer::kAccessoryWeaponL));
    p.showWeaponSet(0);
    EXPECT_EQ(p.getActiveWeaponSet(), 0);
    p.beginAction();
    EXPECT_EQ(p.getActiveWeaponSet(), 2) << "an action start hides every weapon";

    // Taking a weapon off removes its accessories and empties its list, so no set keeps a pointer
    // to a removed accessory.
    spec().unequipItem(0, false);
    EXPECT_EQ(p.findAccessory(tPlayer::kAccessoryWeaponL), nullptr);
    EXPECT_EQ(p.findAccessory(tPlayer::kAccessoryWeaponR), nullptr);
    EXPECT_TRUE(p.mWeaponsA.empty());
    spec().unequipItem(1, false);
    EXPECT_EQ(p.findAccessory(tPlayer::kAccessoryWeapon2H), nullptr);
}

TEST_F(PlayerEquipmentTest, HeadPiecesFollowTheHidingReasons) {
    tPlayer& p = heroine();
    sConfig::get()->mAccessoryDisp = 0;
    spec().equipItem(3, armour("Kurumagasa", 1), false);
    spec().equipItem(4, armour("Men", 2), false);
    ASSERT_NE(p.findAccessory(tPlayer::kAccessoryHead1), nullptr);
    ASSERT_NE(p.findAccessory(tPlayer::kAccessoryHead2), nullptr);
    EXPECT_EQ(p.findAccessory(tPlayer::kAccessoryHead1)->mJoint, "Head");

    struct CASE {
        const char* mWhat;
        uint32_t mRequest;
        uint32_t mScene;
        uint32_t mDemo;
        uint8_t mDisplay;
        uint8_t mColor;
        bool mShown1;
        bool mShown2;
    };
    // Bit 0 of the request hides the first piece and bit 1 the second, so 3 hides both. The
    // configuration hides both pieces, but only together with colour 1. In the two scene cases a
    // request of 3 has no effect, because the update leaves the earlier state alone.
    const CASE cases[] = {
        {"shown", 0, 0, 0, 0, 0, true, true},
        {"script request for the first", 1, 0, 0, 0, 0, false, true},
        {"script request for both", 3, 0, 0, 0, 0, false, false},
        {"configuration hides in the farm outfit", 0, 0, 0, 1, 1, false, false},
        {"configuration reason not met", 0, 0, 0, 1, 0, true, true},
        {"demo flag bit 5 keeps the configuration out", 0, 0, 1u << 5, 1, 1, true, true},
        {"scene bit 19 freezes the last state", 3, 1u << 19, 0, 0, 0, true, true},
        {"scene bit 20 freezes the last state", 3, 1u << 20, 0, 0, 0, true, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Brings both pieces back into view before the case is applied. The scene flags must be
        // cleared before this first update, since a frozen update would carry over what the
        // previous case left and the freeze cases would prove nothing.
        p.mHeadHideRequest = 0;
        mGame->mScene.mSceneFlags = 0;
        mGame->mDemo.mFlags = 0;
        sConfig::get()->mAccessoryDisp = 0;
        p.mColor = 0;
        p.updateHeadAccessories();  // from the shown state
        p.mHeadHideRequest = c.mRequest;
        mGame->mScene.mSceneFlags = c.mScene;
        mGame->mDemo.mFlags = c.mDemo;
        sConfig::get()->mAccessoryDisp = c.mDisplay;
        p.mColor = c.mColor;
        p.updateHeadAccessories();
        EXPECT_EQ(shown(p, tPlayer::kAccessoryHead1), c.mShown1);
        EXPECT_EQ(shown(p, tPlayer::kAccessoryHead2), c.mShown2);
        // mHeadShown mirrors the two visibilities as a mask: with the first piece hidden and the
        // second shown it is 2.
        EXPECT_EQ(p.mHeadShown, (c.mShown1 ? 1u : 0u) | (c.mShown2 ? 2u : 0u));
    }
    // The last case leaves scene bit 20 set; it is cleared so the removal below runs outside the
    // freeze.
    mGame->mScene.mSceneFlags = 0;
    spec().unequipItem(3, false);
    EXPECT_EQ(p.findAccessory(tPlayer::kAccessoryHead1), nullptr);
}

TEST_F(PlayerEquipmentTest, HeadPieceOfAnotherPositionTakesNoSlot) {
    tPlayer& p = heroine();
    const size_t before = p.mAccessories.size();
    mark();
    // Called directly, without equipping, so the position check is tested on its own. Position 4
    // is reported in the log; position 0 is the body and gets no head accessory either.
    p.showHeadAccessory(armour("Odd", 4));
    p.showHeadAccessory(armour("Dou", 0));
    EXPECT_EQ(p.mAccessories.size(), before);
    EXPECT_NE(logSinceMark().find("tPlayer::showHeadAccessory: Odd has position 4"), std::string::npos);
}

TEST_F(PlayerEquipmentTest, BodyItemReachesTheBodyHookAndStartShowsWhatIsWorn) {
    // Records the items given to the body hook, in call order.
    struct BodyWatch : yoha::test::BarePlayer<tPlayer> {
        void onBodyEquipped(cDbItem* item) override { mBodies.push_back(item); }
        std::vector<cDbItem*> mBodies;
    };
    cDbItem* body = armour("Dou", 0);
    cDbItem* sword = weapon("Katana_1H");
    // Both items are worn before the player exists, so start has to collect them from the
    // character state.
    spec().equipItem(0, sword, false);
    spec().equipItem(2, body, false);
    BodyWatch watch;
    watch.mNameHash = Vx::hashString("Yorune");
    watch.start();
    // Comparing the whole list also proves that the hook ran exactly once and that the sword did
    // not reach it.
    EXPECT_EQ(watch.mBodies, std::vector<cDbItem*>{body});
    EXPECT_EQ(watch.mWeaponsA.size(), 2u) << "start applies every worn slot";
    cDbItem* other = armour("Dou2", 0);
    // After start the same hook follows a change of armour directly.
    spec().equipItem(2, other, false);
    EXPECT_EQ(watch.mBodies.back(), other);
}

}  // namespace
