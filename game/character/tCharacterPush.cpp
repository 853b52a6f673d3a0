// Pushing: bodies of two characters apart, and a character out of the stage.
#include <algorithm>
#include <cmath>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/tCharacter.h"
#include "flow/iGame.h"
#include "model/cModel.h"
#include "stage/cBgArea.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kRadiansToDegrees = 57.29578f;
// A move this long or longer is resolved by one query: it is a jump of place, not a walk.
constexpr float kLongMove = 300.0f;
// The stepped capsule starts this far above the feet.
constexpr float kStepHeight = 15.0f;
// The push's stage ray starts this far above the feet.
constexpr float kPushRayLift = 30.0f;
constexpr uint16_t kPushRayMask = 0x1FF;
// Two Aburamushi facing apart by this much or more pass each other.
constexpr float kAburamushiYaw = 135.0f;
// The stage's ignore lists of stage objects that let opponents and crashed characters through.
constexpr uint16_t kIgnoreOpponents = 7;
constexpr uint16_t kIgnoreCrashed = 8;

using C = tCharacter;

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// Side-view play: an in-game process that does not move in 3D.
bool isSideView() {
    const iGame* game = iGame::get();
    return game && !game->is3DMove();
}

float modelScale(const tCharacter& character) {
    const Vx::cModel* model = character.mModel.get();
    return model ? std::max({model->mScale.x, model->mScale.y, model->mScale.z}) : 1.0f;
}

Vx::Vec3 matrixPosition(const tCharacter& character) {
    return {character.mMatrix.r3.x, character.mMatrix.r3.y, character.mMatrix.r3.z};
}

float fieldRadius(const tCharacter& character) {
    return character.mDatabase ? static_cast<float>(character.mDatabase->mFieldRadius) : 0.0f;
}

// The pairs the species keep apart from pushing.
bool passesBy(const tCharacter& a, const tCharacter& b) {
    static const uint32_t kDiduvizo = Vx::hashString("Diduvizo");
    static const uint32_t kHomusubi = Vx::hashString("Homusubi");
    static const uint32_t kOmizuchi[3] = {Vx::hashString("Omizuchi"), Vx::hashString("OmizuchiDo"),
                                          Vx::hashString("OmizuchiKa")};
    static const uint32_t kAburamushi = Vx::hashString("Aburamushi");
    const auto colouredDiduvizo = [](const tCharacter& c) {
        return c.mNameHash == kDiduvizo && (c.mColor & 0x0F) != 0;
    };
    if ((colouredDiduvizo(a) && b.mNameHash == kHomusubi) ||
        (colouredDiduvizo(b) && a.mNameHash == kHomusubi))
        return true;
    const auto omizuchi = [](const tCharacter& c) {
        return std::find(std::begin(kOmizuchi), std::end(kOmizuchi), c.mNameHash) != std::end(kOmizuchi);
    };
    if (omizuchi(a) && omizuchi(b)) return true;
    if (a.mNameHash == kAburamushi && b.mNameHash == kAburamushi && a.mDatabase == b.mDatabase) {
        if ((a.mBody & 0x0F) != (b.mBody & 0x0F)) return true;
        float yaw = std::fmod(std::fabs(a.mAngle.y - b.mAngle.y), 360.0f);
        if (yaw > 180.0f) yaw = 360.0f - yaw;
        if (yaw >= kAburamushiYaw) return true;
    }
    return false;
}

// The model re-posed where the push left the character, and the accessories with it.
void reposeAfterPush(tCharacter& character) {
    character.setFlag(2, C::STATE_FLAG_BODY);
    character.updateModel(false);
    for (const auto& accessory : character.mAccessories) {
        if (accessory->mModel) accessory->mModel->setMatrix(accessory->computeMatrix());
    }
}

