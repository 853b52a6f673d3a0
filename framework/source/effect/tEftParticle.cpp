#include "effect/tEftParticle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/Color.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace Vx {

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr uint64_t kParticlesPerJob = 64;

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
    return mpGroup->mAttachment.hasTarget() || mPhase <= STATE_EMIT;
}

void cEftParticleIns::updateMatrix() {
    if (!mpGroup) return;
    tEftBase::computeMatrix(mpElement, mPlacement, mpGroup->mAttachment, mPlaced);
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
    const float length = static_cast<float>(std::max<int16_t>(mLength, 0));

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
    mSpeed.play(iEasing::Normal, length, q.mSpd.mMode, decodeCurveParam(q.mSpd.mKind, q.mSpd.mMode), s0, s1, false);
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
        mRot[i].play(iEasing::Normal, length, rot.mMode, decodeCurveParam(rot.mKind, rot.mMode), from, to, false);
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
    const EFT_PARTICLE_T& p = *element->getParticleParam();
    const EFT_PARTICLE_T::PARTICLE_T& q = p.mParticle;
    const float d = mpElement->getFrameDelta();
    const float length = static_cast<float>(std::max<int16_t>(mLength, 1));

    mSpeed.update(d);
    const float widthT = cEasing<float>::calcValue(length, mTime, q.mWidth.mMode,
                                                   decodeCurveParam(q.mWidth.mKind, q.mWidth.mMode), 0.0f, 1.0f);
    mWidth = threePoint(mWidths[0], mWidths[1], mWidths[2], widthT);
    if ((p.mFlag & EFT_PARTICLE_F_WIDTH_SPEED) != 0) mWidth *= mSpeed.mCurrent;
    if ((p.mFlag & EFT_PARTICLE_F_SQUARE) != 0) {
        mHeight = mWidth;
    } else {
        const float heightT = cEasing<float>::calcValue(length, mTime, q.mHeight.mMode,
                                                        decodeCurveParam(q.mHeight.mKind, q.mHeight.mMode), 0.0f, 1.0f);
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
        colorT = cEasing<float>::calcValue(length, mTime, q.mRgba.mKind, decodeCurveParam(q.mRgba.mParam, q.mRgba.mKind),
                                           0.0f, 1.0f);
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
    for (cEasing<float>& rot : mRot) rot.update(d);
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
}

// ---- element

uint32_t tEftParticle::verticesPerPrim(uint8_t primType) {
    return primType <= 3 ? primType + 1u : 0u;
}

tEftParticle::tEftParticle(const EFT_PARTICLE_T* param, cEftGroup* group) : tEftEmitBase(param, group), mpParam(param) {
    const uint8_t shape = static_cast<uint8_t>(param->mEmitter.mGeomWay & 0x0F);
    // Only the point is built so far; the other shapes emit from their centre.
    if (shape <= 5) mpGeometry = std::make_unique<cVxEftPGeometryPoint>(this);
    const size_t count = param->mPrimNum > 0 ? static_cast<size_t>(param->mPrimNum) : 0;
    mPool.resize(count);
    for (size_t i = 0; i < count; ++i) {
        mPool[i].mIndex = static_cast<uint16_t>(i);
        mPool[i].bind(this);
    }
    mDrawList.reserve(count);
    mVertexCount = static_cast<uint32_t>(count) * verticesPerPrim(getPrimType());
}

tEftParticle::~tEftParticle() = default;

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
    const cEftGroup* group = mpGroup;
    return (mpParam->mFlag & EFT_PARTICLE_F_LOCAL) != 0 && group && group->mAttachment.hasTarget();
}

void tEftParticle::updateA() {
    mbEmitted = false;
    tEftEmitBase::updateA();
}

void tEftParticle::updateB() {
    tEftEmitBase::updateB();
    if (isHidden()) return;
    if (sEffect* effect = sEffect::get()) {
        effect->mDrawnParticleCount.fetch_add(static_cast<uint32_t>(getLiveCount()), std::memory_order_relaxed);
    }
}

bool tEftParticle::emitGeneration(cEftInsBase* instance) {
    if (!tEftEmitBase::emitGeneration(instance)) return false;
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
}

uint32_t tEftParticle::writeVertices(nEffect::VTX_PARTICLETEXANM_T* out, const VIEW_T& view) {
    const uint32_t perPrim = verticesPerPrim(getPrimType());
    if (perPrim == 0 || !out) return 0;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mDrawList.clear();
    for (const cEftPrimBase* base : mLive) {
        const auto* prim = static_cast<const cEftParticlePrim*>(base);
        if (!prim->isAlive()) continue;
        if (prim->mWidth * prim->mWidth + prim->mHeight * prim->mHeight < kEpsilon) continue;
        const float alpha = static_cast<float>(prim->mColor >> 24) * prim->mPhaseRate;
        if (static_cast<int32_t>(std::clamp(alpha, 0.0f, 255.0f)) == 0) continue;
        mDrawList.push_back(prim);
    }
    mpWriteOut = out;
    mView = view;
    const uint64_t count = mDrawList.size();
    sTask* tasks = sTask::get();
    if (tasks && tasks->isMainThread() && count > kParticlesPerJob) {
        for (uint64_t begin = 0; begin < count; begin += kParticlesPerJob) {
            tasks->addJob(this, &tEftParticle::writeJob, begin, std::min(count, begin + kParticlesPerJob));
        }
        tasks->runJobs(false);
    } else {
        writeJob(this, 0, count);
    }
    mpWriteOut = nullptr;
    return static_cast<uint32_t>(count);
}

