#pragma once
#include <cstdint>
#include <memory>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "system/Task.h"
#include "system/cRandom.h"

namespace Vx {
class tCamera;
}
namespace Zarnik {
class CInputLayoutData;
}
class tBg;

// A weather renderer: a task of the stage's list that keeps its particles around the current
// camera so they always fill the view. The weather state that owns it sets its colour range
// (packed 0xAARRGGBB) and its intensity (0 none to 1 full, scaling the colours' alpha).
class iWeatherRenderer : public Vx::Task {
public:
    static constexpr uint16_t kDrawPriority = 4144;
    static constexpr uint8_t kDrawLayer = 3;
    // World-map depths in place of the frustum's.
    static constexpr float kWorldMapDepthB = 258.0f;
    static constexpr float kWorldMapDepthH = 430.0f;
    static constexpr float kMinHeight = 168.75f;
    static constexpr float kMinSpread = 300.0f;
    static constexpr float kCentreFollow = 10.0f;

    // A processor particle: all zero at first, so the first step respawns it.
    struct PARTICLE_T {
        float mLife = 0.0f;
        Vx::Vec3 mVelocity;
        Vx::Vec3 mPosition;
    };
    static_assert(sizeof(PARTICLE_T) == 28);

    // What one step needs of the camera and the renderer's kind.
    struct FRAME_CONTEXT_T {
        const Vx::tCamera* mpCamera = nullptr;
        Vx::Vec3 mCentre;
        Vx::Vec3 mSpread;
        float mSpreadLength = 0.0f;
        float mHeight = kMinHeight;
        Vx::cRangeValue<float> mLife;
        float mWindFactor = 1.0f;
        // The stage's time step.
        float mDelta = 1.0f;
        // The wind drift the processor particles take (x, z) and the GPU flakes (x, y, z).
        Vx::Vec3 mWindDrift;
    };

    explicit iWeatherRenderer(tBg* owner);
    ~iWeatherRenderer() override;

    virtual Vx::cRangeValue<float> getLifeRange() const = 0;
    virtual float getWindFactor() const = 0;
    virtual void simulate(const FRAME_CONTEXT_T& context) = 0;
    // The draw-list callback: times and counts the render.
    virtual void drawEntry();
    virtual void render() = 0;

    // While the game clock runs: the frame context, one step, and the first frame is over.
    void updateA() override;
    // The draw entry on pass 3, unless the stage is hidden.
    void draw() override;

    FRAME_CONTEXT_T buildFrameContext() const;
    // The step every processor particle takes (respawn when spent, then move).
    void stepParticles(PARTICLE_T* particles, uint32_t count, const FRAME_CONTEXT_T& context);
    // A colour as floats (R, G, B, A) with the alpha scaled by the intensity, clamped or not.
    static void colorToFloats(uint32_t argb, float intensity, bool clamp, float out[4]);
    // The current camera's view-projection and world matrix (identity without a camera).
    static Vx::Matrix currentViewProjection();
    static Vx::Matrix currentTransform();
    void seedRandom(uint32_t seed) { mRandom.setSeed(seed); }

    tBg* getOwner() const { return mpOwner; }
    void setOwner(tBg* owner) { mpOwner = owner; }
    bool isFirstFrame() const { return mbFirstFrame != 0; }
    uint32_t getDrawCounter() const { return mDrawCounter; }

    uint8_t mbActive = 1;
    uint16_t mPriority = kDrawPriority;
    Vx::cRangeValue<uint32_t> mColorRange{0xFFFFFFFFu, 0xFFFFFFFFu};
    float mWindOffsetX = 0.0f;
    float mWindOffsetZ = 0.0f;
    float mIntensity = 1.0f;

protected:
    static void drawCallback(void* object);
    // The stage's time step (the owner's, else the timer's, else 1).
    float stageDelta() const;

    tBg* mpOwner;
    uint8_t mbFirstFrame = 1;
    uint32_t mDrawCounter = 0;
    Vx::cRandom mRandom;
};
