// The paddy and rice pages' screen commands over small layouts and a paddy set by hand.
#include "hud/HudScreenPaddy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSwPrmVarious.h"
#include "file/cResourceCsv.h"
#include "flow/sAction.h"
#include "hud/sHud.h"
#include "items/cKeyItemDatabase.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "system/Hash.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudGauge.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudRadarChart.h"
#include "widget/tHudVScroll.h"

namespace yoha::test {
namespace {

using Vx::Color;

// A text and, for a flash, its first and second colour; a still colour gives both the same.
struct SHOWN_T {
    std::string mText;
    uint32_t mFrom;
    uint32_t mTo;
};
// EXPECT_EQ needs this to compare the text and both colours in one check.
bool operator==(const SHOWN_T& a, const SHOWN_T& b) {
    return a.mText == b.mText && a.mFrom == b.mFrom && a.mTo == b.mTo;
}
// GoogleTest finds this by argument-dependent lookup and prints the colours in hex when a
// comparison fails.
void PrintTo(const SHOWN_T& s, std::ostream* os) {
    *os << '"' << s.mText << "\" " << std::hex << s.mFrom << "->" << s.mTo;
}

// Fixture for the paddy pages: it loads small text tables, one event flag and the soil capacity,
// and fixes the date. Tests then set the soil, rice or manure fields directly, open a layout that
// holds just the widgets they check, run the screen command and read the widgets back.
class PaddyScreenTest : public HudScreenFixture {
protected:
    void SetUp() override {
        HudScreenFixture::SetUp();
        // The year text holds its placeholder twice on purpose: the daily report test checks that
        // only the first one is replaced.
        residentTexts("Text/Tanbo/Soilwork.csvtxt", {{"ManureCreate_ParamName_Sustain_Suffix", " hours"},
                                                     {"Result_IneGraph_Year", "Year ~Year~ (~Year~)"}});
        std::vector<std::pair<std::string, std::string>> tanboTexts = {
            {"Ine_DailyReport_Log_Nutorient_0", "Hungry 0"},
            {"Ine_DailyReport_Log_Nutorient_1", "Hungry 1"},
            {"IneStatus_Phase_Nae", "Seedling"}};
        // Each state's text is its own internal name, so the menu tests can expect names such as
        // "Nakaboshi" directly.
        for (const char* state : cSpecTanbo::kStateNames)
            tanboTexts.emplace_back(std::string("IneState_") + state, state);
        // The live records share one index range, with the insects below kFirstWeed and the weeds
        // from there on. The key's prefix has to follow that split or the text is not found.
        for (uint8_t k = 0; k < cSpecTanbo::kLiveCount; ++k)
            tanboTexts.emplace_back(
                std::string(k < iSpecTanboLive::kFirstWeed ? "Insect_" : "Weed_") + cSpecTanbo::kLiveNames[k],
                cSpecTanbo::kLiveNames[k]);
        residentTexts("Text/Tanbo/Tanbo.csvtxt", tanboTexts);
        // The flag starts at 0, meaning not yet manured; setFlag() turns it on where a test needs
        // it.
        resident("Param/Game/EventFlag.csv",
                 "Name,Type,Default,Target,Scenario\rSoilwork_ManuringFirst,bool,0,1,-\r");
        const Vx::cFileContents* flags = mFile->find("Param/Game/EventFlag.csv");
        ASSERT_NE(flags, nullptr);
        mSpec->getEvent()->setupEventFlags(*flags->getResource<Vx::cResourceCsv>());
        // A capacity of 4000: the soil's ratio is its mean nutrient / 4000.
        resident(cSwPrmVarious::kPath, "Code,Type,Value\rSoil_Nutorient_Capacity,float,4000\r");
        // The table above must be resident before this call, which takes the capacity from it.
        tanbo().getVarious().load();
        tanbo().mNeedNutorient = 1.0f;
        mAction = std::make_unique<sAction>();
        // Year 7, season index 1, day index 1, at 12 o'clock. The manure test counts from this
        // hour, and the daily report prints this year.
        mSpec->getDate()->mDate.set(7, 1, 1, 12.0f);
    }
    void TearDown() override {
        // The message system goes while the fixture's world still stands.
        mAction.reset();
        HudScreenFixture::TearDown();
    }
    cSpecTanbo& tanbo() const { return *mSpec->getTanbo(); }
    cSpecTanboSoil& soil() const { return *tanbo().getSoil(); }
    Vx::cHudGroup& open(const std::string& layout, const std::string& widgets) {
        // The caller passes only the widget objects; the enclosing "Hud" list is added here.
        Vx::cHudGroup* group = loadLayout("Param/Hud/" + layout + ".json", "{\"Hud\": [" + widgets + "]}");
        EXPECT_NE(group, nullptr);
        return *group;
    }
    static Vx::tHudFont& font(const Vx::cHudGroup& group, const std::string& name) {
        auto* found = dynamic_cast<Vx::tHudFont*>(group.findHudByName(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Reads the start and end of the first colour. Comparing both tells a flash, where they
    // differ, from a still colour, where they are equal.
    static SHOWN_T shown(const Vx::cHudGroup& group, const std::string& name) {
        const Vx::tHudFont& f = font(group, name);
        return {f.getText(), f.mColor[0].mStart.value, f.mColor[0].mEnd.value};
    }
    // Copies the queued texts without taking them out, so a test that wants a fresh count has to
    // clear the queue itself.
    std::vector<std::string> queuedMessages() const {
        std::vector<std::string> texts;
        for (const auto& entry : mAction->mMsgSystem.mQueue) texts.push_back(entry.mText);
        return texts;
    }
    // The value is set through the flag's text form, so it works on the interface without knowing
    // the flag's type. An unknown name fails here instead of being passed over.
    void setFlag(const char* name, bool on) {
        iEventFlag* flag = mSpec->getEvent()->findEventFlag(Vx::hashString(name));
        ASSERT_NE(flag, nullptr);
        flag->setFromText(on ? "1" : "0");
    }

    std::unique_ptr<sAction> mAction;
};

// --- soil and manure

constexpr const char* kTopLayout = R"({"Class": "RadarChart", "mName": "SoilGraph", "mSegment": 3},
    {"Class": "Font", "mName": "ParamValue_Ha"}, {"Class": "Font", "mName": "ParamValue_Ne"},
    {"Class": "Font", "mName": "ParamValue_Yield"}, {"Class": "Font", "mName": "ParamValue_Toxic"},
    {"Class": "Font", "mName": "ParamValue_Taste"}, {"Class": "Font", "mName": "ParamValue_Sustain"})";

TEST_F(PaddyScreenTest, SoilPageWithoutAManureAtWork) {
    Vx::cHudGroup& group = open("Soilwork/StatusInasaku_Top", kTopLayout);
    // The fraction shows how each widget treats the number: the chart keeps 1234.9 while the text
    // cuts it to "1234", where rounding would give 1235.
    soil().Nutorient[0] = 1234.9;
    soil().Nutorient[2] = 4000.0;
    tanbo().getManure()->ManuringParameter.mValue[0] = 3;  // spread long ago: not at work
    EXPECT_EQ(sHud::callScreenCommand(group, 0, 0, 0), 0);

    auto& chart = dynamic_cast<Vx::tHudRadarChart&>(*group.findHudByName("SoilGraph"));
    EXPECT_FLOAT_EQ(chart.mGraphLength, 4000.0f);
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[0].mValue, 1234.9f);
    // The chart has one pair of colours while no manure works and another while one does; the next
    // test checks the second pair.
    EXPECT_EQ(chart.getGraph(0).mColor[Vx::tHudRadarChart::COLOR_BODY].mEnd, Color(0x8000C0FFu));
    EXPECT_EQ(chart.getGraph(0).mColor[Vx::tHudRadarChart::COLOR_OUTLINE].mEnd, Color(0xC040C0FFu));
    EXPECT_EQ(font(group, "ParamValue_Ha").getText(), "1234");
    EXPECT_EQ(font(group, "ParamValue_Ne").getText(), "4000");
    // The stored yield of 3 must not show: without a manure at work these fields read as a dash,
    // in still black.
    for (const char* name : {"ParamValue_Yield", "ParamValue_Toxic", "ParamValue_Sustain"})
        EXPECT_EQ(font(group, name).getText(), "-") << name;
    EXPECT_EQ(shown(group, "ParamValue_Yield"), (SHOWN_T{"-", 0xFF000000u, 0xFF000000u}));
}

TEST_F(PaddyScreenTest, SoilPageWithAManureAtWork) {
    Vx::cHudGroup& group = open("Soilwork/StatusInasaku_Top", kTopLayout);
    cSpecTanboManure& manure = *tanbo().getManure();
    // Two hours before the fixture's noon on the same day, which is recent enough for the manure
    // to be at work.
    manure.ManuringBegin.set(7, 1, 1, 10.0f);
    manure.ManuringParameter.mSustain = 5;
    manure.ManuringParameter.mValue[0] = 3;  // Yield
    manure.ManuringParameter.mValue[1] = 0;  // Taste
    manure.ManuringParameter.mValue[cManureParameter::kToxicValue] = 3;
    // Checked before the page is filled, so that a failure here points to the setup and not to the
    // screen.
    ASSERT_TRUE(manure.isEffective());
    sHud::callScreenCommand(group, 0, 0, 0);

    auto& chart = dynamic_cast<Vx::tHudRadarChart&>(*group.findHudByName("SoilGraph"));
    EXPECT_EQ(chart.getGraph(0).mColor[Vx::tHudRadarChart::COLOR_BODY].mEnd, Color(0x80F0FF80u));
    EXPECT_EQ(chart.getGraph(0).mColor[Vx::tHudRadarChart::COLOR_OUTLINE].mEnd, Color(0xC040FF80u));
    // The same value of 3 flashes in one pair of colours as yield and in another as toxicity,
    // since one is a gain and the other a harm. A value of 0 stays black and still, but as "0" and
    // not as the dash of an idle manure.
    EXPECT_EQ(shown(group, "ParamValue_Yield"), (SHOWN_T{"3", 0xFF008B00u, 0xFF003000u}));
    EXPECT_EQ(shown(group, "ParamValue_Toxic"), (SHOWN_T{"3", 0xFF8B0000u, 0xFF300000u}));
    EXPECT_EQ(shown(group, "ParamValue_Taste"), (SHOWN_T{"0", 0xFF000000u, 0xFF000000u}));
    // A stored sustain of 5 reads as 15 hours here, with the suffix from the text table, so the
    // raw number is not what the player sees.
    EXPECT_EQ(font(group, "ParamValue_Sustain").getText(), "15 hours");
}

// --- the rice pages

TEST_F(PaddyScreenTest, DailyReportShowsTheDaysGainsAndTheNutrientNotice) {
    Vx::cHudGroup& group =
        open("Soilwork/IneDailyReport", R"({"Class": "RadarChart", "mName": "IneGraph", "mSegment": 6},
        {"Class": "Texture", "mName": "Notice"}, {"Class": "Font", "mName": "Year"},
        {"Class": "Font", "mName": "Phase_Value"})");
    cSpecTanboIneGrow& rice = soil().getIneGrow();
    rice.setPhase(cSpecTanboIneGrow::PHASE_NAE);
    // The fraction must not reach the label: 300.7 and today's record of 300 both give "300".
    for (uint8_t i = 0; i < 6; ++i) rice.Potential[i] = 300.7 + i;
    // The head record (1) holds today's values, the one after it (0) yesterday's.
    rice.mRecordIndex = 1;
    // The gain is today's record minus yesterday's: 300 - 290 = 10 for the first parameter and 305
    // - 290 = 15 for the last.
    for (uint8_t i = 0; i < 6; ++i) {
        rice.ParameterRecords[0][i] = 290;
        rice.ParameterRecords[1][i] = static_cast<int16_t>(300 + i);
    }
    // 1000 / 4000 is exactly 0.25, and at that ratio the notice stays hidden and no message is
    // queued. The limit itself therefore still counts as enough.
    for (double& n : soil().Nutorient) n = 1000.0;  // a ratio of exactly 0.25
    sHud::callScreenCommand(group, 0, 0, 0);
    auto& chart = dynamic_cast<Vx::tHudRadarChart&>(*group.findHudByName("IneGraph"));
    EXPECT_EQ(chart.getSecondLabel(0)->getText(), "300(+10)");
    EXPECT_EQ(chart.getSecondLabel(5)->getText(), "305(+15)");
    EXPECT_NE(group.findHudByName("Notice")->mHudF & Vx::tHudBase::HUDF_HIDE, 0u);
    EXPECT_TRUE(queuedMessages().empty());
    // Only the first placeholder is filled; the second stays in the text as written.
    EXPECT_EQ(font(group, "Year").getText(), "Year 7 (~Year~)");
    EXPECT_EQ(font(group, "Phase_Value").getText(), "Seedling");

    // 999 / 4000 = 0.24975 falls just under the limit, so the notice appears and both hunger texts
    // are queued in order.
    for (double& n : soil().Nutorient) n = 999.0;
    sHud::callScreenCommand(group, 0, 0, 0);
    EXPECT_EQ(group.findHudByName("Notice")->mHudF & Vx::tHudBase::HUDF_HIDE, 0u);
    EXPECT_EQ(queuedMessages(), (std::vector<std::string>{"Hungry 0", "Hungry 1"}));

    // The queue still holds the two messages from before. Without clearing it, the empty check
    // below could not show that the flag stopped new ones.
    mAction->mMsgSystem.mQueue.clear();
    setFlag("Soilwork_ManuringFirst", true);
    sHud::callScreenCommand(group, 0, 0, 0);
    // The flag silences the messages only; the notice icon stays up as long as the soil is poor.
    EXPECT_EQ(group.findHudByName("Notice")->mHudF & Vx::tHudBase::HUDF_HIDE, 0u);
    EXPECT_TRUE(queuedMessages().empty()) << "manured once already";
}

TEST_F(PaddyScreenTest, RicePageAndComparisonChartRows) {
    Vx::cHudGroup& group =
        open("Soilwork/StatusIne", R"({"Class": "RadarChart", "mName": "IneGraph", "mSegment": 6},
        {"Class": "Texture", "mName": "Notice"})");
    cSpecTanboIneGrow& rice = soil().getIneGrow();
    rice.setPhase(cSpecTanboIneGrow::PHASE_NAE);
    for (double& p : rice.Potential) p = 700.0;
    for (double& p : tanbo().StatusIne->Potential) p = 400.0;
    // The poorest soil possible, well under the limit at which the daily report warns, so the
    // empty queue below is down to the page and not to the nutrients.
    for (double& n : soil().Nutorient) n = 0.0;
    auto& chart = dynamic_cast<Vx::tHudRadarChart&>(*group.findHudByName("IneGraph"));

    // The fill function is called directly because its mode argument is what this test varies.
    HudScreen::fillIneStatus(group, HudScreen::INE_STATUS_PLAIN);
    EXPECT_FLOAT_EQ(chart.getGraph(0).mValues[0].mValue, 700.0f);
    // The plain page shows the bare value, without the day's gain in brackets.
    EXPECT_EQ(chart.getSecondLabel(0)->getText(), "700");
    EXPECT_TRUE(queuedMessages().empty()) << "only the daily report warns";

    HudScreen::fillIneStatus(group, HudScreen::INE_STATUS_COMPARE);
    EXPECT_EQ(chart.getGraph(0).mColor[0].mEnd, Color(cSpecTanboIne::kStatusColours[0][0]));
}

TEST_F(PaddyScreenTest, HarvestComparisonShowsEachParameterAgainstTheLastHarvest) {
    Vx::cHudGroup& group = open("Soilwork/Result_Main", R"({"Class": "Font", "mName": "HpValue"},
        {"Class": "Font", "mName": "StrengthValue"}, {"Class": "Font", "mName": "EatValue"},
        {"Class": "Font", "mName": "MagicValue"})");
    cSpecTanboIne& base = *tanbo().StatusIne;
    cSpecTanboIneGrow& rice = soil().getIneGrow();
    // Both sides start equal and three qualities are then moved on the rice alone, so each widget
    // differs for one known reason and Magic, left untouched, shows the unchanged case.
    for (double& p : base.Potential) p = 5000.0;
    for (double& p : rice.Potential) p = 5000.0;
    rice.Potential[cSpecTanboIne::QUALITY_YIELD] = 9999.0;
    rice.Potential[cSpecTanboIne::QUALITY_TASTE] = 0.0;
    rice.Potential[cSpecTanboIne::QUALITY_VISCOSE] = 5020.0;  // Eat 99..200 converts to the same
    sHud::callScreenCommand(group, 0, 0, 0);

    // The bracket is the new value minus the last harvest's: 999 - 456 puts the old Hp at 543, and
    // 1 - 500 = -499 for Strength. A gain and a loss flash in different colours.
    EXPECT_EQ(shown(group, "HpValue"), (SHOWN_T{"999 (+456)", 0xFF008B00u, 0xFF003000u}));
    EXPECT_EQ(shown(group, "StrengthValue"), (SHOWN_T{"1 (-499)", 0xFF8B0000u, 0xFF300000u}));
    // 5020 against 5000 is a rise in quality, but both convert to 149. The comparison is made on
    // the converted values, so there is no bracket and no flash.
    EXPECT_EQ(shown(group, "EatValue"), (SHOWN_T{"149", 0xFF000000u, 0xFF000000u}));
    EXPECT_EQ(shown(group, "MagicValue"), (SHOWN_T{"500", 0xFF000000u, 0xFF000000u}));
}

// --- damage states and living things

// A cell of a state menu as it shows: its text, text colour and gauge value and bar colour;
// an empty cell shows its text only.
struct CELL_T {
    std::string mText;
    uint32_t mColour = 0;
    float mGauge = 0.0f;
    uint32_t mBar = 0;
};
// The gauge floats are compared exactly, so expected values have to be written as the same float
// expression, such as 0.9f * 0.66f + 0.16f, and not as a rounded decimal.
bool operator==(const CELL_T& a, const CELL_T& b) {
    return a.mText == b.mText && a.mColour == b.mColour && a.mGauge == b.mGauge && a.mBar == b.mBar;
}
void PrintTo(const CELL_T& c, std::ostream* os) {
    *os << '"' << c.mText << "\" " << std::hex << c.mColour << " " << c.mGauge << " " << c.mBar;
}

// Flattens a state menu into its cells, row by row. A cell is three columns (text, trend icon,
// gauge), and a row holds several cells side by side.
std::vector<CELL_T> cellsOf(const Vx::tHudMenu& menu) {
    std::vector<CELL_T> cells;
    for (const auto& row : menu.getRows()) {
        // The condition c + 2 < size drops an incomplete group at the end of a row, so the three
        // column accesses below stay in range.
        for (size_t c = 0; c + 2 < row->mColumns.size(); c += 3) {
            CELL_T cell;
            // Each part is read only if it has the expected type; otherwise the field keeps its
            // default. An empty cell therefore compares equal to a CELL_T with zero gauge and bar.
            auto* text = dynamic_cast<const Vx::cHudMenuColumnStr*>(row->mColumns[c].get());
            if (text && !text->mValues.empty()) cell.mText = text->mValues[text->mCurrent]->getText();
            if (text && text->getFont()) cell.mColour = text->getFont()->mColor[0].mCurrent.value;
            if (auto* gauge = dynamic_cast<const Vx::tHudGaugeRect*>(row->mColumns[c + 2]->getHud())) {
                cell.mGauge = gauge->mValue.mNow;
                if (gauge->getBar()) cell.mBar = gauge->getBar()->mColor[0].mCurrent.value;
            }
            cells.push_back(cell);
        }
    }
    return cells;
}

TEST_F(PaddyScreenTest, DamageStatesListedFromTheirThreshold) {
    Vx::cHudGroup& group = open("Soilwork/StatusInasaku_State", R"({"Class": "Menu", "mName": "Menu"})");
    auto& menu = dynamic_cast<Vx::tHudMenu&>(*group.findHudByName("Menu"));
    cSpecTanboIneGrow& rice = soil().getIneGrow();
    auto onset = [&](uint8_t type, double rate) { rice.getState(type)->mOnset = rate; };
    // Both values fall short of being listed, 0.05 included, while 0.051 further down is enough.
    onset(cSpecTanboIneState::TYPE_TOCHOU, 0.049);
    onset(cSpecTanboIneState::TYPE_DESUKUMI, 0.05);
    sHud::callScreenCommand(group, 0, 0, 0);
    // With nothing to list, the menu still has one row of two blank cells.
    EXPECT_EQ(cellsOf(menu), (std::vector<CELL_T>{{"      ----", 0xFF000000u}, {"      ----", 0xFF000000u}}));

    // These four are listed while Tochou, still at 0.049, is left out. Two cells fit in a row, so
    // four states make two rows.
    onset(cSpecTanboIneState::TYPE_NAKABOSHI, 0.9);
    onset(cSpecTanboIneState::TYPE_DESUKUMI, 0.051);
    onset(cSpecTanboIneState::TYPE_IMOCHI, 0.3);
    onset(cSpecTanboIneState::TYPE_SUSU, 0.55);
    sHud::callScreenCommand(group, 0, 0, 0);
    // The gauge is the onset scaled by 0.66 and lifted by 0.16: 0.9 gives 0.754 and 0.051 about
    // 0.194, so even a slight state shows some bar. The bar's colour follows the onset. The text
    // is grey while mild; past that, its colour depends on the state, as Nakaboshi and Susu
    // differ.
    const std::vector<CELL_T> expected = {
        {"Nakaboshi", 0xFF006000u, 0.9f * 0.66f + 0.16f, 0xFFDE3920u},
        {"Desukumi", 0xFF6C6C6Cu, 0.051f * 0.66f + 0.16f, 0xFF50C050u},
        {"Imochi", 0xFF6C6C6Cu, 0.3f * 0.66f + 0.16f, 0xFF50C050u},  // exactly 0.3 is still mild
        {"Susu", 0xFF802000u, 0.55f * 0.66f + 0.16f, 0xFFCDCD32u},   // 0.55 is below 0.55f
    };
    EXPECT_EQ(cellsOf(menu), expected);
    ASSERT_EQ(menu.getRows().size(), 2u);

    // Removing one state leaves three, so the second row stays and its last cell is filled with a
    // blank.
    onset(cSpecTanboIneState::TYPE_SUSU, 0.0);
    sHud::callScreenCommand(group, 0, 0, 0);
    ASSERT_EQ(menu.getRows().size(), 2u) << "three states, two rows";
    EXPECT_EQ(cellsOf(menu).back(), (CELL_T{"      ----", 0xFF000000u}));
}

TEST_F(PaddyScreenTest, LivingThingsListEveryRecordOfTheirMenu) {
    Vx::cHudGroup& group = open("Soilwork/StatusInasaku_Live", R"({"Class": "Menu", "mName": "MenuInsect"},
        {"Class": "Menu", "mName": "MenuWeed"})");
    // The three populations are set above the mild range so that their names take a colour; the
    // remaining records stay at none.
    soil().getLive(iSpecTanboLive::KIND_KUMO)->mPopulation = 0.5;
    soil().getLive(iSpecTanboLive::KIND_UNKA)->mPopulation = 0.5;
    soil().getLive(iSpecTanboLive::KIND_KONAGI)->mPopulation = 0.8;
    sHud::callScreenCommand(group, 0, 0, 0);

    const std::vector<CELL_T> insects =
        cellsOf(dynamic_cast<Vx::tHudMenu&>(*group.findHudByName("MenuInsect")));
    // Unlike the damage states, living things are listed even at a population of zero. Seven
    // records fill three and a half rows of two, hence the blank eighth cell.
    ASSERT_EQ(insects.size(), 8u) << "seven records and an empty cell";
    EXPECT_EQ(insects[0].mText, "Tanishi");
    // Grey is the colour for a record too small to matter, whether it would help or harm. At the
    // same 0.5, the helpful and the harmful kind get different colours.
    EXPECT_EQ(insects[0].mColour, 0xFF6C6C6Cu) << "none of them: grey";
    EXPECT_EQ(insects[1].mColour, 0xFF006000u) << "spiders help the rice";
    EXPECT_EQ(insects[5].mColour, 0xFF802000u) << "planthoppers harm it";
    EXPECT_EQ(insects[7].mText, "      ----");
    const std::vector<CELL_T> weeds = cellsOf(dynamic_cast<Vx::tHudMenu&>(*group.findHudByName("MenuWeed")));
    // Five weeds and one blank cell.
    ASSERT_EQ(weeds.size(), 6u);
    // The gauge follows the same formula as the damage states: 0.8 * 0.66 + 0.16 = 0.688. At 0.8
    // the bar has a colour between the ones that 0.55 and 0.9 get.
    EXPECT_EQ(weeds[2], (CELL_T{"Konagi", 0xFF802000u, 0.8f * 0.66f + 0.16f, 0xFFE69128u}));
}

// What a listed cell draws besides its text: the trend icon's texture (0 for none) and the
// gauge's size, colour and textures (mask, frame, bar mask) with the frame's size.
struct CELL_LOOK_T {
    uint32_t mIcon = 0;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    // The gauge's own colour behind the bar, not the bar colour that CELL_T holds.
    uint32_t mColour = 0;
    uint32_t mMask = 0;
    uint32_t mFrame = 0;
    float mFrameWidth = 0.0f;
    float mFrameHeight = 0.0f;
    uint32_t mBarMask = 0;
};
// The sizes are compared exactly, which works because the expected ones are whole numbers.
bool operator==(const CELL_LOOK_T& a, const CELL_LOOK_T& b) {
    return a.mIcon == b.mIcon && a.mWidth == b.mWidth && a.mHeight == b.mHeight && a.mColour == b.mColour &&
           a.mMask == b.mMask && a.mFrame == b.mFrame && a.mFrameWidth == b.mFrameWidth &&
           a.mFrameHeight == b.mFrameHeight && a.mBarMask == b.mBarMask;
}
void PrintTo(const CELL_LOOK_T& c, std::ostream* os) {
    *os << std::hex << "icon " << c.mIcon << " gauge " << std::dec << c.mWidth << "x" << c.mHeight << std::hex
        << " " << c.mColour << " mask " << c.mMask << " frame " << c.mFrame << std::dec << " "
        << c.mFrameWidth << "x" << c.mFrameHeight << std::hex << " bar mask " << c.mBarMask;
}

// Walks the menu in the same groups of three as cellsOf() but reads the pictures. Blank cells are
// left out, so five weeds give five entries here and six there.
std::vector<CELL_LOOK_T> looksOf(const Vx::tHudMenu& menu) {
    using Vx::tHudTexture;
    std::vector<CELL_LOOK_T> looks;
    for (const auto& row : menu.getRows()) {
        for (size_t c = 0; c + 2 < row->mColumns.size(); c += 3) {
            auto* icon = dynamic_cast<const Vx::cHudMenuColumnTexture*>(row->mColumns[c + 1].get());
            auto* gauge = dynamic_cast<const Vx::tHudGaugeRect*>(row->mColumns[c + 2]->getHud());
            if (!icon || !gauge) continue;  // an empty cell
            CELL_LOOK_T look;
            // No image at all means no trend, and mIcon stays 0. If there is one, it must be a
            // single 32 by 32 picture; checking that here covers each test that uses this helper.
            if (!icon->mImages.empty()) {
                EXPECT_EQ(icon->mImages.size(), 1u);
                EXPECT_EQ(icon->mImages[0].mWidth, 32.0f);
                EXPECT_EQ(icon->mImages[0].mHeight, 32.0f);
                look.mIcon = icon->mImages[0].mTextureId;
            }
            look.mWidth = gauge->mWidth;
            look.mHeight = gauge->mHeight;
            look.mColour = gauge->mColor[0].mCurrent.value;
            look.mMask = gauge->mLayers[tHudTexture::LAYER_MASK].mIds[0];
            // The frame is the gauge's overlay. Without one the frame fields stay 0, which the
            // comparison then reports.
            if (const tHudTexture* frame = gauge->getOverlay()) {
                look.mFrame = frame->mLayers[tHudTexture::LAYER_BASE].mIds[0];
                look.mFrameWidth = frame->mWidth;
                look.mFrameHeight = frame->mHeight;
            }
            if (const tHudTexture* bar = gauge->getBar())
                look.mBarMask = bar->mLayers[tHudTexture::LAYER_MASK].mIds[0];
            looks.push_back(look);
        }
    }
    return looks;
}

// Every gauge of both state pages is the enemy gauge: its mask on the gauge and on its bar, its
// frame over it; the icon beside it follows the record's trend.
TEST_F(PaddyScreenTest, StateGaugesUseTheEnemyGaugeTexturesAndIconsFollowTheTrend) {
    const uint32_t mask = texture("Hud/Action/Gauge/Enemy_Mask.zktex")->getId();
    const uint32_t frame = texture("Hud/Action/Gauge/Enemy_Frame.zktex")->getId();
    // If the two ids were equal, a gauge with mask and frame swapped would pass unnoticed.
    ASSERT_NE(mask, frame);
    const uint32_t falling = Vx::sTexture::nameToId("Hud/Icon/Status_Debuff.zktex");
    const uint32_t rising = Vx::sTexture::nameToId("Hud/Icon/Status_Buff.zktex");
    // Only the icon varies between the expected cells. The mask appears twice because the gauge
    // and its bar each carry it.
    auto look = [&](uint32_t icon) {
        return CELL_LOOK_T{icon, 256.0f, 16.0f, 0xFF383838u, mask, frame, 256.0f, 16.0f, mask};
    };

    Vx::cHudGroup& states = open("Soilwork/StatusInasaku_State", R"({"Class": "Menu", "mName": "Menu"})");
    cSpecTanboIneGrow& rice = soil().getIneGrow();
    // One record for each trend: falling, rising and steady. Their order here is also the order in
    // which the menu lists them.
    const struct {
        uint8_t mType;
        int8_t mTrend;
    } records[] = {{cSpecTanboIneState::TYPE_TOCHOU, -1},
                   {cSpecTanboIneState::TYPE_DESUKUMI, 1},
                   {cSpecTanboIneState::TYPE_IMOCHI, 0}};
    for (const auto& r : records) {
        // Well over the listing limit, so that each record gets a cell whatever its trend.
        rice.getState(r.mType)->mOnset = 0.6;
        rice.getState(r.mType)->mTrend = r.mTrend;
    }
    sHud::callScreenCommand(states, 0, 0, 0);
    // Three states leave a blank fourth cell, which looksOf() skips.
    EXPECT_EQ(looksOf(dynamic_cast<Vx::tHudMenu&>(*states.findHudByName("Menu"))),
              (std::vector<CELL_LOOK_T>{look(falling), look(rising), look(0)}));

    // This layout has the weed menu only, so the page is also filled without the insect menu.
    Vx::cHudGroup& live = open("Soilwork/StatusInasaku_Live", R"({"Class": "Menu", "mName": "MenuWeed"})");
    soil().getLive(iSpecTanboLive::KIND_KONAGI)->mTrend = -1;
    sHud::callScreenCommand(live, 0, 0, 0);
    const std::vector<CELL_LOOK_T> weeds =
        looksOf(dynamic_cast<Vx::tHudMenu&>(*live.findHudByName("MenuWeed")));
    ASSERT_EQ(weeds.size(), 5u);
    // The menu counts its weeds from 0 while the kinds count through the insects first, so
    // kFirstWeed is added before comparing. Only Konagi has a trend; the others must show no icon.
    for (size_t i = 0; i < weeds.size(); ++i)
        EXPECT_EQ(weeds[i], look(i + iSpecTanboLive::kFirstWeed == iSpecTanboLive::KIND_KONAGI ? falling : 0))
            << "weed " << i;
}

// --- farming skills

TEST_F(PaddyScreenTest, SkillPageShowsWhatEachNearSkillStillWants) {
    Vx::cHudGroup& group = open("Soilwork/StatusInasaku_Skill", R"({"Class": "Menu", "mName": "Menu"})");
    auto& menu = dynamic_cast<Vx::tHudMenu&>(*group.findHudByName("Menu"));
    // No phase has been set yet, so the page has its title row of eight columns and no skills.
    sHud::callScreenCommand(group, 0, 0, 0);
    EXPECT_TRUE(menu.getRows().empty()) << "no growing rice: the title only";
    ASSERT_NE(menu.getTitleRow(), nullptr);
    EXPECT_EQ(menu.getTitleRow()->mColumns.size(), 8u);

    cSpecDb& db = *mSpec->getDb();
    auto entry = std::make_unique<cSkillAttackDatabase>("Near", 0);
    // Strength, Vital, Magic, Eat, Luck.
    const uint16_t learn[5] = {420, 1, 1, 99, 1};
    std::copy(std::begin(learn), std::end(learn), entry->mLearn);
    // The database takes the entry over, and the pointer it returns is what the skill is built on;
    // the local unique_ptr is empty afterwards.
    const iDatabase* registered = db.registDatabase(std::move(entry));
    db.mSkills.push_back(std::make_unique<cSkillAttack>(registered, 1));
    cSpecTanboIneGrow& rice = soil().getIneGrow();
    rice.mPhase = cSpecTanboIneGrow::PHASE_NAE;
    rice.Potential[cSpecTanboIne::QUALITY_TASTE] = 4000.0;
    sHud::callScreenCommand(group, 0, 0, 0);

    ASSERT_EQ(menu.getRows().size(), 1u);
    const Vx::cHudMenuRowData& row = *menu.getRows()[0];
    ASSERT_EQ(row.mColumns.size(), 8u);
    // Taste, Hardness, Viscose, Appearance, Fragrance.
    const int32_t wanted[5] = {198, 0, 0, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        // The first three of the eight columns are not amounts, so the five qualities begin at
        // column 3.
        const auto& column = dynamic_cast<const Vx::cHudMenuColumnI&>(*row.mColumns[3 + i]);
        EXPECT_EQ(column.mValue.mNow, wanted[i]) << i;
        ASSERT_NE(column.getFont(), nullptr);
        // An amount still owed stands out in its own colour, while a quality already met shows a
        // grey 0.
        EXPECT_EQ(column.getFont()->mColor[0].mCurrent.value, wanted[i] > 0 ? 0xFF00008Bu : 0xFF808080u) << i;
        EXPECT_EQ(column.getFont()->mFontKind, 3);
    }
}

// --- the village meeting

class MeetingScreenTest : public PaddyScreenTest {
protected:
    void SetUp() override {
        PaddyScreenTest::SetUp();
        // Only the two seasons that the forecast reaches from the date below need a name.
        std::vector<std::pair<std::string, std::string>> game = {
            {"TemperatureRangeFormat_C", "~ValueMin~-~ValueMax~"},
            {"Season_Spring", "Spring"},
            {"Season_Summer", "Summer"}};
        for (const char* swing : {"Cold", "Cool", "Normal", "Warm", "Hot"})
            game.emplace_back(std::string("TemperatureSwing_") + swing, swing);
        residentTexts("Text/Game.csvtxt", game);
        // The prayer value 1, set in the last of these tests, stands for the rain text.
        residentTexts("Text/Event/Mura/ImaOnly/Meeting.csvtxt",
                      {{"Pray_None", "no prayer"}, {"Pray_Rain", "rain prayer"}});
        mGroup = &open("Soilwork/MeetingTop", R"({"Class": "Menu", "mName": "WeatherReport_Menu"},
            {"Class": "Font", "mName": "PrayState_Value"})");
        // The menu is looked up once and kept, because the tests refill this same group.
        mMenu = dynamic_cast<Vx::tHudMenu*>(mGroup->findHudByName("WeatherReport_Menu"));
        ASSERT_NE(mMenu, nullptr);
        // Spring's last day: the next rows run into summer.
        date().mDate.set(7, 0, 2, 12.0f);
    }
    cSpecDate& date() const { return *mSpec->getDate(); }
    std::string cellText(size_t row, size_t column) const {
        // A missing row or column, or a column of another type, throws here and fails the test at
        // once instead of reading something else.
        const auto& text =
            dynamic_cast<const Vx::cHudMenuColumnStr&>(*mMenu->getRows().at(row)->mColumns.at(column));
        return text.mValues.empty() ? std::string() : text.mValues[text.mCurrent]->getText();
    }
    int32_t percent(size_t row) const {
        // Column 1 holds the rain chance as a whole number.
        return dynamic_cast<const Vx::cHudMenuColumnI&>(*mMenu->getRows().at(row)->mColumns.at(1))
            .mValue.mNow;
    }

