#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

// The system tree's "System" page: the configuration's display and timing switches, the
// timer's wait mode and frame-rate limit, the application's time rate, resolution and window
// mode, the free camera, the other debug trees, one of eight information displays, the HUD
// switches, the debug pause and the two languages. Each line changes its value in place.
class cSystemDmSystem : public cDebugMenu {
public:
    enum Line : int32_t {
        LINE_PERFORMANCE = 0,
        LINE_MULTI_TASK,
        LINE_BACKGROUND,
        LINE_WAIT_MODE,
        LINE_VSYNC,
        LINE_FPS_LIMIT,
        LINE_TIME_RATE,
        LINE_RESOLUTION,
        LINE_WINDOW_MODE,
        LINE_BORDERLESS_CINESCO,
        LINE_FREE_CAMERA,
        LINE_SCENE_MENU,
        LINE_INFO,
        LINE_HUD_MENU,
        LINE_HUD_SHOW,
        LINE_DEBUG_PAUSE,
        LINE_KEYBOARD_MOUSE_DEVELOP,
        LINE_LANGUAGE,
        LINE_VOICE_LANGUAGE,
        LINE_COUNT
    };
    // The displays the "Info" line chooses from (its parameter 0).
    enum Info : int32_t {
        INFO_CAMERA = 0,
        INFO_FILE,
        INFO_ARCHIVE,
        INFO_LOADING,
        INFO_PAD,
        INFO_MOUSE,
        INFO_PHYSICS,
        INFO_RESOLUTION,
        INFO_COUNT
    };
    // The frame-rate limits the "FpsLimit" line walks through.
    static constexpr int16_t kFpsLimits[] = {30, 60, 120, 144};

    explicit cSystemDmSystem(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;

    // Whether an information display is on; a display whose manager is missing is off.
    static bool isInfoOn(int32_t info);
    // Switches an information display; nothing when its manager is missing.
    static void toggleInfo(int32_t info);
    static const char* getInfoName(int32_t info);

    // The time rate that decide on "TimeRate" swaps with 1.0.
    float mSavedTimeRate = 1.0f;
};

}  // namespace Vx
