/*
 * Prints debug text on a real device and checks which glyph lands on which pixel. The atlases are
 * made up so that a pixel's colour gives the glyph's column, row and font. Each test calls start
 * with a render height, prints, runs the draw list and samples the target. The last test draws
 * nothing and instead records the layer and priority of the entries as they are added.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../device/GpuFixture.h"
#include "GraphicsManagers.h"
#include "device/FileTexture.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrint.h"
#include "system/sLogger.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// A debug-font atlas whose glyph cells are solid: the texel of the glyph in column c and
// row r is (16 c, 40 r, mark, 255), so a drawn pixel tells which glyph and font it came from.
std::shared_ptr<Zarnik::CFileTexture> patternAtlas(uint32_t cellW, uint32_t cellH, uint8_t mark) {
    const uint32_t w = 16 * cellW;
    const uint32_t h = 6 * cellH;
    std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* t = &texels[(static_cast<size_t>(y) * w + x) * 4];
            t[0] = static_cast<uint8_t>(16 * (x / cellW));
            t[1] = static_cast<uint8_t>(40 * (y / cellH));
            t[2] = mark;
            t[3] = 255;
        }
    }
    tools::TEXTURE_DESC_T desc;
    desc.width = w;
    desc.height = h;
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 0, 0, 0,
                                                  0);
}

class sPrintGpu : public yoha::test::GpuFixture {
protected:
    void TearDown() override {
        mTarget.reset();
        mSmall.reset();
        mLarge.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }
    // Called by each test rather than from SetUp, because the height, which decides the scale and
    // the font, differs between them. With fonts set to false the atlases exist but are not handed
    // over.
    void start(int32_t height, bool fonts = true) {
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::initGraphics(kWidth, height);
        // The marks 255 and 128 end up in blue and tell the small font from the large one.
        mSmall = patternAtlas(8, 16, 255);
        mLarge = patternAtlas(12, 24, 128);
        // Only raw pointers are passed; the fixture's members keep the atlases alive while the
        // text is drawn.
        if (fonts) Vx::sPrint::get()->setFonts(mSmall.get(), mLarge.get());
        mTarget = Zarnik::createRenderTarget(kWidth, height, 0, 0, 1, 1);
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float clear[4] = {0, 0, 0, 0};
        Zarnik::clearRenderTarget(clear);
    }
    void drawFrame() { Vx::sGraphics::get()->getDrawList().run(~0u); }
    Rgba at(int x, int y) const { return pixel(*mTarget, x, y); }
    std::string log() const {
        std::ifstream in(mLogger->getLogPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static constexpr int32_t kWidth = 64;
    static constexpr Rgba kBlank{{0, 0, 0, 0}};
    std::unique_ptr<Vx::sLogger> mLogger;
    std::shared_ptr<Zarnik::CFileTexture> mSmall;
    std::shared_ptr<Zarnik::CFileTexture> mLarge;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

TEST_F(sPrintGpu, SmallFontCellsAtReferenceHeightAndWideCharactersLeaveBlanks) {
    start(720);
    // "A" is column 1, row 2; the hiragana before it takes two blank cells.
    Vx::sPrint::get()->print(
        "\xE3\x81\x82"
        "A\n!");
    drawFrame();
    const Rgba glyphA{{16, 80, 255, 255}};
    EXPECT_EQ(at(20, 24), kBlank);
    EXPECT_EQ(at(28, 24), kBlank);
    EXPECT_TRUE(near(at(33, 17), glyphA)) << at(33, 17);
    EXPECT_TRUE(near(at(39, 31), glyphA)) << at(39, 31);
    EXPECT_EQ(at(41, 24), kBlank);
    EXPECT_EQ(at(36, 33), kBlank);
    // The line feed returns to the print's start: "!" is column 1, row 0.
    EXPECT_TRUE(near(at(20, 40), Rgba{{16, 0, 255, 255}})) << at(20, 40);
}

TEST_F(sPrintGpu, LargeFontCellsAtTenEighty) {
    start(1080);
    Vx::sPrint::get()->print("A");
    drawFrame();
    // (16, 16) x 1.5, cells of 12 x 24 pixels from the large atlas.
    const Rgba glyphA{{16, 80, 128, 255}};
    EXPECT_EQ(at(23, 30), kBlank);
    // The samples are the first and last pixel of the cell: x runs from 24 to 35 and y from 24 to
    // 47.
    EXPECT_TRUE(near(at(24, 24), glyphA)) << at(24, 24);
    EXPECT_TRUE(near(at(35, 47), glyphA)) << at(35, 47);
    EXPECT_EQ(at(36, 30), kBlank);
    EXPECT_EQ(at(30, 48), kBlank);
}

TEST_F(sPrintGpu, NoFontWarnsAndDrawsNothing) {
    start(720, false);
    Vx::sPrint::get()->print("AB");
    drawFrame();
    EXPECT_NE(log().find("cPrintCommand::render: テクスチャ未設定"), std::string::npos) << log();
    EXPECT_EQ(at(20, 24), kBlank);
}

TEST_F(sPrintGpu, EntriesTakeTheDefaultLayerAndTheOneFramePriorityOverride) {
    start(720);
    Vx::sPrint* print = Vx::sPrint::get();
    print->mDefaultLayer = 8;
    std::vector<std::pair<uint8_t, uint16_t>> added;
    // The hook keeps a reference to the local vector, so it has to be reset before the test
    // returns.
    Vx::sGraphics::get()->setAddHook(
        [&](uint8_t layer, uint16_t priority, uint32_t, Vx::cDrawList::Callback, void*) {
            added.emplace_back(layer, priority);
            return true;
        });
    // Layer 255 stands for the default layer, so this entry arrives in layer 8, while the explicit
    // 3 below is kept.
    print->printAt(255, 7, 0xFFFFFFFFu, "a");
    print->printAt(3, 7, 0xFFFFFFFFu, "b");
    print->mPriorityOverride = 40;
    print->print("c");
    // Ends the override: "c" is added with priority 40, and "d", in the next frame, with 0 again.
    print->endFrame();
    print->print("d");
    EXPECT_EQ(added, (std::vector<std::pair<uint8_t, uint16_t>>{{8, 7}, {3, 7}, {8, 40}, {8, 0}}));
    Vx::sGraphics::get()->resetAddHook();
}

}  // namespace
