#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debug/cDebugMenu.h"
#include "system/Hash.h"

// The event-flag page: jumps the story to a chapter and edits the story state by hand. Its
// lines are the chapter choice (left and right step through the flag groups, wrapping), two
// switches of the game state's flag word, the flags of the chosen groups (under "EventVar")
// and the current stage's on-event switches (under "BgOnEvent"). Decide on the chapter line,
// while no game process runs, moves the flags to the chosen scenario; with Shift or R1 held it
// only says so and stays, otherwise it gives the root process the chapter's stage and area to
// start at and closes the page with a non-zero result.
class cEventFlagDm : public Vx::cDebugMenu {
public:
    static constexpr uint32_t kTypeId = Vx::hashStringConst("cEventFlagDm");
    enum Kind : int32_t {
        ITEM_SPEC_FLAG = 0,
        ITEM_CHAPTER = 1,
        ITEM_BOOL = 2,
        ITEM_INT = 3,
        ITEM_FLOAT = 4,
        ITEM_STAGE_SWITCH = 5,
    };
    static constexpr uint16_t kNoScenario = 0xFFFF;
    static constexpr const char* kLabel = "ChapterSwitch : ";
    static constexpr const char* kHelp = "[Enter:Jump, (Shift or R1)+Enter:FlagOn]";
    static constexpr const char* kFlagHeader = "EventVar";
    static constexpr const char* kStageHeader = "BgOnEvent";
    // The pad button that, like Shift, makes decide apply the flags only.
    static constexpr uint32_t kFlagsOnlyButton = 32;
    static constexpr uint32_t kSwitchedColor = 0xFF00FF00;
    // Bit names of the game state's flag word, by bit number.
    static constexpr const char* kSpecFlagNames[] = {"EventDisable", "EventFlagFix", "DailyEventNoCheck",
                                                     "NpcDebugInfo", "InitializedGameStart"};
    // The flag-word bits the page switches.
    static constexpr int32_t kSwitchedBits[] = {1, 2};
    // The step of a float flag per left or right.
    static constexpr float kFloatStep = 0.01f;

    cEventFlagDm(Vx::cDebugMenuRoot* root, uint16_t scenario) : Vx::cDebugMenu(root, kTypeId), mScenario(scenario) {}

    // The scenario the page opens at: the configuration's last one, else the first flag
    // group's number, else 0.
    static uint16_t initialScenario();

    // The base's opening, then build().
    void onOpen() override;
    // Deletes the lines and makes them again for the selected scenario and the current stage.
    void build();
    bool update() override;
    void execute() override;
    void drawItem(Vx::cDebugMenuItem& item, bool isCursor, uint32_t color) override;

    // The group numbers the chapter line steps through, in group order; the group without a
    // number (kNoScenario) last when it exists.
    static std::vector<uint16_t> chapterNumbers();
    // The selected scenario's place among the choices, or -1.
    int32_t getChoiceIndex() const;
    // Moves the flags to the selected scenario.
    void applyFlags();
    // Sets the root's start at the selected chapter's stage; true when the stage exists.
    bool applyStart();
    // Whether the group's flags are shown for the selected scenario: the group without a
    // number for kNoScenario, otherwise the groups of the same hundred.
    bool showsGroup(uint16_t group) const;
    // The line's name with spaces after it up to the longest name.
    std::string paddedName(const std::string& name) const;

    uint16_t mScenario;
    // The longest line name in debug-print cells, for aligning the lines.
    uint32_t mNameLength = 0;
    // The chapter line's texts: "number name" per numbered group, then "End".
    std::vector<std::string> mChoices;
    std::vector<uint16_t> mChoiceNumbers;
};
