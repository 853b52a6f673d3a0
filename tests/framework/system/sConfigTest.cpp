/*
 * Checks the configuration through its whole life: defaults taken from the start-up facts,
 * settings text read from memory, the text written back, and setters that pass changes on to other
 * managers. The configuration, the facts and those managers are reached through static get()
 * functions, so a test creates the objects it needs as locals and a missing manager is simply
 * passed over. The facts have to exist before the configuration is made. Reading repairs or skips
 * bad settings and reports them in the log, while writing first collects live values from the
 * managers that exist.
 */
#include "system/sConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/sAudio.h"
#include "debug/cDebugMenuRoot.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sShadow.h"
#include "input/sKeyboard.h"
#include "platform/Locale.h"
#include "support/TempDir.h"
#include "system/APP_SETUP_T.h"
#include "system/JsonGetters.h"
#include "system/cInitializerWindows.h"
#include "system/sLogger.h"
#include "system/sMainWindows.h"
#include "system/sTimer.h"

namespace {

// The configuration as start-up makes it on a machine with this desktop and locale. The
// configuration owns the start-up facts and deletes them.
std::unique_ptr<Vx::sConfig> makeConfig(int32_t width = 1920, int32_t height = 1080,
                                        uint32_t locale = platform::kLocaleEnglishUS) {
    // Not passed on anywhere: the object is found through iInitializer::get(). It must be filled
    // in before sConfig is constructed, because the default resolution, window mode and languages
    // are worked out from it there.
    auto* facts = new Vx::iInitializer();
    facts->mDesktopWidth = width;
    facts->mDesktopHeight = height;
    facts->mRefreshRate = 144;
    facts->mLocaleId = locale;
    return std::make_unique<Vx::sConfig>();
}

bool readText(Vx::sConfig& config, const std::string& text) {
    return config.readOnMemory(text.data(), text.size());
}

// Wraps the members in the shape the reader expects: an object whose key "-" holds an array with
// the settings object as its first element. An empty string gives an empty settings object.
std::string settingsFile(const std::string& members) {
    return "{\"-\":[{" + members + "}]}";
}

// Collects what is logged during a test. dir comes first so that the folder is in place before
// logger opens its file and outlives it. text() reads the file anew at each call, so messages
// logged later are found too.
struct LogCapture {
    yoha::test::TempDir dir{true};
    Vx::sLogger logger{"ConfigTest"};
    std::string text() const { return yoha::test::TempDir::read(dir / "ConfigTest.log"); }
};

// The exact text for a 1920x1080 desktop and the US English locale, with no other manager alive.
// Each value is a quoted string, flags are 0 or 1, the language is written by name but the voice
// language by number, and the last member has no comma. A new, moved or renamed key has to be
// changed here as well.
const char* const kFreshFile =
    "{\n"
    "\t\"-\":[\n"
    "\t\t{\n"
    "\t\t\t\"mbFirstBoot\"\t: \"0\",\n"
    "\t\t\t\"mDxFeature\"\t: \"0\",\n"
    "\t\t\t\"Language\"\t: \"En\",\n"
    "\t\t\t\"mVoiceLanguage\"\t: \"1\",\n"
    "\t\t\t\"mbBgExec\"\t: \"0\",\n"
    "\t\t\t\"mbSingleTask\"\t: \"0\",\n"
    "\t\t\t\"mbPerformanceDisp\"\t: \"0\",\n"
    "\t\t\t\"mbFpsDisp\"\t: \"0\",\n"
    "\t\t\t\"mbResolutionInfoDisp\"\t: \"0\",\n"
    "\t\t\t\"mFreeCameraType\"\t: \"0\",\n"
    "\t\t\t\"mResolutionW\"\t: \"1920\",\n"
    "\t\t\t\"mResolutionH\"\t: \"1080\",\n"
    "\t\t\t\"mWindowMode\"\t: \"2\",\n"
    "\t\t\t\"mWaitMode\"\t: \"1\",\n"
    "\t\t\t\"mbVsync\"\t: \"0\",\n"
    "\t\t\t\"mbBorderlessCinesco\"\t: \"0\",\n"
    "\t\t\t\"mbLinearColor\"\t: \"0\",\n"
    "\t\t\t\"mShadow\"\t: \"2\",\n"
    "\t\t\t\"mAA\"\t: \"1\",\n"
    "\t\t\t\"mBloom\"\t: \"2\",\n"
    "\t\t\t\"mbDoF\"\t: \"1\",\n"
    "\t\t\t\"mbGodRay\"\t: \"1\",\n"
    "\t\t\t\"mbColorFilter\"\t: \"1\",\n"
    "\t\t\t\"mSoundVolMaster\"\t: \"100\",\n"
    "\t\t\t\"mSoundVolBgm\"\t: \"100\",\n"
    "\t\t\t\"mSoundVolSe\"\t: \"100\",\n"
    "\t\t\t\"mSoundVolVoice\"\t: \"100\",\n"
    "\t\t\t\"mbSoundFx\"\t: \"1\",\n"
    "\t\t\t\"mbSoundLfe\"\t: \"0\",\n"
    "\t\t\t\"mbPadPovMain\"\t: \"1\",\n"
    "\t\t\t\"mbPadVibration\"\t: \"1\",\n"
    "\t\t\t\"mbPadRollReverseH\"\t: \"0\",\n"
    "\t\t\t\"mbPadRollReverseV\"\t: \"0\",\n"
    "\t\t\t\"mbPadDeviceNoReset\"\t: \"0\",\n"
    "\t\t\t\"mbPadDevelop\"\t: \"0\"\n"
    "\t\t}\n"
    "\t]\n"
    "}\n";

TEST(sConfig, AFreshConfigurationWritesEveryKeyInOrder) {
    auto config = makeConfig();
    EXPECT_TRUE(config->mbNoConfigRead);
    EXPECT_EQ(config->mRefreshRate, 144);
    EXPECT_EQ(config->makeFileText(), kFreshFile);
    EXPECT_EQ(Vx::sConfig::get(), config.get());
    EXPECT_NE(Vx::iInitializer::get(), nullptr);
    // Destroying the configuration must clear both static pointers, or the next test would find
    // the facts of this one.
    config.reset();
    EXPECT_EQ(Vx::sConfig::get(), nullptr);
    EXPECT_EQ(Vx::iInitializer::get(), nullptr);
}

TEST(sConfig, DefaultsComeFromTheDesktopAndTheLocale) {
    struct Case {
        int32_t width, height;
        uint16_t expectedW, expectedH;
        uint8_t expectedMode;
    };
    // The results follow the desktop's width: 1366 goes up to 1600x900, and 800x3000 becomes
    // 960x540 despite its great height. 5120 is wider than the widest size seen here, 3840, and
    // falls back to 1280x720 with window mode 0, as does a desktop of 0x0.
    const Case cases[] = {
        {1920, 1080, 1920, 1080, 2}, {1366, 768, 1600, 900, 2}, {5120, 2880, 1280, 720, 0},
        {640, 360, 640, 360, 2},     {800, 3000, 960, 540, 2},  {3840, 2160, 3840, 2160, 2},
        {0, 0, 1280, 720, 0},  // no screen could be queried
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so the previous configuration and its facts are gone
        // before the next pair is made.
        auto config = makeConfig(c.width, c.height);
        EXPECT_EQ(config->mResolutionW, c.expectedW) << c.width << "x" << c.height;
        EXPECT_EQ(config->mResolutionH, c.expectedH) << c.width << "x" << c.height;
        EXPECT_EQ(config->mWindowMode, c.expectedMode) << c.width << "x" << c.height;
    }

    // Voices come in two kinds here: English text gets voice 1 and the Asian languages get voice
    // 0. A locale that matches none, such as 0, is treated as English for both.
    const struct {
        uint32_t locale;
        uint8_t language, voice;
    } locales[] = {
        {platform::kLocaleJapanese, 0, 0},   {platform::kLocaleEnglishUS, 1, 1},
        {platform::kLocaleChinesePRC, 3, 0}, {platform::kLocaleChineseTaiwan, 2, 0},
        {platform::kLocaleKorean, 4, 0},     {0, 1, 1},
    };
    for (const auto& l : locales) {
        auto config = makeConfig(1920, 1080, l.locale);
        EXPECT_EQ(config->mLanguage, l.language) << std::hex << l.locale;
        EXPECT_EQ(config->mVoiceLanguage, l.voice) << std::hex << l.locale;
    }
}

TEST(sConfig, AWrittenFileReadsBackIntoAFreshConfiguration) {
    auto config = makeConfig();
    config->mbFirstBoot = true;
    config->mLanguage = 5;
    config->mVoiceLanguage = 0;
    config->mResolutionW = 2560;
    config->mResolutionH = 1440;
    config->mWindowMode = 0;
    config->mShadow = 4;
    config->mBloom = 0;
    config->mbDoF = false;
    config->mSoundVolSe = 7;
    config->mbPadDevelop = true;
    const std::string text = config->makeFileText();
    // The first configuration has to go before the second is made, since both would register as
    // the one returned by get().
    config.reset();

    // Desktop and locale differ from the first configuration on purpose. Its own defaults would be
    // 1600x900 and Japanese, so a resolution or language that was not read back would show in the
    // compared text.
    auto other = makeConfig(1366, 768, platform::kLocaleJapanese);
    ASSERT_TRUE(readText(*other, text));
    EXPECT_FALSE(other->mbNoConfigRead);
    EXPECT_EQ(other->makeFileText(), text);
}

TEST(sConfig, AnOldStyleFileIsReadAndRewrittenInTheNewForm) {
    auto config = makeConfig(1920, 1080, platform::kLocaleJapanese);
    // Mixes the forms a value may have: a quoted decimal, a quoted hexadecimal such as 0x3, and
    // the bare number 720. The unknown key at the end is passed over without making the reading
    // fail.
    ASSERT_TRUE(
        readText(*config, settingsFile("\"mLanguage\":\"3\", \"mVoiceLanguage\":\"0\", \"mShadow\":\"0x3\","
                                       "\"mResolutionW\":\"1280\", \"mResolutionH\":720, \"mbVsync\":\"1\","
                                       "\"mSoundVolBgm\":\"40\", \"mbDoF\":\"0\", \"mUnknownKey\":\"1\"")));
    EXPECT_EQ(config->mLanguage, 4);  // the old numbering had Korean at 3
    EXPECT_EQ(config->mShadow, 3);
    EXPECT_EQ(config->mResolutionW, 1280);
    EXPECT_EQ(config->mResolutionH, 720);
    EXPECT_TRUE(config->mbVsync);
    EXPECT_FALSE(config->mbDoF);
    EXPECT_EQ(config->mSoundVolBgm, 40);
    const std::string text = config->makeFileText();
    // The number 4 is written as the name Kr under the new key, and the old key is dropped, so the
    // renumbering is not needed when this text is read again.
    EXPECT_NE(text.find("\t\t\t\"Language\"\t: \"Kr\",\n"), std::string::npos);
    EXPECT_EQ(text.find("\"mLanguage\""), std::string::npos);
}

TEST(sConfig, LanguageNamesAndTheirFallbacks) {
    struct Case {
        const char* members;
        uint32_t locale;
        uint8_t expected;
        const char* written;
    };
    // A usable Language wins over mLanguage, so Jp beats the 3 beside it, and an empty name lets
    // mLanguage decide. Of the old numbers here, 2 and 5 are kept as they are. An unknown name is
    // stored as 255 and an unknown number such as 200 as itself, yet both are written as En.
    const Case cases[] = {
        {"\"Language\":\"Sp\"", platform::kLocaleJapanese, 5, "Sp"},
        {"\"Language\":\"Jp\", \"mLanguage\":\"3\"", platform::kLocaleEnglishUS, 0, "Jp"},
        {"\"Language\":\"Fr\"", platform::kLocaleJapanese, 255, "En"},
        {"\"Language\":\"en\"", platform::kLocaleJapanese, 255, "En"},  // names match exactly
        {"\"Language\":\"\", \"mLanguage\":\"2\"", platform::kLocaleJapanese, 2, "Ct"},
        {"\"mLanguage\":\"5\"", platform::kLocaleJapanese, 5, "Sp"},
        {"\"mLanguage\":\"200\"", platform::kLocaleJapanese, 200, "En"},
        // No language key at all: the locale's language is already in the new numbering.
        {"", platform::kLocaleChinesePRC, 3, "Cs"},
    };
    for (const Case& c : cases) {
        auto config = makeConfig(1920, 1080, c.locale);
        ASSERT_TRUE(readText(*config, settingsFile(c.members))) << c.members;
        EXPECT_EQ(config->mLanguage, c.expected) << c.members;
        // mLanguage may hold a number without a table entry, so the name is looked up through
        // getTableLanguage(), which turns such a number into English.
        EXPECT_EQ(Vx::sConfig::getLanguageName(config->getTableLanguage()), std::string(c.written))
            << c.members;
        EXPECT_NE(config->makeFileText().find(std::string("\"Language\"\t: \"") + c.written + "\","),
                  std::string::npos)
            << c.members;
    }
}

TEST(sConfig, BrokenFilesKeepTheDefaultsAndNeverThrow) {
    LogCapture log;
    struct Case {
        const char* text;
        const char* logged;  // null: the parse error goes to the debug output
    };
    // The cases go from the outside in: text that does not parse, a root that is no object, a "-"
    // that is missing or no array, and an array whose first element is no object. In the third
    // case the settings are complete and just the last brace is missing, and still nothing is
    // taken. In [1, {...}] the object in second place is not searched for.
    const Case cases[] = {
        {"", nullptr},
        {"{", nullptr},
        {"{\"-\":[{\"mShadow\":\"1\"}]", nullptr},
        {"[]", "the file is not a JSON object"},
        {"\"text\"", "the file is not a JSON object"},
        {"{}", "no array \"-\""},
        {"{\"-\":{\"mShadow\":\"1\"}}", "no array \"-\""},
        {"{\"-\":\"x\"}", "no array \"-\""},
        {"{\"-\":[]}", "holds no settings object"},
        {"{\"-\":[1, {\"mShadow\":\"1\"}]}", "holds no settings object"},
        {"{\"-\":[[{\"mShadow\":\"1\"}]]}", "holds no settings object"},
    };
    for (const Case& c : cases) {
        auto config = makeConfig();
        // Comparing the whole written text shows that a refused file leaves no setting half
        // changed.
        const std::string before = config->makeFileText();
        EXPECT_FALSE(readText(*config, c.text)) << c.text;
        EXPECT_TRUE(config->mbNoConfigRead) << c.text;
        EXPECT_EQ(config->makeFileText(), before) << c.text;
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.text;
        }
    }
    auto config = makeConfig();
    // A null pointer is refused even when the size claims ten bytes.
    EXPECT_FALSE(config->readOnMemory(nullptr, 10));
}

