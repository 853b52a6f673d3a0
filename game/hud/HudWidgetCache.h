#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "system/Object.h"
#include "widget/cHudGroup.h"
#include "widget/iHudGauge.h"
#include "widget/tHudBase.h"

// Widget lookups for the per-frame handlers, which would otherwise search their group's list
// by name every frame.
namespace HudWidgetCache {

// The widgets of several names, found in one walk of the group's list under its lock (as
// findHudByName finds one: the first of each name); null for a name the layout lacks.
template <size_t N>
std::array<Vx::tHudBase*, N> findWidgets(const Vx::cHudGroup& group,
                                         const std::array<std::string_view, N>& names) {
    std::array<Vx::tHudBase*, N> found{};
    size_t left = N;
    std::lock_guard lock(group.getWidgetMutex());
    for (Vx::tHudBase* widget : group.getWidgets()) {
        for (size_t i = 0; i < N; ++i) {
            if (found[i] || widget->mName != names[i]) continue;
            found[i] = widget;
            if (--left == 0) return found;
        }
    }
    return found;
}

// What a handler keeps in its group between frames; made anew when the group last kept
// another handler's record.
template <class T>
T& hookCache(Vx::cHudGroup& group) {
    static const char key = 0;
    if (group.mpHookCacheKey != &key || !group.mHookCache) {
        group.mHookCache = std::make_unique<T>();
        group.mpHookCacheKey = &key;
    }
    return static_cast<T&>(*group.mHookCache);
}

// Widgets a handler run every frame found by name, kept until the group's widget list or a
// listed name changes: a search walks every widget before the last one found. A found widget
// whose name was written directly since is searched for again. The first name's widget is
// also kept as the class the handler uses it as, so that no frame pays for the cast.
template <size_t N, class First = Vx::iHudGauge>
struct FOUND_WIDGETS_T : Vx::Object {
    bool mbFound = false;
    uint32_t mGeneration = 0;
    std::array<Vx::tHudBase*, N> mWidgets{};
    // The first name's widget as First, cast once per search; null when it is of another class.
    First* mpFirst = nullptr;

    const std::array<Vx::tHudBase*, N>& find(const Vx::cHudGroup& group,
                                             const std::array<std::string_view, N>& names) {
        if (mbFound && mGeneration == group.getWidgetGeneration() && namesHold(names)) return mWidgets;
        std::lock_guard lock(group.getWidgetMutex());
        // Read before the search: a rename made during it raises the generation past this.
        mGeneration = group.getWidgetGeneration();
        mWidgets = findWidgets(group, names);
        mpFirst = dynamic_cast<First*>(mWidgets[0]);
        mbFound = true;
        return mWidgets;
    }
    bool namesHold(const std::array<std::string_view, N>& names) const {
        for (size_t i = 0; i < N; ++i) {
            if (mWidgets[i] && mWidgets[i]->mName != names[i]) return false;
        }
        return true;
    }
};

}  // namespace HudWidgetCache