    // Both point into the loaded layout and do not own it.
    Vx::cHudGroup* mGroup = nullptr;
    Vx::tHudMenu* mMenu = nullptr;
};

TEST_F(MeetingScreenTest, ForecastRowsNameTheirDayAndTheRainInWholePercent) {
    sHud::callScreenCommand(*mGroup, 0, 0, 0);
    ASSERT_EQ(mMenu->getRows().size(), 3u);
    // The rows start with today. Day index 2 reads as day 3, and the season's name appears on the
    // first row and again where the season changes; the last row, inside summer, gives the number
    // alone.
    EXPECT_EQ(cellText(0, 0), "Spring 3");
    EXPECT_EQ(cellText(1, 0), "Summer 1") << "a new season names itself";
    EXPECT_EQ(cellText(2, 0), "2");

    // A small chance is not rounded away and a near certainty is not rounded up: 0.004 shows 1 and
    // not 0, 0.996 shows 99 and not 100. Only a negligible chance gives 0, and 100 is kept for a
    // certain 1.0.
    const struct {
        float mChance;
        int32_t mPercent;
    } cases[] = {{0.000005f, 0}, {0.004f, 1}, {0.5f, 50}, {0.996f, 99}, {1.0f, 100}};
    for (const auto& c : cases) {
        // Entry 1 of the report belongs to row 1, the next day.
        date().mWeatherReport.mPercents[1].mRain = c.mChance;
        // Command 1 refills the page that command 0 set up, and the final check shows that it does
        // so without adding rows.
        sHud::callScreenCommand(*mGroup, 1, 0, 0);
        EXPECT_EQ(percent(1), c.mPercent) << c.mChance;
    }
    EXPECT_EQ(mMenu->getRows().size(), 3u) << "a refill keeps the rows";
}

TEST_F(MeetingScreenTest, TheYearsTendencyNamesTheSwing) {
    const char* const names[] = {"Cold", "Cool", "Normal", "Warm", "Hot"};
    for (uint8_t swing = 0; swing < 5; ++swing) {
        date().mTendencies[0].mTmpSwing = swing;
        sHud::callScreenCommand(*mGroup, 0, 0, 0);
        const std::string text = cellText(0, 2);
        // Only the part from the bracket on is compared, since the temperatures before it are not
        // this test's concern. If there is no bracket, find() gives npos and substr() throws, so
        // the test still fails.
        EXPECT_EQ(text.substr(text.find('(')), std::string("(") + names[swing] + ")") << int(swing);
    }
}

TEST_F(MeetingScreenTest, APrayerShowsForThreeDays) {
    auto prayer = [&] { return font(*mGroup, "PrayState_Value").getText(); };
    sHud::callScreenCommand(*mGroup, 0, 0, 0);
    EXPECT_EQ(prayer(), "no prayer");
    date().mPray = 1;
    // Three days back is the last day on which the prayer still shows; one day more, four in all,
    // and the page returns to the text for none. The total day index is used, so the count runs on
    // across seasons.
    date().mPrayTotalDay = date().mDate.getDayIndex() - 3;
    sHud::callScreenCommand(*mGroup, 1, 0, 0);
    EXPECT_EQ(prayer(), "rain prayer");
    date().mPrayTotalDay -= 1;
    sHud::callScreenCommand(*mGroup, 1, 0, 0);
    EXPECT_EQ(prayer(), "no prayer");
}

// --- the scroll-book lists

TEST_F(PaddyScreenTest, BooksOfOneGroupAreListedOnceAndShownTogether) {
    // These are the words that get cut from the titles: the list drops "Book of ", giving "Rice
    // Farming 1", and the detail drops "Farming ", giving "Book of Rice 1".
    residentTexts("Text/Event/Mura/ImaOnly/Meeting.csvtxt",
                  {{"Scroll_Short_Words_List", "Book of "}, {"Scroll_Short_Words_Detail", "Farming "}});
    cSpecDb& db = *mSpec->getDb();
    // Registers a key item and puts one of it in the inventory. The row sets its place in the item
    // order, and sub decides which of the two book lists it belongs to.
    auto book = [&](const std::string& code, uint16_t row, uint8_t sub, const std::string& group,
                    const std::string& name) {
        auto entry = std::make_unique<cKeyItemDatabase>(code, row);
        entry->mSubCategory = sub;
        // A group of 0 means the book stands alone; books with the same non-zero hash are merged
        // into one line.
        entry->mGroup = group.empty() ? 0u : Vx::hashString(group);
        // Every language gets the same text, so the result does not depend on the language in use.
        for (std::string& text : entry->mName) text = name;
        for (std::string& text : entry->mComment) text = "About " + code;
        // Registration moves the entry into the database, so the request has to use the pointer
        // that comes back.
        const iDatabase* registered = db.registDatabase(std::move(entry));
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = registered;
        request.mCount = 1;
        db.addItem(request);
    };
    // Added out of order: the list follows the item order, the detail the inventory's.
    book("Rice2", 3, 2, "Rice", "Book of Rice Farming 2");
    book("Rice1", 2, 2, "Rice", "Book of Rice Farming 1");
    book("Water", 1, 2, "", "Book of Water");
    book("Sword", 0, 1, "", "Book of Sword");  // the other list's
    Vx::cHudGroup& group = open("Soilwork/NoushoList", R"({"Class": "Menu", "mName": "List"},
        {"Class": "VScroll", "mName": "Detail"})");
    auto& menu = dynamic_cast<Vx::tHudMenu&>(*group.findHudByName("List"));
    auto& detail = dynamic_cast<Vx::tHudVScroll&>(*group.findHudByName("Detail"));
    sHud::callScreenCommand(group, 0, 0, 0);

    std::vector<std::string> listed;
    for (const auto& row : menu.getRows()) {
        const auto& text = dynamic_cast<const Vx::cHudMenuColumnStr&>(*row->mColumns.at(1));
        listed.push_back(text.mValues[text.mCurrent]->getText());
    }
    // Water has row 1 and comes first. The two Rice books share a line under the title of Rice1,
    // whose row 2 comes before Rice2's row 3. Sword is missing because its sub-category is 1.
    EXPECT_EQ(listed, (std::vector<std::string>{"Water", "Rice Farming 1"}));

    menu.setCursorRow(menu.getRows()[1].get());
    // The menu hands its rows to its slots as it lays them out in its frame.
    mTasks->updateFrame();
    // Makes sure the cursor really moved to the Rice line; otherwise the detail below would be for
    // another book.
    ASSERT_EQ(menu.getCursorRow(), menu.getRows()[1].get());
    // Command 1 fills the detail for the book under the cursor and leaves the list as it is.
    sHud::callScreenCommand(group, 1, 0, 0);
    std::vector<std::string> shownRows;
    for (const auto& row : detail.getRows()) shownRows.push_back(row->mText);
    // Two books with at least a title and a comment each. Their texts are searched for, not
    // indexed, because rows of other kinds may lie between them.
    ASSERT_GE(shownRows.size(), 4u);
    EXPECT_EQ(shownRows.front(), "Book of Rice 1");
    EXPECT_NE(std::find(shownRows.begin(), shownRows.end(), "Book of Rice 2"), shownRows.end());
    EXPECT_NE(std::find(shownRows.begin(), shownRows.end(), "About Rice2"), shownRows.end());
    EXPECT_EQ(menu.getRows().size(), 2u) << "a detail refresh keeps the list";
}

}  // namespace
}  // namespace yoha::test
