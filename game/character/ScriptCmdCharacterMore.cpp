// Command group 42, commands 64-119: the sound settings of queued voice lines, the input
// component, the look target, the enemy component and the character's animation request.
//
// A character operand is used only while it names one of the manager's characters; a voice
// line only while it is queued in a live character's speech, and a sound-settings handle only
// while such a line holds it. Anything else does nothing and gives 0 where the command has a
// result. Inline arguments are always consumed.
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrDatabase.h"
#include "character/cChrEnemy.h"
#include "character/cChrInput.h"
#include "character/cChrSpeak.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "script/ScriptCmdGroups.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::liveCharacter;

namespace {

// Returned by lookTargetKind when no scripted target is set. Command 94 compares against it
// directly for operand 0, while its other operands test kinds 0 to 4, so the two tests cannot be
// confused.
constexpr uint8_t kNoTargetKind = 255;

// The queued line a handle names, while a live character's speech holds it.
cChrSpeak::cData* liveLine(uint64_t handle) {
    // The pointer is only compared with queued addresses here, not read through, so a handle whose
    // line has left its queue ends as null.
    const auto* line = pointerOf<const cChrSpeak::cData>(handle);
    if (!line) return nullptr;
    const tCharacter* holder = chrScript::findHolder([line](const tCharacter& c) {
        const cChrSpeak* speak = c.getSpeak();
        if (!speak) return false;
        for (size_t i = 0; i < speak->getDataCount(); ++i) {
            // Lines match by address, not by content. Two queued lines with equal content still
            // count as different lines.
            if (speak->getData(i) == line) return true;
        }
        return false;
    });
    // The queue hands its lines out read-only; the script owns the settings it edits.
    return holder ? const_cast<cChrSpeak::cData*>(line) : nullptr;
}

// The sound settings a handle names, while a queued line of a live character holds them.
cChrSpeak::cVoiceSettings* liveSettings(uint64_t handle) {
    const auto* settings = pointerOf<const cChrSpeak::cVoiceSettings>(handle);
    // Null is refused before the search because a queued line without settings holds a null
    // pointer, which would otherwise match a zero handle.
    if (!settings) return nullptr;
    const tCharacter* holder = chrScript::findHolder([settings](const tCharacter& c) {
        const cChrSpeak* speak = c.getSpeak();
        if (!speak) return false;
        for (size_t i = 0; i < speak->getDataCount(); ++i) {
            const cChrSpeak::cData* line = speak->getData(i);
            if (line && line->mpSettings.get() == settings) return true;
        }
        return false;
    });
    return holder ? const_cast<cChrSpeak::cVoiceSettings*>(settings) : nullptr;
}

// Command 64: the line's settings, made once with the speaker's database decay distance.
uint64_t lineSettings(cChrSpeak::cData& line, const tCharacter& chr) {
    // A second call on the same line skips this block and returns the existing object, so edits
    // made through commands 65-69 are kept.
    if (!line.mpSettings) {
        auto settings = std::make_unique<cChrSpeak::cVoiceSettings>();
        // The speaker's database comes first and its speech settings second. With neither, the
        // distance keeps the value a new cVoiceSettings starts with.
        if (chr.mDatabase)
            settings->mDecayDistance = chr.mDatabase->mVoiceDecayDistance;
        else if (chr.getSpeak())
            settings->mDecayDistance = chr.getSpeak()->mSettings.mDecayDistance;
        // The line becomes the owner, so the handle stays valid only while the line keeps these
        // settings. The address must be taken from the line afterwards, since the move leaves the
        // local pointer empty.
        line.mpSettings = std::move(settings);
    }
    return addressOf(line.mpSettings.get());
}

// The kind code of the character's scripted look target; 255 without one.
uint8_t lookTargetKind(const tCharacter& chr) {
    const cChrTarget* target = chr.mTarget.get();
    // A character without a target component and one whose component has no scripted target both
    // give 255.
    return target && target->mScriptTarget ? target->mScriptTarget->getKind() : kNoTargetKind;
}

void setLookTarget(tCharacter& chr, std::unique_ptr<cChrTarget::iTarget> target) {
    // A null target removes the scripted one. Without a target component the new object is not
    // moved on and is destroyed with the parameter.
    if (chr.mTarget) chr.mTarget->setScriptTarget(std::move(target));
}

// Command 89: the start and end pairs; the easing runs only when they differ.
std::unique_ptr<cChrTarget::iTarget> easedAngles(const uint32_t* words) {
    // Words 0 and 2 keep only their low byte. Word 1 is an integer converted by value, so 30
    // becomes 30.0f, while words 3 to 7 are reinterpreted as float bits, so 0x3F800000 becomes
    // 1.0f.
    auto target = std::make_unique<cChrTarget::cTargetAngleEasing>();
    const Vx::Vec2 from(std::bit_cast<float>(words[4]), std::bit_cast<float>(words[5]));
    const Vx::Vec2 to(std::bit_cast<float>(words[6]), std::bit_cast<float>(words[7]));
    target->mAngles.play(static_cast<uint8_t>(words[0]), static_cast<float>(words[1]), static_cast<uint8_t>(words[2]),
                         std::bit_cast<float>(words[3]), from, to, false);
    return target;
}

// Command 95: whether the stage stands between the character's centre and its look point.
bool sightBlocked(const tCharacter& chr) {
    const cChrTarget* target = chr.mTarget.get();
    // No target component, no target or no current stage all count as an unblocked view.
    if (!target || target->isNone()) return false;
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (!stage) return false;
    const Vx::Vec3 to = target->getTargetPoint();
    tBg::RAY_RESULT_T hit;
    if (!stage->castRayBetween(chr.mCenter, to, hit)) return false;
    // A hit beyond the look point does not block the view. With the point 5 units away, a hit at 3
    // or exactly 5 blocks it and a hit at 7 does not.
    return Vx::Vec3::length(to - chr.mCenter) >= hit.mDistance;
}

// Command 75: the event object a handle names, while the event registry lists it.
const cEventObject* liveEvent(uint64_t handle) {
    const auto* object = pointerOf<const cEventObject>(handle);
    sEvent* events = sEvent::get();
    if (!object || !events) return nullptr;
    // The registry is locked before its list is searched. The handle is compared by address only,
    // so nothing is read through it until it is found listed.
    Vx::cScopedLock lock(*events);
    const bool listed = std::find(events->mObjects.begin(), events->mObjects.end(), object) != events->mObjects.end();
    return listed ? object : nullptr;
}

// Command 75: a scroll-limit stage object pushes the character through injected input 2.
void pushBySideObject(tCharacter& chr, uint64_t eventHandle) {
    const cEventObject* object = liveEvent(eventHandle);
    if (!object || !chr.mInput || object->mOwnerKind != cEventObject::OWNER_BG) return;
    // The owner kind is tested before the cast. A stage owner that is not an iBgObject makes the
    // dynamic_cast give null, and no input is injected.
    const auto* owner = dynamic_cast<const iBgObject*>(object->mOwner);
    if (owner) chr.mInput->injectSideInput(object->mOwnerKind, owner->mAttribute);
}

// Command 102: the direction component carries the enemy to its home point, slowing to a stop.
void moveHome(tCharacter& chr, uint32_t frames) {
    if (!chr.mEnemy) return;
    // The start has z 0, so the displacement takes the home point's own z. Clearing y before the
    // length is measured keeps height out of the distance: from (2, 5, 1) to a home of (5, 9, 0)
    // gives (3, 0, 0) and length 3, where keeping y would give 5.
    const Vx::Vec3 from(chr.getPosition().x, chr.getPosition().y, 0.0f);
    Vx::Vec3 displacement = chr.mEnemy->mEntryTarget - from;
    displacement.y = 0.0f;
    chr.mVelocity4.setupMove(displacement, Vx::Vec3::length(displacement), static_cast<float>(frames), true);
}

// Commands with a character only.
void characterOnly(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // The operand is read before the character is looked up, so ip moves on even when the handle
    // names nobody. A fault returns before any result is written.
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    tCharacter* chr = liveCharacter(handle);
    switch (command) {
        case 70:
            setFlag(record, chr && chr->isInBattle() ? 1 : 0);
            return;
        case 72:
            if (chr && chr->mInput) setFloat(record, chr->mInput->mStrength);
            else setResult(record, 0);
            return;
        case 74:
            setFlag(record, chr && chr->mInput && chr->mInput->isFree() ? 1 : 0);
            return;
        case 77: {
            tCharacter* named = chr && chr->mTarget ? chr->mTarget->getCharacter() : nullptr;
            // handleOf receives null when the character, its target component or the named
            // character is missing, so it has to accept null.
            setBoth(record, chrScript::handleOf(named));
            return;
        }
        case 81:
            if (chr && chr->mTarget) setFloat(record, chr->mTarget->mDistance);
            else setResult(record, 0);
            return;
        case 82:
            // This removes the scripted target, after which lookTargetKind gives 255. Command 83
            // installs a cTargetDisable object instead, so lookTargetKind then asks that object
            // for its kind.
            if (chr) setLookTarget(*chr, nullptr);
            return;
        case 83:
            if (chr) setLookTarget(*chr, std::make_unique<cChrTarget::cTargetDisable>());
            return;
        case 95:
            setFlag(record, chr && sightBlocked(*chr) ? 1 : 0);
            return;
        case 100:
            setResult(record, chr && chr->mEnemy ? chr->mEnemy->mFlags2 : 0);
            return;
        case 101:
            if (chr && chr->mEnemy) chr->mEnemy->startEntry();
            return;
        case 105:
            setResult(record, chr ? chr->getMoveState() : 0);
            return;
        case 107:
            if (chr) chr->mAnmPlay = chrMove_initAnimationRequest();
            // This starts a fresh animation request. Commands 108-118 fill it in field by field,
            // and nothing is applied until command 119.
            return;
        case 119:
            if (!chr) {
                setFlag(record, 0);
                return;
            }
            setFlag(record, chrMove_applyAnimationRequest(chr->mAnmPlay, *chr) ? 1 : 0);
            // The request is reset whether or not it was applied, so a refused one is not tried
            // again by the next command 119. A script has to set its fields again first.
            chr->mAnmPlay = chrMove_initAnimationRequest();
            return;
        default:
            return;
    }
}

// Commands with a character and one integer operand.
void characterValue(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    uint64_t handle = 0, raw = 0;
    script->getRegisterRefU(record, ip, handle, raw);
    if (script->hasFault()) return;
    // Integer operands are 32-bit values: an immediate -1 reads as 0xFFFFFFFF.
    const int64_t value = static_cast<int32_t>(raw);
    // The same operand is kept in three widths. For 0xFFFFFFFF, value is -1 for comparisons and
    // bits is 4294967295 for masks, while raw keeps all 64 bits.
    const auto bits = static_cast<uint32_t>(raw);
    tCharacter* chr = liveCharacter(handle);
    // Both pointers are null when the character is missing, so the cases below test just the
    // component they use.
    cChrTarget* target = chr ? chr->mTarget.get() : nullptr;
    cChrEnemy* enemy = chr ? chr->mEnemy.get() : nullptr;
    switch (command) {
        case 71:
            if (chr && chr->mInput) chr->mInput->setEnabled(value != 0);
            return;
        case 73:
            if (chr && chr->mInput) chr->mInput->setObeyBlocking(value != 0);
            return;
        case 75:
            // Here the second operand is an event object handle, so raw is passed whole. The
            // 32-bit forms would cut off the upper half of an address.
            if (chr) pushBySideObject(*chr, raw);
            return;
        case 78:
            // The overlapping bits themselves are passed on, not 1: flags 6 with mask 3 give 2.
            setFlag(record, target ? target->mFlag & bits : 0);
            return;
        case 79:
            if (target) target->setFlags(bits);
            return;
        case 80:
            if (target) target->clearFlags(bits);
            return;
        case 94: {
            if (!chr) {
                setFlag(record, 0);
                return;
            }
            // Operand 0 asks whether there is no scripted target, and 1 to 5 ask for kinds 0 to 4,
            // so 3 tests for kind 2. For a live character, any other operand leaves the flag as it
            // was.
            const uint8_t kind = lookTargetKind(*chr);
            if (value == 0) setFlag(record, kind == kNoTargetKind ? 1 : 0);
            else if (value >= 1 && value <= 5) setFlag(record, kind == value - 1 ? 1 : 0);
            return;
        }
        case 97:
            setFlag(record, enemy ? enemy->mFlags & bits : 0);
            return;
        case 98:
            if (enemy) enemy->mFlags = static_cast<uint8_t>(enemy->mFlags | bits);
            return;
        case 99:
            // Only the low byte of the mask counts, as mFlags is one byte wide. Clearing 0x105
            // from 0x0F removes 0x05 and leaves 0x0A.
            if (enemy) enemy->mFlags = static_cast<uint8_t>(enemy->mFlags & ~(bits & 0xFFu));
            return;
        case 104:
            if (enemy) enemy->setBossGauge(static_cast<uint8_t>(bits));
            return;
        case 106:
            // The override is one byte, so an operand of -1 is stored as 255 and 256 as 0.
            if (chr) chr->mMoveStateOverride = static_cast<uint8_t>(bits);
            return;
        default:
            break;
    }
    // The commands handled above have already returned, so only the request fields remain. All of
    // them need a character, which lets the reference below bind without further tests.
    if (!chr) return;
    CHR_ANM_REQUEST_T& request = chr->mAnmPlay;
    switch (command) {
        // Only bit 0 (loop) of the flags has a meaning; the record keeps their low byte.
        case 108:
            request.mLoop = static_cast<uint8_t>(bits);
            return;
        case 109:
            // Command 109 adds bits to those already set and 110 removes them, whereas 108
            // replaces the whole byte.
            request.mLoop = static_cast<uint8_t>(request.mLoop | bits);
            return;
        case 110:
            request.mLoop = static_cast<uint8_t>(request.mLoop & ~bits);
            return;
        case 111:
            // The operand is stored as a ready-made key. Command 112 writes the same field from a
            // hashed name, so the later of the two wins; 116 and 117 share mNextKey in the same
            // way.
            request.mKey = bits;
            return;
        case 114:
            request.mBlend = static_cast<uint8_t>(bits);
            return;
        case 116:
            request.mNextKey = bits;
            return;
        case 118:
            request.mNextBlend = static_cast<uint8_t>(bits);
            return;
        default:
            return;
    }
}

// Commands with a character and one float operand.
void characterFloat(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    float value = 0.0f;
    tCharacter* chr = chrScript::characterAndFloat(script, record, ip, value);
    // The helper has already read both operands by this point, so a missing character only skips
    // the store.
    if (!chr) return;
    if (command == 113) chr->mAnmPlay.mStartTime = value;
    if (command == 115) chr->mAnmPlay.mSpeed = value;
}

// Commands with a character and an inline string.
void characterString(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    const uint8_t* next = nullptr;
    const char* text = scriptCmd_inlineString(script, ip, next);
    // Without a readable string ip stays where the string begins, and no flag or field is changed.
    if (!text) return;
    // ip moves past the text before the character is used. Otherwise a missing character would
    // leave the string's bytes to be read as the next command.
    ip = next;
    tCharacter* chr = liveCharacter(handle);
    const uint32_t hash = Vx::hashString(text);
    switch (command) {
        case 84:
            if (chr) setLookTarget(*chr, std::make_unique<cChrTarget::cTargetCharacter>(hash));
            return;
        case 103:
            // Tags are compared by hash only, so the name must be spelled exactly as it was when
            // the enemy's hash was made. A character without an enemy component gives 0.
            setFlag(record, chr && chr->mEnemy && chr->mEnemy->mTagHash == hash ? 1 : 0);
            return;
        case 112:
            if (chr) chr->mAnmPlay.mKey = hash;
            return;
        case 117:
            if (chr) chr->mAnmPlay.mNextKey = hash;
            return;
        default:
            return;
    }
}

// Commands 64-69: a voice line and the sound settings of one.
void voiceSettings(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    if (command == 64) {
        uint64_t lineHandle = 0, chrHandle = 0;
        script->getRegisterRefU(record, ip, lineHandle, chrHandle);
        if (script->hasFault()) return;
        cChrSpeak::cData* line = liveLine(lineHandle);
        const tCharacter* chr = liveCharacter(chrHandle);
        // The character only supplies the starting decay distance. It is not compared with the one
        // whose speech holds the line.
        setBoth(record, line && chr ? lineSettings(*line, *chr) : 0);
        return;
    }
    chrScript::OPERANDS_T ops;
    const bool pair = command == 66 || command == 68;
    // The format has one letter per operand: u for the settings handle, f for each float. Commands
    // 66 and 68 take two floats, the others one.
    if (!chrScript::readOperands(script, record, ip, pair ? "uff" : "uf", ops)) return;
    cChrSpeak::cVoiceSettings* settings = liveSettings(ops.mValue[0]);
    if (!settings) return;
    const auto a = static_cast<float>(ops.floatAt(1));
    // The one-float commands use the same number for both ends of the range. Command 65 with 0.8
    // stores 0.8 to 0.8, while 66 with 0.5 and 1.0 stores 0.5 to 1.0.
    const auto b = pair ? static_cast<float>(ops.floatAt(2)) : a;
    if (command == 65 || command == 66) settings->mVolume = Vx::cRangeValue<float>(a, b);
    if (command == 67 || command == 68) settings->mPitch = Vx::cRangeValue<float>(a, b);
    if (command == 69) settings->mDecayDistance = a;
}

// Commands 86 and 93: a point of three inline floats; 88 a pair of two.
bool inlinePoint(tScript* script, const uint8_t*& ip, uint32_t n, uint32_t* words) {
    // Reading the words does not move ip, so it is advanced here by four bytes a word: 12 for
    // three words, 32 for the eight of command 89. On failure ip stays put.
    if (!inlineWords(script, ip, words, n)) return false;
    ip += size_t{n} * 4;
    return true;
}

}  // namespace

