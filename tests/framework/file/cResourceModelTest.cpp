/*
 * Checks what a loaded model brings with it: texture files, a companion JSON file, tagged texture
 * sets and a shader for its materials. Each fixture test writes model bytes built in memory into
 * the data folder, loads them, and then inspects the resource, the registry of loaded files and
 * the log. The cases cover loose files, members of an archive, files shared between models and a
 * truncated model.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device/Model.h"
#include "device/ModelShader.h"
#include "file/cFileReadCb.h"
#include "file/cResourceModel.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/iModelShader.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "support/ArchiveWriter.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"

namespace {

using namespace yoha::tools;
using Vx::cResourceModel;
using yoha::test::contains;

class ResourceModel : public yoha::test::FileFixture {
protected:
    // A model with one quad whose material uses the texture table in order and the given
    // extend names.
    static std::string modelBytes(const std::vector<std::string>& textures,
                                  const std::vector<std::string>& extend = {}, const std::string& tag = "") {
        const uint8_t white[4] = {255, 255, 255, 255};
        MDL_DESC_T d = yoha::test::meshModel({yoha::test::rectangle("Quad", -1, 1, 1, -1, white, true)});
        d.textures = textures;
        // Entry i of the texture table becomes texture i of the only material, so the order of the
        // names is the order in which a test expects the paths.
        for (uint32_t i = 0; i < textures.size(); ++i) d.materials[0].textures.push_back(i);
        for (size_t k = 0; k < extend.size(); ++k) d.materials[0].extend[k] = extend[k];
        d.tag = tag;
        const std::vector<uint8_t> bytes = writeModel(d);
        return std::string(bytes.begin(), bytes.end());
    }
    // Null means either that the read failed or that the entry has no resource. The handle is
    // passed out before that is decided, so a caller can tell the two apart with findByHandle.
    const cResourceModel* loadModel(const std::string& path, int32_t* handle = nullptr) {
        const int32_t h = mFile->read(path, sync());
        if (handle) *handle = h;
        // The synchronous read alone is not enough: textures and the set-up job of the model may
        // still be pending, and the tests look at their results.
        mFile->waitIdle();
        const Vx::cFileContents* entry = mFile->findByHandle(h);
        return entry ? entry->getResource<cResourceModel>() : nullptr;
    }
    static std::vector<std::string> paths(const cResourceModel& model) {
        std::vector<std::string> out;
        for (const auto& t : model.getTextures()) out.push_back(t.mPath);
        return out;
    }
};

TEST_F(ResourceModel, TexturesAreFoundBesideTheModelOrInTheParentsCommonFolder) {
    // Five table names and three non-empty extend names end as four requests. "Both" exists in
    // both folders and the one beside the model wins, "OnlyCommon" falls back to Model/A/Common,
    // and "Missing" is in neither. "Cased" is found as CASED.zktex but keeps the model's spelling.
    // The extend names add only "Extra", once.
    writeData("Model/A/B/M.zkmdl",
              modelBytes({"Both", "OnlyCommon", "Sys_Outline_Diffuse", "Missing", "Cased"},
                         {"Both.zktex", "Extra.zktex", "", "Extra.zktex"}));
    writeData("Model/A/B/CASED.zktex", "spelt otherwise on disk");
    writeData("Model/A/B/Both.zktex", "beside");
    writeData("Model/A/Common/Both.zktex", "common");
    writeData("Model/A/Common/OnlyCommon.zktex", "common");
    writeData("Model/A/B/Extra.zktex", "extra");
    mark();
    const cResourceModel* model = loadModel("Model/A/B/M.zkmdl");
    ASSERT_NE(model, nullptr);
    // The outline texture is the registry's own; a repeated name is requested once.
    EXPECT_EQ(paths(*model),
              (std::vector<std::string>{"Model/A/B/Both.zktex", "Model/A/Common/OnlyCommon.zktex",
                                        "Model/A/B/Cased.zktex", "Model/A/B/Extra.zktex"}));
    // The id is made from the whole path that was found, while the base hash below covers just the
    // four letters of "Both", without folder or extension.
    EXPECT_EQ(model->getTextures()[0].mId, Vx::sTexture::nameToId("Model/A/B/Both.zktex"));
    EXPECT_EQ(model->getTextures()[0].mBaseHash, Vx::detail::fnv1Bytes("Both", 4));
    const std::string log = logSinceMark();
    EXPECT_TRUE(
        contains(log, "cFileReadCbModel: Texture not found (Texture:Missing.zktex, Model:Model/A/B/M.zkmdl)"))
        << log;
    EXPECT_FALSE(contains(log, "Texture:Sys_Outline_Diffuse")) << log;
    // The set-up job misses it too: a second warning and a message line.
    EXPECT_TRUE(contains(log, "cResourceModel::setupModelDataCb: Texture not found. Missing.zktex")) << log;
    const std::vector<std::string>& messages = model->getMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Texture not found. Missing.zktex"),
              messages.end());
    // No M.json was written beside the model, so there is no companion to hold.
    EXPECT_EQ(model->getCompanionHandle(), -1);
    EXPECT_TRUE(mFile->isRegistered("Model/A/B/Both.zktex"));
    // The copy in the common folder is not even loaded when the one beside the model is found.
    EXPECT_FALSE(mFile->isRegistered("Model/A/Common/Both.zktex"));
}

TEST_F(ResourceModel, TaggedTextureSets) {
    mark();
    // Spaces separate the sets, an apostrophe ends the tag and commas separate the textures. This
    // text therefore holds two good sets, "Red" and "Plain", one entry without an apostrophe and
    // one without textures.
    const auto sets =
        cResourceModel::parseTagged("Red'Body#Red#_D,Hair#Red#_D NoApostrophe Empty' Plain'Cloth_D");
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "cResourceModel: TaggedTexture Tag error NoApostrophe")) << log;
    EXPECT_TRUE(contains(log, "cResourceModel: TaggedTexture Texture none Empty'")) << log;
    ASSERT_EQ(sets.count("Red"), 1u);
    const auto& red = sets.at("Red");
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0].mName, "Body#Red#_D");
    EXPECT_EQ(red[0].mId, Vx::sTexture::nameToId("Body#Red#_D"));
    // The base name drops the marker with both its hash signs: "Body#Red#_D" becomes "Body_D", the
    // texture that the tagged one stands in for.
    EXPECT_EQ(red[0].mBaseId, Vx::sTexture::nameToId("Body_D"));
    EXPECT_EQ(red[1].mBaseId, Vx::sTexture::nameToId("Hair_D"));
    // A name without a marker is its own base.
    ASSERT_EQ(sets.count("Plain"), 1u);
    EXPECT_EQ(sets.at("Plain")[0].mBaseId, Vx::sTexture::nameToId("Cloth_D"));
    // A malformed entry leaves no set at all, not an empty one.
    EXPECT_EQ(sets.count("NoApostrophe") + sets.count("Empty"), 0u);

    // The same parsing has to happen for the tag string stored in a model file, with the result
    // reachable through the resource.
    writeData("Model/T.zkmdl", modelBytes({}, {}, "Red'Body#Red#_D"));
    const cResourceModel* model = loadModel("Model/T.zkmdl");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->findTaggedTextures("Red"), nullptr);
    EXPECT_EQ(model->findTaggedTextures("Blue"), nullptr);
}

TEST_F(ResourceModel, SetUpGivesMaterialsTheFirstListedShaderOrKeepsTheDefault) {
    writeData("Model/S.zkmdl", modelBytes({}));
    {
        // No shader registered: the default stays, so instances can still wrap textures.
        Vx::sShader shaders;
        // This registry is empty and ends with the block, before the filled one below is created.
        const cResourceModel* model = loadModel("Model/S.zkmdl");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getModelData()->getShader(0), Zarnik::getDefaultModelShader());
    }
    // The registry has to be filled before the model is read, because the shader is chosen while
    // the model is set up.
    Vx::sShader shaders;
    auto* first = new Vx::iModelShader;
    shaders.add("First", first);
    shaders.add("Second", new Vx::iModelShader);
    // A new path is needed here. Reading Model/S.zkmdl again would only count another reference to
    // the entry that was already set up with the default shader.
    writeData("Model/S2.zkmdl", modelBytes({}));
    const cResourceModel* model = loadModel("Model/S2.zkmdl");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getModelData()->getShader(0), first);
    // find gives the position in order of adding, so "Second" is 1, and all bits set when the name
    // is unknown.
    EXPECT_EQ(shaders.find("Second"), 1u);
    EXPECT_EQ(shaders.find("Third"), 0xFFFFFFFFu);
}

TEST_F(ResourceModel, CompanionAndTexturesAreReleasedWithTheModelUnlessShared) {
    writeData("Model/One.zkmdl", modelBytes({"Shared", "Own"}));
    // The companion is matched by name: One.json belongs to One.zkmdl because only the extension
    // differs.
    writeData("Model/One.json", R"({"Options":[]})");
    writeData("Model/Two.zkmdl", modelBytes({"Shared"}));
    writeData("Model/Shared.zktex", "s");
    writeData("Model/Own.zktex", "o");
    int32_t one = -1, two = -1;
    const cResourceModel* first = loadModel("Model/One.zkmdl", &one);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getCompanionHandle(), -1);
    ASSERT_NE(loadModel("Model/Two.zkmdl", &two), nullptr);

    // Releasing the model also gives back one reference to each file it requested. One.json and
    // Own.zktex had just that one and go, while Shared.zktex drops from two to one and stays until
    // the second model is released.
    EXPECT_TRUE(mFile->release(one));
    EXPECT_FALSE(mFile->isRegistered("Model/One.json"));
    EXPECT_FALSE(mFile->isRegistered("Model/Own.zktex"));
    EXPECT_TRUE(mFile->isRegistered("Model/Shared.zktex"));
    EXPECT_TRUE(mFile->release(two));
    EXPECT_FALSE(mFile->isRegistered("Model/Shared.zktex"));
}

TEST_F(ResourceModel, FromAnArchiveTexturesAreFoundAmongTheRegisteredMembers) {
    const std::string model = modelBytes({"Packed", "Common", "Absent"});
    const std::string archive = yoha::test::writeArchive({{"Chr/Hero/Hero.zkmdl", model, 1},
                                                          {"Chr/Hero/Packed.zktex", "p", 0},
                                                          {"Chr/Common/Common.zktex", "c", 0}});
    writeData("Chr.arc", archive);
    // Loose files of the same names must not be what the archive's model finds.
    writeData("Chr/Hero/Absent.zktex", "loose");
    mark();
    const int32_t handle = mFile->read("Chr.arc", sync());
    ASSERT_NE(handle, -1);
    mFile->waitIdle();
    // The handle belongs to the archive, so the model inside it is looked up by its member path.
    const Vx::cFileContents* entry = mFile->find("Chr/Hero/Hero.zkmdl");
    ASSERT_NE(entry, nullptr);
    const auto* resource = entry->getResource<cResourceModel>();
    ASSERT_NE(resource, nullptr);
    // The search order is the same as for loose files: the model's folder Chr/Hero first, then
    // Common under its parent Chr.
    EXPECT_EQ(paths(*resource),
              (std::vector<std::string>{"Chr/Hero/Packed.zktex", "Chr/Common/Common.zktex"}));
    EXPECT_TRUE(
        contains(logSinceMark(), "Texture not found (Texture:Absent.zktex, Model:Chr/Hero/Hero.zkmdl)"))
        << logSinceMark();
    EXPECT_TRUE(mFile->release(handle));
}

TEST_F(ResourceModel, DamagedModelIsReadyWithoutAResource) {
    std::string bytes = modelBytes({"A"});
    // Half the bytes are enough to be read as a file but not to be parsed as a model.
    bytes.resize(bytes.size() / 2);
    writeData("Model/Cut.zkmdl", bytes);
    mark();
    int32_t handle = -1;
    // The read itself succeeds, so the null comes from the missing resource; the entry is checked
    // next through the handle.
    EXPECT_EQ(loadModel("Model/Cut.zkmdl", &handle), nullptr);
    ASSERT_NE(mFile->findByHandle(handle), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "cFileReadCbModel: Model ")) << logSinceMark();
    EXPECT_TRUE(contains(logSinceMark(), "(Model/Cut.zkmdl)")) << logSinceMark();
}

}  // namespace
