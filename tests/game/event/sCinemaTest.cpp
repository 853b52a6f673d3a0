/*
 * Tests how cut-scene definitions are read and how sCinema loads, prepares, plays and frees them.
 * The fixture writes Define.json files and archives into a data root, and a cCinemaDatabase turns
 * a definition into resources, a cut table and models. The manager tests then follow one path:
 * load takes a reference and starts the reads, waitIdle lets them finish and a tCinema be
 * prepared, and play sets that task running. References are counted per cut-scene, and its
 * archives stay registered until the count is back at 0.
 */
#include "event/sCinema.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "cinema/CinemaFileWriter.h"
#include "event/tCinema.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "framework/file/FileTestSupport.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using tools::CinemaDefineDesc;

// Fills the gaps in a cut table. The index into the table is the cut number and the value is the
// index of the resource, so {X, 1, X, 0} has no cuts 0 and 2.
constexpr int16_t X = cCinemaDatabase::kNoCut;

// A data root with a file manager and a task manager; cut-scene files come from the
// cut-scene writer, archives from the archive writer.
class CinemaDatabaseTest : public FileFixture {
protected:
    // The task manager is built after the file fixture and destroyed before it.
    void SetUp() override {
        FileFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
    }
    void TearDown() override {
        mTasks.reset();
        FileFixture::TearDown();
    }
    void writeDefine(const std::string& name, const CinemaDefineDesc& desc) const {
        writeData("Param/Cinema/" + name + "/Define.json", tools::writeCinemaDefine(desc));
    }
    // The single entry is named after the archive's own path, so no two archives written by a test
    // hold an entry of the same name.
    void writeArchive(const std::string& path) const {
        tools::cArchiveWriter writer;
        writer.add(path + ".txt", std::string_view("x"));
        const std::vector<uint8_t> bytes = writer.build();
        writeData(path, std::string(bytes.begin(), bytes.end()));
    }
    // A listed cut-scene whose archive and extra archive exist.
    void writeCinema(const std::string& name) const {
        writeDefine(name, {{{{"ExArchives", "Ex/" + name + ".arc"}}}, {}, {}});
        writeArchive("Cinema_" + name + ".arc");
        writeArchive("Ex/" + name + ".arc");
    }
    // A handle of -1 means that the path is not registered.
    bool registered(const std::string& path) const { return mFile->getHandle(Vx::cPath(path)) != -1; }

    std::unique_ptr<Vx::sTask> mTasks;
};

TEST_F(CinemaDatabaseTest, DefineGivesArchivesResourcesCutsAndModels) {
    for (const auto& [path, text] : tools::writeSampleCinemaFiles()) writeData(path, text);
    const cCinemaDatabase db("Opening");
    EXPECT_EQ(db.mNameHash, Vx::hashString("Opening"));
    EXPECT_EQ(db.getDirectory(), "Param/Cinema/Opening/");
    EXPECT_EQ(db.getArchivePath(), "Cinema_Opening.arc");
    EXPECT_EQ(db.mBgDir, "Village") << "a later settings object overrides";
    EXPECT_EQ(db.mExArchives, (std::vector<std::string>{"Ex/A.arc", "Ex/B.arc"}))
        << "an absent list leaves the earlier one; empty pieces are dropped";
    // Five resources come from the file. The script and the scene table are appended behind them,
    // which leaves the indices stored in cuts and models unchanged.
    ASSERT_EQ(db.mResources.size(), 7u);
    EXPECT_EQ(db.mResources[5], "Script/cinema/Opening/Opening.vxs");
    EXPECT_EQ(db.mResources[6], "Param/Cinema/Opening/Scene.csvbs");
    EXPECT_EQ(db.mCuts, (std::vector<int16_t>{X, 2, 3, 4}));
    ASSERT_EQ(db.mModels.size(), 1u);
    EXPECT_EQ(db.mModels[0].mResource, 0);
    EXPECT_EQ(db.mModels[0].mAnimations, (std::vector<uint16_t>{1}));
    // Reading a definition takes no reference; load does that.
    EXPECT_EQ(db.mRefCount, 0u);
}

