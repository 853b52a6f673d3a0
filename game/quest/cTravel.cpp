#include "quest/cTravel.h"

uint32_t cTravelStage::getAreaHash() const {
    return mpGroup ? mpGroup->mHash : 0u;
}

cTravel::cTravel(const cResourceCsvTravel& table) : mpTable(&table) {
    for (const std::unique_ptr<cTravelTableBg>& group : table.getGroups()) {
        auto stage = std::make_unique<cTravelStage>();
        stage->mpTravel = this;
        stage->mpGroup = group.get();
        for (const std::unique_ptr<iRTTicket>& row : group->mRows) {
            std::unique_ptr<iTravelTicket> ticket = iTravelTicket::create(*row);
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
            progress.mTotal = static_cast<uint8_t>(progress.mTotal + ticket->getPoints());
            if (ticket->mComplete)
                progress.mReached = static_cast<uint8_t>(progress.mReached + ticket->getPoints());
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
