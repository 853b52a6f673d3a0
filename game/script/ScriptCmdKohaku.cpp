// Command group 23: the player's kohaku and its gain counter, the game state's flag word and the
// kohaku line of a HUD text.
#include <algorithm>
#include <string>

#include "hud/HudScriptArgs.h"
#include "items/cSpecDb.h"
#include "script/ScriptCmdGroups.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "widget/tHudFont.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Reads and writes the player's kohaku through the item database that the spec singleton hands
// out, asked for anew on each command. Commands 1 and 4 take no operand and just step over their
// four bytes; the others first read one register operand, stop on a fault and then act. Without a
// database the reads give 0 and the writes do nothing, so a script carries on either way.
constexpr uint32_t kLastCommand = 5;

cSpecDb* inventory() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// "~Kohaku~ 120 (-20)": the sign of the gain is printed, a plus for 0 too.
std::string kohakuLine(int32_t kohaku, int32_t gain) {
    return Vx::formatString("~Kohaku~ %d (%s%d)", kohaku, gain >= 0 ? "+" : "", gain);
}

}  // namespace

void scriptCmd_kohaku(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    cSpecDb* db = inventory();
    switch (command) {
        case 1:
        case 4:
            ip += 4;
            if (!db) setResult(record, 0);
            else if (command == 1) setSigned(record, db->getKohaku());
            else setSigned(record, db->mKohakuGain.load());
            return;
        default:
            break;
    }
    const uint64_t value = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    switch (command) {
        case 0: {
            const sSpec* spec = sSpec::get();
            setBoth(record, spec ? spec->getFlags() & value : 0);
            return;
        }
        case 2:
            if (db) {
                // The operand is cut to 32 bits and capped as an unsigned number, so -1 turns into
                // 4294967295 and is stored as kKohakuMax, never as a negative amount.
                const auto amount = std::min<uint32_t>(static_cast<uint32_t>(value), cSpecDb::kKohakuMax);
                db->mKohaku.store(static_cast<int32_t>(amount));
            }
            return;
        case 3:
            // The cast keeps the sign, so a script can pass a negative amount.
            if (db) db->addKohaku(static_cast<int32_t>(value), false);
            return;
        default: {  // 5
            // A widget of another type casts to null and keeps its text.
            auto* text = dynamic_cast<Vx::tHudFont*>(hudScript::findWidget(value));
            if (text && db) text->setText(kohakuLine(db->getKohaku(), db->mKohakuGain.load()));
            return;
        }
    }
}
