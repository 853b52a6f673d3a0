// Command groups 15, 16 and 17: sound. Group 15 sets category volumes and voice limits and
// loads and releases loader groups; group 16 plays, stops, pauses, resumes and finds channels;
// group 17 shapes one channel. A channel handle is a channel's address: it is used only while
// the engine lists that channel as live, and then under the engine's lock, so a channel that
// ended (and may be deleted) is never touched.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/iAudioDecoder.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "hud/HudScriptArgs.h"
#include "math/cAttachment.h"
#include "script/ScriptCmdGroups.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

using Channel = Vx::cAudioChannel;

// Runs f on the live channel the handle names, under the engine's lock; false (f not run)
// for 0, a handle the engine does not list, or a channel that ended.
template <class F>
bool withChannel(uint64_t handle, F&& f) {
    // The handle is only compared with the addresses of listed channels; nothing is read through
    // it until one matches. The lock is held from the search to the end of f, so the channel
    // cannot leave in between.
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!audio || handle == 0) return false;
    Vx::cScopedLock lock(audio);
    for (Channel* channel : audio->getChannels()) {
        if (addressOf(channel) != handle) continue;
        // The address matched, but the channel has ended: the search stops here and f is not run.
        if (!channel->isLiveChannel()) return false;
        f(*channel);
        return true;
    }
    return false;
}

// The first live channel whose script key is key, with f run on it under the engine's lock.
template <class F>
bool withKeyedChannel(int32_t key, F&& f) {
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!audio) return false;
    // Taken before the search, so the channel that is found is still there when f runs.
    Vx::cScopedLock lock(audio);
    Channel* channel = audio->findChannelByTag(key);
    if (!channel) return false;
    f(*channel);
    return true;
}

// The handle goes to the live-character check as a plain address and is used as a tCharacter only
// once that check has passed. Null for anything that is not a live character.
tCharacter* liveCharacter(uint64_t handle) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(pointerOf<const void>(handle))) return nullptr;
    return pointerOf<tCharacter>(handle);
}

// A (its value) and B (its address) of a two-operand read.
uint64_t valueAndAddress(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressB) {
    // Both reads share desc and ip, so A has to be read before B. Only A's value and B's address
    // are kept.
    uint8_t desc = ip[2];
    uint64_t addressA = 0;
    const uint64_t a = script->getOperand(record, desc, addressA, ip, false);
    script->getOperand(record, desc, addressB, ip, true);
    return a;
}

// Narrows to float and then limits to the range from low to 1: 1.7 becomes 1.0, and -3 with a low
// of -1 becomes -1. Volume uses a low of 0, balance a low of -1.
float clampUnit(double v, float low) {
    return std::clamp(static_cast<float>(v), low, 1.0f);
}

// The largest float, used as the first distance by the commands that take no distance from the
// script.
constexpr float kFarDistance = FLT_MAX;
// FLT_MIN is the smallest positive normal float, not the most negative one, so the second distance
// is then just above zero.
constexpr float kNoDoppler = FLT_MIN;

// Group 15 command 5: the modes of the output that scripts tell apart, by position.
constexpr uint8_t kOutputModes[] = {0, 1, 2, 3, 4, 6};

// The plain sAudio is a different class from Vx::sAudio. This one holds the fades, pools, loaders
// and modifiers the commands use; the Vx one lists channels and handles voice limits, stopping and
// pausing.
sAudio* frontEnd() {
    return sAudio::get();
}

// Channels pass the mask's categories: set bits exclude (Vx::sAudio's rule).
void playResult(uint64_t* record, const Channel* channel) {
    // The address written here is the handle that withChannel later compares with the live
    // channels, so it must be the channel's own address.
    setBoth(record, addressOf(channel));
}

Channel* playPool0(uint16_t id, uint32_t flags) {
    sAudio* front = frontEnd();
    return front ? front->play(0, id, flags) : nullptr;
}

