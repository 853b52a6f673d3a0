// The world-map half of the event state on a small fixture: six landmarks, two travels,
// the stages behind them and the flags that open them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "file/GameReadCallbacks.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "game/file/GameTableSupport.h"
#include "graphics/sTexture.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "sConfig.h"
#include "game/sound/PlayedSounds.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"

namespace {

using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::SpecFixture;

// Landmarks and stages are separate name sets: "Cove" is a landmark with two stages behind it, and
// "Field" is a stage that no landmark row mentions.
const char* const kLandmarkCodes[] = {"Home", "Cove", "Dive", "Kin_Main_Before", "Kin_Main", "Lost"};
const char* const kStages[] = {"Home", "Cove_01", "Cove_02", "Dive_01", "Kin_Main_01", "Field"};

// Builds the event state on a real stage database and real table readers. Helpers turn landmark,
// arrival and message state into plain containers keyed or ordered for comparison, so a failing
// test shows names instead of hashes.
class cSpecEventWorldMapTest : public SpecFixture {
protected:
    // The order matters: read callbacks come before the tables they parse, and stages and
    // landmarks before setup(), which creates its landmark, arrival and travel entries from them.
    void SetUp() override {
        SpecFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvWMLandmark());
        mFile->addReadCallback(new cFileReadCbCsvTravel());
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        mBg = std::make_unique<sBg>();
        // Each stage registered here gets one arrival entry at set-up. Stages that are not in the
        // database cannot be marked as arrived later.
        for (const char* name : kStages) {
            auto stage = std::make_unique<cBgDatabase>();
            stage->mName = name;
            stage->mNameHash = Vx::hashString(name);
            mBg->addDatabase(std::move(stage));
        }
        // "999_Missing" is left out on purpose although a landmark row below asks for it; it
        // stands for a condition whose flag does not exist.
        resident("Param/Game/EventFlag.csv",
                 flagTable({"FreePlay,bool,0,1,-", "298_Sub_Diveriv_Inu,bool,0,1,-", "201_Open,bool,0,1,-",
                            "203_Yohauta_End,bool,0,1,-", "305_Kappa_TanboHelp,bool,0,1,-"}));
        writeData("Param/Game/EventOnce.json", R"({"-":[]})");
        // Code, Type, NameJp and five languages, floors, travel count, flags, chapter.
        const std::vector<std::string> header = {"Code",
                                                 "Type",
                                                 "Position_X",
                                                 "NameJp",
                                                 "NameEn",
                                                 "NameCT",
                                                 "NameCS",
                                                 "NameKr",
                                                 "NameEs",
                                                 "CommentJp",
                                                 "Floor_BgName",
                                                 "Floor_BgArea",
                                                 "Floor_Move",
                                                 "Floor_NameJp",
                                                 "AppearTravelCount",
                                                 "AppearEventFlag",
                                                 "AppearChapter"};
        // Floor cells hold one line per floor. The area and move cells need as many lines as the
        // stage cell, so the two-floor "Cove" gets two entries in each and the others one.
        const auto row = [](const char* code, const char* type, const char* name, const char* floors,
                            const char* count, const char* flags, const char* chapter) {
            const std::string areas = std::string(floors) == "Cove_01\nCove_02" ? "-\n-" : "-";
            const std::string moves = std::string(floors) == "Cove_01\nCove_02" ? "OK\nOK" : "OK";
            return std::vector<std::string>{code, type,   "0",   "J",   name, "-",   "-",   "-",    "-",
                                            "-",  floors, areas, moves, "-",  count, flags, chapter};
        };
        // The last three cells decide when a place opens: travel points needed, event flag and
        // chapter. "Cove" needs 3 points and a flag, "Kin_Main" 5 points, and two rows need no
        // points at all. The row order matters too, as searches and announcements follow it.
        std::vector<std::vector<std::string>> rows = {
            row("Home", "Home", "Home Village", "Home", "-", "-", "-"),
            row("Cove", "DungeonMain", "Blue Cove\nsecond line", "Cove_01\nCove_02", "3", "201_Open", "201"),
            row("Dive", "Collect", "Diving Place", "Dive_01", "0", "-", "298"),
            row("Kin_Main_Before", "DungeonSub", "Gate", "-", "0", "-", "300"),
            row("Kin_Main", "DungeonMain", "Golden Hall", "Kin_Main_01", "5", "-", "400"),
            row("Lost", "DungeonSub", "Lost Place", "-", "0", "999_Missing", "500"),
        };
        resident("Param/Game/WorldmapLandmark.csvwl", csvTable(header, rows));
        const std::vector<std::string> travelHeader = {"Bg",    "Kind",   "Sub", "Target",
                                                       "Point", "Reveal", "Cond"};
        // Target is the number of actions, or the flag name, that completes a ticket, and Point is
        // what it then earns. The beach tickets give 2, 3 and 1 and the cave ticket 20, so the
        // whole travel is worth 26.
        resident("Param/Game/Travel/Cove.csvtr",
                 csvTable(travelHeader, {{"Cove_Beach", "EventFlag", "-", "201_Open", "2", "0", "-"},
                                         {"Cove_Beach", "Action", "Parry", "2", "3", "0", "-"},
                                         {"Cove_Beach", "Action", "ShotReflect", "1", "1", "0", "-"},
                                         {"Cove_Cave", "Action", "Parry", "1", "20", "0", "-"}}));
        resident("Param/Game/Travel/Kin_Main.csvtr",
                 csvTable(travelHeader, {{"Kin_Gate", "BgGimmick", "KinokoBound", "1", "5", "0", "-"}}));
        // The landmark text contains the placeholder twice, and the expected messages show that
        // just the first one is replaced.
        resident("Text/Event/Common.csvtxt",
                 csvTable({"Key", "Japanese", "English"},
                          {{"Travel_Bonus_NewLandmark", "J", "New: ~Place~ (~Place~)"},
                           {"Travel_Bonus_TanboAdd", "J", "Paddy ~Count~"},
                           {"Travel_CompleteReport", "J", "Done:"}}));
        mBg->setupWorldmapLandmarks();
        // A fatal failure here leaves SetUp before the event state exists, and gtest then skips
        // the test body, so mEvent is not used while null.
        ASSERT_NE(mBg->getWorldmapLandmarks(), nullptr);
        makeSpec().setup();
        mEvent = mSpec->getEvent();
    }
    // Takes things down in the reverse order of set-up: the state goes before the stage database
    // it was built from, and the services of the base fixture go last.
    void TearDown() override {
        mSpec.reset();
        mBg.reset();
        SpecFixture::TearDown();
    }

