/*
 * Builds the settings block for one camera component from a JSON object. The object's "Name" picks
 * the class, and that class then reads its own keys over the defaults its members were constructed
 * with. Each key passes through has() first, so one that is absent or badly shaped leaves its
 * member alone. Units differ between classes: the side block converts its angles to radians while
 * reading, whereas the others store angles as the file gives them.
 */
#include "camera/iCameraComponentData.h"

#include <numbers>

#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/sLogger.h"

namespace {

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

}  // namespace

std::unique_ptr<iCameraComponentData> iCameraComponentData::create(const picojson::object& object,
                                                                   const std::string& file) {
    const picojson::value* name = Vx::jsonFind(object, "Name");
    // A missing or non-string name becomes empty text, which matches no branch below and so ends
    // in null.
    const std::string text = name && name->is<std::string>() ? name->get<std::string>() : std::string();
    std::unique_ptr<iCameraComponentData> block;
    if (text == "Fix") {
        block = std::make_unique<cCameraComponentFixData>();
    } else if (text == "Side") {
        block = std::make_unique<cCameraComponentSideData>();
    } else if (text == "Behind") {
        block = std::make_unique<cCameraComponentBehindData>();
    } else if (text == "WorldMap") {
        block = std::make_unique<cCameraComponentWorldMapData>();
    } else if (text == "Hanasaka") {
        block = std::make_unique<cCameraComponentHanasakaData>();
    } else {
        return nullptr;
    }
    // The file name must be set before readJson, because has() passes it on with every key it
    // checks.
    block->mFile = file;
    block->readJson(object);
    return block;
}

bool iCameraComponentData::has(const picojson::object& object, const char* key) const {
    // Every readJson asks this before calling a getter, so the shape check and its logging stay in
    // one place.
    return Vx::jsonShape::isValue(object, key, "iCameraComponentData", mFile);
}

// Position, look-at, field of view and twist are independent keys, so a block may override one and
// keep the defaults of the rest.
void cCameraComponentFixData::readJson(const picojson::object& object) {
    if (has(object, "mPosition")) Vx::jsonGetVec3(mPosition, object, "mPosition");
    if (has(object, "mLookat")) Vx::jsonGetVec3(mLookat, object, "mLookat");
    if (has(object, "mFov")) Vx::jsonGetFloat(mFov, object, "mFov");
    if (has(object, "mTwist")) Vx::jsonGetFloat(mTwist, object, "mTwist");
    if (has(object, "mPanRate")) Vx::jsonGetFloat(mPanRate, object, "mPanRate");
}

void cCameraComponentSideData::readJson(const picojson::object& object) {
    if (has(object, "mStandard_OffsetHeight"))
        Vx::jsonGetFloat(mStandard_OffsetHeight, object, "mStandard_OffsetHeight");
    if (has(object, "mStandard_OffsetFront"))
        Vx::jsonGetFloat(mStandard_OffsetFront, object, "mStandard_OffsetFront");
    if (has(object, "mStandard_OffsetDepth"))
        Vx::jsonGetFloat(mStandard_OffsetDepth, object, "mStandard_OffsetDepth");
    if (has(object, "mStandard_VelocityRate"))
        Vx::jsonGetFloat(mStandard_VelocityRate, object, "mStandard_VelocityRate");
    if (has(object, "mDown_OffsetHeight")) Vx::jsonGetFloat(mDown_OffsetHeight, object, "mDown_OffsetHeight");
    if (has(object, "mEnemy_OffsetDepth")) Vx::jsonGetFloat(mEnemy_OffsetDepth, object, "mEnemy_OffsetDepth");
    // The angles are read in degrees and kept in radians; an absent key keeps its default,
    // which is already in radians.
    Vx::Vec2 degrees;
    if (has(object, "mStandard_VelocityAngle")) {
        // Starting from the current value in degrees means a component the getter leaves unwritten
        // survives the conversion back. The default 0.20943952 becomes 12 here and returns to
        // 0.20943952 after the multiplication.
        degrees = mStandard_VelocityAngle / kDegree;
        if (Vx::jsonGetVec2(degrees, object, "mStandard_VelocityAngle"))
            mStandard_VelocityAngle = degrees * kDegree;
    }
    float angle = 0.0f;
    // The member changes only when the getter succeeds, so the 0 that angle starts with never
    // replaces the default. A value of 6 in the file is stored as 0.10471976.
    if (has(object, "mDown_OffsetAngleY") && Vx::jsonGetFloat(angle, object, "mDown_OffsetAngleY"))
        mDown_OffsetAngleY = angle * kDegree;
    if (has(object, "mEnemy_OffsetAngle")) {
        degrees = mEnemy_OffsetAngle / kDegree;
        // As with the velocity angle, a failed read skips the assignment and the radians already
        // held stay untouched.
        if (Vx::jsonGetVec2(degrees, object, "mEnemy_OffsetAngle")) mEnemy_OffsetAngle = degrees * kDegree;
    }
}

void cCameraComponentBehindData::readJson(const picojson::object& object) {
    if (has(object, "mLookatOffset")) Vx::jsonGetVec3(mLookatOffset, object, "mLookatOffset");
    if (has(object, "mFov")) Vx::jsonGetFloat(mFov, object, "mFov");
    if (has(object, "mDistance")) Vx::jsonGetFloat(mDistance, object, "mDistance");
    // Stored without conversion: a reader of this member must treat it as degrees, unlike the
    // angles of the side block.
    if (has(object, "mDefaultAngleV")) Vx::jsonGetFloat(mDefaultAngleV, object, "mDefaultAngleV");
}

void cCameraComponentWorldMapData::readJson(const picojson::object& object) {
    if (has(object, "mZoomLength")) Vx::jsonGetFloat(mZoomLength, object, "mZoomLength");
    // The range is stored in the file's own unit, with no conversion to radians; its default runs
    // from 80 to 45, so the first end need not be the smaller one.
    if (has(object, "mLookAngle")) Vx::jsonGetRangeFloat(mLookAngle, object, "mLookAngle");
    if (has(object, "mFov")) Vx::jsonGetFloat(mFov, object, "mFov");
}

void cCameraComponentHanasakaData::readJson(const picojson::object& object) {
    // The look-at point is a range of two points, while the two height members below are plain
    // pairs and therefore use the Vec2 getter.
    if (has(object, "mLookat")) Vx::jsonGetRangeVec3(mLookat, object, "mLookat");
    if (has(object, "mHeightLow")) Vx::jsonGetVec2(mHeightLow, object, "mHeightLow");
    if (has(object, "mHeightHigh")) Vx::jsonGetVec2(mHeightHigh, object, "mHeightHigh");
    if (has(object, "mDepth")) Vx::jsonGetFloat(mDepth, object, "mDepth");
    if (has(object, "mFov")) Vx::jsonGetRangeFloat(mFov, object, "mFov");
    if (has(object, "mZoomRange")) Vx::jsonGetRangeFloat(mZoomRange, object, "mZoomRange");
}
