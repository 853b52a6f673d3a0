#pragma once
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <utility>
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
    // Image windows the fast paths test, of 8k bytes for k below this.
    static constexpr size_t kSpanCount = 6;
    // A header asking for more memory than this is taken for a broken file.
    static constexpr uint64_t kMaxMemoryBytes = 64ull << 20;
    // The memory of every script set up at once: scripts that start child scripts in a loop
    // get refusals instead of taking the machine's memory.
    static constexpr uint64_t kMaxLiveMemoryBytes = 256ull << 20;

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
    // commands, when given: 256 entries, one for each value of the command byte (byte 1 of
    // the instruction), each doing what handler does for that command. The interpreter then
    // calls the command's entry directly. Kept by the caller for as long as scripts run.
    static void addCommandGroup(ScriptCommandGroup handler, const ScriptCommandGroup* commands = nullptr);
    static size_t getCommandGroupCount();
    static ScriptCommandGroup getCommandGroup(uint8_t group);

    // --- Commands the interpreter does itself. Each instruction is decoded once per script
    // into a compact record (its operands' kinds, registers, displacements and immediates);
    // a command declared here with one of these operations is then done from that record in
    // the interpreter's loop, without a call of its group's handler. The declaration says the
    // command does exactly this whenever its operands are registers, immediates or 64-bit
    // cells of the variables and its jump lands on a word of the image; anything else (and
    // every command not declared) goes to the handler, which does it with its checks and log
    // lines. Integer results wrap; "flag" is the thread's register 3.
    enum class QuickOp : uint8_t {
        None = 0,
        Move,             // A = B (B signed), flag = A
        MoveUnsigned,     // A = B (B unsigned), flag = A
        Add,              // A = B + X (B, X signed), flag = A; the same for the next five
        Subtract,         // A = B - X
        Multiply,         // A = B * X
        ShiftLeft,        // A = B << (X & 63)
        And,              // A = B & X
        Or,               // A = B | X
        Xor,              // A = B ^ X
        Compare,          // flag = A - B (A, B signed)
        CompareUnsigned,  // flag = A - B (A, B unsigned)
        Increment,        // A = A + 1, flag = A (one operand)
        Decrement,        // A = A - 1, flag = A (one operand)
        FloatMove,        // A = B, B read as a double (flag unchanged)
        FloatAdd,         // A = B + X as doubles (flag unchanged); the same for the next two
        FloatSubtract,    // A = B - X
        FloatMultiply,    // A = B * X
        FloatCompare,     // flag = 1, -1 or 0 as A - B is above 0.00001, below -0.00001 or neither
        // The 32-bit inline word is an offset from the image register: taken when the flag
        // meets the condition (0 always, 1 == 0, 2 != 0, 3 > 0, 4 >= 0, 5 < 0, 6 <= 0, 7 < 0,
        // 8 >= 0), else the next instruction is 8 bytes on.
        Jump,
        // The loop on register 2 to the offset A (one operand, unsigned): a counter of 1 runs
        // out (0, next instruction); any other jumps, counting down unless negative.
        Loop,
    };
    // Declares (group, command) as op, condition for Jump. Start-up only, like addCommandGroup;
    // QuickOp::None takes a declaration back. Scripts decode a command as it is declared when
    // they first run it.
    static void setQuickCommand(uint8_t group, uint8_t command, QuickOp op, uint8_t condition = 0);
    static QuickOp getQuickCommand(uint8_t group, uint8_t command);
    // Whoever changes bytes of a running script's image says so here (the image is not copied,
    // so a script never notices by itself): the decoded records of every instruction touching
    // [at, at + bytes) are dropped, and each is decoded again from its new words when it next
    // runs. Bytes outside the image are ignored. Any thread; waits for a run in progress.
    void codeChanged(const void* at, size_t bytes);
    // How many instructions of the image are decoded now, with a record or a near jump held in
    // its index entry (for tests).
    size_t getDecodedCount();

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

    // --- Engine objects that command groups hand to scripts as handles. While an object
    // is registered, memory operands whose cell lies wholly inside one of its registered
    // ranges reach it: integer cells are 32 bits there, float cells a 64-bit double read
    // back to single precision. Registering an object again replaces its ranges; whoever
    // registers an object removes it before the object dies. Any thread.
    //
    // A range is given by its offset from the handle (the object's address), so scripts
    // address the cells where they lie in the object. Objects with a vtable or pointer
    // members register only the ranges between them: those never reach a script.
    struct CELLS_T {
        size_t mOffset;
        size_t mBytes;
        bool mbReadOnly;
    };
    // The whole object, readable and writable: for plain records only.
    static void registerObject(const void* object, size_t size);
    static void registerCells(const void* object, std::span<const CELLS_T> cells);
    static void unregisterObject(const void* object);
    // Whether [address, address + bytes) lies inside one registered range.
    static bool isRegisteredObject(uint64_t address, size_t bytes);
    // The same for a range scripts may also write.
    static bool isWritableObject(uint64_t address, size_t bytes);

    // --- Operand readers. A descriptor names a register, a memory cell addressed through
    // registers, or an immediate word. Addresses outside the script's memory, its image
    // and the registered objects are refused with a log line: the operand then reads 0 and
    // its address is a scratch cell whose writes go nowhere.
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
    // --- All-or-nothing reads for the handlers of frequent commands: the readers' fast path
    // for every operand of an instruction at once, behind one check of the image window.
    // True with each operand decoded as the readers above decode it (values as bits, their
    // addresses, mpNext where the pointer ends behind the last one); false having changed
    // nothing, and the handler then does the instruction through the readers above, which
    // log and refuse as they must.
    //
    // How a reader takes a value: integers zero- or sign-extended, or a double. The Target
    // kinds take it the same way for an operand the instruction then stores into: an
    // immediate is refused there (its cell is the image), so that every address read so is
    // one that quickStore takes.
    enum class ReadAs : uint8_t { Unsigned, Signed, Float, UnsignedTarget, SignedTarget, FloatTarget };
    template <size_t kCount>
    struct OPERANDS_T {
        uint64_t mValue[kCount];
        uint64_t mAddress[kCount];
        const uint8_t* mpNext;
    };
    // A and B as the pair readers take them (getOperandV and its kin), then one operand per
    // further kind as getRegister takes it.
    template <ReadAs kA, ReadAs kB, ReadAs... kMore>
    [[gnu::always_inline]] bool quickRead(const uint64_t* record, const uint8_t* ip,
                                          OPERANDS_T<2 + sizeof...(kMore)>& out) const;
    // One operand as getRegister takes it.
    template <ReadAs kAs>
    [[gnu::always_inline]] bool quickReadOne(const uint64_t* record, const uint8_t* ip,
                                             OPERANDS_T<1>& out) const;
    // Whether storeOperand and storeFloatOperand take their inline path for address (a whole
    // 64-bit cell of the script's block), which quickStore then is.
    bool isQuickStore(uint64_t address) const { return address - mBlockBase <= mBlockCellLimit; }
    void quickStore(uint64_t address, uint64_t value) { cQuickView::store(address, value); }

    // What the fast path does with the descriptor behind the operand: reads it having
    // checked that it lies in the image, reads it known to lie there, or leaves it.
    enum class Next : uint8_t { Checked, InImage, Unused };

    // The bounds the all-or-nothing reads test, copied out of the script, with those reads
    // and their stores. A caller that does many instructions in a row takes them once and
    // keeps them in registers: an instruction done this way stores only into whole cells of
    // the script's block and jumps only inside the image, so it changes none of them, while
    // the compiler could not tell that a store through a script address misses the script.
    // Unlike the script's quick calls, the view does not look at the fault flag: its user
    // starts from an instruction with no fault raised, and none of its calls raises one. Nor
    // does it test the instruction's first two words: its user has, with startsInImage.
    class cQuickView {
    public:
        explicit cQuickView(const tScript& script);

        // Whether the 8 bytes from ip (the instruction word and one operand word) lie in the
        // image: the test the view's user makes before each instruction it hands to the view.
        bool startsInImage(const uint8_t* ip) const {
            const uint64_t at = reinterpret_cast<uintptr_t>(ip);
            return at >= mImageBase && at < mWindowEnd;
        }
        // The same for an ip known not to lie below the image: behind an instruction the view's
        // user did, or at a jump target the view gave. Only the far end is left to test.
        bool continuesInImage(const uint8_t* ip) const {
            return reinterpret_cast<uintptr_t>(ip) < mWindowEnd;
        }
        // Whether the kWords * 8 bytes from ip lie in the image (the most that kWords operands
        // and the instruction word take), ip having passed startsInImage: only the far end is
        // left to test, and adding to an address inside the image cannot wrap.
        template <size_t kWords>
        bool hasWindow(const uint8_t* ip) const {
            static_assert(kWords >= 1 && kWords < kSpanCount, "no window that wide");
            if constexpr (kWords == 1) {
                return true;
            } else {
                return reinterpret_cast<uintptr_t>(ip) + 8 * (kWords - 1) < mWindowEnd;
            }
        }
        // As the script's quickRead and quickReadOne.
        template <ReadAs kA, ReadAs kB, ReadAs... kMore>
        [[gnu::always_inline]] bool read(const uint64_t* record, const uint8_t* ip,
                                         OPERANDS_T<2 + sizeof...(kMore)>& out) const;
        template <ReadAs kAs>
        [[gnu::always_inline]] bool readOne(const uint64_t* record, const uint8_t* ip,
                                            OPERANDS_T<1>& out) const;
        bool isStore(uint64_t address) const { return address - mBlockBase <= mBlockCellLimit; }
        static void store(uint64_t address, uint64_t value) {
            std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), &value, sizeof(value));
        }
        // As the script's quickInlineWord and quickJumpTarget.
        bool inlineWord(const uint8_t* ip, uint32_t index, uint32_t& word) const {
            const uint8_t* at = ip + size_t{index} * 4;
            if (!isWordInImage(reinterpret_cast<uintptr_t>(at))) return false;
            std::memcpy(&word, at, sizeof(word));
            return true;
        }
        const uint8_t* jumpTarget(int64_t offset) const {
            const uint64_t address = imageRegister() + static_cast<uint64_t>(offset);
            if (!isWordInImage(address) || ((address - mImageBase) & 3u) != 0) return nullptr;
            return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
        }
        bool isWordInImage(uint64_t address) const { return address - mImageBase <= mImageWordLimit; }
        // The image base register (shared register 39) as the script has it now.
        uint64_t imageRegister() const { return mpRecords[SREG_IMAGE]; }
        bool isVariableCell(uint64_t address) const { return address - mVariablesBase < mVariablesCellCount; }
        const uint64_t* sharedRecords() const { return mpRecords; }

    private:
        uint64_t mImageBase;
        uint64_t mImageWordLimit;
        // The first address at which 8 bytes no longer fit in the image (the image's base when
        // they fit nowhere).
        uint64_t mWindowEnd;
        uint64_t mBlockBase;
        uint64_t mBlockCellLimit;
        uint64_t mVariablesBase;
        uint64_t mVariablesCellCount;
        const uint64_t* mpRecords;
    };
    cQuickView getQuickView() const { return cQuickView(*this); }
    // Whether the code running is a thread's step, whose register 4 follows each instruction
    // (routines and handlers leave it alone).
    bool isThreadStep() const { return mbThreadStep; }

    // Three doubles at an address; refused addresses give zeros / store nothing.
    Vec3 getVec3Operand(uint64_t address);
    void setVec3Operand(uint64_t address, const Vec3& value);
    // The same for four doubles.
    Vec4 getVec4Operand(uint64_t address);
    void setVec4Operand(uint64_t address, const Vec4& value);
    // Copies bytes from the script's memory, its image or one registered range (under the
    // registry's lock). Anywhere else: out is zeroed, the read logged, false.
    bool readBytes(uint64_t address, void* out, size_t bytes);

    // Stores through an operand's address: 64 bits into a register or the script's
    // memory; into a registered object the low 32 bits (a float: the whole double). The
    // image and any other address are refused with a log line.
    bool storeOperand(uint64_t address, uint64_t value);
    bool storeFloatOperand(uint64_t address, double value) {
        if (address - mBlockBase <= mBlockCellLimit) return storeOperand(address, std::bit_cast<uint64_t>(value));
        return storeFloatElsewhere(address, value);
    }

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
    // Fast paths for handlers, with no log and no fault: false / null wherever the checked
    // call above (readInlineWord, getJumpTarget) would refuse or a fault is already raised,
    // so that the handler then takes the checked way.
    bool quickInlineWord(const uint8_t* ip, uint32_t index, uint32_t& word) const {
        const uint8_t* at = ip + size_t{index} * 4;
        if (mbFault || !isWordInImage(reinterpret_cast<uintptr_t>(at))) return false;
        std::memcpy(&word, at, sizeof(word));
        return true;
    }
    const uint8_t* quickJumpTarget(int64_t offset) const {
        const uint64_t address = mpRecords[SREG_IMAGE] + static_cast<uint64_t>(offset);
        if (!isWordInImage(address) || ((address - mImageBase) & 3u) != 0) return nullptr;
        return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
    }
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
    // Calls fn(a, b) with the zero-terminated texts at addresses a and b: in the image, the
    // script's memory, or inside one registered range (fn then runs under the registry's
    // lock, so it must not register objects or store through handles). A text that is
    // none of these is logged as getText logs it and passed as null. An address of 0 for
    // b leaves b out (passed as null, not logged).
    template <class F>
    void useTexts(uint64_t a, uint64_t b, F&& fn) {
        withTexts(a, b, [](void* context, const char* ta, const char* tb) { (*static_cast<F*>(context))(ta, tb); },
                  &fn);
    }
    template <class F>
    void useText(uint64_t a, F&& fn) {
        useTexts(a, 0, [&fn](const char* ta, const char*) { fn(ta); });
    }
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

    template <bool kThreadStep>
    void runLoop(uint64_t* record, const uint8_t* ip);

    // An operand of a decoded instruction.
    enum class QuickKind : uint8_t { Own, Shared, Immediate, Memory, MemoryIndexed };
    struct QUICK_OPERAND_T {
        QuickKind mKind;
        // Own / Shared: the register's index in its record. Memory forms: the base register's
        // number (0-46) and, indexed, the index register's.
        uint8_t mRegister;
        uint8_t mIndex;
        int32_t mDisplacement;
        // An immediate as the command reads it: sign- or zero-extended, or a float's double.
        uint64_t mImmediate;
    };
    // An instruction as the decoder reads it, before it is shaped into a record. Its size and
    // alignment are those of a record slot: mForms holds the records in slots of this type.
    struct alignas(64) QUICK_FORM_T {
        QuickOp mOp;
        uint8_t mCondition;
        // Bytes to the next instruction.
        uint8_t mBytes;
        int32_t mJump;
        QUICK_OPERAND_T mOperand[3];
    };
    // Every this many jumps and loops one goes through its handler instead, so that whoever
    // wraps a group's handler (an instruction budget) still sees a loop of decoded commands.
    static constexpr uint32_t kQuickJumps = 16;
    // Decodes the instruction at ip (a word of the image at a multiple of 4 from its start)
    // and records the result in the index.
    [[gnu::noinline]] uint32_t decodeForm(const uint8_t* ip);
    bool decodeOperand(uint8_t desc, const uint8_t*& p, bool advance, ReadAs as, QUICK_OPERAND_T& out,
                       uint8_t& next) const;
    void freeForms();

    // The readers' fast path (see below the class): true with the operand decoded, or false
    // having changed nothing.
    bool quickStart(const uint8_t* ip, uint64_t span) const;
    template <ReadAs kAs, Next kNext>
    [[gnu::always_inline]] bool quickOperand(const uint64_t* record, uint8_t& desc, const uint8_t*& ip,
                                             bool advance, uint64_t& value, uint64_t& address) const;
    // What the checked path decoded: values as bits, addresses, where the pointer ends.
    struct OperandRead {
        uint64_t mValue;
        uint64_t mAddress;
        const uint8_t* mpIp;
        uint8_t mDesc;
    };
    struct PairRead {
        uint64_t mValueA;
        uint64_t mAddressA;
        uint64_t mValueB;
        uint64_t mAddressB;
        const uint8_t* mpIp;
    };
    template <ReadAs kAs>
    uint64_t readGeneral(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                         bool advance);
    template <ReadAs kAs>
    uint64_t readOne(uint64_t* record, const uint8_t*& ip, uint64_t& address);
    template <ReadAs kAsA, ReadAs kAsB>
    PairRead readTwo(uint64_t* record, const uint8_t*& ip);
    // The checked path: every form, every check, with its log lines.
    uint64_t operandBits(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip, bool advance,
                         ReadAs as);
    [[gnu::cold, gnu::noinline]] OperandRead operandChecked(uint64_t* record, uint8_t desc, const uint8_t* ip,
                                                            bool advance, ReadAs as);
    [[gnu::cold, gnu::noinline]] OperandRead oneChecked(uint64_t* record, const uint8_t* ip, ReadAs as);
    [[gnu::cold, gnu::noinline]] PairRead twoChecked(uint64_t* record, const uint8_t* ip, ReadAs asA,
                                                     ReadAs asB);
    uint64_t decode(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip, bool advance,
                    bool& immediate, bool& wide);
    CellWidth cellWidth(uint64_t address, size_t narrowBytes) const;
    static bool inRange(uint64_t address, size_t bytes, const void* begin, const void* end);
    // The slow halves of the checks: they log and give what a refused access gives.
    [[gnu::cold, gnu::noinline]] uint64_t badRegister(uint32_t number);
    [[gnu::cold, gnu::noinline]] void badWord(const uint8_t* at);
    [[gnu::cold, gnu::noinline]] bool storeRefused(uint64_t address, uint64_t value);
    [[gnu::cold, gnu::noinline]] bool writeRefused(uint64_t address);
    // A float stored outside the script's memory: an engine object's cell takes the whole
    // double, as its reads do.
    bool storeFloatElsewhere(uint64_t address, double value);
    [[gnu::cold, gnu::noinline]] const uint8_t* codeRefused(uint64_t address, const char* what);
    // One subtraction and one comparison: whether a whole word at address lies in the image.
    bool isWordInImage(uint64_t address) const { return address - mImageBase <= mImageWordLimit; }
    // The bounds of the fast path as the script has them, read where they are tested (the
    // same calls as cQuickView's, for the reads below written once for both).
    template <size_t kWords>
    bool hasWindow(const uint8_t* ip) const {
        return reinterpret_cast<uintptr_t>(ip) - mImageBase < mImageSpans[kWords];
    }
    bool isVariableCell(uint64_t address) const { return address - mVariablesBase < mVariablesCellCount; }
    const uint64_t* sharedRecords() const { return mpRecords; }
    // The fast path's reads against the bounds of a script or a view.
    template <ReadAs kAs, Next kNext, class Bounds>
    [[gnu::always_inline]] static bool quickOperandIn(const Bounds& bounds, const uint64_t* record,
                                                      uint8_t& desc, const uint8_t*& ip, bool advance,
                                                      uint64_t& value, uint64_t& address);
    template <class Bounds, ReadAs kA, ReadAs kB, ReadAs... kMore>
    [[gnu::always_inline]] static bool quickReadIn(const Bounds& bounds, const uint64_t* record,
                                                   const uint8_t* ip, OPERANDS_T<2 + sizeof...(kMore)>& out);
    template <class Bounds, ReadAs... kMore, size_t kCount, size_t... kIndex>
    [[gnu::always_inline]] static bool quickReadMore(const Bounds& bounds, const uint64_t* record, uint8_t& d,
                                                     const uint8_t*& p, OPERANDS_T<kCount>& out,
                                                     std::index_sequence<kIndex...>);
    template <class Bounds, ReadAs kAs>
    [[gnu::always_inline]] static bool quickReadOneIn(const Bounds& bounds, const uint64_t* record,
                                                      const uint8_t* ip, OPERANDS_T<1>& out);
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
    [[gnu::cold, gnu::noinline]] uint64_t refuse(uint64_t& address, const char* what, uint64_t at);
    // Copies bytes from / to a registered object, under the registry's lock so that the
    // object cannot go meanwhile; false when the bytes are not wholly inside one range (or,
    // writing, when that range is read-only).
    static bool readObject(uint64_t address, void* out, size_t bytes);
    // A text inside the image or the script's memory, or null.
    const char* localText(uint64_t address) const;
    void withTexts(uint64_t a, uint64_t b, void (*fn)(void*, const char*, const char*), void* context);
    [[gnu::cold, gnu::noinline]] void textRefused(uint64_t address);
    static bool writeObject(uint64_t address, const void* in, size_t bytes);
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
    // mImageSpans[k]: the places in the image at which 8k bytes still fit (0 while there is
    // no image): address - mImageBase < span for a window of whole words the fast path may read.
    uint64_t mImageSpans[kSpanCount] = {};
    // The variables as the number of places at which a whole 64-bit cell starts (0 while
    // there is none): address - mVariablesBase < mVariablesCellCount for a wide cell.
    uint64_t mVariablesBase = 0;
    uint64_t mVariablesCellCount = 0;
    uint64_t* mpRecords = nullptr;
    // One entry per word of the image, plus one past its end that sends execution to the
    // handler: the decoded record's slot in mForms, the label of the code that runs it and the
    // instruction's length in words (the layout is scriptShape's, tScriptShapes.h). A zero
    // entry is a word not decoded yet.
    uint32_t* mpFormIndex = nullptr;
    std::vector<QUICK_FORM_T> mForms;
    // Numbers of records dropped by codeChanged, for the next decodes to take.
    std::vector<uint32_t> mFreeForms;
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
    bool mbThreadStep = false;
    bool mbTerminated = false;

    // Held by the script's update and message runs, and by its termination, so that a
    // script killed from another thread is never freed under a running handler.
    std::recursive_mutex mRunLock;
    uint32_t mLockCount = 0;  // levels of mRunLock held, under the lock
    uint32_t mRunDepth = 0;   // runs in progress, under the lock
    std::atomic<bool> mbTerminatePending{false};
};

