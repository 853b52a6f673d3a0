#pragma once
#include <map>
#include <string>
#include <vector>

#include "game/items/InventoryTestSupport.h"
#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cNeedFoodstuffList.h"
#include "village/cFoodBuff.h"
#include "village/cFoodMenu.h"
#include "village/cSpecFood.h"

namespace yoha::test {

// The inventory fixture with foods and dishes that carry ingredient texts, buff columns and
// doping codes, and helpers to describe requirements and stock.
class FoodFixture : public InventoryFixture {
protected:
    void SetUp() override {
        // The oil dregs a meal with lamp oil leaves, and a bowl whose locked slot counts meals.
        auto more = mMoreRows;
        mMoreRows = [more](uint8_t category, tools::cCsvTableWriter& table) {
            if (category == 0) table.addRow(named("Aburakasu"));
            if (category == 3) {
                table.addRow(named("Bowl_1H", {{"Enchant_Kind", "Shikon_A"},
                                               {"Enchant_Level0", "1"},
                                               {"Enchant_Unlock0", "Xp:EatMenu/50"}}));
            }
            if (more) more(category, table);
        };
        InventoryFixture::SetUp();
        writeFoodTables();
        setupDb();
    }
    void TearDown() override {
        cSpecFood::lockMenus.store(0);
        InventoryFixture::TearDown();
    }

    static std::vector<std::string> buffColumns(const std::string& prefix) {
        std::vector<std::string> columns;
        for (const char* name : {"HpMax", "Wp", "Strength", "Vital", "Magic", "Luck", "Hungry", "Enchant"})
            columns.push_back(prefix + name);
        return columns;
    }

    void writeFoodTables() {
        using tools::cCsvTableWriter;
        std::vector<std::string> foodColumns = header({"Life", "FoodFlag", "Source", "LostGenerate"});
        for (const std::string& c : buffColumns("Buff")) foodColumns.push_back(c);
        cCsvTableWriter food(foodColumns);
        // Row numbers matter: the requirements sort single foods by row.
        food.addRow(named("Meat_Boar", {{"Life", "3"}, {"LostGenerate", "-"}, {"BuffHpMax", "10"}}));
        food.addRow(named("Meat_Deer", {{"Life", "2"}, {"LostGenerate", "-"}}));
        food.addRow(named("Seasoning_Ice", {{"Life", "1"}, {"LostGenerate", "-"}}));
        food.addRow(named("Seasoning_Abura", {{"Life", "0"}}));
        food.addRow(named("Grain_Rice", {{"FoodFlag", "Rice"}, {"BuffStrength", "3"}}));
        food.addRow(named("Grain_Koshihikari",
                          {{"FoodFlag", "Rice"}, {"BuffStrength", "7"}, {"BuffEnchant", "Shikon_A/2"}}));
        food.addRow(named("Vegetable_Leek", {{"Life", "5"}, {"LostGenerate", "-"}}));
        food.addRow(named("Seafood_Ayu", {{"FoodFlag", "Kunsei"}}));
        food.addRow(named("Grain_Mochi", {{"FoodFlag", "Rice"}}));
        food.addRow(named("Process_Kunsei", {{"Source", "Meat_Boar/3"}}));
        food.addRow(named("Oddity_Thing"));  // a sub-category of no name
        // The meal foods: a perishable and a lasting one of the sweets' grain, and a sake.
        food.addRow(named("Egg_Hen", {{"Life", "4"}, {"LostGenerate", "-"}}));
        food.addRow(named("Drink_Doburoku", {{"FoodFlag", "Sake"}}));
        ItemDbFixture::writeTable(1, food);

        std::vector<std::string> cookingColumns = header({"SeasonBuff", "Source", "SourceMain", "Model"});
        for (const std::string& c : buffColumns("Buff")) cookingColumns.push_back(c);
        for (const std::string& c : buffColumns("SeasonBuff")) cookingColumns.push_back(c);
        cCsvTableWriter cooking(cookingColumns);
        cooking.addRow(named("Staple_Onigiri", {{"SeasonBuff", "Summer"},
                                                {"Source", "Seasoning_Ice"},
                                                {"SourceMain", "Grain"},
                                                {"BuffHpMax", "*20"},
                                                {"BuffStrength", "50"},
                                                {"BuffEnchant", "Shikon_A Shikon_A/3"},
                                                {"SeasonBuffHpMax", "4"},
                                                {"SeasonBuffEnchant", "-"}}));
        cooking.addRow(named("Staple_Doping_Eat", {{"SeasonBuff", "-"}, {"Source", "Grain_Rice"}}));
        cooking.addRow(named("Staple_Doping_Eatx", {{"SeasonBuff", "-"}, {"Source", "Grain_Rice"}}));
        cooking.addRow(named("Soup_Saiken", {{"SeasonBuff", "-"}, {"Source", "*Ex:Saiken&Meat_Boar"}}));
        cooking.addRow(named("Soup_Never", {{"SeasonBuff", "-"}, {"Source", "*Ex"}}));
        cooking.addRow(named("MainDish_Hot", {{"SeasonBuff", "-"}, {"BuffEnchant", "Shikon_A/9"}}));
        // The meal dishes: every sub-category and tableware kind. Rice dishes of rice, a soup
        // of leek, a main dish of any meat, sweets of egg or mochi, a drink of sake and water,
        // which needs nothing.
        auto meal = [&cooking](const std::string& code, const std::string& source, const std::string& model,
                               std::map<std::string, std::string> more = {}) {
            more["SeasonBuff"] = "-";
            more["Source"] = source;
            more["Model"] = model;
            cooking.addRow(named(code, std::move(more)));
        };
        meal("Staple_Genmaimeshi", "Grain_Rice", "Chawan", {{"BuffHpMax", "5"}});
        meal("Staple_BuzukiMeshi", "Grain_Rice", "Chawan");
        meal("Staple_Shiromeshi", "Grain_Koshihikari", "Chawan");
        meal("Staple_Donburi", "Meat_Deer&Grain_Rice", "Donburi");
        meal("Soup_Miso", "Vegetable_Leek", "Owan", {{"BuffWp", "4"}});
        meal("MainDish_Yaki", "Meat", "Sara");
        // The lasting one first: a choice without the perishable preference takes it.
        meal("Sweets_Mochi", "Grain_Mochi", "Chawan");
        meal("Sweets_Pudding", "Egg_Hen", "Sara");
        meal("Drink_Sake", "Drink_Doburoku", "Yunomi");
        if (mbWater) meal("Drink_Water", "-", "Yunomi");
        // Only a new game serves it: menu planning never offers it.
        meal("Staple_Preserve", "*Ex", "Chawan", {{"BuffHpMax", "7"}});
        ItemDbFixture::writeTable(2, cooking);

        // Four levels of values, so that enchant powers show in the heroine's values.
        cCsvTableWriter enchant(header({"Value1", "Value2", "Value3", "Value4", "Value5"}));
        enchant.addRow(named(
            "Shikon_A",
            {{"Value1", "10"}, {"Value2", "20"}, {"Value3", "30"}, {"Value4", "40"}, {"Value5", "-1"}}));
        enchant.addRow(named("HungryLast", {{"Value1", "50"}}));
        enchant.addRow(named("QuickDigest", {{"Value1", "1"}}));
        ItemDbFixture::writeTable(5, enchant);
    }

