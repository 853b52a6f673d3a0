/*
 * Drives the paddy's update frame by frame with scripted steps that log their calls in mJournal.
 * In a frame the paddy walks its list in order, updates each step, times out those whose deadline
 * has passed and deletes the finished ones; queued types become steps only after that walk. Tests
 * set the deadlines, add steps, usually clear the journal so that setup leaves no entries, then
 * compare the log, the live types and the paddy's fields. Deadlines are static in cSpecTanbo and
 * not tied to one paddy, so each test sets those it relies on before the update.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FarmingFixture.h"

namespace yoha::test {
namespace {

using Lines = std::vector<std::string>;

// The paddy's list emptied, test steps of the given types in that order, a calendar that
// stands still at noon of a spring day of year 2.
class TanboUpdateTest : public FarmingFixture {
protected:
    // The list is cleared last because a new paddy already holds a waiting step of type 0, which
    // would otherwise show up in the counts and the live types.
    void SetUp() override {
        FarmingFixture::SetUp();
        setDate(2, 0, 2, 12.0f);
        tanbo().clearSoilworks();
    }
    // A test step that finishes on its first update when finishNow, else never by itself.
    void addStep(uint8_t type, uint8_t deadline = iSoilwork::kNoDeadline, bool finishNow = false,
                 std::vector<uint8_t> next = {}) {
        TestSoilwork::RECIPE_T r;
        r.mDeadlineIndex = deadline;
        r.mNext = std::move(next);
        // Without this callback the step can leave the list only through a deadline, a state
        // written from outside or clearSoilworks.
        if (finishNow) r.mFinished = [](TestSoilwork&) { return true; };
        recipe(type, r);
        // In a helper a fatal assertion only leaves the helper; the calling test is marked failed
        // but runs on.
        ASSERT_NE(tanbo().addSoilwork(type), nullptr);
    }
    // Deadline i is in the past.
    static void passDeadline(uint8_t index) { cSpecTanbo::setDeadline(index, 10.0f); }
    // This overwrites every deadline, so passDeadline has to come after it. A million hours is
    // thousands of years ahead at 288 hours a year.
    static void futureDeadlines() {
        for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, 1.0e6f);
    }
    // Looks types up in ascending order, so the result is sorted by type whatever the list order,
    // and two steps of one type would show once.
    std::vector<uint8_t> liveTypes() {
        std::vector<uint8_t> types;
        for (uint8_t type = 0; type < iSoilwork::TYPE_COUNT; ++type) {
            if (tanbo().getSoilwork(type)) types.push_back(type);
        }
        return types;
    }
};

TEST_F(TanboUpdateTest, StepsRunInListOrderAndFinishedOnesAreEvaluatedAndDeleted) {
    futureDeadlines();
    addStep(3);
    addStep(1, 0, true);
    addStep(2);
    mJournal.clear();
    tanbo().update();
    // Step 1 is evaluated before step 2 is updated, so finished steps are dealt with during the
    // walk and not in a second pass. Deleting one must not make the walk skip its neighbour.
    EXPECT_EQ(mJournal, (Lines{"update 3", "running 3", "update 1", "finished 1", "evaluate 1", "update 2",
                               "running 2"}));
    EXPECT_EQ(tanbo().getSoilworkCount(), 2u);
    EXPECT_EQ(tanbo().getSoilwork(1), nullptr);
    EXPECT_EQ(tanbo().getSoilwork(3)->mState, iSoilwork::kStateRunning);
    EXPECT_EQ(tanbo().getCurrentSoilwork(), 2);

    // A state of 3 written by a script finishes the step on the next update.
    tanbo().getSoilwork(3)->mState = iSoilwork::kStateFinished;
    mJournal.clear();
    tanbo().update();
    EXPECT_EQ(journalOf("evaluate"), Lines{"evaluate 3"});
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{2});
}

// The timeout is remembered for the rest of the walk, so the position in the list decides: 5
// finishes ahead of the timed-out 3 and gets no onDeadline, 4 finishes behind it and does.
TEST_F(TanboUpdateTest, OnceAStepTimedOutEveryLaterFinishedStepGetsOnDeadline) {
    futureDeadlines();
    passDeadline(1);
    addStep(5, iSoilwork::kNoDeadline, true);  // finished before any timeout: no onDeadline
    addStep(3, 1);                             // times out
    addStep(4, iSoilwork::kNoDeadline, true);  // finished after it
    addStep(6, iSoilwork::kNoDeadline);        // still running
    mJournal.clear();
    tanbo().update();
    EXPECT_EQ(journalOf("onDeadline"), (Lines{"onDeadline 3", "onDeadline 4"}));
    EXPECT_EQ(journalOf("evaluate"), (Lines{"evaluate 5", "evaluate 3", "evaluate 4"}));
    // Only step 3 finishes as timed out itself; step 4 gets its onDeadline merely for coming
    // later.
    EXPECT_EQ(journalOf("finished-timeout"), Lines{"finished-timeout 3"});
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{6});
    EXPECT_EQ(tanbo().getSoilwork(6)->mbTimeOut, 0);
}

TEST_F(TanboUpdateTest, DeadlinesActOnlyInPlayAndOnlyWhenSwitchedOn) {
    struct CASE_T {
        const char* mLabel;
        bool mbGame;
        float mDeadline;
        bool mbTimesOut;
    };
    // A deadline counts as reached when the clock equals it, so noon against noon times out and
    // 13:00 does not. A negative value switches it off.
    const CASE_T cases[] = {
        {"in play, passed", true, 10.0f, true},
        {"in play, now exactly", true, static_cast<float>(hoursOf(2, 0, 2, 12.0f)), true},
        {"in play, ahead", true, static_cast<float>(hoursOf(2, 0, 2, 13.0f)), false},
        {"in play, switched off", true, -1.0f, false},
        {"no game process", false, 10.0f, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Steps that did not time out are still in the list from the case before.
        tanbo().clearSoilworks();
        mWorld.mbGameProcess = c.mbGame;
        cSpecTanbo::setDeadline(0, c.mDeadline);
        addStep(1, 0);
        tanbo().update();
        // The step never finishes by itself, so its absence can only mean a timeout.
        EXPECT_EQ(tanbo().getSoilwork(1) == nullptr, c.mbTimesOut);
    }
}

TEST_F(TanboUpdateTest, TheHandlerRunsOnceWithTheLastTypeAndTheLargestIndex) {
    // Raising seedlings and planting both time out at deadline 1: the later one in the list
    // names the type, and only raising seedlings brings the year's seedlings.
    struct CASE_T {
        uint8_t mFirst, mSecond;
        int32_t mStacks;
    };
    // Both cases use the same two steps and differ only in list order. With 3 last, its handling
    // clears the 30 hills and hands out one stack; with 4 last, the hills stay and no seedlings
    // come.
    for (const CASE_T& c : {CASE_T{4, 3, 1}, CASE_T{3, 4, 0}}) {
        SCOPED_TRACE(std::to_string(c.mFirst) + " then " + std::to_string(c.mSecond));
        tanbo().clearSoilworks();
        cSpecTanbo::removeSeedlings();
        mJournal.clear();
        futureDeadlines();
        passDeadline(1);
        plantHills(30);
        addStep(c.mFirst, 1);
        addStep(c.mSecond, 1);
        tanbo().update();
        EXPECT_EQ(journalOf("evaluate").size(), 2u);
        EXPECT_EQ(seedlingStacks(), c.mStacks);
        EXPECT_EQ(tanbo().getSoil()->getInakabuCount(), c.mStacks ? 0 : 30);
        EXPECT_EQ(seedlingCount(), c.mStacks ? tanbo().mNaeSourceCount : 0);
    }
}

TEST_F(TanboUpdateTest, DeadlineTwoClosesTheRiceYearWithoutEvaluatingTheHarvestSide) {
    futureDeadlines();
    // Deadlines 1 and 2 pass in the same frame. The larger index picks the handling, so the year
    // is closed and no seedlings are handed out for step 3.
    passDeadline(1);
    passDeadline(2);
    // Seedlings, hills, salt and the begin time all start away from zero, so that the resets
    // checked below can be seen.
    giveSeedlings(12);
    plantHills(80);
    tanbo().getSoil()->mSalt = 0.5f;
    tanbo().mSuishaBeginTime = 50.0f;
    addStep(3, 1);
    addStep(6, 2);
    addStep(7, 2);
    tanbo().update();
    // Steps 6 and 7 hang on deadline 2: they get onDeadline but no evaluation, unlike step 3 on
    // deadline 1.
    EXPECT_EQ(journalOf("evaluate"), Lines{"evaluate 3"});
    EXPECT_EQ(journalOf("onDeadline"), (Lines{"onDeadline 3", "onDeadline 6", "onDeadline 7"}));
    // Once: one more harvest, the year's end flag, a new year with a waiting step.
    EXPECT_EQ(tanbo().mHarvestCount, 1);
    EXPECT_TRUE(event().getFlagByName("201_InasakuComplete"));
    EXPECT_EQ(tanbo().getResult()->mMomisuri_SeimaiBuai, 1);
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{0});
    EXPECT_EQ(tanbo().getCurrentSoilwork(), 0);
    EXPECT_EQ(tanbo().getSoil()->getInakabuCount(), 0);
    EXPECT_EQ(tanbo().getSoil()->mSalt, 0.0f);
    EXPECT_EQ(tanbo().mSuishaBeginTime, 0.0f);
    EXPECT_EQ(seedlingStacks(), 0);
    EXPECT_EQ(mWorld.mSystemMessages.size(), 1u) << "the time-up notice";

    // With the notices muted the harvest is not committed, but the year still ends.
    mWorld.mSystemMessages.clear();
    tanbo().mbNoticeMute = true;
    tanbo().getResult()->mMomisuri_SeimaiBuai = 0;
    tanbo().clearSoilworks();
    addStep(9, 2);
    tanbo().update();
    // Still 1 from the first half: the muted year end adds no harvest.
    EXPECT_EQ(tanbo().mHarvestCount, 1);
    EXPECT_EQ(tanbo().getResult()->mMomisuri_SeimaiBuai, 0);
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{0});
    EXPECT_TRUE(mWorld.mSystemMessages.empty());
}

TEST_F(TanboUpdateTest, QueuedTypesBecomeStepsAfterTheWalkInQueueOrder) {
    futureDeadlines();
    // These types need their recipes before the update creates them. 11 and 255 get none, so they
    // test a request that yields no step.
    for (uint8_t type : {4, 5, 6, 8}) recipe(type, {});
    addStep(1, iSoilwork::kNoDeadline, true, {5, 4});
    addStep(2);
    tanbo().requestSoilwork(6);
    // No step of these types: nothing is added, the queue still empties.
    tanbo().requestSoilwork(11);
    tanbo().requestSoilwork(255);
    mJournal.clear();
    tanbo().update();
    // 6 was queued before the frame, 5 and 4 by step 1 as it finished, which gives the order 6, 5,
    // 4. The new steps are only initialized here; their first update comes in the next frame.
    EXPECT_EQ(mJournal, (Lines{"update 1", "finished 1", "evaluate 1", "update 2", "running 2",
                               "initialize 6", "initialize 5", "initialize 4"}));
    EXPECT_EQ(tanbo().getSoilworkCount(), 4u);
    EXPECT_EQ(tanbo().getSoilwork(6)->mState, iSoilwork::kStateCreated);
    EXPECT_EQ(tanbo().getCurrentSoilwork(), 2);

    mJournal.clear();
    tanbo().update();
    EXPECT_EQ(journalOf("initialize"), Lines{}) << "the queue was emptied";
    EXPECT_EQ(journalOf("update"), (Lines{"update 2", "update 6", "update 5", "update 4"}));

    // The factory's own answer: the built-in steps, nothing past type 10.
    EXPECT_NE(tanbo().addSoilwork(0), nullptr);
    EXPECT_EQ(tanbo().addSoilwork(11), nullptr);
    EXPECT_NE(tanbo().addSoilwork(3), nullptr);
    // Four steps were live, types 0 and 3 were added, and 11 added nothing.
    EXPECT_EQ(tanbo().getSoilworkCount(), 6u);
}

TEST_F(TanboUpdateTest, CurrentStepIsTheSmallestLiveTypeWithTheSeedSelectionRule) {
    futureDeadlines();
    for (uint8_t type = 1; type < iSoilwork::TYPE_COUNT; ++type) recipe(type, {});
    struct CASE_T {
        const char* mLabel;
        std::vector<uint8_t> mTypes;
        uint8_t mAct;
        bool mbPlayer;
        uint8_t mCurrent;
    };
    // The smallest live type wins, with one exception: when 1 and 2 are both live and a present
    // player has mAct 2, the answer is 2. An empty list gives 0, the same as the waiting step, so
    // 0 alone does not prove that a step exists.
    const CASE_T cases[] = {
        {"no step", {}, 0, true, 0},
        {"one step", {7}, 0, true, 7},
        {"smallest type", {9, 5, 8}, 0, true, 5},
        {"waiting step", {0}, 0, true, 0},
        {"tilling beside seed selection", {2, 1}, 0, true, 1},
        {"... while she selects seeds", {2, 1}, 2, true, 2},
        {"... with raising seedlings too", {1, 3, 2}, 2, true, 2},
        {"... another work", {1, 2}, 1, true, 1},
        {"... no player", {1, 2}, 2, false, 1},
        {"tilling alone", {1}, 2, true, 1},
        {"tilling beside another step", {1, 3}, 2, true, 1},
    };
    // Each update moves the current type into the previous one, so every case expects the result
    // of the case before it.
    uint8_t previous = tanbo().getCurrentSoilwork();
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        tanbo().clearSoilworks();
        for (uint8_t type : c.mTypes) tanbo().addSoilwork(type);
        mPlayer.mAct = c.mAct;
        mPlayer.mRemove = c.mbPlayer ? 0 : 2;
        tanbo().update();
        EXPECT_EQ(tanbo().getCurrentSoilwork(), c.mCurrent);
        EXPECT_EQ(tanbo().getPrevSoilwork(), previous);
        previous = c.mCurrent;
    }
}

TEST_F(TanboUpdateTest, TheDeadlineWarningComesOnANewDayWithinADayOfTheDeadline) {
    futureDeadlines();
    // The clock stands at noon and this deadline is at 20:00, eight hours ahead: close enough to
    // warn, but not yet a timeout. Step 5 hangs on a far deadline and adds no message, so one is
    // expected, not two.
    cSpecTanbo::setDeadline(0, static_cast<float>(hoursOf(2, 0, 2, 20.0f)));
    addStep(1, 0);
    addStep(5, 2);
    struct CASE_T {
        const char* mLabel;
        bool mbNewDay, mbStory, mbMute, mbGame;
        size_t mMessages;
    };
    // Each later case changes a single condition of the first, so every condition is shown to be
    // needed.
    const CASE_T cases[] = {
        {"warned", true, true, false, true, 1},
        {"not a new day", false, true, false, true, 0},
        {"the story has not begun", true, false, false, true, 0},
        {"muted", true, true, true, true, 0},
        {"not in play", true, true, false, false, 0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mWorld.mSystemMessages.clear();
        mWorld.mbGameProcess = c.mbGame;
        setFlag("103_Inasaku_Begin", c.mbStory);
        tanbo().mbNoticeMute = c.mbMute;
        // The calendar stands still, so the new-day bit is set or cleared by hand, leaving the
        // other flags as they are.
        if (c.mbNewDay) {
            date().mFlags |= cSpecDate::FLAG_NEW_DAY;
        } else {
            date().mFlags &= ~cSpecDate::FLAG_NEW_DAY;
        }
        tanbo().update();
        EXPECT_EQ(mWorld.mSystemMessages.size(), c.mMessages);
    }
    EXPECT_EQ(tanbo().getSoilworkCount(), 2u);
}

}  // namespace
}  // namespace yoha::test
