/*
 * Builds effect element records of a given kind and decodes the small values they use. A name is
 * turned into a kind number, the number picks a record size, and createEftParam allocates that
 * many zeroed bytes, writes the common head and then lets the kind's own setter write over it.
 * That order matters twice: setters skip fields that should be 0, and some kinds replace values
 * the head has just received. The name and size tables are both indexed by kind, so they have to
 * stay in step with EEftKind.
 */
#include "effect/EFT_PARAM_T.h"

#include <cctype>
#include <cstring>
#include <string>

#include "effect/EFT_ELECT_T.h"
#include "effect/EFT_FXLINE_T.h"
#include "effect/EFT_ORB_T.h"
#include "effect/EFT_RIPPLE_T.h"
#include "effect/EFT_SPARK_T.h"
#include "effect/EFT_SPIRAL_T.h"
#include "effect/EFT_TORNADO_T.h"
#include "effect/EFT_ZANBBD_T.h"
#include "effect/sEffect.h"

namespace Vx {

// The position in the list is the kind number, and the names must be upper case because
// eftKindFromName compares them with an upper-cased copy.
const char* const EFT_KIND_NAMES[EFT_KIND_COUNT] = {
    "UNKNOWN", "PARTICLE", "SHINE",  "RING", "ORB",    "SPIRAL", "ELECT",
    "SPARK",   "TORNADO",  "RIPPLE", "BLUR", "FXLINE", "ZANBBD", "ZANPLU",
};

namespace {

// Each entry must equal the sizeof of its kind's struct, for example 332 at index 7 for
// EFT_SPARK_T. createEftParam allocates this many bytes and casts to the struct, so a struct that
// grows without its entry would have its defaults written past the allocation.
constexpr uint16_t kParamSizes[EFT_KIND_COUNT] = {0,   484, 300, 400, 304, 344, 312,
                                                  332, 328, 292, 252, 268, 268, 284};

// The curve kind goes into mMode and the curve parameter byte into mKind, so the field name mKind
// does not match the argument called kind.
void setEase(EFT_EASE_T& ease, float start, float end, uint8_t kind, uint8_t param) {
    ease.mStart = start;
    ease.mEnd = end;
    ease.mMode = kind;
    ease.mKind = param;
}

// Takes the values in time order, while the record stores first, third, second. Assigning by field
// name keeps the two apart; a brace list would need the stored order.
void setEase3(EFT_EASE3_T& ease, float first, float second, float third, uint8_t kind, uint8_t param) {
    ease.mFirst = first;
    ease.mSecond = second;
    ease.mThird = third;
    ease.mMode = kind;
    ease.mKind = param;
}

void setEmitter(EFT_EMITTER_T& e, int16_t primNum, int16_t genLife, uint8_t genNum, uint8_t genIntMin,
                uint8_t genIntMax) {
    e.mPrimNum = primNum;
    e.mGenDelay = 0;
    e.mGenLife = genLife;
    e.mGenNum = genNum;
    e.mGenInt[0] = genIntMin;
    e.mGenInt[1] = genIntMax;
    e.mbInstancing = 0;
    e.mClipDistance = -1.0f;
}

// Overwrites the 20, 20, 20 that setHeadDefaults gives every record, so it has to run after it.
void setTiming(EFT_ELEMENT_T& p, int16_t fadeIn, int16_t life, int16_t fadeOut) {
    p.mFadeIn = fadeIn;
    p.mLife = life;
    p.mFadeOut = fadeOut;
}

void setParticleDefaults(EFT_PARTICLE_T& p) {
    setTiming(p, 0, 0, 0);
    setEmitter(p, 16, 60, 1, 4, 4);
    // Packed as mGeomType 0 in the low 4 bits and mWay 3 in the high 4 bits.
    p.mEmitter.mGeomWay = 0x30;
    p.mEmitter.mMoveTime = 60;
    setEase(p.mEmitter.mSpd, 0.0f, 0.0f, 0, 63);
    p.mEmitter.mRot.mMode = 0;
    p.mEmitter.mRot.mKind = 63;
    EFT_PARTICLE_T::PARTICLE_T& q = p.mParticle;
    q.mLife[0] = q.mLife[1] = 30;
    q.mFadeOut[0] = q.mFadeOut[1] = 30;
    q.mPrimPolygon = 3;
    q.mAlign = 0x11;
    // The brace list follows the stored order first, third, second, then curve kind 2 and
    // parameter byte 63.
    q.mRgba = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 63};
    q.mBlinkTime = 10;
    setEase3(q.mSpd, 8.0f, 0.0f, 0.0f, 2, 63);
    setEase3(q.mWidth, 20.0f, 10.0f, 2.0f, 2, 63);
    setEase3(q.mHeight, 20.0f, 10.0f, 2.0f, 2, 63);
    for (EFT_EASE_S16_T& rot : q.mRot) rot = {0, 0, 0, 63};
}

void setRingDefaults(EFT_RING_T& p) {
    p.mSegment = 32;
    setEase(p.mWidthI, 50.0f, 200.0f, 0, 95);
    setEase(p.mWidthO, 100.0f, 200.0f, 0, 95);
    setEase(p.mHeight, 0.0f, 0.0f, 0, 95);
    setEase(p.mForward, 0.0f, 0.0f, 0, 95);
    // Only the curve is set for the roll; its start and end vectors stay at the 0 of the zeroed
    // storage.
    p.mRoll.mMode = 0;
    p.mRoll.mKind = 95;
    setEase(p.mOvalU, 1.0f, 1.0f, 0, 95);
    setEase(p.mOvalV, 1.0f, 1.0f, 0, 95);
    p.mRgbaI[0] = p.mRgbaI[1] = 0x00FFFFFFu;
    p.mRgbaC[0] = p.mRgbaC[1] = 0xFFFFFFFFu;
    p.mRgbaO[0] = p.mRgbaO[1] = 0x00FFFFFFu;
    p.mRgbaPower = 95;
    p.mFillDeg = 360;
    p.mCenterRate = 0.5f;
    setEase(p.mVShakeAmp, 0.0f, 0.0f, 0, 95);
    p.mVShakeFreq = 2;
    p.mUvFlowPower = 95;
}

void setShineDefaults(EFT_SHINE_T& p) {
    p.mSegment = 16;
    p.mWidth[0] = p.mWidth[1] = 100.0f;
    setEase(p.mOvalU, 1.0f, 1.0f, 0, 95);
    setEase(p.mOvalV, 1.0f, 1.0f, 0, 95);
    p.mRgbaI[0] = p.mRgbaI[1] = 0xFFFFFFFFu;
    p.mRgbaO[0] = p.mRgbaO[1] = 0x00FFFFFFu;
    p.mRgbaPower = 95;
    p.mBlinkTime = 30;
    p.mBlinkRate = 100;
    p.mDepthFadeContrast = 10;
}

void setZanpluDefaults(EFT_ZANPLU_T& p) {
    p.mLocus = 16;
    p.mSegment = 1;
    p.mWidth = 1.0f;
    p.mColor[0][0] = p.mColor[0][1] = 0xFFFFFFFFu;
    // Row 0 has its top byte at 0xFF, while rows 1 to 3 have it at 0.
    for (int i = 1; i < 4; ++i) p.mColor[i][0] = p.mColor[i][1] = 0x00FFFFFFu;
}

void setHeadDefaults(EFT_ELEMENT_T& p, uint16_t size, uint8_t kind) {
    p.mSize = size;
    p.mEftKind = kind;
    p.mTexBase.setDefaults(1.0f);
    p.mTexMask.setDefaults(1.0f);
    p.mTexFlow.setDefaults(0.2f);
    setTiming(p, 20, 20, 20);
    p.mBlend = 3;
    // Records can be made before the effect manager exists; the priority is then 0.
    const sEffect* effect = sEffect::get();
    p.mPri = effect ? effect->mDefaultPriority : 0;
    for (float& v : p.mIntensity) v = 1.0f;
    p.mContrast = 1.0f;
}

}  // namespace

