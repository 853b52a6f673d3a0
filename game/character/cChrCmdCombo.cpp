#include "character/cChrCmdCombo.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "character/cChrAi.h"
#include "character/cChrEnemy.h"
#include "character/cChrInput.h"
#include "character/cChrStatus.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "flow/iGame.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "items/cSpecDb.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 1e-5f;
// Input kinds 0-6 read these input words (current, pressed, released, recent, none, recent,
// rapid); larger kinds read 0. Held as members, so a wait loads its word without a switch.
constexpr uint32_t cChrInput::*kInputWordOfKind[7] = {&cChrInput::mButtons, &cChrInput::mTrigger,
                                                      &cChrInput::mRelease, &cChrInput::mRecent,
                                                      nullptr,              &cChrInput::mRecent,
                                                      &cChrInput::mRapid};
constexpr uint8_t kSkillCategory = 7;

// The player's WP, truncated; -1 without a gauge.
int64_t playerWp(const tCharacter& character) {
    const STATUS_WP_T* wp = character.mStatus ? character.mStatus->mWp.get() : nullptr;
    if (!wp) return -1;
    const float value = wp->get();
    return value > 0.0f ? static_cast<int64_t>(value) : 0;
}

bool isViewHidden() {
    const iGame* game = iGame::get();
    return game && game->mTime.isViewHidden();
}

bool flagTest(uint8_t mode, uint32_t bits, uint32_t mask) {
    bits &= mask;
    switch (mode) {
    case 0: return bits != 0;
    case 1: return bits == 0;
    case 2: return bits == mask;
    default: return false;
    }
}

bool eventFlag(uint32_t hash) {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    return events && events->getFlag(hash);
}

bool isAirborne(const tCharacter& character) {
    return (character.getFlagWord(2) & tCharacter::STATE_FLAG_FLOAT) ||
           (character.getFlagWord(1) & tCharacter::ACT_FLAG_FLOAT);
}

tPlayer* asPlayer(tCharacter& character) {
    return character.isPlayer() ? dynamic_cast<tPlayer*>(&character) : nullptr;
}

}  // namespace

// --- Limits ----------------------------------------------------------------------------------

namespace {

// Blocks of kLimitBlock bytes, linked through their first word. The address sanitizer gets
// every limit from the heap so that it still sees a limit used after its deletion.
#if defined(__SANITIZE_ADDRESS__)
#define YOHA_LIMIT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YOHA_LIMIT_POOL 0
#endif
#endif
#ifndef YOHA_LIMIT_POOL
#define YOHA_LIMIT_POOL 1
#endif
constexpr std::size_t kLimitBlock = YOHA_LIMIT_POOL ? 64 : 0;
struct LimitFreeList {
    void* mHead = nullptr;
    ~LimitFreeList() {
        while (mHead) {
            void* next = *static_cast<void**>(mHead);
            ::operator delete(mHead);
            mHead = next;
        }
    }
};
thread_local LimitFreeList tLimitFree;

}  // namespace

void* iChrCmdLimit::operator new(std::size_t size) {
    if (size > kLimitBlock) return ::operator new(size);
    if (void* block = tLimitFree.mHead) {
        tLimitFree.mHead = *static_cast<void**>(block);
        return block;
    }
    return ::operator new(kLimitBlock);
}

void iChrCmdLimit::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size > kLimitBlock) {
        ::operator delete(p);
        return;
    }
    *static_cast<void**>(p) = tLimitFree.mHead;
    tLimitFree.mHead = p;
}

bool cChrCmdLimit_FlagTst::test(const tCharacter& character) const {
    return (character.getFlagWord(mIndex) & mMask) != 0;
}
bool cChrCmdLimit_FlagNTst::test(const tCharacter& character) const {
    return (character.getFlagWord(mIndex) & mMask) == 0;
}
bool cChrCmdLimit_FlagEq::test(const tCharacter& character) const {
    return (character.getFlagWord(mIndex) & mMask) == mMask;
}
bool cChrCmdLimit_Wp::test(const tCharacter& character) const {
    if (!character.isPlayer()) return true;
    return playerWp(character) >= static_cast<int64_t>(mWp);
}
bool cChrCmdLimit_WpSkillAttack::test(const tCharacter& character) const {
    if (!character.isPlayer()) return true;
    const auto* player = dynamic_cast<const tPlayer*>(&character);
    return player && player->canUseSkillSlot(mSlot);
}
bool cChrCmdLimit_AnmNo::test(const tCharacter& character) const { return character.mAction == mAction; }
bool cChrCmdLimit_EventFlag::test(const tCharacter& character) const {
    (void)character;
    return eventFlag(mHash) == mbWant;
}
bool cChrCmdLimit_ExtraCb::test(const tCharacter& character) const {
    (void)character;
    return mCallback && mCallback(*this);
}

// --- Running a line --------------------------------------------------------------------------

namespace {

uint32_t u32(const uint8_t* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, sizeof(v));
    return v;
}

