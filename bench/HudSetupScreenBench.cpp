// One housekeeping pass of the per-frame callbacks of 20 HUD groups of 40 widgets, half life
// gauges and half skip gauges, whose handlers find their widgets by name every frame; against
// the same widget writes through pointers found once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "AllocCounter.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "debug/sDebugMenu.h"
#include "hud/sHud.h"
#include "input/iPadInterface.h"
#include "input/sPad.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "village/cSpecFood.h"
#include "widget/cHudGroup.h"
#include "widget/iHudGauge.h"
#include "widget/iParam.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

// Compares the hooks found on the groups after setupScreen with the same arithmetic written out
// over cached pointers. Scene alternates life and skip layouts, ten groups of each, and sets up a
// player, a hunger value and a held cancel button as their input. The first benchmark calls each
// group's mUpdateHook by hand and counts allocations around those calls alone. The baseline clears
// the hooks, sorts the groups by path hash and does the reads and writes itself. Both put the skip
// gauges' hold time back to 1 every frame.
constexpr int kGroups = 20;
constexpr int kWidgets = 40;
constexpr const char* kLifePath = "Param/Hud/GameMain/GaugePlayerHp.json";
constexpr const char* kSkipPath = "Param/Hud/System/SkipGauge.json";

// Gives sPad an interface with no device behind it; the scene writes the merged pad's buttons
// directly instead.
class NoPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

class Player : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// A layout of kWidgets widgets: the named ones a handler writes, the rest filler after them so
// that every search walks past the filler of the widgets before it.
std::string layoutText(bool life) {
    std::string text = "{\"Hud\":[";
    int count = 0;
    auto add = [&](const char* widgetClass, const std::string& name) {
        text +=
            std::string(count ? "," : "") + "{\"Class\":\"" + widgetClass + "\",\"mName\":\"" + name + "\"}";
        ++count;
    };
    add("GaugeRect", life ? "Life" : "Gauge");
    // A gauge makes two children of its own.
    int made = 3;
    // made starts at 3 for the gauge and its two children. A life layout adds Filler3 to Filler36
    // and then three textures, 3 + 34 + 3 = 40. The other branch increments made before it builds
    // the name, so it adds Filler4 to Filler40, 3 + 37 = 40.
    if (life) {
        while (made < kWidgets - 3) add("Base", "Filler" + std::to_string(made++));
        add("Texture", "Frame");
        add("Texture", "Ghost");
        add("Texture", "Manpuku");
    } else {
        while (made++ < kWidgets) add("Base", "Filler" + std::to_string(made));
    }
    return text + "]}";
}

struct Scene {
    Scene() {
        pads.getMerged().mData = Vx::cPadButton::kCancel;
        iChrLife& life = *player.getMainLife();
        life.mHpMaxFunc = [] { return 600u; };
        *life.mpHp = 300.0f;
        life.mGaugeHp = 450.0f;
        characters.getTeam(0).add(&player);
        spec.getFood()->mHungry = 0.5f;
        for (int i = 0; i < kGroups; ++i) {
            const bool life = i % 2 == 0;
            const std::string text = layoutText(life);
            picojson::value root;
            std::string error;
            Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
            Vx::cHudGroup* group = hud.createGroup(1).get();
            group->loadJsonRoot(root, life ? kLifePath : kSkipPath);
            ::sHud::setupScreen(*group);
            groups.push_back(group);
        }
    }
    Vx::sTask tasks{1};
    Vx::sHud hud;
    Vx::sPad pads{std::make_unique<NoPads>()};
    sSpec spec;
    Player player;
    // Declared after player, so it is destroyed first and the team does not outlast the player
    // whose address it was given.
    sCharacter characters;
    std::vector<Vx::cHudGroup*> groups;
};

void BM_SetupScreenFrame(benchmark::State& state) {
    Scene scene;
    for (const Vx::cHudGroup* group : scene.groups) {
        if (group->getWidgetCount() != kWidgets || !group->mUpdateHook) state.SkipWithError("layout");
    }
    uint64_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        yoha::bench::startCountingAllocs();
        for (Vx::cHudGroup* group : scene.groups) group->mUpdateHook(group);
        allocs += yoha::bench::stopCountingAllocs();
        ++frames;
        // The skip gauges confirm after 120 frames and then stop changing: keep them filling.
        for (Vx::cHudGroup* group : scene.groups) {
            // Groups with fewer than two parameters are passed over. For the rest the casts are
            // unchecked, so the parameters must be an unsigned int and then a float. The reset
            // runs inside the timed loop, but after the allocation count has stopped.
            if (group->mParams.size() < 2) continue;
            static_cast<Vx::cParam<unsigned int>&>(*group->mParams[0]).mValue = 0;
            static_cast<Vx::cParam<float>&>(*group->mParams[1]).mValue = 1.0f;
        }
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["groups"] = kGroups;
}
BENCHMARK(BM_SetupScreenFrame)->Unit(benchmark::kMicrosecond);

