// Command group 49: a character's model and what hangs on it, and dolls. Commands 0-31 load
// and animate the model, keep name hashes, control joints, the draw and colour fades and the
// foot wear, and find or delete accessories; 32-55 order and place an accessory and drive its
// four easings; 56-71 the face; 72-85 create, load and pose dolls and attach their parts.
// A character operand that names no live character, an accessory handle that no live
// character holds, a doll that is not live and a parts entry no live doll holds make the
// command only move past its inline arguments (a result it gives is 0).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrFacial.h"
#include "character/sCharacter.h"
#include "character/tChrDoll.h"
#include "graphics/sTexture.h"
#include "hud/HudScriptArgs.h"
#include "math/Quaternion.h"
#include "math/cAttachment.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "model/cModelTextureChange.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTask.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;
using chrScript::readOperands;
using hudScript::cInlineReader;
using hudScript::EASING_BLOCK_T;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr uint8_t kDollList = 3;
// Passed to makeModelPath by command 71 in place of a variant. colorVariant yields 0 to 15, so
// this value cannot be mistaken for a character's own variant.
constexpr uint8_t kCommonFolder = 255;
// Parts layers a character may ask for; track numbers are bytes.
constexpr int64_t kMaxPartsLayers = 255;
// The texture kinds a face's texture change remembers: diffuse, specular, fresnel-roughness.
constexpr uint8_t kTextureKinds[3] = {1, 4, 2};

// The character's three name-hash slots: its animation keys by role.
constexpr uint32_t kNameHashSlots = 3;
// The static_assert ties the slot count to the real size of mAnmKeys, so changing the array stops
// the build until kNameHashSlots follows. The bounds test itself is left to the callers, commands
// 3 and 4.
uint32_t* nameHashSlots(tCharacter& chr) {
    static_assert(sizeof(chr.mAnmKeys) / sizeof(chr.mAnmKeys[0]) == kNameHashSlots);
    return chr.mAnmKeys;
}

// The variant is the low four bits of mColor, so 0 to 15: a colour of 0x23 gives 3.
uint8_t colorVariant(const tCharacter& chr) {
    return static_cast<uint8_t>(chr.mColor & 0x0Fu);
}

// The accessory a handle names while a live character holds it.
cChrAccessory* liveAccessory(uint64_t handle) {
    // The handle comes from the script and may outlive its accessory, so it is first only compared
    // as an address with what the characters hold. Nothing behind the pointer is read until a
    // holder is found. Commands fetch the accessory this way each time instead of keeping the
    // pointer.
    auto* accessory = pointerOf<cChrAccessory>(handle);
    if (!accessory) return nullptr;
    const tCharacter* holder = chrScript::findHolder([accessory](const tCharacter& c) {
        return std::any_of(c.mAccessories.begin(), c.mAccessories.end(),
                           [accessory](const auto& own) { return own.get() == accessory; });
    });
    return holder ? accessory : nullptr;
}

tChrDoll* liveDoll(uint64_t handle) {
    return tChrDoll::isLiveDoll(pointerOf<const void>(handle)) ? pointerOf<tChrDoll>(handle) : nullptr;
}

// Command 0: "<model name><variant>.zkmdl" in the variant's model folder.
void loadOwnModel(tCharacter& chr) {
    // A character that already has a model keeps it. The database model must exist because the
    // file name and the folder both come from it. A model named abc with variant 3 loads
    // abc03.zkmdl, the variant being padded to two digits and used for the folder too.
    if (chr.mModel || !chr.mDatabase || !chr.mDatabase->mModel) return;
    const uint8_t variant = colorVariant(chr);
    const std::string file =
        Vx::formatString("%s%02d.zkmdl", chr.mDatabase->mModel->mName.c_str(), static_cast<int>(variant));
    chr.loadModel(chr.mDatabase->makeModelPath(variant, file));
}

// Commands 24-26: the joint's control record (a transform offset of the model).
void controlJoint(tCharacter& chr, uint8_t command, const Vec3& v, const char* joint) {
    // Each command writes one part of the record and leaves the other two as they were, so
    // translation, rotation and scale can be given in any order. Without a record for the joint
    // nothing happens.
    Vx::cModel::TRANSFORM_OFFSET_T* info = chr.getJointInfo(joint);
    if (!info) return;
    if (command == 24) {
        info->mTrans = v;
    } else if (command == 25) {
        // The script gives Euler angles in degrees, fromEuler is handed radians, and the record
        // holds a quaternion in the order x, y, z, w.
        const Vx::Quaternion q = Vx::Quaternion::fromEuler(v * kDegToRad);
        info->mRot[0] = q.x;
        info->mRot[1] = q.y;
        info->mRot[2] = q.z;
        info->mRot[3] = q.w;
    } else {
        info->mScale = v;
    }
}

