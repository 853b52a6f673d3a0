// Command groups 0, 2 and 3: ending threads, printing, jumps, calls, switch tables,
// random branches, child scripts and task messages. Also the game's table of groups.
#include <bit>
#include <cstring>

#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdQuick.h"
#include "script/ScriptCmdTable.h"
#include "script/tScriptCmd.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTask.h"

using scriptCmdQuick::testFlag;
using Vx::tScript;

namespace {

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// The value goes into the flag register too, so a script can branch on it with the next
// conditional jump without a comparison of its own.
void setBoth(uint64_t* record, uint64_t value) {
    record[tScript::REG_RESULT] = value;
    record[tScript::REG_FLAG] = value;
}

// The task a script names by its address, when it is one the script may reach: itself,
// one of its children or a task of the scheduler. Stale or made-up handles are refused.
Vx::Task* findTask(tScript* script, uint64_t handle) {
    // A zero handle gives null without a log line, while an unknown one is logged below. Neither
    // sets a fault, so the script goes on and the caller decides what to answer.
    if (handle == 0) return nullptr;
    const auto* wanted = reinterpret_cast<const Vx::Task*>(static_cast<uintptr_t>(handle));
    if (wanted == script) return script;
    // The cheap tests come first; only a task that is neither the script nor its child costs a
    // walk through the scheduler's lists. The handle is only ever compared, so the pointer
    // returned belongs to a task found alive in one of these places.
    if (script->hasChild(wanted)) return const_cast<Vx::Task*>(wanted);
    if (Vx::sTask* tasks = Vx::sTask::get()) {
        for (uint8_t l = 0; l < Vx::sTask::kListCount; ++l) {
            for (Vx::Task* task : tasks->getList(l)) {
                if (task == wanted) return task;
            }
        }
    }
    VX_ERROR("tScriptCmd: task 0x%llx not found (%s)", static_cast<unsigned long long>(handle),
             script->getName().c_str());
    return nullptr;
}

// --- Group 0 ---------------------------------------------------------------------

void printInlineString(tScript* script, const uint8_t*& ip) {
    const uint8_t* text = ip + 4;
    // The search for the end of the string is bounded by the end of the image. A string without a
    // terminator therefore stops the script with a fault instead of being printed from memory
    // behind the image.
    const uint8_t* next = scriptArg_skipString(text, script->getImage() + script->getImageSize());
    if (!next) {
        VX_ERROR("tScript: string runs past the image (%s)", script->getName().c_str());
        script->setFault();
        ip = nullptr;
        return;
    }
    VX_LOG("sScript[%s] : %s", script->getName().c_str(), reinterpret_cast<const char*>(text));
    ip = next;
}

// --- Group 2 ---------------------------------------------------------------------

void jumpTo(tScript* script, uint64_t* record, const uint8_t*& ip, int32_t offset) {
    // A refused target arrives as null and is stored as such, which ends the run just as the other
    // failures here do.
    ip = script->getJumpTarget(record, offset);
}

// The target is checked before the return address is pushed, so a refused jump leaves the stack as
// it was. The address pushed is absolute; the return commands check it again when they pop it. If
// either step fails, the run ends.
void callTo(tScript* script, uint64_t* record, const uint8_t*& ip, const uint8_t* returnTo, int32_t offset) {
    const uint8_t* target = script->getJumpTarget(record, offset);
    if (!target || !script->pushStack(record, addressOf(returnTo))) {
        ip = nullptr;
        return;
    }
    ip = target;
}

// A table of n entries of `entryWords` words each behind ip; null (logged) when it does
// not fit the image.
const uint8_t* checkTable(tScript* script, const uint8_t* ip, int32_t& n, uint32_t entryWords) {
    n = static_cast<int32_t>(script->readInlineWord(ip, 0));
    if (script->hasFault()) return nullptr;
    // A negative count is refused first, because it would turn into a huge size in the cast. The
    // length includes the count word: 3 entries of 2 words need (1 + 3 * 2) * 4 = 28 bytes, which
    // is also the distance to the code behind the table.
    if (n < 0 || !script->isInImage(addressOf(ip), (size_t{1} + size_t(n) * entryWords) * 4)) {
        VX_ERROR("tScript: table of %d entries outside the image refused (%s)", n, script->getName().c_str());
        script->setFault();
        return nullptr;
    }
    return ip + (size_t{1} + size_t(n) * entryWords) * 4;
}

// Shared by commands 28 and 29. ip must already stand on the table's count word, as the register
// read in the caller leaves it there.
void switchTable(tScript* script, uint64_t* record, const uint8_t*& ip, int64_t i, bool call) {
    int32_t n = 0;
    const uint8_t* table = ip;
    const uint8_t* behind = checkTable(script, table, n, 1);
    if (!behind) {
        ip = nullptr;
        return;
    }
    // Word 0 is the count, so entry i is word 1 + i. With 3 entries, index 2 reads word 3, while
    // -1 or 3 gives 0. An entry of 0 in the table acts the same as an index outside it: the script
    // goes on behind the table.
    const int32_t entry =
        i >= 0 && i < n ? static_cast<int32_t>(scriptArg_getInt(table, 1 + uint32_t(i))) : 0;
    if (entry == 0) {
        ip = behind;
    } else if (call) {
        // The return address is the first instruction behind the table, so that the called code
        // does not come back into the table's data.
        callTo(script, record, ip, behind, entry);
    } else {
        jumpTo(script, record, ip, entry);
    }
}

}  // namespace

