// Command group 33: the in-game process's stage. Event scripts, area moves, the current and
// previous area names, the arrival record, the stage start, the frame-rate limit and the
// stage's character resources. Without an in-game process every command only moves past its
// operands and inline data (a result or flag it would give is 0).
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "character/cChrDatabase.h"
#include "file/iResourceStack.h"
#include "flow/sAction.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Decodes and runs one stage command per call. The dispatcher takes the command number from the
// instruction's second byte, finds the stage inside the running action, decodes the operands and
// only then acts. Register reads move ip themselves; inline strings and words are read ahead of
// ip, which is moved by hand once they have proved good. A faulted read returns before anything on
// the stage changes. Operands are decoded before the stage is tested for null, so a script without
// one stays in step. Commands 8 to 13 and 15 share the stage's mMove record.
constexpr char kTowerPrefix[] = "*Amagaeshi_";
// sizeof counts the terminating zero, so one is taken off: 12 bytes give a prefix of 11
// characters.
constexpr size_t kTowerPrefixLength = sizeof(kTowerPrefix) - 1;
// Travel is off while either of these scene bits is set.
constexpr uint32_t kNoTravelFlags = 0x5000;

// The previous stage's database entry, or null (as before the first stage change).
const cBgDatabase* previousDatabase(const cStage& stage) {
    // Null also covers a missing stage manager and a name the database does not know, so callers
    // need just this one test.
    const sBg* stages = sBg::get();
    return stages ? stages->getDatabaseByName(stage.mPrevArea.mBgName) : nullptr;
}

// The travel test: whether the heroine may leave for another stage now.
bool canTravel(const sAction& action) {
    // The mask is 0x1000 and 0x4000 together, and a nonzero result means at least one of them is
    // set.
    if (action.mScene.mSceneFlags & kNoTravelFlags) return false;
    const sBg* stages = sBg::get();
    const tBg* task = stages ? stages->getCurrentTask() : nullptr;
    // With no current stage there is nothing to forbid leaving, so the answer is yes.
    if (!task) return true;
    const cBgDatabase& database = task->getDatabase();
    const uint32_t stageHash = Vx::hashString(database.mStage);
    for (const char* name : {"Miyako", "Last_Main", "WorldMap"}) {
        if (stageHash == Vx::hashString(name)) return false;
    }
    // These two are matched on the entry's mName, whereas the three above are matched on mStage; a
    // new exception has to go to the test for the right field.
    return database.mName != "Home_Ruin" && database.mName != "Home_Matsuri";
}

// Command 4's names: a tower link resolved through the tower mode, any other pair unchanged.
void resolveLink(const std::string& stage, const std::string& entry, std::string& stageOut, std::string& entryOut) {
    sSpec* spec = sSpec::get();
    cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    // A stage name shorter than the prefix compares unequal, so it takes the plain path. Without
    // play data even a tower link is passed on as it stands, prefix included.
    if (play && stage.compare(0, kTowerPrefixLength, kTowerPrefix) == 0) {
        // moveFloor gets the part after the prefix: "*Amagaeshi_12" arrives as "12". It fills both
        // outputs itself, hence the return before the plain copies.
        play->mAmagaeshi.moveFloor(stage.substr(kTowerPrefixLength), entry, stageOut, entryOut);
        return;
    }
    stageOut = stage;
    entryOut = entry;
}

// Command 23: one request per (name, variant) of the list, each held by the stage for the
// current area and read once.
void readCharacters(cStage& stage, const char* list, bool wait) {
    for (const RELATED_CHARACTER_T& item : chr_parseCharacterList(list)) {
        // An item with colours 0 and 2 makes two requests under one name hash; an item with no
        // colours makes none.
        for (const uint8_t variant : item.mColors) {
            stage.addResourceStack(std::make_unique<cResourceStackCharacter>(item.mNameHash, variant), stage.mArea,
                                   wait ? 1 : 0);
        }
    }
}

}  // namespace

