// Command group 56: effect spawns and effect groups. Spawns at points, character joints,
// shots, HUD widgets and attachments; a character's four script effect slots (group ids,
// looked up on every use, so a group that ended is never reached); the screen capture; and
// the time scale, element times, scale, intensity, draw layer and trails of live groups.
// Every command reads all its operands and inline data whatever it finds; a stale handle or
// an unknown id only changes nothing.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "effect/tEftZanbbd.h"
#include "effect/tEftZanplu.h"
#include "hud/HudScriptArgs.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "widget/tHudBase.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;

namespace {

// Compared with squared lengths, so a vector shorter than about 0.0032 counts as zero.
constexpr float kNearZero = 0.00001f;
constexpr float kDegToRad = 0.017453292f;

// The handle is an address held as an integer. The character manager is asked about that address
// before a typed pointer is handed out, so callers only need to test for null.
tCharacter* liveCharacter(uint64_t handle) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(pointerOf<const void>(handle))) return nullptr;
    return pointerOf<tCharacter>(handle);
}

// A shot the shot manager still lists.
iShot* liveShot(uint64_t handle) {
    // The handle is compared with the addresses in the manager's list and is never dereferenced
    // itself. A shot that has left the list gives null, at the cost of a walk over the listed
    // shots.
    const sShot* shots = sShot::get();
    if (!shots || handle == 0) return nullptr;
    for (iShot* shot : shots->getShots()) {
        if (addressOf(shot) == handle) return shot;
    }
    return nullptr;
}

// Attachments and matrices reach scripts only as objects registered with the interpreter.
template <class T>
const T* registered(uint64_t handle) {
    // The address is looked up together with the size of T, so the caller has to name the type its
    // command expects. A handle that is not registered gives null.
    return tScript::isRegisteredObject(handle, sizeof(T)) ? pointerOf<const T>(handle) : nullptr;
}

// Id 0 means no group and is answered with null without a lookup. Scripts and character slots keep
// ids rather than pointers, so every later access to a group comes through here.
Vx::cEftGroup* findGroup(uint64_t id) {
    const Vx::sEffect* effects = Vx::sEffect::get();
    return effects && id != 0 ? effects->findGroup(static_cast<uint32_t>(id)) : nullptr;
}

// Two classes share the name sEffect: the global one finds resources by the hash of their path,
// while Vx::sEffect holds the live groups. A null path or an absent game manager gives null.
const Vx::cEftResChain* resourceOf(const char* path) {
    const ::sEffect* game = ::sEffect::get();
    return game && path ? game->findResource(Vx::hashString(path)) : nullptr;
}

// Null comes back when the effect manager is absent, when the path names no known resource, or
// when the manager itself returns no group. Callers turn that null into id 0 or an empty slot
// list.
Vx::cEftGroup* spawn(const char* path, const Vx::cAttachmentRot& at) {
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource = resourceOf(path);
    return effects && resource ? effects->spawn(resource, at) : nullptr;
}

// Same null cases as spawn(), but the effect is oriented by a direction vector instead of rotation
// angles.
Vx::cEftGroup* spawnToward(const char* path, const Vx::cAttachment& at, const Vec3& direction) {
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource = resourceOf(path);
    return effects && resource ? effects->spawnToward(resource, at, direction) : nullptr;
}

// The 0 for a null group is the same value that findGroup() rejects and that ends a character's
// slot list.
uint32_t idOf(const Vx::cEftGroup* group) {
    return group ? group->mId : 0;
}

// Only the low byte of the script's word selects the axis: 0x0102 is read as code 2.
Vec3 axisOf(const Vx::Matrix& m, uint32_t code) {
    return m.getAxis(static_cast<Vx::AxisCode>(code & 0xFFu));
}

// The offset placed by the joint's world matrix.
Vec3 jointPoint(const tCharacter& c, const char* joint, const Vec3& offset) {
    // The result is a plain point computed once from the current pose. Commands 18 to 21 use
    // createJointAttachment() instead.
    return Vec3::transform(offset, c.getJointMatrix(joint));
}

