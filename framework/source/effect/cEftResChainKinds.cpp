/*
 * Fills the kind-specific part of an effect record from its JSON object. readKindKeys reads the
 * shared emitter head when the kind has one, then switches on mEftKind, casts the record to that
 * kind's struct and calls its reader. Small helpers narrow numbers to bytes or pack two values
 * into one byte, and leave the target alone when the getter reports no value. Order matters in the
 * particle reader, where the shape type must be in the record before the shape's own keys are
 * looked up. Nothing is kept between calls; the results live in the record.
 */
#include "effect/cEftResChain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effect/EFT_ELECT_T.h"
#include "effect/EFT_FXLINE_T.h"
#include "effect/EFT_ORB_T.h"
#include "effect/EFT_RIPPLE_T.h"
#include "effect/EFT_SPARK_T.h"
#include "effect/EFT_SPIRAL_T.h"
#include "effect/EFT_TORNADO_T.h"
#include "effect/EFT_ZANBBD_T.h"
#include "effect/cVxEftPGeometry.h"
#include "system/JsonGetters.h"

namespace Vx {

namespace {

// The head that the emitting kinds share.
void readEmitterKeys(EFT_EMITTER_T& record, const picojson::object& object) {
    // Works on the same JSON object as the kind's own reader, so a kind's keys must not reuse
    // these names for something else.
    jsonGetS16(record.mPrimNum, object, "mPrimNum");
    jsonGetS16(record.mGenDelay, object, "mGenDelay");
    jsonGetS16(record.mGenLife, object, "mGenLife");
    // Read through a 32-bit temporary because the field is a byte. The cast keeps the low 8 bits,
    // so 256 becomes 0.
    uint32_t genNum = record.mGenNum;
    if (jsonGetU32(genNum, object, "mGenNum")) record.mGenNum = static_cast<uint8_t>(genNum);
    jsonGetBytePair(record.mGenInt, object, "mGenInt");
    bool instancing = record.mbInstancing != 0;
    if (jsonGetBool(instancing, object, "mbInstancing")) record.mbInstancing = instancing ? 1 : 0;
    jsonGetFloat(record.mClipDistance, object, "mClipDistance");
}

// A 4-bit half of a byte: the low or high nibble.
void getNibble(uint8_t& byte, bool high, const picojson::object& object, const char* key) {
    // The other half of the byte is preserved, so two keys can fill one byte in either order. With
    // byte 0x35 and value 2, the high half gives 0x25 and the low half 0x32. Values above 15 lose
    // their upper bits: 18 is stored as 2.
    uint32_t value = 0;
    if (!jsonGetU32(value, object, key)) return;
    const uint8_t nibble = static_cast<uint8_t>(value & 0x0F);
    byte = high ? static_cast<uint8_t>((byte & 0x0F) | (nibble << 4))
                : static_cast<uint8_t>((byte & 0xF0) | nibble);
}

// Starts from the current value and writes when the getter reports one, so the record's default
// survives a missing key. Larger numbers wrap to 8 bits, 260 to 4.
void getByte(uint8_t& out, const picojson::object& object, const char* key) {
    uint32_t value = out;
    if (jsonGetU32(value, object, key)) out = static_cast<uint8_t>(value);
}

// The keys of the shape mEmitter.mGeomType names, into the record's shape area.
void readShapeKeys(EFT_PARTICLE_T::EMITTER_T& e, const picojson::object& object) {
    // Turns the stored byte into a bool and back, so a value that was read ends up as exactly 0 or
    // 1.
    auto getFlag = [&object](uint8_t& out, const char* key) {
        bool value = out != 0;
        if (jsonGetBool(value, object, key)) out = value ? 1 : 0;
    };
    // The low nibble is the shape type and the high nibble the way, hence the mask. The shapes
    // share one storage area, so the keys of the selected shape alone are read; keys of another
    // shape in the same object are ignored.
    switch (e.mGeomWay & 0x0F) {
        case cVxEftPGeometry::TYPE_LINE: {
            // The shape area is raw storage, so the struct is copied out, changed and copied back,
            // without reading the area through a pointer of another type. Copying out first keeps
            // the values of keys the file does not give. A new shape needs the same three steps
            // and a struct that fits the area.
            EFT_GEOM_LINE_T line;
            std::memcpy(&line, e.mGeometry, sizeof(line));
            jsonGetFloat(line.mHalfLength, object, "mEmitter.mGeometry.mLine.mHalfLength");
            std::memcpy(e.mGeometry, &line, sizeof(line));
            break;
        }
        case cVxEftPGeometry::TYPE_CIRCLE: {
            EFT_GEOM_CIRCLE_T circle;
            std::memcpy(&circle, e.mGeometry, sizeof(circle));
            // The circle's flag and axis are bytes, while its degree limits are signed 16-bit
            // numbers and may be negative.
            getFlag(circle.mbRandDeg, "mEmitter.mGeometry.mCircle.mbRandDeg");
            getByte(circle.mAxis, object, "mEmitter.mGeometry.mCircle.mAxis");
            jsonGetFloat(circle.mRadius, object, "mEmitter.mGeometry.mCircle.mRadius");
            jsonGetFloat(circle.mHeight, object, "mEmitter.mGeometry.mCircle.mHeight");
            jsonGetS16(circle.mDegMin, object, "mEmitter.mGeometry.mCircle.mDegMin");
            jsonGetS16(circle.mDegMax, object, "mEmitter.mGeometry.mCircle.mDegMax");
            jsonGetFloat(circle.mDegAdd, object, "mEmitter.mGeometry.mCircle.mDegAdd");
            jsonGetFloat(circle.mOval, object, "mEmitter.mGeometry.mCircle.mOval");
            std::memcpy(e.mGeometry, &circle, sizeof(circle));
            break;
        }
        case cVxEftPGeometry::TYPE_SPHERE: {
            EFT_GEOM_SPHERE_T sphere;
            std::memcpy(&sphere, e.mGeometry, sizeof(sphere));
            jsonGetFloat(sphere.mRadius, object, "mEmitter.mGeometry.mSphere.mRadius");
            std::memcpy(e.mGeometry, &sphere, sizeof(sphere));
            break;
        }
        case cVxEftPGeometry::TYPE_CAPSULE: {
            EFT_GEOM_CAPSULE_T capsule;
            std::memcpy(&capsule, e.mGeometry, sizeof(capsule));
            jsonGetFloat(capsule.mRadius, object, "mEmitter.mGeometry.mCapsule.mRadius");
            jsonGetFloat(capsule.mWidth, object, "mEmitter.mGeometry.mCapsule.mWidth");
            std::memcpy(e.mGeometry, &capsule, sizeof(capsule));
            break;
        }
        // The cone has two separate angle ranges, mDegMin to mDegMax and mRotMin to mRotMax.
        // Neither pair is checked for order here.
        case cVxEftPGeometry::TYPE_CONE: {
            EFT_GEOM_CONE_T cone;
            std::memcpy(&cone, e.mGeometry, sizeof(cone));
            getFlag(cone.mbRandDeg, "mEmitter.mGeometry.mCone.mbRandDeg");
            jsonGetS16(cone.mDegMin, object, "mEmitter.mGeometry.mCone.mDegMin");
            jsonGetS16(cone.mDegMax, object, "mEmitter.mGeometry.mCone.mDegMax");
            jsonGetS16(cone.mRotMin, object, "mEmitter.mGeometry.mCone.mRotMin");
            jsonGetS16(cone.mRotMax, object, "mEmitter.mGeometry.mCone.mRotMax");
            jsonGetFloat(cone.mRotAdd, object, "mEmitter.mGeometry.mCone.mRotAdd");
            std::memcpy(e.mGeometry, &cone, sizeof(cone));
            break;
        }
        // A type without a case leaves the shape area as it was; this is not treated as an error.
        default:
            break;
    }
}

// Key strings carry the prefix "mEmitter." or "mParticle." to match the two nested structs; mFlag
// stands without one.
void readParticleKeys(EFT_PARTICLE_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    EFT_PARTICLE_T::EMITTER_T& e = record.mEmitter;
    // Both halves of mGeomWay are set before readShapeKeys, which switches on the low one. Reading
    // the shape first would use the record's default type and fill the area with the wrong struct.
    getNibble(e.mGeomWay, false, object, "mEmitter.mGeomType");
    getNibble(e.mGeomWay, true, object, "mEmitter.mWay");
    jsonGetFloat(e.mStartDist, object, "mEmitter.mStartDist");
    readShapeKeys(e, object);
    jsonGetS16(e.mMoveTime, object, "mEmitter.mMoveTime");
    jsonGetEasingDesc(e.mSpd, object, "mEmitter.mSpd");
    jsonGetFloat(e.mYSpd, object, "mEmitter.mYSpd");
    jsonGetFloat(e.mGrav, object, "mEmitter.mGrav");
    jsonGetEasingDescVec3(e.mRot, object, "mEmitter.mRot");
    jsonGetFloat2(e.mRotRange, object, "mEmitter.mRotRange");

    EFT_PARTICLE_T::PARTICLE_T& q = record.mParticle;
    jsonGetRangeInt(q.mFadeIn, object, "mParticle.mFadeIn");
    jsonGetRangeInt(q.mLife, object, "mParticle.mLife");
    jsonGetRangeInt(q.mFadeOut, object, "mParticle.mFadeOut");
    // These bytes hold two fields each: mPrimType and mPolygon share mPrimPolygon, and mHAlign and
    // mVAlign share mAlign. Each field is therefore limited to 0 to 15.
    getNibble(q.mPrimPolygon, false, object, "mParticle.mPrimType");
    getNibble(q.mPrimPolygon, true, object, "mParticle.mPolygon");
    getNibble(q.mAlign, false, object, "mParticle.mHAlign");
    getNibble(q.mAlign, true, object, "mParticle.mVAlign");
    if (const picojson::value* rgba = jsonFind(object, "mParticle.mRgba")) {
        // Start, middle and end colours, curve kind, parameter; a short list repeats its last.
        std::vector<int64_t> values;
        // A value that is not a string is turned into its text, so a single plain number passes
        // through the same splitting as a comma list. One item then fills all five fields.
        std::string text = rgba->is<std::string>() ? rgba->get<std::string>() : rgba->to_str();
        size_t pos = 0;
        // The test is <= so that a trailing comma yields one more, empty item: "1,2," gives 1, 2,
        // 0. An empty text gives a single 0 for the same reason.
        while (pos <= text.size()) {
            const size_t comma = text.find(',', pos);
            const std::string item =
                text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            // Base 0 accepts decimal, 0x hexadecimal and, with a leading 0, octal, so "010" is 8.
            // The 64-bit unsigned parse lets a colour with its top bit set, such as 0xFF00FF00,
            // reach the 32-bit field unchanged. Text that is not a number gives 0.
            values.push_back(static_cast<int64_t>(std::strtoull(item.c_str(), nullptr, 0)));
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
        // Subtracts 1 from the size, so it must not be called on an empty list; the test below
        // guards that. For "0x10,0x20" the three colours become 16, 32, 32, and mKind and mParam
        // both become 32.
        auto at = [&values](size_t i) { return values[std::min(i, values.size() - 1)]; };
        if (!values.empty()) {
            q.mRgba.mFirst = static_cast<uint32_t>(at(0));
            q.mRgba.mSecond = static_cast<uint32_t>(at(1));
            q.mRgba.mThird = static_cast<uint32_t>(at(2));
            q.mRgba.mKind = static_cast<uint8_t>(at(3));
            q.mRgba.mParam = static_cast<uint8_t>(at(4));
        }
    }
    getByte(q.mHueRange, object, "mParticle.mHueRange");
    getByte(q.mRgbaLoop, object, "mParticle.mRgbaLoop");
    // Sets the low half of the byte; the high half keeps what the record had.
    getNibble(q.mBlink, false, object, "mParticle.mBlink");
    getByte(q.mBlinkTime, object, "mParticle.mBlinkTime");
    jsonGetEasingDescSpread(q.mSpd, object, "mParticle.mSpd");
    jsonGetFloat(q.mSpdRange, object, "mParticle.mSpdRange");
    jsonGetFloat2(q.mYSpd, object, "mParticle.mYSpd");
    jsonGetFloat(q.mGrav, object, "mParticle.mGrav");
    jsonGetEasingDescSpread(q.mWidth, object, "mParticle.mWidth");
    jsonGetFloat(q.mWidthRange, object, "mParticle.mWidthRange");
    jsonGetEasingDescSpread(q.mHeight, object, "mParticle.mHeight");
    jsonGetFloat(q.mHeightRange, object, "mParticle.mHeightRange");
    // The index is part of the key text, as in "mParticle.mRot[0]", so the three entries are
    // independent keys and a file may give some of them.
    for (int i = 0; i < 3; ++i) {
        const std::string rot = "mParticle.mRot[" + std::to_string(i) + "]";
        const std::string range = "mParticle.mRotRange[" + std::to_string(i) + "]";
        jsonGetEasingDescS16(q.mRot[i], object, rot.c_str());
        jsonGetRangeInt(q.mRotRange[i], object, range.c_str());
    }
}

// Ring keys equal the field names without a prefix, and the order of the reads does not matter
// because no field here selects another. Fields read through getByte hold 0 to 255, while mFillDeg
// is a signed 16-bit number.
void readRingKeys(EFT_RING_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    getByte(record.mSegment, object, "mSegment");
    jsonGetEasingDesc(record.mWidthI, object, "mWidthI");
    jsonGetEasingDesc(record.mWidthO, object, "mWidthO");
    jsonGetEasingDesc(record.mHeight, object, "mHeight");
    jsonGetEasingDesc(record.mForward, object, "mForward");
    jsonGetEasingDescVec3(record.mRoll, object, "mRoll");
    jsonGetEasingDesc(record.mOvalU, object, "mOvalU");
    jsonGetEasingDesc(record.mOvalV, object, "mOvalV");
    jsonGetU32Pair(record.mRgbaI, object, "mRgbaI");
    jsonGetU32Pair(record.mRgbaC, object, "mRgbaC");
    jsonGetU32Pair(record.mRgbaO, object, "mRgbaO");
    getByte(record.mRgbaCurve, object, "mRgbaCurve");
    getByte(record.mRgbaPower, object, "mRgbaPower");
    jsonGetS16(record.mFillDeg, object, "mFillDeg");
    getByte(record.mCrack, object, "mCrack");
    jsonGetFloat(record.mCenterRate, object, "mCenterRate");
    jsonGetEasingDesc(record.mVShakeAmp, object, "mVShakeAmp");
    getByte(record.mVShakeFreq, object, "mVShakeFreq");
    jsonGetFloat(record.mVShakeSpd, object, "mVShakeSpd");
    getByte(record.mUvFlowCurve, object, "mUvFlowCurve");
    getByte(record.mUvFlowPower, object, "mUvFlowPower");
}

// mAxis is read as a signed byte here, unlike the circle shape's mAxis, which goes through
// getByte.
void readShineKeys(EFT_SHINE_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    jsonGetS8(record.mAxis, object, "mAxis");
    getByte(record.mSegment, object, "mSegment");
    jsonGetFloat2(record.mWidth, object, "mWidth");
    jsonGetEasingDesc(record.mOvalU, object, "mOvalU");
    jsonGetEasingDesc(record.mOvalV, object, "mOvalV");
    jsonGetU32Pair(record.mRgbaI, object, "mRgbaI");
    jsonGetU32Pair(record.mRgbaO, object, "mRgbaO");
    getByte(record.mRgbaCurve, object, "mRgbaCurve");
    getByte(record.mRgbaPower, object, "mRgbaPower");
    getByte(record.mBlink, object, "mBlink");
    getByte(record.mBlinkTime, object, "mBlinkTime");
    getByte(record.mBlinkRate, object, "mBlinkRate");
    // The field has 16 bits, so the 32-bit temporary is cut when stored: 70000 becomes 4464.
    uint32_t distance = record.mDepthFadeDistance;
    if (jsonGetU32(distance, object, "mDepthFadeDistance"))
        record.mDepthFadeDistance = static_cast<uint16_t>(distance);
    getByte(record.mDepthFadeContrast, object, "mDepthFadeContrast");
}

// No fields are packed here, so the reads are independent of each other and may be reordered.
void readZanpluKeys(EFT_ZANPLU_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    getByte(record.mLocus, object, "mLocus");
    getByte(record.mSegment, object, "mSegment");
    jsonGetFloat(record.mWidth, object, "mWidth");
    jsonGetFloat(record.mCentri, object, "mCentri");
    jsonGetFloat(record.mMove, object, "mMove");
    // Builds the keys "mColor[0]" to "mColor[3]", and each of them fills one pair of 32-bit
    // colours.
    for (int i = 0; i < 4; ++i) {
        const std::string key = "mColor[" + std::to_string(i) + "]";
        jsonGetU32Pair(record.mColor[i], object, key.c_str());
    }
}

}  // namespace

// The casts are unchecked and trust mEftKind, so the record must really be the struct of that
// kind. createEftParam is called with the same kind in both file readers, which keeps this true
// for loaded records.
void cEftResChain::readKindKeys(EFT_ELEMENT_T& record, const picojson::object& object) {
    // The emitter head is read before the kind's own keys, so a kind reader may rely on it and its
    // own values win if both touch a field. A new emitting kind must also satisfy isEmitterKind,
    // or its head keeps the defaults.
    if (isEmitterKind(record.mEftKind)) readEmitterKeys(static_cast<EFT_EMITTER_T&>(record), object);
    // Each kind's own keys join here with the kind's class.
    switch (record.mEftKind) {
        case EFT_KIND_RIPPLE:
            readRippleKeys(static_cast<EFT_RIPPLE_T&>(record), object);
            break;
        case EFT_KIND_BLUR:
            readBlurKeys(static_cast<EFT_BLUR_T&>(record), object);
            break;
        case EFT_KIND_FXLINE:
            readFxLineKeys(static_cast<EFT_FXLINE_T&>(record), object);
            break;
        case EFT_KIND_ZANBBD:
            readZanbbdKeys(static_cast<EFT_ZANBBD_T&>(record), object);
            break;
        case EFT_KIND_PARTICLE:
            readParticleKeys(static_cast<EFT_PARTICLE_T&>(record), object);
            break;
        case EFT_KIND_SHINE:
            readShineKeys(static_cast<EFT_SHINE_T&>(record), object);
            break;
        case EFT_KIND_RING:
            readRingKeys(static_cast<EFT_RING_T&>(record), object);
            break;
        case EFT_KIND_ORB:
            readOrbKeys(static_cast<EFT_ORB_T&>(record), object);
            break;
        case EFT_KIND_TORNADO:
            readTornadoKeys(static_cast<EFT_TORNADO_T&>(record), object);
            break;
        case EFT_KIND_ZANPLU:
            readZanpluKeys(static_cast<EFT_ZANPLU_T&>(record), object);
            break;
        case EFT_KIND_SPIRAL:
            readSpiralKeys(static_cast<EFT_SPIRAL_T&>(record), object);
            break;
        case EFT_KIND_ELECT:
            readElectKeys(static_cast<EFT_ELECT_T&>(record), object);
            break;
        case EFT_KIND_SPARK:
            readSparkKeys(static_cast<EFT_SPARK_T&>(record), object);
            break;
        // A kind without a case keeps the defaults of its own fields; the common keys, and the
        // emitter head where it applies, have still been read.
        default:
            break;
    }
}

}  // namespace Vx
