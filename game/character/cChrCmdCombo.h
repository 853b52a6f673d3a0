#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class tCharacter;

// One line of a script's command table (12 bytes). The character script gives one table of
// combo lines and one of special-attack lines, each ended by an entry whose offset is -1.
struct CMD_LINE_T {
    // Ground condition (mGround).
    enum : uint8_t { GROUND_NONE = 0, GROUND_GROUND = 1, GROUND_AIR = 2 };
    // State condition (mState).
    enum : uint8_t { STATE_NONE = 0, STATE_HIT = 1, STATE_SUPER = 2, STATE_GUARD = 3, STATE_DAMAGE = 4, STATE_ETCF = 5 };
    // mFlags.
    enum : uint32_t {
        FLAG_CANCEL_DISABLE = 1u << 0,
        FLAG_CANCEL_SUPER = 1u << 1,
        FLAG_CANCEL_GUARD = 1u << 2,
        FLAG_CANCEL_DAMAGE = 1u << 3,
        FLAG_CANCEL_ALWAYS = 1u << 4,
        FLAG_CANCEL_NO_HIT = 1u << 5,
        FLAG_CANCEL_FAST = 1u << 6,
        FLAG_GUARD_OK = 1u << 7,
        FLAG_BUTTON2 = 1u << 8,
        FLAG_NO_CLEAR = 1u << 9,
        FLAG_COMBO_NO_WAIT_END = 1u << 10,
        FLAG_RIZAVODI_DEBUFF = 1u << 11,
        FLAG_RIZAVODI_IGNORE_ARMOR = 1u << 12,
        FLAG_RIZAVODI_IGNORE_THROW = 1u << 13,
    };
    static constexpr int32_t kEnd = -1;
    static constexpr uint8_t kNoSlot = 0xFF;

    // The line's first command in the script's code area.
    int32_t mOffset = kEnd;
    // Special lines: start only from an action class below it. Combo lines: the time in the
    // current action must reach level - 1 (0xFF: no limit).
    uint8_t mLevel = 0;
    uint8_t mGround = GROUND_NONE;
    uint8_t mState = STATE_NONE;
    // The player's attack-skill slot 0-7, kNoSlot none.
    uint8_t mSkillSlot = kNoSlot;
    uint32_t mFlags = 0;
};
static_assert(sizeof(CMD_LINE_T) == 12);

// A condition that guards a pending request: the request may start only while every limit
// of its command passes.
class iChrCmdLimit {
public:
    explicit iChrCmdLimit(uint8_t kind) : mKind(kind) {}
    virtual ~iChrCmdLimit() = default;
    virtual bool test(const tCharacter& character) const = 0;

    // Lines add and drop limits every few frames for every character: small ones are kept on
    // a per-thread free list instead of going back to the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The opcode that made the limit.
    uint8_t mKind;
};

