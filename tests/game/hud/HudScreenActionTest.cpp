/*
 * Runs the handlers behind several HUD screens against small layouts and checks the texts,
 * colours, sizes and gauge values they leave in the widgets. A typical test loads a layout, sets
 * game state by hand, calls sHud::callScreenCommand on the loaded group and reads the widgets back
 * by name; others call the HudScreen helpers or the cSpecDate calculations directly. The fixtures
 * build on ActionScreenTest, which adds bosses to the shared character teams. State set by a test
 * has to be in place before the command runs, since the widgets change during that call.
 */
#include "hud/HudScreenAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "character/cChrEnemy.h"
#include "character/iChrLife.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "game/stage/StageTestSupport.h"
#include "hud/HudScreenCommands.h"
#include "hud/sHud.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "quest/iRTTicket.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "village/cSpecFood.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudGauge.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace yoha::test {
namespace {

// An enemy with a boss gauge number, a variant and a main life of 100 HP.
class GaugeBossCharacter : public tCharacter {
public:
    // The variant goes into the upper four bits of mColor, so variant 2 is stored as 0x20 and
    // makes the name code Kappa_2. The maximum of 100 HP lets a test read an HP value as a
    // percentage.
    GaugeBossCharacter(uint32_t id, uint8_t gauge, uint8_t variant = 0) {
        mId = id;
        mName = "Kappa";
        mColor = static_cast<uint8_t>(variant << 4);
        setFlag(0, CHR_FLAG_BOSS);
        mEnemy = std::make_unique<cChrEnemy>(this, CHR_ENEMY_BLOCK_T{});
        mEnemy->mBossGauge = gauge;
        getMainLife()->mHpMaxFunc = [] { return 100u; };
    }
    // Both values are in HP out of 100. The trailing value is written last, so it stands whatever
    // setHp does to the gauge.
    void setLife(float hp, float trailing) {
        getMainLife()->setHp(hp);
        getMainLife()->mGaugeHp = trailing;
    }
};

// A travel ticket of a row with its points and the points that reveal it.
class ActionScreenRow : public iRTTicket {
public:
    // The points are set directly here, which is why read has nothing to parse.
    ActionScreenRow(uint8_t points, uint8_t reveal) {
        mPoints = points;
        mRevealPoints = reveal;
    }
    uint8_t getKind() const override { return 0; }

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override {
        (void)target;
        (void)words;
    }
};
class ActionScreenTicket : public iTravelTicket {
public:
    // Body and completion are fixed by the test, so a row's text can be checked without playing
    // out the condition behind a ticket.
    ActionScreenTicket(const iRTTicket& row, std::string body, bool complete)
        : iTravelTicket(row), mBody(std::move(body)) {
        mComplete = complete ? 1 : 0;
    }
    uint8_t getKind() const override { return 0; }
    std::string makeTextBody() const override { return mBody; }
    // The same text is given for complete and open tickets, so an empty progress cell can only
    // come from the code that fills the row.
    std::string makeProgressText() const override { return "1/3"; }
    std::string mBody;
};

// The sizes feed the expected numbers: the name background is at least 10 wide and adds a cap of
// 24 to the text, and the damage bar is 200 wide, which turns a life share into an offset.
constexpr const char* kGaugeBossLayout = R"({"Hud": [
    {"Class": "Font", "mName": "Name"},
    {"Class": "CapBar", "mName": "NameBg", "WH": "10,30", "mCapSize[0]": "24"},
    {"Class": "GaugeRect", "mName": "Gauge"},
    {"Class": "Texture", "mName": "GaugeDamage", "WH": "200,30"}]})";

class ActionScreenTest : public HudScreenFixture {
protected:
    // The fixture owns the boss through mBosses while the team gets a plain pointer. The returned
    // reference stays valid when more bosses are added, because the vector moves its unique_ptrs
    // and not the characters.
    GaugeBossCharacter& addBoss(uint32_t id, uint8_t gauge, uint8_t variant = 0) {
        mBosses.push_back(std::make_unique<GaugeBossCharacter>(id, gauge, variant));
        mCharacters->getTeam(1).add(mBosses.back().get());
        return *mBosses.back();
    }
    // Bosses leave the team before the base teardown and are freed last, so the team holds no
    // pointer to a freed boss. A test may have taken a boss out already, so remove is also called
    // here for characters that are no longer in the team.
    void TearDown() override {
        for (auto& boss : mBosses) mCharacters->getTeam(1).remove(boss.get());
        HudScreenFixture::TearDown();
        mBosses.clear();
    }
    std::vector<std::unique_ptr<GaugeBossCharacter>> mBosses;
};

// --- the boss gauge

