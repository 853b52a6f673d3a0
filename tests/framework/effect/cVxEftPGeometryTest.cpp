/*
 * Checks the shapes that particle emitters spawn from: where generated points lie, which outlines
 * debug drawing queues and which shape fields are read from JSON text. Most tests build a
 * one-record effect with ShapeEffect, keep it in the fixture's deque, fill in its shape fields and
 * only then hand its chain to the effect manager through spawnOf. They then call generate or
 * drawDebug on the element's geometry, or draw on the element itself, and compare the results with
 * values worked out by hand. The drawing tests read their results from a local sPrim queue, and
 * the last test parses text without spawning anything.
 */
#include "effect/cVxEftPGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/tEftParticle.h"
#include "graphics/sPrim.h"
#include "math/cAttachment.h"

namespace {

using Vx::Vec3;
using yoha::test::EffectFixture;

// An absolute tolerance for each component. It still suits the largest outlines here, about 200
// units, where neighbouring floats are about 0.000015 apart.
constexpr float kEps = 1e-4f;
constexpr float kDeg = 0.017453292f;

// One particle element with a shape, spawned at the origin with a group scale.
struct ShapeEffect {
    // The type goes in the low four bits of mGeomWay and the way bits above it keep the record's
    // own value. The type is not masked, so it must be at most 15 or it would spill into the way.
    explicit ShapeEffect(uint8_t type, uint32_t flags = 0, float scale = 1.0f) {
        chain.setHeader();
        Vx::EFT_GROUP_T header = *chain.getHeader();
        header.mScale = scale;
        chain.setHeader(&header);
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_PARTICLE);
        // Taken before the record is moved into the chain, because record gives up its pointer
        // there. The tests go on editing the record through param, so it may be used only while
        // chain holds that record.
        param = static_cast<Vx::EFT_PARTICLE_T*>(record.get());
        param->mEmitter.mGeomWay = static_cast<uint8_t>((param->mEmitter.mGeomWay & 0xF0) | type);
        param->mFlag = flags;
        chain.addRecord(std::move(record));
    }
    // Copies the fields as raw bytes over the start of the shape area. Nothing checks T against
    // the type given to the constructor, so the caller has to pair them, and T must fit in
    // mGeometry. Bytes past sizeof(T) keep their earlier values.
    template <class T>
    void set(const T& fields) {
        std::memcpy(param->mEmitter.mGeometry, &fields, sizeof(T));
    }
    // Replaces the upper four bits and keeps the type below them: way 7 on a sphere (type 3) gives
    // 0x73. Bits of a way above 15 are lost in the cast.
    void setWay(uint8_t way) {
        param->mEmitter.mGeomWay = static_cast<uint8_t>((param->mEmitter.mGeomWay & 0x0F) | (way << 4));
    }
    Vx::cEftResChain chain;
    Vx::EFT_PARTICLE_T* param;
};

// The effects stay until the fixture's tasks are gone.
class EmitterShapes : public EffectFixture {
protected:
    ShapeEffect& add(uint8_t type, uint32_t flags = 0, float scale = 1.0f) {
        return mShapes.emplace_back(type, flags, scale);
    }
    // A deque, because emplace_back leaves references to its existing elements valid. Tests hold
    // several ShapeEffect references at once, and spawn is given the address of the chain inside
    // each.
    std::deque<ShapeEffect> mShapes;
};

// Gives null when no group was spawned or when its first element is not a tEftParticle.
Vx::tEftParticle* spawnOf(Vx::sEffect& manager, const ShapeEffect& effect) {
    Vx::cEftGroup* group = manager.spawn(&effect.chain, Vx::cAttachmentRot(Vec3(), Vec3()));
    return group ? dynamic_cast<Vx::tEftParticle*>(group->getElements().at(0)) : nullptr;
}

