#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <picojson.h>

class cDbItem;
class cEnchantDatabase;

// One enchant effect: the enchant's code hash, its weight (powers of two summed, at most
// 255), a value added to its level value, the slot it comes from (0-4, 5 a food buff)
// and the slot it applies to (0 the whole character).
struct ENCHANT_VALUE_T {
    uint32_t mCode = 0;
    uint8_t mPower = 0;
    int32_t mImmediateValue = 0;
    uint8_t mSource = 0;
    uint8_t mSubType = 0;

    // Members at the indent level, "Code" as the enchant entry's code text (empty when the
    // game state does not know the code).
    void writeJson(std::string& text, uint8_t indent) const;
    // Reads the members present; one of the wrong type is logged and keeps its field.
    void readJson(const picojson::object& object);
};

struct PASSIVE_ENCHANT_T {
    uint32_t mCode = 0;
    ENCHANT_VALUE_T mEnchant;
};

struct ACTIVE_ENCHANT_T {
    const cEnchantDatabase* mpEntry = nullptr;
    int32_t mLevel = 0;
    uint8_t mSubType = 0;
};

// The parameters and equipment of a playable character; the game state keeps one, the
// heroine. Its derived values are products of enchant levels of the active list, which
// updatePassiveEnchants rebuilds.
class cSpecCharacter {
public:
    enum FLAG : uint8_t {
        FLAG_ILLUMINATE = 1u << 0,  // her lantern is lit
        FLAG_SUPER_RIZAVODI = 1u << 1,
        FLAG_NO_HUNGRY = 1u << 2,
        FLAG_NO_RUN = 1u << 3,
    };
    static constexpr uint8_t kParameterCount = 5;  // Strength, Vital, Magic, Eat, Luck
    static constexpr uint8_t kStyleRankCount = 4;
    static constexpr uint8_t kEquipSlotCount = 5;  // Weapon1H, Weapon2H, Body, Head, Face
    static constexpr uint8_t kSkillSlotCount = 8;
    static constexpr uint8_t kFoodValueCount = 7;  // HP, WP, Strength, Vital, Magic, Luck, Eat
    static constexpr uint8_t kFoodSource = 5;
    static const char* const kParameterNames[kParameterCount];
    static const char* const kFlagNames[4];

    using EquipCallback = std::function<void(uint8_t slot, cDbItem* item)>;

    cSpecCharacter() = default;
    virtual ~cSpecCharacter();
    cSpecCharacter(const cSpecCharacter&) = delete;
    cSpecCharacter& operator=(const cSpecCharacter&) = delete;

    uint32_t calcHpMax() const;
    uint32_t calcWpMax() const;
    uint16_t calcParameter(uint8_t index) const;
    uint16_t calcHungerRate() const;
    float calcLuckScore() const;
    // 0 Slash, 1 Strike, 2 Stab, 3 Magic, 4 None; sel is the slot asked for or 255 for any.
    uint8_t calcAttributeResist(uint8_t sel) const;
    // Pollution index 0 Hp, 1 Wp, 2 Hungry, 3 Strength, 4 Vital, 5 Magic, 6 Luck, 7 Eat.
    bool getTanboPollutionBoost(uint8_t index) const;
    // The level of the first whole-character active enchant of the name, or 0.
    int32_t getEnchantLevel(const char* name) const;
    int32_t getEnchantLevel(uint32_t code) const { return findLevel(code, 0); }

    // Puts an item into a slot (unequip callback and detach of the old one first); refresh
    // rebuilds the active enchants.
    void equipItem(uint8_t slot, cDbItem* item, bool refresh);
    void unequipItem(uint8_t slot, bool refresh);

    // Rebuilds the active enchants and food bonuses from the equipment, the passive
    // enchants and the food buffs, and caps mHp at the new HP maximum.
    void updatePassiveEnchants();
    std::vector<ENCHANT_VALUE_T> collectEnchants() const;
    std::vector<ACTIVE_ENCHANT_T> buildActiveEnchants(std::vector<ENCHANT_VALUE_T> records) const;
    std::array<int16_t, kFoodValueCount> calcFoodBonus(const std::array<int16_t, kFoodValueCount>& values,
                                                      const std::vector<ACTIVE_ENCHANT_T>& active) const;

    // The calendar's season (0-3) the seasonal boosts use; spring without a game state.
    static uint8_t currentSeason();
    // Merges a record into a list: same code, sub type and source add power (at most 255)
    // and immediate value; otherwise it is appended.
    static void mergeEnchant(std::vector<ENCHANT_VALUE_T>& list, const ENCHANT_VALUE_T& record);

    uint8_t mFlags = 0;
    uint16_t mLevel = 1;
    float mHp = 100.0f;
    uint32_t mHpMax = 100;
    float mWp = 50.0f;
    uint32_t mWpMax = 50;
    std::array<uint16_t, kParameterCount> mParameters = {15, 15, 15, 15, 15};
    std::array<uint8_t, kStyleRankCount> mStyleRanks = {2, 2, 2, 2};
    std::array<cDbItem*, kEquipSlotCount> mEquipment = {};
    EquipCallback mEquipCallback;
    EquipCallback mUnequipCallback;
    std::vector<PASSIVE_ENCHANT_T> mPassiveEnchants;
    std::vector<ACTIVE_ENCHANT_T> mActiveEnchants;
    std::array<int16_t, kFoodValueCount> mFoodBonus = {};
    float mLanternFuel = 0.0f;
    std::array<std::string, kSkillSlotCount> mSkillAttacks;  // skill entry names, empty for none

private:
    int32_t findLevel(uint32_t code, uint8_t subType) const;
    static int32_t levelInList(const std::vector<ACTIVE_ENCHANT_T>& list, uint32_t code);
    uint32_t calcMax(const uint32_t* codes, uint32_t stored, int16_t food) const;
};
