// Command group 36: models and what hangs on them. A model's scale, opacity and materials, its
// dynamic bones, attachments on its joints, transform offsets of its joints, its animation
// player (play, stop, speed, time, waits), the layered animation of a parts layer and colour
// fades with their presets. A handle that names no live model or part of one (or no colour
// fade or preset of a live character) makes a command only move past its inline arguments;
// a result it gives is then 0.
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "character/ScriptCmdCharacterArgs.h"
#include "file/cFileContents.h"
#include "file/sFile.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "hud/HudScriptArgs.h"
#include "math/Quaternion.h"
#include "math/cAttachment.h"
#include "model/cAnimation.h"
#include "model/cAnimationTime.h"
#include "model/cDynamicBoneManager.h"
#include "model/cModel.h"
#include "model/cModelRegistry.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "script/ScriptCmdGroups.h"
#include "script/iVirtualValue.h"
#include "script/tScriptCmd.h"
#include "system/Hash.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::OPERANDS_T;
using chrScript::readOperands;
using hudScript::cInlineReader;

namespace {

// Carries out each command in the same order: operands, then inline words, then the handle lookup
// through objectOf, then the change or the answer. That order leaves ip behind the whole command
// even when the handle is dead, and a fault returns before a model is touched. scriptCmd_model
// handles 0-16 itself and passes 17-35 to animationCommand and 36-49 to offsetAndFadeCommand.
// Handles travel between commands: 5 and 6 give the player that 17-35 take, 12 and 13 the material
// for 14-16, 39 the offset for 40-42. Between calls the code itself keeps nothing but the joint
// answers of each thread.
constexpr float kDegToRad = 0.017453292f;
// Same value as kLayerBlend but a separate use: this one blends inside one player when a new
// animation starts, the other fades between the two slots of a parts layer.
constexpr float kPlayBlend = 6.0f;
constexpr float kLayerBlend = 6.0f;
constexpr float kFallbackFadeTime = 10.0f;

// The objects a handle may name: live models and what they own, and the colour fades and
// pending fade presets of live characters. Anything else is null.
template <class T>
T* objectOf(uint64_t handle);
// The primary template has no body, so a new kind of handle needs its own specialization here
// before objectOf can be used with it.
template <>
Vx::cModel* objectOf<Vx::cModel>(uint64_t handle) {
    return Vx::modelRegistry::findModel(handle);
}
template <>
const Vx::cModel* objectOf<const Vx::cModel>(uint64_t handle) {
    return Vx::modelRegistry::findModel(handle);
}
template <>
Vx::cAnimation* objectOf<Vx::cAnimation>(uint64_t handle) {
    return Vx::modelRegistry::findAnimation(handle);
}
template <>
Vx::cPartsAnimation* objectOf<Vx::cPartsAnimation>(uint64_t handle) {
    return Vx::modelRegistry::findPartsAnimation(handle);
}
template <>
Vx::cModel::MATERIAL_SB_T* objectOf<Vx::cModel::MATERIAL_SB_T>(uint64_t handle) {
    return static_cast<Vx::cModel::MATERIAL_SB_T*>(Vx::modelRegistry::findMaterial(handle));
}
template <>
Vx::cModel::TRANSFORM_OFFSET_T* objectOf<Vx::cModel::TRANSFORM_OFFSET_T>(uint64_t handle) {
    return static_cast<Vx::cModel::TRANSFORM_OFFSET_T*>(Vx::modelRegistry::findTransformOffset(handle));
}
// The handle's address is compared with the fades that live characters hold and is given back only
// on a match, so a handle kept after its character is gone ends as null.
template <>
cModelColorFade* objectOf<cModelColorFade>(uint64_t handle) {
    auto* fade = pointerOf<cModelColorFade>(handle);
    if (!fade) return nullptr;
    return chrScript::findHolder([fade](const tCharacter& c) { return c.mColorFade.get() == fade; }) ? fade
                                                                                                     : nullptr;
}
// Same rule as for the fades, but against the preset slot of each character: a preset that has
// left mFadePreset is no longer found, even if the script still holds its handle.
template <>
cModelColorFadeData* objectOf<cModelColorFadeData>(uint64_t handle) {
    auto* data = pointerOf<cModelColorFadeData>(handle);
    if (!data) return nullptr;
    return chrScript::findHolder([data](const tCharacter& c) { return c.mFadePreset.get() == data; }) ? data
                                                                                                      : nullptr;
}
template <>
const cModelColorFadeData* objectOf<const cModelColorFadeData>(uint64_t handle) {
    return objectOf<cModelColorFadeData>(handle);
}

// readOperands with the script's all-at-once fast path first for the frequent kinds "u",
// "uu" and "uf": it decodes as readOperands does, and where it does not apply (a fault, an
// operand near the image's end or outside the variables) readOperands reads, logs and
// refuses. Inlined so that the kinds, always a literal, pick the reader at compile time.
[[gnu::always_inline]] inline bool readModelOperands(tScript* script, uint64_t* record, const uint8_t*& ip,
                                                     const char* kinds, OPERANDS_T& op) {
    using As = tScript::ReadAs;
    // Reads into a local first; op and ip change only after a successful read, so a refused fast
    // read leaves both untouched and readOperands starts again from the same ip.
    const auto two = [&](auto read) __attribute__((always_inline)) {
        tScript::OPERANDS_T<2> quick;
        if (!read(quick)) return false;
        op.mValue[0] = quick.mValue[0];
        op.mValue[1] = quick.mValue[1];
        ip = quick.mpNext;
        return true;
    };
    // The terminator is part of each comparison: "uff" and "ufff" also begin with "uf" but must
    // fall through to readOperands, or their remaining operands would stay unread.
    if (kinds[0] == 'u' && kinds[1] == '\0') {
        tScript::OPERANDS_T<1> quick;
        if (script->quickReadOne<As::Unsigned>(record, ip, quick)) {
            op.mValue[0] = quick.mValue[0];
            ip = quick.mpNext;
            return true;
        }
    } else if (kinds[0] == 'u' && kinds[1] == 'u' && kinds[2] == '\0') {
        if (two([&](tScript::OPERANDS_T<2>& q) { return script->quickRead<As::Unsigned, As::Unsigned>(record, ip, q); }))
            return true;
    } else if (kinds[0] == 'u' && kinds[1] == 'f' && kinds[2] == '\0') {
        if (two([&](tScript::OPERANDS_T<2>& q) { return script->quickRead<As::Unsigned, As::Float>(record, ip, q); }))
            return true;
    }
    return readOperands(script, record, ip, kinds, op);
}

// The kCount inline words behind the operands: all at once when they lie in the image, else
// one by one through the reader, which logs and faults as it must. False when the script
// faulted.
template <size_t kCount>
bool readInlineWords(tScript* script, const uint8_t*& ip, uint32_t (&out)[kCount]) {
    // Probing the two ends is enough because the words lie in a row: for kCount 5, words 0 and 4
    // inside the image mean that 1 to 3 are inside too, and ip then moves by 20 bytes.
    uint32_t first;
    uint32_t last;
    if (script->quickInlineWord(ip, 0, first) && script->quickInlineWord(ip, kCount - 1, last)) {
        std::memcpy(out, ip, sizeof(out));
        ip += sizeof(out);
        return true;
    }
    // The loop does not stop at a fault, so the contents of out count only when the result is
    // true.
    cInlineReader in(script, ip);
    for (uint32_t& word : out) word = in.word();
    return in.ok();
}

// Reinterprets the bits instead of converting the number: the word 0x3F800000 gives 1.0, where a
// plain cast would give 1065353216.
float realOf(uint32_t word) {
    return std::bit_cast<float>(word);
}

// While the renderer's colour fade covers the whole screen a blend would only show black.
bool screenCovered() {
    // A missing renderer or a missing fade counts as not covered, so blends then run at their
    // normal length.
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
    return fade && fade->isCovered();
}

// Commands 18-20.
void play(Vx::cAnimation& player, int32_t id, bool loop, float start) {
    Vx::cAnimation::PLAY_PARAM_T param;
    param.mId = id;
    param.mbLoop = loop ? 1 : 0;
    param.mbKeepIfSame = 1;
    param.mStartFrame = start;
    param.mSpeed = 1.0f;
    // The start commands carry no blend length of their own; a script that wants another one sets
    // it with command 21 on the same player.
    param.mBlend = screenCovered() ? 0.0f : kPlayBlend;
    player.play(param);
}

// Command 21.
void setBlend(Vx::cAnimation& player, float frames) {
    const float value = screenCovered() ? 0.0f : frames;
    // A blend needs a pose to come from, and mPrevId -1 says there is none. With 12 frames and a
    // previous animation both counters become 12 and the capture is requested; with 0, a negative
    // length, a covered screen or no previous animation all three fields are cleared, which also
    // ends a blend already running.
    if (value > 0.0f && player.mPrevId != -1) {
        player.mbCapture = 1;
        player.mBlendRemaining = player.mBlendDuration = value;
    } else {
        player.mbCapture = 0;
        player.mBlendRemaining = player.mBlendDuration = 0.0f;
    }
}

// Commands 30 and 31: the current animation's file name without its extension.
bool isCurrentNamed(const Vx::cAnimation& player, std::string_view name) {
    // A player with no entry matches no name, not even an empty one.
    if (!player.mpEntry) return false;
    std::string file = player.mpEntry->getPath().getFileName();
    // Only the last dot counts: "run.fast.ext" is compared as "run.fast", and a file name without
    // a dot is compared whole. The comparison is case-sensitive.
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos) file.resize(dot);
    return file == name;
}

