/*
 * Adds the action outfits' own rules around the base player's frame. The virtual slots call the
 * base and pass the same moment on to the cloth member mRizavodi, some before the base and some
 * after. updateA burns lantern fuel first and then moves the oil ball, so both work from the same
 * flag in the character record. Hits pass through onHitGiven to applySkillHit, which picks a rule
 * by the attack's resource name and may use the point that aimByDirection stored. Changing the
 * body item hides her through an atomic flag until the texture job has finished.
 */
#include "character/tYoruneHunt.h"

#include <algorithm>
#include <cmath>

#include "character/cChrAccessory.h"
#include "character/cChrDamage.h"
#include "character/cChrInput.h"
#include "character/sCharacter.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/iAttacker.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "file/sFile.h"
#include "flow/ActionEvent.h"
#include "heroine/YoruneClothAnchors.h"
#include "heroine/cloth/cRizavodiTop.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"
#include "heroine/species/cChrExAburamushi.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sTimer.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kPi = 3.14159265f;
constexpr float kDegrees = 57.29578f;
constexpr uint32_t kYorune = Vx::hashStringConst("Yorune");
constexpr uint32_t kZuro = Vx::hashStringConst("Zuro");
constexpr uint32_t kAburamushi = Vx::hashStringConst("Aburamushi");
// The pull skill's element is known by its hash only.
constexpr uint32_t kPullElement = 0x96568EA0u;
constexpr const char* kOilItem = "Seasoning_Abura";
constexpr uint8_t kFoodCategory = 1;
constexpr const char* kSwordModel = "Model/Character/PC/ZuroSword/ZuroSword.zkmdl";
constexpr const char* kOilBallModel = "Model/Character/PC/Aburadama/Aburadama.zkmdl";
constexpr const char* kOilOnEffect = "Effect/Common/Aburadama_On.eft";
constexpr const char* kOilOffEffect = "Effect/Common/Aburadama_Off.eft";
// Equipment slot of the body item.
constexpr uint8_t kBodySlot = 2;

enum SKILL_HIT : uint8_t { HIT_LAUNCH, HIT_PULL, HIT_TENGA, HIT_NONE };

// Linear search by name hash; several elements share HIT_TENGA, and an element outside the table
// gives HIT_NONE, which leaves the victim alone.
SKILL_HIT skillHitOf(uint32_t element) {
    static const struct {
        uint32_t mHash;
        SKILL_HIT mKind;
    } kTable[] = {
        {Vx::hashStringConst("Sharindan"), HIT_LAUNCH},    {kPullElement, HIT_PULL},
        {Vx::hashStringConst("TengaBeginL2"), HIT_TENGA},  {Vx::hashStringConst("TengaFinishL1"), HIT_TENGA},
        {Vx::hashStringConst("TengaFinishL2"), HIT_TENGA}, {Vx::hashStringConst("TengaSonic"), HIT_TENGA}};
    for (const auto& row : kTable)
        if (row.mHash == element) return row.mKind;
    return HIT_NONE;
}

const Vx::cEftResChain* findEffect(const char* path) {
    ::sEffect* resources = ::sEffect::get();
    return resources ? resources->findResource(Vx::hashString(path)) : nullptr;
}

// The fallback of 60 also keeps updateOil from dividing by zero when there is no timer or its rate
// is not positive.
float baseFrameRate() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer && timer->mBaseFps > 0 ? static_cast<float>(timer->mBaseFps) : 60.0f;
}

}  // namespace

tYoruneHunt::tYoruneHunt(const cChrDatabase* database) : tYorune(database), mRizavodi(*this) {
    // Without a record the name hash is set by hand, because asActionHeroine accepts her by that
    // hash.
    if (!database) mNameHash = kYorune;
}

// The body texture changes go before the cloth, the cloth before the player.
tYoruneHunt::~tYoruneHunt() = default;

// --- Task and character slots -------------------------------------------------------------

void tYoruneHunt::start() {
    tYorune::start();
    // The anchors are built from the model, so this follows the base start. Without a model no
    // ribbon is made here, and users of mRibbon must test it for null.
    if (mModel) mRizavodi.createRibbon(yorune_buildClothAnchors(*mModel));
}

void tYoruneHunt::updateA() {
    mRizavodi.updateAction();
    const float dt = getFrameDelta();
    // Fuel comes before the ball: when the last oil runs out, updateOil clears the flag and
    // updateOilBall hides the ball in the same frame.
    if (mSpec && (mSpec->mFlags & kOilBallFlag)) updateOil(dt);
    updateOilBall(dt);
    tYorune::updateA();
    mRizavodi.afterUpdateA();
}

