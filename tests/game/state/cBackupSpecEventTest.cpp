// The event save block: its text, reading it back (damaged members included) and putting it
// into a live event state with flags, one-time events, quests, arrivals, landmarks, tickets,
// mined sources, broken generators, natural resources and the veranda deck.
#include "game/stage/StageTestSupport.h"
#include "state/cBackupSpecEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameSaveTestSupport.h"
#include "file/cResourceCsvNaturalResource.h"
#include "framework/script/ScriptTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "quest/cQuest.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cTravel.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cGameData.h"
#include "state/cNaturalResource.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::GameSaveFixture;
using yoha::test::makeStageDatabase;

// A ticket that counts, saved as flag ":" count.
class CountTicket : public iTravelTicket {
public:
    uint8_t getKind() const override { return 1; }
    // The base call clears the completion flag, which is kept apart from the count.
    void reset() override {
        iTravelTicket::reset();
        mCount = 0;
    }
    // The base writes the flag, so a complete ticket with count 6 is saved as "1:6".
    std::string makeSaveText() const override {
        return iTravelTicket::makeSaveText() + ":" + std::to_string(mCount);
    }
    // The parts are the saved text split at its colons, so index 1 is the count. The flag in index
    // 0 isn't read here; the tests still expect mComplete back, so restoring it is up to the
    // caller. A text without a second part leaves the count alone.
    void loadSaveText(const std::vector<std::string>& parts) override {
        if (parts.size() >= 2) mCount = Vx::parseIntBase0<int32_t>(parts[1]);
    }
    int32_t mCount = 0;
};

// A ticket that only knows whether it is complete.
class ReachTicket : public iTravelTicket {
public:
    // Doesn't override the save text, so the flag alone is saved, as in "1".
    uint8_t getKind() const override { return 0; }
};

// The last line goes back to top, so the script never ends by itself and a started quest stays in
// the list. The tag is the only difference between the images.
std::string loopingScript(int tag) {
    return ".script 1 0 4\ntop: 63.1 b2=" + std::to_string(tag) + "\n 1.0 n16=1\n 2.0 @top\n";
}

uint32_t hash(const char* text) {
    return Vx::hashString(text);
}

class cBackupSpecEventTest : public GameSaveFixture {
protected:
    // Runs once for the suite, before the first SetUp() assembles a script.
    static void SetUpTestSuite() { yoha::test::registerScriptCommands(); }

    void SetUp() override {
        GameSaveFixture::SetUp();
        // Both callbacks have to be in place before the .csvq and .csvnr tables below are read,
        // and mFile exists only after the base SetUp().
        mFile->addReadCallback(new cFileReadCbCsvQuest());
        mFile->addReadCallback(new cFileReadCbCsvNaturalResource());
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        resident("Param/Game/Quest/Main.csvq",
                 csvTable(header, {{"Q_Cove", "J", "Cove"}, {"Q_Rice", "J", "Rice"}}));
        resident("Param/Game/Quest/Yohamon.csvq", csvTable(header, {{"Y_Song", "J", "Song"}}));
        const std::pair<const char*, int> scripts[] = {
            {"Main/Q_Cove", 1}, {"Main/Q_Rice", 2}, {"Yohamon/Y_Song", 3}};
        // Script name and quest key have to agree: Script/quest/Main/Q_Cove.vxs starts the quest
        // of row Q_Cove in Main.csvq.
        for (const auto& [name, tag] : scripts) loadScript("Script/quest/" + std::string(name) + ".vxs", tag);
        // Ratio defaults to 0.5 and Lamp to 1, so a flag that falls back to its default can be
        // told from one that is cleared to 0.
        resident("Param/Game/EventFlag.csv",
                 flagTable({"FreePlay,bool,0,1,-", "ExampleCount,s32,0,5,-", "Ratio,f32,0.5,1,-",
                            "101_Do_Main_Cove_First,bool,0,1,-", "Lamp,bool,1,0,-"}));
        // Gives the one-time events 1, 2 and 16. The tests use an id outside this list, 12345, as
        // an unknown one.
        writeData("Param/Game/EventOnce.json", R"({"-":[{"Home":"1,2,0x10"}]})");
        // Spawn 2~2 is a range with equal ends, so exactly two herbs appear and the tests can rely
        // on that number; it also stays below the maximum of 3.
        resident("Param/Game/NaturalResource.csvnr",
                 csvTable({"Name", "Season", "Zone", "Spawn", "Max", "Item", "Icon"},
                          {{"Herb", "SSAW", "Field", "2~2", "3", "M:Herb", "-"}}));
        writeData(
            "Param/Game/NaturalResourceZone.json",
            R"({"Zones":[{"Name":"Field","mBgName":"Home","Areas":[{"Mode":"Circle","mCenter":"1,2,3","mSize":"5,0"}]}]})");
        // Comes last, because it builds static data from the resource table and the zones written
        // above.
        cNaturalResource::setupStaticData();
    }
    void TearDown() override {
        // Static data would outlast the fixture, so it is cleared before the base takes away the
        // files it was built from.
        cNaturalResource::clearStaticData();
        GameSaveFixture::TearDown();
    }

    // The assembled image is binary. Building the string from begin and end keeps its zero bytes,
    // which a C string would cut off.
    void loadScript(const std::string& path, int tag) {
        const std::vector<uint8_t> image = yoha::test::assembleScript(loopingScript(tag));
        resident(path, std::string(image.begin(), image.end()));
    }

