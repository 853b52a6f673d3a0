// Command group 21 on quests started from the fixture's quest table: finding and starting
// quests, values and their change notices, item requirements, copying values between quests,
// the quest-info display's groups and notices, and handles that outlived what they named.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdOneShot.h"
#include "game/quest/QuestTestSupport.h"
#include "quest/cQuestRequire.h"
#include "quest/cQuestValue.h"

namespace yoha::test {
namespace {

// Runs single group-21 instructions against live quests and checks both the registers they leave
// and the objects they change. A test starts quests through the fixture, passes their addresses as
// handles in r11 and r12 through cmd(), then reads r6 for the result and r3 for the outcome.
// Display notices gather in the quest info until queuedKinds() or takeEvents() drains them, so a
// test drains the notices of its setup before it checks those of a command. Requests such as a
// stage advance take effect when mEvent->update() runs.
class QuestScriptTest : public QuestFixture, public OneInstruction {
protected:
    void SetUp() override {
        QuestFixture::SetUp();
        mWorld.mbGameProcess = true;
    }
    void TearDown() override {
        // The scripts go first, while the quests and the world they ran against still exist; the
        // base TearDown comes after.
        mScripts.clear();
        QuestFixture::TearDown();
    }
    // Adds a row for Q_Count to the fixture's quest table, so that the counting test at the end
    // can start it by key.
    std::vector<std::vector<std::string>> mainRows() const override {
        std::vector<std::vector<std::string>> rows = QuestFixture::mainRows();
        rows.push_back({"Q_Count", "J-Count", "Count"});
        return rows;
    }
    // Draining is part of the result: a second call with nothing new in between gives an empty
    // list, which the tests use to show that a command announced nothing.
    std::vector<uint8_t> queuedKinds() {
        std::vector<uint8_t> kinds;
        for (const QUEST_INFO_EVENT_T& event : takeEvents()) kinds.push_back(event.mKind);
        return kinds;
    }
    // One group-21 instruction with r11 and r12 set.
    tScriptCmd& cmd(const std::string& line, uint64_t r11 = 0, uint64_t r12 = 0) {
        // Both registers are set on every call, to 0 when left out, so a line that names r11
        // without an argument passes a null handle.
        return run(21, line, {{11, r11}, {12, r12}});
    }
    cQuestInfo& info() { return mEvent->getQuestInfo(); }
};

using Kinds = std::vector<uint8_t>;

TEST_F(QuestScriptTest, FindsQuestsByKeyAndStartsAQuestOnceWithAStartNotice) {
    EXPECT_EQ(reg(cmd("21.0 \"Q_Cove\""), 6), 0u) << "not started yet";
    EXPECT_TRUE(atEnd());

    // 21.1 takes the script path while 21.0 takes the bare key, yet both lead to the same quest
    // object. On success 21.1 leaves the handle in r3 as well as in r6.
    tScriptCmd& started = cmd("21.1 \"Script/quest/Main/Q_Cove.vxs\"");
    ASSERT_EQ(mEvent->getQuests().size(), 1u);
    cQuest* cove = mEvent->getQuests().front().get();
    EXPECT_EQ(reg(started, 6), handle(cove));
    EXPECT_EQ(reg(started, 3), handle(cove));
    EXPECT_EQ(info().getQuest(), cove) << "a started quest is shown";
    EXPECT_EQ(queuedKinds(), (Kinds{cQuestInfo::KIND_SHOWN, cQuestInfo::KIND_START}));

    EXPECT_EQ(reg(cmd("21.1 \"Script/quest/Main/Q_Cove.vxs\""), 6), handle(cove));
    EXPECT_EQ(mEvent->getQuests().size(), 1u) << "the running quest is given back";
    EXPECT_TRUE(queuedKinds().empty()) << "and nothing is announced again";
    EXPECT_EQ(reg(cmd("21.0 \"Q_Cove\""), 6), handle(cove));

    // A path that matches no quest of the table clears both registers, so a script can test either
    // one.
    tScriptCmd& missing = cmd("21.1 \"Script/quest/Main/Q_None.vxs\"");
    EXPECT_EQ(reg(missing, 6), 0u);
    EXPECT_EQ(reg(missing, 3), 0u);
}

TEST_F(QuestScriptTest, StateBytesAndTheFlagByte) {
    cQuest* quest = start("Q_Cove");
    const uint64_t q = handle(quest);
    cmd("21.2 r11", q);
    cmd("21.6 r11", q);
    cmd("21.4 r11, #0x107", q);
    EXPECT_EQ(quest->mCompleteRequested, 1);
    EXPECT_EQ(quest->mAdvanceRequested, 1);
    EXPECT_EQ(quest->mRequestedStage, 7) << "the low byte";
    // Written straight into the quest, because nothing here runs the update that would act on the
    // requests above; the two reads below must then give the current stage and sub-stage, not the
    // requested 7.
    quest->mStage = 3;
    quest->mSubStage = 2;
    EXPECT_EQ(reg(cmd("21.3 r11", q), 6), 3u);
    EXPECT_EQ(reg(cmd("21.5 r11", q), 6), 2u);

    // 0x0A sets bits 1 and 3. The test of 0x08 finds bit 3, clearing 0x08 removes just that bit,
    // and 0x02 is what remains in mFinished.
    cmd("21.23 r11, #0x0A", q);
    EXPECT_EQ(reg(cmd("21.22 r11, #0x08", q), 3), 1u);
    cmd("21.24 r11, #0x08", q);
    EXPECT_EQ(reg(cmd("21.22 r11, #0x08", q), 3), 0u);
    EXPECT_EQ(quest->mFinished, 0x02);
}

// Each kind of value, appended in order and found by index and by name.
TEST_F(QuestScriptTest, ValuesOfEveryKind) {
    cQuest* quest = start("Q_Cove");
    const uint64_t q = handle(quest);
    // The current value comes before the quota. A bool takes 5 as true, so mCurrent reads back as
    // 1 below.
    cmd("21.10 r11, #5, #0, \"Bool\"", q);
    cmd("21.11 r11, #-3, #9, \"Int\"", q);
    cmd("21.12 r11, #1.5, #4.0, \"Float\"", q);
    cmd("21.13 r11, \"Flag\", \"Lamp\"", q);
    cmd("21.14 r11, #5, \"Var\", \"Count\"", q);
    // The number means different things in the next two commands: in 21.15 the low byte of 0x103
    // is the kind, 3, with a quota of 1, while in 21.16 the low byte of 0x102 is the quota, 2,
    // with kind 0.
    cmd("21.15 r11, #0x103, \"Kind\"", q);
    cmd("21.16 r11, #0x102, \"Tag\", \"Cove\"", q);
    cmd("21.17 r11, \"Place\", \"Gate\"", q);
    tScriptCmd& last = cmd("21.18 r11, #7, #8, \"Meal\"", q);
    ASSERT_EQ(quest->mValues.size(), 9u);
    EXPECT_TRUE(atEnd()) << "past the operands and the name";
    EXPECT_EQ(reg(last, 6), handle(quest->mValues[8].get()));

    auto* flag = dynamic_cast<cQuestValue<bool>*>(quest->mValues[0].get());
    auto* number = dynamic_cast<cQuestValue<int>*>(quest->mValues[1].get());
    auto* real = dynamic_cast<cQuestValue<float>*>(quest->mValues[2].get());
    auto* eventFlag = dynamic_cast<cQuestValueEventFlag*>(quest->mValues[3].get());
    auto* eventInt = dynamic_cast<cQuestValueEventInt*>(quest->mValues[4].get());
    // Stops the test if a cast failed, since the checks below go through all five pointers.
    ASSERT_TRUE(flag && number && real && eventFlag && eventInt);
    EXPECT_EQ(flag->mCurrent, 1);
    EXPECT_EQ(flag->mQuota, 0);
    EXPECT_EQ(number->mCurrent, -3);
    EXPECT_EQ(number->mQuota, 9);
    EXPECT_EQ(real->mCurrent, 1.5f);
    EXPECT_EQ(real->mQuota, 4.0f);
    EXPECT_EQ(eventFlag->mFlagHash, Vx::hashString("Lamp"));
    EXPECT_EQ(eventInt->mFlagHash, Vx::hashString("Count"));
    EXPECT_EQ(eventInt->mQuota, 5);
    // What one event-receive value should hold. Names given to a command arrive as hashes in p1,
    // plain numbers arrive unchanged in p1 and p2.
    struct RECEIVE_T {
        uint8_t kind;
        uint32_t p1;
        uint32_t p2;
        uint8_t quota;
    };
    const RECEIVE_T receives[] = {{3, 0, 0, 1}, {0, Vx::hashString("Cove"), 0, 2}, {1, Vx::hashString("Gate"), 0, 1},
                                  {2, 7, 8, 1}};
    // The receive values follow the five checked above, so entry i of the table belongs to
    // mValues[5 + i].
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* receive = dynamic_cast<cQuestValueEventReceive*>(quest->mValues[5 + i].get());
        ASSERT_NE(receive, nullptr);
        EXPECT_EQ(receive->mKind, receives[i].kind);
        EXPECT_EQ(receive->mParameter1, receives[i].p1);
        EXPECT_EQ(receive->mParameter2, receives[i].p2);
        EXPECT_EQ(receive->mQuota, receives[i].quota);
        EXPECT_EQ(receive->mCount, 0);
    }

