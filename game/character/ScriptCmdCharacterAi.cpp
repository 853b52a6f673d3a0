// Command group 50: a character's AI (its stay-home byte, script switch, buttons, skill name,
// target and steering), its named work values and weighted actions; platoons by id, named
// platoons and crowds; the Omizuchi fight's phase and attack draws. A character operand that
// names no live character, a platoon id that names no platoon and a member index past the
// members make the command only move past its inline arguments (a result it gives is 0, or
// what the table says for none).
#include <cmath>
#include <vector>

#include "character/ScriptCmdPlayerArgs.h"
#include "character/cChrAi.h"
#include "character/cChrCrowd.h"
#include "character/cChrPlatoon.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "heroine/species/cOmizuchiExPlatoon.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;
using chrScript::readOperands;

namespace {

// The Omizuchi fight's test settings: an excluded-value mask, a forced value and a bit set.
// Nothing changes them in a delivered run, so draws are never excluded and the other two
// answer 0.
constexpr uint8_t kTestExcludeMask = 0;
constexpr uint8_t kTestForcedValue = 0;
constexpr uint8_t kTestBits = 0;

// Gives null both for a handle that names no live character and for a character without an AI, so
// callers need one test for the two cases.
cChrAi* aiOf(uint64_t handle) {
    tCharacter* chr = liveCharacter(handle);
    return chr ? chr->mAi.get() : nullptr;
}

// The Omizuchi platoon's extension, found by its exact name; the caller holds the manager's
// lock while it uses it.
cOmizuchiExPlatoon* omizuchi(const sCharacter& characters) {
    // Two lookups in a row: the platoon by its name, then the extension belonging to that platoon.
    // Either may be missing, and the caller sees the same null.
    cChrPlatoon* platoon = characters.findNamedPlatoon(cOmizuchiExPlatoon::kPlatoonName);
    return platoon ? cOmizuchiExPlatoon::find(*platoon) : nullptr;
}

// Commands 9-16: the work value named by the inline string.
void workCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // The command number carries the variant. Even numbers work on the float value and odd ones on
    // the integer; 9 and 10 read it, while 11 to 16 take a second operand and change it.
    const bool real = command % 2 == 0;
    const bool hasValue = command >= 11;
    OPERANDS_T op;
    if (!readOperands(script, record, ip, hasValue ? (real ? "uf" : "us") : "u", op)) return;
    hudScript::cInlineReader in(script, ip);
    const char* name = in.string();
    // The name is read before the character is looked up, so ip has passed the whole command even
    // when the character is gone.
    if (!in.ok()) return;
    cChrAi* ai = aiOf(op.mValue[0]);
    const uint32_t key = Vx::hashString(name);
    // The two reading commands always leave a result once their arguments are read: 0 or 0.0
    // stands in when there is no AI to ask.
    if (!hasValue) {
        if (real)
            setFloat(record, ai ? ai->getWorkFloat(key) : 0.0f);
        else
            setSigned(record, ai ? ai->getWorkInt(key) : 0);
        return;
    }
    if (!ai) return;
    // Pairs of commands share an operation: 11 and 12 give 0, 13 and 14 give 1, 15 and 16 give 2.
    // For example 14 is even, so it applies operation (14 - 11) / 2 = 1 to the float value.
    const auto operation = static_cast<uint8_t>((command - 11) / 2);
    if (real)
        ai->setWork(key, operation, static_cast<float>(op.floatAt(1)));
    else
        ai->setWork(key, operation, static_cast<int32_t>(op.mValue[1]));
}

