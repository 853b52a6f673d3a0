#include "flow/cEndroll.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StageTestSupport.h"
#include "audio/cAudioVolume.h"
#include "audio/sAudio.h"
#include "event/cEventObject.h"
#include "file/cResourceCsvCredits.h"
#include "game/file/GameTableSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tMoveCamera.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "stage/cBgModel.h"
#include "state/cSpecDate.h"
#include "support/PadStubs.h"
#include "widget/cHudGroup.h"
#include "widget/iParam.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudVScroll.h"

namespace yoha::test {
namespace {

class cEndrollTest : public ActionStageFixture {
protected:
    void SetUp() override {
        ActionStageFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvCredits);
        mHud = std::make_unique<Vx::sHud>();
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tMoveCamera>(0);
        mCamera->mPosition = {};
        mAudio = std::make_unique<Vx::sAudio>(Vx::nAudio::SETTING_T{100, 1, 0, 8});
    }
    void TearDown() override {
        mAction.reset();
        // Widgets the tests gave the scheduler go before their HUD.
        mTasks->killAll();
        mTasks->updateFrame();
        mTasks->updateFrame();
        mCamera.reset();
        mCameras.reset();
        mHud.reset();
        mAudio.reset();
        ActionStageFixture::TearDown();
    }

    uint32_t calendarFlags() const { return sSpec::get()->getDate()->mFlags; }
    float effectGain() const { return mAudio->getVolume()->getGain(cEndroll::kEffectCategory); }
    size_t groupsInList(uint32_t list) const { return mHud->getGroups(list).size(); }

    // A stage model of the path at x along the axis.
    std::shared_ptr<cBgModel> model(const char* path, float x) {
        auto m = std::make_shared<cBgModel>(nullptr, path, nullptr);
        m->mPosition = {x, 0.0f, 0.0f};
        return m;
    }
    // A skip group whose flag word the gauge's handler would set.
    Vx::cHudGroup& skipGroup(cEndroll& credits, uint32_t flags) {
        Vx::cHudGroup* group = mHud->createGroup(cEndroll::kHudList).get();
        group->mParams.push_back(std::make_unique<Vx::cParam<unsigned int>>(flags));
        group->mParams.push_back(std::make_unique<Vx::cParam<float>>(0.0f));
        credits.mSkipGroupId = group->getId();
        return *group;
    }

    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tMoveCamera> mCamera;
    std::unique_ptr<Vx::sAudio> mAudio;
};

TEST_F(cEndrollTest, StartsOnceAndItsEndGivesCalendarAndSoundBack) {
    cSpecDate& date = *sSpec::get()->getDate();
    date.mFlags = cSpecDate::FLAG_DAY;
    const size_t groups = groupsInList(cEndroll::kHudList);
    {
        cEndroll credits;
        EXPECT_EQ(credits.mbStarted, 0);
        credits.start();
        EXPECT_EQ(credits.mbStarted, 1);
        EXPECT_EQ(calendarFlags(), cSpecDate::FLAG_DAY | cEndroll::kCalendarBits);
        EXPECT_EQ(effectGain(), 0.0f);
        const int32_t skip = credits.mSkipGroupId;
        EXPECT_NE(skip, 0);
        credits.start();
        EXPECT_EQ(credits.mSkipGroupId, skip);
        EXPECT_EQ(groupsInList(cEndroll::kHudList), groups + 1) << "one skip group";
    }
    EXPECT_EQ(calendarFlags(), cSpecDate::FLAG_DAY);
    EXPECT_EQ(effectGain(), 1.0f);

    // Credits still running when the process goes are deleted with it.
    sAction& game = action();
    game.mEnding = new cEndroll();
    game.mEnding->start();
    EXPECT_EQ(calendarFlags() & cEndroll::kCalendarBits, cEndroll::kCalendarBits);
    mAction.reset();
    EXPECT_EQ(calendarFlags(), cSpecDate::FLAG_DAY);
    EXPECT_EQ(effectGain(), 1.0f);
}

TEST_F(cEndrollTest, RollScrollsAgainstItsDurationOr600Frames) {
    struct CASE {
        float seconds;
        int frames;
        float rate;
    };
    // The timer's base rate is 60 frames a second and its step 1 frame.
    const CASE cases[] = {{0.0f, 300, 0.5f}, {0.0f, 900, 1.0f}, {10.0f, 150, 0.25f}, {10.0f, 60, 0.1f}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.frames);
        cEndroll credits;
        credits.setupRoll(c.seconds);
        EXPECT_EQ(credits.mDuration, c.seconds * 60.0f);
        Vx::cHudGroup* roll = mHud->findGroup(credits.mRollGroupId);
        ASSERT_NE(roll, nullptr);
        auto* scroll = new Vx::tHudVScroll();
        scroll->mHeight = 400.0f;
        scroll->mpGroup = roll;
        roll->addWidget(scroll);
        mTasks->add(scroll, 7);
        credits.start();
        credits.mbScrolling = 1;
        for (int i = 0; i < c.frames; ++i) credits.update();
        EXPECT_EQ(credits.mElapsed, static_cast<float>(c.frames));
        Vx::tHudVScroll expected;
        expected.mHeight = 400.0f;
        expected.setScrollRate(c.rate);
        EXPECT_FLOAT_EQ(scroll->mScrollOffset, expected.mScrollOffset);
    }
}

