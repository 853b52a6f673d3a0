#pragma once
#include <cstdint>
#include <vector>

#include "debug/cDebugMenuRoot.h"
#include "system/Singleton.h"

namespace Vx {

// The debug-menu manager: every tree of pages, in draw and update order, and the decision
// which tree has the input. Trees register themselves when they are made (they wait in the
// pending list until the next step) and leave when they go; their makers own them.
// Everything here runs on the main thread.
class sDebugMenu : public GlobalInstance<sDebugMenu> {
public:
    sDebugMenu() = default;
    virtual ~sDebugMenu();
    sDebugMenu(const sDebugMenu&) = delete;
    sDebugMenu& operator=(const sDebugMenu&) = delete;

    // The per-frame step, in the input stage after the keyboard, mouse and pads: the pending
    // trees join the list, the current tree falls back to the first open tree with pages,
    // and every tree takes its step.
    void update();
    // In the draw stage: each open tree's top page draws its panel, then the pad and mouse
    // information panels. Ctrl+F12 held hides everything for the frame.
    void draw();
    // The current tree's top page is open and its cursor line takes keys of its own.
    bool isItemEditing() const;

    cDebugMenuRoot* getCurrentTree() const { return mpCurrentTree; }
    void setCurrentTree(cDebugMenuRoot* tree) { mpCurrentTree = tree; }
    cDebugMenuRoot* getDraggedTree() const { return mpDraggedTree; }
    void setDraggedTree(cDebugMenuRoot* tree) { mpDraggedTree = tree; }
    bool isFocusReleased() const { return mFocusReleased != 0; }
    void setFocusReleased(bool released) { mFocusReleased = released ? 1 : 0; }

    // Called by the tree's constructor and destructor. Leaving also clears the current and
    // dragged pointers when they name the tree.
    void registerTree(cDebugMenuRoot* tree);
    void unregisterTree(cDebugMenuRoot* tree);
    // Puts a tree in the list at once instead of at the next step (no duplicate).
    void addRoot(cDebugMenuRoot* root);
    // The same as the tree's leaving.
    void removeRoot(cDebugMenuRoot* root) { unregisterTree(root); }
    const std::vector<cDebugMenuRoot*>& getRoots() const { return mTrees; }
    const std::vector<cDebugMenuRoot*>& getPendingRoots() const { return mPending; }
    // The first page of that class in the trees' stacks (listed trees, then pending), or null.
    cDebugMenu* findPage(uint32_t typeId) const;
    // The same search on the manager, null without one.
    static cDebugMenu* findPageNow(uint32_t typeId) {
        const sDebugMenu* menu = get();
        return menu ? menu->findPage(typeId) : nullptr;
    }

    // A tree is current and the developer has not handed the focus back to the game.
    bool isInputTaken() const { return mpCurrentTree != nullptr && mFocusReleased == 0; }
    // The same question asked by code that may run without a manager.
    static bool isInputTakenNow() {
        const sDebugMenu* menu = get();
        return menu != nullptr && menu->isInputTaken();
    }

    // The 2D screen the panels are laid out in: H is the renderer's virtual height (720),
    // W = trunc(H * 1.7777778).
    static int32_t screenHeight();
    static int32_t screenWidth();
    // Render pixels per screen unit: the render height (the screen height when none is set)
    // over H.
    static float pixelScale();

    // The information panels: the pad devices' states (developer switch on) and the mouse's.
    uint8_t mbPadInfoDisp = 0;
    uint8_t mbMouseInfoDisp = 0;

private:
    void drawPadInfo();
    void drawMouseInfo();

    uint8_t mFocusReleased = 0;
    cDebugMenuRoot* mpCurrentTree = nullptr;
    cDebugMenuRoot* mpDraggedTree = nullptr;
    std::vector<cDebugMenuRoot*> mTrees;
    std::vector<cDebugMenuRoot*> mPending;
};

}  // namespace Vx
