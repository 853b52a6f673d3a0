// Quest progress in the event state: quests started from assembled scripts, the completed
// list in display order, the quest-info events and fade, rewards and the daily dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/sound/PlayedSounds.h"
#include "items/cSpecDb.h"
#include "quest/cQuest.h"
#include "quest/cQuestInfo.h"
#include "quest/cResourceCsvQuest.h"
#include "sound/sAudio.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "widget/sHud.h"

namespace {

using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::scriptTrace;
using yoha::test::SpecFixture;

// A quest script that records "tag:0" every frame it runs and never ends by itself.
std::string loopingScript(int tag) {
    // The tag goes into b2, which is how the trace tells quests apart: tag 2 shows up as "2:0".
    // The jump back to the label keeps the task alive, so a quest made from it leaves only on a
    // completion request or when its script is terminated.
    return ".script 1 0 4\ntop: 63.1 b2=" + std::to_string(tag) + "\n 1.0 n16=1\n 2.0 @top\n";
}

// Builds the whole set of tables and scripts first and the spec last, because the event state
// picks up its quest tables and rewards during setup. Tests then start quests by script path and
// drive them by calling update() once per frame. The in-game process is off until a test sets
// mWorld.mbGameProcess.
class cSpecEventQuestTest : public SpecFixture {
protected:
    static void SetUpTestSuite() { yoha::test::registerScriptCommands(); }

    void SetUp() override {
        SpecFixture::SetUp();
        // The trace is reached through a free function and outlives a fixture, so steps recorded
        // by an earlier test would otherwise show up in this one.
        scriptTrace().clear();
        mFile->addReadCallback(new cFileReadCbCsvQuest());
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        // Four rows but three quests, since the summary row only belongs to Q_Cove. The row order
        // Cove, Rice, Fish is also the order in which the tests expect completed quests to be
        // listed.
        resident("Param/Game/Quest/Main.csvq", csvTable(header, {{"Q_Cove", "J-Cove", "Cove"},
                                                                 {"Q_Cove_Summary", "-", "-"},
                                                                 {"Q_Rice", "J-Rice", "Rice"},
                                                                 {"Q_Fish", "J-Fish", "Fish"}}));
        resident("Param/Game/Quest/Yohamon.csvq", csvTable(header, {{"Y_Song", "J-Song", "Song"}}));
        // Covers the reward forms: a hexadecimal amount (0x64 is 100), two items parted by a line
        // break, an item with a count (/3) and one without, an item that no database has, and a
        // name used twice.
        resident("Param/Game/QuestReward.csv",
                 csvTable({"Name", "Kohaku", "Item"}, {{"R_Cove", "0x64", "M:Wood\nF:Grain_Genmai/3"},
                                                       {"R_None", "0", "-"},
                                                       {"R_Missing", "5", "M:Nothing"},
                                                       {"R_None", "7", "-"}}));
        // The English text holds the title mark twice so that a test can see how many of them get
        // replaced.
        resident("Text/Event/Common.csvtxt", csvTable(header, {{"Quest_CompleteReport", "J ~QuestTitle~",
                                                                "Done: ~QuestTitle~ (~QuestTitle~)"}}));
        // Each script has its own tag, so a trace such as "1:0", "2:0" shows both which quests ran
        // and in what order.
        const std::pair<const char*, int> scripts[] = {
            {"Main/Q_Cove", 1}, {"Main/Q_Rice", 2}, {"Main/Q_Fish", 3}, {"Yohamon/Y_Song", 4}};
        for (const auto& [name, tag] : scripts)
            loadScript(std::string("Script/quest/") + name + ".vxs", loopingScript(tag));
        // The story around the quests.
        resident("Param/Game/EventFlag.csv",
                 flagTable({"101_Do_Main_Cove_First,bool,0,1,-", "201_Moku_Begin,bool,0,1,-",
                            "205_Dinner,bool,0,1,-", "305_Kappa_TanboHelp,bool,0,1,-",
                            "406_HomeTalk,bool,0,1,-"}));
        resident("Param/Game/ChapterInfo.csv",
                 "Name,Number,Stage,Area,Flag\rFirst,101,Cove,-,101_Do_Main_Cove_First\r");
        // Declares the one-time values 1, 16 (written 0x10) and 3. A number outside this list,
        // such as 99, cannot be stored.
        writeData("Param/Game/EventOnce.json", R"({"-":[{"Home":"1,0x10","_e":"0"},{"Cove":"3"}]})");
        // Setup has to come after all the tables above: the quest tables and rewards are taken
        // here, and one that is absent is logged as not found.
        makeSpec().setup();
        mEvent = mSpec->getEvent();
    }

