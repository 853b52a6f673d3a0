/*
 * Holds the program's settings and carries them between the settings file, the desktop's facts and
 * the running systems. Construction picks defaults from the desktop and locale; readOnMemory then
 * checks the shape of the JSON text and read() lays the keys it finds over those defaults, so a
 * missing key keeps its default. The setters store a value and apply it at once to the system
 * concerned, if that exists. Before saving, write() fetches the values that the running systems
 * hold themselves.
 */
#include "system/sConfig.h"

#include <cstdarg>
#include <cstdio>
#include <exception>

#include "audio/sAudio.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/cSystemDmTop.h"
#include "device/debugPrint.h"
#include "file/sFile.h"
#include "graphics/cToneMap.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "input/sKeyboard.h"
#include "system/APP_SETUP_T.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/cInitializerWindows.h"
#include "system/sLogger.h"
#include "system/sMainWindows.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace Vx {

void reportConfigProblem(const char* format, ...) {
    // Text beyond the buffer is cut off. The finished text is passed on through "%s", because it
    // may quote the settings file and a percent sign in it must not be read as a format.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (sLogger* logger = sLogger::get()) {
        logger->warning("%s", text);
    } else {
        Zarnik::debugPrint("%s", text);
    }
}

namespace {

// Kept in ascending order: chooseDesktopDefaults stops at the first entry that reaches the
// desktop's width or height.
constexpr sConfig::RESOLUTION_T kResolutions[] = {
    {640, 360}, {960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160},
};

// Indexed by language number. The file stores these names, so changing one makes files that hold
// the old name read as an unknown language.
constexpr const char* kLanguageNames[sConfig::kLanguageCount] = {"Jp", "En", "Ct", "Cs", "Kr", "Sp"};

// Files written before the language was stored by name numbered Korean 3.
constexpr uint8_t kOldLanguages[] = {0, 1, 2, 4};

// Side length of the square shadow map, indexed by quality level.
constexpr uint32_t kShadowMapSizes[sConfig::kShadowLevelCount] = {0, 512, 1024, 2048, 4096};

// The member of a key that holds one value. An array or an object there would read as the text
// "array" or "object"; it is reported and the setting kept instead.
bool hasSetting(const picojson::object& settings, const char* key) {
    const picojson::value* value = jsonFind(settings, key);
    if (!value) return false;
    if (value->is<picojson::array>() || value->is<picojson::object>()) {
        reportConfigProblem("sConfig::read: \"%s\" holds no single value; setting kept", key);
        return false;
    }
    return true;
}

void readBool(const picojson::object& settings, const char* key, bool& field) {
    if (hasSetting(settings, key)) jsonGetBool(field, settings, key);
}

bool readU8(const picojson::object& settings, const char* key, uint8_t& field) {
    int8_t value = 0;
    if (!hasSetting(settings, key) || !jsonGetS8(value, settings, key)) return false;
    // The getter delivers a signed byte, and the cast maps its bits back to 0 to 255, so -56
    // becomes 200. The field is written only after a successful read, and the result tells read()
    // whether the old language key really supplied a number.
    field = static_cast<uint8_t>(value);
    return true;
}

void readU16(const picojson::object& settings, const char* key, uint16_t& field) {
    int16_t value = 0;
    // The same signed detour at 16 bits: -25536 becomes 40000.
    if (hasSetting(settings, key) && jsonGetS16(value, settings, key)) field = static_cast<uint16_t>(value);
}

uint8_t volumeOf(const sAudio& audio, uint32_t index) {
    const uint32_t level = audio.getVolume()->getLevel(index);
    // Limited before narrowing, since a plain cast would turn a level of 300 into 44.
    return static_cast<uint8_t>(level > 255 ? 255 : level);
}

// Every number and flag is written as unsigned decimal text; flags as 0 or 1.
void writeNumber(std::string& text, const char* key, uint32_t value) {
    jsonWriteU32(text, key, value, 3, ",");
}

}  // namespace

sConfig::sConfig() : mResolutionList(std::begin(kResolutions), std::end(kResolutions)) {
    // No pointer is kept here: the object is reached, and in the destructor deleted, through
    // iInitializer::get(). It has to exist before the defaults are chosen from it.
    if (!iInitializer::get()) new cInitializerWindows();
    chooseDesktopDefaults();
}

sConfig::~sConfig() {
    mpDebugMenu.reset();
    // This also deletes an initializer that existed before the settings were constructed, so
    // nobody else may delete it.
    delete iInitializer::get();
}

