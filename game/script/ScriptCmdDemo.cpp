// Command group 34: the in-game process's demo. Resetting, beginning and finishing demos, the
// demo flag word, the 64 numbered demo flags and the named values, and the demo's
// conversation: loading it from a dialogue table, stopping, advancing and branching it, its
// flag byte, waits, its lines' rows and voices, the look target and the speaker masks.
//
// Without an in-game process every command only moves past its operands and inline data; a
// result or flag it gives is 0 and a wait goes on at once. Demo flag numbers above 63 name no
// flag: they read as clear and are never written.
#include <algorithm>
#include <cstdint>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrSpeak.h"
#include "character/cChrTarget.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cDemoTalk.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "file/cPath.h"
#include "file/cResourceCsvTextEx.h"
#include "file/sFile.h"
#include "flow/cActionDemo.h"
#include "flow/sAction.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Flag n is bit n of the 64-bit `mDemoFlags`. Code that shifts by a flag number compares it with
// this count first, because shifting a 64-bit value by 64 or more is undefined.
constexpr uint32_t kDemoFlagCount = 64;
// The action request a beginning demo gives the player and the script-driven characters.
constexpr uint8_t kDemoActionKind = 1;
constexpr int16_t kDemoAction = 271;
// Command 17's wait: the talk is neither held nor halted only at a tag.
constexpr uint8_t kTalkWaitMask = cDemoTalk::FLAG_ADVANCE | cDemoTalk::FLAG_HALTED;
// Command 17 masks the talk's flags with `kTalkWaitMask` and compares the result with this value.
// HALTED alone matches and ends the wait; HALTED with ADVANCE, or neither of them, does not match
// and keeps it.
constexpr uint8_t kTalkHaltedOnly = cDemoTalk::FLAG_HALTED;
// Command 25 gives this when there is a demo but its talk has no entries. It differs from the 0
// given when there is no demo or the first entry has no row.
constexpr uint64_t kNoLine = 0xFFFF;

// Takes the number at full 64-bit width, so command 10 can pass a register unnarrowed: 2^32 + 1
// reads as clear instead of being mistaken for flag 1.
bool isDemoFlagSet(const cActionDemo& demo, uint64_t n) {
    return n < kDemoFlagCount && ((demo.mDemoFlags >> n) & 1u) != 0;
}

// A character whose stage event runs its script now.
bool runsStageScript(const tCharacter& character) {
    const cChrStageEvent* stageEvent = character.mStageEvent.get();
    const cEventObject* object = stageEvent ? stageEvent->mpEventObject : nullptr;
    return object && object->mScript && object->mScript->isRunning();
}

// Command 1: a demo begins with the player and every script-driven character stopped in the
// demo action; the player's queued talk of the lowest class is dropped.
void beginDemo(cActionDemo& demo) {
    demo.reset();
    // Assigned, not or-ed, and only after the reset, so a new demo starts with the active flag
    // alone and keeps no bits that command 6 set earlier. This also happens when there is no
    // character system.
    demo.mFlags = cActionDemo::FLAG_ACTIVE;
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;
    if (tCharacter* player = characters->getPlayer()) {
        player->mActionRequest = {kDemoActionKind, kDemoAction};
        cChrSpeak* speak = player->getSpeak();
        // The count is checked before entry 0 is read. Only this first entry's class decides
        // whether `stopAll` is called; the entries behind it are not examined.
        const cChrSpeak::cData* head = speak && speak->getDataCount() != 0 ? speak->getData(0) : nullptr;
        if (head && head->mClass == 0) speak->stopAll();
    }
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (tCharacter* member : characters->getTeam(team).view()) {
            if (member && runsStageScript(*member)) member->mActionRequest = {kDemoActionKind, kDemoAction};
        }
    }
}

// Command 13: the conversation emptied, then the group of the loaded dialogue table started.
void loadConversation(cDemoTalk& talk, const std::string& path, const std::string& name) {
    // Done before any lookup, so each early return below leaves the talk started with no table and
    // no group instead of still running the previous conversation.
    talk.start(nullptr, nullptr);
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    const int32_t handle = files->getHandle(Vx::cPath(path));
    Vx::cFileContents* entry = handle >= 0 ? files->findByHandle(handle) : nullptr;
    const auto* table = entry ? entry->getResource<cResourceCsvTextEx>() : nullptr;
    if (!table) {
        VX_WARNING("tCinema::setupText: Text not loaded. (%s)", path.c_str());
        return;
    }
    const Vx::cResourceCsvText::GROUP_T* group = table->getGroup(name);
    if (!group) {
        VX_WARNING("tCinema::setupText: Group not found. (%s, %s)", path.c_str(), name.c_str());
        return;
    }
    talk.start(table, group);
}

