/*
 * Tracks the heroine's hunger and the dishes on the dinner table, from choosing them to eating
 * them. update() drains mHungry from 1 towards 0 with game time and drops the meal's buff when it
 * runs out. prepareMenus(), setMenu() and placeMenu() shape mMenus, the slots that the buff, the
 * achievements and eatDinner() read. eatDinner() refills the stomach, builds the new buff and
 * takes the used foodstuffs out of the granary. Those removals run under cSpecLock, with lockMenus
 * raised so that clearMenus() cannot empty the table meanwhile.
 */
#include "village/cSpecFood.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "file/cResourceCsv.h"
#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cNeedFoodstuffList.h"
#include "items/cSpecDb.h"
#include "items/iEnchantUnlockXpMessage.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sAchieve.h"
#include "system/sLogger.h"
#include "village/cDinner.h"
#include "village/cEventMessage.h"

// Nonzero makes clearMenus() do nothing; eatDinner() raises it around its granary removals.
std::atomic<uint8_t> cSpecFood::lockMenus{0};

// Rows of 255 match no tableware kind.
const uint8_t cSpecFood::kPlacePreferences[kMenuCount][kMenuCount] = {
    {0, 1, 2, 4, 3}, {2, 0, 1, 4, 3}, {3, 4, 1, 2, 0}, {255, 255, 255, 255, 255}, {4, 0, 1, 2, 3},
};

namespace {

constexpr uint32_t kDrinkWater = Vx::hashStringConst("Drink_Water");
constexpr uint32_t kAbura = Vx::hashStringConst("Seasoning_Abura");
constexpr uint32_t kAburakasu = Vx::hashStringConst("Aburakasu");
constexpr uint32_t kHungryLast = Vx::hashStringConst("HungryLast");
constexpr uint32_t kQuickDigest = Vx::hashStringConst("QuickDigest");
constexpr uint32_t kFreePlay = Vx::hashStringConst("FreePlay");
constexpr uint32_t kRiceDishes[3] = {Vx::hashStringConst("Staple_Genmaimeshi"),
                                     Vx::hashStringConst("Staple_BuzukiMeshi"),
                                     Vx::hashStringConst("Staple_Shiromeshi")};
constexpr uint8_t kAlcoholFlags = cFoodDatabase::FLAG_SAKE | cFoodDatabase::FLAG_SYOUCHU;
// Larger than any real place, so an empty or unlisted dish never wins a comparison in placeMenu().
constexpr uint8_t kNoPlace = 255;

cSpecDb* specDb() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

const cCookingDatabase* cookingOf(const cFoodMenu& menu) {
    const iDatabase* entry = menu.mpDatabase;
    return entry && entry->getCategory() == 2 ? static_cast<const cCookingDatabase*>(entry) : nullptr;
}

const cFoodDatabase* foodOf(const iDatabase* entry) {
    return entry && entry->getCategory() == 1 ? static_cast<const cFoodDatabase*>(entry) : nullptr;
}

// Every selection the stock can give for the dishes of a cooking sub-category, appended.
void collectSubCategory(const cSpecDb& db, uint8_t subCategory, const std::vector<cFoodStuffHas>& stock,
                        cNeedFoodstuffList::RESULT_T& result) {
    for (const iDatabase* entry : db.getCookingList(subCategory)) {
        if (entry->getCategory() != 2) continue;
        const auto* cooking = static_cast<const cCookingDatabase*>(entry);
        cooking->mNeeds.collectUsableFoods(result, cooking, stock);
    }
}

// The place of the menu's dish in a table position's preference row, kNoPlace for an empty
// menu or a kind the row does not list.
uint8_t placeOf(uint8_t position, const cFoodMenu& menu) {
    const cCookingDatabase* cooking = cookingOf(menu);
    // Kinds beyond the table are excluded first, or a kind of 255 would match the filler in row 3
    // and count as place 0.
    if (!cooking || cooking->mTableware >= cSpecFood::kMenuCount) return kNoPlace;
    const uint8_t* row = cSpecFood::kPlacePreferences[position];
    // A lower place is a better fit: at position 0 the row is 0, 1, 2, 4, 3, so kind 4 gets place
    // 3.
    for (uint8_t k = 0; k < cSpecFood::kMenuCount; ++k) {
        if (row[k] == cooking->mTableware) return k;
    }
    return kNoPlace;
}

void unlockAchievement(uint32_t id) {
    Vx::sAchieve* achieve = Vx::sAchieve::get();
    if (!achieve) return;
    Vx::cScopedLock lock(*achieve);
    if (Vx::iAchieveData* data = achieve->findData(id)) data->unlock();
}

// The entry of a code hash in the first category that has it.
const iDatabase* findAnyCategory(const cSpecDb& db, uint32_t code) {
    for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
        if (const iDatabase* entry = db.getDatabase(category, code, true)) return entry;
    }
    return nullptr;
}

}  // namespace

