/*
 * Keeps the game's settings and each pad's button assignment, moves them between memory and the
 * JSON configuration file, and answers input questions from the active pad's record. Reading
 * stores the file's version fields first, because they decide whether the rest is taken and how
 * old pad records are read. Writing first copies the stage name, frame-rate limit and debug bits
 * back from the running managers. After installPadHooks the pad manager calls into this object for
 * the keyboard, the virtual buttons and device changes, so the two objects' lifetimes are tied
 * until the destructor takes the hooks out.
 */
#include "sConfig.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "device/debugPrint.h"
#include "farming/cSpecTanbo.h"
#include "flow/sRootProcess.h"
#include "input/iPadObject.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "platform/KeyState.h"
#include "platform/Locale.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cInitializerWindows.h"
#include "system/sLogger.h"
#include "system/sMain.h"
#include "system/sTimer.h"
#include "village/cSpecFood.h"
#include "widget/sHud.h"

namespace {

// Entry i names bit 1 << i in the order of the Flag enum, so "TemperatureF" is bit 1. These texts
// are stored in the file under "Flag": a renamed entry no longer matches older files, and a moved
// one names another bit. Entry 15 has no enum constant; its bit is cleared by every read that gets
// past the version test.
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

// Positions in the model's row of the pad manager's button table, by action.
constexpr uint8_t kDefaultPositions[PAD_CONFIG_T::kActionCount] = {0, 1, 3, 2, 4, 5, 10, 3, 2, 0, 1, 5, 4};

// "N" of a "Buttons" element: a decimal bit number 0 to 31, else -1.
int32_t parseBitNumber(const std::string& text) {
    // Two characters at most keep the value under 100, so it cannot overflow. "7" and "07" both
    // give 7; "32", "-1" and an empty text give -1. The caller shifts 1u by the result, which is
    // why 31 is the limit.
    if (text.empty() || text.size() > 2) return -1;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value < 32 ? value : -1;
}

bool keyHeld(uint32_t virtualKey) {
    return platform::getAsyncKeyState(platform::KeyKind::VirtualKey, virtualKey);
}

}  // namespace

// sMain::init creates the initializer before this object, so the locale is already known here and
// US English starts with the temperature flag set. Without an initializer no flag is set. A "Flag"
// text read later replaces this choice.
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

sConfig::~sConfig() {
    // The pad manager may outlive the configuration: its hooks must not call into it.
    if (!mbPadHooksInstalled) return;
    // The installed hooks hold this object's address. The remap returns to the pad manager's own
    // default instead of null. In sMain::shutdown the pad manager is deleted before the
    // configuration, so this matters for other orders of destruction.
    if (Vx::sPad* pads = Vx::sPad::get()) {
        pads->setKeyboardHook(nullptr);
        pads->setRemap(&Vx::sPad::defaultRemap);
        pads->setDeviceChangedCallback(nullptr);
    }
}

// 144 gives 30, 60, 120, 144; 60 gives 30, 60, because the loop stops below the monitor's rate and
// the rate itself is added once. The cap at 0xFFFF keeps the casts lossless. Sorting is needed for
// a monitor slower than 30, and it also brings equal values together for std::unique: a rate of 30
// is in the list twice until then.
std::vector<uint16_t> sConfig::makeFpsChoices(int32_t refreshRate) {
    const int32_t monitor = refreshRate > 0 ? std::min(refreshRate, int32_t{0xFFFF}) : 60;
    std::vector<uint16_t> choices{30};
    for (int32_t rate = 60; rate < monitor; rate += 60) choices.push_back(static_cast<uint16_t>(rate));
    choices.push_back(static_cast<uint16_t>(monitor));
    std::sort(choices.begin(), choices.end());
    choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
    return choices;
}

const char* const* sConfig::getFlagNames() {
    return kFlagNames;
}