void sConfig::chooseDesktopDefaults() {
    const iInitializer* facts = iInitializer::get();
    const int32_t width = facts ? facts->mDesktopWidth : 0;
    const int32_t height = facts ? facts->mDesktopHeight : 0;
    // An unknown desktop (no screen could be queried) would pick the smallest entry; the
    // framed 1280 x 720 window is the better guess.
    if (width > 0 && height > 0) {
        for (const RESOLUTION_T& entry : mResolutionList) {
            // Reaching the desktop on one side is enough. A 1366 x 768 desktop gets 1600 x 900,
            // and a 2560 x 1080 one gets 1920 x 1080 by its height. A desktop larger than the last
            // entry on both sides matches nothing and leaves size and window mode at their initial
            // values.
            if (entry.mWidth >= width || entry.mHeight >= height) {
                mResolutionW = entry.mWidth;
                mResolutionH = entry.mHeight;
                mWindowMode = 2;
                break;
            }
        }
    }
    // A rate of 0 or less counts as unknown and keeps the initial one.
    if (facts && facts->mRefreshRate > 0) mRefreshRate = facts->mRefreshRate;
    mLanguage = sMainWindows::getLanguageOfLocale(facts ? facts->mLocaleId : 0);
    // Voices come in two settings only: 1 goes with English texts, 0 with every other language.
    mVoiceLanguage = mLanguage == kLanguageEnglish ? 1 : 0;
}

bool sConfig::readOnMemory(const void* bytes, size_t length) {
    const char* begin = static_cast<const char*>(bytes);
    // A null buffer becomes an empty range, whatever length came with it.
    if (!begin) length = 0;
    picojson::value root;
    std::string error;
    jsonParse(root, begin, begin + length, &error);
    if (!error.empty()) {
        Zarnik::debugPrint("sConfig::readOnMemory: Json parse error : %s", error.c_str());
        return false;
    }
    return readDocument(root);
}

bool sConfig::readDocument(const picojson::value& root) {
    // The settings sit in the first element of an array named "-", the shape makeFileText()
    // writes. Each level is checked before it is taken, because taking a JSON value as the wrong
    // type raises the library's type error.
    if (!root.is<picojson::object>()) {
        reportConfigProblem("sConfig::readOnMemory: the file is not a JSON object; defaults kept");
        return false;
    }
    const picojson::value* list = jsonFind(root.get<picojson::object>(), "-");
    if (!list || !list->is<picojson::array>()) {
        reportConfigProblem("sConfig::readOnMemory: the file has no array \"-\"; defaults kept");
        return false;
    }
    const picojson::array& array = list->get<picojson::array>();
    if (array.empty() || !array.front().is<picojson::object>()) {
        reportConfigProblem("sConfig::readOnMemory: the array \"-\" holds no settings object; defaults kept");
        return false;
    }
    // The game's keys may still raise the JSON library's type error; a broken setting must not
    // end start-up, so it ends only the reading.
    try {
        read(array.front().get<picojson::object>());
    } catch (const std::exception& e) {
        // Values read before the error stay in place, so a false result here does not mean that
        // the settings are untouched.
        reportConfigProblem("sConfig::readOnMemory: %s; the rest of the file was not read", e.what());
        return false;
    }
    return true;
}

