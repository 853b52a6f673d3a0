// A whole play on a small data folder, driven frame by frame as the main loop drives it: the
// title's script picks the game, the in-game process runs its clock, physics, system line and
// message log, and a script sends it back to the title, which finds nothing of it left.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FlowTestSupport.h"
#include "archive/cArchiveWriter.h"
#include "collision/sPhysics.h"
#include "file/GameReadCallbacks.h"
#include "flow/cGameWorld.h"
#include "flow/sAction.h"
#include "flow/tPhysics.h"
#include "game/file/GameTableSupport.h"
#include "graphics/sRenderer.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "widget/cHudGroup.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

constexpr const char* kMessageScript = "Script/hud/PlayMessages.vxs";
constexpr const char* kTextTable = "Text/Play.csvtxt";

std::vector<uint8_t> assemble(const std::string& source) {
    const tools::VxsAsmResult result = tools::assembleVxs(source);
    EXPECT_TRUE(result.ok()) << result.errorText();
    return result.mImage;
}

std::string bytes(const std::vector<uint8_t>& image) {
    return std::string(image.begin(), image.end());
}

// Bullet's internal tick callback: one call per simulation step.
void countStep(btDynamicsWorld* world, btScalar) {
    ++*static_cast<int*>(world->getWorldUserInfo());
}

class PlayFromTitleTest : public FlowFixture {
protected:
    static void SetUpTestSuite() { tScriptCmd::registerCommands(); }

    void SetUp() override {
        FlowFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        mRenderer = std::make_unique<Vx::sRenderer>();
        mPhysics = std::make_unique<Vx::sPhysics>();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFonts = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        sSpec::setWorld(&mGameWorld);
        writeDataFolder();
    }
    void TearDown() override {
        mProcesses.reset();
        mFile->waitIdle();
        // The HUD managers kill their widgets and scripts while the scheduler still holds them.
        mHud.reset();
        mFonts.reset();
        mFrameworkHud.reset();
        mPhysics.reset();
        mRenderer.reset();
        sSpec::setWorld(&mWorld);
        FlowFixture::TearDown();
    }