// The character's ground point (its position when its ground kind is 0).
Vec3 groundPoint(const tCharacter& c) {
    return c.mGroundKind == 0 ? c.getPosition() : c.mGroundPos;
}

// The direction of the character's motion (command 25).
Vec3 motionDirection(const tCharacter& c) {
    // Any of the three velocities may be absent; a missing one adds nothing to the sum.
    const cChrVelocity* plain = c.getVelocity(0);
    const cChrVelocity* gravity = c.getVelocity(1);
    const cChrVelocity* angled = c.getVelocity(3);
    const float s0 = plain ? plain->mSpeed : 0.0f;
    const float s1 = gravity ? gravity->mSpeed : 0.0f;
    // These two speeds are in the character's own space, the first along its -Z and the second
    // along its +Y, so they are turned by its matrix as a direction.
    Vec3 d = Vec3::transformNormal(Vec3(0.0f, s1, -s0), c.mMatrix);
    if (angled) {
        const float s3 = angled->mSpeed;
        // The angled velocity is added after the matrix step because its angle is applied to the
        // world axes directly. Angle 0 gives (0, -s3) in x and z, and 90 degrees gives (-s3, 0).
        const float a3 = angled->getAngle(c) * kDegToRad;
        d.x -= s3 * std::sin(a3);
        d.z -= s3 * std::cos(a3);
    }
    // A sum close to zero is returned as it is, since dividing by its length would give a
    // meaningless direction. Callers therefore can't assume unit length.
    if (Vec3::lengthSq(d) >= kNearZero) d = Vec3::normalize(d);
    return d;
}

// Store: the slots empty first, then the new group (when there is one) takes the first.
void store(tCharacter& c, const Vx::cEftGroup* group) {
    // With a null group the slots simply stay empty, so no id of an earlier spawn is left behind.
    c.clearEffectSlots();
    if (group) c.addEffectSlot(group->mId);
}

// Watch: the character's frame answer becomes the group's owner callback with the action it
// was watched in, and the word joins the group's watch flags.
void watch(tCharacter& c, Vx::cEftGroup& group, uint32_t word) {
    // Bits are only added here: a group watched with 1 and later with 4 ends up with 5. The merge
    // must come before the bind call, which is passed the merged word.
    group.mHeader.mWatchF |= word;
    c.bindAttachedFx(group, group.mHeader.mWatchF);
}

// The live groups of the character's slots, from the first slot to the first empty one.
template <class F>
void forSlotGroups(const tCharacter* c, F&& f) {
    // A null character is accepted, so callers can pass the lookup result unchecked, and f runs
    // only when c is valid. An id whose group has ended is skipped, but a 0 stops the walk: with
    // slots 5, 9, 0, 7 the ids 5 and 9 are tried and 7 is not reached.
    if (!c) return;
    for (const uint32_t id : c->mEffectSlots) {
        if (id == 0) return;
        if (Vx::cEftGroup* group = findGroup(id)) f(*group);
    }
}

void setTimes(Vx::cEftGroup& group, const int32_t times[4]) {
    group.setElementTimes(times[0], times[1], times[2], times[3]);
}

// The three values replace the old intensity; they are neither multiplied into it nor limited to a
// range.
void setIntensity(Vx::cEftGroup& group, const Vec3& v) {
    group.mHeader.mIntensity[0] = v.x;
    group.mHeader.mIntensity[1] = v.y;
    group.mHeader.mIntensity[2] = v.z;
}

// Commands 58 and 59: the trail attachments given to every slash trail (kind 13) of a group.
void giveTrails(Vx::cEftGroup& group, const std::vector<Vx::cEftZanpluPrim>& prims) {
    // The kind test is what makes the static_cast valid; elements of other kinds are passed over.
    // Every matching trail receives the same list.
    for (Vx::tEftBase* element : group.getElements()) {
        if (element->getKind() == Vx::EFT_KIND_ZANPLU) static_cast<Vx::tEftZanplu*>(element)->createPrims(prims);
    }
}

// Only the attachment point is filled in; the other members of the prim keep their defaults.
Vx::cEftZanpluPrim trailPrim(const tCharacter& c, const char* joint, const Vec3& offset) {
    Vx::cEftZanpluPrim prim;
    prim.mPoint = c.createJointAttachment(joint, offset);
    return prim;
}

