// Scenario numbers applied to the event flags, and the veranda deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"

namespace {

using yoha::test::SpecFixture;

class cSpecEventScenarioTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        resident("Param/Game/EventFlag.csv",
                 flagTable({"101_A,bool,0,1,-", "304_B,s32,3,7,-", "305_Chapter,bool,0,1,-",
                            "305_D,bool,1,0,-", "406_E,bool,0,1,-", "406_Early,bool,0,1,305",
                            "X_Free,bool,0,1,-", "Numbered_300,bool,0,1,300", "Numbered_310,bool,0,1,0x136",
                            "FreePlay,bool,0,1,-", "Home_Level,s32,0,3,-"}));
        resident(
            "Param/Game/ChapterInfo.csv",
            "Name,Number,Stage,Area,Flag\r"
            "First,101,Cove,-,101_A\rFour,305,Home,-,305_Chapter\rNone,406,-,-,-\rAgain,305,-,-,406_E\r");
        writeData("Param/Game/EventOnce.json", R"({"-":[]})");
        makeSpec().setup();
        mEvent = mSpec->getEvent();
    }

    std::map<std::string, int32_t> values() const {
        std::map<std::string, int32_t> out;
        for (const char* name : {"101_A", "304_B", "305_Chapter", "305_D", "406_E", "406_Early", "X_Free",
                                 "Numbered_300", "Numbered_310", "FreePlay", "Home_Level"}) {
            out[name] = mEvent->getIntByName(name);
        }
        return out;
    }

    cSpecEvent* mEvent = nullptr;
};

TEST_F(cSpecEventScenarioTest, ApplyingAScenarioMovesTheFlags) {
    struct Case {
        uint16_t scenario;
        std::map<std::string, int32_t> want;
        std::vector<std::string> notified;
    };
    const Case cases[] = {
        // Groups below 305 completed; 305 and above, and the unnumbered ones, reset; the
        // chapter row's flag set; flags numbered up to 305 completed whatever their group.
        {305,
         {{"101_A", 1},
          {"304_B", 7},
          {"305_Chapter", 1},
          {"305_D", 1},
          {"406_E", 0},
          {"406_Early", 1},
          {"X_Free", 0},
          {"Numbered_300", 1},
          {"Numbered_310", 0},
          {"FreePlay", 0},
          {"Home_Level", 0}},
         {"FreePlay", "305_Chapter", "Home_Level"}},
        // Every group completed, then "FreePlay" cleared; no chapter row.
        {0xFFFF,
         {{"101_A", 1},
          {"304_B", 7},
          {"305_Chapter", 1},
          {"305_D", 0},
          {"406_E", 1},
          {"406_Early", 1},
          {"X_Free", 1},
          {"Numbered_300", 1},
          {"Numbered_310", 1},
          {"FreePlay", 0},
          {"Home_Level", 2}},
         {"FreePlay", "Home_Level"}},
        // Nothing below 101: everything at its default but the chapter flag.
        {101,
         {{"101_A", 1},
          {"304_B", 3},
          {"305_Chapter", 0},
          {"305_D", 1},
          {"406_E", 0},
          {"406_Early", 0},
          {"X_Free", 0},
          {"Numbered_300", 0},
          {"Numbered_310", 0},
          {"FreePlay", 0},
          {"Home_Level", 0}},
         {"FreePlay", "101_A", "Home_Level"}},
        // A scenario without chapter row: step 3 skipped, the rest runs.
        {406,
         {{"101_A", 1},
          {"304_B", 7},
          {"305_Chapter", 1},
          {"305_D", 0},
          {"406_E", 0},
          {"406_Early", 1},
          {"X_Free", 0},
          {"Numbered_300", 1},
          {"Numbered_310", 1},
          {"FreePlay", 0},
          {"Home_Level", 0}},
         {"FreePlay", "Home_Level"}},
    };
    for (const Case& c : cases) {
        mEvent->setFlagByName("FreePlay", true);
        mEvent->setIntByName("Home_Level", 9);
        mWorld.mFlagHooks.clear();
        mEvent->applyScenarioToFlags(c.scenario);
        EXPECT_EQ(values(), c.want) << c.scenario;
        EXPECT_EQ(mWorld.mFlagHooks, c.notified) << c.scenario;
    }
}

