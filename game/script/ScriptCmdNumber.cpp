// Command groups 4 and 5: arithmetic on 64-bit integers and on 64-bit floats.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "math/cEasing.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdQuick.h"
#include "script/ScriptCmdTable.h"
#include "script/tScriptCmd.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::tScript;
using namespace scriptCmdQuick;

namespace {

// Integer results leave through here: the value goes to the address an operand getter handed out
// and, on request, the same value is copied to the flag register, so a sum of 7 leaves 7 there and
// not 1. Callers test hasFault() first, so nothing is written through the address of an operand
// that failed to read.
void store(tScript* script, uint64_t* record, uint64_t address, uint64_t value, bool flag) {
    script->storeOperand(address, value);
    if (flag) record[tScript::REG_FLAG] = value;
}

// A and B of an in-place command, both read signed, with A's address.
int64_t readPair(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressA, int64_t& b) {
    // One descriptor byte serves both operands. It is copied before the first getter runs, because
    // the getters take ip by reference and ip[2] would name another byte once ip has moved.
    uint8_t desc = ip[2];
    uint64_t addressB;
    // A has to be read before B: both calls work on the same ip, so the order of the calls is the
    // order of the operands in the command.
    const int64_t a = script->getOperandSized(record, desc, addressA, ip, false);
    b = script->getOperandSized(record, desc, addressB, ip, true);
    return a;
}

// Float counterpart of readPair, with the same descriptor byte and operand order. Neither helper
// tests for a fault, so the caller must do so before using the values or the address.
double readFloatPair(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t& addressA, double& b) {
    uint8_t desc = ip[2];
    uint64_t addressB;
    const double a = script->getFloatRegister(record, desc, addressA, ip, false);
    b = script->getFloatRegister(record, desc, addressB, ip, true);
    return a;
}

}  // namespace

namespace {

// Packs the channels as 0xAARRGGBB. Each is cut to its low 8 bits, not clamped: 256 becomes 0 and
// -1 becomes 255. For example r 255, g 128, b 0, a 255 gives 0xFFFF8000.
uint64_t colour(int64_t r, int64_t g, int64_t b, int64_t a) {
    return (u(a) & 0xFF) << 24 | (u(r) & 0xFF) << 16 | (u(g) & 0xFF) << 8 | (u(b) & 0xFF);
}

// Every case reads all its operands first, then tests for a fault once, and only then writes, so a
// faulting command leaves its destination and the flag alone. Inlining is forced so that the
// switch can fold away wherever the command number is a constant.
[[gnu::always_inline]] inline void integerCommand(tScript* script, uint64_t* record, const uint8_t*& ip,
                                                  uint32_t command) {
    switch (command) {
        case 0: {
            const int64_t v = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Only the low 32 bits are printed, once in hex and once signed: -1 shows as
            // 0xffffffff(-1).
            VX_LOG("sScript[%s] : 0x%x(%d) ", script->getName().c_str(), static_cast<unsigned>(v),
                   static_cast<int>(static_cast<int32_t>(v)));
            return;
        }
        case 1: {
            uint64_t a;
            const int64_t b = script->getOperandV(record, ip, a);
            if (script->hasFault()) return;
            store(script, record, a, u(b), true);
            return;
        }
        case 2:
        case 3: {
            int64_t a, b;
            script->getRegisterRef(record, ip, a, b);
            if (script->hasFault()) return;
            record[tScript::REG_FLAG] = compareResult(command, a, b);
            return;
        }
        case 4:
        case 5: {
            // With a single operand the descriptor sits at ip[3], not at ip[2] as in readPair. A
            // is both the input and the destination.
            uint8_t desc = ip[3];
            uint64_t address;
            const int64_t a = script->getOperandSized(record, desc, address, ip, true);
            if (script->hasFault()) return;
            store(script, record, address, stepResult(command, a), true);
            return;
        }
        // Integer to float. Beyond 2^53 a double cannot hold every integer, so 9007199254740993 is
        // stored as 9007199254740992. The flag is not touched.
        case 6: {
            uint64_t a;
            const int64_t b = script->getOperandV(record, ip, a);
            if (script->hasFault()) return;
            script->storeFloatOperand(a, static_cast<double>(b));
            return;
        }
        case 7:
        case 8: {
            const int64_t v = script->getRegister(record, ip);
            const auto offset = static_cast<int32_t>(script->readInlineWord(ip, 0));
            if (script->hasFault()) return;
            // Two jumps in one test: command 7 jumps when the value is 0, command 8 when it is
            // not. With v = 5 and command 8 both sides are false, hence equal, and the jump is
            // taken.
            if ((v == 0) == (command == 7)) {
                ip = script->getJumpTarget(record, offset);
            } else {
                // Reading the inline word did not move ip, so a jump not taken has to step over
                // the 4-byte offset itself.
                ip += 4;
            }
            return;
        }
        case 29:
        case 30: {
            uint64_t address;
            int64_t b;
            const int64_t a = readPair(script, record, ip, address, b);
            const int64_t x = script->getRegister(record, ip);
            const int64_t y = script->getRegister(record, ip);
            if (script->hasFault()) return;
            store(script, record, address, boundedResult(command, a, b, x, y), true);
            return;
        }
        // The in-place forms, A = A op B. The even numbers between them take a separate source and
        // end in the three-operand code at the bottom.
        case 17:
        case 19:
        case 21:
        case 23: {
            uint64_t address;
            int64_t b;
            const int64_t a = readPair(script, record, ip, address, b);
            if (script->hasFault()) return;
            store(script, record, address, inPlaceResult(command, a, b), true);
            return;
        }
        // The absolute value is stored without changing the flag, unlike the results of most cases
        // above.
        case 26: {
            uint64_t a;
            const int64_t b = script->getOperandV(record, ip, a);
            if (script->hasFault()) return;
            store(script, record, a, absolute(b), false);
            return;
        }
        case 31: {
            uint64_t a;
            const int64_t r = script->getOperandV(record, ip, a);
            const int64_t g = script->getRegister(record, ip);
            const int64_t bl = script->getRegister(record, ip);
            const int64_t al = script->getRegister(record, ip);
            if (script->hasFault()) return;
            store(script, record, a, colour(r, g, bl, al), true);
            return;
        }
        default:
            break;
    }
    // Commands 0 to 8 have returned by now, as have the in-place ones and 26 and 29 to 31. What
    // passes this test is 9 to 16, 18, 20, 22, 24, 25, 27 and 28.
    if (command < 9 || command > 28) {
        script->undefinedCommand(ip);
        return;
    }
    // A = B op X.
    uint64_t a;
    const int64_t b = script->getOperandV(record, ip, a);
    const int64_t x = script->getRegister(record, ip);
    if (script->hasFault()) return;
    store(script, record, a, binaryResult(command, b, x), binarySetsFlag(command));
}

constexpr auto kIntegerCommands =
    scriptCmd_makeTable<integerCommand, 32, nullptr, 0, kIntegerQuickCommands>();

}  // namespace

