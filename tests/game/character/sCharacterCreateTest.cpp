/*
 * Tests how the character manager creates, finds, updates and removes characters and platoons. A
 * creation parameter names a record and carries team, colour, control and task list; from these
 * the manager picks the class, gives out an id, enters the character in a team and queues it for a
 * task list. Later tests change the shared state directly, mainly mRemove and the flag words, and
 * check which characters the lookups and counts still accept. The update tests move the player and
 * the camera and read back the view extent and the collision plane. Log checks call mark() first,
 * so that they see only the lines of their own case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <vector>

#include "CharacterWorld.h"
#include "character/tDummy.h"
#include "character/tYorune.h"
#include "character/tYoruneFarm.h"
#include "character/tYoruneHunt.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using CharacterCreateTest = CharacterWorld;

TEST_F(CharacterCreateTest, ClassTeamAndFlagsByRecord) {
    // For a player Yorune the colour picks the class: 0, 2 and 4 give tYoruneHunt, 1 and 3 give
    // tYoruneFarm. For a Villager the control byte does: 0x80 gives a plain tCharacter, 0x03 a
    // tPlayer. On an enemy Boar, control 0x01 sets the boss flag instead.
    const struct {
        const char* mName;
        bool mbEnemy;
        uint8_t mColor;
        uint8_t mCtrl;
        // Held by reference because type_info cannot be copied.
        const std::type_info& mClass;
        bool mbPlayer;
        bool mbBoss;
        bool mbWarning;
    } cases[] = {
        {"Dummy", false, 0, 0, typeid(tDummy), false, false, false},
        {"Yorune", false, 0, 0, typeid(tYoruneHunt), true, false, false},
        {"Yorune", false, 1, 0, typeid(tYoruneFarm), true, false, false},
        {"Yorune", false, 2, 0, typeid(tYoruneHunt), true, false, false},
        {"Yorune", false, 3, 0, typeid(tYoruneFarm), true, false, false},
        {"Yorune", false, 4, 0, typeid(tYoruneHunt), true, false, false},
        // Past the five forms: the action form, with a warning.
        {"Yorune", false, 7, 0, typeid(tYoruneHunt), true, false, true},
        {"Yorune", true, 1, 0, typeid(tYoruneDark), false, false, false},
        {"Boar", true, 0, 0x01, typeid(tCharacter), false, true, false},
        {"Boar", true, 0, 0x00, typeid(tCharacter), false, false, false},
        {"Villager", false, 0, 0x80, typeid(tCharacter), false, false, false},
        {"Villager", false, 0, 0x03, typeid(tPlayer), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mName) + " colour " + std::to_string(c.mColor) + " ctrl " +
                     std::to_string(c.mCtrl) + (c.mbEnemy ? " enemy" : " player"));
        mark();
        tCharacter* character = nullptr;
        if (c.mbEnemy) {
            cChrCreateParamEnemy param(2, c.mName);
            param.mColor = c.mColor;
            param.mCtrl = c.mCtrl;
            character = create(param);
        } else {
            cChrCreateParamPlayer param(c.mName);
            param.mColor = c.mColor;
            param.mCtrl = c.mCtrl;
            character = create(param);
        }
        ASSERT_NE(character, nullptr);
        // typeid on the dereferenced pointer gives the dynamic type, so the class has to match
        // exactly; a derived class would fail.
        EXPECT_EQ(typeid(*character), c.mClass);
        EXPECT_EQ(character->isPlayer(), c.mbPlayer);
        EXPECT_EQ(character->getName(), c.mName);
        EXPECT_EQ(character->mNameHash, Vx::hashString(c.mName));
        EXPECT_EQ(character->mTeam, &mCharacters->getTeam(c.mbEnemy ? 2 : 0));
        EXPECT_EQ((character->getFlagWord(0) & tCharacter::CHR_FLAG_BOSS) != 0, c.mbBoss);
        EXPECT_EQ((character->mSysFlag & tCharacter::SYS_FLAG_NOT_HITTABLE) != 0, c.mbEnemy);
        EXPECT_EQ(character->mEnemy != nullptr, c.mbEnemy);
        // The low four bits of the colour are repeated in both halves of the byte: 7 becomes 7 *
        // 0x11 = 0x77.
        EXPECT_EQ(character->mColor, static_cast<uint8_t>((c.mColor & 0x0F) * 0x11));
        // Enemies get 15. Others take the low four bits of the control byte, so 0x03 gives 3 and
        // 0x80 gives 0.
        EXPECT_EQ(character->mPlayerNo, c.mbEnemy ? 15 : c.mCtrl & 0x0F);
        EXPECT_EQ(countInLog("has no form"), c.mbWarning ? 1u : 0u);
    }
    // The boss bit of the record's flag word, whatever the record.
    cChrCreateParamPlayer boss("Villager");
    boss.mFlag = iChrCreateParam::FLAG_BOSS;
    EXPECT_TRUE(create(boss)->getFlagWord(0) & tCharacter::CHR_FLAG_BOSS);
}

TEST_F(CharacterCreateTest, IdsTeamsAndTaskLists) {
    EXPECT_EQ(mCharacters->getTeam(0).getFlags(), 1);
    EXPECT_EQ(mCharacters->getTeam(1).getFlags(), 2);
    EXPECT_EQ(mCharacters->getTeam(2).getFlags(), 2);

    // Characters and platoons draw from one counter, from 1.
    tCharacter* first = player("Villager");
    // Made between the two characters on purpose: it takes id 2, and the second character then
    // gets 3.
    const cChrPlatoon* platoon = mCharacters->createPlatoon();
    cChrCreateParamEnemy follower(1, "Boar");
    follower.mTaskList = 3;
    follower.mPos = Vx::Vec3(5, 6, 7);
    follower.mAngle = Vx::Vec3(0, 45, 0);
    follower.mAction = 12;
    tCharacter* second = create(follower);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getId(), 1u);
    EXPECT_EQ(platoon->mId, 2u);
    EXPECT_EQ(second->getId(), 3u);
    EXPECT_EQ(mCharacters->getTeam(0).getMembers(), std::vector<tCharacter*>{first});
    EXPECT_EQ(mCharacters->getTeam(1).getMembers(), std::vector<tCharacter*>{second});
    EXPECT_EQ(second->getPosition(), Vx::Vec3(5, 6, 7));
    // The old position starts equal to the new one, so a freshly placed character shows no
    // movement.
    EXPECT_EQ(second->mPosOld, Vx::Vec3(5, 6, 7));
    EXPECT_EQ(second->mAngle, Vx::Vec3(0, 45, 0));
    // The action from the parameter arrives as a request on the character.
    EXPECT_EQ(second->mActionRequest.mKind, 1);
    EXPECT_EQ(second->mActionRequest.mAction, 12);

    // New tasks are queued, so the lists can be read only after the adds are applied. The player
    // gave no list and lands in 2; the follower asked for 3.
    mTasks->applyAdds();
    EXPECT_EQ(mTasks->getList(2).size(), 1u);
    EXPECT_EQ(mTasks->getList(2).front(), first);
    EXPECT_EQ(mTasks->getList(3).size(), 1u);
    EXPECT_EQ(mTasks->getList(3).front(), second);
}

TEST_F(CharacterCreateTest, RefusedRecordsMakeNothing) {
    cChrCreateParamPlayer unknown("Nobody");
    cChrCreateParamEnemy team3(3, "Boar");
    cChrCreateParamEnemy list32(1, "Boar");
    list32.mTaskList = 32;
    // The message prints both values although only one is wrong: for team3 the bad value is the
    // team, and the 2 is the parameter's default task list.
    const struct {
        const iChrCreateParam* mParam;
        const char* mLine;
    } cases[] = {
        {&unknown, "sCharacter::createCharacterInstance: Character Name wrong (Nobody)"},
        {&team3, "sCharacter::createCharacterInstance: Team 3 or task list 2 out of range (Boar)"},
        {&list32, "sCharacter::createCharacterInstance: Team 1 or task list 32 out of range (Boar)"}};
    for (const auto& c : cases) {
        mark();
        EXPECT_EQ(create(*c.mParam), nullptr) << c.mLine;
        EXPECT_EQ(countInLog(c.mLine), 1u) << logSinceMark();
    }
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team)
        EXPECT_EQ(mCharacters->getTeam(team).size(), 0u);
    // Applies whatever is queued, so that a task left behind by a refused creation would show up
    // in the lists below.
    mTasks->applyAdds();
    // Only the in-game stage's event task is there.
    for (uint8_t list = 0; list < Vx::sTask::kListCount; ++list) {
        const std::deque<Vx::Task*>& tasks = mTasks->getList(list);
        // A list passes if it is empty, or if it is the event list and holds exactly the stage's
        // own event task.
        const bool stageEventsOnly = tasks.empty() || (list == tStageEvent::kTaskList && tasks.size() == 1 &&
                                                       tasks[0] == mGame->mStage.getEventTask());
        EXPECT_TRUE(stageEventsOnly) << "list " << int(list);
    }
    // No id was taken for them.
    EXPECT_EQ(player("Villager")->getId(), 1u);
}

TEST_F(CharacterCreateTest, FlyingKindsAndTheDemoAction) {
    // Flying depends on the record and on mGround together: the Hawk flies with 2 and 3, the Crow
    // only with 3, and the Boar not even with 3.
    const struct {
        const char* mName;
        uint8_t mGround;
        bool mbFly;
    } cases[] = {
        {"Hawk", 2, true}, {"Hawk", 3, true}, {"Crow", 2, false}, {"Crow", 3, true}, {"Boar", 3, false}};
    for (const auto& c : cases) {
        cChrCreateParamEnemy param(1, c.mName);
        param.mGround = c.mGround;
        const tCharacter* character = create(param);
        ASSERT_NE(character, nullptr);
        EXPECT_EQ((character->getFlagWord(5) & tCharacter::SUB_FLAG_FLY) != 0, c.mbFly)
            << c.mName << " ground " << int(c.mGround);
    }

    EXPECT_EQ(cChrCreateParamPlayer("Villager").mAction, 0);
    mGame->mDemo.mFlags = 1;
    // The parameter reads the demo state when it is constructed, not when the character is
    // created. The one built before the flag was set has action 0; this one has 271 and passes it
    // on to the request.
    const cChrCreateParamPlayer during("Villager");
    EXPECT_EQ(during.mAction, 271);
    EXPECT_EQ(cChrCreateParamEnemy(1, "Boar").mAction, 271);
    EXPECT_EQ(create(during)->mActionRequest.mAction, 271);
}

// --- lookups and removal -------------------------------------------------------------------

TEST_F(CharacterCreateTest, PlayerSearch) {
    // Players of the opponent teams are never the player.
    tCharacter* away = player("Villager", 1, 0x00);
    // Makes sure the null result below comes from the team and not from the character's class.
    ASSERT_TRUE(away->isPlayer());
    EXPECT_EQ(mCharacters->getPlayer(), nullptr);
    player("Villager", 0, 0x80);  // a plain character in team 0
    EXPECT_EQ(mCharacters->getPlayer(), nullptr);

    tCharacter* inactive = player("Villager", 0, 0x01);
    tCharacter* dropping = player("Villager", 0, 0x02);
    tCharacter* vanishing = player("Villager", 0, 0x03);
    // Of the three candidates in team 0, the first is inactive and the second has mRemove at 2,
    // which rules it out. The third has mRemove at 1 and still counts.
    inactive->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    dropping->mRemove = 2;
    vanishing->mRemove = 1;
    EXPECT_EQ(mCharacters->getPlayer(), vanishing);
    // A value of 3 does not rule a player out, though 2 does. Both candidates now qualify and the
    // one created earlier wins.
    dropping->mRemove = 3;
    EXPECT_EQ(mCharacters->getPlayer(), dropping);
}

TEST_F(CharacterCreateTest, LookupsByIdAndName) {
    tCharacter* boars[3] = {enemy("Boar", 1), enemy("Boar", 2), enemy("Boar", 2)};
    tCharacter* hawk = enemy("Hawk", 1);
    // Excludes this boar from the live lookups while the plain ones still find it.
    boars[1]->mRemove = 2;

    EXPECT_EQ(mCharacters->findCharacter(hawk->getId()), hawk);
    EXPECT_EQ(mCharacters->findCharacter(boars[1]->getId()), boars[1]);
    EXPECT_EQ(mCharacters->findCharacter(boars[1]->getId(), true), nullptr);
    EXPECT_EQ(mCharacters->findCharacter(0), nullptr);
    EXPECT_EQ(mCharacters->findCharacter(99), nullptr);

    const uint32_t boar = Vx::hashString("Boar");
    // mN counts from 0 over the accepted matches only, team 1 before team 2. With live set, the
    // second boar is skipped, so n = 1 gives boars[2] and n = 2 finds nothing.
    const struct {
        bool mbLive;
        uint8_t mN;
        tCharacter* mExpected;
    } cases[] = {{false, 0, boars[0]}, {false, 1, boars[1]}, {false, 2, boars[2]}, {false, 3, nullptr},
                 {true, 0, boars[0]},  {true, 1, boars[2]},  {true, 2, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(mCharacters->findCharacterByName(boar, c.mbLive, c.mN), c.mExpected)
            << "live " << c.mbLive << " n " << int(c.mN);
        EXPECT_EQ(mCharacters->findCharacterNamed("Boar", c.mbLive, c.mN), c.mExpected);
    }
    EXPECT_EQ(mCharacters->findCharacterNamed("Hawk"), hawk);
    EXPECT_EQ(mCharacters->findCharacterNamed("Crow"), nullptr);
}

// A job's walk of a team stays readable when the team changes under it: the list it walks is
// replaced, not changed, and freed only once the batch is over (AddressSanitizer).
TEST_F(CharacterCreateTest, AWalkOutlivesAChangeWithinItsBatch) {
    tCharacter* first = enemy("Boar", 1);
    // The job gets only a void pointer and its lambda captures nothing, so everything it reads or
    // reports goes through this struct. The struct must outlive runJobs.
    struct WALK_T {
        sCharacter* mpCharacters;
        tCharacter* mpFirst;
        std::vector<tCharacter*> mSeen{};
        size_t mAfter = 0;
    } walk{mCharacters.get(), first};
    mTasks->addJob(&walk, [](void* object) {
        auto* w = static_cast<WALK_T*>(object);
        cChrTeam& team = w->mpCharacters->getTeam(1);
        // view() is evaluated once, before the first step. The Hawk added and the Boar erased
        // inside the loop go into a replacement list, so this walk still sees just the Boar and
        // ends after one step.
        for (tCharacter* member : team.view()) {
            EXPECT_NE(w->mpCharacters->createCharacterInstance(cChrCreateParamEnemy(1, "Hawk")), nullptr);
            team.erase(w->mpFirst);
            w->mSeen.push_back(member);
        }
        // Unlike the walk, size() sees the current list: 1 + 1 - 1 = 1.
        w->mAfter = team.size();
    });
    mTasks->runJobs(false);
    EXPECT_EQ(walk.mSeen, std::vector<tCharacter*>{first}) << "the list as it was when the walk began";
    EXPECT_EQ(walk.mAfter, 1u) << "a Hawk in, the Boar out";
    mCharacters->update();
    ASSERT_EQ(mCharacters->getTeam(1).size(), 1u);
    EXPECT_EQ(mCharacters->getTeam(1).view()[0]->mNameHash, Vx::hashString("Hawk"));
    // Erasing took the boar out of its team and cleared its back pointer, but did not delete the
    // character, so it can still be read here.
    EXPECT_EQ(first->mTeam, nullptr);
}

TEST_F(CharacterCreateTest, CountsLiveOpponents) {
    player("Villager", 0, 0x80);
    tCharacter* live = enemy("Boar", 1);
    tCharacter* dead = enemy("Boar", 2);
    tCharacter* inactive = enemy("Hawk", 2);
    enemy("Crow", 2);
    // The Boar in team 1 plus the Boar, Hawk and Crow in team 2. The villager in team 0 is not an
    // opponent.
    EXPECT_EQ(mCharacters->countOpponents(), 4);
    dead->setFlag(0, tCharacter::CHR_FLAG_DEAD);
    inactive->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    // The dead boar and the inactive hawk drop out, which leaves the Boar of team 1 and the Crow.
    EXPECT_EQ(mCharacters->countOpponents(), 2);
    live->mRemove = 2;  // still counted until it has gone
    EXPECT_EQ(mCharacters->countOpponents(), 2);
}

TEST_F(CharacterCreateTest, RemovalRequests) {
    tCharacter* heroine = player("Villager");
    tCharacter* boar = enemy("Boar");
    tCharacter* hawk = enemy("Hawk", 2);
    tCharacter* killed = enemy("Hawk", 2);
    tCharacter* crow = enemy("Crow");
    tCharacter* villager = player("Villager", 0, 0x80);
    // Set beforehand to show that neither removal call below lowers a 3 to 2.
    killed->mRemove = 3;

    // The names form a comma-separated list and match in every team: the boar and the team 2 hawk
    // are both marked.
    mCharacters->removeCharacters("Boar,Hawk");
    EXPECT_EQ(boar->mRemove, 2);
    EXPECT_EQ(hawk->mRemove, 2);
    EXPECT_EQ(killed->mRemove, 3);
    EXPECT_EQ(crow->mRemove, 0);
    EXPECT_EQ(villager->mRemove, 0);
    EXPECT_EQ(heroine->mRemove, 0);

    // What counts is isPlayer, not the team: the plain villager is marked although it shares team
    // 0 with the heroine.
    mCharacters->finishNonPlayers();
    EXPECT_EQ(crow->mRemove, 2);
    EXPECT_EQ(villager->mRemove, 2);
    EXPECT_EQ(killed->mRemove, 3);
    EXPECT_EQ(heroine->mRemove, 0);
}

// A platoon that ends after a number of updates.
class EndingPlatoon : public cChrPlatoon {
public:
    explicit EndingPlatoon(int updates) : mLeft(updates) {}
    // Decrements before comparing. Started with 2, the first update leaves 1 and returns true; the
    // second leaves 0 and returns false.
    bool update() override { return --mLeft > 0; }
    int mLeft;
};

TEST_F(CharacterCreateTest, Platoons) {
    // getNamedPlatoon creates the platoon on the first request and returns the same one
    // afterwards, while findNamedPlatoon only searches. Looking for "AB" checks that the whole
    // name is compared and not just its start.
    cChrPlatoon* a = mCharacters->getNamedPlatoon("A");
    EXPECT_EQ(mCharacters->getNamedPlatoon("A"), a);
    EXPECT_TRUE(a->isNamed());
    EXPECT_EQ(a->mName, "A");
    EXPECT_EQ(mCharacters->findNamedPlatoon("A"), a);
    EXPECT_EQ(mCharacters->findNamedPlatoon("AB"), nullptr);
    // An empty name makes a new platoon every time.
    cChrPlatoon* empty = mCharacters->getNamedPlatoon("");
    EXPECT_NE(mCharacters->getNamedPlatoon(""), empty);
    // "A" and the two platoons with an empty name.
    EXPECT_EQ(mCharacters->getNamedPlatoonCount(), 3u);

    cChrPlatoon* unnamed = mCharacters->createPlatoon();
    EXPECT_FALSE(unnamed->isNamed());
    EXPECT_EQ(mCharacters->findPlatoon(unnamed->mId), unnamed);
    EXPECT_EQ(mCharacters->findPlatoon(0), nullptr);
    // findPlatoon covers only the unnamed platoons; a named one has an id but is not found by it.
    EXPECT_EQ(mCharacters->findPlatoon(a->mId), nullptr);

    // A character's platoons by kind.
    tCharacter* boar = enemy("Boar");
    // The second argument is the kind. A character can be in a platoon of each kind at once, and
    // getPlatoon looks it up by that number.
    unnamed->addMember(*boar, 0);
    a->addMember(*boar, 1);
    EXPECT_EQ(tCharacter::getPlatoon(boar, 0), unnamed);
    EXPECT_EQ(tCharacter::getPlatoon(boar, 1), a);
    EXPECT_EQ(tCharacter::getPlatoon(boar, 2), nullptr);
    EXPECT_EQ(tCharacter::getPlatoon(nullptr, 0), nullptr);

    // The update deletes a platoon that answers false (an empty one among them).
    const uint32_t ending = mCharacters->addPlatoon(std::make_unique<EndingPlatoon>(2))->mId;
    // Only the id was kept, because the manager owns the platoon and deletes it. It was started
    // with 2, so it survives this update and goes in the next.
    mCharacters->update();
    EXPECT_NE(mCharacters->findPlatoon(ending), nullptr);
    mCharacters->update();
    EXPECT_EQ(mCharacters->findPlatoon(ending), nullptr);
    // Kept through both updates, as it still has the boar as a member.
    EXPECT_EQ(mCharacters->findPlatoon(unnamed->mId), unnamed);
    mCharacters->destroyPlatoon(unnamed->mId);
    EXPECT_EQ(mCharacters->getPlatoonCount(), 0u);

    mCharacters->clearNamedPlatoons();
    EXPECT_EQ(mCharacters->getNamedPlatoonCount(), 0u);
    EXPECT_EQ(mCharacters->findNamedPlatoon("A"), nullptr);
    // Clearing has to detach the members too, or the boar would still lead to a deleted platoon.
    EXPECT_EQ(tCharacter::getPlatoon(boar, 1), nullptr);
}

TEST_F(CharacterCreateTest, DrawCallsPlatoonsThenListsResources) {
    // Static so that the callback can reach it without a capture. It outlives the test body, so it
    // is cleared in case the test runs more than once in a process.
    static std::vector<uint32_t> drawn;
    drawn.clear();
    cChrPlatoon* named = mCharacters->getNamedPlatoon("N");
    cChrPlatoon* unnamed = mCharacters->createPlatoon();
    mCharacters->createPlatoon();  // no callback
    named->mDrawCallback = [](cChrPlatoon& p) { drawn.push_back(p.mId); };
    unnamed->mDrawCallback = named->mDrawCallback;
    mCharacters->draw();
    // The unnamed platoon is drawn first although the named one was created before it.
    EXPECT_EQ(drawn, (std::vector<uint32_t>{unnamed->mId, named->mId}));
}

// --- update --------------------------------------------------------------------------------

TEST_F(CharacterCreateTest, PlayerViewFromTheCurrentCamera) {
    tCharacter* heroine = player("Villager");
    mCharacters->update();  // no camera: nothing written
    EXPECT_EQ(mCharacters->mPlayerExtent, Vx::Vec2());

    addCamera(Vx::Vec3(0, 0, -500));
    heroine->mCenter = Vx::Vec3(40, 30, 0);
    mCharacters->update();
    const Vx::Vec2 extent = mCharacters->mPlayerExtent;
    EXPECT_GT(extent.x, extent.y);
    EXPECT_GT(extent.y, 0.0f);
    const Vx::Vec3 view = Vx::Vec3::transformNormal(heroine->mCenter, mCamera->getViewMatrix());
    EXPECT_EQ(mCharacters->mPlayerView, Vx::Vec2(view.x, view.y));

    // Read back: the player's own centre is near, a point well outside the view is not.
    const float reach = std::sqrt(extent.x * extent.x + extent.y * extent.y);
    EXPECT_TRUE(mCharacters->isNearPlayerOnScreen(heroine->mCenter, 0.01f));
    EXPECT_TRUE(mCharacters->isNearPlayerOnScreen(heroine->mCenter + Vx::Vec3(reach * 0.4f, 0, 0), 0.5f));
    EXPECT_FALSE(mCharacters->isNearPlayerOnScreen(heroine->mCenter + Vx::Vec3(reach * 0.6f, 0, 0), 0.5f));

    // A farther player sees a wider view.
    heroine->mCenter = Vx::Vec3(40, 30, 500);
    mCharacters->update();
    // The camera stands at z = -500. Moving the player from z = 0 to 500 doubles the distance from
    // 500 to 1000, and the visible extent grows with it.
    EXPECT_NEAR(mCharacters->mPlayerExtent.x, extent.x * 2.0f, extent.x * 0.01f);

    // Without a player nothing is written.
    heroine->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    const Vx::Vec2 kept = mCharacters->mPlayerExtent;
    // Back at half the distance, so an update that still wrote the extent would change it and fail
    // the check.
    heroine->mCenter = Vx::Vec3();
    mCharacters->update();
    EXPECT_EQ(mCharacters->mPlayerExtent, kept);
}

TEST_F(CharacterCreateTest, PlayerCollisionPlane) {
    // A value none of the updates would produce, so any write to the plane shows.
    const Vx::Vec4 untouched(9, 9, 9, 9);
    mCollision->mPlane = untouched;
    tCharacter* heroine = player("Villager");
    heroine->setPosition(Vx::Vec3(10, 20, 30));
    mCharacters->update();
    EXPECT_EQ(mCollision->mPlane, untouched) << "no camera";

    addCamera(Vx::Vec3(500, 0, 30), Vx::Vec3(0, 0, 30));
    mCharacters->update();
    // The normal is -z although the camera looks along x, so outside 3D mode the camera's
    // direction does not matter. The plane passes through the player's z: -30 + 30 = 0.
    EXPECT_EQ(mCollision->mPlane, Vx::Vec4(0, 0, -1, 30));

    // In 3D the plane faces the camera through the player.
    mGame->mPlayMode = iGame::kPlayMode3D;
    mCharacters->update();
    // The normal points along x towards the camera and does not tilt, although the player stands
    // 20 above it. With the player at x = 10, w has to be -10 for the plane to pass through it.
    EXPECT_NEAR(mCollision->mPlane.x, 1.0f, 1e-6f);
    EXPECT_NEAR(mCollision->mPlane.z, 0.0f, 1e-6f);
    EXPECT_NEAR(mCollision->mPlane.w, -10.0f, 1e-4f);

    // A player shown by another camera leaves the plane alone.
    mCollision->mPlane = untouched;
    heroine->mCameraId = 1;
    mCharacters->update();
    EXPECT_EQ(mCollision->mPlane, untouched);
    // Restored so that the last check depends on the inactive flag alone.
    heroine->mCameraId = 0;

    mCollision->mPlane = untouched;
    heroine->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    mCharacters->update();
    EXPECT_EQ(mCollision->mPlane, untouched) << "no player";
}

}  // namespace
}  // namespace yoha::test
