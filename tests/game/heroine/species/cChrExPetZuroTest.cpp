#include <gtest/gtest.h>

#include <cmath>

#include "SpeciesWorld.h"
#include "character/cChrAccessory.h"
#include "character/cChrAttachManager.h"
#include "heroine/species/cChrExInu.h"
#include "heroine/species/cChrExPet.h"
#include "heroine/species/cChrExZuro.h"

using namespace yoha::test;
using C = tCharacter;

class PetZuroExTest : public SpeciesWorld {};

// The pet knows where the heroine is and how it faces her, unless it is Down or she is gone.
TEST_F(PetZuroExTest, PetTracksTheHeroine) {
    tCharacter* cat = species("Neko", 0);
    ASSERT_NE(cat, nullptr);
    auto& ex = SpeciesWorld::ex<cChrExPet>(*cat);
    cat->mCenter = Vx::Vec3();
    cat->mAngle.y = 0.0f;  // facing -z
    ex.updateB();
    EXPECT_TRUE(std::isnan(ex.mHeroineDistance)) << "no heroine";

    tCharacter* yorune = player("Yorune", 0, iChrCreateParam::CTRL_PLAIN);
    ASSERT_NE(yorune, nullptr);
    yorune->mCenter = Vx::Vec3(0.0f, 0.0f, -200.0f);
    ex.updateB();
    EXPECT_FLOAT_EQ(ex.mHeroineDistance, 200.0f);
    EXPECT_NEAR(ex.mHeroineAngle, 0.0f, 1e-3f) << "straight ahead";
    EXPECT_EQ(ex.mHeroinePos.z, -200.0f);
    yorune->mCenter = Vx::Vec3(200.0f, 0.0f, 0.0f);
    ex.updateB();
    EXPECT_NEAR(ex.mHeroineAngle, 1.5707963f, 1e-3f);

    cat->setFlag(1, C::ACT_FLAG_DOWN);
    ex.updateB();
    EXPECT_TRUE(std::isnan(ex.mHeroinePos.x));
    EXPECT_TRUE(std::isnan(ex.mHeroineDistance));
    EXPECT_TRUE(std::isnan(ex.mHeroineAngle));
}

// The dog's point near the heroine: none within 100 by either distance, else 50 short of her.
TEST_F(PetZuroExTest, DogPointNearHeroine) {
    tCharacter* dog = species("Inu", 0);
    tCharacter* yorune = player("Yorune", 0, iChrCreateParam::CTRL_PLAIN);
    ASSERT_TRUE(dog && yorune);
    auto& ex = SpeciesWorld::ex<cChrExInu>(*dog);
    dog->mCenter = Vx::Vec3(0.0f, 10.0f, 0.0f);
    struct Case {
        Vx::Vec3 mHeroine;
        bool mPoint;
    };
    const Case cases[] = {{{100.0f, 10.0f, 0.0f}, false},
                          {{0.0f, 210.0f, 100.0f}, false},  // far in 3D, 100 across
                          {{0.0f, 10.0f, 101.0f}, true},
                          {{60.0f, 10.0f, 80.0f}, false}};
    for (const Case& c : cases) {
        yorune->mCenter = c.mHeroine;
        ex.updateA();
        EXPECT_TRUE(std::isnan(ex.mHeroineDistance)) << "updateA forgets her";
        ex.updateB();
        Vx::Vec3 point;
        EXPECT_EQ(ex.pointNearHeroine(point), c.mPoint);
        if (c.mPoint) {
            EXPECT_NEAR(Vx::Vec3::distance(point, dog->mCenter), 51.0f, 1e-3f);
            EXPECT_EQ(point.y, 10.0f);
        } else {
            EXPECT_TRUE(std::isnan(point.x));
        }
    }
    ex.mExcite = 1.0f;
    dog->setFrameDelta(30.0f);
    ex.updateA();
    EXPECT_FLOAT_EQ(ex.mExcite, 0.5f);
    dog->reset(0);
    EXPECT_EQ(ex.mExcite, 0.0f);
}

