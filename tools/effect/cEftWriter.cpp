/*
 * Turns a loaded effect chain into the bytes of a record file or into JSON text. The record path
 * copies the header and each record as raw memory and then patches the sizes, counts and magic.
 * The JSON path builds one flat object per record: elementObject writes the common keys, then the
 * record's kind picks the function that adds its own, with addTrailKindKeys covering three further
 * kinds. Small formatting functions turn each value into text first. Both writers clear their
 * output at the start and keep no state between calls; after a false result the output may hold a
 * partial file and must not be used.
 */
#include "effect/cEftWriter.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <picojson.h>

#include "effect/EFT_FXLINE_T.h"
#include "effect/EFT_ORB_T.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/EFT_RIPPLE_T.h"
#include "effect/EFT_TORNADO_T.h"
#include "effect/EFT_ZANBBD_T.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriterTrails.h"
#include "effect/cVxEftPGeometry.h"

namespace yoha::tools {

namespace {

// Gives back false so that a writer can leave with one return statement. A null error means the
// caller does not want the reason.
bool failWith(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

// Nine significant digits are enough for a float to read back as the same value: 0.1f becomes
// "0.100000001" and 0.5f stays "0.5".
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

// Joins with commas and no spaces, so {1, 0.5} gives "1,0.5". The count is not checked against the
// array, so it has to match the field's length.
std::string floats(const float* values, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ',';
        text += number(values[i]);
    }
    return text;
}

// Upper-case digits without padding: 255 gives "0xFF" and 0 gives "0x0". The longest result is ten
// characters, which fits the buffer with its NUL.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

picojson::value textOf(const std::string& text) {
    return picojson::value(text);
}

// Widening to int64_t makes byte-sized fields print as numbers instead of characters and keeps the
// full range of a uint32_t. A float passed here would convert silently and lose its fraction, so
// floats go through number, floats or an ease function first.
picojson::value textOf(int64_t value) {
    return picojson::value(std::to_string(value));
}

// Wraps the object in an array of one element, the shape used for the Group entry and for the
// texture blocks of an element.
picojson::value arrayOf(picojson::object object) {
    return picojson::value(picojson::array{picojson::value(std::move(object))});
}

// Builds the block shared by the base, mask and flow textures. Flags are reduced to "1" or "0", so
// a flag stored as another non-zero value comes out as 1.
picojson::object textureObject(const Vx::EFT_TEXTURE_T& t) {
    picojson::object o;
    o["mHash"] = textOf(hex(t.mHash));
    o["mPos"] = textOf(floats(t.mPos, 2));
    o["mSize"] = textOf(floats(t.mSize, 2));
    o["mSpeed"] = textOf(floats(t.mSpeed, 2));
    o["mRot"] = textOf(t.mRot);
    o["mAnmType"] = textOf(t.mAnmType);
    o["mAnmUFrame"] = textOf(t.mAnmUFrame);
    o["mAnmVFrame"] = textOf(t.mAnmVFrame);
    o["mAnmInterval"] = textOf(t.mAnmInterval);
    o["mbAnmBlend"] = textOf(t.mbAnmBlend ? 1 : 0);
    o["mbAnmIntervalLife"] = textOf(t.mbAnmIntervalLife ? 1 : 0);
    o["mFBScale"] = textOf(floats(t.mFBScale, 2));
    o["mDistortion"] = textOf(number(t.mDistortion));
    o["mMaskFade"] = textOf(t.mMaskFade);
    std::string offset;
    for (int i = 0; i < 4; ++i) {
        // Start and end are signed bytes; the list reads back through the low byte.
        const int value = i < 2 ? static_cast<int8_t>(t.mMaskOffset[i]) : t.mMaskOffset[i];
        // A first or second byte of 0xF0 is written as -16, while the third and fourth are written
        // as stored.
        offset += (i ? "," : "") + std::to_string(value);
    }
    o["mMaskOffset"] = textOf(offset);
    o["mbRandomFlipU"] = textOf(t.mbRandomFlipU ? 1 : 0);
    o["mbRandomFlipV"] = textOf(t.mbRandomFlipV ? 1 : 0);
    return o;
}

// The comma depends on the text so far being non-empty, so an empty first item would lose its
// separator; the callers pass formatted numbers, which are never empty. An item may itself hold
// commas, which lets a group of floats be spliced into a longer list.
std::string list(std::initializer_list<std::string> items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
}

// Four values in a fixed order: start, end, mode, kind. A start of 1, an end of 0.5, mode 2 and
// kind 0 give "1,0.5,2,0".
std::string ease(const Vx::EFT_EASE_T& e) {
    return list({number(e.mStart), number(e.mEnd), std::to_string(e.mMode), std::to_string(e.mKind)});
}

// Like ease but with three leading values, so the text holds five entries and cannot stand in for
// the four-entry form.
std::string ease3(const Vx::EFT_EASE3_T& e) {
    return list({number(e.mFirst), number(e.mSecond), number(e.mThird), std::to_string(e.mMode),
                 std::to_string(e.mKind)});
}

// Taking the array by reference fixes its length at two, so the compiler refuses a field of
// another size.
std::string pair(const int16_t (&v)[2]) {
    return list({std::to_string(v[0]), std::to_string(v[1])});
}

// The keys of the shape the record names.
void shapeKeys(picojson::object& o, const Vx::EFT_PARTICLE_T::EMITTER_T& e) {
    switch (e.mGeomWay & 0x0F) {
        case Vx::cVxEftPGeometry::TYPE_LINE: {
            Vx::EFT_GEOM_LINE_T line;
            std::memcpy(&line, e.mGeometry, sizeof(line));
            o["mEmitter.mGeometry.mLine.mHalfLength"] = textOf(number(line.mHalfLength));
            break;
        }
        case Vx::cVxEftPGeometry::TYPE_CIRCLE: {
            Vx::EFT_GEOM_CIRCLE_T c;
            std::memcpy(&c, e.mGeometry, sizeof(c));
            o["mEmitter.mGeometry.mCircle.mbRandDeg"] = textOf(c.mbRandDeg ? 1 : 0);
            o["mEmitter.mGeometry.mCircle.mAxis"] = textOf(c.mAxis);
            o["mEmitter.mGeometry.mCircle.mRadius"] = textOf(number(c.mRadius));
            o["mEmitter.mGeometry.mCircle.mHeight"] = textOf(number(c.mHeight));
            o["mEmitter.mGeometry.mCircle.mDegMin"] = textOf(c.mDegMin);
            o["mEmitter.mGeometry.mCircle.mDegMax"] = textOf(c.mDegMax);
            o["mEmitter.mGeometry.mCircle.mDegAdd"] = textOf(number(c.mDegAdd));
            o["mEmitter.mGeometry.mCircle.mOval"] = textOf(number(c.mOval));
            break;
        }
        case Vx::cVxEftPGeometry::TYPE_SPHERE: {
            Vx::EFT_GEOM_SPHERE_T sphere;
            std::memcpy(&sphere, e.mGeometry, sizeof(sphere));
            o["mEmitter.mGeometry.mSphere.mRadius"] = textOf(number(sphere.mRadius));
            break;
        }
        case Vx::cVxEftPGeometry::TYPE_CAPSULE: {
            Vx::EFT_GEOM_CAPSULE_T capsule;
            std::memcpy(&capsule, e.mGeometry, sizeof(capsule));
            o["mEmitter.mGeometry.mCapsule.mRadius"] = textOf(number(capsule.mRadius));
            o["mEmitter.mGeometry.mCapsule.mWidth"] = textOf(number(capsule.mWidth));
            break;
        }
        case Vx::cVxEftPGeometry::TYPE_CONE: {
            Vx::EFT_GEOM_CONE_T c;
            std::memcpy(&c, e.mGeometry, sizeof(c));
            o["mEmitter.mGeometry.mCone.mbRandDeg"] = textOf(c.mbRandDeg ? 1 : 0);
            o["mEmitter.mGeometry.mCone.mDegMin"] = textOf(c.mDegMin);
            o["mEmitter.mGeometry.mCone.mDegMax"] = textOf(c.mDegMax);
            o["mEmitter.mGeometry.mCone.mRotMin"] = textOf(c.mRotMin);
            o["mEmitter.mGeometry.mCone.mRotMax"] = textOf(c.mRotMax);
            o["mEmitter.mGeometry.mCone.mRotAdd"] = textOf(number(c.mRotAdd));
            break;
        }
        // A shape without a case adds no geometry keys; its number still reaches the output
        // through mEmitter.mGeomType.
        default:
            break;
    }
}

// The dots and brackets in the key names are plain text: everything lands in one flat object,
// without nested objects. The mEmitter and mParticle prefixes also keep keys such as
// mParticle.mFadeIn and mEmitter.mRot apart from the common mFadeIn and mRot that elementObject
// has already written.
void particleKeys(picojson::object& o, const Vx::EFT_PARTICLE_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    const auto& e = p.mEmitter;
    // One byte is split into two keys: 0x52 gives the type 2 from its low four bits and the way 5
    // from the high ones. mPrimPolygon and mAlign are split the same way below.
    o["mEmitter.mGeomType"] = textOf(e.mGeomWay & 0x0F);
    o["mEmitter.mWay"] = textOf(e.mGeomWay >> 4);
    o["mEmitter.mStartDist"] = textOf(number(e.mStartDist));
    shapeKeys(o, e);
    o["mEmitter.mMoveTime"] = textOf(e.mMoveTime);
    o["mEmitter.mSpd"] = textOf(ease(e.mSpd));
    o["mEmitter.mYSpd"] = textOf(number(e.mYSpd));
    o["mEmitter.mGrav"] = textOf(number(e.mGrav));
    // Comes out as eight entries: three start values, three end values, the mode and the kind.
    o["mEmitter.mRot"] = textOf(list({floats(e.mRot.mStart, 3), floats(e.mRot.mEnd, 3),
                                      std::to_string(e.mRot.mMode), std::to_string(e.mRot.mKind)}));
    o["mEmitter.mRotRange"] = textOf(floats(e.mRotRange, 2));
    const auto& q = p.mParticle;
    o["mParticle.mFadeIn"] = textOf(pair(q.mFadeIn));
    o["mParticle.mLife"] = textOf(pair(q.mLife));
    o["mParticle.mFadeOut"] = textOf(pair(q.mFadeOut));
    o["mParticle.mPrimType"] = textOf(q.mPrimPolygon & 0x0F);
    o["mParticle.mPolygon"] = textOf(q.mPrimPolygon >> 4);
    o["mParticle.mHAlign"] = textOf(q.mAlign & 0x0F);
    o["mParticle.mVAlign"] = textOf(q.mAlign >> 4);
    // Mixes number forms in one text: three colours in hexadecimal, then the kind and the
    // parameter in decimal, as in "0xFF,0x0,0x0,1,0".
    o["mParticle.mRgba"] = textOf(list({hex(q.mRgba.mFirst), hex(q.mRgba.mSecond), hex(q.mRgba.mThird),
                                        std::to_string(q.mRgba.mKind), std::to_string(q.mRgba.mParam)}));
    o["mParticle.mHueRange"] = textOf(q.mHueRange);
    o["mParticle.mRgbaLoop"] = textOf(q.mRgbaLoop);
    o["mParticle.mBlink"] = textOf(q.mBlink & 0x0F);
    o["mParticle.mBlinkTime"] = textOf(q.mBlinkTime);
    o["mParticle.mSpd"] = textOf(ease3(q.mSpd));
    o["mParticle.mSpdRange"] = textOf(number(q.mSpdRange));
    o["mParticle.mYSpd"] = textOf(floats(q.mYSpd, 2));
    o["mParticle.mGrav"] = textOf(number(q.mGrav));
    o["mParticle.mWidth"] = textOf(ease3(q.mWidth));
    o["mParticle.mWidthRange"] = textOf(number(q.mWidthRange));
    o["mParticle.mHeight"] = textOf(ease3(q.mHeight));
    o["mParticle.mHeightRange"] = textOf(number(q.mHeightRange));
    for (int i = 0; i < 3; ++i) {
        const auto& r = q.mRot[i];
        // The index is part of the key's name, giving mParticle.mRot[0] to mParticle.mRot[2], each
        // with its own four entries, and not a JSON array.
        o["mParticle.mRot[" + std::to_string(i) + "]"] =
            textOf(list({std::to_string(r.mStart), std::to_string(r.mEnd), std::to_string(r.mMode),
                         std::to_string(r.mKind)}));
        o["mParticle.mRotRange[" + std::to_string(i) + "]"] = textOf(pair(q.mRotRange[i]));
    }
}

// Two colours in hexadecimal, such as "0xFF,0x0". Fields with a single colour use hex directly, so
// the number of entries under a colour key depends on the kind.
std::string colors(const uint32_t (&c)[2]) {
    return list({hex(c[0]), hex(c[1])});
}

void rippleKeys(picojson::object& o, const Vx::EFT_RIPPLE_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    o["mAxis"] = textOf(p.mAxis);
    o["mSegment"] = textOf(p.mSegment);
    o["mWidth"] = textOf(floats(p.mWidth, 2));
    o["mRgbaI"] = textOf(hex(p.mRgbaI));
    o["mRgbaO"] = textOf(hex(p.mRgbaO));
    o["mAmp"] = textOf(ease3(p.mAmp));
    o["mFreq"] = textOf(ease3(p.mFreq));
    o["mPhaseSpd"] = textOf(number(p.mPhaseSpd));
}

// mRgba holds one colour here, and mFBMag is written with all four of its floats.
void blurKeys(picojson::object& o, const Vx::EFT_BLUR_T& p) {
    o["mRgba"] = textOf(hex(p.mRgba));
    o["mFBMag"] = textOf(floats(p.mFBMag, 4));
}

// The flag byte's bits that no key names cannot be written; the reader leaves them clear.
void fxLineKeys(picojson::object& o, const Vx::EFT_FXLINE_T& p) {
    o["mCoord"] = textOf(p.getCoord());
    o["mMode"] = textOf(p.getMode());
    o["mDensity"] = textOf(number(p.mDensity));
    o["mWidth"] = textOf(floats(p.mWidth, 2));
    o["mSpace"] = textOf(floats(p.mSpace, 2));
    o["mRotate"] = textOf(number(p.mRotate));
    o["mColorI"] = textOf(hex(p.mColorI));
    o["mColorO"] = textOf(hex(p.mColorO));
}

// mColorI and mColorO hold two colours each here, while the fxline record stores a single colour
// under the same keys.
void zanbbdKeys(picojson::object& o, const Vx::EFT_ZANBBD_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    o["mLocus"] = textOf(p.mLocus);
    o["mSegment"] = textOf(p.mSegment);
    o["mWidth"] = textOf(floats(p.mWidth, 2));
    o["mColorI"] = textOf(colors(p.mColorI));
    o["mColorO"] = textOf(colors(p.mColorO));
    o["mMove"] = textOf(number(p.mMove));
}

void ringKeys(picojson::object& o, const Vx::EFT_RING_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    o["mSegment"] = textOf(p.mSegment);
    o["mWidthI"] = textOf(ease(p.mWidthI));
    o["mWidthO"] = textOf(ease(p.mWidthO));
    o["mHeight"] = textOf(ease(p.mHeight));
    o["mForward"] = textOf(ease(p.mForward));
    // The same eight entries as the particle emitter's rotation: three start values, three end
    // values, mode and kind.
    o["mRoll"] = textOf(list({floats(p.mRoll.mStart, 3), floats(p.mRoll.mEnd, 3),
                              std::to_string(p.mRoll.mMode), std::to_string(p.mRoll.mKind)}));
    // The oval keys hold a four-entry ease here and in the shine record, but a single value in the
    // orb record, so they can be read only with the kind known.
    o["mOvalU"] = textOf(ease(p.mOvalU));
    o["mOvalV"] = textOf(ease(p.mOvalV));
    o["mRgbaI"] = textOf(colors(p.mRgbaI));
    o["mRgbaC"] = textOf(colors(p.mRgbaC));
    o["mRgbaO"] = textOf(colors(p.mRgbaO));
    o["mRgbaCurve"] = textOf(p.mRgbaCurve);
    o["mRgbaPower"] = textOf(p.mRgbaPower);
    o["mFillDeg"] = textOf(p.mFillDeg);
    o["mCrack"] = textOf(p.mCrack);
    o["mCenterRate"] = textOf(number(p.mCenterRate));
    o["mVShakeAmp"] = textOf(ease(p.mVShakeAmp));
    o["mVShakeFreq"] = textOf(p.mVShakeFreq);
    o["mVShakeSpd"] = textOf(number(p.mVShakeSpd));
    o["mUvFlowCurve"] = textOf(p.mUvFlowCurve);
    o["mUvFlowPower"] = textOf(p.mUvFlowPower);
}

// Shares many key names with the ring, but mWidth is two plain floats and there is no centre
// colour between the inner and outer pairs.
void shineKeys(picojson::object& o, const Vx::EFT_SHINE_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    o["mAxis"] = textOf(p.mAxis);
    o["mSegment"] = textOf(p.mSegment);
    o["mWidth"] = textOf(floats(p.mWidth, 2));
    o["mOvalU"] = textOf(ease(p.mOvalU));
    o["mOvalV"] = textOf(ease(p.mOvalV));
    o["mRgbaI"] = textOf(colors(p.mRgbaI));
    o["mRgbaO"] = textOf(colors(p.mRgbaO));
    o["mRgbaCurve"] = textOf(p.mRgbaCurve);
    o["mRgbaPower"] = textOf(p.mRgbaPower);
    o["mBlink"] = textOf(p.mBlink);
    o["mBlinkTime"] = textOf(p.mBlinkTime);
    o["mBlinkRate"] = textOf(p.mBlinkRate);
    o["mDepthFadeDistance"] = textOf(p.mDepthFadeDistance);
    o["mDepthFadeContrast"] = textOf(p.mDepthFadeContrast);
}

void zanpluKeys(picojson::object& o, const Vx::EFT_ZANPLU_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    o["mLocus"] = textOf(p.mLocus);
    o["mSegment"] = textOf(p.mSegment);
    // One float, where the ripple, fxline, zanbbd and shine records have two under the same key.
    o["mWidth"] = textOf(number(p.mWidth));
    o["mCentri"] = textOf(number(p.mCentri));
    o["mMove"] = textOf(number(p.mMove));
    // Writes four separate keys, mColor[0] to mColor[3], each holding a pair of colours.
    for (int i = 0; i < 4; ++i) o["mColor[" + std::to_string(i) + "]"] = textOf(colors(p.mColor[i]));
}

// The orb's keys; its colour-easing play mode has none.
void orbKeys(picojson::object& o, const Vx::EFT_ORB_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    o["mSegmentU"] = textOf(p.mSegmentU);
    o["mSegmentV"] = textOf(p.mSegmentV);
    // Radius and height are pairs here, while the tornado record has one float for each and the
    // ring has an ease for its height.
    o["mRadius"] = textOf(floats(p.mRadius, 2));
    o["mHeight"] = textOf(floats(p.mHeight, 2));
    o["mGeometryCurve"] = textOf(p.mGeometryCurve);
    o["mGeometryPower"] = textOf(p.mGeometryPower);
    o["mOrbRate"] = textOf(p.mOrbRate);
    o["mOrbRateU"] = textOf(p.mOrbRateU);
    o["mOvalV"] = textOf(p.mOvalV);
    o["mOvalU"] = textOf(p.mOvalU);
    o["mTwist"] = textOf(p.mTwist);
    for (int i = 0; i < 3; ++i) o["mRgba[" + std::to_string(i) + "]"] = textOf(colors(p.mRgba[i]));
    o["mRgbaCurve"] = textOf(p.mRgbaCurve);
    o["mRgbaPower"] = textOf(p.mRgbaPower);
    o["mForward"] = textOf(ease(p.mForward));
}

// The three colours are single values, unlike the pairs of the ring and orb, and the two scales
// are the eases among otherwise plain numbers.
void tornadoKeys(picojson::object& o, const Vx::EFT_TORNADO_T& p) {
    o["mFlag"] = textOf(hex(p.mFlag));
    o["mSegmentCircle"] = textOf(p.mSegmentCircle);
    o["mSegmentHeight"] = textOf(p.mSegmentHeight);
    o["mRadius"] = textOf(number(p.mRadius));
    o["mRadiusTop"] = textOf(number(p.mRadiusTop));
    o["mHeight"] = textOf(number(p.mHeight));
    o["mConstrictScale"] = textOf(number(p.mConstrictScale));
    o["mConstrictPower"] = textOf(number(p.mConstrictPower));
    o["mScaleU"] = textOf(ease(p.mScaleU));
    o["mScaleV"] = textOf(ease(p.mScaleV));
    o["mFlickerSpeed"] = textOf(number(p.mFlickerSpeed));
    o["mFlickerAmplitude"] = textOf(number(p.mFlickerAmplitude));
    o["mFlickerCycle"] = textOf(number(p.mFlickerCycle));
    o["mRollSpeed"] = textOf(number(p.mRollSpeed));
    o["mRollRadius"] = textOf(number(p.mRollRadius));
    o["mRollCycle"] = textOf(number(p.mRollCycle));
    o["mRgbaTop"] = textOf(hex(p.mRgbaTop));
    o["mRgbaCenter"] = textOf(hex(p.mRgbaCenter));
    o["mRgbaBottom"] = textOf(hex(p.mRgbaBottom));
    o["mFresnelAlpha"] = textOf(number(p.mFresnelAlpha));
    o["mFresnelPower"] = textOf(number(p.mFresnelPower));
}

// Writes the keys shared by every kind, then the emitter keys where they apply, then those of the
// kind itself. The object is a sorted map, so the order of the assignments does not show in the
// output, and a kind that reused a common key's name would overwrite the common value.
picojson::object elementObject(const Vx::EFT_ELEMENT_T& e) {
    picojson::object o;
    // A kind past the end of the name table falls back to entry 0, which keeps the lookup inside
    // the table. The kind is written by name, not by number.
    o["mEftKind"] = textOf(std::string(Vx::EFT_KIND_NAMES[e.mEftKind < Vx::EFT_KIND_COUNT ? e.mEftKind : 0]));
    o["mEftF"] = textOf(hex(e.mEftF));
    o["mTexBase"] = arrayOf(textureObject(e.mTexBase));
    o["mTexMask"] = arrayOf(textureObject(e.mTexMask));
    o["mTexFlow"] = arrayOf(textureObject(e.mTexFlow));
    o["mDelay"] = textOf(e.mDelay);
    o["mFadeIn"] = textOf(e.mFadeIn);
    o["mLife"] = textOf(e.mLife);
    o["mFadeOut"] = textOf(e.mFadeOut);
    o["mFieldRate"] = textOf(number(e.mFieldRate));
    o["mBlend"] = textOf(e.mBlend);
    o["mCulling"] = textOf(e.mCulling);
    o["mPri"] = textOf(e.mPri);
    o["mIntensity"] = textOf(floats(e.mIntensity, 3));
    o["mContrast"] = textOf(number(e.mContrast));
    o["mPos"] = textOf(floats(e.mPos, 3));
    o["mRot"] = textOf(floats(e.mRot, 3));
    // The casts from here on are unchecked and rest on mEftKind alone. A record whose kind does
    // not match the type it was created as would be read through the wrong layout, possibly past
    // its end.
    if (Vx::isEmitterKind(e.mEftKind)) {
        const auto& m = static_cast<const Vx::EFT_EMITTER_T&>(e);
        o["mPrimNum"] = textOf(m.mPrimNum);
        o["mGenDelay"] = textOf(m.mGenDelay);
        o["mGenLife"] = textOf(m.mGenLife);
        o["mGenNum"] = textOf(m.mGenNum);
        o["mGenInt"] = textOf(std::to_string(m.mGenInt[0]) + "," + std::to_string(m.mGenInt[1]));
        o["mbInstancing"] = textOf(m.mbInstancing ? 1 : 0);
        o["mClipDistance"] = textOf(number(m.mClipDistance));
    }
    if (e.mEftKind == Vx::EFT_KIND_ORB) orbKeys(o, static_cast<const Vx::EFT_ORB_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_TORNADO) tornadoKeys(o, static_cast<const Vx::EFT_TORNADO_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_RIPPLE) rippleKeys(o, static_cast<const Vx::EFT_RIPPLE_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_BLUR) blurKeys(o, static_cast<const Vx::EFT_BLUR_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_FXLINE) fxLineKeys(o, static_cast<const Vx::EFT_FXLINE_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_ZANBBD) zanbbdKeys(o, static_cast<const Vx::EFT_ZANBBD_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_PARTICLE) particleKeys(o, static_cast<const Vx::EFT_PARTICLE_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_SHINE) shineKeys(o, static_cast<const Vx::EFT_SHINE_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_RING) ringKeys(o, static_cast<const Vx::EFT_RING_T&>(e));
    if (e.mEftKind == Vx::EFT_KIND_ZANPLU) zanpluKeys(o, static_cast<const Vx::EFT_ZANPLU_T&>(e));
    // Called for each record without a test, because it leaves the object alone for kinds it does
    // not handle.
    addTrailKindKeys(o, e);
    return o;
}

}  // namespace

// Checks the header and the counts before writing, but a bad kind or name is found midway, after
// earlier parts are already in the output.
bool writeEftRecords(const Vx::cEftResChain& chain, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    const Vx::EFT_GROUP_T* header = chain.getHeader();
    if (!header) return failWith(error, "the effect has no header");
    // The file stores this count in one byte, so 256 records would be written as 0. The texture
    // count below has the same limit.
    if (chain.getRecords().size() > 255) return failWith(error, "more than 255 elements");
    if (chain.getTextureNames().size() > 255) return failWith(error, "more than 255 texture names");
    // Works on a copy, so the chain keeps its header as loaded. The magic, size and element count
    // are replaced, and the other fields go out unchanged.
    Vx::EFT_GROUP_T head = *header;
    // Copies three characters without the literal's NUL, so whatever follows them in the field
    // stays as it was loaded.
    std::memcpy(head.mMagic, "eft", 3);
    head.mSize = sizeof(Vx::EFT_GROUP_T);
    head.mEffectNum = static_cast<uint8_t>(chain.getRecords().size());
    const auto* headBytes = reinterpret_cast<const uint8_t*>(&head);
    out.insert(out.end(), headBytes, headBytes + sizeof(head));
    for (const Vx::EftParamPtr& record : chain.getRecords()) {
        const uint16_t size = Vx::eftParamSize(record->mEftKind);
        // Size 0 marks a kind without a record layout, which could not be copied.
        if (size == 0) return failWith(error, "an element of a kind outside 1-13");
        // The record's memory is the file's layout, so changing a record structure also changes
        // what is written. The object behind the pointer has to be at least as large as its kind's
        // size.
        const auto* bytes = reinterpret_cast<const uint8_t*>(record.get());
        // Kept as an index because the insert may move the vector's storage, which would leave a
        // pointer dangling.
        const size_t start = out.size();
        out.insert(out.end(), bytes, bytes + size);
        // Overwrites the record's first two bytes with its size, low byte first, whatever was
        // loaded there: a size of 300 (0x012C) is stored as 0x2C, 0x01.
        out[start] = static_cast<uint8_t>(size & 0xFF);
        out[start + 1] = static_cast<uint8_t>(size >> 8);
    }
    out.push_back(static_cast<uint8_t>(chain.getTextureNames().size()));
    for (const std::string& name : chain.getTextureNames()) {
        // The NUL is the only mark between names, so one inside a name would read back as two
        // names and put the count byte out of step.
        if (name.find('\0') != std::string::npos) return failWith(error, "a texture name holds a NUL");
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    return true;
}

// Fails only when the header is missing. The limit of 255 does not apply here, because JSON arrays
// carry no count byte.
bool writeEftJson(const Vx::cEftResChain& chain, std::string& out, std::string* error) {
    out.clear();
    const Vx::EFT_GROUP_T* h = chain.getHeader();
    if (!h) return failWith(error, "the effect has no header");
    picojson::object group;
    group["mSize"] = textOf(h->mSize);
    // Counted from the records instead of copied from the header, so it agrees with the Effects
    // array even when the header holds another number.
    group["mEffectNum"] = textOf(static_cast<int64_t>(chain.getRecords().size()));
    group["mHueOfs"] = textOf(h->mHueOfs);
    group["mGroupId"] = textOf(h->mGroupId);
    group["mCameraF"] = textOf(hex(h->mCameraF));
    group["mWatchF"] = textOf(hex(h->mWatchF));
    group["mScale"] = textOf(number(h->mScale));
    group["mIntensity"] = textOf(floats(h->mIntensity, 3));
    picojson::array effects;
    for (const Vx::EftParamPtr& record : chain.getRecords()) effects.emplace_back(elementObject(*record));
    picojson::array textures;
    // Names are plain strings in the array, without the object wrapper that the elements have.
    for (const std::string& name : chain.getTextureNames()) textures.emplace_back(name);
    picojson::object root;
    root["Group"] = arrayOf(std::move(group));
    root["Effects"] = picojson::value(std::move(effects));
    root["Textures"] = picojson::value(std::move(textures));
    // The argument asks for indented output. The map sorts its keys, so the text starts with
    // Effects, then Group, then Textures, whatever the order above.
    out = picojson::value(std::move(root)).serialize(true);
    return true;
}

}  // namespace yoha::tools
