#include "script/tScript.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

#include "script/tScriptShapes.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Bytes of script memory of every script set up and not yet terminated.
std::atomic<uint64_t> gLiveMemoryBytes{0};

// The command-group table. Written on the main thread before any script runs.
std::vector<ScriptCommandGroup>& commandGroups() {
    static std::vector<ScriptCommandGroup> groups;
    return groups;
}

// A group number with no handler: dispatching it again would never end, so the run stops
// here for this frame with the thread still on the instruction.
void unknownGroup(tScript* script, uint64_t*, const uint8_t*& ip, uint8_t) {
    script->errorCommand();
    ip = nullptr;
}

// What the interpreter dispatches through: a row for every value of the group byte and in it
// a slot for every value of the command byte, so that no number needs a range or null test.
// A group's row holds its per-command entries where it has them, its handler everywhere
// otherwise. Mirrors commandGroups().
constexpr size_t kDispatchSlots = 256;
using DispatchRow = std::array<ScriptCommandGroup, kDispatchSlots>;

constexpr DispatchRow filledRow(ScriptCommandGroup handler) {
    DispatchRow row{};
    for (ScriptCommandGroup& slot : row) slot = handler;
    return row;
}

constinit const DispatchRow gUnknownRow = filledRow(unknownGroup);

constexpr std::array<const ScriptCommandGroup*, kDispatchSlots> unknownRows() {
    std::array<const ScriptCommandGroup*, kDispatchSlots> rows{};
    for (const ScriptCommandGroup*& row : rows) row = gUnknownRow.data();
    return rows;
}

constinit std::array<const ScriptCommandGroup*, kDispatchSlots> gDispatch = unknownRows();

// The rows of the groups registered without entries (a deque: rows never move). Never
// destroyed: the table outlives every script.
std::deque<DispatchRow>& handlerRows() {
    static auto* rows = new std::deque<DispatchRow>;
    return *rows;
}

// Guards every parent and children link. Never held while another lock is taken.
std::mutex& familyMutex() {
    static std::mutex mutex;
    return mutex;
}