// The rest of the push of a pair within reach: the skip words, the species that pass each
// other, the deepest overlap of the body volumes and the push. Out of line, so that the reject
// before it needs no frame.
[[gnu::noinline]] void pushApart(tCharacter& a, tCharacter& b) {
    if ((b.getFlagWord(0) & C::CHR_FLAG_NO_ACTIVE) || (b.getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT) ||
        (b.mSysFlag & (C::SYS_FLAG_NOT_HITTABLE | C::SYS_FLAG_NO_GROUND_STEP)) ||
        (b.getFlagWord(3) & (C::SWITCH_FLAG_DISP | C::SWITCH_FLAG_TOUCH)))
        return;
    if (b.mAbility->getFlagsB() & cChrAbility::FLAG_B_TOUCH_NG) return;
    if (passesBy(a, b)) return;

    Vx::iCollision::HIT_T deepest;
    uint32_t flagsB = 0;
    bool touched = false;
    for (const CHR_FIELD_VOLUME_T& mine : a.mFieldVolumes) {
        if (!mine.mpVolume || !mine.mpVolume->isEnabled()) continue;
        for (const CHR_FIELD_VOLUME_T& theirs : b.mFieldVolumes) {
            if (!theirs.mpVolume || !theirs.mpVolume->isEnabled()) continue;
            Vx::iCollision::HIT_T hit;
            if (!mine.mpVolume->getShape().test(theirs.mpVolume->getShape(), &hit)) continue;
            if (!touched || hit.mDepth > deepest.mDepth) {
                deepest = hit;
                flagsB = theirs.mpVolume->mFlags;
                touched = true;
            }
        }
    }
    if (!touched || deepest.mDepth < kEpsilon) return;

    const Vx::Vec3 positionA = matrixPosition(a);
    const Vx::Vec3 positionB = matrixPosition(b);
    const Vx::Vec3 reference =
        (flagsB & iChrCollision::FLAG_PUSH_FROM_CONTACT) ? deepest.mPosition : positionB;
    Vx::Vec3 direction =
        (flagsB & iChrCollision::FLAG_PUSH_ALONG_NORMAL) ? deepest.mNormal : positionA - reference;
    if (!(flagsB & iChrCollision::FLAG_PUSH_VERTICAL)) direction.y = 0.0f;
    if (isSideView()) direction.z = 0.0f;
    const float length = Vx::Vec3::length(direction);
    direction = length < kEpsilon ? Vx::Vec3(-a.mMatrix.r2.x, -a.mMatrix.r2.y, -a.mMatrix.r2.z)
                                  : direction * (1.0f / length);

    const auto immovable = [](const tCharacter& c) {
        return (c.getFlagWord(3) & C::SWITCH_FLAG_PUSH_BACK) ||
               (c.mAbility->getFlagsB() & cChrAbility::FLAG_B_PUSH_BACK_NG);
    };
    const auto yielding = [](const tCharacter& c) {
        return (c.getFlagWord(3) & C::SWITCH_FLAG_PUSH) || (c.mAbility->getFlagsB() & cChrAbility::FLAG_B_PUSH_NG);
    };
    float shareA = 0.5f;
    float shareB = 0.5f;
    const bool fixedA = immovable(a);
    const bool fixedB = immovable(b);
    if (fixedA != fixedB) {
        shareA = fixedA ? 0.0f : 1.0f;
        shareB = 1.0f - shareA;
    }
    // A yielding character takes the whole push, whatever the other holds.
    const bool yieldsA = yielding(a);
    const bool yieldsB = yielding(b);
    if (yieldsA != yieldsB) {
        shareA = yieldsA ? 1.0f : 0.0f;
        shareB = 1.0f - shareA;
    }

    a.applyPush(b, direction * (shareA * deepest.mDepth));
    b.applyPush(a, direction * (-shareB * deepest.mDepth));
    reposeAfterPush(a);
    reposeAfterPush(b);
}

}  // namespace

void tCharacter::pushBody(tCharacter& other) {
    if (&other == this) return;
    // The radius reject first: it turns away nearly every pair of the pass, and every test
    // after it is pure, so the order changes nothing. It reads three lines of the other
    // character (the model, the radius and the matrix's translation); the skip words are read
    // only for pairs within reach.
    const float reach = mModelRadius * modelScale(*this) + other.mModelRadius * modelScale(other);
    if (Vx::Vec3::lengthSq(matrixPosition(*this) - matrixPosition(other)) > reach * reach) return;
    pushApart(*this, other);
}

void tCharacter::applyPush(tCharacter& other, const Vx::Vec3& push) {
    const float length = Vx::Vec3::length(push);
    if (length < kEpsilon) return;
    Vx::Vec3 p = push;
    if (const tBg* stage = currentStage()) {
        const Vx::Vec3 n = push * (1.0f / length);
        tBg::RAY_QUERY_T query;
        query.mOrigin = mPos + Vx::Vec3(0.0f, kPushRayLift, 0.0f);
        query.mDirection = n;
        query.mLength = fieldRadius(*this) + length;
        query.mMask = kPushRayMask;
        RAY_HIT_T hit;
        if (stage->castRay(query, hit)) {
            const float overshoot = query.mLength - hit.mDistance;
            p -= n * overshoot;
            if (!(other.mAbility->getFlagsB() & cChrAbility::FLAG_B_PUSHBACK_BG_NG))
                other.mPos -= n * overshoot;
        }
    }
    mPos += p;
}

