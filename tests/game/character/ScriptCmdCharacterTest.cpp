// Command groups 41 and 42 (commands 0-63) on the preset characters: each case assembles a
// script, runs one instruction at "at:" through the group's handler on thread 1, and checks the
// registers, where the instruction pointer ended and what changed on the character.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChrSoundWorld.h"
#include "character/ChrScriptState.h"
#include "character/cChrAbility.h"
#include "character/cChrInput.h"
#include "character/cChrSound.h"
#include "character/cChrSpeak.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "model/cAnimation.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "system/Hash.h"
#include "tools/script/VxsAssembler.h"

namespace yoha::test {
namespace {

// A pattern no command here is expected to produce. A register that still holds it was left alone,
// which tells a refusal that writes nothing from one that writes 0.
constexpr uint64_t kUnset = 0x5A5A5A5Au;
constexpr uint64_t kAllBits32 = 0xFFFFFFFFu;

// Fixture in three layers: make() assembles a body and owns the script, runAt() executes the one
// instruction at "at:" through its group handler, and run() wraps a single line with both and
// records the final offset in mLastIp. Scripts stay alive until TearDown, so references returned
// by several run() calls can be compared within one test. The labels, however, belong to the
// latest make() only.
class ChrCommandScriptTest : public ChrSoundWorld {
protected:
    // The command tables are filled once per suite, before runAt() looks a handler up by its group
    // number.
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mChr = makePuppet();
        ASSERT_NE(mChr, nullptr);
        // One frame counts as exactly 1.0, so ages, timers and animation frames in the cases can
        // be worked out by hand.
        mChr->setFrameDelta(1.0f);
    }
    void TearDown() override {
        // The scripts go first, while the world they were built in still exists.
        mScripts.clear();
        ChrSoundWorld::TearDown();
    }

    // A script of two threads with the instruction at "at:"; "end:" stands behind it. Registers
    // r3 and r6 of thread 1 start as kUnset, r10 holds the puppet's handle.
    tScriptCmd& make(const std::string& body) {
        const auto result = tools::assembleVxs(".script 2 8 64\n" + body);
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void and
        // this one returns a reference. The error text and the body are printed to show which line
        // failed to assemble.
        EXPECT_TRUE(result.ok()) << result.errorText() << body;
        // Replaces the labels of the script before. end() and runAt() therefore speak of the
        // newest script; running an older one again works only while its "at:" lies at the same
        // offset.
        mLabels = result.mLabels;
        // Each script has its own heap allocation, so the returned reference survives when the
        // vector grows.
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "chr.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        // Commands take a character as the plain address in a register. A caller that wants
        // another character overrides r10 through the register list of run().
        s.getRecord(1)[10] = handle(mChr);
        return s;
    }
    // Runs "at:" once on thread 1: the offset ip ends at, -1 when the command waits.
    int64_t runAt(tScriptCmd& s, uint32_t thread = 1) {
        const uint8_t* ip = s.getImage() + mLabels.at("at");
        uint64_t* record = s.getRecord(thread);
        // The first byte of an instruction is its group number, which picks the handler; the
        // handler decodes the rest itself.
        const uint8_t group = ip[0];
        // The handler moves ip itself: behind the operands, to a jump target, or to null when the
        // thread has to wait. Null becomes -1 below, which can't be confused with an offset.
        scriptCmd_getGameGroup(group)(&s, record, ip, group);
        return ip ? static_cast<int64_t>(ip - s.getImage()) : -1;
    }
    // One instruction with the registers set first.
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        // "end:" directly follows the instruction, so an ip equal to end() proves that every
        // operand was consumed, no more and no less.
        tScriptCmd& s = make("at: " + line + "\nend: 0.0\n");
        // Applied after make(), so these values win over the defaults in r3, r6 and r10.
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        mLastIp = runAt(s);
        return s;
    }
    int64_t end() const { return mLabels.at("end"); }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    // Commands with a fractional result leave the bits of a double in the register; this reads
    // them back without converting the number.
    static double asDouble(uint64_t bits) { return std::bit_cast<double>(bits); }
    // The character's next frame as the pre-process pass and its first phase see it.
    static void nextFrame(tCharacter& c) {
        c.preUpdate();
        c.updateA();
    }

    // Not owned by the fixture's script list; one test hands this character a script of its own.
    tCharacter* mChr = nullptr;
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    std::map<std::string, uint32_t> mLabels;
    // Written by run() only. A direct runAt() returns its offset and leaves this value as it was,
    // unless the test assigns it.
    int64_t mLastIp = 0;
};

// --- Group 41 ----------------------------------------------------------------------------

// 9-12 find only live characters; 12 counts bit 5 of word 0 with bit 2 clear outside team 0.
TEST_F(ChrCommandScriptTest, LookupsFindOnlyLiveCharacters) {
    tCharacter* boar = enemy("Boar", 1);
    tCharacter* crow = enemy("Crow", 2);
    tCharacter* fox = enemy("Fox", 2);
    tCharacter* yorune = player("Yorune");
    ASSERT_TRUE(boar && crow && fox && yorune);
    mChr->setFlag(0, 1u << 5);  // team 0: never counted
    // All three carry the counted bit, so what separates them below is only the NoActive flag and
    // the removal state.
    for (tCharacter* c : {boar, crow, fox}) c->setFlag(0, 1u << 5);
    crow->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);

    EXPECT_EQ(reg(run("41.9 r11", {{11, boar->getId()}}), 6), handle(boar));
    EXPECT_EQ(reg(run("41.10 \"Fox\""), 6), handle(fox));
    EXPECT_EQ(reg(run("41.11 #0"), 6), handle(yorune));
    // Command 12 takes an index into the counted characters: boar is 0, crow is skipped, fox is 1,
    // and index 2 finds nothing.
    EXPECT_EQ(reg(run("41.12 #0"), 6), handle(boar));
    EXPECT_EQ(reg(run("41.12 #1"), 6), handle(fox)) << "the NoActive crow is not counted";
    EXPECT_EQ(reg(run("41.12 #2"), 3), 0u);

    // Removal 2 makes a character invisible to the lookups while 1 does not. With the boar gone
    // from the count, the fox moves from index 1 to index 0.
    boar->mRemove = 2;
    fox->mRemove = 1;
    EXPECT_EQ(reg(run("41.9 r11", {{11, boar->getId()}}), 3), 0u);
    EXPECT_EQ(reg(run("41.12 #0"), 6), handle(fox)) << "removal 1 still counts and is live";
    // The player lookup applies the same rule: a player in removal 3 is no longer found.
    yorune->mRemove = 3;
    EXPECT_EQ(reg(run("41.11 #0"), 6), 0u);
    EXPECT_EQ(reg(run("41.14 r10"), 6), mChr->getId());
    // 36 marks only the listed names dying.
    run("41.36 \"Fox,Hawk\"");
    // The fox goes from 1 to 2 and so drops out of the name lookup as well. "Hawk" matches nobody
    // here, which does no harm to the rest of the list.
    EXPECT_EQ(fox->mRemove, 2);
    EXPECT_EQ(mChr->mRemove, 0);
    EXPECT_EQ(reg(run("41.10 \"Fox\""), 6), 0u);
}

