/*
 * Keeps the set of seen demo keys in a save block, copying it whole from and to the system object
 * under its lock. JSON holds the keys as plain numbers, so reading has to turn doubles back into
 * 32-bit keys.
 */
#include "state/cBackup_System.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/sSystem.h"
#include "system/JsonWriter.h"

namespace {

// The low 32 bits of the number truncated to an integer, for any finite number.
uint32_t keyFromNumber(double number) {
    // Casting a double outside the range of uint32_t is undefined, so the number is reduced first:
    // 4294967297 gives 1, and -1 becomes 4294967295.
    double low = std::fmod(std::trunc(number), 4294967296.0);
    if (low < 0.0) low += 4294967296.0;
    return static_cast<uint32_t>(low);
}

}  // namespace

void cBackup_System::capture() {
    if (const sSystem* system = sSystem::get()) {
        // The common resources' set-up applies the block on the finalize thread.
        Vx::cScopedLock lock(*system);
        mDemos = system->getSeenDemos();
    }
}

void cBackup_System::apply() {
    if (sSystem* system = sSystem::get()) {
        Vx::cScopedLock lock(*system);
        // Replaces the set instead of merging, so a demo missing from the block counts as unseen
        // afterwards.
        system->getSeenDemos() = mDemos;
    }
}

void cBackup_System::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    // The set has no fixed order, so a sorted copy keeps the output the same for the same keys.
    std::vector<uint32_t> keys(mDemos.begin(), mDemos.end());
    std::sort(keys.begin(), keys.end());
    Vx::cJsonWriteScopeSqBrace demo(text, "Demo", indent + 1, true);
    for (size_t i = 0; i < keys.size(); ++i) {
        text.append(indent + 2, '\t');
        text += std::to_string(keys[i]);
        if (i + 1 < keys.size()) text += ',';
        text += '\n';
    }
}

void cBackup_System::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName, {"Demo"});
    if (!object) return;
    const auto it = object->find("Demo");
    if (it == object->end()) {
        mDemos.clear();
        return;
    }
    if (!it->second.is<picojson::array>()) {
        VX_ERROR("cBackup_System::readJson: Json type error : Demo is not an array");
        return;
    }
    mDemos.clear();
    const picojson::array& array = it->second.get<picojson::array>();
    for (size_t i = 0; i < array.size(); ++i) {
        if (!array[i].is<double>() || !std::isfinite(array[i].get<double>())) {
            VX_ERROR("cBackup_System::readJson: Json type error : Demo[%zu] is not a number", i);
            continue;
        }
        // Numbers that reduce to the same key collapse into one entry.
        mDemos.insert(keyFromNumber(array[i].get<double>()));
    }
}
