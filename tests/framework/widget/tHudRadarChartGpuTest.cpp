/*
 * Draws radar charts and blur panels on the GPU and checks the resulting pixels. The first test
 * sets up a chart by hand and compares the drawn pixels with the polygon its values describe. The
 * second loads a written layout through the HUD manager, draws its widgets for one frame and saves
 * the group again. Widgets pass through updateA, updateC, applyRenderState and render in that
 * order, because the drawing uses what the updates have prepared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "HudGpuFixture.h"
#include "device/RendererShaderTable.h"
#include "file/sFile.h"
#include "graphics/RendererShaders.h"
#include "hud/HudLayoutWriter.h"
#include "support/TempDir.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/tHudGauss.h"
#include "widget/tHudRadarChart.h"

namespace {

using Vx::Color;
using Vx::tHudRadarChart;

using HudRadarChartGpu = yoha::test::HudGpuScreenFixture;

TEST_F(HudRadarChartGpu, BodyPixelsLieInsideTheGraphsPolygon) {
    Vx::cHudCreatorGroup creator(Vx::hashString("RadarChart"), mHud->createGroup(1).get(), 7);
    auto* chart = dynamic_cast<tHudRadarChart*>(creator.create());
    ASSERT_NE(chart, nullptr);
    // 400 units (40 pixels) across, centred on pixel (64, 36); its own quad invisible.
    chart->mPos[0].setValue(640.0f);
    chart->mPos[1].setValue(360.0f);
    chart->mWidth = 400.0f;
    chart->mHeight = 400.0f;
    // The chart's own quad covers its whole square, so with a visible colour it would light pixels
    // outside the polygon.
    chart->mColor[0].setValue(Color(0u));
    // Has to come before the values are filled in, as it rebuilds both graphs' value lists. It
    // also sets the second graph's scale to 0, which is what hides it.
    chart->setSegments(4);
    // A kite: 20 pixels up and right, 10 down and left.
    chart->getGraph(0).mValues = {{1.0f, 0}, {1.0f, 0}, {0.5f, 0}, {0.5f, 0}};
    tHudRadarChart::GRAPH_T& graph = chart->getGraph(0);
    // Green belongs to the body alone, with outline and markers in blue. A pixel's green channel
    // therefore tells whether the body covers it, even where a marker overlaps.
    graph.mColor[tHudRadarChart::COLOR_BODY].setValue(Color(0xFF00FF00u));
    graph.mColor[tHudRadarChart::COLOR_OUTLINE].setValue(Color(0xFF0000FFu));
    graph.mColor[tHudRadarChart::COLOR_POINT_IN].setValue(Color(0xFF0000FFu));
    graph.mColor[tHudRadarChart::COLOR_POINT_OUT].setValue(Color(0xFF0000FFu));
    // The hidden second graph would paint everything red.
    chart->getGraph(1).mValues.assign(4, {1.0f, 0});
    chart->getGraph(1).mColor[tHudRadarChart::COLOR_BODY].setValue(Color(0xFFFF0000u));
    chart->updateA();
    chart->updateC();
    clear();
    chart->applyRenderState();
    chart->render();

    int green = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const yoha::test::Rgba c = at(x, y);
            EXPECT_EQ(c[0], 0) << x << "," << y << " the second graph is hidden";
            if (c[1] == 0) continue;
            ++green;
            // Inside the kite, give or take a pixel for the edge's sampling.
            const float dx = static_cast<float>(x) + 0.5f - 64.0f;
            const float dy = static_cast<float>(y) + 0.5f - 36.0f;
            // The share of the way to the kite's edge: 0 at the centre and 1 on the edge, with
            // arms of 20 pixels up and right and 10 down and left. Pixel (69, 31) has dx 5.5 and
            // dy -4.5, so 0.275 + 0.225 = 0.5 and it lies inside.
            const float reach = (dx >= 0 ? dx / 20.0f : -dx / 10.0f) + (dy <= 0 ? -dy / 20.0f : dy / 10.0f);
            EXPECT_LE(reach, 1.0f + 1.5f / 10.0f) << x << "," << y;
        }
    }
    // The kite's area is (20 + 10) x (20 + 10) / 2 = 450 pixels.
    EXPECT_GT(green, 350);
    EXPECT_EQ(at(64 + 5, 36 - 5)[1], 255) << "inside, in the body colour";
    // Pixel (55, 45) has a reach of 0.85 + 0.95 = 1.8, well beyond the short lower-left side.
    EXPECT_EQ(at(64 - 9, 36 + 9), yoha::test::hud_colors::kBlack) << "outside the short sides";
}

}  // namespace

namespace {

// Adds the renderer's shaders to the screen fixture. They are made after the base set-up and
// cleared before the base tear-down, so they live wholly within the base fixture's lifetime.
class HudChartPanelLayoutGpu : public yoha::test::HudGpuScreenFixture {
protected:
    void SetUp() override {
        HudGpuScreenFixture::SetUp();
        Vx::createRendererShaders();
    }
    void TearDown() override {
        Zarnik::clearRendererShaders();
        HudGpuScreenFixture::TearDown();
    }
};

TEST_F(HudChartPanelLayoutGpu, ALayoutOfAChartAndPanelsLoadsDrawsAndSavesBackByteForByte) {
    // The same text is the input and, at the end, the expected output, so the writer and the
    // group's own saving must agree on key order and number format.
    const std::string text = yoha::tools::writeHudLayout("ChartPanel.json");
    ASSERT_FALSE(text.empty());
    // The layout file in a data folder of its own, read by the HUD manager through the file
    // manager.
    yoha::test::TempDir dir(true);
    // The file is written below the folder that the data root names, which is why the paths given
    // to the group start at Param.
    Vx::setDataRoot("dataWin");
    dir.write("dataWin/Param/Hud/ChartPanel.json", text);
    Vx::sFile files(1);
    Vx::cHudGroup* group = mHud->createGroup(2, "Param/Hud/ChartPanel.json").get();
    ASSERT_NE(group, nullptr);
    auto* chart = dynamic_cast<tHudRadarChart*>(group->findHudByName("Chart"));
    auto* backdrop = dynamic_cast<Vx::tHudGauss*>(group->findHudByName("Backdrop"));
    auto* frosted = dynamic_cast<Vx::tHudGauss*>(group->findHudByName("Frosted"));
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(frosted, nullptr);
    EXPECT_EQ(chart->getLabels().size(), 6u);
    EXPECT_EQ(chart->mGraphBlend, 8);
    EXPECT_EQ(frosted->getImageTarget()->getRenderTargetData()->getWidth(), 128);
    EXPECT_EQ(frosted->mDispersion.mCurrent, 2.5f);
    // 300 x 10 units on the 72-line screen are 30 x 1 pixels.
    EXPECT_EQ(backdrop->getImageTarget()->getRenderTargetData()->getWidth(), 32);
    // The target is larger than the panel's 30 x 1 pixels on both sides: 32 wide and 16 high.
    EXPECT_EQ(backdrop->getImageTarget()->getRenderTargetData()->getHeight(), 16);

    // Without values the body would have no area and nothing would light up. The values are not
    // part of the layout, so the saved text must still match.
    chart->getGraph(0).mValues.assign(6, {0.8f, 0});
    clear();
    // The chart is drawn first, so the panels take their captures from a screen that already has
    // something on it.
    for (Vx::tHudBase* widget : {static_cast<Vx::tHudBase*>(chart), static_cast<Vx::tHudBase*>(backdrop),
                                 static_cast<Vx::tHudBase*>(frosted)}) {
        widget->setFrameDelta(1.0f / 60.0f);
        widget->updateA();
        widget->updateC();
        widget->applyRenderState();
        widget->render();
    }
    EXPECT_EQ(backdrop->getCaptureCount(), 1u);
    EXPECT_EQ(frosted->getCaptureCount(), 1u) << "no such source texture: the scene is blurred";
    // The chart's body (the default half-transparent white, added) lights its centre.
    EXPECT_GT(at(20, 20)[1], 0);

    // Compared after a drawn frame, so neither the updates nor the captures may have changed a
    // value that gets written.
    EXPECT_EQ(group->buildLayoutText(), text);
    ASSERT_TRUE(group->save("Param/Hud/Saved.json"));
    EXPECT_EQ(yoha::test::TempDir::read(dir.path() / "dataWin/Param/Hud/Saved.json"), text);
}

}  // namespace
