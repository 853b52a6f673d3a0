#pragma once
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "collision/cResourceCollisionGrid.h"
#include "game/character/CharacterWorld.h"
#include "game/stage/StageTestSupport.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "ChrProcessTasks.h"

namespace yoha::test {

// Collision geometry for test stages, one owner per shape; the owner may carry a stage object
// (what the stage's own objects register).
struct GroundShapes {
    struct SHAPE_T {
        std::vector<Vx::Vec3> mVertices;
        std::vector<uint32_t> mTriangles;
        void* mpObject = nullptr;
    };
    std::vector<SHAPE_T> mShapes;

    // Four corners in order around the quad; triangles (a, b, c) and (a, c, d).
    GroundShapes& quad(const Vx::Vec3& a, const Vx::Vec3& b, const Vx::Vec3& c, const Vx::Vec3& d,
                       void* object = nullptr) {
        mShapes.push_back({{a, b, c, d}, {0, 1, 2, 0, 2, 3}, object});
        return *this;
    }
    // An upward floor at height y over x in [x0, x1] and z in [z0, z1].
    GroundShapes& floor(float y, float x0, float x1, float z0 = -500.0f, float z1 = 500.0f,
                        void* object = nullptr) {
        return quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, object);
    }
    // A floor rising at the angle (degrees) along +x from (x0, y0).
    GroundShapes& slope(float degrees, float x0, float x1, float y0 = 0.0f) {
        const float rise = std::tan(degrees * 0.017453292f) * (x1 - x0);
        return quad({x0, y0, -500.0f}, {x0, y0, 500.0f}, {x1, y0 + rise, 500.0f}, {x1, y0 + rise, -500.0f});
    }
    // A wall at x facing -x, from y0 to y1.
    GroundShapes& wall(float x, float y0, float y1) {
        return quad({x, y0, -500.0f}, {x, y0, 500.0f}, {x, y1, 500.0f}, {x, y1, -500.0f});
    }

    std::unique_ptr<Vx::cResourceCollisionGrid> build() const {
        auto grid = std::make_unique<Vx::cResourceCollisionGrid>(
            Vx::cResourceCollisionGrid::HEADER_T::compute({-3000, -3000, -3000}, {3000, 3000, 3000}, true));
        uint16_t owner = 0;
        for (const SHAPE_T& shape : mShapes)
            grid->addOwner(shape.mVertices, shape.mTriangles, {}, owner++, shape.mpObject);
        return grid;
    }
};

// The character world with the stage manager: stages are made from shapes and become the
// current stage. "Villager" is given a body height of 100 (its file has none).
class GroundWorld : public CharacterWorld {
protected:
    static constexpr float kHeight = 100.0f;

    explicit GroundWorld(uint32_t jobThreads = 1, bool singleTask = true)
        : CharacterWorld(jobThreads, singleTask) {}

    void SetUp() override {
        CharacterWorld::SetUp();
        mStages = std::make_unique<sBg>();
        if (cChrDatabase* villager = mCharacters->findDatabase(Vx::hashString("Villager")))
            villager->mHeight = 100;
    }
    void TearDown() override {
        mStages->killTasks();
        CharacterWorld::TearDown();
        mStages.reset();
        mGrids.clear();
        mStageDatabases.clear();
    }

    tBg& addStage(const GroundShapes& shapes) {
        mStageDatabases.push_back(makeStageDatabase("Ground" + std::to_string(mStageDatabases.size())));
        auto* stage = new tBg(*mStageDatabases.back());
        mStages->addTask(stage);
        mGrids.push_back(shapes.build());
        stage->setStaticGrid(mGrids.back().get());
        return *stage;
    }
    // The character pre- and post-process tasks, as the action process starts them.
    void startCharacterProcesses() { yoha::test::startCharacterProcesses(*mTasks, *mCharacters); }
    // A "Villager" (body height 100) created at the position with the ground mode.
    tCharacter* villager(const Vx::Vec3& position, uint8_t ground = 3, uint8_t team = 0) {
        cChrCreateParamPlayer param("Villager");
        param.mTeam = team;
        param.mCtrl = iChrCreateParam::CTRL_PLAIN;
        param.mPos = position;
        param.mGround = ground;
        return create(param);
    }

    std::unique_ptr<sBg> mStages;
    std::vector<std::unique_ptr<Vx::cResourceCollisionGrid>> mGrids;
    std::vector<std::unique_ptr<cBgDatabase>> mStageDatabases;
};

}  // namespace yoha::test