// The handlers' reads and writes with the widgets found before the loop.
void BM_SetupScreenFrame_Baseline(benchmark::State& state) {
    Scene scene;
    struct LIFE_T {
        Vx::cHudGroup* mpGroup;
        Vx::iHudGauge* mpLife;
        Vx::tHudBase* mpFrame;
        Vx::tHudBase* mpGhost;
        Vx::tHudBase* mpFullness;
    };
    struct SKIP_T {
        Vx::cHudGroup* mpGroup;
        Vx::iHudGauge* mpGauge;
    };
    std::vector<LIFE_T> lives;
    std::vector<SKIP_T> skips;
    for (Vx::cHudGroup* group : scene.groups) {
        group->mUpdateHook = nullptr;
        if (group->mPathHash == Vx::hashString(kLifePath)) {
            lives.push_back({group, dynamic_cast<Vx::iHudGauge*>(group->findHudByName("Life")),
                             group->findHudByName("Frame"), group->findHudByName("Ghost"),
                             group->findHudByName("Manpuku")});
        } else {
            skips.push_back({group, dynamic_cast<Vx::iHudGauge*>(group->getHud(0))});
        }
    }
    // Sets current, start and end alike, so the easing has no distance left to cover and rests at
    // the value.
    auto triple = [](Vx::cEasing<float>& easing, float value) {
        easing.mCurrent = value;
        easing.mStart = value;
        easing.mEnd = value;
    };
    for (auto _ : state) {
        for (size_t i = 0; i < lives.size() || i < skips.size(); ++i) {
            if (i < lives.size()) {
                const LIFE_T& g = lives[i];
                const tCharacter* player = scene.characters.getPlayer();
                if (!player) continue;
                g.mpGroup->mHidden = 0;
                const iChrLife* life = player->getMainLife();
                const uint32_t max = life->getHpMax();
                // Two units of width per HP, at most 1,000: the scene's 600 HP would give 1,200
                // and is cut to 1,000.
                const float bar = std::clamp(2.0f * static_cast<float>(max), 0.0f, 1000.0f);
                const float rate = life->getHpRate();
                const float trailing = max ? life->mGaugeHp / static_cast<float>(max) : 0.0f;
                // The bar shows the lower of the two rates, unless trailing is practically zero,
                // in which case rate is shown.
                g.mpLife->mValue.setNow(trailing >= 1e-5f && rate > trailing ? trailing : rate);
                g.mpLife->mWidth = bar;
                g.mpFrame->mWidth = bar + 73.333336f;
                g.mpGhost->mWidth = bar;
                g.mpGhost->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
                // The ghost is placed at the lower rate and scaled to the gap between the two.
                // With rates of 300 / 600 = 0.5 and 450 / 600 = 0.75 on a bar 1,000 wide, it sits
                // at 500 with a scale of 0.25.
                triple(g.mpGhost->mPos[0], std::min(rate, trailing) * bar);
                triple(g.mpGhost->mScale[0], std::clamp(std::fabs(rate - trailing), 0.0f, 1.0f));
                triple(g.mpFullness->mScale[1], sSpec::get()->getFood()->mHungry * 0.6f + 0.2f);
            }
            if (i < skips.size()) {
                const SKIP_T& g = skips[i];
                Vx::iParam& flags = *g.mpGroup->mParams[0];
                Vx::iParam& held = *g.mpGroup->mParams[1];
                auto& hold = static_cast<Vx::cParam<float>&>(held).mValue;
                // While bit 0 of the flags is clear, the hold time grows with the cancel button
                // held and drops to zero without it; once the bit is set the time stays as it is.
                if ((static_cast<Vx::cParam<unsigned int>&>(flags).mValue & 1u) == 0) {
                    if ((Vx::sPad::get()->getMerged().mData & Vx::cPadButton::kCancel) &&
                        !Vx::sDebugMenu::isInputTakenNow()) {
                        Vx::sTimer* timer = Vx::sTimer::get();
                        // Without a timer a frame counts as 1.0.
                        hold += timer ? timer->getDeltaTime() : 1.0f;
                    } else {
                        hold = 0.0f;
                    }
                }
                g.mpGroup->mHidden = hold < 1e-5f ? 1 : 0;
                // Maps a hold of 0 to 120 onto 0.16 to 0.82: 60 gives 0.5 * 0.66 + 0.16 = 0.49,
                // and longer holds stay at 0.82.
                g.mpGauge->mValue.setNow(std::clamp(hold / 120.0f, 0.0f, 1.0f) * 0.66f + 0.16f);
                benchmark::DoNotOptimize(hold);
            }
        }
        for (const SKIP_T& g : skips) static_cast<Vx::cParam<float>&>(*g.mpGroup->mParams[1]).mValue = 1.0f;
    }
    state.counters["groups"] = kGroups;
}
BENCHMARK(BM_SetupScreenFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
