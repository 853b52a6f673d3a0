// The paddy's save block walk: cSpecTanbo and cSpecTanboSoil to and from cBackupSpecTanbo.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "farming/cBackupSpecTanbo.h"
#include "farming/cSpecTanbo.h"
#include "items/cSpecDb.h"
#include "state/sSpec.h"
#include "system/sLogger.h"

namespace {

// The braces fill DATE_T by position, so its members must stay in the order year, month, day,
// time. fromRecord assigns by name and has no such dependence.
cBackupSpecTanbo::DATE_T toRecord(const GAMEDATE_T& date) {
    return {date.mYear, date.mMonth, date.mDay, date.mTime};
}

GAMEDATE_T fromRecord(const cBackupSpecTanbo::DATE_T& record) {
    GAMEDATE_T date;
    date.mYear = record.mYear;
    date.mMonth = record.mMonth;
    date.mDay = record.mDay;
    date.mTime = record.mTime;
    return date;
}

// A remainder of 0 gives 1 and any other remainder gives 0, so the result never equals the row
// passed in. That keeps today's and yesterday's records from landing in the same row, in capture
// and in apply alike.
uint8_t otherRecord(uint8_t index) {
    return index % cSpecTanboIneGrow::kRecordCount == 0 ? 1 : 0;
}

}  // namespace

// --- the soil ---

void cSpecTanboSoil::capture(cBackupSpecTanbo& block) const {
    cBackupSpecTanbo::SOIL_T& out = block.Soil;
    out.mDry = mDry;
    out.mSalt = mSalt;
    out.mImmunity = mImmunity;
    out.mImmunityBegin = mImmunityBegin;
    // The length comes from the source array, so the block's array must be at least as long. apply
    // copies the other way by the block's length, which means the two have to match.
    std::copy(std::begin(Nutorient), std::end(Nutorient), out.Nutorient);

    const cSpecTanboIneGrow& crop = mIneGrow;
    cBackupSpecTanbo_IneGrow& ine = out.Ine;
    ine.mProgress = crop.mProgress;
    std::copy(std::begin(crop.Potential), std::end(crop.Potential), ine.Potential);
    ine.mbStart = crop.mbStart;
    ine.mbIkubyo = crop.mbIkubyo;
    ine.mBirthYear = crop.mBirthYear;
    ine.mBirth = crop.mBirth;
    ine.mPhase = crop.mPhase;
    ine.mPhaseRate = crop.mPhaseRate;
    ine.mDryRate = crop.mDryRate;
    ine.mSunshineHours = crop.mSunshineHours;
    ine.mTotalTemperature = crop.mTotalTemperature;
    ine.mStandardTemperature = crop.mStandardTemperature;
    ine.mNightTotalTemperature = crop.mNightTotalTemperature;
    ine.mNightStandardTemperature = crop.mNightStandardTemperature;
    ine.mNoNutorientElapse = crop.mNoNutorientElapse;
    ine.mNoNutorientTotal = crop.mNoNutorientTotal;
    // The method is const, so the index is reduced into a local instead of being corrected in
    // place. The rows are saved by role, today and yesterday, and the index itself is not written
    // to the block.
    const uint8_t today = crop.mRecordIndex % cSpecTanboIneGrow::kRecordCount;
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) {
        // The cast keeps the bits of a negative record: -5 is stored as 65531, and the int16_t
        // cast in apply turns it back into -5.
        ine.ParameterRecordToday[i] = static_cast<uint16_t>(crop.ParameterRecords[today][i]);
        ine.ParameterRecordYesterday[i] = static_cast<uint16_t>(crop.ParameterRecords[otherRecord(today)][i]);
    }
    ine.mRecordDay = crop.mRecordDay;

    // A raw byte copy sized by the block's array, while apply sizes it by the soil's own. Both
    // must have the same size and layout, and hold nothing that needs a copy constructor.
    std::memcpy(out.Plow, Plow, sizeof(out.Plow));
    // The lists are emptied before they are appended to, so a block that is captured into twice
    // does not keep the stones of the first pass.
    out.Stones.clear();
    out.Stones.reserve(Stones.size());
    for (const STONE_T& stone : Stones) {
        cBackupSpecTanbo::STONE_T& record = out.Stones.emplace_back();
        record.mPosition[0] = stone.mX;
        record.mPosition[1] = stone.mZ;
        record.mRotate = stone.mRotation;
        record.mScale = stone.mScale;
        record.mKind = stone.mKind;
    }
    out.LiveObjects.clear();
    for (uint8_t kind = 0; kind < kLiveCount; ++kind) {
        // The population is written for each kind before the weed check below, so kinds without
        // plants still keep theirs.
        out.LiveForce[kind] = Lives[kind]->mPopulation;
        const auto* weed = dynamic_cast<const cSpecTanboLiveWeed*>(Lives[kind].get());
        if (!weed) continue;
        for (const cSpecTanboLiveWeed::PLANT_T& plant : weed->Plants) {
            cBackupSpecTanbo::LIVE_OBJECT_T& record = out.LiveObjects.emplace_back();
            // The index into Lives doubles as the type in the record. Changing the order of the
            // kinds would send saved plants to another entry on load.
            record.mType = kind;
            record.mPosition[0] = plant.mX;
            record.mPosition[1] = plant.mY;
            record.mRotate = plant.mRotation;
            record.mScale = plant.mScale;
        }
    }
    // Resizing is enough here without a clear, because the loop overwrites each element in full.
    out.Inakabus.resize(Inakabus.size());
    for (size_t i = 0; i < Inakabus.size(); ++i) {
        // Only the translation row of the matrix and the cut flag are kept. apply builds the hill
        // anew from these three coordinates, so any other change made to the matrix is not carried
        // over.
        const Vx::Vec4& at = Inakabus[i].mMatrix.r3;
        out.Inakabus[i] = {{at.x, at.y, at.z}, Inakabus[i].mbCut};
    }
    // The count is one byte wide, so it saturates: 300 bundles are stored as 255, where a plain
    // cast would give 44.
    out.mInatabaCount = static_cast<uint8_t>(std::min<size_t>(Inatabas.size(), 255));
    std::copy(std::begin(HasaInataba), std::end(HasaInataba), out.HasaInataba);
}

