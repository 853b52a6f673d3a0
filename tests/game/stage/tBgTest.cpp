/*
 * Casts a ray straight down from y = 100 onto flat floors and compares the distance a bare stage
 * reports with the one the heights give. floors() builds the grids and down() the query; one test
 * varies which grid holds which floor, the other the mask that picks the list of objects to pass
 * through. The static grid is lent to the stage as a raw pointer and stays owned by the test,
 * while the dynamic one is moved into the stage.
 */
#include "stage/tBg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/collision/GridTestSupport.h"
#include "game/stage/StageTestSupport.h"

namespace {

using Vx::Vec3;
using yoha::test::addOwners;
using yoha::test::floorQuad;
using yoha::test::gridHeader;
using Grid = Vx::cResourceCollisionGrid;

// A grid on plane XZ over [-1000, 1000] holding floors at the heights; owner i carries
// objects[i].
std::unique_ptr<Grid> floors(const std::vector<float>& heights, const std::vector<void*>& objects = {}) {
    // Eight cells of 250 from -1000 reach 1000, the extent of the floors below.
    auto grid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250.0f, -1000.0f, -1000.0f));
    std::vector<yoha::tools::CollisionOwnerDesc> owners;
    for (const float h : heights) owners.push_back(floorQuad(h, -1000.0f, 1000.0f));
    std::vector<void*> all = objects;
    // Owners without an object of their own get null.
    all.resize(heights.size(), nullptr);
    addOwners(*grid, owners, all);
    return grid;
}

tBg::RAY_QUERY_T down(float length, uint16_t mask = 0xFF) {
    tBg::RAY_QUERY_T q;
    // From this height a floor at h is hit after 100 - h, so the floor at 10 gives 90.
    q.mOrigin = Vec3(0, 100, 0);
    q.mDirection = Vec3(0, -1, 0);
    q.mLength = length;
    q.mMask = mask;
    q.mbPositionFilter = 1;
    return q;
}

TEST(tBgTest, CastRayOverBothGrids) {
    struct Case {
        const char* name;
        std::vector<float> staticFloors;  // empty: no static grid
        std::vector<float> dynamicFloors;
        float length;
        float distance;  // Grid::kNoHit for none
    };
    const Case cases[] = {
        {"no grids", {}, {}, 500, Grid::kNoHit},
        {"static only", {10}, {}, 500, 90},
        {"dynamic only", {}, {30}, 500, 70},
        {"the dynamic grid's nearer hit wins", {10}, {30}, 500, 70},
        {"a farther dynamic hit is cut off by the static one", {30}, {10}, 500, 70},
        {"beyond the length", {10}, {}, 50, Grid::kNoHit},
        {"a length below 0.00001 has no limit", {-5000}, {}, 0, 5100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto database = yoha::test::makeStageDatabase("Stage01");
        tBg stage(*database);
        // Declared outside the if so that the grid is still alive when the ray is cast.
        std::unique_ptr<Grid> staticGrid;
        if (!c.staticFloors.empty()) {
            staticGrid = floors(c.staticFloors);
            stage.setStaticGrid(staticGrid.get());
        }
        if (!c.dynamicFloors.empty()) stage.setDynamicGrid(floors(c.dynamicFloors));
        tBg::RAY_RESULT_T result;
        // A leftover value: a miss that did not reset the result would show 1 instead of kNoHit.
        result.mDistance = 1.0f;
        const bool hit = stage.castRay(down(c.length), result);
        EXPECT_EQ(hit, c.distance < Grid::kNoHit);
        EXPECT_FLOAT_EQ(result.mDistance, c.distance) << "the result starts empty";
        if (hit) {
            EXPECT_FLOAT_EQ(result.mPosition.y, 100.0f - c.distance);
        }
    }
}

TEST(tBgTest, MasksBelowTwelveIgnoreTheirRegistrationList) {
    int passThrough = 0;
    const auto database = yoha::test::makeStageDatabase("Stage01");
    tBg stage(*database);
    // The floor at 50 carries the object and is met first; the one at 10 carries none and is
    // reached only when the first is ignored.
    std::unique_ptr<Grid> grid = floors({50, 10}, {&passThrough, nullptr});
    stage.setStaticGrid(grid.get());
    stage.registerObject(tBg::kRegistrationThroughShot, &passThrough);
    tBg::RAY_RESULT_T result;
    EXPECT_TRUE(stage.castRay(down(500, 5), result));
    EXPECT_FLOAT_EQ(result.mDistance, 90.0f) << "list 5's object is passed through";
    EXPECT_TRUE(stage.castRay(down(500, 4), result));
    EXPECT_FLOAT_EQ(result.mDistance, 50.0f) << "list 4 is empty";
    EXPECT_TRUE(stage.castRay(down(500, 511), result));
    EXPECT_FLOAT_EQ(result.mDistance, 50.0f) << "larger masks ignore nothing";
    // With mask 5 the ray reached the floor at 10 before; with mbObjects set the same ray reports
    // no hit, so the grids do not answer for objects.
    tBg::RAY_QUERY_T objects = down(500, 5);
    objects.mbObjects = 1;
    EXPECT_FALSE(stage.castRay(objects, result)) << "no stage object has a ray test yet";
    EXPECT_FLOAT_EQ(result.mDistance, Grid::kNoHit);
    // The count is one past the last valid list number.
    stage.registerObject(tBg::kRegistrationCount, &passThrough);
    EXPECT_EQ(stage.getRegistration(tBg::kRegistrationThroughShot).size(), 1u)
        << "an unknown list is refused";
}

}  // namespace