// Command 18: a new preset starts white all over and without times.
cModelColorFadeData* pendingFade(tCharacter& chr) {
    // A preset that is already there is returned as it is, so a script can come back to settings
    // it has begun. The character owns it: commands 19 and 20 reset mFadePreset, after which a
    // handle given out by 18 no longer points to a preset.
    if (!chr.mFadePreset) {
        auto data = std::make_unique<cModelColorFadeData>();
        const Vx::ColorF white(1.0f, 1.0f, 1.0f, 1.0f);
        for (cModelColorFadeData::COLOR_SET_T* set : {&data->mBegin, &data->mEnd}) {
            set->mMaterial = white;
            set->mOutline = white;
            set->mRim = white;
        }
        data->mFadeTime = 0.0f;
        data->mLoopTime = 0.0f;
        chr.mFadePreset = std::move(data);
    }
    return chr.mFadePreset.get();
}

// Command 42: on the character's joint, or a fixed point for an empty joint name.
void attachAccessory(cChrAccessory& accessory, const tCharacter& chr, const Vec3& offset, const char* joint) {
    // The two ways of placing an accessory replace each other: command 42 sets an attachment and
    // drops the parent matrix, command 41 sets the parent matrix and clears the attachment. The
    // first character of joint is read, so the name may be empty but not null.
    accessory.mAttachment = joint[0] == '\0' ? Vx::cAttachment(offset) : chr.createJointAttachment(joint, offset);
    accessory.setParentMatrix(nullptr);
}

// Commands 44-55: easing k of the accessory (0 translation, 1 rotation, 2 scale).
Vx::cEasing<Vec3>& vecEasing(cChrAccessory& accessory, uint32_t k) {
    return k == 0 ? accessory.mTranslation : (k == 1 ? accessory.mRotation : accessory.mScale);
}

void accessoryEasing(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    OPERANDS_T op;
    if (!readOperands(script, record, ip, "u", op)) return;
    cInlineReader in(script, ip);
    // Commands 44 to 52 are a grid of three easings by three steps: the quotient by 3 picks the
    // easing, the remainder the step. Command 48 gives 4, so easing 1, the rotation, and step 1,
    // from one vector to another.
    const uint32_t step = (command - 44u) % 3u;  // 0 set, 1 from-to, 2 to
    EASING_BLOCK_T block;
    if (command <= 52) {
        // A plain set has no easing block in the script; reading one would use up the words of the
        // vector.
        if (step != 0) block = in.easing();
        const Vec3 first = in.vec3();
        const Vec3 second = step == 1 ? in.vec3() : Vec3();
        if (!in.ok()) return;
        cChrAccessory* accessory = liveAccessory(op.mValue[0]);
        if (!accessory) return;
        Vx::cEasing<Vec3>& easing = vecEasing(*accessory, (command - 44u) / 3u);
        if (step == 0)
            easing.setValue(first);
        else if (step == 1)
            hudScript::easeFromTo(easing, block, first, second);
        else
            hudScript::easeTo(easing, block, first);
        return;
    }
    // Commands 53 to 55 repeat the three steps for mColor, a single value instead of a vector: 53
    // sets it, 54 eases from first to second and 55 eases to first.
    if (command != 53) block = in.easing();
    const float first = in.real();
    const float second = command == 54 ? in.real() : 0.0f;
    if (!in.ok()) return;
    cChrAccessory* accessory = liveAccessory(op.mValue[0]);
    if (!accessory) return;
    if (command == 53)
        accessory->mColor.setValue(first);
    else if (command == 54)
        hudScript::easeFromTo(accessory->mColor, block, first, second);
    else
        hudScript::easeTo(accessory->mColor, block, first);
}

