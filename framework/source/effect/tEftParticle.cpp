#include "effect/tEftParticle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "effect/cEftGroup.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/Color.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace Vx {

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr uint64_t kParticlesPerJob = 64;
constexpr size_t kPrefetchAhead = 8;
// The device's standard formats of the plain (position, colour) and textured (and UV) paths,
// and the 2D layout of the mask/flow vertex.
constexpr int32_t kPlainFormat = Zarnik::VF_COLOR;
constexpr int32_t kTexturedFormat = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;
constexpr int32_t kMaskFlowLayout = 6;

float spread(float value, float range) {
    if (std::fabs(range) < kEpsilon) return value;
    const float amount = std::fabs(value * range);
    return value + randomFloat(-amount, amount);
}

Vec3 axis(const Vec4& row) {
    return {row.x, row.y, row.z};
}

float groupScale(const cEftGroup* group) {
    return group ? group->mHeader.mScale : 1.0f;
}

uint32_t lerpPacked(uint32_t from, uint32_t to, float t) {
    Color out;
    lerpColor(Color(from), out, Color(to), t);
    return out.value;
}

uint32_t shiftHue(uint32_t color, int32_t shift) {
    if (shift == 0) return color;
    Color hsv = rgbToHsv(Color(color));
    // The hue is the byte in red's place.
    hsv.setR(static_cast<uint8_t>(hsv.r() + shift));
    return hsvToRgb(hsv).value;
}

// Streaming stores: the bytes go to memory rather than into this core's cache. Used for what
// this core writes and other cores read next (the draw records, the queued vertices): a cached
// line would have to be taken back from the reading core by the next write, which on machines
// with slow transfers between cores costs more than the work itself. to is 16-byte aligned and
// bytes a multiple of 16; finishStreaming orders the stores before whatever publishes them.
void streamBytes(void* to, const void* from, size_t bytes) {
#if defined(__SSE2__)
    auto* out = static_cast<__m128i*>(to);
    const auto* in = static_cast<const __m128i*>(from);
    for (size_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
#else
    std::memcpy(to, from, bytes);
#endif
}

void finishStreaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Whether jobs run on other threads than the main one, so that what one writes another reads.
bool jobsSpread(const sTask* tasks) {
    return tasks && tasks->getJobThreadCount() > 0 && !tasks->isSingleTask();
}

// The most bytes one particle's vertices take (four of the 44-byte formats).
constexpr size_t kMaxParticleBytes = 176;

}  // namespace

// ---- instance

cEftParticleIns::cEftParticleIns(tEftParticle* element, cEftGroup* group) : cEftInsBase(element, group) {
    const EFT_PARTICLE_T& p = *element->getParticleParam();
    const EFT_PARTICLE_T::EMITTER_T& e = p.mEmitter;
    const float moveTime = static_cast<float>(e.mMoveTime);
    mSpeed.play(iEasing::Normal, moveTime, e.mSpd.mMode, decodeCurveParam(e.mSpd.mKind, e.mSpd.mMode), e.mSpd.mStart,
                e.mSpd.mEnd, false);
    mYSpeed = e.mYSpd;
    Vec3 from(e.mRot.mStart[0], e.mRot.mStart[1], e.mRot.mStart[2]);
    Vec3 to(e.mRot.mEnd[0], e.mRot.mEnd[1], e.mRot.mEnd[2]);
    from = Vec3(spread(from.x, e.mRotRange[0]), spread(from.y, e.mRotRange[0]), spread(from.z, e.mRotRange[0]));
    to = Vec3(spread(to.x, e.mRotRange[1]), spread(to.y, e.mRotRange[1]), spread(to.z, e.mRotRange[1]));
    if ((p.mFlag & EFT_PARTICLE_F_ROT_RELATIVE) != 0) to = to + from;
    mRotation.play(iEasing::Normal, moveTime, e.mRot.mMode, decodeCurveParam(e.mRot.mKind, e.mRot.mMode), from, to,
                   false);
}

bool cEftParticleIns::isAttached() const {
    if (!mpGroup) return false;
    return mPhase <= STATE_EMIT || mpGroup->isAttachmentBound();
}

void cEftParticleIns::updateMatrix() {
    if (!mpGroup) return;
    tEftBase::computeMatrix(mpElement, mPlacement, mpGroup->getAttachment(), mPlaced);
    mMatrix = mPlacement;
    if (!mbStarted) {
        mStartMatrix = mMatrix;
        mbStarted = true;
    }
    const auto* element = static_cast<tEftParticle*>(mpElement);
    const EFT_PARTICLE_T& p = *element->getParticleParam();
    const float d = mpElement->getDeltaTime();
    mSpeed.update(d);
    const float v = mSpeed.mCurrent;
    if (std::fabs(v) >= kEpsilon) {
        const Vec3 forward = axis(mMatrix.r2);
        mTravel = mTravel + forward * (v * d) + Vec3(0.0f, mYSpeed * d, 0.0f);
        mYSpeed += p.mEmitter.mGrav * d;
        mMatrix.r3 = mMatrix.r3 + Vec4(mTravel.x, mTravel.y, mTravel.z, 0.0f);
    }
    if ((p.mFlag & EFT_PARTICLE_F_FACE_CAMERA) != 0) {
        if (const tCamera* camera = tEftBase::getDrawingCamera(mpGroup)) {
            // The camera's axes, as its world matrix holds them, for the kept frame and this one.
            const Matrix& eye = camera->getWorldMatrix();
            mStartMatrix.r0 = mMatrix.r0 = eye.r0;
            mStartMatrix.r1 = mMatrix.r1 = eye.r1;
            mStartMatrix.r2 = mMatrix.r2 = eye.r2;
        }
    }
    mRotation.update(d);
    const Vec3 r = mRotation.mCurrent;
    if (Vec3::lengthSq(r) >= kEpsilon) {
        const Vec4 t = mMatrix.r3;
        mMatrix = mStartMatrix;
        mMatrix.r3 = t;
        mMatrix.rotatePitchYaw(r);
    }
}

