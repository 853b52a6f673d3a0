/*
 * Tests the paddy's manure from the choice of items to the nutrients in the soil. setTrialSupple
 * picks a trial set, applyTrialSupple moves its items and kohaku from the player into the manure,
 * and buildParameters works out SuppleParameter from the manure's slots while returning the
 * figures of the trial. applyManuring needs a started and aged manure; it uses the manure up and
 * opens a window during which the frames add nutrients. Tests that fill the slots directly with
 * putSlot call buildParameters before spreading. Time is the game date, moved by hand or by
 * frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ManureFixture.h"
#include "farming/cSpecTanboManure.h"
#include "items/cEnchantDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecPlayData.h"

namespace yoha::test {
namespace {

using SLOT_T = cSpecTanboManure::SUPPLE_SLOT_T;
using ITEMS_T = cSpecTanboManure::SUPPLE_ITEMS_T;

class ManureTest : public ManureFixture {};

// --- parameters of a set ---

TEST_F(ManureTest, CountsWeighDiminishingAndClamp) {
    struct CASE_T {
        const char* mName;
        const char* mCode;
        uint16_t mCount;
        uint16_t mPrevious;  // units of the same item in the previous set
        int8_t mYield;
        int8_t mSustain;
        uint8_t mBalanceN;
    };
    // Further units add less yield: one gives 30, three give 70 instead of 90, and one that
    // follows three in the previous set gives 15. The balance grows by a flat 10 a unit up to 100.
    // The sustain stays within -9 to 6, so Mnr_Thirty, at 2 a unit, reaches 6 with three units and
    // gains nothing more with ten.
    const CASE_T cases[] = {
        {"one unit", "Mnr_Thirty", 1, 0, 30, 2, 10},
        {"three units", "Mnr_Thirty", 3, 0, 70, 6, 30},
        {"ten units clamp at 100", "Mnr_Thirty", 10, 0, 100, 6, 100},
        {"one on three adds the fourth's share", "Mnr_Thirty", 1, 3, 15, 2, 10},
        {"sustain down to -9", "Mnr_SusDown", 2, 0, 0, -9, 0},
        {"sustain up to 6", "Mnr_SusUp", 2, 0, 0, 6, 0},
    };
    for (const CASE_T& c : cases) {
        ITEMS_T items;
        ITEMS_T previous;
        putSlot(items[2], 0, c.mCode, c.mCount);
        // The item sits in slot 5 here but in slot 2 of the current set: earlier units are matched
        // by item, not by position. Rows without earlier units pass no previous set at all.
        putSlot(previous[5], 0, c.mCode, c.mPrevious);
        const cManureParameter p = cSpecTanboManure::combineSupple(0, items, c.mPrevious ? &previous : nullptr);
        EXPECT_EQ(p.mValue[0], c.mYield) << c.mName;
        EXPECT_EQ(p.mSustain, c.mSustain) << c.mName;
        EXPECT_EQ(p.mNutorientBalance[0], c.mBalanceN) << c.mName;
    }
    // Two slots sum within the limits; kohaku gives the nutrient amount.
    ITEMS_T items;
    // Each slot of three gives a yield of 70 by itself, so the sum of 140 is cut to 100. The 25
    // kohaku become 50 nutrients, two for each.
    putSlot(items[0], 0, "Mnr_Thirty", 3);
    putSlot(items[1], 0, "Mnr_Thirty", 3);
    putSlot(items[2], 0, "Mnr_Accel", 1);
    const cManureParameter p = cSpecTanboManure::combineSupple(25, items, nullptr);
    EXPECT_EQ(p.mValue[0], 100);
    EXPECT_EQ(p.mNutorientBalance[2], 100);
    EXPECT_EQ(p.mNutorient, 50u);
    EXPECT_EQ(p.mFlag, cManureParameter::FLAG_AGING_ACCEL);
    EXPECT_FALSE(cSpecTanboManure::calcSuppleSlot(SLOT_T{}, nullptr).has_value());
}

TEST_F(ManureTest, TheStoryHalvesEveryEffect) {
    // With free play off and the flag below set, a yield of 30 counts as 15. Setting
    // 606_UtsuroiHiryo to 1 further down brings back the full 30 for the same items.
    setFlag("FreePlay", false);
    setFlag("504_Iwakiri_Win");
    ITEMS_T items;
    putSlot(items[0], 0, "Mnr_Thirty", 1);
    cManureParameter p = cSpecTanboManure::combineSupple(0, items, nullptr);
    EXPECT_EQ(p.mValue[0], 15);
    EXPECT_EQ(p.mNutorientBalance[0], 5);  // 10 x 0.5 + 0.5, truncated
    EXPECT_EQ(p.mNutorientBalance[1], 10);
    mSpec->getEvent()->setIntByName("606_UtsuroiHiryo", 1);
    p = cSpecTanboManure::combineSupple(0, items, nullptr);
    EXPECT_EQ(p.mValue[0], 30);
}

TEST_F(ManureTest, SetsEmptyAndRestore) {
    ITEMS_T items;
    EXPECT_TRUE(cSpecTanboManure::isSuppleEmpty(0, items));
    EXPECT_FALSE(cSpecTanboManure::isSuppleEmpty(5, items)) << "kohaku alone is a manure";
    putSlot(items[3], 0, "Wood", 2);
    EXPECT_FALSE(cSpecTanboManure::isSuppleEmpty(0, items));
    int32_t kohaku = 5;
    cSpecTanboManure::clearSupple(kohaku, items);
    EXPECT_EQ(kohaku, 0);
    EXPECT_TRUE(cSpecTanboManure::isSuppleEmpty(kohaku, items));

    std::vector<cSpecTanboManure::SAVED_SLOT_T> saved(2);
    // The saved rice has three units but no storage days, so each unit is given today's day index.
    // The wood's list stays empty, and the slots after the two saved ones hold no item.
    saved[0] = {entry(1, "Grain_Hakumai"), 3, {}};
    saved[1] = {entry(0, "Wood"), 2, {}};
    cSpecTanboManure::restoreSupple(items, saved);
    const int32_t today = date().getDayIndex();
    EXPECT_EQ(items[0].StoreDays, (std::vector<int32_t>{today, today, today}));
    EXPECT_EQ(items[1].mCount, 2);
    EXPECT_TRUE(items[1].StoreDays.empty());
    EXPECT_EQ(items[2].mCode, 0u);
}

TEST_F(ManureTest, KohakuStepAndBase) {
    const float capacity = tanbo().getNutorientCapacity();
    ASSERT_GT(capacity, 0.0f);
    // The step is 3 percent of the paddy's capacity expressed in kohaku, cut to a whole number and
    // raised to 1 if it would be 0.
    EXPECT_EQ(cSpecTanboManure::getKohakuStep(),
              std::max(1, static_cast<int32_t>(capacity / kKohakuToNutorient * 0.03f)));
    EXPECT_FLOAT_EQ(cSpecTanboManure::getNutorientBase(), capacity * kNutorientBase);
    mSpec->getPlayData()->mSoilworkDiffic = 0;
    EXPECT_FLOAT_EQ(cSpecTanboManure::getNutorientBase(), capacity * kNutorientBaseEasy);
}

// A table without the kohaku rate, or with one near 0, steps by one kohaku.
class ManureNoRateTest : public ManureFixture {
protected:
    ManureNoRateTest() { mKohakuRate = "0.000001"; }
};

TEST_F(ManureNoRateTest, KohakuStepIsOne) { EXPECT_EQ(cSpecTanboManure::getKohakuStep(), 1); }

TEST_F(ManureTest, Availability) {
    setFlag("FreePlay", false);
    EXPECT_FALSE(cSpecTanboManure::isAvailable());
    setFlag("Manure_Created");
    EXPECT_TRUE(cSpecTanboManure::isAvailable());
}

// --- the trial ---

TEST_F(ManureTest, TrialCountsWrapAroundTheOwnedCount) {
    // The second argument is added to the count on trial. With 5 owned, a result above 5 becomes 0
    // and one below 0 becomes 5, so 2 - 3 gives 5 and 5 - 2 gives 3. The first call goes from 0 to
    // 6 and so back to 0: nothing changes, it returns false and mbChanged stays unset.
    cDbItem* wood = give(0, "Wood", 5);
    EXPECT_FALSE(manure().setTrialSupple(*wood, 6)) << "past the owned count is 0";
    EXPECT_FALSE(manure().mbChanged);
    EXPECT_TRUE(manure().setTrialSupple(*wood, -1)) << "0 - 1 is the owned count";
    EXPECT_EQ(manure().TrialSuppleItems[0].mCount, 5);
    EXPECT_EQ(manure().TrialSuppleItems[0].mHandle, wood->getHandle());
    EXPECT_TRUE(manure().mbChanged);
    EXPECT_TRUE(manure().setTrialSupple(*wood, 1));
    EXPECT_EQ(manure().TrialSuppleItems[0].mCode, 0u) << "6 wraps to 0, emptying the slot";
    EXPECT_TRUE(manure().setTrialSupple(*wood, 2));
    EXPECT_TRUE(manure().setTrialSupple(*wood, -3));
    EXPECT_EQ(manure().TrialSuppleItems[0].mCount, 5);
    EXPECT_TRUE(manure().setTrialSupple(*wood, -2));
    EXPECT_EQ(manure().TrialSuppleItems[0].mCount, 3);
}

TEST_F(ManureTest, TrialKindsRespectTheCapacity) {
    // Seven of the eight places are taken, which leaves room for one new kind. Kinds on trial
    // count too: Mnr_K8 takes the last place, Mnr_K9 is refused even before the trial is applied,
    // and Mnr_K1 needs no place because slot 0 already holds it.
    for (int k = 1; k <= 7; ++k) putSlot(manure().SuppleItems[k - 1], 0, "Mnr_K" + std::to_string(k), 2);
    cDbItem* n1 = give(0, "Mnr_K8", 3);
    cDbItem* n2 = give(0, "Mnr_K9", 3);
    cDbItem* held = give(0, "Mnr_K1", 4);
    EXPECT_TRUE(manure().setTrialSupple(*n1, 1));
    EXPECT_FALSE(manure().setTrialSupple(*n2, 1)) << "a ninth kind";
    EXPECT_TRUE(manure().setTrialSupple(*held, 3)) << "a kind the manure holds";
    manure().applyTrialSupple();
    EXPECT_EQ(manure().SuppleItems[0].mCount, 5) << "merged into its slot";
    EXPECT_EQ(manure().SuppleItems[7].mCode, Vx::hashString("Mnr_K8"));
    EXPECT_EQ(manure().SuppleItems[7].mCount, 1);
    EXPECT_EQ(owned(0, "Mnr_K1"), 1);
    EXPECT_EQ(owned(0, "Mnr_K8"), 2);
    EXPECT_EQ(owned(0, "Mnr_K9"), 3);
    for (const SLOT_T& slot : manure().TrialSuppleItems) EXPECT_EQ(slot.mCode, 0u);
}

TEST_F(ManureTest, ApplyingPaysAndTakesWhatThePlayerHas) {
    db().addKohaku(50, false);
    cDbItem* wood = give(0, "Wood", 5);
    // The handle is kept because the item itself is removed below, after which the pointer must
    // not be used.
    const uint32_t woodHandle = wood->getHandle();
    cDbItem* thirty = give(0, "Mnr_Thirty", 5);
    ASSERT_TRUE(manure().setTrialSupple(*wood, 5));
    ASSERT_TRUE(manure().setTrialSupple(*thirty, 5));
    manure().mTrialSuppleKohaku = 80;
    // Since the trial was chosen, three units of the material were spent and the wood is gone.
    db().removeItem(db().findItemIndex(entry(0, "Mnr_Thirty")), 3, false);
    // A count of 0 removes the whole stack, which the assertion on the handle confirms. The 3
    // taken above leave 2 of the 5 Mnr_Thirty.
    db().removeItem(db().findItemIndex(entry(0, "Wood")), 0, false);
    ASSERT_EQ(db().findItemByHandle(woodHandle), nullptr);
    mark();
    manure().applyTrialSupple();
    EXPECT_NE(logSinceMark().find("cSpecTanboManure::applyTrialSupple: Item not found"), std::string::npos);
    EXPECT_EQ(db().getKohaku(), 0) << "only the 50 owned are paid";
    EXPECT_EQ(manure().mSuppleKohaku, 50);
    // The wood that was not found takes up no slot, so the item after it lands in slot 0.
    EXPECT_EQ(manure().SuppleItems[0].mCode, Vx::hashString("Mnr_Thirty"));
    EXPECT_EQ(manure().SuppleItems[0].mCount, 2) << "credited with the units taken";
    EXPECT_EQ(owned(0, "Mnr_Thirty"), 0);
    EXPECT_EQ(manure().mTrialSuppleKohaku, 0);

    // Giving the manure back returns what was paid, no more.
    manure().returnSupplements();
    EXPECT_EQ(db().getKohaku(), 50);
    EXPECT_EQ(owned(0, "Mnr_Thirty"), 2);
    EXPECT_EQ(manure().SuppleItems[0].mCode, 0u);

    // A negative trial amount pays nothing.
    manure().mTrialSuppleKohaku = -20;
    manure().applyTrialSupple();
    EXPECT_EQ(db().getKohaku(), 50);
    EXPECT_EQ(manure().mSuppleKohaku, 0);
}

TEST_F(ManureTest, StoredFoodKeepsItsDaysThroughTheManure) {
    // 30 units of rice stored over three days, 10 a day.
    const int32_t today = date().getDayIndex();
    cReserveFood* rice = nullptr;
    // Each pass starts again from the same date and goes back d days, so the batches are stored
    // three, two and one day ago. Without the reset the offsets would add up.
    for (int d = 3; d >= 1; --d) {
        setDate(2, 1, 0, 10.0f);
        date().mDate.addDays(-d);
        rice = dynamic_cast<cReserveFood*>(give(1, "Grain_Hakumai", 10));
        ASSERT_NE(rice, nullptr);
    }
    setDate(2, 1, 0, 10.0f);
    ASSERT_EQ(date().getDayIndex(), today);
    ASSERT_TRUE(manure().setTrialSupple(*rice, 30));
    const std::vector<int32_t> stored = manure().TrialSuppleItems[0].StoreDays;
    ASSERT_EQ(stored.size(), 30u);
    manure().applyTrialSupple();
    EXPECT_EQ(manure().SuppleItems[0].StoreDays, stored);
    EXPECT_EQ(owned(1, "Grain_Hakumai"), 0);

    // Two days later it comes back with the days it was stored and the days left from them.
    date().mDate.addDays(2);
    // With this much kohaku in hand, the 100 that come back would go past kKohakuMax, and the
    // total stops there.
    db().addKohaku(999999990, false);
    manure().mSuppleKohaku = 100;
    manure().returnSupplements();
    EXPECT_EQ(db().getKohaku(), cSpecDb::kKohakuMax);
    ASSERT_EQ(db().getGranary().size(), 1u);
    const cReserveFood& back = *db().getGranary()[0];
    ASSERT_EQ(back.getCount(), 30);
    std::vector<int32_t> days;
    for (const auto& unit : back.mUnits) {
        days.push_back(unit.mStored);
        // The rice goes on aging inside the manure: a unit stored three days before the trial
        // comes back five days old, with kRiceLife - 5 days left.
        EXPECT_EQ(unit.mDaysLeft, kRiceLife - (date().getDayIndex() - unit.mStored));
    }
    std::vector<int32_t> expected = stored;
    std::sort(expected.begin(), expected.end());
    std::sort(days.begin(), days.end());
    EXPECT_EQ(days, expected);
    EXPECT_TRUE(std::is_sorted(back.mUnits.begin(), back.mUnits.end(),
                               [](const auto& a, const auto& b) { return a.mDaysLeft < b.mDaysLeft; }));
    EXPECT_TRUE(cSpecTanboManure::isSuppleEmpty(manure().mSuppleKohaku, manure().SuppleItems));
}

// --- aging ---

TEST_F(ManureTest, AgingAndTheCompletionNotice) {
    // -1 marks a manure that was not started, since 0 hours is a valid age for one started this
    // very moment.
    EXPECT_EQ(manure().getAgingHours(), -1.0f);
    EXPECT_FALSE(manure().isAged());
    manure().startAging();
    // Four slots of 25 make 100 units, enough for the SuperManure achievement; the next test stays
    // one short with 99.
    for (int i = 0; i < 4; ++i) putSlot(manure().SuppleItems[i], 0, "Wood", 25);
    // Aging takes six hours: 5.5 are too few, and the half hour added below completes them.
    date().mDate.addHours(5.5f);
    EXPECT_FLOAT_EQ(manure().getAgingHours(), 5.5f);
    EXPECT_FALSE(manure().isAged());
    manure().update();
    EXPECT_TRUE(mWorld.mMsgLog.empty());
    date().mDate.addHours(0.5f);
    EXPECT_TRUE(manure().isAged());
    manure().update();
    manure().update();
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u) << "the notice comes once";
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "Manure done");
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, cSpecTanboManure::kNoticeColour);
    EXPECT_EQ(played(), std::vector<uint16_t>{839});
    EXPECT_TRUE(unlocked("SuperManure"));

    // Reset keeps the notice flag; a new manure gives a new notice, at once with AgingAccel.
    manure().reset();
    EXPECT_TRUE(manure().mbNoticeComplete);
    EXPECT_EQ(manure().getAgingHours(), -1.0f);
    manure().startAging();
    putSlot(manure().SuppleItems[0], 0, "Mnr_Accel", 1);
    // Filling the slot is not enough: the flag of Mnr_Accel has to reach SuppleParameter through
    // buildParameters before the manure counts as aged at 0 hours.
    manure().buildParameters();
    EXPECT_TRUE(manure().isAged());
    manure().update();
    EXPECT_EQ(mWorld.mMsgLog.size(), 2u);
}

TEST_F(ManureTest, FewUnitsMakeNoAchievement) {
    manure().startAging();
    putSlot(manure().SuppleItems[0], 0, "Wood", 99);
    date().mDate.addHours(6.0f);
    manure().update();
    EXPECT_TRUE(manure().mbNoticeComplete);
    EXPECT_FALSE(unlocked("SuperManure"));
}

// --- spreading ---

TEST_F(ManureTest, SpreadingRaisesImmunityAndSaltAndSetsTheFlags) {
    EXPECT_FALSE(manure().applyManuring()) << "no manure";
    manure().startAging();
    putSlot(manure().SuppleItems[0], 0, "Mnr_Thirty", 1);
    putSlot(manure().SuppleItems[1], 1, "Seasoning_Shio", 10);
    putSlot(manure().SuppleItems[2], 0, "UtsuroiZuro", 1);
    manure().buildParameters();
    EXPECT_FALSE(manure().applyManuring()) << "not aged";
    EXPECT_FALSE(event().getFlagByName("Soilwork_ManuringFirst"));

    setFlag("606_Dinner");
    soil().mImmunity = 0.5f;
    soil().mSalt = 0.25f;
    // The 13 hours cover the six of aging and also carry the clock into the night. updateSun then
    // brings isDaytime in line with the new hour.
    date().mDate.addHours(13.0f);  // 23:00, night
    date().updateSun();
    ASSERT_FALSE(date().isDaytime());
    const GAMEDATE_T spreadAt = date().mDate;
    ASSERT_TRUE(manure().applyManuring());
    EXPECT_FLOAT_EQ(soil().mImmunity, 0.8f);
    EXPECT_FLOAT_EQ(soil().mImmunityBegin, 0.8f);
    EXPECT_FLOAT_EQ(soil().mSalt, 0.75f) << "10 units of salt add 0.5";
    EXPECT_TRUE(event().getFlagByName("Soilwork_ManuringFirst"));
    EXPECT_TRUE(event().getFlagByName("Soilwork_ManuringNight"));
    EXPECT_TRUE(event().getFlagByName("Soilwork_ManuringMotogoe")) << "no step yet";
    // This is the value that ends the halving in the story test above. It is set here with
    // UtsuroiZuro in the manure and 606_Dinner on.
    EXPECT_EQ(event().getIntByName("606_UtsuroiHiryo"), 1);
    EXPECT_EQ(manure().ManuringBegin.getGameHours(), spreadAt.getGameHours());
    EXPECT_EQ(manure().ManuringParameter.mValue[0], 30);
    // The window is ten hours plus the sustain, here 10 + 2.
    EXPECT_EQ(manure().getSustainHours(), 12);
    EXPECT_TRUE(manure().isManuring());
    EXPECT_EQ(manure().AgingBegin.mYear, 0) << "the manure is used up";
    EXPECT_EQ(manure().SuppleItems[0].mCode, 0u);
}

TEST_F(ManureTest, BaseManureOnlyBeforeTheFieldIsTilled) {
    recipe(iSoilwork::TYPE_IKUSEI, {});
    recipe(iSoilwork::TYPE_TAOKOSHI, {});
    // The current step is the same in both rows, so what decides is whether a TYPE_TAOKOSHI step
    // is live as well. With it the manure counts as base manure, without it not.
    const struct {
        uint8_t mStep;
        bool mbTilling;
        bool mbBase;
    } cases[] = {{iSoilwork::TYPE_IKUSEI, false, false}, {iSoilwork::TYPE_IKUSEI, true, true}};
    for (const auto& c : cases) {
        // Cleared on each pass, as a value left over from an earlier spreading would hide the
        // result of this one.
        event().setFlagByName("Soilwork_ManuringMotogoe", false);
        tanbo().clearSoilworks();
        tanbo().addSoilwork(c.mStep);
        if (c.mbTilling) tanbo().addSoilwork(iSoilwork::TYPE_TAOKOSHI);
        tanbo().mCurrentSoilwork = c.mStep;
        manure().startAging();
        putSlot(manure().SuppleItems[0], 0, "Mnr_Accel", 1);
        manure().buildParameters();
        ASSERT_TRUE(manure().applyManuring());
        EXPECT_EQ(event().getFlagByName("Soilwork_ManuringMotogoe"), c.mbBase) << c.mbTilling;
    }
}

TEST_F(ManureTest, SpreadingCuresPollutionDebuffs) {
    cSpecCharacter& heroine = *mSpec->getCharacter(0);
    const uint32_t hp = Vx::hashString("TanboPollution_Hp");
    auto level = [&]() -> int {
        for (const PASSIVE_ENCHANT_T& p : heroine.mPassiveEnchants)
            if (p.mEnchant.mCode == hp) return p.mEnchant.mPower;
        return -1;
    };
    // The debuff starts at 8 in both passes. Two units of the cure bring it down to 2, and four
    // remove it, for which level gives -1.
    for (const auto& [units, after] : {std::pair{2, 2}, std::pair{4, -1}}) {
        heroine.mPassiveEnchants.clear();
        PASSIVE_ENCHANT_T debuff;
        debuff.mEnchant.mCode = hp;
        debuff.mEnchant.mPower = 8;
        heroine.mPassiveEnchants.push_back(debuff);
        // Carries the passive list over to the active one. The debuff must be active at this
        // point, or its absence after the cure would prove nothing.
        heroine.updatePassiveEnchants();
        ASSERT_TRUE(std::any_of(heroine.mActiveEnchants.begin(), heroine.mActiveEnchants.end(),
                                [&](const ACTIVE_ENCHANT_T& a) { return a.mpEntry && a.mpEntry->mCode == hp; }));
        mWorld.mMsgLog.clear();
        manure().startAging();
        putSlot(manure().SuppleItems[0], 0, "PanaceaPollution_Hp", static_cast<uint16_t>(units));
        putSlot(manure().SuppleItems[1], 0, "Mnr_Accel", 1);
        const cManureParameter trial = manure().buildParameters();
        // The return value describes the trial, which is empty here; the figures of the manure
        // itself are in SuppleParameter.
        EXPECT_EQ(trial.mNutorient, 0u);
        ASSERT_EQ(manure().SuppleParameter.mCurePollutionLevel[0], units);
        ASSERT_TRUE(manure().applyManuring());
        EXPECT_EQ(level(), after) << units;
        const bool active = std::any_of(heroine.mActiveEnchants.begin(), heroine.mActiveEnchants.end(),
                                        [&](const ACTIVE_ENCHANT_T& a) { return a.mpEntry && a.mpEntry->mCode == hp; });
        EXPECT_EQ(active, after > 0) << "the active enchants are rebuilt";
        // A message comes when the debuff is gone completely, not when it is merely weakened.
        if (after < 0) {
            ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
            EXPECT_EQ(mWorld.mMsgLog[0].mText, "Cured " + entry(5, "TanboPollution_Hp")->getName());
        } else {
            EXPECT_TRUE(mWorld.mMsgLog.empty());
        }
    }
}

// --- the release ---

class ManureReleaseTest : public ManureFixture, public ::testing::WithParamInterface<int> {};

// The sustain decides the window (-9: one hour, 6: sixteen); frames of 0.75 hours straddle its
// end; the window's total is the base plus the balance's share of the amount, whatever the
// frames; a still clock releases nothing.
TEST_P(ManureReleaseTest, ReleasesOverTheWindowExactly) {
    const int sustain = GetParam();
    // A sustain of -12 would give -2 hours and is raised to 1, the same as -9; 0 gives 10 and 6
    // gives 16.
    const double hours = std::clamp(sustain + 10, 1, 16);
    for (double& n : soil().Nutorient) n = 1000.0;
    manure().startAging();
    // The parameters are written by hand, which allows a sustain of -12, below the -9 that
    // combining items stops at. No buildParameters call follows, so applyManuring works with these
    // values.
    manure().SuppleParameter = cManureParameter{};
    manure().SuppleParameter.mFlag = cManureParameter::FLAG_AGING_ACCEL;
    manure().SuppleParameter.mSustain = static_cast<int8_t>(sustain);
    manure().SuppleParameter.mNutorient = 300;
    manure().SuppleParameter.mNutorientBalance[0] = 50;
    manure().SuppleParameter.mNutorientBalance[1] = 20;
    ASSERT_TRUE(manure().applyManuring());
    EXPECT_EQ(manure().getSustainHours(), hours);

    // The clock stands: nothing.
    date().mFlags |= cSpecDate::FLAG_STOP;
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_EQ(date().mFrameAdvance, 0.0);
    EXPECT_EQ(soil().Nutorient[0], 1000.0);

    // The frame that crosses the end counts only in part: with a window of one hour, the second
    // frame runs from 0.75 to 1.5 and just its first quarter hour counts. The loop goes on three
    // hours past the end, so a release that did not stop would show in the totals.
    runClock(0.75f);
    while (date().getGameHours() < manure().ManuringBegin.getGameHours() + hours + 3.0) frame();
    const double base = cSpecTanboManure::getNutorientBase();
    // Of the 300, a balance of 50 gives 150 and one of 20 gives 60; the third nutrient has no
    // balance and gets the base alone.
    EXPECT_NEAR(soil().Nutorient[0], 1000.0 + base + 0.5 * 300, 1e-6);
    EXPECT_NEAR(soil().Nutorient[1], 1000.0 + base + 0.2 * 300, 1e-6);
    EXPECT_NEAR(soil().Nutorient[2], 1000.0 + base, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Sustain, ManureReleaseTest, ::testing::Values(-12, -9, 0, 6));

// A manure made from the player's items through the operations the scripts call, aged,
// spread, and released over its sustain hours while the game state runs its frames.
TEST_F(ManureTest, MadeAgedSpreadAndReleased) {
    db().addKohaku(1000, false);
    cDbItem* thirty = give(0, "Mnr_Thirty", 4);
    cReserveFood* rice = dynamic_cast<cReserveFood*>(give(1, "Grain_Hakumai", 6));
    ASSERT_NE(rice, nullptr);
    for (double& n : soil().Nutorient) n = 500.0;

    manure().startAging();
    ASSERT_TRUE(manure().setTrialSupple(*thirty, 2));
    ASSERT_TRUE(manure().setTrialSupple(*rice, 6));
    manure().mTrialSuppleKohaku = 100;
    const cManureParameter trial = manure().buildParameters();
    EXPECT_EQ(trial.mNutorient, 200u);
    EXPECT_EQ(trial.mValue[0], 50);
    manure().applyTrialSupple();
    EXPECT_EQ(manure().buildParameters().mNutorient, 0u) << "the trial is spent";
    const cManureParameter& made = manure().SuppleParameter;
    EXPECT_EQ(made.mNutorient, 200u);
    EXPECT_EQ(made.mNutorientBalance[0], 20);
    EXPECT_EQ(made.mNutorientBalance[2], 100);
    EXPECT_EQ(made.mSustain, 4);
    EXPECT_EQ(db().getKohaku(), 900);
    EXPECT_EQ(owned(0, "Mnr_Thirty"), 2);
    EXPECT_EQ(owned(1, "Grain_Hakumai"), 0);

    // Half-hour frames reach the six hours of aging after twelve. The notice flag is checked
    // straight after the loop, so the frame that completes the aging must also have updated the
    // manure.
    runClock(0.5f);
    while (!manure().isAged()) frame();
    EXPECT_TRUE(manure().mbNoticeComplete);
    frame();
    // The gains below are measured against this stock, so it has to be read before spreading.
    const double before[3] = {soil().Nutorient[0], soil().Nutorient[1], soil().Nutorient[2]};
    ASSERT_TRUE(manure().applyManuring());
    ASSERT_EQ(manure().getSustainHours(), 14);
    const double end = manure().ManuringBegin.getGameHours() + 14.0;
    while (date().getGameHours() < end + 2.0) frame();
    const double base = cSpecTanboManure::getNutorientBase();
    // With 200 nutrients, balances of 20, 40 and 100 add 40, 80 and 200 on top of the base.
    EXPECT_NEAR(soil().Nutorient[0] - before[0], base + 0.2 * 200, 1e-6);
    EXPECT_NEAR(soil().Nutorient[1] - before[1], base + 0.4 * 200, 1e-6);
    EXPECT_NEAR(soil().Nutorient[2] - before[2], base + 1.0 * 200, 1e-6);
}

}  // namespace
}  // namespace yoha::test