// --- The operand readers' hot paths, inline so that handlers decode without calls. ---
//
// Each reader first tries the forms a script uses all the time (registers, immediates and
// 64-bit cells of the variables, every word inside the image) without touching anything but
// locals. Whatever that does not cover (a word past the image, a bad register number, a cell
// outside the variables, a fault already raised) makes it give up having changed nothing,
// and the reader is done again by the checked path, which logs and refuses as it must.

inline bool tScript::inRange(uint64_t address, size_t bytes, const void* begin, const void* end) {
    const uint64_t b = reinterpret_cast<uintptr_t>(begin);
    const uint64_t e = reinterpret_cast<uintptr_t>(end);
    return begin != nullptr && address >= b && address <= e && bytes <= e - address;
}

inline bool tScript::quickStart(const uint8_t* ip, uint64_t span) const {
    return !mbFault && reinterpret_cast<uintptr_t>(ip) - mImageBase < span;
}

inline tScript::cQuickView::cQuickView(const tScript& script)
    : mImageBase(script.mImageBase),
      mImageWordLimit(script.mImageWordLimit),
      mWindowEnd(script.mImageBase + script.mImageSpans[1]),
      mBlockBase(script.mBlockBase),
      mBlockCellLimit(script.mBlockCellLimit),
      mVariablesBase(script.mVariablesBase),
      mVariablesCellCount(script.mVariablesCellCount),
      mpRecords(script.mpRecords) {}

