#pragma once
#include <cstdint>
#include <string>

#include "village/iNpcWork.h"

class cSpecNpcPet;

// A villager's gathering errand to a collecting place of the world map, with a dog. While
// Active it rolls the place's yield once for every section of the place's length that has
// passed since it began (at most 960 minutes' worth) into the inventory's collecting list,
// and it turns to Report at 16:30 or on a new day. The dog is away (state 2) while the work
// lives; deleting the work brings it back (state 1).
class cNpcWorkCollect : public iNpcWork {
public:
    static constexpr int32_t kMaxMinutes = 960;
    // The hour, in tenths, from which a work reports.
    static constexpr int32_t kReportHourTenths = 165;

    // Begins now. placeHash names the place (its landmark and sBg::findCollectPlace),
    // placeName is for the log lines; the dog may be null.
    cNpcWorkCollect(uint8_t villager, uint32_t placeHash, std::string placeName, cSpecNpcPet* dog = nullptr);
    ~cNpcWorkCollect() override;

    // The name a place hash is shown by: its landmark's code, else its collecting place's
    // name, else the hash in hexadecimal.
    static std::string findPlaceName(uint32_t placeHash);

    uint8_t getType() const override { return kTypeCollect; }
    // A work that gathered nothing takes its villager off the collecting members, and the
    // collecting day ends with the last member.
    void finish() override;
    bool update() override;
    void debugPrint(std::string& out) const override;
    void capture(NPC_PEOPLE_SAVE_T& record) const override;

    uint8_t mVillager = 0;
    uint32_t mPlaceHash = 0;
    std::string mPlaceName;
    cSpecNpcPet* mpDog = nullptr;
    float mBeginTime = 0.0f;  // game hours
    int32_t mBeginDay = 0;    // day index
    uint16_t mUpdateSection = 0;
    uint8_t mGetCount = 0;
};
