/*
 * Gives the playable heroine her rice-field work: the tools in her hands, what she can reach in
 * the paddy, and how she moves while working. updateA first fits the accessories to mAct, then
 * rebuilds the targets (hills, sheaves, racks, stones, weeds) from her ground point. The later
 * hooks work from what that pass left: clearFrameRequests raises the guide cursors and the
 * slow-move request, moveHook draws her to the target and holds her inside the field, and the
 * getters hand the target out as a matrix or a plant. Targets are indices into the paddy's soil
 * lists, -1 for none, and are checked against the list size again where a list may have changed.
 * mPaddy doubles as the "she stands in the field" state, and losing it settles whatever she was
 * carrying.
 */
#include "character/tYoruneFarm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "character/cChrAbility.h"
#include "character/cChrAccessory.h"
#include "character/cChrInput.h"
#include "character/sCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "farming/cSoilworkSyukaku.h"
#include "farming/cSoilworkYoha.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSpecTanboWater.h"
#include "flow/iGame.h"
#include "items/cSpecDb.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "stage/tBgHomeOut.h"
#include "stage/tTanbo.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/sHud.h"

tYoruneFarm::tYoruneFarm(const cChrDatabase* database) : tYorune(database) {
    // Without a database entry the name has to be set here, because asFarmHeroine accepts a
    // character by this hash as well as by its class.
    if (!database) mNameHash = Vx::hashStringConst("Yorune");
}

// Three tests must agree: the class, the name hash and the form in the mode byte's low four bits,
// which onCreate copied from her colour. A mode byte of 0x23 gives 3 and passes, while 0x22 gives
// 2 and yields null. A null character fails the cast and also gives null.
tYoruneFarm* tYoruneFarm::asFarmHeroine(tCharacter* character) {
    auto* heroine = dynamic_cast<tYoruneFarm*>(character);
    if (!heroine || heroine->mNameHash != Vx::hashStringConst("Yorune")) return nullptr;
    const uint8_t mode = heroine->mPlayerMode & 0x0F;
    return mode == 1 || mode == 3 ? heroine : nullptr;
}

tYoruneFarm* tYoruneFarm::findFarmHeroine() {
    const sCharacter* characters = sCharacter::get();
    return characters ? asFarmHeroine(characters->getPlayer()) : nullptr;
}

float tYoruneFarm::getAnimationFrame() const {
    const Vx::cAnimation* main = mModel ? mModel->getAnimation() : nullptr;
    return main ? main->mFrame : 0.0f;
}

// Outside the paddy the result is NaN in all three parts. Ordered comparisons with NaN are false,
// so a caller asking "distance < reach" gets no for an answer; one asking "distance > reach" to
// reject would let it through.
Vx::Vec3 tYoruneFarm::getWorkPosition(const Vx::Vec3& offset) const {
    if (!mPaddy) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan};
    }
    return Vx::Vec3::transform(getPosition() + offset, Vx::inverseMatrix(mPaddy->mWorld));
}

// The hill's matrix is local to the paddy, so it is multiplied by the paddy's world matrix, in
// that order for row vectors. Identity stands for "no target", so its translation is the world
// origin and callers should test mTargetHill first, as clearFrameRequests does.
Vx::Matrix tYoruneFarm::getWorkTargetMatrix() const {
    if (!mPaddy || mTargetHill < 0) return Vx::Matrix::identity;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil || static_cast<size_t>(mTargetHill) >= soil->Inakabus.size()) return Vx::Matrix::identity;
    return soil->Inakabus[static_cast<size_t>(mTargetHill)].mMatrix * mPaddy->mWorld;
}

// Resolves the kind and index chosen by updateWorkTargets into the plant itself. The pointer aims
// into the weed's own vector, so use it at once and don't keep it: a change to that list can leave
// it dangling.
const cSpecTanboLiveWeed::PLANT_T* tYoruneFarm::getWorkCell() const {
    if (mTargetWeedKind < 0 || mTargetWeedKind >= iSpecTanboLive::KIND_COUNT || mTargetWeed < 0)
        return nullptr;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    const auto* weed =
        soil ? dynamic_cast<const cSpecTanboLiveWeed*>(soil->getLive(static_cast<uint8_t>(mTargetWeedKind)))
             : nullptr;
    if (!weed || static_cast<size_t>(mTargetWeed) >= weed->Plants.size()) return nullptr;
    return &weed->Plants[static_cast<size_t>(mTargetWeed)];
}

// Drops the carry flag only when the paddy reports the targeted rack as free; with no target, no
// stage or no paddy the flag stays as it is.
void tYoruneFarm::releaseRack() {
    if (mTargetRack < 0) return;
    const tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
    const tTanbo* paddy = stage ? stage->getTanbo() : nullptr;
    if (paddy && paddy->isRackFree(mTargetRack)) clearFlag(7, USER_FLAG_HASAGAKE_CARRY);
}

// --- The farm work ------------------------------------------------------------------------