// Carried time counts while the carrier idles and starts again when it acts; a lift makes
// the carrier's cats and dogs perform 244 and attaches the dog to the hand.
TEST_F(PetZuroExTest, CarriedTimeAndLift) {
    startManagerTasks();
    tCharacter* carrier = species("Mujina", 0);
    tCharacter* dog = species("Inu", 0);
    tCharacter* cat = species("Neko", 0);
    tCharacter* loose = species("Inu", 0);
    ASSERT_TRUE(carrier && dog && cat && loose);
    Vx::cAttachment hand;
    dog->setAttachment(&hand, carrier->getId());
    cat->setAttachment(&hand, carrier->getId());
    auto& ex = SpeciesWorld::ex<cChrExPet>(*dog);
    dog->setFrameDelta(1.0f);
    carrier->mAction = 0;
    for (int i = 0; i < 3; ++i) ex.updateB();
    EXPECT_FLOAT_EQ(ex.mCarriedTime, 3.0f);
    carrier->mAction = 5;
    ex.updateB();
    EXPECT_EQ(ex.mCarriedTime, 0.0f);
    carrier->mAction = 0;
    ex.updateB();
    EXPECT_FLOAT_EQ(ex.mCarriedTime, 1.0f);

    cChrExPet::liftAttachedPets(*carrier);
    EXPECT_EQ(dog->mActionRequest.mAction, 244);
    EXPECT_EQ(dog->mActionRequest.mKind, 1);
    EXPECT_EQ(cat->mActionRequest.mAction, 244);
    EXPECT_NE(loose->mActionRequest.mAction, 244);
    EXPECT_EQ(mPost->mAttachManager.getRequestCount(), 1u) << "the dog only";
}

// With walls on all eight sides the pet goes to the spot the distance in front of the other
// character's "Y" joint; the other turns to face back along the pet's approach.
TEST_F(PetZuroExTest, ComeBesideFallsBackInFrontOfTheRoot) {
    GroundShapes box;
    box.floor(0.0f, -2000.0f, 2000.0f, -2000.0f, 2000.0f);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.7853982f;
        const float x = std::sin(a) * 40.0f, z = std::cos(a) * 40.0f;
        const float px = std::cos(a) * 40.0f, pz = -std::sin(a) * 40.0f;
        // Facing the middle.
        box.quad({x + px, -100, z + pz}, {x - px, -100, z - pz}, {x - px, 300, z - pz},
                 {x + px, 300, z + pz});
    }
    namedStage("Walled", box);
    tCharacter* other = species("Mujina", 0);
    tCharacter* cat = species("Neko", 0, Vx::Vec3(0.0f, 0.0f, 300.0f));
    ASSERT_TRUE(other && cat);
    other->updateModel(false);
    auto& ex = SpeciesWorld::ex<cChrExPet>(*cat);
    ex.comeBeside(*other, 60.0f);
    const cChrMoveTarget& move = *cat->getMoveTarget();
    ASSERT_EQ(move.getPoints().size(), 1u);
    const Vx::Vec3 expected = Vx::Vec3::transform(Vx::Vec3(0.0f, 0.0f, -60.0f), other->getJointMatrix("Y"));
    EXPECT_NEAR(move.getPoints()[0].x, expected.x, 1e-3f);
    EXPECT_NEAR(move.getPoints()[0].z, expected.z, 1e-3f);
    EXPECT_EQ(move.getIndex(), 0);
    EXPECT_FLOAT_EQ(move.mFinalTurnTime, 2.0f);
    // Approach from +z: atan2(300, 0) - 90 degrees = 0; the other turns to 180.
    EXPECT_NEAR(move.mFinalYaw, 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(other->mEaseYaw.mEnd), 180.0f, 1e-3f);
    EXPECT_EQ(cat->mMoveStateOverride, 1);

    // Open ground: the nearest free spot the distance away, on the pet's side first.
    mStages->killTasks();
    namedStage("Open", GroundShapes().floor(0.0f, -2000.0f, 2000.0f, -2000.0f, 2000.0f));
    ex.comeBeside(*other, 60.0f);
    ASSERT_EQ(move.getPoints().size(), 1u);
    EXPECT_NEAR(Vx::Vec3::distance(move.getPoints()[0], other->getPosition()), 60.0f, 1e-2f);
}

