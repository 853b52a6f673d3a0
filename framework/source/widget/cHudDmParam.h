#pragma once
#include <cstdint>
#include <string>

#include "debug/cDebugMenu.h"
#include "math/Vector.h"
#include "system/Hash.h"

namespace Vx {

class cHudGroup;
class tHudBase;

// The HUD editor page. It knows no widget class: the selected widget adds its rows, edits the
// cursor row with the page's step and decide bit, is stepped every frame, and prints each row.
// Ctrl + left click picks the widget under the cursor over every group. The widget is kept by
// id, so a widget that dies while selected simply leaves the page empty.
class cHudDmParam : public cDebugMenu {
public:
    static constexpr uint32_t kTypeId = hashStringConst("cHudDmParam");
    // Colours of the printed rows: the cursor row, the others, and section headers.
    static constexpr uint32_t kCursorColor = 0xFFFFFF00u;
    static constexpr uint32_t kRowColor = 0xFFFFFFFFu;
    static constexpr uint32_t kHeaderColor = 0xFF00FFFFu;

    explicit cHudDmParam(cDebugMenuRoot* root = nullptr);
    ~cHudDmParam() override = default;

    // The page found in the debug-menu roots, null without one.
    static cHudDmParam* find();

    // One frame: the Ctrl pick, a pending rebuild, the cursor row's edit and the widget's
    // per-frame step. The step and decide bit are those set for the frame (setInput); the page
    // takes them from the pad and keys when the tree drives it.
    void execute() override;
    // Prints the selected widget's rows, the cursor row in the cursor colour.
    void draw();
    void setInput(int32_t step, bool decide) {
        mStep = step;
        mbDecide = decide;
    }
    int32_t getStep() const { return mStep; }
    bool isDecide() const { return mbDecide; }

    // Selects the widget (null clears) and builds its rows; the cursor goes to the first row.
    void select(tHudBase* widget);
    // The selected widget while it lives.
    tHudBase* getSelected() const;
    uint32_t getSelectedId() const { return mSelectedId; }
    // The debug menus are on, this page's tree is open and the widget is the selected one:
    // when widgets draw their editor marks.
    static bool isShownFor(const tHudBase* widget);
    // The rows are rebuilt at the next execute, the cursor kept on the same row id.
    void requestRebuild() { mbRebuild = true; }
    void rebuild();

    // A row of the widget's: its id, its value, a section header printed above it.
    cDebugMenuItem& addRow(uint32_t id, int32_t value = 0, const char* header = nullptr);
    // The row's index on the page, or -1.
    int32_t findRow(uint32_t id, int32_t value = 0) const;
    // Puts the cursor on the row; false when the page has no such row.
    bool moveCursorTo(uint32_t id, int32_t value = 0);
    // The cursor row's id, 0 without one.
    uint32_t getCursorId() const;

    // The widget under the cursor (the mouse's when null) over every widget of every group,
    // mouse target or not; null when none.
    static tHudBase* pick(const Vec2* cursor = nullptr);
    // Writes the selected widget's group (to its layout path when path is null).
    bool saveGroup(const char* path = nullptr);
    // Outlines the widget's quad in the colour, alpha replaced by the blink.
    void outline(const tHudBase* widget, uint32_t color, bool invertBlink) const;

    // The editor's parent candidate (a widget id, 0 for none), shared by the widget's rows.
    uint32_t mParentCandidate = 0;
    // 0..1, stepped every frame; the parent row's outlines blink with it.
    float mBlink = 0.0f;
    // The pick needs Ctrl held and the left button pressed this frame.
    bool mbPickEnabled = true;

private:
    uint32_t mSelectedId = 0;
    bool mbDecide = false;
    bool mbRebuild = false;
};

// The text of a CSV code for the text rows: empty for an empty code or a missing file; the
// CSV table is loaded from the data root first when nothing has registered it.
std::string getDebugCsvText(const std::string& path, const std::string& code);

}  // namespace Vx