namespace {

// Compared with a squared length in moveHook, so it stands for a distance of about 0.003, not
// 0.00001.
constexpr float kEpsilon = 1e-5f;
// The share of the remaining way covered per call, used for both the step and the turn.
constexpr float kApproachRate = 0.12f;
constexpr float kApproachStandOff = 30.0f;
constexpr float kManureGuideReach = 150.0f;
constexpr uint8_t kCategoryItem = 0;
constexpr uint32_t kSeedlingCode = Vx::hashStringConst("Nae");
constexpr const char* kHoeModel = "Model/Object/Weapon/Kotetsu_2H/Kotetsu_2H.zkmdl";
constexpr const char* kSeedlingModel = "Model/Bg/Mura/Tanbo/TA_Nae/TA_Nae.zkmdl";
constexpr const char* kSickleModel = "Model/Object/Weapon/Kotetsu_1H/Kotetsu_1H.zkmdl";
constexpr const char* kBundleModel = "Model/Bg/Mura/Tanbo/TA_IneYamaCarry/TA_IneYamaCarry.zkmdl";
constexpr const char* kManureModel = "Model/Bg/Mura/Tanbo/Koe_Oke/Koe_Oke.zkmdl";
constexpr const char* kRangeEffect = "Effect/Common/Stage/Home/Syukaku_Range.eft";
constexpr const char* kTargetEffect = "Effect/Common/Stage/Home/Syukaku_Target.eft";
constexpr const char* const kBasketMaterials[] = {"Yrn_Inekago", "Yrn_Inekago_Nuki", "Yrn_Inekago_Nae",
                                                  "Yrn_Inekago_Nae_URA", "Yrn_LINE_Inekago"};
// Both hands load the same seedling model, so each hides the other hand's meshes: the left-hand
// tool hides the R parts and the right-hand tool the L parts.
constexpr const char* const kLeftSeedlingHidden[] = {"TA_Nae_R_Stem", "TA_Nae_R_Soil", "TA_Nae_R_Leaf",
                                                     "TA_Nae_R_Root"};
constexpr const char* const kRightSeedlingHidden[] = {"TA_Nae_L_Stem", "TA_Nae_L_Soil", "TA_Nae_L_Leaf",
                                                      "TA_Nae_L_Root"};
// Input bits: the guard button held, the two guide buttons pressed.
constexpr uint32_t kGuardButton = 1u << 10;
constexpr uint32_t kHillGuideButton = 1u << 7;
constexpr uint32_t kManureGuideButton = 1u << 8;

cSpecTanbo* currentTanbo() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

cSpecTanboSoil* currentSoil() {
    cSpecTanbo* tanbo = currentTanbo();
    return tanbo ? tanbo->getSoil() : nullptr;
}

// Null when there is no paddy data, no step of that type, or a step of another class than T, so
// callers need a single test.
template <class T>
T* findStep(uint8_t type) {
    cSpecTanbo* tanbo = currentTanbo();
    return tanbo ? dynamic_cast<T*>(tanbo->getSoilwork(type)) : nullptr;
}

// A missing HUD counts as shown, so effects still spawn without one.
bool isHudHidden() {
    const Vx::sHud* hud = Vx::sHud::get();
    return hud && (hud->mGlobalFlags & Vx::sHud::kGlobalHide);
}

// Hands back the group's id and not its pointer, so that the owner can look the group up again
// later without holding on to something that may have ended. 0 means nothing was spawned, and
// fadeEffect ignores it.
uint32_t spawnEffect(const char* path, const Vx::Vec3& at) {
    ::sEffect* resources = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource = resources ? resources->findResource(Vx::hashString(path)) : nullptr;
    if (!effects || !resource) return 0;
    Vx::cEftGroup* group = effects->spawn(resource, Vx::cAttachmentRot(Vx::cAttachment(at), Vx::Vec3()));
    return group ? group->mId : 0;
}

// An id whose group can no longer be found is passed over, so ending an effect twice does nothing.
// With kill the group is killed outright; otherwise it is detached first and then told to fade.
void fadeEffect(uint32_t id, bool kill) {
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::cEftGroup* group = effects && id != 0 ? effects->findGroup(id) : nullptr;
    if (!group) return;
    if (kill) {
        group->kill();
    } else {
        group->detach();
        group->fadeOut();
    }
}

Vx::Vec3 rowOf(const Vx::Vec4& row) {
    return {row.x, row.y, row.z};
}

// The paddy's world matrix changes only when its stage moves it, while the work rules map
// into the paddy several times a frame: each thread keeps the last inverse, keyed by the
// matrix's bytes.
Vx::Matrix paddyInverse(const Vx::Matrix& world) {
    thread_local Vx::Matrix lastWorld;
    thread_local Vx::Matrix lastInverse;
    // Keeps the first call on each thread from matching a lastWorld that was not yet stored.
    thread_local bool known = false;
    if (!known || std::memcmp(&lastWorld, &world, sizeof(Vx::Matrix)) != 0) {
        lastWorld = world;
        lastInverse = Vx::inverseMatrix(world);
        known = true;
    }
    return lastInverse;
}

// A rice hill in reach: its index, distance and angle off her facing.
struct NEAR_HILL_T {
    int16_t mIndex;
    float mDistance;
    float mAngle;
};

// A stable sort for the few hills in reach, which allocates nothing (the library's stable
// sort takes a buffer from the heap on every call); long lists still go to the library.
template <class Less>
void sortStable(std::vector<NEAR_HILL_T>& list, Less less) {
    // The insertion sort below is quadratic: 32 entries cost at most 496 shifts, which is still
    // cheap, but the cost grows with the square of the length.
    if (list.size() > 32) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    for (size_t i = 1; i < list.size(); ++i) {
        const NEAR_HILL_T item = list[i];
        size_t j = i;
        // Shifting stops at the first entry that is not strictly greater, so equal entries keep
        // their order. A comparison written with <= would lose that, and updateWorkTargets relies
        // on it in its second sort.
        for (; j > 0 && less(item, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = item;
    }
}

// Whether a point at squared distance d2 lies surely beyond the distance: a cheap test ahead
// of the square root, loose enough that rounding never rejects a point the exact test keeps
// (and a NaN goes on to the exact test as before).
bool isSurelyBeyond(float d2, float distance) {
    // With a distance of 100 the limit is 10001 instead of 10000, so points up to roughly 100.005
    // away still reach the exact test.
    return d2 > distance * distance * 1.0001f;
}

}  // namespace

tYoruneFarm::~tYoruneFarm() = default;

tTanbo* tYoruneFarm::getCurrentPaddy() {
    const tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
    return stage ? stage->getTanbo() : nullptr;
}

// Works in the paddy's local space. The square is applied first, then two corners are cut from it:
// at high z, x is held down to kCornerFarX, and at low x, z is held up to kCornerNearZ. The second
// cut reads the x left by the first, so keep the order.
Vx::Vec3 tYoruneFarm::clampToField(const Vx::Vec3& local) {
    Vx::Vec3 p(std::clamp(local.x, -kFieldEdge, kFieldEdge), std::clamp(local.y, -10000.0f, 10000.0f),
               std::clamp(local.z, -kFieldEdge, kFieldEdge));
    if (p.z > kCornerStart) p.x = std::min(p.x, kCornerFarX);
    if (p.x < -kCornerStart) p.z = std::max(p.z, kCornerNearZ);
    return p;
}

// Flooding is tested first and so wins when both conditions hold. Dry soil is no kind of its own
// here: when neither test passes, the kind given as current is returned unchanged.
uint8_t tYoruneFarm::groundKindFor(float waterLevel, float dryness, uint8_t current) {
    if (waterLevel >= kFloodedLevel) return kGroundFlooded;
    if (waterLevel >= kWetLevel || dryness <= kWetDryness) return kGroundWet;
    return current;
}

// The tools need the model, since the basket materials are looked up on it; until one exists
// mLastAct is left alone and the change of tools waits. The targets don't need it. Tools go first
// so that a change of act has cleared the old harvest markers before updateWorkTargets may add new
// ones.
void tYoruneFarm::updateA() {
    tYorune::updateA();
    if (mModel) updateWorkTools();
    updateWorkTargets();
}

// Two kinds of work are mixed here. Tools that depend on the act alone are swapped once, when mAct
// differs from mLastAct; the seedlings' visibility, the bundle and the manure bucket follow states
// that can change within an act and are checked on each call.
void tYoruneFarm::updateWorkTools() {
    const auto tool = [this](uint32_t slot, const char* joint, const char* model,
                             float scale) -> cChrAccessory* {
        // An accessory already in the slot is returned as it is, so calling this each frame for
        // the bundle or the bucket doesn't order its model again.
        if (cChrAccessory* held = findAccessory(slot)) return held;
        cChrAccessory* made = getAccessory(slot);
        if (!made) return nullptr;
        made->loadModelOrder(model, joint, Vx::Vec3());
        if (scale != 1.0f) made->mScale.setValue(Vx::Vec3(scale, scale, scale));
        return made;
    };
    // reset sets mLastAct to 255, so the first call after it normally runs this block even if the
    // act has stayed the same.
    if (mAct != mLastAct) {
        if (mAct == 1) {
            tool(kToolHoe, "L_Weapon", kHoeModel, 0.8f);
        } else {
            removeAccessory(kToolHoe);
            // Putting the hoe away settles the field display.
            if (tTanbo* paddy = getCurrentPaddy()) paddy->mRotation[0] = paddy->mRotation[1] = 0.0f;
        }
        for (const char* name : kBasketMaterials) {
            // Bit 0 is cleared in act 3 and set in the other acts. A material the model lacks is
            // passed over.
            if (Vx::cModel::MESH_DRAW_T* mesh = mModel->findMaterial(name)) {
                if (mAct == 3)
                    mesh->mFlags &= ~1u;
                else
                    mesh->mFlags |= 1u;
            }
        }
        if (mAct == 3) {
            if (!findAccessory(kToolSeedlingsL)) {
                if (cChrAccessory* left = tool(kToolSeedlingsL, "L_Weapon", kSeedlingModel, 1.0f))
                    left->mHideMeshes.assign(std::begin(kLeftSeedlingHidden), std::end(kLeftSeedlingHidden));
            }
            if (!findAccessory(kToolSeedlingsR)) {
                if (cChrAccessory* right = tool(kToolSeedlingsR, "R_Weapon", kSeedlingModel, 1.0f)) {
                    right->mHideMeshes.assign(std::begin(kRightSeedlingHidden),
                                              std::end(kRightSeedlingHidden));
                    // The right-hand seedlings start invisible. The left-hand ones get their
                    // visibility further down, from the number of seedlings in hand.
                    right->mbVisible = 0;
                }
            }
        } else {
            removeAccessory(kToolSeedlingsL);
            removeAccessory(kToolSeedlingsR);
        }
        if (mAct == 5) {
            tool(kToolSickle, "R_Weapon", kSickleModel, 0.8f);
            // Tried only on the change to act 5, not each frame. The id test keeps a second ring
            // from being spawned over one that is still held.
            if (mRangeEffect == 0 && !isHudHidden()) {
                ::sEffect* resources = ::sEffect::get();
                Vx::sEffect* effects = Vx::sEffect::get();
                const Vx::cEftResChain* resource =
                    resources ? resources->findResource(Vx::hashString(kRangeEffect)) : nullptr;
                Vx::cEftGroup* group =
                    effects && resource
                        ? effects->spawn(resource, Vx::cAttachmentRot(createJointAttachment("-", Vx::Vec3()),
                                                                      Vx::Vec3()))
                        : nullptr;
                if (group) {
                    // The ring is attached to her, unlike the hill markers, which are spawned at a
                    // fixed world position.
                    bindAttachedFx(*group, 0);
                    mRangeEffect = group->mId;
                }
            }
        } else {
            removeAccessory(kToolSickle);
            fadeEffect(mRangeEffect, true);
            mRangeEffect = 0;
            // The markers fade out here because the work has merely ended; kill and reset end them
            // outright instead.
            for (const TARGET_EFFECT_T& marker : mTargetEffects) fadeEffect(marker.mEffect, false);
            mTargetEffects.clear();
        }
        mLastAct = mAct;
        // The stored values belong to the act that has just ended; without this the new act would
        // read its predecessor's numbers through getActValue.
        mActValues.clear();
    }
    if (mAct == 3) {
        const auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA);
        // A missing planting step counts as an empty hand and hides the seedlings.
        if (cChrAccessory* left = findAccessory(kToolSeedlingsL))
            left->mbVisible = planting && planting->mNaeHand > 0;
    }
    // The bundle is in her hand only while she is in act 6 and carrying. Otherwise the cleanup
    // hangs on the accessory still being there, so it runs once when the carrying ends and puts
    // back the carry flag, the jump ban and the model together.
    if (mAct == 6 && isCarryingBundle()) {
        tool(kToolBundle, "R_Weapon", kBundleModel, 1.0f);
    } else if (findAccessory(kToolBundle)) {
        clearFlag(7, USER_FLAG_HASAGAKE_CARRY);
        if (mAbility) mAbility->mBase.mFlagsB &= ~cChrAbility::FLAG_B_JUMP_NG;
        removeAccessory(kToolBundle);
    }
    // The bucket follows mCarryManure and not the act, so it can be held in act 0 as well.
    if (mCarryManure == 1)
        tool(kToolManure, "L_Weapon", kManureModel, 1.0f);
    else
        removeAccessory(kToolManure);
}

// Starts from nothing each time: targets go to -1 and the lists are emptied before any early
// return, so a stale target can't outlive a step out of the field or a change of act. Only
// wasInPaddy carries over, and it makes leavePaddy run once, on the frame she leaves.
void tYoruneFarm::updateWorkTargets() {
    const bool wasInPaddy = mPaddy != nullptr;
    mPaddy = nullptr;
    mNearHills.clear();
    mFrontHills.clear();
    mTargetHill = mTargetSheaf = mTargetRack = mTargetStone = mTargetWeed = -1;
    mTargetWeedKind = -1;
    mNearCenter = 0;

    const Vx::Vec3 ground = getGroundPoint();
    tTanbo* paddy = getCurrentPaddy();
    if (!paddy || !paddy->hitTestField(ground)) {
        if (wasInPaddy) leavePaddy();
        return;
    }
    mPaddy = paddy;
    const Vx::Vec3 origin = paddy->mWorld.getTranslation();
    const float dx = ground.x - origin.x;
    const float dz = ground.z - origin.z;
    // Squared horizontal distances are compared, so height plays no part: dx 90 and dz 120 give
    // 8100 + 14400 = 22500, which is just within the reach of 150. She must also be in her default
    // state, not floating, and in act 0 or 4.
    if (cSpecTanboManure::isAvailable() && (getFlagWord(2) & STATE_FLAG_DEFAULT) &&
        !(getFlagWord(1) & ACT_FLAG_FLOAT) && (mAct == 0 || mAct == 4) &&
        dx * dx + dz * dz <= kManureGuideReach * kManureGuideReach)
        mNearCenter = 1;

    // Placed after the manure test on purpose: act 0 has no work targets but can still be near the
    // centre.
    if (mAct < 1 || mAct > 8) return;
    const cSpecTanboSoil* soil = currentSoil();
    if (!soil) return;
    const Vx::Matrix inverse = paddyInverse(paddy->mWorld);
    // Hills, stones, weeds and sheaves are stored in the paddy's local space, so her position and
    // facing are brought there once instead of moving each of them to the world. Her facing is the
    // negated third row of her matrix.
    const Vx::Vec3 p = Vx::Vec3::transform(ground, inverse);
    Vx::Vec3 f = Vx::Vec3::transformNormal(rowOf(mMatrix.r2) * -1.0f, inverse);

    // Rice hills in reach, by distance and by the angle off her facing. The list is kept
    // between frames (updateA runs on job threads, so one per thread).
    thread_local std::vector<NEAR_HILL_T> near;
    near.clear();
    // The indices are stored as int16_t, hence the stop at 0x7FFF.
    for (size_t i = 0; i < soil->Inakabus.size() && i < 0x7FFF; ++i) {
        const cSpecTanboInakabu& hill = soil->Inakabus[i];
        if (hill.mbCut) continue;
        const Vx::Vec3 d = hill.mMatrix.getTranslation() - p;
        if (isSurelyBeyond(Vx::Vec3::dot(d, d), kTargetReach)) continue;
        const float distance = d.length();
        if (distance > kTargetReach) continue;
        // A hill exactly at her position has no direction. The zero vector makes the dot product 0
        // and the angle 90 degrees, so such a hill sorts as if it stood beside her, and the
        // division by zero is avoided.
        const Vx::Vec3 u = distance > 0.0f ? d * (1.0f / distance) : Vx::Vec3();
        // Rounding can push the dot product slightly past 1, where acos gives NaN; a NaN angle
        // would break the ordering the sort needs, hence the clamp.
        near.push_back(
            {static_cast<int16_t>(i), distance, std::acos(std::clamp(Vx::Vec3::dot(f, u), -1.0f, 1.0f))});
    }
    // One list yields both orders. As the second sort is stable, hills at equal angles stay
    // nearest first: with A at distance 40 and angle 0.5, B at 60 and 0.1, C at 20 and 0.5,
    // mNearHills becomes C, A, B and mFrontHills B, C, A.
    sortStable(near, [](const NEAR_HILL_T& a, const NEAR_HILL_T& b) { return a.mDistance < b.mDistance; });
    for (const NEAR_HILL_T& n : near) mNearHills.push_back(n.mIndex);
    sortStable(near, [](const NEAR_HILL_T& a, const NEAR_HILL_T& b) { return a.mAngle < b.mAngle; });
    for (const NEAR_HILL_T& n : near) mFrontHills.push_back(n.mIndex);
    // Only act 4 gets a single target hill, the one closest to her facing even if another is
    // nearer. The hill guide in clearFrameRequests therefore answers in that act alone.
    if (mAct == 4 && !mFrontHills.empty()) mTargetHill = mFrontHills.front();

    // The nearest of a list strictly within reach.
    const auto nearest = [&p](size_t count, const auto& pointOf) -> int16_t {
        int16_t best = -1;
        float bestDistance = kTargetReach;
        for (size_t i = 0; i < count && i < 0x7FFF; ++i) {
            const Vx::Vec3 d = pointOf(i) - p;
            if (isSurelyBeyond(Vx::Vec3::dot(d, d), bestDistance)) continue;
            const float distance = d.length();
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int16_t>(i);
            }
        }
        return best;
    };
    switch (mAct) {
        case 1:
            // Stones store their place in thousandths of the paddy's units, so 0.25 becomes 250.
            // They are taken to lie at local height 0, and since the distance is
            // three-dimensional, her own height counts too.
            mTargetStone = nearest(soil->Stones.size(), [&soil](size_t i) {
                return Vx::Vec3(soil->Stones[i].mX * 1000.0f, 0.0f, soil->Stones[i].mZ * 1000.0f);
            });
            break;
        case 4: {
            // One best distance is shared by the weed kinds, so the winner is the nearest plant of
            // any kind that is searched, and kind and index are written together to stay a
            // matching pair.
            float bestDistance = kTargetReach;
            for (uint8_t kind = iSpecTanboLive::KIND_AOMIDORO; kind < iSpecTanboLive::KIND_COUNT; ++kind) {
                // The floating algae is no weeding target.
                if (kind == iSpecTanboLive::KIND_AOMIDORO) continue;
                const auto* weed = dynamic_cast<const cSpecTanboLiveWeed*>(soil->getLive(kind));
                if (!weed) continue;
                for (size_t i = 0; i < weed->Plants.size() && i < 0x7FFF; ++i) {
                    const Vx::Vec3 d =
                        Vx::Vec3(weed->Plants[i].mX * 1000.0f, 0.0f, weed->Plants[i].mY * 1000.0f) - p;
                    if (isSurelyBeyond(Vx::Vec3::dot(d, d), bestDistance)) continue;
                    const float distance = d.length();
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        mTargetWeedKind = static_cast<int8_t>(kind);
                        mTargetWeed = static_cast<int16_t>(i);
                    }
                }
            }
            break;
        }
        case 5:
            updateHarvestMarkers();
            break;
        case 6:
            // Sheaves and racks are offered only in the band within 350 of the paddy's middle
            // along local z.
            if (std::fabs(p.z) < 350.0f) {
                mTargetSheaf = nearest(soil->Inatabas.size(),
                                       [&soil](size_t i) { return soil->Inatabas[i].mPosition.mCurrent; });
                if (const tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage()) {
                    float bestDistance = kTargetReach;
                    for (const cBgHasa& rack : stage->getRacks()) {
                        // A full rack can't take another bundle, so it is skipped and a farther
                        // one with room may win.
                        if (rack.getBundleCount() >= cBgHasa::kBundleCapacity) continue;
                        // Racks give their position in world space, so this compares with the
                        // world ground point and not with the local p.
                        const float distance = (rack.getPosition() - ground).length();
                        if (distance < bestDistance) {
                            bestDistance = distance;
                            // Stores the rack's own mIndex, not its place in the list; hangBundle
                            // finds the rack again by that number.
                            mTargetRack = rack.mIndex;
                        }
                    }
                }
            }
            break;
        default:
            break;
    }
}

