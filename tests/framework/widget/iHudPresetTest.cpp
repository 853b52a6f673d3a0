/*
 * Checks how a JSON file of HUD presets becomes typed preset objects, and what is left when the
 * JSON has the wrong shape. The members of the root object are read in key order, and their array
 * elements are appended to numbered kinds, which the manager then serves by kind and index. Font
 * data takes another path: it is passed whole to a callback. Some tests go through
 * loadHudPresets() and the manager, others call read() or readHudPresets() directly on parsed
 * text.
 */
#include "widget/iHudPreset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../file/FileTestSupport.h"
#include "graphics/sTexture.h"
#include "system/JsonGetters.h"
#include "widget/sHud.h"

namespace {

using Vx::cHudPresetSound;
using Vx::cHudPresetWindow;
using Vx::iHudPreset;
using yoha::test::contains;

// Uses EXPECT because the ASSERT macros return without a value and so cannot be used in a function
// that returns one. After a parse error the test goes on with whatever was parsed.
picojson::value parse(const std::string& text) {
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    EXPECT_EQ(error, "") << text;
    return root;
}

class HudPresetTest : public yoha::test::FileFixture {
protected:
    HudPresetTest() : FileFixture(1) {}
    Vx::sHud mHud;
};

TEST_F(HudPresetTest, MembersGivePresetsPerKindInKeyOrder) {
    // Window_B stands before Window_A on purpose, since a picojson object is a sorted map and the
    // order in the text is lost. "Other" is no array, yet the load still succeeds because its name
    // matches no preset kind.
    writeData("Param/Hud/Preset.json", R"({
        "Window_B": [{"TexturePath": "W/b0"}, {"TexturePath": "W/b1"}],
        "Window_A": [{"TexturePath": "W/a0"}, {"TexturePath": "W/a1"}],
        "Fukidashi": [{"mCursor": "1", "mDecide": "2", "mCancel": "0x3", "mOther": "9"}],
        "SoundMenu": [{"mCursor": "7"}],
        "Texture": [{"TexturePath": "T/one.zktex"}],
        "Select": [{"TexturePath": "S/sel.zktex", "mColorAnm": "12", "mColor": "0xff102030,0x80405060"}],
        "FontData": [{"Name": "Main", "Data": "Font/Main.bin"}],
        "Other": 5
    })");
    std::vector<std::string> fonts;
    // The callback gets the whole FontData array, not one element at a time.
    EXPECT_TRUE(Vx::loadHudPresets([&fonts](const picojson::value& value) {
        for (const picojson::value& f : value.get<picojson::array>()) {
            fonts.push_back(f.get<picojson::object>().at("Name").get<std::string>());
        }
    }));
    EXPECT_EQ(fonts, std::vector<std::string>{"Main"});

    // The first argument of getPreset() is the kind: 0 sound, 1 texture, 2 window, 3 select. The
    // static_casts in this test rely on that mapping, so a changed kind number would make them
    // undefined behaviour. Sound index 0 is the built-in preset, and presets from the file follow
    // it.
    auto* builtIn = static_cast<cHudPresetSound*>(mHud.getPreset(0, 0));
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(builtIn->mCursor, 833);
    EXPECT_EQ(builtIn->mDecide, 859);
    EXPECT_EQ(builtIn->mCancel, 831);
    // "Fukidashi" sorts before "SoundMenu": sound presets 1 and 2.
    auto* balloon = static_cast<cHudPresetSound*>(mHud.getPreset(0, 1));
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->mCursor, 1);
    // Numbers are texts in the file and may be hexadecimal: "0x3" gives 3.
    EXPECT_EQ(balloon->mCancel, 3);
    EXPECT_EQ(static_cast<cHudPresetSound*>(mHud.getPreset(0, 2))->mCursor, 7);
    // A sound that the element does not give stays at -1.
    EXPECT_EQ(static_cast<cHudPresetSound*>(mHud.getPreset(0, 2))->mDecide, -1);
    EXPECT_EQ(mHud.getPreset(0, 3), nullptr);

    // Both members add to the same kind, so the index runs on from Window_A (0 and 1) to Window_B
    // (2 and 3).
    const char* windows[] = {"W/a0", "W/a1", "W/b0", "W/b1"};
    for (int n = 0; n < 4; ++n) {
        auto* window = static_cast<cHudPresetWindow*>(mHud.getPreset(2, n));
        ASSERT_NE(window, nullptr) << n;
        EXPECT_EQ(window->mBgTexture, Vx::sTexture::nameToId(std::string(windows[n]) + "_Bg.zktex")) << n;
    }
    EXPECT_EQ(mHud.getPreset(2, 4), nullptr);
    EXPECT_EQ(static_cast<Vx::cHudPresetTexture*>(mHud.getPreset(1, 0))->mTextureId,
              Vx::sTexture::nameToId("T/one.zktex"));
    auto* select = static_cast<Vx::cHudPresetSelect*>(mHud.getPreset(3, 0));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->mColorAnm, 12);
    // The colours come from one text, separated by a comma; this is the second of them.
    EXPECT_EQ(select->mColor[1].value, 0x80405060u);
    EXPECT_EQ(mHud.getPreset(4, 0), nullptr);
}

