#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "debug/sDebugMenu.h"
#include "file/GameReadCallbacks.h"
#include "framework/input/InputTestSupport.h"
#include "framework/widget/HudTextureSupport.h"
#include "game/file/GameTableSupport.h"
#include "graphics/sTexture.h"
#include "input/iPadInterface.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "state/sSpec.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

namespace yoha::test {

// A pad of a kind and a product id, as the pad layer would list it.
class ScreenPad : public Vx::iPadObject {
public:
    ScreenPad(uint8_t type, const std::string& name, uint32_t productId) : mType(type) {
        setName(name);
        mProductId = productId;
    }
    uint8_t getType() override { return mType; }
    uint8_t mType;
};

class NoScreenPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

class ScreenPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// The game HUD with what its screens read: the text tables, a texture registry, the game's
// configuration, a pad manager whose words and active pad the test sets, the debug menu, a
// timer whose frames last one base frame, the game state and a character manager.
class HudScreenFixture : public GameHudFixture {
protected:
    static constexpr uint32_t kXbox360 = 0x028E045E;

    void SetUp() override {
        GameHudFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        mConfig = std::make_unique<sConfig>();
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoScreenPads>());
        mDebugMenu = std::make_unique<Vx::sDebugMenu>();
        mTimer = std::make_unique<input::FixedTimer>();
        mSpec = std::make_unique<sSpec>();
        mCharacters = std::make_unique<sCharacter>();
    }
    void TearDown() override {
        GameHudFixture::TearDown();
        mCharacters.reset();
        mPlayers.clear();
        mSpec.reset();
        mTimer.reset();
        mDebugMenu.reset();
        mPads.reset();
        mConfig.reset();
        mTextures.clear();
    }

    // Writes a data file and reads it, as the common resources leave the text tables.
    void resident(const std::string& path, const std::string& bytes) {
        writeData(path, bytes);
        ASSERT_GE(mFile->read(Vx::cPath(path.c_str()), sync()), 0) << path;
    }
    // A text table whose every language column holds the same text.
    void residentTexts(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& texts) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& [code, text] : texts) rows.push_back({code, text, text});
        resident(path, csvTable({"Key", "Japanese", "English"}, rows));
    }
    // A small registered texture under the path.
    Vx::cTexture* texture(const std::string& path) {
        mTextures.push_back(HudTexture::solid(path, 2, 2, 0xFFFFFFFFu));
        return mTextures.back()->get();
    }

    // Makes the pad of the kind the active one (255: none).
    void activatePad(uint8_t type, const std::string& name = "Pad", uint32_t productId = kXbox360) {
        mPads->getPads().clear();
        if (type == 255) {
            mPads->setActiveIndex(-1);
            return;
        }
        mPads->getPads().push_back(std::make_unique<ScreenPad>(type, name, productId));
        mPads->setActiveIndex(0);
    }
    // The merged words the handlers read this frame.
    void padWords(uint32_t held, uint32_t repeat = 0) {
        mPads->getMerged().mData = held;
        mPads->getMerged().mRepeat = repeat;
    }

    // The layout's widget of the name and kind (a test failure when it is missing).
    template <class T = Vx::tHudBase>
    static T& widget(Vx::cHudGroup& group, const std::string& name) {
        auto* found = dynamic_cast<T*>(group.findHudByName(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    static bool hidden(const Vx::tHudBase& widget) { return (widget.mHudF & Vx::tHudBase::HUDF_HIDE) != 0; }
    static std::string cellText(const Vx::cHudMenuRowData& row, size_t column) {
        const Vx::tHudFont* font = row.mColumns.at(column)->getFont();
        return font ? font->getText() : std::string("<no font>");
    }
    static uint32_t cellColor(const Vx::cHudMenuRowData& row, size_t column) {
        return row.mColumns.at(column)->getHud()->mColor[0].mCurrent.value;
    }
    // A group of the list loaded from a layout file written at the path.
    Vx::cHudGroup* loadLayout(const std::string& path, const std::string& json, uint32_t list = 1) {
        writeData(path, json);
        return mFrameworkHud->createGroup(list, path.c_str()).get();
    }

    // The player in team 0 with its main life.
    ScreenPlayer& addPlayer() {
        mPlayers.push_back(std::make_unique<ScreenPlayer>());
        ScreenPlayer& player = *mPlayers.back();
        mCharacters->getTeam(0).add(&player);
        return player;
    }

    std::unique_ptr<Vx::sTexture> mRegistry = std::make_unique<Vx::sTexture>();
    std::vector<std::unique_ptr<HudTexture>> mTextures;
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<Vx::sPad> mPads;
    std::unique_ptr<Vx::sDebugMenu> mDebugMenu;
    std::unique_ptr<input::FixedTimer> mTimer;
    std::unique_ptr<sSpec> mSpec;
    std::vector<std::unique_ptr<ScreenPlayer>> mPlayers;
    std::unique_ptr<sCharacter> mCharacters;
};

}  // namespace yoha::test
