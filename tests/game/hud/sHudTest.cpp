/*
 * Checks the HUD through four fixtures' worth of cases: value texts in Celsius or Fahrenheit,
 * set-up from resource files, the running of HUD scripts, and the static tests for hiding and for
 * overlapping speech balloons. Most tests write resource files into a temporary data folder, call
 * setup() on a fresh HUD and then look at what reached the framework HUD, the font system and the
 * task scheduler. The two HUD objects share state: the game HUD registers hooks and presets in the
 * framework HUD, which outlives it within a test. File reads can finish later than the call that
 * starts them, so a test waits for the file system to go idle before it looks at the result. The
 * configuration, the in-game process and the stage are created only by the tests that need them,
 * since their absence is a case of its own.
 */
#include "hud/sHud.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HudTestSupport.h"
#include "archive/cArchiveWriter.h"
#include "file/GameReadCallbacks.h"
#include "flow/sAction.h"
#include "font/cBmFontWriter.h"
#include "game/file/GameTableSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "graphics/sTexture.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/tScriptCmdHud.h"
#include "sConfig.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/cHudPrioritySort.h"
#include "widget/iHudPreset.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// Supplies the four temperature formats as a resident text table, so the expected strings depend
// on the table below and not on shipped text.
class HudValueTextTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        // The odd shapes are deliberate inputs: the Celsius format has two placeholders, to show
        // that the second one stays, and the Fahrenheit range has no "~ValueMax~", to show that
        // the upper end is then dropped.
        resident("Text/Game.csvtxt",
                 csvTable({"Key", "Japanese", "English"},
                          {{"TemperatureFormat_C", "~Value~ C ~Value~", "~Value~ C ~Value~"},
                           {"TemperatureFormat_F", "F:~Value~", "F:~Value~"},
                           {"TemperatureRangeFormat_C", "~ValueMin~ to ~ValueMax~ C",
                            "~ValueMin~ to ~ValueMax~ C"},
                           {"TemperatureRangeFormat_F", "F from ~ValueMin~", "F from ~ValueMin~"}}));
        mConfig = std::make_unique<sConfig>();
    }
    void TearDown() override {
        // The configuration goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        mConfig.reset();
        SpecFixture::TearDown();
    }
    std::unique_ptr<sConfig> mConfig;
};

// Celsius or Fahrenheit by the configuration, rounded to the nearest whole number (halves up,
// below zero too) or written to one decimal; only the first "~Value~" is replaced.
TEST_F(HudValueTextTest, TemperatureInThePlayersUnit) {
    // mInteger works as a switch and not as a digit count: 0 writes one decimal, while 1 and 5
    // both give a whole number.
    struct CASE_T {
        bool mbFahrenheit;
        float mCelsius;
        int32_t mInteger;
        const char* mExpected;
    };
    // Fahrenheit is value * 1.8 + 32, so 21.3 gives 70.34 and is written as 70.3. Halves go up,
    // not away from zero: -2.5 becomes -2, while -2.6 becomes -3. A value that rounds to zero from
    // below has no minus sign, and 1e30 stops at the largest signed 64-bit number.
    const CASE_T cases[] = {
        {true, 20.0f, 1, "F:68"},
        {true, 21.3f, 0, "F:70.3"},
        {false, 21.34f, 0, "21.3 C ~Value~"},
        {false, 21.5f, 1, "22 C ~Value~"},
        {false, -0.7f, 1, "-1 C ~Value~"},
        {false, -2.6f, 1, "-3 C ~Value~"},
        {false, -3.2f, 1, "-3 C ~Value~"},
        {false, -2.5f, 1, "-2 C ~Value~"},
        {false, -0.2f, 1, "0 C ~Value~"},
        {false, 0.0f, 0, "0.0 C ~Value~"},
        {true, -40.0f, 5, "F:-40"},
        {false, 1e30f, 1, "9223372036854775807 C ~Value~"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mExpected);
        // The flags are rewritten for each case on the same configuration object, so the unit is
        // looked up at the time of the call.
        mConfig->mFlags = c.mbFahrenheit ? static_cast<uint32_t>(sConfig::FLAG_TEMPERATURE_F) : 0u;
        EXPECT_EQ(sHud::makeValueText(c.mCelsius, c.mInteger), c.mExpected);
    }
    // Without a configuration the value is in Celsius.
    mConfig.reset();
    EXPECT_EQ(sHud::makeValueText(20.0f, 1), "20 C ~Value~");
}

// Both ends whole numbers in the player's unit; a format without a placeholder keeps it.
TEST_F(HudValueTextTest, TemperatureRangesInThePlayersUnit) {
    // Each end is rounded by itself with the same rule as a single value: -3.2 becomes -3 and 21.5
    // becomes 22.
    EXPECT_EQ(sHud::makeRangeText(Vx::cRangeValue<float>(-3.2f, 21.5f)), "-3 to 22 C");
    mConfig->mFlags = sConfig::FLAG_TEMPERATURE_F;
    // The lower end is 20 * 1.8 + 32 = 68; the upper end, 86, has no placeholder to go to.
    EXPECT_EQ(sHud::makeRangeText(Vx::cRangeValue<float>(20.0f, 30.0f)), "F from 68");
}

// --- the game HUD's set-up, scripts, selectors and hooks ---------------------------------

