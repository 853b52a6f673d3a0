// The stage's ray query against the grid query it wraps: 1,000 rays of length 500 through
// tBg::castRay (the grids, mask 511) over a terrain of 100,352 triangles in 250-unit cells and
// an empty dynamic grid, and the same rays as the two direct grid ray casts.
//
// An area move of the in-game stage against the same stage work done directly: two stages of
// 200 boxes each whose files stay resident, so every load builds its task on the load thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AllocCounter.h"
#include "BenchTerrain.h"
#include "collision/cResourceCollisionGrid.h"
#include "stage/cBgDatabase.h"
#include "stage/tBg.h"
#ifdef YOHA_HAVE_TOOLS
#include "BenchDataFolder.h"
#include "archive/cArchiveWriter.h"
#include "character/CharacterFileWriter.h"
#include "character/sCharacter.h"
#include "collision/sPhysics.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "flow/sRootProcess.h"
#include "stage/StageFileWriter.h"
#include "stage/sBg.h"
#include "state/sSpec.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#endif

namespace {

using Grid = Vx::cResourceCollisionGrid;

using yoha::bench::BenchTerrain;
constexpr int kRays = 1000;
constexpr float kRayLength = 500.0f;

struct StageScene {
    cBgDatabase database;
    std::unique_ptr<Grid> staticGrid;
    std::unique_ptr<tBg> stage;
    std::vector<Grid::RAY_T> rays;

    StageScene() {
        staticGrid = BenchTerrain::makeGrid();
        stage = std::make_unique<tBg>(database);
        stage->setStaticGrid(staticGrid.get());
        stage->setDynamicGrid(std::make_unique<Grid>(BenchTerrain::header()));
        rays = BenchTerrain::makeRays(kRays, 24);
    }
};

const StageScene& scene() {
    static const StageScene s;
    return s;
}

void BM_StageCastRay(benchmark::State& state) {
    const StageScene& s = scene();
    tBg::RAY_QUERY_T query;
    query.mLength = kRayLength;
    query.mMask = 511;
    tBg::RAY_RESULT_T result;
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        for (const Grid::RAY_T& ray : s.rays) {
            query.mOrigin = ray.mOrigin;
            query.mDirection = ray.mDirection;
            benchmark::DoNotOptimize(s.stage->castRay(query, result));
        }
    }
    state.counters["allocs_per_ray"] =
        benchmark::Counter(static_cast<double>(yoha::bench::stopCountingAllocs()) /
                           static_cast<double>(state.iterations() * kRays));
}
BENCHMARK(BM_StageCastRay)->Unit(benchmark::kMicrosecond);

void BM_StageCastRay_Baseline(benchmark::State& state) {
    const StageScene& s = scene();
    const Grid* staticGrid = s.stage->getStaticGrid();
    const Grid* dynamicGrid = s.stage->getDynamicGrid();
    Grid::RAY_QUERY_T query;
    for (auto _ : state) {
        for (const Grid::RAY_T& ray : s.rays) {
            query.mRay = ray;
            query.mLength = kRayLength;
            Grid::RAY_RESULT_T result = staticGrid->raycast(query);
            if (result.mDistance < query.mLength) query.mLength = result.mDistance;
            const Grid::RAY_RESULT_T dynamic = dynamicGrid->raycast(query);
            if (dynamic.mDistance < Grid::kNoHit) result = dynamic;
            benchmark::DoNotOptimize(result);
        }
    }
}
BENCHMARK(BM_StageCastRay_Baseline)->Unit(benchmark::kMicrosecond);

#ifdef YOHA_HAVE_TOOLS

constexpr size_t kStageBoxes = 200;
const char* const kCycleStages[2] = {"Meadow", "Forest"};

// A move starts a thread, so on a shared machine the repetitions' means spread widely; the
// fastest repetition is the one least disturbed.
double fastest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// The in-game process's start record: the heroine as the player it expects.
class CycleRoot : public sRootProcess {
public:
    void create() override {}
};

