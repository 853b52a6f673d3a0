/*
 * Keeps the live state of a travel: stages that mirror the groups of its table, each with tickets
 * that can be completed. The constructor builds them from the table and resets each ticket before
 * storing it. Afterwards notifyTickets finds a stage through the game's event state and completes
 * tickets in place, and countProgress adds up the points afresh on each call, so no running total
 * has to be kept in step.
 */
#include "quest/cTravel.h"

#include <algorithm>
#include <optional>

#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"

namespace {

uint8_t addSaturated(uint8_t sum, uint8_t points) {
    // The sum is made in int, so 250 + 10 reaches 260 and is cut to 255 instead of wrapping to 4.
    return static_cast<uint8_t>(std::min(255, int{sum} + int{points}));
}

}  // namespace

uint32_t cTravelStage::getAreaHash() const {
    return mpGroup ? mpGroup->mHash : 0u;
}

cTravel::cTravel(const cResourceCsvTravel& table) : mpTable(&table) {
    for (const std::unique_ptr<cTravelTableBg>& group : table.getGroups()) {
        auto stage = std::make_unique<cTravelStage>();
        // The stage points back at this object, so the travel must stay at one address while its
        // stages live.
        stage->mpTravel = this;
        stage->mpGroup = group.get();
        for (const std::unique_ptr<iRTTicket>& row : group->mRows) {
            std::unique_ptr<iTravelTicket> ticket = iTravelTicket::create(*row);
            // A row with no live form is left out, so a ticket's index here can differ from its
            // row's index in the group.
            if (!ticket) continue;
            ticket->reset();
            stage->mTickets.push_back(std::move(ticket));
        }
        mStages.push_back(std::move(stage));
    }
}

cTravel::~cTravel() = default;

uint32_t cTravel::getStageHash() const {
    return mpTable ? mpTable->getNameHash() : 0u;
}

void cTravel::addStage(std::unique_ptr<cTravelStage> stage) {
    if (!stage) return;
    stage->mpTravel = this;
    mStages.push_back(std::move(stage));
}

cTravel::PROGRESS_T cTravel::countProgress() const {
    PROGRESS_T progress;
    for (const std::unique_ptr<cTravelStage>& stage : mStages) {
        for (const std::unique_ptr<iTravelTicket>& ticket : stage->mTickets) {
            progress.mTotal = addSaturated(progress.mTotal, ticket->getPoints());
            if (ticket->mComplete) progress.mReached = addSaturated(progress.mReached, ticket->getPoints());
        }
    }
    return progress;
}

cTravelStage* cTravel::findStage(uint32_t areaHash) const {
    for (const std::unique_ptr<cTravelStage>& stage : mStages) {
        if (stage->getAreaHash() == areaHash) return stage.get();
    }
    return nullptr;
}

void cTravel::notifyTickets(uint32_t areaHash, uint8_t reachType) {
    sSpec* spec = sSpec::get();
    cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (!event) return;
    // Held until the function returns, so the lookup, the completions and the progress update all
    // run within its scope.
    cSpecLock lock;
    cTravelStage* stage = event->findTravelArea(areaHash);
    if (!stage) return;
    const cSpecDate* date = spec->getDate();
    // Without a date this is false: tickets that need day are skipped and those that need night
    // pass.
    const bool day = date && date->isDaytime();
    const iSpecWorld& world = sSpec::getWorld();
    bool completed = false;
    for (const std::unique_ptr<iTravelTicket>& ticket : stage->mTickets) {
        // The kind test must come before the two static casts below, which rely on it to be valid.
        if (ticket->mComplete || ticket->getKind() != iRTTicketMessage::KIND_REACH) continue;
        const auto& row = static_cast<const cRTTicketReach&>(ticket->getRow());
        if (row.mType != reachType) continue;
        if ((row.mFlags & cRTTicketReach::FLAG_DAY) && !day) continue;
        if ((row.mFlags & cRTTicketReach::FLAG_NIGHT) && day) continue;
        // A limit of -1 means none. The comparison is strict: with a limit of 3600 frames, a
        // ticket can be met at 3599 but no longer at 3600.
        if (row.mTimeLimit != -1) {
            if (!(world.getStagePlayFrames() < static_cast<float>(row.mTimeLimit))) continue;
            // An area flagged so (bit 1) lets no time limit be met.
            const std::optional<uint32_t> areaFlags = world.getCurrentAreaFlags();
            if (areaFlags && (*areaFlags & 0x2u)) continue;
        }
        static_cast<cTravelTicketReach&>(*ticket).completeNow();
        completed = true;
    }
    // Done once after the loop, so several tickets met by one notice share a single update.
    if (completed) event->updateTravelProgress(true);
}
