// The damage formula: power against defence, scaled by the target's percentages, buffs, the
// critical roll, genus bonuses and the heroine's enchantments.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/AttackAttribute.h"
#include "combat/cAttackData.h"
#include "combat/iAttacker.h"
#include "flow/GameParameters.h"
#include "flow/sAction.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "village/cSpecFood.h"

namespace {

// Turns one attack block and one target into a damage amount, stored in the DAMAGE_T record with
// the rate, critical and effect behind it. calcDamage drives the work: it copies the heroine's
// enchantments into an EnchantView and hands that view to the critical roll and the genus bonus. A
// type factor is built apart from the running rate and joins it after the critical roll, because
// one enchantment depends on that roll. Defence is subtracted near the end and the rate multiplies
// what is left. A percentage of the target's maximum HP can then replace the result. HP itself is
// not changed here.
constexpr float kEpsilon = 0.00001f;

using C = tCharacter;
using Vx::hashStringConst;

// The enchantment codes, hashed once.
constexpr uint32_t kAttributeRegist[5] = {
    hashStringConst("AttributeRegist_Slash"), hashStringConst("AttributeRegist_Strike"),
    hashStringConst("AttributeRegist_Stab"), hashStringConst("AttributeRegist_Magic"),
    hashStringConst("AttributeRegist_None")};
constexpr uint32_t kElementRegist[4] = {
    hashStringConst("ElementRegist_None"), hashStringConst("ElementRegist_Fire"),
    hashStringConst("ElementRegist_Water"), hashStringConst("ElementRegist_Poison")};
// Entry i belongs to genus bit i, and kCriticalNP below keeps the same order; creatureBonus relies
// on both.
constexpr uint32_t kCritical[5] = {hashStringConst("Critical_Foot2"), hashStringConst("Critical_Foot4"),
                                   hashStringConst("Critical_Fly"), hashStringConst("Critical_Aquatic"),
                                   hashStringConst("Critical_Undead")};
constexpr uint32_t kCriticalNP[5] = {hashStringConst("CriticalNP_Foot2"), hashStringConst("CriticalNP_Foot4"),
                                     hashStringConst("CriticalNP_Fly"), hashStringConst("CriticalNP_Aquatic"),
                                     hashStringConst("CriticalNP_Undead")};
// Read in two ways by calcDamage: on a player target any level but 0 doubles the type factor,
// while on the heroine's own hits the level is a percentage added to the rate.
constexpr uint32_t kDoubling = 0xF52900F6u;
constexpr uint32_t kCodeB = 0x6E24CC1Au;
// Indexed by the weather number; a 0 entry means that weather has no enchantment and is skipped.
constexpr uint32_t kWeatherCodes[4] = {0x71C67260u, 0u, 0x2D98B666u, 0x52B392E8u};
constexpr uint32_t kSkillMarker = 0x2D207285u;
constexpr uint32_t kCharacterDamageUp = hashStringConst("CharacterDamageUp");
constexpr uint32_t kTrapDamageDown = hashStringConst("TrapDamageDown");
constexpr uint32_t kAntiOmizuchi = hashStringConst("AntiOmizuchi");
constexpr uint32_t kOmizuchi[3] = {hashStringConst("Omizuchi"), hashStringConst("OmizuchiDo"),
                                   hashStringConst("OmizuchiKa")};
constexpr uint32_t kPenetrate = hashStringConst("Penetrate");
constexpr uint32_t kCriticalBoost = hashStringConst("CriticalBoost");
constexpr uint32_t kCriticalAttribute = hashStringConst("CriticalAttribute");
constexpr uint32_t kAttributeBoost = hashStringConst("AttributeBoost");
constexpr uint32_t kChainCombo = hashStringConst("ChainCombo");
constexpr uint32_t kAerialRave = hashStringConst("AerialRave");
constexpr uint32_t kRizavodiBoost = hashStringConst("RizavodiBoost");
constexpr uint32_t kRizavodiwaza = hashStringConst("Rizavodiwaza");
constexpr uint32_t kNightFit = hashStringConst("NightFit");
constexpr uint32_t kRiskJunkie = hashStringConst("RiskJunkie");
constexpr uint32_t kHungryPower = hashStringConst("HungryPower");
constexpr uint32_t kDoubleOnishinjyu = hashStringConst("DoubleOnishinjyu");
constexpr uint32_t kPowerDown = hashStringConst("PowerDown");
constexpr uint32_t kFullthrottle = hashStringConst("Fullthrottle");
constexpr uint32_t kStrongCrash = hashStringConst("StrongCrash");
constexpr uint32_t kTengu = hashStringConst("Tengu");
constexpr uint32_t kDodgeProb = hashStringConst("DodgeProb");
constexpr uint32_t kCriticalProb = hashStringConst("CriticalProb");
constexpr uint32_t kCriticalProbCombo = hashStringConst("CriticalProb_Combo");
constexpr float kWeightFactors[4] = {0.9f, 1.5f, 3.0f, 6.0f};
constexpr uint8_t kBuffDamageRate = 5;
constexpr uint8_t kBuffDefenseRate = 9;
constexpr const char* kSkillBoostPrefix = "SkillBoost_";
constexpr const char* kSkillTagPrefix = "Skill:";
constexpr uint8_t kSkillAttackCategory = 7;

const cSpecCharacter* heroineSpec() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getCharacter(0) : nullptr;
}

