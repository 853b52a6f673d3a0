#pragma once
#include <cstdint>
#include <string>

#include "system/sConfig.h"

// The game's configuration: the engine's settings with the game's own keys before them in
// "YohaConfig.json" (format version, option flags, frame-rate limit, save slot and display
// options). It is the program's one configuration object, reached through the engine
// configuration's global pointer.
class sConfig : public Vx::sConfig {
public:
    static constexpr uint32_t kVersion = 0x10004;
    static constexpr const char* kUniqueId = "210918";

    enum Flag : uint32_t {
        FLAG_RIZAVODI_FREEWAY = 1u << 0,
        FLAG_TEMPERATURE_F = 1u << 1,
        FLAG_AUTO_SAVE_LATEST = 1u << 2,
        FLAG_BG_EDITOR_DEPTH0 = 1u << 11,
    };
    static constexpr uint32_t kFlagCount = 16;
    // The debug bits are taken from the live state at every write; only these survive a read.
    static constexpr uint32_t kDebugFlags = 0xF7F8;

    sConfig();
    ~sConfig() override = default;

    // The game configuration, or null when none (or only the engine's) exists.
    static sConfig* get();

    // The game's keys, then the engine's. A file of another format version gives the two
    // version fields only.
    void read(const picojson::object& settings) override;
    void write(std::string& text) override;

    // Hooks the game's input rules into the pad manager and gives every pad it holds an
    // assignment record.
    void installPadHooks();

    static const char* const* getFlagNames();

    uint32_t uVersion = 0;
    uint32_t uUniqueId = 0;
    uint32_t mFlags = 0;
    int16_t mFpsLimit = 60;
    uint8_t mLastSaveSlot = 255;
    uint8_t mAccessoryDisp = 2;
    uint8_t mTanboQuality = 0;
    uint16_t mEventValue = 0xFFFF;
};