// Command 36: the layer leaves its active slot and fades it out over six frames.
void switchLayer(Vx::cPartsAnimation& layer) {
    // The reference is taken before mCurrent flips, so every write to leaving below still goes to
    // the old slot.
    Vx::cAnimation& leaving = layer.getCurrent();
    // With nothing in the active slot the layer stays entirely as it is, including a fade that is
    // already under way.
    if (!leaving.hasAnimation()) return;
    layer.mCurrent = static_cast<uint8_t>((layer.mCurrent + 1) & 1);
    // The pose stays with the slot while it fades; only the ids say it is gone.
    leaving.mPrevId = leaving.mId;
    leaving.mId = -1;
    leaving.mbPlaying = 0;
    layer.mFadeDuration = kLayerBlend;
    layer.mFadeElapsed = 0.0f;
}

// Per-frame scripts name the same joints of the same models each frame; each thread keeps
// its last answers so that those lookups skip the search of the model's name table. An
// answer belongs to the model data it was found in (the joint table never changes for a
// data); the weak reference keeps a later data at the same address from taking it over.
struct JOINT_ANSWER_T {
    // Includes the terminator, so the longest name that can be kept has 31 characters.
    static constexpr size_t kNameBytes = 32;
    std::weak_ptr<Zarnik::CModelData> mData;
    // Plain copy of the address for a quick comparison. It is never followed, and it means
    // something only while mData has not expired.
    const Zarnik::CModelData* mpData = nullptr;
    char mName[kNameBytes] = {};
    // A negative index is kept like any other, so a joint that the model lacks is also answered
    // without a new search.
    int32_t mIndex = -1;
};
constexpr size_t kJointAnswers = 4;
thread_local JOINT_ANSWER_T tJointAnswers[kJointAnswers];
// The slot to overwrite next, going 0, 1, 2, 3 and back to 0. The oldest answer goes first, no
// matter how often it was used; a script that cycles through more than four joints therefore
// searches every time.
thread_local uint8_t tNextJointAnswer = 0;