uint8_t eftKindFromName(const char* name) {
    if (!name) return EFT_KIND_UNKNOWN;
    // The copy is made after the null check, because a std::string cannot be built from null. The
    // cast to unsigned char is needed since toupper is undefined for negative char values. "Ring"
    // becomes "RING" and gives 3.
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (uint8_t kind = 1; kind < EFT_KIND_COUNT; ++kind) {
        if (upper == EFT_KIND_NAMES[kind]) return kind;
    }
    return EFT_KIND_UNKNOWN;
}

uint16_t eftParamSize(uint8_t kind) {
    return kind < EFT_KIND_COUNT ? kParamSizes[kind] : 0;
}

// Byte 95 with curve kind 0 gives 95 * 8 / 255, about 2.98, and 63 gives about 1.98; with kind 4,
// 63 gives about 0.25. For kinds 3 and 5 to 7 a byte of 0 gives the special value -1 instead of 0.
float decodeCurveParam(uint8_t param, uint8_t curveKind) {
    switch (curveKind) {
        case 3:
            return param == 0 ? -1.0f : static_cast<float>(param) * 8.0f / 255.0f;
        case 4:
            return static_cast<float>(param) / 255.0f;
        case 5:
        case 6:
        case 7:
            return param == 0 ? -1.0f : (param == 1 ? 1.0f : 0.0f);
        default:
            return static_cast<float>(param) * 8.0f / 255.0f;
    }
}

