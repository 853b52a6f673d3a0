#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "system/JsonGetters.h"

// The records of an effect file. The record form of a file is their little-endian memory
// image, so every layout here is fixed byte for byte (the static_asserts and the record tests
// hold them); padding is spelled out.

namespace Vx {

// Element kinds.
enum EEftKind : uint8_t {
    EFT_KIND_UNKNOWN = 0,
    EFT_KIND_PARTICLE = 1,
    EFT_KIND_SHINE = 2,
    EFT_KIND_RING = 3,
    EFT_KIND_ORB = 4,
    EFT_KIND_SPIRAL = 5,
    EFT_KIND_ELECT = 6,
    EFT_KIND_SPARK = 7,
    EFT_KIND_TORNADO = 8,
    EFT_KIND_RIPPLE = 9,
    EFT_KIND_BLUR = 10,
    EFT_KIND_FXLINE = 11,
    EFT_KIND_ZANBBD = 12,
    EFT_KIND_ZANPLU = 13,
    EFT_KIND_COUNT = 14,
};

extern const char* const EFT_KIND_NAMES[EFT_KIND_COUNT];
// The kind of a name, compared upper-cased; 0 for no match.
uint8_t eftKindFromName(const char* name);
// The record size of a kind; 0 outside 1-13.
uint16_t eftParamSize(uint8_t kind);

// Easing descriptors of the kind records. The float, small, vector and three-value ones are the
// JSON getters' records (start, end, curve kind, curve parameter byte).
using EFT_EASE_T = EASING_DESC_T;
using EFT_EASE_S16_T = EASING_DESC_S16_T;
using EFT_EASE_VEC3_T = EASING_DESC_VEC3_T;
using EFT_EASE3_T = EASING_DESC_SPREAD_T;
#pragma pack(push, 1)
// Three colours over a life, stored first, third, second like the three-value easing.
struct EFT_EASE_COLOR3_T {
    uint32_t mFirst;
    uint32_t mThird;
    uint32_t mSecond;
    uint8_t mKind;
    uint8_t mParam;
};
#pragma pack(pop)
static_assert(sizeof(EFT_EASE_COLOR3_T) == 14);

// The curve parameter of a parameter byte p for a curve kind: kind 3: -1 for 0, else p * 8/255;
// kind 4: p/255; kinds 5-7: -1 for 0, 1 for 1, else 0; other kinds p * 8/255.
float decodeCurveParam(uint8_t param, uint8_t curveKind);

// The group header, 36 bytes.
struct EFT_GROUP_T {
    char mMagic[3];
    uint8_t mSize;
    uint8_t mEffectNum;
    int8_t mHueOfs;
    uint8_t mReserved[2];
    int32_t mGroupId;
    uint32_t mCameraF;
    uint32_t mWatchF;
    float mScale;
    float mIntensity[3];

    // "eft", size 36, scale 1, intensity 1, the rest 0.
    void setDefaults();
};
static_assert(sizeof(EFT_GROUP_T) == 36);

// One texture block of an element, 56 bytes.
struct EFT_TEXTURE_T {
    uint32_t mHash;
    float mPos[2];
    float mSize[2];
    float mSpeed[2];
    int16_t mRot;
    uint8_t mAnmType;
    uint8_t mAnmUFrame;
    uint8_t mAnmVFrame;
    uint8_t mAnmInterval;
    uint8_t mbAnmBlend;  // flags stored as bytes: any value not 0 is set
    uint8_t mbAnmIntervalLife;
    float mFBScale[2];
    float mDistortion;
    uint8_t mMaskFade;
    uint8_t mMaskOffset[4];  // start and end (signed, /127), curve kind, curve parameter
    uint8_t mbRandomFlipU;
    uint8_t mbRandomFlipV;
    uint8_t mPad;

