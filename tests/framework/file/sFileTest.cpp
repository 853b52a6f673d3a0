/*
 * Exercises the file registry against a data folder on disk, from reading and releasing to
 * reloading and writing. A read normalises the path, returns the existing entry or opens a new
 * one, and hands its bytes to the first callback that accepts its kind; the handle then counts
 * references until the last release. Writes replace a file whole or leave the old one as it was.
 * Most reads here are synchronous, so a test can check the entry straight away, and log text is
 * compared from the last mark() onwards.
 */
#include "file/sFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "file/AtomicWrite.h"
#include "file/cFileReadCb.h"
#include "file/cResourceAudio.h"
#include "file/cResourceCsv.h"
#include "file/cResourceJson.h"
#include "file/iFileReadCb.h"
#include "system/Hash.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;
using yoha::test::TempDir;
namespace fs = std::filesystem;

class sFileTest : public FileFixture {};

TEST_F(sFileTest, HandlesAreCountedPerPath) {
    writeData("Param/a.bin", "abc");
    const int32_t first = mFile->read("Param/a.bin", sync());
    EXPECT_EQ(first, 1);  // the first handle of a run is 1
    // Another spelling of the same normalised path is the same entry.
    EXPECT_EQ(mFile->read("Param//x/../a.bin", sync()), first);
    EXPECT_EQ(mFile->findByHandle(first)->getRefCount(), 2);
    // A cPath also turns backslashes into the normal separator, so this spelling reaches the same
    // entry.
    EXPECT_EQ(mFile->getHandle(Vx::cPath("Param\\a.bin")), first);
    EXPECT_TRUE(mFile->isRegistered("./Param/a.bin"));
    EXPECT_NE(mFile->find("Param/a.bin"), nullptr);
    EXPECT_EQ(mFile->find("Param//a.bin"), nullptr);  // find hashes the text as passed
    EXPECT_EQ(mFile->findByPathHash(Vx::hashPath("Param/a.bin")), mFile->findByHandle(first));
    EXPECT_EQ(bytesOf(first), "abc");  // no callback takes ".bin": the bytes stay

    // The result tells whether the entry is gone. Two reads made the count 2, so the first release
    // gives false and the second true.
    EXPECT_FALSE(mFile->release(first));
    EXPECT_NE(mFile->findByHandle(first), nullptr);
    EXPECT_TRUE(mFile->release(first));
    EXPECT_EQ(mFile->findByHandle(first), nullptr);
    EXPECT_FALSE(mFile->isRegistered("Param/a.bin"));
    EXPECT_TRUE(mFile->release(first));  // an unknown handle changes nothing
    EXPECT_TRUE(mFile->release(12345));

    const int32_t again = mFile->read("Param/a.bin", sync());
    // Handles are not reused: the entry with handle 1 has gone, and the same path now gets 2. A
    // stale handle therefore cannot reach the new entry.
    EXPECT_EQ(again, 2);
    EXPECT_TRUE(mFile->releaseByPath("Param//a.bin"));  // a non-normalised text finds nothing
    EXPECT_TRUE(mFile->isRegistered("Param/a.bin"));
    EXPECT_TRUE(mFile->releaseByPath("Param/a.bin"));
    EXPECT_EQ(mFile->getEntryCount(), 0u);
}

TEST_F(sFileTest, FailedReadsLeaveNoEntryAndSayWhy) {
    writeData("Param/empty.bin", "");
    // A folder with a file's name must fail like a file that cannot be opened.
    std::filesystem::create_directories(mDir / "dataWin/Param/folder.bin");
    struct Case {
        const char* mPath;
        std::vector<std::string> mLines;
    };
    const Case cases[] = {
        {"Param/missing.bin",
         {"cFileContents::open: File Open Error [Param/missing.bin]",
          "sFile::read: SyncRead Failed [Param/missing.bin]"}},
        {"Param/empty.bin",
         {"cFileContents::open: File Size is Zero [Param/empty.bin]",
          "sFile::read: SyncRead Failed [Param/empty.bin]"}},
        {"Param/folder.bin", {"cFileContents::open: File Open Error [Param/folder.bin]"}},
        {"../outside.bin", {"sFile::read: Path is empty"}},
    };
    for (const Case& c : cases) {
        mark();
        EXPECT_EQ(mFile->read(c.mPath, sync()), -1) << c.mPath;
        const std::string log = logSinceMark();
        // The expected lines only have to be present, so further log output does not fail a case.
        // The last path climbs out of the data folder and is refused as empty before any open.
        for (const std::string& line : c.mLines) EXPECT_TRUE(contains(log, line)) << c.mPath << "\n" << log;
    }
    EXPECT_EQ(mFile->getEntryCount(), 0u);
}

