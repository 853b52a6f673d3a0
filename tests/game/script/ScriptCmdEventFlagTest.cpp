// Command group 26 on a real game state: flags by name in their own types, lists and groups,
// flag requests, daily-quest times, the veranda deck, landmarks and travel messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScriptCmdStateSupport.h"
#include "game/file/GameTableSupport.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "quest/iRTTicket.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Builds a small flag table whose rows give name, type, starting value and target. The names that
// begin with 501 and 502 serve the group command, which goes by that number.
class EventFlagCommandTest : public StateScriptTest {
protected:
    void SetUp() override {
        StateScriptTest::SetUp();
        makeState({"Lamp,bool,0,1,-", "Count,s32,5,9,-", "Ratio,f32,0.5,1.0,-", "501_Gate,bool,0,1,-",
                   "501_Bell,bool,0,1,-", "502_Other,bool,0,1,-"});
        mEvent = mSpec->getEvent();
    }
    // T must be the type of the record's row, bool, int for s32 or float for f32, as the cast is
    // not checked. The name must exist too, because the result of the lookup is dereferenced.
    template <class T>
    const cEventFlag<T>& flag(const char* name) const {
        return *static_cast<const cEventFlag<T>*>(mEvent->findEventFlagByName(name));
    }
    cSpecEvent* mEvent = nullptr;
};

// Each getter leaves its answer in r6, so 4.1 copies it away before the next one overwrites it.
// 26.14 reads as an integer and 26.17 as a double, whatever the record's own type is.
TEST_F(EventFlagCommandTest, ValuesAreWrittenAndReadInTheRecordsOwnType) {
    tScriptCmd& s = run(R"(
    26.16 #7, "Lamp"         ; an integer into the bool record
    26.16 #-3, "Ratio"       ; into the float record
    26.19 #2.75, "Count"     ; a float into the integer record
    26.14 "Ratio"
    4.1 r10, r6
    26.17 "Count"
    4.1 r11, r6
    26.9 "Lamp"
    4.1 r12, r6
    4.1 r13, r3
    26.14 "Lamp"
    4.1 r14, r6
    26.17 "Missing"
    4.1 r15, r6
    26.14 "Missing"
    4.1 r16, r6
    0.0
)");
    // The 7 becomes true, stored as 1; a raw byte copy would have left 7.
    EXPECT_EQ(flag<bool>("Lamp").mValue, 1);
    EXPECT_EQ(flag<bool>("Lamp").mDefault, 0) << "a one-byte record takes one byte";
    EXPECT_EQ(flag<bool>("Lamp").mTarget, 1);
    EXPECT_EQ(flag<float>("Ratio").mValue, -3.0f);
    // 2.75 loses its fraction on the way into the integer record.
    EXPECT_EQ(flag<int>("Count").mValue, 2);
    EXPECT_EQ(static_cast<int64_t>(reg(s, 10)), -3);
    // The integer record is read back through the float getter, so 2 arrives as the double 2.0.
    EXPECT_EQ(freg(s, 11), 2.0);
    EXPECT_EQ(reg(s, 12), 1u);
    EXPECT_EQ(reg(s, 13), 1u);
    EXPECT_EQ(reg(s, 14), 1u);
    // A missing flag reads as 0 in both the float and the integer form.
    EXPECT_EQ(freg(s, 15), 0.0);
    EXPECT_EQ(reg(s, 16), 0u);
    EXPECT_EQ(mEvent->findEventFlagByName("Missing"), nullptr) << "a set creates no flag";

    // Through name texts: a kept text, and an address the script may not read (empty name).
    const uint64_t lamp = handle(scriptCmd_keepText("Lamp"));
    const uint64_t ratio = handle(scriptCmd_keepText("Ratio"));
    tScriptCmd& t = run(R"(
    26.10 r20
    4.1 r10, r6
    26.15 r21
    4.1 r11, r6
    26.18 r21
    4.1 r12, r6
    26.10 r22
    4.1 r13, r3
    0.0
)",
                        {{20, lamp}, {21, ratio}, {22, 0x1234}});
    EXPECT_EQ(reg(t, 10), 1u);
    EXPECT_EQ(static_cast<int64_t>(reg(t, 11)), -3);
    EXPECT_EQ(freg(t, 12), -3.0);
    // The unreadable address gives an empty name, no flag is found for it, and the answer is 0.
    EXPECT_EQ(reg(t, 13), 0u);
}

