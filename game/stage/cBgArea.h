#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "collision/cResourceCollisionGrid.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "stage/iStaticCollisionBg.h"

class cResourceBolbPoint;
class iBgObject;
class tBg;

// A stage's space: its whole range, the scroll limits that keep the side-view camera in the
// playable part, its two collision grids (slot 0 static, slot 1 dynamic) with their ray query,
// the layer-belt points and the static body built from grid 0.
//
// Limits are added and removed under the stage mutex; the camera reads the list without it in
// its own phase, which never overlaps the stage's.
class cBgArea {
public:
    enum : uint8_t { GRID_STATIC = 0, GRID_DYNAMIC = 1, GRID_COUNT = 2 };
    // A side at or beyond this counts as open for the camera.
    static constexpr float kOpenSide = 9995000.0f;
    static constexpr float kOpenRange = 10000000.0f;
    // The static body: static, colliding with groups 2 to 4.
    static constexpr int32_t kBodyGroup = 1;
    static constexpr int32_t kBodyMask = 0x0E;
    static constexpr float kBodyRestitution = 1.0f;
    static constexpr float kBodyFriction = 0.9f;

    // A rectangle of the side-view plane the camera is kept in: min = (left, bottom),
    // max = (right, top).
    class cScrollLimit {
    public:
        cScrollLimit(int32_t id, const Vx::cRangeValue<Vx::Vec2>& range) : mId(id), mRange(range) {}
        virtual ~cScrollLimit() = default;
        virtual uint8_t getKind() const { return 0; }
        int32_t mId;
        Vx::cRangeValue<Vx::Vec2> mRange;
    };
    // The limit of a stage object while it is active.
    class cScrollLimit_BgObject : public cScrollLimit {
    public:
        cScrollLimit_BgObject(int32_t id, int16_t objectId)
            : cScrollLimit(id, openRange()), mObjectId(objectId) {}
        uint8_t getKind() const override { return 1; }
        // Open, then each ScrollLimit attribute of the object sets its own side from the object's
        // position p and half extents h: up top = p.y - 2h.y - 100, down bottom = p.y + 2h.y + 100,
        // left left = p.x + 2h.x + 25, right right = p.x - 2h.x - 25.
        void rangeFromObject(const iBgObject& object);
        int16_t mObjectId;
    };

    static Vx::cRangeValue<Vx::Vec2> openRange() {
        return {Vx::Vec2(-kOpenRange, -kOpenRange), Vx::Vec2(kOpenRange, kOpenRange)};
    }

    // One open limit, id 1.
    explicit cBgArea(tBg* owner);
    virtual ~cBgArea();
    cBgArea(const cBgArea&) = delete;
    cBgArea& operator=(const cBgArea&) = delete;

    // The "Area" member of BgObject.json's "Info": an array whose first element is an object
    // with "WholeRangeMin", "WholeRangeMax" (Vec3 texts), "ScrollLimitX" (left, right) and
    // "ScrollLimitY" (bottom, top). Absent keys keep their values; a member of another shape is
    // logged with the file's name and skipped.
    void readJson(const picojson::object& info, const std::string& file);

    // The header of an empty grid over the whole range: plane x-z on stages that move in 3D,
    // x-y otherwise; each count at least 1.
    Vx::cResourceCollisionGrid::HEADER_T makeGridHeader(float cellSize) const;

    // Grid slot 0 or 1; owned says the area deletes it.
    void setGrid(uint8_t slot, const Vx::cResourceCollisionGrid* grid, bool owned);
    const Vx::cResourceCollisionGrid* getGrid(uint8_t slot) const {
        return slot < GRID_COUNT ? mpGrids[slot] : nullptr;
    }
    // The dynamic grid, which moving objects rewrite (null unless the area holds a copy it owns).
    Vx::cResourceCollisionGrid* getDynamicGrid() const {
        return mbOwnsGrid[GRID_DYNAMIC] ? const_cast<Vx::cResourceCollisionGrid*>(mpGrids[GRID_DYNAMIC])
                                        : nullptr;
    }
    // Grid slot 0 or 1 when the area owns it (objects may rewrite it), else null.
    Vx::cResourceCollisionGrid* getOwnedGrid(uint8_t slot) const {
        return slot < GRID_COUNT && mbOwnsGrid[slot] ? const_cast<Vx::cResourceCollisionGrid*>(mpGrids[slot])
                                                     : nullptr;
    }
    void setBeltPoints(const cResourceBolbPoint* points, bool owned);
    const cResourceBolbPoint* getBeltPoints() const { return mpBeltPoints; }

    // Takes the old body out through the physics manager's queued removal, then, when grid 0
    // has cells and triangles, points the static mesh at it and, while a game process exists,
    // builds the BVH shape and the static body (joining the world at once only when the owner is
    // the current stage).
    void rebuildStaticBody();
    iStaticCollisionBg& getStaticCollision() { return mStaticCollision; }
    const iStaticCollisionBg& getStaticCollision() const { return mStaticCollision; }

    // Grid 0, then grid 1 within the nearest hit so far (its result taken only when it hits).
    // ignore lists the objects whose triangles the ray passes through.
    void castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float maxDistance,
                 std::span<void* const> ignore, Vx::cResourceCollisionGrid::RAY_RESULT_T& result) const;

    // The capsule query of both grids: the capsule (moving along the unit direction) is pushed
    // out of each grid's triangles, edges and vertices except those of the ignored objects, and
    // the two push-outs are summed. flat keeps the depth (z) of every push at 0.
    Vx::Vec3 pushCapsule(const Vx::cResourceCollisionGrid::CAPSULE_T& capsule, const Vx::Vec3& direction,
                         std::span<void* const> ignore, bool flat) const;

    // Under the owner's stage mutex: deletes the limit with the id; the id counter advances in
    // every case.
    void removeScrollLimit(int32_t id);
    // Under the owner's stage mutex: appends a limit of the range with a new id from the same
    // counter and returns that id.
    int32_t addScrollLimit(const Vx::cRangeValue<Vx::Vec2>& range);
    // Under the owner's stage mutex: an object that became active gets its limit (a new id
    // unless it has one) ranged from it; one that became inactive loses it.
    void onObjectActiveChanged(const iBgObject& object, bool active);
    const std::vector<std::unique_ptr<cScrollLimit>>& getScrollLimits() const { return mScrollLimits; }
    int32_t getNextId() const { return mNextId.load(); }

    tBg* getOwner() const { return mpOwner; }
    Vx::cRangeValue<Vx::Vec3> mWholeRange;

private:
    tBg* mpOwner;
    std::vector<std::unique_ptr<cScrollLimit>> mScrollLimits;
    std::atomic<int32_t> mNextId{0};
    const Vx::cResourceCollisionGrid* mpGrids[GRID_COUNT] = {nullptr, nullptr};
    bool mbOwnsGrid[GRID_COUNT] = {false, false};
    cStaticCollisionBgTask mStaticCollision;
    const cResourceBolbPoint* mpBeltPoints = nullptr;
    bool mbOwnsBeltPoints = false;
};