    EXPECT_EQ(reg(cmd("21.7 r11", q), 6), 9u);
    EXPECT_EQ(reg(cmd("21.8 r11, #1", q), 6), handle(number));
    // Nine values have the indexes 0 to 8, so 9 is the first one outside. It and -1 give 0 instead
    // of a handle.
    tScriptCmd& outside = cmd("21.8 r11, #9", q);
    EXPECT_EQ(reg(outside, 6), 0u);
    EXPECT_EQ(reg(outside, 3), 0u);
    EXPECT_EQ(reg(cmd("21.8 r11, #-1", q), 6), 0u);
    EXPECT_EQ(reg(cmd("21.9 r11, \"Float\"", q), 6), handle(real));
    EXPECT_EQ(reg(cmd("21.9 r11, \"None\"", q), 6), 0u);
    // The way back from a value to its owner: the handle of the float value leads to the quest it
    // was added to.
    EXPECT_EQ(reg(cmd("21.36 r11", handle(real)), 6), q);
    EXPECT_EQ(reg(cmd("21.37 r11", handle(eventInt)), 6), 2u);
}

// Stores tell the display only on a change, and only for the shown quest.
TEST_F(QuestScriptTest, StoresNotifyTheShownQuestOnlyOnAChange) {
    cQuest* quest = start("Q_Cove");
    cmd("21.11 r11, #0, #2, \"Count\"", handle(quest));
    cmd("21.12 r11, #0.0, #1.0, \"Ratio\"", handle(quest));
    cmd("21.10 r11, #0, #1, \"Seen\"", handle(quest));
    const uint64_t count = handle(quest->mValues[0].get());
    const uint64_t ratio = handle(quest->mValues[1].get());
    const uint64_t seen = handle(quest->mValues[2].get());
    takeEvents();

    // Float operands travel in a register as the bits of a double, though the value itself stores
    // a float.
    const uint64_t nan = std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN());
    struct CASE {
        const char* line;
        uint64_t value;
        uint64_t operand;
        Kinds kinds;
    };
    // The rows build on each other. The count goes 0, 1, 1, 2 under set (29) and add (30), then 31
    // multiplies: 2 * 1 changes nothing and 2 * 3 gives 6, past the quota of 2. Kind 2 is a change
    // and kind 3 a reached quota. NaN differs even from itself, so storing it twice announces a
    // change twice, but it does not reach the quota of 1.0. Reordering rows changes the expected
    // notices.
    const CASE cases[] = {
        {"21.29 r11, r12", count, 0, {}},
        {"21.29 r11, r12", count, 1, {2}},
        {"21.30 r11, r12", count, 0, {}},
        {"21.30 r11, r12", count, 1, {2, 3}},
        {"21.31 r11, r12", count, 1, {}},
        {"21.31 r11, r12", count, 3, {2, 3}},
        {"21.33 r11, r12", ratio, std::bit_cast<uint64_t>(0.0), {}},
        {"21.33 r11, r12", ratio, nan, {2}},
        {"21.33 r11, r12", ratio, nan, {2}},
        {"21.33 r11, r12", ratio, std::bit_cast<uint64_t>(0.5), {2}},
        {"21.34 r11, r12", ratio, std::bit_cast<uint64_t>(0.5), {2, 3}},
        {"21.35 r11, r12", ratio, std::bit_cast<uint64_t>(1.0), {}},
        {"21.27 r11, r12", seen, 0, {}},
        {"21.27 r11, r12", seen, 9, {2, 3}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.operand));
        cmd(c.line, c.value, c.operand);
        EXPECT_EQ(queuedKinds(), c.kinds);
    }
    // The end state of the table: 6 from the multiplication, and r3 set by 21.25 because 6 is past
    // the quota of 2.
    EXPECT_EQ(reg(cmd("21.28 r11", count), 6), 6u);
    EXPECT_EQ(reg(cmd("21.25 r11", count), 3), 1u);
    EXPECT_EQ(std::bit_cast<double>(reg(cmd("21.32 r11", ratio), 6)), 1.0);
    EXPECT_EQ(reg(cmd("21.26 r11", seen), 6), 1u);

    // Another quest's values change without a notice.
    cQuest* rice = start("Q_Rice", false);
    // Q_Rice was started with false, which leaves Q_Cove on display, so the store of 5 below
    // passes the quota of 2 in silence.
    cmd("21.11 r11, #0, #2, \"Count\"", handle(rice));
    takeEvents();
    cmd("21.29 r11, #5", handle(rice->mValues[0].get()));
    EXPECT_TRUE(queuedKinds().empty());
}

