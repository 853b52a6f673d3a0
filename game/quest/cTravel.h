#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "quest/cResourceCsvTravel.h"
#include "quest/iTravelTicket.h"

class cTravel;

// The live tickets of one background (map area) of a travel, one per table row.
struct cTravelStage {
    cTravel* mpTravel = nullptr;
    const cTravelTableBg* mpGroup = nullptr;  // the table's, not owned
    std::vector<std::unique_ptr<iTravelTicket>> mTickets;

    uint32_t getAreaHash() const;
};

// The live progress of one expedition: a travel table's rows as live tickets, grouped by
// background in the table's order. The table is a resident file of the file manager and
// outlives the travel; the travel's stage is the stage whose name the table carries.
class cTravel {
public:
    struct PROGRESS_T {
        uint8_t mReached = 0;  // points of the completed tickets
        uint8_t mTotal = 0;    // points of every ticket
    };

    // A travel of no table (stage hash 0), filled stage by stage.
    cTravel() = default;
    explicit cTravel(const cResourceCsvTravel& table);
    virtual ~cTravel();
    cTravel(const cTravel&) = delete;
    cTravel& operator=(const cTravel&) = delete;

    uint32_t getStageHash() const;
    const cResourceCsvTravel* getTable() const { return mpTable; }
    // Byte sums that stop at 255 rather than wrap to a smaller total.
    PROGRESS_T countProgress() const;
    // Completes the incomplete reach tickets of a reach type (Through or Mastery) on the
    // first ticket group of any travel whose area hash is the given one, where their day,
    // night and time-limit needs hold; the travel progress is recounted with rewards when
    // any was completed. Runs over the game state's travels.
    static void notifyTickets(uint32_t areaHash, uint8_t reachType);
    // The background of an area hash, or null.
    cTravelStage* findStage(uint32_t areaHash) const;
    const std::vector<std::unique_ptr<cTravelStage>>& getStages() const { return mStages; }
    void addStage(std::unique_ptr<cTravelStage> stage);

private:
    const cResourceCsvTravel* mpTable = nullptr;
    std::vector<std::unique_ptr<cTravelStage>> mStages;
};
