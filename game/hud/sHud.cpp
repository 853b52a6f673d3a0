#include "hud/sHud.h"

#include <cmath>
#include <cstdint>

#include "file/cResourceCsv.h"
#include "sConfig.h"
#include "system/StringUtil.h"
#include "system/Task.h"

namespace {

constexpr const char* kGameTextPath = "Text/Game.csvtxt";

// The whole number of (value + 0.5) cut towards zero, saturated at the int's range; a value
// that is no number gives 0.
int64_t roundedWhole(float value) {
    const double half = static_cast<double>(value) + 0.5;
    if (std::isnan(half)) return 0;
    if (half <= -9.2e18) return INT64_MIN;
    if (half >= 9.2e18) return INT64_MAX;
    return static_cast<int64_t>(half);
}

}  // namespace

std::string sHud::makeValueText(float celsius, int32_t integer) {
    const sConfig* config = sConfig::get();
    const bool fahrenheit = config && (config->mFlags & sConfig::FLAG_TEMPERATURE_F);
    const float value = fahrenheit ? celsius * 1.8f + 32.0f : celsius;
    std::string text = Vx::cResourceCsv::getResourceText(
        kGameTextPath, fahrenheit ? "TemperatureFormat_F" : "TemperatureFormat_C");
    const std::string number =
        integer ? std::to_string(roundedWhole(value)) : Vx::formatString("%0.1f", static_cast<double>(value));
    Vx::replaceFirst(text, "~Value~", number);
    return text;
}

void sHud::setup() {
    ++mSetupCount;
}

void sHud::addTask(Vx::Task* task) {
    if (task) mTasks.push_back(task);
}

void sHud::addGroup(std::unique_ptr<iHudGroup> group) {
    if (group) mGroups.push_back(std::move(group));
}

void sHud::dropEndedTasks() {
    std::erase_if(mTasks, [](const Vx::Task* task) { return task->getState() >= Vx::Task::STATE_DYING; });
}

void sHud::dropFinishedGroups() {
    std::erase_if(mGroups, [](const std::unique_ptr<iHudGroup>& group) { return group->isFinished(); });
}

void sHud::sortPriorities() {
    if (mPrioritySorter) mPrioritySorter();
}
