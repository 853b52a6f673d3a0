/*
 * Starts bare stages under a chosen calendar weather and checks the weather states that appear in
 * the stage's scene: how rain and snow fade in and out, how the rain's sound lives on or stops,
 * how snow is tinted and sized, and which hits raindrops send to effect receivers. One updateA
 * call counts as one frame, so the loop counts are the fade times under test. The states belong to
 * the scene, whose list changes when the weather does, so a state fetched by index may move or be
 * deleted by a later update.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/sAction.h"
#include "game/stage/SceneEnvSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgWeather.h"
#include "stage/tWRRain.h"
#include "stage/tWRSnow.h"

namespace yoha::test {
namespace {

// A receiver that keeps every hit it is given.
class CountingReceiver : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return 1; }
    Vx::Vec2 getSize() const override { return Vx::Vec2(100.0f, 100.0f); }
};

class cBgWeatherTest : public SceneEnvFixture {
protected:
    // A started stage under the calendar's weather.
    std::unique_ptr<tBg> startedStage(uint8_t weather, uint32_t flags = 0, uint8_t envSound = 0) {
        // The weather is set before the stage is made and the flags are written before start(), so
        // the stage sees both when it starts.
        setWeather(weather);
        std::unique_ptr<tBg> stage = makeBareStage("Field", envSound);
        // getDatabase() hands out a const reference, so the cast is what lets a single case set
        // its own flags.
        const_cast<cBgDatabase&>(stage->getDatabase()).mStageFlags = flags;
        stage->start();
        return stage;
    }
    // Keeps the scene's list order, which the rain-to-snow test relies on when it expects the
    // older state first.
    static std::vector<uint8_t> kinds(const tBg& stage) {
        std::vector<uint8_t> out;
        for (const auto& state : stage.getScene()->mWeathers) out.push_back(state->getKind());
        return out;
    }
    // A missing index throws from at(), while a state of another kind gives null. The scene keeps
    // ownership, so the pointer dies with its state.
    static cBgWeatherRain* rain(const tBg& stage, size_t at = 0) {
        return dynamic_cast<cBgWeatherRain*>(stage.getScene()->mWeathers.at(at).get());
    }
    static cBgWeatherSnow* snow(const tBg& stage, size_t at = 0) {
        return dynamic_cast<cBgWeatherSnow*>(stage.getScene()->mWeathers.at(at).get());
    }
};

TEST_F(cBgWeatherTest, RainAndSnowMakeTheirStatesButNeverIndoors) {
    struct Case {
        uint8_t weather;
        uint32_t flags;
        std::vector<uint8_t> kinds;
    };
    // Kind 2 is the rain state and kind 3 the snow state. Sun and cloud make none, and either of
    // the two flags alone is enough to suppress the rain.
    const Case cases[] = {
        {cSpecDate::WEATHER_SUN, 0, {}},
        {cSpecDate::WEATHER_CLOUD, 0, {}},
        {cSpecDate::WEATHER_RAIN, 0, {2}},
        {cSpecDate::WEATHER_SNOW, 0, {3}},
        {cSpecDate::WEATHER_RAIN, cBgDatabase::FLAG_INDOOR, {}},
        {cSpecDate::WEATHER_RAIN, cBgDatabase::FLAG_TIME_DISABLE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.weather) + " flags " + std::to_string(c.flags));
        std::unique_ptr<tBg> stage = startedStage(c.weather, c.flags);
        EXPECT_EQ(kinds(*stage), c.kinds);
    }
    // This stage has been started but not updated, so the renderer already exists with its colours
    // while its intensity is still 0.
    std::unique_ptr<tBg> wet = startedStage(cSpecDate::WEATHER_RAIN);
    const tWRRain* renderer = rain(*wet)->getRain();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->mColorRange.mMin, 0x40FFFFFFu);
    EXPECT_EQ(renderer->mColorRange.mMax, 0x80FFFFFFu);
    EXPECT_EQ(renderer->mIntensity, 0.0f);
    EXPECT_EQ(renderer->getList(), tBg::kTaskList) << "queued into the stage's task list";
}

// The intensity grows by 1/300 per update: 1 update gives 0.0033, 150 give 0.5, and from 300 on it
// stays at 1.
TEST_F(cBgWeatherTest, RainFadesInOver300FramesOrAtOnceUnderTheFirstTransition) {
    std::unique_ptr<tBg> stage = startedStage(cSpecDate::WEATHER_RAIN);
    stage->updateA();
    const cBgWeatherRain* state = rain(*stage);
    EXPECT_EQ(state->mState, iBgWeather::STATE_RUNNING);
    EXPECT_NEAR(state->getRain()->mIntensity, 1.0f / 300.0f, 1e-6f);
    for (int i = 0; i < 149; ++i) stage->updateA();
    EXPECT_NEAR(state->getRain()->mIntensity, 0.5f, 1e-4f);
    // 350 updates in all, 50 more than the fade needs, which shows that the intensity stops at
    // exactly 1.
    for (int i = 0; i < 200; ++i) stage->updateA();
    EXPECT_EQ(state->getRain()->mIntensity, 1.0f);

    // The sound: index 899, faded in to 1 over 300 frames and on the stage's audio list.
    ASSERT_EQ(state->mSounds.size(), 1u);
    EXPECT_EQ(state->mSounds[0].mIndex, 899);
    const Vx::cAudioChannel* sound = channel(state->mSounds[0].mKey);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->mVolume.mEnd, 1.0f);
    EXPECT_EQ(sound->mVolume.mDuration, 300.0f);
    const std::vector<int32_t> keys = stage->getScene()->getAudioKeys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), state->mSounds[0].mKey), keys.end());

    // A visible colour fade must be running before the second stage starts, since that is what
    // makes its rain skip the 300 frames.
    mRenderer->getColorFade()->startToColor(30, 0, 0, 0);
    // The easing shows a pass's start on its first step.
    mRenderer->getColorFade()->mFade.update(1.0f);
    mRenderer->getColorFade()->mFade.update(1.0f);
    ASSERT_TRUE(mRenderer->getColorFade()->isVisible());
    std::unique_ptr<tBg> covered = startedStage(cSpecDate::WEATHER_RAIN);
    covered->updateA();
    EXPECT_EQ(rain(*covered)->getRain()->mIntensity, 1.0f) << "full rain behind the transition";
}

TEST_F(cBgWeatherTest, RainToSnowOverlapsWhileTheRainFadesOutAndFinishedStatesGoOnTheNextUpdate) {
    std::unique_ptr<tBg> stage = startedStage(cSpecDate::WEATHER_RAIN);
    for (int i = 0; i < 300; ++i) stage->updateA();
    // The key is saved now because the rain state that holds it is deleted later in the test.
    const int32_t rainKey = rain(*stage)->mSounds.at(0).mKey;

    setWeather(cSpecDate::WEATHER_SNOW);
    // The new state is added behind the leaving one, so snow sits at index 1 until the rain is
    // removed and at index 0 afterwards.
    stage->updateA();
    ASSERT_EQ(kinds(*stage), (std::vector<uint8_t>{2, 3})) << "both while the rain leaves";
    EXPECT_EQ(rain(*stage)->mState, iBgWeather::STATE_LEAVING);
    EXPECT_TRUE(channel(rainKey)->isFadingOut());
    // With the update above this makes 150 of 300 frames, so the rain has fallen from 1 to about
    // 0.5 while the snow has risen from 0 to about 0.5.
    for (int i = 0; i < 149; ++i) stage->updateA();
    EXPECT_NEAR(rain(*stage)->getRain()->mIntensity, 0.5f, 0.01f);
    EXPECT_NEAR(snow(*stage, 1)->getSnow()->mIntensity, 0.5f, 0.01f);

    // The rain finishes once its renderer is out and its sound ended; deleted one update later.
    channel(rainKey)->kill();
    // The update after the kill only marks the rain as finished, so the list still holds two
    // states; the following update removes it.
    stage->updateA();
    ASSERT_EQ(kinds(*stage).size(), 2u);
    EXPECT_EQ(rain(*stage)->mState, iBgWeather::STATE_FINISHED);
    stage->updateA();
    EXPECT_EQ(kinds(*stage), (std::vector<uint8_t>{3}));

    // Snow finishes only once its renderer has faded out.
    setWeather(cSpecDate::WEATHER_SUN);
    stage->updateA();
    EXPECT_EQ(snow(*stage)->mState, iBgWeather::STATE_LEAVING) << "no sounds, but the flakes still fall";
    // 301 updates since the change to sun leave room for the fade-out and for the extra update
    // that deletes a finished state.
    for (int i = 0; i < 300; ++i) stage->updateA();
    EXPECT_TRUE(kinds(*stage).empty());
}

TEST_F(cBgWeatherTest, TheRainSoundIsCarriedOverAndAdopted) {
    sAction game;
    tools::StageDefineDesc desc;
    desc.mMain = {{"TaskClass", "Dungeon"}, {"EnvSound", "Wind"}};
    addStage("Windy", "Windy", desc);
    std::unique_ptr<tBg> stage = startedStage(cSpecDate::WEATHER_RAIN, 0, 1);
    stage->updateA();
    const int32_t key = rain(*stage)->mSounds.at(0).mKey;
    // The pending request names the next stage. With it set, destroying the old stage leaves the
    // rain channel playing; with it empty, the channel is stopped.
    game.mStage.mRequest = {"Windy", "-"};
    stage.reset();
    ASSERT_NE(channel(key), nullptr) << "kept playing for the next stage";

    std::unique_ptr<tBg> next = startedStage(cSpecDate::WEATHER_RAIN, 0, 1);
    next->updateA();
    EXPECT_EQ(rain(*next)->mSounds.at(0).mKey, key) << "adopted, not restarted";
    const std::vector<uint16_t> sounds = played();
    // Sound 899 was started once across both stages, so the equal key comes from the same channel
    // and not from a second play.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 899), 1);
    game.mStage.mRequest = {};
    next.reset();
    EXPECT_EQ(channel(key), nullptr) << "any other way out stops it";
}

TEST_F(cBgWeatherTest, StopSoundsFadesUnpausesAndCutsAtOnce) {
    std::unique_ptr<tBg> stage = startedStage(cSpecDate::WEATHER_RAIN);
    stage->updateA();
    cBgWeatherRain& state = *rain(*stage);
    Vx::cAudioChannel* sound = channel(state.mSounds.at(0).mKey);
    // Puts the channel by hand into the paused state, with its pause fade flag set, to show that
    // stopping undoes both.
    sound->mChannelState = Vx::cAudioChannel::CH_PAUSED;
    sound->mFlags |= Vx::cAudioChannel::FLAG_PAUSE_FADE;
    // A stop over 60 frames gives a rate of -1/60 per frame, about -0.0167.
    state.stopSounds(60);
    EXPECT_EQ(sound->mChannelState.load(), Vx::cAudioChannel::CH_PLAYING);
    EXPECT_EQ(sound->mFlags & Vx::cAudioChannel::FLAG_PAUSE_FADE, 0);
    EXPECT_NEAR(sound->mStopRate.load(), -1.0f / 60.0f, 1e-7f);

    state.cut();
    EXPECT_NE(channel(state.mSounds.at(0).mKey), nullptr) << "no cut while running";
    // cut() works only on a leaving state, so leave() has to come first. It then ends the channel
    // and drops the intensity to 0 without a fade.
    state.leave();
    state.cut();
    EXPECT_EQ(channel(state.mSounds.at(0).mKey), nullptr);
    EXPECT_EQ(state.getRain()->mIntensity, 0.0f);
}

TEST_F(cBgWeatherTest, SnowTintAndFlakeSizes) {
    struct Tint {
        float day;
        uint32_t min;
        uint32_t max;
    };
    // The top byte is the alpha and the colour stays white. Night (0) gives alphas 0x30 to 0x60,
    // full day (1) gives 0x60 to 0xB4.
    for (const Tint& t : {Tint{0.0f, 0x30FFFFFFu, 0x60FFFFFFu}, Tint{1.0f, 0x60FFFFFFu, 0xB4FFFFFFu}}) {
        uint32_t min = 0;
        uint32_t max = 0;
        cBgWeatherSnow::calcTint(t.day, min, max);
        EXPECT_EQ(min, t.min) << t.day;
        EXPECT_EQ(max, t.max) << t.day;
    }
    struct Flake {
        float distance;
        float min;
        float max;
    };
    // Sizes are constant up to 400 and from 800 on, and linear between. At 600, half-way, the
    // minimum is 1.6 + 0.5 * 1.2 = 2.2 and the maximum 4.0 + 0.5 * 2.4 = 5.2.
    for (const Flake& f : {Flake{0, 1.6f, 4.0f}, Flake{400, 1.6f, 4.0f}, Flake{600, 2.2f, 5.2f},
                           Flake{800, 2.8f, 6.4f}, Flake{5000, 2.8f, 6.4f}}) {
        float min = 0.0f;
        float max = 0.0f;
        cBgWeatherSnow::calcFlakeSize(f.distance, min, max);
        EXPECT_NEAR(min, f.min, 1e-5f) << f.distance;
        EXPECT_NEAR(max, f.max, 1e-5f) << f.distance;
    }

    // At dusk the tint eases over 180 frames toward the night's alphas.
    std::unique_ptr<tBg> stage = startedStage(cSpecDate::WEATHER_SNOW);
    stage->updateA();
    EXPECT_EQ(snow(*stage)->getSnow()->mColorRange.mMax, 0xB4FFFFFFu) << "by day";
    setHour(kNightHour);
    // About half of the 180 frames, so the day value is near 0.5 on its way from 1 to 0; the 100
    // updates after it take it past the end.
    for (int i = 0; i < 91; ++i) stage->updateA();
    EXPECT_NEAR(snow(*stage)->mDayLight.mCurrent, 0.5f, 0.01f);
    for (int i = 0; i < 100; ++i) stage->updateA();
    EXPECT_EQ(snow(*stage)->getSnow()->mColorRange.mMin, 0x30FFFFFFu);
    EXPECT_EQ(snow(*stage)->getSnow()->mColorRange.mMax, 0x60FFFFFFu);

    Vx::sCamera cameras(1280, 720);
    auto camera = std::make_unique<Vx::tCamera>(0);
    cameras.registCamera(camera.get());
    cameras.setCurrent(0);
    camera->mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
    // The camera stands 600 from its target, so the flakes must get the sizes of the 600 row
    // above.
    camera->mPosition = Vx::Vec3(0.0f, 600.0f, 0.0f);
    stage->updateA();
    EXPECT_NEAR(snow(*stage)->getSnow()->mFlakeSize.mMin, 2.2f, 1e-5f);
    EXPECT_NEAR(snow(*stage)->getSnow()->mFlakeSize.mMax, 5.2f, 1e-5f);
    // The camera is declared after the manager and is destroyed first, so it is unlisted here to
    // leave no dangling pointer behind.
    cameras.unlistCamera(camera.get());
}

TEST_F(cBgWeatherTest, FourRaindropsAFrameReachEveryReceiver) {
    CountingReceiver a;
    CountingReceiver b;
    mEffects->addReceiver(&a);
    mEffects->addReceiver(&b);
    std::unique_ptr<tBg> stage = startedStage(cSpecDate::WEATHER_RAIN);
    stage->updateA();
    for (CountingReceiver* receiver : {&a, &b}) {
        // Each receiver gets four hits of its own from the single update; the drops are not shared
        // out between them.
        const std::vector<RECEIVED_HIT_T> hits = receiver->takeHits();
        ASSERT_EQ(hits.size(), 4u);
        for (const RECEIVED_HIT_T& hit : hits) {
            EXPECT_EQ(hit.mKind, 3u);
            EXPECT_GE(hit.mU, -1.0f);
            EXPECT_LE(hit.mU, 1.0f);
            EXPECT_GE(hit.mV, -1.0f);
            EXPECT_LE(hit.mV, 1.0f);
        }
    }
    const EFFECT_HIT_T drop = cBgWeatherRain::makeDropHit();
    EXPECT_EQ(drop.mSize, 10.0f);
    EXPECT_EQ(drop.mStrength, 6.0f);
    EXPECT_EQ(drop.mAngle, 0.0f);
    EXPECT_EQ(drop.mForce, 0);
    stage.reset();
    // The receivers are locals, so they are killed and pruned from the effect manager before they
    // go out of scope.
    a.kill();
    b.kill();
    mEffects->pruneReceivers();
}

TEST_F(cBgWeatherTest, EffectGroupsOfTheIdsFadeAndUnknownIdsAreSkipped) {
    // No effect manager, unknown ids: nothing happens and nothing crashes.
    iBgWeather::fadeOutEffectGroups({1, 2, 0}, true);
    std::unique_ptr<tBg> stage = startedStage(cSpecDate::WEATHER_RAIN);
    // No group has the id 77, so one update is enough to empty the list.
    rain(*stage)->mEffectGroups = {77};
    stage->updateA();
    EXPECT_TRUE(rain(*stage)->mEffectGroups.empty()) << "ids naming no group drop out";
}

}  // namespace
}  // namespace yoha::test
