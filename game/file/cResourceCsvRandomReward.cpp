/*
 * Loads reward rows and picks rewards from them. Each row becomes a bundle of items with a rarity
 * and flags. A selection first gathers the items not yet owned from the rows flagged First; only
 * when there are none does it draw one of the other rows at random, with rarer rows weighing less.
 * The test method repeats the selection and prints how often each result came. Items are stored as
 * category and code hash and resolved to database entries at selection time.
 */
#include "file/cResourceCsvRandomReward.h"

#include <algorithm>

#include "file/GameTableCells.h"
#include "file/sResource.h"
#include "items/cSpecDb.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Null when the sSpec singleton does not exist, so callers have to test the result.
cSpecDb* database() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

}  // namespace

void cResourceCsvRandomReward::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    // Null here only switches off the code check during loading. Codes kept unchecked are looked
    // up again in selecton, which leaves out those it cannot find.
    const cSpecDb* db = sResource::isLoaded() ? database() : nullptr;
    mDatas.reserve(mRows.size());
    for (const ROW_T& row : mRows) {
        cRCRRW_Data data;
        const auto categories = gametable::linesOf(row.getCell(0));
        const auto codes = gametable::linesOf(row.getCell(1));
        const auto counts = gametable::linesOf(row.getCell(2));
        // The three cells are paired line by line, so unequal line counts make every pairing
        // doubtful. The row then gets no items but is still stored with its rarity and flags.
        if (categories.size() != codes.size() || codes.size() != counts.size()) {
            VX_WARNING("cRCRRW_Data: Item count error (Category:%d, Code:%d, Count:%d) \"%s\"",
                       static_cast<int>(categories.size()), static_cast<int>(codes.size()),
                       static_cast<int>(counts.size()), row.getCell(1).c_str());
        } else {
            for (size_t i = 0; i < categories.size(); ++i) {
                const std::string category(categories[i]);
                const std::string code(codes[i]);
                cRCRRW_Data::ITEM_T item;
                item.mCategory = gametable::categoryOfName(category);
                if (item.mCategory == gametable::kNoCategory) {
                    VX_WARNING("cRCRRW_Data: Item category error (%s:%s)", category.c_str(), code.c_str());
                    continue;
                }
                item.mCode = Vx::hashString(code);
                item.mCount = static_cast<uint8_t>(gametable::readInteger(counts[i]));
                // The count is tested after narrowing to 8 bits, so 256 is left out just like a
                // written 0.
                if (item.mCount == 0) continue;
                // Tables loaded before the databases cannot be checked against them.
                if (db && !db->getDatabase(item.mCategory, item.mCode, true)) {
                    VX_WARNING("cRCRRW_Data: Item code error (%s:%s)", category.c_str(), code.c_str());
                    continue;
                }
                data.mItems.push_back(item);
            }
        }
        // An empty rarity text would weigh infinitely: it counts as 1.
        const size_t rarity = row.getCell(3).size();
        // Rarity is the byte length of the text, not a number in it: "AAA" gives 3. The cap at 255
        // keeps a longer text from wrapping in the 8-bit field, where 256 would become 0.
        data.mRarity = static_cast<uint8_t>(rarity == 0 ? 1 : std::min<size_t>(rarity, 255));
        const std::string& flags = row.getCell(4);
        if (!gametable::isNone(flags)) {
            // Flags are combined, so a row can carry both; an unknown line is logged and the
            // others still count.
            for (const std::string_view line : gametable::linesOf(flags)) {
                if (line == "First") {
                    data.mFlags |= cRCRRW_Data::FLAG_FIRST;
                } else if (line == "OnlyOne") {
                    data.mFlags |= cRCRRW_Data::FLAG_ONLY_ONE;
                } else {
                    VX_WARNING("cRCRRW_Data: Flag not found (%s)", std::string(line).c_str());
                }
            }
        }
        mDatas.push_back(std::move(data));
    }
    clear();
}

