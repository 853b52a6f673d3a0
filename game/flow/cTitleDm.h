#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"
#include "system/Hash.h"

// The title's debug page "Settings": a chapter to start play from, and two diagnostic
// displays. Once the chapter page below it closed with a chapter applied, the page waits
// for the title's home stage to go and then has the root open the in-game process.
class cTitleDm : public Vx::cDebugMenu {
public:
    static constexpr uint32_t kTypeId = Vx::hashStringConst("cTitleDm");
    enum Line : int32_t { LINE_CHAPTER = 0, LINE_PERFORMANCE = 3, LINE_ARCHIVE_INFO = 4 };
    static constexpr uint8_t kChapterRowLimit = 32;

    explicit cTitleDm(Vx::cDebugMenuRoot* root = nullptr) : Vx::cDebugMenu(root, kTypeId) {}

    void onOpen() override;
    // The base step, then the start once a chapter was chosen.
    bool update() override;
    void execute() override;
    void drawItem(Vx::cDebugMenuItem& item, bool isCursor, uint32_t color) override;
    void onChildClosed(uint32_t result) override;

    // A chapter was chosen and the game is to start.
    uint8_t mbStart = 0;
};
