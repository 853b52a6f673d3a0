/*
 * Deforms meshes on a device opened with GPU skinning and reads the results back from buffers and
 * pixels. Each test packs a mesh description into model bytes, loads them as a model and calls
 * skinMeshes, which leaves the deformed vertices in a transient buffer. That output is compared
 * with the processor's, the uploaded matrix palette is inspected, and a final draw shows that
 * skinning leaves the applied shader in place.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GpuFixture.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/GpuSkinning.h"
#include "device/Model.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "support/ModelFixtures.h"

namespace {

using namespace yoha::tools;

class GpuSkinningGpu : public yoha::test::GpuFixture {
protected:
    void adjust(Zarnik::INITIALIZE_PARAM_T& param) override { param.gpuSkinning = true; }
};

// Reads from the instance's own offset, since a transient buffer can hold other data before it. GL
// orders the read after the commands that write the buffer, so no explicit wait is needed.
std::vector<float> readBuffer(const Zarnik::MESH_INSTANCE_T& mesh, size_t floats) {
    std::vector<float> back(floats);
    glGetNamedBufferSubData(mesh.transient->getBuffer(), mesh.transientOffset, GLsizeiptr(floats * 4),
                            back.data());
    return back;
}

MDL_MESH_T deformedMesh(const std::string& name, uint32_t format, uint32_t vertexCount) {
    MDL_MESH_T m;
    m.name = name;
    m.format = format;
    m.vertexCount = vertexCount;
    m.vertices.assign(size_t(vertexCount) * Zarnik::getVertexStride(static_cast<int32_t>(format), 0), 0);
    return m;
}

// Small deterministic numbers in [-2, 2).
struct Numbers {
    uint32_t state = 12345;
    float next() {
        // Unsigned multiplication wraps modulo 2^32 by definition. Dropping 8 bits leaves 24,
        // which a float holds exactly, so the quotient stays below 1 and the result below 2.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 4.0f - 2.0f;
    }
    // Braces evaluate left to right, so the numbers are drawn in the same order on every run.
    std::array<float, 3> vec() { return {next(), next(), next()}; }
};

Zarnik::MATRIX44_T jointWorld(Numbers& n) {
    Zarnik::MATRIX44_T m{};
    for (int r = 0; r < 4; ++r) {
        // The last column stays 0, 0, 0, 1, which keeps the matrix affine with its translation in
        // row 3.
        for (int c = 0; c < 3; ++c) m.m[r][c] = n.next();
    }
    m.m[3][3] = 1.0f;
    return m;
}

TEST_F(GpuSkinningGpu, TransformFeedbackMatchesTheProcessorForEveryInfluenceCount) {
    ASSERT_NE(Zarnik::getGpuSkinning(), nullptr);
    for (const bool tangent : {false, true}) {
        SCOPED_TRACE(tangent ? "tangent variant" : "position and normal");
        Numbers numbers;
        // Groups of 3, 1, 2 and 5 vertices: the input and output offsets step per group.
        const uint32_t groupSizes[4] = {3, 1, 2, 5};
        std::vector<MDL_SKIN_VERTEX_T> vertices;
        for (uint32_t k = 1; k <= 4; ++k) {
            for (uint32_t i = 0; i < groupSizes[k - 1]; ++i) {
                MDL_SKIN_VERTEX_T v;
                v.influences = k;
                v.position = numbers.vec();
                v.normal = numbers.vec();
                v.tangent = numbers.vec();
                v.binormal = numbers.vec();
                // Every slot byte position is used, slot 5 the highest.
                v.joints = {uint8_t((i + k) % 6), uint8_t((i + 2 * k) % 6), uint8_t(5 - i % 6),
                            uint8_t(i % 3)};
                // One weight is negative, one is zero and the sum is 0.55: both paths must treat
                // such weights alike.
                v.weights = {0.4f, 0.25f, -0.1f, 0.0f};
                vertices.push_back(v);
            }
        }
        const uint32_t vertexCount = static_cast<uint32_t>(vertices.size());
        MDL_MESH_T mesh = deformedMesh("Skinned", tangent ? 0x17 : 0x16, vertexCount);
        packSkin(mesh, vertices, tangent);
        MDL_DESC_T d = yoha::test::meshModel({mesh});
        for (int j = 1; j < 6; ++j) d.joints.push_back(yoha::test::joint("J" + std::to_string(j), 0));
        // Slot s stands for joint 5 - s, so slot and joint numbers differ.
        d.skinJoints = {5, 4, 3, 2, 1, 0};
        for (uint32_t i = 0; i < 6; ++i) {
            d.inverseBind.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), 0.5f, -1, 1});
        }
        const std::vector<uint8_t> bytes = writeModel(d);
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        ASSERT_NE(data->getGeometry(0).skinBuffer, nullptr);
        // The loaded geometry keeps no heap copy of the skin data, which is why the processor run
        // below brings its own.
        EXPECT_TRUE(data->getGeometry(0).skinData.empty());
        Zarnik::CModel model(data);
        for (uint32_t j = 0; j < 6; ++j) model.getJoint(j).world = jointWorld(numbers);

        model.skinMeshes();
        const Zarnik::MESH_INSTANCE_T& gpuMesh = model.getMesh(0);
        ASSERT_NE(gpuMesh.transient, nullptr);
        EXPECT_EQ(gpuMesh.transient, Zarnik::getTransientRing(2)->getCurrent());
        // Position and normal take 6 floats, tangent and binormal 6 more. For 11 vertices that
        // makes 66 or 132 floats.
        const uint32_t per = tangent ? 12 : 6;
        // Copied out before the processor runs, so nothing written later can change it.
        const std::vector<float> gpu = readBuffer(gpuMesh, size_t(vertexCount) * per);

        // The processor's sums over the heap copy of the same bytes.
        Zarnik::MESH_GEOMETRY_T heap;
        heap.skinData = mesh.skinData;
        Zarnik::MESH_INSTANCE_T cpuMesh = gpuMesh;
        // A raw pointer: heap must outlive the use of cpuMesh.
        cpuMesh.geometry = &heap;
        std::vector<Zarnik::MATRIX44_T> palette(6);
        model.computeSkinPalette(palette.data());
        Zarnik::skinMeshCpu(cpuMesh, palette.data());
        const std::vector<float> cpu = readBuffer(cpuMesh, size_t(vertexCount) * per);
        for (size_t i = 0; i < cpu.size(); ++i) EXPECT_NEAR(gpu[i], cpu[i], 1e-4f) << "float " << i;
    }
}

TEST_F(GpuSkinningGpu, PaletteGoesToTheSmallestBufferThatHoldsItAndStopsAt256) {
    struct Case {
        uint32_t joints;
        GLint bufferBytes;
    };
    // 300 joints: a joint-slot byte reaches no further than 256, so 256 matrices go up,
    // while the processor keeps the whole palette (the morph below follows entry 299).
    const Case cases[] = {{4, 256}, {5, 512}, {256, 16384}, {300, 16384}};
    // A matrix is 64 bytes: 4 fill 256 exactly, 5 need 320 and get 512, 256 need 16384, and 300
    // are cut to that same size.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.joints << " skin joints");
        MDL_MESH_T mesh = deformedMesh("Morphed", 0x16, 1);
        packMorph(mesh, {0, 0, 0, 0, 0, 1}, {});
        // The mesh follows the last palette entry. With 300 joints that is entry 299, which is not
        // uploaded, yet x must still come out as 299.
        mesh.paletteSlot = static_cast<int32_t>(c.joints - 1);
        MDL_DESC_T d = yoha::test::meshModel({mesh});
        d.skinJoints.assign(c.joints, 0);
        for (uint32_t i = 0; i < c.joints; ++i) {
            d.inverseBind.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), 0, 0, 1});
        }
        const std::vector<uint8_t> bytes = writeModel(d);
        Zarnik::CModel model(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()));
        // Cleared first, so a buffer found at binding 13 afterwards was put there by skinMeshes.
        glBindBufferBase(GL_UNIFORM_BUFFER, 13, 0);
        model.skinMeshes();

        GLint bound = 0;
        glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 13, &bound);
        ASSERT_NE(bound, 0);
        GLint size = 0;
        glGetNamedBufferParameteriv(static_cast<GLuint>(bound), GL_BUFFER_SIZE, &size);
        EXPECT_EQ(size, c.bufferBytes);
        const uint32_t uploaded = std::min(c.joints, 256u);
        std::vector<float> rows(size_t(uploaded) * 16);
        glGetNamedBufferSubData(static_cast<GLuint>(bound), 0, GLsizeiptr(rows.size() * 4), rows.data());
        // Float 12 is the x translation, which the inverse bind matrix set to the entry's number.
        for (uint32_t i = 0; i < uploaded; ++i) ASSERT_EQ(rows[i * 16 + 12], float(i)) << "entry " << i;

        const std::vector<float> out = readBuffer(model.getMesh(0), 6);
        EXPECT_EQ(out[0], float(c.joints - 1));
        // A translation must leave the normal as it was.
        EXPECT_EQ(out[5], 1.0f);
    }
}

TEST_F(GpuSkinningGpu, SkinningBetweenApplyAndDrawKeepsTheAppliedPrograms) {
    // A quad whose right edge follows joint slot 1, moved right by 1 unit.
    MDL_MESH_T mesh = deformedMesh("Skinned", 0x16, 4);
    mesh.vertices =
        packVertices(0x16, {{255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}});
    mesh.indices = {0, 2, 1, 1, 2, 3};
    mesh.flags = 4;
    const auto vertex = [](float x, float y, uint8_t slot) {
        MDL_SKIN_VERTEX_T v;
        v.position = {x, y, 0.5f};
        v.joints = {slot, 0, 0, 0};
        return v;
    };
    packSkin(mesh, {vertex(-1, 1, 0), vertex(-1, -1, 0), vertex(-0.5f, 1, 1), vertex(-0.5f, -1, 1)}, false);
    MDL_DESC_T d = yoha::test::meshModel({mesh});
    d.joints.push_back(yoha::test::joint("Bone", 0));
    d.skinJoints = {0, 1};
    const std::vector<uint8_t> bytes = writeModel(d);
    Zarnik::CModel model(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()));
    model.getJoint(1).world.m[3][0] = 1.0f;

    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    const auto& constants = Zarnik::getBuiltinConstantBuffer(0);
    auto* rows = static_cast<float*>(constants->mapVsPs(0));
    // An identity matrix and four ones, so positions reach clip space unchanged and the pixel sums
    // below hold.
    const float identity[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(rows, identity, sizeof(identity));
    constants->unmap();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    // The order matters: skinning uses a program of its own, and the draw works only if the
    // applied one is in place again afterwards.
    model.skinMeshes();
    model.drawMesh(model.getMesh(0));
    // Clip x 0.5 is pixel 48: inside only once the right edge moved from -0.5 to 0.5.
    EXPECT_TRUE(yoha::test::near(backBufferPixel(40, 32), yoha::test::Rgba{255, 0, 0, 255}))
        << backBufferPixel(40, 32);
    // Pixel 56 lies right of the moved edge at 48, so it must keep the clear colour; the unmoved
    // edge would be at pixel 16.
    EXPECT_TRUE(yoha::test::near(backBufferPixel(56, 32), yoha::test::Rgba{0, 0, 0, 255}))
        << backBufferPixel(56, 32);
}

}  // namespace
