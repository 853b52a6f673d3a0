#include "collision/iCollision.h"

#include <gtest/gtest.h>

#include <string>

#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionObb.h"
#include "collision/cCollisionPlane.h"
#include "collision/cCollisionSphere.h"
#include "graphics/sPrim.h"

namespace {

using Vx::iCollision;

// A shape of a given kind at its attachment's position, without its own end points, size or
// tests; its debug draw queues a cross.
class TestShape : public iCollision {
public:
    explicit TestShape(uint8_t type = TYPE_SPHERE) : mType(type) {}
    uint8_t getType() const override { return mType; }
    Vx::Vec3 getPosition() const override { return mAttachment.getPosition(); }
    void draw(const Vx::Color& color, uint8_t primFlags, uint32_t cameraMask) const override {
        if (!mbEnabled) return;
        Vx::sPrim::get()->addPrimCross(Vx::cPrimCross(getPosition(), 10.0f, color, primFlags), 0, cameraMask);
    }

    uint8_t mType;
};

// Notes which of its tests a pair test ran.
class DispatchShape : public TestShape {
public:
    bool testObb(const iCollision&, HIT_T*) const override { return note("obb"); }
    bool testPlane(const iCollision&, HIT_T*) const override { return note("plane"); }
    bool testCapsule(const iCollision&, HIT_T*) const override { return note("capsule"); }
    bool testSphere(const iCollision&, HIT_T*) const override { return note("sphere"); }

    mutable std::string mCalled;

private:
    bool note(const char* name) const {
        mCalled = name;
        return true;
    }
};

TEST(iCollision, ShapeWithoutItsOwnAnswersGiveTheDefaults) {
    TestShape shape;
    shape.mAttachment = Vx::cAttachment(Vx::Vec3(1, 2, 3));
    EXPECT_EQ(shape.getStartPosition(), Vx::Vec3(1, 2, 3));
    EXPECT_EQ(shape.getEndPosition(), Vx::Vec3(1, 2, 3));
    EXPECT_EQ(shape.getBoundingRadius(), 0.0f);

    // A new shape takes part in nothing.
    EXPECT_FALSE(shape.mbEnabled);
    EXPECT_FALSE(shape.mbActive);
    EXPECT_FALSE(shape.mbProjectToPlane);
    EXPECT_EQ(shape.mUserValue, 0u);

    shape.mbEnabled = shape.mbActive = true;
    iCollision::HIT_T hit;
    for (uint8_t kind = 0; kind < 4; ++kind) {
        TestShape other(kind);
        other.mbEnabled = other.mbActive = true;
        EXPECT_FALSE(shape.test(other, &hit)) << int(kind);
        EXPECT_FALSE(shape.test(other, nullptr)) << int(kind);
    }
}

TEST(iCollision, PairTestRunsTheTestForTheOtherShapesKind) {
    const struct {
        uint8_t kind;
        const char* test;
    } cases[] = {{0, "sphere"}, {1, "capsule"}, {2, "plane"}, {3, "obb"}};
    for (const auto& c : cases) {
        DispatchShape shape;
        const TestShape other(c.kind);
        EXPECT_TRUE(shape.test(other, nullptr));
        EXPECT_EQ(shape.mCalled, c.test);
    }
    DispatchShape shape;
    EXPECT_FALSE(shape.test(TestShape(4), nullptr));
    EXPECT_FALSE(shape.test(TestShape(255), nullptr));
    EXPECT_EQ(shape.mCalled, "");
}

// The shapes of the framework give their kind without being asked through getType(); a shape
// assigned through a base reference keeps the kind it was made.
TEST(iCollision, PairTestFindsTheFrameworkShapesKinds) {
    Vx::cCollisionSphere sphere;
    Vx::cCollisionCapsule capsule;
    Vx::cCollisionPlane plane;
    Vx::cCollisionObb box;
    const struct {
        const iCollision* other;
        const char* test;
    } cases[] = {{&sphere, "sphere"}, {&capsule, "capsule"}, {&plane, "plane"}, {&box, "obb"}};
    for (const auto& c : cases) {
        DispatchShape shape;
        EXPECT_TRUE(shape.test(*c.other, nullptr));
        EXPECT_EQ(shape.mCalled, c.test);
        EXPECT_EQ(std::string(cases[c.other->getType()].test), c.test);
    }

    capsule.mUserValue = 7;
    static_cast<iCollision&>(sphere) = capsule;
    EXPECT_EQ(sphere.mUserValue, 7u);
    DispatchShape shape;
    EXPECT_TRUE(shape.test(sphere, nullptr));
    EXPECT_EQ(shape.mCalled, "sphere");
    const Vx::cCollisionSphere copy = sphere;
    EXPECT_TRUE(shape.test(copy, nullptr));
    EXPECT_EQ(shape.mCalled, "sphere");
}

TEST(iCollision, DebugDrawIsRedOnlyWhileEnabledAndActive) {
    Vx::sPrim prim;
    const struct {
        bool enabled;
        bool active;
        uint32_t color;
    } cases[] = {
        {true, true, 0xFFFF0000u},
        {true, false, 0xFF0000FFu},
        {false, true, 0xFF0000FFu},
        {false, false, 0xFF0000FFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.active));
        TestShape shape;
        shape.mbEnabled = c.enabled;
        shape.mbActive = c.active;
        shape.drawDebug(0x24u);
        auto queued = prim.takePrims();
        // The test shape draws nothing while it has no geometry, like the real shapes.
        ASSERT_EQ(queued.size(), c.enabled ? 1u : 0u);
        if (queued.empty()) continue;
        const auto* cross = dynamic_cast<const Vx::cPrimCross*>(queued[0].mpPrim.get());
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->mColor.value, c.color);
        EXPECT_EQ(cross->mFlags, 0u);
        EXPECT_EQ(queued[0].mCameraMask, 0x24u);
    }

    // Mask 0 is the current camera's bit (camera 0 without a camera registry).
    TestShape shape;
    shape.mbEnabled = true;
    shape.drawDebug(0);
    auto queued = prim.takePrims();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].mCameraMask, 1u);

    // A shape without a debug draw of its own shows nothing.
    struct Plain : iCollision {
        uint8_t getType() const override { return TYPE_OBB; }
        Vx::Vec3 getPosition() const override { return {}; }
    } plain;
    plain.mbEnabled = plain.mbActive = true;
    plain.drawDebug(1);
    EXPECT_EQ(prim.getPrimCount(), 0u);
}

}  // namespace
