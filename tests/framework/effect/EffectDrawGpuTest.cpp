// Rings and slash trails drawn by their elements to a small target and read back. No camera
// is active, so the view-projection is the identity and positions are clip coordinates: a ring
// of radius 0.5 spans half the 64 x 64 target.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../../device/GpuFixture.h"
#include "../graphics/GraphicsManagers.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftRing.h"
#include "effect/tEftZanplu.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "math/cAttachment.h"
#include "support/TempDir.h"
#include "system/APP_SETUP_T.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// All four texels have the same colour, so the sample does not depend on texture coordinates or
// filtering.
std::shared_ptr<Zarnik::CFileTexture> solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    tools::TEXTURE_DESC_T desc;
    desc.width = 2;
    desc.height = 2;
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4; ++i) texels.insert(texels.end(), {r, g, b, a});
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 0, 0, 0,
                                                  0);
}

std::shared_ptr<Zarnik::CFileTexture> gWhite;
// Ignores which texture is asked for, so a record may name any hash and still sample white. The
// texture lives in a global because this plain function has no object to take it from.
const Zarnik::CViewBase* whiteView(int32_t) {
    return gWhite.get();
}

template <class T>
T readBuffer(const Zarnik::CConstantBuffer& buffer) {
    // Copies the buffer's contents back from the GPU, so a test sees what the draw really
    // uploaded. T must have the buffer's layout and be no larger than it; the bytes are taken as
    // they are.
    T out;
    glGetNamedBufferSubData(buffer.getBuffer(), 0, sizeof(T), &out);
    return out;
}

// Sets up just enough of the engine to spawn effects, advance them and draw single elements by
// hand. A test spawns a group, calls frame() until the element is ready, clears the target, calls
// the draw callback and reads pixels. No render pass draws the elements; each draw seen here is
// one the test asked for.
class EffectDrawGpu : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = false;
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::createGraphics(64 | (64u << 16));
        mTasks = std::make_unique<Vx::sTask>(1);
        mEffect = std::make_unique<Vx::sEffect>();
        // The white texture must exist before effects can ask for a view, and creating it needs
        // the graphics set up above.
        gWhite = solidTexture(255, 255, 255, 255);
        mEffect->getTextureView = &whiteView;
        mTarget = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
        clear();
    }
    void TearDown() override {
        // Kills the groups and runs some frames while the effect and task managers still exist, so
        // the elements can finish. The GPU objects are then dropped before the graphics managers
        // and before the base class ends its part.
        mEffect->killAll();
        for (int i = 0; i < 4; ++i) frame();
        mEffect.reset();
        mTasks.reset();
        gWhite.reset();
        mTarget.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        GpuFixture::TearDown();
    }
    // Also binds the target, so a draw that follows goes there. The clear colour has alpha 0,
    // which lets a test tell an untouched pixel from a black one that was drawn.
    void clear() {
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float black[4] = {0, 0, 0, 0};
        Zarnik::clearRenderTarget(black);
    }
    void frame() {
        // The groups are updated first and the task frame follows, so work the update hands to the
        // tasks belongs to the same frame.
        mEffect->updateGroups();
        mTasks->updateFrame();
    }
    Rgba at(int x, int y) { return pixel(*mTarget, x, y); }

    // A ring of radius 0.3 to 0.7, opaque white in every row, playing for 100 frames.
    static Vx::EftParamPtr ringRecord() {
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_RING);
        auto& p = static_cast<Vx::EFT_RING_T&>(*record);
        p.mFadeIn = 0;
        p.mLife = 100;
        p.mFadeOut = 0;
        p.mBlend = 0;
        p.mWidthI = {0.3f, 0.3f, 0, 95};
        p.mWidthO = {0.7f, 0.7f, 0, 95};
        p.mRgbaI[0] = p.mRgbaI[1] = p.mRgbaO[0] = p.mRgbaO[1] = 0xFFFFFFFFu;
        return record;
    }

    bool mToolMode = false;
    // The working folder while the fixture lives: the logger writes its file there.
    yoha::test::TempDir mWorkDir{true};
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sEffect> mEffect;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

// A flat ring lies in its attachment's x-z plane; turned 90 degrees about x it faces the view.
// Everything stands at depth 0.5, clear of the near plane.
const Vx::cAttachmentRot kFacing{Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3(90.0f, 0.0f, 0.0f)};