void tYoruneHunt::updateB() {
    tYorune::updateB();
    mRizavodi.onUpdateB();
    if (cChrAccessory* sword = findAccessory(kSwordSlot)) sword->mbVisible = isSwordShown() ? 1 : 0;
}

void tYoruneHunt::kill() {
    tYorune::kill();
    mRizavodi.kill();
}

void tYoruneHunt::reset(uint8_t arg) {
    tYorune::reset(arg);
    mRizavodi.reset();
    mBodyReloading = 0;
    mOilPhase = 0.0f;
    mOilBlend.setValue(0.0f);
    mAimPoint = Vx::Vec3();
    mTengaHit = 0;
}

void tYoruneHunt::preUpdate() {
    tYorune::preUpdate();
    mRizavodi.preUpdate();
}

bool tYoruneHunt::loadModel(const std::string& path) {
    const bool loaded = tYorune::loadModel(path);
    // Only the first colour wears the outfit items; the others keep the model's textures.
    if (mModel && (mColor & 0x0F) == 0) mBodyTexture.create(*mModel);
    return loaded;
}

bool tYoruneHunt::isVisible() const {
    // The count is raised in onBodyEquipped and dropped by the texture job, so she is not drawn
    // with half-changed textures.
    return tYorune::isVisible() && mBodyReloading.load() == 0;
}

void tYoruneHunt::restoreLife() {
    tYorune::restoreLife();
    mRizavodi.onRestoreLife();
}

void tYoruneHunt::clearFrameRequests() {
    tYorune::clearFrameRequests();
    mRizavodi.updateThrowCount();
}

void tYoruneHunt::beginAction() {
    tYorune::beginAction();
    mRizavodi.onActionStart();
    // The mark belongs to one action: applySkillHit sets it on a lethal hit and the next action
    // starts without it.
    mTengaHit = 0;
}

void tYoruneHunt::onHitGiven(tCharacter& target, iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                             const Vx::Vec3& direction) {
    tYorune::onHitGiven(target, life, damage, contact, direction);
    // Runs after the base handling, so the launch values written here are the last ones set for
    // this hit.
    applySkillHit(target, damage);
}

void tYoruneHunt::moveHook() {
    mRizavodi.onMove();
}

// --- The player's slots -------------------------------------------------------------------

void tYoruneHunt::onGuardSuccess() {
    tYorune::onGuardSuccess();
    tRizavodi* ribbon = mRizavodi.mRibbon;
    if (!ribbon) return;
    if (ribbon->mFarEnd) ribbon->mFarEnd->wrap(mMatrix);
    if (ribbon->mTip) ribbon->mTip->wrap(mMatrix);
}

Vx::Vec3 tYoruneHunt::getFocusPoint(const Vx::Vec3& offset, bool noRotation) const {
    // While the swing bit is set the focus is the cloth's hit point; if the tip has no hit, a
    // default vector is returned and not the base focus.
    if (!(getFlagWord(7) & USER_FLAG_RIZAVODI_SWING)) return tYorune::getFocusPoint(offset, noRotation);
    const cRizavodiTopEx* tip = mRizavodi.getTip();
    return tip && tip->mHit ? tip->mHit->mPosition : Vx::Vec3();
}

void tYoruneHunt::applyEquipment() {
    if (cChrAccessory* sword = getAccessory(kSwordSlot))
        sword->loadModelOrder(kSwordModel, "Sword", Vx::Vec3());
    if (cChrAccessory* ball = getAccessory(kOilBallSlot)) {
        ball->loadModelOrder(kOilBallModel, "", Vx::Vec3());
        // The function holds a bare pointer to her, so it must not be called after she is
        // destroyed.
        ball->mMatrixFunc = [this](cChrAccessory&) { return getOilBallMatrix(); };
        // Starting hidden makes updateOilBall see a change when the oil flag is already set, which
        // then shows the ball and spawns its effect.
        ball->mbVisible = 0;
    }
    tYorune::applyEquipment();
}