// Brings the markers in line with mNearHills and so must run after that list is built. Markers
// whose hill has been cut or left behind fade, those still in reach keep their effect, and hills
// without one get a new marker.
void tYoruneFarm::updateHarvestMarkers() {
    std::erase_if(mTargetEffects, [this](const TARGET_EFFECT_T& marker) {
        if (std::find(mNearHills.begin(), mNearHills.end(), marker.mHill) != mNearHills.end()) return false;
        fadeEffect(marker.mEffect, false);
        return true;
    });
    // Stands after the removal so that old markers still go while the HUD is hidden; only new ones
    // are held back.
    if (isHudHidden() || !mPaddy) return;
    const cSpecTanboSoil* soil = currentSoil();
    for (const int16_t hill : mNearHills) {
        const bool marked =
            std::any_of(mTargetEffects.begin(), mTargetEffects.end(),
                        [hill](const TARGET_EFFECT_T& marker) { return marker.mHill == hill; });
        if (marked || !soil) continue;
        const Vx::Matrix world = soil->Inakabus[static_cast<size_t>(hill)].mMatrix * mPaddy->mWorld;
        // An effect that couldn't be spawned returns 0 and isn't recorded, so the hill is tried
        // again on the next update.
        if (const uint32_t id = spawnEffect(kTargetEffect, world.getTranslation()))
            mTargetEffects.push_back({hill, id});
    }
}

