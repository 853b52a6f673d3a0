/*
 * Exercises the cut-scene task, from single calls up to a whole run through the scheduler. The
 * first cases call updateA by hand on a task that was never started, so the cut, the cut time and
 * the current subtitle are the state under test; an audio rig adds voices to that. Later fixtures
 * build on one another, first the HUD layouts, then renderer, effects, stage and camera, which
 * start takes hold of and kill gives back. The usual order is load or start, then setupText and
 * setCut, then updates, with kill last.
 */
#include "event/tCinema.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "audio/SoundDatabaseWriter.h"
#include "audio/cAudioChannel.h"
#include "camera/tGameCamera.h"
#include "cinema/CinemaFileWriter.h"
#include "event/cCinemaDatabase.h"
#include "file/cFileReadCb.h"
#include "framework/widget/FontTestSupport.h"
#include "game/event/CinemaTestSupport.h"
#include "game/file/TalkTableSupport.h"
#include "game/hud/HudTestSupport.h"
#include "game/sound/GameAudioSupport.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/cCameraAnimation.h"
#include "graphics/cDrawList.h"
#include "graphics/cToneMap.h"
#include "graphics/iFilter.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "stage/cBgScene.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "support/ModelFixtures.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// Short form for the cut tables below. Cuts count from 1, so entry 0 of each table is filled with
// it.
constexpr int16_t X = cCinemaDatabase::kNoCut;

// A cut-scene description with the given cut table and background folder.
std::unique_ptr<CinemaStandIn> standIn(std::vector<int16_t> cuts, const std::string& bgDir = "Home") {
    auto database = std::make_unique<CinemaStandIn>("Op");
    database->mCuts = std::move(cuts);
    database->mBgDir = bgDir;
    return database;
}

// The code of the current subtitle, "-" before the first.
std::string shown(const tCinema& task) {
    return task.mpText ? task.mpText->mName : "-";
}

TEST(CinemaTaskCut, SetCut) {
    auto database = standIn({X, 5, X, 7});
    tCinema task(database.get());
    struct STEP_T {
        uint8_t mSet;
        float mTimeBefore;
        uint8_t mCut;
        float mTime;
    };
    // The steps run on one task, so each starts from the cut the previous one left. The table has
    // cuts 1 to 3, and cut 2 can be set although its entry is kNoCut. The request is compared with
    // the current cut before it is clamped: 255 while cut 3 is current ends at 3 again but
    // restarts the time, whereas asking for 3 itself keeps 6.0.
    const STEP_T steps[] = {
        {2, 0.0f, 2, 0.0f},   {2, 9.0f, 2, 9.0f} /* the same cut keeps its time */,
        {0, 9.0f, 1, 0.0f},   {9, 4.0f, 3, 0.0f} /* past the table: the last cut */,
        {255, 4.0f, 3, 0.0f}, {3, 6.0f, 3, 6.0f},
    };
    for (const STEP_T& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.mSet));
        // Given a known value first, so that a time of 0 afterwards shows a restart and an
        // unchanged value shows that the time was kept.
        task.mCutTime = step.mTimeBefore;
        task.setCut(step.mSet);
        EXPECT_EQ(task.mCut, step.mCut);
        EXPECT_EQ(task.mCutTime, step.mTime);
    }

    auto empty = standIn({});
    tCinema bare(empty.get());
    bare.setCut(4);
    EXPECT_EQ(bare.mCut, 1) << "an empty cut table gives cut 1";
}

// Subtitles without any audio: rows come due by cut and frame, one per update.
class CinemaTaskTextTest : public ::testing::Test {
protected:
    // Makes a new task on each call, so one test can go through several tables. The task's own
    // start is not called, hence no HUD group or script takes part and the rows advance through
    // updateA alone.
    void start(const std::vector<TalkRow>& rows, uint8_t cut) {
        mTable = talkTable(talkTableText(rows));
        mTask = std::make_unique<tCinema>(mDatabase.get());
        mTask->setupText(mTable.get(), mTable->getGroup("Op"));
        mTask->setCut(cut);
    }
    // The codes shown after each of n updates.
    std::vector<std::string> run(int n) {
        std::vector<std::string> codes;
        for (int i = 0; i < n; ++i) {
            mTask->updateA();
            // Read after the update, so entry i is what the update at cut time i put on screen, as
            // long as the cut is not set again.
            codes.push_back(shown(*mTask));
        }
        return codes;
    }

    // Declared ahead of the table and the task, and so destroyed after them: the task is given
    // plain pointers to both and must not outlive either.
    std::unique_ptr<CinemaStandIn> mDatabase = standIn({X, 0, 0, 0, 0});
    std::unique_ptr<cResourceCsvTextEx> mTable;
    std::unique_ptr<tCinema> mTask;
};