// Flag word bits against a mask: any set, none set, or all of the mask exactly.
class cChrCmdLimit_FlagTst : public iChrCmdLimit {
public:
    cChrCmdLimit_FlagTst(uint8_t index, uint32_t mask) : iChrCmdLimit(15), mIndex(index), mMask(mask) {}
    bool test(const tCharacter& character) const override;
    uint8_t mIndex;
    uint32_t mMask;
};
class cChrCmdLimit_FlagNTst : public iChrCmdLimit {
public:
    cChrCmdLimit_FlagNTst(uint8_t index, uint32_t mask) : iChrCmdLimit(16), mIndex(index), mMask(mask) {}
    bool test(const tCharacter& character) const override;
    uint8_t mIndex;
    uint32_t mMask;
};
class cChrCmdLimit_FlagEq : public iChrCmdLimit {
public:
    cChrCmdLimit_FlagEq(uint8_t index, uint32_t mask) : iChrCmdLimit(17), mIndex(index), mMask(mask) {}
    bool test(const tCharacter& character) const override;
    uint8_t mIndex;
    uint32_t mMask;
};
// The player's WP reaches n; other characters pass.
class cChrCmdLimit_Wp : public iChrCmdLimit {
public:
    explicit cChrCmdLimit_Wp(uint16_t n) : iChrCmdLimit(18), mWp(n) {}
    bool test(const tCharacter& character) const override;
    uint16_t mWp;
};
// The player may use the skill of the slot; other characters pass.
class cChrCmdLimit_WpSkillAttack : public iChrCmdLimit {
public:
    explicit cChrCmdLimit_WpSkillAttack(uint8_t slot) : iChrCmdLimit(19), mSlot(slot) {}
    bool test(const tCharacter& character) const override;
    uint8_t mSlot;
};
// The character is in the action.
class cChrCmdLimit_AnmNo : public iChrCmdLimit {
public:
    explicit cChrCmdLimit_AnmNo(uint16_t action) : iChrCmdLimit(20), mAction(action) {}
    bool test(const tCharacter& character) const override;
    uint16_t mAction;
};
// The event flag's state is the wanted one (a missing flag is false).
class cChrCmdLimit_EventFlag : public iChrCmdLimit {
public:
    cChrCmdLimit_EventFlag(uint32_t hash, bool want) : iChrCmdLimit(21), mHash(hash), mbWant(want) {}
    bool test(const tCharacter& character) const override;
    uint32_t mHash;
    bool mbWant;
};
// A callable of another component decides.
class cChrCmdLimit_ExtraCb : public iChrCmdLimit {
public:
    using Callback = std::function<bool(const cChrCmdLimit_ExtraCb&)>;
    cChrCmdLimit_ExtraCb(Callback callback, uint32_t value)
        : iChrCmdLimit(22), mCallback(std::move(callback)), mValue(value) {}
    bool test(const tCharacter& character) const override;
    Callback mCallback;
    uint32_t mValue;
};

// A character's command object: lines, small programs in the character script, that wait
// for input patterns, test conditions and finally request an action; limits guard the
// pending request.
//
// A line's commands are 32-bit words; the low byte of the first is the opcode. Every read is
// checked against the script's code area: a command that would read past it counts as an
// unknown opcode (warned once per line) and ends the line's work for the frame.
class iChrCmd {
public:
    class Line {
    public:
        Line(const uint8_t* start, const CMD_LINE_T* entry, const uint8_t* codeBegin, const uint8_t* codeEnd);
        virtual ~Line() = default;
        Line(const Line&) = default;
        Line& operator=(const Line&) = default;

        // Back to the first command; a combo line forgets its action list.
        void reset();
        virtual void update(iChrCmd& command, tCharacter& character) {
            (void)command;
            (void)character;
        }
        // The test every wait of the line makes again: true without an action list met (op 3,
        // combo lines only); else the current action must be in the list and, unless the
        // entry's level byte is 0xFF, the time in the action must reach level - 1.
        bool check(const tCharacter& character) const;
        // Opcodes 4-24: the next command when this one passed; null when the line's work
        // for the frame ends (it failed and was reset, or it waits here).
        const uint8_t* execCmd(const uint8_t* cmd, iChrCmd& command, tCharacter& character);

        const uint8_t* mStart;
        // Null only before the line is built.
        const uint8_t* mPos = nullptr;
        float mWait = 0.0f;
        float mHold = 0.0f;
        uint32_t mInput = 0;
        uint32_t mInputOld = 0;
        const CMD_LINE_T* mpEntry;
        // The op-3 command a combo line last met; null before one (and always on special lines).
        const uint8_t* mpWaitAnm = nullptr;

    protected:
        // Whether n bytes at p lie in the code area.
        bool readable(const uint8_t* p, size_t n) const;
        // The operands at p + offset; callers test readable first.
        static uint32_t u32(const uint8_t* p, size_t offset);
        static int16_t s16(const uint8_t* p, size_t offset);
        static uint16_t u16(const uint8_t* p, size_t offset) { return static_cast<uint16_t>(s16(p, offset)); }
        // The bytes of the zero-terminated, word-padded text at p; 0 when it runs past the code.
        size_t textLength(const uint8_t* p) const;
        // The warning for an opcode this line cannot run (once per line), then the frame ends.
        const uint8_t* unknown(uint32_t opcode);
        // Back to the start; the frame's work ends.
        const uint8_t* fail() {
            reset();
            return nullptr;
        }
        // Waits at this command.
        const uint8_t* stay(const uint8_t* cmd) {
            mPos = cmd;
            return nullptr;
        }
        const uint8_t* inputWait(const uint8_t* cmd, tCharacter& character);
        const uint8_t* directionStep(const uint8_t* cmd, iChrCmd& command, tCharacter& character);
        void passInput(uint32_t input) {
            mWait = mHold = 0.0f;
            mInputOld = mInput;
            mInput = input;
        }