int16_t s16(const uint8_t* p, size_t offset) {
    int16_t v;
    std::memcpy(&v, p + offset, sizeof(v));
    return v;
}

uint16_t u16(const uint8_t* p, size_t offset) { return static_cast<uint16_t>(s16(p, offset)); }

// Whether the op-3 command at p lists the action.
inline bool listsAction(const uint8_t* p, uint16_t action) {
    const int32_t count = static_cast<int8_t>(p[4]);
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i)
        found = static_cast<int32_t>(u32(p, 8 + 4 * static_cast<size_t>(i))) == action;
    return found;
}

// The time test of iChrCmd::check, once the action is in the list.
inline bool levelReached(const iChrCmd::Line& line, const tCharacter& character) {
    if (line.mLevel != 0xFF)
        return static_cast<int32_t>(character.mActionTime) >= static_cast<int32_t>(line.mLevel) - 1;
    return true;
}

bool listHit(const iChrCmd::Line& line, uint16_t action) {
    return (line.mFlags & iChrCmd::Line::FLAG_LIST_HIT) && line.mListAction == action;
}

// The list at the offset holds the action: it is the list the line stands past, and, when it is
// the line's first command, the one a line back at its start passes without reading it.
void noteListHit(iChrCmd::Line& line, uint32_t list, uint16_t action) {
    line.mListAction = action;
    line.mFlags |= iChrCmd::Line::FLAG_LIST_HIT;
    if (list == line.mStart && line.mStartSkip)
        line.mFlags |= iChrCmd::Line::FLAG_START_HIT;
    else
        line.mFlags &= static_cast<uint8_t>(~iChrCmd::Line::FLAG_START_HIT);
}

// One line's work for one frame: its record, its command's code area and the character. The
// commands are read at pointers; the record keeps offsets.
class LineRun {
public:
    LineRun(iChrCmd& command, iChrCmd::Line& line, tCharacter& character)
        : mCommand(command),
          mLine(line),
          mCharacter(character),
          mCode(command.mpCode),
          mCodeEnd(command.mpCode + command.mCodeSize) {}

    const uint8_t* pos() const { return mCode + mLine.mPos; }
    // Moves the line; what it kept of the wait it stood at is dropped.
    void setPos(const uint8_t* p) {
        mLine.mPos = static_cast<uint32_t>(p - mCode);
        mLine.mFlags &= static_cast<uint8_t>(~iChrCmd::Line::FLAG_WAIT_KEPT);
    }
    // Whether n bytes at p lie in the code area.
    bool readable(const uint8_t* p, size_t n) const {
        // Without code both are null, and nothing is readable.
        return p >= mCode && p <= mCodeEnd && static_cast<size_t>(mCodeEnd - p) >= n;
    }
    // The bytes of the zero-terminated, word-padded text at p; 0 when it runs past the code.
    size_t textLength(const uint8_t* p) const {
        for (size_t n = 0; readable(p, n + 4); n += 4) {
            if (!p[n] || !p[n + 1] || !p[n + 2] || !p[n + 3]) return n + 4;
        }
        return 0;
    }
    // The warning for an opcode this line cannot run (once per line), then the frame ends.
    const uint8_t* unknown(uint32_t opcode) {
        if (!(mLine.mFlags & iChrCmd::Line::FLAG_WARNED)) {
            mLine.mFlags |= iChrCmd::Line::FLAG_WARNED;
            VX_WARNING("iChrCmd::Line::execCmd: unknown command %d", static_cast<int>(opcode));
        }
        return nullptr;
    }
    // Back to the start; the frame's work ends.
    const uint8_t* fail() {
        mLine.reset();
        return nullptr;
    }
    // Waits at this command.
    const uint8_t* stay(const uint8_t* cmd) {
        setPos(cmd);
        return nullptr;
    }
    void passInput(uint32_t input) {
        mLine.mWait = mLine.mHold = 0.0f;
        mLine.mInputOld = mLine.mInput;
        mLine.mInput = input;
    }
    // iChrCmd::check, remembering an action found in the list: the list never changes while
    // the line stays past it.
    bool check() {
        iChrCmd::Line& line = mLine;
        if (line.mWaitAnm == iChrCmd::Line::kNone) return true;
        const uint16_t action = mCharacter.mAction;
        if (!listHit(line, action)) {
            if (!listsAction(mCode + line.mWaitAnm, action)) return false;
            noteListHit(line, line.mWaitAnm, action);
        }
        return levelReached(line, mCharacter);
    }

