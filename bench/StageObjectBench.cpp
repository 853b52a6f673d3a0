// One object step of a stage: 4,000 boxes with two flag checkers each, a quarter of them turning
// every frame (so their matrix, corners and bounds are rebuilt), 8 box occluders between them
// and a real camera frustum, updated by tBg::updateB as one job per object on the job threads;
// against the same object updates called in one plain loop on one thread.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBoFlagChecker.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr int kBoxes = 4000;
constexpr int kOccluders = 8;

// A box that turns a little every frame before its update.
class TurningBox : public cBgObjectBox {
public:
    void update() override {
        mRotation.y += 1.0f;
        mbDirty = true;
        cBgObjectBox::update();
    }
};

struct ObjectScene {
    std::unique_ptr<Vx::sTimer> timer = std::make_unique<Vx::sTimer>();
    std::unique_ptr<Vx::sCamera> cameras = std::make_unique<Vx::sCamera>(1280, 720);
    std::unique_ptr<Vx::tCamera> camera = std::make_unique<Vx::tCamera>(0);
    cBgDatabase database;
    std::unique_ptr<tBg> stage = std::make_unique<tBg>(database);

    ObjectScene() {
        camera->mPosition = Vx::Vec3(0, 300, -3000);
        camera->mTarget = Vx::Vec3(0, 0, 0);
        camera->updateMatrices();
        for (int i = 0; i < kOccluders; ++i) {
            auto wall = std::make_unique<cBgObjectBox>();
            wall->mAttribute = iBgObject::ATTR_OCCLUDER;
            wall->mPosition = Vx::Vec3(-3500.0f + 1000.0f * static_cast<float>(i), 0, -1500);
            wall->mScale = Vx::Vec3(3, 3, 0.1f);
            iBgObject* added = stage->addObject(std::move(wall));
            stage->registerObject(tBg::kRegistrationOccluder, added);
        }
        for (int i = 0; i < kBoxes; ++i) {
            std::unique_ptr<cBgObjectBox> box =
                i % 4 == 0 ? std::make_unique<TurningBox>() : std::make_unique<cBgObjectBox>();
            box->mPosition =
                Vx::Vec3(static_cast<float>(i % 80) * 100.0f - 4000.0f,
                         static_cast<float>(i / 80 % 5) * 100.0f, static_cast<float>(i / 400) * 300.0f);
            box->mScale = Vx::Vec3(0.3f, 0.3f, 0.3f);
            auto stageFlags = std::make_unique<cBoFlagChecker>();
            stageFlags->mLists[cBoFlagChecker::GROUP_BG][cBoFlagChecker::LIST_OFF_ALL] = {
                Vx::hashString("Open"), Vx::hashString("Lit")};
            auto eventFlags = std::make_unique<cBoFlagChecker>();
            eventFlags->mLists[cBoFlagChecker::GROUP_EVENT][cBoFlagChecker::LIST_ON_ANY] = {
                Vx::hashString("A")};
            eventFlags->mExFlags = cBoFlagChecker::EX_FLAG_DAY;
            box->mFlagCheckers.push_back(std::move(stageFlags));
            box->mFlagCheckers.push_back(std::move(eventFlags));
            stage->addObject(std::move(box));
        }
    }
    ~ObjectScene() { stage.reset(); }
};

void BM_StageObjects(benchmark::State& state) {
    ObjectScene scene;
    Vx::sTask tasks;
    for (auto _ : state) {
        ++scene.timer->mFrameCount;
        scene.stage->updateB();
    }
    state.counters["processors"] = tasks.getProcessorCount();
    state.counters["objects"] = kBoxes + kOccluders;
}
BENCHMARK(BM_StageObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StageObjects_Baseline(benchmark::State& state) {
    ObjectScene scene;
    for (auto _ : state) {
        ++scene.timer->mFrameCount;
        for (const auto& object : scene.stage->getObjects()) object->update();
    }
    state.counters["objects"] = kBoxes + kOccluders;
}
BENCHMARK(BM_StageObjects_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
