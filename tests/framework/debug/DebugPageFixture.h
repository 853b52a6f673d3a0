#pragma once
// The managers a debug page reads (input, timer, print, primitives, cameras, the menu
// manager, the renderer with its lights, fog and shadows, the configuration), with the pad
// words set by the test and the debug print recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "framework/input/InputTestSupport.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/sConfig.h"

namespace yoha::test {

class DebugPageFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kUp = Vx::cDebugMenu::kPadUp;
    static constexpr uint32_t kDown = Vx::cDebugMenu::kPadDown;
    static constexpr uint32_t kLeft = Vx::cDebugMenu::kPadLeft;
    static constexpr uint32_t kRight = Vx::cDebugMenu::kPadRight;
    static constexpr uint32_t kOk = Vx::cPadButton::kOk;
    static constexpr uint32_t kCancel = Vx::cPadButton::kCancel;

    void TearDown() override { setInput(0); }

    // This frame's pad words.
    void setInput(uint32_t held, uint32_t pressed = 0, uint32_t repeat = 0) {
        Vx::cPadButton& merged = mPad.getMerged();
        merged.mData = held;
        merged.mTrigger = pressed;
        merged.mRepeat = repeat;
    }
    // A manager step with the pad words given, then the words cleared.
    void step(uint32_t held = 0, uint32_t pressed = 0, uint32_t repeat = 0) {
        setInput(held, pressed, repeat);
        mMenu.update();
        setInput(0);
    }
    // The key's state this frame (pressed: it went down now).
    void key(int32_t code, bool held, bool pressed = false) {
        Vx::cKey& k = mKeyboard.getOrCreateKey(code);
        k.mDown = held ? 1 : 0;
        k.mTrigger = pressed ? 1 : 0;
    }
    // A page's step on one line: cursor there, the step given, execute.
    void stepLine(Vx::cDebugMenu& page, size_t line, int32_t stepValue, uint32_t pressed = 0, uint32_t repeat = 0) {
        page.setCursor(static_cast<int32_t>(line));
        page.mStep = stepValue;
        setInput(0, pressed, repeat);
        page.execute();
        setInput(0);
    }
    // What the page prints for one line.
    std::string lineText(Vx::cDebugMenu& page, size_t line) {
        mPrint.endFrame();
        Vx::cDebugMenuItem* item = page.getItem(line);
        if (!item) return "<no line>";
        page.drawItem(*item, false, 0xFFFFFFFFu);
        std::string out;
        for (const auto& command : mPrint.getCommands()) out += command.mText;
        mPrint.endFrame();
        return out;
    }
    std::vector<int32_t> kinds(const Vx::cDebugMenu& page) const {
        std::vector<int32_t> out;
        for (size_t i = 0; i < page.getItemCount(); ++i) out.push_back(page.getItem(i)->mKind);
        return out;
    }
    std::vector<std::string> headers(const Vx::cDebugMenu& page) const {
        std::vector<std::string> out;
        for (size_t i = 0; i < page.getItemCount(); ++i) out.push_back(page.getItem(i)->mHeader);
        return out;
    }
    template <class T>
    std::vector<const T*> prims() const {
        std::vector<const T*> out;
        for (const auto& queued : mPrims.getQueued()) {
            if (const auto* prim = dynamic_cast<const T*>(queued.mpPrim)) out.push_back(prim);
        }
        return out;
    }
    // A tree holding the page, current and open.
    template <class T, class... Args>
    T& push(Args&&... args) {
        auto page = std::make_unique<T>(&mTree, std::forward<Args>(args)...);
        return static_cast<T&>(mTree.addMenu(std::move(page)));
    }

    input::FixedTimer mTime;
    Vx::sConfig mConfig;
    Vx::sKeyboard mKeyboard;
    Vx::sPad mPad;
    Vx::sMouseWindows mMouse;
    Vx::sPrint mPrint;
    Vx::sPrim mPrims;
    Vx::sCamera mCameras{1280, 720};
    Vx::sDebugMenu mMenu;
    Vx::sRenderer mRenderer;
    Vx::sShadow mShadow;
    Vx::sLight mLight;
    Vx::sFog mFog;
    Vx::cDebugMenuRoot mTree;
};

}  // namespace yoha::test
