/*
 * Sums what the dishes of a meal give into one buff, stores and restores it as JSON, and lets
 * doping dishes raise crop potentials. Data comes in through addBuffData, merge or readJson, and
 * applyDoping then turns the collected sources into raises. It takes their size from
 * gDopingValues, a table shared by the whole program that holds zeros until a loader has filled
 * it, so loading has to come first. The script functions at the end work on the buff kept in the
 * food state.
 */
#include "village/cFoodBuff.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "farming/cSpecTanbo.h"
#include "file/cJsonUtil.h"
#include "file/cResourceJson.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "state/ShortList.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "village/cSpecFood.h"
#include "village/cSpecFoodBuffData.h"

// An index means the same parameter here, in kDopingRanges, in gDopingValues and in the Potential
// arrays that applyDoping writes, so these orders must change together. It is not the order of
// mValueAdds: Luck is 4 and Magic 5 here, the other way round there. The names also serve as JSON
// keys of the table and as endings of item codes.
const char* const cFoodBuff::kDopingNames[kDopingCount] = {"Hp", "Strength", "Vital", "Eat", "Luck", "Magic"};
const float cFoodBuff::kDopingRanges[kDopingCount][2] = {{87.0f, 999.0f}, {1.0f, 999.0f}, {1.0f, 999.0f},
                                                         {99.0f, 200.0f}, {1.0f, 999.0f}, {1.0f, 999.0f}};

namespace {

constexpr const char* kOtherPath = "Param/Game/Other.json";
std::array<float, cFoodBuff::kDopingCount> gDopingValues = {};

// Adds in 32 bits before clamping, because two int16_t can sum to more than one holds: 32000 +
// 1000 gives 32767, not a wrapped negative. The lower limit is -32767.
int16_t clampedSum(int16_t a, int16_t b) {
    return static_cast<int16_t>(
        std::clamp<int32_t>(int32_t{a} + b, -cFoodBuff::kValueLimit, cFoodBuff::kValueLimit));
}

// Stable, so entries with equal order keys stay in the order they were added. The comparison
// dereferences both pointers, so the list must hold no null; addBuffData checks its entry before
// appending it.
void sortSources(std::vector<const iDatabase*>& sources) {
    std::stable_sort(sources.begin(), sources.end(), [](const iDatabase* a, const iDatabase* b) {
        return a->getOrderKey() < b->getOrderKey();
    });
}

cSpecDb* specDb() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

const iDatabase* findEnchantEntry(const std::string& code) {
    const cSpecDb* db = specDb();
    return db ? db->getDatabase(5, Vx::hashString(code), true) : nullptr;
}

}  // namespace

void cFoodBuff::addBuffData(const cSpecFoodBuffData& data) {
    if (data.mpEntry) {
        mSources.push_back(data.mpEntry);
        sortSources(mSources);
    }
    // A mark of 0 makes the value an addition, any other mark a percentage. Clamping happens at
    // each step, so order matters at the limit: 32767 + 10 - 10 ends at 32757.
    for (uint8_t i = 0; i < kValueCount; ++i) {
        int16_t& sum = data.mMarks[i] == 0 ? mValueAdds[i] : mValueMuls[i];
        sum = clampedSum(sum, data.mValues[i]);
    }
    mEnchants.insert(mEnchants.end(), data.mEnchants.begin(), data.mEnchants.end());
}

void cFoodBuff::merge(const cFoodBuff& other) {
    mSources.insert(mSources.end(), other.mSources.begin(), other.mSources.end());
    sortSources(mSources);
    for (uint8_t i = 0; i < kValueCount; ++i) {
        mValueAdds[i] = clampedSum(mValueAdds[i], other.mValueAdds[i]);
        mValueMuls[i] = clampedSum(mValueMuls[i], other.mValueMuls[i]);
    }
    mEnchants.insert(mEnchants.end(), other.mEnchants.begin(), other.mEnchants.end());
}

void cFoodBuff::clear() {
    mSources.clear();
    mValueAdds = {};
    mValueMuls = {};
    mEnchants.clear();
}

// Maps the stored value to the parameter's range, moves it there and maps it back. For Eat (99 to
// 200), half of kMaxQuality stands for 149.5; a raise of 10 gives 159.5, which is 60.5 / 101 or
// about 0.599 of kMaxQuality. The early return keeps an empty range from dividing by zero.
double cFoodBuff::dopePotential(double stored, float lo, float hi, double raise) {
    if (hi == lo) return 0.0;
    const double range = static_cast<double>(hi) - lo;
    const double x = std::clamp(stored / cSpecTanboIne::kMaxQuality, 0.0, 1.0);
    const double moved = std::clamp((x * range + lo + raise - lo) / range, 0.0, 1.0);
    return std::min(moved * cSpecTanboIne::kMaxQuality, cSpecTanboIne::kMaxQuality);
}

