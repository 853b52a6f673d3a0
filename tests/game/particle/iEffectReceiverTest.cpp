/*
 * Offers effect hits to stub receivers and checks which are stored, with which coordinates, radius
 * and angle. A world-space hit passes through receiveAt, which turns it into u and v on the
 * receiver, while receiveLocal takes u and v directly; both leave accepted hits in a list that
 * takeHits hands over. The later tests register several receivers with one manager, which passes a
 * hit to them in turn, and look up effect resources by hash. Killing a receiver only marks it, so
 * the list changes at the pruning that follows.
 */
#include "particle/iEffectReceiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/cEftResChain.h"
#include "particle/sEffect.h"

namespace {

using Vx::Vec3;

// A receiver placed at a position, with a given extent and acceptance.
class RecordingReceiver : public iEffectReceiver {
public:
    // Both matrices must describe the same placement. Negating the translation is a full inverse
    // only because the rotation stays the identity, so a turned receiver would need its inverse
    // worked out separately.
    RecordingReceiver(uint8_t shape, const Vec3& at, const Vx::Vec2& size, bool accepts = true)
        : mSize(size), mbAccepts(accepts) {
        mShape = shape;
        mWorld.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
        mInverseWorld.r3 = Vx::Vec4(-at.x, -at.y, -at.z, 1.0f);
    }
    uint32_t getTypeId() const override { return 0x1234u; }
    // The switch can only add a refusal: with mbAccepts true the base class still decides, for
    // example on the enabled flag.
    bool acceptsHit(const EFFECT_HIT_T& hit) const override {
        return mbAccepts && iEffectReceiver::acceptsHit(hit);
    }
    Vx::Vec2 getSize() const override { return mSize; }

