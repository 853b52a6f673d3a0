// A stage scene's per-frame apply against a plain loop doing the same work by hand. The stage
// has three scene tables of 24 time rows each (the main one also two extra rows, faded from one
// to the other all the while); the clock moves every frame, so every frame re-applies: rows are
// picked and blended, then written into a light group, a fog group, the shadow, the cinesco and
// god-ray filters and 8 material values of the stage's models. The baseline finds the same rows
// by a linear scan of their season, weather, time and name keys, blends as many floats into
// plain structs and copies them to the same destinations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "BenchDataFolder.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "model/cModelWriter.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgScene.h"
#include "stage/cResourceCsvBgScene.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sTimer.h"
#include "table/cCsvTableWriter.h"

namespace {

// The index in this list is also the slot number in kSlots and the time key in the baseline's
// rows, so the three must keep the same order.
constexpr const char* kTimes[8] = {"Dawn",    "Sunrise", "Morning", "Afternoon",
                                   "SunsetY", "SunsetR", "Dusk",    "Night"};
// The baseline stores the index of the weather as its row key and compares it with the climate's
// mWeather, so a reordering here has to be carried through to those keys.
constexpr const char* kWeathers[3] = {"Sun", "Cloud", "Rain"};
constexpr const char* kTables[3] = {"Param/Bg/Bench/Scene.csvbs", "Param/Bg/Bench/Sky.csvbs",
                                    "Param/Bg/Bench/Far.csvbs"};
// The order matters to the baseline: it takes models 0 to 3 from the stage by position, two target
// values from each.
constexpr const char* kModels[4] = {"Param/Bg/Bench/Tree.zkmdl", "Param/Bg/Bench/Rock.zkmdl",
                                    "Param/Bg/Bench/House.zkmdl", "Param/Bg/Bench/Fence.zkmdl"};
// Start and end of each time slot in degrees of sun angle. Neighbours mostly touch, but there are
// gaps from 270 to 290 and from 350 round to 10.
constexpr float kSlots[8][2] = {{10, 30},   {30, 60},   {60, 120},  {120, 200},
                                {200, 230}, {230, 250}, {250, 270}, {290, 350}};

// The object-set columns: 49 floats.
std::vector<std::string> lightColumns() {
    std::vector<std::string> columns;
    for (const char* color :
         {"Light_HemiSky", "Light_HemiGround", "Light_Dir", "Light_Rim", "Light_Camera"}) {
        for (const char* c : {"_R", "_G", "_B", "_A"}) columns.push_back(std::string(color) + c);
    }
    // Light_Dir and Light_Rim come up again here, this time as directions; only the suffixes _X,
    // _Y and _Z keep these columns apart from the colours above.
    for (const char* vector : {"Light_HemiDir", "Light_Dir", "Light_Rim"}) {
        for (const char* c : {"_X", "_Y", "_Z"}) columns.push_back(std::string(vector) + c);
    }
    // The fog colours get no alpha column, whereas copyOut consumes four floats for each of them.
    for (const char* fog : {"Fog_DistanceA", "Fog_DistanceB", "Fog_Height"}) {
        for (const char* c : {"_R", "_G", "_B"}) columns.push_back(std::string(fog) + c);
    }
    for (const char* name : {"Light_Camera_Threshold_Min", "Light_Camera_Threshold_Max", "Fog_DistanceA_Near",
                             "Fog_DistanceA_Far", "Fog_DistanceB_Near", "Fog_DistanceB_Far",
                             "Fog_Height_High", "Fog_Height_Low"})
        columns.push_back(name);
    return columns;
}

// The 8 model values: two floats and a colour pair on each of the first two models, two
// floats on the other two.
std::vector<std::string> modelColumns() {
    // Each name joins model, material and value with a tilde. The material is Leaf throughout,
    // which modelFile has to provide. Three values fall on Tree, two on Rock, one on House and two
    // on Fence.
    return {"Model~Tree~Leaf~Roughness",        "Model~Tree~Leaf~MaterialColor_R",
            "Model~Tree~Leaf~MaterialColor_G",  "Model~Rock~Leaf~Fresnel",
            "Model~Rock~Leaf~ExData",           "Model~House~Leaf~MaskOffset",
            "Model~Fence~Leaf~SpecularColor_B", "Model~Fence~Leaf~Roughness"};
}

// Unlike the light columns, a colour or a centre here is one column whose cell holds all its
// components separated by spaces.
std::vector<std::string> filterColumns() {
    return {"ColorCinesco_Space",
            "ColorCinesco_Rotate",
            "ColorCinesco_RotateRadius",
            "ColorCinesco_MeshType",
            "ColorCinesco_MeshTop_Scale",
            "ColorCinesco_MeshTop_ColorOut",
            "ColorCinesco_MeshTop_ColorIn",
            "ColorCinesco_MeshBottom_Scale",
            "ColorCinesco_MeshBottom_ColorOut",
            "ColorCinesco_MeshBottom_ColorIn",
            "GodRay_Color",
            "GodRay_Center",
            "GodRay_Power",
            "GodRay_ToneExposure"};
}

// Builds the text of one table. The columns run keys, lights, filters, models, and each row is a
// map from column name to cell, so the order in which cells are filled does not matter.
std::string sceneTable(int table, bool extraRows) {
    std::vector<std::string> header = {"Name", "Season", "Weather", "Time"};
    const std::vector<std::string> lights = lightColumns();
    const std::vector<std::string> models = modelColumns();
    const std::vector<std::string> filters = filterColumns();
    header.insert(header.end(), lights.begin(), lights.end());
    header.insert(header.end(), filters.begin(), filters.end());
    header.insert(header.end(), models.begin(), models.end());
    yoha::tools::cCsvTableWriter writer(header);
    int n = 0;
    auto row = [&](const std::string& name, const std::string& weather, const std::string& time) {
        std::map<std::string, std::string> cells = {
            {"Name", name}, {"Season", "All"}, {"Weather", weather}, {"Time", time}};
        // The row counter goes up first, so rows count from 1 and the later uses of n in this row
        // see the same number. Each table is offset by 1.0: row 3 of table 2 gets 0.01 * 203 =
        // 2.03. PlainWorld repeats this formula.
        const float v = 0.01f * static_cast<float>(++n + table * 100);
        for (const std::string& column : lights) cells[column] = std::to_string(v);
        for (const std::string& column : models) cells[column] = std::to_string(v);
        cells["ColorCinesco_Space"] = std::to_string(v);
        // Row 2 turns by 26 degrees. The longest table has 26 rows and reaches 338, so the
        // remainder would first matter at row 28.
        cells["ColorCinesco_Rotate"] = std::to_string(n * 13 % 360);
        cells["ColorCinesco_RotateRadius"] = "2";
        cells["ColorCinesco_MeshType"] = "Plane";
        cells["ColorCinesco_MeshTop_Scale"] = "1";
        cells["ColorCinesco_MeshBottom_Scale"] = "1";
        for (const char* c : {"ColorCinesco_MeshTop_ColorOut", "ColorCinesco_MeshTop_ColorIn",
                              "ColorCinesco_MeshBottom_ColorOut", "ColorCinesco_MeshBottom_ColorIn"})
            cells[c] = std::to_string(n % 256) + " 128 64 255";
        cells["GodRay_Color"] = "1 0.5 0.25 1";
        cells["GodRay_Center"] = "0.5 0.25";
        cells["GodRay_Power"] = std::to_string(v);
        cells["GodRay_ToneExposure"] = "0.5";
        writer.addRow(cells);
    };
    // Weather is the outer loop, so the row for weather w and time t is number w * 8 + t, counted
    // from 0. PlainWorld fills its rows in the same order.
    for (const char* weather : kWeathers) {
        for (const char* time : kTimes) row("-", weather, time);
    }
    // These two rows carry no weather or time. They are chosen by name, through setExRows in the
    // stage and by name hash in the baseline.
    if (extraRows) {
        row("Evening", "", "");
        row("Storm", "", "");
    }
    return writer.write();
}

// Builds the smallest model the benchmark needs: one joint and two materials. Bark comes first so
// that Leaf is material 1, the index PlainWorld uses for its targets.
std::string modelFile() {
    yoha::tools::MDL_DESC_T desc;
    yoha::tools::MDL_JOINT_T root;
    root.name = "Root";
    desc.joints.push_back(root);
    for (const char* name : {"Bark", "Leaf"}) {
        yoha::tools::MDL_MATERIAL_T material;
        material.name = name;
        desc.materials.push_back(material);
    }
    const std::vector<uint8_t> bytes = yoha::tools::writeModel(desc);
    // The range constructor keeps zero bytes, which building from a plain C string would cut off
    // at.
    return std::string(bytes.begin(), bytes.end());
}

// Owns everything a stage needs to apply its scene, set up in dependency order. Members are
// destroyed in reverse, so the managers and the data folder outlive the database and the stage
// that were built on them.
struct SceneWorld {
    BenchDataFolder folder;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<sSpec> spec;
    Vx::sLight lights;
    Vx::sFog fogs;
    Vx::sShadow shadow;
    Vx::sRenderer renderer;
    Vx::cColorCinesco cinesco;
    Vx::cGodRay godRay;
    cBgDatabase database;
    std::unique_ptr<tBg> stage;

