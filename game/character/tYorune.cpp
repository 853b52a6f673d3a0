/*
 * Runs a character that carries its own cloth weapon, and helps characters aim. Most life cycle
 * and frame steps go to tCharacter first and then to mRizavodi, so the cloth works on the settled
 * character. The aim helpers are chained: aimSide picks a side, findAimDirection bends it towards
 * a target, and faceAimDirection turns the character.
 */
#include "character/tYorune.h"

#include <cmath>

#include "character/cChrSpeak.h"
#include "heroine/YoruneClothAnchors.h"
#include "heroine/cloth/iRizavodiAct.h"
#include "heroine/cloth/tRizavodi.h"
#include "model/cModel.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kDegrees = 57.29578f;
// Speech flag the double sets at every reset.
constexpr uint8_t kSpeakResetFlag = 1u << 2;

}  // namespace

tYoruneDark::tYoruneDark(const cChrDatabase* database) : tCharacter(database), mRizavodi(*this) {}

tYoruneDark::~tYoruneDark() = default;

void tYoruneDark::start() {
    tCharacter::start();
    // The ribbon's anchors are built from the model, so without one there is no ribbon.
    if (!mModel) return;
    mRizavodi.createRibbon(yorune_buildClothAnchors(*mModel));
}

void tYoruneDark::updateA() {
    // The cloth's action step comes before the base step, its follow-up after it.
    mRizavodi.updateAction();
    tCharacter::updateA();
    mRizavodi.afterUpdateA();
}

void tYoruneDark::updateB() {
    tCharacter::updateB();
    mRizavodi.onUpdateB();
}

void tYoruneDark::kill() {
    tCharacter::kill();
    mRizavodi.kill();
}

void tYoruneDark::reset(uint8_t arg) {
    tCharacter::reset(arg);
    if (mSpeak) mSpeak->setFlags(kSpeakResetFlag);
    mRizavodi.reset();
}

void tYoruneDark::preUpdate() {
    tCharacter::preUpdate();
    mRizavodi.preUpdate();
}

void tYoruneDark::restoreLife() {
    tCharacter::restoreLife();
    mRizavodi.onRestoreLife();
}

void tYoruneDark::clearFrameRequests() {
    tCharacter::clearFrameRequests();
    mRizavodi.updateThrowCount();
}

void tYoruneDark::beginAction() {
    tCharacter::beginAction();
    mRizavodi.onActionStart();
}

void tYoruneDark::moveHook() {
    mRizavodi.onMove();
}

Vx::Vec3 tYoruneDark::findAimDirection(const tCharacter& character, const Vx::Vec3& d) {
    const tCharacter* target =
        character.findTargetInCone(character.mCenter, d, kAimReach, kAimHalfAngle, character.mTeam, nullptr);
    if (!target) return d;
    // Depth is dropped, so the aim stays in the x-y plane.
    const Vx::Vec3 v(target->mCenter.x - character.mCenter.x, target->mCenter.y - character.mCenter.y, 0.0f);
    const float length = v.length();
    // An offset of (3, 4) becomes (0.6, 0.8); a target on the same spot would divide by zero, so d
    // stands.
    return length >= kEpsilon ? v * (1.0f / length) : d;
}

void tYoruneDark::faceAimDirection(tCharacter& character, const Vx::Vec3& d) {
    character.mVelocity4.mDirection = d;
    // Level gives pitch 0, straight up 90, straight down -90.
    character.mAngle.x = 90.0f - std::atan2(std::sqrt(d.x * d.x + d.z * d.z), d.y) * kDegrees;
    // A vertical aim has no side, so the old yaw stays.
    if (std::fabs(d.x) >= kEpsilon) character.mAngle.y = d.x >= 0.0f ? -90.0f : 90.0f;
}

void tYoruneDark::aimSide(tCharacter& character) {
    const float a = character.checkCameraFacing() ? 1.5707964f : -1.5707964f;
    const Vx::Vec3 d(std::sin(a), std::cos(a), 0.0f);
    faceAimDirection(character, findAimDirection(character, d));
}
