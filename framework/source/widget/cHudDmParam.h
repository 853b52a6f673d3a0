#pragma once
#include <cstdint>
#include <string>

#include "debug/cDebugMenu.h"
#include "math/Vector.h"
#include "system/Hash.h"

namespace Vx {

class cHudGroup;
class tHudBase;

// The HUD editor page. Its own six lines choose a HUD list (category), a group of that list
// and a widget of the group, make a group, save the group and make or delete a widget; the
// widget at that place is the selected one and appends its own lines after them. The page
// knows no widget class: the selected widget edits the cursor line with the page's step and
// decide bit, is stepped every frame, and prints each line. Ctrl + left click picks the
// widget under the cursor over every group; Ctrl + left/right steps through the group. The
// widget is kept by id, so a widget that dies while selected simply leaves its lines.
class cHudDmParam : public cDebugMenu {
public:
    static constexpr uint32_t kTypeId = hashStringConst("Vx::cHudDmParam");
    // The page's own lines, before the widget's.
    enum Line : int32_t {
        LINE_CATEGORY = 0,
        LINE_GROUP,
        LINE_CREATE,
        LINE_SAVE,
        LINE_HUD,
        LINE_PRESET,
        LINE_COUNT
    };
    static constexpr uint8_t kRowLimit = 32;
    // Colours of the printed rows: the cursor row, the others, and section headers.
    static constexpr uint32_t kCursorColor = 0xFFFFFF00u;
    static constexpr uint32_t kRowColor = 0xFFFFFFFFu;
    static constexpr uint32_t kHeaderColor = 0xFF00FFFFu;
    // The pick outline and the selection marker: yellow, alpha from the blink or highlight.
    static constexpr uint32_t kMarkColor = 0xFFFF00u;
    static constexpr float kMarkSize = 64.0f;

    explicit cHudDmParam(cDebugMenuRoot* root = nullptr);
    // The groups go back to the manager as when the tree closes: nothing keeps editing them.
    ~cHudDmParam() override;

    // The page found in the debug-menu roots, null without one.
    static cHudDmParam* find();

    // Title, the six lines (the group and widget headers, the two typing lines), then the
    // selected widget's lines.
    void onOpen() override;
    // The tree's step (the decide bit taken from the pad), the Ctrl pick and stepping, and the
    // selected widget's per-frame step.
    bool update() override;
    // The cursor line's rule with the page's step and decide bit, a new selection when the
    // place now names another widget, then the widget's own edit.
    void execute() override;
    // One line: the page's text for its own lines; then the widget prints its lines.
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
    // The selection marker while the highlight lasts, then the widget's own drawing.
    void draw() override;
    // Closing the tree marks every group but the lists' first ones delete-when-empty.
    void setActive(bool open) override;

    void setInput(int32_t step, bool decide) {
        mStep = step;
        mbDecide = decide;
    }
    int32_t getStep() const { return mStep; }
    bool isDecide() const { return mbDecide; }

    // The widget at (category, group position, HUD position), or null.
    tHudBase* getSelectedHud() const;
    // The group at (category, group position), or null.
    cHudGroup* getCurrentGroup() const;
    // Moves the HUD position by step within the current group, wrapping at both ends; the
    // highlight starts again. Nothing for step 0 or an empty group.
    void selectHud(int32_t step);
    // Selects the widget (null clears): the place becomes the widget's place in the HUD lists
    // when it is listed, and the lines are built again for it.
    void select(tHudBase* widget);
    // The widget the lines were built for, while it lives.
    tHudBase* getSelected() const;
    uint32_t getSelectedId() const { return mSelectedId; }
    // The debug menus are on, this page's tree is open and the widget is the selected one:
    // when widgets draw their editor marks.
    static bool isShownFor(const tHudBase* widget);
    // The rows are rebuilt after the widget's edit, the cursor kept on the same row id.
    void requestRebuild() { mbRebuild = true; }
    void rebuild();
    // The selected widget's per-frame step, and the blink of the editor's outlines.
    void updateSelected();

    // A row of the widget's: its id, its value, a section header printed above it.
    cDebugMenuItem& addRow(uint32_t id, int32_t value = 0, const char* header = nullptr);
    // The row's index on the page, or -1.
    int32_t findRow(uint32_t id, int32_t value = 0) const;
    // Puts the cursor on the row; false when the page has no such row.
    bool moveCursorTo(uint32_t id, int32_t value = 0);
    // The cursor row's id, 0 without one.
    uint32_t getCursorId() const;

    // What the pick finds: the winning widget, its place in the HUD lists and its quad.
    struct PICK_T {
        tHudBase* mpWidget = nullptr;
        uint8_t mList = 0;
        uint16_t mGroup = 0;
        int16_t mIndex = 0;
        Vec3 mCorners[4];
    };
    // The widget under the cursor (the mouse's when null) over every widget of every group,
    // mouse target or not: the smallest priority number, then the centre nearest the cursor.
    static PICK_T pickAt(const Vec2* cursor = nullptr);
    static tHudBase* pick(const Vec2* cursor = nullptr) { return pickAt(cursor).mpWidget; }
    // Writes the current group to the path (its own path when null), normalised, with "_.json"
    // for a folder. False for no group, an empty group, a path above the data root or a
    // failed write.
    bool saveGroup(const char* path = nullptr);
    // A new group at the end of the category's list, kept while empty; it becomes the
    // current group.
    cHudGroup* createGroup();
    // A widget of the class named by the preset name, inserted after the HUD position of the
    // current group, then selected. Null (and nothing changed) for an unknown class or
    // without a group.
    tHudBase* createHud();
    // Kills the selected widget (and its children); nothing without one.
    void deleteHud();
    // Outlines the widget's quad in the colour, alpha replaced by the blink.
    void outline(const tHudBase* widget, uint32_t color, bool invertBlink) const;

    // The editor's parent candidate (a widget id, 0 for none), shared by the widget's rows.
    uint32_t mParentCandidate = 0;
    // 0..1, stepped every frame; the parent row's outlines blink with it.
    float mBlink = 0.0f;

    // The HUD list 0..7, the group's index in it, the widget's index in the group.
    uint8_t mCategory = 0;
    uint16_t mGroupPos = 0;
    int16_t mHudPos = 0;
    // 1 when the selection changes, fading to 0.
    float mHighlight = 0.0f;
    // The class name typed for a new widget and the preset it is given.
    std::string mPresetName;
    uint8_t mPresetNo = 0;

private:
    // The lines again with the selection's lines, the cursor clamped.
    void reopen();
    // Every group but the lists' first ones is deleted by the manager once it is empty.
    static void releaseGroups();
    void pickAndStep();

    uint32_t mSelectedId = 0;
    bool mbDecide = false;
    bool mbRebuild = false;
};

// The text of a CSV code for the text rows: empty for an empty code or a missing file; the
// CSV table is loaded from the data root first when nothing has registered it.
std::string getDebugCsvText(const std::string& path, const std::string& code);

}  // namespace Vx
