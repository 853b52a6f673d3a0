// Quest requirement values: the six kinds, their notices to the quest-info display, their
// save records and packed form, and item requirement data.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QuestTestSupport.h"
#include "quest/cQuestRequire.h"
#include "quest/cQuestValue.h"
#include "state/cBackupSpecEvent.h"
#include "state/sSpec.h"
#include "village/cSpecFood.h"

namespace {

using yoha::test::contains;

// Gives each test a running quest whose notices have been drained. Tests append values straight to
// mQuest->mValues, change them through setCurrent or update, and compare what takeEvents returns.
// Posted messages become visible to the values after nextFrame, so event tests follow the order
// post, nextFrame, update.
class QuestValueTest : public yoha::test::QuestFixture {
protected:
    void SetUp() override {
        QuestFixture::SetUp();
        mQuest = start("Q_Cove");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use mQuest
        // without checking it again.
        ASSERT_NE(mQuest, nullptr);
        // Drops whatever notices starting the quest queued; otherwise they would stand ahead of
        // the ones a test compares.
        takeEvents();
    }
    // The quest owns the new value through a unique_ptr, so the returned reference stays valid
    // while later calls make the vector grow. The place in mValues follows the order of the calls,
    // and several tests rely on it.
    template <class V, class... A>
    V& add(A&&... args) {
        mQuest->mValues.push_back(std::make_unique<V>(*mQuest, std::forward<A>(args)...));
        return static_cast<V&>(*mQuest->mValues.back());
    }
    // Kinds 0 and 1 carry a value, 2 and 3 do not.
    void post(uint8_t kind, uint32_t parameter) {
        // A kind above KIND_ARRIVE, such as the 7 posted below, goes out without its parameter.
        if (kind <= cEventMessage::KIND_ARRIVE)
            mEvent->addEventMessage(cEventMessageParam<unsigned int>(kind, parameter));
        else
            mEvent->addEventMessage(cEventMessage(kind));
    }
    // The messages posted so far become the previous frame's, as the game state's update does.
    void nextFrame() { mEvent->update(); }

