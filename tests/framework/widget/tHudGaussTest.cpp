/*
 * Checks the blurred panel widget without drawing anything: how it sizes its render targets, how
 * the widget factory and the layout reader build it, and how its keys are written back. A panel
 * straight from a group creator has no targets yet, while one loaded through read() gets targets
 * of the stored or the computed size. Each test has its own task system and HUD, and the raw
 * widget and group pointers it works with are good only until TearDown destroys that HUD.
 */
#include "widget/tHudGauss.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/RenderTarget.h"
#include "file/cResourceJson.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

namespace {

using Vx::tHudGauss;

class HudGaussTest : public ::testing::Test {
protected:
    // The HUD goes first, the reverse of the order in which the members are built, so the task
    // system still exists while the HUD is destroyed.
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
    }
    // Loads the text into a new group of mHud. A failed load is reported but does not stop the
    // test, so callers check the widgets they look up before using them. The parsed JSON lives
    // only as long as this call.
    Vx::cHudGroup* read(const std::string& text) {
        Vx::cHudGroup* group = mHud->createGroup(2).get();
        const Vx::cResourceJson json(nullptr, text.data(), text.size());
        EXPECT_TRUE(group->loadJsonRoot(json.getRoot(), "Param/Hud/Panel.json"));
        return group;
    }
    // Gives -1 for a missing target, so a comparison with an expected size fails instead of
    // dereferencing null.
    static int width(const std::shared_ptr<Zarnik::CRenderTarget>& target) {
        return target ? target->getRenderTargetData()->getWidth() : -1;
    }
    static int height(const std::shared_ptr<Zarnik::CRenderTarget>& target) {
        return target ? target->getRenderTargetData()->getHeight() : -1;
    }

    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
};

// A stored size other than 0 is returned unchanged. For 0, units times pixels per unit is cut to a
// whole number, then raised to a power of two from 16 to 32768: 300 x 1.5 = 450 gives 512, while
// 16.5 is cut to 16 and stays 16.
TEST_F(HudGaussTest, AutomaticTargetSizesArePowersOfTwoOfThePanelsPixels) {
    struct Case {
        uint16_t stored;
        float units;
        float pixelsPerUnit;
        uint16_t size;
    };
    const Case cases[] = {
        {0, 300.0f, 1.5f, 512},    // 450 pixels
        {0, 10.0f, 1.5f, 16},      // 15 pixels: 16, not 32
        {0, 16.0f, 1.0f, 16},      //
        {0, 16.5f, 1.0f, 16},      // truncated to 16 first
        {0, 17.0f, 1.0f, 32},      //
        {0, 64.0f, 1.0f, 64},      // a power of two is kept
        {0, 0.0f, 1.0f, 16},       //
        {0, -40.0f, 1.0f, 16},     //
        {0, 1e9f, 1.0f, 32768},    // the largest that fits
        {100, 300.0f, 1.5f, 100},  // stored sizes as given
        {3, 300.0f, 1.5f, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tHudGauss::calcTargetSize(c.stored, c.units, c.pixelsPerUnit), c.size)
            << c.stored << " " << c.units << " x" << c.pixelsPerUnit;
    }
    // Without an output the default window's 720 lines: one pixel a unit.
    EXPECT_EQ(tHudGauss::targetPixelsPerUnit(), 1.0f);
}