TEST_F(ActionScreenTest, TheBossGaugeShowsTheLowestGaugeGroupAndItsMeanLife) {
    // Command 0 builds the list of bosses and command 1 updates the bars from it. Two bosses share
    // gauge 0 and a third has gauge 1, so the build has to pick the first two and leave the third
    // out of the mean.
    residentTexts("Text/CharacterName.csvtxt", {{"Kappa", "Kappa"}, {"Kappa_2", "Blue Kappa"}});
    Vx::cHudGroup& group = *loadLayout("Param/Hud/GameMain/GaugeBoss.json", kGaugeBossLayout);
    // An update before any build shows nothing and answers 0.
    EXPECT_EQ(sHud::callScreenCommand(group, 1, 0, 0), 0);

    GaugeBossCharacter& first = addBoss(11, 0, 2);
    GaugeBossCharacter& second = addBoss(12, 0);
    addBoss(13, 1);
    EXPECT_EQ(sHud::callScreenCommand(group, 0, 0, 0), 1);
    auto& name = widget<Vx::tHudFont>(group, "Name");
    EXPECT_EQ(name.mCsvPath, "Text/CharacterName.csvtxt");
    // The code comes from the first boss of the group: its name Kappa plus its variant 2. The
    // second boss has variant 0 and would give no such suffix.
    EXPECT_EQ(name.mCsvCode, "Kappa_2");
    auto& back = widget<Vx::tHudCapBar>(group, "NameBg");
    // The background follows the measured text width plus the cap of 24, and its layout width of
    // 10 serves as the lower limit.
    EXPECT_FLOAT_EQ(back.mWidth, std::max(10.0f, 24.0f + name.mWidth));

    first.setLife(40.0f, 70.0f);
    second.setLife(80.0f, 90.0f);
    // Mean life is (40 + 80) / 200 = 0.6 and mean trailing life is (70 + 90) / 200 = 0.8. A third
    // boss in the sum would change both.
    EXPECT_EQ(sHud::callScreenCommand(group, 1, 0, 0), 1);
    auto& gauge = widget<Vx::iHudGauge>(group, "Gauge");
    EXPECT_FLOAT_EQ(gauge.mValue.mNow, 0.6f);
    auto& ghost = widget(group, "GaugeDamage");
    EXPECT_FALSE(hidden(ghost));
    // The damage bar starts where the life ends, at -200 x 0.6 = -120, and is scaled to the
    // difference of the two means, 0.8 - 0.6 = 0.2.
    EXPECT_FLOAT_EQ(ghost.mPos[0].mCurrent, -200.0f * 0.6f);
    EXPECT_NEAR(ghost.mScale[0].mCurrent, 0.8f - 0.6f, 1e-6f);

    // The first boss is destroyed: it counts as empty, the count stays 2.
    mCharacters->getTeam(1).remove(&first);
    EXPECT_EQ(sHud::callScreenCommand(group, 1, 0, 0), 1);
    // With the count still 2, the remaining boss gives 80 / 200 = 0.4 for life and 90 / 200 = 0.45
    // for the trailing part. Dividing by the bosses still present would make the gauge jump up to
    // 0.8 when one is beaten.
    EXPECT_FLOAT_EQ(gauge.mValue.mNow, 0.4f);
    EXPECT_NEAR(ghost.mScale[0].mCurrent, 0.45f - 0.4f, 1e-6f);

    // Rebuilding with the same lowest group kept as it is; the second boss with no trailing HP
    // hides the ghost bar.
    second.setLife(80.0f, 0.0f);
    EXPECT_EQ(sHud::callScreenCommand(group, 1, 0, 0), 1);
    // The trailing mean is now 0, below the life mean of 0.4, so there is no lost part to draw and
    // the bar is hidden instead of getting a negative scale.
    EXPECT_TRUE(hidden(ghost));
    mCharacters->getTeam(1).remove(&second);
    // With both listed bosses gone the update answers 0, yet it still writes the gauge, so the bar
    // ends at 0 and does not keep its last value.
    EXPECT_EQ(sHud::callScreenCommand(group, 1, 0, 0), 0);
    EXPECT_FLOAT_EQ(gauge.mValue.mNow, 0.0f);
}

// With the gauge-0 bosses gone, a build shows the next group; with no boss at all the list is
// emptied and the name left as it was.
TEST_F(ActionScreenTest, ABossGaugeBuildMovesToTheNextGroupAndEmpties) {
    Vx::cHudGroup& group = *loadLayout("Param/Hud/GameMain/GaugeBoss.json", kGaugeBossLayout);
    GaugeBossCharacter& low = addBoss(21, 0);
    GaugeBossCharacter& high = addBoss(22, 3, 1);
    // A boss marked kNoBossGauge stays in the team for the whole test, so the final build also
    // shows that such a boss does not count as a group of its own.
    addBoss(23, cChrEnemy::kNoBossGauge);
    EXPECT_EQ(sHud::callScreenCommand(group, 0, 0, 0), 1);
    mCharacters->getTeam(1).remove(&low);
    // Gauge numbers need not follow each other: after group 0 is gone the build goes straight to
    // group 3.
    EXPECT_EQ(sHud::callScreenCommand(group, 0, 0, 0), 1);
    auto& name = widget<Vx::tHudFont>(group, "Name");
    EXPECT_EQ(name.mCsvCode, "Kappa_1");
    high.setLife(50.0f, 50.0f);
    EXPECT_EQ(sHud::callScreenCommand(group, 1, 0, 0), 1);
    // The list now holds one boss, so 50 / 100 = 0.5. Had the removed boss stayed in the count,
    // the result would be 0.25.
    EXPECT_FLOAT_EQ(widget<Vx::iHudGauge>(group, "Gauge").mValue.mNow, 0.5f);

    mCharacters->getTeam(1).remove(&high);
    EXPECT_EQ(sHud::callScreenCommand(group, 0, 0, 0), 0);
    EXPECT_EQ(name.mCsvCode, "Kappa_1");
    // The group keeps one record however often it runs.
    EXPECT_EQ(group.mOwnedObjects.size(), 1u);
}

// --- the status strip