    cQuest* mQuest = nullptr;
};

// Covers completion and progress text for every kind without touching the event state. The
// factories run in table order on a quest that holds no values yet, so case i ends up at
// mValues[i].
TEST_F(QuestValueTest, CompletionAndProgressTexts) {
    struct Case {
        // The return type is spelled out as a reference in each lambda, since a deduced one would
        // try to copy the value instead of handing out the one the quest holds.
        std::function<iQuestValue&()> make;
        bool complete;
        std::string text;
    };
    // The numbers are current, then quota. A value is complete once current reaches quota, which
    // holds for -7/-7 and for a quota of 0 at the start. Floats print two decimals, bools and
    // flag-bound values print nothing, and a receive value prints its count unless the quota is 1.
    const Case cases[] = {
        {[&]() -> iQuestValue& { return add<cQuestValue<bool>>("b", 0, 1); }, false, ""},
        {[&]() -> iQuestValue& { return add<cQuestValue<bool>>("b", 1, 1); }, true, ""},
        {[&]() -> iQuestValue& { return add<cQuestValue<bool>>("b", 0, 0); }, true, ""},
        {[&]() -> iQuestValue& { return add<cQuestValue<int>>("i", 3, 5); }, false, "3/5"},
        {[&]() -> iQuestValue& { return add<cQuestValue<int>>("i", -7, -7); }, true, "-7/-7"},
        {[&]() -> iQuestValue& { return add<cQuestValue<float>>("f", 0.5f, 1.25f); }, false, "0.50/1.25"},
        {[&]() -> iQuestValue& { return add<cQuestValue<float>>("f", 2.0f, 1.0f); }, true, "2.00/1.00"},
        {[&]() -> iQuestValue& { return add<cQuestValueEventFlag>("e", 1u); }, false, ""},
        {[&]() -> iQuestValue& { return add<cQuestValueEventInt>("n", 1u, 0); }, true, ""},
        {[&]() -> iQuestValue& { return add<cQuestValueEventInt>("n", 1u, 2); }, false, ""},
        {[&]() -> iQuestValue& { return add<cQuestValueEventReceive>("r", 3, 0u, 0u, 1); }, false, ""},
        {[&]() -> iQuestValue& { return add<cQuestValueEventReceive>("r", 3, 0u, 0u, 3); }, false, "0/3"},
        {[&]() -> iQuestValue& { return add<cQuestValueEventReceive>("r", 3, 0u, 0u, 0); }, true, "0/0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const iQuestValue& value = cases[i].make();
        EXPECT_EQ(value.isComplete(), cases[i].complete) << i;
        EXPECT_EQ(value.makeProgressText(), cases[i].text) << i;
    }
    // Case 7 is the flag value. Its current of 2 also counts as complete, so completion is not a
    // comparison with exactly 1.
    auto& flag = static_cast<cQuestValueEventFlag&>(*mQuest->mValues[7]);
    flag.mCurrent = 2;
    EXPECT_TRUE(flag.isComplete());
    auto& receive = static_cast<cQuestValueEventReceive&>(*mQuest->mValues[11]);
    // Case 11 has a quota of 3. Read as a signed byte, 200 would be -56, fall below the quota and
    // print as a negative number.
    receive.mCount = 200;
    EXPECT_TRUE(receive.isComplete()) << "unsigned";
    EXPECT_EQ(receive.makeProgressText(), "200/3");
}

// The values hold a name's hash while the setters take the name, so both sides must hash the same
// text. update pulls the flag into mCurrent and returns true just when that changed it.
TEST_F(QuestValueTest, EventValuesReadTheirFlagsByHash) {
    auto& lamp = add<cQuestValueEventFlag>("Lamp", Vx::hashString("Lamp"));
    auto& count = add<cQuestValueEventInt>("Count", Vx::hashString("Count"), 5);
    auto& ratio = add<cQuestValueEventInt>("Ratio", Vx::hashString("Ratio"), 2);
    // With a quota of -1 the starting current of 0 is already enough, since 0 >= -1.
    auto& missing = add<cQuestValueEventInt>("None", Vx::hashString("None"), -1);
    EXPECT_FALSE(lamp.update());
    EXPECT_FALSE(count.update());
    EXPECT_TRUE(missing.update() == false && missing.isComplete()) << "a missing flag reads 0";

    mEvent->setIntByName("Count", 3);
    // The float flag is read by an integer value, which drops the fraction: 2.75 becomes 2, and
    // that meets the quota of 2.
    mEvent->setFloatByName("Ratio", 2.75f);
    EXPECT_TRUE(count.update());
    EXPECT_EQ(count.mCurrent, 3);
    EXPECT_FALSE(count.update()) << "no change";
    EXPECT_TRUE(ratio.update());
    EXPECT_EQ(ratio.mCurrent, 2);
    mEvent->setFlagByName("Lamp", true);
    EXPECT_TRUE(lamp.update());
    EXPECT_EQ(lamp.mCurrent, 1);

    // A complete value is no longer read.
    mEvent->setFlagByName("Lamp", false);
    EXPECT_FALSE(lamp.update());
    EXPECT_EQ(lamp.mCurrent, 1);
    // Count stands at 3 of 5 and is therefore still read, so it takes the 9. Now complete, it
    // ignores the later 1 and keeps 9.
    mEvent->setIntByName("Count", 9);
    EXPECT_TRUE(count.update());
    mEvent->setIntByName("Count", 1);
    EXPECT_FALSE(count.update());
    EXPECT_EQ(count.mCurrent, 9);
}

// Follows seven receive values through several frames. The constructor arguments after the name
// are kind, first parameter, second parameter and quota, and the expected vectors list the counts
// in the order the values are declared.
TEST_F(QuestValueTest, EventReceiveCountsThePreviousFramesMessages) {
    const uint32_t boss = 0xB055u;
    const uint32_t cove = Vx::hashString("Cove");
    // For defeat and arrival the first parameter has to equal the value the message carries, so
    // the defeat posted with 1 below does not count for this one.
    auto& defeat = add<cQuestValueEventReceive>("Defeat", cEventMessage::KIND_DEFEAT, boss, 0u, 3);
    auto& arrive = add<cQuestValueEventReceive>("Arrive", cEventMessage::KIND_ARRIVE, cove, 0u, 1);
    // Dinner messages carry no value, and the first parameter of 1 here does not stop the match.
    // The second parameter of 0 asks for no dish flags, so each of the three dinners counts.
    auto& anyDinner = add<cQuestValueEventReceive>("Dinner", cEventMessage::KIND_DINNER, 1u, 0u, 5);
    // A second parameter other than 0 is matched against the flags of the dishes on the table,
    // which is why this value and the next react to different dishes.
    auto& hotDinner = add<cQuestValueEventReceive>("Hot", cEventMessage::KIND_DINNER, 0u, 0x101u, 5);
    auto& hollandDinner = add<cQuestValueEventReceive>("Holland", cEventMessage::KIND_DINNER, 0u, 2u, 5);
    auto& signal = add<cQuestValueEventReceive>("Signal", cEventMessage::KIND_SCRIPT, 0u, 0u, 2);
    auto& other = add<cQuestValueEventReceive>("Other", 7, 0u, 0u, 1);
    // Each call updates every value of the quest once, so the test calls it exactly once per
    // frame; the counts then show what that one frame added.
    const auto counts = [&] {
        for (const auto& value : mQuest->mValues) value->update();
        return std::vector<int>{defeat.mCount,        arrive.mCount, anyDinner.mCount, hotDinner.mCount,
                                hollandDinner.mCount, signal.mCount, other.mCount};
    };

    // Posted this frame: nothing yet.
    post(cEventMessage::KIND_DEFEAT, boss);
    post(cEventMessage::KIND_DEFEAT, boss);  // the same message again: one, counted twice
    post(cEventMessage::KIND_DEFEAT, 1);
    post(cEventMessage::KIND_ARRIVE, cove);
    // Both a value and a message of kind 7 exist, yet the value's count stays 0 to the end.
    post(7, 0);
    EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    nextFrame();
    // Two equal defeats were merged into one message, so the count rises to 1 and not to 2. The
    // defeat with parameter 1 adds nothing.
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0, 0, 0, 0, 0})) << "each message counts once";
    nextFrame();
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0, 0, 0, 0, 0})) << "gone a frame later";

    // The dinner as the meal posts it: the dishes on the table decide the flag-bound values.
    cSpecFood& food = *mSpec->getFood();
    // The stew fits the flags of the hot dinner and not those of the Holland one, so the next
    // dinner raises the former alone, next to the unbound value.
    food.mMenus[3].mpDatabase = mStew;  // Hot
    food.mMenus[0].mpDatabase = mFish;  // a food, not a dish: its flags are not read
    post(cEventMessage::KIND_DINNER, 0);
    post(cEventMessage::KIND_SCRIPT, 0);
    post(cEventMessage::KIND_SCRIPT, 0);  // a signal carries no value: one message, counted once
    nextFrame();
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 0, 1, 0}));
    post(cEventMessage::KIND_SCRIPT, 0);
    nextFrame();
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 0, 2, 0}));
    post(cEventMessage::KIND_SCRIPT, 0);
    nextFrame();
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 1, 1, 0, 2, 0})) << "a complete value counts no more";
    // Tea replaces the stew, so the second dinner counts for Holland and for the unbound value,
    // while the hot value stays at 1.
    food.mMenus[3].mpDatabase = mTea;
    post(cEventMessage::KIND_DINNER, 0);
    nextFrame();
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 2, 1, 1, 2, 0}));
    // With an empty table there are no dish flags to match, so the third dinner reaches only the
    // value that asks for none, taking it from 2 to 3.
    for (auto& menu : food.mMenus) menu.clear();
    post(cEventMessage::KIND_DINNER, 0);
    nextFrame();
    EXPECT_EQ(counts(), (std::vector<int>{1, 1, 3, 1, 1, 2, 0}));
}

