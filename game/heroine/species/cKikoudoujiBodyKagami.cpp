/*
 * Runs the mirror's beam: it aims the beam, shows it and applies its poison or slow to characters
 * standing in it. aimLaser checks a script record, keeps a pointer to it and builds the beam's
 * matrix with the beam off; startLaser then turns the beam on and takes over two effect ids. While
 * it is on, updateB rebuilds the two edge lines from the matrix and record and tests the other
 * teams' characters against them. Everything passes through the shared mLaser, so the record has
 * to stay alive until reset or another accepted aim replaces it.
 */
#include "heroine/species/cKikoudoujiBodyKagami.h"

#include <algorithm>
#include <cmath>

#include "character/cChrAbility.h"
#include "character/cChrTarget.h"
#include "character/cChrTeam.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "heroine/species/cChrExKikoudouji.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kDegreeToRadian = 0.017453292f;

Vx::Vec3 toVec3(const Vx::Vec4& v) {
    return {v.x, v.y, v.z};
}

// A missing buff, or one that does not hold a float, is left as it is, since the cast then gives
// null.
void setFloatBuff(cChrAbilityContents& contents, uint8_t id, float value) {
    if (auto* buff = dynamic_cast<cChrBuff<float>*>(contents.getBuff(id))) buff->mValue = value;
}

}  // namespace

cKikoudoujiBodyKagami::cKikoudoujiBodyKagami(cChrExKikoudouji& owner) : iKikoudoujiBody(owner) {}

// Kills the groups outright instead of fading them, and looks each one up by id because it may
// have ended already. The effect manager itself may be gone by now.
cKikoudoujiBodyKagami::~cKikoudoujiBodyKagami() {
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        for (const uint32_t id : mLaser.mLaserEffects) {
            if (Vx::cEftGroup* group = effects->findGroup(id)) group->kill();
        }
    }
}

// Clearing the record pointer matters as much as the switch: updateB and getLaserEdge both read
// through it, and the script's data may not outlive the reset.
void cKikoudoujiBodyKagami::reset() {
    stopAll(false);
    mLaser.mLaserOn = 0;
    mLaser.mLaserMatrix = Vx::Matrix::identity;
    mLaser.mLaserParam = nullptr;
    fadeLaserEffects();
}

void cKikoudoujiBodyKagami::fadeLaserEffects() {
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        for (const uint32_t id : mLaser.mLaserEffects) {
            if (Vx::cEftGroup* group = effects->findGroup(id)) {
                group->detach();
                group->fadeOut();
            }
        }
    }
    // The ids are forgotten even without an effect manager, so a later stop or start does not
    // touch these groups again.
    mLaser.mLaserEffects[0] = 0;
    mLaser.mLaserEffects[1] = 0;
}

void cKikoudoujiBodyKagami::aimLaser(const uint8_t* record, size_t size) {
    if (!record || size < cKikoudoujiLaserParam::kSize) {
        VX_WARNING(
            "cKikoudoujiBodyKagami::aimLaser: laser record of %zu bytes is shorter than %zu; not aimed",
            record ? size : size_t{0}, cKikoudoujiLaserParam::kSize);
        return;
    }
    const cKikoudoujiLaserParam param(record);
    // A NaN range would make the distance comparison in updateB false for every target and so let
    // them all through. Infinite values are refused too.
    if (!std::isfinite(param.getRange()) || !std::isfinite(param.getHalfWidth()) ||
        !std::isfinite(param.getCone()) || !std::isfinite(param.getSpread())) {
        VX_WARNING(
            "cKikoudoujiBodyKagami::aimLaser: laser record with a value that is not a number; not aimed");
        return;
    }
    tCharacter& boss = getBoss();
    const Vx::Matrix joint = boss.getJointMatrix("Y");
    const Vx::Vec3 origin = Vx::Vec3::transform(Vx::Vec3(kOrigin[0], kOrigin[1], kOrigin[2]), joint);
    const Vx::Vec3 axis = joint.getAxis(static_cast<Vx::AxisCode>(param.getAxis()));
    // Codes 3 (the translation) and past 6 name no direction a beam could take.
    const uint8_t code = param.getAxis();
    // The comparison is negated so that an axis containing NaN fails it as well as one that is too
    // short.
    if (code == 3 || code > 6 || !(Vx::Vec3::lengthSq(axis) >= kEpsilon)) {
        VX_WARNING(
            "cKikoudoujiBodyKagami::aimLaser: axis code %u of the laser record gives no direction; not aimed",
            static_cast<unsigned>(code));
        return;
    }
    // Stored only after every check has passed, so a refused record leaves the earlier aim, and
    // the beam's on state, untouched.
    mLaser.mLaserParam = record;

    Vx::Vec3 direction = axis;
    const tCharacter* target = boss.mTarget ? boss.mTarget->getCharacter() : nullptr;
    // A cone of 0 switches homing off and the beam keeps to the joint's axis. Otherwise the cone
    // is the largest angle from that axis: with 30, a target 25 degrees off is aimed at exactly,
    // while one 35 degrees off is ignored.
    if (param.getCone() >= kEpsilon && target) {
        Vx::Vec3 e = target->mCenter - origin;
        const float distance = Vx::Vec3::length(e);
        if (distance >= kEpsilon && distance <= param.getRange()) {
            e = e * (1.0f / distance);
            // Rounding can push the dot product slightly past 1, where acos would return NaN; the
            // clamp prevents that.
            const float angle = std::acos(std::clamp(Vx::Vec3::dot(axis, e), -1.0f, 1.0f));
            if (angle <= param.getCone() * kDegreeToRadian) direction = e;
        }
    }
    Vx::Matrix laser = Vx::Matrix::fromDirection(Vx::AxisZ, direction);
    laser.r3 = Vx::Vec4(origin.x, origin.y, origin.z, 1.0f);
    mLaser.mLaserMatrix = laser;
    // A new aim also switches a running beam off, so startLaser has to follow aimLaser. The
    // effects of the old beam stay until then.
    mLaser.mLaserOn = 0;
}

