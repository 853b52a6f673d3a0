/*
 * Renders particle elements into the fixture's 64 x 64 target, then compares read-back pixels and
 * constant-buffer bytes with expected values. Each test edits the record through the pointer
 * StillParticles keeps, spawns a group from its chain, and in the drawing tests runs updateGroups
 * before updateFrame so that particles exist when drawCallback draws the element. The fixture's
 * mEffect, mTasks and mTarget are shared by all steps, so the target is cleared before each
 * drawing that is judged. The last test also draws a hand-written quad, to judge the distortion
 * shader apart from the particle vertex writers.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "EffectGpuSupport.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftParticle.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::EffectGpuFixture;
using yoha::test::gEffectTextures;
using yoha::test::near;
using yoha::test::readConstants;
using yoha::test::Rgba;
using tEftParticleGpu = EffectGpuFixture;

// One still particle element, normal blend, 20 x 20 half-size quads, long lives.
struct StillParticles {
    // The three size keys are equal and both speed keys are zero, so the quad has the same place
    // and size in whichever frame it is drawn. A life of -1 keeps it from expiring.
    StillParticles() {
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_PARTICLE);
        // The raw pointer is taken before the record is moved into the chain. The chain then owns
        // the record, and later edits through param change what spawn reads.
        param = static_cast<Vx::EFT_PARTICLE_T*>(record.get());
        param->mBlend = 2;
        param->mParticle.mSpd = {0.0f, 0.0f, 0.0f, 2, 63};
        param->mParticle.mWidth = {20.0f, 20.0f, 20.0f, 2, 63};
        param->mParticle.mHeight = {20.0f, 20.0f, 20.0f, 2, 63};
        param->mParticle.mLife[0] = param->mParticle.mLife[1] = -1;
        chain.addRecord(std::move(record));
    }
    Vx::cEftResChain chain;
    // Not owned: it points at the record held by chain and is valid only as long as that chain.
    Vx::EFT_PARTICLE_T* param;
};

TEST_F(tEftParticleGpu, EachPathDrawsTheParticlesWithItsShaderAndVertices) {
    struct Case {
        const char* name;
        uint32_t base;
        uint8_t anmType;
        uint32_t mask;
        Vx::tEftParticle::EPath path;
        Rgba centre;
    };
    // With no texture the white vertex colour shows alone. Base 10 makes the centre red on the
    // three textured paths, and mask 11 must leave that red unchanged.
    const Case cases[] = {
        {"plain: no texture", 0, 0, 0, Vx::tEftParticle::PATH_PLAIN, {{255, 255, 255, 255}}},
        {"textured", 10, 0, 0, Vx::tEftParticle::PATH_TEXTURED, {{255, 0, 0, 255}}},
        {"frame blend", 10, 1, 0, Vx::tEftParticle::PATH_FRAME_BLEND, {{255, 0, 0, 255}}},
        {"mask and flow", 10, 0, 11, Vx::tEftParticle::PATH_MASK_FLOW, {{255, 0, 0, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StillParticles effect;
        effect.param->mTexBase.mHash = c.base;
        effect.param->mTexBase.mAnmType = c.anmType;
        effect.param->mTexBase.mAnmUFrame = 2;
        effect.param->mTexMask.mHash = c.mask;
        // Checked before anything is drawn, so a wrong choice of path stops here instead of
        // showing up later as an unexplained pixel.
        ASSERT_EQ(Vx::tEftParticle::choosePath(*effect.param), c.path);
        Vx::cEftGroup* group =
            mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()));
        auto* element = dynamic_cast<Vx::tEftParticle*>(group->getElements().at(0));
        ASSERT_NE(element, nullptr);
        mEffect->updateGroups();
        mTasks->updateFrame();
        ASSERT_EQ(element->getLiveCount(), 1u);

        clearTarget();
        Vx::tEftBase::drawCallback(element);
        // A half size of 20 at depth 100 is 20 * 32 / 100 = 6.4 pixels, so the quad spans about
        // 25.6 to 38.4. Pixel 32 lies inside it and pixel 2 far outside.
        EXPECT_TRUE(near(pixel(*mTarget, 32, 32), c.centre)) << pixel(*mTarget, 32, 32);
        EXPECT_TRUE(near(pixel(*mTarget, 2, 2), Rgba{{0, 0, 0, 0}})) << pixel(*mTarget, 2, 2);

        if (c.path == Vx::tEftParticle::PATH_FRAME_BLEND) {
            // cbParticleTexAnm as the GPU got it: the camera's matrix, intensity and contrast.
            const Vx::tEftParticle::CB_PARTICLE_TEXANM_T expected = Vx::tEftParticle::particleConstants(
                Vx::sCamera::get()->getCurrentMatrix(false), *effect.param);
            const std::vector<uint8_t> bytes =
                readConstants(*mEffect->getConstantBuffer(7), sizeof(expected));
            // A byte compare covers the whole structure, so a member the upload left out or
            // misplaced fails as well as a wrong value.
            EXPECT_EQ(std::memcmp(bytes.data(), &expected, sizeof(expected)), 0);
        }
        // Gone (task deleted, group left) before its effect is.
        group->kill();
        for (int i = 0; i < 3; ++i) {
            mEffect->updateGroups();
            mTasks->updateFrame();
        }
        // The next case spawns into the same mEffect, so each pass has to leave it with no groups.
        EXPECT_EQ(mEffect->getGroupCount(), 0u);
    }
}

TEST_F(tEftParticleGpu, ManyParticlesGoOutInOneDrawAndFadedOnesAreLeftOut) {
    StillParticles effect;
    // One generation of two: the emission lasts a single frame, so the live count stays exactly 2
    // for the checks below.
    effect.param->mGenNum = 2;
    effect.param->mGenLife = 1;
    effect.param->mEmitter.mStartDist = 0.0f;
    effect.param->mParticle.mWidth = {8.0f, 8.0f, 8.0f, 2, 63};
    effect.param->mParticle.mHeight = {8.0f, 8.0f, 8.0f, 2, 63};
    // Two particles thrown left and right by the direction X (way 0) and a start distance.
    effect.param->mEmitter.mGeomWay = 0x00;
    // Replaces the 0 set above. Both particles land at x = 50 and depth 100, which is pixel 32 +
    // 50 * 0.32 = 48, and the half size of 8 reaches about 2.6 pixels to each side. Pixel 16 is
    // the mirrored place at x = -50.
    effect.param->mEmitter.mStartDist = 50.0f;
    Vx::cEftGroup* group =
        mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()));
    auto* element = dynamic_cast<Vx::tEftParticle*>(group->getElements().at(0));
    mEffect->updateGroups();
    mTasks->updateFrame();
    ASSERT_EQ(element->getLiveCount(), 2u);
    // Both stand at x = 50, one quad over the other: the pixel right of centre is lit, the
    // left one is not.
    const Vx::cPerformanceCounterBase& drawTime = mTasks->getTotInfo(element->getList()).mDraw;
    // Read just before the draw, so the check is on the increase and does not depend on earlier
    // draws in the same list.
    const uint16_t drawsBefore = drawTime.getCallCount();
    clearTarget();
    Vx::tEftBase::drawCallback(element);
    // Each drawing is timed into the draw counter of the element's task list.
    EXPECT_EQ(drawTime.getCallCount(), drawsBefore + 1);
    EXPECT_GT(drawTime.getTotal(), 0.0f);
    EXPECT_TRUE(near(pixel(*mTarget, 48, 32), Rgba{{255, 255, 255, 255}})) << pixel(*mTarget, 48, 32);
    EXPECT_TRUE(near(pixel(*mTarget, 16, 32), Rgba{{0, 0, 0, 0}})) << pixel(*mTarget, 16, 32);

    // A colour whose alpha is 0 costs no vertices and draws nothing.
    for (Vx::cEftPrimBase* prim : element->getLivePrims())
        static_cast<Vx::cEftParticlePrim*>(prim)->mColor = 0x00FFFFFFu;
    // The colours were changed behind the element's back. Without this call the writer would go on
    // using what the last update kept of each particle, and the quads would still be drawn.
    element->touchPrims();
    clearTarget();
    Vx::tEftBase::drawCallback(element);
    EXPECT_TRUE(near(pixel(*mTarget, 48, 32), Rgba{{0, 0, 0, 0}})) << pixel(*mTarget, 48, 32);
}

TEST_F(tEftParticleGpu, TheDirectionalDistortionReadsTheSceneThroughItsConstants) {
    ASSERT_NE(mEffect->getShader(12), nullptr);
    // cbDirDist's bytes: the matrix, the view direction, the angle in radians, the pair.
    const Vx::Matrix view = Vx::sCamera::get()->getCurrentMatrix(false);
    // The angle goes in as degrees and is stored in radians: 90 * pi / 180 = 1.5707964.
    const Vx::tEftBase::CB_DIR_DIST_T values =
        Vx::tEftBase::dirDistConstants(view, Vx::Vec3(0.0f, 0.0f, 1.0f), 90.0f, 0.25f, 3.0f);
    EXPECT_FLOAT_EQ(values.mView[0], view.r0.x);
    // The matrix is stored row after row, so index 13 is 4 * 3 + 1, the y of the fourth row.
    EXPECT_FLOAT_EQ(values.mView[13], view.r3.y);
    EXPECT_FLOAT_EQ(values.mDirection[2], 1.0f);
    EXPECT_NEAR(values.mAngle, 1.5707964f, 1e-6f);
    EXPECT_FLOAT_EQ(values.mExtra[0], 0.25f);
    EXPECT_FLOAT_EQ(values.mExtra[1], 3.0f);

    // An element binding it: the buffer the GPU holds is those bytes.
    StillParticles effect;
    Vx::cEftGroup* group =
        mEffect->spawn(&effect.chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()));
    Vx::tEftBase* element = group->getElements().at(0);
    clearTarget();
    element->setDirectionalParams(90.0f, 0.25f, 3.0f);
    // setDirectionalParams is given only the angle and the pair, so equal bytes also show that it
    // fills in the camera's matrix and the +z view direction.
    const std::vector<uint8_t> bytes = readConstants(*mEffect->getConstantBuffer(2), sizeof(values));
    EXPECT_EQ(std::memcmp(bytes.data(), &values, sizeof(values)), 0);

    // A flat bend (mid grey) reads the scene where the vertex stands: a green scene stays
    // green across a quad that fills the view.
    gEffectTextures[2]->bindPs(0);
    gEffectTextures[3]->bindPs(1);
    struct VERTEX_A {
        float pos[3];
        uint8_t rgba[4];
        float screen[2];
        float uv[2];
        float extra[4];
    };
    // 12 + 4 + 8 + 8 + 16 bytes. The structure is laid straight over the ring's memory, so padding
    // or a new member would shift each vertex after the first.
    static_assert(sizeof(VERTEX_A) == 48);
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    auto* v = static_cast<VERTEX_A*>(Zarnik::allocVertices(*mEffect->getFormatA(), 0, 6));
    for (int i = 0; i < 6; ++i) {
        // At depth 100 the view reaches 100 units to each side, so corners at 200 overfill it. The
        // screen pair maps -1..1 to 0..1 with y flipped: the corner (-1, 1) becomes (0, 0).
        v[i] = {{corners[i][0] * 200.0f, corners[i][1] * 200.0f, 100.0f},
                {255, 255, 255, 255},
                {(corners[i][0] + 1.0f) * 0.5f, (1.0f - corners[i][1]) * 0.5f},
                {0.5f, 0.5f},
                {0, 0, 0, 0}};
    }
    // The vertices were written through mapped memory, so the ring is unmapped before the draw
    // call reads from it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    Zarnik::draw(6, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    EXPECT_TRUE(near(pixel(*mTarget, 32, 32), Rgba{{0, 255, 0, 255}}, 3)) << pixel(*mTarget, 32, 32);
    // A pixel near the edge besides the centre one shows that the quad fills the view and that the
    // scene is read there too.
    EXPECT_TRUE(near(pixel(*mTarget, 5, 60), Rgba{{0, 255, 0, 255}}, 3)) << pixel(*mTarget, 5, 60);
}

}  // namespace