TEST_F(ChrCommandScriptTest, ScriptAddressQueueUserValuesAndScriptBits) {
    // Taking from an empty queue writes 0 to both result registers, unlike the refusals below that
    // leave them unset.
    tScriptCmd& empty = run("41.4 r10");
    EXPECT_EQ(reg(empty, 6), 0u);
    EXPECT_EQ(reg(empty, 3), 0u);
    EXPECT_TRUE(mChr->mScriptState.mScriptAddresses.empty());
    // The queue holds absolute addresses: both commands run in one script.
    tScriptCmd& s = make("at: 41.3 r10, #40\nend: 41.4 r10\n    0.0\n");
    EXPECT_EQ(runAt(s), end());
    // Here "end:" labels a real instruction, the 41.4, so it is run by hand through the group 41
    // handler; runAt() would only start at "at:".
    const uint8_t* ip = s.getImage() + end();
    scriptCmd_character(&s, s.getRecord(1), ip, 41);
    // The offset 40 comes back as 40, relative to the image it was queued from. In a second script
    // with another image base the number would not match.
    EXPECT_EQ(reg(s, 6), 40u);
    EXPECT_TRUE(mChr->mScriptState.mScriptAddresses.empty());

    // The value needs 33 bits, so the check fails if a user value is cut to 32 bits on the way in
    // or out.
    run("41.25 r10, r11, $2", {{11, 0x123456789ull}});
    EXPECT_EQ(reg(run("41.24 r10, $2"), 6), 0x123456789ull);
    run("41.25 r10, r11, $3", {{11, 7}});
    EXPECT_EQ(reg(run("41.24 r10, $3"), 6), kUnset) << "k outside 0-2 leaves the result";

    run("41.33 r10, #2, #1");
    EXPECT_EQ(reg(run("41.32 r10, #2"), 3), 1u);
    // Bit 2 gives the word 1 << 2 = 4. Bit 3 is refused below; had it been set the word would read
    // 12.
    EXPECT_EQ(mChr->mScriptState.mScriptBits, 4u);
    run("41.33 r10, #3, #1");
    EXPECT_EQ(mChr->mScriptState.mScriptBits, 4u);
    tScriptCmd& bad = run("41.32 r10, #3");
    EXPECT_EQ(reg(bad, 3), kUnset);
    EXPECT_EQ(mLastIp, end());
}

// 27 writes the word at once, 31 tests the copy taken at the start of the character's frame.
TEST_F(ChrCommandScriptTest, FlagWordsAndTheirSnapshot) {
    run("41.27 r10, #0x40, $1");
    EXPECT_EQ(mChr->getFlagWord(1), 0x40u);
    // 26 answers a plain 1 for a hit, whereas 31 further down answers with the matching bits
    // themselves, 0x40.
    EXPECT_EQ(reg(run("41.26 r10, #0x40, $1"), 3), 1u);
    EXPECT_EQ(reg(run("41.31 r10, #0x40, $1"), 3), 0u) << "still the old value this frame";
    // Takes the new copy of the flag words; without this step 31 would go on answering from the
    // old one.
    nextFrame(*mChr);
    EXPECT_EQ(reg(run("41.31 r10, #0x40, $1"), 3), 0x40u);

    const uint32_t ability = mChr->mAbility->mBase.mFlagsB;
    run("41.27 r10, #0x10, $6");
    EXPECT_EQ(mChr->mAbility->mBase.mFlagsB, ability) << "27 leaves the ability word";
    run("41.30 r10, #0x10, $6");
    // 30 toggles bits, which the exclusive or expresses whatever the ability word held before.
    EXPECT_EQ(mChr->mAbility->mBase.mFlagsB, ability ^ 0x10u);
    run("41.27 r10, #0x40, $1");
    run("41.30 r10, #0x41, $1");
    // Toggling 0x41 on a word of 0x40 clears bit 6 and sets bit 0: 0x40 ^ 0x41 = 0x01.
    EXPECT_EQ(mChr->getFlagWord(1), 0x01u);
    // Word 6 can be toggled by 30, but 31 reads 0 for it under the mask 0xFF.
    EXPECT_EQ(reg(run("41.31 r10, #0xFF, $6"), 3), 0u);

    EXPECT_EQ(reg(run("41.37 r10, #0x123, $7"), 6), 0x123u) << "a word past 4 reads as all bits";
}

TEST_F(ChrCommandScriptTest, BodyValuesStageEventAndDatabaseNames) {
    mChr->mBody = 9;  // past the Body list
    // An index past the list is no error: 44 falls back to 1.0 and 45 to 0.
    EXPECT_DOUBLE_EQ(asDouble(reg(run("41.44 r10"), 6)), 1.0);
    EXPECT_EQ(reg(run("41.45 r10"), 6), 0u);

    EXPECT_EQ(reg(run("41.17 r10, \"Puppet\""), 3), 1u);
    // The name comparison is case-sensitive.
    EXPECT_EQ(reg(run("41.17 r10, \"puppet\""), 3), 0u);
    EXPECT_EQ(reg(run("41.43 r10, \"Fly\""), 3), 0u);
    tCharacter* hawk = enemy("Hawk");
    EXPECT_EQ(reg(run("41.43 r10, \"FlyOnly\"", {{10, handle(hawk)}}), 3), 1u);

    EXPECT_EQ(reg(run("41.51 r10"), 6), 0u) << "no stage event";
    run("41.49 r10, $5, \"Talk\"");  // nothing without a stage event
    mChr->mStageEvent = std::make_unique<cChrStageEvent>();
    tScriptCmd& named = run("41.49 r10, $5, \"Talk\"");
    EXPECT_EQ(mLastIp, end());
    (void)named;
    EXPECT_EQ(reg(run("41.48 r10, \"Talk\""), 3), 1u);
    // The 5 given to 49 is binary 101 and contains the 4 asked for here. After "None" the same 5
    // is passed, yet both the label and this answer are gone, so "None" clears instead of storing.
    EXPECT_EQ(reg(run("41.50 r10, #4"), 3), 1u);
    run("41.49 r10, $5, \"None\"");
    EXPECT_EQ(mChr->mStageEvent->mLabel, "");
    EXPECT_EQ(reg(run("41.48 r10, \"Talk\""), 3), 0u);
    EXPECT_EQ(reg(run("41.50 r10, #4"), 3), 0u);
}