// setCurrent returns whether the stored number changed. Independently of that result, a notice is
// queued for the display only if the quest is the one shown and holds the value.
TEST_F(QuestValueTest, NoticesGoToTheDisplayOfTheShownQuest) {
    auto& plain = add<cQuestValue<int>>("Plain", 0, 2);
    auto& silent = add<cQuestValue<int>>("Silent", 0, 2);
    // The silent flag holds back the completion notice, not the change notice: 5 of 2 is complete,
    // yet only the "5/2" entry is expected.
    silent.mFlag = iQuestValue::FLAG_SILENT;
    const int32_t id = mQuest->mId;

    EXPECT_FALSE(plain.setCurrent(0));
    EXPECT_TRUE(takeEvents().empty()) << "an unchanged store queues nothing";
    EXPECT_TRUE(plain.setCurrent(1));
    EXPECT_TRUE(plain.setCurrent(2));
    EXPECT_TRUE(silent.setCurrent(5));
    // The fourth field is the value's place in mValues, 0 for plain and 1 for silent. Going from 1
    // to 2 meets the quota, so that step queues a change first and a completion after it.
    const std::vector<QUEST_INFO_EVENT_T> want = {
        {id, cQuestInfo::KIND_VALUE_CHANGED, 0, 0, "1/2"},
        {id, cQuestInfo::KIND_VALUE_CHANGED, 0, 0, "2/2"},
        {id, cQuestInfo::KIND_VALUE_COMPLETE, 0, 0, ""},
        {id, cQuestInfo::KIND_VALUE_CHANGED, 0, 1, "5/2"},
    };
    EXPECT_EQ(takeEvents(), want);

    // Another quest shown, or a value its quest does not hold: nothing.
    cQuest* rice = start("Q_Rice");
    takeEvents();
    EXPECT_TRUE(plain.setCurrent(3));
    // Shows the first quest again, so that the silence of the loose value below comes from its not
    // being in mValues and not from another quest being on display.
    mEvent->getQuestInfo().setQuest(mQuest);
    takeEvents();
    // Built for the shown quest but never added to its list, so there is no index a notice could
    // carry.
    cQuestValue<int> loose(*mQuest, "Loose", 0, 1);
    loose.setCurrent(1);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_NE(rice, nullptr);
}