TEST_F(CinemaTaskTextTest, RowsComeDueByCutAndFrame) {
    using V = std::vector<std::string>;
    // Rows of earlier cuts are all due: one a frame.
    start({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}},
           {"Op_1", {{"CinemaCut", "1"}, {"CinemaFrame", "50"}}},
           {"Op_2", {{"CinemaCut", "2"}, {"CinemaFrame", "0"}}},
           {"Op_3", {{"CinemaCut", "3"}, {"CinemaFrame", "4"}}}},
          3);
    // Cut 3 is current, so the rows of cuts 1 and 2 are overdue whatever their frame, even the one
    // at 50. They take updates 1 to 3. Op_3 wants frame 4 of cut 3; the first update sees time 0,
    // so the fifth is the one that sees 4.
    EXPECT_EQ(run(6), (V{"Op_0", "Op_1", "Op_2", "Op_2", "Op_3", "Op_3"}))
        << "the cut time counts from the cut being set: the fourth row waits for frame 4";

    // A "v" row that is not right after the current row is never shown by time.
    start({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}},
           {"Op_1", {{"CinemaCut", "1"}, {"CinemaFrame", "v100"}}},
           {"Op_2", {{"CinemaCut", "1"}, {"CinemaFrame", "5"}}}},
          1);
    const V skipped = run(8);
    // Op_1 would need 100 frames after the end of a voice, while Op_2 is due at frame 5, which the
    // sixth update reaches. The task goes straight from row 0 to row 2 and does not return to
    // Op_1.
    EXPECT_EQ(skipped, (V{"Op_0", "Op_0", "Op_0", "Op_0", "Op_0", "Op_2", "Op_2", "Op_2"}));

    // With no voice ever played the voice-end timer counts from the first update.
    start({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}},
           {"Op_1", {{"CinemaCut", "1"}, {"CinemaFrame", "v3"}}},
           {"Op_2", {{"CinemaCut", "1"}, {"CinemaFrame", "100"}}}},
          1);
    // The timer reads 0 on the first update and 3 on the fourth, which is when the "v3" row
    // appears. Op_2 waits for frame 100 and stays out of reach.
    EXPECT_EQ(run(5), (V{"Op_0", "Op_0", "Op_0", "Op_1", "Op_1"}));
    EXPECT_EQ(mTask->getTextIndex(), 1);
}

TEST_F(CinemaTaskTextTest, IsTextPassed) {
    // Only the first row names a cut. The other two leave the cell out and still come due within
    // cut 1.
    start({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}},
           {"Op_1", {{"CinemaFrame", "2"}, {"Tag", "Mid"}}},
           {"Op_2", {{"CinemaFrame", "9"}}}},
          1);
    EXPECT_FALSE(mTask->isTextPassed("Nope", false)) << "no row shown yet";
    run(1);
    // Once a row has been shown, a tag that no row carries counts as passed, so polling for it
    // comes to an end. Before the first row the answer is false for the same tag.
    EXPECT_TRUE(mTask->isTextPassed("Nope", false)) << "a tag the group lacks";
    EXPECT_FALSE(mTask->isTextPassed("Mid", false));
    // Three updates have now run in all, and the third sees cut time 2, the frame of the tagged
    // row.
    run(2);
    ASSERT_EQ(shown(*mTask), "Op_1");
    EXPECT_TRUE(mTask->isTextPassed("Mid", false));
    // With true the voice is taken into account as well; as none is playing, the shown row alone
    // decides.
    EXPECT_TRUE(mTask->isTextPassed("Mid", true)) << "no voice channel";

    tCinema bare(mDatabase.get());
    EXPECT_FALSE(bare.isTextPassed("Mid", false)) << "no text table";
}

// Subtitle voices on the null audio output: the event voices of Jp are pool 2.
class CinemaTaskVoiceTest : public CinemaTaskTextTest {
protected:
    void SetUp() override {
        // The entries get ids 0, 1 and 2 in this order, which the decoders below are assigned by.
        // The last one is marked as looping, so it plays past its length until something stops it.
        mRig.setupPool(2, tools::writeSoundDatabase({{"Audio/EventVoice/Jp/HomeOp_0", "VOICE"},
                                                     {"Audio/EventVoice/Jp/Talk/Hello", "VOICE"},
                                                     {"Audio/EventVoice/Jp/Common/Long", "VOICE", true}}));
        // Short voices: a tenth of a second each. A Voice cell without a folder names one in
        // "Common/".
        for (uint16_t id = 0; id < 3; ++id)
            mRig.front->getPool(2).setDecoder(id, std::make_unique<PcmDecoder>(1, 4800));
    }
    // Updates the audio and the task together.
    void frame() {
        // Audio goes first, so a voice that ends in this frame is already gone when the task looks
        // for it and the voice-end timer starts in the same frame.
        mRig.frame();
        mTask->updateA();
    }
    // Looks the stored key up anew on each call and gives null once the voice is over, which is
    // how the tests below notice its end.
    Vx::cAudioChannel* voice() const {
        return mRig.audio->findChannel(mTask->mChannels[tCinema::kVoiceChannel]);
    }
    const Vx::cAudioDatabase* voiceEntry() const {
        const Vx::cAudioChannel* channel = voice();
        return channel ? channel->getEntry() : nullptr;
    }

