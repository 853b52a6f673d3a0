#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include "math/Vector.h"
#include "script/tScript.h"
#include "system/sLogger.h"

// Writes of command results into a script's variable memory: the only memory a handler may
// write through a raw script address, so every such write goes through this check.

// The script's variable memory at address when all of [address, address + bytes) lies inside
// it; null (logged with what) otherwise.
inline uint8_t* scriptCmd_variablesAt(Vx::tScript* script, uint64_t address, size_t bytes, const char* what) {
    const auto begin = reinterpret_cast<uintptr_t>(script->getVariablesStart());
    const auto end = reinterpret_cast<uintptr_t>(script->getVariablesEnd());
    if (!script->getVariablesStart() || address < begin || address >= end || end - address < bytes) {
        VX_ERROR("tScriptCmd: %s written to 0x%llx outside the variable memory refused (%s)", what,
                 static_cast<unsigned long long>(address), script->getName().c_str());
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

// Three 32-bit floats at address in the variable memory; anywhere else the write is dropped.
inline void scriptCmd_writeFloat3(Vx::tScript* script, uint64_t address, const Vx::Vec3& v,
                                  const char* what) {
    if (uint8_t* out = scriptCmd_variablesAt(script, address, 3 * sizeof(float), what)) {
        const float values[3] = {v.x, v.y, v.z};
        std::memcpy(out, values, sizeof(values));
    }
}
