#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "flow/sRootProcess.h"
#include "flow/sTitle.h"
#include "game/state/GameSaveTestSupport.h"
#include "graphics/sCamera.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "system/sProcess.h"
#include "system/sTask.h"

namespace yoha::test {

// The root without its create: the command table and the common resources stay out.
class TestRoot : public sRootProcess {
public:
    void create() override {}
};

// The managers the game flow reaches: processes, pause, scheduler, cameras, the stage
// manager and a game state that the title may replace (so it is not owned by the fixture).
class FlowFixture : public GameSaveFixture {
protected:
    void SetUp() override {
        GameSaveFixture::SetUp();
        sTitle::setOpenedBefore(false);
        new sSpec();
        mTasks = std::make_unique<Vx::sTask>(1);
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mPause = std::make_unique<Vx::sPause>();
        mBg = std::make_unique<sBg>();
        mProcesses = std::make_unique<Vx::sProcess>();
    }
    void TearDown() override {
        mProcesses.reset();
        if (mFile) mFile->waitIdle();
        mTasks.reset();
        mCameras.reset();
        mBg.reset();
        mPause.reset();
        delete sSpec::get();
        sTitle::setOpenedBefore(false);
        GameSaveFixture::TearDown();
    }

    // A root pushed as start-up pushes it.
    sRootProcess& pushRoot(uint8_t code) {
        auto* root = new TestRoot();
        root->mNextProcess = code;
        mProcesses->push(root);
        return *root;
    }
    // One frame of the process manager.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) mProcesses->update();
    }
    // The stage database entry "Home" with its camera planes.
    cBgDatabase& addHome(float nearPlane = 12.0f, float farPlane = 34000.0f) {
        auto home = std::make_unique<cBgDatabase>();
        home->mName = "Home";
        home->mNameHash = Vx::hashString("Home");
        home->mCameraNear = nearPlane;
        home->mCameraFar = farPlane;
        cBgDatabase& entry = *home;
        mBg->addDatabase(std::move(home));
        return entry;
    }
    Vx::iProcess* running() const { return mProcesses->getRunningProcess(); }
    // Frames until file work is idle and a running process has begun (a child waits for its
    // files before it begins).
    void settle() {
        frame();
        for (int i = 0; i < 2000; ++i) {
            if (mFile->isIdle() && running() && running()->isStarted()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sPause> mPause;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<Vx::sProcess> mProcesses;
};

}  // namespace yoha::test
