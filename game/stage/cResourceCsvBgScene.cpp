/*
 * Turns the rows of a scene-environment table into lights, fogs, filters and model values, and
 * writes a chosen or blended row to the renderer. The file reader constructs the table, whose
 * constructor makes one row object per data row, keyed either by season, weather and time or by
 * name. A pick then finds the fitting rows and copies or blends them into a caller's working row,
 * and apply sends that row to the light, fog and shadow singletons and to the stage. Picks and
 * working rows share a write count, which lets a cache skip a copy already made. A cache holds
 * plain pointers into the row list, so the list must outlive it.
 */
#include "stage/cResourceCsvBgScene.h"

#include "stage/RCBSRowLight.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "file/cPath.h"
#include "graphics/sFog.h"
#include "graphics/sLight.h"
#include "graphics/sShadow.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "system/Hash.h"

namespace {

// The bottom a height fog that is off rises from when no stage runs.
constexpr float kNoStageBottom = -50000.0f;

// t is not clamped, and t = 1 need not give b exactly: from 10000000 to 0.1 the float difference
// rounds to -10000000 and the result is 0. The callers that need the end values copy them instead.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

Vx::ColorF lerp(const Vx::ColorF& a, const Vx::ColorF& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// The same steps as lerp, the four channels side by side.
void lerpColor(Vx::ColorF& out, const Vx::ColorF& a, const Vx::ColorF& b, float t) {
#if defined(__SSE2__)
    // The load takes four floats starting at r, so the colour must be exactly four floats long.
    // Both inputs are loaded before the store, so out may be a or b.
    static_assert(sizeof(Vx::ColorF) == 4 * sizeof(float));
    const __m128 va = _mm_loadu_ps(&a.r);
    const __m128 vb = _mm_loadu_ps(&b.r);
    _mm_storeu_ps(&out.r, _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(vb, va), _mm_set1_ps(t))));
#else
    out = lerp(a, b, t);
#endif
}

Vx::Vec3 lerp(const Vx::Vec3& a, const Vx::Vec3& b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

// Each link of the chain may be null, and a break anywhere falls back to kNoStageBottom. Otherwise
// the result is the lowest y of the area's whole range.
float currentStageBottom() {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    const cBgArea* area = stage ? stage->getArea() : nullptr;
    return area ? area->mWholeRange.mMin.y : kNoStageBottom;
}

// The light as a directional one: the exact type is told by its type id, anything else (a
// derived light or another kind) by the cast.
Vx::cDirectionalLight* asDirectional(Vx::iLight* light) {
    // This has to come first: typeid on a dereferenced null pointer throws std::bad_typeid.
    if (!light) return nullptr;
    if (typeid(*light) == typeid(Vx::cDirectionalLight)) return static_cast<Vx::cDirectionalLight*>(light);
    return dynamic_cast<Vx::cDirectionalLight*>(light);
}

bool nearZero(float v) {
    return std::fabs(v) <= cRCBS_ObjectSet::kOffEpsilon;
}

}  // namespace

// --- object set ---

