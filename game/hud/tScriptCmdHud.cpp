/*
 * Runs a HUD script as a task and keeps track of what the script makes. Widgets are recorded by
 * id, never by pointer, and looked up in the HUD manager when needed, so one that has gone is
 * simply not found. Nodes are owned until the task is deleted, while a second list holds those
 * still ticked each frame after the base update. Killing the task closes the recorded widgets;
 * deleting it ends the script first, then detaches widgets from its nodes.
 */
#include "hud/tScriptCmdHud.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "hud/ScriptCmdHudGroups.h"
#include "system/Singleton.h"
#include "widget/cHudGroup.h"
#include "widget/cHudNode.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

std::atomic<int32_t> gNextTaskId{0};

// fetch_add returns the value before the addition, so the first task gets 1. Relaxed order is
// enough because the ids only have to differ.
int32_t takeTaskId() {
    return gNextTaskId.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

tScriptCmdHud::tScriptCmdHud(const std::string& path, uint8_t groupKey, void* ownerSlot)
    : tScriptCmd(path, ownerSlot), mTaskId(takeTaskId()), mGroupKey(groupKey) {}

tScriptCmdHud::tScriptCmdHud(std::vector<uint8_t> image, const std::string& name, uint8_t groupKey,
                             void* ownerSlot)
    : tScriptCmd(std::move(image), name, ownerSlot), mTaskId(takeTaskId()), mGroupKey(groupKey) {}

tScriptCmdHud::~tScriptCmdHud() {
    // The script's terminate thread may still run HUD commands on this task's lists, so it
    // ends before they go (the base's own terminate then does nothing).
    terminate();
    releaseNodeFollowers();
}

void tScriptCmdHud::releaseNodeFollowers() {
    // Widgets of any group may follow a node of this task; they stop following before the
    // nodes go.
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud || mNodes.empty()) return;
    // Widgets refer to a node by the address of its matrix, so these addresses pick out this
    // task's followers and leave widgets on other transforms alone.
    std::unordered_set<const Vx::Matrix*> frames;
    for (const auto& node : mNodes) frames.insert(&node->mMatrix);
    Vx::cScopedLock lock(hud);
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        for (const auto& group : hud->getGroups(list)) {
            std::lock_guard widgets(group->getWidgetMutex());
            for (Vx::tHudBase* widget : group->getWidgets()) {
                if (widget->mpExternalTransform && frames.contains(widget->mpExternalTransform))
                    widget->mpExternalTransform = nullptr;
            }
        }
    }
}

void tScriptCmdHud::updateA() {
    tScriptCmd::updateA();
    const float delta = getDeltaTime();
    tickNodes(delta);
    for (Vx::cEasing<float>& easing : mEasings) easing.update(delta);
}

