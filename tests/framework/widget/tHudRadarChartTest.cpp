/*
 * Checks the radar chart's arithmetic and bookkeeping without drawing. setSegments builds two
 * labels per axis and the value lists of both graphs, so the tests call it before touching either.
 * After updateC, calcFrame gathers the matrix, depth step, alpha and brightness. calcCorner and
 * calcVertexColor turn these into positions and colours, and buildGraphVertices writes them out in
 * one fixed order. The remaining tests cover label placement, the layout keys and the choice of
 * shader.
 */
#include "widget/tHudRadarChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "effect/sEffect.h"
#include "system/APP_SETUP_T.h"
#include "system/cRandomPool.h"
#include "widget/sFont.h"

#include "file/cResourceJson.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

using Vx::Color;
using Vx::tHudRadarChart;

// Gives each test a task manager and a HUD manager, with helpers that make a chart in a group or
// read a group from text.
class HudRadarChartTest : public ::testing::Test {
protected:
    // The HUD goes before the task manager because its widgets are tasks. This is the reverse of
    // the order in which the two members are made.
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
    }

    // The chart is made through the factory by the hash of its class name, as a loaded layout
    // would do it. The cast gives null if the factory makes another class. The chart joins the
    // group, so tests do not delete it.
    tHudRadarChart* make(Vx::cHudGroup* group) {
        Vx::cHudCreatorGroup creator(Vx::hashString("RadarChart"), group, 7);
        return dynamic_cast<tHudRadarChart*>(creator.create());
    }
    // A group read from a layout text.
    Vx::cHudGroup* read(const std::string& text) {
        Vx::cHudGroup* group = mHud->createGroup(2).get();
        const Vx::cResourceJson json(nullptr, text.data(), text.size());
        // EXPECT is used because a fatal ASSERT returns without a value and so cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(group->loadJsonRoot(json.getRoot(), "Param/Hud/Chart.json"));
        return group;
    }

    // Declared ahead of the HUD so that it is constructed first.
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
};

TEST_F(HudRadarChartTest, SegmentsRebuildLabelsAndValuesAndHideTheSecondGraph) {
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    ASSERT_NE(chart, nullptr) << "the factory makes the class";
    EXPECT_STREQ(chart->typeName(), "RadarChart");
    EXPECT_EQ(chart->mSegment, 0);
    EXPECT_EQ(chart->getGraph(1).mScale.mCurrent, 1.0f);

    // Set before setSegments to show that the first graph keeps its scale where the second one's
    // is forced to 0.
    chart->getGraph(0).mScale.setValue(0.5f);
    // The lists differ in length on purpose. Axis 1 has a path and a code and gets its name. Axis
    // 2 has the code Axis2 but no path, so its label stays without one.
    const std::vector<std::string> paths = {"Text/A.csvtxt", "Text/A.csvtxt"};
    const std::vector<std::string> codes = {"Axis0", "Axis1", "Axis2"};
    chart->setSegments(5, &paths, &codes);
    ASSERT_EQ(chart->getLabels().size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        ASSERT_NE(chart->getNameLabel(k), nullptr) << k;
        ASSERT_NE(chart->getSecondLabel(k), nullptr) << k;
        EXPECT_TRUE(chart->getNameLabel(k)->mState & Vx::tHudBase::STATE_GENERATED);
        EXPECT_EQ(chart->getNameLabel(k)->getParent(), chart);
    }
    // Names only where both lists hold an entry.
    EXPECT_EQ(chart->getNameLabel(1)->mCsvCode, "Axis1");
    EXPECT_TRUE(chart->getNameLabel(2)->mCsvPath.empty());
    for (uint32_t g = 0; g < 2; ++g) {
        ASSERT_EQ(chart->getGraph(g).mValues.size(), 5u);
        EXPECT_EQ(chart->getGraph(g).mValues[4].mValue, 0.0f);
    }
    EXPECT_EQ(chart->getGraph(0).mScale.mCurrent, 0.5f) << "the first graph keeps its scale";
    EXPECT_EQ(chart->getGraph(1).mScale.mCurrent, 0.0f);
    // The end value is zero as well as the current one, so nothing is left in the easing that
    // could bring the second graph back.
    EXPECT_EQ(chart->getGraph(1).mScale.mEnd, 0.0f);
    EXPECT_EQ(&chart->getGraph(7), &chart->getGraph(1)) << "an index past the graphs gives the last";

    std::vector<Vx::tHudBase*> children;
    chart->collectChildren(children);
    // Five axes with a name label and a second label each make ten children.
    EXPECT_EQ(children.size(), 10u);

    // Fewer axes kill the old labels.
    Vx::tHudFont* old = chart->getNameLabel(0);
    chart->setSegments(3);
    EXPECT_EQ(chart->getLabels().size(), 3u);
    EXPECT_GE(old->getState(), Vx::Task::STATE_DYING);

    // Killing the chart also resets its axis count and empties its lists, so later calls find no
    // labels or values of the dead chart.
    chart->kill();
    EXPECT_EQ(chart->mSegment, 0);
    EXPECT_TRUE(chart->getLabels().empty());
    EXPECT_TRUE(chart->getGraph(0).mValues.empty());
}

