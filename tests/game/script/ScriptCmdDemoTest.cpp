// Command group 34 on the in-game process's demo: its flag word, the 64 demo flags, named
// values, beginning and finishing demos, and the conversation's loading, flags, waits, lines
// and speaker masks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdOneShot.h"
#include "character/cChrSpeak.h"
#include "event/cDemoTalk.h"
#include "file/GameReadCallbacks.h"
#include "flow/cActionDemo.h"
#include "game/file/TalkTableSupport.h"
#include "game/flow/StageTestSupport.h"
#include "state/sSystem.h"

namespace yoha::test {
namespace {

// Each test runs single instructions of group 34 and then looks at two sides of the result: the
// registers and position of the small script that ran, and the demo and conversation objects the
// instruction worked on. State is carried from one instruction to the next by those objects, so
// the order of the calls within a test matters. Values are often planted directly in the objects
// first, so that a change or a refusal shows. A position of -1 after an instruction means that it
// waits; atEnd() means that it moved past its arguments.
constexpr const char* kTalk = "Text/Talk/Home.csvtxt";

// Joins a stage, which supplies the in-game process and the characters, with the helper that runs
// one instruction at a time.
class DemoScriptTest : public ActionStageFixture, public OneInstruction {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        ActionStageFixture::SetUp();
        mSystem = std::make_unique<sSystem>();
        // Registered before the table is read below, so that it takes part in that read.
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        writeData(kTalk, talkTableText({{"Hello_0", {}}, {"Hello_1", {}}, {"Bye_0", {}}}));
        ASSERT_GE(mFile->read(Vx::cPath(kTalk), sync()), 0);
    }
    void TearDown() override {
        // The scripts go before the stage they ran on, and the system state goes last, so it is
        // still there while the stage is taken down.
        mScripts.clear();
        ActionStageFixture::TearDown();
        mSystem.reset();
    }
    // r11 is preset for commands that take their argument from a register, which lets a test pass
    // a full 64-bit value or a text handle.
    tScriptCmd& cmd(const std::string& line, uint64_t r11 = 0) { return run(34, line, {{11, r11}}); }
    cActionDemo& demo() { return action().mDemo; }
    // Looked up again on each call, since the demo holds its conversation by pointer and a kept
    // reference could outlive it.
    cDemoTalk& talk() { return *demo().mTalk; }