// ---- particle

void cEftParticlePrim::playLife(LIFE_EASE_T& ease, float from, float to) {
    ease.mStart = from;
    ease.mEnd = to;
    ease.mCurrent = from;
}

float cEftParticlePrim::threePoint(float start, float middle, float end, float t) {
    if (t < 0.5f) return start + (middle - start) * (2.0f * t);
    return middle + (end - middle) * (2.0f * t - 1.0f);
}

void cEftParticlePrim::initLife() {
    const EFT_PARTICLE_T::PARTICLE_T& q = static_cast<tEftParticle*>(mpElement)->getParticleParam()->mParticle;
    auto pick = [](const int16_t (&range)[2]) {
        return static_cast<int16_t>(randomInt(std::min(range[0], range[1]), std::max(range[0], range[1])));
    };
    mBeginLength = pick(q.mFadeIn);
    mLoopLength = pick(q.mLife);
    mFadeLength = pick(q.mFadeOut);
    mLength = static_cast<int16_t>(mBeginLength + mLoopLength + mFadeLength);
}

bool cEftParticlePrim::spawn(cEftInsBase* instance) {
    if (!cEftPrimBase::spawn(instance)) return false;
    auto* element = static_cast<tEftParticle*>(mpElement);
    const EFT_PARTICLE_T& p = *element->getParticleParam();
    const EFT_PARTICLE_T::PARTICLE_T& q = p.mParticle;
    const float scale = groupScale(instance->mpGroup);

    mColors[0] = q.mRgba.mFirst;
    mColors[1] = q.mRgba.mSecond;
    mColors[2] = q.mRgba.mThird;
    if (q.mHueRange > 0) {
        const int32_t shift = randomInt(-q.mHueRange, q.mHueRange);
        for (uint32_t& c : mColors) c = shiftHue(c, shift);
    }
    mColor = mColors[0];
    const uint8_t blink = static_cast<uint8_t>(q.mBlink & 0x0F);
    if (blink == 1 || blink == 2) {
        mBlink.play(blink == 1 ? iEasing::Loop : iEasing::Repeat, static_cast<float>(q.mBlinkTime), 0, 2.0f, 0.0f,
                    1.0f, true);
    } else {
        mBlink.setValue(1.0f);
    }

    float s0 = spread(q.mSpd.mFirst, q.mSpdRange);
    float s1 = spread(q.mSpd.mThird, q.mSpdRange);
    s1 = (p.mFlag & EFT_PARTICLE_F_SPEED_ADD) != 0 ? (s0 + s1) * scale : s1 * scale;
    s0 *= scale;
    playLife(mSpeed, s0, s1);
    mYSpeed = randomFloat(std::min(q.mYSpd[0], q.mYSpd[1]), std::max(q.mYSpd[0], q.mYSpd[1])) * scale;

    auto threeValues = [&](const EFT_EASE3_T& ease, float range, bool cumulative, float (&out)[3]) {
        out[0] = spread(ease.mFirst, range);
        out[1] = spread(ease.mSecond, range);
        out[2] = spread(ease.mThird, range);
        if (cumulative) {
            out[1] += out[0];
            out[2] += out[1];
        }
        for (float& v : out) v *= scale;
    };
    threeValues(q.mWidth, q.mWidthRange, (p.mFlag & EFT_PARTICLE_F_WIDTH_ADD) != 0, mWidths);
    if ((p.mFlag & EFT_PARTICLE_F_SQUARE) != 0) {
        std::copy(std::begin(mWidths), std::end(mWidths), mHeights);
    } else {
        threeValues(q.mHeight, q.mHeightRange, (p.mFlag & EFT_PARTICLE_F_HEIGHT_ADD) != 0, mHeights);
    }
    mWidth = mWidths[0];
    mHeight = mHeights[0];

    mbLocal = element->isLocalSpace();
    const Matrix frame = mbLocal ? Matrix::identity : instance->mMatrix;
    mPos = Vec3();
    mDir = Vec3(0.0f, 0.0f, 1.0f);
    if (cVxEftPGeometry* shape = element->getGeometry()) shape->generate(mPos, mDir, frame);
    mSide = Vec3::normalize(Vec3::cross(mDir, std::fabs(mDir.x) <= 0.9f ? Vec3(1.0f, 0.0f, 0.0f)
                                                                         : Vec3(0.0f, 0.0f, 1.0f)));
    if (!mbLocal) mPos = mPos + instance->getPosition();
    if (std::fabs(p.mEmitter.mStartDist) >= kEpsilon) mPos = mPos + mDir * (p.mEmitter.mStartDist * scale);

    static constexpr uint32_t kRelative[3] = {EFT_PARTICLE_F_ROTX_RELATIVE, EFT_PARTICLE_F_ROTY_RELATIVE,
                                              EFT_PARTICLE_F_ROTZ_RELATIVE};
    for (int i = 0; i < 3; ++i) {
        const EFT_EASE_S16_T& rot = q.mRot[i];
        float from = rot.mStart;
        float to = rot.mEnd;
        if (q.mRotRange[i][0] != 0) from += static_cast<float>(randomInt(-std::abs(q.mRotRange[i][0]), std::abs(q.mRotRange[i][0])));
        if (q.mRotRange[i][1] != 0) to += static_cast<float>(randomInt(-std::abs(q.mRotRange[i][1]), std::abs(q.mRotRange[i][1])));
        if ((p.mFlag & kRelative[i]) != 0) to += from;
        playLife(mRot[i], from, to);
    }
    if ((p.mFlag & EFT_PARTICLE_F_WANDER) != 0) {
        mWanderTarget = mDir;
        mWanderTime = randomFloat(15.0f, 60.0f);
    }
    return true;
}