// The version fields are zeroed first so that a file without them fails the version test instead
// of passing on values from an earlier read. uUniqueId must be stored before readPads runs, since
// readPad compares it with the preset dates.
void sConfig::read(const picojson::object& settings) {
    uVersion = 0;
    uUniqueId = 0;
    Vx::jsonGetU32(uVersion, settings, "uVersion");
    Vx::jsonGetU32(uUniqueId, settings, "uUniqueId");
    if (uVersion != kVersion) return;

    Vx::sConfig::read(settings);

    if (const picojson::value* pads = Vx::jsonFind(settings, "Pads")) readPads(*pads);
    // The text starts as the current flags, so when the getter stores nothing the same flags are
    // parsed back.
    std::string flags = Vx::flagsToString(mFlags, kFlagNames, kFlagCount);
    Vx::jsonGetString(flags, settings, "Flag");
    mFlags = Vx::flagsFromString(flags, kFlagNames, kFlagCount);
    Vx::jsonGetS16(mFpsLimit, settings, "mFpsLimit");
    int8_t value = 0;
    if (Vx::jsonGetS8(value, settings, "mLastSaveSlot")) mLastSaveSlot = static_cast<uint8_t>(value);
    if (Vx::jsonGetS8(value, settings, "mAccessoryDisp")) mAccessoryDisp = static_cast<uint8_t>(value);
    if (Vx::jsonGetS8(value, settings, "mTanboQuality")) mTanboQuality = static_cast<uint8_t>(value);
    // Debug bits in the file do not take effect. Bits 0 to 2 and bit 11 are outside the mask and
    // keep what was read.
    mFlags &= ~kDebugFlags;
}

// Call this while the root process, game state and timer still exist: their live values are copied
// into the members before any text is made. Without a root process or timer the member keeps its
// last value.
void sConfig::write(std::string& text) {
    if (const sRootProcess* root = sRootProcess::get()) mStageName = root->mStart.mBgName;
    if (const Vx::sTimer* timer = Vx::sTimer::get()) mFpsLimit = timer->mFpsLimit;
    refreshDebugFlags();

    // The constants are written and not the values that were read, so the text carries the present
    // format and date even when the settings came from an older file.
    Vx::jsonWriteHex(text, "uVersion", kVersion, 3, ",");
    Vx::jsonWriteString(text, "uUniqueId", kUniqueId, 3, ",");
    Vx::jsonWriteString(text, "Flag", Vx::flagsToString(mFlags, kFlagNames, kFlagCount), 3, ",");
    Vx::jsonWriteS16(text, "mFpsLimit", mFpsLimit, 3, ",");
    Vx::jsonWriteU8(text, "mLastSaveSlot", mLastSaveSlot, 3, ",");
    Vx::jsonWriteU8(text, "mAccessoryDisp", mAccessoryDisp, 3, ",");
    Vx::jsonWriteU8(text, "mTanboQuality", mTanboQuality, 3, ",");
    writePads(text);
    // The engine's keys follow in the same object, so the game's last entry must leave a comma
    // before them.
    Vx::sConfig::write(text);
}

