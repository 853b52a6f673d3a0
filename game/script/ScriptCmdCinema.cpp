// Command group 22: cut-scenes. Loading, starting and releasing them through the cut-scene
// manager; on a cut-scene task its skip gauge, cut and time, the subtitle cues and the end of a
// cut, the subtitle set-up and display, the blend between two scene rows, the camera-animation
// data group it added, and its actor records with their three eased vectors.
//
// A cut-scene handle is followed only while it is the manager's running or prepared task, an
// actor handle only while it is one of the actor records of one of those tasks. Any other
// handle does nothing and gives 0.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "audio/sAudio.h"
#include "camera/tGameCamera.h"
#include "event/sCinema.h"
#include "event/tCinema.h"
#include "graphics/cCameraAnimation.h"
#include "model/cModel.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/cHudGroup.h"
#include "widget/iParam.h"
#include "widget/sHud.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Compares the handle with the addresses of the manager's two tasks and returns the manager's own
// pointer. The handle itself is never followed, so one left over from a deleted task gives null,
// unless a new task now has the same address.
tCinema* findCinema(uint64_t handle) {
    const sCinema* cinema = sCinema::get();
    if (!cinema || handle == 0) return nullptr;
    if (addressOf(cinema->getRunning()) == handle) return cinema->getRunning();
    if (addressOf(cinema->getPrepared()) == handle) return cinema->getPrepared();
    return nullptr;
}

// An actor's handle is the address of its record inside a task's mModels. The search walks the
// records of the running task, then those of the prepared one, and compares addresses without
// following the handle; a manager without either task simply gives null.
tCinema::CINEMA_MODEL_T* findActor(uint64_t handle) {
    const sCinema* cinema = sCinema::get();
    if (!cinema || handle == 0) return nullptr;
    for (tCinema* task : {cinema->getRunning(), cinema->getPrepared()}) {
        if (!task) continue;
        for (tCinema::CINEMA_MODEL_T& actor : task->mModels) {
            if (addressOf(&actor) == handle) return &actor;
        }
    }
    return nullptr;
}

// Whether a live channel still has the cut-scene's voice key.
bool isVoicePlaying(const tCinema& cinema) {
    Vx::sAudio* engine = Vx::sAudio::get();
    // A key of 0 counts as no voice and is answered without taking the audio lock. The channel
    // found under the lock is only compared with null, so no pointer to it outlives the lock.
    const int32_t key = cinema.mChannels[tCinema::kVoiceChannel];
    if (!engine || key == 0) return false;
    Vx::cScopedLock lock(engine);
    return engine->findChannel(key) != nullptr;
}

// Command 8: whether the subtitles of the current cut have all been shown (and the voice ended).
bool isCutEnded(const tCinema& cinema) {
    // A cut-scene without subtitle table, group, rows or text is reported as not ended, so a
    // script cannot use this command to wait for the end of its cuts.
    if (!cinema.mpTextTable || !cinema.mpTextGroup || cinema.mpTextGroup->mRows.empty() || !cinema.mpText) return false;
    const auto& rows = cinema.mpTextGroup->mRows;
    // The loop looks for the last row, in table order, whose cut is not after the current one.
    // Rows are expected in ascending order of cut: a later row with a smaller cut would replace
    // the one found and change lastCut.
    int32_t last = -1;
    uint8_t lastCut = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto* ex = rows[i] ? cResourceCsvTextEx::getRowEx(*rows[i]) : nullptr;
        if (!ex || ex->mCut > cinema.mCut) continue;
        last = static_cast<int32_t>(i);
        lastCut = ex->mCut;
    }
    // With rows for cuts 1, 1 and 3, cut 2 finds row 1 with lastCut 1. That is less than 2, so the
    // current cut has no subtitles and counts as ended at once. A cut before the first row leaves
    // last at -1 and ends the same way.
    if (last < 0 || lastCut < cinema.mCut) return true;
    // For the same rows cut 3 needs a text index of at least 2 and a silent voice channel. The
    // voice is asked second, so the audio lock is taken only once the last row has been reached.
    return cinema.getTextIndex() >= last && !isVoicePlaying(cinema);
}

// Command 5: bit 0 of the skip gauge group's first parameter.
bool isSkipConfirmed(const tCinema& cinema) {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud || cinema.mSkipGaugeGroupId == 0) return false;
    // The lock is held until the return, because the group and its parameter belong to the HUD and
    // are read through plain pointers.
    Vx::cScopedLock lock(hud);
    const Vx::cHudGroup* group = hud->findGroup(cinema.mSkipGaugeGroupId);
    if (!group || group->mParams.empty() || !group->mParams.front()) return false;
    const Vx::iParam& param = *group->mParams.front();
    // The parameter's type is not known here, so its size is checked and one byte is copied out
    // instead of casting the pointer. A first byte of 3 gives true, 2 gives false.
    if (param.getValueSize() < 1) return false;
    uint8_t low = 0;
    std::memcpy(&low, param.getValuePtr(), 1);
    return (low & 1u) != 0;
}

