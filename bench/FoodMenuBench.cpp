#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PrepareMenusBaseline.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cSpecDb.h"
#include "table/cCsvTableWriter.h"

namespace {

constexpr uint32_t kFoods = 40;
constexpr uint32_t kRecipes = 60;
constexpr uint32_t kStacks = 120;

// Databases of 40 foods (every sub-category, flags spread over them) and 60 dishes whose
// ingredient texts give two to four requirements each: single foods, sub-categories, flags
// and one main requirement; and a granary of 120 stacks, as menu preparation lists it.
struct Kitchen {
    Kitchen() {
        using yoha::tools::cCsvTableWriter;
        const auto& subs = cFoodDatabase::kSubCategoryNames;
        const auto& flags = cFoodDatabase::kFlagNames;
        cCsvTableWriter food({"Code", "FoodFlag"});
        std::vector<std::string> codes;
        for (uint32_t i = 0; i < kFoods; ++i) {
            codes.push_back(std::string(subs[i % 11]) + "_" + std::to_string(i));
            food.addRow({{"Code", codes.back()},
                         {"FoodFlag", std::string(flags[i % 8]) + "\n" + flags[(i * 3 + 1) % 8]}});
        }
        cCsvTableWriter cooking({"Code", "Source", "SourceMain"});
        for (uint32_t r = 0; r < kRecipes; ++r) {
            std::string source = codes[r % kFoods] + "&" + subs[(r + 1) % 11] + "/2";
            if (r % 2) source += std::string("&Flag_") + flags[r % 8];
            if (r % 3 == 0)
                source = "(" + codes[(r + 5) % kFoods] + "|" + codes[(r + 7) % kFoods] + ")&" + source;
            const std::string main = r % 4 == 0 ? "Flag_Rice" : subs[(r + 3) % 11];
            cooking.addRow(
                {{"Code", "Staple_" + std::to_string(r)}, {"Source", source}, {"SourceMain", main}});
        }
        const std::string texts[2] = {food.write(), cooking.write()};
        for (uint8_t i = 0; i < 2; ++i) {
            mTables[i] =
                std::make_unique<Vx::cResourceCsv>(texts[i].data(), static_cast<uint32_t>(texts[i].size()),
                                                   Vx::cPath(cSpecDb::kTablePaths[i + 1]));
        }
        const Vx::cResourceCsv* tables[cSpecDb::kCategoryCount] = {nullptr, mTables[0].get(),
                                                                   mTables[1].get()};
        mDb.setup(tables);

        for (uint32_t r = 0; r < kRecipes; ++r) {
            mRecipes.push_back(
                static_cast<const cCookingDatabase*>(mDb.getDatabase(2, "Staple_" + std::to_string(r))));
        }
        for (uint32_t i = 0; i < kStacks; ++i) {
            mStock.emplace_back(i + 1, mDb.getDatabase(1, codes[(i * 7) % kFoods]), 2 + i % 5);
        }
    }
    cSpecDb mDb;
    std::unique_ptr<Vx::cResourceCsv> mTables[2];
    std::vector<const cCookingDatabase*> mRecipes;
    std::vector<cFoodStuffHas> mStock;
};

Kitchen& kitchen() {
    static Kitchen k;
    return k;
}

void BM_CollectUsableFoods(benchmark::State& state) {
    Kitchen& k = kitchen();
    size_t menus = 0;
    for (auto _ : state) {
        cNeedFoodstuffList::RESULT_T result;
        for (const cCookingDatabase* recipe : k.mRecipes)
            recipe->mNeeds.collectUsableFoods(result, recipe, k.mStock);
        menus = result.mMenus.size();
        benchmark::DoNotOptimize(result.mMenus.data());
    }
    state.counters["menus"] = static_cast<double>(menus);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecipes));
}
BENCHMARK(BM_CollectUsableFoods);

// The same matching as plain loops over flat arrays (PrepareMenusBaseline.h): elements as
// (kind, key, count), stock as (row, sub-category, flag bits, units), the same copy of the
// stock per recipe.
void BM_CollectUsableFoods_Baseline(benchmark::State& state) {
    using yoha::bench::FlatKitchen;
    Kitchen& k = kitchen();
    std::vector<yoha::bench::FLAT_DISH_T> recipes;
    for (const cCookingDatabase* recipe : k.mRecipes) recipes.push_back(FlatKitchen::flatten(recipe));
    std::vector<yoha::bench::FLAT_STOCK_T> stock;
    for (const cFoodStuffHas& s : k.mStock) {
        const auto* food = static_cast<const cFoodDatabase*>(s.mpDatabase);
        stock.push_back({s.mhStack, food->mRow, food->mSubCategory, food->mFoodFlags, 0, s.mCount});
    }

    size_t menus = 0;
    for (auto _ : state) {
        std::vector<yoha::bench::FLAT_MENU_T> out;
        for (size_t r = 0; r < recipes.size(); ++r)
            FlatKitchen::collect(recipes[r], static_cast<int32_t>(r), stock, out);
        menus = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["menus"] = static_cast<double>(menus);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecipes));
}
BENCHMARK(BM_CollectUsableFoods_Baseline);

}  // namespace

namespace {

// One preparation of the five dinner menus over 200 dishes and 200 granary stacks
// (PrepareMenusBaseline.h), the game state's way: database lists, handles, the requirement
// objects.
void BM_PrepareMenus(benchmark::State& state) {
    yoha::bench::MealKitchen kitchen;
    cSpecFood& food = kitchen.food();
    for (auto _ : state) {
        food.prepareMenus();
        benchmark::DoNotOptimize(food.mMenus.data());
    }
    state.counters["dishes"] = static_cast<double>(food.countMenus(true));
}
BENCHMARK(BM_PrepareMenus)->Unit(benchmark::kMicrosecond);

// The same five menus from the same data in plain loops over flat arrays.
void BM_PrepareMenus_Baseline(benchmark::State& state) {
    yoha::bench::MealKitchen kitchen;
    yoha::bench::FlatKitchen flat(*kitchen.mSpec->getDb());
    for (auto _ : state) {
        flat.prepare();
        benchmark::DoNotOptimize(&flat.mMenus[0]);
    }
    int dishes = 0;
    for (const auto& menu : flat.mMenus) dishes += menu.mDish >= 0 ? 1 : 0;
    state.counters["dishes"] = dishes;
}
BENCHMARK(BM_PrepareMenus_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
