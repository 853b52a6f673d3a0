// Command group 1: waits, starting and ending threads, per-frame routines, virtual values
// and the pause test.
#include <bit>
#include <cstring>

#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "system/sPause.h"
#include "system/sTimer.h"

using Vx::tScript;

namespace {

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Joins bytes 2 and 3 of the instruction, low byte first, into a signed number: FE FF reads as -2.
// A caller that needs the unsigned range has to cast the result back, as command 0 does.
int16_t wordHigh16(const uint8_t* ip) {
    return static_cast<int16_t>(uint16_t{ip[2]} | uint16_t(uint16_t{ip[3]} << 8));
}

// Waits are taken only in a thread step; elsewhere the command ends the routine.
void waitFrames(tScript* script, uint64_t* record, const uint8_t*& ip, const uint8_t* next, int64_t n) {
    if (script->getPhase() != tScript::PHASE_THREAD) {
        ip = nullptr;
        return;
    }
    // The count is added to what the register holds, not stored over it, so a remainder left from
    // an earlier wait still counts. The register is a plain integer here, and the cleared flag
    // goes with that format.
    record[tScript::REG_WAIT] = static_cast<uint64_t>(static_cast<int64_t>(record[tScript::REG_WAIT]) + n);
    if (uint32_t* flags = script->getFlagWord(script->getThreadNumber(record))) {
        *flags &= ~tScript::kFlagFractionalWait;
    }
    // The thread goes on behind the wait. The address has to be stored before ip becomes null,
    // since null only ends the step and says nothing of where to resume.
    record[tScript::REG_RESUME] = addressOf(next);
    ip = nullptr;
}

// Counterpart of waitFrames for fractional waits: the same register then holds the bits of a
// double, and the flag is set to tell the two formats apart. Register and flag must change
// together, or the bits are taken for the wrong kind of number.
void waitTime(tScript* script, uint64_t* record, const uint8_t*& ip, const uint8_t* next, double t) {
    if (script->getPhase() != tScript::PHASE_THREAD) {
        ip = nullptr;
        return;
    }
    record[tScript::REG_WAIT] = std::bit_cast<uint64_t>(std::bit_cast<double>(record[tScript::REG_WAIT]) + t);
    if (uint32_t* flags = script->getFlagWord(script->getThreadNumber(record))) {
        *flags |= tScript::kFlagFractionalWait;
    }
    record[tScript::REG_RESUME] = addressOf(next);
    ip = nullptr;
}

// Reinterprets the bits of the inline word as a 32-bit float and does not move ip. The caller
// checks for a fault before it uses the number.
double inlineFloat(tScript* script, const uint8_t* ip, uint32_t index) {
    return std::bit_cast<float>(script->readInlineWord(ip, index));
}

// A resume register of zero marks a thread as ended; commands 10 to 12 read it that way. A number
// without a thread record changes nothing.
void endThread(tScript* script, int64_t k) {
    if (uint64_t* thread = script->getThreadRecord(k)) thread[tScript::REG_RESUME] = 0;
}

// The flag receives the whole value, not just 0 or 1.
void setBoth(uint64_t* record, uint64_t value) {
    record[tScript::REG_RESULT] = value;
    record[tScript::REG_FLAG] = value;
}

}  // namespace

// Callers must move ip behind their instruction first: ip is left as it is unless the target is
// refused (null) or a thread restarts itself (the new code).
void scriptCmd_startThread(tScript* script, uint64_t* record, const uint8_t*& ip, int64_t k,
                           uint64_t target) {
    uint64_t* thread = script->getThreadRecord(k);
    if (!thread) return;  // logged; the command is skipped
    const uint8_t* code = script->checkCodeAddress(target, "thread start");
    if (!code) {
        ip = nullptr;
        return;
    }
    thread[tScript::REG_RESUME] = target;
    // Clears any rest of an earlier wait, which would otherwise delay the new code. All bits zero
    // means 0 in the integer format and in the double format.
    thread[tScript::REG_WAIT] = 0;
    const uint32_t phase = script->getPhase();
    const uint32_t running = static_cast<uint32_t>(script->getStateWord() & 0xFFFF);
    if (phase == tScript::PHASE_THREAD) {
        thread[tScript::REG_STACK] = script->getStackTop(static_cast<uint32_t>(k));
        // A thread that restarts itself goes on at the new code within this step. Without this,
        // the old code would run on with its stack register already reset.
        if (thread == record) ip = code;
    } else if (k != running) {
        thread[tScript::REG_STACK] = script->getStackTop(static_cast<uint32_t>(k));
    }
}