void cEftParticlePrim::update() {
    if (!isAlive()) return;
    auto* element = static_cast<tEftParticle*>(mpElement);
    // Live particles mostly follow pool order: the lines an update touches of the particle a
    // few places on are asked for now, so they arrive (often from another core's cache, where
    // the last frame left them) while this one is worked on.
    const size_t index = static_cast<size_t>(this - element->mPool.data());
    if (index + kPrefetchAhead < element->mPool.size()) {
        const cEftParticlePrim& ahead = element->mPool[index + kPrefetchAhead];
        __builtin_prefetch(&ahead, 1);
        __builtin_prefetch(&ahead.mSpeed, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&ahead.mSpeed) + 64, 1);
    }
    const EFT_PARTICLE_T& p = *element->getParticleParam();
    const EFT_PARTICLE_T::PARTICLE_T& q = p.mParticle;
    const float d = mpElement->getFrameDelta();
    const float length = static_cast<float>(std::max<int16_t>(mLength, 1));
    // The records mostly share one curve between width, height and colour: the eased
    // progress is worked out once per distinct curve.
    auto progress = [&](const tEftParticle::CURVE_T& curve) {
        return cEasing<float>::calcValue(length, mTime, curve.mKind, curve.mParam, 0.0f, 1.0f);
    };

    // A pass takes its value at the clock before this frame's step, and its end once the
    // step takes the clock past the life (as an easing's update does); from equal ends it
    // never moves. The clock only grows, so an ended pass stays at its end.
    const float life = static_cast<float>(std::max<int16_t>(mLength, 0));
    const bool ended = mTotalTime + d > life;
    auto ease = [&](LIFE_EASE_T& pass, const tEftParticle::CURVE_T& curve) {
        if (pass.mStart == pass.mEnd) return;
        pass.mCurrent = ended ? pass.mEnd
                              : cEasing<float>::calcValue(life, mTotalTime, curve.mKind, curve.mParam,
                                                          pass.mStart, pass.mEnd);
    };
    ease(mSpeed, element->mSpeedCurve);
    const float widthT = progress(element->mWidthCurve);
    mWidth = threePoint(mWidths[0], mWidths[1], mWidths[2], widthT);
    if ((p.mFlag & EFT_PARTICLE_F_WIDTH_SPEED) != 0) mWidth *= mSpeed.mCurrent;
    if ((p.mFlag & EFT_PARTICLE_F_SQUARE) != 0) {
        mHeight = mWidth;
    } else {
        const float heightT =
            element->mHeightCurve == element->mWidthCurve ? widthT : progress(element->mHeightCurve);
        mHeight = threePoint(mHeights[0], mHeights[1], mHeights[2], heightT);
    }
    const uint8_t blink = static_cast<uint8_t>(q.mBlink & 0x0F);
    if (blink == 3) {
        const float k = randomFloat(0.0f, 1.0f);
        mWidth *= k;
        mHeight *= k;
    } else if (blink == 1 || blink == 2) {
        mBlink.update(d);
        mWidth *= mBlink.mCurrent;
        mHeight *= mBlink.mCurrent;
    }

    float colorT;
    if (q.mRgbaLoop == 0) {
        colorT = element->mColorCurve == element->mWidthCurve ? widthT : progress(element->mColorCurve);
    } else {
        float u = 2.0f * mTime / static_cast<float>(q.mRgbaLoop);
        u = std::fmod(u, 2.0f);
        if (u < 0.0f) u += 2.0f;
        colorT = u < 1.0f ? u : 2.0f - u;
    }
    mColor = colorT < 0.5f ? lerpPacked(mColors[0], mColors[1], 2.0f * colorT)
                           : lerpPacked(mColors[1], mColors[2], 2.0f * colorT - 1.0f);

    mPos = mPos + mDir * (d * mSpeed.mCurrent);
    if (const sEffect* effect = sEffect::get(); effect && effect->addParticleForce) {
        Vec3 shift;
        effect->addParticleForce(shift, mpElement, mTime);
        mPos = mPos + shift;
    }
    for (int i = 0; i < 3; ++i) ease(mRot[i], element->mRotCurves[i]);
    if ((p.mFlag & EFT_PARTICLE_F_WANDER) != 0) {
        mDir = Vec3::slerp(mDir, mWanderTarget, d * 0.1f);
        mWanderTime -= d;
        if (mWanderTime <= 0.0f) {
            const float a = randomFloat(-180.0f, 180.0f) * 0.017453292f;
            const float b = randomFloat(-75.0f, 75.0f) * 0.017453292f;
            const Vec3 local(std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b), std::cos(b));
            mWanderTarget = Vec3::normalize(Vec3::transformNormal(local, Matrix::fromDirection(AxisZ, mDir)));
            mWanderTime = randomFloat(10.0f, 30.0f);
        }
    }
    if (std::fabs(mYSpeed) >= kEpsilon || std::fabs(q.mGrav) >= kEpsilon) {
        mPos.y += mYSpeed * d;
        mYSpeed += q.mGrav * d;
    }
    cEftPrimBase::update();
    if (isAlive()) {
        const DRAW_T record = drawRecord();
        if (element->mbStreamRecords) {
            streamBytes(&element->mDrawRecords[index], &record, sizeof(DRAW_T));
        } else {
            element->mDrawRecords[index] = record;
        }
    }
}

