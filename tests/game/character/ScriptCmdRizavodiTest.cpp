// Command group 48's hagoromo commands on the dark double's cloth: handles, the throw's
// direction, direction codes, actions and the hold's components, the roll, and the status read
// while the cloth updates on another thread; and the hunting heroine's own script stretching,
// holding and throwing under the frame loop.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "GroupScriptRunner.h"
#include "character/tChrPreProcess.h"
#include "character/tYorune.h"
#include "character/tYoruneHunt.h"
#include "game/heroine/cloth/ClothOwner.h"
#include "heroine/cloth/cRizavodiActHold.h"
#include "heroine/cloth/cRizavodiActLerp.h"
#include "heroine/cloth/cRizavodiActRoll.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"
#include "script/VxsAssembler.h"
#include "state/sSpec.h"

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

// The hunting heroine's own script under the frame loop: it stretches her hagoromo with no
// direction held, so the tip flies at the creature she faces; once the tip holds it, the
// script starts the hold's throw, spins the creature round her out to radius 150 and waits for
// the release, then retracts.
TEST_F(RizavodiCommandTest, AHuntingHeroineScriptStretchesHoldsAndThrowsUnderTheFrameLoop) {
    mSpec = std::make_unique<sSpec>();
    auto* pre = new tChrPreProcess();
    mTasks->add(pre, tChrPreProcess::kTaskList);
    mCharacters->mPreProcess = pre;
    mStage = &addStage();
    setShapes(*mStage, GroundShapes().floor(0.0f, -3000.0f, 3000.0f));
    auto* hero = dynamic_cast<tYoruneHunt*>(player("Yorune"));
    ASSERT_NE(hero, nullptr);
    hero->loadModel(modelPath());
    place(*hero, Vec3());
    tCharacter& foe = *creature(Vec3(hero->checkCameraFacing() ? 250.0f : -250.0f, 0, 0));

    const auto result = tools::assembleVxs(
        ".script 1 8 16\n"
        "    1.0 n16=2\n"
        "    48.11 r10\n"
        "    4.1 r12, r6\n"
        "    48.18 r12, #-1.0\n"
        "reach: 1.0 n16=1\n    48.26 r12\n    2.1 @reach\n"
        "    4.1 r20, r6\n"
        "    48.37 r12, $150.0\n"
        "    48.43 r12, $30, $0, $0.0, $540.0\n"
        "spin: 1.0 n16=1\n    48.45 r12\n    4.2 r6, #1\n    2.1 @spin\n"
        "    4.1 r21, r6\n"
        "    48.21 r12\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    hero->mScript = std::make_unique<tScriptCmd>(result.mImage, "Yorune.vxs", nullptr);
    uint64_t* r = hero->mScript->getRecord(1);
    r[10] = handle(hero);
    r[21] = kUnset;

    const auto frame = [this] {
        mGame->update();
        mTasks->updateFrame();
    };
    int frames = 0;
    for (; frames < 60 && r[20] == 0; ++frames) frame();
    ASSERT_EQ(r[20], handle(&foe)) << "the tip never held the creature";
    cChrRizavodi& cloth = hero->mRizavodi;
    ASSERT_NE(dynamic_cast<cRizavodiActHold*>(cloth.getAction()), nullptr);

    // The spin: the creature's angle round her, unwrapped, until the script sees the release.
    const auto angleOf = [&] {
        const Vec3 d = foe.getPosition() - hero->getPosition();
        return std::atan2(d.x, d.z);
    };
    float last = angleOf();
    float swept = 0.0f;
    for (; frames < 200 && r[21] == kUnset; ++frames) {
        frame();
        const float now = angleOf();
        float step = now - last;
        if (step > 3.14159265f) step -= 6.2831853f;
        if (step < -3.14159265f) step += 6.2831853f;
        swept += step;
        last = now;
    }
    ASSERT_NE(r[21], kUnset) << "the throw never ended";
    EXPECT_EQ(r[21], 2u) << "released";
    EXPECT_GT(std::fabs(swept), 6.2831853f) << "spun more than once round her";
    const Vec3 d = foe.getPosition() - hero->getPosition();
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 150.0f, 5.0f);

    for (int i = 0; i < 120 && cloth.mRibbon->mState != tRizavodi::STATE_STOWED; ++i) frame();
    EXPECT_EQ(cloth.getAction(), nullptr);
    EXPECT_EQ(cloth.mRibbon->mState, tRizavodi::STATE_STOWED);
}

}  // namespace
}  // namespace yoha::test