// Event voices (commands 6-8): the voice pool of the configured language, streamed.
Channel* playEventVoice(const std::string& path) {
    sAudio* front = frontEnd();
    if (!front) return nullptr;
    const uint8_t language = sAudio::getVoiceLanguage();
    // Voice pools start at index 2, one for each language: language 3 uses pool 5. The lookup and
    // the play call below must use the same sum, since an id means something only within its pool.
    Vx::cAudioPool& pool = front->getPool(2u + language);
    int32_t id = -1;
    // The path is looked up by its hash. An id that stayed negative is refused here, before the
    // cast to 16 bits would turn -1 into 65535.
    if (!pool.findFromHash(Vx::hashNameFnv(path.c_str()), &id) || id < 0) return nullptr;
    return front->play(static_cast<uint8_t>(2u + language), static_cast<uint16_t>(id),
                       Vx::cAudioPlayParam::FLAG_KEEP_STREAMS);
}

// A list of words ended by a negative one, from the reader's place; false (faulted) when it
// runs past the image. The reader ends behind the ending word.
bool readList(hudScript::cInlineReader& in, std::vector<int32_t>& out) {
    // The words 4, 9, -1 give a list of 4 and 9. A list that starts with a negative word comes
    // back empty and still counts as read, so callers must handle an empty list.
    while (true) {
        const int32_t word = in.integer();
        // Tested before the word is used, because a failed read must not be taken for an entry or
        // for the end of the list.
        if (!in.ok()) return false;
        if (word < 0) return true;
        out.push_back(word);
    }
}

int32_t pick(const std::vector<int32_t>& list) {
    // The list must not be empty, or the upper bound would be -1; both callers test that first.
    // Three entries give an index from 0 to 2.
    return list[static_cast<size_t>(Vx::randomInt(0, static_cast<int32_t>(list.size()) - 1))];
}

}  // namespace

// ---------------------------------------------------------------------------------
// Group 15

