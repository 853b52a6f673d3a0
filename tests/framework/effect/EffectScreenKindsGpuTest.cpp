// Ripples, effect lines and billboard slash trails drawn to a 64 x 64 target and read back, seen
// by a camera at the origin looking along +z with a 90 degree view: at distance 100 one unit
// across is 0.32 pixels.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EffectGpuSupport.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "effect/EFT_FXLINE_T.h"
#include "effect/EFT_RIPPLE_T.h"
#include "effect/EFT_ZANBBD_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"
#include "effect/tEftRipple.h"
#include "effect/tEftZanbbd.h"
#include "math/cAttachment.h"

namespace {

// The scene copy (id 2): upright stripes 8 texels wide, white and black.
const Zarnik::CViewBase* gStripes = nullptr;
const Zarnik::CViewBase* stripesAsScene(int32_t id) {
    return id == 2 ? gStripes : nullptr;
}

std::shared_ptr<Zarnik::CFileTexture> stripedScene() {
    tools::TEXTURE_DESC_T desc;
    desc.width = 64;
    desc.height = 64;
    std::vector<uint8_t> texels;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = (x / 8) % 2 ? 255 : 0;
            texels.insert(texels.end(), {v, v, v, 255});
        }
    }
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 0, 0, 0,
                                                  0);
}

class ScreenKindsGpu : public yoha::test::EffectGpuFixture {
protected:
    void SetUp() override {
        EffectGpuFixture::SetUp();
        mScene = stripedScene();
        gStripes = mScene.get();
        mEffect->getTextureView = &stripesAsScene;
    }
    void TearDown() override {
        mEffect->killAll();
        for (int i = 0; i < 3; ++i) frame();
        gStripes = nullptr;
        mScene.reset();
        EffectGpuFixture::TearDown();
    }
    void frame() {
        mEffect->updateGroups();
        mTasks->updateFrame();
    }
    // Spawns one element of a kind shaped by the test, bound to the owner's matrix.
    template <typename RECORD_T, typename F>
    Vx::tEftBase* spawn(uint8_t kind, F shape) {
        auto& chain = *mChains.emplace_back(std::make_unique<Vx::cEftResChain>());
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(kind);
        shape(static_cast<RECORD_T&>(*record));
        chain.addRecord(std::move(record));
        Vx::cEftGroup* group = mEffect->spawn(&chain, Vx::cAttachmentRot(&mOwner, Vx::Vec3(), Vx::Vec3()));
        return group ? group->getElements().at(0) : nullptr;
    }
    void moveOwner(float x, float y, float z) { mOwner.r3 = Vx::Vec4(x, y, z, 1.0f); }
    int white(int x, int y) { return pixel(*mTarget, x, y)[0]; }
    int litPixels() {
        int lit = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                lit += pixel(*mTarget, x, y)[0] + pixel(*mTarget, x, y)[1] > 0 ? 1 : 0;
        return lit;
    }

    std::shared_ptr<Zarnik::CFileTexture> mScene;
    std::vector<std::unique_ptr<Vx::cEftResChain>> mChains;
    Vx::Matrix mOwner;
};

TEST_F(ScreenKindsGpu, EntriesFourteenSixteenAndSeventeenLinkEveryBlendVariant) {
    for (uint32_t entry : {14u, 16u, 17u}) {
        const auto& shader = mEffect->getShader(entry);
        ASSERT_NE(shader, nullptr) << entry;
        const auto& pixels = *shader->getPixelShader()->getData();
        ASSERT_EQ(pixels.getCount(), 6u) << entry;
        for (uint32_t variant = 0; variant < 6; ++variant) {
            const GLuint program = pixels.get(variant);
            ASSERT_NE(program, 0u) << entry << " " << variant;
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << entry << " " << variant;
        }
    }
    EXPECT_EQ(mEffect->getShader(15), nullptr);
}

