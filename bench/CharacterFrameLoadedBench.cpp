// A whole character frame under load: 100 characters with models playing their walk, body
// volumes and target searches, half walking toward move targets and half idling, on a stage
// of 2,048 triangles seen by a camera. One frame is the scheduler's phases A, B and C with the
// pre- and post-process passes (screen states, attack and contact resolution, targets and the
// ground jobs) and the draw phase.
//
// BM_CharacterFrameLoaded runs the frame with job threads; the baseline runs the same frame
// with the scheduler's single-task switch on, the same work on one thread. Both count the
// process's CPU time, so the job threads' work and their waits are in the figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "BenchTerrain.h"
#include "character/CharacterFileWriter.h"
#include "character/cChrVelocity.h"
#include "character/iChrCollision.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "collision/cResourceCollisionGrid.h"
#include "collision/sCollision.h"
#include "file/sFile.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "model/CharacterPreset.h"
#include "model/cModel.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;
using Vx::Vec3;

constexpr int kCharacters = 100;
using Floor = yoha::bench::BenchStageFloor;
constexpr float kSpan = Floor::kSpan;
constexpr const char* kFolder = "Model/Character/Enemy/Walker/";

// A move target 500 ahead, set again before it is reached.
void setUpWalk(tCharacter& character, int i) {
    character.getVelocity(0)->setSpeed(2.0f);
    character.mMoveTarget->reset();
    character.mMoveTarget->mbSteeringOff = false;
    character.mMoveTarget->addPoint(character.getPosition() + Vec3(300.0f, 0.0f, 400.0f + i));
}

// The stage, its camera and the characters: the player and 99 others of the walker record in
// the player's team and the enemies' (one in three), each with the preset model, a body
// sphere of 20 and the walk playing; every other one walks.
struct LoadedWorld {
    explicit LoadedWorld(bool singleTask) {
        yoha::tools::CharacterFileDesc desc;
        desc.mMain = {{"mHeight", "100"}};
        desc.mResources.push_back({{{"ArchivePath", "Character/Walker/Common.arc"}},
                                   {std::string(kFolder) + yoha::tools::kPresetWalk + ".zkanm"}});
        data.write("Character/Enemy/Walker.json", yoha::tools::writeCharacterFile(desc));
        data.write(cChrDatabase::kListPath, yoha::tools::writeCharacterList({"Character/Enemy/Walker.json"}));
        tasks = std::make_unique<Vx::sTask>(4);
        tasks->setSingleTask(singleTask);
        timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        timer->mFixedDelta = 1.0f;
        file = std::make_unique<Vx::sFile>(1);
        renderer = std::make_unique<Vx::sRenderer>();
        collision = std::make_unique<Vx::sCollision>();
        cameras = std::make_unique<Vx::sCamera>(1280, 720);
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vec3(kSpan * 0.5f, 800.0f, kSpan + 600.0f);
        camera->mTarget = Vec3(kSpan * 0.5f, 0.0f, kSpan * 0.5f);
        camera->updateMatrices();
        data.writeAndRead(yoha::tools::characterPresetFiles(kFolder), *file);
        characters = std::make_unique<sCharacter>();
        characters->setupDatabase();
        stages = std::make_unique<sBg>();
        grid = Floor::makeGrid();
        database.mName = "Loaded";
        stage = new tBg(database);
        stages->addTask(stage);
        stage->setStaticGrid(grid.get());

        auto* pre = new tChrPreProcess();
        if (!tasks->add(pre, tChrPreProcess::kTaskList)) throw std::runtime_error("no pre-process");
        characters->mPreProcess = pre;
        auto* post = new tChrPostProcess();
        if (!tasks->add(post, tChrPostProcess::kTaskList)) throw std::runtime_error("no post-process");
        characters->mPostProcess = post;

        Vx::cAnimation::PLAY_PARAM_T walk;
        walk.mId = static_cast<int32_t>(Vx::hashString(yoha::tools::kPresetWalk));
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> place(400.0f, kSpan - 800.0f);
        for (int i = 0; i < kCharacters; ++i) {
            const float x = place(rng), z = place(rng);
            tCharacter* made = nullptr;
            if (i == 0) {
                cChrCreateParamPlayer param("Walker");
                param.mPos = Vec3(x, Floor::heightAt(x, z), z);
                param.mGround = 3;
                made = characters->createCharacterInstance(param);
            } else {
                cChrCreateParamEnemy param(static_cast<uint8_t>(i % 3 == 0 ? 1 : 0), "Walker");
                param.mPos = Vec3(x, Floor::heightAt(x, z), z);
                param.mGround = 3;
                made = characters->createCharacterInstance(param);
            }
            if (!made || !made->loadModel(std::string(kFolder) + "Model.zkmdl")) throw std::runtime_error("no walker");
            made->registAnimationDataFromDatabase();
            made->mModel->getAnimation()->play(walk);
            made->setFrameDelta(1.0f);
            made->mModelRadius = 20.0f;
            made->mHitList.push_back(
                std::make_unique<cChrCollisionSphere>(Vx::cAttachment(&made->mMatrix, Vec3(0, 50, 0)), 20.0f));
            all.push_back(made);
        }
        resetWalks();
        tasks->applyAdds();
    }
    ~LoadedWorld() {
        stages->killTasks();
        characters.reset();
        tasks.reset();
        stages.reset();
        camera.reset();
        cameras.reset();
        collision.reset();
        renderer.reset();
        file.reset();
        timer.reset();
    }
    void resetWalks() {
        for (int i = 1; i < kCharacters; i += 2) setUpWalk(*all[i], i);
    }
    void frame() {
        tasks->updateA();
        tasks->updateB();
        tasks->updateC();
        tasks->draw();
        renderer->mergeHeldDraws();
        characters->update();
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) renderer->getDrawList(layer).clear();
        if (++frames == 100) {
            frames = 0;
            resetWalks();
        }
    }

    BenchDataFolder data;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sRenderer> renderer;
    std::unique_ptr<Vx::sCollision> collision;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::tCamera> camera;
    std::unique_ptr<sCharacter> characters;
    std::unique_ptr<sBg> stages;
    cBgDatabase database;
    std::unique_ptr<Grid> grid;
    tBg* stage = nullptr;
    std::vector<tCharacter*> all;
    int frames = 0;
};

void runFrames(benchmark::State& state, bool singleTask) {
    LoadedWorld world(singleTask);
    // The first frames set up the characters (ground, models, first target searches).
    for (int i = 0; i < 3; ++i) world.frame();
    for (auto _ : state) world.frame();
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_CharacterFrameLoaded(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_CharacterFrameLoaded)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_CharacterFrameLoaded_Baseline(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_CharacterFrameLoaded_Baseline)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
