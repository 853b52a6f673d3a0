// Command groups 32 (the in-game process) and 33 (its stage), driven through assembled scripts on
// the in-game fixture stages. Each case runs one instruction through the group's handler and
// checks where the instruction pointer ends and what the command changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "file/GameReadCallbacks.h"
#include "file/iResourceStack.h"
#include "flow/cEndroll.h"
#include "game/flow/StageTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/hud/HudTestSupport.h"
#include "graphics/cColorGradient.h"
#include "graphics/cToneMap.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "hud/tScriptCmdHud.h"
#include "particle/sEffect.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "script/iVirtualValue.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

// Not zero, so a register that a command left alone can be told from one it set to 0.
constexpr uint64_t kUnset = 0x5A5A5A5Au;

// Calls the group handlers directly, without the script's own loop, so that a case can see the
// instruction pointer right after one command. The usual path is run, which goes through make and
// runAt and leaves its result in mLastIp.
class ProcessStageScriptTest : public ActionStageFixture {
protected:
    static void SetUpTestSuite() {
        registerScriptCommands();
    }
    // The scripts go first, while what the base fixture set up for them is still there.
    void TearDown() override {
        mScripts.clear();
        ActionStageFixture::TearDown();
    }

    // A script of one thread whose instruction at "at:" the test runs; "end:" marks where the
    // instruction pointer should stand after it. Registers r3 and r6 start as kUnset.
    tScriptCmd& make(const std::string& body) {
        const auto result = tools::assembleVxs(".script 1 8 64\n" + body);
        EXPECT_TRUE(result.ok()) << result.errorText() << body;
        // Replaced with each script made, so runAt, end and the label lookups refer to the newest
        // script. Finish with one script before making the next.
        mLabels = result.mLabels;
        // Scripts are kept until TearDown and held by pointer, so a reference returned earlier
        // stays valid when the vector grows, and a case can compare the registers of several runs.
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "process.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        // Record 1 is the thread's register set, the same one that runAt passes to the handler and
        // reg reads.
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        return s;
    }
    // Runs the instruction at "at:" of a one-instruction script; the offset ip ends at, -1 when
    // the command waits (ip cleared).
    int64_t runAt(tScriptCmd& s, uint8_t group) {
        // The handler takes this pointer by reference and moves it past what it consumed, or
        // clears it to make the script wait.
        const uint8_t* ip = s.getImage() + mLabels.at("at");
        uint64_t* record = s.getRecord(1);
        if (group == 32) {
            scriptCmd_process(&s, record, ip, group);
        } else {
            scriptCmd_stage(&s, record, ip, group);
        }
        return ip ? static_cast<int64_t>(ip - s.getImage()) : -1;
    }
    // One instruction: the script "at: line / end: 0.0" run once; registers given first.
    tScriptCmd& run(uint8_t group, const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        tScriptCmd& s = make("at: " + line + "\nend: 0.0\n");
        // Written after make, so a case may also replace the kUnset that r3 and r6 start with.
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        mLastIp = runAt(s, group);
        return s;
    }
    int64_t end() const { return mLabels.at("end"); }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    // The address of byte offset in the script's variable memory.
    static uint64_t variable(const tScriptCmd& s, size_t offset) { return handle(s.getVariablesStart() + offset); }
    static std::string textIn(const tScriptCmd& s, size_t offset) {
        return reinterpret_cast<const char*>(s.getVariablesStart() + offset);
    }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    std::map<std::string, uint32_t> mLabels;
    int64_t mLastIp = 0;
};