    SceneWorld() {
        makeFrameManagers(tasks, timer, file);
        // Registered ahead of the reads below, so it is in place when the .csvbs tables come in.
        file->addReadCallback(new cFileReadCbCsvBgScene);
        spec = std::make_unique<sSpec>();
        // The ranges are static and stay set after this world is gone. Every world writes the same
        // kSlots values, which are also the ones the baseline scans.
        for (int i = 0; i < 8; ++i)
            cSpecDate::sTimeRanges[i] = Vx::cRangeValue<float>(kSlots[i][0], kSlots[i][1]);
        // One light group with one directional light, and one fog group, are needed: PlainWorld
        // takes the front of each list without checking for an empty one.
        auto group = std::make_unique<Vx::cLightGroup>();
        group->mDirectionalLights.push_back(std::make_unique<Vx::cDirectionalLight>());
        lights.mGroups.push_back(std::move(group));
        fogs.addGroup(std::make_unique<Vx::cFogGroup>());
        cinesco.regist();
        godRay.regist();

        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        // Each table is written to the folder before it is read, and the read is asked to be
        // synchronous so that the data is in before the stage is built. Only table 0 gets the two
        // named rows.
        for (int i = 0; i < 3; ++i) {
            folder.write(kTables[i], sceneTable(i, i == 0));
            file->read(Vx::cPath(kTables[i]), sync);
        }
        const std::string model = modelFile();
        for (const char* path : kModels) {
            folder.write(path, model);
            file->read(Vx::cPath(path), sync);
        }
        stage = std::make_unique<tBg>(database);
        // Models are added in kModels order, which fixes the positions the baseline indexes.
        for (const char* path : kModels) stage->addModel(cBgModel::create(stage.get(), path));
        for (const char* path : kTables) stage->getScene()->addSceneParam(path);
        for (int i = 0; i < 6; ++i) stage->updateA();
        // The huge length keeps the fade from Evening to Storm unfinished for a whole run, so both
        // rows stay in play.
        stage->getScene()->setExRows("Evening", "Storm", 1e9f);
        cSpecDate& date = *spec->getDate();
        // Both climates get the same weather; the baseline reads only the second one.
        date.mClimates[0].mWeather = date.mClimates[1].mWeather = cSpecDate::WEATHER_CLOUD;
        // A tiny step that is not zero, since a clock that stands still would spare the tables
        // their re-apply. The visible movement comes from the benchmark loop, which turns the sun
        // angle itself.
        date.mFrameAdvance = 1e-6;
    }
    // The filters are members here, so they leave the renderer before they are destroyed. The
    // stage goes next, while the database and managers it uses are still alive.
    ~SceneWorld() {
        renderer.removeFilter(&cinesco);
        renderer.removeFilter(&godRay);
        stage.reset();
    }
};

void BM_BgSceneApply(benchmark::State& state) {
    SceneWorld world;
    cBgScene& scene = *world.stage->getScene();
    cSpecDate& date = *world.spec->getDate();
    uint64_t frames = 0;
    // One apply outside the timed loop keeps first-time allocations out of the count.
    scene.applyParams();
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        // A step of 0.37 degrees takes about 973 frames for a full circle, so a long run passes
        // through all the slots and the gaps between them.
        date.mSunAngle = std::fmod(date.mSunAngle + 0.37f, 360.0f);
        scene.applyParams();
        ++frames;
    }
    const uint64_t allocs = yoha::bench::stopCountingAllocs();
    // The fallback to 1 avoids dividing by zero when no frame ran.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    benchmark::DoNotOptimize(world.lights.mGroups.front()->mHemisphere.mColorSky.r);
}
BENCHMARK(BM_BgSceneApply);