// A ground height at or below half of kNoGround counts as "no ground found", and her own position
// stands in. The wide margin avoids an exact comparison with the marker value.
Vx::Vec3 tYoruneFarm::getGroundPoint() const {
    return mGroundPos.y > kNoGround * 0.5f ? mGroundPos : getPosition();
}

// Settles what she carries when the field is lost. updateWorkTargets calls it with mPaddy already
// null, so the paddy is fetched anew here; using the member would drop the bundle.
void tYoruneFarm::leavePaddy() {
    sSpec* spec = sSpec::get();
    if (auto* planting = findStep<cSoilworkYoha>(iSoilwork::TYPE_YOHA); planting && planting->mNaeHand > 0) {
        cSpecDb* db = spec ? spec->getDb() : nullptr;
        if (const iDatabase* seedling = db ? db->getDatabase(kCategoryItem, kSeedlingCode, true) : nullptr) {
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = seedling;
            // The request's count has 16 bits, so a larger number in hand is capped at 65535
            // instead of wrapping round.
            request.mCount = static_cast<uint16_t>(std::min<uint32_t>(planting->mNaeHand, 0xFFFF));
            db->addItem(request);
        }
        // Emptying the hand keeps a second call, such as kill after walking out, from giving the
        // same seedlings back again.
        planting->mNaeHand = 0;
    }
    if (isCarryingBundle()) {
        clearFlag(7, USER_FLAG_HASAGAKE_CARRY);
        if (mAbility) mAbility->mBase.mFlagsB &= ~cChrAbility::FLAG_B_JUMP_NG;
        tTanbo* paddy = getCurrentPaddy();
        auto* harvest = findStep<cSoilworkSyukaku>(iSoilwork::TYPE_SYUKAKU);
        // The bundle is laid down where she stands, converted to the paddy's local space like the
        // sheaves that updateWorkTargets searches.
        if (paddy && harvest)
            harvest->addBundle(Vx::Vec3::transform(getGroundPoint(), Vx::inverseMatrix(paddy->mWorld)));
    }
}