    // The operands of an input wait (ops 4 and 5) or, op 6, a direction step's count.
    struct WAIT_T {
        uint8_t mOp;
        uint8_t mKind;
        int16_t mWindow;
        int16_t mHold;
        uint32_t mMask;
        uint32_t mValue;
    };
    static WAIT_T readInputWait(const uint8_t* cmd) {
        return {cmd[0], cmd[12], s16(cmd, 4), s16(cmd, 8), u32(cmd, 16), u32(cmd, 20)};
    }
    // Waits at cmd, keeping the wait's operands: the next frames run it from the record.
    const uint8_t* stayAt(const uint8_t* cmd, const WAIT_T& wait) {
        iChrCmd::Line& line = mLine;
        // Kept already: the same command, so the same operands.
        if ((line.mFlags & iChrCmd::Line::FLAG_WAIT_KEPT) && mCode + line.mPos == cmd) return nullptr;
        setPos(cmd);
        line.mWaitOp = wait.mOp;
        line.mWaitKind = wait.mKind;
        line.mWaitWindow = wait.mWindow;
        line.mWaitHold = wait.mHold;
        line.mWaitMask = wait.mMask;
        line.mWaitValue = wait.mValue;
        line.mFlags |= iChrCmd::Line::FLAG_WAIT_KEPT;
        return nullptr;
    }
    // The kept wait at mPos, as the loops would run the command there.
    const uint8_t* resumeWait() {
        if (!check()) return fail();
        const iChrCmd::Line& line = mLine;
        const WAIT_T wait{line.mWaitOp,   line.mWaitKind,  line.mWaitWindow,
                          line.mWaitHold, line.mWaitMask, line.mWaitValue};
        return wait.mOp == 6 ? stepDirection(pos(), wait.mWindow) : waitFor(pos(), wait);
    }
    // Op 4 or 5 at cmd; the operands are read once the line's check has passed.
    const uint8_t* inputWait(const uint8_t* cmd) {
        if (!check()) return fail();
        return waitFor(cmd, readInputWait(cmd));
    }
    const uint8_t* directionStep(const uint8_t* cmd) {
        if (!check()) return fail();
        return stepDirection(cmd, s16(cmd, 4));
    }

    // Opcodes 4-24: the next command when this one passed; null when the line's work for the
    // frame ends (it failed and was reset, or it waits here).
    const uint8_t* execCmd(const uint8_t* cmd);
    // The wait and the step after the line's check.
    inline const uint8_t* waitFor(const uint8_t* cmd, const WAIT_T& wait);
    const uint8_t* stepDirection(const uint8_t* cmd, int32_t count);

    iChrCmd& mCommand;
    iChrCmd::Line& mLine;
    tCharacter& mCharacter;
    const uint8_t* mCode;
    const uint8_t* mCodeEnd;
    // The direction step asks for one more run of the line in the same frame.
    bool mbRerun = false;
};

const uint8_t* LineRun::execCmd(const uint8_t* cmd) {
    if (!readable(cmd, 4)) return unknown(0xFFFFFFFFu);
    const uint32_t op = cmd[0];
    // Every fixed-length command first: its whole length must lie in the code.
    static constexpr uint8_t kLength[25] = {12, 8, 12, 0, 24, 24, 8, 8, 8, 16, 12, 8, 0,
                                            0,  12, 12, 12, 12, 8, 8, 8, 0, 12, 0, 4};
    if (op < 4 || op > 24) return unknown(op);
    if (kLength[op] && !readable(cmd, kLength[op])) return unknown(op);
    tCharacter& character = mCharacter;
    iChrCmd& command = mCommand;
    switch (op) {
    case 4:
    case 5: return inputWait(cmd);
    case 6: return directionStep(cmd);
    case 7: {
        const int64_t wp = playerWp(character);
        return wp >= 0 && wp >= static_cast<int64_t>(u32(cmd, 4)) ? cmd + 8 : fail();
    }
    case 8: {
        if (!character.isPlayer()) return cmd + 8;
        const cSkillAttackDatabase* skill = tPlayer::getSkillDatabase(cmd[4]);
        if (!skill) return cmd + 8;
        return static_cast<int64_t>(skill->mWp) > std::max<int64_t>(playerWp(character), 0) ? fail() : cmd + 8;
    }
    case 9:
        return flagTest(cmd[4], character.getFlagWord(cmd[8]), u32(cmd, 12)) ? cmd + 16 : fail();
    case 10: {
        if (!character.isPlayer()) return fail();
        const sSpec* spec = sSpec::get();
        const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
        if (!heroine) return fail();
        return flagTest(cmd[4], heroine->mFlags, u32(cmd, 8)) ? cmd + 12 : fail();
    }
    case 11: return character.mAction == u16(cmd, 4) ? fail() : cmd + 8;
    case 12:
    case 21: {
        if (!readable(cmd, 8)) return unknown(op);
        const size_t text = textLength(cmd + 8);
        if (text == 0) return unknown(op);
        const uint32_t hash = Vx::hashString(reinterpret_cast<const char*>(cmd + 8));
        const bool want = u32(cmd, 4) != 0;
        if (op == 21) {
            command.mLimits.push_back(std::make_unique<cChrCmdLimit_EventFlag>(hash, want));
            return cmd + 8 + text;
        }
        return eventFlag(hash) == want ? cmd + 8 + text : fail();
    }
    case 13:
    case 23: {
        const size_t text = textLength(cmd + 4);
        if (text == 0) return unknown(op);
        const char* name = reinterpret_cast<const char*>(cmd + 4);
        if (op == 23) {
            VX_PRINT("%s", name);
            return cmd + 4 + text;
        }
        if (character.mEnemy && character.mEnemy->mTagHash != Vx::hashString(name)) return fail();
        return cmd + 4 + text;
    }
    case 14: return cmd + 12;
    case 15: command.mLimits.push_back(std::make_unique<cChrCmdLimit_FlagTst>(cmd[4], u32(cmd, 8))); return cmd + 12;
    case 16: command.mLimits.push_back(std::make_unique<cChrCmdLimit_FlagNTst>(cmd[4], u32(cmd, 8))); return cmd + 12;
    case 17: command.mLimits.push_back(std::make_unique<cChrCmdLimit_FlagEq>(cmd[4], u32(cmd, 8))); return cmd + 12;
    case 18: command.mLimits.push_back(std::make_unique<cChrCmdLimit_Wp>(u16(cmd, 4))); return cmd + 8;
    case 19: command.mLimits.push_back(std::make_unique<cChrCmdLimit_WpSkillAttack>(cmd[4])); return cmd + 8;
    case 20: command.mLimits.push_back(std::make_unique<cChrCmdLimit_AnmNo>(u16(cmd, 4))); return cmd + 8;
    // Kind 0 binds the cloth's throw test, for a player who carries the cloth only. The limit
    // finds the component when it tests, so it never outlives it.
    case 22:
        if (cmd[4] == 0 && character.isPlayer() && cChrRizavodi::findOf(character)) {
            const tCharacter* owner = &character;
            command.mLimits.push_back(std::make_unique<cChrCmdLimit_ExtraCb>(
                [owner](const cChrCmdLimit_ExtraCb& limit) {
                    const cChrRizavodi* cloth = cChrRizavodi::findOf(*owner);
                    return cloth && cloth->canThrow(limit);
                },
                u32(cmd, 8)));
        }
        return cmd + 12;
    case 24: return fail();
    default: return unknown(op);
    }
}