void cRCBS_ObjectSet::read(const RCBS_CELLS_T& cells) {
    const Vx::cResourceCsv& table = cells.mTable;
    const Vx::cResourceCsv::ROW_T& row = cells.mRow;
    mHemiSky = table.getColorFA(row, "Light_HemiSky");
    mHemiGround = table.getColorFA(row, "Light_HemiGround");
    mHemiDirection = table.getVec3(row, "Light_HemiDir");
    mDirColor = table.getColorFA(row, "Light_Dir");
    mDirDirection = table.getVec3(row, "Light_Dir");
    mRimColor = table.getColorFA(row, "Light_Rim");
    mRimDirection = table.getVec3(row, "Light_Rim");
    mCameraColor = table.getColorFA(row, "Light_Camera");
    mCameraThreshold.mMin = cells.number("Light_Camera_Threshold_Min");
    mCameraThreshold.mMax = cells.number("Light_Camera_Threshold_Max");
    static const char* const kFogNames[2] = {"Fog_DistanceA", "Fog_DistanceB"};
    for (int i = 0; i < 2; ++i) {
        const std::string name = kFogNames[i];
        mFog[i].mNear = cells.number(name + "_Near");
        mFog[i].mFar = cells.number(name + "_Far");
        mFog[i].mColor = table.getColorF(row, name);
        // Both distances must be near zero for the fog to count as off; near 0 with far 100 stays
        // as written. The replacement keeps far one unit beyond near, so the fog range never
        // becomes zero wide.
        if (nearZero(mFog[i].mNear) && nearZero(mFog[i].mFar)) {
            mFog[i].mNear = kFogOffNear;
            mFog[i].mFar = kFogOffFar;
        }
    }
    mHeightFog.mHigh = cells.number("Fog_Height_High");
    mHeightFog.mLow = cells.number("Fog_Height_Low");
    mHeightFog.mColor = table.getColorF(row, "Fog_Height");
    // Two zero heights mean off, while high 0 with low -10 is a real fog. Both replacements lie at
    // or below kHeightFogOff, which is the test blendHeight makes.
    if (nearZero(mHeightFog.mHigh) && nearZero(mHeightFog.mLow)) {
        mHeightFog.mHigh = kHeightFogOff;
        mHeightFog.mLow = kHeightFogOffLow;
    }
}

// Works on one value at a time. With a = 100, b off, bottom = -50000 and t = 0.5 the result is
// -24950; blending toward the off value itself would drop the fog about 200 times faster. When
// both are off, a is returned and the value stays off.
float cRCBS_ObjectSet::blendHeight(float a, float b, float t, float bottom) {
    if (a > kHeightFogOff) return lerp(a, b > kHeightFogOff ? b : bottom, t);
    if (b > kHeightFogOff) return lerp(bottom, b, t);
    return a;
}

// Each field is computed from a and b alone, so whatever this set held before has no influence. A
// field added to the set has to be added here and in blend, or the two ways of blending drift
// apart.
void cRCBS_ObjectSet::blendBetween(const cRCBS_ObjectSet& a, const cRCBS_ObjectSet& b, float t, float bottom) {
    lerpColor(mHemiSky, a.mHemiSky, b.mHemiSky, t);
    lerpColor(mHemiGround, a.mHemiGround, b.mHemiGround, t);
    mHemiDirection = lerp(a.mHemiDirection, b.mHemiDirection, t);
    lerpColor(mDirColor, a.mDirColor, b.mDirColor, t);
    mDirDirection = lerp(a.mDirDirection, b.mDirDirection, t);
    lerpColor(mRimColor, a.mRimColor, b.mRimColor, t);
    mRimDirection = lerp(a.mRimDirection, b.mRimDirection, t);
    lerpColor(mCameraColor, a.mCameraColor, b.mCameraColor, t);
    mCameraThreshold.mMin = lerp(a.mCameraThreshold.mMin, b.mCameraThreshold.mMin, t);
    mCameraThreshold.mMax = lerp(a.mCameraThreshold.mMax, b.mCameraThreshold.mMax, t);
    for (int i = 0; i < 2; ++i) {
        // A distance fog that is off takes part with its far-away numbers: halfway from near 50 to
        // off gives 5000025.
        mFog[i].mNear = lerp(a.mFog[i].mNear, b.mFog[i].mNear, t);
        mFog[i].mFar = lerp(a.mFog[i].mFar, b.mFog[i].mFar, t);
        lerpColor(mFog[i].mColor, a.mFog[i].mColor, b.mFog[i].mColor, t);
    }
    mHeightFog.mHigh = blendHeight(a.mHeightFog.mHigh, b.mHeightFog.mHigh, t, bottom);
    mHeightFog.mLow = blendHeight(a.mHeightFog.mLow, b.mHeightFog.mLow, t, bottom);
    lerpColor(mHeightFog.mColor, a.mHeightFog.mColor, b.mHeightFog.mColor, t);
}