    // A set-up game state with the stage entries and the travel the tables would give:
    // three stages, three landmarks ("Home" open), and one travel of two areas.
    cSpecEvent& freshEvent() {
        // Destroys the earlier state before the next one is made. A reference a test still holds
        // to the old event must not be used after this.
        mSpec.reset();
        makeSpec().setup();
        cSpecEvent& event = *mSpec->getEvent();
        // A restore updates only the stages that already have an arrival entry, so without these
        // entries the saved arrivals would be dropped.
        for (const char* stage : {"Home", "Cove", "Forest"}) {
            event.mArrives[hash(stage)] = 0;
            event.mWMLandmarks[hash(stage)] = 0;
        }
        event.mWMLandmarks[hash("Home")] = 2;
        auto travel = std::make_unique<cTravel>();
        for (const cTravelTableBg& group : mGroups) {
            auto stage = std::make_unique<cTravelStage>();
            // Borrowed from mGroups, a fixture member, which outlives the state.
            stage->mpGroup = &group;
            // Index 0 counts and index 1 has only its flag. The casts to CountTicket in the tests
            // rely on this order, because a static_cast doesn't check the type.
            stage->mTickets.push_back(std::make_unique<CountTicket>());
            stage->mTickets.push_back(std::make_unique<ReachTicket>());
            travel->addStage(std::move(stage));
        }
        event.mTravels.push_back(std::move(travel));
        return event;
    }

    // Expects the travel that freshEvent() adds to be the first one. Stage 0 is Cove_A and stage 1
    // is Cove_B.
    static iTravelTicket& ticket(cSpecEvent& event, size_t stage, size_t index) {
        return *event.mTravels[0]->getStages()[stage]->mTickets[index];
    }

    // The travel table's two areas.
    const cTravelTableBg mGroups[2] = {{"Cove_A", hash("Cove_A"), {}}, {"Cove_B", hash("Cove_B"), {}}};

    // Moves a fresh state on everywhere the block reaches.
    void playOn(cSpecEvent& event) {
        // Each of these four flags moves away from its default, because a capture leaves out a
        // flag that still stands at its default, as FreePlay does here.
        event.setIntByName("ExampleCount", 3);
        event.setFloatByName("Ratio", 0.75f);
        event.setFlagByName("101_Do_Main_Cove_First", true);
        event.setFlagByName("Lamp", false);
        event.registEventFlagRequest("ExampleCount", 0);
        event.registEventFlagRequest("Ratio", 1);
        event.setOnce(2, 1);
        event.setOnce(0x10, 1);
        cQuest* cove = event.startQuest("Script/quest/Main/Q_Cove.vxs", false);
        // Started with true, this becomes the tracked quest; the tests expect it back as the
        // current one.
        cQuest* song = event.startQuest("Script/quest/Yohamon/Y_Song.vxs", true);
        // A fatal failure returns only from this helper, so the tests check HasFatalFailure()
        // after calling it.
        ASSERT_TRUE(cove && song);
        cove->mStage = 2;
        cove->mSubStage = 1;
        // One value of every kind, each away from its defaults.
        cove->mValues.push_back(std::make_unique<cQuestValue<bool>>(*cove, "Lit", 1, 1));
        // 010 is octal, so the quota is 8.
        cove->mValues.push_back(std::make_unique<cQuestValue<int>>(*cove, "Item Wood", -3, 010));
        cove->mValues.push_back(std::make_unique<cQuestValue<float>>(*cove, "Ratio", 0.25f, 1.5f));
        cove->mValues.push_back(std::make_unique<cQuestValueEventFlag>(*cove, "Lamp", hash("Lamp")));
        cove->mValues.push_back(
            std::make_unique<cQuestValueEventInt>(*cove, "Count", hash("ExampleCount"), 5));
        // 0xFFFFFFF0 is above the largest int32_t, so it shows that a parameter gets through the
        // saved text without losing its top bit.
        cove->mValues.push_back(
            std::make_unique<cQuestValueEventReceive>(*cove, "Boss", 0, 0xFFFFFFF0u, 7, 3));
        // back() is the receive value just pushed. Below, index 4 is the event int and index 3 the
        // event flag, so a value inserted earlier would break these casts.
        static_cast<cQuestValueEventReceive&>(*cove->mValues.back()).mCount = 2;
        static_cast<cQuestValueEventInt&>(*cove->mValues[4]).mCurrent = 3;
        cove->mValues[3]->mFlag = 1;
        // The first number is the quest type, 0 for Main and 1 for Yohamon. The 77 isn't taken
        // from a quest table and has to survive the save all the same.
        event.mCompleteQuests = {{0, hash("Q_Rice")}, {1, 77}};
        event.setArrived(hash("Cove"), 1);
        event.mWMLandmarks[hash("Cove")] = 1;
        ticket(event, 0, 0).mComplete = 1;
        static_cast<CountTicket&>(ticket(event, 0, 0)).mCount = 6;
        static_cast<CountTicket&>(ticket(event, 1, 0)).mCount = 2;
        ticket(event, 1, 1).mComplete = 1;
        // The times here and below, such as 100.5 and 31.25, are fractions a binary float holds
        // exactly, so they can be compared for equality after the load.
        event.mEnemyGeneratorBreaks = {{hash("Cove"), 12, 1, 100.5f}};
        event.mMiningRecords = {{10, 1, hash("Ore"), hash("Cove"), 3}};
        event.mTravelPoints = 12;
        event.mDailyBegin = 30.5f;
        event.mDailyComplete = 31.25f;
        // Six entries, cursor at 2, seed 99. The block saves these three numbers and not the dealt
        // table, so a load has to produce the same order again from the seed.
        event.setupEngawaDemoTable(6, 2, 99);
    }

    // The block's text with the lists whose order follows hash maps sorted.
    static std::string sortedText(const cSpecEvent& event) {
        cBackupSpecEvent block;
        event.captureBackup(block);
        std::sort(block.mOnces.begin(), block.mOnces.end());
        std::sort(block.mArrives.begin(), block.mArrives.end());
        std::sort(block.mWMLandmarks.begin(), block.mWMLandmarks.end());
        std::string text;
        block.writeJson(text, 1);
        return text;
    }

