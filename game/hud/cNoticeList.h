#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// A list of notices on the game screen, oldest first. Each notice names the widget that shows
// it by its id (the hash the HUD manager finds widgets by); the first one is the notice on
// screen. The game screen keeps two such lists, and the quest display keeps clear of the
// first notice of each. HUD scripts post and retire notices from job threads, so every
// operation takes the list's own lock.
class cNoticeList {
public:
    static constexpr size_t kGameListCount = 2;

    cNoticeList() = default;
    cNoticeList(const cNoticeList&) = delete;
    cNoticeList& operator=(const cNoticeList&) = delete;

    void push(uint32_t widget);
    // Drops the first notice naming the widget; false when none does.
    bool remove(uint32_t widget);
    std::optional<uint32_t> front() const;
    size_t size() const;
    void clear();

    // The game screen's lists (index below kGameListCount). The in-game process empties them
    // when it begins and when it exits.
    static cNoticeList& getGameList(size_t index);
    // The first notice of each game list that has one, in list order.
    static std::vector<uint32_t> getGameFronts();
    static void clearGameLists();

private:
    mutable std::mutex mMutex;
    std::deque<uint32_t> mWidgets;  // under mMutex
};