TEST_F(EffectDrawGpu, AFlatRingSeenFromAboveLightsAnAnnulus) {
    Vx::cEftResChain chain;
    chain.setHeader();
    chain.addRecord(ringRecord());
    Vx::cEftGroup* group = mEffect->spawn(&chain, kFacing);
    ASSERT_NE(group, nullptr);
    for (int i = 0; i < 3; ++i) frame();
    // Calls the element's draw callback directly on the only element of the group, into the target
    // bound by SetUp.
    Vx::tEftBase::drawCallback(group->getElements().at(0));
    const Rgba black{0, 0, 0, 0};
    const Rgba white{255, 255, 255, 255};
    // The hole, the band at radius 0.5 across and down, and the outside.
    const struct {
        // One clip unit is 32 pixels, so the band from 0.3 to 0.7 covers 9.6 to 22.4 pixels from
        // the centre at 32. Pixels 16 away lie inside it, and x = 61, 29 away, lies beyond it.
        int x, y;
        Rgba color;
    } cases[] = {{32, 32, black}, {48, 32, white}, {16, 32, white}, {32, 16, white},
                 {32, 48, white}, {61, 32, black}, {2, 2, black}};
    for (const auto& c : cases)
        EXPECT_TRUE(near(at(c.x, c.y), c.color)) << c.x << ", " << c.y << ": " << at(c.x, c.y);
}

TEST_F(EffectDrawGpu, EveryRingEntryDrawsWithItsConstantBuffer) {
    // In this table flat rings take even entries and standing ones odd. A base texture moves the
    // pair from 2 and 3 to 4 and 5, a mask or the polar flag leads to 6 or 7, the base hashes 1
    // and 2 select 8 and 9, and distortion takes 10 and 11.
    const struct {
        uint32_t flags;
        uint32_t base, mask;
        int32_t entry;
    } cases[] = {
        {0, 0, 0, 2},
        {Vx::EFT_RING_F_STANDING, 0, 0, 3},
        {0, 0x1234, 0, 4},
        {Vx::EFT_RING_F_STANDING, 0x1234, 0, 5},
        {0, 0x1234, 0x55, 6},
        {Vx::EFT_RING_F_STANDING | Vx::EFT_RING_F_POLAR, 0x1234, 0, 7},
        {0, 1, 0, 8},
        {Vx::EFT_RING_F_STANDING, 2, 0, 9},
        {Vx::EFT_RING_F_DISTORTION, 0x1234, 0, 10},
        {Vx::EFT_RING_F_DISTORTION | Vx::EFT_RING_F_STANDING, 0x1234, 0, 11},
    };
    for (const auto& c : cases) {
        ASSERT_NE(mEffect->getShader(static_cast<uint32_t>(c.entry)), nullptr) << c.entry;
        Vx::cEftResChain chain;
        chain.setHeader();
        Vx::EftParamPtr record = ringRecord();
        auto& p = static_cast<Vx::EFT_RING_T&>(*record);
        p.mFlag = c.flags;
        p.mTexBase.mHash = c.base;
        p.mTexMask.mHash = c.mask;
        // Checks the choice of entry on the record itself, so a wrong choice is reported as such
        // and not as a wrong picture.
        ASSERT_EQ(Vx::tEftRing::shaderEntry(p), c.entry);
        chain.addRecord(std::move(record));
        // A standing ring takes the camera's frame, which faces the view already.
        const bool standing = (c.flags & Vx::EFT_RING_F_STANDING) != 0;
        Vx::cEftGroup* group = mEffect->spawn(
            &chain, standing ? Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3()) : kFacing);
        ASSERT_NE(group, nullptr);
        frame();
        frame();
        auto* ring = static_cast<Vx::tEftRing*>(group->getElements().at(0));
        // Removes the previous entry's ring; otherwise its white pixels could make a draw that did
        // nothing pass.
        clear();
        Vx::tEftBase::drawCallback(ring);
        const Rgba band = at(48, 32);
        // The entries run different shaders, so only a lower bound is asked of the band, while the
        // hole must be left entirely untouched.
        EXPECT_GT(band[0], 200) << "entry " << c.entry << " " << band;
        EXPECT_GT(band[3], 200) << "entry " << c.entry << " " << band;
        EXPECT_EQ(at(32, 32)[3], 0) << "entry " << c.entry;

        Vx::tEftRing::VIEW_T view;
        // The view must have the size of the 64 x 64 target. The constants are compared byte for
        // byte with those of the draw, so any difference in the view would show.
        view.mRenderWidth = 64.0f;
        view.mRenderHeight = 64.0f;
        Vx::cbRing expected;
        ring->fillConstants(expected, c.entry, view);
        const auto got =
            readBuffer<Vx::cbRing>(*mEffect->getShaderConstantBuffer(static_cast<uint32_t>(c.entry)));
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof(expected)), 0) << "entry " << c.entry;
        // Ends this ring and gives it frames to go before the next entry spawns its own.
        mEffect->killAll();
        for (int i = 0; i < 3; ++i) frame();
    }
}