TEST_F(cSpecEventScenarioTest, HomeLevelFollowsTheScenario) {
    const std::pair<uint16_t, int32_t> cases[] = {{0, 0},   {504, 0},    {505, 1},   {699, 1},
                                                  {700, 2}, {0x8000, 2}, {0xFFFF, 2}};
    for (const auto& [scenario, level] : cases) {
        mEvent->applyScenarioToFlags(scenario);
        EXPECT_EQ(mEvent->getIntByName("Home_Level"), level) << scenario;
    }

    // Under EventFlagFix the flag keeps what the silent group step left (its default here),
    // and the change is still announced.
    mEvent->setFlagByName("FreePlay", true);
    mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
    mWorld.mFlagHooks.clear();
    mEvent->applyScenarioToFlags(700);
    EXPECT_EQ(mEvent->getIntByName("Home_Level"), 0);
    EXPECT_EQ(mWorld.mFlagHooks, (std::vector<std::string>{"FreePlay", "Home_Level"}));
    mSpec->clearFlags(sSpec::FLAG_EVENT_FLAG_FIX);
}

std::vector<int> deckTable(const cSpecEvent& event) {
    const auto& deck = event.mEngawaDemoDeck;
    return deck.getTable() ? std::vector<int>(deck.getTable(), deck.getTable() + deck.getSize())
                           : std::vector<int>();
}

TEST(EngawaDemoDeck, SameSizeAndSeedGiveTheSameDeck) {
    cSpecEvent a;
    cSpecEvent b;
    a.setupEngawaDemoTable(12, 0, 4242);
    b.setupEngawaDemoTable(7, 0, 1);  // a deck that existed before does not matter
    b.setupEngawaDemoTable(12, 0, 4242);
    EXPECT_EQ(deckTable(a), deckTable(b));
    std::vector<int> sorted = deckTable(a);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(sorted[i], i);

    cSpecEvent c;
    c.setupEngawaDemoTable(12, 0, 4243);
    EXPECT_NE(deckTable(a), deckTable(c));

    // Restored at a position: the round goes on from there as in the deck it was saved from
    // (later rounds are shuffled from the global pool).
    cSpecEvent restored;
    restored.setupEngawaDemoTable(12, 5, 4242);
    for (int i = 0; i < 5; ++i) a.mEngawaDemoDeck.next(true);
    for (int i = 5; i < 12; ++i)
        EXPECT_EQ(restored.mEngawaDemoDeck.next(true), a.mEngawaDemoDeck.next(true)) << i;
}

TEST(EngawaDemoDeck, TheSizeItHasKeepsTableAndPosition) {
    cSpecEvent event;
    event.setupEngawaDemoTable(9, 0, 77);
    event.mEngawaDemoDeck.next(true);
    event.mEngawaDemoDeck.next(true);
    const std::vector<int> before = deckTable(event);
    event.setupEngawaDemoTable(9, 6, 78);
    EXPECT_EQ(deckTable(event), before);
    EXPECT_EQ(event.mEngawaDemoDeck.getCursor(), 2);

    // Size 0 (the state after set-up) does nothing either.
    cSpecEvent empty;
    empty.setupEngawaDemoTable(0, 3, 1);
    EXPECT_EQ(empty.mEngawaDemoDeck.getSource(), nullptr);
    EXPECT_EQ(empty.mEngawaDemoDeck.next(true), 0);
}

TEST(EngawaDemoDeck, DrawsStayInsideTheDeck) {
    // A deck of one deals 0 for ever, also when a larger deck was dealt before.
    cSpecEvent event;
    event.setupEngawaDemoTable(6, 0, 3);
    event.setupEngawaDemoTable(1, 0, 3);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(event.mEngawaDemoDeck.next(true), 0) << i;

    // Size 5 at position 200: the draw comes from the table.
    cSpecEvent far;
    far.setupEngawaDemoTable(5, 200, 11);
    const std::vector<int> table = deckTable(far);
    EXPECT_EQ(far.mEngawaDemoDeck.next(true), table[0]);
    for (int i = 0; i < 50; ++i) EXPECT_LT(far.mEngawaDemoDeck.next(true), 5);

    // Over many reshuffles the last number before a reshuffle never comes first after it.
    cSpecEvent deck;
    deck.setupEngawaDemoTable(4, 0, 99);
    int previous = -1;
    for (int round = 0; round < 300; ++round) {
        const int first = deck.mEngawaDemoDeck.next(true);
        ASSERT_NE(first, previous) << round;
        for (int i = 1; i < 3; ++i) deck.mEngawaDemoDeck.next(true);
        previous = deck.mEngawaDemoDeck.next(true);
    }
}

}  // namespace
