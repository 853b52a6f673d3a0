#pragma once
// Builder-made models and animations loaded through the file manager, for the model
// instance and playback tests.
#include <memory>
#include <string>
#include <vector>

#include "device/Model.h"
#include "file/cFileContents.h"
#include "framework/file/FileTestSupport.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"

namespace yoha::test {

class ModelInstanceFixture : public FileFixture {
protected:
    Vx::cFileContents* loadAnimation(const std::string& path, const tools::ANM_DESC_T& desc) {
        const std::vector<uint8_t> bytes = tools::writeAnimation(desc);
        writeData(path, std::string(bytes.begin(), bytes.end()));
        const int32_t handle = mFile->read(path, sync());
        mFile->waitIdle();
        return mFile->findByHandle(handle);
    }

    static std::shared_ptr<Vx::cModel> makeModel(const tools::MDL_DESC_T& desc) {
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        return std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()),
                                            nullptr);
    }

    // Root, Y (the root-motion joint) under it, Arm under Y and a fixed joint.
    static tools::MDL_DESC_T skeleton() {
        tools::MDL_DESC_T d;
        d.joints.push_back(joint("Root"));
        d.joints.push_back(joint("Y", 0));
        d.joints.push_back(joint("Arm", 1));
        d.joints.push_back(joint("Fixed", 0, 2));
        return d;
    }

    // A linear animation of frames + 1 keys from `from` to `to` on one three-float track.
    static tools::ANM_DESC_T ramp(const std::string& track, uint32_t frames, float rate, float from, float to,
                                  uint16_t loopStart = 0) {
        tools::ANM_DESC_T a;
        a.frameRate = rate;
        a.frameCount = frames;
        a.loopStart = loopStart;
        std::vector<float> keys;
        for (uint32_t f = 0; f <= frames; ++f) {
            const float v = from + (to - from) * static_cast<float>(f) / static_cast<float>(frames);
            keys.insert(keys.end(), {v, v, v});
        }
        a.tracks.push_back(track_(track, std::move(keys)));
        return a;
    }

    static tools::ANM_TRACK_T track_(const std::string& name, std::vector<float> keys) {
        return yoha::test::track(name, 3, std::move(keys));
    }

    static const float* local(Vx::cModel& model, const char* joint) {
        return model.getJoint(static_cast<uint32_t>(model.findJointIndex(joint))).local;
    }
};

}  // namespace yoha::test
