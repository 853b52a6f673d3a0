/*
 * Builds plane, sphere and point stage objects from strings of JSON members and checks their
 * collision meshes, ray hits, culling, occlusion, opacity and event volumes. Each test asks the
 * fixture for an object, calls it directly and compares the answer with geometry worked out by
 * hand or from the object's own matrix and corners. The fixture's timer, camera and log are shared
 * state: tests set the time or frame count before the call that reads it, add the camera before
 * occlusion or culling is asked for, and mark the log before the call whose messages count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/ObjectStageFixture.h"

#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgObjectPlane.h"
#include "stage/cBgObjectPoint.h"
#include "stage/cBgObjectSphere.h"
#include "system/JsonGetters.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Vx::Vec3;
using RayResult = Vx::cResourceCollisionGrid::RAY_RESULT_T;

// Searched for as a substring of the log, so a reworded warning fails the three warning cases
// while the others still pass.
constexpr const char* kInfWarning = "CollisionInf not compatible Left and Right";

class cBgObjectPlaneTest : public ObjectStageFixture {
protected:
    // The members are the inside of a JSON object without its braces, joined by commas; an empty
    // string gives a plane with default values.
    cBgObjectPlane& plane(const std::string& members) {
        return object<cBgObjectPlane>(iBgObject::KIND_PLANE, members);
    }
};

// The tolerance is wide because pushed corners lie about 100000 away, where neighbouring floats
// are already about 0.008 apart, and the rotation adds its own rounding.
void expectNear(const Vec3& actual, const Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.05f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.05f) << what;
    EXPECT_NEAR(actual.z, expected.z, 0.05f) << what;
}

// Which corners an endless side moves, and when the unsupported sides are only reported.
TEST_F(cBgObjectPlaneTest, EndlessSidesOfTheCollisionMesh) {
    struct Case {
        const char* mName;
        const char* mMembers;
        bool mMovesA;  // the pair on +x: c1, c2 (c0, c3 when x points down)
        // The opposite pair, pushed the other way along the X row.
        bool mMovesB;
        bool mWarns;
    };
    // The value is a set of bits: 2 is bit 1, 4 is bit 2, and 10 is bits 1 and 3 together, which
    // is why that row both pushes and warns. With value 1 the scroll limit attribute comes into
    // play, and the attribute without that bit moves nothing.
    const Case cases[] = {
        {"+x side", R"("mCollisionInf":"2")", true, false, false},
        {"-x side", R"("mCollisionInf":"4")", false, true, false},
        {"x points down: the pairs swap", R"("mCollisionInf":"2","mRot":"0,0,-90")", true, false, false},
        {"scroll limits left and right", R"("mCollisionInf":"1","Attribute":"ScrollLimitR")", true, true,
         false},
        {"scroll limit without bit 0", R"("Attribute":"ScrollLimitR")", false, false, false},
        {"bit 3 warns, bit 1 still pushes", R"("mCollisionInf":"10")", true, false, true},
        {"bit 4 alone warns, pushes nothing", R"("mCollisionInf":"16")", false, false, true},
        {"vertical limits through bit 0 warn",
         R"("mCollisionInf":"1","Attribute":"ScrollLimitU,ScrollLimitL")", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        cBgObjectPlane& p = plane(std::string(c.mMembers) + R"(,"mPos":"10,20,30")");
        // Matrix rows carry the object's scale, so the X row is normalised to make the push
        // exactly 100000 long.
        Vec3 n = Vec3::normalize(Vec3(p.mMatrix.r0.x, p.mMatrix.r0.y, p.mMatrix.r0.z));
        int a[2] = {1, 2}, b[2] = {0, 3};
        // A downward X row swaps the roles of the pairs. Rotated by -90 about Z the row is about
        // (0, -1, 0), so n becomes (0, 1, 0) and bit 1 now moves c0 and c3, the upper corners,
        // further up. The push still leads away from the plane's middle.
        if (n.y < 0.0f) {
            n = -n;
            a[0] = 0, a[1] = 3, b[0] = 1, b[1] = 2;
        }
        // Without this check a rotation of the other sign would skip the swap above and the case
        // would pass without having tested it.
        if (std::string(c.mName).find("down") != std::string::npos) {
            ASSERT_LT(p.mMatrix.r0.y, 0.0f);
        }
        mark();
        // One vertex is already in the list, so the mesh has to append its four and count its
        // indices from 1; a mesh that numbered from 0 would fail the index checks.
        std::vector<Vec3> vertices = {Vec3(7, 7, 7)};
        std::vector<uint32_t> triangles, edges;
        p.enumCollisionInternal(vertices, &triangles, &edges);
        ASSERT_EQ(vertices.size(), 5u);
        Vec3 expected[4] = {p.mPlaneCorners[0], p.mPlaneCorners[1], p.mPlaneCorners[2], p.mPlaneCorners[3]};
        for (int i : a) {
            if (c.mMovesA) expected[i] = expected[i] + n * 100000.0f;
        }
        for (int i : b) {
            if (c.mMovesB) expected[i] = expected[i] - n * 100000.0f;
        }
        for (int i = 0; i < 4; ++i) expectNear(vertices[1 + i], expected[i], "corner");
        // With the base of 1 these are (c0, c1, c3) and (c1, c2, c3). The edges follow the outline
        // and leave out the shared diagonal c1 to c3.
        EXPECT_EQ(triangles, (std::vector<uint32_t>{1, 2, 4, 2, 3, 4}));
        EXPECT_EQ(edges, (std::vector<uint32_t>{1, 2, 2, 3, 3, 4, 4, 1}));
        EXPECT_EQ(logSinceMark().find(kInfWarning) != std::string::npos, c.mWarns);
    }
    // Without rotation the +x pair really lies on +x.
    cBgObjectPlane& flat = plane(R"("mCollisionInf":"2")");
    std::vector<Vec3> vertices;
    // Both index lists may be null when just the vertices are wanted. The list starts empty here,
    // so corner i is vertex i.
    flat.enumCollisionInternal(vertices, nullptr, nullptr);
    expectNear(vertices[1], Vec3(100100, 0, 100), "c1");
    expectNear(vertices[2], Vec3(100100, 0, -100), "c2");
    expectNear(vertices[0], Vec3(-100, 0, 100), "c0 stays");
}

TEST_F(cBgObjectPlaneTest, PlaneRaysHitFromAboveOnly) {
    cBgObjectPlane& p = plane(R"("mPos":"0,50,0","mScale":"2,3,2")");
    // An unscaled plane reaches 100 to each side, so scale 2 gives 200. The Y extent stays 0 in
    // spite of the Y scale of 3.
    EXPECT_EQ(p.getHalfExtents(), Vec3(200, 0, 200));
    EXPECT_EQ(p.mBounds.mMin, Vec3(-200, 50, -200));
    EXPECT_EQ(p.mBounds.mMax, Vec3(200, 50, 200));
    const Vec3 down(0, -1, 0), up(0, 1, 0);

    float distance = 0.0f;
    EXPECT_TRUE(p.hitTest(Vec3(150, 150, -150), down, 0.0f, &distance));
    EXPECT_FLOAT_EQ(distance, 100.0f);
    EXPECT_FALSE(p.hitTest(Vec3(150, -50, -150), up, 0.0f, &distance)) << "from the underside";
    EXPECT_FALSE(p.hitTest(Vec3(250, 150, 0), down, 0.0f, &distance)) << "beside it";

    RayResult below;
    EXPECT_FALSE(p.castRay(Vec3(0, -50, 0), up, 1000.0f, below));
    RayResult result;
    ASSERT_TRUE(p.castRay(Vec3(-150, 150, 150), down, 1000.0f, result));
    EXPECT_FLOAT_EQ(result.mDistance, 100.0f);
    EXPECT_EQ(result.mPosition, Vec3(-150, 50, 150));
    EXPECT_EQ(result.mNormal, Vec3(0, 3, 0)) << "the Y row as it is, scale and all";
    EXPECT_EQ(result.mpObject, &p);
    // The hit at x -150, z 150 lies on c0's side of the diagonal from c1 to c3, so the first
    // triangle is the one reported.
    EXPECT_EQ(result.mVertices[0], p.mPlaneCorners[0]) << "triangle (c0, c1, c3)";
    EXPECT_EQ(result.mVertices[2], p.mPlaneCorners[3]);
    // A distance already held in the result acts as a limit: the plane is 100 away and the held
    // hit 50, so the cast is refused. One result can thus be passed from object to object and end
    // with the nearest hit.
    RayResult nearer;
    nearer.mDistance = 50.0f;
    EXPECT_FALSE(p.castRay(Vec3(-150, 150, 150), down, 1000.0f, nearer)) << "only a nearer hit replaces";

    // Forced off hides the plane from the plain cast, while the query flag for inactive objects
    // still finds it.
    p.setState(iBgObject::STATE_FORCED_OFF);
    RayResult off;
    EXPECT_FALSE(p.castRay(Vec3(-150, 150, 150), down, 1000.0f, off));
    EXPECT_TRUE(p.castRayQuery(Vec3(-150, 150, 150), down, 1000.0f, iBgObject::RAY_QUERY_INACTIVE, off));
}

TEST_F(cBgObjectPlaneTest, ZonePulseStaysInItsAlphaBands) {
    // Each low starts at the top of the alpha range and each high at the bottom, so the first
    // sample replaces them.
    int fillLow = 255, fillHigh = 0, lineLow = 255, lineHigh = 0;
    for (int frame = 0; frame < 400; ++frame) {
        mTimer->mTotalTime = static_cast<float>(frame) * 0.37f;
        const float s = cBgObjectPlane::zonePulse();
        fillLow = std::min<int>(fillLow, cBgObjectPlane::zoneFillAlpha(s));
        fillHigh = std::max<int>(fillHigh, cBgObjectPlane::zoneFillAlpha(s));
        lineLow = std::min<int>(lineLow, cBgObjectPlane::zoneOutlineAlpha(s));
        lineHigh = std::max<int>(lineHigh, cBgObjectPlane::zoneOutlineAlpha(s));
    }
    EXPECT_GE(fillLow, 16);
    EXPECT_LE(fillHigh, 80);
    EXPECT_GE(lineLow, 128);
    EXPECT_LE(lineHigh, 255);
    // A constant alpha of 40 would satisfy the band limits too; the spread rules that out.
    EXPECT_GT(fillHigh - fillLow, 50) << "it does pulse";

    // Zones and translucent materials go to the translucent layers.
    EXPECT_TRUE(plane("").isOpaque());
    EXPECT_FALSE(plane(R"("Attribute":"BgMat")").isOpaque());
    EXPECT_FALSE(plane(R"("Attribute":"Occluder")").isOpaque());
    // Having a material is not what decides: blend 2 makes the plane translucent, blend 1 leaves
    // it opaque.
    EXPECT_FALSE(plane(R"("Material":[{"Type":"Constant","mBlend":"2"}])").isOpaque());
    EXPECT_TRUE(plane(R"("Material":[{"Type":"Constant","mBlend":"1"}])").isOpaque());
}

// An occluder plane facing the camera hides a box behind it; the plane's corners are what
// its occluder quad sees.
TEST_F(cBgObjectPlaneTest, AnOccluderPlaneHidesABoxBehindIt) {
    addCamera();
    cBgObjectPlane& wall =
        plane(R"("mPos":"0,0,-250","mRot":"-90,0,0","mScale":"3,1,3","Attribute":"Occluder","mId":"10")");
    ASSERT_NE(wall.mpOccluder, nullptr);
    Vec3 corners[4];
    ASSERT_TRUE(wall.getPlaneCorners(corners));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].z, -250.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(corners[i].x), 300.0f, 1e-3f);
    }
    ASSERT_LT(wall.mMatrix.r1.z, -0.5f) << "it faces the camera";
    // This box stands at the origin, beyond the wall at z -250. The other one, at z -400, is on
    // the camera's side and has to stay visible.
    iBgObject& hidden = object(iBgObject::KIND_BOX, R"("mScale":"0.5,0.5,0.5","mId":"3")");
    iBgObject& before =
        object(iBgObject::KIND_BOX, R"("mPos":"0,100,-400","mScale":"0.5,0.5,0.5","mId":"8")");
    mTimer->mFrameCount = 3;
    hidden.updateTransform();
    EXPECT_TRUE(hidden.hasState(iBgObject::STATE_OCCLUDED));
    mTimer->mFrameCount = 3;
    before.updateTransform();
    EXPECT_FALSE(before.hasState(iBgObject::STATE_OCCLUDED));
}

TEST_F(cBgObjectPlaneTest, SphereAndPointRays) {
    auto& point = object<cBgObjectPoint>(iBgObject::KIND_POINT, R"("mPos":"0,0,100","mScale":"9,9,9")");
    EXPECT_EQ(point.getHalfExtents(), Vec3(100, 100, 100)) << "not scaled";
    const Vec3 along(1, 0, 0);
    RayResult near24, near26;
    // The picking sphere has radius 25, unlike the half extents of 100. At height 24 the half
    // chord is sqrt(625 - 576) = 7, so the ray enters at x -7 after 493 units. The limit of 0
    // passed here does not cut that hit off.
    EXPECT_TRUE(point.castRay(Vec3(-500, 24, 100), along, 0.0f, near24));
    EXPECT_FALSE(point.castRay(Vec3(-500, 26, 100), along, 0.0f, near26));
    EXPECT_NEAR(near24.mDistance, 500.0f - std::sqrt(25.0f * 25.0f - 24.0f * 24.0f), 1e-3f);
    expectNear(near24.mNormal, Vec3::normalize(Vec3(-7, 24, 0)), "normal out of the centre");

    auto& sphere = object<cBgObjectSphere>(iBgObject::KIND_SPHERE, R"("mPos":"0,0,0","mScale":"2,1,1")");
    EXPECT_FLOAT_EQ(sphere.getRadius(), 200.0f);
    EXPECT_TRUE(sphere.hitTest(Vec3(-500, 0, 0), along, 0.0f, nullptr));
    EXPECT_TRUE(sphere.hitTest(Vec3(0, 0, 0), along, 0.0f, nullptr)) << "from inside: the far side";
    // The start lies on the surface of the 200 sphere, so the exit distance is 0 and does not
    // count as a hit.
    EXPECT_FALSE(sphere.hitTest(Vec3(200, 0, 0), along, 0.0f, nullptr)) << "t below 1e-5";
    EXPECT_FALSE(sphere.hitTest(Vec3(300, 0, 0), along, 0.0f, nullptr)) << "behind";
    RayResult inside;
    ASSERT_TRUE(sphere.castRay(Vec3(0, 0, 0), along, 0.0f, inside));
    EXPECT_FLOAT_EQ(inside.mDistance, 200.0f);
    EXPECT_EQ(inside.mpObject, &sphere);
}

TEST_F(cBgObjectPlaneTest, SphereAndPointCullOnTheSidePlanesOnly) {
    addCamera();
    struct Case {
        const char* mName;
        uint8_t mKind;
        const char* mMembers;
        bool mCulled;
    };
    const Case cases[] = {
        {"point ahead", iBgObject::KIND_POINT, R"("mPos":"0,0,500")", false},
        {"point far aside", iBgObject::KIND_POINT, R"("mPos":"5000,0,500")", true},
        {"point behind the near plane is kept", iBgObject::KIND_POINT, R"("mPos":"0,0,-499.9")", false},
        {"point past the far plane is kept", iBgObject::KIND_POINT, R"("mPos":"0,0,1000000")", false},
        {"sphere reaching in from aside", iBgObject::KIND_SPHERE, R"("mPos":"1500,0,500","mScale":"10,1,1")",
         false},
        {"sphere far aside", iBgObject::KIND_SPHERE, R"("mPos":"5000,0,500")", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        iBgObject& o = object(c.mKind, c.mMembers);
        EXPECT_EQ(o.isCulled(), c.mCulled);
    }
}

TEST_F(cBgObjectPlaneTest, EventVolumesOfTheKinds) {
    auto& sphere = object<cBgObjectSphere>(iBgObject::KIND_SPHERE, R"("mScale":"3,1,1","Event":[{}])");
    auto* volume = dynamic_cast<cEventSphere*>(sphere.mpEventObject.get());
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->mRadius, 300.0f);
    sphere.mScale = Vec3(0.5f, 1, 1);
    // The scale was written straight into the field, so the dirty flag is raised by hand before
    // the update. The same volume object then takes the new radius, 0.5 times 100.
    sphere.mbDirty = true;
    sphere.updateTransform();
    EXPECT_FLOAT_EQ(volume->mRadius, 50.0f) << "follows scale.x";

    auto& p = plane(R"("Event":[{}])");
    EXPECT_NE(dynamic_cast<cEventPlane*>(p.mpEventObject.get()), nullptr);
    iBgObject& point = object(iBgObject::KIND_POINT, R"("Event":[{}])");
    ASSERT_NE(point.mpEventObject, nullptr);
    EXPECT_EQ(point.mpEventObject->getShape(), cEventObject::SHAPE_POINT) << "a plain event object";
}

}  // namespace
}  // namespace yoha::test