    void loadScript(const std::string& path, const std::string& text) {
        const std::vector<uint8_t> image = yoha::test::assembleScript(text);
        // The string is built from an iterator range, not from a C string, so zero bytes inside
        // the script image are kept.
        resident(path, std::string(image.begin(), image.end()));
    }

    static std::string path(const std::string& name) { return "Script/quest/" + name + ".vxs"; }

    // The keys of the completed records, in list order.
    std::vector<std::string> completedKeys() const {
        // A record holds no readable key, so each one is looked up in the quest tables. One
        // without a row shows as "?" instead of being skipped, which keeps the length and
        // positions of the result true to the list.
        std::vector<std::string> keys;
        for (const cSpecEvent::COMPLETE_QUEST_T& record : mEvent->getCompleteQuests()) {
            const cResourceQuest* row = mEvent->findCompleteQuestRow(record);
            keys.push_back(row ? row->mKey : "?");
        }
        return keys;
    }

    // Asks the quest to complete and runs one frame of play.
    void finish(cQuest* quest) {
        // This is only a request, which the quest acts on when it is next updated. Quests are not
        // updated without the in-game process, so mbGameProcess must be set first. The same update
        // also runs the other active quests, and the finished quest leaves the list, so its
        // pointer must not be used afterwards.
        quest->mCompleteRequested = 1;
        mEvent->update();
    }

    // Sees only events that have not yet been moved to mQueue, so it has to be called before the
    // next update().
    std::vector<uint8_t> pendingKinds() const {
        std::vector<uint8_t> kinds;
        for (const QUEST_INFO_EVENT_T& e : mEvent->getQuestInfo().getPendingEvents())
            kinds.push_back(e.mKind);
        return kinds;
    }

    cSpecEvent* mEvent = nullptr;
};

TEST_F(cSpecEventQuestTest, TablesAndRewardsAreTakenAtSetUp) {
    ASSERT_NE(mEvent->mQuestTables[0], nullptr);
    ASSERT_NE(mEvent->mQuestTables[1], nullptr);
    // The fourth row of Main.csvq is the summary and is not counted.
    EXPECT_EQ(mEvent->mQuestTables[0]->getQuests().size(), 3u);
    // A missing table is not fatal: its slot stays null, a line is logged and the other tables
    // still load.
    for (const char* missing : {"Dudavi", "Duvad", "Dud", "Diveriv", "Zuro", "Other"}) {
        EXPECT_EQ(mEvent->mQuestTables[cResourceCsvQuest::ownerOfFileName(missing)], nullptr);
        EXPECT_TRUE(contains(log(), std::string("Resource Not Found Param/Game/Quest/") + missing + ".csvq"));
    }
    // Four rows give three rewards because R_None appears twice and rewards are keyed by the hash
    // of the name.
    ASSERT_EQ(mEvent->mQuestRewards.size(), 3u);
    const cSpecEvent::QUEST_REWARD_T& cove = *mEvent->mQuestRewards.at(Vx::hashString("R_Cove"));
    EXPECT_EQ(cove.mKohaku, 100);
    ASSERT_EQ(cove.mItems.size(), 2u);
    // The letter before the colon selects the category: "F:" gives 1, while "M:" gives 0. The
    // count after the slash is split off before the name is hashed, so the code is that of
    // "Grain_Genmai" alone.
    EXPECT_EQ(cove.mItems[1].mCategory, 1);
    EXPECT_EQ(cove.mItems[1].mCode, Vx::hashString("Grain_Genmai"));
    EXPECT_EQ(cove.mItems[1].mCount, 3);
    const cSpecEvent::QUEST_REWARD_T& none = *mEvent->mQuestRewards.at(Vx::hashString("R_None"));
    EXPECT_EQ(none.mKohaku, 7) << "a later row of the same name replaces the earlier";
    EXPECT_TRUE(none.mItems.empty());
}

TEST_F(cSpecEventQuestTest, StartingQuests) {
    cQuest* cove = mEvent->startQuest(path("Main/Q_Cove"), true);
    ASSERT_NE(cove, nullptr);
    EXPECT_EQ(cove->mpRow->mKey, "Q_Cove");
    // The id is the handle of the script's file entry, which ties one id to one path.
    EXPECT_EQ(cove->mId, mFile->find(path("Main/Q_Cove"))->getHandle());
    EXPECT_EQ(scriptTrace(), std::vector<std::string>{"1:0"}) << "the script's first step runs at creation";

    // Tracking: the display shows it and a start event carries its id and progress.
    const cQuestInfo& info = mEvent->getQuestInfo();
    EXPECT_EQ(info.mCurrent, cove->mId);
    EXPECT_EQ(info.mPrevious, -1);
    // Taken as a copy, because the update at the end of the test empties the pending list and the
    // same events are then compared with the queue.
    const std::vector<QUEST_INFO_EVENT_T> events = info.getPendingEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mKind, cQuestInfo::KIND_SHOWN);
    EXPECT_EQ(events[1], (QUEST_INFO_EVENT_T{cove->mId, cQuestInfo::KIND_START, 0, 0xFF, ""}));

