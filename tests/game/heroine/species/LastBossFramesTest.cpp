/*
 * Drives the two last bosses through 300 frames with one fixed schedule and then checks the state
 * they end in. The setup makes three bodies, a serpent and a puppet heroine. Each pass of the loop
 * first issues the commands due at that frame number, then places the puppet on the beam, and only
 * then runs the frame and looks for the mirror's poison on her. That count, the trio's stage, the
 * serpent's heads and the battle phase are judged after the loop.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LastBossWorld.h"
#include "character/cChrAbility.h"
#include "character/cChrAccessory.h"
#include "character/cChrPlatoon.h"
#include "character/iChrLife.h"
#include "heroine/species/cChrExKikoudouji.h"
#include "heroine/species/cChrExOmizuchi.h"
#include "heroine/species/cKikoudoujiBodyKagami.h"
#include "heroine/species/cOmizuchiExPlatoon.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

using namespace yoha::test;

class LastBossFramesTest : public LastBossWorld {};

// Both last bosses on the stage through the frame loop: the three bodies with the preset
// model (the jewel flying its path, the mirror's beam switched on and off over a stand-in for
// the heroine, their HP falling through the stages), the serpent making and carrying its
// heads while the deck is dealt.
TEST_F(LastBossFramesTest, ThreeHundredFramesWithTheBeamOnAndOff) {
    // An existing pool is kept. One made here is local to the test body, so it lasts through the
    // loop but is gone before TearDown runs.
    std::unique_ptr<Vx::cRandomPool> pool;
    if (!Vx::cRandomPool::get()) pool = std::make_unique<Vx::cRandomPool>(1, 77);
    tCharacter* bodies[3];
    for (uint8_t body = 0; body < 3; ++body) {
        cChrCreateParamEnemy param(1, "Kikoudouji");
        param.mBody = body;
        param.mGround = 3;
        // Bodies 0, 1 and 2 stand at x = -300, 0 and 300.
        param.mPos = Vx::Vec3(-300.0f + 300.0f * body, 0.0f, 0.0f);
        bodies[body] = create(param);
        ASSERT_NE(bodies[body], nullptr);
        bodies[body]->loadModel(modelPath());
    }
    bodies[1]
        ->getAccessory(iKikoudoujiBody::kAccessorySlot)
        ->loadModelOrder(modelPath(), "Magatama", Vx::Vec3());
    tCharacter& serpent = *boss("Omizuchi", 0, kSerpentModel);
    tCharacter& heroine = *makePuppet(0, 0, true, 0);

    // The record lives in the test as the script's data would, and is read in place.
    std::vector<uint8_t> record(cKikoudoujiLaserParam::kSize, 0);
    // The vector holds plain bytes, so the values are copied in at the offsets the laser code
    // reads: floats at 4, 8 and 16, 16-bit values at 20 and 22. Everything else stays zero.
    const float range = 3000.0f, halfWidth = 300.0f, spread = 5.0f;
    const uint16_t divisor = 200, ramp = 30;
    std::memcpy(&record[4], &range, 4);
    std::memcpy(&record[8], &halfWidth, 4);
    std::memcpy(&record[16], &spread, 4);
    std::memcpy(&record[20], &divisor, 2);
    std::memcpy(&record[22], &ramp, 2);

    tCharacter& mirror = *bodies[2];
    // The mirror's id is part of the key, so the same poison name under another character's id is
    // not counted.
    const uint32_t poisonKey = Vx::hashString(cKikoudoujiBodyKagami::kPoisonName) + mirror.getId();
    int poisonedFrames = 0;
    for (int f = 0; f < 300; ++f) {
        switch (f) {
            case 5:
                // With the stops at 100 and 220 and the restart at 150, the beam is commanded on
                // for frames 5 to 99 and 150 to 219, 95 + 70 = 165 frames.
                cChrExKikoudouji::commandAimLaser(mirror, record.data(), record.size());
                cChrExKikoudouji::commandStartLaser(mirror, 0, 0);
                cChrExKikoudouji::commandStartPath(*bodies[1], 60, 0, 0.0f);
                // The points run from (50, 20, 0) to (200, 80, 0).
                for (int p = 1; p <= 4; ++p)
                    cChrExKikoudouji::commandAddPathPoint(*bodies[1], Vx::Vec3(50.0f * p, 20.0f * p, 0.0f));
                cOmizuchiExPlatoon::commandSetBattlePhase(1);
                break;
            case 100:
            case 220:
                cChrExKikoudouji::commandStopLaser(mirror);
                cChrExKikoudouji::commandReposition(*bodies[0]);
                break;
            case 150:
                cChrExKikoudouji::commandAimLaser(mirror, record.data(), record.size());
                cChrExKikoudouji::commandStartLaser(mirror, 0, 0);
                cChrExKikoudouji::commandClearPath(*bodies[1]);
                break;
            default:
                break;
        }
        if (f % 40 == 0) {
            // The rate starts at 1.0 and loses 0.1 every 40 frames: 0.9 at frame 40, 0.3 at frame
            // 280, the last one set.
            for (tCharacter* body : bodies) body->getMainLife()->setHpRate(1.0f - f / 400.0f);
            cOmizuchiExPlatoon::commandDraw();
        }
        // The stand-in stays a little ahead of the beam's origin, along its forward axis.
        if (const Vx::Matrix* beam = cChrExKikoudouji::commandGetLaserMatrix(mirror); beam && f >= 5) {
            // Positions are set by the character's origin, so the origin-to-centre offset is
            // subtracted to bring her centre, not her feet, onto the beam's axis.
            const Vx::Vec3 offset = heroine.mCenter - heroine.getPosition();
            const Vx::Vec3 point =
                beam->getTranslation() + Vx::Vec3(beam->r2.x, beam->r2.y, beam->r2.z) * 400.0f;
            heroine.setPosition(point - offset);
        }
        frame();
        for (const auto& contents : heroine.mAbility->mNamed)
            if (contents->mKey == poisonKey) ++poisonedFrames;
    }
    EXPECT_GT(poisonedFrames, 0) << "the beam reached the heroine while it was on";
    // Poison present on each frame from 5 to 299 would count 295 and fail here.
    EXPECT_LT(poisonedFrames, 300 - 5) << "and let her go while it was off";

    cChrPlatoon* trio = mCharacters->findNamedPlatoon("Kikoudouji");
    ASSERT_NE(trio, nullptr);
    EXPECT_GT(cKikoudoujiCombination::find(*trio)->mStage, 0);
    const cChrExOmizuchi& ex = *dynamic_cast<cChrExOmizuchi*>(serpent.mChrEx.get());
    // Each id the serpent holds must still resolve to a live entry in the manager, attached to the
    // serpent itself.
    for (const uint32_t id : ex.mChildIds) {
        const tCharacter* head = mCharacters->findCharacter(id);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->getAttachId(), serpent.getId());
    }
    EXPECT_EQ(cOmizuchiExPlatoon::findNamed()->mPhase, 1);
}