// Collects the bits afresh from each manager that exists. A missing manager contributes nothing,
// so its bits end up cleared and do not keep their old state.
void sConfig::refreshDebugFlags() {
    uint32_t bits = 0;
    if (const sRootProcess* root = sRootProcess::get()) {
        if (root->mDebugFlags & (1u << 1)) bits |= FLAG_DEBUG_GAUGE_DISABLE;
        if (root->mDebugFlags & (1u << 3)) bits |= FLAG_DEBUG_AUTO_LEVEL;
    }
    if (const sSpec* spec = sSpec::get()) {
        const uint32_t flags = spec->getFlags();
        if (flags & sSpec::FLAG_EVENT_DISABLE) bits |= FLAG_DEBUG_EVENT_DISABLE;
        if (flags & sSpec::FLAG_EVENT_FLAG_FIX) bits |= FLAG_DEBUG_EVENT_FLAG_FIX;
        if (flags & sSpec::FLAG_DAILY_EVENT_NO_CHECK) bits |= FLAG_DEBUG_DAILY_EVENT_NO_CHECK;
        if (const cSpecDate* date = spec->getDate()) {
            if (date->mFlags & cSpecDate::FLAG_KEEP_WEATHER_DEBUG) bits |= FLAG_DEBUG_WEATHER_FIX;
        }
        if (const cSpecTanbo* tanbo = spec->getTanbo()) {
            if (tanbo->mbAssist) bits |= FLAG_DEBUG_SOILWORK_AUTO;
            if (tanbo->getSoil()->mbFixedNutorient) bits |= FLAG_DEBUG_SOILWORK_NUTORIENT_FIX;
        }
        if (const cSpecFood* food = spec->getFood()) {
            if (food->mFlags & 0x1) bits |= FLAG_DEBUG_DINNER_INFO;
            if (food->mFlags & 0x2) bits |= FLAG_DEBUG_DINNER_NOT_EMPTY;
            if (food->mFlags & 0x4) bits |= FLAG_DEBUG_DINNER_IGNORE_ELAPSE;
        }
    }
    // 0x77F8 covers bits 3 to 14 without bit 11. Bits 11 and 15 have no source here and pass
    // through unchanged. A new debug flag with a live source needs its bit in this mask, or an old
    // 1 would never be cleared.
    constexpr uint32_t kLive = 0x77F8;  // the debug bits with a live source
    mFlags = (mFlags & ~kLive) | bits;
}

void sConfig::readPads(const picojson::value& pads) {
    if (!pads.is<picojson::array>()) {
        Vx::reportConfigProblem("YohaConfig.json: \"Pads\" is not an array; skipped");
        return;
    }
    for (const picojson::value& element : pads.get<picojson::array>()) {
        if (!element.is<picojson::object>()) {
            Vx::reportConfigProblem("YohaConfig.json: an element of \"Pads\" is not an object; skipped");
            continue;
        }
        const picojson::object& object = element.get<picojson::object>();
        std::string name;
        uint32_t productId = 0;
        Vx::jsonGetString(name, object, "mDeviceName");
        Vx::jsonGetU32(productId, object, "mProductGuid");
        const uint32_t nameHash = Vx::hashString(name);
        PAD_CONFIG_T* record = nullptr;
        // The first record with the same nonzero product id or the same name hash is reused, so
        // two elements for one pad fill one record and the later element wins. Id 0 is excluded
        // because records without an id would otherwise all match each other.
        for (PAD_CONFIG_T& candidate : mPads) {
            if ((candidate.mProductGuid != 0 && candidate.mProductGuid == productId) ||
                candidate.mNameHash == nameHash) {
                record = &candidate;
                break;
            }
        }
        // The pointer refers into mPads and is only good until the vector grows; readPad adds no
        // records, so it holds for the call below.
        if (!record) record = &mPads.emplace_back(name, productId);
        readPad(*record, object);
    }
}

