/*
 * Checks how flag, chapter and one-time-event tables become the event state, and how flags,
 * requests and messages behave afterwards. The fixture puts the tables in place, runs setup() and
 * keeps a pointer to the resulting event object. Tests either call that object directly or advance
 * the whole state with mSpec->update(), which begins days and makes posted messages readable.
 * Effects outside the object are read from the log and from the notifications recorded in mWorld.
 */
#include "state/cSpecEvent.h"

#include <gtest/gtest.h>

#include <vector>

#include "SpecTestSupport.h"
#include "state/cSpecDate.h"
#include "system/Hash.h"
#include "village/cSpecNpc.h"

namespace {

using yoha::test::contains;
using yoha::test::SpecFixture;

class cSpecEventTest : public SpecFixture {
protected:
    // The tables and mUnknownStage have to be in place before setup(), which reads them and writes
    // the warnings that the tests look for in the log.
    void SetUp() override {
        SpecFixture::SetUp();
        // The columns are name, type, default, target and scenario. Besides regular flags the rows
        // hold an unsupported type (u8), a name used twice, and numbers written in decimal, octal
        // and hexadecimal.
        resident("Param/Game/EventFlag.csv",
                 flagTable({"305_Kappa_TanboHelp,bool,0,1,305", "12a_X,s32,0,5,-", "X_12,f32,0.5,1.0,-",
                            "305,bool,0x1,0,0x130", "101_Do_Main_Cove_First,bool,0,1,-", "Broken,u8,0,1,-",
                            "12a_X,bool,0,1,-", "012_Octal,bool,0,1,-", "FreePlay,bool,0,1,-",
                            "201_Moku_Begin,bool,0,1,201"}));
        resident("Param/Game/ChapterInfo.csv",
                 "Name,Number,Stage,Area,Flag\rFirst,101,Cove,-,101_Do_Main_Cove_First\rSecond,0xC9,-,-,-\r");
        // Ids are listed per stage, separated by commas and decimal or hexadecimal, so "Home"
        // declares 1 and 16. "Nowhere" is made an unknown stage below, and the bare 5 is an array
        // element that is not an object.
        writeData("Param/Game/EventOnce.json", R"({"-":[{"Home":"1,0x10","Nowhere":"7","_e":"0"},5]})");
        mWorld.mUnknownStage = Vx::hashString("Nowhere");
        makeSpec().setup();
        mEvent = mSpec->getEvent();
    }
    // Borrowed from mSpec, so it is valid only while that object lives.
    cSpecEvent* mEvent = nullptr;
};

TEST_F(cSpecEventTest, TableBuildsFlagsAndGroups) {
    // Ten rows give eight flags: "Broken" has an unknown type and the second "12a_X" is refused as
    // a duplicate.
    EXPECT_EQ(mEvent->getFlagCount(), 8u);
    EXPECT_TRUE(contains(log(), "cSpecEvent::setup: Event Flag Type Unknown Broken"));
    EXPECT_TRUE(contains(log(), "cSpecEvent::setup: Event Flag defined twice 12a_X"));

    std::vector<std::pair<uint16_t, std::vector<std::string>>> groups;
    for (const cSpecEvent::FLAG_GROUP_T& group : mEvent->getFlagGroups()) {
        std::vector<std::string> names;
        for (const iEventFlag* flag : group.mFlags) names.push_back(flag->getName());
        groups.emplace_back(group.mNumber, names);
    }
    // The group number is read from the leading digits of the name, not from the scenario column:
    // "012" is octal and gives 10, "12a" stops at the letter and gives 12, and a name without
    // leading digits goes to 0xFFFF. Groups ascend by number, and flags inside a group keep the
    // table order.
    const std::vector<std::pair<uint16_t, std::vector<std::string>>> want = {
        {10, {"012_Octal"}},  // leading zero: octal
        {12, {"12a_X"}},
        {101, {"101_Do_Main_Cove_First"}},
        {201, {"201_Moku_Begin"}},
        {305, {"305_Kappa_TanboHelp", "305"}},
        {0xFFFF, {"X_12", "FreePlay"}},
    };
    EXPECT_EQ(groups, want);

    // The cast relies on the row declaring bool. A missing flag stays null through the cast, so
    // the assertion below catches it before the fields are read.
    const auto* digits = static_cast<const cEventFlag<bool>*>(mEvent->findEventFlagByName("305"));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->mValue, 1) << "0x1 reads as true";
    EXPECT_EQ(digits->mDefault, 1);
    EXPECT_EQ(digits->mTarget, 0);
    // The flag is in group 305 by its name but carries scenario 304 (0x130) from its last column;
    // the two numbers are independent.
    EXPECT_EQ(digits->getScenario(), 0x130);
    EXPECT_EQ(mEvent->findEventFlagByName("X_12")->getScenario(), cSpecEvent::kNoScenario);
    // The first row wins: the later bool row of the same name does not change the type.
    EXPECT_EQ(mEvent->findEventFlagByName("12a_X")->getType(), iEventFlag::TYPE_INT);
}