TEST_F(HudPresetTest, WindowPresetPathsSizesAndBarParts) {
    cHudPresetWindow onlyPath;
    // With TexturePath alone, each part's texture is that path plus a suffix such as _Bg.zktex,
    // and the sizes keep their defaults.
    onlyPath.read(parse(R"({"TexturePath": "Hud/Win"})").get<picojson::object>());
    EXPECT_EQ(onlyPath.mBgTexture, Vx::sTexture::nameToId("Hud/Win_Bg.zktex"));
    EXPECT_EQ(onlyPath.mBeakTexture, Vx::sTexture::nameToId("Hud/Win_Beak.zktex"));
    EXPECT_EQ(onlyPath.mFrameSideVTexture, Vx::sTexture::nameToId("Hud/Win_FrameSideV.zktex"));
    EXPECT_EQ(onlyPath.mFrameCornerSize, 42.666668f);
    EXPECT_EQ(onlyPath.mFukidashiBeakWH.x, 25.0f * 0.6666667f);
    EXPECT_EQ(onlyPath.mFrameMargin.x, 8.0f);
    EXPECT_EQ(onlyPath.mFontOutlineColor.value, 0xFF000000u);

    cHudPresetWindow explicitPaths;
    // A path given for a part wins over the one built from TexturePath. An empty array for a bar
    // part is allowed and leaves the part at its defaults.
    explicitPaths.read(parse(R"({"TexturePath": "Hud/Win", "TextureBgPath": "Other/Bg.zktex",
        "TextureBeak": "Other/Beak.zktex", "mFrameOutSize": "48", "mFontColor": "0xff00ff00",
        "ScrollBarBg": [], "ScrollBarBody": [{"mBegin": "1,2", "mW": "3", "mH_Cap": "4", "mH_Body": "5"}],
        "mFukidashiBeakUVWH": "0.5,0.25,0.5,0.75"})")
                          .get<picojson::object>());
    EXPECT_EQ(explicitPaths.mBgTexture, Vx::sTexture::nameToId("Other/Bg.zktex"));
    EXPECT_EQ(explicitPaths.mBeakTexture, Vx::sTexture::nameToId("Other/Beak.zktex"));
    // Frame sizes are scaled by two thirds on reading, 48 to 32, whereas the bar part values below
    // are kept as written.
    EXPECT_EQ(explicitPaths.mFrameOutSize, 32.0f);
    EXPECT_EQ(explicitPaths.mFontColor.value, 0xFF00FF00u);
    EXPECT_EQ(explicitPaths.mScrollBarBg.mW, 0.0f);
    EXPECT_EQ(explicitPaths.mScrollBarBody.mBegin.y, 2.0f);
    EXPECT_EQ(explicitPaths.mScrollBarBody.mH_Body, 5.0f);
    EXPECT_EQ(explicitPaths.mFukidashiBeakUVWH[3], 0.75f);

    EXPECT_EQ(iHudPreset::create(2)->getKind(), 2);
    EXPECT_EQ(iHudPreset::create(4), nullptr);
    EXPECT_EQ(iHudPreset::create(-1), nullptr);
    std::string text;
    cHudPresetSound sound;
    sound.mDecide = 5;
    sound.writeJson(text, 1);
    // The indent of 1 becomes one tab, unset sounds are written as -1, and the last line also ends
    // in a comma.
    EXPECT_EQ(text, "\t\"mCursor\"\t: \"-1\",\n\t\"mDecide\"\t: \"5\",\n\t\"mCancel\"\t: \"-1\",\n");
}

TEST_F(HudPresetTest, WrongShapesStopTheReadingAndKeepWhatWasRead) {
    // The counts follow from key order. In the third case "Select" comes first and gives one
    // preset, then "Sound" gives one before the 5 stops the reading: 2 plus the built-in one is 3.
    // In the fourth, the window with the bad bar part is dropped as well, so 1 + 1 = 2.
    struct {
        const char* name;
        const char* text;
        size_t presets;  // the built-in one included
    } cases[] = {
        {"root not an object", R"([1])", 1},
        {"member not an array", R"({"Sound": [{"mCursor": "1"}], "Window": {"TexturePath": "x"}})", 2},
        {"element not an object", R"({"Select": [{}], "Sound": [{}, 5, {}]})", 3},
        {"bar part not an object", R"({"Window": [{}, {"ScrollBarBg": [7]}, {}]})", 2},
        {"bar part not an array", R"({"Window": [{"ScrollBarBody": "x"}]})", 1},
    };
    for (const auto& c : cases) {
        // The list starts empty, so the built-in preset counted in each case is added by
        // readHudPresets() itself, even when the root is no object.
        std::vector<std::unique_ptr<iHudPreset>> presets;
        mark();
        EXPECT_FALSE(Vx::readHudPresets(parse(c.text), "Param/Hud/Preset.json", presets, {})) << c.name;
        EXPECT_EQ(presets.size(), c.presets) << c.name;
        EXPECT_TRUE(contains(logSinceMark(), "Param/Hud/Preset.json")) << c.name << ": " << logSinceMark();
    }
    mark();
    // A missing file is reported by false and a log line naming it.
    EXPECT_FALSE(Vx::loadHudPresets({}, "Param/Hud/Missing.json"));
    EXPECT_TRUE(contains(logSinceMark(), "Param/Hud/Missing.json"));
    EXPECT_NE(mHud.getPreset(0, 0), nullptr) << "the built-in sound preset stays";
}

}  // namespace