// Starts from the set's present values, so repeated calls move it further toward the target each
// time. With t = 1 a height fog whose target is off would end at bottom and not at off;
// iRCBSRow::blend copies in that case.
void cRCBS_ObjectSet::blend(const cRCBS_ObjectSet& target, float t, float bottom) {
    mHemiSky = lerp(mHemiSky, target.mHemiSky, t);
    mHemiGround = lerp(mHemiGround, target.mHemiGround, t);
    mHemiDirection = lerp(mHemiDirection, target.mHemiDirection, t);
    mDirColor = lerp(mDirColor, target.mDirColor, t);
    mDirDirection = lerp(mDirDirection, target.mDirDirection, t);
    mRimColor = lerp(mRimColor, target.mRimColor, t);
    mRimDirection = lerp(mRimDirection, target.mRimDirection, t);
    mCameraColor = lerp(mCameraColor, target.mCameraColor, t);
    mCameraThreshold.mMin = lerp(mCameraThreshold.mMin, target.mCameraThreshold.mMin, t);
    mCameraThreshold.mMax = lerp(mCameraThreshold.mMax, target.mCameraThreshold.mMax, t);
    for (int i = 0; i < 2; ++i) {
        mFog[i].mNear = lerp(mFog[i].mNear, target.mFog[i].mNear, t);
        mFog[i].mFar = lerp(mFog[i].mFar, target.mFog[i].mFar, t);
        mFog[i].mColor = lerp(mFog[i].mColor, target.mFog[i].mColor, t);
    }
    mHeightFog.mHigh = blendHeight(mHeightFog.mHigh, target.mHeightFog.mHigh, t, bottom);
    mHeightFog.mLow = blendHeight(mHeightFog.mLow, target.mHeightFog.mLow, t, bottom);
    mHeightFog.mColor = lerp(mHeightFog.mColor, target.mHeightFog.mColor, t);
}

// --- rows ---

iRCBSRow::~iRCBSRow() = default;

// Light_HemiSky_R decides for the whole object set: without that column, or with its cell empty,
// the row has no lights and fog, and the other light and fog cells are not read.
void iRCBSRow::readParts(const RCBS_CELLS_T& cells) {
    if (cells.hasColumn("Light_HemiSky_R") && !cells.isEmpty("Light_HemiSky_R")) {
        mpObjectSet = std::make_unique<cRCBS_ObjectSet>();
        mpObjectSet->read(cells);
    }
    mpFilter = cRCBS_Filter::read(cells);
    mpModelGroup = cRCBS_ModelGroup::read(cells);
}

// A part missing on either side is left as it is; no part is created or removed here. The parts a
// working row was made with therefore limit what it can take from later rows.
void iRCBSRow::copyFrom(const iRCBSRow& source) {
    // PICK_CACHE_T::copy compares this count, so each path that writes the parts has to raise it,
    // or a stale row would pass for a fresh copy.
    ++mWriteCount;
    if (mpObjectSet && source.mpObjectSet) *mpObjectSet = *source.mpObjectSet;
    if (mpFilter && source.mpFilter) mpFilter->copyFrom(*source.mpFilter);
    if (mpModelGroup && source.mpModelGroup) mpModelGroup->copyFrom(*source.mpModelGroup);
}

// The result is a plain KIND_WORK row without keys, with its own write count starting at 0.
// Blending into it leaves the source's object set untouched.
std::unique_ptr<iRCBSRow> iRCBSRow::clone(const iRCBSRow& source) {
    auto row = std::make_unique<iRCBSRow>();
    if (source.mpObjectSet) row->mpObjectSet = std::make_unique<cRCBS_ObjectSet>(*source.mpObjectSet);
    if (source.mpFilter) row->mpFilter = std::make_unique<cRCBS_Filter>(*source.mpFilter);
    if (source.mpModelGroup && !source.mpModelGroup->mModels.empty())
        row->mpModelGroup = std::make_unique<cRCBS_ModelGroup>(*source.mpModelGroup);
    return row;
}

