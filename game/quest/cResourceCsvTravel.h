#pragma once
#include <cstdint>
#include <string>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"

// A travel's table of objectives ("csvtr"; the file's base name is the travel's name): its
// rows by background, one ticket each. So far the table keeps its parsed rows for the
// travel that reads them.
class cResourceCsvTravel : public Vx::cResourceCsv {
public:
    cResourceCsvTravel(const char* text, uint32_t size, const Vx::cPath& path);

    virtual void initialize();

    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }

private:
    std::string mName;
    uint32_t mNameHash = 0;
};

using cFileReadCbCsvTravel = cFileReadCbCsvTable<cResourceCsvTravel, Vx::hashStringConst("csvtr")>;
