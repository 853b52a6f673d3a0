// The player's rules that depend on the saved character state: WP of attack skills, skill
// watchers and experience, the timed guard and its bonuses, the rewards of a landed hit, HP
// recovery, the easy difficulty's guts, the water bonus, the treasure marker and hit effects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/cAudioChannel.h"
#include "audio/cAudioDatabase.h"
#include "audio/cAudioPool.h"
#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrDatabase.h"
#include "character/cChrInput.h"
#include "character/cChrStatus.h"
#include "character/iChrEx.h"
#include "character/tPlayer.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "event/cEvComItemGenerator.h"
#include "event/cEventObject.h"
#include "flow/sAction.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEnchantUnlockXpMessage.h"
#include "items/iEquip.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "quest/iRTTicket.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/iAchieveStat.h"
#include "system/sAchieve.h"
#include "system/sTimer.h"
#include "village/cSpecFood.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr uint32_t kAutoBlocking = Vx::hashStringConst("AutoBlocking");
constexpr uint32_t kEasyBlocking = Vx::hashStringConst("EasyBlocking");
constexpr uint32_t kRevenge = Vx::hashStringConst("Revenge");
constexpr uint32_t kBlockingShield = Vx::hashStringConst("BlockingShield");
constexpr uint32_t kHpRecover = Vx::hashStringConst("HpRecover");
constexpr uint32_t kMermaid = Vx::hashStringConst("Mermaid");
constexpr uint32_t kLifeSteal = Vx::hashStringConst("LifeSteal");
constexpr uint32_t kSoulSteal = Vx::hashStringConst("SoulSteal");
constexpr uint32_t kTreasureMarker = Vx::hashStringConst("TreasureMarker");
constexpr uint32_t kFullthrottle = Vx::hashStringConst("Fullthrottle");
constexpr uint32_t kCostSaving = 0x35216607u;
constexpr uint32_t kNoHeal = 0x6E24CC1Au;
constexpr uint32_t kDamageOnce = Vx::hashStringConst("Stat_DamageOnce");

constexpr uint32_t kGuardButton = 1u << 10;
constexpr uint32_t kSceneNoBattle = 1u << 3;
constexpr uint32_t kBuffHpAdd = 0;
constexpr uint32_t kBuffHpSub = 1;
constexpr uint8_t kBuffAttackRate = 4;
constexpr uint8_t kBuffDamageRate = 5;
constexpr uint8_t kBuffOffenseRate = 8;
constexpr uint8_t kBuffDefenseRate = 9;

// Rows run from the farthest reach to the nearest, and nearer rows repeat sooner.
// chooseTreasureMarker tests them from the last row back, so this order must be kept.
struct TREASURE_ROW_T {
    float mDistance;
    int32_t mPeriod;
    const char* mEffect;
    uint16_t mSound;
};
constexpr TREASURE_ROW_T kTreasureRows[3] = {
    {3600.0f, 150, "Effect/Common/Character/TreasureMarker_L1.eft", 951},
    {2400.0f, 105, "Effect/Common/Character/TreasureMarker_L2.eft", 952},
    {1200.0f, 60, "Effect/Common/Character/TreasureMarker_L3.eft", 953},
};

struct HIT_EFFECT_T {
    const char* mEffect;
    uint16_t mSound;
};
// The first index is 0 for hit kind 0 and 1 for any other kind; the second is the attack's level,
// limited to 2.
constexpr HIT_EFFECT_T kHitEffects[2][3] = {
    {{"Effect/Common/HitBlowW.eft", 848},
     {"Effect/Common/HitBlowM.eft", 846},
     {"Effect/Common/HitBlowS.eft", 847}},
    {{"Effect/Common/HitSwdW.eft", 856},
     {"Effect/Common/HitSwdM.eft", 854},
     {"Effect/Common/HitSwdS.eft", 855}},
};

void setFloatBuff(cChrAbilityContents& contents, uint8_t id, float value) {
    if (auto* buff = dynamic_cast<cChrBuff<float>*>(contents.getBuff(id))) buff->mValue = value;
}

// A missing buff reads as 0, not as a neutral rate of 1.
float getFloatBuff(cChrAbilityContents& contents, uint8_t id) {
    const iChrBuff* buff = contents.getBuff(id);
    return buff ? buff->getFloat() : 0.0f;
}

