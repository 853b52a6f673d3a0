#include "character/cChrCmdCombo.h"

#include <algorithm>
#include <cstring>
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

// --- iChrCmd::Line ---------------------------------------------------------------------------

iChrCmd::Line::Line(const uint8_t* start, const CMD_LINE_T* entry, const uint8_t* codeBegin,
                    const uint8_t* codeEnd)
    : mStart(start), mpEntry(entry), mCodeBegin(codeBegin), mCodeEnd(codeEnd) {
    reset();
}

void iChrCmd::Line::reset() {
    mPos = mStart;
    mWait = mHold = 0.0f;
    mInput = mInputOld = 0;
    mpWaitAnm = nullptr;
}

bool iChrCmd::Line::check(const tCharacter& character) const {
    if (!mpWaitAnm) return true;
    const int32_t count = static_cast<int8_t>(mpWaitAnm[4]);
    if (count <= 0) return false;
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i)
        found = static_cast<int32_t>(u32(mpWaitAnm, 8 + 4 * static_cast<size_t>(i))) == character.mAction;
    if (!found) return false;
    if (mpEntry && mpEntry->mLevel != 0xFF)
        return static_cast<int32_t>(character.mActionTime) >= static_cast<int32_t>(mpEntry->mLevel) - 1;
    return true;
}

bool iChrCmd::Line::readable(const uint8_t* p, size_t n) const {
    return p && mCodeBegin && p >= mCodeBegin && p <= mCodeEnd && static_cast<size_t>(mCodeEnd - p) >= n;
}

uint32_t iChrCmd::Line::u32(const uint8_t* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, sizeof(v));
    return v;
}

int16_t iChrCmd::Line::s16(const uint8_t* p, size_t offset) {
    int16_t v;
    std::memcpy(&v, p + offset, sizeof(v));
    return v;
}

size_t iChrCmd::Line::textLength(const uint8_t* p) const {
    for (size_t n = 0; readable(p, n + 4); n += 4) {
        if (!p[n] || !p[n + 1] || !p[n + 2] || !p[n + 3]) return n + 4;
    }
    return 0;
}

const uint8_t* iChrCmd::Line::unknown(uint32_t opcode) {
    if (!mbWarned) {
        mbWarned = true;
        VX_WARNING("iChrCmd::Line::execCmd: unknown command %d", static_cast<int>(opcode));
    }
    return nullptr;
}

