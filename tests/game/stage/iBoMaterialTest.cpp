// Stage-object materials: their blocks read and written back, scrolling, and the buffers the
// shaders read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "stage/cBgObjectBox.h"
#include "stage/iBoMaterial.h"
#include "system/JsonGetters.h"
#include "texture/TexturePack.h"

namespace {

// A parse error is recorded as a test failure but does not stop the caller, which gets an empty
// object when the text holds no object.
picojson::object parseMaterialObject(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

// The material of a "Material" element given as its members.
std::unique_ptr<iBoMaterial> readMaterial(const std::string& members) {
    // The result is null when the type is absent or unknown, so tests that rely on a material
    // check it before use.
    return iBoMaterial::createFromJson(parseMaterialObject("{" + members + "}"), "test");
}

// The block written, then read back through a box object as a stage file would be.
std::unique_ptr<iBoMaterial> roundTrip(const iBoMaterial& material, std::string* text = nullptr) {
    // The written block ends in a comma, so roundTrip has to append another member, the box's
    // "Type", before the closing brace to form valid JSON. The box owns the material it reads and
    // dies on return, hence the clone.
    std::string out;
    material.writeBlock(out, 3);
    if (text) *text = out;
    cBgObjectBox box;
    box.readJson(parseMaterialObject("{\n" + out + "\t\t\t\"Type\":\"Box\"\n}"), {}, "test");
    return box.mpMaterial ? box.mpMaterial->clone() : nullptr;
}

// Gives each test its own texture registry, so materials can resolve the texture ids in their
// JSON. Textures made through texture() must exist before the material that names them is read.
class BoMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { mTextures = std::make_unique<Vx::sTexture>(); }
    void TearDown() override {
        // The registry deletes its textures, which still read their entries.
        mTextures.reset();
        // Safe to free only now that the textures built on these buffers are gone.
        mEntries.clear();
    }
    // A registered texture of the path; its id is the path's hash.
    Vx::cTexture* texture(const std::string& path) {
        ::tools::TEXTURE_DESC_T desc;
        desc.width = 2;
        desc.height = 2;
        // Two by two pixels at four bytes each make the 16 bytes of the single image.
        const std::vector<uint8_t> image = ::tools::packTextureImage(desc, {std::vector<uint8_t>(16, 0x7F)});
        auto entry = std::make_unique<Vx::cFileContents>(Vx::cPath(path), 1, 1, image.size());
        EXPECT_TRUE(entry->createBuffer());
        std::memcpy(entry->getBuffer(), image.data(), image.size());
        // The registry takes over this raw pointer, so callers must not delete it; it stays valid
        // until TearDown. The entry is kept in mEntries because the texture goes on reading it.
        auto* made = new Vx::cTexture(*entry);
        mEntries.push_back(std::move(entry));
        return made;
    }

    // Members are destroyed in reverse order, which would free mEntries first; TearDown therefore
    // resets the registry explicitly.
    std::unique_ptr<Vx::sTexture> mTextures;
    std::vector<std::unique_ptr<Vx::cFileContents>> mEntries;
};

TEST_F(BoMaterialTest, DefaultsOfEachKindAndWhatTheirBlocksWrite) {
    // Expected defaults for one material type. A null mWritten skips the exact text comparison and
    // leaves only the key searches.
    struct CASE_T {
        const char* mType;
        uint8_t mBlend;
        size_t mSlots;
        const char* mWritten;  // the block's inner lines
    };
    const CASE_T cases[] = {
        {"Constant", 0, 1,
         "\t\t\t\t\"Texture\":[\n\t\t\t\t\t{\n\t\t\t\t\t\t\"Type\"\t: \"Diffuse\"\n\t\t\t\t\t}\n\t\t\t\t],\n"
         "\t\t\t\t\"Type\"\t: \"Constant\"\n"},
        {"Waterfall", 0, 3, nullptr},
        {"River", 2, 6, nullptr},
        {"RiverFall", 2, 9, nullptr},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mType);
        auto material = readMaterial(std::string("\"Type\":\"") + c.mType + "\"");
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->mBlend, c.mBlend);
        EXPECT_EQ(material->mCullMode, 2);
        EXPECT_TRUE(material->mbZTest);
        // Depth is written for blend modes below 3, so the defaults 0 and 2 both write it.
        EXPECT_EQ(material->writesDepth(), c.mBlend < 3);
        EXPECT_EQ(material->mColor.r, 1.0f);
        EXPECT_EQ(material->mColor.a, 1.0f);
        ASSERT_EQ(material->mSlots.size(), c.mSlots);
        EXPECT_EQ(material->mSlots[0].mpTexture, nullptr);
        std::string text;
        auto back = roundTrip(*material, &text);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getType(), material->getType());
        EXPECT_EQ(back->mBlend, c.mBlend);
        if (c.mWritten) {
            EXPECT_EQ(text, "\t\t\t\"Material\":[{\n" + std::string(c.mWritten) + "\t\t\t}],\n");
        }
        // The river kinds always say their blend mode; the others only when it is not 0.
        EXPECT_EQ(text.find("\"mBlend\"") != std::string::npos, c.mBlend == 2) << text;
        // The waterfall's depth-fade defaults are not written.
        EXPECT_EQ(text.find("mDepthFade"), std::string::npos);
    }
    // Type names are matched with their case, so "constant" is as unknown as a missing type, and
    // both give null.
    EXPECT_EQ(readMaterial("\"Type\":\"constant\""), nullptr);
    EXPECT_EQ(readMaterial(""), nullptr);
}

