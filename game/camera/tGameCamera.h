#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentSelector.h"
#include "camera/iCameraTempAdjust.h"
#include "graphics/tPathCamera.h"
#include "math/cEasing.h"
#include "platform/RecursiveMutex.h"

namespace Vx {
class cCameraAnimation;
}

// The camera every stage is seen through, camera 0 in task list 11. In its component mode
// (move mode 4) it asks its selector each frame which component leads, cross-fades the
// components' weights towards that one, composes their weighted views, lays the temporary
// adjustments on the result, keeps the view inside the stage's scroll limits and blends out
// of a cut from a frozen view. Scripts drive it in the path camera's other modes.
//
// Threads: events and scripts set, find and release adjustments from other task threads;
// the recursive camera lock guards the components, their weights and the adjustments, and
// is held for the whole move step. The scroll-limit step and the debug output run on the
// camera's own task.
class tGameCamera : public Vx::tPathCamera {
public:
    static constexpr uint8_t kCameraNumber = 0;
    static constexpr uint8_t kTaskList = 11;
    static constexpr uint8_t MODE_COMPONENT = MODE_OTHER;
    // Near and far without a stage.
    static constexpr float kNoStageNear = 30.0f;
    static constexpr float kNoStageFar = 50000.0f;
    // Blend frames towards a name no component has.
    static constexpr uint16_t kMissingBlendFrames = 300;
    // Frames over which a track of a limit the area dropped, or one newly in force, fades.
    static constexpr float kTrackFadeFrames = 120.0f;

    // A frozen view the camera blends out of after a cut; 0 frames is none.
    struct CUT_BLEND_T {
        uint16_t mFrames = 0;
        float mElapsed = 0.0f;
        Vx::Vec3 mEye;
        Vx::Vec3 mLookAt;
        float mFov = 0.0f;
        float mTwist = 0.0f;
    };

    // A scroll limit of the stage's area that the camera honours, with the weight of its
    // clamp. Limits are in the order top, bottom, left, right; NaN is an open side.
    struct SCROLL_LIMIT_TRACK_T {
        enum : uint8_t { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };
        int32_t mId = 0;
        float mLimits[4] = {};
        float mWeight = 0.0f;
    };

    // Which component an event asks the camera to show ("Event" by its name hash) and the
    // unique id of the event that asks; {0, -1} when none does.
    struct EVENT_REQUEST_T {
        uint32_t mName = 0;
        int32_t mId = -1;
    };

    using ComponentList = iCameraComponentSelector::ComponentList;

    // Camera 0 in the component mode, near and far from the current stage.
    tGameCamera();
    ~tGameCamera() override;

    // The framework camera's frame, then the scroll limits and the cut blend.
    void updateA() override;
    // Clears the view-jump mark.
    void updateC() override;
    // The framework camera's debug display, with the components' and adjustments' lines.
    void draw() override;
    // The task's delta times the game clock's factor for no object (0 during a hit stop).
    float getDeltaTime() override;

    // The camera's reset: the framework view, no tracks or adjustments, near and far from
    // the stage, every component reset and the selected one taken without a blend.
    void reset() override;
    // Leaving the component mode cancels the cut blend; entering it resets the components
    // and reselects without a blend.
    void setMoveMode(uint8_t mode) override;
    // In the component mode the component step; otherwise the path camera's.
    void updateMove(bool keepUpdating) override;

    // Builds the selector and components of the current stage's camera selector ("Side"
    // without a stage), then resets the camera.
    void setupComponents();
    // Takes a component; the camera owns it. Names are to be unique.
    iCameraComponent* addComponent(std::unique_ptr<iCameraComponent> component);
    iCameraComponent* findComponent(const std::string& name) const;
    iCameraComponent* findComponent(uint32_t nameHash) const;
    const ComponentList& getComponents() const { return mComponents; }
    iCameraComponentSelector* getSelector() const { return mpSelector.get(); }
    void setSelector(std::unique_ptr<iCameraComponentSelector> selector);