    // The same path gives the running quest; nothing is made or queued.
    scriptTrace().clear();
    EXPECT_EQ(mEvent->startQuest(path("Main/Q_Cove"), true), cove);
    EXPECT_EQ(mEvent->getQuests().size(), 1u);
    EXPECT_EQ(info.getPendingEvents().size(), 2u);
    EXPECT_TRUE(scriptTrace().empty());

    // Untracked: running, not shown.
    cQuest* rice = mEvent->startQuest(path("Main/Q_Rice"), false);
    ASSERT_NE(rice, nullptr);
    EXPECT_EQ(info.mCurrent, cove->mId);
    EXPECT_EQ(info.getPendingEvents().size(), 2u);

    // The update moves the pending events behind the queue, in order.
    mEvent->update();
    // The in-game process is still off here, so moving events to the queue does not depend on
    // quests being run.
    EXPECT_TRUE(info.getPendingEvents().empty());
    EXPECT_EQ(info.mQueue, events);
}

TEST_F(cSpecEventQuestTest, QuestsThatCannotBeMadeAddNothing) {
    loadScript("Script/quest/Nobody/Q_Cove.vxs", loopingScript(9));
    loadScript("Script/quest/Main/Q_Unlisted.vxs", loopingScript(9));
    loadScript("Script/quest/Main/Q_Fish_Summary.vxs", loopingScript(9));  // a summary row is no quest
    struct Case {
        std::string path;
        std::string line;
    };
    // Each case stops at a different check. Q_NotLoaded has no table row either, yet the script is
    // what gets reported, so the file is looked up before the row. Nobody/Q_Cove has a loaded
    // script and a key that exists in Main, but its folder names no owner.
    const Case cases[] = {
        {path("Main/Q_NotLoaded"), "cQuest::create: Script Not Found Script/quest/Main/Q_NotLoaded.vxs"},
        {"Script/quest/Nobody/Q_Cove.vxs", "cQuest::create: Owner Unknown Script/quest/Nobody/Q_Cove.vxs"},
        {path("Main/Q_Unlisted"), "cQuest::create: Resource Not Found Q_Unlisted"},
        {path("Main/Q_Fish_Summary"), "cQuest::create: Resource Not Found Q_Fish_Summary"},
    };
    for (const Case& c : cases) {
        // Marks the log anew for each case, so a line from an earlier case cannot satisfy this
        // one.
        mark();
        EXPECT_EQ(mEvent->startQuest(c.path, true), nullptr) << c.path;
        EXPECT_TRUE(contains(logSinceMark(), c.line)) << c.path << "\n" << logSinceMark();
    }
    EXPECT_TRUE(mEvent->getQuests().empty());
    EXPECT_TRUE(mEvent->getQuestInfo().getPendingEvents().empty());
    EXPECT_EQ(mEvent->getQuestInfo().mCurrent, -1);
    // No step was traced, so each of these quests was turned down before its script could run.
    EXPECT_TRUE(scriptTrace().empty());
}

TEST_F(cSpecEventQuestTest, ABrokenScriptFailsAndReleasesItsFile) {
    // A real row, but the bytes are no script: the task has no code.
    const std::string broken = path("Main/Q_Fish");
    // SetUp has already placed a working script under this path. It has to go first so that the
    // three bytes below can take its place.
    mFile->release(mFile->getHandle(Vx::cPath(broken.c_str())));
    resident(broken, "abc");
    mark();
    EXPECT_EQ(mEvent->startQuest(broken, false), nullptr);
    EXPECT_TRUE(
        contains(logSinceMark(), "cQuest::create: Script create failed. (Script/quest/Main/Q_Fish.vxs)"));
    EXPECT_TRUE(mEvent->getQuests().empty());
    // The quest's own reference went with it: one release ends the entry.
    EXPECT_TRUE(mFile->release(mFile->getHandle(Vx::cPath(broken.c_str()))));
}

