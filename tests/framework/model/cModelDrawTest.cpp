/*
 * Checks how a cModel is drawn by swapping real shaders for recorders and comparing the log they
 * leave. The fixture builds the managers and a three-mesh model. Its frame() registers the model,
 * renders at once and returns one string per shader apply, with layer, mesh, shader and reuse
 * flag. Recorders and hooks are reached through plain pointers and static callbacks, so they share
 * file-level globals that SetUp and TearDown set and clear around a test. The last three tests
 * need no model and check light gathering, fog defaults and the shader registry directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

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
using namespace yoha::tools;

// Points at the running fixture's mCalls between SetUp and TearDown. While it is null, the
// recorders log nothing.
std::vector<std::string>* gCalls = nullptr;
// Not an owner: it follows the model that makeModel built last, and that model must still be alive
// when a draw is recorded.
const cModel* gModel = nullptr;

// Finds the mesh by address, not by name or content, so a mesh of any model other than gModel
// gives -1 and shows up as "M-1" in the log. gModel must be set.
int meshIndex(const Zarnik::MESH_INSTANCE_T& mesh) {
    for (uint32_t i = 0; i < gModel->getMeshCount(); ++i) {
        if (&gModel->getMesh(i) == &mesh) return static_cast<int>(i);
    }
    return -1;
}

// Records "L<layer> M<mesh> <shader> r<reuse>" for every apply.
class RecordingShader : public Vx::iModelShader {
public:
    // The name is what appears in the log, so it has to match the spelling used in the expected
    // strings.
    explicit RecordingShader(std::string name) : mName(std::move(name)) {}
    void apply(const Zarnik::MATERIAL_INSTANCE_T&, const Zarnik::JOINT_INSTANCE_T&,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override {
        // The context arrives untyped; this cast holds because the recorders are applied with the
        // draw context of a cModel.
        const auto* ctx = static_cast<const cModel::DRAW_CONTEXT_T*>(context);
        if (!gCalls) return;
        // The second opaque mesh, drawn right after the first with the same shader, logs "L2 M1
        // Toon r1".
        gCalls->push_back("L" + std::to_string(Vx::sRenderer::get()->getCurrentLayer()) + " M" +
                          std::to_string(meshIndex(mesh)) + " " + mName + " r" + std::to_string(ctx->mbReuse));
        mLastReceive = ctx->mbReceiveShadow;
    }
    std::string mName;
    // Mutable because apply is const. It keeps the flag of the latest apply, so a test can set a
    // marker value first and see whether the shader ran.
    mutable uint8_t mLastReceive = 0;
};

// Takes the draws of mesh 0 while set.
bool gHookTakesMesh0 = false;
// Returning true tells the draw that the hook handled it, so the material's shader is not applied;
// false leaves the draw to go on as usual. The log entry carries no layer, unlike those of the
// recorders.
bool drawHook(void*, const cModel::SHADER_SETUP_CB_PARAM_T& param) {
    if (!gHookTakesMesh0 || meshIndex(*param.mpMesh) != 0) return false;
    gCalls->push_back("hook M0");
    return true;
}

class ModelDraw : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls = &mCalls;
        // Left out of mByName, so the indices there start at "Depth".
        mShaders.add("Constant", new RecordingShader("Constant"));
        // The order of this list fixes the indices into mByName: tests take 2 for
        // "Debug_VertexColor" and 3 for "Toon".
        for (const char* name : {"Depth", "Outline", "Debug_VertexColor", "Toon"}) {
            auto* shader = new RecordingShader(name);
            mShaders.add(name, shader);
            mByName.push_back(shader);
        }
        // Must follow the registrations above: the fixed table is filled by looking up names in
        // the registry, and a name not found there leaves its slot empty.
        cModel::setupFixedShaders();
        // With shadow quality 0 the shadow layer draws nothing, so tests that don't raise it see
        // no "L9" entries in their logs.
        mConfig.mShadow = 0;
    }
    // The state cleared here is global and outlives the fixture, so leftovers would leak into the
    // next test. It runs before the fixture's members are destroyed, while the shaders in the
    // fixed table still exist.
    void TearDown() override {
        cModel::clearFixedShaders();
        Vx::ModelDrawHook = {};
        Vx::modelDebugShader = 0;
        Vx::modelWireFrame = 0;
        gCalls = nullptr;
        gModel = nullptr;
        gHookTakesMesh0 = false;
    }

    // Materials "Opaque" (blend 0) and "Clear" (blend 2), both drawn with "Toon". Mesh 0 and 1
    // opaque, mesh 2 translucent; outlines of width 1 on meshes 0 (alpha 1), 1 (alpha 0.5)
    // and 2 (alpha 1).
    std::shared_ptr<cModel> makeModel() {
        const uint8_t white[4] = {255, 255, 255, 255};
        MDL_DESC_T d = yoha::test::meshModel({});
        // The base description already holds one material, which becomes material 0; "Clear" is
        // appended as material 1.
        d.materials[0].name = "Opaque";
        d.materials[0].shader = "Toon";
        MDL_MATERIAL_T clear;
        clear.name = "Clear";
        clear.shader = "Toon";
        clear.blend = 2;
        d.materials.push_back(clear);
        // The values are material indices, so meshes 0 and 1 share material 0 and mesh 2 uses
        // material 1. Names come from the mesh count before the push: "M0", "M1", "M2".
        for (uint32_t material : {0u, 0u, 1u}) {
            d.meshes.push_back(yoha::test::rectangle("M" + std::to_string(d.meshes.size()), -1, 1, 1, -1, white,
                                                     true, material));
        }
        const std::vector<uint8_t> bytes = writeModel(d);
        auto model = std::make_shared<cModel>(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()),
                                              nullptr);
        // The 0.5 on opaque mesh 1 is the interesting one: its outline is expected on neither
        // layer, while the fully opaque outlines of meshes 0 and 2 are drawn.
        const float alphas[3] = {1.0f, 0.5f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            model->mMeshDraws[i].mOutlineWidth = 1.0f;
            model->mMeshDraws[i].mOutlineColor[3] = alphas[i];
        }
        // From here on meshIndex resolves against this model, so calling makeModel again while
        // drawing an older model would log -1 for its meshes.
        gModel = model.get();
        return model;
    }

    // Registers again on each call because a render uses up the entries it was given. The log is
    // cleared first, so the result covers this frame alone.
    std::vector<std::string> frame(cModel& model) {
        mCalls.clear();
        model.registerDraw(1);
        mRenderer.render();
        return mCalls;
    }

    std::vector<std::string> mCalls;
    Vx::sLogger mLogger{"T"};
    Vx::sConfig mConfig;
    Vx::sGraphics mGraphics{64, 36};
    Vx::sCamera mCameras{64, 36};
    Vx::sShadow mShadow;
    Vx::sTexture mTexture;
    Vx::sRenderer mRenderer;
    Vx::sShader mShaders;
    Vx::sLight mLights;
    Vx::sFog mFogs;
    // Borrowed pointers; the shaders themselves were handed to the registry.
    std::vector<RecordingShader*> mByName;  // Depth, Outline, Debug_VertexColor, Toon
};

using Calls = std::vector<std::string>;

TEST_F(ModelDraw, LayersTakeTheirMeshesAndOutlines) {
    Vx::tCamera camera(0);
    auto model = makeModel();
    struct Case {
        const char* name;
        // A plain function pointer, so the case lambdas can't capture anything and must reach
        // state through the model or globals.
        void (*setUp)(cModel&);
        Calls expected;
    };
    // The reuse flag is 1 when the previous draw of the same entry used the same shader. Mesh 1
    // follows mesh 0 with "Toon" and gets r1; the switch to "Outline" gives r0, and layer 3 is a
    // separate entry that starts at r0 again. Mesh 1's outline is missing throughout because of
    // its 0.5 alpha.
    const Case cases[] = {
        {"opaque meshes then the opaque outline on 2; the translucent mesh and its outline on 3",
         [](cModel&) {},
         {"L2 M0 Toon r0", "L2 M1 Toon r1", "L2 M0 Outline r0", "L3 M2 Toon r0", "L3 M2 Outline r0"}},
        {"a colour-multiplier alpha of 0 hides the meshes but not their outlines",
         [](cModel& m) { m.mMaterials[0].mColor[3] = 0.0f; },
         {"L2 M0 Outline r0", "L3 M2 Toon r0", "L3 M2 Outline r0"}},
        {"a solo mesh draws alone, its outline included",
         [](cModel& m) { m.mSoloMesh = 2; },
         {"L3 M2 Toon r0", "L3 M2 Outline r0"}},
        {"a hidden mesh loses its outline too",
         [](cModel& m) { m.mMeshDraws[0].mFlags |= 1; },
         {"L2 M1 Toon r0", "L3 M2 Toon r0", "L3 M2 Outline r0"}},
        {"the debug view replaces the visible meshes' shader only",
         [](cModel&) { Vx::modelDebugShader = 1; },
         {"L2 M0 Debug_VertexColor r0", "L2 M1 Debug_VertexColor r1", "L2 M0 Outline r0",
          "L3 M2 Debug_VertexColor r0", "L3 M2 Outline r0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases change the model in place, so each one starts from a fresh model.
        model = makeModel();
        // This switch is global and not part of the model, so it has to be put back before the
        // next case sets its own state.
        Vx::modelDebugShader = 0;
        c.setUp(*model);
        EXPECT_EQ(frame(*model), c.expected);
    }
}

// Nothing is rendered here; the test reads the draw lists that registration filled.
TEST_F(ModelDraw, RegistrationUsesTheCurrentCameraOnThreeLayers) {
    auto model = makeModel();
    mCameras.setCurrent(3);
    model->registerDraw(7);
    for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) {
        const Vx::cDrawList& list = mRenderer.getDrawList(layer);
        // Layer 2 takes opaque meshes, 3 translucent ones and 9 shadows. The entry on 9 is there
        // even though the fixture sets shadow quality to 0, so that setting takes effect when
        // drawing, not when registering.
        const bool expected = layer == 2 || layer == 3 || layer == 9;
        ASSERT_EQ(list.getCount(), expected ? 1 : 0) << int(layer);
        if (!expected) continue;
        // One bit per camera: current camera 3 gives a mask of 8.
        EXPECT_EQ(list.getEntry(0).mCameraMask, 1u << 3);
        EXPECT_EQ(list.getEntry(0).mpObject, &model->mDrawObject);
        // The value passed to registerDraw sits above the low 11 bits of the key, so 7 contributes
        // 7 * 2048 = 14336.
        EXPECT_EQ(list.getEntry(0).mKey >> 11, 7u);
    }
}

// The material colours the shaders see, one record per mesh draw.
std::vector<std::array<float, 4>>* gColors = nullptr;
// Reads the colour through the context's material, which is where the scaled values are visible
// during the draw. Returning true keeps the shaders from being applied. gColors must be set while
// this hook is installed.
bool colorHook(void*, const cModel::SHADER_SETUP_CB_PARAM_T& param) {
    const float* c = param.mpContext->mpMaterial->mColor;
    gColors->push_back({c[0], c[1], c[2], c[3]});
    return true;
}

TEST_F(ModelDraw, ColourScaleMultipliesIntoMaterialColoursForTheDrawOnly) {
    Vx::tCamera camera(0);
    auto model = makeModel();
    std::vector<std::array<float, 4>> colors;
    gColors = &colors;
    // The hook never reads its context, but one has to be given because a hook with a null context
    // is off.
    Vx::ModelDrawHook = {&colorHook, this};
    // Makes material 1 differ from material 0, so the product 0.5 * 0.5 = 0.25 can't be mistaken
    // for the bare scale.
    model->mMaterials[1].mColor[0] = 0.5f;
    model->mColorScale = Vx::Vec3(0.5f, 0.25f, 2.0f);
    frame(*model);
    // The vector is local to this test, so the global must not keep pointing at it.
    gColors = nullptr;
    // Meshes 0 and 1 in material 0, mesh 2 in material 1; alpha is left alone.
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0], (std::array<float, 4>{0.5f, 0.25f, 2.0f, 1.0f}));
    EXPECT_EQ(colors[2], (std::array<float, 4>{0.25f, 0.25f, 2.0f, 1.0f}));
    // After the draw the materials hold their unscaled values again, so repeated frames don't
    // multiply the scale up.
    EXPECT_EQ(model->mMaterials[0].mColor[0], 1.0f);
    EXPECT_EQ(model->mMaterials[1].mColor[0], 0.5f);
    EXPECT_EQ(model->mMaterials[1].mColor[2], 1.0f);
}

// Draws the model at two instance matrices from a draw entry of its own.
struct Instanced {
    cModel* model;
    Vx::Matrix matrices[2];
    uint8_t masks[2];
    // Null passes no masks, and both instances are then drawn.
    const uint8_t* maskPointer = nullptr;
    // Has the signature a draw entry expects, with the object passed as the untyped argument. The
    // object must stay alive until the render is done.
    static void callback(void* self) {
        auto* s = static_cast<Instanced*>(self);
        s->model->draw(s->matrices, 2, s->maskPointer);
    }
};

TEST_F(ModelDraw, ReuseFollowsTheShaderIndexInstancesAndTheHook) {
    Vx::tCamera camera(0);
    auto model = makeModel();
    Instanced instanced{model.get(), {}, {}};
    // Uses layer 2 alone, so translucent mesh 2 and its outline don't appear in the expected
    // calls.
    mRenderer.addDraw(2, 1, 1, &Instanced::callback, &instanced);
    mRenderer.render();
    // Instances are drawn inside the mesh loop: mesh 0 twice, then mesh 1 twice. The first call
    // binds and the other three reuse; the change to "Outline" starts over at r0.
    EXPECT_EQ(mCalls, (Calls{"L2 M0 Toon r0", "L2 M0 Toon r1", "L2 M1 Toon r1", "L2 M1 Toon r1",
                             "L2 M0 Outline r0", "L2 M0 Outline r1"}));

    // A draw the hook took makes the next one bind everything again.
    int context = 0;
    Vx::ModelDrawHook = {&drawHook, &context};
    gHookTakesMesh0 = true;
    mCalls.clear();
    mRenderer.addDraw(2, 1, 1, &Instanced::callback, &instanced);
    mRenderer.render();
    // The hook is asked for each instance, hence two entries. Mesh 1's first draw is now r0, where
    // it was r1 without the hook.
    EXPECT_EQ(mCalls, (Calls{"hook M0", "hook M0", "L2 M1 Toon r0", "L2 M1 Toon r1", "L2 M0 Outline r0",
                             "L2 M0 Outline r1"}));

    // The hook is only asked for the materials' own shaders; without its context it is off.
    Vx::ModelDrawHook = {&drawHook, nullptr};
    mCalls.clear();
    mRenderer.addDraw(2, 1, 1, &Instanced::callback, &instanced);
    mRenderer.render();
    // gHookTakesMesh0 is still true, so mesh 0 reaching its own shader shows that the null context
    // alone turned the hook off.
    EXPECT_EQ(mCalls.front(), "L2 M0 Toon r0");
}

// A draw hook as the game installs one: it starts from the model's selection hook or the
// material's shader, applies a shader only when that differs from the material's own, then
// runs the material's post-apply callback.
bool selectingHook(void*, const cModel::SHADER_SETUP_CB_PARAM_T& param) {
    const cModel& model = *param.mpContext->mpModel;
    const Zarnik::IModelShader* shader = model.selectStartShader(param);
    // Returning false hands the draw back, and the draw applies the material's shader itself. The
    // post-apply callback below is skipped on this path.
    if (!shader || shader == param.mpMaterial->shader) return false;
    shader->apply(*param.mpMaterial, *param.mpJoint, *param.mpMesh, param.mpContext);
    // Comes after apply, and goes through the context's material, which carries the callback, not
    // through the material instance given to the shader.
    param.mpContext->mpMaterial->postApply(param);
    return true;
}

TEST_F(ModelDraw, DrawHookStartsFromTheSelectionHookOrTheMaterialShader) {
    Vx::tCamera camera(0);
    int context = 0;
    Vx::ModelDrawHook = {&selectingHook, &context};
    auto model = makeModel();
    // With mesh 0 alone and its outline width at 0, a frame has exactly one draw, so each expected
    // log is a single line.
    model->mSoloMesh = 0;
    model->mMeshDraws[0].mOutlineWidth = 0.0f;
    int postApplied = 0;
    // Runs when selectingHook applied a shader; the count below stays 0 as long as the draw is
    // left to the material's own shader.
    model->mMaterials[0].mPostApply = [&](const cModel::SHADER_SETUP_CB_PARAM_T& param) {
        EXPECT_EQ(meshIndex(*param.mpMesh), 0);
        ++postApplied;
    };
    // No selection hook: the material's own shader, applied by the draw.
    EXPECT_EQ(frame(*model), (Calls{"L2 M0 Toon r0"}));
    EXPECT_EQ(postApplied, 0);

    const Zarnik::IModelShader* debug = mByName[2];
    // A shader other than the material's makes the hook take the draw, so the post-apply count
    // goes from 0 to 1.
    model->mShaderSelect = [debug](const cModel::SHADER_SETUP_CB_PARAM_T&) { return debug; };
    EXPECT_EQ(frame(*model), (Calls{"L2 M0 Debug_VertexColor r0"}));
    EXPECT_EQ(postApplied, 1);
}

TEST_F(ModelDraw, ShadowPassDrawsCastersOncePerCascade) {
    Vx::tCamera camera(0);
    mShadow.mCascades.resize(2);
    struct Case {
        const char* name;
        uint8_t quality;
        void (*setUp)(cModel&);
        Calls expected;
    };
    // The log runs cascade by cascade, with reuse starting at r0 in each. Both opaque meshes use
    // material 0, so one change to it removes both. Bit 1 of the model or material flags allows
    // casting, and material bit 4 stops it at quality 1 but not at 2. Translucent mesh 2 is never
    // expected.
    const Case cases[] = {
        {"both opaque meshes, in each cascade", 2, [](cModel&) {},
         {"L9 M0 Depth r0", "L9 M1 Depth r1", "L9 M0 Depth r0", "L9 M1 Depth r1"}},
        {"quality off draws nothing", 0, [](cModel&) {}, {}},
        {"a model that casts no shadow", 2, [](cModel& m) { m.mFlags &= ~1; }, {}},
        {"a material without the cast flag", 2, [](cModel& m) { m.mMaterials[0].mParam.mFlags &= ~1u; }, {}},
        {"a material that writes no depth", 2, [](cModel& m) { m.mMaterials[0].mDepthMode = 1; }, {}},
        {"no cast at low quality", 1, [](cModel& m) { m.mMaterials[0].mParam.mFlags |= 4; }, {}},
        {"the same flag at higher quality", 2, [](cModel& m) { m.mMaterials[0].mParam.mFlags |= 4; },
         {"L9 M0 Depth r0", "L9 M1 Depth r1", "L9 M0 Depth r0", "L9 M1 Depth r1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel();
        mConfig.mShadow = c.quality;
        c.setUp(*model);
        const Calls calls = frame(*model);
        Calls shadow;
        for (const std::string& call : calls) {
            // A search limited to position 0, so this is a prefix test that drops the calls of
            // layers 2 and 3.
            if (call.rfind("L9", 0) == 0) shadow.push_back(call);
        }
        EXPECT_EQ(shadow, c.expected);
    }

    // Cascade masks pick the instances per cascade: instance 0 only in cascade 1, instance 1 in
    // both.
    mConfig.mShadow = 2;
    auto model = makeModel();
    model->mSoloMesh = 0;
    // A mask has one bit per cascade: 2 is binary 10, cascade 1 alone, and 3 is binary 11,
    // cascades 0 and 1.
    Instanced instanced{model.get(), {}, {2, 3}};
    // Set after construction because it points into the object itself; a copy would still point at
    // the original's masks.
    instanced.maskPointer = instanced.masks;
    mCalls.clear();
    mRenderer.addDraw(9, 1, 1, &Instanced::callback, &instanced);
    mRenderer.render();
    // Cascade 0 draws instance 1 only, giving one r0. Cascade 1 draws both instances, giving r0
    // and then r1.
    EXPECT_EQ(mCalls, (Calls{"L9 M0 Depth r0", "L9 M0 Depth r0", "L9 M0 Depth r1"}));
}

TEST_F(ModelDraw, ReceiveShadowsNeedsModelMaterialAndActiveShadows) {
    Vx::tCamera camera(0);
    RecordingShader* toon = mByName[3];
    struct Case {
        const char* name;
        uint8_t quality;
        size_t cascades;
        void (*setUp)(cModel&);
        uint8_t expected;
    };
    // The flag is 1 only with quality above 0, at least one cascade, and bit 2 set on both model
    // and material. Material bit 8 takes it away at quality 1 and has no effect at 2.
    const Case cases[] = {
        {"all set", 2, 2, [](cModel&) {}, 1},
        {"no cascades", 2, 0, [](cModel&) {}, 0},
        {"quality off", 0, 2, [](cModel&) {}, 0},
        {"the model receives none", 2, 2, [](cModel& m) { m.mFlags &= ~2; }, 0},
        {"the material receives none", 2, 2, [](cModel& m) { m.mMaterials[1].mParam.mFlags &= ~2u; }, 0},
        {"none at low quality", 1, 2, [](cModel& m) { m.mMaterials[1].mParam.mFlags |= 8; }, 0},
        {"the low-quality flag at higher quality", 2, 2, [](cModel& m) { m.mMaterials[1].mParam.mFlags |= 8; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mShadow.mCascades.resize(c.cascades);
        mConfig.mShadow = c.quality;
        auto model = makeModel();
        model->mSoloMesh = 2;  // the translucent mesh of material 1, drawn last
        c.setUp(*model);
        // Neither 0 nor 1, so a frame in which "Toon" was never applied fails instead of passing
        // on the previous case's value.
        toon->mLastReceive = 255;
        frame(*model);
        EXPECT_EQ(toon->mLastReceive, c.expected);
    }
}

TEST_F(ModelDraw, SceneCarriesTheSelectedGroupsAndGatheredLights) {
    Vx::tCamera camera(0);
    struct Bound {
        Vx::cLightGroup* lights;
        Vx::cFogGroup* fog;
        std::vector<uint32_t> pointLights;
    };
    std::vector<Bound> bound;
    // Ids are copied out during the bind, so what is recorded doesn't depend on the scene object
    // afterwards.
    mShaders.setSceneBinder([&](const Vx::sShader::SCENE_T& scene) {
        Bound b{scene.mpLightGroup, scene.mpFogGroup, {}};
        for (const Vx::iLight* light : scene.mPointLights) b.pointLights.push_back(light->getId());
        bound.push_back(b);
    });
    auto model = makeModel();
    // Leaves a single opaque mesh without outline, so one frame is expected to bind the scene
    // once.
    model->mSoloMesh = 0;
    model->mMeshDraws[0].mOutlineWidth = 0.0f;

    // No groups: one bind per entry with neither group.
    frame(*model);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].lights, nullptr);
    EXPECT_EQ(bound[0].fog, nullptr);

    // Indices past the end pick the last group; a no-fog mesh gets no fog group.
    for (int i = 0; i < 2; ++i) {
        mLights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
        mFogs.mGroups.push_back(std::make_unique<Vx::cFogGroup>());
    }
    // With two groups, index 5 resolves to group 1, while fog index 0 is in range and is taken as
    // it is.
    model->mLightGroup = 5;
    model->mFogIndex = 0;
    bound.clear();
    frame(*model);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].lights, mLights.mGroups[1].get());
    EXPECT_EQ(bound[0].fog, mFogs.mGroups[0].get());
    // Bit 2 of the mesh flags turns fog off for that mesh; bit 1 is the one that hides it.
    model->mMeshDraws[0].mFlags |= 2;
    bound.clear();
    frame(*model);
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].fog, nullptr);

    // With point lights the scene is bound per instance with the lights that reach the
    // instance's bounding sphere (centre 0, radius 1 scaled by 2), nearest first.
    auto* near = new Vx::cPointLight;
    near->mPos = Vx::Vec3(10.0f, 0.0f, 0.0f);
    near->mRangeMax = 9.0f;  // 10 < 9 + 2
    auto* nearer = new Vx::cPointLight;
    // Distance 5 is less than 5 + 2, so this light reaches the first instance and sorts ahead of
    // the one at 10.
    nearer->mPos = Vx::Vec3(0.0f, 5.0f, 0.0f);
    nearer->mRangeMax = 5.0f;
    auto* far = new Vx::cPointLight;
    // Too far from the first instance, as 20 is more than 10 + 2, but right at the centre of the
    // second.
    far->mPos = Vx::Vec3(0.0f, 0.0f, 20.0f);
    far->mRangeMax = 10.0f;
    mLights.mGroups[1]->addLight(near);
    mLights.mGroups[1]->addLight(nearer);
    mLights.mGroups[1]->addLight(far);
    Instanced instanced{model.get(), {}, {}};
    instanced.matrices[0] = Vx::Matrix::identity;
    // Scales the three axes by 2, which turns the bounding radius of 1 into 2.
    instanced.matrices[0].r0.x = instanced.matrices[0].r1.y = instanced.matrices[0].r2.z = 2.0f;
    instanced.matrices[1] = instanced.matrices[0];
    // Row 3 holds the translation. From z = 20 the first two lights are about 22.4 and 20.6 away,
    // beyond their reach of 11 and 7.
    instanced.matrices[1].r3 = Vx::Vec4(0.0f, 0.0f, 20.0f, 1.0f);
    bound.clear();
    mRenderer.addDraw(2, 1, 1, &Instanced::callback, &instanced);
    mRenderer.render();
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0].pointLights, (std::vector<uint32_t>{nearer->getId(), near->getId()}));
    EXPECT_EQ(bound[1].pointLights, (std::vector<uint32_t>{far->getId()}));
}

TEST(LightGroup, GatheringKeepsReachingEnabledLightsNearestFirst) {
    Vx::sLight manager;
    Vx::cLightGroup group;
    struct Case {
        const char* name;
        Vx::Vec3 pos;
        float rangeMax;
        bool enabled;
        float alpha;
        bool gathered;
    };
    // All lights have range 10 and the sphere has radius 2, so the limit is 12. The comparison is
    // strict: 12 is left out and 11.99 is kept.
    const Case cases[] = {
        {"exactly at range + radius", {12, 0, 0}, 10, true, 1, false},
        {"just inside", {11.99f, 0, 0}, 10, true, 1, true},
        {"disabled", {1, 0, 0}, 10, false, 1, false},
        {"alpha 0", {1, 0, 0}, 10, true, 0, false},
        {"alpha just visible", {0, 3, 0}, 10, true, 0.00001f, true},
    };
    std::vector<uint32_t> ids;
    for (const Case& c : cases) {
        auto* light = new Vx::cPointLight;
        light->mPos = c.pos;
        light->mRangeMax = c.rangeMax;
        light->mbEnable = c.enabled;
        light->mColor.a = c.alpha;
        group.addLight(light);
        ids.push_back(light->getId());
    }
    EXPECT_EQ(ids.front(), 5u);  // after the group's four embedded lights
    // Starts with a stale null entry that gathering has to clear; otherwise the loop below would
    // dereference it.
    std::vector<Vx::iLight*> out{nullptr};
    Vx::sLight::gatherLights(group, out, Vx::Vec3(0, 0, 0), 2.0f);
    std::vector<uint32_t> gathered;
    for (const Vx::iLight* light : out) gathered.push_back(light->getId());
    // The light at distance 3 was added last but comes before the one at 11.99, so the order is by
    // distance and not by insertion.
    EXPECT_EQ(gathered, (std::vector<uint32_t>{ids[4], ids[1]}));

    // Comparisons with NaN are false, so no light counts as reaching the sphere, and the two
    // earlier results are cleared too.
    Vx::sLight::gatherLights(group, out, Vx::Vec3(std::nanf(""), 0, 0), 2.0f);
    EXPECT_TRUE(out.empty());

    group.removeLight(ids[1]);
    // Removing an id that is already gone changes nothing: five lights minus one leaves four.
    group.removeLight(ids[1]);
    EXPECT_EQ(group.mPointLights.size(), 4u);
    EXPECT_EQ(group.findLight(ids[1]), nullptr);
    EXPECT_EQ(group.findLight(ids[2])->getId(), ids[2]);

    // Group selection: none without groups, the last one past the end.
    EXPECT_EQ(manager.selectGroup(0), nullptr);
    manager.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    manager.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    EXPECT_EQ(manager.selectGroup(1), manager.mGroups[1].get());
    EXPECT_EQ(manager.selectGroup(200), manager.mGroups[1].get());
}

TEST(FogGroup, AFreshGroupFogsByTheFirstDistanceFogOnly) {
    Vx::cFogGroup group;
    EXPECT_FLOAT_EQ(group.mDistance[0].mNear, 5000.0f);
    EXPECT_FLOAT_EQ(group.mDistance[0].mFar, 50000.0f);
    // The second fog starts at ten million units and ends one unit later, far beyond the first
    // one's 50000. Both values are exact in a float.
    EXPECT_FLOAT_EQ(group.mDistance[1].mNear, 10000000.0f);
    EXPECT_FLOAT_EQ(group.mDistance[1].mFar, 10000001.0f);
    EXPECT_EQ(group.mDistance[1].mIndex, 1);
    EXPECT_LT(group.mHeight.mLow, group.mHeight.mHigh);
    // The whole height band lies far below zero, so ordinary heights are above it.
    EXPECT_LT(group.mHeight.mHigh, -9000000.0f);
}

TEST(ShaderRegistry, ResetKeepsOnlyTheBuiltInsAndFindTakesTheFirstName) {
    Vx::sShader registry;
    // A new registry is empty; the built-in shaders appear only once reset has run.
    EXPECT_EQ(registry.getShader(0), nullptr);
    registry.add("Toon", new Vx::iModelShader);
    auto* first = new Vx::iModelShader;
    registry.add("Twin", first);
    registry.add("Twin", new Vx::iModelShader);
    EXPECT_EQ(registry.getShader(registry.find("Twin")), first);
    // Lookup is case-sensitive, and this value means the name was not found.
    EXPECT_EQ(registry.find("twin"), 0xFFFFFFFFu);
    registry.reset();
    ASSERT_EQ(registry.getShaderCount(), 2u);
    EXPECT_EQ(registry.find("Constant"), 0u);
    EXPECT_EQ(registry.find("Depth"), 1u);
    EXPECT_EQ(registry.find("Toon"), 0xFFFFFFFFu);
    EXPECT_EQ(registry.getShader(2), nullptr);

    // The fixed table takes what the registry has by name and leaves the rest empty.
    cModel::setupFixedShaders();
    // Fixed slot 0 is "Depth", which reset put at registry index 1. The other names are not
    // registered here, so their slots stay null.
    EXPECT_EQ(cModel::getFixedShader(0), registry.getShader(1));
    for (uint32_t i = 1; i < cModel::kFixedShaderCount; ++i) EXPECT_EQ(cModel::getFixedShader(i), nullptr) << i;
    EXPECT_EQ(cModel::getFixedShader(cModel::kFixedShaderCount), nullptr);
    // The table is static and the registry is local, so it is cleared before the registry goes
    // away.
    cModel::clearFixedShaders();
}

}  // namespace
