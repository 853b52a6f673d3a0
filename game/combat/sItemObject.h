#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/cItemObjectDatabase.h"
#include "combat/tItemObject.h"
#include "math/Vector.h"
#include "system/Singleton.h"

// The pickup kinds of the item-object file, one set per kind, and the pickups' creation. Made
// by the in-game process, set up when its play begins and finished when it ends.
class sItemObject : public Vx::Singleton, public Vx::GlobalInstance<sItemObject> {
public:
    static constexpr const char* kFilePath = "Param/Item/ItemObject.json";
    enum : uint8_t { STATE_NONE = 0, STATE_RUNNING = 1, STATE_FINISHED = 2 };

    sItemObject() = default;
    // The sets go first: each kills its pickups.
    ~sItemObject() override;

    // Reads the kinds from the file and makes their sets, once; running from then on. Elements
    // of the wrong shape are logged and skipped.
    void setup();
    // Once a frame: each set's model animation and its list (collected pickups killed).
    void update();
    // Every set's finishAll.
    void finishAll();
    uint8_t getState() const { return mState; }
    void setState(uint8_t state) { mState = state; }
    bool isSetup() const { return mbSetup; }

    // A kind and its set, unless a kind of its key is there already (false). Tests and the
    // reader; the model is loaded when asked.
    bool addDatabase(std::unique_ptr<cItemObjectDatabase> database, bool loadModel = true);
    // The kind listing the item code hash, else "Material"; null with a warning when neither.
    const cItemObjectDatabase* findDatabase(uint32_t itemHash) const;
    const cItemObjectDatabase* findDatabaseByKey(const PICKUP_REQUEST_T& request) const;
    // A new pickup of the request's kind at the position, in its set and queued for its task
    // list; null before set-up, for an unknown kind or without a task scheduler.
    tItemObject* createItemObject(const PICKUP_REQUEST_T& request, const Vx::Vec3& position);

    cItemObjectSet* findSet(uint32_t key) const;
    // The sets in file order.
    const std::vector<std::unique_ptr<cItemObjectSet>>& getSets() const { return mSets; }
    // The sets that hold pickups now.
    std::vector<cItemObjectSet*> getDrawnSets() const;
    const std::vector<const cItemObjectDatabase*>& getSortedDatabases() const { return mSorted; }
    size_t getDatabaseCount() const { return mDatabases.size(); }
    // The kinds as the item-object file holds them, in file order.
    std::string writeJson() const;

private:
    // Declared before the sets, which refer to them.
    std::map<uint32_t, std::unique_ptr<cItemObjectDatabase>> mDatabases;
    std::vector<const cItemObjectDatabase*> mSorted;
    std::vector<std::unique_ptr<cItemObjectSet>> mSets;
    uint8_t mState = STATE_NONE;
    bool mbSetup = false;
};
