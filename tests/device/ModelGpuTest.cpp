/*
 * Draws small models through the device layer and reads pixels back, then checks the skinning and
 * morphing done on the processor by reading the deformed vertices back from their GL buffer. The
 * deformation tests pack a mesh, write it as a model image, load it, set joint matrices or morph
 * weights by hand and call skinMeshes. The expected values are worked out again here from the
 * matrices in SkinRig, so the packed data, the slot table and the arithmetic are tested together.
 * The last test covers the scratch allocator alone and needs no GL context.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/Model.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "device/SkinScratch.h"
#include "support/ModelFixtures.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;
using namespace yoha::tools;

class ModelGpu : public yoha::test::GpuFixture {};

// Fills the first five rows of constant buffer 0: an identity matrix, then a row of ones. With the
// identity, mesh corners at -1 and 1 reach the edges of the render target. It has to run before
// the draws, which depend on these values.
void identityConstants() {
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    auto* rows = static_cast<float*>(buffer->mapVsPs(0));
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(rows, constants, sizeof(constants));
    buffer->unmap();
}

TEST_F(ModelGpu, RigidMeshesDrawAsListAndStrip) {
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    // The top half as a list, the bottom half as a strip; a skinned mesh does not draw yet.
    auto skinned = yoha::test::rectangle("Skinned", -1, 1, 1, -1, red, true);
    // Bit 2 marks the mesh as skinned. This test never calls skinMeshes, so the mesh has no
    // deformed vertices when it is drawn below.
    skinned.flags |= 2;
    const std::vector<uint8_t> bytes = yoha::tools::writeModel(
        yoha::test::meshModel({yoha::test::rectangle("Top", -1, 1, 1, 0, red, true),
                               yoha::test::rectangle("Bottom", -1, 0, 1, -1, green, false), skinned}));
    auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
    Zarnik::CModel model(data);

    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    identityConstants();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    model.drawMesh(model.getMesh(0));
    model.drawMesh(model.getMesh(1));
    EXPECT_TRUE(near(backBufferPixel(20, 10), Rgba{255, 0, 0, 255})) << backBufferPixel(20, 10);
    EXPECT_TRUE(near(backBufferPixel(20, 50), Rgba{0, 255, 0, 255})) << backBufferPixel(20, 50);

    // Clearing again removes the red of the first draw, so a black pixel proves that mesh 2 drew
    // nothing.
    Zarnik::clearRenderTarget(black);
    model.drawMesh(model.getMesh(2));
    EXPECT_TRUE(near(backBufferPixel(20, 10), Rgba{0, 0, 0, 255})) << backBufferPixel(20, 10);
}

// --- skinning and morphing on the processor ------------------------------------------------

Zarnik::MATRIX44_T rows(std::initializer_list<float> v) {
    Zarnik::MATRIX44_T m;
    // Values go in row by row, so elements 12 to 14 are the translation. The list must hold
    // sixteen values, because its length is not checked.
    std::copy(v.begin(), v.end(), &m.m[0][0]);
    return m;
}

// Four joints with distinct rotations, scales and translations; skin joint i is joint 3 - i
// with an inverse bind matrix that translates, so both palette factors show.
struct SkinRig {
    // In order: a shift, a quarter turn about z, a doubling with a shift of -1 in x, and a quarter
    // turn about x with a shift of 5 in y.
    Zarnik::MATRIX44_T world[4] = {
        rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}),
        rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
        rows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, -1, 0, 0, 1}),
        rows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 5, 0, 1}),
    };
    std::array<float, 16> inverseBind(uint32_t i) const {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), -1, 0.5f, 1};
    }
    // Multiplies the inverse bind matrix by the joint's world matrix, in that order because
    // vectors are rows and the left factor acts first. For i = 3 the shift (3, -1, 0.5) meets
    // world[0], which adds (1, 2, 3), so the last row becomes (4, 1, 3.5, 1).
    Zarnik::MATRIX44_T palette(uint32_t i) const {
        const auto b = inverseBind(i);
        Zarnik::MATRIX44_T p{};
        const Zarnik::MATRIX44_T& w = world[3 - i];
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 4; ++k) p.m[r][c] += b[r * 4 + k] * w.m[k][c];
            }
        }
        return p;
    }
};

// Reads from the mesh's own offset, since the buffer may hold more than this mesh. The mesh must
// have been deformed already: transient is dereferenced without a check.
std::vector<float> readTransient(const Zarnik::MESH_INSTANCE_T& mesh, size_t floats) {
    std::vector<float> back(floats);
    glGetNamedBufferSubData(mesh.transient->getBuffer(), mesh.transientOffset, floats * 4, back.data());
    return back;
}

// Only the vertex data of slot 0 is filled, with zeros. Positions and normals come from packSkin
// or packMorph, which the caller runs next.
MDL_MESH_T deformedMesh(uint32_t format, uint32_t vertexCount) {
    MDL_MESH_T m;
    m.name = "Deformed";
    m.format = format;
    m.vertexCount = vertexCount;
    m.vertices.assign(size_t(vertexCount) * Zarnik::getVertexStride(static_cast<int32_t>(format), 0), 0);
    return m;
}

TEST_F(ModelGpu, CpuSkinningSumsWeightedJointsWithoutRenormalising) {
    const SkinRig rig;
    for (const bool tangent : {false, true}) {
        SCOPED_TRACE(tangent ? "tangent variant" : "position and normal");
        std::vector<MDL_SKIN_VERTEX_T> vertices;
        for (uint32_t k = 4; k >= 1; --k) {  // written 4 first, packed 1 first
            MDL_SKIN_VERTEX_T v;
            v.influences = k;
            v.position = {1.0f * k, 2, -1};
            v.normal = {0, 0, 1};
            v.tangent = {1, 0, 0};
            v.binormal = {0, 1, 0};
            // The first slot differs by vertex, and only the first k slots count. For k = 4 slot 3
            // appears twice, so its weights 0.5 and 0.3 must both be added.
            v.joints = {uint8_t(k - 1), 3, 1, 0};
            v.weights = {0.5f, 0.3f, 0.15f, 0.0f};
            vertices.push_back(v);
        }
        MDL_MESH_T mesh = deformedMesh(tangent ? 0x13 : 20, 4);
        packSkin(mesh, vertices, tangent);
        MDL_DESC_T d = yoha::test::meshModel({mesh});
        for (int j = 1; j < 4; ++j) d.joints.push_back(yoha::test::joint("J" + std::to_string(j), 0));
        // Slot i names joint 3 - i, the same reversal that SkinRig::palette uses. Changing one
        // without the other breaks the expected values.
        d.skinJoints = {3, 2, 1, 0};
        for (uint32_t i = 0; i < 4; ++i) d.inverseBind.push_back(rig.inverseBind(i));
        const std::vector<uint8_t> bytes = writeModel(d);
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        Zarnik::CModel model(data);
        // The world matrices are set directly, so they must be in place before skinMeshes reads
        // them.
        for (uint32_t j = 0; j < 4; ++j) model.getJoint(j).world = rig.world[j];
        model.skinMeshes();
        const Zarnik::MESH_INSTANCE_T& out = model.getMesh(0);
        ASSERT_NE(out.transient, nullptr);
        // Position and normal take 6 floats per vertex; tangent and binormal add 6 more.
        const uint32_t per = tangent ? 12 : 6;
        const std::vector<float> back = readTransient(out, 4 * per);
        for (uint32_t k = 1; k <= 4; ++k) {
            SCOPED_TRACE(testing::Message() << k << " influences");
            // The output is ordered by influence count and the input is the reverse: the vertex
            // with k = 1 is input 3 but output 0.
            const MDL_SKIN_VERTEX_T& v = vertices[4 - k];
            float w[4] = {0.5f, 0.3f, 0.15f, 0.0f};
            // The last influence takes whatever the earlier ones leave of 1, not its stored
            // weight: k = 3 gives 0.5, 0.3, 0.2 and k = 4 gives 0.5, 0.3, 0.15, 0.05.
            w[k - 1] = 1.0f;
            for (uint32_t i = 0; i + 1 < k; ++i) w[k - 1] -= w[i];
            const std::array<float, 3>* in[4] = {&v.position, &v.normal, &v.tangent, &v.binormal};
            for (uint32_t a = 0; a < per / 3; ++a) {
                for (int c = 0; c < 3; ++c) {
                    float want = 0;
                    for (uint32_t i = 0; i < k; ++i) {
                        const Zarnik::MATRIX44_T p = rig.palette(v.joints[i]);
                        // Only the position picks up the translation row. The other attributes are
                        // directions, and they are not normalised afterwards, so a doubling joint
                        // also doubles their length.
                        float s = a == 0 ? p.m[3][c] : 0.0f;
                        for (int r = 0; r < 3; ++r) s += (*in[a])[r] * p.m[r][c];
                        want += w[i] * s;
                    }
                    EXPECT_NEAR(back[(k - 1) * per + a * 3 + c], want, 1e-5f)
                        << "attribute " << a << " " << c;
                }
            }
        }
    }
}

TEST_F(ModelGpu, MorphAddsSetTargetsAndFollowsItsPaletteSlot) {
    const SkinRig rig;
    struct Case {
        const char* name;
        int32_t slot;
        float weights[2];
        float dx;  // expected x offset of the first position from the base (NaN: every float)
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"all weights 0 give the base", -1, {0, 0}, 0},
        {"weights add their deltas", -1, {0.5f, 2}, 0.5f * 1 + 2 * 10},
        {"all weights 0 through palette slot 1", 1, {0, 0}, 0},
        {"a NaN weight counts as set", -1, {nan, 0}, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MDL_MESH_T mesh = deformedMesh(20, 2);
        const std::vector<float> base = {1, 2, 3, 0, 0, 1, 4, 5, 6, 0, 1, 0};
        std::vector<float> d0(12, 0.0f), d1(12, 0.0f);
        // Each target moves only the x of the first vertex, so a delta that lands on another float
        // shows up. Weights 0.5 and 2 give 0.5 + 20 = 20.5.
        d0[0] = 1;
        d1[0] = 10;
        packMorph(mesh, base, {d0, d1});
        mesh.paletteSlot = c.slot;
        MDL_DESC_T d = yoha::test::meshModel({mesh});
        for (int j = 1; j < 4; ++j) d.joints.push_back(yoha::test::joint("J" + std::to_string(j), 0));
        d.skinJoints = {3, 2, 1, 0};
        for (uint32_t i = 0; i < 4; ++i) d.inverseBind.push_back(rig.inverseBind(i));
        const std::vector<uint8_t> bytes = writeModel(d);
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        Zarnik::CModel model(data);
        for (uint32_t j = 0; j < 4; ++j) model.getJoint(j).world = rig.world[j];
        model.getMesh(0).morphWeights[0] = c.weights[0];
        model.getMesh(0).morphWeights[1] = c.weights[1];
        model.skinMeshes();
        const std::vector<float> back = readTransient(model.getMesh(0), 12);
        std::vector<float> want = base;
        want[0] += c.dx;
        if (std::isnan(c.dx)) want.assign(12, c.dx);  // NaN times a zero delta is NaN too
        if (c.slot >= 0) {
            // Starts from base and leaves out dx, so a case with a slot must keep its weights at
            // 0. Slot 1 uses the doubling joint: (1, 2, 3) shifts to (2, 1, 3.5), doubles to (4,
            // 2, 7) and ends at (3, 2, 7).
            const Zarnik::MATRIX44_T p = rig.palette(uint32_t(c.slot));
            for (int v = 0; v < 2; ++v) {
                const float* f = base.data() + 6 * v;
                for (int col = 0; col < 3; ++col) {
                    want[6 * v + col] =
                        f[0] * p.m[0][col] + f[1] * p.m[1][col] + f[2] * p.m[2][col] + p.m[3][col];
                    want[6 * v + 3 + col] = f[3] * p.m[0][col] + f[4] * p.m[1][col] + f[5] * p.m[2][col];
                }
            }
        }
        for (size_t i = 0; i < 12; ++i) {
            // NaN is near nothing, not even NaN, so it needs its own check.
            if (std::isnan(want[i])) {
                EXPECT_TRUE(std::isnan(back[i])) << i;
            } else {
                EXPECT_NEAR(back[i], want[i], 1e-5f) << i;
            }
        }
    }
}

TEST(SkinScratch, ReleasesInReverseOrderAndMergesBlocks) {
    Zarnik::CSkinScratch s;
    void* a = s.allocate(100);
    void* b = s.allocate(1);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 112);  // rounded to 16
    EXPECT_EQ(s.getBlockCount(), 1u);
    EXPECT_EQ(s.getBlockSize(0), 256u * 1024);
    void* big = s.allocate(300 * 1024);  // chains a block of 384 KiB
    EXPECT_EQ(s.getBlockCount(), 2u);
    EXPECT_EQ(s.getBlockSize(1), 384u * 1024);
    // Only the newest allocation can be released, and that is big, so the count stays at 3.
    s.release(a);  // out of order: ignored
    EXPECT_EQ(s.getHeldCount(), 3u);
    s.release(big);
    s.release(b);
    s.release(a);
    EXPECT_EQ(s.getHeldCount(), 0u);
    // Merging waits until nothing is held: 256 KiB and 384 KiB then become one block of 640 KiB.
    void* again = s.allocate(16);  // everything back: one block of the total
    EXPECT_EQ(s.getBlockCount(), 1u);
    EXPECT_EQ(s.getBlockSize(0), 640u * 1024);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again) % 16, 0u);
    s.release(again);
}

}  // namespace