bool isLineVoicePlaying(const cDemoTalk& talk) {
    Vx::sAudio* engine = Vx::sAudio::get();
    if (!engine) return false;
    // Held over the whole scan, so the channel lookups for all entries happen under one lock. The
    // early return inside the loop releases it through the destructor.
    Vx::cScopedLock lock(engine);
    for (const cDemoTalk::ENTRY_T& entry : talk.mEntries) {
        if (entry.mVoiceKey == 0) continue;
        if (engine->findChannel(static_cast<int32_t>(entry.mVoiceKey))) return true;
    }
    return false;
}

// Commands with inline strings only (4, 11, 13, 23, 27, 28).
void stringCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command, cActionDemo* demo) {
    const uint8_t* next = nullptr;
    const char* text = scriptCmd_inlineString(script, ip + 4, next);
    if (!text) return;
    const char* second = nullptr;
    if (command == 13) {
        // `next` is both input and output here: the group name starts where the path ended, and
        // afterwards `next` points past both strings.
        second = scriptCmd_inlineString(script, next, next);
        if (!second) return;
    }
    ip = next;
    if (command == 11) {
        int32_t value = 0;
        if (demo) {
            // Looked up with `find`, so reading a name that was never set gives 0 without adding
            // an entry to the map.
            const auto it = demo->mValues.find(Vx::hashString(text));
            if (it != demo->mValues.end()) value = it->second;
        }
        // Written before the check for a missing demo below, because the command must give its 0
        // in that case too.
        setSigned(record, value);
        return;
    }
    if (!demo) return;
    cDemoTalk* talk = demo->mTalk.get();
    switch (command) {
        case 4:
            demo->finish();
            demo->mName = text;
            return;
        case 13:
            if (talk) loadConversation(*talk, text, second);
            return;
        case 23:
            if (talk) talk->jumpTo(text);
            return;
        case 27: {
            const sCharacter* characters = sCharacter::get();
            // An empty name skips the search. Like a name that matches no character, it sets the
            // focus id to 0, so this command can also clear the look target.
            const tCharacter* found = characters && text[0] != '\0' ? characters->findCharacterNamed(text, false) : nullptr;
            if (talk) talk->mFocusId = found ? found->getId() : 0;
            return;
        }
        case 28: {
            if (!talk) return;
            const uint32_t hash = Vx::hashString(text);
            auto& masks = talk->mSpeakerMasks;
            // Removes only the first mask with this name. Command 29 appends without looking for
            // duplicates, so a name added twice needs this command twice.
            const auto it = std::find_if(masks.begin(), masks.end(),
                                         [hash](const cDemoTalk::SPEAKER_MASK_T& mask) { return mask.mNameHash == hash; });
            if (it != masks.end()) masks.erase(it);
            return;
        }
        default:
            return;
    }
}

}  // namespace

