#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "math/cEasing.h"

class cBgScene;
class iBgObject;
namespace Vx {
class sHud;
class tHudBase;
}  // namespace Vx

// A water gate of the paddy (0 inflow, 1 outflow). The paddy's water record holds whether each
// gate is stopped; the gate shows that: its board rises (open) or falls (closed) over half a
// second with a sound, running water splashes and sounds while it is open, its event object
// carries the prompt while the heroine stands at it, and the other gate then shows a label
// saying whether it is open.
//
// The gate object and the event holder belong to the stage. Ending the gate (or destroying it)
// lets its splash, sound and label go.
class cBgToi {
public:
    static constexpr float kClosedHeight = 2050.0f;
    static constexpr float kRaise = 50.0f;
    static constexpr float kMoveFrames = 30.0f;
    static constexpr uint16_t kSoundClose = 981;
    static constexpr uint16_t kSoundOpen = 982;
    static constexpr uint16_t kSoundRunning = 983;
    static constexpr float kGateSoundDistance = 800.0f;
    static constexpr float kSplashSoundDistance = 500.0f;
    // Below this an open outflow gate has nothing to let out.
    static constexpr float kDrainedVolume = 0.01f;
    static constexpr const char* kSplashEffect = "Effect/Common/Stage/Home/ToiSplash.eft";

    // A stage label: a "Font" widget in the first group of HUD list 0, drawn over the scene
    // (flags 0x1000 | 0x4000) at the priority, following the point. Null without a group.
    static Vx::tHudBase* createLabel(Vx::sHud& hud, uint16_t priority, const Vx::Vec3& at);
    static constexpr const char* kText = "Text/Tanbo/Tanbo.csvtxt";
    static constexpr Vx::Vec3 kSplashPoints[2] = {{500.0f, 2040.0f, 480.0f}, {-480.0f, 2040.0f, -500.0f}};
    // The label over the other gate.
    static constexpr uint32_t kLabelHudFlags = 0x1000 | 0x4000;
    static constexpr uint16_t kLabelPriority = 4128;
    static constexpr float kLabelScale = 1.5f;
    static constexpr uint32_t kLabelClosedColor = 0xFFFFFF00u;
    static constexpr uint32_t kLabelOpenColor = 0xFF4040FFu;
    static constexpr float kLabelColorFrames = 40.0f;

    // Stands the board where the stopper puts it, with no sound and no movement.
    cBgToi(uint8_t index, iBgObject* gate, iBgObject* event);
    virtual ~cBgToi();
    cBgToi(const cBgToi&) = delete;
    cBgToi& operator=(const cBgToi&) = delete;

    // One frame: starts a movement when the stopper differs from where the board is going,
    // keeps the splash going while open, advances the board by the stage's frame delta and
    // finds whether the heroine stands at this gate. The running-water channel joins the
    // stage scene's list when one is given.
    void update(float delta = 1.0f, cBgScene* scene = nullptr);
    // After every gate's update: show is whether the heroine stands at any gate. A gate shows
    // its label only while she stands at the other one.
    void updateLabel(bool show);
    // Moves the board to the opening; an unchanged position leaves the object alone.
    void applyPose();
    // Fades the splash out, stops the splash sound and kills the label.
    void end();

    // Whether the paddy's water record has this gate stopped (closed); closed without one.
    bool isStopped() const;
    float getOpening() const { return mOpening.mCurrent; }

    uint8_t mIndex;
    iBgObject* mpGate;
    iBgObject* mpEvent;
    Vx::cEasing<float> mOpening;
    uint32_t mSplashEffect = 0;
    int32_t mSplashChannel = 0;
    uint32_t mLabel = 0;
    uint8_t mbMoved = 0;
    bool mbAtGate = false;

private:
    void stopSplash();
    void playAtGate(uint16_t sound);
    void fillLabel();
};
