// Command groups 4, 5 and 6: integers, floats, addresses and computed flow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "ScriptCmdTestSupport.h"
#include "math/cEasing.h"
#include "system/cRandomPool.h"

namespace {

using yoha::test::bitsDouble;
using yoha::test::doubleBits;
using yoha::test::LogCapture;
using yoha::test::ScriptCmdTest;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class ScriptValueTest : public ScriptCmdTest {
protected:
    // One thread with 64 bytes of variables (register 37) runs body for one frame; pre sets
    // registers of thread 1 first. mTail goes behind the closing 0.0.
    uint64_t* run(const std::string& body, const std::function<void(uint64_t*)>& pre = {}) {
        mScript = make(".script 1 16 8\n" + body + "\n 0.0\n" + mTail);
        if (pre) pre(mScript->getRecord(1));
        mScript->updateA();
        return mScript->getRecord(1);
    }
    int64_t reg(uint32_t n) const { return static_cast<int64_t>(mScript->getRecord(1)[n]); }
    double freg(uint32_t n) const { return bitsDouble(mScript->getRecord(1)[n]); }
    int64_t var(uint32_t offset) const {
        int64_t v;
        std::memcpy(&v, mScript->getVariablesStart() + offset, sizeof(v));
        return v;
    }

    tScriptCmd* mScript = nullptr;
    std::string mTail;
};

// With the last instruction at the image's end, the handlers cannot read all its operands at
// once and take the readers one by one; with room behind it they do the instruction in one
// go. Both ways must give the same results.
const char* const kTails[] = {"", " 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n"};

struct IntCase {
    const char* body;
    uint32_t reg;
    int64_t expected;
};

TEST_F(ScriptValueTest, IntegerCommandsWrapAndNeverTrap) {
    const IntCase cases[] = {
        {"4.2 #3, #5", 3, -2},
        {"4.3 #6, #3", 3, 2},
        {"4.14 r10, #1, #65", 10, 2},
        {"4.14 r10, #1, #-1", 10, kMin},
        {"4.15 r10, #-8, #1", 10, -4},
        {"4.1 r10, #8\n 4.29 r10, #5, #0, #10", 10, 10},
        {"4.1 r10, #8\n 4.29 r10, #-20, #0, #10", 10, 0},
        {"4.1 r10, #3\n 4.30 r10, #2, #0, #3", 10, 0},
        {"4.1 r10, #3\n 4.30 r10, #-5, #0, #3", 10, 3},
        {"4.1 r10, #3\n 4.30 r10, #2, #5, #5", 10, 5},
        {"4.31 r10, #255, #128, #0, #255", 10, 0xFFFF8000},
        {"4.31 r10, #0x1FF, #0, #0, #0", 10, 0xFF0000},
        {"4.12 r10, #-7, #2", 10, -3},
        {"4.13 r10, #-7, #2", 10, -1},
        {"4.12 r10, #-7, #0", 10, 0},
        {"4.13 r10, #-7, #0", 10, 0},
        {"4.14 r11, #1, #63\n 4.12 r10, r11, #-1", 10, kMin},
        {"4.14 r11, #1, #63\n 4.13 r10, r11, #-1", 10, 0},
        {"4.14 r11, #1, #63\n 4.10 r11, r11, #1\n 4.9 r10, r11, #1", 10, kMin},
        {"4.14 r11, #1, #63\n 4.11 r10, r11, #-1", 10, kMin},
        {"4.14 r11, #1, #63\n 4.26 r10, r11", 10, kMin},
        {"4.26 r10, #-9", 10, 9},
        {"4.16 r10, #2, #10", 10, 1024},
        {"4.16 r10, #10, #30", 10, kMax},
        {"4.16 r10, #-10, #31", 10, kMin},
        {"4.1 r10, #12\n 4.17 r10, #10", 10, 8},
        {"4.18 r10, #12, #10", 10, 8},
        {"4.1 r10, #12\n 4.19 r10, #3", 10, 15},
        {"4.20 r10, #12, #3", 10, 15},
        {"4.1 r10, #12\n 4.21 r10, #4", 10, 8},
        {"4.22 r10, #12, #4", 10, 8},
        {"4.1 r10, #12\n 4.23 r10, #5", 10, 9},
        {"4.24 r10, #12, #5", 10, 9},
        {"4.27 r10, #-3, #2", 10, 2},
        {"4.28 r10, #-3, #2", 10, -3},
        {"4.1 r10, #4\n 4.4 r10", 10, 5},
        {"4.1 r10, #4\n 4.5 r10", 3, 3},
        {"4.1 [r37+8], #-5\n 4.4 [r37+8]\n 4.1 r10, [r37+8]", 10, -4},
        // Flag mirrors A for the commands that set it, not for 26-28.
        {"4.9 r10, #2, #3", 3, 5},
        {"4.1 r3, #7\n 4.27 r10, #1, #2", 3, 7},
    };
    for (const char* tail : kTails) {
        mTail = tail;
        for (const IntCase& c : cases) {
            run(c.body);
            EXPECT_EQ(reg(c.reg), c.expected) << c.body << (*tail ? " (room behind)" : "");
        }
    }
    mTail.clear();

    run("4.6 r10, #-3");
    EXPECT_EQ(freg(10), -3.0);
}

TEST_F(ScriptValueTest, IntegerJumpsRandomAndStoresIntoEachKindOfCell) {
    // 2/5 (flag < 0) is taken after 3 - 5.
    run("4.2 #3, #5\n 2.5 @neg\n 4.1 r10, #1\nneg: 4.1 r11, #1");
    EXPECT_EQ(reg(10), 0);
    EXPECT_EQ(reg(11), 1);
    // 7 jumps on zero, 8 on non-zero; not taken they go on behind the offset word.
    run("4.7 #0, @a\n 4.1 r10, #1\na: 4.8 #0, @b\n 4.1 r11, #1\nb: 4.8 #2, @c\n 4.1 r12, #1\nc: 4.7 #2, @d\n "
        "4.1 r13, #1\nd: 0.0");
    EXPECT_EQ(reg(10), 0);
    EXPECT_EQ(reg(11), 1);
    EXPECT_EQ(reg(12), 0);
    EXPECT_EQ(reg(13), 1);

    Vx::cRandomPool pool(1, 1234);
    for (int i = 0; i < 20; ++i) {
        run("4.25 r10, #-3, #3");
        EXPECT_GE(reg(10), -3);
        EXPECT_LE(reg(10), 3);
        EXPECT_EQ(reg(3), reg(10));
    }

    // A registered 32-bit cell holding -1 counts as -1 for the in-place commands.
    struct {
        int32_t mValue = -1;
    } object;
    Vx::tScript::registerObject(&object, sizeof(object));
    run("4.5 [r9+0]", [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(&object); });
    EXPECT_EQ(object.mValue, -2);
    EXPECT_EQ(reg(3), -2);
    Vx::tScript::unregisterObject(&object);

    LogCapture log;
    run("4.1 #5, #7\n 4.1 r10, #1");
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_EQ(reg(10), 1);
    run("4.0 #255");
    EXPECT_TRUE(log.contains("sScript[test.vxs] : 0xff(255) "));
}

TEST_F(ScriptValueTest, UndefinedCommandsEndTheFrameOnTheInstruction) {
    for (const char* body : {"4.32", "5.25", "6.17"}) {
        uint64_t* r = run(std::string(body) + "\n 4.1 r10, #1");
        EXPECT_EQ(reg(10), 0) << body;
        EXPECT_EQ(r[4], reinterpret_cast<uintptr_t>(mScript->getImage() + 16)) << body;
    }
}

struct FloatCase {
    const char* body;
    double r11;
    uint32_t reg;
    double expected;
    bool integer = false;  // the result is an integer (flag, 17, 18)
};

TEST_F(ScriptValueTest, FloatCommands) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float f01 = 0.1f, f02 = 0.2f;
    const FloatCase cases[] = {
        {"5.1 r10, r11", 0.1, 10, 0.1, false},
        {"5.3 r10, r11, #2.0", 0.5, 10, 2.5, false},
        {"5.4 r10, r11, #2.0", 0.5, 10, -1.5, false},
        {"5.5 r10, r11, #2.0", 0.5, 10, 1.0, false},
        {"5.6 r10, r11, #2.0", 0.5, 10, 0.25, false},
        {"5.7 r10, #2.0, #4.0, r11", 0.5, 10, 3.0, false},
        {"5.8 r10, r11", 0.1, 10, double{f01}, false},
        {"5.8 r10, r11", -0.5, 10, 0.0, false},
        {"5.8 r10, r11", 1.5, 10, 1.0, false},
        {"5.1 r10, #1.0\n 5.9 r10, r11, #0.0, #2.0", 5.0, 10, 2.0, false},
        {"5.1 r10, #350.0\n 5.10 r10, #20.0, #0.0, #360.0", 0, 10, 10.0, false},
        {"5.1 r10, #10.0\n 5.10 r10, #1000.0, #0.0, #360.0", 0, 10, 650.0, false},
        {"5.1 r10, #10.0\n 5.10 r10, #-20.0, #0.0, #360.0", 0, 10, 350.0, false},
        {"5.12 r10, r11", 30.0, 10, double{std::sin(30.0f * 0.017453292f)}, false},
        {"5.13 r10, r11", 60.0, 10, double{std::cos(60.0f * 0.017453292f)}, false},
        {"5.14 r10, r11, #2.0", 1.0, 10, double{std::atan2(1.0f, 2.0f)}, false},
        {"5.15 r10, r11", 180.0, 10, 180.0 * 0.017453292, false},
        {"5.16 r10, r11", 1.0, 10, 57.295776, false},
        {"5.19 r10, r11", -0.1, 10, double{f01}, false},
        {"5.20 r10, r11, #0.2", 0.1, 10, double{f01}, false},
        {"5.21 r10, r11, #0.2", 0.1, 10, double{f02}, false},
        {"5.23 r10, #2.0, #2.0, r11", 5.0, 10, 0.0, false},
        {"5.23 r10, #2.0, #4.0, r11", 3.0, 10, 0.5, false},
        {"5.23 r10, #2.0, #4.0, r11", 9.0, 10, 1.0, false},
        {"5.2 r11, #1.000001", 1.0, 3, 0, true},
        {"5.2 r11, #0.9", 1.0, 3, 1, true},
        {"5.2 r11, #1.1", 1.0, 3, -1, true},
        {"5.18 r10, r11", 2.5, 10, 3, true},
        {"5.18 r10, r11", -2.5, 10, -2, true},
        {"5.17 r10, r11", -2.7, 10, -2, true},
        {"5.17 r10, r11", nan, 10, 0, true},
        {"5.22 r11", nan, 3, 1, true},
        {"5.22 r11", 1e300, 3, 0, true},
    };
    for (const char* tail : kTails) {
        mTail = tail;
        for (const FloatCase& c : cases) {
            run(c.body, [&](uint64_t* r) { r[11] = doubleBits(c.r11); });
            const char* where = *tail ? " (room behind)" : "";
            if (c.integer) {
                EXPECT_EQ(reg(c.reg), static_cast<int64_t>(c.expected)) << c.body << where;
            } else {
                EXPECT_DOUBLE_EQ(freg(c.reg), c.expected) << c.body << where;
            }
        }
    }
    mTail.clear();
    // Conversions beyond the range take the nearer limit.
    run("5.17 r10, r11", [](uint64_t* r) { r[11] = doubleBits(1e30); });
    EXPECT_EQ(reg(10), kMax);
    run("5.17 r10, r11", [](uint64_t* r) { r[11] = doubleBits(-1e30); });
    EXPECT_EQ(reg(10), kMin);
}