uint32_t loadU32(const uint8_t* at) {
    uint32_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

uint16_t loadU16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace

tScript::tScript(void* endSlot, tScript* parent)
    : mFixedDelta(std::numeric_limits<float>::quiet_NaN()), mpParent(parent), mpEndSlot(endSlot) {}

tScript::~tScript() {
    // A child's handle may have been handed to its parent.
    unregisterObject(this);
    std::lock_guard<std::recursive_mutex> lock(mRunLock);
    ++mLockCount;
    finishTerminate();
    --mLockCount;
}

void tScript::addEntry(ENTRY_T* entry, void* object, const std::string& name, uint8_t index) {
    if (!entry) return;
    entry->mpObject = object;
    entry->mKey = hashString(name) + index;
}

// --- Set-up -----------------------------------------------------------------------

bool tScript::setup(const uint8_t* image, size_t imageSize, uint32_t offset, const std::string& name) {
    mName = name;
    if (mpRecords) {
        VX_ERROR("tScript::setup: %s is already set up", name.c_str());
        return false;
    }
    // The header and at least one instruction word must lie inside the image.
    if (!image || offset % 4 != 0 || uint64_t{offset} + kHeaderBytes + 4 > imageSize) {
        VX_ERROR("tScript::setup: header outside the image (%s, offset %u, size %zu)", name.c_str(), offset,
                 imageSize);
        return false;
    }
    const uint8_t* header = image + offset;
    const uint32_t threads = loadU32(header);
    const uint16_t shared = loadU16(header + 4);
    const uint16_t local = loadU16(header + 8);
    // The record count is held in 16 bits: more threads would wrap it.
    const uint64_t memoryUnits =
        uint64_t{local} * threads + (uint64_t{threads} + 1) * (kRecordBytes / 4) + shared;
    const uint64_t bytes = memoryUnits * 4 + (uint64_t{threads} + 1) * 4;
    if (threads > 0xFFFEu || bytes > kMaxMemoryBytes) {
        VX_ERROR("tScript::setup: header counts do not fit (%s, threads %u, shared %u, local %u)",
                 name.c_str(), threads, shared, local);
        return false;
    }
    if (gLiveMemoryBytes.fetch_add(bytes) + bytes > kMaxLiveMemoryBytes) {
        gLiveMemoryBytes.fetch_sub(bytes);
        VX_ERROR("tScript::setup: scripts already hold too much memory (%s, %llu bytes more)", name.c_str(),
                 static_cast<unsigned long long>(bytes));
        return false;
    }

    mRecordCount = static_cast<uint16_t>(threads + 1);
    mSharedSize = shared;
    mLocalSize = local;
    mMemorySize = static_cast<uint32_t>(memoryUnits);

    // Zeroed as a whole: records, shared area, local areas and flag words. calloc takes
    // large blocks as fresh zero pages from the system, so a header asking for many
    // megabytes costs only what the script really touches.
    const size_t words = static_cast<size_t>((bytes + 7) / 8);
    mpRecords = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
    if (!mpRecords) {
        gLiveMemoryBytes.fetch_sub(bytes);
        VX_ERROR("tScript::setup: out of memory (%s, %llu bytes)", name.c_str(),
                 static_cast<unsigned long long>(bytes));
        return false;
    }
    uint8_t* block = reinterpret_cast<uint8_t*>(mpRecords);
    mpVariablesStart = block + size_t{mRecordCount} * kRecordBytes;
    mpLocalsStart = mpVariablesStart + size_t{shared} * 4;
    mpVariablesEnd = mpLocalsStart + size_t{threads} * local * 4;
    mpMemoryEnd = mpVariablesEnd + size_t{mRecordCount} * 4;
    mpImage = image;
    mImageSize = imageSize;
    // Calloc again: the index of a large image costs only the pages its code touches. Without
    // it every instruction goes to its handler.
    // One entry more than the image has whole words: the place just behind the last one (where a
    // decoded instruction at the end leads) goes to the handler, which stops there.
    mpFormIndex = static_cast<uint32_t*>(std::calloc(imageSize / 4 + 1, sizeof(uint32_t)));
    if (mpFormIndex) mpFormIndex[imageSize / 4] = scriptShape::kHandlerEntry;
    mImageBase = addressOf(image);
    mImageWordLimit = imageSize - 4;
    for (size_t k = 1; k < kSpanCount; ++k) {
        const size_t bytes = k * 8;
        mImageSpans[k] = imageSize >= bytes ? imageSize - bytes + 1 : 0;
    }
    mBlockBase = addressOf(block);
    mBlockCellLimit = static_cast<uint64_t>(mpMemoryEnd - block) - 8;
    const uint64_t variablesBytes = static_cast<uint64_t>(mpVariablesEnd - mpVariablesStart);
    mVariablesBase = addressOf(mpVariablesStart);
    mVariablesCellCount = variablesBytes >= 8 ? variablesBytes - 7 : 0;

    for (uint32_t i = 1; i < mRecordCount; ++i) {
        uint64_t* record = getRecord(i);
        record[REG_STACK] = getStackTop(i);
        record[REG_FLAG_WORD] = addressOf(getFlagWord(i));
    }
    uint64_t* control = getRecord(0);
    control[SREG_RECORDS] = addressOf(mpRecords);
    control[SREG_SHARED] = addressOf(mpVariablesStart);
    control[SREG_LOCALS] = addressOf(mpLocalsStart);
    control[SREG_IMAGE] = addressOf(mpImage);
    if (mRecordCount > 1) getRecord(1)[REG_RESUME] = addressOf(header + kHeaderBytes);
    return true;
}

uint64_t tScript::getStackTop(uint32_t k) const {
    return addressOf(mpLocalsStart + size_t{mRecordCount - k} * mLocalSize * 4);
}

uint32_t* tScript::getFlagWord(uint32_t k) const {
    return reinterpret_cast<uint32_t*>(mpVariablesEnd) + k;
}

// --- Interpreter step ---------------------------------------------------------------

void tScript::lockRun() {
    mRunLock.lock();
    ++mLockCount;
}

void tScript::unlockRun() {
    --mLockCount;
    mRunLock.unlock();
}

void tScript::afterRun() {
    // A terminate from another thread that found the script running left this flag.
    if (mbTerminatePending.load()) terminate();
}

struct tScript::cRunScope {
    explicit cRunScope(tScript* script) : mpScript(script) {
        mpScript->lockRun();
        ++mpScript->mRunDepth;
    }
    ~cRunScope() {
        --mpScript->mRunDepth;
        if (mpScript->mRunDepth == 0 && mpScript->mbTerminatePending.exchange(false)) {
            mpScript->finishTerminate();
        }
        mpScript->unlockRun();
        mpScript->afterRun();
    }
    tScript* mpScript;
};

void tScript::run(uint64_t* record, const uint8_t* ip, bool threadStep) {
    mbFault = false;
    // A message handler may run inside a thread's step (a handler that sends a message).
    const bool outerThreadStep = mbThreadStep;
    mbThreadStep = threadStep;
    if (threadStep) {
        runLoop<true>(record, ip);
    } else {
        runLoop<false>(record, ip);
    }
    mbThreadStep = outerThreadStep;
}

namespace {

// Whether the flag meets a jump's condition (see tScript::QuickOp::Jump), the condition known
// when compiling: one comparison.
template <uint32_t kCondition>
[[gnu::always_inline]] inline bool conditionHolds(int64_t flag) {
    static_assert(kCondition <= 8);
    switch (kCondition) {
        case 0: return true;
        case 1: return flag == 0;
        case 2: return flag != 0;
        case 3: return flag > 0;
        case 4:
        case 8: return flag >= 0;
        case 5:
        case 7: return flag < 0;
        default: return flag <= 0;
    }
}

void storeCell(uint64_t address, uint64_t value) {
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &value, sizeof(value));
}

double asDouble(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// The run's fixed values, held in registers by the loop: the decoded instructions store only
// into the script's cells, which the compiler cannot tell from members read through this.
struct RUN_STATE_T {
    // Every this many jumps and loops one goes to its handler (tScript::kQuickJumps).
    static constexpr uint32_t kJumpPeriod = 16;
    // Indexed by an operand's base number (scriptShape::Base); an array of the loop's.
    const uint8_t* const* mpBases;
    uint64_t* mpRecord;
    const uint64_t* mpShared;
    uint64_t mVariablesBase;
    uint64_t mVariablesCellCount;
    uint64_t mImageBase;
    uint64_t mImageWordCount;  // the last whole word's number
    uint32_t mJumpsLeft;
};

using scriptShape::Kind;
using scriptShape::OPERAND_T;
using scriptShape::SHAPED_T;

uint64_t loadCell(const void* at) {
    uint64_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// The value of a decoded operand of kind k and, for a register or cell, its address; false when
// a memory cell lies outside the variables (the handler then refuses or reaches it as it must).
template <Kind k, class State>
[[gnu::always_inline]] inline bool fetchShaped(const OPERAND_T& o, const State& s, uint64_t& value,
                                               uint64_t& address) {
    if constexpr (k == Kind::Reg) {
        const uint8_t* cell = s.mpBases[o.mBase] + o.mCell;
        value = loadCell(cell);
        address = addressOf(cell);
        return true;
    } else if constexpr (k == Kind::Imm) {
        value = o.mValue;
        address = 0;  // never a target: those refuse immediates when decoded
        return true;
    } else if constexpr (k == Kind::Mem || k == Kind::Indexed) {
        uint64_t target = loadCell(s.mpBases[o.mBase] + o.mCell) + o.mValue;
        if constexpr (k == Kind::Indexed) target += loadCell(s.mpBases[o.mIndexBase] + o.mIndexCell);
        if (target - s.mVariablesBase >= s.mVariablesCellCount) return false;
        value = loadCell(reinterpret_cast<const void*>(static_cast<uintptr_t>(target)));
        address = target;
        return true;
    } else {
        static_assert(k == Kind::Any);
        switch (o.mKind) {
            case Kind::Reg:
                return fetchShaped<Kind::Reg>(o, s, value, address);
            case Kind::Imm:
                return fetchShaped<Kind::Imm>(o, s, value, address);
            case Kind::Mem:
                return fetchShaped<Kind::Mem>(o, s, value, address);
            default:
                return fetchShaped<Kind::Indexed>(o, s, value, address);
        }
    }
}

// A jump target taken from the image register: null unless a whole word of the image on the
// word grid (one test for both: an offset off the grid rotates its low bits to the top).
template <class State>
[[gnu::always_inline]] inline const uint8_t* imageTarget(const State& s, uint64_t offset) {
    const uint64_t target = s.mpShared[tScript::SREG_IMAGE] + offset;
    if (std::rotr(target - s.mImageBase, 2) > s.mImageWordCount) return nullptr;
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(target));
}

// Does a decoded instruction of operation kOp with operands of kinds kA, kB, kX: the next
// instruction, or null having changed nothing when the handler must do it. Every address a
// decoded operand gives is a whole cell of the script's block (a register or a variable), so
// the stores need no test.
template <tScript::QuickOp kOp, Kind kA, Kind kB, Kind kX, uint32_t kCondition = 0, class State>
[[gnu::always_inline]] inline const uint8_t* runShaped(const SHAPED_T& form, State& s, const uint8_t* ip,
                                                       const uint8_t* next) {
    using Op = tScript::QuickOp;
    uint64_t a, b, x, addressA, addressB, addressX;
    const OPERAND_T* o = form.mOperand;
    uint64_t* record = s.mpRecord;
    // Every operand is fetched before anything is stored: a refused one leaves all as it was.
#define VX_FETCH2()                                                 \
    if (!fetchShaped<kA>(o[0], s, a, addressA)) return nullptr; \
    if constexpr (kB == Kind::Same) {                               \
        b = a;                                                      \
    } else if (!fetchShaped<kB>(o[1], s, b, addressB)) {            \
        return nullptr;                                             \
    }
#define VX_FETCH3() \
    VX_FETCH2();    \
    if (!fetchShaped<kX>(o[2], s, x, addressX)) return nullptr
#define VX_RESULT(r)                          \
    {                                         \
        const uint64_t result = (r);          \
        storeCell(addressA, result);          \
        record[tScript::REG_FLAG] = result;   \
        return next;                          \
    }
#define VX_FLOAT_RESULT(r)                                   \
    storeCell(addressA, std::bit_cast<uint64_t>(double{r})); \
    return next
    if constexpr (kOp == Op::Move) {
        VX_FETCH2();
        VX_RESULT(b);
    } else if constexpr (kOp == Op::Add) {
        VX_FETCH3();
        VX_RESULT(b + x);
    } else if constexpr (kOp == Op::Subtract) {
        VX_FETCH3();
        VX_RESULT(b - x);
    } else if constexpr (kOp == Op::Multiply) {
        VX_FETCH3();
        VX_RESULT(b * x);
    } else if constexpr (kOp == Op::ShiftLeft) {
        VX_FETCH3();
        VX_RESULT(b << (x & 63u));
    } else if constexpr (kOp == Op::And) {
        VX_FETCH3();
        VX_RESULT(b & x);
    } else if constexpr (kOp == Op::Or) {
        VX_FETCH3();
        VX_RESULT(b | x);
    } else if constexpr (kOp == Op::Xor) {
        VX_FETCH3();
        VX_RESULT(b ^ x);
    } else if constexpr (kOp == Op::Compare) {
        VX_FETCH2();
        record[tScript::REG_FLAG] = a - b;
        return next;
    } else if constexpr (kOp == Op::Increment) {
        if (!fetchShaped<kA>(o[0], s, a, addressA)) return nullptr;
        VX_RESULT(a + 1);
    } else if constexpr (kOp == Op::Decrement) {
        if (!fetchShaped<kA>(o[0], s, a, addressA)) return nullptr;
        VX_RESULT(a - 1);
    } else if constexpr (kOp == Op::FloatMove) {
        VX_FETCH2();
        storeCell(addressA, b);
        return next;
    } else if constexpr (kOp == Op::FloatAdd) {
        VX_FETCH3();
        VX_FLOAT_RESULT(asDouble(b) + asDouble(x));
    } else if constexpr (kOp == Op::FloatSubtract) {
        VX_FETCH3();
        VX_FLOAT_RESULT(asDouble(b) - asDouble(x));
    } else if constexpr (kOp == Op::FloatMultiply) {
        VX_FETCH3();
        VX_FLOAT_RESULT(asDouble(b) * asDouble(x));
    } else if constexpr (kOp == Op::FloatCompare) {
        VX_FETCH2();
        const double da = asDouble(a), db = asDouble(b);
        record[tScript::REG_FLAG] = da - db > 0.00001 ? 1 : (db - da > 0.00001 ? UINT64_MAX : 0);
        return next;
    } else if constexpr (kOp == Op::Jump) {
        if (--s.mJumpsLeft == 0) {
            s.mJumpsLeft = State::kJumpPeriod;
            return nullptr;
        }
        if (!conditionHolds<kCondition>(static_cast<int64_t>(record[tScript::REG_FLAG]))) return ip + 8;
        return imageTarget(s, static_cast<uint64_t>(int64_t{form.mJump}));
    } else if constexpr (kOp == Op::Loop) {
        if (--s.mJumpsLeft == 0) {
            s.mJumpsLeft = State::kJumpPeriod;
            return nullptr;
        }
        if (!fetchShaped<kA>(o[0], s, a, addressA)) return nullptr;
        const auto c = static_cast<int64_t>(record[tScript::REG_LOOP]);
        if (c == 1) {
            record[tScript::REG_LOOP] = 0;
            return next;
        }
        const uint8_t* target = imageTarget(s, a);
        if (!target) return nullptr;
        if (c >= 0) record[tScript::REG_LOOP] = static_cast<uint64_t>(c) - 1;
        return target;
    } else {
        static_assert(kOp == Op::Move, "an operation without code");
        return nullptr;
    }
#undef VX_FETCH2
#undef VX_FETCH3
#undef VX_RESULT
#undef VX_FLOAT_RESULT
}

// A near jump (scriptShape::kNearJumpLabel): as runShaped's jump, its offset in words taken
// from its index entry.
template <uint32_t kCondition, class State>
[[gnu::always_inline]] inline const uint8_t* runNearJump(State& s, const uint8_t* ip, uint32_t entry) {
    if (--s.mJumpsLeft == 0) {
        s.mJumpsLeft = State::kJumpPeriod;
        return nullptr;
    }
    if (!conditionHolds<kCondition>(static_cast<int64_t>(s.mpRecord[tScript::REG_FLAG]))) return ip + 8;
    return imageTarget(s, uint64_t{entry >> scriptShape::kSlotShift} << 2);
}

}  // namespace

// Decoded instructions run one after the other, each shape ending with its own copy of the
// dispatch (labels as values, a GNU extension that GCC and Clang both take): the indirect jump
// is then predicted from the shape it leaves rather than from one shared place. The label comes
// from the image word's index entry alone, the record only in the label's code. Whatever a
// decoded instruction declines, and every instruction without a record, goes to its handler.
template <bool kThreadStep>
void tScript::runLoop(uint64_t* record, const uint8_t* ip) {
    using namespace scriptShape;
#define VX_SHAPE_LABEL(op, a, b, x) &&shape_##op##_##a##_##b##_##x,
#define VX_JUMP_LABEL(c) &&jump_##c,
#define VX_NEAR_JUMP_LABEL(c) &&near_jump_##c,
    static const void* const kLabels[] = {&&undecoded, &&handler, VX_SHAPES(VX_SHAPE_LABEL)
                                              VX_JUMP_SHAPES(VX_JUMP_LABEL) VX_JUMP_SHAPES(VX_NEAR_JUMP_LABEL)};
#undef VX_SHAPE_LABEL
#undef VX_JUMP_LABEL
#undef VX_NEAR_JUMP_LABEL
    static_assert(std::size(kLabels) == kLabelCount);
    static const uint32_t kNoIndex = kHandlerEntry;

    static_assert(RUN_STATE_T::kJumpPeriod == kQuickJumps);
    const uint8_t* bases[BASE_COUNT] = {};
    bases[BASE_THREAD] = reinterpret_cast<const uint8_t*>(record);
    RUN_STATE_T s;
    s.mpBases = bases;
    s.mpRecord = record;
    s.mJumpsLeft = kQuickJumps;
    // Without an index (its allocation failed) every instruction goes to its handler.
    const uint32_t* index = &kNoIndex;
    // The index entry of the word at ip is at ip + indexShift: one entry of 4 bytes per word.
    uint64_t indexShift = 0;
    const SHAPED_T* forms = nullptr;
    uint32_t entry = 0;
    // Read again after each handler: it may have terminated the script or reached its members.
    const auto reload = [&]() __attribute__((always_inline)) {
        s.mpShared = mpRecords;
        bases[BASE_SHARED] = reinterpret_cast<const uint8_t*>(mpRecords);
        s.mVariablesBase = mVariablesBase;
        s.mVariablesCellCount = mVariablesCellCount;
        s.mImageBase = mImageBase;
        s.mImageWordCount = mpFormIndex ? mImageWordLimit >> 2 : 0;
        index = mpFormIndex ? mpFormIndex : &kNoIndex;
        indexShift = addressOf(index) - mImageBase;
        forms = std::launder(reinterpret_cast<const SHAPED_T*>(mForms.data()));
    };
    reload();

    // After a handler, or from where the run starts: any pointer, tested.
#define VX_DISPATCH_CHECKED()                                                            \
    {                                                                                    \
        const uint64_t word = std::rotr(addressOf(ip) - s.mImageBase, 2);                \
        if (word > s.mImageWordCount) [[unlikely]] goto handler;                         \
        entry = index[word];                                                             \
        goto* kLabels[(entry >> kLengthBits) & kLabelMask];                              \
    }
    // After a decoded instruction: a word of the image or the place just behind the last one.
#define VX_DISPATCH()                                                                          \
    entry = *reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(addressOf(ip) + indexShift)); \
    goto* kLabels[(entry >> kLengthBits) & kLabelMask]

    if (!ip) return;
    VX_DISPATCH_CHECKED();

// After a shaped instruction: its handler takes over when the shape refused it; otherwise on to
// the next.
#define VX_SHAPED_NEXT(done)                                                                           \
    if (!(done)) [[unlikely]] goto handler;                                                            \
    ip = (done);                                                                                       \
    if (kThreadStep) record[REG_RESUME] = addressOf(ip);                                               \
    VX_DISPATCH()
#define VX_SHAPE_BODY(op, a, b, x)                                                                     \
    shape_##op##_##a##_##b##_##x : {                                                                   \
        constexpr uint32_t kBytes = shapeBytes(QuickOp::op, Kind::a, Kind::b, Kind::x);                \
        const uint8_t* done = runShaped<QuickOp::op, Kind::a, Kind::b, Kind::x>(                       \
            forms[entry >> kSlotShift], s, ip, ip + (kBytes ? kBytes : (entry & kLengthMask)));         \
        VX_SHAPED_NEXT(done);                                                                          \
    }
    VX_SHAPES(VX_SHAPE_BODY)