// A (its value) and B (its address) of a two-operand read.
uint64_t valueAndAddress(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressB) {
    // Both reads work on the same descriptor and instruction pointer, so A has to be taken before
    // B. The address of A is dropped; for B the address is what the caller wants, usually to load
    // a vector from it.
    uint8_t desc = ip[2];
    uint64_t addressA = 0;
    const uint64_t a = script->getOperand(record, desc, addressA, ip, false);
    script->getOperand(record, desc, addressB, ip, true);
    return a;
}

Vec3 vectorAt(tScript* script, uint64_t address) {
    return script->getVec3Operand(address);
}

// Commands 1-8: spawns at a point; the group id or 0.
void spawnAtPoint(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    Vec3 position, second;
    uint32_t axis = 0;
    float a = 0.0f, b = 0.0f;
    // Records whether an operand read has already moved ip. Commands 1, 2, 4 and 6 have no
    // operands, so they step over the four-byte instruction head by hand before the inline data is
    // read.
    bool operands = false;
    switch (command) {
        case 3: {
            uint64_t address = 0;
            script->getOperandAt(record, ip, address);
            position = vectorAt(script, address);
            operands = true;
            break;
        }
        case 5:
        case 7: {
            uint64_t pa = 0, pb = 0;
            script->getOperandAtV(record, ip, pa, pb);
            position = vectorAt(script, pa);
            second = vectorAt(script, pb);
            operands = true;
            break;
        }
        case 8: {
            // One read yields both the axis code, as a value, and the address of the position. The
            // two angles follow as separate operands.
            uint64_t pa = 0;
            axis = static_cast<uint32_t>(script->getOperandUV(record, ip, pa));
            a = static_cast<float>(script->getFloatOperand(record, ip));
            b = static_cast<float>(script->getFloatOperand(record, ip));
            position = vectorAt(script, pa);
            operands = true;
            break;
        }
        default:
            break;
    }
    // After a fault in an operand read, no inline data is read, nothing is spawned and no result
    // is written.
    if (script->hasFault()) return;
    if (!operands) ip += 4;
    hudScript::cInlineReader in(script, ip);
    const char* path = in.string();
    // The path comes first, then the position, then the rotation or direction. This order is the
    // layout of the script data, so the reads can't be rearranged. Commands 3, 5, 7 and 8 already
    // have their vectors from operands.
    if (command == 2 || command == 4 || command == 6) position = in.vec3();
    if (command == 4 || command == 6) second = in.vec3();
    // Unreadable inline data leaves the result untouched, whereas a readable path that matches no
    // resource goes on and yields 0.
    if (!path || !in.ok()) return;
    Vx::cEftGroup* group = nullptr;
    switch (command) {
        // The second vector has two meanings: commands 4 and 5 use it as a rotation, 6 and 7 as a
        // direction. Command 8 builds its direction from the axis code and two angles.
        case 1:
        case 2:
        case 3:
            group = spawn(path, Vx::cAttachmentRot(position, Vec3()));
            break;
        case 4:
        case 5:
            group = spawn(path, Vx::cAttachmentRot(position, second));
            break;
        case 6:
        case 7:
            group = spawnToward(path, Vx::cAttachment(position), second);
            break;
        default:
            group = spawnToward(path, Vx::cAttachment(position), Vec3::fromAngles(static_cast<uint8_t>(axis), a, b));
            break;
    }
    setResult(record, idOf(group));
}