    std::unique_ptr<sSystem> mSystem;
};

// Without an in-game process every command moves past exactly its arguments; results and flags
// it gives are 0 and waits go on.
TEST_F(DemoScriptTest, WithoutAProcessCommandsOnlyConsumeTheirArguments) {
    // The other tests call action() before their first command. This one must not, and the check
    // makes sure that the fixture has not set up a process by itself.
    ASSERT_EQ(sAction::getAction(), nullptr);
    // Marks a register the command must leave alone, as opposed to one it sets to 0.
    const uint64_t u = kUnset;
    struct CASE {
        const char* line;
        uint64_t r6;
        uint64_t r3;
    };
    const CASE cases[] = {
        {"34.0", u, u},           {"34.1", u, u},          {"34.2", 0, 0},          {"34.3", u, u},
        {"34.4 \"Op\"", u, u},    {"34.5 #1", 0, 0},       {"34.6 #1", u, u},       {"34.7 #1", u, u},
        {"34.8 $3", 0, 0},        {"34.9 $3, $1", u, u},   {"34.10 #3", u, u},      {"34.11 \"A\"", 0, u},
        {"34.12 #5, \"A\"", u, u}, {"34.13 \"F\", \"G\"", u, u}, {"34.14", u, 0}, {"34.15", u, u},
        {"34.16", u, u},          {"34.17", u, u},         {"34.18", u, u},         {"34.19 #1", u, 0},
        {"34.20 #1", u, u},       {"34.21 #1", u, u},      {"34.22", u, u},         {"34.23 \"L\"", u, u},
        {"34.24 r11", u, u},      {"34.25", 0, u},         {"34.26", u, 0},         {"34.27 \"Yorune\"", u, u},
        {"34.28 \"Yorune\"", u, u}, {"34.29 #1, \"Yorune\"", u, u},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        tScriptCmd& s = cmd(c.line);
        EXPECT_TRUE(atEnd());
        EXPECT_EQ(reg(s, 6), c.r6);
        EXPECT_EQ(reg(s, 3), c.r3);
    }
}

TEST_F(DemoScriptTest, DemoFlagWordAndNumberedFlags) {
    action();
    cmd("34.1");
    tScriptCmd& running = cmd("34.2");
    EXPECT_EQ(reg(running, 6), 1u);
    EXPECT_EQ(reg(running, 3), 1u);
    cmd("34.3");
    EXPECT_EQ(lastIp(), -1) << "waits while the demo runs";
    cmd("34.0");
    EXPECT_EQ(reg(cmd("34.2"), 6), 0u);
    cmd("34.3");
    EXPECT_TRUE(atEnd());

    cmd("34.6 #0x30");
    // Only the asked bits come back: 0x30 & 0x21 is 0x20. Clearing 0x20 afterwards leaves 0x10.
    EXPECT_EQ(reg(cmd("34.5 #0x21"), 6), 0x20u);
    cmd("34.7 #0x20");
    EXPECT_EQ(demo().mFlags, 0x10u);

    cmd("34.9 $63, $1");
    EXPECT_EQ(reg(cmd("34.8 $63"), 3), 1u);
    cmd("34.10 #63");
    EXPECT_TRUE(atEnd()) << "set: goes on at once";
    cmd("34.9 $63, $0");
    EXPECT_EQ(reg(cmd("34.8 $63"), 6), 0u);
    cmd("34.10 #63");
    EXPECT_EQ(lastIp(), -1);

    // Numbers past the 64 flags touch nothing and read as clear.
    demo().mDemoFlags = 1;
    // Flag 0 is set and flag 63 clear, so a number wrapped to 64 bits would show: 0xFFFFFFFF would
    // set flag 63, and writing 0 to 64 would clear flag 0.
    for (const char* line : {"34.9 $64, $1", "34.9 $0xFFFFFFFF, $1", "34.9 $64, $0"}) {
        cmd(line);
        EXPECT_TRUE(atEnd());
        EXPECT_EQ(demo().mDemoFlags, 1u) << line;
    }
    // With all 64 flags set, a clear reading can only come from the range check, not from a flag
    // that happens to be clear.
    demo().mDemoFlags = ~0ull;
    EXPECT_EQ(reg(cmd("34.8 $64"), 3), 0u);
    cmd("34.10 #64");
    EXPECT_EQ(lastIp(), -1) << "keeps waiting";
    // The low 32 bits of this number are 0 and flag 0 is set, so a number cut to 32 bits would go
    // on. The wait shows that the upper half counts.
    cmd("34.10 r11", 1ull << 32);
    EXPECT_EQ(lastIp(), -1);
}

TEST_F(DemoScriptTest, NamedValuesAndFinishing) {
    action();
    // Values keep 32 bits: 0x100000005 is stored as 5. Reading extends the sign, so -2 comes back
    // as -2 in the 64-bit register.
    cmd("34.12 r11, \"Count\"", 0x100000005ull);
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(reg(cmd("34.11 \"Count\""), 6), 5u);
    EXPECT_EQ(reg(cmd("34.11 \"None\""), 6), 0u);
    cmd("34.12 #-2, \"Count\"");
    EXPECT_EQ(static_cast<int64_t>(reg(cmd("34.11 \"Count\""), 6)), -2);

    demo().mName = "Op";
    // Giving a new name finishes the demo that held the old one, so "Op" is recorded while "Next"
    // is not yet.
    cmd("34.4 \"Next\"");
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(demo().mName, "Next");
    EXPECT_EQ(mSystem->getSeenDemos().count(sSystem::makeDemoKey("Op")), 1u) << "the finished demo is seen";
    EXPECT_EQ(mSystem->getSeenDemos().count(sSystem::makeDemoKey("Next")), 0u);

    // Beginning records "Next", then clears the name and the values. A script therefore has to
    // name its demo after 34.1, not before.
    cmd("34.1");
    EXPECT_EQ(mSystem->getSeenDemos().count(sSystem::makeDemoKey("Next")), 1u) << "beginning resets first";
    EXPECT_TRUE(demo().mName.empty());
    EXPECT_TRUE(demo().mValues.empty());
}

TEST_F(DemoScriptTest, BeginningADemoStopsThePlayer) {
    action();
    StagePlayer& player = addPlayer();
    StagePlayer other;
    mCharacters->getTeam(1).add(&other);
    cmd("34.1");
    EXPECT_EQ(demo().mFlags, cActionDemo::FLAG_ACTIVE);
    EXPECT_EQ(player.mActionRequest.mKind, 1);
    EXPECT_EQ(player.mActionRequest.mAction, 271);
    EXPECT_EQ(other.mActionRequest.mAction, -1) << "no stage script runs for it";
    // The character lives on this test's stack, so it has to leave the team before the test
    // returns.
    mCharacters->getTeam(1).erase(&other);

    // The player's queued talk goes when its head is of class 0, and stays otherwise.
    player.mSpeak = std::make_unique<cChrSpeak>(&player);
    // The class 6 talk survives the first pass. After the second pass the count is 0, so that
    // older entry is gone as well.
    for (const uint8_t head : {6, 0}) {
        SCOPED_TRACE(static_cast<int>(head));
        player.mSpeak->addData(std::make_unique<cChrSpeak::cData>(head, -1));
        cmd("34.1");
        EXPECT_EQ(player.mSpeak->getDataCount(), head == 0 ? 0u : 1u);
    }
}

TEST_F(DemoScriptTest, Conversation) {
    action();
    // Command 25 has three outcomes: 0xFFFF without any line, 0 for a line without a row, and
    // otherwise the low 16 bits of the row number.
    EXPECT_EQ(reg(cmd("34.25"), 6), 0xFFFFu) << "no line";
    EXPECT_EQ(reg(cmd("34.14"), 3), 0u);

    talk().mFlags = 0xFF;
    cmd("34.13 \"Text/Talk/Home.csvtxt\", \"Hello\"");
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(talk().mFlags, 0) << "the talk state is cleared first";
    ASSERT_NE(talk().mpGroup, nullptr);
    // "Hello" takes in Hello_0 and Hello_1; Bye_0 belongs to another group.
    EXPECT_EQ(talk().mpGroup->mRows.size(), 2u);
    EXPECT_EQ(reg(cmd("34.14"), 3), 1u);
    cmd("34.18");
    EXPECT_EQ(lastIp(), -1) << "waits while the conversation runs";

    // The talk flag byte.
    cmd("34.20 #0x105");
    EXPECT_EQ(talk().mFlags, 0x05);
    // The flags are one byte, so 0x105 was stored as 0x05. Here bit 0x04 is found, and the bit
    // above the byte does no harm.
    EXPECT_EQ(reg(cmd("34.19 #0x104"), 3), 1u);
    EXPECT_EQ(reg(cmd("34.19 #0x02"), 3), 0u);
    cmd("34.21 #0x04");
    // Clearing 0x04 leaves 0x01, and command 22 then adds 0x02, which gives 0x03.
    cmd("34.22");
    EXPECT_EQ(talk().mFlags, 0x03);

    // Command 17 waits while a demo and a conversation run, unless only the halt bit of 0x0A is set.
    struct CASE {
        uint32_t demoFlags;
        uint8_t talkFlags;
        bool waits;
    };
    // The conversation started above is still running here. 0x09 & 0x0A is 0x08, so bit 0x01 plays
    // no part and the script goes on; 0x0A keeps both bits and waits.
    for (const CASE& c : {CASE{1, 0x00, true}, CASE{1, 0x02, true}, CASE{1, 0x0A, true}, CASE{1, 0x08, false},
                          CASE{1, 0x09, false}, CASE{0, 0x00, false}}) {
        demo().mFlags = c.demoFlags;
        talk().mFlags = c.talkFlags;
        cmd("34.17");
        EXPECT_EQ(lastIp() == -1, c.waits) << c.demoFlags << " " << static_cast<int>(c.talkFlags);
    }

    // Lines of the current row.
    talk().mEntries.resize(2);
    talk().mEntries[0].mpRow = talk().mpGroup->mRows[1];
    EXPECT_EQ(reg(cmd("34.25"), 6), static_cast<uint64_t>(talk().mpGroup->mRows[1]->mRow & 0xFFFF));
    talk().mEntries[0].mpRow = nullptr;
    EXPECT_EQ(reg(cmd("34.25"), 6), 0u) << "a line without a row";
    EXPECT_EQ(reg(cmd("34.26"), 3), 0u) << "no voice";

    // Branching forwards to a row of the group.
    cmd("34.23 \"Hello_1\"");
    EXPECT_EQ(talk().mJumpRow, 1);
    // Put back so that the next check proves the register form by itself and not the jump left by
    // the inline form.
    talk().mJumpRow = cDemoTalk::kNoRow;
    cmd("34.24 r11", handle(scriptCmd_keepText("Hello_1")));
    EXPECT_EQ(talk().mJumpRow, 1);

    // Stopping: the wait ends in the same frame.
    talk().mFocusId = 7;
    // Stopping also drops the look target, hence the 7 planted above.
    cmd("34.15");
    EXPECT_EQ(talk().mFocusId, 0u);
    EXPECT_EQ(reg(cmd("34.14"), 3), 0u);
    cmd("34.18");
    EXPECT_TRUE(atEnd());

    // A missing table or group leaves the conversation empty.
    mark();
    cmd("34.13 \"Text/Talk/None.csvtxt\", \"Hello\"");
    // A missing table and a missing group are logged differently, and the group message names both
    // the path and the group.
    cmd("34.13 \"Text/Talk/Home.csvtxt\", \"None\"");
    EXPECT_TRUE(contains(logSinceMark(), "tCinema::setupText: Text not loaded. (Text/Talk/None.csvtxt)")) << logSinceMark();
    EXPECT_TRUE(contains(logSinceMark(), "tCinema::setupText: Group not found. (Text/Talk/Home.csvtxt, None)"));
    EXPECT_EQ(reg(cmd("34.14"), 3), 0u);
}

TEST_F(DemoScriptTest, LookTargetAndSpeakerMasks) {
    action();
    StagePlayer& player = addPlayer();
    player.mNameHash = Vx::hashString("Yorune");
    player.mId = 42;
    cmd("34.27 \"Yorune\"");
    EXPECT_EQ(talk().mFocusId, 42u);
    cmd("34.27 \"Nobody\"");
    EXPECT_EQ(talk().mFocusId, 0u);
    talk().mFocusId = 3;
    cmd("34.27 \"\"");
    EXPECT_EQ(talk().mFocusId, 0u) << "an empty name";

    // The mask is cut to a byte, 0x10F to 0x0F. A second entry for the same name is appended
    // rather than merged, so removing a name takes one command per entry.
    cmd("34.29 #0x10F, \"Kohaku\"");
    cmd("34.29 #0x03, \"Kohaku\"");
    cmd("34.29 #0x01, \"Sora\"");
    ASSERT_EQ(talk().mSpeakerMasks.size(), 3u) << "an existing name stays";
    EXPECT_EQ(talk().mSpeakerMasks[0].mMoveMask, 0x0F);
    cmd("34.28 \"Kohaku\"");
    ASSERT_EQ(talk().mSpeakerMasks.size(), 2u);
    EXPECT_EQ(talk().mSpeakerMasks[0].mMoveMask, 0x03) << "only the first went";
    EXPECT_EQ(talk().mSpeakerMasks[1].mNameHash, Vx::hashString("Sora"));
    cmd("34.28 \"Nobody\"");
    EXPECT_EQ(talk().mSpeakerMasks.size(), 2u);
}

}  // namespace
}  // namespace yoha::test
