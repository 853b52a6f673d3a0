#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "collision/cCollisionGridWriter.h"
#include "collision/cResourceCollisionGrid.h"
#include "collision/sCollision.h"
#include "combat/sShot.h"
#include "effect/sEffect.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/effect/EffectTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "game/combat/ShotTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace yoha::test {

// A grid file as `yoha-col make` writes it from its text (cell size, plane), read back by the
// program's reader.
inline std::unique_ptr<Vx::cResourceCollisionGrid> makeGridFile(const std::string& text,
                                                                float cellSize = 250.0f, uint8_t plane = 0) {
    const std::vector<tools::CollisionOwnerDesc> owners = tools::parseCollisionText(text);
    const auto header = tools::headerAround(owners, cellSize, plane);
    const std::unique_ptr<Vx::cResourceCollisionGrid> built = tools::buildCollisionGrid(header, owners);
    const std::vector<uint8_t> bytes = tools::writeCollisionGrid(*built);
    return std::make_unique<Vx::cResourceCollisionGrid>(bytes.data(), bytes.size(),
                                                        "CollisionFieldStatic.col");
}

// The grid text of an upward floor at height y over x and z in [-size, size].
inline std::string floorText(float y, float size = 2000.0f) {
    const std::string lo = std::to_string(-size);
    const std::string hi = std::to_string(size);
    const std::string h = std::to_string(y);
    return "v " + lo + " " + h + " " + lo + "\nv " + lo + " " + h + " " + hi + "\nv " + hi + " " + h + " " +
           hi + "\nv " + hi + " " + h + " " + lo + "\nt 0 1 2\nt 0 2 3\n";
}

// The grid text of a wall at x facing -x, over y and z in [-size, size].
inline std::string wallText(float x, float size = 2000.0f) {
    const std::string lo = std::to_string(-size);
    const std::string hi = std::to_string(size);
    const std::string w = std::to_string(x);
    return "v " + w + " " + lo + " " + lo + "\nv " + w + " " + lo + " " + hi + "\nv " + w + " " + hi + " " +
           hi + "\nv " + w + " " + hi + " " + lo + "\nt 0 1 2\nt 0 2 3\n";
}

// A world for flying shots: a working folder with the logger and the file manager, a
// scheduler without job threads, the side-view collision plane, the shot manager, both effect
// managers with the game's effect list holding kRingEffect, and the sound engine on the null
// output with the game's pool 0 holding sound 0 (hash 101). Cameras, stages, the game
// process and receivers are added by the tests that need them.
class ShotFlightFixture : public FileFixture {
protected:
    static constexpr uint32_t kRingEffect = 0x5000;
    static constexpr uint32_t kSound = 101;

