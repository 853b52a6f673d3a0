// A weapon selector of 50 entries with three planes on each side, stepping one entry every
// fourth frame and turning back at the ends: a plane is made and filled on a step and one
// removed once it has faded. Against the same plane groups made, filled and killed on the
// same frames, with the same positions and opacities computed and written through widget
// pointers found once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "BenchDataFolder.h"
#include "file/sFile.h"
#include "hud/HudScreenEquip.h"
#include "hud/cHudPlaneSelectors.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/sHud.h"
#include "input/iPadInterface.h"
#include "input/sPad.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

constexpr int kEntries = 50;
constexpr uint8_t kHalfWidth = 3;
constexpr int kStepFrames = 4;
// The dead widgets of killed planes leave the scheduler this often, in both loops alike.
constexpr int kSweepFrames = 16;
constexpr const char* kOwnerPath = "Param/Hud/Pause/EquipTop.json";

class NoPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

struct World {
    World() {
        folder.write(cHudPlaneSelectorEquip::kLayoutPath, R"({"Hud": [
            {"Class": "Texture", "mName": "Bg"}, {"Class": "Font", "mName": "Name"},
            {"Class": "Texture", "mName": "Icon"}, {"Class": "Font", "mName": "Value"},
            {"Class": "Texture", "mName": "ValueBg"}, {"Class": "Texture", "mName": "Use"}]})");
        folder.write(kOwnerPath, R"({"Hud": [{"Class": "Texture", "mName": "Bg", "Position": "640,360,0"}]})");
        makeFrameManagers(tasks, timer, file);
        hud = std::make_unique<Vx::sHud>();
        font = std::make_unique<Vx::sFont>();
        gameHud = std::make_unique<::sHud>();
        pads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        spec = std::make_unique<sSpec>();
        cSpecDb& db = *spec->getDb();
        for (int i = 0; i < kEntries; ++i) {
            const std::string code = "Weapon" + std::to_string(i);
            auto entry = std::make_unique<cWeaponDatabase>(code, static_cast<uint16_t>(i));
            entry->mCode = Vx::hashString(code);
            for (std::string& name : entry->mName) name = code;
            db.insertItem(cDbItem::create(db.registDatabase(std::move(entry)), db.newHandle()), false);
        }
        owner = hud->createGroup(1, kOwnerPath).get();
    }
    ~World() {
        spec.reset();
        tasks->killAll();
    }
    void sweep(int frame) {
        if (frame % kSweepFrames != 0) return;
        hud->update();
        tasks->updateA();
    }

    BenchDataFolder folder;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sHud> hud;
    std::unique_ptr<Vx::sFont> font;
    std::unique_ptr<::sHud> gameHud;
    std::unique_ptr<Vx::sPad> pads;
    std::unique_ptr<sSpec> spec;
    Vx::cHudGroup* owner = nullptr;
};

// The step of a frame: forward until the last entry, back until the first.
struct Stepper {
    int index = 0;
    int direction = 1;
    int frame = 0;
    int next() {
        if (frame++ % kStepFrames != 0) return 0;
        if (index + direction < 0 || index + direction >= kEntries) direction = -direction;
        index += direction;
        return direction;
    }
};

