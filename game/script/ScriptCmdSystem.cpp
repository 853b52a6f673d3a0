// Command groups 18, 19 and 20: the screen colour fade and the flow between processes, files
// and random tables, save data and the configuration file.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "debug/sDebugMenu.h"
#include "file/sFile.h"
#include "file/sResource.h"
#include "flow/sAction.h"
#include "flow/sRootProcess.h"
#include "flow/sTitle.h"
#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "sConfig.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptRandomTable.h"
#include "script/tScriptCmd.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cGameData.h"
#include "state/iSpecWorld.h"
#include "state/sSave.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sProcess.h"
#include "system/sTimer.h"

using Vx::tScript;

namespace {

// Runs the script commands for fades and process changes, for files and random tables, and for
// saves, with one dispatcher for each group. Each takes the command from the instruction's second
// byte, decodes the operands, calls a manager if there is one and leaves ip behind the operands.
// Wait commands hand back a null ip while the work is still going. Process changes are only
// written into the root process's start record; ending the running process is a separate command.
// The text helpers at the end also serve the stage commands, and texts given to scripts as handles
// go through their permanent table.
constexpr uint32_t kSceneNoSave = 0x1000;
constexpr uint32_t kPlayerNoSave = 0x10;
constexpr const char* kConfigPath = "/YohaConfig.json";
// __DATE__ is fixed when this source is compiled, so a build that recompiles only other sources
// keeps the old text.
constexpr char kBuildDate[] = __DATE__;

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// The flag gets the value itself, not 0 or 1, so a script can branch on an address or a count as
// well as read it.
void setBoth(uint64_t* record, uint64_t value) {
    record[tScript::REG_RESULT] = value;
    record[tScript::REG_FLAG] = value;
}

// Leaves the result register alone, so a value from an earlier command survives a pure test.
void setFlag(uint64_t* record, bool value) {
    record[tScript::REG_FLAG] = value ? 1 : 0;
}

// Null without a renderer or without a fade. Callers then skip the fade, or report it as neither
// visible nor covered.
Vx::cColorFade* colorFade() {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    return renderer ? renderer->getColorFade() : nullptr;
}

// The frame count is cut to 16 bits, so 65536 becomes 0. The colour's alpha is not passed on.
void fadeIn(uint32_t frames, uint32_t colour) {
    const Vx::Color c(colour);
    if (Vx::cColorFade* fade = colorFade()) fade->start(static_cast<uint16_t>(frames), c.r(), c.g(), c.b());
}

void fadeOut(uint32_t frames, uint32_t colour) {
    const Vx::Color c(colour);
    if (Vx::cColorFade* fade = colorFade())
        fade->startToColor(static_cast<uint16_t>(frames), c.r(), c.g(), c.b());
}

void fadeTo(uint32_t frames, uint32_t colour) {
    Vx::cColorFade* fade = colorFade();
    if (!fade) return;
    const Vx::Color target(colour);
    // Zero frames sets the colour at once instead of playing an animation of no length.
    if (frames == 0) {
        fade->mFade.setValue(target);
    } else if (!(target == fade->mFade.mEnd)) {
        // Starts from the colour shown at this moment and not from the old start, so a fade that
        // interrupts another goes on without a jump.
        fade->mFade.play(Vx::iEasing::Normal, static_cast<float>(frames), Vx::iEasing::Linear, 0.0f,
                         fade->mFade.mCurrent, target, true);
    } else {
        fade->mFade.mMode = Vx::iEasing::NoActive;
    }
}

// Asks only the first process found running and then stops looking. It is a request: nothing is
// torn down here while the script is still executing.
void requestFinishOfRunning() {
    Vx::sProcess* processes = Vx::sProcess::get();
    if (!processes) return;
    for (Vx::iProcess* process : processes->getProcesses()) {
        if (process->getState() == Vx::iProcess::STATE_RUNNING) {
            process->requestFinish();
            return;
        }
    }
}

// Records what comes next but does not end the running process; a script needs command 12 for
// that.
void setNext(uint8_t code) {
    if (sRootProcess* root = sRootProcess::get()) root->mNextProcess = code;
}

// The start record is first filled with plain "Home" and then refined from the last used save
// slot, so a missing save manager or empty slot still leaves a complete record. It sets
// FLAG_KEEP_STATE, which commands 14 to 16 clear.
void goHome() {
    sRootProcess* root = sRootProcess::get();
    if (!root) return;
    sRootProcess::START_T& start = root->mStart;
    root->mNextProcess = sRootProcess::PROCESS_ACTION;
    start.mBgName = "Home";
    start.mLocatorName.clear();
    start.mFlags |= sRootProcess::START_T::FLAG_KEEP_STATE;
    sSave* save = sSave::get();
    const cGameData* data = save ? save->getGameData(save->getLastSlot()) : nullptr;
    if (!data) return;
    const cGameData::cBackupData& common = data->getCommon();
    const sBg* stages = sBg::get();
    // The saved name is looked up and not copied straight over, so a name the database does not
    // know falls back to "Home".
    const cBgDatabase* stage = stages ? stages->getDatabase(Vx::hashString(common.mBgName)) : nullptr;
    start.mBgName = stage ? stage->mName : std::string("Home");
    start.mLocatorName = common.mBgAreaName;
}

// Group 18, command 28: the title's home stage joins the stage manager once it is built.
bool takeOverHomeStage() {
    sBg* stages = sBg::get();
    if (!stages) return false;
    // A stage already in place counts as done, so a script may repeat the command until the flag
    // is 1 and go on asking after that without taking a second task.
    if (stages->getCurrentTask()) return true;
    sTitle* title = sTitle::get();
    tBg* task = title ? title->takeHomeTask() : nullptr;
    // The title has no task to give yet; flag 0 tells the script to ask again.
    if (!task) return false;
    // From here on the task is in the stage manager's list, having been taken out of the title's
    // hands just above.
    stages->addTask(task);
    return true;
}

std::string resourceText(const char* path, const char* code) {
    return sResource::getResourceText(path, code);
}

}  // namespace

