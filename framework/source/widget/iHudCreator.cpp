/*
 * Turns a class-name hash into a widget and places it. create runs createHud, then the creator's
 * own attach, then onCreated, so group, parent and task list are settled before a widget makes
 * children of its own. createHud looks the hash up among the framework classes and asks the
 * manager's hook about a hash it doesn't find there. Both attach versions here finish by handing
 * the widget to the task system.
 */
#include "widget/iHudCreator.h"

#include <array>
#include <atomic>

#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

// The position is the class index that setHudClassFactory takes. The list inside kClassHashes must
// keep the same order, since a hash's position there picks the factory.
const char* const kHudClassNames[kHudClassCount] = {
    "Base",     "Texture", "Font",   "Window",    "MsgBox",    "Menu",       "ScrollBar", "Circle",
    "TexNumI",  "CapBar",  "GaugeRect", "Choice", "VScroll", "RadarChart", "Gauss",
};

namespace {

tHudBase* makeBase() {
    return new tHudBase;
}

// The class names' hashes, computed while building, so concurrent first calls find them made.
constexpr std::array<uint32_t, kHudClassCount> kClassHashes = [] {
    std::array<uint32_t, kHudClassCount> hashes{};
    const std::string_view names[kHudClassCount] = {"Base",    "Texture", "Font",      "Window", "MsgBox",
                                                    "Menu",    "ScrollBar", "Circle",  "TexNumI", "CapBar",
                                                    "GaugeRect", "Choice", "VScroll", "RadarChart", "Gauss"};
    for (size_t i = 0; i < kHudClassCount; ++i) hashes[i] = detail::hashBytes(names[i].data(), names[i].size());
    return hashes;
}();

// Only "Base" is made here; each widget class plugs its constructor in where it is built.
std::atomic<HudClassFactory> gFactories[kHudClassCount] = {&makeBase};

}  // namespace

// An index past the table is ignored. The slot is atomic, so a createHud on another thread sees
// either the old or the new factory.
void setHudClassFactory(size_t index, HudClassFactory factory) {
    if (index < kHudClassCount) gFactories[index].store(factory);
}

tHudBase* createHud(iHudCreator& creator) {
    for (size_t i = 0; i < kHudClassCount; ++i) {
        if (kClassHashes[i] != creator.mClassHash) continue;
        // A matching hash ends the search even when its factory is still null: the hook isn't
        // asked then.
        const HudClassFactory factory = gFactories[i].load();
        return factory ? factory() : nullptr;
    }
    const sHud* hud = sHud::get();
    return hud ? hud->callCreatorHook(creator) : nullptr;
}

uint8_t clampHudTaskList(int64_t list, const char* what) {
    constexpr int64_t kLast = static_cast<int64_t>(sTask::kListCount) - 1;
    if (list >= 0 && list <= kLast) return static_cast<uint8_t>(list);
    const int64_t clamped = list < 0 ? 0 : kLast;
    VX_WARNING("HUD task list %lld outside 0-%lld, clamped to %lld (%s)", static_cast<long long>(list),
               static_cast<long long>(kLast), static_cast<long long>(clamped), what ? what : "");
    return static_cast<uint8_t>(clamped);
}

tHudBase* iHudCreator::create() {
    tHudBase* widget = createHud(*this);
    if (!widget) return nullptr;
    attach(widget);
    widget->onCreated();
    return widget;
}

// Without a group of its own the creator falls back to findGroup(0). If that finds none either,
// the widget still joins its task list, just without a group.
void cHudCreatorGroup::attach(tHudBase* widget) {
    cHudGroup* group = mpGroup;
    if (!group) {
        if (const sHud* hud = sHud::get()) group = hud->findGroup(0);
    }
    widget->mpGroup = group;
    if (group) group->addWidget(widget);
    if (sTask* tasks = sTask::get()) tasks->add(widget, mTaskList, mAppend != 0);
}

void cHudCreatorParent::attach(tHudBase* widget) {
    widget->setParent(mpParent);
    cHudGroup* group = mpParent ? mpParent->mpGroup : nullptr;
    widget->mpGroup = group;
    if (group) group->insertWidgetAfter(mpParent, widget);
    widget->inheritParentDisplay();
    // A parent on list 4 puts the child on 5. One on 31 asks for 32, which is clamped back to 31
    // with a warning. No parent, or one on no list, gives 0.
    const int64_t list = mpParent && mpParent->getList() != Task::kNoList ? mpParent->getList() + 1 : 0;
    if (sTask* tasks = sTask::get()) tasks->add(widget, clampHudTaskList(list, widget->typeName()), true);
}

}  // namespace Vx