// 34 over the visibility conditions of the character.
TEST_F(ChrCommandScriptTest, CanActFollowsVisibility) {
    struct CASE {
        const char* mName;
        std::function<void(tCharacter&)> mSetup;
        // The value expected in r3.
        uint64_t mFlag;
    };
    // Each row after the first breaks a single condition, so a failure names the condition that is
    // no longer honoured.
    const CASE cases[] = {
        {"plain", [](tCharacter&) {}, 1},
        {"NoActive", [](tCharacter& c) { c.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE); }, 0},
        {"not hittable", [](tCharacter& c) { c.mSysFlag |= tCharacter::SYS_FLAG_NOT_HITTABLE; }, 0},
        {"Visible switch", [](tCharacter& c) { c.setFlag(3, tCharacter::SWITCH_FLAG_VISIBLE); }, 0},
        {"Disp switch", [](tCharacter& c) { c.setFlag(3, tCharacter::SWITCH_FLAG_DISP); }, 0},
        {"screen out", [](tCharacter& c) { c.setFlag(2, tCharacter::STATE_FLAG_SCREEN_OUT); }, 0},
        {"hidden scene", [this](tCharacter&) { mGame->mScene.mSceneFlags |= 0x40; }, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        // A new puppet per row, so that the flags of one case do not pile up on the next.
        tCharacter* chr = makePuppet();
        c.mSetup(*chr);
        EXPECT_EQ(reg(run("41.34 r10", {{10, handle(chr)}}), 3), c.mFlag);
        // The scene is shared by all rows, unlike the puppet; a leftover bit would hide every
        // later character.
        mGame->mScene.mSceneFlags = 0;
    }
}

TEST_F(ChrCommandScriptTest, ResourceFailuresAreLoggedAndThePlayerIsReplaced) {
    mark();
    run("41.0 #0, \"Nobody\"");
    // A failed read is only logged. The script carries on behind the operands and does not wait
    // for the resource.
    EXPECT_EQ(mLastIp, end());
    run("41.1 #0, \"Nobody\"");
    EXPECT_EQ(countInLog("chr_readResource: Character read failed (Nobody)"), 1u);
    EXPECT_EQ(countInLog("chr_freeResource: Character free failed (Nobody)"), 1u);
    run("41.1 #0, \"\"");
    EXPECT_EQ(countInLog("Character free failed"), 1u) << "an empty name frees everything";

    // No player: the new one stands where its creation puts it.
    tScriptCmd& first = run("41.13 #0, #0, \"Yorune\"");
    auto* made = scriptCmd::pointerOf<tCharacter>(reg(first, 6));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isPlayer());
    EXPECT_EQ(made->getPosition().x, 0.0f);
    // Values away from the origin and from yaw 0, so that the next player can have them only by
    // taking them over from this one.
    made->setPosition(Vx::Vec3(50, 0, 20));
    made->mAngle.y = 30.0f;
    tScriptCmd& second = run("41.13 #0, #0, \"Yorune\"");
    auto* next = scriptCmd::pointerOf<tCharacter>(reg(second, 6));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, made);
    // The old player is marked dying and not destroyed at once, which is why its fields can still
    // be read here.
    EXPECT_EQ(made->mRemove, 2);
    EXPECT_EQ(next->getPosition().x, 50.0f);
    EXPECT_EQ(next->getPosition().z, 20.0f);
    EXPECT_EQ(next->mAngle.y, 30.0f);
}

// 2 sends the character's own script {1, code, {id, value}}; 5 empties a team, 6 marks its
// members dying; a team past the last does nothing.
TEST_F(ChrCommandScriptTest, MessagesToTheCharacterScriptAndTeams) {
    auto recording = std::make_unique<MessageRecordingScript>();
    // The reference is taken before the move and stays valid because the object itself does not
    // move; the character owns it from the next line on.
    MessageRecordingScript& inbox = *recording;
    mChr->mScript = std::move(recording);
    run("41.2 r10, #12, #345");
    EXPECT_EQ(mLastIp, end());
    using MESSAGE_T = MessageRecordingScript::MESSAGE_T;
    ASSERT_EQ(inbox.mMessages.size(), 1u);
    EXPECT_EQ(inbox.mMessages[0], (MESSAGE_T{1, 12, {mChr->getId(), 345u}}));

    tCharacter* boar = enemy("Boar", 1);
    tCharacter* fox = enemy("Fox", 2);
    ASSERT_TRUE(boar && fox);
    sCharacter& characters = *sCharacter::get();
    // Team 3 is out of range. The member count afterwards shows that the number is not bent to an
    // existing team.
    run("41.5 #3");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(characters.getTeam(1).size(), 1u);
    run("41.6 #2");
    EXPECT_EQ(fox->mRemove, 2) << "6 marks the members dying";
    EXPECT_EQ(boar->mRemove, 0);
    run("41.5 #1");
    EXPECT_EQ(characters.getTeam(1).size(), 0u) << "5 empties the team";
    // Still only the message of command 2: emptying a team and marking its members sent nothing to
    // the puppet's script.
    EXPECT_EQ(inbox.mMessages.size(), 1u);
}

// --- Group 42, actions, waits, timers and named values ---------------------------------------

TEST_F(ChrCommandScriptTest, ActionRequestsBelongToTheirScript) {
    // The script is the puppet's main script.
    tScriptCmd& s = make("at: 42.0 r10\nend: 0.0\n");
    // The character now owns the script, so the fixture has to give up its own pointer. release()
    // must come before pop_back(), otherwise the script would be destroyed twice.
    mChr->mScript.reset(&s);
    mScripts.back().release();
    mScripts.pop_back();

    // The request is made from a second script and begun by command 0 in the puppet's own script,
    // so both halves can be seen separately.
    tScriptCmd& request = run("42.11 r10, #305");
    (void)request;
    mLastIp = runAt(s);
    // The action does begin, as mAction shows; the answer 0 only tells this script that the action
    // is not its own to handle.
    EXPECT_EQ(reg(s, 6), 0u) << "actions from 300 belong to the take-down script";
    EXPECT_EQ(mChr->mAction, 305);

    run("42.2 r10, #12");
    EXPECT_EQ(mChr->mAction, 12);
    EXPECT_EQ(mChr->mActionOld, 305);
    // Clears the bit left by action 305. Otherwise the next run of command 0 could answer for that
    // older change and hide what 2 does.
    mChr->clearFlag(0, tCharacter::CHR_FLAG_CHANGE_ANM);
    runAt(s);
    EXPECT_EQ(reg(s, 6), 0u) << "2 sets no action-changed bit";
    run("42.11 r10, #14");
    runAt(s);
    // Action 14 lies below 300, so the same instruction that answered 0 for 305 now answers 1 in
    // both registers.
    EXPECT_EQ(reg(s, 6), 1u);
    EXPECT_EQ(reg(s, 3), 1u);
    EXPECT_EQ(mChr->mAction, 14);
    // The previous action is 12, the one set through command 2, so that change counts as history
    // even without the changed bit.
    EXPECT_EQ(reg(run("42.3 r10"), 6), 12u);
}