void tEftParticle::writeJob(void* object, uint64_t begin, uint64_t end) {
    auto* self = static_cast<tEftParticle*>(object);
    const uint32_t perPrim = verticesPerPrim(self->getPrimType());
    for (uint64_t i = begin; i < end; ++i) self->writeOne(*self->mDrawList[i], self->mpWriteOut + i * perPrim);
}

void tEftParticle::writeOne(const cEftParticlePrim& prim, nEffect::VTX_PARTICLETEXANM_T* out) const {
    const EFT_PARTICLE_T::PARTICLE_T& q = mpParam->mParticle;
    const uint8_t type = getPrimType();
    const uint32_t count = verticesPerPrim(type);
    const Matrix* local = (prim.mbLocal && prim.mpIns) ? &prim.mpIns->mMatrix : nullptr;
    const Vec3 c = local ? Vec3::transform(prim.mPos, *local) : prim.mPos;

    const Vec3 angles(prim.mRot[0].mCurrent, prim.mRot[1].mCurrent, prim.mRot[2].mCurrent);
    const bool turned = Vec3::lengthSq(angles) >= kEpsilon;
    const Matrix turn = turned ? Matrix::fromEulerDegrees(angles) : Matrix::identity;
    auto rotate = [&](const Vec3& v) { return turned ? Vec3::transformNormal(v, turn) : v; };
    Vec3 dir = local ? Vec3::transformNormal(prim.mDir, *local) : prim.mDir;
    Vec3 first = mView.mRight;
    Vec3 second = mView.mUp;
    switch (static_cast<uint8_t>(q.mPrimPolygon >> 4)) {
    case 1: {
        first = rotate(Vec3::normalize(dir));
        Vec3 across = Vec3::cross(dir, mView.mDirection);
        if (Vec3::lengthSq(across) >= kEpsilon) across = Vec3::normalize(across);
        second = rotate(across);
        break;
    }
    case 2:
        first = rotate(mView.mRight);
        second = Vec3(0.0f, 1.0f, 0.0f);
        break;
    case 3: {
        const Vec3 side = local ? Vec3::transformNormal(prim.mSide, *local) : prim.mSide;
        first = rotate(Vec3::normalize(Vec3::cross(side, dir)));
        second = rotate(side);
        break;
    }
    default:
        first = rotate(mView.mRight);
        second = rotate(mView.mUp);
        break;
    }
    const Vec3 r = first * prim.mWidth;
    const Vec3 u = second * prim.mHeight;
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

    const float alphaF = std::clamp(static_cast<float>(prim.mColor >> 24) * prim.mPhaseRate, 0.0f, 255.0f);
    const int32_t hue = mpGroup ? mpGroup->mHeader.mHueOfs : 0;
    const uint32_t color = shiftHue(prim.mColor, hue);
    const uint8_t rgba[4] = {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color), static_cast<uint8_t>(alphaF)};
    const cEftTexAnim& anim = prim.mTexAnim[0];
    const bool animated = anim.mAnmType != 0;
    float rect[3][2];
    const uint8_t frames[3] = {anim.mPrevFrame, anim.mFrame, anim.mNextFrame};
    for (int k = 0; k < 3; ++k) {
        if (animated) {
            anim.frameOrigin(frames[k], rect[k][0], rect[k][1]);
        } else {
            rect[k][0] = anim.mUv[0];
            rect[k][1] = anim.mUv[1];
        }
    }
    const float size[2] = {anim.mFrameSize[0], anim.mFrameSize[1]};
    static constexpr float kCornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static constexpr float kCornerV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < count; ++i) {
        nEffect::VTX_PARTICLETEXANM_T& vertex = out[i];
        vertex.mPos[0] = pos[i].x;
        vertex.mPos[1] = pos[i].y;
        vertex.mPos[2] = pos[i].z;
        std::memcpy(vertex.mColor, rgba, 4);
        const bool tail = (type == 1 && i == 0) || (type == 3 && (i == 0 || i == 3));
        if (tail && (mpParam->mFlag & EFT_PARTICLE_F_SATURATED_TAIL) != 0) {
            const uint8_t high = std::max({rgba[0], rgba[1], rgba[2]});
            const uint8_t low = std::min({rgba[0], rgba[1], rgba[2]});
            if (high != low) {
                for (int k = 0; k < 3; ++k) vertex.mColor[k] = rgba[k] == high ? 255 : (rgba[k] == low ? 0 : rgba[k]);
            }
        }
        if (tail && (mpParam->mFlag & EFT_PARTICLE_F_CLEAR_TAIL) != 0) vertex.mColor[3] = 0;
        float cu = kCornerU[i];
        float cv = kCornerV[i];
        if ((anim.mFlip & cEftTexAnim::FLIP_U) != 0) cu = 1.0f - cu;
        if ((anim.mFlip & cEftTexAnim::FLIP_V) != 0) cv = 1.0f - cv;
        float* targets[3] = {vertex.mUvPrev, vertex.mUv, vertex.mUvNext};
        for (int k = 0; k < 3; ++k) {
            targets[k][0] = rect[k][0] + cu * size[0];
            targets[k][1] = rect[k][1] + cv * size[1];
        }
        vertex.mBlend = anim.mTimer;
    }
}

}  // namespace Vx