    // The block read from a body holding only it.
    static void readBody(cBackupSpecEvent& block, const std::string& members) {
        // Whatever the block already holds stays unless the body replaces it, so a test can preset
        // members to see what is kept.
        cBackupSpecEvent* blocks[] = {&block};
        const std::string body = "{\"SpecEvent\":[{" + members + "}]}";
        iBackupData::fromBody(blocks, "test", body.data(), body.size());
    }
};

TEST_F(cBackupSpecEventTest, WritesEveryKeyInOrder) {
    cBackupSpecEvent block;
    block.mVars = {"A:b:1", "B:s:-2"};
    block.mEventFlagRequests = {{7, 0}};
    block.mOnces = {3, 4};
    auto quest = std::make_unique<cBackupSpecEvent_Quest>();
    quest->mProgress = 2;
    quest->mProgressSub = 1;
    quest->mScriptPath = "Main/Q_Cove.vxs";
    // The four kinds of value record get their mType, 0 to 3, from their class: it is never set
    // here, yet the expected text contains it.
    auto standard = std::make_unique<cBackupSpecEvent_QuestValueStandard>();
    standard->mFlag = 1;
    standard->mName = "Wood";
    standard->mTypeName = "s32";
    standard->mValue = "1";
    standard->mQuota = "3";
    quest->mValues.push_back(std::move(standard));
    auto flag = std::make_unique<cBackupSpecEvent_QuestValueEventFlag>();
    flag->mName = "F";
    flag->mEventFlagHash = 8;
    flag->mbValue = 1;
    quest->mValues.push_back(std::move(flag));
    auto integer = std::make_unique<cBackupSpecEvent_QuestValueEventInt>();
    integer->mName = "I";
    integer->mEventFlagHash = 9;
    integer->mValue = -4;
    integer->mQuota = 6;
    quest->mValues.push_back(std::move(integer));
    auto receive = std::make_unique<cBackupSpecEvent_QuestValueEventReceive>();
    receive->mName = "R";
    receive->mEventMsg = 1;
    receive->mParamI = "5 -1";
    receive->mValue = 2;
    receive->mQuota = 3;
    quest->mValues.push_back(std::move(receive));
    block.mQuests.push_back(std::move(quest));
    block.mCompleteQuests = {"Main:5"};
    block.mArrives = {9};
    block.mWMLandmarks = {"9:2"};
    block.mTravels = {{"Cove_A", {"1", "0:3"}}};
    block.mEnemyGeneratorBreaks = {{11, 12, 1, 100.5f}};
    block.mMinings = {{10, 1, 21, 22, 3}};
    block.mNaturalResources = {{5, 6, 7, 8, Vx::Vec3{1.0f, 2.5f, -3.0f}}};
    block.mChapter = 1;
    block.mDaily_LastBegin = 1.5f;
    block.mDaily_LastComplete = 2.0f;
    block.mQuestInfo = 99;
    block.mWMCursorBgNameHash = 98;
    block.mTravelComplete = 12;
    block.mNaturalResource_Handle = 5;
    block.mEngawaDemoTableCount = 4;
    block.mEngawaDemoTablePosition = 1;
    block.mEngawaDemoRandomSeed = 77;
    std::string text;
    block.writeJson(text, 1);
    // Lists come first and single members after them. Members of records are quoted texts even
    // when they are numbers, while Onces and Arrives hold bare numbers. A value record writes its
    // own fields before mType, mFlag and mName, which the four kinds share. A whole float loses
    // its fraction, so 2.0f becomes "2".
    const std::string expected =
        "\t\"SpecEvent\":[{\n"
        "\t\t\"Vars\":[\n\t\t\t\"A:b:1\",\n\t\t\t\"B:s:-2\"\n\t\t],\n"
        "\t\t\"EventFlagRequests\":[\n\t\t\t{\n"
        "\t\t\t\t\"mEventFlagHash\"\t: \"7\",\n\t\t\t\t\"mType\"\t: \"0\"\n"
        "\t\t\t}\n\t\t],\n"
        "\t\t\"Onces\":[\n\t\t\t3,\n\t\t\t4\n\t\t],\n"
        "\t\t\"Quests\":[\n\t\t\t{\n"
        "\t\t\t\t\"Values\":[\n"
        "\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\"mTypeName\"\t: \"s32\",\n\t\t\t\t\t\t\"mValue\"\t: \"1\",\n\t\t\t\t\t\t\"mQuota\"\t: "
        "\"3\",\n"
        "\t\t\t\t\t\t\"mType\"\t: \"0\",\n\t\t\t\t\t\t\"mFlag\"\t: \"1\",\n\t\t\t\t\t\t\"mName\"\t: "
        "\"Wood\"\n"
        "\t\t\t\t\t},\n"
        "\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\"mEventFlagHash\"\t: \"8\",\n\t\t\t\t\t\t\"mbValue\"\t: \"1\",\n"
        "\t\t\t\t\t\t\"mType\"\t: \"1\",\n\t\t\t\t\t\t\"mFlag\"\t: \"0\",\n\t\t\t\t\t\t\"mName\"\t: \"F\"\n"
        "\t\t\t\t\t},\n"
        "\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\"mEventFlagHash\"\t: \"9\",\n\t\t\t\t\t\t\"mValue\"\t: "
        "\"-4\",\n\t\t\t\t\t\t\"mQuota\"\t: \"6\",\n"
        "\t\t\t\t\t\t\"mType\"\t: \"2\",\n\t\t\t\t\t\t\"mFlag\"\t: \"0\",\n\t\t\t\t\t\t\"mName\"\t: \"I\"\n"
        "\t\t\t\t\t},\n"
        "\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\"mEventMsg\"\t: \"1\",\n\t\t\t\t\t\t\"mParamI\"\t: \"5 "
        "-1\",\n\t\t\t\t\t\t\"mValue\"\t: \"2\",\n"
        "\t\t\t\t\t\t\"mQuota\"\t: \"3\",\n"
        "\t\t\t\t\t\t\"mType\"\t: \"3\",\n\t\t\t\t\t\t\"mFlag\"\t: \"0\",\n\t\t\t\t\t\t\"mName\"\t: \"R\"\n"
        "\t\t\t\t\t}\n"
        "\t\t\t\t],\n"
        "\t\t\t\t\"mProgress\"\t: \"2\",\n\t\t\t\t\"mProgressSub\"\t: \"1\",\n"
        "\t\t\t\t\"mScriptPath\"\t: \"Main/Q_Cove.vxs\"\n"
        "\t\t\t}\n\t\t],\n"
        "\t\t\"CompleteQuests\":[\n\t\t\t\"Main:5\"\n\t\t],\n"
        "\t\t\"Arrives\":[\n\t\t\t9\n\t\t],\n"
        "\t\t\"WMLandmarks\":[\n\t\t\t\"9:2\"\n\t\t],\n"
        "\t\t\"Travels\":[\n\t\t\t{\n"
        "\t\t\t\t\"Tickets\":[\n\t\t\t\t\t\"1\",\n\t\t\t\t\t\"0:3\"\n\t\t\t\t],\n"
        "\t\t\t\t\"mBgName\"\t: \"Cove_A\"\n"
        "\t\t\t}\n\t\t],\n"
        "\t\t\"EnemyGeneratorBreaks\":[\n\t\t\t{\n"
        "\t\t\t\t\"mBgHash\"\t: \"11\",\n\t\t\t\t\"mBgObjectId\"\t: \"12\",\n\t\t\t\t\"mSubId\"\t: \"1\",\n"
        "\t\t\t\t\"mTotalTime\"\t: \"100.5\"\n"
        "\t\t\t}\n\t\t],\n"
        "\t\t\"Minings\":[\n\t\t\t{\n"
        "\t\t\t\t\"mTotalDay\"\t: \"10\",\n\t\t\t\t\"mItemCategory\"\t: \"1\",\n\t\t\t\t\"mItemDbHash\"\t: "
        "\"21\",\n"
        "\t\t\t\t\"mBgHash\"\t: \"22\",\n\t\t\t\t\"mId\"\t: \"3\"\n"
        "\t\t\t}\n\t\t],\n"
        "\t\t\"NaturalResources\":[\n\t\t\t{\n"
        "\t\t\t\t\"mHandle\"\t: \"5\",\n\t\t\t\t\"mNameHash\"\t: \"6\",\n\t\t\t\t\"mZoneHash\"\t: \"7\",\n"
        "\t\t\t\t\"mBgObjectIndex\"\t: \"8\",\n\t\t\t\t\"mPosition\"\t: \"1,2.5,-3\"\n"
        "\t\t\t}\n\t\t],\n"
        "\t\t\"mChapter\"\t: \"1\",\n"
        "\t\t\"mDaily_LastBegin\"\t: \"1.5\",\n"
        "\t\t\"mDaily_LastComplete\"\t: \"2\",\n"
        "\t\t\"mQuestInfo\"\t: \"99\",\n"
        "\t\t\"mWMCursorBgNameHash\"\t: \"98\",\n"
        "\t\t\"mTravelComplete\"\t: \"12\",\n"
        "\t\t\"mNaturalResource_Handle\"\t: \"5\",\n"
        "\t\t\"mEngawaDemoTableCount\"\t: \"4\",\n"
        "\t\t\"mEngawaDemoTablePosition\"\t: \"1\",\n"
        "\t\t\"mEngawaDemoRandomSeed\"\t: \"77\"\n"
        "\t}],\n";
    EXPECT_EQ(text, expected);

    // Read back, every field and record comes again, and so does the text.
    cBackupSpecEvent read;
    // Cuts out what stands between the first { and the last }, since readBody() adds the SpecEvent
    // wrapper itself. This also drops the trailing comma, which the block writes for a next block
    // to follow.
    readBody(read, text.substr(text.find('{') + 1, text.rfind('}') - text.find('{') - 1));
    std::string again;
    read.writeJson(again, 1);
    EXPECT_EQ(again, expected);
    ASSERT_EQ(read.mQuests.size(), 1u);
    ASSERT_EQ(read.mQuests[0]->mValues.size(), 4u);
    // The saved mType 3 has to select this class, as the fields differ from kind to kind.
    EXPECT_NE(dynamic_cast<cBackupSpecEvent_QuestValueEventReceive*>(read.mQuests[0]->mValues[3].get()),
              nullptr);
}