    static uint32_t hash(const char* name) { return Vx::hashString(name); }
    std::map<std::string, int> landmarks() const {
        std::map<std::string, int> states;
        for (const char* code : kLandmarkCodes) states[code] = mEvent->getWMLandmark(hash(code));
        return states;
    }
    std::map<std::string, int> arrivals() const {
        std::map<std::string, int> states;
        for (const char* stage : kStages) states[stage] = mEvent->isArrived(hash(stage));
        return states;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& line : mWorld.mMsgLog) texts.push_back(line.mText);
        return texts;
    }
    // Flattens the ticket groups in table order, so tests can address tickets by index. The
    // pointers are borrowed from the travel. The stage must have a travel table, here "Cove" or
    // "Kin_Main", because the result of findTravel is used unchecked.
    std::vector<iTravelTicket*> tickets(const char* stage) const {
        std::vector<iTravelTicket*> all;
        for (const auto& group : mEvent->findTravel(hash(stage))->getStages())
            for (const auto& ticket : group->mTickets) all.push_back(ticket.get());
        return all;
    }
    // Writes the field directly instead of sending messages, so nothing is reported and the stored
    // points stay old until a later call counts them again.
    void completeAll(const char* stage) {
        for (iTravelTicket* ticket : tickets(stage)) ticket->mComplete = 1;
    }

    std::unique_ptr<sBg> mBg;
    cSpecEvent* mEvent = nullptr;
};

