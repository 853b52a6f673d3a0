/*
 * Checks how a stage's area turns its JSON block into scroll limits and a whole range, sizes a
 * collision grid, casts rays and keeps one static physics body. The base fixture builds a stage
 * database and a stage over it, and the tests work on that stage or on further ones made from the
 * same database. Limits are told apart by kind and id, and ids keep rising as limits come and go.
 * The body tests add a physics manager and a static grid, then follow a body from the pending list
 * into the world and through the removal queue.
 */
#include "stage/cBgArea.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collision/sPhysics.h"
#include "flow/sAction.h"
#include "framework/collision/GridTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

namespace yoha::test {
namespace {

using Grid = Vx::cResourceCollisionGrid;
using Vx::Vec3;

// picojson reports success with an empty error string. The check is an EXPECT because gtest's
// ASSERT macros need a function that returns void.
picojson::object parse(const std::string& text) {
    picojson::value value;
    const std::string error = picojson::parse(value, text);
    EXPECT_TRUE(error.empty()) << error;
    return value.get<picojson::object>();
}

class cBgAreaTest : public FileFixture {
protected:
    cBgAreaTest() : FileFixture(1) {}
    void SetUp() override {
        FileFixture::SetUp();
        mDatabase = makeStageDatabase("Field");
        mStage = std::make_unique<tBg>(*mDatabase);
    }
    void TearDown() override {
        // The stage was built on a reference to the database, so it is destroyed first.
        mStage.reset();
        mDatabase.reset();
        FileFixture::TearDown();
    }
    cBgArea& area() { return *mStage->getArea(); }