class GameHudTest : public GameHudFixture {
protected:
    // With the probe group 63 behind the table.
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        GameHudFixture::SetUp();
        // Some tests compare the whole trace, so entries left by an earlier test would make them
        // fail.
        scriptTrace().clear();
    }
    // Writes an archive with a single one-byte entry. That is enough for tests that only ask which
    // archives are registered; it holds no font that could be laid out.
    void writeArchive(const std::string& name) const {
        tools::cArchiveWriter writer;
        writer.add("Font/" + name + ".txt", std::string_view("x"));
        const std::vector<uint8_t> bytes = writer.build();
        // Building the string from two iterators keeps zero bytes; going through a C string would
        // cut the archive at the first one.
        writeData(name, std::string(bytes.begin(), bytes.end()));
    }
    // The search goes on one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(GameHudTest, TheConstructorNamesTheListsAndFillsTheIconTable) {
    EXPECT_EQ(mFrameworkHud->getListName(0), "System");
    EXPECT_EQ(mFrameworkHud->getListName(1), "Game");
    EXPECT_EQ(mFrameworkHud->getListName(2), "ActionStage");
    EXPECT_EQ(mFrameworkHud->getListName(3), "");
    EXPECT_EQ(mHud->getIconCount(), ::sHud::kIconCount);
    // An icon is looked up by the hash of its bare code, while the texture path may lie in a
    // subfolder, as Yorune's does. The id is compared as a signed number, hence the casts, and an
    // unknown code gives 0.
    EXPECT_EQ(mHud->findIcon(Vx::hashString("Kohaku")),
              static_cast<int32_t>(Vx::sTexture::nameToId("Hud/Icon/Kohaku.zktex")));
    EXPECT_EQ(mHud->findIcon(Vx::hashString("Yorune")),
              static_cast<int32_t>(Vx::sTexture::nameToId("Hud/Icon/Character/Yorune.zktex")));
    EXPECT_EQ(mHud->findIcon(Vx::hashString("NoSuchCode")), 0);
    EXPECT_EQ(mHud->getCheckBoxTexture(true),
              static_cast<int32_t>(Vx::sTexture::nameToId("Hud/Icon/CheckBox_On.zktex")));
    EXPECT_TRUE(mFrameworkHud->hasFlagHook());
    // The game's hooks leave the framework with the game HUD.
    mHud.reset();
    EXPECT_FALSE(mFrameworkHud->hasFlagHook());
}

TEST_F(GameHudTest, SetUpReadsTheScriptListPresetsAndFonts) {
    writeData(::sHud::kObjectListPath,
              R"({"HudScript":["Script/hud/A.vxs","Script/hud/B.vxs","Script/hud/A.vxs"]})");
    // The numbers are written as JSON strings and arrive converted: "2" is read back below as the
    // scale 2.0.
    writeData(::sHud::kPresetPath, R"({"FontData":[{"Name":"Main","Data":[{"mScale":"2"}]}],
        "Sound":[{"mCursor":"1","mDecide":"2","mCancel":"3"}],"Window":[{}]})");
    // Null before setup() and set after it: the code hook is installed by the set-up, not by the
    // constructor.
    EXPECT_EQ(mFont->getExCodeHook(), nullptr);
    mHud->setup();

    // A path listed twice is one entry.
    EXPECT_EQ(mHud->getScriptCount(), 2u);
    ASSERT_NE(mHud->findScriptPath(Vx::hashString("Script/hud/A.vxs")), nullptr);
    EXPECT_EQ(*mHud->findScriptPath(Vx::hashString("Script/hud/A.vxs")), "Script/hud/A.vxs");
    EXPECT_FALSE(mFile->isRegistered(::sHud::kObjectListPath)) << "the list is released";

    // The default sound preset first, then the file's in order.
    ASSERT_EQ(mFrameworkHud->mPresets.size(), 3u);
    // The cast gives null when the preset is of another type, so the two assertions below check
    // the type as well as the presence.
    const auto* first = dynamic_cast<const Vx::cHudPresetSound*>(mFrameworkHud->getPreset(0, 0));
    const auto* second = dynamic_cast<const Vx::cHudPresetSound*>(mFrameworkHud->getPreset(0, 1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->mCursor, 833);
    EXPECT_EQ(first->mDecide, 859);
    EXPECT_EQ(first->mCancel, 831);
    EXPECT_EQ(second->mCursor, 1);
    EXPECT_NE(mFrameworkHud->getPreset(2, 0), nullptr);

    ASSERT_EQ(mFont->mFonts.size(), 1u);
    EXPECT_EQ(mFont->mFonts[0]->mName, "Main");
    EXPECT_EQ(mFont->mFonts[0]->mData[0].mScale, 2.0f);
    EXPECT_EQ(mFont->mDefaultFontKind, 3);
    EXPECT_EQ(mFont->getExCodeHook(), &::sHud::getExCodeCb);
    // No code has an icon until the code table exists.
    Vx::sFont::EXCODE_T icon = mFont->resolveExCode("~Kohaku~");
    EXPECT_EQ(icon.mpView, nullptr);
}

