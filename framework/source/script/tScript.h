#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "system/Task.h"

namespace Vx {

class tScript;

// A command-group handler: executes the instruction at ip for the thread whose record
// is given, then leaves ip behind the instruction, at a jump target, or null to end the
// thread's run.
using ScriptCommandGroup = void (*)(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);

// A task that runs one compiled script image: cooperative threads stepped once a frame,
// a message handler, a termination handler and child scripts. What an instruction does
// is left to the command groups registered in the global table.
//
// Memory: one block holding the register records (28 64-bit registers each; record 0
// is the control record, records 1..n the threads), the shared area, the per-thread
// local areas and one 32-bit flag word per record.
//
// The image is not copied: whoever sets a script up keeps the bytes alive until the
// script has terminated.
class tScript : public Task {
public:
    // An object found by name and position, e.g. the second child widget "Window".
    struct ENTRY_T {
        void* mpObject = nullptr;
        uint32_t mKey = 0;
    };

    static constexpr uint32_t kRegisterCount = 28;
    static constexpr uint32_t kRecordBytes = kRegisterCount * 8;
    static constexpr uint32_t kSharedRegisterBase = 28;
    static constexpr uint32_t kLastRegister = 46;
    static constexpr uint32_t kHeaderBytes = 16;
    // A header asking for more memory than this is taken for a broken file.
    static constexpr uint64_t kMaxMemoryBytes = 64ull << 20;

    // Registers of a thread's record.
    enum ThreadRegister : uint32_t {
        REG_WAIT = 0,
        REG_ROUTINE = 1,
        REG_LOOP = 2,
        REG_FLAG = 3,
        REG_RESUME = 4,
        REG_STACK = 5,
        REG_RESULT = 6,
        REG_FLAG_WORD = 8,
    };
    // Registers of record 0, by their index in the record (the script names them +28).
    enum SharedRegister : uint32_t {
        SREG_STATE = 1,
        SREG_REASON = 2,
        SREG_HANDLER_FLAGS = 3,
        SREG_HANDLER = 4,
        SREG_MESSAGE_ID = 5,
        SREG_MESSAGE_PARAM = 6,
        SREG_MESSAGE = 7,
        SREG_RECORDS = 8,
        SREG_SHARED = 9,
        SREG_LOCALS = 10,
        SREG_IMAGE = 11,
    };
    // Phases held in bits 16 and up of the state word.
    enum Phase : uint32_t {
        PHASE_THREAD = 0,
        PHASE_HANDLER_FLAGS = 1,
        PHASE_ROUTINE = 2,
        PHASE_MESSAGE = 3,
        PHASE_TERMINATE = 4,
    };
    enum Reason : uint32_t { REASON_NONE = 0, REASON_MESSAGE = 1, REASON_TERMINATE = 2 };
    enum HandlerFlag : uint32_t { HANDLER_MESSAGE = 1, HANDLER_TERMINATE = 2 };
    // Bit 0 of a thread's flag word: its wait counter is a double in delta units.
    static constexpr uint32_t kFlagFractionalWait = 1;
    // A fractional wait below this has run out.
    static constexpr double kWaitEpsilon = 1e-5;

    // endSlot: a 64-bit slot (typically the creator's pointer to this task) cleared when
    // the script terminates; may be null.
    explicit tScript(void* endSlot = nullptr, tScript* parent = nullptr);
    ~tScript() override;

    // Fills entry with the object and the key hashString(name) + index (mod 2^32).
    static void addEntry(ENTRY_T* entry, void* object, const std::string& name, uint8_t index);

    // Lays out the memory for the header at image + offset. A header that does not fit
    // the image is refused with a log line: the script then has no code and kills itself
    // on its first update. Returns whether the script is set up.
    bool setup(const uint8_t* image, size_t imageSize, uint32_t offset, const std::string& name);

    void updateA() override;
    void kill() override;
    float getDeltaTime() override;
    void receiveMessage(const TASK_MESSAGE_T& message) override;