// Changes the farming state and not this buff, hence const. Each call raises the potentials again,
// so a meal's buff should be applied once.
void cFoodBuff::applyDoping() const {
    static constexpr std::string_view kMark = "Doping_";
    uint32_t counts[kDopingCount] = {};
    bool any = false;
    for (const iDatabase* source : mSources) {
        if (!source || source->getCategory() != 2) continue;
        const size_t at = source->mCodeText.find(kMark);
        if (at == std::string::npos) continue;
        const std::string_view name = std::string_view(source->mCodeText).substr(at + kMark.size());
        for (uint8_t i = 0; i < kDopingCount; ++i) {
            // The whole rest of the code must equal the name, so further text after it prevents
            // the match. Dishes with the same doping add up: two of them with a table value of 5
            // raise the parameter by 10.
            if (name == kDopingNames[i]) {
                ++counts[i];
                any = true;
            }
        }
    }
    if (!any) return;
    const sSpec* spec = sSpec::get();
    cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo || !tanbo->StatusIne) return;
    cSpecTanboSoil* soil = tanbo->getSoil();
    for (uint8_t i = 0; i < kDopingCount; ++i) {
        if (counts[i] == 0) continue;
        const double raise = static_cast<double>(counts[i]) * gDopingValues[i];
        const float lo = kDopingRanges[i][0];
        const float hi = kDopingRanges[i][1];
        double& base = tanbo->StatusIne->Potential[i];
        base = dopePotential(base, lo, hi, raise);
        // The growing crop is raised from its own stored value, so it can keep differing from the
        // base crop. Without soil only the base crop changes.
        if (soil) {
            double& growing = soil->getIneGrow().Potential[i];
            growing = dopePotential(growing, lo, hi, raise);
        }
    }
    tanbo->StatusIne->applyToCharacter();
}

void cFoodBuff::writeJson(std::string& text, uint8_t indent) const {
    {
        Vx::cJsonWriteScopeSqBrace list(text, "Sources", indent);
        for (size_t i = 0; i < mSources.size(); ++i) {
            text.append(static_cast<size_t>(indent) + 1, '\t');
            text += '"';
            // A null source is written as an empty string, which readJson drops because it is too
            // short for a code.
            text += Vx::jsonEscape(mSources[i] ? mSources[i]->getItemCode() : std::string());
            text += i + 1 < mSources.size() ? "\",\n" : "\"\n";
        }
    }
    {
        Vx::cJsonWriteScopeSqBrace list(text, "Enchants", indent);
        for (size_t i = 0; i < mEnchants.size(); ++i) {
            Vx::cJsonWriteScopeBrace element(text, indent + 1, i + 1 == mEnchants.size());
            mEnchants[i].writeJson(text, indent + 2);
        }
    }
    Vx::jsonWriteString(text, "ValueAdds", formatShortList(mValueAdds.data(), kValueCount), indent, ",");
    Vx::jsonWriteString(text, "ValueMuls", formatShortList(mValueMuls.data(), kValueCount), indent, "");
}

void cFoodBuff::readJson(const picojson::object& object) {
    for (const char* key : {"ValueAdds", "ValueMuls"}) {
        const picojson::value* value = Vx::jsonFind(object, key);
        if (!value) continue;
        if (!value->is<std::string>()) {
            VX_ERROR("cFoodBuff::readJson: Json type error : %s is not a string", key);
            continue;
        }
        // The character at index 5 tells the two keys apart: 'A' in "ValueAdds", 'M' in
        // "ValueMuls".
        auto& values = key[5] == 'A' ? mValueAdds : mValueMuls;
        parseShortList(value->get<std::string>(), kValueCount, values.data());
    }

    if (const picojson::array* list = Vx::jsonShape::getArray(object, "Sources", "cFoodBuff::readJson", {})) {
        // A list that is present replaces the old sources, even when it is empty. Entries keep the
        // list's order; no sorting is done here.
        mSources.clear();
        const cSpecDb* db = specDb();
        for (const picojson::value& element : *list) {
            if (!element.is<std::string>()) {
                VX_ERROR("cFoodBuff::readJson: Json type error : a source is not a string");
                continue;
            }
            const std::string& code = element.get<std::string>();
            // The first character gives the category and the item's own code starts at the third,
            // so anything shorter than three characters gets 255 and is rejected below.
            const uint8_t category = code.size() > 2 ? iDatabase::categoryOfLetter(code[0]) : 255;
            if (category >= cSpecDb::kCategoryCount) {
                VX_WARNING("cFoodBuff::readJson: Unknown source (%s)", code.c_str());
                continue;
            }
            // The lookup logs a code it does not know.
            if (const iDatabase* entry = db ? db->getDatabase(category, code.substr(2)) : nullptr)
                mSources.push_back(entry);
        }
    }

    if (const picojson::array* list =
            Vx::jsonShape::getArray(object, "Enchants", "cFoodBuff::readJson", {})) {
        mEnchants.clear();
        for (const picojson::value& element : *list) {
            if (!element.is<picojson::object>()) {
                VX_ERROR("cFoodBuff::readJson: Json type error : an enchant is not an object");
                continue;
            }
            ENCHANT_VALUE_T enchant;
            // Set before reading, so these values stand for whatever the record's readJson leaves
            // unwritten.
            enchant.mPower = 1;
            enchant.mSource = 255;
            enchant.readJson(element.get<picojson::object>());
            mEnchants.push_back(enchant);
        }
    }
}