TEST_F(HudGaussTest, TheFactoryMakesAPanelWithoutTargetsAndReadingMakesThem) {
    Vx::cHudCreatorGroup creator(Vx::hashString("Gauss"), mHud->createGroup(1).get(), 7);
    auto* made = dynamic_cast<tHudGauss*>(creator.create());
    ASSERT_NE(made, nullptr) << "the class is plugged";
    EXPECT_STREQ(made->typeName(), "Gauss");
    EXPECT_EQ(made->getImageTarget(), nullptr);
    EXPECT_FALSE(made->isDrawable()) << "no targets, nothing drawn";
    EXPECT_EQ(made->getLastDispersion(), -1.0f);
    EXPECT_EQ(made->getFilter().mDispersion, 1.0f);

    // Auto stores no target size, so its 300 x 10 units at one pixel a unit give 512 x 16. Fixed
    // stores 100 and the hexadecimal 0x40, which is 64, and neither is rounded.
    const std::string text =
        "{\"Huds\":[{\"Class\":\"Gauss\",\"mName\":\"Auto\",\"WH\":\"300,10\"},"
        "{\"Class\":\"Gauss\",\"mName\":\"Fixed\",\"mRenderTargetSize[0]\":\"100\",\"mRenderTargetSize[1]\":"
        "\"0x40\",\"GaussDispersion\":\"1.5\",\"mGaussScale\":\"0.5\",\"mSrcTextureHash\":\"0x1234\"}],\"_"
        "e\":0}";
    Vx::cHudGroup* group = read(text);
    auto* automatic = dynamic_cast<tHudGauss*>(group->findHudByName("Auto"));
    auto* fixed = dynamic_cast<tHudGauss*>(group->findHudByName("Fixed"));
    ASSERT_NE(automatic, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(width(automatic->getImageTarget()), 512);
    EXPECT_EQ(height(automatic->getImageTarget()), 16);
    EXPECT_EQ(width(automatic->getWorkTarget()), 512);
    EXPECT_TRUE(automatic->isDrawable());
    EXPECT_EQ(width(fixed->getImageTarget()), 100);
    EXPECT_EQ(height(fixed->getWorkTarget()), 64);
    // The key sets the current and the end value together, so the panel starts at 1.5 with no
    // easing running.
    EXPECT_EQ(fixed->mDispersion.mCurrent, 1.5f);
    EXPECT_EQ(fixed->mDispersion.mEnd, 1.5f);
    EXPECT_FALSE(fixed->mDispersion.isActive());
    EXPECT_EQ(fixed->mGaussScale, 0.5f);
    EXPECT_EQ(fixed->mSrcTextureHash, 0x1234u);
    EXPECT_EQ(fixed->getSource(), nullptr) << "an id naming nothing leaves no source";

    // The filter takes the dispersion of the frame, then the easing moves on.
    fixed->mDispersion.play(Vx::iEasing::Normal, 1.0f, Vx::iEasing::Linear, 2.0f, 0.0f, 2.0f, false);
    fixed->updateA();
    EXPECT_EQ(fixed->getFilter().mDispersion, 0.0f);
    fixed->createTargets(8, 4);
    EXPECT_EQ(width(fixed->getImageTarget()), 8);
    EXPECT_EQ(height(fixed->getWorkTarget()), 4);
    // Each side is clamped on its own: 0 becomes 1 and 9000 becomes 4096.
    fixed->createTargets(0, 9000);
    EXPECT_EQ(width(fixed->getImageTarget()), 1) << "the device refuses an empty target";
    EXPECT_EQ(height(fixed->getWorkTarget()), 4096);
}

TEST_F(HudGaussTest, LayoutKeysWriteOnlyChangesAndReadBackByteForByte) {
    Vx::cHudGroup* source = mHud->createGroup(1).get();
    Vx::cHudCreatorGroup plainCreator(Vx::hashString("Gauss"), source, 7);
    auto* plain = dynamic_cast<tHudGauss*>(plainCreator.create());
    plain->mName = "Plain";
    Vx::cHudCreatorGroup setCreator(Vx::hashString("Gauss"), source, 7);
    auto* set = dynamic_cast<tHudGauss*>(setCreator.create());
    set->mName = "Set";
    // As a signed 16-bit number 40000 is -25536; stored back in the unsigned field, the same bits
    // give 40000 again.
    set->mRenderTargetSize[0] = 40000;  // written unsigned, read as a signed 16-bit number
    set->mRenderTargetSize[1] = 128;
    set->mDispersion.setValue(2.5f);
    set->mGaussScale = 0.25f;
    set->mSrcTextureHash = 0xDEADBEEFu;

    const std::string text = source->buildLayoutText();
    // Plain was created first and is written first, so the text before Set's name holds no key of
    // Set, and a panel left at its defaults must show none of the four keys there.
    const size_t setAt = text.find("\"mName\"\t: \"Set\"");
    ASSERT_NE(setAt, std::string::npos) << text;
    const std::string plainText = text.substr(0, setAt);
    for (const char* key : {"mRenderTargetSize", "GaussDispersion", "mGaussScale", "mSrcTextureHash"})
        EXPECT_EQ(plainText.find(key), std::string::npos) << key << "\n" << plainText;
    const std::string setText = text.substr(setAt);
    EXPECT_NE(setText.find("\"mRenderTargetSize[0]\"\t: \"40000\""), std::string::npos) << setText;
    EXPECT_NE(setText.find("\"GaussDispersion\"\t: \"2.5\""), std::string::npos) << setText;
    EXPECT_NE(setText.find("\"mSrcTextureHash\"\t: \"3735928559\""), std::string::npos) << setText;

    Vx::cHudGroup* copy = read(text);
    auto* back = dynamic_cast<tHudGauss*>(copy->findHudByName("Set"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mRenderTargetSize[0], 40000);
    EXPECT_EQ(width(back->getImageTarget()), tHudGauss::kMaxTargetSize)
        << "kept within what the device holds";
    EXPECT_EQ(back->mSrcTextureHash, 0xDEADBEEFu);
    // Equal text means that key order and number format survive the round trip as well as the
    // values.
    EXPECT_EQ(copy->buildLayoutText(), text);
}

}  // namespace
