/*
 * Turns the rows of a stage's scene table into lights, fog and filter values, then lets script
 * overrides write over single fields. In each update a table picks its source in a fixed order:
 * named extra rows first, then the override time slot, then the frame keys read from calendar and
 * stage. The pick lands in a work row, is blended there when the weather is changing, and is
 * applied to the stage. The overrides write into the live light, fog and filter objects, so they
 * have to be applied after the tables or the rows would replace them.
 */
#include "stage/cBgSceneParam.h"

#include <cmath>
#include <limits>

#include "file/sFile.h"
#include "graphics/cColorCinesco.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

// Fades shorter than this finish at once instead of being played.
constexpr float kFadeMinFrames = 1e-5f;

// Null while no spec exists, so callers must check the result.
const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// The sun angle at which a time slot begins. The modulo keeps the index inside the range table for
// any slot value.
float slotStart(uint8_t slot) {
    return cSpecDate::sTimeRanges[slot % cSpecDate::kTimeRangeCount].mMin;
}

}  // namespace

// --- one table ---

cBgSceneParam::cBgSceneParam(int32_t handle, const cResourceCsvBgScene& table)
    : mHandle(handle), mFileName(table.getFileName()), mpRows(&table.getRowList()), mbMain(false) {
    // Only the part after the last slash has to match, and it has to match in full:
    // "a/b/Scene.csvbs" is a main table, "a/b/MyScene.csvbs" is not. A path without a slash is
    // compared from its start.
    const size_t slash = mFileName.find_last_of('/');
    mbMain =
        mFileName.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, kMainFileName) == 0;
    // The work rows are clones of the first row, so picks and blends change these copies and not
    // the loaded table. An empty table has no row to clone and gets none.
    if (!mpRows->empty()) {
        mpWork[0] = iRCBSRow::clone(*mpRows->front());
        mpWork[1] = iRCBSRow::clone(*mpRows->front());
    }
}

// Gives back the file handle, which is negative when there is nothing to release. mpRows points
// into the loaded table, so it must not be used after this.
cBgSceneParam::~cBgSceneParam() {
    if (mHandle < 0) return;
    if (Vx::sFile* files = Vx::sFile::get()) files->release(mHandle);
}

// Starts the mix from the "from" row (0) to the "to" row (1) and returns true when it is already
// complete. Without enough frames the value is set straight to 1, so the next pick shows the "to"
// row alone.
bool cBgSceneParam::startFade(float frames) {
    if (frames < kFadeMinFrames) {
        mFade.setValue(1.0f);
        return true;
    }
    mFade.play(Vx::iEasing::Normal, frames, Vx::iEasing::Linear, 0.0f, 0.0f, 1.0f, true);
    return false;
}

bool cBgSceneParam::setExRow(uint32_t toHash, float frames) {
    // Hash 0 means no row, so a first call leaves the "from" row as it was. A call during a fade
    // starts again at the previous "to" row, not at the mixed values shown at that moment.
    if (mToHash != 0) mFromHash = mToHash;
    mToHash = toHash;
    return startFade(frames);
}

bool cBgSceneParam::setExRows(uint32_t fromHash, uint32_t toHash, float frames) {
    mFromHash = fromHash;
    mToHash = toHash;
    return startFade(frames);
}

// Stored without a check: update ignores all three values when the slot is kTimeRangeCount or
// more, which is how the override is switched off.
void cBgSceneParam::setOverrideTime(uint8_t season, uint8_t weather, uint8_t slot) {
    mOwSeason = season;
    mOwWeather = weather;
    mOwTime = slot;
}

