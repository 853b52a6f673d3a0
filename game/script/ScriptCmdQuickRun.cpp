// The quick run: the quick forms of groups 2, 4, 5 and 6 done one after the other in one loop,
// with the instruction pointer and the bounds the forms test in registers, and no call, fault
// or termination test between two instructions (a quick form neither faults nor ends anything).
#include <cstdint>

#include "script/ScriptCmdQuick.h"
#include "script/ScriptCmdTable.h"

using Vx::tScript;
using namespace scriptCmdQuick;

namespace {

constexpr uint32_t kFirstGroup = 2;
constexpr uint32_t kLastGroup = 6;

// The case of command c of group g: one dense range, so that the switch is one indexed jump.
constexpr uint32_t at(uint32_t group, uint32_t command) {
    return (group - kFirstGroup) * 32 + command;
}

}  // namespace

const uint8_t* scriptCmd_quickRun(tScript* script, uint64_t* record, const uint8_t* ip) {
    if (script->hasFault()) return ip;
    const tScript::cQuickView view = script->getQuickView();
    uint64_t unused;
    uint64_t* resume = script->isThreadStep() ? &record[tScript::REG_RESUME] : &unused;
    uint32_t jumpsLeft = kScriptQuickRunJumps;
    for (;;) {
        // Every quick form reads an operand: with less than two words left in the image the
        // instruction has none, and the interpreter's loop does it.
        if (!view.hasWindow<1>(ip)) return ip;
        const uint32_t group = uint32_t{ip[0]} - kFirstGroup;
        const uint32_t command = ip[1];
        if (group > kLastGroup - kFirstGroup || command >= 32) return ip;
        const uint8_t* p = ip;
        bool done = false;
        bool jump = false;
        switch (group * 32 + command) {
            case at(2, 0):
                done = jumpQuick(view, record, p, 0);
                jump = true;
                break;
            case at(2, 1):
                done = jumpQuick(view, record, p, 1);
                jump = true;
                break;
            case at(2, 2):
                done = jumpQuick(view, record, p, 2);
                jump = true;
                break;
            case at(2, 3):
                done = jumpQuick(view, record, p, 3);
                jump = true;
                break;
            case at(2, 4):
                done = jumpQuick(view, record, p, 4);
                jump = true;
                break;
            case at(2, 5):
                done = jumpQuick(view, record, p, 5);
                jump = true;
                break;
            case at(2, 6):
                done = jumpQuick(view, record, p, 6);
                jump = true;
                break;
            case at(2, 7):
                done = jumpQuick(view, record, p, 7);
                jump = true;
                break;
            case at(2, 8):
                done = jumpQuick(view, record, p, 8);
                jump = true;
                break;
            case at(4, 1):
                done = integerQuick(view, record, p, 1);
                break;
            case at(4, 2):
                done = integerQuick(view, record, p, 2);
                break;
            case at(4, 3):
                done = integerQuick(view, record, p, 3);
                break;
            case at(4, 4):
                done = integerQuick(view, record, p, 4);
                break;
            case at(4, 5):
                done = integerQuick(view, record, p, 5);
                break;
            case at(4, 6):
                done = integerQuick(view, record, p, 6);
                break;
            case at(4, 9):
                done = integerQuick(view, record, p, 9);
                break;
            case at(4, 10):
                done = integerQuick(view, record, p, 10);
                break;
            case at(4, 11):
                done = integerQuick(view, record, p, 11);
                break;
            case at(4, 12):
                done = integerQuick(view, record, p, 12);
                break;
            case at(4, 13):
                done = integerQuick(view, record, p, 13);
                break;
            case at(4, 14):
                done = integerQuick(view, record, p, 14);
                break;
            case at(4, 15):
                done = integerQuick(view, record, p, 15);
                break;
            case at(4, 16):
                done = integerQuick(view, record, p, 16);
                break;
            case at(4, 17):
                done = integerQuick(view, record, p, 17);
                break;
            case at(4, 18):
                done = integerQuick(view, record, p, 18);
                break;
            case at(4, 19):
                done = integerQuick(view, record, p, 19);
                break;
            case at(4, 20):
                done = integerQuick(view, record, p, 20);
                break;
            case at(4, 21):
                done = integerQuick(view, record, p, 21);
                break;
            case at(4, 22):
                done = integerQuick(view, record, p, 22);
                break;
            case at(4, 23):
                done = integerQuick(view, record, p, 23);
                break;
            case at(4, 24):
                done = integerQuick(view, record, p, 24);
                break;
            case at(4, 25):
                done = integerQuick(view, record, p, 25);
                break;
            case at(4, 26):
                done = integerQuick(view, record, p, 26);
                break;
            case at(4, 27):
                done = integerQuick(view, record, p, 27);
                break;
            case at(4, 28):
                done = integerQuick(view, record, p, 28);
                break;
            case at(4, 29):
                done = integerQuick(view, record, p, 29);
                break;
            case at(4, 30):
                done = integerQuick(view, record, p, 30);
                break;
            case at(5, 1):
                done = floatQuick(view, record, p, 1);
                break;
            case at(5, 2):
                done = floatQuick(view, record, p, 2);
                break;
            case at(5, 3):
                done = floatQuick(view, record, p, 3);
                break;
            case at(5, 4):
                done = floatQuick(view, record, p, 4);
                break;
            case at(5, 5):
                done = floatQuick(view, record, p, 5);
                break;
            case at(5, 6):
                done = floatQuick(view, record, p, 6);
                break;
            case at(5, 7):
                done = floatQuick(view, record, p, 7);
                break;
            case at(5, 8):
                done = floatQuick(view, record, p, 8);
                break;
            case at(5, 9):
                done = floatQuick(view, record, p, 9);
                break;
            case at(5, 10):
                done = floatQuick(view, record, p, 10);
                break;
            case at(5, 11):
                done = floatQuick(view, record, p, 11);
                break;
            case at(5, 12):
                done = floatQuick(view, record, p, 12);
                break;
            case at(5, 13):
                done = floatQuick(view, record, p, 13);
                break;
            case at(5, 14):
                done = floatQuick(view, record, p, 14);
                break;
            case at(5, 15):
                done = floatQuick(view, record, p, 15);
                break;
            case at(5, 16):
                done = floatQuick(view, record, p, 16);
                break;
            case at(5, 17):
                done = floatQuick(view, record, p, 17);
                break;
            case at(5, 18):
                done = floatQuick(view, record, p, 18);
                break;
            case at(5, 19):
                done = floatQuick(view, record, p, 19);
                break;
            case at(5, 20):
                done = floatQuick(view, record, p, 20);
                break;
            case at(5, 21):
                done = floatQuick(view, record, p, 21);
                break;
            case at(5, 22):
                done = floatQuick(view, record, p, 22);
                break;
            case at(5, 23):
                done = floatQuick(view, record, p, 23);
                break;
            case at(6, 1):
                done = addressQuick(view, record, p, 1);
                break;
            case at(6, 3):
                done = addressQuick(view, record, p, 3);
                break;
            case at(6, 5):
                done = addressQuick(view, record, p, 5);
                break;
            case at(6, 6):
                done = addressQuick(view, record, p, 6);
                break;
            case at(6, 9):
                done = addressQuick(view, record, p, 9);
                jump = true;
                break;
            case at(6, 10):
                done = addressQuick(view, record, p, 10);
                jump = true;
                break;
            case at(6, 11):
                done = addressQuick(view, record, p, 11);
                jump = true;
                break;
            case at(6, 12):
                done = addressQuick(view, record, p, 12);
                jump = true;
                break;
            default:
                break;
        }
        if (!done) return ip;
        ip = p;
        *resume = reinterpret_cast<uintptr_t>(ip);
        // Only a jump can bring the run back to an instruction it did.
        if (jump && --jumpsLeft == 0) return ip;
    }
}
