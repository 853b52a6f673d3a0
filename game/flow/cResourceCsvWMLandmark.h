#pragma once
#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"

// The world map's landmark table ("csvwl"). So far the table keeps its parsed rows for the
// world-map state that reads them.
class cResourceCsvWMLandmark : public Vx::cResourceCsv {
public:
    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize() {}
};

using cFileReadCbCsvWMLandmark = cFileReadCbCsvTable<cResourceCsvWMLandmark, Vx::hashStringConst("csvwl")>;