void BM_PlaneSelector_Update(benchmark::State& state) {
    World world;
    iHudPlaneSelector::CREATE_T record;
    record.mpOwner = world.owner;
    record.mListCode = iHudPlaneSelector::LIST_WEAPON;
    record.mHalfWidth = kHalfWidth;
    std::unique_ptr<iHudPlaneSelector> selector = iHudPlaneSelector::create(record);
    selector->setDirection(Vx::Vec3(1.0f, 0.0f, 0.0f));
    selector->setSpread(120.0f);
    Stepper stepper;
    uint32_t& repeat = world.pads->getMerged().mRepeat;
    yoha::bench::runFramesCountingAllocs(state, [&] {
        const int step = stepper.next();
        repeat = step > 0 ? iHudPlaneSelector::kRepeatNext : step < 0 ? iHudPlaneSelector::kRepeatPrev : 0u;
        benchmark::DoNotOptimize(selector->update());
        world.sweep(stepper.frame);
    });
    // How many planes stand depends on the frame the run stops on: a step every fourth frame
    // holds the scroll offset near 2 (each slide starts from 1 plus half of the last one), so
    // up to three planes fade behind the middle, and a turn at an end makes a second plane for
    // entries whose old plane is still fading out; the count swings between 2g+1 and 2g+6.
    // A plane that was never removed shows either as one farther than 2g from the middle (the
    // offset is clamped to g, so such a plane is fully transparent and must have gone) or as
    // more planes than the 4g+1 entries that can be in sight.
    const auto stray = [&](const auto& plane) {
        return std::abs(plane->mIndex - selector->getCurrentIndex()) > 2 * kHalfWidth;
    };
    if (selector->getPlanes().size() > 4u * kHalfWidth + 1u ||
        std::any_of(selector->getPlanes().begin(), selector->getPlanes().end(), stray))
        state.SkipWithError("planes piled up");
}
BENCHMARK(BM_PlaneSelector_Update);

void BM_PlaneSelector_Update_Baseline(benchmark::State& state) {
    World world;
    struct Plane {
        int index;
        Vx::cHudGroup* group;
        Vx::tHudBase* bg;
    };
    std::deque<Plane> planes;
    const Vx::tHudBase* pattern = world.owner->findHudByName("Bg");
    const Vx::Vec3 base(pattern->mPos[0].mCurrent, pattern->mPos[1].mCurrent, pattern->mPos[2].mCurrent);
    const std::vector<cDbItem*>& items = world.spec->getDb()->getItems();
    const auto make = [&](int index, bool front) {
        Vx::cHudGroup* group = world.hud->createGroup(1, cHudPlaneSelectorEquip::kLayoutPath).get();
        Vx::tHudBase* bg = group->findHudByName("Bg");
        for (size_t i = 0; i < 3; ++i) bg->mPos[i].setValue(pattern->mPos[i].mCurrent);
        HudScreen::fillEquipRow(*group, 0, items[static_cast<size_t>(index)], false);
        const Plane plane{index, group, bg};
        if (front) {
            planes.push_front(plane);
        } else {
            planes.push_back(plane);
        }
    };
    const float g = kHalfWidth;
    for (int i = 0; i <= kHalfWidth; ++i) make(i, false);
    Vx::cEasing<float> scroll;
    Stepper stepper;
    int current = 0;
    yoha::bench::runFramesCountingAllocs(state, [&] {
        scroll.update(1.0f);
        const int step = stepper.next();
        if (step != 0) {
            const int previous = current;
            current += step;
            const float s = std::clamp(static_cast<float>(step) + scroll.mCurrent, -g, g);
            scroll.play(Vx::iEasing::Normal, 15.0f, 2, 3.0f, s, 0.0f, false);
            const int index = step < 0 ? previous - kHalfWidth - 1 : previous + kHalfWidth + 1;
            if (index >= 0 && index < kEntries) make(index, step < 0);
        }
        for (const Plane& plane : planes) {
            const float h = (static_cast<float>(plane.index - current) + scroll.mCurrent) / g;
            plane.bg->mPos[0].setValue(base.x + g * 120.0f * h);
            plane.bg->mPos[1].setValue(base.y);
            plane.bg->mPos[2].setValue(base.z);
            const float e = std::clamp((std::fabs(h) - (g - 1.0f) / g) / (2.0f / g), 0.0f, 1.0f);
            plane.group->mAlpha.setValue(1.0f - (3.0f - 2.0f * e) * e * e);
        }
        for (auto it = planes.begin(); it != planes.end();) {
            if (std::abs(it->index - current) > kHalfWidth && it->group->mAlpha.mCurrent < 1e-5f) {
                it->group->killAll();
                it = planes.erase(it);
            } else {
                ++it;
            }
        }
        world.sweep(stepper.frame);
    });
}
BENCHMARK(BM_PlaneSelector_Update_Baseline);

}  // namespace
