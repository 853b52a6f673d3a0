// Model images (.zkmdl): every reference, pointer, count and index is checked against the
// image; a damaged image throws the device layer's exception, nothing else. A model that
// loads is instanced, its joints computed and its embedded animation applied, and its
// tagged-texture text parsed as the model resource does; its skin palette is computed (the
// deforming loops need a GPU ring, which the fuzzer has not). The framework's instance of it
// then runs a few updates: the dynamic bones over the file's parameter records and collision
// meshes (placed, a reset request of three, plain steps, their own wind on) and a look-at on
// the first joint with a target and an eye material.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "device/Animation.h"
#include "device/CGraphicsException.h"
#include "device/Model.h"
#include "file/cResourceModel.h"
#include "math/Matrix.h"
#include "model/cModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto model = std::make_shared<Zarnik::CModelData>(data, size);
        Zarnik::CModel instance(model);
        instance.findJointIndex("Root");
        model->findMesh("Quad");
        if (const auto& animation = model->getAnimation()) {
            animation->apply(instance, 7.5f, 60.0f);
            animation->applyBlended(instance, 100.0f, 60.0f, 0.5f);
        }
        instance.computeJointTransforms();
        instance.skinMeshes();
        instance.getMaterial(0);
        Vx::cResourceModel::parseTagged(std::string(model->getTaggedTextureText()));

        Vx::cModel framework(model, nullptr);
        framework.createAnimation();
        if (model->getJointCount() > 0) {
            framework.createLookat("Root");
            if (Vx::cLookat* look = framework.getLookat()) {
                look->mbSmooth = 0;
                look->mEyeMaterial = 0;
                look->mTarget = Vx::Vec3(1.0f, 2.0f, 3.0f);
            }
        }
        const Vx::Matrix world{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
        for (int frame = 0; frame < 4; ++frame) {
            if (Vx::cDynamicBoneManager* bones = framework.getDynamicBoneManager()) {
                bones->mWind.mbEnable = 1;
                bones->mWind.mVector = Vx::Vec3(0.1f, 0.0f, 0.0f);
                if (frame == 1) bones->mResetRequest = 3;
            }
            framework.update(world, 1.0f);
        }
    } catch (const Zarnik::CGraphicsException&) {
    }
    return 0;
}