void sConfig::read(const picojson::object& settings) {
    // Cleared before the first key, so it stays cleared even when a later key ends the reading
    // early.
    mbNoConfigRead = false;

    readBool(settings, "mbFirstBoot", mbFirstBoot);
    readU8(settings, "mDxFeature", mDxFeature);
    std::string languageName;
    if (hasSetting(settings, "Language")) jsonGetString(languageName, settings, "Language");
    // The result is kept because mLanguage alone cannot show whether its number came from the file
    // or from the locale.
    const bool oldLanguage = readU8(settings, "mLanguage", mLanguage);
    readU8(settings, "mVoiceLanguage", mVoiceLanguage);
    readBool(settings, "mbBgExec", mbBgExec);
    readBool(settings, "mbSingleTask", mbSingleTask);
    readBool(settings, "mbPerformanceDisp", mbPerformanceDisp);
    readBool(settings, "mbFpsDisp", mbFpsDisp);
    readBool(settings, "mbResolutionInfoDisp", mbResolutionInfoDisp);
    readU8(settings, "mFreeCameraType", mFreeCameraType);
    readU8(settings, "mWindowMode", mWindowMode);
    readU8(settings, "mWaitMode", mWaitMode);
    readBool(settings, "mbVsync", mbVsync);
    readBool(settings, "mbBorderlessCinesco", mbBorderlessCinesco);
    readBool(settings, "mbLinearColor", mbLinearColor);
    readU8(settings, "mShadow", mShadow);
    readU8(settings, "mAA", mAA);
    readU8(settings, "mBloom", mBloom);
    readBool(settings, "mbDoF", mbDoF);
    readBool(settings, "mbGodRay", mbGodRay);
    readBool(settings, "mbColorFilter", mbColorFilter);
    readU8(settings, "mSoundVolMaster", mSoundVolMaster);
    readU8(settings, "mSoundVolBgm", mSoundVolBgm);
    readU8(settings, "mSoundVolSe", mSoundVolSe);
    readU8(settings, "mSoundVolVoice", mSoundVolVoice);
    readBool(settings, "mbSoundFx", mbSoundFx);
    readBool(settings, "mbSoundLfe", mbSoundLfe);
    readBool(settings, "mbPadPovMain", mbPadPovMain);
    readBool(settings, "mbPadVibration", mbPadVibration);
    readBool(settings, "mbPadRollReverseH", mbPadRollReverseH);
    readBool(settings, "mbPadRollReverseV", mbPadRollReverseV);
    readBool(settings, "mbPadDeviceNoReset", mbPadDeviceNoReset);
    readBool(settings, "mbPadDevelop", mbPadDevelop);

    if (!languageName.empty()) {
        // A name takes precedence over an old number. Starting from unknown lets a name that
        // matches no entry stay unknown, which getTableLanguage() later turns into English.
        mLanguage = kLanguageUnknown;
        for (uint8_t i = 0; i < kLanguageCount; ++i) {
            if (languageName == kLanguageNames[i]) mLanguage = i;
        }
        if (mLanguage == kLanguageUnknown) {
            reportConfigProblem("sConfig::read: unknown language \"%s\"; English texts are used",
                                languageName.c_str());
        }
    } else if (oldLanguage && mLanguage < 4) {
        // Only a number read from the old key is in the old numbering; the locale's default is
        // already in the new one.
        mLanguage = kOldLanguages[mLanguage];
    }

    readU16(settings, "mResolutionW", mResolutionW);
    readU16(settings, "mResolutionH", mResolutionH);
    // The readers store whatever number the file holds, without the limits the setters apply, so
    // levels are checked once all keys are in.
    bringLevelsIntoRange();
}

void sConfig::bringLevelsIntoRange() {
    if (mShadow >= kShadowLevelCount) {
        reportConfigProblem("sConfig: shadow quality %u is past the last level; %u is used", mShadow,
                            kShadowLevelCount - 1);
        mShadow = kShadowLevelCount - 1;
    }
    if (mBloom >= kBloomLevelCount) {
        reportConfigProblem("sConfig: bloom level %u is past the last level; %u is used", mBloom,
                            kBloomLevelCount - 1);
        mBloom = kBloomLevelCount - 1;
    }
}

