// A demo script of command groups 34 and 22 through the in-game process's frame loop: it
// begins a demo, plays a two-line conversation between two puppets, then a cut-scene whose
// own script ends it, and finishes the demo, which is then recorded as seen.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "event/cDemoTalk.h"
#include "event/sCinema.h"
#include "event/tCinema.h"
#include "file/GameReadCallbacks.h"
#include "flow/cActionDemo.h"
#include "game/character/ChrSoundWorld.h"
#include "game/event/CinemaTestSupport.h"
#include "game/file/TalkTableSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "hud/sHud.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "state/sSystem.h"
#include "tools/script/VxsAssembler.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

constexpr const char* kTalk = "Text/Talk/Home.csvtxt";
constexpr const char* kTelopLayout =
    R"({"Hud": [{"Class": "Font", "mName": "Text"}, {"Class": "Font", "mName": "InputWait"}]})";
constexpr const char* kCinemaTelopLayout = R"({"Hud": [{"Class": "Font", "mName": "Text"}]})";
constexpr const char* kSkipLayout = R"({"Hud": [{"Class": "GaugeRect", "mName": "Gauge"}]})";

// Puppets, the HUD managers, a pad whose decide button the test holds, the configuration, a
// camera, the layouts of the talk and cut-scene telops, a dialogue table, the system state and
// the cut-scene manager with a stand-in "Op".
class DemoFrameLoopTest : public ChrSoundWorld {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        ChrSoundWorld::SetUp();
        scriptTrace().clear();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        if (mFrameworkHud->getGroups(2).empty()) mFrameworkHud->createGroup(2);
        mPads = std::make_unique<Vx::sPad>();
        mConfig = std::make_unique<sConfig>();
        mSystem = std::make_unique<sSystem>();
        addCamera(Vx::Vec3(0, 100, -500), Vx::Vec3(0, 100, 0));
        writeData(cDemoTalk::kTelopPath, kTelopLayout);
        writeData(tCinema::kTelopPath, kCinemaTelopLayout);
        writeData(tCinema::kSkipGaugePath, kSkipLayout);
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        writeData(kTalk, talkTableText({{"Talk_0", {{"Owner", "Puppet"}}}, {"Talk_1", {{"Owner", "Puppet/1"}}}}));
        ASSERT_GE(mFile->read(Vx::cPath(kTalk), sync()), 0);
        mCinema = std::make_unique<sCinema>();
        mOp = &addCinemaStandIn(*mCinema, "Op");
        mOp->mCuts = {cCinemaDatabase::kNoCut, 0, 0, 0};
    }
    void TearDown() override {
        scriptHook() = nullptr;
        // Its balloons and telop go while the HUD is still there.
        mGame->mDemo.mTalk = std::make_unique<cDemoTalk>();
        mCinema.reset();
        mTasks->updateFrame();
        mSystem.reset();
        mConfig.reset();
        mPads.reset();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        ChrSoundWorld::TearDown();
    }
    void loadScript(const std::string& path, const std::string& text) {
        const auto result = tools::assembleVxs(text);
        ASSERT_TRUE(result.ok()) << result.errorText();
        writeData(path, std::string(result.mImage.begin(), result.mImage.end()));
        ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
    }
    // One frame of the in-game process: the game's update, the HUD, the task phases. The frame
    // then waits for the file loads it queued, so how many frames a load takes does not depend
    // on how busy the machine is.
    void frame() {
        mGame->update();
        mFrameworkHud->update();
        mTasks->updateFrame();
        mFile->waitIdle();
    }
    cDemoTalk& talk() { return *mGame->mDemo.mTalk; }

    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    std::unique_ptr<Vx::sPad> mPads;
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<sSystem> mSystem;
    std::unique_ptr<sCinema> mCinema;
    CinemaStandIn* mOp = nullptr;
};

TEST_F(DemoFrameLoopTest, AConversationAndACutScenePlayToTheirEndAndTheDemoIsSeen) {
    tCharacter* first = makePuppet();
    tCharacter* second = makePuppet();
    ASSERT_TRUE(first && second);
    // The cut-scene's own script asks for its end after ten frames.
    loadScript(mOp->getScriptPath(), ".script 1 0 4\n    1.0 n16=10\n    22.2\nidle: 1.0 n16=1\n    2.0 @idle\n");
    const auto demo = tools::assembleVxs(
        ".script 1 8 16\n"
        "    34.1\n"
        "    34.4 \"Op_Demo\"\n"
        "    34.13 \"Text/Talk/Home.csvtxt\", \"Talk\"\n"
        "    34.18\n"
        "    63.3 b2=1\n"
        "    22.0 \"Op\"\n"
        "start: 1.0 n16=1\n"
        "    22.1\n"
        "    22.4\n"
        "    2.1 @start\n"
        "    63.3 b2=2\n"
        "play: 1.0 n16=1\n"
        "    22.4\n"
        "    2.2 @play\n"
        "    63.3 b2=3\n"
        "    34.0\n"
        "    63.3 b2=4\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(demo.ok()) << demo.errorText();

    // Where the script stood at each probe, and what had been shown by then.
    std::vector<int> probes;
    std::vector<int> framesAt;
    int frames = 0;
    bool activeAtEnd = true;
    bool cinemaWhileTalking = false;
    scriptHook() = [&](Vx::tScript*, uint8_t tag) {
        probes.push_back(tag);
        framesAt.push_back(frames);
        if (tag == 4) activeAtEnd = (mGame->mDemo.mFlags & cActionDemo::FLAG_ACTIVE) != 0;
    };
    ASSERT_TRUE(mTasks->add(new tScriptCmd(demo.mImage, "demo.vxs", nullptr), 0));
    mPads->getMerged().mTrigger = Vx::cPadButton::kOk;

    std::set<uint32_t> speakers;
    std::vector<std::string> rows;
    bool played = false;
    while (probes.size() < 4 && frames < 600) {
        frame();
        ++frames;
        if (talk().mpRow && (rows.empty() || rows.back() != talk().mpRow->mName)) rows.push_back(talk().mpRow->mName);
        for (const cDemoTalk::ENTRY_T& entry : talk().mEntries) {
            if (entry.mKind == cDemoTalk::ENTRY_T::KIND_BALLOON) speakers.insert(entry.mSpeakerId);
        }
        if (talk().isRunning() && mCinema->isPlaying()) cinemaWhileTalking = true;
        played = played || mCinema->isPlaying();
    }
    mPads->getMerged().mTrigger = 0;
    ASSERT_EQ(probes, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(rows, (std::vector<std::string>{"Talk_0", "Talk_1"})) << "both lines, in order";
    EXPECT_EQ(speakers, (std::set<uint32_t>{first->mId, second->mId}));
    EXPECT_FALSE(cinemaWhileTalking) << "the cut-scene waits for the conversation";
    EXPECT_TRUE(played);
    EXPECT_FALSE(mCinema->isPlaying()) << "its script ended it";
    EXPECT_GE(framesAt[2] - framesAt[1], 10) << "it ran its ten frames";
    EXPECT_FALSE(activeAtEnd) << "the demo was finished";
    EXPECT_EQ(mSystem->getSeenDemos().count(sSystem::makeDemoKey("Op_Demo")), 1u) << "and recorded as seen";
}

}  // namespace
}  // namespace yoha::test
