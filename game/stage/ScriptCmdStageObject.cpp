// Command group 51: the current stage as scripts see it. Name and flag tests, the music handed
// over to the next stage, the stage's sounds, its script hooks, its scene (rows and their
// blend, overwrites, weather, sound volume, filters), database entries, ray casts and the stage
// objects with their transforms, attribute flags and model records.
//
// Without a current stage a command only moves past its operands and inline data and gives 0
// where it has a result. Stage objects, databases and model records named by operands are
// compared with what the current stage (or the stage manager) holds before they are followed:
// any other handle does nothing and gives 0.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "event/cEvComFx.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "flow/iGame.h"
#include "graphics/sRenderer.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdVariables.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBgScene.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "stage/tBgHome.h"
#include "system/Hash.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// The largest finite float. castStageRay takes only a distance below it as a hit, so a distance
// equal to it means that nothing was struck.
constexpr float kNoHit = 3.4028235e38f;
constexpr float kMinFrames = 0.00001f;

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// The inline string at text; null when it leaves the image (the script has faulted).
const char* inlineText(tScript* script, const uint8_t* text, const uint8_t*& next) {
    return scriptCmd_inlineString(script, text, next);
}

// A name given inline behind the instruction word (inlined) or as the address of a text in an
// operand; false when the script faulted reading it.
bool readName(tScript* script, uint64_t* record, const uint8_t*& ip, bool inlined, std::string& name) {
    // Both forms leave ip past what they read: the inline one by taking next, the operand one
    // because getRegisterU moves ip itself. The text is copied into name, so callers hold their
    // own string.
    if (inlined) {
        const uint8_t* next = nullptr;
        const char* text = inlineText(script, ip + 4, next);
        if (!text) return false;
        name = text;
        ip = next;
        return true;
    }
    const uint64_t text = script->getRegisterU(record, ip);
    if (script->hasFault()) return false;
    name = scriptCmd_textAt(script, text);
    return true;
}

// The value of A and the address of B: the pair's words read twice, as each reader takes them.
bool valueAndAddress(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& value, uint64_t& addressB) {
    const uint8_t* start = ip;
    uint64_t unused = 0;
    script->getRegisterRefU(record, ip, value, unused);
    if (script->hasFault()) return false;
    // Each reader moves ip past the same pair. Setting it back makes the second one start at the
    // first word too, and leaves ip behind the pair once, not twice.
    ip = start;
    uint64_t addressA = 0;
    script->getOperandAtV(record, ip, addressA, addressB);
    return !script->hasFault();
}

// A stage object the current stage holds.
iBgObject* liveObject(const tBg* stage, uint64_t handle) {
    // The handle is compared and never followed; the pointer returned is the stage's own. A
    // non-null result also means that stage is not null, which command 45 relies on.
    if (!stage || handle == 0) return nullptr;
    for (const auto& object : stage->getObjects()) {
        if (addressOf(object.get()) == handle) return object.get();
    }
    return nullptr;
}

cBgObjectModel* liveModelObject(const tBg* stage, uint64_t handle) {
    iBgObject* object = liveObject(stage, handle);
    if (!object || object->getType() != iBgObject::KIND_MODEL) return nullptr;
    return dynamic_cast<cBgObjectModel*>(object);
}

// A stage database entry the stage manager holds.
cBgDatabase* liveDatabase(uint64_t handle) {
    // Goes through the databases the manager lists, not only the current stage's. 0 is refused
    // first, as a lookup that found nothing could otherwise match it.
    const sBg* stages = sBg::get();
    if (!stages || handle == 0) return nullptr;
    for (const uint32_t hash : stages->getDatabaseHashes()) {
        cBgDatabase* database = stages->getDatabase(hash);
        if (addressOf(database) == handle) return database;
    }
    return nullptr;
}

