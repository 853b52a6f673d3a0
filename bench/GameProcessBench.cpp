#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "character/CharacterFileWriter.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "file/sFile.h"
#include "flow/cInputEx.h"
#include "flow/sAction.h"
#include "graphics/sRenderer.h"
#include "input/iPadInterface.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sProcess.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace {

constexpr int kCharacters = 200;
constexpr int kFrames = 1000;
const char* const kKinds[] = {"Boar", "Hawk", "Villager", "Crow"};

class NoPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};
class Pad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 1; }
};

// 200 characters (no model, no script) in the three teams, the game state, a HUD with real
// widgets, a pad whose sticks turn, a timer with a fixed delta of 1, and no stage.
struct GameWorld {
    GameWorld() {
        data.writeEnemyRecords(kKinds);
        pool = std::make_unique<Vx::cRandomPool>(1, 7);
        makeFrameManagers(tasks, timer, file);
        renderer = std::make_unique<Vx::sRenderer>();
        hud = std::make_unique<Vx::sHud>();
        font = std::make_unique<Vx::sFont>();
        pads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        pads->getPads().push_back(std::make_unique<Pad>());
        pads->setActiveIndex(0);
        spec = std::make_unique<sSpec>();
        characters = std::make_unique<sCharacter>();
        characters->setupDatabase();
        for (int i = 0; i < kCharacters; ++i) {
            cChrCreateParamEnemy param(static_cast<uint8_t>(i % 3), kKinds[i % 4]);
            all.push_back(characters->createCharacterInstance(param));
        }
        tasks->applyAdds();
    }
    ~GameWorld() {
        characters.reset();
        spec.reset();
        pads.reset();
        font.reset();
        hud.reset();
        tasks.reset();
        renderer.reset();
        file.reset();
        timer.reset();
        pool.reset();
    }
    // The sticks go round once a second.
    void turnSticks(int frame) {
        const float a = 6.2831853f * static_cast<float>(frame % 60) / 60.0f;
        pads->getPads()[0]->mMain = {std::sin(a), std::cos(a)};
        pads->getPads()[0]->mSub = {std::cos(a), std::sin(a)};
    }
    // A line revealing and eight log lines with four waiting, refilled as lines leave.
    static void refill(cMsgSystem& line, cMsgLog& log) {
        if (line.mQueue.empty()) line.addMessage("The night is falling on the village", -1);
        while (log.mMessages.size() < 12) log.addMessage("A line of the log", -1, 0, 0);
    }
    // The focused character answers last.
    void focus(cGameTime& clock) {
        clock.mFocusMode = 1;
        clock.mFocusId = static_cast<int32_t>(all.back()->getId());
    }

    BenchDataFolder data;
    std::unique_ptr<Vx::cRandomPool> pool;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sRenderer> renderer;
    std::unique_ptr<Vx::sHud> hud;
    std::unique_ptr<Vx::sFont> font;
    std::unique_ptr<Vx::sPad> pads;
    std::unique_ptr<sSpec> spec;
    std::unique_ptr<sCharacter> characters;
    std::vector<tCharacter*> all;
};

// 1,000 frames of the in-game process through the process manager.
void BM_GameProcessUpdate(benchmark::State& state) {
    GameWorld world;
    Vx::sProcess processes;
    auto* action = new sAction();
    processes.push(action);
    // The process begins once its file requests are done.
    for (int i = 0; i < 1000 && !(processes.getRunningProcess() == action && action->isStarted()); ++i) {
        world.file->waitIdle();
        processes.update();
    }
    if (!action->isStarted()) state.SkipWithError("the in-game process did not begin");
    world.focus(action->mTime);
    float sum = 0.0f;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame % 10 == 0) action->mTime.requestHitStop(3, 0.5f, nullptr, nullptr);
            world.turnSticks(frame);
            GameWorld::refill(action->mMsgSystem, action->mMsgLog);
            processes.update();
            for (const tCharacter* character : world.all) sum += action->mTime.getTimeScale(character);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_GameProcessUpdate)->Unit(benchmark::kMillisecond);

// The same frames as a plain loop: the state and message updates called directly, the clock
// step, the stick formulas and the 200 answers on plain floats (the focused character found
// once a frame, then one comparison each under a team lock).
void BM_GameProcessUpdate_Baseline(benchmark::State& state) {
    GameWorld world;
    sAction action;
    world.focus(action.mTime);
    cInputEx sticks[2];
    std::shared_mutex teamLock;
    float sum = 0.0f;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame % 10 == 0) action.mTime.requestHitStop(3, 0.5f, nullptr, nullptr);
            world.turnSticks(frame);
            GameWorld::refill(action.mMsgSystem, action.mMsgLog);
            world.spec->update();
            const Vx::iPadObject& pad = *world.pads->getPads()[0];
            sticks[0].update(pad.mMain.x, pad.mMain.y, 1.0f);
            sticks[1].update(pad.mSub.x, pad.mSub.y, 1.0f);
            action.mTime.update(1.0f);
            action.mMsgSystem.update(1.0f);
            action.mMsgLog.update(1.0f, false);
            const tCharacter* focused =
                world.characters->findCharacter(static_cast<uint32_t>(action.mTime.mFocusId));
            for (const tCharacter* character : world.all) {
                std::shared_lock lock(teamLock);
                sum += character == focused ? 1.0f : 0.0f;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_GameProcessUpdate_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