// Without an in-game process every command moves past exactly its operands and inline data; a
// result it would give is 0, other registers stay.
TEST_F(ProcessStageScriptTest, WithoutAProcessEveryCommandOnlyConsumesItsArguments) {
    // The r6 and r3 columns hold what the registers contain afterwards: kUnset where the command
    // gives no result there, 0 where it gives one but has no process to ask.
    struct CASE {
        uint8_t group;
        const char* line;
        uint64_t r6;
        uint64_t r3;
    };
    const CASE cases[] = {
        {32, "32.2 \"Home\"", kUnset, kUnset},
        {32, "32.3 r11", kUnset, kUnset},
        {32, "32.4 \"Home\", \"Gate\"", kUnset, kUnset},
        {32, "32.5 r11, r12", kUnset, kUnset},
        {32, "32.6", kUnset, kUnset},
        {32, "32.7", kUnset, kUnset},
        {32, "32.8 \"a\", \"bcdef\"", kUnset, kUnset},
        {32, "32.9", kUnset, kUnset},
        {32, "32.10", kUnset, kUnset},
        {32, "32.11 $3, $0.5", kUnset, kUnset},
        {32, "32.12 $30", kUnset, kUnset},
        {32, "32.13 $30, $0.5, $7", kUnset, kUnset},
        {32, "32.14", kUnset, kUnset},
        {32, "32.15 r11, #3", kUnset, kUnset},
        {32, "32.16 #100.0", kUnset, kUnset},
        {32, "32.17", kUnset, kUnset},
        {32, "32.18 #100.0", kUnset, kUnset},
        {32, "32.19", kUnset, kUnset},
        {32, "32.20 #1.0", kUnset, kUnset},
        {32, "32.21", kUnset, kUnset},
        {32, "32.22 $2", kUnset, kUnset},
        {32, "32.23", kUnset, kUnset},
        {32, "32.24 $1", kUnset, kUnset},
        {32, "32.25 #0xFF", 0, 0},
        {32, "32.26 #0xFF", kUnset, kUnset},
        {32, "32.27 #0xFF", kUnset, kUnset},
        {32, "32.28 #1", kUnset, kUnset},
        {32, "32.29 r11", kUnset, kUnset},
        {32, "32.30 #1", kUnset, kUnset},
        {32, "32.31 $5", kUnset, kUnset},
        {32, "32.32 r11, #1, r12, r13", kUnset, kUnset},
        {32, "32.33", kUnset, kUnset},
        {32, "32.34 $0", kUnset, kUnset},
        {32, "32.35", kUnset, kUnset},
        {32, "32.39 r11, #5", kUnset, kUnset},
        {32, "32.40 r11, #5, \"Key\"", kUnset, kUnset},
        {32, "32.41 r11, #5, \"File\", \"Key\"", kUnset, kUnset},
        {32, "32.42 r11", kUnset, kUnset},
        {32, "32.43", kUnset, kUnset},
        {32, "32.44", kUnset, kUnset},
        {32, "32.45", kUnset, kUnset},
        {32, "32.46 \"Param/x.csv\"", kUnset, kUnset},
        {32, "32.47 \"ignored\"", kUnset, kUnset},
        {32, "32.48 $10", kUnset, kUnset},
        {32, "32.49", kUnset, kUnset},
        {32, "32.50 r11, #1.0", kUnset, kUnset},
        {32, "32.51 r11, #1.0", kUnset, 0},
        {32, "32.52 #1.0", kUnset, kUnset},
        {32, "32.53", kUnset, kUnset},
        {32, "32.54", kUnset, kUnset},
        {32, "32.55 $1.0, $2.0, $3.0, $4.0, $5.0, $6.0, $7.0, $8.0, $9.0, $10.0", kUnset, kUnset},
        {32, "32.56 r11, \"Cast_1\"", kUnset, kUnset},
        {32, "32.57", kUnset, kUnset},
        {32, "32.58", kUnset, kUnset},
        {32, "32.59 $1", kUnset, kUnset},
        {33, "33.0 \"Script/event/x.vxs\"", kUnset, kUnset},
        {33, "33.1 \"Home\", \"Gate\"", kUnset, kUnset},
        {33, "33.2 r11, r12", kUnset, kUnset},
        {33, "33.3 r11, r12", kUnset, kUnset},
        {33, "33.4 r11, r12, r13, r14", kUnset, kUnset},
        {33, "33.5 r11, r12", kUnset, kUnset},
        {33, "33.6 \"Home\", \"\"", kUnset, 0},
        {33, "33.7 \"Home\"", kUnset, 0},
        {33, "33.8 #0", kUnset, kUnset},
        {33, "33.9 #2", 0, 0},
        {33, "33.10 #2", kUnset, kUnset},
        {33, "33.11 #2", kUnset, kUnset},
        {33, "33.12 $1.0, $2.0, $3.0, $4.0, $5.0, $6.0", kUnset, kUnset},
        {33, "33.13", 0, kUnset},
        {33, "33.14 $1", kUnset, kUnset},
        {33, "33.15 $1", kUnset, kUnset},
        {33, "33.16", kUnset, kUnset},
        {33, "33.17", kUnset, 0},
        {33, "33.18 #60", kUnset, kUnset},
        {33, "33.19 #0", kUnset, kUnset},
        {33, "33.20", 0, kUnset},
        {33, "33.21 r11, \"Home\"", kUnset, 0},
        {33, "33.22 r11, \"Gate\"", kUnset, 0},
        {33, "33.23 $1, \"Name/1/2,Other\"", kUnset, kUnset},
    };
    // The whole table rests on this: with a process running, the same lines would act on it.
    ASSERT_EQ(sAction::getAction(), nullptr);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        tScriptCmd& s = run(c.group, c.line);
        // "end:" follows the instruction directly, so one operand or string too few or too many
        // shows up as a different offset.
        EXPECT_EQ(mLastIp, end());
        EXPECT_FALSE(s.hasFault());
        EXPECT_EQ(reg(s, 6), c.r6);
        EXPECT_EQ(reg(s, 3), c.r3);
    }
    // The random draws fall back to the global pool.
    EXPECT_EQ(reg(run(32, "32.0 r10, #5, #5"), 10), 5u);
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(bitsDouble(reg(run(32, "32.1 r10, #2.5, #2.5"), 10)), 2.5);
}

TEST_F(ProcessStageScriptTest, RandomStoredPairAndAreaRequest) {
    sAction& game = action();
    EXPECT_EQ(reg(run(32, "32.0 r10, #5, #5"), 10), 5u);
    const uint64_t negative = reg(run(32, "32.0 r10, #-3, #-3"), 10);
    // -3 is kept as 32 bits and widened without its sign, so the upper half of the register is
    // zero and not filled with ones.
    EXPECT_EQ(negative, 0xFFFFFFFDu) << "a 32-bit unsigned value widened";

    // The stored pair round trips; the texts handed out are readable by address and stay so.
    run(32, "32.8 \"first\", \"second\"");
    tScriptCmd& a = run(32, "32.6");
    const uint64_t firstText = reg(a, 6);
    tScriptCmd& b = run(32, "32.7");
    const uint64_t secondText = reg(b, 6);
    EXPECT_EQ(game.getStoredText(0), "first");
    // The handed-out text is registered with the script system under type 6, which lets other
    // commands take its address as an operand.
    EXPECT_TRUE(Vx::tScript::isRegisteredObject(firstText, 6));
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(firstText)), "first");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(secondText)), "second");
    // Replaces the stored pair while a script may still hold the first address. The text behind
    // that address must not change with it.
    run(32, "32.8 \"x\", \"y\"");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(firstText)), "first");

    run(32, "32.4 \"Dungeon\", \"A\"");
    EXPECT_EQ(game.mStage.getRequestName(), "Dungeon");
    EXPECT_EQ(game.mStage.mRequest.mLocatorName, "A");
}