cEftParticlePrim::DRAW_T cEftParticlePrim::drawRecord() const {
    DRAW_T out;
    const Matrix* local = (mbLocal && mpIns) ? &mpIns->mMatrix : nullptr;
    out.mCenter = local ? Vec3::transform(mPos, *local) : mPos;
    // Only the quads that lie along the direction (facing 1) or across it (3) use it and the
    // side axis.
    const uint8_t facing = static_cast<uint8_t>(
        static_cast<const tEftParticle*>(mpElement)->getParticleParam()->mParticle.mPrimPolygon >> 4);
    if (facing == 1 || facing == 3) out.mDir = local ? Vec3::transformNormal(mDir, *local) : mDir;
    if (facing == 3) out.mSide = local ? Vec3::transformNormal(mSide, *local) : mSide;
    out.mWidth = mWidth;
    out.mHeight = mHeight;
    out.mColor = mColor;
    for (int i = 0; i < 3; ++i) out.mRot[i] = mRot[i].mCurrent;
    out.mAlpha =
        static_cast<uint8_t>(std::clamp(static_cast<float>(mColor >> 24) * mPhaseRate, 0.0f, 255.0f));
    return out;
}

// ---- element

uint32_t tEftParticle::verticesPerPrim(uint8_t primType) {
    return primType <= 3 ? primType + 1u : 0u;
}

tEftParticle::tEftParticle(const EFT_PARTICLE_T* param, cEftGroup* group) : tEftEmitBase(param, group), mpParam(param) {
    // Shape types 6-15 make no shape, and such an element emits nothing.
    mpGeometry.reset(cVxEftPGeometry::create(static_cast<uint8_t>(param->mEmitter.mGeomWay & 0x0F), this));
    const size_t count = param->mPrimNum > 0 ? static_cast<size_t>(param->mPrimNum) : 0;
    mPool.resize(count);
    mDrawRecords.resize(count);
    for (size_t i = 0; i < count; ++i) {
        mPool[i].mIndex = static_cast<uint16_t>(i);
        mPool[i].bind(this);
    }
    const EFT_PARTICLE_T::PARTICLE_T& q = param->mParticle;
    mWidthCurve = {q.mWidth.mMode, decodeCurveParam(q.mWidth.mKind, q.mWidth.mMode)};
    mHeightCurve = {q.mHeight.mMode, decodeCurveParam(q.mHeight.mKind, q.mHeight.mMode)};
    mColorCurve = {q.mRgba.mKind, decodeCurveParam(q.mRgba.mParam, q.mRgba.mKind)};
    mSpeedCurve = {q.mSpd.mMode, decodeCurveParam(q.mSpd.mKind, q.mSpd.mMode)};
    for (int i = 0; i < 3; ++i)
        mRotCurves[i] = {q.mRot[i].mMode, decodeCurveParam(q.mRot[i].mKind, q.mRot[i].mMode)};
    // A pass has at most one run per 64 particles.
    mDirectPass.mpElement = this;
    mDirectPass.mDrawn.reserve(count / kParticlesPerJob + 1);
    mQueuedPass.mpElement = this;
    mQueuedPass.mDrawn.reserve(count / kParticlesPerJob + 1);
    mVertexCount = static_cast<uint32_t>(count) * verticesPerPrim(getPrimType());
}

tEftParticle::~tEftParticle() {
    // Tasks are deleted on the main thread, which alone touches the queue.
    std::erase(sQueued, this);
}

cEftInsBase* tEftParticle::createInstance(cEftGroup* group) {
    return new cEftParticleIns(this, group);
}

int32_t tEftParticle::getMaxDuration() const {
    if (mpParam->mGenLife < 0) return -1;
    const EFT_PARTICLE_T::PARTICLE_T& q = mpParam->mParticle;
    return mpParam->mGenLife + std::max(q.mFadeIn[0], q.mFadeIn[1]) + std::max(q.mLife[0], q.mLife[1]) +
           std::max(q.mFadeOut[0], q.mFadeOut[1]);
}

bool tEftParticle::isLocalSpace() const {
    const cEftGroup* group = getGroup();
    return (mpParam->mFlag & EFT_PARTICLE_F_LOCAL) != 0 && group && group->isAttachmentBound();
}

void tEftParticle::updateA() {
    mbEmitted = false;
    // The particles move: vertices queued in the last draw phase no longer stand. Its jobs,
    // when they never ran, were dropped with the scheduler's job array at this phase's start.
    mbQueued = false;
    mbQueuedPending = false;
    // The records are read by vertex jobs on other cores when there are such.
    mbStreamRecords = jobsSpread(sTask::get());
    tEftEmitBase::updateA();
    // Streamed records are ordered by a fence; the end of this job then publishes them.
    if (mbStreamRecords) finishStreaming();
}

void tEftParticle::updateB() {
    tEftEmitBase::updateB();
    if (isHidden()) return;
    if (sEffect* effect = sEffect::get()) {
        effect->mDrawnParticleCount.fetch_add(static_cast<uint32_t>(getLiveCount()), std::memory_order_relaxed);
    }
}

bool tEftParticle::emitGeneration(cEftInsBase* instance) {
    if (!tEftEmitBase::emitGeneration(instance) || !mpGeometry) return false;
    for (uint32_t i = 0; i < mpParam->mGenNum; ++i) {
        if (!spawnOne(instance)) break;
        mbEmitted = true;
    }
    return true;
}

void tEftParticle::toWorld() {
    if ((mpParam->mFlag & EFT_PARTICLE_F_LOCAL) == 0) return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (cEftPrimBase* base : mLive) {
        auto* prim = static_cast<cEftParticlePrim*>(base);
        if (!prim->mbLocal || !prim->mpIns) continue;
        prim->mPos = Vec3::transform(prim->mPos, prim->mpIns->mMatrix);
        prim->mDir = Vec3::transformNormal(prim->mDir, prim->mpIns->mMatrix);
        prim->mSide = Vec3::transformNormal(prim->mSide, prim->mpIns->mMatrix);
        prim->mbLocal = false;
    }
    mbPrimsAsUpdated = false;
}

