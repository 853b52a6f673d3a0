// Ray casts, box overlaps and capsule push-outs of the collision grid.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "collision/cResourceCollisionGrid.h"
#include "framework/collision/GridTestSupport.h"

namespace {

using yoha::test::addOwners;
using yoha::test::flipped;
using yoha::test::floorQuad;
using yoha::test::gridHeader;
using yoha::test::rayQuery;
using yoha::tools::CollisionOwnerDesc;
using Grid = Vx::cResourceCollisionGrid;

void expectNear(const Vx::Vec3& a, const Vx::Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A grid on plane XZ: 4 x 4 cells of 50 units from (-100, -100).
std::unique_ptr<Grid> xzGrid() {
    return std::make_unique<Grid>(gridHeader(1, 4, 4, 50.0f, -100.0f, -100.0f));
}

TEST(cResourceCollisionGridRay, ReportsTheNearestFrontFaceWithinTheLength) {
    int upper = 0;
    struct Case {
        const char* name;
        Vx::Vec3 origin, direction;
        float length;
        float distance;  // kNoHit: none
        void* object;
    };
    const Case cases[] = {
        {"the nearer of two floors", {10, 50, 10}, {0, -1, 0}, 100, 30, &upper},
        {"only the lower floor under the upper's edge", {80, 50, 10}, {0, -1, 0}, 100, 50, nullptr},
        {"a hit at exactly the length", {10, 50, 10}, {0, -1, 0}, 30, 30, &upper},
        {"a hit just beyond the length", {10, 50, 10}, {0, -1, 0}, 29.99f, Grid::kNoHit, nullptr},
        {"distances count in directions", {10, 50, 10}, {0, -2, 0}, 15, 15, &upper},
        {"starting behind the upper floor, leaving through its back", {10, 10, 10}, {0, 1, 0}, 100, Grid::kNoHit,
         nullptr},
        {"starting between the floors going down", {10, 10, 10}, {0, -1, 0}, 100, 10, nullptr},
        {"parallel to the floors", {-90, 20, 10}, {1, 0, 0}, 500, Grid::kNoHit, nullptr},
        {"zero length", {10, 50, 10}, {0, -1, 0}, 0, Grid::kNoHit, nullptr},
    };
    // The lower floor is listed first in one grid and last in the other.
    for (const bool lowerFirst : {true, false}) {
        const std::unique_ptr<Grid> grid = xzGrid();
        const CollisionOwnerDesc lower = floorQuad(0, -100, 100);
        const CollisionOwnerDesc top = floorQuad(20, -50, 50);
        if (lowerFirst) {
            addOwners(*grid, {lower, top}, {nullptr, &upper});
        } else {
            addOwners(*grid, {top, lower}, {&upper, nullptr});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lowerFirst ? " (lower first)" : " (upper first)"));
            const Grid::RAY_RESULT_T hit = grid->raycast(rayQuery(c.origin, c.direction, c.length));
            EXPECT_EQ(hit.mDistance, c.distance);
            EXPECT_EQ(hit.mpObject, c.object);
            if (c.distance == Grid::kNoHit) continue;
            expectNear(hit.mPosition, c.origin + c.direction * c.distance);
            expectNear(hit.mNormal, {0, 1, 0});
            for (const Vx::Vec3& v : hit.mVertices) EXPECT_EQ(v.y, c.origin.y + c.direction.y * c.distance);
        }
    }
}

