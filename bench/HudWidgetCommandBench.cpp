// A HUD script of 1,000 widget commands (picture rectangle set twice, rectangle eased, outline
// colour set) run in one updateA over 20 widgets, against the same setters called directly on
// widgets first looked up in a plain set of live widget addresses.
#if defined(YOHA_HAVE_SCRIPT_ASM)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "AllocCounter.h"
#include "hud/HudScriptArgs.h"
#include "hud/tScriptCmdHud.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

constexpr int kCommands = 1000;
constexpr int kPictures = 10;
constexpr int kTexts = 10;
// The registers holding the widgets: pictures first, then texts (4-6 and 8 are the
// interpreter's).
constexpr int kRegisters[kPictures + kTexts] = {7, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
// Shared register 16 (r44) counts the passes.
constexpr int kPassRegister = 16;

struct HUD_T {
    Vx::sTask tasks{1};
    Vx::sHud hud;
    std::vector<Vx::tHudTexture*> pictures;
    std::vector<Vx::tHudFont*> texts;
};

void buildHud(HUD_T& h) {
    Vx::cHudGroup* group = h.hud.createGroup(1).get();
    auto add = [&](Vx::tHudBase* widget) {
        widget->mpGroup = group;
        group->addWidget(widget);
        h.tasks.add(widget, 7);
    };
    for (int k = 0; k < kPictures; ++k) {
        h.pictures.push_back(new Vx::tHudTexture);
        add(h.pictures.back());
    }
    for (int k = 0; k < kTexts; ++k) {
        h.texts.push_back(new Vx::tHudFont);
        add(h.texts.back());
    }
}

std::string reg(int index) {
    return "r" + std::to_string(kRegisters[index]);
}

// Quarter by quarter the k-th command of each kind names picture k % 10 or text k % 10.
std::string buildScript() {
    std::string text = ".script 1 8 16\ntop:\n";
    for (int k = 0; k < kCommands / 4; ++k) {
        const std::string picture = reg(k % kPictures);
        const std::string value = std::to_string(k % 16) + ".0";
        text += "    59.6 " + picture + ", $" + value + ", $32.0\n";
        text += "    59.7 " + picture + ", $" + value + ", $32.0\n";
        text += "    59.10 " + picture + ", $1, $30, $0, $0.0, $" + std::to_string(k) + ".0, $1.0\n";
        text += "    59.27 " + reg(kPictures + k % kTexts) + ", $" + std::to_string(0xFF000000u + k) + "\n";
    }
    text += "    4.4 r44\n    1.0 n16=1\n    2.0 @top\n";
    return text;
}

void BM_HudWidgetCommands(benchmark::State& state) {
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
    const uint64_t* passes = script.getRecord(0) + kPassRegister;
    for (int k = 0; k < kPictures; ++k) record[kRegisters[k]] = hudScript::handOut(h.pictures[static_cast<size_t>(k)]);
    for (int k = 0; k < kTexts; ++k)
        record[kRegisters[kPictures + k]] = hudScript::handOut(h.texts[static_cast<size_t>(k)]);
    // One pass of the 1,000 commands an iteration (a frame that only waits is counted in).
    auto pass = [&] {
        const uint64_t before = *passes;
        for (int frame = 0; frame < 4 && *passes == before; ++frame) script.updateA();
    };
    pass();
    // One frame here is one pass of the 1,000 commands.
    yoha::bench::runFramesCountingAllocs(state, [&] {
        pass();
        benchmark::DoNotOptimize(record[6]);
    });
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_HudWidgetCommands_Baseline(benchmark::State& state) {
    HUD_T h;
    buildHud(h);
    std::unordered_set<const Vx::tHudBase*> live;
    for (auto* p : h.pictures) live.insert(p);
    for (auto* t : h.texts) live.insert(t);
    for (auto _ : state) {
        for (int k = 0; k < kCommands / 4; ++k) {
            const auto value = static_cast<float>(k % 16);
            Vx::tHudTexture* picture = h.pictures[static_cast<size_t>(k % kPictures)];
            if (live.count(picture)) {
                picture->mLayers[0].mTU.setValue(value);
                picture->mLayers[0].mTW.setValue(32.0f);
            }
            if (live.count(picture)) {
                picture->mLayers[0].mTV.setValue(value);
                picture->mLayers[0].mTH.setValue(32.0f);
            }
            if (live.count(picture)) {
                hudScript::EASING_BLOCK_T block{1, 30.0f, 0, 0.0f};
                hudScript::easeTo(picture->mLayers[0].mTU, block, static_cast<float>(k));
                hudScript::easeTo(picture->mLayers[0].mTV, block, 1.0f);
            }
            Vx::tHudFont* text = h.texts[static_cast<size_t>(k % kTexts)];
            if (live.count(text)) text->mOutlineColor.setValue(Vx::Color(0xFF000000u + static_cast<uint32_t>(k)));
            benchmark::DoNotOptimize(picture);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}

BENCHMARK(BM_HudWidgetCommands);
BENCHMARK(BM_HudWidgetCommands_Baseline);

}  // namespace
#endif
