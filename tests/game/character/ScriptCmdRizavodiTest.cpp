// Command group 48's hagoromo commands on the dark double's cloth: handles, the throw's
// direction, direction codes, actions and the hold's components, the roll, and the status read
// while the cloth updates on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "GroupScriptRunner.h"
#include "character/tYorune.h"
#include "game/heroine/cloth/ClothOwner.h"
#include "heroine/cloth/cRizavodiActHold.h"
#include "heroine/cloth/cRizavodiActLerp.h"
#include "heroine/cloth/cRizavodiActRoll.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

class RizavodiCommandTest : public GroupScriptRunner<ClothOwnerWorld> {
protected:
    // The dark double at the origin with its ribbon made and started.
    tYoruneDark& dark() {
        auto* made = dynamic_cast<tYoruneDark*>(enemy("Yorune"));
        EXPECT_NE(made, nullptr);
        made->loadModel(modelPath());
        place(*made, Vec3());
        if (!made->mRizavodi.mRibbon) {
            tRizavodi* ribbon = made->mRizavodi.createRibbon(anchorsOf(*made));
            EXPECT_NE(ribbon, nullptr);
            if (ribbon) ribbon->start();
        }
        return *made;
    }
    // Runs the line with r10 = the cloth handle (and r11 = a second handle).
    tScriptCmd& cloth(const cChrRizavodi& c, const std::string& line, uint64_t second = 0) {
        return run(line, {{10, handle(&c)}, {11, second}});
    }
    // Turns the character to face the camera's right, or away from it.
    static void face(tCharacter& character, bool right) {
        for (const float yaw : {-90.0f, 90.0f}) {
            character.mAngle.y = yaw;
            place(character, character.getPosition());
            if (character.checkCameraFacing() == right) return;
        }
        ADD_FAILURE() << "no facing";
    }
};

TEST_F(RizavodiCommandTest, HandlesAreTheClothOfALiveCharacter) {
    tYoruneDark& d = dark();
    cChrRizavodi& c = d.mRizavodi;
    EXPECT_EQ(reg(on(&d, "48.11 r10"), 6), handle(&c));
    cloth(c, "48.17 r10");
    EXPECT_EQ(c.mThrowCount, 1u);
    cloth(c, "48.16 r10, #1");
    EXPECT_TRUE(c.mRibbon->mFlag & tRizavodi::FLAG_HIDDEN);
    cloth(c, "48.16 r10, #0");
    EXPECT_FALSE(c.mRibbon->mFlag & tRizavodi::FLAG_HIDDEN);

    // A cloth no live character holds (an owner of the tests' own class, a stray value) is
    // never followed.
    ClothOwner& other = owner();
    run("48.17 r10", {{10, handle(&other.mCloth)}});
    EXPECT_EQ(other.mCloth.mThrowCount, 0u);
    EXPECT_EQ(regFloat(run("48.27 r10", {{10, handle(&c) + 4}}), 6), 0.0);
    EXPECT_EQ(reg(run("48.26 r10", {{10, handle(&c) + 4}}), 3), 0u);
}

TEST_F(RizavodiCommandTest, StretchTakesThePadOrTheAngle) {
    tYoruneDark& d = dark();
    cChrRizavodi& c = d.mRizavodi;
    cRizavodiTopEx& tip = *c.getTip();
    d.mCommandInput.mButtons = 2;
    cloth(c, "48.18 r10, #-1.0");
    EXPECT_EQ(c.mRibbon->mState, tRizavodi::STATE_OUT);
    expectNear(tip.mStretchDirection, Vec3(-1, 0, 0), 1e-5f);
    cloth(c, "48.18 r10, #0.0");
    expectNear(tip.mStretchDirection, Vec3(0, 1, 0), 1e-5f);
    cloth(c, "48.18 r10, #90.0");
    expectNear(tip.mStretchDirection, Vec3(1, 0, 0), 1e-5f);
    EXPECT_NEAR(regFloat(cloth(c, "48.27 r10"), 6), 90.0, 1e-3);

    // The tip's settings.
    cloth(c, "48.22 r10, #0.75");
    EXPECT_EQ(tip.mStretch.mCurrent, 0.75f);
    EXPECT_FALSE(tip.mStretch.isActive());
    cloth(c, "48.23 r10, #0");
    EXPECT_FALSE(tip.mbHitTest);
    cloth(c, "48.24 r10, #2.5");
    EXPECT_EQ(tip.mBow, 2.5f);
}

