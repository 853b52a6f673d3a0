/*
 * Counts down frames and, when the time is up, sends one hit of random strength and angle from the
 * event's position to the effect receivers in range. The owner's size sets the size of the hit and
 * can widen its range. The countdown starts at zero, so a new component acts on its first update.
 */
#include "event/cEvComForceGenerator.h"

#include <algorithm>
#include <cmath>

#include "event/cEventObject.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "stage/iBgObject.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"

namespace {
constexpr float kPi = 3.14159265358979f;
}  // namespace

std::unique_ptr<iEventComponent> cEvComForceGenerator::make(cEventObject& object) {
    return std::make_unique<cEvComForceGenerator>(&object);
}

cEvComForceGenerator::cEvComForceGenerator(cEventObject* object) : iEventComponent(object) {}

cEvComForceGenerator::cEvComForceGenerator(const cEvComForceGenerator& other)
    : iEventComponent(other), mInterval(other.mInterval), mForce(other.mForce), mRandom(other.mRandom) {}

std::unique_ptr<iEventComponent> cEvComForceGenerator::clone() const {
    return std::unique_ptr<iEventComponent>(new cEvComForceGenerator(*this));
}

// An empty function falls back to the shared random pool, so a test may replace just one of the
// two.
int32_t cEvComForceGenerator::randomInt(int32_t a, int32_t b) const {
    return mRandom.mInt ? mRandom.mInt(a, b) : Vx::randomInt(a, b);
}

float cEvComForceGenerator::randomFloat(float a, float b) const {
    return mRandom.mFloat ? mRandom.mFloat(a, b) : Vx::randomFloat(a, b);
}

float cEvComForceGenerator::getSize() const {
    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    if (!owner) return 0.0f;
    const Vx::Vec3 half = owner->getHalfExtents();
    return std::max({half.x, half.y, half.z});
}

void cEvComForceGenerator::update(float dt) {
    mCountdown -= dt;
    if (mCountdown >= 1e-5f) return;
    // Drawn before the exits below, so a weak pulse or a missing effect manager costs a full
    // interval instead of a retry on the next update. Time overshot is not carried over: an
    // interval of 10 with steps of 3 ends after four updates.
    mCountdown = static_cast<float>(randomInt(mInterval.mMin, mInterval.mMax));
    const float strength = randomFloat(mForce.mMin, mForce.mMax);
    if (std::fabs(strength) < 1e-5f) return;
    ::sEffect* effects = ::sEffect::get();
    if (!effects) return;
    const float size = getSize();
    EFFECT_HIT_T hit;
    hit.mKind = kHitKind;
    hit.mSize = size;
    hit.mStrength = strength;
    // The receivers' own range test applies.
    hit.mForce = 0;
    hit.mAngle = randomFloat(-kPi, kPi);
    const Vx::Vec3 position = mEventObject ? mEventObject->mAttachment.getPosition() : Vx::Vec3();
    // A size of 30 still reaches 100 units, while a size of 250 reaches 250.
    effects->sendHitToReceivers(hit, position, std::max(size, kMinRange));
}

void cEvComForceGenerator::writeInternal(std::string& out, uint8_t indent) const {
    // Written as one text, "1,1" for the default interval.
    Vx::jsonWriteString(out, "mInterval",
                        std::to_string(mInterval.mMin) + "," + std::to_string(mInterval.mMax), indent, ",");
    Vx::jsonWriteRange(out, "mForce", mForce, indent, ",");
}

void cEvComForceGenerator::readInternalChild(const picojson::object& object) {
    Vx::jsonGetRangeU16(mInterval, object, "mInterval");
    Vx::jsonGetRangeFloat(mForce, object, "mForce");
}
