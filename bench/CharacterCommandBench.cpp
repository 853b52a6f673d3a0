// 200 character scripts, each looping once a frame over a lookup by id, a flag test, a flag word
// write, a wait test and a named value written and read back (groups 41 and 42), against the
// same lookups and flag operations called directly on the same characters. Both sides check
// every character operand against the manager's teams, as the commands must.
#if defined(YOHA_HAVE_SCRIPT_ASM)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "character/ChrScriptState.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace {

constexpr int kCharacters = 200;
// The six commands of groups 41 and 42; the two lines that close the loop are not counted.
constexpr int kCommandsPerFrame = 6;

// Expects its registers filled from outside: r10 the script's own character, r11 the id to look
// up, r12 the number to write.
constexpr const char* kScript =
    ".script 1 8 16\n"
    "top: 41.9 r11\n"
    "    41.26 r10, #0x40, $1\n"
    "    41.27 r10, r12, $7\n"
    "    42.17 r10, #0, #0.0, #0\n"
    "    42.36 r10, r12, \"Value\"\n"
    "    42.35 r10, \"Value\"\n"
    "    1.0 n16=1\n"
    "    2.0 @top\n";

// The teams are given plain pointers to the members, so the destructor takes them out before
// members frees them.
struct WORLD_T {
    Vx::sTask tasks{1};
    sCharacter characters;
    std::vector<std::unique_ptr<tCharacter>> members;

    WORLD_T() {
        for (int k = 0; k < kCharacters; ++k) {
            members.push_back(std::make_unique<tCharacter>());
            members.back()->mId = static_cast<uint32_t>(k + 1);
            characters.getTeam(static_cast<size_t>(k % 3)).add(members.back().get());
        }
    }
    ~WORLD_T() {
        for (size_t t = 0; t < sCharacter::kTeamCount; ++t) {
            for (const auto& member : members) characters.getTeam(t).erase(member.get());
        }
    }
    // What the character's frame does before its scripts run: the wait slots are emptied.
    void startFrame() {
        for (const auto& member : members) std::fill(member->mFrameSlots.begin(), member->mFrameSlots.end(), nullptr);
    }
};

void BM_CharacterCommands(benchmark::State& state) {
    tScriptCmd::registerCommands();
    WORLD_T world;
    const auto result = yoha::tools::assembleVxs(kScript);
    if (!result.ok()) {
        state.SkipWithError(result.errorText().c_str());
        return;
    }
    std::vector<std::unique_ptr<tScriptCmd>> scripts;
    for (int k = 0; k < kCharacters; ++k) {
        scripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "Bench.vxs", nullptr));
        scripts.back()->setFixedDelta(1.0f);
        uint64_t* record = scripts.back()->getThreadRecord(1);
        tCharacter* chr = world.members[static_cast<size_t>(k)].get();
        // The register holds the address itself, so a character has to outlive its script; world
        // is declared before scripts and is destroyed after them.
        record[10] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(chr));
        // The id of the next character, not its own, wrapping at the end: 199 gets (199 + 1) % 200
        // = 0, whose id is 1. The two sit in different teams.
        record[11] = world.members[static_cast<size_t>((k + 1) % kCharacters)]->getId();
        record[12] = static_cast<uint64_t>(k);
    }
    auto frame = [&] {
        world.startFrame();
        for (const auto& script : scripts) script->updateA();
    };
    // One frame before counting starts, so allocations made just the first time round are left
    // out.
    frame();
    yoha::bench::runFramesCountingAllocs(state, [&] {
        frame();
        benchmark::DoNotOptimize(scripts.front()->getThreadRecord(1)[6]);
    });
    state.SetItemsProcessed(state.iterations() * kCharacters * kCommandsPerFrame);
}

void BM_CharacterCommands_Baseline(benchmark::State& state) {
    WORLD_T world;
    // Its address serves as the wait's identity; being static, it stays the same from frame to
    // frame.
    static const uint8_t marker = 0;
    auto frame = [&] {
        world.startFrame();
        for (int k = 0; k < kCharacters; ++k) {
            tCharacter* chr = world.members[static_cast<size_t>(k)].get();
            const uint32_t id = world.members[static_cast<size_t>((k + 1) % kCharacters)]->getId();
            tCharacter* found = world.characters.findCharacter(id, true);
            benchmark::DoNotOptimize(found);
            if (world.characters.isLiveCharacter(chr)) benchmark::DoNotOptimize(chr->testFlag(1, 0x40) != 0);
            if (world.characters.isLiveCharacter(chr)) {
                // Clearing all bits and then setting those of k writes the word as a whole;
                // setting alone would leave old bits in it.
                chr->clearFlag(7, 0xFFFFFFFFu);
                chr->setFlag(7, static_cast<uint32_t>(k));
            }
            // startFrame() has emptied the slots, as on the script side; testWait() is reached
            // just when checkScriptWait() returns true.
            if (world.characters.isLiveCharacter(chr) && chr->checkScriptWait(1, &marker))
                benchmark::DoNotOptimize(chr->testWait(0, 0, 0.0f));
            if (world.characters.isLiveCharacter(chr)) chr->mScriptState.setPendingNamedValue(Vx::hashString("Value"), k);
            // -1 stands for nothing found, as the values written run from 0 to 199.
            int32_t value = -1;
            if (world.characters.isLiveCharacter(chr)) chr->mScriptState.findNamedValue(Vx::hashString("Value"), value);
            benchmark::DoNotOptimize(value);
        }
    };
    yoha::bench::runFramesCountingAllocs(state, frame);
    // Same item count as the script run, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kCharacters * kCommandsPerFrame);
}

BENCHMARK(BM_CharacterCommands);
BENCHMARK(BM_CharacterCommands_Baseline);

}  // namespace
#endif
