/*
 * Checks how a character's lives take damage, heal, regenerate, break and die, and how level
 * tables, stage levels, enchantments and memory layout bear on that. Most tests queue an amount
 * with addHp, which gathers in the life's mPending, and then run the status's update, which
 * applies it and passes the main life's death on to the character. Plain villagers own their HP,
 * while the heroine's life points into the game state's record, so that state is made before she
 * is. Expected values rest on a frame delta of 1, which makes a rate per frame and the amount of
 * one step the same number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrDatabase.h"
#include "character/cChrStatus.h"
#include "character/iChrCollision.h"
#include "character/iChrLife.h"
#include "character/tPlayer.h"
#include "farming/cSpecTanbo.h"
#include "game/character/GroundWorld.h"
#include "items/cEnchantDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using C = tCharacter;
using ROW = cChrStatus::LEVEL_ROW_T;

// Builds villagers and the heroine in a ground world. The game state is made on demand, so a test
// that asks for neither it nor the heroine runs without one.
class LifeStatusTest : public GroundWorld {
protected:
    void TearDown() override {
        // The game state was made after the world was set up, so it is released before the world
        // is torn down.
        mSpec.reset();
        GroundWorld::TearDown();
    }
    // A plain character (not the player) whose status steps at a delta of 1.
    tCharacter& plain(uint8_t team = 0) {
        tCharacter* c = villager(Vx::Vec3(), 3, team);
        // With a delta of 1 a buff of 2 heals exactly 2 HP a step, and delays can be counted in
        // steps.
        c->setFrameDelta(1.0f);
        return *c;
    }
    // Runs the status alone and not the character's whole frame, so state flags and the time since
    // the last hit stay as the test set them.
    static void step(tCharacter& c, int frames = 1) {
        for (int i = 0; i < frames; ++i) c.mStatus->update();
    }
    // Writes to the character's base container, where the tests use id 0 for HpAdd and id 1 for
    // HpSub. The id must name an existing float buff, as the cast checks nothing.
    static void setBuff(tCharacter& c, uint8_t id, float value) {
        static_cast<cChrBuff<float>*>(c.mAbility->mBase.getBuff(id))->mValue = value;
    }
    // The heroine's character bound to the game state's parameter record.
    tPlayer& heroine() {
        // Has to come before the player is made, because her life is bound to the HP in this
        // state's record. Later calls keep the same state.
        if (!mSpec) mSpec = std::make_unique<sSpec>();
        auto* p = dynamic_cast<tPlayer*>(player("Yorune"));
        EXPECT_NE(p, nullptr);
        p->setFrameDelta(1.0f);
        return *p;
    }
    // Ten rows: parameter 10 x (row + 1), enemy attack 1 + row, amber factor 150 x (row + 1).
    static std::vector<ROW> tenRows() {
        // Halfway between the last two rows the values are 95, 9.5 and 1425, which the level 95
        // case of the parameter test relies on.
        std::vector<ROW> rows;
        for (int i = 0; i < 10; ++i)
            rows.push_back({static_cast<uint16_t>(10 * (i + 1)), 1.0f + static_cast<float>(i),
                            150.0f * static_cast<float>(i + 1)});
        return rows;
    }
    // Gives the villager record one body: HP 25, attack 2, defence 3, magic 0.5, amber 1.
    void oneBody() {
        // Edits the shared villager record, so a test calls this before applyParameters reads it.
        // A failed ASSERT in here leaves this helper but does not stop the calling test.
        cChrDatabase* record = mCharacters->findDatabase(Vx::hashString("Villager"));
        ASSERT_NE(record, nullptr);
        CHR_BODY_T body;
        body.mHp = 25.0f;
        body.mAttack = 2.0f;
        body.mDefense = 3.0f;
        body.mDefenseMagic = 0.5f;
        body.mKohaku = 1.0f;
        body.mArmor = 40;
        body.mPercentDamage = 90;
        body.mDamage[0] = 80;
        body.mDamageElement[1] = 120;
        // Replaces the whole list, so the record has exactly this one body whatever it held
        // before.
        record->mBodies = {body};
    }

    // Null until heroine() or a test makes it. The stage level test uses that to check the result
    // without a game state first.
    std::unique_ptr<sSpec> mSpec;
};

// Each case gets a fresh villager with 100 HP, prepares it, runs the given number of steps, and
// then compares the HP and the places where a death is recorded.
TEST_F(LifeStatusTest, TheLifeStepTable) {
    struct CASE {
        const char* mName;
        std::function<void(tCharacter&, iChrLife&)> mSetup;
        int mFrames;
        float mHp;
        bool mbDead;
    };
    // A hit of 99.5 would leave 0.5 HP, which is raised to 1, while a hit of 100 leaves nothing
    // and kills. The two cases mark the border between being rounded up and dying.
    const CASE cases[] = {
        {"healing stops at the maximum", [](tCharacter&, iChrLife& l) { l.addHp(50.0f); }, 1, 100.0f, false},
        {"damage is applied once",
         [](tCharacter&, iChrLife& l) {
             // Both amounts gather to -25 before the step. Three steps still end at 75, which
             // shows that the pending amount is emptied once it has been applied.
             l.addHp(-20.0f);
             l.addHp(-5.0f);
         },
         3, 75.0f, false},
        {"a living life is not left below 1", [](tCharacter&, iChrLife& l) { l.addHp(-99.5f); }, 1, 1.0f,
         false},
        {"damage of the whole HP kills", [](tCharacter&, iChrLife& l) { l.addHp(-100.0f); }, 1, 0.0f, true},
        {"LifeRemain keeps 1 HP",
         [](tCharacter& c, iChrLife& l) {
             // The same hit of 100 kills without this flag, as the case before shows.
             c.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_LIFE_REMAIN;
             l.addHp(-100.0f);
         },
         1, 1.0f, false},
        {"Undead keeps 1 HP while death is not allowed",
         [](tCharacter& c, iChrLife& l) {
             c.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_UNDEAD;
             l.addHp(-500.0f);
         },
         1, 1.0f, false},
        {"Undead dies once death is allowed",
         [](tCharacter& c, iChrLife& l) {
             c.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_UNDEAD;
             // This is the one difference from the case before, where the same damage of 500
             // leaves 1 HP.
             c.mStatus->mDeathAllowed = 1;
             l.addHp(-500.0f);
         },
         1, 0.0f, true},
        {"regeneration after the delay",
         [](tCharacter& c, iChrLife& l) {
             // Ten steps bring 50 to 51, so regeneration gives 0.1 HP a step here.
             c.mStatus->mRegenMode = 1;
             l.mHpCap = 100.0f;
             *l.mpHp = 50.0f;
             c.mDamage->mSinceHitTaken = 181.0f;
         },
         10, 51.0f, false},
        {"no regeneration before the delay",
         [](tCharacter& c, iChrLife& l) {
             c.mStatus->mRegenMode = 1;
             l.mHpCap = 100.0f;
             *l.mpHp = 50.0f;
             // The status step does not advance this time. If it did, ten steps from 179 would
             // pass the delay and the HP would rise.
             c.mDamage->mSinceHitTaken = 179.0f;
         },
         10, 50.0f, false},
        {"regeneration stops at the recoverable cap",
         [](tCharacter& c, iChrLife& l) {
             c.mStatus->mRegenMode = 1;
             // Without the cap ten steps of 0.1 would reach 51, so the expected 50.5 is the cap at
             // work.
             l.mHpCap = 50.5f;
             *l.mpHp = 50.0f;
             c.mDamage->mSinceHitTaken = 1000.0f;
         },
         10, 50.5f, false},
        {"RecoverNg stops regeneration and buffs",
         [](tCharacter& c, iChrLife& l) {
             c.mStatus->mRegenMode = 1;
             l.mHpCap = 100.0f;
             *l.mpHp = 50.0f;
             c.mDamage->mSinceHitTaken = 1000.0f;
             // Regeneration would add 1 HP and the buff 20 over the ten steps. An HP still at 50
             // proves that both are held back.
             c.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_RECOVER_NG;
             setBuff(c, 0, 2.0f);
         },
         10, 50.0f, false},
        {"HpAdd heals by the delta",
         [](tCharacter& c, iChrLife& l) {
             *l.mpHp = 50.0f;
             // Five steps of 2 add 10 to the 50.
             setBuff(c, 0, 2.0f);
         },
         5, 60.0f, false},
        {"HpAdd waits while guarding",
         [](tCharacter& c, iChrLife& l) {
             *l.mpHp = 50.0f;
             setBuff(c, 0, 2.0f);
             c.setFlag(1, C::ACT_FLAG_GUARD);
         },
         5, 50.0f, false},
        {"HpSub drains, also while guarding",
         [](tCharacter& c, iChrLife& l) {
             *l.mpHp = 50.0f;
             // The drain is stored as a negative number: five steps of -3 take 15 from 50.
             // Guarding holds back HpAdd but not this.
             setBuff(c, 1, -3.0f);
             c.setFlag(1, C::ACT_FLAG_GUARD);
         },
         5, 35.0f, false},
        {"an amount that is not a number is refused",
         [](tCharacter&, iChrLife& l) {
             // The refusal must happen on entry. Once in mPending, a value that is not a number
             // would spoil the sum with every later amount, and the HP with it.
             l.addHp(std::numeric_limits<float>::quiet_NaN());
             l.addHp(-std::numeric_limits<float>::infinity());
             l.setHp(std::numeric_limits<float>::quiet_NaN());
         },
         1, 100.0f, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = plain();
        iChrLife& life = *character.getMainLife();
        c.mSetup(character, life);
        step(character, c.mFrames);
        // The tolerance is for regeneration, as adding 0.1 ten times in floats does not give
        // exactly 1.
        EXPECT_NEAR(life.getHp(), c.mHp, 1e-3f);
        EXPECT_EQ(life.isDead(), c.mbDead);
        // A death has to show in the life's state, in its killed flag and in the character's flag
        // word alike, and a survivor may show it in none of them.
        EXPECT_EQ((life.mFlags & iChrLife::FLAG_KILLED) != 0, c.mbDead);
        EXPECT_EQ((character.getFlagWord(0) & C::CHR_FLAG_DEAD) != 0, c.mbDead);
        // Holds for the refused, capped and blocked amounts too: nothing is carried into the next
        // frame.
        EXPECT_EQ(life.mPending, 0.0f);
    }
}

// Covers the limits that setHp, setHpCap and setHpRate keep. Where a test writes through mpHp, it
// goes around those limits on purpose to set up a state.
TEST_F(LifeStatusTest, HpStaysWithinZeroAndTheCapAndAMaximumOfZeroNeverDivides) {
    tCharacter& c = plain();
    iChrLife& life = *c.getMainLife();
    life.setHp(-5.0f);
    EXPECT_EQ(life.getHp(), 0.0f);
    life.setHp(250.0f);
    EXPECT_EQ(life.getHp(), 100.0f);
    c.mStatus->mRegenMode = 1;
    life.setHpCap(60.0f);
    // With regeneration on, a request for 80 is held to the cap of 60 although the maximum is
    // still 100.
    life.setHp(80.0f);
    EXPECT_EQ(life.getHp(), 60.0f) << "the recoverable cap";
    life.setHpCap(500.0f);
    EXPECT_EQ(life.mHpCap, 100.0f) << "a cap is never above the maximum";
    c.mStatus->mRegenMode = 0;

    *life.mpHp = 99.9995f;
    // HP a hair below the maximum counts as full, so the rate is exactly 1 and not 0.999995.
    EXPECT_EQ(life.getHpRate(), 1.0f);
    *life.mpHp = 50.0f;
    EXPECT_FLOAT_EQ(life.getHpRate(), 0.5f);

    *life.mpHpMax = 0;
    // With a maximum of 0 the HP is clamped to 0, and the rate must come out as 0 without dividing
    // by that maximum.
    life.setHp(50.0f);
    EXPECT_EQ(life.getHp(), 0.0f);
    life.setHpRate(0.5f);
    EXPECT_EQ(life.getHp(), 0.0f);
    EXPECT_EQ(life.getHpRate(), 0.0f);
}

// The gauge is a second HP value that lags behind the real one. The damage state is set and
// cleared by hand around single steps, because step() does not run the code of a whole frame.
TEST_F(LifeStatusTest, TheGaugeTrailsDamageAndDropsAtOnceOnHealing) {
    tCharacter& c = plain();
    iChrLife& life = *c.getMainLife();
    // Damage this frame: the gauge stays at the HP before the hit.
    c.setFlag(2, C::STATE_FLAG_DAMAGE);
    step(c);
    c.clearFlag(2, C::STATE_FLAG_DAMAGE);
    life.addHp(-40.0f);
    c.setFlag(2, C::STATE_FLAG_DAMAGE);
    step(c);
    c.clearFlag(2, C::STATE_FLAG_DAMAGE);
    EXPECT_EQ(life.getHp(), 60.0f);
    // The HP has already dropped to 60 while the gauge still shows the 100 from before the hit.
    EXPECT_EQ(life.mGaugeHp, 100.0f);
    EXPECT_TRUE(life.mFlags & iChrLife::FLAG_GAUGE_SET);
    // A plain character's gauge follows at once, a tenth of the gap per frame.
    step(c);
    // The flag marks a step that set the gauge afresh, so a step in which the gauge follows clears
    // it.
    EXPECT_FALSE(life.mFlags & iChrLife::FLAG_GAUGE_SET);
    // The gap is 100 - 60 = 40, and a tenth of it is 4, so the gauge goes from 100 to 96.
    EXPECT_NEAR(life.mGaugeHp, 96.0f, 1e-3f);
    // Healing lowers it to the HP at once.
    life.addHp(10.0f);
    step(c);
    EXPECT_EQ(life.getHp(), 70.0f);
    // The gauge jumps from 96 to 60 and not to the new 70, so for this step it stands below the
    // real HP.
    EXPECT_EQ(life.mGaugeHp, 60.0f) << "the HP before the healing";
    EXPECT_TRUE(life.mFlags & iChrLife::FLAG_GAUGE_SET);

    // SpArmor makes the gauge wait 30 frames before it follows.
    c.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_SP_ARMOR;
    life.addHp(-20.0f);
    c.setFlag(2, C::STATE_FLAG_DAMAGE);
    step(c);
    c.clearFlag(2, C::STATE_FLAG_DAMAGE);
    const float held = life.mGaugeHp;
    // The hit's own step starts the wait. The gauge must not move in the next 29 steps, and the
    // step after them is the first to lower it.
    step(c, 29);
    EXPECT_EQ(life.mGaugeHp, held);
    step(c);
    EXPECT_LT(life.mGaugeHp, held);
}

// One character goes through sharing, transfer, breaking, revival and clearing in turn, so the
// main life's HP carries over from one section to the next.
TEST_F(LifeStatusTest, PartsShareTransferAndBreak) {
    tCharacter& c = plain();
    cChrStatus& status = *c.mStatus;
    iChrLife& main = *c.getMainLife();
    // A new name makes a part in the given group, and a known name returns the part already made.
    cChrLifeParts& arm = *status.getParts("Arm", 1);
    cChrLifeParts& head = *status.getParts("Head", 2);
    EXPECT_EQ(status.getParts("Arm", 5), &arm) << "an existing name, the group ignored";
    ASSERT_EQ(status.mLives.size(), 3u);
    EXPECT_EQ(status.getLife(0), &main);
    EXPECT_EQ(status.getLife(1), &arm);
    EXPECT_EQ(status.getLife(2), &head) << "lives by index in script order";
    // The groups are listed by number: 0 for the main life, 1 for the arm and 2 for the head. The
    // ignored group 5 must not have lengthened the list.
    ASSERT_EQ(status.mGroups.size(), 3u);
    EXPECT_EQ(status.mGroups[0]->mLives, std::vector<iChrLife*>{&main});
    EXPECT_EQ(status.mGroups[2]->mLives, std::vector<iChrLife*>{&head});

    // Shared: every read and write is the main life's.
    head.mFlags |= iChrLife::FLAG_SHARED;
    head.addHp(-30.0f);
    // The head's own pending amount stays 0, as otherwise the same 30 would be taken off twice.
    EXPECT_EQ(head.mPending, 0.0f);
    EXPECT_EQ(main.mPending, -30.0f);
    step(c);
    EXPECT_EQ(main.getHp(), 70.0f);
    EXPECT_EQ(head.getHp(), 70.0f);
    head.setHp(40.0f);
    EXPECT_EQ(main.getHp(), 40.0f);
    EXPECT_EQ(head.getHpMax(), main.getHpMax());
    head.reset();
    EXPECT_FALSE(head.mFlags & iChrLife::FLAG_SHARED) << "reset clears the share";
    EXPECT_EQ(head.getHp(), 100.0f) << "its own HP again";

    // A transfer rate forwards its share of the part's damage.
    arm.mTransferRate = 0.5f;
    // The arm loses the full 20 and the main life half of it, so 40 - 10 = 30. The main life is
    // read after a second step, by which time the share has surely been applied.
    arm.addHp(-20.0f);
    step(c);
    EXPECT_EQ(arm.getHp(), 80.0f);
    step(c);
    EXPECT_EQ(main.getHp(), 30.0f);

    // A destroyed part switches its volumes off and charges the main life.
    c.mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vx::Vec3()), 10.0f));
    // The first volume belongs to the arm. The second is given no life and so counts as the main
    // life's.
    c.mHitList.back()->mpLife = &arm;
    c.mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vx::Vec3()), 10.0f));
    // With no transfer, the break damage of 12 is all that reaches the main life: 30 - 12 = 18. A
    // share of the 500 would have killed it.
    arm.mTransferRate = 0.0f;
    arm.mBreakDamage = 12.0f;
    arm.addHp(-500.0f);
    step(c);
    step(c);
    EXPECT_TRUE(arm.isDead());
    EXPECT_FALSE(c.mHitList[0]->getShape().mbActive);
    EXPECT_TRUE(c.mHitList[1]->getShape().mbActive) << "the main life's volume";
    EXPECT_EQ(main.getHp(), 18.0f);
    EXPECT_FALSE(c.getFlagWord(0) & C::CHR_FLAG_DEAD) << "a part's death is not the character's";
    // Undoes both effects of the break on the part, giving back its full HP and switching its
    // volume on again.
    arm.revive();
    EXPECT_EQ(arm.getHp(), 100.0f);
    EXPECT_TRUE(c.mHitList[0]->getShape().mbActive);

    // Takes the arm and the head out of the lives, so neither reference may be used after this.
    // The groups stay in place with empty lists, and the main life goes from 18 back to 100.
    status.clearParts();
    EXPECT_EQ(status.mLives.size(), 1u);
    EXPECT_TRUE(status.mGroups[1]->mLives.empty());
    EXPECT_EQ(status.mGroups[0]->mLives, std::vector<iChrLife*>{&main});
    EXPECT_EQ(main.getHp(), 100.0f) << "the main life is reset";
}

// The first parts are made inside the status and the later ones on the heap, and the lives
// list keeps its first pointers inline: past both limits lives keep their index, address and
// name, step alike, and clearing and remaking parts reuses the room.
// The list counts in two bytes: it must stop at its limit rather than wrap, keep its order
// across every move to a larger room, and take lives again after a cut.
TEST(LifeListTest, HoldsLivesInOrderUpToItsLimit) {
    cChrLifeList list;
    // The list never reads a life, so distinct addresses stand for them.
    const auto life = [](size_t i) { return reinterpret_cast<iChrLife*>((i + 1) * 64); };
    // The results are folded into one flag, which keeps a failure from printing a line for each
    // element. The push stands on the right of &= and so runs even after an earlier one has
    // failed.
    bool allTaken = true;
    for (size_t i = 0; i < cChrLifeList::kMaxSize; ++i) allTaken &= list.push_back(life(i));
    EXPECT_TRUE(allTaken);
    // A full list refuses the push by its return value, and the size check after it shows that
    // nothing was added.
    EXPECT_FALSE(list.push_back(life(cChrLifeList::kMaxSize)));
    ASSERT_EQ(list.size(), cChrLifeList::kMaxSize);
    size_t misplaced = 0;
    for (size_t i = 0; i < list.size(); ++i) misplaced += list[i] != life(i);
    EXPECT_EQ(misplaced, 0u);
    // Keeps the first two entries, so the next push lands at index 2.
    list.truncate(2);
    EXPECT_TRUE(list.push_back(life(7)));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], life(1));
    EXPECT_EQ(list[2], life(7));
}

TEST_F(LifeStatusTest, PartsBeyondTheInlineRoomKeepOrderAndAddress) {
    tCharacter& c = plain();
    cChrStatus& status = *c.mStatus;
    const std::string names[] = {"Arm", "Head", "Tail", "Wing", "a part name too long for inline storage"};
    // The second round makes the same names again after clearParts, so it runs on the room that
    // the first round left behind.
    for (int round = 0; round < 2; ++round) {
        std::vector<cChrLifeParts*> parts;
        // The size is read before the push, so the five parts get groups 1 to 5 and part i is
        // found in mGroups[i + 1].
        for (const std::string& name : names)
            parts.push_back(status.getParts(name, static_cast<uint8_t>(parts.size() + 1)));
        // The main life and five parts.
        ASSERT_EQ(status.mLives.size(), 6u);
        for (size_t i = 0; i < parts.size(); ++i) {
            // Index 0 is the main life's, so part i is life i + 1 for both the lookup by index and
            // the lookup by address.
            EXPECT_EQ(status.getLife(i + 1), parts[i]) << i;
            EXPECT_EQ(status.findLifeIndex(parts[i]), static_cast<int32_t>(i + 1)) << i;
            EXPECT_EQ(status.getParts(names[i], 0), parts[i]) << i;
            EXPECT_EQ(parts[i]->mName, names[i]);
            EXPECT_EQ(parts[i]->mpOwner, &status);
            EXPECT_EQ(status.mGroups[i + 1]->mLives, std::vector<iChrLife*>{parts[i]});
        }
        // One past the last index gives null.
        EXPECT_EQ(status.getLife(6), nullptr);
        // Each part takes a different amount, 10 up to 50, so two parts whose lives were mixed up
        // would show in their HP.
        for (size_t i = 0; i < parts.size(); ++i) parts[i]->addHp(-10.0f * static_cast<float>(i + 1));
        step(c);
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i]->getHp(), 100.0f - 10.0f * static_cast<float>(i + 1)) << i;
        EXPECT_EQ(c.getMainLife()->getHp(), 100.0f);
        status.clearParts();
        ASSERT_EQ(status.mLives.size(), 1u);
        EXPECT_EQ(status.getLife(0), c.getMainLife());
        EXPECT_TRUE(status.mParts.empty());
    }
    // Two parts again, listed on the heap now: the frame's step still finds them in place.
    c.mCenter = Vx::Vec3(1.0f, 2.0f, 3.0f);
    cChrLifeParts* const arm = status.getParts("Arm", 1);
    cChrLifeParts* const head = status.getParts("Head", 2);
    step(c);
    // No hit volume is bound to any of these lives, so each takes the character's centre as its
    // position.
    for (const iChrLife* life : {static_cast<const iChrLife*>(arm), static_cast<const iChrLife*>(head),
                                 static_cast<const iChrLife*>(c.getMainLife())}) {
        EXPECT_EQ(life->mPosition.x, 1.0f);
        EXPECT_EQ(life->mPosition.z, 3.0f);
    }
    head->addHp(-10.0f);
    step(c);
    EXPECT_EQ(arm->getHp(), 100.0f);
    EXPECT_EQ(head->getHp(), 90.0f);
}

// The status steps its lives through a shortcut when the frame leaves a life as it was; each
// life's own update never takes it. Both must leave every life alike, frame after frame.
TEST_F(LifeStatusTest, TheStatusStepMatchesEachLifesOwnStep) {
    // The setup runs on two equal characters, one stepped by its status and one life by life.
    struct CASE {
        const char* mName;
        std::function<void(tCharacter&)> mSetup;
    };
    // The order is the main life, then Arm, then Head, so index 1 or 2 may be cast to a part and
    // index 0 may not.
    const auto lives = [](tCharacter& c) {
        return std::vector<iChrLife*>(c.mStatus->mLives.begin(), c.mStatus->mLives.end());
    };
    // The loop below takes 0.1 from each pending amount before every step. In the regeneration
    // cases that cancels the 0.1 gained, which leaves a frame with a net change of about 0, the
    // kind a shortcut must judge rightly.
    const CASE cases[] = {
        {"nothing happens", [](tCharacter&) {}},
        {"regeneration taken back each frame",
         [&](tCharacter& c) {
             c.mStatus->mRegenMode = 1;
             c.mDamage->mSinceHitTaken = 1000.0f;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
         }},
        {"a living life below 1 HP is rounded up",
         [&](tCharacter& c) {
             for (iChrLife* life : lives(c)) *life->mpHp = 0.5f;
         }},
        {"no rounding with the ability",
         [&](tCharacter& c) {
             // Three frames take 0.3 off the 0.5, so without rounding the lives stay between 0 and
             // 1 throughout.
             c.mAbility->mBase.mFlagsA |= cChrAbilityContents::FLAG_NO_HP_ROUND;
             for (iChrLife* life : lives(c)) *life->mpHp = 0.5f;
         }},
        {"HpAdd and HpSub that cancel",
         [&](tCharacter& c) {
             // The two buffs add up to 0, although each of them alone would change the HP.
             setBuff(c, 0, 2.0f);
             setBuff(c, 1, -2.0f);
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
         }},
        {"a gauge still trailing",
         [&](tCharacter& c) {
             // The gauge at 80 still has a gap to the HP of 50, so the step has work to do on the
             // gauge as well.
             for (iChrLife* life : lives(c)) life->mGaugeHp = 80.0f;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
         }},
        {"the damage state holds the gauge",
         [&](tCharacter& c) {
             c.setFlag(2, C::STATE_FLAG_DAMAGE);
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
         }},
        {"a part forwarding a tiny share",
         [&](tCharacter& c) {
             c.mStatus->mRegenMode = 1;
             c.mDamage->mSinceHitTaken = 1000.0f;
             static_cast<cChrLifeParts*>(lives(c)[1])->mTransferRate = 0.5f;
             for (iChrLife* life : lives(c)) life->mPending = -0.1f + 2e-6f;
         }},
        {"a shared part and a dead one",
         [&](tCharacter& c) {
             lives(c)[1]->mFlags |= iChrLife::FLAG_SHARED;
             lives(c)[2]->mFlags |= iChrLife::FLAG_DEAD;
             // Puts the dead part away from the character's centre at (4, 5, 6), so the comparison
             // shows whether a step moves a dead life.
             lives(c)[2]->mPosition = Vx::Vec3(1.0f, 2.0f, 3.0f);
         }},
        {"the gauge bit of the last frame is cleared",
         [&](tCharacter& c) {
             for (iChrLife* life : lives(c)) life->mFlags |= iChrLife::FLAG_GAUGE_SET;
         }},
        {"regeneration with the last part hit",
         [&](tCharacter& c) {
             c.mStatus->mRegenMode = 1;
             c.mDamage->mSinceHitTaken = 1000.0f;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
             // One life is hit hard while the others only lose what they regain, so the choice of
             // path has to be right for each life separately.
             lives(c)[2]->mPending = -5.0f;
         }},
        {"regeneration with the main life hit",
         [&](tCharacter& c) {
             c.mStatus->mRegenMode = 1;
             c.mDamage->mSinceHitTaken = 1000.0f;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
             // The same with the main life, which is stepped after the parts.
             lives(c)[0]->mPending = -5.0f;
         }},
        {"LifeRecover fills",
         [&](tCharacter& c) {
             c.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_LIFE_RECOVER;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
         }},
        {"LifeRecover in a damage action does not fill",
         [&](tCharacter& c) {
             c.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_LIFE_RECOVER;
             // The fill is decided from the character's state as well as from the ability, and
             // this case covers the state in which it is held back.
             c.setFlag(1, C::ACT_FLAG_DAMAGE);
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
         }},
        {"a gauge and a share below the threshold, and a guard holding regeneration",
         [&](tCharacter& c) {
             c.mStatus->mRegenMode = 1;
             c.mDamage->mSinceHitTaken = 1000.0f;
             // Guarding holds back the regeneration, so the 0.1 taken each frame is a real loss in
             // this case.
             c.setFlag(1, C::ACT_FLAG_GUARD);
             for (iChrLife* life : lives(c)) life->mGaugeHp = 1e-7f;
             static_cast<cChrLifeParts*>(lives(c)[2])->mTransferRate = -1e-7f;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
         }},
        {"a heal pending against a regeneration below 0",
         [&](tCharacter& c) {
             c.mStatus->mRegenMode = 1;
             // In the first frame 0.3 less the loop's 0.1 leaves a heal of 0.2, which a
             // regeneration of -0.2 cancels. Later frames have no heal left and lose HP.
             c.mStatus->mRegenRate = -0.2f;
             c.mDamage->mSinceHitTaken = 1000.0f;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
             for (iChrLife* life : lives(c)) life->mPending = 0.3f;
         }},
        {"a heal pending against HpSub",
         [&](tCharacter& c) {
             // The same sum as in the case before, with the drain coming from a buff: 0.3 - 0.1 -
             // 0.2 = 0 in the first frame.
             setBuff(c, 1, -0.2f);
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
             for (iChrLife* life : lives(c)) life->mPending = 0.3f;
         }},
        {"a named container's flags",
         [&](tCharacter& c) {
             // The flag sits outside the base container, so a step that looked at the base alone
             // would miss it.
             c.mAbility->getContents("Named", 5)->mFlagsA |= cChrAbilityContents::FLAG_NO_HP_ROUND;
             for (iChrLife* life : lives(c)) *life->mpHp = 0.5f;
         }},
        {"a part among hit volumes",
         [&](tCharacter& c) {
             c.mStatus->mRegenMode = 1;
             c.mDamage->mSinceHitTaken = 1000.0f;
             for (iChrLife* life : lives(c)) *life->mpHp = 50.0f;
             c.mHitList.push_back(
                 std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vx::Vec3(7.0f, 8.0f, 9.0f)), 10.0f));
             // The world position is written by hand because no step in this test computes it. It
             // differs from the centre at (4, 5, 6), so a wrong source for the arm's position
             // shows.
             c.mHitList.back()->mWorldPosition = Vx::Vec3(7.0f, 8.0f, 9.0f);
             c.mHitList.back()->mpLife = lives(c)[1];
         }},
    };
    for (const CASE& test : cases) {
        SCOPED_TRACE(test.mName);
        tCharacter& byStatus = plain();
        tCharacter& byLife = plain();
        for (tCharacter* c : {&byStatus, &byLife}) {
            c->mCenter = Vx::Vec3(4.0f, 5.0f, 6.0f);
            // The parts come before the setup, which reaches them by index 1 and 2.
            c->mStatus->getParts("Arm", 1);
            c->mStatus->getParts("Head", 2);
            test.mSetup(*c);
        }
        for (int frame = 0; frame < 3; ++frame) {
            for (tCharacter* c : {&byStatus, &byLife}) {
                // Done to both characters before either is stepped, so they enter each frame with
                // equal amounts.
                for (iChrLife* life : lives(*c)) life->mPending -= 0.1f;
            }
            byStatus.mStatus->update();
            // Decided once, before any life of the character has changed, and then handed to each
            // of them.
            const bool fill = byLife.mStatus->shouldFill();
            // Parts go before the main life because they may forward damage to it. In another
            // order a forwarded share would reach the main life in a different frame than it does
            // through the status.
            for (size_t i = 1; i < lives(byLife).size(); ++i) lives(byLife)[i]->update(byLife, fill);
            lives(byLife)[0]->update(byLife, fill);
            for (size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(i);
                const iChrLife& a = *lives(byStatus)[i];
                const iChrLife& b = *lives(byLife)[i];
                // Compared exactly and not within a tolerance, as a small difference would grow
                // over the frames.
                EXPECT_EQ(a.getHp(), b.getHp());
                EXPECT_EQ(a.mPending, b.mPending);
                EXPECT_EQ(a.mFlags, b.mFlags);
                EXPECT_EQ(a.mHpCap, b.mHpCap);
                EXPECT_EQ(a.mGaugeHp, b.mGaugeHp);
                EXPECT_EQ(a.mGaugeWait, b.mGaugeWait);
                EXPECT_EQ(a.mPosition.x, b.mPosition.x);
                EXPECT_EQ(a.mPosition.y, b.mPosition.y);
                EXPECT_EQ(a.mPosition.z, b.mPosition.z);
            }
        }
    }
}

TEST_F(LifeStatusTest, NearestPartTakesTheLargerShapeAtEqualDistance) {
    tCharacter& c = plain();
    cChrStatus& status = *c.mStatus;
    EXPECT_EQ(status.findNearestPart(Vx::Vec3()), c.getMainLife()) << "no parts";
    cChrLifeParts& small = *status.getParts("Small", 0);
    cChrLifeParts& large = *status.getParts("Large", 0);
    // The character's list owns the volume through a unique_ptr, so the returned pointer stays
    // good while the list grows.
    const auto add = [&c](const Vx::Vec3& at, float radius, iChrLife* life) {
        c.mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(at), radius));
        c.mHitList.back()->mpLife = life;
        return c.mHitList.back().get();
    };
    // Both centres are 50 from the origin, so the radius decides there: 9 wins over 5. From x -10
    // the distances are 40 and 60, and the smaller sphere wins by being nearer.
    add(Vx::Vec3(-50.0f, 0.0f, 0.0f), 5.0f, &small);
    add(Vx::Vec3(50.0f, 0.0f, 0.0f), 9.0f, &large);
    // Lies 10 from the probe at y 190 and is clearly the nearest there, so the main life is
    // returned because this volume has no life and not because the search found nothing.
    iChrCollision* unbound = add(Vx::Vec3(0.0f, 200.0f, 0.0f), 5.0f, nullptr);
    EXPECT_EQ(status.findNearestPart(Vx::Vec3()), &large);
    EXPECT_EQ(status.findNearestPart(Vx::Vec3(-10.0f, 0.0f, 0.0f)), &small);
    EXPECT_EQ(status.findNearestPart(Vx::Vec3(0.0f, 190.0f, 0.0f)), c.getMainLife())
        << "a volume without a life";
    large.mFlags &= ~iChrLife::FLAG_TAKES_HITS_2;
    EXPECT_EQ(status.findNearestPart(Vx::Vec3()), &small) << "a life that takes no hits is passed";
    // The volume is switched off and the last life that takes hits is dead, which leaves no
    // candidate at all.
    unbound->mFlags |= iChrCollision::FLAG_DISABLED;
    small.mFlags |= iChrLife::FLAG_DEAD;
    EXPECT_EQ(status.findNearestPart(Vx::Vec3()), c.getMainLife()) << "nothing left: the main life";
}

// The expected numbers are the body's values scaled by two neighbouring rows. At level 95 the
// factors are P = 9.5 and A = 9.5, so the attack is 2 * 9.5 * 9.5 = 180.5, the defence 3 * 9.5 =
// 28.5 and the amber 1425 / 150 = 9.5, each cut to a whole number.
TEST_F(LifeStatusTest, ParametersFromTheBodyAndTheLevelTable) {
    oneBody();
    const std::vector<ROW> rows = tenRows();
    struct CASE {
        const char* mName;
        std::function<void(cChrStatus&)> mSetup;
        uint16_t mLevel;
        uint32_t mHpMax;
        uint16_t mAttack;
        uint16_t mDefense;
        uint32_t mKohaku;
        uint8_t mSlash;
    };
    // Returns a setup function. Level mode 1 takes the value as the level itself, while the stage
    // test uses mode 0, where it is an offset.
    const auto level = [](int16_t value) {
        return [value](cChrStatus& s) {
            s.getOverride().mLevelMode = 1;
            s.getOverride().mLevel = value;
        };
    };
    // Level 10 (no record): rows 0 and 1 at 0, P = 1, A = 1, N = 150.
    const CASE cases[] = {
        {"no record: level 10", [](cChrStatus&) {}, 10, 100, 2, 3, 1, 80},
        {"level 95: rows 8 and 9 at 0.5", level(95), 95, 950, 180, 28, 9, 80},
        {"level 200: the last row twice", level(200), 200, 1000, 200, 30, 10, 80},
        {"absolute values",
         [level](cChrStatus& s) {
             level(10)(s);
             // With these flags the HP, attack and defence below replace the computed values.
             // Amber is not set here and keeps the body's 1.
             s.getOverride().mFlags = 0x0F;
             s.getOverride().mArmor = 40;
             s.getOverride().mHp = 777;
             s.getOverride().mAttack = 55;
             s.getOverride().mDefense = 66;
         },
         10, 777, 55, 66, 1, 80},
        {"percent values and attack-type codes",
         [level](cChrStatus& s) {
             level(10)(s);
             // Without the flags the numbers are percentages of the computed values: 50 of HP 100
             // gives 50, 300 of attack 2 gives 6, 200 of defence 3 gives 6 and 500 of amber 1
             // gives 5.
             s.getOverride().mHp = 50;
             s.getOverride().mAttack = 300;
             s.getOverride().mDefense = 200;
             s.getOverride().mKohaku = 500;
             // The code 2 stands for 200 percent and takes the place of the body's 80 for slashes.
             s.getOverride().mAttackTypes[0] = 2;
         },
         10, 50, 6, 6, 5, 200},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = plain(1);
        cChrStatus& status = *character.mStatus;
        // Each case must start without an override and at level 0, since a level of 0 is what
        // makes the call fill the HP.
        status.mOverride.reset();
        status.mLevel = 0;
        c.mSetup(status);
        status.applyParameters(rows);
        EXPECT_EQ(status.mLevel, c.mLevel);
        EXPECT_EQ(character.getMainLife()->getHpMax(), c.mHpMax);
        EXPECT_EQ(character.getMainLife()->getHp(), static_cast<float>(c.mHpMax))
            << "level 0 before: full HP";
        EXPECT_EQ(status.getAttack(), c.mAttack);
        EXPECT_EQ(status.getDefense(0), c.mDefense);
        // The half is cut to a whole number as well: 3 gives 1 and 28 gives 14.
        EXPECT_EQ(status.getDefense(3), static_cast<uint16_t>(c.mDefense / 2)) << "half as magic defence";
        EXPECT_EQ(character.getMainLife()->mKohaku, c.mKohaku);
        EXPECT_EQ(status.mDamagePercents[cChrStatus::DAMAGE_SLASH], c.mSlash);
        EXPECT_EQ(status.mDamagePercents[cChrStatus::DAMAGE_ELEMENT_FIRE], 120);
        EXPECT_EQ(status.mArmorMax, 40);
        EXPECT_EQ(status.mArmor, 40.0f);
    }

    // A later call keeps the HP ratio.
    tCharacter& character = plain(1);
    cChrStatus& status = *character.mStatus;
    status.mLevel = 0;
    status.applyParameters(rows);
    // A quarter of the HP of 100 has to stay a quarter at the new maximum: 0.25 * 950 = 237.5.
    character.getMainLife()->setHp(25.0f);
    level(95)(status);
    status.applyParameters(rows);
    EXPECT_EQ(character.getMainLife()->getHpMax(), 950u);
    EXPECT_FLOAT_EQ(character.getMainLife()->getHp(), 237.5f);

    // An empty table: factors 1, no amber, one warning.
    mark();
    // The override still asks for level 95, but with no rows to read the HP and attack fall back
    // to those of factor 1.
    status.applyParameters({});
    EXPECT_EQ(countInLog("the level table is empty"), 1u);
    EXPECT_EQ(character.getMainLife()->getHpMax(), 100u);
    EXPECT_EQ(status.getAttack(), 2);
    EXPECT_EQ(character.getMainLife()->mKohaku, 0u);

    // The player's numbers are her own.
    tPlayer& player = heroine();
    player.mStatus->mAttack = 7;
    player.mStatus->applyParameters(rows);
    EXPECT_EQ(player.mStatus->mAttack, 7);
}

// Level mode 0 takes the stage's level and adds the override as an offset, here -5. The stage
// entry, the game state and the rice level are brought in one after another.
TEST_F(LifeStatusTest, TheStageEnemyLevelWithAndWithoutTheRiceLevel) {
    const std::vector<ROW> rows = tenRows();
    addStage(GroundShapes());
    tBg* stage = mStages->getCurrentTask();
    ASSERT_NE(stage, nullptr);
    tCharacter& c = plain(1);
    cChrStatus& status = *c.mStatus;
    status.getOverride().mLevelMode = 0;
    status.getOverride().mLevel = -5;
    status.applyParameters(rows);
    EXPECT_EQ(status.mLevel, 0) << "no entry: 0 plus the offset, at least 0";

    // The entry holds 30 for the day and 60 for the night. With no game state to ask for the hour
    // the day value counts: 30 - 5 = 25.
    mStages->setEnemyLevel(stage->getId(), cBgEnemyLevel(30, 60, 0));
    status.applyParameters(rows);
    EXPECT_EQ(status.mLevel, 25) << "daytime without a game state";

    mSpec = std::make_unique<sSpec>();
    // The hour comes from the new game state, so the test reads it and accepts the level that
    // belongs to it.
    const bool day = mSpec->getDate()->isDaytime();
    // Repeats the sum for the rice level, with the fraction cut off before the offset is added.
    const int32_t rice = static_cast<int32_t>((mSpec->getTanbo()->calcIneLevel() + 1.0f) * 10.0f);
    status.applyParameters(rows);
    EXPECT_EQ(status.mLevel, (day ? 30 : 60) - 5);
    mStages->setEnemyLevel(stage->getId(), cBgEnemyLevel(30, 60, cBgEnemyLevel::FLAG_RELATIVE));
    status.applyParameters(rows);
    EXPECT_EQ(status.mLevel, (day ? 30 : 60) + rice - 5);
}

TEST_F(LifeStatusTest, TheReviveEnchantmentFiresOnceAndRestoreLifeReadiesIt) {
    tPlayer& p = heroine();
    cSpecCharacter& record = *mSpec->getCharacter();
    iChrLife& life = *p.getMainLife();
    ASSERT_EQ(life.mpHp, &record.mHp) << "the player's HP is her record's";
    // Lives on the test's stack and is entered in the record by address, so it has to stay in
    // scope while the character is stepped.
    cEnchantDatabase revive("Revive", 0);
    revive.mCode = 0x1BA24F49u;
    record.mActiveEnchants.push_back({&revive, 50, 0});
    const float max = static_cast<float>(record.calcHpMax());
    record.mHp = 10.0f;

    // Takes 30 from an HP of 10, which would kill. The enchantment's value of 50 brings her back
    // at half of the maximum instead.
    life.addHp(-30.0f);
    step(p);
    EXPECT_FLOAT_EQ(record.mHp, max * 0.5f);
    EXPECT_FALSE(life.isDead());
    EXPECT_EQ(p.mStatus->mReviveUsed, 1);
    EXPECT_EQ(p.mActionRequest.mKind, 3);
    EXPECT_EQ(p.mActionRequest.mAction, 30);
    EXPECT_EQ(p.mInvincibleTime, 150.0f);
    EXPECT_EQ(mGame->mTime.mHitStopScale, 1.0f) << "the stop takes effect with the clock's next frame";
    mGame->mTime.update(1.0f);
    mGame->mTime.update(1.0f);
    EXPECT_EQ(mGame->mTime.mHitStopScale, 0.0f);

    // Once only.
    life.addHp(-max);
    step(p);
    EXPECT_TRUE(life.isDead());
    EXPECT_TRUE(p.getFlagWord(0) & C::CHR_FLAG_DEAD);

    // Leaves the armour, the death mark and the WP in a state that restoreLife has to put right,
    // so each check after the call can fail.
    p.mStatus->mArmorMax = 30;
    p.mSysFlag |= C::SYS_FLAG_DEATH_DONE;
    mSpec->getCharacter()->mWp = 0.0f;
    p.restoreLife();
    EXPECT_FALSE(life.isDead());
    EXPECT_FALSE(p.getFlagWord(0) & C::CHR_FLAG_DEAD);
    EXPECT_FALSE(p.mSysFlag & C::SYS_FLAG_DEATH_DONE);
    EXPECT_EQ(record.mHp, max);
    EXPECT_EQ(p.mStatus->mArmor, 30.0f);
    EXPECT_EQ(record.mWp, static_cast<float>(record.calcWpMax()));
    // The used mark is cleared, so the enchantment is ready for the next death.
    EXPECT_EQ(p.mStatus->mReviveUsed, 0);
}

// WP returns when both the general idle time of 120 and the delay of each skill have passed. The
// numbers for skill 3 fit a limit of 120 plus its delay: 200 elapsed is too short for 120 + 90 and
// just enough for 120 + 80.
TEST_F(LifeStatusTest, ThePlayersWpRefillsAfterItsIdleTime) {
    tPlayer& p = heroine();
    cSpecCharacter& record = *mSpec->getCharacter();
    ASSERT_NE(p.mStatus->mWp, nullptr);
    record.mWp = 10.0f;
    p.mWpIdleTime = 119.0f;
    step(p);
    EXPECT_EQ(record.mWp, 10.0f) << "spent too recently";
    p.mWpIdleTime = 120.0f;
    p.mSkillUse[3].mElapsed = 200.0f;
    p.mSkillUse[3].mDelay = 90;
    step(p);
    EXPECT_EQ(record.mWp, 10.0f) << "a skill's own delay";
    p.mSkillUse[3].mDelay = 80;
    step(p, 10);
    // Ten steps add about 2.381, so a step gives about 0.238 WP.
    EXPECT_NEAR(record.mWp, 12.3809524f, 1e-4f);
    // A step's 0.238 is more than the 0.1 missing, so the sum would go over the maximum without
    // the clamp.
    record.mWp = static_cast<float>(record.calcWpMax()) - 0.1f;
    step(p);
    EXPECT_EQ(record.mWp, static_cast<float>(record.calcWpMax())) << "clamped at the maximum";
}

TEST_F(LifeStatusTest, DamageOfTheWholeHpKillsThroughTheFrame) {
    tCharacter& c = plain();
    c.getMainLife()->addHp(-100.0f);
    // Goes through the character's own frame function and not through step(), which shows that the
    // frame reaches the status update.
    c.updateC();
    EXPECT_TRUE(c.getFlagWord(0) & C::CHR_FLAG_DEAD);
}

// The status steps every life of every character each frame: what one step touches of a life
// lies on the life's first cache line, and the status's own update fields on the line before
// the main life. A field added among them would spill onto a second line.
TEST(LifeLayoutTest, TheStepFieldsShareOneCacheLine) {
    // The checks below measure offsets from the start of an object. They speak of cache lines only
    // as long as that start lies on a 64 byte boundary.
    static_assert(alignof(iChrLife) == 64 && alignof(cChrStatus) == 64);
    cChrStatus status;
    cChrLifeParts& part = *status.getParts("Arm", 1);
    // The whole field has to fit between from and from + 64. An 8 byte field at offset 60 would
    // end at 68 and fail.
    const auto within = [](const void* object, const auto& field, size_t from) {
        const auto offset = static_cast<size_t>(reinterpret_cast<const char*>(&field) -
                                                reinterpret_cast<const char*>(object));
        return offset >= from && offset + sizeof(field) <= from + 64;
    };
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&part) % 64, 0u);
    for (const iChrLife* life :
         {static_cast<const iChrLife*>(&part), static_cast<const iChrLife*>(&status.mMain)}) {
        EXPECT_TRUE(within(life, life->mpOwner, 0));
        EXPECT_TRUE(within(life, life->mpHp, 0));
        EXPECT_TRUE(within(life, life->mFlags, 0));
        EXPECT_TRUE(within(life, life->mPending, 0));
        EXPECT_TRUE(within(life, life->mHpCap, 0));
        EXPECT_TRUE(within(life, life->mGaugeHp, 0));
        EXPECT_TRUE(within(life, life->mGaugeWait, 0));
        EXPECT_TRUE(within(life, life->mHp, 0));
        EXPECT_TRUE(within(life, life->mPosition, 0));
        EXPECT_TRUE(within(life, life->mTransferRate, 0));
    }
    EXPECT_TRUE(within(&status, status.mpOwner, 0));
    EXPECT_TRUE(within(&status, status.mpAbility, 0));
    EXPECT_TRUE(within(&status, status.mLives, 0));
    EXPECT_TRUE(within(&status, status.mRegenMode, 0));
    EXPECT_TRUE(within(&status, status.mRegenRate, 0));
    EXPECT_TRUE(within(&status, status.mRegenDelay, 0));
    EXPECT_TRUE(within(&status, status.mArmorMax, 0));
    EXPECT_TRUE(within(&status, status.mWp, 0));
    // The main life begins exactly one line in, so the status's own fields have 64 bytes and no
    // more.
    EXPECT_EQ(reinterpret_cast<const char*>(&status.mMain) - reinterpret_cast<const char*>(&status), 64);
    // A character holds its status, so reaching it from the character is no load of its own.
    const auto character = std::make_unique<tCharacter>();
    const auto* const bytes = reinterpret_cast<const char*>(character.get());
    const auto* const held = reinterpret_cast<const char*>(character->mStatus.get());
    // The status lies within the character's own bytes, although it is reached through a handle
    // with get() as a heap object would be.
    EXPECT_TRUE(held >= bytes && held + sizeof(cChrStatus) <= bytes + sizeof(tCharacter));
    EXPECT_EQ(character->mStatus->mpOwner, character.get());
    // It reaches the abilities without the character: they are the character's, and a status
    // made later for the character takes them too.
    EXPECT_EQ(character->mStatus->mpAbility, character->mAbility.get());
    // A status built for the character by itself finds the same abilities, while the one built
    // without a character has none.
    EXPECT_EQ(cChrStatus(character.get()).mpAbility, character->mAbility.get());
    EXPECT_EQ(status.mpAbility, nullptr);
    // The lives list holds the main life and two parts without a line of its own, and the
    // parts follow the main life in one block.
    status.getParts("Head", 2);
    ASSERT_EQ(status.mLives.size(), 3u);
    // Checks the elements and not just the list object: the pointers themselves lie in the
    // status's first line, up to the third one.
    EXPECT_TRUE(within(&status, *status.mLives.data(), 0));
    EXPECT_TRUE(within(&status, status.mLives.data()[2], 0));
    EXPECT_EQ(status.getLife(1), &status.mPartSlots[0].mPart);
    EXPECT_EQ(status.getLife(2), &status.mPartSlots[1].mPart);
    // The first part starts right where the main life's core ends, with no gap between them.
    EXPECT_EQ(reinterpret_cast<const char*>(&part) - reinterpret_cast<const char*>(&status.mMain),
              static_cast<ptrdiff_t>(sizeof(cChrLifeCore)));

    // The frame's fold over the ability containers reads the list and the base's words and
    // buffs from the ability's first line.
    static_assert(alignof(cChrAbility) == 64);
    cChrAbility ability;
    EXPECT_TRUE(within(&ability, ability.mNamed, 0));
    EXPECT_TRUE(within(&ability, ability.mBase.mFlagsA, 0));
    EXPECT_TRUE(within(&ability, ability.mBase.mFlagsB, 0));
    EXPECT_TRUE(within(&ability, ability.mBase.mEnabled, 0));
    // Of the buff list the walk reads its first two words (where it starts and ends).
    const auto buffs = static_cast<size_t>(reinterpret_cast<const char*>(&ability.mBase.mBuffs) -
                                           reinterpret_cast<const char*>(&ability));
    // Two pointers from the start of the list must end by byte 64, so with 8 byte pointers the
    // list may start at offset 48 at the latest. The rest of it may lie on the next line.
    EXPECT_LE(buffs + 2 * sizeof(void*), 64u);
}

}  // namespace
}  // namespace yoha::test
