/*
 * Checks the circle widget's geometry and settings on the CPU, without drawing anything. The index
 * table is tested by itself; the other tests run in a fixture that holds a task system and a HUD
 * manager. The geometry tests follow one path: fields are set, updateC runs, calcFanPoints gives
 * the centre and then the rim, and the outline builders turn that rim into line segments. The last
 * test sends the settings through JSON and back.
 */
#include "widget/tHudCircle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "file/cResourceJson.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

namespace {

TEST(tHudCircle, IndicesAreFourClosedFansOfSixteenTriangles) {
    const auto indices = Vx::tHudCircle::makeIndices();
    // 4 fans x 16 triangles x 3 indices make 192 indices of two bytes each, hence 384.
    ASSERT_EQ(sizeof(indices), 384u);
    for (uint32_t fan = 0; fan < 4; ++fan) {
        // A fan owns 17 vertices, its centre and 16 rim points, so the centres are 0, 17, 34 and
        // 51.
        const uint16_t centre = static_cast<uint16_t>(17 * fan);
        for (uint32_t j = 0; j < 16; ++j) {
            const size_t at = (fan * 16 + j) * 3;
            EXPECT_EQ(indices[at], centre);
            EXPECT_EQ(indices[at + 1], centre + j + 1);
            // The last triangle returns to the first rim vertex instead of running into the next
            // fan: fan 1 ends with 17, 33, 18.
            EXPECT_EQ(indices[at + 2], j == 15 ? centre + 1 : centre + j + 2) << fan << " " << j;
        }
    }
    EXPECT_EQ(indices.back(), 52u);  // the last fan closes on its first rim vertex
}

}  // namespace

namespace {

using Vx::Color;
using Vx::tHudBase;
using Vx::tHudCircle;
using Vx::Vec3;

class HudCircleTest : public ::testing::Test {
protected:
    // Destroys in the reverse of the declaration order, which is also the order of construction
    // below.
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
    }
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
};

TEST_F(HudCircleTest, TheFactoryMakesAWhiteCircleWithABlackOutlineColour) {
    Vx::cHudCreatorGroup creator(Vx::hashString("Circle"), mHud->findGroup(0), 7);
    auto* circle = dynamic_cast<tHudCircle*>(creator.create());
    // The cast gives null for a wrong type as well as for a failed creation, and the assertion
    // stops before circle is dereferenced.
    ASSERT_NE(circle, nullptr);
    EXPECT_STREQ(circle->typeName(), "Circle");
    EXPECT_EQ(circle->mWidth, 64.0f);
    EXPECT_EQ(circle->mHeight, 64.0f);
    EXPECT_EQ(circle->mColor[0].mCurrent.value, 0xFFFFFFFFu);
    EXPECT_EQ(circle->mColor[1].mCurrent.value, 0xFFFFFFFFu);
    EXPECT_EQ(circle->mColor[2].mCurrent.value, 0xFF000000u);
    EXPECT_EQ(circle->mSegment, 32);
    EXPECT_EQ(circle->mOutline, tHudCircle::OUTLINE_NONE);
}

