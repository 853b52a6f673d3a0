#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "system/Singleton.h"

class iDatabase;

// One kind of item lying in a stage (its model and behaviour), chosen by the item's name.
struct ITEM_OBJECT_SET_T {
    std::string mName;
    uint32_t mHash = 0;
};

// What an item object is made of: the item's entry and the number of units it carries.
struct ITEM_OBJECT_REQUEST_T {
    const iDatabase* mpDatabase = nullptr;
    uint16_t mCount = 1;
    // An amber pickup carries its amount instead of an item entry.
    uint32_t mAmber = 0;
};

// An item lying in the stage until the heroine picks it up. Its owner keeps it apart from
// other characters' drops: kind 1 a character, 2 a platoon.
class tItemObject {
public:
    // The set that draws it.
    const ITEM_OBJECT_SET_T* mpSet = nullptr;
    const iDatabase* mpDatabase = nullptr;
    uint16_t mCount = 1;
    Vx::Vec3 mPosition;
    uint8_t mOwnerKind = 0;
    uint32_t mOwnerId = 0;
    uint32_t mAmber = 0;
    // Set to 90 for drops on stages whose pickups wait before they may be taken.
    float mTimer = 0.0f;
};

// The item objects of the stage and the sets they are made from. So far it keeps the sets
// it is given and the objects it creates, and runs from the in-game process's set-up to its
// end; pickups' own behaviour comes with their Part.
class sItemObject : public Vx::Singleton, public Vx::GlobalInstance<sItemObject> {
public:
    enum : uint8_t { STATE_NONE = 0, STATE_RUNNING = 1, STATE_FINISHED = 2 };

    sItemObject() = default;
    ~sItemObject() override = default;

    // Running from now on.
    void setup() { mState = STATE_RUNNING; }
    // Once a frame while the process runs; the objects keep still so far.
    void update() {}
    // Every item object ends and the sets are emptied of them.
    void finishAll();
    uint8_t getState() const { return mState; }
    void setState(uint8_t state) { mState = state; }

    // Registers a set under its name.
    void addDatabase(const std::string& name);
    // The set of the item name hash, else the set "Material"; null when neither exists.
    const ITEM_OBJECT_SET_T* findDatabase(uint32_t itemHash) const;
    // A new object of the set at the position; null without a set, or without an entry for
    // anything but amber.
    tItemObject* createItemObject(const ITEM_OBJECT_SET_T* set, const ITEM_OBJECT_REQUEST_T& request,
                                  const Vx::Vec3& position);

    const std::vector<std::unique_ptr<tItemObject>>& getObjects() const { return mObjects; }
    // The sets that hold pickups now, in the order they were added; each draws its pickups in
    // one draw entry per layer.
    std::vector<const ITEM_OBJECT_SET_T*> getDrawnSets() const;
    // A set's draw entry (the object is the set). The pickups' models come with their own
    // behaviour; until then the entry draws nothing.
    static void drawSet(void* set);

private:
    uint8_t mState = STATE_NONE;
    std::deque<ITEM_OBJECT_SET_T> mSets;  // stays in place as sets are added
    std::vector<std::unique_ptr<tItemObject>> mObjects;
};