TEST_F(cSpecEventQuestTest, QuestsRunOnlyWithTheGameProcessAndLeaveWhenDone) {
    cQuest* cove = mEvent->startQuest(path("Main/Q_Cove"), false);
    cQuest* rice = mEvent->startQuest(path("Main/Q_Rice"), false);
    cQuest* fish = mEvent->startQuest(path("Main/Q_Fish"), false);
    ASSERT_TRUE(cove && rice && fish);
    // Starting the quests already ran one step of each script, and those three entries must not be
    // mistaken for steps made by update().
    scriptTrace().clear();
    mEvent->update();
    EXPECT_TRUE(scriptTrace().empty()) << "no in-game process: quests wait";

    mWorld.mbGameProcess = true;
    mEvent->update();
    EXPECT_EQ(scriptTrace(), (std::vector<std::string>{"1:0", "2:0", "3:0"}));

    // The first one finishes: it leaves, and the next ones still run in the same pass.
    scriptTrace().clear();
    finish(cove);
    // The finishing quest still runs its script in its last pass, hence "1:0". Seeing "2:0" and
    // "3:0" as well shows that taking an entry out during the pass does not make the loop skip its
    // neighbour.
    EXPECT_EQ(scriptTrace(), (std::vector<std::string>{"1:0", "2:0", "3:0"}));
    ASSERT_EQ(mEvent->getQuests().size(), 2u);
    EXPECT_EQ(mEvent->getQuests()[0].get(), rice);
    EXPECT_EQ(completedKeys(), std::vector<std::string>{"Q_Cove"});

    // Progress requests: a requested stage wins over an advance; the advance follows.
    rice->mAdvanceRequested = 1;
    // One update uses up both requests. The stage becomes 4, not 5, and the advance flag is
    // cleared without adding anything, so it has to be set again below to go from 4 to 5. A stage
    // change also puts the sub-stage back to 0.
    rice->mRequestedStage = 4;
    rice->mSubStage = 2;
    mEvent->update();
    EXPECT_EQ(rice->mStage, 4);
    EXPECT_EQ(rice->mSubStage, 0);
    EXPECT_EQ(rice->mAdvanceRequested, 0);
    EXPECT_EQ(rice->mRequestedStage, cQuest::kNoStage);
    rice->mAdvanceRequested = 1;
    mEvent->update();
    EXPECT_EQ(rice->mStage, 5);

    // A quest whose script ended leaves at its next update, without being recorded.
    fish->getScript()->terminate();
    EXPECT_EQ(fish->getScript(), nullptr);
    // Terminating the script only empties the quest's script pointer. The quest itself stays in
    // the list until this update removes it, and since it never completed, the completed list does
    // not change.
    mEvent->update();
    ASSERT_EQ(mEvent->getQuests().size(), 1u);
    EXPECT_EQ(completedKeys(), std::vector<std::string>{"Q_Cove"});
}

TEST_F(cSpecEventQuestTest, CompletedQuestsAreKeptInDisplayOrder) {
    mWorld.mbGameProcess = true;
    // Finished out of table order and across categories.
    for (const char* name : {"Yohamon/Y_Song", "Main/Q_Fish", "Main/Q_Cove", "Main/Q_Rice"}) {
        cQuest* quest = mEvent->startQuest(path(name), false);
        ASSERT_NE(quest, nullptr) << name;
        finish(quest);
    }
    // The order is by category first and by table row second: the three Main quests as their table
    // lists them, then the Yohamon one, although that was finished first.
    EXPECT_EQ(completedKeys(), (std::vector<std::string>{"Q_Cove", "Q_Rice", "Q_Fish", "Y_Song"}));
    EXPECT_TRUE(mEvent->getQuests().empty());

    // Completing again records nothing and reports nothing.
    const size_t reports = mWorld.mMsgLog.size();
    EXPECT_EQ(reports, 4u);
    // A completed quest can be started and finished again, but its record stays single and no
    // second message is made.
    finish(mEvent->startQuest(path("Main/Q_Rice"), false));
    EXPECT_EQ(completedKeys().size(), 4u);
    EXPECT_EQ(mWorld.mMsgLog.size(), reports);

    // Records whose row is gone (a save of other tables) are dropped at the next completion.
    mEvent->mCompleteQuests.push_back({2, 0xABCDu});
    // A record is a category and a key hash. The pair above names a category whose table was not
    // loaded, and this one a category number that does not exist. Both must give no row instead of
    // reading past the tables.
    mEvent->mCompleteQuests.push_back({9, 0x1234u});
    EXPECT_EQ(mEvent->findCompleteQuestRow({9, 0x1234u}), nullptr);
    EXPECT_EQ(mEvent->findCompleteQuestRow({0, 0x1234u}), nullptr);
    // The list is in display order, so its first record is Q_Cove. It is removed because a
    // repeated completion would record nothing, and the next step needs a new record for the list
    // to be sorted.
    mEvent->mCompleteQuests.erase(mEvent->mCompleteQuests.begin());  // Q_Cove again later
    mark();
    finish(mEvent->startQuest(path("Main/Q_Cove"), false));
    EXPECT_TRUE(contains(logSinceMark(), "cSpecEvent::sortCompleteQuest: Unknown Quest (Dudavi, 0xabcd)"));
    EXPECT_TRUE(contains(logSinceMark(), "cSpecEvent::sortCompleteQuest: Unknown Quest (?, 0x1234)"));
    EXPECT_EQ(completedKeys(), (std::vector<std::string>{"Q_Cove", "Q_Rice", "Q_Fish", "Y_Song"}));
}

