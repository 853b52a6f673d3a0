#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "state/cSpecCharacter.h"

class iDatabase;
class cSpecFoodBuffData;

// The summed buff of a meal: the entries it came from, seven parameter values, seven
// percentage modifiers and the enchants. Values by index: 0 Hp, 1 Wp, 2 Strength, 3 Vital,
// 4 Magic, 5 Luck, 6 Hungry; a value reaches the heroine as trunc(add × (mul + 100) × 0.01).
class cFoodBuff {
public:
    static constexpr uint8_t kValueCount = cSpecCharacter::kFoodValueCount;
    static constexpr int32_t kValueLimit = 32767;
    // The doping names, in potential order (Yield, Taste, Hardness, Viscose, Appearance,
    // Fragrance): the parameter each potential gives and that parameter's range.
    static constexpr uint8_t kDopingCount = 6;
    static const char* const kDopingNames[kDopingCount];
    static const float kDopingRanges[kDopingCount][2];

    // Appends the data's owner to the sources (kept in item order) and adds its values and
    // enchants; sums stay within ±kValueLimit.
    void addBuffData(const cSpecFoodBuffData& data);
    // Adds another buff the same way.
    void merge(const cFoodBuff& other);
    // Each source dish whose code names a doping ("…Doping_Eat") raises its potential of the
    // base crop and of the soil's growing crop by the table's value; then the heroine's base
    // parameters follow the base crop again. Nothing happens without such a source.
    void applyDoping() const;
    // The potential that a stored value s gives after the parameter it stands for (range
    // lo..hi) moved by raise, clamped to the range; 0 for an empty range.
    static double dopePotential(double stored, float lo, float hi, double raise);
    void clear();
    const std::vector<ENCHANT_VALUE_T>& getEnchants() const { return mEnchants; }

    // Members at the indent level: "Sources", "Enchants", "ValueAdds", "ValueMuls" (last).
    void writeJson(std::string& text, uint8_t indent) const;
    // Reads the members present; members and elements of the wrong type are logged and
    // skipped, unknown sources dropped.
    void readJson(const picojson::object& object);

    std::vector<const iDatabase*> mSources;
    std::array<int16_t, kValueCount> mValueAdds = {};
    std::array<int16_t, kValueCount> mValueMuls = {};
    // Each contributes its code and power to the heroine's enchants.
    std::vector<ENCHANT_VALUE_T> mEnchants;
};

// The doping table: "FoodBuff_DopingValue" of "Param/Game/Other.json", six values in doping
// order, 0 until loaded. A later object of the list overrides an earlier one; a missing
// member reads 0; a list of the wrong shape is logged and leaves every value 0.
void loadFoodBuffDopingValues();
void loadFoodBuffDopingValues(const picojson::value& root, const char* path);
const std::array<float, cFoodBuff::kDopingCount>& getFoodBuffDopingValues();

// The script operations on the heroine's buff. Adding appends a record of the enchant at a
// level (power 2^level, at most 255) and rebuilds her enchants; an unknown code is logged.
void specFoodBuff_addEnchant(const std::string& code, int32_t level);
// The level of the buff's first record of the enchant (log2 of its power, 0 for power 0);
// 255 when there is none or the enchant is unknown.
uint8_t specFoodBuff_getEnchantLevel(const std::string& code);