void tYoruneHunt::onBodyEquipped(cDbItem* item) {
    (void)item;
    // Must be set before the job is queued, since the job clears it; the other order could leave
    // her hidden for good.
    mBodyReloading = 1;
    // The job reads the slot when it runs: the item the heroine wears by then is the one shown.
    auto job = [this]() {
        const cDbItem* worn = mSpec ? mSpec->mEquipment[kBodySlot] : nullptr;
        mBodyTexture.apply(worn ? worn->getDatabase() : nullptr);
        mBodyReloading = 0;
    };
    Vx::sFile* files = Vx::sFile::get();
    // Without a file system the job runs right here, so the flag is still cleared.
    if (!files) {
        job();
        return;
    }
    files->addJob(0, std::move(job));
    // The job uses this object through its captured pointer, so the call waits for it before
    // returning.
    files->waitIdle();
}

// --- Script services ----------------------------------------------------------------------

tYoruneHunt* tYoruneHunt::asActionHeroine(tCharacter* character) {
    auto* heroine = dynamic_cast<tYoruneHunt*>(character);
    if (!heroine || heroine->mNameHash != kYorune) return nullptr;
    // The mask drops bit 1 and the high four bits: colour 2 gives 2 & 0x0D = 0 and passes, colour
    // 4 gives 4 and fails.
    return (heroine->mColor & 0x0D) == 0 ? heroine : nullptr;
}

// Angles run from +y towards +x, so 0 aims up, pi/2 to +x and pi down. Bits 0x1 and 0x4 together
// (0x5) give pi/4, the diagonal between them. No bits, or opposite ones such as 0x3, fall to the
// default, which aims level to the side given by checkCameraFacing.
void tYoruneHunt::aimByDirection() {
    const uint32_t bits = mInput ? (mInput->mButtons & 0xF) : 0;
    float a;
    switch (bits) {
        case 0x1:
            a = kPi / 2.0f;
            break;
        case 0x2:
            a = -kPi / 2.0f;
            break;
        case 0x4:
            a = 0.0f;
            break;
        case 0x5:
            a = kPi / 4.0f;
            break;
        case 0x6:
            a = -kPi / 4.0f;
            break;
        case 0x8:
            a = kPi;
            break;
        case 0x9:
            a = 3.0f * kPi / 4.0f;
            break;
        case 0xA:
            a = -3.0f * kPi / 4.0f;
            break;
        default:
            a = checkCameraFacing() ? kPi / 2.0f : -kPi / 2.0f;
            break;
    }
    // For a level aim the cosine of the rounded pi/2 is about 4e-8 in size and not exactly zero,
    // so the test below compares y with kEpsilon.
    Vx::Vec3 d(std::sin(a), std::cos(a), 0.0f);
    // A level aim on the ground looks for nobody.
    if ((getFlagWord(1) & ACT_FLAG_FLOAT) || std::fabs(d.y) >= kEpsilon)
        d = tYoruneDark::findAimDirection(*this, d);
    tYoruneDark::faceAimDirection(*this, d);
    mAimPoint = getPosition() + d * kAimPointDistance;
}

float tYoruneHunt::jumpToClothHit() {
    const cRizavodiTopEx* tip = mRizavodi.getTip();
    if (!tip || !tip->mHit) return 0.0f;
    Vx::Vec3 target;
    const float time = calcClothJump(tip->mHit->mPosition, tip->mHit->mNormal, mCenter, target);
    setupJumpTo(target, -0.98f, time, true);
    return time;
}

float tYoruneHunt::calcClothJump(const Vx::Vec3& p, const Vx::Vec3& n, const Vx::Vec3& centre,
                                 Vx::Vec3& target) {
    const float distance = (p - centre).length();
    // Gives the angle whose negated sine and cosine are the normal's x and y. A floor normal (0,
    // 1) gives -pi, and the target lies 500 above the hit; a wall normal (1, 0) gives -pi/2, and
    // it lies 500 towards +x.
    float u = std::atan2(-n.y, n.x) - kPi / 2.0f;
    // Under a ceiling or an overhang close by the jump turns to the side of the normal.
    if (std::acos(std::clamp(n.y, -1.0f, 1.0f)) >= 1.7453293f) {
        // The turn is full at distance 0 and gone from 500 on. With normal (0, -1) at distance
        // 250, w is 0.5 and u goes from 0 to -pi/4, so the target lies about 354 to the +x side
        // and 354 below the hit.
        const float w = std::clamp((distance - 500.0f) / -500.0f, 0.0f, 1.0f);
        const float side = n.x >= 0.0f ? -kPi / 2.0f : kPi / 2.0f;
        u += (side - u) * w;
    }
    target = Vx::Vec3(p.x - 500.0f * std::sin(u), p.y - 500.0f * std::cos(u), p.z);
    // Up to 100 units take 15 frames and 500 or more take 30; 300 units take 22.5.
    return 15.0f + 15.0f * std::clamp(((centre - target).length() - 100.0f) / 400.0f, 0.0f, 1.0f);
}