// The fixed state blocks the write but not the notification, so each of the three existing flags
// is still reported, in script order. Missing is not reported, because there is no flag to report.
TEST_F(EventFlagCommandTest, ReadOnlyStateKeepsValuesButStillNotifies) {
    mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
    // Starts from an empty record, so that the comparison below sees only what this script caused.
    mWorld.mFlagHooks.clear();
    run(" 26.11 #1, \"Lamp\"\n 26.16 #8, \"Count\"\n 26.19 #4.0, \"Ratio\"\n 26.11 #1, \"Missing\"\n 0.0\n");
    EXPECT_EQ(flag<bool>("Lamp").mValue, 0);
    EXPECT_EQ(flag<int>("Count").mValue, 5);
    EXPECT_EQ(flag<float>("Ratio").mValue, 0.5f);
    EXPECT_EQ(mWorld.mFlagHooks, (std::vector<std::string>{"Lamp", "Count", "Ratio"}));
}

// 26.12 splits its text at the commas, and 26.13 picks flags by the number in front of their
// names.
TEST_F(EventFlagCommandTest, ListsAndGroupsSetEveryNamedFlag) {
    mWorld.mFlagHooks.clear();
    run(" 26.12 #1, \"Lamp,,501_Gate,\"\n 0.0\n");
    EXPECT_EQ(flag<bool>("Lamp").mValue, 1);
    EXPECT_EQ(flag<bool>("501_Gate").mValue, 1);
    EXPECT_EQ(mWorld.mFlagHooks, (std::vector<std::string>{"Lamp", "501_Gate"})) << "empty pieces are skipped";

    // 501 matches 501_Gate and 501_Bell but not 502_Other; 777 matches nothing and is simply
    // passed over.
    run(" 26.13 #501, #1\n 26.13 #777, #1\n 0.0\n");
    EXPECT_EQ(flag<bool>("501_Bell").mValue, 1);
    EXPECT_EQ(flag<bool>("502_Other").mValue, 0);
    run(" 26.13 #501, #0\n 0.0\n");
    EXPECT_EQ(flag<bool>("501_Gate").mValue, 0);
    EXPECT_EQ(flag<bool>("501_Bell").mValue, 0);
}

// The request keeps the name's hash and the low byte of the number, 0x102 giving 2. An unknown
// name is logged and adds no entry, so exactly one request is left.
TEST_F(EventFlagCommandTest, FlagRequestsNeedAnExistingFlag) {
    run(" 26.3 #0x102, \"Lamp\"\n 26.3 #1, \"Missing\"\n 0.0\n");
    const std::vector<cSpecEvent::EVENTFLAG_REQUEST_T> want = {{Vx::hashString("Lamp"), 2}};
    EXPECT_EQ(mEvent->getEventFlagRequests(), want);
    EXPECT_TRUE(contains(log(), "cSpecEvent::registEventFlagRequest: Var not found"));
}

// 26.5 tells whether the last completion lies within the given number of hours, and 26.6 whether
// the quest is still open today. At hour 30 with a stored time of 0, the 24 hours have passed.
TEST_F(EventFlagCommandTest, DailyQuestTimes) {
    setDate(0, 0, 1, 6.0f);  // game hour 30
    tScriptCmd& s = run(R"(
    26.5 #24.0
    4.1 r10, r3
    26.6
    4.1 r11, r3
    26.4 #2            ; bit 0 clear: nothing stored
    26.5 #24.0
    4.1 r12, r3
    26.4 #5            ; the complete time
    26.5 #24.0
    4.1 r13, r3
    26.6
    4.1 r14, r3
    0.0
)");
    EXPECT_EQ(reg(s, 10), 0u) << "30 hours since 0";
    EXPECT_EQ(reg(s, 11), 1u);
    EXPECT_EQ(reg(s, 12), 0u);
    EXPECT_EQ(mEvent->mDailyBegin, 0.0f);
    EXPECT_EQ(mEvent->mDailyComplete, 30.0f);
    // 26.4 #5 has stored hour 30 as the complete time, so no time has passed since and the 24 hour
    // limit holds. The begin time stays 0.
    EXPECT_EQ(reg(s, 13), 1u);
    EXPECT_EQ(reg(s, 14), 0u) << "done today";

    // With this flag both questions are answered with 1 whatever the times are; a limit of -1
    // hours could not hold by the clock.
    mSpec->setFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    setDate(1, 0, 0, 0.0f);
    tScriptCmd& t = run(" 26.5 #-1.0\n 4.1 r10, r3\n 26.6\n 4.1 r11, r3\n 0.0\n");
    EXPECT_EQ(reg(t, 10), 1u);
    EXPECT_EQ(reg(t, 11), 1u);
}

