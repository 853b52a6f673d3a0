#pragma once
// HUD scripts on a small group of list 1 holding a menu, a texture and a text widget, whose
// handles the scripts find in shared registers r40, r41 and r42. A script runs its one thread
// once and stops on its last instruction ("end: 58.99"), so a script that read exactly its
// words stands there afterwards.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "hud/HudScriptArgs.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace yoha::test {

inline uint64_t handleOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

class HudCommandFixture : public GameHudFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }

    void SetUp() override {
        GameHudFixture::SetUp();
        scriptTrace().clear();
        mGroup = mFrameworkHud->createGroup(1).get();
        mMenu = dynamic_cast<Vx::tHudMenu*>(make("Menu"));
        ASSERT_NE(mMenu, nullptr);
        mMenu->setup();
        mMenu->mWidth = 400.0f;
        mTexture = make("Texture");
        mFontWidget = dynamic_cast<Vx::tHudFont*>(make("Font"));
        ASSERT_NE(mTexture, nullptr);
        ASSERT_NE(mFontWidget, nullptr);
    }
    void TearDown() override {
        mScripts.clear();
        GameHudFixture::TearDown();
    }

    Vx::tHudBase* make(const char* kind) {
        return Vx::cHudCreatorGroup(Vx::hashString(kind), mGroup, 7).create();
    }

    // Assembles the body behind a one-thread header, hands the three widgets over and runs it.
    tScriptCmdHud& run(const std::string& body) {
        const auto result = yoha::tools::assembleVxs(".script 1 16 16\n" + body + "\nend: 58.99\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        mLabels = result.mLabels;
        mScripts.push_back(std::make_unique<tScriptCmdHud>(result.mImage, "Hud.vxs", 1, nullptr));
        tScriptCmdHud& script = *mScripts.back();
        uint64_t* shared = script.getRecord(0);
        shared[40 - Vx::tScript::kSharedRegisterBase] = hudScript::handOut(mMenu);
        shared[41 - Vx::tScript::kSharedRegisterBase] = hudScript::handOut(mTexture);
        shared[42 - Vx::tScript::kSharedRegisterBase] = hudScript::handOut(mFontWidget);
        script.setFixedDelta(1.0f);
        script.updateA();
        return script;
    }
    static uint64_t reg(tScriptCmdHud& script, uint32_t n) { return script.getThreadRecord(1)[n]; }
    static double real(tScriptCmdHud& script, uint32_t n) { return std::bit_cast<double>(reg(script, n)); }
    // Where the thread stands.
    static uint64_t resume(tScriptCmdHud& script) { return reg(script, Vx::tScript::REG_RESUME); }
    uint64_t at(tScriptCmdHud& script, const std::string& label) const {
        return handleOf(script.getImage() + mLabels.at(label));
    }
    bool stoppedAtEnd(tScriptCmdHud& script) const { return resume(script) == at(script, "end"); }

    Vx::cHudGroup* mGroup = nullptr;
    Vx::tHudMenu* mMenu = nullptr;
    Vx::tHudBase* mTexture = nullptr;
    Vx::tHudFont* mFontWidget = nullptr;
    std::map<std::string, uint32_t> mLabels;
    std::vector<std::unique_ptr<tScriptCmdHud>> mScripts;
};

}  // namespace yoha::test
