#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../audio/AudioTestSupport.h"
#include "debug/sDebugMenu.h"
#include "file/cResourceJson.h"
#include "graphics/sTexture.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudMenu.h"

namespace yoha::test {

// A HUD with a menu factory, injected pad masks and wheel flags, and the audio engine on a
// null output whose default pool holds the cursor sound of sound preset 0. Plays counts the
// channels each frame started.
class HudMenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mRig.audio->setDefaultPool(&mRig.pool);
        mCursorSound = mRig.addSound(1, 48000);
        auto sound = std::make_unique<Vx::cHudPresetSound>();
        sound->mCursor = mCursorSound;
        mHud->mPresets.push_back(std::move(sound));
    }
    void TearDown() override {
        mHud.reset();
        mRegistry.reset();
    }

    Vx::tHudMenu* makeMenu(float width = 400.0f) {
        auto* menu = dynamic_cast<Vx::tHudMenu*>(
            Vx::cHudCreatorGroup(Vx::hashString("Menu"), mHud->findGroup(0), 7).create());
        menu->setup();
        menu->mWidth = width;
        return menu;
    }
    // Shown rows without columns, then the slots.
    Vx::tHudMenu* makeListMenu(uint32_t rows, uint8_t slots) {
        Vx::tHudMenu* menu = makeMenu();
        for (uint32_t i = 0; i < rows; ++i) menu->addRow();
        menu->buildSelectList(slots);
        return menu;
    }

    // One menu frame with these masks (repeat, pressed) and mouse flags; returns the sounds
    // it started.
    int frame(Vx::tHudMenu& menu, uint32_t repeat = 0, uint32_t pressed = 0, uint32_t mouse = 0) {
        Vx::cPadButton& merged = mPad->getMerged();
        merged.mData = repeat | pressed;
        merged.mTrigger = pressed;
        merged.mRelease = 0;
        merged.mRepeat = repeat;
        mMouse->mFrameFlags = mouse;
        // The engine drops a repeat of one sound within three of its updates: forget them.
        mRig.audio->getHistory().mEntries = {};
        const size_t before = mRig.audio->getChannels().size();
        menu.updateA();
        return static_cast<int>(mRig.audio->getChannels().size() - before);
    }

    static picojson::object parse(std::string members) {
        while (!members.empty() &&
               (members.back() == '\n' || members.back() == ',' || members.back() == '\t')) {
            members.pop_back();
        }
        const std::string text = "{" + members + "}";
        const Vx::cResourceJson json(nullptr, text.data(), text.size());
        return json.getRoot().get<picojson::object>();
    }

    AudioRig mRig;
    uint16_t mCursorSound = 0;
    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
    std::unique_ptr<Vx::sPad> mPad = std::make_unique<Vx::sPad>();
    std::unique_ptr<Vx::sMouseWindows> mMouse = std::make_unique<Vx::sMouseWindows>();
    std::unique_ptr<Vx::sDebugMenu> mDebugMenu = std::make_unique<Vx::sDebugMenu>();
};

}  // namespace yoha::test
