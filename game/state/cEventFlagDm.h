#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debug/cDebugMenu.h"
#include "system/Hash.h"

// The event-flag page: jumps the story to a chapter. Its chapter line chooses among the flag
// groups (left and right, wrapping); decide, while no game process runs, moves the flags to
// the chosen scenario, gives the root process the chapter's stage and area to start at and
// closes the page with a non-zero result.
class cEventFlagDm : public Vx::cDebugMenu {
public:
    static constexpr uint32_t kTypeId = Vx::hashStringConst("cEventFlagDm");
    enum Kind : int32_t { ITEM_CHAPTER = 1 };
    static constexpr uint16_t kNoScenario = 0xFFFF;
    static constexpr const char* kLabel = "ChapterSwitch : ";
    static constexpr const char* kHelp = "[Enter:Jump, (Shift or R1)+Enter:FlagOn]";

    cEventFlagDm(Vx::cDebugMenuRoot* root, uint16_t scenario) : Vx::cDebugMenu(root, kTypeId), mScenario(scenario) {}

    // The scenario the page opens at: the configuration's last one, else the first flag
    // group's number, else 0.
    static uint16_t initialScenario();

    // Rebuilds the lines and the chapter choices.
    void onOpen() override;
    bool update() override;
    void execute() override;
    void drawItem(Vx::cDebugMenuItem& item, bool isCursor, uint32_t color) override;

    // The group numbers the chapter line steps through, in group order; the group without a
    // number (kNoScenario) last when it exists.
    static std::vector<uint16_t> chapterNumbers();
    // The selected scenario's place among the choices, or -1.
    int32_t getChoiceIndex() const;
    // Moves the flags to the selected scenario and sets the root's start; true when the
    // chapter's stage exists.
    bool applyChapter();

    uint16_t mScenario;
    // The longest line name, for aligning the lines.
    uint32_t mNameLength = 0;
    // The chapter line's texts: "number name" per numbered group, then "End".
    std::vector<std::string> mChoices;
    std::vector<uint16_t> mChoiceNumbers;
};
