/*
 * Exercises tCamera together with the sCamera registry: lookup and removal, matrices, culling,
 * billboards, pausing, viewports with their targets, shake, the mouse-driven free camera and the
 * debug panel. Cameras register themselves on construction, so a sCamera has to exist first, and
 * test cameras are locals that go before the fixture does. Pose fields are plain values; matrices
 * and frustum planes follow them only after updateMatrices. Input travels through shared state:
 * mouse, lock bits and camera type sit on sCamera, the pause on sTask and the render size on
 * sGraphics, so a test sets these before it updates a camera.
 */
#include "graphics/tCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/tMoveCamera.h"
#include "platform/KeyState.h"
#include "system/sTask.h"

namespace {

using Vx::Vec3;
using Vx::Vec4;

// Neighbouring floats near 500 are about 0.00003 apart, so this leaves roughly three rounding
// steps there. Derived positions of that size are compared with a coarser value.
constexpr float kEps = 1e-4f;

void expectVec(const Vec3& actual, const Vec3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

void expectRow(const Vec4& actual, const Vec4& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
    EXPECT_NEAR(actual.w, expected.w, eps);
}

// A camera at the origin looking along +z with a square viewport and a 90 degree view.
void lookForward(Vx::tCamera& camera) {
    camera.mPosition = {0, 0, 0};
    camera.mTarget = {0, 0, 100};
    camera.mFov = 90;
    Vx::cViewport viewport;
    viewport.mWidth = 720;
    viewport.mHeight = 720;
    camera.setViewport(viewport);
    // Must follow the pose and viewport, since the planes are derived here. At 90 degrees and a
    // square aspect the side planes lie at |x| = z and |y| = z, so the view is 100 wide to either
    // side at depth 100.
    camera.updateMatrices();
}

class CameraTest : public ::testing::Test {
protected:
    Vx::sCamera mCameras{1280, 720};
};

TEST_F(CameraTest, RegistryReplacesTakenIdsAndMovesTheCurrentCameraOnRemoval) {
    auto a = std::make_unique<Vx::tCamera>(1);
    auto b = std::make_unique<Vx::tCamera>(2);
    auto c = std::make_unique<Vx::tCamera>(3);
    // A second camera with id 2 replaces the first, which dies; the others keep their order.
    auto b2 = std::make_unique<Vx::tCamera>(2);
    EXPECT_EQ(b->getState(), Vx::Task::STATE_DYING);
    // The newcomer goes to the end of the list and does not take over the slot of the camera it
    // replaces.
    EXPECT_EQ(mCameras.getCameras(), (std::vector<Vx::tCamera*>{a.get(), c.get(), b2.get()}));
    b.reset();  // the replaced camera going leaves the registry alone
    EXPECT_EQ(mCameras.getCameras().size(), 3u);

    EXPECT_EQ(mCameras.findById(3), c.get());
    EXPECT_EQ(mCameras.findById(9), nullptr);
    // findCamera takes a mask with bit n for id n. Where two cameras match, as ids 1 and 3 do
    // below, the one registered first is returned. A mask of 0 means the current id.
    EXPECT_EQ(mCameras.findCamera(1u << 2), b2.get());
    EXPECT_EQ(mCameras.findCamera((1u << 3) | (1u << 1)), a.get());
    EXPECT_EQ(mCameras.findCamera(1u << 7), nullptr);
    EXPECT_EQ(mCameras.findCamera(0), nullptr);  // current id 0 is nobody's
    // The current id and the active camera are separate: this sets the id that mask 0 looks up,
    // while setActiveCamera further down sets the camera being drawn. Removal has to repair both.
    mCameras.setCurrent(3);
    EXPECT_EQ(mCameras.findCamera(0), c.get());
    EXPECT_EQ(mCameras.getCurrentTransform(), &c->getWorldMatrix());

    // Removing the current camera makes the first one left current and active.
    mCameras.setActiveCamera(c.get(), 0xFFFFFFFFu);
    c.reset();
    EXPECT_EQ(mCameras.getCurrent(), 1u);
    EXPECT_EQ(mCameras.getActiveCamera(), a.get());
    a.reset();
    // The first camera left takes over, so current goes 3, 1, 2 as they are removed. With none
    // left it falls back to id 0 and null pointers, so no pointer to a destroyed camera remains.
    EXPECT_EQ(mCameras.getCurrent(), 2u);
    EXPECT_EQ(mCameras.getActiveCamera(), b2.get());
    b2.reset();
    EXPECT_EQ(mCameras.getCurrent(), 0u);
    EXPECT_EQ(mCameras.getActiveCamera(), nullptr);
    EXPECT_EQ(mCameras.getCurrentTransform(), nullptr);
}

TEST_F(CameraTest, GameStartResetKillsEveryCameraAndStartsTheMainAndPausedOnes) {
    Vx::tCamera old0(0), old5(5);
    mCameras.setCurrent(5);
    mCameras.setActiveCamera(&old5, 0xFFFFFFFFu);

    // The objects are still alive here: killAll marks them as dying and empties the registry at
    // once, so new cameras can take ids 0 and 5 before the old ones are destroyed.
    mCameras.killAll();
    EXPECT_EQ(old0.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(old5.getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(mCameras.getCameras().empty());
    EXPECT_EQ(mCameras.getCurrent(), 0u);
    EXPECT_EQ(mCameras.getActiveCamera(), nullptr);

    Vx::tMoveCamera main(0);
    Vx::tMoveCamera paused(2);
    paused.setFlags(Vx::tCamera::FLAG_KEEP_UPDATING);
    paused.mPosition = {0, 0, -1000};
    paused.mTarget = {0, 0, 0};
    paused.mFov = 36;
    EXPECT_EQ(mCameras.getCameras(), (std::vector<Vx::tCamera*>{&main, &paused}));
    EXPECT_EQ(mCameras.findCamera(0), &main);
    // The flags are those of the camera with the current id, so they change with setCurrent and
    // not with the order of construction.
    EXPECT_EQ(mCameras.getCurrentFlags(), 0u);
    mCameras.setCurrent(2);
    EXPECT_EQ(mCameras.getCurrentFlags(), Vx::tCamera::FLAG_KEEP_UPDATING);
}

TEST_F(CameraTest, ProjectionRowsFollowFovAspectAndDepthRange) {
    // The focal scale c applies to y as it is, and x is divided by the aspect ratio: 40 degrees at
    // 1280 x 720 gives 2.7474774 / 1.7778 = 1.5455.
    struct Case {
        float fov, width, height, nearZ, farZ;
        float c;  // cot(fov / 2)
    };
    const Case cases[] = {
        {40, 1280, 720, 30, 20000, 2.7474774f},
        {90, 720, 720, 30, 20000, 1.0f},
        {60, 640, 480, 1, 100, 1.7320508f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fov);
        Vx::tCamera camera(0);
        Vx::cViewport viewport;
        viewport.mWidth = k.width;
        viewport.mHeight = k.height;
        camera.setViewport(viewport);
        camera.mFov = k.fov;
        camera.mNear = k.nearZ;
        camera.mFar = k.farZ;
        camera.updateMatrices();
        // Maps depth to 0 at near and 1 at far. For 30 and 20000, q is 1.0015023 and the offset in
        // row 3 is -30.045067, which is why that row gets a coarser tolerance.
        const float q = k.farZ / (k.farZ - k.nearZ);
        const Vx::Matrix& p = camera.getProjectionMatrix();
        expectRow(p.r0, {k.c / (k.width / k.height), 0, 0, 0});
        expectRow(p.r1, {0, k.c, 0, 0});
        expectRow(p.r2, {0, 0, q, 1});
        expectRow(p.r3, {0, 0, -q * k.nearZ, 0}, 1e-3f);
    }
    // The defaults: 40 degrees, near 30, far 20000, the render size.
    Vx::tCamera camera(0);
    // Nothing has called updateMatrices on this camera, so the constructor must already leave a
    // valid projection behind.
    EXPECT_FLOAT_EQ(camera.getViewport().mWidth, 1280.0f);
    EXPECT_NEAR(camera.getProjectionMatrix().r0.x, 2.7474774f / (1280.0f / 720.0f), kEps);
    EXPECT_NEAR(camera.getProjectionMatrix().r3.z, -30.045067f, 1e-3f);
}

TEST(calcCameraUp, StraightUpDownLevelAndTwisted) {
    // The tilted case looks along (0, h, h) with unit length. Its up is (0, h, -h), at a right
    // angle to it because h * h - h * h = 0.
    const float h = std::sqrt(0.5f);
    struct Case {
        Vec3 direction;
        float twist;
        Vec3 up;
    };
    // The level up leans on the world's y axis, which gives no answer when the direction runs
    // along it, so straight up and straight down have a fixed result. A positive twist turns up
    // from +y towards -x for a camera looking along +z.
    const Case cases[] = {
        {{0, 1, 0}, 0, {1, 0, 0}},    // straight up: up from the x side
        {{0, -1, 0}, 0, {1, 0, 0}},   // straight down
        {{0, 0, 1}, 0, {0, 1, 0}},    // level
        {{1, 0, 0}, 0, {0, 1, 0}},    // level along x
        {{0, h, h}, 0, {0, h, -h}},   // tilted up
        {{0, 0, 1}, 90, {-1, 0, 0}},  // rolled a quarter turn
        {{0, 0, 1}, 180, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z
                                        << " twist " << c.twist);
        expectVec(Vx::calcCameraUp(c.direction, c.twist), c.up);
    }
}

TEST_F(CameraTest, YawAndPitchOfTheViewDirection) {
    // Yaw is measured from +z towards +x and runs to 180 or -90 rather than 270. Pitch is positive
    // when looking up: the target (0, 100, 100) gives 45.
    struct Case {
        Vec3 target;
        float yaw, pitch;
    };
    const Case cases[] = {
        {{0, 0, 100}, 0, 0},    {{100, 0, 0}, 90, 0},   {{0, 0, -100}, 180, 0},
        {{-100, 0, 0}, -90, 0}, {{0, 100, 100}, 0, 45}, {{0, -100, 100}, 0, -45},
    };
    Vx::tCamera camera(0);
    camera.mPosition = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z);
        camera.mTarget = c.target;
        // Both getters work from position and target directly, so no updateMatrices is needed
        // between cases.
        EXPECT_NEAR(camera.getYaw(), c.yaw, 1e-3f);
        EXPECT_NEAR(camera.getPitch(), c.pitch, 1e-3f);
    }
    // Right is up x direction.
    camera.mTarget = {0, 0, 100};
    expectVec(camera.getRight(), {1, 0, 0});
}

TEST_F(CameraTest, SpheresAndBoxesAheadBehindAndBesideTheFrustum) {
    Vx::tCamera camera(0);
    lookForward(camera);
    const Vec4* planes = camera.getFrustumPlanes();
    // Every normal points inward: the middle of the view is inside all six.
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(planes[i].x * 0 + planes[i].y * 0 + planes[i].z * 100 + planes[i].w, 0.0f) << i;
    }

    struct Sphere {
        const char* name;
        Vec3 centre;
        float radius;
        bool culled;
    };
    // A sphere is culled once it lies wholly outside one plane. At (105, 0, 100) the centre is 5 /
    // sqrt(2) = 3.5 outside the right plane, less than its radius of 10, so it stays. At z = 25 it
    // is 5 short of the near plane at 30 and stays as well.
    const Sphere spheres[] = {
        {"ahead", {0, 0, 100}, 1, false},       {"behind", {0, 0, -100}, 1, true},
        {"beside", {300, 0, 100}, 10, true},    {"straddling the side", {105, 0, 100}, 10, false},
        {"above", {0, 300, 100}, 10, true},     {"before near", {0, 0, 10}, 1, true},
        {"across near", {0, 0, 25}, 10, false}, {"beyond far", {0, 0, 25000}, 1, true},
    };
    for (const Sphere& s : spheres) {
        EXPECT_EQ(camera.cullSphere(s.centre, s.radius), s.culled) << s.name;
    }

    struct Box {
        const char* name;
        Vec3 min, max;
        bool culled;
    };
    // One corner inside is enough to keep a box: across the side, the corner at x = 90, z = 110 is
    // within the view. The box around the eye must stay too, although much of it is behind the
    // camera.
    const Box boxes[] = {
        {"ahead", {-10, -10, 90}, {10, 10, 110}, false},
        {"beside", {200, -10, 90}, {220, 10, 110}, true},
        {"across the side", {90, -10, 90}, {120, 10, 110}, false},
        {"behind", {-10, -10, -110}, {10, 10, -90}, true},
        {"around the eye", {-50, -50, -50}, {50, 50, 50}, false},
    };
    for (const Box& b : boxes) {
        EXPECT_EQ(camera.cullBox(b.min, b.max), b.culled) << b.name;
    }

    // Top, bottom, left, right, near, far from the middle of the view at z = 100.
    float d[6];
    camera.getPlaneDistances(d, {0, 0, 100}, 10);
    // The third argument is subtracted from each distance. The point is 100 / sqrt(2) = 70.71 from
    // a side plane, so 60.71 remains; near gives 100 - 30 - 10 = 60 and far 20000 - 100 - 10 =
    // 19890.
    const float side = 100.0f / std::sqrt(2.0f) - 10.0f;
    const float expected[6] = {side, side, side, side, 60.0f, 19890.0f};
    // The far plane comes from points 20000 away: float precision is coarser there.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(d[i], expected[i], i == 5 ? 1.0f : 0.05f) << i;
    // The right plane is the one a point to the right leaves.
    camera.getPlaneDistances(d, {200, 0, 100}, 0);
    // (100 - 200) / sqrt(2) = -70.7 for the right plane and (100 + 200) / sqrt(2) = 212 for the
    // left one, which fixes their places in the array as 3 and 2.
    EXPECT_LT(d[3], 0.0f);
    EXPECT_GT(d[2], 0.0f);
}

TEST_F(CameraTest, SegmentsAgainstTheSidePlanes) {
    Vx::tCamera camera(0);
    lookForward(camera);
    const Vec4* planes = camera.getFrustumPlanes();
    struct Case {
        const char* name;
        Vec3 a, b;
        bool inside;
    };
    // Testing the ends alone is not enough. Crossing from left to right has both ends outside and
    // the middle inside, while the segment past a corner has its ends outside different planes and
    // still misses the view, so the segment has to be clipped. Near and far take no part, which is
    // why the one beyond far passes.
    const Case cases[] = {
        {"inside", {0, 0, 50}, {0, 0, 150}, true},
        {"beside", {300, 0, 50}, {300, 0, 150}, false},
        {"across from left to right", {-300, 0, 100}, {300, 0, 100}, true},
        {"behind the eye", {0, 0, -50}, {0, 0, -150}, false},
        {"from behind into the view", {0, 0, -100}, {0, 0, 100}, true},
        {"past a corner", {-300, 0, 50}, {0, 300, 50}, false},
        {"beyond far (not tested)", {0, 0, 30000}, {0, 0, 40000}, true},
        {"a point inside", {0, 0, 100}, {0, 0, 100}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vx::clipSegmentToSides(planes, c.a, c.b), c.inside) << c.name;
    }
}

// The side planes of the box 0 <= x, y <= 10.
const Vec4 kBoxPlanes[4] = {{1, 0, 0, 0}, {-1, 0, 0, 10}, {0, 1, 0, 0}, {0, -1, 0, 10}};

TEST(CameraSegmentTest, SegmentAgainstPlanes) {
    struct CASE_T {
        const char* name;
        Vec3 a, b;
        bool inside;
    };
    // A point is inside a plane when x * px + y * py + z * pz + w is at least 0, so the edge
    // itself counts. Short of the corner runs along x + y = -0.5, which never enters the box; past
    // the corner enters at x = 0 with y about 6.9.
    const CASE_T cases[] = {
        {"inside", {1, 1, 0}, {9, 9, 0}, true},
        {"crossing", {-5, 5, 0}, {15, 5, 0}, true},
        {"one end in", {5, 5, 0}, {50, 50, 0}, true},
        {"beside", {-5, -5, 0}, {-1, 20, 0}, false},
        {"past the corner", {-1, 8, 0}, {8, -1.5f, 0}, true},
        {"short of the corner", {-1, 0.5f, 0}, {0.5f, -1, 0}, false},
        {"on the edge", {0, -5, 0}, {0, 15, 0}, true},
    };
    for (const CASE_T& c : cases) {
        EXPECT_EQ(Vx::tCamera::segmentInFrustum(c.a, c.b, kBoxPlanes, 4), c.inside) << c.name;
        // Swapping the ends must not change the answer, which catches clipping that treats entry
        // and exit differently.
        EXPECT_EQ(Vx::tCamera::segmentInFrustum(c.b, c.a, kBoxPlanes, 4), c.inside) << c.name << " reversed";
    }
    // Only the first count planes are tested: the x planes alone let a segment above the box in.
    EXPECT_FALSE(Vx::tCamera::segmentInFrustum({5, 20, 0}, {6, 30, 0}, kBoxPlanes, 4));
    EXPECT_TRUE(Vx::tCamera::segmentInFrustum({5, 20, 0}, {6, 30, 0}, kBoxPlanes, 2));
}

TEST_F(CameraTest, BillboardTurnsTheNodeTowardsTheActiveCamera) {
    Vx::tCamera camera(0);
    camera.mPosition = {0, 0, 0};
    camera.mTarget = {0, 0, 100};
    // calcBillboardMatrix gets no camera and takes the eye from the active one, so this has to
    // come first. The eye is at the origin, which makes the node's position the offset to face
    // along.
    mCameras.setActiveCamera(&camera, 0xFFFFFFFFu);

    Vx::Matrix node;
    node.r3 = {100, 50, 0, 1};
    Vx::Matrix parent;
    parent.r3 = {0, 0, 0, 1};
    Vx::Matrix out;

    // Mode 0: the world matrix as it is.
    Vx::Matrix rotated = Vx::Matrix::fromAxisAngle({0, 1, 0}, 0.5f);
    rotated.r3 = {100, 50, 0, 1};
    Vx::calcBillboardMatrix(&out, parent, rotated, 0);
    EXPECT_EQ(out, rotated);

    // Mode 1 faces the camera along the whole offset.
    Vx::calcBillboardMatrix(&out, parent, node, 1);
    // (100, 50, 0) has length 111.8, so row 2 is about (0.894, 0.447, 0). Row 0 is up x forward,
    // which points to -z here.
    const Vec3 f = Vec3::normalize({100, 50, 0});
    expectRow(out.r2, {f.x, f.y, f.z, 0});
    expectRow(out.r0, {0, 0, -1, 0});
    expectRow(out.r3, {100, 50, 0, 1});

    // Mode 2 ignores the height and keeps the world's up.
    Vx::calcBillboardMatrix(&out, parent, node, 2);
    expectRow(out.r0, {0, 0, -1, 0});
    expectRow(out.r1, {0, 1, 0, 0});
    expectRow(out.r2, {1, 0, 0, 0});
    expectRow(out.r3, {100, 50, 0, 1});

    // A scaled node keeps its scale (rows and columns agree for a uniform scale).
    Vx::Matrix scaled = node;
    scaled.r0 = {2, 0, 0, 0};
    scaled.r1 = {0, 2, 0, 0};
    scaled.r2 = {0, 0, 2, 0};
    Vx::calcBillboardMatrix(&out, parent, scaled, 2);
    expectRow(out.r0, {0, 0, -2, 0});
    expectRow(out.r2, {2, 0, 0, 0});
    expectRow(out.r3, {100, 50, 0, 1});

    // The camera on the node: the identity, translation included.
    Vx::Matrix atEye;
    // The offset is zero, so there is no direction to turn to and normalising it would give no
    // usable axis.
    Vx::calcBillboardMatrix(&out, parent, atEye, 1);
    EXPECT_EQ(out, Vx::Matrix::identity);
}

class CameraFrameTest : public CameraTest {
protected:
    // Cameras learn of the pause through the task system, so these tests need one alive. It is
    // declared after the registry and destroyed before it.
    Vx::sTask mTask{1};
};

TEST_F(CameraFrameTest, PauseFreezesCamerasUnlessTheirFlagsSayOtherwise) {
    // Sets up a linear easing that moves x from 0 to 100 in 10 frames, so any x above 0 shows that
    // the easing ran. The explicit up differs from the world's up to show whether an update has
    // replaced it.
    auto setUp = [](Vx::tMoveCamera& camera, bool explicitUp) {
        camera.mPosition = {0, 0, -500};
        camera.mTarget = {0, 0, 0};
        camera.mPositionEasing.play(Vx::iEasing::Normal, 10, Vx::iEasing::Linear, 0, {0, 0, -500},
                                    {100, 0, -500}, true);
        if (explicitUp) camera.setUp({1, 0, 0});
    };
    // With the pause on and a drag waiting, the flags alone decide whether a camera stays, is
    // moved by the mouse or follows its easings.
    mTask.setPause(true);
    mCameras.setMouseState(Vx::sCamera::BUTTON_LEFT, {}, {50, 0});

    // No flags: pose and up stay.
    Vx::tMoveCamera still(0);
    setUp(still, true);
    still.updateA();
    expectVec(still.mPosition, {0, 0, -500});
    expectVec(still.getUp(), {1, 0, 0});
    EXPECT_EQ(still.getFlags() & Vx::tCamera::FLAG_FREE_MOVED, 0);

    // 0x02: the free camera while paused (the left drag pans).
    Vx::tMoveCamera free(1);
    setUp(free, false);
    free.setFlags(Vx::tCamera::FLAG_FREE_PAUSED);
    mCameras.setMouseState(Vx::sCamera::BUTTON_LEFT, {}, {50, 0});
    free.updateA();
    EXPECT_NE(free.getFlags() & Vx::tCamera::FLAG_FREE_MOVED, 0);
    // A drag of 50 pixels to the right pans the camera to the left, while the easing would move it
    // to the right. The sign therefore tells which of the two acted.
    EXPECT_LT(free.mPosition.x, 0.0f);

    // 0x04: keeps moving along its easings, and the explicit up goes.
    Vx::tMoveCamera moving(2);
    setUp(moving, true);
    moving.setFlags(Vx::tCamera::FLAG_KEEP_UPDATING);
    moving.updateA();
    moving.updateA();
    EXPECT_GT(moving.mPosition.x, 0.0f);
    expectVec(moving.getUp(), {0, 1, 0});

    // Not paused, a camera without flags moves.
    mTask.setPause(false);
    still.updateA();
    still.updateA();
    // The pause held the easing back without dropping it: once the pause ends, the same camera
    // starts to move.
    EXPECT_GT(still.mPosition.x, 0.0f);
}

// A script can hand the viewport any float; a side that is not a usable size makes no target.
TEST(CameraViewport, UnusableSidesMakeNoTarget) {
    Vx::sGraphics graphics(1280, 720);
    Vx::sCamera cameras(1280, 720);
    const float kInf = std::numeric_limits<float>::infinity();
    // Both signs of NaN, negative, zero, infinite and beyond 32 bits (5e9 is above 4294967295).
    // Converting such a float to an integer is undefined in C++, and NaN fails every ordered
    // comparison, so the range test has to come before the conversion and let NaN fall out.
    const float sides[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                           -5.0f, 0.0f, kInf, -kInf, 5e9f, std::numeric_limits<float>::max()};
    for (const float side : sides) {
        SCOPED_TRACE(side);
        Vx::tCamera wide(1);
        wide.setViewport(Vec4{0, 0, side, 100}, Vx::tCamera::TARGET_VIEWPORT, 0);
        // The packed size holds the width in the low 16 bits and the height in the high 16. An
        // unusable side counts as 0 and leaves the other as it is, and one zero side is enough to
        // make no target.
        EXPECT_EQ(wide.getTargetSize(), 100u << 16);
        EXPECT_EQ(wide.getTarget(), nullptr);
        Vx::tCamera tall(2);
        tall.setViewport(Vec4{0, 0, 100, side}, Vx::tCamera::TARGET_VIEWPORT, 0);
        EXPECT_EQ(tall.getTargetSize(), 100u);
        EXPECT_EQ(tall.getTarget(), nullptr);
    }
    // Within the 32-bit range a side keeps its low 16 bits, as before.
    Vx::tCamera big(3);
    big.setViewport(Vec4{0, 0, 65536.0f + 20.0f, 0}, Vx::tCamera::TARGET_VIEWPORT, 0);
    // 65556 is 0x10014, whose low 16 bits are 20. The height of 0 leaves the high half empty.
    EXPECT_EQ(big.getTargetSize(), 20u);
}

TEST(CameraViewport, ResolutionChangeScalesTheViewportAndTheOwnTarget) {
    Vx::sGraphics graphics(1280, 720);
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera whole(0);
    Vx::tCamera part(1);
    // Reference pixels at render scale 1: the right half with its own target.
    part.setViewport(Vec4{640, 100, 640, 333}, Vx::tCamera::TARGET_VIEWPORT, 0);
    ASSERT_NE(part.getTarget(), nullptr);
    ASSERT_NE(part.getCompositeQuad(), nullptr);
    EXPECT_EQ(part.getTargetSize(), 640u | 333u << 16);
    Vx::tCamera fixed(2);
    // The last argument is a packed size of 256 x 128. It sets the target independently of the
    // viewport, so a change of resolution must not touch it.
    fixed.setViewport(Vec4{0, 0, 320, 180}, Vx::tCamera::TARGET_FIXED, 256u | 128u << 16);
    ASSERT_NE(fixed.getTarget(), nullptr);

    // 720 -> 1080: everything times 1.5, rounded per component.
    graphics.mScreen.mRenderWidth = 1920;
    graphics.mScreen.mRenderHeight = 1080;
    cameras.fitViewports();
    EXPECT_FLOAT_EQ(whole.getViewport().mWidth, 1920.0f);
    EXPECT_FLOAT_EQ(whole.getViewport().mHeight, 1080.0f);
    EXPECT_FLOAT_EQ(part.getViewport().mX, 960.0f);
    EXPECT_FLOAT_EQ(part.getViewport().mY, 150.0f);
    EXPECT_FLOAT_EQ(part.getViewport().mHeight, 500.0f);  // 499.5 rounds up
    EXPECT_EQ(part.getTarget()->getRenderTargetData()->getWidth(), 960);
    EXPECT_EQ(part.getTarget()->getRenderTargetData()->getHeight(), 500);
    // The depth target has to be resized along with the colour target, as the two are used
    // together and must agree in size.
    EXPECT_EQ(part.getTarget()->getDepthTarget()->getDepthTargetData()->getHeight(), 500);
    EXPECT_EQ(fixed.getTarget()->getRenderTargetData()->getWidth(), 256);  // a fixed size stays
    EXPECT_NEAR(part.getRenderScale(), 1.5f, 1e-6f);

    // The same height again changes nothing.
    cameras.fitViewports();
    // Scaling must work from the change in height and not repeat on each call: a second factor of
    // 1.5 would turn 500 into 750.
    EXPECT_FLOAT_EQ(part.getViewport().mHeight, 500.0f);

    // A viewport that rounds to nothing releases the viewport-sized target.
    Vx::tCamera tiny(3);
    tiny.setViewport(Vec4{0, 0, 1, 1}, Vx::tCamera::TARGET_VIEWPORT, 0);
    ASSERT_NE(tiny.getTarget(), nullptr);
    graphics.mScreen.mRenderHeight = 200;
    // At a height of 200 the scale is 200 / 720 = 0.28, so a viewport of one reference pixel
    // rounds to 0 and both target and quad go. The part camera shrinks but keeps usable sides.
    cameras.fitViewports();
    EXPECT_EQ(tiny.getTarget(), nullptr);
    EXPECT_EQ(tiny.getCompositeQuad(), nullptr);
    EXPECT_NE(part.getTarget(), nullptr);
}

TEST_F(CameraTest, ScreenMatricesFollowTheRenderSizeAndTheOwnTarget) {
    Vx::tCamera camera(0);
    // Without an active camera the world matrix falls back to the identity, while the screen
    // matrix still covers the render size.
    EXPECT_EQ(mCameras.getCurrentMatrix(false), Vx::Matrix::identity);
    const Vx::Matrix screen = mCameras.getCurrentMatrix(true);
    EXPECT_EQ(screen, Vx::makeOrthoMatrix(0, 1280, 720, 0, 0, 1));
    mCameras.setActiveCamera(&camera, 0xFFFFFFFFu);
    EXPECT_EQ(mCameras.getCurrentMatrix(false), camera.getViewProjectionMatrix());
    EXPECT_EQ(mCameras.getCurrentMatrix(false),
              Vx::Matrix::multiply(camera.getViewMatrix(), camera.getProjectionMatrix()));
    // The camera is already active, so this also checks that a new own target is picked up without
    // activating the camera again.
    camera.setViewport(Vec4{0, 0, 320, 200}, Vx::tCamera::TARGET_FIXED, 320u | 200u << 16);
    EXPECT_EQ(mCameras.getCurrentMatrix(true), Vx::makeOrthoMatrix(0, 320, 200, 0, 0, 1));
}

TEST_F(CameraTest, ShakeKeepsTheLargerAmplitudeAndSwingsAtThreeFrequencies) {
    Vx::tCamera camera(0);
    lookForward(camera);
    camera.startShake(60, {2, 0, 0}, 2.0f);
    EXPECT_TRUE(camera.isShaking());
    // A smaller sum is ignored; an equal one restarts with the new amplitude.
    camera.startShake(60, {1, 0, 0}, 2.0f);
    expectVec(camera.getShakeEasing().mStart, {2, 0, 0});
    camera.startShake(30, {0, 1, 1}, 2.0f);
    expectVec(camera.getShakeEasing().mStart, {0, 1, 1});
    EXPECT_FLOAT_EQ(camera.getShakeEasing().mDuration, 30.0f);

    // Each axis swings along its own direction at its own frequency, times the scale.
    struct Axis {
        Vec3 amplitude;
        Vec3 direction;
        float frequency;
        float scale;
    };
    const Axis axes[] = {
        {{3, 0, 0}, {1, 0, 0}, 1.3439035f, 1.0f},  // right
        {{0, 3, 0}, {0, 1, 0}, 1.2042772f, 1.0f},  // up
        {{0, 0, 3}, {0, 0, 1}, 1.2740903f, 1.0f},  // forward
        {{0, 0, 3}, {0, 0, 1}, 1.2740903f, 0.5f},
    };
    for (const Axis& a : axes) {
        SCOPED_TRACE(a.frequency);
        // Stopping first clears the previous axis's shake, so the new one is accepted whatever
        // strength was left, and its phase begins at 0 to match t below.
        camera.stopShake();
        camera.getShakeScale().setValue(a.scale);
        camera.startShake(60, a.amplitude, 2.0f);
        // A second easing with the same settings serves as the expected decay. Only one component
        // is non-zero per case, so the sum of the three is that axis's current amplitude.
        Vx::cEasing<Vec3> reference;
        reference.play(Vx::iEasing::Normal, 60, Vx::iEasing::Sub, 2.0f, a.amplitude, {}, true);
        for (int t = 0; t < 8; ++t) {
            camera.updateShake();
            const Vec3& r = reference.mCurrent;
            const float s = std::sin(a.frequency * static_cast<float>(t)) * a.scale * (r.x + r.y + r.z);
            expectVec(camera.getShakeOffset(), a.direction * s);
            // Advanced after the comparison, because updateShake uses the current amplitude before
            // it moves its own easing on. At t = 0 the sine is 0, so the first offset is zero.
            reference.update(1.0f);
        }
    }
    // Amplitude 0 is a weaker call while a shake runs: ignored, the shake goes to its end,
    // frame for frame with one that was left alone.
    auto framesShaking = [](Vx::tCamera& c, bool zeroCall) {
        c.stopShake();
        c.startShake(10, {2, 0, 0}, 2.0f);
        c.updateShake();
        if (zeroCall) {
            c.startShake(60, {0, 0, 0}, 2.0f);
            EXPECT_TRUE(c.isShaking());
        }
        int frames = 1;
        while (c.isShaking() && frames < 100) {
            c.updateShake();
            ++frames;
        }
        return frames;
    };
    // An untouched camera gives the reference count, so the comparison does not depend on the
    // exact length of the easing.
    Vx::tCamera alone(1);
    lookForward(alone);
    const int full = framesShaking(alone, false);
    EXPECT_GE(full, 10);
    EXPECT_EQ(framesShaking(camera, true), full);
    // One more update after the end must leave a zero offset, or the view would stay displaced.
    camera.updateShake();
    expectVec(camera.getShakeOffset(), {0, 0, 0});
    // Once its amplitude has run out (or with nothing running) amplitude 0 stops it.
    camera.startShake(60, {0, 0, 0}, 2.0f);
    EXPECT_FALSE(camera.isShaking());
}

TEST_F(CameraTest, ShakeOffsetMovesTheView) {
    Vx::tCamera camera(0);
    lookForward(camera);
    const Vx::Matrix still = camera.getViewMatrix();
    camera.startShake(60, {5, 0, 0}, 2.0f);
    // Two updates are needed: the first frame uses sin(0), which gives no offset to measure.
    camera.updateShake();
    camera.updateShake();
    camera.updateMatrices();
    // The eye moved along the right axis by the offset.
    EXPECT_NEAR(camera.getViewMatrix().r3.x - still.r3.x, -camera.getShakeOffset().x, 1e-3f);
    EXPECT_NE(camera.getShakeOffset().x, 0.0f);
}

// Alt (virtual key 18) is polled through the key-state function; the test feeds it.
class FreeCameraTest : public CameraTest {
protected:
    void SetUp() override {
        // The feed captures this fixture, so TearDown has to replace it with an empty function
        // before the fixture is destroyed; otherwise a later key poll would call into a dead
        // object.
        platform::setAsyncKeyStateFeed([this](platform::KeyKind kind, uint32_t code) {
            return mbAlt && kind == platform::KeyKind::VirtualKey && code == 18;
        });
    }
    void TearDown() override { platform::setAsyncKeyStateFeed({}); }