void iRCBSRow::blend(const iRCBSRow& target, float t) {
    // Counted before the early return, so a blend with t = 0 also makes the next cached copy a
    // full one. That costs a copy but keeps no wrong value.
    ++mWriteCount;
    if (t <= 0.0f) return;
    // Copying gives the target's exact values, which the interpolation cannot promise, and lets a
    // height fog become off.
    if (t >= 1.0f) {
        copyFrom(target);
        return;
    }
    if (mpObjectSet && target.mpObjectSet) mpObjectSet->blend(*target.mpObjectSet, t, currentStageBottom());
    if (mpFilter && target.mpFilter) mpFilter->blend(*target.mpFilter, t);
    if (mpModelGroup && target.mpModelGroup) mpModelGroup->blend(*target.mpModelGroup, t);
}

namespace {

// One part of a working row made from two rows' parts: between both when each row has one,
// else a copy of the first or a blend toward the second.
template <typename PART>
void copyBlendPart(PART* part, const PART* from, const PART* to, float t) {
    if (!part) return;
    if (from && to) {
        part->copyBlend(*from, *to, t);
    } else if (from) {
        part->copyFrom(*from);
    } else if (to) {
        part->blend(*to, t);
    }
}

}  // namespace

void iRCBSRow::copyBlend(const iRCBSRow& from, const iRCBSRow& to, float t) {
    // At the ends the two plain steps are used: t = 0 leaves the copy of from, and t = 1 copies to
    // over it, so a part that to lacks keeps from's values.
    if (t <= 0.0f || t >= 1.0f) {
        copyFrom(from);
        blend(to, t);
        return;
    }
    ++mWriteCount;
    if (mpObjectSet) {
        if (from.mpObjectSet && to.mpObjectSet) {
            mpObjectSet->blendBetween(*from.mpObjectSet, *to.mpObjectSet, t, currentStageBottom());
        } else if (from.mpObjectSet) {
            *mpObjectSet = *from.mpObjectSet;
        } else if (to.mpObjectSet) {
            // Without a set in from there is nothing to copy first, so the blend starts from what
            // the working row already holds, just as the two separate steps would.
            mpObjectSet->blend(*to.mpObjectSet, t, currentStageBottom());
        }
    }
    copyBlendPart(mpFilter.get(), from.mpFilter.get(), to.mpFilter.get(), t);
    copyBlendPart(mpModelGroup.get(), from.mpModelGroup.get(), to.mpModelGroup.get(), t);
}

// A squared length below 1e-5, that is a length under about 0.0032, counts as no sun. Otherwise
// the vector is turned round, so a sun at (0, 1, 0) lights downward along -y; its length is kept,
// not normalized.
Vx::Vec3 iRCBSRow::getLightDirection(const Vx::Vec3& sun) const {
    if (sun.lengthSq() < 1e-5f) return mpObjectSet ? mpObjectSet->mDirDirection : kDefaultDirection;
    return {-sun.x, -sun.y, -sun.z};
}

// Writes to the first light group alone, and does nothing for a row without an object set.
void iRCBSRow_applyLight(const iRCBSRow& row, const Vx::Vec3& sun) {
    const cRCBS_ObjectSet* set = row.mpObjectSet.get();
    if (!set) return;
    const Vx::sLight* lights = Vx::sLight::get();
    if (!lights || lights->mGroups.empty()) return;
    Vx::cLightGroup& group = *lights->mGroups.front();
    group.mHemisphere.mColorSky = set->mHemiSky;
    group.mHemisphere.mColor = set->mHemiGround;
    group.mHemisphere.mDirection = set->mHemiDirection;
    // If the group's first light is missing or not directional, just this step is skipped; the
    // hemisphere, rim and camera light are still set.
    if (!group.mDirectionalLights.empty()) {
        if (auto* light = asDirectional(group.mDirectionalLights.front().get())) {
            light->mColor = set->mDirColor;
            light->mDirection = row.getLightDirection(sun);
        }
    }
    group.mRim.mColor = set->mRimColor;
    group.mRim.mDirection = set->mRimDirection;
    group.mCameraLight.mColor = set->mCameraColor;
    group.mCameraLight.mThreshold = set->mCameraThreshold;
}

