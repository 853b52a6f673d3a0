// Command group 40 (enemy spawn requests, status overrides, killing and counting the fighters)
// through assembled scripts on a game state with event flags and the character teams. The
// probe "63.0 rA, rB" keeps a result for the test; "63.1" records r6.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ScriptCmdStateSupport.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "script/iVirtualValue.h"
#include "state/cSpecEvent.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Fixture with one yes/no flag in the game state and the character teams on top of it. The teams
// hold plain pointers while mOwned owns the fighters, so teardown empties the teams, frees the
// fighters, drops sCharacter and then lets the base fixture go.
class EnemySpawnScriptTest : public StateScriptTest {
protected:
    void SetUp() override {
        StateScriptTest::SetUp();
        makeState({"707_Hoshidama,bool,0,1,-"});
        mCharacters = std::make_unique<sCharacter>();
        scriptTrace().clear();
    }
    void TearDown() override {
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            for (tCharacter* member : mCharacters->getTeam(team).getMembers()) mCharacters->getTeam(team).erase(member);
        }
        mOwned.clear();
        mCharacters.reset();
        StateScriptTest::TearDown();
    }
    // Searches the task's virtual values for the type tag, which is what makes the static_cast
    // valid. The pointer leads into the value the task owns, so it lasts only until the script
    // replaces its request. Null means that the script made none.
    static ENEMY_SPAWN_T* requestOf(const tScriptCmd& s) {
        for (const auto& value : s.getVirtualValues()) {
            if (value->getType() == iVirtualValue::TYPE_ENEMY_SPAWN) return &static_cast<cVV_EnemySpawn&>(*value).mRequest;
        }
        return nullptr;
    }
    // Adds a new fighter to the given team. Growth of mOwned moves the unique_ptrs and not the
    // characters, so references returned by earlier calls stay good.
    tCharacter& fighter(size_t team) {
        mOwned.push_back(std::make_unique<tCharacter>());
        mCharacters->getTeam(team).add(mOwned.back().get());
        return *mOwned.back();
    }

    std::unique_ptr<sCharacter> mCharacters;
    std::vector<std::unique_ptr<tCharacter>> mOwned;
};

// r10 and r11 start at 7, so the zeros show that a null handle was copied over them from r6 and
// r3. The probe into r12 is reached only if the pointer got past both names, of four and five
// letters, and the numbers after them.
TEST_F(EnemySpawnScriptTest, FailedSpawnLogsAndGivesNullPastAFourLetterName) {
    restartLogger();
    tScriptCmd& s = run(
        "40.0 \"Zuro\", $1, $2, $1.0, $2.0, $3.0, $0.0, $90.0, $0.0\n"
        "63.0 r10, r6\n63.0 r11, r3\n"
        "40.0 \"Kappa\", $0, $5, $0.0, $0.0, $0.0, $0.0, $0.0, $0.0\n"
        "63.0 r12, #1\n0.0",
        {{10, 7}, {11, 7}});
    EXPECT_EQ(reg(s, 10), 0u);
    EXPECT_EQ(reg(s, 11), 0u);
    EXPECT_EQ(reg(s, 12), 1u) << "both spawn blocks were read to their end";
    EXPECT_NE(log().find("Enemy spawn failed. Zuro, Color:1, Body:2"), std::string::npos) << log();
    EXPECT_NE(log().find("Enemy spawn failed. Kappa, Color:0, Body:5"), std::string::npos) << log();
}