TEST_F(ChrCommandScriptTest, AnswerWordAndNameSlots) {
    run("42.9 r10, \"\"");
    // The answer word reads as an unsigned 32-bit number here: all bits set gives 4294967295 and
    // not a 64-bit -1.
    EXPECT_EQ(reg(run("42.8 r10"), 6), 4294967295u);
    run("42.9 r10, \"Yes\"");
    EXPECT_EQ(reg(run("42.8 r10"), 6), Vx::hashString("Yes"));

    run("42.13 r10, #2, \"Door\"");
    EXPECT_EQ(reg(run("42.14 r10, #2, \"Door\""), 3), 1u);
    // Slots are separate: the name stored in slot 2 is not found in slot 1.
    EXPECT_EQ(reg(run("42.14 r10, #1, \"Door\""), 3), 0u);
    tScriptCmd& bad = run("42.14 r10, #4, \"Door\"");
    EXPECT_EQ(reg(bad, 3), kUnset) << "slot 4 changes nothing";
    EXPECT_EQ(mLastIp, end());
}

// 15: a table of (name offset, target offset) pairs ended by a name offset of 0.
TEST_F(ChrCommandScriptTest, JumpByNameSlot) {
    // Fills slot 0 directly with the hash that command 15 compares against the hashed names of its
    // table.
    mChr->mRequestName = Vx::hashString("B");
    const std::string names = "na: .string \"A\"\nnb: .string \"B\"\n";
    tScriptCmd& found = make("at: 42.15 r10, #0, @na, @ta, @nb, @tb, $0, $0\nend: 0.0\nta: 0.0\ntb: 0.0\n" + names);
    // The first pair, "A", does not match; the second, "B", does, so ip lands on its target tb.
    EXPECT_EQ(runAt(found), static_cast<int64_t>(mLabels.at("tb")));

    tScriptCmd& onlyEnd = make("at: 42.15 r10, #0, $0, $0\nend: 0.0\n");
    // The closing entry is a whole pair. Both zeros are consumed, and the script goes on behind
    // them when no name matches.
    EXPECT_EQ(runAt(onlyEnd), end());

    tScriptCmd& none = make("at: 42.15 r10, #0, @na, @ta, $0, $0\nend: 0.0\nta: 0.0\n" + names);
    EXPECT_EQ(runAt(none), end());

    // A table running past the image ends the thread's run with a fault.
    tScriptCmd& past = make("at: 42.15 r10, #0, @na\n" + names);
    runAt(past);
    // Only the fault is checked, since the offset means nothing once the table has run out of the
    // image.
    EXPECT_TRUE(past.hasFault());
}

TEST_F(ChrCommandScriptTest, NamedValuesArePublishedBeforeTheNextFrame) {
    run("42.36 r10, #77, \"Mood\"");
    tScriptCmd& same = run("42.35 r10, \"Mood\"");
    // A value set in this frame is not visible yet, and an unknown value reads as -1.
    EXPECT_EQ(static_cast<int64_t>(reg(same, 6)), -1);
    // Publishes what command 36 stored, so a value becomes readable one frame after it was set.
    mChr->preUpdate();
    tScriptCmd& next = run("42.35 r10, \"Mood\"");
    EXPECT_EQ(reg(next, 6), 77u);
    EXPECT_EQ(reg(next, 3), 77u);
    // An action that began empties the published values first.
    mChr->mSysFlag |= tCharacter::SYS_FLAG_FRAME_REQUEST;
    mChr->preUpdate();
    EXPECT_EQ(static_cast<int64_t>(reg(run("42.35 r10, \"Mood\""), 6)), -1);
}

TEST_F(ChrCommandScriptTest, BufferedActionRequest) {
    // Able to act: not in the air and no vertical speed.
    mChr->clearFlag(2, tCharacter::STATE_FLAG_FLOAT);
    mChr->getVelocity(1)->setSpeed(0.0f);
    // With a last operand of 1 and a character able to act, the action is handed out at once: -1
    // becomes action 13, 20 stays 20, and -2 yields nothing.
    EXPECT_EQ(reg(run("42.30 r10, #-1, $1"), 6), 13u);
    EXPECT_EQ(reg(run("42.30 r10, #20, $1"), 6), 20u);
    EXPECT_EQ(static_cast<int64_t>(reg(run("42.30 r10, #-2, $1"), 6)), -1);
    // Neither a request that was handed out nor the -2 is kept for later.
    EXPECT_EQ(mChr->mScriptAction, -1);
    EXPECT_EQ(static_cast<int64_t>(reg(run("42.30 r10, #-1, $0"), 6)), -1);
    EXPECT_EQ(mChr->mScriptAction, -1);
    // With a last operand of 0 nothing is handed out; a real action number is stored instead,
    // while the -1 above was not.
    run("42.30 r10, #21, $0");
    EXPECT_EQ(mChr->mScriptAction, 21);
    mChr->setFlag(2, tCharacter::STATE_FLAG_FLOAT);
    // In the air the same kind of request that returned 20 before is refused for now and stored,
    // replacing the 21.
    EXPECT_EQ(static_cast<int64_t>(reg(run("42.30 r10, #22, $1"), 6)), -1);
    EXPECT_EQ(mChr->mScriptAction, 22);
}

TEST_F(ChrCommandScriptTest, TimersAndFittingTheAnimation) {
    CHR_ANM_REQUEST_T request = chrMove_initAnimationRequest();
    request.mKey = static_cast<uint32_t>(mChr->findAnimationByName("anm_walk"));
    // Without looping the clip has an end, so there is a remaining length for command 16 to fit.
    request.mLoop = 0;
    ASSERT_TRUE(chrMove_applyAnimationRequest(request, *mChr));
    Vx::cAnimation& player = *mChr->getAnimationTrack(0, false);
    // Exactly 30 frames are left to play.
    player.mFrame = player.getLength() - 30.0f;

    run("42.25 r10, #60.0");
    EXPECT_EQ(mChr->mScriptTime, 60.0f);
    // Timer 4 is mScriptTime, answered as a double although it is stored as a float.
    EXPECT_DOUBLE_EQ(asDouble(reg(run("42.24 r10, #4"), 6)), 60.0);
    run("42.16 r10, #4");
    // 30 remaining frames spread over a time of 60 give a speed of 30 / 60 = 0.5.
    EXPECT_FLOAT_EQ(player.mSpeed.mCurrent, 0.5f);
    // Timer 1 reads this field. Fitting 30 frames into 10 would need speed 3, but 16 only slows a
    // clip down here and leaves the speed at 0.5.
    mChr->mStiffTime[1] = 10.0f;  // shorter than what is left: unchanged
    run("42.16 r10, #1");
    EXPECT_FLOAT_EQ(player.mSpeed.mCurrent, 0.5f);
    tScriptCmd& bad = run("42.24 r10, #5");
    EXPECT_EQ(reg(bad, 6), kUnset) << "timer 5 changes nothing";
}

