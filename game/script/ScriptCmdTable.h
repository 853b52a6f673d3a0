#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "script/tScript.h"

// Per-command entry points for a command group. The group's body is written once as a
// function of the command number; each entry calls it with the number fixed, so that the
// compiler keeps only that command's branches (no tests of which operands a command takes,
// no second switch), and the group handler reaches its command through one indexed jump.
//
// A group may also give a quick path: it does the command wholly or not at all (the quick
// forms of ScriptCmdQuick.h, with the script's fault flag and bounds), and where it declines,
// the body does the command. The commands
// that have one are named by a mask; the quick path of the others is never called. Kept
// apart from the body, the quick path needs no stack frame of its own.
//
// Commands named in the run mask start a quick run instead (scriptCmd_quickRun): their quick
// form and those of the instructions behind them, one after the other, without going back
// to the interpreter's loop in between.
//
// Both are forced inline into every entry: neither must be called with a command number that
// is not a constant anywhere else, or the whole body is copied there too.
using ScriptCommandBody = void (*)(Vx::tScript* script, uint64_t* record, const uint8_t*& ip,
                                   uint32_t command);
using ScriptCommandQuick = bool (*)(Vx::tScript* script, uint64_t* record, const uint8_t*& ip,
                                    uint32_t command);

// Does, from ip, one instruction after the other as long as each has a quick form that takes it
// (groups 2, 4, 5 and 6), storing the thread's resume register behind each in a thread's step,
// and at most kScriptQuickRunJumps jumps. Returns the first instruction it did not do: ip itself
// when it did none, or when the run came back to it.
const uint8_t* scriptCmd_quickRun(Vx::tScript* script, uint64_t* record, const uint8_t* ip);
// The run hands back to the interpreter's loop after this many jumps, so that whoever wraps a
// group's handler (the fuzz target's instruction budget) still gets control back from a script
// that loops over quick commands only.
inline constexpr uint32_t kScriptQuickRunJumps = 8;

template <ScriptCommandBody kBody, uint32_t kCommand>
[[gnu::noinline]] void scriptCmd_entry(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    kBody(script, record, ip, kCommand);
}

template <ScriptCommandQuick kQuick, ScriptCommandBody kBody, uint32_t kCommand>
void scriptCmd_quickEntry(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    if (kQuick(script, record, ip, kCommand)) return;
    scriptCmd_entry<kBody, kCommand>(script, record, ip, group);
}

// Where the run stopped on ip, the body does that instruction: it is the next one either way.
template <ScriptCommandBody kBody, uint32_t kCommand>
void scriptCmd_runEntry(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    const uint8_t* next = scriptCmd_quickRun(script, record, ip);
    if (next != ip) {
        ip = next;
        return;
    }
    scriptCmd_entry<kBody, kCommand>(script, record, ip, group);
}

// One entry for every value of the command byte: commands 0 .. kCount - 1 get their own,
// every higher number shares the entry of kCount, which the body must treat as undefined.
// Bit n of kQuickMask: command n has a quick path; of kRunMask: command n starts a quick run.
template <ScriptCommandBody kBody, uint32_t kCount, ScriptCommandQuick kQuick = nullptr,
          uint64_t kQuickMask = 0, uint64_t kRunMask = 0>
constexpr std::array<Vx::ScriptCommandGroup, 256> scriptCmd_makeTable() {
    static_assert(kCount < 64, "the quick mask names commands 0-63");
    std::array<Vx::ScriptCommandGroup, 256> table{};
    [&table]<size_t... kIndex>(std::index_sequence<kIndex...>) {
        ((table[kIndex] =
              [] {
                  constexpr auto kCommand = static_cast<uint32_t>(kIndex);
                  if constexpr (((kRunMask >> kCommand) & 1u) != 0) {
                      return &scriptCmd_runEntry<kBody, kCommand>;
                  } else if constexpr (kQuick != nullptr && ((kQuickMask >> kCommand) & 1u) != 0) {
                      return &scriptCmd_quickEntry<kQuick, kBody, kCommand>;
                  } else {
                      return &scriptCmd_entry<kBody, kCommand>;
                  }
              }()),
         ...);
    }
    (std::make_index_sequence<kCount + 1>{});
    for (size_t i = kCount + 1; i < table.size(); ++i) table[i] = table[kCount];
    return table;
}

// The mask of the commands listed.
constexpr uint64_t scriptCmd_mask(std::initializer_list<uint32_t> commands) {
    uint64_t mask = 0;
    for (uint32_t c : commands) mask |= uint64_t{1} << c;
    return mask;
}
