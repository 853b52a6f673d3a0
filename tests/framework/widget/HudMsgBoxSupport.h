#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../audio/AudioTestSupport.h"
#include "../file/FileTestSupport.h"
#include "FontTestSupport.h"
#include "debug/sDebugMenu.h"
#include "file/cResourceJson.h"
#include "graphics/sTexture.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {

// The game's inline code of the decide button: one glyph cell.
inline void decideButtonHook(Vx::sFont::EXCODE_T& result, const char* text) {
    if (std::strncmp(text, "~DecideButton~", 14) == 0) result.mSize = Vx::Vec2(1.0f, 1.0f);
}

// A HUD for boxes, choices and scroll texts: the sample font with an inline-code hook, a
// window preset with a frame of 12, margins of 6 x 8 and a 30-unit title bar, sound preset 0
// on the audio engine's null output (its pool the default pool), injected pad masks, a
// mouse, a debug-menu manager and the text language (English unless a test sets it).
class HudMsgBoxFixture : public FileFixture {
protected:
    static constexpr float kOut = 12.0f;
    static constexpr float kMarginX = 6.0f;
    static constexpr float kMarginY = 8.0f;
    static constexpr float kTitleBar = 30.0f;
    static constexpr float kTitleOffset = 4.0f;

    HudMsgBoxFixture() : FileFixture(1) {}
    void SetUp() override {
        // The audio rig entered a folder of its own: the logger and the data root live in
        // the file fixture's.
        std::filesystem::current_path(mDir.path());
        FileFixture::SetUp();
        mConfig = std::make_unique<Vx::sConfig>();
        mConfig->mLanguage = 1;
        mFonts = std::make_unique<Vx::sFont>();
        mSample = std::make_unique<SampleFont>(*mFonts);
        mFonts->setExCodeHook(&decideButtonHook);
        mRig.audio->setDefaultPool(&mRig.pool);
        auto sound = std::make_unique<Vx::cHudPresetSound>();
        sound->mCursor = mCursorSound = mRig.addSound(1, 48000);
        sound->mDecide = mDecideSound = mRig.addSound(1, 48000);
        sound->mCancel = mCancelSound = mRig.addSound(1, 48000);
        mOwnSound = mRig.addSound(1, 48000);
        mHud->mPresets.push_back(std::move(sound));
        auto window = std::make_unique<Vx::cHudPresetWindow>();
        window->mFrameCornerSize = 0.0f;
        window->mFrameOutSize = kOut;
        window->mFrameMargin = Vx::Vec2(kMarginX, kMarginY);
        window->mTitleBgHeight = kTitleBar;
        window->mTitleTextOffset = kTitleOffset;
        window->mTitleTextScale = 1.0f;
        window->mFontColor = Vx::Color(0xFF112233u);
        window->mFontOutlineColor = Vx::Color(0xFF445566u);
        mHud->mPresets.push_back(std::move(window));
    }
    void TearDown() override {
        mHud.reset();
        mSample.reset();
        mFonts.reset();
        mConfig.reset();
        FileFixture::TearDown();
    }

    template <class T>
    T* make(const char* className) {
        auto* widget =
            dynamic_cast<T*>(Vx::cHudCreatorGroup(Vx::hashString(className), mHud->findGroup(0), 7).create());
        EXPECT_NE(widget, nullptr) << className;
        return widget;
    }

    // Sets this frame's masks (repeat, pressed) and forgets earlier plays, so the engine
    // plays a sound again within three of its updates.
    void press(uint32_t repeat, uint32_t pressed) {
        Vx::cPadButton& merged = mPad->getMerged();
        merged.mData = repeat | pressed;
        merged.mTrigger = pressed;
        merged.mRelease = 0;
        merged.mRepeat = repeat;
        mRig.audio->getHistory().mEntries = {};
        mPlayedBefore = mRig.audio->getChannels().size();
    }
    // The sound ids played since the last press, in order.
    std::vector<uint16_t> played() const {
        std::vector<uint16_t> ids;
        const auto& channels = mRig.audio->getChannels();
        for (size_t i = mPlayedBefore; i < channels.size(); ++i) ids.push_back(channels[i]->getSoundId());
        return ids;
    }

    static picojson::object parse(const std::string& text) {
        const Vx::cResourceJson json(nullptr, text.data(), text.size());
        return json.getRoot().get<picojson::object>();
    }

    AudioRig mRig;
    uint16_t mCursorSound = 0;
    uint16_t mDecideSound = 0;
    uint16_t mCancelSound = 0;
    uint16_t mOwnSound = 0;
    size_t mPlayedBefore = 0;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sFont> mFonts;
    std::unique_ptr<SampleFont> mSample;
    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::unique_ptr<Vx::sHud> mHud = std::make_unique<Vx::sHud>();
    std::unique_ptr<Vx::sPad> mPad = std::make_unique<Vx::sPad>();
    std::unique_ptr<Vx::sMouseWindows> mMouse = std::make_unique<Vx::sMouseWindows>();
    std::unique_ptr<Vx::sDebugMenu> mDebugMenu = std::make_unique<Vx::sDebugMenu>();
};

}  // namespace yoha::test
