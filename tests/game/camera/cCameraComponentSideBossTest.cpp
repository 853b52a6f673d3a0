#include "camera/cCameraComponentSideBoss.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "game/camera/CameraTestSupport.h"
#include "particle/sEffect.h"

namespace {

using Vx::Vec3;
using FOCUS_T = cCameraComponentSideBoss::FOCUS_T;

class TestPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

bool isQuietNaN(const Vec3& v) {
    return std::bit_cast<uint32_t>(v.x) == 0x7fc00000u && std::bit_cast<uint32_t>(v.y) == 0x7fc00000u &&
           std::bit_cast<uint32_t>(v.z) == 0x7fc00000u;
}

// The player in team 0 with characters around her, and a side-boss component on a camera
// whose delta is 1.
class SideBossFocus : public ::testing::Test {
protected:
    SideBossFocus() {
        auto player = std::make_unique<TestPlayer>();
        mpPlayer = player.get();
        mpPlayer->mId = 1;
        mCharacters.push_back(std::move(player));
        mManager.getTeam(0).add(mpPlayer);
        mpBoss = static_cast<cCameraComponentSideBoss*>(
            mCamera.addComponent(std::make_unique<cCameraComponentSideBoss>(&mCamera, "Boss")));
    }

    tCharacter* add(size_t team, uint32_t id, const Vec3& position) {
        mCharacters.push_back(std::make_unique<tCharacter>());
        tCharacter* character = mCharacters.back().get();
        character->mId = id;
        character->setPosition(position);
        mManager.getTeam(team).add(character);
        return character;
    }

    Vec3 focus(bool snap = false) {
        Vec3 out;
        mpBoss->calcFocusPoint(&out, *mpPlayer, snap);
        return out;
    }

    std::vector<uint32_t> ids() const {
        std::vector<uint32_t> out;
        for (const FOCUS_T& f : mpBoss->getFocusList()) out.push_back(f.mId);
        return out;
    }

