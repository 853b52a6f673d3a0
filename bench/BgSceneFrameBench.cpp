// One frame of a stage's scene environment against a plain loop doing the same work by hand.
// The stage plays the two wind loops, keeps 8 more stage sounds on its audio list, rains (with
// its loop) onto 16 effect receivers and shows the darkness vignette on a dark night; the clock
// stands, so the scene tables are not re-applied. The baseline computes the same rise, wind mix
// and stage gain into an array of volumes, looks the same channels up by key and sets them,
// steps the rain's intensity and the vignette's strength and sends the same four raindrops to
// every receiver under the effect manager's lock.
#include <benchmark/benchmark.h>

#include "SilentPcm.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "BenchDataFolder.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioXA2.h"
#include "audio/iAudioDecoder.h"
#include "audio/sAudio.h"
#include "graphics/cToneMap.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "particle/sEffect.h"
#include "particle/tVignette.h"
#include "platform/AudioOutput.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgScene.h"
#include "stage/cBgWeather.h"
#include "stage/tBg.h"
#include "stage/tWRRain.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

namespace {

constexpr int kStageSounds = 8;
constexpr int kReceivers = 16;

// A water surface that forgets its hits between frames (keeping its list's room).
class Puddle : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return 1; }
    Vx::Vec2 getSize() const override { return Vx::Vec2(200.0f, 200.0f); }
    void drain() {
        std::lock_guard lock(mHitMutex);
        mHits.clear();
    }
};

struct FrameWorld {
    BenchDataFolder folder;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::cRandomPool> random;
    std::unique_ptr<sSpec> spec;
    std::unique_ptr<Vx::sAudio> engine;
    std::unique_ptr<::sAudio> front;
    Vx::sLight lights;
    Vx::sFog fogs;
    Vx::sRenderer renderer;
    Vx::cToneMap toneMap;
    sEffect effects;
    std::array<Puddle, kReceivers> puddles;
    cBgDatabase database;
    std::unique_ptr<tBg> stage;
    std::vector<int32_t> stageKeys;

    FrameWorld() {
        makeFrameManagers(tasks, timer, file);
        random = std::make_unique<Vx::cRandomPool>(1, 12345);
        spec = std::make_unique<sSpec>();
        engine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        front = std::make_unique<::sAudio>();
        for (uint32_t id = 0; id <= 903; ++id)
            front->getPool(0).addEntry(std::make_unique<Vx::cAudioDatabase>());
        for (uint16_t id : {899, 900, 903})
            front->getPool(0).setDecoder(id, std::make_unique<yoha::bench::SilentPcm>(4800));
        for (uint16_t id = 0; id < kStageSounds; ++id)
            front->getPool(0).setDecoder(id, std::make_unique<yoha::bench::SilentPcm>(4800));
        toneMap.regist();
        for (Puddle& puddle : puddles) effects.addReceiver(&puddle);

        cSpecDate& date = *spec->getDate();
        date.mDate.mTime = 0.0f;  // a dark night: the vignette's mode 2
        date.updateSun();
        date.mClimates[0].mWeather = date.mClimates[1].mWeather = cSpecDate::WEATHER_RAIN;
        date.mFrameAdvance = 0.0;
        date.mWindCurrent = Vx::Vec3(0.0f, 0.0f, 1.5f);
        database.mStage = "Field";
        database.mEnvSound = cBgScene::kWindGroup;
        stage = std::make_unique<tBg>(database);
        cBgScene& scene = *stage->getScene();
        scene.start();
        for (uint16_t id = 0; id < kStageSounds; ++id) {
            if (Vx::cAudioChannel* channel = front->play(0, id, 4, 0)) {
                scene.addAudioChannel(channel->getSerial());
                stageKeys.push_back(channel->getSerial());
            }
        }
        stage->createWeather();
        scene.mWeather = cSpecDate::WEATHER_RAIN;
        scene.mSeason = 0;
        scene.setStageVolume(0.0f, 1e9f);
        // Past the first frames: the rain runs, the sets are in.
        for (int i = 0; i < 4; ++i) stage->updateA();
        scene.mbApplyPending = false;
    }
    ~FrameWorld() {
        stage.reset();
        for (Puddle& puddle : puddles) puddle.kill();
        effects.pruneReceivers();
        renderer.removeFilter(&toneMap);
        front.reset();
        engine.reset();
    }
    void drain() {
        for (Puddle& puddle : puddles) puddle.drain();
    }
};