    // Ends the script: unlinks it from its parent, kills its children, runs the
    // termination handler when flagged and frees the memory. A second call does nothing.
    // Called from another thread while the script runs, it is finished by that run.
    void terminate();

    // --- The command-group table, filled once at start-up and only read afterwards.
    static void addCommandGroup(ScriptCommandGroup handler);
    static size_t getCommandGroupCount();
    static ScriptCommandGroup getCommandGroup(uint8_t group);

    // --- Registers. Numbers 0-27 name the record's own registers, 28-46 registers 0-18
    // of record 0. Any other number is logged and reads 0; writes to it are dropped.
    uint64_t readRegister(const uint64_t* record, uint32_t number) {
        if (number < kSharedRegisterBase) return record[number];
        if (number <= kLastRegister) return mpRecords[number - kSharedRegisterBase];
        return badRegister(number);
    }
    void writeRegister(uint64_t* record, uint32_t number, uint64_t value);
    // For an instruction no handler knows: logged while developing, silent otherwise.
    void errorCommand();
    // What a handler does with a command it does not know: report it and end the thread's
    // run for this frame (its resume address stays on the instruction).
    void undefinedCommand(const uint8_t*& ip);

    // --- Operand readers. A descriptor names a register, a memory cell addressed through
    // registers, or an immediate word. Addresses outside the script's memory and image
    // are refused with a log line: the operand then reads 0 and its address is a scratch
    // cell whose writes go nowhere.
    uint64_t getOperand(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip, bool advance);
    int64_t getOperandSized(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                            bool advance);
    double getFloatRegister(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                            bool advance);

