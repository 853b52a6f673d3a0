/*
 * Checks box objects of a stage: size and mesh, rays, culling, dynamic collision, scroll limits
 * and event hits. A test describes a box as JSON members, the fixture turns them into an object on
 * mStage, and the test drives the update steps by hand and reads back state flags or query
 * results. At scale 1 a box reaches 100 units from its centre on x, y and z, and the expected
 * numbers build on that. The tests set mbDirty and call updateTransform after changing a position
 * or rotation, and call updateCollision before they expect a dynamic box in the grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/ObjectStageFixture.h"

#include "collision/Aabb.h"
#include "combat/cAttack.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "event/sEvent.h"
#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "stage/cBgArea.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBgObjectLayerBelt.h"
#include "stage/cBoFlagChecker.h"
#include "stage/cBoOccluder.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Vx::Vec3;
using RayResult = Vx::cResourceCollisionGrid::RAY_RESULT_T;

// An event component that takes every hit and counts what it is asked.
class CatchingComponent : public iEventComponent {
public:
    using iEventComponent::iEventComponent;
    // These tests never copy an object that holds this component, so a null clone is enough.
    std::unique_ptr<iEventComponent> clone() const override { return nullptr; }
    uint8_t getType() const override { return TYPE_STRIKE; }
    // Counts before it answers, so a test can tell a hit that was turned down earlier, where
    // mAsked stays 0, from one that got as far as the component.
    bool acceptsHit(const cAttack& attack) override {
        (void)attack;
        ++mAsked;
        return true;
    }
    // Keeps the object named in the hit record, which shows that hitTestEvent fills in mpObject
    // before it tells the component.
    void onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) override {
        (void)attack;
        mHitObject = hit.mpObject;
    }
    int mAsked = 0;
    iBgObject* mHitObject = nullptr;
};

class cBgObjectBoxTest : public ObjectStageFixture {
protected:
    // The string holds the inside of a JSON object, without the outer braces. A further call adds
    // to the stage and leaves the earlier boxes standing.
    iBgObject& box(const std::string& members) { return object(iBgObject::KIND_BOX, members); }
    // Leaves mbObjects unset, so the answer comes from the collision grids and not from the box
    // objects: a box at the origin is not hit from above until its entry is in the grid. The
    // length of 5000 reaches well past the boxes from the starting height of 1000.
    bool gridHit(const Vec3& origin, const Vec3& direction) const {
        tBg::RAY_QUERY_T query;
        query.mOrigin = origin;
        query.mDirection = direction;
        query.mLength = 5000.0f;
        RayResult result;
        return mStage->castRay(query, result);
    }
    // Returns the first limit of kind 1, the kind a box adds, or null if there is none. The area
    // owns the limit, so the pointer must not be used after an update that removes it.
    const cBgArea::cScrollLimit* objectLimit() const {
        for (const auto& limit : mStage->getArea()->getScrollLimits()) {
            if (limit->getKind() == 1) return limit.get();
        }
        return nullptr;
    }
};

TEST_F(cBgObjectBoxTest, GeometryAndCollisionLists) {
    // Scale 2 doubles the reach on x to 200, so the box runs from 300 - 200 = 100 to 300 + 200 =
    // 500.
    iBgObject& wide = box(R"("mScale":"2,1,1","mPos":"300,0,0")");
    EXPECT_EQ(wide.getHalfExtents(), Vec3(200, 100, 100));
    EXPECT_EQ(wide.mBounds.mMin, Vec3(100, -100, -100));
    EXPECT_EQ(wide.mBounds.mMax, Vec3(500, 100, 100));
    float distance = 0.0f;
    EXPECT_TRUE(wide.hitTest(Vec3(499, 0, -1000), Vec3(0, 0, 1), 0.0f, &distance));
    // The reported distance runs from the ray's origin to the box centre, not to the face that is
    // struck: sqrt(199 * 199 + 1000 * 1000) is about 1019.6, while the face is 900 away.
    EXPECT_NEAR(distance, Vec3::length(Vec3(199, 0, -1000)), 1e-2f) << "the distance to the object";
    EXPECT_FALSE(wide.hitTest(Vec3(501, 0, -1000), Vec3(0, 0, 1), 0.0f, nullptr));
    // The near face at z = -100 is 900 units from the origin, so a range of 500 ends before it.
    EXPECT_FALSE(wide.hitTest(Vec3(499, 0, -1000), Vec3(0, 0, 1), 500.0f, nullptr)) << "beyond the range";

    // Three entries are present beforehand to show that corners are appended and that indices
    // count from the old size: 3 + 8 = 11 vertices, and each index is 3 higher than in the box's
    // own tables.
    std::vector<Vec3> vertices(3);
    std::vector<uint32_t> triangles, edges;
    wide.enumCollision(vertices, &triangles, &edges);
    ASSERT_EQ(vertices.size(), 11u);
    EXPECT_EQ(vertices[3], Vec3(100, 100, -100)) << "mesh order starts at (min x, max y, min z)";
    ASSERT_EQ(triangles.size(), 36u);
    ASSERT_EQ(edges.size(), 24u);
    for (int i = 0; i < 36; ++i) EXPECT_EQ(triangles[i], cBgObjectBox::kTriangles[i] + 3);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(edges[i], cBgObjectBox::kEdges[i] + 3);

    iBgObject& far = box(R"("Layer":"Far")");
    vertices.clear();
    far.enumCollision(vertices, &triangles, &edges);
    EXPECT_TRUE(vertices.empty()) << "only the Action layer collides";
    auto belt = iBgObject::create(*mStage, iBgObject::KIND_LAYER_BELT);
    // This belt is created directly and not through the fixture's helper, so its transform is
    // brought up to date by hand before its extents are read.
    belt->updateTransform();
    belt->enumCollision(vertices, &triangles, &edges);
    EXPECT_TRUE(vertices.empty()) << "belts keep the box but collide with nothing";
    EXPECT_EQ(belt->getHalfExtents(), Vec3(100, 100, 100));
}

// The label sits in print units: a 1920 x 1080 target is 1.5 target pixels per unit of the
// 720-high print space, so the screen centre (960, 540) is (640, 360).
TEST_F(cBgObjectBoxTest, DebugLabelCentresTheTypeNameAboveTheProjectedPoint) {
    Vx::sPrint print;
    mCameras = std::make_unique<Vx::sCamera>(1920, 1080);
    mCamera = std::make_unique<Vx::tCamera>(0);
    mCamera->mPosition = Vec3(0, 0, -500);
    mCamera->mTarget = Vec3(0, 0, 0);
    // The label is placed with the camera's matrices, so they are rebuilt once position and target
    // are set.
    mCamera->updateMatrices();

    box(R"("mPos":"0,0,0")").drawDebug();
    std::vector<Vx::sPrint::COMMAND_T> lines = print.getCommands();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].mText, "Box");
    // The text is 3 * 8 = 24 units wide. Half of that moves its start from 640 to 628, and one
    // cell height lifts it from 360 to 352.
    EXPECT_EQ(lines[0].mX, 640 - 12) << "three 8-unit cells centred";
    EXPECT_EQ(lines[0].mY, 360 - 8);

    // Drops the first label, so that the empty list below speaks for the second box alone.
    print.endFrame();
    box(R"("mPos":"0,0,-1000")").drawDebug();
    EXPECT_TRUE(print.getCommands().empty()) << "a point behind the camera gets no label";
    mCamera.reset();
    box(R"("mPos":"0,0,0")").drawDebug();
    EXPECT_TRUE(print.getCommands().empty()) << "no camera, no label";
}

TEST_F(cBgObjectBoxTest, CastRayFacesOutwardsAndTakesTheFirstTriangleOnTies) {
    // Corners at +-128, so that the edge test below is exact.
    iBgObject& block = box(R"("mScale":"1.28,1.28,1.28")");
    RayResult result;
    // Straight down the diagonal shared by the first two triangles of the -z face.
    ASSERT_TRUE(block.castRay(Vec3(64, 64, -500), Vec3(0, 0, 1), 1000.0f, result));
    // The face stands at z = -128, and -128 - (-500) = 372.
    EXPECT_FLOAT_EQ(result.mDistance, 372.0f);
    // On the line x = y both triangles of the face are struck at the same distance. The first one
    // in table order keeps the hit, because a later one has to be strictly nearer to replace it.
    EXPECT_EQ(result.mVertices[0], Vec3(-128, 128, -128)) << "triangle (0, 1, 3)";
    EXPECT_EQ(result.mVertices[1], Vec3(128, 128, -128));
    EXPECT_EQ(result.mVertices[2], Vec3(-128, -128, -128));
    EXPECT_EQ(result.mNormal, Vec3(0, 0, -1));
    EXPECT_EQ(result.mpObject, &block);

    RayResult nearer;
    // The distance in the result is input as well as output: a hit at 372 does not replace one
    // already held at 300. This lets one result be carried from object to object while searching
    // for the nearest.
    nearer.mDistance = 300.0f;
    EXPECT_FALSE(block.castRay(Vec3(64, 64, -500), Vec3(0, 0, 1), 1000.0f, nearer)) << "only a nearer hit";
    RayResult inside;
    // From the centre the ray meets the +z face from behind, and castRay counts faces from the
    // outside only. The hitTest below treats the box as a solid volume and so accepts the same
    // ray.
    EXPECT_FALSE(block.castRay(Vec3(0, 0, 0), Vec3(0, 0, 1), 1000.0f, inside)) << "no face from inside";
    EXPECT_TRUE(block.hitTest(Vec3(0, 0, 0), Vec3(0, 0, 1), 0.0f, nullptr));
    block.setState(iBgObject::STATE_FORCED_OFF);
    EXPECT_FALSE(block.castRay(Vec3(64, 64, -500), Vec3(0, 0, 1), 1000.0f, inside)) << "inactive";
    block.clearState(iBgObject::STATE_FORCED_OFF);

    // The stage's object ray takes the nearest box.
    iBgObject& front = box(R"("mPos":"0,0,-300")");
    tBg::RAY_QUERY_T query;
    query.mOrigin = Vec3(0, 0, -1000);
    query.mDirection = Vec3(0, 0, 1);
    // Asks for the objects themselves, which gridHit leaves out.
    query.mbObjects = 1;
    RayResult stageResult;
    ASSERT_TRUE(mStage->castRay(query, stageResult));
    EXPECT_EQ(stageResult.mpObject, &front);
    // The front box spans z = -400 to -200, so its face is 600 from the origin at -1000. The
    // block's face at -128 would be 872 away.
    EXPECT_FLOAT_EQ(stageResult.mDistance, 600.0f);
}

TEST_F(cBgObjectBoxTest, QueryRanges) {
    iBgObject& block = box(R"("mPos":"1000,0,0")");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limit on x is the box position 1000, plus 800, plus the half diagonal sqrt(3) * 100 =
    // 173.2, which makes 1973.2. The points near and far stand one unit to either side of it.
    const float edge = 1000.0f + 800.0f + 1.7320508f * 100.0f;
    const Vec3 unset(nan, 0, 0), near(edge - 1.0f, 0, 0), far(edge + 1.0f, 0, 0);
    // Without a point, or with NaN as its x, there is no distance to compare and the box counts as
    // in range. The state and the layer are still checked, as the null queries further down show.
    EXPECT_TRUE(block.isInQueryRange(nullptr));
    EXPECT_TRUE(block.isInQueryRange(&unset));
    EXPECT_TRUE(block.isInQueryRange(&near));
    EXPECT_FALSE(block.isInQueryRange(&far));
    block.setState(iBgObject::STATE_NO_COLLISION);
    EXPECT_FALSE(block.isInQueryRange(nullptr)) << "suppressed collision";
    block.clearState(iBgObject::STATE_NO_COLLISION);
    block.mLayer = iBgObject::LAYER_NEAR;
    EXPECT_FALSE(block.isInQueryRange(nullptr)) << "not the Action layer";

    const float reach = Vec3::length(Vec3(100, 100, 100));
    // A range of 0 sets no limit, so even a million units count as near.
    EXPECT_TRUE(block.isNearQuery(Vec3(), Vec3(1e6f, 0, 0), 0.0f));
    // The box's half diagonal is added to the range: 173.2 + 50 = 223.2 still counts and one unit
    // more does not. The distance is taken between the two points passed in; the box's own
    // position at x = 1000 plays no part.
    EXPECT_TRUE(block.isNearQuery(Vec3(), Vec3(reach + 50, 0, 0), 50.0f));
    EXPECT_FALSE(block.isNearQuery(Vec3(), Vec3(reach + 51, 0, 0), 50.0f));
}

// The object jobs of a frame cull against the camera looked up when the frame's update began;
// afterwards the stage looks it up again, so a camera gone meanwhile is never reached.
TEST_F(cBgObjectBoxTest, TheFramesObjectUpdatesCullAgainstTheStagesCamera) {
    addCamera();
    Vx::sTask tasks(4);
    iBgObject& aside = box(R"("mPos":"100000,0,0","mId":"4")");
    iBgObject& ahead = box(R"("mPos":"0,0,500","mId":"5")");
    mStage->updateB();
    EXPECT_TRUE(aside.hasState(iBgObject::STATE_CULLED));
    EXPECT_FALSE(ahead.hasState(iBgObject::STATE_CULLED));
    EXPECT_EQ(mStage->findObjectCamera(), mCamera.get());

    mCamera.reset();
    EXPECT_EQ(mStage->findObjectCamera(), nullptr);
    mStage->updateB();
    EXPECT_FALSE(aside.hasState(iBgObject::STATE_CULLED)) << "no camera, no culling";
    // The stage looks its camera up by this index, so the camera made next has to carry the same
    // number to be found.
    mStage->mCameraIndex = 1;
    mCamera = std::make_unique<Vx::tCamera>(1);
    // The new camera looks at the far box, so the two culling results change places.
    mCamera->mPosition = Vec3(100000, 0, -500);
    mCamera->mTarget = Vec3(100000, 0, 0);
    mCamera->updateMatrices();
    mStage->updateB();
    EXPECT_FALSE(aside.hasState(iBgObject::STATE_CULLED));
    EXPECT_TRUE(ahead.hasState(iBgObject::STATE_CULLED)) << "culled by the stage's camera 1";
}

TEST_F(cBgObjectBoxTest, CullingByFrustumAndStaggeredOccluders) {
    addCamera();
    // The wall's half extents are 500, 500 and 10, enough to cover the small box at the origin,
    // which reaches 50.
    iBgObject& wall = box(R"("mPos":"0,0,-250","mScale":"5,5,0.1","Attribute":"Occluder","mId":"10")");
    iBgObject& hidden = box(R"("mScale":"0.5,0.5,0.5","mId":"3")");
    iBgObject& aside = box(R"("mPos":"100000,0,0","mId":"4")");
    EXPECT_EQ(mStage->getRegistration(tBg::kRegistrationOccluder).size(), 1u);
    EXPECT_NE(wall.mpOccluder, nullptr) << "an Occluder gets its quad";

    // Ten frames in a row show that the frustum test does not wait for a turn, unlike the occluder
    // test below.
    for (uint64_t frame = 0; frame < 10; ++frame) {
        mTimer->mFrameCount = frame;
        aside.updateTransform();
        EXPECT_TRUE(aside.hasState(iBgObject::STATE_CULLED))
            << "outside the frustum at once, frame " << frame;
        wall.updateTransform();
        EXPECT_FALSE(wall.hasState(iBgObject::STATE_CULLED)) << "occluders are never tested";
    }
    mTimer->mFrameCount = 1;
    hidden.updateTransform();
    EXPECT_FALSE(hidden.hasState(iBgObject::STATE_CULLED)) << "not its turn";
    // A box that is showing is tested against occluders on certain frames only: frame 1 passes box
    // 3 by, frame 3 tests it.
    mTimer->mFrameCount = 3;
    hidden.updateTransform();
    EXPECT_TRUE(hidden.hasState(iBgObject::STATE_CULLED));
    EXPECT_TRUE(hidden.hasState(iBgObject::STATE_OCCLUDED));
    mTimer->mFrameCount = 4;
    hidden.updateTransform();
    EXPECT_TRUE(hidden.hasState(iBgObject::STATE_CULLED)) << "hidden objects are tested every frame";
    wall.setState(iBgObject::STATE_FORCED_OFF);
    hidden.updateTransform();
    EXPECT_FALSE(hidden.hasState(iBgObject::STATE_CULLED)) << "shows as soon as the occluder goes";
    // The box is showing again, so it is back to the staggered test. The wall returns at frame 5,
    // but the box stays visible until its next turn.
    mTimer->mFrameCount = 5;
    wall.clearState(iBgObject::STATE_FORCED_OFF);
    hidden.updateTransform();
    EXPECT_FALSE(hidden.hasState(iBgObject::STATE_CULLED)) << "and waits for its turn again";
}

TEST(cBoOccluderTest, QuadsHidePointsBehindThem) {
    cBoOccluder quad;
    // The corners go round the outline, and an edge is the next corner minus this one: (-1, 1,
    // 0.5) - (-1, -1, 0.5) = (0, 2, 0). z is the depth, with 0.5 as the smallest of the four.
    const Vec3 corners[4] = {Vec3(-1, -1, 0.5f), Vec3(-1, 1, 0.5f), Vec3(1, 1, 0.6f), Vec3(1, -1, 0.6f)};
    quad.setCorners(corners);
    EXPECT_FLOAT_EQ(quad.mLeastDepth, 0.5f);
    EXPECT_EQ(quad.mEdges[0], Vec3(0, 2, 0));
    EXPECT_TRUE(quad.hides(Vec3(0, 0, 0.9f)));
    EXPECT_FALSE(quad.hides(Vec3(0, 0, 0.5f))) << "not deeper than the quad's least depth";
    EXPECT_FALSE(quad.hides(Vec3(1.5f, 0, 0.9f))) << "beside it";
}

TEST_F(cBgObjectBoxTest, DynamicCollisionFollowsActivity) {
    iBgObject& gate = box(R"("mCollisionType":"1","mId":"5")");
    const Vec3 above(0, 1000, 0), down(0, -1, 0);
    EXPECT_FALSE(gridHit(above, down));
    // An update alone makes no grid entry; it switches the one that updateCollision has made.
    gate.update();
    EXPECT_FALSE(gate.hasState(iBgObject::STATE_HAS_COLLISION)) << "no entry before a move";
    gate.updateCollision(gate.mMatrix, gate.getHalfExtents());
    EXPECT_TRUE(gate.hasState(iBgObject::STATE_HAS_COLLISION | iBgObject::STATE_COLLISION_ON));
    EXPECT_TRUE(gridHit(above, down));

    gate.setState(iBgObject::STATE_FORCED_OFF);
    gate.update();
    EXPECT_FALSE(gate.hasState(iBgObject::STATE_COLLISION_ON));
    EXPECT_FALSE(gridHit(above, down)) << "switched off with its activity";
    gate.clearState(iBgObject::STATE_FORCED_OFF);
    gate.update();
    EXPECT_TRUE(gridHit(above, down)) << "and on again";

    gate.mPosition = Vec3(600, 0, 0);
    gate.mbDirty = true;
    // This has to be a copy taken before updateTransform rewrites mMatrix. updateCollision
    // receives the matrix from before the move and puts the entry where the box stands now.
    const Vx::Matrix before = gate.mMatrix;
    gate.updateTransform();
    gate.updateCollision(before, gate.getHalfExtents());
    EXPECT_FALSE(gridHit(above, down)) << "moved away";
    EXPECT_TRUE(gridHit(Vec3(600, 1000, 0), down));

    iBgObject& pushless = box(R"("mCollisionType":"1","Attribute":"NoPushCollision","mPos":"-600,0,0")");
    // The entry is made and can be hit in spite of the attribute; it is the next update that takes
    // it out.
    pushless.updateCollision(pushless.mMatrix, pushless.getHalfExtents());
    EXPECT_TRUE(gridHit(Vec3(-600, 1000, 0), down));
    pushless.update();
    EXPECT_FALSE(gridHit(Vec3(-600, 1000, 0), down)) << "NoPushCollision keeps the entry off";

    iBgObject& odd = box(R"("mCollisionType":"2","mPos":"-1200,0,0")");
    odd.updateCollision(odd.mMatrix, odd.getHalfExtents());
    EXPECT_FALSE(gridHit(Vec3(-1200, 1000, 0), down)) << "no grid of type 2";
}

// Switching a box's collision off and on a thousand times leaves the dynamic grid holding its
// one box (8 corners, 12 triangles, the mesh's edges), still hit where it stands.
TEST_F(cBgObjectBoxTest, SwitchingCollisionOffAndOnKeepsTheGridsSize) {
    iBgObject& gate = box(R"("mCollisionType":"1","mId":"5")");
    iBgObject& other = box(R"("mCollisionType":"1","mPos":"600,0,0")");
    gate.updateCollision(gate.mMatrix, gate.getHalfExtents());
    other.updateCollision(other.mMatrix, other.getHalfExtents());
    const Vx::cResourceCollisionGrid* grid = mStage->getArea()->getOwnedGrid(cBgArea::GRID_DYNAMIC);
    ASSERT_NE(grid, nullptr);
    const size_t vertices = grid->getVertices().size();
    const size_t indices = grid->getTriangleIndices().size();
    const size_t edges = grid->getEdgeIndices().size();
    // Two boxes of 8 corners give 16 vertices, and 2 * 12 triangles * 3 corners give 72 indices.
    EXPECT_EQ(vertices, 16u);
    EXPECT_EQ(indices, 72u);
    // One triangle may lie in several cells, so the sum has no obvious fixed value. It is compared
    // with itself after the switching, where a leftover or doubled item would raise it.
    size_t binned = 0;
    for (const auto& cell : grid->getCells()) binned += cell.mTriangles.size() + cell.mVertices.size();

    const Vec3 down(0, -1, 0);
    for (int i = 0; i < 1000; ++i) {
        gate.setState(iBgObject::STATE_FORCED_OFF);
        gate.update();
        gate.clearState(iBgObject::STATE_FORCED_OFF);
        gate.update();
    }
    EXPECT_EQ(grid->getVertices().size(), vertices);
    EXPECT_EQ(grid->getTriangleIndices().size(), indices);
    EXPECT_EQ(grid->getEdgeIndices().size(), edges);
    // There is one normal for each triangle: 72 / 3 = 24.
    EXPECT_EQ(grid->getNormals().size(), indices / 3);
    size_t binnedAfter = 0;
    for (const auto& cell : grid->getCells()) binnedAfter += cell.mTriangles.size() + cell.mVertices.size();
    EXPECT_EQ(binnedAfter, binned) << "no item binned twice";
    EXPECT_TRUE(gridHit(Vec3(0, 1000, 0), down));
    EXPECT_TRUE(gridHit(Vec3(600, 1000, 0), down));

    // Switched off after a move while off: the entry follows the box to where it stands now.
    gate.setState(iBgObject::STATE_FORCED_OFF);
    gate.update();
    gate.mPosition = Vec3(-600, 0, 0);
    gate.mbDirty = true;
    // The box moves while its entry is off and no updateCollision follows, so the update that
    // switches it on again must also place the entry at x = -600.
    gate.updateTransform();
    gate.clearState(iBgObject::STATE_FORCED_OFF);
    gate.update();
    EXPECT_FALSE(gridHit(Vec3(0, 1000, 0), down));
    EXPECT_TRUE(gridHit(Vec3(-600, 1000, 0), down));
    EXPECT_EQ(grid->getVertices().size(), vertices);
}

TEST_F(cBgObjectBoxTest, ScrollLimitsFollowActivity) {
    iBgObject& wall = box(R"("mPos":"1000,0,0","mScale":"0.5,0.5,0.5","Attribute":"ScrollLimitL",)"
                          R"("FlagCheckers":[{"BgOnAll":"Open"}],"mId":"9")");
    iBgObject& fixed = box(R"("mPos":"-1000,0,0","Attribute":"ScrollLimitR","mId":"8")");
    fixed.update();
    wall.update();
    EXPECT_EQ(objectLimit(), nullptr) << "an object that is always on keeps no limit; the gate is shut";
    // Emptying the checker's list by hand opens the gate: with no flag left to ask for, the wall
    // becomes active at its next update.
    wall.mFlagCheckers[0]->mLists[1][1].clear();
    wall.update();
    const cBgArea::cScrollLimit* limit = objectLimit();
    ASSERT_NE(limit, nullptr);
    // The limit starts 125 past the wall's centre, which is 75 past its right face at 1000 + 50.
    EXPECT_FLOAT_EQ(limit->mRange.mMin.x, 1125.0f);
    // The id is copied because the limit itself is gone once the wall is switched off.
    const int32_t firstId = limit->mId;
    wall.setState(iBgObject::STATE_FORCED_OFF);
    wall.update();
    EXPECT_EQ(objectLimit(), nullptr);
    wall.clearState(iBgObject::STATE_FORCED_OFF);
    wall.update();
    ASSERT_NE(objectLimit(), nullptr);
    EXPECT_NE(objectLimit()->mId, firstId) << "a fresh id at every activation";
}

TEST_F(cBgObjectBoxTest, EventHitsGoThroughAcceptingComponents) {
    iBgObject& target = box(R"("Event":[{"mHash":"0x77"}])");
    ASSERT_NE(target.mpEventObject, nullptr);
    EXPECT_EQ(target.mpEventObject->getShape(), cEventObject::SHAPE_BOX);
    auto owned = std::make_unique<CatchingComponent>(target.mpEventObject.get());
    // Moving the unique_ptr does not move the component, so this reference stays good for as long
    // as the event object keeps it.
    CatchingComponent& catcher = *owned;
    target.mpEventObject->addComponent(std::move(owned));

    cAttack attack(cAttack::OWNER_EVENT, 1);
    attack.setFlags(cAttack::FLAG_ACTIVE);
    // The sphere covers x = 90 to 210 and the box ends at 100, so they overlap by 10.
    attack.addCollisionSphere(Vx::cAttachment(Vec3(150, 0, 0)), 60.0f);
    iBgObject::EVENT_HIT_T hit;
    target.setState(iBgObject::STATE_FORCED_OFF);
    EXPECT_FALSE(target.hitTestEvent(attack, hit));
    target.clearState(iBgObject::STATE_FORCED_OFF);
    target.mLayer = iBgObject::LAYER_NEAR;
    EXPECT_FALSE(target.hitTestEvent(attack, hit));
    EXPECT_EQ(catcher.mAsked, 0) << "inactive and non-Action objects never ask their components";
    target.mLayer = iBgObject::LAYER_ACTION;
    target.mpEventObject->mParamFlags = cEventObject::PARAM_FLAG_NO_HIT;
    EXPECT_FALSE(target.hitTestEvent(attack, hit));
    target.mpEventObject->mParamFlags = 0;

    ASSERT_TRUE(target.hitTestEvent(attack, hit));
    EXPECT_EQ(hit.mpObject, &target);
    EXPECT_GT(hit.mDepth, 0.0f);
    EXPECT_EQ(catcher.mHitObject, &target);

    // Shape queries see the box along the world axes even when it is turned.
    target.mRotation = Vec3(0, 0, 45);
    target.mbDirty = true;
    target.updateTransform();
    cAttack corner(cAttack::OWNER_EVENT, 2);
    corner.setFlags(cAttack::FLAG_ACTIVE);
    // The point (95, 95) lies inside the unturned box. It is about 134 from the centre along the
    // diagonal, where a box turned by 45 degrees already ends at 100.
    corner.addCollisionSphere(Vx::cAttachment(Vec3(95, 95, 0)), 1.0f);
    EXPECT_TRUE(target.hitTestEvent(corner, hit)) << "the corner of the unturned box";
    EXPECT_FALSE(target.hitTest(Vec3(95, 95, -1000), Vec3(0, 0, 1), 0.0f, nullptr)) << "rays see the turn";
}

TEST_F(cBgObjectBoxTest, EventObjectsAreFoundByUid) {
    iBgObject& holder = box(R"("Event":[{"mHash":"0x78"}])");
    // Copied now because the last lookup needs it after the event object has been destroyed.
    const uint32_t uid = holder.mpEventObject->mUid;
    EXPECT_EQ(mEvents->findObject(uid), holder.mpEventObject.get());
    EXPECT_EQ(mEvents->findObject(0), nullptr);
    EXPECT_EQ(holder.mpEventObject->getBgObject(), &holder);
    EXPECT_EQ(mStage->getRegistration(iBgObject::kListEvent).size(), 1u);
    // Destroying the event object also takes it out of the lookup, so the old uid gives null and
    // not a dangling pointer.
    holder.mpEventObject.reset();
    EXPECT_EQ(mEvents->findObject(uid), nullptr);
}

}  // namespace
}  // namespace yoha::test