// Collects what update needs to pick by calendar, so one result can serve several tables in a
// frame. Without a date or a stage the matching keys keep their defaults.
cBgSceneParam::FRAME_KEYS_T cBgSceneParam::readFrameKeys(const tBg* stage) {
    FRAME_KEYS_T keys;
    const cSpecDate* date = currentDate();
    const cBgDatabase* database = stage ? &stage->getDatabase() : nullptr;
    if (date) {
        // The mask keeps the season within 0-3: month 3 gives 3 and month 4 gives 0 again.
        keys.mSeason = static_cast<uint8_t>(date->mDate.mMonth & 3);
        keys.mPreviousWeather = date->mClimates[0].mWeather;
        if (!(database && database->hasStageFlag(cBgDatabase::FLAG_TIME_DISABLE)))
            keys.mWeather = date->getWeather();
        keys.mSunAngle = date->mSunAngle;
        keys.mWeatherBlend = date->mWeatherBlend;
    }
    // A stage with a fixed time replaces the calendar keys, and does so even when there is no
    // date. Both weathers get the same value, so update takes its single-row path and never reads
    // the blend.
    if (database && database->mSceneFixTime < cSpecDate::kTimeRangeCount) {
        keys.mSeason = database->mSceneFixSeason;
        keys.mWeather = database->mSceneFixWeather;
        keys.mPreviousWeather = database->mSceneFixWeather;
        keys.mSunAngle = slotStart(database->mSceneFixTime);
    }
    return keys;
}

// Picks into work row 0 and applies it. Each source has its own entry in mPicks: 0 for the
// override slot, 1 for the previous weather, 2 for the current weather, 3 for the extra rows.
void cBgSceneParam::update(tBg* stage, const Vx::Vec3& sun, const FRAME_KEYS_T& keys) {
    if (!hasWorkRows()) return;
    iRCBSRow& row = *mpWork[0];
    // Picks into the row that is applied to the stage at once may leave index restores to
    // that apply.
    const bool applied = stage != nullptr;
    // Extra rows win over the override slot and the calendar, which are not looked at while these
    // rows are set.
    if (hasExRows()) {
        mPicks[3].mbApplyFollows = applied;
        cResourceCsvBgScene::pickExRows(*mpRows, row, mFromHash, mToHash, mFade.mCurrent, &mPicks[3]);
        // The fade moves on after the pick, so the first frame of a fade still shows the "from"
        // row. Without a stage each call counts as one frame.
        mFade.update(stage ? stage->getDeltaTime() : 1.0f);
        row.apply(sun, stage);
        return;
    }

    if (mOwTime < cSpecDate::kTimeRangeCount) {
        mPicks[0].mbApplyFollows = applied;
        cResourceCsvBgScene::pickTimeRow(*mpRows, row, mOwSeason, mOwWeather, slotStart(mOwTime), &mPicks[0]);
        row.apply(sun, stage);
        return;
    }

    const uint8_t season = keys.mSeason;
    const uint8_t weather = keys.mWeather;
    const uint8_t previousWeather = keys.mPreviousWeather;
    const float sunAngle = keys.mSunAngle;
    // During a weather change the previous weather's row is mixed towards the current one. With
    // weathers 0 and 2 and a blend of 0.25, row 0 gets weather 0, work row 1 gets weather 2, and
    // the two are blended by 0.25 before the apply.
    if (weather != previousWeather) {
        const float x = keys.mWeatherBlend;
        // Above this limit the change counts as complete and the code falls through to the plain
        // pick of the current weather.
        if (x <= 0.99999f) {
            // Below this limit the second pick and the blend are skipped, as the previous
            // weather's row alone gives the result.
            const bool blended = x >= 1e-5f;
            // When a blend follows, the row is read before it is applied, so its index restores
            // cannot be left to the apply.
            mPicks[1].mbApplyFollows = applied && !blended;
            cResourceCsvBgScene::pickTimeRow(*mpRows, row, season, previousWeather, sunAngle, &mPicks[1]);
            if (blended) {
                // Work row 1 is only a source for the blend and is never applied itself, so its
                // pick has to be complete.
                mPicks[2].mbApplyFollows = false;
                cResourceCsvBgScene::pickTimeRow(*mpRows, *mpWork[1], season, weather, sunAngle, &mPicks[2]);
                row.blend(*mpWork[1], x);
            }
            row.apply(sun, stage);
            return;
        }
    }
    // Reached when both weathers are equal or the change is complete.
    mPicks[2].mbApplyFollows = applied;
    cResourceCsvBgScene::pickTimeRow(*mpRows, row, season, weather, sunAngle, &mPicks[2]);
    row.apply(sun, stage);
}

// --- overrides ---

int64_t cBgSceneParamOw::toInteger(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720e18f) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2233720e18f) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