// The first byte of a part or material record of one of the current stage's model objects.
uint8_t* liveRecord(const tBg* stage, uint64_t handle) {
    // Looks through two arrays of each model object, first the mesh states and then the materials.
    // Only the exact start of a record matches, so an address inside one is refused. Command 67
    // changes the byte returned.
    if (!stage || handle == 0) return nullptr;
    for (const auto& object : stage->getObjects()) {
        auto* model = dynamic_cast<cBgObjectModel*>(object.get());
        if (!model) continue;
        for (auto& state : model->mMeshStates) {
            if (addressOf(&state) == handle) return reinterpret_cast<uint8_t*>(&state);
        }
        // mpMaterials can be null, so it is part of the loop condition: such a model has its
        // materials skipped whatever its count says.
        for (size_t i = 0; model->mpMaterials && i < model->mMaterialCount; ++i) {
            if (addressOf(&model->mpMaterials[i]) == handle) return reinterpret_cast<uint8_t*>(&model->mpMaterials[i]);
        }
    }
    return nullptr;
}

// Calls hook n with its argument block {n, values...}; a number the stage has no hook for does
// nothing.
void callHook(tBg* stage, int64_t n, const uint32_t* values, uint32_t count) {
    // Valid numbers run from 0 to size - 1: with 3 hooks, 2 is called while 3 and -1 do nothing.
    if (!stage || n < 0 || static_cast<uint64_t>(n) >= stage->getCallbacks().size()) return;
    // The block always has five words, and those without a value stay 0. Hook 3 with the floats
    // 1.0 and 2.0 gets {3, 0x3F800000, 0x40000000, 0, 0}.
    uint32_t block[5] = {static_cast<uint32_t>(n), 0, 0, 0, 0};
    for (uint32_t i = 0; i < count && i < 4; ++i) block[i + 1] = values[i];
    stage->callCallback(static_cast<int32_t>(n), block);
}

uint32_t floatBits(double value) {
    return std::bit_cast<uint32_t>(static_cast<float>(value));
}

// Command 2: the music before moving to the named stage.
void handOverMusic(tBg* stage, const std::string& destination, int64_t frames) {
    const sBg* stages = sBg::get();
    const cBgDatabase* next = stages ? stages->getDatabaseByName(destination) : nullptr;
    if (!next || next->mBgm == -1) return;
    if (stage) {
        // -3 is the value for which playDatabaseMusic lets the home stage choose its music. When
        // both stages have it, nothing is faded.
        if (stage->getDatabase().mBgm == -3 && next->mBgm == -3) return;
        // A home stage is given the fade through its own two fields, and the stream channel is not
        // touched here. The frame count keeps its low 16 bits: 65566 becomes 30.
        if (auto* home = dynamic_cast<tBgHome*>(stage); home && stage->isHome()) {
            home->mMusicMode = tBgHome::MUSIC_FADE_OUT;
            home->mMusicFade = static_cast<uint16_t>(frames & 0xFFFF);
            return;
        }
    }
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!audio) return;
    Vx::cScopedLock lock(audio);
    Vx::cAudioChannel* playing = audio->findStreamChannel();
    // A channel already playing the destination's music goes on without a break. mBgm is converted
    // to unsigned 16 bits to compare with the sound id, so -3 compares as 65533.
    if (playing && playing->getSoundId() != static_cast<uint16_t>(next->mBgm))
        playing->stop(static_cast<int32_t>(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX)));
}

// Command 3: the sounds of the stage's effect components, then those of its scene.
void stopStageSounds(tBg* stage, int64_t frames) {
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!audio) return;
    const auto fade = static_cast<int32_t>(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX));
    // The second registration list holds stage objects that carry events.
    std::vector<void*> listed;
    {
        // The list is copied under the stage's mutex and walked after it is let go, so no audio
        // call below is made with the mutex held.
        platform::ScopedLock lock(stage->getStageMutex());
        listed = stage->getRegistration(iBgObject::kListEvent);
    }
    for (void* entry : listed) {
        // The entries are untyped, and the copy may be out of date by now, so each is looked up
        // among the stage's objects before it is followed.
        const iBgObject* object = liveObject(stage, addressOf(entry));
        const cEventObject* event = object ? object->mpEventObject.get() : nullptr;
        auto* fx = event ? dynamic_cast<cEvComFx*>(event->findComponent(iEventComponent::TYPE_FX)) : nullptr;
        if (!fx) continue;
        for (const int32_t key : fx->mSoundKeys) audio->stop(key, fade);
    }
    if (const cBgScene* scene = stage->getScene()) {
        for (const int32_t key : scene->getAudioKeys()) audio->stop(key, fade);
    }
}