TEST_F(cBackupSpecEventTest, AStateComesBackThroughAGameSave) {
    cSpecEvent& event = freshEvent();
    playOn(event);
    ASSERT_FALSE(HasFatalFailure());
    // Read before freshEvent() and the 1000 set below, so the comparison at the end shows that the
    // counter came from the save.
    const uint32_t counter = cNaturalResource::getHandleCounter();
    ASSERT_EQ(event.getNaturalResources().size(), 2u);
    const std::string before = sortedText(event);
    // A copy, because freshEvent() destroys the state that owns this deck.
    const std::vector<unsigned char> deck(event.mEngawaDemoDeck.getTable(),
                                          event.mEngawaDemoDeck.getTable() + 6);
    mSave->saveGame(1, false, 0.0f);
    drain();
    // Drops the manager that wrote the slot, so the data checked below has been read back from its
    // file.
    restartSave();
    mSave->readGameSlots({1}, true);
    drain();
    ASSERT_NE(mSave->getGameData(1), nullptr);
    const std::string body = mSave->getGameData(1)->toJson();
    // A flag is saved as name, type letter and value; s marks an integer and b a boolean.
    EXPECT_TRUE(contains(body, "\"ExampleCount:s:3\""));
    EXPECT_TRUE(contains(body, "\"Lamp:b:0\""));
    EXPECT_TRUE(contains(body, "\"mChapter\"\t: \"1\""));

    // The first event no longer exists after this call. Only before, counter and deck still
    // describe it.
    cSpecEvent& fresh = freshEvent();
    cNaturalResource::setHandleCounter(1000);
    // Building the new state may have recorded hooks already; clearing them leaves only those the
    // load would add.
    mWorld.mFlagHooks.clear();
    ASSERT_TRUE(mSave->loadGame(1));
    // Capturing the loaded state again gives the same text, which covers each member the block
    // writes. The checks below look at the live objects behind that text.
    EXPECT_EQ(sortedText(fresh), before);
    EXPECT_TRUE(mWorld.mFlagHooks.empty()) << "applying notifies no flag change";

    EXPECT_EQ(fresh.getIntByName("ExampleCount"), 3);
    EXPECT_FLOAT_EQ(fresh.getFloatByName("Ratio"), 0.75f);
    EXPECT_FALSE(fresh.getFlagByName("Lamp"));
    EXPECT_EQ(fresh.getEventFlagRequests().size(), 2u);
    EXPECT_EQ(fresh.getOnce(2), 1);
    EXPECT_EQ(fresh.getOnce(1), 0);
    ASSERT_EQ(fresh.getQuests().size(), 2u);
    // The block holds the path without Script/quest/, so the load has to put the folder back in
    // front.
    EXPECT_EQ(fresh.getQuests()[0]->getScriptPath(), "Script/quest/Main/Q_Cove.vxs");
    EXPECT_EQ(fresh.getQuests()[0]->mStage, 2);
    EXPECT_EQ(fresh.getQuests()[0]->mSubStage, 1);
    // The values come back by kind, in order (the block's text above holds their fields).
    const auto& values = fresh.getQuests()[0]->mValues;
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(static_cast<cQuestValue<int>&>(*values[1]).mQuota, 8);
    EXPECT_EQ(static_cast<cQuestValue<float>&>(*values[2]).mCurrent, 0.25f);
    EXPECT_EQ(values[3]->mFlag, 1);
    EXPECT_EQ(static_cast<cQuestValueEventInt&>(*values[4]).mCurrent, 3);
    const auto& boss = dynamic_cast<cQuestValueEventReceive&>(*values[5]);
    EXPECT_EQ(boss.mParameter1, 0xFFFFFFF0u);
    EXPECT_EQ(boss.mParameter2, 7u);
    EXPECT_EQ(boss.mCount, 2);
    EXPECT_EQ(boss.mQuota, 3);
    // A value refers to its quest, and that has to be the restored one, as the old quest is gone.
    for (const auto& value : values) EXPECT_EQ(&value->getQuest(), fresh.getQuests()[0].get());
    // mCurrent is the id of a live quest, while the save holds the hash of the quest's key, so the
    // load has to translate one into the other.
    EXPECT_EQ(fresh.getQuestInfo().mCurrent, fresh.getQuests()[1]->mId) << "the tracked quest";
    EXPECT_EQ(fresh.getCompleteQuests().size(), 2u);
    EXPECT_EQ(fresh.isArrived(hash("Cove")), 1);
    EXPECT_EQ(fresh.isArrived(hash("Home")), 0);
    EXPECT_EQ(fresh.mWMLandmarks[hash("Cove")], 1);
    EXPECT_EQ(ticket(fresh, 0, 0).mComplete, 1);
    EXPECT_EQ(static_cast<CountTicket&>(ticket(fresh, 0, 0)).mCount, 6);
    EXPECT_EQ(static_cast<CountTicket&>(ticket(fresh, 1, 0)).mCount, 2);
    EXPECT_EQ(ticket(fresh, 1, 1).mComplete, 1);
    ASSERT_EQ(fresh.mEnemyGeneratorBreaks.size(), 1u);
    EXPECT_EQ(fresh.mEnemyGeneratorBreaks[0].mTime, 100.5f);
    ASSERT_EQ(fresh.mMiningRecords.size(), 1u);
    EXPECT_EQ(fresh.mMiningRecords[0].mItemHash, hash("Ore"));
    ASSERT_EQ(fresh.getNaturalResources().size(), 2u);
    // The resource points into the loaded table; its row is found again through the name hash.
    EXPECT_EQ(fresh.getNaturalResources()[0]->mpRow,
              cNaturalResource::getTable()->find(hash("Herb")).front());
    // The 1000 has to be gone, so that resources made after the load go on from the saved
    // numbering.
    EXPECT_EQ(cNaturalResource::getHandleCounter(), counter);
    EXPECT_EQ(fresh.mTravelPoints, 12);
    EXPECT_EQ(fresh.mDailyComplete, 31.25f);
    EXPECT_EQ(fresh.mEngawaDemoDeck.getSize(), 6);
    EXPECT_EQ(fresh.mEngawaDemoDeck.getCursor(), 2);
    EXPECT_TRUE(std::equal(deck.begin(), deck.end(), fresh.mEngawaDemoDeck.getTable()))
        << "the deck deals the same order";
}

