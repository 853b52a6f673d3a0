#pragma once
#include <atomic>
#include <cstdint>

#include "effect/EFT_PARAM_T.h"
#include "effect/cEftTexAnim.h"
#include "graphics/sGraphics.h"
#include "math/Matrix.h"
#include "system/Task.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

class cAttachmentRot;
class cEftGroup;
class tCamera;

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

    cEftGroup* getGroup() const { return mpGroup.load(std::memory_order_acquire); }
    uint32_t getRequest() const { return mRequest; }
    void setRequest(uint32_t bits) { mRequest |= bits; }
    uint8_t getPhase() const { return mPhase; }
    uint8_t getDrawLayer() const { return mDrawLayer; }
    // The layer its draw entries go to from the next draw on (spawners that place a whole
    // group on one layer).
    void setDrawLayer(uint8_t layer) { mDrawLayer = layer; }
    // The timing that cEftGroup::setElementTimes sets; an emitter's own override sets its
    // emission length instead. kKeep (-100) keeps a value.
    static constexpr int32_t kKeep = -100;
    virtual void setTimes(int32_t delay, int32_t fadeIn, int32_t life, int32_t fadeOut);
    int16_t getFadeInLength() const { return mBeginLength; }
    int16_t getLifeLength() const { return mLoopLength; }
    int16_t getFadeOutLength() const { return mFadeLength; }
    float getDelay() const { return mDelay; }
    float getPhaseTime() const { return mPhaseTime; }
    float getTotalTime() const { return mTotalTime; }
    int32_t getUpdateCount() const { return mUpdateCount; }
    float getPhaseRate() const { return mPhaseRate; }
    // The record the element was made from (what getParam answers in each kind).
    const EFT_ELEMENT_T* getBaseParam() const { return mpBaseParam; }

    // The renderer's callback of the entry that draw adds.
    static void drawCallback(void* object);
    // cbDirDist, 96 bytes: the view matrix, the camera's view direction and the angle in
    // radians, the pair of values.
    struct CB_DIR_DIST_T {
        float mView[16];
        float mDirection[3];
        float mAngle;
        float mExtra[2];
        float mPad[2];
    };
    static_assert(sizeof(CB_DIR_DIST_T) == 96);
    // The manager's shader entry of the directional distortion.
    static constexpr uint32_t kDirDistShaderEntry = 12;

    // The 2D parameters of the element: intensity (times the group's unless mEftF bit 7),
    // contrast, the mask layer's mask offset, its mMaskFade / 510, the flow layer's
    // mDistortion and the three layers' rotations.
    sGraphics::PARAM_T getBillboardParams() const;
    // Applies the 2D shader for the element's textures with mBlend and fills its parameters:
    // with a mask or flow texture (and plain clear) the screen-texture kind, 12 for emitters and
    // 11 for the others, with the three textures; else the texture shader with the base
    // texture (none when plain).
    void setBillboardParams(bool plain);
    static CB_DIR_DIST_T dirDistConstants(const Matrix& view, const Vec3& direction, float angleDegrees,
                                          float first, float second);
    // Applies the manager's distortion shader with mBlend, fills cbDirDist for the current
    // camera, and binds the scene colour at slot 0 and the base texture at slot 1.
    void setDirectionalParams(float angleDegrees, float first = 0.0f, float second = 0.0f);

    // A world point on the screen of the current camera (the active one, else the one whose id
    // is current), 0 to 1 across and down; (0, 0) without a camera.
    static Vec2 projectToScreen(const Vec3& point);
    // The same through given matrices onto a screen of the given size.
    static Vec2 projectToScreen(const Vec3& point, const Matrix& view, const Matrix& projection, float width,
                                float height);
    // Two world points in pixels of the current camera's screen, (ax, ay, bx, by); zero without
    // a camera. And the same through given matrices onto a screen of the given size.
    static Vec4 projectPairToScreen(const Vec3& a, const Vec3& b);
    static Vec4 projectPairToScreen(const Vec3& a, const Vec3& b, const Matrix& view, const Matrix& projection,
                                    float width, float height);

    // The camera that draws a group: the first camera of its mCameraF, or the current camera
    // when that is 0 or the manager draws for the current camera only. Null when none.
    static const tCamera* getDrawingCamera(const cEftGroup* group);

    // Where the element (or one emission instance) stands: the group's attachment turned and
    // offset as the record's mEftF bits say. A bound attachment is followed every call; an
    // unbound one is computed once (placed set) and afterwards only shifted by the manager's
    // position hook, the shifts adding up.
    static void computeMatrix(tEftBase* element, Matrix& out, const cAttachmentRot& attachment,
                              uint8_t& placed);

    const cEftTexAnim& getTexAnim(int layer) const { return mTexAnim[layer]; }

    // The manager's view byte when the element was made (scripts may re-tag it); the game's
    // visibility hook compares it with the current one.
    uint8_t mView = 0;

protected:
    // The depth-stencil entry of the record: depth test by mEftF bit 4, plus 2 for a normal
    // blend (mode 2) that writes depth (bit 5 clear).
    static int32_t depthStencilEntry(const EFT_ELEMENT_T& param);
    void advancePhase();
    // The two halves of updateA: the group's callback and request bits (false when the
    // element is to stand still this frame), then the delay, the clocks and the phase.
    bool readRequests();
    void advanceClock();

    const EFT_ELEMENT_T* mpBaseParam;
    // An emitter hands itself to another group in endNow, called from other threads while
    // the element updates; every reader loads it once and works with that copy.
    std::atomic<cEftGroup*> mpGroup;
    uint32_t mRequest = 0;
    // Read by spawns on other threads looking for a running emitter to join.
    std::atomic<uint8_t> mPhase{PHASE_WAIT};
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