class ActionStatusStripTest : public ActionScreenTest {
protected:
    // Each temperature step gets its own word, so the shown line tells which step was chosen. The
    // cap sizes 20 and 30 return in the expected background widths.
    void SetUp() override {
        ActionScreenTest::SetUp();
        residentTexts("Text/PauseMenu.csvtxt", {{"Top_Right_Weather", "Today"}, {"Top_Right_Ine", "Rice"}});
        residentTexts("Text/Game.csvtxt", {{"TemperatureFormat_C", "~Value~C"},
                                           {"TemperatureSwing_Cold", "cold"},
                                           {"TemperatureSwing_Cool", "cool"},
                                           {"TemperatureSwing_Normal", "normal"},
                                           {"TemperatureSwing_Warm", "warm"},
                                           {"TemperatureSwing_Hot", "hot"}});
        residentTexts("Text/Tanbo/Tanbo.csvtxt", {{"IneStatus_Phase_None", "none"}});
        mGroup = loadLayout("Param/Hud/Pause/TopRightStatus.json", R"({"Hud": [
            {"Class": "Font", "mName": "Weather", "Position": "12,0,0"},
            {"Class": "CapBar", "mName": "WeatherBgL", "mCapSize[0]": "20"},
            {"Class": "Texture", "mName": "WeatherBgS"},
            {"Class": "Font", "mName": "IneState"},
            {"Class": "CapBar", "mName": "IneStateBg", "mCapSize[0]": "30"},
            {"Class": "Font", "mName": "Kohaku"}]})");
    }
    // Gives the live calendar that the handler reads, so changes made through it show on the next
    // command.
    cSpecDate& date() { return *mSpec->getDate(); }
    // Recent temperatures that make today's deviation d.
    void setDeviation(float d) {
        // The histories are set to zero to read the deviation they do not account for, then all
        // are set to the rest. If that base were 2, a wanted deviation of 5 would need histories
        // of 3. This relies on an equal change in all histories moving the deviation by the same
        // amount, and on the other date fields being set beforehand.
        std::fill(std::begin(date().mTmpHistories), std::end(date().mTmpHistories), 0.0f);
        const float base = date().getTemperatureDeviation();
        std::fill(std::begin(date().mTmpHistories), std::end(date().mTmpHistories), d - base);
    }
    Vx::cHudGroup* mGroup = nullptr;
};