TEST_F(cBackupSpecEventTest, CaptureReadsTheLiveStateAsSaved) {
    cSpecEvent& event = freshEvent();
    playOn(event);
    ASSERT_FALSE(HasFatalFailure());
    // Quests are kept in the order they were started, so index 0 is the cove quest and index 1 the
    // song.
    cQuest* cove = event.getQuests()[0].get();
    cove->mValues.clear();
    cove->mValues.push_back(std::make_unique<cQuestValueEventInt>(*cove, "Wood", 0, 4));
    static_cast<cQuestValueEventInt&>(*cove->mValues[0]).mCurrent = 4;
    // A quest script outside the quest folder keeps its whole path.
    loadScript("Main/Q_Rice.vxs", 4);
    ASSERT_NE(event.startQuest("Main/Q_Rice.vxs", false), nullptr);
    cBackupSpecEvent block;
    event.captureBackup(block);
    // The capture lists the flags by name without help from the test. FreePlay is missing because
    // it stands at its default, while Lamp is listed with 0 because its default is 1. Floats are
    // written with six decimals.
    EXPECT_EQ(block.mVars, (std::vector<std::string>{"101_Do_Main_Cove_First:b:1", "ExampleCount:s:3",
                                                     "Lamp:b:0", "Ratio:f:0.750000"}));
    ASSERT_EQ(block.mQuests.size(), 3u);
    EXPECT_EQ(block.mQuests[0]->mScriptPath, "Main/Q_Cove.vxs");
    // Nothing was cut off this path, whereas index 0 lost its Script/quest/. The two texts look
    // alike although the scripts lie in different folders.
    EXPECT_EQ(block.mQuests[2]->mScriptPath, "Main/Q_Rice.vxs");
    ASSERT_EQ(block.mQuests[0]->mValues.size(), 1u);
    const auto* value =
        dynamic_cast<const cBackupSpecEvent_QuestValueEventInt*>(block.mQuests[0]->mValues[0].get());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->mName, "Wood");
    EXPECT_EQ(value->mValue, 4);
    EXPECT_EQ(block.mQuestInfo, hash("Y_Song"));
    // The quest type is written by name and the key as a decimal hash.
    EXPECT_EQ(block.mCompleteQuests,
              (std::vector<std::string>{"Main:" + std::to_string(hash("Q_Rice")), "Yohamon:77"}));
    // Only a stage that has been reached is listed, so Home and Forest are missing although they
    // have entries.
    EXPECT_EQ(block.mArrives, (std::vector<uint32_t>{hash("Cove")}));
    EXPECT_EQ(block.mWMLandmarks.size(), 4u);
    ASSERT_EQ(block.mTravels.size(), 2u);
    EXPECT_EQ(block.mTravels[1].mBgName, "Cove_B");
    // A count of 2 without completion gives "0:2"; the second ticket has only its flag to save.
    EXPECT_EQ(block.mTravels[1].mTickets, (std::vector<std::string>{"0:2", "1"}));
    EXPECT_EQ(block.mChapter, 1);
    EXPECT_EQ(block.mEngawaDemoRandomSeed, 99u);

    // The world-map cursor is saved only on the world map with a cursor stage.
    struct {
        const char* stage;
        const char* cursor;
        uint32_t expected;
    } const cases[] = {{"WorldMap", "Forest", hash("Forest")}, {"WorldMap", "", 0}, {"Home", "Forest", 0}};
    // The same block is captured into each time, so the 0 expected in the second row also shows
    // that the hash left by the first row is overwritten.
    for (const auto& c : cases) {
        sBg bg;
        const std::unique_ptr<cBgDatabase> database = makeStageDatabase(c.stage);
        tBg stage(*database);
        bg.addTask(&stage);
        mWorld.mCursorStage = c.cursor;
        event.captureBackup(block);
        EXPECT_EQ(block.mWMCursorBgNameHash, c.expected) << c.stage << " " << c.cursor;
        // The stage is a local that goes out of scope before bg does, so bg has to let go of it
        // first.
        bg.killTasks();
    }
}

