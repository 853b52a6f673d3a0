#pragma once
#include <bit>
#include <cstdint>

#include "script/tScript.h"

class cAttack;
class iShot;

// Operands of the shot and attack command groups.
namespace shotScript {

// Operand values, and their addresses where the reader gives one (vectors are read and
// written at the operand's address).
struct ARGS_T {
    uint64_t mValue[6] = {};
    uint64_t mAddress[6] = {};
    double floatAt(int i) const { return std::bit_cast<double>(mValue[i]); }
    int64_t signedAt(int i) const { return static_cast<int64_t>(mValue[i]); }
};

// Reads the operands of the kinds: 'u' unsigned, 's' signed, 'f' a 64-bit float (as bits),
// 'v' a vector (its address in mAddress). One operand from byte 3, two chained from byte 2,
// each further one from a word of its own. False when the script faulted.
bool readArgs(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, const char* kinds, ARGS_T& out);

// The shot a handle names while the shot manager lists it; 0 names the shot whose script is
// running (the owner object of the script's task, which owns the script), when it runs for a
// shot. Null otherwise.
iShot* liveShot(Vx::tScript* script, uint64_t handle);

}  // namespace shotScript

// The attack a handle names while a live character or a listed shot holds it; null for 0 and
// for any other value. The address is compared before it is followed.
cAttack* scriptCmd_liveAttack(uint64_t handle);
