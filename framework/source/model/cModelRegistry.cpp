#include "model/cModelRegistry.h"

#include <atomic>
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

// Counts every add and remove (changed under the registry's lock): an answer found while it
// had a value still holds for the set of models while it keeps that value. Outside the
// registry so that reading it needs no check of the registry's construction.
constinit std::atomic<uint64_t> gGeneration{1};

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

// Scripts ask about the same few handles many times a frame; each thread keeps its recent
// answers so that those asks take no lock. A model answer is kept with the registry's count
// and is good while the count is unchanged. A player answer also names where in its model the
// player sits, and is good while the count is unchanged and that place still holds it (a
// model may replace its players without the registry knowing).
constexpr size_t kRemembered = 8;

size_t slotOf(uint64_t address) {
    return static_cast<size_t>((address >> 4) ^ (address >> 10)) % kRemembered;
}

struct MODEL_ANSWER_T {
    uint64_t mGeneration = 0;
    uint64_t mAddress = 0;
    cModel* mpModel = nullptr;
};

// mLayer -1 is the model's main player; otherwise layer mLayer's player mPlayer.
struct PLAYER_ANSWER_T {
    uint64_t mGeneration = 0;
    uint64_t mAddress = 0;
    cModel* mpModel = nullptr;
    int32_t mLayer = -1;
    uint32_t mPlayer = 0;
};

thread_local MODEL_ANSWER_T tModelAnswers[kRemembered];
thread_local PLAYER_ANSWER_T tPlayerAnswers[kRemembered];

uint64_t generation() {
    return gGeneration.load(std::memory_order_acquire);
}

cAnimation* playerAt(cModel& model, int32_t layer, uint32_t player) {
    if (layer < 0) return model.getAnimation();
    if (static_cast<size_t>(layer) >= model.getPartsAnimationCount()) return nullptr;
    return &model.getPartsAnimation(static_cast<size_t>(layer))->mPlayers[player];
}

}  // namespace

void add(const cModel* model) {
    if (!model) return;
    REGISTRY_T& r = registry();
    std::unique_lock lock(r.mMutex);
    r.mModels.insert(model);
    gGeneration.fetch_add(1, std::memory_order_release);
}

void remove(const cModel* model) {
    REGISTRY_T& r = registry();
    std::unique_lock lock(r.mMutex);
    r.mModels.erase(model);
    gGeneration.fetch_add(1, std::memory_order_release);
}

namespace {

// The lookups under the lock, which also remember their answer; kept out of line so that the
// remembered path stays short.
[[gnu::noinline]] cModel* findModelLocked(uint64_t address, MODEL_ANSWER_T& answer) {
    REGISTRY_T& r = registry();
    std::shared_lock lock(r.mMutex);
    const auto* model = reinterpret_cast<const cModel*>(static_cast<uintptr_t>(address));
    cModel* found = r.mModels.count(model) ? const_cast<cModel*>(model) : nullptr;
    // The count read under the lock: the answer belongs to the set as it is now.
    answer = MODEL_ANSWER_T{gGeneration.load(std::memory_order_relaxed), address, found};
    return found;
}

[[gnu::noinline]] cAnimation* findAnimationLocked(uint64_t address, PLAYER_ANSWER_T& answer) {
    REGISTRY_T& r = registry();
    std::shared_lock lock(r.mMutex);
    for (const cModel* constModel : r.mModels) {
        auto* model = const_cast<cModel*>(constModel);
        const auto remember = [&](int32_t layer, uint32_t index, cAnimation* player) {
            answer = PLAYER_ANSWER_T{gGeneration.load(std::memory_order_relaxed), address, model, layer, index};
            return player;
        };
        cAnimation* main = model->getAnimation();
        if (main && reinterpret_cast<uintptr_t>(main) == address) return remember(-1, 0, main);
        for (size_t i = 0; i < model->getPartsAnimationCount(); ++i) {
            cPartsAnimation* layer = model->getPartsAnimation(i);
            for (uint32_t k = 0; k < 2; ++k) {
                if (reinterpret_cast<uintptr_t>(&layer->mPlayers[k]) == address)
                    return remember(static_cast<int32_t>(i), k, &layer->mPlayers[k]);
            }
        }
    }
    return nullptr;
}

}  // namespace

cModel* findModel(uint64_t address) {
    if (address == 0) return nullptr;
    MODEL_ANSWER_T& answer = tModelAnswers[slotOf(address)];
    if (answer.mAddress == address && answer.mGeneration == generation()) return answer.mpModel;
    return findModelLocked(address, answer);
}

cAnimation* findAnimation(uint64_t address) {
    if (address == 0) return nullptr;
    PLAYER_ANSWER_T& answer = tPlayerAnswers[slotOf(address)];
    if (answer.mAddress == address && answer.mGeneration == generation()) {
        cAnimation* player = playerAt(*answer.mpModel, answer.mLayer, answer.mPlayer);
        if (player && reinterpret_cast<uintptr_t>(player) == address) return player;
    }
    return findAnimationLocked(address, answer);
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
