/*
 * Simulates one hanging end of the cloth as a chain of points linked to an anchor. init gathers
 * the points on the anchor, and update then moves them freely under wind and gravity before
 * restoring the link lengths from the root outwards. wrap instead lays the chain in a spiral and
 * lets the links ease back to their normal length. Drawing positions (mDisplay) are kept apart
 * from simulated ones (mCurrent), because they also follow the anchor between simulation steps.
 */
#include "heroine/cloth/cRizavodiTop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "heroine/cloth/cRizavodiPoint.h"
#include "heroine/cloth/tRizavodi.h"

using Vx::Vec3;

namespace {
constexpr float kEpsilon = 1e-5f;
constexpr float kDegToRad = 0.017453292f;
}  // namespace

// The exact float bits of the two hanging directions: (0.3641, -0, 0.9313) and its mirror.
const Vec3 cRizavodiTop::kFarDirection(std::bit_cast<float>(0x3EBA6B51u), std::bit_cast<float>(0x80000000u),
                                       std::bit_cast<float>(0x3F6E69ADu));
const Vec3 cRizavodiTop::kTipDirection(std::bit_cast<float>(0xBEBA6B51u), std::bit_cast<float>(0x80000000u),
                                       std::bit_cast<float>(0x3F6E69ADu));

cRizavodiTop::cRizavodiTop(tRizavodi& ribbon, cRizavodiPoint& anchor, uint8_t end)
    : mEnd(end),
      mRibbon(&ribbon),
      mAnchor(&anchor),
      mDirection(end == END_TIP ? kTipDirection : kFarDirection) {
    // Shares the whole cloth length equally among the base number of links.
    mLinkLength.setValue(kClothLength / static_cast<float>(kBaseCount));
}

cRizavodiTop::~cRizavodiTop() = default;

void cRizavodiTop::allocate(uint32_t capacity) {
    // A large enough buffer is kept with its points; growing replaces it and drops the old chain,
    // so the new points need placing again.
    if (mChain && mCapacity >= capacity) return;
    mChain = std::make_unique<CHAIN_POINT_T[]>(capacity);
    mCapacity = capacity;
}

void cRizavodiTop::init() {
    allocate(kBaseCount);
    const Vec3 a = mAnchor->mPosition;
    mAnchorPrev = a;
    mRoot = a;
    // Fills the whole capacity, not just the current count, so points that come into use later
    // also start on the anchor.
    for (uint32_t i = 0; i < mCapacity; ++i) mChain[i] = {a, a, a, Vec3()};
}

void cRizavodiTop::update() {
    updateRope();
}

