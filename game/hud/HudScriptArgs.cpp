/*
 * Turns the raw 64-bit operands and inline bytes of script commands into HUD objects and typed
 * values, and hands widgets back to scripts as handles. Handles are looked up rather than cast to
 * pointers, so a stale or made-up number ends as null instead of a bad access. Menu rows and
 * columns have no registry here and are searched for in the live menus under the HUD's locks. The
 * inline reader works on the caller's own instruction pointer, so its reads must follow the order
 * of the data, and a failed read shows to the caller as a null pointer.
 */
#include "hud/HudScriptArgs.h"

#include <cstring>
#include <typeinfo>

#include "graphics/sCamera.h"
#include "hud/tScriptCmdHud.h"
#include "script/tScriptCmd.h"
#include "system/sLogger.h"
#include "widget/HudScriptHandles.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/cHudNode.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudMenu.h"

namespace hudScript {

tScriptCmdHud* hudTask(Vx::tScript* script) {
    // Almost every HUD command asks this of a HUD script task itself: its exact type answers
    // before the casts walk the hierarchy.
    if (script && typeid(*script) == typeid(tScriptCmdHud)) return static_cast<tScriptCmdHud*>(script);
    // Starts at the script itself again, since the exact type test above misses classes derived
    // from the HUD task.
    for (Vx::tScript* s = script; s; s = s->getParent()) {
        if (auto* task = dynamic_cast<tScriptCmdHud*>(s)) return task;
    }
    return nullptr;
}

uint64_t handOut(Vx::tHudBase* widget) {
    if (!widget) return 0;
    // Registration comes before the address leaves, because findWidget knows a widget only through
    // the registry.
    Vx::registerHudScriptHandle(widget);
    return addressOf(widget);
}

Vx::tHudBase* findWidget(uint64_t handle) {
    return Vx::findHudScriptHandle(handle);
}

Vx::cHudGroup* findGroup(int64_t id) {
    const Vx::sHud* hud = Vx::sHud::get();
    // Only the low 32 bits of the operand count as the id.
    return hud ? hud->findGroup(static_cast<int32_t>(id)) : nullptr;
}

Vx::cHudNode* findNode(Vx::tScript* script, uint64_t handle) {
    tScriptCmdHud* task = hudTask(script);
    return task ? task->findNode(handle) : nullptr;
}

Vx::tHudMenu* findMenu(uint64_t handle) {
    // Null both for an unknown handle and for a registered widget that is no menu.
    return dynamic_cast<Vx::tHudMenu*>(findWidget(handle));
}

namespace {

// Calls fn on every row of every live menu listed in the HUD (title rows first) until it
// answers true; that row is returned.
template <class F>
Vx::cHudMenuRowData* findInMenuRows(uint64_t handle, F&& fn) {
    const Vx::sHud* hud = Vx::sHud::get();
    // 0 is what handOut gives for no widget, so it names no row or column either.
    if (!hud || handle == 0) return nullptr;
    Vx::cScopedLock lock(hud);
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        for (const auto& group : hud->getGroups(list)) {
            // The HUD lock is taken first and each group's mutex inside it; fn runs under both, so
            // it should stay short and take neither in another order.
            std::lock_guard widgets(group->getWidgetMutex());
            for (const Vx::tHudBase* widget : group->getWidgets()) {
                const auto* menu = dynamic_cast<const Vx::tHudMenu*>(widget);
                // States from dying upwards are skipped, so the rows of a menu being torn down are
                // not reached.
                if (!menu || menu->getState() >= Vx::Task::STATE_DYING) continue;
                if (Vx::cHudMenuRowData* title = menu->getTitleRow(); title && fn(*title)) return title;
                for (const auto& row : menu->getRows()) {
                    if (fn(*row)) return row.get();
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

Vx::cHudMenuRowData* findMenuRow(uint64_t handle) {
    // Compares addresses only; the handle is never dereferenced, so any number may be passed.
    return findInMenuRows(handle, [handle](const Vx::cHudMenuRowData& row) { return addressOf(&row) == handle; });
}

Vx::iHudMenuColumn* findMenuColumn(uint64_t handle) {
    Vx::iHudMenuColumn* found = nullptr;
    // The row returned by the search is ignored: the lambda keeps the column itself and answers
    // true just to stop the walk.
    findInMenuRows(handle, [handle, &found](const Vx::cHudMenuRowData& row) {
        for (const auto& column : row.mColumns) {
            if (addressOf(column.get()) == handle) found = column.get();
        }
        return found != nullptr;
    });
    return found;
}

uint32_t cameraMask(uint64_t mask) {
    // The upper half is dropped before the test, so a mask of 0x100000000 counts as 0 and gets the
    // current camera's bit, or bit 0 without a camera manager.
    const auto value = static_cast<uint32_t>(mask);
    if (value != 0) return value;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->getCameraMask() : 1u;
}

std::vector<Vx::tHudBase*> collectTree(Vx::tHudBase& widget) {
    Vx::cHudGroup* group = widget.mpGroup;
    if (!group) return {&widget};
    std::vector<Vx::tHudBase*> tree;
    std::lock_guard lock(group->getWidgetMutex());
    for (Vx::tHudBase* member : group->getWidgets()) {
        if (widget.isSelfOrAncestorOf(member)) tree.push_back(member);
    }
    // Reached when the group's list yields no match; callers can count on at least one entry.
    if (tree.empty()) tree.push_back(&widget);
    return tree;
}

uint32_t cInlineReader::checkedWord() {
    if (!ok()) return 0;
    uint32_t value = 0;
    if (!mpScript->quickInlineWord(mIp, 0, value)) {
        value = mpScript->readInlineWord(mIp, 0);
        if (mpScript->hasFault()) {
            // mIp refers to the caller's pointer, so this null is what stops the thread and makes
            // later reads give 0.
            mIp = nullptr;
            return 0;
        }
    }
    mIp += 4;
    return value;
}

Vx::Vec3 cInlineReader::vec3() {
    // Takes 12 bytes, x first; a fault midway leaves the remaining components 0.
    const float x = real();
    const float y = real();
    const float z = real();
    return {x, y, z};
}

EASING_BLOCK_T cInlineReader::easing() {
    EASING_BLOCK_T block;
    block.mMode = static_cast<uint8_t>(word());
    // The duration is converted from an integer, so a word of 30 becomes 30.0f, while the
    // parameter below takes its word as float bits. Mode and kind keep only their low 8 bits.
    block.mDuration = static_cast<float>(integer());
    block.mKind = static_cast<uint8_t>(word());
    block.mParam = real();
    return block;
}

const char* cInlineReader::string() {
    if (!ok()) return nullptr;
    const uint8_t* end = mpScript->getImage() + mpScript->getImageSize();
    // The pointer is checked against the end first, so the scan never starts outside the image.
    const uint8_t* next = mIp < end ? scriptArg_skipString(mIp, end) : nullptr;
    if (!next) {
        VX_ERROR("tScript: string runs past the image (%s)", mpScript->getName().c_str());
        mpScript->setFault();
        mIp = nullptr;
        return nullptr;
    }
    // The text points into the image and is not copied, so it is good only as long as the image
    // stays loaded.
    const char* text = reinterpret_cast<const char*>(mIp);
    mIp = next;
    return text;
}

}  // namespace hudScript