void loadFoodBuffDopingValues() {
    // Cleared before the file is looked up, so a failed reload leaves zeros and not the earlier
    // values.
    gDopingValues = {};
    const Vx::cJsonUtil held(kOtherPath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("loadFoodBuffDopingValues: File not found %s", kOtherPath);
        return;
    }
    loadFoodBuffDopingValues(json->getRoot(), kOtherPath);
}

void loadFoodBuffDopingValues(const picojson::value& root, const char* path) {
    gDopingValues = {};
    const picojson::value* list = root.is<picojson::object>()
                                      ? Vx::jsonFind(root.get<picojson::object>(), "FoodBuff_DopingValue")
                                      : nullptr;
    if (!list || !list->is<picojson::array>()) {
        VX_ERROR("loadFoodBuffDopingValues: FoodBuff_DopingValue is not an array (%s)", path);
        return;
    }
    const picojson::array& objects = list->get<picojson::array>();
    // Checks the whole list before the first write, so one wrong element cannot leave the table
    // half filled.
    if (!std::all_of(objects.begin(), objects.end(),
                     [](const picojson::value& v) { return v.is<picojson::object>(); })) {
        VX_ERROR("loadFoodBuffDopingValues: FoodBuff_DopingValue holds a value that is not an object (%s)",
                 path);
        return;
    }
    for (const picojson::value& element : objects) {
        const picojson::object& object = element.get<picojson::object>();
        // Each object writes all six values, so a later one also resets what it does not mention:
        // {Hp: 5} followed by {Eat: 2} ends with Hp 0 and Eat 2.
        for (uint8_t i = 0; i < cFoodBuff::kDopingCount; ++i) {
            const char* key = cFoodBuff::kDopingNames[i];
            const picojson::value* value = Vx::jsonFind(object, key);
            float number = 0.0f;
            if (value && (value->is<std::string>() || value->is<double>())) {
                // Text without a leading number reads as 0 with no message. Text such as "inf", or
                // a number too large for a float, gives a value that is not finite and is caught
                // below.
                number = std::strtof(value->to_str().c_str(), nullptr);
            } else if (value) {
                VX_ERROR("loadFoodBuffDopingValues: Json type error : %s is not a value (%s)", key, path);
            }
            if (!std::isfinite(number)) {
                VX_ERROR("loadFoodBuffDopingValues: %s is not a number (%s)", key, path);
                number = 0.0f;
            }
            gDopingValues[i] = number;
        }
    }
}

const std::array<float, cFoodBuff::kDopingCount>& getFoodBuffDopingValues() {
    return gDopingValues;
}

void specFoodBuff_addEnchant(const std::string& code, int32_t level) {
    const iDatabase* entry = findEnchantEntry(code);
    sSpec* spec = sSpec::get();
    if (!entry || !spec) {
        VX_WARNING("specFoodBuff_addEnchant: Enchant not found (%s)", code.c_str());
        return;
    }
    ENCHANT_VALUE_T record;
    record.mCode = entry->mCode;
    // A negative level is stored as power 0, which specFoodBuff_getEnchantLevel reads back as
    // level 0.
    record.mPower = level < 0 ? 0 : cSpecFoodBuffData::powerOfLevel(static_cast<uint32_t>(level));
    record.mSource = 255;
    {
        // The lock covers only the append and is released before the rebuild, which has to come
        // second to find the new record.
        cSpecLock lock;
        spec->getFood()->mBuff.mEnchants.push_back(record);
    }
    spec->getCharacter(0)->updatePassiveEnchants();
}

uint8_t specFoodBuff_getEnchantLevel(const std::string& code) {
    const iDatabase* entry = findEnchantEntry(code);
    const sSpec* spec = sSpec::get();
    if (!entry || !spec) return 255;
    for (const ENCHANT_VALUE_T& record : spec->getFood()->mBuff.mEnchants) {
        if (record.mCode != entry->mCode) continue;
        // bit_width - 1 is the log2 rounded down: 128 gives 7, and so does the capped 255, so
        // levels above 7 read back as 7. Since the first record decides, adding level 3 after
        // level 1 still reads 1.
        return record.mPower == 0 ? 0 : static_cast<uint8_t>(std::bit_width(record.mPower) - 1);
    }
    return 255;
}
