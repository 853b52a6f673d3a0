#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "system/Singleton.h"

namespace Vx {

// The configuration is read at start-up before the logger exists; its complaints then go to
// the debug output so they are not lost.
void reportConfigProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

class cDebugMenuRoot;

// The framework's settings: display, quality, sound, pad and developer switches, with their
// defaults and their text form in "YohaConfig.json". The game's configuration derives from it and
// adds its own keys; it is the program's one configuration object. Other code reads and writes the
// fields directly; the few setters below are for values that must reach the device at once.
//
// File input and output stay at the edge: reading takes the file's bytes or its parsed document,
// writing produces the text, and the file manager stores it.
class sConfig : public Singleton, public GlobalInstance<sConfig> {
public:
    struct RESOLUTION_T {
        uint16_t mWidth;
        uint16_t mHeight;
    };

    static constexpr const char* kFileName = "YohaConfig.json";
    // Relative to the working folder.
    static constexpr const char* kFilePath = "/YohaConfig.json";

    // Text languages: 0 Jp, 1 En, 2 Ct, 3 Cs, 4 Kr, 5 Sp; 255 an unknown name read from the file.
    static constexpr uint8_t kLanguageCount = 6;
    static constexpr uint8_t kLanguageEnglish = 1;
    static constexpr uint8_t kLanguageUnknown = 255;
    static constexpr uint8_t kShadowLevelCount = 5;
    static constexpr uint8_t kBloomLevelCount = 4;

    // The defaults; the resolution and window mode from the desktop and the language from the
    // locale, as the start-up facts (iInitializer) report them. Those facts are made here when
    // start-up has not made them yet.
    sConfig();
    ~sConfig() override;

    // The configuration file's bytes. A syntax error is printed and changes nothing; a file of
    // the wrong shape is reported and changes nothing. True when the settings were read.
    bool readOnMemory(const void* bytes, size_t length);
    // The same for an already parsed document: an object whose member "-" is an array whose first
    // element holds the settings. No error of a malformed file leaves this function.
    bool readDocument(const picojson::value& root);
    // Reads the engine keys of the settings object; a missing key keeps its field. The game's
    // override reads its own keys first, then calls this.
    virtual void read(const picojson::object& settings);
    // Appends the engine's key lines at depth 3. The game's override writes its own keys first,
    // then calls this.
    virtual void write(std::string& text);
    // The whole file: the settings object inside the array "-" of the root object.
    std::string makeFileText();

    void setResolution(uint16_t width, uint16_t height);
    void setWindowMode(uint8_t mode);
    // Levels past the table are brought to its last entry with a warning.
    void setShadowQuality(uint8_t level);
    void setBloom(uint8_t level);
    // Once per frame after the input update: the developer keys (development builds only).
    void updateDebugKeys();
    // Start-up, when no configuration file was read: the language the platform reports (taken
    // when below 6) and the voice language following it.
    void takePlatformLanguage(uint8_t language);

    // The language as an index into six-entry tables (titles, names, text columns): an unknown
    // language counts as English.
    uint8_t getTableLanguage() const;
    static const char* getLanguageName(uint8_t tableLanguage);
    // Shadow map side in texels for a quality level: 0, 512, 1024, 2048, 4096.
    static uint32_t getShadowMapSize(uint8_t level);
    // A frame-rate limit the timer can pace with: 0 or less becomes 60, with a warning.
    static int16_t checkFpsLimit(int16_t limit);

    cDebugMenuRoot* getDebugMenu() const { return mpDebugMenu.get(); }

    std::vector<uint8_t> mFileBuffer;  // the file's bytes while start-up reads it
    bool mbFirstBoot = false;
    bool mbNoConfigRead = true;
    uint8_t mDxFeature = 0;
    uint8_t mOsKind = 0;  // set by the system report; never written to the file
    uint8_t mTextVariant = 2;
    uint8_t mLanguage = kLanguageEnglish;
    uint8_t mVoiceLanguage = 1;
    // Called with the previous voice language when the voice language changes.
    std::function<void(uint8_t)> mOnVoiceLanguageChanged;
    bool mbBgExec = false;
    bool mbSingleTask = false;
    bool mbPerformanceDisp = false;
    bool mbFpsDisp = false;
    bool mbResolutionInfoDisp = false;
    uint8_t mFreeCameraType = 0;
    uint16_t mResolutionW = 1280;
    uint16_t mResolutionH = 720;
    std::vector<RESOLUTION_T> mResolutionList;
    uint8_t mWindowMode = 0;  // 0 framed window, 2 borderless full screen
    uint8_t mWaitMode = 1;
    bool mbVsync = false;
    int32_t mRefreshRate = 60;
    bool mbBorderlessCinesco = false;
    bool mbLinearColor = false;
    uint8_t mShadow = 2;
    uint8_t mAA = 1;
    uint8_t mBloom = 2;
    bool mbDoF = true;
    bool mbGodRay = true;
    bool mbColorFilter = true;
    uint8_t mSoundVolMaster = 100;
    uint8_t mSoundVolBgm = 100;
    uint8_t mSoundVolSe = 100;
    uint8_t mSoundVolVoice = 100;
    bool mbSoundFx = true;
    bool mbSoundLfe = false;
    bool mbPadPovMain = true;
    bool mbPadVibration = true;
    bool mbPadRollReverseH = false;
    bool mbPadRollReverseV = false;
    bool mbPadDeviceNoReset = false;
    bool mbPadDevelop = false;

private:
    void chooseDesktopDefaults();
    void bringLevelsIntoRange();
    void notifyWindowModeChange();

    std::unique_ptr<cDebugMenuRoot> mpDebugMenu;
};

}  // namespace Vx