int32_t jointIndex(const Vx::cModel& model, const char* name) {
    // From here on a null name is the empty name, so strcmp and strlen always get a string.
    if (!name) name = "";
    const std::shared_ptr<Zarnik::CModelData>& data = model.getModelData();
    // An unused entry has a null address and an empty name, which would match a model without data
    // asked for "". Its empty weak reference counts as expired, so the entry is passed over.
    for (JOINT_ANSWER_T& answer : tJointAnswers) {
        if (answer.mpData == data.get() && std::strcmp(answer.mName, name) == 0 && !answer.mData.expired())
            return answer.mIndex;
    }
    const int32_t index = model.findJointIndex(name);
    const size_t length = std::strlen(name);
    // Without data there is nothing to tie the answer to, and a name of 32 or more characters does
    // not fit; both are searched afresh each time. A name of 31 characters copies 32 bytes with
    // its terminator.
    if (data && length < JOINT_ANSWER_T::kNameBytes) {
        JOINT_ANSWER_T& answer = tJointAnswers[tNextJointAnswer];
        tNextJointAnswer = static_cast<uint8_t>((tNextJointAnswer + 1) % kJointAnswers);
        // The weak reference does not keep the model data alive; it lets the lookup above notice
        // that the data has gone.
        answer.mData = data;
        answer.mpData = data.get();
        std::memcpy(answer.mName, name, length + 1);
        answer.mIndex = index;
    }
    return index;
}