TEST_F(ScriptValueTest, EasingRandomAndPrinting) {
    for (uint8_t kind : {1, 3}) {
        run("5.24 #2.5, $10, $" + std::to_string(kind) + ", $0.5, $1.0, $5.0\n 4.1 r10, #1");
        EXPECT_EQ(freg(6), double{Vx::cEasing<float>::calcValue(10.0f, 2.5f, kind, 0.5f, 1.0f, 5.0f)});
        EXPECT_EQ(reg(10), 1);
    }
    Vx::cRandomPool pool(1, 99);
    run("5.11 r10, #1.0, #2.0");
    EXPECT_GE(freg(10), 1.0);
    EXPECT_LE(freg(10), 2.0);
    EXPECT_EQ(freg(10), double{static_cast<float>(freg(10))});

    LogCapture log;
    run("5.0 #1.5");
    EXPECT_TRUE(log.contains("sScript[test.vxs] : 1.50 "));
}

TEST_F(ScriptValueTest, AddressesAndTheStack) {
    // 4 on a register; a store through that address changes the register.
    run("6.4 r10, r11\n 4.1 [r10+0], #9");
    EXPECT_EQ(reg(11), 9);
    // A refused operand has no address.
    LogCapture log;
    run("6.4 r10, [r11+0]", [](uint64_t* r) {
        r[10] = 5;
        r[11] = 16;
    });
    EXPECT_EQ(reg(10), 0);
    run("6.5 r10, #8\n 6.6 r11, r10");
    EXPECT_EQ(static_cast<uint64_t>(reg(10)), reinterpret_cast<uintptr_t>(mScript->getImage()) + 8);
    EXPECT_EQ(reg(11), 8);
    run("6.1 r10, #-1\n 6.3 #5, #7\n 6.2 r11", [](uint64_t* r) { r[11] = 3; });
    EXPECT_EQ(reg(10), int64_t{0xFFFFFFFF});
    EXPECT_EQ(reg(11), 0);
    EXPECT_EQ(reg(3), 0);
    run("6.3 #5, #7");
    EXPECT_EQ(reg(3), -2);

    run("6.7 #42\n 6.8 r10");
    EXPECT_EQ(reg(10), 42);
    // An empty stack and a full one end the run.
    run("6.8 r10\n 4.1 r11, #1");
    EXPECT_EQ(reg(11), 0);
    EXPECT_TRUE(log.contains("empty call stack refused"));
    run("6.7 #1\n 6.7 #2\n 6.7 #3\n 6.7 #4\n 6.7 #5\n 4.1 r11, #1");
    EXPECT_EQ(reg(11), 0);
    EXPECT_TRUE(log.contains("call stack overflow refused"));

    run("6.0 #255");
    EXPECT_TRUE(log.contains("sScript[test.vxs] : 0x00000000000000FF "));

    // A read-only handle's cell: its address is handed out, stores through it are refused.
    struct {
        int32_t mValue = 17;
    } object;
    const Vx::tScript::CELLS_T cells{0, sizeof(object), true};
    Vx::tScript::registerCells(&object, std::span<const Vx::tScript::CELLS_T>(&cells, 1));
    LogCapture handleLog;  // the logger writes only the first few errors it is given
    run("6.4 r10, [r9+0]\n 4.1 [r10+0], #5\n 4.1 r11, [r9+0]",
        [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(&object); });
    EXPECT_EQ(static_cast<uint64_t>(reg(10)), reinterpret_cast<uintptr_t>(&object));
    EXPECT_EQ(object.mValue, 17);
    EXPECT_TRUE(handleLog.contains("through a handle refused"));
    EXPECT_EQ(reg(11), 17);
    Vx::tScript::unregisterObject(&object);
}

