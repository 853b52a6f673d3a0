#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

class cLightGroup;

// The light page: line 0 chooses a light group of the light manager; the lines of that
// group follow (ambient or hemisphere, each directional light, rim, camera light and the
// threshold). The page builds its lines again whenever the group at its index is another
// one than it was built for. An arrow in the scene shows the direction under the cursor.
class cLightDm : public cDebugMenu {
public:
    enum Line : int32_t {
        LINE_GROUP = 0,
        LINE_AMBIENT = 1,
        LINE_SKY_DIRECTION = 2,
        LINE_SKY_COLOR = 3,
        LINE_GROUND_COLOR = 4,
        LINE_DIRECTION = 5,
        LINE_DIRECTION_COLOR = 6,
        LINE_RIM_DIRECTION = 12,
        LINE_RIM_COLOR = 13,
        LINE_RIM_CONTRAST = 14,
        LINE_CAMERA_COLOR = 15,
        LINE_CAMERA_CONTRAST = 16,
        LINE_THRESHOLD = 17,
    };
    static constexpr float kHemisphereArrow = 75.0f;
    static constexpr float kHemisphereOffset = 5.0f;
    static constexpr float kDirectionArrow = 100.0f;

    explicit cLightDm(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
    // The direction arrow of the cursor line.
    void draw() override;

    // The light group at the index, or null.
    static cLightGroup* findGroup(uint32_t index);
    static int32_t getGroupCount();

    uint8_t mGroupIndex = 0;
    const cLightGroup* mpShownGroup = nullptr;
};

}  // namespace Vx