TEST_F(ScreenKindsGpu, ARippleBendsTheSceneAroundItsCentreOnly) {
    moveOwner(0.0f, 0.0f, 100.0f);
    // Drawn with blend 0 so the disc shows the scene as read; radius 50: 16 pixels.
    auto ripple = [this](float amplitude, uint32_t flag) {
        return spawn<Vx::EFT_RIPPLE_T>(Vx::EFT_KIND_RIPPLE, [=](Vx::EFT_RIPPLE_T& p) {
            p.mBlend = 0;
            p.mLife = -1;
            p.mWidth[0] = p.mWidth[1] = 50.0f;
            p.mAmp = {amplitude, amplitude, amplitude, 0, 95};
            p.mFlag = flag;
        });
    };
    Vx::tEftBase* still = ripple(0.0f, 0);
    Vx::tEftBase* wavy = ripple(1.0f, 0);
    Vx::tEftBase* variant = ripple(1.0f, Vx::tEftRipple::kFlagStrongVariant);
    for (int i = 0; i < 2; ++i) frame();

    // Pixels of the disc that show another stripe than the scene has there.
    auto bent = [this]() {
        int differ = 0;
        int inside = 0;
        for (int y = 20; y < 44; ++y) {
            for (int x = 20; x < 44; ++x) {
                if ((x - 32) * (x - 32) + (y - 32) * (y - 32) > 12 * 12) continue;
                ++inside;
                const int scene = (x / 8) % 2 ? 255 : 0;
                differ += std::abs(white(x, y) - scene) > 128 ? 1 : 0;
            }
        }
        return differ * 100 / inside;
    };
    clearTarget();
    Vx::tEftBase::drawCallback(still);
    // Without a wave the disc maps the scene one to one.
    EXPECT_LE(bent(), 5);
    EXPECT_EQ(white(40, 32), 255);
    EXPECT_EQ(white(2, 2), 0);

    clearTarget();
    Vx::tEftBase::drawCallback(wavy);
    EXPECT_GE(bent(), 20);
    EXPECT_EQ(white(2, 2), 0);
    EXPECT_EQ(white(60, 32), 0);  // outside the rings the target is untouched

    // The second variant's entry is empty: nothing is drawn.
    clearTarget();
    Vx::tEftBase::drawCallback(variant);
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(ScreenKindsGpu, ASlashTrailRibbonCoversItsPath) {
    moveOwner(-50.0f, 0.0f, 100.0f);
    Vx::tEftBase* trail = spawn<Vx::EFT_ZANBBD_T>(Vx::EFT_KIND_ZANBBD, [](Vx::EFT_ZANBBD_T& p) {
        p.mFadeIn = 0;
        p.mLife = -1;
        p.mWidth[0] = p.mWidth[1] = 10.0f;
        p.mColorO[0] = p.mColorO[1] = 0xFFFFFFFFu;
    });
    // 5 units a frame for 21 frames: the last 16 frames' path runs from x -30 to 50.
    for (int i = 0; i <= 20; ++i) {
        moveOwner(-50.0f + 5.0f * static_cast<float>(i), 0.0f, 100.0f);
        frame();
    }
    clearTarget();
    Vx::tEftBase::drawCallback(trail);
    // Screen x = 32 + 0.32 x; the ribbon is 2 x 3.2 pixels high.
    for (int x = 24; x <= 46; ++x) EXPECT_GE(white(x, 32), 200) << x;
    EXPECT_GE(white(35, 30), 200);
    EXPECT_EQ(white(12, 32), 0);  // behind the tail
    EXPECT_EQ(white(54, 32), 0);  // ahead of the head
    EXPECT_EQ(white(35, 25), 0);  // beyond the half-width
}

TEST_F(ScreenKindsGpu, AnEffectFileOfTheFourKindsSpawnsAndDraws) {
    const std::string json =
        R"({"Group":[{}],"Effects":[)"
        R"({"mEftKind":"RIPPLE","mLife":"-1","mAmp":"1","mWidth":"50,50","mBlend":"0"},)"
        R"({"mEftKind":"BLUR","mTexBase":[{"mHash":"0"}],"mRgba":"0xFFFF0000","mFadeIn":"0","mLife":"-1"},)"
        R"({"mEftKind":"FXLINE","mDensity":"0.3","mColorI":"0xFFFFFFFF","mColorO":"0xFFFFFFFF","mFadeIn":"0",)"
        R"("mLife":"-1"},)"
        R"({"mEftKind":"ZANBBD","mFadeIn":"0","mLife":"-1","mColorO":"0xFFFFFFFF,0xFFFFFFFF"}],"Textures":[]})";
    Vx::cEftResChain fromJson;
    ASSERT_TRUE(fromJson.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    std::vector<uint8_t> image;
    ASSERT_TRUE(yoha::tools::writeEftRecords(fromJson, image));
    Vx::cEftResChain& chain = *mChains.emplace_back(std::make_unique<Vx::cEftResChain>());
    ASSERT_TRUE(chain.readBytes(image.data(), image.size()));

    moveOwner(-20.0f, 0.0f, 100.0f);
    Vx::cEftGroup* group = mEffect->spawn(&chain, Vx::cAttachmentRot(&mOwner, Vx::Vec3(), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    const std::vector<Vx::tEftBase*> elements = group->getElements();
    ASSERT_EQ(elements.size(), 4u);
    const uint8_t kinds[] = {Vx::EFT_KIND_RIPPLE, Vx::EFT_KIND_BLUR, Vx::EFT_KIND_FXLINE,
                             Vx::EFT_KIND_ZANBBD};
    for (int i = 0; i < 8; ++i) {
        moveOwner(-20.0f + 5.0f * static_cast<float>(i), 0.0f, 100.0f);
        frame();
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(elements[i]->getKind(), kinds[i]);
        clearTarget();
        Vx::tEftBase::drawCallback(elements[i]);
        EXPECT_GT(litPixels(), 20) << int(kinds[i]);
    }
    // The blur's flat quad covers the whole target in its colour.
    clearTarget();
    Vx::tEftBase::drawCallback(elements[1]);
    EXPECT_EQ(litPixels(), 64 * 64);
    EXPECT_EQ(pixel(*mTarget, 0, 63)[0], 255);
}

}  // namespace
