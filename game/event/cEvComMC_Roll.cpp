/*
 * Turns elapsed frames into a position on an oval around the move component's base position, and
 * loads and saves that shape. readJson sets the clock to the begin angle; move then advances it
 * and computes the position afresh from the base, so steps do not pile up rounding errors in the
 * position.
 */
#include "event/cEvComMC_Roll.h"

#include <cmath>

#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "stage/iBgObject.h"

namespace {

constexpr float kTurn = 6.2831855f;
constexpr float kMinStep = 1e-5f;

}  // namespace

void cEvComMC_Roll::writeJson(std::string& out, uint8_t indent) const {
    Vx::jsonWriteFloat(out, "mTime", mTime, indent, ",");
    Vx::jsonWriteS16(out, "mBeginAngle", mBeginAngle, indent);
    Vx::jsonWriteFloat(out, "mRadius", mRadius, indent, ",");
    Vx::jsonWriteVec2(out, "mOval", mOval, indent, ",");
    Vx::jsonWriteString(out, "Type", kTypeNames[TYPE_ROLL], indent, "");
}

void cEvComMC_Roll::readJson(const picojson::object& object) {
    Vx::jsonGetFloat(mTime, object, "mTime");
    Vx::jsonGetS16(mBeginAngle, object, "mBeginAngle");
    Vx::jsonGetFloat(mRadius, object, "mRadius");
    Vx::jsonGetVec2(mOval, object, "mOval");
    // Needs mTime and mBeginAngle read first: 90 degrees of a 180 frame turn starts the clock at
    // 45 frames.
    mElapsed = static_cast<float>(mBeginAngle) / 360.0f * mTime;
}

bool cEvComMC_Roll::move(cEvComMove& component, iBgObject& object, float dt) {
    const float before = mElapsed;
    mElapsed += dt;
    // Negated so that a NaN step fails the test too.
    if (!(mElapsed - before >= kMinStep)) return false;
    // A turn of no length (or none at all) would divide the angle by it.
    if (!(mTime >= kMinTime)) return false;
    const float angle = mElapsed / mTime * kTurn;
    const Vx::Vec3& base = component.mBasePosition;
    object.mPosition = Vx::Vec3(base.x + std::sin(angle) * mRadius * mOval.x,
                                base.y + std::cos(angle) * mRadius * mOval.y, base.z);
    object.mbDirty = true;
    return true;
}
