#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "effect/cEftTexAnim.h"
#include "effect/tEftBase.h"
#include "math/Matrix.h"

namespace Vx {

class tEftEmitBase;

// One emission instance: the source of an emitter's primitives for one group. It stands where
// the group's attachment places it, waits mGenDelay, then emits at random intervals.
class cEftInsBase {
public:
    enum EState : uint8_t { STATE_WAIT = 0, STATE_EMIT = 2, STATE_FADE = 3, STATE_END = 4 };

    cEftInsBase(tEftEmitBase* element, cEftGroup* group);
    // A group that joined the running element drops the element from its list.
    virtual ~cEftInsBase();
    cEftInsBase(const cEftInsBase&) = delete;
    cEftInsBase& operator=(const cEftInsBase&) = delete;

    // The placement from the group's attachment (kept in mPlacement) copied to the matrix.
    // An instance whose group is gone keeps its last matrix.
    virtual void updateMatrix();
    // True while the group's attachment is bound to a joint or a matrix.
    virtual bool isAttached() const;

    Vec3 getPosition() const { return mMatrix.getTranslation(); }

    tEftEmitBase* mpElement;
    cEftGroup* mpGroup;
    Matrix mMatrix;
    // What computeMatrix keeps between calls, apart from anything the kind adds to mMatrix.
    Matrix mPlacement;
    uint8_t mPlaced = 0;
    uint8_t mPhase = STATE_WAIT;
    float mGenDelay;
    float mGenTime = 0.0f;
    float mIntervalTime = 0.0f;
    uint8_t mInterval;
    std::atomic<int32_t> mLiveCount{0};
};

// One primitive of an emitter's fixed pool.
class cEftPrimBase {
public:
    static constexpr uint8_t PHASE_FREE = 255;

    virtual ~cEftPrimBase() = default;
    // Draws the four lengths.
    virtual void initLife() = 0;
    // Once after construction: free, with the element's layers.
    virtual void bind(tEftEmitBase* element);
    // False unless the primitive is free or dead.
    virtual bool spawn(cEftInsBase* instance);
    // One frame of the element's delta: animators, phases and the phase rate.
    virtual void update();
    virtual uint16_t getIndex() const = 0;

    bool isAlive() const { return mPhase != PHASE_FREE && mPhase != tEftBase::PHASE_END; }

    tEftEmitBase* mpElement = nullptr;
    cEftInsBase* mpIns = nullptr;
    uint8_t mPhase = PHASE_FREE;
    float mTime = 0.0f;
    float mTotalTime = 0.0f;
    int16_t mBeginLength = 0;
    int16_t mLoopLength = 0;
    int16_t mFadeLength = 0;
    int16_t mLength = 0;
    float mPhaseRate = 1.0f;
    cEftTexAnim mTexAnim[3];
};

// The base of the emitting kinds: a fixed pool of primitives served to one instance per group
// that uses the element. Its lock guards the instance, live and free lists against the
// groups' calls (createInstance through instancing, endNow, fadeOut, forgetGroup, toWorld)
// from other threads while it updates.
class tEftEmitBase : public tEftBase {
public:
    tEftEmitBase(const EFT_EMITTER_T* param, cEftGroup* group);
    // Deletes the instances.
    ~tEftEmitBase() override;

    // The first instance, for the element's own group.
    void start() override;
    // The life cycle, each instance's delay, placement and emission, then the primitive
    // updates (this runs as the element's job of phase A, beside the other elements).
    void updateA() override;
    // The element phase, after the live list (dead primitives back to the free ring) and the
    // instances' live counts, which the update normally settled already.
    void updateB() override;
    bool isEmitter() const override { return true; }
    void fadeOut() override;
    void forgetGroup(cEftGroup* group) override;
    bool endNow(cEftGroup* group) override;
    bool isVisible() override;

    // Frames after which an instance stops; -1 for ever.
    virtual int32_t getMaxDuration() const = 0;
    const EFT_EMITTER_T* getEmitParam() const { return mpEmitParam; }
    // One generation for an instance: the placement of an unbound instance and the clip test;
    // false when nothing may be emitted. Kinds take their primitives after it.
    virtual bool emitGeneration(cEftInsBase* instance);
    virtual cEftPrimBase* getPrim(uint16_t index) = 0;
    // Whether a sphere lies wholly outside the view frustum of the camera a mask selects: the
    // current camera for mask 0, else the camera whose id is the mask's lowest set bit. With no
    // such camera nothing is culled.
    static bool cullByCamera(uint32_t cameraMask, const Vec3& centre, float radius);
    // The clip test emission uses; cullByCamera unless replaced (null culls nothing).
    static inline bool (*isSphereCulled)(uint32_t cameraMask, const Vec3& centre, float radius) = &cullByCamera;
    // The kind's instance for a group.
    virtual cEftInsBase* createInstance(cEftGroup* group);
    // Instancing: a new instance for a group that joins the running element.
    void addInstance(cEftGroup* group);

    size_t getInstanceCount() const;
    size_t getLiveCount() const;
    // Primitives were edited outside the update (tools, tests): what the kind kept of the
    // update is not used until the next one.
    void touchPrims();
    // Copies under the lock, for tests and the debug display.
    std::vector<cEftInsBase*> getInstances() const;
    std::vector<cEftPrimBase*> getLivePrims() const;
    // Only the emission length takes life (unless kKeep); the other times stay.
    void setTimes(int32_t delay, int32_t fadeIn, int32_t life, int32_t fadeOut) override;
    int16_t getEmissionLength() const { return mGenLife; }
    // The element's delta of this frame, as the primitive updates read it.
    float getFrameDelta() const { return mFrameDelta; }

protected:
    // Takes the front free index for the instance; false when the pool is empty or the
    // primitive refused.
    bool spawnOne(cEftInsBase* instance);
    // Instances that left the list, deleted once the lock is released.
    void deleteInstances(std::vector<cEftInsBase*>& gone);
public:
    // A random interval between the two mGenInt values; 0 counts as 1.
    static uint8_t drawIntervalOf(const EFT_EMITTER_T& param);

protected:

    const EFT_EMITTER_T* mpEmitParam;
    int16_t mGenLife;
    mutable std::recursive_mutex mMutex;
    std::vector<cEftPrimBase*> mLive;
    // A ring of free indices: taken at the head, returned at the tail.
    std::vector<uint16_t> mFree;
    size_t mFreeHead = 0;
    size_t mFreeCount = 0;
    std::vector<cEftInsBase*> mInstances;
    float mFrameDelta = 0.0f;
    bool mbStarted = false;
    // The live list and live counts stand as this frame's update left them (under the lock).
    bool mbLiveSettled = false;
    // Every live primitive is as this frame's update job left it: nothing ended or moved one
    // since (under the lock). Kinds may keep what the update worked out while it holds.
    bool mbPrimsAsUpdated = false;

private:
    static void updateJob(void* object, uint64_t begin, uint64_t end);
    // Dead primitives leave the live list for the free ring; each instance counts its live ones.
    void settleLive();
};

}  // namespace Vx