TEST_F(cSpecEventTest, FlagTypesBehave) {
    cEventFlag<bool> b("b", 1, false, true);
    cEventFlag<int> i("i", 1, 3, 7);
    cEventFlag<float> f("f", 1, 0.5f, 1.0f);
    struct Case {
        iEventFlag* mFlag;
        const char* mText;
        std::string mDisplay;
        std::string mValue;
        bool mbTarget;
        bool mbDefault;
    };
    // The rows run in order on the same three flags, so each starts from the value the previous
    // one left. A null text leaves the flag untouched and checks its initial state. "0abc" parses
    // as 0, and -12 against a target of 7 is neither reached nor default.
    const Case cases[] = {
        {&b, nullptr, "X", "0", false, true},
        {&b, "2", "O", "1", true, false},
        {&b, "0abc", "X", "0", false, true},
        {&i, "0x7", "7/7", "7", true, false},
        {&i, "-12", "-12/7", "-12", false, false},
        {&f, nullptr, "0.500000/1.000000", "0.500000", false, true},
        {&f, "1.000001", "1.000001/1.000000", "1.000001", true, false},
    };
    for (const Case& c : cases) {
        if (c.mText) c.mFlag->setFromText(c.mText);
        EXPECT_EQ(c.mFlag->getDisplayText(), c.mDisplay) << c.mFlag->getName();
        EXPECT_EQ(c.mFlag->getValueText(), c.mValue) << c.mFlag->getName();
        EXPECT_EQ(c.mFlag->isTargetReached(), c.mbTarget) << c.mFlag->getName() << " " << c.mDisplay;
        EXPECT_EQ(c.mFlag->isDefault(), c.mbDefault) << c.mFlag->getName() << " " << c.mDisplay;
    }
    f.reset();
    EXPECT_TRUE(f.isDefault());
    f.complete();
    EXPECT_TRUE(f.isTargetReached());
    EXPECT_EQ(iEventFlag::getTypeLetter(iEventFlag::TYPE_INT), 's');
}

