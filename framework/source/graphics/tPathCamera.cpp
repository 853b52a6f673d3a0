/*
 * Plays a camera along groups of timed keys in two steps per frame. updatePath advances the time
 * and, at an end, either marks a switch as pending or stops there; updateMove then carries out the
 * pending switch and evaluates the pose. Evaluation turns the time into a spline parameter, picks
 * four control keys around it and blends them. Neighbouring groups are linked by plain pointers so
 * that the curve can look across a join, while the camera's group list owns the groups. In the
 * other modes the move camera's update runs instead.
 */
#include "graphics/tPathCamera.h"

#include <algorithm>
#include <cmath>

namespace Vx {

namespace {

// The previous group's key before its last, the key a spline entering this group comes
// from. A group too short for that gives its last key, an empty one this group's first.
const tPathCamera::cKey* previousKey(const tPathCamera::Group& previous, const tPathCamera::cKey* first) {
    const size_t n = previous.mKeys.size();
    if (n >= 2) return previous.mKeys[n - 2].get();
    return n == 1 ? previous.mKeys[0].get() : first;
}

}  // namespace

tPathCamera::cKey* tPathCamera::Group::addKey(float time, const Vec3& position, const Vec3& target,
                                              float twist, float fov) {
    auto key = std::make_unique<cKey>();
    key->mTime = time;
    key->mPosition = position;
    key->mTarget = target;
    key->mTwist = twist;
    key->mFov = fov;
    mKeys.push_back(std::move(key));
    return mKeys.back().get();
}

float tPathCamera::Group::getDuration() const {
    return mKeys.empty() ? 0.0f : mKeys.back()->mTime;
}

void tPathCamera::Group::getControlKeys(float u, const cKey* out[4]) const {
    const size_t n = mKeys.size();
    auto k = [&](size_t i) { return mKeys[i].get(); };
    if (n <= 2) {
        const cKey* first = n != 0 ? k(0) : &mStartKey;
        out[0] = out[1] = out[2] = out[3] = first;
        return;
    }
    if (u < 1.0f) {
        // The spline leaves the captured pose and heads for the second key; the group's first key
        // is passed over.
        if (mpPrev && mbStartFromCamera) {
            out[0] = &mStartKey;
            out[1] = &mStartKey;
        } else {
            out[0] = mpPrev ? previousKey(*mpPrev, k(0)) : k(0);
            out[1] = k(0);
        }
        out[2] = k(1);
        out[3] = k(2);
        return;
    }
    // With five keys, u = 2.5 takes keys 1, 2, 3 and 4, counted from 0. From u = 3 on the last
    // segment below takes over, because key i + 2 would not exist.
    if (u < static_cast<float>(n - 2)) {
        const auto i = static_cast<size_t>(std::floor(u));
        out[0] = mpPrev && u < 2.0f ? &mStartKey : k(i - 1);
        out[1] = k(i);
        out[2] = k(i + 1);
        out[3] = k(i + 2);
        return;
    }
    const size_t i = n - 2;
    out[0] = k(i - 1);
    out[1] = k(i);
    out[2] = k(i + 1);
    // The next group's second key, where the spline leaving this group heads; a next group
    // too short for that ends on this group's last key.
    out[3] = mpNext && mpNext->mKeys.size() >= 2 ? mpNext->mKeys[1].get() : k(n - 1);
}

Vec2 tPathCamera::Group::evalTwistFov(float u) const {
    const size_t n = mKeys.size();
    if (n == 0) return {mStartKey.mTwist, mStartKey.mFov};
    u = std::clamp(u, 0.0f, static_cast<float>(n - 1));
    // At the very end u is n - 1, and the limit n - 2 turns that into f = 1 on the last segment.
    // The subtraction is done in float because a size_t would wrap for a single key; the outer max
    // then gives segment 0.
    const float segment = std::max(std::min(std::floor(u), static_cast<float>(n) - 2.0f), 0.0f);
    const float f = u - segment;
    const cKey* keys[4];
    getControlKeys(u, keys);
    const float f2 = f * f;
    const float f3 = f2 * f;
    // Catmull-Rom weights, which add up to 1. f = 0 gives (0, 1, 0, 0) and f = 1 gives (0, 0, 1,
    // 0), so the curve passes through the two middle keys; f = 0.5 gives (-0.0625, 0.5625, 0.5625,
    // -0.0625).
    const float w[4] = {(2.0f * f2 - f3 - f) / 2.0f, (3.0f * f3 - 5.0f * f2 + 2.0f) / 2.0f,
                        (4.0f * f2 - 3.0f * f3 + f) / 2.0f, (f3 - f2) / 2.0f};
    Vec2 out;
    for (int i = 0; i < 4; ++i) {
        out.x += keys[i]->mTwist * w[i];
        out.y += keys[i]->mFov * w[i];
    }
    return out;
}

tPathCamera::tPathCamera(uint8_t id) : tMoveCamera(id) {}

tPathCamera::~tPathCamera() {
    clearGroups();
}

// The groups and the path time stay, but the base reset selects mode Move, so the path rests until
// mode Path is set again.
void tPathCamera::reset() {
    tMoveCamera::reset();
    mbSwitchPending = 0;
    mbEvaluated = 0;
}

tPathCamera::Group* tPathCamera::addGroup() {
    // Each group has its own allocation, so pointers to earlier groups, mpPrev and mpNext among
    // them, stay valid when the list grows. They end with clearGroups.
    mGroups.push_back(std::make_unique<Group>());
    return mGroups.back().get();
}

tPathCamera::Group* tPathCamera::getGroup(uint16_t index) const {
    // An index with the top bit set names no group, which covers kNoGroup however long the list
    // is.
    if ((index & 0x8000u) != 0 || index >= mGroups.size()) return nullptr;
    return mGroups[index].get();
}

void tPathCamera::clearGroups() {
    mGroups.clear();
    mCurrentGroup = 0;
}

float tPathCamera::getCurrentDuration() const {
    const Group* group = getCurrentGroup();
    return group ? group->getDuration() : 0.0f;
}

void tPathCamera::setTime(float time) {
    const float duration = getCurrentDuration();
    if (time < 0.0f) time = duration;
    mTime = time;
    // With a next group named, reaching the duration is no end: the next forward step in
    // updatePath asks for the switch.
    mbEnded = time >= duration && getGroup(mNextGroup) == nullptr ? 1 : 0;
}

void tPathCamera::setTimeRate(float fraction) {
    setTime(getCurrentDuration() * fraction);
}

void tPathCamera::setNext(uint16_t index, uint8_t repeat) {
    Group* current = getCurrentGroup();
    if (!current) return;
    mNextGroup = index;
    mbRepeatNext = repeat;
    // The link shapes the last segment of the current group, whose fourth control key comes from
    // the next group.
    current->mpNext = getGroup(index);
}

void tPathCamera::updatePath() {
    mbEvaluated = 0;
    if (mMode != MODE_PATH) return;
    mPrevTime = mTime;
    if (!mbPlaying) return;
    const float d = getStepDelta();
    mbEnded = 0;
    mTime += d;
    const float duration = getCurrentDuration();
    // A negative step plays backwards and ends below 0 instead of at the duration.
    if (d >= 0.0f ? mTime < duration : mTime >= 0.0f) return;
    if (getGroup(mNextGroup) != nullptr) {
        // The time stays past the end so that updateMove can carry the rest over. With duration 2,
        // time 1.95 and a step of 0.1 it is 2.05 here and 0.05 after the switch.
        mbSwitchPending = 1;
    } else {
        mTime = d >= 0.0f ? duration : 0.0f;
        mbEnded = 1;
    }
}

void tPathCamera::updateMove(bool keepUpdating) {
    if (mMode != MODE_PATH) {
        tMoveCamera::updateMove(keepUpdating);
        return;
    }
    if (mbSwitchPending) {
        mbSwitchPending = 0;
        Group* next = getGroup(mNextGroup);
        if (next) {
            const float d = getStepDelta();
            const float duration = getCurrentDuration();
            if (d >= 0.0f && mTime >= duration) {
                mTime -= duration;
                next->mbStartFromCamera = 0;
            } else if (d < 0.0f && mTime <= 0.0f) {
                mTime = duration;
                next->mbStartFromCamera = 0;
            } else {
                mTime = 0.0f;
                next->mbStartFromCamera = 1;
            }
            // This must come before mCurrentGroup changes, or the group would be linked to itself
            // as its own predecessor.
            next->mpPrev = getCurrentGroup();
            mCurrentGroup = mNextGroup;
            // A group that names itself as next with repeat set therefore loops.
            if (!mbRepeatNext) mNextGroup = kNoGroup;
            next->mStartKey.mTime = 0.0f;
            // The pose is captured before evaluate() below overwrites it.
            next->mStartKey.mPosition = mPosition;
            next->mStartKey.mTarget = mTarget;
            next->mStartKey.mTwist = mTwist;
            next->mStartKey.mFov = mFov;
        }
    }
    evaluate();
}

float tPathCamera::calcParameter(const Group& group, float t) {
    const size_t n = group.mKeys.size();
    if (n == 0 || t <= 0.0f) return 0.0f;
    auto time = [&](size_t i) { return group.mKeys[i]->mTime; };
    float u = static_cast<float>(n - 1);
    // Finds the first segment whose end time reaches t. Keys at 0, 2 and 6 with t = 3 give segment
    // 1 and u = 1 + (3 - 2) / 4 = 1.25; a t past the last key keeps u = n - 1.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (i == 0 && time(0) > t) {
            u = t / time(0);
            break;
        }
        if (time(i + 1) >= t) {
            // Two keys at one time: the segment's start rather than 0 / 0.
            const float span = time(i + 1) - time(i);
            u = static_cast<float>(i) + (span > 0.0f ? (t - time(i)) / span : 0.0f);
            break;
        }
    }
    return std::clamp(u, 0.0f, static_cast<float>(n - 1));
}

void tPathCamera::evaluate() {
    const Group* group = getCurrentGroup();
    mbEvaluated = 1;
    if (!group || group->mKeys.empty()) return;
    const size_t n = group->mKeys.size();
    const float u = calcParameter(*group, mTime);
    // The fraction must belong to the same segment that getControlKeys and evalTwistFov choose for
    // u, or position and target would part from twist and fov.
    const float segment = std::max(std::min(std::floor(u), static_cast<float>(n) - 2.0f), 0.0f);
    const float f = u - segment;
    const cKey* keys[4];
    group->getControlKeys(u, keys);
    mPosition = catmullRom(keys[0]->mPosition, keys[1]->mPosition, keys[2]->mPosition, keys[3]->mPosition, f);
    mTarget = catmullRom(keys[0]->mTarget, keys[1]->mTarget, keys[2]->mTarget, keys[3]->mTarget, f);
    const Vec2 twistFov = group->evalTwistFov(u);
    mTwist = twistFov.x;
    mFov = twistFov.y;
}

}  // namespace Vx