// --- the baseline: the same rows as plain structs ---

constexpr int kFloats = 49 + 14 + 8 + 8;  // lights and fog, cinesco, god ray, model values

// A key of 0xFF in season means any season. The named rows hold 0xFF in weather and time as well,
// and are found by nameHash, which is 0 in the ordinary rows.
struct PlainRow {
    uint8_t season;
    uint8_t weather;
    uint8_t time;
    uint32_t nameHash;
    std::array<float, kFloats> values;
};

struct PlainTable {
    std::vector<PlainRow> rows;
};

// Contains a full SceneWorld, so the baseline writes to the same kinds of objects as the real
// apply. The raw pointers below point into that world and are valid only as long as it lives.
struct PlainWorld {
    SceneWorld world;
    std::array<PlainTable, 3> tables;
    std::array<float*, 8> modelTargets{};
    Vx::cLightGroup* group = nullptr;
    Vx::cDirectionalLight* sun = nullptr;
    Vx::cFogGroup* fog = nullptr;

    PlainWorld() {
        for (int t = 0; t < 3; ++t) {
            int n = 0;
            auto add = [&](uint8_t weather, uint8_t time, uint32_t hash) {
                PlainRow row{0xFF, weather, time, hash, {}};
                const float v = 0.01f * static_cast<float>(++n + t * 100);
                // All the floats of a row share one value; the blend costs the same whatever the
                // numbers are.
                row.values.fill(v);
                tables[t].rows.push_back(row);
            };
            for (uint8_t w = 0; w < 3; ++w) {
                for (uint8_t time = 0; time < 8; ++time) add(w, time, 0);
            }
            if (t == 0) {
                add(0xFF, 0xFF, Vx::hashString("Evening"));
                add(0xFF, 0xFF, Vx::hashString("Storm"));
            }
        }
        group = world.lights.mGroups.front().get();
        // The downcast holds because SceneWorld put a cDirectionalLight at the front of the list.
        sun = static_cast<Vx::cDirectionalLight*>(group->mDirectionalLights.front().get());
        fog = world.fogs.mGroups.front().get();
        const auto& models = world.stage->getModels();
        for (size_t i = 0; i < 8; ++i) {
            Vx::cModel& model = *models[i / 2]->getModel();
            // Material 1 is Leaf. Values 0 and 1 go to parameters 4 and 5 of model 0, values 2 and
            // 3 to parameters 6 and 7 of model 1, and models 2 and 3 repeat that pattern.
            modelTargets[i] = &model.mMaterials[1].mParam.mParams[i % 4 + 4];
        }
    }
};