// Lists of the wrong shape are logged with their path and read as far as they go; the set-up
// goes on with the presets.
TEST_F(GameHudTest, ScriptListsOfTheWrongShapeAreReadAsFarAsTheyGo) {
    struct CASE_T {
        const char* mList;  // null: no file
        size_t mScripts;
        const char* mLog;
    };
    // Reading stops at the first entry that is not a string: in the first list "a.vxs" is kept, 7
    // ends the reading and "b.vxs" is never reached, which leaves one script.
    const CASE_T cases[] = {
        {R"({"HudScript":["a.vxs",7,"b.vxs"]})", 1, "sHud::setup: "},
        {R"({"HudScript":"a.vxs"})", 0, "sHud::setup: "},
        {R"({"Other":[]})", 0, "sHud::setup: "},
        {R"(["a.vxs"])", 0, "sHud::setup: "},
        {nullptr, 0, "sHud::setup: File not found Resource/ResList_Object.json"},
    };
    // One sound in the file plus the default one makes the two presets expected in every round
    // below.
    writeData(::sHud::kPresetPath, R"({"Sound":[{"mCursor":"1"}]})");
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mList ? c.mList : "no file");
        // The old HUD has to be gone before the next is built; assigning the new one directly
        // would construct it while the old one still held its hooks in the framework.
        mHud.reset();
        // The presets belong to the framework HUD and survive the reset above, so without this the
        // count would grow with each case.
        mFrameworkHud->mPresets.clear();
        mHud = std::make_unique<::sHud>();
        // Takes away the list of the previous case, so that the case without a list really finds
        // no file. Removing a file that does not exist is not an error here.
        std::filesystem::remove(mDir.path() / "dataWin" / ::sHud::kObjectListPath);
        if (c.mList) writeData(::sHud::kObjectListPath, c.mList);
        // Starts the log afresh, so a line from an earlier case cannot satisfy the check of this
        // one.
        restartLogger();
        mHud->setup();
        EXPECT_EQ(mHud->getScriptCount(), c.mScripts);
        const std::string lines = log();
        EXPECT_TRUE(contains(lines, c.mLog)) << lines;
        if (c.mList) {
            EXPECT_TRUE(contains(lines, ::sHud::kObjectListPath)) << lines;
        }
        EXPECT_EQ(mFrameworkHud->mPresets.size(), 2u) << "the presets are read all the same";
        EXPECT_EQ(mFont->mDefaultFontKind, 3);
    }
    // A preset file of the wrong shape keeps the default sound preset.
    writeData(::sHud::kPresetPath, R"({"Sound":7})");
    mFrameworkHud->mPresets.clear();
    mHud->setup();
    // One preset is left, the default sound: the wrongly shaped entry adds nothing and does not
    // stop the set-up.
    EXPECT_EQ(mFrameworkHud->mPresets.size(), 1u);
}

TEST_F(GameHudTest, TheFontArchiveOfTheTextLanguageIsReadAndTheOthersReleased) {
    struct CASE_T {
        uint8_t mLanguage;
        const char* mRead;
    };
    // Languages 1 and 5 share the English archive, so the table has six languages but five
    // archives.
    const CASE_T cases[] = {{0, "FontJp.arc"}, {1, "FontEn.arc"}, {2, "FontCt.arc"},
                            {3, "FontCs.arc"}, {4, "FontKr.arc"}, {5, "FontEn.arc"}};
    const char* const all[] = {"FontJp.arc", "FontEn.arc", "FontCt.arc", "FontCs.arc", "FontKr.arc"};
    for (const char* name : all) writeArchive(name);
    // This archive exists on disk but belongs to none of the languages tried, so the check in the
    // loop shows that it is not picked up just for being there.
    writeArchive("FontSp.arc");
    sConfig config;
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mRead);
        // Every archive registered before the call.
        for (const char* name : all) {
            // The round before released four of the five archives; only those are read again.
            // Reading the held one a second time would disturb the reference count that is checked
            // at the end of the round.
            if (!mFile->isRegistered(name)) {
                ASSERT_GE(mFile->read(Vx::cPath(name), sync()), 0);
            }
        }
        // Taken before the call, so that the comparison afterwards can tell an entry that was kept
        // from one that was released and read anew.
        const int32_t held = mFile->getHandle(Vx::cPath(c.mRead));
        config.mLanguage = c.mLanguage;
        ::sHud::loadFontArchive();
        // The request may still be running when loadFontArchive() returns; the registrations are
        // compared only once the file system is idle.
        mFile->waitIdle();
        for (const char* name : all)
            EXPECT_EQ(mFile->isRegistered(name), std::string(name) == c.mRead) << name;
        // The archive already registered was not read again: one reference, the same entry.
        EXPECT_EQ(mFile->getHandle(Vx::cPath(c.mRead)), held);
        EXPECT_EQ(mFile->findByHandle(held)->getRefCount(), 1);
        EXPECT_FALSE(mFile->isRegistered("FontSp.arc"));
    }
    // Nothing registered: the language's archive is requested.
    mFile->releaseByPath("FontEn.arc");
    config.mLanguage = 5;
    ::sHud::loadFontArchive();
    mFile->waitIdle();
    EXPECT_TRUE(mFile->isRegistered("FontEn.arc"));

    // A language change reaches it through the framework's refresh hook; a layout change not.
    config.mLanguage = 2;
    // Changing the configuration loads nothing by itself. The argument decides: 1 stands for a
    // layout change and leaves the archives alone, 0 for a language change and swaps them.
    mFrameworkHud->refreshAll(1);
    mFile->waitIdle();
    EXPECT_FALSE(mFile->isRegistered("FontCt.arc"));
    mFrameworkHud->refreshAll(0);
    mFile->waitIdle();
    EXPECT_TRUE(mFile->isRegistered("FontCt.arc"));
    EXPECT_FALSE(mFile->isRegistered("FontEn.arc"));
}

