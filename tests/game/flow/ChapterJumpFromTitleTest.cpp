// A chapter jump on a small data folder, driven frame by frame as the main loop drives it: with
// the debug marker present the title's settings page opens on both request buttons, its
// chapter line opens the event-flag page at the configured chapter, and decide there moves the
// story flags to that chapter and opens the in-game process on the chapter's stage and area.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FlowTestSupport.h"
#include "archive/cArchiveWriter.h"
#include "collision/sPhysics.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "file/GameReadCallbacks.h"
#include "flow/cGameWorld.h"
#include "flow/cTitleDm.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sRenderer.h"
#include "hud/sHud.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "state/cEventFlagDm.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

// Built from the iterator range, so zero bytes inside the image are kept.
std::string bytes(const std::vector<uint8_t>& image) {
    return std::string(image.begin(), image.end());
}

// EXPECT is used because ASSERT cannot return from a function with a value. A script that fails to
// assemble reports its error text and the test goes on with whatever image there is.
std::vector<uint8_t> assemble(const std::string& source) {
    const tools::VxsAsmResult result = tools::assembleVxs(source);
    EXPECT_TRUE(result.ok()) << result.errorText();
    return result.mImage;
}

class ChapterJumpFromTitleTest : public FlowFixture {
protected:
    // Both buttons in one mask, since the page opens only on the two held together.
    static constexpr uint32_t kRequest = Vx::cPadButton::kPrev | Vx::cPadButton::kNext;

    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }

    void SetUp() override {
        FlowFixture::SetUp();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mPhysics = std::make_unique<Vx::sPhysics>();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFonts = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        mMenus = std::make_unique<Vx::sDebugMenu>();
        mPad = std::make_unique<Vx::sPad>();
        // The game state reaches the game through this world from here on. It is set before
        // writeDataFolder(), which runs the game state's setup.
        sSpec::setWorld(&mGameWorld);
        writeDataFolder();
    }
    void TearDown() override {
        // The processes go first because the running one uses the managers released below.
        // Outstanding reads are then waited for, and the killed stage tasks get one scheduler
        // update while the HUD, physics and renderer still exist.
        mProcesses.reset();
        mFile->waitIdle();
        mBg->killTasks();
        mTasks->updateFrame();
        mHud.reset();
        mFonts.reset();
        mFrameworkHud.reset();
        mPhysics.reset();
        mRenderer.reset();
        mPad.reset();
        mMenus.reset();
        // mGameWorld belongs to this fixture, so the base fixture's world is put back before the
        // base tears down the game state.
        sSpec::setWorld(&mWorld);
        FlowFixture::TearDown();
    }

    // A title that only waits; the in-game process's system scripts; the flag and chapter
    // tables the game state reads (chapter 305 on the stage "Field" at its area
    // "Gate"); the stage "Field" with its archives; the debug marker.
    void writeDataFolder() {
        tools::cArchiveWriter title;
        title.add(sTitle::kScriptPath, assemble(".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n"));
        writeData(sTitle::kArchive, bytes(title.build()));
        for (const char* name : iGame::kSystemScripts) {
            writeData(std::string("Script/event/System/") + name + ".vxs", bytes(assemble(".script 1 0 4\n 0.0\n")));
        }
        // The numbers lie on both sides of chapter 305: the jump sets 100, 300 and 305, leaves 310
        // at 0 and does not touch "Free", which has no number. The s32 entry shows that a flag
        // past the chapter keeps its value as a number too.
        resident("Param/Game/EventFlag.csv",
                 flagTable({"100_Start,bool,0,1,-", "300_Gate,bool,0,1,-", "305_Forest,bool,0,1,-",
                            "310_Lake,s32,0,3,-", "Free,bool,0,1,-"}));
        // The Area column must match a locator of the stage. "Gate" is found because the database
        // entry below keys its locator by the hash of that name.
        resident("Param/Game/ChapterInfo.csv",
                 "Name,Number,Stage,Area,Flag\r"
                 "Opening,100,Home,-,-\rForest,305,Field,Gate,305_Forest\r");
        writeData("Param/Game/EventOnce.json", R"({"-":[]})");
        writeArchive("Bg_Common.arc");
        auto field = std::make_unique<cBgDatabase>();
        field->mName = "Field";
        field->mNameHash = Vx::hashString("Field");
        field->mRegion = "Field";
        field->mRegionHash = Vx::hashString("Field");
        field->mLocators[Vx::hashString("Gate")].mName = "Gate";
        // The path is taken from the entry before the entry is moved into the stage manager on the
        // next line.
        writeArchive(field->getExArchivePath());
        mBg->addDatabase(std::move(field));
        // An empty file is enough, as only its presence matters to the test.
        mDir.write(sRootProcess::getDebugMarkerName(), "");
        // The event-flag page opens at this chapter, which the test later reads back as mScenario.
        mConfig->mEventValue = 305;
        // What the common resources do at start-up; the first title keeps this game state.
        sSpec::get()->setup();
    }
    // An archive with a single one-byte entry, for paths that only have to load.
    void writeArchive(const std::string& path) const {
        tools::cArchiveWriter writer;
        writer.add(path + ".txt", std::string_view("x"));
        writeData(path, bytes(writer.build()));
    }

    // One frame in the main loop's order, with the pad words given for it.
    void loopFrame(uint32_t held = 0, uint32_t pressed = 0) {
        Vx::cPadButton& merged = mPad->getMerged();
        merged.mData = held;
        merged.mTrigger = pressed;
        mMenus->update();
        mFrameworkHud->update();
        mProcesses->update();
        mPhysics->update();
        mHud->dropEndedTasks();
        mTasks->updateFrame();
        mMenus->draw();
        mProcesses->draw();
        mTasks->draw();
        mProcesses->drawLate();
        merged = Vx::cPadButton();
    }
    // Also waits for file work to be idle, so a returned process has its files. The sleep gives
    // the loader time between frames. After 3000 frames it gives up and returns null, which the
    // callers turn into a failure.
    Vx::iProcess* runUntilStarted(const std::string& name) {
        for (int i = 0; i < 3000; ++i) {
            loopFrame();
            Vx::iProcess* process = running();
            if (process && process->getName() == name && process->isStarted() && mFile->isIdle()) return process;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }

    cGameWorld mGameWorld;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFonts;
    std::unique_ptr<::sHud> mHud;
    std::unique_ptr<Vx::sDebugMenu> mMenus;
    std::unique_ptr<Vx::sPad> mPad;
};

