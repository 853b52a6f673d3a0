// One frame of the boss gauge's update over three bosses on a layout of 40 widgets, run as a
// HUD script runs it (through the screen table); against the same rate sums and widget writes
// through pointers found once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "AllocCounter.h"
#include "character/cChrEnemy.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "hud/sHud.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudGauge.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

// Times screen command 1 of the boss gauge against a hand-written equivalent. Both benchmarks
// build the same Scene, which puts three bosses into team 1, loads a generated 40-widget layout
// and runs screen command 0 once before anything is timed. The first then runs command 1 through
// runFramesCountingAllocs. The baseline finds its two widgets up front, but still looks each boss
// up by id every frame.
constexpr int kWidgets = 40;
constexpr int kBosses = 3;
constexpr const char* kPath = "Param/Hud/GameMain/GaugeBoss.json";

class Boss : public tCharacter {
public:
    Boss(uint32_t id, float hp, float trailing) {
        mId = id;
        mName = "Kappa";
        setFlag(0, CHR_FLAG_BOSS);
        mEnemy = std::make_unique<cChrEnemy>(this, CHR_ENEMY_BLOCK_T{});
        mEnemy->mBossGauge = 0;
        iChrLife& life = *getMainLife();
        life.mHpMaxFunc = [] { return 1000u; };
        *life.mpHp = hp;
        life.mGaugeHp = trailing;
    }
};

// The gauge's widgets after filler, so that a search by name walks the whole list.
std::string layoutText() {
    std::string text = "{\"Hud\":[";
    // A gauge makes two children of its own.
    for (int i = 0; i < kWidgets - 6; ++i)
        text += "{\"Class\":\"Base\",\"mName\":\"Filler" + std::to_string(i) + "\"},";
    // 34 fillers, these four widgets and the gauge's two children add up to the 40 that the
    // benchmark checks for, so a widget added here has to be taken off the filler count.
    return text + R"({"Class":"Font","mName":"Name"},{"Class":"CapBar","mName":"NameBg"},)"
                  R"({"Class":"GaugeRect","mName":"Gauge"},{"Class":"Texture","mName":"GaugeDamage"}]})";
}

struct Scene {
    Scene() {
        for (int i = 0; i < kBosses; ++i) {
            bosses.push_back(std::make_unique<Boss>(100 + i, 300.0f + 100.0f * i, 600.0f));
            characters.getTeam(1).add(bosses.back().get());
        }
        const std::string text = layoutText();
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        group = hud.createGroup(1).get();
        group->loadJsonRoot(root, kPath);
        ::sHud::callScreenCommand(*group, 0, 0, 0);
    }
    // A destructor's body runs before the members are destroyed, so the bosses leave team 1 while
    // they still exist. Without this, bosses, declared after characters, would be freed while the
    // team still listed them.
    ~Scene() {
        for (auto& boss : bosses) characters.getTeam(1).remove(boss.get());
    }
    Vx::sTask tasks{1};
    Vx::sHud hud;
    sCharacter characters;
    std::vector<std::unique_ptr<Boss>> bosses;
    Vx::cHudGroup* group = nullptr;
};

void BM_ScreenGaugeBoss_Update(benchmark::State& state) {
    Scene scene;
    if (scene.group->getWidgetCount() != kWidgets) state.SkipWithError("layout");
    yoha::bench::runFramesCountingAllocs(
        state, [&] { benchmark::DoNotOptimize(::sHud::callScreenCommand(*scene.group, 1, 0, 0)); });
}
BENCHMARK(BM_ScreenGaugeBoss_Update);

void BM_ScreenGaugeBoss_Update_Baseline(benchmark::State& state) {
    Scene scene;
    std::vector<uint32_t> ids;
    for (const auto& boss : scene.bosses) ids.push_back(boss->getId());
    auto* gauge = dynamic_cast<Vx::iHudGauge*>(scene.group->findHudByName("Gauge"));
    Vx::tHudBase* ghost = scene.group->findHudByName("GaugeDamage");
    // SkipWithError does not leave the function, but an error set before the loop keeps its body
    // from running, so a null gauge or ghost is not dereferenced below.
    if (!gauge || !ghost) state.SkipWithError("layout");
    for (auto _ : state) {
        float rates = 0.0f;
        float trails = 0.0f;
        bool hit = false;
        for (uint32_t id : ids) {
            const tCharacter* boss = scene.characters.findCharacter(id);
            if (!boss) continue;
            const iChrLife& life = boss->getMainLife()->getHpOwner();
            rates += life.getHpRate();
            const uint32_t max = life.getHpMax();
            if (max > 0) trails += life.mGaugeHp / static_cast<float>(max);
            hit = hit || (boss->getFlagWordOld(4) & 0x80u) != 0;
        }
        const float n = static_cast<float>(ids.size());
        const float mean = rates / n;
        gauge->mValue.setNow(mean);
        ghost->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
        ghost->mPos[0].setValue(-(ghost->mWidth * mean));
        // The ghost covers the stretch between the mean HP rate and the mean trailing rate. Each
        // boss trails at 600 of 1,000, so a mean rate of 0.4 gives a scale of 0.6 - 0.4 = 0.2; the
        // clamp gives 0 when the trailing mean is the lower one.
        ghost->mScale[0].setValue(std::clamp(trails / n - mean, 0.0f, 1.0f));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_ScreenGaugeBoss_Update_Baseline);

}  // namespace