// Each command either moves `ip` past its operands or, for a wait that must hold, sets it to null
// so that the same instruction is polled again. The demo and its talk are checked separately,
// since a demo can exist without a talk.
void scriptCmd_demo(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    sAction* action = sAction::getAction();
    cActionDemo* demo = action ? &action->mDemo : nullptr;
    cDemoTalk* talk = demo ? demo->mTalk.get() : nullptr;
    switch (command) {
        case 0:
        case 1:
            ip += 4;
            if (demo && command == 0) demo->reset();
            if (demo && command == 1) beginDemo(*demo);
            return;
        case 2:
            ip += 4;
            setBoth(record, demo && (demo->mFlags & cActionDemo::FLAG_ACTIVE) ? 1 : 0);
            return;
        case 3:
            if (demo && (demo->mFlags & cActionDemo::FLAG_ACTIVE)) {
                ip = nullptr;
                return;
            }
            ip += 4;
            return;
        case 4:
        case 11:
        case 13:
        case 23:
        case 27:
        case 28:
            stringCommand(script, record, ip, command, demo);
            return;
        case 5:
        case 6:
        case 7: {
            const auto bits = static_cast<uint32_t>(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            // Gives the matching bits themselves, not 0 or 1: flags 6 tested with 4 give 4.
            // Command 19, the talk's counterpart, gives only 0 or 1.
            if (command == 5) setBoth(record, demo ? demo->mFlags & bits : 0);
            if (demo && command == 6) demo->mFlags |= bits;
            if (demo && command == 7) demo->mFlags &= ~bits;
            return;
        }
        case 8: {
            const uint32_t n = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            setBoth(record, demo && isDemoFlagSet(*demo, n) ? 1 : 0);
            return;
        }
        case 9: {
            uint32_t words[2];
            if (!inlineWords(script, ip, words, 2, 1)) return;
            // Four bytes of command head and two 4-byte words. Moved before the range check, so a
            // flag number above 63 is still stepped over.
            ip += 12;
            if (!demo || words[0] >= kDemoFlagCount) return;
            // The one must be 64 bits wide before the shift: flag 40 would not fit a 32-bit
            // integer.
            const uint64_t bit = uint64_t{1} << words[0];
            if (words[1] != 0) {
                demo->mDemoFlags |= bit;
            } else {
                demo->mDemoFlags &= ~bit;
            }
            return;
        }
        case 10: {
            const uint64_t n = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // Reading the register has already moved `ip` on, so a set flag needs no further step
            // and a clear one overwrites `ip` to wait. A number above 63 reads as clear and
            // therefore waits while there is a demo.
            if (demo && !isDemoFlagSet(*demo, n)) ip = nullptr;
            return;
        }
        case 12: {
            const uint64_t v = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            // The string is read from `ip` itself, not `ip + 4`, because the register read has
            // already moved past the head and its operand.
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            ip = next;
            // Keeps the low 32 bits and reads them as signed, so 0xFFFFFFFF is stored as -1. An
            // existing value under the same name hash is overwritten; command 11 reads it back
            // through the same hash.
            if (demo) demo->mValues[Vx::hashString(name)] = static_cast<int32_t>(static_cast<uint32_t>(v));
            return;
        }
        case 14:
            ip += 4;
            setFlag(record, talk && talk->isRunning() ? 1 : 0);
            return;
        case 15:
        case 16:
        case 22:
            ip += 4;
            if (!talk) return;
            if (command == 15) {
                talk->end(false);
                talk->mFocusId = 0;
            }
            if (command == 16) talk->closeTelop();
            if (command == 22) talk->mFlags |= cDemoTalk::FLAG_ADVANCE;
            return;
        case 17:
            // Unlike command 18, this wait also ends when the demo is no longer active or when the
            // talk is halted at a tag, even though the talk is still running.
            if (demo && talk && (demo->mFlags & cActionDemo::FLAG_ACTIVE) && talk->isRunning() &&
                (talk->mFlags & kTalkWaitMask) != kTalkHaltedOnly) {
                ip = nullptr;
                return;
            }
            ip += 4;
            return;
        case 18:
            if (talk && talk->isRunning()) {
                ip = nullptr;
                return;
            }
            ip += 4;
            return;
        case 19:
        case 20:
        case 21: {
            // The talk's flags are one byte, so only the low 8 bits of the register count: 0x104
            // acts as 0x04.
            const auto bits = static_cast<uint8_t>(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            if (command == 19) setFlag(record, talk && (talk->mFlags & bits) != 0 ? 1 : 0);
            if (talk && command == 20) talk->mFlags |= bits;
            // `~` widens the byte to an int, so the cast brings the inverted mask back to 8 bits
            // before it is applied.
            if (talk && command == 21) talk->mFlags &= static_cast<uint8_t>(~bits);
            return;
        }
        case 24: {
            const uint64_t label = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // Same jump as command 23, but the label comes from a register value that is turned
            // into text here instead of from an inline string.
            if (talk) talk->jumpTo(scriptCmd_textAt(script, label));
            return;
        }
        case 25: {
            ip += 4;
            // Starts as the answer for an empty talk and is replaced only if there is an entry.
            // Only the first entry's row is reported, even when several are present.
            uint64_t result = demo ? kNoLine : 0;
            if (talk && !talk->mEntries.empty()) {
                const cDemoTalk::TEXT_ROW_T* row = talk->mEntries.front().mpRow;
                result = row ? static_cast<uint16_t>(row->mRow) : 0;
            }
            setResult(record, result);
            return;
        }
        case 26:
            ip += 4;
            setFlag(record, talk && isLineVoicePlaying(*talk) ? 1 : 0);
            return;
        case 29: {
            const uint64_t mask = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            ip = next;
            // Appended after both operands are read, so a failed name read adds nothing. The mask
            // keeps the low 8 bits of its register.
            if (talk) talk->mSpeakerMasks.push_back({Vx::hashString(name), static_cast<uint8_t>(mask)});
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