TEST_F(ScriptValueTest, ComputedJumpsLoopsCallsAndThreads) {
    run("4.1 r2, #3\nl: 4.4 r10\n 6.12 #@l");
    EXPECT_EQ(reg(10), 3);
    EXPECT_EQ(reg(2), 0);

    // From 0 the counter goes to -1 and the loop then jumps on every pass.
    tScriptCmd* s = make(".script 1 16 8\n 4.1 r2, #0\nl: 4.4 r10\n 1.0 n16=1\n 6.12 #@l\n 0.0\n");
    steps(s, 6);
    EXPECT_EQ(static_cast<int64_t>(s->getRecord(1)[2]), -1);
    const uint64_t passes = s->getRecord(1)[10];
    steps(s, 4);
    EXPECT_GT(s->getRecord(1)[10], passes);
    EXPECT_GE(passes, 2u);

    // Not taken, 10 and 11 skip a further word; 14 and 15 do not.
    run("4.1 r3, #1\n 6.10 #@x\n .word 0\n 4.1 r10, #1\n 6.14 #@x\n 4.1 r11, #1\n 0.0\nx: 4.1 r12, #1");
    EXPECT_EQ(reg(10), 1);
    EXPECT_EQ(reg(11), 1);
    EXPECT_EQ(reg(12), 0);
    // 5.1 marks the path without touching the flag.
    run("4.1 r3, #0\n 6.11 #@x\n .word 0\n 5.1 r10, #1.0\n 6.15 #@x\n 5.1 r11, #1.0\n 6.10 #@x\n 0.0\nx: 5.1 "
        "r12, #1.0");
    EXPECT_EQ(freg(10), 1.0);
    EXPECT_EQ(freg(11), 1.0);
    EXPECT_EQ(freg(12), 1.0);

    // A call comes back behind itself.
    run("6.13 #@f\n 4.1 r11, #1\n 0.0\nf: 4.1 r10, #2\n 2.19");
    EXPECT_EQ(reg(10), 2);
    EXPECT_EQ(reg(11), 1);

    LogCapture log;
    run("6.9 #100000\n 4.1 r11, #1");
    EXPECT_EQ(reg(11), 0);
    EXPECT_TRUE(log.contains("jump target"));
    // A loop whose target is refused counts down once, as when it jumps.
    run("4.1 r2, #3\n 6.12 #100000\n 4.1 r11, #1");
    EXPECT_EQ(reg(2), 2);
    EXPECT_EQ(reg(11), 0);

    // 16 starts thread 2 as 1/5 does; the refused pop of thread 1 leaves it running.
    s = make(".script 2 0 8\n 6.16 #2, #@t\n 6.8 r10\n 4.1 r11, #1\n 0.0\nt: 4.1 r12, #5\n 0.0\n");
    steps(s, 2);
    EXPECT_EQ(s->getRecord(1)[11], 0u);
    EXPECT_EQ(s->getRecord(2)[12], 5u);
}