// The percentage in the line is the chance of rain, whichever sky is named. The 20C is
// mTemperature as set below, also in the snow case. The five deviations fall into five different
// steps of the swing, so each word is seen once.
TEST_F(ActionStatusStripTest, TheWeatherLineNamesTheLikeliestSkyAndTheSwing) {
    // Spring's second third is mild, winter's first below 5 degrees; mLine null: the prayer's
    // shifted chance is checked against the calendar's own sum.
    const struct {
        const char* mName;
        uint8_t mSeason;
        uint8_t mThird;
        float mRain;
        float mCloud;
        uint8_t mPray;
        int32_t mPrayAgo;
        float mDeviation;
        const char* mLine;
    } cases[] = {
        {"equal cloud and rain: cloud", 0, 1, 0.5f, 0.5f, 0, 0, -1.0f,
         "Today ~WeatherCloud~ 50% 20C(normal)"},
        {"rain wins in spring", 0, 1, 0.8f, 0.1f, 0, 0, -3.0f, "Today ~WeatherRain~ 80% 20C(cool)"},
        {"rain in a winter third: snow", 3, 0, 0.8f, 0.1f, 0, 0, -5.0f, "Today ~WeatherSnow~ 80% 20C(cold)"},
        {"a dry prayer two thirds ago", 0, 1, 0.8f, 0.1f, 2, 2, 1.0f, nullptr},
        {"a prayer four thirds ago", 0, 1, 0.8f, 0.1f, 2, 4, 5.0f, "Today ~WeatherRain~ 80% 20C(hot)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        date().mDate.mMonth = c.mSeason;
        date().mDate.mDay = c.mThird;
        date().mTemperature = 20.0f;
        date().mWeatherReport.mPercents[0] = {c.mRain, c.mCloud};
        date().mPray = c.mPray;
        // The prayer is stored as an absolute day index, so its age is taken off today's index.
        // This has to follow the month and day above, from which the index is worked out.
        date().mPrayTotalDay = date().getDayIndex() - c.mPrayAgo;
        setDeviation(c.mDeviation);
        EXPECT_EQ(sHud::callScreenCommand(*mGroup, 0, 0, 0), 0);
        const std::string& line = widget<Vx::tHudFont>(*mGroup, "Weather").getText();
        if (c.mLine) {
            // For the first case rain and cloud are both 0.5 and the cloud wins the tie. For the
            // last case the prayer is too old to shift the chances, so rain stays at 80%.
            EXPECT_EQ(line, c.mLine);
        } else {
            // Dry by 0.45: rain 0.8 - 0.225 keeps what the cloud cannot give, near 45 %.
            const float rain = date().getWeatherRates(0, 2, 1).mRain;
            EXPECT_NEAR(rain, 0.45f, 1e-5f);
            EXPECT_EQ(line, "Today ~WeatherSun~ " + std::to_string(int(rain * 100.0f)) + "% 20C(warm)");
        }
    }
}

TEST_F(ActionStatusStripTest, TheBackgroundsFitTheLinesAndKohakuIsShown) {
    mSpec->getDb()->mKohaku = 1234;
    EXPECT_EQ(sHud::callScreenCommand(*mGroup, 0, 0, 0), 0);
    auto& weather = widget<Vx::tHudFont>(*mGroup, "Weather");
    auto& rice = widget<Vx::tHudFont>(*mGroup, "IneState");
    // The text is measured with its scale applied, then 12 is taken off and the cap of 20 added.
    // The rice background takes off the same 12, although its line has no position in the layout,
    // and adds its own cap of 30.
    const float large = weather.mWidth * weather.mScale[0].mCurrent - 12.0f + 20.0f;
    EXPECT_FLOAT_EQ(widget(*mGroup, "WeatherBgL").mWidth, large);
    EXPECT_FLOAT_EQ(widget(*mGroup, "WeatherBgS").mWidth, 0.4f * large);
    EXPECT_FLOAT_EQ(widget(*mGroup, "IneStateBg").mWidth,
                    rice.mWidth * rice.mScale[0].mCurrent - 12.0f + 30.0f);
    EXPECT_EQ(rice.getText(), "Rice : none");
    EXPECT_EQ(widget<Vx::tHudFont>(*mGroup, "Kohaku").getText(), "~Kohaku~ 1234");

    // The weather report's layout runs the same handler and fills only its own line.
    Vx::cHudGroup& report = *loadLayout("Param/Hud/GameMain/WeatherReport.json",
                                        R"({"Hud": [{"Class": "Font", "mName": "Weather"}]})");
    EXPECT_EQ(sHud::callScreenCommand(report, 0, 0, 0), 0);
    EXPECT_EQ(widget<Vx::tHudFont>(report, "Weather").getText(), weather.getText());
}

// Kind 1 raises the rain and kind 2 lowers both chances, and the effect fades as the index grows.
// At index 2 a dry prayer takes 0.1125 from each: 0.3 - 0.1125 = 0.1875. On day 2 at index 1 it
// takes 0.225 from each; the cloud has just 0.1, so the missing 0.125 comes off the rain: 0.6 -
// 0.225 - 0.125 = 0.25.
TEST(ActionWeatherRatesTest, PrayersShiftTheChancesAndTheSwingHasFiveSteps) {
    cSpecDate date;
    date.mWeatherReport.mPercents[0] = {0.3f, 0.3f};
    date.mWeatherReport.mPercents[2] = {0.6f, 0.1f};
    const struct {
        uint8_t mDay;
        uint8_t mKind;
        uint8_t mIndex;
        float mRain;
        float mCloud;
    } cases[] = {
        {0, 0, 0, 0.3f, 0.3f},                                // no prayer
        {0, 2, 255, 0.3f, 0.3f},                              // no prayer index
        {0, 2, 0, 0.0f, 0.0f},                                // dry: both drop by 0.45
        {0, 2, 2, 0.1875f, 0.1875f}, {0, 1, 0, 1.0f, 0.0f},   // rain: rain up by 0.9, cloud in what is left
        {0, 1, 2, 0.525f, 0.3f},     {2, 2, 1, 0.25f, 0.0f},  // cloud runs out: rain keeps the sum
        {7, 0, 0, 0.6f, 0.1f},                                // days past the report read its last day
    };
    for (const auto& c : cases) {
        const WEATHER_REPORT_T::PERCENTS_T rates = date.getWeatherRates(c.mDay, c.mKind, c.mIndex);
        EXPECT_NEAR(rates.mRain, c.mRain, 1e-6f)
            << int(c.mDay) << " " << int(c.mKind) << " " << int(c.mIndex);
        EXPECT_NEAR(rates.mCloud, c.mCloud, 1e-6f)
            << int(c.mDay) << " " << int(c.mKind) << " " << int(c.mIndex);
    }
    // The upper end of a step belongs to it: -4, -2, 0 and 2 still give steps 0, 1, 2 and 3, and a
    // value just above falls into the next one.
    const std::pair<float, uint8_t> swings[] = {{-9.0f, 0}, {-4.0f, 0}, {-3.9f, 1}, {-2.0f, 1}, {-1.0f, 2},
                                                {0.0f, 2},  {0.1f, 3},  {2.0f, 3},  {2.1f, 4},  {30.0f, 4}};
    for (const auto& [deviation, swing] : swings)
        EXPECT_EQ(cSpecDate::getTemperatureSwing(deviation), swing) << deviation;
}

// --- the status page

class ActionStatusPageTest : public ActionScreenTest {
protected:
    void SetUp() override {
        ActionScreenTest::SetUp();
        residentTexts("Text/Game.csvtxt", {{"Status_Wp", "WP"}, {"Status_Vital", "Vital"}});
        mGroup = loadLayout("Param/Hud/Pause/Status.json", R"({"Hud": [
            {"Class": "Font", "mName": "LevelValue"},
            {"Class": "Font", "mName": "LifeValue"},
            {"Class": "GaugeRect", "mName": "LifeGauge"},
            {"Class": "Font", "mName": "HungryValue"},
            {"Class": "GaugeRect", "mName": "HungryGauge"},
            {"Class": "Menu", "mName": "ParameterMenu"},
            {"Class": "VScroll", "mName": "BuffText"}]})");
    }
    // Character 0 is the one whose values the status page shows.
    cSpecCharacter& heroine() { return *mSpec->getCharacter(0); }
    // Registers an enchant the way the page looks it up, by the hash of its code. At most three
    // levels make sense here, since three level values are given and level i points at value i, so
    // level 3 reads 30. The names and comments are filled for all languages, so the current
    // language does not matter. The database takes ownership and the returned reference points at
    // the stored entry.
    cEnchantDatabase& addEnchant(const std::string& code, uint16_t row, uint8_t levels,
                                 const std::string& name) {
        auto entry = std::make_unique<cEnchantDatabase>(code, row);
        entry->mCode = Vx::hashString(code);
        for (std::string& text : entry->mName) text = name;
        for (std::string& text : entry->mComment) text = name + " does ~Value~";
        entry->setLevelValues({10, 20, 30});
        entry->mLevelCount = levels;
        entry->mDefinition.mLevels.resize(levels);
        for (uint8_t i = 0; i < levels; ++i) entry->mDefinition.mLevels[i].mValueIndex = i;
        auto* kept = static_cast<cEnchantDatabase*>(mSpec->getDb()->registDatabase(std::move(entry)));
        return *kept;
    }
    Vx::cHudGroup* mGroup = nullptr;
};