TEST(cResourceCollisionGridRay, IgnoredOwnersLetTheRayThroughToTheGround) {
    const std::unique_ptr<Grid> grid = xzGrid();
    int platform = 0;
    int other = 0;
    addOwners(*grid, {floorQuad(0, -100, 100), floorQuad(20, -50, 50)}, {nullptr, &platform});
    Grid::RAY_QUERY_T query = rayQuery({10, 50, 10}, {0, -1, 0}, 100);
    EXPECT_EQ(grid->raycast(query).mpObject, &platform);

    void* const ignoreOther[] = {&other};
    query.mIgnore = ignoreOther;
    EXPECT_EQ(grid->raycast(query).mDistance, 30.0f);
    void* const ignorePlatform[] = {&other, &platform};
    query.mIgnore = ignorePlatform;
    const Grid::RAY_RESULT_T hit = grid->raycast(query);
    EXPECT_EQ(hit.mDistance, 50.0f);
    EXPECT_EQ(hit.mpObject, nullptr);
    // Ignoring "no object" skips every triangle whose owner has none.
    void* const ignoreNull[] = {nullptr};
    query.mIgnore = ignoreNull;
    query.mRay.mOrigin = Vx::Vec3(80, 50, 10);
    EXPECT_EQ(grid->raycast(query).mDistance, Grid::kNoHit);
}

TEST(cResourceCollisionGridRay, BorderCellsHoldWhatLiesOutsideTheGrid) {
    // The grid spans x and z from -100 to 100; this floor lies at x 300..400.
    const std::unique_ptr<Grid> grid = xzGrid();
    CollisionOwnerDesc outside = floorQuad(-5, 300, 400);
    addOwners(*grid, {outside});
    EXPECT_EQ(grid->getCell(3, 3).mTriangles.size(), 2u);
    const Grid::RAY_RESULT_T hit = grid->raycast(rayQuery({350, 10, 350}, {0, -1, 0}, 100));
    EXPECT_EQ(hit.mDistance, 15.0f);
    // A ray entirely left of the grid visits the left border cells, which hold nothing here.
    EXPECT_EQ(grid->raycast(rayQuery({-350, 10, 350}, {0, -1, 0}, 100)).mDistance, Grid::kNoHit);
}