    void setDefaults(float distortion);
};
static_assert(sizeof(EFT_TEXTURE_T) == 56);

// Bits of mEftF.
constexpr uint32_t EFT_F_DISABLED = 0x01;
constexpr uint32_t EFT_F_RANDOM_ROTATION = 0x02;
constexpr uint32_t EFT_F_OWN_ROTATION = 0x04;
constexpr uint32_t EFT_F_POSITION_ONLY = 0x08;
constexpr uint32_t EFT_F_DEPTH_TEST = 0x10;
constexpr uint32_t EFT_F_NO_DEPTH_WRITE = 0x20;
constexpr uint32_t EFT_F_WORLD_OFFSET = 0x40;
constexpr uint32_t EFT_F_NO_GROUP_INTENSITY = 0x80;

// The common head of every element record, 232 bytes. Each kind's record derives from it and
// has its kind's size (eftParamSize); records are made by createEftParam only.
struct EFT_ELEMENT_T {
    uint16_t mSize;
    uint8_t mEftKind;
    uint8_t mReserved;
    uint32_t mEftF;
    EFT_TEXTURE_T mTexBase;
    EFT_TEXTURE_T mTexMask;
    EFT_TEXTURE_T mTexFlow;
    int16_t mDelay;
    int16_t mFadeIn;
    int16_t mLife;
    int16_t mFadeOut;
    float mFieldRate;
    uint8_t mBlend;
    uint8_t mCulling;
    int16_t mPri;
    float mIntensity[3];
    float mContrast;
    float mPos[3];
    float mRot[3];
};
static_assert(sizeof(EFT_ELEMENT_T) == 232);

// The emitter head that the four emitting kinds (1, 5, 6, 7) share, offsets 232-247.
struct EFT_EMITTER_T : EFT_ELEMENT_T {
    int16_t mPrimNum;
    int16_t mGenDelay;
    int16_t mGenLife;
    uint8_t mGenNum;
    uint8_t mGenInt[2];
    uint8_t mbInstancing;  // any value not 0 is set
    uint8_t mEmitterPad[2];
    float mClipDistance;
};
static_assert(sizeof(EFT_EMITTER_T) == 248);
// Whether a kind's record starts with the emitter head.
constexpr bool isEmitterKind(uint8_t kind) {
    return kind == EFT_KIND_PARTICLE || kind == EFT_KIND_SPIRAL || kind == EFT_KIND_ELECT || kind == EFT_KIND_SPARK;
}

// Kind 1, 484 bytes.
struct EFT_PARTICLE_T : EFT_EMITTER_T {
    struct EMITTER_T {
        uint8_t mGeomWay;  // mGeomType in the low 4 bits, mWay in the high 4 bits
        uint8_t mPad0[3];
        float mStartDist;
        uint8_t mGeometry[24];  // the shape's fields by mGeomType
        int16_t mMoveTime;
        uint8_t mPad1[2];
        EFT_EASE_T mSpd;
        uint8_t mPad2[2];
        float mYSpd;
        float mGrav;
        EFT_EASE_VEC3_T mRot;
        uint8_t mPad3[2];
        float mRotRange[2];
    };
    struct PARTICLE_T {
        int16_t mFadeIn[2];
        int16_t mLife[2];
        int16_t mFadeOut[2];
        uint8_t mPrimPolygon;  // mPrimType in the low 4 bits, mPolygon in the high 4 bits
        uint8_t mAlign;        // mHAlign in the low 4 bits, mVAlign in the high 4 bits
        uint8_t mPad0[2];
        EFT_EASE_COLOR3_T mRgba;
        uint8_t mPad1[2];
        uint8_t mHueRange;
        uint8_t mRgbaLoop;
        uint8_t mBlink;
        uint8_t mBlinkTime;
        EFT_EASE3_T mSpd;
        uint8_t mPad2[2];
        float mSpdRange;
        float mYSpd[2];
        float mGrav;
        EFT_EASE3_T mWidth;
        uint8_t mPad3[2];
        float mWidthRange;
        EFT_EASE3_T mHeight;
        uint8_t mPad4[2];
        float mHeightRange;
        EFT_EASE_S16_T mRot[3];
        int16_t mRotRange[3][2];
        uint8_t mPad5[2];
    };
    uint32_t mFlag;
    EMITTER_T mEmitter;
    PARTICLE_T mParticle;
};
static_assert(sizeof(EFT_PARTICLE_T::EMITTER_T) == 92 && sizeof(EFT_PARTICLE_T::PARTICLE_T) == 140);
static_assert(sizeof(EFT_PARTICLE_T) == 484);

// Kind 3, 400 bytes.
struct EFT_RING_T : EFT_ELEMENT_T {
    uint32_t mFlag;
    uint8_t mSegment;
    uint8_t mPad0[3];
    EFT_EASE_T mWidthI;
    uint8_t mPad1[2];
    EFT_EASE_T mWidthO;
    uint8_t mPad2[2];
    EFT_EASE_T mHeight;
    uint8_t mPad3[2];
    EFT_EASE_T mForward;
    uint8_t mPad4[2];
    EFT_EASE_VEC3_T mRoll;
    uint8_t mPad5[2];
    EFT_EASE_T mOvalU;
    uint8_t mPad6[2];
    EFT_EASE_T mOvalV;
    uint8_t mPad7[2];
    uint32_t mRgbaI[2];
    uint32_t mRgbaC[2];
    uint32_t mRgbaO[2];
    uint8_t mRgbaCurve;
    uint8_t mRgbaPower;
    int16_t mFillDeg;
    uint8_t mCrack;
    uint8_t mPad8[3];
    float mCenterRate;
    EFT_EASE_T mVShakeAmp;
    uint8_t mPad9[2];
    uint8_t mVShakeFreq;
    uint8_t mPad10[3];
    float mVShakeSpd;
    uint8_t mUvFlowCurve;
    uint8_t mUvFlowPower;
    uint8_t mPad11[2];
};
static_assert(sizeof(EFT_RING_T) == 400);

// Kind 2, 300 bytes: the kind's own fields from offset 232 (mAxis 236, mWidth 240, mOvalU 248,
// mOvalV 260, mRgbaI 272, mRgbaO 280, mRgbaCurve 288, mBlink 290, mDepthFadeDistance 294).
struct EFT_SHINE_T : EFT_ELEMENT_T {
    uint32_t mFlag;
    int8_t mAxis;
    uint8_t mSegment;
    uint8_t mPad0[2];
    float mWidth[2];
    EFT_EASE_T mOvalU;
    uint8_t mPad1[2];
    EFT_EASE_T mOvalV;
    uint8_t mPad2[2];
    uint32_t mRgbaI[2];
    uint32_t mRgbaO[2];
    uint8_t mRgbaCurve;
    uint8_t mRgbaPower;
    uint8_t mBlink;
    uint8_t mBlinkTime;
    uint8_t mBlinkRate;
    uint8_t mPad3;
    uint16_t mDepthFadeDistance;
    uint8_t mDepthFadeContrast;
    uint8_t mPad4[3];
};
static_assert(sizeof(EFT_SHINE_T) == 300);

// Kind 13, 284 bytes.
struct EFT_ZANPLU_T : EFT_ELEMENT_T {
    uint32_t mFlag;
    uint8_t mLocus;
    uint8_t mSegment;
    uint8_t mPad0[2];
    float mWidth;
    float mCentri;
    float mMove;
    uint32_t mColor[4][2];
};
static_assert(sizeof(EFT_ZANPLU_T) == 284);

// Records live in zeroed storage of their kind's size; this frees it.
struct EftParamFree {
    void operator()(EFT_ELEMENT_T* param) const { std::free(param); }
};
using EftParamPtr = std::unique_ptr<EFT_ELEMENT_T, EftParamFree>;

// A new record of a kind with its defaults (the default priority from the effect manager when
// it exists), or null for a kind outside 1-13.
EftParamPtr createEftParam(uint8_t kind);
// Zeroed storage of size bytes (at least the head) with nothing else written: for records of
// kinds this program does not make, such as a test's hand-made kind.
EftParamPtr allocateEftParam(size_t size);

}  // namespace Vx