// 17 waits (ip cleared) while the condition holds; 18 tests once. A second test of the same
// instruction by the same thread in one frame does not evaluate again.
TEST_F(ChrCommandScriptTest, WaitsAndThePerThreadSlot) {
    struct CASE {
        uint8_t mKind;
        double mValue;
        std::function<void(tCharacter&)> mSetup;
        bool mHolds;
    };
    // Kind 0 compares the age with the value: at 5 of 10 it holds. At 9.5 it no longer does,
    // though 9.5 is below 10, because the 0.5 left is less than one frame of 1.0. The flag and
    // stiffness rows ignore the value and pass 0.
    const CASE cases[] = {
        {0, 10.0, [](tCharacter& c) { c.mAge = 5.0f; }, true},
        {0, 10.0, [](tCharacter& c) { c.mAge = 9.5f; }, false},
        {1, 3.0, [](tCharacter& c) { c.mActionTime = 1.0f; }, true},
        {5, 0.0, [](tCharacter& c) { c.clearFlag(2, tCharacter::STATE_FLAG_DEFAULT); }, true},
        {5, 0.0, [](tCharacter& c) { c.setFlag(2, tCharacter::STATE_FLAG_DEFAULT); }, false},
        {7, 0.0, [](tCharacter& c) { c.mStiffTime[1] = 2.0f; }, true},
        {14, 0.0, [](tCharacter&) {}, false},
        {16, 0.0, [](tCharacter& c) { c.setFlag(2, tCharacter::STATE_FLAG_SCREEN_OUT); }, true},
        {20, 0.0, [](tCharacter&) {}, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mKind));
        tCharacter* chr = makePuppet();
        chr->setFrameDelta(1.0f);
        c.mSetup(*chr);
        const std::string args = " r10, r11, r12, #0";
        // The kind travels as an integer, the value as the bits of a double, so the two registers
        // are filled differently.
        const std::vector<std::pair<uint32_t, uint64_t>> regs = {
            {10, handle(chr)}, {11, c.mKind}, {12, std::bit_cast<uint64_t>(c.mValue)}};
        tScriptCmd& test = run("42.18" + args, regs);
        EXPECT_EQ(reg(test, 3), c.mHolds ? 1u : 0u);
        EXPECT_EQ(mLastIp, end());
        // run() assembles a new script, so this is a different instruction from the 18 above and
        // the condition is evaluated afresh.
        run("42.17" + args, regs);
        EXPECT_EQ(mLastIp, c.mHolds ? -1 : end());
    }
    // The same instruction twice in one frame: the second test answers "holds".
    tCharacter* chr = makePuppet();
    // One script run twice, so that the instruction really is the same; separate run() calls would
    // not show the effect.
    tScriptCmd& s = make("at: 42.18 r10, r11, r12, #0\nend: 0.0\n");
    s.getRecord(1)[10] = handle(chr);
    s.getRecord(1)[11] = 14;
    runAt(s);
    EXPECT_EQ(reg(s, 3), 0u);
    runAt(s);
    EXPECT_EQ(reg(s, 3), 1u) << "already evaluated this frame";
    // Each thread has its own registers and make() fills those of thread 1 only, so the operands
    // are set again for thread 2.
    s.getRecord(2)[10] = handle(chr);
    s.getRecord(2)[11] = 14;
    runAt(s, 2);
    EXPECT_EQ(s.getRecord(2)[3], 0u) << "another thread has its own slot";
}

TEST_F(ChrCommandScriptTest, DirectionBitsThroughTheCamera) {
    addCamera(Vx::Vec3(0, 0, 100));
    const Vx::Matrix& view = *mCameras->getCurrentTransform();
    tScriptCmd& s = make("at: 42.23 r11, r12\nend: 0.0\n");
    // The result goes through a pointer, which has to lie in the script's variable memory for the
    // write to be accepted.
    const uint64_t at = handle(s.getVariablesStart());
    s.getRecord(1)[11] = at;
    s.getRecord(1)[12] = 1 | 8;  // right and down
    runAt(s);
    float out[3];
    std::memcpy(out, s.getVariablesStart(), sizeof(out));
    const float h = std::sqrt(0.5f);
    // Right is row 0 of the camera transform and down is the negative of row 1. Each is weighted
    // with sqrt(0.5), about 0.707, so the diagonal is no longer than a single direction.
    Vx::Vec3 expected = Vx::Vec3(view.r0.x, view.r0.y, view.r0.z) * h - Vx::Vec3(view.r1.x, view.r1.y, view.r1.z) * h;
    expected = expected * (1.0f / Vx::Vec3::length(expected));
    EXPECT_NEAR(out[0], expected.x, 1e-5f);
    EXPECT_NEAR(out[1], expected.y, 1e-5f);
    EXPECT_NEAR(out[2], expected.z, 1e-5f);
    // No direction bits must give a zero vector; dividing by its length would produce NaN instead.
    s.getRecord(1)[12] = 0;
    runAt(s);
    std::memcpy(out, s.getVariablesStart(), sizeof(out));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}

// --- Group 42, effects, sounds and speech ------------------------------------------------------

