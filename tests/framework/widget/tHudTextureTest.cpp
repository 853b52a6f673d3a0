/*
 * Checks the texture widget against small solid textures registered under known paths. The fixture
 * builds the managers and two such textures, and the tests then set a widget's layers directly,
 * through JSON or through the group loader. They compare the written text, the ids, the resolved
 * views, the UV corners and the stepped easings with values worked out by hand. A layer's six ids
 * are indexed by language, so the language held by the config decides which view a resolve gives.
 * The tests share no widgets, since the managers are rebuilt around each one.
 */
#include "widget/tHudTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../file/FileTestSupport.h"
#include "HudTextureSupport.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sConfig.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

namespace {

using Vx::tHudBase;
using Vx::tHudTexture;
using Vx::Vec2;
using Info = Vx::tHudTexture::cTextureInfo;
using yoha::test::contains;
using yoha::test::HudTexture;

// A parse error is recorded with the offending text but does not stop the test, because EXPECT_EQ
// is not fatal. The caller then goes on with whatever root holds.
picojson::value parse(const std::string& text) {
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    EXPECT_EQ(error, "") << text;
    return root;
}

// Gives lower-case digits without padding, so 0x1234 becomes "0x1234". The longest result is "0x"
// plus eight digits and the terminator, 11 characters, which fits the 16 of the buffer.
std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", v);
    return text;
}

class HudTextureTest : public yoha::test::FileFixture {
protected:
    HudTextureTest() : FileFixture(1) {}
    void SetUp() override {
        FileFixture::SetUp();
        mRegistry = std::make_unique<Vx::sTexture>();
        mConfig = std::make_unique<Vx::sConfig>();
        // Language 0 picks the first id, the Jp one, whenever a view is resolved. Tests that
        // expect another language's view change this value first.
        mConfig->mLanguage = 0;
        mTasks = std::make_unique<Vx::sTask>(1);
        mHud = std::make_unique<Vx::sHud>();
        // The 64 x 64 size matters: the UV test divides the widget's size by it. The second
        // texture exists so that tests can tell which of two ids was resolved.
        mSquare = HudTexture::solid("Hud/Icon/Square.zktex", 64, 64, 0xFF0000FFu);
        mOther = HudTexture::solid("Hud/Icon/Other_En.zktex", 8, 8, 0x00FF00FFu);
    }
    // The widgets go first and the registry last, so the two textures are released while the
    // registry and config still exist. Left to the destructor, members would go in reverse order
    // of declaration, with the textures ahead of the HUD manager.
    void TearDown() override {
        mHud.reset();
        mTasks.reset();
        mSquare.reset();
        mOther.reset();
        mConfig.reset();
        mRegistry.reset();
        FileFixture::TearDown();
    }

    std::unique_ptr<Vx::sTexture> mRegistry;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<HudTexture> mSquare;
    std::unique_ptr<HudTexture> mOther;
};

