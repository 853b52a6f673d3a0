// The script interpreter on a tight loop (register arithmetic, memory operands and a
// conditional jump) against a plain switch over the same program decoded beforehand.
// Both report the time per instruction (counter "insn", in seconds).
#if defined(YOHA_HAVE_SCRIPT_ASM)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace {

constexpr int64_t kLoops = 1000;
constexpr uint8_t kAluGroup = 63;

// A small arithmetic group standing beside the game's table for the benchmark:
// 63.0 A, B: A = B.  63.1 A, B, X: A = B + X.  63.2 A, B, X: A = B - X.  Results also
// go to the flag register, which the conditional jumps of group 2 test.
void aluGroup(Vx::tScript* s, uint64_t* record, const uint8_t*& ip, uint8_t) {
    uint64_t a = 0;
    const uint8_t command = ip[1];
    const int64_t b = s->getOperandV(record, ip, a);
    int64_t result = b;
    if (command != 0) {
        const int64_t x = s->getRegister(record, ip);
        result = command == 1 ? b + x : b - x;
    }
    s->storeOperand(a, static_cast<uint64_t>(result));
    record[Vx::tScript::REG_FLAG] = static_cast<uint64_t>(result);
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
constexpr int64_t kInstructionsPerUpdate = 3 + 4 * kLoops + 2;

void registerGroups() {
    tScriptCmd::registerCommands();
    if (Vx::tScript::getCommandGroupCount() == kAluGroup) Vx::tScript::addCommandGroup(aluGroup);
}

void BM_Script_Interpreter(benchmark::State& state) {
    registerGroups();
    const auto assembled = yoha::tools::assembleVxs(kProgram);
    if (!assembled.ok()) {
        state.SkipWithError(assembled.errorText().c_str());
        return;
    }
    tScriptCmd script(assembled.mImage, "bench.vxs", nullptr);
    script.updateA();  // the first pass
    for (auto _ : state) {
        script.updateA();
        benchmark::DoNotOptimize(script.getRecord(1)[7]);
    }
    if (static_cast<int64_t>(script.getRecord(1)[7]) != kLoops * (3 * kLoops - 1) / 2) {
        state.SkipWithError("wrong sum");
    }
    state.counters["insn"] =
        benchmark::Counter(static_cast<double>(kInstructionsPerUpdate),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Script_Interpreter);

// The same program decoded into records whose operands point straight at their cells.
struct Insn {
    enum Op : uint8_t { Mov, Add, Sub, Jnz, Wait, Jmp } mOp;
    int64_t* mA;
    const int64_t* mB;
    const int64_t* mX;
    uint32_t mTarget;
};

void BM_Script_SwitchBaseline(benchmark::State& state) {
    int64_t regs[8] = {};
    int64_t memory[4] = {};
    int64_t flag = 0;
    static const int64_t kZero = 0, kOne = 1, kThree = 3, kCount = kLoops;
    int64_t& sum = regs[7];
    int64_t& counter = regs[6];
    const std::vector<Insn> program = {
        {Insn::Mov, &sum, &kZero, nullptr, 0},           {Insn::Mov, &memory[0], &kOne, nullptr, 0},
        {Insn::Mov, &counter, &kCount, nullptr, 0},      {Insn::Add, &sum, &sum, &memory[0], 0},
        {Insn::Add, &memory[0], &memory[0], &kThree, 0}, {Insn::Sub, &counter, &counter, &kOne, 0},
        {Insn::Jnz, nullptr, nullptr, nullptr, 3},       {Insn::Wait, nullptr, nullptr, nullptr, 0},
        {Insn::Jmp, nullptr, nullptr, nullptr, 0},
    };
    uint32_t pc = 0;
    auto step = [&] {
        for (;;) {
            const Insn& insn = program[pc];
            switch (insn.mOp) {
                case Insn::Mov:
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
                    pc = flag != 0 ? insn.mTarget : pc + 1;
                    break;
                case Insn::Wait:
                    ++pc;
                    return;
                case Insn::Jmp:
                    pc = insn.mTarget;
                    break;
            }
        }
    };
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

}  // namespace
#endif