namespace {

using Ow = cBgSceneParamOw;

// Hashed at compile time so they can serve as case labels. They must agree with Vx::hashString,
// which makes the hashes of the names that scripts set.
constexpr uint32_t kColor = Vx::hashStringConst("Color");
constexpr uint32_t kColorSky = Vx::hashStringConst("ColorSky");
constexpr uint32_t kColorGround = Vx::hashStringConst("ColorGround");
constexpr uint32_t kDirection = Vx::hashStringConst("Direction");
constexpr uint32_t kThreshold = Vx::hashStringConst("Threshold");
constexpr uint32_t kNear = Vx::hashStringConst("Near");
constexpr uint32_t kFar = Vx::hashStringConst("Far");
constexpr uint32_t kHigh = Vx::hashStringConst("High");
constexpr uint32_t kLow = Vx::hashStringConst("Low");
constexpr uint32_t kSpace = Vx::hashStringConst("Space");
constexpr uint32_t kRotate = Vx::hashStringConst("Rotate");
constexpr uint32_t kRotateRadius = Vx::hashStringConst("RotateRadius");

// The cinesco's per-mesh names: what they write and, for colours, the colour index.
enum MESH_FIELD : uint8_t { FIELD_SCALE, FIELD_BLEND, FIELD_PLANE, FIELD_RING, FIELD_FLIP_RING };
// For scale and blend entries mColor is not read.
struct MESH_NAME_T {
    uint32_t mHash;
    uint8_t mMesh;
    uint8_t mField;
    uint8_t mColor;
};
// Top names go to mesh 0 and Bottom names to mesh 1. The plane indices do not follow the order of
// the list: CO, LO, RO are 0, 1, 2 and CI, LI, RI are 3, 4, 5.
constexpr MESH_NAME_T kMeshNames[] = {
    {Vx::hashStringConst("Top_Scale"), 0, FIELD_SCALE, 0},
    {Vx::hashStringConst("Top_Blend"), 0, FIELD_BLEND, 0},
    {Vx::hashStringConst("Top_Plane_ColorLO"), 0, FIELD_PLANE, 1},
    {Vx::hashStringConst("Top_Plane_ColorCO"), 0, FIELD_PLANE, 0},
    {Vx::hashStringConst("Top_Plane_ColorRO"), 0, FIELD_PLANE, 2},
    {Vx::hashStringConst("Top_Plane_ColorLI"), 0, FIELD_PLANE, 4},
    {Vx::hashStringConst("Top_Plane_ColorCI"), 0, FIELD_PLANE, 3},
    {Vx::hashStringConst("Top_Plane_ColorRI"), 0, FIELD_PLANE, 5},
    {Vx::hashStringConst("Top_Ring_ColorOut"), 0, FIELD_RING, 0},
    {Vx::hashStringConst("Top_Ring_ColorIn"), 0, FIELD_RING, 1},
    {Vx::hashStringConst("Top_FlipRing_ColorOut"), 0, FIELD_FLIP_RING, 0},
    {Vx::hashStringConst("Top_FlipRing_ColorIn"), 0, FIELD_FLIP_RING, 1},
    {Vx::hashStringConst("Bottom_Scale"), 1, FIELD_SCALE, 0},
    {Vx::hashStringConst("Bottom_Blend"), 1, FIELD_BLEND, 0},
    {Vx::hashStringConst("Bottom_Plane_ColorLO"), 1, FIELD_PLANE, 1},
    {Vx::hashStringConst("Bottom_Plane_ColorCO"), 1, FIELD_PLANE, 0},
    {Vx::hashStringConst("Bottom_Plane_ColorRO"), 1, FIELD_PLANE, 2},
    {Vx::hashStringConst("Bottom_Plane_ColorLI"), 1, FIELD_PLANE, 4},
    {Vx::hashStringConst("Bottom_Plane_ColorCI"), 1, FIELD_PLANE, 3},
    {Vx::hashStringConst("Bottom_Plane_ColorRI"), 1, FIELD_PLANE, 5},
    {Vx::hashStringConst("Bottom_Ring_ColorOut"), 1, FIELD_RING, 0},
    {Vx::hashStringConst("Bottom_Ring_ColorIn"), 1, FIELD_RING, 1},
    {Vx::hashStringConst("Bottom_FlipRing_ColorOut"), 1, FIELD_FLIP_RING, 0},
    {Vx::hashStringConst("Bottom_FlipRing_ColorIn"), 1, FIELD_FLIP_RING, 1},
};

// Writes only as many channels as the entry holds: three floats change r, g and b and leave the
// alpha from the table row.
void writeColor(const Ow::iData& entry, Vx::ColorF& color) {
    float f[4];
    const uint32_t n = entry.getFloats(f);
    float* fields[4] = {&color.r, &color.g, &color.b, &color.a};
    for (uint32_t i = 0; i < n && i < 4; ++i) *fields[i] = f[i];
}

// As with colours, missing components keep their value, and a fourth float is ignored. The result
// is not normalized here.
void writeDirection(const Ow::iData& entry, Vx::Vec3& direction) {
    float f[4];
    const uint32_t n = entry.getFloats(f);
    float* fields[3] = {&direction.x, &direction.y, &direction.z};
    for (uint32_t i = 0; i < n && i < 3; ++i) *fields[i] = f[i];
}

// An entry that yields no floats leaves the value untouched.
void writeFloat(const Ow::iData& entry, float& value) {
    float f[4];
    if (entry.getFloats(f) > 0) value = f[0];
}

// Handles the three filter-wide names first, then searches the mesh names. An unknown name changes
// nothing.
void writeCinesco(const Ow::iData& entry, Vx::cColorCinesco& filter) {
    switch (entry.mNameHash) {
        case kSpace:
            writeFloat(entry, filter.mSpace);
            return;
        case kRotate: {
            // Scripts give degrees and the filter keeps radians: 90 becomes about 1.571. An entry
            // without floats sets the rotation to 0, unlike the other fields, which keep their
            // value.
            float degrees = 0.0f;
            writeFloat(entry, degrees);
            filter.mRotate = degrees * 0.017453292f;
            return;
        }
        case kRotateRadius:
            writeFloat(entry, filter.mRotateRadius);
            return;
        default:
            break;
    }
    for (const MESH_NAME_T& name : kMeshNames) {
        if (name.mHash != entry.mNameHash) continue;
        Vx::cColorCinesco::iMesh* mesh = filter.getMesh(name.mMesh);
        if (!mesh) return;
        // Mesh colours are passed as one packed integer, of which the low 32 bits are kept.
        const auto packed = static_cast<uint32_t>(entry.getInteger());
        switch (name.mField) {
            case FIELD_SCALE:
                writeFloat(entry, mesh->mScale);
                break;
            case FIELD_BLEND:
                mesh->mBlendMode = static_cast<uint8_t>(entry.getInteger() & 0xFF);
                break;
            case FIELD_PLANE:
                // The cast checks which kind of mesh the filter holds now. A colour meant for
                // another kind is dropped, and the same goes for both ring cases below.
                if (auto* plane = dynamic_cast<Vx::cColorCinesco::cMeshPlane*>(mesh))
                    plane->mColors[name.mColor] = packed;
                break;
            case FIELD_RING:
                if (auto* ring = dynamic_cast<Vx::cColorCinesco::cMeshRing*>(mesh))
                    (name.mColor == 0 ? ring->mEdgeColor : ring->mInnerColor) = packed;
                break;
            case FIELD_FLIP_RING:
                if (auto* flip = dynamic_cast<Vx::cColorCinesco::cMeshFlipRing*>(mesh))
                    flip->mColors[name.mColor] = packed;
                break;
            default:
                break;
        }
        return;
    }
}

}  // namespace

