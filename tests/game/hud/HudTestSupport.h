#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/file/FileTestSupport.h"
#include "framework/script/ScriptTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "hud/sHud.h"
#include "system/sTask.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {

// The file manager with the framework's HUD and font managers, a task scheduler, the game
// HUD on top and the game's command table (with the probe group 63).
class GameHudFixture : public FileFixture {
protected:
    explicit GameHudFixture(uint32_t jobThreads = 1) : FileFixture(1), mJobThreads(jobThreads) {}

    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        FileFixture::SetUp();
        scriptTrace().clear();
        mTasks = std::make_unique<Vx::sTask>(mJobThreads);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
    }
    void TearDown() override {
        mHud.reset();
        mFont.reset();
        // The groups kill their widgets while the scheduler still holds them.
        mFrameworkHud.reset();
        mTasks.reset();
        FileFixture::TearDown();
    }

    // Writes the assembled script and reads it, as the common resources leave scripts.
    void loadScript(const std::string& path, const std::string& text) {
        const std::vector<uint8_t> image = assembleScript(text);
        writeData(path, std::string(image.begin(), image.end()));
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
    // The object list naming the scripts, then the game HUD's set-up.
    void setUpScripts(const std::vector<std::string>& paths) {
        std::string list = "{\"HudScript\":[";
        for (size_t i = 0; i < paths.size(); ++i) list += (i ? ",\"" : "\"") + paths[i] + "\"";
        writeData(::sHud::kObjectListPath, list + "]}");
        mHud->setup();
    }

    uint32_t mJobThreads;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

// A script that stays alive: a HUD menu command it does not know ends each frame's run on
// the same instruction.
inline constexpr const char* kIdleScript = ".script 1 0 4\n 60.0\n";

}  // namespace yoha::test
