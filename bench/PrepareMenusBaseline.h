/*
 * Turns generated CSV text into a loaded game state, then repeats its menu choice over plain
 * vectors. MealKitchen loads the food and dish tables before it stocks the granary, because stacks
 * are made from database entries looked up by code. FlatKitchen copies the dish lists and granary
 * once, at construction, so it must be built from a filled database, which must also outlive it.
 * Each prepare() call works on a scratch copy of the stock, and the counter it advances selects
 * among the possible menus. The describe overloads give both results one text form, so they can be
 * compared as strings.
 */
#pragma once
// The meal kitchen of the menu-preparation benchmark and its baseline: a game state whose
// databases hold 60 foods (every food sub-category, a third of them perishable) and 200
// dishes (40 of each cooking sub-category) whose ingredient texts mix single foods,
// sub-categories, flags and main requirements, a granary of 200 stacks and the free-play
// flag. The baseline computes the same five menus in plain loops over flat arrays. A test
// checks that both agree, so the benchmark compares equal work.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cNeedFoodstuff.h"
#include "items/cSpecDb.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "table/cCsvTableWriter.h"
#include "village/cSpecFood.h"

namespace yoha::bench {

class MealKitchen {
public:
    static constexpr uint32_t kFoods = 60;
    static constexpr uint32_t kDishes = 200;
    static constexpr uint32_t kStacks = 200;

    MealKitchen() {
        using yoha::tools::cCsvTableWriter;
        const auto& subs = cFoodDatabase::kSubCategoryNames;
        const auto& flags = cFoodDatabase::kFlagNames;
        const auto& dishSubs = cCookingDatabase::kSubCategoryNames;
        cCsvTableWriter food({"Code", "FoodFlag", "Life"});
        std::vector<std::string> codes;
        for (uint32_t i = 0; i < kFoods; ++i) {
            codes.push_back(std::string(subs[i % 11]) + "_" + std::to_string(i));
            // The two flags always differ: their indices are 2i + 1 apart, which is odd and so
            // never a multiple of 8. Life is 2 to 6 for each third food, for example 2 + 9 % 5 = 6
            // for food 9, and 0 for the others.
            food.addRow({{"Code", codes.back()},
                         {"FoodFlag", std::string(flags[i % 8]) + "\n" + flags[(i * 3 + 1) % 8]},
                         {"Life", i % 3 == 0 ? std::to_string(2 + i % 5) : "0"}});
        }
        cCsvTableWriter cooking({"Code", "Source", "SourceMain"});
        for (uint32_t r = 0; r < kDishes; ++r) {
            // Since 7 and 60 share no factor, r * 7 steps through all foods before repeating; dish
            // 9 asks for food 63 % 60 = 3.
            std::string source = codes[(r * 7) % kFoods] + "&" + subs[(r + 1) % 11] + "/2";
            if (r % 2) source += std::string("&Flag_") + flags[r % 8];
            if (r % 3 == 0)
                source = "(" + codes[(r + 5) % kFoods] + "|" + codes[(r * 11 + 7) % kFoods] + ")&" + source;
            // This replaces the text built so far, so it has to come last. Dish 21 also qualifies
            // for the flag and the bracketed choice, but ends up with just food 273 % 60 = 33. The
            // main requirement below is chosen separately.
            if (r % 7 == 0) source = codes[(r * 13) % kFoods];
            const std::string main = r % 4 == 0 ? "Flag_Rice" : r % 4 == 1 ? subs[(r + 3) % 11] : "-";
            cooking.addRow({{"Code", std::string(dishSubs[r % 5]) + "_" + std::to_string(r)},
                            {"Source", source},
                            {"SourceMain", main}});
        }
        const std::string texts[2] = {food.write(), cooking.write()};
        for (uint8_t i = 0; i < 2; ++i) {
            // Table i belongs to category i + 1: foods are category 1 and dishes category 2.
            // Category 0 gets no table, hence the leading null in the array below.
            mTables[i] =
                std::make_unique<Vx::cResourceCsv>(texts[i].data(), static_cast<uint32_t>(texts[i].size()),
                                                   Vx::cPath(cSpecDb::kTablePaths[i + 1]));
        }
        mSpec = std::make_unique<sSpec>();
        const Vx::cResourceCsv* tables[cSpecDb::kCategoryCount] = {nullptr, mTables[0].get(),
                                                                   mTables[1].get()};
        cSpecDb& db = *mSpec->getDb();
        db.setup(tables);

        const std::string flagText = "Name,Type,Default,Target,Scenario\rFreePlay,bool,1,1,-\r";
        mFlags = std::make_unique<Vx::cResourceCsv>(flagText.data(), static_cast<uint32_t>(flagText.size()),
                                                    Vx::cPath("Param/Game/EventFlag.csv"));
        mSpec->getEvent()->setupEventFlags(*mFlags);

        // 200 stacks over 60 foods give three or four separate stacks of each food, so handles and
        // rows are not interchangeable. The counts run from 1 to 4, and a stack of one cannot
        // serve an element that asks for two.
        for (uint32_t i = 0; i < kStacks; ++i) {
            auto stack =
                std::make_unique<cReserveFood>(db.getDatabase(1, codes[(i * 7) % kFoods]), db.newHandle());
            stack->setCount(static_cast<int32_t>(1 + i % 4));
            db.insertGranary(std::move(stack));
        }
    }

