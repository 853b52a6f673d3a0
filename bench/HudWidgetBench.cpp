// One frame of HUD widgets (easings in phase A, matrices and colours down the tree in
// phase C on the job threads, then draw registration), against the same matrices, colours
// and draw entries in a plain loop. The same frame with a scheduler of one processor (every
// job on the main thread) shows what handing the jobs to the job threads costs, and with twice
// as many job threads as processors it stands in for a machine shared with other work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "graphics/cDrawList.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

constexpr int kWidgets = 500;
constexpr uint8_t kBaseList = 7;

// Trees three levels deep: every root
// has 4 children and each child 4 grandchildren (21 widgets a tree).
void buildTrees(Vx::sTask& scheduler, Vx::cHudGroup* group) {
    int made = 0;
    while (made < kWidgets) {
        auto* root = new Vx::tHudBase;
        root->mpGroup = group;
        root->mPos[0].play(Vx::iEasing::Loop, 60.0f, Vx::iEasing::Linear, 0.0f, 0.0f, 100.0f, false);
        root->mRot[2].play(Vx::iEasing::Loop, 90.0f, Vx::iEasing::Linear, 0.0f, 0.0f, 45.0f, false);
        scheduler.add(root, kBaseList);
        ++made;
        for (int c = 0; c < 4 && made < kWidgets; ++c) {
            auto* child = new Vx::tHudBase;
            child->mpGroup = group;
            child->setParent(root);
            child->mAttachPlace = static_cast<uint8_t>(c * 2);
            child->mAlpha.play(Vx::iEasing::Loop, 40.0f, Vx::iEasing::Linear, 0.0f, 1.0f, 0.5f, false);
            scheduler.add(child, kBaseList + 1);
            ++made;
            for (int g = 0; g < 4 && made < kWidgets; ++g) {
                auto* leaf = new Vx::tHudBase;
                leaf->mpGroup = group;
                leaf->setParent(child);
                leaf->mBrightness = 0.5f;
                leaf->mScale[0].setValue(1.5f);
                scheduler.add(leaf, kBaseList + 2);
                ++made;
            }
        }
    }
}

// The renderer's draw lists without a GPU: entries are registered, and emptied after each
// frame in place of drawing them.
struct DrawSetup {
    Vx::sLogger logger{"B"};
    Vx::sConfig config;
    Vx::sGraphics graphics{1280, 720};
    Vx::sCamera cameras{1280, 720};
    Vx::sTexture texture;
    Vx::sRenderer renderer;
};

// processors 0: as many as the machine has.
void runWidgetFrames(benchmark::State& state, uint32_t processors) {
    DrawSetup draw;
    Vx::sHud hud;
    Vx::sTask scheduler(processors);
    buildTrees(scheduler, hud.createGroup(0).get());
    scheduler.updateFrame();  // starts every widget
    Vx::cDrawList& screen = draw.renderer.getDrawList(5);
    for (auto _ : state) {
        scheduler.updateFrame();
        scheduler.draw();
        if (screen.getCount() != kWidgets) state.SkipWithError("a widget was not registered");
        screen.clear();
    }
    state.counters["us_per_widget"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kWidgets,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["processors"] = scheduler.getProcessorCount();
}

void BM_HudWidgetFrame(benchmark::State& state) {
    runWidgetFrames(state, 0);
}
BENCHMARK(BM_HudWidgetFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HudWidgetFrame_OneThread(benchmark::State& state) {
    runWidgetFrames(state, 1);
}
BENCHMARK(BM_HudWidgetFrame_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HudWidgetFrame_Oversubscribed(benchmark::State& state) {
    runWidgetFrames(state, 2 * std::max(1u, std::thread::hardware_concurrency()));
}
BENCHMARK(BM_HudWidgetFrame_Oversubscribed)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct PlainWidget {
    float pos = 0.0f, rot = 0.0f, alpha = 1.0f, brightness = 1.0f, scale = 1.0f;
    int parent = -1;
    Vx::Matrix world;
    Vx::Color color{0xFFFFFFFFu};
};

void noDraw(void*) {}

void BM_HudWidgetFrame_Baseline(benchmark::State& state) {
    std::vector<PlainWidget> widgets(kWidgets);
    auto list = std::make_unique<Vx::cDrawList>();
    for (int i = 0; i < kWidgets; ++i) {
        const int inTree = i % 21;
        if (inTree >= 1 && inTree <= 4) widgets[i].parent = i - inTree;
        if (inTree > 4) widgets[i].parent = i - inTree + 1 + (inTree - 5) / 4;
        widgets[i].rot = inTree == 0 ? 10.0f : 0.0f;
        widgets[i].brightness = inTree > 4 ? 0.5f : 1.0f;
        widgets[i].scale = inTree > 4 ? 1.5f : 1.0f;
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 1.0f;
        for (auto& w : widgets) {
            w.pos = std::fmod(t, 60.0f);
            Vx::Matrix m;
            if (w.rot != 0.0f)
                m = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(Vx::Vec3(0, 0, w.rot * 0.0174533f)));
            if (w.scale != 1.0f) m.r0 = m.r0 * w.scale;
            m.r3 = Vx::Vec4(w.pos, 0.0f, 0.0f, 1.0f);
            w.world = w.parent >= 0 ? m * widgets[w.parent].world : m;
            float a = w.alpha;
            float b = w.brightness;
            for (int p = w.parent; p >= 0; p = widgets[p].parent) {
                a *= widgets[p].alpha;
                b = std::min(b, widgets[p].brightness);
            }
            w.color = Vx::Color::scaleRgb(Vx::Color(0xFFFFFFFFu), b);
            w.color.setA(static_cast<uint8_t>(255.0f * a));
            list->add(4096, 1u, &noDraw, &w);
        }
        benchmark::ClobberMemory();
        list->clear();
    }
    state.counters["us_per_widget"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kWidgets,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_HudWidgetFrame_Baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