void expectVec(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// Null when the entry holds another kind of primitive, so callers assert on the result. The
// pointer leads into the entry, whose vector must therefore outlive it.
template <class T>
const T* primAs(const Vx::sPrim::PRIM_ENTRY_T& entry) {
    return dynamic_cast<const T*>(entry.mpPrim.get());
}

// A frame whose Z axis is world X (turned 90 degrees about Y), to see that shapes use its axes.
Vx::Matrix turnedFrame() {
    // The rows are the frame's axes in world space, so a local point (0, 0, 10) turns into (10, 0,
    // 0). r3, the position, is left as constructed and is set by the outline test.
    Vx::Matrix m;
    m.r0 = Vx::Vec4(0.0f, 0.0f, -1.0f, 0.0f);
    m.r1 = Vx::Vec4(0.0f, 1.0f, 0.0f, 0.0f);
    m.r2 = Vx::Vec4(1.0f, 0.0f, 0.0f, 0.0f);
    return m;
}

TEST_F(EmitterShapes, EachTypeMakesItsShapeAndSizesFollowTheGroupScale) {
    // Types 0 and 5 expect size 0 although their first float is 7, which shows that the size is
    // not taken from that field. The others expect 7 x 2 = 14. Type 2 is tested apart because its
    // area starts with flags, not with its radius.
    struct Case {
        uint8_t type;
        float field;  // the first float of the shape area, where it is the size
        float size;
    };
    const Case cases[] = {
        {0, 7.0f, 0.0f}, {1, 7.0f, 14.0f}, {3, 7.0f, 14.0f}, {4, 7.0f, 14.0f}, {5, 7.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ShapeEffect& effect = add(c.type, 0, 2.0f);
        std::memcpy(effect.param->mEmitter.mGeometry, &c.field, sizeof(float));
        Vx::tEftParticle* element = spawnOf(*mEffect, effect);
        ASSERT_NE(element->getGeometry(), nullptr);
        EXPECT_FLOAT_EQ(element->getGeometry()->getSize(), c.size);
    }
    ShapeEffect& circle = add(2, 0, 2.0f);
    circle.set(Vx::EFT_GEOM_CIRCLE_T{0, 0, {}, 7.0f, 0.0f, 0, 0, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(spawnOf(*mEffect, circle)->getGeometry()->getSize(), 14.0f);

    // Types 6-15 make no shape, and such an element emits nothing.
    ShapeEffect& none = add(6);
    Vx::tEftParticle* element = spawnOf(*mEffect, none);
    EXPECT_EQ(element->getGeometry(), nullptr);
    // Ten frames give the element the chance to emit; a zero count straight after spawning would
    // prove little.
    frames(10);
    EXPECT_EQ(element->getLiveCount(), 0u);
}

TEST_F(EmitterShapes, CircleStepsByItsAddedAngleAndOvalsAlongItsAxis) {
    // Rim, axis 0, no oval: 30, 60, 90 degrees at radius 10: (sin a, cos a, 0).
    ShapeEffect& stepping = add(2, Vx::EFT_PARTICLE_F_RIM);
    // With mbRandDeg 0 the shape keeps a running angle between calls and adds mDegAdd before it
    // places a point. The first point is thus at 30 degrees, (5, 8.66, 0), not at 0, which is why
    // the loop counts from 1.
    stepping.set(Vx::EFT_GEOM_CIRCLE_T{0, 0, {}, 10.0f, 0.0f, 0, 0, 30.0f, 1.0f});
    Vx::cVxEftPGeometry* shape = spawnOf(*mEffect, stepping)->getGeometry();
    for (int i = 1; i <= 3; ++i) {
        Vec3 p, d;
        shape->generate(p, d, Vx::Matrix::identity);
        const float a = 30.0f * static_cast<float>(i) * kDeg;
        expectVec(p, Vec3(10.0f * std::sin(a), 10.0f * std::cos(a), 0.0f), "step " + std::to_string(i));
    }

    // Axis 1, oval 0.5, random angles: an ellipse in the XZ plane half as wide along X.
    ShapeEffect& oval = add(2, Vx::EFT_PARTICLE_F_RIM);
    oval.set(Vx::EFT_GEOM_CIRCLE_T{1, 1, {}, 10.0f, 0.0f, -180, 180, 0.0f, 0.5f});
    shape = spawnOf(*mEffect, oval)->getGeometry();
    float widest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        Vec3 p, d;
        shape->generate(p, d, Vx::Matrix::identity);
        EXPECT_NEAR(p.y, 0.0f, kEps);
        // The oval scales only X: 10 x 0.5 = 5 across and 10 along Z, so each point must satisfy
        // the ellipse equation with those half widths.
        EXPECT_NEAR((p.x / 5.0f) * (p.x / 5.0f) + (p.z / 10.0f) * (p.z / 10.0f), 1.0f, 1e-3f);
        widest = std::max(widest, std::fabs(p.x));
    }
    EXPECT_LE(widest, 5.0f + kEps);
    // Guards against angles that bunch up near the Z axis, which the checks above would accept.
    // With angles spread evenly, about 41 in 100 points have |x| above 4, so 100 draws practically
    // cannot all miss.
    EXPECT_GT(widest, 4.0f);

    // A thickness moves points along the circle's normal (Z for axis 0), within half of it.
    ShapeEffect& thick = add(2, Vx::EFT_PARTICLE_F_RIM);
    thick.set(Vx::EFT_GEOM_CIRCLE_T{1, 0, {}, 10.0f, 4.0f, 0, 360, 0.0f, 1.0f});
    shape = spawnOf(*mEffect, thick)->getGeometry();
    for (int i = 0; i < 50; ++i) {
        Vec3 p, d;
        shape->generate(p, d, Vx::Matrix::identity);
        EXPECT_LE(std::fabs(p.z), 2.0f + kEps);
        // The tolerance is wider because squaring magnifies errors: at radius 10 an error e in the
        // radius becomes about 20e here.
        EXPECT_NEAR(p.x * p.x + p.y * p.y, 100.0f, 1e-2f);
    }
}

TEST_F(EmitterShapes, LineSphereAndCapsuleSizesRimAndAxes) {
    // Line on its rim: every particle at +mHalfLength x scale along the frame's Z (world X).
    ShapeEffect& line = add(1, Vx::EFT_PARTICLE_F_RIM, 2.0f);
    line.set(Vx::EFT_GEOM_LINE_T{5.0f});
    Vx::cVxEftPGeometry* shape = spawnOf(*mEffect, line)->getGeometry();
    // Repeated calls show that the rim leaves nothing to chance: each gives 5 x 2 = 10 along world
    // X.
    for (int i = 0; i < 5; ++i) {
        Vec3 p, d;
        shape->generate(p, d, turnedFrame());
        expectVec(p, Vec3(10.0f, 0.0f, 0.0f), "line rim");
    }

    // Sphere without the rim: never nearer than 0.00001, never beyond the radius; outward ways
    // point each particle away from the centre.
    ShapeEffect& sphere = add(3);
    sphere.setWay(7);
    sphere.set(Vx::EFT_GEOM_SPHERE_T{8.0f});
    shape = spawnOf(*mEffect, sphere)->getGeometry();
    for (int i = 0; i < 200; ++i) {
        Vec3 p, d;
        shape->generate(p, d, Vx::Matrix::identity);
        const float r = Vec3::length(p);
        // The bound is eased by a factor, since subtracting kEps, ten times the bound itself,
        // would make it negative and the check empty. The minimum also matters below: a point
        // exactly at the centre would have no outward direction.
        EXPECT_GE(r, 0.00001f * 0.999f);
        EXPECT_LE(r, 8.0f + kEps);
        expectVec(d, Vec3::normalize(p), "outward");
    }

    // Capsule: within W of the frame's Z axis and within s + W along it; on the rim exactly W.
    ShapeEffect& capsule = add(4, Vx::EFT_PARTICLE_F_RIM);
    // The first field acts as half the length of the straight part and the second as the radius
    // around it. Along the axis a point can therefore reach 10 + 3 = 13.
    capsule.set(Vx::EFT_GEOM_CAPSULE_T{10.0f, 3.0f});
    shape = spawnOf(*mEffect, capsule)->getGeometry();
    for (int i = 0; i < 100; ++i) {
        Vec3 p, d;
        shape->generate(p, d, turnedFrame());
        // The frame's Z is world X, so the distance from the axis is measured in Y and Z, and its
        // square is 3 x 3 = 9.
        EXPECT_NEAR(p.y * p.y + p.z * p.z, 9.0f, 1e-3f);
        EXPECT_LE(std::fabs(p.x), 13.0f + kEps);
    }
}

TEST_F(EmitterShapes, ConeTurnsByItsAddedAngleAtItsOpening) {
    ShapeEffect& cone = add(5);
    // Without random angles the opening is the upper limit, 30 degrees, and the lower one, 10,
    // plays no part. The turn grows by 90 before each point, so the first is (0.5, 0, 0.866) and
    // the second (0, 0.5, 0.866).
    cone.set(Vx::EFT_GEOM_CONE_T{0, 0, 10, 30, 0, 0, {}, 90.0f});
    Vx::cVxEftPGeometry* shape = spawnOf(*mEffect, cone)->getGeometry();
    const float theta = 30.0f * kDeg;
    for (int i = 1; i <= 4; ++i) {
        Vec3 p, d;
        shape->generate(p, d, Vx::Matrix::identity);
        const float phi = 90.0f * static_cast<float>(i) * kDeg;
        expectVec(p, Vec3(std::sin(phi) * std::sin(theta), -std::cos(phi) * std::sin(theta), std::cos(theta)),
                  "turn " + std::to_string(i));
    }
    // Random angles stay inside both ranges: unit directions within the opening.
    ShapeEffect& random = add(5);
    random.set(Vx::EFT_GEOM_CONE_T{1, 0, 10, 20, 0, 360, {}, 0.0f});
    shape = spawnOf(*mEffect, random)->getGeometry();
    for (int i = 0; i < 100; ++i) {
        Vec3 p, d;
        shape->generate(p, d, Vx::Matrix::identity);
        EXPECT_NEAR(Vec3::length(p), 1.0f, kEps);
        // A wider opening gives a smaller z, so the 20 degree limit bounds z from below (0.940)
        // and the 10 degree limit from above (0.985).
        EXPECT_GE(p.z, std::cos(20.0f * kDeg) - kEps);
        EXPECT_LE(p.z, std::cos(10.0f * kDeg) + kEps);
    }
}

TEST_F(EmitterShapes, DebugDrawingQueuesEachInstancesShapeInDebugMode) {
    // draw() is not passed this queue, yet its primitives arrive here, so the object has to exist
    // before the element draws.
    Vx::sPrim prims;
    ShapeEffect& capsule = add(4);
    capsule.set(Vx::EFT_GEOM_CAPSULE_T{10.0f, 3.0f});
    Vx::tEftParticle* element = spawnOf(*mEffect, capsule);
    frame();
    element->draw();
    EXPECT_EQ(prims.getPrimCount(), 0u);  // not in normal play
    // Only this flag changes between the two draw calls, so the difference in the queue comes from
    // debug mode alone.
    mEffect->mFlags |= Vx::sEffect::FLAG_DEBUG;
    element->draw();
    // The capsule and the axis marker of the one instance.
    const std::vector<Vx::sPrim::PRIM_ENTRY_T> queued = prims.takePrims();
    ASSERT_EQ(queued.size(), 2u);
    const auto* outline = dynamic_cast<const Vx::cPrimCapsule*>(queued[0].mpPrim.get());
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(outline->mRadius, 3.0f);
    // The difference of the ends is compared, so the instance's position does not matter: twice
    // the half length of 10.
    EXPECT_NEAR(outline->mB.z - outline->mA.z, 20.0f, kEps);
    EXPECT_NE(dynamic_cast<const Vx::cPrimPivot*>(queued[1].mpPrim.get()), nullptr);
}

TEST_F(EmitterShapes, EachShapeOutlinesItselfWithTheDebugPrimitives) {
    // Each shape at a turned frame (its Z along world X, its X along world -Z) standing at
    // (1, 2, 3), with a group scale of 2: the primitives it queues, all in the given colour.
    Vx::sPrim prims;
    // This local hides the fixture's frame() function for the rest of the test.
    Vx::Matrix frame = turnedFrame();
    frame.r3 = Vx::Vec4(1.0f, 2.0f, 3.0f, 1.0f);
    const Vec3 at(1.0f, 2.0f, 3.0f);
    const Vec3 X(0.0f, 0.0f, -1.0f), Y(0.0f, 1.0f, 0.0f), Z(1.0f, 0.0f, 0.0f);
    const Vx::Color colour(0xFF123456u);
    // Takes the queue's contents after each outline so that every block counts its own primitives.
    // It uses EXPECT because the ASSERT macros work only in functions that return void.
    auto queued = [&prims](size_t count) {
        std::vector<Vx::sPrim::PRIM_ENTRY_T> out = prims.takePrims();
        EXPECT_EQ(out.size(), count);
        return out;
    };
    // A failed ASSERT here leaves only this lambda, and the test goes on.
    auto expectLine = [&](const Vx::iPrim* prim, const Vec3& a, const Vec3& b, const std::string& what) {
        const auto* line = dynamic_cast<const Vx::cPrimLine*>(prim);
        ASSERT_NE(line, nullptr) << what;
        expectVec(line->mStart, a, what + " start");
        expectVec(line->mEnd, b, what + " end");
        EXPECT_EQ(line->mStartColor.value, colour.value) << what;
        EXPECT_EQ(line->mEndColor.value, colour.value) << what;
    };

    {  // point: a circle of radius 15
        spawnOf(*mEffect, add(0, 0, 2.0f))->getGeometry()->drawDebug(colour, frame);
        const auto out = queued(1);
        const auto* circle = primAs<Vx::cPrimCircle>(out[0]);
        ASSERT_NE(circle, nullptr);
        expectVec(circle->mCenter, at, "point");
        // The group scale of 2 does not affect this radius, unlike those of the shapes below.
        EXPECT_FLOAT_EQ(circle->mRadius, 15.0f);
        EXPECT_EQ(circle->mSegments, 16);
        EXPECT_EQ(circle->mColor.value, colour.value);
    }
    {  // line: along Z, the half length each way
        ShapeEffect& line = add(1, 0, 2.0f);
        line.set(Vx::EFT_GEOM_LINE_T{10.0f});
        spawnOf(*mEffect, line)->getGeometry()->drawDebug(colour, frame);
        const auto out = queued(1);
        // 10 x 2 = 20 each way along world X: from (-19, 2, 3) to (21, 2, 3).
        expectLine(out[0].mpPrim.get(), at - Z * 20.0f, at + Z * 20.0f, "line");
    }
    for (const float height : {0.0f, 4.0f}) {
        // circle: around its normal (Y for mAxis 1), the oval less 1 as the ellipse factor;
        // with a height a tube of that height times the scale
        ShapeEffect& circle = add(2, 0, 2.0f);
        // Scaled by 2, the radius 12 becomes 24 and the height 4 becomes 8, while the oval of 0.5
        // gives 0.5 - 1 = -0.5 whatever the scale.
        circle.set(Vx::EFT_GEOM_CIRCLE_T{0, 1, {}, 12.0f, height, 0, 0, 0.0f, 0.5f});
        spawnOf(*mEffect, circle)->getGeometry()->drawDebug(colour, frame);
        const auto out = queued(1);
        if (height == 0.0f) {
            const auto* ring = primAs<Vx::cPrimCircleDirection>(out[0]);
            ASSERT_NE(ring, nullptr);
            expectVec(ring->mCenter, at, "flat circle");
            expectVec(ring->mDirection, Y, "flat circle normal");
            EXPECT_FLOAT_EQ(ring->mRadius, 24.0f);
            EXPECT_FLOAT_EQ(ring->mEllipse, -0.5f);
            EXPECT_EQ(ring->mSegments, 16);
            EXPECT_EQ(ring->mFilled, 0);
            EXPECT_EQ(ring->mColor.value, colour.value);
        } else {
            const auto* tube = primAs<Vx::cPrimCylinder>(out[0]);
            ASSERT_NE(tube, nullptr);
            expectVec(tube->mCenter, at, "tube");
            expectVec(tube->mAxis, Y, "tube axis");
            EXPECT_FLOAT_EQ(tube->mRadius, 24.0f);
            EXPECT_FLOAT_EQ(tube->mHeight, 8.0f);
            EXPECT_FLOAT_EQ(tube->mEllipse, -0.5f);
            EXPECT_EQ(tube->mSegments, 16);
            EXPECT_EQ(tube->mColor.value, colour.value);
        }
    }
    {  // a circle in mAxis 3's plane turns around X
        ShapeEffect& circle = add(2, 0, 2.0f);
        circle.set(Vx::EFT_GEOM_CIRCLE_T{0, 3, {}, 12.0f, 0.0f, 0, 0, 0.0f, 1.0f});
        spawnOf(*mEffect, circle)->getGeometry()->drawDebug(colour, frame);
        const auto out = queued(1);
        const auto* ring = primAs<Vx::cPrimCircleDirection>(out[0]);
        ASSERT_NE(ring, nullptr);
        expectVec(ring->mDirection, X, "circle normal for axis 3");
        // An oval of 1 leaves the circle round, so its factor is 1 - 1 = 0.
        EXPECT_FLOAT_EQ(ring->mEllipse, 0.0f);
    }
    {  // sphere: a 16-segment circle of its radius
        ShapeEffect& sphere = add(3, 0, 2.0f);
        sphere.set(Vx::EFT_GEOM_SPHERE_T{7.0f});
        spawnOf(*mEffect, sphere)->getGeometry()->drawDebug(colour, frame);
        const auto out = queued(1);
        const auto* circle = primAs<Vx::cPrimCircle>(out[0]);
        ASSERT_NE(circle, nullptr);
        expectVec(circle->mCenter, at, "sphere");
        EXPECT_FLOAT_EQ(circle->mRadius, 14.0f);
        EXPECT_EQ(circle->mSegments, 16);
        EXPECT_EQ(circle->mColor.value, colour.value);
    }
    {  // capsule: along Z with the width as its radius
        ShapeEffect& capsule = add(4, 0, 2.0f);
        capsule.set(Vx::EFT_GEOM_CAPSULE_T{10.0f, 3.0f});
        spawnOf(*mEffect, capsule)->getGeometry()->drawDebug(colour, frame);
        const auto out = queued(1);
        const auto* body = primAs<Vx::cPrimCapsule>(out[0]);
        ASSERT_NE(body, nullptr);
        expectVec(body->mA, at - Z * 20.0f, "capsule a");
        expectVec(body->mB, at + Z * 20.0f, "capsule b");
        EXPECT_FLOAT_EQ(body->mRadius, 6.0f);
        EXPECT_EQ(body->mColor.value, colour.value);
    }
    {  // cone: four lines of 200 at turns 0, 90, 180 and 270 and a circle through their ends
        ShapeEffect& cone = add(5, 0, 2.0f);
        cone.set(Vx::EFT_GEOM_CONE_T{0, 0, 0, 30, 0, 0, {}, 0.0f});
        spawnOf(*mEffect, cone)->getGeometry()->drawDebug(colour, frame);
        const auto out = queued(5);
        const float s = 200.0f * std::sin(30.0f * kDeg);
        const float c = 200.0f * std::cos(30.0f * kDeg);
        // The same turn order as generate: turn 0 points to -Y and 90 to +X. With a 30 degree
        // opening s is 100 and c about 173.2; the length of 200 ignores the group scale.
        const Vec3 ends[4] = {Y * -s, X * s, Y * s, X * -s};
        for (int i = 0; i < 4; ++i) {
            expectLine(out[i].mpPrim.get(), at, at + Z * c + ends[i], "cone line " + std::to_string(i));
        }
        const auto* rim = primAs<Vx::cPrimCircleDirection>(out[4]);
        ASSERT_NE(rim, nullptr);
        expectVec(rim->mCenter, at + Z * c, "cone rim");
        expectVec(rim->mDirection, Z, "cone rim normal");
        EXPECT_NEAR(rim->mRadius, s, kEps);
        EXPECT_EQ(rim->mColor.value, colour.value);
    }
}

TEST_F(EmitterShapes, OnlyTheNamedShapesKeysAreRead) {
    // The first and last records also carry a key of another shape with the value 99, placed after
    // their own keys, so reading it would overwrite a value already stored.
    const std::string text = R"({"Group":[{"mScale":"1"}],"Effects":[
        {"mEftKind":"particle","mEmitter.mGeomType":"2","mEmitter.mGeometry.mCircle.mbRandDeg":"1",
         "mEmitter.mGeometry.mCircle.mAxis":"4","mEmitter.mGeometry.mCircle.mRadius":"12.5",
         "mEmitter.mGeometry.mCircle.mHeight":"3","mEmitter.mGeometry.mCircle.mDegMin":"-45",
         "mEmitter.mGeometry.mCircle.mDegMax":"90","mEmitter.mGeometry.mCircle.mDegAdd":"15",
         "mEmitter.mGeometry.mCircle.mOval":"0.5","mEmitter.mGeometry.mLine.mHalfLength":"99"},
        {"mEftKind":"particle","mEmitter.mGeomType":"5","mEmitter.mGeometry.mCone.mDegMin":"5",
         "mEmitter.mGeometry.mCone.mDegMax":"25","mEmitter.mGeometry.mCone.mRotMin":"-90",
         "mEmitter.mGeometry.mCone.mRotMax":"270","mEmitter.mGeometry.mCone.mRotAdd":"45"},
        {"mEftKind":"particle","mEmitter.mGeomType":"4","mEmitter.mGeometry.mCapsule.mRadius":"6",
         "mEmitter.mGeometry.mCapsule.mWidth":"2","mEmitter.mGeometry.mSphere.mRadius":"99"}],"Textures":[]})";
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    ASSERT_EQ(chain.getRecords().size(), 3u);
    // Returns a copy of the emitter, which lives only until the end of the calling statement, so
    // each memcpy has to take its bytes within that same statement. The cast is unchecked and
    // relies on all three records being particles.
    auto shapeOf = [&chain](size_t i) {
        return static_cast<const Vx::EFT_PARTICLE_T&>(*chain.getRecords()[i]).mEmitter;
    };

    Vx::EFT_GEOM_CIRCLE_T circle;
    std::memcpy(&circle, shapeOf(0).mGeometry, sizeof(circle));
    // A line's half length starts at the same byte as this flag, so a stray 99 would show up here.
    EXPECT_EQ(circle.mbRandDeg, 1);
    EXPECT_EQ(circle.mAxis, 4);
    EXPECT_FLOAT_EQ(circle.mRadius, 12.5f);  // the line's key, sharing the offset, is not read
    EXPECT_FLOAT_EQ(circle.mHeight, 3.0f);
    EXPECT_EQ(circle.mDegMin, -45);
    EXPECT_EQ(circle.mDegMax, 90);
    EXPECT_FLOAT_EQ(circle.mDegAdd, 15.0f);
    EXPECT_FLOAT_EQ(circle.mOval, 0.5f);

    Vx::EFT_GEOM_CONE_T cone;
    std::memcpy(&cone, shapeOf(1).mGeometry, sizeof(cone));
    // The text has no key for this flag, so it keeps the record's initial 0.
    EXPECT_EQ(cone.mbRandDeg, 0);
    EXPECT_EQ(cone.mDegMin, 5);
    EXPECT_EQ(cone.mDegMax, 25);
    EXPECT_EQ(cone.mRotMin, -90);
    EXPECT_EQ(cone.mRotMax, 270);
    EXPECT_FLOAT_EQ(cone.mRotAdd, 45.0f);

    Vx::EFT_GEOM_CAPSULE_T capsule;
    std::memcpy(&capsule, shapeOf(2).mGeometry, sizeof(capsule));
    // Sphere and capsule both start with their mRadius, so reading the sphere's key would have
    // left 99 here.
    EXPECT_FLOAT_EQ(capsule.mRadius, 6.0f);
    EXPECT_FLOAT_EQ(capsule.mWidth, 2.0f);
}

}  // namespace
