#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "character/ScriptCmdCharacterArgs.h"
#include "math/Vector.h"

// Operand helpers of the player, species and AI command groups (48 and 50): operands whose
// addresses receive a result, and records read at an offset of the script image's data.
class cChrRizavodi;

// The hagoromo of a character as group 48's command 11 answers it: the hunting heroine's or a
// dark double's; null for anyone else.
cChrRizavodi* chrScript_rizavodiOf(tCharacter* chr);

namespace chrScript {

// As readOperands, and the address each operand was read from (0 for an immediate), so that
// three of them can receive a Vec3. Kind 'a' reads an unsigned operand for its address.
inline bool readOperandsAt(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, const char* kinds,
                           OPERANDS_T& out, uint64_t (&addresses)[6]) {
    int n = 0;
    while (kinds[n] && n < 6) ++n;
    const auto one = [&](int i) -> uint64_t {
        addresses[i] = 0;
        if (kinds[i] == 'f') return std::bit_cast<uint64_t>(script->getFloatOperandV(record, ip, addresses[i]));
        return script->getOperandAt(record, ip, addresses[i]);
    };
    if (n == 1) {
        out.mValue[0] = one(0);
        return !script->hasFault();
    }
    uint8_t desc = ip[2];
    for (int i = 0; i < 2; ++i) {
        const bool last = i == 1;
        addresses[i] = 0;
        if (kinds[i] == 'f')
            out.mValue[i] = std::bit_cast<uint64_t>(script->getFloatRegister(record, desc, addresses[i], ip, last));
        else if (kinds[i] == 's')
            out.mValue[i] = static_cast<uint64_t>(script->getOperandSized(record, desc, addresses[i], ip, last));
        else
            out.mValue[i] = script->getOperand(record, desc, addresses[i], ip, last);
        if (script->hasFault()) return false;
    }
    for (int i = 2; i < n; ++i) {
        out.mValue[i] = one(i);
        if (script->hasFault()) return false;
    }
    return true;
}

// Stores the three components of v as floats through three operand addresses.
inline void storeVec3(Vx::tScript* script, const uint64_t* addresses, const Vx::Vec3& v) {
    script->storeFloatOperand(addresses[0], v.x);
    script->storeFloatOperand(addresses[1], v.y);
    script->storeFloatOperand(addresses[2], v.z);
}

// The Vec3 of three float operands from index first on.
inline Vx::Vec3 vec3At(const OPERANDS_T& op, int first) {
    return {static_cast<float>(op.floatAt(first)), static_cast<float>(op.floatAt(first + 1)),
            static_cast<float>(op.floatAt(first + 2))};
}

// The bytes of a record at an offset of the script image's data: empty (logged by the
// script) unless all of them lie inside the image.
inline std::span<const uint8_t> dataRecord(Vx::tScript* script, uint32_t offset, size_t bytes) {
    const uint8_t* at = script->getDataPointer(static_cast<int32_t>(offset), bytes);
    return at ? std::span<const uint8_t>(at, bytes) : std::span<const uint8_t>();
}

}  // namespace chrScript