TEST_F(cEndrollTest, SkipHappensOnceWhenNothingBlocksIt) {
    addStages();
    addTestStage("Event_EdAfter", "Field");
    sAction& game = action();
    cEndroll credits;
    credits.start();
    Vx::cHudGroup& gauge = skipGroup(credits, 0);
    const size_t events = game.mStage.getEventTask()->getEventCount();
    credits.update();
    EXPECT_EQ(credits.mbSkipped, 0) << "the gauge is not full";

    *static_cast<uint32_t*>(gauge.mParams[0]->getValuePtr()) = 1;
    for (const uint32_t blocking : {0x80000u, 0x100000u}) {
        game.mScene.mSceneFlags = blocking;
        credits.update();
        EXPECT_EQ(credits.mbSkipped, 0);
    }
    credits.mbSkipDisabled = 1;
    game.mScene.mSceneFlags = 0;
    credits.update();
    EXPECT_EQ(credits.mbSkipped, 0);
    credits.mbSkipDisabled = 0;
    game.mStage.mMove.mFadeColour = 0x00FFFFFFu;
    credits.update();
    EXPECT_EQ(credits.mbSkipped, 1);
    EXPECT_EQ(game.mStage.mMove.mFadeColour, 0xFF000000u);
    EXPECT_EQ(game.mStage.getEventTask()->getEventCount(), events + 1);
    game.mScene.mSceneFlags = 0;
    credits.update();
    EXPECT_EQ(game.mStage.getEventTask()->getEventCount(), events + 1) << "never again";
}

TEST_F(cEndrollTest, SkipWithoutTheAfterStageLogsAndStillCounts) {
    mark();
    sAction& game = action();
    cEndroll credits;
    credits.start();
    skipGroup(credits, 1);
    credits.update();
    EXPECT_EQ(credits.mbSkipped, 1);
    EXPECT_TRUE(hasText(logSinceMark(), "cStage::eventAreaMove: Bg not found"));
    EXPECT_EQ(game.mStage.mMove.mFadeColour, 0xFF000000u);
}

