// Model images (.zkmdl): every reference, pointer, count and index is checked against the
// image; a damaged image throws the device layer's exception, nothing else. A model that
// loads is instanced, its joints computed and its embedded animation applied, and its
// tagged-texture text parsed as the model resource does; its skin palette is computed (the
// deforming loops need a GPU ring, which the fuzzer has not). The framework's instance of it
// then runs a few updates: the dynamic bones over the file's parameter records and collision
// meshes (placed, a reset request of three, plain steps, their own wind on) and a look-at on
// the first joint with a target and an eye material. The second half of the input is also
// read as the model's option file: each element made by the option factory on the framework
// instance (recording stand-ins for the game's effect and sound hooks, one light group),
// updated with the model, cloned, written, disabled and reset.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "audio/cModelOptionAudio.h"
#include "device/Animation.h"
#include "device/CGraphicsException.h"
#include "device/Model.h"
#include "file/cResourceModel.h"
#include "graphics/sLight.h"
#include "math/Matrix.h"
#include "model/cModel.h"
#include "model/cModelOptionEffect.h"
#include "model/iModelOption.h"
#include "system/JsonGetters.h"

namespace {

// The option file's elements made into options; a file of the wrong shape gives none.
std::vector<std::unique_ptr<Vx::iModelOption>> readOptions(const uint8_t* data, size_t size,
                                                           Vx::iModelOptionOwner& owner) {
    std::vector<std::unique_ptr<Vx::iModelOption>> options;
    picojson::value root;
    std::string error;
    const char* text = reinterpret_cast<const char*>(data);
    Vx::jsonParse(root, text + size / 2, text + size, &error);
    if (!error.empty() || !root.is<picojson::object>() || !root.contains("Options")) return options;
    const picojson::value& list = root.get("Options");
    if (!list.is<picojson::array>()) return options;
    for (const picojson::value& element : list.get<picojson::array>()) {
        if (!element.is<picojson::object>()) continue;
        if (Vx::iModelOption* option =
                Vx::iModelOption::create(&owner, element.get<picojson::object>(), 1, "fuzz"))
            options.emplace_back(option);
    }
    return options;
}

}  // namespace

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
        Vx::sLight lights;
        lights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
        Vx::ModelOptionEffectCallback = [](Vx::cModelOptionEffect& option) {
            option.mSpawnedIds.push_back(1);
        };
        Vx::cModelOptionAudio::playHook = [](Vx::cModelOptionAudio& option) { option.mSerials.push_back(1); };
        Vx::cModelOptionOwner owner(&framework);
        std::vector<std::unique_ptr<Vx::iModelOption>> options = readOptions(data, size, owner);
        for (int frame = 0; frame < 4; ++frame) {
            if (Vx::cDynamicBoneManager* bones = framework.getDynamicBoneManager()) {
                bones->mWind.mbEnable = 1;
                bones->mWind.mVector = Vx::Vec3(0.1f, 0.0f, 0.0f);
                if (frame == 1) bones->mResetRequest = 3;
            }
            framework.update(world, 1.0f);
            for (const std::unique_ptr<Vx::iModelOption>& option : options) {
                option->update(frame == 2 ? 29.5f : 1.0f);
                option->isActive();
            }
        }
        std::string written;
        for (const std::unique_ptr<Vx::iModelOption>& option : options) {
            std::unique_ptr<Vx::iModelOption> copy(option->clone(&owner));
            copy->update(1.0f);
            copy->reset();
            option->writeJson(written, 1);
            option->setEnable(0);
            option->reset();
        }
        options.clear();
        Vx::ModelOptionEffectCallback = nullptr;
        Vx::cModelOptionAudio::playHook = nullptr;
    } catch (const Zarnik::CGraphicsException&) {
    }
    return 0;
}
