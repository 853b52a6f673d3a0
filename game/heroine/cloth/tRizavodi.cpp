#include "heroine/cloth/tRizavodi.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "character/tCharacter.h"
#include "flow/cActionScene.h"
#include "flow/sAction.h"
#include "graphics/sTexture.h"
#include "heroine/cloth/cRizavodiTop.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "system/sLogger.h"

using Vx::Vec3;

namespace {
constexpr float kEpsilon = 1e-5f;
constexpr float kDegToRad = 0.017453292f;
// A ribbon whose owner is on the current camera is hidden with every character.
constexpr uint32_t kHideCharactersFlag = 0x40;
// The point on the owner's head near which the band fades out, and the fade's reach squared.
const Vec3 kHeadPoint(0.0f, 15.0f, 4.0f);
constexpr float kHeadFadeRangeSq = 324.0f;

// Vec3::slerp between two fixed directions taken at many points: the angle between them and
// its sine are found once instead of at every point (the band takes some hundred a frame).
class SlerpSpan {
public:
    SlerpSpan(const Vec3& a, const Vec3& b) : mA(a), mB(b) {
        mCosTheta = std::clamp(Vec3::dot(a, b), -1.0f, 1.0f);
        mTheta = std::acos(mCosTheta);
        mSinTheta = std::sin(mTheta);
        mbDegenerate = std::fabs(mSinTheta) < 1e-5f;
    }
    Vec3 at(float t) const {
        if (mbDegenerate) return mB;
        return mix(std::sin((1.0f - t) * mTheta), std::sin(t * mTheta));
    }
    // The points t = j / steps for j = 0, 1, ... in turn: the sines come from a rotation
    // step rather than a sine each.
    class Walk {
    public:
        Walk(const SlerpSpan& span, int32_t steps) : mSpan(span) {
            const float delta = span.mTheta / static_cast<float>(steps);
            mCosDelta = std::cos(delta);
            mSinDelta = std::sin(delta);
        }
        Vec3 next() {
            Vec3 v = mSpan.mB;
            if (!mSpan.mbDegenerate) v = mSpan.mix(mSpan.mSinTheta * mCos - mSpan.mCosTheta * mSin, mSin);
            const float c = mCos * mCosDelta - mSin * mSinDelta;
            mSin = mSin * mCosDelta + mCos * mSinDelta;
            mCos = c;
            return v;
        }

    private:
        const SlerpSpan& mSpan;
        float mCosDelta = 1.0f;
        float mSinDelta = 0.0f;
        float mCos = 1.0f;
        float mSin = 0.0f;
    };

private:
    // The slerp's division by sin(theta) is left out: the sine is positive here and the
    // result is normalised anyway.
    Vec3 mix(float wa, float wb) const {
        return Vec3::normalize(Vec3{wa * mA.x + wb * mB.x, wa * mA.y + wb * mB.y, wa * mA.z + wb * mB.z});
    }

    Vec3 mA;
    Vec3 mB;
    float mCosTheta = 1.0f;
    float mTheta = 0.0f;
    float mSinTheta = 0.0f;
    bool mbDegenerate = true;
};
const Vx::Matrix kIdentity;
}  // namespace

tRizavodi::tRizavodi(const PARAM_T& param, uint8_t flag)
    : mOwner(param.mOwner),
      mPositionFunc(param.mPositionFunc),
      mMatrixFunc(param.mMatrixFunc),
      mVisibleFunc(param.mVisibleFunc),
      mColorFunc(param.mColorFunc),
      mSkipOwnTeam(param.mSkipOwnTeam),
      mFlag(flag) {
    mBlur.setEnabled(true);
    mBlur.mDispersion = 1.0f;
}

tRizavodi::~tRizavodi() = default;

bool tRizavodi::addPoint(const RIZAVODI_ANCHOR_T& anchor) {
    if (mbStarted) {
        // The ends hold pointers into the points.
        VX_WARNING("tRizavodi::addPoint: the ribbon has started\n");
        return false;
    }
    mPoints.emplace_back(*this, anchor);
    return true;
}

const Vx::Matrix& tRizavodi::getMatrix() const {
    return mMatrixFunc ? mMatrixFunc() : kIdentity;
}

const Vec3* tRizavodi::getPosition() const {
    return mPositionFunc ? &mPositionFunc() : nullptr;
}

uint32_t tRizavodi::getBandColor() const {
    return mColorFunc ? mColorFunc().value : kWhite;
}

bool tRizavodi::isHidden() const {
    if (mFlag & FLAG_HIDDEN) return true;
    if (!isVisible()) return true;
    if (mCameraMask == 0) {
        const sAction* action = sAction::getAction();
        if (action && (action->mScene.mSceneFlags & kHideCharactersFlag)) return true;
    }
    return false;
}