// The cut and model rules, one Define.json each.
TEST_F(CinemaDatabaseTest, CutAndModelRules) {
    struct CASE_T {
        const char* mLabel;
        std::vector<std::string> mResources;
        std::vector<int16_t> mCuts;
        std::vector<std::vector<uint16_t>> mModelAnimations;
        const char* mLog;
    };
    // Values in the tables are positions in the resource list. In the first row Cut3 is resource 0
    // and Cut1 is resource 1, hence {X, 1, X, 0}. In the folder row, M/a.zkanm stands before any
    // model and still goes to One, so the models must be known before the animations are assigned;
    // Two, in the same folder, gets none.
    const CASE_T cases[] = {
        {"cuts 1 and 3", {"C/Anm_Camera_Cut3.zkanm", "C/Anm_Camera_Cut1.zkanm"}, {X, 1, X, 0}, {}, nullptr},
        {"a camera animation without Cut is ignored",
         {"C/Anm_Camera.zkanm", "C/Anm_Camera_Cut0.zkanm"},
         {1},
         {},
         nullptr},
        {"the digits lead the cut number", {"C/Anm_Camera_Cut2b.zkanm"}, {X, X, 0}, {}, nullptr},
        {"a cut past a byte is refused", {"C/Anm_Camera_Cut300.zkanm"}, {}, {}, "Cut number out of range"},
        {"an animation belongs to the first model of its folder",
         {"M/a.zkanm", "M/One.zkmdl", "M/Two.zkmdl", "M/b.zkanm", "N/Three.zkmdl"},
         {},
         {{0, 3}, {}, {}},
         nullptr},
        {"an animation without a model of its folder is skipped",
         {"M/One.zkmdl", "Other/a.zkanm"},
         {},
         {{}},
         "Animation owner model not found. Other/a.zkanm"},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Each row overwrites the same file. This works because constructing a database leaves no
        // Define.json registered, so the next one reads the new text.
        writeDefine("Rules", {{}, c.mResources, {}});
        mark();
        const cCinemaDatabase db("Rules");
        EXPECT_EQ(db.mCuts, c.mCuts);
        ASSERT_EQ(db.mModels.size(), c.mModelAnimations.size());
        for (size_t m = 0; m < db.mModels.size(); ++m)
            EXPECT_EQ(db.mModels[m].mAnimations, c.mModelAnimations[m]);
        if (c.mLog) {
            EXPECT_TRUE(contains(logSinceMark(), c.mLog)) << logSinceMark();
        }
    }
}

TEST_F(CinemaDatabaseTest, WrongShapesAreLoggedAndSkipped) {
    // The number and the array-valued mBgDir are passed over, and the object after them still sets
    // "Sea". Its ExArchives is an array where a text is expected, so that list stays empty.
    writeData(
        "Param/Cinema/Odd/Define.json",
        R"({"-":[7,{"mBgDir":["x"]},{"mBgDir":"Sea","ExArchives":["a.arc"]}],"Resource":["M/One.zkmdl",{},"M/a.zkanm"]})");
    mark();
    const cCinemaDatabase db("Odd");
    EXPECT_EQ(db.mBgDir, "Sea");
    EXPECT_TRUE(db.mExArchives.empty());
    ASSERT_EQ(db.mResources.size(), 4u) << "the object in Resource is skipped";
    ASSERT_EQ(db.mModels.size(), 1u);
    // Indices count the accepted resources only. The animation is third in the file but gets index
    // 1, because the object before it takes no place.
    EXPECT_EQ(db.mModels[0].mAnimations, (std::vector<uint16_t>{1}));
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "Param/Cinema/Odd/Define.json")) << log;

    // A root that is no object and a file that does not exist end alike: the database is built
    // with its two appended resources.
    writeData("Param/Cinema/Root/Define.json", "[1,2]");
    const cCinemaDatabase root("Root");
    EXPECT_EQ(root.mResources.size(), 2u) << "the script and the scene table only";
    const cCinemaDatabase missing("Missing");
    EXPECT_EQ(missing.mResources.size(), 2u);
}

