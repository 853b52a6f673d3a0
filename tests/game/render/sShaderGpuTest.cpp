/*
 * Checks that the game's set-up fills the model shader registry as expected, and that its draw
 * hook swaps a draw's shader for the right variant. The first test walks the registry against a
 * table of names, classes and files, then looks at the hook, the scene buffer binding and the
 * fixed shader slots. The hook tests build one-rectangle draws, ask sShader::chooseShader for a
 * shader and turn the returned pointer back into a registry name to compare. Shadow cases ask the
 * same question from a callback inside a render, because the choice depends on the layer being
 * drawn. selectShader is checked for its return value and for the order of apply and post-apply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ModelShaderGpuFixture.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "render/cMS_Constant.h"
#include "render/cMS_Debug_Diffuse.h"
#include "render/cMS_Depth_Wind.h"
#include "render/cMS_HalfLambert.h"
#include "render/cMS_Magma.h"
#include "render/cMS_Outline.h"
#include "render/cMS_Toon.h"

namespace {

using Vx::cModel;
using namespace yoha::tools;

// An empty fixture of its own gives these tests their own suite name, and GameShaderHookGpu builds
// on it.
class GameShaderGpu : public yoha::test::ModelShaderGpuFixture {};

// One expected registry entry. The name is the key for find(), and file is the part of the path
// that differs between programs. The two are separate because several entries can share one
// program: Debug_VertexColorR to Debug_VertexColorA all load Debug_VertexColor.
struct Entry {
    const char* name;
    // type_info cannot be copied, but the object typeid refers to lives until the program ends, so
    // a reference can be kept in a static table.
    const std::type_info& type;
    const char* file;
};

// Entries 2 to 52 as the set's table gives them.
const Entry kTable[] = {
    {"HalfLambert", typeid(cMS_HalfLambert), "HalfLambert"},
    {"HalfLambert_Wind", typeid(cMS_HalfLambert_Wind), "HalfLambert_Wind"},
    {"HalfLambert_Nrm", typeid(cMS_HalfLambert_Nrm), "HalfLambert_Nrm"},
    {"HalfLambert_Nrm_Detail", typeid(cMS_HalfLambert_Nrm_Detail), "HalfLambert_Nrm_Detail"},
    {"HalfLambert_Nrm_Wind", typeid(cMS_HalfLambert_Nrm_Wind), "HalfLambert_Nrm_Wind"},
    {"HalfLambert_Nrm_Spc", typeid(cMS_HalfLambert_Nrm_Spc), "HalfLambert_Nrm_Spc"},
    {"HalfLambert_Nrm_Spc_Detail", typeid(cMS_HalfLambert_Nrm_Spc_Detail), "HalfLambert_Nrm_Spc_Detail"},
    {"HalfLambert_Nrm_Spc_Wind", typeid(cMS_HalfLambert_Nrm_Spc_Wind), "HalfLambert_Nrm_Spc_Wind"},
    {"HalfLambert_Nrm_Spc_FresnelAlpha", typeid(cMS_HalfLambert_Nrm_Spc_FresnelAlpha),
     "HalfLambert_Nrm_Spc_FresnelAlpha"},
    {"HalfLambert_Nrm2_Spc_FresnelAlpha", typeid(cMS_HalfLambert_Nrm_Spc_FresnelAlpha),
     "HalfLambert_Nrm2_Spc_FresnelAlpha"},
    {"HalfLambert_Nrm_Spc_Flag", typeid(cMS_HalfLambert_Nrm_Spc_Flag), "HalfLambert_Nrm_Spc_Flag"},
    {"Toon", typeid(cMS_Toon), "Toon"},
    {"Constant_Fog", typeid(cMS_Constant), "Constant_Fog"},
    {"Constant_Height", typeid(cMS_Constant_Height), "Constant_Height"},
    {"Constant_UvDistortion", typeid(cMS_Constant_UvDistortion), "Constant_UvDistortion"},
    {"Constant_BandingDither", typeid(cMS_Constant_BandingDither), "Constant_BandingDither"},
    {"Constant_DepthFade", typeid(cMS_Constant_DepthFade), "Constant_DepthFade"},
    {"AlphaCrunch", typeid(cMS_AlphaCrunch), "AlphaCrunch"},
    {"OutlineVC", typeid(cMS_OutlineVC), "OutlineVC"},
    {"Magma", typeid(cMS_Magma), "Magma"},
    {"Constant_AtC", typeid(cMS_Constant), "Constant_AtC"},
    {"HalfLambert_Wind_AtC", typeid(cMS_HalfLambert_Wind), "HalfLambert_Wind_AtC"},
    {"HalfLambert_Nrm_AtC", typeid(cMS_HalfLambert_Nrm), "HalfLambert_Nrm_AtC"},
    {"HalfLambert_Nrm_Wind_AtC", typeid(cMS_HalfLambert_Nrm_Wind), "HalfLambert_Nrm_Wind_AtC"},
    {"HalfLambert_Nrm_Spc_AtC", typeid(cMS_HalfLambert_Nrm_Spc), "HalfLambert_Nrm_Spc_AtC"},
    {"HalfLambert_Nrm_Spc_Wind_AtC", typeid(cMS_HalfLambert_Nrm_Spc_Wind), "HalfLambert_Nrm_Spc_Wind_AtC"},
    {"HalfLambert_Nrm_Spc_Dither", typeid(cMS_HalfLambert_Nrm_Spc), "HalfLambert_Nrm_Spc_Dither"},
    {"HalfLambert_Nrm_Spc_FresnelAlpha_Dither", typeid(cMS_HalfLambert_Nrm_Spc_FresnelAlpha),
     "HalfLambert_Nrm_Spc_FresnelAlpha_Dither"},
    {"Toon_AtC", typeid(cMS_Toon), "Toon_AtC"},
    {"Toon_Dither", typeid(cMS_Toon), "Toon_Dither"},
    {"HalfLambert_Nrm_Spc_Doublesided", typeid(cMS_HalfLambert_Nrm_Spc), "HalfLambert_Nrm_Spc_Doublesided"},
    {"HalfLambert_Nrm_Spc_Wind_Doublesided", typeid(cMS_HalfLambert_Nrm_Spc_Wind),
     "HalfLambert_Nrm_Spc_Wind_Doublesided"},
    {"Toon_Doublesided", typeid(cMS_Toon), "Toon_Doublesided"},
    {"Toon_AtC_Doublesided", typeid(cMS_Toon), "Toon_AtC_Doublesided"},
    {"Toon_Dither_Doublesided", typeid(cMS_Toon), "Toon_Dither_Doublesided"},
    {"Toon_WeaponClose", typeid(cMS_Toon_WeaponClose), "Toon_WeaponClose"},
    {"Outline", typeid(cMS_Outline), "Outline"},
    {"OutlineVC_Dither", typeid(cMS_OutlineVC), "OutlineVC_Dither"},
    {"OutlineVC_WeaponClose", typeid(cMS_OutlineVC), "OutlineVC_WeaponClose"},
    {"Magma_DepthFade", typeid(cMS_Magma), "Magma_DepthFade"},
    {"Depth_Wind", typeid(cMS_Depth_Wind), "Depth_Wind"},
    {"Depth_Flag", typeid(cMS_Depth_Flag), "Depth_Flag"},
    {"Debug_VertexColor", typeid(cMS_Debug_Diffuse), "Debug_VertexColor"},
    {"Debug_VertexColorR", typeid(cMS_Debug_Diffuse), "Debug_VertexColor"},
    {"Debug_VertexColorG", typeid(cMS_Debug_Diffuse), "Debug_VertexColor"},
    {"Debug_VertexColorB", typeid(cMS_Debug_Diffuse), "Debug_VertexColor"},
    {"Debug_VertexColorA", typeid(cMS_Debug_Diffuse), "Debug_VertexColor"},
    {"Debug_Diffuse", typeid(cMS_Debug_Diffuse), "Debug_Diffuse"},
    {"Debug_Normal", typeid(cMS_Debug_Normal), "Debug_Normal"},
    {"Debug_Specular", typeid(cMS_Debug_Specular), "Debug_Specular"},
    {"Debug_FresnelRoughness", typeid(cMS_Debug_FresnelRoughness), "Debug_FresnelRoughness"},
};

TEST_F(GameShaderGpu, SetUpRegistersTheSetBehindTheBuiltinsAndInstallsHookAndBinder) {
    // Cleared first, so that the value 5 checked further down must have been written by the
    // set-up.
    mShadow->mShadowMapSlot = 0;
    // A second set-up starts again from "Constant" and "Depth".
    mGame->setup();
    // Index 13 is "Toon", entry 11 of kTable. The pointer is kept for its address and is not
    // dereferenced after the second set-up, which must put a new object there.
    const Vx::iModelShader* firstToon = mRegistry->getShader(13);
    mGame->setup();
    // Two built-in shaders plus the 51 rows of kTable. This is an ASSERT because the code below
    // reads the registry by index up to 52, and the count also shows that a repeated set-up does
    // not append a second set.
    ASSERT_EQ(mRegistry->getShaderCount(), 53u);
    EXPECT_EQ(mRegistry->find("Constant"), 0u);
    EXPECT_EQ(mRegistry->find("Depth"), 1u);
    EXPECT_NE(mRegistry->getShader(13), firstToon);
    // Registry index i belongs to row i - 2, so the order of kTable is part of what is tested: a
    // row moved or inserted shifts the rows after it.
    for (uint32_t i = 2; i < 53; ++i) {
        const Entry& e = kTable[i - 2];
        SCOPED_TRACE(e.name);
        const Vx::iModelShader* shader = mRegistry->getShader(i);
        // Must stop the test on null, since the lines below dereference the pointer and typeid of
        // a dereferenced null pointer throws.
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(mRegistry->find(e.name), i);
        // typeid on a polymorphic object gives its exact class, so a shader of a base or derived
        // class fails here even if it would draw.
        EXPECT_EQ(typeid(*shader), e.type);
        EXPECT_EQ(shader->mPath, std::string("Shader/Model/Model_") + e.file + ".zkshd");
        // Bit 0 goes by index, not by name: it is set from 22 (Constant_AtC) to 30 (Toon_AtC).
        // That range takes in the two _Dither entries 28 and 29, while Toon_AtC_Doublesided at 35
        // is expected without it.
        EXPECT_EQ(shader->mFlags & 1u, i >= 22 && i <= 30 ? 1u : 0u);
        EXPECT_EQ(shader->getKind(), 1);
        // The build packs every program beside the executable.
        EXPECT_TRUE(shader->isReady());
    }
    // Expected masks for entries 44 to 52. The R, G, B and A views each have a single bit, 1, 2, 4
    // and 8, and the other five have 7, the R, G and B bits together.
    const uint8_t masks[] = {7, 1, 2, 4, 8, 7, 7, 7, 7};
    for (uint32_t i = 44; i < 53; ++i) {
        // static_cast checks nothing at run time, so this relies on the classes at 44 to 52 being
        // cMS_Debug_Diffuse or derived from it. The type check in the loop above pins down which
        // classes those are.
        EXPECT_EQ(static_cast<const cMS_Debug_Diffuse*>(mRegistry->getShader(i))->getMask(), masks[i - 44])
            << i;
    }
    EXPECT_EQ(mShadow->mShadowMapSlot, 5);
    // The hook is a function with a separate context pointer. The context has to be this game
    // object, the same one the hook tests pass to selectShader by hand.
    EXPECT_EQ(Vx::ModelDrawHook.mpFunction, &::sShader::selectShader);
    EXPECT_EQ(Vx::ModelDrawHook.mpContext, mGame.get());
    // The binder fills the game's scene buffer at slot 0.
    mRegistry->bindScene(Vx::sShader::SCENE_T{});
    GLint bound = 0;
    // Asks GL for the buffer at indexed uniform binding 0. The variable starts at 0, which is GL's
    // name for no buffer, so a failed query cannot look like a match.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), mGame->getConstantBuffer()->getBuffer());
    // The fixed table resolves right after set-up.
    cModel::setupFixedShaders();
    // Registry index expected in each fixed slot: Depth, Depth_Wind and Outline, then the nine
    // debug entries 44 to 52 in order.
    const uint32_t fixed[12] = {1, 42, 38, 44, 45, 46, 47, 48, 49, 50, 51, 52};
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(cModel::getFixedShader(i), mRegistry->getShader(fixed[i])) << i;
}

// Records its applies, so the order against the post-apply callable shows.
class RecordingShader : public Vx::iModelShader {
public:
    explicit RecordingShader(std::vector<std::string>& calls) : mCalls(calls) {}
    void apply(const Zarnik::MATERIAL_INSTANCE_T&, const Zarnik::JOINT_INSTANCE_T&,
               const Zarnik::MESH_INSTANCE_T&, const void*) const override {
        mCalls.push_back("apply");
    }
    // A reference to the test's own list, which must outlive the shader. It also lets the const
    // apply() append, because constness does not reach through a reference member.
    std::vector<std::string>& mCalls;
};

// Registers the shader set before each test and adds helpers that build a draw and name the shader
// chosen for it.
class GameShaderHookGpu : public GameShaderGpu {
protected:
    void SetUp() override {
        // The base fixture is completed first, since setup() works on the objects it provides.
        GameShaderGpu::SetUp();
        mGame->setup();
    }
    // Keeps a model alive together with the two structures that point into it. param.mpContext
    // points at the context member of the same object, so a DRAW_T must not be copied or moved;
    // makeDraw therefore hands it out by unique_ptr.
    struct DRAW_T {
        std::shared_ptr<cModel> model;
        cModel::DRAW_CONTEXT_T context;
        cModel::SHADER_SETUP_CB_PARAM_T param;
    };
    // Builds a draw of one white rectangle whose material uses the named shader. The other
    // arguments are the inputs the substitution looks at. Blend goes into the description before
    // the model is made, while the rest is set on the finished model.
    std::unique_ptr<DRAW_T> makeDraw(const std::string& shader, uint32_t blend, uint32_t rasterizer,
                                     float alpha, float depthFade = 0.0f) const {
        const uint8_t white[4] = {255, 255, 255, 255};
        MDL_DESC_T d = yoha::test::meshModel({yoha::test::rectangle("M", -1, 1, 1, -1, white, true)});
        d.materials[0].blend = blend;
        auto draw = std::make_unique<DRAW_T>();
        draw->model = makeModel(d, shader);
        cModel& model = *draw->model;
        model.mMeshDraws[0].mRasterizer = rasterizer;
        model.mAlpha.setValue(alpha);
        model.mMaterials[0].mParam.mVectors[5][0] = depthFade;  // p20
        draw->context.mpModel = &model;
        draw->context.mpMaterial = &model.mMaterials[0];
        draw->context.mpMesh = &model.mMeshDraws[0];
        draw->context.mpMatrix = &Vx::Matrix::identity;
        draw->param.mpMesh = &model.getMesh(0);
        draw->param.mpMaterial = &model.getMaterial(0);
        draw->param.mpJoint = &model.getJoint(0);
        // Address of a member of the heap object, so it stays valid when the unique_ptr is
        // returned.
        draw->param.mpContext = &draw->context;
        return draw;
    }
    // Finds the entry by pointer identity. A registered shader without an entry name gives "?", a
    // shader outside the registry "unregistered" and null "none", so a wrong choice shows up as a
    // readable string.
    std::string nameOf(const Zarnik::IModelShader* shader) const {
        for (uint32_t i = 0; i < mRegistry->getShaderCount(); ++i) {
            if (mRegistry->getShader(i) == shader)
                return sShader::getEntryName(i) ? sShader::getEntryName(i) : "?";
        }
        return shader ? "unregistered" : "none";
    }
    // The hook's choice inside the renderer's shadow layer.
    std::string chosenInShadowPass(DRAW_T& draw) {
        mConfig->mShadow = 2;
        mShadow->createTargets(64, 64);
        Vx::tCamera camera(0);
        // The callback captures nothing, so its input and results travel through this struct by
        // the void pointer. It lives on the stack, which is enough because render() runs the
        // callback before this function returns.
        struct STATE_T {
            DRAW_T* draw;
            const Zarnik::IModelShader* chosen = nullptr;
            uint8_t layer = 0;
        } state{&draw};
        mRenderer->addDraw(
            Vx::sRenderer::kShadowLayer, 1, camera.getCameraMask(),
            [](void* object) {
                auto* s = static_cast<STATE_T*>(object);
                s->chosen = ::sShader::chooseShader(s->draw->param);
                s->layer = Vx::sRenderer::get()->getCurrentLayer();
            },
            &state);
        mRenderer->render();
        // Proves that the choice was made during the shadow layer. If the callback never ran,
        // chosen would still be null and the name would be "none", which no case expects.
        EXPECT_EQ(state.layer, Vx::sRenderer::kShadowLayer);
        return nameOf(state.chosen);
    }
};

TEST_F(GameShaderHookGpu, SubstitutionTablesRunInTheirOrder) {
    struct Case {
        const char* start;
        uint32_t blend;
        uint32_t rasterizer;
        float alpha;
        bool shadowPass;
        float depthFade;
        const char* expected;  // the start shader: the hook leaves the draw to the renderer
    };
    // Substitutions chain: Toon with blend 0, rasterizer 0 and alpha 0.5 first becomes Toon_Dither
    // and then Toon_Dither_Doublesided. Alpha below 1 wins over blend 1, as the second row shows,
    // and 0.99999 already counts as below 1. Likewise a depth fade of 0.00001 is enough for
    // Magma_DepthFade, while exactly 0 leaves Magma alone.
    const Case cases[] = {
        {"Toon", 1, 2, 1.0f, false, 0, "Toon_AtC"},
        {"Toon", 1, 2, 0.5f, false, 0, "Toon_Dither"},
        {"Toon", 0, 0, 0.5f, false, 0, "Toon_Dither_Doublesided"},
        {"Toon", 1, 0, 1.0f, false, 0, "Toon_AtC_Doublesided"},
        {"Toon", 0, 2, 0.99999f, false, 0, "Toon_Dither"},
        {"Toon", 0, 2, 1.0f, false, 0, "Toon"},
        {"HalfLambert_Nrm_Spc", 0, 0, 0.5f, false, 0, "HalfLambert_Nrm_Spc_Doublesided"},
        {"HalfLambert_Nrm_Spc", 0, 2, 0.5f, false, 0, "HalfLambert_Nrm_Spc_Dither"},
        {"HalfLambert_Nrm_Spc_FresnelAlpha", 0, 2, 0.5f, false, 0, "HalfLambert_Nrm_Spc_FresnelAlpha_Dither"},
        {"OutlineVC", 0, 2, 0.5f, false, 0, "OutlineVC_Dither"},
        {"HalfLambert_Nrm_Spc_Wind", 1, 0, 1.0f, false, 0, "HalfLambert_Nrm_Spc_Wind_Doublesided"},
        {"Magma", 0, 2, 1.0f, false, 0.0f, "Magma"},
        {"Magma", 0, 2, 1.0f, false, 0.00001f, "Magma_DepthFade"},
        {"HalfLambert_Wind", 0, 2, 1.0f, true, 0, "Depth_Wind"},
        {"HalfLambert_Nrm_Wind", 0, 2, 1.0f, true, 0, "Depth_Wind"},
        {"HalfLambert_Nrm_Spc_Wind", 0, 0, 0.5f, true, 0, "Depth_Wind"},
        {"HalfLambert_Nrm_Spc_Flag", 0, 2, 1.0f, true, 0, "Depth_Flag"},
        // The double-sided table is not consulted in the shadow pass.
        {"HalfLambert_Nrm_Spc", 0, 0, 1.0f, true, 0, "HalfLambert_Nrm_Spc"},
        {"Toon", 1, 2, 0.5f, true, 0, "Toon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.expected);
        // A new draw for each case, so no alpha, blend or rasterizer value carries over from the
        // case before.
        auto draw = makeDraw(c.start, c.blend, c.rasterizer, c.alpha, c.depthFade);
        const std::string chosen =
            c.shadowPass ? chosenInShadowPass(*draw) : nameOf(::sShader::chooseShader(draw->param));
        EXPECT_EQ(chosen, c.expected);
        // selectShader is called outside a render here, so shadow cases are left out: their
        // expected names hold in the shadow layer. It must return true exactly when the choice
        // differs from the material's own shader.
        if (!c.shadowPass) {
            const bool applied = ::sShader::selectShader(mGame.get(), draw->param);
            EXPECT_EQ(applied, std::string(c.start) != c.expected);
        }
    }
}

TEST_F(GameShaderHookGpu, SelectCallableStartsTheSearchAndPostApplyRunsAfterTheApply) {
    // The model's callable picks "Toon" for a "HalfLambert" material: Toon of blend 1 -> Toon_AtC.
    auto draw = makeDraw("HalfLambert", 1, 2, 1.0f);
    const Zarnik::IModelShader* toon = mRegistry->getShader(mRegistry->find("Toon"));
    draw->model->mShaderSelect = [toon](const cModel::SHADER_SETUP_CB_PARAM_T&) { return toon; };
    // The callable's result is where the search starts, not where it ends: blend 1 with alpha 1
    // still turns Toon into Toon_AtC.
    EXPECT_EQ(nameOf(::sShader::chooseShader(draw->param)), "Toon_AtC");

    std::vector<std::string> calls;
    // This shader is not in the registry and no substitution replaces it. As it differs from the
    // material's HalfLambert, selectShader has to apply it itself.
    RecordingShader recorder(calls);
    draw->model->mShaderSelect = [&recorder](const cModel::SHADER_SETUP_CB_PARAM_T&) { return &recorder; };
    draw->model->mMaterials[0].mPostApply = [&calls, &draw](const cModel::SHADER_SETUP_CB_PARAM_T& param) {
        EXPECT_EQ(param.mpContext, &draw->context);
        calls.push_back("post");
    };
    EXPECT_TRUE(::sShader::selectShader(mGame.get(), draw->param));
    EXPECT_EQ(calls, (std::vector<std::string>{"apply", "post"}));

    // Nothing to substitute: false, and neither runs.
    calls.clear();
    // Without the callable the search starts at HalfLambert again, and blend 0, rasterizer 2 and
    // alpha 1 ask for no variant.
    draw->model->mShaderSelect = nullptr;
    draw->model->mMaterials[0].mBlendMode = 0;
    EXPECT_FALSE(::sShader::selectShader(mGame.get(), draw->param));
    // mPostApply is still set at this point, so an empty list shows that the callable is skipped
    // when the hook returns false.
    EXPECT_TRUE(calls.empty());
}

}  // namespace
