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

// The same matching as plain loops over flat arrays: elements as (kind, key, count), stock as
// (row, sub-category, flag bits, units), the same copy of the stock per recipe.
struct FLAT_ELEM_T {
    uint8_t mKind;
    uint16_t mKey;
    uint8_t mCount;
};
struct FLAT_NEED_T {
    uint8_t mMode;
    bool mbMain;
    std::vector<FLAT_ELEM_T> mElements;
};
struct FLAT_STOCK_T {
    uint32_t mHandle;
    uint16_t mRow;
    uint8_t mSub;
    uint8_t mFlags;
    uint32_t mUnits;
};
struct FLAT_USE_T {
    uint32_t mHandle;
    uint16_t mRow;
    uint16_t mCount;
    uint16_t mAlternatives;
};
struct FLAT_MENU_T {
    std::vector<FLAT_USE_T> mUses;
    uint32_t mRecipe;
    int32_t mMainRow;
};

bool flatMatches(const FLAT_ELEM_T& e, const FLAT_STOCK_T& s) {
    if (s.mUnits < e.mCount) return false;
    switch (e.mKind) {
        case 0:
            return e.mKey != 0xFFFF && s.mRow == e.mKey;
        case 1:
            return s.mSub == e.mKey;
        default:
            return e.mKey < 8 && (s.mFlags & (1u << e.mKey)) != 0;
    }
}

void flatSort(std::vector<FLAT_USE_T>& uses) {
    std::stable_sort(uses.begin(), uses.end(),
                     [](const FLAT_USE_T& a, const FLAT_USE_T& b) { return a.mRow < b.mRow; });
}

void BM_CollectUsableFoods_Baseline(benchmark::State& state) {
    Kitchen& k = kitchen();
    std::vector<std::vector<FLAT_NEED_T>> recipes;
    for (const cCookingDatabase* recipe : k.mRecipes) {
        std::vector<FLAT_NEED_T>& needs = recipes.emplace_back();
        for (const auto& need : recipe->mNeeds.mRequirements) {
            FLAT_NEED_T flat{need->mMode, need->isMain(), {}};
            for (const auto& e : need->mElements) {
                uint16_t key = 0;
                if (const auto* single = dynamic_cast<const cNFE_Single*>(e.get())) {
                    key = single->mpFood ? single->mpFood->mRow : 0xFFFF;
                } else if (const auto* sub = dynamic_cast<const cNFE_SubCategory*>(e.get())) {
                    key = sub->mIndex;
                } else {
                    key = static_cast<const cNFE_Flag*>(e.get())->mIndex;
                }
                flat.mElements.push_back({e->getKind(), key, e->mCount});
            }
            needs.push_back(std::move(flat));
        }
    }
    std::vector<FLAT_STOCK_T> stock;
    for (const cFoodStuffHas& s : k.mStock) {
        const auto* food = static_cast<const cFoodDatabase*>(s.mpDatabase);
        stock.push_back({s.mhStack, food->mRow, food->mSubCategory, food->mFoodFlags, s.mCount});
    }

    size_t menus = 0;
    for (auto _ : state) {
        std::vector<FLAT_MENU_T> out;
        for (uint32_t r = 0; r < recipes.size(); ++r) {
            std::vector<FLAT_STOCK_T> left = stock;
            std::vector<FLAT_USE_T> uses;
            bool ok = true;
            for (const FLAT_NEED_T& need : recipes[r]) {
                if (need.mbMain) continue;
                struct CANDIDATE_T {
                    uint32_t mHandle;
                    uint8_t mCount;
                };
                std::vector<CANDIDATE_T> candidates;
                for (const FLAT_ELEM_T& e : need.mElements) {
                    bool matched = false;
                    for (const FLAT_STOCK_T& s : left) {
                        if (!flatMatches(e, s)) continue;
                        matched = true;
                        bool known = false;
                        for (const CANDIDATE_T& c : candidates) known = known || c.mHandle == s.mHandle;
                        if (!known) candidates.push_back({s.mHandle, e.mCount});
                    }
                    if (!matched && need.mMode == 0) ok = false;
                }
                if (!ok || candidates.empty()) {
                    ok = false;
                    break;
                }
                // A one-of requirement takes the first candidate (pick 0).
                const size_t last = need.mMode == 0 ? candidates.size() : 1;
                const uint16_t alternatives = need.mMode == 0 ? 1 : static_cast<uint16_t>(candidates.size());
                for (size_t i = 0; i < last; ++i) {
                    for (size_t j = 0; j < left.size(); ++j) {
                        if (left[j].mHandle != candidates[i].mHandle) continue;
                        uses.push_back({left[j].mHandle, left[j].mRow, candidates[i].mCount, alternatives});
                        if (left[j].mUnits <= candidates[i].mCount) {
                            left.erase(left.begin() + static_cast<std::ptrdiff_t>(j));
                        } else {
                            left[j].mUnits -= candidates[i].mCount;
                        }
                        break;
                    }
                }
            }
            if (!ok) continue;
            bool hasMain = false;
            for (const FLAT_NEED_T& need : recipes[r]) {
                if (!need.mbMain) continue;
                hasMain = true;
                std::vector<FLAT_USE_T> candidates;
                for (const FLAT_ELEM_T& e : need.mElements) {
                    for (const FLAT_STOCK_T& s : left) {
                        if (flatMatches(e, s)) candidates.push_back({s.mHandle, s.mRow, e.mCount, 1});
                    }
                }
                flatSort(candidates);
                std::vector<FLAT_USE_T> kept;
                for (const FLAT_USE_T& c : candidates) {
                    bool seen = false;
                    for (const FLAT_USE_T& s : kept) seen = seen || s.mRow == c.mRow;
                    if (!seen) kept.push_back(c);
                }
                for (const FLAT_USE_T& c : kept) {
                    FLAT_MENU_T& menu = out.emplace_back();
                    menu.mUses.reserve(uses.size() + 1);
                    menu.mUses = uses;
                    menu.mUses.push_back(c);
                    flatSort(menu.mUses);
                    menu.mRecipe = r;
                    menu.mMainRow = c.mRow;
                }
            }
            if (!hasMain) {
                flatSort(uses);
                out.push_back({std::move(uses), r, -1});
            }
        }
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
