// A 300-widget layout parsed, its widgets made through the factory, their keys read and their
// parents resolved, against the JSON library parsing the same text alone.
#include <benchmark/benchmark.h>

#include <string>

#include <picojson.h>

#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

constexpr int kWidgets = 300;

// Written by the group's own writer: trees of a root and four children, every widget with
// a name, a transform, a size and a colour.
std::string makeLayout() {
    Vx::sTask tasks(1);
    Vx::sHud hud;
    hud.setSettings(7, 0x1020);
    Vx::cHudGroup* group = hud.createGroup(1).get();
    Vx::cHudCreatorGroup creator(Vx::hashString("Base"), group, 7);
    Vx::tHudBase* root = nullptr;
    for (int i = 0; i < kWidgets; ++i) {
        Vx::tHudBase* w = nullptr;
        if (i % 5 == 0) {
            w = root = creator.create();
        } else {
            w = Vx::cHudCreatorParent(Vx::hashString("Base"), root).create();
            w->mAttachPlace = static_cast<uint8_t>(i % 9);
        }
        w->mName = "Widget" + std::to_string(i);
        w->mHash = 0x1000u + static_cast<uint32_t>(i);
        w->mPos[0].setValue(static_cast<float>(i % 40) * 10.0f);
        w->mPos[1].setValue(static_cast<float>(i / 40) * 12.0f);
        w->mRot[2].setValue(static_cast<float>(i % 7));
        w->mWidth = 64.0f + static_cast<float>(i % 3);
        w->mColor[0].setValue(Vx::Color(0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8)));
        w->setMouseOverCode(i % 10 == 0 ? "Pick" : "");
    }
    return group->buildLayoutText();
}

const std::string& layoutText() {
    static const std::string text = makeLayout();
    return text;
}

void BM_HudLayoutLoad(benchmark::State& state) {
    const std::string& text = layoutText();
    Vx::sTask tasks(1);
    Vx::sHud hud;
    hud.setSettings(7, 0x1020);
    for (auto _ : state) {
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        Vx::cHudGroup* group = hud.createGroup(1).get();
        group->loadJsonRoot(root, "Param/Hud/Bench.json");
        if (group->getWidgetCount() != kWidgets) state.SkipWithError("widgets missing");
        state.PauseTiming();
        // The widgets go with the list; the task system deletes them.
        hud.clearList(1);
        tasks.updateFrame();
        tasks.updateFrame();
        state.ResumeTiming();
    }
    state.counters["widgets"] = kWidgets;
}
BENCHMARK(BM_HudLayoutLoad)->Unit(benchmark::kMicrosecond);

void BM_HudLayoutLoad_Baseline(benchmark::State& state) {
    const std::string& text = layoutText();
    for (auto _ : state) {
        picojson::value root;
        std::string::const_iterator first = text.begin();
        const std::string error = picojson::parse(root, first, text.end());
        benchmark::DoNotOptimize(root);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["widgets"] = kWidgets;
}
BENCHMARK(BM_HudLayoutLoad_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