TEST_F(QuestScriptTest, ItemRequirements) {
    cQuest* quest = start("Q_Cove");
    const uint64_t q = handle(quest);
    // The list id is the low byte: 0x103 and 3 name the same list, so the second command finds it
    // and adds none.
    const uint64_t list = reg(cmd("21.38 r11, #0x103", q), 6);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(reg(cmd("21.38 r11, #3", q), 6), list) << "one list per id";
    EXPECT_EQ(quest->mRequires.size(), 1u);
    EXPECT_EQ(reg(cmd("21.39 r11", list), 3), 1u) << "a list without items is met";

    mark();
    // An unknown item adds nothing to the list and writes a log line with the category and name it
    // looked for. mark() is called first so that the log check sees this command's output alone.
    tScriptCmd& unknown = cmd("21.41 r11, #0, #2, \"Nothing\"", list);
    EXPECT_EQ(reg(unknown, 6), 0u);
    EXPECT_EQ(reg(unknown, 3), 0u);
    EXPECT_TRUE(atEnd());
    EXPECT_TRUE(contains(logSinceMark(), "questRequire_addDataItem: Database not found (0, Nothing)")) << logSinceMark();

    // The count keeps its low 16 bits, so 0x10003 asks for 3 wood.
    const uint64_t wood = reg(cmd("21.41 r11, #0, #0x10003, \"Wood\"", list), 6);
    const uint64_t fish = reg(cmd("21.41 r11, #1, #4, \"Fish\"", list), 6);
    ASSERT_EQ(quest->mRequires[0]->mDatas.size(), 2u);
    auto* woodItem = dynamic_cast<cQuestRequireDataItem*>(quest->mRequires[0]->mDatas[0].get());
    ASSERT_NE(woodItem, nullptr);
    EXPECT_EQ(handle(woodItem), wood);
    // The name comes from the item's own database entry, not from the key "Wood" that the script
    // passed.
    EXPECT_EQ(woodItem->getName(), "Item Wood");
    EXPECT_EQ(woodItem->getNameHash(), Vx::hashString("Item Wood"));
    EXPECT_EQ(woodItem->mCount, 3) << "16 bits of the count";
    cmd("21.42 r11, #1, #0, \"Stone\"", wood);
    EXPECT_EQ(woodItem->mpItems[1], mStone) << "the alternative";
    cmd("21.42 r11, #2, #0, \"Stone\"", wood);
    EXPECT_EQ(woodItem->mpItems[0], mWood) << "no third slot";

    // Two wood and two stone: neither alone reaches three.
    carry(mWood, 2);
    // The fish are already enough, 2 carried and 3 stored against the 4 needed, so the wood entry
    // alone decides the result. It fails at 2 wood and 2 stone and passes once the stone reaches
    // 3, because the two are not added together for the test.
    carry(mStone, 2);
    store(mFish, 3);
    carry(mFish, 2);
    EXPECT_EQ(reg(cmd("21.39 r11", list), 3), 0u);
    carry(mStone, 1);
    EXPECT_EQ(reg(cmd("21.39 r11", list), 3), 1u);

    // Handing in: the item first, then the alternative; food from the granary after the bag.
    cmd("21.40 r11", list);
    // Handing in does combine the two: 3 are due, both wood go first and then 1 of the 3 stone,
    // which leaves 2.
    EXPECT_EQ(mDb->getItemCount(mWood), 0u);
    EXPECT_EQ(mDb->getItemCount(mStone), 2u);
    EXPECT_EQ(mDb->getItemCount(mFish), 1u) << "two from the bag and two of the three in the granary";
    EXPECT_NE(fish, 0u);
}