// --- Frame rules --------------------------------------------------------------------------

void tYoruneHunt::updateOil(float dt) {
    // The caller must have checked mSpec, which is used here without a test. A full portion is
    // 1.0: at 60 frames a second a frame delta of 1 burns 1/7200 of it, which makes 120 seconds.
    sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    // The oil burns only while the game clock moves.
    if (date && date->mFrameAdvance != 0.0) mSpec->mLanternFuel -= dt / (baseFrameRate() * kOilSeconds);
    if (mSpec->mLanternFuel >= kEpsilon) return;
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* oil = db ? db->getDatabase(kFoodCategory, Vx::hashString(kOilItem), true) : nullptr;
    if (oil) {
        // Carried oil is used before the granary's. A negative index means none was found, and a
        // new portion sets the fuel to 1.0 without adding what was left.
        if (const int32_t index = db->findItemIndex(oil); index >= 0) {
            db->removeItem(index, 1, false);
            mSpec->mLanternFuel = 1.0f;
            return;
        }
        if (const int32_t index = db->findGranaryIndex(oil); index >= 0) {
            db->removeGranaryItem(static_cast<uint32_t>(index), 1, false);
            mSpec->mLanternFuel = 1.0f;
            return;
        }
    }
    // With no oil anywhere the flag goes out too; updateA then skips this method until the flag is
    // set again.
    mSpec->mLanternFuel = 0.0f;
    mSpec->mFlags &= static_cast<uint8_t>(~kOilBallFlag);
}

void tYoruneHunt::updateOilBall(float dt) {
    cChrAccessory* ball = findAccessory(kOilBallSlot);
    if (!ball) return;
    const uint8_t on = mSpec && (mSpec->mFlags & kOilBallFlag) ? 1 : 0;
    // Effects and the phase restart happen only on a change of visibility, so the effects are not
    // spawned again each frame.
    if (ball->mbVisible != on) {
        ball->mbVisible = on;
        mOilPhase = 0.0f;
        Vx::sEffect* effects = Vx::sEffect::get();
        if (ball->mModel && effects) {
            const Vx::cEftResChain* resource = findEffect(on ? kOilOnEffect : kOilOffEffect);
            if (on) {
                // This effect is attached to the ball's matrix by pointer and follows it; the one
                // for going out takes a copy of the ball's place and stays there.
                if (Vx::cEftGroup* group = effects->spawn(
                        resource,
                        Vx::cAttachmentRot(Vx::cAttachment(&ball->mModel->mMatrix, Vx::Vec3()), Vx::Vec3())))
                    bindAttachedFx(*group, 0);
            } else {
                effects->spawn(
                    resource,
                    Vx::cAttachmentRot(Vx::cAttachment(ball->mModel->mMatrix.getTranslation()), Vx::Vec3()));
            }
        }
    }
    // A hidden ball keeps its blend and phase as they are until it is shown again.
    if (!ball->mbVisible) return;
    const float target = isEventRunning() ? 1.0f : 0.0f;
    // The test looks at the easing's end value, not its current one. While a blend is on its way
    // its end already matches the target, so it is not restarted each frame.
    const bool differs = target > 0.5f ? mOilBlend.mEnd < 0.99999f : mOilBlend.mEnd >= kEpsilon;
    if (differs) {
        if (mOilBlend.mCurrent == target)
            mOilBlend.setValue(target);
        else
            mOilBlend.playFromCurrent(Vx::iEasing::Normal, kOilBlendFrames, Vx::iEasing::Parabolic, -1.0f,
                                      target, true);
    }
    mOilBlend.update(dt);
    // One degree for each unit of frame delta, so a full orbit takes 360 of them. Wrapping from pi
    // to -pi leaves both sines in getOilBallMatrix without a jump.
    mOilPhase += dt * (kPi / 180.0f);
    if (mOilPhase >= kPi) mOilPhase -= 2.0f * kPi;
}

