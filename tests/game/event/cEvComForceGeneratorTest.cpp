// The force generator's pulses into the effect receivers, and the push component's keys.
#include "event/cEvComForceGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "event/cEvComPush.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "stage/iBgObject.h"

namespace yoha::test {
namespace {

// A flat receiver at a height above the event that keeps every hit it is offered, whatever
// its kind.
class ForceSpyReceiver : public iEffectReceiver {
public:
    // Sets the translation row of both matrices, then the height through setHeight.
    explicit ForceSpyReceiver(float height) {
        mWorld.r3 = mInverseWorld.r3 = Vx::Vec4(0, 0, 0, 1);
        setHeight(height);
    }
    // The two matrices must change together. For a plain move along y the inverse is the same move
    // negated, so a height of 99 goes in as 99 and -99.
    void setHeight(float height) {
        mWorld.r3.y = height;
        mInverseWorld.r3.y = -height;
    }
    uint32_t getTypeId() const override { return 0xF0Cu; }
    bool acceptsHit(const EFFECT_HIT_T& hit) const override {
        // Hits are recorded as they are offered, before it is settled whether they reach the
        // receiver. A pulse out of range therefore shows up here but not in getHitCount.
        mOffered.push_back(hit);
        return true;
    }
    float getKindFactor(uint32_t kind) const override {
        (void)kind;
        return 1.0f;
    }
    // Wide enough that the sideways position never decides a hit in these tests, which leaves the
    // height as the one thing that does.
    Vx::Vec2 getSize() const override { return Vx::Vec2(10000.0f, 10000.0f); }

    mutable std::vector<EFFECT_HIT_T> mOffered;
};

// Lets a test choose the half extents from which the generator takes its pulse size and range.
struct SizedObject : iBgObject {
    SizedObject() : iBgObject("Pond") {}
    Vx::Vec3 getHalfExtents() const override { return mHalf; }
    Vx::Vec3 mHalf;
};

class EvComForceGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        mObject.mpEventObject = std::make_unique<cEventObject>(&mObject, cEventObject::OWNER_BG);
        mObject.mpEventObject->bindToMatrix(&mObject.mMatrix);
        mEffects.addReceiver(&mReceiver);
    }
    void TearDown() override {
        // mReceiver is declared after mEffects and so is destroyed first. It has to leave the
        // manager's list while both still exist.
        mEffects.removeReceiver(&mReceiver);
        mObject.mpEventObject.reset();
    }
    // A generator read from the keys whose draws are scripted: integers from mInts in turn
    // (the lower bound once they run out), floats from mFloats.
    cEvComForceGenerator& generator(const std::string& keys) {
        auto made = iEventComponent::createComponent(mObject.mpEventObject.get(),
                                                     iEventComponent::TYPE_FORCE_GENERATOR);
        made->readInternalChild(parseObject("{" + keys + "}"));
        auto& component = static_cast<cEvComForceGenerator&>(*made);
        component.mRandom.mInt = [this](int32_t a, int32_t b) {
            mIntCalls.push_back({a, b});
            // Every integer draw gives its lower bound, so an interval of "3,8" always restarts
            // the countdown at 3. The bounds are kept in mIntCalls for the tests to check.
            return a;
        };
        component.mRandom.mFloat = [this](float a, float b) {
            mFloatCalls.push_back({a, b});
            // A float draw with nothing scripted also gives the lower bound.
            if (mFloats.empty()) return a;
            const float value = mFloats.front();
            mFloats.erase(mFloats.begin());
            return value;
        };
        // Only the owning pointer moves, so the reference taken above stays good until the event
        // object is reset.
        mObject.mpEventObject->addComponent(std::move(made));
        return component;
    }
    // The updates (1-based) that sent a pulse.
    std::vector<int> pulses(cEvComForceGenerator& component, int count, float dt) {
        std::vector<int> sent;
        for (int i = 1; i <= count; ++i) {
            const size_t before = mReceiver.mOffered.size();
            // A pulse takes two draws, the force and then the angle. The list is refilled before
            // each update so that an update without a pulse leaves nothing over for the next.
            mFloats = {0.5f, 0.0f};
            component.update(dt);
            if (mReceiver.mOffered.size() > before) sent.push_back(i);
        }
        return sent;
    }

    ::sEffect mEffects;
    ForceSpyReceiver mReceiver{0.0f};
    SizedObject mObject;
    std::vector<std::pair<int32_t, int32_t>> mIntCalls;
    std::vector<std::pair<float, float>> mFloatCalls;
    std::vector<float> mFloats;
};

TEST_F(EvComForceGeneratorTest, PulsesFollowTheCountdown) {
    // The countdown starts at 0, so the first update sends a pulse in each row. With "3,8" it
    // restarts at 3 and updates 2, 3 and 4 bring it to 0, which gives pulses at 1 and 4. With
    // "1,1" and steps of 0.5 it needs two updates to run down, hence 1, 3 and 5.
    const struct {
        const char* interval;
        float dt;
        std::vector<int> sent;
    } cases[] = {
        {"1,1", 1.0f, {1, 2, 3, 4, 5, 6}},
        {"1,1", 0.5f, {1, 3, 5}},
        {"3,8", 1.0f, {1, 4}},
    };
    for (const auto& c : cases) {
        cEvComForceGenerator& component = generator(std::string("\"mInterval\":\"") + c.interval + "\"");
        EXPECT_EQ(pulses(component, 6, c.dt), c.sent) << c.interval << " at " << c.dt;
    }
    EXPECT_EQ(mIntCalls.back(), (std::pair<int32_t, int32_t>{3, 8}));
}

