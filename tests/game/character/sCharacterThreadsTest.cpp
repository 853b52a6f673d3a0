/*
 * Stresses the character manager with characters being made while others are looked up and team
 * lists are walked. Four rounds of eight jobs share one struct of counters; a round is over when
 * runJobs returns, and only then does update free the lists that insertions replaced. After the
 * last round the totals and the team members are checked against the numbers of calls made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "CharacterWorld.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Job threads on, characters of one list in parallel.
class CharacterThreadsTest : public CharacterWorld {
protected:
    CharacterThreadsTest() : CharacterWorld(4, false) {}

    // Characters made in one round: four creating jobs make kMade / 4 = 10 each, so four rounds
    // make 160.
    static constexpr int kMade = 40;
};

// What the jobs share.
struct SHARED_T {
    sCharacter* mpCharacters;
    std::atomic<int> mFound{0};
    std::atomic<int> mWalked{0};
};

// Jobs make characters while other jobs look characters up and walk the teams: every lookup
// finds whole characters, and every character made is in its team exactly once.
TEST_F(CharacterThreadsTest, CreationBesideLookups) {
    const tCharacter* first = enemy("Boar", 1);
    ASSERT_NE(first, nullptr);
    const uint32_t firstId = first->getId();
    SHARED_T shared{mCharacters.get()};
    for (int round = 0; round < 4; ++round) {
        for (int job = 0; job < 8; ++job) {
            if (job % 2 == 0) {
                mTasks->addJob(
                    &shared,
                    [](void* object, uint64_t n) {
                        auto* test = static_cast<SHARED_T*>(object);
                        for (int i = 0; i < kMade / 4; ++i) {
                            // Creating jobs have an even n, so the number follows i alone: Hawk
                            // gets 1 and Boar gets 2.
                            cChrCreateParamEnemy param(static_cast<uint8_t>(1 + (n + i) % 2),
                                                       i % 2 ? "Boar" : "Hawk");
                            EXPECT_NE(test->mpCharacters->createCharacterInstance(param), nullptr);
                        }
                    },
                    static_cast<uint64_t>(job));
            } else {
                mTasks->addJob(
                    &shared,
                    [](void* object, uint64_t id) {
                        auto* test = static_cast<SHARED_T*>(object);
                        for (int i = 0; i < 200; ++i) {
                            const tCharacter* found =
                                test->mpCharacters->findCharacter(static_cast<uint32_t>(id));
                            if (found && found->getId() == id) ++test->mFound;
                            test->mpCharacters->findCharacterNamed("Hawk", true, 3);
                            test->mpCharacters->countOpponents();
                            for (const tCharacter* member : test->mpCharacters->getTeam(2).getMembers()) {
                                if (member->mNameHash != 0) ++test->mWalked;
                            }
                        }
                    },
                    firstId);
            }
        }
        mTasks->runJobs(false);
        // Frees the lists the insertions replaced while no job runs.
        mCharacters->update();
    }
    // Four rounds of four jobs with 200 lookups each make 3200; a single miss while lists are
    // being replaced would lower it. How many members a walk sees depends on timing, so that count
    // only has to be above 0.
    EXPECT_EQ(shared.mFound.load(), 4 * 4 * 200);
    EXPECT_GT(shared.mWalked.load(), 0);
    std::set<const tCharacter*> seen;
    size_t members = 0;
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (const tCharacter* member : mCharacters->getTeam(team).getMembers()) {
            seen.insert(member);
            ++members;
        }
    }
    // One character made up front and 160 by the jobs, 161 in all; an equal size of the set means
    // none is listed twice.
    EXPECT_EQ(members, static_cast<size_t>(1 + 4 * 4 * (kMade / 4)));
    EXPECT_EQ(seen.size(), members);
    std::set<uint32_t> ids;
    for (const tCharacter* member : seen) ids.insert(member->getId());
    EXPECT_EQ(ids.size(), members) << "ids are unique";
}

}  // namespace
}  // namespace yoha::test
