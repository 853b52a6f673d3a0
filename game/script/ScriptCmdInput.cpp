// Command group 9: the pads, the keyboard and the mouse, as the input managers keep them for
// the current frame. Every answer is 0 while the manager it needs does not exist.
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"

using Vx::tScript;

namespace {

constexpr int64_t kKeyboardPad = 255;

// The four button words of pad p: all pads together (p < 0), the keyboard pad (255) or the
// pad at that place of the list; null when there is no such pad.
const Vx::cPadButton* findButtons(Vx::sPad* pads, int64_t p) {
    if (!pads) return nullptr;
    if (p < 0) return &pads->getMerged();
    auto& list = pads->getPads();
    if (p == kKeyboardPad) {
        for (auto& pad : list) {
            if (pad && pad->getType() == 0) return &pad->mButtons;
        }
        return nullptr;
    }
    if (static_cast<uint64_t>(p) >= list.size() || !list[static_cast<size_t>(p)]) return nullptr;
    return &list[static_cast<size_t>(p)]->mButtons;
}

uint32_t pick(const Vx::cPadButton& buttons, uint32_t word) {
    switch (word) {
        case 0:
            return buttons.mData;
        case 1:
            return buttons.mTrigger;
        case 2:
            return buttons.mRelease;
        default:
            return buttons.mRepeat;
    }
}

void setBoth(uint64_t* record, uint64_t value) {
    record[tScript::REG_RESULT] = value;
    record[tScript::REG_FLAG] = value;
}

}  // namespace

void scriptCmd_input(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command <= 3) {
        int64_t p, m;
        script->getRegisterRef(record, ip, p, m);
        if (script->hasFault()) return;
        const Vx::cPadButton* buttons = findButtons(Vx::sPad::get(), p);
        setBoth(record, buttons ? pick(*buttons, command) & static_cast<uint32_t>(m) : 0);
        return;
    }
    if (command == 8) {
        ip += 4;
        return;
    }
    if (command >= 17 && command <= 27) {
        const Vx::sMouseWindows* mouse = Vx::sMouseWindows::get();
        record[tScript::REG_FLAG] = mouse ? (mouse->mFrameFlags >> (command - 17)) & 1u : 0;
        ip += 4;
        return;
    }
    if (command > 27) {
        script->undefinedCommand(ip);
        return;
    }
    const int64_t v = script->getRegister(record, ip);
    if (script->hasFault()) return;
    uint64_t value = 0;
    if (command <= 7) {
        if (Vx::sPad* pads = Vx::sPad::get())
            value = pads->isPressed(static_cast<uint8_t>(command - 4), static_cast<uint32_t>(v));
    } else if (command <= 12) {
        Vx::sPad* pads = Vx::sPad::get();
        sConfig* config = sConfig::get();
        if (pads && config) {
            value =
                config->getActionButtonMask(static_cast<uint8_t>(v)) & pick(pads->getMerged(), command - 9);
        }
    } else if (Vx::sKeyboard* keyboard = Vx::sKeyboard::get()) {
        if (const auto* key = keyboard->findKey(static_cast<int32_t>(v))) {
            const uint8_t state[4] = {key->mDown, key->mTrigger, key->mRelease, key->mRepeat};
            value = state[command - 13] != 0 ? 1 : 0;
        }
    }
    setBoth(record, value);
}