// Command 8: entries {action word, weight} up to the first negative action word.
void selectActionCommand(tScript* script, uint64_t* record, const uint8_t*& ip) {
    OPERANDS_T op;
    if (!readOperands(script, record, ip, "u", op)) return;
    hudScript::cInlineReader in(script, ip);
    // The whole table is gathered before anything is drawn, because its length is known only when
    // the closing word turns up.
    std::vector<cChrAi::ACTION_ENTRY_T> table;
    for (;;) {
        const int32_t action = in.integer();
        if (!in.ok()) return;
        // The closing word has no weight after it, so the loop must leave before reading one;
        // otherwise ip would run into the next command.
        if (action < 0) break;
        const float weight = in.real();
        if (!in.ok()) return;
        table.push_back({action, weight});
    }
    // Looked up only after the table has been read to its end, so a dead character costs the
    // script its draw but not its place in the code.
    cChrAi* ai = aiOf(op.mValue[0]);
    if (!ai) {
        setResult(record, 0);
        return;
    }
    // The count is a byte: entries past 255 are not drawn from.
    const size_t count = table.size() & 0xFFu;
    setResult(record, ai->selectAction(table.data(), count));
}

// Commands 20-29 on the platoon of an id, under the manager's lock.
void platoonCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // Commands 25 and 28 name the character first and the platoon second; the others start with
    // the platoon id. The id below is picked from the matching operand.
    const bool characterFirst = command == 25 || command == 28;
    const bool twoOperands = command != 23 && command != 24 && command != 26;
    OPERANDS_T op;
    if (!readOperands(script, record, ip, twoOperands ? "uu" : "u", op)) return;
    const uint64_t id = characterFirst ? op.mValue[1] : op.mValue[0];
    sCharacter* characters = sCharacter::get();
    // Without a manager the commands that give a result still have to write one, each with the
    // setter it uses in the normal case; the remaining ones have nothing to do.
    if (!characters) {
        if (command == 20) setFlag(record, 0);
        if (command == 26) setResult(record, 0);
        if (command == 27) setBoth(record, 0);
        return;
    }
    // Taken before the platoon is looked up and held to the end of the switch, so the pointer is
    // found and used under one lock.
    Vx::cScopedLock lock(*characters);
    // The range test comes before the narrowing cast. Without it an operand of 0x100000001 would
    // be cut to 1 and reach platoon 1.
    cChrPlatoon* platoon = id <= UINT32_MAX ? characters->findPlatoon(static_cast<uint32_t>(id)) : nullptr;
    const auto bits = static_cast<uint32_t>(op.mValue[1]);
    switch (command) {
        case 20:
            // One shared bit is enough for a non-zero value: flags 6 asked with bits 12 pass on 4.
            setFlag(record, platoon ? (platoon->mFlags & bits) : 0u);
            return;
        case 21:
            if (platoon) platoon->mFlags |= bits;
            return;
        case 22:
            if (platoon) platoon->mFlags &= ~bits;
            return;
        case 23:
            if (platoon) platoon->killMembers();
            return;
        case 24:
            if (platoon) platoon->removeMembers();
            return;
        case 25:
        case 28: {
            // This command needs both sides, so the character is checked as well as the platoon,
            // and nothing is added if either is missing.
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!platoon || !chr) return;
            if (command == 25)
                platoon->addMember(*chr, cChrPlatoon::MEMBER_PLATOON);
            else
                platoon->addWatch(*chr);
            return;
        }
        case 26:
            setResult(record, platoon ? platoon->getMemberCount() : 0u);
            return;
        case 27: {
            tCharacter* member = nullptr;
            if (platoon) {
                const std::vector<uint32_t> ids = platoon->getMembers();
                // The index is compared as an unsigned 64-bit value, so a negative number from the
                // script becomes huge and fails the test like any index past the end. The list
                // holds character ids, which still have to be turned into a character.
                if (op.mValue[1] < ids.size()) member = characters->findCharacter(ids[op.mValue[1]]);
            }
            setBoth(record, chrScript::handleOf(member));
            return;
        }
        case 29:
            // Only the low byte is kept: 256 stores 0 and 257 stores 1.
            if (platoon) platoon->mKillOnWatchEmpty = static_cast<uint8_t>(bits & 0xFFu);
            return;
        default:
            return;
    }
}

}  // namespace