// A weight of 0 gives row a and 1 gives row b. All the floats are blended, including the ones
// copyOut skips.
void blendInto(std::array<float, kFloats>& out, const PlainRow& a, const PlainRow& b, float t) {
    for (int i = 0; i < kFloats; ++i) out[i] = a.values[i] + (b.values[i] - a.values[i]) * t;
}

// Spreads the flat array over the destinations, with k as the running position. The blocks start
// at 0 for lights and fog, 49 for the cinesco, 63 for the god ray and 71 for the model values, so
// the last read is index 78. A changed block size must be matched in kFloats.
void copyOut(PlainWorld& w, const std::array<float, kFloats>& v) {
    int k = 0;
    auto color = [&](Vx::ColorF& c) {
        c = Vx::ColorF(v[k], v[k + 1], v[k + 2], v[k + 3]);
        k += 4;
    };
    auto vec = [&](Vx::Vec3& d) {
        d = Vx::Vec3(v[k], v[k + 1], v[k + 2]);
        k += 3;
    };
    color(w.group->mHemisphere.mColorSky);
    color(w.group->mHemisphere.mColor);
    color(w.sun->mColor);
    color(w.group->mRim.mColor);
    color(w.group->mCameraLight.mColor);
    vec(w.group->mHemisphere.mDirection);
    vec(w.sun->mDirection);
    vec(w.group->mRim.mDirection);
    color(w.fog->mDistance[0].mColor);
    color(w.fog->mDistance[1].mColor);
    color(w.fog->mHeight.mColor);
    // These eight scalars are read at fixed offsets from k, which moves on only after the last.
    // With five light colours, three directions and three four-float fog colours before them, the
    // block comes to 20 + 9 + 12 + 8 = 49.
    w.group->mCameraLight.mThreshold = {v[k], v[k + 1]};
    w.fog->mDistance[0].mNear = v[k + 2];
    w.fog->mDistance[0].mFar = v[k + 3];
    w.fog->mDistance[1].mNear = v[k + 4];
    w.fog->mDistance[1].mFar = v[k + 5];
    w.fog->mHeight.mHigh = v[k + 6];
    w.fog->mHeight.mLow = v[k + 7];
    k += 8;
    // Must follow the write of the sun's direction above, or the shadow would get the previous
    // one.
    w.world.shadow.mLightDirection = w.sun->mDirection;
    w.world.shadow.mbLightChanged = true;
    Vx::cColorCinesco& cinesco = w.world.cinesco;
    cinesco.mSpace = v[k];
    cinesco.mRotate = v[k + 1];
    cinesco.mRotateRadius = v[k + 2];
    for (uint32_t m = 0; m < 2; ++m) {
        // The cast is valid only for plane meshes, which the tables request with the mesh type
        // Plane.
        auto* plane = static_cast<Vx::cColorCinesco::cMeshPlane*>(cinesco.getMesh(m));
        plane->mScale = v[k + 3 + m];
        // Both planes receive the same six floats, and the conversion drops the fraction, so 1.24
        // becomes 1.
        for (int c = 0; c < 6; ++c) plane->mColors[c] = static_cast<uint32_t>(v[k + 5 + c]);
    }
    // Only offsets 0 to 10 were read, but the block is 14 floats wide.
    k += 14;
    Vx::cGodRay& ray = w.world.godRay;
    ray.mPower = v[k];
    for (int c = 0; c < 4; ++c) ray.mColor[c] = v[k + 1 + c];
    // The centre is a fraction of a 1280 by 720 area: 0.5 across becomes 640.
    ray.mCenter[0] = v[k + 5] * 1280.0f;
    ray.mCenter[1] = v[k + 6] * 720.0f;
    ray.mToneExposure = v[k + 7];
    k += 8;
    for (int i = 0; i < 8; ++i) *w.modelTargets[i] = v[k + i];
}