TEST_F(ChapterJumpFromTitleTest, ChapterSelectOpensTheGameOnTheChaptersStageWithItsFlags) {
    sRootProcess& root = pushRoot(sRootProcess::PROCESS_TITLE);
    ASSERT_NE(runUntilStarted("sTitle"), nullptr);
    Vx::cDebugMenuRoot* tree = sTitle::getDebugMenu();
    ASSERT_NE(tree, nullptr) << "the marker file offers the tree";
    const cSpecEvent* titleEvent = sSpec::get()->getEvent();
    ASSERT_EQ(titleEvent->mChapters.size(), 2u) << "the title's game state read the tables";

    // The buttons are passed as held with no trigger, for up to 120 frames, because the page does
    // not have to open on the first one.
    for (int i = 0; i < 120 && !tree->hasPage(); ++i) loopFrame(kRequest);
    ASSERT_TRUE(tree->hasPage());
    // A frame without input separates the held request from the decide press that follows.
    loopFrame();
    loopFrame(0, Vx::cPadButton::kOk);  // "Chapter Select ..."
    auto* chapter = static_cast<cEventFlagDm*>(tree->findPage(cEventFlagDm::kTypeId));
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->mScenario, 305);
    loopFrame();
    loopFrame();
    EXPECT_EQ(chapter->mTitle, "EventFlag");
    // Chapter 305 falls in the hundred that starts at 300, so the page lists "300_Gate" here and
    // not "100_Start".
    EXPECT_EQ(chapter->getItem(3)->mText, "300_Gate") << "the chapter's hundred";
    loopFrame(0, Vx::cPadButton::kOk);

    ASSERT_NE(runUntilStarted("sAction"), nullptr);
    EXPECT_EQ(root.mCurrentProcess, sRootProcess::PROCESS_ACTION);
    EXPECT_EQ(sTitle::get(), nullptr);
    // The choice made on the page travels through the root's start values, which are checked
    // before the stage they lead to.
    EXPECT_EQ(root.mStart.mBgName, "Field");
    EXPECT_EQ(root.mStart.mLocatorName, "Gate");
    sAction* action = sAction::getAction();
    ASSERT_NE(action, nullptr);
    tBg* stage = nullptr;
    // The process can be started before its stage is there, so frames go on until the stage
    // manager has a current task. The assignment inside the condition keeps that task for the
    // checks below.
    for (int i = 0; i < 2000 && !(stage = mBg->getCurrentTask()); ++i) {
        loopFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getName(), "Field");
    EXPECT_EQ(action->mStage.mArea.mBgName, "Field");
    EXPECT_EQ(action->mStage.mArea.mLocatorName, "Gate");

    // Fetched again instead of reusing titleEvent, because the game state may have been replaced
    // since the title read it.
    const cSpecEvent& event = *sSpec::get()->getEvent();
    EXPECT_EQ(event.mLastScenario, 305);
    EXPECT_TRUE(event.getFlagByName("100_Start"));
    EXPECT_TRUE(event.getFlagByName("300_Gate"));
    EXPECT_TRUE(event.getFlagByName("305_Forest")) << "the chapter row's flag";
    EXPECT_EQ(event.getIntByName("310_Lake"), 0);
    EXPECT_FALSE(event.getFlagByName("Free"));
}

}  // namespace
}  // namespace yoha::test
