// Command group 48, first part: the player (run state and time, work kind, weapon sets,
// restriction bits, skill watchers, WP), the character's time scales, the hunting heroine's
// aim and jump, the farming heroine's counters and work settings, calling pets and the dark
// double's rows. Commands 16-52 (the hagoromo) and the species commands are handed on.
// A character operand that names no live character makes the command only move past its
// inline arguments; a result it gives is the one for a non-player.
#include <algorithm>
#include <cmath>

#include "character/ScriptCmdPlayerArgs.h"
#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "character/tYorune.h"
#include "character/tYoruneFarm.h"
#include "character/tYoruneHunt.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/species/cChrExPet.h"
#include "hud/HudScriptArgs.h"
#include "quest/iRTTicket.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;
using chrScript::readOperands;

namespace {

// Ties mRunTime to the 0 to 1 rate that scripts see: command 2 divides by it and command 3
// multiplies by it, so both have to use the same value.
constexpr float kRunRate = tPlayer::kSprintFrames;

tPlayer* playerOf(tCharacter* chr) {
    return chr && chr->isPlayer() ? dynamic_cast<tPlayer*>(chr) : nullptr;
}

// The database's name comes first, so characters that share a database answer the same name; the
// character's own is used only without one.
uint32_t databaseName(const tCharacter& chr) {
    return chr.mDatabase ? chr.mDatabase->mNameHash : chr.mNameHash;
}

float runRate(const tPlayer& player) {
    const float r = player.mRunTime / kRunRate;
    // NaN is caught first because clamp would let it through, its comparisons all being false.
    // Times below 0 give 0, times past kRunRate give 1, and half of it gives 0.5.
    return std::isnan(r) ? 0.0f : std::clamp(r, 0.0f, 1.0f);
}

// Work-setting byte i of the farming heroine: the three work phases, then the manure bucket
// byte; null past them.
uint8_t* workSetting(tYoruneFarm& farmer, uint64_t i) {
    // The size in bytes is also the number of phases, since the elements are single bytes. It has
    // to stay 3, because command 68 reaches mCarryManure with a fixed index of 3.
    constexpr uint64_t kPhases = sizeof(farmer.mSoilPhase);
    if (i < kPhases) return &farmer.mSoilPhase[i];
    if (i == kPhases) return &farmer.mCarryManure;
    return nullptr;
}

// Weapon accessories of a character that is not a player: slots 1 and 2 are set 0, slot 3
// set 1; those of the set are shown, the others hidden.
void showAccessorySet(tCharacter& chr, uint8_t set) {
    for (const auto& accessory : chr.mAccessories) {
        if (!accessory) continue;
        const uint32_t slot = accessory->mSlot;
        // Accessories outside the weapon slots keep their visibility. The test relies on the three
        // slot numbers being consecutive. A set other than 0 or 1 matches no slot, so it hides all
        // the weapons.
        if (slot < tPlayer::kAccessoryWeaponL || slot > tPlayer::kAccessoryWeapon2H) continue;
        const uint8_t own = slot == tPlayer::kAccessoryWeapon2H ? 1 : 0;
        accessory->mbVisible = own == set ? 1 : 0;
    }
}

// The heroine's database extension.
const tPlayer::cDatabaseEx* heroineEx() {
    const sCharacter* characters = sCharacter::get();
    const cChrDatabase* database = characters ? characters->findDatabase(Vx::hashString("Yorune")) : nullptr;
    // Null covers a missing manager, a missing database and an extension of another type; commands
    // 72 and 73 answer 0 for all three.
    return database ? dynamic_cast<const tPlayer::cDatabaseEx*>(database->getEx()) : nullptr;
}

bool petPairs(tCharacter* chr, tCharacter* pet) {
    tYoruneFarm* farmer = tYoruneFarm::asFarmHeroine(chr);
    if (!farmer || !pet) return false;
    const uint32_t name = databaseName(*pet);
    // mCarryManure also decides which pet fits: 2 goes only with Neko and 3 only with Inu, while
    // other values, 0 and 1 among them, pair with neither.
    return (farmer->mCarryManure == 2 && name == Vx::hashString("Neko")) ||
           (farmer->mCarryManure == 3 && name == Vx::hashString("Inu"));
}

}  // namespace

// The hagoromo of a character as command 11 answers it: the hunting heroine's, a dark
// double's; null for anyone else.
cChrRizavodi* chrScript_rizavodiOf(tCharacter* chr) {
    if (tYoruneHunt* hunter = tYoruneHunt::asActionHeroine(chr)) return hunter->getRizavodi();
    if (auto* dark = dynamic_cast<tYoruneDark*>(chr)) return dark->getRizavodi();
    return nullptr;
}