tCharacter* tRizavodi::getOwnerCharacter() const {
    return dynamic_cast<tCharacter*>(mOwner);
}

float tRizavodi::getStretch() const {
    return mTip ? mTip->mStretch.mCurrent : 0.0f;
}

void tRizavodi::start() {
    mbStarted = true;
    const Vx::sTexture* textures = Vx::sTexture::get();
    const uint32_t textureId = Vx::sTexture::nameToId(kTexturePath);
    mTextureId = textures && textures->findTexture(textureId) ? textureId : 0;
    if (mFlag & FLAG_OWN_TARGET) createTargets();
    if (mPoints.empty()) {
        VX_WARNING("tRizavodi::start: no anchor points\n");
        return;
    }
    for (cRizavodiPoint& point : mPoints) point.reset();
    mTip = std::make_unique<cRizavodiTopEx>(*this, mPoints.front());
    mFarEnd = std::make_unique<cRizavodiTop>(*this, mPoints.back(), cRizavodiTop::END_FAR);
    mFarEnd->init();
    mTip->init();
}

void tRizavodi::snap() {
    for (cRizavodiPoint& point : mPoints) point.reset();
    mFarEnd->init();
    mTip->init();
}

void tRizavodi::updateA() {
    // A finished owner's joints are not read again; updateB ends the ribbon.
    if (mOwner && mOwner->getState() > STATE_LIVE) return;
    if (!mFarEnd || !mTip) return;
    const float dt = getFrameDelta();
    mTimePrev = mTime;
    mTime += dt;
    mStateTime += dt;

    cRizavodiPoint& first = mPoints.front();
    const float moved = Vec3::distance(first.mAttachment.getPosition(), first.mPosition);
    if (moved >= kSnapDistance) snap();

    mWindStrength = std::fabs(3.0f * std::sin(1.5f * kDegToRad * mTime)) * dt;
    if (moved < 1.0f) {
        mWindRate += dt * 0.01f * (0.2f - mWindRate);
        mGravity += dt * 0.01f * (0.1f - mGravity);
    } else {
        mWindRate += dt * 0.1f * (0.3f - mWindRate);
        mGravity += dt * 0.01f * (0.2f - mGravity);
    }
    if (mState == STATE_RETURNING && mTip->mStretch.mCurrent < kEpsilon) setState(STATE_STOWED);

    for (cRizavodiPoint& point : mPoints) point.update();
    mFarEnd->update();
    // The tip's hit test may send the cloth back.
    mTip->update();
    mStatePrev = mState;
}

void tRizavodi::updateB() {
    if (mOwner && mOwner->getState() > STATE_LIVE) kill();
}

void tRizavodi::kill() {
    Vx::Task::kill();
    mFarEnd.reset();
    mTip.reset();
    mOwner = nullptr;
    mPositionFunc = nullptr;
    mVisibleFunc = nullptr;
    mColorFunc = nullptr;
    if (mOnKill) {
        const std::function<void()> onKill = std::move(mOnKill);
        mOnKill = nullptr;
        onKill();
    }
}

void tRizavodi::setState(uint8_t state) {
    if (mFarEnd) mFarEnd->setState(state);
    if (mTip) mTip->setState(state);
    mState = state;
    mStateTime = 0.0f;
}