// The kind is the hash of the lower-case extension, or of the whole name when there is none, and
// it selects the callback. An entry that no callback takes keeps its raw bytes.
TEST_F(sFileTest, KindsChooseTheCallback) {
    writeData("Param/table.CSV", "a,b");
    writeData("Param/data.json", R"({"k":[1]})");
    writeData("Param/data.txt", R"({"k":[2]})");
    writeData("Sound/se.ogg", "OggS");
    writeData("Script/README", "raw");
    writeData("Param/tree.zkmdl", "model");

    const int32_t csv = mFile->read("Param/table.CSV", sync());
    const Vx::cFileContents* entry = mFile->findByHandle(csv);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getKind(), Vx::cFileReadCbCsv::kKind);  // lowered before hashing
    // The callback gives up the bytes once the table is built, so only the resource remains.
    EXPECT_EQ(entry->getBuffer(), nullptr);
    EXPECT_NE(entry->getResource<Vx::cResourceCsv>(), nullptr);
    EXPECT_EQ(entry->getState(), Vx::cFileContents::STATE_COMPLETE);

    const int32_t json = mFile->read("Param/data.json", sync());
    EXPECT_NE(mFile->findByHandle(json)->getResource<Vx::cResourceJson>(), nullptr);

    // A kind set in the parameters overrides the extension, so this .txt file is parsed as JSON.
    Vx::sFile::READ_PARAM_T asJson = sync();
    asJson.mKind = Vx::cFileReadCbJson::kKind;
    const int32_t text = mFile->read("Param/data.txt", asJson);
    const auto* parsed = mFile->findByHandle(text)->getResource<Vx::cResourceJson>();
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getRoot().get("k").get(0).get<double>(), 2.0);

    mark();
    const int32_t sound = mFile->read("Sound/se.ogg", sync());
    const auto* audio = mFile->findByHandle(sound)->getResource<Vx::cResourceAudio>();
    ASSERT_NE(audio, nullptr);
    // Without a sound database the resource is still created, with index -1 and a log line, so
    // callers have to check the index.
    EXPECT_EQ(audio->getIndex(), -1);
    EXPECT_TRUE(contains(logSinceMark(), "cResourceAudio: Database not found (Sound/se.ogg)"));

    const int32_t raw = mFile->read("Script/README", sync());
    EXPECT_EQ(mFile->findByHandle(raw)->getKind(), Vx::hashString("readme"));
    EXPECT_EQ(bytesOf(raw), "raw");

    const int32_t model = mFile->read("Param/tree.zkmdl", sync());
    // The five bytes "model" are no valid model, yet the read succeeds and leaves an entry without
    // a resource.
    EXPECT_EQ(mFile->findByHandle(model)->getResource(), nullptr);
}

// Records the entries it builds; it never takes an engine kind.
class RecordingCb : public Vx::iFileReadCb {
public:
    RecordingCb(uint32_t kind, std::vector<std::string>& log) : mKind(kind), mLog(log) {}
    bool accepts(uint32_t kind) const override { return kind == mKind; }
    void build(Vx::cFileContents& entry) const override {
        mLog.push_back(entry.getPath().getFullPath());
        entry.releaseBuffer();
    }

private:
    uint32_t mKind;
    // Held by reference, which also lets the const build method append to it. The vector must
    // outlive every build that uses this callback.
    std::vector<std::string>& mLog;
};

