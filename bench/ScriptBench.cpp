// The script interpreter on a tight loop (register arithmetic, memory operands and a
// conditional jump) against a plain switch over the same program decoded beforehand.
// Both report the time per instruction (counter "insn", in seconds).
#if defined(YOHA_HAVE_SCRIPT_ASM)
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace {

// Goes into the text of both script programs, the decoded programs, the instruction counts and the
// expected sum, so that a change here reaches all of them.
constexpr int64_t kLoops = 1000;
// The program text spells this number out as "63.", so the two must change together. The
// handler-only copy of the group takes the next number, 64.
constexpr uint8_t kAluGroup = 63;

// A small arithmetic group standing beside the game's table for the benchmark:
// 63.0 A, B: A = B.  63.1 A, B, X: A = B + X.  63.2 A, B, X: A = B - X.  Results also
// go to the flag register, which the conditional jumps of group 2 test. Written as the
// game's groups are: all operands at once where the readers' fast path takes them, the
// readers one by one otherwise.
[[gnu::noinline]] void aluChecked(Vx::tScript* s, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // a is handed to getOperandV along with the reader's position and is later the destination of
    // storeOperand, while the return value is operand B. Nothing here assigns ip, so moving past
    // the instruction is left to the readers, and a third operand is read only when the command
    // has one.
    uint64_t a = 0;
    const uint64_t b = static_cast<uint64_t>(s->getOperandV(record, ip, a));
    uint64_t result = b;
    if (command != 0) {
        const auto x = static_cast<uint64_t>(s->getRegister(record, ip));
        // Command 1 adds and any other nonzero command subtracts. The arithmetic is unsigned and
        // wraps, so 3 - 5 gives the 64-bit pattern of -2.
        result = command == 1 ? b + x : b - x;
    }
    s->storeOperand(a, result);
    record[Vx::tScript::REG_FLAG] = result;
}

// Tries to read all operands in one step and falls back to aluChecked if the read is refused or
// the destination does not allow a quick store. Its own writes to the record and to ip come after
// the last of these tests, so the fallback can start the instruction again from its beginning.
void aluGroup(Vx::tScript* s, uint64_t* record, const uint8_t*& ip, uint8_t) {
    using ReadAs = Vx::tScript::ReadAs;
    // The command number is taken from the instruction's second byte; the handler's last parameter
    // is left unused.
    const uint8_t command = ip[1];
    uint64_t result, address;
    const uint8_t* next;
    if (command == 0) {
        // A move has two operands. Only the address of the first and the value of the second are
        // used.
        Vx::tScript::OPERANDS_T<2> o;
        if (!s->quickRead<ReadAs::Unsigned, ReadAs::Signed>(record, ip, o))
            return aluChecked(s, record, ip, command);
        result = o.mValue[1];
        address = o.mAddress[0];
        next = o.mpNext;
    } else {
        Vx::tScript::OPERANDS_T<3> o;
        if (!s->quickRead<ReadAs::Unsigned, ReadAs::Signed, ReadAs::Signed>(record, ip, o)) {
            return aluChecked(s, record, ip, command);
        }
        // The result is complete before anything is stored, so the destination may also be a
        // source, as in "63.1 r7, r7, [r37+0]".
        result = command == 1 ? o.mValue[1] + o.mValue[2] : o.mValue[1] - o.mValue[2];
        address = o.mAddress[0];
        next = o.mpNext;
    }
    // This is the last point at which the instruction can be handed over, since the result has not
    // been stored yet.
    if (!s->isQuickStore(address)) return aluChecked(s, record, ip, command);
    s->quickStore(address, result);
    record[Vx::tScript::REG_FLAG] = result;
    // Advancing ip is what completes the instruction on the quick path; without it the same
    // instruction would be met again.
    ip = next;
}

// Per update: 3 set-up instructions, 4 per pass of the loop, the wait and the jump back.
const std::string kProgram = R"(
.script 1 4 8
start: 63.0 r7, #0
    63.0 [r37+0], #1
    63.0 r8, #)" + std::to_string(kLoops) +
                             R"(
top: 63.1 r7, r7, [r37+0]
    63.1 [r37+0], [r37+0], #3
    63.2 r8, r8, #1
    2.2 @top
    1.0 n16=1
    2.0 @start
)";
// With 1000 loops this is 3 + 4000 + 2 = 4005. The set-up instructions count on every update
// because the closing jump goes back to start, not to top.
constexpr int64_t kInstructionsPerUpdate = 3 + 4 * kLoops + 2;