// Five draws from a deck of five must give each number once. The order is random, so the results
// are sorted before they are compared.
TEST_F(EventFlagCommandTest, TheDeckIsDealtOnceForItsSize) {
    tScriptCmd& s = run(R"(
    26.7 #5
    26.8
    4.1 r10, r6
    26.8
    4.1 r11, r6
    26.8
    4.1 r12, r6
    26.8
    4.1 r13, r6
    26.8
    4.1 r14, r6
    0.0
)");
    std::vector<uint64_t> dealt;
    for (uint32_t r = 10; r <= 14; ++r) dealt.push_back(reg(s, r));
    std::sort(dealt.begin(), dealt.end());
    EXPECT_EQ(dealt, (std::vector<uint64_t>{0, 1, 2, 3, 4}));

    // The five draws above used up the deck, so these two begin again at its front and leave the
    // cursor at 2.
    run(" 26.8\n 26.8\n 0.0\n");
    // The table is copied, because getTable points into the deck itself and would show any change
    // on both sides of the comparison.
    const std::vector<uint8_t> before(mEvent->mEngawaDemoDeck.getTable(), mEvent->mEngawaDemoDeck.getTable() + 5);
    run(" 26.7 #5\n 0.0\n");
    EXPECT_EQ(mEvent->mEngawaDemoDeck.getCursor(), 2) << "the present count keeps the deal";
    EXPECT_EQ(std::vector<uint8_t>(mEvent->mEngawaDemoDeck.getTable(), mEvent->mEngawaDemoDeck.getTable() + 5),
              before);
    // Another size does deal anew: the deck has 7 entries and the cursor is back at 0.
    run(" 26.7 #7\n 0.0\n");
    EXPECT_EQ(mEvent->mEngawaDemoDeck.getSize(), 7);
    EXPECT_EQ(mEvent->mEngawaDemoDeck.getCursor(), 0);
}

// Landmark states are kept by name hash. Reading an unknown name gives 0xFF, and writing one adds
// no entry, so the map stays at the two made here.
TEST_F(EventFlagCommandTest, LandmarksOnceRecordsAndArrivals) {
    const uint32_t cove = Vx::hashString("Cove");
    const uint32_t home = Vx::hashString("Home");
    mEvent->mWMLandmarks = {{cove, 0}, {home, 2}};
    tScriptCmd& s = run(R"(
    26.24 "Nowhere"
    4.1 r10, r6
    26.25 #0x301, "Cove"
    26.25 #1, "Nowhere"     ; creates nothing
    26.24 "Cove"
    4.1 r11, r6
    26.28 #7                ; no landmark in that state
    4.1 r12, r6
    4.1 r13, r3
    0.0
)");
    EXPECT_EQ(reg(s, 10), 0xFFu);
    // 0x301 was stored as its low byte, 1.
    EXPECT_EQ(reg(s, 11), 1u);
    EXPECT_EQ(mEvent->mWMLandmarks.size(), 2u);
    EXPECT_EQ(reg(s, 12), 0u);
    EXPECT_EQ(reg(s, 13), 0u);
    // State 7 matches no landmark, so the landmark table was not even consulted and no warning
    // appears.
    EXPECT_FALSE(contains(log(), "findWMLandmark"));

    // Without the landmark table every match is skipped with its warning.
    run(" 26.26 r20, #3\n 26.28 #3\n 4.1 r10, r6\n 0.0\n", {{20, home}});
    // 26.26 takes the hash from a register instead of a name in the script. Home is now in state 3
    // and matches 26.28, but without its table row it cannot be returned.
    EXPECT_EQ(mEvent->mWMLandmarks[home], 3);
    EXPECT_EQ(reg(*mScripts.back(), 10), 0u);
    EXPECT_TRUE(contains(log(), "cSpecEvent::findWMLandmark: Landmark resource not found " + std::to_string(home)));
    // 26.27 puts every landmark into one state, again by the low byte: 0x104 gives 4.
    run(" 26.27 #0x104\n 0.0\n");
    EXPECT_EQ(mEvent->mWMLandmarks[home], 4);
    EXPECT_EQ(mEvent->mWMLandmarks[cove], 4);

    // One-shot records by a name hash the script points at; another address reads hash 0.
    static uint32_t hashCell = Vx::hashString("Festival");
    // The cell has to be registered before the script may read through its address; it is
    // withdrawn as soon as the script has run.
    Vx::tScript::registerObject(&hashCell, sizeof(hashCell));
    // Both records must exist beforehand: the once record answers 0 until 26.21 writes it, and the
    // arrival starts at 0 until 26.23 sets it to 1.
    mEvent->mOnces[hashCell] = {};
    mEvent->mArrives[Vx::hashString("Cove_01")] = 0;
    tScriptCmd& t = run(R"(
    26.20 r20
    4.1 r10, r6
    26.21 r20, #2
    26.20 r20
    4.1 r11, r6
    4.1 r12, r3
    26.20 r21
    4.1 r13, r6
    26.23 #1, "Cove_01"
    26.22 "Cove_01"
    4.1 r14, r6
    26.22 "Cove_02"
    4.1 r15, r3
    0.0
)",
                        {{20, handle(&hashCell)}, {21, 0x10}});
    Vx::tScript::unregisterObject(&hashCell);
    EXPECT_EQ(reg(t, 10), 0u);
    EXPECT_EQ(reg(t, 11), 1u);
    EXPECT_EQ(reg(t, 12), 1u);
    EXPECT_EQ(reg(t, 13), 0u);
    EXPECT_EQ(reg(t, 14), 1u);
    // Cove_02 has no arrival record, which reads like a place not yet reached.
    EXPECT_EQ(reg(t, 15), 0u);
}

