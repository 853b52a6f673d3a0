// The file manager's debug page: counts, filter, paging through the entries and the listing.
#include "file/cFileDm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "file/sFile.h"

namespace yoha::test {
namespace {

// Drives the page without input or screen: stepLine() feeds a step to one line, while fileLine()
// and listing() draw and collect the printed text in mPrinted. Entries are registered by hand, so
// no files are read.
class FileDmTest : public FileFixture {
protected:
    FileDmTest() : FileFixture(1) {}

    void SetUp() override {
        FileFixture::SetUp();
        mMenu = std::make_unique<Vx::sDebugMenu>();
        mFile->createDebugMenu();
        mTree = mFile->getDebugMenu();
        // A fatal failure in SetUp() skips the test body but still runs TearDown(), and it keeps
        // the next line from using a null tree.
        ASSERT_NE(mTree, nullptr);
        // The cast is unchecked: the tree's top page has to be the cFileDm page.
        mPage = static_cast<Vx::cFileDm*>(mTree->getTopPage());
        Vx::debug_print::setCapture([this](uint32_t color, const char* text) { mPrinted.push_back({color, text}); });
    }
    void TearDown() override {
        // The capture writes to mPrinted through this, so it has to be removed before the fixture
        // goes.
        Vx::debug_print::setCapture({});
        mMenu.reset();
        FileFixture::TearDown();
    }
    // Entries registered as loads register them, size in bytes.
    void addEntries(const std::string& folder, int count, uint64_t size = 2048) {
        for (int i = 0; i < count; ++i) {
            // mNext runs on across calls, so paths and ids stay unique: 40 entries and then 3 more
            // become file0 to file39 and file40 to file42.
            const std::string path = folder + "file" + std::to_string(mNext) + ".bin";
            mFile->registerEntry(Vx::cPath(path), 0x1000 + mNext, 1, size);
            ++mNext;
        }
    }
    // The page's step on line `line` with the step given.
    void stepLine(int32_t line, int32_t step) {
        mPage->setCursor(line);
        mPage->mStep = step;
        mPage->execute();
    }
    std::string fileLine() {
        mPrinted.clear();
        mPage->drawItem(*mPage->getItem(Vx::cFileDm::LINE_FILE), false, 0xFFFFFFFFu);
        return mPrinted.empty() ? std::string() : mPrinted[0].second;
    }
    // Returns one string per print call: the heading, a row for each entry shown, then the total.
    std::vector<std::string> listing() {
        mPrinted.clear();
        mPage->draw();
        std::vector<std::string> out;
        for (const auto& [color, text] : mPrinted) out.push_back(text);
        return out;
    }