// The values differ from the defaults, so a key lost on writing or reading would show as a default
// in the copy.
TEST_F(BoMaterialTest, CommonKeysAndDepthWritesComeBack) {
    auto material = readMaterial(
        "\"Type\":\"Waterfall\",\"mBlend\":\"3\",\"mCullMode\":\"0\",\"mbZTest\":\"0\",\"mColor\":\"1,0.5,0."
        "25,0.5\","
        "\"mDepthFadeDistance\":\"30\",\"mDepthFadeColor\":\"0,0,0,1\"");
    ASSERT_NE(material, nullptr);
    // Blend mode 3 and above never write depth, whatever "mbNoZWrite" says.
    EXPECT_FALSE(material->mbNoZWrite);
    EXPECT_FALSE(material->writesDepth());
    // With the depth test off and blend mode 3 suppressing writes, the entry is 0. The cases at
    // the end give 1 for testing without writing and 3 for both.
    EXPECT_EQ(material->getDepthStencilEntry(), 0);
    auto back = roundTrip(*material);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mBlend, 3);
    EXPECT_EQ(back->mCullMode, 0);
    EXPECT_FALSE(back->mbZTest);
    EXPECT_EQ(back->mColor.g, 0.5f);
    EXPECT_EQ(back->mColor.b, 0.25f);
    auto* fall = dynamic_cast<cBoMaterialWaterfall*>(back.get());
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(fall->mDepthFadeDistance, 30.0f);
    // The contrast was not in the JSON, so 3 is the default, still in place after the round trip.
    EXPECT_EQ(fall->mDepthFadeContrast, 3.0f);
    EXPECT_EQ(fall->mDepthFadeColor.a, 1.0f);

    // Blend mode 2 would write depth by itself; here only mbNoZWrite turns the write off, moving
    // the entry from 3 to 1.
    auto noWrite = readMaterial("\"Type\":\"Constant\",\"mBlend\":\"2\",\"mbNoZWrite\":\"1\"");
    EXPECT_EQ(noWrite->getDepthStencilEntry(), 1);
    EXPECT_EQ(readMaterial("\"Type\":\"Constant\",\"mBlend\":\"2\"")->getDepthStencilEntry(), 3);
}

