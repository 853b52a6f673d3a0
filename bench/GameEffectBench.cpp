// One frame of the game effect manager on the GPU, CPU-side submission only: the per-frame
// step over 64 receivers (a quarter killed and pruned each frame), the depth-of-field easing
// into its filter and a scene-copy request, then the blurred scene copy of both slots, each
// asked for twice. The baseline walks the same receivers and eases the same four values in
// plain loops and issues the two copies and blurs directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BenchGpu.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/cBlurGauss.h"
#include "graphics/cDepthOfField.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "math/cEasing.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "system/APP_SETUP_T.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sPause.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int kReceivers = 64;

// Supplies just a type id and a size, enough to stand in the manager's list.
class BenchReceiver : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return 1u; }
    Vx::Vec2 getSize() const override { return Vx::Vec2(100.0f, 100.0f); }
};

// Holds the manager under test and the baseline's counterparts side by side, so both run on one
// device, one scene target and one set of receivers. When the device cannot be opened, the
// constructor returns early and the pointers stay null, so callers must check open before running
// a frame.
struct EffectScene {
    EffectScene() {
        open = yoha::bench::openBenchDevice(kWidth, kHeight);
        if (!open) return;
        Vx::gAppSetup.mbToolMode = false;
        logger = std::make_unique<Vx::sLogger>("bench");
        config = std::make_unique<Vx::sConfig>();
        // Packs the size into one word, width in the low 16 bits and height in the high 16: 1280
        // by 720 becomes 0x02D00500.
        Vx::createGraphics(static_cast<uint32_t>(kWidth) | (static_cast<uint32_t>(kHeight) << 16));
        cameras = std::make_unique<Vx::sCamera>(kWidth, kHeight);
        textures = std::make_unique<Vx::sTexture>();
        renderer = std::make_unique<Vx::sRenderer>();
        pause = std::make_unique<Vx::sPause>();
        effects = std::make_unique<Vx::sEffect>();
        game = std::make_unique<::sEffect>();
        game->setup();
        Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
        renderer->fitTarget(scene, 0, true);
        for (int i = 0; i < kReceivers; ++i) {
            receivers.push_back(std::make_unique<BenchReceiver>());
            // Kills receivers 3, 7 and so on up to 63, which makes 16 of the 64.
            if (i % 4 == 3) receivers.back()->kill();
            game->addReceiver(receivers.back().get());
        }
        // The baseline's own copies of what the manager keeps.
        for (int i = 0; i < 2; ++i) {
            // Quarter-size targets, 320 by 180, one pair for each slot.
            baseMain[i] = Zarnik::createRenderTarget(kWidth / 4, kHeight / 4, 0, 7, 1, 1);
            baseWork[i] = Zarnik::createRenderTarget(kWidth / 4, kHeight / 4, 0, 7, 1, 1);
        }
        // Warm-up: programs and targets are made once, outside both timings.
        for (int i = 0; i < 3; ++i) {
            gameFrame();
            baseFrame();
        }
    }
    // Both frame functions begin here, with the vertex ring rewound and the scene target bound
    // along with its depth, so they start from the same device state.
    void startFrame() {
        Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->reset();
        Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
        Zarnik::setRenderTarget(scene, scene->getDepthTarget().get());
    }
    void restartEasing() {
        // Flips near between 0 and 0.5 and gives the new value to the manager. The member keeps it
        // too, because the baseline eases toward the same number.
        game->mDof.mTargets[cDofUtility::NEAR] = near = near > 0.25f ? 0.0f : 0.5f;
        game->mDof.startEasing(30.0f);
    }
    void gameFrame() {
        startFrame();
        // Emptied each frame so that anything queued on this layer by earlier frames does not pile
        // up.
        renderer->getDrawList(::sEffect::kSceneCopyLayer).clear();
        // Puts the 16 killed receivers back in, so each frame's pruning has the same work to do.
        for (int i = 3; i < kReceivers; i += 4) game->addReceiver(receivers[i].get());
        // True on one frame in 32, which also advances the counter that baseFrame reads.
        if ((++frames & 31) == 0) restartEasing();
        game->mbSceneCopyRequest = 1;
        game->updateFrame(1.0f);
        for (uint8_t slot = 0; slot < 2; ++slot) {
            game->getBlurredSceneTexture(slot);
            // The repeated call measures asking again for a slot already requested this frame; the
            // baseline copies and blurs once per slot.
            game->getBlurredSceneTexture(slot);
        }
    }
    // Does the manager's work by hand. It reads the frame counter but does not advance it, so the
    // caller must do that first.
    void baseFrame() {
        startFrame();
        for (int i = 3; i < kReceivers; i += 4) baseList.push_back(receivers[i].get());
        // Fills the list on the first frame only: 16 re-added plus 64 make 80, and pruning the 32
        // dead entries leaves 48. Later frames add 16 to those 48, reach 64, skip the refill and
        // prune back to 48.
        if (baseList.size() < kReceivers) {
            for (auto& receiver : receivers) baseList.push_back(receiver.get());
        }
        std::erase_if(baseList,
                      [](const iEffectReceiver* r) { return r->getState() >= Vx::Task::STATE_DYING; });
        if ((frames & 31) == 0) {
            for (Vx::cEasing<float>& e : baseEasings) e.playFromCurrent(1, 30.0f, 3, -1.0f, near, false);
        }
        for (Vx::cEasing<float>& e : baseEasings) e.update(1.0f);
        baseDof.mDepthNear = baseEasings[0].mCurrent;
        baseDof.mDepthFar = baseEasings[1].mCurrent;
        baseDof.mDepthFade = baseEasings[2].mCurrent;
        baseDof.mBlur.mDispersion = baseEasings[3].mCurrent;
        Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
        const float positions[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        const float texcoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const float size[2] = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
        for (int slot = 0; slot < 2; ++slot) {
            Zarnik::blit(baseMain[slot].get(), kWidth / 4, kHeight / 4, *scene, 4);
            baseBlur.mDispersion = 0.15f;
            baseBlur.blur(baseMain[slot].get(), baseMain[slot].get(), baseWork[slot].get(), positions,
                          texcoords, size);
        }
        // The copies and blurs work on the quarter-size targets, so the scene is bound again
        // before the frame ends.
        Zarnik::setRenderTarget(scene, scene->getDepthTarget().get());
    }

    bool open = false;
    std::unique_ptr<Vx::sLogger> logger;
    std::unique_ptr<Vx::sConfig> config;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::sTexture> textures;
    std::unique_ptr<Vx::sRenderer> renderer;
    std::unique_ptr<Vx::sPause> pause;
    std::unique_ptr<Vx::sEffect> effects;
    // A different class from Vx::sEffect above; the leading colons select the global one.
    std::unique_ptr<::sEffect> game;
    // Owns the receivers. The manager and baseList hold plain pointers to them, so entries must
    // not be destroyed while either is in use.
    std::vector<std::unique_ptr<BenchReceiver>> receivers;
    std::vector<iEffectReceiver*> baseList;
    Vx::cEasing<float> baseEasings[4];
    Vx::cDepthOfField baseDof;
    Vx::cBlurGauss baseBlur;
    std::shared_ptr<Zarnik::CRenderTarget> baseMain[2];
    std::shared_ptr<Zarnik::CRenderTarget> baseWork[2];
    float near = 0.0f;
    uint32_t frames = 0;
};

EffectScene& effectScene() {
    // Created once, so the warm-up runs once for both benchmarks. It is never deleted, which keeps
    // GPU objects from being torn down during static destruction at exit.
    static EffectScene* made = new EffectScene();
    return *made;
}

void BM_GameEffectFrame(benchmark::State& state) {
    EffectScene& s = effectScene();
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    for (auto _ : state) s.gameFrame();
}
BENCHMARK(BM_GameEffectFrame)->Unit(benchmark::kMicrosecond);

void BM_GameEffectFrame_Baseline(benchmark::State& state) {
    EffectScene& s = effectScene();
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    for (auto _ : state) {
        // Advances the counter that gameFrame would otherwise advance; without it the restart test
        // in baseFrame would give the same answer on each iteration.
        ++s.frames;
        s.baseFrame();
    }
}
BENCHMARK(BM_GameEffectFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