// One chart keeps its defaults and the other has some values changed. The written text must leave
// out what is unchanged, and reading it back and writing it again must give the same bytes.
TEST_F(HudRadarChartTest, LayoutKeysWriteOnlyChangesAndReadBackByteForByte) {
    Vx::cHudGroup* source = mHud->createGroup(1).get();
    tHudRadarChart* plain = make(source);
    plain->mName = "Plain";
    plain->setSegments(4);
    tHudRadarChart* named = make(source);
    named->mName = "Named";
    const std::vector<std::string> paths = {"Text/A.csvtxt", "Text/A.csvtxt", "Text/B.csvtxt"};
    const std::vector<std::string> codes = {"N0", "N1", "N2"};
    named->setSegments(3, &paths, &codes);
    named->mGraphBlend = 5;
    named->mNameRadiusOffset = 6.5f;
    // One colour is changed in each graph, and a different one, so a reader that mixed up the
    // graphs or the colour slots would be noticed.
    named->getGraph(0).mColor[tHudRadarChart::COLOR_OUTLINE].setValue(Color(0xFF102030u));
    named->getGraph(1).mColor[tHudRadarChart::COLOR_POINT_IN].setValue(Color(0x80FF0000u));

    std::string text = source->buildLayoutText();
    // The plain chart writes its segments, empty name lists and two empty colour objects.
    const size_t plainAt = text.find("\"mName\"\t: \"Plain\"");
    const size_t namedAt = text.find("\"mName\"\t: \"Named\"");
    ASSERT_NE(plainAt, std::string::npos) << text;
    ASSERT_NE(namedAt, std::string::npos) << text;
    // Cuts out the first chart's part of the text. This relies on the group writing its widgets in
    // the order they were made, with Plain before Named.
    const std::string plainText = text.substr(plainAt, namedAt - plainAt);
    EXPECT_NE(plainText.find("\"mSegment\"\t: \"4\""), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("mGraphBlend"), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("mNameRadiusOffset"), std::string::npos) << plainText;
    // The bare word covers the keys of all four graph colours at once, as each of them starts with
    // it.
    EXPECT_EQ(plainText.find("Color"), std::string::npos) << plainText;
    EXPECT_NE(plainText.find("\"Fill1\":[{"), std::string::npos) << plainText;
    const std::string namedText = text.substr(namedAt);
    EXPECT_NE(namedText.find("\"mGraphBlend\"\t: \"5\""), std::string::npos) << namedText;
    // Entries are joined with a comma after each one, the last included, so three names give three
    // commas.
    EXPECT_NE(namedText.find("\"BarNamePath\"\t: \"Text/A.csvtxt,Text/A.csvtxt,Text/B.csvtxt,\""),
              std::string::npos)
        << namedText;
    EXPECT_NE(namedText.find("\"BarNameCode\"\t: \"N0,N1,N2,\""), std::string::npos) << namedText;
    EXPECT_NE(namedText.find("\"ColorOutline\"\t: \"0xff102030\""), std::string::npos) << namedText;
    EXPECT_NE(namedText.find("\"ColorPointIn\"\t: \"0x80ff0000\""), std::string::npos) << namedText;
    EXPECT_EQ(namedText.find("ColorBody"), std::string::npos) << namedText;

    // Read into a group of its own, so the chart found by name is the loaded one and not the
    // source.
    Vx::cHudGroup* copy = read(text);
    auto* back = dynamic_cast<tHudRadarChart*>(copy->findHudByName("Named"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mGraphBlend, 5);
    EXPECT_EQ(back->mNameRadiusOffset, 6.5f);
    ASSERT_EQ(back->getLabels().size(), 3u);
    EXPECT_EQ(back->getNameLabel(2)->mCsvPath, "Text/B.csvtxt");
    EXPECT_EQ(back->getNameLabel(2)->mCsvCode, "N2");
    EXPECT_EQ(back->getGraph(0).mColor[tHudRadarChart::COLOR_OUTLINE].mCurrent, Color(0xFF102030u));
    // The end value is checked here, which shows that loading sets the whole easing and not just
    // the value in use.
    EXPECT_EQ(back->getGraph(1).mColor[tHudRadarChart::COLOR_POINT_IN].mEnd, Color(0x80FF0000u));
    // This key was not written, so the loaded chart must fall back to the default,
    // half-transparent white.
    EXPECT_EQ(back->getGraph(1).mColor[tHudRadarChart::COLOR_BODY].mCurrent, Color(0x80FFFFFFu));
    EXPECT_EQ(copy->buildLayoutText(), text);
}

// A bad key costs just that key: the load as a whole still succeeds, which read checks, and the
// good keys beside it are applied.
TEST_F(HudRadarChartTest, DamagedKeysAreLoggedAndSkipped) {
    // A colour object of the wrong shape, a blend past the table and names without codes.
    const std::string text =
        "{\"Huds\":[{\"Class\":\"RadarChart\",\"mName\":\"Bad\",\"mSegment\":\"3\",\"mGraphBlend\":\"40\","
        "\"BarNamePath\":\",,Text/A.csvtxt,\",\"BarNameCode\":\"\","
        "\"Fill0\":{\"ColorBody\":\"0x1\"},\"Fill1\":[{\"ColorBody\":\"0x11223344\",\"_e\":\"0\"}]}],\"_e\":"
        "0}";
    Vx::cHudGroup* group = read(text);
    auto* chart = dynamic_cast<tHudRadarChart*>(group->findHudByName("Bad"));
    ASSERT_NE(chart, nullptr);
    // 40 lies past the blend table, so the chart keeps its default instead of taking an index that
    // has no entry.
    EXPECT_EQ(chart->mGraphBlend, tHudRadarChart::kDefaultGraphBlend);
    EXPECT_EQ(chart->getLabels().size(), 3u);
    EXPECT_TRUE(chart->getNameLabel(0)->mCsvPath.empty());
    // Fill0 is an object where an array is wanted, so its colour is ignored. Fill1 has the right
    // shape and its colour is taken, in spite of the extra _e key.
    EXPECT_EQ(chart->getGraph(0).mColor[0].mCurrent, Color(0x80FFFFFFu));
    EXPECT_EQ(chart->getGraph(1).mColor[0].mCurrent, Color(0x11223344u));
}

constexpr float kPi = std::numbers::pi_v<float>;

// Five axes stand 360 / 5 = 72 degrees apart. The name labels lie on a circle of radius 110 and
// the second labels on one of 130, and both are aligned so that text grows away from the chart.
TEST_F(HudRadarChartTest, FiveAxesGoClockwiseFromUpWithTheirLabelsPlacedAndAligned) {
    Vx::sFont fonts;
    // Set before the labels are made: the second labels take the default font kind, while the name
    // labels keep kind 0.
    fonts.mDefaultFontKind = 3;
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    ASSERT_NE(chart, nullptr);
    // Width and offset are set before setSegments, which places the labels itself. No update runs
    // between here and the position checks.
    chart->mWidth = 200.0f;
    chart->mNameRadiusOffset = 10.0f;
    chart->setSegments(5);
    ASSERT_EQ(chart->getLabels().size(), 5u);
    // The labels have no text, so no size: R = 200 / 2 + 10 and G = R + 20 at scale 1.
    struct Axis {
        float degrees;
        uint8_t nameAlign;
        uint8_t secondAlign;
    };
    const Axis axes[5] = {{0, Vx::tHudBase::CC, Vx::tHudBase::CB},
                          {72, Vx::tHudBase::LC, Vx::tHudBase::LB},
                          {144, Vx::tHudBase::LC, Vx::tHudBase::LT},
                          {216, Vx::tHudBase::RC, Vx::tHudBase::RT},
                          {288, Vx::tHudBase::RC, Vx::tHudBase::RB}};
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const float a = axes[k].degrees * kPi / 180.0f;
        const Vx::tHudFont* name = chart->getNameLabel(k);
        const Vx::tHudFont* second = chart->getSecondLabel(k);
        EXPECT_EQ(name->mAlign, axes[k].nameAlign);
        EXPECT_EQ(second->mAlign, axes[k].secondAlign);
        // Screen y grows downwards: up is -cos.
        EXPECT_NEAR(name->mPos[0].mCurrent, std::sin(a) * 110.0f, 1e-3f);
        EXPECT_NEAR(name->mPos[1].mCurrent, -std::cos(a) * 110.0f, 1e-3f);
        EXPECT_NEAR(second->mPos[0].mCurrent, std::sin(a) * 130.0f, 1e-3f);
        EXPECT_NEAR(second->mPos[1].mCurrent, -std::cos(a) * 130.0f, 1e-3f);
        EXPECT_EQ(name->mScale[0].mCurrent, 0.8f);
        EXPECT_EQ(second->mFontKind, 3);
        EXPECT_EQ(name->mFontKind, 0);
    }
    EXPECT_NEAR(std::sin(72.0f * kPi / 180.0f), 0.95f, 0.01f);

    // The second label's alignment over every (across, up) class.
    struct Dir {
        float s, v;
        uint8_t align;
    };
    // Here the up share is positive upwards, the opposite of screen y. The last row shows that
    // small shares count as none: 0.29 both ways still gives the centre, while axis 1 above, with
    // an up share of 0.309, is already aligned as up.
    const Dir dirs[] = {{0, 0, 4},         {0.5f, 0, 3},      {-0.5f, 0, 5}, {0, 0.5f, 1},
                        {0.5f, 0.5f, 0},   {-0.5f, 0.5f, 2},  {0, -0.5f, 7}, {0.5f, -0.5f, 6},
                        {-0.5f, -0.5f, 8}, {0.29f, -0.29f, 4}};
    for (const Dir& d : dirs) EXPECT_EQ(tHudRadarChart::secondAlign(d.s, d.v), d.align) << d.s << "," << d.v;

    // Each frame the labels follow the chart's scale.
    chart->mScale[0].setValue(2.0f);
    chart->updateA();
    EXPECT_FLOAT_EQ(chart->getNameLabel(2)->mScale[0].mCurrent, 1.6f);
    EXPECT_FLOAT_EQ(chart->getSecondLabel(2)->mScale[0].mCurrent, 2.0f);
    EXPECT_FLOAT_EQ(chart->getSecondLabel(2)->mScale[1].mCurrent, 1.0f);
    // Whatever else moved a label's scale, the next frame stops it at the chart's again: an
    // easing under way, or one stopped with its ends apart from the value.
    chart->getNameLabel(1)->mScale[0].play(Vx::iEasing::Normal, 10.0f, Vx::iEasing::Linear, 0.0f, 1.6f, 5.0f,
                                           true);
    // The current value is still right here and only an end differs. An update that compared
    // nothing but the current value would leave this in place.
    chart->getSecondLabel(1)->mScale[1].mEnd = 3.0f;
    chart->getSecondLabel(3)->mScale[2].mStart = -1.0f;
    chart->updateA();
    for (const Vx::cEasing<float>* e :
         {&chart->getNameLabel(1)->mScale[0], &chart->getSecondLabel(1)->mScale[1],
          &chart->getSecondLabel(3)->mScale[2]}) {
        EXPECT_FALSE(e->isActive());
        EXPECT_EQ(e->mStart, e->mCurrent);
        EXPECT_EQ(e->mEnd, e->mCurrent);
    }
    EXPECT_FLOAT_EQ(chart->getNameLabel(1)->mScale[0].mCurrent, 1.6f);
}