TEST_F(cBackupSpecEventTest, SavedTextsAreAppliedByTheirOwnRules) {
    cSpecEvent& event = freshEvent();
    // The block doesn't confirm these values, so they show whether a restore clears the old state
    // or merely adds to it.
    event.setFlagByName("FreePlay", true);
    event.setIntByName("ExampleCount", 9);
    event.setOnce(1, 1);
    event.setArrived(hash("Home"), 1);
    event.mCompleteQuests = {{2, 5}};
    cBackupSpecEvent block;
    // "0x10" is read with its prefix and gives 16. The letter only has to be a known one: Ratio is
    // marked b, yet its 0.25 arrives as a float. The other four entries are skipped: x is no known
    // letter, Missing names no flag, and the last two have two and four parts instead of three.
    block.mVars = {"ExampleCount:s:0x10",      "Ratio:b:0.25",      "Lamp:x:0", "Missing:b:1",
                   "101_Do_Main_Cove_First:b", "FreePlay:b:1:extra"};
    // 12345 is no one-time event of the table, and 7 in the next list is no stage with an entry.
    block.mOnces = {2, 12345};
    block.mArrives = {hash("Cove"), 7};
    // The stage hash may be decimal or hexadecimal with 0x. The value "12" has to come out as 1,
    // like its first digit. Home comes without a value and keeps the 2 that freshEvent() gave it.
    block.mWMLandmarks = {std::to_string(hash("Cove")) + ":12",
                          "0x" + Vx::formatString("%x", hash("Forest")) + ":2", "5:1",
                          std::to_string(hash("Home")), "::"};
    // An entry needs a known type name and exactly one key. Three drop out: Bogus is no type, Main
    // has no key, and "Main:1:2" has a part too many. Other is accepted as type 7.
    block.mCompleteQuests = {"Yohamon:0x10", "Bogus:5", "Main", "Main:1:2", "Other:7"};
    // Stages are matched by name, so Cove_B reaches stage 1 although it is listed first. In "7:3"
    // the non-zero flag becomes 1 and the count 3. The third text has no ticket to go to, Nowhere
    // matches no stage, and Cove_A without texts leaves its tickets incomplete.
    block.mTravels = {{"Cove_B", {"7:3", "0", "1"}}, {"Nowhere", {"1"}}, {"Cove_A", {}}};
    event.restoreBackup(block);

    EXPECT_EQ(event.getIntByName("ExampleCount"), 16);
    EXPECT_FLOAT_EQ(event.getFloatByName("Ratio"), 0.25f) << "read by the flag's own type";
    EXPECT_TRUE(event.getFlagByName("Lamp")) << "a wrong letter is skipped: the default stays";
    EXPECT_FALSE(event.getFlagByName("101_Do_Main_Cove_First"));
    // The entry with four parts was skipped, so the true set at the start has gone back to the
    // default of 0.
    EXPECT_FALSE(event.getFlagByName("FreePlay"));
    EXPECT_EQ(event.getOnce(1), 0);
    EXPECT_EQ(event.getOnce(2), 1);
    EXPECT_EQ(event.isArrived(hash("Home")), 0);
    EXPECT_EQ(event.isArrived(hash("Cove")), 1);
    EXPECT_EQ(event.mArrives.size(), 3u) << "unknown stages add no entry";
    EXPECT_EQ(event.mWMLandmarks[hash("Cove")], 1);
    EXPECT_EQ(event.mWMLandmarks[hash("Forest")], 2);
    EXPECT_EQ(event.mWMLandmarks[hash("Home")], 2);
    EXPECT_EQ(event.mWMLandmarks.size(), 4u);
    // The earlier {2, 5} is gone: the saved list replaces the live one.
    EXPECT_EQ(event.getCompleteQuests(), (std::vector<cSpecEvent::COMPLETE_QUEST_T>{{1, 16}, {7, 7}}));
    EXPECT_EQ(ticket(event, 1, 0).mComplete, 1);
    EXPECT_EQ(static_cast<CountTicket&>(ticket(event, 1, 0)).mCount, 3);
    EXPECT_EQ(ticket(event, 1, 1).mComplete, 0);
    EXPECT_EQ(ticket(event, 0, 0).mComplete, 0);
}

