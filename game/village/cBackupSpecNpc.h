#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state/iBackupData.h"

class cSpecNpc;

// A villager's saved state; the mWC_ members are its gathering work's (mWorkType 0).
struct NPC_PEOPLE_SAVE_T {
    uint32_t mNpcF = 0;
    uint8_t mSchedulePlaceSeed = 0;
    uint8_t mWorkType = 255;  // 255: no work
    uint8_t mWC_State = 0;
    uint32_t mWC_LandmarkHash = 0;
    uint8_t mWC_DogId = 0;
    float mWC_BeginTime = 0.0f;
    int32_t mWC_BeginDay = 0;
    uint16_t mWC_UpdateSection = 0;
    uint8_t mWC_GetCount = 0;
};

// A pet's saved state with the names that hold it.
struct NPC_PET_SAVE_T {
    uint8_t mState = 0;
    uint8_t mPattern = 0;
    std::vector<uint32_t> mRestraint;
};

// The save block "SpecNpc": the villagers with their works, the pets with their holds, and
// the village flags.
class cBackupSpecNpc : public iBackupData {
public:
    static constexpr const char* kName = "SpecNpc";
    static constexpr uint8_t kPeopleCount = 9;
    static constexpr uint8_t kPetCount = 10;
    // The pets' "Name" members: "Inu0".."Inu4", "Neko0".."Neko4".
    static std::string getPetName(uint8_t pet);

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    // Applying recomputes the schedules.
    void captureFrom(const cSpecNpc& spec);
    void applyTo(cSpecNpc& spec) const;

    NPC_PEOPLE_SAVE_T mPeoples[kPeopleCount];
    NPC_PET_SAVE_T mPets[kPetCount];
    uint8_t mAigamoFlag = 0;
};