TEST_F(cSpecEventTest, SettersNotifyAndRespectTheFixFlag) {
    // Unknown names read as false, 0 or 0.0 instead of failing.
    EXPECT_FALSE(mEvent->getFlagByName("Missing"));
    EXPECT_EQ(mEvent->getIntByName("Missing"), 0);
    EXPECT_EQ(mEvent->getFloatByName("Missing"), 0.0f);
    mEvent->setFlagByName("Missing", true);
    EXPECT_TRUE(mWorld.mFlagHooks.empty()) << "an unknown name notifies nothing";

    mEvent->setIntByName("12a_X", 4);
    mEvent->setFloatByName("X_12", 0.25f);
    mEvent->setFlag(Vx::hashString("FreePlay"), true);
    EXPECT_EQ(mEvent->getIntByName("12a_X"), 4);
    EXPECT_FLOAT_EQ(mEvent->getFloatByName("X_12"), 0.25f);
    EXPECT_TRUE(mEvent->getFlagByName("FreePlay"));
    // Setting by hash is recorded under the flag's name too, in call order.
    EXPECT_EQ(mWorld.mFlagHooks, (std::vector<std::string>{"12a_X", "X_12", "FreePlay"}));
    EXPECT_EQ(mWorld.mFlagHookHashes[0], Vx::hashString("12a_X"));

    // With this flag set, values are frozen but each setter still notifies: three hooks from above
    // plus these two make five.
    mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
    mEvent->setFlagByName("FreePlay", false);
    mEvent->setIntByName("12a_X", 9);
    EXPECT_TRUE(mEvent->getFlagByName("FreePlay"));
    EXPECT_EQ(mEvent->getIntByName("12a_X"), 4);
    EXPECT_EQ(mWorld.mFlagHooks.size(), 5u) << "still notified";
    mSpec->clearFlags(sSpec::FLAG_EVENT_FLAG_FIX);

    // A flag that a schedule watches recomputes the schedules.
    cSpecNpc* npc = mSpec->getNpc();
    const uint32_t before = npc->mScheduleUpdateCount;
    // The value changes here, yet the count stays, because the hash is not among the watched
    // variables until the insert below.
    mEvent->setFlagByName("101_Do_Main_Cove_First", true);
    EXPECT_EQ(npc->mScheduleUpdateCount, before);
    cSpecNpc::sWatchedVariables.insert(Vx::hashString("101_Do_Main_Cove_First"));
    mEvent->setFlagByName("101_Do_Main_Cove_First", false);
    EXPECT_EQ(npc->mScheduleUpdateCount, before + 1);
}

TEST_F(cSpecEventTest, RequestsCompleteAtTheNextNewDayOnly) {
    // Type 0 requests wait for the next new day, while the type 1 request must survive it. The
    // unknown name is logged and not stored, which leaves four of the five.
    mEvent->registEventFlagRequest("101_Do_Main_Cove_First", 0);
    mEvent->registEventFlagRequest("12a_X", 0);
    mEvent->registEventFlagRequest("X_12", 0);
    mEvent->registEventFlagRequest("201_Moku_Begin", 1);
    mEvent->registEventFlagRequest("Missing", 0);
    EXPECT_TRUE(contains(log(), "cSpecEvent::registEventFlagRequest: Var not found"));
    EXPECT_EQ(mEvent->getEventFlagRequests().size(), 4u);

    cSpecDate* date = mSpec->getDate();
    date->mFlags &= ~cSpecDate::FLAG_STOP;
    date->mDate.set(1, 0, 0, 8.0f);
    mSpec->update();  // the first update begins a day
    // Registered after the first day has begun, so it is the second day change that completes it.
    mEvent->registEventFlagRequest("FreePlay", 0);
    date->mDate.set(1, 0, 1, 8.0f);
    mSpec->update();
    ASSERT_TRUE(date->mFlags & cSpecDate::FLAG_NEW_DAY);
    // Every type-0 request was completed (the first update's day completed the first three).
    EXPECT_TRUE(mEvent->getFlagByName("101_Do_Main_Cove_First"));
    // Completing a request stores 1 in an integer flag, not its target, which is 5 for this one.
    EXPECT_EQ(mEvent->getIntByName("12a_X"), 1);
    EXPECT_FLOAT_EQ(mEvent->getFloatByName("X_12"), 0.5f) << "a float keeps its value";
    EXPECT_TRUE(mEvent->getFlagByName("FreePlay"));
    const std::vector<cSpecEvent::EVENTFLAG_REQUEST_T> left = mEvent->getEventFlagRequests();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].mType, 1);

    // Registered in the morning: not completed in later frames of the same day.
    mEvent->registEventFlagRequest("305", 0);
    // This flag defaults to 1, so it is cleared first to make a completion visible. Its target is
    // 0, yet the request turns it to true at the next day.
    mEvent->setFlagByName("305", false);
    date->mDate.set(1, 0, 1, 9.0f);
    mSpec->update();
    EXPECT_FALSE(mEvent->getFlagByName("305"));
    date->mDate.set(1, 0, 2, 9.0f);
    mSpec->update();
    EXPECT_TRUE(mEvent->getFlagByName("305"));
}