// Effects are ended outright here, since no later update can be counted on to finish them. If she
// is in the field, what she carries is settled as though she had walked out.
void tYoruneFarm::kill() {
    tYorune::kill();
    fadeEffect(mRangeEffect, true);
    mRangeEffect = 0;
    for (const TARGET_EFFECT_T& marker : mTargetEffects) fadeEffect(marker.mEffect, true);
    mTargetEffects.clear();
    if (mPaddy) leavePaddy();
}

// Unlike kill, this doesn't settle what she carries: mPaddy is simply cleared, so the next
// updateWorkTargets finds no field to have left and doesn't call leavePaddy. 255 in mLastAct and
// the soil phases means "not set yet".
void tYoruneFarm::reset(uint8_t arg) {
    tYorune::reset(arg);
    mLastAct = 255;
    mActValues.clear();
    mPaddy = nullptr;
    mNearHills.clear();
    mFrontHills.clear();
    mTargetHill = mTargetSheaf = mTargetRack = mTargetStone = mTargetWeed = -1;
    mTargetWeedKind = -1;
    mNearCenter = 0;
    mSoilPhase[0] = mSoilPhase[1] = mSoilPhase[2] = 255;
    mCarryManure = 0;
    fadeEffect(mRangeEffect, true);
    mRangeEffect = 0;
    for (const TARGET_EFFECT_T& marker : mTargetEffects) fadeEffect(marker.mEffect, true);
    mTargetEffects.clear();
}