// A negative lifetime never runs out. With lifetime 2 and delta 1 a node is ticked twice and then
// leaves the list; with lifetime 0 it still gets one tick.
void tScriptCmdHud::tickNodes(float delta) {
    for (size_t i = 0; i < mTicked.size();) {
        Vx::cHudNode* node = mTicked[i];
        node->tick(delta);
        if (node->mLifeTime >= 0.0f) {
            node->mLifeTime = std::max(0.0f, node->mLifeTime - delta);
            if (node->mLifeTime < kLifeEpsilon) {
                // Only the list entry goes: mNodes still owns the node, so its frame stays valid
                // for followers. The next entry moves into place i, so i is not advanced.
                mTicked.erase(mTicked.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        ++i;
    }
}

void tScriptCmdHud::updateB() {
    const Vx::sHud* hud = Vx::sHud::get();
    std::lock_guard<std::mutex> lock(mHudMutex);
    const uint32_t count = static_cast<uint32_t>(mCreatedHuds.size());
    // With 50 ids the quotient is 1 against a mark of 0, so the list is pruned. If all 50 survive,
    // the mark becomes 1 and the next pass waits for 100; if 48 survive, it stays 0 and 50
    // triggers again.
    if (mPruneMark >= count / kPruneStep) return;
    std::erase_if(mCreatedHuds, [hud](uint32_t id) { return !hud || hud->findHudByHash(id) == nullptr; });
    mPruneMark = static_cast<uint32_t>(mCreatedHuds.size()) / kPruneStep;
}

void tScriptCmdHud::kill() {
    tScriptCmd::kill();
    closeGroups();
}

void tScriptCmdHud::closeGroups() {
    std::vector<uint32_t> ids;
    {
        std::lock_guard<std::mutex> lock(mHudMutex);
        // Taking the whole list under the lock means that of two kills at once, each id goes to
        // just one.
        ids.swap(mCreatedHuds);
    }
    if (ids.empty()) return;
    // The widgets are killed outside the list's lock: a kill takes the HUD manager's locks.
    if (Vx::sHud* hud = Vx::sHud::get()) hud->killHudList(ids);
}

void tScriptCmdHud::addCreatedHud(uint32_t id) {
    std::lock_guard<std::mutex> lock(mHudMutex);
    mCreatedHuds.push_back(id);
}

// Returns a copy, so callers can walk the ids and call the HUD manager without holding mHudMutex.
std::vector<uint32_t> tScriptCmdHud::getCreatedHuds() const {
    std::lock_guard<std::mutex> lock(mHudMutex);
    return mCreatedHuds;
}

Vx::cHudGroup* tScriptCmdHud::findOpenedGroup(uint32_t key) const {
    const Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return nullptr;
    for (uint32_t id : getCreatedHuds()) {
        const Vx::tHudBase* widget = hud->findHudByHash(id);
        if (widget && widget->mpGroup && widget->mpGroup->mPathHash == key) return widget->mpGroup;
    }
    return nullptr;
}

// A search that found nothing is remembered too, so a missing name is not searched again until the
// group or its generation changes.
Vx::tHudBase* tScriptCmdHud::findWidgetByName(const uint8_t* site, Vx::cHudGroup& group, const char* name) {
    NAMED_WIDGET_T& entry = mNamedWidgets[site];
    // The same group with the same list: the widget is still listed, and the first of its
    // name unless it was named otherwise since (a search may then find another).
    if (entry.mGroupId == group.getId() && entry.mGeneration == group.getWidgetGeneration() &&
        (!entry.mpWidget || entry.mpWidget->mName == name))
        return entry.mpWidget;
    std::lock_guard lock(group.getWidgetMutex());
    // Read before the search: a change made during it raises the generation past this.
    entry.mGeneration = group.getWidgetGeneration();
    entry.mGroupId = group.getId();
    entry.mpWidget = group.findHudByName(name);
    return entry.mpWidget;
}

// The nodes are held by unique_ptr, so growth of mNodes moves only the pointers; the addresses in
// mTicked and the matrices widgets follow stay put.
Vx::cHudNode* tScriptCmdHud::createNode() {
    mNodes.push_back(std::make_unique<Vx::cHudNode>());
    mTicked.push_back(mNodes.back().get());
    return mTicked.back();
}

// The handle is only compared with owned addresses and never dereferenced, so a number that
// matches no node gives null.
Vx::cHudNode* tScriptCmdHud::findNode(uint64_t handle) const {
    if (handle == 0) return nullptr;
    for (const auto& node : mNodes) {
        if (reinterpret_cast<uintptr_t>(node.get()) == handle) return node.get();
    }
    return nullptr;
}

void tScriptCmdHud::removeNode(Vx::cHudNode* node) {
    const auto it = std::find(mTicked.begin(), mTicked.end(), node);
    if (it != mTicked.end()) mTicked.erase(it);
}

void tScriptCmdHud::setArguments(std::vector<int32_t> ints, std::vector<float> floats,
                                 std::vector<std::string> strings) {
    mIntArgs = std::move(ints);
    mFloatArgs = std::move(floats);
    mStringArgs = std::move(strings);
}

int32_t tScriptCmdHud::getIntArgument(uint64_t index) const {
    return index < mIntArgs.size() ? mIntArgs[index] : 0;
}

float tScriptCmdHud::getFloatArgument(uint64_t index) const {
    return index < mFloatArgs.size() ? mFloatArgs[index] : 0.0f;
}

const std::string& tScriptCmdHud::getStringArgument(uint64_t index) const {
    static const std::string kEmpty;
    return index < mStringArgs.size() ? mStringArgs[index] : kEmpty;
}

const char* tScriptCmdHud::getStringArgumentText(uint64_t index) const {
    // Interned: scripts may keep the address after the task and its lists have gone.
    static std::mutex lock;
    // The set is never deleted, and its elements do not move when it rehashes, so the addresses
    // handed out last until the program ends.
    static auto* texts = new std::unordered_set<std::string>;
    std::lock_guard<std::mutex> guard(lock);
    const auto [it, added] = texts->insert(getStringArgument(index));
    if (added) {
        // The size includes the closing zero: "abc" registers 4 bytes. Equal texts share one entry
        // and are registered once.
        const CELLS_T cells[] = {{0, it->size() + 1, true}};
        registerCells(it->c_str(), cells);
    }
    return it->c_str();
}

void tScriptCmdHud::registerCommands() {
    Vx::tScript::addCommandGroup(scriptCmdHudGroup);
    Vx::tScript::addCommandGroup(scriptCmdHudWidget);
    Vx::tScript::addCommandGroup(scriptCmdHudMenu);
    Vx::tScript::addCommandGroup(scriptCmdHudTransform);
    Vx::tScript::addCommandGroup(scriptCmdHudColor);
}
