/*
 * Keeps track of where the heroine is relative to the pet and how long the pet has been carried,
 * and rewrites the pet's stay bit, all in updateB. comeBeside is a separate request: it probes the
 * ground around another character with rays, turns that character and fills the pet's move target
 * for the walk. While the heroine is unknown or the pet is down, the heroine fields hold NaN, so
 * their readers must be ready for it. liftAttachedPets works from the carrier's side and needs no
 * instance.
 */
#include "heroine/species/cChrExPet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tYoruneFarm.h"
#include "heroine/species/ChrExHelpers.h"
#include "math/ScalarMath.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {
constexpr float kEpsilon = 1e-5f;
constexpr float kPi = 3.14159265f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
// comeBeside: rays start this high above the other character's feet; a wall nearer than the
// distance plus this blocks the spot.
constexpr float kProbeHeight = 50.0f;
constexpr float kWallMargin = 30.0f;

// The mode sits in the low four bits of mPlayerMode, so 0x13 counts as mode 3.
bool isFarmHeroine(const tCharacter& character) {
    static const uint32_t kYorune = Vx::hashString("Yorune");
    const uint8_t mode = character.mPlayerMode & 0x0F;
    return character.mNameHash == kYorune && (mode == 1 || mode == 3);
}

// Without a sSpec or a date it counts as day, which keeps the night rule in updateB off.
bool isDaytime() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return !date || date->isDaytime();
}
}  // namespace

cChrExPet::cChrExPet(tCharacter& owner) : iChrEx(owner) {
    clearHeroine();
}

cChrExPet::~cChrExPet() = default;

// NaN fails every ordered comparison, so a test such as distance < 100 is false while she is
// unknown. The constructor calls this because mHeroineDistance and mHeroineAngle have no
// initializers.
void cChrExPet::clearHeroine() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mHeroinePos = Vx::Vec3(nan, nan, nan);
    mHeroineDistance = nan;
    mHeroineAngle = nan;
}

void cChrExPet::reset() {
    clearHeroine();
    mCarriedTime = 0.0f;
}

void cChrExPet::updateB() {
    const bool down = (mOwner.getFlagWord(1) & tCharacter::ACT_FLAG_DOWN) != 0;
    const tCharacter* heroine = chrEx_findHeroine();
    if (down || !heroine) {
        clearHeroine();
    } else {
        mHeroinePos = heroine->mCenter;
        const Vx::Vec3 d = mHeroinePos - mOwner.mCenter;
        mHeroineDistance = Vx::Vec3::length(d);
        mHeroineAngle = 0.0f;
        const float flatSq = d.x * d.x + d.z * d.z;
        // When she is at the same spot or straight above or below, there is no horizontal
        // direction: the angle stays 0 and nothing is divided by a zero length.
        if (mHeroineDistance >= kEpsilon && flatSq >= kEpsilon) {
            const float flat = std::sqrt(flatSq);
            const float yaw = mOwner.mAngle.y * kDegreesToRadians;
            // Dot product of the pet's forward (-sin yaw, -cos yaw) and the flat direction to her.
            // At yaw 0, a heroine towards -Z gives 1 and angle 0, one towards +Z gives -1 and
            // angle pi. Left and right give the same angle.
            const float facing = -std::sin(yaw) * (d.x / flat) - std::cos(yaw) * (d.z / flat);
            // Rounding can push the dot product just past 1, where acos would return NaN.
            mHeroineAngle = std::acos(std::clamp(facing, -1.0f, 1.0f));
        }
    }

    bool stay = false;
    if (!isDaytime() && down) {
        stay = true;
    } else {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* player = characters ? characters->getPlayer() : nullptr;
        if (player && isFarmHeroine(*player)) {
            const auto* farm = dynamic_cast<const tYoruneFarm*>(player);
            stay = farm && farm->getHeldObject() != nullptr;
        }
    }
    // The bit is set or cleared on each call, so a value written elsewhere lasts only until the
    // next updateB.
    if (stay)
        mOwner.mMoveMode |= MOVE_MODE_STAY;
    else
        mOwner.mMoveMode &= ~MOVE_MODE_STAY;

    const uint32_t carrierId = mOwner.getAttachId();
    const sCharacter* characters = sCharacter::get();
    const tCharacter* carrier = carrierId != 0 && characters ? characters->findCharacter(carrierId) : nullptr;
    // Time adds up only while the carrier can be found and its mAction is 0; otherwise it starts
    // over.
    if (!carrier || carrier->mAction != 0)
        mCarriedTime = 0.0f;
    else
        mCarriedTime += mOwner.getFrameDelta();
}

