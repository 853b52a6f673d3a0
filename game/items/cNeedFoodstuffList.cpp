#include "items/cNeedFoodstuffList.h"

#include <mutex>
#include <unordered_map>

namespace {

struct PENDING_T {
    cNeedFoodstuffList* mpList = nullptr;
    std::string mTexts[2];
};

// The set-up runs on one thread, but a list may be destroyed on another: the registrations
// are guarded. Each list has at most one element, found through the index.
std::mutex gPendingLock;
std::vector<PENDING_T> gPending;
std::unordered_map<const cNeedFoodstuffList*, size_t> gPendingIndex;

}  // namespace

cNeedFoodstuffList::~cNeedFoodstuffList() {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    const auto found = gPendingIndex.find(this);
    if (found == gPendingIndex.end()) return;
    gPending.erase(gPending.begin() + static_cast<std::ptrdiff_t>(found->second));
    gPendingIndex.clear();
    for (size_t i = 0; i < gPending.size(); ++i) gPendingIndex.emplace(gPending[i].mpList, i);
}

void cNeedFoodstuffList::registerText(uint8_t slot, const std::string& text) {
    if (slot > 1) return;
    const std::lock_guard<std::mutex> lock(gPendingLock);
    const auto [it, added] = gPendingIndex.emplace(this, gPending.size());
    if (added) gPending.push_back(PENDING_T{this, {}});
    gPending[it->second].mTexts[slot] = text;
}

void cNeedFoodstuffList::analyzePending() {
    std::vector<PENDING_T> pending;
    {
        const std::lock_guard<std::mutex> lock(gPendingLock);
        pending.swap(gPending);
        gPendingIndex.clear();
    }
    for (PENDING_T& p : pending) analyze(*p.mpList, p.mTexts[0], p.mTexts[1]);
}

std::vector<std::string> cNeedFoodstuffList::getPendingTexts(const cNeedFoodstuffList* list) {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    const auto found = gPendingIndex.find(list);
    if (found == gPendingIndex.end()) return {};
    const PENDING_T& p = gPending[found->second];
    return {p.mTexts[0], p.mTexts[1]};
}

size_t cNeedFoodstuffList::getPendingCount() {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    return gPending.size();
}

void cNeedFoodstuffList::analyze(cNeedFoodstuffList& list, const std::string& text0,
                                 const std::string& text1) {
    (void)list;
    (void)text0;
    (void)text1;
}
