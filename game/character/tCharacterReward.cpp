// Effects bound to a character, its night eyes and the rewards of its defeat.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string_view>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/ChrDefeatReward.h"
#include "character/cChrAbility.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrPlatoon.h"
#include "character/cChrStatus.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/sItemObject.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "farming/cSpecTanbo.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "particle/sEffect.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

using C = tCharacter;
using E = tCharacter::EFFECT_T;

// Drops on a waiting stage lie this long before they fly to the heroine by themselves.
constexpr float kDropWaitFrames = 90.0f;

// Every pickup lying in the stage, over all kinds.
std::vector<tItemObject*> allPickups(const sItemObject& objects) {
    // A snapshot of pointers that the caller does not own. Each set's list is held in a local so
    // that begin and end come from the same vector.
    std::vector<tItemObject*> out;
    for (const auto& set : objects.getSets()) {
        const std::vector<tItemObject*> held = set->getObjects();
        out.insert(out.end(), held.begin(), held.end());
    }
    return out;
}

constexpr const char* kNightEyeEffect = "Effect/Common/Character/NightEye.eft";
constexpr uint32_t kNightKey = Vx::hashStringConst("Night");
constexpr uint32_t kHanasakaStage = Vx::hashStringConst("Miyako_Hanasaka");

// Kills or stops what the record holds and clears its ids.
void killRecord(E& record, Vx::sEffect* effects, Vx::sAudio* audio) {
    // An id of 0 means the record holds nothing. The group is looked up by id because it may have
    // ended by itself.
    if (effects && record.mGroupId != 0) {
        if (Vx::cEftGroup* group = effects->findGroup(record.mGroupId)) group->kill();
    }
    if (audio && record.mChannel != 0) {
        if (Vx::cAudioChannel* channel = audio->findChannel(record.mChannel);
            channel && channel->isLiveChannel())
            channel->stop(0);
    }
    // With the ids cleared, a second call on the same record does nothing.
    record.mGroupId = 0;
    record.mChannel = 0;
}

bool isDaytime() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    // Without a date it counts as day, so drop groups bound to the night are left out then.
    return !date || date->isDaytime();
}

}  // namespace

// --- Attached effects -------------------------------------------------------------------------

void tCharacter::addAttachedFx(const EFFECT_T& record) {
    // The same lock guards the stop and remove calls below, which walk or erase the list.
    std::lock_guard lock(mMutex);
    mEffects.push_back(record);
}

void tCharacter::stopAttachedFxByKey(uint32_t key) {
    std::lock_guard lock(mMutex);
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    for (EFFECT_T& record : mEffects) {
        // A flagged record is already fading, so a repeated stop does not start its fade again.
        if (record.mNameHash != key || (record.mFlags & EFFECT_T::FLAG_PRUNE)) continue;
        if (effects && record.mGroupId != 0) {
            if (Vx::cEftGroup* group = effects->findGroup(record.mGroupId)) group->fadeOut();
        }
        if (audio && record.mChannel != 0) {
            // 1/15 of full volume a frame.
            if (Vx::cAudioChannel* channel = audio->findChannel(record.mChannel))
                if (channel->isLiveChannel()) channel->stop(15);
        }
        // The record stays in the list with its ids and is merely flagged here, so the effect can
        // fade out. removeAttachedFxByKey is the one that kills and erases at once, flagged
        // records included.
        record.mFlags |= EFFECT_T::FLAG_PRUNE;
    }
}

void tCharacter::removeAttachedFxByKey(uint32_t key) {
    std::lock_guard lock(mMutex);
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    for (EFFECT_T& record : mEffects) {
        // Kill before erasing: the ids go with the records, and without them the group and the
        // sound could not be found again.
        if (record.mNameHash == key) killRecord(record, effects, audio);
    }
    std::erase_if(mEffects, [key](const EFFECT_T& record) { return record.mNameHash == key; });
}

