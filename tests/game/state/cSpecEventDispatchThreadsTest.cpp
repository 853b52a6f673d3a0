/*
 * Feeds a single event state with ticket messages from several threads at once and checks that no
 * count gets lost. One stage with two tickets is loaded from a table and made current, then each
 * worker sends both kinds of message in turn. The totals are read only after the joins, when
 * nothing writes to them any more.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "SpecTestSupport.h"
#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"

namespace {

using yoha::test::csvTable;
using yoha::test::SpecFixture;

class cSpecEventDispatchThreadsTest : public SpecFixture {};

// Ticket messages come from the job threads of one task list at once; every one is
// counted by its ticket.
TEST_F(cSpecEventDispatchThreadsTest, TicketsCountEveryMessageFromJobThreads) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    mFile->addReadCallback(new cFileReadCbCsvTravel());
    // The first target is exactly what the threads send, 4 * 500 = 2000, so a single lost message
    // would leave that ticket unreached. The second target, 100000, stays out of reach.
    resident("Param/Game/Travel/Cove.csvtr",
             csvTable({"Bg", "Kind", "Sub", "Target", "Point", "Reveal", "Cond"},
                      {{"Beach", "Action", "Parry", std::to_string(kThreads * kRounds), "1", "0", "-"},
                       {"Beach", "BgGimmick", "KinokoBound", "100000", "1", "0", "-"}}));
    sSpec& spec = makeSpec();
    spec.setup();
    cSpecEvent* event = spec.getEvent();
    event->setCurrentTravelArea(Vx::hashString("Cove"), Vx::hashString("Beach"));
    ASSERT_NE(event->getCurrentTravelStage(), nullptr);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([event] {
            for (int i = 0; i < kRounds; ++i) {
                event->dispatchMessage(cRTTicketAction::cMessage(cRTTicketAction::TYPE_PARRY, 1));
                event->dispatchMessage(
                    cRTTicketBgGimmick::cMessage(cRTTicketBgGimmick::TYPE_KINOKO_BOUND, 1));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    const auto& tickets = event->getCurrentTravelStage()->mTickets;
    // The part before the colon turns to 1 once the target is met: 2000 of 2000 here, but 2000 of
    // 100000 below.
    EXPECT_EQ(tickets[0]->makeSaveText(), "1:" + std::to_string(kThreads * kRounds));
    EXPECT_EQ(tickets[1]->makeSaveText(), "0:" + std::to_string(kThreads * kRounds));
    EXPECT_EQ(event->getDispatchCount(iRTTicketMessage::KIND_ACTION),
              static_cast<uint32_t>(kThreads * kRounds));
}

}  // namespace