TEST(sConfig, AnEmptySettingsObjectChangesNothingButMarksTheFileRead) {
    auto config = makeConfig();
    const std::string before = config->makeFileText();
    ASSERT_TRUE(readText(*config, settingsFile("")));
    // An empty settings object still counts as a file that was read, unlike an empty array, which
    // fails in the test above.
    EXPECT_FALSE(config->mbNoConfigRead);
    EXPECT_EQ(config->makeFileText(), before);
}

TEST(sConfig, SettingsOfTheWrongTypeOrOutOfRangeAreReportedAndRepaired) {
    LogCapture log;
    auto config = makeConfig();
    ASSERT_TRUE(
        readText(*config, settingsFile("\"mShadow\":[1], \"mAA\":{\"a\":1}, \"Language\":[\"Jp\"],"
                                       "\"mbVsync\":\"1\", \"mBloom\":\"7\", \"mResolutionW\":[640]")));
    // A value that is an array or object leaves its own setting at the default, while the keys
    // around it are still read: mbVsync becomes true.
    EXPECT_EQ(config->mShadow, 2);
    EXPECT_EQ(config->mAA, 1);
    EXPECT_EQ(config->mLanguage, 1);
    EXPECT_EQ(config->mResolutionW, 1920);
    EXPECT_TRUE(config->mbVsync);
    // A number past the end is handled differently from a wrong type: 7 is replaced by the last
    // level, 3, and not by the default, 2.
    EXPECT_EQ(config->mBloom, 3);
    ASSERT_TRUE(readText(*config, settingsFile("\"mShadow\":\"9\"")));
    EXPECT_EQ(config->mShadow, 4);

    const std::string logged = log.text();
    EXPECT_NE(logged.find("\"mShadow\" holds no single value; setting kept"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"Language\" holds no single value"), std::string::npos) << logged;
    EXPECT_NE(logged.find("bloom level 7 is past the last level; 3 is used"), std::string::npos) << logged;
    EXPECT_NE(logged.find("shadow quality 9 is past the last level; 4 is used"), std::string::npos) << logged;

    // Zero and negative limits are replaced by 60, since a frame time cannot be derived from them;
    // a positive limit such as 30 passes unchanged.
    EXPECT_EQ(Vx::sConfig::checkFpsLimit(0), 60);
    EXPECT_EQ(Vx::sConfig::checkFpsLimit(-30), 60);
    EXPECT_EQ(Vx::sConfig::checkFpsLimit(30), 30);
    EXPECT_NE(log.text().find("frame-rate limit 0 cannot pace frames; 60 is used"), std::string::npos);
}