// Six seconds in frames of the target rate.
float sixSeconds() {
    // Without a timer or a positive rate, 60 is assumed and the result is 360 frames; a rate of 30
    // gives 180.
    const Vx::sTimer* timer = Vx::sTimer::get();
    return 6.0f * static_cast<float>(timer && timer->mBaseFps > 0 ? timer->mBaseFps : 60);
}

}  // namespace

// --- Enchantments and WP ----------------------------------------------------------------------

int32_t tPlayer::getEnchantLevel(uint32_t code) const {
    if (!mSpec) return 0;
    // The first enabled entry with the code decides. Levels of further entries with the same code
    // are not added up.
    for (const ACTIVE_ENCHANT_T& entry : mSpec->mActiveEnchants) {
        if (entry.mpEntry && entry.mpEntry->mCode == code && !entry.mDisabled) return entry.mLevel;
    }
    return 0;
}

// The doubling comes before the saving: a cost of 30 becomes 60 with Fullthrottle, and a saving of
// 25 brings it to 45. A saving of 100 or more makes the skill free, never negative. The result is
// not rounded.
float tPlayer::getSkillCost(uint8_t cost) const {
    float price = static_cast<float>(cost);
    if (getEnchantLevel(kFullthrottle) != 0) price *= 2.0f;
    const float saving = static_cast<float>(getEnchantLevel(kCostSaving));
    return price * std::max(0.0f, 1.0f - saving / 100.0f);
}

const cSkillAttackDatabase* tPlayer::getSkillDatabase(uint8_t slot) {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    if (!heroine || slot >= cSpecCharacter::kSkillSlotCount) return nullptr;
    const cSkillAttack* skill = heroine->mSkillAttacks[slot];
    return skill ? dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()) : nullptr;
}

// The gauge is cut to whole points before comparing, so 29.9 WP does not pay for a cost of 30. An
// empty slot is refused even while the gauge is unlimited.
bool tPlayer::canUseSkillSlot(uint8_t slot) const {
    const cSkillAttackDatabase* skill = getSkillDatabase(slot);
    if (!skill) return false;
    if (mAbility->getFlagsB() & cChrAbility::FLAG_B_GAUGE_UNLIMITED) return true;
    const float wp = mStatus->mWp ? mStatus->mWp->get() : 0.0f;
    return getSkillCost(skill->mWp) <= std::trunc(std::max(wp, 0.0f));
}

// Does not check that the WP suffices; canUseSkillSlot has to be asked first. With an unlimited
// gauge it returns before touching the slot's clock or the refund.
void tPlayer::payForSkill(uint8_t slot) {
    const cSkillAttackDatabase* skill = getSkillDatabase(slot);
    // The slot was already checked against the saved character's slot count; this second test
    // guards the player's own mSkillUse array.
    if (!skill || slot >= kSkillSlotCount) return;
    if (mAbility->getFlagsB() & cChrAbility::FLAG_B_GAUGE_UNLIMITED) return;
    SKILL_USE_T& use = mSkillUse[slot];
    use.mElapsed = 0.0f;
    // Remembering the action lets updateSkillClocks hold this slot's clock at 0 until the player
    // moves on to another action.
    use.mAction = static_cast<int16_t>(mAction);
    use.mDelay = skill->mWpRecoverDelay;
    if (!mStatus->mWp) return;
    const float before = mStatus->mWp->get();
    mStatus->mWp->set(before - getSkillCost(skill->mWp));
    mWpRefundTime = 8.0f;
    // Measured by reading the gauge back, so if the gauge limits the new value, the refund is
    // still only what was really taken.
    mWpRefund = before - mStatus->mWp->get();
}

// Clearing the amount makes a second call give nothing back. The time limit is not tested here:
// updateWpRefund enforces it by zeroing the amount when the time runs out.
void tPlayer::refundWp() {
    if (mStatus->mWp) mStatus->mWp->set(mStatus->mWp->get() + mWpRefund);
    mWpRefund = 0.0f;
}

void tPlayer::updateWpRefund(float dt) {
    if (mWpRefundTime < kEpsilon) return;
    mWpRefundTime = std::max(0.0f, mWpRefundTime - dt);
    if (mWpRefundTime < kEpsilon) mWpRefund = 0.0f;
}

bool tPlayer::isNoHealActive() const {
    return getEnchantLevel(kNoHeal) > 0;
}

// --- Skill watchers ---------------------------------------------------------------------------