// 255 stands for no team, so neither the player scale (team 0) nor the enemy scale (team 2)
// applies to such a target.
uint8_t teamIndex(const tCharacter& c) {
    return c.mTeam ? c.mTeam->getIndex() : 255;
}

bool isFloating(const tCharacter& c) {
    return (c.getFlagWord(1) & C::ACT_FLAG_FLOAT) != 0;
}

// (combo - 2) / (max - 2) within 0..1; 0 when the maximum is 2.
float comboShare(const tCharacter* player, int32_t max) {
    // The check on 2 keeps the divisor from being 0. With a maximum of 12, a combo of 7 gives 5 /
    // 10 = 0.5, and a combo of 1 is raised to 0.
    if (!player || max == 2) return 0.0f;
    return std::clamp((static_cast<float>(player->mCombo) - 2.0f) / static_cast<float>(max - 2), 0.0f, 1.0f);
}

// The heroine's active enchantments copied once per damage into plain arrays. The formula asks
// for some twenty codes, most of them not worn: a bit per code (its low six bits) answers those
// without a scan, and the rest scan the copy instead of following each entry's pointer. The
// answers are the character's own (the first entry of the code whose sub type is the one asked
// for, 255 accepting any); a list longer than the copy holds is asked directly.
class EnchantView {
public:
    explicit EnchantView(const cSpecCharacter* heroine) : mpHeroine(heroine) {
        if (!heroine) return;
        // Exactly 32 entries still fit; from 33 on, level() asks the character instead, so no
        // array is written past its end.
        if (heroine->mActiveEnchants.size() > kCapacity) {
            mbDirect = true;
            return;
        }
        size_t count = 0;
        uint64_t mask = 0;
        for (const ACTIVE_ENCHANT_T& active : heroine->mActiveEnchants) {
            if (!active.mpEntry) continue;
            const uint32_t code = active.mpEntry->mCode;
            mCodes[count] = code;
            mSubTypes[count] = active.mSubType;
            mLevels[count] = active.mLevel;
            ++count;
            mask |= bit(code);
        }
        mCount = count;
        mMask = mask;
    }

    int32_t level(uint32_t code, uint8_t subId = 0) const {
        if (mbDirect) return mpHeroine->getEnchantLevel(code, subId);
        // A clear bit proves the code absent. A set bit may come from another code, as 0x01 and
        // 0x41 share bit 1, so the scan still compares the full code.
        if (!(mMask & bit(code))) return 0;
        for (size_t i = 0; i < mCount; ++i) {
            if (mCodes[i] == code && (subId == 255 || mSubTypes[i] == subId)) return mLevels[i];
        }
        return 0;
    }
    // Level 25 gives 0.25, and a missing enchantment gives 0, so 1 + share leaves a rate
    // unchanged.
    float share(uint32_t code, uint8_t subId = 0) const {
        return static_cast<float>(level(code, subId)) * 0.01f;
    }

private:
    static constexpr size_t kCapacity = 32;
    // The 64-bit one is needed because the shift reaches 63, past the width of an int.
    static uint64_t bit(uint32_t code) { return uint64_t{1} << (code & 63u); }