// Defined here, where cDinner is a complete type, because destroying mpDinner needs it.
cSpecFood::cSpecFood() = default;
cSpecFood::~cSpecFood() = default;

// Scales kFullHours by factors that multiply. At a hunger rate of 100, a HungryLast level of 50
// gives 1.5, QuickDigest halves that to 0.75, and an mBattleDiffic of 0 raises it to 1.125 times
// kFullHours. Without a heroine the plain constant is returned.
float cSpecFood::calcFullnessHours() const {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    if (!heroine) return kFullHours;
    float hours = static_cast<float>(heroine->calcHungerRate()) * 0.01f * kFullHours;
    const int32_t last = heroine->getEnchantLevel(kHungryLast);
    if (last > 0) hours *= 1.0f + static_cast<float>(last) / 100.0f;
    if (heroine->getEnchantLevel(kQuickDigest) != 0) hours *= 0.5f;
    const cSpecPlayData* play = spec->getPlayData();
    if (play && play->mBattleDiffic == 0) hours *= 1.5f;
    return hours;
}

void cSpecFood::update() {
    if (mbHungryPause) return;
    sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return;
    const double elapsed = date->mFrameAdvance * GAMEDATE_T::kHoursPerYear;
    if (!(elapsed > 0.0)) return;
    iSpecWorld& world = sSpec::getWorld();
    // An event scene of the in-game process holds the stomach.
    if ((world.getActionFlags(0) & 3u) == 1u) return;
    cSpecCharacter* heroine = spec->getCharacter();
    if (!heroine || (heroine->mFlags & cSpecCharacter::FLAG_NO_HUNGRY)) return;

    const float before = mHungry;
    const float hours = calcFullnessHours();
    // A rate of 0 % empties the stomach at once rather than dividing by zero.
    const double loss = hours > 0.0f ? elapsed / hours : 1.0;
    // Six hours elapsed out of 24 cost 0.25, so a stomach at 1.0 goes to 0.75.
    const double after = static_cast<double>(before) - loss;
    // std::clamp does not catch NaN, so that case is turned into an empty stomach separately.
    mHungry = std::isnan(after) ? 0.0f : static_cast<float>(std::clamp(after, 0.0, 1.0));
    // Passes only on the step from above kEmpty to kEmpty or below, so the effects below happen
    // once per emptying.
    if (!(before > kEmpty) || mHungry > kEmpty) return;

    // The buff goes before the enchants are refreshed and the maxima asked for, so that none of
    // them can still count it. std::min only lowers, leaving HP and WP already under the maximum
    // alone.
    mBuff.clear();
    heroine->updatePassiveEnchants();
    heroine->mHp = std::min(heroine->mHp, static_cast<float>(heroine->calcHpMax()));
    heroine->mWp = std::min(heroine->mWp, static_cast<float>(heroine->calcWpMax()));
    if (world.hasGameProcess() && !world.suppressesSystemMessages()) {
        world.addSystemMessage(Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "Hint_HungryEmpty_00"));
        world.addSystemMessage(Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "Hint_HungryEmpty_01"));
    }
}

void cSpecFood::clearMenus() {
    if (lockMenus.load() != 0) return;
    for (cFoodMenu& menu : mMenus) menu.clear();
}