void iRCBSRow::apply(const Vx::Vec3& sun, tBg* stage) const {
    // Worked out even when the row has no object set, because the shadow below needs a direction
    // in any case; it is then kDefaultDirection or the reversed sun.
    const Vx::Vec3 direction = getLightDirection(sun);
    iRCBSRow_applyLight(*this, sun);
    if (const cRCBS_ObjectSet* set = mpObjectSet.get()) {
        const Vx::sFog* fogs = Vx::sFog::get();
        if (fogs && !fogs->mGroups.empty()) {
            Vx::cFogGroup& fog = *fogs->mGroups.front();
            for (int i = 0; i < 2; ++i) {
                fog.mDistance[i].mNear = set->mFog[i].mNear;
                fog.mDistance[i].mFar = set->mFog[i].mFar;
                fog.mDistance[i].mColor = set->mFog[i].mColor;
            }
            fog.mHeight.mHigh = set->mHeightFog.mHigh;
            fog.mHeight.mLow = set->mHeightFog.mLow;
            fog.mHeight.mColor = set->mHeightFog.mColor;
        }
    }
    if (mpFilter) mpFilter->apply();
    if (mpModelGroup && stage) mpModelGroup->apply(*stage);
    // The same direction the directional light gets, so shadows and lighting agree. The changed
    // flag is raised at each apply, also when the direction is the same as before.
    if (Vx::sShadow* shadow = Vx::sShadow::get()) {
        shadow->mLightDirection = direction;
        shadow->mbLightChanged = true;
    }
}

// The kind check makes the static_cast valid. A source of another kind leaves the keys as they
// were.
void cRCBSRowTime::copyKeys(const iRCBSRow& source) {
    if (source.getKind() != KIND_TIME) return;
    const auto& other = static_cast<const cRCBSRowTime&>(source);
    mSeason = other.mSeason;
    mWeather = other.mWeather;
    mTime = other.mTime;
}

// Name and hash are copied together, since pickExRows compares the hash alone.
void cRCBSRowEx::copyKeys(const iRCBSRow& source) {
    if (source.getKind() != KIND_EX) return;
    const auto& other = static_cast<const cRCBSRowEx&>(source);
    mName = other.mName;
    mNameHash = other.mNameHash;
}

// --- the table ---

uint8_t cResourceCsvBgScene::readKey(const std::string& cell, const char* const* words, uint32_t count) {
    // The comparison is exact, including case. "Winter" is word 4 and gives 3, "All" is word 0 and
    // gives kAll, and "winter" matches nothing and also ends as kAll, so such a row fits each
    // season.
    for (uint32_t i = 0; i < count; ++i) {
        if (cell == words[i]) return i == 0 ? cRCBSRowTime::kAll : static_cast<uint8_t>(i - 1);
    }
    return cRCBSRowTime::kAll;
}