// The game's configuration reads its own keys first; a type error there ends the reading, not
// the program.
class ThrowingConfig : public Vx::sConfig {
public:
    void read(const picojson::object& settings) override {
        // Null when the key is absent, in which case reading goes straight on to the base class.
        const picojson::value* pads = Vx::jsonFind(settings, "Pads");
        // Called for its type check alone: it throws when the value is not an array, and the
        // result is not used.
        if (pads) Vx::jsonGetArray(*pads);
        Vx::sConfig::read(settings);
    }
};

TEST(sConfig, ATypeErrorOfADerivedReaderIsCaught) {
    LogCapture log;
    // Built by hand because makeConfig() creates a plain sConfig. As there, the configuration
    // deletes the facts, so they are not deleted here.
    auto* facts = new Vx::iInitializer();
    facts->mDesktopWidth = 1920;
    facts->mDesktopHeight = 1080;
    ThrowingConfig config;
    const std::string text = settingsFile("\"Pads\":\"none\", \"mShadow\":\"1\"");
    EXPECT_FALSE(config.readOnMemory(text.data(), text.size()));
    // Still the default and not the 1 from the file: the exception left read() before the base
    // class was reached.
    EXPECT_EQ(config.mShadow, 2);
    EXPECT_NE(log.text().find("type mismatch"), std::string::npos);
}

