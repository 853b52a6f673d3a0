#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/cResourceCollisionGrid.h"
#include "math/Vector.h"
#include "stage/cBgDatabase.h"
#include "stage/iBgObject.h"
#include "system/Task.h"

// One live stage, built from its stage database entry and kept with it: its name, id (the
// name's hashString), save and region hashes come from there. So far what the rest of the
// game asks of the current stage: those, its objects, its two collision grids with the ray
// query over them, and the registration lists that the grid queries take as ignore lists.
class tBg : public Vx::Task {
public:
    using RAY_RESULT_T = Vx::cResourceCollisionGrid::RAY_RESULT_T;

    // Registration lists by number: 5 holds the objects that shots fly through.
    static constexpr uint16_t kRegistrationCount = 12;
    static constexpr uint16_t kRegistrationThroughShot = 5;
    // A ray query's length below this stands for kUnlimitedRayLength.
    static constexpr float kMinRayLength = 0.00001f;
    static constexpr float kUnlimitedRayLength = 10000000.0f;

    struct RAY_QUERY_T {
        Vx::Vec3 mOrigin;
        Vx::Vec3 mDirection;  // unit length
        float mLength = 0.0f;
        // Surface kinds; a value below kRegistrationCount also names the registration list
        // whose objects the ray passes through.
        uint16_t mMask = 0xFF;
        uint8_t mbPositionFilter = 0;
        // 0: the collision grids; otherwise the stage objects' own ray tests.
        uint8_t mbObjects = 0;
    };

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

    // The nearest hit of the ray; the result starts as no hit (distance kNoHit, no object).
    // With the objects flag 0: the static grid within the length (kUnlimitedRayLength for a
    // length below kMinRayLength), then the dynamic grid within the distance of that hit, whose
    // result is taken only when it hits. Stage objects have no ray tests yet, so a query for
    // objects hits nothing. Returns whether something was hit.
    bool castRay(const RAY_QUERY_T& query, RAY_RESULT_T& result) const;

    // The static grid is the loaded file's (not owned); the dynamic grid is the stage's own
    // copy, which moving objects rewrite. Either may be absent.
    const Vx::cResourceCollisionGrid* getStaticGrid() const { return mpStaticGrid; }
    Vx::cResourceCollisionGrid* getDynamicGrid() const { return mpDynamicGrid.get(); }
    void setStaticGrid(const Vx::cResourceCollisionGrid* grid) { mpStaticGrid = grid; }
    void setDynamicGrid(std::unique_ptr<Vx::cResourceCollisionGrid> grid) { mpDynamicGrid = std::move(grid); }

    // Registration list number list (below kRegistrationCount); filled while the stage is set
    // up, read by queries of any thread afterwards.
    const std::vector<void*>& getRegistration(uint16_t list) const { return mRegistrations[list]; }
    void registerObject(uint16_t list, void* object);

private:
    cBgDatabase& mDatabase;
    std::vector<std::unique_ptr<iBgObject>> mObjects;
    const Vx::cResourceCollisionGrid* mpStaticGrid = nullptr;
    std::unique_ptr<Vx::cResourceCollisionGrid> mpDynamicGrid;
    std::array<std::vector<void*>, kRegistrationCount> mRegistrations;
};