TEST_F(cBackupSpecEventTest, FlagsResetWithoutNotice) {
    struct {
        bool fix;
        bool freePlay;
    } const cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        // A new state for each row, so the fix flag set in one can't reach another.
        cSpecEvent& event = freshEvent();
        // A story flag that starts true: only a fixed flag set keeps it so.
        static_cast<cEventFlag<bool>*>(event.findEventFlagByName("FreePlay"))->mDefault = 1;
        event.setFlagByName("FreePlay", false);
        event.setIntByName("ExampleCount", 9);
        // Drops what the two setters above may have recorded, so that a hook found later can only
        // come from the restore.
        mWorld.mFlagHooks.clear();
        if (c.fix) mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
        // An empty block names no flags, so the values below come from the reset alone. FreePlay
        // ends at false although its default is now 1, unless the fix flag is set; ExampleCount
        // goes back to 0 either way.
        event.restoreBackup(cBackupSpecEvent());
        EXPECT_EQ(event.getIntByName("ExampleCount"), 0) << c.fix;
        EXPECT_EQ(event.getFlagByName("FreePlay"), c.freePlay) << c.fix;
        EXPECT_TRUE(mWorld.mFlagHooks.empty());
    }
}

TEST_F(cBackupSpecEventTest, DeckQuestsAndResourcesThatCannotComeBack) {
    cSpecEvent& event = freshEvent();
    event.setupEngawaDemoTable(5, 1, 3);
    // Copied before the restore, so that the live deck can be compared with what it held.
    const std::vector<unsigned char> dealt(event.mEngawaDemoDeck.getTable(),
                                           event.mEngawaDemoDeck.getTable() + 5);
    cBackupSpecEvent block;
    // This quest has no script file. It comes first in the list to show that its failure doesn't
    // stop the next quest from being restored.
    auto lost = std::make_unique<cBackupSpecEvent_Quest>();
    lost->mScriptPath = "Main/Q_Gone.vxs";
    block.mQuests.push_back(std::move(lost));
    auto kept = std::make_unique<cBackupSpecEvent_Quest>();
    kept->mScriptPath = "Main/Q_Rice.vxs";
    // With an empty type name no value can be made from this record, so the record is lost while
    // its quest stays.
    kept->mValues.push_back(std::make_unique<cBackupSpecEvent_QuestValueStandard>());
    block.mQuests.push_back(std::move(kept));
    // Q_Cove has a table row and a script but isn't among the saved quests, so nothing is tracked,
    // which reads as -1.
    block.mQuestInfo = hash("Q_Cove");
    const uint32_t zone = hash("Field");
    // Only the first can come back, with its handle 4. Weed is no row of the resource table, and 9
    // is the hash of no zone.
    block.mNaturalResources = {
        {4, hash("Herb"), zone, 1, {}}, {5, hash("Weed"), zone, 1, {}}, {6, hash("Herb"), 9, 1, {}}};
    mark();
    event.restoreBackup(block);
    EXPECT_EQ(event.mEngawaDemoDeck.getSize(), 5) << "a saved deck of size 0 leaves the live one";
    EXPECT_TRUE(std::equal(dealt.begin(), dealt.end(), event.mEngawaDemoDeck.getTable()));
    ASSERT_EQ(event.getQuests().size(), 1u);
    EXPECT_EQ(event.getQuests()[0]->mpRow->mKey, "Q_Rice");
    EXPECT_TRUE(event.getQuests()[0]->mValues.empty()) << "a standard record without a type name";
    EXPECT_TRUE(contains(log(), "iQuestValue::create: Standard - Unknown type ()"));
    EXPECT_EQ(event.getQuestInfo().mCurrent, -1) << "the tracked quest is not among them";
    ASSERT_EQ(event.getNaturalResources().size(), 1u);
    EXPECT_EQ(event.getNaturalResources()[0]->mHandle, 4u);
    EXPECT_TRUE(contains(log(), "cQuest::create: Script Not Found Script/quest/Main/Q_Gone.vxs"));
    EXPECT_TRUE(contains(log(), "Natural resource dropped (row 0x" + Vx::formatString("%x", hash("Weed"))));
    EXPECT_TRUE(contains(log(), "zone 0x9)"));

    // A position past the deck's end starts the deal again from the top.
    block.mNaturalResources.clear();
    block.mEngawaDemoTableCount = 3;
    block.mEngawaDemoTablePosition = 200;
    event.restoreBackup(block);
    EXPECT_EQ(event.mEngawaDemoDeck.getSize(), 3);
    // Read before next() moves the deck on. Position 200 doesn't exist among three entries, so the
    // next one dealt has to be the top one.
    const unsigned char first = event.mEngawaDemoDeck.getTable()[0];
    EXPECT_EQ(event.mEngawaDemoDeck.next(false), first);
}

