/*
 * Checks what a crop writes into the status group: the level and phase texts, the six-axis radar
 * chart and its colours. Each test fills the crop's qualities by hand, calls showStatus on the
 * group built from the layout, and reads the widgets back without running a HUD frame. The base
 * crop draws into the chart row it is given, the growing crop always into row 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FarmingFixture.h"
#include "farming/cSpecTanboIne.h"
#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "hud/HudLayoutWriter.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudRadarChart.h"

namespace {

using Vx::Color;

// Owns the HUD and one group made from the layout. mGroup and mGraph are plain pointers into what
// mHud holds, so they are valid only until TearDown resets it.
class IneStatusHudTest : public yoha::test::FarmingFixture {
protected:
    void beforeSetUp() override {
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        resident("Text/Tanbo/Tanbo.csvtxt", yoha::test::csvTable({"Key", "Japanese", "English"},
                                                                 {{"IneStatus_Phase_None", "-", "Fallow"},
                                                                  {"IneStatus_Phase_Nae", "N", "Seedling"}}));
    }
    void SetUp() override {
        FarmingFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        mHud = std::make_unique<Vx::sHud>();
        resident("Param/Hud/Soilwork/IneStatus.json", yoha::tools::writeHudLayout("IneStatus.json"));
        mGroup = mHud->createGroup(2, "Param/Hud/Soilwork/IneStatus.json").get();
        mGraph = dynamic_cast<Vx::tHudRadarChart*>(mGroup->findHudByName("IneGraph"));
        ASSERT_NE(mGraph, nullptr);
        ASSERT_EQ(mGraph->mSegment, 6);
    }
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
        FarmingFixture::TearDown();
    }
    std::string text(const char* name) const {
        auto* font = dynamic_cast<Vx::tHudFont*>(mGroup->findHudByName(name));
        return font ? font->getText() : "<none>";
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mHud;
    Vx::cHudGroup* mGroup = nullptr;
    Vx::tHudRadarChart* mGraph = nullptr;
};

TEST_F(IneStatusHudTest, BaseCropShowsLevelAxesAndRowColours) {
    cSpecTanboIne crop;
    const double qualities[] = {150.0, 4000.0, 5000.0, 20.5, 300.0, 7.0};
    std::copy(std::begin(qualities), std::end(qualities), crop.Potential);
    crop.showStatus(*mGroup, 1);
    EXPECT_EQ(text("Level_Value"), std::to_string(cSpecTanbo::getIneLevelNumber(crop)));
    // The largest quality is exactly 5000, which still fits the shorter axis.
    EXPECT_EQ(mGraph->mGraphLength, 5000.0f) << "no quality passes 5000";
    // 20.5 is shown without its fraction.
    EXPECT_EQ(mGraph->getSecondLabel(3)->getText(), "20");
    EXPECT_FLOAT_EQ(mGraph->getGraph(1).mValues[1].mValue, 4000.0f);
    EXPECT_FLOAT_EQ(mGraph->getGraph(0).mValues[1].mValue, 0.0f) << "only the given row";
    for (uint32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(mGraph->getGraph(1).mColor[c].mEnd, Color(cSpecTanboIne::kStatusColours[1][c])) << c;
        EXPECT_EQ(mGraph->getGraph(1).mColor[c].mDuration, 40.0f) << c;
    }
    // Half a point above 5000 switches the axis length to 9999.
    crop.Potential[5] = 5000.5;
    crop.showStatus(*mGroup, 0);
    EXPECT_EQ(mGraph->mGraphLength, 9999.0f);
    // These colours are written out as numbers, so they also pin the table that the loop above
    // only compares with.
    EXPECT_EQ(mGraph->getGraph(0).mColor[0].mEnd, Color(0x8000C0FFu));
    EXPECT_EQ(mGraph->getGraph(0).mColor[2].mEnd, Color(0xFF80C0FFu));
}

TEST_F(IneStatusHudTest, GrowingCropUsesRowZeroAndClearsInPhaseZero) {
    cSpecTanboIneGrow& grow = tanbo().getSoil()->getIneGrow();
    grow.Potential[0] = 900.0;
    grow.mPhase = cSpecTanboIneGrow::PHASE_NAE;
    grow.showStatus(*mGroup, 1);
    EXPECT_FLOAT_EQ(mGraph->getGraph(0).mValues[0].mValue, 900.0f) << "always data row 0";
    EXPECT_EQ(mGraph->getSecondLabel(0)->getText(), "900");
    EXPECT_EQ(text("Phase_Value"), "Seedling");
    EXPECT_NE(text("Level_Value"), "");

    // Potential[0] is still 900 here, so the empty labels and the zero on the chart come from the
    // phase and not from the qualities.
    grow.mPhase = cSpecTanboIneGrow::PHASE_NONE;
    grow.showStatus(*mGroup, 0);
    EXPECT_EQ(text("Level_Value"), "");
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(mGraph->getSecondLabel(k)->getText(), "") << k;
    EXPECT_FLOAT_EQ(mGraph->getGraph(0).mValues[0].mValue, 0.0f);
    EXPECT_EQ(text("Phase_Value"), "Fallow");
}

}  // namespace
