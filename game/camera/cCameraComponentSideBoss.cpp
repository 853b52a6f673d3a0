#include "camera/cCameraComponentSideBoss.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "particle/sEffect.h"

namespace {

constexpr float kMinWeight = 1e-5f;
// Two characters side by side raise the framed points by up to this much.
constexpr float kSideRaise = 70.0f;
// Apart by this much the view starts to pull back; by this much more it is fully back.
constexpr float kZoomStart = 500.0f;
constexpr float kZoomRange = 500.0f;
constexpr float kBaseDepth = -1100.0f;
constexpr float kZoomDepth = 200.0f;
// The heroine stays this far inside the view's edges.
constexpr float kEdgeMargin = 100.0f;
// 10 and 5 degrees.
constexpr float kYawLimit = 0.17453292f;
constexpr float kPitchLimit = 0.08726646f;
constexpr float kDofLowering = 0.02f;

// Word 3's Visible and Disp bits: either hides the character.
constexpr uint32_t kHiddenSwitches = tCharacter::SWITCH_FLAG_VISIBLE | tCharacter::SWITCH_FLAG_DISP;

}  // namespace

cCameraComponentSideBoss::cCameraComponentSideBoss(tGameCamera* owner, const std::string& name)
    : iCameraComponent(owner, name) {
    mFov = kFov;
}

float cCameraComponentSideBoss::getDelta() const {
    const tGameCamera* camera = getOwner();
    return camera ? camera->getFrameDelta() : 1.0f;
}

void cCameraComponentSideBoss::reset() {
    mFocus.clear();
    mZoomNear = 1.0f;
    mZoomFar = 1.0f;
    compute(1.0f, true);
    mFov = kFov;
}

void cCameraComponentSideBoss::update() {
    if (mWeight >= kMinWeight) compute(kRate * getDelta(), false);
    iCameraComponent::update();
}