void scriptCmd_characterActionMore(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The command number must be taken before any operand is read, because the readers move ip and
    // ip[1] would then be a different byte.
    const uint8_t command = ip[1];
    switch (command) {
        case 64:
        case 65:
        case 66:
        case 67:
        case 68:
        case 69:
            voiceSettings(script, record, ip, command);
            return;
        case 70:
        case 72:
        case 74:
        case 77:
        case 81:
        case 82:
        case 83:
        case 95:
        case 100:
        case 101:
        case 105:
        case 107:
        case 119:
            // Commands are grouped by operand layout, and each helper reads its own operands. A
            // new command needs a case both here and in the helper's switch; with only this one,
            // its operands are consumed and nothing else happens.
            characterOnly(script, record, ip, command);
            return;
        case 71:
        case 73:
        case 75:
        case 78:
        case 79:
        case 80:
        case 94:
        case 97:
        case 98:
        case 99:
        case 104:
        case 106:
        case 108:
        case 109:
        case 110:
        case 111:
        case 114:
        case 116:
        case 118:
            characterValue(script, record, ip, command);
            return;
        case 113:
        case 115:
            characterFloat(script, record, ip, command);
            return;
        case 84:
        case 103:
        case 112:
        case 117:
            characterString(script, record, ip, command);
            return;
        case 76: {
            chrScript::OPERANDS_T ops;
            if (!chrScript::readOperands(script, record, ip, "uuu", ops)) return;
            tCharacter* chr = liveCharacter(ops.mValue[0]);
            const uint64_t slot = ops.mValue[1];
            // The slot is checked as an unsigned 64-bit value before it serves as an array index
            // and a shift count, so a negative operand fails the test too.
            if (!chr || !chr->mInput || slot >= cChrInput::kSlotCount) return;
            cChrInput::SLOT_T& injected = chr->mInput->mSlots[slot];
            // Buttons add up until the slot is read: injecting 1 and then 4 leaves 5.
            injected.mButtons |= static_cast<uint32_t>(ops.mValue[2]);
            injected.mbActive = 1;
            // The next read clears what it took.
            chr->mInput->mSlotsSet |= static_cast<uint8_t>(1u << slot);
            return;
        }
        case 85: {
            uint64_t handle = 0, text = 0;
            script->getRegisterRefU(record, ip, handle, text);
            if (script->hasFault()) return;
            if (tCharacter* chr = liveCharacter(handle)) {
                // The name is reached through an address operand, not stored inline, so there is
                // no text for ip to skip. It is looked up only for a live character.
                const std::string name = scriptCmd_textAt(script, text);
                setLookTarget(*chr, std::make_unique<cChrTarget::cTargetCharacter>(Vx::hashString(name)));
            }
            return;
        }
        case 86:
        case 88: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // The array has room for the three words of command 86. Command 88 fills and reads
            // just the first two.
            uint32_t words[3];
            if (!inlinePoint(script, ip, command == 86 ? 3 : 2, words)) return;
            tCharacter* chr = liveCharacter(handle);
            if (!chr) return;
            if (command == 86) {
                setLookTarget(*chr, std::make_unique<cChrTarget::cTargetPosition>(vec3Of(words)));
            } else {
                const Vx::Vec2 angles(std::bit_cast<float>(words[0]), std::bit_cast<float>(words[1]));
                setLookTarget(*chr, std::make_unique<cChrTarget::cTargetAngle>(angles));
            }
            return;
        }
        case 87: {
            uint64_t handle = 0, at = 0;
            if (!chrScript::handleAndAddress(script, record, ip, handle, at)) return;
            const Vx::Vec3 point = script->getVec3Operand(at);
            if (tCharacter* chr = liveCharacter(handle))
                setLookTarget(*chr, std::make_unique<cChrTarget::cTargetPosition>(point));
            return;
        }
        case 89: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint32_t words[8];
            if (!inlinePoint(script, ip, 8, words)) return;
            // All eight words are consumed before this test, so a missing character does not upset
            // the commands that follow.
            if (tCharacter* chr = liveCharacter(handle)) setLookTarget(*chr, easedAngles(words));
            return;
        }
        case 90:
        case 91:
            // These commands have no operands, so nothing else moves ip past the four-byte command
            // word.
            ip += 4;
            chrScript::forEachCharacter([command](tCharacter& c) {
                if (command == 90) setLookTarget(c, nullptr);
                else setLookTarget(c, std::make_unique<cChrTarget::cTargetDisable>());
            });
            return;
        case 92: {
            const uint8_t* next = nullptr;
            // With no register operand to read, the name starts right after the four-byte command
            // word. ip itself moves only once the text has been read.
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            ip = next;
            const uint32_t hash = Vx::hashString(name);
            // The name is hashed once, but each character gets its own target object, since a
            // unique_ptr has a single owner.
            chrScript::forEachCharacter(
                [hash](tCharacter& c) { setLookTarget(c, std::make_unique<cChrTarget::cTargetCharacter>(hash)); });
            return;
        }
        case 93: {
            uint32_t words[3];
            // The final 1 skips the command word, counted in words. The 16 bytes added below are
            // that word plus three floats.
            if (!inlineWords(script, ip, words, 3, 1)) return;
            ip += 16;
            const Vx::Vec3 point = vec3Of(words);
            chrScript::forEachCharacter(
                [&point](tCharacter& c) { setLookTarget(c, std::make_unique<cChrTarget::cTargetPosition>(point)); });
            return;
        }
        case 96: {
            uint64_t handle = 0, otherHandle = 0;
            script->getRegisterRefU(record, ip, handle, otherHandle);
            if (script->hasFault()) return;
            uint32_t words[3];
            if (!inlineWords(script, ip, words, 3)) return;
            const uint8_t* next = nullptr;
            // inlineWords leaves ip at the first float, so the joint name is found 12 bytes on.
            // Setting ip to next then passes the floats and the name together.
            const char* joint = scriptCmd_inlineString(script, ip + 12, next);
            if (!joint) return;
            ip = next;
            const tCharacter* chr = liveCharacter(handle);
            const tCharacter* other = liveCharacter(otherHandle);
            if (!chr || !other) {
                setResult(record, 0);
                return;
            }
            // The inline point is an offset in the joint's own space. The joint matrix carries it
            // along with the animated body before it is compared with the other character's
            // position.
            const Vx::Vec3 own = Vx::Vec3::transform(vec3Of(words), chr->getJointMatrix(joint));
            setResult(record, chr->getRelationFlags(own, other->getPosition()));
            return;
        }
        case 102: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint32_t frames = script->readInlineWord(ip, 0);
            // Reading the frame count can fault as well, so it is checked before ip moves and
            // before the count is used.
            if (script->hasFault()) return;
            ip += 4;
            if (tCharacter* chr = liveCharacter(handle)) moveHome(*chr, frames);
            return;
        }
        default:
            // Any command number without a case above ends here, with ip still at the command
            // itself.
            script->undefinedCommand(ip);
            return;
    }
}
