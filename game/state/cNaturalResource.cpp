/*
 * Loads the spawn zones and the resource table into program-wide statics and draws a random point
 * of a zone for each new resource. setupStaticData parses the zone file through readZone into a
 * map keyed by the hash of the zone name, and findZone hands out pointers into that map. A
 * resource keeps such a pointer beside its table row, so clearStaticData must not run while
 * resources that still use their zone exist. One constructor takes a new handle and rolls the
 * position; the other takes recorded values as they are.
 */
#include "state/cNaturalResource.h"

#include <cmath>
#include <limits>

#include "file/cJsonUtil.h"
#include "file/cResourceCsvNaturalResource.h"
#include "file/sFile.h"
#include "math/ScalarMath.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kTablePath = "Param/Game/NaturalResource.csvnr";
constexpr const char* kZonePath = "Param/Game/NaturalResourceZone.json";

// A zone of the file; false (logged) when its areas are not a list. Areas of the wrong
// shape are skipped.
bool readZone(const picojson::object& element, cNaturalResource::_ZONE_DATA_T& zone) {
    Vx::jsonGetString(zone.mBgName, element, "mBgName");
    zone.mBgNameHash = Vx::hashString(zone.mBgName);
    const picojson::value* areas = Vx::jsonFind(element, "Areas");
    // A zone without areas is still kept; the constructor then leaves its resources at the origin.
    if (!areas) return true;
    if (!areas->is<picojson::array>()) {
        VX_WARNING("cNaturalResource::setupStaticData: Areas is not an array (%s)", zone.mName.c_str());
        // False makes setupStaticData drop the whole zone, whereas a malformed area below costs
        // only that area.
        return false;
    }
    for (const picojson::value& value : areas->get<picojson::array>()) {
        if (!value.is<picojson::object>()) {
            VX_WARNING("cNaturalResource::setupStaticData: an area of %s is not an object",
                       zone.mName.c_str());
            continue;
        }
        const picojson::object& object = value.get<picojson::object>();
        // Declared inside the loop so that each area starts from the defaults: one with no Mode,
        // or with an unknown one, stays a rectangle.
        cNaturalResource::AREA_T area;
        std::string mode;
        if (Vx::jsonGetString(mode, object, "Mode")) {
            if (mode == "Rect") {
                area.mMode = cNaturalResource::MODE_RECT;
            } else if (mode == "Circle") {
                area.mMode = cNaturalResource::MODE_CIRCLE;
            } else {
                VX_WARNING("cNaturalResource::_ZONE_DATA_T: Mode error (%s)", mode.c_str());
            }
        }
        Vx::jsonGetVec3(area.mCenter, object, "mCenter");
        float degrees = 0.0f;
        Vx::jsonGetFloat(degrees, object, "mAngle");
        area.mAngle = degrees * Vx::kDegToRad;
        Vx::jsonGetVec2(area.mSize, object, "mSize");
        zone.mAreas.push_back(area);
    }
    return true;
}

}  // namespace