#undef VX_SHAPE_BODY
#define VX_JUMP_BODY(c)                                                                                \
    jump_##c : {                                                                                       \
        const uint8_t* done = runShaped<QuickOp::Jump, Kind::Reg, Kind::Reg, Kind::Reg, c>(            \
            forms[entry >> kSlotShift], s, ip, ip + 8);                                                \
        VX_SHAPED_NEXT(done);                                                                          \
    }
    VX_JUMP_SHAPES(VX_JUMP_BODY)
#undef VX_JUMP_BODY
#define VX_NEAR_JUMP_BODY(c)                                                                           \
    near_jump_##c : {                                                                                  \
        const uint8_t* done = runNearJump<c>(s, ip, entry);                                            \
        VX_SHAPED_NEXT(done);                                                                          \
    }
    VX_JUMP_SHAPES(VX_NEAR_JUMP_BODY)
#undef VX_NEAR_JUMP_BODY
#undef VX_SHAPED_NEXT

undecoded:
    entry = decodeForm(ip);
    forms = std::launder(reinterpret_cast<const SHAPED_T*>(mForms.data()));
    goto* kLabels[(entry >> kLengthBits) & kLabelMask];

handler: {
    // Jumps and readers are checked, so only running off the end gets here.
    if (addressOf(ip) - mImageBase > mImageWordLimit) {
        VX_ERROR("tScript::run: instruction outside the image (%s)", mName.c_str());
        return;
    }
    // The handler moves its own copy: the loop's pointer then never leaves a register.
    const uint8_t* at = ip;
    const uint8_t group = at[0];
    gDispatch[group][at[1]](this, record, at, group);
    if (mbFault) {
        mbFault = false;
        return;
    }
    if (!mpRecords) return;  // the handler terminated the script
    if (!at) return;
    ip = at;
    if (kThreadStep) record[REG_RESUME] = addressOf(ip);
    reload();
    VX_DISPATCH_CHECKED();
}
#undef VX_DISPATCH
#undef VX_DISPATCH_CHECKED
}