void cKikoudoujiBodyKagami::startLaser(uint32_t effect0, uint32_t effect1) {
    // The old groups must fade before their ids are overwritten, or nothing could end them any
    // more.
    fadeLaserEffects();
    mLaser.mLaserEffects[0] = effect0;
    mLaser.mLaserEffects[1] = effect1;
    mLaser.mLaserOn = 1;
}

void cKikoudoujiBodyKagami::stopLaser() {
    fadeLaserEffects();
    mLaser.mLaserOn = 0;
}

// Each edge starts half a width from the origin along world y and is turned by the spread about
// the matrix's second row. With the origin at y 200, half width 50 and spread 10, side 1 starts at
// y 250 turned by +10 degrees and side 0 at y 150 turned by -10. Without a record the edge is just
// the origin.
cKikoudoujiBodyKagami::EDGE_T cKikoudoujiBodyKagami::getLaserEdge(uint8_t side) const {
    EDGE_T edge;
    const Vx::Vec3 origin = mLaser.mLaserMatrix.getTranslation();
    if (!mLaser.mLaserParam) {
        edge.mPoint = Vx::Vec2(origin.x, origin.y);
        return edge;
    }
    const cKikoudoujiLaserParam param(mLaser.mLaserParam);
    const float angle = (side == 0 ? -param.getSpread() : param.getSpread()) * kDegreeToRadian;
    const Vx::Matrix turn = Vx::Matrix::fromAxisAngle(toVec3(mLaser.mLaserMatrix.r1), angle);
    const Vx::Vec3 direction = Vx::Vec3::transformNormal(toVec3(mLaser.mLaserMatrix.r2), turn);
    const float w = param.getHalfWidth();
    edge.mDirection = Vx::Vec2(direction.x, direction.y);
    edge.mPoint = Vx::Vec2(origin.x, side == 0 ? origin.y - w : origin.y + w);
    return edge;
}

// The sign of a cross product tells on which side of an edge the point lies. Take edges through
// (0, 50) and (0, -50), both pointing along +x: the point (100, 20) gives -30 against the upper
// and 70 against the lower, so it is inside; (100, 80) gives 30 against the upper and is outside.
// A point exactly on an edge line counts as inside, but one at an edge's starting point does not.
bool cKikoudoujiBodyKagami::isInBand(const EDGE_T& upper, const EDGE_T& lower, float originX,
                                     const Vx::Vec2& point) {
    // Seen from the far side of the origin the band's sides swap, so the offsets turn round.
    const bool flip = originX > point.x;
    Vx::Vec2 u = point - upper.mPoint;
    if (u.x * u.x + u.y * u.y < kEpsilon) return false;
    if (flip) u = -u;
    if (upper.mDirection.x * u.y - upper.mDirection.y * u.x > 0.0f) return false;
    u = point - lower.mPoint;
    if (u.x * u.x + u.y * u.y < kEpsilon) return false;
    if (flip) u = -u;
    return !(lower.mDirection.x * u.y - lower.mDirection.y * u.x < 0.0f);
}

