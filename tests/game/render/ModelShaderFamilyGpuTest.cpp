/*
 * Runs the model shaders against one prepared model and checks what they leave behind: the floats
 * in the uniform buffers at slots 1 and 2, the default parameters, the blend state and the bound
 * textures. The fixture fills a material with mostly distinct values, so a mismatch tells which
 * input reached the wrong place. A test changes a few inputs through p() or the model, calls
 * apply() on a shader looked up by name, and reads the result back through the base fixture.
 * Expected buffers are joined from shared pieces, with NaN marking the floats that are not
 * compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ModelShaderGpuFixture.h"
#include "device/RenderTarget.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "render/ModelShaderSupport.h"
#include "render/cMS_Constant.h"
#include "render/cMS_Debug_Diffuse.h"
#include "render/cMS_Depth_Wind.h"
#include "render/cMS_HalfLambert.h"
#include "render/cMS_Magma.h"
#include "render/cMS_Outline.h"
#include "render/cMS_Toon.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/sTimer.h"

namespace {

using Vx::cModel;
using namespace yoha::tools;
using Floats = std::vector<float>;

// The material every row draws: W moves by (1, 2, 3); M = (0.5, 1, 2, 0.8) x (1, 0.5, 0.25, 1);
// S = (0.125, 0.25); A = 0.75; R = 1; vectors 1 and 2 and the scalars 1 ... 11; p(i) = 20 + i;
// T = 8; t = 6 at 60 frames a second; wind W = 2, D = 3 from (0.6, 0, 0.8).
class ModelShaderFamilyGpu : public yoha::test::ModelShaderGpuFixture {
public:
    // The base goes first because it creates mGame and mRegistry, and prepareModel() goes last
    // because it writes to mTimer and looks a shader up in the registry.
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mGame->setup();
        mTimer = std::make_unique<Vx::sTimer>();
        mTimer->mTotalTime = 6.0f;
        mTimer->mFpsLimit = 60;
        mSpec = std::make_unique<sSpec>();
        // The wind comes from two places: its direction from the date in mSpec, its two strengths
        // from mGame. The direction has length 1 (0.36 + 0.64), so the expected wind terms are
        // plain products.
        mSpec->getDate()->mWind.mDirection = Vx::Vec3(0.6f, 0.0f, 0.8f);
        mGame->mWind[3] = 2.0f;
        mGame->mWind[4] = 3.0f;
        prepareModel();
    }
    // A fresh model with the fixture's material.
    void prepareModel() {
        // The Magma row sets an odd frame count, so each new model starts again from frame 0 and
        // the rows stay independent.
        mTimer->mFrameCount = 0;
        const uint8_t white[4] = {255, 255, 255, 255};
        MDL_DESC_T d = yoha::test::meshModel({yoha::test::rectangle("M", -1, 1, 1, -1, white, true)});
        // The shaders are expected to write the product of this colour and the multiplier below:
        // 0.5 x 1, 1 x 0.5, 2 x 0.25 and 0.8 x 1, which is kM.
        d.materials[0].color = {1, 0.5f, 0.25f, 1};
        mModel = makeModel(d, "Constant");
        cModel::MATERIAL_SB_T& m = mModel->mMaterials[0];
        const float multiplier[4] = {0.5f, 1, 2, 0.8f};
        std::memcpy(m.mColor, multiplier, sizeof(multiplier));
        m.mScroll[0] = 0.125f;
        m.mScroll[1] = 0.25f;
        // No expected buffer holds 0.375, so a shader that wrote this third value in place of one
        // of the first two would fail the comparison.
        m.mScroll[2] = 0.375f;
        for (int i = 0; i < 11; ++i) m.mParam.mParams[i] = float(i + 1);
        // Starting at 20 keeps these apart from the scalars 1 to 11 set above, so a value in a
        // buffer points back to its array and index: 27 is p(7).
        for (int i = 0; i < 64; ++i) model_shaders::params(m)[i] = 20.0f + float(i);
        mModel->mAlpha.setValue(0.75f);
        mModel->mTime = 8.0f;
        mWorld = Vx::Matrix::identity;
        // The translation sits in the fourth row, so it comes out as floats 12 to 14 of the matrix
        // in the buffer.
        mWorld.r3 = Vx::Vec4{1, 2, 3, 1};
        mContext = cModel::DRAW_CONTEXT_T{};
        // The context holds plain pointers into mModel and mWorld. They go stale when mModel is
        // replaced, which is why the context is rebuilt along with every model.
        mContext.mpModel = mModel.get();
        mContext.mpMaterial = &m;
        mContext.mpMesh = &mModel->mMeshDraws[0];
        mContext.mpMatrix = &mWorld;
        mContext.mbReceiveShadow = 1;
    }
    // The model goes before the base teardown, which destroys the registry that its shaders came
    // from.
    void TearDown() override {
        mModel.reset();
        mSpec.reset();
        mTimer.reset();
        ModelShaderGpuFixture::TearDown();
    }

    // A writable reference to parameter i of the first material; prepareModel() fills indices 0 to
    // 63.
    float& p(int i) { return model_shaders::params(mModel->mMaterials[0])[i]; }
    const Vx::iModelShader& shader(const char* name) const {
        return *mRegistry->getShader(mRegistry->find(name));
    }
    // Uses element 0 of the material, joint and mesh lists, the same material and mesh that
    // mContext points to.
    void apply(const Zarnik::IModelShader& s) const {
        s.apply(mModel->getMaterial(0), mModel->getJoint(0), mModel->getMesh(0), &mContext);
    }

    static Floats world() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}; }
    // Concatenates the pieces in order without padding, so a layout gap has to be spelled out with
    // kNot entries.
    static Floats join(std::initializer_list<Floats> parts) {
        Floats all;
        for (const Floats& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    // Compares float by float with a tolerance that grows with the expected value: 1e-5 up to
    // magnitude 1, and about 0.0084 for 840. A size mismatch ends this helper but not the calling
    // test.
    static void expectBuffer(const Floats& seen, const Floats& expected, const char* what) {
        ASSERT_EQ(seen.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            // NaN compares unequal to everything, itself included, so it needs this explicit test;
            // EXPECT_NEAR would fail on it.
            if (std::isnan(expected[i])) continue;  // not written
            EXPECT_NEAR(seen[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i])))
                << what << " at byte " << 4 * i;
        }
    }

    const Floats kM{0.5f, 0.5f, 0.5f, 0.8f};
    const Floats kS{0.125f, 0.25f};
    // Marks a float that expectBuffer() skips, either because the shader leaves it alone or
    // because the test checks it separately.
    static constexpr float kNot = std::numeric_limits<float>::quiet_NaN();

    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<sSpec> mSpec;
    std::shared_ptr<cModel> mModel;
    Vx::Matrix mWorld;
    cModel::DRAW_CONTEXT_T mContext;
};

// Each row names a shader, the changes to make to a fresh model, and the floats expected at slot 1
// and, if given, slot 2. With p0 = 20, W = 2 and D = 3 the shared wind factors are d = 40 and c =
// 60.
TEST_F(ModelShaderFamilyGpu, EveryClassFillsItsBuffersFromTheDraw) {
    const float t = 6.0f;
    const float fps = 60.0f;
    const float T = 8.0f;
    struct Row {
        const char* name;
        std::function<void(ModelShaderFamilyGpu&)> prepare;
        Floats main;
        Floats second;  // empty: no second buffer
    };
    const float d = 20.0f * 2.0f;  // p0 W
    const float c = 20.0f * 3.0f;  // p0 D
    // 28 floats: matrix 16, colour 4, scroll 2, alpha and shadow flag 2, scalars 4. Rows without
    // specular add 8 skipped floats and so reach the same 36 as the specular layout.
    const Floats lambert = join({world(), kM, kS, {0.75f, 1}, {1, 2, 3, 4}});
    // The ninth scalar is expected as 0.0001 although the rows using this layout set it to 0: the
    // shaders replace a zero there by a small positive number.
    const Floats specular = join({lambert, {5, 6, 7, 8}, {0.0001f, 10, 11, kNot}});
    // Worked out: -24, -32, -36, -48, 840, 1760, 920 and 0.1. The first four are the two wind
    // factors along -x and -z, and the last is 6 / 60.
    const Floats wind = {-d * 0.6f, -d * 0.8f, -c * 0.6f, -c * 0.8f, 40 * 21.0f, 2 * d * 22, d * 23, t / fps};
    const auto none = [](ModelShaderFamilyGpu&) {};
    const auto scalarZero = [](ModelShaderFamilyGpu& f) { f.mModel->mMaterials[0].mParam.mParams[8] = 0.0f; };
    // In the Constant_Height and Constant_UvDistortion rows, p6 and p7 are periods for p2 and p3.
    // A usable period replaces the value by T over the period (8 / 4 = 2 instead of 23), while 0
    // or 0.000001 leaves the value as it is (22 and 23).
    const Row rows[] = {
        {"HalfLambert", none, join({lambert, Floats(8, kNot)}), {}},
        {"HalfLambert_Nrm_Spc", scalarZero, specular, {}},
        {"Toon", scalarZero, specular, {20, 21, kNot, kNot}},
        {"HalfLambert_Wind", none, join({lambert, Floats(8, kNot)}), wind},
        {"HalfLambert_Nrm_Detail", none, join({lambert, Floats(8, kNot)}), {20, 21, 22, kNot}},
        {"HalfLambert_Nrm_Spc_Flag",
         [](ModelShaderFamilyGpu& f) {
             f.mModel->mMaterials[0].mParam.mParams[8] = 0.0f;
             f.p(2) = 0.000009f;  // |x| below 0.00001: rate 0
             f.p(3) = -0.000009f;
             // Ordinary periods give t over the period with the sign kept: 6 / 2 = 3 and 6 / -3 =
             // -2.
             f.p(6) = 2.0f;
             f.p(7) = -3.0f;
         },
         specular,
         {0, 0, 20, 21, t / 2, t / -3, 24, 25, 28, 2 * std::numbers::pi_v<float> * 29, t / fps * 30, kNot}},
        {"HalfLambert_Nrm_Spc_FresnelAlpha",
         [](ModelShaderFamilyGpu& f) {
             f.mModel->mMaterials[0].mParam.mParams[8] = 0.0f;
             // A period of 2 gives 6 / 2 = 3, which is multiplied by p2 = 22 and negated to -66.
             // The period of 0 below contributes 0 instead of dividing.
             f.mModel->mMaterials[0].mParam.mScrollPeriods[0] = 2.0f;
             f.mModel->mMaterials[0].mParam.mScrollPeriods[1] = 0.0f;
             f.p(4) = 0.0f;  // exactly 0: q is 0
             // Unlike the Flag shader above, this one has no small-value threshold: 0.000001 still
             // divides and yields 6000000.
             f.p(5) = 0.000001f;
         },
         specular,
         {-(t / 2) * 22 + 0, 0 + t / 0.000001f, 22, 23, 20, 21, kNot, kNot}},
        {"Constant_Fog", none, join({world(), {0.5f, 0.5f, 0.5f, 0.8f * 0.75f}, kS, {kNot, kNot}}), {}},
        {"Constant_Height",
         [](ModelShaderFamilyGpu& f) { f.p(6) = 0.0f, f.p(7) = 4.0f; },
         join({world(), kM, kS, {20, 21}, {22, T / 4}, {24, 25}}),
         {}},
        {"Constant_UvDistortion",
         [](ModelShaderFamilyGpu& f) { f.p(6) = 2.0f, f.p(7) = 0.000001f; },
         join({world(), kM, kS, {T / 2, 23}, {24, 25}, {20, 21}}),
         {}},
        {"AlphaCrunch", none, join({world(), kM, kS, {20, 21, 22}, Floats(3, kNot)}), {}},
        {"OutlineVC", none, join({world(), kM, {22, 23}, {20, 21}, {0.75f}, Floats(3, kNot)}), {}},
        {"Outline",
         [](ModelShaderFamilyGpu& f) {
             // The outline's colour, width and parameters come from the mesh draw, not from the
             // material, so kM and kS do not appear in this row's buffer.
             cModel::MESH_DRAW_T& r = f.mModel->mMeshDraws[0];
             r.mOutlineParam = 0.5f;
             r.mOutlineWidth = 2.5f;
             r.mOutlineParams[0] = 7;
             r.mOutlineParams[1] = 8;
             const float color[4] = {0.1f, 0.2f, 0.3f, 1};
             std::memcpy(r.mOutlineColor, color, sizeof(color));
         },
         join({world(), {0.1f, 0.2f, 0.3f, 1}, {7, 8}, {0.5f, 2.5f}, Floats(4, kNot)}),
         {}},
        {"Magma",
         [](ModelShaderFamilyGpu& f) {
             // The period in p6 gives T / 4 = 2, while p7 keeps its 27 and gives 8 / 27. The first
             // two floats after the matrix depend on the camera projection and are checked in the
             // next test.
             f.p(6) = 4.0f;
             // The odd frame shows up as the 0 after t near the end of the buffer; the next test
             // covers the 1 of an even frame.
             f.mTimer->mFrameCount = 3;  // odd
         },
         join({world(),
               {kNot, kNot, 1 / 40.0f, 41},
               {42, 43, 44, 1},
               kM,
               kS,
               {20, 21},
               {T / 4, T / 27},
               {24, 25},
               {28, 29},
               {30, 31},
               {32, 33},
               {34, 35},
               {36, 1 / 37.0f, 38, 1 / 39.0f},
               {t, 0},
               {kNot, kNot}}),
         {}},
        {"Depth_Wind", none,
         join({Floats{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, world(), {0.125f}, Floats(3, kNot)}),
         wind},
        {"Debug_VertexColorG", none, join({world(), {0, 1, 0, 0}, kS, {kNot, kNot}}), {}},
        {"Debug_VertexColorA", none, join({world(), {0, 0, 0, 1}, kS, {kNot, kNot}}), {}},
        {"Debug_Diffuse", none, join({world(), {1, 1, 1, 0}, kS, {kNot, kNot}}), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The model must be new before prepare runs, since prepare edits it in place and edits
        // from an earlier row would otherwise carry over.
        prepareModel();
        row.prepare(*this);
        apply(shader(row.name));
        // The read is as long as the row's list, so a float the shader writes beyond that length
        // goes unnoticed.
        expectBuffer(boundFloats(1, row.main.size()), row.main, "main");
        if (!row.second.empty()) expectBuffer(boundFloats(2, row.second.size()), row.second, "second");
    }
}

TEST_F(ModelShaderFamilyGpu, DepthFadeMagmaParityAndBandingDither) {
    // The matrices are updated before the camera becomes active and before the projection is read,
    // so the shader and the expected values use the same numbers.
    Vx::tCamera camera(0);
    camera.mNear = 1.0f;
    camera.mFar = 1000.0f;
    camera.updateMatrices();
    mCameras->setActiveCamera(&camera, 0);
    const Vx::Matrix& projection = camera.getProjectionMatrix();
    // With w equal to view z, depth = p22 + p32 / z, so 1 / z = depth x (1 / p32) - p22 / p32. The
    // shaders are expected to store that scale and offset.
    const float p22 = projection.r2.z;
    const float p32 = projection.r3.z;
    apply(shader("Constant_DepthFade"));
    expectBuffer(
        boundFloats(1, 32),
        join({world(), {1 / p32, -p22 / p32, 1 / 20.0f, 21}, {22, 23, 24, 25}, kM, kS, {kNot, kNot}}),
        "depth fade");
    mTimer->mFrameCount = 4;
    apply(shader("Magma"));
    // Index 16 follows the matrix, and 49 is the float after t, the one the odd frame in the table
    // left at 0.
    const Floats magma = boundFloats(1, 52);
    EXPECT_FLOAT_EQ(magma[16], 1 / p32);
    EXPECT_FLOAT_EQ(magma[17], -p22 / p32);
    EXPECT_EQ(magma[49], 1.0f) << "even frame";

    // A new number in [0, 1] for every draw, repeated draws of one mesh included.
    const Vx::iModelShader& dither = shader("Constant_BandingDither");
    std::vector<float> numbers;
    for (int i = 0; i < 4; ++i) {
        // From the second draw on the context says the material is already bound; the number must
        // change even then, which is why the flag is set here.
        mContext.mbReuse = i > 0;
        apply(dither);
        const Floats seen = boundFloats(1, 24);
        // The random number is float 22 (16 + 4 + 2), so it is skipped here and tested by range
        // and against the earlier draws below.
        expectBuffer(seen, join({world(), kM, kS, {kNot, 20}}), "banding dither");
        EXPECT_GE(seen[22], 0.0f);
        EXPECT_LE(seen[22], 1.0f);
        for (float earlier : numbers) EXPECT_NE(seen[22], earlier);
        numbers.push_back(seen[22]);
    }
    // The camera is a local, so its address is withdrawn from the manager before it goes out of
    // scope.
    mCameras->setActiveCamera(nullptr, 0);
}

// Checks how many parameters a shader declares and which of them setDefaultParams() writes. The
// two can differ: Toon has 2 parameters and no listed default, Constant_DepthFade has 6 and 5.
TEST_F(ModelShaderFamilyGpu, ParameterCountsAndDefaults) {
    struct Row {
        const char* name;
        uint32_t count;
        Floats defaults;
    };
    const Row rows[] = {
        {"HalfLambert", 0, {}},
        {"HalfLambert_Nrm_Spc", 0, {}},
        {"HalfLambert_Wind", 4, {1, 1, 1, 1}},
        {"HalfLambert_Nrm_Wind", 4, {1, 1, 1, 1}},
        {"HalfLambert_Nrm_Spc_Wind", 4, {1, 1, 1, 1}},
        {"HalfLambert_Nrm_Detail", 3, {0, 500, 1}},
        {"HalfLambert_Nrm_Spc_Detail", 3, {0, 500, 1}},
        {"HalfLambert_Nrm_Spc_Flag", 12, {1, 1, 0, 0, 1, 1, 0, 0, 30, 1, 1, 0.5f}},
        {"HalfLambert_Nrm_Spc_FresnelAlpha", 6, {0, 1, 2, 2, 0, 0}},
        {"Toon", 2, {}},
        {"Toon_WeaponClose", 2, {}},
        {"Constant_Fog", 0, {}},
        {"Constant_Height", 8, {-50, 50, 0, 0, 1, 1, 0, 0}},
        {"Constant_UvDistortion", 8, {0.2f, 0.2f, 0, 0, 1, 1, 0, 0}},
        {"Constant_BandingDither", 1, {0.05f}},
        {"Constant_DepthFade", 6, {50, 1, 1, 1, 1}},  // p5 untouched
        {"AlphaCrunch", 3, {0.5f, 0.04f, 0}},
        {"Outline", 0, {}},
        {"OutlineVC", 4, {1, 1, -1, 0}},
        {"Magma", 25, {-50, 50, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 300, 0.5f, 480, 0, 1, 1, 1, 1}},
        {"Depth_Wind", 4, {1, 1, 1, 1}},
        {"Depth_Flag", 12, {1, 1, 0, 0, 1, 1, 0, 0, 30, 1, 1, 0.5f}},
        {"Debug_Normal", 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Vx::iModelShader& s = shader(row.name);
        EXPECT_EQ(s.getParamCount(), row.count);
        cModel::MATERIAL_SB_T& m = mModel->mMaterials[0];
        // -7 is not a default in any row, so a parameter still holding it afterwards was not
        // written.
        for (int i = 0; i < 64; ++i) p(i) = -7.0f;
        s.setDefaultParams(&m);
        for (size_t i = 0; i < row.defaults.size(); ++i)
            EXPECT_FLOAT_EQ(p(int(i)), row.defaults[i]) << "p" << i;
        // Checks the first parameter after the listed defaults. The longest list has 25 entries,
        // so the index stays within the 64 that were filled.
        EXPECT_EQ(p(int(row.defaults.size())), -7.0f) << "the next parameter is left";
    }
}

TEST_F(ModelShaderFamilyGpu, BlendModesStatesAndTextureFallbacks) {
    // Blend 1 reads as 0 on the alpha-to-coverage entries of the lit, toon and constant shaders.
    mModel->mMaterials[0].mBlendMode = 1;
    EXPECT_EQ(model_shaders::blendMode(shader("HalfLambert_Nrm_Spc_AtC"), mModel->mMaterials[0]), 0);
    EXPECT_EQ(model_shaders::blendMode(shader("Toon_AtC"), mModel->mMaterials[0]), 0);
    EXPECT_EQ(model_shaders::blendMode(shader("Constant_AtC"), mModel->mMaterials[0]), 0);
    EXPECT_EQ(model_shaders::blendMode(shader("HalfLambert_Nrm_Spc"), mModel->mMaterials[0]), 1);
    // Back to mode 0 so the draws below do not inherit the blend mode under test.
    mModel->mMaterials[0].mBlendMode = 0;

    // cMS_Outline: opaque at outline alpha 1, translucent at 0.99.
    EXPECT_EQ(cMS_Outline::chooseBlend(1.0f), 0);
    EXPECT_EQ(cMS_Outline::chooseBlend(0.99f), 2);
    // The two rasterizer modes trade places: 1 becomes 2 and 2 becomes 1.
    EXPECT_EQ(cMS_Outline::chooseRasterizer(1), 2);
    EXPECT_EQ(cMS_Outline::chooseRasterizer(2), 1);
    for (float alpha : {1.0f, 0.99f}) {
        mModel->mMeshDraws[0].mOutlineColor[3] = alpha;
        apply(shader("Outline"));
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, alpha < 1.0f) << alpha;
    }

    // Textures: nothing in the list and an index past it bind the fallbacks of their kinds; the
    // lit shaders bind the shadow map at slot 5.
    mConfig->mShadow = 2;
    // The targets must exist before the lit shader is applied, or there would be no shadow texture
    // to find at slot 5.
    mShadow->createTargets(64, 64);
    mShadow->mShadowMapSlot = 5;
    mModel->mMaterials[0].mParam.mTextureSlots[1] = 9;
    // Binding queries answer for the active texture unit, so the lambda switches to the unit,
    // reads the name and goes back to unit 0.
    const auto bound = [](GLenum target, GLenum binding, GLuint unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        GLint name = 0;
        glGetIntegerv(binding, &name);
        glActiveTexture(GL_TEXTURE0);
        (void)target;
        return static_cast<GLuint>(name);
    };
    const auto texture = [this](uint8_t kind) {
        return mGraphics->getDefaultTexture(kind)->getShaderTexture();
    };
    apply(shader("Toon"));
    EXPECT_EQ(bound(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, 0), texture(1));
    EXPECT_EQ(bound(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, 1), texture(3)) << "no normal map: the flat normal";
    EXPECT_EQ(bound(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, 2), texture(2));
    EXPECT_EQ(bound(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, 3), texture(4));
    EXPECT_EQ(bound(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP, 4), texture(6));
    EXPECT_EQ(bound(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, 9), texture(7)) << "toon ramp";
    EXPECT_NE(bound(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, 5), 0u) << "shadow map";
    // The detail texture at 9 is bound on every draw, the already-bound flag set or not.
    glBindTextureUnit(9, 0);
    mContext.mbReuse = 1;
    apply(shader("HalfLambert_Nrm_Detail"));
    EXPECT_EQ(bound(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, 9), texture(3));
    mContext.mbReuse = 0;
    apply(shader("Debug_Normal"));
    EXPECT_EQ(bound(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, 1), texture(3));
}

}  // namespace
