/*
 * Draws with the real shader programs into 64 x 64 targets and judges the pixels. The first tests
 * build a quad with quad(), send it straight through a shader with draw(), and look for pixels
 * that are no longer magenta. The last one hands a plane and a sphere to the full renderer and
 * compares the brightness inside and outside the sphere's shadow. The programs are set up by the
 * fixture before a test starts, and shaders are fetched from the registry by name or index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "graphics/BuiltinTextures.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"

namespace {

using Vx::cModel;
using yoha::test::Rgba;
using namespace yoha::tools;

// Position, normal, colour and texture coordinates.
constexpr uint32_t kLitFormat = 2 | 4 | 8;

class ModelShaderPictureGpu : public yoha::test::ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mGame->setup();
        mTarget = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
    }
    void TearDown() override {
        // The target is a GPU object, so it is released before the base teardown ends the graphics
        // setup.
        mTarget.reset();
        ModelShaderGpuFixture::TearDown();
    }

    // A quad over the whole target facing the viewer; the vertex alpha runs from leftAlpha at
    // the left edge to rightAlpha at the right.
    std::shared_ptr<cModel> quad(const std::string& shader, uint32_t blend, float leftAlpha,
                                 float rightAlpha) {
        // The shader name sets only the material's starting shader; draw() applies whichever
        // shader it is given. The alphas run from 0 to 255, not from 0 to 1.
        MDL_MESH_T m;
        m.name = "Quad";
        m.format = kLitFormat;
        const auto v = [](float x, float y, float a) {
            // Twelve floats: position, normal towards the viewer, colour and texture coordinates.
            // The corner (-1, 1) maps to (0, 0) and (1, -1) to (1, 1), so v grows downwards.
            return std::vector<float>{x, y, 0.5f, 0, 0, -1, 255, 255, 255, a, (x + 1) / 2, (1 - y) / 2};
        };
        m.vertices = packVertices(kLitFormat, {v(-1, 1, leftAlpha), v(1, 1, rightAlpha), v(-1, -1, leftAlpha),
                                               v(1, -1, rightAlpha)});
        m.vertexCount = 4;
        m.flags = 4;
        // Both triangles run clockwise as seen with y up, and they share the diagonal between
        // corners 1 and 2.
        m.indices = {0, 1, 2, 2, 1, 3};
        MDL_DESC_T d = yoha::test::meshModel({m});
        d.materials[0].blend = blend;
        return makeModel(d, shader);
    }

    // Clears the target to magenta and draws the model's mesh with the shader; the GL error.
    GLenum draw(const Vx::iModelShader& shader, cModel& model) {
        // The target is bound before the clear, which acts on the current target. The scene is
        // then set up before apply(), and apply() binds program and state before drawMesh() issues
        // the draw.
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float magenta[4] = {1, 0, 1, 1};
        Zarnik::clearRenderTarget(magenta);
        mGame->setupScene(Vx::sShader::SCENE_T{});
        cModel::DRAW_CONTEXT_T context;
        context.mpModel = &model;
        context.mpMaterial = &model.mMaterials[0];
        context.mpMesh = &model.mMeshDraws[0];
        context.mpMatrix = &Vx::Matrix::identity;
        model.mMeshDraws[0].mRasterizer = 0;
        // An outline alpha of 1 is the value for which cMS_Outline chooses blend 0, so outline
        // shaders are not made translucent by the mesh.
        model.mMeshDraws[0].mOutlineColor[3] = 1.0f;
        // Empties the queue of earlier GL errors, so the value returned below belongs to this
        // apply and draw.
        while (glGetError() != GL_NO_ERROR) {
        }
        shader.apply(model.getMaterial(0), model.getJoint(0), model.getMesh(0), &context);
        model.drawMesh(model.getMesh(0));
        return glGetError();
    }
    // A pixel counts as drawn when it differs at all from the magenta clear colour, so a shader
    // whose output is exactly magenta would look like no draw.
    bool drawn(int x, int y) const { return pixel(*mTarget, x, y) != Rgba{255, 0, 255, 255}; }

    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

// Every program of the set links in all six variants. Drawing makes the software renderer
// translate each variant anew, which takes seconds per lit program: one unlit program draws
// in all six, a lit one in the plain variant; the pictures below draw six more lit programs.
TEST_F(ModelShaderPictureGpu, EveryProgramLinksInAllSixVariantsAndDraws) {
    for (uint32_t i = 2; i < mRegistry->getShaderCount(); ++i) {
        const Vx::iModelShader& shader = *mRegistry->getShader(i);
        SCOPED_TRACE(shader.mPath);
        // Stops the test before the program is dereferenced below if a shader did not load.
        ASSERT_TRUE(shader.isReady());
        const Zarnik::CPixelShaderData& pixels = *shader.getProgram()->getPixelShader()->getData();
        ASSERT_EQ(pixels.getCount(), 6u);
        for (uint64_t variant = 0; variant < 6; ++variant) EXPECT_NE(pixels.get(variant), 0u) << variant;
        EXPECT_NE(shader.getProgram()->getVertexShader()->getData()->getVertexProgram(), 0u);
    }
    // The blend mode picks the program variant, so six modes run all six variants of the one unlit
    // program.
    for (uint32_t blend = 0; blend < 6; ++blend) {
        auto model = quad("Constant", blend, 255, 255);
        EXPECT_EQ(draw(*mRegistry->getShader(mRegistry->find("Constant_Fog")), *model),
                  static_cast<GLenum>(GL_NO_ERROR))
            << "blend " << blend;
    }
    // Opaque white shows over the clear colour (multiplying modes would keep the target).
    auto model = quad("Constant", 0, 255, 255);
    draw(*mRegistry->getShader(mRegistry->find("Constant_Fog")), *model);
    EXPECT_TRUE(drawn(32, 32));
    EXPECT_EQ(draw(*mRegistry->getShader(mRegistry->find("Toon")), *model), static_cast<GLenum>(GL_NO_ERROR));
}

// Alpha at a pixel centre is (x + 0.5) / 64, so it crosses one half between x = 31 and x = 32. The
// probes at 28 (0.45) and 36 (0.57) lie close to that edge without depending on its exact pixel.
TEST_F(ModelShaderPictureGpu, AlphaToCoverageProgramsDropTexelsBelowHalfAlpha) {
    for (const char* name : {"Constant_AtC", "Toon_AtC", "HalfLambert_Nrm_Spc_AtC"}) {
        SCOPED_TRACE(name);
        // Alpha 0 at the left edge to 1 at the right: the left half goes.
        auto model = quad("Constant", 1, 0, 255);
        ASSERT_EQ(draw(*mRegistry->getShader(mRegistry->find(name)), *model),
                  static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_FALSE(drawn(8, 32));
        EXPECT_FALSE(drawn(28, 32));
        EXPECT_TRUE(drawn(36, 32));
        EXPECT_TRUE(drawn(60, 32));
    }
    // The same quad through the plain program draws everywhere.
    auto model = quad("Constant", 0, 0, 255);
    draw(*mRegistry->getShader(mRegistry->find("Constant_Fog")), *model);
    // Alpha here is about 0.13, yet the pixel is drawn, so the gaps above come from the
    // alpha-to-coverage programs and not from the quad.
    EXPECT_TRUE(drawn(8, 32));
}

// At model alpha 0.5 a pixel should survive where its 8 x 8 Bayer value is below 32. That is 32
// pixels per tile, and 64 tiles make the expected 2048.
TEST_F(ModelShaderPictureGpu, DitherProgramsCoverHalfThePixelsAtHalfAlphaInTheBayerPattern) {
    for (const char* name : {"Toon_Dither", "HalfLambert_Nrm_Spc_Dither", "OutlineVC_Dither"}) {
        SCOPED_TRACE(name);
        auto model = quad("Constant", 0, 255, 255);
        model->mAlpha.setValue(0.5f);
        ASSERT_EQ(draw(*mRegistry->getShader(mRegistry->find(name)), *model),
                  static_cast<GLenum>(GL_NO_ERROR));
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(mTarget->readPixels(rgba));
        int count = 0;
        int matchTop = 0;
        int matchBottom = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
                const bool on = !(p[0] == 255 && p[1] == 0 && p[2] == 255);
                count += on;
                // The pattern is compared with rows counted from the top and, in the next line,
                // from the bottom, since either origin is acceptable. At y = 0 the second form
                // uses Bayer row 63 % 8 = 7.
                matchTop += on == (Vx::builtin_textures::bayer(x % 8, y % 8) < 32);
                matchBottom += on == (Vx::builtin_textures::bayer(x % 8, (63 - y) % 8) < 32);
            }
        }
        EXPECT_EQ(count, 2048);
        // One origin must agree at all 4096 pixels. The count alone would also accept a plain
        // checkerboard or a half-filled target.
        EXPECT_TRUE(matchTop == 4096 || matchBottom == 4096) << matchTop << " " << matchBottom;
    }
}

}  // namespace

namespace {

// A sphere of the lit format around the origin, outward normals, clockwise from outside.
MDL_MESH_T sphere(float radius, uint32_t material) {
    // Both loops below include their end value, giving 13 x 17 = 221 vertices, well within the
    // 16-bit indices. The last vertex of a ring repeats the position of the first but has u = 1
    // instead of 0, so the texture does not wrap backwards across the seam.
    constexpr int kRings = 12;
    constexpr int kSegments = 16;
    std::vector<std::vector<float>> vertices;
    for (int r = 0; r <= kRings; ++r) {
        const float theta = std::numbers::pi_v<float> * float(r) / kRings;
        for (int s = 0; s <= kSegments; ++s) {
            const float phi = 2.0f * std::numbers::pi_v<float> * float(s) / kSegments;
            // A unit vector that serves both as the normal and, times the radius, as the position.
            // Theta runs from the top pole at +y to the bottom pole.
            const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta),
                                std::sin(theta) * std::sin(phi)};
            vertices.push_back({n[0] * radius, n[1] * radius, n[2] * radius, n[0], n[1], n[2], 255, 255, 255,
                                255, float(s) / kSegments, float(r) / kRings});
        }
    }
    MDL_MESH_T m;
    m.name = "Sphere";
    m.material = material;
    m.format = kLitFormat;
    m.vertices = packVertices(kLitFormat, vertices);
    m.vertexCount = static_cast<uint32_t>(vertices.size());
    m.flags = 4;
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            // A ring holds 17 vertices, so at(1, 0) is 17. Each cell gives two triangles; at the
            // poles one of them collapses to no area because a whole ring shares one point.
            const auto at = [](int rr, int ss) { return static_cast<uint16_t>(rr * (kSegments + 1) + ss); };
            m.indices.insert(m.indices.end(), {at(r, s), at(r + 1, s), at(r, s + 1), at(r, s + 1),
                                               at(r + 1, s), at(r + 1, s + 1)});
        }
    }
    return m;
}

}  // namespace

// Runs shadow pass and lit pass together through the renderer. Shadow settings, fixed shaders,
// lights and camera are prepared first, then the models are registered, and render() comes last.
TEST_F(ModelShaderPictureGpu, ALitSphereCastsItsShadowOnThePlaneThroughItsCascade) {
    mConfig->mShadow = 2;
    mShadow->createTargets(512, 512);
    mShadow->mNear = 10.0f;
    mShadow->mFar = 1000.0f;
    // The sun slants, so the shadow of the sphere's centre (0, 100, 0) lands at (30, 0, 20).
    const Vx::Vec3 sunDirection(0.3f, -1.0f, 0.2f);
    // The shadow manager and the light below get the same direction; if they differed, the shadow
    // would not fall where the lit shader's sun puts it.
    mShadow->mLightDirection = sunDirection;
    // The shadow pass draws casters with the fixed "Depth" shader.
    cModel::setupFixedShaders();
    auto group = std::make_unique<Vx::cLightGroup>();
    group->mAmbient.mColor = Vx::ColorF(0.2f, 0.2f, 0.2f, 1.0f);
    auto sun = std::make_unique<Vx::cDirectionalLight>();
    sun->mDirection = sunDirection;
    sun->mColor = Vx::ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    group->mDirectionalLights.push_back(std::move(sun));
    mLights->mGroups.push_back(std::move(group));
    mRenderer->mClearColor = 0xFF000000u;

    Vx::tCamera camera(0);
    // Looks down at 45 degrees from about 424 units away, well inside the near and far distances
    // of 10 and 2000.
    camera.mPosition = Vx::Vec3(0.0f, 300.0f, -300.0f);
    camera.mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
    camera.mNear = 10.0f;
    camera.mFar = 2000.0f;
    camera.updateMatrices();

    // The plane at y 0 and the sphere floating 100 above it, both "HalfLambert".
    MDL_MESH_T plane;
    plane.name = "Plane";
    plane.format = kLitFormat;
    const auto v = [](float x, float z) {
        return std::vector<float>{x, 0, z, 0, 1, 0, 255, 255, 255, 255, 0, 0};
    };
    // The plane is 800 units wide and faces up, so both probe points and the whole shadow lie on
    // it.
    plane.vertices = packVertices(kLitFormat, {v(-400, 400), v(400, 400), v(-400, -400), v(400, -400)});
    plane.vertexCount = 4;
    plane.flags = 4;
    plane.indices = {0, 1, 2, 2, 1, 3};
    MDL_DESC_T ground = yoha::test::meshModel({plane});
    MDL_MESH_T ball = sphere(50.0f, 0);
    MDL_DESC_T floating = yoha::test::meshModel({ball});
    auto groundModel = makeModel(ground, "HalfLambert");
    auto ballModel = makeModel(floating, "HalfLambert");
    groundModel->mMeshDraws[0].mRasterizer = 0;
    Vx::Matrix lifted = Vx::Matrix::identity;
    lifted.r3 = Vx::Vec4{0.0f, 100.0f, 0.0f, 1.0f};
    // The renderer draws registered models itself, so the position goes into the model and not
    // into a draw context. The sphere's lowest point is then at y = 50, clear of the plane.
    ballModel->mMatrix = lifted;
    groundModel->registerDraw(1);
    ballModel->registerDraw(1);
    mRenderer->render();

    // Where plane points land on the screen.
    const Vx::Matrix vp = camera.getViewProjectionMatrix();
    // Multiplies (x, 0, z, 1) by the matrix; the r1 terms drop out because y is 0. After the
    // division by w, the range -1 to 1 becomes 0 to 64 with y flipped, as row 0 is the top. The
    // camera's target, the origin, lands near (32, 32).
    const auto screen = [&](float x, float z) {
        const Vx::Vec4 c{x * vp.r0.x + z * vp.r2.x + vp.r3.x, x * vp.r0.y + z * vp.r2.y + vp.r3.y, 0,
                         x * vp.r0.w + z * vp.r2.w + vp.r3.w};
        return std::pair<int, int>{int((c.x / c.w * 0.5f + 0.5f) * 64), int((0.5f - c.y / c.w * 0.5f) * 64)};
    };
    std::vector<uint8_t> rgba;
    auto copy = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
    Zarnik::blit(copy.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
    ASSERT_TRUE(copy->readPixels(rgba));
    // Sums red, green and blue, from 0 to 765. The position is not range-checked, so the points
    // passed in must lie on the screen.
    const auto brightness = [&](std::pair<int, int> at) {
        const size_t i = (static_cast<size_t>(at.second) * 64 + at.first) * 4;
        return int(rgba[i]) + rgba[i + 1] + rgba[i + 2];
    };
    // The line from the camera to this point passes about 64 units from the sphere's centre, more
    // than its radius of 50, so the sphere does not hide its own shadow.
    const int shadowed = brightness(screen(30.0f, 20.0f));
    // The shadow reaches about 53 units from its centre, and this point is 230 units away at the
    // same z, so it sees the sun.
    const int lit = brightness(screen(-200.0f, 20.0f));
    EXPECT_GT(lit, 0);
    // In the shadow the 0.2 ambient light remains, so the test asks for less than half the lit
    // brightness instead of black.
    EXPECT_LT(shadowed * 2, lit) << "under the sphere " << shadowed << ", beside it " << lit;
}