void cKikoudoujiBodyKagami::updateB() {
    if (!mLaser.mLaserOn || !mLaser.mLaserParam) return;
    const cKikoudoujiLaserParam param(mLaser.mLaserParam);
    const uint16_t kind = param.getKind();
    if (kind != cKikoudoujiLaserParam::KIND_POISON && kind != cKikoudoujiLaserParam::KIND_SLOW) return;
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;

    tCharacter& boss = getBoss();
    const EDGE_T upper = getLaserEdge(1);
    const EDGE_T lower = getLaserEdge(0);
    const Vx::Vec3 origin = mLaser.mLaserMatrix.getTranslation();
    const float range = param.getRange();
    // A boss without a team gets an index no team has, so no team is skipped.
    const size_t ownTeam = boss.mTeam ? boss.mTeam->getIndex() : sCharacter::kTeamCount;
    for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
        if (t == ownTeam) continue;
        for (tCharacter* target : characters->getTeam(t).view()) {
            if (target->mInvincibleTime > kEpsilon) continue;
            if (target->mAbility && (target->mAbility->getFlagsB() & cChrAbility::FLAG_B_NO_DAMAGE)) continue;
            if (target->getFlagWord(3) & (tCharacter::SWITCH_FLAG_DAMAGE | tCharacter::SWITCH_FLAG_CHASE))
                continue;
            // The range is measured in all three dimensions, unlike the band test that follows.
            if (Vx::Vec3::length(target->mCenter - origin) > range) continue;
            if (!isInBand(upper, lower, origin.x, Vx::Vec2(target->mCenter.x, target->mCenter.y))) continue;
            if (kind == cKikoudoujiLaserParam::KIND_POISON)
                applyPoison(*target, param);
            else
                applySlow(*target, param);
        }
    }
}

// The boss's id is part of the key, so two bosses poison the same target through separate entries.
// Each hit renews the remaining time, which lets the poison linger briefly once the target leaves
// the beam.
void cKikoudoujiBodyKagami::applyPoison(tCharacter& target, const cKikoudoujiLaserParam& param) const {
    static const uint32_t kKey = Vx::hashString(kPoisonName);
    if (!target.mAbility) return;
    cChrAbilityContents* contents = target.mAbility->getContents(kPoisonName, kKey + getBoss().getId());
    if (!contents) return;
    contents->mFlagsA |= cChrAbilityContents::FLAG_COLOR_FADE;
    contents->mRemaining = kPoisonLinger;
    const iChrLife* life = target.getMainLife();
    const float maxHp = life ? static_cast<float>(life->getHpMax()) : 0.0f;
    // A divisor of 0 drains nothing; a ramp of 0 drains in full from the first frame.
    const uint16_t divisor = param.getHpDivisor();
    const uint16_t ramp = param.getRampFrames();
    float drain = 0.0f;
    if (divisor != 0) {
        // The drain grows with the time the entry has existed. With 3000 maximum HP, divisor 100,
        // ramp 60 and 30 elapsed, it is 3000 / 100 * 0.5 = 15, stored as -15.
        const float rate = ramp == 0 ? 1.0f : std::min(1.0f, contents->mElapsed / static_cast<float>(ramp));
        drain = maxHp / static_cast<float>(divisor) * rate;
    }
    setFloatBuff(*contents, kBuffHpSub, -drain);
}

// Keyed and renewed like the poison, but the record sets how long it lingers. The speed rate
// occupies the same bytes as the poison's divisor and ramp, so it is meaningful only for the slow
// kind.
void cKikoudoujiBodyKagami::applySlow(tCharacter& target, const cKikoudoujiLaserParam& param) const {
    static const uint32_t kKey = Vx::hashString(kSlowName);
    if (!target.mAbility) return;
    cChrAbilityContents* contents = target.mAbility->getContents(kSlowName, kKey + getBoss().getId());
    if (!contents) return;
    contents->mFlagsA |= cChrAbilityContents::FLAG_COLOR_FADE;
    contents->mRemaining = static_cast<float>(param.getLifetime());
    setFloatBuff(*contents, kBuffSpeedRate, param.getSpeedRate());
}
