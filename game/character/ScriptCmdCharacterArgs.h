#pragma once
#include <bit>
#include <cstdint>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "script/ScriptCmdGroups.h"

// Kind 0 blow, 1 sword: the hit effect and sound of the character's own copy of its attack
// data, by the data's level (tPlayer::setHitEffect for the heroine; any character's attack
// takes it).
void chr_setHitEffect(tCharacter& character, uint8_t kind);

// Character operands of the character command groups, and their operand lists longer than two.
namespace chrScript {

// The character a script handle names while it is one of the manager's characters; null for
// 0 and for any handle that names none (a character already deleted, a stray number). The
// handle is compared with the team members before it is followed.
inline tCharacter* liveCharacter(uint64_t handle) {
    if (handle == 0) return nullptr;
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(scriptCmd::pointerOf<const void>(handle))) return nullptr;
    return scriptCmd::pointerOf<tCharacter>(handle);
}

// For operands that may be null: false for a handle that is neither 0 nor a live character;
// otherwise true with out the character or null.
inline bool nullOrLive(uint64_t handle, tCharacter*& out) {
    out = liveCharacter(handle);
    return handle == 0 || out != nullptr;
}

// The handle a command hands back for a character, 0 for none.
inline uint64_t handleOf(const tCharacter* character) { return scriptCmd::addressOf(character); }

// The first live character for which the test holds, under the character manager's lock;
// null when none does. Handles of a character's parts (volumes, containers, buffs, drops) are
// used only while a live character holds them.
template <class Fn>
tCharacter* findHolder(Fn&& holds) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    Vx::cScopedLock lock(*characters);
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (tCharacter* member : characters->getTeam(team).view()) {
            if (member && holds(*member)) return member;
        }
    }
    return nullptr;
}

// Runs fn on every live character of the teams, under the character manager's lock.
template <class Fn>
void forEachCharacter(Fn&& fn) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return;
    Vx::cScopedLock lock(*characters);
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (tCharacter* member : characters->getTeam(team).view()) {
            if (member) fn(*member);
        }
    }
}

// A character handle (operand A) and the address of operand B, a vector the command reads or
// writes; false when the script faulted.
inline bool handleAndAddress(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& handle,
                             uint64_t& addressB) {
    uint8_t desc = ip[2];
    uint64_t addressA = 0;
    handle = script->getOperand(record, desc, addressA, ip, false);
    if (script->hasFault()) return false;
    script->getOperand(record, desc, addressB, ip, true);
    return !script->hasFault();
}

// Whether the volume is one of the character's hit or body volumes.
inline bool holdsCollision(const tCharacter& character, const iChrCollision* volume) {
    if (!volume) return false;
    for (const auto& own : character.mHitList) {
        if (own.get() == volume) return true;
    }
    for (const CHR_FIELD_VOLUME_T& body : character.mFieldVolumes) {
        if (body.mpVolume.get() == volume) return true;
    }
    return false;
}

// The volume a handle names while a live character holds it; null otherwise.
inline iChrCollision* liveCollision(uint64_t handle) {
    auto* volume = scriptCmd::pointerOf<iChrCollision>(handle);
    if (!volume) return nullptr;
    return findHolder([volume](const tCharacter& c) { return holdsCollision(c, volume); }) ? volume : nullptr;
}

// One operand as its kind reads it: 'u' unsigned, 's' signed, 'f' a 64-bit float (as bits).
// 'v' keeps where the operand lives (a vector of three 64-bit floats there, read and written
// with getVec3Operand and setVec3Operand).
// Values are kept as 64-bit words; floatAt and signedAt give them back.
struct OPERANDS_T {
    uint64_t mValue[6] = {};
    double floatAt(int i) const { return std::bit_cast<double>(mValue[i]); }
    int64_t signedAt(int i) const { return static_cast<int64_t>(mValue[i]); }
};

// Reads the operands of the kinds ("u", "uf", "ufff" ...): one operand from byte 3, two
// chained from byte 2, each further one from a word of its own. False when the script
// faulted; ip then stands where the readers left it.
inline bool readOperands(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, const char* kinds,
                         OPERANDS_T& out) {
    int n = 0;
    while (kinds[n] && n < 6) ++n;
    const auto one = [&](char kind) -> uint64_t {
        uint64_t address = 0;
        if (kind == 'f') return std::bit_cast<uint64_t>(script->getFloatOperand(record, ip));
        if (kind == 'v') {
            script->getOperandAt(record, ip, address);
            return address;
        }
        return script->getOperandAt(record, ip, address);
    };
    if (n == 1) {
        out.mValue[0] = kinds[0] == 's' ? static_cast<uint64_t>(script->getRegister(record, ip)) : one(kinds[0]);
        return !script->hasFault();
    }
    uint8_t desc = ip[2];
    for (int i = 0; i < 2; ++i) {
        uint64_t address = 0;
        const bool last = i == 1;
        if (kinds[i] == 'f')
            out.mValue[i] = std::bit_cast<uint64_t>(script->getFloatRegister(record, desc, address, ip, last));
        else if (kinds[i] == 's')
            out.mValue[i] = static_cast<uint64_t>(script->getOperandSized(record, desc, address, ip, last));
        else if (kinds[i] == 'v') {
            script->getOperand(record, desc, address, ip, last);
            out.mValue[i] = address;
        }
        else
            out.mValue[i] = script->getOperand(record, desc, address, ip, last);
        if (script->hasFault()) return false;
    }
    for (int i = 2; i < n; ++i) {
        out.mValue[i] = kinds[i] == 's' ? static_cast<uint64_t>(script->getRegister(record, ip)) : one(kinds[i]);
        if (script->hasFault()) return false;
    }
    return true;
}

// Reads a character operand and a float operand; the character when it is live, else null
// (the operands are consumed either way).
inline tCharacter* characterAndFloat(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, float& value) {
    int64_t handle = 0;
    double operand = 0.0;
    script->getPointerOperand2(record, ip, handle, operand);
    if (script->hasFault()) return nullptr;
    value = static_cast<float>(operand);
    return liveCharacter(static_cast<uint64_t>(handle));
}

}  // namespace chrScript