TEST_F(QuestScriptTest, CopyAndBindValuesBetweenQuests) {
    cQuest* cove = start("Q_Cove");
    cQuest* rice = start("Q_Rice", false);
    cmd("21.11 r11, #4, #9, \"Count\"", handle(cove));
    cmd("21.13 r11, \"Lamp\", \"Lamp\"", handle(cove));
    cmd("21.10 r11, #0, #1, \"Old\"", handle(rice));

    // The target is in r11 and the source in r12. The target gets new value objects that name it
    // as their quest, so pointers into its old list are dead afterwards.
    cmd("21.19 r11, r12", handle(rice), handle(cove));
    ASSERT_EQ(rice->mValues.size(), 2u) << "the old values went";
    auto* count = dynamic_cast<cQuestValue<int>*>(rice->mValues[0].get());
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->mCurrent, 4);
    EXPECT_EQ(count->mQuota, 9);
    EXPECT_EQ(&count->getQuest(), rice);
    EXPECT_NE(dynamic_cast<cQuestValueEventFlag*>(rice->mValues[1].get()), nullptr);

    // Copying a quest onto itself keeps one copy of each value.
    cmd("21.19 r11, r11", handle(cove));
    // Source and target share one list here. Emptying the target before reading the source would
    // leave nothing, and appending without emptying would leave four.
    EXPECT_EQ(cove->mValues.size(), 2u);

    // Binding: the target's value of the same kind and name takes the source's state; a shown
    // target hears of the change.
    dynamic_cast<cQuestValue<int>*>(cove->mValues[0].get())->mCurrent = 9;
    // Stores are announced for the shown quest, and Q_Rice was started without being shown. The
    // drain below removes what the switch itself queued.
    info().setQuest(rice);
    takeEvents();
    // Unlike 21.19 this writes into the values the target already has, so the count pointer from
    // above stays good. The count goes from 4 to 9, equal to its quota, hence a change and a
    // completion.
    cmd("21.20 r11, r12", handle(rice), handle(cove));
    EXPECT_EQ(count->mCurrent, 9);
    EXPECT_EQ(queuedKinds(), (Kinds{2, 3}));
    cmd("21.20 r11, r12", handle(rice), handle(cove));
    EXPECT_TRUE(queuedKinds().empty()) << "nothing changed";
}

