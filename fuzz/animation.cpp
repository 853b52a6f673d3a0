// Animation images (.zkanm): tracks, names and keys are checked against the image; a
// damaged image throws the device layer's exception. One that loads is applied to a small
// model whose channels carry the names the seeds use, at frames inside and outside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/Animation.h"
#include "device/CGraphicsException.h"
#include "device/Model.h"
#include "model/cModelWriter.h"

namespace {

Zarnik::CModel& target() {
    static Zarnik::CModel* model = [] {
        yoha::tools::MDL_DESC_T d;
        d.camera = true;
        yoha::tools::MDL_JOINT_T root;
        root.name = "Root";
        d.joints.push_back(root);
        d.channels.push_back({"v", false, {0, 0, 0}});
        d.channels.push_back({"q", true, {0, 0, 0, 1}});
        const std::vector<uint8_t> bytes = yoha::tools::writeModel(d);
        return new Zarnik::CModel(std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size()));
    }();
    return *model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Zarnik::CModel& model = target();
    try {
        const Zarnik::CAnimation animation(data, size);
        for (const float frame : {-1.0f, 0.0f, 2.5f, 1e9f}) animation.apply(model, frame, 60.0f);
        animation.applyOver(model, 3.0f, 30.0f);
        animation.applyBlended(model, 4.0f, 60.0f, 0.25f);
        model.computeJointTransforms();
    } catch (const Zarnik::CGraphicsException&) {
    }
    return 0;
}