// The arc passes the circle's middle at u 0.5 and arrives at the end at u 1, carrying the
// heroine's slot-7 object with it and hiding past half way on the way out.
TEST_F(PetZuroExTest, ZuroFliesItsArc) {
    tCharacter* zuro = species("Zuro", 0);
    ASSERT_NE(zuro, nullptr);
    auto& ex = SpeciesWorld::ex<cChrExZuro>(*zuro);
    const Vx::Vec3 s(0.0f, 100.0f, 0.0f), e(200.0f, 100.0f, 0.0f);
    ex.startArc(s, e, 30.0f);
    const Vx::Vec3 middle = (s + e) * 0.5f;
    for (const float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        EXPECT_NEAR(Vx::Vec3::distance(ex.arcPoint(u), middle), 100.0f, 1e-3f) << u;
    const Vx::Vec3 half = ex.arcPoint(0.5f);
    EXPECT_NEAR(Vx::Vec3::distance(half, s), Vx::Vec3::distance(half, e), 1e-3f);
    EXPECT_NEAR(std::fabs(half.y - middle.y), 100.0f, 1e-3f) << "the top (or bottom) of the upright circle";
    EXPECT_NEAR(Vx::Vec3::distance(ex.arcPoint(1.0f), e), 0.0f, 1e-3f);
    EXPECT_NEAR(Vx::Vec3::distance(ex.arcPoint(0.0f), s), 0.0f, 1e-3f);

    tCharacter* yorune = player("Yorune", 0);
    ASSERT_NE(yorune, nullptr);
    ASSERT_EQ(mCharacters->getPlayer(), yorune);
    cChrAccessory* carried = yorune->getAccessory(cChrExZuro::kAccessorySlot);
    ASSERT_NE(carried, nullptr);
    yorune->mCenter = s;
    zuro->setFrameDelta(1.0f);
    ex.flyTo(e, 30.0f);
    EXPECT_EQ(ex.mHideHalfway, 1);
    EXPECT_TRUE(carried->mRotation.isActive());
    EXPECT_EQ(carried->mRotation.mEnd.y, -360.0f);
    bool hidden = false;
    for (int frame = 0; frame < 40 && ex.mProgress.isActive(); ++frame) {
        EXPECT_TRUE(ex.isBeforeProgress(1.0f));
        ex.updateA();
        if (ex.mProgress.mCurrent > 0.5f) hidden |= !(zuro->getFlagWord(3) & C::SWITCH_FLAG_DISP);
        if (ex.mProgress.isActive()) {
            // The carried object sits where the Zuro is.
            const Vx::Vec3 at = carried->computeMatrix().getTranslation();
            EXPECT_NEAR(Vx::Vec3::distance(at, zuro->getPosition()), 0.0f, 1e-2f);
        }
    }
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(ex.mProgress.isActive());
    EXPECT_NEAR(Vx::Vec3::distance(zuro->getPosition(), e), 0.0f, 1e-2f);
    EXPECT_FALSE(carried->mRotation.isActive());
    EXPECT_EQ(carried->mTranslation.mCurrent.x, 0.0f);
    EXPECT_FALSE(ex.isBeforeProgress(1.0f));

    ex.flyBack(20.0f);
    EXPECT_EQ(ex.mHideHalfway, 0);
    EXPECT_EQ(carried->mRotation.mEnd.y, -1080.0f);
    const Vx::Vec3 sword = yorune->getJointMatrix("Sword").getTranslation();
    EXPECT_NEAR(Vx::Vec3::distance(ex.mEnd, sword), 0.0f, 1e-3f);
}