TEST_F(QuestScriptTest, DisplayGroupsAndShownQuest) {
    cQuest* cove = start("Q_Cove");
    cQuest* rice = start("Q_Rice");
    EXPECT_EQ(reg(cmd("21.43"), 6), handle(rice));
    // 21.44 works as a toggle: naming the quest that is already shown clears the display, and
    // 21.45 then brings that quest back.
    cmd("21.44 r11", handle(rice));
    EXPECT_EQ(info().getQuest(), nullptr) << "the shown quest again shows none";
    cmd("21.45");
    EXPECT_EQ(info().getQuest(), rice) << "the previous one again";
    cmd("21.44 r11", handle(cove));
    EXPECT_EQ(info().getQuest(), cove);
    // A null handle clears the display on purpose; a stale handle, tested further down, leaves it
    // alone.
    cmd("21.44 r11", 0);
    EXPECT_EQ(info().getQuest(), nullptr);
    tScriptCmd& none = cmd("21.43");
    EXPECT_EQ(reg(none, 6), 0u);
    EXPECT_EQ(reg(none, 3), 0u);

    // Both operands end up as a flag: 2 is stored as 1.
    cmd("21.46 #2");
    cmd("21.55 #1");
    EXPECT_EQ(info().mHidden, 1);
    EXPECT_EQ(info().mKeepSelection, 1);

    tScriptCmd& title = cmd("21.51");
    // With no title group the id is -1 rather than 0, and r3 tells the script that there is none.
    EXPECT_EQ(static_cast<int64_t>(reg(title, 6)), -1);
    EXPECT_EQ(reg(title, 3), 0u);
    info().mTitleGroup = 40;
    info().mLineGroups = {41, 42};
    EXPECT_EQ(reg(cmd("21.51"), 6), 40u);
    struct CASE {
        int64_t i;
        int64_t id;
    };
    // The two line groups have the indexes 0 and 1. Both 2 and -1 are outside and give -1 with r3
    // at 0.
    for (const CASE& c : {CASE{0, 41}, CASE{1, 42}, CASE{2, -1}, CASE{-1, -1}}) {
        tScriptCmd& line = cmd("21.52 r11", static_cast<uint64_t>(c.i));
        EXPECT_EQ(static_cast<int64_t>(reg(line, 6)), c.id) << c.i;
        EXPECT_EQ(reg(line, 3), c.id != -1 ? 1u : 0u) << c.i;
    }
}

