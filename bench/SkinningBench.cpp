// A 10,000-vertex tangent mesh of four influences per vertex skinned on the processor into
// the vertex ring once per frame (the model's skinMeshes: palette in the scratch arena, the
// sums written straight into mapped ring memory), against a plain loop of the same sums into
// a reused vector. The ring is reset as a frame begin resets it; once the first frame has
// grown the ring and the arena, no frame allocates (the counters report their block counts).
#if YOHA_HAVE_MODEL_WRITER
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchGpu.h"
#include "device/Device.h"
#include "device/Model.h"
#include "device/SkinScratch.h"
#include "device/TransientBuffer.h"
#include "model/cModelWriter.h"

namespace {

constexpr uint32_t kVertices = 10000;
constexpr uint32_t kJoints = 32;

struct SkinScene {
    SkinScene() {
        open = yoha::bench::openBenchDevice(64, 64);
        if (!open) return;
        yoha::tools::MDL_MESH_T mesh;
        mesh.name = "Skinned";
        mesh.format = 0x17;  // colour in slot 0; position, normal, tangent, binormal in slot 1
        mesh.vertexCount = kVertices;
        mesh.vertices.assign(size_t(kVertices) * 4, 255);
        mesh.indices = {0, 1, 2};
        std::vector<yoha::tools::MDL_SKIN_VERTEX_T> vertices(kVertices);
        for (uint32_t v = 0; v < kVertices; ++v) {
            yoha::tools::MDL_SKIN_VERTEX_T& s = vertices[v];
            const float f = static_cast<float>(v) * 0.001f;
            s.position = {f, 1.0f - f, 0.5f * f};
            s.normal = {0.0f, 0.0f, 1.0f};
            s.tangent = {1.0f, 0.0f, 0.0f};
            s.binormal = {0.0f, 1.0f, 0.0f};
            s.influences = 4;
            s.joints = {uint8_t(v % kJoints), uint8_t((v + 7) % kJoints), uint8_t((v + 13) % kJoints),
                        uint8_t((v + 29) % kJoints)};
            s.weights = {0.4f, 0.3f, 0.2f, 0.0f};
        }
        yoha::tools::packSkin(mesh, vertices, true);
        skin = mesh.skinData;
        yoha::tools::MDL_DESC_T d;
        for (uint32_t j = 0; j < kJoints; ++j) {
            yoha::tools::MDL_JOINT_T joint;
            joint.name = "Joint" + std::to_string(j);
            joint.parent = j == 0 ? yoha::tools::kMdlNone : j - 1;
            joint.translation = {0.1f, 0.05f * static_cast<float>(j % 3), 0.0f};
            joint.rotation = {0.0f, 0.0499792f, 0.0f, 0.99875f};
            d.joints.push_back(joint);
        }
        yoha::tools::MDL_MATERIAL_T material;
        material.name = "Mat";
        d.materials.push_back(material);
        d.meshes.push_back(mesh);
        for (uint32_t j = 0; j < kJoints; ++j) d.skinJoints.push_back(j);
        const std::vector<uint8_t> bytes = yoha::tools::writeModel(d);
        model = std::make_unique<Zarnik::CModel>(
            std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()));
    }
    ~SkinScene() {
        model.reset();
        if (open) Zarnik::shutdown();
    }
    bool open = false;
    std::vector<uint8_t> skin;
    std::unique_ptr<Zarnik::CModel> model;
};

void BM_SkinMeshCpu(benchmark::State& state) {
    SkinScene s;
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
    for (auto _ : state) {
        ring->reset();
        s.model->skinMeshes();
        benchmark::DoNotOptimize(s.model->getMesh(0).transientOffset);
    }
    state.counters["ringBlocks"] = ring->getBlockCount();
    state.counters["scratchBlocks"] = static_cast<double>(Zarnik::CSkinScratch::get().getBlockCount());
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinMeshCpu)->Unit(benchmark::kMicrosecond);

// The same sums over the same packed bytes with the same palette, into a vector.
void BM_SkinMeshCpu_Baseline(benchmark::State& state) {
    SkinScene s;
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    std::vector<Zarnik::MATRIX44_T> palette(kJoints);
    std::vector<float> out(size_t(kVertices) * 12);
    constexpr uint32_t kStride = 64;
    for (auto _ : state) {
        s.model->computeSkinPalette(palette.data());
        const uint8_t* in = s.skin.data();
        float* o = out.data();
        for (uint32_t v = 0; v < kVertices; ++v, in += kStride, o += 12) {
            float f[12];
            std::memcpy(f, in, 48);
            float w[4];
            std::memcpy(w, in + 52, 12);
            w[3] = 1.0f - w[0] - w[1] - w[2];
            float acc[12] = {};
            for (int i = 0; i < 4; ++i) {
                const Zarnik::MATRIX44_T& m = palette[in[48 + i]];
                for (int c = 0; c < 3; ++c) {
                    acc[c] += w[i] * (f[0] * m.m[0][c] + f[1] * m.m[1][c] + f[2] * m.m[2][c] + m.m[3][c]);
                    for (int d = 1; d < 4; ++d) {
                        acc[3 * d + c] += w[i] * (f[3 * d] * m.m[0][c] + f[3 * d + 1] * m.m[1][c] +
                                                  f[3 * d + 2] * m.m[2][c]);
                    }
                }
            }
            std::memcpy(o, acc, sizeof(acc));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinMeshCpu_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
