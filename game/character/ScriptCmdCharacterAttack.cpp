// Command group 46: a character's attack (named attacks, hit volumes, hit kind) and its
// collision volumes (the hit list scripts define, the body list built from it), the ghost
// capsule and the take-down number. A character operand that names no live character, and a
// volume no live character holds, make the command only move past its inline arguments.
#include <algorithm>
#include <cstring>
#include <string>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrDatabase.h"
#include "character/cChrGhost.h"
#include "character/ChrScriptState.h"
#include "character/tPlayer.h"
#include "character/tYorune.h"
#include "combat/cAttack.h"
#include "combat/cResourceAttack.h"
#include "flow/iGame.h"
#include "hud/HudScriptArgs.h"
#include "items/cDbItem.h"
#include "items/iEquipDatabase.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;
using chrScript::readOperands;

namespace {

// The flag-word bit a script's attack start sets.
constexpr uint32_t kScriptAttackFlag = 0x4;
// The volume bit that switches it on when it is switched without a value.
constexpr uint32_t kCollisionOnBit = 0x2;

// Starts the named attack of the resource on the character.
void startNamedAttack(tCharacter& character, const cResourceAttack* resource, const char* name, bool fromStart) {
    // A missing resource or an unknown name is logged and leaves the running attack untouched.
    // Both are checked before the character's attack object, so the warning appears even for a
    // character that has none.
    if (!resource) {
        VX_WARNING("startAttack: 攻撃リソースがない");
        return;
    }
    const cResourceAttackElem* entry = resource->findAttack(name);
    if (!entry) {
        VX_WARNING("startAttack: 指定名の攻撃リソースがない %s", name);
        return;
    }
    if (!character.mAttack) return;
    // Unless the attack is to begin at 0, it starts one step ahead of the current action time: at
    // time 12 it is given 13.
    const float elapsed = fromStart ? 0.0f : character.mActionTime + 1.0f;
    // The script bit is added after the start and on top of the flags read back then, so the flags
    // in force after start are kept.
    character.mAttack->start(&entry->getData(), character.mAction, elapsed);
    character.mAttack->setFlags(character.mAttack->getFlags() | kScriptAttackFlag);
}

// Command 6: the player's weapon in her shown set gives the kind; the dark heroine cuts.
void selectHitKind(tCharacter& character) {
    if (character.isPlayer()) {
        auto* player = dynamic_cast<tPlayer*>(&character);
        if (!player || !player->mSpec) return;
        // There are two weapon slots here: set 0 uses slot 0 and any other set uses slot 1.
        const uint8_t slot = player->getActiveWeaponSet() == 0 ? 0 : 1;
        const cDbItem* item = player->mSpec->mEquipment[slot];
        // Each step may fail: an empty slot, or an item whose database entry is not a weapon. The
        // hit effect then stays as it was.
        const auto* weapon = item ? dynamic_cast<const cWeaponDatabase*>(item->getDatabase()) : nullptr;
        if (weapon) chr_setHitEffect(character, weapon->mHitEffect);
        return;
    }
    // typeid compares the exact class, so a class derived from tYoruneDark would not be taken
    // here, as it would with dynamic_cast.
    if (typeid(character) == typeid(tYoruneDark)) chr_setHitEffect(character, 1);
}

// The index counts from 0, so with three entries 0 to 2 are valid and 3 or -1 give null. A slot
// that holds no volume gives null as well.
iChrCollision* entryOf(const tCharacter& character, bool body, int64_t index) {
    if (index < 0) return nullptr;
    const auto i = static_cast<uint64_t>(index);
    if (!body) return i < character.mHitList.size() ? character.mHitList[i].get() : nullptr;
    return i < character.mFieldVolumes.size() ? character.mFieldVolumes[i].mpVolume.get() : nullptr;
}

// Compares hashes, not text, and returns the first match in list order; a later volume with the
// same id cannot be reached by name. Empty slots are skipped.
iChrCollision* findByName(const tCharacter& character, bool body, const char* name) {
    const uint32_t hash = Vx::hashString(name);
    if (!body) {
        for (const auto& volume : character.mHitList) {
            if (volume && volume->mId == hash) return volume.get();
        }
        return nullptr;
    }
    for (const CHR_FIELD_VOLUME_T& entry : character.mFieldVolumes) {
        if (entry.mpVolume && entry.mpVolume->mId == hash) return entry.mpVolume.get();
    }
    return nullptr;
}

// Files a new volume in the hit list or the body list.
iChrCollision* fileVolume(tCharacter& character, bool body, std::unique_ptr<iChrCollision> volume) {
    // The raw pointer has to be taken before the move, which leaves the unique_ptr null. The list
    // owns the volume from then on, and growing the list moves only the owning pointers, so the
    // returned address stays valid while the entry remains.
    iChrCollision* made = volume.get();
    if (body) {
        CHR_FIELD_VOLUME_T entry;
        entry.mpVolume = std::move(volume);
        character.mFieldVolumes.push_back(std::move(entry));
    } else {
        character.mHitList.push_back(std::move(volume));
    }
    return made;
}

// The volume of the handle when the character holds it.
iChrCollision* ownCollision(const tCharacter& character, uint64_t handle) {
    // The handle is only an address until holdsCollision finds it in the character's hit or body
    // list. It is compared, never followed, so a stray number or another character's volume ends
    // as null.
    auto* volume = pointerOf<iChrCollision>(handle);
    return chrScript::holdsCollision(character, volume) ? volume : nullptr;
}

// Command 24.
void makeGhost(tCharacter& character, float radius, float extra) {
    CHR_SCRIPT_STATE_T& state = character.mScriptState;
    // The first ghost stays: repeating the command with other sizes changes nothing while one
    // exists.
    if (state.mGhost) return;
    const float height = character.mDatabase ? static_cast<float>(character.mDatabase->mHeight) : 0.0f;
    // Half the character's height plus the extra, never below 0. A height of 160 with extra 10
    // gives 90, while 100 with extra -60 would give -10 and becomes 0. Without a database entry
    // the height counts as 0, which leaves just the extra.
    const float half = std::max(0.0f, height * 0.5f + extra);
    state.mGhost = cChrGhost::create(radius, half, character.isPlayer() ? 1 : 2);
}

}  // namespace