// Writes a layer to text, compares the text exactly, then reads it into a fresh widget. Equal ids
// collapse into one "mTextureHash[0]" member, while ids that differ are written per language in a
// nested array. The id 0x1234 belongs to neither texture, which does no harm here because only the
// first id is resolved to a view.
TEST_F(HudTextureTest, LayersAreWrittenOnlyInUseAndReadBackToTheSameIds) {
    struct Case {
        const char* what;
        std::array<uint32_t, 6> ids;
        bool perLanguage;
    };
    const uint32_t a = mSquare->id();
    const uint32_t b = mOther->id();
    const Case cases[] = {
        {"six equal ids", {a, a, a, a, a, a}, false},
        {"ids that differ", {a, b, a, a, 0x1234u, b}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tHudTexture source;
        Info& base = source.mLayers[tHudTexture::LAYER_BASE];
        base.mIds = c.ids;
        // The ids are assigned directly rather than through setTexture, so the view has to be
        // resolved by hand before writing.
        base.resolveView(0);
        base.mFlags = Info::FLAG_FLIP_U | Info::FLAG_LANGUAGE;
        // Only TU and TH are moved off their defaults. TV and TW are therefore expected to be
        // absent from the text and to read back as 0 and 1.
        base.mTU.setValue(0.25f);
        base.mTH.setValue(0.5f);
        std::string text;
        std::vector<tHudBase::INNER_HUD_T> inner;
        // The 3 is the indentation depth: the expected text opens with three tabs and nests one
        // deeper per level.
        source.writeJson(text, 3, inner);

        std::string expected =
            "\t\t\t\"TextureBase\":[{\n"
            "\t\t\t\t\"Flag\"\t: \"FlipU,Language,\",\n"
            "\t\t\t\t\"TU\"\t: \"0.25\",\n"
            "\t\t\t\t\"TH\"\t: \"0.5\",\n";
        if (!c.perLanguage) {
            expected += "\t\t\t\t\"mTextureHash[0]\"\t: \"" + hex(a) + "\"\n";
        } else {
            expected += "\t\t\t\t\"TextureHashs\":[{\n";
            // The order of the names is the order of the indices in mIds, so Jp is 0, En is 1 and
            // Kr is 4. The later tests rely on the same numbering when they set mLanguage.
            const char* names[6] = {"Jp", "En", "Ct", "Cs", "Kr", "Sp"};
            for (int i = 0; i < 6; ++i) {
                expected += std::string("\t\t\t\t\t\"") + names[i] + "\"\t: \"" + hex(c.ids[i]) + "\"" +
                            (i < 5 ? "," : "") + "\n";
            }
            expected += "\t\t\t\t}]\n";
        }
        expected += "\t\t\t}],\n";
        // The mask and flow layers are not in use: not written.
        EXPECT_EQ(text, expected);

        tHudTexture read;
        // The written text is a bare member ending in a comma. The braces and the dummy "_e"
        // member turn it into a complete JSON object.
        const picojson::value root = parse("{" + text + "\"_e\":0}");
        read.readJson(root.get<picojson::object>());
        const Info& back = read.mLayers[tHudTexture::LAYER_BASE];
        EXPECT_EQ(back.mIds, c.ids);
        EXPECT_EQ(back.mFlags, Info::FLAG_FLIP_U | Info::FLAG_LANGUAGE);
        EXPECT_EQ(back.mTU.mCurrent, 0.25f);
        EXPECT_EQ(back.mTV.mCurrent, 0.0f);
        EXPECT_EQ(back.mTW.mCurrent, 1.0f);
        EXPECT_EQ(back.mTH.mCurrent, 0.5f);
        EXPECT_EQ(back.mpView, mSquare->get()->getView().get()) << "Jp names the square";
        EXPECT_FALSE(read.mLayers[tHudTexture::LAYER_MASK].isUsed());
    }
}

// Starts from a layer whose state differs from the defaults, so that a value that was kept can be
// told from one that was reset. Flags are replaced even when the member names none, while TU and
// the ids survive when they are missing. In the missing-language case Kr is absent, so index 4
// keeps its 7 and the ids become 1, 2, 3, 4, 7, 6 with a logged message.
TEST_F(HudTextureTest, ReadingALayerReplacesFlagsKeepsMissingValuesAndLogsMissingLanguages) {
    const uint32_t a = mSquare->id();
    struct Case {
        const char* what;
        std::string member;
        uint8_t flags;
        float tu;
        std::array<uint32_t, 6> ids;
        const char* logged;
    };
    // Before each read: flags FlipV, TU 0.75, every id 7.
    const std::array<uint32_t, 6> seven{7, 7, 7, 7, 7, 7};
    const Case cases[] = {
        {"no Flag clears the flags, no TU keeps it", R"([{"TV": "0.5"}])", 0, 0.75f, seven, nullptr},
        {"flags and TU replaced", R"([{"Flag": "UvScale,FlipU,Nonsense", "TU": "2"}])",
         Info::FLAG_UV_SCALE | Info::FLAG_FLIP_U, 2.0f, seven, nullptr},
        {"one id for all",
         R"([{"mTextureHash[0]": ")" + hex(a) + R"("}])",
         0,
         0.75f,
         {a, a, a, a, a, a},
         nullptr},
        {"a missing language keeps its id",
         R"([{"TextureHashs": [{"Jp": "1", "En": "2", "Ct": "3", "Cs": "4", "Sp": "6"}]}])",
         0,
         0.75f,
         {1, 2, 3, 4, 7, 6},
         "tHudTexture::cTextureInfo::readInternal: Texture Hash not found (Kr)"},
        {"an empty layer array is no layer", "[]", Info::FLAG_FLIP_V, 0.75f, seven, nullptr},
        {"an empty language array reads the one id",
         R"([{"TextureHashs": [], "mTextureHash[0]": "9"}])",
         0,
         0.75f,
         {9, 9, 9, 9, 9, 9},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mark();
        tHudTexture w;
        Info& layer = w.mLayers[tHudTexture::LAYER_BASE];
        layer.mFlags = Info::FLAG_FLIP_V;
        layer.mTU.setValue(0.75f);
        // Leaves an easing running on TU without stepping it, so the current value is still 0.75.
        // Reading a layer must stop it even if the JSON has no TU, and only the empty array, which
        // counts as no layer, leaves it running.
        layer.mTU.start(1, 10.0f, 0, 2.0f);
        layer.mIds = seven;
        w.readJson(parse(R"({"TextureBase": )" + c.member + "}").get<picojson::object>());
        EXPECT_EQ(layer.mFlags, c.flags);
        EXPECT_EQ(layer.mTU.mCurrent, c.tu);
        EXPECT_EQ(layer.mIds, c.ids);
        EXPECT_EQ(layer.mTU.isActive(), c.member == "[]") << "read values stop their easing";
        if (c.logged) {
            EXPECT_TRUE(contains(logSinceMark(), c.logged)) << logSinceMark();
        } else {
            // The cases without a message must not log anything from readInternal, so an unknown
            // flag name such as "Nonsense" is passed over silently.
            EXPECT_FALSE(contains(logSinceMark(), "readInternal")) << logSinceMark();
        }
    }
}

TEST_F(HudTextureTest, ALayerOfTheWrongTypeEndsTheLayoutWithALoggedError) {
    // The three members are wrong at successive depths: the layer is not an array, its element is
    // not an object, and the language table is an object where an array is expected.
    const char* wrong[] = {
        R"("TextureMask": "x")",
        R"("TextureMask": [3])",
        R"("TextureMask": [{"TextureHashs": {"Jp": "1"}}])",
    };
    for (const char* member : wrong) {
        SCOPED_TRACE(member);
        mark();
        Vx::cHudGroup* group = mHud->createGroup(1).get();
        // The bad widget stands between two good ones. The one before it must survive and the one
        // after it must not be made, which shows that loading stops at the error instead of
        // skipping the widget.
        const std::string text = std::string(R"({"Huds": [{"Class": "Texture", "mName": "first"},)") +
                                 R"({"Class": "Texture", "mName": "bad", )" + member + "}," +
                                 R"({"Class": "Texture", "mName": "never read"}]})";
        EXPECT_FALSE(group->loadJsonRoot(parse(text), "Param/Hud/Wrong.json"));
        EXPECT_TRUE(contains(logSinceMark(), "Param/Hud/Wrong.json")) << logSinceMark();
        EXPECT_NE(group->findHudByName("first"), nullptr);
        EXPECT_EQ(group->findHudByName("never read"), nullptr);
        // The next pass asks for group 1 again, so the widgets made in this pass are killed first.
        group->killAll();
    }
}

// Computes the four corner UVs of a layer for mixes of flags, alignment and scale, then repeats
// the call with a flip added. With scaling on, the window's size is the widget scale times widget
// size over texture size, here 128 / 64 = 2 and 32 / 64 = 0.5. FHD multiplies that by 1.5, giving
// 3 by 0.75.
TEST_F(HudTextureTest, UvWindowsFollowScaleModeAlignmentAndFlips) {
    struct Case {
        const char* what;
        uint8_t flags;
        uint8_t align;
        float scaleX, scaleY;
        bool fullHd;
        bool view;
        float tu, tv;
        float left, top, right, bottom;
    };
    using T = tHudBase;
    constexpr uint8_t kScale = Info::FLAG_UV_SCALE;
    // With the centre flag the window is centred on TU, TV whatever its size: at TU 0.5 a width of
    // 2 runs from -0.5 to 1.5.
    constexpr uint8_t kCentre = Info::FLAG_UV_SCALE | Info::FLAG_UV_SCALE_CENTER;
    // A 64 x 64 texture on a 128 x 32 widget: texel scale 2 across, 0.5 down.
    const Case cases[] = {
        {"plain window", 0, T::CC, 3, 3, false, true, 0.5f, 0.25f, 0.5f, 0.25f, 1.5f, 1.25f},
        {"centred at TU, TV", kCentre, T::CC, 1, 1, false, true, 0.5f, 0.5f, -0.5f, 0.25f, 1.5f, 0.75f},
        {"right ends at TU", kScale, T::RC, 1, 1, false, true, 0, 0, -2, 0, 0, 0.5f},
        {"bottom ends at TV", kScale, T::CB, 1, 1, false, true, 0, 0, 0, -0.5f, 2, 0},
        {"left-top hangs from TU, TV", kScale, T::LT, 1, 1, false, true, 0, 0, 0, 0, 2, 0.5f},
        {"FHD layouts take 1.5", kCentre, T::CC, 1, 1, true, true, 0, 0, -1.5f, -0.375f, 1.5f, 0.375f},
        {"scale 2, left column", kScale, T::LC, 2, 1, false, true, 0, 0, 0, 0, 4, 0.5f},
        {"scale 2, centre column", kScale, T::CC, 2, 1, false, true, 0, 0, -1, 0, 3, 0.5f},
        {"scale 2, right column", kScale, T::RC, 2, 1, false, true, 0, 0, -4, 0, 0, 0.5f},
        {"scale 2 down, top row", kScale, T::CT, 1, 2, false, true, 0, 0, 0, 0, 2, 1},
        {"without a view no texel scale", kScale, T::LT, 2, 1, false, false, 0, 0, 0, 0, 2, 1},
        {"a zero scale counts as 1e-5", kScale, T::LT, 0, 1, false, false, 0, 0, 0, 0, 1e-5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tHudTexture w;
        w.mWidth = 128;
        w.mHeight = 32;
        w.mAlign = c.align;
        w.mScale[0].setValue(c.scaleX);
        w.mScale[1].setValue(c.scaleY);
        if (c.fullHd) w.mHudF |= tHudBase::HUDF_FHD;
        Info& layer = w.mLayers[tHudTexture::LAYER_MASK];
        // Without a texture there is no size to divide by, so the window is the widget scale
        // alone: scales 2 and 1 give a window of 2 by 1.
        if (c.view) layer.setTexture(mSquare->get());
        layer.mFlags = c.flags;
        layer.mTU.setValue(c.tu);
        layer.mTV.setValue(c.tv);
        Vec2 uv[4];
        w.calcLayerUv(tHudTexture::LAYER_MASK, uv);
        // The vertices run left-top, left-bottom, right-top, right-bottom. Bit 1 of the index thus
        // selects the right side and bit 0 the bottom, which is why the flip checks below can pair
        // vertices with i ^ 2 and i ^ 1.
        const float expected[4][2] = {
            {c.left, c.top}, {c.left, c.bottom}, {c.right, c.top}, {c.right, c.bottom}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(uv[i].x, expected[i][0]) << "vertex " << i;
            EXPECT_FLOAT_EQ(uv[i].y, expected[i][1]) << "vertex " << i;
        }

        // The flips mirror that window whatever the alignment and scale: FlipU trades the
        // left and right vertices' U (vertex i with i ^ 2), FlipV the top and bottom ones' V
        // (i with i ^ 1).
        const uint8_t plain = layer.mFlags;
        for (const uint8_t flip : {Info::FLAG_FLIP_U, Info::FLAG_FLIP_V}) {
            layer.mFlags = static_cast<uint8_t>(plain | flip);
            Vec2 flipped[4];
            w.calcLayerUv(tHudTexture::LAYER_MASK, flipped);
            const bool u = flip == Info::FLAG_FLIP_U;
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(flipped[i].x, uv[u ? i ^ 2 : i].x)
                    << "vertex " << i << (u ? " FlipU" : " FlipV");
                EXPECT_FLOAT_EQ(flipped[i].y, uv[u ? i : i ^ 1].y)
                    << "vertex " << i << (u ? " FlipU" : " FlipV");
            }
        }
    }
}

// The digit at a place, counted from 1 for the units, picks a cell: the column is digit % columns
// and the row is digit / columns. For the units of 47, digit 7 with 5 columns gives column 2 and
// row 1, so U is 0.05 + 2 * 0.2 = 0.45 and V is 0.1 + 0.5 = 0.6. A count of 0 columns acts as 1,
// so the same digit lands on row 7 with V 0.1 + 3.5 = 3.6.
TEST_F(HudTextureTest, DigitUvShowsOneDigitOrHidesLeadingZeros) {
    struct Case {
        const char* what;
        uint32_t value;
        uint8_t place;
        uint8_t columns;
        bool suppressZero;
        bool hidden;
        float tu, tv;
    };
    // Cells 0.2 x 0.5, base UV (0.05, 0.1); before each call TU = TV = 9.
    const Case cases[] = {
        {"7 has no tens", 7, 2, 5, true, true, 9, 9},
        {"47 tens: digit 4 at column 4, row 0", 47, 2, 5, true, false, 0.85f, 0.1f},
        {"47 units: digit 7 at column 2, row 1", 47, 1, 5, true, false, 0.45f, 0.6f},
        {"leading zero shown without suppression", 47, 3, 5, false, false, 0.05f, 0.1f},
        {"0 takes the base UV", 0, 1, 5, true, false, 0.05f, 0.1f},
        {"0 columns is one column", 47, 1, 0, false, false, 0.05f, 3.6f},
        {"the largest value's tenth place", 4294967295u, 10, 5, true, false, 0.85f, 0.1f},
        {"no eleventh place", 4294967295u, 11, 5, true, true, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tHudTexture w;
        // Starts with the hide flag opposite to the expected one, so the call has to set it as
        // well as clear it. When the digit is hidden, TU and TV must keep the 9 given below.
        w.mHudF = c.hidden ? 0u : tHudBase::HUDF_HIDE;
        Info& layer = w.mLayers[tHudTexture::LAYER_BASE];
        layer.mTW.setValue(0.2f);
        layer.mTH.setValue(0.5f);
        layer.mTU.setValue(9);
        layer.mTV.setValue(9);
        w.setDigitUv(c.value, c.place, c.columns, Vec2(0.05f, 0.1f), c.suppressZero);
        EXPECT_EQ((w.mHudF & tHudBase::HUDF_HIDE) != 0, c.hidden);
        EXPECT_FLOAT_EQ(layer.mTU.mCurrent, c.tu);
        EXPECT_FLOAT_EQ(layer.mTV.mCurrent, c.tv);
        EXPECT_FALSE(layer.mTU.isActive());
    }
}

// Three layers differ in how they may change: one has the language flag, one has the same ids
// without it, and one holds a view under an id that was not registered. A language refresh may
// touch only the first, whereas a reload resolves the layers again from their ids.
TEST_F(HudTextureTest, LanguageChangesReResolveOnlyLanguageLayersReloadsAll) {
    const uint32_t jp = mSquare->id();
    const uint32_t en = mOther->id();
    tHudTexture w;
    Info& language = w.mLayers[tHudTexture::LAYER_BASE];
    Info& fixed = w.mLayers[tHudTexture::LAYER_MASK];
    Info& unknown = w.mLayers[tHudTexture::LAYER_FLOW];
    for (Info* layer : {&language, &fixed}) {
        layer->mIds = {jp, en, jp, jp, jp, jp};
        layer->resolveView(0);
    }
    language.mFlags = Info::FLAG_LANGUAGE;
    // Pairs a valid view with an id that no texture has. The layer stays in use through refresh,
    // which leaves it alone, and loses its view at the reload.
    unknown.setTexture(mSquare->get()->getView().get(), 0xBADu);

    mConfig->mLanguage = 1;
    w.refresh(1);
    EXPECT_EQ(language.mpView, mSquare->get()->getView().get()) << "code 1 is not a language change";
    w.refresh(0);
    EXPECT_EQ(language.mpView, mOther->get()->getView().get());
    EXPECT_EQ(fixed.mpView, mSquare->get()->getView().get());
    EXPECT_TRUE(unknown.isUsed());
    w.reloadTextures();
    // The reload ignores the missing language flag: the config now says 1, so this layer also
    // moves to its second id.
    EXPECT_EQ(fixed.mpView, mOther->get()->getView().get());
    EXPECT_EQ(unknown.mpView, nullptr) << "an unregistered id gives no view";
    // 200 lies outside the six ids. The resolve falls back to index 1, the English one, instead of
    // reading past the array.
    mConfig->mLanguage = 200;
    w.reloadTextures();
    EXPECT_EQ(language.mpView, mOther->get()->getView().get()) << "an unknown language is English";

    // Each registered path once, after what the list held.
    std::vector<std::string> paths{"Hud/Icon/Other_En.zktex"};
    w.collectTexturePaths(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"Hud/Icon/Other_En.zktex", "Hud/Icon/Square.zktex"}));

    // setTexture names one texture for every language, or none.
    language.setTexture(mOther->get());
    EXPECT_EQ(language.mIds, (std::array<uint32_t, 6>{en, en, en, en, en, en}));
    // The cast selects the overload that takes a texture. Passing null clears the six ids as well
    // as the view, so a later reload has nothing to bring back.
    language.setTexture(static_cast<const Vx::cTexture*>(nullptr));
    EXPECT_FALSE(language.isUsed());
    EXPECT_EQ(language.mIds, (std::array<uint32_t, 6>{}));
}

// Follows one file from disk into the registry. The first call reads it and leaves one handle in
// the HUD manager; later calls for registered paths return the same texture and leave the handle
// count at 1. A path with no file gives null.
TEST_F(HudTextureTest, LoadHudTextureReadsAnUnregisteredFileOnceAndTheManagerKeepsItsHandle) {
    // Sixteen bytes are 2 x 2 pixels of four channels, all 0xFF.
    const std::vector<uint8_t> image = tools::packRgba8(std::vector<uint8_t>(16, 0xFF), 2, 2, false, false);
    writeData("Hud/Icon/Loaded.zktex", std::string(image.begin(), image.end()));
    const uint32_t id = Vx::sTexture::nameToId("Hud/Icon/Loaded.zktex");
    // Without this precondition the load below could succeed by finding a texture that was already
    // registered, and the reading of the file would go untested.
    ASSERT_EQ(mRegistry->findTexture(id), nullptr);

    Vx::cTexture* texture = Vx::loadHudTexture("Hud/Icon/Loaded.zktex");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getId(), id);
    EXPECT_EQ(mRegistry->findTexture(id), texture);
    ASSERT_EQ(mHud->mTextureHandles.size(), 1u);
    EXPECT_NE(mFile->findByHandle(mHud->mTextureHandles[0]), nullptr);

    // Registered now: found, not read again.
    EXPECT_EQ(Vx::loadHudTexture("Hud/Icon/Loaded.zktex"), texture);
    EXPECT_EQ(Vx::loadHudTexture("Hud/Icon/Square.zktex"), mSquare->get());
    EXPECT_EQ(mHud->mTextureHandles.size(), 1u);

    EXPECT_EQ(Vx::loadHudTexture("Hud/Icon/Missing.zktex"), nullptr);
}