    bool mbAlt = false;
};

TEST_F(FreeCameraTest, ButtonsMotionWheelAndLocksPerType) {
    using C = Vx::sCamera;
    constexpr uint32_t L = C::BUTTON_LEFT, R = C::BUTTON_RIGHT, M = C::BUTTON_MIDDLE;
    constexpr uint32_t FWD = C::BUTTON_WHEEL_FORWARD, BACK = C::BUTTON_WHEEL_BACK;
    // At distance 500 a 40-degree view is 363.97 high, and 0.002 of that is 0.728 per pixel. A
    // drag of 10 pixels therefore pans by 7.28, against the direction of the drag.
    const float k = 500.0f * 2.0f * std::tan(20.0f * 0.017453292f) * 0.002f;  // pan scale at 500
    // Picks which value a case compares, since one input changes only part of the pose.
    enum Check { POSITION, TWIST, FOV, YAW };
    // Types 1 and 2 read the buttons differently from type 0, and type 1 reacts only with Alt
    // held. The moved flag records that the free camera handled input, not that the pose changed,
    // so it is set even where a single lock held the camera still; with all locks on it stays
    // clear.
    struct Case {
        const char* name;
        uint8_t type;
        bool alt;
        uint32_t buttons;
        Vx::Vec2 motion;
        uint8_t lock;
        uint16_t cameraFlags;
        float twist, fov;  // before
        Check check;
        Vec3 expected;  // position, or (value, 0, 0)
        bool moved;     // flag 0x10 afterwards
    };
    const Vec3 start{0, 0, -500};
    // At distance 500 a dolly of 10 pixels moves 25, or 0.5 percent of the distance per pixel, and
    // a wheel step in types 1 and 2 moves 75, or 15 percent. Orbiting turns 0.3 degrees per pixel.
    // A twist that leaves 0 to 360 jumps to the other end: 2 - 5 becomes 360, not 357. For type 0
    // the wheel changes the field of view by 5 above 10 and by 1 at 10 or below, held within 1 to
    // 179, so 178 goes to 179.
    const Case cases[] = {
        {"0 left double click resets",
         0,
         false,
         C::BUTTON_LEFT_DOUBLE,
         {},
         0,
         0,
         0,
         40,
         POSITION,
         {0, 200, -500},
         true},
        {"0 left+right dollies", 0, false, L | R, {0, 10}, 0, 0, 0, 40, POSITION, {0, 0, -525}, true},
        // Without the dolly the drag falls through to pan and orbit, locked here as well.
        {"0 left+right locked",
         0,
         false,
         L | R,
         {0, 10},
         C::LOCK_DOLLY | C::LOCK_PAN | C::LOCK_ORBIT,
         0,
         0,
         40,
         POSITION,
         start,
         true},
        {"0 left+right falls through to pan",
         0,
         false,
         L | R,
         {10, 0},
         C::LOCK_DOLLY | C::LOCK_ORBIT,
         0,
         0,
         40,
         POSITION,
         {-10 * k, 0, -500},
         true},
        {"0 left pans", 0, false, L, {10, 0}, 0, 0, 0, 40, POSITION, {-10 * k, 0, -500}, true},
        {"0 left pan locked", 0, false, L, {10, 0}, C::LOCK_PAN, 0, 0, 40, POSITION, start, true},
        {"0 left pan off by flag",
         0,
         false,
         L,
         {10, 0},
         0,
         Vx::tCamera::FLAG_NO_LEFT_PAN,
         0,
         40,
         POSITION,
         start,
         true},
        {"0 right orbits", 0, false, R, {100, 0}, 0, 0, 0, 40, YAW, {30, 0, 0}, true},
        {"0 right orbit locked", 0, false, R, {100, 0}, C::LOCK_ORBIT, 0, 0, 40, POSITION, start, true},
        {"0 twist below 0", 0, false, M, {-5, 0}, 0, 0, 2, 40, TWIST, {360, 0, 0}, true},
        {"0 twist above 360", 0, false, M, {5, 0}, 0, 0, 358, 40, TWIST, {0, 0, 0}, true},
        {"0 twist plain", 0, false, M, {5, 0}, 0, 0, 100, 40, TWIST, {105, 0, 0}, true},
        {"0 twist locked", 0, false, M, {5, 0}, C::LOCK_TWIST, 0, 100, 40, TWIST, {100, 0, 0}, true},
        {"0 wheel forward above 10", 0, false, FWD, {}, 0, 0, 0, 40, FOV, {35, 0, 0}, true},
        {"0 wheel forward at 11", 0, false, FWD, {}, 0, 0, 0, 11, FOV, {6, 0, 0}, true},
        {"0 wheel forward at 10", 0, false, FWD, {}, 0, 0, 0, 10, FOV, {9, 0, 0}, true},
        {"0 wheel back at 10", 0, false, BACK, {}, 0, 0, 0, 10, FOV, {11, 0, 0}, true},
        {"0 wheel forward at 1", 0, false, FWD, {}, 0, 0, 0, 1, FOV, {1, 0, 0}, true},
        {"0 wheel back at 178", 0, false, BACK, {}, 0, 0, 0, 178, FOV, {179, 0, 0}, true},
        {"0 wheel locked", 0, false, FWD, {}, C::LOCK_WHEEL, 0, 0, 40, FOV, {40, 0, 0}, true},
        {"0 all locked", 0, false, L | R, {0, 10}, C::LOCK_ALL, 0, 0, 40, POSITION, start, false},
        {"1 without Alt", 1, false, R, {0, 10}, 0, 0, 0, 40, POSITION, start, false},
        {"1 right dollies", 1, true, R, {0, 10}, 0, 0, 0, 40, POSITION, {0, 0, -525}, true},
        {"1 left+right dollies", 1, true, L | R, {0, 10}, 0, 0, 0, 40, POSITION, {0, 0, -525}, true},
        {"1 dolly locked with pan", 1, true, R, {0, 10}, C::LOCK_PAN, 0, 0, 40, POSITION, start, true},
        {"1 middle pans", 1, true, M, {10, 0}, 0, 0, 0, 40, POSITION, {-10 * k, 0, -500}, true},
        {"1 left orbits", 1, true, L, {100, 0}, 0, 0, 0, 40, YAW, {30, 0, 0}, true},
        {"1 left orbits a little", 1, true, L, {10, 0}, 0, 0, 0, 40, YAW, {3, 0, 0}, true},
        {"1 left without Alt", 1, false, L, {10, 0}, 0, 0, 0, 40, POSITION, start, false},
        {"1 wheel forward", 1, true, FWD, {}, 0, 0, 0, 40, POSITION, {0, 0, -425}, true},
        {"1 wheel back", 1, true, BACK, {}, 0, 0, 0, 40, POSITION, {0, 0, -575}, true},
        {"2 right dollies the other way", 2, false, R, {0, 10}, 0, 0, 0, 40, POSITION, {0, 0, -475}, true},
        {"2 wheel forward", 2, false, FWD, {}, 0, 0, 0, 40, POSITION, {0, 0, -425}, true},
        {"2 left orbit locked", 2, false, L, {100, 0}, C::LOCK_ORBIT, 0, 0, 40, POSITION, start, true},
        {"1 all locked", 1, true, R, {0, 10}, C::LOCK_ALL, 0, 0, 40, POSITION, start, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new camera per case, so neither the pose nor the moved flag carries over. The registry
        // is shared and keeps its type, lock bits and mouse state, which is why the lines below
        // set all three each time.
        Vx::tCamera camera(0);
        camera.mPosition = start;
        camera.mTarget = {0, 0, 0};
        camera.mTwist = c.twist;
        camera.mFov = c.fov;
        camera.setFlags(c.cameraFlags);
        mCameras.mFreeCameraType = c.type;
        mCameras.mLockBits = c.lock;
        mCameras.setMouseState(c.buttons, {}, c.motion);
        // The key is polled during the update, so this has to be set before updateFreeCamera.
        mbAlt = c.alt;
        camera.updateFreeCamera();
        switch (c.check) {
            case POSITION:
                expectVec(camera.mPosition, c.expected, 1e-3f);
                break;
            case TWIST:
                EXPECT_FLOAT_EQ(camera.mTwist, c.expected.x);
                break;
            case FOV:
                EXPECT_FLOAT_EQ(camera.mFov, c.expected.x);
                break;
            case YAW:
                EXPECT_NEAR(camera.getYaw(), c.expected.x, 1e-3f);
                // Orbiting moves the eye on a sphere around the target, so the distance has to
                // stay at 500 while the yaw changes.
                EXPECT_NEAR(Vec3::distance(camera.mPosition, camera.mTarget), 500.0f, 1e-2f);
                break;
        }
        EXPECT_EQ((camera.getFlags() & Vx::tCamera::FLAG_FREE_MOVED) != 0, c.moved);
    }
    // The lock bits last one frame.
    mCameras.mLockBits = C::LOCK_ALL;
    // The bits are cleared by the registry's update, so whoever wants to lock the free camera has
    // to set them again for the next frame.
    mCameras.update();
    EXPECT_EQ(mCameras.mLockBits, 0);
}

TEST_F(FreeCameraTest, PitchOrbitAndDollyLimits) {
    Vx::tCamera camera(0);
    camera.mPosition = {0, 0, -500};
    camera.mTarget = {0, 0, 0};
    camera.orbit(0, 30);
    // The absolute value leaves the sign open: the test fixes how far the eye turns, not which
    // way.
    EXPECT_NEAR(std::fabs(camera.getPitch()), 30.0f, 1e-3f);
    EXPECT_NEAR(Vec3::distance(camera.mPosition, camera.mTarget), 500.0f, 1e-2f);

    // The new distance is 500 * (1 + 0.005 * amount), so 100 gives 750 and -100 gives 250. Mode 0
    // stops at the limit, mode 1 jumps to the opposite one and mode 2 has no limits.
    struct Case {
        uint8_t mode;
        float amount;
        float distance;  // afterwards
        float stored;    // the range's current distance
    };
    const Case cases[] = {
        {0, 100, 600, 600},       // 750 clamped
        {0, -100, 400, 400},      // 250 clamped
        {1, 100, 400, 400},       // 750 wraps to the minimum
        {1, -100, 600, 600},      // 250 wraps to the maximum
        {2, 100, 750, -1},        // unlimited, not stored
        {0, 0.000001f, 500, -1},  // too small to move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.amount);
        camera.mPosition = {0, 0, -500};
        camera.mDistance.mMin = 400;
        camera.mDistance.mMax = 600;
        camera.mDistance.mMode = c.mode;
        // -1 marks that nothing was stored. In the last case 500 lies within the limits and mode 0
        // would record it, so a remaining -1 shows that the tiny amount was turned away before the
        // range was used.
        camera.mDistance.mNow = -1;
        camera.dolly(c.amount);
        EXPECT_NEAR(camera.mPosition.z, -c.distance, 1e-2f);
        EXPECT_FLOAT_EQ(camera.mDistance.mNow, c.stored);
    }
}

// The frame's rectangles, copied out before the frame's copies go.
std::vector<Vx::cPrim2Rect> takeRects(Vx::sPrim& prim) {
    std::vector<Vx::cPrim2Rect> rects;
    // The queue holds base pointers to mixed primitives, and the cast picks out the rectangles.
    // They are copied by value because the queued ones do not outlive endFrame.
    for (const auto& queued : prim.getQueued()) {
        if (const auto* rect = dynamic_cast<const Vx::cPrim2Rect*>(queued.mpPrim)) rects.push_back(*rect);
    }
    // Emptying the queue here also means that the next call returns the rectangles of its own
    // frame alone.
    prim.endFrame();
    return rects;
}

TEST_F(CameraTest, DrawShowsThePivotWhileDraggingAndTheDebugPanel) {
    // Drawing queues into these two, so both have to exist before draw is called.
    Vx::sPrim prim;
    Vx::sPrint print;
    Vx::tMoveCamera camera(0);
    // The flag alone draws nothing: the pivot needs a held button as well, which the counts of 0
    // and 1 below tell apart.
    camera.addFlags(Vx::tCamera::FLAG_FREE_MOVED);
    mCameras.setMouseState(0, {}, {});
    camera.draw();
    EXPECT_EQ(prim.getPrimCount(), 0u);
    mCameras.setMouseState(Vx::sCamera::BUTTON_RIGHT, {}, {});
    camera.draw();
    EXPECT_EQ(prim.getPrimCount(), 1u);
    // The switch sits on the registry and so applies to each camera, as the second camera's panel
    // shows further down.
    mCameras.mbDebugPanel = 1;
    camera.draw();
    const std::vector<Vx::cPrim2Rect> rects = takeRects(prim);
    // The pivot has been queued twice by now but is not a rectangle, so the panel's background is
    // the one found.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].mX, 1280.0f - 336.0f - 4.0f);
    EXPECT_FLOAT_EQ(rects[0].mY, 12.0f);
    EXPECT_EQ(rects[0].mColor.value, 0x800000A0u);
    std::string text;
    // Joined into one string, so a search also finds text that was printed in several pieces.
    for (const auto& line : print.getCommands()) text += line.mText;
    print.endFrame();
    EXPECT_NE(text.find("[tCamera] Move \n"), std::string::npos) << text;
    EXPECT_NE(text.find("Position:    0.0,  200.0, -500.0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Twist :     0  Fov: 40(Maya:"), std::string::npos) << text;
    EXPECT_NE(text.find("Near  :  30.0  Far: 20000.0\n"), std::string::npos) << text;
    // The default eye (0, 200, -500) is sqrt(40000 + 250000) = 538.5 from the origin, printed as
    // 539.
    EXPECT_NE(text.find("Length:539\n"), std::string::npos) << text;
    // A second camera's panel sits 136 lower; the free flag shows.
    Vx::tCamera plain(1);
    plain.setFlags(Vx::tCamera::FLAG_FREE);
    plain.draw();
    // 12 + 136 = 148, so the panels of two cameras do not cover each other.
    EXPECT_FLOAT_EQ(takeRects(prim).at(0).mY, 148.0f);
    text.clear();
    for (const auto& line : print.getCommands()) text += line.mText;
    EXPECT_NE(text.find("[tCamera] FREE \n"), std::string::npos) << text;
}

}  // namespace
