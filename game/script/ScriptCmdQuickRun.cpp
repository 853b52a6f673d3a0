// The quick run: the quick forms of groups 2, 4, 5 and 6 done one after the other, with the
// instruction pointer and the bounds the forms test in registers, and no call, fault or
// termination test between two instructions (a quick form neither faults nor ends anything).
//
// Each form ends with its own copy of the dispatch (labels as values, a GNU extension that GCC
// and Clang both take): one table lookup and one indirect jump per instruction, and the jump
// is predicted from the form it leaves rather than from one shared place.
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "script/ScriptCmdQuick.h"
#include "script/ScriptCmdTable.h"

using Vx::tScript;
using namespace scriptCmdQuick;

namespace {

// Every (group, command) with a quick form. The run's label table lists them in this order.
// clang-format off
#define SCRIPT_QUICK_FORMS(X)                                                                           \
    X(2, 0) X(2, 1) X(2, 2) X(2, 3) X(2, 4) X(2, 5) X(2, 6) X(2, 7) X(2, 8)                             \
    X(4, 1) X(4, 2) X(4, 3) X(4, 4) X(4, 5) X(4, 6) X(4, 9) X(4, 10) X(4, 11) X(4, 12) X(4, 13)         \
    X(4, 14) X(4, 15) X(4, 16) X(4, 17) X(4, 18) X(4, 19) X(4, 20) X(4, 21) X(4, 22) X(4, 23)           \
    X(4, 24) X(4, 25) X(4, 26) X(4, 27) X(4, 28) X(4, 29) X(4, 30)                                      \
    X(5, 1) X(5, 2) X(5, 3) X(5, 4) X(5, 5) X(5, 6) X(5, 7) X(5, 8) X(5, 9) X(5, 10) X(5, 11) X(5, 12)  \
    X(5, 13) X(5, 14) X(5, 15) X(5, 16) X(5, 17) X(5, 18) X(5, 19) X(5, 20) X(5, 21) X(5, 22) X(5, 23) \
    X(6, 1) X(6, 3) X(6, 5) X(6, 6) X(6, 9) X(6, 10) X(6, 11) X(6, 12)
// clang-format on

struct FORM_T {
    uint8_t mGroup;
    uint8_t mCommand;
};
#define SCRIPT_QUICK_FORM_ENTRY(g, c) FORM_T{g, c},
constexpr FORM_T kForms[] = {SCRIPT_QUICK_FORMS(SCRIPT_QUICK_FORM_ENTRY)};
#undef SCRIPT_QUICK_FORM_ENTRY
constexpr size_t kFormCount = std::size(kForms);

// The form number of each instruction, read with its group and command bytes as one 16-bit
// word (group in the low byte): one load, and no test of either byte on the way to the form.
// Form number 0 means none: the run hands the instruction back.
struct FORM_TABLE_T {
    uint8_t mForm[1u << 16];
};

constexpr uint32_t formKey(uint32_t group, uint32_t command) {
    return group | command << 8;
}

constexpr FORM_TABLE_T makeFormTable() {
    FORM_TABLE_T table{};
    for (size_t i = 0; i < kFormCount; ++i) {
        table.mForm[formKey(kForms[i].mGroup, kForms[i].mCommand)] = static_cast<uint8_t>(i + 1);
    }
    return table;
}
static_assert(kFormCount < 255, "form numbers are bytes");
static_assert(std::endian::native == std::endian::little, "the key reads the group as the low byte");

uint32_t formKeyAt(const uint8_t* ip) {
    uint16_t key;
    std::memcpy(&key, ip, sizeof(key));
    return key;
}

// Only a jump can bring the run back to an instruction it did, so only jumps are counted.
constexpr bool isJump(uint32_t group, uint32_t command) {
    return group == 2 || (group == 6 && command >= 9);
}

template <uint32_t kGroup, uint32_t kCommand>
[[gnu::always_inline]] inline bool quickForm(const tScript::cQuickView& view, uint64_t* record,
                                             const uint8_t*& p) {
    if constexpr (kGroup == 2) {
        return jumpQuick(view, record, p, kCommand);
    } else if constexpr (kGroup == 4) {
        return integerQuick(view, record, p, kCommand);
    } else if constexpr (kGroup == 5) {
        return floatQuick(view, record, p, kCommand);
    } else {
        static_assert(kGroup == 6);
        return addressQuick(view, record, p, kCommand);
    }
}

}  // namespace

const uint8_t* scriptCmd_quickRun(tScript* script, uint64_t* record, const uint8_t* ip) {
    if (script->hasFault()) return ip;
    const tScript::cQuickView view = script->getQuickView();
    uint64_t unused;
    uint64_t* resume = script->isThreadStep() ? &record[tScript::REG_RESUME] : &unused;
    uint32_t jumpsLeft = kScriptQuickRunJumps;

    // The forms' labels and their numbers in one object, whose address one register holds.
    struct DISPATCH_T {
        const void* mLabel[kFormCount + 1];
        FORM_TABLE_T mTable;
    };
#define SCRIPT_QUICK_LABEL(g, c) &&form_##g##_##c,
    static const DISPATCH_T kDispatch = {{&&leave, SCRIPT_QUICK_FORMS(SCRIPT_QUICK_LABEL)}, makeFormTable()};
#undef SCRIPT_QUICK_LABEL
#define SCRIPT_QUICK_JUMP() goto* kDispatch.mLabel[kDispatch.mTable.mForm[formKeyAt(ip)]]

    // Every quick form reads an operand: with less than two words left in the image the
    // instruction has none, and the interpreter's loop does it.
    if (!view.startsInImage(ip)) return ip;
    SCRIPT_QUICK_JUMP();

#define SCRIPT_QUICK_FORM(g, c)                           \
    form_##g##_##c : {                                    \
        const uint8_t* p = ip;                            \
        if (!quickForm<g, c>(view, record, p)) return ip; \
        ip = p;                                           \
        *resume = reinterpret_cast<uintptr_t>(ip);        \
        if constexpr (isJump(g, c)) {                     \
            if (--jumpsLeft == 0) return ip;              \
        }                                                 \
        if (!view.continuesInImage(ip)) return ip;        \
        SCRIPT_QUICK_JUMP();                              \
    }
    SCRIPT_QUICK_FORMS(SCRIPT_QUICK_FORM)
#undef SCRIPT_QUICK_FORM
#undef SCRIPT_QUICK_JUMP

leave:
    return ip;
}
