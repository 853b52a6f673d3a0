// Command group 47: a character's status. The three multipliers, level, WP and shield gauges,
// hit-volume presets, strike combos, drops, lives and life parts, HP notices and the ability
// containers with their buffs and callbacks. A character operand that names no live
// character, a life index past the lives, and a container, buff or drop handle that no live
// character holds make the command only move past its inline arguments (a result it gives
// is 0).
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "character/ChrDefeatReward.h"
#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrDatabase.h"
#include "character/cChrEnemy.h"
#include "character/ChrScriptState.h"
#include "character/iChrEx.h"
#include "character/tPlayer.h"
#include "character/tYoruneFarm.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"
#include "system/iAchieveData.h"
#include "system/sAchieve.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;
using chrScript::readOperands;

namespace {

// Exclusive bound for the value indexes of commands 54 and 55: index 4 is the last one that can
// have a slot outside mUser, and index 5 gets none there.
constexpr uint32_t kValueCount = 5;

// Value k (0-4) of the container of the character; null past them.
int32_t* valueOf(tCharacter& chr, cChrAbilityContents& contents, uint64_t k) {
    // Taken from the array itself, so the split between the two places follows the size of mUser.
    // Any index left between that size and kValueCount lives in the character's script state,
    // keyed by the container's address. The caller therefore has to pass the character that holds
    // the container; with another one the value would land under the wrong owner.
    constexpr uint64_t kInContents = sizeof(contents.mUser) / sizeof(contents.mUser[0]);
    if (k < kInContents) return reinterpret_cast<int32_t*>(&contents.mUser[k]);
    if (k >= kValueCount) return nullptr;
    return &chr.mScriptState.mContentsValue4[&contents];
}

// The character holding the container, or null.
tCharacter* holderOf(const cChrAbilityContents* contents);

// Life i of the character (the low 8 bits of the operand), or null.
iChrLife* lifeOf(const tCharacter* chr, uint64_t operand) {
    // A null character is accepted, so callers can hand over the result of liveCharacter
    // unchecked. The mask makes operand 256 select life 0 and operand -1 ask for life 255.
    if (!chr || !chr->mStatus) return nullptr;
    return chr->mStatus->getLife(static_cast<size_t>(operand & 0xFFu));
}

// A maximum of zero or less gives 0 instead of a division. The result isn't clamped: 150 of 100
// gives 1.5.
float ratio(float value, float max) {
    return max > 0.0f ? value / max : 0.0f;
}

// The container of the name without making one: the base for an empty name.
cChrAbilityContents* findContents(const tCharacter& chr, const char* name) {
    if (!chr.mAbility) return nullptr;
    // The base container sits outside mNamed, so key 0 has to be answered before the search; the
    // loop would not find it.
    const uint32_t key = chr_hashName(name);
    if (key == 0) return &chr.mAbility->mBase;
    for (const auto& contents : chr.mAbility->mNamed) {
        if (contents && contents->mKey == key) return contents.get();
    }
    return nullptr;
}

// Used by commands 43 and 44, where commands 41 and 42 use findContents. The ability gets the text
// along with the key, and a null name is passed on as empty text.
cChrAbilityContents* getContents(const tCharacter& chr, const char* name) {
    if (!chr.mAbility) return nullptr;
    return chr.mAbility->getContents(name ? name : "", chr_hashName(name));
}

// Compares addresses only and never reads through the pointer, so a handle whose container is
// already gone can be tested here. A container with the same key on another character does not
// match.
bool holdsContents(const tCharacter& chr, const cChrAbilityContents* contents) {
    if (!chr.mAbility || !contents) return false;
    if (&chr.mAbility->mBase == contents) return true;
    return std::any_of(chr.mAbility->mNamed.begin(), chr.mAbility->mNamed.end(),
                       [contents](const auto& own) { return own.get() == contents; });
}

tCharacter* holderOf(const cChrAbilityContents* contents) {
    if (!contents) return nullptr;
    // The search runs over the characters rather than starting from the container, because the
    // pointer may be used only after one of them has turned out to hold it.
    return chrScript::findHolder([contents](const tCharacter& c) { return holdsContents(c, contents); });
}

// The container of a handle while a live character holds it.
cChrAbilityContents* liveContents(uint64_t handle) {
    // The handle is just a number from the script until holderOf confirms it. Nothing may be read
    // through the pointer before that, and a handle of 0 ends as null.
    auto* contents = pointerOf<cChrAbilityContents>(handle);
    return holderOf(contents) ? contents : nullptr;
}

// As with containers, the buff is known by its address alone and is not touched during the search.
// It has to be in the base container or in a named one of some character, and null entries in
// mNamed are skipped.
iChrBuff* liveBuff(uint64_t handle) {
    auto* buff = pointerOf<iChrBuff>(handle);
    if (!buff) return nullptr;
    const auto holds = [buff](const cChrAbilityContents& contents) {
        return std::any_of(contents.mBuffs.begin(), contents.mBuffs.end(),
                           [buff](const auto& own) { return own.get() == buff; });
    };
    const tCharacter* holder = chrScript::findHolder([&holds](const tCharacter& c) {
        if (!c.mAbility) return false;
        if (holds(c.mAbility->mBase)) return true;
        return std::any_of(c.mAbility->mNamed.begin(), c.mAbility->mNamed.end(),
                           [&holds](const auto& own) { return own && holds(*own); });
    });
    return holder ? buff : nullptr;
}

// Drops are stored by value in mDrops, so the handle is the address of the element itself, as
// given out by command 12. It matches only while that element stays in the list at the same
// address.
cSpecCharacterDropItem* liveDrop(uint64_t handle) {
    auto* drop = pointerOf<cSpecCharacterDropItem>(handle);
    if (!drop) return nullptr;
    const tCharacter* holder = chrScript::findHolder([drop](const tCharacter& c) {
        if (!c.mStatus) return false;
        const auto& drops = c.mStatus->mDrops;
        return std::any_of(drops.begin(), drops.end(), [drop](const auto& own) { return &own == drop; });
    });
    return holder ? drop : nullptr;
}

// Command 10.
void countStrikeCombo(tCharacter& chr) {
    // The counter has 8 bits and goes from 255 back to 0, after which the thresholds have to be
    // reached again. It is raised before the achievement lookup, so it also counts when there is
    // no achievement system.
    uint8_t& counter = chr.mScriptState.mStrikeCombo;
    counter = static_cast<uint8_t>(counter + 1);
    const auto unlock = [](const char* name) {
        const Vx::sAchieve* achieve = Vx::sAchieve::get();
        if (!achieve) return;
        if (Vx::iAchieveData* data = achieve->findData(Vx::hashString(name))) data->unlock();
    };
    // Tests with >= rather than ==, so unlock is called again on each later count. The second
    // strike asks for the first achievement only, the fourth for both.
    if (counter >= 2) unlock("StrikeComboA");
    if (counter >= 4) unlock("StrikeComboB");
}

// Only the low four bits of mPlayerMode count: 0x21 passes as mode 1, while 0x12 is mode 2 and
// fails.
bool isFarmingHeroine(const tCharacter& chr) {
    const uint8_t mode = chr.mPlayerMode & 0x0F;
    return chr.mNameHash == Vx::hashString("Yorune") && (mode == 1 || mode == 3);
}

// Commands 52 and 53: the callable the container's name asks for.
cChrAbilityContents::UpdateFunc callbackByName(tCharacter& chr, const cChrAbilityContents& contents) {
    // Containers are matched by key, the hash of their name. The callable made here keeps a raw
    // pointer to the character, so it must not be called after that character is gone. Commands 52
    // and 53 store it only in a container which this same character holds.
    if (contents.mKey == Vx::hashString("SetAttackFromPlayerDefense")) {
        tCharacter* owner = &chr;
        return [owner](cChrAbilityContents& c) { return chr_setAttackFromPlayerDefense(*owner, c); };
    }
    // Kept in a variable because it is tested twice: a soilwork container on a character that
    // fails the heroine test or the cast below still gets the shared oil update.
    const bool soilwork = contents.mKey == Vx::hashString("YoruneFarm_SoilworkSkill");
    if (soilwork && isFarmingHeroine(chr)) {
        // The name and mode tests don't prove the class of the object, so the cast decides whether
        // updateSoilworkSpeed can be called.
        if (auto* farmer = dynamic_cast<tYoruneFarm*>(&chr))
            return [farmer](cChrAbilityContents& c) { return farmer->updateSoilworkSpeed(c); };
    }
    if (soilwork || contents.mKey == Vx::hashString("Tsubakigama_Oil")) return chrEx_tsubakigamaOilUpdate;
    // An unknown name gives an empty callable. The caller assigns it all the same, so asking with
    // such a container removes the callback it had.
    VX_WARNING("chrAblCon_setUpdateCb: Not found (%s:%s)\n", chr.mName.c_str(), contents.mName.c_str());
    return {};
}

// Command 58.
void addHpNotice(tCharacter& chr, uint32_t action, uint8_t list, uint8_t life, float threshold, const char* name) {
    // The notice object is made on the first request, so characters without HP notices carry none.
    if (!chr.mNotice) chr.mNotice = std::make_unique<cChrNotice>();
    cChrNotice::cRequireHp* require = chr.mNotice->getRequireHp(name, list);
    if (!require) return;
    // All four fields are written each time, so no earlier setting survives if getRequireHp hands
    // back an entry already in use.
    require->mLife = life;
    require->mThreshold = threshold;
    require->mAction = action;
    require->mCallback = cChrNotice::requestAction;
}

// Changes only the given bits and leaves the other flags of the life as they were.
void setLifeFlag(iChrLife& life, uint32_t bit, bool on) {
    if (on)
        life.mFlags |= bit;
    else
        life.mFlags &= ~bit;
}

// The kind of the third operand of the life commands: none (0), 's' or 'f'.
char thirdOperand(uint8_t command) {
    // Has to agree with the switch in lifeCommand: an 'f' command uses the converted float, an 's'
    // command reads the third operand as an integer. A command missing here would have its third
    // operand left unread.
    if (command == 17 || (command >= 30 && command <= 34)) return 'f';
    if (command == 18 || command == 29 || (command >= 35 && command <= 38)) return 's';
    return 0;
}

// Commands 16-40: a character and a life index, sometimes a third operand.
void lifeCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    const char kind = thirdOperand(command);
    // A kind of 0 ends the string early, so one array serves both forms: command 19 gives "us" and
    // reads two operands, command 30 gives "usf" and reads three.
    const char kinds[4] = {'u', 's', kind, '\0'};
    OPERANDS_T op;
    if (!readOperands(script, record, ip, kinds, op)) return;
    tCharacter* chr = liveCharacter(op.mValue[0]);
    // Has to come before lifeOf, which keeps only the low 8 bits and would turn -1 into life 255.
    // A negative index thus addresses the character as a whole through restoreLife, while 0 and up
    // revive a single life.
    if (command == 22 && chr && op.signedAt(1) < 0) {
        chr->restoreLife();
        return;
    }
    // A life is found only through a character, so a non-null life implies a non-null chr; command
    // 21 relies on this when it dereferences chr.
    iChrLife* life = lifeOf(chr, op.mValue[1]);
    // Meaningful only for the commands whose third kind is 'f'. The 's' commands take op.mValue[2]
    // or op.signedAt(2) instead.
    const auto value = static_cast<float>(op.floatAt(2));
    switch (command) {
        case 16:
            if (life) life->mFlags |= iChrLife::FLAG_SHARED;
            return;
        case 17:
            if (life) life->mDamageRate = value;
            return;
        case 18:
            // The priority is stored with a bias, and the sum is cut to 8 bits.
            if (life) life->mHitPriority = static_cast<uint8_t>(op.mValue[2] + iChrLife::kHitPriorityBias);
            return;
        case 19:
            setFlag(record, life && life->isDead() ? 1 : 0);
            return;
        case 21:
            // A life that is already dead is skipped, so repeating the command does not run its
            // death handling again.
            if (life && !life->isDead()) life->onDeath(*chr);
            return;
        case 22:
            if (life) life->revive();
            return;
        case 23:
            setFloat(record, life ? life->getHp() : 0.0f);
            return;
        case 24:
            setResult(record, life ? life->getHpMax() : 0u);
            return;
        case 25:
            setFloat(record, life ? life->getHpRate() : 0.0f);
            return;
        case 26:
            // The cap is given as a share of the maximum HP: a cap of 50 with a maximum of 200
            // gives 0.25, and a maximum of 0 gives 0.
            setFloat(record, life ? ratio(life->mHpCap, static_cast<float>(life->getHpMax())) : 0.0f);
            return;
        case 27:
            setFloat(record, life ? life->mGaugeHp : 0.0f);
            return;
        case 28:
            setFlag(record, life && (life->mFlags & iChrLife::FLAG_GAUGE_SET) ? 1 : 0);
            return;
        case 29:
            if (!life) return;
            // The maximum is written only for a life that owns its storage. Any other life keeps
            // its maximum and is merely refilled below.
            if (life->mFlags & iChrLife::FLAG_OWNS_STORAGE) {
                // Clamped as a 64-bit number before the cast, which would otherwise wrap: -1
                // becomes 1 instead of 4294967295, and 5000000000 becomes 4294967295. The lower
                // limit also keeps the maximum from becoming 0.
                const int64_t n = std::clamp<int64_t>(op.signedAt(2), 1, UINT32_MAX);
                if (life->mpHpMax) *life->mpHpMax = static_cast<uint32_t>(n);
            }
            // Must follow the write of the maximum, so that the full rate is applied to the new
            // value and not to the old one.
            life->setHpRate(1.0f);
            return;
        case 30:
            if (life) life->setHp(value);
            return;
        case 31:
            if (life) life->setHpRate(value);
            return;
        case 32:
            if (life) life->addHp(value);
            return;
        case 33:
        case 34:
            // The cast gives null for a null life as well as for a life that isn't a part, so both
            // are ignored without a separate test.
            if (auto* part = dynamic_cast<cChrLifeParts*>(life)) (command == 33 ? part->mTransferRate : part->mBreakDamage) = value;
            return;
        case 35:
        case 36:
        case 37:
        case 38: {
            // Indexed by command - 35, so the order must follow the case numbers: command 37 takes
            // entry 2, which is 64.
            static constexpr uint32_t kBits[4] = {2u, 32u, 64u, 128u};
            if (life) setLifeFlag(*life, kBits[command - 35], op.mValue[2] != 0);
            return;
        }
        case 39:
            if (life) life->applyToParts();
            return;
        case 40:
            if (life) life->withdrawFromParts();
            return;
        default:
            return;
    }
}

}  // namespace