// Save records and the packed form, per kind.
TEST_F(QuestValueTest, RecordsAndPackedFormsRoundTrip) {
    struct Case {
        std::function<std::unique_ptr<iQuestValue>()> make;
        size_t extra;  // the packed size beyond name + 3
        // Turns the fields of one kind into text so that two values can be compared. It leaves out
        // mFlag and the name, which have checks of their own.
        std::function<std::string(const iQuestValue&)> show;
    };
    // The cast is unchecked, so this may be paired only with cases that make an int value.
    const auto ints = [](const iQuestValue& v) {
        const auto& x = static_cast<const cQuestValue<int>&>(v);
        return std::to_string(x.mCurrent) + "/" + std::to_string(x.mQuota);
    };
    const Case cases[] = {
        {[&] { return std::make_unique<cQuestValue<bool>>(*mQuest, "Lit", 1, 0); }, 10,
         [](const iQuestValue& v) {
             const auto& x = static_cast<const cQuestValue<bool>&>(v);
             return std::to_string(x.mCurrent) + "/" + std::to_string(x.mQuota);
         }},
        {[&] { return std::make_unique<cQuestValue<int>>(*mQuest, "Item Wood", -3, 0x7FFFFFFF); }, 16, ints},
        {[&] { return std::make_unique<cQuestValue<float>>(*mQuest, "", 0.25f, -1.5f); }, 16,
         [](const iQuestValue& v) {
             // Both 0.25 and -1.5 are exact in binary, so passing through text in the record can't
             // change them.
             const auto& x = static_cast<const cQuestValue<float>&>(v);
             return std::to_string(x.mCurrent) + "/" + std::to_string(x.mQuota);
         }},
        {[&] {
             auto v = std::make_unique<cQuestValueEventFlag>(*mQuest, "Lamp", 0xDEADBEEFu);
             // The constructor takes just the name and hash, so the current is set afterwards. The
             // five bytes behind the name are four for the hash and one for this number.
             v->mCurrent = 7;
             return v;
         },
         5,
         [](const iQuestValue& v) {
             const auto& x = static_cast<const cQuestValueEventFlag&>(v);
             return std::to_string(x.mFlagHash) + "/" + std::to_string(x.mCurrent);
         }},
        {[&] {
             auto v = std::make_unique<cQuestValueEventInt>(*mQuest, "Count", 0x80000000u, -9);
             // The lowest int, together with a hash whose top bit is set, checks that neither is
             // clipped or changes sign on the way.
             v->mCurrent = INT32_MIN;
             return v;
         },
         12,
         [](const iQuestValue& v) {
             const auto& x = static_cast<const cQuestValueEventInt&>(v);
             return std::to_string(x.mFlagHash) + "/" + std::to_string(x.mCurrent) + "/" +
                    std::to_string(x.mQuota);
         }},
        {[&] {
             auto v =
                 std::make_unique<cQuestValueEventReceive>(*mQuest, "Boss", 2, 0xFFFFFFFFu, 0x80000001u, 250);
             // Two parameters of four bytes leave three of the eleven for kind, count and quota,
             // one each. The quota of 250 survives only if its byte is read as unsigned.
             v->mCount = 9;
             return v;
         },
         11,
         [](const iQuestValue& v) {
             const auto& x = static_cast<const cQuestValueEventReceive&>(v);
             return std::to_string(x.mKind) + "/" + std::to_string(x.mParameter1) + "/" +
                    std::to_string(x.mParameter2) + "/" + std::to_string(x.mCount) + "/" +
                    std::to_string(x.mQuota);
         }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::unique_ptr<iQuestValue> value = cases[i].make();
        // The top bit is set on purpose: through a signed byte 0x81 would come back as -127 and
        // fail the comparisons below.
        value->mFlag = 0x81;
        const std::string shown = cases[i].show(*value);

        // Record: written, read back into a new value of the record's type.
        std::unique_ptr<cBackupSpecEvent_QuestValue> record =
            cBackupSpecEvent_QuestValue::create(value->getType());
        value->capture(*record);
        const std::unique_ptr<iQuestValue> restored = iQuestValue::create(*mQuest, *record);
        ASSERT_NE(restored, nullptr) << i;
        // The bool, int and float values share one record class, so the exact C++ type has to be
        // compared to see that the right one was made.
        EXPECT_EQ(typeid(*restored), typeid(*value)) << i;
        EXPECT_EQ(cases[i].show(*restored), shown) << i;
        EXPECT_EQ(restored->mFlag, 0x81) << i;
        EXPECT_EQ(restored->getName(), value->getName()) << i;
        EXPECT_EQ(restored->getNameHash(), value->getNameHash()) << i;

        // Packed form: the sizes, then read back after the header and name.
        const size_t size = value->getBinarySize();
        // The fixed 3 is the type byte, the flag byte and the name's terminator. For "Lit" that
        // makes 3 + 3 + 10 = 16 bytes.
        EXPECT_EQ(size, value->getName().size() + 3 + cases[i].extra) << i;
        // The four spare bytes leave room for a write that runs slightly too far, which then shows
        // in the pointer check instead of damaging memory.
        std::vector<uint8_t> bytes(size + 4, 0xEE);
        uint8_t* write = bytes.data();
        // writeBinary moves the pointer it is given, so its final position tells how many bytes
        // were written.
        value->writeBinary(write);
        EXPECT_EQ(write, bytes.data() + size) << i;
        EXPECT_EQ(bytes[0], value->getType());
        EXPECT_EQ(bytes[1], 0x81);
        // Compares one byte more than the name's length to include the terminator; for the empty
        // name that byte is all there is.
        EXPECT_EQ(std::memcmp(bytes.data() + 2, value->getName().c_str(), value->getName().size() + 1), 0);

        // A value of the same kind and name with other contents reads the kind's part.
        std::unique_ptr<cBackupSpecEvent_QuestValue> blank =
            cBackupSpecEvent_QuestValue::create(value->getType());
        blank->mName = value->getName();
        // The type name decides which standard value create makes, so it must be copied before the
        // create below. The unchecked cast on the other record holds because both were made from
        // the same type.
        if (auto* plain = dynamic_cast<cBackupSpecEvent_QuestValueStandard*>(blank.get()))
            plain->mTypeName = static_cast<cBackupSpecEvent_QuestValueStandard&>(*record).mTypeName;
        const std::unique_ptr<iQuestValue> fresh = iQuestValue::create(*mQuest, *blank);
        ASSERT_NE(fresh, nullptr) << i;
        const std::string before = cases[i].show(*fresh);
        const uint8_t* read = bytes.data();
        // One byte short of the full size has to change nothing: the result is false, and both the
        // pointer and the contents stay as they were. That lets the next call read from the same
        // position.
        EXPECT_FALSE(fresh->readBinary(read, size - 1)) << "a short buffer is refused " << i;
        EXPECT_EQ(read, bytes.data());
        EXPECT_EQ(cases[i].show(*fresh), before) << i;
        // Reading starts at the type byte, and on success the pointer moves past the whole packed
        // value.
        EXPECT_TRUE(fresh->readBinary(read, size)) << i;
        EXPECT_EQ(read, bytes.data() + size);
        EXPECT_EQ(cases[i].show(*fresh), shown) << i;
    }

    EXPECT_NE(cQuestValue<bool>::getTypeTag(), cQuestValue<int>::getTypeTag());
    EXPECT_NE(cQuestValue<int>::getTypeTag(), cQuestValue<float>::getTypeTag());
}

// Pins down how saved texts turn into numbers and which records create refuses with null.
TEST_F(QuestValueTest, SavedTextsAndUnknownRecords) {
    const auto standard = [](const char* type, const char* value, const char* quota) {
        cBackupSpecEvent_QuestValueStandard record;
        record.mName = "V";
        record.mTypeName = type;
        record.mValue = value;
        record.mQuota = quota;
        return record;
    };
    // Returns the number by value, since the quest value itself is destroyed when the lambda ends.
    const auto intOf = [&](const char* value) {
        const auto v = iQuestValue::create(*mQuest, standard("s32", value, "0"));
        return static_cast<cQuestValue<int>&>(*v).mCurrent;
    };
    // The base follows the prefix as in C, so "010" is octal 8 and "0x10" is 16. Reading stops at
    // the first character that doesn't fit, an empty text gives 0, and 0xFFFFFFFF wraps to -1 in
    // 32 bits.
    EXPECT_EQ(intOf("010"), 8);
    EXPECT_EQ(intOf("0x10"), 16);
    EXPECT_EQ(intOf("-12abc"), -12);
    EXPECT_EQ(intOf("0xFFFFFFFF"), -1);
    EXPECT_EQ(intOf(""), 0);
    const auto boolOf = [&](const char* value) {
        const auto v = iQuestValue::create(*mQuest, standard("bool", value, "1"));
        return static_cast<cQuestValue<bool>&>(*v).mCurrent;
    };
    // Bool texts are not parsed as numbers, or "x" would give 0. A character other than '0' gives
    // 1; "00" has none and stays 0.
    EXPECT_EQ(boolOf("0"), 0);
    EXPECT_EQ(boolOf(""), 0);
    EXPECT_EQ(boolOf("00"), 0);
    EXPECT_EQ(boolOf("x"), 1);
    EXPECT_EQ(boolOf("10"), 1);
    const auto f = iQuestValue::create(*mQuest, standard("f32", "1e2", "-0.5"));
    EXPECT_EQ(static_cast<cQuestValue<float>&>(*f).mCurrent, 100.0f);
    EXPECT_EQ(static_cast<cQuestValue<float>&>(*f).mQuota, -0.5f);

    cBackupSpecEvent_QuestValueEventReceive receive;
    // One text holds both parameters, separated by spaces.
    receive.mParamI = "0x10";
    auto r = iQuestValue::create(*mQuest, receive);
    auto& one = static_cast<cQuestValueEventReceive&>(*r);
    EXPECT_EQ(one.mParameter1, 16u);
    EXPECT_EQ(one.mParameter2, 0u) << "missing: left as made";
    // Extra spaces are skipped, -1 wraps to 0xFFFFFFFF, and the third number is ignored. Assigning
    // r destroys the earlier value, so the reference named one must not be used from here on.
    receive.mParamI = " -1   7 9";
    r = iQuestValue::create(*mQuest, receive);
    EXPECT_EQ(static_cast<cQuestValueEventReceive&>(*r).mParameter1, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<cQuestValueEventReceive&>(*r).mParameter2, 7u);

    // The logger writes the first three errors only.
    mark();
    // Type names are compared with case, so "S32" is refused although "s32" works above.
    EXPECT_EQ(iQuestValue::create(*mQuest, standard("S32", "1", "1")), nullptr);
    EXPECT_EQ(iQuestValue::create(*mQuest, standard("int", "1", "1")), nullptr);
    cBackupSpecEvent_QuestValueEventFlag odd;
    odd.mName = "Odd";
    odd.mType = 4;
    EXPECT_EQ(iQuestValue::create(*mQuest, odd), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "iQuestValue::create: Standard - Unknown type (V)"));
    EXPECT_TRUE(contains(logSinceMark(), "iQuestValue::create: Unknown type (Odd)"));
    odd.mType = 0;  // a standard type over a record of another class
    // The class of the record has to be checked as well as its type number; otherwise standard
    // fields would be read from an event-flag record.
    EXPECT_EQ(iQuestValue::create(*mQuest, odd), nullptr);
}