void sConfig::write(std::string& text) {
    // These settings can change inside the running systems without passing through here, so their
    // live values are fetched before anything is written. Where a system does not exist, the value
    // held here is saved.
    if (const sTask* task = sTask::get()) mbSingleTask = task->isSingleTask();
    if (const sTimer* timer = sTimer::get()) mWaitMode = timer->mWaitMode;
    if (const sCamera* camera = sCamera::get()) mFreeCameraType = camera->mFreeCameraType;
    if (const sAudio* audio = sAudio::get()) {
        mSoundVolMaster = volumeOf(*audio, cAudioVolume::SLOT_MASTER);
        mSoundVolBgm = volumeOf(*audio, cAudioVolume::SLOT_BGM);
        mSoundVolSe = volumeOf(*audio, cAudioVolume::SLOT_SE);
        mSoundVolVoice = volumeOf(*audio, cAudioVolume::SLOT_VOICE);
    }

    writeNumber(text, "mbFirstBoot", mbFirstBoot);
    writeNumber(text, "mDxFeature", mDxFeature);
    // An unknown language is saved as "En". The old "mLanguage" number is not written, so a saved
    // file is read back by name alone.
    jsonWriteString(text, "Language", getLanguageName(getTableLanguage()), 3, ",");
    writeNumber(text, "mVoiceLanguage", mVoiceLanguage);
    writeNumber(text, "mbBgExec", mbBgExec);
    writeNumber(text, "mbSingleTask", mbSingleTask);
    writeNumber(text, "mbPerformanceDisp", mbPerformanceDisp);
    writeNumber(text, "mbFpsDisp", mbFpsDisp);
    writeNumber(text, "mbResolutionInfoDisp", mbResolutionInfoDisp);
    writeNumber(text, "mFreeCameraType", mFreeCameraType);
    jsonWriteU16(text, "mResolutionW", mResolutionW, 3, ",");
    jsonWriteU16(text, "mResolutionH", mResolutionH, 3, ",");
    writeNumber(text, "mWindowMode", mWindowMode);
    writeNumber(text, "mWaitMode", mWaitMode);
    writeNumber(text, "mbVsync", mbVsync);
    writeNumber(text, "mbBorderlessCinesco", mbBorderlessCinesco);
    writeNumber(text, "mbLinearColor", mbLinearColor);
    writeNumber(text, "mShadow", mShadow);
    writeNumber(text, "mAA", mAA);
    writeNumber(text, "mBloom", mBloom);
    writeNumber(text, "mbDoF", mbDoF);
    writeNumber(text, "mbGodRay", mbGodRay);
    writeNumber(text, "mbColorFilter", mbColorFilter);
    writeNumber(text, "mSoundVolMaster", mSoundVolMaster);
    writeNumber(text, "mSoundVolBgm", mSoundVolBgm);
    writeNumber(text, "mSoundVolSe", mSoundVolSe);
    writeNumber(text, "mSoundVolVoice", mSoundVolVoice);
    writeNumber(text, "mbSoundFx", mbSoundFx);
    writeNumber(text, "mbSoundLfe", mbSoundLfe);
    writeNumber(text, "mbPadPovMain", mbPadPovMain);
    writeNumber(text, "mbPadVibration", mbPadVibration);
    writeNumber(text, "mbPadRollReverseH", mbPadRollReverseH);
    writeNumber(text, "mbPadRollReverseV", mbPadRollReverseV);
    writeNumber(text, "mbPadDeviceNoReset", mbPadDeviceNoReset);
    // The last key takes no comma, since JSON allows none before the closing brace; a new key
    // belongs above this one.
    jsonWriteU8(text, "mbPadDevelop", mbPadDevelop, 3, "");
}

std::string sConfig::makeFileText() {
    // The frame must match what readDocument() expects, or the next start rejects the file and
    // falls back to the defaults.
    std::string text = "{\n\t\"-\":[\n\t\t{\n";
    write(text);
    text += "\t\t}\n\t]\n}\n";
    return text;
}

void sConfig::notifyWindowModeChange() {
    // With no main object, or one of another platform, the new values are only stored. The window
    // is told of the coming mode before that mode is applied.
    if (auto* app = dynamic_cast<sMainWindows*>(sMain::get())) {
        app->onWindowModeChanging(mWindowMode);
        app->applyWindowMode();
    }
}

void sConfig::setResolution(uint16_t width, uint16_t height) {
    if (width == mResolutionW && height == mResolutionH) return;
    mResolutionW = width;
    mResolutionH = height;
    // The window is re-applied from the graphics screen size, so that must hold the new pair first.
    if (sGraphics* graphics = sGraphics::get()) {
        graphics->mScreen.mRenderWidth = width;
        graphics->mScreen.mRenderHeight = height;
    }
    // The mode itself has not changed; applying it again is what brings the window to the new
    // size.
    notifyWindowModeChange();
}

void sConfig::setWindowMode(uint8_t mode) {
    if (mode == mWindowMode) return;
    mWindowMode = mode;
    notifyWindowModeChange();
}

void sConfig::setShadowQuality(uint8_t level) {
    // Limiting comes before the comparison, so a level too high while the last one is active is
    // reported but rebuilds nothing.
    if (level >= kShadowLevelCount) {
        reportConfigProblem("sConfig::setShadowQuality: level %u is past the last level; %u is used", level,
                            kShadowLevelCount - 1);
        level = kShadowLevelCount - 1;
    }
    if (level == mShadow) return;
    mShadow = level;
    if (sShadow* shadow = sShadow::get()) {
        // Level 3, for example, makes targets of 2048 x 2048.
        const uint32_t size = getShadowMapSize(level);
        shadow->createTargets(size, size);
    }
}