TEST_F(ProcessStageScriptTest, GameClockCommands) {
    sAction& game = action();
    cGameTime& clock = game.mTime;

    // 12 with n = 0: speed 1 at once.
    clock.mSpeed.setValue(0.5f);
    run(32, "32.12 $0");
    EXPECT_EQ(clock.mSpeed.mCurrent, 1.0f);
    EXPECT_FALSE(clock.mSpeed.isActive());
    // With n = 30 from 0.5 it reaches 1 after 30 frames.
    clock.mSpeed.setValue(0.5f);
    run(32, "32.12 $30");
    EXPECT_TRUE(clock.mSpeed.isActive());
    // Each clock step takes the value before it moves: 30 frames of easing, and the step that
    // ends the pass lands on 1.
    for (int i = 0; i < 30; ++i) clock.update(1.0f);
    // Still below 1 after 30 steps, because step 30 shows the value of frame 29. One more step is
    // needed, and the same extra step explains the 11 updates for a 10 frame ease further down.
    EXPECT_LT(clock.mSpeed.mCurrent, 1.0f);
    clock.update(1.0f);
    EXPECT_FLOAT_EQ(clock.mSpeed.mCurrent, 1.0f);
    EXPECT_FALSE(clock.mSpeed.isActive());
    // 13 eases to s (consuming four words); already there it only stops.
    run(32, "32.13 $10, $0.25, $99");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(clock.mSpeed.mEnd, 0.25f);
    for (int i = 0; i < 11; ++i) clock.mSpeed.update(1.0f);
    EXPECT_FLOAT_EQ(clock.mSpeed.mCurrent, 0.25f);
    // The speed is already 0.25, so a zero-length ease has nothing to do but end the pass.
    run(32, "32.13 $10, $0.25, $0");
    EXPECT_FALSE(clock.mSpeed.isActive());

    // 11 asks for a hit stop; 14 starts the time stop and ends it.
    run(32, "32.11 $20, $0.0");
    EXPECT_EQ(clock.mbHitStopRequested, 1);
    // Preset as if a hit stop were under way, so that the resets by 32.14 can be seen: no frames
    // left and both scales back at 1.
    clock.mHitStopFrames = 12.0f;
    clock.mHitStopScale = 0.0f;
    run(32, "32.14");
    // Zero means that the time stop has just begun. A negative value means that none is running,
    // which is how the area time case below releases the clock.
    EXPECT_EQ(clock.mStopTime, 0.0f);
    EXPECT_EQ(clock.mbHitStopRequested, 0);
    EXPECT_EQ(clock.mHitStopFrames, 0.0f);
    EXPECT_EQ(clock.mHitStopScale, 1.0f);
    EXPECT_EQ(clock.mHitStopRequestScale, 1.0f);
    EXPECT_TRUE(clock.mHitStopObjects.empty());
    // The clock stands still in the time stop's first frames: 9 answers 1 in both registers.
    tScriptCmd& stopped = run(32, "32.9");
    EXPECT_EQ(reg(stopped, 6), 1u);
    EXPECT_EQ(reg(stopped, 3), 1u);

    run(32, "32.15 #0x102, #7");
    // Only the low byte of the first operand is kept, so 0x102 becomes 2.
    EXPECT_EQ(clock.mFocusMode, 2);
    EXPECT_EQ(clock.mFocusId, 7);
}

