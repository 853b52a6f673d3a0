// Command group 48's species commands on the fixture creatures and bosses: the species check,
// records at data offsets, waits, counters and lists, and calling pets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GroupScriptRunner.h"
#include "character/cChrAttachManager.h"
#include "character/iChrCreateParam.h"
#include "character/tChrPostProcess.h"
#include "character/tYoruneFarm.h"
#include "game/heroine/species/BossWorld.h"
#include "game/heroine/species/LastBossWorld.h"
#include "game/heroine/species/SpeciesWorld.h"
#include "heroine/species/cChrExHomusubi.h"
#include "heroine/species/cChrExKamo.h"
#include "heroine/species/cChrExKiji.h"
#include "heroine/species/cChrExOmizuchiKa.h"
#include "heroine/species/cChrExOnamazu.h"
#include "heroine/species/cChrExPet.h"
#include "heroine/species/cChrExZuro.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

class SpeciesCommandTest : public GroupScriptRunner<SpeciesWorld> {};

// A command of one species on a character of another species, or of none, consumes its
// arguments, changes nothing and answers 0.
TEST_F(SpeciesCommandTest, OtherSpeciesAndNoneOnlyMoveOn) {
    tCharacter* kiji = species("Kiji");
    tCharacter* kamo = species("Kamo");
    tCharacter* fox = enemy("Fox");
    ASSERT_TRUE(kiji && kamo && fox);
    ASSERT_EQ(fox->mChrEx, nullptr);
    const int32_t boxCount = ex<cChrExKamo>(*kamo).mBoxCount;
    const struct {
        const char* mLine;
        const char* mSpecies;
        uint32_t mRegister;
    } cases[] = {
        {"48.89 r10, $1.0, $2.0, $3.0, $4.0, $5.0, $6.0", "Kamo", 0},
        {"48.91 r10", "Kamo", 6},
        {"48.97 r10, $10, $20", "Kiji", 6},
        {"48.96 r10", "Kiji", 3},
        {"48.74 r10, #1.0, #2.0, #3.0, $30", "Zuro", 0},
        {"48.134 r10", "Homusubi", 0},
        {"48.110 r10, $5.0", "Onamazu", 6},
    };
    const std::pair<tCharacter*, const char*> targets[] = {{fox, "Fox"}, {kiji, "Kiji"}, {kamo, "Kamo"}};
    for (const auto& [target, name] : targets) {
        for (const auto& c : cases) {
            if (std::string(name) == c.mSpecies) continue;
            tScriptCmd& s = on(target, c.mLine);
            if (c.mRegister) {
                EXPECT_EQ(reg(s, c.mRegister), 0u) << c.mLine << " on " << name;
            }
        }
    }
    EXPECT_EQ(ex<cChrExKamo>(*kamo).mBoxCount, boxCount);
    EXPECT_EQ(reg(on(kamo, "48.91 r10"), 6), static_cast<uint64_t>(boxCount)) << "its own species";
    on(kamo, "48.89 r10, $1.0, $2.0, $3.0, $4.0, $5.0, $6.0");
    EXPECT_EQ(ex<cChrExKamo>(*kamo).mBoxCount, boxCount + 1);
    EXPECT_EQ(ex<cChrExKamo>(*kamo).mBox.mMax.z, 6.0f);
}