// Damaged members: each is logged; a list of the wrong type keeps what it held, elements
// of the wrong type are skipped, and members missing from an element leave its defaults.
TEST_F(cBackupSpecEventTest, DamagedMembersAreLoggedAndSkipped) {
    // members goes into the body and check looks at the block afterwards. error is only printed
    // when the error count doesn't rise; it isn't searched for in the log.
    struct {
        const char* members;
        const char* error;
        std::function<bool(const cBackupSpecEvent&)> check;
    } const cases[] = {
        {R"("Vars":"A:b:1")", "Vars is not an array",
         [](const cBackupSpecEvent& b) { return b.mVars == std::vector<std::string>{"Kept:b:1"}; }},
        {R"("Vars":["A:b:1",5,{}])", "Vars[1] is not a text",
         [](const cBackupSpecEvent& b) { return b.mVars == std::vector<std::string>{"A:b:1"}; }},
        {R"("Onces":[1,"2",1e300,-1])", "Onces[1] is not a number",
         [](const cBackupSpecEvent& b) {
             // The text "2" is skipped, 1e300 fits no uint32_t and becomes 0, and -1 wraps to
             // 0xFFFFFFFF, so three of the four elements remain.
             return b.mOnces == std::vector<uint32_t>{1, 0, 0xFFFFFFFFu};
         }},
        {R"("Quests":[3,{"Values":[{"mType":"9"},{"mName":"n"},{"mType":"1","mEventFlagHash":[1],"mbValue":"1"}],"mProgress":"4"}])",
         "Quests[0] is not an object",
         [](const cBackupSpecEvent& b) {
             // The number 3 is no quest, so one of two is left. Of its three values, mType 9 is
             // unknown and the second has no mType, so again one is left.
             if (b.mQuests.size() != 1 || b.mQuests[0]->mProgress != 4 || b.mQuests[0]->mValues.size() != 1)
                 return false;
             const auto* v =
                 dynamic_cast<const cBackupSpecEvent_QuestValueEventFlag*>(b.mQuests[0]->mValues[0].get());
             // The array given for mEventFlagHash leaves that member at 0, and reading goes on to
             // mbValue.
             return v && v->mEventFlagHash == 0 && v->mbValue == 1;
         }},
        {R"("Quests":[{"Values":{}}])", "Values is not an array",
         [](const cBackupSpecEvent& b) { return b.mQuests.size() == 1 && b.mQuests[0]->mValues.empty(); }},
        {R"("Travels":[{"Tickets":"1","mBgName":"A"},{"Tickets":["1",2]}])", "Tickets[1] is not a text",
         [](const cBackupSpecEvent& b) {
             // A bad Tickets member costs only itself: the first travel still gets its name. In
             // the second the number 2 is skipped and the text before it kept.
             return b.mTravels.size() == 2 && b.mTravels[0].mBgName == "A" &&
                    b.mTravels[0].mTickets.empty() && b.mTravels[1].mTickets == std::vector<std::string>{"1"};
         }},
        {R"("NaturalResources":[{"mHandle":"3","mPosition":{}},{"mPosition":"1,x,2"}],"mChapter":"0x7")",
         "mPosition is not a value",
         [](const cBackupSpecEvent& b) {
             // Both resources stay although their positions are damaged, and the chapter's "0x7"
             // is read with its prefix.
             return b.mNaturalResources.size() == 2 && b.mNaturalResources[0].mHandle == 3 && b.mChapter == 7;
         }},
        {R"("Minings":[{"mTotalDay":"9"}],"EnemyGeneratorBreaks":[[]])",
         "EnemyGeneratorBreaks[0] is not an object",
         [](const cBackupSpecEvent& b) {
             // An array stands where a break record is expected, so no break is added. A mining
             // record that gives only its day is still taken.
             return b.mMinings.size() == 1 && b.mMinings[0].mDay == 9 && b.mEnemyGeneratorBreaks.empty();
         }},
    };
    // Only the first error lines of a run reach the log; the count tells them all.
    for (const auto& c : cases) {
        cBackupSpecEvent block;
        // Tells a kept list from a replaced one: a readable Vars array drops this entry, a wrong
        // type leaves it.
        block.mVars = {"Kept:b:1"};
        // Taken anew for each row, because the rows before it have already raised the count.
        const uint32_t errors = Vx::sLogger::get()->getErrorCount();
        readBody(block, c.members);
        EXPECT_GT(Vx::sLogger::get()->getErrorCount(), errors) << c.members << ": " << c.error;
        EXPECT_TRUE(c.check(block)) << c.members;
    }

    // A body without the block, or with a block of the wrong shape, leaves it whole.
    for (const char* body :
         {R"({"Other":[{}]})", R"({"SpecEvent":{"Vars":[]}})", R"({"SpecEvent":[{"mChapter":[]}]})"}) {
        // The block is absent, then an object where a list is expected, then present with an array
        // for a number. The preset values tell a member left alone from one that was cleared or
        // reset to its default.
        cBackupSpecEvent block;
        block.mVars = {"Kept:b:1"};
        block.mChapter = 3;
        cBackupSpecEvent* blocks[] = {&block};
        iBackupData::fromBody(blocks, "test", body, std::strlen(body));
        EXPECT_EQ(block.mVars, std::vector<std::string>{"Kept:b:1"}) << body;
        EXPECT_EQ(block.mChapter, 3) << body;
    }
}

}  // namespace
