// The editor rows of the widget classes, driven through the HUD editor page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../file/FileTestSupport.h"
#include "HudTextureSupport.h"
#include "debug/cDebugMenuItem.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "device/Window.h"
#include "graphics/iPrim.h"
#include "graphics/sPrim.h"
#include "graphics/sTexture.h"
#include "input/sKeyboard.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "system/sTask.h"
#include "widget/cHudDmParam.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudCircle.h"
#include "widget/tHudFont.h"
#include "widget/tHudGauss.h"
#include "widget/tHudMenu.h"
#include "widget/tHudRadarChart.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudTexture.h"
#include "widget/tHudVScroll.h"
#include "widget/tHudWindow.h"

namespace {

using Vx::cHudDmParam;
using Vx::Color;
using Vx::hashString;
using Vx::tHudBase;
using yoha::test::HudTexture;

// Drives widget editor rows without a running game. SetUp builds the texture, config, task, HUD
// and keyboard singletons, a group to hold the widgets, and a hook that collects debug text in
// mPrinted. A test makes a widget, then either sends input to one of its rows with edit and checks
// the widget's fields, or calls print and compares the captured line. Rows are addressed by id and
// value, so a change to how a class numbers its rows reaches nearly every test here.
class HudWidgetRowsTest : public yoha::test::FileFixture {
protected:
    HudWidgetRowsTest() : FileFixture(1) {}
    void SetUp() override {
        FileFixture::SetUp();
        mRegistry = std::make_unique<Vx::sTexture>();
        mConfig = std::make_unique<Vx::sConfig>();
        // Language index 1 is the current one; the texture path test relies on it when it expects
        // the second file's view.
        mConfig->mLanguage = 1;
        mTasks = std::make_unique<Vx::sTask>(1);
        mHud = std::make_unique<Vx::sHud>();
        mKeyboard = std::make_unique<Vx::sKeyboard>();
        // mGroup is a bare pointer that keeps nothing alive, so it may be used only while mHud
        // exists.
        mGroup = mHud->createGroup(0).get();
        // The hook appends, because one row may print in several pieces; readers clear mPrinted
        // first.
        Vx::debug_print::setCapture([this](uint32_t, const char* text) { mPrinted += text; });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is taken out before anything else is torn down.
        Vx::debug_print::setCapture(nullptr);
        mKeyboard.reset();
        mHud.reset();
        mTasks.reset();
        // Textures are released after the HUD and the tasks, whose widgets may still point at
        // their views, and before the registry that was created first.
        mTextures.clear();
        mConfig.reset();
        mRegistry.reset();
        FileFixture::TearDown();
    }
    template <class T>
    T* make() {
        // No test deletes the widget: it is handed to the group and to the task list. applyAdds
        // puts the pending add into effect at once, so the widget is a listed task before the test
        // touches it.
        auto* w = new T;
        w->mpGroup = mGroup;
        mGroup->addWidget(w);
        mTasks->add(w, 3);
        mTasks->applyAdds();
        return w;
    }
    // A menu as the factory makes it (with its highlight), of a set width so that a slot
    // rebuild leaves its flags alone.
    Vx::tHudMenu* makeMenu() {
        auto* menu =
            dynamic_cast<Vx::tHudMenu*>(Vx::cHudCreatorGroup(hashString("Menu"), mGroup, 7).create());
        // EXPECT and an explicit return are used because the ASSERT macros return void and do not
        // compile in a function that returns a pointer.
        EXPECT_NE(menu, nullptr);
        if (!menu) return nullptr;
        menu->setup();
        menu->mWidth = 400.0f;
        return menu;
    }
    // Plays one frame of input on a row: step is the signed change, decide the confirm button.
    // ASSERT_TRUE leaves only this helper, so a test carries on after a row was not found.
    void edit(tHudBase* w, uint32_t id, int32_t value, int32_t step, bool decide = false) {
        // An already selected widget is not selected again, so that page and row state carries
        // over: a component chosen with decide in one edit is the one the next edit steps.
        if (mPage.getSelected() != w) mPage.select(w);
        // A flag row keeps its selected flag as its value: there a first edit finds it by id.
        if (!mPage.moveCursorTo(id, value)) {
            // The retry takes the value the row holds now. For example, once a flag row's chooser
            // stands on flag 2, a search for value 0 fails and this one looks for value 2.
            ASSERT_TRUE(mPage.moveCursorTo(id, mPage.getItem(static_cast<size_t>(findById(id)))->mValue))
                << std::hex << id;
        }
        mPage.setInput(step, decide);
        mPage.execute();
        mPage.updateSelected();
    }
    // Gives the first row with the id, whatever its value. 0 also stands for no match; edit then
    // searches for the id with row 0's value, which fails its assertion.
    int32_t findById(uint32_t id) const {
        for (size_t i = 0; i < mPage.getItemCount(); ++i) {
            if (static_cast<uint32_t>(mPage.getItem(i)->mKind) == id) return static_cast<int32_t>(i);
        }
        return 0;
    }
    // Selects the widget afresh, unlike edit, and calls its printDebug directly for a single row,
    // so the result holds that row's text and nothing from the page. A missing row is reported and
    // gives an empty string.
    std::string print(tHudBase* w, uint32_t id, int32_t value) {
        mPage.select(w);
        const int32_t index = mPage.findRow(id, value);
        EXPECT_GE(index, 0) << std::hex << id;
        if (index < 0) return {};
        mPrinted.clear();
        w->printDebug(mPage, *mPage.getItem(static_cast<size_t>(index)), 0xFFFFFFFFu, false);
        return mPrinted;
    }