// Subtracts weights from r until nothing is left, and returns the index where that happens. With
// weights 30, 50, 20 and r = 60 the rest is 30, then -20, so index 1; r = 30 still gives index 0.
// If the weights sum to less than r, the last index is returned. The first weight is read
// unconditionally, so n must be at least 1.
int32_t scriptCmd_pickWeighted(const int32_t* weights, int32_t n, int32_t r) {
    // Weights are any 32-bit words of the image: the remainder is kept in 64 bits, where no
    // table can make it overflow.
    int32_t index = 0;
    int64_t rest = int64_t{r} - weights[0];
    while (rest > 0 && index + 1 < n) {
        ++index;
        rest -= weights[index];
    }
    return index;
}

void scriptCmd_system(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    switch (ip[1]) {
        case 0:
            // A null ip ends the run. Commands 0 to 3 differ only in the registers they clear
            // first: 0 none, 1 this thread's resume register, 2 its routine register, and 3 both
            // registers in the record of each thread.
            ip = nullptr;
            break;
        case 1:
            record[tScript::REG_RESUME] = 0;
            ip = nullptr;
            break;
        case 2:
            record[tScript::REG_ROUTINE] = 0;
            ip = nullptr;
            break;
        case 3:
            // Thread records are numbered from 1 to the thread count inclusive. Record 0 holds the
            // registers shared by the whole script, such as the image and the message address, and
            // must be left out.
            for (uint32_t k = 1; k <= script->getThreadCount(); ++k) {
                uint64_t* thread = script->getRecord(k);
                thread[tScript::REG_RESUME] = 0;
                thread[tScript::REG_ROUTINE] = 0;
            }
            ip = nullptr;
            break;
        case 4:
            printInlineString(script, ip);
            break;
        case 5: {
            uint64_t address;
            const uint64_t text = script->getOperandAt(record, ip, address);
            // Text that cannot be resolved prints nothing and is no fault here. The operand read
            // has already moved ip, so nothing is added to it.
            if (const char* s = script->getText(text)) VX_PRINT("%s\n", s);
            break;
        }
        case 6:
            // Puts the image's address back into its shared register, whatever the script has
            // stored there since.
            script->getRecord(0)[tScript::SREG_IMAGE] = addressOf(script->getImage());
            ip += 4;
            break;
        default:
            script->undefinedCommand(ip);
            break;
    }
}

