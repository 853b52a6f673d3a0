/*
 * Drives the shot manager through its fixture and checks what it lists, finds, finishes and
 * spawns. Shots are created from resource elements, enter the manager's list at once and get ids
 * counting from 1. Searches and finishing walks then work on that list, using a shot's element
 * name, position and owner. A shot taken off the list goes into the dying state and can still be
 * read through its reference, which the tests use to tell shots that went from shots that stayed.
 * Spawners add the steps around creation: finding the resource, setting the owner, placing and
 * starting the shot.
 */
#include "combat/sShot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "character/cChrPlatoon.h"
#include "combat/iShotSpawner.h"
#include "combat/tShotBeam.h"
#include "combat/tShotLaser.h"
#include "combat/tShotMissile.h"
#include "combat/tShotShield.h"
#include "combat/tShotVulcan.h"
#include "flow/sAction.h"
#include "game/combat/HitTestSupport.h"

namespace {

using Vx::Vec3;
using yoha::test::HitCharacter;

class ShotManagerTest : public yoha::test::HitFixture {
protected:
    // A placed shot of the element, listed, not started.
    iShot& at(const cResourceShotElem& e, const Vec3& position) {
        // The result is dereferenced without a check, so the element must be of a type that makes
        // a shot; an "Option" element gives null here.
        iShot* s = mShots->createShot(&e);
        s->setTransform(position, Vec3(1, 0, 0), 0.0f);
        return *s;
    }
};

// Walks a table of type names. A null class marks a type that makes no shot; the other rows
// compare the dynamic class, the type number (0 to 3, then 5) and whether the shot is bound to its
// owner.
TEST_F(ShotManagerTest, CreateShotByType) {
    const struct {
        const char* mType;
        const std::type_info* mClass;
        uint8_t mTypeNumber;
        bool mBound;
    } cases[] = {
        {"Vulcan", &typeid(tShotVulcan), 0, false}, {"Missile", &typeid(tShotMissile), 1, false},
        {"Beam", &typeid(tShotBeam), 2, false},     {"Laser", &typeid(tShotLaser), 3, true},
        {"Shield", &typeid(tShotShield), 5, true},  {"Option", nullptr, 0, false},
    };
    // Raised only for rows that make a shot, so the "Option" row must not use up an id. Beam, the
    // third row, therefore has id 3, which the lookup by id below relies on.
    uint32_t id = 0;
    for (const auto& c : cases) {
        iShot* s = mShots->createShot(&element({{"Type", c.mType}}));
        if (!c.mClass) {
            EXPECT_EQ(s, nullptr) << c.mType;
            continue;
        }
        ASSERT_NE(s, nullptr) << c.mType;
        EXPECT_EQ(typeid(*s), *c.mClass);
        EXPECT_EQ(s->getType(), c.mTypeNumber);
        EXPECT_EQ(s->getId(), ++id) << "ids 1, 2, ...";
        EXPECT_EQ((s->mStateWord & iShot::STATE_BOUND_TO_OWNER) != 0, c.mBound) << c.mType;
        EXPECT_EQ(s->getList(), iShot::kTaskList);
    }
    cResourceShotElem& unknown = element({});
    // Writes a number straight into the parsed element to reach a type that none of the table's
    // rows has.
    unknown.getBasic().Type = 255;
    EXPECT_EQ(mShots->createShot(&unknown), nullptr);
    EXPECT_EQ(mShots->getShotCount(), 5u);
    EXPECT_EQ(mShots->findById(3)->getType(), 2);
    EXPECT_EQ(mShots->findById(9), nullptr);
}

TEST_F(ShotManagerTest, SearchesByNameDistanceAndCone) {
    cResourceShotElem& ball = element({});
    cResourceShotElem& other = element({});
    // The pointer belongs to the element's name and is used to the end of the test, so the element
    // has to stay as it is.
    const char* name = ball.getName().c_str();
    iShot& a = at(ball, Vec3(10, 0, 0));
    iShot& b = at(ball, Vec3(-10, 0, 0));
    // At distance 1 this is nearer to the origin than a and b at 10, so the first search passes
    // only if the name is compared as well as the distance.
    at(other, Vec3(1, 0, 0));
    EXPECT_EQ(mShots->findNearest(name, Vec3(), 50.0f), &b) << "equal distances: the later shot";
    // From (9, 0, 0) the distances are 1 to a and 19 to b, so a wins although b was listed later.
    EXPECT_EQ(mShots->findNearest(name, Vec3(9, 0, 0), 50.0f), &a);
    EXPECT_EQ(mShots->findNearest(name, Vec3(), 9.9f), nullptr) << "beyond the distance";
    EXPECT_EQ(mShots->findNearest("Nothing", Vec3(), 1e9f), nullptr);

    // Cone along +x at 30 degrees: a shot 40 degrees off is ignored, one at the point is found.
    mShots->finishAll();
    const float r = 0.017453292f;
    // The list had to be emptied first: the earlier shot at (10, 0, 0) lies on the cone's axis at
    // distance 10 and would win the next three searches.
    iShot& off = at(ball, Vec3(20 * std::cos(40 * r), 20 * std::sin(40 * r), 0));
    // The direction has length 3, so the search must not depend on a unit vector. The angle is
    // measured from the axis to the cone's edge: 40 degrees is outside 30 here and inside 50
    // below.
    EXPECT_EQ(mShots->findNearestInCone(name, Vec3(), Vec3(3, 0, 0), 30.0f), nullptr);
    iShot& inside = at(ball, Vec3(30 * std::cos(20 * r), 30 * std::sin(20 * r), 0));
    EXPECT_EQ(mShots->findNearestInCone(name, Vec3(), Vec3(3, 0, 0), 30.0f), &inside);
    // Both shots are in the wider cone now, and the one 20 away beats the one 30 away.
    EXPECT_EQ(mShots->findNearestInCone(name, Vec3(), Vec3(3, 0, 0), 50.0f), &off) << "nearer";
    // A shot exactly at the search point has no direction from it, so no angle can be worked out;
    // it must be found all the same, at distance 0.
    iShot& here = at(ball, Vec3());
    EXPECT_EQ(mShots->findNearestInCone(name, Vec3(), Vec3(3, 0, 0), 30.0f), &here);
}

// Gives each shot a different kind of owner, then runs the ways a shot can leave the list one
// after another. The expected lists keep creation order, so each check shows exactly which shots
// went.
TEST_F(ShotManagerTest, FinishingWalks) {
    HitCharacter& player = character(0, Vec3());
    HitCharacter& enemy = character(2, Vec3());
    HitCharacter& gone = character(1, Vec3());
    iBgObject& rock = object(Vec3());
    cResourceShotElem& e = element({});
    iShot& mine = at(e, Vec3());
    mine.setOwnerCharacter(player);
    iShot& theirs = at(e, Vec3());
    theirs.setOwnerCharacter(enemy);
    iShot& stage = at(e, Vec3());
    stage.setOwnerBg(rock);
    iShot& orphan = at(e, Vec3());
    iShot& lost = at(e, Vec3());
    lost.setOwnerCharacter(gone);
    // The character leaves its team after its shot was given the owner. The shot then counts for
    // neither team and has to survive both walks below.
    mCharacters->getTeam(1).remove(&gone);

    mShots->finishTeamShots(0);
    EXPECT_EQ(mShots->getShots(), (std::vector<iShot*>{&theirs, &stage, &orphan, &lost}));
    // The reference is read after the shot left the list: finishing marks the shot as dying and
    // does not delete it on the spot.
    EXPECT_EQ(mine.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(theirs.getState(), Vx::Task::STATE_NEW);
    // The argument is not the number passed to character(): the shot that goes belongs to the
    // character made with 2.
    mShots->finishTeamShots(1);
    EXPECT_EQ(mShots->getShots(), (std::vector<iShot*>{&stage, &orphan, &lost}));

    // The per-frame clean-up takes finished and dying shots; remove takes one at once.
    stage.mFinish = iShot::FINISH_FINISHED;
    orphan.kill();
    iShot& keep = at(e, Vec3());
    // Finishing is not yet finished. The clean-up has to leave such a shot listed, and it is still
    // the one listed shot when the game process runs below.
    keep.mFinish = iShot::FINISH_FINISHING;
    mShots->cleanUp();
    EXPECT_EQ(mShots->getShots(), (std::vector<iShot*>{&lost, &keep}));
    EXPECT_EQ(stage.getState(), Vx::Task::STATE_DYING);
    mShots->remove(&lost);
    EXPECT_EQ(lost.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(mShots->getShots(), std::vector<iShot*>{&keep});

    // The game process owns the draw batches from its start; its exit finishes every shot.
    mShots->getBatches()[1] = std::make_unique<cShotDrawBatch>();
    // Has no effect while the manager does not own its batches. Ownership comes with the game's
    // create() below, and after that the game's exit() empties the container.
    mShots->deleteBatches();
    EXPECT_EQ(mShots->getBatches().size(), 1u) << "not the process's";
    {
        sAction game;
        game.create();
        EXPECT_TRUE(mShots->ownsBatches());
        game.update();
        EXPECT_EQ(mShots->getShotCount(), 1u);
        game.exit();
    }
    EXPECT_EQ(mShots->getShotCount(), 0u);
    EXPECT_EQ(keep.getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(mShots->getBatches().empty());
}

TEST_F(ShotManagerTest, OwnersAsATable) {
    HitCharacter& player = character(0, Vec3());
    HitCharacter& enemy = character(2, Vec3());
    player.mTargetPoints.push_back(player.mTargetPoints[0]);
    // Point 0 stays enabled and point 1 becomes the disabled one, so the table can ask for both.
    // Part 7 stands for a point that does not exist.
    player.mTargetPoints[1].mbDisabled = 1;
    iBgObject& rock = object(Vec3());
    const uint32_t stageId = mStage->getId();

    // isSame: kind, object and attached shot.
    cShotOwnerCharacter a(player.mId, 255, 0);
    cShotOwnerCharacter b(player.mId, 0, 9);
    cShotOwnerCharacter c(enemy.mId, 255, 0);
    cShotOwnerCharacter d(player.mId, 255, 0);
    // Only one shot is made in this test, so id 4 is never live. The owner differs from a in
    // nothing else, which makes it serve both the comparison and the "attached shot gone" row.
    d.mAttachedShotId = 4;
    cShotOwnerBg r(stageId, rock.mIndex);
    cShotOwnerBg r2(stageId, rock.mIndex);
    cShotOwnerBg other(stageId, 5);
    EXPECT_TRUE(a.isSame(b)) << "part and action do not count";
    EXPECT_FALSE(a.isSame(c));
    EXPECT_FALSE(a.isSame(d));
    EXPECT_FALSE(a.isSame(r));
    EXPECT_TRUE(r.isSame(r2));
    EXPECT_FALSE(r.isSame(other));
    EXPECT_FALSE(r.isSame(a));
    EXPECT_EQ(a.getObject(), &player);
    EXPECT_EQ(r.getObject(), &rock);

    // isAlive.
    cResourceShotElem& e = element({});
    iShot& bound = at(e, Vec3());
    struct Case {
        const char* mWhat;
        const iShotOwner* mOwner;
        bool mAlive;
    };
    cShotOwnerCharacter part0(player.mId, 0, 0);
    cShotOwnerCharacter part1(player.mId, 1, 0);
    cShotOwnerCharacter part7(player.mId, 7, 0);
    cShotOwnerCharacter attached(player.mId, 255, 0);
    attached.mAttachedShotId = bound.getId();
    cShotOwnerCharacter unknown(99, 255, 0);
    // The index is that of an existing object, so only the stage id can make this owner dead.
    cShotOwnerBg otherStage(stageId + 1, rock.mIndex);
    const Case cases[] = {
        {"character", &a, true},
        {"enabled target point", &part0, true},
        {"disabled target point", &part1, false},
        {"no such target point", &part7, false},
        {"attached shot live", &attached, true},
        {"attached shot gone", &d, false},
        {"no such character", &unknown, false},
        {"stage object", &r, true},
        {"no such object", &other, false},
        {"another stage", &otherStage, false},
    };
    for (const Case& k : cases) EXPECT_EQ(k.mOwner->isAlive(), k.mAlive) << k.mWhat;
    // Killed after the table has run, since a row there needs it live. The shot has not been
    // cleaned out of the list yet; its dying state alone ends the owner.
    bound.kill();
    EXPECT_FALSE(attached.isAlive()) << "attached shot dying";
    player.mRemove = 1;
    EXPECT_FALSE(a.isAlive()) << "being removed";
    // Cleared again so that the last check can fail the owner only through the character's dying
    // state.
    player.mRemove = 0;
    player.kill();
    EXPECT_FALSE(a.isAlive()) << "dying";
}

// Releasing an owner copies what the shot needs from it, so the shot can go on without one. Two
// shots are released from a character, with and without an attribute to resolve, and one from a
// stage object.
TEST_F(ShotManagerTest, ReleaseOwnerKeepsThePower) {
    HitCharacter& enemy = character(2, Vec3());
    enemy.mStatus->mAttack = 40;
    enemy.mStatus->mAttackScale = 0.5f;
    iBgObject& rock = object(Vec3());
    mStages->setEnemyLevel(mDatabase->mNameHash, cBgEnemyLevel(2, 2, 0));
    cResourceShotElem& e = element({});
    e.getAttack().Attribute = cAttackData::ATTRIBUTE_AUTO;

    iShot& s = at(e, Vec3());
    s.setOwnerCharacter(enemy);
    s.initialize();
    enemy.mAttackAttribute = 2;
    // A leftover rate that must not count: the result is 1 * 0.5 = 0.5, where scaling the old
    // value would give 3.5.
    s.mPowerRate = 7.0f;
    s.releaseOwner();
    EXPECT_EQ(s.mOwnPower, 40.0f);
    EXPECT_EQ(s.mPowerRate, 0.5f) << "from 1, scaled by the character";
    EXPECT_EQ(s.getOwner(), nullptr);

    iShot& auto255 = at(e, Vec3());
    auto255.setOwnerCharacter(enemy);
    auto255.initialize();
    // Set after initialize(), and the log is restarted after it too, so the message looked for
    // comes from releaseOwner() itself.
    enemy.mAttackAttribute = tCharacter::kNoAttribute;
    restartLogger();
    auto255.releaseOwner();
    EXPECT_NE(log().find("cAttackData::getAttribute: Can't get auto"), std::string::npos);

    iShot& fromRock = at(e, Vec3());
    fromRock.setOwnerBg(rock);
    fromRock.releaseOwner();
    EXPECT_NEAR(fromRock.mOwnPower, 6.0f, 1e-5f);
}

TEST_F(ShotManagerTest, Spawners) {
    cResourceShotElem& ball = element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}});
    cResourceShotElem& option = element({{"Type", "Option"}});
    mStages->setStageShot(ball.getResource());
    HitCharacter& enemy = character(2, Vec3(100, 0, 0));
    enemy.mName = "Kappa";
    iBgObject& rock = object(Vec3(0, 50, 0));
    rock.mMatrix = Vx::Matrix::fromDirection(Vx::AxisZ, Vec3(0, 0, -1));
    // The translation is in the matrix's fourth row and is set after the orientation. Local z
    // points along world -z, so an offset of (0, 0, 10) ends up at (0, 50, -10).
    rock.mMatrix.r3 = Vx::Vec4(0, 50, 0, 1);

    // Missing resources are logged.
    cShotSpawnerCharacter fromEnemy(enemy);
    fromEnemy.mShotName = ball.getName();
    restartLogger();
    EXPECT_EQ(fromEnemy.spawn(), nullptr);
    EXPECT_NE(log().find("iShotSpawner::spawn: Resource not found (Kappa)"), std::string::npos) << log();
    enemy.mShotResource = ball.getResource();
    fromEnemy.mShotName = "Missing";
    restartLogger();
    EXPECT_EQ(fromEnemy.spawn(), nullptr);
    EXPECT_NE(log().find("ShotSpawn: Resource Name not found (Missing)"), std::string::npos) << log();

    // A character's joints are its matrix while characters have no model.
    fromEnemy.mShotName = ball.getName();
    // The offset is added to the character's position, 100 + 5 = 105 along x, and the element's
    // speed of 10 follows the x axis picked here.
    fromEnemy.setup("Hand", Vec3(5, 0, 0), "-", Vx::AxisX, 0.0f);
    iShot* fired = fromEnemy.spawn();
    ASSERT_NE(fired, nullptr);
    EXPECT_EQ(enemy.mLastShotId, fired->getId());
    ASSERT_NE(fired->getOwner(), nullptr);
    EXPECT_EQ(fired->getOwner()->getObject(), &enemy);
    EXPECT_EQ(fired->mMatrix.getTranslation().x, 105.0f);
    EXPECT_NEAR(fired->mVelocity.x, 10.0f, 1e-4f) << "along the joint's x axis";
    EXPECT_FALSE(fired->mSegments.empty()) << "started";

    // A null shot is kept too.
    cShotSpawnerCharacter optional(enemy);
    enemy.mShotResource = option.getResource();
    optional.mShotName = option.getName();
    EXPECT_EQ(optional.spawn(), nullptr);
    // Ids begin at 1, so 0 means no shot. The id of the shot fired before is overwritten and not
    // left standing.
    EXPECT_EQ(enemy.mLastShotId, 0u);

    // A stage spawner fires from its object's frame for "-", from the origin otherwise.
    cShotSpawnerBg fromRock(rock);
    fromRock.mShotName = ball.getName();
    fromRock.setup("-", Vec3(0, 0, 10), nullptr, Vx::AxisZ, 0.0f);
    iShot* framed = fromRock.spawn();
    ASSERT_NE(framed, nullptr);
    EXPECT_NEAR(framed->mMatrix.getTranslation().y, 50.0f, 1e-4f);
    EXPECT_NEAR(framed->mMatrix.getTranslation().z, -10.0f, 1e-4f) << "the offset in the object's frame";
    EXPECT_EQ(framed->getOwner()->getObject(), &rock);
    // A joint name other than "-" drops the given offset and the attachment as well, which is why
    // the shot below starts at the origin and not at the rock.
    fromRock.setup("Joint", Vec3(0, 0, 10), nullptr, Vx::AxisZ, 0.0f);
    EXPECT_EQ(fromRock.mPosition, Vec3());
    EXPECT_FALSE(fromRock.mAttachment.hasTarget());
    iShot* origin = fromRock.spawn();
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->mMatrix.getTranslation(), Vec3());
    mStages->setStageShot(nullptr);
    restartLogger();
    EXPECT_EQ(fromRock.spawn(), nullptr);
    EXPECT_NE(log().find("iShotSpawner::spawn: Resource not found (BgObject)"), std::string::npos);
}