TEST_F(HudCircleTest, RimPointsCentreShaderKindsAndSegmentLimit) {
    tHudCircle circle;
    circle.mSegment = 4;
    circle.mAlign = tHudBase::LT;
    circle.updateC();
    // A diamond about (width / 2, height / 2): rim point 0 at the bottom (cos 0 = +y down),
    // then right, top, left.
    const std::vector<Vec3> points = circle.calcFanPoints();
    ASSERT_EQ(points.size(), 5u);
    // Point k lies at centre + 32 x (sin, cos) of k quarter turns, so k = 1 gives (32 + 32, 32 +
    // 0) = (64, 32).
    const float expected[5][2] = {{32, 32}, {32, 64}, {64, 32}, {32, 0}, {0, 32}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(points[i].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(points[i].y, expected[i][1], 1e-4f) << i;
    }
    // The centre follows the alignment's classes.
    circle.mAlign = tHudBase::RB;
    EXPECT_EQ(circle.calcCentre().x, -32.0f);
    EXPECT_EQ(circle.calcCentre().y, -32.0f);
    circle.mAlign = tHudBase::CC;
    EXPECT_EQ(circle.calcCentre().x, 0.0f);

    EXPECT_EQ(tHudCircle::chooseShaderKind(1.0f, 1.0f), 0);
    // The second argument takes precedence: 0.5 there gives 8 whatever the first one is, and 0.5
    // in the first alone gives 6.
    EXPECT_EQ(tHudCircle::chooseShaderKind(0.5f, 1.0f), 6);
    EXPECT_EQ(tHudCircle::chooseShaderKind(1.0f, 0.5f), 8);
    EXPECT_EQ(tHudCircle::chooseShaderKind(0.5f, 0.5f), 8);

    circle.updateC();
    EXPECT_TRUE(circle.isDrawable());
    // Two segments enclose no area; three is the smallest count that draws.
    circle.mSegment = 2;
    EXPECT_FALSE(circle.isDrawable());
    // Only the outline colour visible still draws.
    circle.mSegment = 3;
    circle.mColor[0].setValue(Color(0u));
    circle.mColor[1].setValue(Color(0u));
    EXPECT_TRUE(circle.isDrawable());
}

TEST_F(HudCircleTest, OutlinesCloseTheLoopAndDashesAlwaysHaveAHundredPoints) {
    for (const uint8_t n : {3, 4, 32, 200}) {
        SCOPED_TRACE(static_cast<int>(n));
        tHudCircle circle;
        circle.mSegment = n;
        circle.updateC();
        const std::vector<Vec3> fan = circle.calcFanPoints();
        const std::vector<Vec3> rim(fan.begin() + 1, fan.end());

        const std::vector<Vec3> loop = tHudCircle::buildStandardOutline(rim);
        ASSERT_EQ(loop.size(), 2u * n);
        for (size_t k = 0; k < n; ++k) {
            EXPECT_EQ(loop[2 * k].x, rim[k].x);
            EXPECT_EQ(loop[2 * k + 1].y, rim[(k + 1) % n].y);
        }

        // 100 points, every segment whose index is a multiple of 3 left out: 66 segments.
        const std::vector<Vec3> dash = tHudCircle::buildDashOutline(rim);
        // The multiples of 3 from 0 to 99 are 34 of the 100 segments, which leaves 66 with two end
        // points each.
        ASSERT_EQ(dash.size(), 2u * 66u);
        // Dash point i lies n / 100 x i segments along the closed polygon from rim point 0.
        auto dashPoint = [&](int i) {
            // With n = 32, point 4 is at 1.28: 28 % of the way from rim point 1 to rim point 2.
            const float at = static_cast<float>(n) / 100.0f * static_cast<float>(i);
            const size_t k = static_cast<size_t>(at);
            return rim[k] + (rim[(k + 1) % n] - rim[k]) * (at - static_cast<float>(k));
        };
        // Drawn segments: 1-2, 2-3, 4-5, ..., 97-98, 98-99 (99-0 is a multiple of 3).
        EXPECT_NEAR(dash[0].x, dashPoint(1).x, 1e-3f);
        EXPECT_NEAR(dash[0].y, dashPoint(1).y, 1e-3f);
        // Entry 4 starts the third drawn segment. Finding point 4 there shows that segment 3-4 was
        // skipped.
        EXPECT_NEAR(dash[4].x, dashPoint(4).x, 1e-3f);
        EXPECT_NEAR(dash.back().x, dashPoint(99).x, 1e-3f);
        EXPECT_NEAR(dash.back().y, dashPoint(99).y, 1e-3f);
    }
}

TEST_F(HudCircleTest, KeysRoundTripAndOutOfRangeValuesAreKept) {
    tHudCircle circle;
    circle.mSegment = 12;
    circle.mOutline = tHudCircle::OUTLINE_DASH;
    std::string text;
    std::vector<tHudBase::INNER_HUD_T> inner;
    circle.writeJson(text, 1, inner);
    EXPECT_EQ(text, "\t\"mSegment\"\t: \"12\",\n\t\"mOutline\"\t: \"2\",\n");
    tHudCircle back;
    // The written text ends in a comma, so a dummy last key is needed to make it a valid object.
    const std::string object = "{" + text + "\"_e\":0}";
    const Vx::cResourceJson json(nullptr, object.data(), object.size());
    back.readJson(json.getRoot().get<picojson::object>());
    EXPECT_EQ(back.mSegment, 12);
    EXPECT_EQ(back.mOutline, tHudCircle::OUTLINE_DASH);

    const std::string bad = R"({"mSegment":"-3","mOutline":"7"})";
    const Vx::cResourceJson badJson(nullptr, bad.data(), bad.size());
    // Reading into the same widget tells a rejected value from a reset one: 12 and the dash must
    // survive, not the defaults of 32 and no outline.
    back.readJson(badJson.getRoot().get<picojson::object>());
    EXPECT_EQ(back.mSegment, 12);
    EXPECT_EQ(back.mOutline, tHudCircle::OUTLINE_DASH);
}

}  // namespace