TEST_F(ProcessStageScriptTest, AreaTimeWaitsAndSceneFlags) {
    sAction& game = action();
    // The two area times differ so that a command reading the wrong one is noticed: 32.16 tests
    // the first, 32.18 the second.
    game.mScene.mAreaTime = 10.0f;
    game.mScene.mAreaTime2 = 3.0f;
    struct CASE {
        const char* line;
        bool waits;
    };
    // The wait ends as soon as the time reaches the operand, equality included: at 10.0 the
    // operand 10.0 passes and 10.5 waits.
    const CASE cases[] = {
        {"32.16 #0.0", false},  {"32.16 #10.0", false}, {"32.16 #10.5", true},
        {"32.18 #2.0", false},  {"32.18 #3.5", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        run(32, c.line);
        EXPECT_EQ(mLastIp, c.waits ? -1 : end());
    }
    // A waiting script runs the command again each frame until the area time passes t; the
    // area time stands still while the game clock does.
    tScriptCmd& s = make("at: 32.16 #12.0\n 4.1 r10, #1\n 0.0\n");
    s.updateA();
    EXPECT_EQ(reg(s, 10), 0u);
    // Puts the game clock into its time stop, so the scene update must leave the area time at 10.
    game.mTime.mStopTime = 0.0f;
    game.mScene.update(game);
    EXPECT_EQ(game.mScene.mAreaTime, 10.0f);
    game.mTime.mStopTime = -1.0f;
    // Set to exactly the awaited time, so the next update runs 32.16 again, passes it and reaches
    // the move to r10.
    game.mScene.mAreaTime = 12.0f;
    s.updateA();
    EXPECT_EQ(reg(s, 10), 1u);

    run(32, "32.20 #7.5");
    EXPECT_EQ(game.mScene.mAreaTime2, 7.5f);
    // The time is stored as a float but handed to the script as the bits of a double.
    EXPECT_EQ(bitsDouble(reg(run(32, "32.19"), 6)), 7.5);

    game.mScene.mSceneFlags = 0x30;
    // A mask of 0 gives 0 although flags are set; it is not taken as a request for the whole word.
    tScriptCmd& zero = run(32, "32.25 #0");
    EXPECT_EQ(reg(zero, 6), 0u);
    EXPECT_EQ(reg(zero, 3), 0u);
    EXPECT_EQ(reg(run(32, "32.25 #0x10"), 3), 0x10u);
    run(32, "32.26 #0x200");
    run(32, "32.27 #0x20");
    // 0x30 or 0x200 gives 0x230, and clearing 0x20 leaves 0x210.
    EXPECT_EQ(game.mScene.mSceneFlags, 0x210u);

    // Both modes keep only the low byte of their operand: 0x302 becomes 2 and 0x101 becomes 1.
    run(32, "32.22 $0x302");
    run(32, "32.24 $0x101");
    EXPECT_EQ(game.mPlayMode, 2);
    EXPECT_EQ(game.mMoveMode, 1);
    EXPECT_EQ(reg(run(32, "32.21"), 6), 2u);
    EXPECT_EQ(reg(run(32, "32.23"), 6), 1u);
}

// 39-41 act only on a live character and not under scene bit 0x200; either way the operands and
// strings are consumed.
TEST_F(ProcessStageScriptTest, DamageNumbersNeedALiveCharacter) {
    sAction& game = action();
    StagePlayer& player = addPlayer();
    auto gone = std::make_unique<StagePlayer>();
    // The address is taken before the object is freed, so it looks like a character but belongs to
    // none that is alive. The commands have to find that out without reading through it.
    const uint64_t freed = handle(gone.get());
    gone.reset();
    game.mScene.mSceneFlags = 0x200;
    // The live character is held back by the scene bit and the freed one by the lookup as well, so
    // both ways out are checked for the same instruction pointer.
    for (const uint64_t chr : {handle(&player), freed}) {
        run(32, "32.39 r11, #5", {{11, chr}});
        EXPECT_EQ(mLastIp, end());
        run(32, "32.40 r11, #0, \"Poison\"", {{11, chr}});
        EXPECT_EQ(mLastIp, end());
        run(32, "32.41 r11, #0, \"Text/Game.csvtxt\", \"Poison\"", {{11, chr}});
        EXPECT_EQ(mLastIp, end());
    }
    // A catchable object no stage lists is not followed.
    run(32, "32.42 r11", {{11, freed}});
    EXPECT_EQ(mLastIp, end());
}

TEST_F(ProcessStageScriptTest, PhysicsPieceRecordAndItsBounds) {
    // The record: half extents, mass, count range, three ranges, fade start.
    const std::string record =
        "rec: .float 1.0, 2.0, 3.0, 4.0\n .word 0x00050005\n .float 5.0, 6.0, 7.0, 8.0, 9.0, 10.0\n"
        " .word 0x00000030\n";
    // The @ operand refers to a place inside the image, while the position comes by address in
    // r10. That is why the register is filled only after the script is made and its labels are
    // known.
    tScriptCmd& s = make("at: 32.36 r10, @rec\nend: 0.0\n" + record + "pos: .float 100.0, 200.0, 300.0\n");
    s.getRecord(1)[10] = handle(s.getImage() + mLabels.at("pos"));
    EXPECT_EQ(runAt(s, 32), end());
    // The command does not build the piece at once. It leaves one virtual value on the script, and
    // that value carries the filled-in request.
    ASSERT_EQ(s.getVirtualValues().size(), 1u);
    const PHYSICS_SPAWN_T& piece = static_cast<const cVV_PhysicsObjectSpawn&>(*s.getVirtualValues().front()).mPiece;
    const float head[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(piece.mWords[i], std::bit_cast<uint32_t>(head[i]));
    // The count range in the record is 5 to 5, so the draw between its ends can only give 5.
    EXPECT_EQ(piece.mRandomByte, 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(piece.mPairs[i], 5.0f + static_cast<float>(i));
    EXPECT_EQ(piece.mExtra, 0x30);
    EXPECT_EQ(piece.mPosition, (Vx::Vec3{100.0f, 200.0f, 300.0f}));

    // 37 sets the last vector.
    tScriptCmd& spin = make("at: 32.37 $1.0, $2.0, $3.0\nend: 0.0\n");
    EXPECT_EQ(runAt(spin, 32), end());
    EXPECT_EQ(static_cast<const cVV_PhysicsObjectSpawn&>(*spin.getVirtualValues().front()).mPiece.mSpin,
              (Vx::Vec3{1.0f, 2.0f, 3.0f}));

    // A record running past the image's end only moves on: the request is not touched.
    tScriptCmd& past = make("at: 32.36 r10, @tail\nend: 0.0\ntail: .word 1, 2, 3\n");
    EXPECT_EQ(runAt(past, 32), end());
    EXPECT_TRUE(past.getVirtualValues().empty());
    // The filter look's eight words the same way (the backup keeps its defaults).
    sAction& game = action();
    // A value that the command would replace if it used the short record; finding it unchanged
    // shows that the backup was not written.
    game.mFilterBackup.mDisabledMask = 0x7;
    tScriptCmd& look = make("at: 32.34 @tail\nend: 0.0\ntail: .word 1, 2, 3\n");
    EXPECT_EQ(runAt(look, 32), end());
    EXPECT_EQ(game.mFilterBackup.mDisabledMask, 0x7u);
}

// 34 over the renderer's filters in the effect slots: the masked ones that are on go off and are
// written down (an empty slot and one already off are not), the tone map and the gradient take
// the record's look whatever the mask; 35 switches back only what 34 switched off and puts the
// tone map and gradient back.
TEST_F(ProcessStageScriptTest, FilterLookOverTheRenderersFilters) {
    sAction& game = action();
    Vx::sGraphics graphics(64, 64);
    Vx::sRenderer renderer;
    ::sEffect effects;
    // Fills the effect slots. The lookups below need it, and the casts check that slot 2 holds the
    // tone map and slot 5 the gradient.
    effects.createFilters();
    auto* tone = dynamic_cast<Vx::cToneMap*>(effects.findSlotFilter(2));
    auto* gradient = dynamic_cast<Vx::cColorGradient*>(effects.findSlotFilter(5));
    ASSERT_TRUE(tone && gradient);
    Vx::cBloom& bloom = tone->getBloom();
    // The starting look, with values that all differ from those of the record below, so that
    // applying and restoring can each be recognised field by field.
    tone->mExposure = 1.25f;
    bloom.mExposure = 0.1f;
    bloom.mSaturationAdd = 0.2f;
    bloom.BlendDensity.mMin = 0.3f;
    bloom.BlendDensity.mMax = 0.4f;
    bloom.mContrast = 0.9f;
    bloom.mPower = 0.7f;
    gradient->mGradientA = 11;
    gradient->mGradientB = 22;
    gradient->mBlend = 0.5f;
    // Gives the slots whose filter is on as a bit mask, slot 0 in bit 0. Empty slots count as off,
    // so the result compares directly with the command's mask.
    const auto enabledSlots = [&] {
        uint32_t on = 0;
        for (uint32_t i = 0; i < ::sEffect::kFilterSlots; ++i) {
            const Vx::iFilter* filter = effects.findSlotFilter(i);
            if (filter && filter->isEnabled()) on |= 1u << i;
        }
        return on;
    };
    const uint32_t before = enabledSlots();
    ASSERT_EQ(before & 0x4u, 0x4u) << "the tone map starts on";
    ASSERT_EQ(before & 0x20u, 0u) << "the gradient starts off";
    // An empty slot is needed for the second mask, which names slot 1 and must neither fail on it
    // nor write it down.
    ASSERT_EQ(effects.findSlotFilter(1), nullptr);

    // The zero mask shows that the look is applied with nothing switched off. 0x9A7 covers slots
    // 0, 1, 2, 5, 7, 8 and 11, among them the tone map, the empty slot 1 and the gradient, which
    // is off. The second pass also relies on the first having restored everything.
    for (const uint32_t mask : {0u, 0x9A7u}) {
        SCOPED_TRACE(mask);
        tScriptCmd& look = make("at: 32.34 @rec\nend: 0.0\nrec: .word " + std::to_string(mask) +
                                "\n .float 2.0, 3.0, 0.25, 0.5, 0.6, 1.5, 0.75\n");
        EXPECT_EQ(runAt(look, 32), end());
        // Only slots that were on and are named by the mask count. With 0x9A7 the tone map's bit
        // 0x4 is in the result, while 0x2 and 0x20 drop out.
        const uint32_t switched = mask & before;
        EXPECT_EQ(game.mFilterBackup.mDisabledMask, switched);
        EXPECT_EQ(enabledSlots(), before & ~switched);
        EXPECT_EQ(tone->mExposure, 2.0f);
        EXPECT_EQ(bloom.mExposure, 3.0f);
        EXPECT_EQ(bloom.mSaturationAdd, 0.25f);
        EXPECT_EQ(bloom.BlendDensity.mMin, 0.5f);
        EXPECT_EQ(bloom.BlendDensity.mMax, 0.6f);
        EXPECT_EQ(bloom.mContrast, 1.5f);
        EXPECT_EQ(bloom.mPower, 0.75f);
        // Modifiers are off while the record's look is in place, and 32.35 turns them on again.
        EXPECT_EQ(tone->mbApplyModifiers, 0);
        // Only the first gradient gets the system texture. The second keeps its 22, and a blend of
        // 0 is set in place of the earlier 0.5.
        EXPECT_EQ(gradient->mGradientA, Vx::sTexture::nameToId("Texture/System/Sys_ColorGradientLUT.zktex"));
        EXPECT_EQ(gradient->mGradientB, 22u);
        EXPECT_EQ(gradient->mBlend, 0.0f);
        EXPECT_EQ(game.mFilterBackup.mToneExposure, 1.25f);
        EXPECT_EQ(game.mFilterBackup.mPower, 0.7f);

        run(32, "32.35");
        EXPECT_EQ(mLastIp, end());
        // Equal to the starting mask: slots that were off before, such as the gradient's, must not
        // come on just because the mask named them.
        EXPECT_EQ(enabledSlots(), before);
        EXPECT_EQ(tone->mExposure, 1.25f);
        EXPECT_EQ(bloom.mExposure, 0.1f);
        EXPECT_EQ(bloom.mSaturationAdd, 0.2f);
        EXPECT_EQ(bloom.BlendDensity.mMin, 0.3f);
        EXPECT_EQ(bloom.BlendDensity.mMax, 0.4f);
        EXPECT_EQ(bloom.mContrast, 0.9f);
        EXPECT_EQ(bloom.mPower, 0.7f);
        EXPECT_EQ(tone->mbApplyModifiers, 1);
        EXPECT_EQ(gradient->mGradientA, 11u);
        EXPECT_EQ(gradient->mGradientB, 22u);
        EXPECT_EQ(gradient->mBlend, 0.5f);
    }
}

// 40 starts "Script/hud/DamageBuff.vxs" in HUD list 2 with the value, the character's position
// and the buff or debuff text, its first "~Parameter~" replaced by the key's text; 41 takes its
// text from the named table. Scene bit 0x200 starts none.
TEST_F(ProcessStageScriptTest, BuffNumbersStartTheirHudScriptWithTheText) {
    sAction& game = action();
    StagePlayer& player = addPlayer();
    player.setPosition(Vx::Vec3(10.0f, 20.0f, 30.0f));
    Vx::sHud frameworkHud;
    Vx::sFont fonts;
    auto hud = std::make_unique<::sHud>();
    const std::vector<uint8_t> idle = idleScriptImage();
    resident("Script/hud/DamageBuff.vxs", std::string(idle.begin(), idle.end()));
    resident(::sHud::kObjectListPath, "{\"HudScript\":[\"Script/hud/DamageBuff.vxs\"]}");
    // Run after both files are in place, because the object list names the script that the HUD is
    // to know.
    hud->setup();
    // The text tables are read as the common resources read them, into text resources.
    mFile->addReadCallback(new cFileReadCbCsvTextEx());
    const auto texts = [](const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<std::vector<std::string>> cells;
        // The same text goes into both language columns, so the expected strings do not depend on
        // the language in use.
        for (const auto& [code, text] : rows) cells.push_back({code, text, text});
        return csvTable({"Key", "Japanese", "English"}, cells);
    };
    resident("Text/Game.csvtxt", texts({{"BattleHud_Buff", "~Parameter~ up"},
                                        {"BattleHud_Debuff", "~Parameter~ down; ~Parameter~ stays"},
                                        {"Poison", "Guard"}}));
    resident("Text/Other.csvtxt", texts({{"Poison", "Venom"}}));

    struct CASE_T {
        const char* line;
        int32_t value;
        const char* text;
    };
    // The value picks the text: 0 takes the debuff line and 7 the buff line. The debuff line holds
    // the placeholder twice to show that only the first is replaced. 32.41 uses the text of its
    // own table as it stands, so "Venom" appears without a line around it.
    const CASE_T cases[] = {
        {"32.40 r11, #0, \"Poison\"", 0, "Guard down; ~Parameter~ stays"},
        {"32.40 r11, #7, \"Poison\"", 7, "Guard up"},
        {"32.41 r11, #3, \"Text/Other.csvtxt\", \"Poison\"", 3, "Venom"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.line);
        run(32, c.line, {{11, handle(&player)}});
        EXPECT_EQ(mLastIp, end());
        const tScriptCmdHud* script = hud->findScript("DamageBuff.vxs");
        ASSERT_NE(script, nullptr);
        // The list number ends up as the script's group key, which is also what killGroup takes
        // below.
        EXPECT_EQ(script->getGroupKey(), 2);
        EXPECT_EQ(script->getIntArguments(), std::vector<int32_t>{c.value});
        EXPECT_EQ(script->getFloatArguments(), (std::vector<float>{10.0f, 20.0f, 30.0f}));
        EXPECT_EQ(script->getStringArguments(), std::vector<std::string>{c.text});
        // The group is ended and a frame is run so that the script is really gone. Otherwise
        // findScript in the next case could return this one with its old arguments.
        hud->killGroup(2);
        mTasks->updateFrame();
        EXPECT_EQ(hud->getRunningCount(), 0u);
    }
    game.mScene.mSceneFlags = 0x200;
    run(32, "32.40 r11, #0, \"Poison\"", {{11, handle(&player)}});
    EXPECT_EQ(hud->getRunningCount(), 0u);
    // The HUD is given up before the last frame runs, so the task list can finish with it while
    // the fixture is still whole.
    hud.reset();
    mTasks->updateFrame();
}

TEST_F(ProcessStageScriptTest, CreditsCommandsOwnTheirObject) {
    sAction& game = action();
    run(32, "32.43");
    ASSERT_NE(game.mEnding, nullptr);
    // Remembered to show that the second 32.43 leaves the same object in place and does not start
    // the credits over.
    cEndroll* credits = game.mEnding;
    run(32, "32.43");
    EXPECT_EQ(game.mEnding, credits) << "an occupied slot keeps its credits";
    run(32, "32.59 $1");
    EXPECT_EQ(credits->mbSkipDisabled, 1);
    // Gives the pan a start that can be recognised, since 32.54 notes the elapsed frames, and
    // serves as the frame count for the waits below.
    credits->mElapsed = 100.0f;
    run(32, "32.54");
    EXPECT_EQ(credits->mPanStart, 100.0f);
    run(32, "32.53");
    EXPECT_EQ(credits->mbScrolling, 1);
    // 50 waits while seconds x frame rate is above the elapsed frames; 51 tells it.
    run(32, "32.50 #0, #2.0");
    EXPECT_EQ(mLastIp, -1);
    EXPECT_EQ(reg(run(32, "32.51 #0, #2.0"), 3), 1u);
    run(32, "32.50 #0, #1.0");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(reg(run(32, "32.51 #0, #1.0"), 3), 0u);
    run(32, "32.44");
    EXPECT_EQ(game.mEnding, nullptr);
}

// --- group 33

TEST_F(ProcessStageScriptTest, ArrivalRecordCommands) {
    cStage& s = stage();
    // Filled with values unlike the defaults, so that each reset by 33.8 is visible: opaque black,
    // no flags and -1 for no music.
    s.mMove.mFadeColour = 0x12345678u;
    s.mMove.mFlags = 0xFF;
    run(33, "33.8 #0");
    EXPECT_EQ(reg(run(33, "33.13"), 6), 0xFF000000u);
    EXPECT_EQ(s.mMove.mFlags, 0u);
    EXPECT_EQ(s.mMove.mBgm, -1);

    run(33, "33.12 $1.0, $2.0, $3.0, $10.0, $20.0, $30.0");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(s.mMove.mPosition, (Vx::Vec3{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(s.mMove.mDirection, (Vx::Vec3{10.0f, 20.0f, 30.0f}));
    // The flags were 0 after the reset, so the 2 found here was set by 33.12 along with the
    // position and direction.
    tScriptCmd& mask = run(33, "33.9 #2");
    EXPECT_EQ(reg(mask, 6), 2u);
    EXPECT_EQ(reg(mask, 3), 2u);
    run(33, "33.10 #0x18");
    run(33, "33.11 #0x8");
    // From 0x2, or 0x18 gives 0x1A, and clearing 0x8 leaves 0x12.
    EXPECT_EQ(s.mMove.mFlags, 0x12u);

    // Only the low 16 bits count, and they are signed: 0xFFFF is -1, while 0x00020010 below gives
    // 0x10.
    run(33, "33.15 $0x0001FFFF");
    EXPECT_EQ(s.mMove.mBgm, -1);
    run(33, "33.15 $0x00020010");
    EXPECT_EQ(s.mMove.mBgm, 0x10);
    run(33, "33.14 $0x80FF0000");
    EXPECT_EQ(s.mScriptColour, 0x80FF0000u);
}

TEST_F(ProcessStageScriptTest, FrameRateLimit) {
    cStage& s = stage();
    Vx::sTimer* timer = Vx::sTimer::get();
    ASSERT_NE(timer, nullptr);
    // Neither the stage's rate nor an operand used below, so an untouched limit can be told from a
    // written one.
    timer->mFpsLimit = 45;
    s.mFrameRate = 0;
    run(33, "33.18 #60");
    EXPECT_EQ(timer->mFpsLimit, 45) << "no play limit: nothing changes";
    s.mFrameRate = 30;
    run(33, "33.18 #60");
    EXPECT_EQ(timer->mFpsLimit, 60);
    run(33, "33.18 #20");
    // The stage's own rate is the lower bound: 60 is taken as given, but 20 is raised to 30.
    EXPECT_EQ(timer->mFpsLimit, 30);
}

TEST_F(ProcessStageScriptTest, PreviousAreaAndAreaHandle) {
    addStages();
    cStage& s = stage();
    // Before any stage change: "Home" and the empty text; 6 and 7 give 0.
    tScriptCmd& before = run(33, "33.5 r10, r11");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(reg(before, 10))), "Home");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(reg(before, 11))), "");
    // 33.5 hands out "Home" only as a substitute. The comparison sees that there is no previous
    // area yet and does not match that name.
    EXPECT_EQ(reg(run(33, "33.6 \"Home\", \"\""), 3), 0u);

    s.mPrevArea = {"Dungeon", "A"};
    // 33.7 compares with the stage named in the previous area's database entry, not with the
    // area's own name, so the entry gets a name of its own.
    db("Dungeon").mStage = "Field_Stage";
    tScriptCmd& after = run(33, "33.5 r10, r11");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(reg(after, 10))), "Dungeon");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(reg(after, 11))), "A");
    struct CASE {
        const char* line;
        uint64_t flag;
    };
    // An empty locator matches any, a given one has to be equal. Names are compared whole, so the
    // beginnings "Dungeo" and "Field" do not match.
    const CASE cases[] = {
        {"33.6 \"Dungeon\", \"\"", 1}, {"33.6 \"Dungeon\", \"A\"", 1}, {"33.6 \"Dungeon\", \"B\"", 0},
        {"33.6 \"Dungeo\", \"\"", 0},  {"33.7 \"Field_Stage\"", 1},   {"33.7 \"Field\"", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(reg(run(33, c.line), 3), c.flag);
        EXPECT_EQ(mLastIp, end());
    }

    // 20 hands out the current area; 21 and 22 take only that handle.
    s.mArea = {"Dungeon", "B"};
    const uint64_t area = reg(run(33, "33.20"), 6);
    EXPECT_EQ(area, handle(&s.mArea));
    EXPECT_EQ(reg(run(33, "33.21 r10, \"Dungeon\"", {{10, area}}), 3), 1u);
    EXPECT_EQ(reg(run(33, "33.22 r10, \"B\"", {{10, area}}), 3), 1u);
    EXPECT_EQ(reg(run(33, "33.22 r10, \"A\"", {{10, area}}), 3), 0u);
    EXPECT_EQ(reg(run(33, "33.21 r10, \"Dungeon\"", {{10, handle(&s.mPrevArea)}}), 3), 0u);
}

