#include <benchmark/benchmark.h>

#include <vector>

#include "math/Matrix.h"
#include "math/cAttachment.h"

namespace {

constexpr int kModels = 1000;
constexpr int kJointsPerModel = 10;
constexpr int kAttachments = kModels * kJointsPerModel;

// Models with their joints; the models move every frame, so nothing can be cached.
struct Scene {
    std::vector<Vx::Matrix> models;
    std::vector<Vx::Matrix> joints;
    std::vector<Vx::Vec3> offsets;

    Scene() : models(kModels), joints(kAttachments), offsets(kAttachments) {
        for (int m = 0; m < kModels; ++m) {
            models[m] = Vx::Matrix::fromAxisAngle(Vx::Vec3(0, 1, 0), 0.01f * static_cast<float>(m));
            models[m].r3 = Vx::Vec4(static_cast<float>(m), 0.0f, 5.0f, 1.0f);
        }
        for (int j = 0; j < kAttachments; ++j) {
            joints[j] = Vx::Matrix::fromAxisAngle(Vx::Vec3(1, 0, 0), 0.02f * static_cast<float>(j % 50));
            joints[j].r3 = Vx::Vec4(0.0f, 0.1f * static_cast<float>(j % kJointsPerModel), 0.0f, 1.0f);
            // Every fourth attachment sits on the joint itself, the others at an offset.
            offsets[j] = (j % 4 == 0) ? Vx::Vec3() : Vx::Vec3(0.0f, 0.0f, 0.25f);
        }
    }

    void move() {
        for (Vx::Matrix& m : models) m.r3.x += 0.001f;
    }
};

void BM_AttachmentJointMatrix(benchmark::State& state) {
    Scene scene;
    std::vector<Vx::cAttachment> attachments;
    attachments.reserve(kAttachments);
    for (int j = 0; j < kAttachments; ++j) {
        attachments.emplace_back(&scene.models[j / kJointsPerModel], &scene.joints[j], scene.offsets[j]);
    }
    const Vx::Vec3 point(0.5f, 0.0f, 0.0f);
    for (auto _ : state) {
        scene.move();
        float sum = 0.0f;
        for (const Vx::cAttachment& a : attachments) {
            const Vx::Matrix w = a.getMatrix();
            const Vx::Vec3 p = a.transformPoint(point);
            sum += w.r3.y + p.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAttachments);
}
BENCHMARK(BM_AttachmentJointMatrix);

// Baseline: the same two queries written out with the matrix type: J x M, the offset moved
// into the translation row when it is not negligible, and the point through the result.
void BM_AttachmentJointMatrix_Baseline(benchmark::State& state) {
    Scene scene;
    std::vector<bool> hasOffset(kAttachments);
    for (int j = 0; j < kAttachments; ++j) hasOffset[j] = Vx::Vec3::lengthSq(scene.offsets[j]) >= 1e-5f;
    const Vx::Vec3 point(0.5f, 0.0f, 0.0f);
    auto world = [&](int j) {
        Vx::Matrix w = Vx::Matrix::multiply(scene.joints[j], scene.models[j / kJointsPerModel]);
        if (hasOffset[j]) {
            const Vx::Vec3& o = scene.offsets[j];
            w.r3 = w.r0 * o.x + w.r1 * o.y + w.r2 * o.z + w.r3;
        }
        return w;
    };
    for (auto _ : state) {
        scene.move();
        float sum = 0.0f;
        for (int j = 0; j < kAttachments; ++j) {
            const Vx::Matrix w = world(j);
            const Vx::Vec3 p = Vx::Vec3::transform(point, world(j));
            sum += w.r3.y + p.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAttachments);
}
BENCHMARK(BM_AttachmentJointMatrix_Baseline);

}  // namespace
