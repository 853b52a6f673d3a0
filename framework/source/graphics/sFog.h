#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Color.h"
#include "math/Vector.h"
#include "system/Singleton.h"

namespace Vx {

class cDebugMenu;
class cDebugMenuItem;

// A distance fog: none before near, complete at far.
class cFogDistance {
public:
    virtual ~cFogDistance() = default;

    // (a, b) with a + b x the visibility at view distance x: 1 at near, 0 at far. Near and
    // far closer than 0.00001 divide by 0.00001, which keeps the pair finite (a hard edge).
    Vec2 calcFactor() const;

    uint8_t mIndex = 0;
    float mNear = 5000.0f;
    float mFar = 50000.0f;
    ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// A height fog: none above high, complete below low; relative heights follow the eye.
class cFogHeight {
public:
    virtual ~cFogHeight() = default;

    // (a, b) with a + b y the visibility at height y: 1 at high, 0 at low; (1, 0), no fog,
    // when the two heights meet.
    Vec2 calcFactor(float eyeHeight) const;

    float mHigh = -9999999.0f;
    float mLow = -10000000.0f;
    ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool mbRelative = false;
};

// Two distance fogs and a height fog. A fresh group fogs by distance fog 0 only: the second
// distance fog lies beyond and the height fog below every scene.
class cFogGroup {
public:
    cFogGroup() {
        mDistance[1].mIndex = 1;
        mDistance[1].mNear = 10000000.0f;
        mDistance[1].mFar = 10000001.0f;
    }
    virtual ~cFogGroup() = default;

    // Ids of the group's debug lines: distance fog k's near, far and colour are
    // hash("FogDistance") + 3k + 0..2, the height fog's high, low, colour and relative
    // hash("FogHeight") + 0..3.
    static uint32_t distanceItemId(uint32_t fog, uint32_t field);
    static uint32_t heightItemId(uint32_t field);

    // Appends the group's lines to the fog page, under the headings "Fog Distance" and
    // "Fog Height".
    void addDebugItems(cDebugMenu& page) const;
    // Applies the page's step to the group's line under the cursor; other lines are left.
    void debugExecute(cDebugMenu& page);
    // Prints the item when it is one of the group's lines.
    void debugDrawItem(cDebugMenu& page, cDebugMenuItem& item, bool isCursor, uint32_t color) const;

    cFogDistance mDistance[2];
    cFogHeight mHeight;
};

// The fog groups of the running scene; a model picks one by index (the last one for an index
// past the end). Stages change the list under the manager's lock; drawing reads it on the
// main thread.
class sFog : public Singleton, public GlobalInstance<sFog> {
public:
    sFog() = default;
    ~sFog() override = default;

    size_t getGroupCount() const { return mGroups.size(); }
    // min(index, count - 1); null without groups.
    cFogGroup* selectGroup(uint32_t index) const {
        if (mGroups.empty()) return nullptr;
        return mGroups[std::min<size_t>(index, mGroups.size() - 1)].get();
    }
    // Appends a group (taken) under the lock and returns it.
    cFogGroup* addGroup(std::unique_ptr<cFogGroup> group);
    void clearGroups();

    std::vector<std::unique_ptr<cFogGroup>> mGroups;
};

}  // namespace Vx