// The font records are read while one language's font archive is held; a language change
// releases that archive and reads the new language's. A text laid out afterwards takes the
// font of the archive now held and never the released one.
TEST_F(GameHudTest, ALanguageChangeLaysTextOutWithTheNewArchivesFont) {
    // Builds an archive with a real font of one glyph, 'A'. Both fonts use the same glyph numbers,
    // so only the line height makes their layouts differ.
    auto writeFontArchive = [this](const std::string& name, const std::string& font, uint16_t lineHeight) {
        tools::BmFontDesc desc;
        desc.lineHeight = lineHeight;
        desc.base = 26;
        desc.chars = {{'A', 0, 0, 10, 20, 0, 6, 12}};
        tools::cArchiveWriter writer;
        const std::vector<uint8_t> fnt = tools::writeBmFont(desc);
        // The view carries an explicit size because the font data is binary, and it points into
        // fnt, which stays alive until the archive has been built.
        writer.add(font, std::string_view(reinterpret_cast<const char*>(fnt.data()), fnt.size()));
        const std::vector<uint8_t> bytes = writer.build();
        writeData(name, std::string(bytes.begin(), bytes.end()));
    };
    writeFontArchive("FontJp.arc", "Font/Jp.fnt", 32);
    writeFontArchive("FontEn.arc", "Font/En.fnt", 64);
    // One font kind with two records, the Japanese font at index 0 and the English one at index 1.
    // Which record a text uses shows which archive's font was found.
    writeData(::sHud::kPresetPath, R"({"FontData":[{"Name":"Main","Data":[
        {"Font":"Font/Jp.fnt","mTexturePath":"Font/Jp_0.zktex"},
        {"Font":"Font/En.fnt","mTexturePath":"Font/En_0.zktex"}]}]})");
    sConfig config;
    config.mLanguage = 0;
    // Read synchronously and before setup(), so the Japanese font is already there when the font
    // records are read.
    ASSERT_GE(mFile->read(Vx::cPath("FontJp.arc"), sync()), 0);
    mHud->setup();
    mFile->waitIdle();

    Vx::tHudFont text;
    text.mFontKind = 0;
    text.setText("AA");
    ASSERT_EQ(text.getLayoutFontData(), &mFont->mFonts[0]->mData[0]);
    // The position of the second glyph stands for the scale of the layout, and at() throws if the
    // text produced fewer than two glyphs.
    const float jpWidth = text.getGlyphs().at(1).mX;
    EXPECT_GT(jpWidth, 0.0f);

    // A language without an archive on disk: the Japanese archive goes, and the text falls
    // back to the first record, whose font has gone with it: nothing to lay out with.
    config.mLanguage = 2;
    mFrameworkHud->refreshAll(0);
    mFile->waitIdle();
    ASSERT_FALSE(mFile->isRegistered("FontJp.arc"));
    text.setText("A");
    EXPECT_EQ(text.getLayoutFontData(), &mFont->mFonts[0]->mData[0]);
    EXPECT_TRUE(text.getGlyphs().empty());

    // English: its record's font is taken once its archive is in; twice the line height,
    // half the scale.
    config.mLanguage = 1;
    mFrameworkHud->refreshAll(0);
    mFile->waitIdle();
    text.setText("AA");
    EXPECT_EQ(text.getLayoutFontData(), &mFont->mFonts[0]->mData[1]);
    // The line height went from 32 to 64 with equal glyph numbers, so the second glyph sits at
    // half its former distance.
    EXPECT_FLOAT_EQ(text.getGlyphs().at(1).mX, jpWidth * 0.5f);

    // Back to Japanese: the released English font is not read either.
    config.mLanguage = 0;
    mFrameworkHud->refreshAll(0);
    mFile->waitIdle();
    // A third letter does not move the second glyph, so its position can still be compared with
    // the first Japanese layout.
    text.setText("AAA");
    EXPECT_EQ(text.getLayoutFontData(), &mFont->mFonts[0]->mData[0]);
    EXPECT_FLOAT_EQ(text.getGlyphs().at(1).mX, jpWidth);
}

