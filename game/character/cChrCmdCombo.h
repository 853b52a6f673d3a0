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
    // One line's running state, plain data: a command keeps its lines in one array, so every
    // character's lines lie together and a frame reads them in one pass. Code positions are byte
    // offsets into the command's code area.
    struct Line {
        static constexpr uint32_t kNone = 0xFFFFFFFFu;
        // mFlags.
        static constexpr uint8_t FLAG_WARNED = 1u << 0;
        // The wait at mPos (op 4, 5 or 6) has its operands in mWait*: a frame spent waiting
        // reads no code.
        static constexpr uint8_t FLAG_WAIT_KEPT = 1u << 1;
        // The action list at mWaitAnm holds mListAction.
        static constexpr uint8_t FLAG_LIST_HIT = 1u << 2;
        // The line's first command is an op 3 of mStartSkip bytes and its list holds mListAction:
        // a line back at its start passes that command without reading it.
        static constexpr uint8_t FLAG_START_HIT = 1u << 3;
        // The command after the first one (an op 3) is an op 4 or 5 lying whole in the code.
        static constexpr uint8_t FLAG_START_WAIT = 1u << 4;

        // Back to the first command; a combo line forgets the action list it met (what it knows
        // of its first command stays: the code does not change under its lines).
        void reset() {
            mPos = mStart;
            mWait = mHold = 0.0f;
            mInput = mInputOld = 0;
            mWaitAnm = kNone;
            mFlags &= FLAG_WARNED | FLAG_START_HIT | FLAG_START_WAIT;
        }

        // The first command; the code's size when the entry's offset lies outside it.
        uint32_t mStart = 0;
        // The command the line runs next or waits at.
        uint32_t mPos = 0;
        float mWait = 0.0f;
        float mHold = 0.0f;
        // The input that passed the last wait, and the one before it.
        uint32_t mInput = 0;
        uint32_t mInputOld = 0;
        // The op-3 command a combo line last met; kNone before one (and always on special lines).
        uint32_t mWaitAnm = kNone;
        // The entry's level byte, copied so that the waits never read the entries.
        uint8_t mLevel = 0;
        uint8_t mFlags = 0;
        uint16_t mListAction = 0;
        // The operands of the wait at mPos while FLAG_WAIT_KEPT is set (op 6: its count in
        // mWaitWindow).
        uint32_t mWaitMask = 0;
        uint32_t mWaitValue = 0;
        int16_t mWaitWindow = 0;
        int16_t mWaitHold = 0;
        uint8_t mWaitOp = 0;
        uint8_t mWaitKind = 0;
        // The length of the line's first command when it is an op 3 whose list lies whole in
        // the code; 0 otherwise. Set when the line is built.
        uint16_t mStartSkip = 0;
    };
    static_assert(sizeof(Line) == 48);

    explicit iChrCmd(tCharacter* owner) : mpOwner(owner) {}
    virtual ~iChrCmd() = default;

    virtual void reset();
    // The button-2 window, then every line in order.
    virtual void update() = 0;
    // Every limit passes (true for none).
    bool checkLimits() const;
    void clearLimits() { mLimits.clear(); }
    void clearLines() { mLines.clear(); }
    // One line per entry of the table up to its -1 entry, its start the code area plus the
    // offset; false when [table, tableEnd) ends before such an entry (the lines so far stay).
    bool buildLines(const uint8_t* table, const uint8_t* tableEnd, const uint8_t* codeBegin,
                    const uint8_t* codeEnd);
    size_t getLineCount() const { return mLines.size(); }
    // The test every wait of the line makes again: true without an action list met (op 3,
    // combo lines only); else the current action must be in the list and, unless the
    // entry's level byte is 0xFF, the time in the action must reach level - 1.
    bool check(const Line& line, const tCharacter& character) const;
    // Reads what the line's first commands let a combo line skip (Line::mStartSkip).
    void decodeStart(Line& line) const;
    // The line built from the entry, one of mEntries; null for any other.
    const Line* findLine(const CMD_LINE_T* entry) const;

    // The request and its guards, written when a line asks for an action.
    uint32_t mInput0 = 0;
    uint32_t mInput6 = 0;
    uint32_t mInput7 = 0;
    std::vector<std::unique_ptr<iChrCmdLimit>> mLimits;
    const uint8_t* mpTable = nullptr;
    // The table's entries, copied when the lines are built (a table may sit at any byte of
    // the script).
    std::vector<CMD_LINE_T> mEntries;
    // What every frame reads starts a cache line, and the first fields of a derived command
    // complete it: the line update reads the owner, the code, the action and the lines, the
    // action decision the owner, the action and the derived command's few fields, so that each
    // pass finds a command's fields on one line.
    alignas(64) tCharacter* mpOwner;
    // The script's code area the lines run in.
    const uint8_t* mpCode = nullptr;
    uint32_t mCodeSize = 0;
    int16_t mAction = -1;
    // Line i runs entry i.
    std::vector<Line> mLines;
};

// The combo lines: normal attack strings.
class cChrCmdCombo final : public iChrCmd {
public:
    explicit cChrCmdCombo(tCharacter* owner = nullptr) : iChrCmd(owner) {}
    void reset() override;
    void update() override;

    // The entry of the line that requested the action; on the line of the base's per-frame
    // fields, which the action decision reads with it.
    const CMD_LINE_T* mpEntry = nullptr;
};

// The special-attack lines: special attacks and attack skills, accepted by the action update
// through tryAccept.
class cChrCmdSpatk final : public iChrCmd {
public:
    explicit cChrCmdSpatk(tCharacter* owner = nullptr) : iChrCmd(owner) {}
    void reset() override;
    // The hold time runs down, then the lines.
    void update() override;

    // 0 accept as is, 1 refuse, 2 accept with the accept writes; kinds 0-5.
    uint8_t judge(uint8_t kind);
    // judge: 0 true, 1 false, 2 accepts (flags, hold time, button-2 window, skill use) and true.
    bool tryAccept(uint8_t kind);

    // On the line of the base's per-frame fields.
    float mHoldTime = 0.0f;
    // The last judge step reached (10 after an accept).
    uint8_t mStep = 0;
    // A copy of the requesting line's entry (a skill's entry for skill lines).
    CMD_LINE_T mEntry;
};
