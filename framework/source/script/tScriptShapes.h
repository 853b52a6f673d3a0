#pragma once
// The shapes of tScript's decoded instructions: shared by the decoder (tScriptForms.cpp) and the
// loop that runs them (tScript.cpp) only.
//
// A decoded instruction is specialised when it is decoded on its operation and on the kind of
// each operand (a register, an immediate or a memory cell), and given the label of the loop's
// code for exactly that combination: while running, nothing tests an operand's kind.
#include <array>
#include <cstdint>

#include "script/tScript.h"

namespace Vx::scriptShape {

// Operand kinds a label is specialised on. A register of the thread and one of record 0 are
// both a Reg: the operand names its record by a base number (see Base). Mem is a cell at a
// register plus a displacement. Same (B only): the register or cell A is, read with it, as in
// A = A + X. Instructions with an indexed cell (rarer) run under the one label of their
// operation whose code tests each operand's kind (Any).
enum class Kind : uint8_t { Reg, Imm, Mem, Indexed, Same, Any };

// The runner's base pointers, indexed by an operand's base number.
enum Base : uint8_t {
    BASE_THREAD = 0,  // the running thread's record
    BASE_SHARED = 1,  // record 0
    BASE_COUNT
};

struct OPERAND_T {
    // Reg: the register's byte offset in the record named by mBase. Mem, Indexed: the base
    // register's, and Indexed the index register's.
    int16_t mCell;
    int16_t mIndexCell;
    uint8_t mBase;
    uint8_t mIndexBase;
    // Reg, Imm, Mem or Indexed, for the labels that test it.
    Kind mKind;
    uint8_t mPad;
    // Imm: the value as the command reads it. Mem: the displacement, sign-extended.
    uint64_t mValue;
};

// A decoded instruction: one cache line, as the slots of tScript's record list are.
struct alignas(64) SHAPED_T {
    OPERAND_T mOperand[3];
    // Jump: the offset from the image register (its condition is in its label).
    int32_t mJump;
};
static_assert(sizeof(SHAPED_T) == 64);

// Index entries: the record's slot above kSlotShift, the label in between, the instruction's
// length in bytes (whole words, at most 7) below: the next instruction's address is one mask
// and one add away from the entry. Label 0 is "not decoded yet" (so a zeroed index needs no
// filling) and label 1 "done by the handler". A near jump (see kNearJumpLabel) has no record:
// its field above kSlotShift holds the jump's offset in words instead.
constexpr uint32_t kLengthBits = 5;
constexpr uint32_t kLabelBits = 9;
constexpr uint32_t kSlotShift = kLengthBits + kLabelBits;
constexpr uint32_t kLengthMask = (1u << kLengthBits) - 1;
constexpr uint32_t kLabelMask = (1u << kLabelBits) - 1;
constexpr uint32_t kUndecodedLabel = 0;
constexpr uint32_t kHandlerLabel = 1;
constexpr uint32_t kHandlerEntry = kHandlerLabel << kLengthBits;
constexpr uint32_t kMaxSlots = 1u << (32 - kSlotShift);

constexpr uint32_t makeEntry(uint32_t slot, uint32_t label, uint32_t bytes) {
    return slot << kSlotShift | label << kLengthBits | bytes;
}

// Every label the loop has, in the order of its table after the two above: X(op, a, b, x)
// with the operand kinds of A, B and X (unused operands Reg). Moves and compares of unsigned
// values run as their signed forms: only their immediates differ, and those are extended when
// decoded. An immediate is never a target.
// clang-format off
#define VX_SHAPE_X(X, op, a, b) X(op, a, b, Reg) X(op, a, b, Imm) X(op, a, b, Mem)
#define VX_SHAPE_BX(X, op, a) \
    VX_SHAPE_X(X, op, a, Reg) VX_SHAPE_X(X, op, a, Imm) VX_SHAPE_X(X, op, a, Mem) VX_SHAPE_X(X, op, a, Same)
#define VX_SHAPE_ABX(X, op) VX_SHAPE_BX(X, op, Reg) VX_SHAPE_BX(X, op, Mem)
#define VX_SHAPE_B(X, op, a) X(op, a, Reg, Reg) X(op, a, Imm, Reg) X(op, a, Mem, Reg)
#define VX_SHAPE_TARGET_B(X, op) VX_SHAPE_B(X, op, Reg) VX_SHAPE_B(X, op, Mem)
#define VX_SHAPE_ANY_B(X, op) VX_SHAPE_B(X, op, Reg) VX_SHAPE_B(X, op, Imm) VX_SHAPE_B(X, op, Mem)
#define VX_SHAPE_TARGET(X, op) X(op, Reg, Reg, Reg) X(op, Mem, Reg, Reg)
#define VX_SHAPE_ANY(X, op) X(op, Reg, Reg, Reg) X(op, Imm, Reg, Reg) X(op, Mem, Reg, Reg)
#define VX_SHAPES(X)                                                                              \
    VX_SHAPE_TARGET_B(X, Move) VX_SHAPE_ABX(X, Add) VX_SHAPE_ABX(X, Subtract)                     \
    VX_SHAPE_ABX(X, Multiply) VX_SHAPE_ABX(X, ShiftLeft) VX_SHAPE_ABX(X, And) VX_SHAPE_ABX(X, Or) \
    VX_SHAPE_ABX(X, Xor) VX_SHAPE_ANY_B(X, Compare) VX_SHAPE_TARGET(X, Increment)                 \
    VX_SHAPE_TARGET(X, Decrement) VX_SHAPE_TARGET_B(X, FloatMove) VX_SHAPE_ABX(X, FloatAdd)       \
    VX_SHAPE_ABX(X, FloatSubtract) VX_SHAPE_ABX(X, FloatMultiply) VX_SHAPE_ANY_B(X, FloatCompare) \
    VX_SHAPE_ANY(X, Loop) VX_SHAPE_GENERIC(X)
#define VX_SHAPE_GENERIC(X)                                                                   \
    X(Move, Any, Any, Any) X(Add, Any, Any, Any) X(Subtract, Any, Any, Any)                   \
    X(Multiply, Any, Any, Any) X(ShiftLeft, Any, Any, Any) X(And, Any, Any, Any)              \
    X(Or, Any, Any, Any) X(Xor, Any, Any, Any) X(Compare, Any, Any, Any)                      \
    X(Increment, Any, Any, Any) X(Decrement, Any, Any, Any) X(FloatMove, Any, Any, Any)       \
    X(FloatAdd, Any, Any, Any) X(FloatSubtract, Any, Any, Any) X(FloatMultiply, Any, Any, Any) \
    X(FloatCompare, Any, Any, Any) X(Loop, Any, Any, Any)
// The jumps, one label per condition: X(condition).
#define VX_JUMP_SHAPES(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8)
// clang-format on

// The label of (op, a, b, x), or kHandlerLabel for a combination the loop has no code for.
constexpr uint32_t kOpCount = static_cast<uint32_t>(tScript::QuickOp::Loop) + 1;
constexpr uint32_t kKindCount = 6;
constexpr uint32_t shapeKey(tScript::QuickOp op, Kind a, Kind b, Kind x) {
    return ((static_cast<uint32_t>(op) * kKindCount + static_cast<uint32_t>(a)) * kKindCount +
            static_cast<uint32_t>(b)) *
               kKindCount +
           static_cast<uint32_t>(x);
}

inline constexpr auto kShapeLabels = [] {
    std::array<uint16_t, kOpCount * kKindCount * kKindCount * kKindCount> labels{};
    for (uint16_t& label : labels) label = kHandlerLabel;
    uint32_t next = kHandlerLabel + 1;
#define VX_SHAPE_NUMBER(op, a, b, x) \
    labels[shapeKey(tScript::QuickOp::op, Kind::a, Kind::b, Kind::x)] = static_cast<uint16_t>(next++);
    VX_SHAPES(VX_SHAPE_NUMBER)
#undef VX_SHAPE_NUMBER
    return labels;
}();

// The jumps' labels follow the others'.
inline constexpr uint32_t kJumpLabel = [] {
    uint32_t count = kHandlerLabel + 1;
#define VX_SHAPE_COUNT(op, a, b, x) ++count;
    VX_SHAPES(VX_SHAPE_COUNT)
#undef VX_SHAPE_COUNT
    return count;
}();
constexpr uint32_t kJumpConditions = 9;
// Near jumps follow: jumps whose offset from the image register is a whole number of words that
// fits the slot field. A taken one finds its target in its entry, one load less on the way to
// the next instruction than through a record.
inline constexpr uint32_t kNearJumpLabel = kJumpLabel + kJumpConditions;
inline constexpr uint32_t kLabelCount = kNearJumpLabel + kJumpConditions;
static_assert(kLabelCount <= kLabelMask + 1, "every label fits an index entry");

// Whether an entry of the label names a record in its slot field (one codeChanged frees).
constexpr bool hasRecord(uint32_t label) {
    return label > kHandlerLabel && label < kNearJumpLabel;
}
// Whether an entry of the label stands for a decoded instruction, with a record or without.
constexpr bool isDecoded(uint32_t label) {
    return label > kHandlerLabel && label < kLabelCount;
}

// The near jump entry of a jump of the condition, or 0 when the offset (bytes from the image
// register) is not one.
constexpr uint32_t nearJumpEntry(uint32_t condition, int32_t offset) {
    if (condition >= kJumpConditions || offset < 0 || (offset & 3) != 0 ||
        static_cast<uint32_t>(offset) / 4 >= kMaxSlots)
        return 0;
    return makeEntry(static_cast<uint32_t>(offset) / 4, kNearJumpLabel + condition, 8);
}

// The length in bytes of every instruction of a label specialised on (op, a, b, x), as the
// decoder lays its operands out: an A register shares the first word, an immediate or a cell
// takes a descriptor word and one more, and a further register a word; 0 for the labels that
// take any kind (their entry gives the length). The loop adds this constant rather than the
// entry's field, so the next instruction's address does not wait for the entry's load.
constexpr uint32_t shapeBytes(tScript::QuickOp op, Kind a, Kind b, Kind x) {
    using Op = tScript::QuickOp;
    if (a == Kind::Any || a == Kind::Indexed || b == Kind::Indexed || x == Kind::Indexed) return 0;
    const auto wide = [](Kind k) { return k == Kind::Imm || k == Kind::Mem; };
    switch (op) {
        case Op::Increment:
        case Op::Decrement:
        case Op::Loop:
            return wide(a) ? 8 : 4;
        case Op::Jump:
            return 8;
        case Op::Move:
        case Op::MoveUnsigned:
        case Op::Compare:
        case Op::CompareUnsigned:
        case Op::FloatMove:
        case Op::FloatCompare:
            break;
        case Op::None:
            return 0;
        default: {
            const Kind bk = b == Kind::Same ? a : b;
            return (wide(a) ? 8 : 0) + (wide(bk) ? 8 : 4) + (wide(x) ? 8 : 4);
        }
    }
    return (wide(a) ? 8 : 0) + (wide(b) ? 8 : 4);
}

// shapeBytes of every label (0 for the jumps, the handler and labels of any kind).
inline constexpr auto kLabelBytes = [] {
    std::array<uint8_t, kLabelCount> bytes{};
    uint32_t next = kHandlerLabel + 1;
#define VX_SHAPE_BYTES(op, a, b, x) \
    bytes[next++] = static_cast<uint8_t>(shapeBytes(tScript::QuickOp::op, Kind::a, Kind::b, Kind::x));
    VX_SHAPES(VX_SHAPE_BYTES)
#undef VX_SHAPE_BYTES
    return bytes;
}();

// condition: a jump's (0-8; others give kHandlerLabel).
constexpr uint32_t shapeLabel(tScript::QuickOp op, Kind a, Kind b, Kind x, uint32_t condition = 0) {
    using Op = tScript::QuickOp;
    if (op == Op::Jump) return condition < kJumpConditions ? kJumpLabel + condition : kHandlerLabel;
    if (op == Op::MoveUnsigned) op = Op::Move;
    if (op == Op::CompareUnsigned) op = Op::Compare;
    if (a == Kind::Indexed || b == Kind::Indexed || x == Kind::Indexed) return kShapeLabels[shapeKey(op, Kind::Any, Kind::Any, Kind::Any)];
    return kShapeLabels[shapeKey(op, a, b, x)];
}

}  // namespace Vx::scriptShape
