/*
 * Exercises the game's configuration object purely through text in memory: its defaults, a read
 * whose stored format version differs, and a full read, write and read-again cycle. Each test
 * builds its own sConfig and feeds it JSON through readText. The version key decides how much of
 * the text is taken, so the tests compare fields after the read and not just its result.
 */
#include "sConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool readText(sConfig& config, const std::string& text) {
    return config.readOnMemory(text.data(), text.size());
}

TEST(GameConfig, DefaultsOverrideTheEngineVolumesAndFeatureLevel) {
    sConfig config;
    EXPECT_EQ(sConfig::get(), &config);
    EXPECT_EQ(config.mDxFeature, 2);
    EXPECT_EQ(config.mSoundVolMaster, 50);
    EXPECT_EQ(config.mSoundVolBgm, 40);
    EXPECT_EQ(config.mSoundVolSe, 40);
    EXPECT_EQ(config.mSoundVolVoice, 100);
    EXPECT_EQ(config.mFpsLimit, 60);
    EXPECT_EQ(config.mLastSaveSlot, 255);
    EXPECT_EQ(config.mAccessoryDisp, 2);
}

TEST(GameConfig, AnotherFormatVersionKeepsEverythingButTheVersions) {
    sConfig config;
    // 0x10003 differs from the 0x10004 that makeFileText writes. The read still returns true and
    // takes uVersion and uUniqueId, but the limit of 30 and the volume of 7 are ignored.
    ASSERT_TRUE(readText(config, R"({"-":[{"uVersion":"0x10003","uUniqueId":"201112","mFpsLimit":"30",
                                     "mSoundVolSe":"7"}]})"));
    EXPECT_EQ(config.uVersion, 0x10003u);
    EXPECT_EQ(config.uUniqueId, 201112u);
    EXPECT_EQ(config.mFpsLimit, 60);
    EXPECT_EQ(config.mSoundVolSe, 40);
    EXPECT_TRUE(config.mbNoConfigRead);
}

TEST(GameConfig, ReadsItsKeysKeepsOnlyTheStoredFlagsAndWritesThemBack) {
    sConfig config;
    // 65540 is 0x10004 in decimal, so either notation is accepted. Debug_WeatherFix is dropped on
    // reading.
    ASSERT_TRUE(readText(config, R"({"-":[{"uVersion":"65540","Flag":"TemperatureF,Debug_WeatherFix,",
                                     "mFpsLimit":"30","mLastSaveSlot":"3","mTanboQuality":"1",
                                     "mSoundVolSe":"7"}]})"));
    EXPECT_EQ(config.mFlags, sConfig::FLAG_TEMPERATURE_F);
    EXPECT_EQ(config.mFpsLimit, 30);
    EXPECT_EQ(config.mLastSaveSlot, 3);
    EXPECT_EQ(config.mTanboQuality, 1);
    EXPECT_EQ(config.mSoundVolSe, 7);

    std::string text = config.makeFileText();
    // Searching backwards from position 0 can match only at the very start, so this compares a
    // prefix and leaves the later keys open.
    EXPECT_EQ(
        text.rfind(
            "{\n\t\"-\":[\n\t\t{\n\t\t\t\"uVersion\"\t: \"0x10004\",\n\t\t\t\"uUniqueId\"\t: \"210918\",\n"
            "\t\t\t\"Flag\"\t: \"TemperatureF,\",\n\t\t\t\"mFpsLimit\"\t: \"30\",\n",
            0),
        0u)
        << text;
    sConfig again;
    ASSERT_TRUE(readText(again, text));
    EXPECT_EQ(again.mFlags, sConfig::FLAG_TEMPERATURE_F);
    EXPECT_EQ(again.mFpsLimit, 30);
    EXPECT_EQ(again.mLastSaveSlot, 3);
    EXPECT_EQ(again.mSoundVolSe, 7);
}

}  // namespace
