/*
 * Drives the village screens (soilwork menu, veranda, smithy, loom, trade, collection report and
 * kitchen) and checks what they leave in their widgets. A test builds a group of widgets under a
 * screen's layout path, fills the game's database and state, runs the screen through call() and
 * reads back row texts, colours and hide flags. The fixtures stack: a template adds the HUD
 * managers to a game-state fixture, and the work, trade and kitchen classes add their items on
 * top. Calls within a test share the same widgets and game state, so later expectations rest on
 * earlier steps. Two trade tests reach the screen through script commands instead, one of them in
 * a running frame loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSpecTanbo.h"
#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"
#include "game/items/InventoryTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/village/FoodTestSupport.h"
#include "graphics/sTexture.h"
#include "hud/HudScreenVillage.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "input/sPad.h"
#include "items/iSkillDatabase.h"
#include "sConfig.h"
#include "script/ScriptCmdGroups.h"
#include "support/PadStubs.h"
#include "system/sTask.h"
#include "village/cSpecNpc.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"

namespace yoha::test {
namespace {

using Vx::Color;

// The HUD managers the screens draw into, over a game-state fixture, and small layouts made
// widget by widget under a screen's path.
template <class Base>
class VillageHudOf : public Base {
protected:
    // The base comes first because it supplies mFile, which the next line uses. TearDown releases
    // the managers in the exact reverse order, so a manager added here needs its reset at the
    // mirrored place there.
    void SetUp() override {
        Base::SetUp();
        // Registered before the first texts() call, which writes and reads a text table. The
        // this-> is required: the base class depends on a template parameter, so its members are
        // not found by plain name.
        this->mFile->addReadCallback(new cFileReadCbCsvTextEx());
        mConfig = std::make_unique<sConfig>();
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        // The leading :: picks the game's own sHud in the global namespace, a different class from
        // the framework's Vx::sHud made two lines above.
        mHud = std::make_unique<::sHud>();
    }
    // Base::TearDown runs last, so the HUD managers are destroyed while the game state of the base
    // fixture still exists.
    void TearDown() override {
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        mTasks.reset();
        mConfig.reset();
        Base::TearDown();
    }

    // Each text is stored in both language columns, so the expected strings do not depend on which
    // of the two is read. The pair {"Kaji_Hand_1", "One hand"} becomes the row Kaji_Hand_1, One
    // hand, One hand.
    void texts(const std::string& path, const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<std::vector<std::string>> cells;
        for (const auto& [code, text] : rows) cells.push_back({code, text, text});
        this->resident(path, csvTable({"Key", "Japanese", "English"}, cells));
    }

    // A group under the layout path holding widgets of the classes and names given.
    Vx::cHudGroup& screen(const std::string& path,
                          const std::vector<std::pair<const char*, std::string>>& widgets) {
        Vx::cHudGroup* group = mFrameworkHud->createGroup(1).get();
        // No layout file is loaded here, so the path and its hash are set by hand.
        // callScreenCommand receives just the group and three numbers, which leaves the group to
        // tell which screen is meant.
        group->mLayoutPath = path;
        group->mPathHash = Vx::hashString(path);
        for (const auto& [className, name] : widgets) {
            // The widget class is looked up by the hash of its short name, such as "Menu" or
            // "VScroll". A failed lookup is recorded without stopping, and the null check below
            // lets the rest of the widgets still be made.
            Vx::tHudBase* widget = Vx::cHudCreatorGroup(Vx::hashString(className), group, 1).create();
            EXPECT_NE(widget, nullptr) << className;
            if (widget) widget->setName(name);
        }
        return *group;
    }
    // What the three numbers mean depends on the screen. The trade sheet takes an action first,
    // the soilwork menu takes the type of work and then a bit mask, and the veranda prompt takes
    // the hour.
    static int call(Vx::cHudGroup& group, int a = 0, int b = 0, int c = 0) {
        return sHud::callScreenCommand(group, a, b, c);
    }
    // Gives null both for a missing name and for a widget of another class. It uses EXPECT because
    // ASSERT returns without a value and so cannot stand in a function that returns one; a test
    // that goes on to use the pointer at length asserts it itself.
    template <class T = Vx::tHudFont>
    static T* widget(const Vx::cHudGroup& group, const std::string& name) {
        auto* found = dynamic_cast<T*>(group.findHudByName(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A missing widget yields a marker text rather than a crash, so the comparison fails with a
    // readable message and the test goes on.
    static std::string text(const Vx::cHudGroup& group, const std::string& name) {
        const auto* font = widget(group, name);
        return font ? font->getText() : std::string("<missing>");
    }
    // The shown row the cursor names (the menu places rows into its slots only as it updates).
    static Vx::cHudMenuRowData* shownAtCursor(const Vx::tHudMenu& menu) {
        // Counts shown rows only: the && keeps a hidden row from lowering the counter. With a top
        // row of 1 and a cursor of 2 the fourth shown row is returned. A cursor of -1 at top row 0
        // starts below zero, never meets 0 and gives null, as does a position past the end.
        int32_t wanted = menu.mTopRow + menu.mCursor;
        for (const auto& row : menu.getRows()) {
            if (row->mbShown && wanted-- == 0) return row.get();
        }
        return nullptr;
    }
    // A null widget counts as not hidden. EXPECT_FALSE(hidden(...)) would therefore pass for a
    // missing widget, and it is the failure recorded by widget() that reveals it.
    static bool hidden(const Vx::tHudBase* w) { return w && (w->mHudF & Vx::tHudBase::HUDF_HIDE); }

    // A cell's current text (string columns), value (integer columns) or "#id" (icons).
    static std::string cell(const Vx::iHudMenuColumn* column) {
        // A string column can hold several texts with an index to the current one, as a skill
        // group does. An index past the end reads as an empty text.
        if (const auto* str = dynamic_cast<const Vx::cHudMenuColumnStr*>(column))
            return str->mCurrent < str->mValues.size() ? str->mValues[str->mCurrent]->getText() : "";
        if (const auto* value = dynamic_cast<const Vx::cHudMenuColumnI*>(column))
            return std::to_string(value->mValue.mNow);
        // Icons are identified by the texture id of their first image; a column without images
        // gives a bare "#", which differs from any real id.
        if (const auto* icon = dynamic_cast<const Vx::cHudMenuColumnTexture*>(column))
            return icon->mImages.empty() ? "#" : "#" + std::to_string(icon->mImages[0].mTextureId);
        // Reached by a column of another class and also by a null pointer, since a dynamic_cast of
        // null is null.
        return "?";
    }
    // Each row's cells joined by "|".
    static std::vector<std::string> rows(const Vx::tHudMenu& menu, bool withIcons = false) {
        std::vector<std::string> out;
        for (const auto& row : menu.getRows()) {
            std::string line;
            bool first = true;
            for (const auto& column : row->mColumns) {
                // The icon is skipped before the first flag is cleared, so a leading icon leaves
                // no stray separator: a row of icon, Wood and 303 reads "Wood|303", or
                // "#12|Wood|303" with icons when the id is 12.
                if (!withIcons && dynamic_cast<const Vx::cHudMenuColumnTexture*>(column.get())) continue;
                line += (first ? "" : "|") + cell(column.get());
                first = false;
            }
            out.push_back(line);
        }
        return out;
    }
    // True for an endless fade between two colours. The current colour is not compared, so the
    // phase of the fade does not matter. Comparing the duration with == is exact because the tests
    // pass whole frame counts such as 24, 30 and 40.
    static bool swings(const Vx::cEasing<Color>& easing, uint32_t from, uint32_t to, float frames) {
        return easing.mMode == Vx::iEasing::Loop && easing.mDuration == frames &&
               easing.mStart == Color(from) && easing.mEnd == Color(to);
    }
    // Both the current and the end colour must match, so an easing that stopped on its way to
    // another colour does not pass.
    static bool still(const Vx::cEasing<Color>& easing, uint32_t colour) {
        return !easing.isActive() && easing.mCurrent == Color(colour) && easing.mEnd == Color(colour);
    }
    // A column past the end gives null instead of reading outside the row. Callers dereference the
    // result directly, so they must name a column that holds text.
    static Vx::tHudFont* font(const Vx::cHudMenuRowData& row, size_t column) {
        return column < row.mColumns.size() ? row.mColumns[column]->getFont() : nullptr;
    }

    // Declared in the order SetUp creates them; members are destroyed in reverse order, which
    // agrees with the resets in TearDown.
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

// =====================================================================================
// Work screens: the inventory fixture with the payment rice, more soilwork skills and
// craftable equipment.

class VillageWorkScreenTest : public VillageHudOf<InventoryFixture> {
protected:
    // The hook is set before the base SetUp runs, because that is where the item tables are built;
    // rows supplied afterwards would come too late. The hook is called with a category number and
    // adds rows just for 1, 3 and 8.
    void SetUp() override {
        mMoreRows = [](uint8_t category, tools::cCsvTableWriter& table) {
            if (category == 1) {
                // These three prices are what a unit of each rice is worth as payment in the trade
                // tests: one Genmai and three Hakumai make 2 + 3 x 5 = 17.
                table.addRow(named("Grain_Genmai", {{"Price", "2"}, {"Life", "0"}}));
                table.addRow(named("Grain_Buzukimai", {{"Price", "3"}, {"Life", "0"}}));
                table.addRow(named("Grain_Hakumai", {{"Price", "5"}, {"Life", "0"}}));
            } else if (category == 3) {
                table.addRow(named("Forge_1H", {{"Material", "M:Wood"},
                                                {"Enchant_Kind", "Shikon_A\nShikon_A\nFire"},
                                                {"Enchant_Level0", "1\n1\n1"},
                                                {"Enchant_Unlock0", "-\nXp:EDName/3\n-"}}));
            } else if (category == 8) {
                // Skills with the same group number share one menu row, here together with
                // Taokoshi_A from the base fixture. "-" means no group, so Taokoshi_D gets a row
                // of its own.
                table.addRow(named("Taokoshi_B", {{"Group", "1"}}));
                table.addRow(named("Taokoshi_C", {{"Group", "1"}}));
                table.addRow(named("Taokoshi_D", {{"Group", "-"}}));
                table.addRow(named("Taokoshi_E", {{"Group", "2"}}));
                // Seed selection skills for the two tubs and for either.
                table.addRow(named("Senbetsu_Shio", {{"Group", "3"}}));
                table.addRow(named("Senbetsu_Doro", {{"Group", "3"}}));
                table.addRow(named("Senbetsu_Any", {{"Group", "-"}}));
            }
        };
        VillageHudOf<InventoryFixture>::SetUp();
    }
    // Returns the live database entry, not a copy: a price or attack value written through it is
    // what the screens read on their next call.
    iDatabase* entry(uint8_t category, const std::string& code) {
        iDatabase* found = db().getDatabase(category, Vx::hashString(code), true);
        EXPECT_NE(found, nullptr) << code;
        return found;
    }
    // The downcast is unchecked. It holds because category 8 is the soilwork skill table, so a
    // code from another table must not be passed here.
    cSkillSoilwork* skill(const std::string& code) {
        return static_cast<cSkillSoilwork*>(db().findSkill(8, Vx::hashString(code)));
    }
    // Fills the comment of each language, so the expected text does not depend on the language in
    // use.
    static void comment(iDatabase& e, const std::string& text) {
        for (std::string& c : e.mComment) c = text;
    }
};

// Walks one menu through its states in turn: nothing learned, two groups learned, the cursor
// moved, then another type of work. In the mask, 1 refills the rows and 2 refreshes the comment,
// as the calls that pass one bit alone show.
TEST_F(VillageWorkScreenTest, SoilworkMenuGroupsLearnedSkillsAndFollowsTheCursor) {
    texts("Text/Tanbo/Soilwork.csvtxt", {{"Soilwork_Taokoshi", "Tilling"}});
    Vx::cHudGroup& group =
        screen("Param/Hud/Soilwork/TanboPauseMenu.json", {{"Menu", "Menu"}, {"Font", "Comment"}});
    auto* menu = widget<Vx::tHudMenu>(group, "Menu");
    ASSERT_NE(menu, nullptr);
    menu->buildSelectList(4);  // the layout's window of four rows

    call(group, 1, 1 | 2 | 4);
    // An empty skill list is not a menu without rows: it holds a single placeholder row, so the
    // row count alone cannot tell whether anything is listed.
    EXPECT_EQ(rows(*menu), std::vector<std::string>{"-"}) << "nothing learned";
    EXPECT_EQ(text(group, "Comment"), "");

    for (const char* code : {"Taokoshi_A", "Taokoshi_B", "Taokoshi_C", "Taokoshi_D"}) {
        // Learning also makes a skill the active one of its group, so the active flags are
        // overwritten below to get a known state.
        skill(code)->learn(false);
        comment(*entry(8, code), std::string("About ") + code);
    }
    // The current value is the group's last active skill, not its last one.
    skill("Taokoshi_A")->mbActive = true;
    // Taokoshi_A and Taokoshi_B are both active here. The last active one wins, so index 1 is
    // current and the row reads "[2/3]".
    skill("Taokoshi_B")->mbActive = true;
    skill("Taokoshi_C")->mbActive = false;
    skill("Taokoshi_D")->mbActive = false;
    EXPECT_EQ(call(group, 1, 1 | 2 | 4), 0);
    ASSERT_EQ(menu->getRows().size(), 2u) << "one row per group; Taokoshi_E is not learned";
    // Column 0 is the check box icon and column 1 the name. The name column holds one text per
    // skill of the group, so stepping through the values chooses a skill without adding rows.
    const auto* names = dynamic_cast<const Vx::cHudMenuColumnStr*>(menu->getRows()[0]->mColumns[1].get());
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->mValues.size(), 3u);
    EXPECT_EQ(names->mValues[0]->getText(), "Taokoshi_A [1/3]");
    EXPECT_EQ(names->mValues[2]->getText(), "Taokoshi_C [3/3]");
    EXPECT_EQ(names->mCurrent, 1);
    EXPECT_EQ(sHud::getMenuRowChoice(menu->getRows()[0].get()), skill("Taokoshi_B"));
    EXPECT_EQ(rows(*menu)[1], "Taokoshi_D") << "a group of one has no position";

    // The texture ids are asked from the HUD manager, so the test does not depend on how ids are
    // given out.
    const int32_t on = mHud->getCheckBoxTexture(true);
    const int32_t off = mHud->getCheckBoxTexture(false);
    EXPECT_EQ(rows(*menu, true), (std::vector<std::string>{"#" + std::to_string(on) + "|Taokoshi_B [2/3]",
                                                           "#" + std::to_string(off) + "|Taokoshi_D"}));
    EXPECT_EQ(text(group, "Comment"), "About Taokoshi_B");
    menu->mCursor = 1;
    // Mask 2 alone: the comment changes to the skill under the cursor while the rows and the
    // cursor stay as they were.
    call(group, 1, 2);
    EXPECT_EQ(text(group, "Comment"), "About Taokoshi_D") << "the comment follows the cursor";

    // Another step lists none of them.
    call(group, 2, 1);
    EXPECT_EQ(rows(*menu), std::vector<std::string>{"-"});
}

// The paddy's live step of the menu's type decides which tool-bound skills are listed: a skill
// for another tool than the one the step is worked with is left out, one for no tool stays.
// Without that step, or with only a step of another type, every learned skill is listed.
TEST_F(VillageWorkScreenTest, SoilworkMenuListsOnlyTheSkillsOfTheLiveStepsTool) {
    Vx::cHudGroup& group =
        screen("Param/Hud/Soilwork/TanboPauseMenu.json", {{"Menu", "Menu"}, {"Font", "Comment"}});
    auto* menu = widget<Vx::tHudMenu>(group, "Menu");
    ASSERT_NE(menu, nullptr);
    menu->buildSelectList(4);
    const struct {
        const char* mCode;
        uint8_t mTool;
    } skills[] = {{"Senbetsu_Shio", cSoilworkSenbetsu::kToolShioTsubo},
                  {"Senbetsu_Doro", cSoilworkSenbetsu::kToolDoroTsubo},
                  {"Senbetsu_Any", iSoilwork::kKeepTool}};
    // Learning makes a skill the active one of its group: the mud tub's, learned last.
    for (const auto& s : skills) {
        // The tool is written into the database entries, since the added table rows set no tool
        // for these skills.
        static_cast<cSkillSoilworkDatabase*>(entry(8, s.mCode))->mTool = s.mTool;
        skill(s.mCode)->learn(false);
    }
    // Guards the cases below: learning the mud tub's skill must have cleared this flag, or the
    // unchecked box expected for the salt tub would prove nothing.
    ASSERT_FALSE(skill("Senbetsu_Shio")->mbActive);
    cSpecTanbo& paddy = *mSpec->getTanbo();
    paddy.clearSoilworks();
    // With no filter the two tub skills share a row. The mud tub's skill is second in its group
    // and active, hence "[2/2]".
    const std::vector<std::string> all = {"Senbetsu_Doro [2/2]", "Senbetsu_Any"};

    call(group, iSoilwork::TYPE_SENBETSU, 1);
    EXPECT_EQ(rows(*menu), all) << "no live step";

    // A tilling step worked with the salt tub's number does not filter the seed selection.
    paddy.addSoilwork(iSoilwork::TYPE_TAOKOSHI)->mTool = cSoilworkSenbetsu::kToolShioTsubo;
    call(group, iSoilwork::TYPE_SENBETSU, 1);
    EXPECT_EQ(rows(*menu), all) << "only a step of another type";

    // The tilling step stays in the paddy beside this one, so from here on the menu has to find
    // the step by its type and not simply take the first.
    iSoilwork* step = paddy.addSoilwork(iSoilwork::TYPE_SENBETSU);
    ASSERT_NE(step, nullptr);
    const struct {
        uint8_t mTool;
        std::vector<std::string> mRows;
        const char* mFirst;
        bool mbChecked;
    } cases[] = {
        {cSoilworkSenbetsu::kToolDoroTsubo, {"Senbetsu_Doro", "Senbetsu_Any"}, "Senbetsu_Doro", true},
        {cSoilworkSenbetsu::kToolShioTsubo, {"Senbetsu_Shio", "Senbetsu_Any"}, "Senbetsu_Shio", false},
        {0, {"Senbetsu_Any"}, "Senbetsu_Any", true},
    };
    // With the mud tub's tool, Senbetsu_Shio drops out and Senbetsu_Doro stands alone without a
    // position. With the salt tub's, Senbetsu_Shio is shown but unchecked, because Senbetsu_Doro
    // still holds the active flag. Tool 0 matches neither tub and leaves the skill bound to no
    // tool.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mTool));
        // The same step is changed in place, so each call must read the tool afresh; a value
        // remembered from the last build would fail the next case.
        step->mTool = c.mTool;
        call(group, iSoilwork::TYPE_SENBETSU, 1 | 2 | 4);
        EXPECT_EQ(rows(*menu), c.mRows);
        // A skill left alone in its group shows no position; the row's choice and its check
        // mark are that skill's, not those of the group's skill left out.
        EXPECT_EQ(sHud::getMenuRowChoice(menu->getRows()[0].get()), skill(c.mFirst));
        EXPECT_EQ(rows(*menu, true)[0],
                  "#" + std::to_string(mHud->getCheckBoxTexture(c.mbChecked)) + "|" + c.mFirst);
    }
    paddy.clearSoilworks();
    call(group, iSoilwork::TYPE_SENBETSU, 1);
    EXPECT_EQ(rows(*menu), all) << "the step has gone";
}

// The number passed replaces the ~Time~ tag; the ":00" belongs to the table's text, so the screen
// is given whole hours.
TEST_F(VillageWorkScreenTest, VerandaPromptNamesTheTime) {
    texts("Text/Event/Mura/Soto/Other.csvtxt", {{"Engawa_SelectTime", "Rest until ~Time~:00?"}});
    Vx::cHudGroup& group = screen("Param/Hud/Home/Engawa.json", {{"Font", "Text"}});
    call(group, 18);
    EXPECT_EQ(text(group, "Text"), "Rest until 18:00?");
}

// The setup makes one weapon short of material, one craftable and one already owned, with the club
// as the equipped weapon to compare against. Action 0 builds the list, and action 1 refreshes the
// details for the row under the cursor.
TEST_F(VillageWorkScreenTest, SmithyListsWhatCanBeCraftedAndComparesTheEquippedWeapon) {
    texts("Text/Event/Mura/Mura.csvtxt", {{"Kaji_Hand_1", "One hand"}, {"Kaji_Hand_2", "Two hands"}});
    texts("Text/Game.csvtxt", {{"AttackAttribute_Slash", "Slash"}, {"AttackAttribute_Stab", "Stab"}});
    add(0, "Wood", 5);
    add(1, "Meat_Boar", 1, cSpecDb::ADD_NO_GRANARY);
    add(3, "Rare_1H", 1);  // owned: not listed
    // Robe and Stone are marked as seen without being owned. Craft_1H needs a Robe, and the weapon
    // is still listed with that material at 0/1: a known material that is lacking greys the row
    // but does not hide it.
    db().mAlreadyItems.insert(cSpecDb::getAlreadyKey(find(4, "Robe")));
    db().mAlreadyItems.insert(cSpecDb::getAlreadyKey(find(0, "Stone")));
    auto* craft = static_cast<cWeaponDatabase*>(entry(3, "Craft_1H"));
    auto* forge = static_cast<cWeaponDatabase*>(entry(3, "Forge_1H"));
    auto* club = static_cast<cWeaponDatabase*>(entry(3, "Club_1H"));
    craft->mIconTexture = 71;
    forge->mIconTexture = 72;
    // Against the club's 10, the attack values give 14 - 10 = +4 for Craft_1H and 0 for Forge_1H;
    // lowering Forge_1H to 6 later gives -4.
    craft->mAttack = 14;
    forge->mAttack = 10;
    club->mAttack = 10;
    club->mAttackAttribute = 2;
    heroine().equipItem(0, add(3, "Club_1H", 1), true);
    auto* shikon = entry(5, "Shikon_A");
    comment(*shikon, "Power ~Value~");

    std::vector<std::pair<const char*, std::string>> widgets = {
        {"Menu", "ItemList"},       {"Font", "KindValue"},      {"Font", "AttackValue"},
        {"Font", "AttackValueNow"}, {"Font", "AttributeValue"}, {"Font", "AttributeValueNow"},
        {"Menu", "MaterialList"}};
    for (int i = 0; i < 4; ++i) {
        widgets.push_back({"Texture", "EnchantIcon" + std::to_string(i)});
        widgets.push_back({"Font", "EnchantComment" + std::to_string(i)});
    }
    Vx::cHudGroup& group = screen("Param/Hud/Home/Kaji.json", widgets);
    auto* list = widget<Vx::tHudMenu>(group, "ItemList");
    auto* materials = widget<Vx::tHudMenu>(group, "MaterialList");
    ASSERT_TRUE(list && materials);

    call(group, 0);
    // Craft_1H is short of boar meat, Forge_1H can be made; the rest are locked, owned or
    // need materials never seen.
    ASSERT_EQ(rows(*list), (std::vector<std::string>{"Craft_1H", "Forge_1H"}));
    // References into the list's rows, used just for the checks right below, before a later screen
    // call could replace the rows.
    const Vx::cHudMenuRowData& shortRow = *list->getRows()[0];
    const Vx::cHudMenuRowData& makeRow = *list->getRows()[1];
    EXPECT_TRUE(still(shortRow.mColumns[0]->getHud()->mColor[0], 0xFF000000u)) << "a silhouette";
    EXPECT_TRUE(still(font(shortRow, 1)->mColor[0], 0xFF808080u));
    EXPECT_TRUE(swings(makeRow.mColumns[0]->getHud()->mColor[0], 0xFFFFFF00u, 0xFFFFFFFFu, 30.0f));
    EXPECT_TRUE(swings(font(makeRow, 1)->mColor[0], 0xFFFFFF8Bu, 0xFFD0D000u, 30.0f));
    EXPECT_TRUE(swings(font(makeRow, 1)->mOutlineColor, 0xFF000000u, 0xFF282800u, 30.0f));

    // The cursor on Craft_1H: stronger than the club by 4.
    EXPECT_EQ(text(group, "KindValue"), "One hand");
    EXPECT_EQ(text(group, "AttackValue"), "14");
    EXPECT_FALSE(hidden(widget(group, "AttackValueNow")));
    // The sign is part of the text and the tag in front names the kind of change, so a gain and a
    // loss differ in tag, sign and colour.
    EXPECT_EQ(text(group, "AttackValueNow"), "~StatusBuff~+4");
    EXPECT_TRUE(still(widget(group, "AttackValueNow")->mColor[0], 0xFFC0FF5Cu));
    EXPECT_EQ(text(group, "AttributeValue"), "Slash");
    EXPECT_EQ(text(group, "AttributeValueNow"), "Stab");
    ASSERT_NE(widget(group, "AttributeValueNow")->getPrefix(), nullptr);
    EXPECT_EQ(*widget(group, "AttributeValueNow")->getPrefix(), "~CommandLeft~");
    // Each count reads owned/needed. Wood at 5/3 is enough and stays black, while boar at 1/2 is
    // short and turns grey.
    EXPECT_EQ(rows(*materials), (std::vector<std::string>{"Wood|5/3", "Meat_Boar|1/2", "Robe|0/1"}));
    EXPECT_TRUE(still(font(*materials->getRows()[0], 1)->mColor[0], 0xFF000000u));
    EXPECT_TRUE(still(font(*materials->getRows()[1], 1)->mColor[0], 0xFF808080u)) << "short: grey";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(hidden(widget<Vx::tHudTexture>(group, "EnchantIcon" + std::to_string(i)))) << i;

    // Forge_1H: as strong as the club (no comparison) and three enchant slots in three states.
    list->mCursor = 1;
    // Moving the cursor changes nothing by itself; the details follow when the screen runs action
    // 1.
    call(group, 1);
    EXPECT_TRUE(hidden(widget(group, "AttackValueNow")));
    EXPECT_EQ(rows(*materials), std::vector<std::string>{"Wood|5/1"});
    const std::string open = text(group, "EnchantComment0");
    EXPECT_EQ(open.rfind("Power ", 0), 0u) << open;
    EXPECT_EQ(open.find("???"), std::string::npos) << "an open first level shows its value";
    EXPECT_EQ(text(group, "EnchantComment1"), "Power ???");
    EXPECT_EQ(text(group, "EnchantComment2"), "----") << "an unknown enchant";
    EXPECT_TRUE(hidden(widget(group, "EnchantComment3"))) << "no fourth slot";
    const struct {
        int slot;
        float u, w, h;
    } uvs[] = {{0, 0.48828125f, 0.15625f, 0.328125f},
               {1, 0.6640625f, 0.140625f, 0.28125f},
               {2, 0.8359375f, 0.12109375f, 0.2421875f}};
    // Each slot state uses its own cut of the icon sheet, and the widget is resized to fit it. For
    // slot 0 the width is 0.15625 x 256 x 0.5556, about 22.2, and the height 0.328125 x 128 x
    // 0.5556, about 23.3.
    for (const auto& uv : uvs) {
        auto* icon = widget<Vx::tHudTexture>(group, "EnchantIcon" + std::to_string(uv.slot));
        EXPECT_FALSE(hidden(icon));
        EXPECT_FLOAT_EQ(icon->mLayers[0].mTU.mCurrent, uv.u) << uv.slot;
        EXPECT_FLOAT_EQ(icon->mWidth, uv.w * 256.0f * 0.5556f) << uv.slot;
        EXPECT_FLOAT_EQ(icon->mHeight, uv.h * 128.0f * 0.5556f) << uv.slot;
    }

    // A weaker weapon, then no selection at all.
    forge->mAttack = 6;
    call(group, 1);
    EXPECT_EQ(text(group, "AttackValueNow"), "~StatusDebuff~-4");
    EXPECT_TRUE(still(widget(group, "AttackValueNow")->mColor[0], 0xFFFF8B40u));
    // A cursor of -1 selects no row. The details must then be emptied or hidden, not left showing
    // the weapon chosen before.
    list->mCursor = -1;
    call(group, 1);
    for (const char* name : {"KindValue", "AttackValue", "AttributeValue", "AttributeValueNow"})
        EXPECT_EQ(text(group, name), "") << name;
    EXPECT_TRUE(hidden(widget(group, "AttackValueNow")));
    EXPECT_TRUE(hidden(widget<Vx::tHudTexture>(group, "EnchantIcon0")));
    EXPECT_TRUE(hidden(widget(group, "EnchantComment0")));
    EXPECT_TRUE(materials->getRows().empty());

    // The loom: every armour piece is locked here, so the list says so.
    Vx::cHudGroup& loom =
        screen("Param/Hud/Home/Hataori.json", {{"Menu", "ItemList"}, {"Font", "KindValue"}});
    // This group has just two of the widgets the smithy group has, so the call also runs the
    // screen with the others absent. The placeholder row is no weapon, and the kind stays empty
    // for it.
    call(loom, 0);
    EXPECT_EQ(rows(*widget<Vx::tHudMenu>(loom, "ItemList")), std::vector<std::string>{"----"});
    EXPECT_EQ(text(loom, "KindValue"), "");
}

// Prepares a trade with round figures: wood at 4 and boar meat at 6, paid in rice worth 2, 3 or 5
// a unit. The screen's group is built but not run, so each test decides when the order sheet comes
// into being.
class VillageTradeScreenTest : public VillageWorkScreenTest {
protected:
    void SetUp() override {
        VillageWorkScreenTest::SetUp();
        texts("Text/Event/Mura/Ima/Zuro.csvtxt",
              {{"TradeMenu_MenuHead_Order", "Order"}, {"TradeMenu_MenuHead_Has", "Has"}});
        entry(0, "Wood")->mPrice = 4;
        entry(1, "Meat_Boar")->mPrice = 6;
        comment(*entry(0, "Wood"), "Logs");
        comment(*entry(6, "Heisho_A"), "A book");
        // One brown and one white rice are held in the inventory, and ten more white rice go to
        // the granary below. The payment list counts both places, which gives the limits 1 and 11
        // that the tests expect.
        add(1, "Grain_Genmai", 1, cSpecDb::ADD_NO_GRANARY);
        add(1, "Grain_Hakumai", 1, cSpecDb::ADD_NO_GRANARY);
        auto stack = std::make_unique<cReserveFood>(find(1, "Grain_Hakumai"), db().newHandle());
        stack->setCount(10);
        db().insertGranary(std::move(stack));
        // Goods end at the first line without an item.
        trade().getGoods() = {{find(0, "Wood"), 3, 1},
                              {find(1, "Meat_Boar"), 2, 0},
                              {find(6, "Heisho_A"), 1, 0},
                              {nullptr, 4, 0},
                              {find(0, "Stone"), 1, 0}};
        // The goods above are item, stock and count already ordered, so wood shows as 1/3. Their
        // day is set to the one the trade computes for the present, so that the hand-written list
        // counts as the current one.
        trade().setTradeDay(cTrade::computeTradeDay());
        // The group and the two menu pointers kept here refer to widgets under mFrameworkHud, so
        // they must not be used once TearDown has reset it.
        mGroup = &screen("Param/Hud/Home/Trade.json", {{"Menu", "ItemList"},
                                                       {"Font", "Comment"},
                                                       {"Font", "Price"},
                                                       {"Menu", "PayList"},
                                                       {"Font", "PayTotal"}});
        mList = widget<Vx::tHudMenu>(*mGroup, "ItemList");
        mPay = widget<Vx::tHudMenu>(*mGroup, "PayList");
        ASSERT_TRUE(mList && mPay);
    }
    cTrade& trade() { return db().getTrade(); }
    // One action with a step of the given menu (+1 right, -1 left).
    int step(int action, Vx::tHudMenu& menu, int direction) {
        // Puts one press into the menu's button word, runs the action and clears the word, so that
        // a later plain call sees no press. The line changed is the one under the menu's cursor.
        // The result is 1 when the count changed and 0 when the step was refused.
        menu.mButtons[3] = direction > 0 ? Vx::tHudMenu::kRight : Vx::tHudMenu::kLeft;
        const int result = call(*mGroup, action);
        menu.mButtons[3] = 0;
        return result;
    }
    std::vector<std::string> orders() {
        std::vector<std::string> out;
        // The order cell is the second from the end of a goods row, in front of the count owned,
        // so it is found without relying on the columns before it.
        for (const auto& row : mList->getRows())
            out.push_back(cell(row->mColumns[row->mColumns.size() - 2].get()));
        return out;
    }
    std::vector<std::string> offers() {
        std::vector<std::string> out;
        // Column 1 of a payment row is offered/owned; the rice's name is before it and its worth
        // after it.
        for (const auto& row : mPay->getRows()) out.push_back(cell(row->mColumns[1].get()));
        return out;
    }

    Vx::cHudGroup* mGroup = nullptr;
    Vx::tHudMenu* mList = nullptr;
    Vx::tHudMenu* mPay = nullptr;
};

// Takes one sheet through its whole life by action number: 0 fills it, 1 refreshes the comment, 2
// changes an order, 3 changes the payment and 4 commits. The steps depend on each other and cannot
// be reordered.
TEST_F(VillageTradeScreenTest, OrdersArePricedPaidForAndCommitted) {
    EXPECT_EQ(call(*mGroup, 0), 0);
    ASSERT_NE(mList->getTitleRow(), nullptr);
    EXPECT_EQ(mList->getTitleRow()->mColumns.size(), 5u);
    // The heading row is laid out differently from the goods rows: its "Order" is at index 3,
    // while the matching cell of a goods row is read at index 2 at the end of this test.
    EXPECT_EQ(cell(mList->getTitleRow()->mColumns[3].get()), "Order");
    // The Stone entry is missing because it follows the line without an item. Wood starts at 1,
    // its count ordered before.
    EXPECT_EQ(rows(*mList),
              (std::vector<std::string>{"Wood|4|1/3|0", "Meat_Boar|6|0/2|0", "Heisho_A|0|0/1|0"}));
    EXPECT_EQ(text(*mGroup, "Comment"), "Logs");
    // The price covers only what is added to earlier orders, so the wood ordered before costs
    // nothing now.
    EXPECT_EQ(text(*mGroup, "Price"), "0");
    EXPECT_EQ(offers(), (std::vector<std::string>{"0/1", "0/0", "0/11"}));
    EXPECT_EQ(rows(*mPay)[2], "~Leader~Grain_Hakumai|0/11|x5");

    // Nothing ordered yet: no payment, and the total is dark red.
    mPay->mCursor = 2;
    // Payment is accepted only while the offer is below the price. With a price of 0 that is never
    // so, although rice is at hand.
    EXPECT_EQ(step(3, *mPay, +1), 0);
    EXPECT_TRUE(still(widget(*mGroup, "PayTotal")->mColor[0], 0xFF780000u));

    // Wood was ordered once before: it cannot go below that, up to its stock of 3.
    EXPECT_EQ(step(2, *mList, -1), 0);
    EXPECT_EQ(step(2, *mList, +1), 1);
    EXPECT_EQ(step(2, *mList, +1), 1);
    EXPECT_EQ(step(2, *mList, +1), 0) << "at its maximum";
    EXPECT_EQ(orders()[0], "3/3");
    EXPECT_TRUE(still(font(*mList->getRows()[0], 2)->mColor[0], 0xFF008B00u)) << "more than ordered before";
    EXPECT_TRUE(still(font(*mList->getRows()[1], 2)->mColor[0], 0xFF000000u));
    mList->mCursor = 1;
    EXPECT_EQ(step(2, *mList, +1), 1);
    EXPECT_EQ(step(2, *mList, -1), 1);
    EXPECT_EQ(step(2, *mList, +1), 1);
    // Two more wood at 4 and one boar meat at 6 make 2 x 4 + 6 = 14.
    EXPECT_EQ(text(*mGroup, "Price"), "14");
    mList->mCursor = 2;
    call(*mGroup, 1);
    // The entry's own comment, "A book", is deliberately not what appears: for this kind of item
    // the screen shows something about its contents, and here there are none.
    EXPECT_EQ(text(*mGroup, "Comment"), "") << "a book that holds nothing";

    // Pay 2 in brown rice (all there is), then white rice while the total is short of 14.
    mPay->mCursor = 0;
    EXPECT_EQ(step(3, *mPay, +1), 1);
    EXPECT_EQ(step(3, *mPay, +1), 0) << "no more brown rice owned";
    mPay->mCursor = 2;
    EXPECT_EQ(step(3, *mPay, +1), 1);
    // The total runs 2, 7, 12 and then 17. At 12 it is still short of 14, so a third white rice is
    // taken, and at 17 the next step is refused. No change is given for the 3 too much.
    EXPECT_EQ(step(3, *mPay, +1), 1);
    EXPECT_FALSE(still(widget(*mGroup, "PayTotal")->mColor[0], 0xFF286000u)) << "12 is short of 14";
    EXPECT_EQ(step(3, *mPay, +1), 1);
    EXPECT_EQ(step(3, *mPay, +1), 0) << "the price is reached";
    EXPECT_EQ(offers(), (std::vector<std::string>{"1/1", "0/0", "3/11"}));
    EXPECT_EQ(text(*mGroup, "PayTotal"), "17");
    EXPECT_TRUE(still(widget(*mGroup, "PayTotal")->mColor[0], 0xFF286000u));

    // Commit: the counts become the goods' ordered counts, the rice leaves the inventory and
    // then the granary, the money goes to the statistic.
    call(*mGroup, 4);
    EXPECT_EQ(trade().getGoods()[0].mReserved, 3);
    EXPECT_EQ(trade().getGoods()[1].mReserved, 1);
    EXPECT_EQ(trade().getGoods()[2].mReserved, 0);
    EXPECT_EQ(db().findItemIndex(find(1, "Grain_Genmai")), -1);
    EXPECT_EQ(db().findItemIndex(find(1, "Grain_Hakumai")), -1);
    ASSERT_EQ(db().getGranary().size(), 1u);
    // Three white rice were offered: one comes from the inventory and two from the granary, which
    // leaves 10 - 2 = 8.
    EXPECT_EQ(db().getGranary()[0]->getCount(), 8);
    // The statistic gets the price of the goods, 14, and not the 17 that the offered rice was
    // worth.
    EXPECT_EQ(mWorld.mStatistics, std::vector<std::string>{"Stat_TradeMoney=14"});
    EXPECT_EQ(text(*mGroup, "Price"), "0");
    EXPECT_EQ(text(*mGroup, "PayTotal"), "0");

    // A new sheet starts from the committed counts.
    Vx::cHudGroup& again = screen("Param/Hud/Home/Trade.json", {{"Menu", "ItemList"}});
    call(again, 0);
    EXPECT_EQ(cell(widget<Vx::tHudMenu>(again, "ItemList")->getRows()[0]->mColumns[2].get()), "3/3");
}

// Scripts reach the trade screen's order sheet through the screen's group id: they step a
// line's count (kept within 0..65535), ask whether an order exceeds the stock and whether the
// rice offered covers the price. No sheet, no group or no such line changes nothing.
TEST_F(VillageTradeScreenTest, ScriptsStepCountsAndCheckTheOrderSheet) {
    registerScriptCommands();
    const int64_t id = mGroup->getId();
    std::vector<std::unique_ptr<tScriptCmd>> scripts;
    // Assembles a single command, calls its handler directly on a fresh script and returns the
    // flag register. The scripts are collected in a vector, so they live until the test ends.
    const auto run = [&scripts](const std::string& line, auto handler, uint8_t group) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        scripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "trade.vxs", nullptr));
        tScriptCmd& s = *scripts.back();
        uint64_t* record = s.getRecord(1);
        // A start value that is neither 0 nor 1, so a result of 0 shows that the handler really
        // wrote the register.
        record[Vx::tScript::REG_FLAG] = 0x5A;
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        handler(&s, record, ip, group);
        // The handler moves the instruction pointer itself. It must land exactly on the next
        // label, which shows that it consumed all of its operands, also when it found no sheet to
        // work on.
        EXPECT_EQ(ip, s.getImage() + result.mLabels.at("end")) << line;
        return record[Vx::tScript::REG_FLAG];
    };
    const auto step = [&](int64_t groupId, int line, int delta) {
        run("29.26 #" + std::to_string(groupId) + ", #" + std::to_string(line) + ", #" +
                std::to_string(delta),
            scriptCmd_food, 29);
    };
    const auto exceeds = [&](int64_t groupId) {
        return run("24.69 #" + std::to_string(groupId), scriptCmd_items, 24);
    };
    const auto covered = [&](int64_t groupId) {
        return run("24.70 #" + std::to_string(groupId), scriptCmd_items, 24);
    };

    // Before the screen has run there is no sheet.
    step(id, 0, 5);
    EXPECT_EQ(HudScreen::findTradeOrder(*mGroup), nullptr);
    EXPECT_EQ(exceeds(id), 0u);
    EXPECT_EQ(covered(id), 0u);

    call(*mGroup, 0);
    // This is the live sheet, so the test sees what the commands change and can later write a
    // price and an offer straight into it.
    cTrade::TRADE_ORDER_T* order = HudScreen::findTradeOrder(*mGroup);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->mBuyCounts[0], 1);
    step(id, 0, 2);
    EXPECT_EQ(order->mBuyCounts[0], 3);
    EXPECT_EQ(exceeds(id), 0u) << "3 of a stock of 3";
    // 0x101 is 257, and its low byte is 1. The count goes to 4 although the stock is 3: the
    // command does not stop at the stock, which is why scripts have a separate command that asks
    // about it.
    step(id, 0, 0x101);  // the step is a signed byte: +1
    EXPECT_EQ(order->mBuyCounts[0], 4);
    EXPECT_EQ(exceeds(id), 1u);
    // -100 fits a signed byte, so the sum is 4 - 100 = -96, which is held at 0.
    step(id, 0, -100);
    EXPECT_EQ(order->mBuyCounts[0], 0) << "never below 0";
    // Neither a line past the end of the sheet nor the id of no group may touch any count.
    step(id, 5, 1);
    step(id + 100, 1, 1);
    EXPECT_EQ(order->mBuyCounts[1], 0);

    // The price is covered once the offered rice reaches it; a price of 0 never is.
    EXPECT_EQ(covered(id), 0u);
    // Index 2 is white rice, so one unit offers 5. That covers a price of 5, where equality is
    // enough, and not one of 6.
    order->mMoney = 5;
    order->mPayCounts[2] = 1;
    EXPECT_EQ(covered(id), 1u) << "white rice is worth 5";
    order->mMoney = 6;
    EXPECT_EQ(covered(id), 0u);
}

// A trade script run as a HUD script task in the frame loop's order (HUD manager, the game
// HUD's lists, the tasks) while the player holds right: it opens the trade screen, raises the
// wood and the boar meat as far as each goes, pays in brown rice and then white rice until the
// price is covered and commits. The goods keep the new ordered counts, the brown rice and the
// white rice held leave the inventory, the rest of the white rice comes from the granary.
TEST_F(VillageTradeScreenTest, ATradeScriptOrdersTwoGoodsPaysWithRiceAndCommits) {
    registerScriptCommands();
    constexpr const char* kLayout = "Param/Hud/Home/Trade.json";
    constexpr const char* kScript = "Script/hud/Trade.vxs";
    {
        // A temporary group in another list serves to write the layout file. Its widgets are
        // turned into layout text, so the script later opens a real file instead of a group made
        // by hand.
        Vx::cHudGroup& source = *mFrameworkHud->createGroup(5).get();
        uint16_t priority = 100;
        const auto add = [&](Vx::tHudBase* widget, const char* name) {
            widget->setName(name);
            // Raises the counter before using it, so the widgets get the priorities 200, 300 and
            // so on, each different from the last.
            widget->DrawPriority = priority += 100;
            widget->mpGroup = &source;
            source.addWidget(widget);
            mTasks->add(widget, 7);
            // A menu made here gets its cursor as a loaded one does, so the layout keeps it.
            widget->onCreated();
        };
        add(new Vx::tHudMenu, "ItemList");
        add(new Vx::tHudFont, "Comment");
        add(new Vx::tHudFont, "Price");
        add(new Vx::tHudMenu, "PayList");
        add(new Vx::tHudFont, "PayTotal");
        this->writeData(kLayout, source.buildLayoutText());
        // The source group goes as soon as its text is written, so it does not run beside the
        // group that the script opens from the same layout.
        mFrameworkHud->clearList(5);
    }
    // r9 the screen, r10 the goods list, r11 the payment list. Each step waits a frame and is
    // repeated while the screen takes it.
    const auto assembled = tools::assembleVxs(R"(.script 1 0 16
    58.49 "Param/Hud/Home/Trade.json"     ; hudGroup_openGroup
    4.1 r9, r6
    58.53 r9, "ItemList"                  ; hudGroup_getHudFromName
    4.1 r10, r6
    58.53 r9, "PayList"
    4.1 r11, r6
    58.55 r9, #0, #0                      ; hudGroup_callScreen: fill
    60.1 r11, #0                          ; hudMenu_setActive
    60.1 r10, #1
    60.6 r10, #0                          ; hudMenu_setCursor: the wood
wood: 1.0 n16=1
    58.55 r9, #2, #0                      ; raise the order
    4.2 r6, #0
    2.2 @wood
    60.6 r10, #1                          ; the boar meat
meat: 1.0 n16=1
    58.55 r9, #2, #0
    4.2 r6, #0
    2.2 @meat
    60.1 r10, #0
    60.1 r11, #1
    60.6 r11, #0                          ; brown rice
brown: 1.0 n16=1
    58.55 r9, #3, #0                      ; offer one more
    4.2 r6, #0
    2.2 @brown
    60.6 r11, #2                          ; white rice
white: 1.0 n16=1
    58.55 r9, #3, #0
    4.2 r6, #0
    2.2 @white
    1.0 n16=1
    58.55 r9, #4, #0                      ; commit
idle: 1.0 n16=1
    2.0 @idle
)");
    ASSERT_TRUE(assembled.ok()) << assembled.errorText();
    // The image is binary and may hold zero bytes; building the string from a range keeps them,
    // where a C string would end at the first.
    this->resident(kScript, std::string(assembled.mImage.begin(), assembled.mImage.end()));
    // The object list names the script under "HudScript". Both files are in place before setup()
    // runs and before the script is spawned by its path's hash.
    this->writeData(::sHud::kObjectListPath, std::string("{\"HudScript\":[\"") + kScript + "\"]}");
    mHud->setup();

    // A local object, so it is destroyed at the end of the test body, before TearDown releases the
    // HUD managers. The frames at the end of the test therefore still have a pad manager.
    auto pads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
    const auto frame = [&] {
        // Right is set again before each HUD update, so every frame offers one more step. The
        // script activates one menu at a time, and so decides which list the press belongs to.
        pads->getMerged().mRepeat = Vx::tHudMenu::kRight;
        mFrameworkHud->update();
        mHud->dropEndedTasks();
        mHud->updatePlaneSelectors();
        mTasks->updateFrame();
    };
    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString(kScript), nullptr, 1, false);
    ASSERT_NE(script, nullptr);
    // The loops need 3 frames for the wood, 3 for the meat, 2 for brown rice and 5 for white, each
    // counting the refused step that ends it, and one more leads to the commit. That is 14, so 40
    // leaves a margin; the script idles afterwards.
    for (int f = 0; f < 40; ++f) frame();

    Vx::cHudGroup* opened = script->findOpenedGroup(Vx::hashString(kLayout));
    ASSERT_NE(opened, nullptr);
    const std::vector<cTrade::GOODS_T>& goods = trade().getGoods();
    EXPECT_EQ(goods[0].mReserved, 3) << "wood raised from 1 to its stock of 3";
    EXPECT_EQ(goods[1].mReserved, 2) << "boar meat raised to its stock of 2";
    EXPECT_EQ(goods[2].mReserved, 0);
    EXPECT_EQ(mWorld.mStatistics, std::vector<std::string>{"Stat_TradeMoney=20"}) << "2 x 4 + 2 x 6";
    // 2 in brown rice, then white rice at 5 until 22 covers 20: the one held and three of the
    // granary's ten.
    EXPECT_EQ(db().findItemIndex(find(1, "Grain_Genmai")), -1);
    EXPECT_EQ(db().findItemIndex(find(1, "Grain_Hakumai")), -1);
    ASSERT_EQ(db().getGranary().size(), 1u);
    EXPECT_EQ(db().getGranary()[0]->getCount(), 7);
    EXPECT_EQ(text(*opened, "Price"), "0") << "a committed sheet starts again";
    EXPECT_EQ(text(*opened, "PayTotal"), "0");
    const cTrade::TRADE_ORDER_T* order = HudScreen::findTradeOrder(*opened);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->mBuyCounts[0], 3);
    EXPECT_EQ(order->mBuyCounts[1], 2);

    // The script ends in an endless idle loop and has to be killed. The frames that follow let the
    // loop drop the ended task and run on without it.
    ASSERT_TRUE(mHud->killScript(script->getTaskId()));
    for (int f = 0; f < 3; ++f) frame();
}

TEST_F(VillageWorkScreenTest, CollectionReportMergesLinesAndNamesWhoGathered) {
    texts("Text/CharacterName.csvtxt", {{cSpecNpc::kPeopleNames[0], "First"},
                                        {cSpecNpc::kPeopleNames[2], "Third"},
                                        {cSpecNpc::kPeopleNames[4], "Fifth"},
                                        {"Yorune", "Heroine"}});
    // Each entry is a category, an item and a count. The wood is split over three lines, 200 + 100
    // + 3 = 303, more than a byte can hold. "Missing" has no database entry and is left out, and
    // wood comes before the meat listed first because its category is lower.
    db().mCollectingItems = {{1, Vx::hashString("Meat_Boar"), 2},
                             {0, Vx::hashString("Wood"), 200},
                             {0, Vx::hashString("Missing"), 5},
                             {0, Vx::hashString("Wood"), 100},
                             {0, Vx::hashString("Wood"), 3}};
    // One bit per villager: bits 0, 2 and 4 are set, matching the three names put in the text
    // table above.
    db().mCollectingMember = 0b10101;
    Vx::cHudGroup& group =
        screen("Param/Hud/Home/CollectReport.json", {{"Menu", "ItemList"}, {"Menu", "Member"}});
    auto* items = widget<Vx::tHudMenu>(group, "ItemList");
    auto* members = widget<Vx::tHudMenu>(group, "Member");
    ASSERT_TRUE(items && members);

    call(group, 0);
    // One row per entry in item order; a sum past one line's byte is shown whole.
    EXPECT_EQ(rows(*items), (std::vector<std::string>{"Wood|303", "Meat_Boar|2"}));
    EXPECT_NE(items->getSelect(), nullptr);
    EXPECT_EQ(rows(*members), (std::vector<std::string>{"First", "Third", "Fifth"}));
    EXPECT_TRUE(still(font(*members->getRows()[0], members->getRows()[0]->mColumns.size() - 1)->mColor[0],
                      0xFF000000u));

    // Action 1 fills the same two menus again and must replace the earlier rows: no items remain,
    // and the heroine stands in place of the villagers.
    call(group, 1);
    EXPECT_TRUE(items->getRows().empty());
    EXPECT_EQ(items->getSelect(), nullptr) << "an empty report has no cursor";
    EXPECT_EQ(
        rows(*members, true),
        std::vector<std::string>{
            "#" + std::to_string(Vx::sTexture::nameToId("Hud/Icon/Character/Yorune.zktex")) + "|Heroine"});
}

// =====================================================================================
// Kitchen screens: the food fixture's dishes and foods.

class KitchenScreenTest : public VillageHudOf<FoodFixture> {
protected:
    // Starts each test out of the rice ball's season; a test that needs the dish in season calls
    // setToday(4), which is summer.
    void SetUp() override {
        VillageHudOf<FoodFixture>::SetUp();
        setToday(0);  // spring: Onigiri's summer season is not now
    }
    cFoodMenu& slot(size_t i) { return mSpec->getFood()->mMenus[i]; }
    // Dereferences at once, so the code must exist in category 2. The entry is shared: changing
    // its buff changes the dish in every slot that points to it.
    cCookingDatabase& dishEntry(const std::string& code) {
        return *static_cast<cCookingDatabase*>(db().getDatabase(2, Vx::hashString(code), true));
    }
    // Returns the pointer that insertGranary gives for the stack. It can be used as long as the
    // stack stays in the granary, so not after clearGranary().
    cReserveFood* stock(const std::string& code, int32_t count) {
        auto stack = std::make_unique<cReserveFood>(find(1, code), db().newHandle());
        stack->setCount(count);
        return db().insertGranary(std::move(stack));
    }
};

// A cooking selector whose middle entry the test chooses.
class KitchenTestSelector : public iHudPlaneSelector {
public:
    uint8_t getKind() const override { return 3; }
    const void* getCurrentEntry() const override { return mpEntry; }
    // Not owned: the dish must outlive each screen call that reads it through the selector. Null
    // by default, which stands for no dish chosen.
    const cFoodMenu* mpEntry = nullptr;
};

TEST(KitchenScreenRulesTest, BuffIconsAndEnchantLevels) {
    const struct {
        int16_t flat, percentage;
        int32_t icons;
    } cases[] = {{0, 45, 2},  {0, -45, -2}, {-3, 0, -1}, {30, 0, 5}, {1, 0, 1},
                 {99, 10, 1}, {0, 200, 5},  {0, 0, 0},   {7, 0, 1},  {8, 0, 2}};
    // A percentage takes precedence over a flat value: 99 flat with 10 % gives one icon. The sign
    // carries over to the result, and neither 30 flat nor 200 % goes past five.
    for (const auto& c : cases)
        EXPECT_EQ(HudScreen::buffIconLevel(c.flat, c.percentage), c.icons) << c.flat << " " << c.percentage;
    const std::pair<uint8_t, int32_t> levels[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {255, 8}};
    // The level is the position of the highest set bit, counted from 1: mask 4 is binary 100 and
    // gives 3, and 255 gives 8. An empty mask still shows as level 1.
    for (const auto& [mask, level] : levels)
        EXPECT_EQ(HudScreen::enchantDisplayLevel(mask), level) << int(mask);
}

TEST_F(KitchenScreenTest, FoodEffectGainScalesFlatValuesAndAddsTheEffectsEnchants) {
    const struct {
        const char* name;
        int16_t add, mul;
        std::vector<ENCHANT_VALUE_T> enchants;
        int16_t strength, hp;
    } cases[] = {
        {"flat 10 at +50 % is 15", 10, 50, {}, 15, 0},
        {"-100 % cancels", 10, -100, {}, 0, 0},
        {"an unknown enchant is left out", 10, 0, {{Vx::hashString("Nothing"), 1, 0, 255, 0}}, 10, 0},
    };
    // Each case starts from a new effect, so values cannot carry over. Index 2 is strength and
    // index 0 is Hp, which has to stay 0 in all of them.
    for (const auto& c : cases) {
        cFoodBuff effect;
        effect.mValueAdds[2] = c.add;
        effect.mValueMuls[2] = c.mul;
        effect.mEnchants = c.enchants;
        const auto gains = HudScreen::calcFoodEffectGain(effect);
        EXPECT_EQ(gains[2], c.strength) << c.name;
        EXPECT_EQ(gains[0], c.hp) << c.name;
    }
    // At a strong stomach Hp 10 gives 100 × 10 × 0.01 × 10 = 100; the effect's own
    // QuickDigest makes it half as much again.
    heroine().mParameters[3] = 1000;
    cFoodBuff effect;
    effect.mValueAdds[0] = 10;
    EXPECT_EQ(HudScreen::calcFoodEffectGain(effect)[0], 100);
    // The enchant belongs to the effect being measured and not to the heroine, so a meal's own
    // enchant already raises the gain shown for it.
    effect.mEnchants = {{Vx::hashString("QuickDigest"), 1, 0, 0, 0}};
    EXPECT_EQ(HudScreen::calcFoodEffectGain(effect)[0], 150);
}

TEST_F(KitchenScreenTest, DetailPanelShowsIconsNameSeasonAndEnchants) {
    cCookingDatabase& onigiri = dishEntry("Staple_Onigiri");
    // The mark makes the value a percentage: +45 % gives two upward icons. Hungry has no such mark
    // set here, and its flat -3 gives a single flipped one.
    onigiri.mBuff.mMarks[2] = 1;
    onigiri.mBuff.mValues[2] = 45;  // Strength +45 %
    onigiri.mBuff.mValues[0] = 0;
    onigiri.mBuff.mMarks[0] = 0;
    onigiri.mBuff.mValues[6] = -3;  // Hungry -3
    onigiri.mBuff.mEnchants.clear();
    onigiri.mIconTexture = 90;
    slot(0).mpDatabase = &onigiri;
    slot(0).mpMainFood = find(1, "Grain_Rice");
    // Entering the dish's code among those eaten is what ticks the check box looked at below.
    mSpec->getFood()->mEatCookings.insert(onigiri.mCode);

    std::vector<std::pair<const char*, std::string>> widgets = {
        {"Texture", "Detail_CookingIcon"},   {"Font", "Detail_CookingName"},
        {"Texture", "Detail_CookingSeason"}, {"Texture", "Detail_CookingEat"},
        {"Font", "Detail_CookingComment"},   {"Menu", "Detail_Enchant"}};
    for (const char* p : {"Hp", "Strength", "Hungry"}) {
        for (int n = 0; n < 5; ++n)
            widgets.push_back({"Texture", std::string("Detail_Buff_") + p + "Value" + std::to_string(n)});
    }
    Vx::cHudGroup& group = screen("Param/Hud/Home/CookingTop.json", widgets);
    // The first number is the menu slot, and -1 names no selector, so the panel shows the slot's
    // own dish.
    call(group, 0, -1);
    // Turns a stat's five icons into a short text, "^" for a gain and "v" for one flipped
    // vertically. Hidden icons are skipped, so an empty text means no effect.
    auto icons = [&](const char* p) {
        std::string shown;
        for (int n = 0; n < 5; ++n) {
            auto* icon =
                widget<Vx::tHudTexture>(group, std::string("Detail_Buff_") + p + "Value" + std::to_string(n));
            if (hidden(icon)) continue;
            shown += (icon->mLayers[0].mFlags & Vx::tHudTexture::cTextureInfo::FLAG_FLIP_V) ? "v" : "^";
        }
        return shown;
    };
    EXPECT_EQ(icons("Strength"), "^^");
    EXPECT_EQ(icons("Hungry"), "v");
    EXPECT_EQ(icons("Hp"), "");
    EXPECT_EQ(text(group, "Detail_CookingName"), "Staple_Onigiri");
    EXPECT_FALSE(hidden(widget<Vx::tHudTexture>(group, "Detail_CookingIcon")));
    EXPECT_TRUE(hidden(widget<Vx::tHudTexture>(group, "Detail_CookingSeason")));
    EXPECT_EQ(widget<Vx::tHudTexture>(group, "Detail_CookingEat")->mLayers[0].mIds[0],
              static_cast<uint32_t>(mHud->getCheckBoxTexture(true)));
    auto* enchants = widget<Vx::tHudMenu>(group, "Detail_Enchant");
    EXPECT_EQ(rows(*enchants), std::vector<std::string>{"|"}) << "no enchants: one empty row";

    // Three records make two rows, the last half empty; summer puts the dish in season.
    onigiri.mBuff.mEnchants = {{Vx::hashString("QuickDigest"), 1, 0, 255, 0},
                               {Vx::hashString("Shikon_A"), 4, 0, 255, 0},
                               {Vx::hashString("HungryLast"), 2, 0, 255, 0}};
    setToday(4);
    call(group, 0, -1);
    // The cells do not follow the order in which the records were added. The levels come from the
    // masks: 4 shows as 3, 2 as 2 and 1 as 1. Each row holds two enchants, so the third leaves an
    // empty half.
    EXPECT_EQ(rows(*enchants), (std::vector<std::string>{"~Leader~Shikon_A 3\n|~Leader~HungryLast 2\n",
                                                         "~Leader~QuickDigest 1\n|"}));
    EXPECT_FALSE(hidden(widget<Vx::tHudTexture>(group, "Detail_CookingSeason")));

    // An empty slot hides the icon and empties the texts.
    call(group, 3, -1);
    // Slot 3 was never given a dish, so the details of the dish shown before must all disappear.
    EXPECT_TRUE(hidden(widget<Vx::tHudTexture>(group, "Detail_CookingIcon")));
    EXPECT_EQ(text(group, "Detail_CookingName"), "");
    EXPECT_EQ(icons("Strength"), "");
}

TEST_F(KitchenScreenTest, CookingItemBlinksInSeasonAndKeepsItsSlot) {
    slot(0).mpDatabase = &dishEntry("Staple_Onigiri");
    slot(0).mpMainFood = find(1, "Grain_Rice");
    Vx::cHudGroup& group = screen("Param/Hud/Home/CookingList.json", {{"Texture", "Icon"}, {"Font", "Name"}});
    call(group, 0);
    // The group keeps the address of the menu slot itself, so whoever reads the cursor gets the
    // live dish and not a copy.
    EXPECT_EQ(group.getGuideCursor(), &slot(0));
    EXPECT_TRUE(still(widget(group, "Name")->mColor[0], 0xFF000000u));
    setToday(4);  // summer
    call(group, 0);
    EXPECT_TRUE(swings(widget(group, "Name")->mColor[0], 0xFF80FF00u, 0xFFFFFFFFu, 24.0f));
    EXPECT_TRUE(still(widget(group, "Name")->mOutlineColor, 0xFF000000u));

    // The selector's own entries: no dish leaves the item empty.
    cFoodMenu none;
    // Called directly instead of through the group's command, with a dish that is in no menu slot,
    // as a selector's entries are.
    HudScreen::setupCookingItemHud(group, 0, &none, false);
    EXPECT_TRUE(hidden(widget<Vx::tHudTexture>(group, "Icon")));
    EXPECT_EQ(text(group, "Name"), "");
}

TEST_F(KitchenScreenTest, BuffPreviewAndIngredientUseFollowTheEditedSlot) {
    cReserveFood* rice = stock("Grain_Rice", 6);
    cReserveFood* leek = stock("Vegetable_Leek", 2);
    cReserveFood* boar = stock("Meat_Boar", 4);
    slot(0).mpDatabase = &dishEntry("Staple_Genmaimeshi");  // Hp 5
    // Ingredients point to granary stacks by handle. Over both dishes this makes 2 + 1 = 3 rice, 1
    // boar and 1 leek, the numbers the ingredient list shows below.
    slot(0).mUses = {{rice->getHandle(), rice->getDatabase(), 2},
                     {boar->getHandle(), boar->getDatabase(), 1}};
    slot(1).mpDatabase = &dishEntry("Soup_Miso");  // Wp 4
    slot(1).mUses = {{leek->getHandle(), leek->getDatabase(), 1},
                     {rice->getHandle(), rice->getDatabase(), 1}};

    Vx::cHudGroup& buff =
        screen("Param/Hud/Home/CookingBuff.json",
               {{"Font", "Buff_HpValue"}, {"Font", "Buff_WpValue"}, {"VScroll", "Enchant"}});
    // Slot 1 is being edited, there is no selector, and the text mode is 0. The Hp comes from the
    // dish in slot 0 and the Wp from the soup in slot 1.
    call(buff, 1, -1, 0);
    EXPECT_EQ(text(buff, "Buff_HpValue"), "+5");
    EXPECT_EQ(text(buff, "Buff_WpValue"), "+4");
    EXPECT_TRUE(swings(widget(buff, "Buff_WpValue")->mColor[0], 0xFF40FF40u, 0xFF00C000u, 40.0f));
    auto* scroll = widget<Vx::tHudVScroll>(buff, "Enchant");
    EXPECT_TRUE(scroll->getRows().empty());

    // The selector's entry stands in for the edited slot: a hot dish with an enchant.
    cFoodMenu hot;
    hot.mpDatabase = &dishEntry("MainDish_Hot");
    hot.mUses = {{boar->getHandle(), boar->getDatabase(), 3}};
    auto selector = std::make_unique<KitchenTestSelector>();
    selector->mpEntry = &hot;
    // The id is read before the selector is moved into the HUD manager, since the pointer is empty
    // afterwards. The id is how the screen finds the selector again.
    const int32_t id = selector->getId();
    mHud->addPlaneSelector(std::move(selector));
    call(buff, 1, id, 0);
    EXPECT_EQ(text(buff, "Buff_WpValue"), "") << "the soup is replaced";
    EXPECT_EQ(text(buff, "Buff_HpValue"), "+5");
    ASSERT_EQ(scroll->getRows().size(), 2u) << "one line and the empty row after its line feed";
    EXPECT_EQ(scroll->getRows()[0]->mText, "~LeaderW~Shikon_A 8");
    call(buff, 1, id, 2);
    EXPECT_TRUE(scroll->getRows().empty()) << "an unknown text mode adds nothing";

    // Ingredient use: merged per food in first-seen order; the edited slot's foods blink.
    Vx::cHudGroup& use = screen("Param/Hud/Home/CookingUseFood.json", {{"Menu", "Menu"}});
    call(use, 1, -1);
    auto* menu = widget<Vx::tHudMenu>(use, "Menu");
    // Two foods share a row, with their names at columns 1 and 4 and their counts at columns 2 and
    // 5. The third food leaves the right half of its row empty.
    EXPECT_EQ(rows(*menu),
              (std::vector<std::string>{"Grain_Rice|3/6|Meat_Boar|1/4", "Vegetable_Leek|1/2||"}));
    EXPECT_EQ(menu->getSlots().size(), 5u);
    const Vx::cHudMenuRowData& first = *menu->getRows()[0];
    EXPECT_TRUE(swings(font(first, 1)->mColor[0], 0xFFC03C00u, 0xFF401800u, 30.0f)) << "rice is in the soup";
    EXPECT_TRUE(swings(font(first, 2)->mOutlineColor, 0xFFFFC090u, 0xFFFFF0E0u, 30.0f));
    EXPECT_TRUE(still(font(first, 4)->mColor[0], 0xFF000000u)) << "boar is not";
    EXPECT_TRUE(hidden(menu->getRows()[1]->mColumns[5]->getHud())) << "an empty place has no count";

    call(use, 1, id);
    // The selector's dish replaces the soup, so the leek is gone, rice falls back to the 2 of slot
    // 0, and boar rises to 1 + 3 = 4. The blinking moves from rice to boar with it.
    EXPECT_EQ(rows(*menu), std::vector<std::string>{"Grain_Rice|2/6|Meat_Boar|4/4"});
    EXPECT_TRUE(still(font(*menu->getRows()[0], 1)->mColor[0], 0xFF000000u));
    EXPECT_TRUE(swings(font(*menu->getRows()[0], 4)->mColor[0], 0xFFC03C00u, 0xFF401800u, 30.0f));
}

TEST_F(KitchenScreenTest, GranaryListsStacksTwoToARowWithTheirLife) {
    cReserveFood* rice = stock("Grain_Rice", 5);
    cReserveFood* deer = stock("Meat_Deer", 2);
    cReserveFood* boar = stock("Meat_Boar", 3);
    // The second number of each unit is its life, so the lowest and highest make "1-3". The deer
    // below has no units at all, and its range stays at the start values, shown as "255-0".
    boar->mUnits = {{0, 3}, {0, 1}, {0, 2}};
    deer->mUnits.clear();
    (void)rice;
    for (std::string& c : db().getDatabase(1, Vx::hashString("Meat_Deer"), true)->mComment) c = "Venison";
    Vx::cHudGroup& group = screen("Param/Hud/Home/Granary.json", {{"Menu", "Menu"}, {"Font", "Comment"}});
    call(group, 0);
    auto* menu = widget<Vx::tHudMenu>(group, "Menu");
    // The stacks are not listed in the order they were added, which was rice, deer, boar. Four
    // columns belong to each stack, so the right half has its count at column 6 and its life at
    // column 7.
    EXPECT_EQ(rows(*menu), (std::vector<std::string>{"Meat_Boar|3|1-3|Meat_Deer|2|255-0",
                                                     "Grain_Rice|5|~Infinity~|----|0|"}));
    const Vx::cHudMenuRowData& last = *menu->getRows()[1];
    EXPECT_TRUE(hidden(last.mColumns[6]->getHud())) << "an empty place hides its count";
    EXPECT_TRUE(hidden(last.mColumns[7]->getHud()));
    EXPECT_FALSE(hidden(last.mColumns[2]->getHud()));
    EXPECT_TRUE(menu->mColumnLayout[4].mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_SELECTABLE);

    // With two stacks to a row, the column cursor chooses between them; 1 is the deer in the right
    // half.
    menu->mColumnCursor = 1;
    call(group, 1);  // the comment alone
    EXPECT_EQ(text(group, "Comment"), "Venison");
    boar->mUnits = {{0, 2}, {0, 2}, {0, 2}};
    call(group, 0);
    // When all units have the same life the range shrinks to a single number.
    EXPECT_EQ(rows(*menu)[0], "Meat_Boar|3|2|Meat_Deer|2|255-0");
}

TEST_F(KitchenScreenTest, ProcessingListsRecipesAndKeepsRowsWithItsRecords) {
    stock("Meat_Boar", 7);
    stock("Meat_Deer", 1);
    // A second recipe of one of two meats.
    auto& egg = *static_cast<cFoodDatabase*>(db().getDatabase(1, Vx::hashString("Egg_Hen"), true));
    // The bar means either meat will do. The recipe has to be changed before the first call,
    // because that call builds the list of products.
    cNeedFoodstuffList::analyze(egg.mNeeds, "Meat_Boar|Meat_Deer", "", &db());
    Vx::cHudGroup& group =
        screen("Param/Hud/Home/Processing.json", {{"Menu", "ItemList"}, {"Menu", "StuffList"}});
    auto* list = widget<Vx::tHudMenu>(group, "ItemList");
    auto* stuff = widget<Vx::tHudMenu>(group, "StuffList");

    call(group, 3);  // the first call builds, whatever its action
    std::vector<std::string> products = rows(*list);
    EXPECT_NE(std::find(products.begin(), products.end(), "Process_Kunsei|0"), products.end());
    EXPECT_NE(std::find(products.begin(), products.end(), "Egg_Hen|0"), products.end());
    // Each row carries the address of its recipe record as a plain number. The row is therefore
    // valid only as long as that record is, which the end of this test checks.
    const auto* first = reinterpret_cast<const cFoodMenu*>(list->getRows()[0]->mUserValue64[0]);
    EXPECT_EQ(rows(*stuff).size(), first->mUses.size());

    // The third number is the hash of the product to go to; the cast passes its bits through an
    // int parameter.
    call(group, 0, 0, static_cast<int>(Vx::hashString("Process_Kunsei")));
    // Looked up by counting shown rows, because no menu update has run here to place the rows into
    // the slots.
    const auto* kunsei = reinterpret_cast<const cFoodMenu*>(shownAtCursor(*list)->mUserValue64[0]);
    EXPECT_EQ(kunsei->mpDatabase->mCodeText, "Process_Kunsei") << "the cursor moves to the product";
    EXPECT_EQ(rows(*stuff), std::vector<std::string>{"Meat_Boar|7/3"});
    // The second number is the quantity to make. Two batches double the need from 3 to 6 boar, and
    // the product's cell shows the new total with the increase in brackets.
    call(group, 3, 2);
    EXPECT_EQ(cell(shownAtCursor(*list)->mColumns.back().get()), "2 (+2)") << "owned + quantity";
    EXPECT_TRUE(
        swings(shownAtCursor(*list)->mColumns.back()->getFont()->mColor[0], 0xFF008B00u, 0xFF004000u, 30.0f));
    EXPECT_EQ(rows(*stuff), std::vector<std::string>{"Meat_Boar|7/6"});

    // The egg's choice of two meats shows inside brackets.
    for (const auto& row : list->getRows()) {
        const auto* record = reinterpret_cast<const cFoodMenu*>(row->mUserValue64[0]);
        if (record->mpDatabase->mCodeText != "Egg_Hen") continue;
        list->setCursorRow(row.get());
        break;
    }
    call(group, 1);
    ASSERT_EQ(stuff->getRows().size(), 1u);
    EXPECT_EQ(rows(*stuff)[0].rfind("< ", 0), 0u) << rows(*stuff)[0];

    // Rebuilding the records rebuilds the rows: none is left pointing at a record that went.
    db().clearGranary();
    // With the granary empty nothing can be made, so the rebuild leaves no rows, not even a
    // placeholder. Choosing a quantity afterwards must cope with having no row under the cursor.
    call(group, 2);
    EXPECT_TRUE(list->getRows().empty());
    call(group, 3, 1);
    EXPECT_TRUE(stuff->getRows().empty());
}

TEST_F(KitchenScreenTest, DinnerScreensListDishesAndGains) {
    texts("Text/Game.csvtxt", {{"Status_Hp", "HP"}, {"Status_Wp", "WP"}});
    slot(0).mpDatabase = &dishEntry("Staple_Onigiri");
    slot(2).mpDatabase = &dishEntry("Soup_Miso");
    Vx::cHudGroup& title = screen("Param/Hud/Home/Dinner_Title.json", {{"Menu", "Menu"}});
    call(title);
    auto* dishes = widget<Vx::tHudMenu>(title, "Menu");
    ASSERT_EQ(dishes->getRows().size(), 2u);
    // Slot 1 is empty and gets no row, so row and slot numbers differ: the second row belongs to
    // slot 2. The address stored in the row is what links it to its slot.
    EXPECT_EQ(dishes->getRows()[1]->mUserValue64[0], reinterpret_cast<uintptr_t>(&slot(2)));
    EXPECT_EQ(rows(*dishes)[1], "Soup_Miso");

    Vx::cHudGroup& buff = screen("Param/Hud/Home/Dinner_Buff.json", {{"Menu", "Menu"}, {"Font", "BuffFlag"}});
    call(buff);
    auto* menu = widget<Vx::tHudMenu>(buff, "Menu");
    // One row per stat is there even before anything is eaten; a stat without a gain hides its
    // value and shows its name in grey.
    ASSERT_EQ(menu->getRows().size(), 7u);
    for (const auto& row : menu->getRows()) {
        EXPECT_TRUE(hidden(row->mColumns[2]->getHud()));
        EXPECT_TRUE(still(font(*row, 1)->mColor[0], 0xFFC0C0C0u));
    }
    EXPECT_EQ(text(buff, "BuffFlag"), "");

    heroine().mParameters[3] = 1000;  // a strong stomach, so that a loss shows too
    cFoodBuff& eaten = mSpec->getFood()->mBuff;
    eaten.mValueAdds[1] = 4;
    eaten.mValueAdds[5] = -2;
    // Shikon_A has mask 4 and so shows as level 3. The second enchant does not exist in the
    // database and adds no line.
    eaten.mEnchants = {{Vx::hashString("Shikon_A"), 4, 0, 5, 0}, {Vx::hashString("Nothing"), 1, 0, 5, 0}};
    call(buff);
    EXPECT_EQ(rows(*menu)[1], "WP|+20\n") << "50 × 4 × 0.01 × 10";
    EXPECT_FALSE(hidden(menu->getRows()[1]->mColumns[2]->getHud()));
    EXPECT_TRUE(swings(font(*menu->getRows()[1], 2)->mColor[0], 0xFFC8FFC8u, 0xFF00FF00u, 30.0f));
    // A loss colours the row red, and this is checked on the stat's name in column 1, while the
    // gain above is checked on the value in column 2.
    EXPECT_TRUE(swings(font(*menu->getRows()[5], 1)->mColor[0], 0xFFFFC8C8u, 0xFFFF0000u, 30.0f));
    EXPECT_EQ(text(buff, "BuffFlag"), "~Leader~Shikon_A 3\n");
}

}  // namespace
}  // namespace yoha::test