// Commands 9-25: spawns from a character's state, stored in its slots.
void spawnStored(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // Operands, inline data, character check, placement and spawn follow in that order. All input
    // is read before the character is looked up, so ip has moved past the data even when the
    // character is gone.
    uint64_t handle = 0;
    Vec3 offset, second;  // second: turn, direction or rotation operand
    uint64_t matrix = 0;
    switch (command) {
        case 10:
        case 12: {
            uint64_t address = 0;
            handle = valueAndAddress(script, record, ip, address);
            offset = vectorAt(script, address);
            break;
        }
        case 16:
        case 17:
        case 21: {
            uint64_t address = 0, secondAddress = 0;
            handle = valueAndAddress(script, record, ip, address);
            script->getOperandAt(record, ip, secondAddress);
            offset = vectorAt(script, address);
            second = vectorAt(script, secondAddress);
            break;
        }
        case 22:
            // Command 22 takes two handles in one read: the character and the matrix the effect is
            // bound to.
            script->getRegisterRefU(record, ip, handle, matrix);
            break;
        default:
            handle = script->getRegisterU(record, ip);
            break;
    }
    if (script->hasFault()) return;
    hudScript::cInlineReader in(script, ip);
    const char* path = in.string();
    const char* joint = nullptr;
    const char* joint2 = nullptr;
    uint32_t axis = 0, watchWord = 0;
    float height = 0.0f;
    Vec3 spread, rotation;
    // Each case reads its fields in the order the script stores them. Fields a command doesn't
    // carry keep their defaults or the value an operand already gave them.
    switch (command) {
        case 9:
        case 11:
            joint = in.string();
            offset = in.vec3();
            break;
        case 10:
        case 12:
        case 17:
            joint = in.string();
            break;
        case 13:
            joint = in.string();
            offset = in.vec3();
            spread = in.vec3();
            break;
        case 14:
        case 15:
            // The first joint, with the offset, gives the place; the second gives the direction
            // through one axis of its matrix. Command 15 adds an inline turn, while 16 has its
            // offset and turn from operands.
            joint = in.string();
            joint2 = in.string();
            offset = in.vec3();
            axis = in.word();
            if (command == 15) second = in.vec3();
            break;
        case 16:
            joint = in.string();
            joint2 = in.string();
            axis = in.word();
            break;
        case 18:
        case 19:
        case 20:
            joint = in.string();
            watchWord = in.word();
            // The three commands build on each other: 18 has just the joint and the watch word, 19
            // adds an offset, and 20 adds an offset and a rotation.
            if (command >= 19) offset = in.vec3();
            if (command == 20) rotation = in.vec3();
            break;
        case 21:
            joint = in.string();
            watchWord = in.word();
            // Moves the operand into the variable that commands 18 to 20 fill from inline data, so
            // all four can share one placement case.
            rotation = second;
            break;
        case 22:
            watchWord = in.word();
            break;
        case 23:
            height = in.real();
            break;
        case 24:
            joint = in.string();
            height = in.real();
            offset = in.vec3();
            break;
        default:  // 25
            joint = in.string();
            offset = in.vec3();
            break;
    }
    if (!path || !in.ok()) return;
    tCharacter* c = liveCharacter(handle);
    if (!c) return;
    const Vx::Matrix* bound = nullptr;
    if (command == 22) {
        // Checked before the slots are cleared, so an unregistered matrix leaves the character's
        // stored groups alone.
        bound = registered<Vx::Matrix>(matrix);
        if (!bound) return;
    }

    // 1. The place from the character's current state.
    Vec3 point;
    Vec3 direction;
    bool toward = false;
    Vx::cAttachmentRot place;
    switch (command) {
        case 14:
        case 15:
        case 16: {
            point = jointPoint(*c, joint, offset);
            // A copy of the matrix, so the turn below changes the direction of this spawn and not
            // the joint itself.
            Vx::Matrix m = c->getJointMatrix(joint2);
            // Command 14 has no turn. For 15 and 16 the x and y components are used as pitch and
            // yaw, and z is ignored.
            if (command != 14) m.rotatePitchYaw(Vec3(second.x, second.y, 0.0f));
            direction = axisOf(m, axis);
            toward = true;
            break;
        }
        case 17:
            point = jointPoint(*c, joint, offset);
            direction = second;
            toward = true;
            break;
        case 18:
        case 19:
        case 20:
        case 21:
            place = Vx::cAttachmentRot(c->createJointAttachment(joint, offset), rotation);
            break;
        case 22:
            place = Vx::cAttachmentRot(bound, Vec3(), Vec3());
            break;
        case 23:
            // Height is measured up from the ground point: with the ground at y = 2 and a height
            // of 0.5 the effect sits at y = 2.5.
            point = groundPoint(*c) + Vec3(0.0f, height, 0.0f);
            break;
        case 24:
            point = jointPoint(*c, joint, offset);
            // The joint supplies x and z while its own height is dropped. A joint point of (1, 3,
            // 4) over ground at y = 0.5 with height 0.2 becomes (1, 0.7, 4).
            point.y = groundPoint(*c).y + height;
            break;
        case 25:
            point = jointPoint(*c, joint, offset);
            direction = motionDirection(*c);
            toward = true;
            break;
        default:
            point = jointPoint(*c, joint, offset);
            if (command == 13) {
                // Each axis is drawn separately, so the points scatter over a box around the joint
                // point. A spread of (1, 0, 1) keeps the height unchanged.
                point.x += Vx::randomFloat(-spread.x, spread.x);
                point.y += Vx::randomFloat(-spread.y, spread.y);
                point.z += Vx::randomFloat(-spread.z, spread.z);
            }
            break;
    }
    // These commands are placed by an attachment to a joint or a matrix rather than by a computed
    // point, and they are the ones that carry a watch word. None of them sets toward, so the order
    // of the branches below doesn't matter.
    const bool followed = command >= 18 && command <= 22;
    // 2. The slots empty, 3. the spawn, 4. the new group into the first slot.
    c->clearEffectSlots();
    Vx::cEftGroup* group = nullptr;
    if (toward) {
        group = spawnToward(path, Vx::cAttachment(point), direction);
    } else if (followed) {
        group = spawn(path, place);
    } else {
        group = spawn(path, Vx::cAttachmentRot(point, Vec3()));
    }
    // The slots were emptied even if the spawn failed, so an unknown path costs the character its
    // stored ids.
    store(*c, group);
    if (group && followed) watch(*c, *group, watchWord);
}

