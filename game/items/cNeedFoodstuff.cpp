/*
 * Decides which granary stacks can meet a recipe's requirement and takes them from a working copy
 * of the stock. Each element tests single stacks through matches; match collects the stacks that
 * pass and only then removes units, while collectCandidates lists them without taking. Sorting the
 * elements first gives the candidates a fixed order, on which the pick of a one-of requirement
 * depends.
 */
#include "items/cNeedFoodstuff.h"

#include <algorithm>

#include "items/cFoodDatabase.h"

namespace {

// The food of a stock entry, null for an entry of no food.
const cFoodDatabase* foodOf(const cFoodStuffHas& stock) {
    const iDatabase* entry = stock.mpDatabase;
    return entry && entry->getCategory() == 1 ? static_cast<const cFoodDatabase*>(entry) : nullptr;
}

// Moves count units of the stock entry with the handle into the uses; an entry that runs out
// leaves the stock.
void take(std::vector<cFoodStuffUse>& uses, std::vector<cFoodStuffHas>& stock, uint32_t handle, uint8_t count,
          uint16_t alternatives) {
    // Looked up by handle each time, because an erase moves the entries behind it.
    const auto found = std::find_if(stock.begin(), stock.end(),
                                    [handle](const cFoodStuffHas& s) { return s.mhStack == handle; });
    if (found == stock.end()) return;
    // Recorded before the erase below, which makes found invalid.
    uses.emplace_back(handle, found->mpDatabase, count, alternatives);
    if (found->mCount <= count) {
        stock.erase(found);
    } else {
        found->mCount -= count;
    }
}

}  // namespace

bool cNFE_Single::isLess(const iNeedFoodstuffElem& other) const {
    if (other.getKind() != KIND_SINGLE) return KIND_SINGLE < other.getKind();
    const iDatabase* theirs = static_cast<const cNFE_Single&>(other).mpFood;
    // Two unknown foods count as equal; saying less both ways would break the ordering the sort
    // relies on.
    if (!mpFood || !theirs) return mpFood && !theirs;
    return mpFood->mRow < theirs->mRow;
}

bool cNFE_Single::matches(const cFoodStuffHas& stock) const {
    // The null test comes first, or an unknown food would equal a stock entry that has no database
    // entry.
    return mpFood && stock.mCount >= mCount && stock.mpDatabase == mpFood;
}

bool cNFE_SubCategory::isLess(const iNeedFoodstuffElem& other) const {
    if (other.getKind() != KIND_SUB_CATEGORY) return KIND_SUB_CATEGORY < other.getKind();
    return mIndex < static_cast<const cNFE_SubCategory&>(other).mIndex;
}

bool cNFE_SubCategory::matches(const cFoodStuffHas& stock) const {
    const cFoodDatabase* food = foodOf(stock);
    return food && stock.mCount >= mCount && food->mSubCategory == mIndex;
}

bool cNFE_Flag::isLess(const iNeedFoodstuffElem& other) const {
    if (other.getKind() != KIND_FLAG) return KIND_FLAG < other.getKind();
    return mIndex < static_cast<const cNFE_Flag&>(other).mIndex;
}

bool cNFE_Flag::matches(const cFoodStuffHas& stock) const {
    // Keeps the shift below within the eight flags; shifting by 255 would be undefined.
    if (mIndex >= 8) return false;
    const cFoodDatabase* food = foodOf(stock);
    return food && stock.mCount >= mCount && (food->mFoodFlags & (1u << mIndex)) != 0;
}

void cNeedFoodstuff::sortElements() {
    std::stable_sort(mElements.begin(), mElements.end(),
                     [](const auto& a, const auto& b) { return a->isLess(*b); });
}

bool cNeedFoodstuff::match(std::vector<cFoodStuffUse>& uses, std::vector<cFoodStuffHas>& stock,
                           uint16_t pick) const {
    // The main food is left to collectCandidates, so the caller can offer each choice separately.
    if (isMain()) return true;
    struct CANDIDATE_T {
        uint32_t mhStack;
        uint8_t mCount;
    };
    // All elements are tested against the untouched stock before anything is taken, which is why a
    // failure needs no undoing.
    std::vector<CANDIDATE_T> candidates;
    for (const auto& element : mElements) {
        bool matched = false;
        for (const cFoodStuffHas& s : stock) {
            if (!element->matches(s)) continue;
            matched = true;
            // A stack accepted by several elements is listed once, with the count of the first
            // element that accepted it.
            const bool known = std::any_of(candidates.begin(), candidates.end(),
                                           [&](const CANDIDATE_T& c) { return c.mhStack == s.mhStack; });
            if (!known) candidates.push_back({s.mhStack, element->mCount});
        }
        if (!matched && mMode == MODE_ALL) return false;
    }
    if (candidates.empty()) return false;
    if (mMode == MODE_ALL) {
        for (const CANDIDATE_T& c : candidates) take(uses, stock, c.mhStack, c.mCount, 1);
    } else {
        const size_t count = candidates.size();
        // The modulo accepts a pick of any size: pick 5 among 3 candidates gives index 2. The
        // empty check above keeps it from dividing by zero.
        const CANDIDATE_T& c = candidates[pick % count];
        take(uses, stock, c.mhStack, c.mCount, static_cast<uint16_t>(std::min<size_t>(count, 0xFFFF)));
    }
    return true;
}

std::vector<cFoodStuffUse> cNeedFoodstuff::collectCandidates(const std::vector<cFoodStuffHas>& stock) const {
    std::vector<cFoodStuffUse> uses;
    for (const auto& element : mElements) {
        for (const cFoodStuffHas& s : stock) {
            if (element->matches(s)) uses.emplace_back(s.mhStack, s.mpDatabase, element->mCount, 1);
        }
    }
    // Sorted before the duplicates go; as the sort is stable, the use kept for a food is the first
    // one found, in element order and then stock order.
    sortFoodStuffUses(uses);
    std::vector<cFoodStuffUse> kept;
    for (const cFoodStuffUse& use : uses) {
        const bool seen = std::any_of(kept.begin(), kept.end(),
                                      [&](const cFoodStuffUse& k) { return k.mpDatabase == use.mpDatabase; });
        if (!seen) kept.push_back(use);
    }
    uses.swap(kept);
    return uses;
}

void sortFoodStuffUses(std::vector<cFoodStuffUse>& uses) {
    std::stable_sort(uses.begin(), uses.end(), [](const cFoodStuffUse& a, const cFoodStuffUse& b) {
        // Uses without a food go last and are equal among themselves, which keeps the order valid
        // for the sort.
        if (!a.mpDatabase || !b.mpDatabase) return a.mpDatabase && !b.mpDatabase;
        return a.mpDatabase->mRow < b.mpDatabase->mRow;
    });
}