cAttackSkillWatcher* tPlayer::getSkillWatcher(uint32_t skillHash) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const auto* skill = db ? dynamic_cast<const cSkillAttack*>(db->findSkill(7, skillHash)) : nullptr;
    if (!skill) return nullptr;
    // Uses of a skill share one watcher until it is done; after that a new one is opened. The
    // returned pointer is valid at most until updateSkillWatchers erases the watcher.
    for (cAttackSkillWatcher& watcher : mSkillWatchers) {
        if (watcher.mSkill == skill && watcher.mDone == 0) return &watcher;
    }
    mSkillWatchers.emplace_back(skill);
    return &mSkillWatchers.back();
}

// Experience is sent once, when a watcher is removed, however many of its shots hit. The result
// bits gathered by onAttackLanded decide the messages, and a watcher with both bits sends both.
void tPlayer::updateSkillWatchers() {
    std::erase_if(mSkillWatchers, [this](cAttackSkillWatcher& watcher) {
        if (!watcher.pruneShots()) return false;
        if (mSpec && watcher.mSkill) {
            if (watcher.mResult & cAttackSkillWatcher::RESULT_HIT)
                mSpec->sendEnchantUnlockXp(cEUXpMsg_SkillAttack(0, watcher.mSkill));
            if (watcher.mResult & cAttackSkillWatcher::RESULT_DEFEAT)
                mSpec->sendEnchantUnlockXp(cEUXpMsg_SkillAttack(1, watcher.mSkill));
        }
        return true;
    });
}

// --- Clocks -----------------------------------------------------------------------------------

void tPlayer::updateSkillClocks(float dt) {
    for (SKILL_USE_T& use : mSkillUse) {
        // The clock stands still during the action that used the skill and stops growing at 3600.
        if (use.mAction != static_cast<int32_t>(mAction)) use.mElapsed = std::min(3600.0f, use.mElapsed + dt);
    }
    mWpIdleTime += dt;
}

// A countdown has to run out undisturbed before HP starts to return. It is not reloaded at zero,
// so recovery goes on until something interrupts it, and then the whole wait starts again.
void tPlayer::updateHpRecovery(float dt) {
    const int32_t level = getEnchantLevel(kHpRecover);
    float interval = 0.0f;
    if (level >= 16)
        interval = 300.0f;
    else if (level >= 12)
        interval = 260.0f;
    else if (level >= 7)
        interval = 220.0f;
    else if (level >= 1)
        interval = 180.0f;
    auto* add = dynamic_cast<cChrBuff<float>*>(mHpAdd);
    if (interval <= 0.0f) {
        // Without the enchantment the clock is parked at 300, so gaining it later begins with that
        // wait, whatever interval its level has.
        mHpRecoverTime = 300.0f;
        if (add) add->mValue = 0.0f;
        return;
    }
    const bool easy = isEasy();
    if (easy) interval *= 0.75f;
    const uint32_t act = getFlagWord(1);
    // The full interval is the default, so each condition below that fails restarts the wait.
    // Taking damage or a negative HP buff does so anywhere, while attacking does so only in
    // battle.
    float t = interval;
    if (!(act & ACT_FLAG_DAMAGE) && mAbility->getBuffValue(kBuffHpSub) > -kEpsilon &&
        mAbility->getBuffValue(kBuffHpAdd) > -kEpsilon) {
        if (!isInBattle())
            t = mHpRecoverTime - 2.0f * dt;
        else if (!(act & (ACT_FLAG_DAMAGE | ACT_FLAG_ATTACK)))
            t = mHpRecoverTime - dt;
    }
    mHpRecoverTime = t;
    if (!add) return;
    const iChrLife* life = getMainLife();
    if (t < kEpsilon && life) {
        // The level is at least 1 here, because lower levels returned above, so the division is
        // sound. With 3000 maximum HP and level 10 the value is 3000 / 600 = 5, or 7.5 on easy.
        float value = static_cast<float>(life->getHpMax()) / (static_cast<float>(level) * 60.0f);
        if (easy) value *= 1.5f;
        add->mValue = value;
    } else {
        add->mValue = 0.0f;
    }
}

// --- Phase A rules ----------------------------------------------------------------------------

void tPlayer::updateHunger() {
    if (!mHungry) return;
    const sSpec* spec = sSpec::get();
    const cSpecFood* food = spec ? spec->getFood() : nullptr;
    const bool fed = food && food->mHungry >= kEpsilon;
    // The condition is the whole "or" expression: either food that still lasts or the recovery
    // enchantment enables the entry.
    mHungry->mEnabled = fed || getEnchantLevel(kHpRecover) > 0 ? 1 : 0;
}