// With width 200 the rim is 100 units out, and a value is divided by the graph length of 4. So 2
// gives 2 / 4 x 100 = 50, 9 is cut to the rim, and -3 is raised to the centre.
TEST_F(HudRadarChartTest, CornersLieAtTheirShareOfTheRadiusClampedToTheRim) {
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    chart->mWidth = 200.0f;
    chart->mGraphLength = 4.0f;
    chart->setSegments(4);
    // Runs before calcFrame, which takes the matrix that the update has worked out.
    chart->updateC();
    const tHudRadarChart::FRAME_T frame = chart->calcFrame();
    // Row 3 of the matrix holds the translation, which is the chart's centre.
    const Vx::Vec3 centre(frame.mMatrix.r3.x, frame.mMatrix.r3.y, frame.mMatrix.r3.z);
    struct Case {
        float value;
        float scale;
        float distance;  // from the centre
    };
    // Axis 1 points right: the corner's x offset is its distance.
    const Case cases[] = {{2.0f, 1.0f, 50.0f}, {4.0f, 1.0f, 100.0f}, {9.0f, 1.0f, 100.0f},
                          {-3.0f, 1.0f, 0.0f}, {2.0f, 0.5f, 25.0f},  {0.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        chart->getGraph(0).mValues[1].mValue = c.value;
        // The graph's scale shortens the clamped distance: 50 x 0.5 = 25. Value and scale are read
        // when calcCorner is called, so one frame serves all the cases.
        chart->getGraph(0).mScale.setValue(c.scale);
        const Vx::Vec3 p = chart->calcCorner(0, 1, frame);
        EXPECT_NEAR(p.x - centre.x, c.distance, 1e-3f) << c.value << " x" << c.scale;
        EXPECT_NEAR(p.y - centre.y, 0.0f, 1e-3f);
    }
    // Axis 0 points up, axis 2 down.
    chart->getGraph(0).mScale.setValue(1.0f);
    chart->getGraph(0).mValues[0].mValue = 4.0f;
    chart->getGraph(0).mValues[2].mValue = 2.0f;
    EXPECT_NEAR(chart->calcCorner(0, 0, frame).y - centre.y, -100.0f, 1e-3f);
    EXPECT_NEAR(chart->calcCorner(0, 2, frame).y - centre.y, 50.0f, 1e-3f);
    // A zero graph length puts the corners at the centre.
    chart->mGraphLength = 0.0f;
    // Dividing by a length of zero would give infinity or NaN. The corner falls back to the centre
    // instead.
    EXPECT_NEAR(chart->calcCorner(0, 0, frame).y, centre.y, 1e-6f);
}

TEST_F(HudRadarChartTest, SegmentsHideTheSecondGraphAndDrawRandomValuesInDevelopBuilds) {
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    chart->setSegments(6);
    // A scale of 0 yields no vertices at all, not a graph squeezed into a point. At 0.5 the six
    // axes give 7 for the body, 7 for the outline and 6 x 5 for the markers, 44 in total.
    for (float v : {0.0f, 0.5f}) {
        chart->getGraph(1).mScale.setValue(v);
        std::vector<tHudRadarChart::VERTEX_T> room(tHudRadarChart::graphVertexCount(6));
        EXPECT_EQ(chart->buildGraphVertices(1, chart->calcFrame(), room.data()), v == 0.0f ? 0u : 44u) << v;
    }

    // Made before the develop call, which draws its values from the random pool.
    Vx::cRandomPool pool(1, 1234);
    // The flag is global, so it is put back right after the one call. Left on, it would give
    // random values to later tests that expect zeros.
    Vx::gAppSetup.mbDevelop = true;
    chart->setSegments(6);
    Vx::gAppSetup.mbDevelop = false;
    float sum = 0.0f;
    for (uint32_t g = 0; g < 2; ++g) {
        for (const tHudRadarChart::VALUE_T& value : chart->getGraph(g).mValues) {
            EXPECT_GE(value.mValue, 0.0f);
            EXPECT_LE(value.mValue, 1.0f);
            sum += value.mValue;
        }
    }
    EXPECT_GT(sum, 0.0f) << "twelve draws are not all zero";
    // The sum alone would accept one value repeated on all axes, so two neighbours are compared as
    // well.
    EXPECT_NE(chart->getGraph(0).mValues[0].mValue, chart->getGraph(0).mValues[1].mValue);
    // The axis count is the same as before, yet the values must be reset. setSegments rebuilds its
    // lists even when the number does not change.
    chart->setSegments(6);
    EXPECT_EQ(chart->getGraph(0).mValues[3].mValue, 0.0f) << "outside develop builds the values start at 0";
}

// rebuildLabels replaces the label widgets but has to carry the path and code of each name over
// from the old ones. Axis 2 had no name and must not gain one.
TEST_F(HudRadarChartTest, RebuildingLabelsKeepsEachNamesCsvText) {
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    const std::vector<std::string> paths = {"Text/A.csvtxt", "Text/B.csvtxt"};
    const std::vector<std::string> codes = {"N0", "N1"};
    chart->setSegments(3, &paths, &codes);
    // Changed after the labels were placed, so the new offset shows up only if the rebuild places
    // them again.
    chart->mNameRadiusOffset = 25.0f;
    Vx::tHudFont* old = chart->getNameLabel(0);
    chart->rebuildLabels();
    ASSERT_EQ(chart->getLabels().size(), 3u);
    EXPECT_NE(chart->getNameLabel(0), old) << "new labels";
    EXPECT_EQ(chart->getNameLabel(1)->mCsvPath, "Text/B.csvtxt");
    EXPECT_EQ(chart->getNameLabel(1)->mCsvCode, "N1");
    EXPECT_TRUE(chart->getNameLabel(2)->mCsvPath.empty());
    // The test sets no width, and 64 is half of the chart's default one. Axis 0 points up, so its
    // label lies at y = -(64 + 25) = -89.
    EXPECT_NEAR(chart->getNameLabel(0)->mPos[1].mCurrent, -(64.0f + 25.0f), 1e-4f) << "placed anew";
}

// Spells out the vertex order for four axes: five for the body, five for the outline and four
// markers of five, 5 + 5 + 20 = 30. The four colours differ, so a vertex written in the wrong part
// shows up.
TEST_F(HudRadarChartTest, GraphVerticesAreAFanAStripAndADiamondPerCorner) {
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    chart->mWidth = 100.0f;
    chart->setSegments(4);
    chart->getGraph(0).mValues = {{1.0f, 0}, {0.5f, 0}, {1.0f, 0}, {0.5f, 0}};
    chart->getGraph(0).mColor[tHudRadarChart::COLOR_BODY].setValue(Color(0x80FF0000u));
    chart->getGraph(0).mColor[tHudRadarChart::COLOR_OUTLINE].setValue(Color(0xFF00FF00u));
    chart->getGraph(0).mColor[tHudRadarChart::COLOR_POINT_IN].setValue(Color(0xFF0000FFu));
    chart->getGraph(0).mColor[tHudRadarChart::COLOR_POINT_OUT].setValue(Color(0xFF112233u));
    chart->updateC();
    const tHudRadarChart::FRAME_T frame = chart->calcFrame();
    std::vector<tHudRadarChart::VERTEX_T> v(tHudRadarChart::graphVertexCount(4));
    ASSERT_EQ(chart->buildGraphVertices(0, frame, v.data()), 30u);
    const float cx = frame.mMatrix.r3.x;
    const float cy = frame.mMatrix.r3.y;
    // The radius is 100 / 2 = 50, so values of 1 lie 50 units out and values of 0.5 lie 25 units
    // out.
    const float corners[4][2] = {{0, -50}, {25, 0}, {0, 50}, {-25, 0}};
    // Body: the centre, then the corners, in the body colour as red, green, blue, alpha bytes.
    EXPECT_EQ(v[0].x, cx);
    EXPECT_EQ(v[0].y, cy);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(v[1 + k].x - cx, corners[k][0], 1e-3f) << k;
        EXPECT_NEAR(v[1 + k].y - cy, corners[k][1], 1e-3f) << k;
        EXPECT_EQ(v[1 + k].rgba[0], 255);
        EXPECT_EQ(v[1 + k].rgba[2], 0);
        EXPECT_EQ(v[1 + k].rgba[3], 0x80);
    }
    // Outline: the corners and corner 0 again, in the outline colour.
    for (int k = 0; k <= 4; ++k) {
        // The modulo brings the fifth outline vertex back to corner 0, which closes the line.
        EXPECT_NEAR(v[5 + k].x - cx, corners[k % 4][0], 1e-3f) << k;
        EXPECT_NEAR(v[5 + k].y - cy, corners[k % 4][1], 1e-3f) << k;
        EXPECT_EQ(v[5 + k].rgba[1], 255);
    }
    // Markers: a centre in the inside colour and four rim points 4 units up, right, down, left.
    const float rim[4][2] = {{0, -4}, {4, 0}, {0, 4}, {-4, 0}};
    for (int k = 0; k < 4; ++k) {
        // The markers start after the ten body and outline vertices and take five each, so marker
        // 2 starts at 20.
        const tHudRadarChart::VERTEX_T* m = &v[10 + 5 * k];
        EXPECT_NEAR(m[0].x - cx, corners[k][0], 1e-3f);
        EXPECT_EQ(m[0].rgba[2], 255);
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(m[1 + j].x - m[0].x, rim[j][0], 1e-3f) << k << " " << j;
            EXPECT_NEAR(m[1 + j].y - m[0].y, rim[j][1], 1e-3f) << k << " " << j;
            EXPECT_EQ(m[1 + j].rgba[0], 0x11);
            EXPECT_EQ(m[1 + j].rgba[1], 0x22);
            EXPECT_EQ(m[1 + j].rgba[2], 0x33);
        }
    }
    // Fewer than three axes draw no graph.
    chart->setSegments(2);
    // The buffer is still sized for four axes, but the zero comes from the axis count: two corners
    // enclose no area.
    EXPECT_EQ(chart->buildGraphVertices(0, chart->calcFrame(), v.data()), 0u);
}

