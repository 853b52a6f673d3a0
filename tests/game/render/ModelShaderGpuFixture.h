/*
 * Sets up the graphics managers a model shader needs and offers helpers to register textures,
 * build models, add lights and read back uniform buffers and pixels. SetUp() creates the managers
 * in a fixed order and TearDown() releases them in exactly the reverse order. A derived fixture
 * therefore calls the base SetUp() before its own work and the base TearDown() after releasing its
 * own objects. What a shader wrote is read through boundBytes() or boundFloats(), and what the
 * renderer drew through coveredPixels().
 */
#pragma once
// The game's model shader set on the GPU: the framework's graphics managers, the shader
// registry with its built-ins, and the game's sShader (not set up: each test decides).
#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../device/GpuFixture.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/Model.h"
#include "device/RenderTarget.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/iModelShader.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "model/cModel.h"
#include "render/sShader.h"
#include "support/ModelFixtures.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "texture/TexturePack.h"

namespace yoha::test {

class ModelShaderGpuFixture : public GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        mConfig = std::make_unique<Vx::sConfig>();
        mGraphics = std::make_unique<Vx::sGraphics>(64, 64);
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mTexture = std::make_unique<Vx::sTexture>();
        mShadow = std::make_unique<Vx::sShadow>();
        mLights = std::make_unique<Vx::sLight>();
        mFogs = std::make_unique<Vx::sFog>();
        mRegistry = std::make_unique<Vx::sShader>();
        mRegistry->reset();
        mRenderer = std::make_unique<Vx::sRenderer>();
        // The colour bytes are 0 and the top byte is 255, so the value means opaque black
        // whichever way red and blue are ordered.
        mRenderer->mClearColor = 0xFF000000u;
        mGame = std::make_unique<::sShader>();
    }
    void TearDown() override {
        // The draw hook and the fixed shaders are shared by the whole process and not owned by
        // this fixture, so they are cleared here or they would carry over into the next test. This
        // happens while the registry still exists.
        Vx::ModelDrawHook = {};
        Vx::cModel::clearFixedShaders();
        mGame.reset();
        mRenderer.reset();
        mRegistry.reset();
        mFogs.reset();
        mLights.reset();
        mShadow.reset();
        mTexture.reset();  // deletes the registered textures before their files go
        mTextureFiles.clear();
        mCameras.reset();
        mGraphics.reset();
        mConfig.reset();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    // A 4x4 texture of one colour, registered under the path as the common resources leave it.
    void addTexture(const std::string& path, const uint8_t rgba[4]) {
        std::vector<uint8_t> texels;
        // Sixteen texels of four bytes, 64 bytes in all, each a copy of the one colour.
        for (int i = 0; i < 16; ++i) texels.insert(texels.end(), rgba, rgba + 4);
        const std::vector<uint8_t> image = ::tools::packRgba8(texels, 4, 4, false, false);
        auto entry = std::make_unique<Vx::cFileContents>(Vx::cPath(path.c_str()), 1, 1, image.size());
        // The buffer has to exist before the copy below. If it cannot be created, the helper
        // returns early and no texture is registered.
        ASSERT_TRUE(entry->createBuffer());
        std::memcpy(entry->getBuffer(), image.data(), image.size());
        new Vx::cTexture(*entry);  // owned by the registry
        // Moving the pointer leaves the contents at the same address, so the texture's source
        // stays valid until TearDown() clears the list.
        mTextureFiles.push_back(std::move(entry));
    }

    // A model whose materials all start at the registry entry of that name.
    std::shared_ptr<Vx::cModel> makeModel(const tools::MDL_DESC_T& d, const std::string& shader) const {
        const std::vector<uint8_t> bytes = tools::writeModel(d);
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        const Vx::iModelShader* entry = mRegistry->getShader(mRegistry->find(shader));
        // The shader is set on each material before the cModel is built, because the model takes
        // its starting shaders from this data.
        for (uint32_t m = 0; m < data->getMaterialCount(); ++m) data->setShader(m, entry);
        return std::make_shared<Vx::cModel>(data, nullptr);
    }

    // One light group of a flat ambience and a sun.
    void addAmbientAndSun(const Vx::ColorF& ambient, const Vx::Vec3& direction, const Vx::ColorF& colour) {
        // Each call appends a group to the light manager, which then owns it; earlier groups stay,
        // so calling it twice adds two suns.
        auto group = std::make_unique<Vx::cLightGroup>();
        group->mAmbient.mColor = ambient;
        auto sun = std::make_unique<Vx::cDirectionalLight>();
        sun->mDirection = direction;
        sun->mColor = colour;
        group->mDirectionalLights.push_back(std::move(sun));
        mLights->mGroups.push_back(std::move(group));
    }

    // The bytes of the uniform buffer bound at a slot.
    static std::vector<uint8_t> boundBytes(GLuint slot, size_t size) {
        // The vector starts as zeros, and an empty slot returns them unchanged. The size must not
        // exceed the buffer's, because GL then reports an error and copies nothing.
        GLint name = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, slot, &name);
        std::vector<uint8_t> bytes(size);
        if (name != 0)
            glGetNamedBufferSubData(static_cast<GLuint>(name), 0, static_cast<GLsizeiptr>(size),
                                    bytes.data());
        return bytes;
    }
    // Pixels of the rendered scene (64 x 64) that are not a pure-blue clear colour.
    int coveredPixels() const {
        // Needs the test to set a blue clear colour before rendering, since the black from SetUp()
        // would count as covered. The scene is copied into a target with four bytes per pixel
        // first, so the result lies between 0 and 4096.
        auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        int covered = 0;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            // Allows a little rounding around blue: (0, 0, 250) is still background, (0, 0, 240)
            // counts as covered.
            if (!(bytes[i] < 8 && bytes[i + 1] < 8 && bytes[i + 2] > 247)) ++covered;
        }
        return covered;
    }
    // Float i comes from byte 4 x i of the bound buffer, and a slot without a buffer reads as 0.0.
    static std::vector<float> boundFloats(GLuint slot, size_t count) {
        const std::vector<uint8_t> bytes = boundBytes(slot, count * sizeof(float));
        std::vector<float> floats(count);
        std::memcpy(floats.data(), bytes.data(), bytes.size());
        return floats;
    }

    // Holds the file contents behind the registered textures; they must outlive mTexture, which is
    // why TearDown() clears them after it.
    std::vector<std::unique_ptr<Vx::cFileContents>> mTextureFiles;
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sShadow> mShadow;
    std::unique_ptr<Vx::sLight> mLights;
    std::unique_ptr<Vx::sFog> mFogs;
    std::unique_ptr<Vx::sShader> mRegistry;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<::sShader> mGame;
};

}  // namespace yoha::test