TEST_F(cSpecEventQuestTest, CompletionReportsOnlyWithTheGameProcess) {
    yoha::test::PlayedSounds audio(866);
    const auto played = [&] { return audio.played(); };
    cQuest* cove = mEvent->startQuest(path("Main/Q_Cove"), false);
    cQuest* song = mEvent->startQuest(path("Yohamon/Y_Song"), false);
    ASSERT_TRUE(cove && song);

    // Without the in-game process quests do not run; completed from outside, the quest is
    // recorded, but no report is made.
    mEvent->sortCompleteQuest(*cove);
    // The call itself marks the quest finished and records it. The quest object stays in the list
    // until an update with the in-game process removes it, so cove can still be read here.
    EXPECT_EQ(cove->mFinished, 1);
    EXPECT_EQ(completedKeys(), std::vector<std::string>{"Q_Cove"});
    EXPECT_TRUE(mWorld.mMsgLog.empty());
    EXPECT_TRUE(played().empty());

    mWorld.mbGameProcess = true;
    // This update finishes song and also drops cove, which was already marked finished. Cove adds
    // no message of its own, so the log holds only the one for song.
    finish(song);
    ASSERT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "Done: Song (~QuestTitle~)") << "the first mark only";
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, 0xFF40FF40u);
    EXPECT_EQ(mWorld.mMsgLog[0].mIcon, 0u);
    EXPECT_EQ(played(), std::vector<uint16_t>{866});
    EXPECT_EQ(mEvent->getQuests().size(), 0u) << "the finished quest left at its next update too";
}

TEST_F(cSpecEventQuestTest, TheTrackedQuestPassesOnWhenCompleted) {
    mWorld.mbGameProcess = true;
    cQuest* cove = mEvent->startQuest(path("Main/Q_Cove"), true);
    cQuest* rice = mEvent->startQuest(path("Main/Q_Rice"), false);
    cQuest* fish = mEvent->startQuest(path("Main/Q_Fish"), false);
    ASSERT_TRUE(cove && rice && fish);
    // The ids are copied now because the quests leave the list when they complete, while the
    // expected events below still have to name them.
    const int32_t coveId = cove->mId;
    const int32_t riceId = rice->mId;
    cQuestInfo& info = mEvent->getQuestInfo();
    // Flushes the events from starting the quests, so the queue afterwards holds only what the
    // completion causes.
    mEvent->update();
    info.mQueue.clear();

    // The tracked quest completes: kind 5 for it, then the next active quest is shown.
    // Rice is updated after cove in the same pass, already as the shown quest.
    cove->mCompleteRequested = 1;
    rice->mRequestedStage = 3;
    // The first update lets the quests act and raise their events, and the second makes sure these
    // have been moved from the pending list to the queue.
    mEvent->update();
    mEvent->update();
    // The order follows the pass: cove reports its completion while it is still the shown quest,
    // then the selection moves to rice, and only then is rice updated. Its stage event for 3
    // therefore comes last.
    std::vector<QUEST_INFO_EVENT_T> want = {
        {coveId, cQuestInfo::KIND_COMPLETE, 0, 0xFF, ""},
        {coveId, cQuestInfo::KIND_HIDDEN, 0, 0xFF, ""},
        {riceId, cQuestInfo::KIND_SHOWN, 0, 0xFF, ""},
        {riceId, cQuestInfo::KIND_STAGE, 3, 0xFF, ""},
    };
    EXPECT_EQ(info.mQueue, want);
    EXPECT_EQ(info.mCurrent, riceId);
    EXPECT_EQ(info.mPrevious, coveId);

    // A stage change of the shown quest is announced with its new stage.
    info.mQueue.clear();
    rice->mAdvanceRequested = 1;
    mEvent->update();
    mEvent->update();
    ASSERT_EQ(info.mQueue.size(), 1u);
    EXPECT_EQ(info.mQueue[0], (QUEST_INFO_EVENT_T{riceId, cQuestInfo::KIND_STAGE, 4, 0xFF, ""}));

    // Held: completing the shown quest keeps the selection.
    info.mQueue.clear();
    info.mKeepSelection = 1;
    finish(rice);
    mEvent->update();
    ASSERT_EQ(info.mQueue.size(), 1u);
    EXPECT_EQ(info.mQueue[0].mKind, cQuestInfo::KIND_COMPLETE);
    // With the selection held, the id stays although its quest is gone, so getQuest() finds
    // nothing for it. Fish is still active but is not chosen in its place.
    EXPECT_EQ(info.mCurrent, riceId);
    EXPECT_EQ(info.getQuest(), nullptr) << "the shown quest is gone";

    // The last one, shown and completed without hold: nothing left to show.
    info.mKeepSelection = 0;
    // Selects fish by hand, since the hold kept the selection from moving on. The update and clear
    // below remove the events of this change from the queue.
    info.setQuest(fish);
    mEvent->update();
    info.mQueue.clear();
    finish(fish);
    mEvent->update();
    // Clearing the selection queues two hidden events, as setQuest(nullptr) does in the next test.
    // Together with the completion that makes three.
    ASSERT_EQ(info.mQueue.size(), 3u);
    EXPECT_EQ(info.mQueue[2].mKind, cQuestInfo::KIND_HIDDEN);
    EXPECT_EQ(info.mCurrent, -1);
}

