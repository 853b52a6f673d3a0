#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "math/Vector.h"
#include "system/Singleton.h"

class iShot;
class cResourceShotElem;

// Shots queued for one kind of drawing in the current frame; the kinds that draw them come
// with shot drawing.
class cShotDrawBatch {
public:
    virtual ~cShotDrawBatch() = default;

    std::vector<iShot*> mShots;
    size_t mDamageTakers = 0;  // listed shots with ReceiveDamage
    // This frame's draw count; the draw list gets the batch when it is not 0.
    uint32_t mDrawCount = 0;
};

// The shots in flight: it makes them, keeps the live list (shots are tasks, which the list
// does not own), finds them and finishes them. Creation, searches and the finishing walks
// hold the manager's lock; shots may be made from job threads.
class sShot : public Vx::Singleton, public Vx::GlobalInstance<sShot> {
public:
    sShot() = default;
    ~sShot() override = default;

    // The next id: 1, 2, ...
    uint32_t newId() { return static_cast<uint32_t>(mIdCounter.fetch_add(1) + 1); }
    // The shot of the element's type with a new id, queued for the shots' task list and
    // listed; null for Option and unknown types, and without a task system to own it.
    iShot* createShot(const cResourceShotElem* element);
    // The same shot queued for the task list but not listed yet: its maker places and starts
    // it and then lists it (addShot), so that searches on other threads never read a shot
    // that is still being placed.
    iShot* makeShot(const cResourceShotElem* element);
    // Appends a made shot to the live list under the lock.
    void addShot(iShot* shot);

    // Every live shot finishes; the list empties.
    void finishAll();
    // The shot leaves the list, when listed, and finishes.
    void remove(iShot* shot);
    // Shots of characters whose team has the flag bit (0 or 1) finish and leave the list;
    // shots without an owner, of stage objects or of characters that are gone stay.
    void finishTeamShots(uint8_t bit);
    // Each frame: shots that have finished (finish flag 2) or whose task is dying finish and
    // leave the list.
    void cleanUp();

    iShot* findById(uint32_t id) const;
    // The first live shot in list order made from the named element; null when none.
    iShot* findByName(const char* name) const;
    // Whether the list holds the address: what a script hands back as a shot is used only
    // while this holds. The address is compared, never followed.
    bool isListed(const void* shot) const;
    // Among live shots of the named element, the nearest to the point within the distance;
    // on equal distances the later shot.
    iShot* findNearest(const char* name, const Vx::Vec3& point, float distance) const;
    // Among live shots of the named element within the cone (angle in degrees from the
    // direction) or at the point itself, the nearest; on equal distances the later shot.
    iShot* findNearestInCone(const char* name, const Vx::Vec3& point, const Vx::Vec3& direction,
                             float angle) const;
    // Under the lock: the first started live shot (finish flag 0, task new or live) made from
    // the element, other than except; null when none.
    iShot* findOtherLive(const cResourceShotElem* element, const iShot* except) const;
    // The Single rule: under the lock, the first other live shot of the element starts
    // finishing as if its life ran out. Job threads may make shots of one element together.
    iShot* finishOtherLive(const cResourceShotElem* element, const iShot* except);
    // A copy of the live list taken under the lock.
    std::vector<iShot*> getShots() const;
    // The same copy into the caller's list, which keeps its storage.
    void copyShots(std::vector<iShot*>& out) const;
    // Whether a listed shot takes damage (ReceiveDamage): without one, only blocks with a
    // clash level can touch a shot.
    bool hasDamageTakers() const;
    size_t getShotCount() const;

    // The draw batches by draw type, and whether the game process owns them.
    std::map<uint8_t, std::unique_ptr<cShotDrawBatch>>& getBatches() { return mBatches; }
    bool ownsBatches() const { return mbOwnsBatches != 0; }
    void setOwnsBatches(bool owns) { mbOwnsBatches = owns ? 1 : 0; }
    // Deletes the batches when the game process owns them.
    void deleteBatches();

    // Set while an in-game process runs; the script number it was enabled with.
    uint8_t mbEnabled = 0;
    int32_t mScriptNo = -1;

private:
    // Finishes the shots taken off the list; a finish that reaches back into the manager
    // (a script's termination) meets a list that no longer holds them.
    static void finishShots(const std::vector<iShot*>& shots);
    // Takes shots leaving the list out of the damage-taker count (under the lock).
    void forget(const std::vector<iShot*>& shots);

    std::atomic<int32_t> mIdCounter{0};
    std::vector<iShot*> mShots;
    size_t mDamageTakers = 0;  // listed shots with ReceiveDamage
    std::map<uint8_t, std::unique_ptr<cShotDrawBatch>> mBatches;
    uint8_t mbOwnsBatches = 0;
};
