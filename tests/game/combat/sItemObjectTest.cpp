/*
 * Exercises item drops from the kinds file to the grant: the JSON is read into kinds, a request
 * becomes a pickup with a physics body, and the pickup lies, flies to the player and pays out
 * amber, healing and items. The fixture builds the scheduler, physics, characters, player and item
 * manager that the tests share. Most tests set a pickup's state, age or position by hand and call
 * one step of its life directly. The last test instead runs the game, physics, tasks and drawing
 * together frame by frame, with the order of calls inside a frame fixed by one lambda.
 */
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/cChrPlatoon.h"
#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "combat/sItemObject.h"
#include "combat/sPhysics.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "flow/tPhysics.h"
#include "framework/collision/GridTestSupport.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/BarePlayer.h"
#include "game/combat/PhysicsTestSupport.h"
#include "game/sound/PlayedSounds.h"
#include "game/stage/StageTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "particle/sEffect.h"
#include "stage/cBgArea.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Four kinds: amber with its two bead sizes, a material fallback, and a spinning herb.
const char* const kKinds = R"({"-":[
  {"Name":"Kohaku","mModelPath":"","mGetSize":10,"RelatedItems":""},
  {"Name":"MagatamaM","mGetSize":10},
  {"Name":"MagatamaL","mGetSize":10,"RotateAxis":"Y"},
  {"Name":"Material","mGetSize":10,"RotateAxis":"Z","RelatedItems":"Wood,,Stone"},
  {"Name":"Herb","mGetSize":"12","RotateAxis":"","RelatedItems":"Leaf,Stone"},
  {"Name":"Kohaku","mGetSize":99}
]})";

// Holds a bare player in team 0 and an item manager with no kinds loaded. A test calls setupKinds
// first, then drop, because a request whose key matches no kind gives a null pickup.
class ItemPickupTest : public SpecFixture {
protected:
    // The player needs the spec made by makeSpec, and the item manager comes last, so that the
    // scheduler, physics and characters exist before any pickup can be dropped.
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
        mTasks = std::make_unique<Vx::sTask>(1);
        mPhysics = std::make_unique<::sPhysics>();
        mPhysics->rebuildWorld();
        mCharacters = std::make_unique<sCharacter>();
        mDatabase = std::make_unique<cChrDatabase>("Heroine", Vx::cPath("Character/Heroine.json"));
        mDatabase->mFieldRadius = 50;  // reach 60
        mPlayer = std::make_unique<BarePlayer<tPlayer>>();
        mPlayer->mDatabase = mDatabase.get();
        mPlayer->mStatus->mWp = std::make_unique<STATUS_WP_T>();
        // The status holds a pointer to the fixture's own mWp, so a test sets the gauge before a
        // pickup and reads the healed value straight from the field. The maximum is fixed at 100,
        // which makes one percent one point.
        mPlayer->mStatus->mWp->mpValue = &mWp;
        mPlayer->mStatus->mWp->mWpMax = [] { return 100u; };
        mCharacters->getTeam(0).add(mPlayer.get());
        // Pickups are dropped at the origin by default. At 5000 the player is far beyond both the
        // touch reach of 60 and the approach distance of 250, so nothing is collected until a test
        // moves her.
        placePlayer(5000.0f);
        mItems = std::make_unique<sItemObject>();
    }
    // The item manager goes while the scheduler, physics and characters still exist. The team was
    // given a raw pointer to the player, so she is taken out of it before either is destroyed.
    // mDatabase is left to the fixture's own destruction, which keeps the player's pointer to it
    // valid for as long as she lives.
    void TearDown() override {
        mItems.reset();
        mTasks->killAll();
        mTasks.reset();
        mCharacters->getTeam(0).erase(mPlayer.get());
        mCharacters.reset();
        mPlayer.reset();
        mPhysics.reset();
        SpecFixture::TearDown();
    }

    // Call this once per test: a manager that is set up does not read the file again, so a second
    // call with other JSON would leave the first kinds in place. Tests that need several files
    // make a new sItemObject for each.
    void setupKinds(const std::string& json = kKinds) {
        writeData(sItemObject::kFilePath, json);
        mItems->setup();
    }
    // The player on the X axis at the distance from the origin.
    void placePlayer(float x) { mPlayer->setPosition(Vec3(x, 0.0f, 0.0f)); }

    // Builds a request by hand and passes it to the manager. The kind is found by the hash of its
    // name, and an unknown name returns null. The test doesn't delete the returned pickup. With
    // the defaults it carries no amber and no items and starts at the origin.
    tItemObject* drop(const char* kind, uint32_t kohaku = 0, std::vector<PICKUP_REQUEST_T::ITEM_T> items = {},
                      const Vec3& at = Vec3()) {
        PICKUP_REQUEST_T request;
        request.mKey = Vx::hashString(kind);
        request.mItems = std::move(items);
        request.mKohaku = kohaku;
        return mItems->createItemObject(request, at);
    }
    // Gives the player a passive enchantment of the given level. The entry is registered with the
    // database and a matching passive is put on the character, both tied by the hash of the name.
    // The update comes last because it has to see the passive just pushed. The pickup tests read
    // the level as a percentage: 10 heals a tenth of the maximum for the smallest bead.
    void giveEnchant(const char* name, int32_t level) {
        auto enchant = std::make_unique<cEnchantDatabase>(name, 0);
        enchant->setLevelValues({0});
        mSpec->getDb()->registDatabase(std::move(enchant));
        PASSIVE_ENCHANT_T passive;
        passive.mEnchant = {Vx::hashString(name), 1, level, 5, 0};
        mSpec->getCharacter()->mPassiveEnchants.push_back(passive);
        mSpec->getCharacter()->updatePassiveEnchants();
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<::sPhysics> mPhysics;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<cChrDatabase> mDatabase;
    std::unique_ptr<BarePlayer<tPlayer>> mPlayer;
    std::unique_ptr<sItemObject> mItems;
    // Current WP of the player, reached by the status through a pointer; it must outlive any use
    // of that status.
    float mWp = 0.0f;
};