TEST_F(HudRadarChartTest, ThreeDimensionalChartsPullTheirLayersTowardTheViewer) {
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    chart->mWidth = 100.0f;
    chart->mHudF |= Vx::tHudBase::HUDF_3D;
    chart->setSegments(4);
    chart->getGraph(0).mValues.assign(4, {1.0f, 0});
    chart->updateC();
    // Set by hand after updateC, so the values that calcFrame reads are the ones given here.
    chart->mWorldMatrix = Vx::Matrix();
    chart->mWorldMatrix.r2 = Vx::Vec4(0.0f, 0.0f, 2.0f, 0.0f);
    chart->mWorldMatrix.r3 = Vx::Vec4(1.0f, 2.0f, 3.0f, 1.0f);
    const tHudRadarChart::FRAME_T frame = chart->calcFrame();
    EXPECT_EQ(frame.mDepth.z, -1.0f) << "d = -0.5 x row 2";
    EXPECT_EQ(frame.mMarker, 2.0f);
    std::vector<tHudRadarChart::VERTEX_T> v(tHudRadarChart::graphVertexCount(4));
    ASSERT_EQ(chart->buildGraphVertices(0, frame, v.data()), 30u);
    EXPECT_EQ(v[0].z, 3.0f) << "the centre keeps its depth";
    EXPECT_NEAR(v[1].y, 2.0f + 50.0f, 1e-4f) << "up is +y in 3D";
    // The centre is at z = 3 and d is -1, so the body corners come to 2, the outline to 1 and the
    // marker centres to 0. The fan's middle vertex and the marker rims stay at 3.
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(v[k].z, 2.0f) << "body corners move by d";
    for (int k = 5; k <= 9; ++k) EXPECT_EQ(v[k].z, 1.0f) << "outline by 2d";
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[10 + 5 * k].z, 0.0f) << "marker centres by 3d";
        EXPECT_EQ(v[11 + 5 * k].z, 3.0f) << "marker rims not at all";
        // The first rim point still lies towards negative y, although the axes are flipped in 3D.
        // The rim offsets do not turn over with them.
        EXPECT_NEAR(v[11 + 5 * k].y - v[10 + 5 * k].y, -2.0f, 1e-4f);
    }
}

