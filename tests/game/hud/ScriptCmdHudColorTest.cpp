// Command group 62 run by assembled HUD scripts on the texture widget (r41), and the commands
// past the tables of groups 60-62.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "HudCommandFixture.h"
#include "math/Color.h"

namespace yoha::test {
namespace {

using HudColorCommandTest = HudCommandFixture;

// Collects the current value of corners 0 to 3 in index order, so one comparison covers all four.
// An easing's target sits in mEnd and does not show here.
std::array<uint32_t, 4> corners(const Vx::tHudBase& w) {
    return {w.mColor[0].mCurrent.value, w.mColor[1].mCurrent.value, w.mColor[2].mCurrent.value,
            w.mColor[3].mCurrent.value};
}
bool gradient(const Vx::tHudBase& w) {
    return (w.mState & Vx::tHudBase::STATE_FOUR_COLORS) != 0;
}

// The value corners are preset to. A corner that still reads white after a run was not written by
// the command.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

TEST_F(HudColorCommandTest, OneColourReachesCornerZeroOrAllFourWithTheGradient) {
    // The flag decides how far a single colour reaches. With it clear, 62.1 writes corner 0 and
    // leaves the other three white.
    mTexture->mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
    for (auto& corner : mTexture->mColor) corner.setValue(Vx::Color(kWhite));
    run("    62.1 r41, $0xFF112233         ; hudColor_set\n");
    EXPECT_EQ(corners(*mTexture), (std::array<uint32_t, 4>{0xFF112233u, kWhite, kWhite, kWhite}));
    // 62.0 turns the flag on first, so the colour that 62.2 takes from r10 goes to the four
    // corners.
    run(R"(
    62.0 r41                 ; hudColor_setGradient
    4.1 r10, #0x80445566
    62.2 r41, r10            ; hudColor_setR
)");
    EXPECT_TRUE(gradient(*mTexture));
    EXPECT_EQ(corners(*mTexture), (std::array<uint32_t, 4>{0x80445566u, 0x80445566u, 0x80445566u, 0x80445566u}));
}

TEST_F(HudColorCommandTest, EasingToTheCurrentColourOnlyStops) {
    mTexture->mState |= Vx::tHudBase::STATE_FOUR_COLORS;
    for (auto& corner : mTexture->mColor) corner.setValue(Vx::Color(kWhite));
    // Three easings in one run. The first heads for black, the second aims at the white the
    // corners still show and so cancels it, and the third starts again from rest. The run does not
    // advance an easing, so the current value is still white afterwards while mEnd holds the third
    // target.
    tScriptCmdHud& script = run(R"(
    62.3 r41, $1, $10, $0, $0.0, $0xFF000000   ; hudColor_ease
    62.3 r41, $1, $10, $0, $0.0, $0xFFFFFFFF   ; back to where it is
    4.1 r10, #0xFF0000FF
    62.4 r41, r10, $1, $10, $0, $0.0           ; hudColor_easeR
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    for (const auto& corner : mTexture->mColor) {
        EXPECT_TRUE(corner.isActive());
        EXPECT_EQ(corner.mEnd.value, 0xFF0000FFu);
        EXPECT_EQ(corner.mCurrent.value, kWhite);
    }
    // The easing to 0xFF0000FF is still active here. Aiming at the current white must switch it
    // off, not start a new one of zero distance.
    run("    62.3 r41, $1, $10, $0, $0.0, $0xFFFFFFFF\n");
    for (const auto& corner : mTexture->mColor) {
        EXPECT_FALSE(corner.isActive());
        EXPECT_EQ(corner.mCurrent.value, kWhite);
    }
}

TEST_F(HudColorCommandTest, AMixGoesByteByByteAndClearsTheGradient) {
    mTexture->mState |= Vx::tHudBase::STATE_FOUR_COLORS;
    // Halfway from 0, each byte is halved and cut down: 0x20 gives 16, 0x40 gives 32, 0x80 gives
    // 64, and 0xFF gives 127.5, stored as 127 (0x7F).
    run("    62.5 r41, #0.5, $0, $0xFF804020  ; hudColor_mix\n");
    EXPECT_EQ(mTexture->mColor[0].mCurrent.value, 0x7F402010u) << "16, 32, 64, 127";
    EXPECT_FALSE(gradient(*mTexture));
    // The factor is not clamped. For the low byte, 16 + 2.0 * (144 - 16) = 272, which is 0x110,
    // and 8 bits keep 0x10.
    run("    62.5 r41, #2.0, $0x00000010, $0x00000090  ; past b wraps to 8 bits\n");
    EXPECT_EQ(mTexture->mColor[0].mCurrent.value, 0x00000010u);
}

TEST_F(HudColorCommandTest, CornersAndPairs) {
    // One row: the command, the four corner values it should lead to, and whether those are
    // targets of an easing or values set at once.
    struct Case {
        const char* what;
        std::string body;
        std::array<uint32_t, 4> want;
        bool eased;
    };
    // The corner index loses its high bits before the range check: 0x102 lands on corner 2, while
    // 4 stays out of range and writes nothing.
    const Case cases[] = {
        {"corner", "62.6 r41, $0x102, $0xFF000001", {kWhite, kWhite, 0xFF000001u, kWhite}, false},
        {"corner past 3", "62.6 r41, $4, $0xFF000001", {kWhite, kWhite, kWhite, kWhite}, false},
        {"pairs 0-2", "62.8 r41, $1, $2", {1, 2, 1, 2}, false},
        {"pairs 0-2 from operands", "62.9 r41, #1, #2", {1, 2, 1, 2}, false},
        {"pairs 0-1", "62.11 r41, $1, $2", {1, 1, 2, 2}, false},
        {"pairs 0-1 from operands", "62.12 r41, #1, #2", {1, 1, 2, 2}, false},
        {"eased corner", "62.7 r41, $1, $10, $0, $0.0, $3, $5", {kWhite, kWhite, kWhite, 5}, true},
        {"eased pairs 0-2", "62.10 r41, $1, $10, $0, $0.0, $1, $2", {1, 2, 1, 2}, true},
        {"eased pairs 0-1", "62.13 r41, $1, $10, $0, $0.0, $1, $2", {1, 1, 2, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows share one widget, so the flag and colours are put back before each run. Otherwise a
        // row could pass on what the one before it wrote.
        mTexture->mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
        for (auto& corner : mTexture->mColor) corner.setValue(Vx::Color(kWhite));
        tScriptCmdHud& script = run("    " + c.body + "\n");
        ASSERT_TRUE(stoppedAtEnd(script));
        std::array<uint32_t, 4> got{};
        for (int k = 0; k < 4; ++k) {
            // An eased row has not moved yet after one run, so its result is read from the target.
            got[k] = (c.eased ? mTexture->mColor[k].mEnd : mTexture->mColor[k].mCurrent).value;
        }
        EXPECT_EQ(got, c.want);
        // Writing a corner or a pair also turns the gradient on. The row whose index is out of
        // range must leave the flag clear, and it is the one row that expects four white corners.
        EXPECT_EQ(gradient(*mTexture), c.want != (std::array<uint32_t, 4>{kWhite, kWhite, kWhite, kWhite}));
    }
}

TEST_F(HudColorCommandTest, AlphaAndItsCeiling) {
    // The last line eases r41 to the 0.25 it already has, so no easing may be left active. The
    // same command on r42, the font widget, has a real distance to cover and must stay active.
    tScriptCmdHud& script = run(R"(
    62.15 r41, $0.25                           ; hudColor_setAlpha
    62.14 r41, #0.5                            ; hudColor_setAlphaCeiling
    62.16 r42, $1, $10, $0, $0.0, $0.0         ; hudColor_easeAlpha
    62.16 r41, $1, $10, $0, $0.0, $0.25        ; already there
)");
    ASSERT_TRUE(stoppedAtEnd(script));
    EXPECT_EQ(mTexture->mAlpha.mCurrent, 0.25f);
    EXPECT_FALSE(mTexture->mAlpha.isActive());
    EXPECT_EQ(mTexture->mBrightness, 0.5f);
    EXPECT_TRUE(mFontWidget->mAlpha.isActive());
    EXPECT_EQ(mFontWidget->mAlpha.mEnd, 0.0f);
}

// A command past a group's table ends the thread's run on itself, frame after frame.
TEST_F(HudColorCommandTest, CommandsPastTheTablesHoldTheThread) {
    for (const char* command : {"60.91 r40", "61.39 r41", "62.17 r41"}) {
        SCOPED_TRACE(command);
        // The line after the bad command would put 1 in r10. Reading 0 there after two updates
        // shows that the thread did not step over the command.
        tScriptCmdHud& script = run(std::string("bad: ") + command + "\n    4.1 r10, #1\n");
        EXPECT_EQ(resume(script), at(script, "bad"));
        script.updateA();
        EXPECT_EQ(resume(script), at(script, "bad"));
        EXPECT_EQ(reg(script, 10), 0u);
        EXPECT_LT(script.getState(), Vx::Task::STATE_DYING);
    }
}

}  // namespace
}  // namespace yoha::test
