/*
 * Checks the manure creation screen: value texts and their colours, parameter names, the nutrient
 * chart's animation, the supplement menu and the trial counts. Most tests change the manure or the
 * screen's age, call frame() to run the screen handler once, and read the widgets back. Others
 * call the manure's static helpers directly on a widget. No HUD update runs in between unless a
 * test asks for it, so colour animations and the screen's age stand still and can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ManureFixture.h"
#include "hud/HudLayoutWriter.h"
#include "hud/sHud.h"
#include "sConfig.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudRadarChart.h"

namespace {

using Vx::Color;
using Vx::tHudFont;
using State = cSpecTanboManure::CREATE_HUD_STATE_T;

// Adds the config, task, font and HUD managers that the screen needs to the manure world. The
// screen itself is built at the first call of screen(), so a test can still change the language or
// the manure before that.
class ManureHudTest : public yoha::test::ManureFixture {
protected:
    // Takes the place of ManureFixture's version without calling it, so the achievement is loaded
    // again here, and the Soilwork table holds the screen's texts instead of the notices.
    void beforeSetUp() override {
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        const std::vector<std::string> header = {"Key", "Japanese", "English"};
        resident("Text/Tanbo/Soilwork.csvtxt",
                 yoha::test::csvTable(header, {{"ManureCreate_State", "S ~State~", "State: ~State~"},
                                               {"ManureCreate_State_Aging", "aging", "aging"},
                                               {"ManureCreate_State_Complete", "done", "done"},
                                               {"ManureCreate_ParamName_Sustain_Suffix", "h", "h"}}));
        std::vector<std::vector<std::string>> tanbo;
        // These six and the six status names below pair up by position: Taste goes with Strength,
        // Fragrance with Magic.
        for (const char* q : {"Yield", "Taste", "Hardness", "Viscose", "Appearance", "Fragrance"})
            tanbo.push_back({std::string("Ine_") + q, q, q});
        resident("Text/Tanbo/Tanbo.csvtxt", yoha::test::csvTable(header, tanbo));
        std::vector<std::vector<std::string>> game = {{"Kohaku", "Kohaku", "Kohaku"}};
        for (const char* s : {"Hp", "Strength", "Vital", "Eat", "Luck", "Magic"})
            game.push_back({std::string("Status_") + s, s, s});
        resident("Text/Game.csvtxt", yoha::test::csvTable(header, game));
        resident(Vx::sAchieve::kDataPath, yoha::test::achieveDataTable({"SuperManure,-,-,-"}));
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
    }
    void SetUp() override {
        ManureFixture::SetUp();
        mConfig = std::make_unique<sConfig>();
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        resident(cSpecTanboManure::kCreateLayout, yoha::tools::writeHudLayout("Manure_Create.json"));
    }
    // The managers go in the reverse order of their creation, and all before the base fixture
    // takes its world down.
    void TearDown() override {
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        mTasks.reset();
        mConfig.reset();
        ManureFixture::TearDown();
    }

    // Setting mScreen to null makes the next call build a fresh group. Widgets fetched earlier
    // belong to the old group, so they must be fetched again.
    Vx::cHudGroup& screen() {
        if (!mScreen) mScreen = mFrameworkHud->createGroup(2, cSpecTanboManure::kCreateLayout).get();
        return *mScreen;
    }
    tHudFont* font(const std::string& name) { return dynamic_cast<tHudFont*>(screen().findHudByName(name)); }
    Vx::tHudMenu* supplements() {
        return dynamic_cast<Vx::tHudMenu*>(screen().findHudByName("Menu_Supplement"));
    }
    Vx::tHudRadarChart* graph() {
        return dynamic_cast<Vx::tHudRadarChart*>(screen().findHudByName("SoilGraph"));
    }
    // Runs the screen handler for a frame as the HUD manager would.
    void frame() {
        // mUpdated is set only after the handler has run, so the first frame of a new group sees
        // the value it was created with and later frames see 1.
        sHud::callScreenCommand(screen(), 0, 0, 0);
        screen().mUpdated = 1;
    }
    // True when the font's first colour runs between the two colours of the given pulse, with the
    // mode and the duration of 40 that all pulses share.
    static bool pulses(const tHudFont& f, uint8_t pulse) {
        const auto& c = f.mColor[0];
        return c.mMode == 3 && c.mDuration == 40.0f &&
               c.mStart == Color(cSpecTanboManure::kPulseColours[pulse][0]) &&
               c.mEnd == Color(cSpecTanboManure::kPulseColours[pulse][1]);
    }
    // Plain means that no colour animation is running; matching the current colour alone would
    // also accept a pulse that happens to pass through it.
    static bool plain(const tHudFont& f, uint32_t colour) {
        return !f.mColor[0].isActive() && f.mColor[0].mCurrent == Color(colour) &&
               f.mColor[2].mEnd == Color(colour);
    }
    // Flattens each menu row into one string: the current text of a string column, then " x" and
    // the number of a count column. Other columns add nothing. The index check gives an empty text
    // for a column without values.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        for (const auto& row : supplements()->getRows()) {
            std::string line;
            for (const auto& column : row->mColumns) {
                if (auto* text = dynamic_cast<Vx::cHudMenuColumnStr*>(column.get()))
                    line +=
                        text->mCurrent < text->mValues.size() ? text->mValues[text->mCurrent]->getText() : "";
                if (auto* count = dynamic_cast<Vx::cHudMenuColumnI*>(column.get()))
                    line += " x" + std::to_string(count->mValue.mNow);
            }
            out.push_back(line);
        }
        return out;
    }

    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    Vx::cHudGroup* mScreen = nullptr;
};

TEST_F(ManureHudTest, ValueTextsAndTheirColours) {
    tHudFont* f = font("Balance_Ha");
    ASSERT_NE(f, nullptr);
    constexpr uint8_t kNone = 255;
    const struct {
        // The value is first brought into min..max, and the change is then cut to the room left
        // from there: 45 with +70 in 0..100 reads 45%+55%, and 12 with +5 in 1..16 reads 12h+4h.
        // With no room left only the sign remains, as in 100%+.
        int32_t value, change, min, max;
        // The colour follows the sign of the change or, without a change, that of the value shown;
        // inverted swaps rise and fall. A value of -5 shown as 0% counts as zero and stays black.
        bool inverted;
        const char* suffix;
        const char* text;
        uint8_t pulse;  // kNone: plain black
    } cases[] = {
        {45, 0, 0, 100, false, "%", "45%", cSpecTanboManure::PULSE_RISE},
        {0, 0, -100, 100, false, "", "0", kNone},
        {-20, 0, -100, 100, false, "", "-20", cSpecTanboManure::PULSE_FALL},
        {-20, 0, -100, 100, true, "", "-20", cSpecTanboManure::PULSE_RISE},
        {20, 0, -100, 100, true, "", "20", cSpecTanboManure::PULSE_FALL},
        {45, 70, 0, 100, false, "%", "45%+55%", cSpecTanboManure::PULSE_RISE},
        {95, 70, 0, 100, false, "%", "95%+5%", cSpecTanboManure::PULSE_RISE},
        {100, 7, 0, 100, false, "%", "100%+", cSpecTanboManure::PULSE_RISE},
        {10, -30, 0, 100, false, "%", "10%-10%", cSpecTanboManure::PULSE_FALL},
        {10, -30, -100, 100, true, "", "10-30", cSpecTanboManure::PULSE_RISE},
        {12, 5, 1, 16, false, "h", "12h+4h", cSpecTanboManure::PULSE_RISE},
        // Shares outside their range (mend): shown at the nearer end.
        {140, 0, 0, 100, false, "%", "100%", cSpecTanboManure::PULSE_RISE},
        {-5, 3, 0, 100, false, "%", "0%+3%", cSpecTanboManure::PULSE_RISE},
        {-5, 0, 0, 100, false, "%", "0%", kNone},
    };
    for (const auto& c : cases) {
        // The same widget serves all cases, so a plain case that follows a pulsing one also proves
        // that the old pulse is stopped.
        cSpecTanboManure::setParamValueText(*f, c.value, c.change, c.min, c.max, c.inverted, c.suffix);
        EXPECT_EQ(f->getText(), c.text) << c.value << " " << c.change;
        if (c.pulse == kNone) {
            EXPECT_TRUE(plain(*f, 0xFF000000u)) << c.text;
        } else {
            EXPECT_TRUE(pulses(*f, c.pulse)) << c.text;
        }
    }
}

TEST_F(ManureHudTest, NamesJoinInSomeLanguagesAndAlternateInOthers) {
    for (const uint8_t language : {0, 2, 4}) {
        mConfig->mLanguage = language;
        // The names are checked on a new group for each language.
        mScreen = nullptr;
        frame();
        EXPECT_EQ(font("ParamName_Taste")->getText(), "Taste/Strength") << int(language);
        // At this age an alternating name would already have changed to the second one.
        screen().mAge = 130.0f;
        frame();
        EXPECT_EQ(font("ParamName_Taste")->getText(), "Taste/Strength") << "never alternates";
    }
    mConfig->mLanguage = 1;
    mScreen = nullptr;
    const struct {
        // Each name has 120 units of age, with a fade of 8 at both ends: age 4 gives 4/8 = 0.5,
        // 116 gives (120 - 116)/8 = 0.5, and 124 is 4 units into the second name. At 240 the cycle
        // starts again with the first.
        float age;
        const char* text;
        float alpha;
    } cases[] = {{0.0f, "Fragrance", 0.0f},   {4.0f, "Fragrance", 0.5f}, {60.0f, "Fragrance", 1.0f},
                 {116.0f, "Fragrance", 0.5f}, {124.0f, "Magic", 0.5f},   {200.0f, "Magic", 1.0f},
                 {240.0f, "Fragrance", 0.0f}};
    for (const auto& c : cases) {
        screen().mAge = c.age;
        frame();
        EXPECT_EQ(font("ParamName_Fragrance")->getText(), c.text) << c.age;
        EXPECT_FLOAT_EQ(font("ParamName_Fragrance")->mAlpha.mCurrent, c.alpha) << c.age;
    }
}

TEST_F(ManureHudTest, GraphHoldsBlendsAndHoldsTheForecasts) {
    frame();
    ASSERT_NE(graph(), nullptr);
    // The chart's full length is the paddy's capacity, so a nutrient at its limit reaches the rim.
    EXPECT_EQ(graph()->mGraphLength, tanbo().getNutorientCapacity());
    EXPECT_EQ(graph()->getGraph(1).mScale.mCurrent, 1.0f) << "the forecast with the manure is shown";
    EXPECT_EQ(graph()->getGraph(0).mColor[0].mStart, Color(0x801010F0u));
    EXPECT_EQ(graph()->getGraph(1).mColor[0].mEnd, Color(0x800CA00Cu));

    State state;
    // Entries 0-2 are the values the blend starts from, 3-5 the goal of graph 0 and 6-8 the goal
    // of graph 1. Entry 9 is the blend weight and entry 10 the clock.
    state.mValues = {100, 200, 300, 400, 500, 600, 700, 800, 900, 0, 0};
    const auto at = [&](float clock) {
        // The call advances the clock by 1, so it is set one lower to arrive exactly at the wanted
        // time.
        state.mValues[10] = clock - 1.0f;
        cSpecTanboManure::animateManureHud(state, screen(), 1.0f);
        return state.mValues[9];
    };
    // The blend runs from clock 30 to 75, 45 units long, so 52.5 is 22.5 units in. The expected
    // weight comes from the same easing function and is not assumed to be 0.5.
    const float halfway =
        Vx::cEasing<float>::calcValue(45.0f, 22.5f, Vx::iEasing::Parabolic, -1.0f, 0.0f, 1.0f);
    const struct {
        // One cycle is 120 long: hold at 0 until 30, blend until 75, hold at 1, and jump back to 0
        // at 120. Clock 195 is 75 units into the second cycle and gives 1 again.
        float clock, weight;
    } cases[] = {{1, 0}, {30, 0}, {52.5f, halfway}, {75, 1}, {119, 1}, {120, 0}, {150, 0}, {195, 1}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(at(c.clock), c.weight) << c.clock;
    // The loop left the clock in the second cycle; this sets the full weight again, at which the
    // graphs stand on their goals.
    at(75.0f);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(graph()->getGraph(0).mValues[i].mValue, 400.0f + 100.0f * i);
        EXPECT_FLOAT_EQ(graph()->getGraph(1).mValues[i].mValue, 700.0f + 100.0f * i);
    }
    // Entry 0 holds 100 and entry 3 holds 400, so graph 0 has covered the eased share of the 300
    // between them.
    at(52.5f);
    EXPECT_FLOAT_EQ(graph()->getGraph(0).mValues[0].mValue, 100.0f + 300.0f * halfway);
}

TEST_F(ManureHudTest, TrialStacksMergeIntoTheirRowOrTakeTheFirstFreeRow) {
    cDbItem* thirty = give(0, "Mnr_Thirty", 9);
    cDbItem* k1 = give(0, "Mnr_K1", 4);
    // The manure already holds 2 of this item, so the 3 on trial join its row as x5, while the
    // second item has no row yet and takes the next one.
    cSpecTanboManure::setSuppleSlot(manure().SuppleItems[0], *thirty, 2);
    ASSERT_TRUE(manure().setTrialSupple(*thirty, 3));
    ASSERT_TRUE(manure().setTrialSupple(*k1, 1));
    // Three supplement rows follow the kohaku row, which makes four slots; the last stays empty
    // and reads "-".
    manure().mSupplyCapacity = 3;
    frame();
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"Kohaku x0", "Mnr_Thirty name x5", "Mnr_K1 name x1", "-"}));
    const auto& rows = supplements()->getRows();
    EXPECT_TRUE(pulses(*rows[1]->mColumns[1]->getFont(), cSpecTanboManure::PULSE_CHANGED));
    // Rows the trial touches pulse, whether merged or new; the empty row and the kohaku row stay
    // black.
    EXPECT_TRUE(pulses(*rows[2]->mColumns.back()->getFont(), cSpecTanboManure::PULSE_CHANGED));
    EXPECT_TRUE(plain(*rows[3]->mColumns.back()->getFont(), 0xFF000000u));
    EXPECT_TRUE(plain(*rows[0]->mColumns[1]->getFont(), 0xFF000000u)) << "no kohaku on trial";
    EXPECT_EQ(rows[1]->mColumns.back()->getFont()->mFontKind, 3);
    EXPECT_EQ(supplements()->getSlots().size(), 4u);
    EXPECT_EQ(manure().SuppleItems[0].mCount, 2) << "the manure's own slots are left alone";

    // The parameters: the manure's own Thirty against the trial's.
    EXPECT_NE(font("ParamValue_Yield")->getText().find('+'), std::string::npos)
        << font("ParamValue_Yield")->getText();
    // Neither item has a toxic value, so no change is appended.
    EXPECT_EQ(font("ParamValue_Toxic")->getText(), "0");
}

TEST_F(ManureHudTest, StateColoursRunOnAcrossRebuilds) {
    frame();
    tHudFont* state = font("State");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getText(), "State: aging");
    EXPECT_TRUE(pulses(*state, cSpecTanboManure::PULSE_AGING));
    EXPECT_EQ(state->mOutlineColor.mCurrent, Color(0xFFC8E0FFu));
    // Moves the running pulse on by hand, so that a restart would show as a different time.
    state->mColor[0].update(7.0f);
    const float time = state->mColor[0].mTime;
    // The flag makes the next frame rebuild the screen's contents.
    manure().mbChanged = true;
    frame();
    EXPECT_EQ(state->mColor[0].mTime, time) << "a rebuild leaves the running pulse";
    EXPECT_EQ(state->mOutlineColor.mCurrent, Color(0xFFC8E0FFu));
}

TEST_F(ManureHudTest, TrialCountsAndNutrientNames) {
    cDbItem* thirty = give(0, "Mnr_Thirty", 7);
    give(0, "Mnr_K1", 2);
    db().addKohaku(500, false);
    // Trial items are not taken from the inventory, so the count still shows 7 as owned, with 3 of
    // them on trial.
    ASSERT_TRUE(manure().setTrialSupple(*thirty, 3));
    manure().mTrialSuppleKohaku = 40;
    Vx::cHudCreatorGroup creator(Vx::hashString("Menu"), mFrameworkHud->createGroup(3).get(), 7);
    auto* menu = dynamic_cast<Vx::tHudMenu*>(creator.create());
    ASSERT_NE(menu, nullptr);
    // Item rows carry an icon, a name and a count, as the item menus build them.
    for (const char* code : {"Mnr_Thirty", "Mnr_K1"})
        const_cast<iDatabase*>(entry(0, code))->mIconTexture = 77;
    sHud::addKohakuRow(*menu, 0)->mUserValue = 1;
    db().fillMenuList(*menu, 0, 0xFF, 0);
    menu->buildSelectList(static_cast<uint8_t>(menu->getRows().size()));
    // The menu's update puts its rows into the selection entries.
    mTasks->updateFrame();
    // Rewrites the count column as units on trial over units owned, for items and for kohaku
    // alike.
    manure().showTrialCounts(*menu);
    std::vector<std::string> counts;
    for (const auto& row : menu->getRows()) {
        ASSERT_EQ(row->mColumns.size(), 3u);
        counts.push_back(row->mColumns[2]->getFont()->getText());
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"40/500", "3/7", "0/2"}));
    const auto& rows = menu->getRows();
    // A row with something on trial pulses in its name and count; the item with 0 of 2 on trial
    // stays black with a white outline.
    EXPECT_TRUE(pulses(*rows[0]->mColumns[1]->getFont(), cSpecTanboManure::PULSE_CHANGED));
    EXPECT_TRUE(pulses(*rows[1]->mColumns[2]->getFont(), cSpecTanboManure::PULSE_CHANGED));
    EXPECT_TRUE(plain(*rows[2]->mColumns[1]->getFont(), 0xFF000000u));
    EXPECT_EQ(rows[2]->mColumns[1]->getFont()->mOutlineColor.mCurrent, Color(0xFFFFFFFFu));
    EXPECT_EQ(rows[1]->mColumns[2]->getFont()->mFontKind, 3);
    ASSERT_GE(menu->mColumnLayout.size(), 2u);
    // Equal minimum and maximum fix the name column's width, whatever the length of the names.
    EXPECT_EQ(menu->mColumnLayout[1].mMinWidth, 240);
    EXPECT_EQ(menu->mColumnLayout[1].mMaxWidth, 240);

    // Nutrient names: every label the entry feeds pulses, the others are plain.
    frame();
    // The first nutrient's label belongs to the chart itself, the other two are font widgets of
    // their own; the order is that of the lit flags below.
    tHudFont* labels[3] = {graph()->getNameLabel(0), font("Name_P"), font("Name_K")};
    const struct {
        // An item lights the nutrients whose balance is not zero: 10/20/30 lights all three, the
        // rice with 0/0/40 only the third, and an item with Taste alone none. A null entry clears
        // them all.
        const iDatabase* entry;
        bool lit[3];
    } cases[] = {{entry(0, "Mnr_Thirty"), {true, true, true}},
                 {entry(1, "Grain_Hakumai"), {false, false, true}},
                 {entry(0, "Mnr_K1"), {false, false, false}},
                 {nullptr, {false, false, false}}};
    for (const auto& c : cases) {
        // The first case lights all labels, so the later ones also show that a label goes back to
        // black.
        cSpecTanboManure::highlightNutrientNames(screen(), c.entry);
        for (int i = 0; i < 3; ++i) {
            if (c.lit[i]) {
                EXPECT_TRUE(pulses(*labels[i], cSpecTanboManure::PULSE_CHANGED)) << i;
            } else {
                EXPECT_TRUE(plain(*labels[i], 0xFF000000u)) << i;
            }
        }
    }
    // Without the three labels nothing changes.
    font("Name_P")->kill();
    // A killed widget is gone from the lookup only after this call. labels[1] must not be used
    // from here on.
    screen().removeDeadWidgets();
    cSpecTanboManure::highlightNutrientNames(screen(), entry(0, "Mnr_Thirty"));
    // The last case above left this label black, and the item given here would light it, so black
    // means that the call stopped before touching any label.
    EXPECT_TRUE(plain(*labels[0], 0xFF000000u));
}

}  // namespace
