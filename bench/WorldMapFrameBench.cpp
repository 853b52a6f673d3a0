// One frame of the world-map screen: updateA and draw of its task over 60 open landmarks with
// their plates and six character icons, headless under a fixed camera; against the same
// projections, sphere culls, distance tests and plate order done as a plain loop over arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "effect/tEftBase.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/sHud.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "village/cNpcWorkCollect.h"
#include "village/cSpecNpc.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace {

// The count fills landmarkPoint()'s grid of ten columns exactly: six full rows.
constexpr int kLandmarks = 60;
// Used by the baseline alone. World gets its icons from the villagers it sends out, so a change
// there has to be matched here.
constexpr int kIcons = 6;

// Spreads the landmarks over a grid centred on the origin, x from -1350 to 1350 and z from -1250
// to 1250. Landmark 23 is column 3, row 2: x = 900 - 1350 = -450, z = 1000 - 1250 = -250.
Vx::Vec3 landmarkPoint(int i) {
    return {static_cast<float>(i % 10) * 300.0f - 1350.0f, 0.0f, static_cast<float>(i / 10) * 500.0f - 1250.0f};
}

// Builds the landmark table as CSV text in memory. Rows end in a bare carriage return, and a row
// must keep the header's 14 columns in the header's order.
std::string landmarkTable() {
    std::string text = "Code,Type,Position_X,Position_Y,Position_Z,NameJp,CommentJp,Floor_BgName,Floor_BgArea,"
                       "Floor_Move,Floor_NameJp,AppearTravelCount,AppearEventFlag,AppearChapter\r";
    for (int i = 0; i < kLandmarks; ++i) {
        const Vx::Vec3 p = landmarkPoint(i);
        // Rows 0, 3, 6 and so on are Collect, the rest DungeonMain. World's villagers pick
        // landmarks in the same step of three.
        text += "Lm_" + std::to_string(i) + "," + (i % 3 == 0 ? "Collect" : "DungeonMain") + "," +
                std::to_string(p.x) + ",0," + std::to_string(p.z) + ",Name,Comment,Stage_" + std::to_string(i) +
                ",-,OK,Floor,-,-,-\r";
    }
    return text;
}

struct World {
    World() {
        makeFrameManagers(tasks, timer, file);
        // The layouts are written before the HUD managers and the map task exist, so they are on
        // disk by the time setup() runs.
        folder.write("Param/Hud/WorldMap/Landmark.json",
                     R"({"Hud": [{"Class": "Font", "mName": "PlaceName"}, {"Class": "Texture", "mName": "Spot"}]})");
        folder.write("Param/Hud/WorldMap/LandmarkInfo.json",
                     R"({"Hud": [{"Class": "Font", "mName": "Title"}, {"Class": "Font", "mName": "Comment"}]})");
        folder.write("Param/Hud/WorldMap/IconCharacter.json", R"({"Hud": [{"Class": "Texture", "mName": "Icon"}]})");
        frameworkHud = std::make_unique<Vx::sHud>();
        font = std::make_unique<Vx::sFont>();
        hud = std::make_unique<::sHud>();
        cameras = std::make_unique<Vx::sCamera>(1280, 720);
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vx::Vec3(0, 1800, -2200);
        camera->mTarget = Vx::Vec3(0, 0, 0);
        camera->updateMatrices();
        const std::string text = landmarkTable();
        table = std::make_unique<cResourceCsvWMLandmark>(text.data(), static_cast<uint32_t>(text.size()),
                                                         Vx::cPath("Param/Game/WorldmapLandmark.csvwl"));
        table->initialize();
        bg = std::make_unique<sBg>();
        bg->setWorldmapLandmarks(table.get());
        spec = std::make_unique<sSpec>();
        // The table must be initialized by now, since the entries are keyed by the hashes of its
        // landmarks.
        for (const auto& landmark : table->getLandmarks()) spec->getEvent()->mWMLandmarks[landmark->mHash] = 2;
        // Five villagers out gathering: with the heroine, six icons.
        for (uint8_t v = 0; v < 5; ++v) {
            spec->getNpc()->mPeoples[v].mpWork =
                std::make_unique<cNpcWorkCollect>(v, table->getLandmarks()[v * 3]->mHash, "Lm");
        }
        action = std::make_unique<sAction>();
        map = std::make_unique<tScriptCmdWorldMap>(std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0,
                                                                        0, 0, 0, 0, 0},
                                                   "WorldMap.vxs", nullptr);
        map->setFixedDelta(1.0f);
        // A plain pointer: map keeps the ownership, and the destructor clears this one before it
        // frees the task.
        action->mStage.mStageScriptTask = map.get();
        map->setup();
        // Both modes are set after setup(), so these values are the ones the first frame sees.
        map->mScreenMode = tScriptCmdWorldMap::SCREEN_STEER;
        map->mMapMode = 2;
        // A slow circle under the cursor so that the selection changes now and then.
        map->mSteerHook = [this] {
            // A call turns the stick by 0.01 radians, so a full circle takes about 628 calls. The
            // hook holds this, so World must stay where it was built.
            step += 0.01f;
            return tScriptCmdWorldMap::STEER_T{Vx::Vec2(std::cos(step), std::sin(step)), false};
        };
    }
    // Takes the task down before the managers it was set up with: kill first, then the pointer in
    // action, then the task itself. The members not reset here go in reverse order of declaration.
    ~World() {
        map->kill();
        action->mStage.mStageScriptTask = nullptr;
        map.reset();
        action.reset();
        spec.reset();
        bg.reset();
    }

    // Declared first so that it is destroyed last, after the managers and the task.
    BenchDataFolder folder;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sHud> frameworkHud;
    std::unique_ptr<Vx::sFont> font;
    std::unique_ptr<::sHud> hud;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::tCamera> camera;
    // bg is given this table as a plain pointer, so the table has to outlive it; the destructor
    // resets bg while the table still stands.
    std::unique_ptr<cResourceCsvWMLandmark> table;
    std::unique_ptr<sBg> bg;
    std::unique_ptr<sSpec> spec;
    std::unique_ptr<sAction> action;
    std::unique_ptr<tScriptCmdWorldMap> map;
    float step = 0.0f;
};