cResourceCsvBgScene::cResourceCsvBgScene(const char* text, uint32_t size, const Vx::cPath& path)
    : Vx::cResourceCsv(text, size, path), mFileName(path.getFullPath()) {
    const uint32_t nameHash = Vx::hashString("Name");
    const bool hasName = findColumn(nameHash) >= 0;
    // Every table takes a range of column keys of its own.
    static std::atomic<uint64_t> nextTableKey{1};
    // The range is one longer than the header, so a table without columns still gets a key of its
    // own. With 40 columns the first table starts at 1 and the next at 42. Relaxed order is enough
    // because just the uniqueness of the number matters.
    const uint64_t tableKey = nextTableKey.fetch_add(getHeader().size() + 1, std::memory_order_relaxed);
    mRowList.reserve(mRows.size());
    for (const ROW_T& row : mRows) {
        const RCBS_CELLS_T cells{*this, row, mFileName, tableKey};
        const std::string& name = getCell(row, nameHash);
        std::unique_ptr<iRCBSRow> built;
        // A name that starts with '-' makes the row a time row, so one table can hold both kinds.
        // Without a Name column each row is a time row.
        if (hasName && !name.starts_with('-')) {
            auto ex = std::make_unique<cRCBSRowEx>();
            // A blank cell is how the converter writes an empty one.
            if (!RCBS_CELLS_T::isBlank(name)) ex->mName = name;
            ex->mNameHash = Vx::hashString(ex->mName);
            built = std::move(ex);
        } else {
            auto time = std::make_unique<cRCBSRowTime>();
            // The counts must match the lengths of the word lists.
            time->mSeason = readKey(cells.cell("Season"), kSeasonWords, 5);
            time->mWeather = readKey(cells.cell("Weather"), kWeatherWords, 5);
            time->mTime = readKey(cells.cell("Time"), kTimeWords, 9);
            built = std::move(time);
        }
        built->readParts(cells);
        mRowList.push_back(std::move(built));
    }
    // Has to stay last: the rows above are read from the cells through references.
    clear();
}

// A list of the same address, length and first row with the same two keys counts as unchanged. The
// keys do not say whether they are season and weather or two name hashes, so a cache must serve
// one kind of pick.
bool cResourceCsvBgScene::PICK_CACHE_T::holds(const RowList& rows, uint32_t key0, uint32_t key1) const {
    return mbValid && mpRows == &rows && mCount == rows.size() &&
           mpFirst == (rows.empty() ? nullptr : rows.front().get()) && mKeys[0] == key0 && mKeys[1] == key1;
}

// Records what the stored result belongs to, not the result itself, which the caller fills in. The
// record of the last copy is separate and stays valid across a change of keys.
void cResourceCsvBgScene::PICK_CACHE_T::keep(const RowList& rows, uint32_t key0, uint32_t key1) {
    mbValid = true;
    mpRows = &rows;
    mCount = rows.size();
    mpFirst = rows.empty() ? nullptr : rows.front().get();
    mKeys[0] = key0;
    mKeys[1] = key1;
}

void cResourceCsvBgScene::PICK_CACHE_T::copy(iRCBSRow& work, const iRCBSRow& source) {
    if (mpCopiedInto == &work && mpCopiedFrom == &source && mCopiedCount == work.mWriteCount) {
        // The values are the source's still; only the material indices the last apply found
        // go back to the source's, as a copy would set them.
        const cRCBS_ModelGroup* from = source.mpModelGroup.get();
        cRCBS_ModelGroup* into = work.mpModelGroup.get();
        // Without a model group on both sides there are no indices to restore, and the other
        // values still stand.
        if (!from || !into) return;
        if (into->restoreIndicesFrom(*from, mbApplyFollows)) return;
    }
    work.copyFrom(source);
    mpCopiedInto = &work;
    mpCopiedFrom = &source;
    // Read after copyFrom, which raises the count itself. If it goes from 4 to 5 here, 5 is
    // stored, and a later blend to 6 forces a full copy.
    mCopiedCount = work.mWriteCount;
}