// Two dungeon stages in the field region, each with its definition, its archive (the object
// file with 200 boxes and an empty resource list) and its ex-archive, the shared stage archive,
// the heroine's record, and the managers a move touches. The bench itself reads every stage
// file and keeps it, so the stages' own reads only count references. A stage task gives back
// one reference on each of its three JSON files when it has read them, so the bench takes one
// more on the files of each stage built, outside the timing, to keep them resident.
struct CycleWorld {
    CycleWorld() {
        writeHeroine();
        writeArchive("Bg_Common.arc", {{"Bg_Common.txt", "x"}});
        for (const char* name : kCycleStages) writeStage(name);

        makeFrameManagers(tasks, timer, file);
        physics = std::make_unique<Vx::sPhysics>();
        physics->rebuildWorld();
        spec = std::make_unique<sSpec>();
        stages = std::make_unique<sBg>();
        characters = std::make_unique<sCharacter>();
        characters->setupDatabase();

        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        handles.push_back(file->read(Vx::cPath("Bg_Common.arc"), sync));
        for (const char* name : kCycleStages) {
            const std::string folder = std::string("Param/Bg/") + name;
            handles.push_back(file->read(Vx::cPath(folder + "/Define.json"), sync));
            stages->addDatabase(std::make_unique<cBgDatabase>(name, name));
            const cBgDatabase& database = *stages->getDatabaseByName(name);
            for (const std::string& archive : database.mArchivePaths)
                handles.push_back(file->read(Vx::cPath(archive), sync));
            handles.push_back(file->read(Vx::cPath(database.getExArchivePath()), sync));
        }
        file->waitIdle();
        for (int index = 0; index < 2; ++index) keepStageFiles(index);
    }
    ~CycleWorld() {
        action.reset();
        stages->killTasks();
        tasks->updateFrame();
        characters.reset();
        tasks.reset();
        for (const int32_t handle : handles) file->release(handle);
        stages.reset();
        spec.reset();
        physics.reset();
        file.reset();
        timer.reset();
    }

    void writeArchive(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& members) {
        yoha::tools::cArchiveWriter writer;
        for (const auto& member : members) writer.add(member.first, std::string_view(member.second));
        const std::vector<uint8_t> bytes = writer.build();
        data.write(path, std::string(bytes.begin(), bytes.end()));
    }
    void writeHeroine() {
        const std::string path = std::string("Character/PC/") + cStage::kHeroine + ".json";
        yoha::tools::CharacterFileDesc desc;
        desc.mResources.push_back(
            {{{"ArchivePath", std::string("Character/") + cStage::kHeroine + "/Common.arc"}}, {}});
        data.write(path, yoha::tools::writeCharacterFile(desc));
        data.write(cChrDatabase::kListPath, yoha::tools::writeCharacterList({path}));
    }
    void writeStage(const std::string& name) {
        using yoha::tools::StageJson;
        const std::string folder = "Param/Bg/" + name;
        yoha::tools::StageDefineDesc define;
        define.mMain = {
            {"TaskClass", "Dungeon"}, {"Region", "Field"}, {"ArchivePath", "Bg_" + name + ".arc"}};
        data.write(folder + "/Define.json", yoha::tools::writeStageDefine(define));

        std::vector<StageJson> boxes;
        for (size_t i = 0; i < kStageBoxes; ++i) {
            const std::string position =
                std::to_string(i % 20 * 100 - 1000) + ",0," + std::to_string(i / 20 * 100);
            boxes.push_back(yoha::tools::toObject({{"Type", "Box"},
                                                   {"mId", std::to_string(i)},
                                                   {"mPos", position},
                                                   {"mScale", "0.3,0.3,0.3"}}));
        }
        const StageJson area = yoha::tools::toObject(
            {{"WholeRangeMin", "-2000,-2000,-2000"}, {"WholeRangeMax", "2000,2000,2000"}});
        const StageJson objects =
            StageJson::object({{"Info", StageJson::object({{"Area", StageJson::list({area})}})},
                               {"BgObject", StageJson::list(boxes)}});
        writeArchive("Bg_" + name + ".arc",
                     {{folder + "/BgObject.json", yoha::tools::writeStageJson(objects)},
                      {folder + "/ResourceList.json", yoha::tools::writeStageResourceList({})}});
        writeArchive("BgEx_" + name + ".arc", {{"BgEx_" + name + ".txt", "x"}});
    }
    cBgDatabase& database(int index) const { return *stages->getDatabaseByName(kCycleStages[index & 1]); }
    // One more reference on each JSON file of the stage: the references that builds give back
    // are not the bench's to keep, so these are never released by handle.
    void keepStageFiles(int index) const {
        const cBgDatabase& stage = database(index);
        for (const std::string& path :
             {stage.getDefinePath(), stage.getResourceListPath(), stage.mFolder + "/BgObject.json"})
            file->read(Vx::cPath(path));
    }
    // Outside the timing: the files of the stage just built are kept, then one frame runs, in
    // which the handed-over task starts and the killed one goes.
    void afterMove(benchmark::State& state, int built) {
        state.PauseTiming();
        keepStageFiles(built);
        tasks->updateFrame();
        state.ResumeTiming();
    }
    // The move must have built real stages on resident files, or the figure measures nothing.
    void check(benchmark::State& state, uint32_t generation) const {
        const tBg* current = stages->getCurrentTask();
        if (file->getReadGeneration() != generation) {
            state.SkipWithError("a stage file was read again");
        } else if (!current || current->getObjects().size() != kStageBoxes) {
            state.SkipWithError("the current stage is missing or lacks its boxes");
        } else if (!characters->getPlayer()) {
            state.SkipWithError("the heroine went");
        }
    }

