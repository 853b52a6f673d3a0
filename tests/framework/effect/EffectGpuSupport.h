#pragma once
// The GPU set-up of the effect drawing tests: the graphics singletons, a scheduler, the effect
// manager with its GPU objects, solid textures by id and a camera over a 64 x 64 target.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "../graphics/GraphicsManagers.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/GpuFixture.h"
#include "device/RenderState.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "texture/TexturePack.h"

namespace yoha::test {

inline std::shared_ptr<Zarnik::CFileTexture> solidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    tools::TEXTURE_DESC_T desc;
    desc.width = 2;
    desc.height = 2;
    std::vector<uint8_t> texels;
    for (int i = 0; i < 4; ++i) texels.insert(texels.end(), {r, g, b, a});
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 0, 0, 0,
                                                  0);
}

// Texture ids the effect records name: 10 red, 11 white, 12 green, 13 mid grey.
inline std::shared_ptr<Zarnik::CFileTexture> gEffectTextures[4];

inline const Zarnik::CViewBase* textureOf(int32_t id) {
    return id >= 10 && id < 14 ? gEffectTextures[id - 10].get() : nullptr;
}

inline std::vector<uint8_t> readConstants(const Zarnik::CConstantBuffer& buffer, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    glGetNamedBufferSubData(buffer.getBuffer(), 0, static_cast<GLsizeiptr>(bytes), out.data());
    return out;
}

// The graphics singletons, a scheduler, the effect manager with its GPU objects, and camera 0
// at the origin looking along +z with a 90 degree view, drawing a 64 x 64 target.
class EffectGpuFixture : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::createGraphics(64 | (64u << 16));
        mTasks = std::make_unique<Vx::sTask>(1);
        mEffect = std::make_unique<Vx::sEffect>();
        mEffect->setSettings(1035, 0x10400000);
        gEffectTextures[0] = solidTexture(255, 0, 0, 255);
        gEffectTextures[1] = solidTexture(255, 255, 255, 255);
        gEffectTextures[2] = solidTexture(0, 255, 0, 255);
        gEffectTextures[3] = solidTexture(128, 128, 128, 255);
        mEffect->getTextureView = &textureOf;
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = {0.0f, 0.0f, 0.0f};
        mCamera->mTarget = {0.0f, 0.0f, 100.0f};
        mCamera->mFov = 90.0f;
        Vx::cViewport viewport;
        viewport.mWidth = 64;
        viewport.mHeight = 64;
        mCamera->setViewport(viewport);
        mCamera->updateMatrices();
        Vx::sCamera::get()->setActiveCamera(mCamera.get(), 0xFFFFFFFFu);
        mTarget = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
    }
    void TearDown() override {
        // The tasks go first: the elements leave their groups without touching their records,
        // which a test's effects may already have taken with them.
        mTarget.reset();
        mTasks.reset();
        mEffect.reset();
        mCamera.reset();
        for (auto& texture : gEffectTextures) texture.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    void clearTarget() {
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        Zarnik::clearRenderTarget(black);
    }

    // The working folder while the fixture lives: the logger writes its file there.
    yoha::test::TempDir mWorkDir{true};
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sEffect> mEffect;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

}  // namespace yoha::test