std::vector<cFoodStuffHas> cSpecFood::collectGranaryStock() const {
    std::vector<cFoodStuffHas> stock;
    const cSpecDb* db = specDb();
    if (!db) return stock;
    {
        cSpecLock lock;
        const auto& granary = db->getGranary();
        stock.reserve(granary.size());
        for (const auto& stack : granary) {
            // A negative count becomes 0, as the cast would otherwise make it a huge one.
            stock.emplace_back(stack->getHandle(), stack->getDatabase(),
                               static_cast<uint32_t>(std::max(stack->getCount(), 0)));
        }
    }
    std::sort(stock.begin(), stock.end(), [](const cFoodStuffHas& a, const cFoodStuffHas& b) {
        const uint8_t left = a.mpDatabase ? a.mpDatabase->mSubCategory : 255;
        const uint8_t right = b.mpDatabase ? b.mpDatabase->mSubCategory : 255;
        return left < right;
    });
    return stock;
}

// The slot number doubles as the cooking sub-category. mPrepareCount rotates the pick between
// preparations: count 7 with 3 possible dishes takes index 1. The chosen dish's foodstuffs then
// leave stock, so later slots cannot plan with the same units. With no possible dish the slot
// stays as it was.
void cSpecFood::fillMenu(uint8_t slot, std::vector<cFoodStuffHas>& stock) {
    const cSpecDb* db = specDb();
    if (!db || slot >= kMenuCount) return;
    cNeedFoodstuffList::RESULT_T result;
    collectSubCategory(*db, slot, stock, result);
    if (result.mMenus.empty()) return;
    cFoodMenu& menu = mMenus[slot];
    menu = std::move(result.mMenus[mPrepareCount % result.mMenus.size()]);
    menu.takeFromStock(stock);
}

void cSpecFood::prepareMenus() {
    clearMenus();
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return;
    {
        cSpecLock lock;
        if (db->getGranary().empty()) return;
    }

    const cSpecEvent* event = spec->getEvent();
    const bool cooks = event && (event->getFlag(kFreePlay) || event->getIntByName("103_DudaviCooking") >= 2);
    // Until cooking is available the table gets just water in slot 4, with no uses, so drinking it
    // removes nothing from the granary.
    if (!cooks) {
        const iDatabase* water = db->getDatabase(2, kDrinkWater, true);
        if (!water) return;
        cFoodMenu& drink = mMenus[4];
        drink.mUses.clear();
        drink.mpDatabase = water;
        drink.mpMainFood = nullptr;
        return;
    }

    std::vector<cFoodStuffHas> rest = collectGranaryStock();
    std::vector<cFoodStuffHas> preferred;
    std::vector<cFoodStuffHas> lasting;
    // Food with a nonzero mLife is offered first; food without one and other items wait.
    for (cFoodStuffHas& has : rest) {
        const cFoodDatabase* food = foodOf(has.mpDatabase);
        (food && food->mLife != 0 ? preferred : lasting).push_back(has);
    }
    for (uint8_t slot = 0; slot < kMenuCount; ++slot) fillMenu(slot, preferred);
    // The first pass has already taken its share from preferred, so this adds the rest of the
    // stock for the slots still empty. A dish that needs both kinds can appear only now.
    preferred.insert(preferred.end(), lasting.begin(), lasting.end());
    for (uint8_t slot = 0; slot < kMenuCount; ++slot) {
        if (mMenus[slot].isEmpty()) fillMenu(slot, preferred);
    }
    ++mPrepareCount;
}

void cSpecFood::setMenu(uint8_t slot, const std::string& cooking, const std::string* mainFood) {
    const cSpecDb* db = specDb();
    if (!db) return;
    const iDatabase* dish = db->getDatabase(2, cooking);
    if (!dish) return;
    // The high bit asks for the first empty slot. On a full table slot stays at kMenuCount and the
    // bound below ends the call.
    if (slot & 0x80) {
        slot = kMenuCount;
        for (uint8_t i = 0; i < kMenuCount; ++i) {
            if (mMenus[i].isEmpty()) {
                slot = i;
                break;
            }
        }
    }
    if (slot >= kMenuCount) return;
    cFoodMenu& menu = mMenus[slot];
    // No uses are recorded, so eating this dish takes nothing from the granary.
    menu.mUses.clear();
    menu.mpDatabase = dish;
    menu.mpMainFood = mainFood ? db->getDatabase(1, *mainFood) : nullptr;
}