TEST_F(sFileTest, GameCallbacksComeAfterTheEngineOnes) {
    std::vector<std::string> built;
    // This callback accepts JSON but never sees a.json, because the engine's own JSON callback is
    // asked first. Only the unclaimed "tbl" kind reaches a game callback.
    mFile->addReadCallback(new RecordingCb(Vx::cFileReadCbJson::kKind, built));
    mFile->addReadCallback(new RecordingCb(Vx::hashString("tbl"), built));
    writeData("a.json", "{}");
    writeData("b.tbl", "x");
    mFile->read("a.json", sync());
    mFile->read("b.tbl", sync());
    EXPECT_EQ(built, std::vector<std::string>{"b.tbl"});
}

TEST_F(sFileTest, DependentsAreReadAfterTheirParent) {
    std::vector<std::string> built;
    mFile->addReadCallback(new RecordingCb(Vx::hashString("tbl"), built));
    writeData("Model/a.tbl", "a");
    writeData("Model/b.tbl", "b");
    writeData("Model/c.tbl", "c");
    const std::vector<Vx::cPath> depend = {"Model/c.tbl", "Model/b.tbl"};
    Vx::sFile::READ_PARAM_T param = sync();
    // The parameters hold just a pointer to the list, so the vector has to stay alive during the
    // read.
    param.mpDepend = &depend;
    const int32_t parent = mFile->read("Model/a.tbl", param);
    // The parent is built first, then the dependents in the order of the list, c before b. All
    // three are done when the synchronous read returns.
    EXPECT_EQ(built, (std::vector<std::string>{"Model/a.tbl", "Model/c.tbl", "Model/b.tbl"}));
    EXPECT_NE(mFile->find("Model/b.tbl"), nullptr);
    // A second request of an existing entry brings no new dependents and no new load.
    const std::vector<Vx::cPath> more = {"Model/x.tbl"};
    param.mpDepend = &more;
    EXPECT_EQ(mFile->read("Model/a.tbl", param), parent);
    EXPECT_FALSE(mFile->isRegistered("Model/x.tbl"));
}

TEST_F(sFileTest, WrongLetterCaseLoadsWithOneWarning) {
    writeData("Param/Game/Data.JSON", R"({"k":[]})");
    mark();
    const int32_t handle = mFile->read("param/game/data.json", sync());
    ASSERT_NE(handle, -1);
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "[WARNING #")) << log;
    EXPECT_TRUE(contains(log,
                         "cFileContents::open: File path case mismatch [dataWin/param/game/data.json != "
                         "dataWin/Param/Game/Data.JSON]"))
        << log;
    EXPECT_NE(mFile->findByHandle(handle)->getResource<Vx::cResourceJson>(), nullptr);
    // The entry keeps the spelling it was asked for.
    EXPECT_NE(mFile->find("param/game/data.json"), nullptr);

    // No match in any case is still a missing file; the data root itself is not searched
    // above, and working-folder paths are taken exactly.
    EXPECT_EQ(mFile->read("param/game/other.json", sync()), -1);
    std::string found;
    // The name of the data root has to match exactly; only the parts below it are compared without
    // regard to case.
    EXPECT_FALSE(Vx::findDataFileNoCase("DATAWIN/Param/Game/Data.JSON", found));
    // The two parent steps leave param and then dataWin, so the path points outside the root and
    // is refused.
    EXPECT_FALSE(Vx::findDataFileNoCase("dataWin/param/../../T.log", found));
    EXPECT_TRUE(Vx::findDataFileNoCase("dataWin/PARAM/GAME/data.json", found));
    EXPECT_EQ(found, "dataWin/Param/Game/Data.JSON");
}