void tYoruneFarm::resetMoveLimits() {
    tYorune::resetMoveLimits();
    // Only the state is dropped here; the bucket itself goes at the next updateWorkTools.
    mCarryManure = 0;
}

void tYoruneFarm::postUpdate() {
    tYorune::postUpdate();
    // Outside the paddy, or without water and soil data, the ground kind is left as the base class
    // had it.
    if (!mPaddy) return;
    const cSpecTanbo* tanbo = currentTanbo();
    const cSpecTanboWater* water = tanbo ? tanbo->getWater() : nullptr;
    const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
    if (!water || !soil) return;
    mGroundKind = groundKindFor(water->mVolume, soil->mDry, mGroundKind);
}

// Rebuilds the per-frame requests after the base class has cleared its own. The slow-move request
// follows the guard button while it is held, whereas the guides react to the press alone, so
// holding the button doesn't call the cursor again each frame.
void tYoruneFarm::clearFrameRequests() {
    tYorune::clearFrameRequests();
    clearFlag(7, USER_FLAG_SOILWORK_MOVE);
    const uint32_t held = mInput ? mInput->mButtons : 0;
    const uint32_t pressed = mInput ? mInput->mTrigger : 0;
    // With acts 2, 7 and 8 taken out, this leaves 1, 3, 4, 5 and 6. updateSoilworkSpeed switches
    // the speed buff off while the flag is set.
    if (mAct >= 1 && mAct <= 8 && (held & kGuardButton) && mAct != 2 && mAct != 7 && mAct != 8 &&
        !isCarryingBundle())
        setFlag(7, USER_FLAG_SOILWORK_MOVE);

    const bool free = (getFlagWord(2) & STATE_FLAG_DEFAULT) && !(getFlagWord(1) & ACT_FLAG_FLOAT);
    if (tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage()) {
        if (mTargetHill >= 0 && (pressed & kHillGuideButton) && free) {
            if (iBHO_GuideCursor* cursor = stage->getSoilworkCursor())
                cursor->showAt(getWorkTargetMatrix().getTranslation());
        }
        if (mNearCenter == 1 && (pressed & kManureGuideButton) && mPaddy) {
            if (iBHO_GuideCursor* cursor = stage->getManuringCursor())
                cursor->showAt(mPaddy->mWorld.getTranslation());
        }
    }
    // Written afresh each time from the carrying state, so the ban on jumping ends with the
    // carrying whichever way it ended.
    if (mAbility) {
        if (isCarryingBundle())
            mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_JUMP_NG;
        else
            mAbility->mBase.mFlagsB &= ~cChrAbility::FLAG_B_JUMP_NG;
    }
}