void tScript::updateA() {
    cRunScope scope(this);
    if (!mpRecords) {
        // Never set up, or its header was refused: nothing can run. (Ends with the scope.)
        kill();
        return;
    }
    uint64_t* control = getRecord(0);
    if (control[SREG_HANDLER_FLAGS] != 0) {
        control[SREG_REASON] = REASON_NONE;
        control[SREG_STATE] = 0x10001;
    }
    const uint32_t count = mRecordCount;
    if (count > 1) {
        uint64_t* first = getRecord(1);
        if (first[REG_ROUTINE] != 0) {
            control[SREG_STATE] = 0x20001;
            const uint8_t* routine = checkCodeAddress(first[REG_ROUTINE], "routine");
            if (!routine) first[REG_ROUTINE] = 0;
            run(first, routine, false);
        }
    }
    const double delta = getStepDelta();
    // Threads are counted one by one: one thread stopping says nothing about the others.
    uint32_t activeThreads = 0;
    for (uint32_t i = 1; i < count && mpRecords; ++i) {
        uint64_t* record = getRecord(i);
        bool active = false;
        if (record[REG_RESUME] != 0) {
            bool runNow;
            uint32_t* flags = getFlagWord(i);
            if (*flags & kFlagFractionalWait) {
                double w = std::bit_cast<double>(record[REG_WAIT]);
                runNow = true;
                if (w >= kWaitEpsilon) {
                    w -= delta;
                    if (w < kWaitEpsilon) {
                        w = 0.0;
                    } else {
                        runNow = false;
                    }
                    record[REG_WAIT] = std::bit_cast<uint64_t>(w);
                }
            } else {
                int64_t c = static_cast<int64_t>(record[REG_WAIT]);
                runNow = true;
                if (c > 0) {
                    --c;
                    record[REG_WAIT] = static_cast<uint64_t>(c);
                    runNow = c <= 0;
                }
            }
            active = true;
            if (runNow) {
                control[SREG_STATE] = i;
                const uint8_t* resume = checkCodeAddress(record[REG_RESUME], "resume point");
                // A thread whose resume point lies outside the image has nowhere to go.
                if (!resume) record[REG_RESUME] = 0;
                run(record, resume, true);
                if (!mpRecords) return;
                if (record[REG_RESUME] == 0) active = false;
            }
        }
        if (i > 1 && record[REG_ROUTINE] != 0) {
            control[SREG_STATE] = 0x20000u + i;
            const uint8_t* routine = checkCodeAddress(record[REG_ROUTINE], "routine");
            if (!routine) record[REG_ROUTINE] = 0;
            run(record, routine, false);
            if (!mpRecords) return;
        }
        // The thread may have been restarted by its own routine.
        if (record[REG_RESUME] != 0) active = true;
        if (active) ++activeThreads;
    }
    if (activeThreads == 0 && mpRecords) kill();
}