// Dispatches on the command byte ip[1] without a test of its own, so the table must have an entry
// for each value a byte can take.
void scriptCmd_integer(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    kIntegerCommands[ip[1]](script, record, ip, group);
}

const Vx::ScriptCommandGroup* scriptCmd_integerCommands() {
    return kIntegerCommands.data();
}

namespace {

// Follows the same pattern as integerCommand: operands, one fault test, then the write. Results
// are 64-bit floats, and only the comparison and the NaN test write the flag.
[[gnu::always_inline]] inline void floatCommand(tScript* script, uint64_t* record, const uint8_t*& ip,
                                                uint32_t command) {
    switch (command) {
        case 0: {
            const double v = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            VX_LOG("sScript[%s] : %4.2f ", script->getName().c_str(), v);
            return;
        }
        case 2: {
            double a, b;
            script->getPointerOperand(record, ip, a, b);
            if (script->hasFault()) return;
            record[tScript::REG_FLAG] = floatCompare(a, b);
            return;
        }
        case 9:
        case 10: {
            uint64_t address;
            double b;
            const double a = readFloatPair(script, record, ip, address, b);
            const double x = script->getFloatOperand(record, ip);
            const double y = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            script->storeFloatOperand(address, floatBounded(command, a, b, x, y));
            return;
        }
        case 22: {
            const double v = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            record[tScript::REG_FLAG] = isNan(v);
            return;
        }
        case 24: {
            // The operand t comes first because reading it moves ip to the five inline words. Of
            // those, word 0 is a signed integer, word 1 is narrowed to a byte and words 2 to 4 are
            // the bit patterns of 32-bit floats.
            const double t = script->getFloatOperand(record, ip);
            uint32_t words[5];
            for (uint32_t i = 0; i < 5; ++i) words[i] = script->readInlineWord(ip, i);
            if (script->hasFault()) return;
            const float value = Vx::cEasing<float>::calcValue(
                static_cast<float>(static_cast<int32_t>(words[0])), static_cast<float>(t),
                static_cast<uint8_t>(words[1]), std::bit_cast<float>(words[2]),
                std::bit_cast<float>(words[3]), std::bit_cast<float>(words[4]));
            // Widened before the bit cast, since a register holds a 64-bit float: 1.5f is stored
            // as 0x3FF8000000000000.
            record[tScript::REG_RESULT] = std::bit_cast<uint64_t>(double{value});
            ip += 20;
            return;
        }
        default:
            break;
    }
    if (command == 0 || command > 23) {
        script->undefinedCommand(ip);
        return;
    }
    uint64_t a;
    const double b = script->getFloatOperandV(record, ip, a);
    // X and Y are read only for commands that carry them; reading an operand that is not there
    // would consume bytes of the next command. The 0.0 merely fills the parameter.
    const double x = floatTakesX(command) ? script->getFloatOperand(record, ip) : 0.0;
    const double y = floatTakesY(command) ? script->getFloatOperand(record, ip) : 0.0;
    if (script->hasFault()) return;
    // These two turn a float into an integer, so the result is stored as an integer and not as the
    // bits of a double.
    if (command == 17 || command == 18) {
        script->storeOperand(a, truncated(command, b));
        return;
    }
    script->storeFloatOperand(a, floatResult(command, b, x, y));
}

constexpr auto kFloatCommands = scriptCmd_makeTable<floatCommand, 25, nullptr, 0, kFloatQuickCommands>();

}  // namespace

void scriptCmd_float(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    kFloatCommands[ip[1]](script, record, ip, group);
}

const Vx::ScriptCommandGroup* scriptCmd_floatCommands() {
    return kFloatCommands.data();
}