// Inline: the wait is most of every line's work each frame, and both line kinds run it from their
// own loop.
inline const uint8_t* LineRun::waitFor(const uint8_t* cmd, const WAIT_T& wait) {
    const float window = wait.mWindow;
    const float hold = wait.mHold;
    const uint8_t kind = wait.mKind;
    const uint32_t mask = wait.mMask;
    const uint32_t value = wait.mValue;
    uint32_t input = 0;
    if (const cChrInput* words = mCharacter.mInput.get(); words && kind < 7 && kInputWordOfKind[kind])
        input = words->*kInputWordOfKind[kind];
    input &= mask;
    const bool ok = wait.mOp == 4 ? input == value : (input & value) != 0;
    iChrCmd::Line& line = mLine;
    if (line.mHold >= hold) {
        line.mHold = 0.0f;
        if (!ok) return stayAt(cmd, wait);
        passInput(input);
        return cmd + 24;
    }
    if (window >= 0.0f && line.mWait >= window) return fail();
    const bool hidden = isViewHidden();
    const float delta = mCharacter.getFrameDelta();
    if (ok) {
        if (!hidden) line.mHold += delta;
        if (hold <= 1.0f || kind != 0 || line.mHold >= hold) {
            passInput(input);
            return cmd + 24;
        }
    } else {
        line.mHold = 0.0f;
    }
    if (window >= 0.0f && !hidden) {
        const float before = line.mWait;
        line.mWait += delta;
        // Every window lasts at least one frame.
        if (before < kEpsilon && line.mWait >= window) line.mWait = window - 0.01f;
        if (line.mWait >= window) return fail();
    }
    return stayAt(cmd, wait);
}

const uint8_t* LineRun::stepDirection(const uint8_t* cmd, int32_t count) {
    iChrCmd::Line& line = mLine;
    if (count >= 0 && static_cast<int32_t>(line.mWait) >= count) return fail();
    const uint32_t last = line.mInput & 15u;
    const uint32_t before = line.mInputOld;
    const uint32_t now = mCharacter.mInput ? mCharacter.mInput->mButtons : 0u;
    bool step = false;
    if (before == 0) {
        if (last != 0) {
            if (last > 2)
                step = (last == 4 || last == 8) && (now & 3u) && !(now & 12u);
            else
                step = !(now & 3u) && (now & 12u);
        }
    } else {
        const uint32_t p = before & 15u;
        if (last == 0)
            step = false;
        else if (last <= 2)
            step = p == 4 ? (now & 11u) == 8 : p == 8 ? (now & 7u) == 4 : false;
        else if (last != 4 && last != 8)
            step = false;
        else if (p == 1)
            step = (now & 14u) == 2;
        else if (p == 2)
            step = (now & 13u) == 1;
    }
    if (count >= 0 && !isViewHidden()) {
        const float was = line.mWait;
        line.mWait += mCharacter.getFrameDelta();
        if (was < kEpsilon && line.mWait >= static_cast<float>(count)) line.mWait = static_cast<float>(count) - 0.01f;
    }
    if (step) passInput(now);
    if (count < 0 || static_cast<int32_t>(line.mWait) < count) {
        if (step) return stay(cmd + 8);
        return stayAt(cmd, WAIT_T{6, 0, static_cast<int16_t>(count), 0, 0, 0});
    }
    line.reset();
    if (count > 1) mbRerun = true;
    return nullptr;
}

