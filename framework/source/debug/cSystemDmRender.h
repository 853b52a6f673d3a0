#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

// The system tree's "Render" page: the renderer's clear colour and clear-only-depth switch,
// the model debug view and wire frame, and the configuration's shadow and anti-alias quality.
class cSystemDmRender : public cDebugMenu {
public:
    enum Line : int32_t {
        LINE_CLEAR_COLOR = 0,
        LINE_CLEAR_ONLY_DEPTH,
        LINE_MODEL_DEBUG_SHADER,
        LINE_MODEL_WIRE_FRAME,
        LINE_SHADOW,
        LINE_ANTI_ALIAS,
        LINE_COUNT
    };

    explicit cSystemDmRender(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
