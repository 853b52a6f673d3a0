// Orbs and tornados drawn by their elements to a 64 x 64 target and read back, seen by a camera
// at the origin looking along +z with a 90 degree view: at distance d one unit across is 32 / d
// pixels.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "EffectGpuSupport.h"
#include "device/InputLayoutData.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "effect/TornadoShaders.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/tEftOrb.h"
#include "effect/tEftTornado.h"
#include "math/cAttachment.h"

namespace {

class OrbTornadoGpu : public yoha::test::EffectGpuFixture {
protected:
    // A record of a kind live from the first frame, opaque and added onto black.
    template <class T>
    T& add(uint8_t kind) {
        Vx::cEftResChain& chain = *mChains.emplace_back(std::make_unique<Vx::cEftResChain>());
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(kind);
        auto& p = static_cast<T&>(*record);
        p.mFadeIn = 0;
        p.mLife = -1;
        p.mFadeOut = 0;
        chain.addRecord(std::move(record));
        return p;
    }
    // A tornado 100 high from y = -50 at depth 150, radius 60 at its rims and 15 at its waist,
    // without flicker.
    Vx::EFT_TORNADO_T& addTornado() {
        Vx::EFT_TORNADO_T& p = add<Vx::EFT_TORNADO_T>(Vx::EFT_KIND_TORNADO);
        p.mRadius = 60.0f;
        p.mHeight = 100.0f;
        p.mFlickerAmplitude = 0.0f;
        return p;
    }
    // Spawns the last added record at a place, runs two frames and draws its element.
    Vx::tEftBase* spawnAndDraw(const Vx::cAttachmentRot& at) {
        Vx::cEftGroup* group = mEffect->spawn(mChains.back().get(), at);
        EXPECT_NE(group, nullptr);
        if (!group) return nullptr;
        for (int i = 0; i < 2; ++i) {
            mEffect->updateGroups();
            mTasks->updateFrame();
        }
        Vx::tEftBase* element = group->getElements().at(0);
        Vx::tEftBase::drawCallback(element);
        return element;
    }
    int red(int x, int y) { return pixel(*mTarget, x, y)[0]; }
    int litCount() {
        int lit = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) lit += red(x, y) > 100 ? 1 : 0;
        }
        return lit;
    }

    std::vector<std::unique_ptr<Vx::cEftResChain>> mChains;
};

const Vx::cAttachmentRot kOrbAhead{Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()};
const Vx::cAttachmentRot kTornadoAhead{Vx::Vec3(0.0f, -50.0f, 150.0f), Vx::Vec3()};

TEST_F(OrbTornadoGpu, AnOrbHemisphereCoversItsDiscAndNothingElse) {
    // Its rim of radius 50 at depth 100 faces the camera: a disc of 16 pixels.
    Vx::EFT_ORB_T& p = add<Vx::EFT_ORB_T>(Vx::EFT_KIND_ORB);
    p.mOrbRate = 50;
    p.mRadius[0] = p.mRadius[1] = 50.0f;
    p.mHeight[0] = p.mHeight[1] = 50.0f;
    clearTarget();
    spawnAndDraw(kOrbAhead);
    for (const auto& [x, y] : {std::pair{32, 32}, {44, 32}, {20, 32}, {32, 44}, {32, 20}, {41, 41}}) {
        EXPECT_GE(red(x, y), 230) << x << ", " << y;
    }
    for (const auto& [x, y] : {std::pair{51, 32}, {13, 32}, {32, 51}, {32, 13}, {46, 46}, {2, 2}}) {
        EXPECT_EQ(red(x, y), 0) << x << ", " << y;
    }

    // Through the mask-and-flow path (layout 2 with the screen-texture shader) it covers the
    // same disc.
    Vx::EFT_ORB_T& masked = add<Vx::EFT_ORB_T>(Vx::EFT_KIND_ORB);
    masked.mOrbRate = 50;
    masked.mRadius[0] = masked.mRadius[1] = 50.0f;
    masked.mHeight[0] = masked.mHeight[1] = 50.0f;
    masked.mTexBase.mHash = 11;
    masked.mTexMask.mHash = 11;
    clearTarget();
    spawnAndDraw(kOrbAhead);
    EXPECT_GE(red(32, 32), 230);
    EXPECT_GE(red(44, 32), 230);
    EXPECT_EQ(red(51, 32), 0);
}