    std::unique_ptr<cBgDatabase> mDatabase;
    std::unique_ptr<tBg> mStage;
};

TEST_F(cBgAreaTest, ReadsRangeAndTheStageLimit) {
    const Vx::cRangeValue<Vx::Vec2> open = cBgArea::openRange();
    struct Case {
        const char* json;
        Vx::Vec2 min, max;
        Vec3 wholeMax;
    };
    // A side that the JSON leaves out stays open: with only ScrollLimitX "-500,1500" the x range
    // is -500 to 1500 and y keeps both open bounds. An absent or empty Area still yields the one
    // stage limit, fully open.
    const Case cases[] = {
        {R"({})", open.mMin, open.mMax, {}},
        {R"({"Area": []})", open.mMin, open.mMax, {}},
        {R"({"Area": [{"ScrollLimitX": "-500,1500"}]})", {-500, open.mMin.y}, {1500, open.mMax.y}, {}},
        {R"({"Area": [{"ScrollLimitY": "10,20", "WholeRangeMax": "1,2,3"}]})",
         {open.mMin.x, 10},
         {open.mMax.x, 20},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        tBg stage(*mDatabase);
        cBgArea& a = *stage.getArea();
        a.readJson(parse(c.json), "BgObject.json");
        ASSERT_EQ(a.getScrollLimits().size(), 1u);
        const cBgArea::cScrollLimit& limit = *a.getScrollLimits().front();
        EXPECT_EQ(limit.mId, 1);
        EXPECT_EQ(limit.getKind(), 0);
        EXPECT_FLOAT_EQ(limit.mRange.mMin.x, c.min.x);
        EXPECT_FLOAT_EQ(limit.mRange.mMin.y, c.min.y);
        EXPECT_FLOAT_EQ(limit.mRange.mMax.x, c.max.x);
        EXPECT_FLOAT_EQ(limit.mRange.mMax.y, c.max.y);
        EXPECT_FLOAT_EQ(a.mWholeRange.mMax.z, c.wholeMax.z);
    }
}

TEST_F(cBgAreaTest, GridHeaderCountsAreNeverZero) {
    struct Case {
        Vec3 min, max;
        bool b3DMove;
        uint8_t plane;
        uint16_t columns, rows;
        float centerU, centerV;
    };
    // Counts are the whole cells that fit, with at least 1, and the centre is min plus half of
    // count times cell. For -1000 to 1000 that is 2000 / 250 = 8 columns and -1000 + 8 * 125 = 0;
    // a height of 400 gives 1.6, so 1 row centred at 125, not 200. The partial cell is dropped, as
    // 499 shows.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false, Grid::PLANE_XY, 1, 1, 125, 125},
        {{-1000, 0, 0}, {1000, 400, 2000}, false, Grid::PLANE_XY, 8, 1, 0, 125},
        {{-1000, 0, 0}, {1000, 400, 2000}, true, Grid::PLANE_XZ, 8, 8, 0, 1000},
        {{0, 0, 0}, {499, 499, 499}, false, Grid::PLANE_XY, 1, 1, 125, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max.x << (c.b3DMove ? " 3D" : ""));
        // The area sees the flag although it is set after the stage was built. With it the rows
        // run along z on the XZ plane, without it along y on the XY plane.
        mDatabase->mStageFlags = c.b3DMove ? uint32_t{cBgDatabase::FLAG_3D_MOVE} : 0u;
        area().mWholeRange = {c.min, c.max};
        const Grid::HEADER_T h = area().makeGridHeader(250.0f);
        EXPECT_EQ(h.mPlane, c.plane);
        EXPECT_EQ(h.mColumns, c.columns);
        EXPECT_EQ(h.mRows, c.rows);
        EXPECT_FLOAT_EQ(h.mCenterU, c.centerU);
        EXPECT_FLOAT_EQ(h.mCenterV, c.centerV);
    }
}

TEST_F(cBgAreaTest, ObjectLimitsComeAndGoWithNewIds) {
    iBgObject wall("Wall");
    wall.mIndex = 7;
    wall.mAttribute = iBgObject::ATTR_SCROLL_LIMIT_L | iBgObject::ATTR_DYNAMIC_COLLISION;
    wall.mMatrix.r3 = Vx::Vec4(1000, 0, 0, 1);
    area().onObjectActiveChanged(wall, true);
    ASSERT_EQ(area().getScrollLimits().size(), 2u);
    // The cast is valid only for kind 1, the object limits. They are appended, so this one follows
    // the stage limit.
    const auto& limit = static_cast<const cBgArea::cScrollLimit_BgObject&>(*area().getScrollLimits()[1]);
    EXPECT_EQ(limit.getKind(), 1);
    EXPECT_EQ(limit.mObjectId, 7);
    // Copied out because the reference above points to an entry that leaves the list when the wall
    // is switched off below.
    const int32_t first = limit.mId;
    EXPECT_NE(first, 1) << "never the stage limit's id";
    EXPECT_FLOAT_EQ(limit.mRange.mMin.x, 1025.0f) << "no half extents: p.x + 25";
    EXPECT_FLOAT_EQ(limit.mRange.mMax.x, cBgArea::kOpenRange);
    EXPECT_FLOAT_EQ(limit.mRange.mMin.y, -cBgArea::kOpenRange);

    area().onObjectActiveChanged(wall, false);
    EXPECT_EQ(area().getScrollLimits().size(), 1u);
    area().onObjectActiveChanged(wall, true);
    ASSERT_EQ(area().getScrollLimits().size(), 2u);
    EXPECT_GT(area().getScrollLimits()[1]->mId, first) << "a returning object's limit fades in anew";

    const int32_t next = area().getNextId();
    area().removeScrollLimit(12345);
    EXPECT_EQ(area().getNextId(), next + 1) << "the counter advances even when nothing is removed";
    EXPECT_EQ(area().getScrollLimits().size(), 2u);
    area().removeScrollLimit(1);
    EXPECT_EQ(area().getScrollLimits().front()->getKind(), 1);
}

TEST_F(cBgAreaTest, CastRayOverBothGridsWithTheShortenedDistance) {
    int through = 0;
    auto staticGrid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    // Both quads span the grid, 8 cells of 250 from -1000. The upper one at 50 is owned by
    // through, the lower one at 10 has no owner.
    addOwners(*staticGrid, {floorQuad(50, -1000, 1000), floorQuad(10, -1000, 1000)}, {&through, nullptr});
    auto dynamicGrid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    addOwners(*dynamicGrid, {floorQuad(30, -1000, 1000)});
    mStage->setStaticGrid(staticGrid.get());
    mStage->setDynamicGrid(std::move(dynamicGrid));
    // Mask 5 now names a list holding through, so rays cast with 5 ignore that owner's triangles.
    // Nothing is registered under 4, and 511 passes through nothing.
    mStage->registerObject(5, &through);

    struct Case {
        uint16_t mask;
        float length;
        float distance;
    };
    // The ray starts at y 100 and points down, so a floor at height h lies at distance 100 - h: 50
    // and 90 in the static grid, 70 in the dynamic one.
    const Case cases[] = {
        {5, 500, 70},    // the static floor at 50 is passed through: the dynamic one at 30 is nearer
        {511, 500, 50},  // nothing passed through: the static hit shortens the dynamic test
        {4, 500, 50},    // an empty list
        {5, 60, 60},     // floor 50 passed through, 10 and the dynamic 30 beyond the length
        {511, 0, 50},    // a length below 1e-5 has no limit
        {511, 0.000001f, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.length);
        tBg::RAY_QUERY_T q;
        q.mOrigin = Vec3(0, 100, 0);
        q.mDirection = Vec3(0, -1, 0);
        q.mLength = c.length;
        q.mMask = c.mask;
        tBg::RAY_RESULT_T result;
        const bool hit = mStage->castRay(q, result);
        // The miss case is picked out by its length: the nearest floor left is at 70, beyond 60,
        // so the result must hold the no-hit distance.
        if (c.length == 60) {
            EXPECT_FALSE(hit);
            EXPECT_FLOAT_EQ(result.mDistance, Grid::kNoHit);
            continue;
        }
        EXPECT_TRUE(hit);
        EXPECT_FLOAT_EQ(result.mDistance, c.distance);
    }
    tBg::RAY_RESULT_T result;
    // Two equal points give no direction to cast along, and the query reports a miss without an
    // object.
    EXPECT_FALSE(mStage->castRayBetween(Vec3(1, 2, 3), Vec3(1, 2, 3), result));
    EXPECT_FLOAT_EQ(result.mDistance, Grid::kNoHit);
    EXPECT_EQ(result.mpObject, nullptr);
}

// The static body: only with a game process, deferred unless the stage is current, the old one
// queued (with its triangle array) on a rebuild, nothing left behind at the end.
class cBgAreaBodyTest : public cBgAreaTest {
protected:
    void SetUp() override {
        cBgAreaTest::SetUp();
        mPhysics = std::make_unique<Vx::sPhysics>();
        mPhysics->rebuildWorld();
        mGrid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
        addOwners(*mGrid, {floorQuad(0, -1000, 1000)});
        mStage->setStaticGrid(mGrid.get());
    }
    void TearDown() override {
        // The stage goes first: it holds a raw pointer to mGrid, and its destructor queues its
        // body with the physics manager, so both must still exist. The base TearDown then resets
        // an already empty pointer, which does nothing.
        mStage.reset();
        mPhysics.reset();
        mGrid.reset();
        mBg.reset();
        cBgAreaTest::TearDown();
    }
    int bodies() const { return mPhysics->getWorld()->getNumCollisionObjects(); }

    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<Grid> mGrid;
    std::unique_ptr<sBg> mBg;
};

TEST_F(cBgAreaBodyTest, NoGameProcessNoBody) {
    area().rebuildStaticBody();
    EXPECT_EQ(area().getStaticCollision().getBodyId(), 0u);
    EXPECT_EQ(area().getStaticCollision().getArray()->getIndexedMeshArray().size(), 1)
        << "the mesh is set all the same";
    EXPECT_EQ(bodies(), 0);
}

TEST_F(cBgAreaBodyTest, BodyRulesAndRebuild) {
    sAction game;
    // Not the current stage: deferred.
    area().rebuildStaticBody();
    const iStaticCollisionBg& collision = area().getStaticCollision();
    const uint32_t first = collision.getBodyId();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(bodies(), 0);
    ASSERT_EQ(mPhysics->getPendingBodies().size(), 1u);
    const Vx::sPhysics::PENDING_T pending = mPhysics->getPendingBodies()[0];
    EXPECT_EQ(pending.mGroup, 1);
    EXPECT_EQ(pending.mMask, 0x0E);
    EXPECT_FLOAT_EQ(pending.mpBody->getRestitution(), 1.0f);
    EXPECT_FLOAT_EQ(pending.mpBody->getFriction(), 0.9f);
    EXPECT_EQ(pending.mpBody->getInvMass(), 0.0f);

    // The current stage: in the world at once; the pending one goes with the rebuild.
    mBg = std::make_unique<sBg>();
    mBg->addTask(mStage.get());
    area().rebuildStaticBody();
    const uint32_t second = collision.getBodyId();
    EXPECT_NE(second, first);
    EXPECT_TRUE(mPhysics->getPendingBodies().empty());
    EXPECT_EQ(bodies(), 1);
    EXPECT_EQ(collision.getArray()->getIndexedMeshArray().size(), 1) << "never two meshes";

    // Rebuilt again: the old body waits for the update with the array its shape reads.
    area().rebuildStaticBody();
    EXPECT_EQ(bodies(), 2) << "the old body stays until the manager's update";
    EXPECT_EQ(mPhysics->getRemoveQueueSize(), 1u);
    EXPECT_EQ(mPhysics->getRemoveMeshCount(), 1u);
    // The world steps with the old body still in it. A Bullet triangle mesh shape does not own its
    // vertex array, so the array has to live as long as the body.
    mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    mPhysics->update();
    EXPECT_EQ(bodies(), 1);
    EXPECT_EQ(mPhysics->getRemoveMeshCount(), 0u);
    mBg->killTasks();
    // Destroyed: the last body and its array are queued and go at the next update (the
    // sanitiser's leak check covers shape, array and body).
    mStage.reset();
    EXPECT_EQ(mPhysics->getRemoveMeshCount(), 1u);
    mPhysics->update();
    EXPECT_EQ(bodies(), 0);
}

}  // namespace
}  // namespace yoha::test
