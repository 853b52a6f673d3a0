// A HUD script of 1,000 group commands (flag set, parameter set, script easing start, widget
// found by name) run in one updateA over a HUD of 40 groups and 1,500 widgets, against the same
// 1,000 operations done by direct calls on the widgets, groups and easings the script names.
#if defined(YOHA_HAVE_SCRIPT_ASM)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hud/HudScriptArgs.h"
#include "hud/tScriptCmdHud.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iParam.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

constexpr int kGroups = 40;
constexpr int kWidgets = 1500;
constexpr int kCommands = 1000;
// Widgets the script holds handles of, in registers r10-r25.
constexpr int kHeld = 16;

struct HUD_T {
    Vx::sTask tasks{1};
    Vx::sHud hud;
    std::vector<Vx::cHudGroup*> groups;
    std::vector<Vx::tHudBase*> held;
};

void buildHud(HUD_T& h) {
    for (int g = 0; g < kGroups; ++g) h.groups.push_back(h.hud.createGroup(1 + g % 7).get());
    for (int w = 0; w < kWidgets; ++w) {
        Vx::cHudGroup* group = h.groups[static_cast<size_t>(w % kGroups)];
        auto* widget = new Vx::tHudBase;
        widget->setName("W" + std::to_string(w / kGroups));
        widget->mpGroup = group;
        group->addWidget(widget);
        h.tasks.add(widget, 7);
    }
    // The widgets of the last group the script works on.
    for (int k = 0; k < kHeld; ++k) h.held.push_back(h.groups.back()->getHud(static_cast<size_t>(k)));
}

// Quarter by quarter: the k-th command of each kind names widget k % 16, parameter k % 8,
// easing k % 32 and the widget "W<k % 37>" of the group in r9.
std::string buildScript() {
    std::string text = ".script 1 8 16\ntop:\n";
    for (int k = 0; k < kCommands / 4; ++k) {
        text += "    58.5 r" + std::to_string(10 + k % kHeld) + ", #" + std::to_string(1 << (k % 8)) + "\n";
        text += "    58.60 r9, #" + std::to_string(k % 8) + ", #" + std::to_string(k) + "\n";
        text +=
            "    58.96 $" + std::to_string(k % 32) + ", $1, $30, $0, $0.0, $" + std::to_string(k) + ".0\n";
        text += "    58.53 r9, \"W" + std::to_string(k % 37) + "\"\n";
    }
    // r26 counts the passes; the wait ends the frame's run.
    text += "    4.4 r26\n    1.0 n16=1\n    2.0 @top\n";
    return text;
}

void BM_HudGroupCommands(benchmark::State& state) {
    tScriptCmd::registerCommands();
    HUD_T h;
    buildHud(h);
    const auto result = yoha::tools::assembleVxs(buildScript());
    if (!result.ok()) {
        state.SkipWithError(result.errorText().c_str());
        return;
    }
    tScriptCmdHud script(result.mImage, "Bench.vxs", 1, nullptr);
    script.setFixedDelta(1.0f);
    uint64_t* record = script.getThreadRecord(1);
    record[9] = static_cast<uint64_t>(h.groups.back()->getId());
    for (int k = 0; k < kHeld; ++k) record[10 + k] = hudScript::handOut(h.held[static_cast<size_t>(k)]);
    // One pass of the 1,000 commands an iteration (the frames that only wait are counted in).
    auto pass = [&] {
        const uint64_t before = record[26];
        for (int frame = 0; frame < 4 && record[26] == before; ++frame) script.updateA();
    };
    pass();
    for (auto _ : state) {
        pass();
        benchmark::DoNotOptimize(record[6]);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_HudGroupCommands_Baseline(benchmark::State& state) {
    HUD_T h;
    buildHud(h);
    Vx::cHudGroup& group = *h.groups.back();
    std::vector<Vx::cEasing<float>> easings(32);
    std::vector<std::string> names;
    for (int k = 0; k < 37; ++k) names.push_back("W" + std::to_string(k));
    while (group.mParams.size() < 8) group.mParams.push_back(std::make_unique<Vx::cParam<int32_t>>());
    Vx::tHudBase* found = nullptr;
    for (auto _ : state) {
        {
            for (int k = 0; k < kCommands / 4; ++k) {
                h.held[static_cast<size_t>(k % kHeld)]->mHudF |= 1u << (k % 8);
                const int32_t value = k;
                group.mParams[static_cast<size_t>(k % 8)]->setBytes(&value);
                easings[static_cast<size_t>(k % 32)].playFromCurrent(1, 30.0f, 0, 0.0f, static_cast<float>(k),
                                                                     false);
                found = group.findHudByName(names[static_cast<size_t>(k % 37)]);
                benchmark::DoNotOptimize(found);
            }
            for (auto& easing : easings) easing.update(1.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}

BENCHMARK(BM_HudGroupCommands);
BENCHMARK(BM_HudGroupCommands_Baseline);

}  // namespace
#endif
