// Command group 42, commands 0-63: actions and action requests, queued animations, the answer
// word and name slots a character's script shares with its message handler, waits on the
// character's state, timers, named values, foot effects, attached effects, loop sounds and
// speech. Commands from 64 on go to scriptCmd_characterActionMore.
//
// A character operand is used only while it names one of the manager's characters; any other
// value does nothing and gives 0 where the command has a result. Inline arguments are always
// consumed.
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "audio/cAudioChannel.h"
#include "character/ChrScriptState.h"
#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrDamage.h"
#include "character/cChrLand.h"
#include "character/cChrSound.h"
#include "character/cChrSpeak.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "math/ScalarMath.h"
#include "model/cAnimation.h"
#include "stage/iBgObject.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdVariables.h"
#include "script/tScriptCmd.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::liveCharacter;

namespace {

// Lengths, speeds and frame counts below this count as zero, which keeps the divisions below away
// from a zero divisor.
constexpr float kEpsilon = 1e-5f;
// Indices 0 to 3 are the stiff times and 4 is the script time, so a change here has to go with the
// mapping in timer.
constexpr uint32_t kTimerCount = 5;
// Slot 0 lives in the character itself and slots 1 to 3 in its script state, as nameSlot maps
// them.
constexpr uint32_t kNameSlotCount = 4;
// Bounds the table scan in jumpByName when no zero name ends it.
constexpr uint32_t kMaxJumpEntries = 255;
// The highest voice number accepted, inclusive. Commands 54, 56 and 62 check against it before the
// number is narrowed to 16 bits.
constexpr int64_t kMaxVoice = 1397;
constexpr uint8_t kVoiceRowCount = 10;

// An empty text gives 0 without being hashed, so an attached effect stored without a key carries
// the plain value 0.
uint32_t hashOrNone(const char* text) { return *text ? Vx::hashString(text) : 0u; }

// The character's name slot i, or null from 4 on. Slot 2, for example, is mNameSlots[1]. The index
// is tested at its full 64 bits, so a large operand cannot wrap into a valid slot.
uint32_t* nameSlot(tCharacter& chr, uint64_t i) {
    if (i >= kNameSlotCount) return nullptr;
    return i == 0 ? &chr.mRequestName : &chr.mScriptState.mNameSlots[i - 1];
}

// The character's timer i, or null from 5 on. Index 4 reaches the value command 25 sets, which
// lets commands 16 and 24 use it like a stiff time.
float* timer(tCharacter& chr, uint64_t i) {
    if (i >= kTimerCount) return nullptr;
    return i < 4 ? &chr.mStiffTime[i] : &chr.mScriptTime;
}

// Command 15: the entries of the jump table behind the operands; the matching entry's target,
// else behind the last entry read.
void jumpByName(tScript* script, const uint8_t*& ip, const tCharacter* chr, uint32_t slot) {
    // The names in the table are offsets from the start of the script image, so the base has to be
    // added before a text can be read.
    const uint64_t base = script->getRecord(0)[tScript::SREG_IMAGE];
    uint32_t entry = 0;
    for (; entry < kMaxJumpEntries; ++entry) {
        // An entry is two words, the name offset and then the jump target. ip itself stays at the
        // table's start during the scan, because both the reads and the final step count from
        // there.
        const uint32_t name = script->readInlineWord(ip, entry * 2);
        const uint32_t target = script->readInlineWord(ip, entry * 2 + 1);
        if (script->hasFault()) return;
        // A zero name ends the table. It is counted as an entry so that the step after the loop
        // also passes it: two names and the end mark give 3 entries, or 24 bytes.
        if (name == 0) {
            ++entry;
            break;
        }
        // Without a character nothing can match, but the scan goes on to find where the table
        // ends; otherwise execution would continue inside the table.
        if (!chr) continue;
        const uint64_t at = base + name;
        // An offset that points outside the image is treated as a name that does not match.
        const char* text = script->isInImage(at, 1) ? script->getText(at) : nullptr;
        if (text && Vx::hashString(text) == slot) {
            ip = script->getJumpTarget(nullptr, static_cast<int32_t>(target));
            return;
        }
    }
    ip += size_t{entry} * 8;
}

// Command 16: the main animation sped up so that what is left of it ends with the timer.
void fitAnimation(tCharacter& chr, float time) {
    if (!chr.mModel) return;
    Vx::cAnimation* player = chr.getAnimationTrack(0, false);
    if (!player || !player->hasAnimation()) return;
    const float left = player->getLength() - player->mFrame;
    // The speed is set only when the animation would end before the timer, so the ratio is below
    // 1: 10 frames left with 20 on the timer give 0.5. An animation with as much or more left
    // keeps its speed.
    if (left >= kEpsilon && left < time && std::fabs(time) >= kEpsilon) player->setSpeed(left / time);
}

// Commands 17 and 18: whether the thread may test the condition this frame.
bool claimWait(tScript* script, const uint64_t* record, tCharacter& chr, const uint8_t* at) {
    // Stays -1 when the script has fewer than two records or the thread's number is 0; any other
    // thread passes its own number. The operand address goes along with it, so the character is
    // told both which thread waits and at which instruction.
    int32_t index = -1;
    if (script->getRecordCount() >= 2) {
        const uint32_t number = script->getThreadNumber(record);
        if (number != 0) index = static_cast<int32_t>(number);
    }
    return chr.checkScriptWait(index, at);
}

// A character without a second velocity entry counts as not floating.
bool isFloating(const tCharacter& chr) {
    const cChrVelocity* gravity = chr.mVelocities[1];
    return gravity && gravity->mSpeed >= kEpsilon;
}

// Command 30: the action a buffered request starts now, or -1 having buffered it.
int64_t bufferedAction(tCharacter& chr, int64_t n, uint32_t enable) {
    // The action may start at once only if the script enables it and the character is not
    // floating, by its state flag or by its gravity speed.
    bool now = enable != 0 && !(chr.getFlagWord(2) & tCharacter::STATE_FLAG_FLOAT) && !isFloating(chr);
    // The ground that lets crashed characters through does not hold a crashed character.
    if (now && chr.mGroundBgObject && (chr.mGroundBgObject->mAttribute & iBgObject::ATTR_THROUGH_CRASHER) &&
        (chr.getFlagWord(1) & tCharacter::ACT_FLAG_DAMAGE) && (chr.getFlagWord(4) & tCharacter::EX_FLAG_CANCEL))
        now = false;
    // A held request is stored as given, including the negative values -1 to -3, which are
    // translated only on the direct path below. A later request overwrites the stored one.
    if (!now) {
        chr.mScriptAction = static_cast<int16_t>(n);
        return -1;
    }
    // On the direct path -1 stands for action 13, while -2 and -3 start nothing. Those two return
    // the same -1 as a buffered request, but leave mScriptAction untouched.
    if (n == -1) return 13;
    if (n == -2 || n == -3) return -1;
    return n;
}

// Command 23: the direction bits as a world direction through the current camera.
Vx::Vec3 directionOfBits(uint64_t bits) {
    // Bits 1 and 2 are opposite directions along x, 4 and 8 along y, so a pair set together
    // cancels out.
    float x = 0.0f, y = 0.0f;
    if (bits & 1u) x += 1.0f;
    if (bits & 2u) x -= 1.0f;
    if (bits & 4u) y -= 1.0f;
    if (bits & 8u) y += 1.0f;
    // Without a direction bit the result is the zero vector, and the camera is not consulted.
    if (!(bits & 0xFu)) return {};
    // Diagonals are scaled back to length 1: bits 5 give x 1 and y -1, which become about 0.707
    // and -0.707. For cancelled pairs such as bits 3 the length is 0 and the division is skipped.
    const float length = std::sqrt(x * x + y * y);
    if (length >= kEpsilon) {
        x /= length;
        y /= length;
    }
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::Matrix* view = cameras ? cameras->getCurrentTransform() : nullptr;
    if (!view) return {};
    // Combines the first two rows of the camera transform, with y negated, so bit 4 adds the
    // second row and bit 8 subtracts it. Bits 5 thus give 0.707 of each of the two rows.
    Vx::Vec3 world = Vx::Vec3(view->r0.x, view->r0.y, view->r0.z) * x + Vx::Vec3(view->r1.x, view->r1.y, view->r1.z) * -y;
    const float worldLength = Vx::Vec3::length(world);
    // Normalised again because the rows may carry a scale. A zero sum stays zero, so callers get
    // either a unit vector or no direction at all.
    if (worldLength >= kEpsilon) world = world * (1.0f / worldLength);
    return world;
}


// Command 39: whether the character may be interrupted by a talk now.
bool canTalkNow(const tCharacter& chr) {
    if (!(chr.getFlagWord(2) & tCharacter::STATE_FLAG_DEFAULT) || (chr.getFlagWord(1) & (1u << 3))) return false;
    const sAction* action = sAction::getAction();
    // With no current action there is no scene to forbid the talk, so the answer is yes; otherwise
    // either of the two scene flags forbids it.
    return !action || !(action->mScene.mSceneFlags & (0x2u | 0x80000u));
}

// Command 44: the foot-effect direction from the yaw plus the angle, tilted up by the tilt.
Vx::Vec3 footDirection(const tCharacter& chr, float angle, float tilt) {
    // Both angles are in degrees and the angle is relative to the character's own yaw. With a yaw
    // sum of 0 and no tilt the result is (0, 0, -1); a sum of 90 gives (-1, 0, 0).
    const float yaw = (chr.mAngle.y + angle) * Vx::kDegToRad;
    const float pitch = tilt * Vx::kDegToRad;
    const Vx::Vec3 flat(-std::sin(yaw), 0.0f, -std::cos(yaw));
    // The flat part shrinks by the cosine as the height grows by the sine, which keeps the length
    // at 1. A tilt of 90 points straight up whatever the yaw.
    return flat * std::cos(pitch) + Vx::Vec3(0.0f, std::sin(pitch), 0.0f);
}

// A line queued in the character's speech queue; its handle, or 0.
uint64_t queueLine(cChrSpeak& speak, std::unique_ptr<cChrSpeak::cData> line) {
    // The pointer is taken before the move, which can leave line empty. It serves only as a handle
    // for the script; ownership goes to the queue.
    cChrSpeak::cData* queued = line.get();
    speak.addData(std::move(line));
    return addressOf(queued);
}

// Queues one voice line and gives its handle, or 0 if there is no speech object or it refuses the
// priority class. The refusal is tested before anything is allocated. The callers that leave
// common false have already checked the voice against kMaxVoice.
uint64_t requestLine(cChrSpeak* speak, uint8_t priorityClass, int64_t voice, bool common) {
    if (!speak || !speak->canRequest(priorityClass)) return 0;
    auto line = std::make_unique<cChrSpeak::cData>(priorityClass, static_cast<int16_t>(voice));
    if (common) line->setFlags(cChrSpeak::cData::DATA_FLAG_COMMON_VOICE);
    return queueLine(*speak, std::move(line));
}

// Command 55: a random voice of the database row.
uint64_t requestRow(tCharacter& chr, uint32_t row) {
    // The row is checked before it is narrowed to 8 bits; otherwise row 256 would wrap to row 0.
    if (!chr.mSpeak || row >= kVoiceRowCount) return 0;
    return addressOf(chr.mSpeak->requestVoice(static_cast<uint8_t>(row)));
}

// Commands 56 and 58: the voice list behind the instruction, ended by a negative word; ip goes
// behind it. The voice picked, or -1 when the list is empty.
bool readVoiceList(tScript* script, const uint8_t*& ip, uint32_t first, int64_t& voice) {
    // The first pass only counts the entries, starting behind the words that precede the list.
    uint32_t count = 0;
    for (;; ++count) {
        const auto word = static_cast<int32_t>(script->readInlineWord(ip, first + count));
        if (script->hasFault()) return false;
        if (word < 0) break;
    }
    voice = -1;
    if (count > 0) {
        // A list with one entry uses it directly without drawing a random number. The clamp in the
        // next line keeps the pick inside the list whatever the draw returns.
        const uint32_t pick = count > 1 ? static_cast<uint32_t>(Vx::randomInt(0, static_cast<int32_t>(count) - 1)) : 0;
        voice = static_cast<int32_t>(script->readInlineWord(ip, first + std::min(pick, count - 1)));
    }
    // Steps over the leading words, the entries and the end mark. With one leading word and the
    // voices 12 and 40, that is 1 + 2 + 1 words, or 16 bytes. It happens even for an empty list,
    // but not after a fault.
    ip += size_t{first + count + 1} * 4;
    return true;
}

// Command 52: a loop sound of the character; the channel serial, or 0.
uint64_t playSound(tCharacter& chr, uint32_t sound, uint32_t tag, uint32_t flags, uint32_t mode) {
    // Indexed by the mode operand: 0 sets no option, 1 allows the same sound again, and 2 also
    // keeps it across actions. A mode above 2 is refused before the lookup.
    static constexpr uint8_t kOptions[3] = {0, cChrSound::OPTION_ALLOW_SAME,
                                            cChrSound::OPTION_ALLOW_SAME | cChrSound::OPTION_KEEP_ON_ACTION};
    if (mode > 2 || !chr.mSound) return 0;
    const cChrSound::cLoopSound* loop =
        chr.mSound->playLoop(chr, static_cast<uint8_t>(tag), static_cast<uint16_t>(sound), flags, kOptions[mode]);
    // The channel goes through a signed 64-bit value, so a negative one would reach the script
    // sign-extended.
    return loop ? static_cast<uint64_t>(static_cast<int64_t>(loop->mChannel)) : 0;
}

// Commands with a character only.
void characterOnly(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // The operand is read before the character is looked up, so ip moves on even when the handle
    // names no character.
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    tCharacter* chr = liveCharacter(handle);
    switch (command) {
        case 0:
            // The cast gives null when the script is not a tScriptCmd, and that null is passed on
            // to the request.
            setBoth(record, chr && chr->applyActionRequest(dynamic_cast<tScriptCmd*>(script)) ? 1 : 0);
            return;
        case 1:
            // The action is stored unsigned but read back as signed 16 bits, so a stored 0xFFFF
            // reaches the script as -1.
            setSigned(record, chr ? static_cast<int16_t>(chr->mAction) : 0);
            return;
        case 3:
            setSigned(record, chr ? static_cast<int16_t>(chr->mActionOld) : 0);
            return;
        case 8:
            setResult(record, chr ? static_cast<uint32_t>(chr->mScriptAnswer) : 0);
            return;
        case 12: {
            tCharacter* target = nullptr;
            if (chrScript::nullOrLive(handle, target) && target) target->forceDeath();
            return;
        }
        case 21:
            if (chr) setFloat(record, chr->mActionTime);
            else setResult(record, 0);
            return;
        case 22:
            setBoth(record, chr ? chr->mCommandInput.mButtons : 0);
            return;
        case 27:
        case 28:
            if (chr && chr->mDamage) setFloat(record, command == 27 ? chr->mDamage->mDamageTime : chr->mDamage->mAirDamageTime);
            else setResult(record, 0);
            return;
        case 29:
            setResult(record, chr ? chr->mHitCount : 0);
            return;
        case 32:
            setResult(record, chr ? chr->mScriptState.mScriptByte : 0);
            return;
        case 37:
            if (chr) {
                // The owner is filled in just before spawning, so the request always names this
                // character whatever was set up earlier by the other foot commands.
                chr->mFootRequest.mpOwner = chr;
                cChrLand::spawnFx(chr->mFootRequest);
            }
            return;
        case 39:
            setFlag(record, chr && canTalkNow(*chr) ? 1 : 0);
            return;
        case 45:
            if (chr) {
                const float length = Vx::Vec3::length(chr->mPosDelta);
                // A character that has hardly moved keeps the direction set before, since there is
                // no movement to take one from.
                if (length >= kEpsilon) chr->mFootRequest.mDirection = chr->mPosDelta * (1.0f / length);
            }
            return;
        case 59: {
            Vx::cAudioChannel* channel = chr && chr->mSpeak ? chr->mSpeak->getCurrentChannel() : nullptr;
            setBoth(record, addressOf(channel));
            return;
        }
        case 60: {
            const Vx::cAudioChannel* channel = chr && chr->mSpeak ? chr->mSpeak->getCurrentChannel() : nullptr;
            // A null ip marks the wait as not yet over. Without a character, a speech object or a
            // live channel the script simply goes on.
            if (channel && channel->isLiveChannel()) ip = nullptr;
            return;
        }
        case 61:
            if (chr && chr->mSpeak) chr->mSpeak->stopAll();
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
    tCharacter* chr = liveCharacter(handle);
    switch (command) {
        case 2:
            if (chr) {
                // The old action has to be saved before it is overwritten, because command 3 reads
                // it.
                chr->mActionOld = chr->mAction;
                chr->mAction = static_cast<uint16_t>(value);
            }
            return;
        case 4:
        case 6:
            if (!chr) return;
            if (command == 4) chr->mAnmRequest = static_cast<uint32_t>(value);
            // Command 4 resets the blend to 6, so a script that wants another blend has to use
            // command 6 after it. The same holds for command 5.
            chr->mAnmRequestBlend = command == 4 ? 6 : static_cast<uint8_t>(value);
            return;
        case 7: {
            if (!chr) {
                setResult(record, 0);
                return;
            }
            {
                // The scope ends the unlocked call before the answer is read. The handler leaves
                // that answer in mScriptAnswer with commands 9 or 10.
                tScript::cUnlockedCall unlocked(script);
                chr->sendScriptMessage(1, 5, {chr->getId(), static_cast<uint32_t>(value)});
            }
            setSigned(record, chr->mScriptAnswer);
            return;
        }
        case 10:
            if (chr) {
                // The operand is the address of a text here, so the full raw value is used rather
                // than the one cut to 32 bits. An empty text stores -1 as the answer, as command 9
                // does.
                const std::string text = scriptCmd_textAt(script, raw);
                chr->mScriptAnswer = text.empty() ? -1 : static_cast<int32_t>(Vx::hashString(text));
            }
            return;
        case 11: {
            tCharacter* target = nullptr;
            if (chrScript::nullOrLive(handle, target) && target) {
                // This only fills in the request; the action does not start here.
                target->mActionRequest.mKind = 1;
                target->mActionRequest.mAction = static_cast<int16_t>(value);
            }
            return;
        }
        case 16: {
            // The raw value serves as the index, so an immediate -1 arrives as 0xFFFFFFFF and
            // fails the range check.
            float* t = chr ? timer(*chr, raw) : nullptr;
            if (t) fitAnimation(*chr, *t);
            return;
        }
        case 19:
        case 20:
            // Gives a point in time the operand plus one ahead of the action time or the age: a
            // time of 12 and an operand of 30 give 43.
            if (chr) setFloat(record, double{command == 19 ? chr->mActionTime : chr->mAge} + double(value) + 1.0);
            else setResult(record, 0);
            return;
        case 24: {
            const float* t = chr ? timer(*chr, raw) : nullptr;
            // With a live character but an index of 5 or more, no result is written and the
            // register keeps its value.
            if (t) setFloat(record, *t);
            else if (!chr) setResult(record, 0);
            return;
        }
        case 26:
            if (chr) chr->mDamageTimeLimit = static_cast<uint16_t>(value);
            return;
        case 31:
            if (chr) chr->mAirRecoveryMode = static_cast<uint8_t>(value);
            return;
        case 33:
            if (chr) chr->mScriptState.mScriptByte = static_cast<uint8_t>(value);
            return;
        case 34:
            if (chr) chr->mActionClass = static_cast<uint8_t>(value);
            return;
        case 40:
            if (chr) chr->mLookAtBlend = static_cast<uint8_t>(value);
            return;
        case 41:
            // Bits are only added here, so repeated calls accumulate flags in the request.
            if (chr) chr->mFootRequest.mFlags = static_cast<uint8_t>(chr->mFootRequest.mFlags | value);
            return;
        case 38:
            if (chr) chr->chrFoot_resetRequest(static_cast<uint8_t>(value));
            return;
        case 53:
            if (chr && chr->mSpeak) {
                chr->mSpeak->setIdleVoice(static_cast<int16_t>(value));
                // Each new idle voice comes with a new random threshold, so characters given the
                // same voice do not share one fixed interval.
                chr->mSpeak->mIdleThreshold = Vx::randomFloat(60.0f, 180.0f);
            }
            return;
        case 63:
            if (chr && chr->mSpeak) {
                if (value != 0) chr->mSpeak->mFlags |= cChrSpeak::FLAG_ENABLE;
                else chr->mSpeak->mFlags &= static_cast<uint8_t>(~cChrSpeak::FLAG_ENABLE);
            }
            return;
        default:
            return;
    }
}

// Commands with a character and one float operand.
void characterFloat(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    float value = 0.0f;
    tCharacter* chr = chrScript::characterAndFloat(script, record, ip, value);
    if (!chr) return;
    // This is the timer that commands 16 and 24 reach as index 4.
    if (command == 25) chr->mScriptTime = value;
    if (command == 46) chr->mFootRequest.mEffectScale = value;
    if (command == 47) chr->mFootRequest.mVolume = value;
}

// Commands with a character and an inline string (9, 35, 50, 51) or a slot and a string (13, 14).
void characterString(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // Despite its name, slot holds a plain value for command 36, the one stored under the name.
    // Command 5 takes only a character before its string, and command 36 takes two operands like
    // 13 and 14.
    uint64_t handle = 0, slot = 0;
    if (command == 13 || command == 14 || command == 36) {
        script->getRegisterRefU(record, ip, handle, slot);
    } else {
        handle = script->getRegisterU(record, ip);
    }
    if (script->hasFault()) return;
    const uint8_t* next = nullptr;
    const char* text = scriptCmd_inlineString(script, ip, next);
    if (!text) return;
    // ip passes the string before the character is looked up, so a dead handle does not leave the
    // script standing in the text.
    ip = next;
    tCharacter* chr = liveCharacter(handle);
    switch (command) {
        case 5:
            if (chr) {
                chr->mAnmRequest = static_cast<uint32_t>(chr->findAnimationByName(text));
                chr->mAnmRequestBlend = 6;
            }
            return;
        case 9:
            // Only the hash of the text is kept, so the asking script compares hashes. An empty
            // text answers -1.
            if (chr) chr->mScriptAnswer = *text ? static_cast<int32_t>(Vx::hashString(text)) : -1;
            return;
        case 13:
            // Slots hold hashes, which commands 14 and 15 compare with the hash of their own
            // texts. A slot number of 4 or more is ignored.
            if (uint32_t* name = chr ? nameSlot(*chr, slot) : nullptr) *name = Vx::hashString(text);
            return;
        case 14: {
            if (!chr) {
                setFlag(record, 0);
                return;
            }
            if (const uint32_t* name = nameSlot(*chr, slot)) setFlag(record, *name == Vx::hashString(text) ? 1 : 0);
            return;
        }
        case 35: {
            int32_t value = -1;
            // The value is set back to -1 after a failed search, so an unknown name gives -1,
            // while a missing character gives 0.
            if (chr && !chr->mScriptState.findNamedValue(Vx::hashString(text), value)) value = -1;
            setBoth(record, chr ? static_cast<uint64_t>(int64_t{value}) : 0);
            return;
        }
        case 36:
            if (chr) chr->mScriptState.setPendingNamedValue(Vx::hashString(text), static_cast<int32_t>(slot));
            return;
        case 50:
        case 51:
            // An empty key is ignored, so effects added without a key cannot be picked out by
            // these two commands.
            if (!chr || !*text) return;
            if (command == 50) chr->removeAttachedFxByKey(Vx::hashString(text));
            else chr->stopAttachedFxByKey(Vx::hashString(text));
            return;
        default:
            return;
    }
}

}  // namespace

void scriptCmd_characterAction(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    // The number has to be read first, because reading operands moves ip forward.
    const uint8_t command = ip[1];
    if (command >= 64) {
        scriptCmd_characterActionMore(script, record, ip, group);
        return;
    }
    switch (command) {
        case 0:
        case 1:
        case 3:
        case 8:
        case 12:
        case 21:
        case 22:
        case 27:
        case 28:
        case 29:
        case 32:
        case 37:
        case 39:
        case 45:
        case 59:
        case 60:
        case 61:
            characterOnly(script, record, ip, command);
            return;
        case 2:
        case 4:
        case 6:
        case 7:
        case 10:
        case 11:
        case 16:
        case 19:
        case 20:
        case 24:
        case 26:
        case 31:
        case 33:
        case 34:
        case 38:
        case 40:
        case 41:
        case 53:
        case 63:
            characterValue(script, record, ip, command);
            return;
        case 25:
        case 46:
        case 47:
            characterFloat(script, record, ip, command);
            return;
        case 5:
        case 9:
        case 13:
        case 14:
        case 35:
        case 36:
        case 50:
        case 51:
            characterString(script, record, ip, command);
            return;
        case 15: {
            uint64_t handle = 0, slot = 0;
            script->getRegisterRefU(record, ip, handle, slot);
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            const uint32_t* name = chr ? nameSlot(*chr, slot) : nullptr;
            // For a missing character or a bad slot the table is still walked, with no character
            // to match, so that the script continues behind it.
            jumpByName(script, ip, name ? chr : nullptr, name ? *name : 0);
            return;
        }
        case 17:
        case 18: {
            // The address is kept before the operands move ip, as claimWait passes it on to
            // identify this wait.
            const uint8_t* at = ip;
            uint64_t handle = 0, kind = 0;
            script->getRegisterRefU(record, ip, handle, kind);
            const double value = script->getFloatOperand(record, ip);
            const int64_t arg = script->getRegister(record, ip);
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            if (!chr) {
                if (command == 18) setFlag(record, 0);
                return;
            }
            const bool test = claimWait(script, record, *chr, at);
            // The kind is checked at full width before it is narrowed, so 256 cannot pass as kind
            // 0. A kind of 20 or more counts as a condition that does not hold.
            const bool holds = kind < 20 && chr->testWait(static_cast<uint8_t>(kind), static_cast<uint8_t>(arg),
                                                          static_cast<float>(value));
            if (command == 18) {
                // While the thread may not test, both commands act as if the condition held: 18
                // gives 1 and 17 keeps waiting. Once it may test, 17 goes on as soon as the
                // condition fails. Without a character, 18 gives 0 and 17 does not wait.
                setFlag(record, test ? holds : 1);
            } else if (!test || holds) {
                ip = nullptr;
            }
            return;
        }
        case 23: {
            uint64_t address = 0, bits = 0;
            script->getRegisterRefU(record, ip, address, bits);
            if (script->hasFault()) return;
            scriptCmd_writeFloat3(script, address, directionOfBits(bits), "vector");
            return;
        }
        case 30: {
            uint64_t handle = 0, raw = 0;
            script->getRegisterRefU(record, ip, handle, raw);
            if (script->hasFault()) return;
            // The enable word sits inline behind the two register operands and is passed over
            // whether or not the character exists.
            const uint32_t enable = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            ip += 4;
            tCharacter* chr = liveCharacter(handle);
            setSigned(record, chr ? bufferedAction(*chr, static_cast<int32_t>(raw), enable) : 0);
            return;
        }
        case 42:
        case 43: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint32_t words[3];
            if (!inlineWords(script, ip, words, 3)) return;
            const char* joint = nullptr;
            // The three words of the offset take 12 bytes. Command 43 has a joint name behind
            // them, and next then moves on to the end of that string.
            const uint8_t* next = ip + 12;
            if (command == 43) {
                joint = scriptCmd_inlineString(script, ip + 12, next);
                if (!joint) return;
            }
            ip = next;
            tCharacter* chr = liveCharacter(handle);
            if (!chr) return;
            if (command == 42) chr->chrFoot_setRequestOffset(vec3Of(words));
            else chr->mFootRequest.mAttachment = chr->createJointAttachment(joint, vec3Of(words));
            return;
        }
        case 44: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint32_t words[2];
            if (!inlineWords(script, ip, words, 2)) return;
            ip += 8;
            if (tCharacter* chr = liveCharacter(handle))
                chr->mFootRequest.mDirection = footDirection(*chr, std::bit_cast<float>(words[0]), std::bit_cast<float>(words[1]));
            return;
        }
        case 48:
        case 49: {
            uint64_t handle = 0, flags = 0, effect = 0, channel = 0;
            // Both commands begin with the character and the flags and end with an inline key.
            // Command 48 has two more registers in between, and they must be read before the
            // string, because ip has to stand at its start.
            script->getRegisterRefU(record, ip, handle, flags);
            if (command == 48) {
                effect = script->getRegisterU(record, ip);
                channel = script->getRegisterU(record, ip);
            }
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* key = scriptCmd_inlineString(script, ip, next);
            if (!key) return;
            ip = next;
            tCharacter* chr = liveCharacter(handle);
            if (!chr) return;
            tCharacter::EFFECT_T entry;
            entry.mNameHash = hashOrNone(key);
            entry.mFlags = static_cast<uint32_t>(flags);
            // The entry records the action that was running when the effect was attached.
            entry.mAction = static_cast<int16_t>(chr->mAction);
            if (command == 48) {
                entry.mGroupId = static_cast<uint32_t>(effect);
                entry.mChannel = static_cast<int32_t>(channel);
                chr->addAttachedFx(entry);
                return;
            }
            // Command 49 attaches the character's own foot effects instead of one given by the
            // script. Zero ids are empty places. All entries share the same key, flags and action
            // and differ only in the group id.
            for (const uint32_t id : chr->mFootEffects) {
                if (id == 0) continue;
                entry.mGroupId = id;
                chr->addAttachedFx(entry);
            }
            return;
        }
        case 52: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint32_t words[4];
            if (!inlineWords(script, ip, words, 4)) return;
            ip += 16;
            tCharacter* chr = liveCharacter(handle);
            // The inline words are the sound, the tag, the flags and the mode, in that order.
            setBoth(record, chr ? playSound(*chr, words[0], words[1], words[2], words[3]) : 0);
            return;
        }
        case 54:
        case 57: {
            // The operands are swapped between the two: 54 has the voice in the register and the
            // class in an inline word, 57 has the class first and the voice in a second register.
            uint64_t handle = 0, first = 0;
            script->getRegisterRefU(record, ip, handle, first);
            uint64_t second = 0;
            if (command == 57) {
                second = script->getRegisterU(record, ip);
            } else {
                second = script->readInlineWord(ip, 0);
                if (!script->hasFault()) ip += 4;
            }
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            if (!chr) {
                setBoth(record, 0);
                return;
            }
            if (command == 54) {
                const int64_t voice = static_cast<int32_t>(first);
                // An immediate -1 reads as negative after the cast and is refused. In that case no
                // result is written, unlike the missing character above, which gives 0.
                if (voice < 0 || voice > kMaxVoice) return;
                setBoth(record, requestLine(chr->mSpeak.get(), static_cast<uint8_t>(second), voice, false));
            } else {
                setBoth(record, requestLine(chr->mSpeak.get(), static_cast<uint8_t>(first),
                                            static_cast<int64_t>(second), true));
            }
            return;
        }
        case 55: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint32_t row = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            ip += 4;
            tCharacter* chr = liveCharacter(handle);
            setBoth(record, chr ? requestRow(*chr, row) : 0);
            return;
        }
        case 56:
        case 58: {
            uint64_t handle = 0, cls = 0;
            uint32_t first = 0;
            if (command == 58) {
                script->getRegisterRefU(record, ip, handle, cls);
            } else {
                handle = script->getRegisterU(record, ip);
                if (script->hasFault()) return;
                // In command 56 the class is the low byte of the word in front of the list, so the
                // list starts one word later than in command 58, which has its class in a
                // register.
                cls = script->readInlineWord(ip, 0) & 0xFF;
                first = 1;
            }
            if (script->hasFault()) return;
            int64_t voice = -1;
            if (!readVoiceList(script, ip, first, voice)) return;
            tCharacter* chr = liveCharacter(handle);
            // A negative voice means the list was empty. The upper limit applies to command 56
            // only, since command 58 takes its numbers from the common voices.
            const bool refused = !chr || voice < 0 || (command == 56 && voice > kMaxVoice);
            setBoth(record, refused ? 0 : requestLine(chr->mSpeak.get(), static_cast<uint8_t>(cls), voice, command == 58));
            return;
        }
        case 62: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* first = scriptCmd_inlineString(script, ip, next);
            if (!first) return;
            // The second string starts where the first one ended, and the voice word follows it.
            // ip stays where it was until all three have been read without a fault.
            const char* second = scriptCmd_inlineString(script, next, next);
            if (!second) return;
            const auto voice = static_cast<int32_t>(script->readInlineWord(next, 0));
            if (script->hasFault()) return;
            ip = next + 4;
            tCharacter* chr = liveCharacter(handle);
            cChrSpeak* speak = chr ? chr->mSpeak.get() : nullptr;
            // The line is built only after the voice is in range and the speech object accepts the
            // class; each refusal gives 0.
            if (!speak || voice < 0 || voice > kMaxVoice || !speak->canRequest(cChrSpeak::kClassFukidashi)) {
                setBoth(record, 0);
                return;
            }
            setBoth(record, queueLine(*speak, std::make_unique<cChrSpeak::cDataFukidashi>(first, second,
                                                                                          static_cast<int16_t>(voice))));
            return;
        }
        default:
            // Numbers below 64 without a case of their own end up here, with ip still at the start
            // of the instruction.
            script->undefinedCommand(ip);
            return;
    }
}