// Commands 26-32: spawns on shots, widgets and attachments; the id or 0 in result and flag.
void spawnOnOwner(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // Nothing here touches character slots. The script gets the group id back and has to keep it
    // if it wants to reach the group later.
    uint64_t handle = 0;
    Vec3 offset, turn, rotation;
    uint32_t axis = 0;
    if (command == 27 || command == 29) {
        uint64_t address = 0, secondAddress = 0;
        handle = valueAndAddress(script, record, ip, address);
        // The axis operand lies between the handle and offset pair and the turn, so it has to be
        // read at this point. Command 29 has no such operand.
        if (command == 27) axis = static_cast<uint32_t>(script->getRegister(record, ip));
        script->getOperandAt(record, ip, secondAddress);
        offset = vectorAt(script, address);
        (command == 27 ? turn : rotation) = vectorAt(script, secondAddress);
    } else {
        handle = script->getRegisterU(record, ip);
    }
    if (script->hasFault()) return;
    hudScript::cInlineReader in(script, ip);
    const char* path = in.string();
    // Commands 27, 29 and 31 have no inline data beyond the path.
    if (command == 26) {
        offset = in.vec3();
        axis = in.word();
        turn = in.vec3();
    } else if (command == 28 || command == 30) {
        offset = in.vec3();
        rotation = in.vec3();
    } else if (command == 32) {
        axis = in.word();
    }
    if (!path || !in.ok()) return;
    Vx::cEftGroup* group = nullptr;
    switch (command) {
        case 26:
        case 27: {
            const iShot* shot = liveShot(handle);
            // Leaves the switch instead of the function, so a shot that is gone still reports 0 to
            // the script.
            if (!shot) break;
            Vx::Matrix m = shot->mMatrix;
            // The point is computed before the turn is applied, so the turn alters the direction
            // and not the place.
            const Vec3 point = Vec3::transform(offset, m);
            // A turn that is practically zero is skipped and the shot's matrix is used as it
            // stands.
            if (Vec3::lengthSq(turn) >= kNearZero) m.rotatePitchYaw(Vec3(turn.x, turn.y, 0.0f));
            group = spawnToward(path, Vx::cAttachment(point), axisOf(m, axis));
            break;
        }
        case 28:
        case 29: {
            iShot* shot = liveShot(handle);
            if (!shot) break;
            // The address of the shot's own matrix is passed here, where commands 26 and 27 pass a
            // computed point. The shot is bound to the group only if the spawn succeeded.
            group = spawn(path, Vx::cAttachmentRot(&shot->mMatrix, offset, rotation));
            if (group) shot->bindAttachedFx(*group);
            break;
        }
        case 30: {
            Vx::tHudBase* widget = hudScript::findWidget(handle);
            if (!widget) break;
            // Built like the shot case, with the widget's world matrix as parent and the widget
            // registered as the group's owner afterwards.
            group = spawn(path, Vx::cAttachmentRot(&widget->getWorldMatrix(), offset, rotation));
            if (group) ::sEffect::bindOwnerWatch(group, widget);
            break;
        }
        case 31: {
            const Vx::cAttachment* at = registered<Vx::cAttachment>(handle);
            if (at) group = spawn(path, Vx::cAttachmentRot(*at, Vec3()));
            break;
        }
        default: {
            const Vx::cAttachment* at = registered<Vx::cAttachment>(handle);
            // The direction is one axis of the attachment's own matrix, with no extra turn.
            if (at) group = spawnToward(path, *at, axisOf(at->getMatrix(), axis));
            break;
        }
    }
    // Also reached when the owner was not found or the spawn failed, in which case both places
    // receive 0.
    setBoth(record, idOf(group));
}

