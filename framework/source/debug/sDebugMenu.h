#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "debug/cDebugMenuRoot.h"
#include "system/Singleton.h"

namespace Vx {

// The debug-menu manager. So far: the roots handed to it, the current tree and the
// focus-released switch, which together decide whether the menus have the input.
class sDebugMenu : public GlobalInstance<sDebugMenu> {
public:
    sDebugMenu() = default;
    virtual ~sDebugMenu() = default;
    sDebugMenu(const sDebugMenu&) = delete;
    sDebugMenu& operator=(const sDebugMenu&) = delete;

    // Once a frame before the HUD update: the input-capture flag is cleared. Choosing the
    // current tree and updating the trees come with the menu pages.
    void updateTrees() { mbInputCaptured = false; }
    // Once a frame after the update block: the menus' draw and input step.
    virtual void update() {}
    // Set while a menu took this frame's input.
    bool isInputCaptured() const { return mbInputCaptured; }
    void setInputCaptured(bool captured) { mbInputCaptured = captured; }

    cDebugMenuRoot* getCurrentTree() const { return mpCurrentTree; }
    void setCurrentTree(cDebugMenuRoot* tree) { mpCurrentTree = tree; }
    bool isFocusReleased() const { return mFocusReleased != 0; }
    void setFocusReleased(bool released) { mFocusReleased = released ? 1 : 0; }

    // The roots are owned by whoever made them (the HUD manager makes its own), which
    // takes its root out again before deleting it.
    void addRoot(cDebugMenuRoot* root) {
        if (root && std::find(mRoots.begin(), mRoots.end(), root) == mRoots.end()) mRoots.push_back(root);
    }
    void removeRoot(cDebugMenuRoot* root) {
        mRoots.erase(std::remove(mRoots.begin(), mRoots.end(), root), mRoots.end());
        if (mpCurrentTree == root) mpCurrentTree = nullptr;
    }
    const std::vector<cDebugMenuRoot*>& getRoots() const { return mRoots; }
    // The first page of that class in the roots' page lists, or null.
    cDebugMenu* findPage(uint32_t typeId) const {
        for (cDebugMenuRoot* root : mRoots) {
            if (cDebugMenu* page = root->findPage(typeId)) return page;
        }
        return nullptr;
    }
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

private:
    uint8_t mFocusReleased = 0;
    bool mbInputCaptured = false;
    cDebugMenuRoot* mpCurrentTree = nullptr;
    std::vector<cDebugMenuRoot*> mRoots;
};

}  // namespace Vx