// The level is the rice potential divided by 100, cut to a whole number, plus 1: 450 gives 4 + 1 =
// 5 and 9799 gives 97 + 1 = 98. Without the limits 9900 would give 100 and -50 would fall below 1.
TEST_F(ActionStatusPageTest, TheLevelFollowsTheBaseRiceWithinOneTo99) {
    const std::pair<double, const char*> cases[] = {{-50.0, "1"},   {0.0, "1"},     {450.0, "5"},
                                                    {9799.0, "98"}, {9900.0, "99"}, {10000.0, "99"}};
    for (const auto& [potential, shown] : cases) {
        // All potentials get the same number, so their mean is that number too.
        std::fill(std::begin(mSpec->getTanbo()->StatusIne->Potential),
                  std::end(mSpec->getTanbo()->StatusIne->Potential), potential);
        sHud::callScreenCommand(*mGroup, 0, 0, 0);
        EXPECT_EQ(widget<Vx::tHudFont>(*mGroup, "LevelValue").getText(), shown) << potential;
    }
}

TEST_F(ActionStatusPageTest, LifeHungerAndParameterRowsWithTheirBonuses) {
    heroine().mHp = 57.5f;
    mSpec->getFood()->mHungry = 0.5f;
    // The bonus index is one above the row index in the menu: bonus 2 shows in row 1 and bonus 3
    // in row 2, below the WP row.
    heroine().mFoodBonus[3] = -3;  // Vital
    heroine().mFoodBonus[2] = 5;   // Strength
    sHud::callScreenCommand(*mGroup, 0, 0, 0);
    // The maximum is asked for after the bonuses are set, so the expected text includes whatever
    // they change. The 57.5 HP appear as 58, while the gauge keeps the fraction.
    const uint32_t hpMax = heroine().calcHpMax();
    EXPECT_EQ(widget<Vx::tHudFont>(*mGroup, "LifeValue").getText(), "58/" + std::to_string(hpMax));
    auto& life = widget<Vx::iHudGauge>(*mGroup, "LifeGauge");
    EXPECT_FLOAT_EQ(life.mValue.mMax, static_cast<float>(hpMax));
    EXPECT_FLOAT_EQ(life.mValue.mNow, std::min(57.5f, static_cast<float>(hpMax)));
    // Hunger is a share of a rate that can differ from 100%. At a rate of 1.0 the text would be
    // 50/100 and the gauge 95 wide; the width stops growing at a rate of 2.0, which is 190.
    const float rate = heroine().calcHungerRate() / 100.0f;
    EXPECT_EQ(widget<Vx::tHudFont>(*mGroup, "HungryValue").getText(),
              std::to_string(int(0.5f * rate * 100 + 0.5f)) + "/" + std::to_string(int(rate * 100 + 0.5f)));
    EXPECT_FLOAT_EQ(widget(*mGroup, "HungryGauge").mWidth, std::min(rate, 2.0f) * 95.0f);

    auto& menu = widget<Vx::tHudMenu>(*mGroup, "ParameterMenu");
    ASSERT_EQ(menu.getRows().size(), 6u);
    const Vx::cHudMenuRowData& wp = *menu.getRows()[0];
    EXPECT_EQ(cellText(wp, 1), "WP");
    EXPECT_EQ(cellText(wp, 2), std::to_string(heroine().mWpMax));
    // The bonus cell of the WP row is hidden when the calculated maximum equals the base value, as
    // there is no difference to show.
    EXPECT_EQ(hidden(*wp.mColumns[3]->getHud()), heroine().calcWpMax() == heroine().mWpMax);
    const Vx::cHudMenuRowData& strength = *menu.getRows()[1];
    EXPECT_EQ(cellText(strength, 3), "5");
    // A gain needs the plus sign as a prefix and is green. A loss already carries its minus sign
    // in the number, so its prefix is empty and its colour red.
    EXPECT_EQ(*strength.mColumns[3]->getFont()->getPrefix(), "+");
    EXPECT_EQ(cellColor(strength, 3), 0xff90ff90u);
    const Vx::cHudMenuRowData& vital = *menu.getRows()[2];
    EXPECT_EQ(cellText(vital, 1), "Vital");
    EXPECT_EQ(cellText(vital, 3), "-3");
    EXPECT_EQ(*vital.mColumns[3]->getFont()->getPrefix(), "");
    EXPECT_EQ(cellColor(vital, 3), 0xffff9090u);
    EXPECT_FALSE(hidden(*vital.mColumns[3]->getHud()));
    EXPECT_EQ(vital.mColumns[3]->getFont()->mFontKind, 3);
    EXPECT_EQ(menu.mColumnLayout.at(2).mAlign, 2);
    EXPECT_NE(menu.mColumnLayout.at(3).mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH, 0);
    // A second run rebuilds the rows rather than adding to them.
    sHud::callScreenCommand(*mGroup, 0, 0, 0);
    EXPECT_EQ(menu.getRows().size(), 6u);
}