    int64_t getRegister(uint64_t* record, const uint8_t*& ip);
    uint64_t getRegisterU(uint64_t* record, const uint8_t*& ip);
    double getFloatOperand(uint64_t* record, const uint8_t*& ip);
    uint64_t getOperandAt(uint64_t* record, const uint8_t*& ip, uint64_t& address);
    uint64_t getOperandAtV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA, uint64_t& addressB);
    int64_t getOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA);
    uint64_t getOperandUV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA);
    double getFloatOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA);
    void getRegisterRef(uint64_t* record, const uint8_t*& ip, int64_t& a, int64_t& b);
    void getRegisterRefU(uint64_t* record, const uint8_t*& ip, uint64_t& a, uint64_t& b);
    void getPointerOperand(uint64_t* record, const uint8_t*& ip, double& a, double& b);
    void getPointerOperand2(uint64_t* record, const uint8_t*& ip, int64_t& a, double& b);
    // Three doubles at an address; refused addresses give zeros / store nothing.
    Vec3 getVec3Operand(uint64_t address);
    void setVec3Operand(uint64_t address, const Vec3& value);

    // Stores through an operand's address: 64 bits into a register or the script's
    // memory. The image and addresses outside the script are refused with a log line.
    bool storeOperand(uint64_t address, uint64_t value);
    bool storeFloatOperand(uint64_t address, double value);

    // --- Checked access for handlers.
    // The image base (register 39) plus offset, when that lands on a whole instruction
    // word inside the image; otherwise logged and null.
    const uint8_t* getJumpTarget(const uint64_t* record, int64_t offset);
    // A code address given as a 64-bit value, checked the same way.
    const uint8_t* checkCodeAddress(uint64_t address, const char* what);
    // Image base + offset as a data address; null (logged) when it is outside the image.
    const uint8_t* getDataPointer(int64_t offset, size_t bytes = 4);
    // Whether [address, address + bytes) lies in the image.
    bool isInImage(uint64_t address, size_t bytes) const {
        return inRange(address, bytes, mpImage, mpImage + mImageSize);
    }
    // The inline word at ip + 4 × index; 0 and a fault when it lies outside the image.
    uint32_t readInlineWord(const uint8_t* ip, uint32_t index);
    // Pushes / pops a 64-bit value on the thread's call stack (register 5), kept inside
    // the thread's local area. Refusals are logged.
    bool pushStack(uint64_t* record, uint64_t value);
    bool popStack(uint64_t* record, uint64_t& value);
    // The record of thread k (1..thread count), or null (logged) for another number.
    uint64_t* getThreadRecord(int64_t k);
    // The number of the thread whose record this is, 0 when it is none.
    uint32_t getThreadNumber(const uint64_t* record) const;
    // The initial stack pointer (top of the local area) of thread k.
    uint64_t getStackTop(uint32_t k) const;
    uint32_t* getFlagWord(uint32_t k) const;

    // A zero-terminated text at address, inside the image or the script's memory; null
    // (logged) when it is elsewhere or runs past their end.
    const char* getText(uint64_t address);
    // The message whose handler is running, or null outside a message handler.
    const TASK_MESSAGE_T* getCurrentMessage() const { return mpCurrentMessage; }

    // The delta waits count down by this frame: the fixed delta when one is set,
    // otherwise the delta the scheduler gave the task for this frame.
    double getStepDelta() const;

    // --- State.
    bool isSetUp() const { return mpImage != nullptr; }
    const std::string& getName() const { return mName; }
    const uint8_t* getImage() const { return mpImage; }
    size_t getImageSize() const { return mImageSize; }
    uint64_t* getRecords() const { return mpRecords; }
    uint64_t* getRecord(uint32_t index) const { return mpRecords + size_t{index} * kRegisterCount; }
    uint32_t getRecordCount() const { return mRecordCount; }
    uint32_t getThreadCount() const { return mRecordCount > 0 ? mRecordCount - 1u : 0u; }
    uint32_t getMemorySize() const { return mMemorySize; }
    uint16_t getSharedSize() const { return mSharedSize; }
    uint16_t getLocalSize() const { return mLocalSize; }
    uint8_t* getVariablesStart() const { return mpVariablesStart; }
    uint8_t* getLocalsStart() const { return mpLocalsStart; }
    uint8_t* getVariablesEnd() const { return mpVariablesEnd; }
    uint8_t* getMemoryEnd() const { return mpMemoryEnd; }
    // The state word (shared register 29): running thread in bits 0-15, phase above.
    uint64_t getStateWord() const { return mpRecords ? mpRecords[SREG_STATE] : 0; }
    uint32_t getPhase() const { return static_cast<uint32_t>(getStateWord() >> 16); }
    tScript* getParent() const;
    std::vector<tScript*> getChildren() const;
    // Whether task is one of this script's children (no copy of the list is made).
    bool hasChild(const Task* task) const;
    void addChild(tScript* child);
    float getFixedDelta() const { return mFixedDelta; }
    void setFixedDelta(float delta) { mFixedDelta = delta; }
    // Set by readers and checks when an instruction touched something outside the script;
    // the interpreter then ends the thread's run for this frame.
    bool hasFault() const { return mbFault; }
    void setFault() { mbFault = true; }

    // While a handler hands control to other tasks (sending a message), the script's run
    // lock is released so that a task answering on another thread cannot wait on it.
    class cUnlockedCall {
    public:
        explicit cUnlockedCall(tScript* script);
        ~cUnlockedCall();
        cUnlockedCall(const cUnlockedCall&) = delete;
        cUnlockedCall& operator=(const cUnlockedCall&) = delete;

    private:
        tScript* mpScript;
        uint32_t mCount;
        bool mbFault;
    };

protected:
    // Runs code from ip until a handler leaves the pointer null. In a thread step the
    // pointer is stored into the thread's register 4 after each instruction.
    void run(uint64_t* record, const uint8_t* ip, bool threadStep);
    // Frees the memory after the handler; the caller holds the run lock.
    void finishTerminate();

