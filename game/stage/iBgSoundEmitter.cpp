/*
 * Plays a stage's ambient sounds at random intervals. When the countdown runs out, tryPlay draws
 * the next one, tests the time of day and starts a channel, which the virtual bindChannel
 * registers with the stage and scene before giving it a random volume and pitch. The cylinder and
 * sphere kinds run that base step first and then attach the channel to a random point around their
 * centre.
 */
#include "stage/iBgSoundEmitter.h"

#include <algorithm>
#include <memory>

#include "audio/cAudioChannel.h"
#include "sound/sAudio.h"
#include "stage/cBgScene.h"
#include "stage/cBgSound.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"

namespace {

// A quarter of the 2^32 phase turn, less one step. Added to a phase it makes fastSin give the
// cosine, and the unsigned sum simply wraps past a full turn.
constexpr uint32_t kQuarterTurn = 0x3FFFFFFFu;

const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

float unitDraw() {
    return std::clamp(Vx::randomFloat(0.0f, 1.0f), 0.0f, 1.0f);
}

// The draw covers the whole signed range, and the cast maps it one to one onto 0 to 2^32 - 1, a
// full turn.
uint32_t phaseDraw() {
    return static_cast<uint32_t>(
        Vx::randomInt(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Linear between the ends: a range of 2 to 6 at t 0.25 gives 3.
template <class T>
T lerpRange(const Vx::cRangeValue<T>& range, float t) {
    return range.mMin + (range.mMax - range.mMin) * t;
}

}  // namespace

iBgSoundEmitter::iBgSoundEmitter(uint32_t sound, const Vx::cRangeValue<uint16_t>& interval)
    : mSound(sound), mInterval(interval) {
    mCountdown = drawCountdown();
}

float iBgSoundEmitter::drawCountdown() const {
    const int32_t frames = Vx::randomInt(mInterval.mMin, mInterval.mMax);
    // A zero interval would try every frame; one frame is the shortest wait.
    return static_cast<float>(std::max(frames, 1));
}

void iBgSoundEmitter::update(tBg& stage) {
    update(stage, stage.getDeltaTime());
}

void iBgSoundEmitter::tryPlay(tBg& stage) {
    // What is left below zero is dropped with the new draw.
    mCountdown = drawCountdown();
    // The new countdown is already set, so an emitter outside its time waits a whole interval
    // before it asks again, not just one frame.
    if (!isTimeAllowed()) return;
    ::sAudio* audio = ::sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, static_cast<uint16_t>(mSound), 0, 0) : nullptr;
    if (channel) bindChannel(*channel, stage);
}

bool iBgSoundEmitter::isOutOfSeason() const {
    if (mSeason < 0) return false;
    const cSpecDate* date = currentDate();
    // Without a date nothing is out of season, whereas a day, night or class condition without one
    // refuses to play.
    return date && date->mDate.mMonth != mSeason;
}

bool iBgSoundEmitter::isTimeAllowed(int8_t time, bool daytime, uint8_t timeClass) {
    switch (time) {
        case TIME_ALWAYS:
            return true;
        case TIME_DAY:
            return daytime;
        case TIME_NIGHT:
            return !daytime;
        case TIME_TWILIGHT:
            return timeClass == 0 || timeClass == 3 || timeClass == 4;
        default:
            return timeClass == static_cast<uint8_t>(time);
    }
}

bool iBgSoundEmitter::isTimeAllowed() const {
    if (mTime == TIME_ALWAYS) return true;
    const cSpecDate* date = currentDate();
    if (!date) return false;
    return isTimeAllowed(mTime, date->isDaytime(), date->mTimeRangeKind);
}

void iBgSoundEmitter::bindChannel(Vx::cAudioChannel& channel, tBg& stage) {
    const int32_t key = channel.getSerial();
    stage.addSound(std::make_unique<cBgSound>(key, 0, Vx::cRangeValue<float>(1.0f, 1.0f)));
    if (cBgScene* scene = stage.getScene()) scene->addAudioChannel(key);
    // Both draws are made even if the channel has ended, so a sound uses up the same number of
    // random values either way. Liveness is asked again before each setting because the channel
    // may end in between.
    const float r = unitDraw();
    if (channel.isLiveChannel()) channel.setVolume(std::clamp(lerpRange(mVolume, r), 0.0f, 1.0f), 0);
    const float r2 = unitDraw();
    if (channel.isLiveChannel()) channel.setPitch(std::clamp(lerpRange(mPitch, r2), kMinPitch, kMaxPitch));
}

void iBgSoundEmitter::attachAt(Vx::cAudioChannel& channel, const Vx::Vec3& point) const {
    channel.setAttachment(Vx::cAttachment(point), mMaxDistance, kNearDistance, 0);
}

// --- cylinder ---

cBgSoundEmitterCylinder::cBgSoundEmitterCylinder(uint32_t sound, const Vx::cRangeValue<uint16_t>& interval,
                                                 const Vx::cAttachment& centre,
                                                 const Vx::cRangeValue<float>& height,
                                                 const Vx::cRangeValue<float>& radius)
    : iBgSoundEmitter(sound, interval), mCentre(centre), mHeight(height), mRadius(radius) {}

Vx::Vec3 cBgSoundEmitterCylinder::pointAt(float t, uint32_t phase, float t2) const {
    // With a radius of 2 to 6, t 0.5 gives 4; phase 0 has sine 0 and cosine about 1, so the point
    // lies 4 along z from the axis.
    const float radius = lerpRange(mRadius, t);
    const float s = Vx::fastSin(phase);
    const float c = Vx::fastSin(phase + kQuarterTurn);
    const float height = lerpRange(mHeight, t2);
    const Vx::Vec3 p = mCentre.getPosition();
    return {p.x + s * radius, p.y + height, p.z + c * radius};
}

void cBgSoundEmitterCylinder::bindChannel(Vx::cAudioChannel& channel, tBg& stage) {
    iBgSoundEmitter::bindChannel(channel, stage);
    // Separate locals fix the order of the draws, since C++ leaves the evaluation order of
    // function arguments open.
    const float t = unitDraw();
    const uint32_t phase = phaseDraw();
    const float t2 = unitDraw();
    attachAt(channel, pointAt(t, phase, t2));
}

// --- sphere ---

cBgSoundEmitterSphere::cBgSoundEmitterSphere(uint32_t sound, const Vx::cRangeValue<uint16_t>& interval,
                                             const Vx::cAttachment& centre,
                                             const Vx::cRangeValue<float>& radius)
    : iBgSoundEmitter(sound, interval), mCentre(centre), mRadius(radius) {}

Vx::Vec3 cBgSoundEmitterSphere::pointAt(float t, uint32_t a, uint32_t b) const {
    const float radius = lerpRange(mRadius, t);
    const float sinA = Vx::fastSin(a);
    const float cosA = Vx::fastSin(a + kQuarterTurn);
    const float sinB = Vx::fastSin(b);
    const float cosB = Vx::fastSin(b + kQuarterTurn);
    const Vx::Vec3 p = mCentre.getPosition();
    // The three factors form a direction of length one, as cosA² + sinA² * (sinB² + cosB²) is 1.
    // With a at 0 the point lies along x whatever b is.
    return {p.x + cosA * radius, p.y + sinA * sinB * radius, p.z - sinA * cosB * radius};
}

void cBgSoundEmitterSphere::bindChannel(Vx::cAudioChannel& channel, tBg& stage) {
    iBgSoundEmitter::bindChannel(channel, stage);
    const float t = unitDraw();
    const uint32_t a = phaseDraw();
    const uint32_t b = phaseDraw();
    attachAt(channel, pointAt(t, a, b));
}