// Commands 32-43: an accessory's model order, its lists, flag, frozen matrix and attachment.
void accessoryCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    OPERANDS_T op;
    cInlineReader in(script, ip);
    switch (command) {
        case 32:
        case 33: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const Vec3 offset = in.vec3();
            const char* name = in.string();
            const char* joint = in.string();
            if (!in.ok()) return;
            cChrAccessory* accessory = liveAccessory(op.mValue[0]);
            if (!accessory) return;
            if (command == 32) {
                accessory->loadModelOrder(name, joint, offset);
                return;
            }
            // Command 33 turns the name into a path with the owner's database and colour variant,
            // so it needs an owner with a database model and otherwise orders nothing. Command 32
            // uses the name as given and works without these.
            const tCharacter* owner = accessory->mpOwner;
            if (!owner || !owner->mDatabase || !owner->mDatabase->mModel) return;
            accessory->loadModelOrder(owner->mDatabase->makeModelPath(colorVariant(*owner), name), joint, offset);
            return;
        }
        case 34: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // The slot lies before the name in the script, although addAnimationOrder takes them
            // the other way round.
            const uint32_t slot = in.word();
            const char* name = in.string();
            if (!in.ok()) return;
            if (cChrAccessory* accessory = liveAccessory(op.mValue[0])) accessory->addAnimationOrder(name, slot);
            return;
        }
        case 35:
        case 36: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* mesh = in.string();
            if (!in.ok()) return;
            if (cChrAccessory* accessory = liveAccessory(op.mValue[0]))
                (command == 35 ? accessory->mShowMeshes : accessory->mHideMeshes).emplace_back(mesh);
            return;
        }
        case 39:
        case 41: {
            if (!readOperands(script, record, ip, "u", op)) return;
            cChrAccessory* accessory = liveAccessory(op.mValue[0]);
            if (command == 39) {
                setFlag(record, accessory ? accessory->mbVisible : 0u);
                return;
            }
            // Command 41 needs a loaded model, because the model's own matrix becomes the parent
            // matrix. Clearing the attachment lets go of the joint or point until command 42 sets
            // a new one.
            if (accessory && accessory->mModel) {
                accessory->setParentMatrix(&accessory->mModel->mMatrix);
                accessory->mAttachment.clear();
            }
            return;
        }
        case 40: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const uint32_t on = in.word();
            if (!in.ok()) return;
            if (cChrAccessory* accessory = liveAccessory(op.mValue[0])) accessory->mbVisible = on != 0 ? 1 : 0;
            return;
        }
        case 42: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            const Vec3 offset = in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            cChrAccessory* accessory = liveAccessory(op.mValue[0]);
            // Both handles must be live, but the character need not be the one that holds the
            // accessory: it can be put on another character's joint while its holder stays the
            // same.
            const tCharacter* chr = liveCharacter(op.mValue[1]);
            if (accessory && chr) attachAccessory(*accessory, *chr, offset, joint);
            return;
        }
        case 43: {
            // The accessory, then three operands that take x, y and z.
            uint8_t desc = ip[2];
            // x, y and z receive the destinations for the results, not values, which is why this
            // case fetches its operands itself instead of through readOperands. The four calls
            // must run in this order, as each continues from where the one before left ip.
            uint64_t ignored = 0, x = 0, y = 0, z = 0;
            const uint64_t handle = script->getOperand(record, desc, ignored, ip, false);
            script->getOperand(record, desc, x, ip, true);
            script->getOperandAt(record, ip, y);
            script->getOperandAt(record, ip, z);
            // Tested only after all four operands have been stepped over. When the accessory is
            // gone or has no model, the three destinations keep what they held; no zeros are
            // stored.
            if (script->hasFault()) return;
            cChrAccessory* accessory = liveAccessory(handle);
            if (!accessory || !accessory->mModel) return;
            // r3 is the matrix row that holds the translation, so the script gets the place of the
            // model itself, not the offset of its attachment.
            const Vx::Vec4& t = accessory->mModel->mMatrix.r3;
            script->storeFloatOperand(x, t.x);
            script->storeFloatOperand(y, t.y);
            script->storeFloatOperand(z, t.z);
            return;
        }
        default:
            return;
    }
}

