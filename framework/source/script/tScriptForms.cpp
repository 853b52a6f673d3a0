// The decoded instructions of tScript: the table of commands the interpreter does itself, the
// decoder that turns an instruction of the image into its record, and the dropping of records
// whose bytes changed. The loop that runs the records is in tScript.cpp.
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "script/tScript.h"
#include "script/tScriptShapes.h"

namespace Vx {

namespace {

// By group byte | command byte << 8: the operation in the low byte, the jump condition above.
// Written at start-up only, read when scripts decode.
std::array<uint16_t, 1u << 16>& quickCommands() {
    static std::array<uint16_t, 1u << 16> table{};
    return table;
}

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

uint32_t loadWord(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

using ReadAs = tScript::ReadAs;
using QuickOp = tScript::QuickOp;

// How an operation's operands are laid out and read: the pair readers' A and B and further
// operands (up to three in all), one operand as getRegister reads it, or the inline offset.
struct LAYOUT_T {
    enum Kind : uint8_t { None, Operands, One, Inline } mKind;
    uint8_t mCount;
    ReadAs mAs[3];
};

constexpr LAYOUT_T layoutOf(QuickOp op) {
    constexpr auto S = ReadAs::Signed, U = ReadAs::Unsigned, F = ReadAs::Float;
    constexpr auto ST = ReadAs::SignedTarget, UT = ReadAs::UnsignedTarget;
    switch (op) {
        case QuickOp::Move:
            return {LAYOUT_T::Operands, 2, {UT, S, S}};
        case QuickOp::MoveUnsigned:
            return {LAYOUT_T::Operands, 2, {UT, U, U}};
        case QuickOp::Add:
        case QuickOp::Subtract:
        case QuickOp::Multiply:
        case QuickOp::ShiftLeft:
        case QuickOp::And:
        case QuickOp::Or:
        case QuickOp::Xor:
            return {LAYOUT_T::Operands, 3, {UT, S, S}};
        case QuickOp::Compare:
            return {LAYOUT_T::Operands, 2, {S, S, S}};
        case QuickOp::CompareUnsigned:
            return {LAYOUT_T::Operands, 2, {U, U, U}};
        case QuickOp::Increment:
        case QuickOp::Decrement:
            return {LAYOUT_T::One, 1, {ST, ST, ST}};
        case QuickOp::FloatMove:
            return {LAYOUT_T::Operands, 2, {UT, F, F}};
        case QuickOp::FloatAdd:
        case QuickOp::FloatSubtract:
        case QuickOp::FloatMultiply:
            return {LAYOUT_T::Operands, 3, {UT, F, F}};
        case QuickOp::FloatCompare:
            return {LAYOUT_T::Operands, 2, {F, F, F}};
        case QuickOp::Jump:
            return {LAYOUT_T::Inline, 0, {U, U, U}};
        case QuickOp::Loop:
            return {LAYOUT_T::One, 1, {U, U, U}};
        case QuickOp::None:
            break;
    }
    return {LAYOUT_T::None, 0, {U, U, U}};
}

// The most bytes the decoder reads from an instruction's start (three operands of two words).
constexpr size_t kMaxFormBytes = 24;

}  // namespace

void tScript::setQuickCommand(uint8_t group, uint8_t command, QuickOp op, uint8_t condition) {
    quickCommands()[group | uint32_t{command} << 8] =
        static_cast<uint16_t>(static_cast<uint32_t>(op) | uint32_t{condition} << 8);
}

tScript::QuickOp tScript::getQuickCommand(uint8_t group, uint8_t command) {
    return static_cast<QuickOp>(quickCommands()[group | uint32_t{command} << 8] & 0xFFu);
}

// The operand whose descriptor is desc at the word p, moving p and giving the next descriptor
// as the readers' fast path does (tScript::quickOperandIn); false for what that path refuses
// whatever the registers hold: a register number past 46, an immediate stored into, a word
// past the image.
bool tScript::decodeOperand(uint8_t desc, const uint8_t*& p, bool advance, ReadAs as, QUICK_OPERAND_T& out,
                            uint8_t& next) const {
    const bool target =
        as == ReadAs::UnsignedTarget || as == ReadAs::SignedTarget || as == ReadAs::FloatTarget;
    if (!isInImage(addressOf(p), 4)) return false;
    out = QUICK_OPERAND_T{};
    if (desc <= kLastRegister) {
        const bool own = desc < kSharedRegisterBase;
        out.mKind = own ? QuickKind::Own : QuickKind::Shared;
        out.mRegister = static_cast<uint8_t>(own ? desc : desc - kSharedRegisterBase);
        next = p[3];
        if (advance) p += 4;
        return true;
    }
    if (!isInImage(addressOf(p + 4), 4)) return false;
    const uint32_t ext = loadWord(p + 4);
    if (desc >= 0x40) {
        const uint32_t base = desc & 0x3Fu;
        if (base > kLastRegister) return false;
        out.mRegister = static_cast<uint8_t>(base);
        if (desc & 0x40) {
            out.mKind = QuickKind::Memory;
            out.mDisplacement = static_cast<int32_t>(ext);
        } else {
            const uint32_t index = ext & 0xFFFFu;
            if (index > kLastRegister) return false;
            out.mKind = QuickKind::MemoryIndexed;
            out.mIndex = static_cast<uint8_t>(index);
            out.mDisplacement = static_cast<int16_t>(ext >> 16);
        }
    } else {
        if (target) return false;
        out.mKind = QuickKind::Immediate;
        switch (as) {
            case ReadAs::Float:
                out.mImmediate = std::bit_cast<uint64_t>(double{std::bit_cast<float>(ext)});
                break;
            case ReadAs::Signed:
                out.mImmediate = static_cast<uint64_t>(int64_t{static_cast<int32_t>(ext)});
                break;
            default:
                out.mImmediate = ext;
                break;
        }
    }
    p += 8;
    next = isInImage(addressOf(p), 4) ? p[0] : 0;
    return true;
}

uint32_t tScript::decodeForm(const uint8_t* ip) {
    using namespace scriptShape;
    const size_t word = static_cast<size_t>(ip - mpImage) / 4;
    const uint16_t declared = quickCommands()[ip[0] | uint32_t{ip[1]} << 8];
    QUICK_FORM_T form{};
    form.mOp = static_cast<QuickOp>(declared & 0xFFu);
    form.mCondition = static_cast<uint8_t>(declared >> 8);
    const LAYOUT_T layout = layoutOf(form.mOp);
    const uint8_t* p = ip;
    bool ok = false;
    uint8_t d = 0;
    switch (layout.mKind) {
        case LAYOUT_T::None:
            break;
        case LAYOUT_T::Inline:
            ok = form.mCondition <= 8 && isInImage(addressOf(ip + 4), 4);
            if (ok) form.mJump = static_cast<int32_t>(loadWord(ip + 4));
            p = ip + 8;
            break;
        case LAYOUT_T::One:
            ok = decodeOperand(ip[3], p, true, layout.mAs[0], form.mOperand[0], d);
            break;
        case LAYOUT_T::Operands:
            d = ip[2];
            ok = decodeOperand(d, p, false, layout.mAs[0], form.mOperand[0], d) &&
                 decodeOperand(d, p, true, layout.mAs[1], form.mOperand[1], d);
            if (ok && layout.mCount == 3) {
                ok = isInImage(addressOf(p), 4) &&
                     decodeOperand(p[3], p, true, layout.mAs[2], form.mOperand[2], d);
            }
            break;
    }

    // The operands as the label for their kinds reads them.
    SHAPED_T shaped{};
    Kind kinds[3] = {Kind::Reg, Kind::Reg, Kind::Reg};
    const auto registerCell = [](uint32_t number, int16_t& cell, uint8_t& base) {
        const bool own = number < kSharedRegisterBase;
        base = own ? BASE_THREAD : BASE_SHARED;
        cell = static_cast<int16_t>((own ? number : number - kSharedRegisterBase) * 8);
    };
    const uint32_t used = layout.mKind == LAYOUT_T::Inline ? 0 : layout.mCount;
    for (uint32_t i = 0; ok && i < used; ++i) {
        const QUICK_OPERAND_T& in = form.mOperand[i];
        OPERAND_T& out = shaped.mOperand[i];
        switch (in.mKind) {
            case QuickKind::Own:
                registerCell(in.mRegister, out.mCell, out.mBase);
                break;
            case QuickKind::Shared:
                registerCell(in.mRegister + kSharedRegisterBase, out.mCell, out.mBase);
                break;
            case QuickKind::Immediate:
                kinds[i] = Kind::Imm;
                out.mValue = in.mImmediate;
                break;
            case QuickKind::Memory:
            case QuickKind::MemoryIndexed:
                kinds[i] = Kind::Mem;
                registerCell(in.mRegister, out.mCell, out.mBase);
                if (in.mKind == QuickKind::MemoryIndexed) {
                    kinds[i] = Kind::Indexed;
                    registerCell(in.mIndex, out.mIndexCell, out.mIndexBase);
                }
                out.mValue = static_cast<uint64_t>(int64_t{in.mDisplacement});
                break;
        }
        out.mKind = kinds[i];
    }
    // B read from where A is: its kind says so, and its own (for the labels that test it) stays.
    const auto same = [](const OPERAND_T& a, const OPERAND_T& b, Kind kind) {
        return (kind == Kind::Reg || kind == Kind::Mem) && a.mKind == kind && b.mKind == kind &&
               a.mBase == b.mBase && a.mCell == b.mCell && (kind == Kind::Reg || a.mValue == b.mValue);
    };
    if (ok && layout.mKind == LAYOUT_T::Operands && layout.mCount == 3 &&
        same(shaped.mOperand[0], shaped.mOperand[1], kinds[1])) {
        kinds[1] = Kind::Same;
    }
    shaped.mJump = form.mJump;
    uint32_t label = ok ? shapeLabel(form.mOp, kinds[0], kinds[1], kinds[2], form.mCondition) : kHandlerLabel;
    // The loop steps over the label's own length: one that disagrees with these words (none
    // should) leaves the instruction to its handler.
    const uint32_t bytes = static_cast<uint32_t>(p - ip);
    if (label < kJumpLabel && kLabelBytes[label] != 0 && kLabelBytes[label] != bytes) label = kHandlerLabel;
    if (label >= kJumpLabel && label < kNearJumpLabel) {
        if (const uint32_t near = nearJumpEntry(label - kJumpLabel, form.mJump)) {
            mpFormIndex[word] = near;
            return near;
        }
    }

    // (A slot number that would not fit the entry: the handler does the rest.)
    if (label == kHandlerLabel || (mFreeForms.empty() && mForms.size() >= kMaxSlots)) {
        mpFormIndex[word] = kHandlerEntry;
        return kHandlerEntry;
    }
    uint32_t slot;
    if (!mFreeForms.empty()) {
        slot = mFreeForms.back();
        mFreeForms.pop_back();
    } else {
        slot = static_cast<uint32_t>(mForms.size());
        mForms.emplace_back();
    }
    // The list's slots are the storage of the shaped records (same size and alignment); the
    // loop reads them only as such.
    static_assert(sizeof(SHAPED_T) == sizeof(QUICK_FORM_T) && alignof(SHAPED_T) == alignof(QUICK_FORM_T));
    new (&mForms[slot]) SHAPED_T(shaped);
    const uint32_t entry = makeEntry(slot, label, bytes);
    mpFormIndex[word] = entry;
    return entry;
}

void tScript::codeChanged(const void* at, size_t bytes) {
    using namespace scriptShape;
    std::lock_guard<std::recursive_mutex> lock(mRunLock);
    if (!mpFormIndex || bytes == 0) return;
    const uint64_t begin = addressOf(at);
    const uint64_t end = begin + bytes < begin ? UINT64_MAX : begin + bytes;
    const uint64_t imageEnd = mImageBase + mImageSize;
    if (end <= mImageBase || begin >= imageEnd) return;
    // Every instruction starting less than the longest record before the first changed byte
    // may have read it; their records (and decisions for the handler) go.
    const uint64_t from = begin > mImageBase + kMaxFormBytes ? begin - kMaxFormBytes + 1 - mImageBase : 0;
    const uint64_t to = (end < imageEnd ? end : imageEnd) - mImageBase;
    const size_t words = mImageSize / 4;
    for (size_t w = static_cast<size_t>(from / 4); w < words && w * 4 < to; ++w) {
        const uint32_t entry = mpFormIndex[w];
        if (hasRecord((entry >> kLengthBits) & kLabelMask)) mFreeForms.push_back(entry >> kSlotShift);
        mpFormIndex[w] = 0;
    }
}

size_t tScript::getDecodedCount() {
    using namespace scriptShape;
    std::lock_guard<std::recursive_mutex> lock(mRunLock);
    if (!mpFormIndex) return 0;
    // Near jumps have no record: the index is what knows every decoded instruction.
    size_t count = 0;
    for (size_t w = 0; w < mImageSize / 4; ++w)
        count += isDecoded((mpFormIndex[w] >> kLengthBits) & kLabelMask) ? 1 : 0;
    return count;
}

void tScript::freeForms() {
    std::free(mpFormIndex);
    mpFormIndex = nullptr;
    std::vector<QUICK_FORM_T>().swap(mForms);
    std::vector<uint32_t>().swap(mFreeForms);
}

}  // namespace Vx