TEST_F(RizavodiCommandTest, DirectionCodesOfTheHitAngle) {
    tYoruneDark& d = dark();
    cChrRizavodi& c = d.mRizavodi;
    EXPECT_EQ(reg(cloth(c, "48.30 r10"), 6), 0u) << "no hit: undefined";
    EXPECT_EQ(regFloat(cloth(c, "48.29 r10"), 6), 90.0);
    const struct {
        float mDegrees;
        uint64_t mCode;
    } cases[] = {{14.0f, 4}, {74.0f, 5}, {104.0f, 1}, {106.0f, 9}, {170.0f, 8}};
    // The hagoromo's angle scale runs with the cosine from straight up: 0 up, 90 level, 180
    // straight down.
    for (const auto& k : cases) {
        const float a = std::acos(1.0f - k.mDegrees / 90.0f);
        fieldHit(c, d.mCenter + Vec3(std::sin(a), std::cos(a), 0.0f) * 200.0f, "");
        EXPECT_EQ(reg(cloth(c, "48.30 r10"), 6), k.mCode) << k.mDegrees;
        EXPECT_NEAR(regFloat(cloth(c, "48.29 r10"), 6), k.mDegrees, 1e-3) << k.mDegrees;
    }
    EXPECT_EQ(chrEx_angleToDirectionBits(105.0f), 9u) << "exactly 105";
}

TEST_F(RizavodiCommandTest, HoldWithoutAHitLeavesNoActionAndTheComponentsAnswerZero) {
    tYoruneDark& d = dark();
    cChrRizavodi& c = d.mRizavodi;
    cloth(c, "48.35 r10, $10, $20");
    EXPECT_EQ(c.getAction(), nullptr);
    const char* reads[] = {"48.38 r10", "48.44 r10", "48.45 r10"};
    for (const char* line : reads) EXPECT_EQ(reg(cloth(c, line), 6), 0u) << line;
    EXPECT_EQ(regFloat(cloth(c, "48.39 r10"), 6), 0.0);
    cloth(c, "48.40 r10, $10, $1, $2.0, $90.0");
    cloth(c, "48.41 r10, $5");
    cloth(c, "48.42 r10, $30.0");
    cloth(c, "48.43 r10, $10, $1, $2.0, $90.0");
    EXPECT_EQ(reg(cloth(c, "48.46 r10"), 6), 0u);
    cloth(c, "48.49 r10, $10, $1, $2.0, $90.0, $1");
    cloth(c, "48.52 r10, $1.0, $2.0");
    EXPECT_TRUE(std::isnan(c.mFinishParam.x)) << "no action, no finish pair";
}

