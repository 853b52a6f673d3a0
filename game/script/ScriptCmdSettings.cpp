// Command group 31: the configuration for the option screens (language, display, frame rate,
// window mode, quality presets, pad switches and assignments), the skip wait, achievements and
// statistics, and the play difficulties. Without a configuration (or a pad record, or a game
// state) a command only moves past its operands; a result or flag it would give is 0.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "debug/sDebugMenu.h"
#include "graphics/sGraphics.h"
#include "hud/HudScriptArgs.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdSettings.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/iAchieveData.h"
#include "system/iAchieveStat.h"
#include "system/sAchieve.h"
#include "system/sMain.h"
#include "system/sMainWindows.h"
#include "system/sTimer.h"
#include "widget/cHudMenuRowData.h"
#include "widget/sHud.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Null selects the platform's own desktop query; a function stored by
// scriptCmdSettings_setDesktopQuery replaces it. Being atomic, the pointer may be swapped on one
// thread while another runs a command.
std::atomic<ScriptCmdDesktopQuery> gDesktopQuery{nullptr};

struct SIZE_T {
    int32_t mWidth;
    int32_t mHeight;
};

// The desktop size; without a display the configured render size stands for it.
SIZE_T desktopSize(const sConfig& config) {
    platform::DisplayMode mode;
    // Loaded once into a local, so the null test and the call below use the same pointer even if
    // it is swapped in between.
    const ScriptCmdDesktopQuery query = gDesktopQuery.load();
    const bool known = query ? query(mode) : platform::getDesktopDisplayMode(mode);
    // A query that reports success with a zero or negative side still counts as no display, so
    // callers don't compare against an empty desktop.
    if (known && mode.width > 0 && mode.height > 0) return {mode.width, mode.height};
    return {config.mResolutionW, config.mResolutionH};
}

// The size the renderer draws at; the configured one without a graphics manager.
SIZE_T renderSize(const sConfig& config) {
    if (const Vx::sGraphics* graphics = Vx::sGraphics::get()) {
        return {graphics->getRenderWidth(), graphics->getRenderHeight()};
    }
    return {config.mResolutionW, config.mResolutionH};
}

// Width in the low 16 bits, height in the high 16 bits, applied at the next status update.
void requestScreenSize(int64_t width, int64_t height) {
    if (Vx::sMain* main = Vx::sMain::get()) {
        main->setPendingResolution(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    }
}

// The quality presets: tanbo quality, shadow, anti-aliasing, bloom, depth of field, god rays.
constexpr uint8_t kPresets[3][6] = {
    {0, 1, 0, 1, 0, 0},
    {0, 2, 1, 2, 1, 1},
    {1, 3, 1, 3, 1, 1},
};

// Gives the row of kPresets that all six current settings equal, or 3 for a mix of its own.
// Settings {0, 2, 1, 2, 1, 1} give 1; with bloom raised to 3 no row matches and the answer is 3.
uint64_t currentPreset(const sConfig& config) {
    const uint8_t now[6] = {config.mTanboQuality, config.mShadow,          config.mAA,
                            config.mBloom,        uint8_t{config.mbDoF}, uint8_t{config.mbGodRay}};
    for (uint64_t preset = 0; preset < 3; ++preset) {
        bool same = true;
        for (int i = 0; i < 6; ++i) same = same && kPresets[preset][i] == now[i];
        if (same) return preset;
    }
    return 3;
}

void applyPreset(sConfig& config, int64_t preset) {
    // The 3 that currentPreset gives for a mix is refused here, so handing its answer back leaves
    // the settings as they are.
    if (preset < 0 || preset > 2) return;
    const uint8_t* values = kPresets[preset];
    config.mTanboQuality = values[0];
    // Shadow and bloom go through their setters, as in commands 26 and 30; the other four values
    // are plain stores.
    config.setShadowQuality(values[1]);
    config.mAA = values[2];
    config.setBloom(values[3]);
    config.mbDoF = values[4] != 0;
    config.mbGodRay = values[5] != 0;
}

// The index of the first frame-rate choice at or above the timer's limit; 0 when none is.
size_t fpsChoiceIndex(const std::vector<uint16_t>& choices) {
    const Vx::sTimer* timer = Vx::sTimer::get();
    // Without a timer the limit counts as 60. With choices 30, 60 and 120, a limit of 60 or 50
    // gives index 1, and a limit of 144 is above them all and gives 0.
    const int32_t limit = timer ? timer->mFpsLimit : 60;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i] >= limit) return i;
    }
    return 0;
}