TEST_F(cSpecEventTest, EventMessagesLiveForOneFrame) {
    using Param = cEventMessageParam<unsigned int>;
    // Equal messages are folded while pending: the two defeats with value 7 become one with count
    // 2, and the arrival stays separate.
    mEvent->addEventMessage(Param(cEventMessage::KIND_DEFEAT, 7));
    mEvent->addEventMessage(Param(cEventMessage::KIND_DEFEAT, 7));
    mEvent->addEventMessage(Param(cEventMessage::KIND_ARRIVE, 7));
    EXPECT_EQ(mEvent->getPendingEventMessageCount(), 2u);
    EXPECT_TRUE(mEvent->getCurrentEventMessages().empty());
    mSpec->update();  // frame N+1: readable
    ASSERT_EQ(mEvent->getCurrentEventMessages().size(), 2u);
    EXPECT_EQ(mEvent->getCurrentEventMessages()[0]->mCount, 2);
    EXPECT_EQ(mEvent->getCurrentEventMessages()[1]->mKind, cEventMessage::KIND_ARRIVE);
    ASSERT_TRUE(mEvent->getCurrentEventMessages()[1]->hasParameter());
    // The posted message was a temporary, so the stored one has to be a copy that keeps its
    // derived type. The cast depends on knowing which type was posted.
    EXPECT_EQ(static_cast<const Param&>(*mEvent->getCurrentEventMessages()[1]).mValue, 7u) << "the clone keeps the value";
    EXPECT_EQ(mEvent->getPendingEventMessageCount(), 0u);
    mSpec->update();  // frame N+2: gone
    EXPECT_TRUE(mEvent->getCurrentEventMessages().empty());

    // All 300 posts are equal and fold into one message, whose count stops at 255 instead of
    // wrapping round.
    for (int i = 0; i < 300; ++i) mEvent->addEventMessage(cEventMessage(cEventMessage::KIND_SCRIPT));
    mSpec->update();
    EXPECT_EQ(mEvent->getCurrentEventMessages()[0]->mCount, 255) << "the count saturates";
}