void cBgSceneParamOw::clear() {
    mEntries.clear();
    // Set although no entry is left: apply writes values but restores none, so the overridden ones
    // go away only when the tables are applied again.
    mbChanged = true;
}

// The entry stays owned by the list, so the pointer must not be kept across a clear.
const cBgSceneParamOw::iData* cBgSceneParamOw::find(uint8_t target, uint32_t nameHash) const {
    for (const std::unique_ptr<iData>& entry : mEntries) {
        if (entry->mTarget == target && entry->mNameHash == nameHash) return entry.get();
    }
    return nullptr;
}

// Writes the entries in list order into the first light group, its first directional light and the
// first fog group. Whatever does not exist is skipped together with its entries. The changed flag
// drops even when the list is empty.
void cBgSceneParamOw::apply() {
    mbChanged = false;
    if (mEntries.empty()) return;
    const Vx::sLight* lights = Vx::sLight::get();
    Vx::cLightGroup* group = lights && !lights->mGroups.empty() ? lights->mGroups.front().get() : nullptr;
    Vx::cDirectionalLight* sun = nullptr;
    if (group && !group->mDirectionalLights.empty())
        sun = dynamic_cast<Vx::cDirectionalLight*>(group->mDirectionalLights.front().get());
    const Vx::sFog* fogs = Vx::sFog::get();
    Vx::cFogGroup* fog = fogs && !fogs->mGroups.empty() ? fogs->mGroups.front().get() : nullptr;
    Vx::cColorCinesco* cinesco = nullptr;
    // The filter is searched by name only when an entry needs it, and once per call. The flag also
    // remembers a failed search, which the null pointer alone could not tell from no search.
    bool cinescoLooked = false;

    for (const std::unique_ptr<iData>& owned : mEntries) {
        const iData& entry = *owned;
        const uint32_t name = entry.mNameHash;
        switch (entry.mTarget) {
            case TARGET_HEMISPHERE:
                if (!group) break;
                if (name == kColorSky) writeColor(entry, group->mHemisphere.mColorSky);
                // The ground colour is kept in the hemisphere light's plain mColor.
                if (name == kColorGround) writeColor(entry, group->mHemisphere.mColor);
                if (name == kDirection) writeDirection(entry, group->mHemisphere.mDirection);
                break;
            case TARGET_DIRECTIONAL:
                if (!sun) break;
                if (name == kColor) writeColor(entry, sun->mColor);
                if (name == kDirection) {
                    writeDirection(entry, sun->mDirection);
                    // The shadows keep their own copy of the light direction, so it is updated and
                    // flagged here; otherwise they would still fall along the old direction.
                    if (Vx::sShadow* shadow = Vx::sShadow::get()) {
                        shadow->mLightDirection = sun->mDirection;
                        shadow->mbLightChanged = true;
                    }
                }
                break;
            case TARGET_RIM:
                if (!group) break;
                if (name == kColor) writeColor(entry, group->mRim.mColor);
                if (name == kDirection) writeDirection(entry, group->mRim.mDirection);
                break;
            case TARGET_CAMERA:
                if (!group) break;
                if (name == kColor) writeColor(entry, group->mCameraLight.mColor);
                if (name == kThreshold) {
                    float f[4];
                    // Needs exactly four floats and uses the last two: {0, 0, 0.3, 0.8} gives the
                    // threshold {0.3, 0.8}. A shorter value is ignored.
                    if (entry.getFloats(f) == 4) group->mCameraLight.mThreshold = {f[2], f[3]};
                }
                break;
            case TARGET_FOG_A:
            case TARGET_FOG_B: {
                if (!fog) break;
                // The target doubles as the index, so TARGET_FOG_B must stay directly after
                // TARGET_FOG_A.
                Vx::cFogDistance& distance = fog->mDistance[entry.mTarget - TARGET_FOG_A];
                if (name == kNear) writeFloat(entry, distance.mNear);
                if (name == kFar) writeFloat(entry, distance.mFar);
                if (name == kColor) writeColor(entry, distance.mColor);
                break;
            }
            case TARGET_HEIGHT_FOG:
                if (!fog) break;
                if (name == kHigh) writeFloat(entry, fog->mHeight.mHigh);
                if (name == kLow) writeFloat(entry, fog->mHeight.mLow);
                if (name == kColor) writeColor(entry, fog->mHeight.mColor);
                break;
            case TARGET_CINESCO:
                if (!cinescoLooked) {
                    cinescoLooked = true;
                    Vx::sRenderer* renderer = Vx::sRenderer::get();
                    cinesco =
                        renderer
                            ? dynamic_cast<Vx::cColorCinesco*>(renderer->findFilterByName("ColorCinesco"))
                            : nullptr;
                }
                if (cinesco) writeCinesco(entry, *cinesco);
                break;
            default:
                break;
        }
    }
}