    void SetUp() override {
        FileFixture::SetUp();
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mTasks = std::make_unique<Vx::sTask>(1);
        mCollision = std::make_unique<Vx::sCollision>();
        mCollision->mPlane = Vx::Vec4(0, 0, -1, 0);
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mShots = std::make_unique<sShot>();
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGameEffect = std::make_unique<::sEffect>();
        mGameEffect->addResource(kRingEffect, makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        mEngine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mFront = std::make_unique<::sAudio>();
        auto entry = std::make_unique<Vx::cAudioDatabase>();
        entry->mNameHash = kSound;
        const uint16_t id = mFront->getPool(0).addEntry(std::move(entry));
        mFront->getPool(0).setDecoder(id, std::make_unique<PcmDecoder>(1, 4800));
        mStages = std::make_unique<sBg>();
    }
    void TearDown() override {
        mStages->killTasks();
        mOwned.clear();
        mFront.reset();
        mEngine.reset();
        mGameEffect.reset();
        mTasks.reset();
        mStages.reset();
        mEffects.reset();
        mShots.reset();
        mCamera.reset();
        mCameras.reset();
        mCollision.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        FileFixture::TearDown();
    }

    // A camera on -z looking at the origin: some hundred units around the origin are on
    // screen, far points are not.
    void addCamera() {
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vx::Vec3(0, 0, -500);
        mCamera->mTarget = Vx::Vec3(0, 0, 0);
        mCamera->updateMatrices();
    }
    // The current stage with the grids (either may be null).
    tBg& addStage(std::unique_ptr<Vx::cResourceCollisionGrid> staticGrid,
                  std::unique_ptr<Vx::cResourceCollisionGrid> dynamicGrid = nullptr) {
        mStageDatabase = yoha::test::makeStageDatabase("Stage01");
        tBg* stage = new tBg(*mStageDatabase);
        mStages->addTask(stage);
        if (staticGrid) {
            mGrids.push_back(std::move(staticGrid));
            stage->setStaticGrid(mGrids.back().get());
        }
        stage->setDynamicGrid(std::move(dynamicGrid));
        return *stage;
    }

    const cResourceShot& load(const std::vector<tools::ShotFileEntry>& shots) {
        mResources.push_back(buildShots(tools::writeShotFile(shots)));
        return *mResources.back();
    }
    // The movement block of the keys. Its hit spheres come from the key "Collisions":
    // "radius@x,y,z" items separated by ';' (one sphere of radius 10 at the origin when the
    // key is missing, none when it is empty).
    static tools::ShotFileBlock moveBlock(const ShotKeys& keys) {
        std::string spheres = "10@0,0,0";
        ShotKeys rest;
        for (const auto& [key, value] : keys) {
            if (key == "Collisions")
                spheres = value;
            else
                rest.emplace_back(key, value);
        }
        std::string list;
        size_t begin = 0;
        while (begin < spheres.size()) {
            size_t end = spheres.find(';', begin);
            if (end == std::string::npos) end = spheres.size();
            const std::string item = spheres.substr(begin, end - begin);
            const size_t at = item.find('@');
            if (!list.empty()) list += ",";
            list += "{ \"mRadius\": \"" + item.substr(0, at) + "\", \"mOffset\": \"" + item.substr(at + 1) +
                    "\" }";
            begin = end + 1;
        }
        tools::ShotFileBlock block = shotBlock("Move", rest);
        block.mLines = "\t\t\t\"Collisions\":[" + list + "],\n" + block.mLines;
        return block;
    }
    // The shot named "S" of a file holding one shot of the blocks.
    const cResourceShotElem& element(const ShotKeys& basic, const ShotKeys& move = {},
                                     std::vector<tools::ShotFileBlock> more = {},
                                     const ShotKeys& attack = {}) {
        tools::ShotFileEntry shot = makeShot("S", basic, {}, std::move(more));
        shot.mBlocks[1] = moveBlock(move);
        shot.mBlocks[2] = shotBlock("Attack", attack);
        const cResourceShotElem* e = load({shot}).findShot("S");
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // A shot of the kind as the manager makes one (a new id, listed), placed and started; the
    // test owns it.
    template <class KIND>
    KIND& fire(const cResourceShotElem& e, const Vx::Vec3& position, const Vx::Vec3& direction) {
        auto shot = std::make_unique<KIND>(mShots->newId(), &e);
        KIND& ref = *shot;
        mOwned.push_back(std::move(shot));
        mShots->addShot(&ref);
        ref.setTransform(position, direction, 0.0f);
        ref.initialize();
        return ref;
    }
    // One frame of the shot's own updates, phase A then B.
    static void step(iShot& shot, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            shot.updateA();
            shot.updateB();
        }
    }

    bool mToolMode = false;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<sShot> mShots;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffect;
    std::unique_ptr<Vx::sAudio> mEngine;
    std::unique_ptr<::sAudio> mFront;
    std::unique_ptr<sBg> mStages;
    std::unique_ptr<cBgDatabase> mStageDatabase;
    std::vector<std::unique_ptr<Vx::cResourceCollisionGrid>> mGrids;
    std::vector<std::unique_ptr<cResourceShot>> mResources;
    std::vector<std::unique_ptr<iShot>> mOwned;
};

}  // namespace yoha::test
