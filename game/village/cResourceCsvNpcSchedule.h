#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file/cFileReadCb.h"
#include "file/cResourceCsv.h"
#include "math/Vector.h"
#include "system/Hash.h"

class cSpecNpcPeople;

// One row of a villager's schedule: when it applies and where the villager may be.
class cResourceCsvNpcScheduleData {
public:
    enum FLAG : uint32_t { FLAG_IDLE = 1u << 0, FLAG_WORLD_MAP_ICON = 1u << 1, FLAG_DAILY = 1u << 2 };

    struct PLACE_T {
        uint32_t mBgName = 0;
        Vx::Vec3 mPosition;
        float mRotate = 0.0f;
        uint8_t mColorVariation = 0;
        uint16_t mAnmNo = 0;
        uint8_t mPercent = 0;
    };

    virtual ~cResourceCsvNpcScheduleData() = default;

    // Adds the keys of one condition list to the villagers' watched-variable set.
    static void collectVariables(const std::vector<uint32_t>& variables);

    // Whether the row applies now for the villager: the time of day (0-5) is one of the
    // row's, a "Daily" row has a daily quest available, every villager of the row is in
    // the available mask, and the four variable lists hold. The checks run in this order
    // and stop at the first failure.
    bool isValid(const cSpecNpcPeople& villager, uint8_t time, uint32_t available) const;

    std::string mName;
    uint32_t mNameHash = 0;
    uint32_t mFlags = 0;
    std::vector<PLACE_T> mPlaces;
    uint32_t mTimes = 0;
    uint32_t mMembers = 0;
    std::vector<uint32_t> mAnyOf;
    std::vector<uint32_t> mAllOf;
    std::vector<uint32_t> mNoneOf;
    std::vector<uint32_t> mNotAll;
};

// A villager's schedule table ("Param/Game/Schedule/<name>.csvns"): one row record per
// table row, built once when the file is loaded.
class cResourceCsvNpcSchedule : public Vx::cResourceCsv {
public:
    using Vx::cResourceCsv::cResourceCsv;

    // Builds the row records, then empties the table text.
    virtual void initialize();

    // The truth of an event variable for a row's conditions: a boolean's value, an integer
    // of 2 or more. A missing variable or one of another type is false, with a warning
    // naming the villager and the row.
    static bool findData(uint32_t key, const cSpecNpcPeople& villager,
                         const cResourceCsvNpcScheduleData& row);

    const std::vector<cResourceCsvNpcScheduleData>& getDatas() const { return mDatas; }

private:
    std::vector<cResourceCsvNpcScheduleData> mDatas;
};

// Builds schedule tables for the "csvns" kind.
class cFileReadCbCsvNpcSchedule : public Vx::cFileReadCbCsv {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("csvns");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