    std::unique_ptr<Vx::sDebugMenu> mMenu;
    Vx::cDebugMenuRoot* mTree = nullptr;
    Vx::cFileDm* mPage = nullptr;
    std::vector<std::pair<uint32_t, std::string>> mPrinted;
    int mNext = 0;
};

TEST_F(FileDmTest, TheTreeStartsClosedWithItsPageAndClosesWithIt) {
    ASSERT_NE(mPage, nullptr);
    EXPECT_FALSE(mTree->isActive());
    EXPECT_TRUE(mTree->mbCloseWithLastPage);
    EXPECT_EQ(mPage->getItemCount(), 2u);
    // A second call has to keep the same tree, since mTree and mPage point into it.
    mFile->createDebugMenu();
    EXPECT_EQ(mFile->getDebugMenu(), mTree) << "made once";
    mMenu->update();
    EXPECT_EQ(mMenu->getCurrentTree(), nullptr);
    mTree->setActive(true);
    mMenu->update();
    EXPECT_EQ(mMenu->getCurrentTree(), mTree);
}

// The listing shows 32 rows, so the last possible start is 100 - 32 = 68. A step past either end
// goes to the other end instead of keeping the remainder: 66 + 4 = 70 gives 0, not 2, and 0 - 1
// gives 68.
TEST_F(FileDmTest, PagingThroughAHundredEntriesWraps) {
    addEntries("Model/", 100);
    mPage->update();
    EXPECT_EQ(mPage->mTitle, "File Info (Count:100)");
    EXPECT_EQ(fileLine(), "File : 0/68 (100)\n");
    const struct {
        int32_t from, step, to;
    } cases[] = {{0, 1, 1}, {68, 1, 0}, {0, -1, 68}, {60, 4, 64}, {66, 4, 0}};
    for (const auto& c : cases) {
        mPage->mFirstShown = c.from;
        stepLine(Vx::cFileDm::LINE_FILE, c.step);
        EXPECT_EQ(mPage->mFirstShown, c.to) << c.from << " " << c.step;
    }
    mPage->mFirstShown = 68;
    const std::vector<std::string> rows = listing();
    // One heading, 32 entries and one total; entries 68 to 99 therefore sit in rows 1 to 32.
    ASSERT_EQ(rows.size(), 1u + 32 + 1);
    EXPECT_EQ(rows[1].substr(0, 5), "  68:");
    EXPECT_EQ(rows[32].substr(0, 5), "  99:");
    // The total covers every listed entry and not just the rows in view: 100 * 2048 bytes are
    // 200.0 kB, while 32 rows would give 64.0.
    EXPECT_EQ(rows.back(), std::string(46, ' ') + "   200.0\n");
}

TEST_F(FileDmTest, FilterChoosesAFolderAndResetsTheList) {
    addEntries("Model/", 40);
    addEntries("Texture/", 3, 1024);
    mPage->update();
    mPage->mFirstShown = 5;
    // Stepping back from filter 0 wraps to 9, which matches the three Texture/ entries. The start
    // returns to 0 because the old one may lie past the end of the shorter list.
    stepLine(Vx::cFileDm::LINE_FILTER, -1);
    EXPECT_EQ(mPage->mFilter, 9);
    EXPECT_EQ(mPage->mFirstShown, 0);
    // The counts on the file line are read after update(), which takes in the new filter.
    mPage->update();
    EXPECT_EQ(mPage->mTitle, "File Info (Count:43)") << "the title counts every entry";
    EXPECT_EQ(fileLine(), "File : 0/0 (3)\n");
    std::vector<std::string> rows = listing();
    ASSERT_EQ(rows.size(), 5u);
    // Three entries of 1024 bytes make 3.0 kB; the 40 Model/ entries are left out of the total.
    EXPECT_EQ(rows.back(), std::string(46, ' ') + "     3.0\n");

    stepLine(Vx::cFileDm::LINE_FILTER, 1);
    EXPECT_EQ(mPage->mFilter, 0) << "past 9 wraps to 0";
    stepLine(Vx::cFileDm::LINE_FILTER, 1);
    mPage->update();
    EXPECT_EQ(mPage->mFilter, 1);
    EXPECT_EQ(fileLine(), "File : 0/0 (0)\n") << "nothing under Audio/";
    rows = listing();
    // With no match the heading and a zero total are still printed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "     Path                                     Size[kb] Ref Handle\n");
    EXPECT_EQ(rows[1], std::string(46, ' ') + "     0.0\n");
    mPrinted.clear();
    mPage->drawItem(*mPage->getItem(Vx::cFileDm::LINE_FILTER), false, 0xFFFFFFFFu);
    EXPECT_EQ(mPrinted.at(0).second, "Filter : 1/9 Audio/\n");
}

TEST_F(FileDmTest, LongPathsShowTheirLastFortyCells) {
    const std::string path = "Model/" + std::string(44, 'x') + "/end.model";  // 60 characters
    ASSERT_EQ(path.size(), 60u);
    mFile->registerEntry(Vx::cPath(path), 0x77, 1, 512);
    mPage->update();
    const std::vector<std::string> rows = listing();
    ASSERT_EQ(rows.size(), 3u);
    // The row number takes 5 cells and the path 40, so a path of 60 characters loses its first 20.
    EXPECT_EQ(rows[1].substr(0, 5 + 40), "   0:" + path.substr(20));

    char out[128];
    Vx::cFileDm::formatPath("Hud/a.json", out, sizeof(out));
    // Shorter paths are padded on the left: 10 characters get 30 spaces.
    EXPECT_EQ(std::string(out), std::string(30, ' ') + "Hud/a.json");
    std::string wide;
    for (int i = 0; i < 25; ++i) wide += "\xE3\x81\x82";  // 50 cells
    Vx::cFileDm::formatPath(wide.c_str(), out, sizeof(out));
    // Each character takes 3 bytes and 2 cells. 25 of them fill 50 cells, 10 too many, so 5
    // characters or 15 bytes go from the front.
    EXPECT_EQ(std::string(out), wide.substr(5 * 3)) << "cut by cells, not bytes";
}

}  // namespace
}  // namespace yoha::test