// Every vertex against its corner from calcCorner and its colour from calcVertexColor, byte for
// byte, over axis counts that do and do not fill whole groups of four, odd values (beyond the
// rim, negative, NaN, -0, tiny), zero and negative graph lengths, dimmed and faded frames, turned
// matrices, hue shifts, an infinite width and a chart whose axis count was changed by hand.
TEST_F(HudRadarChartTest, EveryVertexIsItsCornerAndColourByteForByte) {
    struct Case {
        const char* what;
        uint8_t axes;
        bool is3d;
        float length;
        float alpha;
        float brightness;
        bool turned;
        int16_t hue;
        uint8_t segmentByHand;  // 0: as setSegments left it
        float width = 160.0f;
    };
    const Case cases[] = {
        {"eight axes", 8, false, 1.0f, 1.0f, 1.0f, false, 0, 0},
        {"seven axes, faded, hue", 7, false, 2.0f, 0.6f, 1.0f, false, 40, 0},
        {"five axes, dimmed", 5, false, 1.0f, 1.0f, 0.5f, false, 0, 0},
        {"zero length", 8, false, 0.0f, 1.0f, 1.0f, false, 0, 0},
        {"negative length", 4, false, -2.0f, 1.0f, 1.0f, false, -7, 0},
        {"turned 2D", 9, false, 1.5f, 0.25f, 1.0f, true, 0, 0},
        {"3D turned", 6, true, 1.0f, 1.0f, 1.0f, true, 85, 0},
        {"3D, dimmed and faded", 12, true, 0.75f, 0.5f, 0.3f, false, 0, 0},
        {"axis count changed by hand", 6, false, 1.0f, 1.0f, 1.0f, true, 12, 5},
        // Positions of inf and NaN must leave the colour bytes alone.
        {"infinite width", 8, true, 1.0f, 1.0f, 1.0f, true, 0, 0, std::numeric_limits<float>::infinity()},
    };
    // Nine values against at most twelve axes: the index wraps around, so a chart of eight axes
    // meets a different mix in each graph.
    const float values[] = {0.5f, -1.0f, 3.0f, std::nanf(""), -0.0f, 1e-40f, 0.25f, 1.0f, 0.999f};
    const uint32_t colors[] = {0x80FF2010u, 0xFF00C0FEu, 0x01808000u, 0xFEFFFF7Fu};
    for (const Case& c : cases) {
        tHudRadarChart* chart = make(mHud->createGroup(1).get());
        chart->mWidth = c.width;
        chart->mGraphLength = c.length;
        if (c.is3d) chart->mHudF |= Vx::tHudBase::HUDF_3D;
        chart->setSegments(c.axes);
        // The value lists keep the six entries from setSegments while the axis count says five.
        // The vertices must follow the count.
        if (c.segmentByHand) chart->mSegment = c.segmentByHand;
        for (uint32_t g = 0; g < 2; ++g) {
            tHudRadarChart::GRAPH_T& graph = chart->getGraph(g);
            // The second graph needs a scale of its own here, as setSegments has set it to 0 and
            // it would give no vertices.
            graph.mScale.setValue(g == 0 ? 1.0f : 0.75f);
            // Graph 1 starts one value further on than graph 0, so vertices built from the wrong
            // graph would not match. Axis 1 alone carries the hue shift.
            for (uint32_t k = 0; k < c.axes; ++k)
                graph.mValues[k] = {values[(k + g) % std::size(values)], k == 1 ? c.hue : int16_t{0}};
            for (uint32_t i = 0; i < tHudRadarChart::COLOR_COUNT; ++i)
                graph.mColor[i].setValue(Color(colors[(i + g) % 4]));
        }
        chart->updateC();
        if (c.is3d && c.turned) {
            chart->mWorldMatrix =
                Vx::Matrix(Vx::Vec4(0.6f, -0.8f, 0.1f, 0.0f), Vx::Vec4(0.8f, 0.6f, -0.3f, 0.0f),
                           Vx::Vec4(0.0f, 0.2f, 1.5f, 0.0f), Vx::Vec4(-40.0f, 7.5f, 3.0f, 1.0f));
        }
        tHudRadarChart::FRAME_T frame = chart->calcFrame();
        // A 2D chart is turned by changing the frame itself, after calcFrame. A 3D chart is turned
        // through its world matrix, which has to be set before calcFrame reads it.
        if (!c.is3d && c.turned) {
            frame.mMatrix.r0 = Vx::Vec4(0.7f, 0.7f, 0.0f, 0.0f);
            frame.mMatrix.r1 = Vx::Vec4(-1.4f, 1.4f, 0.0f, 0.0f);
        }
        // Alpha and brightness are put straight into the frame, so they reach the colours without
        // depending on the widget's own state.
        frame.mAlpha = c.alpha;
        frame.mBrightness = c.brightness;
        const uint32_t n = chart->mSegment;
        for (uint32_t g = 0; g < 2; ++g) {
            const tHudRadarChart::GRAPH_T& graph = chart->getGraph(g);
            std::vector<tHudRadarChart::VERTEX_T> v(tHudRadarChart::graphVertexCount(n));
            ASSERT_EQ(chart->buildGraphVertices(g, frame, v.data()), v.size()) << c.what;
            // Builds the wanted vertex and compares memory. A comparison of floats would fail for
            // equal NaNs and would let -0 pass for 0.
            const auto expect = [&](size_t at, const Vx::Vec3& p, uint32_t colour, int16_t hue) {
                tHudRadarChart::VERTEX_T want{p.x, p.y, p.z, {}};
                const Color vertex =
                    tHudRadarChart::calcVertexColor(graph.mColor[colour].mCurrent, hue, frame);
                std::memcpy(want.rgba, &vertex.value, 4);
                EXPECT_EQ(std::memcmp(&v[at], &want, sizeof(want)), 0)
                    << c.what << ", graph " << g << ", vertex " << at << ": " << v[at].x << " " << v[at].y
                    << " " << v[at].z << " against " << want.x << " " << want.y << " " << want.z;
            };
            const Vx::Vec3 centre(frame.mMatrix.r3.x, frame.mMatrix.r3.y, frame.mMatrix.r3.z);
            expect(0, centre, tHudRadarChart::COLOR_BODY, 0);
            // Runs one step past the last axis because the outline repeats corner 0. Body and
            // markers have no such extra vertex and skip that step.
            for (uint32_t k = 0; k <= n; ++k) {
                const uint32_t axis = k % n;
                const Vx::Vec3 corner = chart->calcCorner(g, axis, frame);
                const int16_t hue = graph.mValues[axis].mHueShift;
                if (k < n) expect(1 + k, corner + frame.mDepth, tHudRadarChart::COLOR_BODY, hue);
                expect(n + 1 + k, corner + frame.mDepth * 2.0f, tHudRadarChart::COLOR_OUTLINE, hue);
                if (k == n) continue;
                // The body and the outline take n + 1 vertices each. With eight axes the markers
                // start at 18, and the second one at 23.
                const size_t marker = 2 * (n + 1) + 5 * k;
                expect(marker, corner + frame.mDepth * 3.0f, tHudRadarChart::COLOR_POINT_IN, hue);
                for (uint32_t j = 0; j < 4; ++j)
                    expect(marker + 1 + j, corner + frame.mMarkerOffsets[j], tHudRadarChart::COLOR_POINT_OUT,
                           hue);
            }
        }
        chart->kill();
    }
}

