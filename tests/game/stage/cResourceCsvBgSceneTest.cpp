/*
 * Tests a stage's scene table from its cells to what it writes. load() turns cells into time rows
 * and extra rows, each with an optional object set, filter slots and model group. A working row is
 * cloned from a table row, filled by pickTimeRow(), pickExRows() or copyBlend(), and then applied
 * to the fixture's lights, fogs, shadow and filters and to a stage's models and objects. Later
 * tests keep one working row and its pick cache over many frames, and demand the same writes as
 * from a fresh clone while tables, model lists and material lists change.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "game/stage/SceneTableSupport.h"
#include "graphics/sGraphics.h"
#include "math/ScalarMath.h"
#include "stage/iBoMaterial.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Adds stages with built models to the table fixture. A model's bytes are handed to resident()
// under its path before cBgModel::create() asks for that path, so the two steps must keep this
// order.
class cResourceCsvBgSceneTest : public SceneTableFixture {
protected:
    // A stage with models of the paths, each with the materials "Bark" and "Leaf"; the Leaf
    // colour starts at (0.1, 0.2, 0.3, 0.4).
    std::unique_ptr<tBg> stageWithModels(const std::vector<std::string>& paths) {
        std::unique_ptr<tBg> stage = loaded(makeStage());
        for (const std::string& path : paths) addModel(*stage, path);
        return stage;
    }
    // Appends a model whose Bark is material 0 and whose Leaf is material 1. The known Leaf values
    // are written into the live model after it joined the stage, not into the bytes, so they are
    // start values that an apply can overwrite and a test can compare with.
    void addModel(tBg& stage, const std::string& path) {
        const uint8_t white[4] = {255, 255, 255, 255};
        tools::MDL_DESC_T desc = meshModel({rectangle("Quad", 0, 0, 1, 1, white, true)});
        desc.materials[0].name = "Bark";
        tools::MDL_MATERIAL_T leaf;
        leaf.name = "Leaf";
        desc.materials.push_back(leaf);
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        resident(path, std::string(bytes.begin(), bytes.end()));
        stage.addModel(cBgModel::create(&stage, path));
        Vx::cModel::MATERIAL_SB_T& material = stage.getModels().back()->getModel()->mMaterials[1];
        const float color[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        for (int i = 0; i < 4; ++i) {
            material.mColor[i] = color[i];
            // Parameters 4 to 7 hold the specular colour, red first: ApplyModelAndObjectValues
            // finds its SpecularColor_G in parameter 5. Starting them at 1 shows which channels an
            // apply left alone.
            material.mParam.mParams[4 + i] = 1.0f;
        }
    }
    // A stage with one model at the path whose materials have the names, in order.
    std::unique_ptr<tBg> rockStage(const std::string& path, const std::vector<std::string>& names) {
        std::unique_ptr<tBg> stage = loaded(makeStage());
        const uint8_t white[4] = {255, 255, 255, 255};
        tools::MDL_DESC_T desc = meshModel({rectangle("Quad", 0, 0, 1, 1, white, true)});
        // names needs at least one entry. The mesh description already comes with material 0,
        // which takes the first name, and the others are appended behind it, so a name's place in
        // the list is its material index. The index tests rely on that, also when a name occurs
        // twice.
        desc.materials[0].name = names[0];
        for (size_t i = 1; i < names.size(); ++i) {
            tools::MDL_MATERIAL_T material;
            material.name = names[i];
            desc.materials.push_back(material);
        }
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        resident(path, std::string(bytes.begin(), bytes.end()));
        stage->addModel(cBgModel::create(stage.get(), path));
        return stage;
    }
    // Reads material 1 without a check, so it fits models made by addModel() that still have their
    // Leaf. ModelValuesFollowTheStagesModels removes one and does not ask for that model's Leaf
    // afterwards.
    static const Vx::cModel::MATERIAL_SB_T& leafOf(const tBg& stage, size_t model) {
        return stage.getModels()[model]->getModel()->mMaterials[1];
    }
};

// --- reading the rows ---

TEST_F(cResourceCsvBgSceneTest, RowKindsKeysAndObjectSets) {
    // Five rows cover the rule for the kind of a row: a name that begins with '-' makes a time
    // row, and another name, even an empty one, an extra row. Season, weather and time words are
    // matched exactly, so "Sprng", "Sunny" and the lower-case "dusk" all end as 0xFF while the row
    // itself is still loaded.
    const cResourceCsvBgScene& table =
        load(lightHeader(), {lightRow("-", "Spring", "Rain", "Dusk", 1),
                             lightRow("", "All", "All", "All", 2),
                             lightRow("Evening", "Summer", "Sun", "Night", 3),
                             lightRow("-note", "Sprng", "Sunny", "dusk", 4),
                             {{"Name", "-"}, {"Season", "Winter"}, {"Light_Dir_R", "7"}}});
    const auto& rows = table.getRowList();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(table.getRows().empty()) << "the cells are freed";

    ASSERT_EQ(rows[0]->getKind(), iRCBSRow::KIND_TIME);
    const auto& first = static_cast<const cRCBSRowTime&>(*rows[0]);
    EXPECT_EQ(first.mSeason, 0);
    EXPECT_EQ(first.mWeather, 2);
    EXPECT_EQ(first.mTime, 6);
    ASSERT_EQ(rows[1]->getKind(), iRCBSRow::KIND_EX) << "an empty name is an extra row";
    EXPECT_EQ(static_cast<const cRCBSRowEx&>(*rows[1]).mName, "");
    // pickExRows() is given hashes instead of names, so this value is what an extra row is found
    // by.
    EXPECT_EQ(static_cast<const cRCBSRowEx&>(*rows[1]).mNameHash, Vx::hashString(""));
    ASSERT_EQ(rows[2]->getKind(), iRCBSRow::KIND_EX);
    EXPECT_EQ(static_cast<const cRCBSRowEx&>(*rows[2]).mName, "Evening");
    EXPECT_EQ(static_cast<const cRCBSRowEx&>(*rows[2]).mNameHash, Vx::hashString("Evening"));
    ASSERT_EQ(rows[3]->getKind(), iRCBSRow::KIND_TIME) << "a name that begins with '-' is a time row";
    const auto& misspelt = static_cast<const cRCBSRowTime&>(*rows[3]);
    EXPECT_EQ(misspelt.mSeason, 0xFF);
    EXPECT_EQ(misspelt.mWeather, 0xFF);
    EXPECT_EQ(misspelt.mTime, 0xFF);
    // The row does fill Light_Dir_R with 7, yet it gets no set: the Light_HemiSky_R cell decides
    // whether the light and fog cells of a row are used. Text that is no number is enough there,
    // as the "x" in the next test shows.
    EXPECT_EQ(rows[4]->mpObjectSet, nullptr) << "an empty Light_HemiSky_R cell: no object set";

    const cRCBS_ObjectSet& set = *rows[0]->mpObjectSet;
    EXPECT_FLOAT_EQ(set.mDirColor.r, 1.0f);
    EXPECT_FLOAT_EQ(set.mFog[0].mNear, 100.0f);
    EXPECT_FLOAT_EQ(set.mHeightFog.mLow, 5.0f);
    EXPECT_EQ(rows[0]->mpFilter, nullptr);
    EXPECT_EQ(rows[0]->mpModelGroup, nullptr);
}

// Without a Name column there is no extra row to tell apart, so both rows are time rows. The first
// row then runs through the number rules: text that does not parse reads 0, and a fog whose near
// and far are both about zero is switched off by moving it out of reach instead of by a flag.
TEST_F(cResourceCsvBgSceneTest, NoNameColumnNumbersAndFogsSwitchedOff) {
    const cResourceCsvBgScene& table =
        load({"Season", "Light_HemiSky_R", "Light_Dir_R", "Fog_DistanceA_Near", "Fog_DistanceA_Far",
              "Fog_DistanceB_Near", "Fog_DistanceB_Far", "Fog_Height_High", "Fog_Height_Low"},
             {{{"Season", "Autumn"},
               {"Light_HemiSky_R", "x"},
               {"Light_Dir_R", "abc"},
               {"Fog_DistanceA_Near", "0"},
               {"Fog_DistanceA_Far", "0.000001"},
               {"Fog_DistanceB_Near", "0"},
               {"Fog_DistanceB_Far", "20"},
               {"Fog_Height_High", "0"},
               {"Fog_Height_Low", "0"}},
              {{"Season", "-"}, {"Light_HemiSky_R", "1"}}});
    ASSERT_EQ(table.getRowList().size(), 2u);
    for (const auto& row : table.getRowList()) EXPECT_EQ(row->getKind(), iRCBSRow::KIND_TIME);
    EXPECT_EQ(static_cast<const cRCBSRowTime&>(*table.getRowList()[1]).mSeason, 0xFF)
        << "'-' is no season word";
    const cRCBS_ObjectSet& set = *table.getRowList()[0]->mpObjectSet;
    EXPECT_FLOAT_EQ(set.mDirColor.r, 0.0f) << "a cell without a number reads 0";
    // Far was 0.000001, which still counts as zero, so fog A is moved to 10000000 and 10000001.
    // Fog B has near 0 but far 20 and keeps both numbers.
    EXPECT_FLOAT_EQ(set.mFog[0].mNear, 10000000.0f);
    EXPECT_FLOAT_EQ(set.mFog[0].mFar, 10000001.0f);
    EXPECT_FLOAT_EQ(set.mFog[1].mNear, 0.0f) << "only both distances near zero switch a fog off";
    EXPECT_FLOAT_EQ(set.mFog[1].mFar, 20.0f);
    // The height fog is switched off the other way, far below the stage, and low stays one unit
    // under high.
    EXPECT_FLOAT_EQ(set.mHeightFog.mHigh, -9999999.0f);
    EXPECT_FLOAT_EQ(set.mHeightFog.mLow, -10000000.0f);
}

// Four rows, each with its own mix of good and faulty filter cells. A faulty cell does not stop
// the load: the value keeps its default or gets a marker, and several of the faults leave a log
// line that is checked at the end.
TEST_F(cResourceCsvBgSceneTest, FilterCellsColoursAndTheirFaults) {
    const std::string top = "ColorCinesco_MeshTop_";
    const std::string bottom = "ColorCinesco_MeshBottom_";
    const std::vector<std::string> header = {"Name",
                                             "ColorCinesco_Space",
                                             "ColorCinesco_Rotate",
                                             "ColorCinesco_RotateRadius",
                                             "ColorCinesco_MeshType",
                                             top + "Scale",
                                             top + "Blend",
                                             top + "ColorOut",
                                             top + "ColorIn",
                                             top + "ColorCO",
                                             top + "ColorLO",
                                             top + "ColorRO",
                                             top + "ColorCI",
                                             top + "ColorLI",
                                             top + "ColorRI",
                                             top + "HueOffsetMin",
                                             top + "HueOffsetMax",
                                             bottom + "ColorOut",
                                             bottom + "ColorIn",
                                             "GodRay_Color",
                                             "GodRay_Center",
                                             "GodRay_Blend",
                                             "GodRay_Power",
                                             "GodRay_ToneExposure"};
    const cResourceCsvBgScene& table =
        load(header,
             {// Plane from ColorOut and ColorIn.
              {{"Name", "OutIn"},
               {"ColorCinesco_Space", "0.5"},
               {"ColorCinesco_Rotate", "90"},
               {"ColorCinesco_MeshType", "Plane"},
               {top + "Scale", "2"},
               {top + "Blend", "Screen"},
               {top + "ColorOut", "255 128 0 255"},
               {top + "ColorIn", "0x10 020 16 255"},
               {bottom + "ColorOut", "1 2 3 4"},
               {bottom + "ColorIn", "5 6 7 8"},
               {"GodRay_Color", "0.5 0.25 1 0.75"},
               {"GodRay_Center", "0.5 0.25"},
               {"GodRay_Blend", "Multiply x2"},
               {"GodRay_Power", "0.8"},
               {"GodRay_ToneExposure", "-1.5"}},
              // Plane from the six cells; top's blend word unknown; bottom has no colours at all.
              {{"Name", "Six"},
               {"ColorCinesco_MeshType", "Plane"},
               {top + "Blend", "Glow"},
               {top + "ColorCO", "1 0 0 255"},
               {top + "ColorLO", "2 0 0 255"},
               {top + "ColorRO", "3 0 0 255"},
               {top + "ColorCI", "4 0 0 255"},
               {top + "ColorLI", "5 0 0 255"},
               {top + "ColorRI", "6 0 0 255"},
               {"GodRay_Color", "0.5 0.5"},
               {"GodRay_Center", "0.5"}},
              // Ring, and an unknown mesh word read as a plane.
              {{"Name", "Ring"},
               {"ColorCinesco_MeshType", "Ring"},
               {top + "ColorOut", "0 0 255 255"},
               {top + "ColorIn", "255 0"},
               {top + "HueOffsetMin", "-10"},
               {top + "HueOffsetMax", "20"}},
              {{"Name", "Odd"},
               {"ColorCinesco_MeshType", "Hexagon"},
               {top + "ColorOut", "1 1 1 1"},
               {top + "ColorIn", "2 2 2 2"},
               {bottom + "ColorOut", "1 1 1 1"},
               {bottom + "ColorIn", "2 2 2 2"}}});
    const auto& rows = table.getRowList();
    ASSERT_EQ(rows.size(), 4u);
    // Slot 0 of a row's filter holds the ColorCinesco data and slot 1 the GodRay data. Both
    // helpers cast without a check, so they suit rows whose slot is filled with that type.
    const auto cinesco = [&](size_t i) {
        return static_cast<const cRCBSFD_ColorCinesco*>(rows[i]->mpFilter->mpSlots[0].get());
    };
    const auto godRay = [&](size_t i) {
        return static_cast<const cRCBSFD_GodRay*>(rows[i]->mpFilter->mpSlots[1].get());
    };

    const auto& outIn = static_cast<const cRCBSFD_CC_MeshPlane&>(*cinesco(0)->mpMeshes[0]);
    EXPECT_FLOAT_EQ(cinesco(0)->mSpace, 0.5f);
    // The cell is in degrees and the field in radians: 90 x 0.017453292 = 1.5708.
    EXPECT_FLOAT_EQ(cinesco(0)->mRotate, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(outIn.mScale, 2.0f);
    EXPECT_EQ(outIn.mBlendMode, 7);
    for (int i = 0; i < 3; ++i) {
        // Cells list red, green, blue, alpha, while the packed value has alpha in its top byte:
        // "255 128 0 255" becomes 0xFFFF8000. ColorOut fills entries 0 to 2 and ColorIn entries 3
        // to 5 of a plane.
        EXPECT_EQ(outIn.mColors[i], 0xFFFF8000u) << i;
        // 0x10 is hexadecimal, 020 octal and 16 decimal, and all three are 16, so red, green and
        // blue come out as 0x10 each.
        EXPECT_EQ(outIn.mColors[3 + i], 0xFF101010u) << "each number with its own base " << i;
    }
    // The same order seen with four different numbers: "1 2 3 4" gives alpha 4 on top, then 1, 2
    // and 3.
    EXPECT_EQ(static_cast<const cRCBSFD_CC_MeshPlane&>(*cinesco(0)->mpMeshes[1]).mColors[0], 0x04010203u);
    const cRCBSFD_GodRay& ray = *godRay(0);
    EXPECT_EQ(ray.mBlendMode, 6);
    EXPECT_FLOAT_EQ(ray.mPower, 0.8f);
    EXPECT_FLOAT_EQ(ray.mColor[1], 0.25f);
    EXPECT_FLOAT_EQ(ray.mColor[3], 0.75f);
    EXPECT_FLOAT_EQ(ray.mCenter[0], 0.5f);
    EXPECT_FLOAT_EQ(ray.mCenter[1], 0.25f);
    EXPECT_FLOAT_EQ(ray.mToneExposure, -1.5f);

    const auto& six = static_cast<const cRCBSFD_CC_MeshPlane&>(*cinesco(1)->mpMeshes[0]);
    // The six separate cells fill the entries in the order CO, LO, RO, CI, LI, RI. Their reds are
    // 1 to 6, so entry i must carry i + 1 in its red byte; a swapped pair would show at once.
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(six.mColors[i], 0xFF000000u | ((i + 1) << 16)) << i;
    // 255 marks a blend word that was not recognised, here "Glow".
    EXPECT_EQ(six.mBlendMode, 255);
    const auto& bare = static_cast<const cRCBSFD_CC_MeshPlane&>(*cinesco(1)->mpMeshes[1]);
    // Without any colour cell the plane keeps its defaults: opaque white in the first outer entry
    // and white with alpha 0 in the last inner one. The load also logs this case, as checked
    // below.
    EXPECT_EQ(bare.mColors[0], 0xFFFFFFFFu) << "defaults";
    EXPECT_EQ(bare.mColors[5], 0x00FFFFFFu);
    const cRCBSFD_GodRay& shortRay = *godRay(1);
    for (float c : shortRay.mColor) EXPECT_FLOAT_EQ(c, 1.0f) << "a short colour keeps the default";
    // One number is too few for a centre, so the whole centre counts as not set. Blends and
    // applies ask for that state and then leave the centre they find, as later tests show.
    EXPECT_FALSE(shortRay.hasCenter());
    EXPECT_EQ(shortRay.mBlendMode, 3);
    EXPECT_FLOAT_EQ(shortRay.mPower, 0.25f);
    // NaN stands for "not set" in the exposure, which is why the checks use isnan: a comparison
    // with == would fail for NaN even when the value is right.
    EXPECT_TRUE(std::isnan(shortRay.mToneExposure));

    ASSERT_EQ(cinesco(2)->getMeshKind(), iRCBSFD_CC_Mesh::KIND_RING);
    const auto& ring = static_cast<const cRCBSFD_CC_MeshRing&>(*cinesco(2)->mpMeshes[0]);
    EXPECT_EQ(ring.mOuter, 0xFF0000FFu);
    EXPECT_EQ(ring.mInner, 0u) << "a short colour keeps its default";
    EXPECT_FLOAT_EQ(ring.mHueOffset.mMin, -10.0f);
    EXPECT_FLOAT_EQ(ring.mHueOffset.mMax, 20.0f);
    EXPECT_EQ(cinesco(3)->getMeshKind(), iRCBSFD_CC_Mesh::KIND_PLANE);

    // The messages quote the offending text in brackets, and those for the GodRay cells also name
    // the table's path, so a bad cell can be found from the log.
    const std::string text = log();
    EXPECT_TRUE(contains(text, "cRCBSFD_CC_MeshPlane: Color not found"));
    EXPECT_TRUE(contains(text, "Param/Bg/Field/Scene.csvbs : GodRay_Color needs four numbers (0.5 0.5)"));
    EXPECT_TRUE(contains(text, "Param/Bg/Field/Scene.csvbs : GodRay_Center needs two numbers (0.5)"));
    EXPECT_TRUE(contains(text, "ColorCinesco_MeshTop_ColorIn needs four numbers (255 0)"));
    EXPECT_TRUE(contains(text, "unknown ColorCinesco_MeshType (Hexagon), read as Plane"));
}

// A model column reads Model~name~material~value and an object column Bgobj~name~value, with a '*'
// after the name as wildcard. The columns define the models and their values, and a row's cells
// fill them in. Two headers are broken on purpose: one lacks a part, the other ends in an unknown
// value word; both are logged and add no value.
TEST_F(cResourceCsvBgSceneTest, ModelColumns) {
    const cResourceCsvBgScene& table =
        load({"Name", "Model~Tree*~Leaf~MaterialColor_R", "Model~Tree*~Leaf~MaterialColor_G",
              "Model~Rock~Stone~Roughness", "Model~Rock~Stone~MaskOffset", "Model~Rock~Stone~SpecularColor_B",
              "Model~Rock~Stone~SpecularColor_A", "Bgobj~Gate~MaterialColor_G", "Model~Bad~Roughness",
              "Model~Rock~Stone~Shiny"},
             {{{"Name", "A"},
               {"Model~Tree*~Leaf~MaterialColor_R", "0.5"},
               {"Model~Tree*~Leaf~MaterialColor_G", "0.75"},
               {"Model~Rock~Stone~Roughness", "0.3"},
               {"Model~Rock~Stone~MaskOffset", "0.6"},
               {"Model~Rock~Stone~SpecularColor_B", "0.2"},
               {"Model~Rock~Stone~SpecularColor_A", "0.9"},
               {"Bgobj~Gate~MaterialColor_G", "0.4"}}});
    const cRCBS_ModelGroup& group = *table.getRowList()[0]->mpModelGroup;
    ASSERT_EQ(group.mModels.size(), 4u) << "each Tree* column makes a model of its own";
    for (int i = 0; i < 2; ++i) {
        const cRCBS_Model& tree = *group.mModels[i];
        EXPECT_EQ(tree.mName, "Tree");
        EXPECT_EQ(tree.mFlags, cRCBS_Model::FLAG_WILDCARD);
        ASSERT_EQ(tree.mData.size(), 1u);
        const auto& color = static_cast<const cRCBS_Model::cDataColor&>(*tree.mData[0]);
        EXPECT_EQ(color.mMaterial, "Leaf");
        // Each Tree model carries one channel, red in the first and green in the second. The other
        // channels stay NaN, which keeps the two from overwriting each other when both are applied
        // to the same material.
        EXPECT_FLOAT_EQ(color.mColor[i], i == 0 ? 0.5f : 0.75f);
        EXPECT_TRUE(std::isnan(color.mColor[1 - i]));
    }
    const cRCBS_Model& rock = *group.mModels[2];
    EXPECT_EQ(rock.mFlags, 0);
    // The values follow the order of the columns: Roughness, MaskOffset, then the colour. Its _B
    // and _A columns meet in one value because both name the same model without a wildcard, the
    // same material and the same code.
    ASSERT_EQ(rock.mData.size(), 3u) << "two floats and one colour shared by _B and _A";
    EXPECT_EQ(rock.mData[0]->mCode, cRCBS_Model::CODE_ROUGHNESS);
    EXPECT_EQ(rock.mData[1]->mCode, cRCBS_Model::CODE_EX_DATA);
    EXPECT_EQ(static_cast<const cRCBS_Model::cDataF32&>(*rock.mData[1]).mSubIndex, 2);
    const auto& specular = static_cast<const cRCBS_Model::cDataColor&>(*rock.mData[2]);
    EXPECT_EQ(specular.mCode, cRCBS_Model::CODE_SPECULAR_COLOR);
    EXPECT_FLOAT_EQ(specular.mColor[2], 0.2f);
    EXPECT_FLOAT_EQ(specular.mColor[3], 0.9f);
    const cRCBS_Model& gate = *group.mModels[3];
    EXPECT_EQ(gate.mKind, cRCBS_Model::KIND_OBJECT);
    // An object column has no material part, so the name stays empty.
    EXPECT_EQ(gate.mData[0]->mMaterial, "");
    const std::string text = log();
    EXPECT_TRUE(contains(text, "ResourceCsvBgScene : Model Analyze : Wrong Cell (Model)"));
    EXPECT_TRUE(
        contains(text, "ResourceCsvBgScene : Model Analyze : Unknown Code (Model~Rock~Stone~Shiny : Shiny)"));

    struct Code {
        const char* piece;
        uint8_t code;
        uint8_t sub;
    };
    for (const Code& c : {Code{"Roughness", 0, 0}, Code{"Fresnel", 1, 0}, Code{"MaterialColor_R", 2, 0},
                          Code{"SpecularColor_A", 3, 0}, Code{"ExData", 4, 0}, Code{"MaskThreshold", 4, 0},
                          Code{"SmoothRange", 4, 1}, Code{"MaskOffset", 4, 2}, Code{"Shine", 255, 0}}) {
        // sub starts at 9, a value no case expects, so the check also proves that parseCode()
        // writes it each time, even for the unknown "Shine". ExData and MaskThreshold share code 4
        // with sub-index 0 and so are two words for the same number; SmoothRange and MaskOffset
        // are its neighbours 1 and 2.
        uint8_t sub = 9;
        EXPECT_EQ(cRCBS_Model::parseCode(c.piece, sub), c.code) << c.piece;
        EXPECT_EQ(sub, c.sub) << c.piece;
    }
}

// --- picking rows ---

TEST_F(cResourceCsvBgSceneTest, PickTimeRow) {
    // One pick: the table's rows, the season and weather numbers asked for, the sun's angle in
    // degrees and the value the working row must hold afterwards. Each row carries a single
    // distinct value, so the result tells which rows were used and in what mix.
    struct Case {
        const char* what;
        std::vector<SceneRow> rows;
        uint8_t season;
        uint8_t weather;
        float sun;
        float expected;
    };
    const std::vector<SceneRow> onlyAll = {timeRow("All", "All", "All", 4)};
    const std::vector<SceneRow> seasonal = {timeRow("Spring", "All", "Night", 1),
                                            timeRow("All", "All", "Night", 2)};
    // Afternoon ends before Dusk starts, so a sun inside Dusk has a slot behind it.
    const std::vector<SceneRow> duskNight = {timeRow("All", "All", "Afternoon", 0), timeRow("All", "All", "Dusk", 1),
                                             timeRow("All", "All", "Night", 3)};
    const std::vector<SceneRow> day = {timeRow("All", "All", "Night", 3), timeRow("All", "All", "Dawn", 7),
                                       timeRow("All", "All", "Dusk", 1)};
    const std::vector<SceneRow> allTime = {timeRow("All", "All", "Dusk", 1), timeRow("All", "All", "All", 9),
                                           timeRow("All", "All", "Night", 3)};
    const std::vector<SceneRow> weathers = {timeRow("All", "Rain", "Dusk", 5), timeRow("All", "All", "Dusk", 1),
                                            timeRow("All", "All", "Night", 3), timeRow("All", "All", "Afternoon", 0)};
    // A gap between two slots is blended: 280 lies midway from Dusk to Night, so 1 + (3 - 1) x 0.5
    // = 2, and at 355, a quarter of the way from Night to Dawn, 3 + (7 - 3) x 0.25 = 4. At 5 the
    // result is plain Night, 3: "last" means last in the order of the day, since the table itself
    // ends with Dusk. The All-time row gives 9 where its neighbours alone would give 2.
    const Case cases[] = {
        {"one All row at noon", onlyAll, 1, 2, 180, 4},
        {"one All row at night", onlyAll, 3, 0, 320, 4},
        {"spring night takes the spring row", seasonal, 0, 0, 320, 1},
        {"summer night takes the all-season row", seasonal, 1, 0, 320, 2},
        {"between Dusk's end and Night's start", duskNight, 0, 0, 280, 2},
        {"inside Dusk", duskNight, 0, 0, 260, 1},
        {"inside Night", duskNight, 0, 0, 300, 3},
        {"across midnight a quarter toward Dawn", day, 0, 0, 355, 4},
        {"before every end: the last row", day, 0, 0, 5, 3},
        {"an All-time row wins", allTime, 0, 0, 280, 9},
        {"rain at dusk takes the rain row", weathers, 0, 2, 260, 5},
        {"sun at dusk takes the all-weather row", weathers, 0, 0, 260, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case loads under a file name of its own, T0, T1 and so on, so that no two tables
        // share a path.
        const cResourceCsvBgScene& table =
            load(lightHeader(), c.rows, "Param/Bg/Pick/T" + std::to_string(n++) + ".csvbs");
        // The working row is a clone, so it has an object set for the pick to write into. It is
        // marked with -1, which no row holds, so a pick that wrote nothing would be seen.
        std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*table.getRowList().front());
        work->mpObjectSet->mDirColor.r = -1.0f;
        cResourceCsvBgScene::pickTimeRow(table.getRowList(), *work, c.season, c.weather, c.sun);
        EXPECT_NEAR(valueOf(*work), c.expected, 1e-5f);
    }

    // No candidate copies nothing.
    const cResourceCsvBgScene& spring =
        load(lightHeader(), {timeRow("Spring", "All", "All", 1)}, "Param/Bg/Pick/S.csvbs");
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*spring.getRowList().front());
    work->mpObjectSet->mDirColor.r = -1.0f;
    // Season 2 is asked for and the table has a Spring row alone, which is season 0. With no
    // candidate the working row has to keep its -1.
    cResourceCsvBgScene::pickTimeRow(spring.getRowList(), *work, 2, 0, 100);
    EXPECT_FLOAT_EQ(valueOf(*work), -1.0f);
}

// Extra rows are picked by two name hashes and blended by a factor. A table with a single row
// skips the search: the row is copied for a wrong name and even for hash 0.
TEST_F(cResourceCsvBgSceneTest, PickExRows) {
    const cResourceCsvBgScene& single =
        load(lightHeader(), {lightRow("Solo", "", "", "", 6)}, "Param/Bg/Ex/One.csvbs");
    const uint32_t solo = Vx::hashString("Solo");
    const uint32_t other = Vx::hashString("Other");
    for (const auto& names : {std::pair{solo, other}, std::pair{other, other}, std::pair{0u, 0u}}) {
        std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*single.getRowList().front());
        work->mpObjectSet->mDirColor.r = 0.0f;
        cResourceCsvBgScene::pickExRows(single.getRowList(), *work, names.first, names.second, 0.5f);
        EXPECT_FLOAT_EQ(valueOf(*work), 6.0f) << "a one-row table copies its row whatever the names";
    }

    const cResourceCsvBgScene& table = load(
        lightHeader(),
        {lightRow("A", "", "", "", 2), lightRow("B", "", "", "", 6), lightRow("-", "All", "All", "All", 9)},
        "Param/Bg/Ex/Two.csvbs");
    struct Case {
        const char* from;
        const char* to;
        float t;
        float expected;
    };
    for (const Case& c : {Case{"A", "B", 0.25f, 3}, Case{"A", "B", 0.0f, 2}, Case{"A", "B", 1.0f, 6},
                          Case{"A", "Z", 0.5f, 2}, Case{"Z", "B", 0.5f, 6}, Case{"Z", "Y", 0.5f, -1}}) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to + " at " + std::to_string(c.t));
        std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*table.getRowList().front());
        work->mpObjectSet->mDirColor.r = -1.0f;
        cResourceCsvBgScene::pickExRows(table.getRowList(), *work, Vx::hashString(c.from),
                                        Vx::hashString(c.to), c.t);
        EXPECT_FLOAT_EQ(valueOf(*work), c.expected);
    }
}

// A pick that keeps what it found answers as a fresh pick while the season, weather, names
// and table change under it.
TEST_F(cResourceCsvBgSceneTest, KeptPicksAnswerAsFreshOnes) {
    const cResourceCsvBgScene& first = load(
        lightHeader(),
        {timeRow("Spring", "All", "Night", 1), timeRow("All", "All", "Night", 2), timeRow("All", "Rain", "Dusk", 5),
         timeRow("All", "All", "Dusk", 3), timeRow("All", "All", "Afternoon", 4), lightRow("A", "", "", "", 6),
         lightRow("B", "", "", "", 8)},
        "Param/Bg/Kept/First.csvbs");
    const cResourceCsvBgScene& second =
        load(lightHeader(), {timeRow("All", "All", "Dusk", 7), timeRow("All", "All", "Night", 9)},
             "Param/Bg/Kept/Second.csvbs");
    struct Step {
        const cResourceCsvBgScene* table;
        uint8_t season;
        uint8_t weather;
        float sun;
    };
    // Consecutive steps change the sun alone, the season, the weather together with the sun, and
    // then the table, before going back to the first one. A cache that forgot to compare one of
    // these would answer with rows from an earlier step. The last step asks with a season number
    // that no season word gives.
    const Step steps[] = {{&first, 0, 0, 280},  {&first, 0, 0, 300},  {&first, 1, 0, 300}, {&first, 1, 2, 260},
                          {&first, 1, 2, 220},  {&second, 1, 2, 280}, {&second, 0, 0, 5},  {&first, 0, 0, 355},
                          {&first, 0xFF, 3, 180}};
    // One cache lives through all steps, while both working rows are cloned anew in each. So a
    // cache that still matches must not take for granted that the row it is given already holds
    // the values: it may remember which rows to use, but has to fill this row again.
    cResourceCsvBgScene::PICK_CACHE_T kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.season) + "/" + std::to_string(step.weather) + " at " +
                     std::to_string(step.sun));
        const auto& rows = step.table->getRowList();
        std::unique_ptr<iRCBSRow> fresh = iRCBSRow::clone(*rows.front());
        std::unique_ptr<iRCBSRow> cached = iRCBSRow::clone(*rows.front());
        cResourceCsvBgScene::pickTimeRow(rows, *fresh, step.season, step.weather, step.sun);
        cResourceCsvBgScene::pickTimeRow(rows, *cached, step.season, step.weather, step.sun, &kept);
        EXPECT_EQ(valueOf(*cached), valueOf(*fresh));
        EXPECT_EQ(cached->mpObjectSet->mHeightFog.mHigh, fresh->mpObjectSet->mHeightFog.mHigh);
    }

    // The same for names. The repeated pair A, B is the step in which nothing changed; swapping
    // the names must not count as the same pick, because the direction of the blend turns: 6 + 2 x
    // 0.25 = 6.5 from A, but 8 - 2 x 0.25 = 7.5 from B.
    cResourceCsvBgScene::PICK_CACHE_T keptEx;
    for (const auto& names : {std::pair{"A", "B"}, std::pair{"A", "B"}, std::pair{"B", "A"}, std::pair{"B", "Z"},
                              std::pair{"Z", "Y"}, std::pair{"A", "B"}}) {
        SCOPED_TRACE(std::string(names.first) + " to " + names.second);
        const auto& rows = first.getRowList();
        std::unique_ptr<iRCBSRow> fresh = iRCBSRow::clone(*rows.front());
        std::unique_ptr<iRCBSRow> cached = iRCBSRow::clone(*rows.front());
        const uint32_t from = Vx::hashString(names.first);
        const uint32_t to = Vx::hashString(names.second);
        cResourceCsvBgScene::pickExRows(rows, *fresh, from, to, 0.25f);
        cResourceCsvBgScene::pickExRows(rows, *cached, from, to, 0.25f, &keptEx);
        EXPECT_EQ(valueOf(*cached), valueOf(*fresh));
    }
}

// --- blends ---

TEST_F(cResourceCsvBgSceneTest, ObjectSetAndHeightFogBlends) {
    const cResourceCsvBgScene& table =
        load(lightHeader(), {timeRow("All", "All", "Dusk", 2), timeRow("All", "All", "Night", 6)});
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*table.getRowList()[0]);
    work->blend(*table.getRowList()[1], 0.25f);
    // 2 + (6 - 2) x 0.25 = 3. The helper's rows carry the same value times 100 in the fog's near
    // distance and times 10 in the height, so 300 and 30 are the same blend.
    EXPECT_FLOAT_EQ(work->mpObjectSet->mDirColor.r, 3.0f);
    EXPECT_FLOAT_EQ(work->mpObjectSet->mFog[0].mNear, 300.0f);
    EXPECT_FLOAT_EQ(work->mpObjectSet->mHeightFog.mHigh, 30.0f);
    work->blend(*table.getRowList()[1], 0.0f);
    EXPECT_FLOAT_EQ(work->mpObjectSet->mDirColor.r, 3.0f) << "t at or below 0 changes nothing";
    // The factor is limited, not extrapolated: going on from 3 by 1.5 would give 3 + (6 - 3) x 1.5
    // = 7.5, while the copy gives 6.
    work->blend(*table.getRowList()[1], 1.5f);
    EXPECT_FLOAT_EQ(work->mpObjectSet->mDirColor.r, 6.0f) << "t at or above 1 copies";

    constexpr float off = cRCBS_ObjectSet::kHeightFogOff;
    struct Case {
        float a;
        float b;
        float expected;
    };
    // Without a stage the bottom is -50000.
    for (const Case& c : {Case{100, 300, 200}, Case{off, 100, -24950}, Case{100, off, -24950},
                          Case{off - 1, off - 5, off - 1}}) {
        // A height at or below kHeightFogOff means the fog is off, and blending with so low a
        // number would make the fog jump. An end that is off is therefore replaced by the stage's
        // bottom: (-50000 + 100) / 2 = -24950, from either side. If both ends are off, the first
        // is returned as it is.
        EXPECT_FLOAT_EQ(cRCBS_ObjectSet::blendHeight(c.a, c.b, 0.5f, -50000.0f), c.expected)
            << c.a << " " << c.b;
    }
    // With a current stage its whole range's bottom.
    std::unique_ptr<tBg> stage = loaded(makeStage());
    // Adding the stage as a task below makes it the current one, and the blend then starts from
    // -300 in place of -50000.
    stage->getArea()->mWholeRange.mMin.y = -300.0f;
    mBg->addTask(stage.get());
    // The first row leaves its height cells empty, so its height fog is off. Halfway to 100 and
    // -100 from the bottom at -300 that gives (-300 + 100) / 2 = -100 for high and (-300 - 100) /
    // 2 = -200 for low.
    const cResourceCsvBgScene& rising =
        load({"Light_HemiSky_R", "Fog_Height_High", "Fog_Height_Low"},
             {{{"Light_HemiSky_R", "1"}},
              {{"Light_HemiSky_R", "1"}, {"Fog_Height_High", "100"}, {"Fog_Height_Low", "-100"}}},
             "Param/Bg/Field/Rise.csvbs");
    std::unique_ptr<iRCBSRow> fog = iRCBSRow::clone(*rising.getRowList()[0]);
    fog->blend(*rising.getRowList()[1], 0.5f);
    EXPECT_FLOAT_EQ(fog->mpObjectSet->mHeightFog.mHigh, -100.0f) << "rises from the stage's bottom";
    EXPECT_FLOAT_EQ(fog->mpObjectSet->mHeightFog.mLow, -200.0f);
    // Turned round: the working row now starts with the fog on and blends toward the row where it
    // is off, and must meet the same halfway height.
    fog->copyFrom(*rising.getRowList()[1]);
    fog->blend(*rising.getRowList()[0], 0.5f);
    EXPECT_FLOAT_EQ(fog->mpObjectSet->mHeightFog.mHigh, -100.0f) << "sinks to it";
    // addTask() was given a raw pointer to a stage this test owns, so the tasks are ended before
    // the stage goes out of scope.
    mBg->killTasks();
}

// Blends row A halfway to row B, with cells chosen so that each kind of field shows its own rule:
// angles take the shorter way, packed colours lose their fractions, modes are not mixed, and
// values that are not set are not invented.
TEST_F(cResourceCsvBgSceneTest, FilterAndModelBlends) {
    const std::string top = "ColorCinesco_MeshTop_";
    const cResourceCsvBgScene& table =
        load({"Name", "ColorCinesco_Space", "ColorCinesco_Rotate", "ColorCinesco_MeshType", top + "ColorOut",
              top + "ColorIn", "GodRay_Color", "GodRay_Center", "GodRay_ToneExposure", "GodRay_Blend",
              "Model~Rock~Stone~MaterialColor_R", "Model~Rock~Stone~Fresnel"},
             {{{"Name", "A"},
               {"ColorCinesco_Space", "1"},
               {"ColorCinesco_Rotate", "170"},
               {"ColorCinesco_MeshType", "Plane"},
               {top + "ColorOut", "0 0 0 0"},
               {top + "ColorIn", "10 10 10 10"},
               {"GodRay_Color", "0 0 0 0"},
               {"GodRay_Center", "0.2 0.2"},
               {"GodRay_Blend", "Add"},
               {"Model~Rock~Stone~Fresnel", "1"}},
              {{"Name", "B"},
               {"ColorCinesco_Space", "3"},
               {"ColorCinesco_Rotate", "-170"},
               {"ColorCinesco_MeshType", "Plane"},
               {top + "ColorOut", "255 3 3 3"},
               {top + "ColorIn", "11 11 11 11"},
               {"GodRay_Color", "1 1 1 1"},
               {"GodRay_ToneExposure", "2"},
               {"GodRay_Blend", "Screen"},
               {"Model~Rock~Stone~MaterialColor_R", "1"},
               {"Model~Rock~Stone~Fresnel", "3"}}});
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*table.getRowList()[0]);
    work->blend(*table.getRowList()[1], 0.5f);

    const auto& cinesco = static_cast<const cRCBSFD_ColorCinesco&>(*work->mpFilter->mpSlots[0]);
    EXPECT_FLOAT_EQ(cinesco.mSpace, 2.0f);
    // From 170 to -170 the short way is 20 degrees, so the middle is 180. That angle may come out
    // as plus or minus pi, hence the fabs.
    EXPECT_NEAR(std::fabs(cinesco.mRotate), std::numbers::pi_v<float>, 1e-5f) << "the short way, through 180";
    const auto& plane = static_cast<const cRCBSFD_CC_MeshPlane&>(*cinesco.mpMeshes[0]);
    // Red goes halfway from 0 to 255, 127.5, and is cut to 0x7F; the other three go halfway from 0
    // to 3, 1.5, and are cut to 1. In the inner colour 10.5 is cut back to 10, so a small blend
    // step may change nothing at all.
    EXPECT_EQ(plane.mColors[0], 0x017F0101u) << "bytes truncated";
    EXPECT_EQ(plane.mColors[3], 0x0A0A0A0Au);
    // The three optional fields differ. The own centre stays when the target has none, the
    // exposure stays NaN although the target has 2, and the blend mode is taken over whole even at
    // a factor of 0.5.
    const auto& ray = static_cast<const cRCBSFD_GodRay&>(*work->mpFilter->mpSlots[1]);
    EXPECT_FLOAT_EQ(ray.mColor[0], 0.5f);
    EXPECT_FLOAT_EQ(ray.mCenter[0], 0.2f) << "the target sets no centre: the own one stays";
    EXPECT_TRUE(std::isnan(ray.mToneExposure)) << "not set on this row: stays unset";
    EXPECT_EQ(ray.mBlendMode, 7) << "the target's blend mode";

    const cRCBS_Model& rock = *work->mpModelGroup->mModels[0];
    EXPECT_FLOAT_EQ(static_cast<const cRCBS_Model::cDataF32&>(*rock.mData[1]).mValue, 2.0f);
    const auto& color = static_cast<const cRCBS_Model::cDataColor&>(*rock.mData[0]);
    // Row A leaves its MaterialColor_R cell empty, and the 0.5 shows that it was read as 0 and
    // blended toward 1. Green has no column at all and so stays NaN. An empty cell under an
    // existing column is thus a value, not a gap.
    EXPECT_FLOAT_EQ(color.mColor[0], 0.5f);
    EXPECT_TRUE(std::isnan(color.mColor[1])) << "NaN stays NaN";

    // A model group blends only toward a group of the same, non-zero size.
    cRCBS_ModelGroup bigger(*table.getRowList()[1]->mpModelGroup);
    // The extra model makes the sizes 1 and 2, and no model is blended then, not even the one both
    // groups have: Fresnel keeps row A's 1. Blending is by position, so groups of different length
    // cannot be paired.
    bigger.mModels.push_back(std::make_unique<cRCBS_Model>());
    std::unique_ptr<iRCBSRow> same = iRCBSRow::clone(*table.getRowList()[0]);
    same->mpModelGroup->blend(bigger, 0.5f);
    EXPECT_FLOAT_EQ(
        static_cast<const cRCBS_Model::cDataF32&>(*same->mpModelGroup->mModels[0]->mData[1]).mValue, 1.0f);
    cRCBS_ModelGroup empty;
    empty.blend(bigger, 0.5f);
    EXPECT_TRUE(empty.mModels.empty());
}

// Every field of a row's filter slots, floats by their bits so that NaN compares too.
std::vector<uint32_t> filterFields(const cRCBS_Filter& filter) {
    std::vector<uint32_t> out;
    auto f = [&out](float v) { out.push_back(std::bit_cast<uint32_t>(v)); };
    if (const auto* cinesco = dynamic_cast<const cRCBSFD_ColorCinesco*>(filter.mpSlots[0].get())) {
        f(cinesco->mSpace);
        f(cinesco->mRotate);
        f(cinesco->mRotateRadius);
        for (const auto& mesh : cinesco->mpMeshes) {
            if (!mesh) {
                // A marker for a mesh that is missing. Skipping it silently would let a filter
                // with just a top mesh look like one with just a bottom mesh.
                out.push_back(0xDEADu);
                continue;
            }
            // The kind goes in as well, so two meshes of different kinds cannot compare equal
            // through matching numbers.
            out.push_back(mesh->getKind());
            f(mesh->mScale);
            out.push_back(mesh->mBlendMode);
            if (const auto* plane = dynamic_cast<const cRCBSFD_CC_MeshPlane*>(mesh.get())) {
                out.insert(out.end(), std::begin(plane->mColors), std::end(plane->mColors));
            } else if (const auto* ring = dynamic_cast<const cRCBSFD_CC_MeshRing*>(mesh.get())) {
                out.insert(out.end(), {ring->mOuter, ring->mInner});
                f(ring->mHueOffset.mMin);
                f(ring->mHueOffset.mMax);
            } else if (const auto* flip = dynamic_cast<const cRCBSFD_CC_MeshFlipRing*>(mesh.get())) {
                out.insert(out.end(), {flip->mOuter, flip->mInner});
            }
        }
    }
    // A dynamic_cast of a null pointer gives null, so an empty slot adds nothing to the list.
    if (const auto* ray = dynamic_cast<const cRCBSFD_GodRay*>(filter.mpSlots[1].get())) {
        f(ray->mCenter[0]);
        f(ray->mCenter[1]);
        out.push_back(ray->mBlendMode);
        f(ray->mPower);
        for (float c : ray->mColor) f(c);
        f(ray->mToneExposure);
    }
    return out;
}

// A working row's copy-and-blend leaves its filters as a copy followed by a blend would, for
// every mix of mesh kinds between the working row and its two sources, and for rotations that
// wrap from past one or two turns.
TEST_F(cResourceCsvBgSceneTest, FilterCopyBlendMatchesCopyThenBlend) {
    std::vector<std::string> header = {"Name",
                                       "ColorCinesco_Space",
                                       "ColorCinesco_Rotate",
                                       "ColorCinesco_RotateRadius",
                                       "ColorCinesco_MeshType",
                                       "GodRay_Color",
                                       "GodRay_Center",
                                       "GodRay_Power",
                                       "GodRay_ToneExposure",
                                       "GodRay_Blend"};
    for (const char* mesh : {"ColorCinesco_MeshTop_", "ColorCinesco_MeshBottom_"}) {
        for (const char* cell : {"Scale", "Blend", "ColorOut", "ColorIn", "HueOffsetMin", "HueOffsetMax"})
            header.push_back(std::string(mesh) + cell);
    }
    // Six kinds of row. Neighbours differ in mesh kind, in whether the centre is set and in
    // whether the exposure is set, so the loops below meet set and unset fields in both
    // directions. The rotations lie on both sides of a half turn, of one turn and close to two.
    const struct {
        const char* mesh;
        const char* rotate;
        const char* center;
        const char* exposure;
    } kinds[] = {{"Plane", "170", "0.2 0.4", "1"}, {"Plane", "-170", "", ""},
                 {"Ring", "300", "0.5 0.5", ""},   {"FlipRing", "-300", "", "2"},
                 {"Plane", "700", "0.1 0.9", "3"}, {"Ring", "-700", "", ""}};
    std::vector<SceneRow> rows;
    int n = 0;
    for (const auto& kind : kinds) {
        ++n;
        SceneRow row = {
            {"Name", "R" + std::to_string(n)},      {"ColorCinesco_Space", std::to_string(n)},
            {"ColorCinesco_Rotate", kind.rotate},   {"ColorCinesco_RotateRadius", std::to_string(2 * n)},
            {"ColorCinesco_MeshType", kind.mesh},   {"GodRay_Color", std::to_string(n) + " 0.5 0.25 1"},
            {"GodRay_Center", kind.center},         {"GodRay_Power", std::to_string(0.1 * n)},
            {"GodRay_ToneExposure", kind.exposure}, {"GodRay_Blend", n % 2 ? "Add" : "Screen"}};
        for (const char* mesh : {"ColorCinesco_MeshTop_", "ColorCinesco_MeshBottom_"}) {
            const std::string m = mesh;
            row[m + "Scale"] = std::to_string(n);
            row[m + "Blend"] = n % 2 ? "Multiply" : "Normal";
            // The multipliers keep the sixth row within a byte: 40 x 6 = 240 for the outer red,
            // 255 - 240 = 15 for the inner one and 255 - 30 x 6 = 75 for the outer alpha. The
            // mixed number bases must read the same as in the cell test.
            row[m + "ColorOut"] = std::to_string(40 * n) + " 0x10 020 " + std::to_string(255 - 30 * n);
            row[m + "ColorIn"] = std::to_string(255 - 40 * n) + " 1 2 3";
            row[m + "HueOffsetMin"] = std::to_string(-n);
            row[m + "HueOffsetMax"] = std::to_string(n);
        }
        rows.push_back(row);
    }
    const auto& table = load(header, rows).getRowList();
    auto rotationOf = [](const iRCBSRow& row) {
        return static_cast<const cRCBSFD_ColorCinesco&>(*row.mpFilter->mpSlots[0]).mRotate;
    };
    // Six rows in each of three roles and two factors make 432 combinations. Row w matters because
    // the working row is its clone and starts with its meshes, so a result that depended on
    // leftovers would differ for some w.
    for (size_t w = 0; w < table.size(); ++w) {
        for (size_t a = 0; a < table.size(); ++a) {
            for (size_t b = 0; b < table.size(); ++b) {
                for (float t : {0.25f, 0.7f}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "work " << w << " from " << a << " to " << b << " t " << t);
                    std::unique_ptr<iRCBSRow> fused = iRCBSRow::clone(*table[w]);
                    std::unique_ptr<iRCBSRow> stepped = iRCBSRow::clone(*table[w]);
                    // One call must do the work of the two after it, down to the last bit: the
                    // comparison is on float bits, so the single pass has to do its arithmetic in
                    // the same order, not just reach a close value.
                    fused->copyBlend(*table[a], *table[b], t);
                    stepped->copyFrom(*table[a]);
                    stepped->blend(*table[b], t);
                    ASSERT_EQ(filterFields(*fused->mpFilter), filterFields(*stepped->mpFilter));
                    // The rotation as the framework wraps it.
                    float own = rotationOf(*table[a]);
                    const float other = rotationOf(*table[b]);
                    constexpr float kPi = std::numbers::pi_v<float>;
                    // If the two angles are half a turn or more apart, the start is moved by one
                    // full turn first. From 170 to -170 the difference is 340, so the start
                    // becomes -190; a quarter of the way is -190 + 20 x 0.25 = -185, which wraps
                    // to 175.
                    if (own - other >= kPi) {
                        own -= 2.0f * kPi;
                    } else if (own - other <= -kPi) {
                        own += 2.0f * kPi;
                    }
                    EXPECT_EQ(std::bit_cast<uint32_t>(rotationOf(*fused)),
                              std::bit_cast<uint32_t>(Vx::wrapAngle(own + (other - own) * t)));
                    // Plane colours channel by channel, as blendPackedColor gives them.
                    auto meshOf = [](const iRCBSRow& row, int m) {
                        const auto& cinesco =
                            static_cast<const cRCBSFD_ColorCinesco&>(*row.mpFilter->mpSlots[0]);
                        return dynamic_cast<const cRCBSFD_CC_MeshPlane*>(cinesco.mpMeshes[m].get());
                    };
                    for (int m = 0; m < 2; ++m) {
                        const cRCBSFD_CC_MeshPlane* from = meshOf(*table[a], m);
                        const cRCBSFD_CC_MeshPlane* to = meshOf(*table[b], m);
                        // Channel checks need planes on both ends; other pairs are covered by the
                        // field comparison above. Where both are planes the working row must have
                        // one too, whichever mesh kind it began with, and the assertion below
                        // stops a null access otherwise.
                        if (!from || !to) continue;
                        ASSERT_NE(meshOf(*fused, m), nullptr);
                        for (int c = 0; c < 6; ++c)
                            EXPECT_EQ(meshOf(*fused, m)->mColors[c],
                                      blendPackedColor(from->mColors[c], to->mColors[c], t));
                    }
                    // Again on the row as it stands, as a picker does frame after frame.
                    fused->copyBlend(*table[a], *table[b], t);
                    ASSERT_EQ(filterFields(*fused->mpFilter), filterFields(*stepped->mpFilter));
                }
            }
        }
    }
}

// A working row blended between the same two rows frame after frame: when a source changes
// what its model values name, the next apply writes where a fresh copy-and-blend would.
TEST_F(cResourceCsvBgSceneTest, RepeatedModelBlendsFollowTheirSources) {
    const cResourceCsvBgScene& table = load({"Name", "Model~Rock~Leaf~Roughness"},
                                            {{{"Name", "A"}, {"Model~Rock~Leaf~Roughness", "0.2"}},
                                             {{"Name", "B"}, {"Model~Rock~Leaf~Roughness", "0.6"}}},
                                            "Param/Bg/Repeat/Rock.csvbs");
    const auto& rows = table.getRowList();
    std::unique_ptr<tBg> stage = rockStage("Param/Bg/Repeat/Rock.zkmdl", {"Bark", "Leaf"});
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*rows[0]);
    // The roughness of each material after one blend and apply, each set back to -1.
    auto frame = [&] {
        // The same working row is used in each frame, so it can keep what it learnt about its two
        // sources. The test then edits a source between frames and checks that the kept knowledge
        // is dropped.
        work->copyBlend(*rows[0], *rows[1], 0.5f);
        work->apply({0.0f, 0.0f, 0.0f}, stage.get());
        std::vector<float> values;
        for (Vx::cModel::MATERIAL_SB_T& material : stage->getModels()[0]->getModel()->mMaterials) {
            values.push_back(material.mParam.mParams[8]);
            // Set back so that the next frame's list shows what that frame wrote, not what was
            // left from the one before. Parameter 8 is where a Roughness value goes.
            material.mParam.mParams[8] = -1.0f;
        }
        return values;
    };
    for (Vx::cModel::MATERIAL_SB_T& material : stage->getModels()[0]->getModel()->mMaterials)
        material.mParam.mParams[8] = -1.0f;
    // Written in the same form as the blend, 0.2 + 0.4 x 0.5 = 0.4, because the lists are compared
    // exactly.
    const float half = 0.2f + (0.6f - 0.2f) * 0.5f;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame(), (std::vector<float>{-1.0f, half})) << "frame " << i;

    // The first source now names the Bark (a column of its own): the values follow it.
    cRCBS_ModelGroup& from = *rows[0]->mpModelGroup;
    cRCBS_Model::iData& item = *from.mModels[0]->mData[0];
    // Name, key and index change together: a new name with the old key or an index learnt for the
    // old name would still lead to the Leaf. -1 stands for no index yet. touch() comes last and
    // marks the group as changed, so that working rows look at it again.
    item.mMaterial = "Bark";
    item.mMaterialKey = ~uint64_t{0};
    item.mMaterialIndex = -1;
    from.touch();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(frame(), (std::vector<float>{half, -1.0f})) << "frame " << i;

    // The second source's value turns into a colour: nothing to blend toward, the first
    // source's value is copied.
    cRCBS_ModelGroup& to = *rows[1]->mpModelGroup;
    // The second source now has another type of value in the same place. A float and a colour
    // cannot be mixed, so the result is the first source's plain 0.2, and it still goes to the
    // Bark, the material named by that first source. The Leaf named here is not touched.
    auto color = std::make_unique<cRCBS_Model::cDataColor>();
    color->mCode = cRCBS_Model::CODE_MATERIAL_COLOR;
    color->mMaterial = "Leaf";
    color->mMaterialKey = ~uint64_t{0} - 1;
    to.mModels[0]->mData[0] = std::move(color);
    to.touch();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(frame(), (std::vector<float>{0.2f, -1.0f})) << "frame " << i;
}

// Each 8-bit channel on its own: a + (b - a) t in floats, truncated toward zero and kept in 8
// bits, also for factors outside 0 to 1.
TEST(BlendPackedColorTest, EachChannelTruncatedOnItsOwn) {
    auto reference = [](uint32_t a, uint32_t b, float t) {
        uint32_t out = 0;
        for (uint32_t shift = 0; shift < 32; shift += 8) {
            const float ca = static_cast<float>((a >> shift) & 0xFFu);
            const float cb = static_cast<float>((b >> shift) & 0xFFu);
            // The cast to a signed integer comes first because turning a negative float straight
            // into an unsigned type is undefined. From there the conversion wraps and the mask
            // keeps the low byte: a factor of 3 gives 765, which is 0x2FD and leaves 0xFD.
            out |= (static_cast<uint32_t>(static_cast<int32_t>(ca + (cb - ca) * t)) & 0xFFu) << shift;
        }
        return out;
    };
    // Factors beyond 0 and 1 push channels below 0 or above 255. Each must wrap by itself: a carry
    // or borrow into the next channel, easy to cause when several are computed at once, would
    // differ from the reference.
    const struct {
        uint32_t a, b;
        float t;
    } cases[] = {{0x00000000u, 0xFFFFFFFFu, 0.5f}, {0xFF80FF01u, 0x01FF0080u, 0.3f}, {0x12345678u, 0x9ABCDEF0u, 0.999f},
                 {0xFF00FF00u, 0x00FF00FFu, 1.0f},  {0xFFFFFFFFu, 0x00000000u, 1.5f},  {0x00000000u, 0xFFFFFFFFu, 3.0f},
                 {0x10203040u, 0x40302010u, -0.5f}, {0xA0B0C0D0u, 0xA0B0C0D0u, 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.a << " " << c.b << " " << c.t);
        EXPECT_EQ(blendPackedColor(c.a, c.b, c.t), reference(c.a, c.b, c.t));
    }
    EXPECT_EQ(blendPackedColor(0x00000000u, 0xFFFFFFFFu, 0.5f), 0x7F7F7F7Fu);
    EXPECT_EQ(blendPackedColor(0xFFFFFFFFu, 0x00000000u, 1.5f), 0x81818181u) << "-127 in 8 bits";
}

// The parts of a working row are fixed when it is cloned. copyFrom() and blend() fill the parts it
// has and skip those found in the source alone, so a row meant to be blended must be cloned from
// one that has the parts wanted later.
TEST_F(cResourceCsvBgSceneTest, WorkingRowsNeverGainParts) {
    const cResourceCsvBgScene& table =
        load({"Name", "Light_HemiSky_R", "Light_Dir_R", "Model~Rock~Stone~Fresnel"},
             {{{"Name", "Bare"}}, {{"Name", "Lit"}, {"Light_HemiSky_R", "1"}, {"Light_Dir_R", "5"}}});
    const iRCBSRow& bare = *table.getRowList()[0];
    ASSERT_EQ(bare.mpObjectSet, nullptr);
    // The Fresnel cell is empty in both rows, yet the column alone gives each row a model group.
    // The object set differs in that: it depends on the row's own cell.
    ASSERT_NE(bare.mpModelGroup, nullptr);
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(bare);
    work->copyFrom(*table.getRowList()[1]);
    work->blend(*table.getRowList()[1], 0.5f);
    EXPECT_EQ(work->mpObjectSet, nullptr);
    EXPECT_EQ(work->mpFilter, nullptr);
    ASSERT_NE(work->mpModelGroup, nullptr);

    // A model group without models is not cloned.
    iRCBSRow hollow;
    // The group exists but has no models, and the clone then gets null, not an empty group.
    hollow.mpModelGroup = std::make_unique<cRCBS_ModelGroup>();
    EXPECT_EQ(iRCBSRow::clone(hollow)->mpModelGroup, nullptr);
}

// --- applying ---

TEST_F(cResourceCsvBgSceneTest, ApplyWritesLightsFogAndTheShadow) {
    // The row fills at least one cell in each light, in fog B and in the height fog, each with its
    // own number, so a value written to the wrong light or channel shows up. The second row has a
    // name alone and so carries no object set.
    const cResourceCsvBgScene& table = load({"Name",
                                             "Light_HemiSky_R",
                                             "Light_HemiSky_A",
                                             "Light_HemiGround_G",
                                             "Light_HemiDir_Y",
                                             "Light_Dir_R",
                                             "Light_Dir_X",
                                             "Light_Dir_Y",
                                             "Light_Dir_Z",
                                             "Light_Rim_B",
                                             "Light_Rim_Z",
                                             "Light_Camera_A",
                                             "Light_Camera_Threshold_Min",
                                             "Light_Camera_Threshold_Max",
                                             "Fog_DistanceB_Near",
                                             "Fog_DistanceB_Far",
                                             "Fog_DistanceB_G",
                                             "Fog_Height_High",
                                             "Fog_Height_Low",
                                             "Fog_Height_B"},
                                            {{{"Name", "Lit"},
                                              {"Light_HemiSky_R", "0.5"},
                                              {"Light_HemiSky_A", "0.7"},
                                              {"Light_HemiGround_G", "0.25"},
                                              {"Light_HemiDir_Y", "-1"},
                                              {"Light_Dir_R", "0.9"},
                                              {"Light_Dir_X", "0"},
                                              {"Light_Dir_Y", "-0.6"},
                                              {"Light_Dir_Z", "0.8"},
                                              {"Light_Rim_B", "0.3"},
                                              {"Light_Rim_Z", "1"},
                                              {"Light_Camera_A", "0.4"},
                                              {"Light_Camera_Threshold_Min", "0.1"},
                                              {"Light_Camera_Threshold_Max", "0.2"},
                                              {"Fog_DistanceB_Near", "50"},
                                              {"Fog_DistanceB_Far", "60"},
                                              {"Fog_DistanceB_G", "0.6"},
                                              {"Fog_Height_High", "-5"},
                                              {"Fog_Height_Low", "-9"},
                                              {"Fog_Height_B", "0.2"}},
                                             {{"Name", "Dark"}}});
    const iRCBSRow& lit = *table.getRowList()[0];
    // A zero vector means that no sun direction is given, and the row's own Light_Dir cells are
    // used. The null stage leaves out models and objects; lights, fogs and the shadow are still
    // written.
    lit.apply({0.0f, 0.0f, 0.0f}, nullptr);
    const Vx::cLightGroup& group = lightGroup();
    EXPECT_FLOAT_EQ(group.mHemisphere.mColorSky.r, 0.5f);
    EXPECT_FLOAT_EQ(group.mHemisphere.mColorSky.a, 0.7f);
    EXPECT_FLOAT_EQ(group.mHemisphere.mColor.g, 0.25f);
    EXPECT_FLOAT_EQ(group.mHemisphere.mDirection.y, -1.0f);
    EXPECT_FLOAT_EQ(sunLight().mColor.r, 0.9f);
    EXPECT_FLOAT_EQ(sunLight().mDirection.y, -0.6f);
    EXPECT_FLOAT_EQ(group.mRim.mColor.b, 0.3f);
    EXPECT_FLOAT_EQ(group.mRim.mDirection.z, 1.0f);
    EXPECT_FLOAT_EQ(group.mCameraLight.mColor.a, 0.4f);
    EXPECT_FLOAT_EQ(group.mCameraLight.mThreshold.mMax, 0.2f);
    EXPECT_FLOAT_EQ(fogGroup().mDistance[0].mNear, 10000000.0f) << "fog A has no cells: switched off";
    EXPECT_FLOAT_EQ(fogGroup().mDistance[1].mFar, 60.0f);
    EXPECT_FLOAT_EQ(fogGroup().mDistance[1].mColor.g, 0.6f);
    EXPECT_FLOAT_EQ(fogGroup().mHeight.mLow, -9.0f);
    EXPECT_FLOAT_EQ(fogGroup().mHeight.mColor.b, 0.2f);
    // The shadow gets the direction of the sun light, and its changed flag is raised along with
    // it.
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.z, 0.8f);
    EXPECT_TRUE(mShadow->mbLightChanged);

    // A sun vector turns the light and the shadow its opposite way.
    lit.apply({0.0f, 0.6f, -0.8f}, nullptr);
    EXPECT_FLOAT_EQ(sunLight().mDirection.y, -0.6f);
    EXPECT_FLOAT_EQ(sunLight().mDirection.z, 0.8f);
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.z, 0.8f);

    // A row without an object set still turns the shadow, and writes no light.
    mShadow->mbLightChanged = false;
    // The colour is cleared here so that a light write by the row without an object set could not
    // go unseen.
    sunLight().mColor.r = 0.0f;
    table.getRowList()[1]->apply({0.0f, 0.0f, 0.0f}, nullptr);
    // With neither an object set nor a sun vector the shadow falls back to a fixed slanting
    // direction, each part about 1 / sqrt(3) = 0.5774 in size. A given sun vector still wins,
    // again negated: (1, 0, 0) becomes x = -1.
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.x, 0.5774f);
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.y, -0.5774f);
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.z, -0.5774f);
    EXPECT_TRUE(mShadow->mbLightChanged);
    EXPECT_FLOAT_EQ(sunLight().mColor.r, 0.0f);
    table.getRowList()[1]->apply({1.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_FLOAT_EQ(mShadow->mLightDirection.x, -1.0f);

    // Missing groups and lights are skipped.
    lightGroup().mDirectionalLights.clear();
    // The groups are emptied in steps: first the directional lights and all fog groups while the
    // light group remains, then the light groups as well. No expectation follows, as each call
    // passes by returning.
    mFogs->clearGroups();
    lit.apply({0.0f, 0.0f, 0.0f}, nullptr);
    mLights->mGroups.clear();
    lit.apply({0.0f, 0.0f, 0.0f}, nullptr);
}

// Two rows are applied one after the other to the same filters, so the second also shows which
// fields a row leaves as they were. The graphics object is needed for the screen size, from which
// the GodRay centre is computed.
TEST_F(cResourceCsvBgSceneTest, ApplyFilters) {
    Vx::sGraphics graphics(64, 64);
    graphics.mScreen.mVirtualHeight = 500;
    const std::string top = "ColorCinesco_MeshTop_";
    const std::string bottom = "ColorCinesco_MeshBottom_";
    const cResourceCsvBgScene& table =
        load({"Name", "ColorCinesco_Space", "ColorCinesco_Rotate", "ColorCinesco_MeshType", top + "Scale",
              top + "Blend", top + "ColorOut", top + "ColorIn", top + "HueOffsetMax", bottom + "ColorOut",
              bottom + "ColorIn", "GodRay_Color", "GodRay_Center", "GodRay_Power", "GodRay_ToneExposure"},
             {{{"Name", "Ring"},
               {"ColorCinesco_Space", "0.4"},
               {"ColorCinesco_Rotate", "90"},
               {"ColorCinesco_MeshType", "Ring"},
               {top + "Scale", "1.5"},
               {top + "Blend", "Add"},
               {top + "ColorOut", "255 0 0 255"},
               {top + "ColorIn", "0 255 0 0"},
               {top + "HueOffsetMax", "30"},
               {bottom + "ColorOut", "1 1 1 1"},
               {bottom + "ColorIn", "2 2 2 2"},
               {"GodRay_Color", "0.5 0.5 0.5 1"},
               {"GodRay_Center", "0.5 0.25"},
               {"GodRay_Power", "0.75"}},
              {{"Name", "Plain"}, {"GodRay_Color", "1 1 1 1"}, {"GodRay_ToneExposure", "1.5"}}});
    // Start values that neither row would produce, so the centre checked later must have been
    // written by the first apply.
    mGodRay->mCenter[0] = 7.0f;
    mGodRay->mCenter[1] = 9.0f;
    table.getRowList()[0]->apply({0.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_TRUE(mCinesco->isEnabled());
    ASSERT_EQ(mCinesco->getMeshType(), Vx::cColorCinesco::MESH_RING)
        << "the filter makes meshes of the new kind";
    EXPECT_FLOAT_EQ(mCinesco->mSpace, 0.4f);
    EXPECT_FLOAT_EQ(mCinesco->mRotate, 90.0f * 0.017453292f);
    const auto* ring = dynamic_cast<const Vx::cColorCinesco::cMeshRing*>(mCinesco->getMesh(0));
    ASSERT_NE(ring, nullptr);
    EXPECT_FLOAT_EQ(ring->mScale, 1.5f);
    EXPECT_EQ(ring->mBlendMode, 3);
    // The row's outer colour goes to the ring's edge and its inner colour to the inside, in the
    // packed form of the cell test: "255 0 0 255" is 0xFFFF0000 and "0 255 0 0" is 0x0000FF00,
    // green with alpha 0.
    EXPECT_EQ(ring->mEdgeColor, 0xFFFF0000u);
    EXPECT_EQ(ring->mInnerColor, 0x0000FF00u);
    EXPECT_FLOAT_EQ(ring->mHueRange.mMax, 30.0f);
    EXPECT_EQ(static_cast<const Vx::cColorCinesco::cMeshRing*>(mCinesco->getMesh(1))->mInnerColor,
              0x02020202u);

    EXPECT_TRUE(mGodRay->isEnabled());
    EXPECT_FLOAT_EQ(mGodRay->mCenter[0], 888.0f * 0.5f) << "width is 500 x 1.7777778 truncated";
    // The cells give the centre as a share of the screen, and the filter takes it in virtual
    // pixels: 500 x 0.25 = 125 down. Across, 500 x 1.7777778 is 888.9, cut to 888, so half of it
    // is 444.
    EXPECT_FLOAT_EQ(mGodRay->mCenter[1], 125.0f);
    EXPECT_FLOAT_EQ(mGodRay->mPower, 0.75f);
    EXPECT_FLOAT_EQ(mGodRay->mColor[0], 0.5f);
    EXPECT_TRUE(std::isnan(mGodRay->mToneExposure)) << "unset exposure is written as unset";

    table.getRowList()[1]->apply({0.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_FLOAT_EQ(mGodRay->mCenter[0], 444.0f) << "a row without a centre leaves the filter's";
    EXPECT_FLOAT_EQ(mGodRay->mToneExposure, 1.5f);

    // A filter the renderer does not have: the apply does nothing.
    mRenderer->removeFilter(mGodRay.get());
    // Switched off as well, because an apply that reached the filter would switch it on, and that
    // is what the check looks for.
    mGodRay->setEnabled(false);
    table.getRowList()[1]->apply({0.0f, 0.0f, 0.0f}, nullptr);
    EXPECT_FALSE(mGodRay->isEnabled());
    mGodRay->regist();
}

TEST_F(cResourceCsvBgSceneTest, ApplyModelAndObjectValues) {
    // The order fixes the indices used below: Tree_A is 0, Rock 1 and BigTree 2. Tree* has to
    // match both trees, so the wildcard finds the word anywhere in a model's name, not just at its
    // start.
    std::unique_ptr<tBg> stage = stageWithModels(
        {"Param/Bg/Field/Tree_A.zkmdl", "Param/Bg/Field/Rock.zkmdl", "Param/Bg/Field/BigTree.zkmdl"});
    auto gate = std::make_unique<iBgObject>("Gate");
    gate->mpMaterial = std::make_unique<cBoMaterialConstant>();
    iBgObject* gateObject = stage->addObject(std::move(gate));
    stage->registerObject(0, gateObject);
    // Gate_B shares its beginning with Gate. The column has no '*', so this object must keep its
    // blue of 1.
    stage->addObject(std::make_unique<iBgObject>("Gate_B"))->mpMaterial = std::make_unique<cBoMaterialConstant>();
    const cResourceCsvBgScene& table =
        load({"Name", "Model~Tree*~Leaf~MaterialColor_R", "Model~Tree*~Leaf~MaterialColor_G",
              "Model~Rock~Leaf~ExData", "Model~Rock~Leaf~SmoothRange", "Model~Rock~Bark~MaskThreshold",
              "Model~Rock~Leaf~Roughness", "Model~Rock~Leaf~Fresnel", "Model~Rock~Leaf~SpecularColor_G",
              "Model~Rock~Moss~Fresnel", "Bgobj~Gate~MaterialColor_B", "Bgobj~Gate~Roughness"},
             {{{"Name", "A"},
               {"Model~Tree*~Leaf~MaterialColor_R", "0.9"},
               {"Model~Tree*~Leaf~MaterialColor_G", "0.8"},
               {"Model~Rock~Leaf~ExData", "5"},
               {"Model~Rock~Leaf~SmoothRange", "6"},
               {"Model~Rock~Bark~MaskThreshold", "7"},
               {"Model~Rock~Leaf~Roughness", "0.3"},
               {"Model~Rock~Leaf~Fresnel", "0.4"},
               {"Model~Rock~Leaf~SpecularColor_G", "0.6"},
               {"Bgobj~Gate~MaterialColor_B", "0.25"}}});
    table.getRowList()[0]->apply({0.0f, 0.0f, 0.0f}, stage.get());

    for (size_t tree : {0u, 2u}) {
        const float* color = leafOf(*stage, tree).mColor;
        EXPECT_FLOAT_EQ(color[0], 0.9f) << tree;
        EXPECT_FLOAT_EQ(color[1], 0.8f) << tree;
        // Blue and alpha have no column, so their channels are NaN in the row, and an apply skips
        // NaN channels instead of writing them.
        EXPECT_FLOAT_EQ(color[2], 0.3f) << "blue kept " << tree;
        EXPECT_FLOAT_EQ(color[3], 0.4f) << "alpha kept " << tree;
    }
    const Vx::cModel& rock = *stage->getModels()[1]->getModel();
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mColor[0], 0.1f) << "Rock is no Tree";
    // The extra data of a material is addressed by sub-index: ExData and MaskThreshold go to entry
    // 0, SmoothRange to entry 1. They go to different materials here, Leaf and Bark, so they do
    // not overwrite each other.
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mParam.mVectors[0][0], 5.0f) << "ExData is extra data 0";
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mParam.mVectors[0][1], 6.0f);
    EXPECT_FLOAT_EQ(rock.mMaterials[0].mParam.mVectors[0][0], 7.0f) << "MaskThreshold is extra data 0 too";
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mParam.mParams[8], 0.3f);
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mParam.mParams[9], 0.4f);
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mParam.mParams[5], 0.6f);
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mParam.mParams[4], 1.0f) << "specular red kept";
    // Rock has no Moss. That value is reported and dropped, while the other values of the same row
    // are still written, as the checks above show.
    EXPECT_TRUE(contains(log(), "cRCBS_Model::iData::apply : Material not found (Rock:Moss)"));

    EXPECT_FLOAT_EQ(gateObject->mpMaterial->mColor.b, 0.25f);
    EXPECT_FLOAT_EQ(gateObject->mpMaterial->mColor.r, 1.0f);
    EXPECT_FLOAT_EQ(stage->getObjects()[1]->mpMaterial->mColor.b, 1.0f) << "no wildcard: the exact name only";

    // A colour of another code writes nothing and says so.
    restartLogger();
    cRCBS_Model::cDataColor odd;
    odd.mCode = cRCBS_Model::CODE_ROUGHNESS;
    odd.mMaterial = "Leaf";
    odd.mColor[0] = 0.0f;
    // Built by hand, since a colour value with a float's code does not come out of parseCode()'s
    // table. Both apply functions have to refuse it and leave the red channels as they are, 0.1 in
    // the model and 1 in the object.
    odd.applyToModel(*stage->getModels()[1]->getModel(), "Rock");
    odd.applyToObject(*gateObject);
    EXPECT_FLOAT_EQ(rock.mMaterials[1].mColor[0], 0.1f);
    EXPECT_FLOAT_EQ(gateObject->mpMaterial->mColor.r, 1.0f);
    EXPECT_TRUE(contains(log(), "cRCBS_Model::cDataColor::getData (Model): Code error (0)"));
    EXPECT_TRUE(contains(log(), "cRCBS_Model::cDataColor::getData (BgObject): Code error (0)"));
}

// The models and materials a working row's values went to are kept between applies and found
// again when the stage's model list or a model's material list changes.
TEST_F(cResourceCsvBgSceneTest, ModelValuesFollowTheStagesModels) {
    std::unique_ptr<tBg> stage = stageWithModels({"Param/Bg/Field/Rock.zkmdl"});
    const cResourceCsvBgScene& table =
        load({"Name", "Model~Tree*~Leaf~MaterialColor_R", "Model~Rock~Leaf~Roughness"},
             {{{"Name", "A"}, {"Model~Tree*~Leaf~MaterialColor_R", "0.9"}, {"Model~Rock~Leaf~Roughness", "0.3"}},
              {{"Name", "B"}, {"Model~Tree*~Leaf~MaterialColor_R", "0.5"}, {"Model~Rock~Leaf~Roughness", "0.7"}}});
    const auto& rows = table.getRowList();
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*rows[0]);
    // One frame as the game would do it: blend into the kept row, then apply that row. The
    // expected numbers follow from t: roughness 0.3 to 0.7 gives 0.4 at 0.25, and red 0.9 to 0.5
    // gives 0.8 there, 0.6 at 0.75 and 0.7 at 0.5.
    auto applyBlend = [&](float t) {
        work->copyBlend(*rows[0], *rows[1], t);
        work->apply({0.0f, 0.0f, 0.0f}, stage.get());
    };
    applyBlend(0.5f);
    EXPECT_FLOAT_EQ(leafOf(*stage, 0).mParam.mParams[8], 0.5f);

    // No Tree existed during the first apply, so the row had found nothing for its wildcard. That
    // empty result must not be kept once the model list has grown.
    addModel(*stage, "Param/Bg/Field/Tree_A.zkmdl");
    applyBlend(0.25f);
    EXPECT_FLOAT_EQ(leafOf(*stage, 0).mParam.mParams[8], 0.4f);
    EXPECT_FLOAT_EQ(leafOf(*stage, 1).mColor[0], 0.8f) << "a model added later is found";
    addModel(*stage, "Param/Bg/Field/BigTree.zkmdl");
    applyBlend(0.75f);
    EXPECT_FLOAT_EQ(leafOf(*stage, 1).mColor[0], 0.6f);
    EXPECT_FLOAT_EQ(leafOf(*stage, 2).mColor[0], 0.6f) << "and every wildcard match";

    // Rock loses its Leaf: the material is looked for again, and missed.
    restartLogger();
    // The model list stays the same here; just the material list of one model gets shorter. An
    // index kept for the Leaf would now point past the end, so it has to be checked against the
    // list at each use. The miss is logged, and the tree is still written.
    stage->getModels()[0]->getModel()->mMaterials.pop_back();
    applyBlend(0.5f);
    EXPECT_TRUE(contains(log(), "cRCBS_Model::iData::apply : Material not found (Rock:Leaf)"));
    EXPECT_FLOAT_EQ(leafOf(*stage, 1).mColor[0], 0.7f);
}

// A row applied frame after frame replays the writes it found, for as long as the stage's
// model list keeps its version: a model that joins the list is written from the next apply on,
// and models that left it with the stage's contents are written no more, though still alive.
TEST_F(cResourceCsvBgSceneTest, ReplayedModelValuesFollowTheModelList) {
    std::unique_ptr<tBg> stage = stageWithModels({"Param/Bg/Field/Rock.zkmdl"});
    const cResourceCsvBgScene& table =
        load({"Name", "Model~Tree*~Leaf~Roughness", "Model~Rock~Leaf~Fresnel"},
             {{{"Name", "A"}, {"Model~Tree*~Leaf~Roughness", "0.3"}, {"Model~Rock~Leaf~Fresnel", "0.6"}}});
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*table.getRowList()[0]);
    // Shared pointers keep the models alive after the stage has let go of them. A replay that
    // still wrote to them would therefore leave a visible value in live memory, and the test can
    // tell it from a proper stop.
    std::vector<std::shared_ptr<cBgModel>> held;
    // Models are held from when they join, with their Leaf roughness and Fresnel at -1.
    auto hold = [&held](const std::shared_ptr<cBgModel>& model) {
        float* params = model->getModel()->mMaterials[1].mParam.mParams;
        params[8] = params[9] = -1.0f;
        held.push_back(model);
    };
    hold(stage->getModels().back());
    // One apply; then each held model's Leaf roughness and Fresnel, both set back to -1.
    auto frame = [&] {
        // The row is applied again without a new pick or blend, so nothing but the stage can tell
        // it that its remembered writes are out of date.
        work->apply({0.0f, 0.0f, 0.0f}, stage.get());
        std::vector<std::pair<float, float>> wrote;
        for (const std::shared_ptr<cBgModel>& model : held) {
            float* params = model->getModel()->mMaterials[1].mParam.mParams;
            wrote.emplace_back(params[8], params[9]);
            params[8] = params[9] = -1.0f;
        }
        return wrote;
    };
    using Wrote = std::vector<std::pair<float, float>>;
    EXPECT_EQ(frame(), (Wrote{{-1.0f, 0.6f}}));
    EXPECT_EQ(frame(), (Wrote{{-1.0f, 0.6f}})) << "replayed";

    // The version is what a row compares to decide whether its remembered writes still hold. It
    // must change when the list does, and stay when a null model is added, since nothing joined.
    uint64_t version = stage->getModelListVersion();
    stage->addModel(nullptr);
    EXPECT_EQ(stage->getModelListVersion(), version) << "no model, no change";
    addModel(*stage, "Param/Bg/Field/Tree_A.zkmdl");
    EXPECT_NE(stage->getModelListVersion(), version);
    hold(stage->getModels().back());
    EXPECT_EQ(frame(), (Wrote{{-1.0f, 0.6f}, {0.3f, -1.0f}})) << "a model that joined is found";
    EXPECT_EQ(frame(), (Wrote{{-1.0f, 0.6f}, {0.3f, -1.0f}})) << "and replayed";

    version = stage->getModelListVersion();
    // Ending the stage empties its model list while the stage object itself lives on. The list is
    // now empty, so no model may be written even though the row still remembers two of them.
    stage->kill();
    EXPECT_NE(stage->getModelListVersion(), version);
    EXPECT_TRUE(stage->getModels().empty());
    EXPECT_EQ(frame(), (Wrote{{-1.0f, -1.0f}, {-1.0f, -1.0f}})) << "models that left are not written";
    addModel(*stage, "Param/Bg/Field/BigTree.zkmdl");
    hold(stage->getModels().back());
    EXPECT_EQ(frame(), (Wrote{{-1.0f, -1.0f}, {-1.0f, -1.0f}, {0.3f, -1.0f}}));
    EXPECT_EQ(frame(), (Wrote{{-1.0f, -1.0f}, {-1.0f, -1.0f}, {0.3f, -1.0f}}));

    // Another stage never starts at a version this one had.
    std::unique_ptr<tBg> other = loaded(makeStage());
    // If two stages could share a version, a row applied to one and then to the other would replay
    // writes meant for the first stage's models.
    EXPECT_NE(other->getModelListVersion(), stage->getModelListVersion());
    EXPECT_NE(other->getModelListVersion(), version);
}

// A working row kept by its pick and applied frame after frame writes where a fresh copy of the
// row would, while the row it copies learns a material index elsewhere and the stage's material
// lists change. The index a row holds is a hint that shows only with two materials of one name:
// a hint pointing at the second is taken over the first.
TEST_F(cResourceCsvBgSceneTest, KeptModelValuesWriteAsAFreshCopyWould) {
    // The roughness of each material, each set back to -1 for the next frame.
    auto takeRoughness = [](tBg& stage) {
        std::vector<float> values;
        for (Vx::cModel::MATERIAL_SB_T& material : stage.getModels()[0]->getModel()->mMaterials) {
            values.push_back(material.mParam.mParams[8]);
            material.mParam.mParams[8] = -1.0f;
        }
        return values;
    };
    const cResourceCsvBgScene& table =
        load({"Name", "Model~Rock~Leaf~Roughness"}, {{{"Name", "-"}, {"Model~Rock~Leaf~Roughness", "0.3"}}},
             "Param/Bg/Kept/Rock.csvbs");
    const auto& rows = table.getRowList();
    // Two stages alike, one for the fresh row and one for the kept row, so that neither sees what
    // the other wrote. The double Leaf at 1 and 2 makes the hint visible, and in the third stage
    // below the sole Leaf is at 2, which is how a row comes to learn that index.
    std::unique_ptr<tBg> freshStage = rockStage("Param/Bg/Kept/Fresh/Rock.zkmdl", {"Bark", "Leaf", "Leaf"});
    std::unique_ptr<tBg> keptStage = rockStage("Param/Bg/Kept/Kept/Rock.zkmdl", {"Bark", "Leaf", "Leaf"});
    std::unique_ptr<tBg> elsewhere = rockStage("Param/Bg/Kept/Other/Rock.zkmdl", {"Bark", "Bark", "Leaf"});
    std::unique_ptr<iRCBSRow> kept = iRCBSRow::clone(*rows[0]);
    cResourceCsvBgScene::PICK_CACHE_T cache;
    auto frame = [&](const char* what, size_t written) {
        SCOPED_TRACE(what);
        // The fresh row is cloned from the table row in each frame and so starts with the index
        // that row holds at the moment. The kept row is picked with the cache and must end up with
        // the same index, although it learnt one of its own in the last apply.
        std::unique_ptr<iRCBSRow> fresh = iRCBSRow::clone(*rows[0]);
        cResourceCsvBgScene::pickTimeRow(rows, *fresh, 0, 0, 100.0f);
        fresh->apply({0.0f, 0.0f, 0.0f}, freshStage.get());
        cResourceCsvBgScene::pickTimeRow(rows, *kept, 0, 0, 100.0f, &cache);
        kept->apply({0.0f, 0.0f, 0.0f}, keptStage.get());
        const std::vector<float> wrote = takeRoughness(*freshStage);
        EXPECT_EQ(takeRoughness(*keptStage), wrote);
        // Exactly one material may be written, and it must be the given one; comparing the two
        // stages alone would also pass if both wrote to the wrong Leaf.
        for (size_t m = 0; m < wrote.size(); ++m)
            EXPECT_EQ(wrote[m] == 0.3f, m == written) << "material " << m;
    };
    for (const char* what : {"first", "kept", "kept again"}) frame(what, 1);

    // The table's row learns index 2 on another stage: copies take it, and so must the kept row.
    rows[0]->apply({0.0f, 0.0f, 0.0f}, elsewhere.get());
    // Index 2 is a Leaf on these stages as well, so the hint is accepted and the first Leaf at 1
    // is passed over.
    for (const char* what : {"after the row learnt 2", "kept after that"}) frame(what, 2);

    // The second Leaf goes: the hint points past the list, and the first Leaf is found.
    freshStage->getModels()[0]->getModel()->mMaterials.pop_back();
    // Both stages lose the material, so that they stay alike. Hint 2 is now outside a list of two,
    // and the search by name finds index 1 again.
    keptStage->getModels()[0]->getModel()->mMaterials.pop_back();
    for (const char* what : {"second leaf gone", "kept once more"}) frame(what, 1);
}

// A pick whose caller applies the row next may leave the index restore of a kept copy to that
// apply. Whatever reads the row before it sees the restored indices, and an apply to another
// stage starts from them too; the same stage gets the writes of a fresh copy.
TEST_F(cResourceCsvBgSceneTest, IndexRestoresLeftToTheApplyAreSettledFirst) {
    // The material whose roughness the apply wrote; every roughness is set back to -1.
    auto written = [](tBg& stage) {
        // -1 means that no material was written. If several were, the last one is returned, so the
        // callers' exact numbers also catch an additional write behind the right one.
        int found = -1;
        auto& materials = stage.getModels()[0]->getModel()->mMaterials;
        for (size_t m = 0; m < materials.size(); ++m) {
            if (materials[m].mParam.mParams[8] == 0.3f) found = static_cast<int>(m);
            materials[m].mParam.mParams[8] = -1.0f;
        }
        return found;
    };
    auto indexOf = [](const iRCBSRow& row) { return row.mpModelGroup->mModels[0]->mData[0]->mMaterialIndex; };
    const cResourceCsvBgScene& table =
        load({"Name", "Model~Rock~Leaf~Roughness"}, {{{"Name", "-"}, {"Model~Rock~Leaf~Roughness", "0.3"}}},
             "Param/Bg/Settle/Rock.csvbs");
    const auto& rows = table.getRowList();
    // The same names in another order: the first Leaf is at 1 on this stage and at 0 on the other.
    // Index 1 is a Leaf on both, so an index carried over from the first would be accepted on the
    // second without any search and would write to the wrong one of its two.
    std::unique_ptr<tBg> first = rockStage("Param/Bg/Settle/A/Rock.zkmdl", {"Bark", "Leaf", "Leaf"});
    std::unique_ptr<tBg> second = rockStage("Param/Bg/Settle/B/Rock.zkmdl", {"Leaf", "Leaf", "Bark"});
    std::unique_ptr<iRCBSRow> work = iRCBSRow::clone(*rows[0]);
    cResourceCsvBgScene::PICK_CACHE_T cache;
    // The caller promises here to apply the row right after each pick. The pick may then leave the
    // indices as the last apply left them, because on the same stage the search would find the
    // same ones again.
    cache.mbApplyFollows = true;
    auto pick = [&] { cResourceCsvBgScene::pickTimeRow(rows, *work, 0, 0, 100.0f, &cache); };

    for (int frame = 0; frame < 3; ++frame) {
        pick();
        work->apply({0.0f, 0.0f, 0.0f}, first.get());
        EXPECT_EQ(written(*first), 1) << "frame " << frame;
        // The index stays in the row after the apply, and the next pick is the one that has to
        // undo it or leave that to the next apply.
        EXPECT_EQ(indexOf(*work), 1) << "the first Leaf, learnt";
    }

    pick();
    // No apply has run since the pick, so the restore may still be waiting. Cloning reads the row
    // and must carry it out first; the kept row then shows -1 as well, not just its copy.
    std::unique_ptr<iRCBSRow> copy = iRCBSRow::clone(*work);
    EXPECT_EQ(indexOf(*copy), -1) << "a copy made before the apply has the restored index";
    EXPECT_EQ(indexOf(*work), -1);
    work->apply({0.0f, 0.0f, 0.0f}, first.get());
    EXPECT_EQ(written(*first), 1);

    // The other stage's first Leaf is material 0; a kept hint of 1 would be taken over it.
    pick();
    work->apply({0.0f, 0.0f, 0.0f}, second.get());
    // Material 0 proves that the search started from -1. With the index 1 learnt on the first
    // stage the write would have gone to material 1, which is a Leaf too.
    EXPECT_EQ(written(*second), 0) << "as a fresh copy writes";
    EXPECT_EQ(written(*first), -1);
    // Once more on the second stage, which is now the one the row was last applied to; its own
    // learnt index 0 has to hold.
    pick();
    work->apply({0.0f, 0.0f, 0.0f}, second.get());
    EXPECT_EQ(written(*second), 0);
}

}  // namespace
}  // namespace yoha::test