double tScript::getStepDelta() const {
    return std::isnan(mFixedDelta) ? double{getFrameDelta()} : double{mFixedDelta};
}

void tScript::kill() {
    Task::kill();
    terminate();
}

float tScript::getDeltaTime() {
    if (!std::isnan(mFixedDelta)) return mFixedDelta;
    return Task::getDeltaTime();
}

namespace {

// Message handlers running inside each other on one thread at most. A handler that sends a
// message reaches itself (a broadcast does), and that handler run sends again: without a
// limit the runs nest until the stack is gone. Handlers that answer each other a few times
// stay well inside it.
constexpr uint32_t kMaxHandlerDepth = 8;
// Handler runs in progress on this thread, of any scripts, and whether the refusal at the
// limit was logged since the outermost one began.
thread_local uint32_t tHandlerDepth = 0;
thread_local bool tDepthLogged = false;

}  // namespace

void tScript::receiveMessage(const TASK_MESSAGE_T& message) {
    cRunScope scope(this);
    if (!mpRecords) return;
    if (tHandlerDepth >= kMaxHandlerDepth) {
        // The registers of the runs below are left as they are: the message is not handed on.
        if (!tDepthLogged) {
            VX_ERROR("tScript::receiveMessage: %u message handlers run inside each other, message %d refused (%s)",
                     tHandlerDepth, message.mKind, mName.c_str());
            tDepthLogged = true;
        }
        return;
    }
    uint64_t* control = getRecord(0);
    control[SREG_MESSAGE_ID] = static_cast<uint64_t>(int64_t{message.mTargetId});
    control[SREG_MESSAGE_PARAM] = static_cast<uint64_t>(int64_t{message.mKind});
    control[SREG_MESSAGE] = addressOf(&message);
    control[SREG_REASON] = REASON_NONE;
    if ((control[SREG_HANDLER_FLAGS] & HANDLER_MESSAGE) == 0) return;
    control[SREG_REASON] = REASON_MESSAGE;
    if (control[SREG_HANDLER] == 0 || mRecordCount < 2) return;
    const uint64_t saved = control[SREG_STATE];
    const TASK_MESSAGE_T* previous = mpCurrentMessage;
    control[SREG_STATE] = 0x30001;
    mpCurrentMessage = &message;
    if (tHandlerDepth++ == 0) tDepthLogged = false;
    run(getRecord(1), checkCodeAddress(control[SREG_HANDLER], "message handler"), false);
    --tHandlerDepth;
    mpCurrentMessage = previous;
    if (mpRecords) getRecord(0)[SREG_STATE] = saved;
}

