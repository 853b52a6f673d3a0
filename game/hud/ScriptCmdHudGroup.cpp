// Command group 58: HUD groups and HUD scripts. Widgets, nodes and characters reach the engine
// only through handles that are still good; a group is named by its id. A command whose object
// is missing does nothing and stores 0 where it stores a result.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "hud/HudScriptArgs.h"
#include "hud/ScriptCmdHudGroups.h"
#include "hud/cHudGuideCursor.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "math/Color.h"
#include "math/cAttachment.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/cHudNode.h"
#include "widget/cHudPrioritySort.h"
#include "widget/iHudCreator.h"
#include "widget/iParam.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudMenu.h"

using hudScript::addressOf;
using hudScript::cInlineReader;
using hudScript::EASING_BLOCK_T;
using hudScript::findGroup;
using hudScript::findWidget;
using hudScript::handOut;
using hudScript::hudTask;
using hudScript::setBoth;
using hudScript::setFlag;
using hudScript::setFloatResult;
using hudScript::setResult;
using Vx::tScript;

namespace {

// Group parameters are written at indices 0-255.
constexpr uint64_t kParamIndexMask = 0xFF;
// The script's easing list grows to hold an index up to this; larger ones are refused, as a
// made-up index would otherwise ask for gigabytes.
constexpr uint64_t kMaxEasingIndex = 4095;
// The parent's flags that hudGroup_syncParent hands down. That command assigns the masked value
// instead of merging it, so a flag outside this set ends up clear in the child.
constexpr uint32_t kSyncedFlags =
    Vx::tHudBase::HUDF_3D | Vx::tHudBase::HUDF_ZTEST | Vx::tHudBase::HUDF_NOZWRITE;

// An attachment copied from another with a new offset.
class cOffsetAttachment : public Vx::cAttachment {
public:
    // The base copy brings over everything from the source attachment, and setOffset then replaces
    // the offset alone. The class adds no data members, so assigning it to a plain attachment
    // loses nothing.
    cOffsetAttachment(const Vx::cAttachment& from, const Vx::Vec3& offset) : Vx::cAttachment(from) {
        setOffset(offset);
    }
};

// --- operand shapes. Each reads its operands, then runs fn on the objects they name when
// those exist; false when they do not (the caller stores its 0 then).

template <class F>
bool withWidget(tScript* s, uint64_t* r, const uint8_t*& ip, F&& fn) {
    // Reading an operand also moves ip on, so it comes before every return: the script goes on
    // after the instruction even when the widget is gone.
    const uint64_t handle = s->getRegisterU(r, ip);
    // After a fault the operand just read means nothing, so it must not reach the lookup.
    if (s->hasFault()) return false;
    Vx::tHudBase* widget = findWidget(handle);
    if (!widget) return false;
    fn(*widget);
    return true;
}

// Like withWidget, with a second register operand. fn gets it as the full signed 64 bits and
// narrows it to its own field, so an 8-bit field given 300 holds 44.
template <class F>
bool withWidgetValue(tScript* s, uint64_t* r, const uint8_t*& ip, F&& fn) {
    int64_t handle = 0, value = 0;
    s->getRegisterRef(r, ip, handle, value);
    if (s->hasFault()) return false;
    Vx::tHudBase* widget = findWidget(static_cast<uint64_t>(handle));
    if (!widget) return false;
    fn(*widget, value);
    return true;
}

// Like withWidgetValue for a real operand: it is read as a double and narrowed to float before fn
// sees it.
template <class F>
bool withWidgetFloat(tScript* s, uint64_t* r, const uint8_t*& ip, F&& fn) {
    int64_t handle = 0;
    double value = 0.0;
    s->getPointerOperand2(r, ip, handle, value);
    if (s->hasFault()) return false;
    Vx::tHudBase* widget = findWidget(static_cast<uint64_t>(handle));
    if (!widget) return false;
    fn(*widget, static_cast<float>(value));
    return true;
}

// The widget and its descendants, each given to fn.
template <class F>
void forTree(Vx::tHudBase& widget, F&& fn) {
    // The list is complete before fn first runs, so fn may change flags or priorities without
    // upsetting the walk. It holds plain pointers, so fn must leave the later members alive.
    for (Vx::tHudBase* member : hudScript::collectTree(widget)) fn(*member);
}

// Runs fn on the group's widgets one by one without descending into children, so a child is not
// visited a second time through its parent.
template <class F>
void forEachWidget(Vx::cHudGroup& group, F&& fn) {
    for (Vx::tHudBase* widget : group.copyWidgets()) fn(*widget);
}

// --- group parameters

uint32_t paramBits(const Vx::iParam& param) {
    // Gives the raw 32 bits whatever the type, so integer and float parameters share one path: a
    // float 1.0 read this way is 0x3F800000, or 1065353216. A parameter whose value is not four
    // bytes reads as 0, since getBytes is given room for four.
    uint32_t bits = 0;
    if (param.getValueSize() == sizeof(bits)) param.getBytes(&bits);
    return bits;
}

// Parameter index of the group for reading; null past the list.
Vx::iParam* readParam(Vx::cHudGroup& group, int64_t index) {
    // The sign is tested first, because a negative index turned unsigned would become a huge
    // number. Reads do not wrap as writeParam does: index 256 is null here.
    if (index < 0 || static_cast<uint64_t>(index) >= group.mParams.size()) return nullptr;
    return group.mParams[static_cast<size_t>(index)].get();
}

// Parameter index for writing: the missing entries up to it are made first, of type T.
template <class T>
Vx::iParam& writeParam(Vx::cHudGroup& group, int64_t index) {
    // Keeping the low 8 bits bounds the list at 256 entries: 256 writes entry 0 and -1 writes
    // entry 255. With two entries present, index 5 makes entries 2 to 5.
    const size_t at = static_cast<size_t>(static_cast<uint64_t>(index) & kParamIndexMask);
    while (group.mParams.size() <= at) group.mParams.push_back(std::make_unique<Vx::cParam<T>>());
    // An entry that was already there keeps the type it was made with, which need not be T.
    // Callers therefore write through setParamBits, which looks at the size.
    return *group.mParams[at];
}

// The counterpart of paramBits. setBytes gets just a pointer to four bytes, so a parameter of
// another size is left as it is.
void setParamBits(Vx::iParam& param, uint32_t bits) {
    if (param.getValueSize() == sizeof(bits)) param.setBytes(&bits);
}

// The script's easing at index, the list grown to hold it; null (logged) past the limit.
Vx::cEasing<float>* growEasing(tScript* s, tScriptCmdHud& task, uint64_t index) {
    // Tested before the resize, so a refused index leaves the list at its old length.
    if (index > kMaxEasingIndex) {
        VX_ERROR("hudGroup: easing index %llu past %llu (%s)", static_cast<unsigned long long>(index),
                 static_cast<unsigned long long>(kMaxEasingIndex), s->getName().c_str());
        return nullptr;
    }
    // The pointer returned below points into this list, and a later growth may move the entries.
    // Use it at once, as the callers do, and do not keep it across another call.
    auto& easings = task.getEasings();
    // The list needs index + 1 entries: index 0 on an empty list makes one, and the limit of 4095
    // makes 4096. A smaller index never shrinks it.
    if (easings.size() <= index) easings.resize(static_cast<size_t>(index) + 1);
    return &easings[static_cast<size_t>(index)];
}

// --- commands that need more than a line

void createHud(tScript* s, uint64_t* r, const uint8_t*& ip) {
    // Two register operands come first and the name follows inline in the instruction stream, so
    // the reader may be built only after the registers have been read.
    int64_t list = 0, append = 0;
    s->getRegisterRef(r, ip, list, append);
    cInlineReader in(s, ip);
    const char* name = in.string();
    if (!in.ok()) return;
    // From here on an early return leaves 0 as the result. A failed operand read returned above,
    // so it leaves the earlier result alone.
    setBoth(r, 0);
    tScriptCmdHud* task = hudTask(s);
    const Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    // The remainder keeps the key within the manager's lists. A script without a HUD task uses
    // list 0.
    const uint32_t key = task ? task->getGroupKey() % Vx::sHud::kListCount : 0;
    const auto& groups = hud->getGroups(key);
    // The new widget goes to the front group of that list. With an empty list the creator is
    // handed a null group.
    Vx::cHudGroup* group = groups.empty() ? nullptr : groups.front().get();
    // Lists past the scheduler's are clamped (and logged) there; the add cannot overflow here.
    const int64_t taskList = std::clamp<int64_t>(list, -1024, 1024) + 7;
    // The script counts its lists from 7: its list 0 becomes task list 7 and its -7 becomes 0. The
    // sum stays between -1017 and 1031 before clampHudTaskList narrows it. Any nonzero append
    // operand becomes 1.
    Vx::cHudCreatorGroup creator(Vx::hashString(name), group, Vx::clampHudTaskList(taskList, name),
                                 append != 0 ? 1 : 0);
    // On a failed creation nothing is noted with the task and the 0 stored above stands.
    Vx::tHudBase* widget = creator.create();
    if (!widget) return;
    // The task notes the widget by id and not by pointer. openGroup does the same for the widgets
    // it brings in.
    if (task) task->addCreatedHud(widget->getId());
    setBoth(r, handOut(widget));
}

// 37-39: starts a HUD script with the argument lists, not run at once.
void spawnScript(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t command) {
    // The three commands differ in their operands: 37 has the key and the name, 38 adds an integer
    // register before the name, and 39 adds a second inline text after it.
    int64_t key = 0, value = 0;
    if (command == 38) {
        s->getRegisterRef(r, ip, key, value);
    } else {
        key = s->getRegister(r, ip);
    }
    // The registers are read without a check of their own; in.ok() below is the one gate before
    // the operands are used.
    cInlineReader in(s, ip);
    const char* name = in.string();
    const char* argument = command == 39 ? in.string() : nullptr;
    if (!in.ok()) return;
    // Stays 0 when there is no HUD manager or the script does not start.
    setResult(r, 0);
    ::sHud* hud = ::sHud::get();
    if (!hud) return;
    ::sHud::SPAWN_ARGS_T args;
    // At most one of the two argument lists gets an entry, and command 37 leaves both empty. The
    // integer is cut to its low 32 bits.
    if (command == 38) args.mInts = {static_cast<int32_t>(value)};
    if (command == 39) args.mStrings = {argument};
    // The name travels as its hash, and just the low three bits of the key are used: 9 becomes 1
    // and -1 becomes 7.
    const tScriptCmdHud* task =
        hud->spawnInternal(Vx::hashString(name), &args, static_cast<uint8_t>(key & 7), false);
    // The id is widened as a signed number, so a negative one stays negative in the 64-bit
    // register. hudGroup_killScript narrows it back to 32 bits.
    if (task) setResult(r, static_cast<uint64_t>(int64_t{task->getTaskId()}));
}

// Finds a running script by name and sends it the two register values as a message. Nothing is
// stored for the sender, so it cannot tell from here whether the script was found.
void sendScript(tScript* s, uint64_t* r, const uint8_t*& ip) {
    int64_t a = 0, b = 0;
    s->getRegisterRef(r, ip, a, b);
    cInlineReader in(s, ip);
    const char* name = in.string();
    if (!in.ok()) return;
    const ::sHud* hud = ::sHud::get();
    const tScriptCmdHud* target = hud ? hud->findScript(name) : nullptr;
    Vx::sTask* tasks = Vx::sTask::get();
    // Both are needed: the target for its id and the task manager for the sending.
    if (!target || !tasks) return;
    SCRIPT_MESSAGE_T message;
    message.mTargetId = ::sHud::kScriptMessageId;
    // The message goes out to a whole task list, so the script it is meant for is named inside it,
    // by task id in parameter 0. The two values follow, each cut to its low 32 bits.
    message.mParams[0] = static_cast<uint32_t>(target->getTaskId());
    message.mParams[1] = static_cast<uint32_t>(a);
    message.mParams[2] = static_cast<uint32_t>(b);
    // The addressee's message thread runs inside the broadcast, maybe on this script itself.
    tScript::cUnlockedCall unlocked(s);
    // The guard above must stay in scope for the whole send. It ends with the function, so code
    // added after this line would still run unlocked.
    tasks->sendMessage(message, ::sHud::kScriptTaskList);
}

// Creates the group named by the inline path in the script's list and stores the group's id, which
// the commands from 50 on take as their first operand.
void openGroup(tScript* s, uint64_t* r, const uint8_t*& ip) {
    // No register operand is read here, and that reading is what steps over the instruction word
    // elsewhere. The four bytes are skipped by hand so that the reader starts at the inline data.
    ip += 4;
    cInlineReader in(s, ip);
    const char* path = in.string();
    if (!in.ok()) return;
    // A missing manager or a group that cannot be made leaves this 0.
    setResult(r, 0);
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    tScriptCmdHud* task = hudTask(s);
    // The same choice of list as in createHud, so a widget created later by this script is placed
    // in a group of the list used here.
    const uint32_t key = task ? task->getGroupKey() % Vx::sHud::kListCount : 0;
    Vx::cHudGroup* group = hud->createGroup(key, path).get();
    if (!group) return;
    // The group's widgets are noted as if the script had created them one by one. Without a HUD
    // task the group still opens, but nobody notes them.
    if (task) {
        for (const Vx::tHudBase* widget : group->copyWidgets()) task->addCreatedHud(widget->getId());
    }
    setResult(r, static_cast<uint64_t>(int64_t{group->getId()}));
}

// site: the instruction, when its name is a string of the image (the same at every run).
void findByName(tScript* s, uint64_t* r, int64_t id, const char* name, const char* command,
                const uint8_t* site = nullptr) {
    // A missing group and a missing name both leave 0, but only the missing group is logged.
    setResult(r, 0);
    Vx::cHudGroup* group = findGroup(id);
    if (!group) {
        VX_LOG("%s: Failed %s", command, name ? name : "");
        return;
    }
    // A null name comes from hudGroup_getHudFromNameR when its text could not be read.
    if (!name) return;
    // Scripts look the same names up frame after frame: the task keeps what each instruction
    // found while the group's list holds, for its own threads.
    tScriptCmdHud* task = site ? hudTask(s) : nullptr;
    // The remembered result is keyed by the instruction's address, so it may be used only where
    // that address implies the name. Without a site, or when s is not the task object itself, the
    // group is searched afresh.
    Vx::tHudBase* widget = task && static_cast<tScript*>(task) == s ? task->findWidgetByName(site, *group, name)
                                                                     : group->findHudByName(name);
    setResult(r, handOut(widget));
}

void setNodePosFrom(tScript* s, uint64_t* r, const uint8_t*& ip) {
    // The node's value and the place of the vector: read twice from the same words.
    const uint8_t* start = ip;
    // The first reading is wanted for the handle alone and its second value is dropped; the second
    // reading is wanted for valueAddress alone.
    uint64_t handle = 0, unused = 0;
    s->getRegisterRefU(r, ip, handle, unused);
    // Without this step back the second reading would take the next instruction's words as
    // operands. In the end ip has moved past the instruction once.
    ip = start;
    uint64_t nodeAddress = 0, valueAddress = 0;
    s->getOperandAtV(r, ip, nodeAddress, valueAddress);
    // One check covers both readings. It must come before valueAddress is used to fetch the
    // vector.
    if (s->hasFault()) return;
    if (Vx::cHudNode* node = hudScript::findNode(s, handle))
        node->mPosition.setValue(s->getVec3Operand(valueAddress));
}

}  // namespace

