/*
 * Keeps one process-wide table from widget id to the widget and the group that listed it. Adding
 * overwrites, removing erases on a full match, finding returns the stored pointer, and all three
 * hold the table's mutex while touching it.
 */
#include "widget/cHudIdIndex.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "widget/tHudBase.h"

namespace Vx {

namespace {

struct INDEX_T {
    std::mutex mMutex;
    std::unordered_map<uint32_t, std::pair<tHudBase*, const cHudGroup*>> mWidgets;
};

INDEX_T& index() {
    static INDEX_T table;
    return table;
}

}  // namespace

void cHudIdIndex::add(tHudBase* widget, const cHudGroup* group) {
    if (!widget || widget->getId() == 0) return;
    INDEX_T& table = index();
    std::lock_guard lock(table.mMutex);
    table.mWidgets[widget->getId()] = {widget, group};
}

void cHudIdIndex::remove(const tHudBase* widget, const cHudGroup* group) {
    if (!widget || widget->getId() == 0) return;
    INDEX_T& table = index();
    std::lock_guard lock(table.mMutex);
    const auto it = table.mWidgets.find(widget->getId());
    // If group A and then group B list widget 7, the entry names B, so A's removal leaves it.
    if (it != table.mWidgets.end() && it->second.first == widget && it->second.second == group)
        table.mWidgets.erase(it);
}

tHudBase* cHudIdIndex::find(uint32_t id) {
    if (id == 0) return nullptr;
    INDEX_T& table = index();
    std::lock_guard lock(table.mMutex);
    const auto it = table.mWidgets.find(id);
    return it != table.mWidgets.end() ? it->second.first : nullptr;
}

}  // namespace Vx
