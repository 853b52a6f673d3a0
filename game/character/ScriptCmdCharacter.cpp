// Command group 41: character resources, finding characters, teams, the player, and the
// per-character state scripts steer (flag words, user values, the script-address queue, script
// bits, input words and the stage event).
//
// A character operand is used only while it names one of the manager's characters; any other
// value does nothing and gives 0 where the command has a result. Inline arguments are always
// consumed.
#include <cstring>
#include <string>
#include <vector>

#include "character/ChrScriptState.h"
#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrAbility.h"
#include "character/cChrInput.h"
#include "character/cChrTarget.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "system/Hash.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::handleOf;
using chrScript::liveCharacter;

namespace {

// The mRemove level from which a character no longer counts as live here; markDying raises to it
// and isLive tests against it.
constexpr uint8_t kDying = 2;
// The bit of flag word 0 a character must have for countedCharacter to number it.
constexpr uint32_t kCountedBit = 1u << 5;
constexpr size_t kUserValueCount = 3;
constexpr uint32_t kScriptBitCount = 3;
// The length of the kInputIndex table in inputWord, and so the first number it refuses.
constexpr uint32_t kInputWordCount = 5;

// Marks the character dying: its removal request becomes "vanish and drop" unless a removal is
// already that far.
void markDying(tCharacter& character) {
    // The request is only ever raised: 0 or 1 becomes 2, while a 3 stays 3, so a removal that is
    // further along is not set back.
    if (character.mRemove < kDying) character.mRemove = kDying;
}

// Null is not live, so the result of a lookup can be passed in without a test of its own.
bool isLive(const tCharacter* character) { return character && character->mRemove < kDying; }

// The input word of the scripts' numbering: 0 held, 1 pressed, 2 pressed or repeating, 3 pressed
// within the last frames, 4 rapid press; all bits set for any other number.
uint32_t inputWord(const tCharacter& character, uint32_t k) {
    // The scripts' numbers leave out word 2 of the input: 2 stands for word 3, 3 for word 4 and 4
    // for word 5.
    static constexpr uint32_t kInputIndex[kInputWordCount] = {0, 1, 3, 4, 5};
    if (k >= kInputWordCount) return 0xFFFFFFFFu;
    // A character without input reads as nothing pressed, unlike an unknown number, which reads as
    // all bits set.
    return character.mInput ? character.mInput->getWord(kInputIndex[k]) : 0u;
}

// Command 12: the n-th counted character of the opponent teams.
tCharacter* countedCharacter(const sCharacter& characters, int64_t n) {
    // The numbering starts at 0 and runs on across the teams in index order, so that with two
    // counted members in the first opponent team, n = 2 is the first one of the next. A negative n
    // never equals the count and gives null.
    int64_t count = 0;
    for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
        const cChrTeam& team = characters.getTeam(t);
        if (team.getFlags() & cChrTeam::FLAG_PLAYER_TEAM) continue;
        for (tCharacter* member : team.view()) {
            const uint32_t word0 = member->getFlagWord(0);
            // Only a value of exactly kDying is left out of the count. A member past that level
            // still takes up a number, and asking for that number gives null.
            if (!(word0 & kCountedBit) || (word0 & tCharacter::CHR_FLAG_NO_ACTIVE) || member->mRemove == kDying)
                continue;
            if (count == n) return isLive(member) ? member : nullptr;
            ++count;
        }
    }
    return nullptr;
}

// Command 13: a new player in place of the present one, where the present one stood.
tCharacter* replacePlayer(const char* name, uint8_t variant, uint8_t body) {
    sAction* action = sAction::getAction();
    if (!action) return nullptr;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* old = characters ? characters->getPlayer() : nullptr;
    // The presence, position and angle of the old player are copied out before createPlayer, and
    // old is not read after it, since the new player takes its place.
    const bool hadPlayer = old != nullptr;
    Vx::Vec3 position, angle;
    if (old) {
        position = old->getPosition();
        angle = old->mAngle;
    }
    tCharacter* created = action->createPlayer(name, variant, body);
    // Without a former player the new one stays where createPlayer put it.
    if (created && hadPlayer) {
        created->setPosition(position);
        created->mAngle = angle;
        created->putOnGround(2);
    }
    return created;
}

// Every character of the three teams.
template <class Fn>
void forEachCharacter(sCharacter& characters, Fn&& fn) {
    for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
        for (tCharacter* member : characters.getTeam(t).view()) fn(*member);
    }
}