// 40.1 makes the request with colour 3 and body 4, and the commands after it overwrite single
// fields through the handle left in r6. 40.12 is given r20 alone but takes three doubles, from
// r20, r21 and r22.
TEST_F(EnemySpawnScriptTest, TheTasksRequestIsFilledByCommands) {
    tScriptCmd& s = run(
        "40.1 \"Kappa\", $3, $4, $1.0, $2.0, $3.0, $0.0, $45.0, $0.0\n"
        "63.0 r10, r6\n"
        "40.4 r10, #3\n40.5 r10, #0x107\n40.6 r10, #2\n"
        "40.12 r10, r20\n40.15 r10, #1\n0.0",
        {{20, doubleBits(5.0)}, {21, doubleBits(6.0)}, {22, doubleBits(7.0)}});
    const ENEMY_SPAWN_T* request = requestOf(s);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(reg(s, 10), handle(request));
    EXPECT_STREQ(request->mpName, "Kappa");
    EXPECT_EQ(request->mTeam, 1) << "team 3 refused";
    // 0x107 arrives as its low byte, 7.
    EXPECT_EQ(request->mColor, 7);
    EXPECT_EQ(request->mBody, 2);
    EXPECT_EQ(request->mPosition, Vec3(1, 2, 3));
    EXPECT_EQ(request->mRotation, Vec3(5, 6, 7));
    EXPECT_EQ(request->mGroundMode, 1);
    EXPECT_EQ(request->mpStatus, nullptr);

    tScriptCmd& t = run("40.2 \"Tamago\"\n63.0 r10, r6\n40.4 r10, #2\n40.7 r10, $4.0, $5.0, $6.0\n"
                        "40.13 r10, $30.0\n40.14 r10, #-20.0\n40.8 r10, r20\n0.0",
                        {{20, doubleBits(8.0)}, {21, doubleBits(9.0)}, {22, doubleBits(10.0)}});
    const ENEMY_SPAWN_T* plain = requestOf(t);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->mpName, "Tamago");
    EXPECT_EQ(plain->mTeam, 2);
    // 40.7 had written (4, 5, 6); the later 40.8 replaces it with the doubles in r20 to r22.
    EXPECT_EQ(plain->mPosition, Vec3(8, 9, 10));
    // Of the 30 from 40.13 and the -20 from 40.14 only the later one remains, in y; x and z stay
    // 0.
    EXPECT_EQ(plain->mRotation, Vec3(0, -20, 0));
    // No command set the ground mode here, so 2 is what a request made by 40.2 starts with.
    EXPECT_EQ(plain->mGroundMode, 2);

    // Another task's request is not this one's.
    run("40.5 r10, #9\n0.0", {{10, handle(request)}});
    // A 9 here would mean that 40.5 wrote through a handle without checking that it belongs to the
    // running task.
    EXPECT_EQ(request->mColor, 7);
}