// The joint's world matrix as the device keeps it, or null.
const Vx::Matrix* jointMatrix(Vx::cModel& model, const char* name) {
    // The sign is tested before the cast to unsigned, since -1 would otherwise become joint
    // 4294967295.
    const int32_t index = jointIndex(model, name);
    Zarnik::JOINT_INSTANCE_T* joint = index >= 0 ? &model.getJoint(static_cast<uint32_t>(index)) : nullptr;
    // The result points into the joint instance and is not a copy, so it reads whatever the joint
    // holds later and is good only as long as that joint exists. The cast relies on world having
    // the same layout as Vx::Matrix.
    return joint ? reinterpret_cast<const Vx::Matrix*>(&joint->world) : nullptr;
}

// Command 1's attachment: one the interpreter lists at its full size, or the attachment value
// of the script's own task.
Vx::cAttachment* attachmentOf(tScript* script, uint64_t handle) {
    if (handle == 0) return nullptr;
    // Command 2 gives scripts the address of the whole virtual value, not of the attachment inside
    // it. The handle is therefore compared with the values' own addresses, and the member is
    // picked out only after a match. A script that is not a tScriptCmd has no such values and goes
    // straight to the registered objects.
    if (auto* task = dynamic_cast<tScriptCmd*>(script)) {
        for (const auto& value : task->getVirtualValues()) {
            if (value && value->getType() == iVirtualValue::TYPE_ATTACHMENT && addressOf(value.get()) == handle)
                return &static_cast<cVV_Attachment*>(value.get())->mAttachment;
        }
    }
    return tScript::isRegisteredObject(handle, sizeof(Vx::cAttachment)) ? pointerOf<Vx::cAttachment>(handle)
                                                                        : nullptr;
}

// Command 39.
Vx::cModel::TRANSFORM_OFFSET_T* transformOffset(Vx::cModel& model, const char* joint) {
    // The lookup runs first because offsets are kept by joint index, not by name.
    const int32_t index = jointIndex(model, joint);
    if (index < 0) {
        VX_WARNING("modelTsr_create : Transform not found. (%s)", joint);
        return nullptr;
    }
    // An offset that the joint already has is handed back as it stands, so asking twice keeps the
    // translation, rotation and scale set in between. Only a joint without one gets a fresh
    // record.
    for (const Vx::cModel::TRANSFORM_OFFSET_T& offset : model.getTransformOffsets()) {
        if (offset.mId == index) return const_cast<Vx::cModel::TRANSFORM_OFFSET_T*>(&offset);
    }
    Vx::cModel::TRANSFORM_OFFSET_T fresh;
    fresh.mId = index;
    return model.setTransformOffset(fresh);
}

Vx::cModel::MATERIAL_SB_T* findMaterialRecord(Vx::cModel& model, const char* name) {
    // A null name is looked up as an empty one, and if several materials share a name the first is
    // taken.
    const std::string_view wanted = name ? name : "";
    for (Vx::cModel::MATERIAL_SB_T& material : model.mMaterials) {
        if (material.mName.view() == wanted) return &material;
    }
    return nullptr;
}

// The second colour of a material record: the rim colour of its parameter block.
float* secondColor(Vx::cModel::MATERIAL_SB_T& material) {
    return material.mParam.mVectors[1];
}

void setColor(float* out, float r, float g, float b, float a) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

// Twelve reals in a fixed order: material, outline, rim, each as r, g, b, a. A fault does not stop
// the reads, so the caller has to check in.ok() before it uses the set.
cModelColorFadeData::COLOR_SET_T readColorSet(cInlineReader& in) {
    cModelColorFadeData::COLOR_SET_T set;
    for (Vx::ColorF* c : {&set.mMaterial, &set.mOutline, &set.mRim}) {
        c->r = in.real();
        c->g = in.real();
        c->b = in.real();
        c->a = in.real();
    }
    return set;
}