TEST(cResourceCollisionGridBox, FindsTheOwnerOfATriangleFacingAgainstTheDirection) {
    const std::unique_ptr<Grid> grid = xzGrid();
    int floor = 0;
    int ceiling = 0;
    // A floor facing up at y = 0 and a ceiling facing down at y = 40, both 20 units square.
    addOwners(*grid, {floorQuad(0, 0, 20), flipped(floorQuad(40, 0, 20))}, {&floor, &ceiling});
    struct Case {
        const char* name;
        Vx::Vec3 min, max, direction;
        void* object;
    };
    const Case cases[] = {
        {"falling onto the floor", {5, -1, 5}, {10, 1, 10}, {0, -1, 0}, &floor},
        {"rising through the floor", {5, -1, 5}, {10, 1, 10}, {0, 1, 0}, nullptr},
        {"sideways across the floor", {5, -1, 5}, {10, 1, 10}, {1, 0, 0}, &floor},
        {"rising into the ceiling", {5, 39, 5}, {10, 41, 10}, {0, 1, 0}, &ceiling},
        {"just touching the floor", {5, 0, 5}, {10, 1, 10}, {0, -1, 0}, nullptr},
        {"between the two", {5, 10, 5}, {10, 30, 10}, {0, -1, 0}, nullptr},
        {"beside the floor", {25, -1, 5}, {30, 1, 10}, {0, -1, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid::BOX_QUERY_T query;
        query.mBox.mMin = c.min;
        query.mBox.mMax = c.max;
        query.mDirection = c.direction;
        EXPECT_EQ(grid->findOverlappingObject(query), c.object);
    }
    Grid::BOX_QUERY_T query;
    query.mBox.mMin = Vx::Vec3(5, -1, 5);
    query.mBox.mMax = Vx::Vec3(10, 41, 10);
    query.mDirection = Vx::Vec3(0, -1, 0);
    void* const ignore[] = {&floor};
    query.mIgnore = ignore;
    EXPECT_EQ(grid->findOverlappingObject(query), nullptr);  // the ceiling faces the other way
    query.mDirection = Vx::Vec3(1, 0, 0);
    EXPECT_EQ(grid->findOverlappingObject(query), &ceiling);
}

Grid::CAPSULE_QUERY_T capsuleAt(const Vx::Vec3& center, float halfLength, float radius, const Vx::Vec3& direction) {
    Grid::CAPSULE_QUERY_T query;
    query.mCapsule.mCenter = center;
    query.mCapsule.mHalfLength = halfLength;
    query.mCapsule.mRadius = radius;
    query.mDirection = direction;
    return query;
}

TEST(cResourceCollisionGridCapsule, FloorLiftsTheLowerSphereToExactlyItsRadius) {
    const std::unique_ptr<Grid> grid = xzGrid();
    int floor = 0;
    addOwners(*grid, {floorQuad(0, -100, 100)}, {&floor});
    // Half length 50, radius 20: the lower sphere's centre is 20 above the capsule's bottom.
    struct Case {
        const char* name;
        float bottom;  // the capsule's lowest point
        Vx::Vec3 direction;
        float lift;
    };
    const Case cases[] = {
        {"sunk 5", -5, {0, -1, 0}, 5},
        {"sunk 19, moving sideways", -19, {1, 0, 0}, 19},
        {"touching", 0, {0, -1, 0}, 0},
        {"above", 3, {0, -1, 0}, 0},
        // Sunk past the lower sphere: the crossing segment is put back onto the floor, then
        // the sphere lifted to its radius.
        {"sunk 40", -40, {0, -1, 0}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<void*> touched;
        Grid::PUSH_RESULT_T result;
        result.mPush = Vx::Vec3(7, 7, 7);  // the query starts from zero
        result.mpTouched = &touched;
        grid->pushCapsule(capsuleAt({30, c.bottom + 70, 40}, 50, 20, c.direction), &result);
        EXPECT_NEAR(result.mPush.y, c.lift, 1e-4f);
        EXPECT_EQ(result.mPush.x, 0.0f);
        EXPECT_EQ(result.mPush.z, 0.0f);
        if (c.lift > 0) {
            ASSERT_FALSE(touched.empty());
            EXPECT_EQ(touched[0], &floor);
        }
    }
}

TEST(cResourceCollisionGridCapsule, KeepDepthDropsTheZOfASlantedWallsPush) {
    // One large triangle through the origin facing (1, 1, 1) / sqrt 3, in a single cell so that
    // it pushes once.
    const std::unique_ptr<Grid> grid = std::make_unique<Grid>(gridHeader(0, 1, 1, 1000, -500, -500));
    CollisionOwnerDesc wall;
    wall.vertices = {{300, -300, 0}, {-300, 0, 300}, {0, 300, -300}};
    wall.triangles = {0, 2, 1};
    addOwners(*grid, {wall});
    ASSERT_GT(grid->getNormals()[0].x, 0.5f);
    Grid::CAPSULE_QUERY_T query = capsuleAt({-15, 0, -15}, 30, 20, {-1, 0, -1});
    const Grid::PUSH_RESULT_T free = grid->pushCapsule(query);
    EXPECT_GT(free.mPush.x, 1.0f);
    EXPECT_GT(free.mPush.y, 1.0f);
    EXPECT_GT(free.mPush.z, 1.0f);
    query.mbKeepDepth = true;
    const Grid::PUSH_RESULT_T kept = grid->pushCapsule(query);
    EXPECT_EQ(kept.mPush.z, 0.0f);
    EXPECT_FLOAT_EQ(kept.mPush.x, free.mPush.x);
    EXPECT_FLOAT_EQ(kept.mPush.y, free.mPush.y);
}

TEST(cResourceCollisionGridCapsule, MovingAwayFromAWallOnlyItsEdgesAndVerticesPush) {
    const std::unique_ptr<Grid> grid = xzGrid();
    // A wall in the plane x = 0 facing +x, spanning y and z from -100 to 100 (two triangles).
    CollisionOwnerDesc wall;
    wall.vertices = {{0, -100, -100}, {0, 100, -100}, {0, -100, 100}, {0, 100, 100}};
    wall.triangles = {0, 1, 2, 2, 1, 3};
    addOwners(*grid, {wall});
    ASSERT_EQ(grid->getNormals()[0].x, 1.0f);

    struct Case {
        const char* name;
        Vx::Vec3 center, direction;
        Vx::Vec3 push;
    };
    const Case cases[] = {
        // Clear of the diagonal between the two triangles, whose edge would push too.
        {"into the face", {10, 0, -60}, {-1, 0, 0}, {10, 0, 0}},
        {"away from the face", {10, 0, -60}, {1, 0, 0}, {0, 0, 0}},
        // Beyond the wall's side edge (x = 0, z = 100): 5 across, 10 beyond; the edge pushes the
        // axis away to 20 along (5, 0, 10).
        {"away, beside the edge", {5, 0, 110}, {1, 0, 0},
         Vx::Vec3(5, 0, 10) * ((20.0f - std::sqrt(125.0f)) / std::sqrt(125.0f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(grid->pushCapsule(capsuleAt(c.center, 30, 20, c.direction)).mPush, c.push);
    }

    // A lone vertex: a floor triangle whose corner (0, 0, 0) points at the capsule; the capsule
    // moves up, away from its face, and the corner pushes the axis sideways.
    const std::unique_ptr<Grid> corner = xzGrid();
    CollisionOwnerDesc spike;
    spike.vertices = {{0, 0, 0}, {-100, 0, -10}, {-100, 0, 10}};
    spike.triangles = {0, 1, 2};
    addOwners(*corner, {spike});
    ASSERT_EQ(corner->getNormals()[0].y, 1.0f);
    expectNear(corner->pushCapsule(capsuleAt({10, 0, 0}, 50, 20, {0, 1, 0})).mPush, {10, 0, 0});
    // Moving down onto it, the face lifts the capsule instead.
    EXPECT_GT(corner->pushCapsule(capsuleAt({-50, 60, 0}, 50, 20, {0, -1, 0})).mPush.y, 9.0f);
}

// The capsule about (0, 70, 0), half length 50 and radius 20, fills x and z from -20 to 20 and
// y from 0 to 140. A face one unit inside that box on any side pushes the capsule out by one;
// one unit outside it pushes nothing.
TEST(cResourceCollisionGridCapsule, FacesJustInsideEachSideOfTheCapsulePushAndJustOutsideDoNot) {
    // A 400 x 400 square across the axis at the given coordinate, facing the capsule.
    const auto square = [](int axis, float at, float facing) {
        CollisionOwnerDesc owner;
        for (const float a : {-200.0f, 200.0f}) {
            for (const float b : {-200.0f, 200.0f}) {
                Vx::Vec3 v;
                (&v.x)[axis] = at;
                (&v.x)[(axis + 1) % 3] = a;
                (&v.x)[(axis + 2) % 3] = b + (axis == 1 ? 0.0f : 70.0f);
                owner.vertices.push_back(v);
            }
        }
        owner.triangles = {0, 1, 2, 2, 1, 3};
        // (v1 - v0) x (v2 - v0) runs along the axis; flip the winding to face the capsule.
        const Vx::Vec3 normal = Vx::Vec3::cross(owner.vertices[1] - owner.vertices[0],
                                                owner.vertices[2] - owner.vertices[0]);
        return (&normal.x)[axis] * facing > 0.0f ? owner : flipped(owner);
    };
    struct Case {
        const char* name;
        int axis;
        float at;
        float facing;  // the face's normal along the axis
        float push;    // along the axis
    };
    const Case cases[] = {
        {"floor inside", 1, 1, 1, 1},      {"floor outside", 1, -1, 1, 0},
        {"ceiling inside", 1, 139, -1, -1}, {"ceiling outside", 1, 141, -1, 0},
        {"+x inside", 0, 19, -1, -1},      {"+x outside", 0, 21, -1, 0},
        {"-x inside", 0, -19, 1, 1},       {"-x outside", 0, -21, 1, 0},
        {"+z inside", 2, 19, -1, -1},      {"+z outside", 2, 21, -1, 0},
        {"-z inside", 2, -19, 1, 1},       {"-z outside", 2, -21, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Grid> grid =
            std::make_unique<Grid>(gridHeader(1, 8, 8, 100.0f, -400.0f, -400.0f));
        addOwners(*grid, {square(c.axis, c.at, c.facing)});
        ASSERT_GT((&grid->getNormals()[0].x)[c.axis] * c.facing, 0.0f);
        // Moving into the face.
        Vx::Vec3 direction;
        (&direction.x)[c.axis] = -c.facing;
        Vx::Vec3 expected;
        (&expected.x)[c.axis] = c.push;
        expectNear(grid->pushCapsule(capsuleAt({0, 70, 0}, 50, 20, direction)).mPush, expected, 1e-3f);
    }
}

// The push passes over cells by a box around their items, which every change of the geometry
// must keep. Each case changes a grid, then pushes a capsule at the origin against a slanted
// wall near it; a twin grid changed alike but with its cells handed out by hand (so that
// nothing is passed over) gives the push to match. Keep-depth drops the push's z, so a wall
// listed twice pushes twice: a listing passed over shows.
TEST(cResourceCollisionGridCapsule, CellBoxesFollowEveryChangeOfTheGeometry) {
    // A small wall 20 across in the plane x + z = 20, facing -x -z, its middle (10, y, 10)
    // nearest the capsule's axis, moved by (dx, 0, dz).
    const auto wallOwner = [](float dx, float dz) {
        CollisionOwnerDesc owner;
        for (const float y : {-10.0f, 150.0f}) {
            owner.vertices.push_back({dx, y, 20 + dz});
            owner.vertices.push_back({20 + dx, y, dz});
        }
        owner.triangles = {0, 2, 1, 1, 2, 3};
        return owner;
    };
    const Grid::CAPSULE_QUERY_T query = [] {
        Grid::CAPSULE_QUERY_T q = capsuleAt({0, 80, 0}, 50, 20, Vx::Vec3::normalize({1, 0, 1}));
        q.mbKeepDepth = true;
        return q;
    }();
    // Near: 5.9 units into the capsule (radius 20, the wall 14.1 from its axis). Far: x from -55
    // to -35 and z from 60 to 80, partly in a cell the capsule visits but wholly beside it.
    const CollisionOwnerDesc near = wallOwner(0, 0);
    const CollisionOwnerDesc far = wallOwner(-55, 60);
    const auto boxOf = [](const std::vector<Vx::Vec3>& points) {
        Vx::Aabb box;
        Vx::Aabb::extend(&box, points.data(), static_cast<uint32_t>(points.size()));
        return box;
    };
    Vx::Aabb elsewhere;  // a box over a corner cell that holds nothing
    elsewhere.mMin = {60, -10, -90};
    elsewhere.mMax = {90, 150, -60};

    struct Case {
        const char* name;
        std::function<void(Grid&)> change;
    };
    const Case cases[] = {
        {"added beside a floor under the capsule",
         [&](Grid& g) {
             addOwners(g, {floorQuad(0, -100, 100), near});
         }},
        {"moved in from a far cell",
         [&](Grid& g) {
             addOwners(g, {far});
             ASSERT_TRUE(g.updateOwner(near.vertices, 0, boxOf(far.vertices)));
         }},
        {"added again at the same counts, near",
         [&](Grid& g) {
             addOwners(g, {far});
             ASSERT_TRUE(g.addOwner(near.vertices, near.triangles, {}, 0, nullptr));
         }},
        // A removal under a box that misses the wall leaves it listed in its far cell; the
        // update then moves those listed triangles too, to near, where they push a second time.
        {"left behind by a removal, then moved in",
         [&](Grid& g) {
             addOwners(g, {far});
             ASSERT_TRUE(g.removeOwnerFromCells(0, elsewhere));
             ASSERT_TRUE(g.updateOwner(near.vertices, 0, elsewhere));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Grid> grid = xzGrid();
        const std::unique_ptr<Grid> twin = xzGrid();
        c.change(*grid);
        c.change(*twin);
        twin->getCell(0, 0);
        const Vx::Vec3 expected = twin->pushCapsule(query).mPush;
        EXPECT_LT(expected.x, -1.0f);
        EXPECT_EQ(expected.z, 0.0f);
        expectNear(grid->pushCapsule(query).mPush, expected, 1e-5f);
        // A copy and the grid's file image keep the boxes.
        const std::unique_ptr<Grid> copy(grid->clone());
        expectNear(copy->pushCapsule(query).mPush, expected, 1e-5f);
        const std::vector<uint8_t> image = yoha::tools::writeCollisionGrid(*grid);
        expectNear(yoha::test::gridOf(image)->pushCapsule(query).mPush, expected, 1e-5f);
    }

    // The twice-listed wall pushes further than the wall alone: the case above shows a cell
    // passed over by a box that its moved items left behind.
    const std::unique_ptr<Grid> alone = xzGrid();
    addOwners(*alone, {near});
    const float alonePush = alone->pushCapsule(query).mPush.x;
    const std::unique_ptr<Grid> twice = xzGrid();
    cases[3].change(*twice);
    EXPECT_LT(twice->pushCapsule(query).mPush.x, alonePush - 0.1f);

    // A file may list an owner's triangles in a cell that does not list that owner: its update
    // then moves them without removing them there. Here a cell beside the capsule lists only a
    // low floor triangle, and also the triangles of a wall that starts in a corner cell the
    // capsule does not visit.
    const std::unique_ptr<Grid> built = xzGrid();
    CollisionOwnerDesc low;
    low.vertices = {{-40, -50, 60}, {-40, -50, 70}, {-30, -50, 60}};
    low.triangles = {0, 1, 2};
    const CollisionOwnerDesc corner = wallOwner(-95, -100);
    addOwners(*built, {low, corner});
    ASSERT_EQ(built->getCell(1, 3).mOwners, std::vector<uint16_t>{0});
    built->getCell(1, 3).mTriangles.insert(built->getCell(1, 3).mTriangles.end(), {1, 2});
    const std::vector<uint8_t> image = yoha::tools::writeCollisionGrid(*built);
    const auto moved = [&] {
        std::unique_ptr<Grid> grid = yoha::test::gridOf(image);
        EXPECT_TRUE(grid->updateOwner(near.vertices, 1, boxOf(corner.vertices)));
        return grid;
    };
    const std::unique_ptr<Grid> read = moved();
    const std::unique_ptr<Grid> readTwin = moved();
    readTwin->getCell(0, 0);
    const Vx::Vec3 expected = readTwin->pushCapsule(query).mPush;
    EXPECT_LT(expected.x, alonePush - 0.1f);
    expectNear(read->pushCapsule(query).mPush, expected, 1e-5f);
}

TEST(cResourceCollisionGridCapsule, IgnoredAndDegenerateGeometryPushesNothing) {
    const std::unique_ptr<Grid> grid = xzGrid();
    int floor = 0;
    CollisionOwnerDesc flat;
    flat.vertices = {{-30, 0, 0}, {10, 0, 0}, {50, 0, 0}};  // zero area
    flat.triangles = {0, 1, 2};
    addOwners(*grid, {floorQuad(0, -100, 100), flat}, {&floor, nullptr});
    EXPECT_TRUE(grid->getNormals()[2] == Vx::Vec3());
    Grid::CAPSULE_QUERY_T query = capsuleAt({30, 65, -30}, 50, 20, {0, -1, 0});
    void* const ignore[] = {&floor};
    query.mIgnore = ignore;
    EXPECT_TRUE(grid->pushCapsule(query).mPush == Vx::Vec3());
    // A capsule of no size, and one whose axis passes exactly through a vertex.
    EXPECT_TRUE(grid->pushCapsule(capsuleAt({30, 0, -30}, 0, 0, {0, -1, 0})).mPush == Vx::Vec3());
    query = capsuleAt({10, 0, 0}, 50, 20, {0, 1, 0});
    query.mIgnore = ignore;
    EXPECT_TRUE(grid->pushCapsule(query).mPush == Vx::Vec3());
}

TEST(cResourceCollisionGridCapsule, PushPrimitives) {
    const Vx::Vec3 tri[3] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}};  // facing +y
    const Vx::Vec3 edges[3] = {tri[1] - tri[0], tri[2] - tri[1], tri[0] - tri[2]};
    const Vx::Vec3 n(0, 1, 0);
    Vx::Vec3 base(2, -3, 2);
    // The segment from 1 below the plane to 5 above: base rises until its start is on it.
    EXPECT_TRUE(Vx::pushSegmentThroughTriangle(&base, {0, 2, 0}, {0, 8, 0}, tri, edges, n));
    expectNear(base, {2, -2, 2});
    // Already on the plane (c = 0), reversed, or outside the triangle: no move.
    EXPECT_FALSE(Vx::pushSegmentThroughTriangle(&base, {0, 2, 0}, {0, 8, 0}, tri, edges, n));
    base = Vx::Vec3(2, -3, 2);
    EXPECT_FALSE(Vx::pushSegmentThroughTriangle(&base, {0, 8, 0}, {0, 2, 0}, tri, edges, n));
    base = Vx::Vec3(9, -3, 9);
    EXPECT_FALSE(Vx::pushSegmentThroughTriangle(&base, {0, 2, 0}, {0, 8, 0}, tri, edges, n));

    base = Vx::Vec3(2, 1, 2);
    EXPECT_TRUE(Vx::pushSphereFromFace(&base, {0, 1, 0}, 5, {0, 1, 0}, tri, edges, n));
    expectNear(base, {2, 4, 2});
    base = Vx::Vec3(2, 1, 2);
    EXPECT_FALSE(Vx::pushSphereFromFace(&base, {0, 1, 0}, 5, {0, -1, 0}, tri, edges, n));  // constraint
    base = Vx::Vec3(2, -1, 2);
    EXPECT_FALSE(Vx::pushSphereFromFace(&base, {0, 0, 0}, 5, {0, 1, 0}, tri, edges, n));  // behind

    base = Vx::Vec3(5, 3, -4);
    EXPECT_TRUE(Vx::pushSphereFromEdge(&base, {}, 5, {0, 0, 0}, {10, 0, 0}));
    expectNear(base, {5, 3, -4});  // already at the radius: moved by nothing
    base = Vx::Vec3(5, 0, -3);
    EXPECT_TRUE(Vx::pushSphereFromEdge(&base, {}, 5, {0, 0, 0}, {10, 0, 0}));
    expectNear(base, {5, 0, -5});
    base = Vx::Vec3(5, 0, 0);
    EXPECT_FALSE(Vx::pushSphereFromEdge(&base, {}, 5, {0, 0, 0}, {10, 0, 0}));  // on the edge
    base = Vx::Vec3(12, 0, -1);
    EXPECT_FALSE(Vx::pushSphereFromEdge(&base, {}, 5, {0, 0, 0}, {10, 0, 0}));  // past its end
    base = Vx::Vec3(1, 1, 1);
    EXPECT_FALSE(Vx::pushSphereFromEdge(&base, {}, 5, {0, 0, 0}, {0, 0, 0}));  // no length

    base = Vx::Vec3(0, 3, 0);
    EXPECT_TRUE(Vx::pushSphereFromVertex(&base, {0, 1, 0}, 5, {0, 0, 0}));
    expectNear(base, {0, 4, 0});
    EXPECT_FALSE(Vx::pushSphereFromVertex(&base, {0, -4, 0}, 5, {0, 0, 0}));  // exactly on it
}

}  // namespace