void cRizavodiTop::updateRope() {
    const tRizavodi& ribbon = *mRibbon;
    const float dt = ribbon.getFrameDelta();
    // Also protects the division by dt in the wind force below.
    if (dt < kEpsilon) return;
    const Vec3 a = mAnchor->mPosition;
    const uint32_t n = std::min(getCount(), mCapacity);
    // True when the time crosses an integer: 10.9 to 11.4 does, 10.4 to 10.9 does not. A jump over
    // several integers still runs a single step.
    const bool wholeFrame = std::floor(ribbon.mTime) > std::floor(ribbon.mTimePrev);
    // A state change forces a full step even within a frame.
    if (!wholeFrame && ribbon.mState == ribbon.mStatePrev) {
        // Between whole frames the chain only follows its anchor.
        const Vec3 move = a - mAnchorPrev;
        // Only the drawn position shifts; the next full step overwrites it from mCurrent, so these
        // moves do not build up in the simulation.
        for (uint32_t i = 0; i < n; ++i) mChain[i].mDisplay += move;
    } else {
        const Vec3 force = Vec3::transformNormal(mDirection, mAnchor->mAttachment.getRotation()) *
                           (ribbon.mWindStrength / dt) * ribbon.mWindScale;
        for (uint32_t i = 0; i < n; ++i) {
            CHAIN_POINT_T& p = mChain[i];
            p.mPrevious = p.mCurrent;
            // Velocity closes a share of its gap to the wind force, then gravity is taken off.
            // Neither it nor the move uses dt, since this branch is a fixed step.
            p.mVelocity += (force - p.mVelocity) * ribbon.mWindRate;
            p.mVelocity.y -= ribbon.mGravity;
            p.mCurrent += p.mVelocity;
        }
        // Each link's direction is measured from where its parent stood before this step
        // (the old root, then the previous point's position as the step found it) and laid
        // from where the parent lies now. Measured from the parents' new places, a chain that
        // starts bunched on its anchor folds up and stays folded.
        const float link = mLinkLength.mCurrent;
        Vec3 from = mRoot;
        Vec3 place = a;
        for (uint32_t i = 0; i < n; ++i) {
            CHAIN_POINT_T& p = mChain[i];
            const Vec3 offset = p.mCurrent - from;
            // A point lying on its parent has no direction to normalise, so the link falls back to
            // +x.
            const Vec3 u = Vec3::length(offset) < kEpsilon ? Vec3(1.0f, 0.0f, 0.0f) : Vec3::normalize(offset);
            p.mCurrent = place + u * link;
            p.mDisplay = p.mCurrent;
            // Taken from the corrected position, so the next step inherits the movement the links
            // allowed rather than the free one.
            p.mVelocity = p.mCurrent - p.mPrevious;
            // After init all points coincide and move alike in the first step, so each offset is
            // the same and the chain opens into a straight line.
            from = p.mPrevious;
            place = p.mDisplay;
        }
        // Must follow the loop, which still needs the anchor position of the last full step.
        mRoot = a;
    }
    mLinkLength.update(dt);
    mAnchorPrev = a;
    // Circles the vertical once every 180 frames, 60 degrees from it.
    const float theta = 2.0f * ribbon.mTime * kDegToRad;
    const float s60 = std::sin(60.0f * kDegToRad);
    mBendNormal = Vec3(-std::cos(theta) * s60, std::cos(60.0f * kDegToRad), std::sin(theta) * s60);
}

void cRizavodiTop::wrap(const Vx::Matrix& m) {
    const Vec3 r0(m.r0.x, m.r0.y, m.r0.z);
    const Vec3 r1(m.r1.x, m.r1.y, m.r1.z);
    const Vec3 r2(m.r2.x, m.r2.y, m.r2.z);
    const Vec3 r3(m.r3.x, m.r3.y, m.r3.z);
    const Vec3 a = r3 + r2 * 30.0f;
    const Vec3 b = r3 - r2 * 30.0f;
    constexpr float kPi = std::numbers::pi_v<float>;
    // The two ends start half a turn apart: at the first point the tip lies 150 along r0 and the
    // other end 150 against it.
    const float start = mEnd == END_TIP ? 2.5f * kPi : 1.5f * kPi;
    const uint32_t n = std::min(getCount(), mCapacity);
    for (uint32_t i = 0; i < n; ++i) {
        // Runs from 0 to 1 along the chain; a single point gets 0 instead of a division by zero.
        const float o = n > 1 ? std::clamp(static_cast<float>(i) / static_cast<float>(n - 1), 0.0f, 1.0f) : 0.0f;
        const float angle = start - 2.0f * kPi * o;
        // Narrows from 150 to 15 over one full turn; halfway it is 82.5, on the opposite side from
        // the start.
        const float radius = 150.0f - 135.0f * o;
        CHAIN_POINT_T& p = mChain[i];
        p.mDisplay = a + (b - a) * o + (r1 * std::cos(angle) + r0 * std::sin(angle)) * radius;
        p.mPrevious = p.mDisplay;
        p.mVelocity = r2 * -50.0f;
    }
    // Must come after the loop, as it measures the positions just laid.
    retargetLinkLength();
}

void cRizavodiTop::retargetLinkLength() {
    const uint32_t n = std::min(getCount(), mCapacity);
    if (n == 0) return;
    float length = 0.0f;
    for (uint32_t i = 1; i < n; ++i) length += Vec3::distance(mChain[i].mDisplay, mChain[i - 1].mDisplay);
    const float mean = length / static_cast<float>(n);
    const float target = kClothLength / static_cast<float>(n);
    // Starting from the measured spacing keeps the links from snapping to their normal length;
    // they take 60 frames to get there.
    mLinkLength.play(Vx::iEasing::Normal, 60.0f, Vx::iEasing::Parabolic, -1.0f, mean, target, false);
}
