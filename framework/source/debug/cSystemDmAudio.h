#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

// The system tree's "Sound" page: the audio manager's disable switch, the audio front end's
// debug information switch, and per category (BGM, SE, Voice, Master) the tune volume and the
// user volume level.
class cSystemDmAudio : public cDebugMenu {
public:
    enum Kind : int32_t { KIND_SYSTEM = 0, KIND_DEBUG_INFO, KIND_TUNE_VOLUME, KIND_USER_VOLUME };
    static constexpr int32_t kCategoryCount = 4;

    explicit cSystemDmAudio(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;

    // The audio front end's debug information switch: its owner points this at the flag while
    // it exists (null: none, the line shows "Off" and does nothing).
    static void setDebugInfoFlag(uint8_t* flag) { spDebugInfoFlag = flag; }
    static uint8_t* getDebugInfoFlag() { return spDebugInfoFlag; }

private:
    static inline uint8_t* spDebugInfoFlag = nullptr;
};

}  // namespace Vx