private:
    struct cRunScope;
    enum class CellWidth { Refused, Wide, Narrow };

    uint64_t decode(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip, bool advance,
                    bool& immediate, bool& wide);
    CellWidth cellWidth(uint64_t address, size_t narrowBytes) const;
    static bool inRange(uint64_t address, size_t bytes, const void* begin, const void* end);
    // The slow halves of the checks: they log and give what a refused access gives.
    uint64_t badRegister(uint32_t number);
    void badWord(const uint8_t* at);
    bool storeRefused(uint64_t address, uint64_t value);
    const uint8_t* codeRefused(uint64_t address, const char* what);
    // One subtraction and one comparison: whether a whole word at address lies in the image.
    bool isWordInImage(uint64_t address) const { return address - mImageBase <= mImageWordLimit; }
    uint32_t fetchWord(const uint8_t* at) {
        if (!isWordInImage(reinterpret_cast<uintptr_t>(at))) {
            badWord(at);
            return 0;
        }
        uint32_t v;
        std::memcpy(&v, at, sizeof(v));
        return v;
    }
    uint8_t peekDescriptor(const uint8_t* at, uint32_t byte) const {
        return isWordInImage(reinterpret_cast<uintptr_t>(at)) ? at[byte] : 0;
    }
    uint64_t refuse(uint64_t& address, const char* what, uint64_t at);
    void lockRun();
    void unlockRun();
    void afterRun();

    float mFixedDelta;
    uint32_t mMemorySize = 0;
    uint16_t mRecordCount = 0;
    uint16_t mSharedSize = 0;
    uint16_t mLocalSize = 0;
    const uint8_t* mpImage = nullptr;
    size_t mImageSize = 0;
    // The image and the memory block as numbers, with the last offsets at which a word / a
    // 64-bit cell still fits. While the script is not set up only the address 2^64 - 1
    // would pass, which no pointer is.
    uint64_t mImageBase = UINT64_MAX;
    uint64_t mImageWordLimit = 0;
    uint64_t mBlockBase = UINT64_MAX;
    uint64_t mBlockCellLimit = 0;
    uint64_t* mpRecords = nullptr;
    uint8_t* mpVariablesEnd = nullptr;
    uint8_t* mpVariablesStart = nullptr;
    uint8_t* mpLocalsStart = nullptr;
    uint8_t* mpMemoryEnd = nullptr;
    std::string mName;
    tScript* mpParent = nullptr;
    void* mpEndSlot = nullptr;
    std::vector<tScript*> mChildren;

    // Where refused operands point: reads give 0, writes are lost.
    uint64_t mSink = 0;
    const TASK_MESSAGE_T* mpCurrentMessage = nullptr;
    bool mbFault = false;
    bool mbTerminated = false;

    // Held by the script's update and message runs, and by its termination, so that a
    // script killed from another thread is never freed under a running handler.
    std::recursive_mutex mRunLock;
    uint32_t mLockCount = 0;  // levels of mRunLock held, under the lock
    uint32_t mRunDepth = 0;   // runs in progress, under the lock
    std::atomic<bool> mbTerminatePending{false};
};

// --- The operand readers' hot paths, inline so that handlers decode without calls. ---

inline bool tScript::inRange(uint64_t address, size_t bytes, const void* begin, const void* end) {
    const uint64_t b = reinterpret_cast<uintptr_t>(begin);
    const uint64_t e = reinterpret_cast<uintptr_t>(end);
    return begin != nullptr && address >= b && address <= e && bytes <= e - address;
}

