#include "farming/cSpecTanbo.h"

#include <algorithm>
#include <cmath>

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

std::vector<cSpecTanbo::LEVEL_T> cSpecTanbo::sLevelTable;

cSpecTanbo::cSpecTanbo()
    : StatusIne(std::make_unique<cSpecTanboIne>()), mpSoil(std::make_unique<cSpecTanboSoil>()) {}

void cSpecTanbo::setupLevelTable() {
    static constexpr const char* kPath = "Param/Game/XpTable.json";
    uint32_t handle = Vx::cJsonUtil::kNoHandle;
    Vx::cResourceJson* json = nullptr;
    Vx::getJsonFile(kPath, &handle, &json);
    if (!json) {
        VX_WARNING("cSpecTanbo::setupLevelTable: Resource Not Found %s", kPath);
        return;
    }
    sLevelTable.clear();
    const picojson::value& root = json->getRoot();
    const picojson::value* list =
        root.is<picojson::object>() ? Vx::jsonFind(root.get<picojson::object>(), "LevelData") : nullptr;
    if (!list || !list->is<picojson::array>()) {
        VX_WARNING("cSpecTanbo::setupLevelTable: LevelData is not an array (%s)", kPath);
    } else {
        for (const picojson::value& element : list->get<picojson::array>()) {
            if (!element.is<picojson::object>()) {
                VX_WARNING("cSpecTanbo::setupLevelTable: LevelData holds a value that is not an object");
                continue;
            }
            const picojson::object& object = element.get<picojson::object>();
            LEVEL_T level;
            int32_t parameter = 0;
            Vx::jsonGetS32(parameter, object, "mParameter");
            level.mParameter = static_cast<uint16_t>(parameter);
            Vx::jsonGetFloat(level.mEnemyAttack, object, "mEnemyAttack");
            Vx::jsonGetFloat(level.mNutorient, object, "mNutorient");
            sLevelTable.push_back(level);
        }
    }
    if (sLevelTable.empty()) VX_WARNING("cSpecTanbo::setupLevelTable: No level rows in %s", kPath);
    if (handle != Vx::cJsonUtil::kNoHandle && Vx::sFile::get())
        Vx::sFile::get()->release(static_cast<int32_t>(handle));
}

void cSpecTanbo::setHarvestCount(uint16_t count) {
    mHarvestCount = count;
    if (count == 0) return;
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecEvent* event = spec->getEvent();
    if (!event->getFlagByName("FreePlay")) event->setFlagByName("201_InasakuComplete", true);
}

uint16_t cSpecTanbo::getTanboCount(uint16_t travelPoints) const {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    uint32_t n = travelPoints;
    if (n == kCountNow) n = event ? event->countTravelProgress().mReached : 0u;
    const uint32_t extra = n > 20 ? (n - 20) / 10 * 5 : 0u;
    uint32_t cap = UINT32_MAX;
    if (!event || !event->getFlagByName("FreePlay")) {
        if (!event || !event->getFlagByName("203_Yohauta_End")) {
            cap = 0;
        } else if (!event->getFlagByName("305_Kappa_TanboHelp")) {
            cap = 15;
        }
    }
    return static_cast<uint16_t>(std::min<uint32_t>(50u, mTanboCountBase + std::min(cap, extra)));
}

uint8_t cSpecTanbo::getStateFlags() const {
    uint8_t flags = 0;
    const sSpec* spec = sSpec::get();
    const bool freePlay = spec && spec->getEvent()->getFlagByName("FreePlay");
    if (!freePlay) {
        if (mHarvestCount == 0) flags |= 0x07;
        if (mHarvestCount == 1) flags |= 0x04;
    }
    return flags;
}

float cSpecTanbo::interpolateLevel(uint32_t levelTenths, float (*column)(const LEVEL_T&)) {
    if (sLevelTable.empty()) return 0.0f;
    const size_t last = sLevelTable.size() - 1;
    const uint32_t whole = levelTenths / 10;
    const float fraction = static_cast<float>(levelTenths % 10) * 0.1f;
    // The row below is whole - 1 (row 0 for level 0), the row above whole; both stay within
    // the table.
    const size_t lower = whole == 0 ? 0 : std::min<size_t>(whole - 1, last);
    const size_t upper = std::min<size_t>(whole, last);
    const float low = column(sLevelTable[lower]);
    return low + (column(sLevelTable[upper]) - low) * fraction;
}

float cSpecTanbo::getLevelNutorient(uint32_t levelTenths) {
    return interpolateLevel(levelTenths, [](const LEVEL_T& row) { return row.mNutorient; });
}

float cSpecTanbo::getLevelParameter(uint16_t levelTenths) {
    return interpolateLevel(levelTenths,
                            [](const LEVEL_T& row) { return static_cast<float>(row.mParameter) * 0.1f; });
}

float cSpecTanbo::calcIneLevel(const cSpecTanboIne& crop, float* outNutorient) {
    if (outNutorient) *outNutorient = 0.0f;
    if (sLevelTable.empty()) return 0.0f;
    float mean = crop.getMeanQuality();
    // Converting a negative or NaN mean to an unsigned number is undefined: such a crop
    // (from a damaged save) has no quality.
    if (!(mean >= 0.0f)) mean = 0.0f;
    const uint32_t whole = mean < 4294967040.0f ? static_cast<uint32_t>(mean) : UINT32_MAX;
    const size_t count = sLevelTable.size();
    size_t i = 0;
    while (i < count && !(whole < sLevelTable[i].mParameter)) ++i;
    if (i == 0) {
        if (outNutorient) *outNutorient = sLevelTable[0].mNutorient;
        return 0.0f;
    }
    if (i == count) {
        if (outNutorient) *outNutorient = sLevelTable[count - 1].mNutorient;
        return static_cast<float>(count - 1);
    }
    const LEVEL_T& lower = sLevelTable[i - 1];
    const LEVEL_T& upper = sLevelTable[i];
    float fraction = 0.0f;
    if (upper.mParameter != lower.mParameter) {
        fraction = (mean - static_cast<float>(lower.mParameter)) /
                   static_cast<float>(upper.mParameter - lower.mParameter);
        fraction = std::clamp(fraction, 0.0f, 1.0f);
    }
    if (outNutorient) *outNutorient = lower.mNutorient + (upper.mNutorient - lower.mNutorient) * fraction;
    return static_cast<float>(i - 1) + fraction;
}

uint8_t cSpecTanbo::getIneLevelNumber(const cSpecTanboIne& crop) {
    const float hundreds = crop.getMeanQuality() * 0.01f;
    if (!(hundreds >= 0.0f)) return 1;
    return static_cast<uint8_t>(std::min(98.0f, std::floor(hundreds)) + 1.0f);
}