void setFpsLimit(int64_t value) {
    if (Vx::sTimer* timer = Vx::sTimer::get()) timer->mFpsLimit = static_cast<int16_t>(value);
}

// Command 17: one step through the resolution list; in window mode 0 entries larger than the
// desktop are passed over, and a full turn comes back to the start.
void stepResolution(sConfig& config, int64_t step) {
    const auto& list = config.mResolutionList;
    // The empty list has to leave here: next() below takes a remainder by the entry count, which
    // must not be 0.
    if (step == 0 || list.empty()) return;
    const auto count = static_cast<int64_t>(list.size());
    // Only the sign of the step matters, so 5 moves one entry just as 1 does.
    const int64_t direction = step > 0 ? 1 : -1;
    // Stays 0 when no entry has the configured width; a forward step then begins its search at
    // entry 1.
    int64_t start = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (list[static_cast<size_t>(i)].mWidth == config.mResolutionW) {
            start = i;
            break;
        }
    }
    // Adding count keeps the sum from going negative before the remainder: with 5 entries, one
    // step back from 0 is (0 - 1 + 5) % 5 = 4.
    const auto next = [&](int64_t i) { return (i + direction + count) % count; };
    int64_t index = next(start);
    if (config.mWindowMode == 0) {
        const SIZE_T desktop = desktopSize(config);
        // Ends at the first entry that fits in both directions, or back at start when none does.
        // That bounds the search to one turn, and the start entry is then requested without having
        // been tested.
        while (index != start) {
            const auto& entry = list[static_cast<size_t>(index)];
            if (entry.mWidth <= desktop.mWidth && entry.mHeight <= desktop.mHeight) break;
            index = next(index);
        }
    }
    const auto& chosen = list[static_cast<size_t>(index)];
    requestScreenSize(chosen.mWidth, chosen.mHeight);
}

// Command 20: a window larger than the desktop first falls back to 1280 x 720.
void setWindowMode(sConfig& config, int64_t mode) {
    if (mode == 0) {
        const SIZE_T render = renderSize(config);
        const SIZE_T desktop = desktopSize(config);
        // One side being too large is enough: 2560 x 1080 on a 1920 x 1200 desktop falls back. The
        // size is changed before the mode, so the switch to a window already finds the smaller
        // one.
        if (render.mWidth > desktop.mWidth || render.mHeight > desktop.mHeight) config.setResolution(1280, 720);
    }
    config.setWindowMode(static_cast<uint8_t>(mode));
}

// Command 60: passes on the virtual Ok bit, the AttackW button or fast-forward.
bool skipRequested(sConfig* config) {
    Vx::sPad* pads = Vx::sPad::get();
    const uint32_t pressed = pads ? pads->getMerged().mTrigger : 0;
    if (pressed & (1u << 27)) return true;
    if (config && (pressed & config->getActionButtonMask(PAD_CONFIG_T::ACTION_ATTACK_W))) return true;
    // Fast-forward passes without a button press, but like the AttackW button it needs a
    // configuration; without one only the Ok bit counts.
    return config && config->isFastForward();
}

// Commands 65 and 67: a float statistic through the set rule (range, may-fall flag, change
// threshold, report).
void setFloatStat(uint32_t nameHash, double value, bool add) {
    Vx::sAchieve* achieve = Vx::sAchieve::get();
    Vx::iAchieveStat* stat = achieve ? achieve->findStatInt(nameHash) : nullptr;
    // No achievement manager and an unknown name end alike, with nothing changed and no fault
    // raised.
    if (!stat) return;
    const float now = static_cast<float>(value);
    // An addition is turned into a new total and stored through the same setStat call as a plain
    // set, so both commands obey the same rule. The value was narrowed to float first, so the sum
    // is a float sum.
    achieve->setStat(*stat, add ? stat->getFloat() + now : now);
}