void EFT_GROUP_T::setDefaults() {
    std::memset(this, 0, sizeof(*this));
    // Copies three characters without the terminating zero, which would not fit in mMagic and
    // would land in mSize.
    std::memcpy(mMagic, "eft", 3);
    mSize = sizeof(EFT_GROUP_T);
    mScale = 1.0f;
    for (float& v : mIntensity) v = 1.0f;
}

// Clears the whole block first, so anything set earlier, mHash included, is lost; callers change
// single fields afterwards.
void EFT_TEXTURE_T::setDefaults(float distortion) {
    std::memset(this, 0, sizeof(*this));
    mSize[0] = mSize[1] = 1.0f;
    mAnmUFrame = 4;
    mAnmVFrame = 4;
    mAnmInterval = 1;
    mbAnmBlend = 1;
    mFBScale[0] = mFBScale[1] = 1.0f;
    mDistortion = distortion;
    mMaskFade = 20;
    mMaskOffset[3] = 63;
}

EftParamPtr allocateEftParam(size_t size) {
    // Raises small sizes to the 232-byte head, so head fields can be accessed whatever size was
    // asked for. calloc matches the std::free in EftParamFree, and a failed allocation gives an
    // empty pointer.
    if (size < sizeof(EFT_ELEMENT_T)) size = sizeof(EFT_ELEMENT_T);
    return EftParamPtr(static_cast<EFT_ELEMENT_T*>(std::calloc(1, size)));
}

EftParamPtr createEftParam(uint8_t kind) {
    const uint16_t size = eftParamSize(kind);
    if (size == 0) return nullptr;
    EftParamPtr param = allocateEftParam(size);
    if (!param) return nullptr;
    EFT_ELEMENT_T& head = *param;
    // Must come before the switch, whose cases replace timing, blend, texture hash or position for
    // some kinds.
    setHeadDefaults(head, size, kind);
    switch (kind) {
        case EFT_KIND_PARTICLE:
            setParticleDefaults(static_cast<EFT_PARTICLE_T&>(head));
            break;
        case EFT_KIND_SHINE:
            setShineDefaults(static_cast<EFT_SHINE_T&>(head));
            break;
        case EFT_KIND_RING:
            setRingDefaults(static_cast<EFT_RING_T&>(head));
            break;
        case EFT_KIND_ORB:
            setOrbDefaults(static_cast<EFT_ORB_T&>(head));
            break;
        case EFT_KIND_TORNADO:
            setTornadoDefaults(static_cast<EFT_TORNADO_T&>(head));
            break;
        case EFT_KIND_ZANPLU:
            setZanpluDefaults(static_cast<EFT_ZANPLU_T&>(head));
            break;
        case EFT_KIND_SPIRAL:
            // The emitter head is filled here because the spiral, elect and spark setters are
            // given only their own fields to write.
            setEmitter(static_cast<EFT_EMITTER_T&>(head), 7, 60, 1, 10, 10);
            setSpiralDefaults(static_cast<EFT_SPIRAL_T&>(head));
            break;
        case EFT_KIND_ELECT:
            setTiming(head, 0, 0, 0);
            setEmitter(static_cast<EFT_EMITTER_T&>(head), 2, 60, 1, 2, 2);
            setElectDefaults(static_cast<EFT_ELECT_T&>(head));
            break;
        case EFT_KIND_SPARK:
            setTiming(head, 0, 0, 0);
            setEmitter(static_cast<EFT_EMITTER_T&>(head), 16, 0, 16, 2, 4);
            setSparkDefaults(static_cast<EFT_SPARK_T&>(head));
            break;
        case EFT_KIND_RIPPLE:
            // Set after the head defaults, which clear the hash and set the blend to 3.
            head.mTexBase.mHash = 2;
            head.mBlend = 2;
            setTiming(head, 0, 60, 0);
            setRippleDefaults(static_cast<EFT_RIPPLE_T&>(head));
            break;
        case EFT_KIND_BLUR:
            head.mTexBase.mHash = 1;
            head.mBlend = 2;
            setBlurDefaults(static_cast<EFT_BLUR_T&>(head));
            break;
        case EFT_KIND_FXLINE:
            head.mBlend = 0;
            // The head defaults leave mPos at 0, so this kind sets its own x and y.
            head.mPos[0] = 0.5f;
            head.mPos[1] = 0.5f;
            setFxLineDefaults(static_cast<EFT_FXLINE_T&>(head));
            break;
        case EFT_KIND_ZANBBD:
            setZanbbdDefaults(static_cast<EFT_ZANBBD_T&>(head));
            break;
        default:
            break;
    }
    return param;
}

}  // namespace Vx