// Two messages merge when kind, parameter type and value all agree; a message without parameter
// merges just with another plain one of its kind.
TEST_F(cSpecEventTest, EventMessagesMergeOnlyWhenEqual) {
    using Param = cEventMessageParam<unsigned int>;
    const Param defeat5(cEventMessage::KIND_DEFEAT, 5);
    const Param defeat6(cEventMessage::KIND_DEFEAT, 6);
    const Param arrive5(cEventMessage::KIND_ARRIVE, 5);
    const cEventMessage plainDefeat(cEventMessage::KIND_DEFEAT);
    const cEventMessageParam<float> floatDefeat(cEventMessage::KIND_DEFEAT, 5.0f);
    const struct {
        const char* mName;
        std::vector<const cEventMessage*> mPosts;
        std::vector<uint8_t> mCounts;  // of the pending messages in order
    } cases[] = {
        {"one species twice", {&defeat5, &defeat5}, {2}},
        {"two species", {&defeat5, &defeat6}, {1, 1}},
        {"value and plain of one kind", {&defeat5, &plainDefeat}, {1, 1}},
        {"plain and value of one kind", {&plainDefeat, &defeat5}, {1, 1}},
        {"same value, other kind", {&defeat5, &arrive5}, {1, 1}},
        {"same value, other type", {&defeat5, &floatDefeat}, {1, 1}},
        {"plain twice", {&plainDefeat, &plainDefeat, &defeat5}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        for (const cEventMessage* message : c.mPosts) mEvent->addEventMessage(*message);
        mSpec->update();
        const auto& messages = mEvent->getCurrentEventMessages();
        ASSERT_EQ(messages.size(), c.mCounts.size());
        for (size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(messages[i]->mCount, c.mCounts[i]);
        // A second update drops this case's messages, so the next case starts from an empty list.
        mSpec->update();
    }
}

TEST_F(cSpecEventTest, ChaptersAndOneTimeEvents) {
    ASSERT_EQ(mEvent->mChapters.size(), 2u);
    EXPECT_EQ(mEvent->mChapters[0].mNumber, 101);
    EXPECT_EQ(mEvent->mChapters[0].mStageHash, Vx::hashString("Cove"));
    EXPECT_EQ(mEvent->mChapters[0].mAreaHash, 0u);
    EXPECT_EQ(mEvent->mChapters[0].mFlagHash, Vx::hashString("101_Do_Main_Cove_First"));
    // 0xC9 in the table is 201.
    EXPECT_EQ(mEvent->mChapters[1].mNumber, 201);

    EXPECT_EQ(mEvent->getChapter(), 0);
    mEvent->setFlagByName("101_Do_Main_Cove_First", true);
    EXPECT_EQ(mEvent->getChapter(), 1);
    // No row of the chapter table names this flag, yet setting it moves the chapter from 1 to 2.
    mEvent->setFlagByName("201_Moku_Begin", true);
    EXPECT_EQ(mEvent->getChapter(), 2);

    EXPECT_EQ(mEvent->mOnces.size(), 2u);
    EXPECT_EQ(mEvent->mOnces.at(0x10).mStageHash, Vx::hashString("Home"));
    EXPECT_TRUE(contains(log(), "cSpecEvent::setup: Invalid Bg Name (Nowhere)"));
    EXPECT_TRUE(contains(log(), "holds a value that is not an object"));
    mEvent->setOnce(1, 1);
    // Id 7 was listed under the rejected stage, so it was never declared and the write is ignored.
    mEvent->setOnce(7, 1);
    EXPECT_EQ(mEvent->getOnce(1), 1);
    EXPECT_EQ(mEvent->getOnce(7), 0) << "only declared ids exist";
}

TEST_F(cSpecEventTest, DailyQuestAvailability) {
    cSpecDate* date = mSpec->getDate();
    date->mDate.set(1, 0, 1, 10.0f);
    // Puts the last start two hours back on the same day, which blocks another quest until the
    // check is switched off or the date moves on.
    mEvent->mDailyBegin = static_cast<float>(date->getGameHours()) - 2.0f;
    EXPECT_FALSE(mEvent->isDailyQuestAvailable()) << "one already ran today";
    mSpec->setFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    EXPECT_TRUE(mEvent->isDailyQuestAvailable());
    mSpec->clearFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    date->mDate.addDays(1);
    EXPECT_TRUE(mEvent->isDailyQuestAvailable());
}

TEST_F(cSpecEventTest, EnemyGeneratorBreaksExpireAfterAYear) {
    cSpecDate* date = mSpec->getDate();
    date->mDate.set(2, 0, 0, 12.0f);
    const float now = static_cast<float>(date->getGameHours());
    // The last field is the hour of the break. An age of exactly 288 hours already expires, while
    // 287 is kept.
    mEvent->mEnemyGeneratorBreaks = {{1, 1, 0, now - 288.0f}, {2, 2, 0, now - 287.0f}};
    mEvent->updateDayChange();
    ASSERT_EQ(mEvent->mEnemyGeneratorBreaks.size(), 1u);
    EXPECT_EQ(mEvent->mEnemyGeneratorBreaks[0].mStageHash, 2u);
}

}  // namespace