// A line's frame: from where it stands (or from the wait it keeps) through one step after another
// until a step stops it, and once more when a step asks for a rerun. Each step returns where the
// line goes on, or null where it stops.
template <class Step>
inline void runPasses(LineRun& run, iChrCmd::Line& line, Step&& step) {
    for (int pass = 0; pass < 2; ++pass) {
        run.mbRerun = false;
        const uint8_t* p = run.pos();
        if (line.mFlags & iChrCmd::Line::FLAG_WAIT_KEPT) {
            p = run.resumeWait();
            if (p) run.setPos(p);
        }
        while (p) {
            p = step(p);
            if (p) run.setPos(p);
        }
        if (!run.mbRerun) break;
    }
}

// A line as reset left it, whose first list holds the action and whose wait after it fails the
// time level: its frame would pass the list, fail at the wait and reset the line, ending as it
// began. (Only reset clears the met list: a run from the start meets the first list at once.)
inline bool idlesAtStart(const iChrCmd::Line& line, const tCharacter& character) {
    constexpr uint8_t kKnown = iChrCmd::Line::FLAG_START_HIT | iChrCmd::Line::FLAG_START_WAIT;
    return (line.mFlags & (kKnown | iChrCmd::Line::FLAG_WAIT_KEPT)) == kKnown &&
           line.mWaitAnm == iChrCmd::Line::kNone && line.mPos == line.mStart &&
           line.mListAction == character.mAction && !levelReached(line, character);
}

// A combo line's frame.
inline void runComboLine(cChrCmdCombo& combo, iChrCmd::Line& line, tCharacter& character) {
    if (idlesAtStart(line, character)) return;
    LineRun run(combo, line, character);
    runPasses(run, line, [&](const uint8_t* p) -> const uint8_t* {
        // A line whose wait fails goes back to its start, in some states every frame: its first
        // command, an op 3, and the wait after it are known from the line's build, and run
        // without a read of the code while the list's answer for the action is kept.
        if (line.mStartSkip) {
            const auto at = static_cast<uint32_t>(p - run.mCode);
            if (at == line.mStart) {
                line.mWaitAnm = at;
                const uint16_t action = character.mAction;
                if (!(line.mFlags & iChrCmd::Line::FLAG_START_HIT) || line.mListAction != action) {
                    line.mFlags &= static_cast<uint8_t>(~iChrCmd::Line::FLAG_LIST_HIT);
                    if (!listsAction(p, action)) {
                        run.stay(p);
                        return nullptr;
                    }
                }
                noteListHit(line, at, action);
                return p + line.mStartSkip;
            }
            if ((line.mFlags & iChrCmd::Line::FLAG_START_WAIT) && at == line.mStart + line.mStartSkip)
                return run.inputWait(p);
        }
        if (!run.readable(p, 4)) {
            run.unknown(0xFFFFFFFFu);
            return nullptr;
        }
        const uint32_t op = p[0];
        // Input waits are most of every frame's work: straight to the wait once the whole
        // command is in the code.
        if ((op == 4 || op == 5) && run.readable(p, 24)) {
            p = run.inputWait(p);
        } else if (op == 1) {
            if (!run.readable(p, 8)) {
                run.unknown(op);
                return nullptr;
            }
            combo.mAction = static_cast<int16_t>(u16(p, 4));
            combo.mpEntry = &combo.mEntries[static_cast<size_t>(&line - combo.mLines.data())];
            combo.mInput0 = character.mInput ? character.mInput->getWord(0) : 0u;
            combo.clearLimits();
            p += 8;
        } else if (op == 2) {
            if (!run.readable(p, 12)) {
                run.unknown(op);
                return nullptr;
            }
            combo.clearLimits();
            p += 12;
        } else if (op == 3) {
            if (!run.readable(p, 8)) {
                run.unknown(op);
                return nullptr;
            }
            const int32_t count = static_cast<int8_t>(p[4]);
            // A count past the code is a broken line, never a read past its end.
            if (count > 0 && !run.readable(p, 8 + 4 * static_cast<size_t>(count))) {
                run.unknown(op);
                return nullptr;
            }
            line.mWaitAnm = static_cast<uint32_t>(p - run.mCode);
            line.mFlags &= static_cast<uint8_t>(~iChrCmd::Line::FLAG_LIST_HIT);
            if (!listsAction(p, character.mAction)) {
                run.stay(p);
                return nullptr;
            }
            noteListHit(line, line.mWaitAnm, character.mAction);
            p += 8 + 4 * static_cast<size_t>(count);
        } else {
            p = run.execCmd(p);
        }
        return p;
    });
}

