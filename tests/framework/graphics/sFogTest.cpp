/*
 * Checks the fog settings from their numbers up to their debug page. Distance and height ranges
 * become a pair of factors for visibility = a + b x, and the tests evaluate that line themselves
 * at known positions. The page tests let a group add its lines to a debug menu, edit them through
 * the cursor and the step, and read back the printed text. The printer and the pad are reached
 * without being passed in, so both have to be alive while the group handles its lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "debug/cDebugMenu.h"
#include "graphics/sFog.h"
#include "graphics/sPrint.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "system/Hash.h"

namespace {

// Visibility a + b x, clamped as the programs clamp it.
float visibility(const Vx::Vec2& pair, float x) {
    // 1 is a clear view and 0 is full fog.
    return std::clamp(pair.x + pair.y * x, 0.0f, 1.0f);
}

TEST(Fog, FactorPairsGiveFullVisibilityAtTheStartAndNoneAtTheEnd) {
    Vx::cFogGroup fresh;
    struct Case {
        const char* name;
        Vx::Vec2 pair;
        // For distances a is far / (far - near) and b is -1 / (far - near). With 5000 and 50000, x
        // = 5000 gives 1.111 - 0.111 = 1 and x = 50000 gives 0.
        float a;
        float b;
    } const cases[] = {
        {"default distance fog", fresh.mDistance[0].calcFactor(), 50000.0f / 45000.0f, -1.0f / 45000.0f},
        {"height fog with equal heights",
         [] {
             Vx::cFogHeight h;
             // Equal heights switch the fog off with the constant 1, unlike equal distances, which
             // make a hard edge.
             h.mHigh = h.mLow = 250.0f;
             return h.calcFactor(0.0f);
         }(),
         1.0f, 0.0f},
        {"near equal to far divides by 0.00001",
         [] {
             Vx::cFogDistance d;
             d.mNear = d.mFar = 1000.0f;
             return d.calcFactor();
         }(),
         1000.0f / 0.00001f, -1.0f / 0.00001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.pair.x, c.a);
        EXPECT_FLOAT_EQ(c.pair.y, c.b);
        EXPECT_TRUE(std::isfinite(c.pair.x) && std::isfinite(c.pair.y));
    }
    // The default fog: clear at 5000, complete at 50000.
    EXPECT_NEAR(visibility(cases[0].pair, 5000.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(visibility(cases[0].pair, 50000.0f), 0.0f, 1e-5f);
    // Near equal to far: a hard edge at that distance.
    EXPECT_EQ(visibility(cases[2].pair, 999.0f), 1.0f);
    // The pair is 1e8 and -1e5, so 1001 gives about -1e5 and clamps to 0, while 999 gives about
    // 1e5 and clamps to 1.
    EXPECT_EQ(visibility(cases[2].pair, 1001.0f), 0.0f);

    // A fresh group's second distance fog and its height fog leave every scene clear.
    for (const float x : {-100000.0f, -5000.0f, 0.0f, 300.0f, 50000.0f, 1000000.0f}) {
        // The off values of this fog are 10000000 and 10000001, so even x = 1000000 lies far in
        // front of it. A distance cannot be negative, hence the absolute value.
        EXPECT_EQ(visibility(fresh.mDistance[1].calcFactor(), std::fabs(x)), 1.0f) << x;
        EXPECT_EQ(visibility(fresh.mHeight.calcFactor(0.0f), x), 1.0f) << x;
        EXPECT_EQ(visibility(fresh.mHeight.calcFactor(5000.0f), x), 1.0f) << x;
    }

    // Relative height fog at eye 300, high 100 and low 0: it acts between 400 and 300.
    Vx::cFogHeight relative;
    relative.mHigh = 100.0f;
    relative.mLow = 0.0f;
    relative.mbRelative = true;
    const Vx::Vec2 pair = relative.calcFactor(300.0f);
    EXPECT_NEAR(visibility(pair, 400.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(visibility(pair, 350.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(visibility(pair, 300.0f), 0.0f, 1e-6f);
    relative.mbRelative = false;
    // The eye is still at 300 but no longer counts: the heights are now absolute, so the range is
    // 100 down to 0.
    EXPECT_NEAR(visibility(relative.calcFactor(300.0f), 100.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(visibility(relative.calcFactor(300.0f), 0.0f), 0.0f, 1e-6f);
}

class FogPage : public ::testing::Test {
protected:
    void SetUp() override { mGroup.addDebugItems(mPage); }

    // The text printed for the line at the index, all pieces joined.
    std::string printed(size_t index, bool cursor = false) {
        // Drops what earlier calls printed, as the text below is joined from everything the
        // printer holds.
        mPrint.endFrame();
        mGroup.debugDrawItem(mPage, *mPage.getItem(index), cursor, 0xFFFF8080u);
        std::string text;
        for (const Vx::sPrint::COMMAND_T& line : mPrint.getCommands()) text += line.mText;
        return text;
    }
    // Edits the line at the index by n steps. The step stays on the page until the next call
    // replaces it.
    void step(size_t index, int32_t n) {
        mPage.setCursor(static_cast<int32_t>(index));
        mPage.mStep = n;
        mGroup.debugExecute(mPage);
    }

    Vx::sPrint mPrint;
    Vx::sPad mPad;
    Vx::cDebugMenu mPage;
    Vx::cFogGroup mGroup;
};

TEST_F(FogPage, LinesComeInOrderWithTheirIdsAndHeadings) {
    const uint32_t distance = Vx::hashString("FogDistance");
    const uint32_t height = Vx::hashString("FogHeight");
    const std::vector<uint32_t> ids = {distance,     distance + 1, distance + 2, distance + 3, distance + 4,
                                       distance + 5, height,       height + 1,   height + 2,   height + 3};
    ASSERT_EQ(mPage.getItemCount(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(static_cast<uint32_t>(mPage.getItem(i)->mKind), ids[i]) << i;
        const char* header = i == 0 || i == 3 ? "Fog Distance" : i == 6 ? "Fog Height" : "";
        EXPECT_EQ(mPage.getItem(i)->mHeader, header) << i;
    }
    // A line that is not the group's is neither edited nor printed.
    Vx::cDebugMenu other;
    other.addItem(0);
    other.mStep = 5;
    mGroup.debugExecute(other);
    mGroup.debugDrawItem(other, *other.getItem(0), true, 0xFFFFFFFFu);
    EXPECT_TRUE(mPrint.getCommands().empty());
    EXPECT_EQ(mGroup.mDistance[0].mNear, 5000.0f);
}

TEST_F(FogPage, EditsStepTheSelectedValueAndPrintItsLine) {
    struct Case {
        const char* name;
        size_t line;
        int32_t step;
        std::function<void(Vx::cFogGroup&)> before;
        std::function<float(const Vx::cFogGroup&)> value;
        float expected;
        const char* text;
    };
    using G = Vx::cFogGroup;
    // One step moves a length by 10, so 5000 + 2 * 10 = 5020 and -200 + 10 = -190. A value at its
    // off mark prints as ---- and jumps to 0 on a step in either direction instead of moving on
    // from the mark. The flag flips on a negative step as well.
    const Case cases[] = {
        {"near +2", 0, 2, [](G&) {}, [](const G& g) { return g.mDistance[0].mNear; }, 5020,
         "Near  :  5020\n"},
        {"far -3", 1, -3, [](G&) {}, [](const G& g) { return g.mDistance[0].mFar; }, 49970,
         "Far   : 49970\n"},
        {"near from ---- becomes 0", 3, 1, [](G&) {}, [](const G& g) { return g.mDistance[1].mNear; }, 0,
         "Near  :     0\n"},
        {"far of fog 1 shows ----", 4, 0, [](G&) {}, [](const G& g) { return g.mDistance[1].mFar; }, 10000001,
         "Far   : ----\n"},
        {"high from ---- becomes 0", 6, -1, [](G&) {}, [](const G& g) { return g.mHeight.mHigh; }, 0,
         "High  :     0\n"},
        {"low shows ----", 7, 0, [](G&) {}, [](const G& g) { return g.mHeight.mLow; }, -10000000,
         "Low   : ----\n"},
        {"low steps above the off value", 7, 1, [](G& g) { g.mHeight.mLow = -200; },
         [](const G& g) { return g.mHeight.mLow; }, -190, "Low   :  -190\n"},
        {"relative toggles", 9, -1, [](G&) {}, [](const G& g) { return g.mHeight.mbRelative ? 1.0f : 0.0f; },
         1, "Relative : On\n"},
        {"colour red by 0.01 per step", 2, -5, [](G&) {}, [](const G& g) { return g.mDistance[0].mColor.r; },
         0.95f, "Color : * 0.95,1.00,1.00,1.00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mGroup = Vx::cFogGroup();
        c.before(mGroup);
        step(c.line, c.step);
        EXPECT_FLOAT_EQ(c.value(mGroup), c.expected);
        EXPECT_EQ(printed(c.line), c.text);
    }
    // A zero step leaves a "----" value as it is.
    mGroup = Vx::cFogGroup();
    step(3, 0);
    EXPECT_EQ(mGroup.mDistance[1].mNear, 10000000.0f);

    // Decide moves the colour editor to the next channel; alpha is the fourth.
    mGroup = Vx::cFogGroup();
    mPad.getMerged().mTrigger = Vx::cPadButton::kOk;
    // The editor begins at red, so three presses lead to green, blue and alpha; the zero step
    // leaves the colours unchanged meanwhile.
    for (int i = 0; i < 3; ++i) step(8, 0);
    // With the trigger still set, the next step would move on from alpha.
    mPad.getMerged().mTrigger = 0;
    step(8, -10);
    EXPECT_FLOAT_EQ(mGroup.mHeight.mColor.a, 0.9f);
    EXPECT_FLOAT_EQ(mGroup.mHeight.mColor.r, 1.0f);
    EXPECT_EQ(printed(8), "Color : * 1.00,1.00,1.00,0.90\n");
    // On the cursor line only the selected channel takes the line colour.
    mPrint.endFrame();
    mGroup.debugDrawItem(mPage, *mPage.getItem(8), true, 0xFFFF8080u);
    std::vector<uint32_t> colours;
    for (const Vx::sPrint::COMMAND_T& line : mPrint.getCommands()) {
        // Keeps the four channel numbers, red to alpha, and leaves out the label and the
        // separators.
        if (line.mText == "0.90" || line.mText == "1.00") colours.push_back(line.mColor);
    }
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF8080u}));
}

TEST(FogManager, GroupsAreAddedAndClearedUnderTheLock) {
    Vx::sFog fog;
    EXPECT_EQ(fog.selectGroup(0), nullptr);
    Vx::cFogGroup* first = fog.addGroup(std::make_unique<Vx::cFogGroup>());
    Vx::cFogGroup* second = fog.addGroup(std::make_unique<Vx::cFogGroup>());
    EXPECT_EQ(fog.selectGroup(0), first);
    // An index past the end gives the last group. An empty list gives null, so a caller has to
    // check for it.
    EXPECT_EQ(fog.selectGroup(9), second);
    fog.clearGroups();
    EXPECT_EQ(fog.getGroupCount(), 0u);
}

}  // namespace
