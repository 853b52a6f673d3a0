// The whole application on a data folder whose object list names an assembled HUD script: once
// the common resources are in, the game HUD starts it by key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "file/sResource.h"
#include "framework/script/ScriptTestSupport.h"
#include "game/AppFixture.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using HudStartUpGpu = AppFixture;

size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(HudStartUpGpu, AListedScriptIsSpawnedByKeyRunsInListSixAndLeavesTheListWhenItEnds) {
    constexpr const char* kPath = "Script/hud/Hello.vxs";
    // One line, then its only thread ends.
    const std::vector<uint8_t> image = assembleScript(".script 1 0 4\n 0.4 \"hud script line\"\n 0.1\n");
    tools::cArchiveWriter writer;
    writer.add(kPath, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    const std::vector<uint8_t> archive = writer.build();
    mDir.write("dataWin/Script.arc", std::string(archive.begin(), archive.end()));
    mDir.write("dataWin/Resource/ResList_Object.json", R"({"HudScript":["Script/hud/Hello.vxs"]})");

    ASSERT_TRUE(start());
    for (int i = 0; i < 600 && !sResource::isLoaded(); ++i) mApp->frame();
    ASSERT_TRUE(sResource::isLoaded());
    ::sHud* hud = ::sHud::get();
    ASSERT_NE(hud, nullptr);
    const uint32_t key = Vx::hashString(kPath);
    ASSERT_NE(hud->findScriptPath(key), nullptr);

    tScriptCmdHud* script = hud->spawnInternal(key, nullptr, 1, false);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->isSetUp()) << "the script came with the common archives";
    EXPECT_EQ(script->getList(), ::sHud::kScriptTaskList);
    EXPECT_EQ(hud->findScript("Hello.vxs"), script);

    mApp->frame();  // its line and its end
    EXPECT_EQ(hud->getRunningCount(), 1u);
    EXPECT_EQ(script->getState(), Vx::Task::STATE_DYING);
    mApp->frame();  // the housekeeping drops it
    EXPECT_EQ(hud->getRunningCount(), 0u);
    EXPECT_EQ(hud->findScript("Hello.vxs"), nullptr);
    mApp.reset();

    const std::string log = TempDir::read(mDir / "Yoha.log");
    EXPECT_EQ(countOf(log, "sScript[Script/hud/Hello.vxs] : hud script line"), 1u) << log;
}

}  // namespace
}  // namespace yoha::test