// Takes no lock itself; cSpecTanbo::apply holds mMutex around the call. Lists are replaced, not
// merged, and values used as an index or a count are bounded before use. The crop's States are not
// touched here, since the block keeps them outside Soil and the paddy restores them afterwards.
void cSpecTanboSoil::apply(const cBackupSpecTanbo& block) {
    const cBackupSpecTanbo::SOIL_T& in = block.Soil;
    mDry = in.mDry;
    mSalt = in.mSalt;
    mImmunity = in.mImmunity;
    mImmunityBegin = in.mImmunityBegin;
    std::copy(std::begin(in.Nutorient), std::end(in.Nutorient), Nutorient);

    cSpecTanboIneGrow& crop = mIneGrow;
    const cBackupSpecTanbo_IneGrow& ine = in.Ine;
    crop.mProgress = ine.mProgress;
    std::copy(std::begin(ine.Potential), std::end(ine.Potential), crop.Potential);
    crop.mbStart = ine.mbStart;
    crop.mbIkubyo = ine.mbIkubyo;
    crop.mBirthYear = ine.mBirthYear;
    crop.mBirth = ine.mBirth;
    // The phase indexes the phase tables.
    crop.mPhase = std::min<uint8_t>(ine.mPhase, cSpecTanboIneGrow::PHASE_COUNT - 1);
    crop.mPhaseRate = ine.mPhaseRate;
    crop.mDryRate = ine.mDryRate;
    crop.mSunshineHours = ine.mSunshineHours;
    crop.mTotalTemperature = ine.mTotalTemperature;
    crop.mStandardTemperature = ine.mStandardTemperature;
    crop.mNightTotalTemperature = ine.mNightTotalTemperature;
    crop.mNightStandardTemperature = ine.mNightStandardTemperature;
    crop.mNoNutorientElapse = ine.mNoNutorientElapse;
    crop.mNoNutorientTotal = ine.mNoNutorientTotal;
    // The block carries no row index, so the crop keeps its own, reduced into range before it is
    // used as a subscript. Today's record goes to that row and yesterday's to the other one,
    // whichever row each came from.
    crop.mRecordIndex %= cSpecTanboIneGrow::kRecordCount;
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) {
        crop.ParameterRecords[crop.mRecordIndex][i] = static_cast<int16_t>(ine.ParameterRecordToday[i]);
        crop.ParameterRecords[otherRecord(crop.mRecordIndex)][i] =
            static_cast<int16_t>(ine.ParameterRecordYesterday[i]);
    }
    crop.mRecordDay = ine.mRecordDay;

    std::memcpy(Plow, in.Plow, sizeof(Plow));
    Stones.clear();
    Stones.reserve(in.Stones.size());
    for (const cBackupSpecTanbo::STONE_T& record : in.Stones) {
        STONE_T& stone = Stones.emplace_back();
        stone.mX = record.mPosition[0];
        stone.mZ = record.mPosition[1];
        stone.mRotation = record.mRotate;
        stone.mScale = record.mScale;
        stone.mKind = record.mKind;
    }
    for (uint8_t kind = 0; kind < kLiveCount; ++kind) {
        const double population = in.LiveForce[kind];
        // NaN is tested first because std::clamp would pass it through, all its comparisons being
        // false. Anything else is held to 0..1, so 1.5 loads as 1.0.
        Lives[kind]->mPopulation = std::isnan(population) ? 0.0 : std::clamp(population, 0.0, 1.0);
        // Plants of each weed kind are cleared in this loop, before the next one starts appending.
        // A kind with no records in the block therefore ends up empty.
        if (auto* weed = dynamic_cast<cSpecTanboLiveWeed*>(Lives[kind].get())) weed->Plants.clear();
    }
    for (const cBackupSpecTanbo::LIVE_OBJECT_T& record : in.LiveObjects) {
        // The type is checked against kLiveCount before it subscripts Lives. A record with an
        // unknown type, or with a kind that is not a weed, is dropped and the rest still load.
        auto* weed = record.mType < kLiveCount ? dynamic_cast<cSpecTanboLiveWeed*>(Lives[record.mType].get())
                                               : nullptr;
        if (!weed) continue;
        weed->Plants.push_back({record.mPosition[0], record.mPosition[1], record.mRotate, record.mScale});
    }

    Inakabus.clear();
    Inakabus.reserve(in.Inakabus.size());
    for (const cBackupSpecTanbo::INAKABU_T& record : in.Inakabus) {
        Inakabus.emplace_back(record.mPosition[0], record.mPosition[1], record.mPosition[2]);
        // The constructor receives only the position, so the cut flag has to be set on the new
        // hill afterwards.
        Inakabus.back().mbCut = record.mbCut;
    }
    // Must follow the loop: the list is complete and the cut flags are set only from here on.
    refreshInakabuCount();
    // No more bundles than the field holds.
    const size_t bundles = std::min<size_t>(in.mInatabaCount, kMaxBundles);
    Inatabas.clear();
    // Only the number of bundles is saved, so each one is created with its defaults and settled at
    // once.
    for (size_t i = 0; i < bundles; ++i) Inatabas.emplace_back().settle();
    // Each rack is capped on its own, so an oversized count in one leaves the others as saved.
    for (uint8_t i = 0; i < kHasaCount; ++i) HasaInataba[i] = std::min(in.HasaInataba[i], kBundlesPerRack);
}

