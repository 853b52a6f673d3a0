/*
 * Runs the yoha-col program as a child process and checks its exit status and both output streams,
 * then tests the text parser behind it directly. The first test turns kStageText into a grid file,
 * loads that file through the file manager and asks the loaded grid and the program's ray command
 * the same questions. The second walks through bad input files and bad command lines. The last
 * calls parseCollisionText, triangleEdges and headerAround without a process. All but the failure
 * files rest on kStageText, so a change to it shifts counts, distances and edge lists across the
 * tests.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "collision/cCollisionGridWriter.h"
#include "collision/cResourceCollisionGrid.h"
#include "framework/file/FileTestSupport.h"
#include "YohaTestPaths.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;
using yoha::test::TempDir;

// What one run left behind. status is the exit code, or -1 if the process did not exit normally, a
// value that no case expects.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A floor of two triangles at y = 0 (x and z from 0 to 100) and a block owner standing on it.
constexpr const char* kStageText =
    "# floor\n"
    "v 0 0 0\nv 0 0 100\nv 100 0 0\nv 100 0 100\n"
    "t 0 1 2\nt 2 1 3\n"
    "o  # a step, with its edges given\n"
    "v 10 20 10\nv 10 20 30\nv 30 20 10\n"
    "t 0 1 2\n"
    "e 0 1\n";

// yoha-col started through the shell, in the fixture's working folder with a data root.
class YohaCol : public yoha::test::FileFixture {
protected:
    // Runs one command and waits for it. args reaches the shell as it stands, so callers wrap
    // paths with quoted(), and a path must not contain a single quote itself. The log files are
    // overwritten by the next call, which is why their text is copied into the Outcome here.
    Outcome col(const std::string& args) {
        const std::string command = "'" YOHA_COL_PATH "' " + args + " >'" + (mLogs / "out").string() + "' 2>'" +
                                    (mLogs / "err").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(mLogs / "out"),
                TempDir::read(mLogs / "err")};
    }
    std::string quoted(const std::filesystem::path& path) const { return "'" + path.string() + "'"; }

    // A folder apart from mDir, so captured output does not mix with the files under test.
    TempDir mLogs;
};

// The 100 by 100 floor needs three cells of 40 along each side, because two would cover just 80.
// The counts in the printed summary are sums over both owners: 4 + 3 vertices and 2 + 1 triangles.
TEST_F(YohaCol, MadeGridLoadsThroughTheFileManagerAndAnswersTheSameRay) {
    const auto text = mDir.write("stage.txt", kStageText);
    const auto out = mDir / "dataWin/Stage01/CollisionFieldStatic.col";
    std::filesystem::create_directories(out.parent_path());
    const Outcome made = col("make " + quoted(text) + " " + quoted(out) + " --cell 40 --plane 1");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_NE(made.out.find("7 vertices, 3 triangles, 2 owners, 3 x 3 cells of 40"), std::string::npos) << made.out;

    // The file was written under dataWin but is asked for without that folder, since the file
    // manager resolves names against its data root.
    const Vx::cFileContents* entry = mFile->findByHandle(mFile->read("Stage01/CollisionFieldStatic.col", sync()));
    ASSERT_NE(entry, nullptr);
    const Grid* grid = entry->getResource<Grid>();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->getReadError().empty());
    ASSERT_EQ(grid->getOwners().size(), 2u);
    // Two triangles have six sides, and the diagonal they share counts once, leaving 5. The step
    // gave an edge of its own, so nothing was derived for it.
    EXPECT_EQ(grid->getOwners()[0].mEdgeCount, 5);  // the floor's sides
    EXPECT_EQ(grid->getOwners()[1].mEdgeCount, 1);  // the step's one given edge

    struct Case {
        const char* args;
        float distance;
        const char* printed;
    };
    // The first ray meets the step at y = 20 before the floor, so the nearest hit wins: 50 - 20 =
    // 30. The second passes beside the step and falls 50 to the floor; the third is the same ray
    // cut one unit short. The last starts below the floor and goes up, meeting it from behind its
    // upward normal, which does not count as a hit.
    const Case cases[] = {
        {"15 50 15 0 -1 0 100", 30, "distance 30 point 15 20 15 normal 0 1 0\n"},
        {"60 50 60 0 -1 0 100", 50, "distance 50 point 60 0 60 normal 0 1 0\n"},
        {"60 50 60 0 -1 0 49", Grid::kNoHit, "no hit\n"},
        {"60 -5 60 0 1 0 100", Grid::kNoHit, "no hit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        float v[7];
        // The one string supplies the numbers here and the command line below, so both sides are
        // sure to get the same ray.
        ASSERT_EQ(std::sscanf(c.args, "%f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 7);
        Grid::RAY_QUERY_T query;
        query.mRay = {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
        query.mLength = v[6];
        EXPECT_EQ(grid->raycast(query).mDistance, c.distance);
        const Outcome printed = col("ray " + quoted(out) + " " + c.args);
        EXPECT_EQ(printed.status, 0) << printed.err;
        // "-0" and "0" are the same normal component.
        std::string text = printed.out;
        // Removes the minus sign from each lone "-0" until none is left: "normal -0 1 -0" becomes
        // "normal 0 1 0". The space before and the space or newline after keep values such as -0.5
        // untouched.
        for (size_t at; (at = text.find(" -0 ")) != std::string::npos || (at = text.find(" -0\n")) != std::string::npos;) {
            text.erase(at + 1, 1);
        }
        EXPECT_EQ(text, c.printed);
    }
}

// Status 1 stands for an input file that is missing, malformed or refused, and then stderr holds
// exactly one line. Status 2 stands for a wrong command line, where the number of lines is left
// open. In both groups stdout stays empty.
TEST_F(YohaCol, FailuresExitWithOneLine) {
    const auto good = mDir.write("good.txt", kStageText);
    const auto badLine = mDir.write("bad-line.txt", "v 0 0 0\nq 1 2\n");
    // Two vertices allow indices 0 and 1, so the 2 in the third line is out of range.
    const auto badIndex = mDir.write("bad-index.txt", "v 0 0 0\nv 1 0 0\nt 0 1 2\n");
    const auto notAGrid = mDir.write("old.col", std::string("\x01\x02\x03\x04 not a grid", 16));
    ASSERT_EQ(col("make " + quoted(good) + " " + quoted(mDir / "good.col") + " --cell 40 --plane 0").status, 0);
    std::string damaged = TempDir::read(mDir / "good.col");
    // Losing the last three bytes leaves the start of the file intact, so the version check passes
    // and the refusal comes from the cell data.
    damaged.resize(damaged.size() - 3);
    const auto cut = mDir.write("cut.col", damaged);
    const std::string out = quoted(mDir / "out.col");
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // Some command-line errors name the cut grid on purpose. They must still end with status 2,
    // which shows that the arguments are checked before a broken file can be reported.
    const Case cases[] = {
        {"make " + quoted(badLine) + " " + out + " --cell 40 --plane 1", 1, "line 2: unknown line \"q\""},
        {"make " + quoted(badIndex) + " " + out + " --cell 40 --plane 1", 1, "line 3: a triangle takes 3 indices"},
        {"make " + quoted(mDir / "missing.txt") + " " + out + " --cell 40 --plane 1", 1, "cannot read"},
        {"ray " + quoted(notAGrid) + " 0 0 0 0 1 0 10", 1, "refused: wrong version"},
        {"ray " + quoted(cut) + " 0 0 0 0 1 0 10", 1, "refused: cell"},
        {"ray " + quoted(mDir / "missing.col") + " 0 0 0 0 1 0 10", 1, "cannot read"},
        {"make " + quoted(good) + " " + out + " --cell 0 --plane 1", 2, "cell size"},
        {"make " + quoted(good) + " " + out + " --plane 1", 2, "--cell SIZE"},
        {"ray " + quoted(cut) + " 0 0 x 0 1 0 10", 2, "not a number: x"},
        {"ray " + quoted(cut) + " 0 0 0 0 1 0", 2, "ray takes"},
        {"spin", 2, "unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = col(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.status == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_EQ(r.out, "");
    }
    // The failing make runs all name this one output path, so a file here would mean that one of
    // them wrote something before it gave up.
    EXPECT_FALSE(std::filesystem::exists(mDir / "out.col"));
}

// Triangle and edge indices start again at 0 for each owner, which is why the step's triangle is
// "0 1 2" too. An "e" line switches deriveEdges off for its owner; the floor has none and keeps it
// on.
TEST(CollisionText, OwnersEdgesAndDerivedSides) {
    const std::vector<yoha::tools::CollisionOwnerDesc> owners = yoha::tools::parseCollisionText(kStageText);
    ASSERT_EQ(owners.size(), 2u);
    EXPECT_TRUE(owners[0].deriveEdges);
    EXPECT_EQ(owners[0].triangles, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_FALSE(owners[1].deriveEdges);
    EXPECT_EQ(owners[1].edges, (std::vector<uint32_t>{0, 1}));
    // A flat list of index pairs in order of first appearance. Triangle 0 1 2 gives 0-1, 1-2 and
    // 2-0; triangle 2 1 3 adds 1-3 and 3-2, while its side 2-1 is skipped because 1-2 is already
    // there.
    EXPECT_EQ(yoha::tools::triangleEdges(owners[0].triangles),
              (std::vector<uint32_t>{0, 1, 1, 2, 2, 0, 1, 3, 3, 2}));
    const Grid::HEADER_T h = yoha::tools::headerAround(owners, 40, 1);
    EXPECT_EQ(h.mColumns, 3);
    EXPECT_EQ(h.mRows, 3);
    EXPECT_EQ(h.mOriginU, 0.0f);
    // Half of the three cells' 120 units, so the centre is that of the grid and not of the floor,
    // which would be 50.
    EXPECT_EQ(h.mCenterU, 60.0f);
}

}  // namespace