namespace {

// Group 2 with every check and log line.
[[gnu::noinline]] void jumpChecked(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command) {
    // The flag is read as a signed number, as the conditions look at its sign as well as at zero;
    // the compare commands leave a difference or -1, 0, 1 in it.
    const int64_t f = static_cast<int64_t>(record[tScript::REG_FLAG]);
    // Commands 0 to 8 are jumps on the nine conditions of testFlag. The same nine return as calls
    // in 10 to 18 and as returns in 19 to 27, with the offset taken away from the number: 13 and
    // 22 test the same condition as 3.
    if (command <= 8) {
        const int32_t offset = static_cast<int32_t>(script->readInlineWord(ip, 1));
        if (script->hasFault()) return;
        if (testFlag(command, f)) {
            jumpTo(script, record, ip, offset);
        } else {
            ip += 8;
        }
        return;
    }
    if (command == 9) {
        const int32_t offset = static_cast<int32_t>(script->readInlineWord(ip, 1));
        if (script->hasFault()) return;
        int64_t c = static_cast<int64_t>(record[tScript::REG_LOOP]);
        // A negative counter means an endless loop: it jumps each time and is not counted down.
        if (c < 0) {
            jumpTo(script, record, ip, offset);
            return;
        }
        --c;
        // Stored before the decision, so the register also holds the new count after the loop is
        // left. A counter of 3 with the jump at the end of the body runs the body three times: it
        // jumps with 2 and with 1 left, and goes on at 0.
        record[tScript::REG_LOOP] = static_cast<uint64_t>(c);
        if (c > 0) {
            jumpTo(script, record, ip, offset);
        } else {
            ip += 8;
        }
        return;
    }
    if (command <= 18) {
        const int32_t offset = static_cast<int32_t>(script->readInlineWord(ip, 1));
        if (script->hasFault()) return;
        if (testFlag(command - 10, f)) {
            // The call instruction is two words, its own and the offset, so the return address is
            // 8 bytes on.
            callTo(script, record, ip, ip + 8, offset);
        } else {
            ip += 8;
        }
        return;
    }
    if (command <= 27) {
        if (!testFlag(command - 19, f)) {
            ip += 4;
            return;
        }
        uint64_t back = 0;
        // A return with nothing to pop ends the run instead of continuing.
        if (!script->popStack(record, back)) {
            ip = nullptr;
            return;
        }
        // The popped word is a bare address from the stack, so it must be checked as a place in
        // the code before ip takes it.
        ip = script->checkCodeAddress(back, "return address");
        return;
    }
    switch (command) {
        case 28:
        case 29: {
            const int64_t i = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // The register read has moved ip to the count word, where switchTable expects it.
            // Commands 30 and 31 have no operand and therefore find their table at ip + 4.
            switchTable(script, record, ip, i, command == 29);
            return;
        }
        case 30: {
            int32_t n = 0;
            const uint8_t* table = ip + 4;
            const uint8_t* behind = checkTable(script, table, n, 1);
            if (!behind) {
                ip = nullptr;
                return;
            }
            // Each entry is equally likely. An empty table skips the draw, as its range would be 0
            // to -1, and goes on behind the table. So does a drawn entry of 0, which lets a table
            // hold a do-nothing choice.
            const int32_t entry =
                n > 0 ? static_cast<int32_t>(scriptArg_getInt(table, 1 + uint32_t(Vx::randomInt(0, n - 1))))
                      : 0;
            if (entry == 0) {
                ip = behind;
            } else {
                jumpTo(script, record, ip, entry);
            }
            return;
        }
        case 31: {
            int32_t n = 0;
            const uint8_t* table = ip + 4;
            // Entries are pairs of words: for entry k the offset is word 1 + 2k and the weight
            // word 2 + 2k.
            const uint8_t* behind = checkTable(script, table, n, 2);
            if (!behind) {
                ip = nullptr;
                return;
            }
            if (n == 0) {
                // Nothing to choose from: go on behind the empty table.
                ip = behind;
                return;
            }
            // The same walk as scriptCmd_pickWeighted, read in place from the pairs.
            int64_t r = Vx::randomInt(1, 100);
            int32_t pick = 0;
            r -= static_cast<int32_t>(scriptArg_getInt(table, 2));
            // The walk stops at the last entry even if some of the draw is left, so that entry
            // also gets what the weights lack to 100. With weights 30 and 30, draws 1 to 30 take
            // the first entry and 31 to 100 the second.
            while (r > 0 && pick + 1 < n) {
                ++pick;
                r -= static_cast<int32_t>(scriptArg_getInt(table, 2 + 2 * uint32_t(pick)));
            }
            // Unlike in the other tables, an offset of 0 has no special meaning here and is jumped
            // to like any other.
            jumpTo(script, record, ip, static_cast<int32_t>(scriptArg_getInt(table, 1 + 2 * pick)));
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

}  // namespace

namespace {

// A conditional jump reached from the loop tests the script's own fault flag and bounds where
// it reads them, without a copy of the bounds it does not need.
struct SCRIPT_CHECKS_T {
    // A reference only: the object is built for a single jumpQuick call and must not be kept
    // beyond it.
    const tScript& mScript;
    bool inlineWord(const uint8_t* ip, uint32_t index, uint32_t& word) const {
        return mScript.quickInlineWord(ip, index, word);
    }
    const uint8_t* jumpTarget(int64_t offset) const { return mScript.quickJumpTarget(offset); }
};

[[gnu::always_inline]] inline bool jumpQuick(tScript* script, uint64_t* record, const uint8_t*& ip,
                                             uint32_t command) {
    return scriptCmdQuick::jumpQuick(SCRIPT_CHECKS_T{*script}, record, ip, command);
}

// The jumps do not start a run: a jump reached from the loop is mostly the last instruction of a
// run that a slower command ended, and the loop goes on at its target anyway.
constexpr auto kJumpCommands =
    scriptCmd_makeTable<jumpChecked, 32, jumpQuick, scriptCmdQuick::kJumpQuickCommands>();

}  // namespace

void scriptCmd_jump(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    // The command byte is used as an index without a check, so the table needs an entry for each
    // of the 256 values a byte can have, not just for the 32 commands.
    kJumpCommands[ip[1]](script, record, ip, group);
}

// Gives the table itself, so that a caller can pick the entry for a command directly and save the
// step through scriptCmd_jump. Both ways end in the same entries.
const Vx::ScriptCommandGroup* scriptCmd_jumpCommands() {
    return kJumpCommands.data();
}

namespace {

// Builds a child script on the same image at an inline offset, registers its readable cells, makes
// it a child of this script and queues it in the wanted list. The script gets the child's address
// in result and flag, or 0 if any step fails.
void startChild(tScript* script, uint64_t* record, const uint8_t*& ip) {
    const uint8_t list = static_cast<uint8_t>(script->getRegister(record, ip));
    const uint32_t offset = script->readInlineWord(ip, 0);
    if (script->hasFault()) return;
    ip += 4;
    // Cleared in advance, so that each early return below already answers 0.
    setBoth(record, 0);
    if (!script->getImage()) return;
    auto* child = new tScript(nullptr, nullptr);
    Vx::sTask* tasks = Vx::sTask::get();
    // The set-up comes first in the chain, so isSetUp below tells a child that failed to set up
    // from one that had no scheduler or a list number out of range; only the latter is logged
    // here.
    if (!child->setup(script->getImage(), script->getImageSize(), offset, "GENERATE") || !tasks ||
        list >= Vx::sTask::kListCount) {
        if (child->isSetUp()) {
            VX_ERROR("tScriptCmd: child script of %s cannot be queued (list %u)", script->getName().c_str(),
                     list);
        }
        // Neither the script nor the scheduler knows the child yet, so it must be deleted here or
        // it would leak.
        delete child;
        return;
    }
    // The child's handle shows its task values, read-only, until it is deleted (~tScript
    // removes it); its vtable, code and memory pointers stay out of reach.
    size_t bytes = 0;
    // The cells are registered as an offset from the child's own address, hence the subtraction of
    // the two pointers.
    const auto* cells = static_cast<const char*>(child->getValueCells(bytes));
    const tScript::CELLS_T values{static_cast<size_t>(cells - reinterpret_cast<const char*>(child)), bytes,
                                  true};
    tScript::registerCells(child, std::span<const tScript::CELLS_T>(&values, 1));
    // From here on findTask accepts the child's address as a handle from this script.
    script->addChild(child);
    tasks->add(child, list, true);
    setBoth(record, addressOf(child));
}

// Reads a message's id, kind and parameters in operand order; returns the task operand
// first when targeted.
void sendMessage(tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t params, bool targeted) {
    SCRIPT_MESSAGE_T message;
    int64_t a = 0, b = 0;
    script->getRegisterRef(record, ip, a, b);
    uint64_t handle = 0;
    if (targeted) {
        handle = static_cast<uint64_t>(a);
        message.mTargetId = static_cast<int32_t>(b);
        message.mKind = static_cast<int32_t>(script->getRegister(record, ip));
    } else {
        message.mTargetId = static_cast<int32_t>(a);
        message.mKind = static_cast<int32_t>(b);
    }
    for (uint32_t i = 0; i < params; ++i)
        message.mParams[i] = static_cast<uint32_t>(script->getRegister(record, ip));
    // One test after all the reads is enough, as nothing has been sent so far. A fault in any
    // operand means that no message goes out at all.
    if (script->hasFault()) return;
    if (targeted) {
        Vx::Task* task = findTask(script, handle);
        if (!task) return;
        // Lives exactly as long as the send and starts after the last operand and the handle have
        // been dealt with, so none of the script's own reading happens inside it.
        tScript::cUnlockedCall unlocked(script);
        Vx::Task::sendMessage(task, message);
    } else if (Vx::sTask* tasks = Vx::sTask::get()) {
        tScript::cUnlockedCall unlocked(script);
        tasks->sendMessage(message, Vx::sTask::kAllLists);
    }
}

// The message being handled, when register 35 still names it.
const SCRIPT_MESSAGE_T* currentMessage(tScript* script) {
    const Vx::TASK_MESSAGE_T* message = script->getCurrentMessage();
    // Both must agree: a message must be in progress, and the shared register must still hold its
    // address. A script that has overwritten the register gets no parameters.
    if (!message || script->getRecord(0)[tScript::SREG_MESSAGE] != addressOf(message)) {
        VX_ERROR("tScriptCmd: no message is being handled (%s)", script->getName().c_str());
        return nullptr;
    }
    // Another subsystem's smaller record has no script parameters to read.
    if (message->mSize < sizeof(SCRIPT_MESSAGE_T)) {
        VX_ERROR("tScriptCmd: the message being handled carries no script parameters (%s)",
                 script->getName().c_str());
        return nullptr;
    }
    return static_cast<const SCRIPT_MESSAGE_T*>(message);
}

// Reads one or two parameter words by an index that lies in the instruction. False without a fault
// means that there is no usable message or that the index is too high; the callers then go on with
// 0.
bool readParam(tScript* script, const uint8_t* ip, uint32_t word, uint32_t count, uint32_t out[2]) {
    const uint32_t i = script->readInlineWord(ip, word);
    if (script->hasFault()) return false;
    const SCRIPT_MESSAGE_T* message = currentMessage(script);
    if (!message) return false;
    // The index counts in units of count, so index 1 with count 2 means words 2 and 3. The product
    // is made in 64 bits because the index may be any 32-bit word: 0x80000000 * 2 would wrap to 0
    // in 32 bits and pass the test below.
    const uint64_t first = uint64_t{i} * count;
    if (first + count > SCRIPT_MESSAGE_T::kMaxParams) {
        VX_ERROR("tScriptCmd: message parameter %u refused (%s)", i, script->getName().c_str());
        return false;
    }
    for (uint32_t k = 0; k < count; ++k) out[k] = message->mParams[first + k];
    return true;
}

}  // namespace

void scriptCmd_task(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    switch (command) {
        case 0: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            if (Vx::Task* task = findTask(script, handle)) task->kill();
            return;
        }
        case 1:
            startChild(script, record, ip);
            return;
        case 2:
        case 3:
        case 4:
            // The command number is also the number of parameters. The targeted forms 5, 6 and 7
            // carry 2, 3 and 4 as well, hence the subtraction of 3 there.
            sendMessage(script, record, ip, command, false);
            return;
        case 5:
        case 6:
        case 7:
            sendMessage(script, record, ip, command - 3, true);
            return;
        case 8:
        case 9:
        case 10: {
            uint32_t p[2] = {0, 0};
            const bool ok = readParam(script, ip, 1, command == 10 ? 2 : 1, p);
            // Only a fault stops the command. A parameter that is not there leaves ok false, gives
            // 0 and still moves ip on.
            if (script->hasFault()) return;
            uint64_t value = 0;
            // The same stored words are read in three ways: as a signed integer, so 0xFFFFFFFF
            // becomes -1; as a float widened to a double; or as a 64-bit value with the low half
            // first, so 1 and 2 give 0x200000001.
            if (ok && command == 8) value = static_cast<uint64_t>(int64_t{static_cast<int32_t>(p[0])});
            if (ok && command == 9) value = std::bit_cast<uint64_t>(double{std::bit_cast<float>(p[0])});
            if (ok && command == 10) value = uint64_t{p[0]} | (uint64_t{p[1]} << 32);
            setBoth(record, value);
            ip += 8;
            return;
        }
        case 11: {
            const int64_t v = script->getRegister(record, ip);
            uint32_t p[2] = {0, 0};
            const bool ok = readParam(script, ip, 0, 1, p);
            if (script->hasFault()) return;
            const int64_t param = ok ? int64_t{static_cast<int32_t>(p[0])} : 0;
            // The difference itself is the comparison result: parameter 3 against operand 5 leaves
            // -2, which the conditional jumps read as less. The result register is not touched.
            record[tScript::REG_FLAG] = static_cast<uint64_t>(param - v);
            ip += 4;
            return;
        }
        case 12: {
            const double v = script->getFloatOperand(record, ip);
            uint32_t p[2] = {0, 0};
            const bool ok = readParam(script, ip, 0, 1, p);
            if (script->hasFault()) return;
            const double param = ok ? double{std::bit_cast<float>(p[0])} : 0.0;
            // Values no more than 0.00001 apart count as equal, so a difference of 0.000005 gives
            // 0. A NaN on either side fails both tests and gives 0 too.
            const int64_t flag = param - v > 0.00001 ? 1 : (v - param > 0.00001 ? -1 : 0);
            record[tScript::REG_FLAG] = static_cast<uint64_t>(flag);
            ip += 4;
            return;
        }
        case 13: {
            const int64_t on = script->getRegister(record, ip);
            if (script->hasFault()) return;
            script->setPausable(on != 0);
            return;
        }
        case 14:
            // Goes into the result register alone, unlike the values written with setBoth, so a
            // flag set earlier stays valid.
            record[tScript::REG_RESULT] = std::bit_cast<uint64_t>(script->getStepDelta());
            ip += 4;
            return;
        case 15:
        case 16: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            Vx::Task* task = findTask(script, handle);
            // Stays 0 when the handle names no task the script may reach. For command 16 this
            // cannot be told from a task in list 0, though findTask has logged the failure.
            uint64_t value = 0;
            if (task && command == 15) value = std::bit_cast<uint64_t>(double{task->getFrameDelta()});
            if (task && command == 16) value = task->getList();
            record[tScript::REG_RESULT] = value;
            return;
        }
        case 17: {
            uint64_t handle = 0, list = 0;
            script->getRegisterRefU(record, ip, handle, list);
            if (script->hasFault()) return;
            Vx::Task* task = findTask(script, handle);
            Vx::sTask* tasks = Vx::sTask::get();
            if (task && tasks) tasks->moveToList(task, static_cast<uint8_t>(list));
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// Takes the place of any group without a handler of its own, so that the caller always has a
// function to call and the script's usual report for undefined commands is made.
void scriptCmd_undefinedGroup(tScript* script, uint64_t*, const uint8_t*& ip, uint8_t) {
    script->undefinedCommand(ip);
}

// Maps a group number to the handler that decodes the group's command byte. The answer is never
// null: numbers from 58 up get the handler for undefined groups.
Vx::ScriptCommandGroup scriptCmd_getGameGroup(uint8_t group) {
    switch (group) {
        case 0:
            return scriptCmd_system;
        case 1:
            return scriptCmd_thread;
        case 2:
            return scriptCmd_jump;
        case 3:
            return scriptCmd_task;
        case 4:
            return scriptCmd_integer;
        case 5:
            return scriptCmd_float;
        case 6:
            return scriptCmd_address;
        case 7:
            return scriptCmd_vector;
        case 8:
            return scriptCmd_text;
        case 9:
            return scriptCmd_input;
        case 10:
            return scriptCmd_camera;
        case 11:
            return scriptCmd_cameraAnimation;
        case 12:
            return scriptCmd_cameraMove;
        case 13:
            return scriptCmd_pathCamera;
        case 14:
            return scriptCmd_gameCamera;
        case 15:
            return scriptCmd_soundSetting;
        case 16:
            return scriptCmd_soundPlay;
        case 17:
            return scriptCmd_soundChannel;
        case 18:
            return scriptCmd_systemFlow;
        case 19:
            return scriptCmd_file;
        case 20:
            return scriptCmd_save;
        case 21:
            return scriptCmd_quest;
        case 22:
            return scriptCmd_cinema;
        case 23:
            return scriptCmd_kohaku;
        case 24:
            return scriptCmd_items;
        case 25:
            return scriptCmd_calendar;
        case 26:
            return scriptCmd_eventFlag;
        case 27:
            return scriptCmd_villager;
        case 28:
            return scriptCmd_paddy;
        case 29:
            return scriptCmd_food;
        case 30:
            return scriptCmd_playData;
        case 31:
            return scriptCmd_settings;
        case 32:
            return scriptCmd_process;
        case 33:
            return scriptCmd_stage;
        case 34:
            return scriptCmd_demo;
        case 35:
            return scriptCmd_worldMap;
        case 36:
            return scriptCmd_model;
        case 37:
            return scriptCmd_eventObject;
        case 38:
            return scriptCmd_eventModel;
        case 39:
            return scriptCmd_attackData;
        case 40:
            return scriptCmd_enemySpawn;
        case 41:
            return scriptCmd_character;
        case 42:
            return scriptCmd_characterAction;
        case 43:
            return scriptCmd_characterTransform;
        case 44:
            return scriptCmd_characterEase;
        case 45:
            return scriptCmd_characterQuery;
        case 46:
            return scriptCmd_characterAttack;
        case 47:
            return scriptCmd_characterStatus;
        case 48:
            return scriptCmd_player;
        case 49:
            return scriptCmd_characterModel;
        case 50:
            return scriptCmd_characterAi;
        case 51:
            return scriptCmd_stageObject;
        case 52:
            return scriptCmd_stageLocation;
        case 53:
            return scriptCmd_shot;
        case 54:
            return scriptCmd_shotHoming;
        case 55:
            return scriptCmd_shotTurn;
        case 56:
            return scriptCmd_effect;
        case 57:
            return scriptCmd_filter;
        default:
            // Built with their own subsystems; until then every command is undefined.
            return scriptCmd_undefinedGroup;
    }
}

// Gives the per-command table of the groups that have one, and null for the others, whose commands
// go through the handler from scriptCmd_getGameGroup. A group listed here must stay listed there
// too.
const Vx::ScriptCommandGroup* scriptCmd_getGameCommands(uint8_t group) {
    switch (group) {
        case 2:
            return scriptCmd_jumpCommands();
        case 4:
            return scriptCmd_integerCommands();
        case 5:
            return scriptCmd_floatCommands();
        case 6:
            return scriptCmd_addressCommands();
        default:
            return nullptr;
    }
}
