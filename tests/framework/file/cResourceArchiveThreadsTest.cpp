/*
 * Loads whole archives through the file manager and checks what its worker threads leave behind. A
 * read hands back a handle, workers register the members as entries of their own in two passes,
 * and the archive then holds a reference to each member it registered. Tests therefore wait for
 * the manager to become idle, or read synchronously, before they look at entries, counts or the
 * log. Releasing an archive releases its members, and one shared by two archives stays until both
 * are gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "file/cDearchiveThread.h"
#include "file/cResourceArchive.h"
#include "file/cResourceJson.h"
#include "file/iFileReadCb.h"
#include "support/ArchiveWriter.h"
#include "system/Hash.h"

namespace {

using yoha::test::archiveEntryAt;
using yoha::test::ArchiveMember;
using yoha::test::ArchiveOptions;
using yoha::test::contains;
using yoha::test::FileFixture;
using yoha::test::putU32;
using yoha::test::writeArchive;

// Notes, for every ".probe" member it builds, whether it ran on a dearchive worker and
// whether every ".bin" member named in the list was complete by then.
class ProbeCb : public Vx::iFileReadCb {
public:
    // The kind is the hash of the extension without its dot, so this matches names ending in
    // ".probe".
    static constexpr uint32_t kKind = Vx::hashStringConst("probe");
    struct Note {
        std::string mPath;
        bool mbOnWorker;
        bool mbFirstPassReady;
    };

    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override {
        bool ready = true;
        for (const std::string& path : mFirstPass) {
            ready = ready && Vx::sFile::get()->find(path) != nullptr;
        }
        // Several workers can build at once, so the list of notes needs the lock. It is taken
        // after the lookups, so it is not held during calls into the manager.
        std::lock_guard<std::mutex> lock(mMutex);
        mNotes.push_back({entry.getPath().getFullPath(), Vx::cDearchiveThread::isWorkerThread(), ready});
        entry.releaseBuffer();
    }

    // Not guarded by the mutex: it has to be filled before the archive is read and left alone
    // afterwards.
    std::vector<std::string> mFirstPass;
    mutable std::mutex mMutex;
    mutable std::vector<Note> mNotes;
};

class ArchiveThreadsTest : public FileFixture {
protected:
    // Four threads let members of one archive, and whole archives, be worked on at the same time.
    ArchiveThreadsTest() : FileFixture(4) {}

    // read() returns the handle before the work is done; archive and members are complete only
    // after waitIdle().
    int32_t loadAsync(const std::string& path) {
        const int32_t handle = mFile->read(path);
        mFile->waitIdle();
        return handle;
    }
    std::string member(const std::string& path) const {
        const Vx::cFileContents* entry = mFile->find(path);
        return entry ? bytesOf(entry->getHandle()) : "<missing>";
    }
};

TEST_F(ArchiveThreadsTest, EveryKindRegistersItsMembers) {
    const std::vector<ArchiveMember> members = {
        {"Param/a.json", R"({"List":[{"x":"1"}]})", 0},
        {"Data/b.bin", std::string(100000, 'b'), 0},
        {"Data/c.bin", "c", 1},
    };
    const struct {
        const char* mName;
        ArchiveOptions mOptions;
    } kinds[] = {{"plain", {false, false}},
                 {"lz4", {false, true}},
                 {"scrambled", {true, false}},
                 {"both", {true, true}}};
    for (const auto& kind : kinds) {
        // The same file name serves all four kinds. That works because each round ends with the
        // archive released: an entry still registered would be found again and the new bytes never
        // read.
        writeData("Arc/k.arc", writeArchive(members, kind.mOptions));
        const int32_t handle = loadAsync("Arc/k.arc");
        const Vx::cFileContents* archive = mFile->findByHandle(handle);
        ASSERT_NE(archive, nullptr) << kind.mName;
        const auto* resource = archive->getResource<Vx::cResourceArchive>();
        ASSERT_NE(resource, nullptr) << kind.mName;
        EXPECT_EQ(resource->getMembers().size(), 3u);
        EXPECT_EQ(archive->getBuffer(), nullptr);  // the archive's bytes go once registered
        EXPECT_EQ(mFile->getArchiveHandles(), std::vector<uint32_t>{static_cast<uint32_t>(handle)});

        EXPECT_EQ(member("Data/b.bin"), std::string(100000, 'b')) << kind.mName;
        EXPECT_EQ(member("Data/c.bin"), "c") << kind.mName;
        const Vx::cFileContents* json = mFile->find("Param/a.json");
        ASSERT_NE(json, nullptr);
        EXPECT_TRUE(json->isFromArchive());
        // Members count as synchronous although the archive itself was read asynchronously.
        EXPECT_EQ(json->getSync(), 1);
        ASSERT_NE(json->getResource<Vx::cResourceJson>(), nullptr) << kind.mName;
        EXPECT_EQ(json->getResource<Vx::cResourceJson>()->getRoot().get("List").get(0).get("x").to_str(),
                  "1");

        EXPECT_TRUE(mFile->release(handle));  // the members go with their only holder
        EXPECT_EQ(mFile->getEntryCount(), 0u) << kind.mName;
        EXPECT_TRUE(mFile->getArchiveHandles().empty());
    }
}

TEST_F(ArchiveThreadsTest, SecondPassBuildsOnWorkersAfterTheFirst) {
    // The test goes on using this pointer after handing it to the manager, which has to keep the
    // callback alive until TearDown().
    auto* probe = new ProbeCb;
    std::vector<ArchiveMember> members;
    // Second-pass members first in the directory: the pass decides, not the order.
    for (int i = 0; i < 6; ++i) members.push_back({"Pass1/p" + std::to_string(i) + ".probe", "p", 1});
    // 40 members of 5000 to 5039 bytes keep the workers busy, so a second pass begun too early
    // would probably find one of them missing.
    for (int i = 0; i < 40; ++i) {
        const std::string path = "Pass0/m" + std::to_string(i) + ".bin";
        members.push_back({path, std::string(5000 + i, 'x'), 0});
        probe->mFirstPass.push_back(path);
    }
    // Has to come before the read, or the ".probe" members would be built without it.
    mFile->addReadCallback(probe);
    writeData("two.arc", writeArchive(members, {true, true}));
    const int32_t handle = loadAsync("two.arc");
    ASSERT_NE(mFile->findByHandle(handle), nullptr);
    std::lock_guard<std::mutex> lock(probe->mMutex);
    ASSERT_EQ(probe->mNotes.size(), 6u);
    for (const ProbeCb::Note& note : probe->mNotes) {
        EXPECT_TRUE(note.mbOnWorker) << note.mPath;
        EXPECT_TRUE(note.mbFirstPassReady) << note.mPath;
    }
}

TEST_F(ArchiveThreadsTest, SharedMemberLivesWhileEitherArchiveHoldsIt) {
    writeData("one.arc", writeArchive({{"S/shared.bin", "shared", 0}, {"X/one.bin", "1", 0}}));
    // The shared member has different bytes here, which shows whose copy was kept. Both archives
    // load at once, so either may come first.
    writeData("two.arc", writeArchive({{"S/shared.bin", "other", 0}, {"Y/two.bin", "2", 1}}, {false, true}));
    const int32_t one = mFile->read("one.arc");
    const int32_t two = mFile->read("two.arc");
    mFile->waitIdle();
    const Vx::cFileContents* shared = mFile->find("S/shared.bin");
    ASSERT_NE(shared, nullptr);
    // One reference for each archive, although the bytes were registered once.
    EXPECT_EQ(shared->getRefCount(), 2);
    const std::string first = member("S/shared.bin");
    EXPECT_TRUE(first == "shared" || first == "other");  // registered once, by whichever came first

    // The shared member goes from 2 references to 1 and keeps its bytes, even if they came from
    // this archive; "X/one.bin" goes from 1 to 0 and disappears.
    EXPECT_TRUE(mFile->release(one));
    EXPECT_EQ(member("S/shared.bin"), first);
    EXPECT_FALSE(mFile->isRegistered("X/one.bin"));
    EXPECT_TRUE(mFile->isRegistered("Y/two.bin"));
    EXPECT_TRUE(mFile->release(two));
    EXPECT_FALSE(mFile->isRegistered("S/shared.bin"));
    EXPECT_EQ(mFile->getEntryCount(), 0u);
}

// A refused archive still ends as a finished entry with a valid handle, so nobody waits for it
// forever; it just has no resource and no buffer. An archive without members ends the same way,
// but no message is expected for it.
TEST_F(ArchiveThreadsTest, RefusedArchivesBecomeReadyWithoutMembers) {
    const std::vector<ArchiveMember> members = {{"R/a.bin", "aaaa", 0}, {"R/b.bin", "bbbb", 1}};
    const std::string plain = writeArchive(members);
    const std::string packed = writeArchive(members, {false, true});
    struct Case {
        const char* mName;
        std::string mBytes;
        const char* mLine;
    };
    std::string magic = plain;
    magic[1] = 'x';
    std::string directory = plain;
    // Offset 8 holds the entry count and offset 12, patched below, the unpacked size.
    putU32(directory, 8, 50);
    std::string huge = packed;
    putU32(huge, 12, 0xFFFFFF00u);
    const Case cases[] = {
        {"magic", magic, "cResourceArchive::HEAD_T::isValid: Invalid Header"},
        {"version", writeArchive(members, {false, false, 0, 2}),
         "cResourceArchive::HEAD_T::isValid: Old Version 2 -> 3"},
        {"directory", directory,
         "cResourceArchive::regist: directory of 50 entries is past the end. bad.arc"},
        {"lz4", packed.substr(0, packed.size() - 3), "cResourceArchive::regist: decompress failed. bad.arc"},
        {"ratio", huge, "is too large for"},
        {"empty", writeArchive({}), nullptr},
    };
    for (const Case& c : cases) {
        // log() returns the whole file, so without a fresh one a line from an earlier case could
        // satisfy this one.
        restartLogger();
        writeData("bad.arc", c.mBytes);
        // With a synchronous read the archive is settled on return, so no waitIdle() is needed.
        const int32_t handle = mFile->read("bad.arc", sync());
        const Vx::cFileContents* archive = mFile->findByHandle(handle);
        ASSERT_NE(archive, nullptr) << c.mName;
        EXPECT_EQ(archive->getResource(), nullptr) << c.mName;
        EXPECT_EQ(archive->getBuffer(), nullptr) << c.mName;
        EXPECT_FALSE(mFile->isRegistered("R/a.bin")) << c.mName;
        if (c.mLine) {
            EXPECT_TRUE(contains(log(), c.mLine)) << c.mName << "\n" << log();
        }
        // Frees the name "bad.arc", so the next case reads its own bytes instead of finding this
        // entry.
        EXPECT_TRUE(mFile->release(handle));
    }
}

TEST_F(ArchiveThreadsTest, DamagedOrEmptyMembersAreSkipped) {
    const std::string longName = "Long/" + std::string(86, 'x') + ".bin";
    // Two of these five members survive: the plain one and the one with the 95-character name. The
    // others fail for being empty, for lying outside the data and for climbing above the root, and
    // none of them stops the rest.
    std::string bytes = writeArchive({{"M/ok.bin", "ok", 0},
                                      {"M/empty.bin", "", 0},
                                      {"M/outside.bin", "zz", 1},
                                      {"../escape.bin", "e", 0},
                                      {longName, "long", 1}});
    // Entry 2 is "M/outside.bin". The five bodies together have just 9 bytes, so 1000 points far
    // beyond them.
    putU32(bytes, archiveEntryAt(2) + 96, 1000);
    writeData("m.arc", bytes);
    mark();
    const int32_t handle = mFile->read("m.arc", sync());
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "File Size is 0 [M/empty.bin]")) << log;
    EXPECT_TRUE(contains(log, "member M/outside.bin lies outside the data area. m.arc")) << log;
    EXPECT_TRUE(contains(log, "ルートフォルダより上のパスは定義できません。[../escape.bin]")) << log;
    EXPECT_EQ(member("M/ok.bin"), "ok");
    EXPECT_EQ(member(longName), "long");
    EXPECT_FALSE(mFile->isRegistered("M/empty.bin"));
    EXPECT_FALSE(mFile->isRegistered("M/outside.bin"));
    EXPECT_EQ(mFile->findByHandle(handle)->getResource<Vx::cResourceArchive>()->getMembers().size(), 2u);
}

TEST_F(ArchiveThreadsTest, WrongScrambleByteLeavesMembersThatFailToBuild) {
    // The data is scrambled with a byte one bit off the one the loader uses. The directory is
    // still readable, so the archive is accepted and the member registered; the damage shows only
    // when its text is parsed.
    writeData("s.arc",
              writeArchive({{"P/s.json", R"({"a":["1"]})", 0}},
                           {true, false, static_cast<uint8_t>(Vx::cResourceArchive::kScrambleByte ^ 0x01)}));
    mark();
    loadAsync("s.arc");
    EXPECT_TRUE(contains(logSinceMark(), "Json Parse Error : P/s.json, syntax error at line 1"))
        << logSinceMark();
}

TEST_F(ArchiveThreadsTest, ArchiveInsideAnArchiveRegistersToo) {
    // The inner archive is scrambled and packed on its own, independent of the plain outer one.
    const std::string inner = writeArchive({{"In/x.bin", "inner", 0}, {"In/y.bin", "y", 1}}, {true, true});
    writeData("outer.arc", writeArchive({{"Nested/inner.arc", inner, 0}, {"Out/z.bin", "z", 1}}));
    const int32_t handle = loadAsync("outer.arc");
    EXPECT_EQ(member("In/x.bin"), "inner");
    EXPECT_EQ(member("In/y.bin"), "y");
    EXPECT_EQ(member("Out/z.bin"), "z");
    // The outer archive holds the inner one, which holds its own members, so this single release
    // empties the manager.
    EXPECT_TRUE(mFile->release(handle));
    EXPECT_EQ(mFile->getEntryCount(), 0u);
}

TEST_F(ArchiveThreadsTest, ArchivesLoadingTogetherKeepTheirOwnMembers) {
    std::vector<int32_t> handles;
    for (int a = 0; a < 6; ++a) {
        std::vector<ArchiveMember> members;
        for (int i = 0; i < 30; ++i) {
            // Letter and length mark the origin: archive 2 is filled with 'c', and its member 7
            // has 207 bytes. Passes alternate between 0 and 1.
            members.push_back({"A" + std::to_string(a) + "/m" + std::to_string(i) + ".bin",
                               std::string(200 + i, static_cast<char>('a' + a)),
                               static_cast<uint8_t>(i % 2)});
        }
        // Covers all four kinds: 0 is scrambled and packed, 2 and 4 are scrambled, 3 is packed, 1
        // and 5 are plain.
        writeData("many" + std::to_string(a) + ".arc", writeArchive(members, {a % 2 == 0, a % 3 == 0}));
    }
    // All reads are issued before the wait, so that the loads overlap.
    for (int a = 0; a < 6; ++a) handles.push_back(mFile->read("many" + std::to_string(a) + ".arc"));
    mFile->waitIdle();
    // 6 archives and 180 members make 186 entries.
    EXPECT_EQ(mFile->getEntryCount(), 6u + 6u * 30u);
    for (int a = 0; a < 6; ++a) {
        const auto* archive = mFile->findByHandle(handles[a])->getResource<Vx::cResourceArchive>();
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(archive->getMembers().size(), 30u);
        EXPECT_FALSE(Vx::cDearchiveThread::hasPending(archive->getHandle()));
        EXPECT_EQ(member("A" + std::to_string(a) + "/m7.bin"), std::string(207, static_cast<char>('a' + a)));
    }
}

// The first ".flaky" member built waits until a second archive has joined its entry, then
// fails; later builds succeed.
class FlakyCb : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("flaky");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override {
        // exchange() returns the old value, so exactly one build sees false and goes on to fail,
        // even when workers arrive together.
        if (mFailed.exchange(true)) return;
        // The limit keeps the test from hanging if the second archive never joins; the build then
        // fails with one reference and the checks below report it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (entry.getRefCount() < 2 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The worker catches this and logs it, so the thread goes on to serve other members.
        throw std::runtime_error("member unusable");
    }
    mutable std::atomic<bool> mFailed{false};
};

TEST_F(ArchiveThreadsTest, SharedMemberWhoseBuildFailsStaysCountedUntilBothArchivesGo) {
    mFile->addReadCallback(new FlakyCb);
    writeData("one.arc", writeArchive({{"S/m.flaky", "shared", 0}, {"X/one.bin", "1", 0}}));
    writeData("two.arc", writeArchive({{"S/m.flaky", "shared", 0}, {"Y/two.bin", "2", 0}}));
    restartLogger();
    // Both reads have to be asynchronous: a synchronous first read would sit in the build until
    // the time limit, with the second never started.
    const int32_t one = mFile->read("one.arc");
    const int32_t two = mFile->read("two.arc");
    mFile->waitIdle();
    EXPECT_TRUE(contains(log(), "Dearchive Thread: exception in a file build: member unusable")) << log();

    // The archive that built the member lost it; the one that joined holds a reference
    // to the failed entry, which nobody can find any more.
    EXPECT_EQ(mFile->find("S/m.flaky", 0), nullptr);
    EXPECT_EQ(mFile->getFailedCount(), 1u);
    const auto membersOf = [this](int32_t handle) {
        return mFile->findByHandle(handle)->getResource<Vx::cResourceArchive>()->getMembers().size();
    };
    // One archive lists its own ".bin" and the failed entry, the other just its ".bin": 2 + 1 = 3.
    // Which is which depends on timing, so only the sum is checked.
    EXPECT_EQ(membersOf(one) + membersOf(two), 3u);
    EXPECT_EQ(member("X/one.bin"), "1");
    EXPECT_EQ(member("Y/two.bin"), "2");

    EXPECT_TRUE(mFile->release(one));
    EXPECT_TRUE(mFile->release(two));
    // The failed entry goes with its last reference, which needs both releases.
    EXPECT_EQ(mFile->getFailedCount(), 0u);
    EXPECT_EQ(mFile->getEntryCount(), 0u);

    // Loaded again, the member registers afresh.
    const int32_t again = loadAsync("one.arc");
    // mFailed is still true, so the build now returns at once and the member keeps its raw bytes.
    EXPECT_EQ(member("S/m.flaky"), "shared");
    EXPECT_TRUE(mFile->release(again));
    EXPECT_EQ(mFile->getEntryCount(), 0u);
}

}  // namespace
