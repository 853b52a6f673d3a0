/*
 * Checks how the Homusubi boss sheds pieces as its HP falls, how they fly and land, and how
 * spawning pieces become spiders in the boss's platoon. A hit is imitated by setting the HP and
 * the Damage flag and running updateA, which makes the pieces; a piece's own update then moves it
 * and returns false once it has landed or flown too long. The flight record belongs to the class
 * and not to one boss, so it must be set before any piece can appear. Spiders come from landing
 * pieces, which respect the cap and the boss's death, or from spawnDiduvizo directly, which
 * ignores the cap. The platoon they join exists only after a first updateA, and updateB makes them
 * die with the boss.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BossWorld.h"
#include "character/cChrPlatoon.h"
#include "character/cChrSpeak.h"
#include "character/iChrLife.h"
#include "heroine/species/cChrExHomusubi.h"

using namespace yoha::test;
using Fire = cChrExHomusubi;
using C = tCharacter;

class HomusubiTest : public BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        // The record is static and would outlive the test, so it is cleared on both sides; a test
        // that sets none can count on there being none.
        Fire::clearPieceParam();
    }
    void TearDown() override {
        Fire::clearPieceParam();
        BossWorld::TearDown();
    }

    // The boss's HP out of 100, and a frame of the character whose previous frame had Damage
    // or not.
    static void hitTo(tCharacter& character, float hp, bool damaged) {
        // With a maximum of 100 the HP reads as a percentage: 96 gives the rate 0.96 that is
        // compared with mLastHpRate.
        iChrLife& life = *character.getMainLife();
        *life.mpHpMax = 100;
        life.setHp(hp);
        // The flag has to be in place before updateA, which takes it as the state left by the
        // previous frame.
        if (damaged) {
            character.setFlag(2, C::STATE_FLAG_DAMAGE);
        } else {
            character.clearFlag(2, C::STATE_FLAG_DAMAGE);
        }
        character.setFrameDelta(1.0f);
        character.updateA();
    }
    static size_t countKind(const Fire& fire, uint8_t kind) {
        return static_cast<size_t>(std::count_if(fire.getPieces().begin(), fire.getPieces().end(),
                                                 [kind](const auto& piece) { return piece->mKind == kind; }));
    }
    size_t teamSize() const { return mCharacters->getTeam(1).size(); }

    // Equal lower and upper launch speeds leave nothing to chance: the piece sinks by exactly 10
    // per frame, with no sideways speed and no gravity, so its height can be worked out by hand.
    static constexpr Fire::PIECE_PARAM_T kFall{0.0f, -10.0f, -10.0f, 0.0f};
};

TEST_F(HomusubiTest, HpDropsShedAtMostThreeSmallAndOneLargePiece) {
    // The size of the drop does not matter: 0.02 and 0.5 both shed three small pieces and one
    // large. Without Damage the stored rate stays at 1.0 instead of following the HP, while a rise
    // moves it up to 0.8 and sheds nothing.
    const struct {
        const char* mName;
        float mLast;
        float mHp;
        bool mDamaged;
        size_t mSmall;
        size_t mLarge;
        float mLastAfter;
    } cases[] = {{"1.0 to 0.96", 1.0f, 96.0f, true, 3, 1, 0.96f},
                 {"1.0 to 0.5 crosses many steps", 1.0f, 50.0f, true, 3, 1, 0.5f},
                 {"1.0 to 0.98 crosses both", 1.0f, 98.0f, true, 3, 1, 0.98f},
                 {"no Damage in the previous frame", 1.0f, 50.0f, false, 0, 0, 1.0f},
                 {"a rise", 0.5f, 80.0f, true, 0, 0, 0.8f}};
    Fire::setPieceParam({4.0f, 10.0f, 12.0f, -0.5f});
    tCharacter& character = *boss("Homusubi");
    Fire& fire = ex<Fire>(character);
    character.mAttackInfos[1]->mContact = Vx::Vec3(100.0f, 200.0f, 50.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // The reset drops the pieces of the case before, which would otherwise be counted again.
        fire.reset();
        fire.mLastHpRate = c.mLast;
        hitTo(character, c.mHp, c.mDamaged);
        EXPECT_EQ(countKind(fire, Fire::PIECE_SCATTER), c.mSmall);
        EXPECT_EQ(countKind(fire, Fire::PIECE_SPAWN), c.mLarge);
        EXPECT_FLOAT_EQ(fire.mLastHpRate, c.mLastAfter);
    }
}

TEST_F(HomusubiTest, PiecesFlyByACopyOfTheRecordAndNoneWithoutOne) {
    tCharacter& character = *boss("Homusubi");
    Fire& fire = ex<Fire>(character);
    character.mAttackInfos[1]->mContact = Vx::Vec3(100.0f, 200.0f, 50.0f);

    hitTo(character, 50.0f, true);
    EXPECT_TRUE(fire.getPieces().empty()) << "no record set";
    // The stored rate follows the HP even when nothing can be shed, so a record set later does not
    // make up for this drop. That is why the rate is put back to 1.0 by hand further down.
    EXPECT_FLOAT_EQ(fire.mLastHpRate, 0.5f);

    {
        // The script's data goes away once the record is set.
        std::vector<uint8_t> data = record(16, {{0, 4.0f}, {4, 10.0f}, {8, 12.0f}, {12, -0.5f}});
        // Twelve bytes are four short of a record, and the next one is long enough but holds a
        // NaN. Neither may leave a record behind.
        EXPECT_FALSE(Fire::setPieceParam(std::span<const uint8_t>(data.data(), 12)));
        const std::vector<uint8_t> bad = record(16, {{0, 4.0f}, {4, NAN}, {8, 12.0f}, {12, -0.5f}});
        EXPECT_FALSE(Fire::setPieceParam(bad));
        EXPECT_FALSE(Fire::getPieceParam().has_value());
        EXPECT_TRUE(Fire::setPieceParam(data));
        // Four bytes of 0xFF read as a NaN, so a record that still pointed into this data would
        // fail the speed checks below.
        std::fill(data.begin(), data.end(), 0xFF);
    }
    fire.mLastHpRate = 1.0f;
    hitTo(character, 96.0f, true);
    ASSERT_EQ(fire.getPieces().size(), 4u);
    for (const auto& piece : fire.getPieces()) {
        EXPECT_GE(piece->mVelocity.y, 10.0f);
        EXPECT_LE(piece->mVelocity.y, 12.0f);
        // A spawning piece moves only along x, at up to 4, while a scattering one has the full
        // speed of 4 in some direction of the x-z plane. The exact z of 50, the contact point's,
        // also shows that new pieces are not moved in the frame that makes them.
        if (piece->mKind == Fire::PIECE_SPAWN) {
            EXPECT_LE(std::fabs(piece->mVelocity.x), 4.0f);
            EXPECT_EQ(piece->mVelocity.z, 0.0f);
            EXPECT_EQ(piece->mMatrix.r3.z, 0.0f) << "spawning pieces fly in the plane z = 0";
        } else {
            EXPECT_NEAR(std::hypot(piece->mVelocity.x, piece->mVelocity.z), 4.0f, 0.01f);
            EXPECT_EQ(piece->mMatrix.r3.z, 50.0f);
        }
    }
    const float vy = fire.getPieces().front()->mVelocity.y;
    character.clearFlag(2, C::STATE_FLAG_DAMAGE);
    character.updateA();
    ASSERT_FALSE(fire.getPieces().empty());
    EXPECT_FLOAT_EQ(fire.getPieces().front()->mVelocity.y, vy - 0.5f);
}

TEST_F(HomusubiTest, APieceLandsOnTheStageAtZeroWithoutOneOrVanishesOverNothing) {
    tCharacter& character = *boss("Homusubi");
    Fire& fire = ex<Fire>(character);

    // No stage: down at 10 per frame from 100, landing once at 15 or below (the ninth frame).
    Fire::cPiece falling(Fire::PIECE_SCATTER, Vx::Vec3(30.0f, 100.0f, 0.0f), kFall);
    // Eight frames bring the piece from 100 to 20, still above 15. The ninth takes it to 10, and
    // landing then puts it on height 0.
    for (int frame = 1; frame < 9; ++frame) ASSERT_TRUE(falling.update(fire)) << frame;
    mAudio->update();
    const size_t thuds = countPlaying(228);
    EXPECT_FALSE(falling.update(fire));
    EXPECT_EQ(falling.mMatrix.r3.y, 0.0f);
    EXPECT_EQ(falling.mMatrix.r3.x, 30.0f);
    EXPECT_EQ(countPlaying(228), thuds + 1);

    // A stage with nothing below: 180 frames in the air, then gone without a landing.
    addStage("Homusubi_Field");
    mAudio->update();
    Fire::cPiece lost(Fire::PIECE_SCATTER, Vx::Vec3(30.0f, 100.0f, 0.0f), kFall);
    // With a stage present, height 0 no longer stands in for the ground: the piece falls past it
    // and is at -1690 after 179 frames.
    for (int frame = 1; frame < 180; ++frame) ASSERT_TRUE(lost.update(fire)) << frame;
    const size_t before = countPlaying(228);
    EXPECT_FALSE(lost.update(fire));
    EXPECT_EQ(countPlaying(228), before);
}

TEST_F(HomusubiTest, ALandingPieceMakesASpiderBelowTheCapAndWhileTheBossLives) {
    tCharacter& character = *boss("Homusubi");
    Fire& fire = ex<Fire>(character);
    // One update takes the piece from height 10 to 0, so it lands at once.
    const auto land = [&fire]() {
        Fire::cPiece piece(Fire::PIECE_SPAWN, Vx::Vec3(0.0f, 10.0f, 0.0f), kFall);
        EXPECT_FALSE(piece.update(fire));
    };

    size_t before = teamSize();
    land();
    EXPECT_EQ(teamSize(), before + 1) << "a missing platoon does not stop the spider";

    fire.updateA();
    cChrPlatoon* platoon = mCharacters->findPlatoon(fire.getPlatoonId());
    ASSERT_NE(platoon, nullptr);
    EXPECT_NE(platoon->mFlags & cChrPlatoon::FLAG_KEEP_EMPTY, 0u);
    EXPECT_NE(platoon->mFlags & cChrPlatoon::FLAG_AI_ACTIVE, 0u);
    for (int i = 0; i < 3; ++i) ASSERT_NE(fire.spawnDiduvizo(Vx::Vec3(100.0f * i, 0.0f, 0.0f)), nullptr);
    EXPECT_EQ(platoon->getMemberCount(), 3u);

    before = teamSize();
    land();
    EXPECT_EQ(teamSize(), before) << "the cap of three holds for landing pieces";
    tCharacter* forced = fire.spawnDiduvizo(Vx::Vec3());
    ASSERT_NE(forced, nullptr) << "the command ignores the cap";
    EXPECT_EQ(platoon->getMemberCount(), 4u);
    EXPECT_EQ(forced->mName, "Diduvizo");
    EXPECT_EQ(forced->mActionRequest.mAction, 242);
    EXPECT_EQ(forced->mAirRecoveryMode, 2);
    EXPECT_EQ(forced->mStatus->mDeathAllowed, 1);

    // Raising the cap to 10 leaves room beside the four members, so only the boss's death can stop
    // the next spider.
    fire.setDiduvizoMax(10);
    character.setFlag(0, C::CHR_FLAG_DEAD);
    before = teamSize();
    land();
    EXPECT_EQ(teamSize(), before) << "no spider after the boss died";
}

TEST_F(HomusubiTest, SpidersAlternateTheVoiceAndDieWithTheBoss) {
    tCharacter& character = *boss("Homusubi");
    Fire& fire = ex<Fire>(character);
    // This makes the platoon, so that the spiders below join it.
    fire.updateA();
    cChrSpeak& speak = *character.getSpeak();
    std::vector<tCharacter*> spiders;
    for (const int16_t voice : {252, 253, 252}) {
        spiders.push_back(fire.spawnDiduvizo(Vx::Vec3()));
        ASSERT_NE(spiders.back(), nullptr);
        ASSERT_EQ(speak.getDataCount(), 1u);
        EXPECT_EQ(speak.getData(0)->mVoice, voice);
        EXPECT_EQ(speak.getData(0)->mClass, 4);
        // The queue is emptied so that the next spider's line is again the only entry, at index 0.
        speak.stopAll();
    }

    // Run once with the boss alive, so that the deaths below can be put down to the flag alone.
    fire.updateB();
    for (const tCharacter* spider : spiders) EXPECT_NE(spider->mActionRequest.mKind, 3) << "the boss lives";
    character.setFlag(0, C::CHR_FLAG_DEAD);
    fire.updateB();
    for (const tCharacter* spider : spiders) EXPECT_EQ(spider->mActionRequest.mKind, 3);
    EXPECT_EQ(mCharacters->findPlatoon(fire.getPlatoonId())->getMemberCount(), 0u);
}

TEST_F(HomusubiTest, TheScriptCounterStopsAt255) {
    tCharacter& character = *boss("Homusubi");
    Fire& fire = ex<Fire>(character);
    // 300 is past the range of eight bits; a counter that wrapped would show 44 instead of 255.
    for (int i = 0; i < 300; ++i) fire.incrementScriptCounter();
    EXPECT_EQ(fire.getScriptCounter(), 255);
    fire.reset();
    EXPECT_EQ(fire.getScriptCounter(), 0);
}

TEST_F(HomusubiTest, WithoutASpiderRecordNoneIsMade) {
    // The records are replaced by a set without the spider's name, so the lookup finds nothing to
    // build from.
    writeRecords({"Usagi", "Ayu"});
    tCharacter& character = *boss("Homusubi");
    mark();
    EXPECT_EQ(ex<Fire>(character).spawnDiduvizo(Vx::Vec3()), nullptr);
    EXPECT_EQ(countInLog("cChrExHomusubi::spawnDiduvizo: no \"Diduvizo\""), 1u);
}

TEST_F(HomusubiTest, ThreeHundredFramesOfHitsThroughTheFrameLoop) {
    GroundShapes ground;
    ground.floor(0.0f, -2000.0f, 2000.0f);
    addStage("Homusubi_Field", {}, &ground);
    Fire::setPieceParam({3.0f, 8.0f, 12.0f, -0.5f});
    tCharacter& character = *boss("Homusubi");
    Fire& fire = ex<Fire>(character);
    *character.getMainLife()->mpHpMax = 100;
    character.getMainLife()->setHp(100.0f);
    size_t shed = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // Ten hits of 6, at frames 0 to 180, take the HP from 100 to 40, so the boss survives. A
        // piece launched at 12 from height 100 is down after about 55 frames, well within the 120
        // left after the last hit.
        if (frame % 20 == 0 && frame < 200) {
            character.getMainLife()->setHp(character.getMainLife()->getHp() - 6.0f);
            character.mAttackInfos[1]->mContact = Vx::Vec3(0.0f, 100.0f, 0.0f);
            character.setFlag(2, C::STATE_FLAG_DAMAGE);
        } else {
            character.clearFlag(2, C::STATE_FLAG_DAMAGE);
        }
        this->frame();
        // The list is empty again by the end, so its largest size is kept as proof that pieces
        // were shed at all.
        shed = std::max(shed, fire.getPieces().size());
    }
    EXPECT_GT(shed, 0u);
    EXPECT_TRUE(fire.getPieces().empty()) << "every piece has landed";
    const cChrPlatoon* platoon = mCharacters->findPlatoon(fire.getPlatoonId());
    ASSERT_NE(platoon, nullptr);
    EXPECT_EQ(platoon->getMemberCount(), 3u) << "landed spawning pieces filled the platoon to its cap";
}