void scriptCmd_systemFlow(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    sRootProcess* root = sRootProcess::get();
    switch (command) {
        case 0:
        case 1: {
            const Vx::cColorFade* fade = colorFade();
            setFlag(record, fade && (command == 0 ? fade->isVisible() : fade->isCovered()));
            ip += 4;
            return;
        }
        case 2: {
            const Vx::cColorFade* fade = colorFade();
            // A null ip means the wait is not over. With no fade object there is nothing to wait
            // for, and the script goes on.
            if (fade && fade->mFade.isActive()) {
                ip = nullptr;
                return;
            }
            ip += 4;
            return;
        }
        case 3:
        case 4: {
            const int64_t frames = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Both use opaque black; the commands with a colour operand follow below.
            command == 3 ? fadeIn(static_cast<uint32_t>(frames), 0xFF000000u)
                         : fadeOut(static_cast<uint32_t>(frames), 0xFF000000u);
            return;
        }
        case 5:
        case 7:
        case 9: {
            // The layout is the instruction, the frame word and the colour word, 12 bytes in all.
            // Just the low half of the frame word counts.
            const uint32_t frames = script->readInlineWord(ip, 1) & 0xFFFFu;
            const uint32_t colour = script->readInlineWord(ip, 2);
            if (script->hasFault()) return;
            if (command == 5) fadeIn(frames, colour);
            if (command == 7) fadeOut(frames, colour);
            if (command == 9) fadeTo(frames, colour);
            ip += 12;
            return;
        }
        case 6:
        case 8:
        case 10: {
            int64_t frames, colour;
            script->getRegisterRef(record, ip, frames, colour);
            if (script->hasFault()) return;
            // fadeTo takes the full 32 bits, so the cut has to be made here to match the inline
            // form: 65536 becomes 0 and sets the colour at once.
            const auto f = static_cast<uint32_t>(frames) & 0xFFFFu;
            const auto c = static_cast<uint32_t>(colour);
            if (command == 6) fadeIn(f, c);
            if (command == 8) fadeOut(f, c);
            if (command == 10) fadeTo(f, c);
            return;
        }
        case 11: {
            const uint32_t frames = script->readInlineWord(ip, 1) & 0xFFFFu;
            if (script->hasFault()) return;
            Vx::sRenderer* renderer = Vx::sRenderer::get();
            if (Vx::cCaptureFade* capture = renderer ? renderer->getCaptureFade() : nullptr) {
                // Plays the captured picture's alpha from 1 down to 0 over the given frames,
                // uncovering the live picture beneath it.
                capture->mAlpha.play(Vx::iEasing::Normal, static_cast<float>(frames), Vx::iEasing::Linear,
                                     0.0f, 1.0f, 0.0f, true);
            }
            ip += 8;
            return;
        }
        case 12:
            requestFinishOfRunning();
            ip += 4;
            return;
        case 13:
            setNext(sRootProcess::PROCESS_END);
            ip += 4;
            return;
        case 14:
            setNext(sRootProcess::PROCESS_TITLE);
            // Clearing the flag undoes what an earlier command 17 may have left in the same start
            // record.
            if (root) root->mStart.mFlags &= ~sRootProcess::START_T::FLAG_KEEP_STATE;
            ip += 4;
            return;
        case 15: {
            const uint8_t* next = nullptr;
            const char* stage = scriptCmd_inlineString(script, ip + 4, next);
            if (!stage) return;
            if (root) {
                root->mNextProcess = sRootProcess::PROCESS_ACTION;
                // An empty name keeps the stage and locator already in the start record. A given
                // name clears the locator, since the old one belonged to another stage.
                if (*stage) {
                    root->mStart.mBgName = stage;
                    root->mStart.mLocatorName.clear();
                }
                root->mStart.mFlags &= ~sRootProcess::START_T::FLAG_KEEP_STATE;
            }
            ip = next;
            return;
        }
        case 16: {
            uint64_t stage, locator;
            script->getRegisterRefU(record, ip, stage, locator);
            if (script->hasFault()) return;
            if (root) {
                root->mNextProcess = sRootProcess::PROCESS_ACTION;
                // Unlike command 15, empty texts are stored as they are. The record gets copies,
                // so it does not depend on the script's memory once the process changes.
                root->mStart.mBgName = scriptCmd_textAt(script, stage);
                root->mStart.mLocatorName = scriptCmd_textAt(script, locator);
                root->mStart.mFlags &= ~sRootProcess::START_T::FLAG_KEEP_STATE;
            }
            return;
        }
        case 17:
            goHome();
            ip += 4;
            return;
        case 18:
            ip += 8;
            return;
        case 19: {
            // Only the low byte of each word is used: 0x1FF gives 0xFF. The name follows the
            // instruction and two words, hence the 12 below.
            const uint32_t variant = script->readInlineWord(ip, 1) & 0xFFu;
            const uint32_t subVariant = script->readInlineWord(ip, 2) & 0xFFu;
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip + 12, next);
            if (!name) return;
            if (root) {
                root->mStart.mPlayerName = name;
                root->mStart.mPlayerVariant = static_cast<uint8_t>(variant);
                root->mStart.mPlayerSubVariant = static_cast<uint8_t>(subVariant);
            }
            ip = next;
            return;
        }
        case 20:
            if (Vx::sPause* pause = Vx::sPause::get()) pause->setFlag(Vx::sPause::FLAG_RESUME_REQUEST);
            ip += 4;
            return;
        case 21:
        case 22:
        case 23: {
            const uint8_t* next = nullptr;
            const char* path = scriptCmd_inlineString(script, ip + 4, next);
            if (!path) return;
            const char* code = scriptCmd_inlineString(script, next, next);
            if (!code) return;
            // Command 23 carries no value word, so it has to finish here; reading on would take
            // the next instruction for a colour.
            if (command == 23) {
                // The resource text is a temporary string, so it is kept first and the script gets
                // the address of the kept copy.
                setBoth(record, addressOf(scriptCmd_keepText(resourceText(path, code))));
                ip = next;
                return;
            }
            // next already stands on the word, so the index is 0, and the 4 added at the end steps
            // over it.
            const uint32_t value = script->readInlineWord(next, 0);
            if (script->hasFault()) return;
            // The word is the message's colour; a log line takes the default icon and no flags.
            const std::string text = resourceText(path, code);
            if (command == 21) {
                sSpec::getWorld().addSystemMessage(text, static_cast<int32_t>(value));
            } else {
                sSpec::getWorld().addMsgLog(text, value, 0, 0);
            }
            ip = next + 4;
            return;
        }
        case 24:
            if (root) root->mNowLoading.mbShow = 1;
            ip += 4;
            return;
        case 25:
            setFlag(record, Vx::sDebugMenu::isInputTakenNow());
            ip += 4;
            return;
        case 26: {
            // Kept on the first call and reused, which spares later calls the lock and the lookup.
            static const char* const date = scriptCmd_keepText(kBuildDate);
            record[tScript::REG_RESULT] = addressOf(date);
            ip += 4;
            return;
        }
        case 27: {
            const sTitle* title = sTitle::get();
            setFlag(record, title && title->mbLoadHome != 0);
            ip += 4;
            return;
        }
        case 28:
            setFlag(record, takeOverHomeStage());
            ip += 4;
            return;
        case 29: {
            const sBg* stages = sBg::get();
            tBg* current = stages ? stages->getCurrentTask() : nullptr;
            sTitle* title = sTitle::get();
            // The idle test keeps a delay already under way from being set back to 0 when the
            // command is repeated. Without a current stage the title is left alone, as nothing
            // could take its place.
            if (current && title && title->mKillDelay == sTitle::kKillDelayIdle) {
                current->addStageState(tBg::STATE_HIDDEN);
                title->mKillDelay = 0;
            }
            ip += 4;
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

void scriptCmd_file(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    Vx::sFile* files = Vx::sFile::get();
    // An empty path or a missing file manager makes the request do nothing, so the cases below
    // need not test for either.
    const auto request = [files](const std::string& path) {
        if (files && !path.empty()) files->read(Vx::cPath(path));
    };
    const auto release = [files](const std::string& path) {
        // Releasing goes by the full path, so the script's path is put through cPath first, as it
        // is for reading.
        if (files && !path.empty()) files->releaseByPath(Vx::cPath(path).getFullPath());
    };
    switch (command) {
        case 0:
        case 2:
        case 6:
        case 8: {
            const uint8_t* next = nullptr;
            const char* path = scriptCmd_inlineString(script, ip + 4, next);
            if (!path) return;
            // Commands 6 and 8 carry a second string that is not used. It still has to be stepped
            // over, or ip would end up inside it.
            if (command >= 6 && !scriptCmd_inlineString(script, next, next)) return;
            (command == 0 || command == 6) ? request(path) : release(path);
            ip = next;
            return;
        }
        case 1:
        case 3: {
            const uint64_t text = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const std::string path = scriptCmd_textAt(script, text);
            command == 1 ? request(path) : release(path);
            return;
        }
        case 7:
        case 9: {
            uint64_t text, ignored;
            // The second operand is read only so that ip passes it.
            script->getRegisterRefU(record, ip, text, ignored);
            if (script->hasFault()) return;
            const std::string path = scriptCmd_textAt(script, text);
            command == 7 ? request(path) : release(path);
            return;
        }
        case 4:
            // No file manager counts as idle, in line with command 5, which does not wait in that
            // case.
            setBoth(record, !files || files->isIdle() ? 1 : 0);
            ip += 4;
            return;
        case 5:
            if (files && !files->isIdle()) {
                ip = nullptr;
                return;
            }
            ip += 4;
            return;
        case 10:
        case 11: {
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            sResource* resources = sResource::get();
            if (resources && command == 11) {
                // Releasing goes by the name's hash alone and works without a current stage.
                resources->releaseEventResource(Vx::hashString(name));
            } else if (resources) {
                // Requests are made for a stage: without one there is nobody to ask for.
                const sBg* stages = sBg::get();
                if (const tBg* stage = stages ? stages->getCurrentTask() : nullptr)
                    resources->requestEventResource(Vx::hashString(name),
                                                    static_cast<int32_t>(stage->getId()));
            }
            ip = next;
            return;
        }
        case 12: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Tables belong to the command object that owns this script; without an owner none can
            // be made and the result is 0.
            tScriptCmd* owner = tScriptCmd::findOwner(script);
            // The size is clamped, not cut: -5 gives 0 and 70000 gives 65535, where a plain cast
            // would give 65531 and 4464.
            const auto size = static_cast<uint16_t>(std::clamp<int64_t>(n, 0, 0xFFFF));
            record[tScript::REG_RESULT] = owner ? addressOf(owner->createRandomTable(size)) : 0;
            return;
        }
        case 13: {
            Vx::sTimer* timer = Vx::sTimer::get();
            // Without a timer the speed is the normal 1.0, so a script that multiplies by it still
            // works.
            const double speed = timer ? timer->mSpeed.mCurrent : 1.0;
            uint64_t bits;
            // The register receives the bits of the double, not a rounded integer: 1.0 arrives as
            // 0x3FF0000000000000, and the script has to read it as a double.
            std::memcpy(&bits, &speed, sizeof(bits));
            record[tScript::REG_RESULT] = bits;
            ip += 4;
            return;
        }
        case 14: {
            uint64_t address = 0;
            // Gets the handle and also the place it came from, which is needed to clear it
            // afterwards.
            const uint64_t handle = script->getOperandAt(record, ip, address);
            if (script->hasFault()) return;
            tScriptCmd* owner = tScriptCmd::findOwner(script);
            // Handle 0 is accepted without a message, so deleting a table twice through the same
            // operand is quiet.
            if (handle != 0 && !(owner && owner->deleteRandomTable(handle))) {
                VX_ERROR("tScriptCmd: random table 0x%llx is not one of this script's (%s)",
                         static_cast<unsigned long long>(handle), script->getName().c_str());
            }
            // Cleared even when the handle was not found, so the script cannot go on using it
            // through this operand.
            script->storeOperand(address, 0);
            return;
        }
        case 15: {
            uint64_t handle, noRepeat;
            script->getRegisterRefU(record, ip, handle, noRepeat);
            if (script->hasFault()) return;
            tScriptCmd* owner = tScriptCmd::findOwner(script);
            // The result when the script has no owner to deal from. A handle of 0 also fails
            // without a log line.
            uint8_t value = 0;
            if (!(owner && owner->dealRandomTable(handle, noRepeat != 0, value)) && handle != 0) {
                VX_ERROR("tScriptCmd: random table 0x%llx is not one of this script's (%s)",
                         static_cast<unsigned long long>(handle), script->getName().c_str());
            }
            record[tScript::REG_RESULT] = value;
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

namespace {

// Slots the save manager keeps: 0 to 254.
bool isSlot(int64_t n) {
    // Just the low byte is looked at, as in the casts that follow this test: 256 means slot 0,
    // while 255 and -1 are refused.
    return (n & 0xFF) != sSave::kNoSlot;
}

bool canSaveNow() {
    // Bit 0x1000 is also part of the stage commands' travel mask 0x5000, so a scene that sets it
    // refuses both; 0x4000 alone stops only travel.
    if (const sAction* action = sAction::getAction(); action && (action->mScene.mSceneFlags & kSceneNoSave))
        return false;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    // With no player there is no flag that could forbid saving, so the answer is yes.
    return !player || (player->mSysFlag & kPlayerNoSave) == 0;
}

}  // namespace

void scriptCmd_save(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    sSave* save = sSave::get();
    switch (command) {
        case 0:
            // A missing save manager counts as idle, so a script polling this flag does not hang.
            setFlag(record, !save || save->isIdle());
            ip += 4;
            return;
        case 1:
            if (save && !save->isIdle()) {
                ip = nullptr;
                return;
            }
            ip += 4;
            return;
        case 2:
            // kNoSlot and not 0 stands for "none", because 0 is a real slot.
            record[tScript::REG_RESULT] = save ? save->getLastSlot() : sSave::kNoSlot;
            ip += 4;
            return;
        case 4: {
            if (sConfig* config = sConfig::get()) {
                const std::string text = config->makeFileText();
                // The configuration is written directly through sFile and not through the save
                // manager that commands 0 and 1 ask about.
                Vx::sFile::write(kConfigPath, text.data(), static_cast<uint32_t>(text.size()));
            }
            ip += 4;
            return;
        }
        case 8:
            // Gives no result itself; the slot is read with command 9.
            if (save) save->findNewestSlot();
            ip += 4;
            return;
        case 9:
            record[tScript::REG_RESULT] = save ? save->getNewestSlot() : sSave::kNoSlot;
            ip += 4;
            return;
        case 13:
            setFlag(record, canSaveNow());
            ip += 4;
            return;
        case 5: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // The register read has moved ip up to this word, so its index is 0, and it needs a
            // fault test of its own.
            const uint32_t withConfig = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            // A refused slot skips the save but not the step over the word below, so the script
            // stays in step.
            if (save && isSlot(n)) save->saveGame(static_cast<uint8_t>(n), withConfig != 0, 0.0f);
            ip += 4;
            return;
        }
        case 6: {
            int64_t first, last;
            script->getRegisterRef(record, ip, first, last);
            if (script->hasFault()) return;
            const uint32_t clear = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            // Only the manager's slots: the range is cut to them.
            const int64_t a = std::max<int64_t>(first & 0xFF, 0);
            // A range of 250 to 255 becomes 250 to 254. A first slot of 255 leaves the range
            // empty, and the test below then makes no request.
            const int64_t b = std::min<int64_t>(last & 0xFF, sSave::kNoSlot - 1);
            if (save && a <= b) {
                std::vector<uint8_t> slots;
                // The counter is wider than a slot number, so it can pass the last slot and end
                // the loop instead of wrapping round to 0.
                for (int64_t s = a; s <= b; ++s) slots.push_back(static_cast<uint8_t>(s));
                // All slots go to the manager in a single call, with the clear word passed on as a
                // yes or no.
                save->readGameSlots(slots, clear != 0);
            }
            ip += 4;
            return;
        }
        case 3:
        case 7:
        case 10:
        case 12:
        case 14:
        case 18:
        case 19: {
            const int64_t n = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const auto slot = static_cast<uint8_t>(n & 0xFF);
            // One test for the whole group: a bad slot or a missing manager turns the actions into
            // nothing and the queries into "no record".
            const bool valid = save && isSlot(n);
            if (command == 3) {
                const Vx::sSave::READINFO_T* info =
                    valid ? save->getReadInfo(sSave::INFO_GAME, slot) : nullptr;
                // Flag 1 means the read succeeded; a read still going or never asked for gives 0.
                setFlag(record, info && info->mStatus == Vx::sSave::STATUS_SUCCESS);
            } else if (command == 7) {
                if (valid) save->deleteGameSlot(slot);
            } else if (command == 10) {
                const Vx::sSave::WRITEINFO_T* info = valid ? save->getWriteInfo(slot) : nullptr;
                // The sense is the reverse of command 3: flag 1 means the write did not succeed. A
                // missing record counts as not succeeded, so ask only once the manager is idle.
                // Command 12 does the same for deletions.
                setFlag(record, !(info && info->mStatus == Vx::sSave::STATUS_SUCCESS));
            } else if (command == 12) {
                const Vx::sSave::DELETEINFO_T* info = valid ? save->getDeleteInfo(slot) : nullptr;
                setFlag(record, !(info && info->mStatus == Vx::sSave::STATUS_SUCCESS));
            } else if (command == 14) {
                if (valid) save->loadGame(slot);
            } else if (command == 18) {
                if (valid) save->exportJson(slot);
            } else if (valid) {
                save->importJson(slot);
            }
            return;
        }
        case 11: {
            int64_t first, last;
            script->getRegisterRef(record, ip, first, last);
            if (script->hasFault()) return;
            bool error = false;
            // Looks for failed reads in a range cut to slots 0 to 254. Without a manager the loop
            // does not run and the flag is 1.
            for (int64_t s = std::max<int64_t>(first & 0xFF, 0);
                 save && s <= std::min<int64_t>(last & 0xFF, 254); ++s) {
                const Vx::sSave::READINFO_T* info =
                    save->getReadInfo(sSave::INFO_GAME, static_cast<uint8_t>(s));
                // A slot with no record or a read not yet done is no error, so flag 1 does not
                // prove that every slot was read.
                if (info && info->mStatus != Vx::sSave::STATUS_SUCCESS &&
                    info->mStatus != Vx::sSave::STATUS_NOT_DONE)
                    error = true;
            }
            setFlag(record, !error);
            return;
        }
        case 15:
        case 17: {
            int64_t group, slot;
            script->getRegisterRef(record, ip, group, slot);
            if (script->hasFault()) return;
            // The slot is the second operand here; the group number is passed on untested.
            if (save && isSlot(slot)) {
                command == 15
                    ? save->setPageText(static_cast<int32_t>(group), static_cast<uint8_t>(slot))
                    : save->setupSlotDetail(static_cast<int32_t>(group), static_cast<uint8_t>(slot));
            }
            return;
        }
        case 16: {
            int64_t group, first;
            script->getRegisterRef(record, ip, group, first);
            const int64_t last = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Both ends must be real slots. The range is not cut as in command 6, so a last slot
            // of 255 sets up no menu at all.
            if (save && isSlot(first) && isSlot(last)) {
                save->setupSlotMenu(static_cast<int32_t>(group), static_cast<uint8_t>(first),
                                    static_cast<uint8_t>(last));
            }
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// Texts handed to scripts live for the run, registered read-only with their sizes, so a
// handle stays good whatever happens to the table it came from.
const char* scriptCmd_keepText(const std::string& text) {
    static std::mutex lock;
    static std::unordered_set<std::string> texts;
    // Held until the new text is registered, so another thread cannot get the address before
    // scripts are able to read it.
    std::lock_guard<std::mutex> guard(lock);
    // Equal texts share one entry and one address. The set's elements stay where they are when it
    // grows, so earlier addresses hold. Nothing is ever removed, so each different text takes
    // memory until the program ends.
    const auto [it, added] = texts.insert(text);
    if (added) {
        // The size includes the terminating zero: "Home" is registered with 5 bytes.
        const tScript::CELLS_T cells[] = {{0, it->size() + 1, true}};
        tScript::registerCells(it->c_str(), cells);
    }
    return it->c_str();
}

// Gives a pointer into the script's image, not a copy, and sets next to the byte after the string.
// On failure the fault is already set and next is null, so callers have only to return. text is
// passed by value, which lets a caller use one variable for both the start and the end.
const char* scriptCmd_inlineString(tScript* script, const uint8_t* text, const uint8_t*& next) {
    // The end of the image bounds the search, so a string without its terminating zero is caught
    // instead of being read beyond the image.
    next = scriptArg_skipString(text, script->getImage() + script->getImageSize());
    if (!next) {
        VX_ERROR("tScript: string runs past the image (%s)", script->getName().c_str());
        script->setFault();
        return nullptr;
    }
    return reinterpret_cast<const char*>(text);
}

// Copies the text while useText still holds it, so the caller may keep the result after the
// script's memory changes. Address 0 and an unreadable text both give an empty string, which
// callers cannot tell from a text that really is empty.
std::string scriptCmd_textAt(tScript* script, uint64_t address) {
    std::string out;
    if (address == 0) return out;
    script->useText(address, [&](const char* t) {
        if (t) out = t;
    });
    return out;
}