namespace {

// The time rows that fit the season and weather; when more than one fits, one per slot (a row
// that names the season or weather beats a wildcard), sorted by slot. True when exactly one
// fits, so the pick copies it whatever its slot.
bool gatherTimeRows(const cResourceCsvBgScene::RowList& rows, std::vector<const cRCBSRowTime*>& candidates,
                    uint8_t season, uint8_t weather) {
    candidates.clear();
    for (const std::unique_ptr<iRCBSRow>& row : rows) {
        if (row->getKind() != iRCBSRow::KIND_TIME) continue;
        const auto* time = static_cast<const cRCBSRowTime*>(row.get());
        if (time->mSeason != cRCBSRowTime::kAll && time->mSeason != season) continue;
        if (time->mWeather != cRCBSRowTime::kAll && time->mWeather != weather) continue;
        candidates.push_back(time);
    }
    // A single fit skips the slot handling; with no fit the list is empty and the result false.
    if (candidates.size() < 2) return candidates.size() == 1;

    // Removes rows until no two share a slot. Each round either moves on or shortens the list, so
    // the loop ends. The search for a twin starts at 0, so a third row of the same slot still
    // meets the survivor that i has already passed.
    for (size_t i = 0; i < candidates.size();) {
        const cRCBSRowTime* a = candidates[i];
        size_t j = 0;
        while (j < candidates.size() && (j == i || candidates[j]->mTime != a->mTime)) ++j;
        if (j == candidates.size()) {
            ++i;
            continue;
        }
        const cRCBSRowTime* b = candidates[j];
        // For winter, an "All" row loses to a "Winter" row of the same slot. When neither test
        // holds, a is kept and b goes, so between equal rows the one at i stays.
        const bool aLoses = (a->mSeason == cRCBSRowTime::kAll && b->mSeason == season) ||
                            (a->mWeather == cRCBSRowTime::kAll && b->mWeather == weather);
        if (aLoses) {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(j));
            // Erasing an element before i already shifts the next row into place i; just an erase
            // behind it needs the step.
            if (j > i) ++i;
        }
    }

    // As a signed byte kAll (0xFF) becomes -1, so a row for all times sorts to the front, where
    // pickTimeRow looks for it.
    std::sort(candidates.begin(), candidates.end(), [](const cRCBSRowTime* a, const cRCBSRowTime* b) {
        return static_cast<int8_t>(a->mTime) < static_cast<int8_t>(b->mTime);
    });
    return false;
}

// The candidates of a pick into the cache, or into a scratch one without it: apart from the
// pick, which finds them kept on most frames.
[[gnu::noinline]] cResourceCsvBgScene::PICK_CACHE_T* gatherPick(const cResourceCsvBgScene::RowList& rows,
                                                                cResourceCsvBgScene::PICK_CACHE_T* cache,
                                                                uint8_t season, uint8_t weather) {
    cResourceCsvBgScene::PICK_CACHE_T* found = cache;
    if (!found) {
        // Without a cache the lists of a scratch one are filled each time; they keep their
        // capacity, so a pick allocates nothing after the first.
        thread_local cResourceCsvBgScene::PICK_CACHE_T scratch;
        found = &scratch;
    }
    // Fills the lists before keep marks them as belonging to these keys. The scratch cache is
    // never marked, and its content lasts until the next uncached pick on this thread.
    found->mbSingle = gatherTimeRows(rows, found->mCandidates, season, weather);
    found->mSlots.clear();
    // The modulo keeps kAll, which is 255, below the number of ranges too.
    for (const cRCBSRowTime* row : found->mCandidates)
        found->mSlots.push_back(static_cast<uint8_t>(row->mTime % cSpecDate::kTimeRangeCount));
    if (cache) cache->keep(rows, season, weather);
    return found;
}

}  // namespace

