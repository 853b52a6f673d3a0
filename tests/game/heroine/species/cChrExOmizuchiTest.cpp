/*
 * Checks the Omizuchi boss, which makes two head characters once its model is there, and the
 * platoon that deals its attacks from a shuffled deck. The body keeps the heads' ids in two slots,
 * earth first and fire second, and each head finds its way back through its parent id and a neck
 * joint. The tests drive this by calling updateA or running whole frames, then compare ids,
 * attachments, log lines and random draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "LastBossWorld.h"
#include "character/cChrPlatoon.h"
#include "character/cChrStatus.h"
#include "framework/effect/EffectTestSupport.h"
#include "heroine/species/cChrExOmizuchi.h"
#include "heroine/species/cChrExOmizuchiDo.h"
#include "heroine/species/cChrExOmizuchiKa.h"
#include "heroine/species/cOmizuchiExPlatoon.h"
#include "system/cRandomPool.h"

using namespace yoha::test;

// Adds a seeded random pool to the boss world and helpers that look characters up by id or record
// name.
class OmizuchiTest : public LastBossWorld {
protected:
    void SetUp() override {
        LastBossWorld::SetUp();
        // Seeded draws: one generator, so every draw of the deck is counted on entry 0.
        if (!Vx::cRandomPool::get()) mPool = std::make_unique<Vx::cRandomPool>(1, 4242);
    }
    void TearDown() override {
        // The world goes first, so whatever it still holds can reach the pool until it is gone.
        // Resetting an empty mPool does nothing.
        LastBossWorld::TearDown();
        mPool.reset();
    }

    cChrExOmizuchi& ex(tCharacter& body) { return *dynamic_cast<cChrExOmizuchi*>(body.mChrEx.get()); }
    tCharacter* find(uint32_t id) { return mCharacters->findCharacter(id); }
    // How many characters of the record exist.
    int count(const char* name) {
        // n doubles as the index of the match asked for, so the loop ends at the first index
        // without a character and n is then the count.
        int n = 0;
        while (mCharacters->findCharacterNamed(name, false, static_cast<uint8_t>(n))) ++n;
        return n;
    }
    // Checks the binding from both ends: the ids on the head, and the very matrices its attachment
    // points at. The matrices are compared by address, so a copy with equal values would fail. A
    // failed ASSERT leaves this helper, and the calling test goes on.
    void expectBound(tCharacter& body, uint32_t headId, const char* joint) {
        tCharacter* head = find(headId);
        ASSERT_NE(head, nullptr) << joint;
        auto* child = dynamic_cast<iChrExOmizuchiChild*>(head->mChrEx.get());
        ASSERT_NE(child, nullptr) << joint;
        EXPECT_STREQ(child->getParentJoint().mName, joint);
        EXPECT_EQ(child->mParentCharacterId, body.getId());
        EXPECT_EQ(head->getAttachId(), body.getId()) << joint;
        const Vx::cAttachment expected = body.createJointAttachment(joint, Vx::Vec3());
        // Without this, two null pointers would compare equal below and a missing joint would
        // pass.
        ASSERT_NE(expected.getJointMatrix(), nullptr) << "the serpent model has " << joint;
        EXPECT_EQ(head->mAttach.getJointMatrix(), expected.getJointMatrix()) << joint;
        EXPECT_EQ(head->mAttach.getTargetMatrix(), expected.getTargetMatrix()) << joint;
    }

    std::unique_ptr<Vx::cRandomPool> mPool;
};

TEST_F(OmizuchiTest, HeadsAreMadeOnceTheBodyHasItsModelAndBoundToTheNeck) {
    tCharacter& body = *boss("Omizuchi");
    // Set before the heads exist, as they take the body's level when they are made: level mode 1
    // with level 7 is expected below.
    body.mStatus->mLevel = 7;
    cChrExOmizuchi& serpent = ex(body);
    for (int frame = 0; frame < 3; ++frame) serpent.updateA();
    EXPECT_EQ(serpent.mChildrenMade, 0) << "no model yet: tried again each frame";
    EXPECT_EQ(count("OmizuchiDo") + count("OmizuchiKa"), 0);

    body.loadModel(kSerpentModel);
    serpent.updateA();
    EXPECT_EQ(serpent.mChildrenMade, 1);
    expectBound(body, serpent.mChildIds[0], "Root_Neck_Tsuchi");
    expectBound(body, serpent.mChildIds[1], "Root_Neck_Hi");
    tCharacter& earth = *find(serpent.mChildIds[0]);
    EXPECT_NE(dynamic_cast<cChrExOmizuchiDo*>(earth.mChrEx.get()), nullptr);
    EXPECT_NE(dynamic_cast<cChrExOmizuchiKa*>(find(serpent.mChildIds[1])->mChrEx.get()), nullptr);
    EXPECT_EQ(earth.mTeam, body.mTeam);
    EXPECT_EQ(earth.mStatus->getOverride().mLevelMode, 1);
    EXPECT_EQ(earth.mStatus->getOverride().mLevel, 7);

    // The whole family is one platoon; the heads run on the list after the body's.
    frame();
    EXPECT_EQ(earth.getList(), body.getList() + 1);
    cChrPlatoon* platoon = mCharacters->findNamedPlatoon("Omizuchi");
    ASSERT_NE(platoon, nullptr);
    EXPECT_EQ(platoon->getMemberCount(), 3u);
    // Another update with both heads in place must not make a second pair.
    serpent.updateA();
    EXPECT_EQ(count("OmizuchiDo"), 1);
    EXPECT_EQ(count("OmizuchiKa"), 1);

    // The script takes a head off and puts it back.
    iChrExOmizuchiChild::commandDetachFromParent(earth);
    EXPECT_EQ(earth.getAttachId(), 0u);
    EXPECT_FALSE(earth.mAttach.hasTarget());
    // The head looks its parent up again before it attaches, since attaching needs a parent to
    // attach to.
    iChrExOmizuchiChild::commandFindParent(earth);
    iChrExOmizuchiChild::commandAttachToParent(earth);
    expectBound(body, earth.getId(), "Root_Neck_Tsuchi");
}

TEST_F(OmizuchiTest, ResetRemakesOnlyTheHeadsThatAreGone) {
    tCharacter& body = *boss("Omizuchi", 0, kSerpentModel);
    cChrExOmizuchi& serpent = ex(body);
    serpent.updateA();
    const uint32_t earthId = serpent.mChildIds[0];
    const uint32_t fireId = serpent.mChildIds[1];

    body.reset(0);
    // The reset clears the mark but keeps the ids, so the next updateA can find the living heads
    // and take them back.
    EXPECT_EQ(serpent.mChildrenMade, 0);
    serpent.updateA();
    EXPECT_EQ(serpent.mChildIds[0], earthId);
    EXPECT_EQ(serpent.mChildIds[1], fireId);
    EXPECT_EQ(count("OmizuchiKa"), 1);

    find(fireId)->kill();
    // A killed character is not gone at once. Up to three frames are allowed for its removal, and
    // the ASSERT makes sure it has happened before the remake is tested.
    for (int f = 0; f < 3 && find(fireId); ++f) frame();
    ASSERT_EQ(find(fireId), nullptr);
    body.reset(0);
    serpent.updateA();
    EXPECT_EQ(serpent.mChildIds[0], earthId);
    // The new fire head has its own id in the same slot, while the earth head, still alive, keeps
    // its old one.
    EXPECT_NE(serpent.mChildIds[1], fireId);
    EXPECT_EQ(count("OmizuchiDo"), 1);
    EXPECT_EQ(count("OmizuchiKa"), 1);
    expectBound(body, serpent.mChildIds[1], "Root_Neck_Hi");
}

TEST_F(OmizuchiTest, BattlePhaseDealsItsDeck) {
    boss("Omizuchi");
    cOmizuchiExPlatoon* fight = cOmizuchiExPlatoon::findNamed();
    ASSERT_NE(fight, nullptr);
    EXPECT_EQ(fight->mPhase, 0);
    EXPECT_EQ(fight->mRandomTable.getSize(), 4);

    cOmizuchiExPlatoon::commandSetBattlePhase(1);
    // Phase 0 deals from 4 entries and phase 1 from 5, so the size shows which deck is loaded.
    EXPECT_EQ(fight->mRandomTable.getSize(), 5);
    fight->draw(0);
    cOmizuchiExPlatoon::commandSetBattlePhase(1);
    EXPECT_EQ(fight->mRandomTable.getCursor(), 1) << "the same phase leaves the deck alone";

    mark();
    // Phase 3 is past the last deck. The number is stored all the same, so the second call counts
    // as the same phase and logs nothing, while the old deck of 5 stays with its cursor at 1.
    cOmizuchiExPlatoon::commandSetBattlePhase(3);
    cOmizuchiExPlatoon::commandSetBattlePhase(3);
    EXPECT_EQ(countInLog("cOmizuchiExPlatoon::setBattlePhase: Overflow (3 >= 3)"), 1u);
    EXPECT_EQ(fight->mPhase, 3);
    EXPECT_EQ(fight->mRandomTable.getSize(), 5);
    EXPECT_EQ(fight->mRandomTable.getCursor(), 1);

    cOmizuchiExPlatoon::commandSetBattlePhase(0);
    ASSERT_EQ(fight->mRandomTable.getSize(), 4);
    Vx::cRandomPool* pool = Vx::cRandomPool::get();
    // Summed over the entries, so the count holds whichever entry the shuffle draws from.
    const auto drawCount = [pool] {
        uint32_t total = 0;
        for (uint32_t i = 0; i < pool->getEntryCount(); ++i) total += pool->getDrawCount(i);
        return total;
    };
    std::vector<int> dealt;
    for (int i = 0; i < 4; ++i) {
        const uint32_t draws = drawCount();
        dealt.push_back(cOmizuchiExPlatoon::commandDraw());
        // Dealing a card takes no random number. The fourth card empties the deck and brings on a
        // shuffle, which costs 4 draws, one per card.
        EXPECT_EQ(drawCount() - draws, i < 3 ? 0u : 4u) << "reshuffled right after the fourth";
    }
    // The order is random, so the cards are sorted first; what counts is that 0 to 3 come up once
    // each in a round.
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fight->mRandomTable.getCursor(), 0);
    EXPECT_EQ(fight->draw(0xFF), cOmizuchiExPlatoon::kNoDraw) << "an excluded index answers 255";

    mCharacters->clearNamedPlatoons();
    EXPECT_EQ(cOmizuchiExPlatoon::commandDraw(), cOmizuchiExPlatoon::kNoDraw);
    // With no platoon there is no phase to set, and the call must simply return.
    cOmizuchiExPlatoon::commandSetBattlePhase(2);
}

TEST_F(OmizuchiTest, AMissingHeadRecordIsWarnedOnceAndSkipped) {
    // Leaves out the record of the fire head.
    writeRecords({"Omizuchi", "OmizuchiDo"});
    tCharacter& body = *boss("Omizuchi", 0, kSerpentModel);
    mark();
    // The body goes on updating for 100 frames, so a warning repeated on each try would show up in
    // the count.
    for (int f = 0; f < 100; ++f) frame();
    EXPECT_EQ(countInLog("cChrExOmizuchi::spawnChildren"), 1u);
    // The name appears in the body's own warning and nowhere else, which means the manager was not
    // asked to make the character.
    EXPECT_EQ(countInLog("OmizuchiKa"), 1u) << "no refusal of the manager on top";
    EXPECT_EQ(count("OmizuchiDo"), 1);
    EXPECT_EQ(ex(body).mChildIds[1], 0u);

    // Only the Ka head keeps handed-over effects.
    tCharacter& earth = *find(ex(body).mChildIds[0]);
    mark();
    cChrExOmizuchiKa::commandAddOwnedEffect(earth, 1, 2);
    EXPECT_EQ(countInLog("cChrExOmizuchiKa::addOwnedEffect"), 1u);
}

TEST_F(OmizuchiTest, TheKaHeadEndsTheEffectsItWasHanded) {
    const auto effect = makeEffect({{Vx::EFT_KIND_RING, 0, 2, 600, 2, 0}});
    Vx::cEftGroup* group = mEffects->spawn(effect.get(), Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    tCharacter& body = *boss("Omizuchi", 0, kSerpentModel);
    ex(body).updateA();
    tCharacter& fire = *find(ex(body).mChildIds[1]);
    cChrExOmizuchiKa::commandAddOwnedEffect(fire, group->mId, 0);
    // Neither number belongs to a group this test made, so the kill below also has to get past an
    // id without an effect.
    cChrExOmizuchiKa::commandAddOwnedEffect(fire, 0, 12345);
    EXPECT_EQ(dynamic_cast<cChrExOmizuchiKa*>(fire.mChrEx.get())->mOwnedEffects.size(), 2u);
    // Handing an effect over does not end it; that comes with the head's death.
    EXPECT_FALSE(group->isKilled());
    fire.kill();
    EXPECT_TRUE(group->isKilled());
}