TEST_F(cSpecEventQuestTest, SetQuestWhilePausedKeepsOnlyTheLastChange) {
    cQuest* cove = mEvent->startQuest(path("Main/Q_Cove"), false);
    cQuest* rice = mEvent->startQuest(path("Main/Q_Rice"), false);
    cQuestInfo& info = mEvent->getQuestInfo();
    info.setQuest(cove);
    info.setQuest(cove);
    EXPECT_EQ(pendingKinds(), std::vector<uint8_t>{cQuestInfo::KIND_SHOWN})
        << "showing it again queues nothing";

    // The display is not handed this object, yet its flags change how setQuest() treats pending
    // events. Before it exists, changes are queued as in normal play.
    Vx::sPause pause;
    pause.setFlags(Vx::sPause::FLAG_PAUSED);
    info.pushEvent(cQuestInfo::KIND_VALUE_CHANGED);
    info.setQuest(rice);
    // The shown event for cove from before the pause is gone, while the value change survives.
    // When paused, a new selection drops the pending shown and hidden events and adds its own
    // pair, but leaves other kinds in place.
    EXPECT_EQ(pendingKinds(), (std::vector<uint8_t>{cQuestInfo::KIND_VALUE_CHANGED, cQuestInfo::KIND_HIDDEN,
                                                    cQuestInfo::KIND_SHOWN}));
    // With the step flag set as well, the game counts as running for this purpose. Nothing is
    // dropped, and the two hidden events are added behind the three already pending.
    pause.setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP);
    info.setQuest(nullptr);
    EXPECT_EQ(pendingKinds(), (std::vector<uint8_t>{cQuestInfo::KIND_VALUE_CHANGED, cQuestInfo::KIND_HIDDEN,
                                                    cQuestInfo::KIND_SHOWN, cQuestInfo::KIND_HIDDEN,
                                                    cQuestInfo::KIND_HIDDEN}));
}

