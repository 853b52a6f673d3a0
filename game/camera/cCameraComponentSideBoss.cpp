#include "camera/cCameraComponentSideBoss.h"

#include <bit>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"

namespace {

constexpr float kMinWeight = 1e-5f;

}  // namespace

cCameraComponentSideBoss::cCameraComponentSideBoss(tGameCamera* owner, const std::string& name)
    : iCameraComponent(owner, name) {
    mFov = 39.5f;
}

float cCameraComponentSideBoss::getDelta() const {
    const tGameCamera* camera = getOwner();
    return camera ? camera->getFrameDelta() : 1.0f;
}

void cCameraComponentSideBoss::reset() {
    mFocus.clear();
    mZoomNear = 1.0f;
    mZoomFar = 1.0f;
    const sCharacter* characters = sCharacter::get();
    if (const tCharacter* player = characters ? characters->getPlayer() : nullptr) {
        Vx::Vec3 focus;
        calcFocusPoint(&focus, *player, true);
    }
    mFov = 39.5f;
}

void cCameraComponentSideBoss::update() {
    if (mWeight >= kMinWeight) {
        const sCharacter* characters = sCharacter::get();
        if (const tCharacter* player = characters ? characters->getPlayer() : nullptr) {
            Vx::Vec3 focus;
            calcFocusPoint(&focus, *player, false);
        }
    }
    iCameraComponent::update();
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
                if (character->getFlagWord(3) & tCharacter::SWITCH_FLAG_NO_FOCUS) continue;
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