// A script is chosen by the hash of its full path as given in the object list. Key 0 and unknown
// keys both return null, but only the unknown key is logged, and it is logged again on every
// attempt.
TEST_F(GameHudTest, SpawnStartsTheScriptOfTheKeyInListSix) {
    loadScript("Script/hud/Gauge.vxs", idleScriptImage());
    setUpScripts({"Script/hud/Gauge.vxs"});

    // Limits the following log checks to the lines written by the failing calls.
    mark();
    EXPECT_EQ(mHud->spawnInternal(0, nullptr, 1, false), nullptr);
    EXPECT_FALSE(contains(logSinceMark(), "spawnInternal")) << "key 0 is silent";
    EXPECT_EQ(mHud->spawnInternal(0x1234, nullptr, 1, false), nullptr);
    EXPECT_EQ(mHud->spawnInternal(0x1234, nullptr, 1, false), nullptr);
    EXPECT_EQ(count(logSinceMark(), "sHud::spawnInternal: Script not found (0x1234)"), 2u);
    // The failed calls leave no entry behind in the list of running scripts.
    EXPECT_EQ(mHud->getRunningCount(), 0u);

    // Integers, floats and strings are passed as three separate lists and come out of the script
    // in the same three lists.
    const ::sHud::SPAWN_ARGS_T args{{4, 5}, {1.5f}, {"x"}};
    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString("Script/hud/Gauge.vxs"), &args, 2, false);
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->isSetUp());
    EXPECT_EQ(script->getScriptPath(), "Script/hud/Gauge.vxs");
    EXPECT_EQ(script->getList(), ::sHud::kScriptTaskList);
    EXPECT_EQ(script->getMessageId(), 3);
    EXPECT_EQ(script->getGroupKey(), 2);
    EXPECT_EQ(script->getIntArguments(), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(script->getFloatArguments(), std::vector<float>{1.5f});
    EXPECT_EQ(script->getStringArguments(), std::vector<std::string>{"x"});
    EXPECT_EQ(mHud->getRunningCount(), 1u);
    // Spawned without run-now, the script needs one scheduler frame before it counts as live.
    mTasks->updateFrame();
    EXPECT_EQ(script->getState(), Vx::Task::STATE_LIVE) << "it runs in the scheduler's list";
}

// With run-now the script's first step has run when the call returns.
TEST_F(GameHudTest, RunNowRunsTheFirstStepBeforeReturning) {
    // The trace shows whether the probe commands of group 63 have run: the 7 given to the first
    // one appears in the entry "1:7".
    loadScript("Script/hud/Now.vxs", assembleScript(".script 1 0 4\n 63.0 r6, #7\n 63.1 b2=1\n 58.99\n"));
    setUpScripts({"Script/hud/Now.vxs"});
    const uint32_t key = Vx::hashString("Script/hud/Now.vxs");
    ASSERT_NE(mHud->spawnInternal(key, nullptr, 1, false), nullptr);
    // No scheduler frame runs in this test, so the script spawned without run-now leaves the trace
    // empty, and the single entry found below comes from the second spawn alone.
    EXPECT_TRUE(scriptTrace().empty());
    ASSERT_NE(mHud->spawnInternal(key, nullptr, 1, true), nullptr);
    EXPECT_EQ(scriptTrace(), std::vector<std::string>{"1:7"});
}

