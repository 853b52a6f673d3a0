#pragma once
#include <cstdint>
#include <string>

#include "village/iNpcWork.h"

// A villager's gathering errand to a collecting place of the world map. While Active it
// rolls the place's yield once for every section of the place's length that has passed
// since it began (at most 960 minutes' worth) into the inventory's collecting list, and it
// turns to Report at 16:30 or on a new day.
class cNpcWorkCollect : public iNpcWork {
public:
    static constexpr int32_t kMaxMinutes = 960;
    // The hour, in tenths, from which a work reports.
    static constexpr int32_t kReportHourTenths = 165;

    // Begins now. placeHash names the place (sBg::findCollectPlace), placeName is for the
    // log lines.
    cNpcWorkCollect(uint8_t villager, uint32_t placeHash, std::string placeName);

    uint8_t getType() const override { return kTypeCollect; }
    // A work that gathered nothing takes its villager off the collecting members, and the
    // collecting day ends with the last member.
    void finish() override;
    bool update() override;

    uint8_t mVillager = 0;
    uint32_t mPlaceHash = 0;
    std::string mPlaceName;
    float mBeginTime = 0.0f;  // game hours
    int32_t mBeginDay = 0;    // day index
    uint16_t mUpdateSection = 0;
    uint8_t mGetCount = 0;
};