// Operand readers move ip behind what they read, while readInlineWord leaves it, so cases with
// inline words add their size themselves. A null ip ends the current step or routine.
void scriptCmd_thread(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    switch (ip[1]) {
        case 0: {
            // The cast back to unsigned makes FF FF a wait of 65535 frames instead of -1.
            const int64_t n = static_cast<uint16_t>(wordHigh16(ip));
            const uint8_t* next = ip + 4;
            if (n == 0) {
                ip = next;
            } else {
                waitFrames(script, record, ip, next, n);
            }
            return;
        }
        case 1:
        case 4: {
            double t = inlineFloat(script, ip, 1);
            if (script->hasFault()) return;
            const uint8_t* next = ip + 8;
            // The threshold is tested before the scaling below, so command 4 compares its unscaled
            // number with it.
            if (t < tScript::kWaitEpsilon) {
                ip = next;
                return;
            }
            // Command 4 counts in seconds and is converted to frames: with the fallback rate of
            // 60, 0.5 becomes 30.
            if (ip[1] == 4) {
                const Vx::sTimer* timer = Vx::sTimer::get();
                t *= timer ? timer->mBaseFps : 60;
            }
            waitTime(script, record, ip, next, t);
            return;
        }
        case 2: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // The operand reader has already moved ip to the next instruction, so ip serves as
            // resume address too; it is passed by value there and survives the reset to null.
            // Counts below 1 go straight on.
            if (n >= 1) waitFrames(script, record, ip, ip, n);
            return;
        }
        case 3: {
            const double t = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            if (t >= tScript::kWaitEpsilon) waitTime(script, record, ip, ip, t);
            return;
        }
        case 5: {
            const int64_t k = wordHigh16(ip);
            const int32_t offset = static_cast<int32_t>(script->readInlineWord(ip, 1));
            if (script->hasFault()) return;
            const uint64_t base = script->getRecord(0)[tScript::SREG_IMAGE];
            ip += 8;
            // The offset is signed and counts from the start of the image; widening it to 64 bits
            // first lets a negative one step back correctly.
            scriptCmd_startThread(script, record, ip, k, base + static_cast<uint64_t>(int64_t{offset}));
            return;
        }
        case 6: {
            const int64_t k = script->getRegister(record, ip);
            // Word 0, not 1 as in command 5, because reading the register has already moved ip to
            // the offset.
            const int32_t offset = static_cast<int32_t>(script->readInlineWord(ip, 0));
            if (script->hasFault()) return;
            const uint64_t base = script->getRecord(0)[tScript::SREG_IMAGE];
            ip += 4;
            scriptCmd_startThread(script, record, ip, k, base + static_cast<uint64_t>(int64_t{offset}));
            return;
        }
        case 7:
            endThread(script, wordHigh16(ip));
            ip += 4;
            return;
        case 8: {
            const int64_t k = script->getRegister(record, ip);
            if (script->hasFault()) return;
            endThread(script, k);
            return;
        }
        case 9: {
            // The thread number is the signed byte 2, and the target is a complete address taken
            // from the operand, with no image base added.
            const int64_t k = static_cast<int8_t>(ip[2]);
            uint64_t address;
            const uint64_t target = script->getOperandAt(record, ip, address);
            if (script->hasFault()) return;
            scriptCmd_startThread(script, record, ip, k, target);
            return;
        }
        case 10:
        case 11: {
            int64_t k;
            if (ip[1] == 10) {
                k = wordHigh16(ip);
                ip += 4;
            } else {
                k = script->getRegister(record, ip);
                if (script->hasFault()) return;
            }
            const uint64_t* thread = script->getThreadRecord(k);
            // A number without a thread record gives 0, the same answer as an ended thread.
            setBoth(record, thread ? thread[tScript::REG_RESUME] : 0);
            return;
        }
        case 12: {
            const uint64_t* thread = script->getThreadRecord(wordHigh16(ip));
            // Unlike the wait helpers, this leaves the resume register alone, so that the same
            // test can run again. A thread without a record counts as ended and does not hold up
            // the caller.
            if (thread && thread[tScript::REG_RESUME] != 0) {
                ip = nullptr;  // polled again next frame
            } else {
                ip += 4;
            }
            return;
        }
        case 13: {
            const int64_t k = static_cast<int32_t>(script->readInlineWord(ip, 1));
            const int32_t offset = static_cast<int32_t>(script->readInlineWord(ip, 2));
            if (script->hasFault()) return;
            uint64_t* thread = script->getThreadRecord(k);
            // The target is checked even when the thread has no record, so a bad offset ends the
            // step in either case.
            const uint8_t* entry = script->getJumpTarget(record, offset);
            if (!entry) {
                ip = nullptr;
                return;
            }
            if (thread) thread[tScript::REG_ROUTINE] = addressOf(entry);
            ip += 12;
            return;
        }
        case 14: {
            const int64_t type = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Child scripts have no store of their own: they get null.
            auto* owner = dynamic_cast<tScriptCmd*>(script);
            iVirtualValue* value = owner ? owner->createVirtualValue(static_cast<uint8_t>(type)) : nullptr;
            setBoth(record, addressOf(value));
            return;
        }
        case 15:
            record[tScript::REG_FLAG] = Vx::sPause::isHaltedNow() ? 1 : 0;
            ip += 4;
            return;
        default:
            script->undefinedCommand(ip);
            return;
    }
}