TEST_F(EventFlagCommandTest, MessagesForTicketsAndActions) {
    std::vector<int> actions;
    // The kind is tested first, because only action messages may be cast to the action type; 26.2
    // and others also pass through this hook.
    mEvent->mDispatchHook = [&](const iRTTicketMessage& message) {
        if (message.getKind() == iRTTicketMessage::KIND_ACTION)
            actions.push_back(static_cast<const cRTTicketAction::cMessage&>(message).mType);
    };
    tScriptCmd& s = run(R"(
    26.2
    26.32 #9, "Parry"
    26.32 #0, "SupponUpside"
    26.32 #0, "Dance"
    26.32 #0, "ShotReflect"
    26.31 "NoTravel"
    4.1 r10, r6
    26.1
    4.1 r11, r6
    4.1 r12, #7           ; runs: each string was stepped over
    0.0
)",
                        {{10, 99}, {11, 99}});
    // Parry gives 0, SupponUpside 3 and ShotReflect 1. Dance is no known action, so it sends
    // nothing and leaves no gap.
    EXPECT_EQ(actions, (std::vector<int>{0, 3, 1}));
    EXPECT_EQ(mEvent->getPendingEventMessageCount(), 1u);
    // r10 and r11 started at 99, so the zeros were written by the script.
    EXPECT_EQ(reg(s, 10), 0u);
    EXPECT_EQ(reg(s, 11), 0u);
    EXPECT_EQ(reg(s, 12), 7u);
}

// Command 30 completes the open "Mastery" tickets of the running stage's travel, not its other
// reach tickets, and nothing off a stage.
TEST_F(EventFlagCommandTest, TheMasteryCommandCompletesTheStagesMasteryTickets) {
    const std::vector<std::string> header = {"Bg",     "Kind",   "Sub",    "Target", "Point",
                                             "Reveal", "Cond",   "TextJp", "TextEn", "TextCT",
                                             "TextCS", "TextKr", "TextEs"};
    // The three rows carry the points 1, 2 and 4, so the sum tells which of them were completed.
    // The 2 expected at the end is that of Quarry's Mastery row alone.
    const auto table =
        buildTable<cResourceCsvTravel>(csvTable(header, {{"Quarry", "Reach", "Through", "-", "1", "0", "-"},
                                                         {"Quarry", "Reach", "Mastery", "-", "2", "0", "-"},
                                                         {"Cove", "Reach", "Mastery", "-", "4", "0", "-"}}),
                                       "Param/Game/Travel/Quarry.csvtr");
    mEvent->mTravels.push_back(std::make_unique<cTravel>(*table));
    const cTravel& travel = *mEvent->mTravels.back();
    mWorld.mStageNameHash = Vx::hashString("Quarry");
    // The stage name already fits here, so it is the missing stage alone that stops the first run.
    mWorld.mbStage = false;
    run("    26.30\n    0.0\n");
    EXPECT_EQ(travel.countProgress().mReached, 0) << "no stage";
    mWorld.mbStage = true;
    run("    26.30\n    0.0\n");
    EXPECT_EQ(travel.countProgress().mReached, 2);
    // The travel was built from a table local to this test, so it is dropped before that table
    // goes out of scope.
    mEvent->mTravels.clear();
}

}  // namespace
}  // namespace yoha::test