// Commands 35-42: one group by its id.
void groupById(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    int64_t id = 0, k = 0;
    double v = 0.0, y = 0.0, z = 0.0;
    int32_t times[4] = {};
    switch (command) {
        case 38:
            script->getRegisterRef(record, ip, id, k);
            break;
        case 39:
        case 41:
        case 42:
            // Reads the id and the first number together. Command 42 needs three numbers, so v, y
            // and z become the three intensity components.
            script->getPointerOperand2(record, ip, id, v);
            if (command == 42) {
                y = script->getFloatOperand(record, ip);
                z = script->getFloatOperand(record, ip);
            }
            break;
        default:
            id = script->getRegister(record, ip);
            break;
    }
    if (script->hasFault()) return;
    // The four words are taken before the group is looked up, so ip passes them (4 x 4 = 16 bytes)
    // even when the group has ended.
    if (command == 40) {
        uint32_t words[4];
        if (!inlineWords(script, ip, words, 4)) return;
        ip += 16;
        for (int i = 0; i < 4; ++i) times[i] = static_cast<int32_t>(words[i]);
    }
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::cEftGroup* group = findGroup(static_cast<uint64_t>(id));
    if (!effects || !group) return;
    switch (command) {
        // Kill and fade go through the manager by id, while the commands below act on the group
        // directly.
        case 35:
            effects->killGroup(group->mId);
            return;
        case 36:
            effects->fadeOutGroup(group->mId, false);
            return;
        case 37:
            group->detach();
            return;
        case 38: {
            // k = 0 the effect system's default layer, 1 layer 5; any other k changes nothing.
            if (k != 0 && k != 1) return;
            const uint8_t layer = k == 0 ? effects->mDrawLayer : 5;
            // The layer is set on the elements the group holds at this moment, not on the group
            // itself.
            for (Vx::tEftBase* element : group->getElements()) element->setDrawLayer(layer);
            return;
        }
        case 39:
            group->mTimeScale = static_cast<float>(v);
            return;
        case 40:
            setTimes(*group, times);
            return;
        case 41:
            group->mHeader.mScale = static_cast<float>(v);
            return;
        default:
            setIntensity(*group, Vec3(static_cast<float>(v), static_cast<float>(y), static_cast<float>(z)));
            return;
    }
}

