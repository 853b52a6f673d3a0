#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "system/Singleton.h"

class iShot;
class cResourceShotElem;

// The shots in flight. So far the id counter and the live list; shots are tasks, which the
// list does not own.
class sShot : public Vx::Singleton, public Vx::GlobalInstance<sShot> {
public:
    sShot() = default;
    ~sShot() override = default;

    // The next id: 1, 2, ...
    uint32_t newId() { return static_cast<uint32_t>(mIdCounter.fetch_add(1) + 1); }
    // Appends a made shot to the live list under the lock.
    void addShot(iShot* shot);
    // Under the lock: the first live shot (finish flag 0, task new or live) made from the
    // element, other than except; null when none.
    iShot* findOtherLive(const cResourceShotElem* element, const iShot* except) const;
    // A copy of the live list taken under the lock.
    std::vector<iShot*> getShots() const;
    size_t getShotCount() const;

private:
    std::atomic<int32_t> mIdCounter{0};
    std::vector<iShot*> mShots;
};