    cSpecFood& food() { return *mSpec->getFood(); }

    // The tables are declared before mSpec because members are destroyed in reverse order: the
    // state goes first, then the tables whose pointers it was handed.
    std::unique_ptr<Vx::cResourceCsv> mTables[2];
    std::unique_ptr<Vx::cResourceCsv> mFlags;
    std::unique_ptr<sSpec> mSpec;
};

// --- the baseline: the same preparation over flat arrays ---

struct FLAT_ELEM_T {
    uint8_t mKind;  // 0 single food (key: row), 1 sub-category, 2 flag
    // 0xFFFF marks a single-food element without a food, which matches no stack.
    uint16_t mKey;
    uint8_t mCount;
};
struct FLAT_NEED_T {
    // Mode 0 needs a match for each of its elements; another value accepts one stack out of all
    // that match.
    uint8_t mMode;
    bool mbMain;
    std::vector<FLAT_ELEM_T> mElements;
};
struct FLAT_STOCK_T {
    uint32_t mHandle;
    uint16_t mRow;
    uint8_t mSub;
    uint8_t mFlags;
    // Non-zero puts the stack into the group that prepare() spends first.
    uint8_t mLife;
    uint32_t mUnits;
};
struct FLAT_USE_T {
    uint32_t mHandle;
    uint16_t mRow;
    uint16_t mCount;
    uint16_t mAlternatives = 1;  // how many stacks a one-of requirement could have taken
};
struct FLAT_MENU_T {
    std::vector<FLAT_USE_T> mUses;
    int32_t mDish = -1;  // index into the flat dishes, -1 empty
    // Row of the food that met the main requirement; stays -1 for a dish without one.
    int32_t mMainRow = -1;
};
struct FLAT_DISH_T {
    // Borrowed from the database, and read again when describe() needs the dish code.
    const iDatabase* mpEntry;
    bool mbNever;
    std::vector<FLAT_NEED_T> mNeeds;
};

// The dishes of each cooking sub-category in list order, the granary as flat stock and five
// flat menus with the preparation counter.
struct FlatKitchen {
    explicit FlatKitchen(const cSpecDb& db) {
        // The slot number doubles as the cooking sub-category, so menu 2 can only be a dish from
        // list 2.
        for (uint8_t sub = 0; sub < cSpecFood::kMenuCount; ++sub) {
            for (const iDatabase* entry : db.getCookingList(sub))
                mDishes[sub].push_back(flatten(static_cast<const cCookingDatabase*>(entry)));
        }
        for (const auto& stack : db.getGranary()) {
            const auto* f = static_cast<const cFoodDatabase*>(stack->getDatabase());
            mGranary.push_back({stack->getHandle(), f->mRow, f->mSubCategory, f->mFoodFlags, f->mLife,
                                static_cast<uint32_t>(stack->getCount())});
        }
    }

    static FLAT_DISH_T flatten(const cCookingDatabase* dish) {
        FLAT_DISH_T flat{dish, (dish->mNeeds.mFlags & cNeedFoodstuffList::FLAG_NEVER) != 0, {}};
        for (const auto& need : dish->mNeeds.mRequirements) {
            FLAT_NEED_T n{need->mMode, need->isMain(), {}};
            for (const auto& e : need->mElements) {
                uint16_t key = 0;
                if (const auto* single = dynamic_cast<const cNFE_Single*>(e.get())) {
                    key = single->mpFood ? single->mpFood->mRow : 0xFFFF;
                } else if (const auto* s = dynamic_cast<const cNFE_SubCategory*>(e.get())) {
                    key = s->mIndex;
                } else {
                    // Reached when both casts fail, so it relies on flag being the only remaining
                    // element kind. A new kind would need its own branch before this one.
                    key = static_cast<const cNFE_Flag*>(e.get())->mIndex;
                }
                n.mElements.push_back({e->getKind(), key, e->mCount});
            }
            flat.mNeeds.push_back(std::move(n));
        }
        return flat;
    }

