#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cTravel;

// A live ticket of a travel: whether its objective is met and the progress it saves.
class iTravelTicket {
public:
    iTravelTicket() = default;
    virtual ~iTravelTicket() = default;
    iTravelTicket(const iTravelTicket&) = delete;
    iTravelTicket& operator=(const iTravelTicket&) = delete;

    virtual uint8_t getKind() const = 0;
    virtual void reset() { mComplete = 0; }
    // "1" when complete, else "0"; counting tickets add ":" and their counts.
    virtual std::string makeSaveText() const { return mComplete ? "1" : "0"; }
    // The parts of a save text split at ':'; the completion flag is the caller's.
    virtual void loadSaveText(const std::vector<std::string>& parts) { (void)parts; }

    uint8_t mComplete = 0;
};

// The rows of one background (map area) of a travel table: its name and hash.
struct cTravelTableBg {
    std::string mName;
    uint32_t mHash = 0;
};

// The live tickets of one background of a travel.
struct cTravelStage {
    cTravel* mpTravel = nullptr;
    const cTravelTableBg* mpGroup = nullptr;  // not owned
    std::vector<std::unique_ptr<iTravelTicket>> mTickets;

    uint32_t getAreaHash() const { return mpGroup ? mpGroup->mHash : 0; }
};

// The live progress of one expedition: a ticket group per background.
class cTravel {
public:
    cTravel() = default;
    virtual ~cTravel() = default;
    cTravel(const cTravel&) = delete;
    cTravel& operator=(const cTravel&) = delete;

    const std::vector<std::unique_ptr<cTravelStage>>& getStages() const { return mStages; }
    void addStage(std::unique_ptr<cTravelStage> stage) {
        stage->mpTravel = this;
        mStages.push_back(std::move(stage));
    }

private:
    std::vector<std::unique_ptr<cTravelStage>> mStages;
};