// A river starts at blend mode 2, so a writer that left out 0 as the usual default would bring the
// river back as 2.
TEST_F(BoMaterialTest, ARiverOfBlendModeZeroReadsBackAsZero) {
    auto river = readMaterial("\"Type\":\"River\",\"mBlend\":\"0\"");
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->mBlend, 0);
    std::string text;
    auto back = roundTrip(*river, &text);
    EXPECT_NE(text.find("\"mBlend\"\t: \"0\""), std::string::npos) << text;
    EXPECT_EQ(back->mBlend, 0);
}

TEST_F(BoMaterialTest, SlotsReadTheirKeysAndExtraElementsGoNowhere) {
    Vx::cTexture* a = texture("Texture/Bg/WaterA_Diffuse.zktex");
    Vx::cTexture* b = texture("Texture/Bg/WaterB_Diffuse.zktex");
    // The id is given in decimal here, while the writer emits it as "0x" hex; the reader has to
    // accept both forms for the round trip to find the same texture.
    const std::string slotA =
        "{\"Texture\":\"" + std::to_string(a->getId()) +
        "\",\"mUvOffset\":\"0.5,0.25\",\"mUvScale\":\"2,3\",\"mUvScrollTime[1]\":\"-60\","
        "\"Type\":\"Diffuse\"}";
    const std::string slotB = "{\"Texture\":\"" + std::to_string(b->getId()) + "\",\"Type\":\"Normal\"}";

    // The constant material reads every element into its one slot: the last one wins.
    auto constant = readMaterial("\"Type\":\"Constant\",\"Texture\":[" + slotA + "," + slotB + "]");
    ASSERT_EQ(constant->mSlots.size(), 1u);
    // Slot A's element sets texture, use, offset and scale; slot B's then replaces only texture
    // and use, so the scale 2,3 remains.
    EXPECT_EQ(constant->mSlots[0].mpTexture, b);
    EXPECT_EQ(constant->mSlots[0].mUse, cBoTextureSlot::USE_NORMAL);
    // Keys the last element lacks stay as the earlier one left them.
    EXPECT_EQ(constant->mSlots[0].mUvScale.y, 3.0f);

    // The waterfall has three slots; a fourth element is ignored.
    auto fall = readMaterial("\"Type\":\"Waterfall\",\"Texture\":[" + slotA + "," + slotB +
                             ",{\"Type\":\"Env\"}," + slotA + "]");
    ASSERT_EQ(fall->mSlots.size(), 3u);
    // Elements fill slots by position. Had the fourth element wrapped round or overwritten the
    // last slot, the use of slot 2 would not be Env.
    EXPECT_EQ(fall->mSlots[0].mpTexture, a);
    EXPECT_EQ(fall->mSlots[1].mpTexture, b);
    EXPECT_EQ(fall->mSlots[2].mUse, cBoTextureSlot::USE_ENV);
    std::string text;
    auto back = roundTrip(*fall, &text);
    EXPECT_NE(text.find("\"Texture\"\t: \"0x"), std::string::npos) << text;
    EXPECT_EQ(back->mSlots[0].mpTexture, a);
    EXPECT_EQ(back->mSlots[0].mUvOffset.x, 0.5f);
    EXPECT_EQ(back->mSlots[0].mUvScale.x, 2.0f);
    EXPECT_EQ(back->mSlots[0].mScrollTime[1], -60);
    EXPECT_EQ(back->mSlots[1].mUse, cBoTextureSlot::USE_NORMAL);
    std::vector<std::string> paths;
    back->collectTexturePaths(paths);
    // Paths come out in slot order, and the Env slot, having no texture, adds none.
    EXPECT_EQ(paths, (std::vector<std::string>{"Texture/Bg/WaterA_Diffuse.zktex",
                                               "Texture/Bg/WaterB_Diffuse.zktex"}));

    // A hash no texture has leaves the slot empty; an unknown use is 255 and is not written.
    auto unknown =
        readMaterial("\"Type\":\"Constant\",\"Texture\":[{\"Texture\":\"0x1234\",\"Type\":\"Glow\"}]");
    EXPECT_EQ(unknown->mSlots[0].mpTexture, nullptr);
    EXPECT_EQ(unknown->mSlots[0].mUse, cBoTextureSlot::USE_NONE);
    roundTrip(*unknown, &text);
    EXPECT_EQ(text.find("Glow"), std::string::npos);
    // A slot with neither a texture nor a known use writes no element, yet the "Texture" array
    // itself is still written, empty.
    EXPECT_NE(text.find("\"Texture\":[\n\t\t\t\t],"), std::string::npos) << text;
}