template <tScript::ReadAs kAs, tScript::Next kNext>
inline bool tScript::quickOperand(const uint64_t* record, uint8_t& desc, const uint8_t*& ip, bool advance,
                                  uint64_t& value, uint64_t& address) const {
    return quickOperandIn<kAs, kNext>(*this, record, desc, ip, advance, value, address);
}

// The words at ip and ip + 4 are known to lie in the image; so is the one at ip + 8 when kNext
// is InImage.
template <tScript::ReadAs kAs, tScript::Next kNext, class Bounds>
inline bool tScript::quickOperandIn(const Bounds& bounds, const uint64_t* record, uint8_t& desc,
                                    const uint8_t*& ip, bool advance, uint64_t& value, uint64_t& address) {
    constexpr bool kTarget =
        kAs == ReadAs::UnsignedTarget || kAs == ReadAs::SignedTarget || kAs == ReadAs::FloatTarget;
    constexpr bool kSigned = kAs == ReadAs::Signed || kAs == ReadAs::SignedTarget;
    constexpr bool kFloat = kAs == ReadAs::Float || kAs == ReadAs::FloatTarget;
    const uint8_t d = desc;
    const uint8_t* p = ip;
    const auto registerOperand = [&](const uint64_t* cell) __attribute__((always_inline)) {
        value = *cell;
        address = reinterpret_cast<uintptr_t>(cell);
        if constexpr (kNext != Next::Unused) desc = p[3];
        if (advance) ip = p + 4;
        return true;
    };
    // The thread's own registers first: most operands are those.
    if (d < kSharedRegisterBase) [[likely]] {
        return registerOperand(&record[d]);
    }
    // Then memory cells and immediates, each behind one test; the shared registers last. The
    // word behind the descriptor is read in each branch, as that branch takes it, so that it is
    // not held across the tests.
    if (d >= 0x40) {
        const uint32_t base = d & 0x3Fu;
        if (base > kLastRegister) return false;
        const uint64_t* shared = bounds.sharedRecords();
        // The base register's cell, in the thread's record or in record 0: two address
        // computations and a choice between them rather than a branch.
        const uintptr_t ownCell = reinterpret_cast<uintptr_t>(record) + uintptr_t{base} * 8;
        const uintptr_t sharedCell =
            reinterpret_cast<uintptr_t>(shared) + uintptr_t{base} * 8 - uintptr_t{kSharedRegisterBase} * 8;
        uint64_t target;
        std::memcpy(&target, reinterpret_cast<const void*>(base < kSharedRegisterBase ? ownCell : sharedCell),
                    sizeof(target));
        if (d & 0x40) [[likely]] {
            int32_t displacement;
            std::memcpy(&displacement, p + 4, sizeof(displacement));
            target += static_cast<uint64_t>(int64_t{displacement});
        } else {
            uint32_t ext;
            std::memcpy(&ext, p + 4, sizeof(ext));
            const uint32_t index = ext & 0xFFFFu;
            if (index > kLastRegister) return false;
            target += index < kSharedRegisterBase ? record[index] : shared[index - kSharedRegisterBase];
            target += static_cast<uint64_t>(int64_t{static_cast<int16_t>(ext >> 16)});
        }
        if (!bounds.isVariableCell(target)) return false;
        std::memcpy(&value, reinterpret_cast<const void*>(static_cast<uintptr_t>(target)), sizeof(value));
        address = target;
    } else if (d > kLastRegister) {
        if constexpr (kTarget) return false;
        uint32_t ext;
        std::memcpy(&ext, p + 4, sizeof(ext));
        if constexpr (kFloat) {
            value = std::bit_cast<uint64_t>(double{std::bit_cast<float>(ext)});
        } else if constexpr (kSigned) {
            value = static_cast<uint64_t>(int64_t{static_cast<int32_t>(ext)});
        } else {
            value = ext;
        }
        address = reinterpret_cast<uintptr_t>(p + 4);
    } else {
        return registerOperand(&bounds.sharedRecords()[d - kSharedRegisterBase]);
    }
    p += 8;
    ip = p;
    if constexpr (kNext == Next::InImage) {
        desc = p[0];
    } else if constexpr (kNext == Next::Checked) {
        desc = bounds.isWordInImage(reinterpret_cast<uintptr_t>(p)) ? p[0] : 0;
    }
    return true;
}