TEST_F(GameHudTest, ScriptsAreFoundByFileNameAndKilledByGroupOrId) {
    loadScript("Script/hud/GuideCursor.vxs", idleScriptImage());
    loadScript("Script/hud/GaugeBoss.vxs", idleScriptImage());
    setUpScripts({"Script/hud/GuideCursor.vxs", "Script/hud/GaugeBoss.vxs"});
    const uint32_t guide = Vx::hashString("Script/hud/GuideCursor.vxs");
    const uint32_t boss = Vx::hashString("Script/hud/GaugeBoss.vxs");
    // Two files and two group keys are crossed: stage1 and byId have key 1, stage2 and other2 have
    // key 2. A kill by group therefore has to go by the key and not by the file.
    tScriptCmdHud* stage1 = mHud->spawnInternal(guide, nullptr, 1, false);
    tScriptCmdHud* stage2 = mHud->spawnInternal(boss, nullptr, 2, false);
    tScriptCmdHud* other2 = mHud->spawnInternal(guide, nullptr, 2, false);
    tScriptCmdHud* byId = mHud->spawnInternal(boss, nullptr, 1, false);
    ASSERT_TRUE(stage1 && stage2 && other2 && byId);
    mTasks->updateFrame();

    // The name must be the whole last part of the path, with its extension. A longer path, with or
    // without all its folders, does not match, nor does the name without ".vxs".
    EXPECT_EQ(mHud->findScript("GuideCursor.vxs"), stage1) << "the first running one";
    EXPECT_EQ(mHud->findScript("GaugeBoss.vxs"), stage2);
    EXPECT_EQ(mHud->findScript("hud/GuideCursor.vxs"), nullptr);
    EXPECT_EQ(mHud->findScript("Script/hud/GuideCursor.vxs"), nullptr);
    EXPECT_EQ(mHud->findScript("GuideCursor"), nullptr);

    // List 2: a widget in its first group and a second group.
    Vx::cHudGroup* first = mFrameworkHud->getGroups(2).front().get();
    auto* widget = new Vx::tHudBase;
    first->addWidget(widget);
    mTasks->add(widget, 7);
    ASSERT_TRUE(mFrameworkHud->createGroup(2));

    mHud->killGroup(2);
    // Compared with "at least dying", since a killed script may already be past that state; the
    // widget further down is expected to be exactly dying.
    EXPECT_GE(stage2->getState(), Vx::Task::STATE_DYING);
    EXPECT_GE(other2->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(stage1->getState(), Vx::Task::STATE_LIVE);
    EXPECT_EQ(byId->getState(), Vx::Task::STATE_LIVE);
    EXPECT_EQ(mHud->getRunningCount(), 2u);
    // The same name gave stage2 before. The search passes over the killed script and finds the
    // next one running from that file.
    EXPECT_EQ(mHud->findScript("GaugeBoss.vxs"), byId);
    ASSERT_EQ(mFrameworkHud->getGroups(2).size(), 1u) << "the other groups are deleted";
    EXPECT_EQ(mFrameworkHud->getGroups(2).front().get(), first) << "the first group stays";
    EXPECT_EQ(widget->getState(), Vx::Task::STATE_DYING);

    // No running script has this id, and the call then changes nothing.
    mHud->killScript(byId->getTaskId() + 1000);
    EXPECT_EQ(mHud->getRunningCount(), 2u);
    mHud->killScript(byId->getTaskId());
    EXPECT_GE(byId->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(mHud->getRunningCount(), 1u);
    EXPECT_EQ(mHud->findScript("GaugeBoss.vxs"), nullptr);
}

namespace {
// The smallest concrete selector: ids, the close timer and deletion all come from the base class.
class TestSelector : public iHudPlaneSelector {
public:
    uint8_t getKind() const override { return 0; }
};
}  // namespace

// Housekeeping: scripts that ended leave the list, a selector whose close timer ran out is
// deleted; the rest stay.
TEST_F(GameHudTest, HousekeepingDropsEndedScriptsAndClosedSelectors) {
    loadScript("Script/hud/Once.vxs", assembleScript(".script 1 0 4\n 0.1\n"));
    loadScript("Script/hud/Idle.vxs", idleScriptImage());
    setUpScripts({"Script/hud/Once.vxs", "Script/hud/Idle.vxs"});
    // With run-now the script already ends inside the call. The pointer is still returned and
    // stays usable, because the HUD keeps the entry until dropEndedTasks().
    tScriptCmdHud* once = mHud->spawnInternal(Vx::hashString("Script/hud/Once.vxs"), nullptr, 1, true);
    tScriptCmdHud* idle = mHud->spawnInternal(Vx::hashString("Script/hud/Idle.vxs"), nullptr, 1, true);
    ASSERT_TRUE(once && idle);
    EXPECT_EQ(once->getState(), Vx::Task::STATE_DYING) << "its only thread ended";
    EXPECT_EQ(mHud->getRunningCount(), 2u) << "until the housekeeping";
    mHud->dropEndedTasks();
    EXPECT_EQ(mHud->getRunningCount(), 1u);
    EXPECT_EQ(mHud->findScript("Idle.vxs"), idle);

    auto closing = std::make_unique<TestSelector>();
    auto open = std::make_unique<TestSelector>();
    // The ids are read before the selectors are moved into the HUD, since both local pointers are
    // empty afterwards. They are handed out in the order of construction.
    const int32_t closingId = closing->getId();
    const int32_t openId = open->getId();
    EXPECT_EQ(openId, closingId + 1);
    // With one frame counting 1, a timer of 2 is at 1 after the first update and runs out in the
    // second. The other selector has no timer set and survives both.
    closing->setCloseTimer(2.0f);
    mHud->addPlaneSelector(std::move(closing));
    mHud->addPlaneSelector(std::move(open));
    mHud->updatePlaneSelectors();  // without a timer one frame is 1
    EXPECT_EQ(mHud->getPlaneSelectorCount(), 2u);
    mHud->updatePlaneSelectors();
    EXPECT_EQ(mHud->findPlaneSelector(closingId), nullptr);
    EXPECT_NE(mHud->findPlaneSelector(openId), nullptr);
    mHud->removePlaneSelector(openId);
    EXPECT_EQ(mHud->getPlaneSelectorCount(), 0u);
}

TEST_F(GameHudTest, ThePrioritySortSlotAndTheWorldMapList) {
    EXPECT_EQ(mHud->getPrioritySort(0), nullptr);
    mHud->sortPriorities();  // nothing set: nothing to do
    auto sort = std::make_unique<Vx::cHudPrioritySort>();
    Vx::cHudPrioritySort* held = sort.get();
    Vx::cHudGroupRef group = mFrameworkHud->createGroup(1);
    // Neither id can stay: the group exists but has no widgets, and no group has the id 999999.
    held->mGroupIds = {group.getId(), 999999};
    // The HUD takes over ownership; held is only for looking, and must not be used once the slot
    // is set to null further down.
    mHud->setPrioritySort(std::move(sort));
    EXPECT_EQ(mHud->getPrioritySort(0), held);
    EXPECT_EQ(mHud->getPrioritySort(1), nullptr);
    mHud->sortPriorities();
    EXPECT_TRUE(held->mGroupIds.empty()) << "applied: ids without a live, filled group leave";
    mHud->setPrioritySort(nullptr);
    EXPECT_EQ(mHud->getPrioritySort(0), nullptr);

    mHud->addWorldMapGroup(*group.get());
    // Group lists are found by the hash of their name, and a name that was never added gives an
    // empty list.
    EXPECT_EQ(mHud->getGroupList(Vx::hashString("WorldMap")), std::vector<int32_t>{group.getId()});
    EXPECT_TRUE(mHud->getGroupList(Vx::hashString("Other")).empty());
}

// --- the hide test ------------------------------------------------------------------------

class HudHideTest : public GameHudFixture {
protected:
    void TearDown() override {
        // The stage refers to mDatabase, so its task is ended while the database still exists. The
        // check is needed because not every test calls setStage().
        if (mBg) mBg->killTasks();
        mAction.reset();
        mBg.reset();
        GameHudFixture::TearDown();
    }
    // The first call builds the background, the database and the stage; later calls only rewrite
    // the flags. As mStage is not cleared when the tasks are killed, a call after killTasks()
    // would not bring the stage back.
    void setStage(uint32_t flags) {
        if (!mBg) mBg = std::make_unique<sBg>();
        if (!mDatabase) mDatabase = makeStageDatabase("Stage");
        mDatabase->mStageFlags = flags;
        if (!mStage) {
            // The scheduler takes the task.
            mStage = new tBg(*mDatabase);
            mBg->addTask(mStage);
        }
    }

    std::unique_ptr<sAction> mAction;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<cBgDatabase> mDatabase;
    tBg* mStage = nullptr;
};

TEST_F(HudHideTest, MaskBitsSelectSceneDemoAndStageConditions) {
    struct CASE_T {
        uint32_t mMask;
        uint32_t mScene;
        uint32_t mDemo;
        uint32_t mStage;
        bool mHidden;
    };
    constexpr uint32_t kHideGauge = cBgDatabase::FLAG_HIDE_GAUGE;
    constexpr uint32_t kHideHp = cBgDatabase::FLAG_HIDE_GAUGE_HP;
    constexpr uint32_t kTime = cBgDatabase::FLAG_TIME_DISABLE;
    // Each mask bit asks about its own conditions, and one that holds is enough. Bits 0x02, 0x04
    // and 0x08 look at stage flags, 0x10 at the demo, 0x20 at one scene bit. With mask 0x08 the
    // scene value 0x80, the demo and both gauge flags are set, but none of them belongs to that
    // bit, so nothing hides. 0x3FFFFF sets every scene bit below 0x400000 and still does not
    // trigger 0x20.
    const CASE_T cases[] = {
        {0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, false},  // mask 0 never hides
        {0x02, 0x80, 0, 0, true},
        {0x02, 0, 0x01, 0, true},
        {0x02, 0, 0x11, 0, false},  // a demo with bit 4 does not count
        {0x02, 0, 0, kHideGauge, true},
        {0x04, 0, 0, kHideGauge, false},
        {0x04, 0, 0, kHideHp, true},
        {0x08, 0x100, 0, 0, true},
        {0x08, 0, 0, kTime, true},
        {0x08, 0x80, 0x01, kHideGauge | kHideHp, false},
        {0x01, 0x40, 0, 0, true},  // the pause menu is open
        {0x02, 0x40, 0, 0, true},
        {0x01, 0x80040, 0, 0, false},  // with bit 19
        {0x01, 0x80, 0x01, kHideGauge | kTime, false},
        {0x10, 0, 0x01, 0, true},
        {0x10, 0, 0x10, 0, false},
        {0x20, 0x400000, 0, 0, true},
        {0x20, 0x3FFFFF, 0xFF, 0xFFFF, false},
        {0x3F, 0, 0, 0, false},
    };
    // No in-game process: nothing hides.
    setStage(0xFFFFFFFFu);
    // Every stage flag is set here, so only the absence of the in-game process can keep the answer
    // false for all 64 masks.
    for (uint32_t mask = 0; mask < 0x40; ++mask) EXPECT_FALSE(::sHud::isHidden(mask)) << mask;

    mAction = std::make_unique<sAction>();
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "mask " << c.mMask << " scene " << c.mScene << " demo "
                                        << c.mDemo << " stage " << c.mStage);
        mAction->mScene.mSceneFlags = c.mScene;
        mAction->mDemo.mFlags = c.mDemo;
        setStage(c.mStage);
        EXPECT_EQ(::sHud::isHidden(c.mMask), c.mHidden);
    }
    // Without a stage its flags count as clear.
    mBg->killTasks();
    mAction->mScene.mSceneFlags = 0;
    mAction->mDemo.mFlags = 0;
    // 0x0E joins the three mask bits that look at stage flags, so the call needs an answer for the
    // stage although there is none.
    EXPECT_FALSE(::sHud::isHidden(0x0E));
}