// World is built outside the loop, so loading and setup are not timed. An item is one frame,
// update and draw together.
void BM_WorldMapFrame(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        world.map->updateA();
        world.map->draw();
        benchmark::DoNotOptimize(world.map->mSelected);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldMapFrame);

// The same work as arrays: the cursor step and clamp, a cull and a nearest test per landmark,
// a projection and a dimming test per icon, and the plates sorted by camera distance.
void BM_WorldMapFrame_Baseline(benchmark::State& state) {
    // Same screen size, camera position and target as in World, so that the culls and projections
    // are done for the same view.
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3(0, 1800, -2200);
    camera.mTarget = Vx::Vec3(0, 0, 0);
    camera.updateMatrices();
    std::vector<Vx::Vec3> points;
    for (int i = 0; i < kLandmarks; ++i) points.push_back(landmarkPoint(i));
    // The icons share one point, so they get equal results, but each still costs its own
    // projection.
    std::vector<Vx::Vec3> icons(kIcons, Vx::Vec3(100, 0, 100));
    std::vector<float> alpha(kIcons, 1.0f);
    std::vector<std::pair<float, int>> order(kLandmarks);
    Vx::Vec3 cursor(0, 0, 0);
    float step = 0.0f;
    for (auto _ : state) {
        step += 0.01f;
        // Four units a frame at 0.01 radians a turn gives a circle of about 400 units radius (4 /
        // 0.01). The limits of 1600 lie well outside it; the clamps are there for their cost.
        cursor.x = std::clamp(cursor.x + std::cos(step) * 4.0f, -1600.0f, 1600.0f);
        cursor.z = std::clamp(cursor.z - std::sin(step) * 4.0f, -1600.0f, 1600.0f);
        int nearest = -1;
        // The square of a 50-unit reach, so no root is needed. Offsets of 30 and 40 give exactly
        // 2500 and still count, because the test is <=. With nothing in reach nearest stays -1.
        float best = 2500.0f;
        int visible = 0;
        for (int i = 0; i < kLandmarks; ++i) {
            visible += camera.cullSphere(points[i], 50.0f) ? 0 : 1;
            const float dx = points[i].x - cursor.x;
            const float dz = points[i].z - cursor.z;
            const float d = dx * dx + dz * dz;
            if (d <= best) {
                best = d;
                nearest = i;
            }
            // Distance comes first in the pair, so the sort below puts the nearest plate first and
            // breaks ties by index. All entries are rewritten each frame, so the sort never starts
            // from its own last result.
            order[i] = {Vx::Vec3::distance(points[i], camera.mPosition), i};
        }
        for (int k = 0; k < kIcons; ++k) {
            const float v = Vx::tEftBase::projectToScreen(icons[k]).x;
            // The && binds first: the right side dims only while a landmark is selected, the left
            // side regardless. At 0.8 with no selection alpha is 1, at 0.3 it is 0.3333.
            alpha[k] = (nearest >= 0 && v > 0.7f) || v < 0.4f ? 0.3333f : 1.0f;
        }
        std::sort(order.begin(), order.end());
        // Without these sinks the compiler could drop the loops whose results are not read.
        benchmark::DoNotOptimize(nearest);
        benchmark::DoNotOptimize(visible);
        benchmark::DoNotOptimize(alpha.data());
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldMapFrame_Baseline);

}  // namespace
