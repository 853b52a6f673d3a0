// The sea on Mesa offscreen: its program builds from the packed image, one frame draws the
// grid, and the block the draw filled reads back as the sea's values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/ShaderFile.h"
#include "graphics/tCamera.h"
#include "stage/tBgTest.h"
#include "stage/tSea.h"

namespace yoha::test {
namespace {

constexpr uint32_t kClear = 0xFF0000FFu;  // blue

class tSeaGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mRenderer->mClearColor = kClear;
    }
};

TEST_F(tSeaGpu, OneFrameDrawsTheSeaBelowTheHorizon) {
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3(0.0f, 300.0f, -1500.0f);
    camera.mTarget = Vx::Vec3(0.0f, 0.0f, 25000.0f);
    camera.updateMatrices();
    addAmbientAndSun(Vx::ColorF(0.3f, 0.3f, 0.3f, 1.0f), Vx::Vec3(0.3f, -1.0f, 0.2f),
                     Vx::ColorF(1.0f, 0.9f, 0.8f, 1.0f));
    tSea sea(nullptr);
    sea.mShader = Vx::ShaderFile::load(tBgTest::kSeaShader, &tSea::getVertexFormats());
    ASSERT_NE(sea.mShader, nullptr);
    sea.mDiffuse = Vx::Vec3(0.2f, 0.4f, 0.6f);
    sea.mFlickerCycle = 150.0f;
    sea.draw();
    ASSERT_EQ(mRenderer->getDrawList(tSea::kDrawLayer).getCount(), 1u);
    mRenderer->render();
    EXPECT_GT(coveredPixels(), 64 * 64 / 4);

    float block[12] = {};
    glGetNamedBufferSubData(sea.getConstants()->getBuffer(), 0, tSea::kConstantBytes, block);
    float expected[12] = {};
    sea.fillConstants(expected);
    for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(block[i], expected[i]) << "float " << i;

    // 600 frames of scrolling with the camera moving on in depth; every hundredth is drawn and
    // still shows the sea.
    for (int frame = 1; frame <= 600; ++frame) {
        sea.updateA();
        camera.mPosition.z += 100.0f;
        camera.mTarget.z += 100.0f;
        camera.updateMatrices();
        if (frame % 100 != 0) continue;
        sea.draw();
        mRenderer->render();
        EXPECT_GT(coveredPixels(), 64 * 64 / 4) << "frame " << frame;
    }
    EXPECT_GT(sea.mFlickerPhase, 0.0f);
}

}  // namespace
}  // namespace yoha::test