TEST_F(ProcessStageScriptTest, StageLinkCopiesIntoVariableMemoryOnly) {
    stage();
    tScriptCmd& s = make("at: 33.4 r10, r11, r12, r13\nend: 0.0\nhome: .string \"Home\"\ngate: .string \"Gate\"\n");
    uint64_t* r = s.getRecord(1);
    // r10 and r11 are the destinations in variable memory, r12 and r13 the source texts in the
    // image. All four are addresses, so they can be set only once the script exists.
    r[10] = variable(s, 0);
    r[11] = variable(s, 16);
    r[12] = handle(s.getImage() + mLabels.at("home"));
    r[13] = handle(s.getImage() + mLabels.at("gate"));
    EXPECT_EQ(runAt(s, 33), end());
    EXPECT_EQ(textIn(s, 0), "Home");
    EXPECT_EQ(textIn(s, 16), "Gate");

    // A destination outside the variable memory is refused; a long name is cut at 255
    // characters and at the end of the memory, always terminated.
    const std::string longName(300, 'x');
    tScriptCmd& t = make("at: 33.4 r10, r11, r12, r13\nend: 0.0\nlong: .string \"" + longName +
                         "\"\ngate: .string \"Gate\"\n");
    const size_t size = static_cast<size_t>(t.getVariablesEnd() - t.getVariablesStart());
    // Makes sure that size - 3 below is a valid offset with room in front of it.
    ASSERT_GT(size, 8u);
    uint64_t* q = t.getRecord(1);
    q[10] = variable(t, 0);
    // The second destination lies in the image, on top of the very text it would copy from, so the
    // check below can see that the image was not written.
    q[11] = handle(t.getImage() + mLabels.at("gate"));
    q[12] = handle(t.getImage() + mLabels.at("long"));
    q[13] = handle(t.getImage() + mLabels.at("gate"));
    EXPECT_EQ(runAt(t, 33), end());
    // One byte is kept for the terminator, so a memory smaller than 256 bytes holds size - 1
    // characters and a larger one stops at 255.
    EXPECT_EQ(textIn(t, 0), longName.substr(0, std::min<size_t>(255, size - 1)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.getImage() + mLabels.at("gate"))), "Gate");
    // Three bytes are left up to the end of the memory, which is room for two characters and the
    // terminator.
    q[10] = variable(t, size - 3);
    EXPECT_EQ(runAt(t, 33), end());
    EXPECT_EQ(textIn(t, size - 3), "xx");
}