TEST_F(HudTextureTest, TheFactoryMakesTexturesAndAThinWidgetIsNotDrawn) {
    // The creator is chosen by the hash of the class name, the same "Texture" that layouts give in
    // "Class".
    Vx::cHudCreatorGroup creator(Vx::hashString("Texture"), mHud->findGroup(0), 7);
    tHudBase* made = creator.create();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->typeName(), "Texture");
    auto* w = dynamic_cast<tHudTexture*>(made);
    ASSERT_NE(w, nullptr);
    // Layer indices 0 to 2 are in use by the widget type; 3 is the first index beyond them.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(w->usesTextureLayer(i), i < 3) << i;
    w->updateC();
    EXPECT_TRUE(w->isDrawable());
    w->mWidth = 0.0f;
    EXPECT_FALSE(w->isDrawable());
    // The width is restored before the height is made thin, so each dimension is shown to prevent
    // drawing by itself. A height of 1e-6 is above zero and still counts as too thin.
    w->mWidth = 10.0f;
    w->mHeight = 1e-6f;
    EXPECT_FALSE(w->isDrawable());
}

TEST_F(HudTextureTest, UpdatesStepTheEasingsOfLayersInUseOnly) {
    tHudTexture w;
    Info& used = w.mLayers[tHudTexture::LAYER_BASE];
    Info& idle = w.mLayers[tHudTexture::LAYER_MASK];
    used.setTexture(mSquare->get());
    // Both layers get identical easings, so the only difference between them is that one has a
    // texture. After three updates the used layer stands at half its range, 20 of 40 and 0.5 of 1,
    // and the other has not moved.
    for (Info* layer : {&used, &idle}) {
        layer->mUvRot.play(1, 4.0f, 0, 2.0f, 0.0f, 40.0f, false);
        layer->mTU.play(1, 4.0f, 0, 2.0f, 0.0f, 1.0f, false);
    }
    for (int frame = 0; frame < 3; ++frame) w.updateA();
    EXPECT_FLOAT_EQ(used.mUvRot.mCurrent, 20.0f);
    EXPECT_FLOAT_EQ(used.mTU.mCurrent, 0.5f);
    EXPECT_EQ(idle.mUvRot.mCurrent, 0.0f);
    const Vx::sGraphics::PARAM_T param = w.makeShaderParams();
    // Entry 7 of the shader parameters carries the base layer's current rotation. Entry 8 stays 0,
    // as the idle layer's easing was not stepped.
    EXPECT_FLOAT_EQ(param[7], 20.0f);
    EXPECT_EQ(param[8], 0.0f);
}

}  // namespace