// Command 14: the first object within the radius whose event runs a script whose path holds
// the text.
iBgObject* findObjectNear(const tBg& stage, const Vx::Vec3& centre, double radius, const char* text) {
    // Compares squared distances and so needs no root: with radius 5, an object at offset (3, 0,
    // 4) has 25 <= 25 and is still inside. The stage's order decides between several matches, not
    // the distance.
    const double r2 = radius * radius;
    for (const auto& object : stage.getObjects()) {
        const Vx::Vec3 d = object->mPosition - centre;
        const double distance2 = double{d.x} * d.x + double{d.y} * d.y + double{d.z} * d.z;
        // Written as a negated <= so that a NaN distance or radius is refused too. The test for an
        // event object keeps the next line from following null.
        if (!(distance2 <= r2) || !object->mpEventObject) continue;
        auto* script = dynamic_cast<const cEvComScript*>(object->mpEventObject->findComponent(iEventComponent::TYPE_SCRIPT));
        if (script && script->mPath.find(text) != std::string::npos) return object.get();
    }
    return nullptr;
}

// Command 21: the static collision along b from a.
bool castStageRay(tScript* script, const tBg& stage, uint64_t a, uint64_t b) {
    // a and b are both input and output: they hold the origin and the direction, and after a hit
    // the point struck and the normal there. After a miss both keep their values.
    tBg::RAY_QUERY_T query;
    query.mOrigin = script->getVec3Operand(a);
    query.mDirection = script->getVec3Operand(b);
    query.mLength = 0.0f;
    query.mMask = 255;
    query.mbPositionFilter = 1;
    query.mbObjects = 0;
    tBg::RAY_RESULT_T hit;
    stage.castRay(query, hit);
    if (!(hit.mDistance < kNoHit)) return false;
    script->setVec3Operand(a, query.mOrigin + query.mDirection * hit.mDistance);
    script->setVec3Operand(b, hit.mNormal);
    return true;
}

// Command 25: the main table blends to the named row.
void blendToRow(cBgScene& scene, uint32_t frames, const char* row) {
    // The word is read as an integer count of frames.
    scene.setExRow(row, static_cast<float>(static_cast<int32_t>(frames)));
}

// Command 32: the stage-sound volume eases to volume.
void fadeStageVolume(cBgScene& scene, double frames, double volume) {
    Vx::cEasing<float>& easing = scene.mStageVolume;
    const auto to = static_cast<float>(volume);
    // Already at the target: any easing under way is switched off, and start and end are set to
    // the one value, so that a fade started earlier cannot carry the volume away.
    if (easing.mCurrent == to) {
        easing.mMode = Vx::iEasing::NoActive;
        easing.mStart = easing.mCurrent;
        easing.mEnd = to;
        return;
    }
    // Starts from the current value, so a fade that interrupts another continues from where that
    // one stood, without a jump.
    easing.play(Vx::iEasing::Normal, static_cast<float>(frames), Vx::iEasing::Linear, 0.0f, easing.mCurrent, to, true);
}

// Command 41: the database's music through the game's audio front end.
Vx::cAudioChannel* playDatabaseMusic(const cBgDatabase& database) {
    int16_t id = database.mBgm;
    // For -3 the home stage's choice replaces the id, unless the choice is 255; the id then stays
    // -3 and goes to playBgm as it is.
    if (id == -3) {
        const uint8_t chosen = tBgHome::selectHomeBgm();
        if (chosen != 255) id = chosen;
    }
    // The global sAudio, not the Vx::sAudio that handOverMusic and stopStageSounds work on.
    sAudio* audio = sAudio::get();
    return audio ? audio->playBgm(id) : nullptr;
}


// Commands 34-38: the inline kind word and name behind the operand; false when they leave the
// image.
bool readOverwriteName(tScript* script, const uint8_t*& ip, uint8_t& kind, const char*& name) {
    // The operand has been read by now, so ip stands on the kind word and the name follows 4 bytes
    // on. Only the low byte of the word is the kind. ip moves once both parts have been read.
    const uint32_t word = script->readInlineWord(ip, 0);
    if (script->hasFault()) return false;
    const uint8_t* next = nullptr;
    name = inlineText(script, ip + 4, next);
    if (!name) return false;
    kind = static_cast<uint8_t>(word & 0xFF);
    ip = next;
    return true;
}

}  // namespace

