/*
 * Turns the stage objects with a matching name into a closed outline and answers whether a point
 * lies inside it. Each update gathers the matching objects into mCandidates and compares them with
 * mVertices; only on a difference does it take the mean, sort by angle and replace the outline.
 * The point test and the drawing read mVertices and mCenter as the last rebuild left them, so a
 * new owner name or stage takes effect with the next update.
 */
#include "event/cEvComSG_Polygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace {

// Objects switched off or hidden mark no corner.
constexpr uint32_t kSkippedStates = iBgObject::STATE_FORCED_OFF | iBgObject::STATE_HIDDEN;

// Falls back to a static empty list, so the returned reference stays valid and a missing stage
// empties the outline instead of keeping the old one.
const std::vector<std::unique_ptr<iBgObject>>& currentStageObjects() {
    static const std::vector<std::unique_ptr<iBgObject>> kNone;
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    return stage ? stage->getObjects() : kNone;
}

}  // namespace

std::unique_ptr<iEvComSensorGeometry> cEvComSG_Polygon::clone() const {
    auto copy = std::make_unique<cEvComSG_Polygon>();
    copy->mDrawType = mDrawType;
    copy->mOwnerName = mOwnerName;
    return copy;
}

void cEvComSG_Polygon::update(cEvComSensor& sensor) {
    (void)sensor;
    rebuild(currentStageObjects());
}

// Searches instead of comparing in step, because mCandidates is still in stage order while
// mVertices is in angle order. Positions are compared exactly, so even the smallest move forces a
// rebuild.
bool cEvComSG_Polygon::matchesCandidates() const {
    if (mCandidates.size() != mVertices.size()) return false;
    for (const CANDIDATE_T& candidate : mCandidates) {
        const auto same = [&candidate](const VERTEX_T& vertex) {
            return vertex.mObjectId == candidate.mObjectId && vertex.mPosition.x == candidate.mPosition.x &&
                   vertex.mPosition.y == candidate.mPosition.y;
        };
        if (std::none_of(mVertices.begin(), mVertices.end(), same)) return false;
    }
    return true;
}

void cEvComSG_Polygon::rebuild(const std::vector<std::unique_ptr<iBgObject>>& objects) {
    mCandidates.clear();
    for (const auto& object : objects) {
        if (!object || (object->getState() & kSkippedStates)) continue;
        // A substring match: the owner name Area takes both Area_1 and BigArea.
        if (object->getName().find(mOwnerName) == std::string::npos) continue;
        mCandidates.push_back({static_cast<uint16_t>(object->mIndex),
                               Vx::Vec2(object->mPosition.x, object->mPosition.y), 0.0f});
    }
    if (matchesCandidates()) return;

    mVertices.clear();
    // Leaves before the division by the count; mCenter keeps its last value, which is harmless as
    // users of the outline ask for 3 vertices first.
    if (mCandidates.empty()) return;
    Vx::Vec2 sum;
    for (const CANDIDATE_T& candidate : mCandidates) {
        sum.x += candidate.mPosition.x;
        sum.y += candidate.mPosition.y;
    }
    const float count = static_cast<float>(mCandidates.size());
    mCenter = Vx::Vec2(sum.x / count, sum.y / count);
    for (CANDIDATE_T& candidate : mCandidates) {
        // The negated y makes the angles grow clockwise when y points up, and negative ones gain a
        // full turn. About the origin, (1,0), (0,-1), (-1,0) and (0,1) get 0, pi/2, pi and 3pi/2.
        float angle = std::atan2(-(candidate.mPosition.y - mCenter.y), candidate.mPosition.x - mCenter.x);
        if (angle < 0.0f) angle += 2.0f * std::numbers::pi_v<float>;
        candidate.mAngle = angle;
    }
    // Stable, so objects at the same angle keep the stage's order and the outline does not
    // flicker between frames.
    std::stable_sort(mCandidates.begin(), mCandidates.end(),
                     [](const CANDIDATE_T& a, const CANDIDATE_T& b) { return a.mAngle < b.mAngle; });
    mVertices.reserve(mCandidates.size());
    for (const CANDIDATE_T& candidate : mCandidates)
        mVertices.push_back({candidate.mObjectId, candidate.mPosition});
}

bool cEvComSG_Polygon::contains(const cEvComSensor& sensor, const Vx::Vec3& point) const {
    (void)sensor;
    return contains(Vx::Vec2(point.x, point.y));
}

bool cEvComSG_Polygon::contains(const Vx::Vec2& point) const {
    const size_t count = mVertices.size();
    if (count < 3) return false;
    // A full-width count: an outline of many markers must not wrap the winding back to 0.
    int64_t winding = 0;
    for (size_t i = 0; i < count; ++i) {
        const Vx::Vec2& a = mVertices[i].mPosition;
        const Vx::Vec2& b = mVertices[(i + 1) % count].mPosition;
        // Only edges crossing the point's height to its right count. For the square (0,0), (0,2),
        // (2,2), (2,0) and the point (1,1), the edge falling at x = 2 gives -1, so the point is
        // inside. A level edge enters neither branch, so b.y - a.y is not 0 in the division.
        if (a.y <= point.y && point.y < b.y) {
            if ((point.y - a.y) / (b.y - a.y) * (b.x - a.x) + a.x > point.x) ++winding;
        } else if (b.y <= point.y && point.y < a.y) {
            if ((point.y - a.y) / (b.y - a.y) * (b.x - a.x) + a.x > point.x) --winding;
        }
    }
    return winding != 0;
}

void cEvComSG_Polygon::writeJson(std::string& out, uint8_t indent) const {
    // An unknown style is written as an empty name, which reads back as unknown again.
    const char* drawName = mDrawType < DRAW_TYPE_COUNT ? kDrawTypeNames[mDrawType] : "";
    Vx::jsonWriteString(out, "DrawType", drawName, indent, ",");
    Vx::jsonWriteString(out, "mOwnerName", mOwnerName, indent, ",");
    Vx::jsonWriteString(out, "Type", kKindNames[KIND_POLYGON], indent, "");
}

void cEvComSG_Polygon::readJson(const picojson::object& object) {
    std::string drawName;
    // Set before the lookup, so a missing key gives the unknown style too, not the style held
    // before.
    mDrawType = kDrawUnknown;
    if (Vx::jsonGetString(drawName, object, "DrawType")) {
        for (uint8_t type = 0; type < DRAW_TYPE_COUNT; ++type) {
            if (drawName == kDrawTypeNames[type]) mDrawType = type;
        }
    }
    Vx::jsonGetString(mOwnerName, object, "mOwnerName");
}