// Order matters here: the name and product id come first, since the model may be derived from the
// id, and the model then decides whether the stored buttons are used. Values the element lacks
// start from the record's own.
void sConfig::readPad(PAD_CONFIG_T& record, const picojson::object& element) {
    std::string name = record.mDeviceName;
    Vx::jsonGetString(name, element, "mDeviceName");
    record.setName(name);
    Vx::jsonGetU32(record.mProductGuid, element, "mProductGuid");
    std::string preset;
    Vx::jsonGetString(preset, element, "Preset");
    if (!preset.empty()) {
        // A preset that matches no model name leaves the model the record already had.
        for (uint8_t model = 0; model < PAD_CONFIG_T::kModelCount; ++model) {
            if (preset == PAD_CONFIG_T::getPresetName(model)) {
                record.mModel = model;
                break;
            }
        }
    }
    // Files of these dates stored "-" for every pad: the product id still tells the model.
    if (record.mModel == 0 && uUniqueId >= kPresetFromIdFirst && uUniqueId <= kPresetFromIdLast) {
        record.mModel = Vx::identifyPadModel(record.mProductGuid);
    }
    // For a pad of model 0 in a file dated before kPresetFromIdFirst the stored buttons are passed
    // over and the record's present ones stay.
    if (record.mModel != 0 || uUniqueId >= kPresetFromIdFirst) {
        if (const picojson::value* buttons = Vx::jsonFind(element, "Buttons")) {
            if (!buttons->is<picojson::array>()) {
                Vx::reportConfigProblem("YohaConfig.json: \"Buttons\" of \"%s\" is not an array; skipped",
                                        name.c_str());
            } else {
                for (const picojson::value& entry : buttons->get<picojson::array>()) {
                    if (!entry.is<std::string>()) {
                        Vx::reportConfigProblem(
                            "YohaConfig.json: an element of \"Buttons\" is not a text; skipped");
                        continue;
                    }
                    const std::string& text = entry.get<std::string>();
                    // An entry has the form "action:bit", so a bit text of 5 stores the mask 1u <<
                    // 5, which is 0x20. Entries without a colon, with a bad number or with an
                    // unknown action are dropped one by one, and the action keeps its earlier
                    // button.
                    const size_t colon = text.find(':');
                    if (colon == std::string::npos) continue;
                    const std::string actionName = text.substr(0, colon);
                    const int32_t bit = parseBitNumber(text.substr(colon + 1));
                    if (bit < 0) continue;
                    for (uint8_t action = 0; action < PAD_CONFIG_T::kActionCount; ++action) {
                        if (actionName == PAD_CONFIG_T::getActionName(action)) {
                            record.mButtons[action] = 1u << bit;
                            break;
                        }
                    }
                }
            }
        }
    }
    // Comes last so that the fixed keyboard assignment replaces whatever the file held.
    if (record.isKeyboard()) record.setKeyboardButtons();
}

void sConfig::writePads(std::string& text) const {
    Vx::cJsonWriteScopeSqBrace pads(text, "Pads", 3);
    for (size_t i = 0; i < mPads.size(); ++i) {
        const PAD_CONFIG_T& record = mPads[i];
        // The scope objects end their brackets on destruction. "Buttons" is declared after the
        // element's scope, so it is closed first, as the nesting needs. The flag marks the last
        // element, which takes no comma after it.
        Vx::cJsonWriteScopeBrace object(text, 4, i + 1 == mPads.size());
        Vx::jsonWriteString(text, "mDeviceName", record.mDeviceName, 5, ",");
        Vx::jsonWriteHex(text, "mProductGuid", record.mProductGuid, 5, ",");
        Vx::jsonWriteString(text, "Preset", PAD_CONFIG_T::getPresetName(record.mModel), 5, ",");
        Vx::cJsonWriteScopeSqBrace buttons(text, "Buttons", 5, true);
        for (uint8_t action = 0; action < PAD_CONFIG_T::kActionCount; ++action) {
            char line[64];
            std::snprintf(line, sizeof(line), "\"%s:%d\"%s\n", PAD_CONFIG_T::getActionName(action),
                          record.getButtonIndex(action), action + 1 < PAD_CONFIG_T::kActionCount ? "," : "");
            text.append(6, '\t');
            text += line;
        }
    }
}

// Each action takes its button from the model's row at the position in kDefaultPositions: action 2
// gets row[3], action 3 gets row[2]. A model outside the table uses row 0. The face-button swap
// comes after this fill, and the keyboard's fixed assignment after both, because each step
// overwrites the one before.
void sConfig::initButtonTables(PAD_CONFIG_T& record) {
    const uint8_t model = record.mModel < PAD_CONFIG_T::kModelCount ? record.mModel : 0;
    const uint32_t* row = Vx::PAD_MODEL_BUTTONS[model];
    for (uint8_t action = 0; action < PAD_CONFIG_T::kActionCount; ++action) {
        record.mButtons[action] = row[kDefaultPositions[action]];
    }
    const Vx::sConfig* config = Vx::sConfig::get();
    const bool japanese = config && config->mLanguage == 0;
    // Which face button confirms differs by model and, on PlayStation pads, by language.
    const bool swapOkCancel = ((model == 1 || model == 2) && !japanese) || model == 4 || model == 5;
    // Models 1 and 2 swap in every language but Japanese, models 4 and 5 swap always. With no
    // configuration object the language counts as not Japanese, so models 1 and 2 swap then too.
    if (swapOkCancel) {
        record.mButtons[PAD_CONFIG_T::ACTION_OK] = row[1];
        record.mButtons[PAD_CONFIG_T::ACTION_CANCEL] = row[0];
    }
    if (record.isKeyboard()) record.setKeyboardButtons();
    if (Vx::sHud* hud = Vx::sHud::get()) hud->refreshAll(1);
}

