#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "file/iFileReadCb.h"
#include "graphics/sPrint.h"
#include "input/sPad.h"
#include "support/ArchiveWriter.h"
#include "support/PadStubs.h"
#include "system/Hash.h"

namespace {

using yoha::test::FileFixture;

std::vector<std::string> printed(const Vx::sPrint& print) {
    std::vector<std::string> lines;
    for (const auto& command : print.getCommands()) lines.push_back(command.mText);
    return lines;
}

class sFileOverlayTest : public FileFixture {
protected:
    sFileOverlayTest() : FileFixture(1) {}
    void TearDown() override {
        mPad.reset();
        FileFixture::TearDown();
    }
    // A built archive of one small member at the path.
    void readArchive(const std::string& path) {
        writeData(path, yoha::test::writeArchive({{"Param/" + path + ".txt", "x"}}));
        ASSERT_GE(mFile->read(path, sync()), 0) << path;
    }
    // A pad with the scroll button held and the stick's up or down bit repeating.
    void holdScroll(uint32_t direction) {
        if (!mPad) {
            mPad = std::make_unique<Vx::sPad>(std::make_unique<yoha::test::NoPads>());
            mPad->getPads().push_back(std::make_unique<yoha::test::StubPad>());
            mPad->setActiveIndex(0);
        }
        Vx::cPadButton& buttons = mPad->getPads()[0]->mButtons;
        buttons.mData = Vx::sPad::kRightStick | direction;
        buttons.mRepeat = direction;
    }

    Vx::sPrint mPrint;
    std::unique_ptr<Vx::sPad> mPad;
};

TEST_F(sFileOverlayTest, ArchiveListPadsPathsAndTotals) {
    readArchive("A.arc");
    readArchive("Long/Archive.arc");
    writeData("Plain.bin", "not an archive");
    ASSERT_GE(mFile->read("Plain.bin", sync()), 0);

    mFile->drawArchiveList();
    EXPECT_TRUE(printed(mPrint).empty()) << "off until switched on";

    mFile->setArchiveListDisp(true);
    mFile->drawArchiveList();
    const std::vector<std::string> lines = printed(mPrint);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "[Archive] 2\n");
    EXPECT_EQ(lines[1], "  0 A.arc" + std::string(11, ' ') + " :   0.00mb\n") << "padded to the longest path";
    EXPECT_EQ(lines[2], "  1 Long/Archive.arc :   0.00mb\n");
    EXPECT_EQ(lines[3], "0.00mb\n");
}

TEST_F(sFileOverlayTest, ArchiveListShowsTheLast32RowsAndScrollsWithThePad) {
    for (int i = 0; i < 34; ++i) readArchive("A" + std::to_string(10 + i) + ".arc");
    mFile->setArchiveListDisp(true);
    // Each case: the stick bit held with the scroll button, then the first row shown.
    const uint32_t up = Vx::cPadButton::kMainUp;
    const uint32_t down = Vx::cPadButton::kMainUp << 1;
    struct Step {
        uint32_t mDirection;
        int32_t mTop;       // the cursor after the step
        int32_t mFirstRow;  // the first row printed
    };
    const Step steps[] = {
        {0, 0xFFFF, 2},   // no pad: the last rows
        {up, 2, 2},       // past the last top: up lands on it
        {up, 1, 1},       //
        {up, 0, 0},       //
        {up, 0xFFFF, 2},  // up from the first row wraps to the end
        {down, 0, 0},     // down from the end wraps to the top
        {down, 1, 1},     //
        {down, 2, 2},     //
        {down, 0xFFFF, 2},
    };
    for (const Step& step : steps) {
        mPrint.endFrame();
        if (step.mDirection != 0) holdScroll(step.mDirection);
        mFile->drawArchiveList();
        const std::vector<std::string> lines = printed(mPrint);
        ASSERT_EQ(lines.size(), 34u) << "the heading, 32 rows and the total";
        EXPECT_EQ(mFile->getArchiveListTop(), step.mTop);
        char first[8];
        std::snprintf(first, sizeof(first), "%3d A", step.mFirstRow);
        EXPECT_EQ(lines[1].substr(0, 5), first) << "cursor " << step.mTop;
    }

    // Without the scroll button the stick does not move the list.
    holdScroll(up);
    mPad->getPads()[0]->mButtons.mData = up;
    mFile->drawArchiveList();
    EXPECT_EQ(mFile->getArchiveListTop(), 0xFFFF);
}

// Holds its entries in the build step until the test lets them go.
class GateCb : public Vx::iFileReadCb {
public:
    explicit GateCb(std::shared_future<void> open) : mOpen(std::move(open)) {}
    bool accepts(uint32_t kind) const override { return kind == Vx::hashString("gate"); }
    void build(Vx::cFileContents& entry) const override {
        (void)entry;
        mEntered = true;
        mOpen.wait();
    }
    mutable std::atomic<bool> mEntered{false};

private:
    std::shared_future<void> mOpen;
};

TEST_F(sFileOverlayTest, LoadingInfoShowsTheRequestInItsStateWhileLoading) {
    std::promise<void> open;
    auto* gate = new GateCb(open.get_future().share());
    mFile->addReadCallback(gate);
    writeData("Param/slow.gate", "abc");
    mFile->setLoadingDisp(true);
    mFile->drawLoadingInfo();
    EXPECT_TRUE(printed(mPrint).empty()) << "nothing while idle";

    const int32_t handle = mFile->read("Param/slow.gate");
    ASSERT_GE(handle, 0);
    for (int i = 0; i < 5000 && !gate->mEntered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(gate->mEntered);
    mFile->drawLoadingInfo();
    std::vector<std::string> lines = printed(mPrint);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "  Param/slow.gate [Resource Setup]\n");
    EXPECT_EQ(lines[1], "  1  0.00sec");
    const auto commands = mPrint.getCommands();
    EXPECT_EQ(commands[0].mX, 1280 - 546);
    EXPECT_EQ(commands[0].mY, 720 - 24 - (16 + 8)) << "one loader's line above the bar";
    EXPECT_EQ(commands[1].mY, 720 - 30);

    open.set_value();
    mFile->waitIdle();
    mPrint.endFrame();
    mFile->drawLoadingInfo();
    EXPECT_TRUE(printed(mPrint).empty());
    mFile->setLoadingDisp(false);
    EXPECT_TRUE(mFile->release(handle));
}

}  // namespace
