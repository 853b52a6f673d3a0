#include "debug/cDebugMenuRoot.h"

#include <algorithm>

#include "debug/sDebugMenu.h"
#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "input/sMouseWindows.h"

namespace Vx {

cDebugMenuRoot::cDebugMenuRoot() {
    if (sDebugMenu* menu = sDebugMenu::get()) menu->registerTree(this);
}

cDebugMenuRoot::~cDebugMenuRoot() {
    closePages();
    if (sDebugMenu* menu = sDebugMenu::get()) menu->unregisterTree(this);
}

void cDebugMenuRoot::closePages() {
    // Pages are deleted top first; a page's destructor may still look at the stack.
    while (!mPages.empty()) mPages.pop_back();
}

cDebugMenu& cDebugMenuRoot::addMenu(std::unique_ptr<cDebugMenu> page) {
    cDebugMenu& added = addPage(std::move(page));
    if (sDebugMenu* menu = sDebugMenu::get()) menu->setCurrentTree(this);
    return added;
}

void cDebugMenuRoot::setActive(bool open) {
    mbActive = open ? 1 : 0;
    for (size_t i = 0; i < mPages.size(); ++i) mPages[i]->setActive(open);
    if (mbActive == 0) return;
    if (sDebugMenu* menu = sDebugMenu::get()) {
        menu->setFocusReleased(false);
        menu->setCurrentTree(this);
    }
}

void cDebugMenuRoot::getPanelPosition(float& x, float& y) const {
    float penX = 0.0f;
    float penY = 0.0f;
    if (const sPrint* print = sPrint::get()) print->getLocate(penX, penY);
    x = mX < 0 ? penX : static_cast<float>(mX);
    y = mY < 0 ? penY : static_cast<float>(mY);
}

void cDebugMenuRoot::update() {
    sDebugMenu* menu = sDebugMenu::get();

    // 1. Closed pages go; the last page of a close-with-last-page tree closes the tree.
    for (size_t i = 0; i < mPages.size();) {
        cDebugMenu* page = mPages[i].get();
        if (!page->isClosed()) {
            ++i;
            continue;
        }
        if (mPages.size() == 1 && mbCloseWithLastPage) {
            page->mbClosed = 0;
            setActive(false);
            ++i;
            continue;
        }
        const uint32_t result = page->mResult;
        mPages.erase(mPages.begin() + static_cast<std::ptrdiff_t>(i));
        if (i > 0) mPages[i - 1]->onChildClosed(result);
    }

    const sMouseWindows* mouse = sMouseWindows::get();
    const uint32_t buttons = mouse ? mouse->mFrameFlags : 0u;
    if (mbActive && !mPages.empty()) {
        cDebugMenu* top = mPages.back().get();
        if (!top->isClosed()) {
            const int32_t width = sDebugMenu::screenWidth();
            const int32_t height = sDebugMenu::screenHeight();
            // 4. Centred while asked.
            if (mbCentreRequest) {
                mX = static_cast<int16_t>(width / 2 - top->getPanelWidth() / 2);
                mY = static_cast<int16_t>(height / 2 - (top->getListHeight() + 24) / 2);
            }
            // 5. A left click on the panel takes the focus; on the title bar it starts a drag.
            if ((buttons & 0x8) != 0 && menu && menu->getDraggedTree() == nullptr) {
                if (top->isMouseOnPanel()) {
                    menu->setFocusReleased(false);
                    menu->setCurrentTree(this);
                    for (size_t i = 0; i < mPages.size(); ++i) mPages[i]->onFocusChange(false);
                }
                if (top->isMouseOnTitle()) {
                    menu->setDraggedTree(this);
                    mbCentreRequest = 0;
                    mbDragging = 1;
                    if (mX < 0 && mY < 0) {
                        float x = 0.0f;
                        float y = 0.0f;
                        getPanelPosition(x, y);
                        mX = static_cast<int16_t>(x);
                        mY = static_cast<int16_t>(y);
                    }
                }
            }
            // 6. The drag follows the mouse, kept on the screen.
            if (mbDragging) {
                const float scale = sDebugMenu::pixelScale();
                const Vec2 move = mouse ? mouse->mMovement : Vec2{};
                mX = static_cast<int16_t>(std::clamp(mX + static_cast<int32_t>(move.x / scale), 1, width - 16));
                mY = static_cast<int16_t>(std::clamp(mY + static_cast<int32_t>(move.y / scale), 1, height - 16));
                if (sCamera* cameras = sCamera::get()) cameras->mLockBits |= sCamera::LOCK_ALL;
            }
            // 7. A right click on the panel hands the focus back to the game.
            if ((buttons & 0x10) != 0 && top->isMouseOnPanel() && menu) {
                menu->setFocusReleased(true);
                for (size_t i = 0; i < mPages.size(); ++i) mPages[i]->onFocusChange(true);
            }
        }
        // 8. The top page steps; every page gets its always-step.
        if (!top->isClosed()) top->update();
        for (size_t i = 0; i < mPages.size(); ++i) mPages[i]->updateAlways();
    }
    // 9. The drag ends with the left button.
    if (mbDragging && (buttons & sMouse::FLAG_LEFT) == 0) mbDragging = 0;
}

}  // namespace Vx
