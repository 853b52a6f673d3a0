#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"
#include "effect/cEftTexAnim.h"
#include "math/Matrix.h"
#include "system/Task.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

class cAttachmentRot;
class cEftGroup;

// The base of every effect element: its record and group, the phases (waiting for mDelay,
// begin, loop, fade, end), the delta time scaled by the manager and the group, the owner's
// request bits and the draw registration whose callback calls drawBody. Each kind derives from
// it and overrides what its kind needs.
class tEftBase : public Task {
public:
    enum EPhase : uint8_t { PHASE_WAIT = 0, PHASE_BEGIN = 1, PHASE_LOOP = 2, PHASE_FADE = 3, PHASE_END = 4 };
    static constexpr uint32_t REQUEST_SKIP_UPDATE = 0x1;
    static constexpr uint32_t REQUEST_HIDE = 0x2;
    static constexpr uint32_t REQUEST_FADE_OUT = 0x4;
    static constexpr uint32_t REQUEST_END = 0x8;

    // Copies the timing of the record and joins the group's element list.
    tEftBase(const EFT_ELEMENT_T* param, cEftGroup* group);
    // Leaves the group's element list.
    ~tEftBase() override;

    // The request bits and the phases; kinds call it first in their own updateA.
    void updateA() override;
    // Adds one draw entry when visible and once the element has run.
    void draw() override;
    // The task's delta x the manager's time scale x the group's time scale.
    float getDeltaTime() override;

    virtual uint8_t getKind() const { return EFT_KIND_UNKNOWN; }
    virtual bool isEmitter() const { return false; }
    // Frozen by a time scale of 0, or told to skip this frame.
    virtual bool isHidden();
    // The kind's own flag answer (the particle's mFlag bit 4).
    virtual bool getKindFlag() const { return false; }
    // A waiting element ends at once; a beginning or looping one starts its fade.
    virtual void fadeOut();
    // The group goes: the element plays on without it. Emitters forget it in their instances.
    virtual void forgetGroup(cEftGroup* group);
    // Live particles leave the owner's space.
    virtual void toWorld() {}
    // Ends the element for that group; true keeps it in the group's list (an emitter that
    // serves other groups). The base kills the task.
    virtual bool endNow(cEftGroup* group);
    // The strength in the phase; in the end phase the task is killed.
    virtual void updatePhaseRate();
    virtual bool isVisible();
    // The kind's drawing, with the texture views the draw callback prepared.
    virtual void drawBody() {}
    virtual bool isScreenSpace() const { return false; }
    virtual bool usesScreenCopy() const { return false; }
    virtual bool usesDepth() const { return false; }
    virtual const EFT_ELEMENT_T* getParam() const { return nullptr; }

    cEftGroup* getGroup() const { return mpGroup; }
    uint32_t getRequest() const { return mRequest; }
    void setRequest(uint32_t bits) { mRequest |= bits; }
    uint8_t getPhase() const { return mPhase; }
    uint8_t getDrawLayer() const { return mDrawLayer; }
    float getPhaseTime() const { return mPhaseTime; }
    float getTotalTime() const { return mTotalTime; }
    int32_t getUpdateCount() const { return mUpdateCount; }
    float getPhaseRate() const { return mPhaseRate; }
    // The record the element was made from (what getParam answers in each kind).
    const EFT_ELEMENT_T* getBaseParam() const { return mpBaseParam; }

    // The renderer's callback of the entry that draw adds.
    static void drawCallback(void* object);

    // Where the element (or one emission instance) stands: the group's attachment turned and
    // offset as the record's mEftF bits say. A bound attachment is followed every call; an
    // unbound one is computed once (placed set) and afterwards only shifted by the manager's
    // position hook, the shifts adding up.
    static void computeMatrix(tEftBase* element, Matrix& out, const cAttachmentRot& attachment, uint8_t& placed);

    const cEftTexAnim& getTexAnim(int layer) const { return mTexAnim[layer]; }

protected:
    // The depth-stencil entry of the record: depth test by mEftF bit 4, plus 2 for a normal
    // blend (mode 2) that writes depth (bit 5 clear).
    static int32_t depthStencilEntry(const EFT_ELEMENT_T& param);
    void advancePhase();

    const EFT_ELEMENT_T* mpBaseParam;
    cEftGroup* mpGroup;
    uint32_t mRequest = 0;
    uint8_t mPhase = PHASE_WAIT;
    uint8_t mDrawLayer = 0;
    int16_t mBeginLength;
    int16_t mLoopLength;
    int16_t mFadeLength;
    float mDelay;
    float mPhaseTime = 0.0f;
    float mTotalTime = 0.0f;
    float mPrevTotalTime = 0.0f;
    int32_t mUpdateCount = 0;
    float mPhaseRate = 1.0f;
    uint8_t mPlaced = 0;
    // Drawn once for mEftF bit 1, in degrees.
    Vec3 mRandomAngles;
    // Base, mask and flow.
    cEftTexAnim mTexAnim[3];
    // Filled for one draw by the callback, cleared after it.
    const Zarnik::CViewBase* mpTexBase = nullptr;
    const Zarnik::CViewBase* mpTexMask = nullptr;
    const Zarnik::CViewBase* mpTexFlow = nullptr;
    const Zarnik::CViewBase* mpTexScreen = nullptr;
    const Zarnik::CViewBase* mpTexDepth = nullptr;
};

}  // namespace Vx