// The character lists Guard before Swift, but the page goes by the row numbers given to
// addEnchant, 2 before 7. Nobody has no database entry and adds no text. Guard is held at level 4
// and limited to its 3 levels, while Swift has a single level and shows no number.
TEST_F(ActionStatusPageTest, TheBuffTextListsKnownEnchantsInItemOrder) {
    addEnchant("Guard", 7, 3, "Guard");
    addEnchant("Swift", 2, 1, "Swift");
    heroine().mPassiveEnchants.push_back({Vx::hashString("Guard"), {Vx::hashString("Guard"), 4}});
    heroine().mPassiveEnchants.push_back({Vx::hashString("Nobody"), {Vx::hashString("Nobody"), 1}});
    heroine().mPassiveEnchants.push_back({Vx::hashString("Swift"), {Vx::hashString("Swift"), 1}});
    auto& scroll = widget<Vx::tHudVScroll>(*mGroup, "BuffText");
    sHud::callScreenCommand(*mGroup, 0, 0, 0);
    ASSERT_EQ(scroll.getRows().size(), 3u);
    EXPECT_EQ(scroll.getRows()[0]->mText, "~Leader~Swift");
    EXPECT_EQ(scroll.getRows()[1]->mText, "~Leader~Guard 3");
    EXPECT_EQ(scroll.getRows()[2]->mText, "");
    // Command 1 shows the comments instead of the names, with ~Value~ replaced by the value of the
    // limited level: level 1 gives 10 and level 3 gives 30.
    sHud::callScreenCommand(*mGroup, 1, 0, 0);
    ASSERT_EQ(scroll.getRows().size(), 3u);
    EXPECT_EQ(scroll.getRows()[0]->mText, "~Leader~Swift does 10");
    EXPECT_EQ(scroll.getRows()[1]->mText, "~Leader~Guard does 30");
}

// --- travel rows, the quest page and enemy levels

TEST_F(ActionScreenTest, TravelRowsHideTicketsUntilTheirStarsAreEarned) {
    // The rows are declared before the travel, so they are destroyed after the tickets built from
    // them.
    ActionScreenRow first(1, 0);
    ActionScreenRow second(2, 2);
    ActionScreenRow third(3, 1);
    cTravel travel;
    auto stage = std::make_unique<cTravelStage>();
    stage->mTickets.push_back(std::make_unique<ActionScreenTicket>(first, "Reach the gate", true));
    stage->mTickets.push_back(std::make_unique<ActionScreenTicket>(second, "Beat the boss", false));
    stage->mTickets.push_back(std::make_unique<ActionScreenTicket>(third, "Find the bell", false));
    travel.addStage(std::move(stage));
    Vx::cHudGroup& group =
        *loadLayout("Param/Hud/Test/Travel.json", R"({"Hud": [{"Class": "Menu", "mName": "List"}]})");
    auto& menu = widget<Vx::tHudMenu>(group, "List");
    for (uint8_t variant : {0, 1}) {
        SCOPED_TRACE(int(variant));
        // Clearing first makes the count of three below that of a single call.
        menu.clearRows();
        HudScreen::addTravelTicketRows(menu, travel, variant);
        ASSERT_EQ(menu.getRows().size(), 3u);
        const HudScreen::TRAVEL_ROW_COLORS_T& colors = HudScreen::kTravelRowColors[variant];
        const Vx::cHudMenuRowData& done = *menu.getRows()[0];
        EXPECT_EQ(cellText(done, 1), "Reach the gate");
        EXPECT_EQ(cellText(done, 2), "1/3");
        EXPECT_EQ(cellText(done, 3), "~RankStar~1");
        EXPECT_EQ(cellColor(done, 1), colors.mAchieved);
        EXPECT_EQ(done.mColumns[1]->getFont()->mOutlineColor.mCurrent.value, colors.mOutline);
        const Vx::cHudMenuRowData& locked = *menu.getRows()[1];
        // A hidden ticket keeps its row but shows question marks, no progress and the colour of an
        // open ticket, so the player sees that there is something left to earn.
        EXPECT_EQ(cellText(locked, 1), "????");
        EXPECT_EQ(cellText(locked, 2), "");
        EXPECT_EQ(cellColor(locked, 1), colors.mOpen);
        EXPECT_EQ(cellText(*menu.getRows()[2], 1), "Find the bell");
        EXPECT_EQ(menu.getRows()[2]->mColumns[2]->getFont()->mFontKind, 3);
    }
    EXPECT_NE(menu.mColumnLayout.at(0).mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH, 0);
    EXPECT_EQ(menu.mColumnLayout.at(2).mAlign, 2);
}