// 40.16 makes the override on the first call and hands back the same one on the second; 40.17 to
// 40.22 then reach it through that handle in r11.
TEST_F(EnemySpawnScriptTest, StatusOverrideFieldsAndBounds) {
    tScriptCmd& s = run(
        "40.2 \"Kappa\"\n63.0 r10, r6\n"
        "40.16 r10\n63.0 r11, r6\n40.16 r10\n63.0 r12, r6\n"
        "40.17 r11, #1, #-3\n"
        "40.18 r11, #250, #1\n40.18 r11, #300, #0\n"
        "40.20 r11, #80, #1\n"
        "40.22 r11, #-1, #2\n40.22 r11, #4, #3\n40.22 r11, #5, #1\n0.0");
    const ENEMY_SPAWN_T* request = requestOf(s);
    ASSERT_NE(request, nullptr);
    ASSERT_NE(request->mpStatus, nullptr);
    const ENEMY_STATUS_OVERRIDE_T& status = *request->mpStatus;
    EXPECT_EQ(reg(s, 11), handle(&status));
    EXPECT_EQ(reg(s, 12), reg(s, 11)) << "made once";
    EXPECT_EQ(status.mLevelMode, 1);
    EXPECT_EQ(status.mLevel, -3);
    EXPECT_EQ(status.mLife, 300u);
    EXPECT_EQ(status.mStat3, 80);
    // The second 40.18 replaces life 250 by 300, but its #0 does not clear the bit that the first
    // one set with #1.
    EXPECT_EQ(status.mFlags, 0x1 | 0x4) << "absolute 0 leaves bit 0 set";
    // Index -1 writes 2 into all five entries, index 4 then turns the last into 3, and index 5
    // lies past the end and writes nothing.
    const uint8_t want[5] = {2, 2, 2, 2, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(status.mResist[i], want[i]) << i << ": index 5 refused";

    // Replacing the request frees its override; a status handle of the old one reaches nothing.
    tScriptCmd& r = run("40.2 \"Kappa\"\n63.0 r10, r6\n40.16 r10\n63.0 r11, r6\n40.2 \"Tamago\"\n"
                        "40.18 r11, #5, #1\n0.0");
    ASSERT_NE(requestOf(r), nullptr);
    EXPECT_EQ(requestOf(r)->mpStatus, nullptr);
}

// 40.5 first asks for colour 3, then 40.3 applies the rule: it changes the colour to 1 only if the
// name is Zuro and the flag is set. Each of the other two cases breaks one of these conditions.
TEST_F(EnemySpawnScriptTest, ZuroTakesColourOneOnlyOnceTheStarIsTaken) {
    const char* script = "40.2 \"NAME\"\n63.0 r10, r6\n40.5 r10, #3\n40.3 r10\n0.0";
    const auto colourAfter = [&](const char* name, bool star) {
        // The flag has to be set before the run, because 40.3 looks at it while the script
        // executes.
        mSpec->getEvent()->setFlagByName("707_Hoshidama", star);
        std::string text = script;
        text.replace(text.find("NAME"), 4, name);
        return requestOf(run(text))->mColor;
    };
    EXPECT_EQ(colourAfter("Zuro", true), 1);
    EXPECT_EQ(colourAfter("Zuro", false), 3);
    EXPECT_EQ(colourAfter("Tamago", true), 3);
}

// The three ranges 1, 10 and 100 differ, so draws made in another order would end in other
// coordinates.
TEST_F(EnemySpawnScriptTest, RandomPlacementDrawsZThenYThenX) {
    mPool = std::make_unique<Vx::cRandomPool>(1, 77);
    tScriptCmd& s = run("40.2 \"Kappa\"\n63.0 r10, r6\n40.9 r10, $10.0, $20.0, $30.0, $1.0, $10.0, $100.0\n0.0");
    const Vec3 placed = requestOf(s)->mPosition;
    // A pool built again from the same arguments repeats its sequence, so the draws below are the
    // ones the command made.
    mPool = std::make_unique<Vx::cRandomPool>(1, 77);
    // Drawn in separate statements, since the order in which constructor arguments are evaluated
    // is not fixed in C++.
    const float z = Vx::randomFloat(-100.0f, 100.0f);
    const float y = Vx::randomFloat(-10.0f, 10.0f);
    const float x = Vx::randomFloat(-1.0f, 1.0f);
    EXPECT_EQ(placed, Vec3(10 + x, 20 + y, 30 + z));
}

// 40.25 answers at once whether no counted fighter is left, while 40.26 holds the script until
// that is so. The fighter of team 0 stays active throughout, and the wait still ends.
TEST_F(EnemySpawnScriptTest, CountingWaitingAndKilling) {
    tScriptCmd& none = run("40.25\n0.0", {{3, 7}});
    EXPECT_EQ(reg(none, 3), 1u) << "no counted character";

    fighter(0);  // the player's team is not counted
    tCharacter& a = fighter(1);
    tCharacter& b = fighter(2);
    tScriptCmd& wait = run("40.26\n63.1 b2=1\n0.0");
    EXPECT_TRUE(scriptTrace().empty()) << "two fighters left";
    // A dead fighter leaves the count, and so does one flagged NO_ACTIVE below; updateA then lets
    // the waiting command look again.
    a.setFlag(0, tCharacter::CHR_FLAG_DEAD);
    wait.updateA();
    EXPECT_TRUE(scriptTrace().empty()) << "one left";
    b.setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
    wait.updateA();
    EXPECT_EQ(scriptTrace().size(), 1u) << "none left: it goes on";

    tCharacter& spared = fighter(2);
    tCharacter& doomed = fighter(2);
    // Bit 2 of flag word 1 exempts a fighter from the mass kill of 40.23.
    spared.setFlag(1, 1u << 2);
    run("40.23\n0.0");
    EXPECT_EQ(doomed.mActionRequest.mKind, 3) << "dies at once";
    EXPECT_NE(spared.mActionRequest.mKind, 3);
    EXPECT_NE(b.mActionRequest.mKind, 3) << "being removed";
}

}  // namespace
}  // namespace yoha::test