    std::unique_ptr<Vx::sTexture> mRegistry;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<Vx::sKeyboard> mKeyboard;
    // Held for the whole test, since the layers' ids and views are compared with those of these
    // textures.
    std::vector<std::unique_ptr<HudTexture>> mTextures;
    Vx::cHudGroup* mGroup = nullptr;
    // A page that belongs to no menu root. The tests that need a page inside the debug menu add
    // their own to a local root.
    cHudDmParam mPage;
    std::string mPrinted;
};

// Checks the layout of row ids: a class's rows follow those of its bases, and each id is the
// class's hash plus an offset. The 18 rows of the common base come first, so a texture's start at
// 18; the window's start at 33, after all 33 texture rows, and the menu's at 45, after the
// window's.
TEST_F(HudWidgetRowsTest, EachClassNumbersItsRowsAfterItsBases) {
    // These hashes are pinned as numbers because the tables below and later tests use the literals
    // in place of the names.
    EXPECT_EQ(hashString("Font"), 0xE6C2285Du);
    EXPECT_EQ(hashString("VScroll"), 0x80B3D6D4u);
    EXPECT_EQ(hashString("TextureBase"), 0xF0FD3980u);
    const struct {
        const char* what;
        // A factory and not a widget, so that each widget is made only when its case is reached.
        std::function<tHudBase*()> make;
        // (id, value, header) at the row index.
        std::vector<std::tuple<size_t, uint32_t, int32_t, const char*>> rows;
        // Number of widget rows. In every case but the plain texture the last listed index is
        // count - 1, which also shows that no row follows it.
        size_t count;
    } cases[] = {
        {"texture",
         [this] { return make<Vx::tHudTexture>(); },
         {{18, 0xF0FD3980u, 0, "TextureBase"},
          {22, 0xF0FD3980u + 4, 0, ""},
          {23, hashString("TextureMask"), 0, "TextureMask"},
          {28, hashString("TextureFlow"), 0, "TextureFlow"}},
         33},
        {"cap bar: the base layer only",
         [this] { return make<Vx::tHudCapBar>(); },
         {{18, 0xF0FD3980u, 0, "TextureBase"},
          {23, hashString("CapBar"), 0, "CapBar"},
          {29, hashString("CapBar") + 6, 0, ""}},
         30},
        {"text",
         [this] { return make<Vx::tHudFont>(); },
         {{18, 0xE6C2285Du, 0, "Hud Font"}, {30, 0xE6C2285Du + 12, 0, ""}},
         31},
        {"scroll text",
         [this] { return make<Vx::tHudVScroll>(); },
         {{18, 0x80B3D6D4u, 0, "Hud VScroll"}, {22, 0x80B3D6D4u + 4, 0, ""}},
         23},
        {"circle",
         [this] { return make<Vx::tHudCircle>(); },
         {{18, hashString("Circle"), 0, "Circle"}, {19, hashString("Circle") + 1, 0, ""}},
         20},
        {"window: six textures share one id",
         [this] { return make<Vx::tHudWindow>(); },
         {{33, hashString("Window"), 0, "Hud Window"},
          {38, hashString("Window"), 5, ""},
          {39, hashString("Window") + 1, 0, ""},
          {44, hashString("Window") + 6, 0, ""}},
         45},
        {"radar chart",
         [this] { return make<Vx::tHudRadarChart>(); },
         {{33, hashString("RadarChart"), 0, "RadarChart"},
          {37, hashString("RadarChart") + 4, 0, ""},
          {44, hashString("RadarChart") + 4, 7, ""}},
         45},
        {"menu: after the window's",
         [this] { return makeMenu(); },
         {{44, hashString("Window") + 6, 0, ""},
          {45, hashString("Menu"), 0, "Menu"},
          {54, hashString("Menu") + 9, 0, ""}},
         55},
    };
    // The widget's rows follow the page's own lines.
    constexpr size_t kOwn = cHudDmParam::LINE_COUNT;
    for (const auto& c : cases) {
        mPage.select(c.make());
        EXPECT_EQ(mPage.getItemCount(), kOwn + c.count) << c.what;
        EXPECT_EQ(static_cast<uint32_t>(mPage.getItem(kOwn)->mKind), tHudBase::kDebugBaseId) << c.what;
        for (const auto& [index, id, value, header] : c.rows) {
            const Vx::cDebugMenuItem* item = mPage.getItem(kOwn + index);
            // A null item ends the test here, as the checks below read through the pointer.
            ASSERT_NE(item, nullptr) << c.what << " " << index;
            EXPECT_EQ(static_cast<uint32_t>(item->mKind), id) << c.what << " " << index;
            // The value tells rows with one id apart: the radar chart has eight colour rows under
            // its hash + 4, numbered 0 to 7.
            EXPECT_EQ(item->mValue, value) << c.what << " " << index;
            EXPECT_EQ(item->mHeader, header) << c.what << " " << index;
        }
    }
}

// Sets up all the widgets first, then compares one printed line per table entry. Entries for
// fields not set here pin the class defaults, such as cap sizes of 32 or a scroll speed of 3.0, so
// changing a default fails this test as well.
TEST_F(HudWidgetRowsTest, ClassRowsPrintAsTheirFormats) {
    auto* texture = make<Vx::tHudTexture>();
    texture->mLayers[0].mTU.setValue(0.25f);
    texture->mLayers[0].mTV.setValue(0.5f);
    texture->mLayers[0].mUvRot.setValue(45.0f);
    // A flag row prints each set flag followed by a comma, then after << the flag the chooser
    // stands on, set or not. Here that gives "FlipU,Language, << FlipU".
    texture->mLayers[0].mFlags =
        Vx::tHudTexture::cTextureInfo::FLAG_FLIP_U | Vx::tHudTexture::cTextureInfo::FLAG_LANGUAGE;
    auto* bar = make<Vx::tHudCapBar>();
    bar->mAxis = Vx::tHudCapBar::AXIS_VERTICAL;
    bar->mParentSyncWidthOffset = -3;
    auto* circle = make<Vx::tHudCircle>();
    // Choice rows print the current index, a slash, the last index and the name: Dash is index 2
    // of 0 to 2, hence "2/2 Dash".
    circle->mOutline = Vx::tHudCircle::OUTLINE_DASH;
    auto* scroll = make<Vx::tHudVScroll>();
    // Bits 0 and 2, printed as InputEnable and RubyCrDisable; the unset bit between them must not
    // show.
    scroll->mFlags = 0x5;
    scroll->mCsvPath = "Text/Help.csv";
    auto* text = make<Vx::tHudFont>();
    text->setText("Hi");
    text->mCrRuby = Vx::tHudFont::CR_RUBY_ABSOLUTE;
    text->mRegionWidth = 100;
    text->mFontFlags = Vx::tHudFont::FONT_NUMBER;
    text->mOutlineColor.setValue(Color(255, 0, 0, 255));
    auto* csvText = make<Vx::tHudFont>();
    // Same text as the widget above, but with a CSV path the text row prints ---- in place of the
    // string.
    csvText->setText("Hi");
    csvText->mCsvPath = "Text/Talk.csv";
    auto* window = make<Vx::tHudWindow>();
    window->mFrameMargin = {4.0f, 2.0f};
    auto* radar = make<Vx::tHudRadarChart>();
    // Colour rows count four to a graph, so graph 1, colour 1 is the row with value 1 * 4 + 1 = 5
    // in the table.
    radar->getGraph(1).mColor[1].setValue(Color(1, 2, 3, 4));
    Vx::tHudMenu* menu = makeMenu();
    // Added with |= so that the flags the menu already has stay; the expected line lists Active
    // and ActivePrev too.
    menu->mMenuFlags |= Vx::tHudMenu::MENU_PAGE_SCROLL_LR;
    menu->mCR = 12.0f;
    menu->mDropShadowOffset = -2;
    menu->buildSelectList(4);
    menu->getSelect()->mPositionOffset = {1.0f, -2.0f, 3.0f};
    menu->getSelect()->mSizeOffset = {4.0f, 6.0f};
    // The layout needs two entries before entry 1 can be written. mDebugColumn below then makes
    // the margin and width rows show that entry.
    menu->ensureColumnLayout(2);
    menu->mColumnLayout[1].mLeftMargin = -3;
    menu->mColumnLayout[1].mRightMargin = 5;
    menu->mColumnLayout[1].mMinWidth = 40;
    menu->mColumnLayout[1].mWidth = 64.0f;
    menu->mDebugColumn = 1;
    // The factory's menu comes with a highlight, so it is removed to get the other case: the
    // offset rows print their label alone. With no column layout either, the column row reads 0/0
    // and the widths 0~0.
    Vx::tHudMenu* bare = makeMenu();
    bare->removeSelect();

    const uint32_t base = 0xF0FD3980u;
    const uint32_t capBar = hashString("CapBar");
    const uint32_t font = 0xE6C2285Du;
    const uint32_t vscroll = 0x80B3D6D4u;
    const uint32_t window0 = hashString("Window");
    const uint32_t radar0 = hashString("RadarChart");
    const uint32_t menu0 = hashString("Menu");
    const struct {
        tHudBase* widget;
        uint32_t id;
        int32_t value;
        const char* line;
    } cases[] = {
        {texture, base, 0, "Texture : \"\"\n"},
        {texture, base + 1, 0, "UV      :  0.25,  0.50\n"},
        {texture, base + 2, 0, "UV Size :  1.00,  1.00\n"},
        {texture, base + 3, 0, "UV Rot  : 45\n"},
        {texture, base + 4, 0, "Flag : FlipU,Language, << FlipU\n"},
        {bar, capBar, 0, "Axis : 1/1 Vertical\n"},
        {bar, capBar + 1, 0, "Cap Size Begin : 32\n"},
        {bar, capBar + 2, 0, "Cap Size   End : 32\n"},
        {bar, capBar + 3, 0, "UvEnd Coord : 1.000\n"},
        {bar, capBar + 4, 0, "UvEnd Size  : 0.000\n"},
        {bar, capBar + 5, 0, "ParentSyncWidth : Off\n"},
        {bar, capBar + 6, 0, "ParentSyncWidth Offset : -3\n"},
        {circle, hashString("Circle"), 0, "Segment : 32\n"},
        {circle, hashString("Circle") + 1, 0, "Outline : 2/2 Dash\n"},
        {scroll, vscroll, 0, "VScrollFlag : InputEnable,RubyCrDisable, << InputEnable\n"},
        {scroll, vscroll + 1, 0, "CsvPath : \"Text/Help.csv\"\n"},
        {scroll, vscroll + 2, 0, "CsvCode : \"\"\n"},
        {scroll, vscroll + 3, 0, "ScrollSpeed : 3.0\n"},
        {scroll, vscroll + 4, 0, "ScrollBarName : \n"},
        {text, font, 0, "Text : \"Hi\"\n"},
        {csvText, font, 0, "Text : ----\n"},
        {text, font + 3, 0, "Font : 0/0\n"},
        {text, font + 4, 0, "OutlineColor : * 255,  0,  0,255\n"},
        {text, font + 6, 0, "DropShadowOffset : 0\n"},
        {text, font + 9, 0, "CR Rate : 1.00\n"},
        {text, font + 10, 0, "CR Ruby : 1/2 Absolute\n"},
        {text, font + 11, 0, "Region :   100,    0\n"},
        {text, font + 12, 0, "FontFlag : Number, << RubyDisable\n"},
        {window, window0, 0, "TextureFrameCorner : \"\"\n"},
        {window, window0, 5, "TextureMaskSideV : \"\"\n"},
        {window, window0 + 4, 0, "Frame Margin :     4,    2\n"},
        {window, window0 + 5, 0, "Title : Disable\n"},
        {window, window0 + 6, 0, "Footer Size : 0\n"},
        {radar, radar0, 0, "Segment     : 0\n"},
        {radar, radar0 + 1, 0, "GraphBlend  : 3/13 \"Add\"\n"},
        {radar, radar0 + 2, 0, "GraphLength : 1.0\n"},
        {radar, radar0 + 4, 5, "Color[1] Outline  *   1,  2,  3,  4\n"},
        {menu, menu0, 0, "MenuFlag : Active,ActivePrev,PageScrollLR, << AutoWidth\n"},
        {menu, menu0 + 1, 0, "CR : 12\n"},
        {menu, menu0 + 2, 0, "DropShadow : -2\n"},
        {menu, menu0 + 3, 0, "Rows : 4\n"},
        {menu, menu0 + 4, 0, "Select : On\n"},
        {menu, menu0 + 5, 0, "Select PositionOffset :     1,   -2,    3\n"},
        {menu, menu0 + 6, 0, "Select SizeOffset :     4,    6\n"},
        {menu, menu0 + 7, 0, "Column : 1/1\n"},
        {menu, menu0 + 8, 0, "Column Margin : -3~5 [Left~Right]\n"},
        {menu, menu0 + 9, 0, "Column Width : 40~64 [Min~Max]\n"},
        {bare, menu0 + 4, 0, "Select : Off\n"},
        {bare, menu0 + 5, 0, "Select PositionOffset : \n"},
        {bare, menu0 + 6, 0, "Select SizeOffset : \n"},
        {bare, menu0 + 7, 0, "Column : 0/0\n"},
        {bare, menu0 + 9, 0, "Column Width : 0~0 [Min~Max]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print(c.widget, c.id, c.value), c.line) << std::hex << c.id << " " << c.value;
}

// Enter on the path row loads textures into the layer. With the language flag the typed path
// serves as a pattern: it names the Kr file, which is not among the textures made here, yet the Jp
// and En files are found from it. Without the flag one file fills all languages, and an empty path
// clears the layer.
TEST_F(HudWidgetRowsTest, TexturePathEntryLoadsOneFilePerLanguage) {
    mTextures.push_back(HudTexture::solid("Hud/Icon/IconJp.zktex", 4, 4, 0xFF0000FFu));
    mTextures.push_back(HudTexture::solid("Hud/Icon/IconEn.zktex", 4, 4, 0x00FF00FFu));
    mTextures.push_back(HudTexture::solid("Hud/Icon/Plain.zktex", 4, 4, 0x0000FFFFu));
    auto* w = make<Vx::tHudTexture>();
    Vx::tHudTexture::cTextureInfo& layer = w->mLayers[0];
    // 77 is a marker id that tells entries the load left alone from entries it wrote.
    layer.mIds.fill(77);
    layer.mFlags = Vx::tHudTexture::cTextureInfo::FLAG_LANGUAGE;
    mPage.select(w);
    // Set after the select, and edit does not select again, so the path the row reads is this one.
    layer.mDebugPath = "Hud/Icon/IconKr.zktex";
    // Raised by hand and left up, so each of the next three edits, with step 0 and no decide, acts
    // as a press of Enter.
    mKeyboard->getOrCreateKey(Vx::sKeyboard::KEY_ENTER).mTrigger = 1;
    edit(w, 0xF0FD3980u, 0, 0);
    EXPECT_EQ(layer.mIds[0], mTextures[0]->id());
    EXPECT_EQ(layer.mIds[1], mTextures[1]->id());
    for (size_t l = 2; l < 6; ++l)
        EXPECT_EQ(layer.mIds[l], 77u) << "a language without a file keeps its id " << l;
    EXPECT_EQ(layer.mpView, mTextures[1]->get()->getView().get()) << "the view of the current language";

    layer.mFlags = 0;
    layer.mDebugPath = "Hud/Icon/Plain.zktex";
    edit(w, 0xF0FD3980u, 0, 0);
    for (uint32_t id : layer.mIds) EXPECT_EQ(id, mTextures[2]->id());

    layer.mDebugPath.clear();
    edit(w, 0xF0FD3980u, 0, 0);
    // An empty path is not ignored: it sets every id to 0, in place of keeping the last texture.
    EXPECT_FALSE(layer.isUsed());
    for (uint32_t id : layer.mIds) EXPECT_EQ(id, 0u);

    // The UV rows step by hundredths; decide switches the component, the flag row's bits.
    mKeyboard->getOrCreateKey(Vx::sKeyboard::KEY_ENTER).mTrigger = 0;
    // Step 0 with decide only turns the row from the width to the height; the next edit then takes
    // 25 hundredths off the height, 1.00 to 0.75.
    edit(w, 0xF0FD3980u + 2, 0, 0, true);
    edit(w, 0xF0FD3980u + 2, 0, -25);
    EXPECT_FLOAT_EQ(layer.mTH.mCurrent, 0.75f);
    // Flag rows step first and toggle second: the chooser goes from 0 to the last flag, and decide
    // in the same edit sets that one.
    edit(w, 0xF0FD3980u + 4, 0, -1, true);
    EXPECT_EQ(layer.mFlags, Vx::tHudTexture::cTextureInfo::FLAG_LANGUAGE) << "below 0 wraps to the last flag";
}

TEST_F(HudWidgetRowsTest, ClassEditsKeepTheirRanges) {
    const uint32_t circle = hashString("Circle");
    auto* c = make<Vx::tHudCircle>();
    // The segment count runs from 3 to 64 and wraps at both ends, so starting on the lower limit
    // tests both with two single steps.
    c->mSegment = 3;
    edit(c, circle, 0, -1);
    EXPECT_EQ(c->mSegment, 64) << "2 wraps to 64";
    edit(c, circle, 0, 1);
    EXPECT_EQ(c->mSegment, 3) << "65 wraps to 3";
    edit(c, circle + 1, 0, -1);
    EXPECT_EQ(c->mOutline, Vx::tHudCircle::OUTLINE_DASH);

    auto* radar = make<Vx::tHudRadarChart>();
    // A new chart has 0 segments, and the step to 3 must also create three labels. The next edit
    // gives 3 - 5 = -2, which stops at 1; this count does not wrap.
    edit(radar, hashString("RadarChart"), 0, 3);
    EXPECT_EQ(radar->mSegment, 3);
    EXPECT_EQ(radar->getLabels().size(), 3u);
    edit(radar, hashString("RadarChart"), 0, -5);
    EXPECT_EQ(radar->mSegment, 1) << "never below one axis";
    // Value 2 picks the third colour of graph 0, and the step goes to its red channel. The cast is
    // needed because r() + 10 is computed as an int.
    edit(radar, hashString("RadarChart") + 4, 2, 10);
    EXPECT_EQ(radar->getGraph(0).mColor[2].mCurrent.r(),
              static_cast<uint8_t>(Vx::tHudRadarChart::kDefaultColors[2].r() + 10));

    auto* text = make<Vx::tHudFont>();
    // A scale other than 1 is needed to see the region height take it over: going from 0 to 40
    // copies 0.5 into the origin scale, and going back to 0 resets that to 1.
    text->mScale[1].setValue(0.5f);
    edit(text, 0xE6C2285Du + 11, 0, 0, true);  // the height
    edit(text, 0xE6C2285Du + 11, 0, 40);
    EXPECT_EQ(text->mRegionHeight, 40);
    EXPECT_FLOAT_EQ(text->mRegionOriginScale.y, 0.5f) << "0 to a height takes scale Y";
    edit(text, 0xE6C2285Du + 11, 0, -100);
    EXPECT_EQ(text->mRegionHeight, 0) << "never below 0";
    EXPECT_FLOAT_EQ(text->mRegionOriginScale.y, 1.0f);
    // The old flags are kept so that the XOR below checks that exactly one bit changed, whatever
    // the defaults are.
    const uint8_t flags = text->mFontFlags;
    // The chooser starts on RubyDisable. One step must reach Number, passing over ExCode, and the
    // second edit toggles it.
    edit(text, 0xE6C2285Du + 12, 0, 1);
    edit(text, 0xE6C2285Du + 12, 0, 0, true);
    EXPECT_EQ(text->mFontFlags, flags ^ Vx::tHudFont::FONT_NUMBER) << "the step skips ExCode";
    edit(text, 0xE6C2285Du + 10, 0, -1);
    EXPECT_EQ(text->mCrRuby, Vx::tHudFont::CR_RUBY_JP_ONLY);

    auto* scroll = make<Vx::tHudVScroll>();
    edit(scroll, 0x80B3D6D4u, 0, -1, true);
    EXPECT_EQ(scroll->mFlags, 0x4) << "below 0 wraps to the last flag, decide toggles it";
    // The speed steps by tenths: 3.0 + 5 * 0.1 = 3.5.
    edit(scroll, 0x80B3D6D4u + 3, 0, 5);
    EXPECT_FLOAT_EQ(scroll->mScrollSpeed, 3.5f);
}

// First checks the limits on the end window, which may not start before the layer's own UV
// rectangle ends nor reach past 1. Then checks that the bar queues crosses at its split vertices
// while a page in the debug menu has it selected.
TEST_F(HudWidgetRowsTest, CapBarKeepsItsEndWindowAndMarksItsSplitsWhileSelected) {
    const uint32_t capBar = hashString("CapBar");
    auto* bar = make<Vx::tHudCapBar>();
    Vx::tHudTexture::cTextureInfo& layer = bar->mLayers[0];
    layer.mTU.setValue(0.2f);
    layer.mTW.setValue(0.3f);
    layer.mTV.setValue(0.1f);
    layer.mTH.setValue(0.7f);
    // Both values start outside their limits: the horizontal rectangle ends at 0.2 + 0.3 = 0.5, so
    // the coordinate must rise from 0.1 to 0.5 and the size fall from 0.9 to 1 - 0.5.
    bar->mUvEndCoord = 0.1f;
    bar->mUvEndSize = 0.9f;
    // A step of 0 is enough, since the row applies its limits even when the value is not stepped.
    edit(bar, capBar + 3, 0, 0);
    EXPECT_FLOAT_EQ(bar->mUvEndCoord, 0.5f) << "at least TU + TW";
    EXPECT_FLOAT_EQ(bar->mUvEndSize, 0.5f);
    // Changing the axis applies the limits anew along V: 0.1 + 0.7 = 0.8 moves the coordinate up
    // from 0.5 and leaves 0.2 for the size.
    edit(bar, capBar, 0, 1);
    EXPECT_EQ(bar->mAxis, Vx::tHudCapBar::AXIS_VERTICAL);
    EXPECT_FLOAT_EQ(bar->mUvEndCoord, 0.8f) << "vertical: TV + TH";
    EXPECT_NEAR(bar->mUvEndSize, 0.2f, 1e-6f);
    edit(bar, capBar + 4, 0, 500);
    EXPECT_NEAR(bar->mUvEndSize, 0.2f, 1e-6f) << "the size row stops at 1 - coord";

    // mbDevelop is global, so the old value is saved here and put back at the end for the tests
    // that follow.
    const bool develop = Vx::gAppSetup.mbDevelop;
    Vx::gAppSetup.mbDevelop = true;
    Vx::sDebugMenu menus;
    Vx::sPrim prims;
    Vx::cDebugMenuRoot root;
    auto& page = static_cast<cHudDmParam&>(root.addPage(std::make_unique<cHudDmParam>()));
    menus.addRoot(&root);
    Vx::tHudCapBar::VERTEX_T strip[Vx::tHudCapBar::kStripVertexCount] = {};
    // Each vertex gets its own x, ten times its index, so a cross's position tells which vertex it
    // marks.
    for (uint32_t i = 0; i < Vx::tHudCapBar::kStripVertexCount; ++i) {
        strip[i].x = static_cast<float>(10 * i);
        strip[i].y = static_cast<float>(i);
    }
    bar->markSplits(strip);
    EXPECT_EQ(prims.getPrimCount(), 0u) << "not selected";
    // Selection is all the crosses need: the root is never made the current tree here, unlike in
    // the scroll text test below.
    page.select(bar);
    bar->markSplits(strip);
    const auto queued = prims.getQueued();
    ASSERT_EQ(queued.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto* cross = dynamic_cast<const Vx::cPrim2Cross*>(queued[i].mpPrim);
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->mSize, 15.0f);
        EXPECT_EQ(cross->mColor.value, 0xFF00FF00u);
        // The crosses sit on vertices 2 to 5, at x = 20, 30, 40 and 50.
        EXPECT_EQ(cross->mCenter.x, static_cast<float>(10 * (i + 2)));
    }
    prims.endFrame();
    // menus holds the address of root, and root, declared later, is destroyed first; it has to be
    // taken out before the scope ends.
    menus.removeRoot(&root);
    Vx::gAppSetup.mbDevelop = develop;
}

// The marker needs three things at once: the widget selected, the page's tree open and focus not
// handed back to the game. The test turns them on and off one by one, so each false result has a
// single cause.
TEST_F(HudWidgetRowsTest, ScrollTextMarkerOnlyWhileSelectedInTheOpenEditor) {
    auto* scroll = make<Vx::tHudVScroll>();
    const bool develop = Vx::gAppSetup.mbDevelop;
    Vx::gAppSetup.mbDevelop = true;
    Vx::sDebugMenu menus;
    Vx::cDebugMenuRoot root;
    auto& page = static_cast<cHudDmParam&>(root.addPage(std::make_unique<cHudDmParam>()));
    menus.addRoot(&root);
    EXPECT_FALSE(scroll->isDrawable());
    page.select(scroll);
    EXPECT_FALSE(scroll->isDrawable()) << "the tree is not open";
    menus.setCurrentTree(&root);
    EXPECT_TRUE(scroll->isDrawable());
    menus.setFocusReleased(true);
    EXPECT_FALSE(scroll->isDrawable()) << "focus handed back to the game";
    menus.setFocusReleased(false);
    page.select(nullptr);
    EXPECT_FALSE(scroll->isDrawable());
    menus.removeRoot(&root);
    Vx::gAppSetup.mbDevelop = develop;

    EXPECT_EQ(Vx::tHudVScroll::markerColor(29).value, 0xFF0000FFu);
    EXPECT_EQ(Vx::tHudVScroll::markerColor(119).a(), 0);
    scroll->mPos[0].setValue(100.0f);
    scroll->mPos[1].setValue(50.0f);
    scroll->mWidth = 20.0f;
    scroll->mHeight = 10.0f;
    // The updates bring the new position and size into effect before the marker is built. The box
    // is centred on (100, 50) with a size of 20 by 10, so it spans x 90 to 110 and starts at y 45.
    scroll->updateA();
    scroll->updateC();
    // Eight points, two for each of the four sides; the last point returns to the first.
    Vx::Vec3 lines[8];
    scroll->buildMarkerLines(lines);
    EXPECT_NEAR(lines[0].x, 90.0f, 1e-3f);
    EXPECT_NEAR(lines[0].y, 45.0f, 1e-3f);
    EXPECT_NEAR(lines[1].x, 110.0f, 1e-3f) << "corner 0 to corner 2 first";
    EXPECT_NEAR(lines[7].x, lines[0].x, 1e-3f) << "closed";
}

// Any step on the title row toggles it, whichever its sign: 1 makes the title, 1 again removes it,
// and -1 makes a new one.
TEST_F(HudWidgetRowsTest, WindowTitleRowKillsAndRemakesTheTitle) {
    auto* window = make<Vx::tHudWindow>();
    const uint32_t title = hashString("Window") + 5;
    edit(window, title, 0, 1);
    EXPECT_TRUE(window->mbTitle);
    Vx::tHudTexture* first = window->getTitleTexture();
    ASSERT_NE(first, nullptr);
    edit(window, title, 0, 1);
    EXPECT_FALSE(window->mbTitle);
    EXPECT_EQ(window->getTitleTexture(), nullptr);
    // The old texture can still be read through first because it is only marked as dying; no task
    // update runs in this test.
    EXPECT_GE(first->getState(), Vx::Task::STATE_DYING);
    edit(window, title, 0, -1);
    EXPECT_TRUE(window->mbTitle);
    EXPECT_NE(window->getTitleTexture(), nullptr);
}

TEST_F(HudWidgetRowsTest, BlurredPanelRowsStepSizesDispersionScaleAndTakeASourceByName) {
    const uint32_t gauss = hashString("Gauss");
    auto* panel = make<Vx::tHudGauss>();
    mPage.select(panel);
    // Compares positions and not fixed indices, so rows added to the bases do not break this test.
    EXPECT_GT(mPage.findRow(gauss, 0), mPage.findRow(hashString("TextureBase"), 0))
        << "after the texture widget's";
    EXPECT_EQ(mPage.findRow(gauss + 3, 0), mPage.findRow(gauss, 0) + 3);

    // Width: up from automatic to 32, doubled, halved, and below 32 automatic again; a step
    // down on automatic also gives 32. Decide turns to the height.
    const struct {
        // Each entry starts from the state the one before it left, so the order matters. Width and
        // height are the values expected after the step.
        int32_t step;
        bool decide;
        uint16_t width, height;
    } sizes[] = {{1, false, 32, 0},  {1, false, 64, 0}, {1, false, 128, 0}, {-1, false, 64, 0},
                 {-1, false, 32, 0}, {-1, false, 0, 0}, {-1, false, 32, 0}, {0, true, 32, 0},
                 {1, false, 32, 32}, {-1, false, 32, 0}};
    for (const auto& c : sizes) {
        edit(panel, gauss, 0, c.step, c.decide);
        EXPECT_EQ(panel->mRenderTargetSize[0], c.width) << c.step;
        EXPECT_EQ(panel->mRenderTargetSize[1], c.height) << c.step;
    }
    // Doubling 4096 would give 8192; the size stays where it is.
    EXPECT_EQ(Vx::tHudGauss::stepTargetSize(4096, 1), 4096) << "kept within the largest size";
    EXPECT_EQ(print(panel, gauss, 0), "Render Target Size : 32, 0\n");

    // A looping easing would go on overwriting the value, so the edit must stop it as well as set
    // 0.25, which is 25 steps of a hundredth.
    panel->mDispersion.play(Vx::iEasing::Loop, 1.0f, Vx::iEasing::Linear, 1.0f, 0.0f, 2.0f, true);
    edit(panel, gauss + 1, 0, 25);
    EXPECT_FLOAT_EQ(panel->mDispersion.mCurrent, 0.25f);
    EXPECT_FALSE(panel->mDispersion.isActive()) << "the easing stops at the edited value";
    // 0.25 - 1.00 would be negative and stops at 0; the scale below does the same after 1.0 - 0.30
    // = 0.7.
    edit(panel, gauss + 1, 0, -100);
    EXPECT_EQ(panel->mDispersion.mCurrent, 0.0f) << "never below 0";
    edit(panel, gauss + 2, 0, -30);
    EXPECT_FLOAT_EQ(panel->mGaussScale, 0.7f);
    edit(panel, gauss + 2, 0, -100);
    EXPECT_EQ(panel->mGaussScale, 0.0f);
    EXPECT_EQ(print(panel, gauss + 1, 0), "Gauss Dispersion : 0.00\n");
    EXPECT_EQ(print(panel, gauss + 2, 0), "Gauss Scale : 0.00\n");

    // The texture row: a typed name, taken on Enter; a name nothing is registered under
    // gives no source.
    mTextures.push_back(HudTexture::solid("Hud/Blur.zktex", 4, 4, 0xFF0000FFu));
    // Types one character per frame: the message delivers it, update makes it current, and an edit
    // with step 0 lets the row take it. The final update moves past the last character so that the
    // next edit does not take it again.
    const auto type = [&](const std::string& text) {
        for (const char c : text) {
            mKeyboard->handleMessage(Zarnik::WINDOW_MESSAGE_CHAR, static_cast<uint64_t>(c), 0);
            mKeyboard->update();
            edit(panel, gauss + 3, 0, 0);
        }
        mKeyboard->update();
    };
    // Typed in lower case although the file was made with capitals; the id must still match.
    type("hud/blur.zktex");
    EXPECT_EQ(print(panel, gauss + 3, 0), "Texture : \"hud/blur.zktex\"\n");
    mKeyboard->getOrCreateKey(Vx::sKeyboard::KEY_ENTER).mTrigger = 1;
    edit(panel, gauss + 3, 0, 0);
    EXPECT_EQ(panel->mSrcTextureHash, mTextures[0]->id());
    EXPECT_EQ(panel->getSource(), mTextures[0]->get()->getView().get());
    // Enter has to be up again while typing, or the edit for each character would also take the
    // name.
    mKeyboard->getOrCreateKey(Vx::sKeyboard::KEY_ENTER).mTrigger = 0;
    type("x");
    mKeyboard->getOrCreateKey(Vx::sKeyboard::KEY_ENTER).mTrigger = 1;
    edit(panel, gauss + 3, 0, 0);
    EXPECT_EQ(panel->mSrcTextureHash, 0u);
    EXPECT_EQ(panel->getSource(), nullptr);
}

}  // namespace

// Takes one menu through all its rows in turn, each block going on from the state the last one
// left. The test stands outside the unnamed namespace, but the fixture and the using declarations
// in it are still visible in this file.
TEST_F(HudWidgetRowsTest, MenuRowsEditFlagsSlotsHighlightAndColumns) {
    const uint32_t id = hashString("Menu");
    Vx::tHudMenu* menu = makeMenu();
    ASSERT_NE(menu, nullptr);
    Vx::cHudMenuRowData* title = menu->createTitleRow();
    title->addColumn<Vx::cHudMenuColumnStr>()->addText("Title");
    // Five rows and a title with only three slots below, so some rows have no slot from the start.
    for (int i = 0; i < 5; ++i) menu->addRow()->addColumn<Vx::cHudMenuColumnI>();
    menu->ensureColumnLayout(3);
    menu->buildSelectList(3);
    mPage.select(menu);

    // Flags: the chooser runs over the three written flags only and wraps; decide toggles.
    edit(menu, id, 0, 1, true);
    EXPECT_EQ(menu->mMenuFlags & Vx::tHudMenu::kWrittenFlags, Vx::tHudMenu::MENU_PAGE_SCROLL_LR);
    edit(menu, id, 1, 2, true);
    EXPECT_EQ(menu->mMenuFlags & Vx::tHudMenu::kWrittenFlags,
              Vx::tHudMenu::MENU_PAGE_SCROLL_LR | Vx::tHudMenu::MENU_AUTO_WIDTH)
        << "past the last flag back to the first";
    edit(menu, id, 0, -1);
    mPrinted.clear();
    // The row is looked up by id alone, since its value is now the chosen flag and no longer 0.
    menu->printDebug(mPage, *mPage.getItem(static_cast<size_t>(findById(id))), 0xFFFFFFFFu, false);
    EXPECT_EQ(mPrinted, "MenuFlag : Active,ActivePrev,AutoWidth,PageScrollLR, << NoInactiveDark\n")
        << "below the first flag the chooser wraps to the last";

    edit(menu, id + 1, 0, 3);
    EXPECT_EQ(menu->mCR, 11.0f);

    // The drop shadow reaches every text column, the title row's too.
    edit(menu, id + 2, 0, -2);
    EXPECT_EQ(menu->mDropShadowOffset, -2);
    size_t fonts = 0;
    // The last row is included on purpose: with three slots it is not shown, yet its font must
    // take the offset too.
    for (const Vx::cHudMenuRowData* row : {title, menu->getRows()[0].get(), menu->getRows()[4].get()}) {
        Vx::tHudFont* font = row->mColumns[0]->getFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->mDropShadowOffset, -2.0f);
        ++fonts;
    }
    EXPECT_EQ(fonts, 3u);