TEST_F(SpeciesCommandTest, ZuroWaitHoldsWhileItsFlightHasNotPassedTheValue) {
    tCharacter* zuro = species("Zuro", 0);
    tCharacter* yorune = player("Yorune", 0);
    ASSERT_TRUE(zuro && yorune);
    auto& flyer = ex<cChrExZuro>(*zuro);
    exec("48.76 r10, #0.5", {{10, handle(zuro)}});
    EXPECT_TRUE(mbAtEnd) << "not flying";
    on(zuro, "48.74 r10, #200.0, #100.0, #0.0, $10");
    ASSERT_TRUE(flyer.mProgress.isActive());
    zuro->setFrameDelta(1.0f);
    int waits = 0;
    for (int frame = 0; frame < 20; ++frame) {
        exec("48.76 r10, #0.5", {{10, handle(zuro)}});
        if (!mbYielded) break;
        EXPECT_LE(flyer.mProgress.mCurrent, 0.5f);
        ++waits;
        flyer.updateA();
    }
    EXPECT_TRUE(mbAtEnd);
    EXPECT_GT(flyer.mProgress.mCurrent, 0.5f);
    EXPECT_GE(waits, 4);
    // Past the end of the flight it goes on too.
    exec("48.76 r10, #2.0", {{10, handle(zuro)}});
    EXPECT_TRUE(mbYielded);
    for (int frame = 0; frame < 20 && flyer.mProgress.isActive(); ++frame) flyer.updateA();
    exec("48.76 r10, #2.0", {{10, handle(zuro)}});
    EXPECT_TRUE(mbAtEnd);
}

TEST_F(SpeciesCommandTest, PheasantWithoutATargetAnswersNoTarget) {
    tCharacter* kiji = species("Kiji");
    ASSERT_NE(kiji, nullptr);
    EXPECT_EQ(reg(on(kiji, "48.96 r10"), 3), 0u);
    EXPECT_EQ(regFloat(on(kiji, "48.97 r10, $10, $20"), 6), 0.0);
}

TEST_F(SpeciesCommandTest, CallingPetsAndThePetPairings) {
    startManagerTasks();
    cChrCreateParamPlayer param("Yorune");
    param.mTeam = 0;
    param.mColor = 1;
    auto* farmer = dynamic_cast<tYoruneFarm*>(create(param));
    ASSERT_NE(farmer, nullptr);
    tCharacter* dog = species("Inu", 0);
    tCharacter* cat = species("Neko", 0);
    tCharacter* loose = species("Inu", 0);
    ASSERT_TRUE(dog && cat && loose);
    Vx::cAttachment hand;
    dog->setAttachment(&hand, farmer->getId());
    cat->setAttachment(&hand, farmer->getId());
    on(farmer, "48.69 r10");
    EXPECT_EQ(dog->mActionRequest.mAction, cChrExPet::kLiftedAction);
    EXPECT_EQ(dog->mActionRequest.mKind, 1);
    EXPECT_EQ(cat->mActionRequest.mAction, cChrExPet::kLiftedAction);
    EXPECT_NE(loose->mActionRequest.mAction, cChrExPet::kLiftedAction);
    EXPECT_EQ(mPost->mAttachManager.getRequestCount(), 1u) << "the dog only, to the hand";

    const struct {
        uint8_t mSetting;
        tCharacter* mPet;
        uint64_t mExpected;
    } pairs[] = {{2, cat, 1}, {2, dog, 0}, {3, dog, 1}, {3, cat, 0}, {1, cat, 0}, {3, nullptr, 0}};
    for (const auto& p : pairs) {
        farmer->mCarryManure = p.mSetting;
        EXPECT_EQ(reg(on(farmer, "48.82 r10, r11", p.mPet), 3), p.mExpected) << int(p.mSetting);
    }
    EXPECT_EQ(reg(on(dog, "48.82 r10, r11", cat), 3), 0u) << "not the farming heroine";
}

class BossCommandTest : public GroupScriptRunner<BossWorld> {};

TEST_F(BossCommandTest, HomusubiCounterStopsAt255) {
    tCharacter* homusubi = boss("Homusubi");
    ASSERT_NE(homusubi, nullptr);
    auto& fire = ex<cChrExHomusubi>(*homusubi);
    fire.mScriptCounter = 253;
    for (int i = 0; i < 4; ++i) on(homusubi, "48.134 r10");
    EXPECT_EQ(fire.mScriptCounter, 255u);
    EXPECT_EQ(reg(on(homusubi, "48.133 r10"), 6), 255u);
    on(homusubi, "48.131 r10, #0x107");
    EXPECT_EQ(fire.mDiduvizoMax, 7u);
}