uint32_t tEftParticle::vertexBytes(EPath path) {
    switch (path) {
    case PATH_PLAIN:
        return 16;
    case PATH_TEXTURED:
        return 24;
    case PATH_MASK_FLOW:
        return sizeof(nGraphics::VtxMaskVertexFlow);
    default:
        return sizeof(nEffect::VTX_PARTICLETEXANM_T);
    }
}

tEftParticle::EPath tEftParticle::choosePath(const EFT_ELEMENT_T& param) {
    if (param.mTexMask.mHash != 0 || param.mTexFlow.mHash != 0) return PATH_MASK_FLOW;
    if (param.mTexBase.mHash == 0) return PATH_PLAIN;
    if (param.mTexBase.mAnmType != 0 && param.mTexBase.mbAnmBlend != 0) return PATH_FRAME_BLEND;
    return PATH_TEXTURED;
}

tEftParticle::CB_PARTICLE_TEXANM_T tEftParticle::particleConstants(const Matrix& view, const EFT_ELEMENT_T& param) {
    CB_PARTICLE_TEXANM_T out{};
    view.storeFloats(out.mView);
    for (int i = 0; i < 3; ++i) out.mIntensity[i] = param.mIntensity[i];
    out.mContrast = param.mContrast;
    return out;
}

tEftParticle::VIEW_T tEftParticle::currentView() {
    VIEW_T view;
    const sCamera* cameras = sCamera::get();
    if (!cameras) return view;
    const tCamera* camera = cameras->getActiveCamera();
    if (!camera) camera = cameras->findCamera(0);
    return viewOf(camera);
}

uint32_t tEftParticle::writeVertices(nEffect::VTX_PARTICLETEXANM_T* out, const VIEW_T& view) {
    return writeVertices(static_cast<void*>(out), PATH_FRAME_BLEND, view);
}

uint32_t tEftParticle::writeVertices(void* out, EPath path, const VIEW_T& view) {
    const uint32_t perPrim = verticesPerPrim(getPrimType());
    if (perPrim == 0 || !out) return 0;
    // Jobs still queued by the draw phase use the same particles: they run first.
    if (mbQueuedPending) runQueuedVertices();
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    WRITE_PASS_T& pass = mDirectPass;
    pass.mpOut = static_cast<uint8_t*>(out);
    pass.mbStream = false;
    pass.mPath = path;
    pass.mView = view;
    queuePass(pass, true);
    const uint32_t drawn = gatherPass(pass, pass.mpOut);
    pass.mpOut = nullptr;
    return drawn;
}

bool tEftParticle::isDrawn(const cEftParticlePrim::DRAW_T& record) {
    return record.mWidth * record.mWidth + record.mHeight * record.mHeight >= kEpsilon && record.mAlpha != 0;
}

void tEftParticle::queuePass(WRITE_PASS_T& pass, bool run) {
    const uint64_t count = mLive.size();
    pass.mDrawn.clear();
    pass.mRunLength = 0;
    if (count == 0) return;
    sTask* tasks = sTask::get();
    if (!tasks || !tasks->isMainThread() || (run && count <= kParticlesPerJob)) {
        pass.mRunLength = count;
        pass.mDrawn.push_back(0);
        writeJob(&pass, 0, count);
        return;
    }
    // One run per thread (at least 64 particles each): fewer, larger jobs cost less to hand out.
    const uint64_t threads = tasks->getJobThreadCount() + 1u;
    const uint64_t length = std::max(kParticlesPerJob, (count + threads - 1) / threads);
    pass.mRunLength = length;
    pass.mDrawn.resize((count + length - 1) / length, 0);
    for (uint64_t begin = 0; begin < count; begin += length) {
        tasks->addJob(&pass, &tEftParticle::writeJob, begin, std::min(count, begin + length));
    }
    if (run) tasks->runJobs(false);
}

void tEftParticle::writeJob(void* object, uint64_t begin, uint64_t end) {
    auto* pass = static_cast<WRITE_PASS_T*>(object);
    const tEftParticle* self = pass->mpElement;
    const uint64_t stride =
        static_cast<uint64_t>(verticesPerPrim(self->getPrimType())) * vertexBytes(pass->mPath);
    // The live list stands while the pass's jobs run: its writers wait for the element's lock.
    const std::vector<cEftPrimBase*>& live = self->mLive;
    end = std::min<uint64_t>(end, live.size());
    uint8_t* out = pass->mpOut + begin * stride;
    // The records stand unless something edited the particles since their update; the
    // particles are read instead then.
    const bool asUpdated = self->mbPrimsAsUpdated;
    // Vertices another core copies out are streamed, whole 16-byte blocks to aligned places.
    const bool stream = pass->mbStream && stride % 16 == 0 && stride <= kMaxParticleBytes &&
                        reinterpret_cast<uintptr_t>(out) % 16 == 0;
    const cEftParticlePrim* pool = self->mPool.data();
    uint32_t drawn = 0;
    for (uint64_t i = begin; i < end; ++i) {
        const auto* prim = static_cast<const cEftParticlePrim*>(live[i]);
        cEftParticlePrim::DRAW_T now;
        const cEftParticlePrim::DRAW_T* record = &now;
        if (asUpdated) {
            record = &self->mDrawRecords[static_cast<size_t>(prim - pool)];
        } else {
            if (!prim->isAlive()) continue;
            now = prim->drawRecord();
        }
        if (!isDrawn(*record)) continue;
        if (stream) {
            alignas(16) uint8_t vertices[kMaxParticleBytes];
            self->writeOne(*record, *prim, vertices, pass->mPath, pass->mView);
            streamBytes(out + drawn * stride, vertices, stride);
        } else {
            self->writeOne(*record, *prim, out + drawn * stride, pass->mPath, pass->mView);
        }
        ++drawn;
    }
    if (stream) finishStreaming();
    pass->mDrawn[begin / pass->mRunLength] = drawn;
}

