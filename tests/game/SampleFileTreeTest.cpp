// The file tree over the running sample world: a development run in the village, Alt+F opens
// the file manager's tree, whose page lists the loaded files and their total size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "SampleWorldFixture.h"
#include "debug/cDebugMenuItem.h"
#include "debug/cDebugMenuRoot.h"
#include "device/Window.h"
#include "file/cFileDm.h"
#include "file/sFile.h"
#include "framework/input/InputTestSupport.h"
#include "input/sKeyboard.h"
#include "system/APP_SETUP_T.h"
#include "YohaTestPaths.h"

#if defined(YOHA_DATA_PATH) && defined(YOHA_SAMPLE_DATA)

namespace {

class SampleFileTreeGpu : public yoha::test::SampleWorldFixture {
protected:
    void TearDown() override {
        Vx::debug_print::setCapture({});
        Vx::gAppSetup.mbDevelop = false;
        SampleWorldFixture::TearDown();
    }
};

TEST_F(SampleFileTreeGpu, AltFListsTheLoadedFilesWithTheirTotalSize) {
    ASSERT_TRUE(start(false, kSmallConfig, true));
    ASSERT_TRUE(runUntil(inVillage, 3000, kEnter)) << "Enter on the title did not reach the village";
    for (int i = 0; i < 30; ++i) frame();
    Vx::sFile* files = Vx::sFile::get();
    ASSERT_NE(files, nullptr);
    Vx::cDebugMenuRoot* tree = files->getDebugMenu();
    ASSERT_NE(tree, nullptr) << "a development run makes the file tree";
    EXPECT_FALSE(tree->isActive());

    // Alt held and 'f' typed.
    {
        yoha::test::input::FedKeys keys;
        keys.mVirtualKeys = {18};
        keys.mCharacters = {'f'};
        Vx::sKeyboard* keyboard = Vx::sKeyboard::get();
        keyboard->handleMessage(Zarnik::WINDOW_MESSAGE_KEYDOWN, 18, 0);
        keyboard->handleMessage(Zarnik::WINDOW_MESSAGE_CHAR, 'f', 0);
        frame();
    }
    ASSERT_TRUE(tree->isActive()) << "Alt+F opens the file tree";
    auto* page = dynamic_cast<Vx::cFileDm*>(tree->getTopPage());
    ASSERT_NE(page, nullptr);

    std::vector<std::pair<uint32_t, std::string>> printed;
    Vx::debug_print::setCapture([&](uint32_t color, const char* text) { printed.emplace_back(color, text); });
    frame();
    Vx::debug_print::setCapture({});

    int count = 0;
    uint64_t total = 0;
    std::vector<std::string> paths;
    files->forEachEntry([&](const Vx::cFileContents& entry) {
        ++count;
        total += entry.getSize();
        paths.push_back(entry.getPath().getFullPath());
    });
    ASSERT_GT(count, 0) << "the village has loaded its files";
    EXPECT_EQ(page->mTitle, "File Info (Count:" + std::to_string(count) + ")");

    // Every listed file (at most a page of them) stands in a line of its own.
    size_t listed = 0;
    for (size_t i = 0; i < paths.size() && i < static_cast<size_t>(Vx::cFileDm::kRows); ++i) {
        char shown[160];
        Vx::cFileDm::formatPath(paths[i].c_str(), shown, sizeof(shown));
        for (const auto& [color, text] : printed) {
            if (text.find(shown) != std::string::npos) {
                ++listed;
                break;
            }
        }
    }
    EXPECT_EQ(listed, std::min(paths.size(), static_cast<size_t>(Vx::cFileDm::kRows)));

    // The green line under the list is the total size in kilobytes.
    char expected[64];
    std::snprintf(expected, sizeof(expected), "%8.1f\n", static_cast<double>(total) / 1024.0);
    std::string totalLine;
    for (const auto& [color, text] : printed) {
        if (color == 0xFF00FF00u) totalLine = text;
    }
    ASSERT_FALSE(totalLine.empty());
    EXPECT_NE(totalLine.find(expected), std::string::npos) << totalLine << " vs " << expected;
}

}  // namespace

#endif
