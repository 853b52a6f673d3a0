/*
 * Swings a stage object between two offsets by running an easing and adding its current value to
 * the component's base position. readJson restarts the easing with the loaded settings and then
 * overwrites its endpoints, clock and direction, so that order matters. move advances the easing
 * and touches the object only when the value has changed.
 */
#include "event/cEvComMC_Straight.h"

#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "stage/iBgObject.h"

namespace {

constexpr float kDefaultTime = 60.0f;
constexpr float kDefaultPower = -1.0f;

// The index of a name in a table; keep for a missing key or an unknown name.
template <size_t N>
uint8_t readName(const picojson::object& object, const char* key, const char* const (&names)[N], uint8_t keep) {
    std::string text;
    if (!Vx::jsonGetString(text, object, key)) return keep;
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) return static_cast<uint8_t>(i);
    }
    return keep;
}

template <size_t N>
const char* nameOf(const char* const (&names)[N], uint8_t index) {
    // An index outside the table is written as the table's first name, so no read goes past the
    // array.
    return index < N ? names[index] : names[0];
}

// Back, Elastic and Bounce take a direction in place of a power.
bool takesDirection(uint8_t kind) {
    return kind == Vx::iEasing::Back || kind == Vx::iEasing::Elastic || kind == Vx::iEasing::Bounce;
}

}  // namespace

cEvComMC_Straight::cEvComMC_Straight() {
    mEasing.start(Vx::iEasing::Loop, kDefaultTime, Vx::iEasing::Parabolic, kDefaultPower);
}

void cEvComMC_Straight::writeJson(std::string& out, uint8_t indent) const {
    Vx::jsonWriteVec3(out, "mStart", mStart, indent, ",");
    Vx::jsonWriteVec3(out, "mEnd", mEnd, indent, ",");
    if (mBeginTime != 0.0f) Vx::jsonWriteFloat(out, "mBeginTime", mBeginTime, indent, ",");
    Vx::jsonWriteString(out, "Mode", nameOf(Vx::kEasingModeNames, mEasing.mMode), indent, ",");
    Vx::jsonWriteFloat(out, "Time", mEasing.mDuration, indent, ",");
    Vx::jsonWriteString(out, "Curve", nameOf(Vx::kEasingKindNames, mEasing.mKind), indent, ",");
    if (takesDirection(mEasing.mKind)) {
        Vx::jsonWriteString(out, "Ease", nameOf(Vx::kEasingDirectionNames, mEasing.mDirection), indent, ",");
    } else {
        Vx::jsonWriteFloat(out, "Power", mEasing.mParam, indent, ",");
    }
    Vx::jsonWriteString(out, "Type", kTypeNames[TYPE_STRAIGHT], indent, "");
}

void cEvComMC_Straight::readJson(const picojson::object& object) {
    Vx::jsonGetVec3(mStart, object, "mStart");
    Vx::jsonGetVec3(mEnd, object, "mEnd");
    Vx::jsonGetFloat(mBeginTime, object, "mBeginTime");
    const uint8_t mode = readName(object, "Mode", Vx::kEasingModeNames, mEasing.mMode);
    const uint8_t kind = readName(object, "Curve", Vx::kEasingKindNames, mEasing.mKind);
    // start() takes time and power together with the mode and curve, so a key missing from the
    // JSON is filled with the value the easing holds now.
    float time = mEasing.mDuration;
    Vx::jsonGetFloat(time, object, "Time");
    float power = mEasing.mParam;
    Vx::jsonGetFloat(power, object, "Power");
    mEasing.start(mode, time, kind, power);
    // Set after start(), which is not given the endpoints. mCurrent begins at mStart even when
    // mBeginTime puts the clock further on, so the first move compares against mStart.
    mEasing.mCurrent = mStart;
    mEasing.mStart = mStart;
    mEasing.mEnd = mEnd;
    mEasing.mTime = mBeginTime;
    // The direction of these curves is their parameter.
    if (takesDirection(kind))
        mEasing.mDirection = readName(object, "Ease", Vx::kEasingDirectionNames, Vx::iEasing::EaseIn);
}

bool cEvComMC_Straight::move(cEvComMove& component, iBgObject& object, float dt) {
    const Vx::Vec3 before = mEasing.mCurrent;
    mEasing.update(dt);
    const Vx::Vec3& now = mEasing.mCurrent;
    // An exact comparison: while the easing stands still the object is not marked dirty and the
    // caller is told that nothing moved.
    if (now.x == before.x && now.y == before.y && now.z == before.z) return false;
    object.mPosition = component.mBasePosition + now;
    object.mbDirty = true;
    return true;
}