    // Declared first, so that the teams go before the characters they refer to.
    std::vector<std::unique_ptr<tCharacter>> mCharacters;
    sCharacter mManager;
    tGameCamera mCamera;
    tCharacter* mpPlayer = nullptr;
    cCameraComponentSideBoss* mpBoss = nullptr;
};

TEST_F(SideBossFocus, NobodyNearGivesNaNAndAnEmptyList) {
    mpPlayer->setPosition(Vec3(100, 0, 0));
    // Exactly 2500 away (squared 6250000) is not near; neither are the others.
    add(1, 2, Vec3(2600, 0, 0));
    add(2, 3, Vec3(100, -2500, 0));
    add(1, 4, Vec3(100, 0, 1e6f));
    const float nan = std::bit_cast<float>(0x7fc00000u);
    add(1, 5, Vec3(nan, 0, 0));
    for (bool snap : {true, false}) {
        EXPECT_TRUE(isQuietNaN(focus(snap)));
        EXPECT_TRUE(mpBoss->getFocusList().empty());
    }

    // Just inside counts.
    add(2, 6, Vec3(100, 0, 2499.99f));
    EXPECT_EQ(focus(true), Vec3(100, 0, 2499.99f));
    EXPECT_EQ(ids(), std::vector<uint32_t>{6});
}

TEST_F(SideBossFocus, SnapGivesThePlainMeanOfTheNearCharacters) {
    mpPlayer->setPosition(Vec3(100, 0, 0));
    add(1, 7, Vec3(300, 0, 0));
    add(2, 5, Vec3(100, 600, 0));
    add(0, 9, Vec3(100, 0, -300));
    add(1, 8, Vec3(5000, 0, 0));
    // The player never takes part, though she stands in a team.
    const Vec3 out = focus(true);
    EXPECT_NEAR(out.x, 100 + 200.0 / 3, 1e-4);
    EXPECT_NEAR(out.y, 200, 1e-4);
    EXPECT_NEAR(out.z, -100, 1e-4);
    // Records in the order the characters came near: teams 0, 1, 2.
    EXPECT_EQ(ids(), (std::vector<uint32_t>{9, 7, 5}));
    for (const FOCUS_T& f : mpBoss->getFocusList()) {
        EXPECT_EQ(f.mWeight.mCurrent, 1.0f);
        EXPECT_EQ(f.mFlags, FOCUS_T::FLAG_NEAR);
    }
}

TEST_F(SideBossFocus, ArrivingCharacterCountsFromTheThirdCall) {
    mpPlayer->setPosition(Vec3(0, 0, 0));
    add(1, 2, Vec3(400, 100, -50));
    EXPECT_TRUE(isQuietNaN(focus()));
    EXPECT_TRUE(isQuietNaN(focus()));
    ASSERT_EQ(mpBoss->getFocusList().size(), 1u);
    EXPECT_EQ(mpBoss->getFocusList()[0].mWeight.mCurrent, 0.0f);
    float previous = 0.0f;
    for (int call = 3; call <= 100; ++call) {
        const Vec3 out = focus();
        EXPECT_NEAR(out.x, 400, 1e-2) << call;
        EXPECT_NEAR(out.y, 100, 1e-2) << call;
        EXPECT_NEAR(out.z, -50, 1e-2) << call;
        const float weight = mpBoss->getFocusList()[0].mWeight.mCurrent;
        EXPECT_GE(weight, previous) << call;
        previous = weight;
    }
    EXPECT_EQ(previous, 1.0f);
}

TEST_F(SideBossFocus, LeavingCharacterPullsTowardWhereItWasWhileItFades) {
    mpPlayer->setPosition(Vec3(0, 0, 0));
    add(1, 2, Vec3(1000, 0, 0));
    tCharacter* leaver = add(1, 3, Vec3(-1000, 0, 0));
    EXPECT_EQ(focus(true), Vec3(0, 0, 0));

    leaver->setPosition(Vec3(-1e5f, 0, 0));
    std::vector<float> xs;
    for (int call = 0; call < 200 && mpBoss->getFocusList().size() == 2; ++call) xs.push_back(focus().x);
    ASSERT_EQ(ids(), std::vector<uint32_t>{2});
    // The weight holds for two calls, then falls over the 90-frame pass; the focus moves from
    // the middle toward the character that stayed, never toward where the leaver is now.
    ASSERT_GE(xs.size(), 80u);
    ASSERT_LE(xs.size(), 95u);
    EXPECT_EQ(xs[0], 0.0f);
    EXPECT_EQ(xs[1], 0.0f);
    for (size_t i = 1; i + 1 < xs.size(); ++i) {
        EXPECT_GE(xs[i], xs[i - 1]);
        EXPECT_LT(xs[i], 1000.0f);
    }
    EXPECT_GT(xs[xs.size() / 2], 100.0f);
    // The call that erases the record counts only the one that stayed.
    EXPECT_EQ(xs.back(), 1000.0f);
    EXPECT_EQ(focus(), Vec3(1000, 0, 0));

    // Coming back half-way eases up from the present weight: no jump.
    leaver->setPosition(Vec3(-1000, 0, 0));
    const Vec3 back = focus();
    EXPECT_EQ(back, Vec3(1000, 0, 0));
    ASSERT_EQ(ids(), (std::vector<uint32_t>{2, 3}));
}

TEST_F(SideBossFocus, FlaggedCharacterFadesLikeOneThatLeft) {
    // The same scene twice: the leaver moves away in one, is flagged out in the other.
    auto run = [](bool flag) {
        std::vector<std::unique_ptr<tCharacter>> characters;
        sCharacter manager;
        tGameCamera camera;
        cCameraComponentSideBoss boss(&camera, "Boss");
        TestPlayer player;
        player.mId = 1;
        manager.getTeam(0).add(&player);
        for (uint32_t id : {2u, 3u}) {
            characters.push_back(std::make_unique<tCharacter>());
            characters.back()->mId = id;
            manager.getTeam(1).add(characters.back().get());
        }
        characters[0]->setPosition(Vec3(500, 0, 0));
        characters[1]->setPosition(Vec3(-700, 300, 0));
        std::vector<Vec3> out;
        std::vector<size_t> sizes;
        Vec3 point;
        boss.calcFocusPoint(&point, player, true);
        if (flag) {
            characters[1]->setFlag(3, 0x2000);
        } else {
            characters[1]->setPosition(Vec3(0, 9000, 0));
        }
        for (int call = 0; call < 100; ++call) {
            boss.calcFocusPoint(&point, player, false);
            out.push_back(point);
            sizes.push_back(boss.getFocusList().size());
        }
        manager.getTeam(0).clear();
        return std::make_pair(out, sizes);
    };
    const auto moved = run(false);
    const auto flagged = run(true);
    EXPECT_EQ(flagged.second, moved.second);
    ASSERT_EQ(flagged.first.size(), moved.first.size());
    for (size_t i = 0; i < moved.first.size(); ++i) EXPECT_EQ(flagged.first[i], moved.first[i]) << i;
    EXPECT_EQ(moved.second.back(), 1u);
    // Other bits of word 3 do not matter.
    EXPECT_EQ(tCharacter::SWITCH_FLAG_NO_FOCUS, 0x2000u);
}

TEST_F(SideBossFocus, ErasingAMiddleRecordStillStepsTheNextInTheSameCall) {
    mpPlayer->setPosition(Vec3(0, 0, 0));
    add(1, 2, Vec3(100, 0, 0));
    tCharacter* middle = add(1, 3, Vec3(200, 0, 0));
    tCharacter* last = add(1, 4, Vec3(300, 0, 0));
    focus(true);
    ASSERT_EQ(ids(), (std::vector<uint32_t>{2, 3, 4}));

    // The middle one leaves first, the last one ten calls later: both fade, the middle first.
    middle->setFlag(3, tCharacter::SWITCH_FLAG_NO_FOCUS);
    for (int call = 0; call < 10; ++call) focus();
    last->setFlag(3, tCharacter::SWITCH_FLAG_NO_FOCUS);
    bool erased = false;
    for (int call = 0; call < 120 && !erased; ++call) {
        const float lastTime = mpBoss->getFocusList().back().mWeight.mTime;
        const bool lastFading = mpBoss->getFocusList().back().mFlags == 0;
        focus();
        if (mpBoss->getFocusList().size() == 2) {
            erased = true;
            EXPECT_EQ(ids(), (std::vector<uint32_t>{2, 4}));
            // The record that moved into the erased one's place was stepped in that call.
            ASSERT_TRUE(lastFading);
            EXPECT_EQ(mpBoss->getFocusList().back().mWeight.mTime, lastTime + 1.0f);
            EXPECT_GT(mpBoss->getFocusList().back().mWeight.mCurrent, 0.0f);
        }
    }
    EXPECT_TRUE(erased);
}

TEST_F(SideBossFocus, ComponentStartsWithSnapAndStepsOnlyWithAShare) {
    mpPlayer->setPosition(Vec3(0, 0, 0));
    add(1, 2, Vec3(100, 0, 0));
    add(2, 3, Vec3(5000, 0, 0));

    // Without a player nothing is called.
    mpPlayer->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    EXPECT_EQ(mManager.getPlayer(), nullptr);
    mpBoss->reset();
    EXPECT_TRUE(mpBoss->getFocusList().empty());
    mpPlayer->clearFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    EXPECT_EQ(mManager.getPlayer(), mpPlayer);

    focus();
    ASSERT_EQ(ids(), std::vector<uint32_t>{2});
    EXPECT_EQ(mpBoss->getFocusList()[0].mWeight.mCurrent, 0.0f);
    // Starting empties the list and snaps the near ones to full weight.
    mpBoss->reset();
    ASSERT_EQ(ids(), std::vector<uint32_t>{2});
    EXPECT_EQ(mpBoss->getFocusList()[0].mWeight.mCurrent, 1.0f);
    EXPECT_EQ(mpBoss->mFov, 39.5f);

    // A character that comes near is only taken in while the component has a share.
    add(1, 4, Vec3(0, 100, 0));
    mpBoss->mWeight = 0.0f;
    mpBoss->update();
    EXPECT_EQ(ids(), std::vector<uint32_t>{2});
    mpBoss->mWeight = 0.5f;
    mpBoss->update();
    EXPECT_EQ(ids(), (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(mpBoss->mPrevWeight, 0.5f);
}

// Hidden characters (word 3 Visible or Disp) fade out exactly as one flagged out of the focus.
TEST_F(SideBossFocus, HiddenCharactersFadeLikeFlaggedOnes) {
    auto run = [](uint32_t bits) {
        std::vector<std::unique_ptr<tCharacter>> characters;
        sCharacter manager;
        tGameCamera camera;
        cCameraComponentSideBoss boss(&camera, "Boss");
        TestPlayer player;
        player.mId = 1;
        manager.getTeam(0).add(&player);
        for (uint32_t id : {2u, 3u}) {
            characters.push_back(std::make_unique<tCharacter>());
            characters.back()->mId = id;
            manager.getTeam(1).add(characters.back().get());
        }
        characters[0]->setPosition(Vec3(500, 0, 0));
        characters[1]->setPosition(Vec3(-700, 300, 0));
        std::vector<Vec3> out;
        Vec3 point;
        boss.calcFocusPoint(&point, player, true);
        characters[1]->setFlag(3, bits);
        for (int call = 0; call < 100; ++call) {
            boss.calcFocusPoint(&point, player, false);
            out.push_back(point);
        }
        manager.getTeam(0).clear();
        return std::make_pair(out, boss.getFocusList().size());
    };
    const auto flagged = run(tCharacter::SWITCH_FLAG_NO_FOCUS);
    EXPECT_EQ(flagged.second, 1u);
    for (uint32_t bits : {tCharacter::SWITCH_FLAG_VISIBLE, tCharacter::SWITCH_FLAG_DISP}) {
        const auto hidden = run(bits);
        EXPECT_EQ(hidden, flagged) << bits;
    }
}

}  // namespace

namespace yoha::test {
namespace {

// The boss view over the player and the characters near her, on a camera 1280 x 720.
class SideBossView : public CameraWorld {
protected:
    SideBossView() {
        mpPlayer->setPosition(Vec3(0, 0, 0));
        mpPlayer->mCenter = Vec3(0, 80, 0);
    }
    cCameraComponentSideBoss& boss() {
        mpBoss = std::make_unique<cCameraComponentSideBoss>(&makeCamera(), "Boss");
        return *mpBoss;
    }
    // A character of team 1 whose centre is 80 above its position.
    tCharacter* opponent(uint32_t id, const Vec3& position) {
        tCharacter* character = addCharacter(1, id);
        character->setPosition(position);
        character->mCenter = position + Vec3(0, 80, 0);
        return character;
    }

    sEffect mEffects;
    std::unique_ptr<cCameraComponentSideBoss> mpBoss;
};

TEST_F(SideBossView, TheDepthFollowsTheSpreadAndTheZoomFactors) {
    struct Case {
        float apart;
        float zoomNear;
        float zoomFar;
        float depth;
        float nearLimit;  // of a depth-of-field target 0.5
    };
    const Case cases[] = {
        {500, 1, 1, -900, 0.48f},   {1000, 1, 1, -1300, 0.5f}, {2000, 1, 1, -1300, 0.5f},
        {300, 2, 1, -700, 0.46f},   {1000, 1, 0.5f, -1200, 0.5f},
        {750, 1, 1, -1100, 0.49f},  // half way: s = 0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        mCharacterManager.getTeam(1).clear();
        opponent(2, Vec3(c.apart, 0, 0));
        cCameraComponentSideBoss& component = boss();
        component.reset();
        component.mZoomNear = c.zoomNear;
        component.mZoomFar = c.zoomFar;
        mEffects.mDof.mTargets[cDofUtility::NEAR] = 0.5f;
        mEffects.mDof.mNearLimit = 1.0f;
        component.mWeight = 1.0f;
        component.mPrevWeight = 0.0f;  // back from idle: the view at once
        component.update();
        EXPECT_NEAR(Vec3::distance(component.mEye, component.mLookAt), -c.depth, 1e-2f);
        EXPECT_LT(component.mEye.z, component.mLookAt.z);
        EXPECT_NEAR(mEffects.mDof.mNearLimit, c.nearLimit, 1e-6f);
    }
}

TEST_F(SideBossView, WithoutAWeightedTargetTheViewStays) {
    cCameraComponentSideBoss& component = boss();
    component.mEye = Vec3(1, 2, 3);
    component.mLookAt = Vec3(4, 5, 6);
    component.reset();
    opponent(2, Vec3(3000, 0, 0));  // beyond 2500
    component.mWeight = 1.0f;
    component.update();
    EXPECT_EQ(component.mEye, Vec3(1, 2, 3));
    EXPECT_EQ(component.mLookAt, Vec3(4, 5, 6));
    mpPlayer->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    opponent(3, Vec3(100, 0, 0));
    component.update();
    EXPECT_EQ(component.mLookAt, Vec3(4, 5, 6)) << "no player";
}

TEST_F(SideBossView, TheHeroineStaysInsideTheViewsEdges) {
    // Through the game camera: the boss view forced, a character 2400 to her right.
    opponent(2, Vec3(2400, 0, 0));
    tGameCamera& camera = makeCamera();
    camera.setupComponents();
    camera.forceComponent("Boss");
    camera.reset();
    step(300);
    float d[6];
    camera.getPlaneDistances(d, mpPlayer->mCenter, 0.0f);
    // The margin is laid on last frame's view at the framed point, turned 10 degrees towards
    // the character, so at her centre it holds within a few units.
    EXPECT_GE(d[2], 95.0f) << "about 100 inside the left edge";
    // Held back from the middle (1200) by her, yet leaning towards the character.
    EXPECT_LT(camera.mTarget.x, 1150.0f);
    EXPECT_GT(camera.mTarget.x, 300.0f);
    EXPECT_TRUE(std::isfinite(camera.mPosition.x) && std::isfinite(camera.mPosition.z));
}

TEST_F(SideBossView, AViewNarrowerThanTheMarginsKeepsHerCentre) {
    opponent(2, Vec3(500, 0, 0));
    cCameraComponentSideBoss& component = boss();
    // A view about 20 units wide at the framed point: both half-widths less the margin are
    // negative, and the look-at point takes her unraised centre.
    mpCamera->mPosition = Vec3(250, 80, -1000);
    mpCamera->mTarget = Vec3(250, 80, 0);
    mpCamera->mFov = 1.0f;
    mpCamera->updateMatrices();
    component.reset();
    EXPECT_EQ(component.mLookAt, Vec3(0, 80, 0));
    EXPECT_TRUE(std::isfinite(component.mEye.x) && std::isfinite(component.mEye.y));
}

}  // namespace
}  // namespace yoha::test