// Returns pointers to database entries with their counts, or an empty list when there is no
// database or nothing to draw. It does not grant the items, so repeated calls keep returning the
// same First items until they are owned.
std::vector<cResourceCsvRandomReward::REWARD_T> cResourceCsvRandomReward::selecton() const {
    std::vector<REWARD_T> rewards;
    const cSpecDb* db = database();
    if (!db) return rewards;

    for (const cRCRRW_Data& data : mDatas) {
        if (!(data.mFlags & cRCRRW_Data::FLAG_FIRST)) continue;
        for (const cRCRRW_Data::ITEM_T& item : data.mItems) {
            const iDatabase* entry = db->getDatabase(item.mCategory, item.mCode);
            if (!entry) {
                VX_WARNING("cResourceCsvRandomReward::selecton: Item database not found (%d,%u)",
                           item.mCategory, item.mCode);
                continue;
            }
            // Ownership is checked item by item, so a partly owned First row still gives its
            // remaining items.
            if (db->isOwned(entry)) continue;
            rewards.push_back({entry, item.mCount});
        }
    }
    // First items from all such rows are returned together, in table order, and no random draw
    // takes place.
    if (!rewards.empty()) return rewards;

    std::vector<const cRCRRW_Data*> candidates;
    std::vector<float> weights;
    float total = 0.0f;
    for (const cRCRRW_Data& data : mDatas) {
        if (data.mFlags & cRCRRW_Data::FLAG_FIRST) continue;
        // An OnlyOne row leaves the draw as soon as any one of its items is owned, even if the
        // others are not. Items without a database entry do not count as owned.
        if (data.mFlags & cRCRRW_Data::FLAG_ONLY_ONE) {
            const bool owned = std::any_of(data.mItems.begin(), data.mItems.end(), [db](const auto& item) {
                const iDatabase* entry = db->getDatabase(item.mCategory, item.mCode);
                return entry && db->isOwned(entry);
            });
            if (owned) continue;
        }
        // Rarities 1, 2 and 4 weigh 1, 0.5 and 0.25. The total is 1.75, so the first row is drawn
        // about 57% of the time. The weights need not add up to 1, because the random number is
        // scaled to the total.
        const float weight = 1.0f / static_cast<float>(data.mRarity == 0 ? 1 : data.mRarity);
        candidates.push_back(&data);
        weights.push_back(weight);
        total += weight;
    }
    // This return must come before the draw, since back() on an empty vector is undefined.
    if (candidates.empty()) return rewards;

    const float r = Vx::randomFloat(0.0f, total);
    const cRCRRW_Data* drawn = candidates.back();  // a sum rounded below r still draws
    float sum = 0.0f;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // The running sum picks the first row that reaches r: with weights 1, 0.5 and 0.25 and r =
        // 1.2, the sums are 1 and then 1.5, so the second row is drawn.
        sum += weights[i];
        if (sum >= r) {
            drawn = candidates[i];
            break;
        }
    }
    for (const cRCRRW_Data::ITEM_T& item : drawn->mItems) {
        if (const iDatabase* entry = db->getDatabase(item.mCategory, item.mCode)) {
            rewards.push_back({entry, item.mCount});
        }
    }
    // Only a drawn bundle is put in display order; items with equal keys keep their order from the
    // row.
    std::stable_sort(rewards.begin(), rewards.end(), [](const REWARD_T& a, const REWARD_T& b) {
        return a.mpDatabase->getDisplayKey() < b.mpDatabase->getDisplayKey();
    });
    return rewards;
}

// Draws that return nothing are not counted, so the printed numbers can add up to less than count.
// While unowned First items remain, every pass returns the same list and a single group is
// printed.
void cResourceCsvRandomReward::testSelecton(int32_t count, const std::string& label) const {
    VX_PRINT("Reward Test (Count:%d) %s\n", count, label.c_str());
    struct GROUP_T {
        const iDatabase* mpFirst = nullptr;
        std::string mCodes;
        int32_t mDraws = 0;
    };
    std::vector<GROUP_T> groups;
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<REWARD_T> rewards = selecton();
        if (rewards.empty()) continue;
        // Results are told apart by their first item only. Two rows whose sorted rewards start
        // with the same entry share a group, which shows the codes of the one that came first.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const GROUP_T& group) {
            return group.mpFirst == rewards.front().mpDatabase;
        });
        if (it == groups.end()) {
            GROUP_T group;
            group.mpFirst = rewards.front().mpDatabase;
            for (const REWARD_T& reward : rewards) {
                if (!group.mCodes.empty()) group.mCodes += ", ";
                group.mCodes += reward.mpDatabase->mCodeText;
            }
            groups.push_back(std::move(group));
            // push_back may move the vector's storage and invalidate the iterator, so it is taken
            // again from the end before the count goes up.
            it = groups.end() - 1;
        }
        ++it->mDraws;
    }
    // Groups with equal counts keep the order in which they first came.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const GROUP_T& a, const GROUP_T& b) { return a.mDraws > b.mDraws; });
    for (size_t i = 0; i < groups.size(); ++i) {
        VX_PRINT(" %2d:%5d %s\n", static_cast<int>(i + 1), groups[i].mDraws, groups[i].mCodes.c_str());
    }
    VX_PRINT("\n");
}
