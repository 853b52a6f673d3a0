// The sample world end to end: the real program on a fresh sample data folder, driven by key
// steps (test builds of the program read them from YOHA_TEST_KEYS), from the title into the
// village, with screenshots taken through Print Screen; and a game saved in one run and
// continued in the next.
#include <gtest/gtest.h>

#include <lz4.h>
#include <picojson.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "file/sSave.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "system/JsonGetters.h"
#include "texture/TexturePack.h"
#include "YohaTestPaths.h"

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
    // Pixels in the box of the given shares of the width and height whose RGB passes the test.
    template <class Test>
    size_t countPixels(double left, double top, double right, double bottom, Test&& test) const {
        size_t count = 0;
        for (uint32_t y = static_cast<uint32_t>(top * mHeight); y < static_cast<uint32_t>(bottom * mHeight);
             ++y) {
            for (uint32_t x = static_cast<uint32_t>(left * mWidth); x < static_cast<uint32_t>(right * mWidth);
                 ++x) {
                if (test(&mRgba[(static_cast<size_t>(y) * mWidth + x) * 4])) ++count;
            }
        }
        return count;
    }
    // Pixels of the heroine's kimono: a strong red that nothing else of the village has; in
    // the whole picture, or in the box of the given shares of the width and height.
    size_t kimonoPixels(double left = 0.0, double top = 0.0, double right = 1.0, double bottom = 1.0) const {
        return countPixels(left, top, right, bottom,
                           [](const uint8_t* p) { return p[0] > 120 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; });
    }
    // Near-white pixels (the title's text colour) in the box of the given shares of the width
    // and height.
    size_t whitePixels(double left, double top, double right, double bottom) const {
        return countPixels(left, top, right, bottom,
                           [](const uint8_t* p) { return p[0] > 230 && p[1] > 230 && p[2] > 230; });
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

// The text of a save file: its body after the 64-byte header, unpacked when the header says it
// is packed; empty when the file is not a save.
std::string saveText(const std::filesystem::path& file) {
    const std::string bytes = TempDir::read(file);
    if (bytes.size() < Vx::sSave::kHeaderSize) return {};
    Vx::sSave::HEADER_T header;
    std::memcpy(&header, bytes.data(), Vx::sSave::kHeaderSize);
    const char* body = bytes.data() + Vx::sSave::kHeaderSize;
    const int stored = static_cast<int>(bytes.size() - Vx::sSave::kHeaderSize);
    std::string text;
    if (header.mFlags & Vx::sSave::HEAD_LZ4) {
        text.resize(header.mSize);
        const int size = LZ4_decompress_safe(body, text.data(), stored, static_cast<int>(header.mSize));
        if (size < 0) return {};
        text.resize(static_cast<size_t>(size));
    } else {
        text.assign(body, static_cast<size_t>(stored));
    }
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// The first member of that name anywhere in the value, depth first.
const picojson::value* findMember(const picojson::value& value, const std::string& name) {
    if (value.is<picojson::object>()) {
        const auto& object = value.get<picojson::object>();
        if (const auto found = object.find(name); found != object.end()) return &found->second;
        for (const auto& [key, member] : object) {
            if (const picojson::value* inner = findMember(member, name)) return inner;
        }
    } else if (value.is<picojson::array>()) {
        for (const auto& element : value.get<picojson::array>()) {
            if (const picojson::value* inner = findMember(element, name)) return inner;
        }
    }
    return nullptr;
}

// The paddy as a save holds it: its hills ("x,y,z,cut" each), its plough map (32 rows of hex)
// and its step list, each as the JSON text of its member.
struct SavedPaddy {
    bool mbFound = false;
    std::string mProblem;  // why nothing was found
    picojson::array mHills, mPlow, mSteps;

    static SavedPaddy read(const std::filesystem::path& file) {
        SavedPaddy paddy;
        picojson::value root;
        const std::string text = saveText(file);
        // The save text is the engine's JSON, with a comma after the last block: its own reader.
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        if (!error.empty()) {
            paddy.mProblem = error + " in: " + text.substr(0, 200);
            return paddy;
        }
        const picojson::value* tanbo = findMember(root, "SpecTanbo");
        const picojson::value* soil = tanbo ? findMember(*tanbo, "Soil") : nullptr;
        const picojson::value* hills = soil ? findMember(*soil, "Inakabus") : nullptr;
        const picojson::value* plow = soil ? findMember(*soil, "Plow") : nullptr;
        const picojson::value* steps = tanbo ? findMember(*tanbo, "Soilworks") : nullptr;
        if (!hills || !plow || !steps || !hills->is<picojson::array>() || !plow->is<picojson::array>() ||
            !steps->is<picojson::array>()) {
            paddy.mProblem = "no hills, plough map or steps in: " + text.substr(0, 200);
            return paddy;
        }
        paddy.mbFound = true;
        paddy.mHills = hills->get<picojson::array>();
        paddy.mPlow = plow->get<picojson::array>();
        paddy.mSteps = steps->get<picojson::array>();
        return paddy;
    }
};

// The story's event values a save holds ("Vars": "name:type:value" each) as numbers by name; a
// value at its default is not saved and reads 0 here, as it does in the game.
struct SavedEventValues {
    bool mbFound = false;
    std::string mProblem;
    std::map<std::string, double> mValues;

    static SavedEventValues read(const std::filesystem::path& file) {
        SavedEventValues saved;
        picojson::value root;
        const std::string text = saveText(file);
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        const picojson::value* vars = error.empty() ? findMember(root, "Vars") : nullptr;
        if (!vars || !vars->is<picojson::array>()) {
            saved.mProblem = "no event values (" + error + ") in: " + text.substr(0, 200);
            return saved;
        }
        saved.mbFound = true;
        for (const picojson::value& entry : vars->get<picojson::array>()) {
            const std::string var = entry.to_str();
            const size_t type = var.find(':');
            const size_t value = var.find(':', type + 1);
            if (type == std::string::npos || value == std::string::npos) continue;
            saved.mValues[var.substr(0, type)] = std::strtod(var.c_str() + value + 1, nullptr);
        }
        return saved;
    }
    double operator[](const std::string& name) const {
        const auto found = mValues.find(name);
        return found == mValues.end() ? 0.0 : found->second;
    }
};

// Where the village script placed the heroine on arrival: its "Placed" line after from, then
// her x, y and z a line each; empty when the log has no such lines.
std::vector<double> placedAt(const std::string& log, size_t from) {
    const std::string script = "sScript[Script/stage/Village.vxs] : ";
    size_t at = log.find(script + "Placed\n", from);
    if (at == std::string::npos) return {};
    std::vector<double> xyz;
    for (int i = 0; i < 3; ++i) {
        at = log.find(script, log.find('\n', at));
        if (at == std::string::npos) return {};
        xyz.push_back(std::strtod(log.c_str() + at + script.size(), nullptr));
    }
    return xyz;
}

std::string jsonText(const picojson::array& array) {
    return picojson::value(array).serialize();
}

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
// with the heroine (screenshot), 40 frames walking with the up arrow into the paddy
// (screenshot): each
// step says so in the log, nothing logs an error, the title shows its name over the
// background picture with Continue greyed (a fresh folder has no save), the village frame is a
// picture with the heroine in it, and walking changes the frame.
TEST_F(SampleWorldProgram, FromTheTitleIntoTheVillageAndAWalk) {
    const std::string keys =
        "240:shot 300:+13 304:-13 360:+13 364:-13 420:+13 424:-13 "
        "760:shot 800:+38 840:-38 860:shot";
    ASSERT_EQ(run(960, keys), 0) << TempDir::read(mRuntimeDir / "err.txt");
    const std::string text = log();
    const size_t title = text.find("sScript[Script/title/Title.vxs] : Title");
    ASSERT_NE(title, std::string::npos) << text;
    const size_t greyed = text.find("sScript[Script/title/Title.vxs] : Continue greyed", title);
    ASSERT_NE(greyed, std::string::npos) << text;
    const size_t newGame = text.find("sScript[Script/title/Title.vxs] : New Game", greyed);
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
    // The camera follows behind her, so she stands in the middle of the frame, a little below
    // its centre: that box is mostly her kimono.
    const size_t herBox = village.kimonoPixels(0.42, 0.40, 0.58, 0.70);
    EXPECT_GE(herBox, 5000u) << "the heroine is not where the camera looks at her";
    EXPECT_GE(herBox * 10, village.kimonoPixels() * 9) << "kimono colours away from the heroine";
    EXPECT_EQ(pictures[0].kimonoPixels(), 0u) << "the title shows no heroine";
    // "Yoha" in white in the upper middle of the title; the background has no white, and is a
    // picture rather than a flat colour.
    EXPECT_GE(pictures[0].whitePixels(0.3, 0.15, 0.7, 0.45), 300u) << "the title's name is not drawn";
    EXPECT_EQ(pictures[0].whitePixels(0.0, 0.15, 0.25, 0.45), 0u);
    EXPECT_GE(pictures[0].distinctColours(), 64u) << "the title's background is not a picture";
    EXPECT_GE(pictures[2].differenceShare(village), 0.02) << "walking did not change the frame";
    EXPECT_GE(pictures[2].kimonoPixels(), 50u) << "she walked out of the picture";
}

// A suite of its own, whose program draws a small window: its two runs are long, and nothing
// of it looks at the pictures.
class SamplePaddySaveProgram : public SampleWorldProgram {
protected:
    void SetUp() override {
        SampleWorldProgram::SetUp();
        mBinDir.write("YohaConfig.json",
                      "{\"-\":[{\"uVersion\":\"0x10004\",\"mResolutionW\":\"320\",\"mResolutionH\":\"180\","
                      "\"mWindowMode\":\"0\",\"Language\":\"En\"}]}");
    }
};

// A new game's paddy waits in its tilling step. The heroine, placed at the start point, walks
// into it (up, away from the camera) and the work key (Enter) tills it three times, each stroke
// saved to the auto-save slot with her place; a second run of the program continues that game
// through the title menu, whose cursor starts on Continue now that slot 0 holds a game: she is
// placed where she was saved, in the paddy, so the Enter presses after arrival till on, and the
// continued paddy keeps the saved steps, every ploughed cell and the hills those strokes spare.
// A continued game that lost its paddy would be set to tilling anew ("Tilling" in the second
// run's log) with an unploughed map; one that lost her place would put her at the start point,
// where the work key misses.
TEST_F(SamplePaddySaveProgram, ATilledPaddySavedInOneRunIsThereInTheNext) {
    const std::filesystem::path slot = mBinDir / "dataWin" / "Savedata" / "game00";
    ASSERT_EQ(run(1300, "300:+13 304:-13 360:+13 364:-13 420:+13 424:-13 900:+38 930:-38 "
                        "1000:+13 1004:-13 1060:+13 1064:-13 1120:+13 1124:-13"),
              0)
        << TempDir::read(mRuntimeDir / "err.txt");
    const std::string first = log();
    const size_t village = first.find("sScript[Script/stage/Village.vxs] : Village");
    ASSERT_NE(village, std::string::npos) << first;
    const size_t tilling = first.find("sScript[Script/stage/Village.vxs] : Tilling", village);
    ASSERT_NE(tilling, std::string::npos) << first;
    const size_t tilled = first.find("sScript[Script/stage/Village.vxs] : Tilled", tilling);
    ASSERT_NE(tilled, std::string::npos) << "the work key did not till: " << first;
    ASSERT_NE(first.find("sScript[Script/stage/Village.vxs] : Saved", tilled), std::string::npos) << first;
    EXPECT_EQ(first.find("[ERROR"), std::string::npos) << first;
    const std::vector<double> start = placedAt(first, village);
    ASSERT_EQ(start.size(), 3u) << first;
    const SavedEventValues values = SavedEventValues::read(slot);
    ASSERT_TRUE(values.mbFound) << values.mProblem;
    EXPECT_EQ(values["Village_Saved"], 1.0);
    const double place[3] = {values["Village_X"], values["Village_Y"], values["Village_Z"]};
    EXPECT_GT(std::hypot(place[0] - start[0], place[1] - start[1], place[2] - start[2]), 1.0)
        << "saved at " << place[0] << ", " << place[1] << ", " << place[2] << "; started at " << start[0]
        << ", " << start[1] << ", " << start[2];
    const SavedPaddy saved = SavedPaddy::read(slot);
    ASSERT_TRUE(saved.mbFound) << slot << ": " << saved.mProblem;
    std::set<std::string> steps;
    for (const picojson::value& record : saved.mSteps) {
        if (const picojson::value* type = findMember(record, "mSoilwork")) steps.insert(type->to_str());
    }
    EXPECT_EQ(steps.count("1"), 1u) << "the tilling step: " << jsonText(saved.mSteps);
    ASSERT_EQ(saved.mPlow.size(), 32u);
    EXPECT_NE(jsonText(saved.mPlow).find_first_not_of("0\",[]"), std::string::npos) << "the paddy is ploughed";
    const auto firstWrite = std::filesystem::last_write_time(slot);
    std::filesystem::rename(mBinDir / "Yoha.log", mBinDir / "Yoha.first.log");

    // Enter, pressed every second until long after the menu is there, chooses Continue; in the
    // village the later presses are strokes of the work key where she was saved.
    std::string enters;
    for (int frame = 300; frame <= 1500; frame += 60)
        enters += std::to_string(frame) + ":+13 " + std::to_string(frame + 4) + ":-13 ";
    ASSERT_EQ(run(2400, enters), 0) << TempDir::read(mRuntimeDir / "err.txt");
    const std::string second = log();
    EXPECT_EQ(second.find("Continue greyed"), std::string::npos) << second;
    const size_t resumed = second.find("sScript[Script/title/Title.vxs] : Continue\n");
    ASSERT_NE(resumed, std::string::npos) << second;
    EXPECT_EQ(second.find("New Game"), std::string::npos) << second;
    const size_t again = second.find("sScript[Script/stage/Village.vxs] : Village", resumed);
    ASSERT_NE(again, std::string::npos) << second;
    const std::vector<double> placed = placedAt(second, again);
    ASSERT_EQ(placed.size(), 3u) << second;
    // The log writes two decimals.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(placed[i], place[i], 0.006) << "axis " << i << ": " << second;
    const size_t arrived = second.find("sScript[Script/stage/Village.vxs] : Saved", again);
    ASSERT_NE(arrived, std::string::npos) << second;
    EXPECT_NE(second.find("sScript[Script/stage/Village.vxs] : Tilled", arrived), std::string::npos)
        << "the work key does not till where she was saved: " << second;
    EXPECT_EQ(second.find("Tilling"), std::string::npos) << "the continued paddy was set to tilling anew";
    EXPECT_EQ(second.find("[ERROR"), std::string::npos) << second;
    EXPECT_NE(std::filesystem::last_write_time(slot), firstWrite) << "the continued game was saved again";

    const SavedPaddy loaded = SavedPaddy::read(slot);
    ASSERT_TRUE(loaded.mbFound) << loaded.mProblem;
    // Strokes take away the hills near them and add none: the continued hills are saved ones.
    std::set<std::string> savedHills;
    for (const picojson::value& hill : saved.mHills) savedHills.insert(hill.to_str());
    for (const picojson::value& hill : loaded.mHills)
        EXPECT_EQ(savedHills.count(hill.to_str()), 1u) << hill.to_str();
    EXPECT_EQ(loaded.mHills.empty(), saved.mHills.empty());
    std::set<std::string> loadedSteps;
    for (const picojson::value& record : loaded.mSteps) {
        if (const picojson::value* type = findMember(record, "mSoilwork")) loadedSteps.insert(type->to_str());
    }
    EXPECT_EQ(loadedSteps, steps);
    // Strokes only add to a cell: each of the saved map's cells is still at least as ploughed.
    ASSERT_EQ(loaded.mPlow.size(), saved.mPlow.size());
    for (size_t row = 0; row < saved.mPlow.size(); ++row) {
        const std::string before = saved.mPlow[row].to_str(), after = loaded.mPlow[row].to_str();
        ASSERT_EQ(after.size(), before.size());
        for (size_t cell = 0; cell + 1 < before.size(); cell += 2) {
            EXPECT_GE(std::stoi(after.substr(cell, 2), nullptr, 16),
                      std::stoi(before.substr(cell, 2), nullptr, 16))
                << "row " << row << ", cell " << cell / 2;
        }
    }
}

// On a fresh folder, once the menu has long been there: Down moves to the greyed Continue,
// whose Enter does nothing; Down again to Quit, whose Enter ends the program with status 0
// long before its frame limit (the screenshot asked for near the limit is never taken).
TEST_F(SampleWorldProgram, QuitOnTheTitleEndsTheProgram) {
    ASSERT_EQ(run(3000, "1200:+40 1204:-40 1260:+13 1264:-13 1320:+40 1324:-40 1380:+13 1384:-13 2900:shot"),
              0)
        << TempDir::read(mRuntimeDir / "err.txt");
    const std::string text = log();
    const size_t greyed = text.find("sScript[Script/title/Title.vxs] : Continue greyed");
    ASSERT_NE(greyed, std::string::npos) << text;
    EXPECT_NE(text.find("sScript[Script/title/Title.vxs] : Quit", greyed), std::string::npos) << text;
    EXPECT_EQ(text.find("sScript[Script/title/Title.vxs] : Continue\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("New Game"), std::string::npos) << text;
    EXPECT_EQ(text.find("[ERROR"), std::string::npos) << text;
    EXPECT_TRUE(screenshots().empty()) << "the program ran on after Quit";
}

}  // namespace

#endif
