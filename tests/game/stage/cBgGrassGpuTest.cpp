// Grass and weather on Mesa offscreen: every stage program builds, a field of each blade kind
// covers pixels, rain streaks show, and one GPU snow step keeps its flakes inside the box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "graphics/ShaderFile.h"
#include "graphics/cResourceGrass.h"
#include "graphics/tCamera.h"
#include "grass/cGrassWriter.h"
#include "stage/cBgGrass.h"
#include "stage/tWRRain.h"
#include "stage/tWRSnow.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr uint32_t kClear = 0xFF0000FFu;  // blue

class cBgGrassGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mRenderer->mClearColor = kClear;
    }
    void TearDown() override {
        // The snow and grass shaders are shared through static functions and outlive the objects
        // that use them, so they are released here, before the base fixture takes down what it set
        // up.
        tWRSnow::releaseShared();
        cBgGrass::releaseShaders();
        ModelShaderGpuFixture::TearDown();
    }
};

TEST_F(cBgGrassGpu, EveryStageProgramBuilds) {
    cBgGrass::createShaders();
    tWRSnow::setupShared();
    for (uint8_t row = 0; row < cBgGrass::kShaderCount; ++row)
        EXPECT_NE(cBgGrass::getShader(row), nullptr) << cBgGrass::kShaderRows[row].mPath;
    for (uint8_t i = 0; i < tWRSnow::SHADER_COUNT; ++i)
        EXPECT_NE(tWRSnow::getSharedShader(i), nullptr) << tWRSnow::kShaderPaths[i];
    // The rain program is not part of the two tables above; it is loaded from its own path with
    // its own vertex formats.
    EXPECT_NE(Vx::ShaderFile::load(tWRRain::kShaderPath, &tWRRain::getVertexFormats()), nullptr);
}

TEST_F(cBgGrassGpu, AFieldOfEachBladeKindCoversPixels) {
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(200.0f, 180.0f, -250.0f);
    camera.mTarget = Vec3(200.0f, 0.0f, 200.0f);
    camera.updateMatrices();
    cBgGrass::createShaders();
    // Each kind once, the shadow rows and the others taking turns.
    for (uint8_t kind = 0; kind <= 4; ++kind) {
        // Kinds 0, 2 and 4 go without shadow and kinds 1 and 3 with it, so both sets of shader
        // rows are drawn.
        const uint8_t shadow = kind % 2;
        // 4 by 4 cells of 16 blades are 256, the number the draw count is checked against.
        tools::GRASS_DESC_T desc = tools::makeGrassField(4, 4, 16);
        desc.geometry = kind;
        desc.shadowReceive = shadow;
        const std::vector<uint8_t> bytes = tools::writeGrass(desc);
        Vx::cResourceGrass resource(bytes.data(), bytes.size(), "Grass00.grs");
        cBgGrass grass(&resource);
        grass.buildCells();
        grass.update();
        // One entry per pass also shows that the entry of the kind before is gone by now.
        ASSERT_EQ(mRenderer->getDrawList(cBgGrass::kDrawLayer).getCount(), 1u);
        mRenderer->render();
        EXPECT_EQ(grass.getDrawCount(), 256u);
        EXPECT_GT(coveredPixels(), 200) << "kind " << int{kind} << " shadow " << int{shadow};
    }
}

TEST_F(cBgGrassGpu, ARainFrameDrawsStreaks) {
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0.0f, 100.0f, -400.0f);
    camera.mTarget = Vec3(0.0f, 50.0f, 0.0f);
    camera.updateMatrices();
    tWRRain rain;
    rain.start();
    ASSERT_NE(rain.getShader(), nullptr);
    // A fixed seed keeps the random streaks repeatable, which the pixel count relies on.
    rain.seedRandom(7);
    rain.mIntensity = 1.0f;
    // Both ends of the range are opaque white, so whatever colour is picked from it stands out
    // from the blue clear colour.
    rain.mColorRange = Vx::cRangeValue<uint32_t>(0xFFFFFFFFu, 0xFFFFFFFFu);
    rain.updateA();
    // draw only queues an entry, which render then carries out.
    rain.draw();
    ASSERT_EQ(mRenderer->getDrawList(iWeatherRenderer::kDrawLayer).getCount(), 1u);
    mRenderer->render();
    EXPECT_EQ(rain.getDrawCounter(), 1u);
    EXPECT_GT(coveredPixels(), 20);
}

TEST_F(cBgGrassGpu, OneGpuSnowStepKeepsEveryFlakeInTheSpreadBoxAndDrawsThem) {
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0.0f, 100.0f, -500.0f);
    camera.mTarget = Vec3(20.0f, 40.0f, 10.0f);
    camera.updateMatrices();
    tWRSnow::setupShared();
    tWRSnow snow(nullptr, true);
    // The rest reads flake positions back from a render target, which needs the GPU variant.
    ASSERT_TRUE(snow.isGpu());
    snow.mIntensity = 1.0f;
    snow.mColorRange = Vx::cRangeValue<uint32_t>(0xFFFFFFFFu, 0xFFFFFFFFu);
    snow.updateA();
    snow.draw();
    mRenderer->render();
    ASSERT_EQ(snow.getDrawCounter(), 1u);

    // Read after render, when the current pair holds the stepped positions.
    const Zarnik::CTextureData& data = *snow.getTarget(snow.getCurrentPair(), tWRSnow::TARGET_A)->getData();
    std::vector<float> texels(static_cast<size_t>(data.getWidth()) * data.getHeight() * 4);
    glGetTextureImage(data.getTexture(), 0, GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
    const float spread = snow.getSpreadLength();
    const float height = snow.getHeight();
    ASSERT_GT(spread, 0.0f);
    // One step falls at most height / 90 (the shortest life); half floats round a little.
    const float slack = 2.0f;
    int outside = 0;
    // Each texel is four floats, with a flake's x, y and z first. The offsets are taken from the
    // camera target, the centre of the box in x and z.
    for (size_t i = 0; i < texels.size(); i += 4) {
        const float dx = texels[i] - camera.mTarget.x;
        const float dy = texels[i + 1] - camera.mTarget.y;
        const float dz = texels[i + 2] - camera.mTarget.z;
        // Vertically the box is not symmetric. For a height of 900 the lowest allowed offset is
        // -900 - 10 - 2 = -912 and the highest is 1350 + 2 = 1352.
        if (std::fabs(dx) > spread + slack || std::fabs(dz) > spread + slack ||
            dy < -height * (1.0f + 1.0f / 90.0f) - slack || dy > height * 1.5f + slack)
            ++outside;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(coveredPixels(), 20);
}

}  // namespace
}  // namespace yoha::test