void scriptCmd_soundSetting(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    sAudio* front = frontEnd();
    Vx::sAudio* audio = Vx::sAudio::get();
    switch (command) {
        case 0:
        case 1: {
            // Commands 0 and 1 share the category operand. For command 1 the easing words are read
            // before the category is checked, so a category out of range still steps over the
            // whole instruction.
            const int64_t c = script->getRegister(record, ip);
            if (script->hasFault()) return;
            hudScript::EASING_BLOCK_T block;
            float target = 1.0f;
            if (command == 1) {
                hudScript::cInlineReader in(script, ip);
                // The words come in a fixed order: duration, kind, parameter, target gain. Each
                // read moves the reader on, so these lines cannot be swapped.
                block.mDuration = static_cast<float>(in.integer());
                block.mKind = static_cast<uint8_t>(in.word());
                block.mParam = in.real();
                target = in.real();
                if (!in.ok()) return;
            }
            // Categories 0-3 only.
            if (!front || c < 0 || c >= static_cast<int64_t>(sAudio::kFadeCount)) return;
            sAudio::FADE_T& fade = front->getFade(static_cast<uint32_t>(c));
            // Command 0 takes effect at once: the fade is set to 1 and switched off, and the
            // engine's gain is written here directly, since no running fade is left to do it.
            if (command == 0) {
                fade.mValue.setValue(1.0f);
                fade.mbActive = false;
                if (audio) audio->getVolume()->setGain(static_cast<uint32_t>(c), 1.0f);
                return;
            }
            // Command 1 only starts the fade and writes no gain itself. It sets out from the
            // present value, so a new fade over a running one does not jump.
            fade.mValue.playFromCurrent(1, block.mDuration, block.mKind, block.mParam, target, false);
            fade.mbActive = true;
            return;
        }
        case 2: {
            const int64_t c = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const bool known = c >= 0 && c < static_cast<int64_t>(Vx::sAudio::kLimitCategories);
            // A category out of range, or no engine, gives 0. The test is made on the 64-bit
            // value, before it is cut to 32 bits.
            setBoth(record, static_cast<uint64_t>(audio && known ? audio->getVoiceLimit(static_cast<uint32_t>(c)) : 0));
            return;
        }
        case 3: {
            int64_t c = 0, n = 0;
            script->getRegisterRef(record, ip, c, n);
            if (script->hasFault() || !audio || c < 0 || c >= static_cast<int64_t>(Vx::sAudio::kLimitCategories))
                return;
            // Limited instead of cut: 4294967296 becomes the largest 32-bit value, where a plain
            // cast would make it 0.
            audio->setVoiceLimit(static_cast<uint32_t>(c),
                                 static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)));
            return;
        }
        case 4:
            ip += 4;
            if (audio) audio->resetVoiceLimits();
            return;
        case 5: {
            ip += 4;
            uint64_t position = 0;
            if (audio) {
                const uint8_t* end = std::end(kOutputModes);
                // Scripts get the place in the table, not the mode: mode 6 gives 5. A mode that is
                // not listed gives 0, the same as mode 0 and as no engine at all.
                const uint8_t* at = std::find(std::begin(kOutputModes), end, audio->getOutputMode());
                if (at != end) position = static_cast<uint64_t>(at - std::begin(kOutputModes));
            }
            setResult(record, position);
            return;
        }
        case 6: {
            int64_t i = 0, b = 0;
            script->getRegisterRef(record, ip, i, b);
            const double f = script->getFloatOperand(record, ip);
            if (script->hasFault() || !front || i < 0) return;
            auto& modifiers = front->getModifiers();
            // Both the index and the slot are tested, since an entry of the modifier list can be
            // empty.
            if (static_cast<uint64_t>(i) < modifiers.size() && modifiers[static_cast<size_t>(i)])
                modifiers[static_cast<size_t>(i)]->apply(static_cast<uint8_t>(b), static_cast<float>(f));
            return;
        }
        case 7:
        case 8: {
            const uint32_t words = command == 7 ? 4 : 2;
            uint32_t unused[4];
            // Commands 7 and 8 only step over their words, 20 bytes in all for command 7 and 12
            // for command 8. When the words cannot be read, ip is left where it was.
            if (!inlineWords(script, ip, unused, words, 1)) return;
            ip += 4 + 4 * words;
            return;
        }
        case 9:
        case 10: {
            // The reader must start behind the instruction word, so ip is advanced in the same
            // expression.
            hudScript::cInlineReader in(script, ip += 4);
            const char* name = in.string();
            if (!name) return;
            if (!front) return;
            const uint32_t hash = Vx::hashString(name);
            // Both commands find the loader group by the hash of its name, so a release has to use
            // the same name as the load.
            if (command == 9) {
                front->readLoader(hash);
            } else {
                front->releaseLoader(hash);
            }
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// ---------------------------------------------------------------------------------
// Group 16

void scriptCmd_soundPlay(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    sAudio* front = frontEnd();
    Vx::sAudio* audio = Vx::sAudio::get();
    switch (command) {
        case 0:
        case 2: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Commands 0 and 2 differ only in the no-history flag. The sound number is cut to 16
            // bits.
            playResult(record, playPool0(static_cast<uint16_t>(n), command == 2 ? uint32_t{Vx::cAudioPlayParam::FLAG_NO_HISTORY} : 0u));
            return;
        }
        case 1: {
            std::vector<int32_t> list;
            hudScript::cInlineReader in(script, ip += 4);
            if (!readList(in, list)) return;
            // An empty list gives the result of a failed play; pick cannot be called on it.
            playResult(record, list.empty() ? nullptr : playPool0(static_cast<uint16_t>(pick(list)), 0));
            return;
        }
        case 3: {
            int64_t n = 0, flags = 0;
            script->getRegisterRef(record, ip, n, flags);
            if (script->hasFault()) return;
            // The flags come straight from the script's second operand, where commands 0 to 2 use
            // fixed ones.
            playResult(record, playPool0(static_cast<uint16_t>(n), static_cast<uint32_t>(flags)));
            return;
        }
        case 4: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            Channel* channel = nullptr;
            // Goes to the engine directly with pool 0 and does not pass through the front end's
            // play, which is why both objects are needed here.
            if (front && audio) channel = audio->play(&front->getPool(0), static_cast<uint16_t>(n));
            playResult(record, channel);
            return;
        }
        case 5: {
            int64_t n = 0, m = 0;
            script->getRegisterRef(record, ip, n, m);
            if (script->hasFault() || !front) return;
            Vx::cAudioPool* pool = &front->getPool(0);
            // Both sounds come from pool 0 and are started as entries of one synchronised play. No
            // channel is returned; group 17 command 27 works on the same sync object to choose a
            // track.
            front->getSync().play({{pool, static_cast<uint16_t>(n), {}}, {pool, static_cast<uint16_t>(m), {}}}, 0);
            return;
        }
        case 6: {
            hudScript::cInlineReader in(script, ip += 4);
            // The first word is read only to bring the reader to the name behind it.
            in.word();
            const char* name = in.string();
            if (!name) return;
            playResult(record, playEventVoice(sAudio::getEventVoiceDir() + name));
            return;
        }
        case 7:
        case 8: {
            hudScript::cInlineReader in(script, ip += 4);
            const auto chapter = static_cast<uint8_t>(in.word());
            std::vector<int32_t> lines;
            if (command == 7) {
                // Masked to 16 bits, so the number cannot be negative. With one entry in the list,
                // the random pick below gives just that line.
                lines.push_back(static_cast<int32_t>(in.word() & 0xFFFFu));
                if (!in.ok()) return;
            } else if (!readList(in, lines)) {
                return;
            }
            const Channel* channel = nullptr;
            // Command 8 can bring an empty list; the channel then stays null and the script gets
            // the result of a failed play.
            if (!lines.empty())
                channel = playEventVoice(sAudio::getCommonVoicePath(chapter, static_cast<uint16_t>(pick(lines))));
            playResult(record, channel);
            return;
        }
        case 9: {
            const uint64_t handle = script->getRegisterU(record, ip);
            // The frame count is the word at ip after the register read. Reading it does not move
            // ip, so the step of 4 follows once no fault is known.
            const auto frames = static_cast<int32_t>(script->readInlineWord(ip, 0));
            if (script->hasFault()) return;
            ip += 4;
            withChannel(handle, [&](Channel& ch) { ch.stop(frames); });
            return;
        }
        case 10:
        case 11:
        case 13:
        case 14: {
            uint32_t words[2];
            if (!inlineWords(script, ip, words, 2, 1)) return;
            // The instruction word and two inline words. The step comes before the engine test, so
            // the script goes on even without sound.
            ip += 12;
            if (!audio) return;
            uint32_t mask = words[0] & 0xFFu;
            const auto frames = static_cast<int32_t>(words[1]);
            // A set bit excludes its category, so command 11 spares category 3 whatever mask the
            // script gives: 0x01 becomes 0x09, which leaves out categories 0 and 3. Apart from
            // this, commands 10 and 11 are the same stop.
            if (command == 11) mask |= 8u;
            if (command == 13) {
                audio->pauseAll(frames, mask);
            } else if (command == 14) {
                audio->resumeAll(frames, mask);
            } else {
                audio->stopAll(frames, mask);
            }
            return;
        }
        case 12: {
            const auto frames = static_cast<int32_t>(script->getRegister(record, ip));
            if (script->hasFault() || !audio) return;
            // Held for the whole walk, because the loop goes over the engine's own channel list.
            Vx::cScopedLock lock(audio);
            for (Channel* channel : audio->getChannels()) {
                // Only live channels with an emitter are stopped; sounds without one play on.
                if (channel->isLiveChannel() && channel->getEmitter()) channel->stop(frames);
            }
            return;
        }
        case 15: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint64_t key = 0;
            // Widened without sign, so the script sees a number from 0 to 4294967295. The key
            // stays 0 when the handle names no live channel.
            withChannel(handle, [&](Channel& ch) { key = static_cast<uint32_t>(ch.getSerial()); });
            setResult(record, key);
            return;
        }
        case 16: {
            const int64_t key = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Takes the key that command 15 gave. Its 0 stands for no channel, so it is not looked
            // up.
            playResult(record, audio && key != 0 ? audio->findChannel(static_cast<int32_t>(key)) : nullptr);
            return;
        }
        case 17:
        case 18: {
            const int64_t i = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const Channel* channel = nullptr;
            if (front && audio && i >= 0) {
                // Command 17 searches the first entry table and command 18 the second. An index
                // past the end or an empty entry gives no channel.
                const auto& list = front->mSoundEntries[command - 17];
                if (static_cast<uint64_t>(i) < list.size() && list[static_cast<size_t>(i)])
                    channel = audio->findChannelBySound(list[static_cast<size_t>(i)]);
            }
            playResult(record, channel);
            return;
        }
        case 19: {
            int64_t key = 0, frames = 0;
            script->getRegisterRef(record, ip, key, frames);
            // The key is the tag that group 17 command 31 writes on a channel. A key of 0 is
            // refused before the engine is asked.
            if (script->hasFault() || !audio || key == 0) return;
            audio->stopByTag(static_cast<int32_t>(key), static_cast<int32_t>(frames));
            return;
        }
        case 20: {
            const auto key = static_cast<int32_t>(script->readInlineWord(ip, 1));
            if (script->hasFault()) return;
            // Holds the script at this instruction while a channel with the tag is found. Without
            // an engine there is nothing to wait for, and the script moves on.
            if (audio && audio->findChannelByTag(key)) {
                ip = nullptr;  // polled again next frame
                return;
            }
            ip += 8;
            return;
        }
        case 21: {
            uint32_t words[2];
            if (!inlineWords(script, ip, words, 2, 1)) return;
            ip += 12;
            // The answer when no channel has the key. It is also the lower limit below, so a
            // script that waits this many frames waits at least one.
            double frames = 1.0;
            withKeyedChannel(static_cast<int32_t>(words[0]), [&](Channel& ch) {
                const Vx::iAudioDecoder* decoder = ch.getDecoder();
                // Without a decoder the length counts as -1 second, which at 60 frames a second
                // and an added word of 0 makes -60 and so ends at the limit of 1.
                const double seconds = decoder ? decoder->mDuration : -1.0;
                const Vx::sTimer* timer = Vx::sTimer::get();
                const double rate = timer ? timer->mBaseFps : 60.0;
                // The length in frames plus the second word, which is signed: 2.5 seconds at 60
                // frames a second with -30 gives 120.
                frames = std::max(1.0, rate * seconds + static_cast<int32_t>(words[1]));
            });
            setFloat(record, frames);
            return;
        }
        case 22:
            ip += 4;
            // The flag is written as the bit pattern of a double, 1.0 or 0.0, and not as the
            // integer 1.
            setFlag(record, std::bit_cast<uint64_t>(audio && audio->findBgmChannel() ? 1.0 : 0.0));
            return;
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// ---------------------------------------------------------------------------------
// Group 17