// The trail's owner: two points 0.2 apart up and down a blade that moves across the view.
struct Blade {
    // The points hold the address of this object's matrix, so a later moveTo() moves them without
    // creating them again. A copy of the blade would not take them along.
    std::vector<Vx::cEftZanpluPrim> points() const {
        return {Vx::cEftZanpluPrim(Vx::cAttachment(&matrix, Vx::Vec3(0.0f, -0.2f, 0.0f)), Vx::Vec3(), 0, 0),
                Vx::cEftZanpluPrim(Vx::cAttachment(&matrix, Vx::Vec3(0.0f, 0.2f, 0.0f)), Vx::Vec3(), 0, 0)};
    }
    // Only the translation row is set. The blade keeps its upright direction and the depth of 0.5
    // that the flat rings use.
    void moveTo(float x) { matrix.r3 = Vx::Vec4(x, 0.0f, 0.5f, 1.0f); }
    Vx::Matrix matrix;
};

// Finds the trail by kind, so the tests need not rely on the order of elements in a group that
// also has a ring.
Vx::tEftZanplu* trailOf(Vx::cEftGroup* group) {
    for (Vx::tEftBase* element : group->getElements()) {
        if (element->getKind() == Vx::EFT_KIND_ZANPLU) return static_cast<Vx::tEftZanplu*>(element);
    }
    return nullptr;
}

TEST_F(EffectDrawGpu, ABladeLeavesABandBehindItAndARingAroundIt) {
    Blade blade;
    blade.moveTo(-0.6f);
    Vx::cEftResChain chain;
    chain.setHeader();
    Vx::EftParamPtr trailRecord = Vx::createEftParam(Vx::EFT_KIND_ZANPLU);
    auto& t = static_cast<Vx::EFT_ZANPLU_T&>(*trailRecord);
    t.mFadeIn = 0;
    t.mLife = 100;
    t.mFadeOut = 0;
    t.mBlend = 0;
    // Colours are packed with alpha in the top byte, followed by red, green and blue, so this is
    // opaque red and 0xFF00FF00 below is opaque green.
    t.mColor[0][0] = t.mColor[0][1] = t.mColor[1][0] = t.mColor[1][1] = 0xFFFF0000u;
    chain.addRecord(std::move(trailRecord));
    Vx::EftParamPtr ring = ringRecord();
    auto& r = static_cast<Vx::EFT_RING_T&>(*ring);
    r.mWidthI = {0.1f, 0.1f, 0, 95};
    r.mWidthO = {0.15f, 0.15f, 0, 95};
    r.mRgbaI[0] = r.mRgbaI[1] = r.mRgbaC[0] = r.mRgbaC[1] = r.mRgbaO[0] = r.mRgbaO[1] = 0xFF00FF00u;
    chain.addRecord(std::move(ring));
    // Attached to the blade's matrix, so the ring follows each move; the 90 degrees about x turn
    // it to face the view.
    Vx::cEftGroup* group =
        mEffect->spawn(&chain, Vx::cAttachmentRot(&blade.matrix, Vx::Vec3(), Vx::Vec3(90.0f, 0.0f, 0.0f)));
    ASSERT_NE(group, nullptr);
    Vx::tEftZanplu* trail = trailOf(group);
    ASSERT_NE(trail, nullptr);
    // The points are given before the first frame, so the history is filled from the start of the
    // movement.
    trail->createPrims(blade.points());

    // 60 frames from -0.6 to +0.58; the 17 points of history cover the last 16 moves.
    for (int i = 0; i < 60; ++i) {
        blade.moveTo(-0.6f + 0.02f * static_cast<float>(i));
        frame();
    }
    clear();
    for (Vx::tEftBase* element : group->getElements()) Vx::tEftBase::drawCallback(element);
    // The blade ends at clip x 0.58 (pixel 50.6); the band reaches back to 0.26 (pixel 40.3)
    // and 0.2 up and down; the ring lies 0.1 to 0.15 around the blade.
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba black{0, 0, 0, 0};
    // A pixel's clip position is (x + 0.5) / 32 - 1. Pixel 44 gives 0.39, inside the band and 0.19
    // from the blade, so outside the ring. Pixel 54 gives 0.70, 0.12 ahead of the blade and on the
    // ring. At (50, 28) ring and band overlap, and green is expected.
    const struct {
        int x, y;
        Rgba color;
        const char* what;
    } cases[] = {
        {44, 32, red, "the band behind the blade"},
        {44, 28, red, "the band's width"},
        {42, 36, red, "the band's width"},
        {44, 20, black, "above the band"},
        {36, 32, black, "past the band's 16 frames"},
        {58, 32, black, "ahead of the blade"},
        {50, 28, green, "the ring above the blade"},
        {54, 32, green, "the ring ahead of the blade"},
        {50, 36, green, "the ring below the blade"},
    };
    for (const auto& c : cases) EXPECT_TRUE(near(at(c.x, c.y), c.color)) << c.what << ": " << at(c.x, c.y);
}