TEST_F(HudRadarChartTest, VertexColoursSwapRedAndBlueAndTakeAlphaBrightnessAndHue) {
    struct Case {
        const char* what;
        uint32_t color;
        float alpha, brightness;
        int16_t hue;
        uint32_t expected;  // as the vertex's memory bytes, read as a colour value
    };
    // Bytes are swapped and then read as a colour. Half alpha turns 0x80 into 0x40. Half
    // brightness turns 80, 40, 20 into 40, 20, 10, and the swap makes that 102040. In the last
    // row, cutting off 128 x 0.999995 would give 127, yet 0x80 must survive.
    const Case cases[] = {
        {"swapped", 0x80112233u, 1.0f, 1.0f, 0, 0x80332211u},
        {"widget alpha", 0x80112233u, 0.5f, 1.0f, 0, 0x40332211u},
        {"brightness", 0xFF804020u, 1.0f, 0.5f, 0, 0xFF102040u},
        {"full brightness is exact", 0xFF804020u, 1.0f, 0.999995f, 0, 0xFF204080u},
    };
    for (const Case& c : cases) {
        tHudRadarChart::FRAME_T frame;
        frame.mAlpha = c.alpha;
        frame.mBrightness = c.brightness;
        EXPECT_EQ(tHudRadarChart::calcVertexColor(Color(c.color), c.hue, frame).value, c.expected) << c.what;
    }
    // A hue shift turns the swapped colour's hue byte.
    tHudRadarChart::FRAME_T frame;
    const Color swapped = tHudRadarChart::calcVertexColor(Color(0xFFFF0000u), 0, frame);
    const Color shifted = tHudRadarChart::calcVertexColor(Color(0xFFFF0000u), 85, frame);
    // The expected colour is worked out from the already swapped one, since the shift comes after
    // the swap. The hue sits in the red byte of the HSV colour, and the cast to eight bits lets it
    // wrap around.
    EXPECT_EQ(shifted.value, Vx::hsvToRgb([&] {
                                 Color hsv = Vx::rgbToHsv(swapped);
                                 hsv.setR(static_cast<uint8_t>(hsv.r() + 85));
                                 return hsv;
                             }())
                                 .value);
    // Red keeps its look under a shift that has no effect, so this makes sure that 85 really
    // changes the colour.
    EXPECT_NE(shifted.value, swapped.value);

    // The hue shift of each corner's axis reaches its body, outline and marker vertices.
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    chart->setSegments(3);
    // Only axis 1 is shifted, so its vertices must differ from those of axis 0 in all three
    // layers.
    chart->getGraph(0).mValues = {{1.0f, 0}, {1.0f, 85}, {1.0f, 0}};
    chart->getGraph(0).mColor[tHudRadarChart::COLOR_BODY].setValue(Color(0xFFFF0000u));
    chart->getGraph(0).mColor[tHudRadarChart::COLOR_OUTLINE].setValue(Color(0xFFFF0000u));
    chart->getGraph(0).mColor[tHudRadarChart::COLOR_POINT_IN].setValue(Color(0xFFFF0000u));
    chart->updateC();
    std::vector<tHudRadarChart::VERTEX_T> v(tHudRadarChart::graphVertexCount(3));
    ASSERT_EQ(chart->buildGraphVertices(0, chart->calcFrame(), v.data()), 23u);
    auto bytes = [](const tHudRadarChart::VERTEX_T& vertex) {
        uint32_t value = 0;
        std::memcpy(&value, vertex.rgba, 4);
        return value;
    };
    EXPECT_EQ(bytes(v[1]), swapped.value);
    EXPECT_EQ(bytes(v[2]), shifted.value) << "body corner 1";
    // With three axes the body takes indices 0 to 3, the outline 4 to 7 and the markers start at
    // 8. Corner 1 is therefore at 2 in the body, 5 in the outline and 13 among the markers.
    EXPECT_EQ(bytes(v[5]), shifted.value) << "outline corner 1";
    EXPECT_EQ(bytes(v[8 + 5]), shifted.value) << "marker 1's centre";
    EXPECT_EQ(bytes(v[8]), swapped.value);
}

// A contrast other than 1 gives kind 8 and wins over density. With contrast at 1, a density above
// or below 1 gives kind 6, and with both at 1 the kind is 0.
TEST_F(HudRadarChartTest, ShaderKindFollowsDensityAndContrast) {
    struct Case {
        float density, contrast;
        int32_t kind;
    };
    const Case cases[] = {{1, 1, 0}, {0.5f, 1, 6}, {1, 0.5f, 8}, {0.5f, 0.5f, 8}, {2, 1, 6}};
    // A chart outside any group is enough here, as the answer depends on the two fields set in the
    // loop.
    tHudRadarChart chart;
    for (const Case& c : cases) {
        chart.mDensity = c.density;
        chart.mContrast = c.contrast;
        EXPECT_EQ(chart.getShaderKind(), c.kind) << c.density << " " << c.contrast;
    }
}

}  // namespace