TEST_F(OrbTornadoGpu, ATornadoStaysInsideItsRadiusAndHeightAndNarrowsAtItsWaist) {
    addTornado();
    clearTarget();
    auto* tornado = dynamic_cast<Vx::tEftTornado*>(spawnAndDraw(kTornadoAhead));
    ASSERT_NE(tornado, nullptr);
    // The nearest rim point stands at depth 90: 60 across and 50 up or down from the axis
    // reach at most 21.3 and 17.8 pixels from the centre.
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (red(x, y) <= 10) continue;
            ++lit;
            EXPECT_LE(std::abs(x - 32 + 0.5), 21.5) << x << ", " << y;
            EXPECT_LE(std::abs(y - 32 + 0.5), 18.0) << x << ", " << y;
        }
    }
    EXPECT_GT(lit, 200);
    // The waist (radius 15, about 3 pixels) is narrow; 40 up and down the funnel is about
    // twice as wide.
    EXPECT_GE(red(32, 32), 230);
    EXPECT_EQ(red(38, 32), 0);
    EXPECT_EQ(red(26, 32), 0);
    EXPECT_GE(red(37, 23), 230);
    EXPECT_GE(red(37, 41), 230);
    EXPECT_GE(red(27, 23), 230);

    // The constant buffer holds what the element filled, at its offsets.
    const auto& buffer = mEffect->getShaderConstantBuffer(Vx::tEftTornado::kShaderEntry);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->getByteSize(), 256u);
    const std::vector<uint8_t> bytes = yoha::test::readConstants(*buffer, sizeof(Vx::cbTornado));
    Vx::cbTornado read;
    std::memcpy(&read, bytes.data(), sizeof(read));
    EXPECT_FLOAT_EQ(read.mWaist, 15.0f);
    EXPECT_FLOAT_EQ(read.mRadius, 60.0f);
    EXPECT_FLOAT_EQ(read.mHeight, 100.0f);
    EXPECT_FLOAT_EQ(read.mWorld[13], -50.0f);
    EXPECT_FLOAT_EQ(read.mPhase, 1.0f);
}

TEST_F(OrbTornadoGpu, TheTornadoEntryCompilesForEveryBlendModeAndDraws) {
    ASSERT_NE(mEffect->getShader(Vx::tEftTornado::kShaderEntry), nullptr);
    EXPECT_EQ(Vx::tornadoShaders::pixelSources().size(), 6u);
    EXPECT_NO_THROW(Vx::tornadoShaders::create());
    EXPECT_EQ(Vx::tornadoShaders::formats().getStride(0, 0), sizeof(Vx::tEftTornado::VTX_T));
    for (uint8_t blend = 0; blend < 6; ++blend) {
        Vx::EFT_TORNADO_T& p = addTornado();
        p.mBlend = blend;
        // The textured variant of the pixel program: red base, white mask, flat flow.
        p.mTexBase.mHash = 10;
        clearTarget();
        spawnAndDraw(kTornadoAhead);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << int(blend);
        if (blend == 0 || blend == 2 || blend == 3) {
            EXPECT_GE(red(32, 32), 230) << int(blend);
            EXPECT_EQ(pixel(*mTarget, 32, 32)[1], 0) << int(blend);
        }
    }
}

TEST_F(OrbTornadoGpu, MeshesThatCannotBeBuiltDrawNothing) {
    const auto orbs = {std::tuple<uint8_t, uint8_t, uint8_t>{16, 1, 100}, {0, 16, 100}, {16, 16, 0}};
    for (const auto& [u, v, rate] : orbs) {
        Vx::EFT_ORB_T& p = add<Vx::EFT_ORB_T>(Vx::EFT_KIND_ORB);
        p.mSegmentU = u;
        p.mSegmentV = v;
        p.mOrbRate = rate;
        clearTarget();
        spawnAndDraw(kOrbAhead);
        EXPECT_EQ(litCount(), 0) << int(u) << " x " << int(v) << " at " << int(rate);
    }
    for (const auto& [circle, height] : {std::pair<uint8_t, uint8_t>{24, 1}, {24, 0}, {0, 24}}) {
        Vx::EFT_TORNADO_T& p = addTornado();
        p.mSegmentCircle = circle;
        p.mSegmentHeight = height;
        clearTarget();
        spawnAndDraw(kTornadoAhead);
        EXPECT_EQ(litCount(), 0) << int(circle) << " x " << int(height);
    }
}

}  // namespace