// Answers what a bound effect should do this frame, without changing the character. The end
// conditions are joined by or: a record bound to attack and death ends with whichever comes first.
uint32_t tCharacter::updateAttachedFx(const tCharacter& character, uint32_t condition, int32_t action) {
    uint32_t result = 0;
    const uint32_t act = character.getFlagWord(1);
    const uint32_t state = character.getFlagWord(2);
    auto ends = [&](uint32_t bit, bool holds) {
        if ((condition & bit) && holds) result |= FX_RESULT_END;
    };
    // The action is the one that ran when the effect was bound, so a change of action ends the
    // effect, and so does the frame request flag.
    ends(E::CONDITION_ACTION,
         static_cast<int32_t>(character.mAction) != action || (character.mSysFlag & SYS_FLAG_FRAME_REQUEST));
    ends(E::CONDITION_ATTACK, !(act & ACT_FLAG_ATTACK));
    ends(E::CONDITION_THROW, !(act & (ACT_FLAG_THROW | ACT_FLAG_TDOWN)));
    // Both the state and the action must have left damage; while one of them still holds, the
    // effect goes on.
    ends(E::CONDITION_DAMAGE_ENDED, !(state & STATE_FLAG_DAMAGE) && !(act & ACT_FLAG_DAMAGE));
    ends(E::CONDITION_DAMAGE, (act & ACT_FLAG_DAMAGE) != 0);
    ends(E::CONDITION_DEAD, (character.getFlagWord(0) & CHR_FLAG_DEAD) != 0);
    ends(E::CONDITION_FLOAT, !(act & ACT_FLAG_FLOAT));
    // Hiding works the other way round from the end conditions: it applies unless the condition
    // asks to show or to ignore it. A condition of 0 therefore still hides the effect with its
    // character.
    if (!(condition & E::CONDITION_SHOW_HIDDEN) &&
        (!character.isVisible() || character.mAlpha.mCurrent < 1e-5f))
        result |= FX_RESULT_HIDE;
    if (!(condition & E::CONDITION_IGNORE_VIEW)) {
        if (const iGame* game = iGame::get(); game && game->mTime.isViewHidden())
            result |= FX_RESULT_VIEW_HIDDEN;
    }
    return result;
}

void tCharacter::bindAttachedFx(Vx::cEftGroup& group, uint32_t condition) {
    // The group may outlive the character: it finds the character by id each frame.
    const uint32_t id = mId;
    // Copied now, because the callback compares it with the character's action on later frames.
    const int32_t action = mAction;
    group.onFrame = [id, condition, action](Vx::cEftGroup* g) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* character = characters ? characters->findCharacter(id) : nullptr;
        // Covers a character that is gone, inactive or past its live state. The group is detached
        // and asked to end, and the return keeps the null pointer from being used below.
        if (!character || (character->getFlagWord(0) & CHR_FLAG_NO_ACTIVE) ||
            character->getState() > Vx::Task::STATE_LIVE) {
            g->detach();
            g->mRequest |= Vx::cEftGroup::REQUEST_END;
            return;
        }
        const uint32_t result = updateAttachedFx(*character, condition, action);
        if (result & FX_RESULT_VIEW_HIDDEN) g->mRequest |= Vx::cEftGroup::REQUEST_SKIP_UPDATE;
        if (result & FX_RESULT_HIDE) g->mRequest |= Vx::cEftGroup::REQUEST_HIDE;
        if (result & FX_RESULT_END) g->mRequest |= Vx::cEftGroup::REQUEST_END;
    };
    // Stored as a plain number to mark the owner. The callback works from the id and does not go
    // through this address.
    group.mOnFrameOwner = reinterpret_cast<uint64_t>(this);
}

// --- Night eyes --------------------------------------------------------------------------------

