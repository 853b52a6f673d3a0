/*
 * Runs the steps of the rice year through the paddy: how they are made, evaluated, timed out,
 * saved and followed by the next one. A test usually queues steps with addSoilwork(), changes
 * their state, the clock or a deadline, and calls the paddy's update(), which replaces ended steps
 * by their successors. The deadlines are static in cSpecTanbo, and the steps also share the soil,
 * the result record and the world's flags and messages, so the set-up puts the deadlines far away
 * first. Steps made directly by the factory belong to the test and are not updated by the paddy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "SoilworkFixture.h"
#include "farming/cSoilworkDakkoku.h"
#include "farming/cSoilworkTaokoshi.h"
#include "graphics/sPrint.h"
#include "village/cResourceCsvNpcSchedule.h"

namespace yoha::test {
namespace {

using Lines = std::vector<std::string>;

// The real steps of the rice year run by the paddy, on a clock standing at noon of spring's
// third day, year 2.
class SoilworkTest : public SoilworkFixture {
protected:
    // The base set-up comes first, since the date and the paddy are used right after it. The clock
    // then stands at hour 636 (two years of 288 hours, two days and 12 hours), and deadlines at
    // hour 1,000,000 cannot pass unless a test moves them.
    void SetUp() override {
        SoilworkFixture::SetUp();
        setDate(2, 0, 2, 12.0f);
        tanbo().clearSoilworks();
        for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, 1.0e6f);
    }
    // The list is in ascending type order, so it does not show the order in which steps were
    // queued.
    std::vector<uint8_t> liveTypes() {
        std::vector<uint8_t> types;
        for (uint8_t type = 0; type < iSoilwork::TYPE_COUNT; ++type) {
            if (tanbo().getSoilwork(type)) types.push_back(type);
        }
        return types;
    }
    // Hour 10 lies far behind the clock at 636, so the deadline has passed at the next update.
    static void passDeadline(uint8_t index) { cSpecTanbo::setDeadline(index, 10.0f); }
};

TEST_F(SoilworkTest, TheFactoryMakesElevenStepsWithTheirConstants) {
    // An index of 255 means the step has none: type 0 gets no deadline warning, and a step without
    // a skip index leaves the penalties untouched, as later tests show.
    struct CASE_T {
        uint8_t mType;
        bool mbPlayer;
        float mHours;
        uint8_t mDeadline;
        uint8_t mSkip;
    };
    const CASE_T cases[] = {
        {0, false, 0, 255, 255}, {1, false, 8, 0, 255}, {2, true, 8, 0, 255},  {3, false, 0, 1, 255},
        {4, false, 8, 1, 0},     {5, false, 0, 2, 255}, {6, false, 8, 2, 1},   {7, false, 2, 2, 255},
        {8, false, 0, 2, 255},   {9, true, 8, 2, 2},    {10, true, 8, 2, 255},
    };
    // Hanging's hours follow the racks (empty: 2), hulling's the tool (not the water wheel: 8).
    // In free play seed selection is worked, not finished at once.
    setFlag("FreePlay");
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(iSoilwork::kTypeNames[c.mType]);
        // create() hands over a raw pointer that the caller owns; steps queued with addSoilwork()
        // are kept by the paddy instead.
        std::unique_ptr<iSoilwork> step(iSoilwork::create(c.mType, &soil()));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->getType(), c.mType);
        EXPECT_EQ(step->isPlayerStep(), c.mbPlayer);
        // The flag and the real class must agree, because a step may be cast to iSoilworkPlayer
        // without a check, as the fixed-spot test does with type 2.
        EXPECT_EQ(step->isPlayerStep(), dynamic_cast<iSoilworkPlayer*>(step.get()) != nullptr);
        EXPECT_EQ(step->getWorkHours(), c.mHours);
        EXPECT_EQ(step->getDeadlineIndex(), c.mDeadline);
        EXPECT_EQ(step->getSkipPenaltyIndex(), c.mSkip);
        // Planting with no seedling left has planted them all.
        EXPECT_EQ(step->getProgress(), c.mType == iSoilwork::TYPE_YOHA ? 1.0f : 0.0f);
        EXPECT_EQ(step->mState, iSoilwork::kStateCreated);
        EXPECT_EQ(step->mTool, 0);
        EXPECT_EQ(step->mBeginTime, 0.0f);
        EXPECT_EQ(step->mpSoil, &soil());
    }
    // 11 is the first number past the last type. Callers get null for it, not a default step.
    for (const uint8_t type : {11, 255}) EXPECT_EQ(iSoilwork::create(type, &soil()), nullptr) << int(type);
}

TEST_F(SoilworkTest, AFinishedStepIsEvaluatedAndItsSuccessorExistsAtTheEndOfTheSameUpdate) {
    // Outside free play seed selection is finished at once, and type 2 would then not be among the
    // live steps below.
    setFlag("FreePlay");
    iSoilwork* waiting = tanbo().addSoilwork(0);
    tanbo().update();
    ASSERT_EQ(liveTypes(), std::vector<uint8_t>{0}) << "mid-spring the waiting step waits";
    // Setting the state is enough to end the step: the next update evaluates it and drops it. The
    // pointer must not be used after that.
    waiting->mState = iSoilwork::kStateFinished;
    tanbo().update();
    EXPECT_EQ(liveTypes(), (std::vector<uint8_t>{1, 2}));
    // The set-up left this deadline at 1,000,000, so the new date can only come from the
    // evaluation.
    EXPECT_EQ(cSpecTanbo::getDeadline(0), static_cast<float>(hoursOf(2, 0, 1))) << "evaluated";
}

TEST_F(SoilworkTest, DeadlineOneGivesTheSeedbedsSeedlingsOnlyWhenRaisingSeedlingsNamesIt) {
    // Raising seedlings and planting time out together: the later one names the handler's type.
    // The evaluations queue their successors (raising: planting; planting: growing).
    struct CASE_T {
        const char* mLabel;
        std::vector<uint8_t> mTypes;
        bool mbSeedlings;
        std::vector<uint8_t> mNext;
    };
    // The handler goes by the last step that timed out. With planting last, the 40 hills stay and
    // no seedlings are given; with raising last, the hills are cleared and the seedlings arrive,
    // even though planting timed out in the same update.
    const CASE_T cases[] = {
        {"raising alone", {3}, true, {4}},
        {"planting after raising", {3, 4}, false, {4, 5}},
        {"raising after planting", {4, 3}, true, {4, 5}},
    };
    // Steps, seedlings and hills are put back for each case, because an update changes all three.
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        tanbo().clearSoilworks();
        cSpecTanbo::removeSeedlings();
        plantHills(40);
        passDeadline(1);
        for (uint8_t type : c.mTypes) tanbo().addSoilwork(type);
        tanbo().update();
        // Planting shares deadline 1, which has already passed, yet it is alive here: a successor
        // queued during an update is not timed out in that same update.
        EXPECT_EQ(liveTypes(), c.mNext);
        EXPECT_EQ(soil().getInakabuCount(), c.mbSeedlings ? 0 : 40);
        EXPECT_EQ(seedlingCount(), c.mbSeedlings ? tanbo().mNaeSourceCount : 0);
    }
}

TEST_F(SoilworkTest, DeadlineTwoClosesTheYearWithoutEvaluatingAndStartsANewOne) {
    passDeadline(2);
    giveSeedlings(5);
    plantHills(30);
    soil().Plow[0] = 200;
    // Type 6 runs under deadline 2, so the update below times it out.
    iSoilwork* harvest = tanbo().addSoilwork(6);
    // Evaluated, its work time would leave it pending in the result.
    harvest->mBeginTime = static_cast<float>(date().getGameHours());
    tanbo().update();
    EXPECT_EQ(result().mPendingType, 0) << "not evaluated";
    // The closing does the rest of the year itself: it sets a milling share of at least 1, hands
    // out the products, plays the sound, counts the harvest and sends the message. Then the field,
    // its ploughing and the seedlings are cleared and the waiting step is queued.
    EXPECT_GE(result().mMomisuri_SeimaiBuai, 1);
    EXPECT_GT(held("Grain_Genmai"), 0);
    EXPECT_GT(held("Process_Nuka"), 0);
    EXPECT_EQ(played(), std::vector<uint16_t>{839});
    EXPECT_EQ(tanbo().mHarvestCount, 1);
    EXPECT_EQ(mWorld.mSystemMessages, Lines{"Limit_Timeup Yohamon"});
    EXPECT_EQ(soil().getInakabuCount(), 0);
    EXPECT_EQ(soil().Plow[0], 0);
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{0});
    EXPECT_EQ(seedlingCount(), 0);

    // Muted: only the new year.
    mSounds->forgetRecent();
    mWorld.mSystemMessages.clear();
    // The mute drops the harvest count, the sound and the message, but not the clearing of the
    // field or the new waiting step.
    tanbo().mbNoticeMute = true;
    plantHills(30);
    giveSeedlings(5);
    tanbo().clearSoilworks();
    // Type 9 also runs under deadline 2, which still stands at hour 10 from the top of the test,
    // so it times out without another passDeadline().
    tanbo().addSoilwork(9);
    tanbo().update();
    EXPECT_EQ(tanbo().mHarvestCount, 1);
    // The list still holds the sound of the first closing, so one entry means that nothing was
    // added.
    EXPECT_EQ(played(), std::vector<uint16_t>{839}) << "no second sound";
    EXPECT_TRUE(mWorld.mSystemMessages.empty());
    EXPECT_EQ(soil().getInakabuCount(), 0);
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{0});
    EXPECT_EQ(seedlingCount(), 0);
}

TEST_F(SoilworkTest, DeadlinesAndTheirWarningsActOnlyInPlay) {
    passDeadline(0);
    // Outside play the step outlives its passed deadline. The deadline is not used up by that: the
    // first update back in play ends the step.
    mWorld.mbGameProcess = false;
    tanbo().addSoilwork(1);
    tanbo().update();
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{1});
    mWorld.mbGameProcess = true;
    tanbo().update();
    // Nothing follows tilling; the next step of the year comes from seed selection.
    EXPECT_TRUE(liveTypes().empty());
}

TEST_F(SoilworkTest, DeadlineWarningTextsByStepType) {
    // Deadlines 20 hours ahead, a new day, notices on, free play.
    for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i)
        cSpecTanbo::setDeadline(i, static_cast<float>(date().getGameHours() + 20.0));
    setFlag("FreePlay");
    date().mFlags |= cSpecDate::FLAG_NEW_DAY;
    // Indexed by step type. Steps that share a deadline share its text, and type 0 has no deadline
    // and so no text.
    const char* const texts[iSoilwork::TYPE_COUNT] = {
        nullptr,
        "Limit_Warning_Taokoshi Yohamon",
        "Limit_Warning_Senbetsu Yohamon",
        "Limit_Warning_Yoha Yohamon",
        "Limit_Warning_Yoha Yohamon",
        "Limit_Warning_Seimai Yohamon",
        "Limit_Warning_Seimai Yohamon",
        "Limit_Warning_Seimai Yohamon",
        "Limit_Warning_Seimai Yohamon",
        "Limit_Warning_Seimai Yohamon",
        "Limit_Warning_Seimai Yohamon",
    };
    for (uint8_t type = 0; type < iSoilwork::TYPE_COUNT; ++type) {
        SCOPED_TRACE(iSoilwork::kTypeNames[type]);
        mWorld.mSystemMessages.clear();
        // The step is not queued in the paddy, so the message can only come from the direct call
        // to warnDeadline().
        std::unique_ptr<iSoilwork> step(iSoilwork::create(type, &soil()));
        step->warnDeadline();
        EXPECT_EQ(mWorld.mSystemMessages, texts[type] ? Lines{texts[type]} : Lines{});
    }
    // More than a day ahead: no warning.
    mWorld.mSystemMessages.clear();
    // With the 20 hours used above, 24.5 brackets the limit of one day. The new-day flag and free
    // play are still set, so the distance alone silences the warning.
    cSpecTanbo::setDeadline(0, static_cast<float>(date().getGameHours() + 24.5));
    std::unique_ptr<iSoilwork> tilling(iSoilwork::create(1, &soil()));
    tilling->warnDeadline();
    EXPECT_TRUE(mWorld.mSystemMessages.empty());
}

TEST_F(SoilworkTest, WorkTimeBeginTimeAndSkipPenalty) {
    const double now = date().getGameHours();
    // Planting takes 8 hours. That figure gives the end times below.
    iSoilwork* planting = tanbo().addSoilwork(4);

    // markBeginTime keeps the first hour.
    planting->markBeginTime();
    EXPECT_FLOAT_EQ(planting->mBeginTime, static_cast<float>(now));
    // The clock goes from 636 to 639, but a begin hour that is already set must stay at 636, or
    // calling again would put off the end of the work.
    date().mDate.addHours(3.0f);
    planting->markBeginTime();
    EXPECT_FLOAT_EQ(planting->mBeginTime, static_cast<float>(now));

    // Work that ends ahead is pending; without the type's bit the clock stays.
    planting->recordFinish();
    EXPECT_EQ(result().mPendingType, 4);
    // The end is counted from the begin hour, not from now: 636 + 8 = 644, five hours ahead of the
    // clock.
    EXPECT_FLOAT_EQ(result().mPendingEndTime, static_cast<float>(now + 8.0));
    EXPECT_FALSE(date().isSkipping());
    // With the bit the clock moves on at once.
    result().mTimeSkipMask = 1u << 4;
    // The mask has one bit for each step type. With bit 4 set the remaining hours are skipped, so
    // nothing is left pending.
    planting->recordFinish();
    EXPECT_TRUE(date().isSkipping());
    EXPECT_EQ(result().mPendingType, 0);
    // Work already over leaves nothing pending.
    planting->mBeginTime = static_cast<float>(now - 20.0);
    // Begun at 616, the work ended at 624, before the present hour 639.
    planting->recordFinish();
    EXPECT_EQ(result().mPendingType, 0);

    // During the fast-forward a new begin hour is its start plus the hours skipped.
    date().mSkip.mCurrent = 1.5f;
    iSoilwork* harvest = tanbo().addSoilwork(6);
    harvest->markBeginTime();
    EXPECT_FLOAT_EQ(harvest->mBeginTime, date().mSkipStart + 1.5f);

    // The skip fraction is 1 - progress for the steps that have one.
    result().SkipPenalty[1] = 0.0f;
    // The call returns the progress, here 0, and stores 1 - 0 = 1 in slot 1, the skip index of
    // type 6.
    EXPECT_EQ(harvest->recordSkipPenalty(), 0.0f);
    EXPECT_EQ(result().SkipPenalty[1], 1.0f);
    iSoilwork* growing = tanbo().addSoilwork(5);
    // A value that is neither 0 nor 1 makes any write show. Growing has no skip index, so all
    // slots must keep it.
    for (float& penalty : result().SkipPenalty) penalty = 0.25f;
    growing->recordSkipPenalty();
    for (float penalty : result().SkipPenalty) EXPECT_EQ(penalty, 0.25f);
}

TEST_F(SoilworkTest, TheHelperIsTheFirstFreeVillagerOnNoErrand) {
    // A schedule row that is not Idle keeps its villager busy.
    cResourceCsvNpcScheduleData away;
    // A bare errand that carries nothing but its type; having one at all makes a villager unfit to
    // help.
    struct Errand : iNpcWork {
        explicit Errand(uint8_t type) : mType(type) {}
        uint8_t getType() const override { return mType; }
        uint8_t mType;
    };
    cSpecNpc& npc = *mSpec->getNpc();
    struct CASE_T {
        const char* mLabel;
        std::function<void()> mBusy;
        const char* mHelper;
    };
    // The order of choice is not the order of the array: villagers 0, 2, 1, 3 and 4 are tried in
    // turn, and Zuro stands in when none is left. The story flag puts Dorad ahead of Duvad, who is
    // free in that case.
    const CASE_T cases[] = {
        {"Yohamon free", [] {}, "Yohamon"},
        {"Yohamon held", [&] { npc.mPeoples[0].mNpcF = 1; }, "Duvad"},
        {"Yohamon gathering (free, but away)", [&] { npc.mPeoples[0].mpWork = std::make_unique<Errand>(0); },
         "Duvad"},
        {"Dorad by the story",
         [&] {
             npc.mPeoples[0].mpCurrentRow = &away;
             setFlag("305_Kappa_TanboHelp");
         },
         "Dorad"},
        {"Duvad busy", [&] { npc.mPeoples[0].mNpcF = npc.mPeoples[2].mNpcF = 1; }, "Dudavi"},
        {"Dudavi on another errand",
         [&] {
             npc.mPeoples[0].mNpcF = npc.mPeoples[2].mNpcF = 1;
             npc.mPeoples[1].mpWork = std::make_unique<Errand>(1);
         },
         "Dud"},
        {"only Diveriv",
         [&] {
             for (uint8_t i : {0, 1, 2, 3}) npc.mPeoples[i].mNpcF = 1;
         },
         "Diveriv"},
        {"no one",
         [&] {
             for (uint8_t i : {0, 1, 2, 3, 4}) npc.mPeoples[i].mNpcF = 1;
         },
         "Zuro"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // The cases share the villagers, so what the case before did to them is undone before
        // mBusy runs.
        for (cSpecNpcPeople& villager : npc.mPeoples) {
            villager.mNpcF = 0;
            villager.mpCurrentRow = nullptr;
            villager.mpWork.reset();
        }
        setFlag("305_Kappa_TanboHelp", false);
        c.mBusy();
        // Two placeholders show that one call replaces the first and leaves the second.
        std::string text = "Help: ~Character~ and ~Character~";
        iSoilwork::insertHelperName(text);
        EXPECT_EQ(text, std::string("Help: ") + c.mHelper + " and ~Character~");
    }
    // The last case left villagers 0 to 4 held. A mask of 0 asks for nobody and passes, while
    // 0x1F, with its five low bits set, fails.
    EXPECT_TRUE(npc.checkQuestMembers(0, 0));
    EXPECT_FALSE(npc.checkQuestMembers(0x1F, 0));
    npc.mPeoples[0].mNpcF = 0;
    // A schedule row by itself does not make a villager busy: with the Idle flag he counts as
    // free.
    away.mFlags = cResourceCsvNpcScheduleData::FLAG_IDLE;
    npc.mPeoples[0].mpCurrentRow = &away;
    EXPECT_TRUE(npc.mPeoples[0].isFree()) << "an Idle row";
}

TEST_F(SoilworkTest, DebugPrintAndTheSaveRecord) {
    Vx::sPrint print;
    // Ending the frame after collecting the texts clears them, so each call returns just what was
    // printed since the last one.
    const auto lines = [&print] {
        Lines texts;
        for (const auto& command : print.getCommands()) texts.push_back(command.mText);
        print.endFrame();
        return texts;
    };
    std::unique_ptr<iSoilwork> tilling(iSoilwork::create(1, &soil()));
    tilling->debugPrint();
    // A begin hour of 0 means not begun and prints as "None", and tool 0 prints no tool line at
    // all.
    EXPECT_EQ(lines(), (Lines{"[Soilwork - Taokoshi]\n", "BeginTime : None\n", "Step      : 0\n"}));
    tilling->mBeginTime = 413.5f;
    tilling->mTool = 1;
    tilling->mState = 2;
    tilling->debugPrint();
    // A year has 288 hours and a season 72, so 413.5 = 288 + 72 + 48 + 5.5: year 1, summer, day 2
    // counted from 0, at 05:30.
    EXPECT_EQ(lines(), (Lines{"[Soilwork - Taokoshi]\n", "BeginTime : 1/Summer/2/05:30\n", "Step      : 2\n",
                              "Tool      : 1/11 Manga\n"}));

    SOILWORK_RECORD_T record;
    tilling->writeBackup(record);
    EXPECT_EQ(record.mSoilwork, 1);
    EXPECT_EQ(record.mTool, 1);
    EXPECT_EQ(record.mBeginTime, 413.5f);
    // Steps other than threshing write 0 for the bundles.
    EXPECT_EQ(record.mDakkoku_IneCount, 0);
    // Tool 255 keeps the step's tool.
    std::unique_ptr<iSoilwork> read(iSoilwork::create(1, &soil()));
    read->mTool = 4;
    record.mTool = 255;
    read->readBackup(record);
    EXPECT_EQ(read->mTool, 4);
    EXPECT_EQ(read->mBeginTime, 413.5f);
    // The threshing step carries its bundles.
    std::unique_ptr<iSoilwork> threshing(iSoilwork::create(9, &soil()));
    static_cast<cSoilworkDakkoku&>(*threshing).mIneCount = 17;
    threshing->writeBackup(record);
    EXPECT_EQ(record.mDakkoku_IneCount, 17);
    record.mDakkoku_IneCount = 3;
    threshing->readBackup(record);
    EXPECT_EQ(static_cast<cSoilworkDakkoku&>(*threshing).mIneCount, 3);

    // A begin hour outside the calendar reads as not begun.
    const float last = (GAMEDATE_T::kMaxYear + 1.0f) * GAMEDATE_T::kHoursPerYear;
    // The calendar ends at hour 10000 * 288 = 2,880,000. The limit itself is still accepted, so
    // the list holds the next float above it, next to a negative hour, NaN and infinity.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -1.0f, std::nextafter(last, 1.0e9f), 1.0e30f}) {
        SCOPED_TRACE(bad);
        // A valid hour is put in first, so the 0 expected below must come from the read and is not
        // left over.
        read->mBeginTime = 5.0f;
        record.mBeginTime = bad;
        read->readBackup(record);
        EXPECT_EQ(read->mBeginTime, 0.0f);
    }
    record.mBeginTime = last;
    read->readBackup(record);
    EXPECT_EQ(read->mBeginTime, last);
    read->debugPrint();
    EXPECT_EQ(lines()[1], "BeginTime : 10000/Spring/0/00:00\n") << "the very end of year 9999";
}

TEST_F(SoilworkTest, AFixedSpotStepTimesTheHeroineAtHerSpot) {
    iSoilwork* selection = tanbo().addSoilwork(2);
    auto& player = static_cast<iSoilworkPlayer&>(*selection);
    // Each update passes 30 units of game time. The first one notices the new spot and starts its
    // time at 0, while the unsettled time already counts from that same update.
    mHeroine.mWorkPosition = 3;
    mWorld.mGameDelta = 30.0f;
    selection->update();  // a new spot
    EXPECT_EQ(player.mSpot, 3);
    EXPECT_EQ(player.mSpotTime, 0.0f);
    EXPECT_EQ(player.mUnsettledTime, 30.0f);
    selection->update();
    selection->update();
    EXPECT_EQ(player.mSpotTime, 60.0f);
    EXPECT_EQ(player.mUnsettledTime, 90.0f);
    // The time at the spot goes from 60 to 90 here. That settles her, and the unsettled time falls
    // back to 0 instead of reaching 120.
    selection->update();  // settled at 90
    EXPECT_EQ(player.mSpotTime, 90.0f);
    EXPECT_EQ(player.mUnsettledTime, 0.0f);
    // Out of her normal state she is not followed.
    mHeroine.mPlayerMode = 2;
    mHeroine.mWorkPosition = 4;
    // She has moved to spot 4, but outside her normal state neither the spot nor its time may
    // change, so the 90 already gathered are kept.
    selection->update();
    EXPECT_EQ(player.mSpot, 3);
    EXPECT_EQ(player.mSpotTime, 90.0f);
}

TEST_F(SoilworkTest, FromTheWaitingStepToATillingStepClosedByTheFirstDeadline) {
    // Needed before the year opens: outside free play seed selection is finished at once, and the
    // list {1, 2} below would not hold.
    setFlag("FreePlay");
    setDate(1, 3, 1, 20.0f);
    // The clock must be set before the reset, so that the paddy starts four hours ahead of
    // winter's third day and the opening happens while the clock runs.
    tanbo().reset(true);
    runClock(0.5f);

    // Winter's third day opens the next rice year.
    runUntil(hoursOf(1, 3, 2, 1.0f));
    ASSERT_EQ(liveTypes(), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(cSpecTanbo::getDeadline(0), static_cast<float>(hoursOf(2, 0, 1)));
    auto* tilling = static_cast<cSoilworkTaokoshi*>(tanbo().getSoilwork(1));
    EXPECT_EQ(soil().Stones.size(), 10u);
    tilling->till(&mHeroine, Vx::Vec3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f, 1.0f);
    // Kept now because the tilling step is gone once its deadline passes; the evaluation must
    // store this same rate in the result.
    const float rate = tilling->getPlowRate();
    ASSERT_GT(rate, 0.0f);

    // Spring's second day closes tilling and seed selection; tilling is evaluated with what
    // was ploughed.
    runUntil(hoursOf(2, 0, 1, 0.5f));
    // The clock has just gone half an hour past deadline 0, which tilling and seed selection
    // share. Tilling leaves no successor, so the one live step comes from seed selection.
    EXPECT_EQ(liveTypes(), std::vector<uint8_t>{3}) << "seed selection's evaluation queued raising seedlings";
    EXPECT_FLOAT_EQ(result().mTaokoshi_PlowRate, rate);
    // None of the ten stones was removed, so the evaluation must count 0 here while the ploughing
    // still counts.
    EXPECT_EQ(result().mTaokoshi_StoneErase, 0);
    EXPECT_GT(soil().getIneGrow().Potential[cSpecTanboIne::QUALITY_TASTE], 0.0) << "the crop was boosted";
}

}  // namespace
}  // namespace yoha::test
