/*
 * Moves achievement progress between the achievement manager and two lists of texts, and moves
 * those lists to and from JSON. For a save, capture fills the lists under the manager's lock and
 * writeJson prints them; for a load, readJson fills them and apply hands them back under the same
 * lock. Nothing reaches the manager until apply runs, so the lists can be read before it exists.
 */
#include "state/cBackup_Achieve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "system/Hash.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sAchieve.h"

namespace {

void writeTexts(std::string& text, const char* name, const std::vector<std::string>& texts, uint8_t depth,
                bool last) {
    Vx::cJsonWriteScopeSqBrace scope(text, name, depth, last);
    for (size_t i = 0; i < texts.size(); ++i) {
        text.append(depth + 1, '\t');
        text += '"' + Vx::jsonEscape(texts[i]) + '"';
        if (i + 1 < texts.size()) text += ',';
        text += '\n';
    }
}

// A missing member empties the list, a member of the wrong type leaves it as it was, and an array
// replaces it. The clear for an array therefore comes only after the type check.
void readTexts(const picojson::object& object, const char* name, std::vector<std::string>& out) {
    const auto it = object.find(name);
    if (it == object.end()) {
        out.clear();
        return;
    }
    if (!it->second.is<picojson::array>()) {
        VX_ERROR("cBackup_Achieve::readJson: Json type error : %s is not an array", name);
        return;
    }
    out.clear();
    const picojson::array& array = it->second.get<picojson::array>();
    for (size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is<std::string>()) {
            VX_ERROR("cBackup_Achieve::readJson: Json type error : %s[%zu] is not a text", name, i);
            continue;
        }
        out.push_back(array[i].get<std::string>());
    }
}

// Restores one "name:value" text into its statistic; false when the value does not parse.
bool restoreStat(Vx::sAchieve& manager, Vx::iAchieveStat& stat, const std::string& value) {
    const char* begin = value.c_str();
    if (stat.valueType() == Vx::iAchieveStat::VALUE_FLOAT) {
        char* end = nullptr;
        const double real = std::strtod(begin, &end);
        // An end still at begin means no digits were read. The finite test also turns away "inf",
        // "nan" and numbers too large for a double, while text after a valid number is ignored, so
        // "1.5x" gives 1.5.
        if (end == begin || !std::isfinite(real)) return false;
        manager.setStat(stat, static_cast<float>(real));
    } else {
        const char* end = nullptr;
        const int32_t integer = Vx::parseIntBase0<int32_t>(begin, &end);
        if (end == begin) return false;
        manager.setStat(stat, integer);
    }
    return true;
}

}  // namespace

void cBackup_Achieve::capture() {
    const Vx::sAchieve* manager = Vx::sAchieve::get();
    if (!manager) return;
    Vx::cScopedLock lock(*manager);
    mUnlocked.clear();
    for (const auto& data : manager->getDatas()) {
        if (data->isUnlocked()) mUnlocked.push_back(data->mName);
    }
    // Sorting makes the saved text independent of the order in which the manager holds its
    // entries.
    std::sort(mUnlocked.begin(), mUnlocked.end());

    std::vector<std::pair<std::string, std::string>> stats;
    for (const auto& stat : manager->getStats()) stats.emplace_back(stat->mName, stat->toText());
    // Sorted by name before joining, because the colon would change the order: "A" comes before
    // "A1", but "A1:5" comes before "A:5".
    std::sort(stats.begin(), stats.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    mStats.clear();
    for (const auto& [name, value] : stats) mStats.push_back(name + ":" + value);
}

void cBackup_Achieve::apply() {
    Vx::sAchieve* manager = Vx::sAchieve::get();
    if (!manager) {
        VX_WARNING("cBackup_Achieve::apply: sAchieve not found");
        return;
    }
    Vx::cScopedLock lock(*manager);
    for (const std::string& name : mUnlocked) {
        if (Vx::iAchieveData* data = manager->findData(Vx::hashString(name))) data->unlock();
    }
    // Suspended only after the unlock loop, which needs the manager live. The loop below skips bad
    // entries with continue and never returns, so the suspension is lifted again.
    manager->setSuspended(true);
    for (const std::string& text : mStats) {
        // Splits at the first colon, "Kills:12" into "Kills" and "12", so a statistic's name must
        // not contain one.
        const size_t colon = text.find(':');
        if (colon == std::string::npos) continue;
        Vx::iAchieveStat* stat = manager->findStatInt(Vx::hashString(text.substr(0, colon)));
        if (!stat) continue;
        if (!restoreStat(*manager, *stat, text.substr(colon + 1))) {
            VX_WARNING("cBackup_Achieve::apply: Invalid value (%s)", text.c_str());
        }
    }
    manager->setSuspended(false);
}

void cBackup_Achieve::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    writeTexts(text, "Unlock", mUnlocked, indent + 1, false);
    writeTexts(text, "Stat", mStats, indent + 1, true);
}

void cBackup_Achieve::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName, {"Unlock", "Stat"});
    if (!object) return;
    readTexts(*object, "Unlock", mUnlocked);
    readTexts(*object, "Stat", mStats);
}