// The bit argument is a mask, not a bit number: word 5 with mask 2 becomes 7 when on and stays 5
// when off.
void setBit(uint32_t& word, uint32_t bit, bool on) {
    word = on ? (word | bit) : (word & ~bit);
}

cSpecPlayData* playData() {
    sSpec* spec = sSpec::get();
    // Null when there is no game state, and callers test for it; the getters 69 and 71 then answer
    // 0 and the setters 70 and 72 store nothing.
    return spec ? spec->getPlayData() : nullptr;
}

// Commands 63-67: their name string (behind the operands), ip moved past it; null on a fault.
const char* nameBehind(tScript* script, const uint8_t*& ip) {
    // The caller must have read its operand already, since the string is looked for where that
    // left ip. On a fault ip stays there.
    const uint8_t* next = nullptr;
    const char* name = scriptCmd_inlineString(script, ip, next);
    if (name) ip = next;
    return name;
}

// The commands with one integer operand that store a configuration value.
bool setterCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command, sConfig* config) {
    // This first switch only decides membership. Other commands return false before an operand is
    // read, so scriptCmd_settings still has ip at the start of the instruction. A new setter needs
    // its number here as well as a case below.
    switch (command) {
        case 3: case 5: case 7: case 9: case 11: case 14: case 15: case 20: case 22: case 24: case 26:
        case 28: case 30: case 32: case 34: case 36: case 38: case 40: case 42: case 44: case 46:
        case 48: case 50: case 52: case 54: case 62: case 68: case 70: case 72:
            break;
        default:
            return false;
    }
    // Read before any test for a missing object, so that ip gets past the operand even when there
    // is nothing to store into. A fault also returns true: the command is dealt with and must not
    // be tried again by the caller.
    const int64_t a = script->getRegister(record, ip);
    if (script->hasFault()) return true;
    const bool on = a != 0;
    // Commands 14, 68, 70 and 72 store into the timer, the achievement manager or the play data,
    // so they come before the configuration test and work without one.
    if (command == 14) return setFpsLimit(a), true;
    if (command == 68) {
        if (Vx::sAchieve* achieve = Vx::sAchieve::get()) achieve->setSuspended(on);
        return true;
    }
    if (command == 70 || command == 72) {
        // The conditional picks the field itself, and the assignment goes to whichever was picked.
        // The cast keeps the low 8 bits, so 258 is stored as 2.
        if (cSpecPlayData* play = playData()) (command == 70 ? play->mBattleDiffic : play->mSoilworkDiffic) = static_cast<uint8_t>(a);
        return true;
    }
    if (!config) return true;
    switch (command) {
        case 3: {
            const auto language = static_cast<uint8_t>(a);
            // Compared after the cast to a byte, as it would be stored. The HUD refresh runs only
            // on a real change, after the new language is in place.
            if (language == config->mLanguage) break;
            config->mLanguage = language;
            if (Vx::sHud* hud = Vx::sHud::get()) hud->refreshAll(0);
            break;
        }
        case 5: {
            const auto language = static_cast<uint8_t>(a);
            if (language == config->mVoiceLanguage) break;
            // Kept before the overwrite because the callback is handed the previous language,
            // while the configuration already holds the new one when it runs.
            const uint8_t old = config->mVoiceLanguage;
            config->mVoiceLanguage = language;
            if (config->mOnVoiceLanguageChanged) config->mOnVoiceLanguageChanged(old);
            break;
        }
        case 7: config->mbBgExec = on; break;
        case 9: config->mbVsync = on; break;
        case 11: config->mbFpsDisp = on; break;
        case 15: {
            const std::vector<uint16_t> choices = sConfig::makeFpsChoices(config->mRefreshRate);
            const auto count = static_cast<int64_t>(choices.size());
            // Wrapping both ways; a step of any size lands on a choice.
            int64_t index = (static_cast<int64_t>(fpsChoiceIndex(choices)) + a % count) % count;
            // The remainder takes the sign of its left side, so a step back can end below 0. With
            // 3 choices, index 0 and a = -1 give -1, corrected to 2; index 2 and a = 7 give (2 +
            // 1) % 3 = 0. Reducing a first keeps the sum from overflowing for huge steps.
            if (index < 0) index += count;
            setFpsLimit(choices[static_cast<size_t>(index)]);
            break;
        }
        case 20: setWindowMode(*config, a); break;
        case 22:
            if (config->mbBorderlessCinesco == on) break;
            config->mbBorderlessCinesco = on;
            // The window is reworked at once only in mode 2; in other modes the switch is just
            // stored. The cast gives null for a missing or different main object, which also
            // leaves it at the store.
            if (config->mWindowMode == 2) {
                if (auto* main = dynamic_cast<Vx::sMainWindows*>(Vx::sMain::get())) main->applyWindowMode();
            }
            break;
        case 24: applyPreset(*config, a); break;
        case 26: config->setShadowQuality(static_cast<uint8_t>(a)); break;
        case 28: config->mAA = static_cast<uint8_t>(a); break;
        case 30: config->setBloom(static_cast<uint8_t>(a)); break;
        case 32: config->mbDoF = on; break;
        case 34: config->mbGodRay = on; break;
        case 36: config->mbColorFilter = on; break;
        // Bit 1 of the shared flag word, read back by command 37. Command 52 owns bit 0 and
        // command 62 clears bit 2, so the word must be changed bit by bit and not assigned whole.
        case 38: setBit(config->mFlags, 1u << 1, on); break;
        case 40: config->mAccessoryDisp = static_cast<uint8_t>(a); break;
        case 42: config->mTanboQuality = static_cast<uint8_t>(a); break;
        case 44: config->mbPadPovMain = on; break;
        case 46: config->mbPadVibration = on; break;
        case 48: config->mbPadRollReverseH = on; break;
        case 50: config->mbPadRollReverseV = on; break;
        case 52: setBit(config->mFlags, 1u << 0, on); break;
        case 54: config->mbPadDeviceNoReset = on; break;
        case 62:
            config->mLastSaveSlot = static_cast<uint8_t>(a);
            // Storing a slot clears bit 2, the bit that makes command 61 report slot 0 for a
            // nonzero operand. From here on 61 gives the slot just stored.
            setBit(config->mFlags, 1u << 2, false);
            break;
        default: break;
    }
    return true;
}