    // The selector's choice. Without blend the chosen component takes the whole weight at
    // once; with blend a new choice fades in over its blend frames from its present weight.
    void updateSelection(bool blend);
    // Scripts: the selector's choice at once, without a blend.
    void reselect();
    // Scripts: forces a component by name through the selector.
    void forceComponent(const std::string& name);
    // The components' weighted view becomes the camera's.
    void composeView();

    // Registers the adjustment, or, when one of its kind and id exists, hands its values to
    // that one (which keeps its place) and deletes it. Any thread.
    void setTempAdjust(std::unique_ptr<iCameraTempAdjust> adjust);
    // The first adjustment of the kind and id, or null. Any thread; the pointer may go once
    // the camera has faded the adjustment out, so callers release through releaseTempAdjust.
    iCameraTempAdjust* findTempAdjust(uint8_t kind, int32_t id) const;
    // Finds and releases the adjustment of the kind and id under the camera's lock; false
    // when there is none. Any thread.
    bool releaseTempAdjust(uint8_t kind, int32_t id, uint16_t frames);
    size_t getTempAdjustCount() const;
    // Each adjustment's per-area step (the stage calls it on entering an area). Any thread.
    void enterArea();

    // Scripts after a cut: the present view is frozen and the camera blends out of it over
    // frames.
    void startCutBlend(uint16_t frames);
    const CUT_BLEND_T& getCutBlend() const { return mCutBlend; }
    const std::vector<SCROLL_LIMIT_TRACK_T>& getScrollTracks() const { return mScrollTracks; }
    const Vx::cEasing<float>& getBlend() const { return mBlend; }
    uint32_t getCurrentName() const { return mCurrentName; }

    // Whether the view jumped this frame; other tasks read it during the frame.
    bool isJustReset() const { return mbJustReset.load(std::memory_order_acquire) != 0; }
    void setJustReset() { mbJustReset.store(1, std::memory_order_release); }
    // Scripts: marks the game camera of that number, or every game camera for a negative
    // number.
    static void setJustReset(int32_t number);

    // sCamera's current camera when it is a game camera, else null.
    static tGameCamera* getCurrent();
    // The animation player of the current game camera's "Animation" component; null without
    // a current game camera or such a component.
    static Vx::cCameraAnimation* findAnimation();

    platform::RecursiveMutex& getMutex() const { return mMutex; }

    // The event request record; null unless the selector offers an event camera. Read and
    // written under the camera's lock.
    EVENT_REQUEST_T* getEventRequest() const { return mpEventRequest.get(); }
    // Gives the camera its event request record (kept until the camera goes).
    void enableEventRequest() {
        if (!mpEventRequest) mpEventRequest = std::make_unique<EVENT_REQUEST_T>();
    }

private:
    // Whether the camera moves on this frame: it keeps updating while paused, or the game
    // is not paused.
    bool runsNow() const;
    // Whether the debug free camera has the view this frame.
    bool isFreeNow() const;
    void resetComponents();
    // Clamps the look-at point (the eye moving with it) to the tracked scroll limits;
    // reports whether the view changed.
    bool stepScrollLimits();
    // Reports whether the view changed.
    bool stepCutBlend();
    // Near and far from the current stage.
    void takeStageClip();

    ComponentList mComponents;
    uint32_t mCurrentName = 0;
    Vx::cEasing<float> mBlend;
    std::unique_ptr<iCameraComponentSelector> mpSelector;
    CUT_BLEND_T mCutBlend;
    std::vector<SCROLL_LIMIT_TRACK_T> mScrollTracks;
    std::vector<std::unique_ptr<iCameraTempAdjust>> mTempAdjusts;
    std::atomic<uint8_t> mbJustReset{0};
    std::unique_ptr<EVENT_REQUEST_T> mpEventRequest;
    mutable platform::RecursiveMutex mMutex;
};