TEST_F(cSpecEventQuestTest, TheDisplayFadesOverThirtyFrames) {
    Vx::sHud hud;
    Vx::cHudGroup* title = hud.createGroup(1).get();
    Vx::cHudGroup* line = hud.createGroup(1).get();
    Vx::cHudGroup* other = hud.createGroup(0).get();
    cQuestInfo& info = mEvent->getQuestInfo();
    info.mTitleGroup = title->getId();
    info.mLineGroups = {line->getId(), 999};  // a group that is gone is skipped
    // An alpha other than 0 or 1 makes it visible if the fade writes to a group that is not
    // listed.
    other->mAlphaMultiplier = 0.5f;

    // No in-game process: no fade.
    mEvent->update();
    EXPECT_EQ(title->mAlphaMultiplier, 1.0f);
    EXPECT_EQ(info.mShown, 0);

    mWorld.mbGameProcess = true;
    struct Phase {
        uint8_t hidden;
        std::vector<std::pair<int, float>> frames;  // frame (from 1) of the phase, alpha then
    };
    // The first frame of a phase shows the starting alpha and each later one moves it by 1/30, so
    // fading in gives (frame - 1) / 30: frame 16 is 15/30 = 0.5 and frame 31 is 1. Frames 40 and
    // 35 lie past the end and check that the value stays there.
    const Phase phases[] = {
        {0, {{1, 0.0f}, {2, 1.0f / 30}, {16, 0.5f}, {30, 29.0f / 30}, {31, 1.0f}, {40, 1.0f}}},
        {1, {{1, 1.0f}, {2, 29.0f / 30}, {31, 0.0f}, {35, 0.0f}}},
    };
    for (const Phase& phase : phases) {
        info.mHidden = phase.hidden;
        int frame = 0;
        for (const auto& [at, alpha] : phase.frames) {
            // The count runs on between the entries of one phase, so each entry adds only the
            // frames still missing: from 2 to 16 means 14 updates.
            while (frame < at) {
                mEvent->update();
                ++frame;
            }
            EXPECT_NEAR(title->mAlphaMultiplier, alpha, 1e-5f)
                << "hidden " << int(phase.hidden) << " frame " << at;
            EXPECT_NEAR(line->mAlphaMultiplier, alpha, 1e-5f);
        }
        EXPECT_EQ(info.mShown, phase.hidden ? 0 : 1);
        EXPECT_EQ(info.mFadeTime, cQuestInfo::kFadeFrames) << "capped";
    }
    EXPECT_EQ(other->mAlphaMultiplier, 0.5f) << "other groups are not touched";
}

TEST_F(cSpecEventQuestTest, RewardsGiveKohakuAndItems) {
    cSpecDb* db = mSpec->getDb();
    // Only these two items are registered. The item of R_Missing is left out on purpose, so its
    // lookup fails further down.
    const iDatabase* wood = db->registDatabase(std::make_unique<cMaterialDatabase>("Wood", 0));
    const iDatabase* genmai = db->registDatabase(std::make_unique<cFoodDatabase>("Grain_Genmai", 0));

    mEvent->giveQuestReward(Vx::hashString("R_Cove"));
    EXPECT_EQ(db->getKohaku(), 100);
    EXPECT_EQ(db->mKohakuGain.load(), 100) << "shown as a gain";
    EXPECT_EQ(db->getItemCount(wood), 1u);
    EXPECT_EQ(db->getItemCount(genmai), 3u);
    // This counts kinds of item, not pieces: one Wood and three Grain_Genmai make two.
    EXPECT_EQ(db->getItemSize(), 2u);

    // No kohaku call for 0; an entry the databases lack is logged and skipped.
    mark();
    mEvent->giveQuestReward(Vx::hashString("R_Missing"));
    EXPECT_TRUE(contains(logSinceMark(), "cSpecDb::getDatabase: Failed Category:0(Item)"));
    mEvent->giveQuestReward(Vx::hashString("R_None"));
    mEvent->giveQuestReward(Vx::hashString("R_Unknown"));
    // 100 from R_Cove, 5 from R_Missing and 7 from the later R_None row make 112. A failed item
    // does not hold back the kohaku of the same reward, and an unknown reward name gives nothing.
    EXPECT_EQ(db->getKohaku(), 112);
    EXPECT_EQ(db->mKohakuGain.load(), 112);
    EXPECT_EQ(db->getItemSize(), 2u);

    // The total stays within its bounds.
    db->addKohaku(-1000, false);
    // 112 - 1000 would be negative, so the total stops at 0. Adding the maximum twice below stops
    // at the maximum in the same way.
    EXPECT_EQ(db->getKohaku(), 0);
    db->addKohaku(cSpecDb::kKohakuMax, false);
    db->addKohaku(cSpecDb::kKohakuMax, false);
    EXPECT_EQ(db->getKohaku(), cSpecDb::kKohakuMax);
}