void cCameraComponentSideBoss::compute(float rate, bool snap) {
    if (mPrevWeight < kMinWeight) rate = 1.0f;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return;
    Vx::Vec3 sum;
    calcFocusPoint(&sum, *player, snap);
    if (std::isnan(sum.x) || std::isnan(sum.y) || std::isnan(sum.z)) return;

    // The focus is a mean of positions; it is laid on her centre.
    const Vx::Vec3 centre = player->mCenter;
    Vx::Vec3 p = centre;
    Vx::Vec3 f = centre + (sum - player->getPosition());
    const Vx::Vec3 d = f - p;
    const float length = Vx::Vec3::length(d);
    if (length >= kMinWeight) {
        // Side by side, both points rise so that the heads stay in view.
        const float raise = std::fabs(d.x / length) * kSideRaise;
        p.y += raise;
        f.y += raise;
    }

    const Vx::Vec3 middle = (p + f) * 0.5f;
    const float t = std::clamp((Vx::Vec3::distance(p, f) - kZoomStart) / kZoomRange, 0.0f, 1.0f);
    const float s = (3.0f - 2.0f * t) * t * t;
    const float nearDepth = kBaseDepth + kZoomDepth * mZoomNear;
    const float farDepth = kBaseDepth - kZoomDepth * mZoomFar;
    const float depth = nearDepth + (farDepth - nearDepth) * s;

    Vx::Vec3 look = middle;
    if (const tGameCamera* owner = getOwner()) {
        float distances[6];
        owner->getPlaneDistances(distances, middle, 0.0f);
        // A view narrower than the margins keeps her unraised centre on that axis; a view
        // without planes does not hold her.
        const float hx = (distances[2] + distances[3]) * 0.5f - kEdgeMargin;
        const float hy = (distances[0] + distances[1]) * 0.5f - kEdgeMargin;
        if (!std::isnan(hx)) {
            const float h = std::max(hx, 0.0f);
            look.x = std::clamp(look.x, centre.x - h, centre.x + h);
        }
        if (!std::isnan(hy)) {
            const float h = std::max(hy, 0.0f);
            look.y = std::clamp(look.y, centre.y - h, centre.y + h);
        }
    }
    mLookAt += (look - mLookAt) * rate;

    const float yaw = std::clamp(d.x / 750.0f, -1.0f, 1.0f) * kYawLimit;
    const float pitch = std::clamp(d.y / 250.0f, -1.0f, 1.0f) * -kPitchLimit;
    Vx::Vec3 direction(0.0f, 0.0f, 1.0f);
    if (yaw * yaw + pitch * pitch >= kMinWeight) {
        direction = Vx::Vec3(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    }
    const Vx::Vec3 eye = mLookAt + direction * depth;
    mEye += (eye - mEye) * rate;

    if (sEffect* effects = sEffect::get()) {
        cDofUtility& dof = effects->mDof;
        dof.mNearLimit =
            std::min(dof.mNearLimit, dof.mTargets[cDofUtility::NEAR] - mZoomNear * kDofLowering * (1.0f - s));
    }
}

void cCameraComponentSideBoss::calcFocusPoint(Vx::Vec3* out, const tCharacter& player, bool snap) {
    const float delta = getDelta();
    for (FOCUS_T& focus : mFocus) {
        focus.mFlags = (focus.mFlags & FOCUS_T::FLAG_NEAR) ? FOCUS_T::FLAG_WAS_NEAR : 0u;
    }

    const Vx::Vec3 playerPos = player.getPosition();
    Vx::Vec3 sum;
    float total = 0.0f;

    // The characters near the player now, in team order, then list order.
    if (const sCharacter* characters = sCharacter::get()) {
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            for (const tCharacter* character : characters->getTeam(team).getMembers()) {
                if (character == &player) continue;
                if (character->getFlagWord(3) & (tCharacter::SWITCH_FLAG_NO_FOCUS | kHiddenSwitches)) continue;
                const Vx::Vec3 position = character->getPosition();
                const Vx::Vec3 offset = position - playerPos;
                // Written as "not nearer" so that a position that is not a number stays out.
                if (!(Vx::Vec3::lengthSq(offset) < kNearDistanceSq)) continue;

                size_t index = 0;
                while (index < mFocus.size() && mFocus[index].mId != character->getId()) ++index;
                if (index == mFocus.size()) mFocus.emplace_back(character->getId());
                FOCUS_T& focus = mFocus[index];

                if (snap) {
                    focus.mWeight.mMode = Vx::iEasing::NoActive;
                    focus.mWeight.mCurrent = 1.0f;
                    focus.mWeight.mStart = 1.0f;
                    focus.mWeight.mEnd = 1.0f;
                }
                if (focus.mFlags & FOCUS_T::FLAG_WAS_NEAR) {
                    focus.mWeight.update(delta);
                } else {
                    // Just came near, or came back while fading: ease up from where the weight is.
                    focus.mWeight.playFromCurrent(Vx::iEasing::Normal, kFadeFrames, Vx::iEasing::Parabolic,
                                                  -1.0f, 1.0f, false);
                }
                focus.mFlags |= FOCUS_T::FLAG_NEAR;
                focus.mPosition = position;

                const float weight = focus.mWeight.mCurrent;
                if (weight >= kMinWeight) {
                    sum += offset * weight;
                    total += weight;
                }
            }
        }
    }

    // The records of characters that are no longer near fade from where they were last seen.
    for (size_t index = 0; index < mFocus.size();) {
        FOCUS_T& focus = mFocus[index];
        if (focus.mFlags & FOCUS_T::FLAG_NEAR) {
            ++index;
            continue;
        }
        if (focus.mFlags & FOCUS_T::FLAG_WAS_NEAR) {
            focus.mWeight.playFromCurrent(Vx::iEasing::Normal, kFadeFrames, Vx::iEasing::Parabolic, -1.0f,
                                          0.0f, false);
        } else {
            focus.mWeight.update(delta);
        }
        const float weight = focus.mWeight.mCurrent;
        if (weight >= kMinWeight) {
            sum += (focus.mPosition - playerPos) * weight;
            total += weight;
            ++index;
        } else {
            mFocus.erase(mFocus.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    if (total < kMinWeight) {
        const float nan = std::bit_cast<float>(0x7fc00000u);
        *out = Vx::Vec3(nan, nan, nan);
        return;
    }
    const float r = 1.0f / total;
    *out = Vx::Vec3(playerPos.x + r * sum.x, playerPos.y + r * sum.y, playerPos.z + r * sum.z);
}
