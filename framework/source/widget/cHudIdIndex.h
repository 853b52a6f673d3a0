#pragma once
#include <cstdint>

namespace Vx {

class cHudGroup;
class tHudBase;

// Every widget listed in a HUD group, by its id, so that a lookup by id costs one hash probe
// however many groups and widgets there are. Groups keep it as their lists change; the manager
// answers findHudByHash from it. Guarded by its own lock, which is taken last and calls out to
// nothing.
class cHudIdIndex {
public:
    static void add(tHudBase* widget, const cHudGroup* group);
    // Only the entry the group made: a widget listed again elsewhere keeps its newer entry.
    static void remove(const tHudBase* widget, const cHudGroup* group);
    // The listed widget with the id, or null (also for id 0).
    static tHudBase* find(uint32_t id);
};

}  // namespace Vx