TEST_F(CinemaDatabaseTest, SetupReadsTheListAndKeepsTheLaterOfEqualNames) {
    // Of the five elements two have the wrong shape and "A" comes twice, which leaves two
    // databases. "B" has no Define.json and is entered all the same.
    writeData(sCinema::kDatabasePath, R"({"Demo":["A",["x"],"B",{},"A"]})");
    writeDefine("A", {{{{"mBgDir", "First"}}}, {}, {}});
    sCinema cinema;
    mark();
    cinema.setup();
    EXPECT_EQ(cinema.getDatabaseCount(), 2u);
    ASSERT_NE(cinema.findDatabase(Vx::hashString("A")), nullptr);
    EXPECT_EQ(cinema.findDatabase(Vx::hashString("A"))->mName, "A");
    EXPECT_NE(cinema.findDatabase(Vx::hashString("B")), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), sCinema::kDatabasePath)) << "the wrong-shaped names are logged";
    EXPECT_FALSE(mFile->isRegistered(sCinema::kDatabasePath)) << "the list is released";
    EXPECT_FALSE(mFile->isRegistered("Param/Cinema/A/Define.json"));

    // The later of two equal names replaces the earlier entry.
    auto later = std::make_unique<cCinemaDatabase>("A");
    // Both entries have the same name and hash, so only the address tells the later one from the
    // earlier.
    const cCinemaDatabase* kept = later.get();
    cinema.addDatabase(std::move(later));
    EXPECT_EQ(cinema.findDatabase(Vx::hashString("A")), kept);
}