// The instruction pointer is read once, kept in a register and written back once: the slow
// path returns what it decoded by value instead of writing through the caller's references.
template <tScript::ReadAs kAs>
inline uint64_t tScript::readGeneral(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                                     bool advance) {
    uint8_t d = desc;
    const uint8_t* p = ip;
    uint64_t value, at;
    if (!quickStart(p, mImageSpans[1]) ||
        !quickOperand<kAs, Next::Checked>(record, d, p, advance, value, at)) {
        const OperandRead r = operandChecked(record, desc, ip, advance, kAs);
        d = r.mDesc;
        p = r.mpIp;
        value = r.mValue;
        at = r.mAddress;
    }
    desc = d;
    ip = p;
    address = at;
    return value;
}

inline uint64_t tScript::getOperand(uint64_t* record, uint8_t& desc, uint64_t& address, const uint8_t*& ip,
                                    bool advance) {
    return readGeneral<ReadAs::Unsigned>(record, desc, address, ip, advance);
}

inline int64_t tScript::getOperandSized(uint64_t* record, uint8_t& desc, uint64_t& address,
                                        const uint8_t*& ip, bool advance) {
    return static_cast<int64_t>(readGeneral<ReadAs::Signed>(record, desc, address, ip, advance));
}

inline double tScript::getFloatRegister(uint64_t* record, uint8_t& desc, uint64_t& address,
                                        const uint8_t*& ip, bool advance) {
    return std::bit_cast<double>(readGeneral<ReadAs::Float>(record, desc, address, ip, advance));
}

