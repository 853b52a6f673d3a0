/*
 * Exercises the event registry, which objects join on construction and leave on destruction, and
 * its search for the nearest object the player could trigger. Each case makes the registry before
 * its objects, since their constructors are what enrol them. Candidates are gathered for a single
 * search: updateNearest consumes the list and leaves the winner, or null, in mNearest. Sensor ids
 * live longer and go only when their object is found to be gone.
 */
#include "event/sEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "game/event/EventTestSupport.h"
#include "system/Hash.h"

namespace {

using Vx::Vec3;
using yoha::test::RecordingComponent;

// An event at a position whose script waits for the action button (or not).
std::unique_ptr<cEventObject> pick(const Vec3& at, bool actionButton = true) {
    auto object = std::make_unique<cEventObject>();
    // The distance is taken from the attachment. mPosition is set a million units away below, so a
    // search that read it by mistake would give wrong winners.
    object->mAttachment = Vx::cAttachment(at);
    auto script = std::make_unique<cEvComScript>(object.get(), "Talk.zov");
    script->mSwitch =
        actionButton ? cEvComScript::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON : cEvComScript::SWITCH_INSTANT;
    object->addComponent(std::move(script));
    // Where the pick is measured from: never the explicit position.
    object->mPosition = Vec3(1.0e6f, 0.0f, 0.0f);
    return object;
}

TEST(sEventTest, ObjectsRegisterWithFreshIdsAndAreFoundByIdAndComponentKey) {
    sEvent registry;
    auto first = std::make_unique<cEventObject>();
    auto second = std::make_unique<cEventSphere>();
    EXPECT_GE(first->mUid, 1u);
    EXPECT_EQ(second->mUid, first->mUid + 1);
    // The list keeps construction order, which findComponentByKey relies on to return the first
    // match. Id 0 belongs to no object, as ids start at 1.
    EXPECT_EQ(registry.mObjects, (std::vector<cEventObject*>{first.get(), second.get()}));
    EXPECT_EQ(registry.findObject(0), nullptr);
    EXPECT_EQ(registry.findObject(second->mUid), second.get());
    EXPECT_EQ(registry.findObject(second->mUid + 100), nullptr);

    auto a = std::make_unique<RecordingComponent>(first.get(), 3);
    auto b = std::make_unique<RecordingComponent>(second.get(), 3);
    auto c = std::make_unique<RecordingComponent>(second.get(), 4);
    a->mKey = Vx::hashString("Other");
    b->mKey = c->mKey = Vx::hashString("Door");
    // Taken before the move below, which leaves b empty. Both b and c carry the key "Door", and b
    // wins because it was added first.
    iEventComponent* door = b.get();
    first->addComponent(std::move(a));
    second->addComponent(std::move(b));
    second->addComponent(std::move(c));
    EXPECT_EQ(registry.findComponentByKey(Vx::hashString("Door")), door) << "the first in order";
    EXPECT_EQ(registry.findComponentByKey(Vx::hashString("None")), nullptr);

    // Copied out because the object cannot be asked for its id once it is destroyed.
    const uint32_t id = first->mUid;
    first.reset();
    EXPECT_EQ(registry.findObject(id), nullptr);
    EXPECT_EQ(registry.mObjects, (std::vector<cEventObject*>{second.get()}));
}

TEST(sEventTest, TheNearestPickMeasuresFromThePlayerAndSkipsWhatIsGone) {
    sEvent registry;
    auto far = pick(Vec3(300.0f, 0.0f, 0.0f));
    auto left = pick(Vec3(-100.0f, 0.0f, 0.0f));
    auto right = pick(Vec3(100.0f, 0.0f, 0.0f));
    auto instant = pick(Vec3(0.0f, 0.0f, 0.0f), false);

    // One candidate needs no player; one that does not wait for the button is never picked.
    registry.addCandidate(far.get());
    registry.updateNearest();
    EXPECT_EQ(registry.mNearest.load(), far.get());
    // The search empties the list, so each following block starts from no candidates.
    EXPECT_TRUE(registry.getCandidateIds().empty());
    registry.addCandidate(instant.get());
    registry.updateNearest();
    EXPECT_EQ(registry.mNearest.load(), nullptr);

    // Two or more need the player.
    registry.addCandidate(far.get());
    registry.addCandidate(left.get());
    registry.updateNearest();
    EXPECT_EQ(registry.mNearest.load(), nullptr) << "no player";

    // The player first: the teams let go of their members when the manager goes.
    yoha::test::EventTestPlayer player;
    sCharacter characters;
    characters.getTeam(0).add(&player);
    struct Case {
        const char* mWhat;
        std::vector<cEventObject*> mCandidates;
        cEventObject* mNearest;
    };
    // The player has to be equally far from x = -100 and x = 100 for the tie rows to hold. In the
    // first row the object at the origin does not wait for the button, so left at 100 beats far at
    // 300.
    const std::vector<Case> cases = {
        {"nearest wins", {far.get(), left.get(), instant.get()}, left.get()},
        {"a tie keeps the earlier", {right.get(), left.get()}, right.get()},
        {"a tie keeps the earlier, other order", {left.get(), right.get()}, left.get()},
        {"an id listed twice", {far.get(), left.get(), far.get()}, left.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        for (cEventObject* object : c.mCandidates) registry.addCandidate(object);
        registry.updateNearest();
        EXPECT_EQ(registry.mNearest.load(), c.mNearest);
    }

    // A candidate destroyed before the search is skipped; the others still compete.
    registry.addCandidate(left.get());
    registry.addCandidate(far.get());
    // Destroyed while still listed as a candidate, so the search has to resolve ids and drop the
    // one that no longer leads to an object.
    left.reset();
    registry.updateNearest();
    EXPECT_EQ(registry.mNearest.load(), far.get());
    // A pick destroyed within its frame is no longer named.
    far.reset();
    // No search runs in between: destroying the picked object is itself what clears mNearest.
    EXPECT_EQ(registry.mNearest.load(), nullptr);
}

TEST(sEventTest, SensorIdsAreListedOnceAndPrunedWithoutCandidates) {
    sEvent registry;
    auto a = std::make_unique<cEventObject>();
    auto b = std::make_unique<cEventObject>();
    registry.addSensor(a.get());
    registry.addSensor(b.get());
    // Adding a second time neither duplicates the id nor moves it behind b.
    registry.addSensor(a.get());
    EXPECT_EQ(registry.getSensorIds(), (std::vector<uint32_t>{a->mUid, b->mUid}));
    const uint32_t kept = b->mUid;
    a.reset();
    // There are no candidates here, yet the call still has to drop the dead sensor id.
    registry.updateNearest();
    EXPECT_EQ(registry.getSensorIds(), std::vector<uint32_t>{kept});
}

}  // namespace
