#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/Vector.h"

class cRCNR_Data;
class cResourceCsvNaturalResource;

// One natural resource (an herb, an egg) spawned at a random point of a named zone. The
// zones and the natural-resource table are program-wide: set up once from the common
// resources and read afterwards.
class cNaturalResource {
public:
    enum MODE : uint8_t { MODE_RECT = 0, MODE_CIRCLE = 1 };

    struct AREA_T {
        uint8_t mMode = MODE_RECT;
        Vx::Vec3 mCenter{};
        float mAngle = 0.0f;  // radians
        Vx::Vec2 mSize{};     // a rectangle's half width and half depth; a circle's radius in x
    };
    struct _ZONE_DATA_T {
        std::string mName;
        uint32_t mNameHash = 0;
        std::string mBgName;
        uint32_t mBgNameHash = 0;
        std::vector<AREA_T> mAreas;
    };

    // A new resource of the row in the zone: the next handle, a random object index and a
    // random point of one of the zone's areas (the origin when it has none).
    cNaturalResource(const cRCNR_Data* row, const _ZONE_DATA_T* zone);
    // A resource as a save recorded it; nothing is drawn and the counter is left alone.
    cNaturalResource(uint32_t handle, const cRCNR_Data* row, const _ZONE_DATA_T* zone, uint8_t objectIndex,
                     const Vx::Vec3& position);
    virtual ~cNaturalResource() = default;

    // Takes the resident "Param/Game/NaturalResource.csvnr" as the table and reads the zones
    // of "Param/Game/NaturalResourceZone.json". Zones of the wrong shape are logged and
    // skipped. Called once while the common resources load.
    static void setupStaticData();
    // Empties the zones and forgets the table (program exit, tests).
    static void clearStaticData();
    static const _ZONE_DATA_T* findZone(uint32_t nameHash);
    static const cResourceCsvNaturalResource* getTable() { return sTable; }
    static size_t getZoneCount() { return sZones.size(); }

    // The last handle given out; saves carry it.
    static uint32_t getHandleCounter() { return sHandleCounter.load(); }
    static void setHandleCounter(uint32_t value) { sHandleCounter.store(value); }

    uint32_t mHandle = 0;
    const cRCNR_Data* mpRow = nullptr;
    const _ZONE_DATA_T* mpZone = nullptr;
    uint8_t mObjectIndex = 0;
    Vx::Vec3 mPosition{};

private:
    static inline std::unordered_map<uint32_t, _ZONE_DATA_T> sZones;
    static inline const cResourceCsvNaturalResource* sTable = nullptr;
    static inline std::atomic<uint32_t> sHandleCounter{0};
};
