// One frame of the soil status window's per-frame handler over a layout of 40 widgets, with
// the farming heroine standing near her paddy; against the same distance test and widget
// writes through pointers found once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <picojson.h>

#include "AllocCounter.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "hud/sHud.h"
#include "stage/tTanbo.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iParam.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudRadarChart.h"

namespace {

// Each benchmark builds its own Scene, which puts the heroine beside the paddy, fixes the dates,
// loads a generated layout into a hud group and passes that group to setupScreen. The first
// benchmark then calls the group's update hook once per frame. The baseline clears the hook, looks
// the three named widgets up once and does the reads and writes itself. It reaches the characters
// and the game state through their static get(), so it depends on the Scene being alive.
constexpr int kWidgets = 40;
constexpr const char* kPath = "Param/Hud/Soilwork/StatusSoil.json";

class BenchHeroine : public tYoruneFarm {
public:
    BenchHeroine() { mPlayerNo = 0; }
};

// The window's three named widgets after filler, so that each search walks past it.
std::string layoutText() {
    std::string text = "{\"Hud\":[";
    // 37 fillers and the three named widgets make the 40 that the benchmark checks for. Every
    // filler can end in a comma because a named widget still follows.
    for (int i = 0; i < kWidgets - 3; ++i)
        text += "{\"Class\":\"Base\",\"mName\":\"Filler" + std::to_string(i) + "\"},";
    text += "{\"Class\":\"RadarChart\",\"mName\":\"Chart\",\"mSegment\":3},";
    text += "{\"Class\":\"Base\",\"mName\":\"GuideDetail\"},";
    text += "{\"Class\":\"Texture\",\"mName\":\"GuideManuring\"}]}";
    return text;
}

// The heroine points at the paddy and the team at the heroine, all members of the same object, so
// a Scene must stay where it was built.
struct Scene {
    Scene() {
        heroine.mNameHash = Vx::hashString("Yorune");
        heroine.mPlayerMode = 1;
        // 100 away from the paddy on x and on z, which is within the 300 units of the near test.
        heroine.setPosition(Vx::Vec3(1100.0f, 0.0f, 2100.0f));
        heroine.mNearCenter = 1;
        paddy.mWorld.r3 = Vx::Vec4(1000.0f, 0.0f, 2000.0f, 1.0f);
        heroine.mPaddy = &paddy;
        characters.getTeam(0).add(&heroine);
        spec.getDate()->mDate.set(3, 1, 1, 12.0f);
        // Ten hours before the date set above, so the six-hour test passes and the manuring guide
        // is shown.
        spec.getTanbo()->getManure()->AgingBegin.set(3, 1, 1, 2.0f);
        const std::string text = layoutText();
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        group = hud.createGroup(1).get();
        group->loadJsonRoot(root, kPath);
        ::sHud::setupScreen(*group);
    }
    // Takes the heroine out of the team while both still exist, as the members are destroyed after
    // this body.
    ~Scene() { characters.getTeam(0).remove(&heroine); }
    Vx::sTask tasks{1};
    Vx::sHud hud;
    sSpec spec;
    tTanbo paddy{tTanbo::KIND_PADDY};
    BenchHeroine heroine;
    sCharacter characters;
    Vx::cHudGroup* group = nullptr;
};

void BM_SetupStatusSoil_Frame(benchmark::State& state) {
    Scene scene;
    // A layout that did not load leaves too few widgets and is caught here, as is a group without
    // a handler.
    if (scene.group->getWidgetCount() < kWidgets || !scene.group->mUpdateHook) state.SkipWithError("layout");
    yoha::bench::runFramesCountingAllocs(state, [&] { scene.group->mUpdateHook(scene.group); });
}
BENCHMARK(BM_SetupStatusSoil_Frame);

// The handler's reads and writes with the widgets found before the loop.
void BM_SetupStatusSoil_Frame_Baseline(benchmark::State& state) {
    Scene scene;
    Vx::cHudGroup& group = *scene.group;
    group.mUpdateHook = nullptr;
    auto* chart = dynamic_cast<Vx::tHudRadarChart*>(group.findHudByName("Chart"));
    Vx::tHudBase* detail = group.findHudByName("GuideDetail");
    Vx::tHudBase* manuring = group.findHudByName("GuideManuring");
    // After SkipWithError the range-for below runs zero times, so a null widget is not touched.
    if (!chart || !detail || !manuring) state.SkipWithError("layout");
    for (auto _ : state) {
        const sCharacter* characters = sCharacter::get();
        tCharacter* player = characters->getPlayer();
        const tYoruneFarm* farm = tYoruneFarm::asFarmHeroine(player);
        int32_t nearPaddy = 0;
        if (farm && farm->mPaddy) {
            const Vx::Vec3 at = player->getPosition();
            const Vx::Vec3 origin = farm->mPaddy->mWorld.getTranslation();
            const float dx = at.x - origin.x;
            const float dz = at.z - origin.z;
            // Compares squares, which saves the square root: 90000 is 300 x 300, and here 10000 +
            // 10000 = 20000 gives 1.
            nearPaddy = dx * dx + dz * dz < 90000.0f ? 1 : 0;
        }
        // The cast is unchecked, so the group's first parameter must be an int one.
        static_cast<Vx::cParam<int>&>(*group.mParams[0]).mValue = nearPaddy;
        const cSpecTanbo* tanbo = sSpec::get()->getTanbo();
        chart->mGraphLength = 1.0f;
        // Three values, matching the chart's mSegment in the layout.
        for (uint8_t i = 0; i < 3; ++i)
            chart->getGraph(0).mValues[i].mValue =
                static_cast<float>(tanbo->getSoil()->getNutorientRatioOf(i));
        // Hides the whole group in acts 1 to 8 except 4: act 3 gives 1, while acts 0, 4 and 9 give
        // 0.
        group.mHidden = static_cast<uint8_t>(farm->mAct >= 1 && farm->mAct <= 8 && farm->mAct != 4);
        if (farm->mNearCenter) {
            // Changes the hide bit alone and keeps the widget's other flags.
            detail->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
        } else {
            detail->mHudF |= Vx::tHudBase::HUDF_HIDE;
        }
        const cSpecTanboManure* manure = tanbo->getManure();
        // Either condition is enough: the acceleration flag shows the guide even before six hours
        // have passed.
        const bool shown = manure->AgingBegin.getElapsedHours() >= 6.0f ||
                           (manure->SuppleParameter.mFlag & cManureParameter::FLAG_AGING_ACCEL);
        if (shown) {
            manuring->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
        } else {
            manuring->mHudF |= Vx::tHudBase::HUDF_HIDE;
        }
        benchmark::DoNotOptimize(nearPaddy);
    }
}
BENCHMARK(BM_SetupStatusSoil_Frame_Baseline);

}  // namespace