TEST_F(EvComForceGeneratorTest, ANearZeroForceSendsNothingButTheCountdownRestarts) {
    cEvComForceGenerator& component = generator(R"("mInterval":"5,5","mForce":"0,0")");
    mFloats = {0.0f};
    component.update(1.0f);
    EXPECT_TRUE(mReceiver.mOffered.empty());
    EXPECT_EQ(component.mCountdown, 5.0f);
    // The scripted draw ignores the bounds "0,0", so a tiny force other than zero can be tried. It
    // is still treated as no force.
    mFloats = {0.000009f};
    // A step of 5 uses up the whole countdown, so this update draws a force again and restarts at
    // 5.
    component.update(5.0f);
    EXPECT_TRUE(mReceiver.mOffered.empty());
    EXPECT_EQ(component.mCountdown, 5.0f);
    EXPECT_EQ(mFloatCalls.size(), 2u) << "no angle is drawn for a pulse not sent";
}

TEST_F(EvComForceGeneratorTest, TheRecordAndItsRangeFromTheObjectsSize) {
    // The pulse reaches a flat receiver while its height lies within the range.
    const struct {
        Vx::Vec3 half;
        float height;
        bool reached;
    } cases[] = {
        {{20, 50, 10}, 99.0f, true},
        {{20, 50, 10}, 101.0f, false},
        {{150, 250, 100}, 249.0f, true},
        {{150, 250, 100}, 251.0f, false},
    };
    for (const auto& c : cases) {
        mObject.mHalf = c.half;
        mReceiver.setHeight(c.height);
        // Hits left from the previous case would otherwise be counted in getHitCount below.
        mReceiver.takeHits();
        mReceiver.mOffered.clear();
        cEvComForceGenerator& component = generator(R"("mForce":"-2,3")");
        mFloats = {2.5f, -1.0f};
        component.update(1.0f);
        ASSERT_FALSE(mReceiver.mOffered.empty());
        // The record is checked for the unreached heights as well, since the spy keeps what it is
        // offered.
        const EFFECT_HIT_T& hit = mReceiver.mOffered.back();
        EXPECT_EQ(hit.mKind, cEvComForceGenerator::kHitKind);
        EXPECT_EQ(hit.mSize, c.half.y);
        // The strength is the drawn force as it stands, 2.5 here, while mForce stays 0.
        EXPECT_EQ(hit.mStrength, 2.5f);
        EXPECT_EQ(hit.mForce, 0);
        EXPECT_EQ(mReceiver.getHitCount(), c.reached ? 1u : 0u) << c.height;
    }
    // Four cases with two draws each, the force at the even places and the angle at the odd ones.
    ASSERT_EQ(mFloatCalls.size(), 8u);
    EXPECT_EQ(mFloatCalls[0], (std::pair<float, float>{-2.0f, 3.0f}));
    EXPECT_NEAR(mFloatCalls[1].first, -3.14159265f, 1e-6f) << "the angle is drawn in [-pi, pi]";
    EXPECT_NEAR(mFloatCalls[1].second, 3.14159265f, 1e-6f);
}

TEST_F(EvComForceGeneratorTest, KeysRoundTripAndACopyPulsesAtOnce) {
    cEvComForceGenerator& component = generator(R"("mInterval":"30,90","mForce":"-0.5,2")");
    std::string out;
    component.writeInternal(out, 0);
    EXPECT_EQ(out, "\"mInterval\"\t: \"30,90\",\n\"mForce\"\t: \"-0.5,2\",\n");
    // Leaves the countdown at the drawn 30, so the 0 in the copy shows that the running value is
    // not carried over while the interval is.
    component.update(1.0f);
    auto copy = component.clone();
    EXPECT_EQ(static_cast<cEvComForceGenerator&>(*copy).mCountdown, 0.0f);
    EXPECT_EQ(static_cast<cEvComForceGenerator&>(*copy).mInterval.mMax, 90);

    cEvComPush push(mObject.mpEventObject.get());
    EXPECT_TRUE(push.reservedQueryA());
    std::string pushed;
    push.writeInternal(pushed, 0);
    EXPECT_EQ(pushed, "\"mPushSpeed\"\t: \"0.5\",\n\"mGravity\"\t: \"-0.98\",\n");
    push.readInternalChild(parseObject(R"({"mPushSpeed":"2"})"));
    EXPECT_EQ(push.mPushSpeed, 2.0f);
    EXPECT_EQ(push.mGravity, -0.98f) << "a missing key keeps its value";
    // The state is progress, not a setting: the copy starts again at 0 but keeps the speed of 2
    // that was read.
    push.mPushState = 3;
    auto pushCopy = push.clone();
    EXPECT_EQ(static_cast<cEvComPush&>(*pushCopy).mPushState, 0u);
    EXPECT_EQ(static_cast<cEvComPush&>(*pushCopy).mPushSpeed, 2.0f);
}

}  // namespace
}  // namespace yoha::test