// Each case reads its operands first, then its inline arguments, and looks up the character or
// handle last. Keep that order: returning early for a dead character before the inline arguments
// are read would leave the script in the middle of them. The life commands branch off to
// lifeCommand before the switch.
void scriptCmd_characterStatus(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    OPERANDS_T op;
    hudScript::cInlineReader in(script, ip);
    // Command 20 lies inside the range but takes no life index, so it stays with the
    // single-operand commands below.
    if (command >= 16 && command <= 40 && command != 20) {
        lifeCommand(script, record, ip, command);
        return;
    }
    switch (command) {
        case 0:
        case 1:
        case 2: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mStatus) return;
            // Indexed by the command number, so the order has to match commands 0, 1 and 2.
            float* scales[3] = {&chr->mStatus->mAttackScale, &chr->mStatus->mDamageScale,
                                &chr->mStatus->mDamageScaleEx};
            *scales[command] = static_cast<float>(op.floatAt(1));
            return;
        }
        case 3:
        case 4:
        case 9:
        case 10:
        case 12:
        case 14:
        case 20: {
            // These commands share one operand layout, so the character and its status are fetched
            // once and the inner switch picks the action. Both pointers can be null there.
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            cChrStatus* status = chr ? chr->mStatus.get() : nullptr;
            switch (command) {
                case 3:
                    setResult(record, status ? status->mLevel : 0u);
                    return;
                case 4:
                    if (!status) {
                        setFloat(record, 0.0);
                        return;
                    }
                    // A character with a status but no WP gauge counts as full and gives 1,
                    // whereas one without a status gives 0.
                    setFloat(record, status->mWp ? ratio(status->mWp->get(), status->mWp->getMax()) : 1.0f);
                    return;
                case 9:
                    setResult(record, chr ? chr->mScriptState.mStrikeCombo : 0u);
                    return;
                case 10:
                    if (chr) countStrikeCombo(*chr);
                    return;
                case 12: {
                    if (!status) {
                        setResult(record, 0);
                        return;
                    }
                    // Each call adds a fresh drop and returns its address as the handle. Command
                    // 13 takes that handle to fill the drop in.
                    status->mDrops.emplace_back();
                    setResult(record, addressOf(&status->mDrops.back()));
                    return;
                }
                case 14:
                    if (status) status->clearParts();
                    return;
                case 20: {
                    // Empty life slots are skipped and dead lives don't count. A character without
                    // a status gives 0.
                    uint8_t count = 0;
                    if (status) {
                        for (const iChrLife* life : status->mLives) {
                            if (life && !life->isDead()) ++count;
                        }
                    }
                    setResult(record, count);
                    return;
                }
            }
            return;
        }
        case 5: {
            if (!readOperands(script, record, ip, "ufs", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mStatus) return;
            // The operand is a change, not a new level: a negative one lowers the gauge. A
            // character without a WP gauge skips this step but still reaches the idle timer below.
            if (STATUS_WP_T* wp = chr->mStatus->mWp.get()) wp->set(wp->get() + static_cast<float>(op.floatAt(1)));
            // The third operand asks for the idle timer to restart, which exists only on players.
            if (op.mValue[2] != 0 && chr->isPlayer()) {
                if (auto* player = dynamic_cast<tPlayer*>(chr)) player->mWpIdleTime = 0.0f;
            }
            return;
        }
        case 6: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mStatus) return;
            const float max = chr->mStatus->mArmorMax;
            // The operand is a share of the maximum: 0.25 with a maximum of 400 sets 100, and 1.5
            // is held at 400. NaN needs its own test because clamp would let it through; an
            // infinite operand times a maximum of 0 produces one.
            const auto value = static_cast<float>(op.floatAt(1) * max);
            chr->mStatus->mArmor = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, max);
            return;
        }
        case 7: {
            if (!readOperands(script, record, ip, "us", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mStatus) return;
            // Only the low 16 bits are kept, so 65537 sets a maximum of 1. The shield is then
            // filled from the stored maximum, not from the operand, which keeps the two equal.
            chr->mStatus->mArmorMax = static_cast<uint16_t>(op.mValue[1] & 0xFFFFu);
            chr->mStatus->mArmor = chr->mStatus->mArmorMax;
            return;
        }
        case 8: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            const char* joint = in.string();
            const Vx::Vec3 offset = in.vec3();
            const float radius = in.real();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            // The joint is copied: the script image that holds the text may be unloaded first.
            chr->mScriptState.mHitPresets.push_back({Vx::hashString(name), joint, offset, radius});
            return;
        }
        case 11: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            const uint32_t value = in.word();
            // This word is not used, but it has to be read to move past it.
            in.word();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // The low 16 bits are taken as a signed number, so 65535 is passed on as -1.
            setFloat(record, chr ? chr->damageTdown(name, static_cast<int16_t>(value & 0xFFFFu)) : 0.0f);
            return;
        }
        case 13: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const uint32_t kind = in.word();
            const float rate = in.real();
            const uint32_t flag = in.word();
            const char* item = in.string();
            if (!in.ok()) return;
            // Looked up only after the four inline arguments have been read, so a drop that is
            // gone still leaves the script at the next command.
            cSpecCharacterDropItem* drop = liveDrop(op.mValue[0]);
            if (!drop) return;
            drop->mCategory = static_cast<uint8_t>(kind & 0xFFu);
            drop->mName = Vx::hashString(item);
            // The rate is stored in tenths: 12.5 becomes 125. Only the low 16 bits of the
            // converted number are kept.
            drop->mPermill =
                static_cast<int16_t>(static_cast<uint64_t>(scriptCmd_floatToInteger(static_cast<double>(rate * 10.0f))) &
                                     0xFFFFu);
            drop->mTry = static_cast<uint8_t>(flag & 0xFFu);
            return;
        }
        case 15: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const uint32_t group = in.word();
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mStatus) {
                setResult(record, 0);
                return;
            }
            setResult(record, addressOf(chr->mStatus->getParts(name, static_cast<uint8_t>(group & 0xFFu))));
            return;
        }
        case 41:
        case 43:
        case 45: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Command 45 gives no result, so it leaves before the lines that write one. Commands
            // 41 and 43 write 0 when the character is not live.
            if (command == 45) {
                if (chr && chr->mAbility) chr->mAbility->removeContents(chr_hashName(name));
                return;
            }
            if (!chr) {
                setResult(record, 0);
                return;
            }
            setResult(record, addressOf(command == 41 ? findContents(*chr, name) : getContents(*chr, name)));
            return;
        }
        case 42:
        case 44: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) {
                setResult(record, 0);
                return;
            }
            // Here the name comes from an operand instead of the inline arguments. The string is
            // held in a local so that the pointer from c_str stays valid during the lookup.
            const std::string name = scriptCmd_textAt(script, op.mValue[1]);
            setResult(record, addressOf(command == 42 ? findContents(*chr, name.c_str()) : getContents(*chr, name.c_str())));
            return;
        }
        case 46: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            if (cChrAbilityContents* contents = liveContents(op.mValue[0]))
                contents->mRemaining = static_cast<float>(op.floatAt(1));
            return;
        }
        case 47:
        case 48:
        case 49:
        case 50: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            cChrAbilityContents* contents = liveContents(op.mValue[0]);
            if (!contents) return;
            const auto bits = static_cast<uint32_t>(op.mValue[1]);
            // Commands 47 and 48 work on mFlagsA, 49 and 50 on mFlagsB. The odd command of each
            // pair sets the bits and the even one clears them, leaving the others alone.
            uint32_t& word = command <= 48 ? contents->mFlagsA : contents->mFlagsB;
            if (command == 47 || command == 49)
                word |= bits;
            else
                word &= ~bits;
            return;
        }
        case 51: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            cChrAbilityContents* contents = liveContents(op.mValue[0]);
            setResult(record, contents ? addressOf(contents->getBuff(static_cast<uint8_t>(op.mValue[1] & 0xFFu))) : 0);
            return;
        }
        case 52:
        case 53: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Not liveContents: the container must belong to this very character, because the
            // callback may capture it. A container held by someone else is refused.
            cChrAbilityContents* contents = chr && holdsContents(*chr, pointerOf<cChrAbilityContents>(op.mValue[1]))
                                                ? pointerOf<cChrAbilityContents>(op.mValue[1])
                                                : nullptr;
            if (!contents) return;
            // Commands 52 and 53 pick the callable in the same way and differ only in the slot
            // that receives it.
            cChrAbilityContents::UpdateFunc callback = callbackByName(*chr, *contents);
            if (command == 52)
                contents->mUpdateFunc = std::move(callback);
            else
                contents->mPhaseBFunc = std::move(callback);
            return;
        }
        case 54: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            cChrAbilityContents* contents = liveContents(op.mValue[0]);
            // liveContents tells only that a holder exists, but valueOf also needs the holder
            // itself for the value kept in its script state.
            tCharacter* holder = contents ? holderOf(contents) : nullptr;
            const int32_t* value = holder ? valueOf(*holder, *contents, op.mValue[1] & 0xFFu) : nullptr;
            setSigned(record, value ? *value : 0);
            return;
        }
        case 55: {
            if (!readOperands(script, record, ip, "uus", op)) return;
            cChrAbilityContents* contents = liveContents(op.mValue[0]);
            tCharacter* holder = contents ? holderOf(contents) : nullptr;
            // Uses the same 8-bit index as command 54, so 256 means value 0. An index without a
            // slot leaves everything unchanged.
            if (int32_t* value = holder ? valueOf(*holder, *contents, op.mValue[1] & 0xFFu) : nullptr)
                *value = static_cast<int32_t>(op.mValue[2]);
            return;
        }
        case 56:
        case 57: {
            if (!readOperands(script, record, ip, command == 56 ? "us" : "uf", op)) return;
            iChrBuff* buff = liveBuff(op.mValue[0]);
            // The number is converted to the type the buff holds, whichever command brought it:
            // command 56 with 7 stores 7.0 in a float buff. A null handle and a buff of another
            // type fail both casts and change nothing.
            if (auto* whole = dynamic_cast<cChrBuff<int32_t>*>(buff)) {
                whole->mValue = command == 56 ? static_cast<int32_t>(op.mValue[1])
                                              : static_cast<int32_t>(scriptCmd_floatToInteger(op.floatAt(1)));
            } else if (auto* real = dynamic_cast<cChrBuff<float>*>(buff)) {
                // The operand goes through a signed 32-bit integer first, so 0xFFFFFFFF becomes
                // -1.0 and not a large positive number.
                real->mValue = command == 56 ? static_cast<float>(static_cast<int32_t>(op.mValue[1]))
                                             : static_cast<float>(op.floatAt(1));
            }
            return;
        }
        case 58: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // The inline arguments have to be read in this order, which differs from the parameter
            // order of addHpNotice: the name comes last here as well, but the list precedes the
            // life and the threshold follows both.
            const uint32_t action = in.word();
            const uint32_t list = in.word();
            const uint32_t life = in.word();
            const float threshold = in.real();
            const char* name = in.string();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                addHpNotice(*chr, action, static_cast<uint8_t>(list & 0xFFu), static_cast<uint8_t>(life & 0xFFu),
                            threshold, name);
            return;
        }
        // The cases and lifeCommand together take the numbers 0 to 58, so only 59 and above end up
        // here.
        default:
            script->undefinedCommand(ip);
            return;
    }
}