// One operand, its descriptor in byte 3; the pointer ends behind it.
template <tScript::ReadAs kAs>
inline uint64_t tScript::readOne(uint64_t* record, const uint8_t*& ip, uint64_t& address) {
    const uint8_t* p = ip;
    uint64_t value, at;
    uint8_t d = 0;
    if (!quickStart(p, mImageSpans[1]) ||
        (d = p[3], !quickOperand<kAs, Next::Checked>(record, d, p, true, value, at))) {
        const OperandRead r = oneChecked(record, ip, kAs);
        p = r.mpIp;
        value = r.mValue;
        at = r.mAddress;
    }
    ip = p;
    address = at;
    return value;
}

// Two operands, the first descriptor in byte 2; the pointer ends behind both.
template <tScript::ReadAs kAsA, tScript::ReadAs kAsB>
inline tScript::PairRead tScript::readTwo(uint64_t* record, const uint8_t*& ip) {
    const uint8_t* p = ip;
    uint8_t d = 0;
    PairRead r;
    if (!quickStart(p, mImageSpans[2]) ||
        (d = p[2], !quickOperand<kAsA, Next::InImage>(record, d, p, false, r.mValueA, r.mAddressA)) ||
        !quickOperand<kAsB, Next::Checked>(record, d, p, true, r.mValueB, r.mAddressB)) {
        r = twoChecked(record, ip, kAsA, kAsB);
        p = r.mpIp;
    }
    ip = p;
    return r;
}