TEST_F(cSpecEventWorldMapTest, SetUpResetsLandmarksArrivalsAndBuildsTravels) {
    EXPECT_EQ(
        landmarks(),
        (std::map<std::string, int>{
            {"Home", 2}, {"Cove", 0}, {"Dive", 0}, {"Kin_Main_Before", 0}, {"Kin_Main", 0}, {"Lost", 0}}));
    EXPECT_EQ(mEvent->getWMLandmark(hash("Nowhere")), cSpecEvent::kNoLandmark);
    // Setting an unknown landmark must not add an entry, otherwise the next read would return 1
    // instead of kNoLandmark.
    mEvent->setWMLandmark(hash("Nowhere"), 1);
    EXPECT_EQ(mEvent->getWMLandmark(hash("Nowhere")), cSpecEvent::kNoLandmark) << "no entry is made";
    EXPECT_EQ(mEvent->mArrives.size(), std::size(kStages)) << "every stage of the database";
    mEvent->setArrived(hash("Field"), 1);
    // "Elsewhere" is not in the stage database, so the write is ignored and it still reads as not
    // arrived.
    mEvent->setArrived(hash("Elsewhere"), 1);
    EXPECT_EQ(mEvent->isArrived(hash("Field")), 1);
    EXPECT_EQ(mEvent->isArrived(hash("Elsewhere")), 0);

    // The set holds flags named by landmark rows, even one that has no flag object, and also the
    // sub-quest flag, which no row names.
    for (const char* flag : {"201_Open", "999_Missing", "298_Sub_Diveriv_Inu"})
        EXPECT_EQ(mEvent->mLandmarkFlags.count(hash(flag)), 1u) << flag;

    // One travel per resident table, in the file manager's order.
    ASSERT_EQ(mEvent->getTravels().size(), 2u);
    EXPECT_EQ(mEvent->getTravels()[0]->getStageHash(), hash("Cove"));
    EXPECT_EQ(mEvent->findTravel(hash("Kin_Main")), mEvent->getTravels()[1].get());
    EXPECT_EQ(mEvent->findTravel(hash("Home")), nullptr);
    EXPECT_EQ(mEvent->findTravelArea(hash("Kin_Gate")), mEvent->getTravels()[1]->getStages()[0].get());
    EXPECT_EQ(mEvent->findTravelArea(hash("Nowhere")), nullptr);
    // 2 + 3 + 1 + 20 from "Cove" and 5 from "Kin_Main".
    EXPECT_EQ(mEvent->countTravelProgress().mTotal, 31);

    // Landmarks and arrivals changed, then reset.
    mEvent->setWMLandmark(hash("Home"), 0);
    mEvent->setWMLandmark(hash("Cove"), 2);
    // Written straight into the map, bypassing the setter, so the reset has to cope with a state
    // set from outside.
    mEvent->mWMLandmarks[hash("Kin_Main_Before")] = 1;
    mEvent->resetWMLandmarks();
    EXPECT_EQ(landmarks()["Home"], 2);
    EXPECT_EQ(landmarks()["Cove"], 0);
    EXPECT_EQ(landmarks()["Kin_Main_Before"], 0);
    // Resetting the landmarks clears the arrivals as well: "Field" was marked as arrived further
    // up.
    EXPECT_EQ(mEvent->isArrived(hash("Field")), 0);
    mEvent->setArrived(hash("Cove_01"), 1);
    // Arrivals can also be reset through their own call, without going through the landmarks.
    mEvent->resetArrives();
    EXPECT_EQ(mEvent->isArrived(hash("Cove_01")), 0);
}

