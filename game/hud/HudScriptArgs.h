#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "math/Vector.h"
#include "math/cEasing.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScript.h"

namespace Vx {
class cHudGroup;
class cHudMenuRowData;
class cHudNode;
class iHudMenuColumn;
class tHudBase;
class tHudMenu;
}  // namespace Vx

class tScriptCmdHud;

// What the HUD command groups share: results, inline data behind an instruction, easing
// blocks, and the handles by which scripts name widgets, groups and nodes.
namespace hudScript {

using scriptCmd::addressOf;
using scriptCmd::setBoth;
using scriptCmd::setFlag;
using scriptCmd::setResult;
// Float results are stored as doubles.
inline void setFloatResult(uint64_t* record, double value) {
    scriptCmd::setFloat(record, value);
}

// The HUD script task the running script belongs to: itself, or the nearest HUD task among
// its parents; null for a script that runs outside one.
tScriptCmdHud* hudTask(Vx::tScript* script);

// --- handles. A widget handed to a script is registered first; an operand naming a widget
// reaches it only while it is registered and alive. Groups are named by id, nodes by the
// address of one of the script's own nodes.
uint64_t handOut(Vx::tHudBase* widget);
Vx::tHudBase* findWidget(uint64_t handle);
Vx::cHudGroup* findGroup(int64_t id);
Vx::cHudNode* findNode(Vx::tScript* script, uint64_t handle);
// A menu is a widget handle of a menu. Rows (the title row too) and columns are named by
// their address and reached only while a menu listed in the HUD holds them.
Vx::tHudMenu* findMenu(uint64_t handle);
Vx::cHudMenuRowData* findMenuRow(uint64_t handle);
Vx::iHudMenuColumn* findMenuColumn(uint64_t handle);

// A camera mask as the HUD stores it: 0 means the current camera's bit.
uint32_t cameraMask(uint64_t mask);

// The widget and every widget of its group whose chain of parents reaches it, in the order
// of the group's list (the widget alone when it is in no group).
std::vector<Vx::tHudBase*> collectTree(Vx::tHudBase& widget);

// Four inline words: play mode, duration (an integer), curve kind, curve parameter.
struct EASING_BLOCK_T {
    uint8_t mMode = 0;
    float mDuration = 0.0f;
    uint8_t mKind = 0;
    float mParam = 0.0f;
};

// Reads the inline data behind an instruction, moving the instruction pointer past each
// item. Data that runs past the image faults the script and ends the thread's run (ip null);
// every read after that gives 0 and reads nothing.
class cInlineReader {
public:
    cInlineReader(Vx::tScript* script, const uint8_t*& ip) : mpScript(script), mIp(ip) {}

    bool ok() const { return mIp != nullptr && !mpScript->hasFault(); }
    uint32_t word() {
        // Commands read their inline words one by one: a word inside the image takes no call.
        uint32_t value = 0;
        if (mIp && mpScript->quickInlineWord(mIp, 0, value)) {
            mIp += 4;
            return value;
        }
        return checkedWord();
    }
    int32_t integer() { return static_cast<int32_t>(word()); }
    float real() { return std::bit_cast<float>(word()); }
    Vx::Vec3 vec3();
    EASING_BLOCK_T easing();
    // A string of the image; null (faulted) when no zero byte ends it inside the image.
    const char* string();

private:
    // word() through the checked read: faults the script on a word past the image.
    uint32_t checkedWord();

    Vx::tScript* mpScript;
    const uint8_t*& mIp;
};

// Eases the value from where it is to the target; when it is there already the easing only
// stops.
template <class T>
void easeTo(Vx::cEasing<T>& easing, const EASING_BLOCK_T& block, const T& target) {
    easing.playFromCurrent(block.mMode, block.mDuration, block.mKind, block.mParam, target, false);
}
// The same from a given start.
template <class T>
void easeFromTo(Vx::cEasing<T>& easing, const EASING_BLOCK_T& block, const T& start, const T& target) {
    easing.play(block.mMode, block.mDuration, block.mKind, block.mParam, start, target, false);
}

}  // namespace hudScript