TEST_F(cSpecEventQuestTest, DailyDatesAndTheHoursTest) {
    cSpecDate* date = mSpec->getDate();
    date->mDate.set(1, 0, 1, 6.0f);
    const float now = static_cast<float>(date->getGameHours());
    struct Store {
        uint32_t bits;
        bool begin;
        bool complete;
    };
    // Bit 0 has to be set for anything to be stored. Bit 1 then selects the begin date and bit 2
    // the completion date, so 0x6 changes nothing although both selecting bits are set, and 0x1
    // alone selects neither.
    for (const Store& s : {Store{0x6, false, false}, Store{0x3, true, false}, Store{0x5, false, true},
                           Store{0x7, true, true}, Store{0x1, false, false}}) {
        // Both dates start from a value that differs from the current hours, so an untouched date
        // can be told from one that was written.
        mEvent->mDailyBegin = mEvent->mDailyComplete = 1.0f;
        mEvent->setDailyDates(s.bits);
        EXPECT_EQ(mEvent->mDailyBegin, s.begin ? now : 1.0f) << s.bits;
        EXPECT_EQ(mEvent->mDailyComplete, s.complete ? now : 1.0f) << s.bits;
    }

    // The later of the two dates counts; true while no more than the hours have passed.
    mEvent->mDailyBegin = now - 10.0f;
    mEvent->mDailyComplete = now - 30.0f;
    // The begin date is the later one, 10 hours back. A limit of 10 still passes, so the bound is
    // inclusive, while 9.5 fails. Counting from the completion date, 30 hours back, would fail all
    // three.
    for (const auto& [hours, want] :
         std::vector<std::pair<float, bool>>{{10.0f, true}, {9.5f, false}, {11.0f, true}}) {
        EXPECT_EQ(mEvent->isDailyWithinHours(hours), want) << hours;
    }
    mSpec->setFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    EXPECT_TRUE(mEvent->isDailyWithinHours(0.0f));
    // Left set, the flag would make the 24-hour test below true whatever the dates are.
    mSpec->clearFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK);

    // Both dates 0 at game hour 30: 24 hours are not enough.
    date->mDate.set(0, 0, 1, 6.0f);
    // Day 1 at 6:00 is 24 + 6 = 30 game hours, so a date of 0 lies 30 hours back. Zero is treated
    // as an ordinary time, not as a missing date.
    ASSERT_EQ(date->getGameHours(), 30.0);
    mEvent->mDailyBegin = mEvent->mDailyComplete = 0.0f;
    EXPECT_FALSE(mEvent->isDailyWithinHours(24.0f));

    // A daily quest begun at day 10, hour 20 leaves none for day 10; day 11 has one.
    date->mDate.set(0, 3, 1, 20.0f);
    mEvent->setDailyDates(0x3);
    date->mDate.set(0, 3, 1, 23.0f);
    EXPECT_FALSE(mEvent->isDailyQuestAvailable());
    // Only four hours after the quest was begun, but past midnight. What counts is the change of
    // day, not the time passed.
    date->mDate.set(0, 3, 2, 0.0f);
    EXPECT_TRUE(mEvent->isDailyQuestAvailable());
}

TEST_F(cSpecEventQuestTest, AGameStateReportsItsStory) {
    // Chapter flags and one-time values as scripts set them.
    mEvent->setFlagByName("205_Dinner", true);
    mEvent->setFlagByName("406_HomeTalk", true);
    // 16 was declared in hexadecimal as 0x10, so this finds it by value. 99 was never declared,
    // and storing it has no effect that getOnce() would show.
    mEvent->setOnce(16, 1);
    mEvent->setOnce(99, 1);

    // Quests run as script tasks over several frames and finish out of table order.
    mWorld.mbGameProcess = true;
    cQuest* fish = mEvent->startQuest(path("Main/Q_Fish"), true);
    cQuest* song = mEvent->startQuest(path("Yohamon/Y_Song"), false);
    cQuest* cove = mEvent->startQuest(path("Main/Q_Cove"), false);
    ASSERT_TRUE(fish && song && cove);
    for (int frame = 0; frame < 3; ++frame) mEvent->update();
    finish(song);
    mEvent->update();
    // Fish is the tracked quest, so finishing it passes the selection to cove, the only one still
    // active. Finishing cove then leaves nothing to show, which is why mCurrent ends at -1.
    finish(fish);
    finish(cove);

    EXPECT_EQ(mEvent->getChapter(), 5);
    EXPECT_EQ(mEvent->getOnce(16), 1);
    EXPECT_EQ(mEvent->getOnce(1), 0);
    EXPECT_EQ(mEvent->getOnce(3), 0);
    EXPECT_EQ(mEvent->getOnce(99), 0) << "not declared";
    EXPECT_EQ(completedKeys(), (std::vector<std::string>{"Q_Cove", "Q_Fish", "Y_Song"}));
    EXPECT_TRUE(mEvent->getQuests().empty());
    EXPECT_EQ(mWorld.mMsgLog.size(), 3u);
    EXPECT_EQ(mEvent->getQuestInfo().mCurrent, -1);
}

}  // namespace