// --- the paddy ---

void cSpecTanbo::capture(cBackupSpecTanbo& block) const {
    block.mIneLevel = mIneLevel;
    block.mNeedNutorient = mNeedNutorient;
    block.mHarvestCount = mHarvestCount;
    block.mTanboCountBase = mTanboCountBase;
    block.mNaeSourceCount = mNaeSourceCount;
    block.mSuishaBeginTime = mSuishaBeginTime;
    std::copy(std::begin(SoilworkXp), std::end(SoilworkXp), block.SoilworkXp);
    {
        // The steps are walked under mMutex so that a thread holding it to change the list cannot
        // do so midway. The block is released before the soil is captured.
        std::lock_guard lock(mMutex);
        block.Soilworks.clear();
        block.Soilworks.reserve(Soilworks.size());
        // Each step fills its own record, which is added first and passed by reference. The order
        // of the steps is thereby the order of the records.
        for (const auto& step : Soilworks) step->writeBackup(block.Soilworks.emplace_back());
    }
    mpSoil->capture(block);
    // The flags and onsets live in the crop but have their own array in the block, so they are
    // saved here and not by the soil's capture.
    const cSpecTanboIneGrow& crop = mpSoil->getIneGrow();
    for (uint8_t k = 0; k < kStateCount; ++k) {
        block.IneStates[k].mFlag = crop.States[k].mFlag;
        block.IneStates[k].mOnset = crop.States[k].mOnset;
    }
    // Filled by position: volume, temperature, inlet stopper, outlet stopper must match the member
    // order of the block's Water.
    block.Water = {mpWater->mVolume, mpWater->mTemperature, mpWater->mbStopperIn, mpWater->mbStopperOut};

    const cSpecTanboManure& manure = *mpManure;
    cBackupSpecTanbo::MANURE_T& saved = block.Manure;
    saved.AgingBegin = toRecord(manure.AgingBegin);
    saved.ManuringBegin = toRecord(manure.ManuringBegin);
    saved.mbNoticeComplete = manure.mbNoticeComplete;
    saved.mSupplyCapacity = manure.mSupplyCapacity;
    saved.mSuppleKohaku = static_cast<uint32_t>(manure.mSuppleKohaku);
    saved.SuppleItems.clear();
    const sSpec* spec = sSpec::get();
    // Without a database no slot can be resolved, and the block is then saved with an empty
    // supplement list.
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    // Slots with code 0 or without a database entry are skipped, so the list is compact and slot
    // numbers are lost: items in slots 0 and 2 become records 0 and 1.
    for (const cSpecTanboManure::SUPPLE_SLOT_T& slot : manure.SuppleItems) {
        const iDatabase* entry =
            db && slot.mCode != 0 ? db->getDatabase(slot.mCategory, slot.mCode, true) : nullptr;
        if (entry) saved.SuppleItems.push_back({entry, slot.mCount, slot.StoreDays});
    }
    saved.SuppleParameter = manure.SuppleParameter;
    saved.ManuringParameter = manure.ManuringParameter;

    block.StatusIne.mProgress = StatusIne->mProgress;
    std::copy(std::begin(StatusIne->Potential), std::end(StatusIne->Potential), block.StatusIne.Potential);

    const cSpecTanboResult& from = *Result;
    cBackupSpecTanbo::RESULT_T& to = block.Result;
    to.mFlag = from.mFlag;
    to.mTaokoshi_PlowRate = from.mTaokoshi_PlowRate;
    to.mTaokoshi_StoneErase = from.mTaokoshi_StoneErase;
    to.mSenbetsu_Tool = from.mSenbetsu_Tool;
    to.mSenbetsu_WeightRate = from.mSenbetsu_WeightRate;
    to.mIkubyo_Tool = from.mIkubyo_Tool;
    to.mIkubyo_TotalTemperature = from.mIkubyo_TotalTemperature;
    to.mIkubyo_StandardTemperature = from.mIkubyo_StandardTemperature;
    to.mYoha_Day = from.mYoha_Day;
    to.mYoha_Interval = from.mYoha_Interval;
    std::copy(std::begin(from.IkuseiInfoes), std::end(from.IkuseiInfoes), to.IkuseiInfoes);
    // NaN marks a difference that was never measured. The block holds a sentinel number in its
    // place, which apply turns back into NaN.
    to.mSeijyuku_TemperatureDiff = std::isnan(from.mSeijyuku_TemperatureDiff)
                                       ? cBackupSpecTanbo::kNotMeasured
                                       : from.mSeijyuku_TemperatureDiff;
    to.mSyukaku_Day = from.mSyukaku_Day;
    to.mHasahoshi_DryRate = from.mHasahoshi_DryRate;
    to.mDakkoku_Tool = from.mDakkoku_Tool;
    to.mDakkoku_Time = from.mDakkoku_Time;
    to.mMomisuri_Time = from.mMomisuri_Time;
    to.mMomisuri_SeimaiBuai = from.mMomisuri_SeimaiBuai;
    std::copy(std::begin(from.SkipPenalty), std::end(from.SkipPenalty), to.SkipPenalty);
}