TEST_F(cSpecEventWorldMapTest, FindLandmarkGoesByRowOrder) {
    // Returns the hash of the first landmark in the given state, or 0 if there is none. After
    // set-up "Home" is in state 2 and nothing is in state 1.
    EXPECT_EQ(mEvent->findWMLandmark(2), hash("Home"));
    EXPECT_EQ(mEvent->findWMLandmark(1), 0u);
    // "Lost" is set first but its row comes later, so "Dive" is the one found.
    mEvent->setWMLandmark(hash("Lost"), 1);
    mEvent->setWMLandmark(hash("Dive"), 1);
    EXPECT_EQ(mEvent->findWMLandmark(1), hash("Dive"));
    // An entry without a table row is logged and skipped, and the search still returns the first
    // real landmark in state 0.
    mEvent->mWMLandmarks[hash("Gone")] = 0;
    mark();
    EXPECT_EQ(mEvent->findWMLandmark(0), hash("Cove"));
    EXPECT_TRUE(contains(logSinceMark(), "cSpecEvent::findWMLandmark: Landmark resource not found " +
                                             std::to_string(hash("Gone"))));
}

TEST_F(cSpecEventWorldMapTest, TravelMessagesOpenLandmarks) {
    yoha::test::PlayedSounds audio(882);
    mWorld.mbGameProcess = true;
    const uint32_t icon = Vx::sTexture::nameToId("Hud/Icon/Info.zktex");

    // No points yet: the landmarks without a count open; a missing flag counts as set; the
    // collecting place waits.
    mark();
    // The first argument asks for the texts and the second for the sound. With 0 points, "Cove"
    // (3) and "Kin_Main" (5) stay closed.
    mEvent->sendTravelMessage(true, true);
    EXPECT_TRUE(contains(logSinceMark(), "cSpecEvent::sendTravelMessage: Event Flag not found (Lost)"));
    EXPECT_EQ(
        landmarks(),
        (std::map<std::string, int>{
            {"Home", 2}, {"Cove", 0}, {"Dive", 0}, {"Kin_Main_Before", 1}, {"Kin_Main", 0}, {"Lost", 1}}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"New: Gate (~Place~)", "New: Lost Place (~Place~)"}));
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, 0xFFFFFF00u);
    EXPECT_EQ(mWorld.mMsgLog[0].mIcon, icon);
    // Both ask for the sound; the engine drops a repeat within three updates.
    EXPECT_EQ(audio.played(), (std::vector<uint16_t>{866}));
    // No update runs between the calls, so without this the next landmark sound would count as a
    // repeat and be dropped.
    audio.forgetRecent();

    // Opened ones are not announced again; the sub-quest flag reaching its target opens the
    // collecting place through the flag notification.
    mEvent->sendTravelMessage(true, true);
    EXPECT_EQ(mWorld.mMsgLog.size(), 2u);
    // No sendTravelMessage call is needed here: setting the flag notifies the event state, which
    // checks the landmarks itself.
    mEvent->setFlagByName("298_Sub_Diveriv_Inu", true);
    EXPECT_EQ(landmarks()["Dive"], 1);
    EXPECT_EQ(messages().back(), "New: Diving Place (~Place~)") << "the first line of the name";
    EXPECT_EQ(audio.played().size(), 2u);
    audio.forgetRecent();

    // "Kin_Main" opening closes "Kin_Main_Before"; a landmark in state 2 stays as it is.
    completeAll("Cove");
    // Completing the tickets gives 26 points, enough for "Kin_Main". "Cove" is put in state 2 to
    // show that progress does not pull it back to 1.
    mEvent->setWMLandmark(hash("Cove"), 2);
    mEvent->sendTravelMessage(true, false);
    EXPECT_EQ(landmarks()["Kin_Main"], 1);
    EXPECT_EQ(landmarks()["Kin_Main_Before"], 0);
    EXPECT_EQ(landmarks()["Cove"], 2);
    EXPECT_EQ(messages().back(), "New: Golden Hall (~Place~)");
    // Gate, Lost Place, Diving Place and Golden Hall; closing "Kin_Main_Before" adds no text.
    EXPECT_EQ(mWorld.mMsgLog.size(), 4u);
    EXPECT_EQ(audio.played().size(), 2u) << "no sound asked";
}