void scriptCmd_characterAttack(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    OPERANDS_T op;
    // Set up once for all cases, before any operand is read. The cases use it only after
    // readOperands has moved ip, so this relies on the reader following ip itself and not a copy
    // of its value here.
    hudScript::cInlineReader in(script, ip);
    switch (command) {
        case 0: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // The result is 0 both when no live character is named and when the character has no
            // attack object.
            setResult(record, chr ? addressOf(chr->mAttack.get()) : 0);
            return;
        }
        case 1:
        case 2: {
            if (!readOperands(script, record, ip, command == 1 ? "u" : "us", op)) return;
            // The inline flag stands before the name and must be read first. A non-zero flag
            // starts the attack at time 0, and zero starts it from the action time.
            const uint32_t flag = in.word();
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            std::string full = name;
            // Command 2 builds the name from a stem and a number: the stem "slash" with 3 looks up
            // "slash3". The number is signed, so -1 would give "slash-1".
            if (command == 2) full += std::to_string(op.signedAt(1));
            startNamedAttack(*chr, chr->mAttackResource, full.c_str(), flag != 0);
            return;
        }
        case 3: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const sCharacter* characters = sCharacter::get();
            // The attack data come from the player's resource while the attack runs on the named
            // character, so without a player there is nothing to look in.
            const tCharacter* player = characters ? characters->getPlayer() : nullptr;
            if (!chr || !player) return;
            startNamedAttack(*chr, player->mAttackResource, name, false);
            return;
        }
        case 4: {
            if (!readOperands(script, record, ip, "uffff", op)) return;
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mAttack) return;
            // Operands 1 to 3 are the offset from the joint and operand 4 is the radius of the
            // sweep, all narrowed from 64-bit floats.
            const Vx::Vec3 offset(static_cast<float>(op.floatAt(1)), static_cast<float>(op.floatAt(2)),
                                  static_cast<float>(op.floatAt(3)));
            chr->mAttack->addCollisionSweep(chr->createJointAttachment(joint, offset),
                                            static_cast<float>(op.floatAt(4)));
            return;
        }
        case 5: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mAttack) return;
            const CHR_SCRIPT_STATE_T* state = &chr->mScriptState;
            const uint32_t hash = Vx::hashString(name);
            // The loop goes on after a match, so one name can stand for several volumes: two
            // presets with the same hash add two sweeps.
            for (const CHR_SCRIPT_STATE_T::HIT_PRESET_T& preset : state->mHitPresets) {
                if (preset.mNameHash != hash) continue;
                chr->mAttack->addCollisionSweep(chr->createJointAttachment(preset.mJoint.c_str(), preset.mOffset),
                                                preset.mRadius);
            }
            return;
        }
        case 6:
        case 7:
        case 17:
        case 29: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Handled before the test for a missing character, because it is the one command of
            // this group of four that must leave a result, 0 when there is no character. Command
            // 30 writes the number it reads.
            if (command == 29) {
                const CHR_SCRIPT_STATE_T* state = chr ? &chr->mScriptState : nullptr;
                setSigned(record, !chr ? 0 : state ? state->mTdownNo : -1);
                return;
            }
            if (!chr) return;
            if (command == 6) selectHitKind(*chr);
            if (command == 7) chr->clearCollisions();
            if (command == 17) chr->copyHitToBody();
            return;
        }
        case 8:
        case 13: {
            if (!readOperands(script, record, ip, "us", op)) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            // Commands 8 and 13 differ only in the list: the hit list for 8, the body list for 13.
            // The index is read as signed so that entryOf can turn down a negative one.
            setBoth(record, chr ? addressOf(entryOf(*chr, command == 13, op.signedAt(1))) : 0);
            return;
        }
        case 9:
        case 14: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            // The same split as for the lookup by index: command 9 searches the hit list and
            // command 14 the body list.
            setBoth(record, chr ? addressOf(findByName(*chr, command == 14, name)) : 0);
            return;
        }
        case 10:
        case 15: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // The inline values are read in the order they are stored: offset, radius, joint name.
            // This must happen before the character is checked, so that ip also gets past them
            // when there is none.
            const Vx::Vec3 offset = in.vec3();
            const float radius = in.real();
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) {
                setResult(record, 0);
                return;
            }
            // The new volume passes straight into the character's list and its address becomes the
            // result. The script can hand that address to the later commands that take a volume.
            setResult(record, addressOf(fileVolume(*chr, command == 15, chr->createCollisionSphere(joint, offset, radius))));
            return;
        }
        case 11:
        case 16: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // Each value gets a statement of its own because C++ leaves the order of function
            // arguments open; reading them inside the call below could mix up the two offsets or
            // the two joint names.
            const Vx::Vec3 offsetA = in.vec3();
            const Vx::Vec3 offsetB = in.vec3();
            const float radius = in.real();
            const char* jointA = in.string();
            const char* jointB = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) {
                setResult(record, 0);
                return;
            }
            setResult(record, addressOf(fileVolume(*chr, command == 16,
                                                   chr->createCollisionCapsule(jointA, offsetA, jointB, offsetB, radius))));
            return;
        }
        case 12: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            // Only the low byte counts as the index: 0x102 asks for life 2.
            const uint32_t index = in.word() & 0xFFu;
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            iChrCollision* volume = chr ? ownCollision(*chr, op.mValue[1]) : nullptr;
            // A volume is found only through a live character, so once it is known to be non-null
            // chr may be followed as well.
            if (!volume || !chr->mStatus) return;
            // If the status has no life of that index, the volume keeps the link it had.
            if (iChrLife* life = chr->mStatus->getLife(index)) volume->mpLife = life;
            return;
        }
        case 18: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            // No character is named here, so the volume is looked for among all live characters;
            // it is written to only if one of them holds it.
            if (iChrCollision* volume = chrScript::liveCollision(op.mValue[0])) {
                volume->mName = name;
                // Name and id change together, because commands 9 and 14 find a volume by this
                // hash. After the change the new name finds it and the old one no longer does.
                volume->mId = Vx::hashString(name);
            }
            return;
        }
        case 19:
        case 20:
        case 21:
        case 22: {
            const bool fromOperand = command == 20 || command == 22;
            if (!readOperands(script, record, ip, fromOperand ? "uu" : "u", op)) return;
            // The inline word is read only for commands 19 and 21, which have one; reading it for
            // 20 or 22 would carry ip too far. Either source is cut to its low byte, so 0x102 acts
            // as 2.
            const uint32_t bits = (fromOperand ? static_cast<uint32_t>(op.mValue[1]) : in.word()) & 0xFFu;
            if (!in.ok()) return;
            iChrCollision* volume = chrScript::liveCollision(op.mValue[0]);
            if (!volume) return;
            // Commands 19 and 20 set the bits, 21 and 22 clear them, and other flags stay. Flags 7
            // with bits 2 cleared become 5.
            if (command <= 20)
                volume->mFlags |= bits;
            else
                volume->mFlags &= ~bits;
            return;
        }
        case 23: {
            if (!readOperands(script, record, ip, "us", op)) return;
            iChrCollision* volume = chrScript::liveCollision(op.mValue[0]);
            if (!volume) return;
            // A value of 0 switches off only a volume whose on bit is clear. With flags 3 the bit
            // is set, so the volume ends up on even for 0.
            bool on = op.signedAt(1) != 0 || (volume->mFlags & kCollisionOnBit) != 0;
            // The 3D play mode overrides both the value and the bit. The outcome goes to the
            // shape's own switch, and the volume's flags are left alone.
            if (const iGame* game = iGame::get(); game && game->mPlayMode == iGame::kPlayMode3D) on = false;
            volume->getShape().mbEnabled = on;
            return;
        }
        case 24: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // The radius comes first, then the amount added to half the height; both are consumed
            // before the character is looked up.
            const float radius = in.real();
            const float extra = in.real();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) makeGhost(*chr, radius, extra);
            return;
        }
        case 25:
        case 27: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            const Vx::Vec3 offsetA = in.vec3();
            // Command 27 stores both offsets ahead of both joint names, so the second offset has
            // to be read here. Command 25 has neither a second offset nor a second joint and must
            // not read them.
            const Vx::Vec3 offsetB = command == 27 ? in.vec3() : Vx::Vec3();
            const char* jointA = in.string();
            const char* jointB = command == 27 ? in.string() : nullptr;
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            iChrCollision* volume = chr ? ownCollision(*chr, op.mValue[1]) : nullptr;
            if (command == 25) {
                // The cast gives null for a volume of another shape and also for a null one, so a
                // handle the character does not hold changes nothing. When it succeeds, chr is
                // known to be non-null.
                if (auto* sphere = dynamic_cast<cChrCollisionSphere*>(volume))
                    sphere->mShape.mAttachment = chr->createJointAttachment(jointA, offsetA);
            } else if (auto* capsule = dynamic_cast<cChrCollisionCapsule*>(volume)) {
                // Both ends are replaced in the same command, so a capsule is not left with one
                // end on its old joint.
                capsule->mShape.mAttachment = chr->createJointAttachment(jointA, offsetA);
                capsule->mShape.mAttachment2 = chr->createJointAttachment(jointB, offsetB);
            }
            return;
        }
        case 26:
        case 28: {
            if (!readOperands(script, record, ip, "uuf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            iChrCollision* volume = chr ? ownCollision(*chr, op.mValue[1]) : nullptr;
            const auto radius = static_cast<float>(op.floatAt(2));
            // Command 26 changes spheres only and 28 capsules only. A volume of the other shape
            // keeps its radius, as does one that belongs to another character.
            if (command == 26) {
                if (auto* sphere = dynamic_cast<cChrCollisionSphere*>(volume)) sphere->mShape.mRadius = radius;
            } else if (auto* capsule = dynamic_cast<cChrCollisionCapsule*>(volume)) {
                capsule->mShape.mRadius = radius;
            }
            return;
        }
        case 30: {
            if (!readOperands(script, record, ip, "us", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                chr->mScriptState.mTdownNo = static_cast<int16_t>(op.mValue[1] & 0xFFFFu);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
