// Model images (.zkmdl): every reference, pointer, count and index is checked against the
// image; a damaged image throws the device layer's exception, nothing else. A model that
// loads is instanced, its joints computed and its embedded animation applied, and its
// tagged-texture text parsed as the model resource does; its skin palette is computed (the
// deforming loops need a GPU ring, which the fuzzer has not).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "device/Animation.h"
#include "device/CGraphicsException.h"
#include "device/Model.h"
#include "file/cResourceModel.h"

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
    } catch (const Zarnik::CGraphicsException&) {
    }
    return 0;
}
