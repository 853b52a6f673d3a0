// GPU objects asked for on other threads (loader and finalize threads) are made on the main
// thread at their first use there; no GPU call runs anywhere else.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <thread>

#include "GpuFixture.h"
#include "device/Buffer.h"
#include "device/BuiltinShaders.h"
#include "device/CGraphicsException.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/Sampler.h"
#include "device/Shader.h"

namespace {

class DeferredObjectsGpu : public yoha::test::GpuFixture {};

TEST_F(DeferredObjectsGpu, ObjectsAskedForOffTheMainThreadAreMadeAtTheirFirstUse) {
    std::shared_ptr<Zarnik::CConstantBuffer> constants;
    std::shared_ptr<Zarnik::CRenderTarget> target;
    std::shared_ptr<Zarnik::CDepthTarget> depth;
    std::shared_ptr<Zarnik::CShader> shader;
    std::thread loader([&] {
        constants = Zarnik::createConstantBuffer(32);
        target = Zarnik::createRenderTarget(8, 4, 0, 7, 1, 1);
        depth = Zarnik::createDepthTarget(8, 4);
        // Its own formats: a new input layout too.
        shader = Zarnik::createShaderFromGlsl(Zarnik::builtinVertexSource(0), "",
                                              Zarnik::builtinPixelSources(0), &Zarnik::getVertexFormatData());
        // Nothing exists yet, and asking from here makes nothing.
        EXPECT_EQ(constants->getBuffer(), 0u);
        EXPECT_EQ(target->getData()->getTexture(), 0u);
        EXPECT_EQ(target->getSampler(), 0u);
        EXPECT_EQ(shader->getVertexShader()->getData()->getVertexProgram(), 0u);
        EXPECT_EQ(shader->getPixelShader()->getProgram(0), 0u);
        EXPECT_EQ(shader->getVertexShader()->getInputLayout()->get(0), 0u);
    });
    loader.join();
    ASSERT_TRUE(constants && target && depth && shader);

    // Main thread: each is made at its first use.
    EXPECT_TRUE(glIsBuffer(constants->getBuffer()));
    EXPECT_TRUE(glIsTexture(target->getData()->getTexture()));
    EXPECT_TRUE(glIsSampler(target->getSampler()));
    EXPECT_TRUE(glIsTexture(depth->getData()->getTexture()));
    EXPECT_TRUE(glIsSampler(depth->getSampler()));
    const Zarnik::CVertexShaderData& vertex = *shader->getVertexShader()->getData();
    EXPECT_TRUE(glIsProgram(vertex.getVertexProgram()));
    EXPECT_EQ(vertex.getGeometryProgram(), 0u);
    EXPECT_TRUE(glIsProgram(shader->getPixelShader()->getProgram(0)));
    EXPECT_TRUE(glIsVertexArray(shader->getVertexShader()->getInputLayout()->get(0)));
    // Made once: the same names again.
    EXPECT_EQ(constants->getBuffer(), constants->getBuffer());
    const uint32_t texture = target->getData()->getTexture();
    EXPECT_EQ(target->getData()->getTexture(), texture);

    // The deferred target works as one made here.
    auto* floats = static_cast<float*>(constants->mapVsPs(2));
    floats[0] = 0.5f;
    constants->unmap();
    float back = 0.0f;
    glGetNamedBufferSubData(constants->getBuffer(), 0, sizeof(back), &back);
    EXPECT_EQ(back, 0.5f);
    Zarnik::setRenderTarget(target.get(), nullptr);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    Zarnik::clearRenderTarget(red);
    EXPECT_EQ(pixel(*target, 7, 3), (yoha::test::Rgba{255, 0, 0, 255}));
    Zarnik::setRenderTarget(Zarnik::getBackBuffer().get(), nullptr);

    // Released on another thread, the texture goes on the main thread.
    std::thread releaser([&] { target.reset(); });
    releaser.join();
    EXPECT_TRUE(glIsTexture(texture));
    Zarnik::frameEnd(0);
    Zarnik::frameBegin();
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(DeferredObjectsGpu, AShaderMadeLaterThrowsAtItsFirstUse) {
    std::shared_ptr<Zarnik::CShader> shader;
    std::thread loader([&] {
        EXPECT_NO_THROW(shader =
                            Zarnik::createShaderFromGlsl("#version 450 core\nvoid main() { nonsense; }\n", "",
                                                         {}, &Zarnik::getVertexFormatData()));
    });
    loader.join();
    ASSERT_TRUE(shader);
    try {
        shader->getVertexShader()->getData()->getVertexProgram();
        FAIL() << "no exception";
    } catch (const Zarnik::CGraphicsException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ID3D11Device::CreateVertexShader is failed.\n", 0), 0u)
            << e.what();
    }
    // A target of no size is refused where it is asked for, on any thread.
    std::thread sizes(
        [] { EXPECT_THROW(Zarnik::createRenderTarget(0, 4, 0, 7, 1, 1), Zarnik::CGraphicsException); });
    sizes.join();
}

#ifndef NDEBUG
TEST(GlThreadCheck, AGpuCallOffTheMainThreadEndsTheProgramInDebugBuilds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Zarnik::setMainThread();
    Zarnik::checkGlThread("here");  // the main thread passes
    EXPECT_DEATH(std::thread([] { Zarnik::setViewport(4, 4); }).join(),
                 "GPU call off the main thread in setViewport");
    EXPECT_DEATH(std::thread([] { Zarnik::createSampler(7, 1, 1, 1, 0); }).join(),
                 "GPU call off the main thread in createSampler");
}
#endif

}  // namespace