    Vx::Vec2 mSize;
    bool mbAccepts;
};

TEST(iEffectReceiverTest, OfferedHitsAsATable) {
    // A planar receiver 200 wide and 100 deep at the origin, a round one of diameter 100 and
    // height 50 at (1000, 0, 0).
    const struct {
        const char* mWhat;
        uint8_t mShape;
        Vec3 mPosition;
        float mMargin;
        uint8_t mForce;
        bool mAccepts;
        // Whether the hit is expected in the list; mU and mV are compared only when this is true.
        bool mStored;
        // On the plane u and v are the offsets over half the extent: (50, 9.99, 25) gives 50 / 100
        // = 0.5 and 25 / 50 = 0.5. The round receiver's height 40 lies above its half height of
        // 25, so v stops at 1.
        float mU;
        float mV;
    } cases[] = {
        {"on the edge |u| = 1", 0, Vec3(100, 0, 0), 10, 0, true, true, 1.0f, 0.0f},
        {"slightly past the edge", 0, Vec3(100.01f, 0, 0), 10, 0, true, false, 0, 0},
        {"height below the margin", 0, Vec3(50, 9.99f, 25), 10, 0, true, true, 0.5f, 0.5f},
        {"height equal to the margin", 0, Vec3(50, 10, 25), 10, 0, true, false, 0, 0},
        {"height below, negative", 0, Vec3(-50, -9, -50), 10, 0, true, true, -0.5f, -1.0f},
        {"refusing receiver", 0, Vec3(0, 0, 0), 10, 0, false, false, 0, 0},
        {"forced past both tests", 0, Vec3(0, 0, 0), 10, 1, false, true, 0, 0},
        {"round: the exact centre", 1, Vec3(1000, 0, 0), 10, 0, true, false, 0, 0},
        {"round: on the rim at -z", 1, Vec3(1000, 0, -50), 10, 0, true, true, 0.0f, 0.0f},
        {"round: beyond radius and margin", 1, Vec3(1061, 0, 0), 10, 0, true, false, 0, 0},
        {"round: v clamped to 1", 1, Vec3(1000, 40, -20), 10, 0, true, true, 0.0f, 1.0f},
        {"round: below the bottom", 1, Vec3(1000, -30, -20), 10, 0, true, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Position and size follow the shape and must match the receivers described above the
        // table, or the expected u and v no longer apply.
        const Vec3 at = c.mShape == 0 ? Vec3() : Vec3(1000, 0, 0);
        const Vx::Vec2 size = c.mShape == 0 ? Vx::Vec2(200, 100) : Vx::Vec2(100, 50);
        RecordingReceiver receiver(c.mShape, at, size, c.mAccepts);
        EFFECT_HIT_T hit;
        hit.mKind = 1;
        hit.mSize = 10.0f;
        hit.mStrength = 2.0f;
        hit.mAngle = 0.5f;
        hit.mForce = c.mForce;
        EXPECT_EQ(receiver.receiveAt(hit, c.mPosition, c.mMargin), c.mStored) << c.mWhat;
        const std::vector<RECEIVED_HIT_T> hits = receiver.takeHits();
        // Fatal on a mismatch, because the lines below index hits[0].
        ASSERT_EQ(hits.size(), c.mStored ? 1u : 0u) << c.mWhat;
        if (!c.mStored) continue;
        EXPECT_NEAR(hits[0].mU, c.mU, 1e-4f) << c.mWhat;
        EXPECT_NEAR(hits[0].mV, c.mV, 1e-4f) << c.mWhat;
        EXPECT_EQ(hits[0].mKind, 1u);
        // The radius is the hit's size over half the diagonal of the extent: 10 / 223.6 * 2 is
        // about 0.089 on the plane and 10 / 111.8 * 2 about 0.179 on the round one.
        EXPECT_NEAR(hits[0].mRadius, 10.0f / std::sqrt(size.x * size.x + size.y * size.y) * 2.0f, 1e-5f);
        EXPECT_FLOAT_EQ(hits[0].mStrength, 2.0f);
        // The identity's z row points along +z: the angle turns by atan2(1, 0) - pi/2 = 0.
        EXPECT_FLOAT_EQ(hits[0].mAngle, 0.5f) << c.mWhat;
    }
}

TEST(iEffectReceiverTest, LocalHitsAndKindFactors) {
    RecordingReceiver receiver(0, Vec3(), Vx::Vec2(10, 10));
    // The receiver's z row along +x: angles turn by -pi/2.
    receiver.mWorld.r2 = Vx::Vec4(1, 0, 0, 0);
    EFFECT_HIT_T hit;
    hit.mKind = 4;
    EXPECT_FALSE(receiver.receiveLocal(hit, 0, 0)) << "the base factor of kind 4 is 0";
    hit.mKind = 3;
    // Local coordinates include both ends of -1 to 1; the next call fails by only 0.001.
    EXPECT_TRUE(receiver.receiveLocal(hit, -1, 1));
    EXPECT_FALSE(receiver.receiveLocal(hit, 0, -1.001f));
    hit.mAngle = 0.0f;
    // Only mWorld was turned, so the position still maps through the untouched inverse: 1 over the
    // half extent 5 gives u = v = 0.2, well inside.
    EXPECT_TRUE(receiver.receiveAt(hit, Vec3(1, 0, 1), 5));
    // The row along +x gives atan2(0, 1) - pi/2 = -pi/2, and taking that from the angle 0 leaves
    // +pi/2.
    EXPECT_NEAR(hit.mAngle, 3.14159265f / 2.0f, 1e-5f) << "the hit's angle is rewritten";
    // The corner hit and the world-space hit; refused hits leave no entry.
    EXPECT_EQ(receiver.getHitCount(), 2u);
    receiver.mbEnabled = 0;
    EXPECT_FALSE(receiver.receiveLocal(hit, 0, 0));
    // Force overrides the disabled state just set.
    hit.mForce = 1;
    EXPECT_TRUE(receiver.receiveLocal(hit, 0, 0));
}

TEST(iEffectReceiverTest, ManagerOffersToAllAndPrunesEndedReceivers) {
    sEffect effects;
    // Three receivers overlap at the origin, one of them refusing, and d lies out of reach. The
    // manager gets plain pointers to these stack objects, so it cannot own them.
    RecordingReceiver a(0, Vec3(), Vx::Vec2(200, 200));
    RecordingReceiver b(0, Vec3(), Vx::Vec2(200, 200), false);
    RecordingReceiver c(0, Vec3(), Vx::Vec2(200, 200));
    RecordingReceiver d(0, Vec3(5000, 0, 0), Vx::Vec2(200, 200));
    effects.addReceiver(&a);
    effects.addReceiver(&b);
    effects.addReceiver(&c);
    effects.addReceiver(&d);
    // A null receiver is not added, as the count of 4 further down shows.
    effects.addReceiver(nullptr);
    EFFECT_HIT_T hit;
    hit.mAngle = 0.25f;
    EXPECT_EQ(effects.sendHitToReceivers(hit, Vec3(10, 0, 10), 100), &c) << "the last that accepts";
    EXPECT_EQ(a.getHitCount(), 1u);
    EXPECT_EQ(c.getHitCount(), 1u);
    EXPECT_EQ(b.getHitCount() + d.getHitCount(), 0u);
    EXPECT_EQ(hit.mAngle, 0.25f) << "each receiver gets a copy";
    // A height of 500 is over the margin of 100 for all of them, so there is no receiver to
    // return.
    EXPECT_EQ(effects.sendHitToReceivers(hit, Vec3(0, 500, 0), 100), nullptr);

    c.kill();
    EXPECT_EQ(effects.getReceivers().size(), 4u) << "a killed receiver stays until the pruning";
    effects.pruneReceivers();
    EXPECT_EQ(effects.getReceivers(), (std::vector<iEffectReceiver*>{&a, &b, &d}));
    // With c gone the last one that accepts is a, since b refuses and d is too far away.
    EXPECT_EQ(effects.sendHitToReceivers(hit, Vec3(10, 0, 10), 100), &a);
}

TEST(iEffectReceiverTest, EffectResourcesByNameHash) {
    sEffect effects;
    auto first = std::make_unique<Vx::cEftResChain>();
    auto second = std::make_unique<Vx::cEftResChain>();
    auto zero = std::make_unique<Vx::cEftResChain>();
    // Taken before the move below, which leaves the unique_ptr empty.
    Vx::cEftResChain* secondPtr = second.get();
    effects.addResource(77, std::move(first));
    effects.addResource(77, std::move(second));
    effects.addResource(0, std::move(zero));
    EXPECT_EQ(effects.findResource(77), secondPtr) << "a later path of the same hash wins";
    EXPECT_EQ(effects.findResource(0), nullptr) << "hash 0 is no effect";
    EXPECT_EQ(effects.findResource(78), nullptr);
}

}  // namespace