    const cSpecCharacter* mpHeroine;
    bool mbDirect = false;
    size_t mCount = 0;
    uint64_t mMask = 0;
    uint32_t mCodes[kCapacity];
    int32_t mLevels[kCapacity];
    uint8_t mSubTypes[kCapacity];
};

// The critical roll against the heroine's luck, her enchantments and the player's combo.
bool rollCriticalWith(const cAttackData& block, const tCharacter& target, const cSpecCharacter* heroine,
                      const EnchantView& enchants, const tCharacter* player) {
    const GAME_PARAM_T& params = getGameParam();
    const GAME_PARAM_CRITICAL_T& luck = params.mCritical;
    // The cast lets a result such as 0xFFFF count as -1, which reaches the unlucky branch below.
    // No heroine means luck 0, which ends at the centre percentage.
    const float l = heroine ? static_cast<float>(static_cast<int16_t>(heroine->calcParameter(4))) : 0.0f;
    float w = 0.0f;
    float c = luck.mPercent_Max;
    if (l >= 0.0f) {
        // Share of the way from the centre to the maximum percentage: luck 50 of 100 with centre 5
        // and maximum 25 gives 0.5 and so 15. A zero limit is caught before the division.
        w = luck.mLuck_Max == 0.0f ? 0.0f : std::clamp(l / luck.mLuck_Max, 0.0f, 1.0f);
    } else {
        // With a negative mLuck_Min, luck -25 against -100 gives 1 - 75 / 100 = 0.25, so centre 5
        // and minimum 1 end at 4.
        w = luck.mLuck_Min == 0.0f ? 1.0f
                                   : 1.0f - std::clamp((l - luck.mLuck_Min) / -luck.mLuck_Min, 0.0f, 1.0f);
        c = w == 0.0f ? luck.mPercent_Max : luck.mPercent_Min;
    }
    float f = (c - luck.mPercent_Center) * w + luck.mPercent_Center;
    if (target.isPlayer()) {
        // Success against the player is a lucky guard in calcDamage, so the dodge enchantment
        // raises the chance instead of lowering it.
        f += static_cast<float>(enchants.level(kDodgeProb));
    } else {
        f += static_cast<float>(enchants.level(kCriticalProb));
        if (player)
            f += static_cast<float>(enchants.level(kCriticalProbCombo)) *
                 comboShare(player, params.mDamage.mCriticalProb_Combo_MaxCount);
    }
    // The sum is cut to a whole number: 15.9 becomes 15 and wins on rolls 0 to 14, while 0 or less
    // cannot win.
    const int32_t roll = Vx::randomInt(0, 99);
    return static_cast<int32_t>(static_cast<float>(block.mCritical) + f) > roll;
}

uint32_t genusOf(const tCharacter& target) {
    return target.mDatabase ? target.mDatabase->getGenus(target.mColor) : 0u;
}

// The heroine's bonus against each genus bit of the target (bits 0-4), for the weapon slot's
// enchantments (sub-id 0 or 1) or the whole character's (any other).
bool creatureBonus(DAMAGE_T& damage, uint32_t genus, const EnchantView& enchants, uint8_t subId) {
    bool applied = false;
    for (uint32_t i = 0; i < 5; ++i) {
        if (!(genus & (1u << i))) continue;
        const float v = subId < 2 ? enchants.share(kCritical[i], subId) : enchants.share(kCriticalNP[i]);
        if (v == 0.0f) continue;
        float x = 1.0f + v;
        const float boost = enchants.share(kAttributeBoost);
        // The boost scales the whole factor: v 0.2 with a boost of 0.5 gives 1.2 * 1.5 = 1.8. A
        // target with two matching bits collects both factors.
        if (std::fabs(x - 1.0f) >= kEpsilon && boost != 0.0f) x *= 1.0f + boost;
        damage.mRate *= x;
        applied = true;
    }
    return applied;
}