// A and B take at most 16 bytes, each further operand at most 8: the window covers them all,
// and the descriptor of each operand but the first lies inside it.
template <class Bounds, tScript::ReadAs kA, tScript::ReadAs kB, tScript::ReadAs... kMore>
inline bool tScript::quickReadIn(const Bounds& bounds, const uint64_t* record, const uint8_t* ip,
                                 OPERANDS_T<2 + sizeof...(kMore)>& out) {
    constexpr size_t kWords = 2 + sizeof...(kMore);
    const uint8_t* p = ip;
    if (!bounds.template hasWindow<kWords>(p)) return false;
    uint8_t d = p[2];
    if (!quickOperandIn<kA, Next::InImage>(bounds, record, d, p, false, out.mValue[0], out.mAddress[0]) ||
        !quickOperandIn<kB, Next::Unused>(bounds, record, d, p, true, out.mValue[1], out.mAddress[1])) {
        return false;
    }
    const bool ok = quickReadMore<Bounds, kMore...>(bounds, record, d, p, out,
                                                    std::make_index_sequence<sizeof...(kMore)>{});
    out.mpNext = p;
    return ok;
}

// The further operands at constant places of out (2 + kIndex), so that a caller's out stays in
// registers.
template <class Bounds, tScript::ReadAs... kMore, size_t kCount, size_t... kIndex>
inline bool tScript::quickReadMore([[maybe_unused]] const Bounds& bounds,
                                   [[maybe_unused]] const uint64_t* record, uint8_t& d, const uint8_t*& p,
                                   OPERANDS_T<kCount>& out, std::index_sequence<kIndex...>) {
    return ((d = p[3], quickOperandIn<kMore, Next::Unused>(bounds, record, d, p, true, out.mValue[2 + kIndex],
                                                           out.mAddress[2 + kIndex])) &&
            ...);
}