TEST_F(ProcessStageScriptTest, TravelTestAndAreaMovesUnderSceneBits) {
    sAction& game = action();
    EXPECT_EQ(reg(run(33, "33.17"), 3), 1u) << "no stage task";
    // Each of the two scene bits forbids travel by itself, so they are set one at a time.
    game.mScene.mSceneFlags = 0x1000;
    EXPECT_EQ(reg(run(33, "33.17"), 3), 0u);
    game.mScene.mSceneFlags = 0x4000;
    EXPECT_EQ(reg(run(33, "33.17"), 3), 0u);

    // Under scene bit 19 an area move starts nothing.
    game.mScene.mSceneFlags = 0x80000;
    // The count is taken before the blocked move and compared after each of the two. The second
    // move, with the bit cleared, shows that the same line does add one event when allowed.
    const size_t events = game.mStage.getEventTask()->getEventCount();
    run(33, "33.1 \"Home\", \"Gate\"");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(game.mStage.getEventTask()->getEventCount(), events);
    game.mScene.mSceneFlags = 0;
    run(33, "33.1 \"Home\", \"Gate\"");
    EXPECT_EQ(game.mStage.getEventTask()->getEventCount(), events + 1);
}

TEST_F(ProcessStageScriptTest, CharacterResourcesAreRequestedOncePerNameAndVariant) {
    cStage& s = stage();
    // The current area's name is recorded with each request, which is what mBgName is compared
    // with below.
    s.mArea = {"Dungeon", "A"};
    run(33, "33.23 $0, \"Name/1/2,Other\"");
    EXPECT_EQ(mLastIp, end());
    // Commas part the names and slashes add variants: "Name/1/2" gives variants 1 and 2 of one
    // name, and "Other" without a slash gives variant 0, three requests in all.
    ASSERT_EQ(s.mStacks.size(), 3u);
    const uint32_t hashes[] = {Vx::hashString("Name"), Vx::hashString("Name"), Vx::hashString("Other")};
    const uint8_t variants[] = {1, 2, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(s.mStacks[i].mStack->equals(cResourceStackCharacter(hashes[i], variants[i])));
        EXPECT_EQ(s.mStacks[i].mBgName, "Dungeon");
    }
    // Both entries are already held, in another order and with only one of the variants, so the
    // match goes by name and variant and not by the whole list text.
    run(33, "33.23 $0, \"Other,Name/2\"");
    EXPECT_EQ(s.mStacks.size(), 3u) << "held requests are not read again";
}

}  // namespace
}  // namespace yoha::test