TEST(sConfig, WritingTakesTheLiveValuesOfTheTimerAndTheAudio) {
    auto config = makeConfig();
    Vx::sTimer timer;
    // Changed behind the configuration's back, as happens while the game runs; the writer has to
    // fetch the value itself.
    timer.mWaitMode = 2;
    Vx::sAudio audio;
    audio.getVolume()->setLevel(Vx::cAudioVolume::SLOT_MASTER, 50);
    audio.getVolume()->setLevel(Vx::cAudioVolume::SLOT_BGM, 40);
    audio.getVolume()->setLevel(Vx::cAudioVolume::SLOT_SE, 400);  // limited to the maximum
    audio.getVolume()->setLevel(Vx::cAudioVolume::SLOT_VOICE, 0);
    const std::string text = config->makeFileText();
    // Writing also copies the live value into the configuration's own field, so makeFileText()
    // changes the object it is called on.
    EXPECT_EQ(config->mWaitMode, 2);
    EXPECT_NE(text.find("\"mWaitMode\"\t: \"2\",\n"), std::string::npos);
    EXPECT_NE(text.find("\"mSoundVolMaster\"\t: \"50\",\n"
                        "\t\t\t\"mSoundVolBgm\"\t: \"40\",\n"
                        "\t\t\t\"mSoundVolSe\"\t: \"100\",\n"
                        "\t\t\t\"mSoundVolVoice\"\t: \"0\",\n"),
              std::string::npos)
        << text;
}