void tPlayer::updateGuts() {
    if (!mGuts) return;
    auto* buff = dynamic_cast<cChrBuff<float>*>(mGuts->getBuff(kBuffDamageRate));
    const iChrLife* life = getMainLife();
    if (!buff || !life) return;
    const float rate = life->getHpRate();
    // From half HP upwards the rate is 1. Just below half it drops to about 0.67, then falls
    // evenly to 0.25 at a quarter and stays there; at 0.375 it is 0.25 + 0.4166 * 0.5, about 0.46.
    buff->mValue = rate >= 0.5f ? 1.0f : 0.25f + 0.4166f * std::clamp((rate - 0.25f) * 4.0f, 0.0f, 1.0f);
}

void tPlayer::updateWaterBonus() {
    if (const sAction* action = sAction::getAction()) {
        const uint32_t demo = action->mDemo.mFlags;
        // Bit 0 of the demo flags withholds the bonus unless bit 2 is set as well.
        if ((action->mScene.mSceneFlags & kSceneNoBattle) || ((demo & 1u) && !(demo & 4u))) return;
    }
    const int32_t level = getEnchantLevel(kMermaid);
    if (level <= 0 || !mGroundObject || mGroundKind != iBgObject::BGMAT_WATER) return;
    const uint32_t key = Vx::hashString("Mermaid");
    // Has to be found out before getBonusContents is called, since afterwards the entry may be
    // present either way.
    bool existed = false;
    for (const auto& named : mAbility->mNamed) existed = existed || named->mKey == key;
    cChrAbilityContents* contents = getBonusContents("Mermaid");
    if (!contents) return;
    contents->mRemaining = 60.0f;
    // An entry already there only has its time renewed, so its rates stay those of the level at
    // which it began. Level 10 gives 1.1 for both.
    if (existed) return;
    contents->mFlagsA |= cChrAbilityContents::FLAG_COLOR_FADE;
    const float value = 1.0f + 0.01f * static_cast<float>(level);
    setFloatBuff(*contents, kBuffOffenseRate, value);
    setFloatBuff(*contents, kBuffDefenseRate, value);
}

