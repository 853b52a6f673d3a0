#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"
#include "quest/iRTTicket.h"

// The rows of one background (map area) of a travel table, in file order.
struct cTravelTableBg {
    std::string mName;
    uint32_t mHash = 0;
    std::vector<std::unique_ptr<iRTTicket>> mRows;
};

// A travel's table of objectives ("csvtr"; the file's base name is the travel's name): its
// rows grouped by background in order of first appearance, one ticket row each. The raw
// rows are dropped once read.
class cResourceCsvTravel : public Vx::cResourceCsv {
public:
    cResourceCsvTravel(const char* text, uint32_t size, const Vx::cPath& path);

    virtual void initialize();

    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }
    const std::vector<std::unique_ptr<cTravelTableBg>>& getGroups() const { return mGroups; }

private:
    std::string mName;
    uint32_t mNameHash = 0;
    std::vector<std::unique_ptr<cTravelTableBg>> mGroups;
};

using cFileReadCbCsvTravel = cFileReadCbCsvTable<cResourceCsvTravel, Vx::hashStringConst("csvtr")>;