// fetch_add returns the old count, so adding 1 makes the handle equal the new count: the first
// resource gets 1 while the counter goes from 0 to 1.
cNaturalResource::cNaturalResource(const cRCNR_Data* row, const _ZONE_DATA_T* zone)
    : mHandle(sHandleCounter.fetch_add(1) + 1), mpRow(row), mpZone(zone) {
    mObjectIndex = static_cast<uint8_t>(Vx::randomInt(0, 255));
    // Besides leaving the position at the origin, this return keeps the draw below from getting an
    // upper bound of -1.
    if (!zone || zone->mAreas.empty()) return;
    // The pick is by index and takes no account of how large the areas are.
    const AREA_T& area =
        zone->mAreas[static_cast<size_t>(Vx::randomInt(0, static_cast<int32_t>(zone->mAreas.size()) - 1))];
    switch (area.mMode) {
        case MODE_RECT: {
            // a runs along the rectangle's depth and b along its width, both then turned about the
            // vertical axis. With mSize.x 4, a turn of 90 degrees, b = 4 and a = 0, the offset is
            // x 0, z -4.
            const float a = Vx::randomFloat(-1.0f, 1.0f) * area.mSize.y;
            const float b = Vx::randomFloat(-1.0f, 1.0f) * area.mSize.x;
            const float s = Vx::fastSinRadians(area.mAngle);
            const float c = Vx::fastCos(area.mAngle);
            mPosition = {area.mCenter.x + b * c + a * s, area.mCenter.y, area.mCenter.z + a * c - b * s};
            break;
        }
        case MODE_CIRCLE: {
            // The radius is drawn directly, without a square root, so points lie denser toward the
            // centre.
            const float r = Vx::randomFloat(0.0f, area.mSize.x);
            const float phi = Vx::randomFloat(-Vx::kPi, Vx::kPi);
            mPosition = {area.mCenter.x + r * Vx::fastSinRadians(phi), area.mCenter.y,
                         area.mCenter.z + r * Vx::fastCos(phi)};
            break;
        }
        // readZone sets only the two modes above. Any other value gives a NaN position, which
        // compares unequal even to itself.
        default: {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            mPosition = {nan, nan, nan};
            break;
        }
    }
}

// Since the counter does not move here, the saved one has to be put back with setHandleCounter, or
// a later new resource could repeat a restored handle.
cNaturalResource::cNaturalResource(uint32_t handle, const cRCNR_Data* row, const _ZONE_DATA_T* zone,
                                   uint8_t objectIndex, const Vx::Vec3& position)
    : mHandle(handle), mpRow(row), mpZone(zone), mObjectIndex(objectIndex), mPosition(position) {}

// The table and the zones load independently: a missing table is logged and the zones are still
// read. Zones already in the map are not replaced by a second run; clearStaticData has to come
// first for that.
void cNaturalResource::setupStaticData() {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(kTablePath) : nullptr;
    sTable = entry ? entry->getResource<cResourceCsvNaturalResource>() : nullptr;
    if (!sTable) VX_WARNING("cNaturalResource::setupStaticData: Resource Not Found %s", kTablePath);

    const Vx::cJsonUtil held(kZonePath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("cNaturalResource::setupStaticData: Resource Not Found %s", kZonePath);
        return;
    }
    const picojson::value& root = json->getRoot();
    const picojson::value* zones =
        root.is<picojson::object>() ? Vx::jsonFind(root.get<picojson::object>(), "Zones") : nullptr;
    if (!zones || !zones->is<picojson::array>()) {
        VX_WARNING("cNaturalResource::setupStaticData: Zones is not an array (%s)", kZonePath);
    } else {
        for (const picojson::value& value : zones->get<picojson::array>()) {
            if (!value.is<picojson::object>()) {
                VX_WARNING("cNaturalResource::setupStaticData: a zone is not an object (%s)", kZonePath);
                continue;
            }
            const picojson::object& element = value.get<picojson::object>();
            _ZONE_DATA_T zone;
            Vx::jsonGetString(zone.mName, element, "Name");
            if (zone.mName.empty()) {
                VX_WARNING("cNaturalResource::setupStaticData: Unknown Name");
                continue;
            }
            zone.mNameHash = Vx::hashString(zone.mName);
            if (!readZone(element, zone)) continue;
            sZones.emplace(zone.mNameHash, std::move(zone));  // the first zone of a name stays
        }
    }
}

// Leaves every pointer obtained from findZone dangling.
void cNaturalResource::clearStaticData() {
    sZones.clear();
    sTable = nullptr;
}

// Null for an unknown name. The pointer survives later insertions, because an unordered_map does
// not move its elements when it grows.
const cNaturalResource::_ZONE_DATA_T* cNaturalResource::findZone(uint32_t nameHash) {
    const auto it = sZones.find(nameHash);
    return it != sZones.end() ? &it->second : nullptr;
}