// The skill's style boost: the attack skill a "Skill:" tag names picks, by its style, the
// heroine's grade for that style, and the grade picks the boost; 1 when any link is missing.
float styleBoost(const cAttackData& block, const cSpecCharacter& heroine, const sSpec* spec) {
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return 1.0f;
    const size_t prefix = std::char_traits<char>::length(kSkillTagPrefix);
    for (const cAttackData::EX_CODE_T& code : block.ExCode) {
        if (code.mName.size() <= prefix || code.mName.compare(0, prefix, kSkillTagPrefix) != 0) continue;
        const auto* entry = dynamic_cast<const cSkillAttackDatabase*>(
            db->getDatabase(kSkillAttackCategory, code.mName.substr(prefix)));
        // The first named skill decides: a wrong type, an unknown skill or a style out of range
        // ends the search at 1 without trying later tags.
        if (!entry || entry->mStyle >= cSpecCharacter::kStyleRankCount) return 1.0f;
        const uint8_t grade = heroine.mStyleRanks[entry->mStyle];
        if (grade >= iSkill::TABLES_T::kBoostCount) return 1.0f;
        return iSkill::getTables().mStyleBoost[grade];
    }
    return 1.0f;
}

bool equippedIs(const cSpecCharacter& heroine, size_t slot, const char* name) {
    const cDbItem* item = slot < heroine.mEquipment.size() ? heroine.mEquipment[slot] : nullptr;
    return item && item->getDatabase() && item->getDatabase()->mCodeText == name;
}

}  // namespace

// Draws a new random number on each call, so its answer is independent of the roll calcDamage
// makes for the same hit.
bool iAttacker::rollCritical(const cAttackData& block, const tCharacter& target) {
    const cSpecCharacter* heroine = heroineSpec();
    const sCharacter* characters = sCharacter::get();
    return rollCriticalWith(block, target, heroine, EnchantView(heroine),
                            characters ? characters->getPlayer() : nullptr);
}

bool iAttacker::applyCreatureBonus(DAMAGE_T& damage, const tCharacter& target, uint8_t subId) {
    return creatureBonus(damage, genusOf(target), EnchantView(heroineSpec()), subId);
}

