/*
 * Checks the callbacks through which the effect manager reaches files and textures. The fixture
 * lets installEffectFileHooks fill the function slots of an sEffect, and the tests then call
 * through those slots and compare the outcome with the entries in the file manager. A path goes
 * through request, optional reload, data and size queries, and release, with its state held in the
 * manager's entry rather than in the effect. The last test calls the same functions directly, with
 * no fixture and so no manager behind them.
 */
#include "effect/EffectFileHooks.h"

#include <gtest/gtest.h>

#include <string>

#include "effect/sEffect.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/sTexture.h"
#include "support/TempDir.h"

namespace {

using yoha::test::FileFixture;
using yoha::test::TempDir;

class EffectFileHooksTest : public FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        Vx::installEffectFileHooks(mEffect);
    }

    // Copies by the reported size, so the bytes need no terminator. The "<null>" text keeps a
    // missing buffer apart from an empty file, and a std::string must not be built from a null
    // pointer.
    std::string dataOf(const char* path) const {
        const uint8_t* bytes = mEffect.getFileData(path);
        if (!bytes) return "<null>";
        return std::string(reinterpret_cast<const char*>(bytes), mEffect.getFileSize(path));
    }

    Vx::sEffect mEffect;
};

TEST_F(EffectFileHooksTest, StartUpFillsTheEightSlots) {
    // Several slots take just a path, so comparing addresses catches two that were swapped.
    EXPECT_EQ(mEffect.getTextureView, &Vx::effectGetTextureView);
    EXPECT_EQ(mEffect.requestFile, &Vx::effectRequestFile);
    EXPECT_EQ(mEffect.reloadFile, &Vx::effectReloadFile);
    EXPECT_EQ(mEffect.requestFileWithMode, &Vx::effectRequestFileWithMode);
    EXPECT_EQ(mEffect.getFileData, &Vx::effectGetFileData);
    EXPECT_EQ(mEffect.getFileSize, &Vx::effectGetFileSize);
    EXPECT_EQ(mEffect.releaseFile, &Vx::effectReleaseFile);
    EXPECT_EQ(mEffect.writeFile, &Vx::effectWriteFile);

    EXPECT_EQ(mEffect.getTextureView(1), nullptr);  // no texture registry
    // Constructing the registry is enough for the hook to find it; the expected value is the
    // registry's own answer for the same id.
    Vx::sTexture texture;
    EXPECT_EQ(mEffect.getTextureView(static_cast<int32_t>(Vx::sTexture::nameToId("Texture/Fx.zktex"))),
              texture.getTextureView(Vx::sTexture::nameToId("Texture/Fx.zktex")));
}

TEST_F(EffectFileHooksTest, ReadsOnlyPathsTheManagerDoesNotKnow) {
    writeData("Effect/Fire.eft", "fire bytes");
    writeData("Effect/Smoke.eft", "smoke");

    // Raw bytes of a kind no callback takes stay in the entry for as long as it exists.
    ASSERT_TRUE(mEffect.requestFile("Effect/Fire.eft"));
    EXPECT_EQ(dataOf("Effect/Fire.eft"), "fire bytes");
    EXPECT_EQ(mEffect.getFileSize("Effect/Fire.eft"), 10u);

    // A known path, in any state, is not read again and gains no reference.
    const Vx::cFileContents* entry = mFile->find("Effect/Fire.eft");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(mEffect.requestFile("Effect/Fire.eft"));
    EXPECT_FALSE(mEffect.requestFileWithMode("Effect/Fire.eft", 0));
    // Still 1 after one accepted and two refused requests, which is why a single release further
    // down removes the entry.
    EXPECT_EQ(entry->getRefCount(), 1);

    // Sync 0 queues the read on a loader thread.
    ASSERT_TRUE(mEffect.requestFileWithMode("Effect/Smoke.eft", 0));
    // Looked up with STATE_NEW because the loader may not have finished yet; the bytes are
    // compared only after waitIdle.
    const Vx::cFileContents* smoke = mFile->find("Effect/Smoke.eft", Vx::cFileContents::STATE_NEW);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getSync(), 0);
    mFile->waitIdle();
    EXPECT_EQ(dataOf("Effect/Smoke.eft"), "smoke");

    // A missing file gives no handle.
    EXPECT_FALSE(mEffect.requestFile("Effect/Missing.eft"));
    EXPECT_FALSE(mFile->isRegistered("Effect/Missing.eft"));

    // Never requested: size 0, no bytes.
    EXPECT_EQ(mEffect.getFileSize("Effect/Never.eft"), 0u);
    EXPECT_EQ(mEffect.getFileData("Effect/Never.eft"), nullptr);

    // A file that a callback turned into a resource keeps no bytes.
    writeData("Effect/List.json", "{\"-\":[]}");
    ASSERT_TRUE(mEffect.requestFile("Effect/List.json"));
    EXPECT_EQ(mEffect.getFileData("Effect/List.json"), nullptr);
    // The size outlives the bytes: the 8 characters written are still reported though the data
    // pointer is null, so a non-zero size does not promise a buffer.
    EXPECT_EQ(mEffect.getFileSize("Effect/List.json"), 8u);

    // Release drops the one reference; the entry and its bytes go.
    EXPECT_TRUE(mEffect.releaseFile("Effect/Fire.eft"));
    EXPECT_FALSE(mFile->isRegistered("Effect/Fire.eft"));
    EXPECT_EQ(mEffect.getFileData("Effect/Fire.eft"), nullptr);
    EXPECT_EQ(mEffect.getFileSize("Effect/Fire.eft"), 0u);
}

TEST_F(EffectFileHooksTest, ReloadsOnlyRegisteredPathsAndWritesUnderTheDataRoot) {
    writeData("Effect/Fire.eft", "fire");
    EXPECT_FALSE(mEffect.reloadFile("Effect/Fire.eft"));
    EXPECT_FALSE(mFile->isRegistered("Effect/Fire.eft"));  // nothing was read

    ASSERT_TRUE(mEffect.requestFile("Effect/Fire.eft"));
    EXPECT_TRUE(mEffect.reloadFile("Effect/Fire.eft"));
    EXPECT_EQ(dataOf("Effect/Fire.eft"), "fire");

    const std::string bytes = "written";
    EXPECT_TRUE(mEffect.writeFile("Effect/Out.eft", bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(TempDir::read(mDir / "dataWin/Effect/Out.eft"), "written");
    // Requesting the path just written shows that writing and reading resolve it against the same
    // root.
    ASSERT_TRUE(mEffect.requestFile("Effect/Out.eft"));
    EXPECT_EQ(dataOf("Effect/Out.eft"), "written");
}

TEST(EffectFileHooks, WithoutAFileManagerNothingIsThere) {
    EXPECT_FALSE(Vx::effectRequestFile("Effect/Fire.eft"));
    EXPECT_FALSE(Vx::effectRequestFileWithMode("Effect/Fire.eft", 0));
    EXPECT_FALSE(Vx::effectReloadFile("Effect/Fire.eft"));
    EXPECT_EQ(Vx::effectGetFileData("Effect/Fire.eft"), nullptr);
    EXPECT_EQ(Vx::effectGetFileSize("Effect/Fire.eft"), 0u);
    // Release reports true even with nothing to release, unlike the request and reload calls, so
    // its result does not prove that an entry existed.
    EXPECT_TRUE(Vx::effectReleaseFile("Effect/Fire.eft"));
}

}  // namespace