// The result points into mPads, so do not keep it across syncPadDevices or a read, either of which
// may add a record and move the others.
PAD_CONFIG_T* sConfig::getActivePadConfig() {
    Vx::sPad* pads = Vx::sPad::get();
    const Vx::iPadObject* pad = pads ? pads->getActivePad() : nullptr;
    if (!pad) return nullptr;
    for (PAD_CONFIG_T& record : mPads) {
        if ((record.mProductGuid != 0 && record.mProductGuid == pad->mProductId) ||
            record.mNameHash == pad->mNameHash) {
            return &record;
        }
    }
    return nullptr;
}

uint32_t sConfig::getActionButtonMask(uint8_t action) {
    const PAD_CONFIG_T* record = getActivePadConfig();
    if (!record || action >= PAD_CONFIG_T::kActionCount) return 0;
    const uint8_t bit = record->getButtonIndex(action);
    // Shifting a 32-bit value by 32 or more is undefined, so an index out of that range gives no
    // button.
    return bit < 32 ? 1u << bit : 0;
}

uint32_t sConfig::remapVirtualButton(uint32_t bit) {
    const PAD_CONFIG_T* record = getActivePadConfig();
    if (!record) return 0;
    switch (bit) {
        case 27:
            return record->mButtons[PAD_CONFIG_T::ACTION_OK];
        case 28:
            return record->mButtons[PAD_CONFIG_T::ACTION_CANCEL];
        case 29:
            return record->mButtons[PAD_CONFIG_T::ACTION_PREV];
        case 30:
            return record->mButtons[PAD_CONFIG_T::ACTION_NEXT];
        case 31:
            return record->mButtons[PAD_CONFIG_T::ACTION_PAUSE];
        default:
            return 0;
    }
}

bool sConfig::isDecidePressed() {
    Vx::sPad* pads = Vx::sPad::get();
    if (!pads) return false;
    // Tests buttons newly pressed in this frame, not held ones, so holding the button does not
    // decide again and again.
    const uint32_t pressed = pads->getMerged().mTrigger;
    if (pressed & Vx::cPadButton::kOk) return true;
    const PAD_CONFIG_T* record = getActivePadConfig();
    return record && (pressed & record->mButtons[PAD_CONFIG_T::ACTION_ATTACK_W]) != 0;
}

bool sConfig::isFastForward() {
    if (Vx::sPad* pads = Vx::sPad::get()) {
        constexpr uint32_t kBoth = Vx::cPadButton::kOk | Vx::cPadButton::kCancel;
        // Both bits must be held at once; a plain nonzero test would accept either one alone.
        if ((pads->getMerged().mData & kBoth) == kBoth) return true;
    }
    const Vx::sTimer* timer = Vx::sTimer::get();
    // The limit lies just under 4 so that a speed of four times still counts after float rounding.
    return timer && timer->mSpeed.mCurrent > 3.99999f;
}