// Carrying the manure bucket rules out ledges; otherwise the base class decides.
bool tYoruneFarm::canGrabLedge() const {
    return mCarryManure == 0 && tYorune::canGrabLedge();
}

void tYoruneFarm::moveHook() {
    tYorune::moveHook();
    const cSpecTanboSoil* soil = currentSoil();
    // Eases her toward a point kApproachStandOff short of the target. From 130 away the stopping
    // point is 100 ahead, so she moves 12 and is 118 away; the next step is 88 * 0.12 = 10.56.
    // Nearer than 30, that point lies behind her and she is moved back. Its height is the
    // target's, so her height eases over as well.
    const auto approach = [this](const Vx::Vec3& target) {
        Vx::Vec3 position = getPosition();
        Vx::Vec3 d(target.x - position.x, 0.0f, target.z - position.z);
        const float lengthSq = Vx::Vec3::dot(d, d);
        // Directly over the target there is no direction to walk or face, and dividing by the
        // length would give infinities or NaN.
        if (lengthSq < kEpsilon) return;
        const Vx::Vec3 n = d * (1.0f / std::sqrt(lengthSq));
        const Vx::Vec3 stop = target - n * kApproachStandOff;
        setPosition(position + (stop - position) * kApproachRate);
        mAngle = calcLookAngles(getPosition(), target, Vx::Vec2(0.0f, kApproachRate));
    };
    if (mPaddy && soil) {
        // The target was picked in updateA and the stones may have changed since, so the index is
        // checked again before use.
        if (mAct == 1 && (getFlagWord(7) & USER_FLAG_STONE_REMOVE) && mTargetStone >= 0 &&
            static_cast<size_t>(mTargetStone) < soil->Stones.size()) {
            const auto& stone = soil->Stones[static_cast<size_t>(mTargetStone)];
            approach(
                Vx::Vec3::transform(Vx::Vec3(stone.mX * 1000.0f, 0.0f, stone.mZ * 1000.0f), mPaddy->mWorld));
        } else if (mAct == 4 && (getFlagWord(7) & USER_FLAG_JYOSOU)) {
            if (const cSpecTanboLiveWeed::PLANT_T* plant = getWorkCell())
                approach(Vx::Vec3::transform(Vx::Vec3(plant->mX * 1000.0f, 0.0f, plant->mY * 1000.0f),
                                             mPaddy->mWorld));
        } else if (mAct == 5 && !mFrontHills.empty()) {
            const Vx::cAnimation* main = mModel ? mModel->getAnimation() : nullptr;
            const int32_t crop = findAnimationByName("Anm_Syukaku_U_Crop");
            // During harvest she is only turned to the foremost hill, not moved, and only while
            // the cropping animation plays. The test on crop keeps a missing animation from
            // matching a negative id.
            if (main && crop >= 0 && main->mId == crop && main->mbPlaying) {
                if (const cSpecTanboInakabu* hill = getFrontHill(0)) {
                    const Vx::Vec3 at = (hill->mMatrix * mPaddy->mWorld).getTranslation();
                    mAngle = calcLookAngles(getPosition(), at, Vx::Vec2(0.0f, kApproachRate));
                }
            }
        }
    }
    // The field's edges hold her while she works, unless a script lets her out.
    const iGame* game = iGame::get();
    if (mPaddy && mAct >= 1 && mAct <= 8 && !(game && (game->mScriptFlags[0] & 1u)) &&
        !(getFlagWord(1) & ACT_FLAG_FLOAT)) {
        // Comes after the approach, so a target near the edge can't pull her out. The limits are
        // defined in the paddy's local space, hence the way in and back out again.
        const Vx::Vec3 local = Vx::Vec3::transform(getPosition(), paddyInverse(mPaddy->mWorld));
        setPosition(Vx::Vec3::transform(clampToField(local), mPaddy->mWorld));
    }
}

