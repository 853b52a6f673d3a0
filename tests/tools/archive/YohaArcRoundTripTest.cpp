/*
 * Runs the archive command and the engine's file manager against each other: a folder is packed,
 * its listing compared, and the archive loaded through mFile, once for each combination of
 * compression and scrambling. The contents must come out the same whatever the options.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "file/cResourceJson.h"
#include "file/cFileReadCb.h"
#include "framework/file/FileTestSupport.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::FileFixture;
using yoha::test::TempDir;

// A data folder packed by the command, listed by it, and read back by the file manager.
class YohaArcRoundTrip : public FileFixture {
protected:
    // Returns the command's exit code, or -1 when the shell did not exit normally. Output goes to
    // the working folder, which has to be mDir for the test to find the listing there.
    int arc(const std::string& args) {
        const std::string command = "'" YOHA_ARC_PATH "' " + args + " >listing.txt 2>errors.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(YohaArcRoundTrip, PackedFolderListsAndLoadsThroughTheFileManager) {
    mDir.write("src/Param/Game.json", "{\"-\":[{\"mLife\":\"12\"}]}");
    mDir.write("src/Texture/Tree.bin", std::string(3000, 't'));
    mDir.write("src/Model/Tree.zkmdl", "model bytes");

    for (const char* options : {"", "--lz4", "--scramble", "--lz4 --scramble"}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(arc(std::string("pack src dataWin/Data.arc ") + options), 0) << TempDir::read("errors.txt");
        ASSERT_EQ(arc("list dataWin/Data.arc"), 0) << TempDir::read("errors.txt");
        // The columns are name, size and pass, with the model in pass 1. Sizes are those of the
        // source files, so the text is the same with --lz4.
        EXPECT_EQ(TempDir::read(mDir / "listing.txt"),
                  "Model/Tree.zkmdl\t11\t1\n"
                  "Param/Game.json\t22\t0\n"
                  "Texture/Tree.bin\t3000\t0\n");

        // Registered again in each round, because the manager is replaced at the end of the loop,
        // and before the read, so that the JSON member gets its parsed resource.
        Vx::registerEngineReadCallbacks(*mFile);
        const int32_t handle = mFile->read("Data.arc");
        // Waits for the read to finish before anything is looked up.
        mFile->waitIdle();
        const Vx::cFileContents* json = mFile->find("Param/Game.json");
        ASSERT_NE(json, nullptr);
        const auto* resource = dynamic_cast<const Vx::cResourceJson*>(json->getResource());
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->getRoot().get("-").get(0).get("mLife").to_str(), "12");
        EXPECT_TRUE(mFile->isRegistered("Model/Tree.zkmdl"));
        EXPECT_TRUE(mFile->isRegistered("Texture/Tree.bin"));
        EXPECT_TRUE(mFile->release(handle));
        EXPECT_FALSE(mFile->isRegistered("Param/Game.json"));
        // A new manager keeps files and callbacks of this round out of the next.
        mFile = std::make_unique<Vx::sFile>(mThreads);
    }
}

}  // namespace
