#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/cEasing.h"
#include "system/Singleton.h"

#include "particle/cDofUtility.h"
#include "particle/iEffectReceiver.h"

namespace Vx {
class Task;
class cEftResChain;
class cBlurGauss;
class cModelOptionEffect;
class iFilter;
class tEftBase;
class cEftGroup;
}  // namespace Vx

namespace Zarnik {
class CConstantBuffer;
class CRenderTarget;
}  // namespace Zarnik

// The game's effect manager: the effect list found by path hash, its effect tasks, the effect
// receivers, the game's twelve screen filters, the depth-of-field easings, two blurred quarter-
// size copies of the scene per frame, the scene copy on request and the hooks it lends the
// framework (model-option spawns, element visibility, owner watch).
class sEffect : public Vx::Singleton, public Vx::GlobalInstance<sEffect> {
public:
    static constexpr uint32_t kFilterSlots = 12;
    static constexpr uint32_t kDofSlot = 8;
    static constexpr uint32_t kScreenColorDiffSlot = 11;
    static constexpr uint32_t kBlurSlots = 2;
    static constexpr int32_t kSceneCopyWidth = 1024;
    static constexpr int32_t kSceneCopyHeight = 512;
    static constexpr uint8_t kSceneCopyLayer = 5;
    static constexpr uint16_t kSceneCopyPriority = 0x102F;
    static constexpr float kBlurStrength = 0.15f;
    static constexpr float kTrailResetDistance = 2000.0f;

    // A quarter-size blurred copy of the scene, made at most once a frame.
    struct BLUR_SLOT_T {
        std::shared_ptr<Zarnik::CRenderTarget> mMain;
        std::shared_ptr<Zarnik::CRenderTarget> mWork;
        uint8_t mbDone = 0;
    };

    // Installs the model-option spawn hook and, when the framework's effect manager exists,
    // the element visibility hook and its trail reset distance (2000).
    sEffect();
    // Takes its hooks back, deletes the shared blur and releases the water's shared objects.
    ~sEffect() override;

    // The effect of the list entry whose path hashes to hash; null for 0 and unknown hashes.
    Vx::cEftResChain* findResource(uint32_t hash) const;
    // Appends an effect to the list under the hash of its path (a later one of the same hash
    // takes the index). The list file's reader fills it; until then tests do.
    void addResource(uint32_t hash, std::unique_ptr<Vx::cEftResChain> resource);

    // Receivers: listed, not owned.
    void addReceiver(iEffectReceiver* receiver);
    // Under the manager's lock: a receiver being destroyed leaves the list at once, so no hit
    // sent afterwards reaches it (pruning only catches killed ones at the next frame).
    void removeReceiver(const iEffectReceiver* receiver);
    // Under the manager's lock, a fresh copy of the hit to every receiver in list order; the
    // last one that took it, or null.
    iEffectReceiver* sendHitToReceivers(const EFFECT_HIT_T& hit, const Vx::Vec3& position, float margin);
    // Once a frame: receivers whose task is dying or dead leave the list, the others keep
    // their order.
    void pruneReceivers();
    std::vector<iEffectReceiver*> getReceivers() const;
    // Under the manager's lock, f on every listed receiver in list order (no copy of the list).
    template <class F>
    void forEachReceiver(F&& f) const {
        Vx::cScopedLock lock(this);
        for (iEffectReceiver* receiver : mReceivers) f(*receiver);
    }

    // Under the manager's lock: tasks that are dying or dead leave the list (the task
    // manager deletes them).
    void dropEndedTasks();
    void addTask(Vx::Task* task);
    static constexpr const char* kEffectListPath = "Resource/ResList_Effect.json";
    // Once, after the common resources: reads the effect list (every path of its member "-"
    // becomes an effect found by the path's hash; a file that does not read keeps its place;
    // a list of the wrong shape is logged and the entries before the fault stay), then makes
    // the filters, the scene copy target, the blur slots, the shared blur, the water
    // material's buffer, the water's shared objects and the ribbon's shaders. GPU objects asked
    // for off the main thread are made there before their first use.
    void setup();
    uint32_t mSetupCount = 0;
    size_t getTaskCount() const;

