#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

class cFogGroup;

// The fog page: line 0 chooses a fog group of the fog manager; the group's own lines follow,
// built, stepped and printed by the group.
class cFogDm : public cDebugMenu {
public:
    enum Line : int32_t { LINE_GROUP = 0 };

    explicit cFogDm(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;

    // The fog group at the index, or null.
    static cFogGroup* findGroup(uint32_t index);
    static int32_t getGroupCount();

    uint8_t mGroupIndex = 0;
};

}  // namespace Vx