// The numbers are Windows virtual-key codes: 37 to 40 are the arrows, 33 and 34 Page Up and Page
// Down, 13 Enter, 27 Escape, 9 Tab, 32 Space, 16 Shift, 18 Alt. Keys only set axes and add button
// bits; nothing is cleared here, so the pad must arrive with its state reset. With Left and D both
// held, x ends at 1.
bool sConfig::readKeyboard(Vx::iPadObject& pad) {
    if (pad.getType() != 0 || !Vx::isApplicationActive()) return false;

    // Later keys in each list win.
    if (keyHeld(38)) pad.mMain.y = -1.0f;
    if (keyHeld(40)) pad.mMain.y = 1.0f;
    if (keyHeld('W')) pad.mMain.y = -1.0f;
    if (keyHeld('S')) pad.mMain.y = 1.0f;
    if (keyHeld(37)) pad.mMain.x = -1.0f;
    if (keyHeld(39)) pad.mMain.x = 1.0f;
    if (keyHeld('A')) pad.mMain.x = -1.0f;
    if (keyHeld('D')) pad.mMain.x = 1.0f;

    const Vx::sMouseWindows* mouse = Vx::sMouseWindows::get();
    const uint32_t flags = mouse ? mouse->mFrameFlags : 0;
    if ((flags & Vx::sMouse::FLAG_WHEEL_FORWARD) || keyHeld(33)) pad.mSub.y = -1.0f;
    if ((flags & Vx::sMouse::FLAG_WHEEL_BACK) || keyHeld(34)) pad.mSub.y = 1.0f;

    const bool left = (flags & Vx::sMouse::FLAG_LEFT) != 0;
    const bool right = (flags & Vx::sMouse::FLAG_RIGHT) != 0;
    const bool middle = (flags & Vx::sMouse::FLAG_MIDDLE) != 0;
    const bool alt = keyHeld(18);
    const bool e = keyHeld('E');
    const bool q = keyHeld('Q');
    uint32_t& data = pad.mButtons.mData;
    // One mouse button alone gives bit 0 or 1. Both together give neither, but set bit 4 below,
    // the same bit as Shift.
    if (keyHeld(13) || (left && !right)) data |= 1u << 0;
    if (keyHeld(27) || (right && !left)) data |= 1u << 1;
    if (keyHeld('1') || middle) data |= 1u << 6;
    if (alt) data |= 1u << 7;
    // One key may feed several bits: E sets 9 and 20 here and also 2 further down.
    if (e) data |= (1u << 9) | (1u << 20);
    if (q) data |= (1u << 8) | (1u << 19);
    if (keyHeld(9)) data |= 1u << 10;
    if (middle || e) data |= 1u << 2;
    if (keyHeld(32)) data |= 1u << 3;
    if ((left && right) || keyHeld(16)) data |= 1u << 4;
    if (alt) data |= 1u << 5;
    return true;
}

// Needs the pad manager to exist; without it nothing is installed and the flag stays false, so the
// destructor has nothing to undo. The final sync covers pads connected before the callback was
// set.
void sConfig::installPadHooks() {
    Vx::sPad* pads = Vx::sPad::get();
    if (!pads) return;
    pads->setKeyboardHook([this](Vx::iPadObject& pad) { return readKeyboard(pad); });
    pads->setRemap([this](uint32_t bit) { return remapVirtualButton(bit); });
    pads->setDeviceChangedCallback([this] { syncPadDevices(); });
    mbPadHooksInstalled = true;
    syncPadDevices();
}

// Matches by name only, unlike readPads, because the product id is what gets refreshed here.
// Records of pads that are no longer connected stay, so their assignment is still written to the
// file.
void sConfig::syncPadDevices() {
    Vx::sPad* pads = Vx::sPad::get();
    if (!pads) return;
    for (const std::unique_ptr<Vx::iPadObject>& pad : pads->getPads()) {
        if (!pad) continue;
        PAD_CONFIG_T* record = nullptr;
        for (PAD_CONFIG_T& candidate : mPads) {
            if (candidate.mNameHash == pad->mNameHash) {
                record = &candidate;
                break;
            }
        }
        if (record) {
            record->mProductGuid = pad->mProductId;
        } else {
            mPads.emplace_back(pad->mName, pad->mProductId);
        }
    }
}
