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
}  // namespace Vx

// The game's effect manager. So far: its effect tasks, the effect resources found by name
// hash, the effect receivers, the screen-filter fades and the screen-capture request as the
// frame loop drives them.
class sEffect : public Vx::Singleton, public Vx::GlobalInstance<sEffect> {
public:
    static constexpr uint32_t kFilterFadeCount = 4;

    struct CAPTURE_T {
        bool mbFrame = false;  // set for the frame it is drawn in
    };

    sEffect();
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
    // Reads the effect list once the common resources are in: every path of its member "-"
    // becomes an effect found by the path's hash (a file that does not read keeps its place).
    // A list of the wrong shape is logged; the entries before the fault stay.
    void setup();
    uint32_t mSetupCount = 0;
    size_t getTaskCount() const;

    // The four screen-filter fades advance by dt.
    void updateFilterFades(float dt);
    // The filter parameters from the fades (requestLocked keeps the per-frame request out),
    // and the enabled flag of the renderer's filter of the type name. The request is reset
    // either way.
    void applyScreenFilter(bool requestLocked);
    // Adds the capture entry to the renderer when a capture is requested, then clears the
    // request and the capture records' per-frame flags.
    void queueCapture();

    // The renderer calls it to capture the screen with the manager.
    static void captureCallback(void* object);

    Vx::cEasing<float> mFilterFades[kFilterFadeCount];
    // The type name of the renderer's filter that the fades drive; empty until the effects
    // make it. The parameters it reads.
    std::string mFilterName;
    float mFilterParams[kFilterFadeCount] = {0.0f, 1.0f, 1.0f, 1.0f};
    float mFilterRequest = 1.0f;  // below 0.99999 it caps the first fade for one frame
    uint8_t mCaptureRequest = 0;
    CAPTURE_T mCaptures[2];
    // The depth-of-field values the scenes ease.
    cDofUtility mDof;

private:
    std::vector<Vx::Task*> mTasks;
    std::vector<std::unique_ptr<Vx::cEftResChain>> mEffects;
    std::unordered_map<uint32_t, uint32_t> mEffectIndex;
    std::vector<iEffectReceiver*> mReceivers;
};
