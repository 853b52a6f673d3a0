// A model instance's per-frame update: a 60-joint model whose main animation blends from a
// captured pose, with one parts slot over the first ten joints, through cModel::update. The
// baseline makes the same device-layer applies, the snapshot blend and the joint transforms
// in a plain loop, so the ratio is the cost of the instance's own bookkeeping.
#if YOHA_HAVE_MODEL_WRITER
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "device/Animation.h"
#include "device/Model.h"
#include "file/cFileContents.h"
#include "file/cResourceAnimation.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"

namespace {

constexpr int kJoints = 60;
constexpr uint32_t kFrames = 120;

// Makes an animation with a scale, a rotation and a translation track per joint, so 60 joints give
// 180 tracks. Tracks are named after the joint plus a suffix, using the same joint names that
// Scene gives the model.
yoha::tools::ANM_DESC_T animation(int joints, float shift) {
    yoha::tools::ANM_DESC_T a;
    a.frameRate = 30.0f;
    a.frameCount = kFrames;
    for (int j = 0; j < joints; ++j) {
        const std::string name = "Joint" + std::to_string(j);
        const struct {
            const char* suffix;
            uint16_t floats;
        } channels[] = {{":s", 3}, {":r", 4}, {":t", 3}};
        for (const auto& c : channels) {
            yoha::tools::ANM_TRACK_T t;
            t.name = name + c.suffix;
            t.floats = c.floats;
            // Both ends are included, so 120 frames have 121 keys and the last frame has a key of
            // its own.
            for (uint32_t k = 0; k <= kFrames; ++k) {
                // Each joint runs one key ahead of the one before it, and shift sets whole
                // animations apart, so a blend always has differing poses to work on.
                const float phase = 0.05f * static_cast<float>(k + j) + shift;
                if (c.floats == 4) {
                    const float h = 0.5f * std::sin(phase);
                    // A unit quaternion for a turn about Y by 2h, which is sin(phase), so at most
                    // one radian either way.
                    t.keys.insert(t.keys.end(), {0.0f, std::sin(h), 0.0f, std::cos(h)});
                } else {
                    // Scale and translation values stay between 0.9 and 1.1.
                    for (int i = 0; i < c.floats; ++i) t.keys.push_back(1.0f + 0.1f * std::sin(phase + i));
                }
            }
            a.tracks.push_back(std::move(t));
        }
    }
    return a;
}

struct Scene {
    std::shared_ptr<Zarnik::CModelData> data;
    std::vector<std::unique_ptr<Vx::cFileContents>> entries;
    std::vector<std::shared_ptr<Zarnik::CAnimation>> animations;  // main A, main B, parts

    Scene() {
        yoha::tools::MDL_DESC_T d;
        for (int j = 0; j < kJoints; ++j) {
            yoha::tools::MDL_JOINT_T joint;
            joint.name = "Joint" + std::to_string(j);
            // The joints form one chain, so the last joint's world matrix depends on all 59 above
            // it.
            joint.parent = j == 0 ? yoha::tools::kMdlNone : static_cast<uint32_t>(j - 1);
            d.joints.push_back(joint);
        }
        const std::vector<uint8_t> bytes = yoha::tools::writeModel(d);
        data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        const yoha::tools::ANM_DESC_T descs[] = {animation(kJoints, 0.0f), animation(kJoints, 1.0f),
                                                 animation(10, 2.0f)};
        for (const auto& desc : descs) {
            const std::vector<uint8_t> image = yoha::tools::writeAnimation(desc);
            auto anim = std::make_shared<Zarnik::CAnimation>(image.data(), image.size());
            animations.push_back(anim);
            auto entry =
                std::make_unique<Vx::cFileContents>(Vx::cPath("Anm/Bench.zkanm"), -1, 1, image.size());
            // The entry and the animations list share the same CAnimation: the cModel side reaches
            // it through the entry, the baseline directly.
            entry->setResource(new Vx::cResourceAnimation(anim));
            entries.push_back(std::move(entry));
        }
    }
};

Vx::cAnimation::PLAY_PARAM_T request(int32_t id, float blend) {
    Vx::cAnimation::PLAY_PARAM_T p;
    p.mId = id;
    p.mBlend = blend;
    return p;
}

void BM_ModelUpdate(benchmark::State& state) {
    Scene s;
    Vx::cModel model(s.data, nullptr);
    // The ids 0, 1 and 2 follow the order of descs and are the ones later passed to request().
    for (int i = 0; i < 3; ++i) model.addAnimationData(i, s.entries[static_cast<size_t>(i)].get());
    Vx::cAnimation* player = model.createAnimation();
    player->play(request(0, 0.0f));
    // Puts the first animation's pose into the model, so that the next play has a pose to blend
    // from.
    model.update(Vx::Matrix::identity, 1.0f);
    player->play(request(1, 1e9f));  // a blend that lasts the whole run
    model.addPartsAnimation()->getCurrent().play(request(2, 0.0f));
    for (auto _ : state) {
        model.update(Vx::Matrix::identity, 1.37f);
        // Reads the end of the joint chain, which keeps the whole update from being optimized
        // away.
        benchmark::DoNotOptimize(model.getJoint(kJoints - 1).world.m[3][0]);
    }
}
BENCHMARK(BM_ModelUpdate);

void BM_ModelUpdate_Baseline(benchmark::State& state) {
    Scene s;
    Zarnik::CModel model(s.data);
    s.animations[0]->apply(model, 1.0f, 60.0f);
    // A copy is needed because the next apply overwrites the model's values in place.
    std::vector<float> snapshot(model.getValues(), model.getValues() + model.getValueCount());
    // The length in steps of a sixtieth of a second: 120 x 60 / 30 = 240. All three animations
    // share it, so parts can wrap by it too.
    const float length = static_cast<float>(kFrames) * 60.0f / s.animations[1]->getFrameRate();
    float frame = 0.0f, parts = 0.0f, remaining = 1e9f;
    for (auto _ : state) {
        remaining -= 1.37f;
        frame += 1.37f;
        // One subtraction is enough, since a step of 1.37 is far shorter than the length: about
        // 241.12 becomes 1.12.
        if (frame >= length) frame -= length;
        parts += 1.37f;
        if (parts >= length) parts -= length;
        s.animations[1]->apply(model, frame, 60.0f);
        // The snapshot's share of the pose: 1 gives the snapshot and 0 the running animation.
        const float w = remaining / 1e9f;
        float* values = model.getValues();
        for (const Zarnik::CHANNEL_T& c : s.data->getChannels()) {
            float* v = values + c.first;
            const float* p = snapshot.data() + c.first;
            // Rotations go through slerp, which keeps them at unit length; the other channels are
            // mixed value by value, so 1.0 towards 1.2 at a weight of 0.5 gives 1.1.
            if (c.quaternion) {
                const Vx::Quaternion q = Vx::Quaternion::slerp(Vx::Quaternion(v[0], v[1], v[2], v[3]),
                                                               Vx::Quaternion(p[0], p[1], p[2], p[3]), w);
                v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w;
            } else {
                for (uint16_t k = 0; k < c.count; ++k) v[k] += (p[k] - v[k]) * w;
            }
        }
        // Must follow the blend, so the parts animation lies over the finished main pose on the
        // first ten joints, and must precede computeJointTransforms, which builds the world
        // matrices from the values.
        s.animations[2]->applyBlended(model, parts, 60.0f, 1.0f);
        model.computeJointTransforms();
        benchmark::DoNotOptimize(model.getJoint(kJoints - 1).world.m[3][0]);
    }
}
BENCHMARK(BM_ModelUpdate_Baseline);

}  // namespace
#endif