    static bool matches(const FLAT_ELEM_T& e, const FLAT_STOCK_T& s) {
        // The count must be met by one stack alone: two stacks of one unit do not satisfy an
        // element that asks for two.
        if (s.mUnits < e.mCount) return false;
        switch (e.mKind) {
            case 0:
                return e.mKey != 0xFFFF && s.mRow == e.mKey;
            case 1:
                return s.mSub == e.mKey;
            default:
                // The stock holds its flags in eight bits, so keys of 8 and above are refused
                // before the shift. Key 2 tests bit 0x04.
                return e.mKey < 8 && (s.mFlags & (1u << e.mKey)) != 0;
        }
    }
    static void sortUses(std::vector<FLAT_USE_T>& uses) {
        // Stability keeps uses of the same food in the order they were gathered, which decides the
        // stack that survives the duplicate check in collect().
        std::stable_sort(uses.begin(), uses.end(),
                         [](const FLAT_USE_T& a, const FLAT_USE_T& b) { return a.mRow < b.mRow; });
    }
    static void take(std::vector<FLAT_STOCK_T>& stock, uint32_t handle, uint16_t count) {
        for (size_t j = 0; j < stock.size(); ++j) {
            if (stock[j].mHandle != handle) continue;
            // Removing the stack when it is used up keeps the unsigned subtraction below from
            // wrapping: 3 units less 2 leave 1, while 2 less 2 erase the entry. Returning right
            // after the erase also means the shifted vector is not walked further.
            if (stock[j].mUnits <= count) {
                stock.erase(stock.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                stock[j].mUnits -= count;
            }
            return;
        }
    }

    // Every selection of one dish that the stock allows, appended.
    static void collect(const FLAT_DISH_T& dish, int32_t index, const std::vector<FLAT_STOCK_T>& stock,
                        std::vector<FLAT_MENU_T>& out) {
        if (dish.mbNever) return;
        // Requirements of one dish compete for the same units, so each is taken from this private
        // copy. The caller's stock stays whole for the next dish, and an early return leaves no
        // trace in the output.
        std::vector<FLAT_STOCK_T> left = stock;
        std::vector<FLAT_USE_T> uses;
        for (const FLAT_NEED_T& need : dish.mNeeds) {
            if (need.mbMain) continue;
            struct CANDIDATE_T {
                uint32_t mHandle;
                uint8_t mCount;
            };
            std::vector<CANDIDATE_T> candidates;
            for (const FLAT_ELEM_T& e : need.mElements) {
                bool matched = false;
                for (const FLAT_STOCK_T& s : left) {
                    if (!matches(e, s)) continue;
                    matched = true;
                    // A stack that matches several elements is listed once, with the count of the
                    // first element that found it.
                    bool known = false;
                    for (const CANDIDATE_T& c : candidates) known = known || c.mHandle == s.mHandle;
                    if (!known) candidates.push_back({s.mHandle, e.mCount});
                }
                if (!matched && need.mMode == 0) return;
            }
            if (candidates.empty()) return;
            // A one-of requirement takes the first candidate (pick 0).
            const size_t last = need.mMode == 0 ? candidates.size() : 1;
            const uint16_t alternatives = need.mMode == 0 ? 1 : static_cast<uint16_t>(candidates.size());
            for (size_t i = 0; i < last; ++i) {
                // The row is looked up before take(), which may erase the stack from the list.
                for (const FLAT_STOCK_T& s : left) {
                    if (s.mHandle != candidates[i].mHandle) continue;
                    uses.push_back({s.mHandle, s.mRow, candidates[i].mCount, alternatives});
                    break;
                }
                take(left, candidates[i].mHandle, candidates[i].mCount);
            }
        }
        bool hasMain = false;
        // Main requirements come second and see only what the ordinary ones left over.
        for (const FLAT_NEED_T& need : dish.mNeeds) {
            if (!need.mbMain) continue;
            hasMain = true;
            std::vector<FLAT_USE_T> candidates;
            for (const FLAT_ELEM_T& e : need.mElements) {
                for (const FLAT_STOCK_T& s : left) {
                    if (matches(e, s)) candidates.push_back({s.mHandle, s.mRow, e.mCount, 1});
                }
            }
            sortUses(candidates);
            // After sorting, one stack per food is kept, so three stacks of the same food offer
            // one menu and not three. If nothing matches, the dish adds no menu, because hasMain
            // is already set.
            std::vector<FLAT_USE_T> kept;
            for (const FLAT_USE_T& c : candidates) {
                bool seen = false;
                for (const FLAT_USE_T& k : kept) seen = seen || k.mRow == c.mRow;
                if (!seen) kept.push_back(c);
            }
            for (const FLAT_USE_T& c : kept) {
                FLAT_MENU_T& menu = out.emplace_back();
                menu.mUses = uses;
                menu.mUses.push_back(c);
                sortUses(menu.mUses);
                menu.mDish = index;
                menu.mMainRow = c.mRow;
            }
        }
        if (!hasMain) {
            FLAT_MENU_T& menu = out.emplace_back();
            menu.mUses = uses;
            sortUses(menu.mUses);
            menu.mDish = index;
        }
    }

    void fill(uint8_t slot, std::vector<FLAT_STOCK_T>& stock) {
        std::vector<FLAT_MENU_T> result;
        const std::vector<FLAT_DISH_T>& dishes = mDishes[slot];
        for (size_t i = 0; i < dishes.size(); ++i) collect(dishes[i], static_cast<int32_t>(i), stock, result);
        if (result.empty()) return;
        // The counter rotates through the selections: with 3 results, counter 7 picks index 1. The
        // chosen stacks are then removed from the shared stock, so later slots cannot use them
        // again.
        mMenus[slot] = std::move(result[mCounter % result.size()]);
        for (const FLAT_USE_T& use : mMenus[slot].mUses) take(stock, use.mHandle, use.mCount);
    }

    // One preparation of the five menus (the free-play case: the granary is never empty here).
    void prepare() {
        for (FLAT_MENU_T& menu : mMenus) menu = {};
        std::vector<FLAT_STOCK_T> stock = mGranary;
        // This order carries through to the candidate lists, and so decides which stack a one-of
        // requirement takes.
        std::sort(stock.begin(), stock.end(),
                  [](const FLAT_STOCK_T& a, const FLAT_STOCK_T& b) { return a.mSub < b.mSub; });
        std::vector<FLAT_STOCK_T> preferred;
        std::vector<FLAT_STOCK_T> lasting;
        for (const FLAT_STOCK_T& s : stock) (s.mLife != 0 ? preferred : lasting).push_back(s);
        // The first pass offers only food with a life value. The second adds the lasting food
        // behind what remains, so perishables are still found first, and it touches just the slots
        // that are still empty.
        for (uint8_t slot = 0; slot < cSpecFood::kMenuCount; ++slot) fill(slot, preferred);
        preferred.insert(preferred.end(), lasting.begin(), lasting.end());
        for (uint8_t slot = 0; slot < cSpecFood::kMenuCount; ++slot) {
            if (mMenus[slot].mDish < 0) fill(slot, preferred);
        }
        // Advanced after both passes, so all five slots of one preparation use the same value.
        ++mCounter;
    }

    // A menu as text, the same form for both sides: the dish code and the uses.
    std::string describe(uint8_t slot) const {
        const FLAT_MENU_T& menu = mMenus[slot];
        if (menu.mDish < 0) return "-";
        std::string text = mDishes[slot][static_cast<size_t>(menu.mDish)].mpEntry->mCodeText;
        for (const FLAT_USE_T& use : menu.mUses)
            text += " " + std::to_string(use.mHandle) + "x" + std::to_string(use.mCount);
        return text;
    }
    static std::string describe(const cFoodMenu& menu) {
        if (!menu.mpDatabase) return "-";
        std::string text = menu.mpDatabase->mCodeText;
        for (const cFoodStuffUse& use : menu.mUses)
            text += " " + std::to_string(use.mhStack) + "x" + std::to_string(use.mCount);
        return text;
    }

    std::vector<FLAT_DISH_T> mDishes[cSpecFood::kMenuCount];
    std::vector<FLAT_STOCK_T> mGranary;
    FLAT_MENU_T mMenus[cSpecFood::kMenuCount];
    uint32_t mCounter = 0;
};

}  // namespace yoha::bench