    // Slot count: a step adds to it; below 1 the slots follow the shown rows (and the title).
    const struct {
        // Starting from three slots: 3 + 1 = 4, then 4, then 1. The next step gives 0, so the menu
        // syncs to its data: five rows and the title make 6. From there 6 - 2 = 4 ends the sync,
        // and 4 - 10 starts it again.
        int32_t step;
        size_t slots;
        bool sync;
    } rowSteps[] = {
        {1, 4, false}, {0, 4, false}, {-3, 1, false}, {-1, 6, true}, {-2, 4, false}, {-10, 6, true},
    };
    for (const auto& c : rowSteps) {
        edit(menu, id + 3, 0, c.step);
        EXPECT_EQ(menu->getSlots().size(), c.slots) << c.step;
        EXPECT_EQ((menu->mMenuFlags & Vx::tHudMenu::MENU_SYNC_ROW_DATA) != 0, c.sync) << c.step;
    }
    // 6 - 3 leaves three slots. The title takes one, so two of the five rows are visible and a
    // scroll bar is needed.
    edit(menu, id + 3, 0, -3);
    ASSERT_NE(menu->getScrollBar(), nullptr) << "fewer slots than rows: the bar is made at once";
    EXPECT_EQ(menu->getScrollBar()->mVisible, 2.0f);
    EXPECT_EQ(menu->getScrollBar()->mTotal, 5.0f);
    const float height = menu->getScrollBar()->mHeight;
    // Five slots show four rows, still fewer than five, so the bar stays and is resized.
    edit(menu, id + 3, 0, 2);
    EXPECT_EQ(menu->getScrollBar()->mVisible, 4.0f);
    EXPECT_GT(menu->getScrollBar()->mHeight, height) << "the bar fits the taller window";