template <class Bounds, tScript::ReadAs kAs>
inline bool tScript::quickReadOneIn(const Bounds& bounds, const uint64_t* record, const uint8_t* ip,
                                    OPERANDS_T<1>& out) {
    const uint8_t* p = ip;
    if (!bounds.template hasWindow<1>(p)) return false;
    uint8_t d = p[3];
    if (!quickOperandIn<kAs, Next::Unused>(bounds, record, d, p, true, out.mValue[0], out.mAddress[0])) {
        return false;
    }
    out.mpNext = p;
    return true;
}

template <tScript::ReadAs kA, tScript::ReadAs kB, tScript::ReadAs... kMore>
inline bool tScript::cQuickView::read(const uint64_t* record, const uint8_t* ip,
                                      OPERANDS_T<2 + sizeof...(kMore)>& out) const {
    return quickReadIn<cQuickView, kA, kB, kMore...>(*this, record, ip, out);
}

template <tScript::ReadAs kAs>
inline bool tScript::cQuickView::readOne(const uint64_t* record, const uint8_t* ip,
                                         OPERANDS_T<1>& out) const {
    return quickReadOneIn<cQuickView, kAs>(*this, record, ip, out);
}

template <tScript::ReadAs kA, tScript::ReadAs kB, tScript::ReadAs... kMore>
inline bool tScript::quickRead(const uint64_t* record, const uint8_t* ip,
                               OPERANDS_T<2 + sizeof...(kMore)>& out) const {
    return !mbFault && quickReadIn<tScript, kA, kB, kMore...>(*this, record, ip, out);
}