TEST_F(cEndrollTest, ThinningByCameraDistance) {
    const char* const* paths = cEndroll::kModelPaths;
    std::vector<std::shared_ptr<cBgModel>> models;
    for (int i = 0; i < 9; ++i) models.push_back(model(paths[0], 2000.0f));
    models.push_back(model(paths[1], 1000.0f));
    models.push_back(model(paths[3], 10000.0f));
    models.push_back(model(paths[3], 9999.0f));
    models.push_back(model(paths[4], 2000.0f));
    models.push_back(model(paths[4], 1999.0f));
    models.push_back(model(paths[2], 3000.0f));
    models.push_back(model("Model/Bg/Other/Other.zkmdl", 0.0f));
    cEndroll credits;
    credits.collectModels(models);
    EXPECT_EQ(credits.getModelList(0).size(), 9u);
    EXPECT_EQ(credits.getModelList(1).size(), 1u);
    EXPECT_EQ(credits.getModelList(2).size(), 1u);
    EXPECT_EQ(credits.getModelList(3).size(), 2u);
    EXPECT_EQ(credits.getModelList(4).size(), 2u);

    models[1]->mFlags = 0x81;
    credits.updateLod();
    // Hiding sets bit 6 of the flag word alone; the hidden instance keeps its update.
    EXPECT_EQ(models[1]->mFlags, 0xC1u);
    EXPECT_EQ(models[1]->mbActive, 1);
    // Plant list 0 at 2000: step 4.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(models[i]->isHidden(), i % 4 != 0) << i;
    EXPECT_FALSE(models[9]->isHidden()) << "below 1200 every plant shows";
    EXPECT_TRUE(models[10]->isHidden()) << "road at exactly 10,000";
    EXPECT_FALSE(models[11]->isHidden());
    EXPECT_TRUE(models[12]->isHidden()) << "water at 2000";
    EXPECT_FALSE(models[13]->isHidden());
    EXPECT_TRUE(models[14]->isHidden()) << "plants at 3000 hide";
    EXPECT_FALSE(models[15]->isHidden()) << "not listed";

    // The camera moves: what was hidden comes back.
    mCamera->mPosition = {2000.0f, 0.0f, 0.0f};
    credits.updateLod();
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(models[i]->isHidden()) << i;
    EXPECT_FALSE(models[12]->isHidden());

    mCamera->mPosition = {};
    credits.updateLod();
    credits.resetLod();
    for (const auto& m : models) EXPECT_FALSE(m->isHidden());
    EXPECT_EQ(models[1]->mFlags, 0x81u);

    struct STEP {
        float d2;
        uint8_t step;
    };
    for (const STEP& s : {STEP{1439999.0f, 1}, STEP{1440000.0f, 2}, STEP{3240000.0f, 4}, STEP{5760000.0f, 8},
                          STEP{9000000.0f, 0}}) {
        EXPECT_EQ(cEndroll::plantStep(s.d2), s.step) << s.d2;
    }
    // The grass fields' table, largest distance first.
    const auto& grass = cEndroll::getGrassTable();
    ASSERT_EQ(grass.size(), 5u);
    const uint8_t steps[] = {0, 16, 8, 4, 2};
    for (size_t i = 0; i < grass.size(); ++i) {
        EXPECT_EQ(grass[i].mStep, steps[i]);
        if (i > 0) {
            EXPECT_GT(grass[i - 1].mDistance2, grass[i].mDistance2);
        }
    }
    EXPECT_EQ(grass.front().mDistance2, 25000000.0f);
}