const uint8_t* iChrCmd::Line::execCmd(const uint8_t* cmd, iChrCmd& command, tCharacter& character) {
    if (!readable(cmd, 4)) return unknown(0xFFFFFFFFu);
    const uint32_t op = cmd[0];
    // Every fixed-length command first: its whole length must lie in the code.
    static constexpr uint8_t kLength[25] = {12, 8, 12, 0, 24, 24, 8, 8, 8, 16, 12, 8, 0,
                                            0,  12, 12, 12, 12, 8, 8, 8, 0, 12, 0, 4};
    if (op < 4 || op > 24) return unknown(op);
    if (kLength[op] && !readable(cmd, kLength[op])) return unknown(op);
    switch (op) {
    case 4:
    case 5: return inputWait(cmd, character);
    case 6: return directionStep(cmd, command, character);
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
inline const uint8_t* iChrCmd::Line::inputWait(const uint8_t* cmd, tCharacter& character) {
    if (!check(character)) return fail();
    const float window = s16(cmd, 4);
    const float hold = s16(cmd, 8);
    const uint8_t kind = cmd[12];
    const uint32_t mask = u32(cmd, 16);
    const uint32_t value = u32(cmd, 20);
    uint32_t input = 0;
    if (const cChrInput* words = character.mInput.get(); words && kind < 7 && kInputWordOfKind[kind])
        input = words->*kInputWordOfKind[kind];
    input &= mask;
    const bool ok = cmd[0] == 4 ? input == value : (input & value) != 0;
    if (mHold >= hold) {
        mHold = 0.0f;
        if (!ok) return stay(cmd);
        passInput(input);
        return cmd + 24;
    }
    if (window >= 0.0f && mWait >= window) return fail();
    const bool hidden = isViewHidden();
    const float delta = character.getFrameDelta();
    if (ok) {
        if (!hidden) mHold += delta;
        if (hold <= 1.0f || kind != 0 || mHold >= hold) {
            passInput(input);
            return cmd + 24;
        }
    } else {
        mHold = 0.0f;
    }
    if (window >= 0.0f && !hidden) {
        const float before = mWait;
        mWait += delta;
        // Every window lasts at least one frame.
        if (before < kEpsilon && mWait >= window) mWait = window - 0.01f;
        if (mWait >= window) return fail();
    }
    return stay(cmd);
}

const uint8_t* iChrCmd::Line::directionStep(const uint8_t* cmd, iChrCmd& command, tCharacter& character) {
    (void)command;
    if (!check(character)) return fail();
    const int32_t count = s16(cmd, 4);
    if (count >= 0 && static_cast<int32_t>(mWait) >= count) return fail();
    const uint32_t last = mInput & 15u;
    const uint32_t before = mInputOld;
    const uint32_t now = character.mInput ? character.mInput->mButtons : 0u;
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
        const float was = mWait;
        mWait += character.getFrameDelta();
        if (was < kEpsilon && mWait >= static_cast<float>(count)) mWait = static_cast<float>(count) - 0.01f;
    }
    const uint8_t* candidate = cmd;
    if (step) {
        passInput(now);
        candidate = cmd + 8;
    }
    if (count < 0 || static_cast<int32_t>(mWait) < count) return stay(candidate);
    reset();
    if (count > 1) mbRerun = true;
    return nullptr;
}

// --- iChrCmd ---------------------------------------------------------------------------------

void iChrCmd::reset() {
    mAction = -1;
    mInput0 = mInput6 = mInput7 = 0;
    mLimits.clear();
}

void iChrCmd::update() {
    if (!mpOwner) return;
    if (mpOwner->mActionTime >= 3.0f) mpOwner->mButton2Window &= static_cast<uint8_t>(~1u);
    for (size_t i = 0; i < getLineCount(); ++i) getLine(i).update(*this, *mpOwner);
}

bool iChrCmd::checkLimits() const {
    if (!mpOwner) return mLimits.empty();
    return std::all_of(mLimits.begin(), mLimits.end(), [this](const auto& limit) { return limit->test(*mpOwner); });
}

bool iChrCmd::buildLines(const uint8_t* table, const uint8_t* tableEnd, const uint8_t* codeBegin,
                         const uint8_t* codeEnd) {
    clearLines();
    mEntries.clear();
    mpTable = table;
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
    const size_t codeSize = codeBegin && codeEnd > codeBegin ? static_cast<size_t>(codeEnd - codeBegin) : 0;
    for (const CMD_LINE_T& entry : mEntries) {
        // An offset outside the code starts at its end: the first read is refused.
        const bool inside = entry.mOffset >= 0 && static_cast<size_t>(entry.mOffset) < codeSize;
        const uint8_t* start = inside ? codeBegin + entry.mOffset : codeEnd;
        addLine(start, &entry, codeBegin, codeEnd);
    }
    // A pending request may point at an entry of the old table.
    reset();
    return ended;
}

// --- cChrCmdCombo ----------------------------------------------------------------------------

void cChrCmdCombo::Line::update(iChrCmd& command, tCharacter& character) {
    auto& combo = static_cast<cChrCmdCombo&>(command);
    for (int run = 0; run < 2; ++run) {
        mbRerun = false;
        const uint8_t* p = mPos;
        while (p) {
            if (!readable(p, 4)) {
                unknown(0xFFFFFFFFu);
                break;
            }
            const uint32_t op = p[0];
            // Input waits are most of every frame's work: straight to the wait once the whole
            // command is in the code.
            if ((op == 4 || op == 5) && readable(p, 24)) {
                p = inputWait(p, character);
            } else if (op == 1) {
                if (!readable(p, 8)) {
                    unknown(op);
                    break;
                }
                combo.mAction = static_cast<int16_t>(u16(p, 4));
                combo.mpEntry = mpEntry;
                combo.mInput0 = character.mInput ? character.mInput->getWord(0) : 0u;
                combo.clearLimits();
                p += 8;
            } else if (op == 2) {
                if (!readable(p, 12)) {
                    unknown(op);
                    break;
                }
                combo.clearLimits();
                p += 12;
            } else if (op == 3) {
                if (!readable(p, 8)) {
                    unknown(op);
                    break;
                }
                const int32_t count = static_cast<int8_t>(p[4]);
                // A count past the code is a broken line, never a read past its end.
                if (count > 0 && !readable(p, 8 + 4 * static_cast<size_t>(count))) {
                    unknown(op);
                    break;
                }
                mpWaitAnm = p;
                bool found = false;
                for (int32_t i = 0; i < count && !found; ++i)
                    found = static_cast<int32_t>(u32(p, 8 + 4 * static_cast<size_t>(i))) == character.mAction;
                if (!found) {
                    stay(p);
                    break;
                }
                p += 8 + 4 * static_cast<size_t>(count);
            } else {
                p = execCmd(p, command, character);
            }
            if (p) mPos = p;
        }
        if (!mbRerun) break;
    }
}

void cChrCmdCombo::update() {
    if (!mpOwner) return;
    if (mpOwner->mActionTime >= 3.0f) mpOwner->mButton2Window &= static_cast<uint8_t>(~1u);
    for (Line& line : mLines) line.update(*this, *mpOwner);
}

void cChrCmdCombo::reset() {
    iChrCmd::reset();
    mpEntry = nullptr;
    for (Line& line : mLines) line.reset();
}

// --- cChrCmdSpatk ----------------------------------------------------------------------------

void cChrCmdSpatk::Line::update(iChrCmd& command, tCharacter& character) {
    auto& spatk = static_cast<cChrCmdSpatk&>(command);
    for (int run = 0; run < 2; ++run) {
        mbRerun = false;
        const uint8_t* p = mPos;
        while (p) {
            if (readable(p, 4) && p[0] == 0) {
                if (!readable(p, 12)) {
                    unknown(0);
                    break;
                }
                int32_t action = u16(p, 4);
                CMD_LINE_T entry = mpEntry ? *mpEntry : CMD_LINE_T();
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
                        fail();
                        break;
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
                    fail();
                    break;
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
            } else if (readable(p, 24) && (p[0] == 4 || p[0] == 5)) {
                p = inputWait(p, character);
            } else {
                p = execCmd(p, command, character);
            }
            if (p) mPos = p;
        }
        if (!mbRerun) break;
    }
}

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
    for (Line& line : mLines) line.update(*this, *mpOwner);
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