TEST_F(RizavodiCommandTest, HoldComponentsOnAHeldCreature) {
    tYoruneDark& d = dark();
    cChrRizavodi& c = d.mRizavodi;
    tCharacter& prey = *creature(Vec3(200, 100, 0));
    characterHit(c, prey);
    EXPECT_EQ(reg(cloth(c, "48.26 r10"), 6), handle(&prey));

    cloth(c, "48.35 r10, $12, $8");
    auto* hold = dynamic_cast<cRizavodiActHold*>(c.getAction());
    ASSERT_NE(hold, nullptr);
    auto* turn = hold->getComponent<cRizavodiActHold::cComTurn>(cRizavodiActHold::COM_TURN);
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(reg(cloth(c, "48.38 r10"), 6), turn->mMode);
    EXPECT_EQ(regFloat(cloth(c, "48.39 r10"), 6), turn->mProgress.mDuration);

    cloth(c, "48.36 r10");
    ASSERT_EQ(c.getAction(), hold) << "the hold stays; its component changes";
    auto* smash = hold->getComponent<cRizavodiActHold::cComSmash>(cRizavodiActHold::COM_SMASH);
    ASSERT_NE(smash, nullptr);
    EXPECT_EQ(reg(cloth(c, "48.45 r10"), 3), smash->getState());
    // The end angle is negated while she faces away from the camera's right.
    for (const bool right : {true, false}) {
        face(d, right);
        cloth(c, "48.40 r10, $10, $0x101, $2.0, $90.0");
        EXPECT_NEAR(smash->mAngle.mEnd, (right ? 1.0f : -1.0f) * 1.5707963f, 1e-5f) << right;
        EXPECT_EQ(smash->mAngle.mDuration, 10.0f);
        EXPECT_EQ(smash->mAngle.mKind, 1u);
    }
    cloth(c, "48.37 r10, $150.0");
    auto* thrown = hold->getComponent<cRizavodiActHold::cComThrow>(cRizavodiActHold::COM_THROW);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->mTargetRadius, 150.0f);
    face(d, false);
    cloth(c, "48.43 r10, $20, $0, $2.0, $-90.0");
    EXPECT_NEAR(thrown->mAngle.mEnd, -1.5707963f, 1e-5f) << "the throw keeps its sign";
    cloth(c, "48.52 r10, $1.0, $2.0");
    EXPECT_EQ(c.mFinishParam.y, 2.0f);

    // A swing never waits; a lerp that has not run waits.
    cloth(c, "48.34 r10");
    ASSERT_NE(c.getAction(), nullptr);
    EXPECT_EQ(c.getAction()->getKind(), iRizavodiAct::KIND_SWING);
    exec("48.32 r10", {{10, handle(&c)}});
    EXPECT_TRUE(mbAtEnd);
    cloth(c, "48.31 r10");
    ASSERT_EQ(c.getAction()->getKind(), iRizavodiAct::KIND_LERP);
    exec("48.32 r10", {{10, handle(&c)}});
    EXPECT_TRUE(mbYielded);
}

TEST_F(RizavodiCommandTest, RollAngleAndLength) {
    tYoruneDark& d = dark();
    cChrRizavodi& c = d.mRizavodi;
    cloth(c, "48.20 r10, $0.0, $10.0, $0.0, \"R_Hand\"");
    auto* roll = dynamic_cast<cRizavodiActRoll*>(c.getAction());
    ASSERT_NE(roll, nullptr);
    EXPECT_EQ(reg(cloth(c, "48.46 r10"), 6), handle(&roll->mFrame));
    cloth(c, "48.47 r10, $1.0, $0.0, $0.0");
    expectNear(roll->mAxis, Vec3(1, 0, 0), 0.0f);
    cloth(c, "48.48 r10, #30.0");
    EXPECT_EQ(roll->mAngle.mCurrent, 30.0f);
    d.setFrameDelta(1.0f);
    cloth(c, "48.49 r10, $10, $0, $2.0, $130.0, $1");
    EXPECT_EQ(roll->mAngle.mEnd, 130.0f);
    EXPECT_EQ(roll->mAngle.mTime, 1.0f) << "advanced by one frame at once";
    cloth(c, "48.50 r10, #5.0");
    cloth(c, "48.51 r10, $4, $0, $2.0, $9.0, $0");
    EXPECT_EQ(roll->mLength.mCurrent, 5.0f);
    EXPECT_TRUE(roll->mLength.isActive());
    EXPECT_EQ(roll->mLength.mTime, 0.0f) << "no step asked";
    cloth(c, "48.21 r10");
    EXPECT_EQ(c.getAction(), nullptr);
}

// The hold's status is read under the cloth's lock while another thread replaces the action.
TEST_F(RizavodiCommandTest, StatusReadWhileTheClothChangesOnAnotherThread) {
    tYoruneDark& d = dark();
    cChrRizavodi& c = d.mRizavodi;
    tCharacter& prey = *creature(Vec3(200, 100, 0));
    characterHit(c, prey);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            std::lock_guard lock(c.mMutex);
            c.setAction(i % 2 ? iRizavodiAct::KIND_SWING : iRizavodiAct::KIND_HOLD);
            if (auto* hold = dynamic_cast<cRizavodiActHold*>(c.mAction.get())) hold->startSmash();
        }
    });
    for (int i = 0; i < 300; ++i) {
        const uint64_t state = reg(cloth(c, "48.45 r10"), 6);
        EXPECT_LE(state, 2u);
    }
    stop = true;
    writer.join();
}

}  // namespace
}  // namespace yoha::test
