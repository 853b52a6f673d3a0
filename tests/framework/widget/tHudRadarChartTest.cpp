#include "widget/tHudRadarChart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

class HudRadarChartTest : public ::testing::Test {
protected:
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
    }

    tHudRadarChart* make(Vx::cHudGroup* group) {
        Vx::cHudCreatorGroup creator(Vx::hashString("RadarChart"), group, 7);
        return dynamic_cast<tHudRadarChart*>(creator.create());
    }
    // A group read from a layout text.
    Vx::cHudGroup* read(const std::string& text) {
        Vx::cHudGroup* group = mHud->createGroup(2).get();
        const Vx::cResourceJson json(nullptr, text.data(), text.size());
        EXPECT_TRUE(group->loadJsonRoot(json.getRoot(), "Param/Hud/Chart.json"));
        return group;
    }

    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
};

TEST_F(HudRadarChartTest, SegmentsRebuildLabelsAndValuesAndHideTheSecondGraph) {
    tHudRadarChart* chart = make(mHud->createGroup(1).get());
    ASSERT_NE(chart, nullptr) << "the factory makes the class";
    EXPECT_STREQ(chart->typeName(), "RadarChart");
    EXPECT_EQ(chart->mSegment, 0);
    EXPECT_EQ(chart->getGraph(1).mScale.mCurrent, 1.0f);

    chart->getGraph(0).mScale.setValue(0.5f);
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
    EXPECT_EQ(chart->getGraph(1).mScale.mEnd, 0.0f);
    EXPECT_EQ(&chart->getGraph(7), &chart->getGraph(1)) << "an index past the graphs gives the last";

    std::vector<Vx::tHudBase*> children;
    chart->collectChildren(children);
    EXPECT_EQ(children.size(), 10u);

    // Fewer axes kill the old labels.
    Vx::tHudFont* old = chart->getNameLabel(0);
    chart->setSegments(3);
    EXPECT_EQ(chart->getLabels().size(), 3u);
    EXPECT_GE(old->getState(), Vx::Task::STATE_DYING);

    chart->kill();
    EXPECT_EQ(chart->mSegment, 0);
    EXPECT_TRUE(chart->getLabels().empty());
    EXPECT_TRUE(chart->getGraph(0).mValues.empty());
}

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
    named->getGraph(0).mColor[tHudRadarChart::COLOR_OUTLINE].setValue(Color(0xFF102030u));
    named->getGraph(1).mColor[tHudRadarChart::COLOR_POINT_IN].setValue(Color(0x80FF0000u));

    std::string text = source->buildLayoutText();
    // The plain chart writes its segments, empty name lists and two empty colour objects.
    const size_t plainAt = text.find("\"mName\"\t: \"Plain\"");
    const size_t namedAt = text.find("\"mName\"\t: \"Named\"");
    ASSERT_NE(plainAt, std::string::npos) << text;
    ASSERT_NE(namedAt, std::string::npos) << text;
    const std::string plainText = text.substr(plainAt, namedAt - plainAt);
    EXPECT_NE(plainText.find("\"mSegment\"\t: \"4\""), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("mGraphBlend"), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("mNameRadiusOffset"), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("Color"), std::string::npos) << plainText;
    EXPECT_NE(plainText.find("\"Fill1\":[{"), std::string::npos) << plainText;
    const std::string namedText = text.substr(namedAt);
    EXPECT_NE(namedText.find("\"mGraphBlend\"\t: \"5\""), std::string::npos) << namedText;
    EXPECT_NE(namedText.find("\"BarNamePath\"\t: \"Text/A.csvtxt,Text/A.csvtxt,Text/B.csvtxt,\""),
              std::string::npos)
        << namedText;
    EXPECT_NE(namedText.find("\"BarNameCode\"\t: \"N0,N1,N2,\""), std::string::npos) << namedText;
    EXPECT_NE(namedText.find("\"ColorOutline\"\t: \"0xff102030\""), std::string::npos) << namedText;
    EXPECT_NE(namedText.find("\"ColorPointIn\"\t: \"0x80ff0000\""), std::string::npos) << namedText;
    EXPECT_EQ(namedText.find("ColorBody"), std::string::npos) << namedText;

    Vx::cHudGroup* copy = read(text);
    auto* back = dynamic_cast<tHudRadarChart*>(copy->findHudByName("Named"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mGraphBlend, 5);
    EXPECT_EQ(back->mNameRadiusOffset, 6.5f);
    ASSERT_EQ(back->getLabels().size(), 3u);
    EXPECT_EQ(back->getNameLabel(2)->mCsvPath, "Text/B.csvtxt");
    EXPECT_EQ(back->getNameLabel(2)->mCsvCode, "N2");
    EXPECT_EQ(back->getGraph(0).mColor[tHudRadarChart::COLOR_OUTLINE].mCurrent, Color(0xFF102030u));
    EXPECT_EQ(back->getGraph(1).mColor[tHudRadarChart::COLOR_POINT_IN].mEnd, Color(0x80FF0000u));
    EXPECT_EQ(back->getGraph(1).mColor[tHudRadarChart::COLOR_BODY].mCurrent, Color(0x80FFFFFFu));
    EXPECT_EQ(copy->buildLayoutText(), text);
}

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
    EXPECT_EQ(chart->mGraphBlend, tHudRadarChart::kDefaultGraphBlend);
    EXPECT_EQ(chart->getLabels().size(), 3u);
    EXPECT_TRUE(chart->getNameLabel(0)->mCsvPath.empty());
    EXPECT_EQ(chart->getGraph(0).mColor[0].mCurrent, Color(0x80FFFFFFu));
    EXPECT_EQ(chart->getGraph(1).mColor[0].mCurrent, Color(0x11223344u));
}

}  // namespace