void scriptCmd_stage(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    sAction* action = sAction::getAction();
    cStage* stage = action ? &action->mStage : nullptr;
    switch (command) {
        case 0: {
            const uint8_t* next = nullptr;
            // The string starts after the 4-byte instruction head. A string that runs past the
            // image sets the fault and gives null, and ip then stays on this instruction.
            const char* path = scriptCmd_inlineString(script, ip + 4, next);
            if (!path) return;
            if (stage) stage->runEventScript(path);
            ip = next;
            return;
        }
        case 1: {
            const uint8_t* next = nullptr;
            const char* bg = scriptCmd_inlineString(script, ip + 4, next);
            if (!bg) return;
            // The second string starts where the first one ended, so next is both the input and
            // the place for the new end.
            const char* entry = scriptCmd_inlineString(script, next, next);
            if (!entry) return;
            if (stage) stage->playSystemEvent(bg, entry);
            ip = next;
            return;
        }
        case 2: {
            uint64_t bg = 0, entry = 0;
            // This read moves ip past the operands, which is why the register forms of the
            // commands return without touching ip.
            script->getRegisterRefU(record, ip, bg, entry);
            if (script->hasFault() || !stage) return;
            stage->playSystemEvent(scriptCmd_textAt(script, bg), scriptCmd_textAt(script, entry));
            return;
        }
        case 3: {
            uint64_t bg = 0, entry = 0;
            script->getRegisterRefU(record, ip, bg, entry);
            if (script->hasFault() || !stage) return;
            stage->eventAreaMove(static_cast<uint32_t>(bg), static_cast<uint32_t>(entry));
            return;
        }
        case 4: {
            // Operand order is both destinations first, then the two names. The fault is tested
            // after each read, so a failed one is not followed by another from a bad position.
            uint64_t bgOut = 0, entryOut = 0;
            script->getRegisterRefU(record, ip, bgOut, entryOut);
            if (script->hasFault()) return;
            const uint64_t bg = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint64_t entry = script->getRegisterU(record, ip);
            if (script->hasFault() || !stage) return;
            std::string bgName, entryName;
            // Both names are copied into strings before either output is written, so a script may
            // give the same buffer as input and output.
            resolveLink(scriptCmd_textAt(script, bg), scriptCmd_textAt(script, entry), bgName, entryName);
            scriptCmd_writeText(script, bgOut, bgName.c_str());
            scriptCmd_writeText(script, entryOut, entryName.c_str());
            return;
        }
        case 5: {
            uint64_t a = 0, b = 0;
            script->getOperandAtV(record, ip, a, b);
            if (script->hasFault() || !stage) return;
            // An unknown previous stage is reported as "Home" with an empty locator name, so a
            // script going back gets a stage name in either case.
            const bool known = previousDatabase(*stage) != nullptr;
            const char* bg = scriptCmd_keepText(known ? stage->mPrevArea.mBgName : std::string("Home"));
            const char* entry = scriptCmd_keepText(known ? stage->mPrevArea.mLocatorName : std::string());
            // The operands receive addresses of kept texts and not of mPrevArea's own strings,
            // which may be reallocated at the next area change.
            script->storeOperand(a, addressOf(bg));
            script->storeOperand(b, addressOf(entry));
            return;
        }
        case 6: {
            const uint8_t* next = nullptr;
            const char* bg = scriptCmd_inlineString(script, ip + 4, next);
            if (!bg) return;
            const char* entry = scriptCmd_inlineString(script, next, next);
            if (!entry) return;
            bool same = false;
            if (stage && previousDatabase(*stage)) {
                // An empty entry matches every locator. With "Home" and "Gate" recorded, the pair
                // "Home", "" gives 1 and "Home", "Door" gives 0.
                same = stage->mPrevArea.mBgName == bg && (*entry == '\0' || stage->mPrevArea.mLocatorName == entry);
            }
            setFlag(record, same);
            ip = next;
            return;
        }
        case 7: {
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            const cBgDatabase* database = stage ? previousDatabase(*stage) : nullptr;
            // Compares the entry's mStage, where command 6 compares the recorded area name.
            setFlag(record, database && database->mStage == name);
            ip = next;
            return;
        }
        case 8:
        case 19: {
            // The value is not used; the read is there to move ip past the operand.
            script->getRegisterU(record, ip);
            if (script->hasFault() || !stage) return;
            if (command == 8) stage->mMove.reset();
            return;
        }
        case 9:
        case 10:
        case 11: {
            // Just the low 32 bits count. With flags 6 and bits 3, command 9 gives 2, command 10
            // leaves 7 and command 11 leaves 4.
            const auto bits = static_cast<uint32_t>(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            uint32_t* flags = stage ? &stage->mMove.mFlags : nullptr;
            if (command == 9) setBoth(record, flags ? (*flags & bits) : 0);
            if (command == 10 && flags) *flags |= bits;
            if (command == 11 && flags) *flags &= ~bits;
            return;
        }
        case 12: {
            uint32_t words[6];
            // Word 0 is the instruction itself, so the six values are words 1 to 6. They are
            // counted from ip, which must not move until all are read.
            for (uint32_t i = 0; i < 6; ++i) words[i] = script->readInlineWord(ip, i + 1);
            if (script->hasFault()) return;
            // 4 bytes of instruction and 6 times 4 bytes of values.
            ip += 28;
            if (!stage) return;
            // The words hold float bit patterns, so they are reinterpreted and not converted:
            // 0x3F800000 becomes 1.0.
            const auto f = [&](uint32_t i) { return std::bit_cast<float>(words[i]); };
            stage->mMove.mPosition = {f(0), f(1), f(2)};
            stage->mMove.mDirection = {f(3), f(4), f(5)};
            stage->mMove.mFlags |= cStage::MOVE_T::FLAG_PLACE_PLAYER;
            return;
        }
        case 13:
            setResult(record, stage ? stage->mMove.mFadeColour : 0);
            ip += 4;
            return;
        case 14:
        case 15: {
            const uint32_t word = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            if (!stage) return;
            // This colour lies on the stage itself, outside the move record that command 8 resets.
            if (command == 14) stage->mScriptColour = word;
            // The low half is taken as a signed number, so 0xFFFF is stored as -1.
            if (command == 15) stage->mMove.mBgm = static_cast<int16_t>(word & 0xFFFFu);
            return;
        }
        case 16:
            ip += 4;
            if (stage) stage->beginStage();
            return;
        case 17:
            setFlag(record, action && canTravel(*action));
            ip += 4;
            return;
        case 18: {
            const uint64_t n = script->getRegisterU(record, ip);
            // A stage frame rate of 0 leaves the timer's limit as it is.
            if (script->hasFault() || !stage || stage->mFrameRate == 0) return;
            if (Vx::sTimer* timer = Vx::sTimer::get()) {
                // The script can raise the limit above the stage's rate but not below it: with a
                // stage rate of 30, 60 gives 60 and 20 gives 30. Values from 0x8000 up turn
                // negative and also give 30.
                timer->mFpsLimit = std::max<int16_t>(stage->mFrameRate, static_cast<int16_t>(n & 0xFFFFu));
            }
            return;
        }
        case 20:
            setResult(record, stage ? addressOf(&stage->mArea) : 0);
            ip += 4;
            return;
        case 21:
        case 22: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            // The register read has already moved ip to the string, so no 4 is added here.
            const char* text = scriptCmd_inlineString(script, ip, next);
            if (!text) return;
            ip = next;
            // Only the handle command 20 gives names an area.
            const cStage::AREA_T* area = stage && handle == addressOf(&stage->mArea) ? &stage->mArea : nullptr;
            const std::string* name = area ? (command == 21 ? &area->mBgName : &area->mLocatorName) : nullptr;
            setFlag(record, name && *name == text);
            return;
        }
        case 23: {
            const uint32_t wait = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            // 8 skips the instruction and the wait word in front of the list.
            const char* list = scriptCmd_inlineString(script, ip + 8, next);
            if (!list) return;
            ip = next;
            if (stage) readCharacters(*stage, list, wait != 0);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