    // Whether the dish table has "Drink_Water" (set before SetUp).
    bool mbWater = true;

    template <class T = iDatabase>
    const T* food(const std::string& code) {
        return dynamic_cast<const T*>(find(1, code));
    }
    const cCookingDatabase* dish(const std::string& code) {
        return dynamic_cast<const cCookingDatabase*>(find(2, code));
    }

    // Requirements as text: per requirement its mode, "M" when main, and its elements, each
    // with "x" and its count unless 1; "?" an unknown food, "sub?" / "flag?" unknown names.
    static std::string describe(const cNeedFoodstuffList& list) {
        std::string text;
        for (const auto& need : list.mRequirements) {
            if (!text.empty()) text += ' ';
            text += std::to_string(need->mMode);
            if (need->isMain()) text += 'M';
            text += '[';
            for (size_t i = 0; i < need->mElements.size(); ++i) {
                const iNeedFoodstuffElem& e = *need->mElements[i];
                if (i) text += ',';
                if (const auto* single = dynamic_cast<const cNFE_Single*>(&e)) {
                    text += single->mpFood ? single->mpFood->mCodeText : "?";
                } else if (const auto* sub = dynamic_cast<const cNFE_SubCategory*>(&e)) {
                    text += sub->mIndex < 11 ? cFoodDatabase::kSubCategoryNames[sub->mIndex] : "sub?";
                } else if (const auto* flag = dynamic_cast<const cNFE_Flag*>(&e)) {
                    text += flag->mIndex < 8 ? std::string("Flag_") + cFoodDatabase::kFlagNames[flag->mIndex]
                                             : std::string("flag?");
                }
                if (e.mCount != 1) text += "x" + std::to_string(e.mCount);
            }
            text += ']';
        }
        return text;
    }
    // Uses as "handle:code:units" (with "/alternatives" when not 1).
    static std::string describe(const std::vector<cFoodStuffUse>& uses) {
        std::string text;
        for (const cFoodStuffUse& use : uses) {
            if (!text.empty()) text += ' ';
            text += std::to_string(use.mhStack) + ":" + (use.mpDatabase ? use.mpDatabase->mCodeText : "?") +
                    ":" + std::to_string(use.mCount);
            if (use.mAlternatives != 1) text += "/" + std::to_string(use.mAlternatives);
        }
        return text;
    }
    static std::string describe(const std::vector<cFoodStuffHas>& stock) {
        std::string text;
        for (const cFoodStuffHas& s : stock) {
            if (!text.empty()) text += ' ';
            text += std::to_string(s.mhStack) + ":" + std::to_string(s.mCount);
        }
        return text;
    }
    cFoodStuffHas has(uint32_t handle, const std::string& code, uint32_t units) {
        return cFoodStuffHas(handle, find(1, code), units);
    }
    // A granary stack of units of the food (the heroine is at home).
    cReserveFood* granary(const std::string& code, uint16_t units) {
        setStage("Home");
        return static_cast<cReserveFood*>(add(1, code, units));
    }
    // The availability list of the whole granary.
    std::vector<cFoodStuffHas> stockOfGranary() {
        std::vector<cFoodStuffHas> stock;
        for (const auto& stack : db().getGranary())
            stock.emplace_back(stack->getHandle(), stack->getDatabase(),
                               static_cast<uint32_t>(stack->getCount()));
        return stock;
    }
};

}  // namespace yoha::test