uint32_t tEftParticle::gatherPass(const WRITE_PASS_T& pass, uint8_t* out) const {
    const uint64_t stride = static_cast<uint64_t>(verticesPerPrim(getPrimType())) * vertexBytes(pass.mPath);
    uint64_t total = 0;
    for (size_t run = 0; run < pass.mDrawn.size(); ++run) {
        const uint64_t begin = run * pass.mRunLength;
        const uint32_t drawn = pass.mDrawn[run];
        // Runs only move down, so an overlapping move within one output is safe.
        if (drawn != 0 && (out != pass.mpOut || begin != total)) {
            std::memmove(out + total * stride, pass.mpOut + begin * stride, drawn * stride);
        }
        total += drawn;
    }
    return static_cast<uint32_t>(total);
}

tEftParticle::VIEW_T tEftParticle::viewOf(const tCamera* camera) {
    VIEW_T view;
    if (!camera) return view;
    const Matrix& eye = camera->getWorldMatrix();
    view.mRight = axis(eye.r0);
    view.mUp = axis(eye.r1);
    view.mDirection = axis(eye.r2);
    return view;
}

void tEftParticle::dropStaleQueue(const sTask& tasks) {
    // The jobs left the array without runQueuedVertices: dropped by a new frame's phase A, or
    // run by another batch without the owners' locks. What they wrote is not trusted; the
    // elements write their vertices directly instead.
    if (sQueued.empty() || tasks.getJobCount() >= sQueuedJobsEnd) return;
    for (tEftParticle* element : sQueued) {
        element->mbQueued = false;
        element->mbQueuedPending = false;
    }
    sQueued.clear();
    sQueuedJobsEnd = 0;
}

bool tEftParticle::queueVertices(const VIEW_T& view) {
    sTask* tasks = sTask::get();
    if (verticesPerPrim(getPrimType()) == 0 || mVertexCount == 0 || !tasks || !tasks->isMainThread()) {
        return false;
    }
    dropStaleQueue(*tasks);
    // Jobs of an earlier queue in this frame go first: they share the pass.
    if (mbQueuedPending) runQueuedVertices();
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const EPath path = choosePath(*mpParam);
    const size_t bytes = static_cast<size_t>(mVertexCount) * vertexBytes(path);
    if (mQueuedVertices.size() != bytes) mQueuedVertices.resize(bytes);
    WRITE_PASS_T& pass = mQueuedPass;
    pass.mpOut = mQueuedVertices.data();
    pass.mbStream = jobsSpread(tasks);
    pass.mPath = path;
    pass.mView = view;
    // A full job array would run what it holds without the owners' locks: the queued jobs
    // run first instead.
    if (tasks->getJobCount() + tasks->getJobThreadCount() + 1u >= sTask::kJobCount) runQueuedVertices();
    queuePass(pass, false);
    mbQueued = true;
    mbQueuedPending = !pass.mDrawn.empty();
    if (mbQueuedPending) {
        sQueued.push_back(this);
        sQueuedJobsEnd = tasks->getJobCount();
    }
    return true;
}

void tEftParticle::runQueuedVertices() {
    sTask* tasks = sTask::get();
    if (sQueued.empty() || !tasks || !tasks->isMainThread()) return;
    dropStaleQueue(*tasks);
    if (sQueued.empty()) return;
    // The locks keep endNow and toWorld from other threads off the particles while the jobs
    // read them. Jobs take no element lock, and other threads hold one element lock at a
    // time; taking them by address keeps one order from frame to frame all the same.
    std::sort(sQueued.begin(), sQueued.end(), std::less<>());
    for (tEftParticle* element : sQueued) element->mMutex.lock();
    tasks->runJobs(false);
    for (tEftParticle* element : sQueued) {
        element->mbQueuedPending = false;
        element->mMutex.unlock();
    }
    sQueued.clear();
    sQueuedJobsEnd = 0;
}

bool tEftParticle::copyQueuedVertices(void* out, const VIEW_T& view, uint32_t& count) {
    count = 0;
    if (const sTask* tasks = sTask::get()) dropStaleQueue(*tasks);
    auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    const VIEW_T& queued = mQueuedPass.mView;
    if (!out || !mbQueued || !same(queued.mRight, view.mRight) || !same(queued.mUp, view.mUp) ||
        !same(queued.mDirection, view.mDirection)) {
        return false;
    }
    if (mbQueuedPending) runQueuedVertices();
    count = gatherPass(mQueuedPass, static_cast<uint8_t*>(out));
    return true;
}

namespace {

// A layer's rectangle for one frame: the cell of the frame when the layer animates, else the
// scrolled offset; both of the layer's frame size.
void layerRect(const cEftTexAnim& anim, uint8_t frame, float (&out)[2]) {
    if (anim.mAnmType != 0) {
        anim.frameOrigin(frame, out[0], out[1]);
    } else {
        out[0] = anim.mUv[0];
        out[1] = anim.mUv[1];
    }
}

// Corner i of a layer's rectangle: top-left, top-right, bottom-right, bottom-left, with the
// layer's flips.
void cornerUv(const cEftTexAnim& anim, const float (&rect)[2], uint32_t i, float* out) {
    static constexpr float kCornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static constexpr float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float cu = kCornerU[i];
    float cv = kCornerV[i];
    if ((anim.mFlip & cEftTexAnim::FLIP_U) != 0) cu = 1.0f - cu;
    if ((anim.mFlip & cEftTexAnim::FLIP_V) != 0) cv = 1.0f - cv;
    out[0] = rect[0] + cu * anim.mFrameSize[0];
    out[1] = rect[1] + cv * anim.mFrameSize[1];
}

}  // namespace