    // The filters of slots 0-11, made in order and registered with the renderer (1 and 3 stay
    // empty); slot 11 is switched on afterwards.
    void createFilters();
    // The renderer's filter of a slot, found by its id; null for an empty slot or a filter
    // the renderer no longer lists.
    Vx::iFilter* findSlotFilter(uint32_t slot) const;
    int32_t getFilterId(uint32_t slot) const { return slot < kFilterSlots ? mFilterIds[slot] : 0; }

    // The game's per-frame step, after the task phases: the framework effects' time scale from
    // the game clock, receiver pruning, the depth-of-field easing (unless paused without a
    // frame step), the scene-copy entry and the blur slots' done bytes.
    void updateFrame(float dt);
    // Advances the four easings by dt and writes them into the slot-8 filter: the near value
    // under the near limit unless the in-game process forbids it, the filter on while near is
    // at least 1e-5 or far below 0.99999. The near limit goes back to 1 either way.
    void updateDepthOfField(float dt);
    // Adds the scene-copy entry (layer 5, priority 0x102F, the current camera) when one was
    // requested, and clears the request.
    void queueSceneCopy();
    // The draw callback of that entry: the colour target bound now, blitted into the scene
    // copy target at its own size.
    static void drawSceneCopy(void* object);
    // A blurred quarter-size copy of the colour target bound now, for slot 0 (flat water and
    // rivers) or 1 (spheres); made at the slot's first call of the frame. Null for another
    // slot or before set-up.
    Zarnik::CRenderTarget* getBlurredSceneTexture(uint8_t slot);
    const BLUR_SLOT_T& getBlurSlot(uint8_t slot) const { return mBlurSlots[slot % kBlurSlots]; }
    // How many blurred copies were made so far.
    uint32_t getBlurredCopyCount() const { return mBlurredCopies; }
    const std::shared_ptr<Zarnik::CRenderTarget>& getSceneCopyTarget() const { return mpSceneCopyTarget; }
    Vx::cBlurGauss* getSharedBlur() const { return mpBlur.get(); }
    Zarnik::CConstantBuffer* getWaterMaterialBuffer() const { return mpWaterMaterialBuffer.get(); }

    // The hooks. Spawns a model option's effect at its attachment, scales and tints the group
    // and records its id in the option.
    static void spawnModelOptionEffect(Vx::cModelOptionEffect& option);
    // False only when the in-game process hides the current view's effects (first script flag
    // word, 0x40) and the element carries the current view byte.
    static bool isEffectElementVisible(const Vx::tEftBase* element);
    // A dying or dead owner lets its group go (detached, fading out); a live owner standing
    // still this frame holds the element for the frame, unless the group's watch flags say
    // 0x80.
    static void watchEffectOwner(Vx::Task* owner, Vx::tEftBase* element);
    // Binds the owner watch to every element of a group.
    static void bindOwnerWatch(Vx::cEftGroup* group, Vx::Task* owner);

    uint8_t mbSceneCopyRequest = 0;
    // The depth-of-field values the scenes ease.
    cDofUtility mDof;
    // The screen-size copy the stage objects refresh at most once a frame, and the renderer
    // frame of its last refresh.
    std::shared_ptr<Zarnik::CRenderTarget> mpScreenCopyTarget;
    int32_t mScreenCopyFrame = -1;

private:
    void readEffectList();

    std::vector<Vx::Task*> mTasks;
    std::vector<std::unique_ptr<Vx::cEftResChain>> mEffects;
    std::unordered_map<uint32_t, uint32_t> mEffectIndex;
    std::vector<iEffectReceiver*> mReceivers;
    int32_t mFilterIds[kFilterSlots] = {};
    std::shared_ptr<Zarnik::CRenderTarget> mpSceneCopyTarget;
    BLUR_SLOT_T mBlurSlots[kBlurSlots];
    std::unique_ptr<Vx::cBlurGauss> mpBlur;
    std::shared_ptr<Zarnik::CConstantBuffer> mpWaterMaterialBuffer;
    uint32_t mBlurredCopies = 0;
};
