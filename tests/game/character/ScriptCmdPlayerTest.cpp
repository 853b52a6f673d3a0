// Command group 48 on the player and the heroine's forms, and command group 50 (AI, work
// values, platoons, crowds and the Omizuchi draws), on the fixture characters; a platoon
// script forming its crowd under the frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "GroupScriptRunner.h"
#include "PlayerWorld.h"
#include "character/cChrAccessory.h"
#include "character/cChrAi.h"
#include "character/cChrCrowd.h"
#include "character/cChrPlatoon.h"
#include "character/cChrStatus.h"
#include "character/tYoruneFarm.h"
#include "character/tYoruneHunt.h"
#include "heroine/species/cOmizuchiExPlatoon.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "quest/iRTTicket.h"
#include "script/VxsAssembler.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Fixture for the group 48 tests on the player, both heroine forms and plain enemies. It adds a
// way to list an attack skill and owns the database entries behind those skills.
class PlayerCommandTest : public GroupScriptRunner<PlayerWorld> {
protected:
    void TearDown() override {
        // The base teardown runs first because the skills in the item database were built from raw
        // pointers into mSkillEntries. Clearing the entries earlier would leave those skills
        // pointing at freed memory while the world is taken down.
        GroupScriptRunner<PlayerWorld>::TearDown();
        mSkillEntries.clear();
    }
    tYoruneFarm& farmer() {
        auto* made = dynamic_cast<tYoruneFarm*>(&heroine(1));
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // An attack skill of the name that the item database lists.
    void addSkill(const char* name) {
        auto entry = std::make_unique<cSkillAttackDatabase>(name, 0);
        // The skill gets the raw pointer before the entry is moved into mSkillEntries. Moving a
        // unique_ptr leaves the object at its address, so the pointer stays valid even when the
        // vector grows.
        mSpec->getDb()->mSkills.push_back(std::make_unique<cSkillAttack>(entry.get(), 0));
        mSkillEntries.push_back(std::move(entry));
    }
    // Owns the entries that addSkill hands to the skills as raw pointers; they have to outlive
    // those skills.
    std::vector<std::unique_ptr<cSkillAttackDatabase>> mSkillEntries;
};

TEST_F(PlayerCommandTest, RunTimeRateAndMotionSpeed) {
    tPlayer& hero = heroine();
    tCharacter* fox = enemy("Fox");
    hero.mRunTime = 135.0f;
    hero.mMoveKind = tPlayer::MOVE_SPRINT;
    EXPECT_EQ(regFloat(on(&hero, "48.2 r10"), 6), 1.0);
    EXPECT_EQ(reg(on(&hero, "48.1 r10"), 6), 2u);
    // The rate is not stored itself: writing 0.5 puts 45 into mRunTime, and 48.2 works the rate
    // back out of that field. The 135 set above reads as the full rate, 1.0.
    on(&hero, "48.3 r10, #0.5");
    EXPECT_EQ(hero.mRunTime, 45.0f);
    EXPECT_EQ(regFloat(on(&hero, "48.2 r10"), 6), 0.5);
    // Colour 0's run motion speed runs from 1 to 2.
    EXPECT_FLOAT_EQ(static_cast<float>(regFloat(on(&hero, "48.4 r10"), 6)), 1.5f);
    EXPECT_EQ(reg(on(&hero, "48.0 r10"), 3), 1u);

    // A non-player answers 0 (1.0 for the motion speed) and keeps its fields.
    EXPECT_EQ(reg(on(fox, "48.0 r10"), 3), 0u);
    EXPECT_EQ(regFloat(on(fox, "48.2 r10"), 6), 0.0);
    EXPECT_EQ(regFloat(on(fox, "48.4 r10"), 6), 1.0);
    EXPECT_EQ(reg(on(fox, "48.1 r10"), 6), 0u);

    // Command 6 sets the player's work kind from its low 8 bits.
    run("48.6 #0x105");
    // 0x105 & 0xFF = 5. The command takes no handle and still reaches the heroine, unlike 48.5,
    // which reads the work kind of the character in r10.
    EXPECT_EQ(hero.mAct, 5u);
    EXPECT_EQ(reg(on(&hero, "48.5 r10"), 6), 5u);
}

// Command 56 tells the travel tickets of a debuff on the live character; a handle that is no
// live character tells nothing.
TEST_F(PlayerCommandTest, ADebuffReachesTheEnemyTickets) {
    tCharacter* fox = enemy("Fox");
    std::vector<const tCharacter*> debuffed;
    mSpec->getEvent()->mDispatchHook = [&debuffed](const iRTTicketMessage& message) {
        // The kind is checked before the cast because the hook receives the other messages too,
        // and the static_cast holds only for a debuff message.
        if (message.getKind() == iRTTicketMessage::KIND_ENEMY_DEBUFF)
            debuffed.push_back(static_cast<const cRTTicketEnemyDebuff::cMessage&>(message).mpEnemy);
    };
    on(fox, "48.56 r10, #3");
    run("48.56 #0, #3");
    // The hook refers to the local vector, so it is removed before the vector goes out of scope; a
    // later dispatch would otherwise write into a dead object.
    mSpec->getEvent()->mDispatchHook = nullptr;
    EXPECT_EQ(debuffed, std::vector<const tCharacter*>{fox});
}

// The steps build on each other, so their order matters. Kind 3 drives bit 0 and kind 4 bit 1, and
// a nonzero value such as 7 sets just that one bit: 1, then 3. Kind 5 changes neither bit, whether
// given 1 or 0. Clearing kind 3 leaves 2, and clearing kind 4 leaves 0.
TEST_F(PlayerCommandTest, RestrictionBitsByKind) {
    tPlayer& hero = heroine();
    const struct {
        const char* mLine;
        uint32_t mExpected;
    } steps[] = {{"48.8 r10, #3, #1", 1u}, {"48.8 r10, #4, #7", 3u}, {"48.8 r10, #5, #1", 3u},
                 {"48.8 r10, #5, #0", 3u}, {"48.8 r10, #3, #0", 2u}, {"48.8 r10, #4, #0", 0u}};
    for (const auto& step : steps) {
        on(&hero, step.mLine);
        EXPECT_EQ(hero.mHeadHideRequest, step.mExpected) << step.mLine;
    }
}

TEST_F(PlayerCommandTest, WeaponSetOfANonPlayerShowsItsAccessoriesBySlot) {
    tCharacter* fox = enemy("Fox");
    cChrAccessory* slots[4] = {fox->getAccessory(1), fox->getAccessory(2), fox->getAccessory(3), fox->getAccessory(5)};
    for (cChrAccessory* a : slots) ASSERT_NE(a, nullptr);
    // Only the low byte picks the set: 0x101 acts as set 1, showing accessory 3 and hiding 1 and
    // 2, while 0x100 below acts as set 0 and does the reverse. A plain nonzero test would treat
    // both words alike.
    on(fox, "48.7 r10, $0x101");
    EXPECT_EQ(slots[0]->mbVisible, 0u);
    EXPECT_EQ(slots[1]->mbVisible, 0u);
    EXPECT_EQ(slots[2]->mbVisible, 1u);
    on(fox, "48.7 r10, $0x100");
    EXPECT_EQ(slots[0]->mbVisible, 1u);
    EXPECT_EQ(slots[1]->mbVisible, 1u);
    EXPECT_EQ(slots[2]->mbVisible, 0u);
    EXPECT_EQ(slots[3]->mbVisible, 1u) << "a head slot is no weapon";
}

TEST_F(PlayerCommandTest, SkillWatchersAndTheirIds) {
    tPlayer& hero = heroine();
    addSkill("Spin");
    // Tried while the list is still empty, so a watcher made by mistake for id 0 would show up.
    on(&hero, "48.13 r10, #0, \"Spin\"");
    EXPECT_TRUE(hero.mSkillWatchers.empty()) << "id 0 makes no watcher";
    on(&hero, "48.12 r10, \"Unknown\"");
    EXPECT_TRUE(hero.mSkillWatchers.empty()) << "no such skill";
    on(&hero, "48.12 r10, \"Spin\"");
    ASSERT_EQ(hero.mSkillWatchers.size(), 1u);
    // The skill already has a watcher from 48.12, so these calls add their ids to it instead of
    // making another. The ids 7, 7, 9 end up as {7, 9}: a repeated id is dropped and the order of
    // arrival is kept.
    on(&hero, "48.13 r10, #7, \"Spin\"");
    on(&hero, "48.13 r10, #7, \"Spin\"");
    on(&hero, "48.13 r10, #9, \"Spin\"");
    ASSERT_EQ(hero.mSkillWatchers.size(), 1u);
    EXPECT_EQ(hero.mSkillWatchers[0].mShots, (std::vector<uint32_t>{7, 9}));
}

TEST_F(PlayerCommandTest, PendingWpMovesIntoTheGauge) {
    tPlayer& hero = heroine();
    const float max = static_cast<float>(spec().calcWpMax());
    ASSERT_GT(max, 10.0f);
    // Starting 15 below the maximum leaves room for the whole refund of 10, which ends at max - 5
    // and empties mWpRefund. The second refund of 100 would reach max + 95 and so has to be cut
    // off.
    spec().mWp = max - 15.0f;
    hero.mWpRefund = 10.0f;
    on(&hero, "48.15 r10");
    EXPECT_EQ(spec().mWp, max - 5.0f);
    EXPECT_EQ(hero.mWpRefund, 0.0f);
    hero.mWpRefund = 100.0f;
    on(&hero, "48.15 r10");
    EXPECT_EQ(spec().mWp, max) << "clamped to the maximum";
}

// Both forms are live at once, and each query is put to both, so an answer that ignored the handle
// would fail on one of them. Only the hunting form has a cloth for 48.11 to return; the farming
// form and an enemy answer 0.
TEST_F(PlayerCommandTest, HeroineFormsAndTheirHagoromo) {
    tPlayer& hunter = heroine(0);
    tYoruneFarm& farm = farmer();
    tCharacter* fox = enemy("Fox");
    EXPECT_EQ(reg(on(&hunter, "48.57 r10"), 3), 1u);
    EXPECT_EQ(reg(on(&farm, "48.57 r10"), 3), 0u);
    EXPECT_EQ(reg(on(&farm, "48.61 r10"), 3), 1u);
    EXPECT_EQ(reg(on(&hunter, "48.61 r10"), 3), 0u);
    EXPECT_EQ(reg(on(&hunter, "48.11 r10"), 6), handle(hunter.getRizavodi()));
    EXPECT_EQ(reg(on(&farm, "48.11 r10"), 6), 0u);
    EXPECT_EQ(reg(on(fox, "48.11 r10"), 6), 0u);
    EXPECT_EQ(regFloat(on(fox, "48.59 r10"), 6), 0.0) << "not the hunting heroine";
}

TEST_F(PlayerCommandTest, FarmingHeroineCountersAndWorkSettings) {
    tPlayer& hunter = heroine(0);
    tYoruneFarm& farm = farmer();
    // 255 is the "none" answer of 48.65, given both for a character that is not the farming
    // heroine and for an index past the table. 48.67 answers 0 in the first case.
    EXPECT_EQ(reg(on(&hunter, "48.65 r10, #0"), 6), 255u);
    EXPECT_EQ(reg(on(&hunter, "48.67 r10"), 6), 0u);

    // The stored value is cut to its low 8 bits, 0x107 becoming 7. The read below cuts its index
    // the same way, 0x102 becoming 2, and so finds the same byte.
    on(&farm, "48.66 r10, #2, #0x107");
    EXPECT_EQ(farm.mSoilPhase[2], 7u);
    EXPECT_EQ(reg(on(&farm, "48.65 r10, #0x102"), 6), 7u) << "the index's low 8 bits";
    on(&farm, "48.68 r10, #3");
    EXPECT_EQ(farm.mCarryManure, 3u);
    EXPECT_EQ(reg(on(&farm, "48.67 r10"), 6), 3u);
    EXPECT_EQ(reg(on(&farm, "48.65 r10, #3"), 6), 3u) << "byte 3 is the one 67 and 68 use";
    // An index past the table reads as none and writes nothing.
    EXPECT_EQ(reg(on(&farm, "48.65 r10, #4"), 6), 255u);
    // Byte 3 is the last one in range, so it is read again to show that a write far past the table
    // did not land on it.
    on(&farm, "48.66 r10, #200, #1");
    EXPECT_EQ(farm.mCarryManure, 3u);
    on(&hunter, "48.66 r10, #0, #1");

    EXPECT_EQ(reg(on(&farm, "48.62 r10, \"Count\""), 6), 0u);
    on(&farm, "48.63 r10, #12, \"Count\"");
    // A named count that was never set reads as 0. Once set, 48.62 puts it in both register 6 and
    // register 3, so a script can use it as a number or branch on it.
    tScriptCmd& s = on(&farm, "48.62 r10, \"Count\"");
    EXPECT_EQ(reg(s, 6), 12u);
    EXPECT_EQ(reg(s, 3), 12u);
    // The hunting form has no such counts: the write is dropped and the read after it still gives
    // 0.
    on(&hunter, "48.63 r10, #5, \"Count\"");
    EXPECT_EQ(reg(on(&hunter, "48.62 r10, \"Count\""), 6), 0u);
    EXPECT_EQ(reg(on(&farm, "48.70 r10"), 3), 0u) << "no rack targeted";
    // Rack 0 is a real target, so "no rack" has to be some value other than 0; a plain test for
    // nonzero would fail here.
    farm.mTargetRack = 0;
    EXPECT_EQ(reg(on(&farm, "48.70 r10"), 3), 1u);
}

TEST_F(PlayerCommandTest, DarkRowsAreClampedToTheTable) {
    const struct {
        const char* mLine;
        int64_t mExpected;
    } cases[] = {{"48.72 #7", 100},  {"48.72 #-1", 300}, {"48.72 #1", 32},
                 {"48.73 #0", 55},   {"48.73 #1", -3},   {"48.73 #99", 40}};
    // The register comes back unsigned, so it is cast to a signed type before the compare; row 1
    // of 48.73 holds -3. Row -1 of 48.72 gives 300 and row 7 gives 100, so a negative row goes to
    // the low end and is not taken as a huge one.
    for (const auto& c : cases) EXPECT_EQ(static_cast<int64_t>(reg(run(c.mLine), 6)), c.mExpected) << c.mLine;
}

TEST_F(PlayerCommandTest, TimeScales) {
    tCharacter* fox = enemy("Fox");
    EXPECT_EQ(regFloat(on(fox, "48.53 r10"), 6), 1.0);
    on(fox, "48.54 r10, #0.25");
    EXPECT_EQ(fox->mSpeed, 0.25f);
    EXPECT_EQ(regFloat(on(fox, "48.53 r10"), 6), 0.25);
    // Still 1.0 after mSpeed became 0.25, so 48.55 reads a different scale from 48.53.
    EXPECT_EQ(regFloat(on(fox, "48.55 r10"), 6), 1.0);
    // A handle of no live character only moves on.
    EXPECT_EQ(regFloat(run("48.53 r10", {{10, handle(fox) + 8}}), 6), 0.0);
}

// Fixture for the group 50 tests, which need characters that are sure to have an AI.
class AiCommandTest : public GroupScriptRunner<PlayerWorld> {
protected:
    tCharacter& withAi(tCharacter* chr) {
        EXPECT_NE(chr, nullptr);
        // An AI the character already has is kept, so calling this twice does not throw away its
        // state.
        if (!chr->mAi) chr->mAi = std::make_unique<cChrAi>(chr);
        return *chr;
    }
};

TEST_F(AiCommandTest, AiFieldsAndWorkValues) {
    tCharacter& fox = withAi(enemy("Fox"));
    cChrAi& ai = *fox.mAi;
    // Only the low 8 bits are kept: 0x1FF reads back as 255.
    on(&fox, "50.1 r10, #0x1FF");
    EXPECT_EQ(reg(on(&fox, "50.0 r10"), 6), 255u);
    // The argument is the reverse of the flag: 0 stops the AI by setting FLAG_SCRIPT_STOPPED, and
    // 1 clears it.
    on(&fox, "50.2 r10, #0");
    EXPECT_TRUE(ai.mFlags & cChrAi::FLAG_SCRIPT_STOPPED);
    on(&fox, "50.2 r10, #1");
    EXPECT_FALSE(ai.mFlags & cChrAi::FLAG_SCRIPT_STOPPED);
    on(&fox, "50.3 r10, #0x30");
    // 50.3 adds bits and 50.4 takes them away: 0x30 without 0x10 leaves 0x20.
    on(&fox, "50.4 r10, #0x10");
    EXPECT_EQ(ai.mButtons, 0x20u);
    on(&fox, "50.5 r10, \"Spin\"");
    EXPECT_EQ(ai.mSkillId, Vx::hashString("Spin"));

    // A value made by an add or a multiply holds the operand once.
    const struct {
        const char* mLine;
        const char* mRead;
        double mExpected;
    } steps[] = {{"50.13 r10, #5, \"A\"", "50.9 r10, \"A\"", 5},      {"50.13 r10, #5, \"A\"", "50.9 r10, \"A\"", 10},
                 {"50.15 r10, #3, \"A\"", "50.9 r10, \"A\"", 30},     {"50.11 r10, #-2, \"A\"", "50.9 r10, \"A\"", -2},
                 {"50.15 r10, #4, \"B\"", "50.9 r10, \"B\"", 4},      {"50.14 r10, #1.5, \"F\"", "50.10 r10, \"F\"", 1.5},
                 {"50.16 r10, #2.0, \"F\"", "50.10 r10, \"F\"", 3.0}, {"50.12 r10, #0.25, \"G\"", "50.10 r10, \"G\"", 0.25}};
    // The steps run in order on shared values. A goes 5, 10, 30, and then the plain set replaces
    // it with -2. B does not exist before its multiply and becomes 4, not 0 times 4. F is made by
    // adding 1.5 and doubled to 3.
    for (const auto& step : steps) {
        on(&fox, step.mLine);
        tScriptCmd& s = on(&fox, step.mRead);
        // Lines that start with 50.10 read a float and the rest, 50.9, an integer. The integer
        // goes through a signed type so that -2 compares as -2.
        const double value = std::string(step.mRead).rfind("50.10", 0) == 0
                                 ? regFloat(s, 6)
                                 : static_cast<double>(static_cast<int64_t>(reg(s, 6)));
        EXPECT_EQ(value, step.mExpected) << step.mLine;
    }
    EXPECT_EQ(reg(on(&fox, "50.9 r10, \"Absent\""), 6), 0u);
}

TEST_F(AiCommandTest, WeightedActionsReadToTheNegativeWord) {
    tCharacter& fox = withAi(enemy("Fox"));
    mark();
    EXPECT_EQ(reg(on(&fox, "50.8 r10, $-1"), 6), 0u);
    EXPECT_EQ(countInLog("Table count is Zero"), 1u) << "an empty list";
    // The words are pairs of action and weight. Here -5 ends the list just as -1 does elsewhere,
    // and with a single pair the draw can only give 12.
    EXPECT_EQ(reg(on(&fox, "50.8 r10, $12, $1.0, $-5"), 6), 12u);
    EXPECT_EQ(fox.mAi->mHistory[0], 12u);
    // Without an AI the words are still passed over.
    tCharacter* boar = enemy("Boar");
    boar->mAi.reset();
    // The command has to step over its whole word list even with no AI to choose; otherwise the
    // script would go on in the middle of the list and run its words as commands.
    EXPECT_EQ(reg(on(boar, "50.8 r10, $3, $1.0, $4, $1.0, $-1"), 6), 0u);
}

TEST_F(AiCommandTest, SteeringAnswersOnArrival) {
    tCharacter& fox = withAi(enemy("Fox"));
    fox.setPosition(Vx::Vec3(0.0f, 0.0f, 0.0f));
    on(&fox, "50.6 r10, #500.0, #0.0, #0.0");
    EXPECT_EQ(fox.mAi->mTarget.x, 500.0f);
    EXPECT_EQ(reg(on(&fox, "50.7 r10"), 3), 0u);
    EXPECT_NE(fox.mAi->mButtons & cChrAi::kDirectionButtons, 0u) << "a direction toward the target";
    // The target is at 500, so 600 is 100 beyond it. A character whose step overshoots the point
    // still counts as arrived and does not turn back for an exact hit.
    fox.setPosition(Vx::Vec3(600.0f, 0.0f, 0.0f));
    EXPECT_EQ(reg(on(&fox, "50.7 r10"), 3), 1u) << "passed it";
}

TEST_F(AiCommandTest, PlatoonsById) {
    tCharacter* a = enemy("Fox");
    tCharacter* b = enemy("Boar");
    const uint64_t id = reg(run("50.17 $0"), 6);
    ASSERT_NE(mCharacters->findPlatoon(static_cast<uint32_t>(id)), nullptr);
    cChrPlatoon& platoon = *mCharacters->findPlatoon(static_cast<uint32_t>(id));
    const std::vector<std::pair<uint32_t, uint64_t>> regs = {{10, handle(a)}, {11, handle(b)}, {12, id}};
    run("50.25 r10, r12", regs);
    run("50.25 r11, r12", regs);
    // The Fox joins a second time; the count below stays at 2, so a repeated join adds no member.
    // Index 1 being the Boar shows that members keep their order of joining.
    run("50.25 r10, r12", regs);
    EXPECT_EQ(reg(run("50.26 r12", regs), 6), 2u);
    EXPECT_EQ(reg(run("50.27 r12, #1", regs), 6), handle(b));
    tScriptCmd& past = run("50.27 r12, #2", regs);
    EXPECT_EQ(reg(past, 6), 0u) << "k equal to the count";
    EXPECT_EQ(reg(past, 3), 0u);
    run("50.21 r12, #0x30", regs);
    // Register 3 holds the masked bits themselves, not 0 or 1: 0x30 & 0x20 = 0x20. After 50.22
    // clears 0x20, the mask 0x30 gives 0x10.
    EXPECT_EQ(reg(run("50.20 r12, #0x20", regs), 3), 0x20u);
    run("50.22 r12, #0x20", regs);
    EXPECT_EQ(reg(run("50.20 r12, #0x30", regs), 3), 0x10u);
    run("50.28 r10, r12", regs);
    EXPECT_EQ(platoon.mWatch, (std::vector<uint32_t>{a->getId()}));
    run("50.29 r12, #0x101", regs);
    EXPECT_EQ(platoon.mKillOnWatchEmpty, 1u);

    // An id that names no platoon does nothing and answers 0.
    const std::vector<std::pair<uint32_t, uint64_t>> none = {{10, handle(a)}, {12, id + 100}};
    EXPECT_EQ(reg(run("50.26 r12", none), 6), 0u);
    EXPECT_EQ(reg(run("50.20 r12, #-1", none), 3), 0u);
    run("50.25 r10, r12", none);
    // Looking a platoon up by name does not create it, unlike joining one by name with 50.35.
    EXPECT_EQ(reg(run("50.19 \"Nobody\""), 6), 0u) << "never created here";
    EXPECT_EQ(mCharacters->findNamedPlatoon("Nobody"), nullptr);

    // Left until last because it removes the platoon; the platoon reference above must not be used
    // after this call.
    run("50.18 r12", regs);
    EXPECT_EQ(mCharacters->findPlatoon(static_cast<uint32_t>(id)), nullptr);
}

TEST_F(AiCommandTest, CrowdRingsAndSlotDistance) {
    std::vector<tCharacter*> members;
    // Nine members fill the eight places of the first ring and put one on the second.
    for (int i = 0; i < 9; ++i) members.push_back(enemy("Fox"));
    tCharacter* loner = enemy("Boar");
    // The answers for a character in no crowd: -1 for the count, -1.0 for the distance to its
    // place, and 0 from the setup. A real distance cannot be negative, so -1.0 is unambiguous.
    EXPECT_EQ(static_cast<int64_t>(reg(on(loner, "50.36 r10"), 6)), -1);
    EXPECT_EQ(regFloat(on(loner, "50.39 r10"), 6), -1.0);
    EXPECT_EQ(reg(on(loner, "50.37 r10, $2.0"), 3), 0u);
    for (tCharacter* m : members) on(m, "50.35 r10, \"Wolves\"");
    cChrPlatoon* platoon = mCharacters->findNamedPlatoon("Wolves");
    ASSERT_NE(platoon, nullptr);
    ASSERT_NE(platoon->mCrowd, nullptr);
    EXPECT_EQ(reg(on(members[0], "50.36 r10"), 6), 9u);
    EXPECT_EQ(reg(run("50.19 \"Wolves\""), 6), handle(platoon));

    // The ninth member stands on the second ring (radius 120) at angle 0.
    platoon->mCrowd->mActive = 1;
    platoon->mCenter = Vx::Vec3(1000.0f, 50.0f, 0.0f);
    // Index 8 is a full turn, so its place is straight above the centre at (1000, 170, 0).
    // Standing there with z = 40 leaves a distance of exactly 40.
    members[8]->setPosition(Vx::Vec3(1000.0f, 50.0f + 120.0f, 40.0f));
    EXPECT_NEAR(regFloat(on(members[8], "50.39 r10"), 6), 40.0, 1e-3);
    // Standing on the centre makes the distance equal to the ring's radius, whatever the angle of
    // the place.
    members[1]->setPosition(Vx::Vec3(1000.0f, 50.0f, 0.0f));
    EXPECT_NEAR(regFloat(on(members[1], "50.39 r10"), 6), 60.0, 1e-3) << "first ring";
}

TEST_F(AiCommandTest, OmizuchiDrawsDealEveryValueAndNeverRepeatAcrossPasses) {
    EXPECT_EQ(reg(run("50.32 $0"), 6), 255u) << "no Omizuchi platoon";
    EXPECT_EQ(reg(run("50.30 $0"), 6), 0u);
    tCharacter* body = enemy("Fox");
    cOmizuchiExPlatoon::join(*body);
    cOmizuchiExPlatoon* fight = cOmizuchiExPlatoon::findNamed();
    ASSERT_NE(fight, nullptr);
    run("50.31 #0x102");
    EXPECT_EQ(fight->mPhase, 2u);
    // The loop counts its passes from this setup, so no other draw may come between the two; one
    // extra would shift each group of eight across two passes.
    fight->mRandomTable.setup(8);
    int last = -1;
    // A table shuffled with no regard to the last value would repeat it at about one pass boundary
    // in eight. The 39 boundaries here would miss such a fault only about once in 180 runs.
    for (int pass = 0; pass < 40; ++pass) {
        std::set<int> seen;
        for (int i = 0; i < 8; ++i) {
            const int value = static_cast<int>(reg(run("50.32 $0"), 6));
            if (i == 0) {
                EXPECT_NE(value, last) << "a pass starting with the last value";
            }
            seen.insert(value);
            last = value;
        }
        EXPECT_EQ(seen.size(), 8u) << "pass " << pass;
    }
    EXPECT_EQ(reg(run("50.33 $0"), 6), 0u);
    EXPECT_EQ(reg(run("50.34 #3"), 3), 0u);
}

// Ten hawks running one platoon script under the frame loop: each joins the named crowd,
// makes its move curve, sets it up toward its ring place round the crowd's centre (set 300 off
// the player) and waits until it flies there. Eight take the first ring (radius 60) and the
// ninth and tenth the second (radius 120), each at its index's eighth of a turn.
TEST_F(AiCommandTest, AnEnemyPlatoonScriptFormsATwoRingCrowdUnderTheFrameLoop) {
    tPlayer& hero = heroine();
    hero.setPosition(Vx::Vec3(100.0f, 0.0f, 0.0f));
    // r20 keeps the answer of 50.37 and r21 is set once the hawk has arrived. The fly loop asks
    // for the distance each frame and goes round again while it is above 0.01. The idle loop keeps
    // the script alive, so the test can still read its registers.
    const auto result = tools::assembleVxs(
        ".script 1 8 16\n"
        "    50.35 r10, \"Flock\"\n"
        "    44.43 r10\n"
        "    1.0 n16=1\n"
        "    50.37 r10, $300.0\n"
        "    4.1 r20, r3\n"
        "fly: 1.0 n16=1\n    50.39 r10\n    5.2 r6, #0.01\n    2.3 @fly\n"
        "    4.1 r21, #1\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    std::vector<tCharacter*> hawks;
    for (int i = 0; i < 10; ++i) {
        tCharacter* hawk = enemy("Hawk");
        ASSERT_NE(hawk, nullptr);
        hawk->setFrameDelta(1.0f);
        hawk->setPosition(Vx::Vec3(-200.0f + 40.0f * static_cast<float>(i), 0.0f, 0.0f));
        hawk->mScript = std::make_unique<tScriptCmd>(result.mImage, "Hawk.vxs", nullptr);
        // The script addresses its own hawk through r10, so the handle has to be in place before
        // the first frame runs.
        hawk->mScript->getRecord(1)[10] = handle(hawk);
        hawks.push_back(hawk);
    }
    const auto allThere = [&] {
        for (tCharacter* hawk : hawks) {
            if (hawk->mScript->getRecord(1)[21] == 0) return false;
        }
        return true;
    };
    int frames = 0;
    // The cap of 300 frames turns a hawk that never arrives into a failed assertion instead of an
    // endless loop.
    for (; frames < 300 && !allThere(); ++frames) {
        mGame->update();
        mTasks->updateFrame();
    }
    ASSERT_TRUE(allThere()) << "not every hawk reached its place";
    // 50.39 answers -1.0 for a character in no crowd, which would also leave the fly loop, and at
    // once. The lower bound on frames tells a real flight from that early exit.
    EXPECT_GT(frames, 10) << "they flew there along their curves";

    cChrPlatoon* crowd = mCharacters->findNamedPlatoon("Flock");
    ASSERT_NE(crowd, nullptr);
    ASSERT_EQ(crowd->getMemberCount(), 10u);
    const Vx::Vec3 centre = crowd->mCenter;
    Vx::Vec3 from = hero.mGroundPos;
    // The depth is made equal so that only the distance in the x-y plane is compared with 300.
    from.z = centre.z;
    EXPECT_NEAR(Vx::Vec3::distance(centre, from), 300.0f, 1e-2f) << "the crowd's centre is set off the player";
    std::set<int32_t> places;
    for (tCharacter* hawk : hawks) {
        EXPECT_EQ(hawk->mScript->getRecord(1)[20], 1u) << "a curve was made";
        const int32_t index = crowd->findMemberIndex(hawk->getId());
        ASSERT_GE(index, 0);
        places.insert(index);
        // Index 1 stands at 45 degrees on the inner ring, about (42.4, 42.4) from the centre.
        // Index 9 comes to 405 degrees, the same direction on the outer ring, about (84.9, 84.9).
        // Sine goes to x and cosine to y, so angle 0 points straight up.
        const float ring = index < 8 ? 60.0f : 120.0f;
        const float angle = static_cast<float>(index) * 0.78539816f;
        const Vx::Vec3 want = centre + Vx::Vec3(std::sin(angle), std::cos(angle), 0.0f) * ring;
        const Vx::Vec3 at = hawk->getPosition();
        EXPECT_NEAR(at.x, want.x, 0.05f) << index;
        EXPECT_NEAR(at.y, want.y, 0.05f) << index;
        EXPECT_NEAR(at.z, want.z, 0.05f) << index;
    }
    EXPECT_EQ(places.size(), 10u) << "one place each";
}

}  // namespace
}  // namespace yoha::test