TEST_F(QuestScriptTest, QueuedNotices) {
    cQuest* cove = start("Q_Cove");
    cmd("21.11 r11, #0, #2, \"Count\"", handle(cove));
    takeEvents();
    // One store from 0 to the quota of 2 queues two notices, the change and then the completion.
    cmd("21.29 r11, #2", handle(cove->mValues[0].get()));
    cQuestInfo& display = info();
    // The commands below read mQueue, which gets the pending notices through this call.
    display.movePendingEvents();
    ASSERT_EQ(display.mQueue.size(), 2u);

    // 21.54 searches by kind without removing: kind 3 is the second entry, and kind 5 is not
    // queued.
    EXPECT_EQ(reg(cmd("21.54 #3"), 6), handle(&display.mQueue[1]));
    EXPECT_EQ(reg(cmd("21.54 #5"), 6), 0u);
    // 21.53 removes the front notice, the change, and gives a handle to a slot that keeps it after
    // it has left the queue. The commands that follow read that slot.
    const uint64_t taken = reg(cmd("21.53"), 6);
    ASSERT_NE(taken, 0u);
    EXPECT_EQ(display.mQueue.size(), 1u);
    EXPECT_EQ(reg(cmd("21.56 r11", taken), 3), 1u);
    EXPECT_EQ(reg(cmd("21.57 r11", taken), 6), 2u);
    EXPECT_EQ(reg(cmd("21.59 r11", taken), 6), 0u);
    EXPECT_EQ(reg(cmd("21.58 r11", taken), 6), handle(cove->mValues[0].get()));
    tScriptCmd& text = cmd("21.60 r11", taken);
    EXPECT_EQ(scriptCmd_textAt(&text, reg(text, 6)), "2/2");

    // The notice's stage is gone: no value.
    cove->mStage = 1;
    // The value object still exists; the quest's stage no longer matching the notice is enough to
    // refuse it.
    tScriptCmd& stale = cmd("21.58 r11", taken);
    EXPECT_EQ(reg(stale, 6), 0u);
    EXPECT_EQ(reg(stale, 3), 0u);
    cove->mStage = 0;

    // The other quest shown: the notice is not its.
    cQuest* rice = start("Q_Rice");
    // Starting Q_Rice put it on display, so 21.56 fails for a notice that belongs to Q_Cove.
    EXPECT_EQ(reg(cmd("21.56 r11", taken), 3), 0u);
    info().setQuest(cove);
    EXPECT_NE(rice, nullptr);

    // The queue emptied: 53 gives 0 and leaves the slot.
    display.mQueue.clear();
    tScriptCmd& empty = cmd("21.53");
    EXPECT_EQ(reg(empty, 6), 0u);
    EXPECT_EQ(reg(empty, 3), 0u);
    EXPECT_EQ(reg(cmd("21.57 r11", taken), 6), 2u) << "the slot still holds the notice taken before";
    // A live object's address is not enough: the handle has to be that of a notice.
    EXPECT_EQ(reg(cmd("21.57 r11", handle(&display)), 6), 0u) << "not a notice";
}

TEST_F(QuestScriptTest, RabbitMeatTest) {
    iDatabase* meat = entry(1, "Meat_Usagi_Leg");
    iDatabase* other = entry(1, "Meat_Usagi_Rib");
    // The names differ little, so the sub-category must decide: 8 counts as meat and 3 does not.
    meat->mSubCategory = 8;
    other->mSubCategory = 3;
    EXPECT_EQ(reg(cmd("21.61 #0"), 3), 0u) << "nothing carried";
    carry(other, 1);
    EXPECT_EQ(reg(cmd("21.61 #0"), 3), 0u) << "not a meat sub-category";
    carry(meat, 1);
    EXPECT_EQ(reg(cmd("21.61 #0"), 3), 1u);
    EXPECT_EQ(reg(cmd("21.61 #0x100"), 3), 1u) << "only the low byte counts";
    EXPECT_EQ(reg(cmd("21.61 #1"), 3), 0u);
}

