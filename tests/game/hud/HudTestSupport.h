#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/file/FileTestSupport.h"
#include "hud/sHud.h"
#include "script/tScriptCmd.h"
#include "system/sTask.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {

// A script that stays alive: a HUD group command past the group's table ends each frame's run
// on the same instruction. Made by hand (".script 1 0 4" and "58.99"), as the threading build
// has no assembler.
inline std::vector<uint8_t> idleScriptImage() {
    return {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 58, 99, 0, 0};
}

// The file manager with the framework's HUD and font managers, a task scheduler, the game
// HUD on top and the game's command table.
class GameHudFixture : public FileFixture {
protected:
    explicit GameHudFixture(uint32_t jobThreads = 1) : FileFixture(1), mJobThreads(jobThreads) {}

    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }
    void SetUp() override {
        FileFixture::SetUp();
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

    // Writes the script and reads it, as the common resources leave scripts.
    void loadScript(const std::string& path, const std::vector<uint8_t>& image) {
        writeData(path, std::string(image.begin(), image.end()));
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
    // The object list naming the scripts, then the game HUD's set-up.
    void setUpScripts(const std::vector<std::string>& paths) {
        std::string list = "{\"HudScript\":[";
        for (size_t i = 0; i < paths.size(); ++i) list += (i ? ",\"" : "\"") + paths[i] + "\"";
        writeData(::sHud::kObjectListPath, list + "]}");
        mHud->setup();
        // The font archive is read on a loader; its "not found" line must land before a test marks the log.
        mFile->waitIdle();
    }

    uint32_t mJobThreads;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

}  // namespace yoha::test