// Commands 17-35 on the animation player.
void animationCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    OPERANDS_T op;
    // The reader is built before the operands are decoded but used after them, so it depends on
    // seeing ip where the operand read left it. Inline values must never be read before
    // readModelOperands.
    cInlineReader in(script, ip);
    switch (command) {
        // These five share one decode because their only operand is the player; the inner switch
        // then tells them apart.
        case 17:
        case 23:
        case 29:
        case 33:
        case 35: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            Vx::cAnimation* player = objectOf<Vx::cAnimation>(op.mValue[0]);
            switch (command) {
                case 17:
                    if (player) player->stop();
                    return;
                case 23:
                    setFloat(record, player ? player->mFrame : 0.0f);
                    return;
                case 29:
                    // Going through uint32_t keeps the id to 32 bits: a player whose id is -1
                    // answers 4294967295 and not a 64-bit -1, while a dead handle answers 0.
                    setResult(record, player ? static_cast<uint32_t>(player->mId) : 0u);
                    return;
                case 33:
                    // A null ip is how a wait is signalled here; otherwise ip stays behind the
                    // operand and the script goes on. A dead player does not wait, so a script
                    // cannot hang on a model that has been removed. Command 35 makes the same test
                    // but answers it in the flag.
                    if (player && Vx::animation_isRunning(*player)) ip = nullptr;
                    return;
                default:
                    setFlag(record, player && Vx::animation_isRunning(*player) ? 1 : 0);
                    return;
            }
        }
        // The three start commands differ only in where the id comes from: 18 takes it as a signed
        // operand, 19 hashes an inline name and 20 hashes a text named by an operand.
        case 18: {
            if (!readModelOperands(script, record, ip, "usuf", op)) return;
            if (auto* player = objectOf<Vx::cAnimation>(op.mValue[0]))
                play(*player, static_cast<int32_t>(op.mValue[1]), op.mValue[2] != 0, static_cast<float>(op.floatAt(3)));
            return;
        }
        case 19: {
            if (!readModelOperands(script, record, ip, "uuf", op)) return;
            // The name is read before the player is looked up, since ip must pass the string even
            // when the handle is dead.
            const char* name = in.string();
            if (!in.ok()) return;
            if (auto* player = objectOf<Vx::cAnimation>(op.mValue[0]))
                play(*player, static_cast<int32_t>(Vx::hashString(name)), op.mValue[1] != 0,
                     static_cast<float>(op.floatAt(2)));
            return;
        }
        case 20: {
            if (!readModelOperands(script, record, ip, "uuuf", op)) return;
            auto* player = objectOf<Vx::cAnimation>(op.mValue[0]);
            // The text is no inline argument, so ip is already past the command and a dead player
            // can return before the text is fetched.
            if (!player) return;
            const std::string name = scriptCmd_textAt(script, op.mValue[1]);
            play(*player, static_cast<int32_t>(Vx::hashString(name.c_str())), op.mValue[2] != 0,
                 static_cast<float>(op.floatAt(3)));
            return;
        }
        // One "uf" decode serves all three. Command 24 writes the frame directly, while 21 and 26
        // go through setBlend and setSpeed.
        case 21:
        case 24:
        case 26: {
            if (!readModelOperands(script, record, ip, "uf", op)) return;
            auto* player = objectOf<Vx::cAnimation>(op.mValue[0]);
            if (!player) return;
            const auto value = static_cast<float>(op.floatAt(1));
            if (command == 21)
                setBlend(*player, value);
            else if (command == 24)
                player->mFrame = value;
            else
                player->setSpeed(value);
            return;
        }
        case 22: {
            if (!readModelOperands(script, record, ip, "uuf", op)) return;
            if (auto* player = objectOf<Vx::cAnimation>(op.mValue[0])) {
                // Only the low byte is kept, so 256 is stored as 0.
                player->mScriptByte = static_cast<uint8_t>(op.mValue[1]);
                player->mScriptFloat = static_cast<float>(op.floatAt(2));
            }
            return;
        }
        case 25: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            // Paused, the player holds its frame as a fixed-frame play does.
            if (auto* player = objectOf<Vx::cAnimation>(op.mValue[0])) player->mbFixedFrame = op.mValue[1] != 0 ? 1 : 0;
            return;
        }
        case 27:
        case 28: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            const auto frames = static_cast<float>(in.integer());
            const auto kind = static_cast<uint8_t>(in.word());
            const float param = in.real();
            // Command 27 has one more inline real than 28, the start value, which stands between
            // param and the target. Reading it for 28 would take the target as the start and leave
            // ip one real too far.
            const float from = command == 27 ? in.real() : 0.0f;
            const float to = in.real();
            if (!in.ok()) return;
            auto* player = objectOf<Vx::cAnimation>(op.mValue[0]);
            if (!player) return;
            // The target is compared with the start (27) or the current speed (28): equal, the
            // easing stops and the speed stays.
            if (command == 27)
                player->mSpeed.play(Vx::iEasing::Normal, frames, kind, param, from, to, false);
            else
                player->mSpeed.playFromCurrent(Vx::iEasing::Normal, frames, kind, param, to, false);
            return;
        }
        case 30: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            const auto* player = objectOf<Vx::cAnimation>(op.mValue[0]);
            setFlag(record, player && isCurrentNamed(*player, name) ? 1 : 0);
            return;
        }
        case 31: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            const auto* player = objectOf<Vx::cAnimation>(op.mValue[0]);
            // The text is fetched only for a live player. The empty string used otherwise is never
            // compared, because the flag tests the player first.
            const std::string name = player ? scriptCmd_textAt(script, op.mValue[1]) : std::string();
            setFlag(record, player && isCurrentNamed(*player, name) ? 1 : 0);
            return;
        }
        // Both ask whether the player is still before the point given by the two reals: 32 waits
        // as long as it is, 34 puts the answer in the flag. With a dead player the answer is no,
        // so 32 lets the script go on.
        case 32:
        case 34: {
            if (!readModelOperands(script, record, ip, "uff", op)) return;
            const auto* player = objectOf<Vx::cAnimation>(op.mValue[0]);
            const bool before =
                player && Vx::animation_isBefore(*player, static_cast<float>(op.floatAt(1)), static_cast<float>(op.floatAt(2)));
            if (command == 34)
                setFlag(record, before ? 1 : 0);
            else if (before)
                ip = nullptr;
            return;
        }
        default:
            return;
    }
}