namespace {

// Commands 14, 15 and 18: the character, the offset and the joint name.
struct JOINT_PLACE_T {
    tCharacter* mpCharacter = nullptr;
    Vx::Vec3 mOffset;
    // Points at the inline string of the running instruction and is used only while that command
    // is handled.
    const char* mpJoint = nullptr;
};

void setDistances(Channel& ch, const Vx::cAttachment& at, float d1, float d2, uint8_t owner) {
    ch.setAttachment(at, d1, d2, owner);
}

}  // namespace

void scriptCmd_soundChannel(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    switch (command) {
        case 0:
        case 4:
        case 8:
        case 19:
        case 20:
        case 22:
        case 24: {
            int64_t handle = 0;
            double v = 0.0;
            script->getPointerOperand2(record, ip, handle, v);
            if (script->hasFault()) return;
            // The operands have been read by now, so a handle of an ended channel changes nothing
            // but still lets the script go on.
            withChannel(static_cast<uint64_t>(handle), [&](Channel& ch) {
                auto* emitter = ch.getEmitter();
                switch (command) {
                    // The 0 behind the value is the frame count that commands 3, 7 and 11 take
                    // from the script; here the change is immediate. Volume is limited to 0 to 1
                    // and balance to -1 to 1, while pan passes as given.
                    case 0: ch.setVolume(clampUnit(v, 0.0f), 0); break;
                    case 4: ch.setPan(static_cast<float>(v), 0); break;
                    case 8: ch.setBalance(clampUnit(v, -1.0f), 0); break;
                    // A channel without an emitter ignores the three emitter commands, 19, 20 and
                    // 22.
                    case 19: if (emitter) emitter->mInnerRadius = static_cast<float>(v); break;
                    case 20: if (emitter) emitter->mFullVolumeDistance = static_cast<float>(v); break;
                    case 22: if (emitter) emitter->mDopplerScaler = static_cast<float>(v); break;
                    // Command 24, the only one left for this branch. The lower limit keeps the
                    // pitch from reaching zero.
                    default: ch.setPitch(std::clamp(static_cast<float>(v), 0.01f, 2.0f)); break;
                }
            });
            return;
        }
        case 1:
        case 5:
        case 9:
        case 25: {
            int64_t handle = 0;
            double a = 0.0;
            script->getPointerOperand2(record, ip, handle, a);
            const double b = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            withChannel(static_cast<uint64_t>(handle), [&](Channel& ch) {
                // Drawn only when the channel is live, and limited after the draw, not before. A
                // volume range from 0.5 to 2 therefore gives 1.0 for each draw above 1.
                const float v = Vx::randomFloat(static_cast<float>(a), static_cast<float>(b));
                if (command == 1) ch.setVolume(std::clamp(v, 0.0f, 1.0f), 0);
                if (command == 5) ch.setPan(v, 0);
                if (command == 9) ch.setBalance(std::clamp(v, -1.0f, 1.0f), 0);
                if (command == 25) ch.setPitch(std::clamp(v, 0.01f, 2.0f));
            });
            return;
        }
        case 2:
        case 6:
        case 10:
        case 26: {
            int64_t handle = 0;
            double from = 0.0;
            // The operands are the handle with the start value, then the end value, then the
            // frames. All are read before the fault test so that ip passes the whole instruction.
            script->getPointerOperand2(record, ip, handle, from);
            const double to = script->getFloatOperand(record, ip);
            const auto frames = static_cast<int32_t>(script->getRegister(record, ip));
            if (script->hasFault()) return;
            withChannel(static_cast<uint64_t>(handle), [&](Channel& ch) {
                const auto f = static_cast<float>(from);
                const auto t = static_cast<float>(to);
                // Both ends of the fade come from the script, so the present value of the channel
                // plays no part. Volume ends pass as given, pan and balance ends are held to -1 to
                // 1, and pitch ends are raised to at least 0.01.
                if (command == 2) ch.startVolumeFade(f, t, frames);
                if (command == 6) ch.startPanFade(std::clamp(f, -1.0f, 1.0f), std::clamp(t, -1.0f, 1.0f), frames);
                if (command == 10)
                    ch.startBalanceFade(std::clamp(f, -1.0f, 1.0f), std::clamp(t, -1.0f, 1.0f), frames);
                if (command == 26) ch.startPitchFade(std::max(f, 0.01f), std::max(t, 0.01f), frames);
            });
            return;
        }
        case 3:
        case 7:
        case 11: {
            int64_t handle = 0;
            double v = 0.0;
            script->getPointerOperand2(record, ip, handle, v);
            const auto frames = static_cast<int32_t>(script->getRegister(record, ip));
            if (script->hasFault()) return;
            withChannel(static_cast<uint64_t>(handle), [&](Channel& ch) {
                const auto f = static_cast<float>(v);
                // Unlike the fades of commands 2, 6 and 10, these name only the value to reach and
                // the frames to take.
                if (command == 3) ch.setVolume(f, frames);
                if (command == 7) ch.setPan(f, frames);
                // A negative frame count is raised to 0 for the balance.
                if (command == 11) ch.setBalance(std::clamp(f, -1.0f, 1.0f), std::max(frames, 0));
            });
            return;
        }
        case 12:
        case 13: {
            uint64_t position = 0;
            const uint64_t handle = valueAndAddress(script, record, ip, position);
            // Command 13 has no further operands and keeps these values and owner 0; command 12
            // replaces all three from the script.
            double d1 = kFarDistance, d2 = kNoDoppler;
            int64_t owner = 0;
            if (command == 12) {
                d1 = script->getFloatOperand(record, ip);
                d2 = script->getFloatOperand(record, ip);
                owner = script->getRegister(record, ip);
            }
            if (script->hasFault()) return;
            // The position is read through its address only after the fault test, since a failed
            // operand leaves no usable address. It is read once, outside the engine's lock.
            const Vx::Vec3 at = script->getVec3Operand(position);
            withChannel(handle, [&](Channel& ch) {
                setDistances(ch, Vx::cAttachment(at), static_cast<float>(d1), static_cast<float>(d2),
                             static_cast<uint8_t>(owner));
            });
            return;
        }
        case 14:
        case 15:
        case 18: {
            uint64_t handle = 0, chr = 0;
            script->getRegisterRefU(record, ip, handle, chr);
            JOINT_PLACE_T place;
            // Command 15 gives the offset by address, in a third operand. Commands 14 and 18 carry
            // it inline as three floats in front of the joint name.
            if (command == 15) {
                uint64_t offsetAddress = 0;
                script->getOperandAt(record, ip, offsetAddress);
                // Has to be tested before the offset is read, because a faulted operand gives no
                // address to read from.
                if (script->hasFault()) return;
                place.mOffset = script->getVec3Operand(offsetAddress);
            }
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            if (command != 15) place.mOffset = in.vec3();
            place.mpJoint = in.string();
            if (!place.mpJoint) return;
            // Looked up only when all operands are read, so a character that is gone makes the
            // command do nothing but does not stop the script from going on.
            place.mpCharacter = liveCharacter(chr);
            if (!place.mpCharacter) return;
            const tCharacter& c = *place.mpCharacter;
            withChannel(handle, [&](Channel& ch) {
                if (command == 18) {
                    // Follows the joint; the character is recorded as the sound's owner.
                    ch.setAttachment(c.createJointAttachment(place.mpJoint, place.mOffset), kFarDistance, kNoDoppler,
                                     c.mCameraId);
                    ch.mpOwner = place.mpCharacter;
                    return;
                }
                // The joint's matrix is applied once, at the time of the command. The sound then
                // stays at that point in the world and does not follow the joint, unlike command
                // 18.
                const Vx::Vec3 world = Vx::Vec3::transform(place.mOffset, c.getJointMatrix(place.mpJoint));
                ch.setAttachment(Vx::cAttachment(world), kFarDistance, kNoDoppler, c.mCameraId);
            });
            return;
        }
        case 16:
        case 21:
        case 29:
        case 30: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            withChannel(handle, [&](Channel& ch) {
                if (command == 16) ch.detach();
                // Tests for the emitter again, because a channel need not have one.
                if (command == 21 && ch.getEmitter()) ch.getEmitter()->mCurve = 2;
                // Commands 29 and 30 set and clear a single bit with atomic operations, so a
                // change to another flag from a different thread is not lost.
                if (command == 29) ch.mFlags.fetch_or(Channel::FLAG_CENTER_FIXED);
                if (command == 30) ch.mFlags.fetch_and(static_cast<uint8_t>(~Channel::FLAG_CENTER_FIXED));
            });
            return;
        }
        case 17: {
            uint64_t handle = 0, attachment = 0;
            script->getRegisterRefU(record, ip, handle, attachment);
            if (script->hasFault()) return;
            // Only an attachment the system handed to scripts and registered.
            if (!tScript::isRegisteredObject(attachment, sizeof(Vx::cAttachment))) return;
            // Copied before the engine's lock is taken, so the channel work uses the copy and does
            // not go back to the object the script holds.
            const Vx::cAttachment copy = *pointerOf<const Vx::cAttachment>(attachment);
            withChannel(handle, [&](Channel& ch) { ch.setAttachment(copy, kFarDistance, kNoDoppler, 0); });
            return;
        }
        case 23:
        case 31: {
            uint64_t handle = 0, v = 0;
            script->getRegisterRefU(record, ip, handle, v);
            if (script->hasFault()) return;
            withChannel(handle, [&](Channel& ch) {
                // The same operand serves both commands: command 23 keeps its low byte as the
                // listener, command 31 its low 32 bits as the tag.
                if (command == 23 && ch.getEmitter()) ch.getEmitter()->mListener = static_cast<uint8_t>(v);
                // This tag is the key by which group 16 stops a channel, waits for it or asks for
                // its length, in commands 19, 20 and 21.
                if (command == 31) ch.mTag = static_cast<int32_t>(v);
            });
            return;
        }
        case 27: {
            int64_t track = 0, frames = 0;
            script->getRegisterRef(record, ip, track, frames);
            if (script->hasFault()) return;
            // Acts on the sync object that group 16 command 5 plays through, so it takes a track
            // number and no channel handle.
            if (sAudio* front = frontEnd()) front->getSync().selectTrack(static_cast<uint8_t>(track), static_cast<int32_t>(frames));
            return;
        }
        case 28: {
            int64_t handle = 0, i = 0;
            script->getRegisterRef(record, ip, handle, i);
            const double f = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            sAudio* front = frontEnd();
            // The sign is tested before the cast to unsigned, and the index before the list is
            // used. An empty slot is caught two lines on.
            if (!front || i < 0 || static_cast<uint64_t>(i) >= front->getModifiers().size()) return;
            sAudio::iModifier* modifier = front->getModifiers()[static_cast<size_t>(i)].get();
            if (!modifier) return;
            // The modifier is looked up first, so the engine's lock is taken only when there is
            // something to apply.
            withChannel(static_cast<uint64_t>(handle),
                        [&](Channel& ch) { modifier->applyToChannel(&ch, static_cast<float>(f)); });
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
