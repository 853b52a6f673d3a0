#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"
#include "system/Hash.h"

namespace Vx {

// The HUD tree's font page: a title and twelve empty lines; it changes nothing.
class cHudDmFont : public cDebugMenu {
public:
    static constexpr uint32_t kTypeId = hashStringConst("Vx::cHudDmFont");
    static constexpr int32_t kLineCount = 12;

    explicit cHudDmFont(cDebugMenuRoot* root = nullptr) : cDebugMenu(root, kTypeId) {
        mTitle = "HudMenu Font";
        mWidth = kDefaultWidth;
    }

    void onOpen() override {
        cDebugMenu::onOpen();
        mTitle = "HudMenu Font";
        clearItems();
        for (int32_t line = 0; line < kLineCount; ++line) addItem(line);
    }
};

}  // namespace Vx
