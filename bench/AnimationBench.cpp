// Applying an animation to a model instance and computing its joints: 60 joints, 240
// animated channels (each joint's first value, scale, rotation and translation), at
// fractional frames. The baseline does the same interpolation and the same joint
// transforms through track pointers resolved in advance, so the ratio is the cost of
// matching channels to tracks by name at every apply.
#if YOHA_HAVE_MODEL_WRITER
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/Animation.h"
#include "device/Model.h"
#include "model/cModelWriter.h"

namespace {

constexpr int kJoints = 60;
constexpr uint32_t kFrames = 120;

// Builds the model and the animation from descriptions, through the writers and the loaders, so
// both benchmarks run on the same data.
struct Scene {
    std::shared_ptr<Zarnik::CModelData> data;
    std::unique_ptr<Zarnik::CModel> model;
    std::unique_ptr<Zarnik::CAnimation> animation;

    Scene() {
        yoha::tools::MDL_DESC_T d;
        yoha::tools::ANM_DESC_T a;
        a.frameRate = 30.0f;
        a.frameCount = kFrames;
        for (int j = 0; j < kJoints; ++j) {
            yoha::tools::MDL_JOINT_T joint;
            joint.name = "Joint" + std::to_string(j);
            // Each joint hangs from the one before it, so the last joint's world matrix depends on
            // the whole chain.
            joint.parent = j == 0 ? yoha::tools::kMdlNone : static_cast<uint32_t>(j - 1);
            d.joints.push_back(joint);
            const struct {
                const char* suffix;
                uint16_t floats;
            } channels[] = {{":a", 1}, {":s", 3}, {":r", 4}, {":t", 3}};
            for (const auto& c : channels) {
                yoha::tools::ANM_TRACK_T t;
                t.name = joint.name + c.suffix;
                t.floats = c.floats;
                // Keys run from 0 to kFrames inclusive, 121 per track, so that frame 120 has a key
                // of its own.
                for (uint32_t k = 0; k <= kFrames; ++k) {
                    const float phase = 0.05f * static_cast<float>(k + j);
                    if (c.floats == 4) {
                        // The length is 1 only where the sine is 0, so these rotations need
                        // normalising after interpolation.
                        t.keys.insert(t.keys.end(), {0.0f, std::sin(phase) * 0.5f, 0.0f, 1.0f});
                    } else {
                        for (int i = 0; i < c.floats; ++i)
                            t.keys.push_back(1.0f + 0.1f * std::sin(phase + i));
                    }
                }
                a.tracks.push_back(std::move(t));
            }
        }
        // Copied, not moved, because the same description is written again below as a separate
        // animation.
        d.animation = a;
        const std::vector<uint8_t> bytes = yoha::tools::writeModel(d);
        data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        model = std::make_unique<Zarnik::CModel>(data);
        const std::vector<uint8_t> anim = yoha::tools::writeAnimation(a);
        animation = std::make_unique<Zarnik::CAnimation>(anim.data(), anim.size());
    }
};

void BM_AnimationApply(benchmark::State& state) {
    Scene s;
    float frame = 0.0f;
    for (auto _ : state) {
        s.animation->apply(*s.model, frame, 60.0f);
        s.model->computeJointTransforms();
        benchmark::DoNotOptimize(s.model->getJoint(kJoints - 1).world.m[3][0]);
        // Time wraps at 240 because it runs at 60 per second over 30 keys per second: 240 * 30 /
        // 60 = 120, the last key.
        frame += 1.37f;
        if (frame > 2.0f * kFrames) frame -= 2.0f * kFrames;
    }
}
BENCHMARK(BM_AnimationApply);

void BM_AnimationApply_Baseline(benchmark::State& state) {
    Scene s;
    // One channel with its lookups already done. The pointers lead into the model, its data and
    // the animation's keys, so the Scene must outlive it.
    struct Resolved {
        float* out;
        const float* initial;
        const float* keys;  // null: no track
        uint16_t count;
        uint8_t quaternion;
    };
    std::vector<Resolved> resolved;
    for (const Zarnik::CHANNEL_T& c : s.data->getChannels()) {
        // The name matching happens here, outside the timed loop.
        const auto* t = s.animation->findTrack(c.name, c.hash);
        resolved.push_back({s.model->getValues() + c.first, s.data->getInitialValues() + c.first,
                            t ? t->keys : nullptr, c.count, c.quaternion});
    }
    const float rate = s.animation->getFrameRate();
    float frame = 0.0f;
    for (auto _ : state) {
        // Frame 1.37 gives x = 1.37 * 30 / 60 = 0.685, so k = 0 and f = 0.685. From x = 120 on,
        // the last key holds with f = 0.
        const float x = frame * (rate / 60.0f);
        uint32_t k = 0;
        float f = 0.0f;
        if (x >= static_cast<float>(kFrames)) {
            k = kFrames;
        } else if (x > 0.0f) {
            k = static_cast<uint32_t>(x);
            f = x - static_cast<float>(k);
        }
        for (const Resolved& r : resolved) {
            if (!r.keys) {
                std::memcpy(r.out, r.initial, sizeof(float) * r.count);
                continue;
            }
            const float* a = r.keys + k * r.count;
            // With f = 0 the first key serves as both ends; at k = 120 there is no key 121 to
            // read.
            const float* b = f == 0.0f ? a : a + r.count;
            // Four floats fit the widest channel written above; a larger count would overrun this.
            float v[4];
            for (int i = 0; i < r.count; ++i) v[i] = a[i] + (b[i] - a[i]) * f;
            if (r.quaternion) {
                const float len = std::sqrt((v[0] * v[0] + v[2] * v[2]) + (v[1] * v[1] + v[3] * v[3]));
                // A zero length gives zeros instead of a division by zero.
                for (int i = 0; i < 4; ++i) v[i] = len > 0.0f ? v[i] / len : 0.0f;
            }
            std::memcpy(r.out, v, sizeof(float) * r.count);
        }
        s.model->computeJointTransforms();
        benchmark::DoNotOptimize(s.model->getJoint(kJoints - 1).world.m[3][0]);
        frame += 1.37f;
        if (frame > 2.0f * kFrames) frame -= 2.0f * kFrames;
    }
}
BENCHMARK(BM_AnimationApply_Baseline);

}  // namespace
#endif
