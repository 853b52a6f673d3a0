// Command group 38: the event model component. Flags and speed, the model and its handles, the
// parent binding, the eased position, rotation and scale, the offset tracks and the spin,
// placing by a character's joint or beside the player, the ballistic motion, the path, and the
// effect groups and sound channels the component ends together.
//
// A component named by an operand is used only while a live event object holds it; for any
// other handle the command only moves past its operands and inline data (a result it would give
// is 0). Vectors at addresses are three 64-bit floats; the component keeps 32-bit floats.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "effect/sEffect.h"
#include "event/cEvComModel.h"
#include "hud/HudScriptArgs.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "script/EventScriptHandles.h"
#include "script/ScriptCmdGroups.h"
#include "script/iVirtualValue.h"
#include "script/tScriptCmd.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"

using hudScript::cInlineReader;
using hudScript::EASING_BLOCK_T;
using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;
using namespace eventScript;

namespace {

// The colour-fade records a component keeps at most: one per entry of the material filter.
constexpr int64_t kMaxColorFadeData = 64;
// The shortest distance setHeading accepts; below it a direction would come from dividing by
// almost nothing.
constexpr float kNearlyZero = 0.00001f;
// Half of pi, in radians. Added in setHeading, it makes +z heading 0 and +x heading a quarter
// turn.
constexpr float kQuarterTurn = 1.5707964f;
// The path rate that command 54 gives for 0 frames or fewer: large enough that the first step
// reaches the last point, finite so that the walk never computes with an infinity.
constexpr float kInstantPathRate = 1.0e6f;

// The value of A and the address of B of a two-operand read.
uint64_t valueAndAddress(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressB) {
    // The descriptor byte is copied before the reads move ip, and both reads share the copy. They
    // must run in this order, A and then B, as the operands follow each other in the instruction.
    uint8_t desc = ip[2];
    uint64_t addressA = 0;
    const uint64_t a = script->getOperand(record, desc, addressA, ip, false);
    script->getOperand(record, desc, addressB, ip, true);
    return a;
}

// The script task's attachment value, or null outside a game script task.
cVV_Attachment* taskAttachment(tScript* script) {
    // A script that no task owns has nowhere to keep an attachment value; command 7 or 12 then
    // gives 0.
    tScriptCmd* task = tScriptCmd::findOwner(script);
    return task ? static_cast<cVV_Attachment*>(task->createVirtualValue(iVirtualValue::TYPE_ATTACHMENT))
                : nullptr;
}

// A stage object of the current stage.
iBgObject* liveStageObject(uint64_t handle) {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    // Handle 0 is turned away first so that it can't match an empty entry in the object list.
    if (!stage || handle == 0) return nullptr;
    // The handle is only compared with the addresses of objects the stage holds now and is never
    // dereferenced, so a stale number simply finds nothing unless a held object has that address.
    for (const auto& object : stage->getObjects()) {
        if (addressOf(object.get()) == handle) return object.get();
    }
    return nullptr;
}

// The binding of commands 42 and 43: the matrix, the joint of that name (none when the model
// lacks it: a joint of an earlier binding may belong to another model) and the offset.
void bindParent(cEvComModel& component, const Vx::Matrix* matrix, Vx::cModel* model, const char* joint,
                const Vec3& offset) {
    const Zarnik::JOINT_INSTANCE_T* found = model ? model->findJoint(joint) : nullptr;
    // The cast relies on the joint's world matrix having the same memory layout as Vx::Matrix. The
    // attachment is given its address inside the model's joint, not a matrix computed here.
    const auto* jointMatrix = found ? reinterpret_cast<const Vx::Matrix*>(&found->world) : nullptr;
    // The whole attachment is replaced, so neither the matrix nor the offset of an earlier binding
    // is left over.
    component.mParent = Vx::cAttachment(matrix, jointMatrix, offset);
}

// Heading from one point toward another; d is the distance the command measures. Nothing (and
// no motion record) when the points are closer than 0.00001.
void setHeading(cEvComModel& component, float dx, float dz, float d) {
    // Written as a negated comparison so that a distance that is not a number returns here too; d
    // < kNearlyZero would let it through.
    if (!(d >= kNearlyZero)) return;
    // Both arguments are divided by the same positive d, so the angle depends on dx and dz alone.
    // For dx 3, dz 4 and d 5 it is atan2(-0.8, 0.6) + 1.5708, about 0.644.
    component.getBounce().mAngle = std::atan2(-dz / d, dx / d) + kQuarterTurn;
}

// Vec3 from-to block: mode, frames, curve kind, curve parameter, from, to.
void easeFromTo(cInlineReader& in, Vx::cEasing<Vec3>& easing) {
    // The three reads follow the order of the inline data. The result is tested once after them,
    // so a block that is cut short leaves the easing as it was.
    const EASING_BLOCK_T block = in.easing();
    const Vec3 from = in.vec3();
    const Vec3 to = in.vec3();
    if (in.ok()) hudScript::easeFromTo(easing, block, from, to);
}

// Vec3 to block: the easing restarts from where it is, even when it is there already.
void easeTo(cInlineReader& in, Vx::cEasing<Vec3>& easing) {
    // As in easeFromTo, the easing is touched only after the complete block has been read.
    const EASING_BLOCK_T block = in.easing();
    const Vec3 to = in.vec3();
    if (in.ok()) easing.playFromCurrent(block.mMode, block.mDuration, block.mKind, block.mParam, to, true);
}

// The transform and binding commands, 0-43.
void transformCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // A case with inline data reads it before it returns for a dead handle. Keep that order in new
    // cases: leaving early would put ip in the middle of the data and the script would run it as
    // instructions.
    switch (command) {
        case 0:
        case 1: {
            uint64_t handle = 0, bits = 0;
            script->getRegisterRefU(record, ip, handle, bits);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            // Only the low eight bits count, as mFlags is one byte wide.
            const auto low = static_cast<uint8_t>(bits);
            // Command 0 sets the given bits and 1 clears them; other bits stay. With flags 5 and
            // bits 2, command 0 gives 7; with flags 7 and bits 2, command 1 gives 5.
            component->mFlags = command == 0 ? static_cast<uint8_t>(component->mFlags | low)
                                             : static_cast<uint8_t>(component->mFlags & ~low);
            return;
        }
        case 2: {
            int64_t handle = 0;
            double f = 0.0;
            script->getPointerOperand2(record, ip, handle, f);
            if (script->hasFault()) return;
            if (cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle)))
                component->mTimeScale = static_cast<float>(f);
            return;
        }
        case 3: {
            int64_t handle = 0, on = 0;
            script->getRegisterRef(record, ip, handle, on);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle));
            // The option belongs to the model, so a live component that has no model yet is passed
            // over. Any nonzero value is stored as 1.
            if (component && component->mModel) component->mModel->mbOptionEnableDefault = on != 0 ? 1 : 0;
            return;
        }
        case 4:
        case 5:
        case 6:
        case 9:
        case 11: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            // Null both for a dead handle and for a component without a model, which lets the
            // branches below test one pointer.
            Vx::cModel* model = component ? component->mModel.get() : nullptr;
            if (command == 4) {
                setBoth(record, addressOf(model));
            } else if (command == 5) {
                setBoth(record, model ? addressOf(model->getAnimation()) : 0);
            } else if (command == 6) {
                // This is the address of a member inside the component, so it is valid only as
                // long as the component itself.
                setBoth(record, component ? addressOf(&component->mParent) : 0);
            } else if (command == 9) {
                // The colour fade is made on first request and needs a model to be set up from.
                // Later calls skip this and give the address of the same object, which the
                // component owns.
                if (component && !component->mpColorFade && model) {
                    component->mpColorFade = std::make_unique<cModelColorFade>(component);
                    component->mpColorFade->setup(*model);
                }
                setBoth(record, component ? addressOf(component->mpColorFade.get()) : 0);
            } else if (component && !component->mpUprightFrame) {
                // Command 11 calls this only while there is no upright frame, so repeating it does
                // not update an existing one. It writes no result.
                component->updateUprightFrame();
            }
            return;
        }
        case 7:
        case 12: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // The reader starts at ip, so it may be built only after the operand read has moved ip
            // to the inline data.
            cInlineReader in(script, ip);
            const Vec3 offset = in.vec3();
            // Only command 7 has a joint name in its data. Reading a string for 12 as well would
            // swallow the instructions that follow.
            const char* joint = command == 7 ? in.string() : "";
            if (!in.ok()) return;
            cEvComModel* component = liveModelComponent(handle);
            cVV_Attachment* value = component ? taskAttachment(script) : nullptr;
            // A value exists only when the component does, so testing it first makes the access to
            // component valid. Command 12 also needs the upright frame, which command 11 asks for;
            // without it the result is 0.
            if (!value || (command == 12 && !component->mpUprightFrame)) {
                setBoth(record, 0);
                return;
            }
            // Both commands fill the task's attachment value, one from a named joint of the
            // component and the other from its upright frame. The frame is passed by address and
            // stays owned by the component.
            value->mAttachment = command == 7 ? component->makeJointAttachment(joint, offset)
                                              : Vx::cAttachment(component->mpUprightFrame.get(), offset);
            setBoth(record, addressOf(value));
            return;
        }
        case 8: {
            uint64_t handle = 0, chr = 0;
            script->getRegisterRefU(record, ip, handle, chr);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            const tCharacter* character = liveCharacter(chr);
            // The character's id is kept and not its address, so the component holds no pointer to
            // the character.
            if (component && character) component->mFollowId = character->getId();
            return;
        }
        case 10: {
            int64_t handle = 0, i = 0;
            script->getRegisterRef(record, ip, handle, i);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle));
            // Valid indices are 0 to 63. The bound matters because the list below grows to
            // whatever index the script asks for.
            if (!component || i < 0 || i >= kMaxColorFadeData) {
                setBoth(record, 0);
                return;
            }
            auto& records = component->mColorFadeData;
            // Fills the list up to the wanted index: with 2 records and index 4 it adds three. The
            // records are held by pointer, so addresses given to scripts earlier stay valid when
            // the vector grows.
            while (records.size() <= static_cast<size_t>(i))
                records.push_back(std::make_unique<cModelColorFadeData>());
            setBoth(record, addressOf(records[static_cast<size_t>(i)].get()));
            return;
        }
        case 13: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            const char* mode = in.string();
            if (!in.ok()) return;
            // The mode is kept as a hash of its text; an unknown word is not noticed here.
            if (cEvComModel* component = liveModelComponent(handle))
                component->mPlacementHash = Vx::hashString(mode);
            return;
        }
        case 14: {
            int64_t handle = 0, i = 0;
            script->getRegisterRef(record, ip, handle, i);
            if (script->hasFault()) return;
            // The index is cut to its low byte, so 256 is stored as 0 and -1 as 255.
            if (cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle)))
                component->mCharacterIndex = static_cast<uint8_t>(i);
            return;
        }
        case 15:
        case 17:
        case 26:
        case 35: {
            uint64_t at = 0;
            // The four commands share one operand form, component and vector address. Commands 15,
            // 26 and 35 write the current value out to that address, while 17 reads the new
            // position from it.
            const uint64_t handle = valueAndAddress(script, record, ip, at);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            if (command == 15) script->setVec3Operand(at, component->mPosition.mCurrent);
            if (command == 17) component->mPosition.setValue(script->getVec3Operand(at));
            if (command == 26) script->setVec3Operand(at, component->mRotation.mCurrent);
            if (command == 35) script->setVec3Operand(at, component->mScale.mCurrent);
            return;
        }
        case 16:
        case 19:
        case 20:
        case 27:
        case 28:
        case 29:
        case 36:
        case 37:
        case 38: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            // Stands in for the easing when the handle is dead. The inline data can then be read
            // by the same code as for a live component, and the outcome is dropped with this
            // local.
            Vx::cEasing<Vec3> scratch;
            // The ranges pick the target: 16, 19 and 20 are position, 27 to 29 rotation, 36 to 38
            // scale. A command added to this group must fit these bounds.
            Vx::cEasing<Vec3>& easing = !component     ? scratch
                                        : command < 27 ? component->mPosition
                                        : command < 36 ? component->mRotation
                                                       : component->mScale;
            cInlineReader in(script, ip);
            // Each target has the same three forms: set at once, ease between two given values,
            // and ease from the current value.
            if (command == 16 || command == 27 || command == 36) {
                const Vec3 v = in.vec3();
                if (in.ok()) easing.setValue(v);
            } else if (command == 19 || command == 28 || command == 37) {
                easeFromTo(in, easing);
            } else {
                easeTo(in, easing);
            }
            return;
        }
        case 18: {
            uint64_t at = 0;
            const uint64_t handle = valueAndAddress(script, record, ip, at);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            const Vec3 offset = in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            const cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            // Without a model there is no joint matrix, and the offset is written out unchanged.
            const Vx::cModel* model = component->mModel.get();
            script->setVec3Operand(at,
                                   model ? Vec3::transform(offset, model->getJointMatrix(joint)) : offset);
            return;
        }
        case 21:
        case 30: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const cEvComModel* component = liveModelComponent(handle);
            // A dead handle gives no easing, so the wait ends at once and a script can't hang on a
            // component that has gone.
            const Vx::iEasing* easing = !component ? nullptr
                                        : command == 21
                                            ? static_cast<const Vx::iEasing*>(&component->mPosition)
                                            : &component->mRotation;
            // Asked again next frame from this instruction while the easing runs.
            if (easing && easing->isActive()) ip = nullptr;
            return;
        }
        case 22: {
            int64_t handle = 0, i = 0;
            script->getRegisterRef(record, ip, handle, i);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle));
            // The index is cut to a byte before the lookup. A dead handle and an index without a
            // track both give 0.
            const Vx::cEasing<float>* track =
                component ? component->getOffsetEasing(static_cast<uint8_t>(i)) : nullptr;
            setFloat(record, track ? track->mCurrent : 0.0);
            return;
        }
        case 23:
        case 24:
        case 25:
        case 32:
        case 33:
        case 34: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            const bool spin = command >= 32;
            // The slot word comes first in the data of the offset-track commands but behind the
            // easing block for spin, so it is read at two different places. Command 24 holds slot,
            // block, from, to; command 33 holds block, slot, from, to.
            uint8_t slot = spin ? 0 : static_cast<uint8_t>(in.word());
            EASING_BLOCK_T block;
            // Commands 23 and 32 set a value at once and have no easing block in their data;
            // reading one would use up the bytes of the value.
            if (command != 23 && command != 32) block = in.easing();
            if (spin) slot = static_cast<uint8_t>(in.word());
            const bool eased = command != 23 && command != 32;
            const bool fromGiven = command == 24 || command == 33;
            // Only the from-to forms, 24 and 33, carry a start value. For the others the next
            // number is already the target.
            const float from = fromGiven ? in.real() : 0.0f;
            const float to = in.real();
            if (!in.ok()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            Vx::cEasing<float>* easing = nullptr;
            if (spin) {
                // For spin the word names the axis, and it is stored by the immediate form as well
                // as the eased ones. There is one spin easing, so a new axis replaces the old one.
                component->mSpinAxis = slot;
                easing = &component->mSpin;
            } else {
                // For the offset commands the word selects a track, and a number without a track
                // changes nothing. The data has been read by then, so ip is already past it.
                easing = component->getOffsetEasing(slot);
                if (!easing) return;
            }
            if (!eased) {
                easing->setValue(to);
            } else if (fromGiven) {
                hudScript::easeFromTo(*easing, block, from, to);
            } else {
                hudScript::easeTo(*easing, block, to);
            }
            return;
        }
        case 31: {
            uint64_t handle = 0, unused = 0;
            // The instruction holds two operands, so both are read although the second has no
            // effect on the result.
            script->getRegisterRefU(record, ip, handle, unused);
            if (script->hasFault()) return;
            const cEvComModel* component = liveModelComponent(handle);
            setFloat(record, component ? component->mSpin.mCurrent : 0.0);
            return;
        }
        case 39: {
            uint64_t handle = 0, chr = 0;
            script->getRegisterRefU(record, ip, handle, chr);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            const char* joint = in.string();
            const Vec3 offset = in.vec3();
            const float yaw = in.real();
            if (!in.ok()) return;
            cEvComModel* component = liveModelComponent(handle);
            const tCharacter* character = liveCharacter(chr);
            if (!component || !character) return;
            // The offset is taken in the joint's space: the joint matrix turns it and carries it
            // to the joint's place. This is a one-time placement and creates no binding to the
            // character.
            component->mPosition.setValue(Vec3::transform(offset, character->getJointMatrix(joint)));
            const Vec3& r = component->mRotation.mCurrent;
            // Only the turn about y is replaced, by the character's own plus the given one; x and
            // z keep their current values. The new vector is complete before setValue runs, so it
            // doesn't matter that r refers to the value being replaced.
            component->mRotation.setValue(Vec3(r.x, character->mAngle.y + yaw, r.z));
            return;
        }
        case 40: {
            uint64_t at = 0;
            const uint64_t handle = valueAndAddress(script, record, ip, at);
            // The yaw is a third operand behind the two that valueAndAddress reads, so this call
            // must come second.
            const double yaw = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            const sCharacter* characters = sCharacter::get();
            const tCharacter* player = characters ? characters->getPlayer() : nullptr;
            if (!component || !player) return;
            const Vec3 o = script->getVec3Operand(at);
            const Vx::Matrix& m = player->mMatrix;
            // Turns the offset by the first three rows of the player's matrix without adding a
            // translation; the position is added on the next line. An offset of (0, 0, 2)
            // therefore lands at the player's position plus twice r2.
            const Vx::Vec4 t = m.r0 * o.x + m.r1 * o.y + m.r2 * o.z;
            component->mPosition.setValue(player->getPosition() + Vec3(t.x, t.y, t.z));
            const Vec3& r = component->mRotation.mCurrent;
            component->mRotation.setValue(Vec3(r.x, player->mAngle.y + static_cast<float>(yaw), r.z));
            return;
        }
        case 41: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // An empty attachment ends the binding. Position, rotation and scale are not changed
            // here.
            if (cEvComModel* component = liveModelComponent(handle)) component->mParent = Vx::cAttachment();
            return;
        }
        case 42:
        case 43: {
            uint64_t handle = 0, second = 0, third = 0;
            script->getRegisterRefU(record, ip, handle, second);
            // Command 43 has one more operand, the model whose joint is used. It must be read
            // before the inline reader starts, and the single fault test below covers both reads.
            if (command == 43) third = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            const char* joint = in.string();
            const Vec3 offset = in.vec3();
            if (!in.ok()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            // With 42 the matrix and the joint come from the same model. With 43 the matrix is a
            // stage object's and the joint a separate model's; if that model is not live, the
            // binding uses the object's matrix alone. If the parent itself is not live, the
            // earlier binding stays.
            if (command == 42) {
                if (Vx::cModel* model = liveModel(second))
                    bindParent(*component, &model->mMatrix, model, joint, offset);
            } else if (const iBgObject* object = liveStageObject(second)) {
                bindParent(*component, &object->mMatrix, liveModel(third), joint, offset);
            }
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// The motion, path, effect and sound commands, 44-60.
void motionCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // The same order as in transformCommand applies: operands, then inline data, and only then the
    // test for a live component.
    switch (command) {
        case 44:
        case 53:
        case 57: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            // Puts the complete motion record back to its defaults, including the heading,
            // friction, restitution and contact radius.
            if (command == 44) component->getBounce() = cEvComModel::BOUNCE_T{};
            // Removes the points but leaves the rate from command 54 in place.
            if (command == 53) component->getPath().mPoints.clear();
            if (command == 57) component->killEffects();
            return;
        }
        case 45:
        case 46:
        case 49:
        case 50:
        case 52: {
            int64_t handle = 0;
            double v = 0.0;
            script->getPointerOperand2(record, ip, handle, v);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle));
            if (!component) return;
            // Each of these commands changes one field of the motion record and leaves the rest,
            // so a script can set them in any order.
            cEvComModel::BOUNCE_T& motion = component->getBounce();
            const auto f = static_cast<float>(v);
            if (command == 45) motion.mSpeed = f;
            if (command == 46) motion.mAcceleration = f;
            if (command == 49) motion.mVerticalSpeed = f;
            if (command == 50) motion.mGravity = f;
            if (command == 52) motion.mContactRadius = f;
            return;
        }
        case 47: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            // The data is the start point's x and z followed by the end point's. No heights are
            // given, so the distance is measured on the ground plane.
            const float x0 = in.real();
            const float z0 = in.real();
            const float x1 = in.real();
            const float z1 = in.real();
            if (!in.ok()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            const float dx = x1 - x0;
            const float dz = z1 - z0;
            setHeading(*component, dx, dz, std::sqrt(dx * dx + dz * dz));
            return;
        }
        case 48: {
            uint64_t fromAt = 0, toAt = 0;
            // The instruction has three operands: component, address of the start point, address
            // of the end point. The third is read by the separate call below and must follow these
            // two.
            const uint64_t handle = valueAndAddress(script, record, ip, fromAt);
            script->getOperandAt(record, ip, toAt);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            const Vec3 d = script->getVec3Operand(toAt) - script->getVec3Operand(fromAt);
            // The distance includes the height, unlike in command 47, but it only decides whether
            // the points are far enough apart. Two points with the same x and z, one 5 above the
            // other, pass the test and give a heading of a quarter turn.
            setHeading(*component, d.x, d.z, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
            return;
        }
        case 51: {
            int64_t handle = 0;
            double h = 0.0;
            script->getPointerOperand2(record, ip, handle, h);
            const double v = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle));
            if (!component) return;
            cEvComModel::BOUNCE_T& motion = component->getBounce();
            // The first number is the friction and the second the restitution; they are written
            // together, so a script can't change one without giving the other.
            motion.mFriction = static_cast<float>(h);
            motion.mRestitution = static_cast<float>(v);
            return;
        }
        case 54:
        case 55: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            cInlineReader in(script, ip);
            if (command == 54) {
                const int32_t frames = in.integer();
                if (!in.ok()) return;
                cEvComModel* component = liveModelComponent(handle);
                if (!component) return;
                cEvComModel::PATH_T& path = component->getPath();
                // Command 54 begins a new path by dropping the old points, so it has to run before
                // the 55s that add the new ones.
                path.mPoints.clear();
                // The rate is the share of the path covered per frame: 50 frames give 0.02. The
                // test also keeps 0 frames from dividing by zero and a negative count from giving
                // a negative rate.
                path.mSpeedScale.setValue(frames > 0 ? 1.0f / static_cast<float>(frames) : kInstantPathRate);
                return;
            }
            cEvComModel::PATH_POINT_T point;
            // Position and speed are read in the order they lie in the data, and the point is
            // added only when both were read completely.
            point.mPosition = in.vec3();
            point.mSpeed = in.real();
            if (!in.ok()) return;
            cEvComModel* component = liveModelComponent(handle);
            if (!component) return;
            auto& points = component->getPath().mPoints;
            // Into an empty list this leads to two equal entries, so three commands leave four
            // entries. Code that counts points must allow for the extra one at the front.
            points.push_back(point);
            // The first point also leads the curve in.
            if (points.size() == 1) points.push_back(point);
            return;
        }
        case 56:
        case 58:
        case 59:
        case 60: {
            int64_t handle = 0, value = 0;
            script->getRegisterRef(record, ip, handle, value);
            if (script->hasFault()) return;
            cEvComModel* component = liveModelComponent(static_cast<uint64_t>(handle));
            if (!component) return;
            if (command == 56) {
                // The id is only recorded here; command 58 uses the list to fade the groups out.
                component->mEffectIds.push_back(static_cast<uint32_t>(value));
            } else if (command == 59) {
                component->mSoundKeys.push_back(static_cast<int32_t>(value));
            } else if (command == 60) {
                // The key is clamped and not cut: 4294967296 becomes the largest 32-bit number,
                // where a plain cast would turn it into 0 and so into a different key.
                component->stopSounds(static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
            } else {
                // Command 58 does not fail when there is no effect system; it then just skips the
                // fading.
                if (Vx::sEffect* effects = Vx::sEffect::get()) {
                    for (const uint32_t id : component->mEffectIds) {
                        // An id of 0 and groups that no longer exist are skipped, as the list may
                        // still hold ids of effects that have ended.
                        if (id != 0 && effects->findGroup(id)) effects->fadeOutGroup(id, value != 0);
                    }
                }
                // A nonzero value also forgets the ids, even if there was no effect system to fade
                // them. With 0 the list is kept, and a later 58 goes through the same ids again.
                if (value != 0) component->mEffectIds.clear();
            }
            return;
        }
        default:
            // Commands 44 to 60 have a case each, so the numbers that arrive here are 61 and
            // above.
            script->undefinedCommand(ip);
            return;
    }
}

}  // namespace

// Entry point of the group. The second instruction byte is the command and the last parameter is
// not used. The helpers move ip themselves, and commands 21 and 30 hand it back as null to be run
// again.
void scriptCmd_eventModel(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    // The split must agree with the cases of the two helpers: a number sent to the wrong one ends
    // up as an undefined command.
    if (command < 44) {
        transformCommand(script, record, ip, command);
    } else {
        motionCommand(script, record, ip, command);
    }
}