void BM_BgSceneFrame(benchmark::State& state) {
    FrameWorld world;
    cBgScene& scene = *world.stage->getScene();
    if (scene.mWeathers.size() != 1 || !scene.mAmbient[0].mKey || !scene.mAmbient[1].mKey ||
        !scene.getVignette()) {
        state.SkipWithError("the stage is not set up");
        return;
    }
    scene.update();
    world.drain();
    yoha::bench::runFramesCountingAllocs(state, [&] {
        scene.update();
        world.drain();
    });
}
BENCHMARK(BM_BgSceneFrame);

void BM_BgSceneFrame_Baseline(benchmark::State& state) {
    FrameWorld world;
    cBgScene& scene = *world.stage->getScene();
    const int32_t ambient[2] = {scene.mAmbient[0].mKey, scene.mAmbient[1].mKey};
    std::vector<int32_t> keys = scene.getAudioKeys();
    auto* rain = dynamic_cast<cBgWeatherRain*>(scene.mWeathers.front().get());
    tVignette* vignette = scene.getVignette();
    if (!rain || !vignette) {
        state.SkipWithError("the stage is not set up");
        return;
    }
    const int32_t rainKey = rain->mSounds.front().mKey;
    cSpecDate& date = *world.spec->getDate();
    Vx::cEasing<float> gain;
    gain.play(Vx::iEasing::Normal, 1e9f, Vx::iEasing::Linear, 0.0f, 1.0f, 0.0f, true);
    std::array<float, 2> volumes{};
    float intensity = 0.5f;
    float elapsed = 100.0f;
    for (auto _ : state) {
        elapsed += 1.0f;
        // Ambience: the rise, then the wind mix of the smoothed wind.
        const float rise = std::min(elapsed / 60.0f, 1.0f);
        const float s = date.mWindCurrent.length() / 3.0f;
        const float a = std::clamp((s - 1.0f / 3.0f) / (2.0f / 3.0f), 0.0f, 1.0f);
        const float b = std::clamp(s * 3.0f, 0.0f, 1.0f);
        const float sa = (3.0f - 2.0f * a) * a * a;
        const float sb = (3.0f - 2.0f * b) * b * b;
        volumes = {std::clamp((sb - sa) * rise, 0.0f, 1.0f), std::clamp(sa * rise, 0.0f, 1.0f)};
        for (int slot = 0; slot < 2; ++slot) {
            if (Vx::cAudioChannel* channel = world.engine->findChannel(ambient[slot])) {
                channel->setVolume(rise, 0);
                channel->setVolume(volumes[slot], 0);
            }
        }
        // The stage gain on every listed channel.
        gain.update(1.0f);
        for (const int32_t key : keys) {
            if (Vx::cAudioChannel* channel = world.engine->findChannel(key))
                channel->mStageGain.store(gain.mCurrent);
        }
        // The rain: its loop looked up, its intensity stepped, four drops on every receiver.
        benchmark::DoNotOptimize(world.engine->findChannel(rainKey));
        intensity = std::min(intensity + 1.0f / 300.0f, 1.0f);
        for (int drop = 0; drop < cBgWeatherRain::kDropsPerFrame; ++drop) {
            const float u = Vx::randomFloat(-1.0f, 1.0f);
            const float v = Vx::randomFloat(-1.0f, 1.0f);
            world.effects.forEachReceiver([u, v](iEffectReceiver& receiver) {
                EFFECT_HIT_T hit = cBgWeatherRain::makeDropHit();
                receiver.receiveLocal(hit, u, v);
            });
        }
        // The vignette's dark night.
        vignette->mStrength.setValue(1.0f);
        world.toneMap.takeModifier(cBgScene::kToneMapKey).mValue = -1.0f;
        world.drain();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(intensity);
}
BENCHMARK(BM_BgSceneFrame_Baseline);

}  // namespace
