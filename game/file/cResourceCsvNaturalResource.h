#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"
#include "math/cRangeValue.h"

// One natural resource: in which seasons and zones it grows, how many appear at once and
// which item it gives.
class cRCNR_Data {
public:
    virtual ~cRCNR_Data() = default;

    std::string mName;
    uint32_t mNameHash = 0;
    uint32_t mSeason = 0;  // bit 0 spring .. bit 3 winter
    std::vector<uint32_t> mZones;
    Vx::cRangeValue<uint8_t> mSpawn;
    uint8_t mMax = 0;
    uint8_t mItemCategory = 0;
    uint32_t mItemCode = 0;  // 0 with category 0: no item
    uint32_t mIcon = 0;      // texture id
};

// The natural resources ("Param/Game/NaturalResource.csvnr"): every row in file order, also
// rows whose names repeat, found by the hashString of the name.
class cResourceCsvNaturalResource : public Vx::cResourceCsv {
public:
    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize();

    const std::vector<cRCNR_Data>& getDatas() const { return mDatas; }
    // The rows of a name, in file order.
    std::vector<const cRCNR_Data*> find(uint32_t nameHash) const;

private:
    std::vector<cRCNR_Data> mDatas;
    std::unordered_multimap<uint32_t, size_t> mByName;
};

using cFileReadCbCsvNaturalResource =
    cFileReadCbCsvTable<cResourceCsvNaturalResource, Vx::hashStringConst("csvnr")>;