TEST_F(sFileTest, ReloadRereadsOnlyChangedFiles) {
    writeData("Param/a.bin", "old");
    const auto file = mDir / "dataWin/Param/a.bin";
    // The file is dated two hours back so that the rewrite below surely gets a different time. Two
    // writes in quick succession could otherwise carry the same stamp, and reload would see no
    // change.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(2));
    const int32_t first = mFile->read("Param/a.bin", sync());

    // An unchanged file keeps its handle, and reload adds no reference to it.
    EXPECT_EQ(mFile->reload("Param/a.bin"), first);
    EXPECT_EQ(bytesOf(first), "old");
    EXPECT_EQ(mFile->findByHandle(first)->getRefCount(), 1);

    writeData("Param/a.bin", "new");
    mark();
    const int32_t second = mFile->reload("Param/a.bin");
    // A changed file gets a new entry and the old handle stops working, so callers must go on with
    // the returned one.
    EXPECT_NE(second, first);
    EXPECT_EQ(mFile->findByHandle(first), nullptr);
    EXPECT_EQ(bytesOf(second), "new");
    EXPECT_TRUE(contains(logSinceMark(), "sFile::reload: Success [Param/a.bin]"));

    mark();
    EXPECT_EQ(mFile->reload("Param/none.bin"), -1);
    EXPECT_TRUE(contains(logSinceMark(), "sFile::reload: Failed [Param/none.bin]"));
}

TEST_F(sFileTest, FileTimesBeforeAndAfter1970) {
    writeData("t.bin", "x");
    const auto file = mDir / "dataWin/t.bin";
    const auto epoch = fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(0));
    // One day after the epoch is 2 January 1970, which the stored time below has to show.
    fs::last_write_time(file, epoch + std::chrono::hours(24));
    const int32_t handle = mFile->read("t.bin", sync());
    const Vx::cFileContents* entry = mFile->findByHandle(handle);
    EXPECT_EQ(entry->getStoredFileTime().mYear, 1970);
    EXPECT_EQ(entry->getStoredFileTime().mDay, 2);
    fs::last_write_time(file, epoch + std::chrono::hours(48));
    EXPECT_FALSE(entry->isChanged());  // two early times count as unchanged
    // 400 days after the epoch is 5 February 1971, late enough for the difference to count as a
    // change.
    fs::last_write_time(file, epoch + std::chrono::hours(24 * 400));
    EXPECT_TRUE(entry->isChanged());
}

TEST_F(sFileTest, WriteCreatesOneFolderLevelAndReplacesWhole) {
    mark();
    EXPECT_TRUE(mFile->write("Savedata/system", "12345", 5));
    EXPECT_EQ(TempDir::read(mDir / "dataWin/Savedata/system"), "12345");
    // The shorter text must replace the file, not overwrite its start, which would leave "ab345".
    EXPECT_TRUE(mFile->write("Savedata/system", "ab", 2));
    EXPECT_EQ(TempDir::read(mDir / "dataWin/Savedata/system"), "ab");
    // A leading slash means the working folder, and a path without one goes below dataWin.
    EXPECT_TRUE(mFile->write("/YohaConfig.json", "{}", 2));
    EXPECT_EQ(TempDir::read(mDir / "YohaConfig.json"), "{}");

    // Only one missing folder level is made. This path needs two, New and Two, so the write fails
    // and must not leave New behind.
    EXPECT_FALSE(mFile->write("New/Two/file.bin", "x", 1));
    EXPECT_TRUE(contains(logSinceMark(), "sFile::write: Directory Make Failed. dataWin/New/Two"));
    EXPECT_FALSE(fs::exists(mDir / "dataWin/New"));

    EXPECT_FALSE(mFile->write("Savedata/system", "", 0));  // nothing to write
    EXPECT_EQ(TempDir::read(mDir / "dataWin/Savedata/system"), "ab");
    EXPECT_FALSE(mFile->write("../../escape", "x", 1));  // above the working folder

    // Only the written files remain: no temporary file is left behind.
    size_t count = 0;
    for (const auto& item : fs::directory_iterator(mDir / "dataWin/Savedata")) {
        (void)item;
        ++count;
    }
    EXPECT_EQ(count, 1u);
}