TEST_F(ChrCommandScriptTest, VoiceLinesAndTheirClasses) {
    const uint16_t hello = addSound(0, "Hello");
    cChrSpeak& speak = *mChr->getSpeak();
    // 1398 is the first voice number refused and 1397 the last accepted. The refusal leaves even
    // the result registers untouched.
    tScriptCmd& refused = run("42.54 r10, #1398, $5");
    EXPECT_EQ(reg(refused, 6), kUnset);
    EXPECT_EQ(reg(refused, 3), kUnset);
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(speak.getDataCount(), 0u);
    tScriptCmd& edge = run("42.54 r10, #1397, $5");
    EXPECT_NE(reg(edge, 6), 0u);
    EXPECT_EQ(speak.getDataCount(), 1u);
    // An interrupting class replaces the head; a less urgent one is refused.
    tScriptCmd& urgent = run("42.54 r10, r11, $2", {{11, hello}});
    // Lower class numbers are more urgent: 2 pushes out the waiting class 5, so the count stays 1
    // and does not grow to 2.
    EXPECT_EQ(speak.getDataCount(), 1u);
    EXPECT_EQ(speak.getData(0)->mVoice, hello);
    EXPECT_EQ(reg(urgent, 6), handle(speak.getData(0)));
    // Class 3 is less urgent than the class 2 at the head. This refusal writes 0, unlike the bad
    // voice number above.
    EXPECT_EQ(reg(run("42.54 r10, #5, $3"), 6), 0u);
    // Class 1 would outrank the current head, so only the scene bit can be the reason for the
    // refusal below.
    mGame->mScene.mSceneFlags |= 0x10;
    EXPECT_EQ(reg(run("42.54 r10, #5, $1"), 6), 0u) << "voices held back by the scene";
    mGame->mScene.mSceneFlags = 0;

    // 60 waits while the head's channel plays; 59 hands it out; 61 cancels everything.
    speak.update();
    Vx::cAudioChannel* channel = speak.getCurrentChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(reg(run("42.59 r10"), 6), handle(channel));
    run("42.60 r10");
    EXPECT_EQ(mLastIp, -1);
    run("42.61 r10");
    EXPECT_EQ(speak.getDataCount(), 0u);
    // Channels are tagged with the character's id, so this shows that the sound itself has stopped
    // and not just the queue entry.
    EXPECT_EQ(countTagged(static_cast<int32_t>(mChr->getId())), 0u);
    run("42.60 r10");
    EXPECT_EQ(mLastIp, end());
}

TEST_F(ChrCommandScriptTest, VoiceRowsAndLists) {
    cChrDatabase& db = const_cast<cChrDatabase&>(*mChr->mDatabase);
    // A single known voice in the row, so 55 has something to say once the flag stops blocking it.
    db.mVoices[cChrDatabase::VOICE_DEAD] = {4};
    cChrSpeak& speak = *mChr->getSpeak();
    speak.setFlags(cChrSpeak::FLAG_NO_DEAD);
    EXPECT_EQ(reg(run("42.55 r10, $6"), 6), 0u);
    EXPECT_EQ(reg(run("42.55 r10, $8"), 6), 0u);
    // The cast is needed because ~ promotes the flag to int before the result goes back into the
    // byte.
    speak.mFlags &= static_cast<uint8_t>(~cChrSpeak::FLAG_NO_DEAD);
    EXPECT_NE(reg(run("42.55 r10, $6"), 6), 0u);
    // Empties the queue, so that the counts below start from 0.
    speak.stopAll();

    // The list ends at a negative number. All its entries are 9, so the expected voice is the same
    // whichever entry is picked.
    tScriptCmd& list = run("42.56 r10, $6, $9, $9, $9, $-1");
    EXPECT_EQ(mLastIp, end());
    ASSERT_EQ(speak.getDataCount(), 1u);
    EXPECT_EQ(speak.getData(0)->mVoice, 9);
    EXPECT_EQ(speak.getData(0)->mClass, 6);
    EXPECT_EQ(reg(list, 6), handle(speak.getData(0)));
    // Any negative number closes the list, not only -1, and the operands are consumed up to it
    // even though the voice is refused.
    run("42.56 r10, $6, $1400, $-5");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(speak.getDataCount(), 1u) << "56 refuses voices past 1397";
    run("42.58 r10, #7, $1400, $-5");
    EXPECT_EQ(mLastIp, end());
    // 58 takes the 1400 that 56 refused, as a common voice, and queues it behind the class 6 line.
    ASSERT_EQ(speak.getDataCount(), 2u);
    EXPECT_TRUE(speak.getData(1)->mFlags & cChrSpeak::cData::DATA_FLAG_COMMON_VOICE);
}

TEST_F(ChrCommandScriptTest, LoopSoundsAndAttachedEffects) {
    // Builds an immediate operand from the sound number, which is known only at run time.
    const std::string hum = "$" + std::to_string(addSound(0, "Hum"));
    tScriptCmd& first = run("42.52 r10, " + hum + ", $10, $0, $0");
    EXPECT_EQ(mLastIp, end());
    EXPECT_NE(reg(first, 6), 0u);
    EXPECT_EQ(reg(run("42.52 r10, " + hum + ", $10, $0, $0"), 6), 0u) << "the same sound still plays";
    EXPECT_NE(reg(run("42.52 r10, " + hum + ", $10, $0, $1"), 6), 0u) << "mode 1 allows a second";
    // One loop from the first call and one from mode 1; the refused call in between added nothing.
    EXPECT_EQ(mChr->mSound->getLoopCount(), 2u);

    run("42.48 r10, #0, #0, #0, \"Glow\"");
    run("42.48 r10, #0, #0, #0, \"Spark\"");
    run("42.48 r10, #0, #0, #0, \"\"");
    ASSERT_EQ(mChr->mEffects.size(), 3u);
    EXPECT_EQ(mChr->mEffects[2].mNameHash, 0u);
    // 51 only flags the effect and keeps its entry, while 50 below removes an entry at once,
    // taking the list from 3 to 2.
    run("42.51 r10, \"Glow\"");
    EXPECT_TRUE(mChr->mEffects[0].mFlags & tCharacter::EFFECT_T::FLAG_PRUNE);
    run("42.50 r10, \"Spark\"");
    EXPECT_EQ(mChr->mEffects.size(), 2u);
    run("42.50 r10, \"\"");
    EXPECT_EQ(mChr->mEffects.size(), 2u) << "an empty key removes nothing";
}

// 7 asks the character's script (message 5) and answers with what the script left in the
// answer word.
TEST_F(ChrCommandScriptTest, AskingTheScriptAnswersWithItsAnswerWord) {
    auto recording = std::make_unique<MessageRecordingScript>();
    MessageRecordingScript& inbox = *recording;
    mChr->mScript = std::move(recording);
    // The recording script never answers, so a planted value shows that the result is read from
    // the word and not made up by the command.
    mChr->mScriptAnswer = -7;
    tScriptCmd& s = run("42.7 r10, #99");
    EXPECT_EQ(mLastIp, end());
    ASSERT_EQ(inbox.mMessages.size(), 1u);
    EXPECT_EQ(inbox.mMessages[0], (MessageRecordingScript::MESSAGE_T{1, 5, {mChr->getId(), 99u}}));
    // The negative answer fills the whole 64-bit register with its sign; read as an unsigned
    // 32-bit number it would be 4294967289.
    EXPECT_EQ(static_cast<int64_t>(reg(s, 6)), -7);
}