// A special-attack line's frame.
inline void runSpatkLine(cChrCmdSpatk& spatk, iChrCmd::Line& line, tCharacter& character) {
    LineRun run(spatk, line, character);
    runPasses(run, line, [&](const uint8_t* p) -> const uint8_t* {
        if (run.readable(p, 4) && p[0] == 0) {
            if (!run.readable(p, 12)) {
                run.unknown(0);
                return nullptr;
            }
            int32_t action = u16(p, 4);
            CMD_LINE_T entry = spatk.mEntries[static_cast<size_t>(&line - spatk.mLines.data())];
            if (entry.mSkillSlot != CMD_LINE_T::kNoSlot) {
                const cSkillAttackDatabase* skill = nullptr;
                if (character.isPlayer()) {
                    skill = tPlayer::getSkillDatabase(entry.mSkillSlot);
                } else if (character.mAi && character.mAi->mSkillId != 0) {
                    const sSpec* spec = sSpec::get();
                    const cSpecDb* db = spec ? spec->getDb() : nullptr;
                    skill = db ? dynamic_cast<const cSkillAttackDatabase*>(
                                     db->getDatabase(kSkillCategory, character.mAi->mSkillId, true))
                               : nullptr;
                }
                if (!skill) {
                    run.fail();
                    return nullptr;
                }
                action = skill->mAnmNo;
                entry.mLevel = skill->mReserved;
                entry.mGround = skill->mSpatkAttr;
                entry.mState = skill->mSpatkOnly;
                entry.mFlags = skill->mSpatkFlags;
            }
            const bool air = isAirborne(character);
            const uint32_t act = character.getFlagWord(1);
            bool ok = !(entry.mGround == CMD_LINE_T::GROUND_GROUND && air) &&
                      !(entry.mGround == CMD_LINE_T::GROUND_AIR && !air);
            if (entry.mState == CMD_LINE_T::STATE_SUPER) ok = ok && (act & tCharacter::ACT_FLAG_SPATK);
            if (entry.mState == CMD_LINE_T::STATE_GUARD) ok = ok && (act & tCharacter::ACT_FLAG_GUARD);
            if (entry.mState == CMD_LINE_T::STATE_DAMAGE)
                ok = ok && (act & tCharacter::ACT_FLAG_DAMAGE) && !(act & tCharacter::ACT_FLAG_DOWN);
            if (!ok) {
                run.fail();
                return nullptr;
            }
            spatk.mAction = static_cast<int16_t>(action);
            spatk.mEntry = entry;
            if (character.mInput) {
                spatk.mInput0 = character.mInput->getWord(0);
                spatk.mInput6 = character.mInput->getWord(6);
                spatk.mInput7 = character.mInput->getWord(7);
            }
            spatk.mHoldTime = static_cast<float>(u32(p, 8));
            spatk.clearLimits();
            p += 12;
        } else if (run.readable(p, 24) && (p[0] == 4 || p[0] == 5)) {
            p = run.inputWait(p);
        } else {
            p = run.execCmd(p);
        }
        return p;
    });
}

}  // namespace

// --- iChrCmd ---------------------------------------------------------------------------------

void iChrCmd::reset() {
    mAction = -1;
    mInput0 = mInput6 = mInput7 = 0;
    mLimits.clear();
}

bool iChrCmd::check(const Line& line, const tCharacter& character) const {
    if (line.mWaitAnm == Line::kNone) return true;
    if (!listHit(line, character.mAction) && !listsAction(mpCode + line.mWaitAnm, character.mAction)) return false;
    return levelReached(line, character);
}

const iChrCmd::Line* iChrCmd::findLine(const CMD_LINE_T* entry) const {
    const std::less<const CMD_LINE_T*> before;
    if (mEntries.empty() || before(entry, mEntries.data()) || !before(entry, mEntries.data() + mEntries.size()))
        return nullptr;
    const auto index = static_cast<size_t>(entry - mEntries.data());
    return index < mLines.size() ? &mLines[index] : nullptr;
}

bool iChrCmd::checkLimits() const {
    if (!mpOwner) return mLimits.empty();
    return std::all_of(mLimits.begin(), mLimits.end(), [this](const auto& limit) { return limit->test(*mpOwner); });
}

void iChrCmd::decodeStart(Line& line) const {
    // What the run of a combo line checks before it passes an op 3 and starts an input wait:
    // both commands lie whole in the code, and the list has entries (one without never passes).
    const auto fits = [this](uint64_t at, uint64_t n) { return at <= mCodeSize && mCodeSize - at >= n; };
    line.mStartSkip = 0;
    line.mFlags &= static_cast<uint8_t>(~(Line::FLAG_START_HIT | Line::FLAG_START_WAIT));
    if (!fits(line.mStart, 8) || mpCode[line.mStart] != 3) return;
    const int32_t count = static_cast<int8_t>(mpCode[line.mStart + 4]);
    if (count <= 0 || !fits(line.mStart, 8 + 4 * static_cast<uint64_t>(count))) return;
    line.mStartSkip = static_cast<uint16_t>(8 + 4 * count);
    const uint64_t next = uint64_t{line.mStart} + line.mStartSkip;
    if (fits(next, 24) && (mpCode[next] == 4 || mpCode[next] == 5)) line.mFlags |= Line::FLAG_START_WAIT;
}