// Decodes the operand whose descriptor is desc, at the instruction word or continuation
// word ip: leaves the next descriptor in desc and moves ip as the encoding says. Register
// and immediate values come back directly (wide / immediate set); for memory forms only
// the address is found and the caller reads it with the width its address calls for.
inline uint64_t tScript::decode(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                                bool advance, bool& immediate, bool& wide) {
    const uint8_t d = desc;
    const uint8_t* p = ip;
    immediate = false;
    wide = true;
    if (d & 0xC0) {
        const uint32_t ext = fetchWord(p + 4);
        uint64_t target = readRegister(record, d & 0x3Fu);
        if (d & 0x40) {
            target += static_cast<uint64_t>(int64_t{static_cast<int32_t>(ext)});
        } else {
            target += readRegister(record, ext & 0xFFFFu);
            target += static_cast<uint64_t>(int64_t{static_cast<int16_t>(ext >> 16)});
        }
        ip = p + 8;
        desc = peekDescriptor(ip, 0);
        if (mbFault) return refuse(address, "operand", 0);
        address = target;
        wide = false;  // decided by the caller from the address
        return 0;
    }
    if (d <= kLastRegister) {
        if (!isWordInImage(reinterpret_cast<uintptr_t>(p))) {
            badWord(p);
            return refuse(address, "operand", reinterpret_cast<uintptr_t>(p));
        }
        uint64_t* cell = d < kSharedRegisterBase ? &record[d] : &mpRecords[d - kSharedRegisterBase];
        address = reinterpret_cast<uintptr_t>(cell);
        desc = p[3];
        if (advance) ip = p + 4;
        return *cell;
    }
    const uint32_t word = fetchWord(p + 4);
    immediate = true;
    address = reinterpret_cast<uintptr_t>(p + 4);
    ip = p + 8;
    desc = peekDescriptor(ip, 0);
    if (mbFault) return refuse(address, "operand", 0);
    return word;
}

// Cells inside the variables are 64 bits; elsewhere in the script's block or image they
// are read narrow. Anything else is refused.
inline tScript::CellWidth tScript::cellWidth(uint64_t address, size_t narrowBytes) const {
    const uint64_t vs = reinterpret_cast<uintptr_t>(mpVariablesStart);
    const uint64_t ve = reinterpret_cast<uintptr_t>(mpVariablesEnd);
    if (address >= vs && address < ve) return ve - address >= 8 ? CellWidth::Wide : CellWidth::Refused;
    if (inRange(address, narrowBytes, mpRecords, mpMemoryEnd) || isInImage(address, narrowBytes)) {
        return CellWidth::Narrow;
    }
    return CellWidth::Refused;
}

inline uint64_t tScript::getOperand(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                                    bool advance) {
    bool immediate, wide;
    const uint64_t value = decode(record, desc, address, ip, advance, immediate, wide);
    if (wide || immediate) return value;
    switch (cellWidth(address, 4)) {
        case CellWidth::Wide: {
            uint64_t v;
            std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), 8);
            return v;
        }
        case CellWidth::Narrow: {
            uint32_t v;
            std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), 4);
            return v;
        }
        case CellWidth::Refused:
            break;
    }
    return refuse(address, "operand address", address);
}

inline int64_t tScript::getOperandSized(uint64_t* record, uint8_t& desc, uint64_t& address,
                                        const uint8_t*& ip, bool advance) {
    bool immediate, wide;
    const uint64_t value = decode(record, desc, address, ip, advance, immediate, wide);
    if (immediate) return int64_t{static_cast<int32_t>(static_cast<uint32_t>(value))};
    if (wide) return static_cast<int64_t>(value);
    switch (cellWidth(address, 4)) {
        case CellWidth::Wide: {
            int64_t v;
            std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), 8);
            return v;
        }
        case CellWidth::Narrow: {
            int32_t v;
            std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), 4);
            return v;
        }
        case CellWidth::Refused:
            break;
    }
    return static_cast<int64_t>(refuse(address, "operand address", address));
}

inline double tScript::getFloatRegister(uint64_t* record, uint8_t& desc, uint64_t& address,
                                        const uint8_t*& ip, bool advance) {
    bool immediate, wide;
    const uint64_t value = decode(record, desc, address, ip, advance, immediate, wide);
    if (immediate) {
        float f;
        const uint32_t bits = static_cast<uint32_t>(value);
        std::memcpy(&f, &bits, 4);
        return f;
    }
    double d;
    if (wide) {
        std::memcpy(&d, &value, 8);
        return d;
    }
    switch (cellWidth(address, 8)) {
        case CellWidth::Wide:
            std::memcpy(&d, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), 8);
            return d;
        case CellWidth::Narrow:
            // Outside the variables a double is kept only to single precision.
            std::memcpy(&d, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), 8);
            return static_cast<float>(d);
        case CellWidth::Refused:
            break;
    }
    refuse(address, "operand address", address);
    return 0.0;
}