// Runs of frequent commands go from one to the next without the interpreter's loop in between.
// Register 4 must still follow each instruction in a thread's step and stay as the thread left
// it while a routine runs; a loop longer than one run gives the same count as a short one.
TEST_F(ScriptValueTest, RunsOfQuickCommandsKeepTheResumeRegister) {
    const std::string room = " 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n 0.0\n";
    tScriptCmd* s = make(
        ".script 1 16 8\n 4.1 r10, #1\na: 4.1 r11, r4\n 4.9 r12, r12, #1\nb: 4.1 r13, r4\n"
        " 6.5 r1, #@routine\n 1.0 n16=1\nend: 0.0\nroutine: 4.1 r14, r4\n 4.4 r15\n 0.0\n" +
        room);
    s->updateA();
    const uint64_t* r = s->getRecord(1);
    EXPECT_EQ(r[11], code(s, "a"));
    EXPECT_EQ(r[13], code(s, "b"));
    const uint64_t resume = r[4];
    EXPECT_NE(resume, 0u);
    s->updateA();
    EXPECT_EQ(r[14], resume);
    EXPECT_EQ(r[15], 1u);
    EXPECT_EQ(r[4], code(s, "end"));

    for (const char* tail : kTails) {
        mTail = tail;
        run("4.1 r2, #200\nl: 4.4 r10\n 4.9 r11, r11, #2\n 6.12 #@l");
        EXPECT_EQ(reg(10), 200) << (*tail ? "(room behind)" : "");
        EXPECT_EQ(reg(11), 400);
        EXPECT_EQ(reg(2), 0);
    }
    mTail.clear();
}

