// Command groups 7 and 8: vectors and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>

#include "ScriptCmdTestSupport.h"
#include "math/Vector.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

using yoha::test::bitsDouble;
using yoha::test::doubleBits;
using yoha::test::LogCapture;
using yoha::test::ScriptCmdTest;

// Each run() builds a new script, so registers and variables start afresh and a check after it
// sees that one body alone. mScript is borrowed and points at the latest script, while the base
// fixture owns them all until the test ends.
class ScriptVectorTextTest : public ScriptCmdTest {
protected:
    // One thread with 64 bytes of shared variables (register 37) and 32 of locals runs body
    // for one frame; pre sets registers of thread 1 first.
    uint64_t* run(const std::string& body, const std::function<void(uint64_t*)>& pre = {},
                  const std::string& data = "") {
        // The 16 and 8 in the header count 4-byte words, which gives the 64 shared and 32 local
        // bytes. The closing 0.0 ends the frame, so the registers can be read after one update.
        mScript = make(".script 1 16 8\n" + body + "\n 0.0\n" + data);
        if (pre) pre(mScript->getRecord(1));
        mScript->updateA();
        return mScript->getRecord(1);
    }
    uint64_t reg(uint32_t n) const { return mScript->getRecord(1)[n]; }
    double freg(uint32_t n) const { return bitsDouble(reg(n)); }
    // Numbers are stored as 8-byte doubles, so a vector at offset 24 has its parts at 24, 32 and
    // 40.
    double fvar(uint32_t offset) const {
        double v;
        std::memcpy(&v, mScript->getVariablesStart() + offset, sizeof(v));
        return v;
    }
    std::string text(uint32_t offset) const {
        return reinterpret_cast<const char*>(mScript->getVariablesStart() + offset);
    }
    uint64_t vars(uint32_t offset = 0) const {
        return reinterpret_cast<uintptr_t>(mScript->getVariablesStart() + offset);
    }
    // The comparison is exact on purpose. The floats are widened to double, and 0.1f widened is
    // not the double 0.1, so a result worked out or kept in 64 bits would fail.
    void expectVec(uint32_t r, float x, float y, float z) const {
        EXPECT_EQ(freg(r), double{x});
        EXPECT_EQ(freg(r + 1), double{y});
        EXPECT_EQ(freg(r + 2), double{z});
    }

    tScriptCmd* mScript = nullptr;
};