// For steps done with one of two tools: the skill follows the tool set in the step. A missing step
// or a third tool gives null, which the caller treats as "no skill".
const char* tYoruneFarm::toolSkill(uint8_t type, uint8_t toolA, const char* skillA, uint8_t toolB,
                                   const char* skillB) const {
    const cSpecTanbo* tanbo = currentTanbo();
    const iSoilwork* step = tanbo ? tanbo->getSoilwork(type) : nullptr;
    if (!step) return nullptr;
    if (step->mTool == toolA) return skillA;
    if (step->mTool == toolB) return skillB;
    return nullptr;
}

const char* tYoruneFarm::getSoilworkSpeedSkill() const {
    switch (mAct) {
        case 1:
            return "Taokoshi_Speed1";
        case 3:
            return "Yoha_Speed1";
        case 4:
            return "Ikusei_Speed1";
        case 5:
            return "Syukaku_Speed1";
        case 6:
            return "Hasagake_Speed1";
        case 7:
            return toolSkill(iSoilwork::TYPE_DAKKOKU, 6, "Dakkoku_Kokibashi_Speed1", 7,
                             "Dakkoku_Senbakoki_Speed1");
        case 8:
            return toolSkill(iSoilwork::TYPE_MOMISURI, 9, "Momisuri_Kineusu_Speed1", 10,
                             "Momisuri_Karausu_Speed1");
        // Acts 0 and 2 end up here: they have no speed skill.
        default:
            return nullptr;
    }
}

// False tells the caller that she isn't working and that contents was left untouched. In an act
// without a skill name the buff keeps its value, but mEnabled is still decided below.
bool tYoruneFarm::updateSoilworkSpeed(cChrAbilityContents& contents) {
    if (mAct == 0) return false;
    if (const char* skill = getSoilworkSpeedSkill()) {
        const sSpec* spec = sSpec::get();
        const cSpecDb* db = spec ? spec->getDb() : nullptr;
        const float v = db ? db->getSoilworkSkillParamFloat(Vx::hashString(skill), 0) : 0.0f;
        // The skill can only speed her up: 1.25 is used as it stands, while 0.8, or the 0 of a
        // missing database, becomes 1.
        if (auto* buff = dynamic_cast<cChrBuff<float>*>(contents.getBuff(cChrAbility::kBuffSpeed)))
            buff->mValue = v > 1.0f ? v : 1.0f;
    }
    contents.mEnabled =
        (getFlagWord(7) & USER_FLAG_SOILWORK_SKILL_ENABLE) && !(getFlagWord(7) & USER_FLAG_SOILWORK_MOVE) ? 1
                                                                                                          : 0;
    return true;
}

// The list dates from the last updateWorkTargets, so both the place in it and the hill index are
// checked. A hill cut since then is still returned.
const cSpecTanboInakabu* tYoruneFarm::getFrontHill(size_t index) const {
    const cSpecTanboSoil* soil = currentSoil();
    if (!soil || index >= mFrontHills.size()) return nullptr;
    const auto hill = static_cast<size_t>(mFrontHills[index]);
    return hill < soil->Inakabus.size() ? &soil->Inakabus[hill] : nullptr;
}

uint32_t tYoruneFarm::getActValue(uint32_t key) const {
    const auto found = mActValues.find(key);
    // A key that was never stored reads as 0, and looking it up adds no entry.
    return found != mActValues.end() ? found->second : 0u;
}

void tYoruneFarm::hangBundle() {
    if (mTargetRack < 0) return;
    tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
    if (!stage) return;
    for (cBgHasa& rack : stage->editRacks()) {
        if (rack.mIndex != mTargetRack) continue;
        // The carry flag goes only if the rack took the bundle. When hang refuses, she keeps it
        // and can try another rack.
        if (rack.hang()) clearFlag(7, USER_FLAG_HASAGAKE_CARRY);
        return;
    }
}

std::vector<std::string> tYoruneFarm::getFarmDebugLines() const {
    std::vector<std::string> lines = getDebugLines();
    // A phase printed as 255 has not been set since the last reset.
    for (const uint8_t phase : mSoilPhase) lines.push_back("SoilPhase : " + std::to_string(phase) + "\n");
    return lines;
}
