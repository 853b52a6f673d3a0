/*
 * Checks how a texture change swaps the textures of named materials on a live model and puts them
 * back. The fixture writes small texture files and a model with three materials, reads them
 * through the file system and creates the model from the loaded file. One test looks at what
 * creation collects, the other adds variants and steps through them. Both compare texture ids
 * derived from file paths, so the pixels do not matter.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/model/ModelInstanceSupport.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "model/cModel.h"
#include "model/cModelTextureChange.h"
#include "texture/TexturePack.h"

namespace {

using namespace yoha::tools;
using Vx::cModel;
using Vx::cModelTextureChange;
using yoha::test::contains;

// The order differs from Body's own list (diffuse, specular, FrsRgh), which lets the tests tell
// the order of the request from the order of the slots.
constexpr uint8_t kKinds[3] = {Vx::cTexture::KIND_DIFFUSE, Vx::cTexture::KIND_FRSRGH, Vx::cTexture::KIND_SPECULAR};

// Material "Body" holds Body_Diffuse, Body_Specular and Body_FrsRgh, "Face" holds
// Face_Diffuse and "Plain" nothing; Red_Diffuse, Red_Specular, Blue_Diffuse and Glow_Normal
// are loaded for the variants.
class ModelTextureChange : public yoha::test::ModelInstanceFixture {
protected:
    void SetUp() override {
        ModelInstanceFixture::SetUp();
        tools::TEXTURE_DESC_T desc;
        // One packed image serves for all the files, since the tests tell textures apart by path.
        const std::vector<uint8_t> image = tools::packTextureImage(desc, {std::vector<uint8_t>(4, 0x7F)});
        const std::string bytes(image.begin(), image.end());
        for (const char* name : {"Body_Diffuse", "Body_Specular", "Body_FrsRgh", "Face_Diffuse", "Red_Diffuse",
                                 "Red_Specular", "Blue_Diffuse", "Glow_Normal"}) {
            writeData(std::string("Model/") + name + ".zktex", bytes);
        }
        // The model's texture list leaves these four out, so the fixture reads them itself.
        for (const char* name : {"Red_Diffuse", "Red_Specular", "Blue_Diffuse", "Glow_Normal"}) {
            mFile->read(std::string("Model/") + name + ".zktex", sync());
        }
        MDL_DESC_T d = yoha::test::meshModel({});
        d.textures = {"Body_Diffuse", "Body_Specular", "Body_FrsRgh", "Face_Diffuse"};
        d.materials[0].name = "Body";
        // Indices into d.textures: slot 1 is the specular texture and slot 2 the FrsRgh one, which
        // the slot checks rely on.
        d.materials[0].textures = {0, 1, 2};
        MDL_MATERIAL_T face;
        face.name = "Face";
        face.textures = {3};
        d.materials.push_back(face);
        MDL_MATERIAL_T plain;
        plain.name = "Plain";
        d.materials.push_back(plain);
        const std::vector<uint8_t> model = writeModel(d);
        writeData("Model/Dress.zkmdl", std::string(model.begin(), model.end()));
        mFile->read("Model/Dress.zkmdl", sync());
        // The model is created from the file read above, so the reads have to be finished first.
        mFile->waitIdle();
        mModel = cModel::createFromFile("Model/Dress.zkmdl");
        ASSERT_NE(mModel, nullptr);
        // The tests index Body's slots directly; a fatal failure here keeps their bodies from
        // running.
        ASSERT_EQ(mModel->mMaterials[0].mTextures.size(), 3u);
    }
    void TearDown() override {
        // Left alone, the member would live on until after the base class has torn down its state.
        mModel.reset();
        ModelInstanceFixture::TearDown();
    }

    // Builds the same path that SetUp writes and reads, because the id is made from the whole path
    // and not from the bare name.
    static uint32_t id(const char* name) { return Vx::sTexture::nameToId(std::string("Model/") + name + ".zktex"); }
    // The texture names of a material's list, by id.
    std::vector<uint32_t> ids(uint32_t material) const {
        std::vector<uint32_t> out;
        // An empty slot becomes 0 instead of being skipped, so positions in the result match the
        // slots.
        for (const Vx::cTexture* t : mModel->mMaterials[material].mTextures) out.push_back(t ? t->getId() : 0);
        return out;
    }

    Vx::sTexture mRegistry;
    std::shared_ptr<cModel> mModel;
};

TEST_F(ModelTextureChange, CreationFindsMaterialsAndSlotsByKind) {
    // "Missing" stands second so that a gap would show: Face, the third name, has to end up as
    // entry 1.
    const char* names[] = {"Body", "Missing", "Face", "Plain"};
    mark();
    std::unique_ptr<cModelTextureChange> change(mModel->createTextureChange(names, 4, kKinds));
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "cModelTextureChange: Material Not Found ("));
    EXPECT_TRUE(contains(logSinceMark(), "Dress.zkmdl, Missing)"));
    const auto& materials = change->getMaterials();
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[0].mMaterial, 0);
    ASSERT_EQ(materials[0].mSlots.size(), 3u);
    // In the order of the kinds asked for: diffuse, FrsRgh, specular.
    EXPECT_EQ(materials[0].mSlots[0].mSlot, 0);
    EXPECT_EQ(materials[0].mSlots[1].mSlot, 2);
    EXPECT_EQ(materials[0].mSlots[2].mSlot, 1);
    EXPECT_EQ(materials[0].mSlots[1].mpTexture->getId(), id("Body_FrsRgh"));
    // mMaterial is the index in the model, not in names: Face is names[2] but material 1.
    EXPECT_EQ(materials[1].mMaterial, 1);
    EXPECT_EQ(materials[1].mSlots.size(), 1u);
    EXPECT_EQ(materials[2].mMaterial, 2);
    // A material without textures is still found and keeps an entry, unlike an unknown name.
    EXPECT_TRUE(materials[2].mSlots.empty());

    // With no name found there is no object at all, rather than an empty one.
    const char* missing[] = {"Nothing", "Else"};
    EXPECT_EQ(mModel->createTextureChange(missing, 2, kKinds), nullptr);
}

TEST_F(ModelTextureChange, VariantsSwitchAndRestore) {
    const char* names[] = {"Body", "Face", "Plain"};
    std::unique_ptr<cModelTextureChange> change(mModel->createTextureChange(names, 3, kKinds));
    ASSERT_NE(change, nullptr);
    // Taken before the first change, as the lists that restore has to bring back.
    const std::vector<uint32_t> body = ids(0), face = ids(1);
    change->addTexture(1, id("Blue_Diffuse"));
    change->addTexture(1, id("Red_Diffuse"));  // the same kind replaces the first
    change->addTexture(1, id("Red_Specular"));
    change->addTexture(2, id("Blue_Diffuse"));
    change->addTexture(3, id("Glow_Normal"));  // a kind no changed material has
    change->addTexture(4, id("Absent"));       // no such texture

    struct Step {
        int32_t variant;  // -1: restore
        bool result;
        std::vector<uint32_t> body, face;
        int32_t current;
    };
    // The rows run in order on one model, so each expectation builds on the row before. Variants 3
    // and 4 alter no texture yet succeed and become current; 9 was never added, so change fails
    // and 4 stays current. The lists follow the model's slot order, not that of kKinds.
    const std::vector<Step> steps = {
        {1, true, {id("Red_Diffuse"), id("Red_Specular"), id("Body_FrsRgh")}, {id("Red_Diffuse")}, 1},
        // Variant 2 has no specular: the first variant's stays.
        {2, true, {id("Blue_Diffuse"), id("Red_Specular"), id("Body_FrsRgh")}, {id("Blue_Diffuse")}, 2},
        {3, true, {id("Blue_Diffuse"), id("Red_Specular"), id("Body_FrsRgh")}, {id("Blue_Diffuse")}, 3},
        {4, true, {id("Blue_Diffuse"), id("Red_Specular"), id("Body_FrsRgh")}, {id("Blue_Diffuse")}, 4},
        {9, false, {id("Blue_Diffuse"), id("Red_Specular"), id("Body_FrsRgh")}, {id("Blue_Diffuse")}, 4},
        {-1, true, body, face, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.variant);
        if (s.variant >= 0) {
            EXPECT_EQ(change->change(s.variant), s.result);
        } else {
            // restore reports no result, so the row's result field goes unused here.
            change->restore();
        }
        EXPECT_EQ(ids(0), s.body);
        EXPECT_EQ(ids(1), s.face);
        EXPECT_TRUE(ids(2).empty());
        EXPECT_EQ(change->getCurrentVariant(), s.current);
    }
}

}  // namespace
