/*
 * Tests season objects, the stage's sound records and the lamp component against playing audio
 * channels and light tables. Seasons and sounds are driven through the stage's updateA(), which
 * compares them with the calendar and the hour; the lamp is stepped by calling its update()
 * directly. Seasons and sound records refer to channels by serial number, so an ended channel is
 * noticed by looking it up. Leaving, finishing and removal of a season are separate steps, and the
 * order of updates in the tests follows them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stage/SceneEnvSupport.h"
#include "stage/cBgSound.h"
#include "stage/iBgComponent.h"
#include "stage/iBgSeason.h"

namespace yoha::test {
namespace {

// A season object that plays the sounds it is given and counts its day and night calls.
class SoundingSeason : public iBgSeason {
public:
    SoundingSeason(tBg* stage, uint8_t season) : iBgSeason(stage), mSeason(season) {}
    // Fixed at construction, so a test makes the season leave by changing the calendar month.
    uint8_t getSeason() const override { return mSeason; }
    void onDayNightChanged() override { ++mDayNightCalls; }
    uint8_t mSeason;
    int mDayNightCalls = 0;
};

class iBgSeasonTest : public SceneEnvFixture {};

// Walks one season through running, leaving and finished, with two channels that end at different
// times.
TEST_F(iBgSeasonTest, StateMachineFadesOnceAndFinishesWhenItsChannelsEnd) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    cBgScene& scene = *stage->getScene();
    auto owned = std::make_unique<SoundingSeason>(stage.get(), 0);
    // The scene takes ownership below, so this reference holds only until the scene deletes the
    // season in the last update.
    SoundingSeason& spring = *owned;
    Vx::cAudioChannel* a = mSounds->front->play(0, 20);
    Vx::cAudioChannel* b = mSounds->front->play(0, 21);
    // The 0 sits between two live serials, to show that dropping it keeps the others in order.
    spring.mSoundIds = {a->getSerial(), 0, b->getSerial()};
    scene.mSeasons.push_back(std::move(owned));
    EXPECT_FALSE(spring.isFinished()) << "never before it leaves";

    stage->updateA();
    EXPECT_EQ(spring.mState, iBgSeason::STATE_RUNNING);
    EXPECT_EQ(spring.mDayNightCalls, 1) << "the night flag starts unknown";
    EXPECT_EQ(spring.mSoundIds, (std::vector<int32_t>{a->getSerial(), b->getSerial()}))
        << "id 0 is never live";
    stage->updateA();
    EXPECT_EQ(spring.mDayNightCalls, 1);
    setHour(kNightHour);
    stage->updateA();
    EXPECT_EQ(spring.mDayNightCalls, 2);

    // Month 1 does not belong to season 0, so the next update starts the leave.
    mDate->mDate.mMonth = 1;
    stage->updateA();
    EXPECT_EQ(spring.mState, iBgSeason::STATE_LEAVING);
    // A rate of -1/300 takes full volume down to silence in 300 frames.
    EXPECT_NEAR(a->mStopRate.load(), -1.0f / 300.0f, 1e-7f);
    a->mStopRate = -0.5f;  // as if half faded: a second leave must not restart the fade
    spring.leave();
    EXPECT_EQ(a->mStopRate.load(), -0.5f);

    a->kill();
    stage->updateA();
    EXPECT_EQ(spring.mState, iBgSeason::STATE_LEAVING) << "one channel still plays";
    b->kill();
    stage->updateA();
    // A finished season stays in the list for one more update, which is why it may still be read
    // on the next line.
    ASSERT_EQ(scene.mSeasons.size(), 1u);
    EXPECT_EQ(spring.mState, iBgSeason::STATE_FINISHED);
    stage->updateA();
    EXPECT_TRUE(scene.mSeasons.empty()) << "deleted on the next update";
}

TEST_F(iBgSeasonTest, WithoutSoundsItFinishesOnTheFrameItLeavesAndItsEndStopsItsChannels) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    cBgScene& scene = *stage->getScene();
    // Season 2 is not the current one, so the first update already makes it leave, and with no
    // channels to wait for it finishes at once.
    scene.mSeasons.push_back(std::make_unique<SoundingSeason>(stage.get(), 2));
    stage->updateA();
    EXPECT_EQ(scene.mSeasons.at(0)->mState, iBgSeason::STATE_FINISHED) << "left and finished at once";
    stage->updateA();
    EXPECT_TRUE(scene.mSeasons.empty());

    // Never handed to the scene: this part looks at the destructor alone, which stops channels
    // without a fade.
    auto summer = std::make_unique<SoundingSeason>(stage.get(), 0);
    Vx::cAudioChannel* loop = mSounds->front->play(0, 22);
    summer->mSoundIds = {loop->getSerial()};
    // Copied beforehand, so that the check can look the channel up by number and not touch a
    // pointer to a stopped channel.
    const int32_t key = loop->getSerial();
    summer.reset();
    EXPECT_EQ(channel(key), nullptr) << "stopped at once";
}

TEST_F(iBgSeasonTest, StageSoundsFadeByTheDayAndAreStoppedWithTheStage) {
    struct Case {
        float hour;
        uint32_t flags;
        float min;
        float max;
        float target;
    };
    // The target is the maximum when the bound time matches the hour and the minimum otherwise. A
    // maximum of 1.5 is cut to 1.0. With both flags at night the result is the minimum 0.2, so the
    // day flag decides.
    const Case cases[] = {
        {kNightHour, cBgSound::FLAG_DAY_BOUND, 0.0f, 0.9f, 0.0f},
        {kDayHour, cBgSound::FLAG_DAY_BOUND, 0.0f, 0.9f, 0.9f},
        {kDayHour, cBgSound::FLAG_DAY_BOUND, 0.2f, 1.5f, 1.0f},
        {kNightHour, cBgSound::FLAG_NIGHT_BOUND, 0.2f, 0.7f, 0.7f},
        {kNightHour, cBgSound::FLAG_NIGHT_BOUND | cBgSound::FLAG_DAY_BOUND, 0.2f, 0.7f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + " flags " + std::to_string(c.flags));
        setHour(c.hour);
        Vx::cAudioChannel* live = mSounds->front->play(0, 30);
        // Sets 0.5 in no time, which gives the coming fade a known start.
        live->setVolume(0.5f, 0);
        // The constructor itself starts the 180 frame fade, and the record stops its channel at
        // the end of each pass.
        const cBgSound sound(live->getSerial(), c.flags, Vx::cRangeValue<float>(c.min, c.max));
        EXPECT_FLOAT_EQ(live->mVolume.mStart, 0.5f);
        EXPECT_FLOAT_EQ(live->mVolume.mEnd, c.target);
        EXPECT_EQ(live->mVolume.mDuration, 180.0f);
        mSounds->forgetRecent();
    }

    // A plain record leaves the volume alone; deleting it stops a live channel only.
    Vx::cAudioChannel* plain = mSounds->front->play(0, 31);
    plain->setVolume(0.4f, 0);
    auto record = std::make_unique<cBgSound>(plain->getSerial(), 0, Vx::cRangeValue<float>(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(plain->mVolume.mEnd, 0.4f);
    record.reset();
    EXPECT_FALSE(plain->isLiveChannel());
    Vx::cAudioChannel* ended = mSounds->front->play(0, 32);
    const int32_t key = ended->getSerial();
    record = std::make_unique<cBgSound>(key, cBgSound::FLAG_DAY_BOUND, Vx::cRangeValue<float>(0.0f, 1.0f));
    // Marks the channel as ended by hand; deleting the record must then leave its task state
    // untouched.
    ended->mChannelState = Vx::cAudioChannel::CH_ENDED;
    record.reset();
    EXPECT_EQ(ended->getState(), Vx::Task::STATE_NEW) << "an ended channel is not stopped again";
    ended->mChannelState = Vx::cAudioChannel::CH_PLAYING;

    // The stage re-fades over 300 frames when day turns to night.
    setHour(kDayHour);
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    Vx::cAudioChannel* bird = mSounds->front->play(0, 33);
    stage->addSound(std::make_unique<cBgSound>(bird->getSerial(), cBgSound::FLAG_DAY_BOUND,
                                               Vx::cRangeValue<float>(0.1f, 0.8f)));
    // The first update must not restart the fade that the record began, so the duration stays 180
    // and not 300.
    stage->updateA();
    EXPECT_FLOAT_EQ(bird->mVolume.mEnd, 0.8f);
    EXPECT_EQ(bird->mVolume.mDuration, 180.0f) << "the record's own fade is kept";
    setHour(kNightHour);
    stage->updateA();
    EXPECT_FLOAT_EQ(bird->mVolume.mEnd, 0.1f);
    EXPECT_EQ(bird->mVolume.mDuration, 300.0f);
    stage->kill();
    EXPECT_FALSE(bird->isLiveChannel()) << "the stage's end stops its sounds";
}

class cBgComDayIlluminateTest : public SceneEnvFixture {
protected:
    // Builds a stage whose main light table has one row per name, in the given order, with values
    // counting up from 10 so that no two rows are alike.
    std::unique_ptr<tBg> stageWithLevels(const std::vector<std::string>& names) {
        std::vector<SceneRow> rows = {timeRow("All", "All", "All", 1)};
        float v = 10.0f;
        for (const std::string& name : names) rows.push_back(lightRow(name, "", "", "", v++));
        load(lightHeader(), rows);
        std::unique_ptr<tBg> stage = loaded(makeStage());
        EXPECT_NE(stage->getScene()->findMainParam(), nullptr);
        return stage;
    }
    // The stage owns the component, so the reference is good for as long as the stage lives. Both
    // life values are set before start(), and the level rows can be read right after it.
    static cBgComDayIlluminate& lamp(tBg& stage, float life, float lifeMax) {
        auto component = std::make_unique<cBgComDayIlluminate>(&stage);
        component->mLife = life;
        component->mLifeMax = lifeMax;
        cBgComDayIlluminate& made = *component;
        stage.addComponent(std::move(component));
        made.start();
        return made;
    }
};

// The names come out of order and with Dusk among them, to show that just the LightLevel rows are
// taken and that the level number picks the matching one.
TEST_F(cBgComDayIlluminateTest, LevelsStepDownAsLifeRunsOutAndFadeUpWhenItIsRaised) {
    std::unique_ptr<tBg> stage = stageWithLevels({"LightLevel2", "Dusk", "LightLevel0", "LightLevel1"});
    cBgComDayIlluminate& light = lamp(*stage, 10.0f, 10.0f);
    ASSERT_EQ(light.mLevelRows.size(), 3u);
    cBgSceneParam& main = *stage->getScene()->findMainParam();
    const uint32_t level[3] = {Vx::hashString("LightLevel0"), Vx::hashString("LightLevel1"),
                               Vx::hashString("LightLevel2")};

    // Each update takes 1 off the life before the level is worked out.
    light.update();
    EXPECT_EQ(light.mLevel, 2) << "life 9 of 10: the top row";
    EXPECT_EQ(main.mFromHash, 0u) << "from no level";
    EXPECT_EQ(main.mToHash, level[2]);
    EXPECT_EQ(main.mFade.mDuration, 120.0f);

    // int(life / 10 x 2 + 0.99999): 2 above life 5, 1 above life 0, then 0.
    struct Step {
        int frames;
        uint8_t level;
    };
    // After the first update life is 9. Three frames bring it to 6, int(2.19999) = 2; one more to
    // 5, int(1.99999) = 1; four more to 1, int(1.19999) = 1; the next to 0, int(0.99999) = 0. The
    // last three frames show that it stays there.
    for (const Step& s : {Step{3, 2}, Step{1, 1}, Step{4, 1}, Step{1, 0}, Step{3, 0}}) {
        for (int i = 0; i < s.frames; ++i) light.update();
        EXPECT_EQ(light.mLevel, s.level) << "life " << light.mLife;
    }
    EXPECT_EQ(light.mLife, 0.0f) << "never below 0";
    // The last change was from level 1 to 0, and the idle frames after it must not have started
    // another fade.
    EXPECT_EQ(main.mFromHash, level[1]);
    EXPECT_EQ(main.mToHash, level[0]);
    EXPECT_EQ(main.mFade.mDuration, 120.0f);

    // The update makes this 7, int(2.39999) = 2, so the level goes from 0 straight to 2 without
    // stopping at 1.
    light.mLife = 8.0f;
    light.update();
    EXPECT_EQ(light.mLevel, 2);
    EXPECT_EQ(main.mFromHash, level[0]);
    EXPECT_EQ(main.mToHash, level[2]);
    EXPECT_EQ(main.mFade.mDuration, 30.0f) << "a rise is quick";
}

TEST_F(cBgComDayIlluminateTest, NoLifeMaxKeepsTheLastRowAndNoRowsDoNothing) {
    std::unique_ptr<tBg> stage = stageWithLevels({"LightLevel1", "LightLevel0"});
    // A maximum of 0 cannot be divided by, so the level stays at the last of the two rows, index
    // 1, even after more updates than the life of 3.
    cBgComDayIlluminate& light = lamp(*stage, 3.0f, 0.0f);
    for (int i = 0; i < 5; ++i) light.update();
    EXPECT_EQ(light.mLevel, 1);

    // A scene without a main table: no rows, nothing runs.
    std::unique_ptr<tBg> dark = makeBareStage("Dark");
    // Even with a valid life and maximum, update() has to return before it takes anything off the
    // life.
    cBgComDayIlluminate& none = lamp(*dark, 3.0f, 10.0f);
    none.update();
    EXPECT_TRUE(none.mLevelRows.empty());
    EXPECT_EQ(none.mLevel, cBgComDayIlluminate::kNoLevel);
    EXPECT_EQ(none.mLife, 3.0f) << "nothing runs";
}

}  // namespace
}  // namespace yoha::test