// Notes the order in which the setters call the application. run() is empty because the tests need
// no main loop.
class RecordingApp : public Vx::sMainWindows {
public:
    void run() override {}
    void onWindowModeChanging(uint8_t mode) override { mCalls.push_back("changing " + std::to_string(mode)); }
    void applyWindowMode() override { mCalls.push_back("apply"); }
    std::vector<std::string> mCalls;
};

TEST(sConfig, SettersActOnlyOnAChange) {
    yoha::test::TempDir dir(true);  // the application object moves to the program's folder
    RecordingApp app;
    LogCapture log;
    auto config = makeConfig();

    // Both calls repeat the defaults for this desktop, window mode 2 and 1920x1080, and so must
    // not disturb the window.
    config->setWindowMode(2);
    config->setResolution(1920, 1080);
    EXPECT_TRUE(app.mCalls.empty());

    config->setWindowMode(0);
    config->setResolution(1280, 720);
    EXPECT_EQ(config->mWindowMode, 0);
    EXPECT_EQ(config->mResolutionW, 1280);
    EXPECT_EQ(config->mResolutionH, 720);
    // A new resolution takes the same two steps as a new mode, so the unchanged mode 0 is
    // announced a second time before the window is applied.
    EXPECT_EQ(app.mCalls, (std::vector<std::string>{"changing 0", "apply", "changing 0", "apply"}));

    config->setShadowQuality(0);
    EXPECT_EQ(config->mShadow, 0);
    EXPECT_EQ(Vx::sConfig::getShadowMapSize(config->mShadow), 0u);
    // Past the last level, so 12 becomes 4, whose map side is 4096. With no shadow manager alive
    // the setter still updates its own field.
    config->setShadowQuality(12);
    EXPECT_EQ(config->mShadow, 4);
    EXPECT_EQ(Vx::sConfig::getShadowMapSize(config->mShadow), 4096u);
    config->setBloom(9);
    EXPECT_EQ(config->mBloom, 3);
    EXPECT_NE(log.text().find("setShadowQuality: level 12 is past the last level; 4 is used"),
              std::string::npos);
}