// The loader's states, step by step: each row acts and checks what the manager holds.
TEST_F(CinemaDatabaseTest, LoaderStates) {
    for (const char* name : {"A", "B"}) writeCinema(name);
    writeData(sCinema::kDatabasePath, tools::writeCinemaDatabase({"A", "B"}));
    sCinema cinema;
    cinema.setup();
    cCinemaDatabase* a = cinema.findDatabase(Vx::hashString("A"));
    cCinemaDatabase* b = cinema.findDatabase(Vx::hashString("B"));
    ASSERT_TRUE(a && b);
    // The cut defaults to 1; the rows that pass another number do so to see what is made of it.
    const auto load = [&](const char* name, uint8_t cut = 1) {
        return cinema.load({Vx::hashString(name), cut});
    };

    // Nothing prepared: play and cancel do nothing.
    cinema.play();
    cinema.cancel();
    EXPECT_FALSE(cinema.isPlaying());

    ASSERT_TRUE(load("A", 2));
    EXPECT_EQ(cinema.getCurrent(), a);
    EXPECT_EQ(a->mRefCount, 1u);
    // The reads run apart from load. Only after waitIdle are the archives registered and the task
    // prepared.
    mFile->waitIdle();
    EXPECT_TRUE(registered("Cinema_A.arc"));
    EXPECT_TRUE(registered("Ex/A.arc"));
    ASSERT_NE(cinema.getPrepared(), nullptr);
    EXPECT_EQ(cinema.getPrepared()->getDatabase(), a);
    EXPECT_EQ(cinema.getPrepared()->mCut, 1) << "without camera cuts the first is taken";

    // The same name: current at once, no read and no new preparation.
    const uint32_t generation = mFile->getReadGeneration();
    const tCinema* prepared = cinema.getPrepared();
    EXPECT_TRUE(load("A"));
    EXPECT_EQ(mFile->getReadGeneration(), generation);
    EXPECT_EQ(a->mRefCount, 1u);
    EXPECT_EQ(cinema.getPrepared(), prepared);

    // Another name: the current one is freed and its prepared task deleted.
    EXPECT_TRUE(load("B"));
    EXPECT_EQ(a->mRefCount, 0u);
    // The archives of A are gone at once, before the reads for B are waited for.
    EXPECT_FALSE(registered("Cinema_A.arc"));
    EXPECT_FALSE(registered("Ex/A.arc"));
    EXPECT_EQ(cinema.getCurrent(), b);
    mFile->waitIdle();
    ASSERT_NE(cinema.getPrepared(), nullptr);
    EXPECT_EQ(cinema.getPrepared()->getDatabase(), b);

    // Cancel drops the prepared task and the reference; a late preparation then does nothing.
    cinema.cancel();
    EXPECT_EQ(cinema.getPrepared(), nullptr);
    EXPECT_EQ(b->mRefCount, 0u);
    EXPECT_FALSE(registered("Cinema_B.arc"));
    // Called by hand to play the part of a notification that arrives after cancel.
    cinema.onLoaded();
    EXPECT_EQ(cinema.getPrepared(), nullptr) << "a freed cut-scene is not prepared";

    // An unknown name: warned, false, nothing current.
    ASSERT_TRUE(load("A"));
    mFile->waitIdle();
    mark();
    // A failed load still lets go of the cut-scene that was current, so the caller is left with
    // nothing to play.
    EXPECT_FALSE(load("Nobody"));
    EXPECT_TRUE(contains(logSinceMark(), "sCinema::load: Demo not found"));
    EXPECT_EQ(cinema.getCurrent(), nullptr);
    EXPECT_EQ(cinema.getPrepared(), nullptr) << "deleted before the lookup";
    EXPECT_EQ(a->mRefCount, 0u);

    // Play: the prepared task runs in list 5, and the current cut-scene is cleared.
    ASSERT_TRUE(load("A", 3));
    mFile->waitIdle();
    tCinema* first = cinema.getPrepared();
    ASSERT_NE(first, nullptr);
    cinema.play();
    EXPECT_TRUE(cinema.isPlaying());
    EXPECT_EQ(cinema.getRunning(), first);
    EXPECT_EQ(first->getList(), sCinema::kTaskList);
    EXPECT_EQ(cinema.getPrepared(), nullptr);
    // Only the current pointer is cleared. The reference passes to the running task, which is why
    // the next load of the same name brings the count to 2.
    EXPECT_EQ(cinema.getCurrent(), nullptr);

    // The same name again while its task runs: a second reference and no second read; the
    // archives stay until the last reference is given back.
    const uint32_t before = mFile->getReadGeneration();
    ASSERT_TRUE(load("A"));
    EXPECT_EQ(a->mRefCount, 2u);
    mFile->waitIdle();
    EXPECT_EQ(mFile->getReadGeneration(), before);
    ASSERT_NE(cinema.getPrepared(), nullptr);
    cinema.play();
    // No task frame has run since, so the killed task can still be read through the old pointer.
    // Its reference is given back at once, and the count drops from 2 to 1.
    EXPECT_EQ(first->getState(), Vx::Task::STATE_DYING) << "the running task is killed";
    EXPECT_EQ(a->mRefCount, 1u);
    EXPECT_TRUE(registered("Cinema_A.arc"));
    EXPECT_TRUE(registered("Ex/A.arc"));

    // requestEnd only raises the flag and the cut-scene goes on. stopRunning ends it, lowers the
    // flag and gives back the last reference.
    cinema.requestEnd();
    EXPECT_EQ(cinema.mbStopRequest, 1);
    cinema.stopRunning();
    EXPECT_EQ(cinema.mbStopRequest, 0);
    EXPECT_FALSE(cinema.isPlaying());
    EXPECT_EQ(a->mRefCount, 0u);
    EXPECT_FALSE(registered("Cinema_A.arc"));
    EXPECT_FALSE(registered("Ex/A.arc"));
    cinema.stopRunning();
    EXPECT_EQ(a->mRefCount, 0u) << "a free at count 0 does nothing";
    a->freeResource();
    EXPECT_EQ(a->mRefCount, 0u);
}

// A running cut-scene still playing when the manager goes is ended and freed.
TEST_F(CinemaDatabaseTest, ShutdownEndsTheRunningCutScene) {
    writeCinema("A");
    writeData(sCinema::kDatabasePath, tools::writeCinemaDatabase({"A"}));
    auto cinema = std::make_unique<sCinema>();
    cinema->setup();
    ASSERT_TRUE(cinema->load({Vx::hashString("A"), 1}));
    mFile->waitIdle();
    cinema->play();
    // Loading the same name again while it runs adds a second reference, held by the prepared
    // task. The manager has to give back both when it goes, or the archive would stay registered.
    ASSERT_TRUE(cinema->load({Vx::hashString("A"), 1}));
    mFile->waitIdle();
    tCinema* running = cinema->getRunning();
    ASSERT_NE(running, nullptr);
    // The task belongs to the task manager of the fixture, so its state can still be read after
    // the cinema manager is gone.
    cinema.reset();
    EXPECT_EQ(running->getState(), Vx::Task::STATE_DYING);
    EXPECT_FALSE(registered("Cinema_A.arc")) << "both references are given back";
}

}  // namespace
}  // namespace yoha::test