float tPlayer::findTreasureDistance() const {
    // Doubles as the answer for nothing found, which chooseTreasureMarker turns into no marker.
    float best = 3600.0f;
    const sBg* bg = sBg::get();
    const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    if (!stage) return best;
    for (const std::unique_ptr<iBgObject>& object : stage->getObjects()) {
        if (!object->isActive() || !object->mpEventObject) continue;
        const auto* marker = dynamic_cast<const cEvComItemGenerator*>(
            object->mpEventObject->findComponent(iEventComponent::TYPE_ITEM_GENERATOR));
        // Only generators flagged as treasure whose count is still 0 are considered.
        if (!marker || !(marker->mFlags & cEvComItemGenerator::FLAG_TREASURE) || marker->mCount != 0)
            continue;
        const Vx::Vec3 d = object->mpEventObject->getVolumePosition() - getPosition();
        best = std::min(best, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    return best;
}

// Returns a row only on frames that are multiples of its period. A distance of 2000 selects row 1,
// which answers on frame 210 but not on frame 200. The limit of 3599 lies just under the 3600 that
// stands for nothing found.
int8_t tPlayer::chooseTreasureMarker(float distance, int32_t frame) {
    if (distance > 3599.0f) return -1;
    const int8_t row = distance <= kTreasureRows[2].mDistance   ? 2
                       : distance <= kTreasureRows[1].mDistance ? 1
                                                                : 0;
    return frame % kTreasureRows[row].mPeriod == 0 ? row : -1;
}

int8_t tPlayer::updateTreasureMarker(int32_t frame) {
    if (getEnchantLevel(kTreasureMarker) == 0) return -1;
    if (const sAction* action = sAction::getAction(); action && (action->mDemo.mFlags & 1u)) return -1;
    const int8_t row = chooseTreasureMarker(findTreasureDistance(), frame);
    if (row < 0) return -1;
    const TREASURE_ROW_T& marker = kTreasureRows[row];
    updateAttachedFx(marker.mEffect, "-", Vx::Vec3(), 0);
    if (::sAudio* audio = ::sAudio::get()) audio->play(0, marker.mSound, 1u << 3);
    return row;
}

// --- Guard ------------------------------------------------------------------------------------

float tPlayer::getGuardWindow() const {
    // The factors multiply: an EasyBlocking level of 20 on the easy difficulty gives 10 * 1.2 *
    // 1.5 = 18.
    float window = 10.0f;
    const int32_t easy = getEnchantLevel(kEasyBlocking);
    if (easy != 0) window *= 1.0f + static_cast<float>(easy) / 100.0f;
    if (isEasy()) window *= 1.5f;
    return window;
}

// A block needs either the guard button with no direction or a direction without the button; both
// together fail. AutoBlocking is tried first and needs no input at all: level 30 succeeds on draws
// from 0 to 29.
bool tPlayer::canBlock(const Vx::Vec2& direction) const {
    const int32_t automatic = getEnchantLevel(kAutoBlocking);
    if (automatic != 0 && automatic > Vx::randomInt(0, 99)) return true;
    if (!mInput) return false;
    const uint32_t held = mInput->mButtons;
    const uint32_t directions = held & cChrInput::kDirectionBits;
    float h = 0.0f;
    if ((held & kGuardButton) && !directions) {
        h = mInput->mHoldTime[10];
    } else if (!directions || (held & kGuardButton)) {
        return false;
    } else {
        // The hit's two components are compared with world x and z. For unit vectors the limit of
        // -1/3 requires the two to be more than about 109 degrees apart.
        const Vx::Vec3 v = cChrInput::directionToWorld(directions);
        if (v.x * v.x + v.y * v.y + v.z * v.z < kEpsilon) return false;
        // The stick must point against the hit.
        if (v.x * direction.x + v.z * direction.y > -1.0f / 3.0f) return false;
        // Only the sign of x picks which hold time counts.
        h = v.x > 0.0f ? mInput->mHoldTime[0] : mInput->mHoldTime[1];
    }
    // The press must be recent. A button or direction held longer than the window no longer
    // blocks, so holding it in advance does not help.
    return h <= getGuardWindow();
}

void tPlayer::onGuardSuccess() {
    cancelCommands();
    // Guarding again rewrites the rate and restarts the six seconds; it does not stack. A level of
    // 25 gives an attack rate of 1.25.
    if (const int32_t revenge = getEnchantLevel(kRevenge); revenge != 0) {
        if (cChrAbilityContents* contents = getBonusContents("Revenge")) {
            contents->mFlagsA |=
                cChrAbilityContents::FLAG_COLOR_FADE | cChrAbilityContents::FLAG_KEEP_ATTACKING;
            contents->mRemaining = sixSeconds();
            setFloatBuff(*contents, kBuffAttackRate, 1.0f + static_cast<float>(revenge) / 100.0f);
        }
    }
    if (const int32_t shield = getEnchantLevel(kBlockingShield); shield != 0) {
        if (cChrAbilityContents* contents = getBonusContents("BlockingShield")) {
            contents->mFlagsA |= cChrAbilityContents::FLAG_COLOR_FADE;
            contents->mRemaining = sixSeconds();
            // A level of 30 gives a damage rate of 0.7. The floor of 0 keeps levels above 100 from
            // turning it negative.
            setFloatBuff(*contents, kBuffDamageRate,
                         std::max(0.0f, 1.0f - static_cast<float>(shield) / 100.0f));
        }
    }
    // The attacker whose hit was guarded hears of it through its species extension.
    if (mAttackInfos[1] && mAttackInfos[1]->mVictimId != 0) iChrEx::notifyGuarded(mAttackInfos[1]->mVictimId);
    if (sSpec* spec = sSpec::get(); spec && spec->getEvent())
        spec->getEvent()->dispatchMessage(cRTTicketAction::cMessage(0, 1));
}

// --- After a landed hit -----------------------------------------------------------------------

void tPlayer::onAttackLanded(const cAttackData& data, tCharacter& victim, const DAMAGE_T& damage) {
    const bool defeated = (damage.mResult & DAMAGE_T::RESULT_LETHAL) != 0;
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;

    // 1. Experience of the skill whose attack landed.
    if (const char* resource = attack_getResourceName(&data); resource && db) {
        // The attack is matched to a skill by finding the skill's code text inside the attack's
        // resource name. The first learned skill that matches takes the experience and ends the
        // search.
        for (const std::unique_ptr<cDbItem>& item : db->mSkills) {
            auto* skill = dynamic_cast<cSkillAttack*>(item.get());
            if (!skill || !skill->isLearned()) continue;
            const auto* entry = dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase());
            // Empty code texts are skipped because strstr finds an empty string in every name.
            if (!entry || entry->mCodeText.empty() || !std::strstr(resource, entry->mCodeText.c_str()))
                continue;
            const int32_t victimLevel = victim.mStatus ? victim.mStatus->mLevel : 0;
            skill->addXp(static_cast<float>(defeated ? entry->mXpKill : entry->mXpHit), victimLevel);
            for (cAttackSkillWatcher& watcher : mSkillWatchers) {
                if (watcher.mSkill != skill) continue;
                // The bits are only collected here; updateSkillWatchers turns them into messages
                // when the watcher is removed.
                watcher.mResult |= cAttackSkillWatcher::RESULT_HIT;
                if (defeated) watcher.mResult |= cAttackSkillWatcher::RESULT_DEFEAT;
                break;
            }
            break;
        }
    }

    // 2. The rewards of a defeat.
    if (defeated) {
        if (mSpec) {
            for (uint8_t slot = 0; slot < 2; ++slot) {
                if (auto* weapon = dynamic_cast<cWeapon*>(mSpec->mEquipment[slot]))
                    weapon->mEnemyDestroy = static_cast<uint16_t>(weapon->mEnemyDestroy + 1);
            }
            mSpec->sendEnchantUnlockXp(cEUXpMsg_EnemyDestroy(victim.mDatabase, victim.mColor));
        }
        if (const int32_t steal = getEnchantLevel(kLifeSteal); steal >= 1) {
            if (iChrLife* life = getMainLife()) {
                // The gain is added to the pending amount under the status lock instead of being
                // written to the HP directly. A level of 5 with 2000 maximum HP adds 100.
                std::lock_guard lock(mStatus->mLock);
                life->mPending += 0.01f * static_cast<float>(steal) * static_cast<float>(life->getHpMax());
            }
        }
        if (const int32_t soul = getEnchantLevel(kSoulSteal); soul >= 1) {
            const uint32_t key = Vx::hashString("SoulSteal");
            // Asked before getBonusContents for the same reason as in updateWaterBonus: a first
            // defeat sets the rate, later ones add to it.
            bool existed = false;
            for (const auto& named : mAbility->mNamed) existed = existed || named->mKey == key;
            if (cChrAbilityContents* contents = getBonusContents("SoulSteal")) {
                const float step = 0.01f * static_cast<float>(soul);
                if (existed) {
                    // Defeats stack while the entry lasts: at level 10 the first gives 1.1 and the
                    // second 1.2. Each one also restarts the six seconds.
                    setFloatBuff(*contents, kBuffAttackRate, getFloatBuff(*contents, kBuffAttackRate) + step);
                } else {
                    contents->mFlagsA |= cChrAbilityContents::FLAG_COLOR_FADE;
                    setFloatBuff(*contents, kBuffAttackRate, std::min(2.0f, 1.0f + step));
                }
                contents->mRemaining = sixSeconds();
            }
        }
    }

    // 3. The largest single hit, when the statistic is kept.
    if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
        if (Vx::iAchieveStat* stat = achieve->findStatInt(kDamageOnce)) {
            const float amount = damage.mDamage;
            // 2147483520 is the largest float below 2^31. Converting a float beyond the int32
            // range is undefined, so larger amounts are replaced by INT32_MAX.
            const int32_t whole = amount >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(amount);
            achieve->setStat(*stat, whole);
        }
    }
}