// The application as it re-applies its window: from the graphics screen size.
class ScreenSizeApp : public Vx::sMainWindows {
public:
    void run() override {}
    void applyWindowMode() override {
        // Needs a living sGraphics whenever the window is applied. Noting the size at the moment
        // of the call proves the order: the graphics size must be updated first, or the old
        // 1920x1080 would be recorded.
        const Vx::sGraphics* graphics = Vx::sGraphics::get();
        mApplied.push_back(std::to_string(graphics->mScreen.mRenderWidth) + "x" +
                           std::to_string(graphics->mScreen.mRenderHeight));
    }
    std::vector<std::string> mApplied;
};

TEST(sConfig, SettersAndTheWriterReachTheirManagers) {
    yoha::test::TempDir dir(true);
    ScreenSizeApp app;
    auto config = makeConfig();
    Vx::sGraphics graphics(1920, 1080);
    Vx::sShadow shadow;
    // Gives the manager targets that match the default quality, so the sizes checked below result
    // from the setter's changes.
    shadow.createTargets(Vx::sConfig::getShadowMapSize(config->mShadow),
                         Vx::sConfig::getShadowMapSize(config->mShadow));
    Vx::sCamera camera(1920, 1080);

    config->setResolution(1280, 720);
    EXPECT_EQ(graphics.mScreen.mRenderWidth, 1280);
    EXPECT_EQ(graphics.mScreen.mRenderHeight, 720);
    EXPECT_EQ(app.mApplied, std::vector<std::string>{"1280x720"}) << "the window takes the new size";

    // Level 9 is limited to 4 and comes right after 4, so the targets simply stay at 4096. Level 0
    // leaves targets without any size, and level 1 afterwards has to bring them back at 512.
    struct {
        uint8_t level;
        uint32_t side;
    } const shadows[] = {{0, 0}, {4, 4096}, {9, 4096}, {1, 512}};
    for (const auto& c : shadows) {
        config->setShadowQuality(c.level);
        // The cast to int makes a failure print the level as a number, since a uint8_t would be
        // printed as a character.
        EXPECT_EQ(shadow.getWidth(), c.side) << int{c.level};
        EXPECT_EQ(shadow.getHeight(), c.side) << int{c.level};
    }

    camera.mFreeCameraType = 3;
    const std::string text = config->makeFileText();
    EXPECT_EQ(config->mFreeCameraType, 3);
    EXPECT_NE(text.find("\"mFreeCameraType\"\t: \"3\",\n"), std::string::npos) << text;
}