// The thinning decides from its own copy of the listed instances' positions and hidden bits
// and writes an instance only when its state changes; every way the lists or the instances
// change has to reach that copy.
TEST_F(cEndrollTest, ThinningFollowsListingResetRefreshAndStart) {
    const char* const* paths = cEndroll::kModelPaths;
    // Plants at 2000 (every fourth shows), water at 2000 (hidden).
    std::vector<std::shared_ptr<cBgModel>> first;
    for (int i = 0; i < 4; ++i) first.push_back(model(paths[0], 2000.0f));
    first.push_back(model(paths[4], 2000.0f));
    const auto expectThinned = [&](const char* when) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(first[i]->isHidden(), i != 0) << when << ": plant " << i;
        EXPECT_TRUE(first[4]->isHidden()) << when << ": water";
    };
    cEndroll credits;
    credits.collectModels(first);
    credits.updateLod();
    expectThinned("first frame");

    // Reset shows everything; the next frame hides the same instances again.
    credits.resetLod();
    for (const auto& m : first) EXPECT_FALSE(m->isHidden());
    credits.updateLod();
    expectThinned("after reset");

    // Instances listed later continue the list's index and are taken as they are: one listed
    // hidden where its step shows it comes back.
    std::vector<std::shared_ptr<cBgModel>> more;
    for (int i = 0; i < 4; ++i) more.push_back(model(paths[0], 2000.0f));
    more[0]->setHidden(true);
    credits.collectModels(more);
    credits.updateLod();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(more[i]->isHidden(), i != 0) << "listed later: plant " << 4 + i;
    expectThinned("after listing more");

    // Moved or hidden from outside, then refreshed: the thinning works from the new state.
    first[4]->mPosition = {100.0f, 0.0f, 0.0f};
    first[0]->setHidden(true);
    first[1]->mPosition = {5000.0f, 0.0f, 0.0f};
    first[1]->setHidden(false);
    credits.refreshLod();
    credits.updateLod();
    EXPECT_FALSE(first[4]->isHidden()) << "the water moved close";
    EXPECT_FALSE(first[0]->isHidden()) << "hidden from outside, shown by its step";
    EXPECT_TRUE(first[1]->isHidden()) << "shown from outside, moved beyond 3000";

    // Starting lists anew (no stage here, so nothing): the instances listed before are left
    // as they are.
    credits.start();
    first[2]->setHidden(false);
    more[0]->setHidden(true);
    credits.updateLod();
    credits.resetLod();
    EXPECT_FALSE(first[2]->isHidden());
    EXPECT_TRUE(more[0]->isHidden());
}

TEST_F(cEndrollTest, NoStageLeavesTheListsEmpty) {
    cEndroll credits;
    credits.start();
    for (uint32_t i = 0; i < cEndroll::kModelListCount; ++i) EXPECT_TRUE(credits.getModelList(i).empty());
    credits.updateLod();
    credits.resetLod();
}

TEST_F(cEndrollTest, CreditTextFromTheTable) {
    resident(cEndroll::kCreditsPath, csvTable({"Code", "PostJp", "PostEn", "NameJp", "NameEn"},
                                              {{"Cast_1", "P1", "Hero", "N1", "Alice"}, {"Cast", "PC", "Solo", "NC", "Bob"}}));
    ASSERT_NE(cEndroll::getCreditsTable(), nullptr);
    Vx::tHudFont text;
    cEndroll::setCreditText(&text, "Cast_1");
    EXPECT_EQ(text.getText(), "Hero  Alice");
    Vx::tHudFont plain;
    cEndroll::setCreditText(&plain, "Cast");
    EXPECT_EQ(plain.getText(), "") << "no '_': nothing";
    cEndroll::setCreditText(&plain, "Cast_9");
    EXPECT_EQ(plain.getText(), "");
}