// Commands 36-49: the layered animation, transform offsets and colour fades.
void offsetAndFadeCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    OPERANDS_T op;
    // As in animationCommand, the reader is built early but may be used only after the operands
    // have been read.
    cInlineReader in(script, ip);
    switch (command) {
        case 36: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            if (auto* layer = objectOf<Vx::cPartsAnimation>(op.mValue[0])) switchLayer(*layer);
            return;
        }
        case 37: {
            if (!readModelOperands(script, record, ip, "uf", op)) return;
            if (auto* layer = objectOf<Vx::cPartsAnimation>(op.mValue[0]))
                layer->mWeight = static_cast<float>(op.floatAt(1));
            return;
        }
        case 38:
        case 39: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            // The name is read ahead of the model lookup so that ip passes it in either case.
            // Command 38 gives no result; 39 answers with the handle of the offset that 40-42 then
            // change.
            const char* joint = in.string();
            if (!in.ok()) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            if (command == 38) {
                if (model) model->removeTransformOffset(jointIndex(*model, joint));
                return;
            }
            setBoth(record, model ? addressOf(transformOffset(*model, joint)) : 0);
            return;
        }
        case 40:
        case 41:
        case 42: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            auto* offset = objectOf<Vx::cModel::TRANSFORM_OFFSET_T>(op.mValue[0]);
            // Leaving before the vector is read costs nothing: it is named by the second operand,
            // which ip has already passed.
            if (!offset) return;
            const Vx::Vec3 v = script->getVec3Operand(op.mValue[1]);
            if (command == 40) {
                offset->mTrans = v;
            } else if (command == 41) {
                // The script gives the angles in degrees and fromEuler gets radians: 180 becomes
                // about 3.14159. The four parts are stored in the order x, y, z, w, with w last.
                const Vx::Quaternion q = Vx::Quaternion::fromEuler(v * kDegToRad);
                offset->mRot[0] = q.x;
                offset->mRot[1] = q.y;
                offset->mRot[2] = q.z;
                offset->mRot[3] = q.w;
            } else {
                offset->mScale = v;
            }
            return;
        }
        case 43: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            auto* fade = objectOf<cModelColorFade>(op.mValue[0]);
            auto* model = objectOf<Vx::cModel>(op.mValue[1]);
            // Both handles must be live; with either one dead the fade keeps the default material
            // it has.
            if (fade && model) fade->resetDefaultMaterial(*model);
            return;
        }
        case 44: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            auto* fade = objectOf<cModelColorFade>(op.mValue[0]);
            const auto* data = objectOf<const cModelColorFadeData>(op.mValue[1]);
            // Only the fade itself has to be live. A dead preset handle still starts the fade,
            // with null as its data and kFallbackFadeTime, 10, passed beside it.
            if (fade) fade->start(data, kFallbackFadeTime);
            return;
        }
        case 45:
        case 46: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            // All twelve values are read before the preset is looked up, so ip ends behind them
            // even when the handle is dead, and a fault midway leaves the preset's old colours
            // whole.
            const cModelColorFadeData::COLOR_SET_T set = readColorSet(in);
            if (!in.ok()) return;
            if (auto* data = objectOf<cModelColorFadeData>(op.mValue[0])) (command == 45 ? data->mBegin : data->mEnd) = set;
            return;
        }
        case 47:
        case 48: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            // The length is stored inline as an integer and kept as a float, so scripts can give
            // whole frames only.
            const auto frames = static_cast<float>(in.integer());
            if (!in.ok()) return;
            if (auto* data = objectOf<cModelColorFadeData>(op.mValue[0]))
                (command == 47 ? data->mFadeTime : data->mLoopTime) = frames;
            return;
        }
        case 49: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            const char* material = in.string();
            if (!in.ok()) return;
            auto* data = objectOf<cModelColorFadeData>(op.mValue[0]);
            const auto* model = objectOf<const Vx::cModel>(op.mValue[1]);
            // The filter is added only when both the preset and the model are live; the model is
            // passed as const and is not changed here.
            if (data && model) cModelColorFadeData_appendMaterialFilter(*data, *model, material);
            return;
        }
        default:
            return;
    }
}

}  // namespace