// 37-47 fill the foot request that the foot effects and sounds of one event read.
TEST_F(ChrCommandScriptTest, FootRequestCommands) {
    // A reference into the character, so each check sees the request as the latest command left
    // it.
    CHR_FOOT_REQUEST_T& request = mChr->mFootRequest;
    mChr->mGroundPos = Vx::Vec3(10.0f, 2.0f, -4.0f);
    run("42.38 r10, #3");
    EXPECT_EQ(request.mpOwner, mChr);
    EXPECT_EQ(request.mFootEvent, 3);
    EXPECT_FLOAT_EQ(request.mEffectScale, 1.0f);
    run("42.46 r10, #2.5");
    run("42.47 r10, #0.25");
    EXPECT_FLOAT_EQ(request.mEffectScale, 2.5f);
    EXPECT_FLOAT_EQ(request.mVolume, 0.25f);
    run("42.41 r10, #1");
    run("42.41 r10, #2");
    // The two calls add up: the second flag joins the first and does not replace it.
    EXPECT_EQ(request.mFlags, CHR_FOOT_REQUEST_T::FLAG_NO_EFFECTS | CHR_FOOT_REQUEST_T::FLAG_NO_SOUNDS);
    run("42.40 r10, #9");
    EXPECT_EQ(mChr->mLookAtBlend, 9);

    // 42 without an offset: 5 above the ground point; 43 binds to a joint.
    run("42.42 r10, $0.0, $0.0, $0.0");
    EXPECT_EQ(mLastIp, end());
    EXPECT_FALSE(request.mAttachment.hasTarget());
    const Vx::Vec3 point = request.mAttachment.getPosition();
    EXPECT_FLOAT_EQ(point.x, 10.0f);
    // The ground height 2 plus the fixed 5 gives 7; x and z are taken as they are.
    EXPECT_FLOAT_EQ(point.y, 7.0f);
    EXPECT_FLOAT_EQ(point.z, -4.0f);
    run("42.43 r10, $0.0, $1.0, $0.0, \"Head\"");
    EXPECT_EQ(mLastIp, end());
    EXPECT_TRUE(request.mAttachment.hasTarget());
    EXPECT_NE(request.mAttachment.getJointMatrix(), nullptr);

    // 44: yaw 0 faces -z; the angle turns it, the tilt raises it.
    struct CASE {
        float mYaw, mAngle, mTilt;
        Vx::Vec3 mExpected;
    };
    const float r = std::sqrt(0.5f);
    // Yaw and angle add up: 45 + 45 gives the same -x direction as 0 + 90. The tilt splits the
    // unit length: 45 degrees gives y = sin 45 and z = -cos 45, about 0.707 and -0.707, and -90
    // points straight down.
    const CASE cases[] = {
        {0.0f, 0.0f, 0.0f, {0.0f, 0.0f, -1.0f}},
        {0.0f, 90.0f, 0.0f, {-1.0f, 0.0f, 0.0f}},
        {45.0f, 45.0f, 0.0f, {-1.0f, 0.0f, 0.0f}},
        {0.0f, 0.0f, 45.0f, {0.0f, r, -r}},
        {0.0f, 0.0f, -90.0f, {0.0f, -1.0f, 0.0f}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mYaw << " " << c.mAngle << " " << c.mTilt);
        mChr->mAngle.y = c.mYaw;
        run("42.44 r10, $" + std::to_string(c.mAngle) + ", $" + std::to_string(c.mTilt));
        EXPECT_EQ(mLastIp, end());
        EXPECT_NEAR(request.mDirection.x, c.mExpected.x, 1e-5f);
        EXPECT_NEAR(request.mDirection.y, c.mExpected.y, 1e-5f);
        EXPECT_NEAR(request.mDirection.z, c.mExpected.z, 1e-5f);
    }
    // 45 takes the frame's movement; standing still keeps the direction.
    mChr->mPosDelta = Vx::Vec3(0.0f, 0.0f, 0.0f);
    run("42.45 r10");
    // Still the straight-down direction of the last case, because a zero movement has no direction
    // to take.
    EXPECT_NEAR(request.mDirection.y, -1.0f, 1e-5f);
    mChr->mPosDelta = Vx::Vec3(3.0f, 0.0f, 4.0f);
    run("42.45 r10");
    // The movement (3, 0, 4) has length 5, which normalises to (0.6, 0, 0.8).
    EXPECT_NEAR(request.mDirection.x, 0.6f, 1e-6f);
    EXPECT_NEAR(request.mDirection.z, 0.8f, 1e-6f);

    // 37 spawns with the request as filled (the puppet stands on no ground here); 38 starts over.
    run("42.37 r10");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(request.mpOwner, mChr);
    run("42.38 r10, #0");
    // The flags, the volume of 0.25 and the joint binding set earlier are all back at their
    // defaults, so nothing leaks into the next foot event.
    EXPECT_EQ(request.mFlags, 0);
    EXPECT_FLOAT_EQ(request.mVolume, 1.0f);
    EXPECT_FALSE(request.mAttachment.hasTarget());
}

// 39 answers whether the character can talk now: in its default state, without state bit 3,
// and no scene that holds talk back.
TEST_F(ChrCommandScriptTest, CanTalkNow) {
    mChr->setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    EXPECT_EQ(reg(run("42.39 r10"), 3), 1u);
    mGame->mScene.mSceneFlags |= 0x80000u;
    EXPECT_EQ(reg(run("42.39 r10"), 3), 0u);
    mGame->mScene.mSceneFlags = 0;
    mChr->setFlag(1, 1u << 3);
    EXPECT_EQ(reg(run("42.39 r10"), 3), 0u);
    // Restored before the next step, so the last check fails on the missing default state alone.
    mChr->clearFlag(1, 1u << 3);
    mChr->clearFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    EXPECT_EQ(reg(run("42.39 r10"), 3), 0u);
}