// A requirement may name a second item as an alternative. Its display value and its satisfied
// check count the two items differently, and the numbers here are chosen to make them disagree.
TEST_F(QuestValueTest, ItemRequirementsCountTheirItems) {
    carry(mWood, 3);
    carry(mStone, 2);
    cQuestRequireDataItem data(*mWood, 5);
    data.mpItems[1] = mStone;
    // The name is taken from the first item even with a second one set, and its prefix depends on
    // what sort of item that is.
    EXPECT_EQ(data.getName(), "Item Wood");
    EXPECT_EQ(cQuestRequireDataItem(*mFish, 1).getName(), "Food Fish");

    // The value adds both items; satisfying asks for one of them alone.
    const std::unique_ptr<iQuestValue> made = data.createValue(*mQuest);
    auto& value = dynamic_cast<cQuestValue<int>&>(*made);
    EXPECT_EQ(value.getName(), "Item Wood");
    EXPECT_EQ(value.makeProgressText(), "5/5");
    EXPECT_TRUE(value.isComplete());
    EXPECT_FALSE(data.isSatisfied());
    carry(mStone, 3);
    EXPECT_TRUE(data.isSatisfied()) << "the second item alone";

    // syncValue finds the first value of its name and notifies only on a change.
    mQuest->mValues.push_back(std::make_unique<cQuestValue<int>>(*mQuest, "Other", 0, 1));
    // Created after the stone has risen to 5, this value starts at 3 + 5 = 8, so the first sync
    // below finds nothing to change.
    mQuest->mValues.push_back(data.createValue(*mQuest));
    mQuest->mValues.push_back(std::make_unique<cQuestValue<int>>(*mQuest, "Item Wood", 0, 5));
    auto& first = static_cast<cQuestValue<int>&>(*mQuest->mValues[1]);
    takeEvents();
    data.syncValue(mQuest->mValues);
    EXPECT_TRUE(takeEvents().empty());
    // Wood goes from 3 to 4, so the sum becomes 4 + 5 = 9 and the sync has a change to report.
    carry(mWood, 1);
    data.syncValue(mQuest->mValues);
    EXPECT_EQ(first.mCurrent, 9);
    EXPECT_EQ(static_cast<cQuestValue<int>&>(*mQuest->mValues[2]).mCurrent, 0)
        << "only the first of the name";
    const std::vector<QUEST_INFO_EVENT_T> events = takeEvents();
    // The value was already complete at 8 of 5, yet the change to 9 still queues a completion
    // notice behind the change notice.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mText, "9/5");
    EXPECT_EQ(events[0].mIndex, 1);
    EXPECT_EQ(events[1].mKind, cQuestInfo::KIND_VALUE_COMPLETE);
}