// Without a selector and without a stage the page shows no quest and no travel.
TEST_F(ActionScreenTest, TheQuestPageWithoutSelectorShowsTheStageHeading) {
    Vx::cHudGroup& group = *loadLayout("Param/Hud/Pause/QuestInfo.json", R"({"Hud": [
        {"Class": "Texture", "mName": "Head"}, {"Class": "Texture", "mName": "Icon"},
        {"Class": "Font", "mName": "Name"}, {"Class": "Font", "mName": "Comment"},
        {"Class": "Menu", "mName": "Ticket"}, {"Class": "Menu", "mName": "TravelList"}]})");
    auto& list = widget<Vx::tHudMenu>(group, "TravelList");
    // A leftover row is added so that the empty list at the end shows that the handler clears it,
    // not that it was never filled.
    list.addRow();
    EXPECT_EQ(sHud::callScreenCommand(group, 77, 0, 0), 0);
    EXPECT_FLOAT_EQ(widget<Vx::tHudTexture>(group, "Head").mLayers[0].mTU.mCurrent, 0.625f);
    EXPECT_FLOAT_EQ(widget<Vx::tHudTexture>(group, "Icon").mLayers[0].mTU.mCurrent, 0.5f);
    // The ticket menu is folded away by a vertical scale of 0, because there is no quest whose
    // tickets it could list.
    EXPECT_FLOAT_EQ(widget(group, "Ticket").mScale[1].mCurrent, 0.0f);
    EXPECT_TRUE(list.getRows().empty());
    EXPECT_EQ(widget<Vx::tHudFont>(group, "Comment").getText(), "");
}

// The quest page over a loaded stage: the stage's place name, and the travel whose table is
// named after that stage, not the first travel of the list; a stage without a travel, or with
// a travel of no tickets, shows none.
class QuestPageStageTest : public ActionScreenTest {
protected:
    // The order matters: the csv callback and the tables must be there before setupTravels reads
    // them, and the travels must exist before a page asks for one. Kin_Main_01 comes first among
    // the tables, so a page that took the first travel would be noticed when Cove_01 is loaded.
    void SetUp() override {
        ActionScreenTest::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTravel());
        residentTexts(
            "Text/Event/Place.csvtxt",
            {{"Place_Kin", "Golden Hall"}, {"Place_Cove", "Blue Cove"}, {"Place_Field", "Open Field"}});
        const auto row = [](const char* bg, const char* sub, const char* count, const char* points,
                            const char* reveal, const char* text) {
            std::vector<std::string> cells = {bg, "Action", sub, count, points, reveal, "-"};
            // Seven fixed columns are followed by one text per language, matching the header
            // below; the resize fills all languages with the same text.
            cells.resize(7 + iRTTicket::kLanguageCount, text);
            return cells;
        };
        std::vector<std::string> header = {"Bg", "Kind", "Sub", "Target", "Point", "Reveal", "Cond"};
        for (uint8_t i = 0; i < iRTTicket::kLanguageCount; ++i) header.push_back("Text" + std::to_string(i));
        resident("Param/Game/Travel/Kin_Main_01.csvtr",
                 csvTable(header, {row("Kin_Gate", "Parry", "1", "5", "0", "Parry at the gate")}));
        resident("Param/Game/Travel/Cove_01.csvtr",
                 csvTable(header, {row("Cove_Beach", "Parry", "2", "1", "0", "Parry on the beach"),
                                   row("Cove_Cave", "ShotReflect", "3", "2", "1", "Reflect in the cave")}));
        // A table with a header and no rows still counts as a travel, which is why three are
        // expected. Road_01 gets a stage but no table, which gives the case of no travel at all.
        resident("Param/Game/Travel/Field_01.csvtr", csvTable(header, {}));
        mSpec->getEvent()->setupTravels();
        ASSERT_EQ(mSpec->getEvent()->getTravels().size(), 3u);
        mBg = std::make_unique<sBg>();
        for (const auto& [name, place] :
             {std::pair{"Kin_Main_01", "Place_Kin"}, std::pair{"Cove_01", "Place_Cove"},
              std::pair{"Field_01", "Place_Field"}, std::pair{"Road_01", "Place_Field"}}) {
            mDatabases.push_back(makeStageDatabase(name));
            mDatabases.back()->mPlaceName = place;
        }
    }
    // The stage tasks were made from the databases, so they are killed first and the databases
    // freed last. The base teardown runs while mBg still exists.
    void TearDown() override {
        mBg->killTasks();
        ActionScreenTest::TearDown();
        mBg.reset();
        mDatabases.clear();
    }
    // The stage of the name becomes the loaded one; the scheduler owns its task.
    void load(const std::string& name) {
        // The previous stage goes first, so the current task found below can only be the new one.
        // A name without a database adds no task and fails the assertion, which ends this helper
        // but not the calling test.
        mBg->killTasks();
        for (const auto& database : mDatabases) {
            if (database->mName == name) mBg->addTask(new tBg(*database));
        }
        ASSERT_NE(mBg->getCurrentTask(), nullptr) << name;
    }

    std::unique_ptr<sBg> mBg;
    std::vector<std::unique_ptr<cBgDatabase>> mDatabases;
};

