/*
 * Runs the debug trees for a frame: the step admits waiting trees, settles which one has the input
 * and steps them, and drawing then shows the open ones and the information panels. The manager
 * holds plain pointers, so a tree must unregister before it dies. Since a step can remove trees,
 * the walk checks its position after every call. Panel positions are computed in virtual screen
 * units rather than render pixels.
 */
#include "debug/sDebugMenu.h"

#include <algorithm>

#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "input/iPadObject.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"

namespace Vx {

namespace {

constexpr uint32_t kInfoPanel = 0x800000A0;
constexpr int16_t kInfoTextPriority = 128;
constexpr uint32_t kInfoPanelPriority = 129;

bool contains(const std::vector<cDebugMenuRoot*>& list, const cDebugMenuRoot* tree) {
    return std::find(list.begin(), list.end(), tree) != list.end();
}

// Accepts null, which lets the step pass the current tree without checking it first.
bool hasOpenPage(const cDebugMenuRoot* tree) {
    return tree != nullptr && tree->isActive() && tree->hasPage();
}

}  // namespace

sDebugMenu::~sDebugMenu() = default;

// Never returns zero or less, which pixelScale relies on when it divides by this height.
int32_t sDebugMenu::screenHeight() {
    const sGraphics* graphics = sGraphics::get();
    const int32_t height = graphics ? graphics->getVirtualHeight() : 720;
    return height > 0 ? height : 720;
}

// A height of 720 gives 1280; the fraction is dropped.
int32_t sDebugMenu::screenWidth() {
    return static_cast<int32_t>(static_cast<float>(screenHeight()) * 1.7777778f);
}

// A render height of 1080 over a screen height of 720 gives 1.5. With no render height set the
// scale is 1.
float sDebugMenu::pixelScale() {
    const sGraphics* graphics = sGraphics::get();
    const int32_t height = screenHeight();
    const int32_t render = graphics ? graphics->getRenderHeight() : 0;
    return static_cast<float>(render > 0 ? render : height) / static_cast<float>(height);
}

// New trees go to the pending list, so one made during another tree's step does not change the
// list being walked. Null and trees already known are ignored.
void sDebugMenu::registerTree(cDebugMenuRoot* tree) {
    if (tree && !contains(mPending, tree) && !contains(mTrees, tree)) mPending.push_back(tree);
}

void sDebugMenu::unregisterTree(cDebugMenuRoot* tree) {
    mTrees.erase(std::remove(mTrees.begin(), mTrees.end(), tree), mTrees.end());
    mPending.erase(std::remove(mPending.begin(), mPending.end(), tree), mPending.end());
    // No step or draw may reach a tree that is gone.
    if (mpCurrentTree == tree) mpCurrentTree = nullptr;
    if (mpDraggedTree == tree) mpDraggedTree = nullptr;
}

// The tree leaves the pending list first; otherwise the next step would append it a second time.
void sDebugMenu::addRoot(cDebugMenuRoot* root) {
    if (!root) return;
    mPending.erase(std::remove(mPending.begin(), mPending.end(), root), mPending.end());
    if (!contains(mTrees, root)) mTrees.push_back(root);
}

cDebugMenu* sDebugMenu::findPage(uint32_t typeId) const {
    for (const auto* list : {&mTrees, &mPending}) {
        for (const cDebugMenuRoot* tree : *list) {
            if (cDebugMenu* page = tree->findPage(typeId)) return page;
        }
    }
    return nullptr;
}

bool sDebugMenu::isItemEditing() const {
    if (!mpCurrentTree) return false;
    cDebugMenu* top = mpCurrentTree->getTopPage();
    if (!top || top->isClosed()) return false;
    const cDebugMenuItem* item = top->getCursorItem();
    return item != nullptr && item->mEditing != 0;
}

void sDebugMenu::update() {
    // Pending trees join before the input choice below, so a tree made since the last step can
    // become current at once.
    mTrees.insert(mTrees.end(), mPending.begin(), mPending.end());
    mPending.clear();

    // The current tree keeps the input as long as it is active and has a page. After that the
    // first open tree in list order takes over, and with none open the pointer stays null, so the
    // input counts as free.
    if (!hasOpenPage(mpCurrentTree)) {
        mpCurrentTree = nullptr;
        for (cDebugMenuRoot* tree : mTrees) {
            if (hasOpenPage(tree)) {
                mpCurrentTree = tree;
                break;
            }
        }
    }
    // A drag holds for one step only, unless it is set again during the updates below.
    mpDraggedTree = nullptr;

    // A tree's step may delete another tree (a page closing its owner): walk by index and
    // step only trees still listed.
    for (size_t i = 0; i < mTrees.size(); ++i) {
        cDebugMenuRoot* tree = mTrees[i];
        tree->update();
        // From here the pointer is only compared, never followed, as the tree may have been
        // deleted by its own step. With A, B, C listed, B's step removing A leaves B at 0, so the
        // walk goes on with C at 1. If B removes itself, i drops to 0 and the increment again
        // lands on C. The size check covers the last tree removing itself.
        if (i < mTrees.size() && mTrees[i] == tree) continue;
        // Trees left during the step: carry on after this tree, or at the same place when it went
        // itself (unsigned wrap-around brings 0 - 1 back to 0 at the loop's increment).
        const auto at = std::find(mTrees.begin(), mTrees.end(), tree);
        i = at != mTrees.end() ? static_cast<size_t>(at - mTrees.begin()) : i - 1;
    }
}

void sDebugMenu::draw() {
    if (sKeyboard::heldNow(sKeyboard::KEY_CTRL) && sKeyboard::heldNow(sKeyboard::KEY_F1 + 11)) return;

    for (size_t i = 0; i < mTrees.size(); ++i) {
        cDebugMenuRoot* tree = mTrees[i];
        if (!hasOpenPage(tree)) continue;
        cDebugMenu* top = tree->getTopPage();
        if (!top->isClosed()) {
            // The index is the place in the whole list, counting trees that are not open.
            tree->mDrawIndex = static_cast<uint16_t>(i);
            top->drawPanel();
        }
        // Runs for the whole page stack, covered pages included, and even when the top page is
        // closed and draws no panel.
        for (size_t k = 0; k < tree->getPages().size(); ++k) tree->getPages()[k]->drawAlways();
    }
    drawPadInfo();
    drawMouseInfo();
}

void sDebugMenu::drawPadInfo() {
    sPad* pad = sPad::get();
    sPrint* print = sPrint::get();
    if (!gAppSetup.mbDevelop || !pad || !mbPadInfoDisp || !print) return;
    const auto width = static_cast<float>(screenWidth());
    sPrim* prims = sPrim::get();
    // The override and the pushed position are shared printer state, so both must be undone before
    // leaving, or later text would inherit them.
    print->mPriorityOverride = kInfoTextPriority;
    print->pushLocate(width - 336.0f, 16.0f);
    auto& pads = pad->getPads();
    for (size_t j = 0; j < pads.size(); ++j) {
        // The text comes before its background because only printing tells how many lines the
        // device used. Three lines give a block 56 units high.
        const int32_t lines = pads[j]->debugPrint();
        const float block = static_cast<float>(16 * lines + 8);
        if (prims) {
            prims->addPrim2Rect(width - 340.0f, 12.0f + static_cast<float>(j) * block, 320.0f, block, kInfoPanel,
                                kInfoPanelPriority);
        }
    }
    print->popLocate();
    print->mPriorityOverride = -1;
}

// The panel height of 88 fits the five lines below at 16 units each plus 8 of margin, so an added
// line needs a taller panel.
void sDebugMenu::drawMouseInfo() {
    const sMouseWindows* mouse = sMouseWindows::get();
    sPrint* print = sPrint::get();
    if (!mouse || !mbMouseInfoDisp || !print) return;
    const auto width = static_cast<float>(screenWidth());
    if (sPrim* prims = sPrim::get()) {
        prims->addPrim2Rect(width - 228.0f, 12.0f, 192.0f, 88.0f, kInfoPanel, kInfoPanelPriority);
    }
    print->mPriorityOverride = kInfoTextPriority;
    print->pushLocate(width - 224.0f, 16.0f);
    debug_print::text(cDebugMenuItem::kDefaultColor, "[MOUSE]\n");
    debug_print::format(cDebugMenuItem::kDefaultColor, "Flag       : 0x%08x\n", mouse->mFrameFlags);
    debug_print::format(cDebugMenuItem::kDefaultColor, "Position   : %4.0f, %4.0f\n",
                        static_cast<double>(mouse->mPosition.x), static_cast<double>(mouse->mPosition.y));
    debug_print::format(cDebugMenuItem::kDefaultColor, "Move       : %4.0f, %4.0f\n",
                        static_cast<double>(mouse->mMovement.x), static_cast<double>(mouse->mMovement.y));
    debug_print::format(cDebugMenuItem::kDefaultColor, "AngleSpeed : %f\n", static_cast<double>(mouse->mAngularSpeed));
    print->popLocate();
    print->mPriorityOverride = -1;
}

}  // namespace Vx