// Commands 56-71.
void facialCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    OPERANDS_T op;
    cInlineReader in(script, ip);
    switch (command) {
        case 56: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const uint32_t id = in.word();
            const uint32_t a = in.word();
            const uint32_t b = in.word();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mFacial) return;
            // Only the low byte of the id counts, so 257 writes record 1. The two words are stored
            // as signed numbers: 0xFFFFFFFF arrives as -1.
            cChrFacial::RECORD_T& slot = chr->mFacial->mExpressions[static_cast<uint8_t>(id & 0xFFu)];
            slot.mFace = static_cast<int32_t>(a);
            slot.mTalk = static_cast<int32_t>(b);
            return;
        }
        case 57:
        case 63: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            cChrFacial* facial = chr ? chr->mFacial.get() : nullptr;
            if (command == 57) {
                if (facial) facial->registAnimationDataFromDatabase(*chr);
                return;
            }
            setBoth(record, facial ? addressOf(facial->getTextureChange()) : 0);
            return;
        }
        case 62: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* material = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            cChrFacial* facial = chr ? chr->mFacial.get() : nullptr;
            if (!facial || !chr->mModel) {
                setBoth(record, 0);
                return;
            }
            const char* names[1] = {material};
            // One material and three texture kinds are asked for. The raw pointer is taken before
            // the move because change is empty afterwards, and it becomes the handle the script
            // gets. Ownership goes to the face, so after another command 62 the script has to use
            // the newer handle.
            std::unique_ptr<Vx::cModelTextureChange> change(chr->mModel->createTextureChange(names, 1, kTextureKinds));
            Vx::cModelTextureChange* made = change.get();
            facial->setTextureChange(std::move(change));
            setBoth(record, addressOf(made));
            return;
        }
        case 68: {
            if (!readOperands(script, record, ip, "uuu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (chr && chr->mFacial) {
                chr->mFacial->mBlinkInterval.mMin = static_cast<uint16_t>(op.mValue[1] & 0xFFFFu);
                chr->mFacial->mBlinkInterval.mMax = static_cast<uint16_t>(op.mValue[2] & 0xFFFFu);
            }
            return;
        }
        case 69: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // The four reals are two UV pairs: a and b form the first end of the range, c and d
            // the second.
            const float a = in.real();
            const float b = in.real();
            const float c = in.real();
            const float d = in.real();
            const char* material = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (chr && chr->mFacial)
                chr->mFacial->setupUvWink(*chr, material, Vx::cRangeValue<Vx::Vec2>(Vx::Vec2(a, b), Vx::Vec2(c, d)));
            return;
        }
        case 70: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Holds the eye where the value puts it; nothing without a wink.
            if (chr && chr->mFacial) chr->mFacial->setEyeOpen(static_cast<float>(op.floatAt(1)));
            return;
        }
        case 71: {
            if (!readOperands(script, record, ip, "uuu", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // change can be non-null only when there is a character with a face, so testing it
            // first in the condition below also guards the uses of chr that follow. Without a
            // texture change, such as command 62 makes, nothing is added.
            Vx::cModelTextureChange* change = chr && chr->mFacial ? chr->mFacial->getTextureChange() : nullptr;
            if (!change || !chr->mDatabase || !chr->mDatabase->mModel) return;
            // A third operand of 0 takes the texture from the common folder, any other value from
            // the folder of the character's colour variant. Only the id of the path goes to the
            // texture change.
            const uint8_t folder = op.mValue[2] != 0 ? colorVariant(*chr) : kCommonFolder;
            const std::string path = chr->mDatabase->makeModelPath(folder, name);
            change->addTexture(static_cast<int32_t>(op.mValue[1]), Vx::sTexture::nameToId(path));
            return;
        }
        default: {
            // 58-61 and 64-67: a value of the face.
            if (!readOperands(script, record, ip, "uu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            cChrFacial* facial = chr ? chr->mFacial.get() : nullptr;
            if (!facial) return;
            // The operand is narrowed in two ways: byte for the expression and the blend values,
            // bits for the flag masks. Commands 60 and 61 reach only the low 16 flags; in ~bits
            // the upper half is all ones, so clearing leaves higher flags as they are.
            const auto byte = static_cast<uint8_t>(op.mValue[1] & 0xFFu);
            const auto bits = static_cast<uint32_t>(op.mValue[1] & 0xFFFFu);
            switch (command) {
                case 58:
                    facial->mExpression = byte;
                    return;
                case 59:
                    // Command 59 switches the lowest flag alone and tests the whole operand, not
                    // the byte: 256 switches it on although its low byte is 0.
                    facial->mFlags = op.mValue[1] != 0 ? (facial->mFlags | 1u) : (facial->mFlags & ~1u);
                    return;
                case 60:
                    facial->mFlags |= bits;
                    return;
                case 61:
                    facial->mFlags &= ~bits;
                    return;
                case 64:
                    facial->mFaceBlendIn = byte;
                    return;
                case 65:
                    facial->mFaceFadeOut = byte;
                    return;
                case 66:
                    facial->mTalkBlendIn = byte;
                    return;
                case 67:
                    facial->mTalkFadeOut = byte;
                    return;
                default:
                    return;
            }
        }
    }
}

// Commands 72-85.
void dollCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    OPERANDS_T op;
    cInlineReader in(script, ip);
    switch (command) {
        case 72: {
            // One word that nothing reads.
            ip += 4;
            // This command has no operands, so readOperands is not called and ip has to be moved
            // past the four bytes of the command head by hand before the word is read.
            in.word();
            Vx::sTask* tasks = Vx::sTask::get();
            if (!tasks) {
                setBoth(record, 0);
                return;
            }
            // The doll belongs to this case until add succeeds; from then on the task list has it
            // and it must not be deleted here. If add refuses it, the delete keeps it from
            // leaking. The pause setting is copied from the script before the doll enters the
            // list.
            auto* doll = new tChrDoll();
            doll->setPausable(script->isPausable());
            if (!tasks->add(doll, kDollList)) {
                delete doll;
                setBoth(record, 0);
                return;
            }
            setBoth(record, addressOf(doll));
            return;
        }
        case 73:
        case 74:
        case 75: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tChrDoll* doll = liveDoll(op.mValue[0]);
            if (!doll) return;
            if (command == 73)
                doll->mbShown = op.mValue[1] != 0;
            else if (command == 74)
                doll->setCameraMask(static_cast<uint32_t>(op.mValue[1]));
            else
                doll->mPriority = static_cast<uint16_t>(op.mValue[1] & 0xFFFFu);
            return;
        }
        case 76: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const uint32_t variant = in.word();
            const char* name = in.string();
            if (!in.ok()) return;
            tChrDoll* doll = liveDoll(op.mValue[0]);
            const sCharacter* characters = sCharacter::get();
            // Each step is tried only if the one before gave something: a live doll, the character
            // system, then a known name. With an unknown name load is not called, so the doll
            // keeps what it had.
            const cChrDatabase* database = doll && characters ? characters->findDatabase(Vx::hashString(name)) : nullptr;
            if (database) doll->load(database, static_cast<uint8_t>(variant & 0xFFu));
            return;
        }
        case 77: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            if (tChrDoll* doll = liveDoll(op.mValue[0])) doll->setAnimation(Vx::hashString(name));
            return;
        }
        case 78:
        case 82: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tChrDoll* doll = liveDoll(op.mValue[0]);
            if (command == 78) {
                if (doll) doll->mbRefreshPending = true;
                return;
            }
            setBoth(record, doll ? addressOf(doll->getModel().get()) : 0);
            return;
        }
        case 79:
        case 80:
        case 81: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const Vec3 v = in.vec3();
            if (!in.ok()) return;
            tChrDoll* doll = liveDoll(op.mValue[0]);
            if (!doll) return;
            (command == 79 ? doll->mPosition : (command == 80 ? doll->mAngles : doll->mScale)) = v;
            return;
        }
        case 83: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tChrDoll* doll = liveDoll(op.mValue[0]);
            // Kept as a full unsigned 64-bit number, so a negative index turns into a huge one and
            // fails the bound. The handle is the address of the entry among the doll's parts, good
            // only while that entry stays in place; commands 84 and 85 therefore look up its
            // holder again.
            const uint64_t i = op.mValue[1];
            setBoth(record, doll && i < doll->getParts().size() ? addressOf(&doll->getParts()[i]) : 0);
            return;
        }
        case 84: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const void* entry = pointerOf<const void>(op.mValue[0]);
            const bool held = tChrDoll::findPartsHolder(entry) != nullptr;
            setBoth(record, held ? addressOf(static_cast<const tChrDoll::WEAPON_T*>(entry)->mModel.get()) : 0);
            return;
        }
        case 85: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            const Vec3 offset = in.vec3();
            const Vec3 rotation = in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            tChrDoll* doll = liveDoll(op.mValue[0]);
            auto* part = pointerOf<tChrDoll::WEAPON_T>(op.mValue[1]);
            // The part must belong to this very doll, not just to any live one, since it is bound
            // to this doll's model matrix. That matrix is also why a doll without a loaded model
            // is refused.
            if (!doll || !part || tChrDoll::findPartsHolder(part) != doll || !doll->getModel()) return;
            // The joint comes from the part's own model; the binding follows the doll's model.
            Zarnik::JOINT_INSTANCE_T* bone = part->mModel ? part->mModel->findJoint(joint) : nullptr;
            // A missing joint only warns: boneMatrix stays null and the attachment is still made,
            // from the doll's matrix, the offset and the rotation. The warning also comes when the
            // part has no model to search.
            if (!bone) VX_WARNING("chrDollAcs_setAttach: Transform not found (%s)", joint);
            const auto* boneMatrix = bone ? reinterpret_cast<const Vx::Matrix*>(&bone->world) : nullptr;
            part->mAttachment = Vx::cAttachmentRot(&doll->getModel()->mMatrix, boneMatrix, offset, rotation);
            return;
        }
        default:
            return;
    }
}

}  // namespace