void sConfig::setBloom(uint8_t level) {
    if (level >= kBloomLevelCount) {
        reportConfigProblem("sConfig::setBloom: level %u is past the last level; %u is used", level,
                            kBloomLevelCount - 1);
        level = kBloomLevelCount - 1;
    }
    if (level == mBloom) return;
    mBloom = level;
    sRenderer* renderer = sRenderer::get();
    // The level is stored either way; without a renderer, or without a tone map filter under this
    // name, there is no bloom to adjust yet.
    if (auto* tone = renderer ? dynamic_cast<cToneMap*>(renderer->findFilterByName("ToneMap")) : nullptr) {
        tone->getBloom().setResolution(level);
    }
}

void sConfig::updateDebugKeys() {
    if (!gAppSetup.mbDevelop) return;
    // The system tree, made on the first step with the developer switch on; it starts closed
    // and centred, and its top page never goes back, so only F2 closes it.
    if (!mpDebugMenu) {
        mpDebugMenu = std::make_unique<cDebugMenuRoot>();
        auto top = std::make_unique<cSystemDmTop>(mpDebugMenu.get());
        // The page is opened while it is still held here, because addMenu takes over the pointer.
        top->onOpen();
        mpDebugMenu->addMenu(std::move(top));
        mpDebugMenu->mbCentreRequest = 1;
        mpDebugMenu->setActive(false);
    }
    const bool shift = sKeyboard::heldNow(sKeyboard::KEY_SHIFT);
    // Function keys are numbered in a row, so KEY_F1 + 1 is F2 and KEY_F1 + 2 below is F3.
    if (sKeyboard::pressedNow(sKeyboard::KEY_F1 + 1) && !shift) {
        // A closed menu opens and an open one with a page closes. An open menu that has no page is
        // set active again instead of being closed.
        mpDebugMenu->setActive(!mpDebugMenu->isActive() || !mpDebugMenu->hasPage());
    }
    // Shift+F3 the renderer's scene tree, Alt+F the file manager's tree.
    if (sKeyboard::pressedNow(sKeyboard::KEY_F1 + 2) && shift) {
        const sRenderer* renderer = sRenderer::get();
        if (cDebugMenuRoot* tree = renderer ? renderer->getDebugMenu() : nullptr)
            tree->setActive(!tree->isActive());
    }
    // Either letter code counts, so the shortcut does not depend on the case that is reported.
    if ((sKeyboard::pressedNow('f') || sKeyboard::pressedNow('F')) &&
        sKeyboard::heldNow(sKeyboard::KEY_ALT)) {
        const sFile* files = sFile::get();
        if (cDebugMenuRoot* tree = files ? files->getDebugMenu() : nullptr)
            tree->setActive(!tree->isActive());
    }
}

void sConfig::takePlatformLanguage(uint8_t language) {
    // A number outside the table is ignored, leaving both text and voice language as they were.
    if (language >= kLanguageCount) return;
    mLanguage = language;
    const uint8_t previous = mVoiceLanguage;
    mVoiceLanguage = language == kLanguageEnglish ? 1 : 0;
    // Called after the new value is stored, so the callback gets the old voice language and can
    // read the new one here. Going from English to Korean calls it with 1; going from Japanese to
    // Korean leaves the voices at 0 and calls nothing.
    if (mVoiceLanguage != previous && mOnVoiceLanguageChanged) mOnVoiceLanguageChanged(previous);
}

uint8_t sConfig::getTableLanguage() const {
    // mLanguage itself may stay unknown; code that indexes a table by language needs this value
    // instead.
    return mLanguage < kLanguageCount ? mLanguage : kLanguageEnglish;
}

const char* sConfig::getLanguageName(uint8_t tableLanguage) {
    return kLanguageNames[tableLanguage < kLanguageCount ? tableLanguage : kLanguageEnglish];
}

uint32_t sConfig::getShadowMapSize(uint8_t level) {
    return kShadowMapSizes[level < kShadowLevelCount ? level : kShadowLevelCount - 1];
}

int16_t sConfig::checkFpsLimit(int16_t limit) {
    // Zero and negative limits are replaced, so the caller always gets a positive number.
    if (limit > 0) return limit;
    reportConfigProblem("sConfig: frame-rate limit %d cannot pace frames; 60 is used", limit);
    return 60;
}

}  // namespace Vx