cChrAbilityContents* tCharacter::startNightEyes() {
    // Null is returned only when the character has no Night contents. If the model, the resource
    // or the effect system is absent, the contents still come back, just without eye groups.
    cChrAbilityContents* contents = mAbility ? mAbility->getContents("Night", kNightKey) : nullptr;
    if (!contents) return nullptr;
    const cChrDbModel* model = mDatabase ? mDatabase->mModel.get() : nullptr;
    if (!model) return contents;
    ::sEffect* resources = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource =
        resources ? resources->findResource(Vx::hashString(kNightEyeEffect)) : nullptr;
    if (!effects || !resource) return contents;
    for (const cChrDbModel::JOINT_T& eye : model->mEyes) {
        Vx::cEftGroup* group = effects->spawn(
            resource, Vx::cAttachmentRot(createJointAttachment(eye.mName.c_str(), eye.mOffset), Vx::Vec3()));
        // One eye that fails to spawn does not stop the others.
        if (!group) continue;
        // Death is the one end condition asked for. As neither opt-out bit is set, the eyes also
        // hide with the character and follow the hidden view.
        bindAttachedFx(*group, E::CONDITION_DEAD);
        // Ids are kept instead of pointers, so a group that has ended is simply not found later.
        contents->mEffectGroups.push_back(group->mId);
    }
    return contents;
}

// --- Defeat rewards ----------------------------------------------------------------------------

tItemObject* tCharacter::spawnDrop(const PICKUP_REQUEST_T& request, uint8_t mode) {
    sItemObject* objects = sItemObject::get();
    if (!objects) return nullptr;
    // Picks a point on a circle of radius 30 around the centre, in the x-y plane, so z stays that
    // of the character. The height is held at 30 or more above the ground: with the centre at 20
    // and the ground at 0, the lowest point of -10 is raised to 30.
    const float a = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
    const Vx::Vec3 position(mCenter.x + 30.0f * std::sin(a),
                            std::max(mGroundPos.y + 30.0f, mCenter.y + 30.0f * std::cos(a)), mCenter.z);
    tItemObject* object = objects->createItemObject(request, position);
    if (!object) return nullptr;
    // A member of a platoon links its drops to the platoon; otherwise they are linked to the
    // character's own id.
    if (const cChrPlatoon* platoon = getPlatoon(this, 0)) {
        object->mLinkMode = tItemObject::LINK_PLATOON;
        object->mLinkId = platoon->mId;
    } else {
        object->mLinkMode = tItemObject::LINK_CHARACTER;
        object->mLinkId = mId;
    }
    if (mode & 1u) object->mAutoTime = kDropWaitFrames;
    return object;
}

// Pays out in a fixed order: amber, the drop groups of the species, the character's own drops,
// then those of the stage. Players drop nothing.
void tCharacter::dropDefeatRewards() {
    if (!iGame::get() || isPlayer()) return;
    const sBg* bg = sBg::get();
    const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    // Two separate bits: bit 0 makes drops wait before they fly, and bit 1 cuts the amber to a
    // tenth in chr_splitAmber. This stage sets both.
    const uint8_t mode = stage && stage->getId() == kHanasakaStage ? 3 : 0;

    int64_t amber = mStatus ? mStatus->mMain.mKohaku : 0;
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    const float plus = heroine ? static_cast<float>(heroine->getEnchantLevel("KohakuPlus")) : 0.0f;
    const float minus = heroine ? static_cast<float>(heroine->getEnchantLevel("KohakuMinus")) : 0.0f;
    amber = chr_applyAmberEnchants(amber, plus, minus);

    sItemObject* objects = sItemObject::get();
    // Has to be taken before the first drop, because the last step tells new pickups from old ones
    // by their absence from this list.
    const std::vector<tItemObject*> before = objects ? allPickups(*objects) : std::vector<tItemObject*>();
    // The enchants can bring the amount to 0 or below, so this test must come before the cast to
    // unsigned.
    if (amber >= 1 && objects) {
        // This level is a converted value that sets the size of the amber pieces. The drop groups
        // further down use the plain character level.
        const float level = cSpecTanbo::getLevelNutorient(mStatus ? mStatus->mLevel : 0u);
        for (const AMBER_DROP_T& drop : chr_splitAmber(static_cast<uint32_t>(amber), level, mode)) {
            PICKUP_REQUEST_T request;
            request.mKey = Vx::hashString(drop.mName);
            request.mKohaku = drop.mAmount;
            spawnDrop(request, mode);
        }
    }

    const uint16_t level = mStatus ? mStatus->mLevel : 0;
    const uint32_t stageId = stage ? stage->getId() : 0;
    const bool day = isDaytime();
    if (mDatabase && mDatabase->mEnemyDrop) {
        for (const cResourceCsvEnemyDropData& group : *mDatabase->mEnemyDrop) {
            if (!chr_dropGroupApplies(group, *this, level, day, stageId)) continue;
            for (const cResourceCsvEnemyDropData::ITEM_T& item : group.mItems) {
                // A table row is copied into a temporary drop item so that it is rolled by the
                // same spawnItem as the character's own drops.
                cSpecCharacterDropItem roll;
                roll.mCategory = item.mCategory;
                roll.mName = item.mCode;
                roll.mCount = item.mCount;
                roll.mPermill = item.mPermill;
                roll.mTry = item.mTry;
                roll.spawnItem(*this);
            }
        }
    }
    if (mStatus) {
        for (const cSpecCharacterDropItem& item : mStatus->mDrops) item.spawnItem(*this);
    }
    if (stage) {
        for (const DROP_ENTRY_T& entry : stage->getDatabase().mDropItems) entry.apply(*this);
    }
    // The items place themselves; on a waiting stage they get the wait too.
    if (objects && (mode & 1u)) {
        for (tItemObject* object : allPickups(*objects)) {
            // Amber already got its wait in spawnDrop and is told apart by its nonzero mKohaku.
            // Pickups that lay there before the defeat keep their own time.
            if (object->mKohaku == 0 && std::find(before.begin(), before.end(), object) == before.end())
                object->mAutoTime = kDropWaitFrames;
        }
    }
}

