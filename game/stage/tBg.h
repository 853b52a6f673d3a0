#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/cBgDatabase.h"
#include "stage/iBgObject.h"
#include "system/Task.h"

// One live stage, built from its stage database entry and kept with it: its name, id (the
// name's hashString), save and region hashes come from there. So far what the rest of the
// game asks of the current stage: those and its objects.
class tBg : public Vx::Task {
public:
    // The database outlives its tasks: freeing its resources kills them first.
    explicit tBg(cBgDatabase& database);
    ~tBg() override = default;

    cBgDatabase& getDatabase() const { return mDatabase; }
    const std::string& getName() const { return mDatabase.mName; }
    uint32_t getId() const { return mDatabase.mNameHash; }
    // The stage and locator a save made here resumes at ("SaveBg", "SaveLocator"; 0 when the
    // stage saves as itself).
    uint32_t getSaveBgHash() const { return mDatabase.mSaveBgHash; }
    uint32_t getSaveLocatorHash() const { return mDatabase.mSaveLocatorHash; }
    // The hash of the stage's region ("Region", else its group folder).
    uint32_t getRegionHash() const { return mDatabase.mRegionHash; }

    // Whether this is the village outdoor stage, where the paddy is shown.
    virtual bool isHomeOut() const { return false; }

    // The stage's objects, owned, in creation order.
    iBgObject* addObject(std::unique_ptr<iBgObject> object);
    const std::vector<std::unique_ptr<iBgObject>>& getObjects() const { return mObjects; }

private:
    cBgDatabase& mDatabase;
    std::vector<std::unique_ptr<iBgObject>> mObjects;
};