void cSpecTanbo::apply(const cBackupSpecTanbo& block) {
    setDeadlines();
    // The level and the needed nutrient are taken as saved. applyHarvest derives them with
    // calcIneLevel, but nothing here recomputes them from the restored StatusIne.
    mIneLevel = block.mIneLevel;
    mNeedNutorient = block.mNeedNutorient;
    mHarvestCount = block.mHarvestCount;
    mTanboCountBase = block.mTanboCountBase;
    mNaeSourceCount = block.mNaeSourceCount;
    // Copied directly and not through addSoilworkXp, which would apply the enchantment bonus and
    // the easy rate a second time and could teach skills.
    std::copy(std::begin(block.SoilworkXp), std::end(block.SoilworkXp), SoilworkXp);

    // addSoilwork is called below for each record, so the present steps have to go first or they
    // would remain beside the loaded ones.
    clearSoilworks();
    for (const SOILWORK_RECORD_T& record : block.Soilworks) {
        // The type is checked before addSoilwork sees it. An unknown one is logged and skipped,
        // and the remaining records are still read.
        if (record.mSoilwork >= iSoilwork::TYPE_COUNT) {
            VX_WARNING("cSpecTanbo::apply: Unknown Soilwork %d", record.mSoilwork);
            continue;
        }
        if (iSoilwork* step = addSoilwork(record.mSoilwork)) step->readBackup(record);
    }

    {
        // The field renderer reads the hills and their counters under the paddy's lock.
        std::lock_guard lock(mMutex);
        mpSoil->apply(block);
    }
    cSpecTanboIneGrow& crop = mpSoil->getIneGrow();
    for (uint8_t k = 0; k < kStateCount; ++k) {
        crop.States[k].mFlag = block.IneStates[k].mFlag;
        crop.States[k].mOnset = block.IneStates[k].mOnset;
    }
    mpWater->mVolume = block.Water.mVolume;
    mpWater->mTemperature = block.Water.mTemperature;
    mpWater->mbStopperIn = block.Water.mbStopperIn;
    mpWater->mbStopperOut = block.Water.mbStopperOut;

    cSpecTanboManure& manure = *mpManure;
    const cBackupSpecTanbo::MANURE_T& saved = block.Manure;
    manure.AgingBegin = fromRecord(saved.AgingBegin);
    manure.ManuringBegin = fromRecord(saved.ManuringBegin);
    manure.mbNoticeComplete = saved.mbNoticeComplete;
    // The trial fills the first mSupplyCapacity of the eight slots.
    manure.mSupplyCapacity = std::min(saved.mSupplyCapacity, cSpecTanboManure::kMaxSupplyCapacity);
    // Reverses the unsigned cast in capture, so a negative amount survives the round trip: -1 is
    // held as 4294967295 in between.
    manure.mSuppleKohaku = static_cast<int32_t>(saved.mSuppleKohaku);
    cSpecTanboManure::restoreSupple(manure.SuppleItems, saved.SuppleItems);
    manure.SuppleParameter = saved.SuppleParameter;
    manure.ManuringParameter = saved.ManuringParameter;
    // Set on each load, after the slots and both parameter sets are in place, even if the block
    // held the same values.
    manure.mbChanged = true;

    // StatusIne is the base that applyHarvest measures the next crop against. With a saved
    // potential of 1000, a grown 1450 gives a gain of 450, just enough for an achievement.
    StatusIne->mProgress = block.StatusIne.mProgress;
    std::copy(std::begin(block.StatusIne.Potential), std::end(block.StatusIne.Potential),
              StatusIne->Potential);

    const cBackupSpecTanbo::RESULT_T& from = block.Result;
    cSpecTanboResult& to = *Result;
    to.mFlag = from.mFlag;
    to.mTaokoshi_PlowRate = from.mTaokoshi_PlowRate;
    to.mTaokoshi_StoneErase = from.mTaokoshi_StoneErase;
    to.mSenbetsu_Tool = from.mSenbetsu_Tool;
    to.mSenbetsu_WeightRate = from.mSenbetsu_WeightRate;
    to.mIkubyo_Tool = from.mIkubyo_Tool;
    to.mIkubyo_TotalTemperature = from.mIkubyo_TotalTemperature;
    to.mIkubyo_StandardTemperature = from.mIkubyo_StandardTemperature;
    to.mYoha_Day = from.mYoha_Day;
    to.mYoha_Interval = from.mYoha_Interval;
    std::copy(std::begin(from.IkuseiInfoes), std::end(from.IkuseiInfoes), to.IkuseiInfoes);
    // Compared against a threshold and not for equality, so kNotMeasured must be no smaller than
    // kNotMeasuredRead or the unmeasured state would load as a real difference.
    to.mSeijyuku_TemperatureDiff = from.mSeijyuku_TemperatureDiff >= cBackupSpecTanbo::kNotMeasuredRead
                                       ? std::numeric_limits<float>::quiet_NaN()
                                       : from.mSeijyuku_TemperatureDiff;
    to.mSyukaku_Day = from.mSyukaku_Day;
    to.mHasahoshi_DryRate = from.mHasahoshi_DryRate;
    to.mDakkoku_Tool = from.mDakkoku_Tool;
    to.mDakkoku_Time = from.mDakkoku_Time;
    to.mMomisuri_Time = from.mMomisuri_Time;
    to.mMomisuri_SeimaiBuai = from.mMomisuri_SeimaiBuai;
    // calcHarvestRice scales the grain by these entries: with a penalty value of 0.5, an entry of
    // 1 halves the rice and an entry of 0 leaves it whole.
    std::copy(std::begin(from.SkipPenalty), std::end(from.SkipPenalty), to.SkipPenalty);

    {
        std::lock_guard lock(mMutex);
        // The soil's apply already refreshed the counters, but before the crop's States and the
        // Result were restored. The lock from that step has been released, so it is taken again.
        mpSoil->refreshInakabuCount();
    }
    // Assigned last, so the saved time stands whatever the calls above did to it.
    mSuishaBeginTime = block.mSuishaBeginTime;
}
