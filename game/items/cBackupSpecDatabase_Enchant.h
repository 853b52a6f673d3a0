#pragma once
#include <array>
#include <cstdint>

// The saved state of an enchant slot: its level (255 locked) and the four progress
// counters.
struct cBackupSpecDatabase_Enchant {
    uint8_t mUnlockLevel = 255;
    std::array<uint32_t, 4> mUnlockXp = {};
};

// An equipment slot: its enchant, the equipment that owns it and the shikon placed in it.
struct cBackupSpecDatabase_EnchantReceive : cBackupSpecDatabase_Enchant {
    uint32_t mDbHash = 0xFFFFFFFFu;
    uint32_t mhOwnerItem = 0xFFFFFFFFu;
    uint8_t mOwnerSlot = 0;
    uint32_t mhSendItem = 0xFFFFFFFFu;
};

// A shikon's data: the shikon itself and where it is placed.
struct cBackupSpecDatabase_EnchantSend : cBackupSpecDatabase_Enchant {
    uint32_t mhOwnerItem = 0xFFFFFFFFu;
    uint32_t mhEquipItem = 0xFFFFFFFFu;
    uint8_t mEquipSlot = 0;
};