bool iChrCmd::buildLines(const uint8_t* table, const uint8_t* tableEnd, const uint8_t* codeBegin,
                         const uint8_t* codeEnd) {
    clearLines();
    mEntries.clear();
    mpTable = table;
    const size_t codeSize = codeBegin && codeEnd > codeBegin ? static_cast<size_t>(codeEnd - codeBegin) : 0;
    // Offsets into the code are 32-bit; a larger area is cut at 4 GiB.
    mpCode = codeSize ? codeBegin : nullptr;
    mCodeSize = static_cast<uint32_t>(std::min<size_t>(codeSize, 0xFFFFFFFFu));
    if (!table) return true;
    bool ended = false;
    for (const uint8_t* at = table; tableEnd - at >= static_cast<std::ptrdiff_t>(sizeof(CMD_LINE_T));
         at += sizeof(CMD_LINE_T)) {
        CMD_LINE_T entry;
        std::memcpy(&entry, at, sizeof(entry));
        if (entry.mOffset == CMD_LINE_T::kEnd) {
            ended = true;
            break;
        }
        mEntries.push_back(entry);
    }
    mLines.reserve(mEntries.size());
    for (const CMD_LINE_T& entry : mEntries) {
        Line line;
        // An offset outside the code starts at its end: the first read is refused.
        const bool inside = entry.mOffset >= 0 && static_cast<size_t>(entry.mOffset) < mCodeSize;
        line.mStart = inside ? static_cast<uint32_t>(entry.mOffset) : mCodeSize;
        line.mLevel = entry.mLevel;
        decodeStart(line);
        line.reset();
        mLines.push_back(line);
    }
    // A pending request may point at an entry of the old table.
    reset();
    return ended;
}

// --- cChrCmdCombo ----------------------------------------------------------------------------

// As the special lines: every character runs its lines each frame.
[[gnu::flatten]] void cChrCmdCombo::update() {
    if (!mpOwner) return;
    if (mpOwner->mActionTime >= 3.0f) mpOwner->mButton2Window &= static_cast<uint8_t>(~1u);
    for (Line& line : mLines) runComboLine(*this, line, *mpOwner);
}

void cChrCmdCombo::reset() {
    iChrCmd::reset();
    mpEntry = nullptr;
    for (Line& line : mLines) line.reset();
}

// --- cChrCmdSpatk ----------------------------------------------------------------------------

void cChrCmdSpatk::reset() {
    iChrCmd::reset();
    mEntry = CMD_LINE_T();
    mHoldTime = 0.0f;
    mStep = 0;
    for (Line& line : mLines) line.reset();
}

// Every character runs its lines each frame: their steps are built into the update.
[[gnu::flatten]] void cChrCmdSpatk::update() {
    if (mpOwner) {
        if (mpOwner->mActionTime >= 3.0f) mpOwner->mButton2Window &= static_cast<uint8_t>(~1u);
        mHoldTime -= mpOwner->getFrameDelta();
        if (mHoldTime < kEpsilon) mAction = -1;
    }
    if (!mpOwner) return;
    for (Line& line : mLines) runSpatkLine(*this, line, *mpOwner);
}