TEST_F(sFileTest, ShortWriteFailsAndKeepsTheOldFile) {
    const std::string old = "the old contents";
    ASSERT_TRUE(mFile->write("Savedata/game00", old.data(), static_cast<uint32_t>(old.size())));
    // A file-size limit makes the write stop part-way, as a full disk would.
    struct sigaction ignore {};
    struct sigaction previous {};
    // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call reports an error instead.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, to 8 bytes, so the process may raise it again without
    // special rights. The 4096-byte write below cannot finish.
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string bigger(4096, 'n');
    const bool written = mFile->write("Savedata/game00", bigger.data(), static_cast<uint32_t>(bigger.size()));
    // The limit is lifted before the signal handling is restored and before any check runs, since
    // the limit applies to every file this process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(TempDir::read(mDir / "dataWin/Savedata/game00"), old);
    size_t count = 0;
    for (const auto& item : fs::directory_iterator(mDir / "dataWin/Savedata")) {
        (void)item;
        ++count;
    }
    // The unfinished temporary file has to be removed as well, leaving game00 alone in the folder.
    EXPECT_EQ(count, 1u);
}

// Half-way through a write, the temporary file's descriptor is swapped for a read-only one:
// the rest of the bytes cannot reach the file, as on a full disk. (A file-size limit would
// stop the log's own line too.)
void breakTemporaryFile(const char* tempPath) {
    std::error_code error;
    // The links under /proc/self/fd hold absolute paths, so the temporary path is made absolute
    // and free of links before the comparison.
    const fs::path temp = fs::weakly_canonical(tempPath, error);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const fs::path target = fs::read_symlink(entry.path(), error);
        // Descriptors whose link cannot be read, or that belong to another file, are left alone.
        if (error || target != temp) continue;
        const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
        // dup2 puts the read-only file under the writer's own descriptor number. The writer keeps
        // using that number, and its next write fails because the descriptor is not open for
        // writing.
        dup2(readOnly, std::stoi(entry.path().filename().string()));
        // Only the extra descriptor is closed; the swapped one stays open for the writer to close.
        close(readOnly);
    }
}

TEST_F(sFileTest, ABrokenWriteIsAWriteFailure) {
    ASSERT_TRUE(mFile->write("Savedata/game00", "old", 3));
    Vx::setAtomicWriteHook(breakTemporaryFile);
    mark();
    const bool written = mFile->write("Savedata/game00", "the new contents", 16);
    // The hook is global, so it is cleared right after the write, before a failed check could
    // leave it set for later tests.
    Vx::setAtomicWriteHook(nullptr);
    EXPECT_FALSE(written);
    // The file was opened and failed later, so the log must name a write failure and not an open
    // failure.
    EXPECT_TRUE(contains(logSinceMark(), "sFile::write: Write Failed. dataWin/Savedata/game00"))
        << logSinceMark();
    EXPECT_EQ(TempDir::read(mDir / "dataWin/Savedata/game00"), "old");
}

// A file that cannot be made is an open failure, whoever runs the test (root included):
// a folder of its path is a file, or a folder stands where the file would go.
TEST_F(sFileTest, FileThatCannotBeCreatedIsAnOpenFailure) {
    ASSERT_TRUE(mFile->write("Savedata/game00", "x", 1));
    fs::create_directories(mDir / "dataWin/Savedata/folder");
    for (const char* path : {"Savedata/game00/inside", "Savedata/folder"}) {
        mark();
        EXPECT_FALSE(mFile->write(path, "abc", 3)) << path;
        const std::string log = logSinceMark();
        EXPECT_TRUE(contains(log, std::string("sFile::write: File Open Failed. dataWin/") + path)) << log;
        // The two failures have separate messages, and a file that was never opened must not be
        // reported as a broken write.
        EXPECT_FALSE(contains(log, "Write Failed")) << log;
    }
    EXPECT_EQ(TempDir::read(mDir / "dataWin/Savedata/game00"), "x");
    EXPECT_TRUE(fs::is_directory(mDir / "dataWin/Savedata/folder"));
}

}  // namespace

namespace {

TEST(sFileThreads, CountFollowsTheProcessorsWithinOneToEight) {
    // std::thread::hardware_concurrency may return 0 when the number is unknown, and there must
    // still be one loader. Values in range pass unchanged, and 16 is cut to 8.
    EXPECT_EQ(Vx::sFile::clampThreadCount(0), 1u);
    EXPECT_EQ(Vx::sFile::clampThreadCount(3), 3u);
    EXPECT_EQ(Vx::sFile::clampThreadCount(16), 8u);
}

}  // namespace