        const uint8_t* mCodeBegin;
        const uint8_t* mCodeEnd;
        bool mbWarned = false;
        // The direction step asks for one more run of the line in the same frame.
        bool mbRerun = false;
    };

    explicit iChrCmd(tCharacter* owner) : mpOwner(owner) {}
    virtual ~iChrCmd() = default;

    virtual void reset();
    // The button-2 window, then every line in order.
    virtual void update();
    // Every limit passes (true for none).
    bool checkLimits() const;
    void clearLimits() { mLimits.clear(); }
    virtual void clearLines() = 0;
    // One line per entry of the table up to its -1 entry, its start the code area plus the
    // offset; false when [table, tableEnd) ends before such an entry (the lines so far stay).
    bool buildLines(const uint8_t* table, const uint8_t* tableEnd, const uint8_t* codeBegin,
                    const uint8_t* codeEnd);
    virtual size_t getLineCount() const = 0;
    virtual Line& getLine(size_t index) = 0;

    tCharacter* mpOwner;
    int16_t mAction = -1;
    uint32_t mInput0 = 0;
    uint32_t mInput6 = 0;
    uint32_t mInput7 = 0;
    std::vector<std::unique_ptr<iChrCmdLimit>> mLimits;
    const uint8_t* mpTable = nullptr;
    // The table's entries, copied when the lines are built (a table may sit at any byte of
    // the script); the lines point here.
    std::vector<CMD_LINE_T> mEntries;

protected:
    virtual void addLine(const uint8_t* start, const CMD_LINE_T* entry, const uint8_t* codeBegin,
                         const uint8_t* codeEnd) = 0;
};

// The combo lines: normal attack strings.
class cChrCmdCombo : public iChrCmd {
public:
    class Line final : public iChrCmd::Line {
    public:
        using iChrCmd::Line::Line;
        void update(iChrCmd& command, tCharacter& character) override;
    };

    explicit cChrCmdCombo(tCharacter* owner = nullptr) : iChrCmd(owner) {}
    void reset() override;
    // As the base, over the lines' own type.
    void update() override;
    void clearLines() override { mLines.clear(); }
    size_t getLineCount() const override { return mLines.size(); }
    Line& getLine(size_t index) override { return mLines[index]; }

    std::vector<Line> mLines;
    // The entry of the line that requested the action.
    const CMD_LINE_T* mpEntry = nullptr;

protected:
    void addLine(const uint8_t* start, const CMD_LINE_T* entry, const uint8_t* codeBegin,
                 const uint8_t* codeEnd) override {
        mLines.emplace_back(start, entry, codeBegin, codeEnd);
    }
};

// The special-attack lines: special attacks and attack skills, accepted by the action update
// through tryAccept.
class cChrCmdSpatk : public iChrCmd {
public:
    class Line final : public iChrCmd::Line {
    public:
        using iChrCmd::Line::Line;
        void update(iChrCmd& command, tCharacter& character) override;
    };

    explicit cChrCmdSpatk(tCharacter* owner = nullptr) : iChrCmd(owner) {}
    void reset() override;
    // The hold time runs down, then the lines.
    void update() override;
    void clearLines() override { mLines.clear(); }
    size_t getLineCount() const override { return mLines.size(); }
    Line& getLine(size_t index) override { return mLines[index]; }

    // 0 accept as is, 1 refuse, 2 accept with the accept writes; kinds 0-5.
    uint8_t judge(uint8_t kind);
    // judge: 0 true, 1 false, 2 accepts (flags, hold time, button-2 window, skill use) and true.
    bool tryAccept(uint8_t kind);

    std::vector<Line> mLines;
    // A copy of the requesting line's entry (a skill's entry for skill lines).
    CMD_LINE_T mEntry;
    float mHoldTime = 0.0f;
    // The last judge step reached (10 after an accept).
    uint8_t mStep = 0;

protected:
    void addLine(const uint8_t* start, const CMD_LINE_T* entry, const uint8_t* codeBegin,
                 const uint8_t* codeEnd) override {
        mLines.emplace_back(start, entry, codeBegin, codeEnd);
    }
};
