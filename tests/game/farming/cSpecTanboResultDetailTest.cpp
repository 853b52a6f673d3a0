/*
 * Checks the result screen's text for a rice year, and how water, soil and text cope with gaps in
 * the tuning table and values out of range. The fixture fills the text tables so that the output
 * of makeDetailText tells which key was looked up. Tests write the fields of the result record,
 * the story flags and the year's tendencies, then compare the whole text or one line picked by
 * lineOf. The last fixture swaps in a tuning table with gaps and zeros and steps water and soil
 * directly, without running the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FarmingFixture.h"
#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "sConfig.h"

namespace yoha::test {
namespace {

// The result screen's texts, each showing its key ("Result_Detail_" left out): names read as
// their keys, value templates as "key=~Value~".
class SpecTanboResultDetailTest : public FarmingFixture {
protected:
    // SetUp and BlocksByTheStory set this flag by name, so it gets a row in the flag table.
    void editTables() override {
        for (const char* flag : {"399_Sub_Yohamon_TanemomiSenbetsu_Begin,bool,0,1,-"}) mFlags.push_back(flag);
    }
    void beforeSetUp() override {
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        std::vector<std::vector<std::string>> soilwork;
        // The same text goes into the Japanese and the English column, so the expected lines do
        // not depend on the language in use.
        const auto add = [](std::vector<std::vector<std::string>>& rows, const std::string& key,
                            const std::string& text) {
            rows.push_back({key, text, text});
        };
        // rfind with position 0 tests only the start of the key, so the prefix is removed there
        // and nowhere else; keys such as Soilwork_Yoha stay whole.
        const auto shown = [](std::string key) {
            const std::string prefix = "Result_Detail_";
            if (key.rfind(prefix, 0) == 0) key.erase(0, prefix.size());
            return key;
        };
        // Templates with several placeholders or a layout of their own are written out; the loop
        // below makes the plain ones, which hold a single ~Value~ after the key.
        add(soilwork, "Result_Detail_ClimateTendency", "Climate ~Rainfall~ ~Temperature~");
        add(soilwork, "Result_Detail_SoilworkHead", "[~Soilwork~]");
        add(soilwork, "Result_Detail_SoilworkHead2", "[~Soilwork~ ~Sub~]");
        add(soilwork, "Result_Detail_Taokoshi_StoneErase", "Taokoshi_StoneErase=~Value~/~ValueMax~");
        for (const char* key :
             {"Taokoshi_PlowRate", "Taokoshi_Motogoe", "Senbetsu_Tool", "Senbetsu_Weight", "Ikubyo_Tool",
              "Yoha_Day", "Yoha_Interval", "Ikusei_Sunlight", "Ikusei_Temperature", "Ikusei_WaterDepth",
              "Ikusei_Weed", "Ikusei_Insect", "Ikusei_BunketsuB_Nakaboshi", "Syukaku_Day", "Hasahoshi_Dry",
              "Dakkoku_Time", "Momisuri_Time", "Momisuri_SeimaiBuai"})
            add(soilwork, std::string("Result_Detail_") + key, std::string(key) + "=~Value~");
        std::vector<std::string> names = {"Result_Detail_On", "Result_Detail_Off",
                                          "Result_Detail_Ikusei_WaterDepth_Shallow",
                                          "Result_Detail_Ikusei_WaterDepth_Deep"};
        // The names come from the game's own array, as do those of the grades and growth stages
        // below, so a name added there gets its text without a change here.
        for (const char* type : iSoilwork::kTypeNames) names.push_back(std::string("Soilwork_") + type);
        for (const char* tool : {"DoroTsubo", "ShioTsubo"})
            names.push_back(std::string("Result_Detail_Senbetsu_Tool_") + tool);
        for (const char* tool : {"Atsumaki", "Usumaki"})
            names.push_back(std::string("Result_Detail_Ikubyo_Tool_") + tool);
        for (const char* grade : cSpecTanboResult::kSpacingGradeNames)
            names.push_back(std::string("Yoha_Result_Interval_") + grade);
        for (const char* grade : cSpecTanboResult::kPolishGradeNames)
            names.push_back(std::string("Momisuri_SeimaiBuai_") + grade);
        for (const char* group : {"Time_Morning", "Time_Afternoon", "Time_Night", "Scale_Small",
                                  "Scale_Middle", "Scale_Large", "Yoha_Day_Early", "Yoha_Day_Standard",
                                  "Yoha_Day_Late", "Season_Early", "Season_Middle", "Season_Late"})
            names.push_back(std::string("Result_Detail_") + group);
        for (const std::string& key : names) add(soilwork, key, shown(key));
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        resident("Text/Tanbo/Soilwork.csvtxt", csvTable(header, soilwork));

        std::vector<std::vector<std::string>> game;
        for (const char* name : {"Standard", "Drought", "HeavyRain"})
            add(game, std::string("Rainfall_") + name, std::string("Rainfall_") + name);
        for (const char* name : {"Cold", "Cool", "Normal", "Warm", "Hot"})
            add(game, std::string("TemperatureSwing_") + name, std::string("TemperatureSwing_") + name);
        add(game, "TemperatureFormat_C", "~Value~C");
        add(game, "TemperatureFormat_F", "~Value~F");
        resident("Text/Game.csvtxt", csvTable(header, game));

        std::vector<std::vector<std::string>> paddy;
        for (const char* stage : cSpecTanboResult::kGrowthRecordNames)
            add(paddy, std::string("IkuseiPhase_") + stage, std::string("IkuseiPhase_") + stage);
        resident("Text/Tanbo/Tanbo.csvtxt", csvTable(header, paddy));
    }
    void SetUp() override {
        // The base fixture has to run first, because result() and date() reach into the game it
        // sets up. The record, the tendencies and the story flags are then cleared, so each test
        // turns on just what it needs; with the config's mFlags at 0, temperatures read in
        // Celsius.
        FarmingFixture::SetUp();
        mConfig = std::make_unique<sConfig>();
        mConfig->mFlags = 0;
        result().reset();
        date().mTendencies[0] = TENDENCY_T{};
        for (const char* flag :
             {"FreePlay", "202_Inasaku2nd_Begin", "399_Sub_Yohamon_TanemomiSenbetsu_Begin"})
            setFlag(flag, false);
    }
    void TearDown() override {
        mConfig.reset();
        FarmingFixture::TearDown();
    }

    cSpecTanboResult& result() { return *tanbo().getResult(); }
    // The line that begins with a prefix, or "(none)".
    static std::string lineOf(const std::string& text, const std::string& prefix) {
        // Gives the first match, so for a prefix found in several growth blocks it is the line of
        // the earliest one. A newline at the end of the text leaves at equal to the size and ends
        // the loop, while a last line without a newline is still checked before the break.
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.rfind(prefix, 0) == 0) return line;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return "(none)";
    }

    std::unique_ptr<sConfig> mConfig;
};

// The lines of a growth record that has no time. The four blocks of the empty year share them with
// the two middle blocks of the full year, whose records are left unset.
constexpr const char* kEmptyRecord =
    "Ikusei_Sunlight=0\n"
    "Ikusei_Temperature=0.0C (TemperatureSwing_Normal)\n"
    "Ikusei_WaterDepth=0% (Ikusei_WaterDepth_Shallow)\n"
    "Ikusei_Weed=Scale_Small\n"
    "Ikusei_Insect=Scale_Small\n";

// A new year's record without any flag: the climate, planting, the four growth records with
// no time (0, "Normal"), harvest, drying, threshing and hulling at hour 0 (Night).
TEST_F(SpecTanboResultDetailTest, GoldenTextOfAnEmptyYear) {
    // The blocks for tilling, seed selection and raising seedlings are absent because their flags
    // are off, and of the growth blocks only BunketsuB ends with a Nakaboshi line. Comparing the
    // whole text also fixes the order of the blocks, the blank line between them and the single
    // newline at the end.
    const std::string expected = std::string("Climate Rainfall_Standard TemperatureSwing_Normal\n\n") +
                                 "[Soilwork_Yoha]\n"
                                 "Yoha_Day=Yoha_Day_Early\n"
                                 "Yoha_Interval=Yoha_Result_Interval_Standard\n\n" +
                                 "[Soilwork_Ikusei IkuseiPhase_Nae]\n" + kEmptyRecord + "\n" +
                                 "[Soilwork_Ikusei IkuseiPhase_BunketsuA]\n" + kEmptyRecord + "\n" +
                                 "[Soilwork_Ikusei IkuseiPhase_BunketsuB]\n" + kEmptyRecord +
                                 "Ikusei_BunketsuB_Nakaboshi=Off\n\n" +
                                 "[Soilwork_Ikusei IkuseiPhase_Syussui]\n" + kEmptyRecord + "\n" +
                                 "[Soilwork_Syukaku]\n"
                                 "Syukaku_Day=Season_Early\n\n"
                                 "[Soilwork_Hasahoshi]\n"
                                 "Hasahoshi_Dry=0\n\n"
                                 "[Soilwork_Dakkoku]\n"
                                 "Dakkoku_Time=Time_Night\n\n"
                                 "[Soilwork_Momisuri]\n"
                                 "Momisuri_Time=Time_Night\n"
                                 "Momisuri_SeimaiBuai=Momisuri_SeimaiBuai_Momi\n";
    EXPECT_EQ(result().makeDetailText(), expected);
}

// A full year in free play: every block, with its figures.
TEST_F(SpecTanboResultDetailTest, GoldenTextOfAFullYearInFreePlay) {
    setFlag("FreePlay");
    date().mTendencies[0].mRainfall = 1;
    date().mTendencies[0].mTmpSwing = 3;
    cSpecTanboResult& r = result();
    r.mFlag = cSpecTanboResult::FLAG_BASE_MANURE;
    // Shown in percent without decimals, so 0.755 reads 75.
    r.mTaokoshi_PlowRate = 0.755f;
    r.mTaokoshi_StoneErase = 7;
    r.mSenbetsu_Tool = 3;
    // The weight is 1 + 0.3 * rate, so 0.5 gives 1.15, with the rate itself beside it as 50%.
    r.mSenbetsu_WeightRate = 0.5f;
    r.mIkubyo_Tool = 4;
    r.mYoha_Day = 2;
    r.mYoha_Interval = -0.3f;
    // The first number is the time, and the sums after it are divided by it. Here 5 / 10 gives
    // sunlight 50 and 2 / 10 a water depth of 20%; in record 3, 1 / 4 gives 25 and 2 / 4 gives
    // 50%. The third number over the time is multiplied by 24 for the temperature: 10 / 10 gives
    // 24.0 and 20 / 4 gives 120.0. It reads Hot here, where it exceeds the fourth number, and Cold
    // in record 3, where it is below it.
    r.IkuseiInfoes[0] = {10.0, 5.0, 10.0, 5.0, 2.0, 0.3, 0.6};
    r.IkuseiInfoes[3] = {4.0, 1.0, 20.0, 25.0, 2.0, 0.5, 0.19};
    // The Nakaboshi line is read from the plant's state in the soil and not from the result
    // record, so the onset is set there. 0.5 reads On; the untouched state of the empty year reads
    // Off.
    tanbo().getSoil()->getIneGrow().getState(cSpecTanboIneState::TYPE_NAKABOSHI)->mOnset = 0.5;
    r.mSyukaku_Day = 7;
    r.mHasahoshi_DryRate = 0.8f;
    r.mDakkoku_Time = 25.5f;
    r.mMomisuri_Time = 14.0f;
    r.mMomisuri_SeimaiBuai = 5;
    const std::string expected = std::string("Climate Rainfall_Drought TemperatureSwing_Warm\n\n") +
                                 "[Soilwork_Taokoshi]\n"
                                 "Taokoshi_PlowRate=75\n"
                                 "Taokoshi_StoneErase=7/10\n"
                                 "Taokoshi_Motogoe=On\n\n"
                                 "[Soilwork_Senbetsu]\n"
                                 "Senbetsu_Tool=Senbetsu_Tool_ShioTsubo\n"
                                 "Senbetsu_Weight=1.15 (50%)\n\n"
                                 "[Soilwork_Ikubyo]\n"
                                 "Ikubyo_Tool=Ikubyo_Tool_Atsumaki\n\n"
                                 "[Soilwork_Yoha]\n"
                                 "Yoha_Day=Yoha_Day_Standard\n"
                                 "Yoha_Interval=Yoha_Result_Interval_Close\n\n"
                                 "[Soilwork_Ikusei IkuseiPhase_Nae]\n"
                                 "Ikusei_Sunlight=50\n"
                                 "Ikusei_Temperature=24.0C (TemperatureSwing_Hot)\n"
                                 "Ikusei_WaterDepth=20% (Ikusei_WaterDepth_Shallow)\n"
                                 "Ikusei_Weed=Scale_Middle\n"
                                 "Ikusei_Insect=Scale_Large\n\n"
                                 "[Soilwork_Ikusei IkuseiPhase_BunketsuA]\n" +
                                 kEmptyRecord + "\n" + "[Soilwork_Ikusei IkuseiPhase_BunketsuB]\n" +
                                 kEmptyRecord +
                                 "Ikusei_BunketsuB_Nakaboshi=On\n\n"
                                 "[Soilwork_Ikusei IkuseiPhase_Syussui]\n"
                                 "Ikusei_Sunlight=25\n"
                                 "Ikusei_Temperature=120.0C (TemperatureSwing_Cold)\n"
                                 "Ikusei_WaterDepth=50% (Ikusei_WaterDepth_Deep)\n"
                                 "Ikusei_Weed=Scale_Large\n"
                                 "Ikusei_Insect=Scale_Small\n\n"
                                 "[Soilwork_Syukaku]\n"
                                 "Syukaku_Day=Season_Middle\n\n"
                                 "[Soilwork_Hasahoshi]\n"
                                 "Hasahoshi_Dry=80\n\n"
                                 "[Soilwork_Dakkoku]\n"
                                 "Dakkoku_Time=Time_Night\n\n"
                                 "[Soilwork_Momisuri]\n"
                                 "Momisuri_Time=Time_Afternoon\n"
                                 "Momisuri_SeimaiBuai=Momisuri_SeimaiBuai_Buzuki4\n";
    EXPECT_EQ(r.makeDetailText(), expected);

    // In Fahrenheit through the HUD's temperature text.
    mConfig->mFlags = sConfig::FLAG_TEMPERATURE_F;
    // 24.0 * 9 / 5 + 32 = 75.2. The prefix includes the value because each growth block has a
    // temperature line; a different figure would give "(none)".
    EXPECT_EQ(lineOf(r.makeDetailText(), "Ikusei_Temperature=75.2F"),
              "Ikusei_Temperature=75.2F (TemperatureSwing_Hot)");
}

// The tilling block comes with free play or the second rice year; seed selection and raising
// seedlings with free play or Yohamon's seed-selection story; their tools only when one of
// theirs was used.
TEST_F(SpecTanboResultDetailTest, BlocksByTheStory) {
    struct CASE_T {
        const char* mFlag;
        bool mbTilling, mbSelection;
    };
    for (const CASE_T& c :
         {CASE_T{nullptr, false, false}, CASE_T{"202_Inasaku2nd_Begin", true, false},
          CASE_T{"399_Sub_Yohamon_TanemomiSenbetsu_Begin", false, true}, CASE_T{"FreePlay", true, true}}) {
        SCOPED_TRACE(c.mFlag ? c.mFlag : "no flag");
        // Turns on the row's own flag and switches the others off again. The null check comes
        // first because a std::string must not be compared with the null pointer that the row
        // without a flag holds.
        for (const char* flag :
             {"FreePlay", "202_Inasaku2nd_Begin", "399_Sub_Yohamon_TanemomiSenbetsu_Begin"})
            setFlag(flag, c.mFlag && std::string(flag) == c.mFlag);
        const std::string text = result().makeDetailText();
        EXPECT_EQ(lineOf(text, "[Soilwork_Taokoshi]") != "(none)", c.mbTilling);
        EXPECT_EQ(lineOf(text, "Taokoshi_Motogoe=Off") != "(none)", c.mbTilling);
        EXPECT_EQ(lineOf(text, "[Soilwork_Senbetsu]") != "(none)", c.mbSelection);
        EXPECT_EQ(lineOf(text, "[Soilwork_Ikubyo]") != "(none)", c.mbSelection);
        EXPECT_EQ(lineOf(text, "Senbetsu_Tool="), "(none)") << "no tool chosen";
        EXPECT_EQ(lineOf(text, "Ikubyo_Tool="), "(none)");
    }
    setFlag("FreePlay");
    // Both fields share one numbering of tools: 2 and 3 belong to seed selection, 4 and 5 to
    // raising seedlings. Each number is written to both fields, so a tool line must appear only in
    // the block the tool belongs to, and 1 and 6 give none.
    for (uint8_t tool : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(int(tool));
        result().mSenbetsu_Tool = tool;
        result().mIkubyo_Tool = tool;
        const std::string text = result().makeDetailText();
        EXPECT_EQ(lineOf(text, "Senbetsu_Tool=") != "(none)", tool == 2 || tool == 3);
        EXPECT_EQ(lineOf(text, "Ikubyo_Tool=") != "(none)", tool == 4 || tool == 5);
    }
}

// The graded lines over their boundaries: spacing, planting and harvest days, the time of day
// of threshing and hulling, and the weight line with a rate outside 0..1.
TEST_F(SpecTanboResultDetailTest, GradedLines) {
    // The weight rows need the seed-selection block, which is left out without free play or its
    // story flag.
    setFlag("FreePlay");
    struct CASE_T {
        std::function<void(cSpecTanboResult&)> mSet;
        std::string mLine;
    };
    // A bound belongs to the grade above it: -0.6 is Close2 but -0.5 is Close, and -0.15 is
    // already Standard. Morning starts at hour 4, afternoon at 11 and night at 18, after whole
    // days are taken off: 52 - 48 = 4 is morning. The weight uses the rate held to 0..1, so 1.5
    // gives 1.30 and -0.2 gives 1.00, while the percentage beside it shows the rate as it stands.
    const CASE_T cases[] = {
        {[](auto& r) { r.mYoha_Interval = -0.6f; }, "Yoha_Interval=Yoha_Result_Interval_Close2"},
        {[](auto& r) { r.mYoha_Interval = -0.5f; }, "Yoha_Interval=Yoha_Result_Interval_Close"},
        {[](auto& r) { r.mYoha_Interval = -0.15f; }, "Yoha_Interval=Yoha_Result_Interval_Standard"},
        {[](auto& r) { r.mYoha_Interval = 0.15f; }, "Yoha_Interval=Yoha_Result_Interval_Wide"},
        {[](auto& r) { r.mYoha_Interval = 0.5f; }, "Yoha_Interval=Yoha_Result_Interval_Wide2"},
        {[](auto& r) { r.mYoha_Day = 1; }, "Yoha_Day=Yoha_Day_Early"},
        {[](auto& r) { r.mYoha_Day = 3; }, "Yoha_Day=Yoha_Day_Late"},
        {[](auto& r) { r.mSyukaku_Day = 5; }, "Syukaku_Day=Season_Early"},
        {[](auto& r) { r.mSyukaku_Day = 6; }, "Syukaku_Day=Season_Middle"},
        {[](auto& r) { r.mSyukaku_Day = 8; }, "Syukaku_Day=Season_Late"},
        {[](auto& r) { r.mDakkoku_Time = 4.0f; }, "Dakkoku_Time=Time_Morning"},
        {[](auto& r) { r.mDakkoku_Time = 3.99f; }, "Dakkoku_Time=Time_Night"},
        {[](auto& r) { r.mDakkoku_Time = 11.0f; }, "Dakkoku_Time=Time_Afternoon"},
        {[](auto& r) { r.mDakkoku_Time = 18.0f; }, "Dakkoku_Time=Time_Night"},
        {[](auto& r) { r.mDakkoku_Time = 25.5f; }, "Dakkoku_Time=Time_Night"},
        {[](auto& r) { r.mMomisuri_Time = 52.0f; }, "Momisuri_Time=Time_Morning"},
        {[](auto& r) { r.mSenbetsu_WeightRate = 1.5f; }, "Senbetsu_Weight=1.30 (150%)"},
        {[](auto& r) { r.mSenbetsu_WeightRate = -0.2f; }, "Senbetsu_Weight=1.00 (-20%)"},
        {[](auto& r) { r.mSenbetsu_WeightRate = 0.0f; }, "Senbetsu_Weight=1.00 (0%)"},
        {[](auto& r) { r.mMomisuri_SeimaiBuai = 1; }, "Momisuri_SeimaiBuai=Momisuri_SeimaiBuai_Genmai"},
        {[](auto& r) { r.mMomisuri_SeimaiBuai = 11; }, "Momisuri_SeimaiBuai=Momisuri_SeimaiBuai_Hakumai"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLine);
        result().reset();
        c.mSet(result());
        // Looking the line up by its part up to the equals sign and then comparing all of it makes
        // a wrong grade appear in the failure message, instead of just "(none)".
        const std::string prefix = c.mLine.substr(0, c.mLine.find('=') + 1);
        EXPECT_EQ(lineOf(result().makeDetailText(), prefix), c.mLine);
    }
}

// The result texts with tuning tables that lack the field's divisors or hold them near 0:
// "Soil_DryHour" and "Water_ToiHour" missing, "Soil_WetHour" 0, "Water_WeatherHour" with a
// tiny rate for cloud and none for rain and snow.
class PaddyMendsTest : public SpecTanboResultDetailTest {
protected:
    void editTables() override {
        SpecTanboResultDetailTest::editTables();
        // Starts the table again with nothing but its header, so that the keys left out below are
        // really missing and do not keep a value from the base fixture.
        mVarious = tools::cCsvTableWriter({"Code", "Type", "Values"});
        various("Soil_Nutorient_Capacity", "float", "4000");
        various("Soil_WetHour", "float", "0");
        various("Water_WeatherHour", "float", "-48 0.000001");
        various("Water_TemperatureHour", "float", "0.5");
        various("Soil_Nutorient_Adjust", "float", "28.8");
    }
    void SetUp() override {
        SpecTanboResultDetailTest::SetUp();
        tanbo().mHarvestCount = 2;
        setDate(2, 0, 1, 12.0f);
    }
    // Updates water and soil directly and leaves the date where it is. mFrameAdvance counts in
    // units of 288 hours, so 6 hours are 6 / 288, about 0.0208, and 0 hours are a clock that
    // stands still.
    void step(float hours) {
        date().mFrameAdvance = static_cast<double>(hours) / 288.0;
        tanbo().getWater()->update();
        tanbo().getSoil()->update();
    }
};

// Each mend keeps every value a number: a divisor missing or near 0 switches its term off
// whether the clock stands or runs, no capacity gives no ratio, a saved hour of 1e30 or
// infinity still has a time of day, and classes and grades past their tables read as the
// standard ones or white rice.
TEST_F(PaddyMendsTest, MendsTable) {
    cSpecTanboWater& water = *tanbo().getWater();
    cSpecTanboSoil& soil = *tanbo().getSoil();
    struct CASE_T {
        const char* mLabel;
        std::function<void()> mSetup;
        std::function<void()> mCheck;
    };
    // The common start of the cases: both stoppers in, so that neither inlet nor outlet is open,
    // with the given weather and volume. A case about flow pulls a stopper out afterwards, so it
    // must call this first.
    const auto closed = [&](uint8_t weather, float volume) {
        water.mbStopperIn = true;
        water.mbStopperOut = true;
        water.mVolume = volume;
        date().mClimates[1].mWeather = weather;
    };
    // A term that is switched off leaves its value where it was: mDry stays at the 0.5 the loop
    // gives it, and mVolume at the number passed to closed.
    const CASE_T cases[] = {
        {"Soil_DryHour missing", [&] { closed(1, 0.0f); }, [&] { EXPECT_EQ(soil.mDry, 0.5f); }},
        {"Soil_WetHour 0",
         [&] {
             closed(1, 0.5f);
             water.mbStopperOut = false;
             water.mbStopperIn = false;
         },
         [&] { EXPECT_EQ(soil.mDry, 0.5f); }},
        {"Water_ToiHour missing",
         [&] {
             closed(1, 0.5f);
             water.mbStopperIn = false;
         },
         [&] { EXPECT_EQ(water.mVolume, 0.5f); }},
        {"Water_ToiHour missing, outlet out",
         [&] {
             closed(1, 0.5f);
             water.mbStopperOut = false;
         },
         [&] { EXPECT_EQ(water.mVolume, 0.5f); }},
        {"weather rate near 0", [&] { closed(1, 0.2f); }, [&] { EXPECT_EQ(water.mVolume, 0.2f); }},
        {"weather rate missing (rain)", [&] { closed(2, 0.2f); }, [&] { EXPECT_EQ(water.mVolume, 0.2f); }},
        {"weather rate missing (snow), inlet open",
         [&] {
             closed(3, 0.2f);
             water.mbStopperIn = false;
         },
         [&] { EXPECT_EQ(water.mVolume, 0.2f); }},
        {"no nutrient capacity",
         [&] {
             closed(1, 0.0f);
             // With no need there is no capacity, so the stock of 500 is cut to 0, and the ratio,
             // which would be 0 / 0, must come out as 0.
             tanbo().mNeedNutorient = 0.0f;
             for (double& n : soil.Nutorient) n = 500.0;
         },
         [&] {
             for (double n : soil.Nutorient) EXPECT_EQ(n, 0.0);
             EXPECT_EQ(soil.getNutorientRatio(), 0.0f);
             for (float n : soil.forecastNutorient(10.0f)) EXPECT_EQ(n, 0.0f);
         }},
    };
    // Both passes are needed because dividing by 0 gives different results: 0 / 0 with a still
    // clock is NaN, while 6 / 0 with a running one is infinity.
    for (float hours : {0.0f, 6.0f}) {
        for (const CASE_T& c : cases) {
            SCOPED_TRACE(std::string(c.mLabel) + (hours > 0.0f ? ", clock running" : ", clock still"));
            // Restored before each setup, since the last case sets mNeedNutorient to 0; otherwise
            // the second pass would start without any capacity.
            soil.mDry = 0.5f;
            tanbo().mNeedNutorient = 0.5f;
            c.mSetup();
            step(hours);
            c.mCheck();
            // Checked after every case, as a NaN could also reach a value that the case's own
            // check does not look at.
            EXPECT_TRUE(std::isfinite(water.mVolume));
            EXPECT_TRUE(std::isfinite(water.mTemperature));
            EXPECT_TRUE(std::isfinite(soil.mDry));
            for (double n : soil.Nutorient) EXPECT_TRUE(std::isfinite(n));
        }
    }

    struct TEXT_CASE_T {
        const char* mLabel;
        std::function<void(cSpecTanboResult&)> mSet;
        std::string mLine;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A float of 1e30 is far too coarse to hold single hours, so its row stops at "Time_" and
    // accepts any time of day; the comparison below therefore looks at the start of the line only.
    // Infinity and NaN have no hour of the day and read as night. Grades 12 and 255 must read the
    // same as grade 11 above.
    const TEXT_CASE_T texts[] = {
        {"hour 1e30", [](auto& r) { r.mDakkoku_Time = 1e30f; }, "Dakkoku_Time=Time_"},
        {"hour infinity", [=](auto& r) { r.mDakkoku_Time = inf; }, "Dakkoku_Time=Time_Night"},
        {"hour minus infinity", [=](auto& r) { r.mMomisuri_Time = -inf; }, "Momisuri_Time=Time_Night"},
        {"hour NaN", [](auto& r) { r.mMomisuri_Time = std::nanf(""); }, "Momisuri_Time=Time_Night"},
        {"polish grade 12", [](auto& r) { r.mMomisuri_SeimaiBuai = 12; },
         "Momisuri_SeimaiBuai=Momisuri_SeimaiBuai_Hakumai"},
        {"polish grade 255", [](auto& r) { r.mMomisuri_SeimaiBuai = 255; },
         "Momisuri_SeimaiBuai=Momisuri_SeimaiBuai_Hakumai"},
    };
    for (const TEXT_CASE_T& c : texts) {
        SCOPED_TRACE(c.mLabel);
        result().reset();
        c.mSet(result());
        const std::string prefix = c.mLine.substr(0, c.mLine.find('=') + 1);
        EXPECT_EQ(lineOf(result().makeDetailText(), prefix).rfind(c.mLine, 0), 0u);
    }
    result().reset();
    // 7 and 9 lie past the three rainfall names and the five temperature names in the text table.
    date().mTendencies[0].mRainfall = 7;
    date().mTendencies[0].mTmpSwing = 9;
    EXPECT_EQ(lineOf(result().makeDetailText(), "Climate"),
              "Climate Rainfall_Standard TemperatureSwing_Normal");
}

}  // namespace
}  // namespace yoha::test