TEST_F(ScriptVectorTextTest, VectorArithmeticInThirtyTwoBits) {
    // (3,0,4) has length 5 and becomes (0.6,0,0.8). r21 to r23 were never set, so the second call
    // normalises a zero vector, which must stay zero and not turn into a division by zero.
    run("7.2 r12, #3.0, #0.0, #4.0\n 7.11 r15, r12\n 7.11 r18, r21");
    expectVec(15, 0.6f, 0.0f, 0.8f);
    expectVec(18, 0.0f, 0.0f, 0.0f);

    run("7.2 r12, #0.0, #5.0, #0.0\n 7.2 r15, #3.0, #-7.0, #4.0\n 7.13 r12, r15");
    // 7.13 leaves the height out: the points differ by 3 and 4 in x and z, which gives 5, and the
    // 12 between their heights does not count.
    EXPECT_EQ(freg(6), 5.0);
    run("7.2 r12, #0.0, #5.0, #0.0\n 7.2 r15, #3.0, #5.0, #4.0\n 7.12 r12, r15\n 4.1 r20, r6\n 7.10 r15\n "
        "4.1 "
        "r21, r6\n 7.9 r15");
    // 7.12, 7.10 and 7.9 all answer in r6, so the script copies it away between them. The squared
    // length of (3,5,4) is 9 + 25 + 16 = 50, and 7.9 gives its root.
    EXPECT_EQ(freg(20), 5.0);
    EXPECT_EQ(freg(21), 50.0);
    EXPECT_EQ(freg(6), double{std::sqrt(50.0f)});

    // Variable cells hold vectors as well; copies come back rounded to 32 bits.
    run("7.1 [r37+0], $0.1, $0.2, $0.3\n 7.3 r12, [r37+0]\n 7.2 [r37+24], #1.0, #2.0, #3.0\n 7.4 r15, r12, "
        "[r37+24]\n 7.5 r18, [r37+24], r12\n 7.6 r21, [r37+24], #0.5");
    expectVec(12, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(fvar(0), double{0.1f});
    // The expected sums are float expressions as well, so they round where the command rounds.
    expectVec(15, 0.1f + 1.0f, 0.2f + 2.0f, 0.3f + 3.0f);
    expectVec(18, 1.0f - 0.1f, 2.0f - 0.2f, 3.0f - 0.3f);
    expectVec(21, 0.5f, 1.0f, 1.5f);

    run("7.7 r12, #0.25, $0.0, $0.0, $0.0, $4.0, $8.0, $-4.0\n 7.2 r15, #10.0, #0.0, #0.0\n 7.8 r18, r15, "
        "r12, "
        "#0.5");
    // A quarter of the way from 0 to (4,8,-4) is (1,2,-1). Halfway between (10,0,0) and that is
    // (5.5,1,-0.5).
    expectVec(12, 1.0f, 2.0f, -1.0f);
    expectVec(18, 5.5f, 1.0f, -0.5f);

    run("7.15 r12, #1, #30.0, #45.0");
    const Vx::Vec3 angles = Vx::Vec3::fromAngles(1, 30.0f, 45.0f);
    expectVec(12, angles.x, angles.y, angles.z);
    Vx::cRandomPool pool(1, 3);
    run("7.14 r12");
    // The direction is random, so the length is what can be checked: it must be 1, within the
    // rounding of 32-bit parts.
    EXPECT_NEAR(std::sqrt(freg(12) * freg(12) + freg(13) * freg(13) + freg(14) * freg(14)), 1.0, 1e-3);

    // Four-vectors.
    run("7.18 [r37+0], $1.0, $2.0, $3.0, $4.0\n 7.20 r12, [r37+0], #0.5\n 7.19 [r37+32], r12");
    // The fourth part sits in r15, three registers behind r12, and is 4 * 0.5 = 2. In variable
    // memory it lands 24 bytes behind the start, at 32 + 24 = 56.
    EXPECT_EQ(freg(15), 2.0);
    EXPECT_EQ(freg(12), 0.5);
    EXPECT_EQ(fvar(32), 0.5);
    EXPECT_EQ(fvar(56), 2.0);
}

// The ring lies in the x-z plane around the point already held in r12. Equal radii leave just the
// angle to chance, so the distance must be 2; with 1 and 3 it may fall anywhere between them.
// Several draws are made because one could fit by luck.
TEST_F(ScriptVectorTextTest, RingPointKeepsHeightAndRadius) {
    Vx::cRandomPool pool(1, 7);
    for (int i = 0; i < 8; ++i) {
        run("7.2 r12, #1.0, #7.0, #-3.0\n 7.16 r12, #2.0, #2.0");
        EXPECT_EQ(freg(13), 7.0);
        // The centre is (1,7,-3), so adding 3 to z gives the offset from it.
        EXPECT_NEAR(std::hypot(freg(12) - 1.0, freg(14) + 3.0), 2.0, 1e-5);
        run("7.2 r12, #0.0, #0.0, #0.0\n 7.16 r12, #1.0, #3.0");
        const double r = std::hypot(freg(12), freg(14));
        EXPECT_GE(r, 1.0 - 1e-5);
        EXPECT_LE(r, 3.0 + 1e-5);
    }
}

TEST_F(ScriptVectorTextTest, ThreeFloatsThroughOneCheckedRead) {
    LogCapture log;
    struct {
        float mValues[3] = {1.5f, -2.0f, 0.25f};
    } object;
    Vx::tScript::registerObject(&object, sizeof(object));
    const auto at = [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(&object); };
    // The source is three packed 4-byte floats, not 8-byte cells, and each lands as a double in
    // its own destination, be it a register or a variable.
    run("7.17 r9, r12, r13, [r37+0]", at);
    EXPECT_EQ(freg(12), 1.5);
    EXPECT_EQ(freg(13), -2.0);
    EXPECT_EQ(fvar(0), 0.25);
    // A range of 12 bytes must hold all of them.
    const auto past = [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(&object.mValues[1]); };
    // Starting at the second float leaves 8 of the 12 bytes inside the object, so the whole read
    // is refused, including the two floats that would fit. The 5 put into r12 first shows that a
    // refusal writes 0.
    run("4.1 r12, #5\n 7.17 r9, r12, r13, r14", past);
    EXPECT_EQ(reg(12), 0u);
    Vx::tScript::unregisterObject(&object);
    run("4.1 r12, #5\n 7.17 r9, r12, r13, r14", at);
    EXPECT_EQ(reg(12), 0u);
    EXPECT_EQ(log.count("read of 12 bytes"), 2u);
    // The script's own memory needs no registration.
    run("7.2 [r37+0], #0.0, #0.0, #0.0\n 7.17 r37, r12, r13, r14");
    EXPECT_EQ(reg(12), 0u);
    // r12 would be 0 after a refusal too, so the unchanged count is what proves that this read was
    // let through.
    EXPECT_EQ(log.count("read of 12 bytes"), 2u);
}

TEST_F(ScriptVectorTextTest, PrintAndRefusedVectors) {
    LogCapture log;
    testing::internal::CaptureStdout();
    run("7.2 r12, #1.0, #2.0, #3.0\n 7.0 r12");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("(1.00,2.00,3.00)\n"), std::string::npos);
    // A vector outside the script reads zeros and is never written.
    double outside[3] = {4.0, 5.0, 6.0};
    run("7.3 r12, [r9+0]\n 7.1 [r9+0], $1.0, $1.0, $1.0",
        [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(outside); });
    expectVec(12, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(outside[0], 4.0);
}

TEST_F(ScriptVectorTextTest, TextsWithANumber) {
    struct Case {
        const char* body;
        uint32_t offset;
        const char* expected;
    };
    // The operands are target, number, width, fill mode, prefix and suffix. Mode 0 pads on the
    // right, 1 on the left with spaces, 2 on the left with zeros behind the sign, so -5 in width 4
    // gives -005. A width of 12 is not applied, and the 7 appears without padding.
    const Case cases[] = {
        {R"(8.4 [r37+0], #7, #3, #2, "Lv", "")", 0, "Lv007"},
        {R"(8.4 [r37+0], #7, #3, #1, "Lv", "")", 0, "Lv  7"},
        {R"(8.4 [r37+0], #7, #3, #0, "Lv", "")", 0, "Lv7  "},
        {R"(8.4 [r37+0], #7, #12, #2, "Lv", "!")", 0, "Lv7!"},
        {R"(8.4 [r37+0], #-5, #4, #2, "", "x")", 0, "-005x"},
        {R"(8.4 [r37+0], #-5, #4, #1, "", "x")", 0, "  -5x"},
        {"8.0 r37, \"Rank \"\n 8.5 [r37+16], r37, #12, #2, #0, \" pts\"", 16, "Rank 12 pts"},
    };
    for (const Case& c : cases) {
        run(c.body);
        EXPECT_EQ(text(c.offset), c.expected) << c.body;
    }

    // The prefix from a text an engine object hands out.
    struct {
        char mName[8] = "Hero";
    } object;
    Vx::tScript::registerObject(&object, sizeof(object));
    run(R"(8.5 [r37+0], r9, #3, #1, #0, "")",
        [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(&object); });
    EXPECT_EQ(text(0), "Hero3");
    Vx::tScript::unregisterObject(&object);
    {
        // Unreadable: an empty prefix, with the error line.
        LogCapture log;
        run(R"(8.5 [r37+0], r9, #3, #1, #0, "")",
            [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(&object); });
        EXPECT_EQ(text(0), "3");
        EXPECT_TRUE(log.contains("outside the script refused"));
    }
}

TEST_F(ScriptVectorTextTest, TextComparisonsAndHash) {
    // 8.1 puts a text's address into a register, 8.2 compares with a text in the command and 8.3
    // compares two addresses. r3 gets 0 for equal and 1 for unequal, and is copied away because
    // the next comparison overwrites it. A text that merely begins with the other is unequal, both
    // shorter and longer.
    run(R"(8.1 r10, "same"
 8.1 r11, "same"
 8.3 r10, r11
 4.1 r12, r3
 8.2 r10, "same"
 4.1 r13, r3
 8.2 r10, "sam"
 4.1 r14, r3
 8.0 r37, "samey"
 8.3 r37, r10
 4.1 r15, r3
 8.6 "Hero")");
    EXPECT_EQ(reg(12), 0u);
    EXPECT_EQ(reg(13), 0u);
    EXPECT_EQ(reg(14), 1u);
    EXPECT_EQ(reg(15), 1u);
    EXPECT_EQ(reg(6), uint64_t{Vx::hashString("Hero")});
    EXPECT_EQ(static_cast<const char*>(reinterpret_cast<const char*>(reg(10))), std::string("same"));

    // Registered texts compare under the registry; unregistered ones compare unequal.
    struct {
        char mName[8] = "same";
    } object;
    Vx::tScript::registerObject(&object, sizeof(object));
    const auto at = [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(&object); };
    run("8.1 r10, \"same\"\n 8.3 r9, r10", at);
    EXPECT_EQ(reg(3), 0u);
    // The eight bytes are now "sameyyyx", so a search for the terminator would leave the
    // registered range.
    object.mName[7] = 'x';
    object.mName[4] = 'y';  // no terminator left inside the range
    object.mName[5] = object.mName[6] = 'y';
    LogCapture log;
    // r3 is set to 0 first, so the 1 must come from the comparison with the unreadable text.
    run("4.1 r3, #0\n 8.2 r9, \"samey\"", at);
    EXPECT_EQ(reg(3), 1u);
    EXPECT_TRUE(log.contains("outside the script refused"));
    Vx::tScript::unregisterObject(&object);
}

TEST_F(ScriptVectorTextTest, TextWritesStayInTheVariableMemory) {
    LogCapture log;
    // A register destination is refused and nothing is written.
    run(R"(4.1 r10, #99
 8.4 r10, #7, #3, #2, "Lv", "")");
    // The 99 must survive, since a register is no place for text even though it can take a number.
    EXPECT_EQ(reg(10), 99u);
    EXPECT_TRUE(log.contains("outside the variable memory refused"));
    // 8.0 into a buffer that is not the script's.
    char foreign[8] = "keep";
    run(R"(8.0 r9, "lost")", [&](uint64_t* r) { r[9] = reinterpret_cast<uintptr_t>(foreign); });
    EXPECT_STREQ(foreign, "keep");

    // A 300-character prefix gives 255 characters; the script has room for it.
    const std::string longText(300, 'a');
    mScript =
        make(".script 1 128 8\n 8.4 [r37+0], #1, #1, #0, \"" + longText + "\", \"\"\n 4.1 r10, #1\n 0.0\n");
    mScript->updateA();
    // 128 words are 512 bytes, so the cut comes from the length limit and not from the end of the
    // memory.
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(mScript->getVariablesStart())), 255u);
    // The command behind the long text ran, so all 300 characters were stepped over although 255
    // were kept.
    EXPECT_EQ(reg(10), 1u);

    // A result reaching the end of the variable memory (96 bytes) is cut and terminated.
    run(R"(8.4 [r37+88], #123456, #1, #0, "Gold", "")");
    // From 88 to 96 there are 8 bytes, which hold 7 characters and the terminator. From 90 there
    // are 6, so "abcde" is left of the longer text.
    EXPECT_EQ(text(88), "Gold123");
    run(R"(8.0 r9, "abcdefghijklmnop")", [&](uint64_t* r) { r[9] = vars(90); });
    EXPECT_EQ(text(90), "abcde");
}

TEST_F(ScriptVectorTextTest, StringsRunningPastTheImageFault) {
    LogCapture log;
    // The last word of the image holds no terminator.
    for (const char* body : {"8.6\n .word 0x41414141", "8.1 r10\n .word 0x41414141",
                             "8.4 [r37+0], #1, #1, #0\n .word 0, 0x41414141"}) {
        // run() would add a 0.0 behind the body, so the image is built here with the unterminated
        // word as its very end. In the 8.4 case the zero word is an empty prefix, which makes the
        // suffix the text that runs out.
        mScript = make(std::string(".script 1 16 8\n 4.1 r11, #1\n ") + body + "\n");
        mScript->updateA();
        EXPECT_EQ(reg(11), 1u) << body;
        EXPECT_TRUE(log.contains("string runs past the image")) << body;
    }
}

}  // namespace