// 53 sets the idle voice and a new idle threshold; 57 takes the class first and any voice
// number as a common voice; 62 queues a balloon line; 63 switches speaking.
TEST_F(ChrCommandScriptTest, IdleVoiceCommonVoicesBalloonsAndTheSpeechSwitch) {
    cChrSpeak& speak = *mChr->getSpeak();
    run("42.53 r10, #17");
    EXPECT_EQ(speak.mIdleVoice, 17);
    // Only the range is checked, since the threshold is chosen anew between 60 and 180.
    EXPECT_GE(speak.mIdleThreshold, 60.0f);
    EXPECT_LE(speak.mIdleThreshold, 180.0f);

    // The operand order is the reverse of 54, class 6 before voice 1500, and the limit of 1397
    // does not apply to common voices.
    tScriptCmd& common = run("42.57 r10, #6, #1500");
    EXPECT_EQ(mLastIp, end());
    ASSERT_EQ(speak.getDataCount(), 1u);
    EXPECT_EQ(speak.getData(0)->mClass, 6);
    EXPECT_EQ(speak.getData(0)->mVoice, 1500);
    EXPECT_TRUE(speak.getData(0)->mFlags & cChrSpeak::cData::DATA_FLAG_COMMON_VOICE);
    EXPECT_EQ(reg(common, 6), handle(speak.getData(0)));
    speak.stopAll();

    tScriptCmd& balloon = run("42.62 r10, \"Good morning\", \"Ohayou\", $4");
    EXPECT_EQ(mLastIp, end());
    ASSERT_EQ(speak.getDataCount(), 1u);
    // The queue hands out the base type; the cast proves that a balloon line was queued and gives
    // access to its texts.
    const auto* line = dynamic_cast<const cChrSpeak::cDataFukidashi*>(speak.getData(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mText, "Good morning");
    EXPECT_EQ(line->mSubText, "Ohayou");
    EXPECT_EQ(line->mVoice, 4);
    EXPECT_EQ(reg(balloon, 6), handle(line));
    speak.stopAll();
    // Balloon lines keep the voice limit of 54, but here a refusal writes 0 to r6 and does not
    // leave it alone.
    tScriptCmd& tooFar = run("42.62 r10, \"Hi\", \"\", $1398");
    EXPECT_EQ(mLastIp, end()) << "the operands are consumed";
    EXPECT_EQ(reg(tooFar, 6), 0u);
    EXPECT_EQ(speak.getDataCount(), 0u);

    run("42.63 r10, #0");
    EXPECT_FALSE(speak.mFlags & cChrSpeak::FLAG_ENABLE);
    // Any value other than 0 switches speaking on, negative ones included.
    run("42.63 r10, #-1");
    EXPECT_TRUE(speak.mFlags & cChrSpeak::FLAG_ENABLE);
}

// Operands that name no character, indices out of range and a bad mode change nothing and
// consume their arguments.
TEST_F(ChrCommandScriptTest, RefusedOperands) {
    // Holds the address of a character destroyed at the end of the next block: not null, yet
    // naming no live character.
    uint64_t gone = 0;
    {
        auto dead = std::make_unique<tCharacter>();
        gone = handle(dead.get());
    }
    const std::string hum = "$" + std::to_string(addSound(0, "Hum"));
    struct CASE {
        std::string mLine;
        // Expected r6 and then r3. Zero means the command reports its failure, kUnset that it
        // writes nothing, and the two registers of one command can differ.
        uint64_t mR6;
        uint64_t mR3;
    };
    const CASE cases[] = {
        {"41.9 #999", 0, 0},
        {"41.14 r13", 0, 0},
        {"41.24 r13, $0", 0, kUnset},
        {"41.33 r13, #0, #1", kUnset, kUnset},
        {"41.49 r13, $1, \"Talk\"", kUnset, kUnset},
        {"42.1 r13", 0, kUnset},
        {"42.11 r13, #5", kUnset, kUnset},
        {"42.35 r13, \"Mood\"", 0, 0},
        {"42.54 r13, #1, $5", 0, 0},
        {"42.24 r10, #5", kUnset, kUnset},
        {"42.13 r10, #4, \"Door\"", kUnset, kUnset},
        {"42.52 r10, " + hum + ", $10, $0, $3", 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mLine);
        // r13 is set for every row, though only the lines that name it use it.
        tScriptCmd& s = run(c.mLine, {{13, gone}});
        EXPECT_EQ(mLastIp, end());
        EXPECT_EQ(reg(s, 6), c.mR6);
        EXPECT_EQ(reg(s, 3), c.mR3);
    }
    EXPECT_EQ(mChr->mSound->getLoopCount(), 0u) << "mode 3 starts no sound";
    // The request with action 5 went to the dead handle and must not have landed on the puppet.
    EXPECT_NE(mChr->mActionRequest.mAction, 5);
    // 23 drops a write outside the variable memory.
    tScriptCmd& s = run("42.23 r11, #1", {{11, handle(&gone)}});
    EXPECT_EQ(mLastIp, end());
    (void)s;
    // Past 119 a command is undefined.
    run("42.120 r10");
    EXPECT_EQ(mLastIp, -1);
}

// The puppet's own script under the frame loop: it requests action 7 and begins it, waits for
// the walk to finish and says a line, whose channel then plays on the null output.
TEST_F(ChrCommandScriptTest, AScriptActsWaitsAndSpeaksUnderTheFrameLoop) {
    const uint16_t hello = addSound(0, "Hello");
    // r20 and r21 are markers: 4.1 copies r6 there after command 0 and after the voice line, so
    // the test can see how far the script has come. The idle loop at the end keeps the thread from
    // running on.
    const auto result = tools::assembleVxs(
        ".script 1 8 16\n    42.11 r10, #7\n    42.0 r10\n    4.1 r20, r6\n    42.17 r10, #4, #0.0, #0\n"
        "    42.54 r10, r11, $5\n    4.1 r21, r6\nidle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    mChr->mScript = std::make_unique<tScriptCmd>(result.mImage, "Puppet.vxs", nullptr);
    tScriptCmd& script = *mChr->mScript;
    // The script never sets r10 and r11 itself, so they have to be in place before the first
    // frame.
    script.getRecord(1)[10] = handle(mChr);
    script.getRecord(1)[11] = hello;
    CHR_ANM_REQUEST_T walk = chrMove_initAnimationRequest();
    walk.mKey = static_cast<uint32_t>(mChr->findAnimationByName("anm_walk"));
    // A looping walk would never finish, and the wait in the script would hold the line back
    // forever.
    walk.mLoop = 0;
    ASSERT_TRUE(chrMove_applyAnimationRequest(walk, *mChr));

    const auto frame = [this] {
        mGame->update();
        mTasks->updateFrame();
    };
    frame();
    EXPECT_EQ(script.getRecord(1)[20], 1u) << "the request began at once";
    EXPECT_EQ(script.getRecord(1)[21], 0u) << "still walking";
    // Starts at 1 for the frame already run. The limit of 300 turns a wait that never ends into a
    // failure instead of a hang.
    int frames = 1;
    for (; frames < 300 && script.getRecord(1)[21] == 0; ++frames) frame();
    ASSERT_NE(script.getRecord(1)[21], 0u);
    EXPECT_GT(frames, 10) << "the line waited for the walk";
    // The line was only queued in the last frame; one more gives the speech a chance to start its
    // channel.
    frame();
    const Vx::cAudioChannel* channel = mChr->getSpeak()->getCurrentChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->isLiveChannel());
    EXPECT_EQ(channel->getSoundId(), hello);
}

}  // namespace
}  // namespace yoha::test