// The commands without operands that read a configuration value.
bool getterCommand(uint64_t* record, uint8_t command, sConfig* config) {
    const auto both = [&](uint64_t value) { setBoth(record, value); };
    const auto flag = [&](uint64_t value) { setFlag(record, value); };
    const auto result = [&](uint64_t value) { setResult(record, value); };
    // Groups the getters by where their answer goes, so that a missing configuration gives 0 in
    // the same places the second switch would write: both for 6, the flag alone for 31. A new
    // getter needs an entry in the matching group here and a case below.
    switch (command) {
        case 0: result(0); return true;
        case 69: case 71: {
            const cSpecPlayData* play = playData();
            result(play ? (command == 69 ? play->mBattleDiffic : play->mSoilworkDiffic) : 0);
            return true;
        }
        case 13: {
            if (!config) return result(0), true;
            // An index into the same list command 12 writes out and command 15 steps through, not
            // a frame rate.
            result(fpsChoiceIndex(sConfig::makeFpsChoices(config->mRefreshRate)));
            return true;
        }
        case 1: case 2: case 4: case 19: case 23: case 25: case 27: case 29: case 39: case 41:
            if (!config) return result(0), true;
            break;
        case 6: case 8: case 10: case 21: case 43: case 45: case 47: case 49: case 51: case 53:
            if (!config) return both(0), true;
            break;
        case 31: case 33: case 35: case 37:
            if (!config) return flag(0), true;
            break;
        default:
            return false;
    }
    switch (command) {
        case 1: result(config->mTextVariant); break;
        case 2: result(config->mLanguage); break;
        case 4: result(config->mVoiceLanguage); break;
        case 6: both(config->mbBgExec); break;
        case 8: both(config->mbVsync); break;
        case 10: both(config->mbFpsDisp); break;
        case 19: result(config->mWindowMode); break;
        case 21: both(config->mbBorderlessCinesco); break;
        case 23: result(currentPreset(*config)); break;
        case 25: result(config->mShadow); break;
        case 27: result(config->mAA); break;
        case 29: result(config->mBloom); break;
        case 31: flag(config->mbDoF); break;
        case 33: flag(config->mbGodRay); break;
        case 35: flag(config->mbColorFilter); break;
        // Shifted down before masking so that the flag is 0 or 1; masking bit 1 in place would
        // give 2.
        case 37: flag((config->mFlags >> 1) & 1u); break;
        case 39: result(config->mAccessoryDisp); break;
        case 41: result(config->mTanboQuality); break;
        case 43: both(config->mbPadPovMain); break;
        case 45: both(config->mbPadVibration); break;
        case 47: both(config->mbPadRollReverseH); break;
        case 49: both(config->mbPadRollReverseV); break;
        case 51: both(config->mFlags & 1u); break;
        case 53: both(config->mbPadDeviceNoReset); break;
        default: break;
    }
    return true;
}

}  // namespace