    GameAudioRig mRig;
};

TEST_F(CinemaTaskVoiceTest, VoicesFollowTheSubtitles) {
    start({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}},
           {"Op_1", {{"CinemaFrame", "v0"}}},
           {"Op_2", {{"CinemaFrame", "v0"}, {"Voice", "Talk/Hello"}}},
           {"Op_3", {{"CinemaFrame", "v0"}, {"Voice", "Missing"}}}},
          1);
    frame();
    ASSERT_EQ(shown(*mTask), "Op_0");
    Vx::cAudioChannel* first = voice();
    ASSERT_NE(first, nullptr) << "no Voice cell: the event voices + mBgDir + the code";
    EXPECT_EQ(first->getEntry()->mPath, "Audio/EventVoice/Jp/HomeOp_0");
    EXPECT_TRUE(first->mFlags.load() & tCinema::kVoiceChannelFlag);
    // A value of -1 means that no count is running because a voice still plays. From 0 upwards it
    // is the number of frames since the voice ended, the value a "v" row is compared with.
    EXPECT_EQ(mTask->mVoiceEndTime, -1.0f);

    // Op_1 has no voice of its own and none under its code: it waits for the voice to end.
    int frames = 0;
    // A tenth of a second is about 6 frames at 60 a second. The limit of 600 makes a voice that
    // never ends fail the check after the loop instead of hanging the test.
    while (voice() && frames < 600) {
        frame();
        ++frames;
        ASSERT_EQ(shown(*mTask), "Op_0");
    }
    ASSERT_EQ(voice(), nullptr) << "the voice ends";
    // The update that found the channel gone has set the timer to 0; the row comes on the next.
    EXPECT_EQ(mTask->mVoiceEndTime, 0.0f);
    EXPECT_EQ(shown(*mTask), "Op_0");
    // The rows are looked at before the timer is set within an update, so even "v0" comes one
    // update after the one that noticed the end.
    frame();
    EXPECT_EQ(shown(*mTask), "Op_1");
    // Two more updates: Op_1 starts no voice, so the timer reaches 0 at once again.
    frame();
    EXPECT_EQ(shown(*mTask), "Op_2");
    ASSERT_NE(voiceEntry(), nullptr) << "the row's own voice";
    // The cell already names a folder, so it follows the event voice root directly, without
    // "Common/" and without mBgDir.
    EXPECT_EQ(voiceEntry()->mPath, "Audio/EventVoice/Jp/Talk/Hello");
}

TEST_F(CinemaTaskVoiceTest, NewVoiceStopsThePreviousOneAndAMissingOneKeepsIt) {
    start({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}, {"Voice", "Long"}}},
           {"Op_1", {{"CinemaFrame", "2"}, {"Voice", "Talk/Hello"}}},
           {"Op_2", {{"CinemaFrame", "4"}, {"Voice", "Missing"}}}},
          1);
    // Rows are due at frames 0, 2 and 4, so they appear on updates 1, 3 and 5. That is why the
    // calls below come as one, two and two.
    frame();
    Vx::cAudioChannel* first = voice();
    ASSERT_NE(first, nullptr);
    frame();
    frame();
    ASSERT_EQ(shown(*mTask), "Op_1");
    EXPECT_FALSE(first->isLiveChannel()) << "the previous voice is stopped";
    Vx::cAudioChannel* second = voice();
    ASSERT_NE(second, nullptr);
    // Kept for comparison: an unchanged key after Op_2 shows that a failed start did not overwrite
    // the slot of the voice still playing.
    const int32_t key = mTask->mChannels[tCinema::kVoiceChannel];
    frame();
    frame();
    ASSERT_EQ(shown(*mTask), "Op_2") << "a voice not in the pool: the subtitle shows silently";
    EXPECT_EQ(mTask->mChannels[tCinema::kVoiceChannel], key) << "and the previous voice stays";
    EXPECT_TRUE(second->isLiveChannel());
}

TEST_F(CinemaTaskVoiceTest, AVoiceOneSecondPastItsLengthIsStopped) {
    start({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}, {"Voice", "Long"}}}}, 1);
    frame();
    ASSERT_NE(voice(), nullptr);
    // The looping voice plays on; 1.1 s of output at 60 frames a second, and some slack.
    int frames = 0;
    // The voice is 0.1 s long and is allowed one second more, so the stop is expected after about
    // 1.1 * 60 = 66 frames. The bounds of 60 and 200 leave room for how the output is split into
    // frames.
    while (voice() && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_EQ(voice(), nullptr);
    EXPECT_GE(frames, 60) << "not before its length + 1 s";
    EXPECT_LT(frames, 200);
}