// A widget with a query mask is hidden for the frames in which the test holds; whole groups
// are never hidden by it.
TEST_F(HudHideTest, AWidgetsDrawAsksTheHideTestFrameByFrame) {
    mAction = std::make_unique<sAction>();
    Vx::cHudGroup* group = mFrameworkHud->getGroups(0).front().get();
    // The widget lives on the stack and is tied to the group by its pointer only, without being
    // added. That is why the pointer is cleared again before the widget is destroyed.
    Vx::tHudBase widget;
    widget.mpGroup = group;
    // The mask the widget hands to the hide test when it is drawn; the scene value set below meets
    // its condition.
    widget.mExtraFlagCode = ::sHud::HIDE_SCENE;
    widget.updateA();
    widget.updateC();

    mAction->mScene.mSceneFlags = 0x400000;
    mFrameworkHud->applyGroupHook();
    EXPECT_EQ(group->mHookValue, 0u) << "the per-group ask is left empty";
    // The answer arrives during draw() and is kept in bit 0 of the extra flags, which makes
    // isDrawable() false.
    widget.draw();
    EXPECT_EQ(widget.getExtraFlags() & 1u, 1u);
    EXPECT_FALSE(widget.isDrawable());

    mAction->mScene.mSceneFlags = 0;
    // No update runs between the two draws, so the draw alone is enough to take the flag back.
    widget.draw();
    EXPECT_EQ(widget.getExtraFlags() & 1u, 0u);
    EXPECT_TRUE(widget.isDrawable());

    // A widget without a mask is never asked.
    mAction->mScene.mSceneFlags = 0xFFFFFFFFu;
    widget.mExtraFlagCode = 0;
    widget.draw();
    EXPECT_TRUE(widget.isDrawable());
    widget.mpGroup = nullptr;
}