// --- Hit effect -------------------------------------------------------------------------------

void tPlayer::setHitEffect(uint8_t kind) {
    chr_setHitEffect(*this, kind);
}

// Writes into the data of the character's current attack, so it does nothing without one and has
// to be called again for another attack.
void chr_setHitEffect(tCharacter& character, uint8_t kind) {
    if (!character.mAttack) return;
    cAttackData* data = character.mAttack->getOwResource();
    if (!data) return;
    // Levels above the table's last row use that row.
    const HIT_EFFECT_T& row = kHitEffects[kind == 0 ? 0 : 1][std::min<uint8_t>(data->mLevel, 2)];
    FX_REF_T& fx = data->mFx[0];
    fx.mEffect = Vx::hashString(row.mEffect);
    // The table's sound number stays in place if the lookup below finds no entry; otherwise the
    // entry's name hash replaces it. Numbers with bit 15 set are not looked up.
    fx.mSound = row.mSound;
    if (::sAudio* audio = ::sAudio::get();
        audio && fx.mPool < ::sAudio::kPoolCount && !(row.mSound & 0x8000u)) {
        if (const Vx::cAudioDatabase* entry = audio->getPool(fx.mPool).getEntry(row.mSound))
            fx.mSound = entry->mNameHash;
    }
}