bool tYoruneHunt::isSwordShown() const {
    if ((mColor & 0x0F) != 0 || (getFlagWord(7) & USER_FLAG_ZURO_SWORD_OFF)) return false;
    if (const sCharacter* characters = sCharacter::get()) {
        // The search stops at the first character with the hash, in team order. If one is found
        // with its display switch off, the sword is hidden as well; if none is found, this rule
        // hides nothing.
        const tCharacter* zuro = nullptr;
        for (size_t team = 0; team < sCharacter::kTeamCount && !zuro; ++team) {
            for (const tCharacter* member : characters->getTeam(team).view()) {
                if (member && member->mNameHash == kZuro) {
                    zuro = member;
                    break;
                }
            }
        }
        if (zuro && !(zuro->getFlagWord(3) & SWITCH_FLAG_DISP)) return false;
    }
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    // Missing game state counts as the flag not being set, so the sword is shown.
    return !(events && events->getFlagByName("707_Hoshidama"));
}

Vx::Matrix tYoruneHunt::getOilBallMatrix() const {
    const Vx::Vec3 p = getPosition();
    const float phase = mOilPhase;
    // The doubled phase on z draws the eight: at pi/4 the offset is about (42, 60) in x and z, at
    // pi/2 it is (60, 0). This path follows the world axes and does not turn with her.
    Vx::Vec3 point(p.x + 60.0f * std::sin(phase), p.y + 160.0f, p.z + 60.0f * std::sin(2.0f * phase));
    const float g = mOilBlend.mCurrent;
    if (g >= kEpsilon) {
        const Vx::Vec3 r0(mMatrix.r0.x, mMatrix.r0.y, mMatrix.r0.z);
        const Vx::Vec3 r1(mMatrix.r1.x, mMatrix.r1.y, mMatrix.r1.z);
        const Vx::Vec3 r2(mMatrix.r2.x, mMatrix.r2.y, mMatrix.r2.z);
        // Built from the rows of her matrix, so the resting point turns with her; the blend then
        // moves in a straight line between the two points, halfway at 0.5.
        const Vx::Vec3 beside = p + r0 * 30.0f + r1 * 160.0f + r2 * 15.0f;
        point = point + (beside - point) * g;
    }
    Vx::Matrix result = Vx::Matrix::identity;
    result.r3 = Vx::Vec4(point.x, point.y, point.z, 1.0f);
    return result;
}

void tYoruneHunt::applySkillHit(tCharacter& victim, DAMAGE_T& damage) {
    const cAttackData* data = damage.mAttacker ? damage.mAttacker->getBlock() : nullptr;
    const char* name = attack_getResourceName(data);
    if (!data || !name) return;
    const SKILL_HIT kind = skillHitOf(Vx::hashString(name));
    cChrDamage* record = victim.mDamage.get();
    switch (kind) {
        case HIT_LAUNCH:
            // Without the launch reaction or a damage record there is no launch to change.
            if (!(damage.mReaction & DAMAGE_T::REACTION_LAUNCH) || !record) return;
            // The victim rises and falls with her.
            record->mLaunch.mSpeed = mVelocity1.mSpeed - 1.0f;
            record->mLaunch.mGravity = mVelocity1.mAcceleration;
            return;
        case HIT_PULL: {
            if (!(damage.mReaction & DAMAGE_T::REACTION_LAUNCH) || !record) return;
            // While isDamageDirStage holds, this victim keeps the launch it already has and is not
            // pulled.
            if (victim.mNameHash == kAburamushi && victim.mChrEx && cChrExAburamushi::isDamageDirStage())
                return;
            Vx::Vec3 target = mAimPoint;
            target.y += data->mAirPullOffset.y;
            const Vx::Vec3 here = getPosition();
            const Vx::Vec3 there = victim.getPosition();
            const float dx = there.x - here.x;
            const float dz = there.z - here.z;
            const float horizontal = std::sqrt(dx * dx + dz * dz);
            // The z offset pushes the target along the level line from her to the victim: with the
            // victim at dx 3, dz 4 and an offset of 50 it moves by 30 and 40. When both stand on
            // the same spot there is no direction, and the aim point's x and z stay.
            if (horizontal >= kEpsilon) {
                target.x = mAimPoint.x + dx / horizontal * data->mAirPullOffset.z;
                target.z = mAimPoint.z + dz / horizontal * data->mAirPullOffset.z;
            }
            // Upward movement lifts the target by up to 100 for a unit direction; downward
            // movement is clamped to zero and does not lower it.
            target.y += 100.0f * std::max(0.0f, mVelocity4.mDirection.y);
            record->mLaunch.mPull = target;
            return;
        }
        case HIT_TENGA:
            if (damage.mResult & DAMAGE_T::RESULT_LETHAL) mTengaHit = 1;
            return;
        case HIT_NONE:
            return;
    }
}

bool tYoruneHunt::isEventRunning() {
    return action_hasCurrentEvent();
}