// Kill with nothing started: every id and key is cleared and nothing else is touched.
TEST(CinemaTaskKill, ClearsItsState) {
    auto database = standIn({X, 0});
    tCinema task(database.get());
    // These ids are made up and this test creates neither an audio rig nor HUD managers. Kill has
    // to clear them even though there is nothing behind them to stop or delete.
    task.mChannels = {1, 2, 3, 4};
    task.mTelopGroupId = 7;
    task.mSkipGaugeGroupId = 8;
    task.mCameraGroupId = 9;
    task.kill();
    EXPECT_EQ(task.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(task.mChannels, (std::array<int32_t, tCinema::kChannelCount>{}));
    EXPECT_EQ(task.mTelopGroupId, 0);
    EXPECT_EQ(task.mSkipGaugeGroupId, 0);
    EXPECT_EQ(task.mCameraGroupId, 0u);
    // A second kill on a dying task has to leave the state as it is.
    task.kill();
    EXPECT_EQ(task.getState(), Vx::Task::STATE_DYING);
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

// The widget name matters, since the tests find the subtitle widget by "Text" to check its height
// and its lines.
constexpr const char* kTelopLayout = R"({"Hud": [{"Class": "Font", "mName": "Text"}]})";
constexpr const char* kSkipLayout = R"({"Hud": [{"Class": "GaugeRect", "mName": "Gauge"}]})";

// The HUD managers over a data root holding the two layouts the cut-scene opens.
class CinemaTaskStartTest : public GameHudFixture {
protected:
    void SetUp() override {
        GameHudFixture::SetUp();
        writeData(tCinema::kTelopPath, kTelopLayout);
        writeData(tCinema::kSkipGaugePath, kSkipLayout);
    }
    // An id of 0 stands for no group, so it is answered here without asking the manager.
    Vx::cHudGroup* group(int32_t id) const { return id ? mFrameworkHud->findGroup(id) : nullptr; }

    std::unique_ptr<CinemaStandIn> mDatabase = standIn({X, 0});
};

TEST_F(CinemaTaskStartTest, StartOpensTheGroupsAndRunsTheScriptKillEmptiesThem) {
    // The pass without a script has to come first, because nothing here unloads the script image
    // that the second pass loads.
    for (const bool withScript : {false, true}) {
        SCOPED_TRACE(withScript ? "with a script" : "without a script");
        if (withScript) loadScript(mDatabase->getScriptPath(), idleScriptImage());
        tCinema task(mDatabase.get());
        // Only log text written after this point is searched for the script message, so earlier
        // output cannot satisfy the check.
        mark();
        task.start();

        Vx::cHudGroup* telop = group(task.mTelopGroupId);
        ASSERT_NE(telop, nullptr);
        // The group is opened by start but stays hidden until the first subtitle, which is checked
        // further down.
        EXPECT_EQ(telop->mHidden, 1);
        auto* text = dynamic_cast<Vx::tHudFont*>(telop->findHudByName("Text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->mCrRuby, 2);
        Vx::cHudGroup* gauge = group(task.mSkipGaugeGroupId);
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->mParams.size(), 2u) << "the skip gauge's handler has run";
        EXPECT_TRUE(static_cast<bool>(gauge->mUpdateHook));

        if (withScript) {
            ASSERT_NE(task.mpScript, nullptr);
            EXPECT_TRUE(task.mpScript->isSetUp());
            task.updateA();
            EXPECT_NE(task.mpScript, nullptr) << "the script runs on with the task";
        } else {
            EXPECT_EQ(task.mpScript, nullptr);
            EXPECT_TRUE(contains(logSinceMark(), "tCinema::load: Script load failed.")) << logSinceMark();
            task.updateA();
        }

        // A subtitle shows the telop at the height of its lines.
        const auto table = talkTable(talkTableText({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}}}));
        task.setupText(table.get(), table->getGroup("Op"));
        task.setCut(1);
        task.updateA();
        EXPECT_EQ(telop->mHidden, 0);
        // No laid out line at all is accepted too; the telop then stands at the same height as for
        // one line.
        ASSERT_LE(text->getLines().size(), 1u);
        EXPECT_EQ(text->mPos[1].mCurrent, 645.0f) << "a one-line subtitle";
        EXPECT_FALSE(text->mPos[1].isActive());

        // Kill sets the task's id to 0, so a copy is needed to look the group up afterwards.
        const int32_t telopId = task.mTelopGroupId;
        task.kill();
        EXPECT_EQ(task.mpScript, nullptr);
        EXPECT_EQ(task.mTelopGroupId, 0);
        EXPECT_EQ(task.mSkipGaugeGroupId, 0);
        // The group may or may not still be registered right after kill. Both are fine, as long as
        // one that remains has no widgets.
        if (Vx::cHudGroup* emptied = group(telopId)) {
            EXPECT_EQ(emptied->getWidgetCount(), 0u);
        }
        // Gives the HUD manager an update between the passes, so the second one does not start on
        // top of the groups just emptied.
        mFrameworkHud->update();
    }
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

// Models from a written model file: one that is there and one that is not.
TEST_F(CinemaTaskStartTest, ModelsLoadMoveFromLastFrameAndAMissingOneIsLogged) {
    // Has to come before the read below, which is expected to turn the file's bytes into a model
    // the task can use.
    Vx::registerEngineReadCallbacks(*mFile);
    tools::MDL_DESC_T desc;
    desc.joints.push_back(joint("Root"));
    const std::vector<uint8_t> image = tools::writeModel(desc);
    writeData("Model/Cinema/Op/Girl.zkmdl", std::string(image.begin(), image.end()));
    ASSERT_GE(mFile->read(Vx::cPath("Model/Cinema/Op/Girl.zkmdl"), sync()), 0);
    mDatabase->mResources = {"Model/Cinema/Op/Girl.zkmdl", "Model/Cinema/Op/Gone.zkmdl"};
    // The number in each entry is an index into mResources: 0 is Girl, which was written and read
    // above, and 1 is Gone, which has no file.
    mDatabase->mModels = {{0, {}}, {1, {}}};

    tCinema task(mDatabase.get());
    mark();
    task.load();
    EXPECT_TRUE(contains(logSinceMark(), "tCinema::load: Model create failed. (Model/Cinema/Op/Gone.zkmdl)"))
        << logSinceMark();
    // A model that fails to load leaves no empty slot behind. The remaining one is found by its
    // file name without folder and extension.
    ASSERT_EQ(task.mModels.size(), 1u);
    EXPECT_EQ(task.findModel("Girl"), &task.mModels[0]);
    EXPECT_EQ(task.findModel("Gone"), nullptr);
    EXPECT_EQ(task.mpSceneRow, nullptr) << "no scene table";

    tCinema::CINEMA_MODEL_T& girl = task.mModels[0];
    // Position runs from 0 to 10 on x and scale from 1 to 2, so both change with each update once
    // the model is visible.
    girl.mPosition.play(Vx::iEasing::Normal, 10.0f, Vx::iEasing::Linear, 1.0f, Vx::Vec3{0.0f, 0.0f, 0.0f},
                        Vx::Vec3{10.0f, 0.0f, 0.0f}, true);
    girl.mScale.play(Vx::iEasing::Normal, 10.0f, Vx::iEasing::Linear, 1.0f, Vx::Vec3{1.0f, 1.0f, 1.0f},
                     Vx::Vec3{2.0f, 2.0f, 2.0f}, true);
    task.updateA();
    EXPECT_EQ(girl.mPosition.mCurrent.x, 0.0f) << "an invisible model does not move";
    girl.mbVisible = 1;
    float previous = girl.mPosition.mCurrent.x;
    for (int frame = 0; frame < 3; ++frame) {
        task.updateA();
        // Within one update the matrix is built from the current position and only then does the
        // easing advance. On the first visible update the matrix therefore still holds x = 0 while
        // mCurrent has moved on. The scale is passed on after its step, so it does not lag.
        EXPECT_FLOAT_EQ(girl.mpModel->getMatrix().r3.x, previous) << "the matrix holds last frame's position";
        EXPECT_EQ(girl.mpModel->mScale.x, girl.mScale.mCurrent.x) << "the new scale goes to the model";
        previous = girl.mPosition.mCurrent.x;
    }
    EXPECT_GT(previous, 0.0f) << "the easings advance after the matrix is built";
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

// A whole cut-scene through the task scheduler's frames: its archive holds one model, its
// definition two camera cuts, and a three-row dialogue group gives the subtitles.
TEST_F(CinemaTaskStartTest, ACutSceneRunsFromLoadToStopRunning) {
    Vx::registerEngineReadCallbacks(*mFile);
    tools::MDL_DESC_T desc;
    desc.joints.push_back(joint("Root"));
    tools::cArchiveWriter writer;
    writer.add("Model/Cinema/Op/Girl.zkmdl", tools::writeModel(desc));
    const std::vector<uint8_t> archive = writer.build();
    writeData("Cinema_Op.arc", std::string(archive.begin(), archive.end()));
    // The two camera files are listed but never written. Being listed is enough for the cut-scene
    // to have a cut 2; otherwise setCut(2) below would be clamped to 1 and Op_2 could not come
    // due.
    writeData(
        "Param/Cinema/Op/Define.json",
        tools::writeCinemaDefine({{{{"mBgDir", "Home"}}},
                                  {"Model/Cinema/Op/Girl.zkmdl", "Model/Cinema/Op/Anm_Camera_Cut1.zkanm",
                                   "Model/Cinema/Op/Anm_Camera_Cut2.zkanm"},
                                  {}}));
    sCinema cinema;
    cinema.addDatabase(std::make_unique<cCinemaDatabase>("Op"));
    ASSERT_TRUE(cinema.load({Vx::hashString("Op"), 1}));
    // Loading goes on in the file system's threads after load returns, so the prepared task may
    // only be asked for once they are idle.
    mFile->waitIdle();
    ASSERT_NE(cinema.getPrepared(), nullptr);
    ASSERT_EQ(cinema.getPrepared()->mModels.size(), 1u) << "the model came with the archive";
    cinema.play();
    tCinema* task = cinema.getRunning();
    ASSERT_NE(task, nullptr);

    const auto table = talkTable(talkTableText({{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "2"}}},
                                                {"Op_1", {{"CinemaCut", "1"}, {"CinemaFrame", "5"}}},
                                                {"Op_2", {{"CinemaCut", "2"}, {"CinemaFrame", "1"}}}}));
    task->setupText(table.get(), table->getGroup("Op"));
    task->mModels[0].mbVisible = 1;
    std::vector<std::string> codes;
    for (int frame = 0; frame < 9; ++frame) {
        // Set ahead of the seventh update, which then sees time 0 of cut 2. Op_2 is due at frame 1
        // and appears on the eighth. Before that, frames 2 and 5 of cut 1 were met on the third
        // and sixth updates.
        if (frame == 6) task->setCut(2);
        mTasks->updateFrame();
        codes.push_back(shown(*task));
    }
    EXPECT_EQ(codes,
              (std::vector<std::string>{"-", "-", "Op_0", "Op_0", "Op_0", "Op_1", "Op_1", "Op_2", "Op_2"}));
    ASSERT_NE(group(task->mTelopGroupId), nullptr);

    cinema.requestEnd();
    cinema.stopRunning();
    // The end takes effect through the scheduler, so one more frame has to pass before the
    // cut-scene counts as over.
    mTasks->updateFrame();
    EXPECT_FALSE(cinema.isPlaying());
    EXPECT_EQ(mFile->getHandle(Vx::cPath("Cinema_Op.arc")), -1) << "no archive stays registered";
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

// What a running cut-scene holds besides its HUD: a renderer with the effect manager's filter
// table, the current stage (whose folder has a filter block in its BgObject.json) and, when a
// test makes it, the current game camera with its components. Two cut camera animations are
// loaded.
class CinemaTaskWorldTest : public CinemaTaskStartTest {
protected:
    static constexpr const char* kCut1 = "Model/Cinema/Op/Anm_Camera_Cut1.zkanm";
    static constexpr const char* kCut3 = "Model/Cinema/Op/Anm_Camera_Cut3.zkanm";

    void SetUp() override {
        // The base comes first, because the scheduler, the file system and the data root used
        // below belong to it.
        CinemaTaskStartTest::SetUp();
        Vx::registerEngineReadCallbacks(*mFile);
        mGraphics = std::make_unique<Vx::sGraphics>(64, 64);
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mRenderer = std::make_unique<Vx::sRenderer>();
        mEffects = std::make_unique<::sEffect>();
        // Fills the filter table that slot() reads. The renderer already exists at this point, and
        // TearDown takes the two down in the opposite order.
        mEffects->createFilters();

        // The exposure of 1.5 is the value that must be back in the tone map after kill, once a
        // test has changed it.
        writeData("Param/Bg/Field/BgObject.json", R"({"Filter":{"ToneMap":[{"mExposure":"1.5"}]}})");
        mStages = std::make_unique<sBg>();
        auto database = makeStageDatabase("Field");
        database->mStage = "Field";
        database->mFolder = "Param/Bg/Field";
        mStage = new tBg(*database);
        // The stage was built from a reference to this description. Moving the unique_ptr changes
        // only the owner and not the address, so the reference stays good.
        mStages->addDatabase(std::move(database));
        mStages->addTask(mStage);

        for (const char* path : {kCut1, kCut3}) {
            tools::ANM_DESC_T shot;
            shot.frameRate = 30.0f;
            shot.frameCount = 10;
            shot.tracks.push_back(track("camera:position", 3, {1, 2, 3}, 0));
            shot.tracks.push_back(track("camera:target", 3, {4, 5, 6}, 0));
            const std::vector<uint8_t> bytes = tools::writeAnimation(shot);
            writeData(path, std::string(bytes.begin(), bytes.end()));
            ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0) << path;
        }
        // Cuts 1 and 3 have a camera; the entry of cut 4 names no resource the cut-scene has.
        mDatabase->mResources = {kCut1, kCut3};
        mDatabase->mCuts = {X, 0, X, 1, 7};
    }
    void TearDown() override {
        mCamera.reset();
        // The stage task goes with the scheduler's next frame, before its database does.
        mStages->killTasks();
        mTasks->updateFrame();
        mStages.reset();
        mEffects.reset();
        mRenderer.reset();
        mCameras.reset();
        mGraphics.reset();
        // Goes last, since the scheduler that ran the frame above is part of the base fixture.
        CinemaTaskStartTest::TearDown();
    }
    // The current game camera; its animation component's player.
    Vx::cCameraAnimation* makeCamera() {
        mCamera = std::make_unique<tGameCamera>();
        // The components have to be set up before the lookup, because the animation player it
        // returns belongs to one of them.
        mCamera->setupComponents();
        return tGameCamera::findAnimation();
    }
    Vx::iFilter* slot(uint32_t index) const { return mEffects->findSlotFilter(index); }
    // Gives null both for an empty slot and for a filter of another type, so one null check in a
    // test covers both.
    Vx::cToneMap* toneMap() const { return dynamic_cast<Vx::cToneMap*>(slot(2)); }

    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<::sEffect> mEffects;
    std::unique_ptr<sBg> mStages;
    tBg* mStage = nullptr;
    std::unique_ptr<tGameCamera> mCamera;
};

TEST_F(CinemaTaskWorldTest, StartHoldsTheStageAndTurnsFiltersOffKillGivesThemBack) {
    ASSERT_NE(slot(5), nullptr);
    ASSERT_NE(slot(0), nullptr);
    ASSERT_NE(toneMap(), nullptr);
    struct CASE_T {
        bool mGradient;  // slot 5
        bool mGodRay;    // slot 0
        std::vector<uint8_t> mOff;
    };
    // A filter is remembered only if it was on. In the second case slot 5 is already off, so the
    // list is just {0}, and kill must leave slot 5 off instead of switching it on.
    const CASE_T cases[] = {{true, true, {5, 0}}, {false, true, {0}}, {true, false, {5}}, {false, false, {}}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gradient " << c.mGradient << ", god ray " << c.mGodRay);
        // Set before start, which looks at the filters once and records those it turns off.
        slot(5)->setEnabled(c.mGradient);
        slot(0)->setEnabled(c.mGodRay);
        tCinema task(mDatabase.get());
        task.start();
        EXPECT_EQ(task.mDisabledFilters, c.mOff) << "remembered in table order, 5 then 0";
        EXPECT_FALSE(slot(5)->isEnabled());
        EXPECT_FALSE(slot(0)->isEnabled());
        EXPECT_TRUE(toneMap()->isEnabled()) << "other filters stay";
        EXPECT_TRUE(mStage->isSuspended());

        // What the stage's scene and filters look like after the cut-scene changed them.
        mStage->getScene()->setRefreshMode(cBgScene::REFRESH_NONE);
        toneMap()->mExposure = 0.25f;
        task.kill();
        EXPECT_EQ(slot(5)->isEnabled(), c.mGradient) << "only the filters it turned off come back on";
        EXPECT_EQ(slot(0)->isEnabled(), c.mGodRay);
        EXPECT_TRUE(task.mDisabledFilters.empty());
        EXPECT_FALSE(mStage->isSuspended());
        EXPECT_EQ(mStage->getScene()->mRefreshMode, cBgScene::REFRESH_NEXT)
            << "the scene re-applies its rows";
        EXPECT_FLOAT_EQ(toneMap()->mExposure, 1.5f) << "the stage's filter settings are read again";
    }

    // With no stage the cut-scene starts and ends all the same.
    mStages->killTasks();
    // killTasks alone does not remove the stage at once; it stops being the current task when the
    // scheduler runs its next frame.
    mTasks->updateFrame();
    ASSERT_EQ(mStages->getCurrentTask(), nullptr);
    slot(0)->setEnabled(true);
    tCinema task(mDatabase.get());
    task.start();
    task.kill();
    EXPECT_TRUE(slot(0)->isEnabled());
}

TEST_F(CinemaTaskWorldTest, CameraDataGroupHoldsTheValidCutsUntilKill) {
    // No game camera: no group, and kill has none to delete.
    {
        tCinema task(mDatabase.get());
        task.start();
        EXPECT_EQ(task.mCameraGroupId, 0u);
        task.kill();
    }

    // Made only now, because the block above needs start to run while no game camera exists.
    Vx::cCameraAnimation* animation = makeCamera();
    ASSERT_NE(animation, nullptr) << "the current game camera's \"Animation\" component";
    tCinema task(mDatabase.get());
    task.start();
    ASSERT_NE(task.mCameraGroupId, 0u);
    // Kill clears the task's id, and the group pointer must not be used after the group is
    // deleted, so the last checks go through this copy.
    const uint32_t id = task.mCameraGroupId;
    const Vx::cCamAnmDataGroup* group = animation->findDataGroup(id);
    ASSERT_NE(group, nullptr);
    // Cuts 0 and 2 are kNoCut, and cut 4 asks for resource 7 where only two exist. Such cuts get
    // no entry at all, so findData gives null instead of an entry without an animation.
    const std::pair<uint32_t, const char*> cuts[] = {
        {0, nullptr}, {1, kCut1}, {2, nullptr}, {3, kCut3}, {4, nullptr}};
    for (const auto& [cut, path] : cuts) {
        SCOPED_TRACE(cut);
        const Vx::cCamAnmDataGroup::DATA_T* data = group->findData(cut);
        if (!path) {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->mpEntry, mFile->find(Vx::cPath(path).getFullPath()));
        EXPECT_NE(data->mpAnimation, nullptr);
    }

    // The script plays cut 3's camera; kill deletes the group and stops it.
    animation->play(group->findData(3), 0.0f);
    ASSERT_NE(animation->getData(), nullptr);
    task.kill();
    EXPECT_EQ(task.mCameraGroupId, 0u);
    EXPECT_EQ(animation->findDataGroup(id), nullptr);
    EXPECT_EQ(animation->getData(), nullptr);
}

TEST_F(CinemaTaskWorldTest, DrawQueuesOneEntryInListsTwoThreeAndNineAndTheDebugLines) {
    mCameras->setCurrent(3);
    // Neither started nor loaded, so it has no models. The entries are queued regardless, and the
    // callback gets the task as its object.
    tCinema task(mDatabase.get());
    task.draw();
    for (uint8_t list = 0; list < Vx::sRenderer::kLayerCount; ++list) {
        SCOPED_TRACE(static_cast<int>(list));
        const Vx::cDrawList& entries = mRenderer->getDrawList(list);
        if (list != 2 && list != 3 && list != 9) {
            EXPECT_EQ(entries.getCount(), 0u);
            continue;
        }
        ASSERT_EQ(entries.getCount(), 1u);
        const Vx::cDrawList::ENTRY_T& entry = entries.getEntry(0);
        // The key holds the priority multiplied by kCapacity plus a smaller part, which the
        // division drops. With camera 3 current, the mask in the next check is 1 << 3 = 8.
        EXPECT_EQ(entry.mKey / Vx::cDrawList::kCapacity, 4208u) << "priority";
        EXPECT_EQ(entry.mCameraMask, 1u << 3) << "the current camera's bit";
        EXPECT_EQ(entry.mpCallback, &tCinema::drawModels);
        EXPECT_EQ(entry.mpObject, &task);
    }

    // The debug display names the cut-scene, the cut and its time in whole frames.
    Vx::sPrint print;
    task.mbDebugDisp = 1;
    task.setCut(2);
    // Has to follow setCut, which restarts the time when the cut changes. 37.4 is printed as 37.
    task.mCutTime = 37.4f;
    task.draw();
    std::string printed;
    // The pieces are joined before comparing, so the check does not depend on how the text is
    // split into commands.
    for (const Vx::sPrint::COMMAND_T& command : print.getCommands()) printed += command.mText;
    EXPECT_EQ(printed, "[Cinema : \"Op\"]\nCut 2 - 37\n");
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

// With a font that lays text out, the telop moves down 8 for every line past the first.
TEST_F(CinemaTaskStartTest, TelopHeightFollowsTheLinesOfTheSubtitle) {
    SampleFont font(*mFont);
    // Given for both languages below, so the middle row has three lines whichever of them is
    // current.
    const std::string three = "One\nTwo\nThree";
    const auto table = talkTable(talkTableText(
        {{"Op_0", {{"CinemaCut", "1"}, {"CinemaFrame", "0"}}},
         {"Op_1", {{"CinemaCut", "1"}, {"CinemaFrame", "1"}, {"Japanese", three}, {"English", three}}},
         {"Op_2", {{"CinemaCut", "1"}, {"CinemaFrame", "2"}}}}));
    tCinema task(mDatabase.get());
    task.start();
    task.setupText(table.get(), table->getGroup("Op"));
    task.setCut(1);
    Vx::cHudGroup* telop = group(task.mTelopGroupId);
    ASSERT_NE(telop, nullptr);
    auto* text = dynamic_cast<Vx::tHudFont*>(telop->findHudByName("Text"));
    ASSERT_NE(text, nullptr);
    // Three lines give 645 + 2 * 8 = 661. The last row is back at 645, which shows that the height
    // is worked out anew from each subtitle and does not add up.
    const std::pair<size_t, float> expected[] = {{1, 645.0f}, {3, 661.0f}, {1, 645.0f}};
    for (size_t row = 0; row < std::size(expected); ++row) {
        SCOPED_TRACE(row);
        // The rows are due at frames 0, 1 and 2 of the cut, so each update brings the next one and
        // the row index equals the loop index.
        task.updateA();
        ASSERT_EQ(task.getTextIndex(), static_cast<int32_t>(row));
        EXPECT_EQ(text->getLines().size(), expected[row].first);
        EXPECT_EQ(text->mPos[1].mCurrent, expected[row].second);
        EXPECT_FALSE(text->mPos[1].isActive()) << "placed at once";
    }
    task.kill();
}

}  // namespace
}  // namespace yoha::test