// Looks the group up by its id at each call and under the HUD lock, so a group that has gone in
// the meantime is skipped without an error.
void setTelopHidden(const tCinema& cinema, uint8_t hidden) {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud || cinema.mTelopGroupId == 0) return;
    Vx::cScopedLock lock(hud);
    if (Vx::cHudGroup* group = hud->findGroup(cinema.mTelopGroupId)) group->mHidden = hidden;
}

// Commands 24-29: the actor's position, rotation or scale, by the command's pair.
Vx::cEasing<Vx::Vec3>& actorVector(tCinema::CINEMA_MODEL_T& actor, uint8_t command) {
    // Relies on the caller to pass 24 to 29: 24 and 25 give the position, 26 and 27 the rotation,
    // 28 and 29 the scale. The even command of a pair sets the vector, the odd one eases it.
    if (command <= 25) return actor.mPosition;
    if (command <= 27) return actor.mRotation;
    return actor.mScale;
}

}  // namespace

// The handle goes through findCinema or findActor, and the operands are read to their end even
// when the handle is unknown, so that ip leaves the instruction correctly. Only then is a missing
// cut-scene or actor skipped or answered with 0.
void scriptCmd_cinema(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    sCinema* cinema = sCinema::get();
    switch (command) {
        case 0: {
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            // Moved before the manager is tested: the name must be stepped over even when nothing
            // can be loaded. A string that cannot be read returns above with ip unchanged.
            ip = next;
            if (cinema) cinema->load({Vx::hashString(name), 1});
            return;
        }
        case 1:
        case 2:
        case 3:
            ip += 4;
            if (!cinema) return;
            if (command == 1) cinema->play();
            if (command == 2) cinema->requestEnd();
            if (command == 3) cinema->cancel();
            return;
        case 4:
            ip += 4;
            setFlag(record, cinema && cinema->isPlaying() ? 1 : 0);
            return;
        case 5:
        case 6:
        case 8:
        case 13:
        case 15:
        case 18:
        case 19: {
            // The lookup runs before the fault test, which is possible because it only compares
            // addresses. Its result is not used until the test has passed.
            tCinema* c = findCinema(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            switch (command) {
                case 5:
                    setFlag(record, c && isSkipConfirmed(*c) ? 1 : 0);
                    return;
                case 6:
                    setResult(record, c ? c->mCut : 0);
                    return;
                case 8:
                    setFlag(record, c && isCutEnded(*c) ? 1 : 0);
                    return;
                case 13:
                    setFloat(record, c ? static_cast<double>(c->mCutTime) : 0.0);
                    return;
                case 15: {
                    // The animation comes from the game camera; the cut-scene supplies only the id
                    // of its data group. If the cut-scene, the animation or the group is missing,
                    // result and flag are both 0.
                    Vx::cCameraAnimation* animation = c ? tGameCamera::findAnimation() : nullptr;
                    setBoth(record, addressOf(animation ? animation->findDataGroup(c->mCameraGroupId) : nullptr));
                    return;
                }
                default:
                    if (c) setTelopHidden(*c, command == 19 ? 1 : 0);
                    return;
            }
        }
        case 7: {
            uint64_t handle = 0, cut = 0;
            script->getRegisterRefU(record, ip, handle, cut);
            if (script->hasFault()) return;
            // Only the low byte of the operand is used, so 256 selects cut 0.
            if (tCinema* c = findCinema(handle)) c->setCut(static_cast<uint8_t>(cut));
            return;
        }
        case 9:
        case 10:
        case 11:
        case 12:
        case 16:
        case 20: {
            tCinema* c = findCinema(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* text = scriptCmd_inlineString(script, ip, next);
            if (!text) return;
            if (command == 16) {
                ip = next;
                if (!c) return;
                // First half of a pair with command 17: this one names the row to blend from and
                // puts the blend at 0, command 17 names the row to blend to and eases the blend to
                // 1.
                c->mSceneRowFrom = Vx::hashString(text);
                c->mSceneRowBlend.setValue(0.0f);
                return;
            }
            if (command == 20) {
                ip = next;
                setBoth(record, addressOf(c ? c->findModel(text) : nullptr));
                return;
            }
            // Two choices lie in the four commands: 11 and 12 pass true as the second argument
            // where 9 and 10 pass false, and 9 and 11 answer at once where 10 and 12 wait.
            const bool reached = c && c->isTextPassed(text, command >= 11);
            if (command == 9 || command == 11) {
                ip = next;
                setFlag(record, reached ? 1 : 0);
                return;
            }
            // Waiting: the same instruction runs again next frame. A stale handle never
            // becomes reached, so it moves on instead of waiting for ever.
            if (!reached && c) {
                ip = nullptr;
                return;
            }
            ip = next;
            return;
        }
        case 14: {
            tCinema* c = findCinema(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* table = scriptCmd_inlineString(script, ip, next);
            if (!table) return;
            // The group name starts where the table name ended, so next is both the start of this
            // read and the place for its end. ip moves only after both strings have been accepted.
            const char* group = scriptCmd_inlineString(script, next, next);
            if (!group) return;
            ip = next;
            // When the named table and group are refused, the set-up is called once more with null
            // names. The script gets no answer in either case.
            if (c && !c->setupText(table, group)) c->setupText(nullptr, nullptr);
            return;
        }
        case 17: {
            tCinema* c = findCinema(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            const uint32_t frames = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* row = scriptCmd_inlineString(script, ip + 4, next);
            if (!row) return;
            ip = next;
            if (!c) return;
            c->mSceneRowTo = Vx::hashString(row);
            Vx::cEasing<float>& blend = c->mSceneRowBlend;
            // The duration is an inline word read as a signed integer, so 30 gives 30.0 frames.
            // The blend runs on from its present value to 1, so it covers the whole way only if
            // command 16 has put it at 0 first.
            blend.playFromCurrent(Vx::iEasing::Normal, static_cast<float>(static_cast<int32_t>(frames)),
                                  Vx::iEasing::Linear, blend.mParam, 1.0f, false);
            return;
        }
        case 21: {
            uint64_t handle = 0, name = 0;
            script->getRegisterRefU(record, ip, handle, name);
            if (script->hasFault()) return;
            tCinema* c = findCinema(handle);
            // Same answer as command 20, but the name comes from a register as an address and is
            // resolved by textAt instead of lying in the instruction.
            setBoth(record, addressOf(c ? c->findModel(scriptCmd_textAt(script, name)) : nullptr));
            return;
        }
        case 22: {
            const tCinema::CINEMA_MODEL_T* actor = findActor(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            setBoth(record, addressOf(actor ? actor->mpModel.get() : nullptr));
            return;
        }
        case 23: {
            uint64_t handle = 0, on = 0;
            script->getRegisterRefU(record, ip, handle, on);
            if (script->hasFault()) return;
            tCinema::CINEMA_MODEL_T* actor = findActor(handle);
            // Brought to 0 or 1 before the comparison: an operand of 5 must equal a stored 1, or
            // an actor already visible would count as changed and have its bones reset.
            const uint8_t visible = on != 0 ? 1 : 0;
            if (!actor || actor->mbVisible == visible) return;
            actor->mbVisible = visible;
            // A model shown again starts its swinging bones from the pose it shows.
            if (visible && actor->mpModel) {
                if (Vx::cDynamicBoneManager* bones = actor->mpModel->getDynamicBoneManager()) bones->mResetRequest = 1;
            }
            return;
        }
        case 24:
        case 26:
        case 28: {
            tCinema::CINEMA_MODEL_T* actor = findActor(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            uint32_t words[3];
            if (!inlineWords(script, ip, words, 3)) return;
            // The vector's three words are stepped over before the actor is tested, so an unknown
            // handle does not leave ip on the data.
            ip += 12;
            if (actor) actorVector(*actor, command).setValue(vec3Of(words));
            return;
        }
        case 25:
        case 27:
        case 29: {
            tCinema::CINEMA_MODEL_T* actor = findActor(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            // The words are the easing type, the duration in frames as a signed integer, the
            // curve, its float parameter and the target. The single target goes to x, y and z
            // alike, so 2.0 eases the vector to (2, 2, 2).
            uint32_t words[5];
            if (!inlineWords(script, ip, words, 5)) return;
            ip += 20;
            if (!actor) return;
            const float target = std::bit_cast<float>(words[4]);
            actorVector(*actor, command)
                .playFromCurrent(static_cast<uint8_t>(words[0]), static_cast<float>(static_cast<int32_t>(words[1])),
                                 static_cast<uint8_t>(words[2]), std::bit_cast<float>(words[3]),
                                 Vx::Vec3{target, target, target}, true);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