void registerGroups() {
    tScriptCmd::registerCommands();
    // Several benchmarks in one process call this function. The groups are added only while the
    // next free number is 63, so a later call finds a higher count and adds nothing. With any
    // other count at the first call the benchmark's groups would be left out.
    if (Vx::tScript::getCommandGroupCount() == kAluGroup) {
        Vx::tScript::addCommandGroup(aluGroup);
        // The group's commands are the interpreter's own operations, declared as the game's
        // groups declare theirs.
        using Op = Vx::tScript::QuickOp;
        // These three declarations must agree with what aluGroup does for commands 0, 1 and 2, or
        // the two interpreter benchmarks would no longer run the same program.
        Vx::tScript::setQuickCommand(kAluGroup, 0, Op::Move);
        Vx::tScript::setQuickCommand(kAluGroup, 1, Op::Add);
        Vx::tScript::setQuickCommand(kAluGroup, 2, Op::Subtract);
        // The same commands left to the handler: the cost of the handler interface.
        Vx::tScript::addCommandGroup(aluGroup);
    }
}

// Runs a program of the benchmark's loop through the interpreter, one update per iteration.
void runInterpreter(benchmark::State& state, const std::string& program) {
    registerGroups();
    const auto assembled = yoha::tools::assembleVxs(program);
    if (!assembled.ok()) {
        state.SkipWithError(assembled.errorText().c_str());
        return;
    }
    tScriptCmd script(assembled.mImage, "bench.vxs", nullptr);
    // An update ends at the wait, so this untimed one runs from start to the wait. Each timed
    // update then begins with the jump back and covers exactly the instructions counted in
    // kInstructionsPerUpdate.
    script.updateA();  // the first pass
    for (auto _ : state) {
        script.updateA();
        benchmark::DoNotOptimize(script.getRecord(1)[7]);
    }
    // Pass k, counted from 0, adds 1 + 3k to register 7. For 1000 passes that is 1000 + 3 * 499500
    // = 1499500, which equals 1000 * 2999 / 2. The set-up clears the register, so the sum is the
    // same after any number of updates.
    if (static_cast<int64_t>(script.getRecord(1)[7]) != kLoops * (3 * kLoops - 1) / 2) {
        state.SkipWithError("wrong sum");
    }
    // The rate flag turns the count into instructions per second over all iterations, and the
    // inversion turns that into seconds per instruction. An update of 8.01 microseconds would show
    // as 2 nanoseconds.
    state.counters["insn"] =
        benchmark::Counter(static_cast<double>(kInstructionsPerUpdate),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Script_Interpreter(benchmark::State& state) {
    runInterpreter(state, kProgram);
}
BENCHMARK(BM_Script_Interpreter);

// The same program with every arithmetic instruction done by its group's handler.
void BM_Script_Interpreter_Handlers(benchmark::State& state) {
    std::string program = kProgram;
    // The search resumes at the position just replaced. That ends because the new text "64." does
    // not contain "63."; a replacement that did would be found again without end.
    for (size_t at = program.find("63."); at != std::string::npos; at = program.find("63.", at)) {
        program.replace(at, 3, std::to_string(kAluGroup + 1) + ".");
    }
    runInterpreter(state, program);
}
BENCHMARK(BM_Script_Interpreter_Handlers);

// The same program decoded into records whose operands point straight at their cells.
struct Insn {
    enum Op : uint8_t { Mov, Add, Sub, Jnz, Wait, Jmp } mOp;
    // Cell written by the record; mB and mX are only read. Pointers a record's operation does not
    // use are null, so step must touch just those belonging to its case.
    int64_t* mA;
    const int64_t* mB;
    const int64_t* mX;
    // Index into the program vector, read by Jnz and Jmp only.
    uint32_t mTarget;
};

void BM_Script_SwitchBaseline(benchmark::State& state) {
    int64_t regs[8] = {};
    int64_t memory[4] = {};
    int64_t flag = 0;
    // Immediates are cells too, so each operand is reached through a pointer whatever its kind.
    static const int64_t kZero = 0, kOne = 1, kThree = 3, kCount = kLoops;
    int64_t& sum = regs[7];
    // The script counts down in r8, but regs ends at index 7, so the counter sits in a free cell
    // below the sum.
    int64_t& counter = regs[6];
    // Jump targets are positions in this list: 3 is the first Add, the script's top, and 0 is its
    // start. Adding or removing a set-up record means renumbering the Jnz target.
    const std::vector<Insn> program = {
        {Insn::Mov, &sum, &kZero, nullptr, 0},           {Insn::Mov, &memory[0], &kOne, nullptr, 0},
        {Insn::Mov, &counter, &kCount, nullptr, 0},      {Insn::Add, &sum, &sum, &memory[0], 0},
        {Insn::Add, &memory[0], &memory[0], &kThree, 0}, {Insn::Sub, &counter, &counter, &kOne, 0},
        {Insn::Jnz, nullptr, nullptr, nullptr, 3},       {Insn::Wait, nullptr, nullptr, nullptr, 0},
        {Insn::Jmp, nullptr, nullptr, nullptr, 0},
    };
    uint32_t pc = 0;
    // Runs records until a Wait. pc is captured by reference and kept between calls, so the next
    // call resumes behind the Wait, as the script does on its next update.
    auto step = [&] {
        for (;;) {
            const Insn& insn = program[pc];
            switch (insn.mOp) {
                case Insn::Mov:
                    // The assignments run from right to left: the cell takes the value first, then
                    // the flag takes the same value.
                    flag = *insn.mA = *insn.mB;
                    ++pc;
                    break;
                case Insn::Add:
                    flag = *insn.mA = *insn.mB + *insn.mX;
                    ++pc;
                    break;
                case Insn::Sub:
                    flag = *insn.mA = *insn.mB - *insn.mX;
                    ++pc;
                    break;
                case Insn::Jnz:
                    // Tests the flag left by the Sub just before it. The jump is taken while the
                    // counter is nonzero, so a count of 1000 gives 1000 passes and the 1000th
                    // falls through to the Wait.
                    pc = flag != 0 ? insn.mTarget : pc + 1;
                    break;
                case Insn::Wait:
                    // pc has to move on before the return; otherwise each later call would stop at
                    // the same Wait and do no work.
                    ++pc;
                    return;
                case Insn::Jmp:
                    pc = insn.mTarget;
                    break;
            }
        }
    };
    // Brings the program to its first Wait untimed, so each timed step starts with the jump back,
    // matching the interpreter's timed updates.
    step();
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["insn"] =
        benchmark::Counter(static_cast<double>(kInstructionsPerUpdate),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Script_SwitchBaseline);

// --- The value groups: a loop mixing integer (group 4) and float (group 5) commands on
// registers, variable cells and immediates, closed by the loop command 6/12 on register 2.

// Per pass: 13 instructions. Per update: 6 set-up instructions, the passes, the wait and the
// jump back.
const std::string kValueProgram = R"(
.script 1 8 8
start: 4.1 r2, #)" + std::to_string(kLoops) +
                                  R"(
    4.1 r10, #0
    4.1 [r37+0], #7
    5.1 r15, #0.0
    5.1 [r37+16], #0.0
    4.1 r13, #0
top: 4.9 r10, r10, #3
    4.10 r11, r10, [r37+0]
    4.11 [r37+8], r11, #5
    4.14 r12, r11, #2
    4.18 r13, r12, #0xFF
    4.2 r13, [r37+8]
    4.6 r14, r13
    5.3 r15, r15, r14
    5.5 r16, r14, #0.5
    5.7 [r37+16], [r37+16], r16, #0.25
    5.2 r16, [r37+16]
    5.17 r17, [r37+16]
    6.12 #@top
    1.0 n16=1
    2.0 @start
)";
// With 1000 loops this is 6 + 13000 + 2 = 13008.
constexpr int64_t kValueInstructionsPerUpdate = 6 + 13 * kLoops + 2;

// The same program decoded beforehand: each record's operands point at their cells, which
// hold 64-bit words as the interpreter's registers do (floats as their bits).
struct ValueInsn {
    enum Op : uint8_t {
        SetI,
        SetF,
        AddI,
        SubI,
        MulI,
        ShlI,
        AndI,
        CmpI,
        ToF,
        AddF,
        MulF,
        LerpF,
        CmpF,
        TruncF,
        Loop,
        Wait,
        Jmp
    } mOp;
    uint64_t* mA;
    const uint64_t* mB;
    const uint64_t* mX;
    const uint64_t* mY;
    uint32_t mTarget;
};

// The records in program point into this object's own regs and memory. A copy would carry pointers
// to the original's cells, so a machine has to be used where it was constructed.
struct ValueMachine {
    // Indexes equal the script's register numbers, which lets sameValues compare them one to one.
    uint64_t regs[28] = {};
    // Cells 0, 1 and 2 stand for the script's [r37+0], [r37+8] and [r37+16]. Cell 3 is not written
    // and stays 0.
    uint64_t memory[4] = {};
    uint64_t flag = 0;
    uint32_t pc = 0;
    std::vector<ValueInsn> program;

    static inline const uint64_t kCount = kLoops, kZero = 0, kSeven = 7, kThree = 3, kFive = 5, kTwo = 2,
                                 kMask = 0xFF, kZeroF = std::bit_cast<uint64_t>(0.0),
                                 kHalf = std::bit_cast<uint64_t>(0.5),
                                 kQuarter = std::bit_cast<uint64_t>(0.25);

    // The loop target 6 is the first AddI, behind the six set-up records. In the first pass
    // register 10 becomes 3, register 11 becomes 3 - 7 = -4 and memory[1] becomes -20. The shift
    // gives -16, the mask 240, and that converts to 240.0. Register 16 is then 120.0, memory[2]
    // moves a quarter of the way from 0 to 30.0, and register 17 ends as 30.
    ValueMachine() {
        using I = ValueInsn;
        program = {
            {I::SetI, &regs[2], &kCount, nullptr, nullptr, 0},
            {I::SetI, &regs[10], &kZero, nullptr, nullptr, 0},
            {I::SetI, &memory[0], &kSeven, nullptr, nullptr, 0},
            {I::SetF, &regs[15], &kZeroF, nullptr, nullptr, 0},
            {I::SetF, &memory[2], &kZeroF, nullptr, nullptr, 0},
            {I::SetI, &regs[13], &kZero, nullptr, nullptr, 0},
            {I::AddI, &regs[10], &regs[10], &kThree, nullptr, 0},
            {I::SubI, &regs[11], &regs[10], &memory[0], nullptr, 0},
            {I::MulI, &memory[1], &regs[11], &kFive, nullptr, 0},
            {I::ShlI, &regs[12], &regs[11], &kTwo, nullptr, 0},
            {I::AndI, &regs[13], &regs[12], &kMask, nullptr, 0},
            {I::CmpI, &regs[13], &memory[1], nullptr, nullptr, 0},
            {I::ToF, &regs[14], &regs[13], nullptr, nullptr, 0},
            {I::AddF, &regs[15], &regs[15], &regs[14], nullptr, 0},
            {I::MulF, &regs[16], &regs[14], &kHalf, nullptr, 0},
            {I::LerpF, &memory[2], &memory[2], &regs[16], &kQuarter, 0},
            {I::CmpF, &regs[16], &memory[2], nullptr, nullptr, 0},
            {I::TruncF, &regs[17], &memory[2], nullptr, nullptr, 0},
            {I::Loop, nullptr, nullptr, nullptr, nullptr, 6},
            {I::Wait, nullptr, nullptr, nullptr, nullptr, 0},
            {I::Jmp, nullptr, nullptr, nullptr, nullptr, 0},
        };
    }

    static double f(uint64_t bits) { return std::bit_cast<double>(bits); }
    static uint64_t b(double value) { return std::bit_cast<uint64_t>(value); }

    // Runs until the wait, as one update of the script does.
    void step() {
        for (;;) {
            const ValueInsn& insn = program[pc];
            switch (insn.mOp) {
                case ValueInsn::SetI:
                case ValueInsn::SetF:
                    *insn.mA = *insn.mB;
                    // Both moves copy the 64-bit word unchanged, but only the integer one also
                    // sets the flag.
                    if (insn.mOp == ValueInsn::SetI) flag = *insn.mA;
                    ++pc;
                    break;
                case ValueInsn::AddI:
                    flag = *insn.mA = *insn.mB + *insn.mX;
                    ++pc;
                    break;
                case ValueInsn::SubI:
                    flag = *insn.mA = *insn.mB - *insn.mX;
                    ++pc;
                    break;
                case ValueInsn::MulI:
                    flag = *insn.mA = *insn.mB * *insn.mX;
                    ++pc;
                    break;
                case ValueInsn::ShlI:
                    // The mask keeps the shift count within 0 to 63, because C++ leaves a shift of
                    // a 64-bit value by 64 or more undefined.
                    flag = *insn.mA = *insn.mB << (*insn.mX & 63u);
                    ++pc;
                    break;
                case ValueInsn::AndI:
                    flag = *insn.mA = *insn.mB & *insn.mX;
                    ++pc;
                    break;
                case ValueInsn::CmpI:
                    // Only the flag changes. It receives the wrapped difference, which is zero
                    // exactly when the two words are equal.
                    flag = *insn.mA - *insn.mB;
                    ++pc;
                    break;
                case ValueInsn::ToF:
                    *insn.mA = b(static_cast<double>(static_cast<int64_t>(*insn.mB)));
                    ++pc;
                    break;
                case ValueInsn::AddF:
                    *insn.mA = b(f(*insn.mB) + f(*insn.mX));
                    ++pc;
                    break;
                case ValueInsn::MulF:
                    *insn.mA = b(f(*insn.mB) * f(*insn.mX));
                    ++pc;
                    break;
                case ValueInsn::LerpF:
                    *insn.mA = b(f(*insn.mB) + (f(*insn.mX) - f(*insn.mB)) * f(*insn.mY));
                    ++pc;
                    break;
                case ValueInsn::CmpF: {
                    const double d = f(*insn.mA) - f(*insn.mB);
                    // Differences up to 0.00001 either way count as equal. Comparing 120.0 with
                    // 30.0 sets 1, the reverse sets -1 as all one bits, and a NaN difference fails
                    // both tests and sets 0.
                    flag = d > 0.00001 ? 1 : (-d > 0.00001 ? static_cast<uint64_t>(-1) : 0);
                    ++pc;
                    break;
                }
                // The conversion goes through scriptCmd_floatToInteger; a plain C++ cast would be
                // undefined for NaN and for values the integer type cannot hold.
                case ValueInsn::TruncF:
                    *insn.mA = static_cast<uint64_t>(scriptCmd_floatToInteger(f(*insn.mB)));
                    ++pc;
                    break;
                case ValueInsn::Loop: {
                    const auto c = static_cast<int64_t>(regs[2]);
                    // A negative count jumps without being decremented, so it loops without end.
                    // Otherwise the count drops by one and the loop ends when it reaches exactly
                    // 0: starting at 1000 gives 1000 passes, while starting at 0 steps to -1 and
                    // never ends.
                    if (c < 0) {
                        pc = insn.mTarget;
                    } else {
                        regs[2] = static_cast<uint64_t>(c - 1);
                        pc = c - 1 == 0 ? pc + 1 : insn.mTarget;
                    }
                    break;
                }
                case ValueInsn::Wait:
                    ++pc;
                    return;
                case ValueInsn::Jmp:
                    pc = insn.mTarget;
                    break;
            }
        }
    }
};

// Whether the script's registers and cells end as the decoded program's do.
bool sameValues(const tScriptCmd& script, const ValueMachine& machine) {
    const uint64_t* r = script.getRecord(1);
    uint64_t memory[4];
    // Copies the first four 64-bit variable cells out as bytes, which makes no demand on the
    // alignment or type of the script's storage.
    std::memcpy(memory, script.getVariablesStart(), sizeof(memory));
    // The comparison is on raw bits, so the float registers 14 to 16 must match exactly, not
    // merely closely. Register 2 and the flag are not compared.
    for (uint32_t n : {10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u}) {
        if (r[n] != machine.regs[n]) return false;
    }
    // The fourth cell is compared as well, so the script must have left it at zero.
    return std::memcmp(memory, machine.memory, sizeof(memory)) == 0;
}

void BM_Script_ValueGroups(benchmark::State& state) {
    registerGroups();
    const auto assembled = yoha::tools::assembleVxs(kValueProgram);
    if (!assembled.ok()) {
        state.SkipWithError(assembled.errorText().c_str());
        return;
    }
    tScriptCmd script(assembled.mImage, "bench.vxs", nullptr);
    for (auto _ : state) {
        script.updateA();
        benchmark::DoNotOptimize(script.getRecord(1)[15]);
    }
    ValueMachine machine;
    // One step is enough however many updates the script made. Each update either sets the
    // compared cells in its set-up or writes them in a pass before reading them, so the final
    // values do not depend on the number of updates.
    machine.step();
    if (!sameValues(script, machine)) state.SkipWithError("the interpreter and the decoded program differ");
    state.counters["insn"] =
        benchmark::Counter(static_cast<double>(kValueInstructionsPerUpdate),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Script_ValueGroups);

void BM_Script_ValueGroups_SwitchBaseline(benchmark::State& state) {
    registerGroups();
    ValueMachine machine;
    for (auto _ : state) {
        machine.step();
        benchmark::DoNotOptimize(machine.regs[15]);
    }
    const auto assembled = yoha::tools::assembleVxs(kValueProgram);
    // The reference script runs after the timed loop and for one update only, which leaves the
    // same values as the machine's many steps.
    tScriptCmd script(assembled.mImage, "bench.vxs", nullptr);
    script.updateA();
    if (!assembled.ok() || !sameValues(script, machine)) {
        state.SkipWithError("the interpreter and the decoded program differ");
    }
    state.counters["insn"] =
        benchmark::Counter(static_cast<double>(kValueInstructionsPerUpdate),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Script_ValueGroups_SwitchBaseline);

}  // namespace
#endif
