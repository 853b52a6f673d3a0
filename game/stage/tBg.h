#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/iBgObject.h"
#include "system/Task.h"

// One live stage. What the rest of the game asks of the current stage so far: its name and
// id (the name's hashString), the stage and area a save resumes at ("SaveBg"; 0 when
// the stage saves as itself) and its objects.
class tBg : public Vx::Task {
public:
    explicit tBg(std::string name, uint32_t saveBgHash = 0, uint32_t saveAreaHash = 0);
    ~tBg() override = default;

    const std::string& getName() const { return mName; }
    uint32_t getId() const { return mId; }
    uint32_t getSaveBgHash() const { return mSaveBgHash; }
    uint32_t getSaveAreaHash() const { return mSaveAreaHash; }
    // The hash of the stage's region ("Region"), or of its own name when it has none.
    uint32_t getRegionHash() const { return mRegionHash ? mRegionHash : mId; }

    uint32_t mRegionHash = 0;  // 0: no "Region"

    // Whether this is the village outdoor stage, where the paddy is shown.
    virtual bool isHomeOut() const { return false; }

    // The stage's objects, owned, in creation order.
    iBgObject* addObject(std::unique_ptr<iBgObject> object);
    const std::vector<std::unique_ptr<iBgObject>>& getObjects() const { return mObjects; }

private:
    std::string mName;
    uint32_t mId = 0;
    uint32_t mSaveBgHash = 0;
    uint32_t mSaveAreaHash = 0;
    std::vector<std::unique_ptr<iBgObject>> mObjects;
};
