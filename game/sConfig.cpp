#include "sConfig.h"

#include "platform/Locale.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cInitializerWindows.h"
#include "system/sTimer.h"

namespace {

constexpr const char* kFlagNames[sConfig::kFlagCount] = {
    "RizavodiFreeway",
    "TemperatureF",
    "AutoSaveLatest",
    "Debug_GaugeDisable",
    "Debug_EventDisable",
    "Debug_EventFlagFix",
    "Debug_DailyEvent_NoCheck",
    "Debug_WeatherFix",
    "Debug_AutoLevel",
    "Debug_SoilworkAuto",
    "Debug_Soilwork_NutorientFix",
    "Debug_BgEditor_Depth0",
    "Debug_DinnerInfo",
    "Debug_DinnerNotEmpty",
    "Debug_DinnerIgnoreElapse",
    "Debug_PvRecord",
};

}  // namespace

sConfig::sConfig() {
    mDxFeature = 2;
    mSoundVolMaster = 50;
    mSoundVolBgm = 40;
    mSoundVolSe = 40;
    const Vx::iInitializer* facts = Vx::iInitializer::get();
    if (facts && facts->mLocaleId == platform::kLocaleEnglishUS) mFlags = FLAG_TEMPERATURE_F;
}

sConfig* sConfig::get() {
    return dynamic_cast<sConfig*>(Vx::sConfig::get());
}

const char* const* sConfig::getFlagNames() {
    return kFlagNames;
}

void sConfig::read(const picojson::object& settings) {
    uVersion = 0;
    uUniqueId = 0;
    Vx::jsonGetU32(uVersion, settings, "uVersion");
    Vx::jsonGetU32(uUniqueId, settings, "uUniqueId");
    if (uVersion != kVersion) return;

    Vx::sConfig::read(settings);

    // The assignment records of "Pads" come with the pad assignment.
    std::string flags = Vx::flagsToString(mFlags, kFlagNames, kFlagCount);
    Vx::jsonGetString(flags, settings, "Flag");
    mFlags = Vx::flagsFromString(flags, kFlagNames, kFlagCount);
    Vx::jsonGetS16(mFpsLimit, settings, "mFpsLimit");
    int8_t value = 0;
    if (Vx::jsonGetS8(value, settings, "mLastSaveSlot")) mLastSaveSlot = static_cast<uint8_t>(value);
    if (Vx::jsonGetS8(value, settings, "mAccessoryDisp")) mAccessoryDisp = static_cast<uint8_t>(value);
    if (Vx::jsonGetS8(value, settings, "mTanboQuality")) mTanboQuality = static_cast<uint8_t>(value);
    mFlags &= ~kDebugFlags;
}

void sConfig::write(std::string& text) {
    if (const Vx::sTimer* timer = Vx::sTimer::get()) mFpsLimit = timer->mFpsLimit;
    // The debug bits are refreshed here from the root process, the game state, the calendar,
    // the paddy and the meals once those exist.

    Vx::jsonWriteHex(text, "uVersion", kVersion, 3, ",");
    Vx::jsonWriteString(text, "uUniqueId", kUniqueId, 3, ",");
    Vx::jsonWriteString(text, "Flag", Vx::flagsToString(mFlags, kFlagNames, kFlagCount), 3, ",");
    Vx::jsonWriteS16(text, "mFpsLimit", mFpsLimit, 3, ",");
    Vx::jsonWriteU8(text, "mLastSaveSlot", mLastSaveSlot, 3, ",");
    Vx::jsonWriteU8(text, "mAccessoryDisp", mAccessoryDisp, 3, ",");
    Vx::jsonWriteU8(text, "mTanboQuality", mTanboQuality, 3, ",");
    Vx::sConfig::write(text);
}

void sConfig::installPadHooks() {
    // The keyboard map, the button remap and the device-change callback join the pad
    // manager with the pad assignment; until then the pads keep their built-in maps.
}
