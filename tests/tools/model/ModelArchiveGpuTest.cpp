// A model made by the model writer, packed with its texture by yoha-arc, loads through the
// file manager and draws its rigid mesh with its texture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/GpuFixture.h"
#include "device/Model.h"
#include "device/ModelShader.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "file/cResourceModel.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/cTexture.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "support/ModelFixtures.h"
#include "texture/TexturePack.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;
using namespace yoha::tools;

// Adds a 64 x 64 graphics device and a texture registry to the file fixture. The device comes up
// first and goes down last, so files and textures are loaded and released while it exists.
class ModelArchiveGpu : public yoha::test::FileFixture {
protected:
    void SetUp() override {
        Zarnik::INITIALIZE_PARAM_T param;
        param.width = 64;
        param.height = 64;
        param.title = "model test";
        ASSERT_TRUE(Zarnik::initialize(param));
        FileFixture::SetUp();
        mTextures = std::make_unique<Vx::sTexture>();
    }
    // The reverse of the set-up for the device: loaded files go first, then the registry, and the
    // device is shut down once both are gone.
    void TearDown() override {
        FileFixture::TearDown();
        mTextures.reset();
        Zarnik::shutdown();
    }
    // Runs the packer through the shell with paths relative to the current directory, and leaves
    // its messages in errors.txt for the failing assertion to print. Gives -1 when the shell did
    // not exit normally.
    int arc(const std::string& args) {
        const std::string command = "'" YOHA_ARC_PATH "' " + args + " 2>errors.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string asString(const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }

    // Held by pointer so that TearDown can destroy it before the device; a plain member would live
    // until the test object itself is destroyed, after the shutdown.
    std::unique_ptr<Vx::sTexture> mTextures;
};

// Four opaque texels of one colour, enough for the 2 x 2 textures below. With a single colour,
// neither filtering nor the texture coordinates can change what is sampled.
std::vector<uint8_t> solid(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
    return rgba;
}

// A full-screen quad in format 12 (position, colour, texture coordinates) whose material
// samples texture 0; the model's texture table names one texture beside it and one in the
// parent's "Common/" folder, and the outline texture of the registry.
MDL_DESC_T texturedModel() {
    MDL_DESC_T d;
    d.joints.push_back(yoha::test::joint("Root"));
    // The order matters: materials refer to these by index, and the test looks them up as 0, 1 and
    // 2.
    d.textures = {"Quad_Diffuse", "Shared_Diffuse", "Sys_Outline_Diffuse"};
    MDL_MATERIAL_T m;
    m.name = "Mat";
    // The material uses two of the three table entries, which is why its instance later has two
    // views.
    m.textures = {0, 1};
    d.materials.push_back(m);
    MDL_MESH_T mesh;
    mesh.name = "Quad";
    mesh.format = yoha::test::kTexturedFormat;
    // Nine floats per vertex: position with a fixed depth of 0.5, white as four values of 255,
    // then the two texture coordinates, the second of them passed as w.
    const auto v = [](float x, float y, float u, float w) {
        return std::vector<float>{x, y, 0.5f, 255, 255, 255, 255, u, w};
    };
    mesh.vertices =
        packVertices(mesh.format, {v(-1, 1, 0, 0), v(1, 1, 1, 0), v(-1, -1, 0, 1), v(1, -1, 1, 1)});
    mesh.vertexCount = 4;
    // Both triangles run clockwise with y up, sharing the edge between corners 1 and 2, so they
    // face the same way.
    mesh.indices = {0, 1, 2, 2, 1, 3};
    d.meshes.push_back(mesh);
    return d;
}

TEST_F(ModelArchiveGpu, PackedModelBindsItsTexturesAndDraws) {
    mDir.write("src/Model/Chr/Quad/Quad.zkmdl", asString(writeModel(texturedModel())));
    mDir.write("src/Model/Chr/Quad/Quad_Diffuse.zktex",
               asString(::tools::packRgba8(solid(200, 100, 50), 2, 2, false, false)));
    mDir.write("src/Model/Chr/Common/Shared_Diffuse.zktex",
               asString(::tools::packRgba8(solid(0, 0, 255), 2, 2, false, false)));
    ASSERT_EQ(arc("pack src dataWin/Chr.arc"), 0) << yoha::test::TempDir::read("errors.txt");

    // The registry's outline texture, as the common resources set it.
    mDir.write("dataWin/Sys/Outline.zktex", asString(::tools::packRgba8(solid(0, 0, 0), 2, 2, false, false)));
    // The outline texture is loaded and set before the model archive is read, so that the model's
    // third texture name has something to resolve to.
    const int32_t outline = mFile->read("Sys/Outline.zktex", sync());
    ASSERT_NE(outline, -1);
    Vx::cTexture* outlineTexture = mTextures->findTexture(Vx::sTexture::nameToId("Sys/Outline.zktex"));
    ASSERT_NE(outlineTexture, nullptr);
    mTextures->setSystemTexture(7, outlineTexture);

    const int32_t handle = mFile->read("Chr.arc", sync());
    ASSERT_NE(handle, -1);
    // The look-up below expects a finished load, so the file manager is drained first.
    mFile->waitIdle();
    const Vx::cFileContents* entry = mFile->find("Model/Chr/Quad/Quad.zkmdl");
    ASSERT_NE(entry, nullptr);
    const auto* resource = entry->getResource<Vx::cResourceModel>();
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(resource->getMessages().empty());
    const auto& data = resource->getModelData();
    ASSERT_NE(data->getTexture(0), nullptr);
    // Entry 1 must be the very image the resource finds by name, which shows that the texture from
    // the "Common/" folder was reached. Entry 2 must be the image set in the registry, which the
    // archive does not hold.
    EXPECT_EQ(data->getTexture(1), resource->findTexture("Shared_Diffuse")->getImage());
    EXPECT_EQ(data->getTexture(2), outlineTexture->getImage());

    Zarnik::CModel model(data);
    const Zarnik::MATERIAL_INSTANCE_T& material = model.getMaterial(0);
    ASSERT_EQ(material.viewCount, 2u);
    ASSERT_NE(material.views[0], nullptr);
    EXPECT_EQ(material.views[0]->getFileTextureData(), data->getTexture(0));

    const float black[4] = {0, 0, 0, 1};
    // Cleared to black so that a quad that was not drawn cannot pass for the expected colour.
    Zarnik::clearRenderTarget(black);
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    auto* rows = static_cast<float*>(buffer->mapVsPs(0));
    // An identity matrix in the first sixteen floats, then a row of ones. The quad's corners at -1
    // and 1 thus already span the whole target.
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(rows, constants, sizeof(constants));
    buffer->unmap();
    Zarnik::getBuiltinShader(1)->apply(0, 15);  // texture x vertex colour
    Zarnik::setDepthStencilState(0);
    // The test binds the material's first view itself before drawing the mesh.
    material.views[0]->bindPs(0);
    model.drawMesh(model.getMesh(0));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(Zarnik::getBackBuffer()->readPixels(rgba));
    // Offset of the pixel at 32, 32 in the 64-wide target: (2048 + 32) * 4 = 8320.
    const size_t at = (32 * 64 + 32) * 4;
    const Rgba pixel{rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
    // White vertices leave the texture's colour as it is, so the result is that of Quad_Diffuse;
    // the shared texture would have given blue.
    EXPECT_TRUE(near(pixel, Rgba{200, 100, 50, 255})) << pixel;

    // Releasing the archive's handle must also take the entries it brought in out of the file
    // manager.
    EXPECT_TRUE(mFile->release(handle));
    EXPECT_FALSE(mFile->isRegistered("Model/Chr/Quad/Quad.zkmdl"));
    mFile->release(outline);
}

}  // namespace
