// The sample world end to end: the real program on a fresh sample data folder, driven by key
// steps (test builds of the program read them from YOHA_TEST_KEYS), from the title into the
// village, with screenshots taken through Print Screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "texture/TexturePack.h"

#if defined(YOHA_DATA_PATH) && defined(YOHA_SAMPLE_DATA) && defined(YOHA_EXE_PATH)

namespace {

using yoha::test::ScopedEnv;
using yoha::test::TempDir;

struct Picture {
    std::vector<uint8_t> mRgba;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;

    size_t pixels() const { return static_cast<size_t>(mWidth) * mHeight; }
    // The share of pixels that are not the clear colour (black).
    double coveredShare() const {
        size_t covered = 0;
        for (size_t i = 0; i < pixels(); ++i) {
            if (mRgba[i * 4] != 0 || mRgba[i * 4 + 1] != 0 || mRgba[i * 4 + 2] != 0) ++covered;
        }
        return pixels() ? static_cast<double>(covered) / pixels() : 0.0;
    }
    size_t distinctColours() const {
        std::set<uint32_t> colours;
        for (size_t i = 0; i < pixels(); ++i)
            colours.insert(mRgba[i * 4] | mRgba[i * 4 + 1] << 8 | mRgba[i * 4 + 2] << 16);
        return colours.size();
    }
    // Pixels of the heroine's kimono: a strong red that nothing else of the village has.
    size_t kimonoPixels() const {
        size_t count = 0;
        for (size_t i = 0; i < pixels(); ++i) {
            const int r = mRgba[i * 4], g = mRgba[i * 4 + 1], b = mRgba[i * 4 + 2];
            if (r > 120 && r > 2 * g && r > 2 * b) ++count;
        }
        return count;
    }
    double differenceShare(const Picture& other) const {
        if (other.pixels() != pixels() || pixels() == 0) return 1.0;
        size_t differ = 0;
        for (size_t i = 0; i < pixels() * 4; i += 4) {
            if (!std::equal(mRgba.begin() + i, mRgba.begin() + i + 3, other.mRgba.begin() + i)) ++differ;
        }
        return static_cast<double>(differ) / pixels();
    }
};

// The program in a folder of its own beside the build's shaders, on the sample data made by
// yoha-data; the run's log and screenshots land in that folder.
class SampleWorldProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path built(YOHA_EXE_PATH);
        mProgram = mBinDir.path() / "Yoha";
        std::filesystem::copy_file(built, mProgram);
        std::filesystem::create_directory_symlink(built.parent_path() / "shaders",
                                                  mBinDir.path() / "shaders");
        const std::string make = std::string("'") + YOHA_DATA_PATH + "' make '" + YOHA_SAMPLE_DATA + "' '" +
                                 (mBinDir / "dataWin").string() + "' >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }

    int run(uint64_t frames, const std::string& keys) {
        const std::string command =
            "cd '" + mRuntimeDir.path().string() + "' && YOHA_EXIT_AFTER_FRAMES=" + std::to_string(frames) +
            " YOHA_TEST_KEYS='" + keys + "' '" + mProgram.string() + "' >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const { return TempDir::read(mBinDir / "Yoha.log"); }
    std::vector<Picture> screenshots() const {
        std::vector<std::filesystem::path> files;
        const std::filesystem::path folder = mBinDir / "ScreenShot";
        if (std::filesystem::is_directory(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                files.push_back(entry.path());
        }
        // The names count up in the order they were taken.
        std::sort(files.begin(), files.end());
        std::vector<Picture> pictures;
        for (const auto& file : files) {
            Picture picture;
            std::string error;
            EXPECT_TRUE(
                ::tools::readPngRgba8(file.string(), picture.mRgba, picture.mWidth, picture.mHeight, error))
                << file << ": " << error;
            pictures.push_back(std::move(picture));
        }
        return pictures;
    }

    TempDir mBinDir;
    TempDir mRuntimeDir;
    ScopedEnv mRuntime{"XDG_RUNTIME_DIR", mRuntimeDir.path().c_str()};
    ScopedEnv mNoDialogs{"YOHA_NO_DIALOGS", "1"};
    ScopedEnv mNoLeakCheck{"ASAN_OPTIONS", "detect_leaks=0"};
    std::filesystem::path mProgram;
};

// Title (screenshot), Enter (pressed a few times, whenever the title is ready), the village
// with the heroine (screenshot), 40 frames walking with the down arrow (screenshot): each
// step says so in the log, nothing logs an error, the village frame is a picture with the
// heroine in it, and walking changes the frame.
TEST_F(SampleWorldProgram, FromTheTitleIntoTheVillageAndAWalk) {
    const std::string keys =
        "240:shot 300:+13 304:-13 360:+13 364:-13 420:+13 424:-13 "
        "760:shot 800:+40 840:-40 860:shot";
    ASSERT_EQ(run(960, keys), 0) << TempDir::read(mRuntimeDir / "err.txt");
    const std::string text = log();
    const size_t title = text.find("sScript[Script/title/Title.vxs] : Title");
    ASSERT_NE(title, std::string::npos) << text;
    const size_t newGame = text.find("sScript[Script/title/Title.vxs] : New Game", title);
    ASSERT_NE(newGame, std::string::npos) << text;
    EXPECT_NE(text.find("sScript[Script/stage/Village.vxs] : Village", newGame), std::string::npos) << text;
    EXPECT_EQ(text.find("[ERROR"), std::string::npos) << text;

    // A frame's step is capped at three base frames, which a slow (sanitizer, loaded) run
    // reaches on every frame: 40 frames are then two seconds of walking, still in the picture.
    const std::vector<Picture> pictures = screenshots();
    ASSERT_EQ(pictures.size(), 3u);
    const Picture& village = pictures[1];
    // The figures of the pictures, for whoever reads the run.
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::printf("screenshot %zu: %ux%u, %.1f%% away from the clear colour, %zu colours\n", i,
                    pictures[i].mWidth, pictures[i].mHeight, 100.0 * pictures[i].coveredShare(),
                    pictures[i].distinctColours());
    }
    EXPECT_GE(village.coveredShare(), 0.30);
    EXPECT_GE(village.distinctColours(), 64u);
    EXPECT_GE(village.kimonoPixels(), 200u) << "the heroine is not on the screen";
    EXPECT_EQ(pictures[0].kimonoPixels(), 0u) << "the title shows no heroine";
    EXPECT_GE(pictures[2].differenceShare(village), 0.02) << "walking did not change the frame";
    EXPECT_GE(pictures[2].kimonoPixels(), 50u) << "she walked out of the picture";
}

}  // namespace

#endif