void scriptCmd_player(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    const uint8_t command = ip[1];
    if (command >= 16 && command <= 52) {
        scriptCmd_playerRizavodi(script, record, ip, group);
        return;
    }
    // 82 lies between the two ranges and is handled below. Both hand-overs come before an operand
    // is read, so the other functions get ip just as it came in.
    if ((command >= 74 && command <= 81) || (command >= 83 && command <= 145)) {
        scriptCmd_playerSpecies(script, record, ip, group);
        return;
    }
    OPERANDS_T op;
    hudScript::cInlineReader in(script, ip);
    switch (command) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 5:
        case 9:
        case 10:
        case 11:
        case 14:
        case 15:
        case 53:
        case 55:
        case 57:
        case 58:
        case 59:
        case 60:
        case 61:
        case 64:
        case 67:
        case 69:
        case 70: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // player, hunter and farmer are separate views of the same character, and each is null
            // when the character is not of that kind. A case has to test the one it uses before
            // touching it.
            tPlayer* player = playerOf(chr);
            tYoruneHunt* hunter = tYoruneHunt::asActionHeroine(chr);
            tYoruneFarm* farmer = tYoruneFarm::asFarmHeroine(chr);
            switch (command) {
                case 0:
                    setFlag(record, player ? 1 : 0);
                    return;
                case 1:
                    setResult(record, player ? player->mMoveKind : 0u);
                    return;
                case 2:
                    setFloat(record, player ? runRate(*player) : 0.0f);
                    return;
                case 4: {
                    const auto* ex = player && player->mDatabase
                                         ? dynamic_cast<const tPlayer::cDatabaseEx*>(player->mDatabase->getEx())
                                         : nullptr;
                    // The low four bits of mPlayerMode pick the color row, so 0x13 gives row 3.
                    // The row is checked against kColorCount before use; a missing extension or a
                    // row past the end gives 1.
                    const uint8_t color = player ? (player->mPlayerMode & 0x0F) : 0;
                    if (!ex || color >= tPlayer::cDatabaseEx::kColorCount) {
                        setFloat(record, 1.0f);
                        return;
                    }
                    const auto& range = ex->mColors[color].mRunMotionSpeed;
                    // Linear between the two ends: from 1 to 1.5, a run rate of 0.5 gives 1.25.
                    // runRate is limited to 0 to 1, so the result stays within the range.
                    setFloat(record, range.mMin + (range.mMax - range.mMin) * runRate(*player));
                    return;
                }
                case 5:
                    setResult(record, player ? player->mAct : 0u);
                    return;
                case 9:
                    if (player) player->onGuardSuccess();
                    return;
                case 10:
                    if (player) player->cancelCommands();
                    return;
                case 11:
                    setResult(record, addressOf(chrScript_rizavodiOf(chr)));
                    return;
                case 14:
                    setFlag(record, player && player->isNoHealActive() ? 1 : 0);
                    return;
                case 15:
                    if (player && player->mStatus) player->refundWp();
                    return;
                case 53:
                    // Commands 53 to 55 work on chr, so they serve characters that are not players
                    // too.
                    setFloat(record, chr ? chr->mSpeed : 0.0f);
                    return;
                case 55:
                    setFloat(record, chr ? chr->mMoveSpeedRate : 0.0f);
                    return;
                case 57:
                    setFlag(record, hunter ? 1 : 0);
                    return;
                case 58:
                    // The hunting heroine is tried first, then the dark double. dynamic_cast
                    // passes a null pointer through, so a dead handle does nothing.
                    if (hunter)
                        hunter->aimByDirection();
                    else if (auto* dark = dynamic_cast<tYoruneDark*>(chr))
                        tYoruneDark::aimSide(*dark);
                    return;
                case 59:
                    setFloat(record, hunter ? hunter->jumpToClothHit() : 0.0f);
                    return;
                case 60:
                    setFlag(record, hunter && hunter->mTengaHit ? 1 : 0);
                    return;
                case 61:
                    setFlag(record, farmer ? 1 : 0);
                    return;
                case 64:
                    setFlag(record, farmer && farmer->getWorkCell() ? 1 : 0);
                    return;
                case 67:
                    setResult(record, farmer ? farmer->mCarryManure : 0u);
                    return;
                case 69:
                    if (chr) cChrExPet::liftAttachedPets(*chr);
                    return;
                case 70:
                    // 0 is a valid rack, so the test is for not negative rather than for not zero.
                    setFlag(record, farmer && farmer->getTargetRack() >= 0 ? 1 : 0);
                    return;
            }
            return;
        }
        case 3:
        case 54: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const auto value = static_cast<float>(op.floatAt(1));
            if (command == 54) {
                if (chr) chr->mSpeed = value;
                return;
            }
            // The inverse of command 2: 0.5 stores half of kRunRate. The value is not limited
            // here; runRate does that when it reads.
            if (tPlayer* player = playerOf(chr)) player->mRunTime = value * kRunRate;
            return;
        }
        case 6: {
            // The operand is the new value, not a character: the command acts on the manager's
            // player and stores the low byte.
            if (!readOperands(script, record, ip, "u", op)) return;
            const sCharacter* characters = sCharacter::get();
            if (tPlayer* player = playerOf(characters ? characters->getPlayer() : nullptr))
                player->mAct = static_cast<uint8_t>(op.mValue[0] & 0xFFu);
            return;
        }
        case 7: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // The word is read before the character is looked up, so ip is past it even when the
            // command does nothing.
            const uint32_t word = in.word();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            const auto set = static_cast<uint8_t>(word & 0xFFu);
            if (tPlayer* player = playerOf(chr))
                player->showWeaponSet(set);
            else
                showAccessorySet(*chr, set);
            return;
        }
        case 8: {
            if (!readOperands(script, record, ip, "uuu", op)) return;
            tPlayer* player = playerOf(liveCharacter(op.mValue[0]));
            if (!player || (op.mValue[1] != 3 && op.mValue[1] != 4)) return;
            // Each part has its own bit, so they do not disturb one another: hiding 3 and then 4
            // gives a mask of 3, and showing 3 again leaves 2.
            const uint32_t bit = op.mValue[1] == 3 ? 1u : 2u;
            if (op.mValue[2] != 0)
                player->mHeadHideRequest |= bit;
            else
                player->mHeadHideRequest &= ~bit;
            return;
        }
        case 12:
        case 13: {
            if (!readOperands(script, record, ip, command == 12 ? "u" : "uu", op)) return;
            const char* skill = in.string();
            if (!in.ok()) return;
            tPlayer* player = playerOf(liveCharacter(op.mValue[0]));
            if (!player) return;
            if (command == 13 && op.mValue[1] == 0) return;
            // Command 12 comes down to this call alone and drops its result, while command 13 adds
            // shots to the watcher it returns. With a count of 0, command 13 has already left, so
            // no lookup takes place.
            cAttackSkillWatcher* watcher = player->getSkillWatcher(Vx::hashString(skill));
            if (command == 13 && watcher) watcher->addShot(static_cast<uint32_t>(op.mValue[1]));
            return;
        }
        case 56: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const sSpec* spec = sSpec::get();
            cSpecEvent* event = spec ? spec->getEvent() : nullptr;
            // The message is a temporary that ends with this statement, so a receiver must not
            // hold on to it.
            if (chr && event) event->dispatchMessage(cRTTicketEnemyDebuff::cMessage(chr, chr));
            return;
        }
        case 62:
        case 63: {
            if (!readOperands(script, record, ip, command == 62 ? "u" : "uu", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            tYoruneFarm* farmer = tYoruneFarm::asFarmHeroine(liveCharacter(op.mValue[0]));
            const uint32_t key = Vx::hashString(name);
            if (command == 62) {
                setBoth(record, farmer ? farmer->getActValue(key) : 0u);
                return;
            }
            if (farmer) farmer->mActValues[key] = static_cast<uint32_t>(op.mValue[1]);
            return;
        }
        case 65:
        case 66:
        case 68: {
            const char* kinds = command == 66 ? "uuu" : "uu";
            if (!readOperands(script, record, ip, kinds, op)) return;
            tYoruneFarm* farmer = tYoruneFarm::asFarmHeroine(liveCharacter(op.mValue[0]));
            uint8_t* setting = nullptr;
            // Commands 65 and 66 take the index from the low byte of operand 1. Command 68 has no
            // index operand and goes straight to mCarryManure.
            if (farmer) setting = workSetting(*farmer, command == 68 ? 3 : (op.mValue[1] & 0xFFu));
            if (command == 65) {
                // 255 tells the script that there is no such setting: the character is not the
                // farming heroine, or the index is above 3.
                setResult(record, setting ? *setting : 255u);
                return;
            }
            // The value is operand 2 for command 66, behind the index, and operand 1 for command
            // 68.
            if (setting) *setting = static_cast<uint8_t>(op.mValue[command == 66 ? 2 : 1] & 0xFFu);
            return;
        }
        case 71: {
            uint64_t at[6] = {};
            if (!chrScript::readOperandsAt(script, record, ip, "uaaa", op, at)) return;
            tYoruneFarm* farmer = tYoruneFarm::asFarmHeroine(liveCharacter(op.mValue[0]));
            if (!farmer) return;
            // at[0] belongs to the handle, so the three target addresses start at at + 1. Without
            // the farming heroine they are not written.
            chrScript::storeVec3(script, at + 1, farmer->getWorkTargetMatrix().getTranslation());
            return;
        }
        case 72:
        case 73: {
            if (!readOperands(script, record, ip, "s", op)) return;
            const tPlayer::cDatabaseEx* ex = heroineEx();
            // The index is clamped, not refused: -1 reads row 0 and a number past the end reads
            // the last row.
            const int64_t i = std::clamp<int64_t>(op.signedAt(0), 0, tPlayer::cDatabaseEx::kDarkCount - 1);
            if (!ex) {
                setResult(record, 0);
                return;
            }
            if (command == 72)
                setResult(record, ex->mDarks[i].mHp);
            else
                setSigned(record, ex->mDarks[i].mAttack);
            return;
        }
        case 82: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            setFlag(record, petPairs(liveCharacter(op.mValue[0]), liveCharacter(op.mValue[1])) ? 1 : 0);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