// Each case moves ip past the whole command with or without a stage, so the script goes on at the
// same place. Register readers move ip on their own, inline text moves it by way of next, and
// plain inline words need an explicit step. After a fault the case returns without giving a
// result.
void scriptCmd_stageObject(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    tBg* stage = currentStage();
    cBgScene* scene = stage ? stage->getScene() : nullptr;
    switch (command) {
        // Command 0 compares hashes and accepts a match with the database's name, region or group;
        // command 1 compares the mStage text itself and accepts nothing else.
        case 0:
        case 1: {
            const uint8_t* next = nullptr;
            const char* name = inlineText(script, ip + 4, next);
            if (!name) return;
            ip = next;
            bool match = false;
            if (stage) {
                const cBgDatabase& database = stage->getDatabase();
                if (command == 0) {
                    const uint32_t hash = Vx::hashString(name);
                    match = hash == database.mNameHash || hash == database.mRegionHash || hash == database.mGroupHash;
                } else {
                    match = database.mStage == name;
                }
            }
            setFlag(record, match);
            return;
        }
        case 2: {
            uint64_t name = 0, frames = 0;
            script->getRegisterRefU(record, ip, name, frames);
            if (script->hasFault()) return;
            handOverMusic(stage, scriptCmd_textAt(script, name), static_cast<int64_t>(frames));
            return;
        }
        case 3: {
            const int64_t frames = script->getRegister(record, ip);
            if (script->hasFault() || !stage) return;
            stopStageSounds(stage, frames);
            return;
        }
        case 4:
        case 5: {
            std::string name;
            if (!readName(script, record, ip, command == 4, name)) return;
            setBoth(record, stage && stage->getBgFlag(Vx::hashString(name)) ? 1 : 0);
            return;
        }
        // Sets several flags to one value from a comma-separated list. The pieces are hashed
        // exactly as written, blanks included, so "a, b" looks for "a" and " b".
        case 6: {
            const int64_t value = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* names = inlineText(script, ip, next);
            if (!names) return;
            ip = next;
            if (!stage) return;
            std::string_view rest(names);
            while (true) {
                const size_t comma = rest.find(',');
                const std::string piece(rest.substr(0, comma));
                const uint32_t hash = Vx::hashString(piece);
                // Names the stage has no flag for are passed over, and the rest of the list is
                // still handled.
                if (stage->hasBgFlag(hash)) stage->setBgFlag(hash, value != 0);
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            return;
        }
        case 7:
            setBoth(record, addressOf(stage));
            ip += 4;
            return;
        case 8:
            setFlag(record, stage && stage->getDatabase().mStageHash == Vx::hashString("Home"));
            ip += 4;
            return;
        case 9: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            callHook(stage, n, nullptr, 0);
            return;
        }
        case 10: {
            int64_t n = 0, a = 0;
            script->getRegisterRef(record, ip, n, a);
            if (script->hasFault()) return;
            const uint32_t values[1] = {static_cast<uint32_t>(a)};
            callHook(stage, n, values, 1);
            return;
        }
        // Command 11 passes one float, 12 two and 13 three. The first comes with the hook number,
        // the loop reads the command - 11 others, and command - 10 is the count: 13 reads two more
        // and passes three.
        case 11:
        case 12:
        case 13: {
            int64_t n = 0;
            double x = 0.0;
            script->getPointerOperand2(record, ip, n, x);
            uint32_t values[3] = {floatBits(x), 0, 0};
            for (uint32_t i = 1; i <= static_cast<uint32_t>(command - 11); ++i) {
                values[i] = floatBits(script->getFloatOperand(record, ip));
            }
            if (script->hasFault()) return;
            callHook(stage, n, values, static_cast<uint32_t>(command - 10));
            return;
        }
        // The operand gives the radius and the address of the centre. The vector at that address
        // is read only when there is a stage to search.
        case 14: {
            uint64_t centreAt = 0;
            const double radius = script->getFloatOperandV(record, ip, centreAt);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* text = inlineText(script, ip, next);
            if (!text) return;
            ip = next;
            const iBgObject* found = stage ? findObjectNear(*stage, script->getVec3Operand(centreAt), radius, text) : nullptr;
            setBoth(record, addressOf(found));
            return;
        }
        case 15: {
            const int64_t hide = script->getRegister(record, ip);
            if (script->hasFault() || !stage) return;
            stage->setHidden(hide != 0);
            return;
        }
        // Works without a current stage, as the colour belongs to the renderer. The inline word
        // follows the instruction word, 4 + 4 = 8 bytes.
        case 16: {
            const uint32_t colour = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            if (Vx::sRenderer* renderer = Vx::sRenderer::get()) renderer->mClearColor = colour;
            return;
        }
        case 17:
            setFlag(record, iGame::get() == nullptr);
            ip += 4;
            return;
        case 18:
            setBoth(record, stage ? addressOf(&stage->getDatabase()) : 0);
            ip += 4;
            return;
        case 19:
        case 20: {
            std::string name;
            if (!readName(script, record, ip, command == 19, name)) return;
            const sBg* stages = sBg::get();
            setBoth(record, stages ? addressOf(stages->getDatabaseByName(name)) : 0);
            return;
        }
        case 21: {
            uint64_t a = 0, b = 0;
            script->getOperandAtV(record, ip, a, b);
            if (script->hasFault()) return;
            setFlag(record, stage && castStageRay(script, *stage, a, b));
            return;
        }
        case 22:
        case 23:
        case 27:
        case 28:
        case 33:
            ip += 4;
            if (!scene) return;
            if (command == 22) scene->applyParams();
            if (command == 23) scene->setRefreshMode(cBgScene::REFRESH_NEXT);
            if (command == 27) scene->readFilter();
            if (command == 28) {
                for (const auto& weather : scene->mWeathers) weather->leave();
            }
            if (command == 33) scene->clearOverwrites();
            return;
        // Three operands from two reads: the pair gives the season and the weather, a further
        // register the slot. Each is cut to its low byte.
        case 24: {
            int64_t season = 0, weather = 0;
            script->getRegisterRef(record, ip, season, weather);
            const int64_t slot = script->getRegister(record, ip);
            if (script->hasFault() || !scene) return;
            scene->setOverrideTime(static_cast<uint8_t>(season), static_cast<uint8_t>(weather),
                                   static_cast<uint8_t>(slot));
            return;
        }
        // The frame word is at offset 4 and the row name at offset 8. ip is moved only by taking
        // next, once the name has been read whole.
        case 25: {
            const uint32_t frames = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* row = inlineText(script, ip + 8, next);
            if (!row) return;
            ip = next;
            if (scene) blendToRow(*scene, frames, row);
            return;
        }
        // The second name begins where the first ends, so next is passed both as the place to read
        // and as the place to store the new end. ip changes only after both were read.
        case 26: {
            const uint32_t frames = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* from = inlineText(script, ip + 8, next);
            if (!from) return;
            const char* to = inlineText(script, next, next);
            if (!to) return;
            ip = next;
            if (scene) scene->setExRows(from, to, static_cast<float>(static_cast<int32_t>(frames)));
            return;
        }
        case 29: {
            const int64_t kind = script->getRegister(record, ip);
            if (!script->hasFault() && scene) scene->mWeatherOverride = static_cast<uint8_t>(kind);
            return;
        }
        // Command 31 sets the volume at once; command 32 below eases to it.
        case 30:
        case 31: {
            const double value = script->getFloatOperand(record, ip);
            if (script->hasFault() || !scene) return;
            if (command == 30) scene->mAmbientScale = static_cast<float>(value);
            if (command == 31) scene->mStageVolume.setValue(static_cast<float>(value));
            return;
        }
        case 32: {
            double frames = 0.0, volume = 0.0;
            script->getPointerOperand(record, ip, frames, volume);
            if (script->hasFault() || !scene) return;
            fadeStageVolume(*scene, frames, volume);
            return;
        }
        // The value is read before the kind and name, because it comes first in the instruction.
        // bits holds an integer, or for command 36 the bit pattern of a double; at holds an
        // address for 37 and 38.
        case 34:
        case 35:
        case 36:
        case 37:
        case 38: {
            uint64_t bits = 0;
            uint64_t at = 0;
            if (command == 36) {
                bits = std::bit_cast<uint64_t>(script->getFloatOperand(record, ip));
            } else if (command == 37 || command == 38) {
                script->getOperandAt(record, ip, at);
            } else {
                bits = script->getRegisterU(record, ip);
            }
            if (script->hasFault()) return;
            uint8_t kind = 0;
            const char* name = nullptr;
            if (!readOverwriteName(script, ip, kind, name) || !scene) return;
            // The argument's type picks the setOverwrite overload, so the casts matter. The bits
            // 0xFFFFFFFF arrive as -1 from command 34 and as 4294967295 from command 35.
            switch (command) {
                case 34:
                    scene->setOverwrite(kind, name, static_cast<int>(bits));
                    break;
                case 35:
                    scene->setOverwrite(kind, name, static_cast<unsigned int>(bits));
                    break;
                case 36:
                    scene->setOverwrite(kind, name, static_cast<float>(std::bit_cast<double>(bits)));
                    break;
                case 37:
                    scene->setOverwrite(kind, name, script->getVec3Operand(at));
                    break;
                default:
                    scene->setOverwrite(kind, name, script->getVec4Operand(at));
                    break;
            }
            return;
        }
        case 39: {
            uint64_t handle = 0, mask = 0;
            script->getRegisterRefU(record, ip, handle, mask);
            if (script->hasFault()) return;
            const cBgDatabase* database = liveDatabase(handle);
            setFlag(record, database ? (database->mStageFlags & mask) : 0);
            return;
        }
        // Command 40 gives the low byte of mAttribute: 0x0103 gives 3. Command 41 starts the music
        // and gives the channel's address, or 0 for an unknown handle or when there is no audio
        // front end.
        case 40:
        case 41: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const cBgDatabase* database = liveDatabase(handle);
            if (command == 40) {
                setResult(record, database ? (database->mAttribute & 0xFF) : 0);
            } else {
                setResult(record, database ? addressOf(playDatabaseMusic(*database)) : 0);
            }
            return;
        }
        // For an unknown handle nothing is written, and the script's buffer keeps what it held.
        case 42: {
            uint64_t handle = 0, buffer = 0;
            script->getRegisterRefU(record, ip, handle, buffer);
            if (script->hasFault()) return;
            if (const cBgDatabase* database = liveDatabase(handle))
                scriptCmd_writeText(script, buffer, database->getPlaceName(-1).c_str());
            return;
        }
        case 43:
        case 44: {
            std::string name;
            if (!readName(script, record, ip, command == 43, name)) return;
            setBoth(record, stage ? addressOf(stage->findBgObject(name)) : 0);
            return;
        }
        case 45: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const iBgObject* object = liveObject(stage, handle);
            setBoth(record, object ? addressOf(stage->findModelOf(object)) : 0);
            return;
        }
        case 46: {
            const uint8_t* next = nullptr;
            const char* text = inlineText(script, ip + 4, next);
            if (!text) return;
            ip = next;
            setBoth(record, stage ? addressOf(stage->findModelByName(text)) : 0);
            return;
        }
        case 47:
        case 48:
        case 49:
        case 50: {
            uint64_t handle = 0, bits = 0;
            script->getRegisterRefU(record, ip, handle, bits);
            if (script->hasFault()) return;
            iBgObject* object = liveObject(stage, handle);
            const auto mask = static_cast<uint32_t>(bits);
            // The test command must answer even for an unknown handle, so its flag is set before
            // the null check ends the others.
            if (command == 47) setFlag(record, object ? (object->mAttribute & mask) : 0);
            if (!object) return;
            // Set, clear and flip: attribute 6 with mask 3 becomes 7, 4 or 5.
            if (command == 48) object->mAttribute |= mask;
            if (command == 49) object->mAttribute &= ~mask;
            if (command == 50) object->mAttribute ^= mask;
            object->markDrawChanged();
            return;
        }
        case 51: {
            uint64_t handle = 0, out = 0;
            if (!valueAndAddress(script, record, ip, handle, out)) return;
            const int64_t axis = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const iBgObject* object = liveObject(stage, handle);
            if (!object) return;
            // Codes outside 0 to 6 must not reach the cast to AxisCode; they write a default Vec3
            // instead.
            const Vx::Vec3 value = axis >= 0 && axis <= 6 ? object->mMatrix.getAxis(static_cast<Vx::AxisCode>(axis))
                                                          : Vx::Vec3();
            script->setVec3Operand(out, value);
            return;
        }
        // Three pairs, even to read and odd to write: 52 and 53 the position, 54 and 55 the
        // rotation, 56 and 57 the scale. Command 58 instead carries a point through the object's
        // matrix.
        case 52:
        case 53:
        case 54:
        case 55:
        case 56:
        case 57:
        case 58: {
            uint64_t handle = 0, at = 0;
            if (!valueAndAddress(script, record, ip, handle, at)) return;
            iBgObject* object = liveObject(stage, handle);
            if (!object) return;
            Vx::Vec3* field = command <= 53 ? &object->mPosition : command <= 55 ? &object->mRotation : &object->mScale;
            // Must come before the test for even numbers, which 58 would pass and then read the
            // scale.
            if (command == 58) {
                const Vx::Vec3 p = script->getVec3Operand(at);
                const Vx::Matrix& m = object->mMatrix;
                // Each axis is weighted by one coordinate and the translation added, and the
                // result replaces the point it was read from. With unit axes and translation (10,
                // 0, 0), (1, 2, 3) becomes (11, 2, 3).
                script->setVec3Operand(at, m.getAxis(Vx::AxisX) * p.x + m.getAxis(Vx::AxisY) * p.y +
                                               m.getAxis(Vx::AxisZ) * p.z + m.getAxis(Vx::AxisTranslation));
            } else if ((command & 1) == 0) {
                script->setVec3Operand(at, *field);
            } else {
                *field = script->getVec3Operand(at);
                // Only the field and this mark change here. mMatrix, which commands 51 and 58
                // read, is not recomputed in this case.
                object->mbDirty = true;
            }
            return;
        }
        case 59: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const iBgObject* object = liveObject(stage, handle);
            setBoth(record, object ? addressOf(object->mpEventObject.get()) : 0);
            return;
        }
        // Works on model objects only; for any other kind of object the vector stays untouched.
        // The channels map in order, r, g, b, a to x, y, z, w.
        case 60:
        case 61: {
            uint64_t handle = 0, at = 0;
            if (!valueAndAddress(script, record, ip, handle, at)) return;
            cBgObjectModel* model = liveModelObject(stage, handle);
            if (!model) return;
            if (command == 60) {
                const Vx::ColorF& c = model->getColor();
                script->setVec4Operand(at, Vx::Vec4(c.r, c.g, c.b, c.a));
            } else {
                const Vx::Vec4 v = script->getVec4Operand(at);
                model->setColor(Vx::ColorF{v.x, v.y, v.z, v.w});
            }
            return;
        }
        case 62:
        case 63:
        case 64: {
            uint64_t handle = 0, bits = 0;
            script->getRegisterRefU(record, ip, handle, bits);
            if (script->hasFault()) return;
            cBgObjectModel* model = liveModelObject(stage, handle);
            const auto mask = static_cast<uint32_t>(bits);
            if (command == 62) setFlag(record, model ? (model->mOptionMask & mask) : 0);
            if (!model) return;
            if (command == 63) model->setOptionMask(mask);
            if (command == 64) model->clearOptionMask(mask);
            return;
        }
        // The handle comes first and the name directly behind it, so the text is read at ip
        // without an offset. The name is read even if no model matches, to move ip past it.
        case 65:
        case 66: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = inlineText(script, ip, next);
            if (!name) return;
            ip = next;
            cBgObjectModel* model = liveModelObject(stage, handle);
            const void* found = nullptr;
            if (model) {
                found = command == 65 ? static_cast<const void*>(model->findMaterialSnapshot(name))
                                      : static_cast<const void*>(model->findMeshState(name));
            }
            setBoth(record, addressOf(found));
            return;
        }
        // Bit 0 of the record's first byte works as an off mark, so a zero operand sets it and any
        // other clears it: 0x06 becomes 0x07 with 0, and 0x06 again with 1. The other seven bits
        // stay.
        case 67: {
            uint64_t handle = 0, on = 0;
            script->getRegisterRefU(record, ip, handle, on);
            if (script->hasFault()) return;
            uint8_t* first = liveRecord(stage, handle);
            if (!first) return;
            *first = on == 0 ? static_cast<uint8_t>(*first | 1u) : static_cast<uint8_t>(*first & ~1u);
            return;
        }
        case 68: {
            uint64_t handle = 0, out = 0;
            script->getRegisterRefU(record, ip, handle, out);
            if (script->hasFault()) return;
            if (const iBgObject* object = liveObject(stage, handle)) scriptCmd_writeFloat3(script, out, object->getHalfExtents(), "size");
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
