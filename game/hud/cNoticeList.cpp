/*
 * Keeps queues of widget ids, each behind its own lock, and one fixed array of such queues shared
 * by the whole game. Each method locks only for its own call and hands back copies, so a result
 * may be out of date once the caller has it.
 */
#include "hud/cNoticeList.h"

#include <algorithm>

namespace {

std::array<cNoticeList, cNoticeList::kGameListCount>& gameLists() {
    static std::array<cNoticeList, cNoticeList::kGameListCount> lists;
    return lists;
}

}  // namespace

void cNoticeList::push(uint32_t widget) {
    std::lock_guard<std::mutex> lock(mMutex);
    mWidgets.push_back(widget);
}

bool cNoticeList::remove(uint32_t widget) {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = std::find(mWidgets.begin(), mWidgets.end(), widget);
    if (it == mWidgets.end()) return false;
    mWidgets.erase(it);
    return true;
}

std::optional<uint32_t> cNoticeList::front() const {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mWidgets.empty()) return std::nullopt;
    return mWidgets.front();
}

size_t cNoticeList::size() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mWidgets.size();
}

void cNoticeList::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mWidgets.clear();
}

cNoticeList& cNoticeList::getGameList(size_t index) {
    // at() throws std::out_of_range for an index not below kGameListCount.
    return gameLists().at(index);
}

std::vector<uint32_t> cNoticeList::getGameFronts() {
    std::vector<uint32_t> fronts;
    // The lists are locked one after the other, so the result is not a picture of a single moment.
    for (const cNoticeList& list : gameLists()) {
        if (const std::optional<uint32_t> first = list.front()) fronts.push_back(*first);
    }
    return fronts;
}

void cNoticeList::clearGameLists() {
    for (cNoticeList& list : gameLists()) list.clear();
}
