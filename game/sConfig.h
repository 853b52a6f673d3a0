#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "system/sConfig.h"

namespace Vx {
class iPadObject;
}

// The game's configuration: the engine's settings with the game's own keys before them in
// "YohaConfig.json" (format version, option flags, frame-rate limit, save slot and display
// options). It is the program's one configuration object, reached through the engine
// configuration's global pointer.
class sConfig : public Vx::sConfig {
public:
    static constexpr uint32_t kVersion = 0x10004;
    static constexpr const char* kUniqueId = "210918";

    // The frame-rate choices of the option menu, ascending: 30, then 60, 120, 180... below the
    // monitor's refresh rate, then the monitor's own rate (a rate of 0 counts as 60 Hz).
    static std::vector<uint16_t> makeFpsChoices(int32_t refreshRate);

    enum Flag : uint32_t {
        FLAG_RIZAVODI_FREEWAY = 1u << 0,
        FLAG_TEMPERATURE_F = 1u << 1,
        FLAG_AUTO_SAVE_LATEST = 1u << 2,
        FLAG_DEBUG_GAUGE_DISABLE = 1u << 3,
        FLAG_DEBUG_EVENT_DISABLE = 1u << 4,
        FLAG_DEBUG_EVENT_FLAG_FIX = 1u << 5,
        FLAG_DEBUG_DAILY_EVENT_NO_CHECK = 1u << 6,
        FLAG_DEBUG_WEATHER_FIX = 1u << 7,
        FLAG_DEBUG_AUTO_LEVEL = 1u << 8,
        FLAG_DEBUG_SOILWORK_AUTO = 1u << 9,
        FLAG_DEBUG_SOILWORK_NUTORIENT_FIX = 1u << 10,
        FLAG_BG_EDITOR_DEPTH0 = 1u << 11,
        FLAG_DEBUG_DINNER_INFO = 1u << 12,
        FLAG_DEBUG_DINNER_NOT_EMPTY = 1u << 13,
        FLAG_DEBUG_DINNER_IGNORE_ELAPSE = 1u << 14,
    };
    static constexpr uint32_t kFlagCount = 16;
    // The debug bits are taken from the live state at every write; only these survive a read.
    static constexpr uint32_t kDebugFlags = 0xF7F8;

    // The format dates between which a record's model is taken from its product id when
    // its preset was stored as "-".
    static constexpr uint32_t kPresetFromIdFirst = 201112;
    static constexpr uint32_t kPresetFromIdLast = 210917;

    sConfig();
    ~sConfig() override;

    // The game configuration, or null when none (or only the engine's) exists.
    static sConfig* get();

    // The game's keys, then the engine's. A file of another format version gives the two
    // version fields only.
    void read(const picojson::object& settings) override;
    void write(std::string& text) override;

    // Hooks the game's input rules into the pad manager (keyboard map, virtual-button remap,
    // device-change callback) and gives every pad it holds an assignment record.
    void installPadHooks();
    // Every pad of the pad manager gets its record: a known name takes the pad's product id,
    // a new one gets a record of its own.
    void syncPadDevices();
    // The default assignment of the record's model in the configured language; the keyboard
    // always has its fixed one. Every HUD is refreshed.
    static void initButtonTables(PAD_CONFIG_T& record);
    // The active pad's record, or null.
    PAD_CONFIG_T* getActivePadConfig();
    // The mask of the active record's button for an action; 0 without a record.
    uint32_t getActionButtonMask(uint8_t action);
    // The pad manager's remap: the assigned button of the virtual Ok, Cancel, Prev, Next and
    // Pause bits (27-31) on the active pad; 0 otherwise.
    uint32_t remapVirtualButton(uint32_t bit);
    bool isDecidePressed();
    // What skips a wait for a button: the decide bit or the active record's skip button, which
    // is the record's AttackW, so the same test as isDecidePressed.
    bool isSkipPressed() { return isDecidePressed(); }
    // Ok and Cancel held together, or the game running at four times its speed.
    bool isFastForward();
    // The keyboard pad read through the game's keyboard-and-mouse map; false (the pad's own map
    // is used) for another pad or while the window is inactive.
    bool readKeyboard(Vx::iPadObject& pad);

    static const char* const* getFlagNames();

    uint32_t uVersion = 0;
    uint32_t uUniqueId = 0;
    uint32_t mFlags = 0;
    int16_t mFpsLimit = 60;
    std::vector<PAD_CONFIG_T> mPads;
    uint8_t mLastSaveSlot = 255;
    uint8_t mAccessoryDisp = 2;
    uint8_t mTanboQuality = 0;
    // The last stage name: the root process starts from it and the writer copies the root's
    // back. Not a key of the file.
    std::string mStageName;
    uint16_t mEventValue = 0xFFFF;

private:
    void readPads(const picojson::value& pads);
    void readPad(PAD_CONFIG_T& record, const picojson::object& element);
    void writePads(std::string& text) const;
    // The debug bits from the root process, the game state, the calendar, the paddy and the
    // meals.
    void refreshDebugFlags();

    bool mbPadHooksInstalled = false;
};