// Swaps the dish in slot into the position it suits best. d is how well the present dish suits
// position i and e how well the moving one would; e must be strictly lower, and ties go to the
// lowest index. On an otherwise empty table a kind 2 dish in slot 0 gets place 0 at position 1 and
// place 3 at positions 2 and 4, so it goes to 1. Position 3 lists no kind and is never chosen.
bool cSpecFood::placeMenu(uint8_t slot) {
    if (slot >= kMenuCount) return false;
    int32_t chosen = -1;
    uint8_t best = kNoPlace;
    for (uint8_t i = 0; i < kMenuCount; ++i) {
        if (i == slot) continue;
        const uint8_t d = placeOf(i, mMenus[i]);
        const uint8_t e = placeOf(i, mMenus[slot]);
        if (e < d && (chosen < 0 || e < best)) {
            chosen = i;
            best = e;
        }
    }
    if (chosen < 0) return false;
    std::swap(mMenus[slot], mMenus[static_cast<size_t>(chosen)]);
    return true;
}

void cSpecFood::collectMenuChoices(uint8_t slot) {
    const cSpecDb* db = specDb();
    if (!db) return;
    std::vector<cFoodStuffHas> stock = collectGranaryStock();
    for (uint8_t i = 0; i < kMenuCount; ++i) {
        // Only the other slots' foodstuffs are deducted, so what this slot uses now stays
        // available for its new choice.
        if (i != slot) mMenus[i].takeFromStock(stock);
    }
    cNeedFoodstuffList::RESULT_T result;
    for (uint8_t sub = 0; sub < kMenuCount; ++sub) collectSubCategory(*db, sub, stock, result);
    mChoices = std::move(result.mMenus);
}

uint8_t cSpecFood::countMenus(bool countWater) const {
    uint8_t count = 0;
    for (const cFoodMenu& menu : mMenus) {
        if (!menu.mpDatabase) continue;
        if (!countWater && menu.mpDatabase->mCode == kDrinkWater) continue;
        ++count;
    }
    return count;
}

cFoodBuff cSpecFood::buildFoodBuff() const {
    cFoodBuff buff;
    for (const cFoodMenu& menu : mMenus) {
        if (!menu.isEmpty()) buff.merge(menu.getFoodBuff());
    }
    return buff;
}

// The buff is built and the dishes are counted while the menus are intact; granary removals come
// after. False means there was no sSpec or event object, not that the table was empty. An sSpec
// that exists must already have its date and item database.
bool cSpecFood::eatDinner() {
    mHungry = 1.0f;
    mBuff = buildFoodBuff();
    sSpec* spec = sSpec::get();
    if (!spec) return false;
    mLastDinnerHour = static_cast<float>(spec->getDate()->getGameHours());

    // A table without a dish (a new game whose data lacks its first meal) is no dinner: it
    // counts no dish and tells nobody.
    const uint8_t dishes = countMenus(true);
    for (const cFoodMenu& menu : mMenus) {
        if (menu.mpDatabase) mEatCookings.insert(menu.mpDatabase->mCode);
    }
    if (dishes > 0) {
        // The statistic is the size of the whole collection of eaten dishes, not of this meal,
        // capped to fit the signed argument.
        const size_t eaten = std::min<size_t>(mEatCookings.size(), std::numeric_limits<int32_t>::max());
        sSpec::getWorld().offerStatistic("Stat_Cooking", static_cast<int32_t>(eaten));
    }

    mBuff.applyDoping();

    cSpecDb& db = *spec->getDb();
    uint32_t oil = 0;
    for (const cFoodMenu& menu : mMenus) {
        for (const cFoodStuffUse& use : menu.mUses) {
            // Counts uses, not units: one use of 3 units adds 1.
            if (use.mpDatabase && use.mpDatabase->mCode == kAbura) ++oil;
        }
    }
    if (oil > 0) {
        if (const iDatabase* dregs = findAnyCategory(db, kAburakasu)) {
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = dregs;
            request.mCount = static_cast<uint16_t>(std::min<uint32_t>(oil, 0xFFFF));
            request.mFlags = cSpecDb::ADD_NO_LOG;
            db.addItem(request);
        } else {
            VX_WARNING("cSpecFood::eatDinner: Item not found (Aburakasu)");
        }
    }

    {
        // The removals below would empty the very menus being eaten.
        cSpecLock lock;
        lockMenus.exchange(1);
        for (const cFoodMenu& menu : mMenus) {
            for (const cFoodStuffUse& use : menu.mUses) {
                // A use of 0 units would take the whole stack.
                if (use.mCount == 0) continue;
                const auto& granary = db.getGranary();
                // Searched anew for each use, because a removal can shift the positions that
                // removeGranaryItem() takes, while the handle still names the stack.
                const auto found = std::find_if(granary.begin(), granary.end(), [&use](const auto& stack) {
                    return stack->getHandle() == use.mhStack;
                });
                if (found == granary.end()) continue;
                db.removeGranaryItem(static_cast<uint32_t>(found - granary.begin()), use.mCount, false);
            }
        }
        // Must be reset, or clearMenus() would stay without effect from here on.
        lockMenus.exchange(0);
    }

    cSpecCharacter* heroine = spec->getCharacter();
    if (heroine) {
        heroine->updatePassiveEnchants();
        if (dishes > 0) heroine->sendEnchantUnlockXp(cEUXpMsg_EatMenu(dishes));
    }

    cSpecEvent* event = spec->getEvent();
    if (!event) return false;
    if (dishes > 0) event->addEventMessage(cEventMessage(cEventMessage::KIND_DINNER));
    return true;
}

