#pragma once
#include <cstdint>
#include <limits>

#include "math/Vector.h"
#include "math/cAttachment.h"
#include "math/cRangeValue.h"

class tBg;
namespace Vx {
class cAudioChannel;
}

// An ambient sound source of a stage: one short sound played again and again at random
// intervals, each time with a random volume and pitch, only in its season and at its time of
// day. The stage owns its emitters, drops one whose season is over and updates the others once
// a frame. Every sound an emitter starts becomes a stage sound registered with the scene, so it
// fades with the scene and stops with the stage.
//
// A waiting emitter only counts down: the frame of a stage with many emitters costs a
// subtraction each until one of them is due.
class iBgSoundEmitter {
public:
    // Time conditions besides -1 (always) and a time class 0..5.
    enum : int8_t { TIME_ALWAYS = -1, TIME_DAY = 6, TIME_NIGHT = 7, TIME_TWILIGHT = 8 };
    static constexpr int8_t kAnySeason = -1;
    // The second distance of every attachment: the smallest normal float.
    static constexpr float kNearDistance = std::numeric_limits<float>::min();
    // A drawn pitch never goes below this, so a zero range still sounds.
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 2.0f;

    // The countdown starts at a random whole number of frames of the interval.
    iBgSoundEmitter(uint32_t sound, const Vx::cRangeValue<uint16_t>& interval);
    virtual ~iBgSoundEmitter() = default;
    iBgSoundEmitter(const iBgSoundEmitter&) = delete;
    iBgSoundEmitter& operator=(const iBgSoundEmitter&) = delete;

    // One frame with the stage's frame delta.
    void update(tBg& stage);
    // The same with a delta the caller took once for all its emitters.
    void update(tBg& stage, float dt) {
        mCountdown -= dt;
        if (mCountdown > 0.0f) return;
        tryPlay(stage);
    }
    // Whether the emitter has a season and the calendar is in another.
    virtual bool isOutOfSeason() const;
    // The time condition against the calendar's day test and time class.
    virtual bool isTimeAllowed() const;
    // Places and registers a channel the emitter has just started; the kinds call this first.
    virtual void bindChannel(Vx::cAudioChannel& channel, tBg& stage);

    // The rule of isTimeAllowed: -1 always, 6 by day, 7 by night, 8 at twilight (time classes 0,
    // 3 and 4), any other value that time class.
    static bool isTimeAllowed(int8_t time, bool daytime, uint8_t timeClass);
    // A fresh countdown: a whole number of frames of the interval, at least one.
    float drawCountdown() const;

    // First, so that a waiting emitter's frame touches one cache line of it.
    float mCountdown = 0.0f;
    uint32_t mSound;
    Vx::cRangeValue<uint16_t> mInterval;
    Vx::cRangeValue<float> mVolume{1.0f, 1.0f};
    Vx::cRangeValue<float> mPitch{1.0f, 1.0f};
    float mMaxDistance = std::numeric_limits<float>::max();
    int8_t mSeason = kAnySeason;
    int8_t mTime = TIME_ALWAYS;

protected:
    // The countdown ran out: a new one, then a play when the time allows it. A sound that does
    // not start is lost; the next try comes after the new interval.
    void tryPlay(tBg& stage);
    // Attaches the channel at the point for the listener.
    void attachAt(Vx::cAudioChannel& channel, const Vx::Vec3& point) const;
};

// Sounds at random points of an upright cylinder around the centre: a radius from the axis and
// a height above the centre, both drawn uniformly (so the points gather near the axis).
class cBgSoundEmitterCylinder : public iBgSoundEmitter {
public:
    cBgSoundEmitterCylinder(uint32_t sound, const Vx::cRangeValue<uint16_t>& interval,
                            const Vx::cAttachment& centre, const Vx::cRangeValue<float>& height,
                            const Vx::cRangeValue<float>& radius);
    void bindChannel(Vx::cAudioChannel& channel, tBg& stage) override;
    // The point for the draws: t and t2 in 0..1, the phase a full turn over 2^32.
    Vx::Vec3 pointAt(float t, uint32_t phase, float t2) const;

    Vx::cAttachment mCentre;
    Vx::cRangeValue<float> mHeight;
    Vx::cRangeValue<float> mRadius;
};

// Sounds at random points within a sphere around the centre: the radius drawn uniformly and the
// direction from two phases.
class cBgSoundEmitterSphere : public iBgSoundEmitter {
public:
    cBgSoundEmitterSphere(uint32_t sound, const Vx::cRangeValue<uint16_t>& interval,
                          const Vx::cAttachment& centre, const Vx::cRangeValue<float>& radius);
    void bindChannel(Vx::cAudioChannel& channel, tBg& stage) override;
    Vx::Vec3 pointAt(float t, uint32_t a, uint32_t b) const;

    Vx::cAttachment mCentre;
    Vx::cRangeValue<float> mRadius;
};