    // The title archive with a title that waits a moment and then picks the game; the three
    // system event scripts; a HUD script that says one thing on the system line and one in the
    // log, then idles; its text table and the object list that names it.
    void writeDataFolder() {
        tools::cArchiveWriter title;
        title.add(sTitle::kScriptPath, assemble(".script 1 0 4\n"
                                                " 1.0 n16=30\n"
                                                " 18.15 \"\"\n"
                                                " 18.12\n"
                                                " 0.0\n"));
        writeData(sTitle::kArchive, bytes(title.build()));
        for (const char* name : iGame::kSystemScripts) {
            writeData(systemScriptPath(name), bytes(assemble(".script 1 0 4\n 0.0\n")));
        }
        writeData(kTextTable,
                  csvTable({"Code", "Japanese", "English"},
                           {{"Saved", "Saved", "Saved"}, {"Found", "Found a box", "Found a box"}}));
        writeData(kMessageScript, bytes(assemble(".script 1 0 4\n"
                                                 " 18.21 \"Text/Play.csvtxt\", \"Saved\", $0xFF00FF00\n"
                                                 " 18.22 \"Text/Play.csvtxt\", \"Found\", $0xFFFFFF00\n"
                                                 "w: 1.0 n16=60\n"
                                                 " 2.0 @w\n")));
        writeData(::sHud::kObjectListPath, std::string("{\"HudScript\":[\"") + kMessageScript + "\"]}");
        // What the common resources leave resident: the script and its table.
        for (const char* path : {kMessageScript, kTextTable})
            ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0);
        mHud->setup();
    }
    static std::string systemScriptPath(const char* name) {
        return std::string("Script/event/System/") + name + ".vxs";
    }

    // One frame in the main loop's order.
    void loopFrame() {
        mFrameworkHud->update();
        mProcesses->update();
        mPhysics->update();
        mHud->dropEndedTasks();
        mTasks->updateFrame();
        mProcesses->draw();
        mTasks->draw();
        mProcesses->drawLate();
    }
    // Frames until the process of the name has begun, letting file work finish between them.
    Vx::iProcess* runUntilStarted(const std::string& name) {
        for (int i = 0; i < 3000; ++i) {
            loopFrame();
            Vx::iProcess* process = running();
            if (process && process->getName() == name && process->isStarted() && mFile->isIdle())
                return process;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    size_t physicsTasks() const {
        size_t n = 0;
        for (uint8_t list = 0; list < Vx::sTask::kListCount; ++list) {
            for (const Vx::Task* task : mTasks->getList(list))
                n += dynamic_cast<const tPhysics*>(task) != nullptr;
        }
        return n;
    }
    Vx::tHudFont* font(uint32_t id) const {
        return dynamic_cast<Vx::tHudFont*>(mFrameworkHud->findHudByHash(id));
    }

    cGameWorld mGameWorld;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFonts;
    std::unique_ptr<::sHud> mHud;
};

TEST_F(PlayFromTitleTest, TheTitlePicksTheGameWhichRunsEachFrameAndReturnsLeavingNothing) {
    sRootProcess& root = pushRoot(sRootProcess::PROCESS_TITLE);
    ASSERT_NE(runUntilStarted("sTitle"), nullptr);

    // The title's script sets code 2 and finishes the title: the root opens the game.
    ASSERT_NE(runUntilStarted("sAction"), nullptr);
    sAction* action = sAction::getAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(root.mCurrentProcess, sRootProcess::PROCESS_ACTION);
    EXPECT_EQ(sTitle::get(), nullptr);
    EXPECT_EQ(physicsTasks(), 1u);
    for (const char* name : iGame::kSystemScripts) {
        EXPECT_GE(mFile->getHandle(Vx::cPath(systemScriptPath(name))), 0) << name;
    }
    const uint32_t lineId = static_cast<uint32_t>(action->mMsgSystem.mWidgetId);
    ASSERT_NE(font(lineId), nullptr);
    btDiscreteDynamicsWorld* world = mPhysics->getWorld();
    ASSERT_NE(world, nullptr);
    int steps = 0;
    world->setInternalTickCallback(&countStep, &steps);

    ASSERT_NE(mHud->spawnInternal(Vx::hashString(kMessageScript), nullptr, 1, false), nullptr);
    // The script speaks in the first frame's task phase. From then on, each frame the clock
    // counts a frame, the world steps once, the log's timer runs down and the system line
    // shows its text, revealing it and then counting its time. Each part names the first
    // frame it missed.
    struct RUN_T {
        const char* mWhat;
        int mFirstMiss = 0;
    };
    RUN_T clockRun{"clock"}, physicsRun{"physics step"}, logRun{"message log"}, lineRun{"system line"};
    auto check = [](RUN_T& run, int frame, bool ran) {
        if (!ran && run.mFirstMiss == 0) run.mFirstMiss = frame;
    };
    float clock = action->mTime.mGameTime;
    float logTimer = 0.0f;
    float lineTime = 0.0f;
    float reveal = 0.0f;
    for (int frame = 1; frame <= 40; ++frame) {
        const int stepsBefore = steps;
        loopFrame();
        check(clockRun, frame, action->mTime.mGameTime == clock + 1.0f);
        check(physicsRun, frame, steps == stepsBefore + 1);
        const Vx::tHudFont* line = font(lineId);
        if (frame >= 3) {
            check(logRun, frame, action->mMsgLog.mTimer == logTimer - 1.0f);
            check(lineRun, frame,
                  line && line->getText() == "Saved" &&
                      (action->mMsgSystem.mTime > lineTime || line->mRevealPos > reveal));
        }
        clock = action->mTime.mGameTime;
        logTimer = action->mMsgLog.mTimer;
        lineTime = action->mMsgSystem.mTime;
        reveal = line ? line->mRevealPos : 0.0f;
    }
    for (const RUN_T* run : {&clockRun, &physicsRun, &logRun, &lineRun})
        EXPECT_EQ(run->mFirstMiss, 0) << run->mWhat;
    EXPECT_GT(action->mMsgSystem.mTime, 0.0f) << "the whole text was revealed";

    // Both messages are on screen in the word's colour.
    const Vx::tHudFont* line = font(lineId);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getText(), "Saved");
    EXPECT_EQ(line->mColor[0].mCurrent, Vx::Color(0xFF00FF00u));
    EXPECT_FLOAT_EQ(line->mAlpha.mCurrent, 1.0f);
    ASSERT_EQ(action->mMsgLog.mLines.size(), 1u);
    const cMsgLog::LINE_T logLine = *action->mMsgLog.mLines[0];
    const Vx::tHudFont* logText = font(logLine.mTextId);
    ASSERT_NE(logText, nullptr);
    EXPECT_EQ(logText->getText(), "Found a box");
    EXPECT_EQ(logText->mColor[0].mCurrent, Vx::Color(0xFFFFFF00u));
    EXPECT_FLOAT_EQ(logText->mAlpha.mCurrent, 1.0f);
    ASSERT_NE(mFrameworkHud->findHudByHash(logLine.mIconId), nullptr) << "the default icon";

    // A script task (the scheduler's from now on) asks for the title and finishes the
    // running process.
    auto* back = new tScriptCmd(assemble(".script 1 0 4\n 18.14\n 18.12\n 0.0\n"), "Back", nullptr);
    ASSERT_TRUE(mTasks->add(back, 0));
    ASSERT_NE(runUntilStarted("sTitle"), nullptr);
    EXPECT_EQ(root.mCurrentProcess, sRootProcess::PROCESS_TITLE);
    EXPECT_EQ(iGame::get(), nullptr);
    EXPECT_FALSE(mGameWorld.hasMsgLog());
    // The scheduler lets go of what the game killed.
    for (int i = 0; i < 3; ++i) loopFrame();
    ASSERT_EQ(running(), sTitle::get());

    for (uint32_t id : {lineId, logLine.mTextId, logLine.mIconId}) {
        EXPECT_EQ(mFrameworkHud->findHudByHash(id), nullptr) << id;
    }
    for (const auto& group : mFrameworkHud->getGroups(cMsgLog::kHudList))
        EXPECT_EQ(group->getWidgetCount(), 0u);
    EXPECT_EQ(mHud->findScript("PlayMessages.vxs"), nullptr);
    EXPECT_EQ(physicsTasks(), 0u);
    EXPECT_EQ(mPhysics->getWorld(), nullptr);
    for (const char* name : iGame::kSystemScripts) {
        EXPECT_EQ(mFile->getHandle(Vx::cPath(systemScriptPath(name))), -1) << name;
    }
}

}  // namespace
}  // namespace yoha::test