uint8_t cChrCmdSpatk::judge(uint8_t kind) {
    tCharacter& c = *mpOwner;
    const uint32_t chr = c.getFlagWord(0);
    const uint32_t act = c.getFlagWord(1);
    const uint32_t state = c.getFlagWord(2);
    const uint32_t sw = c.getFlagWord(3);
    const uint32_t sub = c.getFlagWord(5);
    const uint32_t flags = mEntry.mFlags;
    const bool subCancel = (sub & (1u << 3)) != 0;
    // The attack data is looked up only by the rules that read it.
    const auto attackCancel = [&c]() {
        const cAttackData* data = c.mAttack ? c.mAttack->getCurrentData() : nullptr;
        return data && (data->AttackF & cAttackData::ATTACK_F_CANCEL);
    };
    // The last rule of kind 3: a hit or guard this frame, or the script's cancel bit.
    const auto hitCancel = [&]() -> uint8_t {
        if ((state & (tCharacter::STATE_FLAG_HIT | tCharacter::STATE_FLAG_GUARD_HIT)) || subCancel) {
            if ((mEntry.mState == CMD_LINE_T::STATE_SUPER || (flags & CMD_LINE_T::FLAG_CANCEL_SUPER)) &&
                (act & tCharacter::ACT_FLAG_SPATK))
                return 2;
            if (mEntry.mState != CMD_LINE_T::STATE_SUPER && ((flags & CMD_LINE_T::FLAG_CANCEL_ALWAYS) || attackCancel()))
                return 2;
        }
        return 1;
    };
    mStep = kind;
    switch (kind) {
    case 0: {
        if (mAction < 0) return 1;
        if ((c.mSysFlag & tCharacter::SYS_FLAG_FRAME) && !(act & tCharacter::ACT_FLAG_ATTACK)) return 1;
        if (act & tCharacter::ACT_FLAG_EXATK) return 1;
        if (!checkLimits()) return 1;
        const bool air = isAirborne(c);
        if ((mEntry.mGround == CMD_LINE_T::GROUND_GROUND && air) || (mEntry.mGround == CMD_LINE_T::GROUND_AIR && !air))
            return 1;
        if (mEntry.mSkillSlot < tPlayer::kSkillSlotCount) {
            if (const tPlayer* player = asPlayer(c); player && player->mSkillUse[mEntry.mSkillSlot].mbUsed) return 1;
        }
        if (c.mActionClass >= mEntry.mLevel) return 1;
        if (mEntry.mLevel > 16 || (state & tCharacter::STATE_FLAG_DEFAULT) || (flags & CMD_LINE_T::FLAG_BUTTON2))
            return 0;
        return 1;
    }
    case 1:
        if ((flags & CMD_LINE_T::FLAG_BUTTON2) && c.mActionTime < 3.0f && !(state & tCharacter::STATE_FLAG_COMBO) &&
            !(act & tCharacter::ACT_FLAG_THROW) && (c.mButton2Window & 1u) && mEntry.mState == CMD_LINE_T::STATE_NONE)
            return 2;
        return 1;
    case 2: return mEntry.mState == CMD_LINE_T::STATE_NONE ? 2 : 1;
    case 3: {
        if (!(act & tCharacter::ACT_FLAG_ATTACK) || (sw & tCharacter::SWITCH_FLAG_CANCEL) ||
            (flags & CMD_LINE_T::FLAG_CANCEL_DISABLE) || mEntry.mState == CMD_LINE_T::STATE_GUARD ||
            mEntry.mState == CMD_LINE_T::STATE_DAMAGE)
            return 1;
        if (mEntry.mState == CMD_LINE_T::STATE_ETCF)
            return subCancel && ((flags & CMD_LINE_T::FLAG_CANCEL_ALWAYS) || attackCancel()) ? 2 : 1;
        if ((flags & CMD_LINE_T::FLAG_GUARD_OK) && (sub & (1u << 4))) return 0;
        if (flags & CMD_LINE_T::FLAG_CANCEL_NO_HIT) {
            const uint8_t hitState = c.mAttack ? c.mAttack->getState() : 0;
            if (mEntry.mState != CMD_LINE_T::STATE_HIT &&
                ((hitState != 1 && hitState != 2) || (flags & CMD_LINE_T::FLAG_CANCEL_FAST)))
                return 2;
        }
        return hitCancel();
    }
    case 4: {
        if ((chr & tCharacter::CHR_FLAG_DEAD) ||
            !(act & (tCharacter::ACT_FLAG_GUARD | tCharacter::ACT_FLAG_DAMAGE | tCharacter::ACT_FLAG_DOWN |
                     tCharacter::ACT_FLAG_WAKEUP)) ||
            (state & tCharacter::STATE_FLAG_DAMAGE) || (act & tCharacter::ACT_FLAG_TDOWN))
            return 1;
        const bool cancelGuard = (flags & CMD_LINE_T::FLAG_CANCEL_GUARD) != 0;
        if (mEntry.mState == CMD_LINE_T::STATE_GUARD || cancelGuard) {
            if (act & tCharacter::ACT_FLAG_GUARD) {
                c.mStiffTime[2] = 0.0f;
                return 2;
            }
        }
        if (mEntry.mState == CMD_LINE_T::STATE_DAMAGE) return 2;
        return (flags & CMD_LINE_T::FLAG_CANCEL_DAMAGE) ? 2 : 1;
    }
    case 5:
        if (flags & CMD_LINE_T::FLAG_CANCEL_ALWAYS) return 0;
        if (!subCancel) return 1;
        return hitCancel();
    default: return 1;
    }
}

bool cChrCmdSpatk::tryAccept(uint8_t kind) {
    if (!mpOwner) return false;
    // Without a special attack waiting the first rule refuses before reading anything else.
    if (kind == 0 && mAction < 0) {
        mStep = 0;
        return false;
    }
    const uint8_t answer = judge(kind);
    if (answer == 0) return true;
    if (answer == 1) return false;
    tCharacter& c = *mpOwner;
    c.clearFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    c.setFlag(2, tCharacter::STATE_FLAG_ACTIVE);
    mHoldTime = 0.0f;
    mStep = 10;
    if (mEntry.mFlags & CMD_LINE_T::FLAG_BUTTON2)
        c.mButton2Window &= static_cast<uint8_t>(~1u);
    else
        c.mButton2Window |= 1u;
    if (mEntry.mSkillSlot < tPlayer::kSkillSlotCount) {
        if (tPlayer* player = asPlayer(c)) player->mSkillUse[mEntry.mSkillSlot].mbUsed = 1;
    }
    return true;
}