// Shots that take damage are counted through every way in and out of the list: a block
// without a clash level skips the hit pass's walk only while none is listed.
TEST_F(ShotManagerTest, CountsShotsThatTakeDamage) {
    cResourceShotElem& taker = element({{"Flag", "ReceiveDamage"}});
    cResourceShotElem& plain = element({});
    at(plain, Vec3());
    EXPECT_FALSE(mShots->hasDamageTakers());
    iShot& a = at(taker, Vec3());
    iShot& b = at(taker, Vec3());
    EXPECT_TRUE(mShots->hasDamageTakers());
    mShots->remove(&a);
    EXPECT_TRUE(mShots->hasDamageTakers());
    // Two takers were listed and one has gone, leaving a count of 1. Lowering it again for the
    // same shot would give 0 while b is still listed.
    mShots->remove(&a);
    EXPECT_TRUE(mShots->hasDamageTakers()) << "a shot no longer listed is not counted twice";
    b.mFinish = iShot::FINISH_FINISHED;
    mShots->cleanUp();
    EXPECT_FALSE(mShots->hasDamageTakers());
    at(taker, Vec3());
    mShots->finishAll();
    EXPECT_FALSE(mShots->hasDamageTakers());
}

// A platoon that ends a shot in its update.
class ShotEndingPlatoon : public cChrPlatoon {
public:
    // The shot is borrowed, not owned. update() clears the pointer after the first kill, so later
    // frames do not touch a shot that may be gone.
    explicit ShotEndingPlatoon(iShot* shot) : mpShot(shot) {}
    bool update() override {
        if (mpShot) mpShot->kill();
        mpShot = nullptr;
        return true;
    }
    iShot* mpShot;
};

// The in-game frame runs the characters (their platoons among them) before the shots' clean-up,
// so a shot a platoon ends leaves the list in the same frame.
TEST_F(ShotManagerTest, AShotEndedByAPlatoonGoesInTheSameFrame) {
    sAction game;
    cResourceShotElem& e = element({});
    iShot& ended = at(e, Vec3());
    iShot& kept = at(e, Vec3(10, 0, 0));
    mCharacters->addPlatoon(std::make_unique<ShotEndingPlatoon>(&ended));
    game.update();
    EXPECT_EQ(ended.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(mShots->getShots(), (std::vector<iShot*>{&kept}));
}

}  // namespace