// Runs consume on a list with one requirement and checks what is left in each place. Supplies are
// drawn in the order first item carried, first item stored, then second item.
TEST_F(QuestValueTest, ConsumeTakesTheInventoryFirstThenTheGranary) {
    struct Case {
        int carried, stored, secondCarried, count;
        int carriedAfter, storedAfter, secondAfter;
    };
    // In the first case 3 carried fish leave 2 to take from the granary, so 10 becomes 8. In the
    // third, 1 + 1 fish leave 3 for the wood, so 4 becomes 1. The fourth takes the 2 there are and
    // stops short of 5, and a count of 0 takes nothing.
    const Case cases[] = {
        {3, 10, 0, 5, 0, 8, 0},                          // the Part's case
        {7, 10, 0, 5, 2, 10, 0}, {1, 1, 4, 5, 0, 0, 1},  // the rest from the second item
        {0, 0, 2, 5, 0, 0, 0},   {2, 0, 0, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        // Both stores are emptied for each case, since leftovers would add to the next case's
        // counts.
        mDb->clearItems();
        mDb->clearGranary();
        if (c.carried) carry(mFish, c.carried);
        if (c.stored) store(mFish, c.stored);
        if (c.secondCarried) carry(mWood, c.secondCarried);
        cQuestRequireDataItem data(*mFish, static_cast<uint16_t>(c.count));
        data.mpItems[1] = mWood;
        cQuestRequire list(0);
        list.mDatas.push_back(
            std::make_unique<cQuestRequireDataItem>(*mFish, static_cast<uint16_t>(c.count)));
        static_cast<cQuestRequireDataItem&>(*list.mDatas[0]).mpItems[1] = mWood;
        list.consume();
        // The index is negative once no fish is carried, so it has to be tested before it is used
        // as a position.
        const int32_t index = mDb->findItemIndex(mFish);
        EXPECT_EQ(index < 0 ? 0 : mDb->getItems()[static_cast<size_t>(index)]->getCount(), c.carriedAfter)
            << c.count;
        // getItemCount covers inventory and granary together, so taking off the carried part
        // leaves the stored one: in the second case 12 - 2 = 10.
        EXPECT_EQ(static_cast<int>(mDb->getItemCount(mFish)) - (index < 0 ? 0 : c.carriedAfter),
                  c.storedAfter);
        EXPECT_EQ(static_cast<int>(mDb->getItemCount(mWood)), c.secondAfter);
    }
    EXPECT_TRUE(cQuestRequire(1).isSatisfied()) << "an empty list";
}

}  // namespace