void tRizavodi::buildBand() {
    mBoundsMin = Vec3(1e7f, 1e7f, 1e7f);
    mBoundsMax = Vec3(-1e7f, -1e7f, -1e7f);
    mVertexCount = 0;
    if (mPoints.empty() || !mFarEnd || !mTip) return;

    // The list the spline runs over: the points, the last one twice. Read through an index,
    // so nothing is allocated for it.
    const size_t pointCount = mPoints.size();
    const size_t listSize = pointCount + 1;
    const auto entry = [&](size_t k) -> const cRizavodiPoint& {
        return mPoints[std::min(k, pointCount - 1)];
    };

    bool headDefined = false;
    Vec3 head;
    if (mSkipOwnTeam != 0) {
        if (const tCharacter* owner = getOwnerCharacter()) {
            head = Vec3::transform(kHeadPoint, owner->getJointMatrix("Head"));
            headDefined = true;
        }
    }
    const uint32_t color = getBandColor();
    uint32_t k = 0;
    bool full = false;
    // The bounds and the texture scroll live in locals while the vertices are written: the
    // vertex stores could alias the members, which would reload and store them every pair.
    const float scroll = 0.01f * mTime;
    float lo[3] = {1e7f, 1e7f, 1e7f};
    float hi[3] = {-1e7f, -1e7f, -1e7f};
    const auto pair = [&](const Vec3& a, const Vec3& b, uint32_t colorA, uint32_t colorB) {
        if (full) return;
        if (k + 2 > kMaxVertices) {
            full = true;
            if (!mbOverflowWarned) {
                mbOverflowWarned = true;
                VX_WARNING("tRizavodi::buildBand: the band is cut at %u vertices\n", kMaxVertices);
            }
            return;
        }
        const float u = static_cast<float>(k) / 36.0f + scroll;
        mVertices[k] = {a, colorA, u, 0.0f};
        mVertices[k + 1] = {b, colorB, u, 1.0f};
        k += 2;
        lo[0] = std::min(lo[0], std::min(a.x, b.x));
        lo[1] = std::min(lo[1], std::min(a.y, b.y));
        lo[2] = std::min(lo[2], std::min(a.z, b.z));
        hi[0] = std::max(hi[0], std::max(a.x, b.x));
        hi[1] = std::max(hi[1], std::max(a.y, b.y));
        hi[2] = std::max(hi[2], std::max(a.z, b.z));
    };

    // Tip: from its free end up to its root.
    const cRizavodiPoint& firstPoint = mPoints.front();
    const uint32_t tipCount = std::min(mTip->getCount(), mTip->getCapacity());
    const SlerpSpan tipSpan(mTip->mBendNormal, firstPoint.mWorldDirection);
    // d runs 0 to 1 in even steps, so the directions come from the walk.
    SlerpSpan::Walk tipDirections(tipSpan, static_cast<int32_t>(std::max(tipCount, 2u) - 1));
    for (uint32_t e = tipCount; e-- > 0;) {
        const Vec3& q = mTip->mChain[e].mDisplay;
        const float d = tipCount > 1 ? 1.0f - static_cast<float>(e) / static_cast<float>(tipCount - 1) : 1.0f;
        const float w = 20.0f + d * (10.0f * firstPoint.mStream - 20.0f);
        const Vec3 side = (tipCount > 1 ? tipDirections.next() : tipSpan.at(d)) * w;
        const uint32_t c = e + 1 == tipCount ? kClearColor : color;
        pair(q + side, q - side, c, c);
    }

    // Spline through the tails.
    const int32_t steps = 160 / static_cast<int32_t>(listSize) - 4;
    for (size_t i = 0; steps > 0 && i + 3 < listSize; ++i) {
        const cRizavodiPoint& l1 = entry(i + 1);
        const cRizavodiPoint& l2 = entry(i + 2);
        const SlerpSpan span(l1.mWorldDirection, l2.mWorldDirection);
        SlerpSpan::Walk directions(span, steps);
        for (int32_t j = 0; j < steps; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(steps);
            const Vec3 p = Vx::catmullRom(entry(i).mTail, l1.mTail, l2.mTail, entry(i + 3).mTail, t);
            const float w = 10.0f * l1.mStream + t * (10.0f * l2.mStream - 10.0f * l1.mStream);
            const Vec3 side = directions.next() * w;
            const Vec3 a = p + side;
            const Vec3 b = p - side;
            uint32_t c = color;
            if (headDefined && (Vec3::lengthSq(a - head) <= kHeadFadeRangeSq ||
                                Vec3::lengthSq(b - head) <= kHeadFadeRangeSq))
                c &= 0x00FFFFFFu;
            pair(a, b, c, c);
        }
    }

    // Far end: from its root down to its free end.
    const cRizavodiPoint& lastPoint = mPoints.back();
    const uint32_t farCount = std::min(mFarEnd->getCount(), mFarEnd->getCapacity());
    const SlerpSpan farSpan(lastPoint.mWorldDirection, mFarEnd->mBendNormal);
    SlerpSpan::Walk farDirections(farSpan, static_cast<int32_t>(std::max(farCount, 2u) - 1));
    for (uint32_t i = 0; i < farCount; ++i) {
        const Vec3& q = mFarEnd->mChain[i].mDisplay;
        const float b = farCount > 1 ? static_cast<float>(i) / static_cast<float>(farCount - 1) : 0.0f;
        const float w = 10.0f + b * (20.0f * lastPoint.mStream - 10.0f);
        const Vec3 side = farDirections.next() * w;
        const uint32_t c = i + 1 == farCount ? kClearColor : color;
        pair(q + side, q - side, c, c);
    }
    mVertexCount = k;
    mBoundsMin = Vec3(lo[0], lo[1], lo[2]);
    mBoundsMax = Vec3(hi[0], hi[1], hi[2]);
}
