#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Color.h"
#include "system/Singleton.h"

namespace Vx {

// A distance fog: none before near, complete at far.
class cFogDistance {
public:
    virtual ~cFogDistance() = default;

    uint8_t mIndex = 0;
    float mNear = 5000.0f;
    float mFar = 50000.0f;
    ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// A height fog: none above high, complete below low; relative heights follow the eye.
class cFogHeight {
public:
    virtual ~cFogHeight() = default;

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

    cFogDistance mDistance[2];
    cFogHeight mHeight;
};

// The fog groups of the running scene; a model picks one by index (the last one for an index
// past the end).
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

    std::vector<std::unique_ptr<cFogGroup>> mGroups;
};

}  // namespace Vx