TEST_F(QuestPageStageTest, TheLoadedStageShowsItsOwnTravel) {
    Vx::cHudGroup& group = *loadLayout("Param/Hud/Pause/QuestInfo.json", R"({"Hud": [
        {"Class": "Texture", "mName": "Head"}, {"Class": "Texture", "mName": "Icon"},
        {"Class": "Font", "mName": "Name"}, {"Class": "Font", "mName": "Comment"},
        {"Class": "Menu", "mName": "Ticket"}, {"Class": "Menu", "mName": "TravelList"}]})");
    auto& list = widget<Vx::tHudMenu>(group, "TravelList");
    const auto icon = [&group] { return widget<Vx::tHudTexture>(group, "Icon").mLayers[0].mTU.mCurrent; };

    load("Cove_01");
    EXPECT_EQ(sHud::callScreenCommand(group, 0, 0, 0), 0);
    EXPECT_EQ(widget<Vx::tHudFont>(group, "Name").getText(), "Blue Cove");
    EXPECT_FLOAT_EQ(icon(), 0.0f) << "a travel with tickets";
    EXPECT_FLOAT_EQ(widget<Vx::tHudTexture>(group, "Head").mLayers[0].mTU.mCurrent, 0.625f);
    ASSERT_EQ(list.getRows().size(), 2u) << "the stage's travel, not the first one";
    EXPECT_EQ(cellText(*list.getRows()[0], 1), "Parry on the beach");
    // The goal of 2 comes from the table's Target column, and no parry has been counted yet.
    EXPECT_EQ(cellText(*list.getRows()[0], 2), "0/2");
    EXPECT_EQ(cellText(*list.getRows()[1], 1), "????") << "one star short";
    EXPECT_EQ(cellColor(*list.getRows()[0], 1), HudScreen::kTravelRowColors[1].mOpen);

    // The first ticket done earns the star that reveals the second, on the next call.
    cTravel& travel = *mSpec->getEvent()->findTravel(Vx::hashString("Cove_01"));
    // Setting the flag is enough: the page counts the stars again when it is called. The first
    // ticket is worth 1 star and the second is revealed at 1.
    travel.getStages()[0]->mTickets[0]->mComplete = 1;
    sHud::callScreenCommand(group, 0, 0, 0);
    ASSERT_EQ(list.getRows().size(), 2u) << "rows are rebuilt, not added";
    EXPECT_EQ(cellColor(*list.getRows()[0], 1), HudScreen::kTravelRowColors[1].mAchieved);
    EXPECT_EQ(cellText(*list.getRows()[1], 1), "Reflect in the cave");

    const struct {
        const char* mStage;
        const char* mPlace;
    } without[] = {{"Field_01", "Open Field"}, {"Road_01", "Open Field"}};  // no tickets; no travel
    for (const auto& c : without) {
        SCOPED_TRACE(c.mStage);
        load(c.mStage);
        sHud::callScreenCommand(group, 0, 0, 0);
        EXPECT_EQ(widget<Vx::tHudFont>(group, "Name").getText(), c.mPlace);
        EXPECT_FLOAT_EQ(icon(), 0.5f);
        EXPECT_TRUE(list.getRows().empty());
    }
}

TEST_F(ActionScreenTest, QuestRowsDimEntriesPastTheAccepted) {
    Vx::cHudGroup& group = *loadLayout("Param/Hud/Test/QuestRow.json", R"({"Hud": [
        {"Class": "Texture", "mName": "Bg"}, {"Class": "Texture", "mName": "Icon"},
        {"Class": "Font", "mName": "Name"}]})");
    cResourceQuest quest;
    for (std::string& name : quest.mNames) name = "Lost cat";
    // With true the background and the name's outline turn grey while the name itself stays
    // readable.
    HudScreen::fillQuestRow(group, &quest, true);
    EXPECT_EQ(widget(group, "Bg").mColor[0].mCurrent.value, 0xff808080u);
    EXPECT_EQ(widget<Vx::tHudFont>(group, "Name").getText(), "Lost cat");
    EXPECT_EQ(widget<Vx::tHudFont>(group, "Name").mOutlineColor.mCurrent.value, 0xff808080u);
    EXPECT_FLOAT_EQ(widget<Vx::tHudTexture>(group, "Icon").mLayers[0].mTU.mCurrent, 0.5f);
    // The same group is filled again without a quest: the grey must go back to white and the old
    // name must be removed, as rows are reused for other entries.
    HudScreen::fillQuestRow(group, nullptr, false);
    EXPECT_EQ(widget(group, "Bg").mColor[3].mCurrent.value, 0xffffffffu);
    EXPECT_EQ(widget<Vx::tHudFont>(group, "Name").getText(), "");
}

// The level is in tenths and blends the parameters of two neighbouring rows: 25 lies halfway
// between level 2 (200) and level 3 (300), so 250. Below level 1 the first row is scaled down from
// 100. The result is shown in hundreds: a small rest as in 220 is dropped, a middle one as in 250
// or 354 adds a plus, and a large one as in 280 goes up to the next number.
TEST(ActionEnemyLevelTest, LevelsInTenthsReadAsWholeLevelsWithPlus) {
    std::vector<cSpecTanbo::LEVEL_T> rows(4);
    const uint16_t parameters[] = {100, 200, 300, 480};
    for (size_t i = 0; i < rows.size(); ++i) rows[i].mParameter = parameters[i];
    const struct {
        uint16_t mLevel;
        const char* mText;
    } cases[] = {
        {25, "2+"},  // 250 between 200 and 300
        {28, "3"},   // 280
        {22, "2"},   // 220
        {0, "0"},    // row 0 at fraction 0
        {5, "0+"},   // 100 x 0.5
        {9, "1"},    // 100 x 0.9
        {33, "3+"},  // 300 + 180 x 0.3 = 354
        {35, "4"},   // 390
        {40, "5"},   // at the row count: the last row, 480
        {990, "5"},  // far past it
    };
    for (const auto& c : cases) EXPECT_EQ(HudScreen::makeEnemyLevelText(c.mLevel, rows), c.mText) << c.mLevel;
    // Without rows there is nothing to blend, and the text falls back to 0 for a level that would
    // otherwise read 2+.
    EXPECT_EQ(HudScreen::makeEnemyLevelText(25, {}), "0");
}

}  // namespace
}  // namespace yoha::test