// Holds one row's values while the sun is inside its slot and blends across the gap between the
// end of one slot and the start of the next.
void cResourceCsvBgScene::pickTimeRow(const RowList& rows, iRCBSRow& work, uint8_t season, uint8_t weather,
                                      float sunAngle, PICK_CACHE_T* cache) {
    PICK_CACHE_T* found = cache;
    if (!found || !found->holds(rows, season, weather)) found = gatherPick(rows, cache, season, weather);
    const std::vector<const cRCBSRowTime*>& candidates = found->mCandidates;
    const bool single = found->mbSingle;
    // The working row keeps its earlier values when nothing fits.
    if (candidates.empty()) return;
    auto copy = [cache, &work](const iRCBSRow& source) {
        if (cache) {
            cache->copy(work, source);
        } else {
            work.copyFrom(source);
        }
    };
    // A row for all times that is still in the list wins over the rows with a slot, whatever the
    // sun angle.
    if (single || candidates.front()->mTime == cRCBSRowTime::kAll) {
        copy(*candidates.front());
        return;
    }

    // The last slot that ended at or before the sun angle (else the last one) and the next.
    const Vx::cRangeValue<float>* ranges = cSpecDate::sTimeRanges;
    const uint8_t* slots = found->mSlots.data();
    const size_t count = found->mSlots.size();
    size_t previous = count - 1;
    // Runs from the highest slot down and stops at the first hit.
    for (size_t k = count; k-- > 0;) {
        if (ranges[slots[k]].mMax <= sunAngle) {
            previous = k;
            break;
        }
    }
    // After the last slot comes the first one again. With a single row left, previous and next are
    // the same row.
    const size_t next = previous + 1 < count ? previous + 1 : 0;
    const float p = ranges[slots[previous]].mMax;
    float n = ranges[slots[next]].mMin;
    // Carries the gap over the full circle: an end of 350 and a start of 10 become 350 and 370, so
    // a sun at 355 gives t = 0.25.
    if (p > n) n += 360.0f;
    // Slots that touch have no gap to divide by, so the next row is taken whole. Inside the next
    // slot t reaches 1 or more, which also leads to a plain copy.
    const float t = n == p ? 1.0f : (sunAngle - p) / (n - p);
    if (t < 1e-5f) {
        copy(*candidates[previous]);
    } else if (t > 0.99999f) {
        copy(*candidates[next]);
    } else {
        // Changes the write count behind the cache's back, so the next plain copy is made in full.
        work.copyBlend(*candidates[previous], *candidates[next], t);
    }
}

// The row list is searched just when the cache does not hold this pair of hashes; a new t alone
// needs no search.
void cResourceCsvBgScene::pickExRows(const RowList& rows, iRCBSRow& work, uint32_t fromHash, uint32_t toHash,
                                     float t, PICK_CACHE_T* cache) {
    auto copy = [cache, &work](const iRCBSRow& source) {
        if (cache) {
            cache->copy(work, source);
        } else {
            work.copyFrom(source);
        }
    };
    // The only row is taken whatever its kind, its name and t.
    if (rows.size() == 1) {
        copy(*rows.front());
        return;
    }
    const iRCBSRow* from = nullptr;
    const iRCBSRow* to = nullptr;
    if (cache && cache->holds(rows, fromHash, toHash)) {
        from = cache->mpFrom;
        to = cache->mpTo;
    } else {
        for (const std::unique_ptr<iRCBSRow>& row : rows) {
            if (row->getKind() != iRCBSRow::KIND_EX) continue;
            const uint32_t hash = static_cast<const cRCBSRowEx&>(*row).mNameHash;
            // The first row with a matching hash wins, and one row may serve as both from and to.
            if (!from && hash == fromHash) from = row.get();
            if (!to && hash == toHash) to = row.get();
        }
        // A name that was not found is kept as null too, so a miss is not searched for again while
        // the list and hashes stay the same.
        if (cache) {
            cache->keep(rows, fromHash, toHash);
            cache->mpFrom = from;
            cache->mpTo = to;
        }
    }
    // Needs both rows for a fade. With t below 1e-5 the next branch copies from, and when just one
    // of the two exists it is copied whatever t is.
    if (from && to && t >= 1e-5f) {
        if (t > 0.99999f) {
            copy(*to);
        } else {
            work.copyBlend(*from, *to, t);
        }
    } else if (from) {
        copy(*from);
    } else if (to) {
        copy(*to);
    }
}

void cFileReadCbCsvBgScene::build(Vx::cFileContents& entry) const {
    // The table takes a 32-bit size. Without the limit a size of 4294967306 would be cut down to
    // 10 by the cast; with it the text is read up to the largest 32-bit length.
    const uint64_t size = std::min<uint64_t>(entry.getSize(), UINT32_MAX);
    entry.setResource(new cResourceCsvBgScene(reinterpret_cast<const char*>(entry.getBuffer()),
                                              static_cast<uint32_t>(size), entry.getPath()));
    // Comes after the constructor, which reads the text straight from this buffer.
    entry.releaseBuffer();
}
