// The stage-object material programs on the GPU: every program links in every blend mode, and a
// constant-material surface in blend mode 3 adds onto what is there.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../../device/GpuFixture.h"
#include "../../framework/graphics/GraphicsManagers.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/cScopedMapCB.h"
#include "stage/iBoMaterial.h"
#include "system/sLogger.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// Keeps one 32 by 32 render target bound, without a depth target, and the shared programs of the
// three material classes loaded for each test. A test applies a material, binds the scene block,
// draws and reads pixels back from mTarget.
class BoMaterialGpu : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::initGraphics(kSize, kSize);
        cBoMaterialConstant::setupShared();
        iBoMaterialRiver::setupShared();
        cBoMaterialWaterfall::setupShared();
        mTarget = Zarnik::createRenderTarget(kSize, kSize, 0, 0, 1, 1);
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        // A scene block whose view-projection is the identity and whose fog does nothing.
        mScene = Zarnik::createConstantBuffer(1088);
        Vx::cScopedMapCB<float> scene(*mScene, 0);
        std::memset(scene.get(), 0, 1088);
        // Indices 0, 5, 10 and 15 are the diagonal of the first 4x4 matrix; the other floats of
        // the 272 stay zero from the memset.
        for (int i = 0; i < 4; ++i) scene.get()[i * 5] = 1.0f;
    }
    void TearDown() override {
        // Teardown runs against the setup order: shared programs, buffer and target go while the
        // graphics managers still exist, and the logger outlives them all.
        cBoMaterialConstant::releaseShared();
        iBoMaterialRiver::releaseShared();
        cBoMaterialWaterfall::releaseShared();
        mScene.reset();
        mTarget.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    static constexpr int32_t kSize = 32;
    std::unique_ptr<Vx::sLogger> mLogger;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
    std::shared_ptr<Zarnik::CConstantBuffer> mScene;
};

TEST_F(BoMaterialGpu, EveryProgramLinksInEveryBlendMode) {
    // The table holds addresses of the classes' own shared pointers, so it takes no ownership and
    // sees whatever setupShared left there.
    const std::shared_ptr<Zarnik::CShader>* programs[] = {
        &cBoMaterialConstant::getSharedShader(), &iBoMaterialRiver::getSharedShader(0),
        &iBoMaterialRiver::getSharedShader(1),   &iBoMaterialRiver::getSharedShader(2),
        &iBoMaterialRiver::getSharedShader(3),   &cBoMaterialWaterfall::getSharedShader(),
    };
    for (size_t i = 0; i < std::size(programs); ++i) {
        // A null program would be dereferenced by the loop below, so this check ends the test
        // instead of only recording a failure.
        ASSERT_NE(*programs[i], nullptr) << i;
        for (int32_t mode = 0; mode <= 13; ++mode)
            EXPECT_NO_THROW((*programs[i])->apply(mode, 15)) << "program " << i << " mode " << mode;
    }
}

TEST_F(BoMaterialGpu, AnAdditiveConstantSurfaceAddsOntoTheTarget) {
    const float clear[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    Zarnik::clearRenderTarget(clear);
    cBoMaterialConstant material;
    material.mBlend = 3;
    material.mCullMode = 0;
    material.mColor = Vx::ColorF(0.25f, 0.5f, 0.0f, 1.0f);
    ASSERT_TRUE(material.apply());
    mScene->bind(0);
    // A quad over the middle half of the target.
    struct VERTEX_T {
        float x, y, z;
        uint32_t color;
    };
    // With the identity view-projection, -0.5 to 0.5 covers pixels 8 to 24 of 32, so (16, 16) lies
    // inside the quad and (1, 1) outside.
    const VERTEX_T a{-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu}, b{0.5f, -0.5f, 0.5f, 0xFFFFFFFFu},
        c{0.5f, 0.5f, 0.5f, 0xFFFFFFFFu}, d{-0.5f, 0.5f, 0.5f, 0xFFFFFFFFu};
    const VERTEX_T vertices[6] = {a, b, c, a, c, d};
    void* room = Zarnik::allocVertices(4, 6);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, vertices, sizeof(vertices));
    // The copied vertices have to be released from the mapping before the draw reads them.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(6, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    // Target plus material colour per channel: 0.25 + 0.25 = 0.5 gives 128, 0.25 + 0.5 = 0.75
    // gives 191, and 0.25 + 0 stays 64.
    const Rgba middle = pixel(*mTarget, kSize / 2, kSize / 2);
    EXPECT_TRUE(near(middle, Rgba{{128, 191, 64, 255}}, 3)) << middle;
    EXPECT_TRUE(near(pixel(*mTarget, 1, 1), Rgba{{64, 64, 64, 255}}, 2)) << pixel(*mTarget, 1, 1);
}

}  // namespace
