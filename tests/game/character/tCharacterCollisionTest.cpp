/*
 * Checks the collision volumes a character carries: that they follow joints or fixed points, that
 * they can be projected onto the collision plane as the camera sees it, that they can be copied
 * from the hit list to the body list, and that cone and reach queries pick the right one. A
 * volume's world and projected positions are results stored by updateCollisions, so the tests move
 * the character, refresh the model, then refresh the volumes before reading them. Tests that need
 * exact distances use a character without a model and set its centre and radius by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PresetCharacter.h"
#include "character/iChrLife.h"
#include "collision/sCollision.h"
#include "flow/iGame.h"
#include "model/cModel.h"

namespace yoha::test {
namespace {

constexpr float kTolerance = 1e-3f;

// Compares each component on its own, so a failure shows which axis is off. A NaN component fails
// too, since no comparison with NaN holds.
void expectNear(const Vx::Vec3& a, const Vx::Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kTolerance) << what;
    EXPECT_NEAR(a.y, b.y, kTolerance) << what;
    EXPECT_NEAR(a.z, b.z, kTolerance) << what;
}

class CharacterCollisionTest : public PresetWorld {
protected:
    // The model is updated after the position is set, so the joint matrices already belong to the
    // new place when a test attaches volumes.
    tCharacter* posed(const Vx::Vec3& at) {
        tCharacter* puppet = makePuppet();
        puppet->setPosition(at);
        puppet->setFrameDelta(1.0f);
        puppet->updateModel(true);
        return puppet;
    }
    // A model-less character whose hit list holds spheres at the points.
    tCharacter* withSpheres(std::initializer_list<std::pair<Vx::Vec3, float>> spheres) {
        tCharacter* c = makePuppet(0, 0, false);
        for (const auto& [at, radius] : spheres) {
            // An attachment made from a bare point has no joint to follow, so the point is the
            // world position. Volumes keep the order of the list, and tests address them by that
            // index.
            c->mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(at), radius));
        }
        // Fills in the world positions, so callers can query the volumes straight away.
        c->updateCollisions();
        return c;
    }
};

TEST_F(CharacterCollisionTest, VolumesFollowTheirJoints) {
    tCharacter* puppet = posed(Vx::Vec3(100.0f, 0.0f, -50.0f));
    const Vx::Vec3 offset(0.0f, 0.0f, 4.0f);
    puppet->mHitList.push_back(puppet->createCollisionSphere("R_Hand", offset, 8.0f));
    puppet->mHitList.push_back(puppet->createCollisionCapsule("Head", Vx::Vec3(), "Tail", Vx::Vec3(0, 1, 0), 5.0f));
    // The casts rely on the push order above: sphere first, capsule second.
    const auto& sphere = static_cast<const cChrCollisionSphere&>(*puppet->mHitList[0]);
    const auto& capsule = static_cast<const cChrCollisionCapsule&>(*puppet->mHitList[1]);
    EXPECT_TRUE(sphere.mShape.mbEnabled && sphere.mShape.mbActive);
    EXPECT_TRUE(capsule.mShape.mbEnabled && capsule.mShape.mbActive);
    EXPECT_EQ(sphere.mShape.mRadius, 8.0f);
    // Compares addresses, not values: the second end is tied to the character's own matrix and so
    // still moves with it.
    EXPECT_EQ(capsule.mShape.mAttachment2.getTargetMatrix(), &puppet->mMatrix) << "a missing joint: the matrix";

    // The first position is the one the puppet already has; the second proves that the volumes
    // move. The joints must be refreshed before updateCollisions, which reads them.
    for (const Vx::Vec3 at : {Vx::Vec3(100.0f, 0.0f, -50.0f), Vx::Vec3(-30.0f, 12.0f, 7.0f)}) {
        puppet->setPosition(at);
        puppet->updateModel(false);
        puppet->updateCollisions();
        // The offset is in the hand's space, so it has to go through the whole joint matrix;
        // adding it to the translation would miss the rotation.
        const Vx::Vec3 hand = Vx::Vec3::transform(offset, puppet->mModel->getJointMatrix("R_Hand"));
        expectNear(sphere.mWorldPosition, hand, "on the hand with the offset");
        expectNear(sphere.mProjectedPosition, hand, "no projection asked for");
        expectNear(capsule.mWorldPosition, puppet->mModel->getJointMatrix("Head").getTranslation(), "its first end");
    }

    // The frame's phase A refreshes them.
    puppet->setPosition(Vx::Vec3(0.0f, 0.0f, 0.0f));
    puppet->setFrameDelta(1.0f);
    puppet->updateA();
    const Vx::Vec3 hand = Vx::Vec3::transform(offset, puppet->mModel->getJointMatrix("R_Hand"));
    expectNear(sphere.mWorldPosition, hand, "after phase A");
}

TEST_F(CharacterCollisionTest, ProjectionSwitch) {
    addCamera(Vx::Vec3(0.0f, 0.0f, 500.0f));
    mCollision->mPlane = Vx::Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    tCharacter* c = withSpheres({{Vx::Vec3(0.0f, 100.0f, -500.0f), 10.0f}});
    iChrCollision& volume = *c->mHitList[0];
    struct CASE {
        const char* mName;
        bool mSubFlag;
        bool mOwnFlag;
        uint8_t mPlayMode;
        bool mProjected;
    };
    // Either flag alone is enough to project, but free 3D play overrides both.
    const CASE cases[] = {
        {"neither", false, false, 1, false},          {"the volume's flag", false, true, 1, true},
        {"the character's bit", true, false, 1, true}, {"both", true, true, 1, true},
        {"free 3D play", true, true, iGame::kPlayMode3D, false},
    };
    for (const CASE& c2 : cases) {
        SCOPED_TRACE(c2.mName);
        // Every switch is written in both directions, so no row depends on the one before it.
        if (c2.mSubFlag)
            c->setFlag(5, tCharacter::SUB_FLAG_COLLISION_ON);
        else
            c->clearFlag(5, tCharacter::SUB_FLAG_COLLISION_ON);
        volume.mFlags = c2.mOwnFlag ? iChrCollision::FLAG_PROJECT : 0u;
        mGame->mPlayMode = c2.mPlayMode;
        // The flags and the play mode take effect here, so they must be set first.
        c->updateCollisions();
        EXPECT_EQ(volume.getShape().mbProjectToPlane, c2.mProjected);
        expectNear(volume.mWorldPosition, Vx::Vec3(0.0f, 100.0f, -500.0f), "world position");
        // Seen from (0, 0, 500), the point lands on z = 0 half way.
        expectNear(volume.mProjectedPosition, c2.mProjected ? Vx::Vec3(0.0f, 50.0f, 0.0f) : volume.mWorldPosition,
                   "projected position");
    }
}

TEST_F(CharacterCollisionTest, CopyHitToBodyAndClear) {
    tCharacter* puppet = posed(Vx::Vec3());
    iChrLife& life = *puppet->mStatus->getParts("Head", 1);
    auto sphere = puppet->createCollisionSphere("Head", Vx::Vec3(1, 2, 3), 7.0f);
    sphere->mName = "Head";
    sphere->mId = 11;
    sphere->mFlags = iChrCollision::FLAG_PUSH_VERTICAL;
    sphere->mpLife = &life;
    // The move leaves the local pointer null, so the name, id, flags and life have to be set
    // before it.
    puppet->mHitList.push_back(std::move(sphere));
    puppet->mHitList.push_back(puppet->createCollisionCapsule("Neck", Vx::Vec3(), "Head", Vx::Vec3(0, 3, 0), 4.0f));
    CHR_FIELD_VOLUME_T old;
    old.mpVolume = puppet->createCollisionSphere("Head", Vx::Vec3(), 1.0f);
    puppet->mFieldVolumes.push_back(std::move(old));

    puppet->copyHitToBody();
    // One old volume plus two copies would make three if the copy appended; two shows that the
    // list is replaced. The assert also guards the indexing below.
    ASSERT_EQ(puppet->mFieldVolumes.size(), 2u) << "the old body volume went";
    for (size_t i = 0; i < 2; ++i) {
        const iChrCollision& hit = *puppet->mHitList[i];
        const iChrCollision& body = *puppet->mFieldVolumes[i].mpVolume;
        EXPECT_NE(&hit, &body);
        EXPECT_EQ(hit.mName, body.mName);
        EXPECT_EQ(hit.mId, body.mId);
        EXPECT_EQ(hit.mFlags, body.mFlags);
        // Hit and body volume point to the same life, so the copy does not get one of its own.
        EXPECT_EQ(hit.mpLife, body.mpLife);
        EXPECT_EQ(hit.getShape().getType(), body.getShape().getType());
        EXPECT_EQ(hit.getBoundingRadius(), body.getBoundingRadius());
        EXPECT_EQ(hit.getShape().mAttachment.getJointMatrix(), body.getShape().mAttachment.getJointMatrix());
    }
    EXPECT_EQ(puppet->mFieldVolumes[0].mpVolume->mName, "Head");
    // The copy follows the joints as its original does.
    puppet->setPosition(Vx::Vec3(40.0f, 0.0f, 0.0f));
    puppet->updateModel(false);
    // One call refreshes both the hit list and the body list.
    puppet->updateCollisions();
    expectNear(puppet->mFieldVolumes[1].mpVolume->mWorldPosition, puppet->mHitList[1]->mWorldPosition, "copy");

    puppet->clearCollisions();
    EXPECT_TRUE(puppet->mHitList.empty());
    EXPECT_TRUE(puppet->mFieldVolumes.empty());
}

TEST_F(CharacterCollisionTest, FindInCone) {
    // Seen from the origin along +x: the low sphere makes the smaller angle.
    tCharacter* c = withSpheres({{Vx::Vec3(300.0f, 100.0f, 0.0f), 30.0f}, {Vx::Vec3(300.0f, 20.0f, 0.0f), 30.0f}});
    // There is no model to supply a centre and radius, so the values for the rough reject are set
    // by hand.
    c->mCenter = Vx::Vec3(300.0f, 50.0f, 0.0f);
    c->mModelRadius = 100.0f;
    const CHR_RAY_T ray{Vx::Vec3(), Vx::Vec3(1.0f, 0.0f, 0.0f), 600.0f, 25.0f};

    CHR_CONE_HIT_T best;
    ASSERT_TRUE(c->findInCone(ray, best));
    EXPECT_EQ(best.mpVolume, c->mHitList[1].get());
    EXPECT_EQ(best.mpCharacter, c);
    // The ray's 25 of thickness leaves 5 of the sphere's 30 to reach toward it.
    expectNear(best.mPoint, Vx::Vec3(300.0f, 15.0f, 0.0f), "nearest point");
    // The low sphere gives atan(15 / 300), about 0.05 rad. The high one, its centre 100 off the
    // ray, gives atan(95 / 300), about 0.31.
    EXPECT_NEAR(best.mAngle, std::atan2(15.0f, 300.0f), 1e-5f);

    struct CASE {
        const char* mName;
        std::function<void(tCharacter&, CHR_RAY_T&, CHR_CONE_HIT_T&)> mSetUp;
        int mVolume;  // -1: nothing taken
    };
    // The held angle of 0.01 beats the low sphere's 0.05, so nothing replaces it. A reach of 250
    // falls short of spheres 300 away.
    const CASE cases[] = {
        {"the smaller angle disabled", [](tCharacter& t, CHR_RAY_T&, CHR_CONE_HIT_T&) {
             t.mHitList[1]->mFlags |= iChrCollision::FLAG_DISABLED;
         }, 0},
        {"a better angle already held", [](tCharacter&, CHR_RAY_T&, CHR_CONE_HIT_T& b) { b.mAngle = 0.01f; }, -1},
        {"out of reach", [](tCharacter&, CHR_RAY_T& r, CHR_CONE_HIT_T&) { r.mReach = 250.0f; }, -1},
        {"the rough reject by the body radius", [](tCharacter& t, CHR_RAY_T& r, CHR_CONE_HIT_T&) {
             // The centre is about 304.1 from the origin, just beyond the reach of 300 plus the
             // radius of 1.
             r.mReach = 300.0f;
             t.mModelRadius = 1.0f;
         }, -1},
        {"not active", [](tCharacter& t, CHR_RAY_T&, CHR_CONE_HIT_T&) {
             t.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
         }, -1},
        {"passed by hits", [](tCharacter& t, CHR_RAY_T&, CHR_CONE_HIT_T&) {
             t.setFlag(3, tCharacter::SWITCH_FLAG_DAMAGE);
         }, -1},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.mName);
        // The character is shared by all cases, so whatever a set-up may change is put back first;
        // the ray and the record are fresh copies.
        for (auto& volume : c->mHitList) volume->mFlags = 0;
        c->clearFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        c->clearFlag(3, tCharacter::SWITCH_FLAG_DAMAGE);
        c->mModelRadius = 100.0f;
        CHR_RAY_T r = ray;
        CHR_CONE_HIT_T b;
        k.mSetUp(*c, r, b);
        // Read after the set-up, which may have lowered it to 0.01.
        const float angle = b.mAngle;
        EXPECT_EQ(c->findInCone(r, b), k.mVolume >= 0);
        if (k.mVolume >= 0) {
            EXPECT_EQ(b.mpVolume, c->mHitList[k.mVolume].get());
        } else {
            EXPECT_EQ(b.mpCharacter, nullptr);
            EXPECT_EQ(b.mAngle, angle) << "the record is left alone";
        }
    }
}

TEST_F(CharacterCollisionTest, CapsuleNearestPointTakesTheEndNearerTheRay) {
    tCharacter* c = makePuppet(0, 0, false);
    c->mHitList.push_back(std::make_unique<cChrCollisionCapsule>(Vx::cAttachment(Vx::Vec3(100, 80, 0)),
                                                                 Vx::cAttachment(Vx::Vec3(100, 5, 0)), 10.0f));
    c->updateCollisions();
    const CHR_RAY_T ray{Vx::Vec3(), Vx::Vec3(1.0f, 0.0f, 0.0f), 600.0f, 0.0f};
    // The lower end is 5 from the ray and the radius is 10. The point stops on the ray at y = 0
    // instead of passing it to y = -5.
    expectNear(c->mHitList[0]->nearestPoint(ray), Vx::Vec3(100.0f, 0.0f, 0.0f), "the lower end, moved onto the ray");
    // A zero direction cannot be normalized, and the result is NaN rather than a usable point.
    const CHR_RAY_T none{Vx::Vec3(), Vx::Vec3(), 600.0f, 0.0f};
    EXPECT_TRUE(std::isnan(c->mHitList[0]->nearestPoint(none).x)) << "a ray without a direction";
}

TEST_F(CharacterCollisionTest, WithinReachSeesTheCentreOnThePlaneWithBit13) {
    addCamera(Vx::Vec3(0.0f, 100.0f, 500.0f));
    mCollision->mPlane = Vx::Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    tCharacter* c = makePuppet(0, 0, false);
    c->mCenter = Vx::Vec3(0.0f, 0.0f, -500.0f);
    c->mModelRadius = 10.0f;
    const Vx::Vec3 onPlane(0.0f, 50.0f, 0.0f);
    EXPECT_FALSE(c->isWithinReach(onPlane, 5.0f)) << "the plain rule";
    // The limit is inclusive: 15 away equals the reach of 5 plus the radius of 10, while 16 is too
    // far.
    EXPECT_TRUE(c->isWithinReach(Vx::Vec3(0.0f, 0.0f, -485.0f), 5.0f)) << "distance plus the body radius";
    EXPECT_FALSE(c->isWithinReach(Vx::Vec3(0.0f, 0.0f, -484.0f), 5.0f));
    c->setFlag(5, tCharacter::SUB_FLAG_COLLISION_ON);
    // The camera at (0, 100, 500) and the centre at (0, 0, -500) put the crossing with z = 0 at
    // (0, 50, 0). The same limit of 15 now counts from there, with no updateCollisions needed.
    EXPECT_TRUE(c->isWithinReach(onPlane + Vx::Vec3(0.0f, 15.0f, 0.0f), 5.0f));
    EXPECT_FALSE(c->isWithinReach(onPlane + Vx::Vec3(0.0f, 16.0f, 0.0f), 5.0f));
    // This point passed before the bit was set; the real centre no longer counts.
    EXPECT_FALSE(c->isWithinReach(Vx::Vec3(0.0f, 0.0f, -485.0f), 5.0f));
    // A line of sight along the plane has no crossing: the centre itself.
    mCollision->mPlane = Vx::Vec4(1.0f, 0.0f, 0.0f, 0.0f);
    // Camera and centre both have x = 0, so their line lies within the plane x = 0.
    EXPECT_TRUE(c->isWithinReach(Vx::Vec3(0.0f, 0.0f, -485.0f), 5.0f));
}

}  // namespace
}  // namespace yoha::test
