#pragma once
#include <cstddef>
#include <cstdint>

// The constant buffers of the game's model shaders as the programs read them: vec4 rows at
// binding = slot, so each member sits at its byte offset. Members named mUnused* are never
// written (a buffer mapped with discard leaves them undefined).
namespace Vx {

// Slot 0, once per draw: camera, lights, fog and shadow cascades.
struct cbScene {
    float mViewProjection[16];
    float mEye[4];  // w 0
    float mNear;
    float mFar;
    float mUnused88[2];
    float mAmbientSky[3];
    float mHemisphereAxis[3];
    float mAmbientGround[3];
    int32_t mDirectionalCount;
    int32_t mPointCount;
    float mUnused140;
    float mDirectionalColor[2][4];
    float mDirectionalDirection[2][4];  // w 1
    float mPointPosition[4][4];         // w 0
    float mPointColor[4][4];
    float mPointAttenuation[4][4];  // (max / (max - min), -1 / (max - min), 1, 0)
    float mCameraLightColor[4];
    float mCameraLightMin;
    float mCameraLightMax;
    float mUnused424[2];
    float mRimDirection[3];
    float mUnused444;
    float mRimColor[4];
    float mDistanceFogColor[2][4];
    float mHeightFogColor[4];
    float mDistanceFogFactor[4];
    float mHeightFogFactor[2];
    float mUnused536;
    float mShadowMapSize;
    float mShadowDepthColumn[4];
    struct CASCADE_T {
        float mTextureMatrix[16];
        float mBlend[4];
    } mCascades[4];
    float mOffsets2x2[4][4];  // (u, v, 0, 0)
    float mOffsets3x3[9][4];
};
static_assert(sizeof(cbScene) == 1088);
static_assert(offsetof(cbScene, mDirectionalCount) == 132 && offsetof(cbScene, mRimDirection) == 432);
static_assert(offsetof(cbScene, mShadowMapSize) == 540 && offsetof(cbScene, mCascades) == 560);
static_assert(offsetof(cbScene, mOffsets2x2) == 880 && offsetof(cbScene, mOffsets3x3) == 944);

// Slot 1 of the half-Lambert family and the toon shaders.
struct cbLambert {
    float mWorld[16];
    float mColor[4];
    float mScroll[2];
    float mAlpha;
    float mReceiveShadow;
    float mVector1[4];
    float mVector2[4];
    float mScalar1;  // at least 0.0001
    float mScalar2;
    float mScalar3;
    float mUnused140;
};
static_assert(sizeof(cbLambert) == 144);

// Second buffers, slot 2.
struct cbToonParam {
    float mParam[2];
    float mUnused[2];
};
struct cbDetail {
    float mParam[3];
    float mUnused;
};
struct cbWind {
    float mSway[4];  // -d dx, -d dz, -c dx, -c dz
    float mWave[4];  // 40 p1, 2 d p2, d p3, t / fps
};
struct cbFlag {
    float mValues[11];
    float mUnused;
};
struct cbFresnelAlpha {
    float mValues[6];
    float mUnused[2];
};
static_assert(sizeof(cbToonParam) == 16 && sizeof(cbDetail) == 16 && sizeof(cbWind) == 32);
static_assert(sizeof(cbFlag) == 48 && sizeof(cbFresnelAlpha) == 32);

// Main buffers of the unlit shaders.
struct cbConstantFog {
    float mWorld[16];
    float mColor[4];  // alpha times the model's
    float mScroll[2];
    float mUnused[2];
};
struct cbConstantBandingDither {
    float mWorld[16];
    float mColor[4];
    float mScroll[2];
    float mRandom;
    float mStrength;
};
struct cbConstantDepthFade {
    float mWorld[16];
    float mDepth[4];  // 1 / P32, -P22 / P32, 1 / p0, p1
    float mParam[4];  // p2 - p5
    float mColor[4];
    float mScroll[2];
    float mUnused[2];
};
struct cbConstantHeight {
    float mWorld[16];
    float mColor[4];
    float mScroll[2];
    float mRange[2];  // p0, p1
    float mFlow[2];
    float mScale[2];  // p4, p5
};
struct cbConstantUvDistortion {
    float mWorld[16];
    float mColor[4];
    float mScroll[2];
    float mFlow[2];
    float mScale[2];     // p4, p5
    float mStrength[2];  // p0, p1
};
struct cbAlphaCrunch {
    float mWorld[16];
    float mColor[4];
    float mScroll[2];
    float mParam[3];
    float mUnused[3];
};
struct cbOutline {
    float mWorld[16];
    float mColor[4];
    float mFirst[2];
    float mSecond[2];
    float mAlpha;  // cMS_OutlineVC only
    float mUnused[3];
};
struct cbMagma {
    float mWorld[16];
    float mDepth[4];
    float mDepthColor[4];  // p22, p23, p24, 1
    float mColor[4];
    float mScroll[2];
    float mParam[18];  // p0, p1, flow (2), p4, p5, p8 - p15, p16, 1 / p17, p18, 1 / p19
    float mTime;
    float mFrameParity;
    float mUnused[2];
};
struct cbDepthWindFlag {
    float mLightViewProjection[16];
    float mWorld[16];
    float mScroll;
    float mUnused[3];
};
struct cbDebug {
    float mWorld[16];
    float mMask[4];
    float mScroll[2];
    float mUnused[2];
};
static_assert(sizeof(cbConstantFog) == 96 && sizeof(cbConstantBandingDither) == 96);
static_assert(sizeof(cbConstantDepthFade) == 128 && sizeof(cbConstantHeight) == 112);
static_assert(sizeof(cbConstantUvDistortion) == 112 && sizeof(cbAlphaCrunch) == 112 &&
              sizeof(cbOutline) == 112);
static_assert(sizeof(cbMagma) == 208 && offsetof(cbMagma, mTime) == 192);
static_assert(sizeof(cbDepthWindFlag) == 144 && sizeof(cbDebug) == 96);

}  // namespace Vx