void scriptCmd_characterAi(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // Read before anything moves ip, since the operand readers advance it and this byte would no
    // longer be at offset 1.
    const uint8_t command = ip[1];
    OPERANDS_T op;
    // The two ranges with helpers of their own are taken out before the switch, which is why 9 to
    // 16 and 20 to 29 have no case there.
    if (command >= 9 && command <= 16) {
        workCommand(script, record, ip, command);
        return;
    }
    if (command >= 20 && command <= 29) {
        platoonCommand(script, record, ip, command);
        return;
    }
    switch (command) {
        case 0:
        case 7: {
            if (!readOperands(script, record, ip, "u", op)) return;
            cChrAi* ai = aiOf(op.mValue[0]);
            // Both commands take just the character, but answer differently: 0 hands back the
            // stored byte, while 7 calls moveToTarget and reports whether it returned true.
            // Without an AI both give 0.
            if (command == 0)
                setResult(record, ai ? ai->mStayHome : 0u);
            else
                setFlag(record, ai && ai->moveToTarget() ? 1 : 0);
            return;
        }
        case 1:
        case 2:
        case 3:
        case 4: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            cChrAi* ai = aiOf(op.mValue[0]);
            if (!ai) return;
            // The byte and button commands work on the low 32 bits, but command 2 tests the full
            // operand, so 0x100000000 still counts as non-zero there.
            const auto v = static_cast<uint32_t>(op.mValue[1]);
            if (command == 1) ai->mStayHome = static_cast<uint8_t>(v & 0xFFu);
            if (command == 2) {
                // The flag means stopped, so the sense is reversed: a non-zero operand clears it
                // and zero sets it.
                if (op.mValue[1] != 0)
                    ai->mFlags &= ~cChrAi::FLAG_SCRIPT_STOPPED;
                else
                    ai->mFlags |= cChrAi::FLAG_SCRIPT_STOPPED;
            }
            // Commands 3 and 4 touch only the named bits and leave other buttons as they were.
            // With buttons 5, adding 3 gives 7, and taking 3 away from 5 gives 4.
            if (command == 3) ai->mButtons |= v;
            if (command == 4) ai->mButtons &= ~v;
            return;
        }
        case 5: {
            if (!readOperands(script, record, ip, "u", op)) return;
            hudScript::cInlineReader in(script, ip);
            const char* name = in.string();
            if (!in.ok()) return;
            // The AI keeps the hash of the name and not its text, so whatever compares with
            // mSkillId must use the same hash.
            if (cChrAi* ai = aiOf(op.mValue[0])) ai->mSkillId = Vx::hashString(name);
            return;
        }
        case 6: {
            if (!readOperands(script, record, ip, "ufff", op)) return;
            if (cChrAi* ai = aiOf(op.mValue[0])) ai->setTarget(chrScript::vec3At(op, 1));
            return;
        }
        case 8:
            selectActionCommand(script, record, ip);
            return;
        case 17:
        case 30:
        case 32:
        case 33: {
            // These commands have no operands whose reader would move ip, so the fixed four bytes
            // are stepped over by hand. The inline word that follows is read only to get past it.
            ip += 4;
            hudScript::cInlineReader in(script, ip);
            in.word();
            if (!in.ok()) return;
            sCharacter* characters = sCharacter::get();
            // Answered before the manager is looked at, so this constant comes back even when
            // there is none.
            if (command == 33) {
                setResult(record, kTestForcedValue);
                return;
            }
            if (!characters) {
                // Command 32 has its own value for no draw, because 0 is a value a draw may give;
                // the others answer a plain 0.
                setResult(record, command == 32 ? cOmizuchiExPlatoon::kNoDraw : 0u);
                return;
            }
            if (command == 17) {
                cChrPlatoon* platoon = characters->createPlatoon();
                setResult(record, platoon ? platoon->mId : 0u);
                return;
            }
            Vx::cScopedLock lock(*characters);
            cOmizuchiExPlatoon* fight = omizuchi(*characters);
            if (command == 30) {
                // The extension keeps no flag byte of its own: it reads 0 as for none.
                setResult(record, 0);
                return;
            }
            if (!fight) {
                setResult(record, cOmizuchiExPlatoon::kNoDraw);
                return;
            }
            // Dealt like cards: a pass never starts with the value that ended the last one.
            const uint8_t value = fight->mRandomTable.next(true);
            // The mask has eight bits, so a value of 8 or more is never excluded and the shift
            // stays within them. A drawn 3 would be tested against bit 8 of the mask.
            const bool excluded = value < 8 && (kTestExcludeMask & (1u << value)) != 0;
            setResult(record, excluded ? cOmizuchiExPlatoon::kNoDraw : value);
            return;
        }
        case 18:
        case 31:
        case 34: {
            if (!readOperands(script, record, ip, "u", op)) return;
            if (command == 34) {
                // Keeping the low five bits holds the shift below the width of int, beyond which
                // it is undefined. An operand of 32 therefore asks for bit 0 again.
                setFlag(record, (kTestBits >> (op.mValue[0] & 31u)) & 1u);
                return;
            }
            sCharacter* characters = sCharacter::get();
            if (!characters) return;
            if (command == 18) {
                // An id too large for 32 bits is ignored; cutting it down could destroy a platoon
                // the script did not name.
                if (op.mValue[0] <= UINT32_MAX) characters->destroyPlatoon(static_cast<uint32_t>(op.mValue[0]));
                return;
            }
            Vx::cScopedLock lock(*characters);
            // The phase is the low byte of the operand, and with no such fight running the command
            // does nothing.
            if (cOmizuchiExPlatoon* fight = omizuchi(*characters))
                fight->setBattlePhase(static_cast<uint8_t>(op.mValue[0] & 0xFFu));
            return;
        }
        case 19: {
            ip += 4;
            hudScript::cInlineReader in(script, ip);
            const char* name = in.string();
            if (!in.ok()) return;
            const sCharacter* characters = sCharacter::get();
            setBoth(record, addressOf(characters ? characters->findNamedPlatoon(name) : nullptr));
            return;
        }
        case 35: {
            if (!readOperands(script, record, ip, "u", op)) return;
            hudScript::cInlineReader in(script, ip);
            const char* name = in.string();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) cChrCrowd::join(*chr, name);
            return;
        }
        case 36: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            cChrPlatoon* platoon = chr ? tCharacter::getPlatoon(chr, 1) : nullptr;
            // A platoon without a crowd counts as none. The answer is then -1, which no member
            // count can be, so the script can tell it from a crowd.
            if (!platoon || !platoon->mCrowd) {
                setSigned(record, -1);
                return;
            }
            setResult(record, platoon->getMemberCount());
            return;
        }
        case 37:
        case 38: {
            // Command 38 adds a point in operands 1 to 3; the speed follows inline for both
            // commands, after all operands.
            if (!readOperands(script, record, ip, command == 37 ? "u" : "ufff", op)) return;
            hudScript::cInlineReader in(script, ip);
            const float speed = in.real();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !tCharacter::getPlatoon(chr, 1)) {
                setFlag(record, 0);
                return;
            }
            const bool made = command == 37 ? cChrCrowd::setupMoveRoundPlayer(*chr, speed)
                                            : cChrCrowd::setupMoveAttack(*chr, chrScript::vec3At(op, 1), speed);
            setFlag(record, made ? 1 : 0);
            return;
        }
        case 39: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const Vx::Vec3 slot = chr ? cChrCrowd::getRoundPoint(*chr) : Vx::Vec3(NAN, NAN, NAN);
            // NaN in x marks that there is no point, whether the character is gone or
            // getRoundPoint had none to give. It needs isnan, since NaN compares unequal even to
            // itself.
            if (std::isnan(slot.x)) {
                setFloat(record, -1.0);
                return;
            }
            // A length is never negative, so a script can test for the -1 above without mixing it
            // up with a real distance.
            setFloat(record, Vx::Vec3::length(slot - chr->getPosition()));
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