// --- speech balloons and listed widgets ---------------------------------------------------

namespace {
// The type name is what marks a widget as a balloon; in everything else it behaves like the plain
// widget placed beside it.
class TestBalloon : public Vx::tHudBase {
public:
    const char* typeName() const override { return "Fukidashi"; }
};

// Gives a widget a position and size and runs both updates, so that calcBounds() has current
// values to work with.
void place(Vx::tHudBase& widget, float x, float y, float w, float h) {
    widget.mAlign = Vx::tHudBase::LT;
    widget.mWidth = w;
    widget.mHeight = h;
    widget.mPos[0].setValue(x);
    widget.mPos[1].setValue(y);
    widget.updateA();
    widget.updateC();
}
}  // namespace

TEST_F(GameHudTest, BoxesOverlapBalloonsRaisedAtTheTopAndListedWidgets) {
    Vx::tHudBase plain;
    place(plain, 100, 100, 50, 50);
    Vx::Vec3 lo, hi;
    // The cases are built from the computed bounds and not from the numbers passed to place(), so
    // they hold however the bounds follow from position and size.
    plain.calcBounds(&lo, &hi);
    const std::vector<Vx::tHudBase*> listed{&plain};
    const auto box = [](float x0, float y0, float x1, float y1) {
        return std::pair{Vx::Vec3(x0, y0, 0), Vx::Vec3(x1, y1, 0)};
    };
    struct CASE_T {
        float x0, y0, x1, y1;
        bool mOverlaps;
    };
    // Edges belong to the box: a shared edge or a single shared corner already counts as overlap,
    // and a gap of 0.01 does not.
    const CASE_T cases[] = {
        {hi.x, lo.y, hi.x + 10, hi.y, true},           // touching the right edge
        {hi.x + 0.01f, lo.y, hi.x + 10, hi.y, false},  // just right of it
        {lo.x - 10, lo.y - 10, lo.x, lo.y, true},      // touching the top-left corner
        {lo.x - 10, lo.y - 10, lo.x, lo.y - 0.5f, false},
        {lo.x + 1, lo.y + 1, hi.x - 1, hi.y - 1, true},  // inside
    };
    for (const CASE_T& c : cases) {
        const auto [mn, mx] = box(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(::sHud::overlapsBalloon(mn, mx, &listed), c.mOverlaps) << c.x0 << "," << c.y0;
        // The plain widget is in no group, so only the list passed in can make it count.
        EXPECT_FALSE(::sHud::overlapsBalloon(mn, mx)) << "no balloon, no list";
    }

    // A balloon in list 2's first group counts 32 units above its box; a plain widget there
    // is no balloon.
    Vx::cHudGroup* balloons = mFrameworkHud->getGroups(2).front().get();
    auto* balloon = new TestBalloon;
    auto* other = new Vx::tHudBase;
    place(*balloon, 400, 400, 50, 50);
    // Both widgets cover the same box, so a plain widget wrongly taken for a balloon would show up
    // after the balloon is killed.
    place(*other, 400, 400, 50, 50);
    balloons->addWidget(balloon);
    balloons->addWidget(other);
    mTasks->add(balloon, 7);
    mTasks->add(other, 7);
    Vx::Vec3 bLo, bHi;
    balloon->calcBounds(&bLo, &bHi);
    // The box reaches from 40 to 32 units above the balloon and so just touches the raised top
    // edge. Moving its lower edge to 32.5 above leaves a gap of half a unit.
    auto [aboveLo, aboveHi] = box(bLo.x, bLo.y - 40, bHi.x, bLo.y - 32);
    EXPECT_TRUE(::sHud::overlapsBalloon(aboveLo, aboveHi));
    aboveHi.y = bLo.y - 32.5f;
    EXPECT_FALSE(::sHud::overlapsBalloon(aboveLo, aboveHi));
    auto [belowLo, belowHi] = box(bLo.x, bHi.y + 0.5f, bHi.x, bHi.y + 10);
    EXPECT_FALSE(::sHud::overlapsBalloon(belowLo, belowHi)) << "only the top grows";
    // No frame runs after this, so the balloon is still in its group and only its state excludes
    // it.
    balloon->kill();
    EXPECT_FALSE(::sHud::overlapsBalloon(bLo, bHi)) << "a dying balloon no longer counts";
    // An explicit null list is accepted and gives the same answer as leaving the argument out.
    EXPECT_FALSE(::sHud::overlapsBalloon(bLo, bHi, nullptr));
}

}  // namespace
}  // namespace yoha::test