// Handles whose object went: a value deleted by a stage change, a completed quest, a notice
// no longer queued, an address that was never handed out.
TEST_F(QuestScriptTest, StaleHandlesDoNothingAndGiveZero) {
    cQuest* quest = start("Q_Cove");
    cmd("21.11 r11, #0, #2, \"Count\"", handle(quest));
    // Taken while the value exists; the update below moves the quest to stage 1 and deletes the
    // value, which leaves this handle stale.
    const uint64_t value = handle(quest->mValues[0].get());
    quest->mAdvanceRequested = 1;
    mEvent->update();
    ASSERT_EQ(quest->mStage, 1);
    ASSERT_TRUE(quest->mValues.empty());
    takeEvents();

    struct CASE {
        const char* line;
        uint64_t r11;
    };
    // The address of a live member that is no quest, value or notice, so a null check alone would
    // not turn it away.
    const uint64_t never = handle(&mScripts);
    const CASE cases[] = {
        {"21.28 r11", value},      {"21.26 r11", value},  {"21.36 r11", value},
        {"21.37 r11", value},      {"21.3 r11", never},   {"21.7 r11", never},
        {"21.8 r11, #0", never},   {"21.9 r11, \"A\"", never}, {"21.11 r11, #0, #1, \"A\"", never},
        {"21.38 r11, #1", never},  {"21.57 r11", never},  {"21.58 r11", never},
        {"21.41 r11, #0, #1, \"Wood\"", never},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.line);
        tScriptCmd& s = cmd(c.line, c.r11);
        // A refused handle must still consume the operands, names included, or a script would read
        // its next instruction from the wrong place.
        EXPECT_TRUE(atEnd());
        EXPECT_EQ(reg(s, 6), 0u);
    }
    // These three give no result to check, so the state of the quest and the display afterwards
    // shows that they did nothing.
    cmd("21.29 r11, #2", value);
    cmd("21.2 r11", never);
    cmd("21.44 r11", never);
    EXPECT_TRUE(quest->mValues.empty());
    EXPECT_EQ(info().getQuest(), quest) << "a stale quest does not change the display";
    EXPECT_TRUE(queuedKinds().empty());
}

// A quest script that keeps one counter value: the frame loop moves the quest on once the
// counter reaches its quota, and the display hears of each step.
TEST_F(QuestScriptTest, AQuestScriptCountsToItsNextStage) {
    // Each pass looks the quest up and waits a frame if it is not listed (2.1) or if its counter
    // exists (2.2); otherwise it adds one with a quota of 2. The handle moves to r11 because 21.9
    // overwrites r6. Since a stage change deletes the values, the same loop makes a new counter
    // for each stage.
    loadScript(path("Q_Count"), R"(.script 1 0 4
top: 21.0 "Q_Count"
 2.1 @wait
 63.0 r11, r6
 21.9 r11, "Count"
 2.2 @wait
 21.11 r11, #0, #2, "Count"
wait: 1.0 n16=1
 2.0 @top
)");
    cQuest* quest = start("Q_Count");
    ASSERT_NE(quest, nullptr);
    EXPECT_TRUE(quest->mValues.empty()) << "not yet active while its first step runs";
    mEvent->update();
    ASSERT_EQ(quest->mValues.size(), 1u);
    const uint64_t counter = handle(quest->mValues[0].get());
    EXPECT_EQ(info().getQuest(), quest);
    takeEvents();

    // The first step reaches 1 of 2 and the stage stays at 0. The second reaches 2, and one update
    // then advances the stage, drops the counter and lets the script make a new one at 0.
    cmd("21.30 r11, #1", counter);
    mEvent->update();
    EXPECT_EQ(quest->mStage, 0);
    cmd("21.30 r11, #1", counter);
    mEvent->update();
    EXPECT_EQ(quest->mStage, 1);
    ASSERT_EQ(quest->mValues.size(), 1u) << "the script made the next stage's counter";
    EXPECT_EQ(dynamic_cast<cQuestValue<int>*>(quest->mValues[0].get())->mCurrent, 0);
    // Two changes, the completion and the stage change (kind 4); making the new counter announces
    // nothing.
    EXPECT_EQ(queuedKinds(), (Kinds{2, 2, 3, 4}));
}

}  // namespace
}  // namespace yoha::test