TEST_F(cEndrollTest, PanSlidesAlongMinusXFromThePanStart) {
    cEndroll credits;
    credits.mElapsed = 10.0f;
    credits.mPanStart = 4.0f;
    const Vx::Vec3 position{100.0f, 50.0f, -300.0f};
    const Vx::Vec3 target{100.0f, 40.0f, 0.0f};
    credits.panCamera({7.0f, 7.0f, 7.0f}, 1.0f, position, target);
    // s = 6, n = 60 frames.
    EXPECT_EQ(mCamera->mPositionEasing.mStart, position + Vx::Vec3(-9.0f, 0.0f, 0.0f));
    EXPECT_EQ(mCamera->mPositionEasing.mEnd, position + Vx::Vec3(-99.0f, 0.0f, 0.0f));
    EXPECT_EQ(mCamera->mTargetEasing.mStart, target + Vx::Vec3(-9.0f, 0.0f, 0.0f));
    EXPECT_EQ(mCamera->mTargetEasing.mEnd, target + Vx::Vec3(-99.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mCamera->mPositionEasing.isActive());
    // No time to pan: the easing stops at the start.
    credits.panCamera({}, 0.0f, position, target);
    EXPECT_FALSE(mCamera->mPositionEasing.isActive());
    EXPECT_EQ(mCamera->mPositionEasing.mCurrent, position + Vx::Vec3(-9.0f, 0.0f, 0.0f));
}

// The ending stage's script, run by the frame loop, builds and starts the credits, scrolls them,
// pans the camera and thins the stage's plants, road and water as the camera goes; a held cancel
// fills the skip gauge and moves on to the after stage. When the process ends the calendar and
// the sound effects are given back.
TEST_F(cEndrollTest, AnEndingStageScriptRollsPansThinsAndAHeldSkipMovesOn) {
    constexpr const char* kEndingScript = "Script/stage/Ending.vxs";
    addStages();
    addTestStage("Event_EdAfter", "Field");
    addTestStage("Ending", "Field", 0, kEndingScript);
    resident(cEndroll::kCreditsPath, csvTable({"Code", "PostJp", "PostEn", "NameJp", "NameEn"},
                                              {{"Cast_0", "C", "Cast", "-", "-"},
                                               {"Cast_1", "P1", "Hero", "N1", "Alice"},
                                               {"Cast_2", "P2", "Friend", "N2", "Bob"},
                                               {"Music_0", "M", "Music", "-", "-"},
                                               {"Music_1", "P3", "Composer", "N3", "Carol"}}));
    writeData(cEndroll::kRollLayout, R"({"Hud": [{"Class": "VScroll", "mName": "Endroll"}]})");
    writeData(cEndroll::kSkipLayout, R"({"Hud": [{"Class": "GaugeRect", "mName": "Gauge"}]})");
    // Create, hold the table, a 10 s roll, start, scroll, pan from here over 10 s from the
    // origin looking along +z; then thin every frame.
    loadScript(kEndingScript,
               ".script 1 8 16\n"
               "    32.43\n"
               "    32.46 \"Param/Game/Credits.csvcr\"\n"
               "    32.48 $10\n"
               "    32.49\n"
               "    32.53\n"
               "    32.54\n"
               "    32.55 $0.0, $0.0, $0.0, $10.0, $0.0, $0.0, $0.0, $0.0, $0.0, $100.0\n"
               "thin: 32.57\n"
               "    1.0 n16=1\n"
               "    2.0 @thin\n");
    // The area move the skip starts runs until the next stage takes over.
    loadScript("Script/event/System/AreaMove.vxs", ".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n");
    Vx::sPad pads(std::make_unique<NoPads>());
    // The camera is a task of the scheduler, as the process's cameras are.
    mCamera.reset();
    auto* camera = new Vx::tMoveCamera(0);
    camera->mPosition = {};
    ASSERT_TRUE(mTasks->add(camera, 3));

    sAction& game = action();
    cSpecDate& date = *sSpec::get()->getDate();
    date.mFlags = cSpecDate::FLAG_DAY;
    stage().load({"Ending", "-"});
    mFile->waitIdle();
    stage().mMove.mFlags = cStage::MOVE_T::FLAG_FIRST_AREA;
    stage().enterArea({"Ending", "-"});
    tBg* ending = mBg->getCurrentTask();
    ASSERT_NE(ending, nullptr);
    ASSERT_NE(stage().mStageScriptTask, nullptr);
    game.mScene.mSceneFlags = 0;
    const uint32_t calendar = date.mFlags;
    ASSERT_EQ(calendar & cEndroll::kCalendarBits, 0u);

    // Nine plants ahead at 2000, the road at 9900 ahead, the water 2100 behind.
    std::vector<std::shared_ptr<cBgModel>> plants;
    for (int i = 0; i < 9; ++i) {
        plants.push_back(model(cEndroll::kModelPaths[0], 2000.0f));
        ending->addModel(plants.back());
    }
    const std::shared_ptr<cBgModel> road = model(cEndroll::kModelPaths[3], 9900.0f);
    const std::shared_ptr<cBgModel> water = model(cEndroll::kModelPaths[4], -2100.0f);
    ending->addModel(road);
    ending->addModel(water);
    const auto shown = [](const std::shared_ptr<cBgModel>& m) { return !m->isHidden(); };

    const auto frame = [&] {
        mHud->update();
        game.update();
        mTasks->updateFrame();
    };
    frame();
    cEndroll* credits = game.mEnding;
    ASSERT_NE(credits, nullptr) << "the script made the credits";
    EXPECT_EQ(credits->mbStarted, 1);
    EXPECT_EQ(credits->mbScrolling, 1);
    EXPECT_EQ(credits->mDuration, 600.0f);
    EXPECT_EQ(date.mFlags & cEndroll::kCalendarBits, cEndroll::kCalendarBits);
    EXPECT_EQ(effectGain(), 0.0f);
    EXPECT_EQ(credits->getModelList(0).size(), 9u);
    EXPECT_EQ(credits->getModelList(3).size(), 1u);
    EXPECT_EQ(credits->getModelList(4).size(), 1u);
    Vx::cHudGroup* roll = mHud->findGroup(credits->mRollGroupId);
    ASSERT_NE(roll, nullptr);
    auto* scroll = dynamic_cast<Vx::tHudVScroll*>(roll->findHudByName(cEndroll::kRollWidget));
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->getRows().size(), 0u) << "the roll holds the table's lines";
    for (int i = 0; i < 9; ++i) EXPECT_EQ(shown(plants[i]), i % 4 == 0) << i;
    EXPECT_TRUE(shown(road));
    EXPECT_FALSE(shown(water));

    for (int i = 1; i < 100; ++i) frame();
    const float offsetAt100 = scroll->mScrollOffset;
    EXPECT_EQ(credits->mScroll, 99.0f);
    EXPECT_NEAR(camera->mPosition.x, -150.0f, 1.5f) << "1.5 units a frame along -x";
    EXPECT_NEAR(camera->mTarget.z, 100.0f, 1e-3f);
    EXPECT_FALSE(shown(road)) << "the road is 10,050 away now";
    EXPECT_TRUE(shown(water));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(shown(plants[i]), i % 4 == 0) << i;

    for (int i = 100; i < 300; ++i) frame();
    EXPECT_NEAR(scroll->mScrollOffset, offsetAt100 * 299.0f / 99.0f, 1e-2f) << "the roll went on";
    EXPECT_NEAR(camera->mPosition.x, -450.0f, 1.5f);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(shown(plants[i]), i % 8 == 0) << "the plants farther off: " << i;

    // The skip: 119 frames of a held cancel are not enough, the 120th moves on once.
    const size_t events = stage().getEventTask()->getEventCount();
    pads.getMerged().mData = Vx::cPadButton::kCancel;
    for (int i = 0; i < 119; ++i) frame();
    EXPECT_EQ(credits->mbSkipped, 0);
    EXPECT_EQ(stage().getEventTask()->getEventCount(), events);
    frame();
    EXPECT_EQ(credits->mbSkipped, 1);
    EXPECT_EQ(stage().mMove.mFadeColour, 0xFF000000u);
    ASSERT_EQ(stage().getEventTask()->getEventCount(), events + 1);
    const cEventObject* move = stage().getEventTask()->getEvents().back();
    ASSERT_NE(move->mScript, nullptr);
    EXPECT_EQ(move->mScript->mKind, cEvComScript::KIND_AREA_MOVE);
    EXPECT_EQ(*move->mScript->getTextParam(cEvComScript::PARAM_BG_NAME), "Event_EdAfter");
    pads.getMerged().mData = 0;

    // The process ends with the credits still held: calendar bits and sound come back.
    game.exit();
    EXPECT_EQ(game.mEnding, nullptr);
    EXPECT_EQ(date.mFlags & cEndroll::kCalendarBits, 0u) << "the calendar bits are given back";
    EXPECT_EQ(date.mFlags & cSpecDate::FLAG_DAY, calendar & cSpecDate::FLAG_DAY);
    EXPECT_EQ(effectGain(), 1.0f);
}

}  // namespace
}  // namespace yoha::test
