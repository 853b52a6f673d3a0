#pragma once
#include <array>
#include <cstdint>
#include <string>

#include <picojson.h>

// The saved state of an enchant slot: its level (255 locked) and the four progress
// counters.
struct cBackupSpecDatabase_Enchant {
    uint8_t mUnlockLevel = 255;
    std::array<uint32_t, 4> mUnlockXp = {};

protected:
    // mUnlockLevel, then "UnlockXp" as the last member of the object.
    void writeBase(std::string& text, uint8_t indent) const;
    // Also takes the older single progress "mUnlockXp" when it is not 0.
    void readBase(const picojson::object& object);
};

// An equipment slot: its enchant, the equipment that owns it and the shikon placed in it.
struct cBackupSpecDatabase_EnchantReceive : cBackupSpecDatabase_Enchant {
    uint32_t mDbHash = 0xFFFFFFFFu;
    uint32_t mhOwnerItem = 0xFFFFFFFFu;
    uint8_t mOwnerSlot = 0;
    uint32_t mhSendItem = 0xFFFFFFFFu;

    void writeJson(std::string& text, uint8_t indent) const;
    void readJson(const picojson::object& object);
};

// A shikon's data: the shikon itself and where it is placed.
struct cBackupSpecDatabase_EnchantSend : cBackupSpecDatabase_Enchant {
    uint32_t mhOwnerItem = 0xFFFFFFFFu;
    uint32_t mhEquipItem = 0xFFFFFFFFu;
    uint8_t mEquipSlot = 0;

    void writeJson(std::string& text, uint8_t indent) const;
    void readJson(const picojson::object& object);
};