TEST(sConfig, PlatformLanguageAndTheVoiceCallback) {
    auto config = makeConfig(1920, 1080, platform::kLocaleJapanese);
    std::vector<int> previous;
    // Despite the parameter's name, the callback receives the voice language that was in force
    // before the change: going from 0 to 1 reports 0.
    config->mOnVoiceLanguageChanged = [&previous](uint8_t voice) { previous.push_back(voice); };
    config->takePlatformLanguage(9);  // not a language: ignored
    EXPECT_EQ(config->mLanguage, 0);
    config->takePlatformLanguage(3);  // the voice language stays Japanese
    EXPECT_EQ(config->mLanguage, 3);
    EXPECT_TRUE(previous.empty());
    // English is the case that moves the voice language as well, from 0 to 1, and so triggers the
    // callback once.
    config->takePlatformLanguage(1);
    EXPECT_EQ(config->mVoiceLanguage, 1);
    EXPECT_EQ(previous, std::vector<int>{0});
}

TEST(sConfig, TheDebugKeyTogglesTheSystemTreeInDevelopmentBuildsOnly) {
    auto config = makeConfig();
    Vx::sKeyboard keyboard;
    // No keyboard update runs in this test, so the trigger stays set and each updateDebugKeys()
    // call sees the key as newly pressed.
    keyboard.getOrCreateKey(Vx::sKeyboard::KEY_F1 + 1).mTrigger = 1;

    config->updateDebugKeys();
    EXPECT_EQ(config->getDebugMenu(), nullptr);

    // The flag is global and shared with other tests, so its value is saved here and put back at
    // the end.
    const bool develop = Vx::gAppSetup.mbDevelop;
    Vx::gAppSetup.mbDevelop = true;
    config->updateDebugKeys();
    // The menu did not exist before this key press; it is created on first use. The assertion
    // guards the pointer used in the next lines.
    ASSERT_NE(config->getDebugMenu(), nullptr);
    EXPECT_TRUE(config->getDebugMenu()->isActive());
    config->updateDebugKeys();
    EXPECT_FALSE(config->getDebugMenu()->isActive());
    // With Shift held the same key must not toggle the tree. The menu is closed at this point, so
    // a toggle would open it and fail the check.
    keyboard.getOrCreateKey(Vx::sKeyboard::KEY_SHIFT).mDown = 1;
    config->updateDebugKeys();
    EXPECT_FALSE(config->getDebugMenu()->isActive());
    Vx::gAppSetup.mbDevelop = develop;
}

}  // namespace