void tEftParticle::writeOne(const cEftParticlePrim::DRAW_T& record, const cEftParticlePrim& prim,
                            uint8_t* out, EPath path, const VIEW_T& view) const {
    const EFT_PARTICLE_T::PARTICLE_T& q = mpParam->mParticle;
    const uint8_t type = getPrimType();
    const uint32_t count = verticesPerPrim(type);
    const Vec3& c = record.mCenter;

    const Vec3 angles(record.mRot[0], record.mRot[1], record.mRot[2]);
    const bool turned = Vec3::lengthSq(angles) >= kEpsilon;
    const Matrix turn = turned ? Matrix::fromEulerDegrees(angles) : Matrix::identity;
    auto rotate = [&](const Vec3& v) { return turned ? Vec3::transformNormal(v, turn) : v; };
    const Vec3& dir = record.mDir;
    Vec3 first = view.mRight;
    Vec3 second = view.mUp;
    switch (static_cast<uint8_t>(q.mPrimPolygon >> 4)) {
    case 1: {
        first = rotate(Vec3::normalize(dir));
        Vec3 across = Vec3::cross(dir, view.mDirection);
        if (Vec3::lengthSq(across) >= kEpsilon) across = Vec3::normalize(across);
        second = rotate(across);
        break;
    }
    case 2:
        first = rotate(view.mRight);
        second = Vec3(0.0f, 1.0f, 0.0f);
        break;
    case 3: {
        const Vec3& side = record.mSide;
        first = rotate(Vec3::normalize(Vec3::cross(side, dir)));
        second = rotate(side);
        break;
    }
    default:
        first = rotate(view.mRight);
        second = rotate(view.mUp);
        break;
    }
    const Vec3 r = first * record.mWidth;
    const Vec3 u = second * record.mHeight;
    const uint8_t h = static_cast<uint8_t>(q.mAlign & 0x0F);
    const uint8_t v = static_cast<uint8_t>(q.mAlign >> 4);
    Vec3 pos[4];
    switch (type) {
    case 0:
        pos[0] = c;
        break;
    case 1:
        pos[0] = h == 0 ? c : (h == 2 ? c - r * 2.0f : c - r);
        pos[1] = h == 0 ? c + r * 2.0f : (h == 2 ? c : c + r);
        break;
    case 2: {
        pos[0] = c;
        pos[1] = h == 0 ? c : (h == 2 ? c - r * 2.0f : c + r);
        pos[2] = h == 0 ? c + r * 2.0f : (h == 2 ? c : c - r);
        if (v == 0) {
            pos[1] = pos[1] - u * 2.0f;
            pos[2] = pos[2] - u * 2.0f;
        } else if (v == 2) {
            pos[0] = pos[0] + u * 2.0f;
        } else {
            pos[0] = pos[0] + u;
            pos[1] = pos[1] - u;
            pos[2] = pos[2] - u;
        }
        break;
    }
    default: {
        const Vec3 left = h == 0 ? c : (h == 2 ? c - r * 2.0f : c - r);
        const Vec3 right = left + r * 2.0f;
        const Vec3 top = v == 0 ? Vec3() : (v == 2 ? u * 2.0f : u);
        const Vec3 bottom = top - u * 2.0f;
        pos[0] = left + top;
        pos[1] = right + top;
        pos[2] = right + bottom;
        pos[3] = left + bottom;
        break;
    }
    }

    const cEftGroup* group = getGroup();
    const int32_t hue = group ? group->mHeader.mHueOfs : 0;
    const uint32_t color = shiftHue(record.mColor, hue);
    const uint8_t rgba[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color), record.mAlpha};
    const cEftTexAnim& base = prim.mTexAnim[0];
    // Only the rectangles the path's format holds: none for plain, the current frame's for
    // textured and mask/flow, all three for frame blend.
    float rect[3][2] = {};
    if (path != PATH_PLAIN) layerRect(base, base.mFrame, rect[1]);
    if (path == PATH_FRAME_BLEND) {
        layerRect(base, base.mPrevFrame, rect[0]);
        layerRect(base, base.mNextFrame, rect[2]);
    }
    float maskRect[2];
    float flowRect[2];
    if (path == PATH_MASK_FLOW) {
        layerRect(prim.mTexAnim[1], prim.mTexAnim[1].mFrame, maskRect);
        layerRect(prim.mTexAnim[2], prim.mTexAnim[2].mFrame, flowRect);
    }
    const size_t stride = vertexBytes(path);
    for (uint32_t i = 0; i < count; ++i) {
        float position[3] = {pos[i].x, pos[i].y, pos[i].z};
        uint8_t colour[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
        const bool tail = (type == 1 && i == 0) || (type == 3 && (i == 0 || i == 3));
        if (tail && (mpParam->mFlag & EFT_PARTICLE_F_SATURATED_TAIL) != 0) {
            const uint8_t high = std::max({rgba[0], rgba[1], rgba[2]});
            const uint8_t low = std::min({rgba[0], rgba[1], rgba[2]});
            if (high != low) {
                for (int k = 0; k < 3; ++k) colour[k] = rgba[k] == high ? 255 : (rgba[k] == low ? 0 : rgba[k]);
            }
        }
        if (tail && (mpParam->mFlag & EFT_PARTICLE_F_CLEAR_TAIL) != 0) colour[3] = 0;
        uint8_t* at = out + i * stride;
        switch (path) {
        case PATH_PLAIN:
            std::memcpy(at, position, 12);
            std::memcpy(at + 12, colour, 4);
            break;
        case PATH_TEXTURED: {
            float uv[2];
            cornerUv(base, rect[1], i, uv);
            std::memcpy(at, position, 12);
            std::memcpy(at + 12, colour, 4);
            std::memcpy(at + 16, uv, 8);
            break;
        }
        case PATH_MASK_FLOW: {
            nGraphics::VtxMaskVertexFlow vertex;
            std::memcpy(vertex.mPosition, position, 12);
            std::memcpy(vertex.mColor, colour, 4);
            cornerUv(base, rect[1], i, vertex.mTex0);
            cornerUv(prim.mTexAnim[1], maskRect, i, vertex.mTex1);
            vertex.mTex1[2] = prim.mTexAnim[1].mMaskOffset.mCurrent;
            cornerUv(prim.mTexAnim[2], flowRect, i, vertex.mTex2);
            std::memcpy(at, &vertex, sizeof(vertex));
            break;
        }
        default: {
            nEffect::VTX_PARTICLETEXANM_T vertex;
            std::memcpy(vertex.mPos, position, 12);
            std::memcpy(vertex.mColor, colour, 4);
            cornerUv(base, rect[0], i, vertex.mUvPrev);
            cornerUv(base, rect[1], i, vertex.mUv);
            cornerUv(base, rect[2], i, vertex.mUvNext);
            vertex.mBlend = base.mTimer;
            std::memcpy(at, &vertex, sizeof(vertex));
            break;
        }
        }
    }
}

