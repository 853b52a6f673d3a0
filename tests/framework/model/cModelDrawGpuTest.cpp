/*
 * Draws small hand-built models into 64 x 64 targets on the graphics device and reads colours and
 * shadow depths back. The fixture builds the render systems itself and binds an identity
 * view-projection, so a vertex position is directly a place on the target. A test queues draws
 * through the model or the renderer, calls render and then samples the scene target, a slice of
 * the shadow depth array or the fill of a buffer. The skinned tests reopen the device to choose
 * the skinning path, so their cameras and models have to be made after that restart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../device/GpuFixture.h"
#include "../graphics/DepthArrayReadback.h"
#include "device/Animation.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/TransientBuffer.h"
#include "graphics/iModelShader.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

using Vx::cModel;
using yoha::test::near;
using yoha::test::Rgba;
using namespace yoha::tools;

// A texture's pixel through an RGBA8 copy (builtin 4 copies, 6 copies red only).
Rgba readThrough(const Zarnik::CViewBase& source, int x, int y, int32_t copy = 4) {
    auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
    Zarnik::blit(rgba8.get(), 64, 64, source, copy);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(rgba8->readPixels(bytes));
    // Rows are 64 pixels of four bytes without padding, so pixel (32, 32) starts at (32 x 64 + 32)
    // x 4 = 8320.
    const size_t at = (static_cast<size_t>(y) * 64 + x) * 4;
    return Rgba{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// A rectangle over the left half (x -1 to 0) or the whole target at a depth, in clip space.
MDL_MESH_T rect(const std::string& name, float right, float z, const uint8_t rgba[4], uint32_t material,
                bool counterClockwise = false) {
    // The helper's vertices are replaced below with ones at depth z; the rest of the mesh stays as
    // the helper made it.
    MDL_MESH_T m = yoha::test::rectangle(name, -1, 1, right, -1, rgba, true, material);
    const auto v = [&](float x, float y) {
        return std::vector<float>{x, y, z, float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3])};
    };
    m.vertices = packVertices(yoha::test::kColorFormat, {v(-1, 1), v(right, 1), v(-1, -1), v(right, -1)});
    // The vertices are top left, top right, bottom left, bottom right. 0, 2, 1 runs down the left
    // edge and back to the top right, which is counter-clockwise with y up, so back face culling
    // drops it.
    if (counterClockwise) m.indices = {0, 2, 1, 2, 3, 1};
    return m;
}

class ModelDrawGpu : public yoha::test::GpuFixture {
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
        mShaders = std::make_unique<Vx::sShader>();
        mShaders->reset();
        // These shaders are shared by the models and not held by the fixture, so they are set up
        // once the shader system exists and cleared before it goes.
        cModel::setupFixedShaders();
        mRenderer = std::make_unique<Vx::sRenderer>();
        // Opaque black, the colour the tests expect wherever nothing was drawn.
        mRenderer->mClearColor = 0xFF000000u;
        // The scene constants the built-in programs read: an identity view-projection, so
        // meshes are placed in clip space.
        mScene = Zarnik::createConstantBuffer(64);
        mShaders->setSceneBinder([this](const Vx::sShader::SCENE_T&) {
            auto* rows = static_cast<float*>(mScene->mapVsPs(0));
            std::memcpy(rows, &Vx::Matrix::identity, sizeof(Vx::Matrix));
            mScene->unmap();
            ++mSceneBinds;
        });
    }
    void TearDown() override {
        // Takes things down in the reverse of SetUp's order, with one exception: mScene was made
        // last but is kept until mShaders is gone, because the scene binder held there writes to
        // it.
        cModel::clearFixedShaders();
        mRenderer.reset();
        mShaders.reset();
        mScene.reset();
        mFogs.reset();
        mLights.reset();
        mShadow.reset();
        mTexture.reset();
        mCameras.reset();
        mGraphics.reset();
        mConfig.reset();
        mLogger.reset();
        GpuFixture::TearDown();
    }

    // Every material starts at registry entry 0 ("Constant"), as the model resource sets it.
    std::shared_ptr<cModel> makeModel(const MDL_DESC_T& d) const {
        const std::vector<uint8_t> bytes = writeModel(d);
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        for (uint32_t m = 0; m < data->getMaterialCount(); ++m) data->setShader(m, mShaders->getShader(0));
        return std::make_shared<cModel>(data, nullptr);
    }

    Rgba scenePixel(int x, int y) { return readThrough(*mRenderer->getSceneTarget(), x, y); }

    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sShadow> mShadow;
    std::unique_ptr<Vx::sLight> mLights;
    std::unique_ptr<Vx::sFog> mFogs;
    std::unique_ptr<Vx::sShader> mShaders;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::shared_ptr<Zarnik::CConstantBuffer> mScene;
    // Keeps growing over the fixture's life, so a test sets it to 0 before the render it wants to
    // count.
    int mSceneBinds = 0;
};

TEST_F(ModelDrawGpu, ConstantShaderColoursMeshesByMaterialMultiplierAndAlpha) {
    // Not named again, yet needed: the renderer draws the layers once per existing camera, so it
    // has to live until render is done.
    Vx::tCamera camera(0);
    const uint8_t white[4] = {255, 255, 255, 255};
    struct Case {
        const char* name;
        // With 2 the colour is mixed with the target by alpha. Over the black background an alpha
        // of 0.5 turns 255 into about 128, while the target's own alpha reads 255.
        uint32_t blend;
        bool textured;  // a texture slot without a texture samples the default white
        float multiplier[4];
        float alpha;
        Rgba expected;
    };
    // White vertices leave the material colour (1, 1, 0) as it is. Times the multiplier (1, 0.5,
    // 1) that is (1, 0.5, 0), read back as 255, 128, 0.
    const Case cases[] = {
        {"untextured: material colour x multiplier", 0, false, {1, 0.5f, 1, 1}, 1, Rgba{255, 128, 0, 255}},
        {"untextured applies the model alpha", 2, false, {1, 1, 1, 1}, 0.5f, Rgba{128, 128, 0, 255}},
        {"textured opaque keeps the colour", 2, true, {1, 1, 1, 1}, 1, Rgba{255, 255, 0, 255}},
        {"textured translucent at alpha 0.5", 2, true, {1, 1, 1, 1}, 0.5f, Rgba{128, 128, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDL_DESC_T d = yoha::test::meshModel({rect("M", 1, 0.5f, white, 0)});
        d.materials[0].color = {1, 1, 0, 1};
        d.materials[0].blend = c.blend;
        if (c.textured) {
            d.textures = {"Missing"};
            d.materials[0].textures = {0};
        }
        auto model = makeModel(d);
        // The multiplier belongs to the model instance, apart from the colour in the model data,
        // so it is set once the model has been made.
        std::memcpy(model->mMaterials[0].mColor, c.multiplier, sizeof(c.multiplier));
        model->mAlpha.setValue(c.alpha);
        // Queues the meshes; they reach the target when render runs.
        model->registerDraw(1);
        mRenderer->render();
        const Rgba seen = scenePixel(32, 32);
        EXPECT_TRUE(near(seen, c.expected, 3)) << seen;
    }
}

TEST_F(ModelDrawGpu, MeshRenderStatesFollowDepthModeAndRasterizerIndex) {
    Vx::tCamera camera(0);
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    struct Case {
        const char* name;
        // In these cases 3 tests against the depth already written, and 0 draws regardless of it.
        uint32_t depthMode;  // of the second, farther mesh's material
        // 2 culls back faces and 0 draws both sides.
        uint32_t rasterizer;
        bool counterClockwise;
        uint32_t meshFlags;  // of the farther mesh
        // Turns both meshes to edges, so the sampled pixel shows the black background. A mesh flag
        // of 4 does this to the farther mesh alone and leaves the near mesh's red visible.
        uint8_t wireframeSwitch;
        Rgba expected;
    };
    // (20, 10) lies inside both triangles of a rectangle, off its edges and its diagonal.
    const Case cases[] = {
        {"depth test hides the farther mesh", 3, 2, false, 0, 0, Rgba{255, 0, 0, 255}},
        {"without a depth test it draws over", 0, 2, false, 0, 0, Rgba{0, 255, 0, 255}},
        {"back faces culled", 0, 2, true, 0, 0, Rgba{255, 0, 0, 255}},
        {"no culling", 0, 0, true, 0, 0, Rgba{0, 255, 0, 255}},
        {"the mesh's wireframe flag draws edges only", 0, 2, false, 4, 0, Rgba{255, 0, 0, 255}},
        {"the wireframe switch turns every mesh to edges", 0, 2, true, 0, 1, Rgba{0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDL_DESC_T d = yoha::test::meshModel(
            {rect("Near", 1, 0.4f, red, 0), rect("Far", 1, 0.6f, green, 1, c.counterClockwise)});
        // The farther mesh has to be drawn second. Drawn first, it would be covered by the near
        // one even without a depth test, and the first two cases would look the same.
        d.meshes[1].drawOrder = 1;
        MDL_MATERIAL_T second;
        second.name = "Second";
        second.depth = c.depthMode;
        d.materials.push_back(second);
        auto model = makeModel(d);
        // The near mesh keeps its winding and rasterizer in all cases, so its red is a fixed
        // background on which the farther mesh appears or not.
        model->mMeshDraws[0].mRasterizer = 2;
        model->mMeshDraws[1].mRasterizer = c.rasterizer;
        model->mMeshDraws[1].mFlags = c.meshFlags;
        // A global outside the model and the fixture, so it is set back right after render; left
        // on, it would turn later cases to edges as well.
        Vx::modelWireFrame = c.wireframeSwitch;
        mSceneBinds = 0;
        model->registerDraw(1);
        mRenderer->render();
        Vx::modelWireFrame = 0;
        const Rgba seen = scenePixel(20, 10);
        EXPECT_TRUE(near(seen, c.expected)) << seen;
        EXPECT_EQ(mSceneBinds, 2);  // once per drawn entry without point lights
    }
}

TEST_F(ModelDrawGpu, MeshesOfAShaderWithoutItsProgramFileAreSkipped) {
    Vx::tCamera camera(0);
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    // The left mesh's shader file exists nowhere; the right one draws with "Constant".
    MDL_DESC_T d = yoha::test::meshModel({rect("Lost", 0, 0.5f, red, 0)});
    d.meshes.push_back(yoha::test::rectangle("Drawn", 0, 1, 1, -1, green, true, 1));
    MDL_MATERIAL_T second;
    second.name = "Second";
    d.materials.push_back(second);
    auto* lost = new Vx::iModelShader("Shader/Test/NoSuchShader.zkshd");
    mShaders->add("Lost", lost);
    // makeModel would give registry entry 0 to both materials, so the model data is put together
    // here.
    const std::vector<uint8_t> bytes = writeModel(d);
    auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
    data->setShader(0, lost);
    data->setShader(1, mShaders->getShader(0));
    auto model = std::make_shared<cModel>(data, nullptr);
    model->registerDraw(1);
    mRenderer->render();
    // Black and not red: the mesh is left out instead of being drawn with another program, and the
    // other mesh still appears.
    EXPECT_TRUE(near(scenePixel(16, 32), Rgba{0, 0, 0, 255})) << scenePixel(16, 32);
    EXPECT_TRUE(near(scenePixel(48, 32), Rgba{0, 255, 0, 255})) << scenePixel(48, 32);
}

TEST_F(ModelDrawGpu, DepthShaderDrawsEachCascadeThroughItsLightMatrix) {
    Vx::tCamera camera(0);
    mConfig->mShadow = 2;
    mShadow->createTargets(64, 64);
    // A shadow range the camera cannot give keeps the cascades' matrices as set here.
    mShadow->mNear = 1e9f;
    Vx::Matrix nearer = Vx::Matrix::identity;
    // Takes 0.25 off the depth, so the mesh at 0.5 lands at 0.25 in a cascade with this matrix.
    nearer.r3.z = -0.25f;
    // Cascade 1 differs from cascade 0, so drawing both slices with one matrix would fail one of
    // the two depth checks.
    const Vx::Matrix matrices[4] = {nearer, Vx::Matrix::identity, nearer, nearer};
    for (uint8_t i = 0; i < 4; ++i) mShadow->mCascades[i].mLightViewProjection = matrices[i];
    const uint8_t white[4] = {255, 255, 255, 255};
    // Over the left half only, so the right half keeps the cleared depth 1.
    auto model = makeModel(yoha::test::meshModel({rect("M", 0, 0.5f, white, 0)}));
    model->registerDraw(1);
    mRenderer->render();
    const struct {
        int cascade;
        float depth;
    } expected[] = {{0, 0.25f}, {1, 0.5f}};
    for (const auto& e : expected) {
        const std::vector<float> depths = yoha::test::readDepthSlice(*mShadow->getDepthArray(), e.cascade);
        // Row 32, column 10 lies in the covered left half; column 54 below lies in the empty right
        // half.
        EXPECT_NEAR(depths[32 * 64 + 10], e.depth, 0.01f) << e.cascade;
        EXPECT_EQ(depths[32 * 64 + 54], 1.0f) << e.cascade;
    }
}

// --- skinned models ------------------------------------------------------------------------

// A quad in clip space whose left edge follows the root (one influence) and whose right edge
// follows "Bone" by 0.75 and the root by 0.25 (two influences); the embedded animation moves
// the bone one unit to the right. Slot 1 holds position and normal, slot 0 the colour.
MDL_DESC_T skinnedQuad() {
    MDL_MESH_T mesh;
    mesh.name = "Skinned";
    mesh.format = 0x16;
    mesh.vertexCount = 4;
    const uint8_t red[4] = {255, 0, 0, 255};
    const std::vector<float> colour = {float(red[0]), float(red[1]), float(red[2]), float(red[3])};
    mesh.vertices = packVertices(mesh.format, {colour, colour, colour, colour});
    // Packed one-influence vertices first: top left, bottom left, top right, bottom right.
    mesh.indices = {0, 2, 1, 1, 2, 3};
    const auto vertex = [](float x, float y, uint32_t influences) {
        MDL_SKIN_VERTEX_T v;
        v.position = {x, y, 0.5f};
        v.normal = {0, 0, -1};
        v.influences = influences;
        // Vertices with two influences name Bone first and the root second; the further entries
        // are unused.
        v.joints = {uint8_t(influences == 1 ? 0 : 1), 0, 0, 0};
        // With two influences just the first weight is given and the second joint gets the rest, 1
        // - 0.75 = 0.25. With one influence the joint counts in full, so the left edge stays at
        // -0.9 and is not scaled by 0.75.
        v.weights = {0.75f, 0, 0, 0};
        return v;
    };
    packSkin(
        mesh,
        {vertex(-0.9f, 0.5f, 1), vertex(-0.9f, -0.5f, 1), vertex(-0.1f, 0.5f, 2), vertex(-0.1f, -0.5f, 2)},
        false);
    MDL_DESC_T d = yoha::test::meshModel({mesh});
    d.joints.push_back(yoha::test::joint("Bone", 0));
    // The joint numbers in the vertices are positions in this list, which leads on to the model's
    // joints: 0 to the root, 1 to Bone.
    d.skinJoints = {0, 1};
    ANM_DESC_T animation;
    animation.tracks.push_back(yoha::test::track("Bone:t", 3, {1, 0, 0}, 0));
    d.animation = animation;
    return d;
}

// Renders with GPU skinning on or off: the device is opened again for each path, since the
// loader hands skin data to the GPU or keeps it on the heap by that switch.
class SkinnedModelDrawGpu : public ModelDrawGpu {
protected:
    void adjust(Zarnik::INITIALIZE_PARAM_T& param) override { param.gpuSkinning = mGpuSkinning; }
    void restart(bool gpuSkinning) {
        // The test framework has already run SetUp once, so that state has to go first. The switch
        // is set between the two calls because adjust reads it while the device is being opened,
        // and the framework's closing TearDown then matches this SetUp.
        TearDown();
        mGpuSkinning = gpuSkinning;
        SetUp();
    }
    void enableShadows() {
        mConfig->mShadow = 2;
        mShadow->createTargets(64, 64);
        // A shadow range the camera cannot give keeps the cascades' identity matrices.
        mShadow->mNear = 1e9f;
        for (auto& cascade : mShadow->mCascades) cascade.mLightViewProjection = Vx::Matrix::identity;
    }
    std::shared_ptr<cModel> posedModel() {
        auto model = makeModel(skinnedQuad());
        // apply writes the joints' local pose, and computeJointTransforms derives the matrices
        // from it, so the order matters. Without the second call the mesh would be skinned with
        // the matrices from before the animation.
        model->getModelData()->getAnimation()->apply(*model, 0.0f, 60.0f);
        model->computeJointTransforms();
        return model;
    }
    std::vector<uint8_t> sceneBytes() {
        auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }

    bool mGpuSkinning = true;
};

TEST_F(SkinnedModelDrawGpu, AnimatedModelDrawsAlikeOnBothPathsAndCastsItsShadow) {
    struct Result {
        std::vector<uint8_t> scene;
        std::vector<float> depth;
    };
    Result results[2];
    for (const bool gpu : {true, false}) {
        SCOPED_TRACE(gpu ? "transform feedback" : "processor");
        restart(gpu);
        // If the device did not take the switch, both rounds would use the same path and comparing
        // them would prove nothing, so the test stops here.
        ASSERT_EQ(Zarnik::isGpuSkinning(), gpu);
        // Camera and model live inside the loop body, so they are gone before the next restart
        // closes the device they were made on.
        Vx::tCamera camera(0);
        enableShadows();
        auto model = posedModel();
        model->registerDraw(1);
        mRenderer->render();
        // The left edge stays at -0.9, the right one moves from -0.1 to 0.65 (pixel 52.8).
        EXPECT_TRUE(near(scenePixel(6, 32), Rgba{255, 0, 0, 255})) << scenePixel(6, 32);
        // Pixel 48 is at x 0.52, outside the quad at rest and inside the posed one. Pixel 58, at x
        // 0.83, stays black because the root holds a quarter of the weight; with Bone alone the
        // edge would reach 0.9.
        EXPECT_TRUE(near(scenePixel(48, 32), Rgba{255, 0, 0, 255})) << scenePixel(48, 32);
        EXPECT_TRUE(near(scenePixel(58, 32), Rgba{0, 0, 0, 255})) << scenePixel(58, 32);
        EXPECT_TRUE(near(scenePixel(48, 8), Rgba{0, 0, 0, 255})) << scenePixel(48, 8);
        Result& r = results[gpu ? 0 : 1];
        r.scene = sceneBytes();
        r.depth = yoha::test::readDepthSlice(*mShadow->getDepthArray(), 0);
        // The shadow follows the posed shape too: column 48 is covered, and column 58 keeps the
        // cleared depth.
        EXPECT_NEAR(r.depth[32 * 64 + 48], 0.5f, 0.01f);
        EXPECT_EQ(r.depth[32 * 64 + 58], 1.0f);
    }
    ASSERT_EQ(results[0].scene.size(), results[1].scene.size());
    // The two images must agree byte for byte, without a tolerance, as must the depths below.
    size_t differing = 0;
    for (size_t i = 0; i < results[0].scene.size(); ++i)
        differing += results[0].scene[i] != results[1].scene[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(results[0].depth, results[1].depth);
}

// Records the stream-out ring's fill whenever the renderer calls it.
struct RingProbe {
    // The renderer takes a plain function and an object pointer, hence a static function that
    // casts the pointer back. The probe has to outlive the render that calls it.
    static void call(void* object) {
        static_cast<RingProbe*>(object)->seen.push_back(Zarnik::getTransientRing(2)->getUsed());
    }
    std::vector<uint32_t> seen;
};

TEST_F(SkinnedModelDrawGpu, ModelOnThreeLayersAndTwoCamerasIsSkinnedOncePerFrame) {
    restart(true);
    Vx::tCamera first(0);
    Vx::tCamera second(1);
    enableShadows();
    auto model = posedModel();
    RingProbe probe;
    // Only skinning writes the stream-out ring: one skin of the quad's 4 x 24 bytes a frame.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // Draws are added again for each frame. If entries stayed after a render, the probe would
        // run four times in the second frame.
        for (uint8_t layer : {uint8_t(2), uint8_t(3), Vx::sRenderer::kShadowLayer}) {
            // The mask 3 covers both cameras, so one draw object is reached through several layers
            // and cameras in a single frame.
            mRenderer->addDraw(layer, 1, 3u, &cModel::cDrawObject::drawCallback, &model->mDrawObject);
        }
        // Placed on a later layer than the model's 2 and 3, so the skin has been written by the
        // time the probe reads the ring.
        mRenderer->addDraw(8, 1, 3u, &RingProbe::call, &probe);
        probe.seen.clear();
        mRenderer->render();
        // Two readings, one per camera, both 4 x 24 = 96. A second skin within a frame would raise
        // a reading to 192, and so would a ring that kept the first frame's bytes into the second.
        EXPECT_EQ(probe.seen, (std::vector<uint32_t>{96, 96}));
    }
}

}  // namespace