void cChrExPet::comeBeside(tCharacter& other, float distance) {
    const Vx::Vec3& p = mOwner.getPosition();
    const Vx::Vec3& o = other.getPosition();
    const float dx = o.x - p.x;
    const float dz = o.z - p.z;
    // The angle whose (sin, cos) points from the other character to the pet. With the pet at the
    // origin and the other at z = 10, atan2(-10, 0) - pi/2 is -pi, which gives (0, -1). If both
    // share a spot there is no such direction, and the other's own yaw is used.
    const float approach = std::sqrt(dx * dx + dz * dz) < kEpsilon ? other.mAngle.y * kDegreesToRadians
                                                                   : std::atan2(-dz, dx) - kPi * 0.5f;

    float best = std::numeric_limits<float>::max();
    bool found = false;
    Vx::Vec3 spot;
    const Vx::Vec3 from(o.x, o.y + kProbeHeight, o.z);
    for (int i = 0; i < 8; ++i) {
        const float m = approach + static_cast<float>(i) * kPi * 0.25f;
        const float s = std::sin(m);
        const float c = std::cos(m);
        tBg::RAY_RESULT_T wall;
        const bool blocked =
            chrEx_castRay(from, Vx::Vec3(s, 0.0f, c), wall) && wall.mDistance < distance + kWallMargin;
        if (blocked) continue;
        tBg::RAY_RESULT_T floor;
        if (!chrEx_castRay(Vx::Vec3(o.x + s * distance, o.y + kProbeHeight, o.z + c * distance),
                           Vx::Vec3(0.0f, -1.0f, 0.0f), floor))
            continue;
        const float d = Vx::Vec3::distance(floor.mPosition, o);
        // The distance includes height, so on flat ground the spots tie and the first one, on the
        // pet's side, is kept. A later spot must be nearer by more than 1 unit: at distance 100, a
        // floor 50 lower gives about 112 and loses to a level one at 100.
        if (d < best - 1.0f) {
            best = d;
            spot = floor.mPosition;
            found = true;
        }
    }
    if (!found) spot = Vx::Vec3::transform(Vx::Vec3(0.0f, 0.0f, -distance), other.getJointMatrix("Y"));

    // Read as a yaw, approach plus half a turn looks from the other character to the pet. The
    // loops bring it into -pi to pi before it becomes degrees.
    float face = approach + kPi;
    while (face > kPi) face -= 2.0f * kPi;
    while (face < -kPi) face += 2.0f * kPi;
    other.startTurn(chrMove_initTurnRequest(face * kRadiansToDegrees));

    cChrMoveTarget& move = *mOwner.getMoveTarget();
    move.reset();
    // Read as a yaw, approach looks from the pet's old place towards the other character, because
    // forward is (-sin, -cos).
    move.mFinalYaw = approach * kRadiansToDegrees;
    move.mFinalTurnTime = 2.0f;
    move.addPoint(spot);
    move.setIndex(0);
    mOwner.mVelocity0.setSpeed(mOwner.mDatabase ? mOwner.mDatabase->mMoveSpeed[1] : 0.0f);
    mOwner.mVelocity0.setAcceleration(0.0f);
    mOwner.mMoveStateOverride = 1;
}

void cChrExPet::liftAttachedPets(tCharacter& carrier) {
    if (!carrier.mTeam) return;
    static const uint32_t kInu = Vx::hashString("Inu");
    static const uint32_t kNeko = Vx::hashString("Neko");
    const sCharacter* characters = sCharacter::get();
    tChrPostProcess* post = characters ? characters->getPostProcess() : nullptr;
    for (tCharacter* member : carrier.mTeam->getMembers()) {
        if (!member || member->getAttachId() != carrier.getId()) continue;
        // The database's name hash goes before the character's own, which is used only without a
        // database.
        const uint32_t kind = member->mDatabase ? member->mDatabase->mNameHash : member->mNameHash;
        if (kind != kInu && kind != kNeko) continue;
        member->mActionRequest = {1, kLiftedAction};
        if (kind == kInu && post)
            post->mAttachManager.request(member->getId(), carrier.getId(), kCarryJoint, Vx::Vec3(), 0.0f);
    }
}