void tEftParticle::draw() {
    const sEffect* effect = sEffect::get();
    if (effect && (effect->mFlags & sEffect::FLAG_DEBUG) != 0 && mpGeometry && mUpdateCount > 0) {
        // Blue, or yellow in a frame that emitted, with an axis marker at each instance.
        const Color colour(mbEmitted ? 0xFFFFFF00u : 0xFF0000FFu);
        sPrim* prims = sPrim::get();
        for (const cEftInsBase* instance : getInstances()) {
            mpGeometry->drawDebug(colour, instance->mMatrix);
            if (prims) {
                const Matrix& m = instance->mMatrix;
                prims->addPrimPivot(cPrimPivot(axis(m.r0), axis(m.r1), axis(m.r2), m.getTranslation(), 30.0f), 0);
            }
        }
    }
    tEftEmitBase::draw();
    // With an entry added, the vertices for the camera that will draw it are queued now and
    // written with every other element's in one batch before the first of them draws.
    if (mUpdateCount > 0 && sRenderer::get() && isVisible()) {
        queueVertices(viewOf(getDrawingCamera(getGroup())));
    }
}

void tEftParticle::drawBody() {
    // The drawing counts towards the draw time of the element's task list.
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);
    const uint8_t type = getPrimType();
    const uint32_t perPrim = verticesPerPrim(type);
    sEffect* effect = sEffect::get();
    if (perPrim == 0 || mVertexCount == 0 || !effect) return;
    static constexpr uint32_t kIndicesPerPrim[4] = {1, 2, 3, 6};
    static constexpr int32_t kTopology[4] = {Zarnik::TOPOLOGY_POINT_LIST, Zarnik::TOPOLOGY_LINE_LIST,
                                             Zarnik::TOPOLOGY_TRIANGLE_LIST, Zarnik::TOPOLOGY_TRIANGLE_LIST};
    const auto& indices = effect->getIndexBuffer(type);
    if (!indices) return;
    const EPath path = choosePath(*mpParam);
    const sCamera* cameras = sCamera::get();
    const VIEW_T view = currentView();
    void* room = nullptr;
    if (path == PATH_FRAME_BLEND) {
        const auto& shader = effect->getShader(kShaderEntry);
        const auto& constants = effect->getShaderConstantBuffer(kShaderEntry);
        if (!shader || !constants || !effect->getFormatB()) return;
        shader->apply(mpParam->mBlend, 15);
        const Matrix matrix = cameras ? cameras->getCurrentMatrix(isScreenSpace()) : Matrix::identity;
        const CB_PARTICLE_TEXANM_T values = particleConstants(matrix, *mpParam);
        std::memcpy(constants->mapVsPs(0), &values, std::min<size_t>(sizeof(values), constants->getByteSize()));
        constants->unmap();
        if (mpTexBase) mpTexBase->bindPs(0);
        room = Zarnik::allocVertices(*effect->getFormatB(), 0, mVertexCount);
    } else {
        setBillboardParams(false);
        if (path == PATH_MASK_FLOW) {
            const sGraphics* graphics = sGraphics::get();
            if (!graphics || !graphics->getLayout(kMaskFlowLayout)) return;
            room = Zarnik::allocVertices(*graphics->getLayout(kMaskFlowLayout), 0, mVertexCount);
        } else {
            room = Zarnik::allocVertices(path == PATH_PLAIN ? kPlainFormat : kTexturedFormat, mVertexCount);
        }
    }
    // The vertices queued in the draw phase when they face this camera, else written now.
    uint32_t drawn = 0;
    if (!copyQueuedVertices(room, view, drawn)) drawn = writeVertices(room, path, view);
    if (Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    // The shared index buffers hold 5120 primitives.
    drawn = std::min(drawn, sEffect::kIndexBufferPrimitives);
    if (drawn == 0) return;
    Zarnik::bindIndexBuffer(indices.get(), 0);
    Zarnik::drawIndexed(kIndicesPerPrim[type] * drawn, kTopology[type]);
}

}  // namespace Vx