// --- Termination ---------------------------------------------------------------------

void tScript::terminate() {
    // Flag first, then try: when the lock is held elsewhere, its holder sees the flag
    // once it lets go (cRunScope, afterRun) and finishes the job on its own thread.
    mbTerminatePending.store(true);
    std::unique_lock<std::recursive_mutex> lock(mRunLock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    ++mLockCount;
    // Inside one of this script's own runs the memory is still in use: the run ends first.
    if (mRunDepth == 0 && mbTerminatePending.exchange(false)) finishTerminate();
    --mLockCount;
}

void tScript::finishTerminate() {
    if (mbTerminated) return;
    mbTerminated = true;

    std::vector<tScript*> children;
    {
        std::lock_guard<std::mutex> family(familyMutex());
        if (mpParent) {
            auto& siblings = mpParent->mChildren;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
            mpParent = nullptr;
        }
        children.swap(mChildren);
        for (tScript* child : children) child->mpParent = nullptr;
    }
    for (tScript* child : children) child->kill();

    if (mpRecords) {
        uint64_t* control = getRecord(0);
        control[SREG_REASON] = REASON_NONE;
        if ((control[SREG_HANDLER_FLAGS] & HANDLER_TERMINATE) != 0) {
            control[SREG_REASON] = REASON_TERMINATE;
            control[SREG_STATE] = 0x40001;
            if (control[SREG_HANDLER] != 0 && mRecordCount > 1) {
                ++mRunDepth;
                run(getRecord(1), checkCodeAddress(control[SREG_HANDLER], "termination handler"), false);
                --mRunDepth;
            }
        }
        gLiveMemoryBytes.fetch_sub(static_cast<uint64_t>(mpMemoryEnd - reinterpret_cast<uint8_t*>(mpRecords)));
        std::free(mpRecords);
        mpRecords = nullptr;
    }
    freeForms();
    mpImage = nullptr;
    mImageSize = 0;
    mImageBase = mBlockBase = UINT64_MAX;
    mImageWordLimit = mBlockCellLimit = 0;
    mVariablesBase = mVariablesCellCount = 0;
    for (uint64_t& span : mImageSpans) span = 0;
    mpVariablesStart = mpLocalsStart = mpVariablesEnd = mpMemoryEnd = nullptr;
    // Cleared even for a script that was never set up, so its owner never keeps a
    // pointer to a task that is about to be deleted.
    if (mpEndSlot) std::memset(mpEndSlot, 0, sizeof(uint64_t));
}

tScript* tScript::getParent() const {
    std::lock_guard<std::mutex> family(familyMutex());
    return mpParent;
}

std::vector<tScript*> tScript::getChildren() const {
    std::lock_guard<std::mutex> family(familyMutex());
    return mChildren;
}

bool tScript::hasChild(const Task* task) const {
    std::lock_guard<std::mutex> family(familyMutex());
    return std::find(mChildren.begin(), mChildren.end(), task) != mChildren.end();
}

void tScript::addChild(tScript* child) {
    if (!child) return;
    std::lock_guard<std::mutex> family(familyMutex());
    child->mpParent = this;
    mChildren.push_back(child);
}

tScript::cUnlockedCall::cUnlockedCall(tScript* script)
    : mpScript(script), mCount(script->mLockCount), mbFault(script->mbFault) {
    for (uint32_t i = 0; i < mCount; ++i) mpScript->unlockRun();
}

tScript::cUnlockedCall::~cUnlockedCall() {
    for (uint32_t i = 0; i < mCount; ++i) mpScript->lockRun();
    // A message handler may have run meanwhile; the suspended instruction keeps its own state.
    mpScript->mbFault = mbFault;
}

// --- Command groups and registers ---------------------------------------------------

void tScript::addCommandGroup(ScriptCommandGroup handler, const ScriptCommandGroup* commands) {
    std::vector<ScriptCommandGroup>& groups = commandGroups();
    if (groups.size() < kDispatchSlots) {
        if (!handler) {
            gDispatch[groups.size()] = gUnknownRow.data();
        } else if (commands) {
            gDispatch[groups.size()] = commands;
        } else {
            gDispatch[groups.size()] = handlerRows().emplace_back(filledRow(handler)).data();
        }
    }
    groups.push_back(handler);
}

size_t tScript::getCommandGroupCount() {
    return commandGroups().size();
}

ScriptCommandGroup tScript::getCommandGroup(uint8_t group) {
    const auto& groups = commandGroups();
    return group < groups.size() ? groups[group] : nullptr;
}

void tScript::writeRegister(uint64_t* record, uint32_t number, uint64_t value) {
    if (number < kSharedRegisterBase) {
        record[number] = value;
    } else if (number <= kLastRegister) {
        mpRecords[number - kSharedRegisterBase] = value;
    } else {
        VX_ERROR("tScript::getRegister: error nCmd:%d\n", static_cast<int>(number));
    }
}

void tScript::errorCommand() {
    if (gAppSetup.mbDevelop) VX_ERROR("tScript::errorCommand: %s", mName.c_str());
}

void tScript::undefinedCommand(const uint8_t*& ip) {
    errorCommand();
    ip = nullptr;
}

uint32_t tScript::getThreadNumber(const uint64_t* record) const {
    if (!mpRecords || record < mpRecords) return 0;
    const size_t index = static_cast<size_t>(record - mpRecords) / kRegisterCount;
    return index < mRecordCount ? static_cast<uint32_t>(index) : 0;
}

uint64_t* tScript::getThreadRecord(int64_t k) {
    if (!mpRecords || k < 1 || k >= mRecordCount) {
        VX_ERROR("tScript: thread %lld does not exist (%s)", static_cast<long long>(k), mName.c_str());
        return nullptr;
    }
    return getRecord(static_cast<uint32_t>(k));
}

}  // namespace Vx