    // Highlight: any step removes it or makes it anew, set up; its offsets edit only with it.
    Vx::tHudTexture* highlight = menu->getSelect()->getWidget();
    edit(menu, id + 4, 0, -1);
    EXPECT_EQ(menu->getSelect(), nullptr);
    EXPECT_GE(highlight->getState(), Vx::Task::STATE_DYING);
    // With no highlight these two edits must do nothing. The zero offset checked after the
    // highlight is made again shows that the 5 was not kept anywhere.
    edit(menu, id + 5, 0, 5);
    edit(menu, id + 6, 0, 5, true);
    edit(menu, id + 4, 0, 1);
    ASSERT_NE(menu->getSelect(), nullptr);
    ASSERT_NE(menu->getSelect()->getWidget(), nullptr);
    EXPECT_EQ(menu->getSelect()->getWidget()->mAlign, tHudBase::CT) << "set up";
    EXPECT_EQ(menu->getSelect()->mPositionOffset, Vx::Vec3{});
    // Component rows turn first and step second, the reverse of the flag rows: x takes 5, then
    // decide moves to y, which takes -2. Two more presses pass z and return to x, where 5 + 1 = 6.
    edit(menu, id + 5, 0, 5);
    edit(menu, id + 5, 0, -2, true);
    edit(menu, id + 5, 0, 0, true);
    edit(menu, id + 5, 0, 0, true);
    edit(menu, id + 5, 0, 1);
    EXPECT_EQ(menu->getSelect()->mPositionOffset, (Vx::Vec3{6.0f, -2.0f, 0.0f}));
    edit(menu, id + 6, 0, 3);
    edit(menu, id + 6, 0, -1, true);
    EXPECT_EQ(menu->getSelect()->mSizeOffset, (Vx::Vec2{3.0f, -1.0f}));

    // The column row wraps at both ends and picks the entry the next two rows show.
    menu->mColumnLayout[2].mMinWidth = 30;
    // With three entries, 0 - 1 wraps to 2, and later 2 + 1 wraps back to 0.
    edit(menu, id + 7, 0, -1);
    EXPECT_EQ(menu->mDebugColumn, 2);
    EXPECT_EQ(print(menu, id + 9, 0), "Column Width : 30~0 [Min~Max]\n");
    edit(menu, id + 7, 0, 1);
    EXPECT_EQ(menu->mDebugColumn, 0);
}