TEST_F(cSpecEventWorldMapTest, OpeningTogetherAndWithoutTheGameProcess) {
    struct Case {
        bool gameProcess;
        bool freePlay;
        std::vector<std::string> announced;
    };
    const Case cases[] = {
        // "Kin_Main_Before" opens in the same call as "Kin_Main": only "Kin_Main" is announced.
        {true, false, {"New: Golden Hall (~Place~)", "New: Lost Place (~Place~)"}},
        // Free play opens the collecting place too.
        {true,
         true,
         {"New: Diving Place (~Place~)", "New: Golden Hall (~Place~)", "New: Lost Place (~Place~)"}},
        // Without the in-game process the states change silently.
        {false, true, {}},
    };
    for (const Case& c : cases) {
        // Landmarks, message log and flags live on between cases, so each case restores them
        // before it completes the tickets and sends.
        mEvent->resetWMLandmarks();
        mWorld.mMsgLog.clear();
        mWorld.mbGameProcess = c.gameProcess;
        mEvent->setFlagByName("FreePlay", c.freePlay);
        completeAll("Cove");
        mEvent->sendTravelMessage(true, true);
        EXPECT_EQ(messages(), c.announced) << c.gameProcess << c.freePlay;
        // With 26 points "Kin_Main" opens in every case and closes its predecessor, whether or not
        // the change is announced.
        EXPECT_EQ(landmarks()["Kin_Main_Before"], 0);
        EXPECT_EQ(landmarks()["Kin_Main"], 1);
        EXPECT_EQ(landmarks()["Dive"], c.freePlay ? 1 : 0);
        // 26 points are more than the 3 it needs, but "201_Open" was never set, and both
        // conditions have to hold.
        EXPECT_EQ(landmarks()["Cove"], 0) << "its flag is not set";
    }
}

// The size is one base field plus a bonus that grows with the points and is capped by story flags.
// 29 points give no bonus and 30 give 5, hence sizes 1 and 6. 100 points are worth 40, which is
// cut to 15 until the second story flag is set.
TEST_F(cSpecEventWorldMapTest, PaddySizeFollowsTravelPointsAndTheStory) {
    struct Case {
        uint16_t points;
        std::vector<const char*> flags;
        uint16_t size;
    };
    const Case cases[] = {
        {0, {}, 1},
        {100, {}, 1},  // capped at nothing before the song
        {29, {"203_Yohauta_End"}, 1},
        {30, {"203_Yohauta_End"}, 6},
        {100, {"203_Yohauta_End"}, 16},  // 40 capped at 15
        {100, {"203_Yohauta_End", "305_Kappa_TanboHelp"}, 41},
        {200, {"FreePlay"}, 50},
    };
    cSpecTanbo& tanbo = *mSpec->getTanbo();
    for (const Case& c : cases) {
        // Flags persist between cases, so all three are cleared before the ones of this case are
        // set.
        for (const char* flag : {"FreePlay", "203_Yohauta_End", "305_Kappa_TanboHelp"})
            mEvent->setFlagByName(flag, false);
        for (const char* flag : c.flags) mEvent->setFlagByName(flag, true);
        EXPECT_EQ(tanbo.getTanboCount(c.points), c.size) << c.points << " " << c.flags.size();
    }
    mEvent->setFlagByName("FreePlay", true);
    completeAll("Cove");
    completeAll("Kin_Main");
    // With kCountNow the points are counted from the tickets instead of being passed in: 26 + 5 =
    // 31, which earns the same bonus as 30.
    EXPECT_EQ(tanbo.getTanboCount(cSpecTanbo::kCountNow), 1 + 5) << "31 points counted now";
}

