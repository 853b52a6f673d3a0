// One frame of particle work: 16 elements of 1,024 live particles updated (the task phases,
// where the elements update side by side on the job threads) and written to vertices as the
// draw phase and the draw callbacks do it (every element's vertex jobs queued, run in one
// batch by the first callback, then each element's vertices copied to where its draw reads
// them), against the same frame with every job run one after another on the main thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effect/EFT_PARAM_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftParticle.h"
#include "math/cAttachment.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

constexpr int kElements = 16;
constexpr int16_t kParticles = 1024;

struct ParticleScene {
    ParticleScene() {
        Vx::gAppSetup.mbToolMode = true;
        tasks = std::make_unique<Vx::sTask>();
        effect = std::make_unique<Vx::sEffect>();
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_PARTICLE);
        auto* p = static_cast<Vx::EFT_PARTICLE_T*>(record.get());
        p->mPrimNum = kParticles;
        p->mGenNum = 255;
        p->mGenInt[0] = p->mGenInt[1] = 1;
        p->mGenLife = -1;
        p->mParticle.mLife[0] = p->mParticle.mLife[1] = -1;
        chain.addRecord(std::move(record));
        for (int i = 0; i < kElements; ++i) {
            Vx::cEftGroup* group = effect->spawn(&chain, Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3()));
            elements.push_back(static_cast<Vx::tEftParticle*>(group->getElements()[0]));
        }
        // Fill every pool.
        for (int i = 0; i < 8; ++i) {
            effect->updateGroups();
            tasks->updateFrame();
        }
        vertices.resize(elements[0]->getVertexCount());
    }
    // The housekeeping and the task phases, then every element's vertices.
    void frame() {
        effect->updateGroups();
        tasks->updateFrame();
        const Vx::tEftParticle::VIEW_T view;
        for (Vx::tEftParticle* element : elements) element->queueVertices(view);
        for (Vx::tEftParticle* element : elements) {
            uint32_t drawn = 0;
            element->copyQueuedVertices(vertices.data(), view, drawn);
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(drawn);
        }
    }
    ~ParticleScene() {
        effect->killAll();
        effect->updateGroups();
        tasks->updateFrame();
        tasks.reset();
        effect.reset();
    }

    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sEffect> effect;
    Vx::cEftResChain chain;
    std::vector<Vx::tEftParticle*> elements;
    std::vector<Vx::nEffect::VTX_PARTICLETEXANM_T> vertices;
};

void BM_ParticleFrame(benchmark::State& state) {
    ParticleScene scene;
    for (auto _ : state) scene.frame();
    state.counters["particles"] = static_cast<double>(scene.elements[0]->getLiveCount() * kElements);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrame_Baseline(benchmark::State& state) {
    ParticleScene scene;
    // One worker: every job runs inline on this thread, one after another.
    scene.tasks->setSingleTask(true);
    for (auto _ : state) scene.frame();
    state.counters["particles"] = static_cast<double>(scene.elements[0]->getLiveCount() * kElements);
}
BENCHMARK(BM_ParticleFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