void scriptCmd_characterModel(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    if (command > 85) {
        script->undefinedCommand(ip);
        return;
    }
    // The ranges are tested from the top down, so each test needs only its lower bound; in another
    // order the tests for lower ranges would catch the higher commands. None of them moves ip, so
    // the chosen function starts at the command head.
    if (command >= 72) {
        dollCommand(script, record, ip, command);
        return;
    }
    if (command >= 56) {
        facialCommand(script, record, ip, command);
        return;
    }
    if (command >= 44) {
        accessoryEasing(script, record, ip, command);
        return;
    }
    // Commands 37 and 38 lie within the accessory range but are handled in the switch below, next
    // to 27 and 29, whose arguments they share.
    if (command >= 32 && command != 37 && command != 38) {
        accessoryCommand(script, record, ip, command);
        return;
    }
    OPERANDS_T op;
    cInlineReader in(script, ip);
    switch (command) {
        case 0:
        case 2:
        case 5:
        case 6:
        case 13:
        case 14:
        case 17:
        case 18:
        case 19:
        case 21: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            switch (command) {
                case 0:
                    if (chr) loadOwnModel(*chr);
                    return;
                case 2:
                    if (chr) chr->registAnimationDataFromDatabase();
                    return;
                case 5:
                    // A model that already has its name map is left alone, so repeating the
                    // command does not build the map again.
                    if (chr && chr->mModel && !chr->mModel->mpAnimationNames) chr->buildAnimationNameMap();
                    return;
                case 6:
                    setBoth(record, chr ? addressOf(chr->mModel.get()) : 0);
                    return;
                case 13:
                    // The refresh gives nothing back.
                    if (chr) {
                        chr->updateModel(true);
                        chr->updateMatrix();
                    }
                    setResult(record, 0);
                    return;
                case 14:
                    setFloat(record, chr ? chr->mAlpha.mCurrent : 0.0f);
                    return;
                case 17:
                    setResult(record, chr ? addressOf(chr->mColorFade.get()) : 0);
                    return;
                case 18:
                    // Unlike 17, which only reports an existing fade, this makes the preset when
                    // needed, so the result is 0 only without a live character.
                    setResult(record, chr ? addressOf(pendingFade(*chr)) : 0);
                    return;
                case 19:
                    if (chr) chr->mFadePreset.reset();
                    return;
                default: {
                    const cChrDbModel* model = chr && chr->mDatabase ? chr->mDatabase->mModel.get() : nullptr;
                    // A missing character, database or model gives cChrDbModel::kNone, so a caller
                    // has to compare the result with that value.
                    setResult(record, model ? model->mFootWearBare : cChrDbModel::kNone);
                    return;
                }
            }
        }
        case 1:
        case 9: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* text = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Command 9 reports a miss as -1, with or without a live character; command 10 below
            // takes the same value to mean that there is no such animation.
            if (command == 1)
                setResult(record, chr && chr->loadModel(text) ? 1 : 0);
            else
                setSigned(record, chr ? chr->findAnimationByName(text) : -1);
            return;
        }
        case 3: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Here the index is cut to a byte before the bound test, so 257 reads slot 1. Command
            // 4 tests its whole word, and 257 writes nothing there.
            const uint64_t i = op.mValue[1] & 0xFFu;
            const uint32_t* slots = chr ? nameHashSlots(*chr) : nullptr;
            setResult(record, slots && i < kNameHashSlots ? slots[i] : 0u);
            return;
        }
        case 4: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const uint32_t i = in.word();
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            uint32_t* slots = chr ? nameHashSlots(*chr) : nullptr;
            if (slots && i < kNameHashSlots) slots[i] = Vx::hashString(name);
            return;
        }
        case 7:
        case 8:
        case 12: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const uint64_t slot = op.mValue[1];
            // A slot equal to the parts count is still valid: slot 0 comes in addition to the
            // parts animations, so two of them allow slots 0, 1 and 2. The test is made on the
            // full 64-bit operand, before the casts below cut it down.
            if (!chr || !chr->mModel || slot > chr->mModel->getPartsAnimationCount()) {
                setBoth(record, 0);
                return;
            }
            if (command == 12) {
                setBoth(record, addressOf(chr->findAnimationLayer(static_cast<uint8_t>(slot))));
                return;
            }
            setBoth(record, addressOf(chr->getAnimationTrack(static_cast<uint32_t>(slot), command == 8)));
            return;
        }
        case 10: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const uint64_t slot = op.mValue[1];
            const Vx::cAnimation* track =
                chr && chr->mModel && slot <= chr->mModel->getPartsAnimationCount()
                    ? chr->getAnimationTrack(static_cast<uint32_t>(slot), false)
                    : nullptr;
            const int32_t key = track ? chr->findAnimationByName(name) : -1;
            // The test for -1 keeps a name that was not found from matching a track whose id
            // happens to be -1.
            setFlag(record, track && key != -1 && track->hasAnimation() && track->mId == key ? 1 : 0);
            return;
        }
        case 11: {
            if (!readOperands(script, record, ip, "us", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mModel) return;
            // The operand counts slot 0 as well, hence the - 1. Asking for 4 with one parts
            // animation present gives want 3 and adds two. An operand of 0, 1 or -1 adds nothing,
            // and existing layers are never taken away; 300 is held at 255.
            const int64_t want = std::min(op.signedAt(1) - 1, kMaxPartsLayers);
            while (static_cast<int64_t>(chr->mModel->getPartsAnimationCount()) < want) chr->mModel->addPartsAnimation();
            return;
        }
        case 15:
        case 20: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            const auto value = static_cast<float>(op.floatAt(1));
            // Command 15 sets alpha at once instead of easing it as 16 does. Command 20 drops the
            // pending preset before it stores the time, so colours prepared through 18 do not stay
            // with the new fade time.
            if (command == 15) {
                chr->mAlpha.setValue(value);
            } else {
                chr->mFadePreset.reset();
                chr->mFadeTime = value;
            }
            return;
        }
        case 16: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const auto frames = static_cast<float>(in.integer());
            const auto curve = static_cast<uint8_t>(in.word());
            const float param = in.real();
            const float target = in.real();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                chr->mAlpha.playFromCurrent(Vx::iEasing::Normal, frames, curve, param, target, false);
            return;
        }
        case 22:
        case 23: {
            // Command 22 writes entry 1 of mFootWear and 23 entry 2; neither reaches entry 0. The
            // value keeps only its low byte.
            if (!readOperands(script, record, ip, "uu", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                chr->mFootWear[command == 22 ? 1 : 2] = static_cast<uint8_t>(op.mValue[1] & 0xFFu);
            return;
        }
        case 24:
        case 25:
        case 26: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const Vec3 v = in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) controlJoint(*chr, command, v, joint);
            return;
        }
        case 27:
        case 29:
        case 37:
        case 38: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // These do the same as 28, 30 and 31 below, with the index as an inline word instead
            // of an operand. Commands 37 and 38 also have to read that word although their result
            // is 0, or the script would go on at the word instead of the next command.
            const uint32_t word = in.word();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (command == 27) {
                setBoth(record, chr ? addressOf(chr->getAccessory(word)) : 0);
            } else if (command == 29) {
                if (chr) chr->removeAccessory(word);
            } else {
                // Command entries carry no object of their own yet.
                setBoth(record, 0);
            }
            return;
        }
        case 28:
        case 30:
        case 31: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const auto value = static_cast<uint32_t>(op.mValue[1]);
            if (command == 28)
                setBoth(record, chr ? addressOf(chr->getAccessory(value)) : 0);
            else if (command == 30) {
                if (chr) chr->removeAccessory(value);
            } else
                setBoth(record, 0);  // command entries carry no kind yet
            return;
        }
        default:
            return;
    }
}
