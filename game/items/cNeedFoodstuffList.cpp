#include "items/cNeedFoodstuffList.h"

#include <algorithm>
#include <mutex>

namespace {

struct PENDING_T {
    cNeedFoodstuffList* mpList = nullptr;
    std::string mTexts[2];
};

// The set-up runs on one thread, but a list may be destroyed on another: the registrations
// are guarded.
std::mutex gPendingLock;
std::vector<PENDING_T> gPending;

}  // namespace

cNeedFoodstuffList::~cNeedFoodstuffList() {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    std::erase_if(gPending, [this](const PENDING_T& p) { return p.mpList == this; });
}

void cNeedFoodstuffList::registerText(uint8_t slot, const std::string& text) {
    if (slot > 1) return;
    const std::lock_guard<std::mutex> lock(gPendingLock);
    auto it = std::find_if(gPending.begin(), gPending.end(),
                           [this](const PENDING_T& p) { return p.mpList == this; });
    if (it == gPending.end()) {
        gPending.push_back(PENDING_T{this, {}});
        it = gPending.end() - 1;
    }
    it->mTexts[slot] = text;
}

void cNeedFoodstuffList::analyzePending() {
    std::vector<PENDING_T> pending;
    {
        const std::lock_guard<std::mutex> lock(gPendingLock);
        pending.swap(gPending);
    }
    for (PENDING_T& p : pending) analyze(*p.mpList, p.mTexts[0], p.mTexts[1]);
}

std::vector<std::string> cNeedFoodstuffList::getPendingTexts(const cNeedFoodstuffList* list) {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    for (const PENDING_T& p : gPending) {
        if (p.mpList == list) return {p.mTexts[0], p.mTexts[1]};
    }
    return {};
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
