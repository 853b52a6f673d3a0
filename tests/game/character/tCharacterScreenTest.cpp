/*
 * Tests what a character knows about its place on screen and about others around it.
 * updateScreenState works out the screen state from the camera and keeps it in flag word 2;
 * visibility reads it, and targetability asks for more on top, so the target searches pass over
 * dead or switched-off characters. The sensor test moves a character in and out of an event area
 * and logs the callbacks. ChrScreenTest owns the characters while the teams are given plain
 * pointers, so a character has to leave its team before it is freed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CharacterWorld.h"
#include "character/cChrDatabase.h"
#include "character/cChrPlatoon.h"
#include "character/cChrTarget.h"
#include "character/cChrTeam.h"
#include "event/cEvComSensor.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"

namespace {

using C = tCharacter;
using Vx::Vec3;

// A character held by the test, in a team of the manager; isPlayer as asked.
struct ScreenMob : tCharacter {
    explicit ScreenMob(const cChrDatabase* database = nullptr) : tCharacter(database) {}
    // Lets a test turn any character into the player with one field, without loading player data.
    bool isPlayer() const override { return mbPlayer; }
    bool mbPlayer = false;
};

// Records the calls of a sensor's data: 'e' enter, 's' stay, 'l' leave.
struct RecordingSensorData : iEvComSensorData {
    explicit RecordingSensorData(std::string& calls) : mCalls(calls) {}
    std::unique_ptr<iEvComSensorData> clone() const override {
        // The clone writes to the same string, so the log stays complete whichever copy gets
        // called.
        return std::make_unique<RecordingSensorData>(mCalls);
    }
    uint8_t getKind() const override { return KIND_BUFF; }
    void enter(cEvComSensor&, tCharacter&) override { mCalls += 'e'; }
    void stay(cEvComSensor&, tCharacter&) override { mCalls += 's'; }
    void leave(cEvComSensor&, tCharacter&) override { mCalls += 'l'; }
    // A reference: the string must outlive the sensor and its clones.
    std::string& mCalls;
};

class ChrScreenTest : public yoha::test::CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        // On -z, looking along +z at the origin.
        addCamera(Vec3(0, 0, -500));
    }
    void TearDown() override {
        // The teams were given raw pointers, so each character is taken out before mMobs frees it;
        // otherwise the base teardown could meet dangling ones.
        for (auto& [team, mob] : mMobs) mCharacters->getTeam(team).erase(mob.get());
        mMobs.clear();
        CharacterWorld::TearDown();
    }
    // Puts a character into a team with its centre and position at the same point. The returned
    // reference stays valid until TearDown, because the character lives on the heap and does not
    // move when mMobs grows.
    ScreenMob& add(size_t team, const Vec3& center, const cChrDatabase* database = nullptr) {
        auto mob = std::make_unique<ScreenMob>(database);
        mob->mCenter = center;
        mob->setPosition(center);
        mob->mModelRadius = 10.0f;
        mob->mAngle = Vec3();  // yaw 0: facing -z
        // Taken before the move below, which leaves mob empty.
        ScreenMob& ref = *mob;
        mCharacters->getTeam(team).add(mob.get());
        mMobs.emplace_back(team, std::move(mob));
        return ref;
    }
    // The team index is kept beside each character so that TearDown knows which team to take it
    // from.
    std::vector<std::pair<size_t, std::unique_ptr<ScreenMob>>> mMobs;
    std::unique_ptr<sEvent> mEvents;
    // Outlives the characters that point at it.
    std::unique_ptr<cChrDatabase> mRecord;
};

TEST_F(ChrScreenTest, VisibleAndTargetableBySwitches) {
    // Each row sets at most one bit on a plain character. A set bit in word 3 switches its feature
    // off. In these rows a character that is not visible is not targetable either, while an
    // untargetable one may still be drawn.
    const struct {
        const char* mName;
        uint32_t mWord;
        uint32_t mMask;
        bool mPlayer;
        bool mVisible;
        bool mTargetable;
    } cases[] = {
        {"nothing", 0, 0, false, true, true},
        {"NoActive", 0, C::CHR_FLAG_NO_ACTIVE, false, false, false},
        {"Dead", 0, C::CHR_FLAG_DEAD, false, true, false},
        {"TargetDisable", 0, 1u << 7, false, true, false},
        {"Target switch", 3, C::SWITCH_FLAG_TARGET, false, true, false},
        {"Damage switch on a non-player", 3, C::SWITCH_FLAG_DAMAGE, false, true, false},
        {"Damage switch on the player", 3, C::SWITCH_FLAG_DAMAGE, true, true, true},
        {"Visible switch", 3, C::SWITCH_FLAG_VISIBLE, false, false, false},
        {"Disp switch", 3, C::SWITCH_FLAG_DISP, false, false, false},
        {"ScreenOut", 2, C::STATE_FLAG_SCREEN_OUT, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // A new character per row, so a flag set by one row cannot affect the next.
        ScreenMob& mob = add(1, Vec3());
        mob.mbPlayer = c.mPlayer;
        mob.setFlag(c.mWord, c.mMask);
        EXPECT_EQ(mob.isVisible(), c.mVisible);
        EXPECT_EQ(mob.isTargetable(false), c.mTargetable);
    }
    // ClippingOff and the Clipping switch keep an off-screen character drawn, not targetable.
    for (const auto& [word, mask] : {std::pair{0u, 1u << 6}, std::pair{3u, 1u << 11}}) {
        ScreenMob& mob = add(1, Vec3());
        mob.setFlag(2, C::STATE_FLAG_SCREEN_OUT);
        mob.setFlag(word, mask);
        EXPECT_TRUE(mob.isVisible());
        EXPECT_FALSE(mob.isTargetable(false));
    }
    // The platoon check: only while the player is within the platoon's range.
    cChrPlatoon* platoon = mCharacters->createPlatoon();
    // Bit 1 of the platoon's flags stands for that range. It is read only when isTargetable is
    // called with true; with false the same character stays targetable.
    ScreenMob& member = add(1, Vec3());
    member.mPlatoonId = platoon->mId;
    platoon->mFlags &= ~(1u << 1);
    EXPECT_TRUE(member.isTargetable(false));
    EXPECT_FALSE(member.isTargetable(true));
    platoon->mFlags |= 1u << 1;
    EXPECT_TRUE(member.isTargetable(true));
}

TEST_F(ChrScreenTest, ScreenStateFromTheCamera) {
    // 500 in front of the camera and on its axis, so well inside the view.
    ScreenMob& seen = add(1, Vec3(0, 0, 0));
    seen.updateScreenState();
    EXPECT_FALSE(seen.getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT);
    EXPECT_TRUE(seen.getFlagWord(2) & C::STATE_FLAG_SCREEN_IN);

    // Far to the side: outside the frustum; ScreenIn stays from before.
    seen.mCenter = Vec3(5000, 0, 0);
    // Only ScreenOut follows the current view; ScreenIn remembers that the character has been seen
    // once, so the two can be set together.
    seen.updateScreenState();
    EXPECT_TRUE(seen.getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT);
    EXPECT_TRUE(seen.getFlagWord(2) & C::STATE_FLAG_SCREEN_IN);
    EXPECT_FALSE(seen.isVisible());
    seen.setFlag(0, 1u << 6);
    EXPECT_TRUE(seen.isVisible()) << "ClippingOff";

    // Just behind the camera with a sphere that reaches in front of it.
    ScreenMob& behind = add(1, Vec3(0, 0, -510));
    // The centre is 10 behind the camera and the radius 400, so the sphere reaches 390 in front of
    // it. It must still count as out, and ScreenIn stays clear because this character was not seen
    // before.
    behind.mModelRadius = 400.0f;
    behind.updateScreenState();
    EXPECT_TRUE(behind.getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT);
    EXPECT_FALSE(behind.getFlagWord(2) & C::STATE_FLAG_SCREEN_IN);
}

TEST_F(ChrScreenTest, FarByViewOrByDistance) {
    ScreenMob& heroine = add(0, Vec3(0, 0, 0));
    // The player stands at the origin, so the x of the others is their distance to it in the
    // checks below.
    heroine.mbPlayer = true;
    ScreenMob& near = add(1, Vec3(100, 0, 0));
    ScreenMob& away = add(1, Vec3(2500, 0, 0));
    // The view extent comes from the manager's update; a wide one takes the near character in.
    mCharacters->mPlayerView = Vx::Vec2(0, 0);
    mCharacters->mPlayerExtent = Vx::Vec2(300, 300);
    // With the view centred on 0 and an extent of 300, x 100 is inside and x 2500 far outside.
    near.updateScreenState();
    away.updateScreenState();
    EXPECT_FALSE(near.getFlagWord(2) & C::STATE_FLAG_FAR);
    EXPECT_TRUE(away.getFlagWord(2) & C::STATE_FLAG_FAR);

    // Move mode 2: by distance to the player, 2000 or more.
    mGame->mMoveMode = 2;
    away.setPosition(Vec3(1999, 0, 0));
    // Far was set by the earlier update and must be cleared here: unlike ScreenIn it is decided
    // anew each time. 1999 is just under the limit and 2000 already on it.
    away.updateScreenState();
    EXPECT_FALSE(away.getFlagWord(2) & C::STATE_FLAG_FAR);
    away.setPosition(Vec3(2000, 0, 0));
    away.updateScreenState();
    EXPECT_TRUE(away.getFlagWord(2) & C::STATE_FLAG_FAR);

    // NoFar_ScreenOut: neither Far nor the camera's ScreenOut.
    mRecord = std::make_unique<cChrDatabase>("Kept", Vx::cPath("Character/Enemy/Kept.json"));
    mRecord->mFlag = cChrDatabase::FLAG_NO_FAR_SCREEN_OUT;
    // Behind the camera by its centre and 9000 from the player by its position, with move mode 2
    // still on, so both flags would be due without the record's flag.
    ScreenMob& kept = add(1, Vec3(0, 0, -5000), mRecord.get());
    kept.setPosition(Vec3(9000, 0, 0));
    kept.updateScreenState();
    EXPECT_FALSE(kept.getFlagWord(2) & (C::STATE_FLAG_FAR | C::STATE_FLAG_SCREEN_OUT));
}

TEST_F(ChrScreenTest, NearestTargetTakesTheLastTeamWithACandidate) {
    ScreenMob& searcher = add(0, Vec3(0, 0, 0));
    ScreenMob& nearOne = add(1, Vec3(10, 0, 0));
    ScreenMob& farTwo = add(2, Vec3(200, 0, 0));
    ScreenMob& nearerTwo = add(2, Vec3(150, 0, 0));
    // About 906 from the origin, so it cannot win while the other two of team 2 stand. It matters
    // in the last check, where it would be chosen over team 1 if it counted.
    add(2, Vec3(100, 0, -900));  // behind the camera
    const cChrTeam* own = &mCharacters->getTeam(0);
    // The later team wins over the shorter distance: 150 in team 2 is taken although team 1 has
    // one at 10. Within a team the nearest wins, 150 before 200. The searcher's own team is passed
    // in to be left out.
    EXPECT_EQ(searcher.findNearestTarget(Vec3(), own), &nearerTwo);
    (void)farTwo;
    nearerTwo.setFlag(3, C::SWITCH_FLAG_TARGET);
    EXPECT_EQ(searcher.findNearestTarget(Vec3(), own), &farTwo);
    farTwo.setFlag(0, C::CHR_FLAG_DEAD);
    EXPECT_EQ(searcher.findNearestTarget(Vec3(), own), &nearOne) << "team 2 has no candidate left";
}

TEST_F(ChrScreenTest, ConeKeepsStrictlyInsideTheHalfAngle) {
    ScreenMob& searcher = add(0, Vec3(0, 0, 0));
    ScreenMob& side = add(1, Vec3(0, 100, 0));  // 90 degrees off +x
    const cChrTeam* own = &mCharacters->getTeam(0);
    // A range of -1 means no limit. The target lies exactly at 90 degrees, so a half angle of 90
    // refuses it and 90.5 takes it.
    EXPECT_EQ(searcher.findTargetInCone(Vec3(), Vec3(1, 0, 0), -1.0f, 90.0f, own, {}), nullptr);
    EXPECT_EQ(searcher.findTargetInCone(Vec3(), Vec3(1, 0, 0), -1.0f, 90.5f, own, {}), &side);
    // Degrees to radians.
    const float r = 0.017453292f;
    ScreenMob& inside = add(1, Vec3(100 * std::cos(29 * r), 100 * std::sin(29 * r), 0));
    // Two degrees further out than the one above and on the other side of the axis. At a half
    // angle of 30 only the one at 29 degrees may be found.
    add(1, Vec3(100 * std::cos(31 * r), -100 * std::sin(31 * r), 0));
    EXPECT_EQ(searcher.findTargetInCone(Vec3(), Vec3(1, 0, 0), -1.0f, 30.0f, own, {}), &inside);
    EXPECT_EQ(searcher.findTargetInCone(Vec3(), Vec3(1, 0, 0), 50.0f, 30.0f, own, {}), nullptr) << "too far";
    // The filter gets the searcher and a candidate, and false drops the candidate. With the only
    // one in the cone refused, the search gives null.
    auto refuse = [&inside](const tCharacter&, const tCharacter& candidate) { return &candidate != &inside; };
    EXPECT_EQ(searcher.findTargetInCone(Vec3(), Vec3(1, 0, 0), -1.0f, 30.0f, own, refuse), nullptr);
}

TEST_F(ChrScreenTest, SensorEnterStayLeave) {
    // Made before the area and released after it at the end of the test, so the event has its
    // manager for its whole life.
    mEvents = std::make_unique<sEvent>();
    std::string calls;
    auto area = std::make_unique<cEventSphere>(nullptr, cEventObject::OWNER_NONE, 50.0f);
    area->mPosition = Vec3(0, 0, 0);
    auto sensor = std::make_unique<cEvComSensor>(area.get());
    sensor->mData = std::make_unique<RecordingSensorData>(calls);
    // Ownership moves into the area below; the plain pointer is kept only to compare with what
    // findComponent returns.
    cEvComSensor* kept = sensor.get();
    area->addComponent(std::move(sensor));
    ASSERT_EQ(area->findComponent(iEventComponent::TYPE_SENSOR), kept);
    const uint32_t id = area->mUid;

    ScreenMob& walker = add(0, Vec3(0, 0, 0));
    walker.setFrameDelta(1.0f);
    // The first update calls both enter and stay and the other two only stay, which gives "esss".
    // The ride list still holds the id once.
    for (int frame = 0; frame < 3; ++frame) walker.updateSensorContacts();
    EXPECT_EQ(calls, "esss");
    EXPECT_EQ(walker.mRideEvents, std::vector<uint32_t>{id});
    ASSERT_EQ(walker.mSensorEntered.size(), 1u);

    walker.mCenter = Vec3(500, 0, 0);
    walker.updateSensorContacts();
    EXPECT_EQ(calls, "esssl");
    EXPECT_TRUE(walker.mRideEvents.empty());
    // At one frame per update, the record made by the leaving update lasts through nine more and
    // is gone after the tenth.
    for (int frame = 1; frame < 10; ++frame) {
        walker.updateSensorContacts();
        ASSERT_EQ(walker.mSensorLeft.size(), 1u) << frame;
    }
    walker.updateSensorContacts();
    EXPECT_TRUE(walker.mSensorLeft.empty()) << "remembered for 10 frames";
    EXPECT_TRUE(walker.mSensorEntered.empty());

    // A destroyed sensor leaves every ride list.
    walker.mCenter = Vec3();
    walker.updateSensorContacts();
    ScreenMob& other = add(1, Vec3());
    // Another event's id; a fixed number could be the sensor's own, which depends on how many
    // events the tests before made.
    other.mRideEvents = {id + 1, id};
    // Destroying the area must clear its id from all characters, also from one whose list was
    // filled by hand without touching the sensor. Ids of other events stay.
    area.reset();
    EXPECT_TRUE(walker.mRideEvents.empty());
    EXPECT_EQ(other.mRideEvents, std::vector<uint32_t>{id + 1});
    mEvents.reset();
}

TEST_F(ChrScreenTest, RelationFlags) {
    ScreenMob& mob = add(0, Vec3());
    // Yaw 0 faces -z; left and right are the camera's.
    const Vec3 right = mCamera->getRight() * 100.0f;
    // Each target lies on a single axis, so exactly one flag is expected. Front is -z although the
    // camera looks along +z, since front and back follow the character's yaw. A target at the same
    // point has no direction and gives 0.
    const struct {
        Vec3 mTarget;
        uint32_t mFlags;
    } cases[] = {
        {Vec3(0, 0, -100), cChrTarget::RELATION_FRONT},
        {Vec3(0, 0, 100), cChrTarget::RELATION_BACK},
        {Vec3(0, 100, 0), cChrTarget::RELATION_ABOVE},
        {Vec3(0, -100, 0), cChrTarget::RELATION_BELOW},
        {Vec3(right.x, 0, 0), cChrTarget::RELATION_RIGHT},
        {Vec3(-right.x, 0, 0), cChrTarget::RELATION_LEFT},
        {Vec3(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mFlags);
        EXPECT_EQ(mob.getRelationFlags(Vec3(), c.mTarget), c.mFlags);
    }
}

}  // namespace