inline int64_t tScript::getRegister(uint64_t* record, const uint8_t*& ip) {
    uint8_t desc = peekDescriptor(ip, 3);
    uint64_t address;
    return getOperandSized(record, desc, address, ip, true);
}

inline uint64_t tScript::getRegisterU(uint64_t* record, const uint8_t*& ip) {
    uint8_t desc = peekDescriptor(ip, 3);
    uint64_t address;
    return getOperand(record, desc, address, ip, true);
}

inline double tScript::getFloatOperand(uint64_t* record, const uint8_t*& ip) {
    uint8_t desc = peekDescriptor(ip, 3);
    uint64_t address;
    return getFloatRegister(record, desc, address, ip, true);
}

inline uint64_t tScript::getOperandAt(uint64_t* record, const uint8_t*& ip, uint64_t& address) {
    uint8_t desc = peekDescriptor(ip, 3);
    return getOperand(record, desc, address, ip, true);
}

inline uint64_t tScript::getOperandAtV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA,
                                       uint64_t& addressB) {
    uint8_t desc = peekDescriptor(ip, 2);
    getOperand(record, desc, addressA, ip, false);
    return getOperand(record, desc, addressB, ip, true);
}

inline int64_t tScript::getOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t addressB;
    getOperand(record, desc, addressA, ip, false);
    return getOperandSized(record, desc, addressB, ip, true);
}

inline uint64_t tScript::getOperandUV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t addressB;
    getOperand(record, desc, addressA, ip, false);
    return getOperand(record, desc, addressB, ip, true);
}

inline double tScript::getFloatOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t addressB;
    getOperand(record, desc, addressA, ip, false);
    return getFloatRegister(record, desc, addressB, ip, true);
}

inline void tScript::getRegisterRef(uint64_t* record, const uint8_t*& ip, int64_t& a, int64_t& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getOperandSized(record, desc, address, ip, false);
    b = getOperandSized(record, desc, address, ip, true);
}

inline void tScript::getRegisterRefU(uint64_t* record, const uint8_t*& ip, uint64_t& a, uint64_t& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getOperand(record, desc, address, ip, false);
    b = getOperand(record, desc, address, ip, true);
}

inline void tScript::getPointerOperand(uint64_t* record, const uint8_t*& ip, double& a, double& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getFloatRegister(record, desc, address, ip, false);
    b = getFloatRegister(record, desc, address, ip, true);
}

inline void tScript::getPointerOperand2(uint64_t* record, const uint8_t*& ip, int64_t& a, double& b) {
    uint8_t desc = peekDescriptor(ip, 2);
    uint64_t address;
    a = getOperandSized(record, desc, address, ip, false);
    b = getFloatRegister(record, desc, address, ip, true);
}

inline bool tScript::storeOperand(uint64_t address, uint64_t value) {
    if (address - mBlockBase > mBlockCellLimit) return storeRefused(address, value);
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &value, sizeof(value));
    return true;
}

inline const uint8_t* tScript::checkCodeAddress(uint64_t address, const char* what) {
    if (isWordInImage(address) && (address - reinterpret_cast<uintptr_t>(mpImage)) % 4 == 0) {
        return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    }
    return codeRefused(address, what);
}

inline const uint8_t* tScript::getJumpTarget(const uint64_t* record, int64_t offset) {
    (void)record;
    return checkCodeAddress(mpRecords[SREG_IMAGE] + static_cast<uint64_t>(offset), "jump target");
}

inline uint32_t tScript::readInlineWord(const uint8_t* ip, uint32_t index) {
    return fetchWord(ip + size_t{index} * 4);
}

}  // namespace Vx