// Needs target.mStatus set and the back-hit bit of damage.mResult already decided. damage.mRate is
// both input and output: it comes in as the attack's rate and is scaled in place.
void iAttacker::calcDamage(const cAttackData& block, DAMAGE_T& damage, tCharacter& target, iChrLife& life) {
    const GAME_PARAM_T& params = getGameParam();
    const cSpecCharacter* heroine = heroineSpec();
    const EnchantView enchants(heroine);
    const sSpec* spec = sSpec::get();
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    tCharacter* attacking = getCharacter();
    // A block with the player power flag counts as hers even when no player attacks; slot then
    // stays 255, which names no single weapon.
    const bool byHeroine =
        (attacking && attacking->isPlayer()) || (block.AttributeF & cAttackData::ATTRIBUTE_F_PLAYER_POWER);
    const cChrStatus& status = *target.mStatus;
    const uint8_t team = teamIndex(target);

    // 1. The attribute; "Auto" is the attacking character's weapon kind.
    const uint8_t attribute = std::min<uint8_t>(resolveAttackAttribute(block, attacking), 4);
    damage.mAttribute = attribute;
    const uint8_t element = std::min<uint8_t>(block.Element, 3);

    // 2-4. The type factor.
    float u = static_cast<float>(status.mDamagePercents[attribute]) * 0.01f *
              static_cast<float>(status.mDamagePercents[cChrStatus::DAMAGE_ELEMENT_NONE + element]) * 0.01f;
    if (target.isPlayer()) {
        if (const float v = enchants.share(kAttributeRegist[attribute]); v != 0.0f) u *= 1.0f - v;
        if (const float v = enchants.share(kElementRegist[element]); v != 0.0f) u *= 1.0f - v;
        if (enchants.level(kDoubling) != 0) u *= 2.0f;
        if (attacking) u *= 1.0f + enchants.share(kCharacterDamageUp);
        if (getKind() == KIND_EVCOM) {
            u *= 1.0f - enchants.share(kTrapDamageDown);
            // Halving u also halves the percent floor below, which the later halving of amount
            // does not reach.
            if (play && play->mBattleDiffic == 0) u *= 0.5f;
        }
    }
    // The three names take a tenth of the damage; the heroine's enchantment raises that for her
    // hits, level 50 giving 0.5 * 0.9 + 0.1 = 0.55.
    if (std::find(std::begin(kOmizuchi), std::end(kOmizuchi), target.mNameHash) != std::end(kOmizuchi))
        u *= byHeroine ? std::clamp(enchants.share(kAntiOmizuchi), 0.0f, 1.0f) * 0.9f + 0.1f : 0.1f;

    // 5. The percent damage's floor.
    float percentRate = 1.0f;
    // NaN means the block has no percent damage, since 0 would be a valid floor.
    double floor = std::numeric_limits<double>::quiet_NaN();
    if (block.mPercentDamage != 0) {
        float w = damage.mRate;
        if (team == 0) w *= static_cast<float>(block.mPercentDamagePlayer) * 0.01f;
        if (team == 2) w *= static_cast<float>(block.mPercentDamageEnemy) * 0.01f;
        if (target.getFlagWord(0) & C::CHR_FLAG_BOSS) w *= 0.15f;
        percentRate = w * u;
        // With 1000 maximum HP, 10 percent, a target percentage of 100 and percentRate 1, the
        // floor is 100. Attack, defence and the critical roll play no part in it.
        floor = static_cast<double>(life.getHpMax()) *
                    (static_cast<double>(block.mPercentDamage) * 0.01 *
                     static_cast<double>(status.mPercentDamage) * 0.01 * static_cast<double>(percentRate)) +
                1e-5;
    }

    // 6. The weapon slot in use.
    uint8_t slot = 255;
    if (attacking && attacking->isPlayer()) {
        // 2 is kept when the player attacks with neither of the first two slots filled; slot 0
        // wins when both are.
        slot = 2;
        if (heroine && heroine->mEquipment.size() > 1) {
            if (heroine->mEquipment[0])
                slot = 0;
            else if (heroine->mEquipment[1])
                slot = 1;
        }
    }

    // 7-8. Attack and defence.
    const float at = calcPower(block, damage.mRate) * 0.5f;
    // Noted before defence is taken off, so a hit with real power still does at least 1 in the
    // end.
    const bool hasPower = at >= kEpsilon;
    const float defenseRate = target.mAbility ? target.mAbility->getBuffValue(kBuffDefenseRate) : 1.0f;
    // Defence 200 with no buff and 20 penetration takes 200 * 0.25 * 0.8 = 40 off the attack.
    float ay = static_cast<float>(target.getDefense(attribute)) * defenseRate * 0.25f *
               (1.0f - static_cast<float>(block.mDefensePenetrate) * 0.01f);
    if (byHeroine) ay *= 1.0f - enchants.share(kPenetrate);

    // 9. The target's scales.
    float& rate = damage.mRate;
    // rate is damage.mRate itself, so creatureBonus, which gets damage, multiplies the same
    // number. calcPower and the percent floor have already read it unscaled.
    rate *= status.mDamageScale;
    rate *= target.mAbility ? target.mAbility->getBuffValue(kBuffDamageRate) : 1.0f;
    if (block.AttributeF & cAttackData::ATTRIBUTE_F_SHOT) rate *= status.mDamageScaleEx;
    rate *= life.mDamageRate;
    if (team == 0) rate *= static_cast<float>(block.mPowerPlayer) * 0.01f;
    if (team == 2) rate *= static_cast<float>(block.mPowerEnemy) * 0.01f;
    if (damage.mResult & DAMAGE_T::RESULT_BACK) {
        const CHR_BODY_T* body = target.mDatabase && target.mBody < target.mDatabase->mBodies.size()
                                     ? &target.mDatabase->mBodies[target.mBody]
                                     : nullptr;
        rate *= static_cast<float>(body ? body->mBackDamage : 120) * 0.01f;
    }

    // 10. The critical roll.
    if (rollCriticalWith(block, target, heroine, enchants, player)) {
        if (target.isPlayer()) {
            damage.mCritical |= DAMAGE_T::CRITICAL_LUCKY_GUARD;
            rate *= params.mDamage.mCriticalGuard;
        } else {
            damage.mCritical |= DAMAGE_T::CRITICAL_HIT;
            // The parts are added before multiplying: a boost of 0.2, an attack value of 1.5 and
            // critical power 10 give 1.8.
            rate *= enchants.share(kCriticalBoost) + params.mDamage.mCriticalAttack +
                    static_cast<float>(block.mCriticalPower) * 0.01f;
        }
    }

    // 11-13. Weakness and resistance.
    if (std::fabs(u - 1.0f) >= kEpsilon) u *= 1.0f + static_cast<float>(block.mAttributePower) * 0.01f;
    if (byHeroine) {
        // Replaces u outright, so a critical turns even a resisted type into a weakness; the roll
        // has to come first for this.
        if (enchants.level(kCriticalAttribute) != 0 && (damage.mCritical & DAMAGE_T::CRITICAL_HIT))
            u = 2.0f;
        if (slot < 2 && std::fabs(u - 1.0f) >= kEpsilon) u *= 1.0f + enchants.share(kAttributeBoost, slot);
    }
    // u joins the rate after its last change, and the effect compares that same final value with
    // 1.
    rate *= u;
    damage.mEffect = u >= 1.00001f   ? DAMAGE_T::EFFECT_WEAK
                     : u <= 0.99999f ? DAMAGE_T::EFFECT_RESISTED
                                     : DAMAGE_T::EFFECT_PLAIN;

    // 14. The heroine's enchantments.
    if (byHeroine) {
        const uint32_t genus = genusOf(target);
        // The single | makes both calls run; || would skip the whole-character bonus once the
        // weapon's had applied.
        const bool bonus = genus != 0 && (creatureBonus(damage, genus, enchants, slot) |
                                          creatureBonus(damage, genus, enchants, 255));
        if (bonus)
            damage.mEffect =
                damage.mEffect == DAMAGE_T::EFFECT_WEAK ? DAMAGE_T::EFFECT_WEAK_BONUS : DAMAGE_T::EFFECT_WEAK;
        const float g = comboShare(player, params.mDamage.mChainCombo_MaxCount);
        // Level 100 adds 25 percent at g 0 (100 / 400) and doubles the rate at g 1 (100 / 100).
        rate *= 1.0f + static_cast<float>(enchants.level(kChainCombo)) / (400.0f - 300.0f * g);
        if (player && isFloating(*player) && isFloating(target)) rate *= 1.0f + enchants.share(kAerialRave);
        rate *= 1.0f + enchants.share(kDoubling);
        if (enchants.level(kRizavodiBoost) != 0 && block.findExCode(kRizavodiwaza))
            rate *= 1.0f + enchants.share(kRizavodiBoost);
        const cSpecDate* date = spec ? spec->getDate() : nullptr;
        if (date && !date->isDaytime()) rate *= 1.0f + enchants.share(kNightFit);
        rate *= 1.0f + enchants.share(kCodeB);
        if (const float v = enchants.share(kRiskJunkie); v > 0.0f) {
            const iChrLife* main = player ? player->getMainLife() : nullptr;
            const float hp = main ? main->getHpRate() : 1.0f;
            // Full bonus at 10 percent HP or less, none from 80 percent: at 45 percent the clamp
            // gives 0.5, so half of v applies. An unknown life counts as full.
            rate *= 1.0f + v * (1.0f - std::clamp((hp - 0.1f) / 0.7f, 0.0f, 1.0f));
        }
        if (const float v = enchants.share(kHungryPower); v > 0.0f) {
            const cSpecFood* food = spec ? spec->getFood() : nullptr;
            const float fullness = food ? food->mHungry : 1.0f;
            // Fullness 0.25 with v 0.4 gives 1 + 0.75 * 0.4 = 1.3.
            rate *= 1.0f + (1.0f - fullness) * v;
        }
        if (heroine && enchants.level(kDoubleOnishinjyu, slot) >= 1 &&
            equippedIs(*heroine, 0, "Onishinjyu_1H") && equippedIs(*heroine, 1, "Onishinjyu_2H"))
            rate *= 1.0f + enchants.share(kDoubleOnishinjyu, slot);
        rate *= 1.0f - enchants.share(kPowerDown);
        const sBg* stages = sBg::get();
        const cBgDatabase* stage = stages ? stages->getCurrentDatabase() : nullptr;
        if (stage && date && !stage->hasStageFlag(cBgDatabase::FLAG_INDOOR)) {
            const uint8_t weather = date->getWeather();
            if (weather < 4 && kWeatherCodes[weather] != 0)
                rate *= 1.0f + enchants.share(kWeatherCodes[weather]);
        }
        const bool skill = block.findExCode(kSkillMarker) != nullptr;
        if (skill && heroine) rate *= styleBoost(block, *heroine, spec);
        if (skill || block.findExCode(kRizavodiwaza)) {
            rate *= 1.0f + enchants.share(kFullthrottle);
            const char* owner = block.getOwnerName();
            const std::string name = owner ? owner : "";
            if (heroine && !name.empty()) {
                // Scans the character's list because this is a match on the code's text, which the
                // view does not hold. Every matching entry multiplies, so two of level 10 give
                // 1.21.
                for (const ACTIVE_ENCHANT_T& active : heroine->mActiveEnchants) {
                    if (!active.mpEntry) continue;
                    const std::string& code = active.mpEntry->mCodeText;
                    // Searching from position 0 makes rfind a test for the prefix.
                    if (code.rfind(kSkillBoostPrefix, 0) != 0) continue;
                    if (name.find(code.substr(std::char_traits<char>::length(kSkillBoostPrefix))) ==
                        std::string::npos)
                        continue;
                    rate *= 1.0f + static_cast<float>(active.mLevel) * 0.01f;
                }
            }
        }
    }

    // 15-16. Crash and charge.
    const bool tengu = byHeroine && enchants.level(kTengu) != 0;
    if (block.AttributeF & cAttackData::ATTRIBUTE_F_CRASH) {
        if (attacking) {
            const uint8_t weight =
                attacking->mDatabase
                    ? std::min<uint8_t>(attacking->mDatabase->getBodyWeight(attacking->mBody), 3)
                    : 0;
            // These rates sit on the attacker because deliverDamage raises them on a character
            // that is hit; one knocked into others brings them along. A charged attacker uses the
            // combo rate instead.
            rate *=
                kWeightFactors[weight] * (attacking->mChargeLevel > 0 ? attacking->mDamage->mCrashComboRate
                                                                      : attacking->mDamage->mCrashRate);
        }
        if (byHeroine) {
            rate *= 1.0f + enchants.share(kStrongCrash);
            if (tengu) rate *= params.mDamage.mTengu_CrashDamage;
        }
    } else if (tengu) {
        rate *= params.mDamage.mTengu_NormalDamage;
    }
    if (attacking && attacking->mChargeLevel == 1) rate *= params.mDamage.mCrashL2_Damage;
    if (attacking && attacking->mChargeLevel >= 2) rate *= params.mDamage.mCrashL3_Damage;

    // 17-22. The final power, the damage, its variance and its floors.
    rate = rate + static_cast<float>(block.mFinalPower) * 0.01f * (rate - 1.0f);
    // The line above stretches the rate's distance from 1: rate 1.5 with final power 50 becomes
    // 1.75, and 0.8 becomes 0.7. Power 100, attack 60 and defence 40 then give 20 * 1.75 = 35.
    double amount = static_cast<double>(block.mPower) * 0.01 * (static_cast<double>(at) - ay) * rate;
    if (target.isPlayer() && play && play->mBattleDiffic == 0) amount *= 0.5;
    // Spreads the amount by up to a fifth either way; below 2 it stays exact.
    if (amount >= 2.0) amount += amount * static_cast<double>(sAction::getRandomFloat(-0.2f, 0.2f));
    if (hasPower) amount = std::max(amount, 1.0);
    // Compared after the spread, so the floor itself does not vary. When it wins, the stored rate
    // becomes the floor's own and the effect plain, though a critical flag stays.
    if (!std::isnan(floor) && floor > amount) {
        amount = floor;
        rate = percentRate;
        damage.mEffect = DAMAGE_T::EFFECT_PLAIN;
    }
    // Tested before the limits below, since they would pass NaN on or turn infinity into the
    // largest damage.
    if (!std::isfinite(amount)) {
        VX_WARNING("iAttacker::calcDamage: a damage that is not a finite number is taken as 0");
        amount = 0.0;
    }
    // Without power the defence would turn the damage into a heal.
    amount = std::max(amount, 0.0);
    damage.mDamage = static_cast<float>(std::min(amount, static_cast<double>(DAMAGE_T::kMaxDamage)));
}