template <tScript::ReadAs kAs>
inline bool tScript::quickReadOne(const uint64_t* record, const uint8_t* ip, OPERANDS_T<1>& out) const {
    return !mbFault && quickReadOneIn<tScript, kAs>(*this, record, ip, out);
}

inline int64_t tScript::getRegister(uint64_t* record, const uint8_t*& ip) {
    uint64_t address;
    return static_cast<int64_t>(readOne<ReadAs::Signed>(record, ip, address));
}

inline uint64_t tScript::getRegisterU(uint64_t* record, const uint8_t*& ip) {
    uint64_t address;
    return readOne<ReadAs::Unsigned>(record, ip, address);
}

inline double tScript::getFloatOperand(uint64_t* record, const uint8_t*& ip) {
    uint64_t address;
    return std::bit_cast<double>(readOne<ReadAs::Float>(record, ip, address));
}

inline uint64_t tScript::getOperandAt(uint64_t* record, const uint8_t*& ip, uint64_t& address) {
    return readOne<ReadAs::Unsigned>(record, ip, address);
}

inline uint64_t tScript::getOperandAtV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA,
                                       uint64_t& addressB) {
    const PairRead r = readTwo<ReadAs::Unsigned, ReadAs::Unsigned>(record, ip);
    addressA = r.mAddressA;
    addressB = r.mAddressB;
    return r.mValueB;
}

inline int64_t tScript::getOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    const PairRead r = readTwo<ReadAs::Unsigned, ReadAs::Signed>(record, ip);
    addressA = r.mAddressA;
    return static_cast<int64_t>(r.mValueB);
}

inline uint64_t tScript::getOperandUV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    const PairRead r = readTwo<ReadAs::Unsigned, ReadAs::Unsigned>(record, ip);
    addressA = r.mAddressA;
    return r.mValueB;
}

inline double tScript::getFloatOperandV(uint64_t* record, const uint8_t*& ip, uint64_t& addressA) {
    const PairRead r = readTwo<ReadAs::Unsigned, ReadAs::Float>(record, ip);
    addressA = r.mAddressA;
    return std::bit_cast<double>(r.mValueB);
}

inline void tScript::getRegisterRef(uint64_t* record, const uint8_t*& ip, int64_t& a, int64_t& b) {
    const PairRead r = readTwo<ReadAs::Signed, ReadAs::Signed>(record, ip);
    a = static_cast<int64_t>(r.mValueA);
    b = static_cast<int64_t>(r.mValueB);
}

inline void tScript::getRegisterRefU(uint64_t* record, const uint8_t*& ip, uint64_t& a, uint64_t& b) {
    const PairRead r = readTwo<ReadAs::Unsigned, ReadAs::Unsigned>(record, ip);
    a = r.mValueA;
    b = r.mValueB;
}

inline void tScript::getPointerOperand(uint64_t* record, const uint8_t*& ip, double& a, double& b) {
    const PairRead r = readTwo<ReadAs::Float, ReadAs::Float>(record, ip);
    a = std::bit_cast<double>(r.mValueA);
    b = std::bit_cast<double>(r.mValueB);
}

inline void tScript::getPointerOperand2(uint64_t* record, const uint8_t*& ip, int64_t& a, double& b) {
    const PairRead r = readTwo<ReadAs::Signed, ReadAs::Float>(record, ip);
    a = static_cast<int64_t>(r.mValueA);
    b = std::bit_cast<double>(r.mValueB);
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
