#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "SilentPcm.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "event/cEvComFx.h"
#include "event/cEventObject.h"
#include "particle/sEffect.h"
#include "platform/AudioOutput.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr int kComponents = 500;
constexpr uint32_t kEffectHash = 0xE7F0u;
constexpr uint32_t kSoundBase = 0x50000u;

struct FxBenchObject : iBgObject {
    FxBenchObject() : iBgObject("Fountain") {}
};

// 500 fountains: stage objects that are on, each with an event holding an effect component
// with an interval of 30 to 120 frames; every second one also plays its own sound at the same
// interval. The engines are real (effect groups without GPU objects, the null audio output).
// Between timed frames the effect manager ends killed groups and every channel is stopped, so
// each frame starts from the same state.
struct FxField {
    FxField() {
        Vx::gAppSetup.mbToolMode = true;
        tasks = std::make_unique<Vx::sTask>(1);
        timer = std::make_unique<Vx::sTimer>();
        engine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        front = std::make_unique<::sAudio>();
        effects = std::make_unique<Vx::sEffect>();
        effects->setSettings(1035, 0x10400000);
        game = std::make_unique<::sEffect>();
        auto chain = std::make_unique<Vx::cEftResChain>();
        chain->setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_RING);
        static_cast<Vx::EFT_RING_T&>(*record).mSegment = 8;
        static_cast<Vx::EFT_RING_T&>(*record).mLife = 20;
        chain->addRecord(std::move(record));
        game->addResource(kEffectHash, std::move(chain));
        for (int i = 0; i < kComponents; ++i) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mCategory = 1;
            entry->mNameHash = kSoundBase + static_cast<uint32_t>(i);
            const uint16_t id = front->getPool(0).addEntry(std::move(entry));
            front->getPool(0).setDecoder(id, std::make_unique<yoha::bench::SilentPcm>(4800));
        }
        for (int i = 0; i < kComponents; ++i) {
            objects.push_back(std::make_unique<FxBenchObject>());
            FxBenchObject& object = *objects.back();
            object.setState(iBgObject::STATE_ACTIVE);
            object.mMatrix.r3 = Vx::Vec4(static_cast<float>(i % 25) * 100.0f,
                                         static_cast<float>(i / 25) * 100.0f, 0.0f, 1.0f);
            object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
            object.mpEventObject->bindToMatrix(&object.mMatrix);
            auto fx = std::make_unique<cEvComFx>(object.mpEventObject.get());
            fx->mFxHash.mEffect = kEffectHash;
            fx->mEffectInterval = intervalOf(i);
            if (i % 2 == 0) {
                fx->mFxHash.mSound = kSoundBase + static_cast<uint32_t>(i);
                fx->mSoundInterval = intervalOf(i);
            }
            // Phases spread over the interval, away from the first crossing's one-off spawn.
            fx->mCounter = static_cast<float>(i % 30) + 1.0f;
            components.push_back(fx.get());
            object.mpEventObject->addComponent(std::move(fx));
        }
    }
    ~FxField() {
        for (auto& object : objects) object->mpEventObject.reset();
        game.reset();
        effects.reset();
        front.reset();
        engine.reset();
        timer.reset();
        tasks.reset();
    }
    static uint8_t intervalOf(int i) { return static_cast<uint8_t>(30 + (i * 7) % 91); }

    // What runs between timed frames: killed groups end, every channel stops, the frame count
    // moves on.
    void housekeeping() {
        effects->updateGroups();
        engine->stopAll(0, 0);
        engine->update();
        tasks->updateFrame();
        ++timer->mFrameCount;
    }

    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sAudio> engine;
    std::unique_ptr<::sAudio> front;
    std::unique_ptr<Vx::sEffect> effects;
    std::unique_ptr<::sEffect> game;
    std::vector<std::unique_ptr<FxBenchObject>> objects;
    std::vector<cEvComFx*> components;
};

void BM_EvComFx_Update(benchmark::State& state) {
    FxField field;
    // A frame that crosses no whole frame spawns nothing; it must not allocate either.
    yoha::bench::startCountingAllocs();
    for (cEvComFx* fx : field.components) {
        fx->preUpdate();
        fx->update(0.0f);
    }
    state.counters["allocs_quiet_frame"] = static_cast<double>(yoha::bench::stopCountingAllocs());
    for (auto _ : state) {
        for (cEvComFx* fx : field.components) {
            fx->preUpdate();
            fx->update(1.0f);
        }
        state.PauseTiming();
        field.housekeeping();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EvComFx_Update)->Unit(benchmark::kMicrosecond);

// Baseline: the same counters crossing whole frames, and at the same frames the same spawn
// (the previous group killed, the new one scaled) and the same sound start with its volume,
// pan, second pan and pitch writes, in a plain loop over flat records.
void BM_EvComFx_Update_Baseline(benchmark::State& state) {
    FxField field;
    struct RECORD_T {
        float counter;
        uint8_t effectInterval;
        uint8_t soundInterval;
        uint16_t soundId;
        bool sound;
        uint32_t group;
        const Vx::Matrix* matrix;
    };
    std::vector<RECORD_T> records;
    for (int i = 0; i < kComponents; ++i) {
        const cEvComFx& fx = *field.components[i];
        records.push_back({fx.mCounter, fx.mEffectInterval, fx.mSoundInterval, static_cast<uint16_t>(i),
                           fx.mFxHash.mSound != 0, 0, &field.objects[i]->mMatrix});
    }
    const Vx::cEftResChain* chain = field.game->findResource(kEffectHash);
    for (auto _ : state) {
        for (RECORD_T& r : records) {
            const int32_t previous = static_cast<int32_t>(r.counter);
            r.counter += 1.0f;
            const int32_t now = static_cast<int32_t>(r.counter);
            if (now <= previous) continue;
            if (now % r.effectInterval == 0) {
                field.effects->killGroup(r.group);
                if (Vx::cEftGroup* group =
                        field.effects->spawn(chain, Vx::cAttachmentRot(r.matrix, Vx::Vec3(), Vx::Vec3()))) {
                    group->mHeader.mScale = 1.0f;
                    r.group = group->mId;
                }
            }
            if (r.sound && now % r.soundInterval == 0) {
                if (Vx::cAudioChannel* channel = field.front->play(0, r.soundId, 0, 0)) {
                    channel->setVolume(1.0f, 0);
                    channel->setPan(0.0f, 0);
                    channel->setBalance(0.0f, 0);
                    channel->setPitch(1.0f);
                    const Vx::Vec3 at(r.matrix->r3.x, r.matrix->r3.y, r.matrix->r3.z);
                    channel->setAttachment(Vx::cAttachment(at), 1000.0f, cEvComFx::kMinDistance, 0);
                    channel->setEmitterCurve(0);
                }
            }
        }
        state.PauseTiming();
        field.housekeeping();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EvComFx_Update_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