Vx::cResourceCollisionGrid::CAPSULE_T tCharacter::makeFieldCapsule(bool stepped) const {
    const float s = modelScale(*this);
    const float radius = fieldRadius(*this);
    const Vx::Vec3 offset = mDatabase ? mDatabase->mFieldOffset : Vx::Vec3();
    const Vx::Vec3 o =
        Vx::Vec3::lengthSq(offset) >= kEpsilon ? Vx::Vec3::transformNormal(offset, mMatrix) : Vx::Vec3();
    Vx::cResourceCollisionGrid::CAPSULE_T capsule;
    capsule.mCenter = Vx::Vec3(mPos.x + o.x, mPos.y + o.y + (mHeight * s - o.y) * 0.5f, mPos.z + o.z);
    float half = (mHeight * 0.5f - radius) * s;
    const bool floating = (getFlagWord(1) & ACT_FLAG_FLOAT) != 0;
    if (floating) half = std::min(half, (capsule.mCenter.y - getLowestJointHeight() - radius) * s);
    if (stepped && !floating) {
        capsule.mCenter.y += kStepHeight;
        half -= kStepHeight;
    }
    capsule.mHalfLength = std::max(half, kEpsilon);
    capsule.mRadius = radius * s;
    return capsule;
}

void tCharacter::updateStageStep() {
    mFieldPush = Vx::Vec3();
    Vx::Vec3 move = mPos - mPosOld;
    move.y -= mSnapY;
    const tBg* stage = currentStage();
    const cBgArea* area = stage ? stage->getArea() : nullptr;
    if (Vx::Vec3::lengthSq(move) < kEpsilon || !area) return;

    const float distance = Vx::Vec3::length(move);
    Vx::Vec3 u = move * (1.0f / distance);
    // The frame the character leaves the ground its upward move does not lift it off walls.
    const bool floating = (getFlagWord(1) & ACT_FLAG_FLOAT) != 0;
    if (floating && !(getFlagWordOld(1) & ACT_FLAG_FLOAT) && u.y > 0.0f) u.y = -u.y;

    Vx::cResourceCollisionGrid::CAPSULE_T capsule = makeFieldCapsule(true);
    std::vector<void*> ignore;
    if (mRideObject) ignore.push_back(const_cast<void*>(mRideObject));
    const auto addIgnored = [&ignore, stage](uint16_t list) {
        for (void* object : stage->getRegistration(list)) {
            if (std::find(ignore.begin(), ignore.end(), object) == ignore.end()) ignore.push_back(object);
        }
    };
    if (mTeam && (mTeam->getFlags() & cChrTeam::FLAG_OPPONENT_TEAM)) addIgnored(kIgnoreOpponents);
    if ((getFlagWord(1) & ACT_FLAG_DAMAGE) && (getFlagWord(4) & EX_FLAG_CANCEL)) addIgnored(kIgnoreCrashed);
    const bool flat = isSideView();

    Vx::Vec3 push;
    const float stride = capsule.mRadius - kEpsilon;
    if (stride <= 0.0f || distance < stride || distance >= kLongMove) {
        push = area->pushCapsule(capsule, u, ignore, flat);
    } else {
        // Walk the capsule from where the frame began, so that a thin wall is not passed by.
        capsule.mCenter -= move;
        float remaining = distance;
        while (remaining > 0.0f) {
            const float step = std::min(stride, remaining);
            capsule.mCenter += u * step;
            remaining -= step;
            const Vx::Vec3 out = area->pushCapsule(capsule, u, ignore, flat);
            if (Vx::Vec3::lengthSq(out) >= kEpsilon) {
                push = out - u * remaining;
                if (flat) push.z = 0.0f;
                break;
            }
        }
    }
    if (Vx::Vec3::lengthSq(push) < kEpsilon) return;

    mPos += push;
    updateModel(false);
    updateMatrix();
    for (const auto& accessory : mAccessories) {
        if (accessory->mModel) accessory->mModel->setMatrix(accessory->computeMatrix());
    }
    mFieldPush = push;
    const float angle = std::atan2(push.y, push.x) * kRadiansToDegrees;
    mFieldSlope = static_cast<uint8_t>(std::min(2.0f, std::trunc(std::fabs(angle - 90.0f) / 60.0f)));
    setFlag(2, STATE_FLAG_FIELD);
}