// The database Flag bit of the name, or 0.
uint32_t databaseFlagBit(const char* name) {
    // The bit follows from the position in kFlagNames: the name at index 3 gives 8. An unknown
    // name gives 0, which callers must treat as no match.
    for (size_t i = 0; i < cChrDatabase::kFlagCount; ++i) {
        if (std::strcmp(cChrDatabase::kFlagNames[i], name) == 0) return 1u << i;
    }
    return 0;
}

const CHR_BODY_T* bodyOf(const tCharacter& character) {
    const cChrDatabase* database = character.mDatabase;
    // The low four bits of mBody choose the entry, so 0x12 picks body 2. A character without a
    // database, or with an index past the end of its bodies, has no entry and gives null.
    const size_t body = character.mBody & 0x0F;
    return database && body < database->mBodies.size() ? &database->mBodies[body] : nullptr;
}

// One inline string at from; null when the script faulted.
const char* stringAt(tScript* script, const uint8_t* from, const uint8_t*& next) {
    // Callers move ip to next only once they have a name, so a fault leaves ip where the string
    // began.
    return scriptCmd_inlineString(script, from, next);
}

// Commands that take one character and nothing else.
void characterOnly(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // The operand is read and the fault checked once for all these commands. A handle that is not
    // live leaves chr null, and each case below decides what that gives.
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    tCharacter* chr = liveCharacter(handle);
    switch (command) {
        case 4: {
            uint64_t value = 0;
            CHR_SCRIPT_STATE_T* state = chr ? &chr->mScriptState : nullptr;
            if (state && !state->mScriptAddresses.empty()) {
                // The queue holds absolute addresses, so the image base is taken off again to give
                // the script an offset. The base is that of the script that pops, not of the one
                // that pushed. An empty queue gives 0, which a script cannot tell from offset 0.
                value = state->mScriptAddresses.front() - script->getRecord(0)[tScript::SREG_IMAGE];
                state->mScriptAddresses.pop_front();
            }
            setBoth(record, value);
            return;
        }
        case 7:
            // A character without a team gives 0 too, the same as the team at index 0.
            setResult(record, chr && chr->mTeam ? chr->mTeam->getIndex() : 0);
            return;
        case 8:
            setFlag(record, chr && chr->isPlayer() ? 1 : 0);
            return;
        case 14:
            setBoth(record, chr ? chr->getId() : 0);
            return;
        case 15:
            // The age is written as a float, but the 0 for a character that is not live as an
            // integer.
            if (chr) setFloat(record, chr->mAge);
            else setResult(record, 0);
            return;
        case 16: {
            if (!chr) {
                setResult(record, 0);
                return;
            }
            const iGame* game = iGame::get();
            // Dividing by the hit-stop scale takes the slowdown of a hit stop back out of the
            // frame delta: a delta of 0.5 at a scale of 0.5 gives 1.0. Without a game, or at a
            // scale of 0, the answer is 1.0, which also keeps the division from a zero.
            const float scale = game ? hitStop_getTimeScale(game->mTime) : 0.0f;
            setFloat(record, game && scale > 0.0f ? double{chr->getFrameDelta() / scale} : 1.0);
            return;
        }
        case 18:
            // mColor packs two numbers, the low four bits here and the high four in command 19:
            // 0x31 gives 1 here and 3 there.
            setResult(record, chr ? chr->mColor & 0x0F : 0);
            return;
        case 19:
            setResult(record, chr ? chr->mColor >> 4 : 0);
            return;
        case 21:
            setResult(record, chr ? chr->mBody & 0x0F : 0);
            return;
        case 23:
            if (chr) chr->reset(0);
            return;
        case 34:
            setFlag(record, chr && chr->isVisible() ? 1 : 0);
            return;
        case 35: {
            tCharacter* target = nullptr;
            if (chrScript::nullOrLive(handle, target) && target) markDying(*target);
            return;
        }
        case 38:
        case 40: {
            const sCharacter* characters = sCharacter::get();
            tCharacter* found = nullptr;
            if (chr && characters) found = characters->findCharacter(command == 38 ? chr->mParentId : chr->mThrowPartner);
            // A partner id of 0 means no partner, so whatever the lookup found for it is dropped.
            if (command == 40 && chr && chr->mThrowPartner == 0) found = nullptr;
            setBoth(record, handleOf(found));
            return;
        }
        case 41:
            setBoth(record, chr ? handleOf(chr->findNearestTarget(chr->getPosition(), chr->mTeam)) : 0);
            return;
        case 42: {
            tCharacter* target = nullptr;
            if (chrScript::nullOrLive(handle, target) && target) target->createStageEvent();
            return;
        }
        case 44: {
            const CHR_BODY_T* body = chr ? bodyOf(*chr) : nullptr;
            // The body's value is a percentage: 150 gives 1.5. A live character without a body
            // entry gets the neutral factor 1.0, while one that is not live gives an integer 0.
            if (!chr) setResult(record, 0);
            else setFloat(record, body ? body->mPoisonDamage * 0.01 : 1.0);
            return;
        }
        case 45: {
            const CHR_BODY_T* body = chr ? bodyOf(*chr) : nullptr;
            // The cast keeps the result within 0 to 65535.
            setResult(record, body ? static_cast<uint16_t>(body->mDebuffLag) : 0);
            return;
        }
        case 51: {
            cEventObject* object = chr && chr->mStageEvent ? chr->mStageEvent->mpEventObject : nullptr;
            setBoth(record, addressOf(object));
            return;
        }
        default:
            return;
    }
}