void scriptCmdSettings_setDesktopQuery(ScriptCmdDesktopQuery query) {
    // Takes effect from the next desktopSize call; passing null returns to the platform's query.
    gDesktopQuery.store(query);
}

void scriptCmd_settings(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // Taken from the instruction before ip moves: the operand readers advance ip, and ip[1] would
    // then be some other byte.
    const uint8_t command = ip[1];
    sConfig* config = sConfig::get();
    // The order of the stages matters. Setters go first, then commands with operands or a wait of
    // their own, then the refusal of numbers above 74, and last those without operands, for which
    // ip is moved once in common.
    if (setterCommand(script, record, ip, command, config)) return;
    switch (command) {
        case 12: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault() || !config) return;
            // A handle that finds nothing and one that finds another kind of column both end as
            // null, and no text is added.
            auto* column = dynamic_cast<Vx::cHudMenuColumnStr*>(hudScript::findMenuColumn(handle));
            if (!column) return;
            const std::vector<uint16_t> choices = sConfig::makeFpsChoices(config->mRefreshRate);
            // Adds one row per choice in list order, so row numbers agree with the index of
            // command 13. Choices 30, 60 and 144 give "30fps", "60fps" and "144fps(Monitor)".
            for (size_t i = 0; i < choices.size(); ++i) {
                char text[32];
                std::snprintf(text, sizeof text, "%dfps%s", int{choices[i]}, i + 1 == choices.size() ? "(Monitor)" : "");
                column->addText(text);
            }
            return;
        }
        case 16: {
            int64_t width = 0, height = 0;
            script->getRegisterRef(record, ip, width, height);
            // Both sides are read before the fault test, so a fault in either one requests nothing
            // rather than half a size.
            if (!script->hasFault()) requestScreenSize(width, height);
            return;
        }
        case 17: {
            const int64_t step = script->getRegister(record, ip);
            if (!script->hasFault() && config) stepResolution(*config, step);
            return;
        }
        case 18: {
            const uint64_t buffer = script->getRegisterU(record, ip);
            if (script->hasFault() || !config) return;
            char text[32];
            // The configured size, for example "1920x1080", not the size the renderer draws at.
            std::snprintf(text, sizeof text, "%dx%d", int{config->mResolutionW}, int{config->mResolutionH});
            scriptCmd_writeText(script, buffer, text);
            return;
        }
        case 55:
        case 57: {
            const int64_t action = script->getRegister(record, ip);
            if (script->hasFault()) return;
            PAD_CONFIG_T* pad = config ? config->getActivePadConfig() : nullptr;
            // Tested after the operand is read, so ip is already past it when the command answers
            // 0 for a missing pad record or an action outside the table.
            if (!pad || action < 0 || action >= PAD_CONFIG_T::kActionCount) {
                setBoth(record, 0);
                return;
            }
            const auto index = static_cast<uint8_t>(action);
            // Command 55 only looks the button up, while 57 performs an assignment and answers
            // with its outcome widened to 64 bits.
            setBoth(record, command == 55 ? pad->getButtonIndex(index) : uint64_t{pad->assignButton(index)});
            return;
        }
        case 56: {
            int64_t action = 0, bit = 0;
            script->getRegisterRef(record, ip, action, bit);
            if (script->hasFault()) return;
            PAD_CONFIG_T* pad = config ? config->getActivePadConfig() : nullptr;
            // The bit number has to stay within 0 to 31, because shifting a 32-bit value by 32 or
            // more is undefined.
            if (!pad || action < 0 || action >= PAD_CONFIG_T::kActionCount || bit < 0 || bit > 31) return;
            // Replaces the action's whole mask by a single button: bit 5 stores 0x20, and whatever
            // was assigned before is gone.
            pad->mButtons[action] = 1u << bit;
            return;
        }
        case 61: {
            const int64_t a = script->getRegister(record, ip);
            if (script->hasFault()) return;
            uint64_t slot = 0;
            // A nonzero operand asks for bit 2 of the flags to be respected: while it is set the
            // answer is slot 0. With operand 0, or the bit clear, the stored slot is given.
            if (config) slot = (a != 0 && (config->mFlags & (1u << 2))) ? 0 : config->mLastSaveSlot;
            setResult(record, slot);
            // The flag tells whether the slot is below 30: 29 gives 1, 30 gives 0.
            setFlag(record, slot < 30);
            return;
        }
        case 63:
        case 73:
        case 74: {
            const uint8_t* next = nullptr;
            // These commands have no operand, so the name begins right behind the 4-byte
            // instruction word.
            const char* name = scriptCmd_inlineString(script, ip + 4, next);
            if (!name) return;
            // Moved before the command is told apart, because 73 and 74 do nothing but get past
            // their name.
            ip = next;
            if (command != 63) return;
            Vx::sAchieve* achieve = Vx::sAchieve::get();
            if (Vx::iAchieveData* data = achieve ? achieve->findData(Vx::hashString(name)) : nullptr) data->unlock();
            return;
        }
        case 64:
        case 66: {
            const int64_t a = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Must follow the operand read, which leaves ip at the name. Both are consumed before
            // the manager is looked for, so the script goes on at the right place without one.
            const char* name = nameBehind(script, ip);
            if (!name) return;
            if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
                const uint32_t hash = Vx::hashString(name);
                if (command == 64) {
                    achieve->setStatInt(hash, static_cast<int32_t>(a));
                } else {
                    achieve->addStatInt(hash, static_cast<int32_t>(a));
                }
            }
            return;
        }
        case 65:
        case 67: {
            const double a = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            const char* name = nameBehind(script, ip);
            if (!name) return;
            // Command 67 adds and 65 sets; the operand and name are laid out as for 64 and 66.
            setFloatStat(Vx::hashString(name), a, command == 67);
            return;
        }
        case 60:
            // The debug menu is asked first, so while it holds the input neither a button nor
            // fast-forward gets past the wait.
            if (Vx::sDebugMenu::isInputTakenNow() || !skipRequested(config)) {
                ip = nullptr;  // asked again next frame
                return;
            }
            ip += 4;
            return;
        default:
            break;
    }
    if (command > 74) {
        // Called with ip still on the instruction, so it is given the refused command itself.
        script->undefinedCommand(ip);
        return;
    }
    // The rest take no operand.
    ip += 4;
    // Needs no ip, which is already on the next instruction. False is left for 58 and 59, handled
    // below.
    if (getterCommand(record, command, config)) return;
    switch (command) {
        case 58:
            if (!config) return;
            // Without an active pad record the button tables are skipped, but the four switches
            // below are still reset. The settings of commands 52 and 54 are left alone.
            if (PAD_CONFIG_T* pad = config->getActivePadConfig()) sConfig::initButtonTables(*pad);
            config->mbPadPovMain = true;
            config->mbPadVibration = true;
            config->mbPadRollReverseH = false;
            config->mbPadRollReverseV = false;
            return;
        case 59: {
            Vx::sPad* pads = Vx::sPad::get();
            const uint8_t type = pads ? pads->getActivePadType() : 255;
            // Without a pad manager the type is 255, which sets the flag just as type 0 does.
            setFlag(record, type == 0 || type == 255);
            return;
        }
        default:
            return;
    }
}