// --- Amber arithmetic --------------------------------------------------------------------------

int64_t chr_applyAmberEnchants(int64_t amber, float plus, float minus) {
    // The two enchants multiply: plus 50 with minus 0 gives 1.5, so 200 becomes 300. A minus of
    // 100 or more is held at 0 and takes the whole amount.
    const float u = std::max(0.0f, (plus / 100.0f + 1.0f) * (1.0f - minus / 100.0f));
    const float b = static_cast<float>(amber);
    // Outside the narrow band around 1 the change is at least 1, so that small amounts feel the
    // enchant too: 3 with plus 25 would gain 0.75 and gains 1. This also holds for an amount of 0,
    // which can come out as -1.
    if (u <= 0.99999f)
        amber -= static_cast<int64_t>(std::max(1.0f, (1.0f - u) * b));
    else if (u >= 1.00001f)
        amber += static_cast<int64_t>(std::max(1.0f, (u - 1.0f) * b));
    return amber;
}

std::vector<AMBER_DROP_T> chr_splitAmber(uint32_t amber, float level, uint8_t mode) {
    std::vector<AMBER_DROP_T> drops;
    if (amber < 1) return drops;
    // Amounts below 10 are left whole, since the integer division would turn them into nothing; 57
    // becomes 5.
    if ((mode & 2u) && amber >= 10) amber /= 10;
    // The piece sizes grow with the level. At 1010 a large piece holds 36 and a medium one 12, so
    // 100 amber splits into 2 large, 2 medium and a rest of 4.
    const uint32_t large = static_cast<uint32_t>(level * 0.036f);
    const uint32_t medium = static_cast<uint32_t>(level * 0.012f);
    // A size whose amount is 0 drops nothing; its share falls to the smaller sizes.
    const uint32_t nL = large ? amber / large : 0;
    const uint32_t rest = large ? amber % large : amber;
    const uint32_t nM = medium ? rest / medium : 0;
    for (uint32_t i = 0; i < nM; ++i) drops.push_back({"MagatamaM", medium});
    for (uint32_t i = 0; i < nL; ++i) drops.push_back({"MagatamaL", large});
    // What the larger sizes leave over goes into small pieces, so the amounts of the pieces add up
    // to the amber being split.
    const uint32_t g = amber - nL * large - nM * medium;
    if (g >= 5) {
        const uint32_t k = static_cast<uint32_t>(Vx::randomInt(2, 5));
        // The last piece takes the remainder: 11 in three pieces gives 3, 3 and 5. As k is at most
        // 5 and g at least 5, no piece is empty.
        for (uint32_t i = 0; i < k; ++i) drops.push_back({"MagatamaS", g / k + (i + 1 == k ? g % k : 0)});
    } else {
        for (uint32_t i = 0; i < g; ++i) drops.push_back({"MagatamaS", 1});
    }
    return drops;
}