void scriptCmd_model(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The byte after the first one at ip selects the command. The range tests must run from the
    // highest down: command 40 also passes the test for 17 and would end in animationCommand's
    // default, which returns without moving ip.
    const uint8_t command = ip[1];
    if (command > 49) {
        script->undefinedCommand(ip);
        return;
    }
    if (command >= 36) {
        offsetAndFadeCommand(script, record, ip, command);
        return;
    }
    if (command >= 17) {
        animationCommand(script, record, ip, command);
        return;
    }
    OPERANDS_T op;
    cInlineReader in(script, ip);
    switch (command) {
        case 0: {
            if (!readModelOperands(script, record, ip, "ufff", op)) return;
            if (auto* model = objectOf<Vx::cModel>(op.mValue[0]))
                model->mScale = Vx::Vec3(static_cast<float>(op.floatAt(1)), static_cast<float>(op.floatAt(2)),
                                         static_cast<float>(op.floatAt(3)));
            return;
        }
        case 1:
        case 2: {
            // Command 1 has the attachment's handle in front of the model's, so the model is
            // operand 1 there and operand 0 in command 2. The inline offset and joint name follow
            // in both.
            if (!readModelOperands(script, record, ip, command == 1 ? "uu" : "u", op)) return;
            const Vx::Vec3 offset = in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[command == 1 ? 1 : 0]);
            if (command == 1) {
                Vx::cAttachment* at = attachmentOf(script, op.mValue[0]);
                const Vx::Matrix* bone = model ? jointMatrix(*model, joint) : nullptr;
                // A joint the model lacks leaves the attachment as it was.
                if (at && bone) *at = Vx::cAttachment(&model->mMatrix, bone, offset);
                return;
            }
            auto* task = dynamic_cast<tScriptCmd*>(script);
            // A value is created only when the model is live and the script is a tScriptCmd;
            // otherwise nothing is made and the handle given is 0.
            iVirtualValue* value = model && task ? task->createVirtualValue(iVirtualValue::TYPE_ATTACHMENT) : nullptr;
            if (!value) {
                setBoth(record, 0);
                return;
            }
            // Bound anew either way: without the joint it follows the model's world matrix
            // alone, and a joint bound by an earlier use is dropped.
            static_cast<cVV_Attachment*>(value)->mAttachment =
                Vx::cAttachment(&model->mMatrix, jointMatrix(*model, joint), offset);
            setBoth(record, addressOf(value));
            return;
        }
        case 3: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            const char* material = in.string();
            if (!in.ok()) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            Vx::cModel::MESH_DRAW_T* mesh = model ? model->findMaterial(material) : nullptr;
            // The operand works inverted on bit 0: nonzero clears it and 0 sets it, with the other
            // bits kept. Flags 5 become 4 for an operand of 1, and 4 becomes 5 for an operand of
            // 0.
            if (mesh) mesh->mFlags = op.mValue[1] != 0 ? (mesh->mFlags & ~1u) : (mesh->mFlags | 1u);
            return;
        }
        case 4: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            if (!model) return;
            // The same bit rule as in command 3, applied to every mesh draw of the model without a
            // name.
            for (Vx::cModel::MESH_DRAW_T& mesh : model->mMeshDraws)
                mesh.mFlags = op.mValue[1] != 0 ? (mesh.mFlags & ~1u) : (mesh.mFlags | 1u);
            return;
        }
        case 5:
        case 6: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            if (command == 5) {
                setResult(record, model ? addressOf(model->createAnimation()) : 0);
            } else {
                setBoth(record, model ? addressOf(model->getAnimation()) : 0);
            }
            return;
        }
        case 7: {
            if (!readModelOperands(script, record, ip, "us", op)) return;
            const char* path = in.string();
            if (!in.ok()) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            if (!model) return;
            const Vx::sFile* files = Vx::sFile::get();
            // Only a file in the complete state is asked for, so a script has to let the load
            // finish before it uses this command. Otherwise the warning is logged, the model gets
            // no new data and the script goes on.
            Vx::cFileContents* entry = files ? files->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
            if (!entry) {
                VX_WARNING("model_addAnimationData: File Not Found %s", path);
                return;
            }
            model->addAnimationData(static_cast<int32_t>(op.mValue[1]), entry);
            return;
        }
        case 8:
        case 9: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            Vx::cDynamicBoneManager* bones = model ? model->getDynamicBoneManager() : nullptr;
            // A model without dynamic bones is treated like a dead handle.
            if (!bones) return;
            // Command 8 reduces its operand to 0 or 1, while 9 keeps the low 32 bits as a signed
            // number, so 0xFFFFFFFF arrives as -1.
            if (command == 8)
                bones->mbEnable = op.mValue[1] != 0 ? 1 : 0;
            else
                bones->mResetRequest = static_cast<int32_t>(op.mValue[1] & 0xFFFFFFFFu);
            return;
        }
        case 10: {
            if (!readModelOperands(script, record, ip, "uf", op)) return;
            if (auto* model = objectOf<Vx::cModel>(op.mValue[0])) model->mAlpha.setValue(static_cast<float>(op.floatAt(1)));
            return;
        }
        case 11: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            // In order: mode, frames, kind, parameter and target. The first three are whole
            // numbers, the last two hold the bits of floats. Unlike the speed easings 27 and 28,
            // which always use the normal mode, this one lets the script choose it.
            uint32_t words[5];
            if (!readInlineWords(script, ip, words)) return;
            const auto mode = static_cast<uint8_t>(words[0]);
            // The step through int32_t keeps the sign: the word 0xFFFFFFFF means -1 frames, where
            // a direct conversion would give about 4294967296.
            const auto frames = static_cast<float>(static_cast<int32_t>(words[1]));
            const auto kind = static_cast<uint8_t>(words[2]);
            const float param = realOf(words[3]);
            const float target = realOf(words[4]);
            // Toward the opacity it already has, the easing only stops.
            if (auto* model = objectOf<Vx::cModel>(op.mValue[0]))
                model->mAlpha.playFromCurrent(mode, frames, kind, param, target, false);
            return;
        }
        case 12: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            // Kept unsigned so that one comparison covers both ends: an index of -1 becomes a huge
            // number and fails the size test, giving 0.
            const uint64_t i = op.mValue[1];
            setBoth(record, model && i < model->mMaterials.size() ? addressOf(&model->mMaterials[i]) : 0);
            return;
        }
        case 13: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            const char* material = in.string();
            if (!in.ok()) return;
            auto* model = objectOf<Vx::cModel>(op.mValue[0]);
            // Gives the same kind of handle as command 12, found by name instead of by place. A
            // name the model lacks gives 0.
            setBoth(record, model ? addressOf(findMaterialRecord(*model, material)) : 0);
            return;
        }
        case 14:
        case 16: {
            if (!readModelOperands(script, record, ip, "u", op)) return;
            // One statement for each component fixes the reading order. Written as arguments of a
            // single call, the reads could run in any order and mix up the colour.
            const float r = in.real();
            const float g = in.real();
            const float b = in.real();
            const float a = in.real();
            if (!in.ok()) return;
            auto* material = objectOf<Vx::cModel::MATERIAL_SB_T>(op.mValue[0]);
            if (material) setColor(command == 14 ? material->mColor : secondColor(*material), r, g, b, a);
            return;
        }
        case 15: {
            if (!readModelOperands(script, record, ip, "uu", op)) return;
            auto* material = objectOf<Vx::cModel::MATERIAL_SB_T>(op.mValue[0]);
            if (!material) return;
            // The vector's x, y, z and w become r, g, b and a. It is read only after the material
            // has proved live.
            const Vx::Vec4 c = script->getVec4Operand(op.mValue[1]);
            setColor(material->mColor, c.x, c.y, c.z, c.w);
            return;
        }
        default:
            return;
    }
}