    BenchDataFolder data;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sPhysics> physics;
    std::unique_ptr<sSpec> spec;
    std::unique_ptr<sBg> stages;
    std::unique_ptr<sCharacter> characters;
    std::unique_ptr<sAction> action;
    std::vector<int32_t> handles;
};

// One area move of the in-game stage: the load of the other stage (its task built on the load
// thread), the request, and the stage update that unloads the old area and enters the new one.
void BM_StageAreaCycle(benchmark::State& state) {
    CycleWorld world;
    CycleRoot root;
    world.action = std::make_unique<sAction>();
    cStage& stage = world.action->mStage;
    world.action->createPlayer(cStage::kHeroine, 0, 0);
    stage.load({kCycleStages[0], "-"});
    stage.mMove.mFlags = cStage::MOVE_T::FLAG_FIRST_AREA;
    stage.enterArea({kCycleStages[0], "-"});
    stage.mMove.mFlags = 0;
    world.keepStageFiles(0);
    world.tasks->updateFrame();
    const uint32_t generation = world.file->getReadGeneration();
    int next = 1;
    for (auto _ : state) {
        const cStage::AREA_T area{kCycleStages[next], "-"};
        stage.load(area);
        stage.mRequest = area;
        stage.update();
        world.afterMove(state, next);
        next ^= 1;
    }
    world.check(state, generation);
    if (stage.mLoaded.size() != 1) state.SkipWithError("the old stage is still held");
}
BENCHMARK(BM_StageAreaCycle)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// The same stage work called directly: the reference taken, the task built and initialised on
// a thread of its own and joined, the last reference of the old stage freed (which kills its
// task), the new task handed to the stage manager.
void BM_StageAreaCycle_Baseline(benchmark::State& state) {
    CycleWorld world;
    CycleRoot root;
    world.action = std::make_unique<sAction>();
    world.action->createPlayer(cStage::kHeroine, 0, 0);
    auto build = [&world](int index) {
        tBg* task = nullptr;
        std::thread builder([&] {
            task = world.stages->createTask(kCycleStages[index]);
            if (task) task->initialize();
        });
        builder.join();
        return task;
    };
    world.database(0).readResource();
    world.stages->addTask(build(0));
    world.keepStageFiles(0);
    world.tasks->updateFrame();
    const uint32_t generation = world.file->getReadGeneration();
    int next = 1;
    for (auto _ : state) {
        world.database(next).readResource();
        tBg* task = build(next);
        world.database(next ^ 1).freeResource();
        world.stages->addTask(task);
        world.afterMove(state, next);
        next ^= 1;
    }
    world.check(state, generation);
    world.database(next ^ 1).freeResource();
}
BENCHMARK(BM_StageAreaCycle_Baseline)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

#endif  // YOHA_HAVE_TOOLS

}  // namespace