// Commands 43-59: the character's slot groups.
void slotGroups(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    uint64_t handle = 0;
    int64_t value = 0;
    double v = 0.0;
    // There are three operand shapes: handle with a float, handle with an integer, and handle
    // alone with the values inline. The readers deliver a signed handle, and the cast back keeps
    // its bits.
    if (command == 46 || command == 53 || command == 55 || command == 56) {
        int64_t signedHandle = 0;
        script->getPointerOperand2(record, ip, signedHandle, v);
        handle = static_cast<uint64_t>(signedHandle);
    } else if (command >= 48 && command <= 51) {
        int64_t signedHandle = 0;
        script->getRegisterRef(record, ip, signedHandle, value);
        handle = static_cast<uint64_t>(signedHandle);
    } else {
        handle = script->getRegisterU(record, ip);
    }
    if (script->hasFault()) return;
    // A null result doesn't end the command here, because the inline data below still has to be
    // read; forSlotGroups() then does nothing.
    tCharacter* c = liveCharacter(handle);
    hudScript::cInlineReader in(script, ip);
    switch (command) {
        case 43: {
            uint32_t id = 0;
            // Only the first slot is examined. A stale character, an empty slot or a group that
            // has ended all report 0, even if a later slot holds a live group.
            if (c && c->mEffectSlots[0] != 0 && findGroup(c->mEffectSlots[0])) id = c->mEffectSlots[0];
            setResult(record, id);
            return;
        }
        case 44: {
            const uint32_t word = in.word();
            if (!in.ok()) return;
            forSlotGroups(c, [&](Vx::cEftGroup& g) { watch(*c, g, word); });
            return;
        }
        case 45:
        case 46:
        case 52:
        case 53: {
            // Commands 45 and 52 carry the number inline, 46 and 53 as an operand. Below, 45 and
            // 46 set the time scale, and 52 and 53 the size scale.
            const float f = (command == 45 || command == 52) ? in.real() : static_cast<float>(v);
            if (!in.ok()) return;
            forSlotGroups(c, [&](Vx::cEftGroup& g) {
                if (command <= 46) {
                    g.mTimeScale = f;
                } else {
                    g.mHeader.mScale = f;
                }
            });
            return;
        }
        case 47:
        case 48:
        case 49:
        case 50:
        case 51: {
            // Entries a command doesn't supply hold kKeep. Command 47 overwrites all four, while
            // 48 to 51 fill just one, at index command - 48: command 50 sets times[2].
            int32_t times[4] = {Vx::tEftBase::kKeep, Vx::tEftBase::kKeep, Vx::tEftBase::kKeep, Vx::tEftBase::kKeep};
            if (command == 47) {
                for (int32_t& t : times) t = in.integer();
                if (!in.ok()) return;
            } else {
                times[command - 48] = static_cast<int32_t>(value);
            }
            forSlotGroups(c, [&](Vx::cEftGroup& g) { setTimes(g, times); });
            return;
        }
        case 54: {
            const Vec3 colour = in.vec3();
            if (!in.ok()) return;
            forSlotGroups(c, [&](Vx::cEftGroup& g) { setIntensity(g, colour); });
            return;
        }
        case 55:
        case 56: {
            const Vec3 a = in.vec3();
            const Vec3 b = in.vec3();
            // The third colour is present in the data of command 56 alone; reading it for 55 would
            // consume bytes of whatever follows.
            const Vec3 cc = command == 56 ? in.vec3() : Vec3();
            if (!in.ok()) return;
            // The blend factor is used without a clamp, so values outside 0 to 1 extrapolate
            // beyond the end colours.
            const auto t = static_cast<float>(v);
            Vec3 mixed;
            if (command == 55) {
                mixed = a + (b - a) * t;
            } else if (t < 0.5f) {
                // Two halves share the range: t = 0.25 gives 0.5, halfway from a to b, and t =
                // 0.75 gives 2 x 0.75 - 1 = 0.5, halfway from b to the third colour. Both formulas
                // meet at b for t = 0.5.
                mixed = a + (b - a) * (2.0f * t);
            } else {
                mixed = b + (cc - b) * (2.0f * t - 1.0f);
            }
            forSlotGroups(c, [&](Vx::cEftGroup& g) { setIntensity(g, mixed); });
            return;
        }
        case 57: {
            // Both words are cut to their low byte before use.
            const auto locus = static_cast<uint8_t>(in.word());
            const auto segment = static_cast<uint8_t>(in.word());
            if (!in.ok()) return;
            forSlotGroups(c, [&](Vx::cEftGroup& g) {
                for (Vx::tEftBase* element : g.getElements()) {
                    // Both trail kinds take the same two values, but they are different classes,
                    // so each needs its own kind test and cast.
                    if (element->getKind() == Vx::EFT_KIND_ZANBBD)
                        static_cast<Vx::tEftZanbbd*>(element)->setTrailShape(locus, segment);
                    if (element->getKind() == Vx::EFT_KIND_ZANPLU)
                        static_cast<Vx::tEftZanplu*>(element)->setTrailShape(locus, segment);
                }
            });
            return;
        }
        case 58: {
            const auto offset = static_cast<int32_t>(in.word());
            const char* joint = in.string();
            if (!joint) return;
            // Looks for at least one live group before the table is read. It also proves that c is
            // not null, which the dereference in the loop below relies on.
            bool any = false;
            forSlotGroups(c, [&](Vx::cEftGroup&) { any = true; });
            if (!any) return;
            // The table lies wholly inside the image: a count byte, three padding bytes and
            // the offsets.
            const uint8_t* head = script->getDataPointer(offset, 4);
            if (!head) return;
            const size_t n = head[0];
            // The count is known only after the head has been read, so the range is requested
            // again at its full size: three entries need 4 + 3 x 12 = 40 bytes.
            const uint8_t* table = script->getDataPointer(offset, 4 + n * 12);
            if (!table) return;
            std::vector<Vx::cEftZanpluPrim> prims;
            prims.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                float xyz[3];
                // Copied bytewise because the table's address need not be aligned for floats. Each
                // entry is three floats, and all entries share the one joint named inline.
                std::memcpy(xyz, table + 4 + i * 12, sizeof(xyz));
                prims.push_back(trailPrim(*c, joint, Vec3(xyz[0], xyz[1], xyz[2])));
            }
            forSlotGroups(c, [&](Vx::cEftGroup& g) { giveTrails(g, prims); });
            return;
        }
        default: {  // 59
            // Unlike command 58, the entries are inline and each names its own joint after its
            // offset. The loop also stops when the reader fails, so a count larger than the data
            // can't keep it running.
            const uint32_t n = in.word();
            std::vector<Vx::cEftZanpluPrim> prims;
            for (uint32_t i = 0; i < n && in.ok(); ++i) {
                const Vec3 offset = in.vec3();
                const char* joint = in.string();
                if (!joint) return;
                // With no live character the entries are still read, to move past them, but no
                // attachment is made.
                if (c) prims.push_back(trailPrim(*c, joint, offset));
            }
            // A list that broke off partway is discarded whole, so trails never receive part of
            // it.
            if (!in.ok()) return;
            forSlotGroups(c, [&](Vx::cEftGroup& g) { giveTrails(g, prims); });
            return;
        }
    }
}

}  // namespace