// A menu raises each counter at most once, and the counters are compared with the slot count, so a
// single empty slot rules out every one of these. Sub-categories 0 to 4 are bits, 1 + 2 + 4 + 8 +
// 16 = 0x1F, so the five slots must each hold a different one.
void cSpecFood::checkDinnerAchievements() const {
    uint8_t rice = 0;
    uint8_t sweets = 0;
    uint8_t alcohol = 0;
    uint8_t water = 0;
    uint8_t subCategories = 0;
    for (const cFoodMenu& menu : mMenus) {
        const iDatabase* dish = menu.mpDatabase;
        if (!dish) continue;
        if (std::find(std::begin(kRiceDishes), std::end(kRiceDishes), dish->mCode) != std::end(kRiceDishes))
            ++rice;
        if (dish->mSubCategory == 3) ++sweets;
        const bool drinks = std::any_of(menu.mUses.begin(), menu.mUses.end(), [](const cFoodStuffUse& use) {
            const cFoodDatabase* food = foodOf(use.mpDatabase);
            return food && (food->mFoodFlags & kAlcoholFlags) != 0;
        });
        if (drinks) ++alcohol;
        if (dish->mCode == kDrinkWater) ++water;
        if (dish->mSubCategory < kMenuCount) subCategories |= static_cast<uint8_t>(1u << dish->mSubCategory);
    }
    if (rice >= kMenuCount) unlockAchievement(Vx::hashStringConst("DinnerRice"));
    if (sweets >= kMenuCount) unlockAchievement(Vx::hashStringConst("DinnerDessert"));
    if (alcohol >= kMenuCount) unlockAchievement(Vx::hashStringConst("DinnerSake"));
    if (water >= kMenuCount) unlockAchievement(Vx::hashStringConst("DinnerWater"));
    if (subCategories == 0x1F) unlockAchievement(Vx::hashStringConst("DinnerBalance"));
}

cDinner* cSpecFood::createDinner() {
    // The old dinner is destroyed before the new one is constructed; the assignment alone would do
    // it the other way round. The returned pointer is borrowed and ends with the next
    // createDinner() or deleteDinner().
    mpDinner.reset();
    mpDinner = std::make_unique<cDinner>(this);
    return mpDinner.get();
}

void cSpecFood::updateDinner() {
    if (mpDinner) mpDinner->updatePlacement();
}

void cSpecFood::drawDinner() {
    if (mpDinner) mpDinner->addDrawEntries();
}

void cSpecFood::deleteDinner() {
    mpDinner.reset();
}