TEST_F(EffectDrawGpu, TheDistortionModeDrawsThroughEntryTwelve) {
    // A stand-in for entry 12: places format A vertices with cbDirDist's matrix and writes
    // the vertex colour with the texture coordinates in blue.
    const char* vertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 7) in vec4 inTex1;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[6]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
void main() {
    gl_Position = inPosition.x * gBuffer0[0] + inPosition.y * gBuffer0[1] + inPosition.z * gBuffer0[2] + gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
}
)";
    const char* pixel = R"(#version 450 core
layout(location = 0) in vec4 vColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = vColor; }
)";
    mEffect->setShader(12, Zarnik::createShaderFromGlsl(vertex, "", std::vector<std::string>(6, pixel),
                                                        mEffect->getFormatA()));
    Blade blade;
    Vx::cEftResChain chain;
    chain.setHeader();
    Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_ZANPLU);
    auto& t = static_cast<Vx::EFT_ZANPLU_T&>(*record);
    t.mFlag = Vx::EFT_ZANPLU_F_DISTORTION;
    t.mTexBase.mHash = 0x77;
    t.mTexBase.mRot = 90;
    t.mBlend = 0;
    t.mColor[1][0] = t.mColor[1][1] = 0xFFFFFFFFu;
    chain.addRecord(std::move(record));
    Vx::cEftGroup* group = mEffect->spawn(&chain, Vx::cAttachmentRot());
    Vx::tEftZanplu* trail = trailOf(group);
    ASSERT_TRUE(trail->isDistortion());
    ASSERT_TRUE(trail->usesScreenCopy());
    trail->createPrims(blade.points());
    // The blade goes from -0.5 to 0.37. Sixteen moves of 0.03 reach back to about -0.11, so pixel
    // 36, at clip 0.14, lies within the band.
    for (int i = 0; i < 30; ++i) {
        blade.moveTo(-0.5f + 0.03f * static_cast<float>(i));
        frame();
    }
    clear();
    Vx::tEftBase::drawCallback(trail);
    EXPECT_TRUE(near(at(36, 32), Rgba{255, 255, 255, 255})) << at(36, 32);
    const auto dir = readBuffer<Vx::tEftBase::CB_DIR_DIST_T>(*mEffect->getConstantBuffer(2));
    // With no active camera the matrix is the identity, so its first and last elements are 1. The
    // record's rotation of 90 degrees arrives in radians, as half of pi.
    EXPECT_FLOAT_EQ(dir.mView[0], 1.0f);
    EXPECT_FLOAT_EQ(dir.mView[15], 1.0f);
    EXPECT_NEAR(dir.mAngle, 1.5707964f, 1e-6f);

    // Without the entry the draw is skipped.
    mEffect->setShader(12, nullptr);
    // Wipes the white band drawn above; only then does an empty pixel prove that the second call
    // drew nothing.
    clear();
    Vx::tEftBase::drawCallback(trail);
    EXPECT_EQ(at(36, 32), (Rgba{0, 0, 0, 0}));
}

}  // namespace
