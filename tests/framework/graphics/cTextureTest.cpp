/*
 * Checks how a texture takes its id, kind and sampler state from its path, and how the registry
 * tracks living textures by id. The first tests build textures directly from hand-filled file
 * entries; the fixture tests go through the file system, where reading a file makes the texture
 * and releasing its handle deletes it. Constructing a texture enters it in the registry without a
 * further call, so a registry is made before the textures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../file/FileTestSupport.h"
#include "device/FileTexture.h"
#include "file/cFileContents.h"
#include "file/cResourceTexture.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "texture/TexturePack.h"

namespace {

// Every byte of every pixel is 0x7F. At four bytes a pixel, size 2 carries 16 bytes of pixels and
// size 8 carries 256, so the two sizes can be told apart in byte totals.
std::vector<uint8_t> smallImage(uint32_t size = 2) {
    tools::TEXTURE_DESC_T desc;
    desc.width = size;
    desc.height = size;
    return tools::packTextureImage(desc, {std::vector<uint8_t>(size * size * 4, 0x7F)});
}

// An entry holding the image under a path, as a loader leaves it for the callback.
std::unique_ptr<Vx::cFileContents> entryFor(const std::string& path, const std::vector<uint8_t>& image) {
    auto entry = std::make_unique<Vx::cFileContents>(Vx::cPath(path), 1, 1, image.size());
    EXPECT_TRUE(entry->createBuffer());
    std::memcpy(entry->getBuffer(), image.data(), image.size());
    return entry;
}

// The filter field is the value expected at sampler index 0, and address the one value expected at
// each of indices 1 to 3.
struct NameCase {
    const char* path;
    uint8_t kind;
    int32_t filter;
    int32_t address;
};

TEST(cTexture, KindAndSamplerComeFromTheName) {
    Vx::sTexture registry;
    // A name with both _Normal and _Diffuse is expected to count as diffuse. The Icon folder must
    // match as a whole component: HUD/Icon/ gives address 1, while HUD/IconSet/ gives 0. Filter
    // and address are decided separately, so Model/Icon/Hair_FrsRgh has filter 0 from its suffix
    // and address 1 from its folder.
    const NameCase cases[] = {
        {"Model/Rock_Normal_Diffuse.zktex", Vx::cTexture::KIND_DIFFUSE, 8, 0},
        {"Model/Rock_Normal.zktex", Vx::cTexture::KIND_NORMAL, 8, 0},
        {"Stage/Sky-AC_EnvCube.zktex", Vx::cTexture::KIND_ENVCUBE, 8, 1},
        {"HUD/Icon/Item.zktex", Vx::cTexture::KIND_UNKNOWN, 8, 1},
        {"HUD/IconSet/Item.zktex", Vx::cTexture::KIND_UNKNOWN, 8, 0},
        {"Model/Hair_FrsRgh.zktex", Vx::cTexture::KIND_FRSRGH, 0, 0},
        {"Model/Icon/Hair_FrsRgh.zktex", Vx::cTexture::KIND_FRSRGH, 0, 1},
        {"Model/Body_Toon.zktex", Vx::cTexture::KIND_TOON, 0, 1},
        {"Model/Cloth_Mask.zktex", Vx::cTexture::KIND_MASK, 8, 0},
    };
    const std::vector<uint8_t> image = smallImage();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        auto entry = entryFor(c.path, image);
        // Lives for one pass of the loop, so it has left the registry before the next case
        // constructs its own.
        Vx::cTexture texture(*entry);
        EXPECT_EQ(texture.getKind(), c.kind);
        EXPECT_EQ(texture.getId(), Vx::sTexture::nameToId(c.path));
        EXPECT_EQ(texture.getView()->getSamplerIndex(0), c.filter);
        for (int axis = 1; axis <= 3; ++axis) EXPECT_EQ(texture.getView()->getSamplerIndex(axis), c.address);
    }
}

TEST(sTexture, SuffixesAreBuiltOnce) {
    Vx::sTexture registry;
    EXPECT_EQ(registry.getKindSuffix(0), "");
    EXPECT_EQ(registry.getKindSuffix(1), "_Diffuse");
    EXPECT_EQ(registry.getKindSuffix(8), "_Mask");
}

// The two paths differ in letter case alone and share one id. Lookups by that id give the newest
// texture, but the byte total follows living textures, not entries: the replaced one is still
// counted until it is deleted.
TEST(sTexture, ASecondPathWithTheSameIdReplacesTheFirstAndBothSizesCount) {
    Vx::sTexture registry;
    const std::vector<uint8_t> small = smallImage(2);
    const std::vector<uint8_t> large = smallImage(8);
    auto first = entryFor("Texture/Stone.zktex", small);
    auto second = entryFor("TEXTURE/STONE.zktex", large);
    auto* a = new Vx::cTexture(*first);
    auto* b = new Vx::cTexture(*second);
    ASSERT_EQ(a->getId(), b->getId());
    EXPECT_EQ(registry.findTexture(a->getId()), b);
    EXPECT_EQ(registry.getTotalBytes(), small.size() + large.size());
    EXPECT_EQ(registry.getTextureView(a->getId()), b->getView().get());

    // The later one leaving removes the entry, whichever texture it named.
    delete b;
    EXPECT_EQ(registry.findTexture(a->getId()), nullptr);
    EXPECT_EQ(registry.getTotalBytes(), small.size());
    // This texture has no entry left, yet its destruction still has to take its bytes off the
    // total.
    delete a;
    EXPECT_EQ(registry.getTotalBytes(), 0u);
}

TEST(sTexture, ReservedIdsAreNeverRegistryLookups) {
    Vx::sTexture registry;
    // The reserved ids are 0 to 3.
    for (uint32_t id = 0; id < 4; ++id) EXPECT_EQ(registry.findTexture(id), nullptr) << id;
    EXPECT_EQ(registry.getTextureView(0), nullptr);
}

TEST(sTexture, TheDestructorDeletesWhatIsStillRegisteredAndTellsTheOwners) {
    // Held by pointer so that it can be destroyed in the middle of the test, while the resource is
    // still alive to be checked.
    auto registry = std::make_unique<Vx::sTexture>();
    const std::vector<uint8_t> image = smallImage();
    auto entry = entryFor("Texture/Left.zktex", image);
    auto resource = std::make_unique<Vx::cResourceTexture>(new Vx::cTexture(*entry));
    auto other = entryFor("Texture/Right.zktex", image);
    new Vx::cTexture(*other);  // owned by the registry alone
    EXPECT_EQ(registry->getRegisteredCount(), 2u);
    registry->setSystemTexture(5, resource->getTexture());
    registry.reset();
    // The resource outlives the registry that deleted its texture, so its pointer must have been
    // cleared or it would dangle.
    EXPECT_EQ(resource->getTexture(), nullptr);
    EXPECT_EQ(Vx::sTexture::get(), nullptr);
}

class TextureFiles : public yoha::test::FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        mRegistry = std::make_unique<Vx::sTexture>();
    }
    void TearDown() override {
        // The base goes first, while the registry still exists, so that textures released along
        // with their files can still sign off from it.
        FileFixture::TearDown();
        mRegistry.reset();
    }
    std::unique_ptr<Vx::sTexture> mRegistry;
};

TEST_F(TextureFiles, ReleasingTheFileDeletesItsTexture) {
    const std::vector<uint8_t> image = smallImage();
    writeData("Texture/Grass_Diffuse.zktex", std::string(image.begin(), image.end()));
    // A synchronous read has finished when it returns, which is why the texture can be looked up
    // straight away.
    const int32_t handle = mFile->read("Texture/Grass_Diffuse.zktex", sync());
    const uint32_t id = Vx::sTexture::nameToId("Texture/Grass_Diffuse.zktex");
    Vx::cTexture* texture = mRegistry->findTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getKind(), Vx::cTexture::KIND_DIFFUSE);
    const Vx::cFileContents* entry = mFile->findByHandle(handle);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getResource<Vx::cResourceTexture>()->getTexture(), texture);
    // The entry's file buffer is gone once the texture has been made from it; the resource is what
    // remains.
    EXPECT_EQ(entry->getBuffer(), nullptr);
    EXPECT_TRUE(mFile->release(handle));
    EXPECT_EQ(mRegistry->findTexture(id), nullptr);
    EXPECT_EQ(mRegistry->getTotalBytes(), 0u);
}

TEST_F(TextureFiles, ABadImageIsLoggedWithItsPathAndLeavesTheEntryWithoutResource) {
    std::vector<uint8_t> image = smallImage();
    // Cutting eight bytes off the end leaves less data than the image describes, so the file reads
    // well but the texture cannot be made. The entry is therefore complete and yet has no
    // resource.
    image.resize(image.size() - 8);
    writeData("Texture/Broken.zktex", std::string(image.begin(), image.end()));
    const int32_t handle = mFile->read("Texture/Broken.zktex", sync());
    const Vx::cFileContents* entry = mFile->findByHandle(handle);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getState(), Vx::cFileContents::STATE_COMPLETE);
    EXPECT_EQ(entry->getResource(), nullptr);
    EXPECT_EQ(mRegistry->getRegisteredCount(), 0u);
    EXPECT_TRUE(yoha::test::contains(log(), "Texture/Broken.zktex"));
    EXPECT_TRUE(yoha::test::contains(log(), "ID3D11Device::CreateTexture2D is failed."));
    mFile->release(handle);
}

}  // namespace