// Commands with a character, an operand and an inline word k.
void characterWordCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    uint64_t handle = 0, value = 0;
    // Command 24 has the character as its only register operand; the others read a character and a
    // value together. For command 24 value stays 0 and is not used.
    if (command == 24) {
        handle = script->getRegisterU(record, ip);
    } else {
        script->getRegisterRefU(record, ip, handle, value);
    }
    if (script->hasFault()) return;
    // The inline word is read and stepped over before the character is looked up, so that a dead
    // handle still leaves ip at the next command.
    const uint32_t word = script->readInlineWord(ip, 0);
    if (script->hasFault()) return;
    ip += 4;
    tCharacter* chr = liveCharacter(handle);
    // Commands 24, 25 and 37 take the whole word as the index, the others only its low byte: 0x101
    // is index 1 for command 26 but out of range for command 24.
    const uint32_t k = command == 24 || command == 25 || command == 37 ? word : word & 0xFF;
    const auto bits = static_cast<uint32_t>(value);
    switch (command) {
        case 24:
            // A live character with an index of 3 or more gets no result written, so the record
            // keeps what it held.
            if (!chr) setResult(record, 0);
            else if (k < kUserValueCount) setResult(record, chr->mScriptState.mUserValues[k]);
            return;
        case 25:
            if (chr && k < kUserValueCount) chr->mScriptState.mUserValues[k] = value;
            return;
        case 26:
            setFlag(record, chr && chr->testFlag(k, bits) != 0 ? 1 : 0);
            return;
        case 27:
            if (chr && k < tCharacter::kFlagWordCount && k != tCharacter::kAbilityFlagWord) {
                // The word is replaced, not merged: without the clearing, bits set earlier would
                // stay beside the new ones. The ability word is refused by the test above.
                chr->clearFlag(k, 0xFFFFFFFFu);
                chr->setFlag(k, bits);
            }
            return;
        case 28:
            if (chr) chr->setFlag(k, bits);
            return;
        case 29:
            if (chr) chr->clearFlag(k, bits);
            return;
        case 30:
            if (!chr || k >= tCharacter::kFlagWordCount) return;
            // The ability word is toggled on the base container alone; flags that named containers
            // contribute stay as they are.
            if (k == tCharacter::kAbilityFlagWord) {
                if (chr->mAbility) chr->mAbility->mBase.mFlagsB ^= bits;
            } else {
                // The word is read once, before either change, because reading it again after the
                // clearing would set the cleared bits anew. With now 1100 and bits 1010 (binary),
                // 1000 is cleared and 0010 set, which leaves 0110.
                const uint32_t now = chr->getFlagWord(k);
                chr->clearFlag(k, now & bits);
                chr->setFlag(k, ~now & bits);
            }
            return;
        case 31:
            // The ability word answers 0 here whatever the mask.
            setFlag(record, chr && k != tCharacter::kAbilityFlagWord ? chr->getFlagWordOld(k) & bits : 0);
            return;
        case 37:
            // Since an unknown k reads as all bits set, the result is then the mask itself.
            setBoth(record, chr ? inputWord(*chr, k) & bits : 0);
            return;
        default:
            return;
    }
}

}  // namespace