void BM_BgSceneApply_Baseline(benchmark::State& state) {
    PlainWorld w;
    cSpecDate& date = *w.world.spec->getDate();
    std::array<float, kFloats> work{};
    const uint32_t from = Vx::hashString("Evening");
    const uint32_t to = Vx::hashString("Storm");
    float fade = 0.0f;
    for (auto _ : state) {
        date.mSunAngle = std::fmod(date.mSunAngle + 0.37f, 360.0f);
        const float angle = date.mSunAngle;
        const uint8_t weather = date.mClimates[1].mWeather;
        // All three tables write to the same destinations, so the last one's values remain, but
        // each pays for its own search, blend and copy.
        for (int t = 0; t < 3; ++t) {
            const std::vector<PlainRow>& rows = w.tables[t].rows;
            const PlainRow* a = nullptr;
            const PlainRow* b = nullptr;
            float f = 0.0f;
            if (t == 0) {
                for (const PlainRow& row : rows) {
                    // The first match is kept. PlainWorld adds both names to table 0, so neither
                    // pointer stays null.
                    if (!a && row.nameHash == from) a = &row;
                    if (!b && row.nameHash == to) b = &row;
                }
                f = fade;
            } else {
                // The last slot that ended and the next one, among the rows of this weather.
                for (const PlainRow& row : rows) {
                    if ((row.season != 0xFF && row.season != 0) || row.weather != weather) continue;
                    // Here the last match wins, while the next line keeps the first. Both rely on
                    // the rows of a weather being in slot order. At 280 degrees this leaves Dusk,
                    // ended at 270, and Night, starting at 290, with a weight of 0.5.
                    if (kSlots[row.time][1] <= angle) a = &row;
                    if (!b && kSlots[row.time][0] > angle) b = &row;
                }
                // With no ended slot the weather's Night row stands in, and with no later slot its
                // Dawn row does.
                if (!a) a = &rows[weather * 8 + 7];
                if (!b) b = &rows[weather * 8];
                const float p = kSlots[a->time][1];
                float n = kSlots[b->time][0];
                // Carries the next start past the full circle. At 300 degrees Dusk ended at 270
                // and Dawn starts at 10, taken as 370, so the weight is 30 / 100 = 0.3.
                if (p > n) n += 360.0f;
                f = n == p ? 1.0f : std::clamp((angle - p) / (n - p), 0.0f, 1.0f);
            }
            blendInto(work, *a, *b, f);
            copyOut(w, work);
        }
        fade = std::fmod(fade + 1e-6f, 1.0f);
        // Forces the writes through the pointers to count as used, so the copies are not optimised
        // away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BgSceneApply_Baseline);

}  // namespace