TEST_F(cSpecEventWorldMapTest, TravelProgressGrowsThePaddyAndRecordsThePoints) {
    yoha::test::PlayedSounds audio(882);
    mWorld.mbGameProcess = true;
    // Without this flag the bonus is capped at nothing and the paddy could not grow in this test.
    mEvent->setFlagByName("203_Yohauta_End", true);
    mEvent->sendTravelMessage(false, false);  // the landmarks without a count open quietly
    completeAll("Cove");
    completeAll("Kin_Main");

    // Not announcing: the points are stored and offered, nothing is said.
    mEvent->updateTravelProgress(false);
    EXPECT_EQ(mEvent->mTravelPoints, 31);
    EXPECT_EQ(mWorld.mStatistics, std::vector<std::string>{"Stat_Travel=31"});
    EXPECT_TRUE(mWorld.mMsgLog.empty());
    EXPECT_TRUE(audio.played().empty());

    // Announcing from fewer stored points: the paddy grew from 1 to 6.
    mEvent->mTravelPoints = 12;
    mEvent->updateTravelProgress(true);
    EXPECT_EQ(messages(), std::vector<std::string>{"Paddy 6"}) << "the landmarks opened already";
    EXPECT_EQ(mWorld.mMsgLog.back().mColour, 0xFF40FF40u);
    EXPECT_EQ(mWorld.mMsgLog.back().mIcon, Vx::sTexture::nameToId("Hud/Icon/Info.zktex"));
    EXPECT_EQ(audio.played(), std::vector<uint16_t>{882}) << "no landmark sound";
    audio.forgetRecent();

    // The same points again: no paddy text, the sound all the same.
    mEvent->updateTravelProgress(true);
    EXPECT_EQ(mWorld.mMsgLog.size(), 1u);
    EXPECT_EQ(audio.played().size(), 2u);
    EXPECT_EQ(mWorld.mStatistics.back(), "Stat_Travel=31");
}

TEST_F(cSpecEventWorldMapTest, MessagesReachTheCurrentGroupOnly) {
    yoha::test::PlayedSounds audio(882);
    mWorld.mbGameProcess = true;
    const auto beach = tickets("Cove");  // flag, parry (2), reflect (1), then the cave's parry (1)

    // No current area: nothing is delivered.
    mEvent->dispatchMessage(cRTTicketAction::cMessage(cRTTicketAction::TYPE_PARRY, 5));
    EXPECT_EQ(beach[1]->makeSaveText(), "0:0");
    EXPECT_EQ(mEvent->getDispatchCount(iRTTicketMessage::KIND_ACTION), 1u);

    mEvent->setCurrentTravelArea(hash("Cove"), hash("Cove_Beach"));
    ASSERT_EQ(mEvent->getCurrentTravel(), mEvent->findTravel(hash("Cove")));
    ASSERT_EQ(mEvent->getCurrentTravelStage(), mEvent->findTravelArea(hash("Cove_Beach")));
    // One of the two parries the ticket needs, so it advances without completing. The cave ticket
    // would be complete with this single parry, but its group is not the current one.
    mEvent->dispatchMessage(cRTTicketAction::cMessage(cRTTicketAction::TYPE_PARRY, 1));
    EXPECT_EQ(beach[1]->makeSaveText(), "0:1");
    EXPECT_EQ(beach[2]->makeSaveText(), "0:0") << "another action type";
    EXPECT_EQ(beach[3]->makeSaveText(), "0:0") << "another group";
    EXPECT_TRUE(mWorld.mStatistics.empty()) << "nothing completed, nothing recounted";

    // Reaches the target of 2. The completion recounts the points, and this ticket alone earns 3.
    mEvent->dispatchMessage(cRTTicketAction::cMessage(cRTTicketAction::TYPE_PARRY, 1));
    EXPECT_EQ(beach[1]->mComplete, 1);
    EXPECT_EQ(mEvent->mTravelPoints, 3) << "the completion recounted the points";
    EXPECT_EQ(mWorld.mStatistics, std::vector<std::string>{"Stat_Travel=3"});
    // The recount can add further texts after the report, so the first entry is compared and not
    // the last.
    EXPECT_EQ(messages().front(), "Done: 2/2") << "the ticket's report comes first";
    EXPECT_EQ(audio.played().back(), 882);

    // A complete ticket takes no more messages; the flag notification reaches the group.
    mEvent->dispatchMessage(cRTTicketAction::cMessage(cRTTicketAction::TYPE_PARRY, 1));
    EXPECT_EQ(beach[1]->makeSaveText(), "1:2");
    // The flag ticket is completed by the notification that the setter sends, not by an explicit
    // message: 3 + 2 = 5 points.
    mEvent->setFlagByName("201_Open", true);
    EXPECT_EQ(beach[0]->mComplete, 1);
    EXPECT_EQ(mEvent->mTravelPoints, 5);

    // An area the travel does not know, or a stage without travel: no current group.
    for (const auto& [stage, area] : {std::pair{"Cove", "Cove_Nowhere"}, std::pair{"Field", "Cove_Beach"}}) {
        mEvent->setCurrentTravelArea(hash(stage), hash(area));
        EXPECT_EQ(mEvent->getCurrentTravelStage(), nullptr) << stage << " " << area;
        // The reflect ticket needs one action, so a single delivered message would complete it and
        // give the mistake away.
        mEvent->dispatchMessage(cRTTicketAction::cMessage(cRTTicketAction::TYPE_SHOT_REFLECT, 1));
        EXPECT_EQ(beach[2]->mComplete, 0);
    }
}

