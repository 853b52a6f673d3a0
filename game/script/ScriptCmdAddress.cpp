// Command group 6: addresses, the thread's stack, computed jumps, calls and thread starts.
#include <cstring>

#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdQuick.h"
#include "script/ScriptCmdTable.h"
#include "script/tScriptCmd.h"
#include "system/sLogger.h"

using Vx::tScript;

namespace {

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// A target that getJumpTarget refuses comes back as null and lands in ip, the same value the other
// commands here set when a stack operation fails.
void jump(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t v) {
    ip = script->getJumpTarget(record, static_cast<int64_t>(v));
}

// The return address is what ip holds on entry (behind the operand).
void call(tScript* script, uint64_t* record, const uint8_t*& ip, uint64_t v) {
    // The target is resolved before the push, so a refused one leaves no return address behind on
    // the stack.
    const uint8_t* target = script->getJumpTarget(record, static_cast<int64_t>(v));
    if (!target || !script->pushStack(record, addressOf(ip))) {
        ip = nullptr;
        return;
    }
    ip = target;
}

// A refused operand stands for a scratch cell of the interpreter, which lies in none of the
// places a script may reach; its address is not handed out.
bool isReachable(tScript* script, uint64_t address) {
    const uint64_t begin = addressOf(script->getRecords());
    const uint64_t end = addressOf(script->getMemoryEnd());
    // The records' range is half open, and the test of begin keeps it out of play when there are
    // no records. The image and the registered objects are asked about 4 bytes at the address.
    return script->isInImage(address, 4) || (begin != 0 && address >= begin && address < end) ||
           tScript::isRegisteredObject(address, 4);
}

// The cases decode their operands first, then test hasFault, and only then change a register, the
// stack or ip. Keep that order in a new case, so that a refused operand has no effect.
[[gnu::always_inline]] inline void addressCommand(tScript* script, uint64_t* record, const uint8_t*& ip,
                                                  uint32_t command) {
    const uint64_t base = script->getRecord(0)[tScript::SREG_IMAGE];
    switch (command) {
        case 0: {
            const uint64_t v = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            VX_LOG("sScript[%s] : 0x%016llX ", script->getName().c_str(), static_cast<unsigned long long>(v));
            return;
        }
        case 1:
        case 5:
        case 6: {
            uint64_t a;
            const uint64_t b = script->getOperandUV(record, ip, a);
            if (script->hasFault()) return;
            // Commands 5 and 6 are inverses: with base 0x1000, command 5 turns 0x20 into 0x1020
            // and command 6 turns 0x1020 back into 0x20. Only the plain move, command 1, also sets
            // the flag.
            const uint64_t value = command == 1 ? b : (command == 5 ? base + b : b - base);
            script->storeOperand(a, value);
            if (command == 1) record[tScript::REG_FLAG] = value;
            return;
        }
        case 2: {
            uint64_t a;
            script->getOperandAt(record, ip, a);
            if (script->hasFault()) return;
            script->storeOperand(a, 0);
            record[tScript::REG_FLAG] = 0;
            return;
        }
        case 3: {
            uint64_t a, b;
            script->getRegisterRefU(record, ip, a, b);
            if (script->hasFault()) return;
            // The unsigned difference wraps, so 3 compared with 5 gives a huge value and not a
            // negative one. The conditional commands below only ask whether the flag is 0, which
            // holds exactly when a equals b.
            record[tScript::REG_FLAG] = a - b;
            return;
        }
        case 4: {
            uint64_t a, b;
            script->getOperandAtV(record, ip, a, b);
            if (script->hasFault()) return;
            script->storeOperand(a, isReachable(script, b) ? b : 0);
            return;
        }
        case 7: {
            const uint64_t v = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            if (!script->pushStack(record, v)) ip = nullptr;
            return;
        }
        case 8: {
            uint64_t a;
            script->getOperandAt(record, ip, a);
            if (script->hasFault()) return;
            // Popping waits until the destination is decoded, so a bad operand does not cost the
            // script a stack entry.
            uint64_t v = 0;
            if (!script->popStack(record, v)) {
                ip = nullptr;
                return;
            }
            script->storeOperand(a, v);
            return;
        }
        // Commands 9 to 15 share one operand, the target, which is decoded once below this switch.
        // It is read even when the branch is not taken, so ip still moves past it.
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            break;
        case 16: {
            uint64_t k, offset;
            script->getRegisterRefU(record, ip, k, offset);
            if (script->hasFault()) return;
            scriptCmd_startThread(script, record, ip, static_cast<int64_t>(k), base + offset);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
    const uint64_t v = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    const bool zero = record[tScript::REG_FLAG] == 0;
    switch (command) {
        case 9:
            jump(script, record, ip, v);
            return;
        case 10:
        case 11:
            // With the flag at 0, command 10 jumps and 11 falls through; with any other flag it is
            // the reverse. Only the path that falls through has to step over the extra word, since
            // a jump replaces ip.
            if (zero == (command == 10)) {
                jump(script, record, ip, v);
            } else {
                // Compiled scripts keep a word behind these two.
                ip += 4;
            }
            return;
        case 12: {
            // A negative count jumps without being changed, which makes an endless loop. A count
            // of 3 jumps at 2 and at 1 and falls through at 0, so a body that ends with this
            // command runs three times. A count of 0 wraps to -1 and joins the endless case.
            const auto c = static_cast<int64_t>(record[tScript::REG_LOOP]);
            if (c < 0) {
                jump(script, record, ip, v);
                return;
            }
            const uint64_t next = record[tScript::REG_LOOP] - 1;
            record[tScript::REG_LOOP] = next;
            if (next != 0) jump(script, record, ip, v);
            return;
        }
        case 13:
            call(script, record, ip, v);
            return;
        default:
            // Command 14 calls when the flag is 0 and command 15 when it is not. Unlike 10 and 11,
            // these skip no extra word when they fall through.
            if (zero == (command == 14)) call(script, record, ip, v);
            return;
    }
}

// The count of 17 matches the cases 0 to 16 of addressCommand, so a new case has to raise it too.
constexpr auto kAddressCommands =
    scriptCmd_makeTable<addressCommand, 17, nullptr, 0, scriptCmdQuick::kAddressQuickCommands>();

}  // namespace

void scriptCmd_address(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    kAddressCommands[ip[1]](script, record, ip, group);
}

const Vx::ScriptCommandGroup* scriptCmd_addressCommands() {
    return kAddressCommands.data();
}