TEST_F(BoMaterialTest, ScrollTimesMoveTheOffsetsTheConstantBufferCarries) {
    auto constant = readMaterial(
        "\"Type\":\"Constant\",\"mColor\":\"0.5,0.5,0.5,1\",\"Texture\":[{\"mUvOffset\":\"0.25,0\","
        "\"mUvScale\":\"2,4\","
        "\"mUvScrollTime[0]\":\"120\",\"mUvScrollTime[1]\":\"-30\",\"Type\":\"Diffuse\"}]");
    // A scroll time is the number of frames for one whole UV unit, and its sign gives the
    // direction: 60 / 120 = 0.5 and 60 / -30 = -2. The offset is not wrapped into 0..1 here.
    for (int frame = 0; frame < 60; ++frame) constant->update(1.0f);
    const cBoTextureSlot& slot = constant->mSlots[0];
    EXPECT_NEAR(slot.mScroll[0], 0.5f, 1e-5f);
    EXPECT_NEAR(slot.mScroll[1], -2.0f, 1e-4f);
    float buffer[8];
    static_cast<cBoMaterialConstant&>(*constant).fillConstants(buffer);
    // Layout: colour in floats 0 to 3, UV scale in 4 and 5, then the fixed offset plus the scroll:
    // 0.25 + 0.5 = 0.75 and 0 - 2 = -2.
    const float expected[8] = {0.5f, 0.5f, 0.5f, 1.0f, 2.0f, 4.0f, 0.75f, -2.0f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(buffer[i], expected[i], 1e-4f) << i;
    // A clone keeps the running offsets.
    EXPECT_NEAR(constant->clone()->mSlots[0].mScroll[0], 0.5f, 1e-5f);
}

// Floats 36 and 37, at bytes 144 and 148, are 1 when a certain diffuse layer has no texture. In
// these cases a river clears the first through slot 3, while a river fall clears the first through
// slot 4 and the second through slot 6.
TEST_F(BoMaterialTest, RiverBuffersFlagMissingDiffuseLayers) {
    Vx::cTexture* layer = texture("Texture/Bg/Foam_Diffuse.zktex");
    const std::string id = std::to_string(layer->getId());
    struct CASE_T {
        const char* mType;
        int mTexturedSlot;  // -1 none
        float mByte144;
        float mByte148;
    };
    const CASE_T cases[] = {
        {"River", -1, 1.0f, 0.0f},     {"River", 0, 1.0f, 0.0f},     {"River", 3, 0.0f, 0.0f},
        {"RiverFall", -1, 1.0f, 1.0f}, {"RiverFall", 4, 0.0f, 1.0f}, {"RiverFall", 6, 1.0f, 0.0f},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::string(c.mType) + " " + std::to_string(c.mTexturedSlot));
        std::string slots;
        // Elements land in slots by position, so untextured "Normal" ones pad the list until the
        // textured element reaches the wanted slot.
        for (int i = 0; i <= c.mTexturedSlot; ++i) {
            slots += i ? "," : "";
            slots += i == c.mTexturedSlot
                         ? "{\"Texture\":\"" + id + "\",\"mUvScale\":\"3,5\",\"Type\":\"Diffuse\"}"
                         : "{\"Type\":\"Normal\"}";
        }
        auto material = readMaterial(std::string("\"Type\":\"") + c.mType +
                                     "\",\"mColor\":\"0.1,0.2,0.3,0.4\"," + "\"Texture\":[" + slots + "]");
        float buffer[iBoMaterialRiver::kConstantBytes / 4];
        // Filling with 7 makes a float that fillConstants leaves unwritten differ from the
        // expected 0 or 1.
        std::fill(std::begin(buffer), std::end(buffer), 7.0f);
        static_cast<iBoMaterialRiver&>(*material).fillConstants(buffer);
        EXPECT_NEAR(buffer[1], 0.2f, 1e-6f);
        EXPECT_EQ(buffer[36], c.mByte144);
        EXPECT_EQ(buffer[37], c.mByte148);
        if (c.mTexturedSlot >= 0) {
            // Each slot takes four floats after the colour, with its UV scale first: slot 3 starts
            // at float 16, slot 6 at float 28.
            EXPECT_EQ(buffer[4 + 4 * c.mTexturedSlot], 3.0f);
            EXPECT_EQ(buffer[5 + 4 * c.mTexturedSlot], 5.0f);
        }
    }
}