bool chr_dropGroupApplies(const cResourceCsvEnemyDropData& group, const tCharacter& character, uint16_t level,
                          bool daytime, uint32_t stageId) {
    if (group.mKey != character.mNameHash) return false;
    // Both fields are bit sets indexed by the character's value, so a colour of 3 needs bit 3.
    // Masking with 31 keeps the shift within the width of the word.
    if (!((group.mColor >> (character.mColor & 31u)) & 1u) ||
        !((group.mBody >> (character.mBody & 31u)) & 1u))
        return false;
    // Both ends of the level range belong to the group.
    if (level < group.mLevel.mMin || level > group.mLevel.mMax) return false;
    if (group.mTime == cResourceCsvEnemyDropData::TIME_DAY && !daytime) return false;
    if (group.mTime == cResourceCsvEnemyDropData::TIME_NIGHT && daytime) return false;
    // A stage name of 0 fits everywhere. Without a stage the caller passes 0, and then a group
    // that names a stage does not apply.
    return group.mBgName == 0 || group.mBgName == stageId;
}

// --- Contents callables ------------------------------------------------------------------------

bool chr_setAttackFromPlayerDefense(tCharacter& character, cChrAbilityContents& contents) {
    // The cast gives null when the running game is not an sAction, and the scene flags are then
    // not looked at. False comes from these flags alone; having no heroine or status still answers
    // true and leaves the attack as it was.
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    if (action && (action->mScene.mSceneFlags & ((1u << 21) | (1u << 22)))) return false;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* heroine = characters ? characters->getPlayer() : nullptr;
    if (heroine && heroine->mStatus && character.mStatus) {
        const float rate = heroine->mAbility ? heroine->mAbility->getBuffValue(9) : 1.0f;
        // The greater of the two defence values counts, with the same buff rate on both.
        float e = std::max(heroine->mStatus->getDefense(3) * rate, heroine->mStatus->getDefense(4) * rate);
        // The user words are read as signed, so a base may be negative. Word 2 caps the defence,
        // and 0 or less means no cap.
        const float cap = static_cast<float>(static_cast<int32_t>(contents.mUser[2]));
        if (cap > 0.0f) e = std::min(e, cap);
        const float base = static_cast<float>(static_cast<int32_t>(contents.mUser[0]));
        const float floor = static_cast<float>(static_cast<int32_t>(contents.mUser[1]));
        // With base 10, floor 30 and cap 100, a defence of 150 gives 10 + 50 = 60, while one of 20
        // gives 20 and is raised to 30. The clamp keeps the value within what the 16-bit attack
        // can hold.
        const float value = std::clamp(std::max(floor, base + e * 0.5f), 0.0f, 65535.0f);
        // The attack is replaced, not added to, so running this again does not pile up.
        character.mStatus->mAttack = static_cast<uint16_t>(value);
    }
    return true;
}

// Null and unknown names give an empty function, which throws when called, so test the result
// first.
std::function<bool(cChrAbilityContents&)> chr_findContentsUpdate(const char* name, tCharacter& character) {
    if (name && std::string_view(name) == "SetAttackFromPlayerDefense") {
        // The callable keeps a bare pointer, unlike bindAttachedFx, which looks its character up
        // by id. The character must outlive the function returned here.
        tCharacter* owner = &character;
        return [owner](cChrAbilityContents& contents) {
            return chr_setAttackFromPlayerDefense(*owner, contents);
        };
    }
    return {};
}