// Each case reads its operands, leaves on a fault, moves ip past its inline data and only then
// looks at the character or the manager. That order keeps the script in step even when the command
// ends up doing nothing.
void scriptCmd_character(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The number is taken first, while ip still points at the command; reading operands moves ip.
    const uint8_t command = ip[1];
    switch (command) {
        case 0:
        case 1: {
            const uint64_t variant = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = stringAt(script, ip, next);
            if (!name) return;
            ip = next;
            sCharacter* characters = sCharacter::get();
            if (!characters) return;
            // Only the low byte of the operand counts, so 0x102 means colour 2.
            const auto color = static_cast<uint8_t>(variant);
            if (command == 0) {
                if (!characters->readResourceByName(name, color, 0))
                    VX_WARNING("chr_readResource: Character read failed (%s)", name);
            } else if (*name == '\0') {
                // An empty name frees the resources of every character, and the colour plays no
                // part.
                characters->freeAllResources();
            } else if (!characters->freeResource(Vx::hashString(name), {color})) {
                VX_WARNING("chr_freeResource: Character free failed (%s)", name);
            }
            return;
        }
        case 2: {
            uint64_t handle = 0, code = 0;
            script->getRegisterRefU(record, ip, handle, code);
            const uint64_t value = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            if (!chr || !chr->mScript) return;
            // The guard lives to the end of the case, so the message is sent while it is in force.
            // The operands are read before it, since they need the script's registers.
            tScript::cUnlockedCall unlocked(script);
            chr->sendScriptMessage(1, static_cast<int32_t>(code), {chr->getId(), static_cast<uint32_t>(value)});
            return;
        }
        case 3: {
            uint64_t handle = 0, offset = 0;
            script->getRegisterRefU(record, ip, handle, offset);
            if (script->hasFault()) return;
            // The offset is stored with this script's image base added, which command 4 takes off
            // again.
            if (tCharacter* chr = liveCharacter(handle))
                chr->mScriptState.mScriptAddresses.push_back(script->getRecord(0)[tScript::SREG_IMAGE] + offset);
            return;
        }
        case 5:
        case 6: {
            const uint64_t team = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            sCharacter* characters = sCharacter::get();
            // The operand is unsigned, so a negative number from the script shows up as a huge one
            // and fails the same range test.
            if (!characters || team >= sCharacter::kTeamCount) return;
            // Command 5 clears the team at once, while command 6 leaves its list alone and only
            // marks the members.
            if (command == 5) {
                characters->getTeam(team).clear();
            } else {
                for (tCharacter* member : characters->getTeam(team).view()) markDying(*member);
            }
            return;
        }
        case 9:
        case 11:
        case 12: {
            // The read is signed because command 12 compares the value with its count. Command 11
            // has no use for the operand but must still consume it.
            const int64_t value = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const sCharacter* characters = sCharacter::get();
            tCharacter* found = nullptr;
            if (characters) {
                if (command == 9) found = characters->findCharacter(static_cast<uint32_t>(value), true);
                if (command == 11) found = characters->getPlayer();
                if (command == 12) found = countedCharacter(*characters, value);
            }
            // A lookup can return a character already marked dying; scripts get 0 for it.
            setBoth(record, isLive(found) ? handleOf(found) : 0);
            return;
        }
        case 10:
        case 36: {
            const uint8_t* next = nullptr;
            // No register operand is read, so ip still points at the command, and the name starts
            // four bytes further on.
            const char* name = stringAt(script, ip + 4, next);
            if (!name) return;
            ip = next;
            sCharacter* characters = sCharacter::get();
            // Command 36 writes no result, so it leaves before the lookup of command 10.
            if (command == 36) {
                if (characters) characters->removeCharacters(name);
                return;
            }
            tCharacter* found = characters ? characters->findCharacterNamed(name, true, 0) : nullptr;
            setBoth(record, isLive(found) ? handleOf(found) : 0);
            return;
        }
        case 13: {
            uint64_t variant = 0, body = 0;
            script->getRegisterRefU(record, ip, variant, body);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = stringAt(script, ip, next);
            if (!name) return;
            ip = next;
            setBoth(record, handleOf(replacePlayer(name, static_cast<uint8_t>(variant), static_cast<uint8_t>(body))));
            return;
        }
        case 4:
        case 7:
        case 8:
        case 14:
        case 15:
        case 16:
        case 18:
        case 19:
        case 21:
        case 23:
        case 34:
        case 35:
        case 38:
        case 40:
        case 41:
        case 42:
        case 44:
        case 45:
        case 51:
            characterOnly(script, record, ip, command);
            return;
        case 17:
        case 43:
        case 48: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = stringAt(script, ip, next);
            if (!name) return;
            ip = next;
            const tCharacter* chr = liveCharacter(handle);
            // Stays false for a character that is not live, so all three tests then answer 0.
            bool match = false;
            if (chr && command == 17) match = chr->mDatabase && chr->mDatabase->mName == name;
            if (chr && command == 43) {
                const uint32_t bit = databaseFlagBit(name);
                match = bit != 0 && chr->mDatabase && (chr->mDatabase->mFlag & bit);
            }
            // Only hashes are compared, so command 49 has to keep mLabelHash in step with the
            // label.
            if (chr && command == 48)
                match = chr->mStageEvent && chr->mStageEvent->mLabelHash == Vx::hashString(name);
            setFlag(record, match ? 1 : 0);
            return;
        }
        case 20:
        case 22:
        case 32:
        case 39:
        case 50: {
            uint64_t handle = 0, value = 0;
            script->getRegisterRefU(record, ip, handle, value);
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            if (command == 32) {
                // For a live character, a bit number of 3 or more leaves the flag as it was.
                if (!chr) setFlag(record, 0);
                else if (value < kScriptBitCount) setFlag(record, (chr->mScriptState.mScriptBits >> value) & 1u);
                return;
            }
            if (command == 50) {
                // One shared bit is enough; the mask need not match in full.
                setFlag(record, chr && chr->mStageEvent && (chr->mStageEvent->mFlags & value) ? 1 : 0);
                return;
            }
            if (!chr) return;
            // Only the high four bits change: mColor 0x21 with value 5 becomes 0x51, and bits of
            // the value above the fourth are dropped. Command 22 does the same to mPlayerMode.
            if (command == 20) chr->mColor = static_cast<uint8_t>((chr->mColor & 0x0F) | ((value & 0x0F) << 4));
            if (command == 22)
                chr->mPlayerMode = static_cast<uint8_t>((chr->mPlayerMode & 0x0F) | ((value & 0x0F) << 4));
            if (command == 39) {
                // Both characters must be live. The parent is kept by id, not by pointer, so
                // command 38 looks it up afresh and nothing dangles when the parent goes.
                if (const tCharacter* other = liveCharacter(value)) chr->mParentId = other->getId();
            }
            return;
        }
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 37:
            characterWordCommand(script, record, ip, command);
            return;
        case 33: {
            uint64_t handle = 0, bit = 0;
            script->getRegisterRefU(record, ip, handle, bit);
            const uint64_t on = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            // The range test must come before the shifts below, because shifting by the width of
            // the type or more is undefined.
            if (!chr || bit >= kScriptBitCount) return;
            uint8_t& bits = chr->mScriptState.mScriptBits;
            // Any value of on but 0 sets the bit: bits 001 with bit 2 become 101 (binary). The
            // other bits keep their state.
            bits = static_cast<uint8_t>(on != 0 ? bits | (1u << bit) : bits & ~(1u << bit));
            return;
        }
        case 46:
        case 47: {
            // The register operand is the mask here, not a character; the low byte of the inline
            // word picks the flag word.
            const uint64_t bits = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint32_t kind = script->readInlineWord(ip, 0) & 0xFF;
            if (script->hasFault()) return;
            ip += 4;
            sCharacter* characters = sCharacter::get();
            if (!characters) return;
            // Members already marked dying get the change as well, since the walk does not test
            // for them.
            forEachCharacter(*characters, [&](tCharacter& member) {
                if (command == 46) member.setFlag(kind, static_cast<uint32_t>(bits));
                else member.clearFlag(kind, static_cast<uint32_t>(bits));
            });
            return;
        }
        case 49: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // The flags word comes first and the name right after it. Both are read relative to an
            // unmoved ip, which then jumps past the two in one step.
            const uint32_t flags = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = stringAt(script, ip + 4, next);
            if (!name) return;
            ip = next;
            tCharacter* chr = liveCharacter(handle);
            cChrStageEvent* event = chr ? chr->mStageEvent.get() : nullptr;
            // The command changes only an event the character already has; it does not create one,
            // as command 42 does.
            if (!event) return;
            // The name "None" is reserved: it empties the label, its hash and the flags together,
            // and the inline flags are ignored.
            if (std::strcmp(name, "None") == 0) {
                event->mLabel.clear();
                event->mLabelHash = 0;
                event->mFlags = 0;
            } else {
                event->mLabel = name;
                event->mLabelHash = Vx::hashString(name);
                event->mFlags = flags;
            }
            return;
        }
        default:
            // No operand has been read on this path, so ip still points at the unknown command.
            script->undefinedCommand(ip);
            return;
    }
}