// Stored depth is a + b / z for view depth z, so 1 / z = depth * (1 / b) - a / b. The buffer
// carries those two factors, letting the shader recover the reciprocal with one multiply and one
// add.
TEST_F(BoMaterialTest, WaterfallBufferTurnsDepthIntoReciprocalViewDepth) {
    auto material =
        readMaterial("\"Type\":\"Waterfall\",\"mDepthFadeDistance\":\"20\",\"mDepthFadeContrast\":\"4\"");
    // A perspective projection with near 10 and far 1000 (row vectors, depth 0..1).
    const float n = 10.0f, f = 1000.0f;
    Vx::Matrix projection;
    projection.r2 = Vx::Vec4(0, 0, f / (f - n), 1);
    // Row 3 supplies b and row 2 supplies a, while the 1 in row 2's last column makes w the view
    // depth that divides them.
    projection.r3 = Vx::Vec4(0, 0, -n * f / (f - n), 0);
    float buffer[cBoMaterialWaterfall::kConstantBytes / 4];
    static_cast<cBoMaterialWaterfall&>(*material).fillConstants(buffer, projection);
    const float a = f / (f - n), b = -n * f / (f - n);
    EXPECT_FLOAT_EQ(buffer[4], 1.0f / b);
    EXPECT_FLOAT_EQ(buffer[5], -a / b);
    // The fade distance is stored as its reciprocal, 1 / 20 = 0.05, but the contrast beside it
    // goes in unchanged.
    EXPECT_FLOAT_EQ(buffer[6], 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(buffer[7], 4.0f);
    // A point at view depth 100 stores depth a + b / 100; the terms give 1 / 100 back.
    const float depth = a + b / 100.0f;
    // In numbers, a is about 1.0101 and b about -10.101, so depth is about 0.90909. Times 1 / b
    // that is -0.09, and adding -a / b = 0.1 gives 0.01.
    EXPECT_NEAR(depth * buffer[4] + buffer[5], 0.01f, 1e-6f);
    EXPECT_EQ(buffer[11], 0.0f);  // fade colour alpha
    EXPECT_EQ(buffer[12], 1.0f);  // slot 0 UV scale
}

// The shared program is static state that outlives a single test, so it is released first to make
// the result independent of what ran before.
TEST_F(BoMaterialTest, WithoutProgramsApplyBindsNothing) {
    cBoMaterialConstant::releaseShared();
    auto material = readMaterial("\"Type\":\"Constant\"");
    EXPECT_FALSE(material->apply());
    // A second call must fail the same way, so the first failed apply may not leave anything
    // behind that makes a later one report success.
    EXPECT_FALSE(material->apply());
}

}  // namespace
