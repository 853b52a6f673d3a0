#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <picojson.h>

class cDbItem;
class cEnchantDatabase;
class cSkillAttack;
class iEnchantUnlockXpMessage;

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
    // Merges the source records into the destination (a copy when it is empty; else equal
    // code, sub type and source add up, others are appended), then sorts it by the item
    // order of the Enchant entries, unknown codes last.
    static void mergeList(std::vector<ENCHANT_VALUE_T>& destination,
                          const std::vector<ENCHANT_VALUE_T>& source);
};

struct PASSIVE_ENCHANT_T {
    uint32_t mCode = 0;
    ENCHANT_VALUE_T mEnchant;
};

struct ACTIVE_ENCHANT_T {
    const cEnchantDatabase* mpEntry = nullptr;
    int32_t mLevel = 0;
    uint8_t mSubType = 0;
    // A disabled entry is listed but does not count as worn.
    uint8_t mDisabled = 0;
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
    // The attack of the weapon in slot 0 or 1 (0 for any other slot or an empty one).
    uint16_t calcWeaponAttack(uint8_t slot) const;
    // Weapon attack (choice 0 or 1, else the mean of both) plus Strength, or Magic for
    // attack kind 3 and the two enchants that swap them.
    uint16_t calcAttack(uint8_t kind, uint8_t choice) const;
    // 0 Slash, 1 Strike, 2 Stab, 3 Magic, 4 None; sel is the slot asked for or 255 for any.
    uint8_t calcAttributeResist(uint8_t sel) const;
    // Pollution index 0 Hp, 1 Wp, 2 Hungry, 3 Strength, 4 Vital, 5 Magic, 6 Luck, 7 Eat.
    bool getTanboPollutionBoost(uint8_t index) const;
    // The level of the first whole-character active enchant of the name, or 0.
    int32_t getEnchantLevel(const char* name) const;
    int32_t getEnchantLevel(uint32_t code) const { return findLevel(code, 0); }
    // The level of the first active enchant of the code whose sub-id is the one asked for;
    // sub-id 255 accepts any.
    int32_t getEnchantLevel(uint32_t code, uint8_t subId) const;

    // Puts an item into a slot (unequip callback and detach of the old one first); refresh
    // rebuilds the active enchants.
    void equipItem(uint8_t slot, cDbItem* item, bool refresh);
    void unequipItem(uint8_t slot, bool refresh);
    // Puts a skill into a skill-attack slot (0-7), releasing the one it held.
    void setSkillSlot(uint8_t slot, cSkillAttack* skill);
    // An item that is being deleted leaves the slots that hold it; the enchants are rebuilt.
    void releaseDeletedItem(cDbItem* item);

    // Rebuilds the active enchants and food bonuses from the equipment, the passive
    // enchants and the food buffs, and caps mHp at the new HP maximum.
    void updatePassiveEnchants();
    std::vector<ENCHANT_VALUE_T> collectEnchants() const;
    std::vector<ACTIVE_ENCHANT_T> buildActiveEnchants(std::vector<ENCHANT_VALUE_T> records) const;
    std::array<int16_t, kFoodValueCount> calcFoodBonus(const std::array<int16_t, kFoodValueCount>& values,
                                                       const std::vector<ACTIVE_ENCHANT_T>& active) const;
    // Shows the lantern's state in a HUD group: lit or grey icons, the fuel in percent and
    // the lamp oil owned.
    void refreshLanternHud(int32_t groupId) const;
    // Hands an experience message to the unlock conditions of the next level of every
    // enchant slot of the equipped items.
    void sendEnchantUnlockXp(const iEnchantUnlockXpMessage& message);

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
    std::array<cSkillAttack*, kSkillSlotCount> mSkillAttacks = {};

private:
    int32_t findLevel(uint32_t code, uint8_t subType) const;
    static int32_t levelInList(const std::vector<ACTIVE_ENCHANT_T>& list, uint32_t code);
    uint32_t calcMax(const uint32_t* codes, uint32_t stored, int16_t food) const;
    // 0 to 1: where the money lies between the low and high marks of the "LuckMoney" rule.
    float luckMoneyShare() const;
};