// A run that comes to an instruction cut short by the image's end leaves it to the handler,
// which logs, reads what is there and ends the thread's run; what the run did before it stays
// done. One case for each width of operand window the quick forms test.
TEST_F(ScriptValueTest, RunsStopAtAnInstructionCutShortByTheImage) {
    const char* const lasts[] = {
        "4.4 [r37+8]", "4.2 r10, #7", "4.9 r11, r10, #2", "4.29 r10, #5, #0, #10", "5.7 r14, r14, r14, #0.5",
    };
    for (const char* last : lasts) {
        const auto assembled = yoha::tools::assembleVxs(
            std::string(".script 1 16 8\n 4.1 r10, #1\n 4.9 r12, r10, #3\n 4.1 r13, [r37+0]\n ") + last +
            "\n");
        ASSERT_TRUE(assembled.ok()) << assembled.errorText();
        std::vector<uint8_t> image = assembled.mImage;
        image.resize(image.size() - 4);
        tScriptCmd script(image, "cut.vxs", nullptr);
        LogCapture log;
        script.updateA();
        const uint64_t* r = script.getRecord(1);
        EXPECT_EQ(r[10], 1u) << last;
        EXPECT_EQ(r[12], 4u) << last;
        EXPECT_TRUE(log.contains("instruction runs past the image")) << last;
    }
}

}  // namespace