// Picks the handler by the command number in the second instruction byte. The ranges are tested in
// ascending order, so each test needs only its upper bound and the order must be kept. Every
// handler moves ip itself.
void scriptCmd_effect(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    if (command == 0) {
        ip += 4;
        if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killAll();
        return;
    }
    if (command <= 8) return spawnAtPoint(script, record, ip, command);
    if (command <= 25) return spawnStored(script, record, ip, command);
    if (command <= 32) return spawnOnOwner(script, record, ip, command);
    if (command == 33) {
        // Just raises a request flag on the game's effect manager; no capture happens in this
        // call.
        ip += 4;
        if (::sEffect* game = ::sEffect::get()) game->mbSceneCopyRequest = 1;
        return;
    }
    if (command == 34) {
        ip += 4;
        const ::sEffect* game = ::sEffect::get();
        // The script gets the target's address as a plain number, which carries no ownership, or 0
        // when the game's effect manager is absent.
        setResult(record, game ? addressOf(game->getSceneCopyTarget().get()) : 0);
        return;
    }
    if (command <= 42) return groupById(script, record, ip, command);
    if (command <= 59) return slotGroups(script, record, ip, command);
    // Numbers from 60 up end here with ip still at the start of the instruction.
    script->undefinedCommand(ip);
}