// The six elements of kKinds give five kinds, because the second "Kohaku" repeats a name. Two
// views are checked: the sets in the order of the file and the sorted list in the order of the
// names, where "MagatamaL" comes before "MagatamaM" although the file has them the other way
// round.
TEST_F(ItemPickupTest, FileGivesKindsWithDefaultsOnceEachInFileOrder) {
    setupKinds();
    ASSERT_EQ(mItems->getDatabaseCount(), 5u);
    const auto& sets = mItems->getSets();
    ASSERT_EQ(sets.size(), 5u);
    const char* const order[] = {"Kohaku", "MagatamaM", "MagatamaL", "Material", "Herb"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sets[i]->mDatabase.mName, order[i]);
    const char* const sorted[] = {"Herb", "Kohaku", "MagatamaL", "MagatamaM", "Material"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(mItems->getSortedDatabases()[i]->mName, sorted[i]);

    // The first "Kohaku" stays; keys missing keep their defaults.
    const cItemObjectDatabase* kohaku = mItems->findDatabaseByKey({Vx::hashString("Kohaku"), {}, 0});
    ASSERT_NE(kohaku, nullptr);
    // The later duplicate asks for 99, so a size of 10 shows that it did not overwrite the first
    // entry.
    EXPECT_EQ(kohaku->mGetSize, 10.0f);
    EXPECT_TRUE(kohaku->mRelatedItems.empty());
    EXPECT_EQ(kohaku->mRotateAxis, 0);
    EXPECT_EQ(sets[0]->mpModel, nullptr);
    EXPECT_EQ(mItems->findDatabaseByKey({Vx::hashString("Gold"), {}, 0}), nullptr);

    // Axes: missing and empty keep X.
    EXPECT_EQ(sets[1]->mDatabase.mRotateAxis, 0);
    EXPECT_EQ(sets[2]->mDatabase.mRotateAxis, 1);
    EXPECT_EQ(sets[3]->mDatabase.mRotateAxis, 2);
    EXPECT_EQ(sets[4]->mDatabase.mRotateAxis, 0);
    EXPECT_EQ(sets[4]->mDatabase.mGetSize, 12.0f) << "a number as text";
    // "Wood,,Stone" gives two hashes, not three: the empty piece between the commas is dropped.
    const std::vector<uint32_t> material = {Vx::hashString("Wood"), Vx::hashString("Stone")};
    EXPECT_EQ(sets[3]->mDatabase.mRelatedItems, material);

    // A second set-up reads nothing again.
    writeData(sItemObject::kFilePath, R"({"-":[{"Name":"Other"}]})");
    mItems->setup();
    EXPECT_EQ(mItems->getDatabaseCount(), 5u);
}

// Looks up a kind by the code of an item rather than by its own key. A kind that lists the item
// among its related items is taken first, then the kind named "Material", and null is returned
// with a warning if that is absent too.
TEST_F(ItemPickupTest, ItemCodesFindTheirKindThenMaterialThenNothing) {
    setupKinds();
    // Kinds are searched in key order; "Stone" is listed by two of them.
    const cItemObjectDatabase* stone = mItems->findDatabase(Vx::hashString("Stone"));
    ASSERT_NE(stone, nullptr);
    // Both kinds list "Stone", and which one is met first depends on the order of their hashed
    // keys, so either answer is accepted.
    EXPECT_TRUE(stone->mName == "Material" || stone->mName == "Herb");
    EXPECT_EQ(mItems->findDatabase(Vx::hashString("Leaf"))->mName, "Herb");
    EXPECT_EQ(mItems->findDatabase(Vx::hashString("Wood"))->mName, "Material");
    // No kind lists "Gold", so this answer comes from the fallback. "Wood" above gives the same
    // kind, but by its list.
    EXPECT_EQ(mItems->findDatabase(Vx::hashString("Gold"))->mName, "Material");

    // A manager holding just "Herb" has no "Material" to fall back on, which is the one way to
    // reach the null result here. The kind is built directly and not read from a file, so its key
    // must be set by hand to the hash of its name.
    sItemObject bare;
    auto herb = std::make_unique<cItemObjectDatabase>();
    herb->mName = "Herb";
    herb->mKey = Vx::hashString("Herb");
    bare.addDatabase(std::move(herb), false);
    mark();
    EXPECT_EQ(bare.findDatabase(Vx::hashString("Gold")), nullptr);
    const std::string lines = logSinceMark();
    const size_t first = lines.find("sItemObject::findDatabase: no kind for item");
    ASSERT_NE(first, std::string::npos) << lines;
    // Searching again from just past the first match shows that the lookup logged a single line.
    EXPECT_EQ(lines.find("sItemObject::findDatabase", first + 1), std::string::npos) << "one warning";
}

// One bad element must not cost its neighbours. Each case puts the bad element between "Good" and
// "Also", so a count of 2 with "Also" present shows that reading went on after the bad one.
TEST_F(ItemPickupTest, WrongShapesAreSkippedElementByElement) {
    struct CASE_T {
        const char* mLabel;
        const char* mElement;
    };
    const CASE_T cases[] = {
        {"not an object", R"(3)"},
        {"an array", R"(["Name"])"},
        {"name a number", R"({"Name":5})"},
        {"size an array", R"({"Name":"Bad","mGetSize":[1]})"},
        {"axis an array", R"({"Name":"Bad","RotateAxis":["Z"]})"},
        {"items an object", R"({"Name":"Bad","RelatedItems":{"a":1}})"},
        {"path a bool", R"({"Name":"Bad","mModelPath":true})"},
    };
    for (const CASE_T& c : cases) {
        // A new manager for each case, since one that has been set up would skip the next file.
        sItemObject items;
        writeData(sItemObject::kFilePath,
                  std::string(R"({"-":[{"Name":"Good"},)") + c.mElement + R"(,{"Name":"Also"}]})");
        // The mark limits the log search to this set-up, so a line from an earlier case can't
        // satisfy the check. The expected "element 1" is the zero-based place of the bad element.
        mark();
        items.setup();
        EXPECT_EQ(items.getDatabaseCount(), 2u) << c.mLabel;
        EXPECT_NE(items.findDatabaseByKey({Vx::hashString("Also"), {}, 0}), nullptr) << c.mLabel;
        EXPECT_TRUE(contains(logSinceMark(), "cItemObjectDatabase: element 1")) << c.mLabel << logSinceMark();
        // A file with a bad element still counts as set up, so the manager won't read it again.
        EXPECT_TRUE(items.isSetup());
    }
    // Whole files of the wrong shape give no kinds and no exception.
    for (const char* file : {"[1,2]", R"({"-":{"Name":"A"}})", "{", R"({"x":[]})", ""}) {
        // The files are an array at the top, an object where the list belongs, a cut-off object,
        // an object with another key and an empty file. Each must end in zero kinds without an
        // exception reaching the caller.
        sItemObject items;
        writeData(sItemObject::kFilePath, file);
        EXPECT_NO_THROW(items.setup()) << file;
        EXPECT_EQ(items.getDatabaseCount(), 0u) << file;
    }
    // An axis letter outside X, Y, Z is taken as X, with a line.
    sItemObject items;
    writeData(sItemObject::kFilePath, R"({"-":[{"Name":"Odd","RotateAxis":"W"}]})");
    mark();
    items.setup();
    ASSERT_EQ(items.getDatabaseCount(), 1u);
    EXPECT_EQ(items.getSets()[0]->mDatabase.mRotateAxis, 0);
    EXPECT_TRUE(contains(logSinceMark(), "RotateAxis W taken as X"));
}

// Follows the body of one pickup from creation to removal: its shape, mass and collision filter,
// the random kick, the copying of the body's frame into the pickup's matrix, and the queued
// removal at the kill.
TEST_F(ItemPickupTest, PickupIsALaunchedBoxBodyInTheStagePlaneOnListSix) {
    setupKinds();
    EXPECT_EQ(drop("Gold"), nullptr) << "no kind of that key";
    tItemObject* pickup = drop("Kohaku", 5, {}, Vec3(100.0f, 200.0f, 30.0f));
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(mItems->findSet(Vx::hashString("Kohaku"))->getObjects(), std::vector<tItemObject*>{pickup});
    // A new task waits until the scheduler applies its additions; without this call the list would
    // not show the pickup yet.
    mTasks->applyAdds();
    ASSERT_EQ(mTasks->getList(tItemObject::kTaskList).size(), 1u);

    EXPECT_EQ(pickup->mMatrix.getTranslation(), Vec3(100.0f, 200.0f, 30.0f));
    EXPECT_NEAR(pickup->mMatrix.r1.y, 1.0f, 1e-5f) << "a turn about Y only";
    EXPECT_EQ(pickup->mSphere.mRadius, 10.0f);
    EXPECT_TRUE(pickup->mSphere.isLive());
    EXPECT_FALSE(pickup->mSphere.mbProjectToPlane);

    btRigidBody* body = pickup->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(pickup->getBodyId(), Vx::sPhysics::getBodyId(*body));
    // Bullet stores the inverse mass, so the mass is read back by division: an inverse of 2 is a
    // mass of 0.5.
    EXPECT_NEAR(1.0f / body->getInvMass(), 0.5f, 1e-5f);
    EXPECT_NEAR(body->getRestitution(), 0.8f, 1e-6f);
    // A linear factor of 0 on Z stops the solver from moving the body out of the stage's plane,
    // whatever it hits.
    EXPECT_EQ(body->getLinearFactor(), btVector3(1.0f, 1.0f, 0.0f));
    const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
    ASSERT_NE(proxy, nullptr);
    // Bullet's default filter lets two bodies meet when each one's group is in the other's mask.
    // Pickups have group 8 and mask 3, and 8 & 3 is 0, so under that filter they pass through each
    // other.
    EXPECT_EQ(proxy->m_collisionFilterGroup, 8);
    EXPECT_EQ(proxy->m_collisionFilterMask, 3);
    btVector3 low, high;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
    EXPECT_NEAR(high.x(), 15.0f, 0.1f);
    EXPECT_NEAR(high.y(), 15.0f, 0.1f);
    EXPECT_NEAR(high.z(), 15.0f, 0.1f);
    // The body is in the world as soon as the pickup is made. The stage's static body in the last
    // test differs: it needs addPendingBodies before it counts.
    EXPECT_EQ(mPhysics->getPendingBodies().size(), 0u) << "not deferred";

    // The kick: 250-500 within 60 degrees of up, nothing along Z.
    for (int i = 0; i < 20; ++i) {
        // The kick is random, so twenty drops are sampled and checked against bounds, not against
        // one value.
        tItemObject* another = drop("Material");
        ASSERT_NE(another, nullptr);
        // With a mass of 0.5 the velocity is twice the impulse: an impulse of 250 shows as a speed
        // of 500. Halving it brings back the range of the kick, and its lowest upward part is 250
        // x 0.5 = 125.
        const btVector3 v = another->getBody()->getLinearVelocity() * 0.5f;  // impulse = m v
        const float speed = std::sqrt(v.x() * v.x() + v.y() * v.y());
        EXPECT_EQ(v.z(), 0.0f);
        EXPECT_LE(speed, 500.0f + 1e-2f);
        EXPECT_GE(v.y(), 250.0f * 0.5f - 1e-2f) << "cos 60 of the smallest speed";
    }

    // The body's frame comes back after a step; a switched-off body leaves the matrix alone.
    mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    mPhysics->runDebris();
    const btVector3 origin = body->getWorldTransform().getOrigin();
    EXPECT_NEAR(pickup->mMatrix.r3.y, origin.y(), 1e-4f);
    // The pickup was dropped at 200, so after one step the upward kick must still outweigh
    // gravity.
    EXPECT_GT(pickup->mMatrix.r3.y, 200.0f);
    // Activation state 5 is Bullet's DISABLE_SIMULATION. The -1 written next is a mark that the
    // body's position can't match, so finding it unchanged after onStep proves that the copy was
    // skipped. A flying pickup relies on this, since its flight writes the matrix itself.
    body->forceActivationState(5);
    pickup->mMatrix.r3.y = -1.0f;
    tItemObject::onStep(pickup);
    EXPECT_EQ(pickup->mMatrix.r3.y, -1.0f);

    // Kill queues the body's removal with the pickup as owner.
    pickup->kill();
    // The id is cleared at once, while the body waits in the queue for the next physics update.
    // Code that holds the id must therefore read it before the kill.
    EXPECT_EQ(pickup->getBodyId(), 0u);
    EXPECT_EQ(mPhysics->getRemoveQueueSize(), 1u);
}

// A table of single steps over the rules that move a pickup between its states. Touch comes first
// and wins even over a live link; then the automatic time, which wins over a link and the kept
// state; a live link otherwise holds the pickup where it lies; and last come the distance and age
// rules.
TEST_F(ItemPickupTest, StateRulesByAgeLinkAndPlayerDistance) {
    setupKinds();
    tCharacter owner;
    owner.mId = 77;
    mCharacters->getTeam(1).add(&owner);
    cChrPlatoon* platoon = mCharacters->createPlatoon();
    tCharacter member;
    member.mId = 78;
    member.mPlatoonId = platoon->mId;
    mCharacters->getTeam(1).add(&member);
    // A platoon that exists but has no members must act like one that doesn't exist: its drops fly
    // at once.
    cChrPlatoon* empty = mCharacters->createPlatoon();

    enum : uint8_t { LYING = 0, KEEP = 1, FLYING = 2, COLLECTED = 3 };
    // mAge is the age before the step, and the limits count against that value: 899 stays lying
    // and 900 flies, although the step leaves them at 900 and 901. An mAutoTime of -1 means no
    // automatic flight.
    struct CASE_T {
        const char* mLabel;
        float mAge;
        uint8_t mState;
        uint8_t mLink;
        uint32_t mLinkId;
        float mDistance;
        float mAutoTime;
        uint8_t mResult;
    };
    const CASE_T cases[] = {
        {"touched at 30", 30.0f, LYING, 0, 0, 20.0f, -1.0f, LYING},
        {"touched at 40", 40.0f, LYING, 0, 0, 20.0f, -1.0f, COLLECTED},
        {"touched at 40 while kept", 40.0f, KEEP, 0, 0, 20.0f, -1.0f, COLLECTED},
        {"touched while linked", 50.0f, LYING, 2, platoon->mId, 20.0f, -1.0f, COLLECTED},
        {"near at 80", 80.0f, LYING, 0, 0, 200.0f, -1.0f, LYING},
        {"near at 90", 90.0f, LYING, 0, 0, 200.0f, -1.0f, FLYING},
        {"far at 899", 899.0f, LYING, 0, 0, 1000.0f, -1.0f, LYING},
        {"far at 900", 900.0f, LYING, 0, 0, 1000.0f, -1.0f, FLYING},
        {"kept far at 2000", 2000.0f, KEEP, 0, 0, 1000.0f, -1.0f, KEEP},
        {"kept near", 2000.0f, KEEP, 0, 0, 200.0f, -1.0f, FLYING},
        {"linked to a live character", 2000.0f, LYING, 1, 77, 200.0f, -1.0f, LYING},
        {"linked to an unknown character", 0.0f, LYING, 1, 999, 1000.0f, -1.0f, FLYING},
        {"platoon with a member", 2000.0f, LYING, 2, platoon->mId, 200.0f, -1.0f, LYING},
        {"empty platoon", 0.0f, LYING, 2, empty->mId, 1000.0f, -1.0f, FLYING},
        {"unknown platoon", 0.0f, LYING, 2, 12345, 1000.0f, -1.0f, FLYING},
        {"automatic time not yet", 149.0f, LYING, 1, 77, 1000.0f, 150.0f, LYING},
        {"automatic time", 150.0f, LYING, 1, 77, 1000.0f, 150.0f, FLYING},
        {"automatic time while kept", 150.0f, KEEP, 2, platoon->mId, 1000.0f, 150.0f, FLYING},
    };
    for (const CASE_T& c : cases) {
        // "Material" has a size of 10, which with the player's radius of 50 gives a reach of 60.
        // The distances are picked around that: 20 is a touch, 200 is out of reach but within the
        // approach distance, and 1000 is outside both.
        tItemObject* pickup = drop("Material");
        ASSERT_NE(pickup, nullptr);
        pickup->getBody()->forceActivationState(5);
        pickup->mAge = c.mAge;
        pickup->mState = c.mState;
        pickup->mLinkMode = c.mLink;
        pickup->mLinkId = c.mLinkId;
        pickup->mAutoTime = c.mAutoTime;
        placePlayer(c.mDistance);
        pickup->step(1.0f);
        EXPECT_EQ(pickup->mState, c.mResult) << c.mLabel;
        EXPECT_EQ(pickup->mAge, c.mAge + 1.0f) << c.mLabel;
    }
    // The platoon empties: its drops fly.
    tItemObject* waiting = drop("Material");
    waiting->mLinkMode = tItemObject::LINK_PLATOON;
    waiting->mLinkId = platoon->mId;
    waiting->step(1.0f);
    EXPECT_EQ(waiting->mState, LYING);
    // Membership is looked up at each step, not stored at the drop, so taking the last member out
    // of the team changes the result of the very next step.
    mCharacters->getTeam(1).erase(&member);
    waiting->step(1.0f);
    EXPECT_EQ(waiting->mState, FLYING);
    // A frame without time does nothing.
    tItemObject* still = drop("Material");
    still->mAge = 500.0f;
    // The player stands on the pickup and its age is past 40, so a step with time would collect
    // it. The lying state that remains shows that zero time returns before any rule is tried.
    placePlayer(0.0f);
    still->step(0.0f);
    EXPECT_EQ(still->mState, LYING);
    EXPECT_EQ(still->mAge, 500.0f);
    // The owner lives on this test's stack, so the team must let go of it before the test returns.
    mCharacters->getTeam(1).erase(&owner);
}

// Calls the flight directly, without the state rules, and checks both ends of the path and the
// speeds it builds up to. Eight pickups are flown because the duration and the top turn speed are
// drawn at random for each.
TEST_F(ItemPickupTest, FlightCurlsIntoThePlayerOverNinetyToOneHundredFiftyFrames) {
    setupKinds();
    for (int i = 0; i < 8; ++i) {
        tItemObject* pickup = drop("MagatamaL", 0, {}, Vec3(0.0f, 100.0f, 0.0f));
        ASSERT_NE(pickup, nullptr);
        mPlayer->setPosition(Vec3(400.0f, 0.0f, 0.0f));
        // The first call both starts the flight, drawing its duration and top turn speed, and
        // makes its first move, which still lies at the starting point.
        pickup->flyToPlayer(1.0f);
        EXPECT_EQ(pickup->getBody()->getActivationState(), 5);
        EXPECT_GE(pickup->mFlight.mDuration, 90.0f);
        EXPECT_LE(pickup->mFlight.mDuration, 150.0f);
        EXPECT_GE(pickup->mTurnSpeedMax, 5.0f);
        EXPECT_LE(pickup->mTurnSpeedMax, 10.0f);
        // The first frame starts where it lay: the frame's Z axis points away from the player.
        EXPECT_NEAR(Vx::Vec3::distance(pickup->mMatrix.getTranslation(), Vec3(0.0f, 100.0f, 0.0f)), 0.0f,
                    1e-2f);
        // The duration is a fraction of frames, so it is rounded up and one more call is added:
        // 90.4 gives 91 and then 92 calls. The flight is then surely over, and the pickup must sit
        // on the player and not overshoot her.
        const int frames = static_cast<int>(std::ceil(pickup->mFlight.mDuration));
        float nearest = 1e9f;
        for (int f = 0; f < frames + 1; ++f) {
            pickup->flyToPlayer(1.0f);
            // The shortest flight is 90 frames, so at least the first 30 are watched. A pickup
            // that jumped to the player early would bring the nearest distance under 50.
            if (f < frames / 3) {
                nearest = std::min(
                    nearest, Vx::Vec3::distance(pickup->mMatrix.getTranslation(), mPlayer->getPosition()));
            }
        }
        EXPECT_GT(nearest, 50.0f) << "still on its way early on";
        EXPECT_NEAR(Vx::Vec3::distance(pickup->mMatrix.getTranslation(), mPlayer->getPosition()), 0.0f,
                    1e-2f);
        EXPECT_EQ(pickup->mTurnSpeed, pickup->mTurnSpeedMax);
        EXPECT_EQ(pickup->mSpinSpeed, 10.0f);
        // The spin about the kind's Y axis keeps the Y axis.
        EXPECT_NEAR(pickup->mMatrix.r1.y, 1.0f, 1e-4f);
    }
    // Without a player nothing moves.
    tItemObject* lone = drop("Material", 0, {}, Vec3(5.0f, 5.0f, 0.0f));
    // The flight looks the player up in team 0, so removing her there is enough to test the case
    // without one. A top turn speed still at 0 shows that no flight was started. She is put back
    // because TearDown takes her out again.
    mCharacters->getTeam(0).erase(mPlayer.get());
    lone->flyToPlayer(1.0f);
    EXPECT_EQ(lone->mMatrix.getTranslation(), Vec3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(lone->mTurnSpeedMax, 0.0f);
    mCharacters->getTeam(0).add(mPlayer.get());
}

// Each step of the flight turns the pickup about its kind's axis by its spin speed, as the
// frame's rotation about that axis would.
TEST_F(ItemPickupTest, FlyingPickupSpinsAboutItsKindsAxis) {
    setupKinds();
    mPlayer->setPosition(Vec3(400.0f, 0.0f, 0.0f));
    const Vec3 axes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const struct {
        const char* mKind;
        uint8_t mAxis;
    } cases[] = {{"MagatamaM", 0}, {"MagatamaL", 1}, {"Material", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mKind);
        tItemObject* pickup = drop(c.mKind, 0, {}, Vec3(0.0f, 100.0f, 0.0f));
        ASSERT_NE(pickup, nullptr);
        ASSERT_EQ(pickup->mRotateAxis, c.mAxis);
        // Starts the flight, so that the steps below compare two frames of a flight under way.
        pickup->flyToPlayer(1.0f);
        for (int step = 0; step < 3; ++step) {
            const Vx::Matrix before = pickup->mMatrix;
            // Read before the step, because the step turns by the speed the pickup already has and
            // may then raise it. The speed is in degrees per frame.
            const float angle = pickup->mSpinSpeed * (3.14159265f / 180.0f);
            pickup->flyToPlayer(1.0f);
            // Matrices here keep their axes in rows and the position in r3, so a rotation
            // multiplied from the left turns the pickup about its own axis and not the world's.
            // Only the three axis rows are compared, since the flight moves r3 in the same call.
            const Vx::Matrix expected = Vx::Matrix::fromAxisAngle(axes[c.mAxis], angle) * before;
            const Vx::Vec4* got[3] = {&pickup->mMatrix.r0, &pickup->mMatrix.r1, &pickup->mMatrix.r2};
            const Vx::Vec4* want[3] = {&expected.r0, &expected.r1, &expected.r2};
            for (int r = 0; r < 3; ++r) {
                EXPECT_NEAR(got[r]->x, want[r]->x, 1e-6f) << "row " << r;
                EXPECT_NEAR(got[r]->y, want[r]->y, 1e-6f) << "row " << r;
                EXPECT_NEAR(got[r]->z, want[r]->z, 1e-6f) << "row " << r;
            }
        }
    }
}

// The heal is the enchantment's level in percent times the size of the bead: 1 for "Kohaku", 2 for
// "MagatamaM" and 3 for "MagatamaL". At level 10 these are 0.1, 0.2 and 0.3 of the maximum HP.
TEST_F(ItemPickupTest, PickUpGrantsAmberHealsByBeadSizeAndAddsItemsOnce) {
    setupKinds();
    giveEnchant("KohakuHealHp", 10);
    iChrLife& life = *mPlayer->getMainLife();
    const float max = static_cast<float>(life.getHpMax());
    ASSERT_GT(max, 0.0f);
    struct CASE_T {
        const char* mKind;
        float mRate;
    };
    for (const CASE_T& c : {CASE_T{"MagatamaL", 0.3f}, CASE_T{"MagatamaM", 0.2f}, CASE_T{"Kohaku", 0.1f}}) {
        // The heal joins the life's pending change, as every heal does.
        life.mPending = 0.0f;
        const int32_t before = mSpec->getDb()->getKohaku();
        tItemObject* pickup = drop(c.mKind, 25);
        pickup->pickUp();
        EXPECT_NEAR(life.mPending, c.mRate * max, 1e-3f) << c.mKind;
        EXPECT_EQ(mSpec->getDb()->getKohaku(), before + 25) << c.mKind;
        // Once only.
        pickup->pickUp();
        EXPECT_EQ(mSpec->getDb()->getKohaku(), before + 25) << c.mKind;
        EXPECT_NEAR(life.mPending, c.mRate * max, 1e-3f) << c.mKind;
    }

    // WP likewise, clamped to the whole gauge.
    giveEnchant("KohakuHealWp", 30);
    mWp = 50.0f;
    drop("MagatamaM", 1)->pickUp();
    EXPECT_NEAR(mWp, 100.0f, 1e-3f) << "0.5 + 0.3 x 2 is clamped to 1";
    mWp = 10.0f;
    drop("Kohaku", 1)->pickUp();
    EXPECT_NEAR(mWp, 40.0f, 1e-3f);

    // Items go into the inventory.
    iDatabase* wood = mSpec->getDb()->registDatabase(makeDatabaseEntry(0, "Wood", 0));
    drop("Material", 0, {{wood, 3}})->pickUp();
    EXPECT_EQ(mSpec->getDb()->getItemCount(wood), 3u);
}

// Amber is paid in full without the enchantments, while HP and WP stay as they were. The largest
// bead is used, as any stray heal would show most clearly there.
TEST_F(ItemPickupTest, NoHealWithoutTheEnchantment) {
    setupKinds();
    iChrLife& life = *mPlayer->getMainLife();
    life.mPending = 0.0f;
    mWp = 10.0f;
    drop("MagatamaL", 40)->pickUp();
    EXPECT_EQ(life.mPending, 0.0f);
    EXPECT_EQ(mWp, 10.0f);
    EXPECT_EQ(mSpec->getDb()->getKohaku(), 40);
}

TEST_F(ItemPickupTest, GetSoundAndEffectFollowTheScreenCover) {
    setupKinds();
    PlayedSounds sounds(900);
    Vx::sRenderer renderer;
    Vx::sEffect effects;
    ::sEffect gameEffects;
    iDatabase* wood = mSpec->getDb()->registDatabase(makeDatabaseEntry(0, "Wood", 0));
    iDatabase* bug = mSpec->getDb()->registDatabase(makeDatabaseEntry(6, "Bug", 0));
    ASSERT_EQ(bug->getCategory(), 6);

    drop("Material", 0, {{wood, 1}})->pickUp();
    EXPECT_EQ(sounds.played(), std::vector<uint16_t>{840});
    EXPECT_NE(sounds.engine->getChannels().back()->getEmitter(), nullptr) << "placed at the pickup";

    // The fade begins between the two pickups, so the first is collected with the screen open and
    // the second with it covered. The first sound had an emitter at the pickup; the second must
    // have none.
    renderer.getColorFade()->startToColor(0, 0, 0, 0);
    sounds.forgetRecent();
    drop("Material", 0, {{wood, 1}, {bug, 1}})->pickUp();
    ASSERT_EQ(sounds.played().size(), 2u);
    EXPECT_EQ(sounds.played()[1], 839);
    EXPECT_EQ(sounds.engine->getChannels().back()->getEmitter(), nullptr) << "no position while covered";
}

// The trail effect rides on the pickup's frame wherever it goes, and is let go to fade when
// the pickup goes.
TEST_F(ItemPickupTest, TrailFollowsThePickupAndFadesWithIt) {
    setupKinds();
    Vx::sEffect effects;
    ::sEffect gameEffects;
    // The resource has to be registered under the trail's hashed name before the drop, because the
    // trail starts when the pickup is made. An id of 0 means that no trail is running.
    gameEffects.addResource(Vx::hashString(tItemObject::kLocusEffect), makeEffect({{Vx::EFT_KIND_RING, 0, 2, 200, 2}}));
    tItemObject* pickup = drop("Kohaku", 1, {}, Vec3(10.0f, 20.0f, 0.0f));
    ASSERT_NE(pickup, nullptr);
    const uint32_t trail = pickup->getTrailId();
    ASSERT_NE(trail, 0u);
    const Vx::cEftGroup* group = effects.findGroup(trail);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getAttachment().getPosition(), Vec3(10.0f, 20.0f, 0.0f));
    // The matrix is written directly and no update runs before the check, so the group must be
    // reading the pickup's own matrix and not a copy of it.
    pickup->mMatrix.r3 = Vx::Vec4(-40.0f, 75.0f, 0.0f, 1.0f);
    EXPECT_EQ(group->getAttachment().getPosition(), Vec3(-40.0f, 75.0f, 0.0f)) << "it follows";
    EXPECT_TRUE(group->isAttachmentBound());

    pickup->kill();
    EXPECT_EQ(pickup->getTrailId(), 0u);
    const Vx::cEftGroup* left = effects.findGroup(trail);
    // The group may still be fading or already be gone, and both are accepted. What must not
    // remain is the binding, because it would point into the matrix of a pickup that is going
    // away.
    EXPECT_TRUE(left == nullptr || !left->isAttachmentBound()) << "let go where it was";
}

// The amounts 1, 2, 4 and 8 are chosen so that the total names the pickups that paid: a sum of 2
// can come from the flying one alone.
TEST_F(ItemPickupTest, UpdateKillsCollectedPickupsAndKillGrantsAFlyingOne) {
    setupKinds();
    sAction game;
    cItemObjectSet* set = mItems->findSet(Vx::hashString("Kohaku"));
    tItemObject* collected = drop("Kohaku", 1);
    tItemObject* flying = drop("Kohaku", 2);
    tItemObject* lying = drop("Kohaku", 4);
    collected->mState = tItemObject::STATE_COLLECTED;
    flying->mState = tItemObject::STATE_FLYING;
    // The update removes the collected pickup from its set and kills its task, and the two others
    // keep their order.
    mItems->update();
    EXPECT_EQ(set->getObjects(), (std::vector<tItemObject*>{flying, lying}));
    EXPECT_EQ(collected->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(mSpec->getDb()->getKohaku(), 0) << "collection grants at contact, not at the kill";

    // A flying pickup killed is granted; a lying one is not.
    set->finishAll();
    EXPECT_EQ(set->getCount(), 0u);
    EXPECT_EQ(mSpec->getDb()->getKohaku(), 2);
    EXPECT_EQ(lying->getState(), Vx::Task::STATE_DYING);

    // Unless the scene holds either flag.
    for (const uint32_t flag : {0x200000u, 0x400000u}) {
        // Each flag is set alone, so either one is enough to stop the grant. The total stays at 2
        // where a grant would make it 10.
        game.mScene.mSceneFlags = flag;
        tItemObject* held = drop("Kohaku", 8);
        held->mState = tItemObject::STATE_FLYING;
        mItems->finishAll();
        EXPECT_EQ(mSpec->getDb()->getKohaku(), 2) << flag;
    }
}

// Checks that a set turns all its pickups into one draw call with one matrix for each, in the
// order they were dropped.
TEST_F(ItemPickupTest, SetDrawsEveryPickupAsOneInstancedDraw) {
    setupKinds();
    cItemObjectSet* set = mItems->findSet(Vx::hashString("Herb"));
    tItemObject* a = drop("Herb", 0, {}, Vec3(1.0f, 2.0f, 3.0f));
    tItemObject* b = drop("Herb", 0, {}, Vec3(4.0f, 5.0f, 6.0f));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Without a model the draw does nothing, and does not fail.
    cItemObjectSet::draw(set);

    auto model = makeRecordingModel();
    // The set was made without a model, so the recording one is put in by hand. It keeps the
    // matrices of each draw for comparison with those of the pickups.
    set->mpModel = model;
    cItemObjectSet::draw(set);
    ASSERT_EQ(model->mDraws.size(), 1u);
    ASSERT_EQ(model->mDraws[0].mCount, 2u);
    EXPECT_EQ(model->mDraws[0].mMatrices[0], a->mMatrix);
    EXPECT_EQ(model->mDraws[0].mMatrices[1], b->mMatrix);
    set->finishAll();
    cItemObjectSet::draw(set);
    EXPECT_EQ(model->mDraws.size(), 1u) << "an empty set draws nothing";
}

}  // namespace
// One pickup's whole life under the frame loop, on a test stage whose floor is its static
// body: the in-game process's update, the physics removals and additions, the scheduler (the
// pickup's task and the physics step) and the process's draw entries, frame by frame.
TEST_F(ItemPickupTest, AmberOnTheStageBouncesLiesFliesToThePlayerAndIsGrantedThroughTheFrameLoop) {
    Vx::cRandomPool pool(1, 4321);
    setupKinds();
    giveEnchant("KohakuHealHp", 10);
    Vx::sRenderer renderer;
    sAction game;
    // The physics step runs as a task in this test, so that updateFrame moves the world; the
    // earlier tests step it by hand.
    ASSERT_TRUE(mTasks->add(new tPhysics(), tPhysics::kTaskList));
    std::unique_ptr<cBgDatabase> database = makeStageDatabase("Field");
    auto stage = std::make_unique<tBg>(*database);
    // Eight cells of 250 from -1000 reach to 1000, the same span as the floor quad, which lies at
    // height 0.
    Grid grid(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    addOwners(grid, {floorQuad(0, -1000, 1000)});
    // The grid is handed over first because the static body is built from it, and the body then
    // waits until addPendingBodies puts it into the world. The stage keeps the grid's address, so
    // the grid must outlive it.
    stage->setStaticGrid(&grid);
    stage->getArea()->rebuildStaticBody();
    mPhysics->addPendingBodies();
    btDiscreteDynamicsWorld* world = mPhysics->getWorld();
    ASSERT_EQ(world->getNumCollisionObjects(), 1) << "the stage's floor";

    cItemObjectSet* set = mItems->findSet(Vx::hashString("MagatamaL"));
    ASSERT_NE(set, nullptr);
    // The process's draw entries of the set, on each of its three layers.
    const auto setEntries = [&] {
        // An entry counts when both its object and its callback belong to this set, so whatever
        // else the process draws on these layers doesn't disturb the number.
        int entries = 0;
        for (const uint8_t layer : {2, 3, 9}) {
            const Vx::cDrawList& list = renderer.getDrawList(layer);
            for (uint16_t i = 0; i < list.getCount(); ++i)
                entries += list.getEntry(i).mpObject == set && list.getEntry(i).mpCallback == &cItemObjectSet::draw;
        }
        return entries;
    };
    // Runs one frame. Pickups collected in the frame before are let go first, then the physics
    // removes and adds bodies, and only then do the tasks move things. The draw lists are emptied
    // just before drawing, so setEntries sees this frame's entries and no older ones.
    const auto frame = [&] {
        game.update();
        mPhysics->update();
        mPhysics->addPendingBodies();
        mTasks->updateFrame();
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) renderer.getDrawList(layer).clear();
        game.drawActive();
    };

    iChrLife& life = *mPlayer->getMainLife();
    life.mPending = 0.0f;
    const float maximum = static_cast<float>(life.getHpMax());
    tItemObject* pickup = drop("MagatamaL", 25, {}, Vec3(0.0f, 100.0f, 0.0f));
    ASSERT_NE(pickup, nullptr);
    const auto at = [&] { return pickup->mMatrix.getTranslation(); };

    // It pops up, falls onto the floor and bounces off it, never sinking through, until its
    // body comes to rest and sleeps; all before the age at which it would fly by itself.
    float lowest = 1e9f;
    float previousY = at().y;
    bool falling = false;
    int bounces = 0;
    int frames = 0;
    // Activation state 2 is Bullet's sleeping state. The limit of 800 frames stays under the age
    // of 900, at which a lying pickup would take off without the player being near.
    while (pickup->getBody()->getActivationState() != 2 && frames < 800) {
        frame();
        ++frames;
        const float y = at().y;
        lowest = std::min(lowest, y);
        // Changes of up to 0.5 are ignored, so jitter isn't counted. Going from 40 to 39 sets
        // falling, 39 to 39.2 leaves it set, and 39.2 to 40 counts one bounce and clears it until
        // the next fall.
        if (falling && y > previousY + 0.5f) ++bounces;
        falling = y < previousY - 0.5f ? true : (y > previousY + 0.5f ? false : falling);
        previousY = y;
    }
    ASSERT_LT(frames, 800) << "it comes to rest";
    EXPECT_GE(bounces, 2) << "it bounced";
    EXPECT_GT(lowest, 0.0f) << "the floor held it";
    EXPECT_EQ(at().z, 0.0f) << "it stays in the stage's plane";

    // With the player far off it lies on the floor, its body in the world, drawn.
    EXPECT_EQ(pickup->mState, tItemObject::STATE_LYING);
    const Vec3 lying = at();
    EXPECT_NEAR(lying.y, tItemObject::kHalfExtent, 0.5f) << "a face on the floor";
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(at(), lying) << "still";
    // The floor and the pickup: a sleeping body stays in the world.
    EXPECT_EQ(world->getNumCollisionObjects(), 2);
    EXPECT_EQ(setEntries(), 3) << "its set is drawn on three layers";
    EXPECT_EQ(mSpec->getDb()->getKohaku(), 0);

    // The player comes within 250: it flies along its curl into her and is granted.
    mPlayer->setPosition(lying + Vec3(200.0f, -lying.y, 0.0f));
    frame();
    EXPECT_EQ(pickup->mState, tItemObject::STATE_FLYING);
    EXPECT_EQ(pickup->getBody()->getActivationState(), 5) << "its body is switched off";
    // Starts at 1 because the frame that began the flight has already run. With the longest flight
    // of 150 frames this gives the bound of 151 below, and the limit of 200 just ends the loop if
    // the pickup never arrives.
    frames = 1;
    float halfway = 0.0f;
    while (pickup->mState == tItemObject::STATE_FLYING && frames < 200) {
        frame();
        ++frames;
        // Frame 30 is at most a third of the way through, as the shortest flight takes 90 frames.
        // The distance must still be above 70, clear of the reach of 60.
        if (frames == 30) halfway = Vec3::distance(at(), mPlayer->getPosition());
    }
    ASSERT_EQ(pickup->mState, tItemObject::STATE_COLLECTED) << "after " << frames << " frames";
    EXPECT_GT(frames, 30) << "it flew there rather than being caught at once";
    EXPECT_LE(frames, 151) << "within its flight";
    EXPECT_GT(halfway, 70.0f) << "still out of reach early in the flight";
    EXPECT_EQ(mSpec->getDb()->getKohaku(), 25) << "the amber counted";
    EXPECT_NEAR(life.mPending, 0.3f * maximum, 1e-3f) << "a large bead heals 3 x 10 %";
    // Contact happens in the task update, after the manager's update of the same frame, so the set
    // still holds the pickup when the frame is drawn.
    EXPECT_EQ(setEntries(), 3) << "still drawn in the frame it was caught";

    // The next frame's manager update lets it go: the set is empty and no longer drawn, and
    // its body leaves the world.
    frame();
    EXPECT_EQ(set->getCount(), 0u);
    EXPECT_EQ(setEntries(), 0);
    // The physics update carries out queued removals, after which the world must be back to its
    // count from before the drop.
    mPhysics->update();
    EXPECT_EQ(world->getNumCollisionObjects(), 1) << "only the floor is left";
    EXPECT_EQ(mSpec->getDb()->getKohaku(), 25) << "granted once";
    EXPECT_NEAR(life.mPending, 0.3f * maximum, 1e-3f);
    // The stage goes by hand because the grid was declared after it and would otherwise be
    // destroyed first, while the stage still held its address. The last physics update then
    // handles what the stage's end left queued, with the world still there.
    stage.reset();
    mPhysics->update();
}

}  // namespace yoha::test
