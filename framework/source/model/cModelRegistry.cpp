#include "model/cModelRegistry.h"

#include <shared_mutex>
#include <unordered_set>

#include "model/cAnimation.h"
#include "model/cModel.h"

namespace Vx::modelRegistry {

namespace {

struct REGISTRY_T {
    std::shared_mutex mMutex;
    std::unordered_set<const cModel*> mModels;
};

REGISTRY_T& registry() {
    static REGISTRY_T instance;
    return instance;
}

template <class T>
bool isElement(uint64_t address, const T* first, size_t count) {
    if (count == 0 || !first) return false;
    const auto begin = reinterpret_cast<uintptr_t>(first);
    if (address < begin || address >= begin + count * sizeof(T)) return false;
    return (address - begin) % sizeof(T) == 0;
}

// The first live model for which the test gives an object; null when none does.
template <class Fn>
auto findIn(Fn&& test) -> decltype(test(static_cast<cModel*>(nullptr))) {
    REGISTRY_T& r = registry();
    std::shared_lock lock(r.mMutex);
    for (const cModel* model : r.mModels) {
        if (auto* found = test(const_cast<cModel*>(model))) return found;
    }
    return nullptr;
}

}  // namespace

void add(const cModel* model) {
    if (!model) return;
    REGISTRY_T& r = registry();
    std::unique_lock lock(r.mMutex);
    r.mModels.insert(model);
}

void remove(const cModel* model) {
    REGISTRY_T& r = registry();
    std::unique_lock lock(r.mMutex);
    r.mModels.erase(model);
}

cModel* findModel(uint64_t address) {
    if (address == 0) return nullptr;
    REGISTRY_T& r = registry();
    std::shared_lock lock(r.mMutex);
    const auto* model = reinterpret_cast<const cModel*>(static_cast<uintptr_t>(address));
    return r.mModels.count(model) ? const_cast<cModel*>(model) : nullptr;
}

cAnimation* findAnimation(uint64_t address) {
    if (address == 0) return nullptr;
    return findIn([address](cModel* model) -> cAnimation* {
        cAnimation* main = model->getAnimation();
        if (main && reinterpret_cast<uintptr_t>(main) == address) return main;
        for (size_t i = 0; i < model->getPartsAnimationCount(); ++i) {
            cPartsAnimation* layer = model->getPartsAnimation(i);
            for (cAnimation& player : layer->mPlayers) {
                if (reinterpret_cast<uintptr_t>(&player) == address) return &player;
            }
        }
        return nullptr;
    });
}

cPartsAnimation* findPartsAnimation(uint64_t address) {
    if (address == 0) return nullptr;
    return findIn([address](cModel* model) -> cPartsAnimation* {
        for (size_t i = 0; i < model->getPartsAnimationCount(); ++i) {
            cPartsAnimation* layer = model->getPartsAnimation(i);
            if (reinterpret_cast<uintptr_t>(layer) == address) return layer;
        }
        return nullptr;
    });
}

void* findMaterial(uint64_t address) {
    if (address == 0) return nullptr;
    return findIn([address](cModel* model) -> void* {
        const bool in = isElement(address, model->mMaterials.data(), model->mMaterials.size());
        return in ? reinterpret_cast<void*>(static_cast<uintptr_t>(address)) : nullptr;
    });
}

void* findTransformOffset(uint64_t address) {
    if (address == 0) return nullptr;
    return findIn([address](cModel* model) -> void* {
        const auto& offsets = model->getTransformOffsets();
        const bool in = isElement(address, offsets.data(), offsets.size());
        return in ? reinterpret_cast<void*>(static_cast<uintptr_t>(address)) : nullptr;
    });
}

}  // namespace Vx::modelRegistry