TEST_F(BossCommandTest, OnamazuFreesEveryWaterBall) {
    addEffect(cChrExOnamazu::kWaterBallEffect);
    tCharacter* catfish = boss("Onamazu");
    ASSERT_NE(catfish, nullptr);
    auto& fish = ex<cChrExOnamazu>(*catfish);
    for (int i = 0; i < 8; ++i) fish.spawnWaterBall(Vx::Vec3(0.0f, 100.0f, 0.0f), 50.0f, "Head");
    ASSERT_EQ(fish.countWaterBalls(), 8u);
    on(catfish, "48.111 r10");
    EXPECT_EQ(fish.countWaterBalls(), 0u);
    for (size_t slot = 0; slot < cChrExOnamazu::kWaterBallCount; ++slot) {
        EXPECT_EQ(fish.getWaterBall(slot).mEffectId, 0u);
        EXPECT_EQ(fish.getWaterBall(slot).mBallTime, -1.0f);
    }
    fish.mScriptCounter = 255;
    on(catfish, "48.109 r10, #9");
    EXPECT_EQ(reg(on(catfish, "48.108 r10"), 6), 0u) << "one more, wrapping";
}

// Records at data offsets: inside the image they are read; past its end, or with a null
// second character, the command consumes its word and does nothing.
TEST_F(BossCommandTest, RecordsAtDataOffsets) {
    tCharacter* spider = enemy("Diduvizo");
    tCharacter* homusubi = boss("Homusubi");
    ASSERT_TRUE(spider && homusubi);
    const std::string data = "rec: .float 1.0, 2.0, 3.0, 4.0, 5.0, 6.0\n";
    cChrExHomusubi::clearPieceParam();
    run("48.129 @rec", {}, data);
    ASSERT_TRUE(cChrExHomusubi::getPieceParam().has_value());
    EXPECT_EQ(cChrExHomusubi::getPieceParam()->mSpeedYMax, 3.0f);
    cChrExHomusubi::clearPieceParam();
    run("48.129 $0xFFFF0", {}, data);
    EXPECT_FALSE(cChrExHomusubi::getPieceParam().has_value()) << "past the image";
    run("48.129 @end", {}, "");
    EXPECT_FALSE(cChrExHomusubi::getPieceParam().has_value()) << "a record running past the end";

    const Vx::Vec3 before = spider->getPosition();
    run("48.106 r10, r11, #1, #30, @rec", {{10, handle(spider)}, {11, 0}}, data);
    EXPECT_TRUE(mbAtEnd);
    EXPECT_EQ(spider->getPosition().x, before.x);
    run("48.106 r10, r11, #1, #30, $0xFFFF0", {{10, handle(spider)}, {11, handle(homusubi)}}, data);
    EXPECT_TRUE(mbAtEnd);
}

class LastBossCommandTest : public GroupScriptRunner<LastBossWorld> {};

TEST_F(LastBossCommandTest, KaHeadKeepsItsOwnedPairs) {
    tCharacter* ka = boss("OmizuchiKa");
    tCharacter* body = boss("Omizuchi");
    ASSERT_TRUE(ka && body);
    run("48.144 r10, #12, #34", {{10, handle(ka)}});
    run("48.144 r10, #-1, #5", {{10, handle(ka)}});
    auto* head = dynamic_cast<cChrExOmizuchiKa*>(ka->mChrEx.get());
    ASSERT_NE(head, nullptr);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{12, 34}, {0xFFFFFFFFu, 5}};
    EXPECT_EQ(head->mOwnedEffects, expected);
    run("48.144 r10, #1, #2", {{10, handle(body)}});
    EXPECT_EQ(head->mOwnedEffects.size(), 2u) << "the body is no Ka head";
    run("48.145 r10, r11", {{10, handle(body)}});
}

}  // namespace
}  // namespace yoha::test