// Runs one command of the group. Three switches are tried in turn: widgets and scripts, then group
// ids, then nodes, easings, the guide cursor and menu rows. A number one switch does not know
// falls through to the next, so a handled case has to return; leaving it with break would end in
// undefinedCommand.
void scriptCmdHudGroup(tScript* s, uint64_t* r, const uint8_t*& ip, uint8_t) {
    // Taken before any operand is read, as reading moves ip and ip[1] would then be another byte.
    const uint8_t command = ip[1];
    switch (command) {
        case 0:  // hudGroup_createHud
            createHud(s, r, ip);
            return;
        case 1:  // hudGroup_killHud
            withWidget(s, r, ip, [](Vx::tHudBase& w) { w.kill(); });
            return;
        case 2:  // hudGroup_setPreset
            // Only the low 8 bits are kept: 256 selects preset 0.
            withWidgetValue(s, r, ip,
                            [](Vx::tHudBase& w, int64_t v) { w.mPreset = static_cast<uint8_t>(v); });
            return;
        case 3: {  // hudGroup_getTaskId
            // There are no operands, so the instruction word is skipped by hand.
            ip += 4;
            const tScriptCmdHud* task = hudTask(s);
            setResult(r, task ? static_cast<uint64_t>(int64_t{task->getTaskId()}) : 0);
            return;
        }
        case 4:  // hudGroup_testFlag
            // Cleared first, so a missing widget or a failed read answers no.
            setFlag(r, 0);
            // The operand is a mask of one or more bits, and the answer is yes when at least one
            // of them is set in the widget. setFlag receives the masked bits themselves, not 0 or
            // 1.
            withWidgetValue(s, r, ip, [r](Vx::tHudBase& w, int64_t m) {
                setFlag(r, w.mHudF & static_cast<uint32_t>(m));
            });
            return;
        case 5:  // hudGroup_setFlag
            // Several flags can be set at once and the others keep their state. Bits of the
            // operand above the low 32 are dropped.
            withWidgetValue(s, r, ip,
                            [](Vx::tHudBase& w, int64_t m) { w.mHudF |= static_cast<uint32_t>(m); });
            return;
        case 6:  // hudGroup_clearFlag
            // The mask is cut to 32 bits before it is inverted, so exactly the named flags are
            // cleared.
            withWidgetValue(s, r, ip,
                            [](Vx::tHudBase& w, int64_t m) { w.mHudF &= ~static_cast<uint32_t>(m); });
            return;
        case 7:  // hudGroup_setQueryMask
            withWidgetValue(s, r, ip,
                            [](Vx::tHudBase& w, int64_t m) { w.mExtraFlagCode |= static_cast<uint32_t>(m); });
            return;
        case 8:  // hudGroup_clearQueryMask
            withWidgetValue(
                s, r, ip, [](Vx::tHudBase& w, int64_t m) { w.mExtraFlagCode &= ~static_cast<uint32_t>(m); });
            return;
        case 9:  // hudGroup_testStatus
            setFlag(r, 0);
            // Asks getExtraFlags() and not mExtraFlagCode, the field that commands 7 and 8 write.
            withWidgetValue(s, r, ip, [r](Vx::tHudBase& w, int64_t m) {
                setFlag(r, w.getExtraFlags() & static_cast<uint32_t>(m));
            });
            return;
        case 10: {  // hudGroup_isHidden
            // The operand is a mask and not a widget handle, so no lookup is made and the answer
            // concerns the HUD as a whole.
            const uint64_t mask = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            setResult(r, ::sHud::isHidden(static_cast<uint32_t>(mask)) ? 1 : 0);
            return;
        }
        case 11:  // hudGroup_setBlend
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t v) { w.mBlend = static_cast<uint8_t>(v); });
            return;
        case 12:  // hudGroup_setDrawPass
            withWidgetValue(s, r, ip,
                            [](Vx::tHudBase& w, int64_t v) { w.mDrawPass = static_cast<uint8_t>(v); });
            return;
        case 13:  // hudGroup_setDrawPriority
            // Setting wraps at 16 bits, unlike the add below: 65536 stores 0 and -1 stores 65535.
            withWidgetValue(s, r, ip,
                            [](Vx::tHudBase& w, int64_t v) { w.DrawPriority = static_cast<uint16_t>(v); });
            return;
        case 14:  // hudGroup_addDrawPriority
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t v) {
                // Saturated, also for adds beyond 32 bits.
                const int64_t add = std::clamp<int64_t>(v, -65536, 65536);
                // With a priority of 65530, adding 10 gives 65535; with 5, adding -10 gives 0. The
                // first clamp is wide enough to cross the full range either way, yet keeps the sum
                // far from overflow.
                w.DrawPriority =
                    static_cast<uint16_t>(std::clamp<int64_t>(int64_t{w.DrawPriority} + add, 0, 65535));
            });
            return;
        case 15:  // hudGroup_setCameraFlag
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t v) {
                w.mCameraFlag = hudScript::cameraMask(static_cast<uint64_t>(v));
            });
            return;
        case 16:  // hudGroup_setDensity
            withWidgetFloat(s, r, ip, [](Vx::tHudBase& w, float f) { w.mDensity = f; });
            return;
        case 17:  // hudGroup_setContrast
            withWidgetFloat(s, r, ip, [](Vx::tHudBase& w, float f) { w.mContrast = f; });
            return;
        case 18:  // hudGroup_getParent
            setBoth(r, 0);
            withWidget(s, r, ip, [r](Vx::tHudBase& w) { setBoth(r, handOut(w.getParent())); });
            return;
        case 19:  // hudGroup_setParent
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t p) {
                // A zero handle is the way to ask for no parent. It is told apart from a stale
                // handle, which leaves the present parent in place.
                if (p == 0) {
                    w.setParent(nullptr);
                    return;
                }
                Vx::tHudBase* parent = findWidget(static_cast<uint64_t>(p));
                // A parent hanging below the widget would close a cycle.
                if (parent && !w.isSelfOrAncestorOf(parent)) w.setParent(parent);
            });
            return;
        case 20:  // hudGroup_setAttachPlace
            withWidgetValue(s, r, ip,
                            [](Vx::tHudBase& w, int64_t v) { w.mAttachPlace = static_cast<uint8_t>(v); });
            return;
        case 21:  // hudGroup_syncParent
            withWidget(s, r, ip, [](Vx::tHudBase& w) {
                // Copies the parent's state once, at this moment; later changes to the parent do
                // not follow. A widget without a parent is left untouched.
                const Vx::tHudBase* parent = w.getParent();
                if (!parent) return;
                w.mHudF = parent->mHudF & kSyncedFlags;
                w.mDrawPass = parent->mDrawPass;
                // Parent and child now have equal priorities, so a script that wants the child
                // elsewhere must set its priority after this command.
                w.DrawPriority = parent->DrawPriority;
                w.mCameraFlag = parent->mCameraFlag;
            });
            return;
        case 22:  // hudGroup_setAlign
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t v) { w.mAlign = static_cast<uint8_t>(v); });
            return;
        case 23:  // hudGroup_clearAttach
            withWidget(s, r, ip, [](Vx::tHudBase& w) { w.mAttachment.clear(); });
            return;
        case 24:  // hudGroup_detach
            withWidget(s, r, ip, [](Vx::tHudBase& w) { w.mAttachment.detach(); });
            return;
        case 25: {  // hudGroup_attachLike: A names the widget whose attachment is copied
            int64_t handle = 0, like = 0;
            s->getRegisterRef(r, ip, handle, like);
            cInlineReader in(s, ip);
            const Vx::Vec3 offset = in.vec3();
            if (!in.ok()) return;
            Vx::tHudBase* widget = findWidget(static_cast<uint64_t>(handle));
            const Vx::tHudBase* from = findWidget(static_cast<uint64_t>(like));
            // The new attachment is built in full before it is assigned, so a widget may name
            // itself here to change nothing but its offset. If either widget is missing, the old
            // attachment stays.
            if (widget && from) widget->mAttachment = cOffsetAttachment(from->mAttachment, offset);
            return;
        }
        case 26: {  // hudGroup_attachPos
            // The handle comes from a register and the position follows inline, so the handle has
            // to be read first.
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const Vx::Vec3 position = in.vec3();
            if (!in.ok()) return;
            if (Vx::tHudBase* widget = findWidget(handle)) widget->mAttachment = Vx::cAttachment(position);
            return;
        }
        case 27: {  // hudGroup_attachJoint
            int64_t handle = 0, character = 0;
            s->getRegisterRef(r, ip, handle, character);
            cInlineReader in(s, ip);
            const Vx::Vec3 offset = in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            Vx::tHudBase* widget = findWidget(static_cast<uint64_t>(handle));
            const sCharacter* characters = sCharacter::get();
            // The operand is a bare address. It must not be dereferenced until isLiveCharacter has
            // matched it against the characters that exist now; that test compares the pointer
            // before createJointAttachment is called on it.
            const auto* target = reinterpret_cast<const tCharacter*>(static_cast<uintptr_t>(character));
            if (!widget || !characters || !characters->isLiveCharacter(target)) return;
            widget->mAttachment = target->createJointAttachment(joint, offset);
            return;
        }
        case 28:  // hudGroup_setNode
            // The widget keeps a pointer to the node's matrix, not a copy, so it sees the node's
            // later movement and the node has to outlive that use. Zero removes the link, while a
            // handle that names no node leaves the old link.
            withWidgetValue(s, r, ip, [s](Vx::tHudBase& w, int64_t n) {
                if (n == 0) {
                    w.mpExternalTransform = nullptr;
                } else if (Vx::cHudNode* node = hudScript::findNode(s, static_cast<uint64_t>(n))) {
                    w.mpExternalTransform = &node->mMatrix;
                }
            });
            return;
        case 29:    // hudGroup_getArgInt
        case 30:    // hudGroup_getArgFloat
        case 31: {  // hudGroup_getArgString
            // The index goes to the task unchecked, so the range is the getters' matter. A script
            // without a HUD task reads 0, 0.0 or a zero address.
            const uint64_t index = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            const tScriptCmdHud* task = hudTask(s);
            if (command == 29) {
                setBoth(r, task ? static_cast<uint64_t>(int64_t{task->getIntArgument(index)}) : 0);
            } else if (command == 30) {
                // The float is widened and the register then receives the bit pattern of the
                // double: 1.5 is stored as 0x3FF8000000000000, not as 1.
                const double value = task ? double{task->getFloatArgument(index)} : 0.0;
                setBoth(r, std::bit_cast<uint64_t>(value));
            } else {
                // The script receives the address of the text, not a copy of it.
                setResult(r, task ? addressOf(task->getStringArgumentText(index)) : 0);
            }
            return;
        }
        case 32: {  // hudGroup_getManagerFlag
            ip += 4;
            const Vx::sHud* hud = Vx::sHud::get();
            setFlag(r, hud && hud->mMouseOver != 0 ? 1 : 0);
            return;
        }
        case 33:    // hudGroup_getTrackedHud
        case 34: {  // hudGroup_getTrackedHud2
            ip += 4;
            const Vx::sHud* hud = Vx::sHud::get();
            // Commands 33 and 34 pick entries 0 and 1. The manager holds hashes, and the widget is
            // looked up anew at each call, so no old pointer is handed out.
            Vx::tHudBase* widget = hud ? hud->findHudByHash(hud->mMouseOverId[command - 33]) : nullptr;
            setBoth(r, handOut(widget));
            return;
        }
        case 35: {  // hudGroup_isMouseOverCode
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const char* text = in.string();
            if (!in.ok()) return;
            // Cleared after the operands are good, so a widget that no longer exists answers no.
            setFlag(r, 0);
            if (const Vx::tHudBase* widget = findWidget(handle)) {
                const std::string* code = widget->getMouseOverCode();
                // A widget without a code is compared as an empty text, so it matches just an
                // empty operand and the null pointer is not followed.
                setFlag(r, (code ? *code : std::string()) == text ? 1 : 0);
            }
            return;
        }
        case 36: {  // hudGroup_setMouseOverCode
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const char* text = in.string();
            if (!in.ok()) return;
            if (Vx::tHudBase* widget = findWidget(handle)) widget->setMouseOverCode(text);
            return;
        }
        case 37:  // hudGroup_spawnScript
        case 38:  // hudGroup_spawnScriptInt
        case 39:  // hudGroup_spawnScriptStr
            spawnScript(s, r, ip, command);
            return;
        case 40: {  // hudGroup_killScript
            // The id is the one hudGroup_spawnScript or hudGroup_getTaskId stored, cut back to 32
            // bits for the lookup.
            const int64_t id = s->getRegister(r, ip);
            if (s->hasFault()) return;
            // A script that kills itself ends once this run lets go of it.
            if (::sHud* hud = ::sHud::get()) hud->killScript(static_cast<int32_t>(id));
            return;
        }
        case 41:  // hudGroup_sendScript
            sendScript(s, r, ip);
            return;
        case 42:  // hudGroup_killTree
            // The whole tree is listed before the first kill, so killing a parent cannot hide its
            // children from the walk.
            withWidget(s, r, ip, [](Vx::tHudBase& w) { forTree(w, [](Vx::tHudBase& m) { m.kill(); }); });
            return;
        case 43:  // hudGroup_setFlagTree
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t m) {
                forTree(w, [m](Vx::tHudBase& t) { t.mHudF |= static_cast<uint32_t>(m); });
            });
            return;
        case 44:  // hudGroup_clearFlagTree
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t m) {
                forTree(w, [m](Vx::tHudBase& t) { t.mHudF &= ~static_cast<uint32_t>(m); });
            });
            return;
        case 45:  // hudGroup_setDrawPriorityTree
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t v) {
                // The widget is part of its own tree, so the list has at least one entry and
                // front() is valid. The shift is worked out before any priority changes.
                const std::vector<Vx::tHudBase*> tree = hudScript::collectTree(w);
                // The base is the first of the set in the group's order, which may be a child.
                const auto shift =
                    static_cast<uint16_t>(static_cast<uint64_t>(v) - tree.front()->DrawPriority);
                // The members keep their distances. With a base of 100, a child at 103 and a value
                // of 50, the shift is -50, held as 65486; the 16-bit sums wrap round to 50 and 53.
                for (Vx::tHudBase* t : tree) t->DrawPriority = static_cast<uint16_t>(t->DrawPriority + shift);
            });
            return;
        case 46:  // hudGroup_setCameraFlagTree
            withWidgetValue(s, r, ip, [](Vx::tHudBase& w, int64_t v) {
                // Worked out once, so the whole tree receives the same mask.
                const uint32_t mask = hudScript::cameraMask(static_cast<uint64_t>(v));
                forTree(w, [mask](Vx::tHudBase& t) { t.mCameraFlag = mask; });
            });
            return;
        case 47: {  // hudGroup_setAlphaTree
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            const float alpha = in.real();
            if (!in.ok()) return;
            if (Vx::tHudBase* widget = findWidget(handle))
                forTree(*widget, [alpha](Vx::tHudBase& t) { t.mAlpha.setValue(alpha); });
            return;
        }
        case 48: {  // hudGroup_easeAlphaTree
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            // Each read moves the reader on, so the order of these lines is the layout of the
            // instruction: first the easing block, then the target.
            const EASING_BLOCK_T block = in.easing();
            const float target = in.real();
            if (!in.ok()) return;
            if (Vx::tHudBase* widget = findWidget(handle))
                forTree(*widget, [&](Vx::tHudBase& t) { hudScript::easeTo(t.mAlpha, block, target); });
            return;
        }
        case 49:  // hudGroup_openGroup
            openGroup(s, r, ip);
            return;
        // Not a command on a widget or script; the next switch tries it.
        default:
            break;
    }

    // Commands on a group id.
    switch (command) {
        case 50: {  // hudGroup_killGroupHuds
            const int64_t id = s->getRegister(r, ip);
            if (s->hasFault()) return;
            // Acts on the group's widgets and leaves the group itself to its owner.
            if (Vx::cHudGroup* group = findGroup(id)) group->killAll();
            return;
        }
        case 51: {  // hudGroup_setGroupTimer
            int64_t id = 0, frames = 0;
            s->getRegisterRef(r, ip, id, frames);
            if (s->hasFault()) return;
            // A whole number of frames kept as a float, with no range check here: zero and
            // negative values are stored as given.
            if (Vx::cHudGroup* group = findGroup(id)) group->mLifeTime = static_cast<float>(frames);
            return;
        }
        case 52: {  // hudGroup_getHud
            int64_t id = 0, index = 0;
            s->getRegisterRef(r, ip, id, index);
            if (s->hasFault()) return;
            setResult(r, 0);
            Vx::cHudGroup* group = findGroup(id);
            // The sign is tested here, as a negative index would turn into a huge size_t. The
            // upper end is left to getHud.
            if (group && index >= 0) setResult(r, handOut(group->getHud(static_cast<size_t>(index))));
            return;
        }
        case 53: {  // hudGroup_getHudFromName
            // The instruction's address must be kept before the register read moves ip, since
            // findByName uses it to recognise this call the next time.
            const uint8_t* site = ip;
            const int64_t id = s->getRegister(r, ip);
            cInlineReader in(s, ip);
            const char* name = in.string();
            if (!in.ok()) return;
            findByName(s, r, id, name, "hudGroup_getHudFromName", site);
            return;
        }
        case 54: {  // hudGroup_getHudFromNameR
            int64_t id = 0, text = 0;
            s->getRegisterRef(r, ip, id, text);
            if (s->hasFault()) return;
            // The text may also lie in a registered range (a start argument's text).
            std::string name;
            // Kept apart from the text, because an empty text that was read is still a name to
            // look for, while an unreadable one is not.
            bool found = false;
            // The text is copied out, as its pointer is given to the callback alone and the lookup
            // happens after it.
            s->useText(static_cast<uint64_t>(text), [&](const char* t) {
                if (t) name = t;
                found = t != nullptr;
            });
            // No site is passed: the register may hold another text at the next run, so a result
            // remembered for this instruction could belong to a different name.
            findByName(s, r, id, found ? name.c_str() : nullptr, "hudGroup_getHudFromNameR");
            return;
        }
        case 55:    // hudGroup_callScreen
        case 56: {  // hudGroup_callScreen3
            int64_t id = 0, a = 0;
            s->getRegisterRef(r, ip, id, a);
            const int64_t b = s->getRegister(r, ip);
            // The third argument is read for command 56 alone. Reading it for 55 as well would
            // consume an operand that instruction does not have.
            const int64_t c = command == 56 ? s->getRegister(r, ip) : 0;
            if (s->hasFault()) return;
            // A missing group also answers 0, so the script cannot tell it from a screen that
            // returned 0.
            setResult(r, 0);
            if (Vx::cHudGroup* group = findGroup(id)) {
                const int result = ::sHud::callScreenCommand(*group, static_cast<int>(a), static_cast<int>(b),
                                                             static_cast<int>(c));
                setResult(r, static_cast<uint64_t>(int64_t{result}));
            }
            return;
        }
        case 57: {  // hudGroup_setupScreen
            const int64_t id = s->getRegister(r, ip);
            if (s->hasFault()) return;
            if (Vx::cHudGroup* group = findGroup(id)) ::sHud::setupScreen(*group);
            return;
        }
        case 58:    // hudGroup_getParamInt
        case 59: {  // hudGroup_getParamFloat
            int64_t id = 0, index = 0;
            s->getRegisterRef(r, ip, id, index);
            if (s->hasFault()) return;
            Vx::cHudGroup* group = findGroup(id);
            const Vx::iParam* param = group ? readParam(*group, index) : nullptr;
            // A missing group, an index outside the list and a value that is not four bytes wide
            // all read as zero bits, which is 0 for both commands.
            const uint32_t bits = param ? paramBits(*param) : 0;
            if (command == 58) {
                // The bits are widened as a signed number: 0xFFFFFFFF comes back as -1, not
                // 4294967295.
                setResult(r, static_cast<uint64_t>(int64_t{static_cast<int32_t>(bits)}));
            } else {
                // The bits are reinterpreted, not converted, so a parameter written as integer 1
                // does not read as 1.0 here.
                setFloatResult(r, double{std::bit_cast<float>(bits)});
            }
            return;
        }
        case 60:    // hudGroup_setParamInt
        case 61:    // hudGroup_testParam
        case 62:    // hudGroup_orParam
        case 63:    // hudGroup_andNotParam
        case 64: {  // hudGroup_xorParam
            int64_t id = 0, index = 0;
            s->getRegisterRef(r, ip, id, index);
            // All five commands take this third operand, so it is read before the group is looked
            // up and before the paths part.
            const int64_t value = s->getRegister(r, ip);
            if (s->hasFault()) return;
            const auto bits = static_cast<uint32_t>(value);
            Vx::cHudGroup* group = findGroup(id);
            if (command == 61) {
                const Vx::iParam* param = group ? readParam(*group, index) : nullptr;
                // Stores the bits the two have in common, not 0 or 1. Testing 6 against 3 gives 2.
                setBoth(r, param ? paramBits(*param) & bits : 0);
                return;
            }
            if (!group) return;
            if (command == 60 || command == 62) {
                // Setting and or-ing make the missing entries, so or-ing into a new one starts
                // from the value it was made with. The other two commands work on existing entries
                // and leave an absent one absent.
                Vx::iParam& param = writeParam<int32_t>(*group, index);
                setParamBits(param, command == 60 ? bits : paramBits(param) | bits);
            } else if (Vx::iParam* param = readParam(*group, index)) {
                // Shown on a value of 7 with an operand of 5: command 63 clears the named bits and
                // leaves 2, as does 64 here. On a value of 2 they differ: 63 leaves 2 and 64 gives
                // 7.
                setParamBits(*param, command == 63 ? paramBits(*param) & ~bits : paramBits(*param) ^ bits);
            }
            return;
        }
        case 65: {  // hudGroup_setParamFloat
            int64_t id = 0, index = 0;
            s->getRegisterRef(r, ip, id, index);
            const double value = s->getFloatOperand(r, ip);
            if (s->hasFault()) return;
            // Missing entries are made as floats. A four-byte entry made earlier as an integer
            // keeps its type and simply takes the float's bits.
            if (Vx::cHudGroup* group = findGroup(id))
                setParamBits(writeParam<float>(*group, index),
                             std::bit_cast<uint32_t>(static_cast<float>(value)));
            return;
        }
        case 66:    // hudGroup_setUserFlag
        case 67:    // hudGroup_setFlagAll
        case 68:    // hudGroup_clearFlagAll
        case 69:    // hudGroup_setGroupFlag
        case 70:    // hudGroup_clearGroupFlag
        case 78:    // hudGroup_setPriorityOffset
        case 82: {  // hudGroup_setPausable
            int64_t id = 0, value = 0;
            s->getRegisterRef(r, ip, id, value);
            if (s->hasFault()) return;
            Vx::cHudGroup* group = findGroup(id);
            if (!group) return;
            // The flag and offset commands use this 32-bit cut, while the two on/off commands test
            // the full value: 0x100000000 counts as on although m is 0.
            const auto m = static_cast<uint32_t>(value);
            switch (command) {
                case 66:
                    // Set on the group, so the widgets' own flags are not changed.
                    group->mHidden = value != 0 ? 1 : 0;
                    break;
                case 67:
                    forEachWidget(*group, [m](Vx::tHudBase& w) { w.mHudF |= m; });
                    break;
                case 68:
                    forEachWidget(*group, [m](Vx::tHudBase& w) { w.mHudF &= ~m; });
                    break;
                case 69:
                    // These are the group's own flags; commands 67 and 68 are the ones that reach
                    // into its widgets.
                    group->mScriptFlags |= m;
                    break;
                case 70:
                    group->mScriptFlags &= ~m;
                    break;
                case 78:
                    // The low 16 bits go to every widget of the group at this moment. -1 is stored
                    // as 65535, which hudGroup_getPriorityOffset turns back into -1.
                    forEachWidget(*group,
                                  [m](Vx::tHudBase& w) { w.mPriorityOffset = static_cast<uint16_t>(m); });
                    break;
                // Just command 82 gets here, as the outer case admits no other number that is not
                // listed above.
                default:
                    forEachWidget(*group, [value](Vx::tHudBase& w) { w.setPausable(value != 0); });
                    break;
            }
            return;
        }
        case 71:    // hudGroup_setGroupColor
        case 72:    // hudGroup_easeGroupColor
        case 74:    // hudGroup_setGroupValue
        case 75: {  // hudGroup_easeGroupValue
            const int64_t id = s->getRegister(r, ip);
            cInlineReader in(s, ip);
            const bool eased = command == 72 || command == 75;
            // An easing block is present in the instruction for commands 72 and 75 alone. Reading
            // one for the others would take the value word as part of it.
            const EASING_BLOCK_T block = eased ? in.easing() : EASING_BLOCK_T{};
            // The same inline word is a packed colour for 71 and 72 and the bit pattern of a float
            // for 74 and 75, so it stays raw until the command is known.
            const uint32_t word = in.word();
            if (!in.ok()) return;
            Vx::cHudGroup* group = findGroup(id);
            if (!group) return;
            if (command == 71) group->mColor.setValue(Vx::Color(word));
            if (command == 72) hudScript::easeTo(group->mColor, block, Vx::Color(word));
            if (command == 74) group->mAlpha.setValue(std::bit_cast<float>(word));
            if (command == 75) hudScript::easeTo(group->mAlpha, block, std::bit_cast<float>(word));
            return;
        }
        case 73: {  // hudGroup_getGroupValue
            const int64_t id = s->getRegister(r, ip);
            if (s->hasFault()) return;
            const Vx::cHudGroup* group = findGroup(id);
            // A missing group gives 0.0, the same as a group whose value is 0.
            setFloatResult(r, group ? double{group->mAlpha.mCurrent} : 0.0);
            return;
        }
        case 76: {  // hudGroup_setNodeAll
            int64_t id = 0, handle = 0;
            s->getRegisterRef(r, ip, id, handle);
            if (s->hasFault()) return;
            Vx::cHudGroup* group = findGroup(id);
            Vx::cHudNode* node = hudScript::findNode(s, static_cast<uint64_t>(handle));
            // Handle 0 asks for the link to be removed from all widgets. A nonzero handle that
            // names no node is refused instead, so a stale handle does not clear the links.
            if (!group || (handle != 0 && !node)) return;
            const Vx::Matrix* frame = node ? &node->mMatrix : nullptr;
            // The widgets share one pointer into the node, so moving the node moves them together,
            // and the node has to outlive their use of it.
            forEachWidget(*group, [frame](Vx::tHudBase& w) { w.mpExternalTransform = frame; });
            return;
        }
        case 77: {  // hudGroup_getPriorityOffset
            const int64_t id = s->getRegister(r, ip);
            if (s->hasFault()) return;
            const Vx::cHudGroup* group = findGroup(id);
            // The first widget speaks for the group, since hudGroup_setPriorityOffset gives them
            // all the same offset. A group without widgets answers 0.
            const Vx::tHudBase* first = group ? group->getHud(0) : nullptr;
            setResult(
                r, first ? static_cast<uint64_t>(int64_t{static_cast<int16_t>(first->mPriorityOffset)}) : 0);
            return;
        }
        case 79:    // hudGroup_addSorter
        case 80: {  // hudGroup_removeSorter
            int64_t slot = 0, id = 0;
            s->getRegisterRef(r, ip, slot, id);
            if (s->hasFault()) return;
            const ::sHud* hud = ::sHud::get();
            // The slot is cut to 8 bits before the lookup, so 256 names slot 0.
            Vx::cHudPrioritySort* sort = hud ? hud->getPrioritySort(static_cast<uint8_t>(slot)) : nullptr;
            if (!sort) return;
            const auto group = static_cast<int32_t>(id);
            if (command == 79) {
                // Adding does not look for duplicates, and neither does it ask whether the group
                // exists. A group added twice is listed twice.
                sort->mGroupIds.push_back(group);
            } else if (auto it = std::find(sort->mGroupIds.begin(), sort->mGroupIds.end(), group);
                       it != sort->mGroupIds.end()) {
                // Takes out the first match alone, so a group added twice needs two removals.
                sort->mGroupIds.erase(it);
            }
            return;
        }
        case 81: {  // hudGroup_shake
            int64_t id = 0, frames = 0;
            s->getRegisterRef(r, ip, id, frames);
            const int64_t amplitude = s->getRegister(r, ip);
            if (s->hasFault()) return;
            if (Vx::cHudGroup* group = findGroup(id)) {
                // Widgets that have a parent are passed over, so only the roots are shaken
                // directly. Both values are cut to 8 bits: 256 frames becomes 0.
                forEachWidget(*group, [&](Vx::tHudBase& w) {
                    if (!w.getParent())
                        w.startShake(static_cast<uint8_t>(frames), static_cast<uint8_t>(amplitude));
                });
            }
            return;
        }
        case 83:    // hudGroup_getCursor
        case 84:    // hudGroup_createCursor
        case 85: {  // hudGroup_getCursorState
            const int64_t id = s->getRegister(r, ip);
            if (s->hasFault()) return;
            Vx::cHudGroup* group = findGroup(id);
            // Creating stores no result; a script that wants the cursor's address asks with
            // command 83 afterwards.
            if (command == 84) {
                if (group) cHudGuideCursor::createFor(*group);
                return;
            }
            cHudGuideCursor* cursor = group ? cHudGuideCursor::fromGroup(*group) : nullptr;
            if (command == 83) {
                setBoth(r, addressOf(cursor));
            } else {
                // 2 is the answer when the group or its cursor is missing, so a script can ask
                // without first checking that a cursor exists.
                setResult(r, cursor ? cursor->getState() : 2);
            }
            return;
        }
        default:
            break;
    }

    // Nodes, the script's easings, the guide cursor and menu rows.
    switch (command) {
        case 86: {  // hudGroup_createNode
            ip += 4;
            tScriptCmdHud* task = hudTask(s);
            // The node is made by the task and the script gets its address as the handle. Later
            // commands pass that handle through findNode before they use it.
            setResult(r, task ? addressOf(task->createNode()) : 0);
            return;
        }
        case 87: {  // hudGroup_removeNode
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            tScriptCmdHud* task = hudTask(s);
            // The handle is matched against the task's nodes first, so an arbitrary number from
            // the script is not treated as a pointer.
            if (Vx::cHudNode* node = task ? task->findNode(handle) : nullptr) task->removeNode(node);
            return;
        }
        case 88: {  // hudGroup_setNodeLife
            int64_t handle = 0, life = 0;
            s->getRegisterRef(r, ip, handle, life);
            if (s->hasFault()) return;
            if (Vx::cHudNode* node = hudScript::findNode(s, static_cast<uint64_t>(handle)))
                node->mLifeTime = static_cast<float>(life);
            return;
        }
        case 89:    // hudGroup_setNodePos
        case 91:    // hudGroup_easeNodePos
        case 92: {  // hudGroup_easeNodePosTo
            const uint64_t handle = s->getRegisterU(r, ip);
            cInlineReader in(s, ip);
            // Three layouts share these lines: 89 has a position, 92 an easing block and a target,
            // and 91 a block, a start and a target. The reads must keep this order because each
            // moves the reader on.
            const EASING_BLOCK_T block = command == 89 ? EASING_BLOCK_T{} : in.easing();
            const Vx::Vec3 first = in.vec3();
            // For 92 the one vector read is the target, so first serves as both. Its name fits
            // only the other two commands.
            const Vx::Vec3 target = command == 91 ? in.vec3() : first;
            if (!in.ok()) return;
            Vx::cHudNode* node = hudScript::findNode(s, handle);
            if (!node) return;
            if (command == 89) node->mPosition.setValue(first);
            if (command == 91) hudScript::easeFromTo(node->mPosition, block, first, target);
            if (command == 92) hudScript::easeTo(node->mPosition, block, target);
            return;
        }
        case 90:  // hudGroup_setNodePosR
            setNodePosFrom(s, r, ip);
            return;
        case 93:    // hudGroup_getEasing
        case 95:    // hudGroup_easeEasing
        case 96: {  // hudGroup_easeEasingTo
            ip += 4;
            cInlineReader in(s, ip);
            // The index is inline and unsigned, so there is no negative case to refuse.
            const uint32_t index = in.word();
            const EASING_BLOCK_T block = command == 93 ? EASING_BLOCK_T{} : in.easing();
            // Command 95 alone carries a start value, placed before the target.
            const float start = command == 95 ? in.real() : 0.0f;
            const float target = command == 93 ? 0.0f : in.real();
            if (!in.ok()) return;
            tScriptCmdHud* task = hudTask(s);
            if (command == 93) {
                // Reading does not grow the list: an easing that was never set reads as 0.0. The
                // task is tested first, as the list belongs to it.
                const bool listed = task && index < task->getEasings().size();
                setFloatResult(r, listed ? double{task->getEasings()[index].mCurrent} : 0.0);
                return;
            }
            // Writing does grow the list. Without a HUD task, or with an index past the limit,
            // nothing is eased.
            Vx::cEasing<float>* easing = task ? growEasing(s, *task, index) : nullptr;
            if (!easing) return;
            if (command == 95) {
                hudScript::easeFromTo(*easing, block, start, target);
            } else {
                hudScript::easeTo(*easing, block, target);
            }
            return;
        }
        case 94: {  // hudGroup_setEasing
            // The value comes from a register operand and the index follows inline, the reverse of
            // what the case's name suggests.
            const double value = s->getFloatOperand(r, ip);
            cInlineReader in(s, ip);
            const uint32_t index = in.word();
            if (!in.ok()) return;
            tScriptCmdHud* task = hudTask(s);
            if (Vx::cEasing<float>* easing = task ? growEasing(s, *task, index) : nullptr)
                easing->setValue(static_cast<float>(value));
            return;
        }
        case 97: {  // hudGroup_showGuide
            ip += 4;
            cInlineReader in(s, ip);
            // The operands are read into locals one by one, because C++ does not fix the order in
            // which the arguments of a call are evaluated and the reader depends on it.
            const Vx::Vec3 position = in.vec3();
            const char* table = in.string();
            const char* code = in.string();
            if (!in.ok()) return;
            if (::sHud* hud = ::sHud::get()) hud->createGuideCursor(position, {}, table, code);
            return;
        }
        case 98: {  // hudGroup_getRowChoice
            const uint64_t handle = s->getRegisterU(r, ip);
            if (s->hasFault()) return;
            // What the row lookup gives is passed straight on, so a handle that names no row is
            // left for getMenuRowChoice to deal with.
            setResult(r, addressOf(::sHud::getMenuRowChoice(hudScript::findMenuRow(handle))));
            return;
        }
        default:
            // Past the table: reported, and the thread's run ends for the frame on it.
            s->undefinedCommand(ip);
            return;
    }
}