// Applies scenario numbers to landmarks, arrivals and tickets together. At 250, "Cove" (chapter
// 201) is finished and its tickets give 26 points, which is enough to open "Kin_Main" although its
// chapter is 400. At 450 that row is reached too and its ticket adds 5, making 31.
TEST_F(cSpecEventWorldMapTest, ScenariosSetLandmarksArrivalsAndTickets) {
    ::sConfig config;
    struct Case {
        int16_t scenario;
        std::map<std::string, int> landmarks;
        std::map<std::string, int> arrivals;
        uint16_t points;
    };
    // Rows are applied in table order and the travel progress is recounted after each, so a
    // landmark that progress opens (no count, or a missing flag) opens again after its own
    // row closed it.
    const Case cases[] = {
        {250,
         {{"Home", 2}, {"Cove", 2}, {"Dive", 0}, {"Kin_Main_Before", 0}, {"Kin_Main", 1}, {"Lost", 1}},
         {{"Home", 1}, {"Cove_01", 1}, {"Cove_02", 1}, {"Dive_01", 0}, {"Kin_Main_01", 0}, {"Field", 0}},
         26},
        {450,
         {{"Home", 2}, {"Cove", 2}, {"Dive", 2}, {"Kin_Main_Before", 0}, {"Kin_Main", 2}, {"Lost", 1}},
         {{"Home", 1}, {"Cove_01", 1}, {"Cove_02", 1}, {"Dive_01", 1}, {"Kin_Main_01", 1}, {"Field", 0}},
         31},
        {-1,
         {{"Home", 1}, {"Cove", 0}, {"Dive", 0}, {"Kin_Main_Before", 1}, {"Kin_Main", 0}, {"Lost", 1}},
         {{"Home", 0}, {"Cove_01", 0}, {"Cove_02", 0}, {"Dive_01", 0}, {"Kin_Main_01", 0}, {"Field", 0}},
         0},
    };
    // The state carries over from case to case, so -1 has to undo what 450 set: arrivals,
    // completed tickets and points all return to 0.
    for (const Case& c : cases) {
        mEvent->applyScenarioToWorldMap(c.scenario);
        EXPECT_EQ(landmarks(), c.landmarks) << c.scenario;
        EXPECT_EQ(arrivals(), c.arrivals) << c.scenario;
        // The fresh count and the stored value have to agree, which shows that the last recount
        // ran after the tickets were changed.
        EXPECT_EQ(mEvent->countTravelProgress().mReached, c.points) << c.scenario;
        EXPECT_EQ(mEvent->mTravelPoints, c.points) << c.scenario;
        EXPECT_EQ(mEvent->mLastScenario, c.scenario);
        // The configuration holds the scenario as an unsigned 16-bit value, so -1 is expected as
        // 0xFFFF, while mLastScenario keeps the sign.
        EXPECT_EQ(config.mEventValue, static_cast<uint16_t>(c.scenario));
    }
    for (iTravelTicket* ticket : tickets("Cove")) EXPECT_EQ(ticket->mComplete, 0) << "reset by scenario -1";
}

}  // namespace
