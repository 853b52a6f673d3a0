#include "file/sSave.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "SaveTestSupport.h"
#include "file/AtomicWrite.h"
#include "file/sSaveWindows.h"

namespace {

namespace fs = std::filesystem;
using Vx::sSave;
using yoha::test::has;
using yoha::test::TempDir;

uint32_t u32At(const std::string& bytes, size_t offset) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void putU32(std::string& bytes, size_t offset, uint32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

auto stampTuple(const Vx::TIME_STAMP_T& s) {
    return std::make_tuple(s.mYear, s.mMonth, s.mDay, s.mHour, s.mMinute, s.mSecond, s.mMilliseconds);
}

class sSaveTest : public yoha::test::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        mSave = std::make_unique<Vx::sSaveWindows>();
    }
    void TearDown() override {
        mSave.reset();
        SaveFixture::TearDown();
    }

    // Reads the file through the layer, collecting its debug output.
    uint8_t readCapturing(Vx::sSave::READINFO_T& record, std::string& output) {
        testing::internal::CaptureStdout();
        const uint8_t status = mSave->read(record);
        output = testing::internal::GetCapturedStdout();
        return status;
    }

    std::unique_ptr<Vx::sSaveWindows> mSave;
};

TEST_F(sSaveTest, HeaderByteForByte) {
    const std::string body = "{\n\t\"_f\":0\n}";  // 11 bytes: two whole words and three left over
    auto plain = writeInfo("game03", body, sSave::WRITE_CHECKSUM, "yohagame", 0x00120003);
    Vx::TIME_STAMP_T before{};
    Vx::getTimeStamp(&before);
    ASSERT_TRUE(mSave->write(*plain));
    Vx::TIME_STAMP_T after{};
    Vx::getTimeStamp(&after);
    EXPECT_EQ(plain->mStatus, sSave::STATUS_SUCCESS);

    const std::string file = saveBytes("game03");
    ASSERT_EQ(file.size(), 64u + body.size());
    std::string expected(64, '\0');
    std::memcpy(expected.data(), "yohagame", 8);
    putU32(expected, 16, u32At(body, 0) ^ u32At(body, 4));  // trailing 3 bytes not covered
    putU32(expected, 20, 0x00120003);
    putU32(expected, 24, static_cast<uint32_t>(body.size()));
    putU32(expected, 28, 2);  // checksum valid, not packed
    std::memcpy(expected.data() + 32, file.data() + 32, 10);
    EXPECT_EQ(file.substr(0, 64), expected);
    EXPECT_EQ(file.substr(64), body);

    Vx::TIME_STAMP_T stamp{};
    std::memcpy(&stamp, file.data() + 32, 10);
    EXPECT_LE(stampTuple(before), stampTuple(stamp));
    EXPECT_LE(stampTuple(stamp), stampTuple(after));
    EXPECT_LT(stamp.mDayOfWeek, 7);

    // Five bytes packed with a checksum: flags 3, and the checksum covers the first stored
    // word only (LZ4 stores them as a token and five literals).
    const std::string five = "abcde";
    auto packed = writeInfo("game04", five, sSave::WRITE_CHECKSUM | sSave::WRITE_COMPRESS);
    ASSERT_TRUE(mSave->write(*packed));
    const std::string small = saveBytes("game04");
    ASSERT_EQ(small.size(), 64u + 6u);
    EXPECT_EQ(u32At(small, 28), 3u);
    EXPECT_EQ(u32At(small, 24), 5u);
    EXPECT_EQ(u32At(small, 16), u32At(small, 64));
    EXPECT_EQ(small.substr(42, 22), std::string(22, '\0'));
}

TEST_F(sSaveTest, PackedRoundTripKeepsHeaderInFront) {
    std::string body;
    for (int i = 0; i < 2000; ++i) body += "\t\t\"mFlag" + std::to_string(i) + "\"\t: \"1\",\n";
    auto write = writeInfo("game00", body, sSave::WRITE_COMPRESS | sSave::WRITE_CHECKSUM);
    ASSERT_TRUE(mSave->write(*write));
    const std::string file = saveBytes("game00");
    EXPECT_LT(file.size(), body.size() / 2);  // really packed

    auto read = readInfo("game00");
    EXPECT_EQ(mSave->read(*read), sSave::STATUS_SUCCESS);
    ASSERT_EQ(read->mData.size(), 64u + body.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read->mData.data()), 64), file.substr(0, 64));
    EXPECT_EQ(bodyOf(*read), body);
}

TEST_F(sSaveTest, IdentifierMustLeaveRoomForItsTerminator) {
    mark();
    auto tooLong = writeInfo("game01", "x", sSave::WRITE_COMPRESS, "abcdefghijklmnopq");  // 17
    EXPECT_FALSE(mSave->write(*tooLong));
    EXPECT_EQ(tooLong->mStatus, sSave::STATUS_INVALID_HEAD);
    EXPECT_TRUE(has(logSinceMark(), "sSave::write: \"game01\" Header Size Over (abcdefghijklmnopq)"));
    auto sixteen = writeInfo("game01", "x", sSave::WRITE_COMPRESS, "abcdefghijklmnop");
    EXPECT_FALSE(mSave->write(*sixteen));
    EXPECT_EQ(sixteen->mStatus, sSave::STATUS_INVALID_HEAD);
    EXPECT_FALSE(fs::exists(savePath("game01")));

    auto fifteen = writeInfo("game01", "x", sSave::WRITE_COMPRESS, "abcdefghijklmno");
    EXPECT_TRUE(mSave->write(*fifteen));
    auto read = readInfo("game01", "abcdefghijklmno");
    EXPECT_EQ(mSave->read(*read), sSave::STATUS_SUCCESS);
    // A reader expecting 16 characters can never match a field that holds a terminator.
    auto read16 = readInfo("game01", "abcdefghijklmnop");
    EXPECT_EQ(mSave->read(*read16), sSave::STATUS_INVALID_HEAD);
}

// Every kind of damaged file, made from one good packed file (and one plain one).
TEST_F(sSaveTest, DamagedFilesGiveTheirStatus) {
    std::string body;
    for (int i = 0; i < 300; ++i) body += "\t\t\"mValue\"\t: \"" + std::to_string(i * 7) + "\",\n";
    ASSERT_TRUE(mSave->write(*writeInfo("good", body, sSave::WRITE_COMPRESS | sSave::WRITE_CHECKSUM)));
    ASSERT_TRUE(mSave->write(*writeInfo("plain", body, 0)));
    const std::string good = saveBytes("good");
    const std::string plain = saveBytes("plain");
    const uint32_t flagsOff = 28;

    struct Case {
        const char* name;
        std::function<std::string()> file;  // the bytes on disk; "<missing>" for no file
        uint8_t status;
        const char* message;  // part of the debug line; "" for none
    };
    const std::vector<Case> cases = {
        {"missing", [] { return std::string("<missing>"); }, sSave::STATUS_NO_FILE, ""},
        {"empty", [] { return std::string(); }, sSave::STATUS_NO_FILE, ""},
        {"shorter than the header", [&] { return good.substr(0, 40); }, sSave::STATUS_INVALID_SIZE,
         "File Size Error"},
        {"header only, body lost", [&] { return good.substr(0, 64); }, sSave::STATUS_INVALID_CHECKSUM,
         "Checksum Error"},
        {"wrong identifier",
         [&] {
             std::string f = good;
             f[0] = 'Y';
             return f;
         },
         sSave::STATUS_INVALID_HEAD, "\"dataWin/Savedata/file\" File Header Error"},
        {"identifier longer than expected",
         [&] {
             std::string f = good;
             f[8] = '2';  // "yohagame2"
             return f;
         },
         sSave::STATUS_INVALID_HEAD, "File Header Error"},
        {"other version",
         [&] {
             std::string f = good;
             putU32(f, 20, 0x00120000);
             return f;
         },
         sSave::STATUS_INVALID_VERSION, "Version Error (18.00 → 0.18)"},
        {"checksum",
         [&] {
             std::string f = good;
             f[70] ^= 0x40;
             return f;
         },
         sSave::STATUS_INVALID_CHECKSUM, "Checksum Error ("},
        {"truncated packed body, no checksum",
         [&] {
             std::string f = good.substr(0, good.size() - 9);
             putU32(f, flagsOff, 1);
             return f;
         },
         sSave::STATUS_DECOMPRESS, "Decompress Error"},
        {"size claims more than the body unpacks to",
         [&] {
             std::string f = good;
             putU32(f, 24, static_cast<uint32_t>(body.size() + 1));
             return f;
         },
         sSave::STATUS_DECOMPRESS, "Decompress Error"},
        {"size claims less than the body unpacks to",
         [&] {
             std::string f = good;
             putU32(f, 24, static_cast<uint32_t>(body.size() - 1));
             return f;
         },
         sSave::STATUS_DECOMPRESS, "Decompress Error"},
        {"size beyond what LZ4 can unpack to",
         [&] {
             std::string f = good;
             putU32(f, 24, 0xFFFFFFF0u);
             return f;
         },
         sSave::STATUS_DECOMPRESS, "Decompress Error"},
        {"plain body shorter than its size",
         [&] {
             std::string f = plain;
             putU32(f, 24, static_cast<uint32_t>(body.size() + 100));
             return f;
         },
         sSave::STATUS_INVALID_SIZE, "File Size Error"},
        {"checksum field set but not flagged",
         [&] {
             std::string f = plain;
             putU32(f, 16, 0xDEADBEEF);
             return f;
         },
         sSave::STATUS_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.file();
        fs::remove(savePath("file"));
        if (bytes != "<missing>") mDir.write("dataWin/Savedata/file", bytes);
        auto record = readInfo("file");
        record->mData.assign(3, 7);  // a previous read's bytes
        std::string output;
        const uint8_t status = readCapturing(*record, output);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(record->mStatus, c.status);
        if (*c.message) {
            EXPECT_TRUE(has(output, "sSave::readFile: \"dataWin/Savedata/file\"")) << output;
            EXPECT_TRUE(has(output, c.message)) << output;
        } else {
            EXPECT_EQ(output, "");
        }
        if (c.status == sSave::STATUS_SUCCESS) {
            EXPECT_EQ(bodyOf(*record), body);
        } else if (c.status != sSave::STATUS_DECOMPRESS) {
            // Refused before unpacking: the previous bytes stay.
            EXPECT_EQ(record->mData, std::vector<uint8_t>(3, 7));
        }
    }
}

TEST_F(sSaveTest, CompressFailureIsReported) {
    mark();
    // More than LZ4 accepts in one block; the pointer is never read.
    auto huge = writeInfo("game05", "x");
    huge->mSize = 0x7F000000u;
    EXPECT_FALSE(mSave->write(*huge));
    EXPECT_EQ(huge->mStatus, sSave::STATUS_COMPRESS);
    EXPECT_TRUE(has(logSinceMark(), "sSave::write: \"game05\" Compress Error"));
    EXPECT_FALSE(fs::exists(savePath("game05")));
}

TEST_F(sSaveTest, StorageFolderAndFailedWrites) {
    auto first = readInfo("game07");
    EXPECT_EQ(mSave->read(*first), sSave::STATUS_NO_FILE);
    EXPECT_FALSE(fs::exists(mDir / "dataWin/Savedata"));
    auto write = writeInfo("game07", "the old contents");
    ASSERT_TRUE(mSave->write(*write));
    EXPECT_TRUE(fs::is_directory(mDir / "dataWin/Savedata"));
    const std::string old = saveBytes("game07");

    // A short write (a full disk, here a file-size limit) fails with "Write" and keeps the
    // old file; no temporary file is left.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string bigger;
    for (int i = 0; i < 5000; ++i) bigger += std::to_string(i * 7919);
    auto big = writeInfo("game07", bigger);
    const bool written = mSave->write(*big);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(big->mStatus, sSave::STATUS_WRITE);
    EXPECT_EQ(saveBytes("game07"), old);
    size_t count = 0;
    for (const auto& item : fs::directory_iterator(mDir / "dataWin/Savedata"))
        count += item.is_regular_file();
    EXPECT_EQ(count, 1u);

    // Names that would leave the save folder are refused.
    mark();
    auto escape = writeInfo("../game07", "x");
    EXPECT_FALSE(mSave->write(*escape));
    EXPECT_EQ(escape->mStatus, sSave::STATUS_WRITE);
    EXPECT_FALSE(fs::exists(mDir / "dataWin/game07"));
}

TEST_F(sSaveTest, UnreadableFileIsAnOpenFailure) {
    // Something under a save's name that is no ordinary file must not hold the reader,
    // and one that cannot be opened (not even by root) ends the read with its status.
    fs::create_directories(mDir / "dataWin/Savedata");
    ASSERT_EQ(mkfifo(savePath("game09").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Relative to the working folder, which the fixture entered: a full path could be
    // longer than the address field.
    const std::string relative = "dataWin/Savedata/game08";
    std::memcpy(address.sun_path, relative.c_str(), relative.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    for (const char* name : {"game09", "game08"}) {
        SCOPED_TRACE(name);
        auto record = readInfo(name);
        EXPECT_EQ(mSave->read(*record), sSave::STATUS_OPEN);
        EXPECT_TRUE(record->mData.empty());
    }
    ::close(sock);
    sSave::FINDINFO_T find;
    mSave->find(find);
    EXPECT_EQ(find.mStatus, sSave::STATUS_NO_FILE);

    // Where permissions still bind, an unreadable file is one too.
    if (geteuid() != 0) {
        ASSERT_TRUE(mSave->write(*writeInfo("game07", "body")));
        fs::permissions(savePath("game07"), fs::perms::none);
        auto read = readInfo("game07");
        EXPECT_EQ(mSave->read(*read), sSave::STATUS_OPEN);
        fs::permissions(savePath("game07"), fs::perms::owner_all);
    }
}

TEST_F(sSaveTest, AFileIsReadThroughTheDescriptorThatWasChecked) {
    // Checking a file on one open and reading it through another lets anything swapped
    // in between (a pipe that would block for ever) be read: one read, one open.
    ASSERT_TRUE(mSave->write(*writeInfo("game04", "{\"x\":4}")));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Closes are watched too: the kernel merges an event into an identical one queued
    // just before it, so two opens in a row would show as one.
    ASSERT_GE(inotify_add_watch(watch, savePath("game04").c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    auto record = readInfo("game04");
    EXPECT_EQ(mSave->read(*record), sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*record), "{\"x\":4}");
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(watch, events, sizeof(events));
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opens += (event->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(opens, 1);
}

TEST_F(sSaveTest, AHugeUnpackedSizeIsADecompressFailureAndTheNextSaveWorks) {
    // About 8 MB with the right identifier and version, claiming nearly 2 GiB unpacked:
    // within what LZ4 could give for that many bytes, far beyond any save.
    std::string file(64 + (8u << 20), '\0');
    std::memcpy(file.data(), "yohagame", 8);
    putU32(file, 20, 18);
    putU32(file, 24, 0x7F000000u);
    putU32(file, 28, sSave::HEAD_LZ4);
    mDir.write("dataWin/Savedata/game06", file);
    file.clear();
    file.shrink_to_fit();

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    auto crafted = readInfo("game06");
    std::string output;
    EXPECT_EQ(readCapturing(*crafted, output), sSave::STATUS_DECOMPRESS);
    EXPECT_TRUE(crafted->mData.empty());
    EXPECT_TRUE(has(output, "Decompress Error")) << output;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Nothing near the claimed size was taken (the file itself is read, 8 MB).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "KiB";

    ASSERT_TRUE(mSave->write(*writeInfo("game06", "{\"slot\":6}")));
    auto next = readInfo("game06");
    EXPECT_EQ(mSave->read(*next), sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*next), "{\"slot\":6}");

    // The writer packs nothing the reader would refuse.
    // (Refused on its size before a byte of it is read, so a short buffer stands in.)
    const std::string stand(16, 'a');
    auto tooBig = writeInfo("game05", "");
    tooBig->mpData = stand.data();
    tooBig->mSize = sSave::kMaxPackedBody + 1u;
    EXPECT_FALSE(mSave->write(*tooBig));
    EXPECT_EQ(tooBig->mStatus, sSave::STATUS_COMPRESS);
}

TEST_F(sSaveTest, DeleteAndStatusNames) {
    ASSERT_TRUE(mSave->write(*writeInfo("game02", "body")));
    sSave::DELETEINFO_T del;
    del.mFileName = "game02";
    mark();
    mSave->delete_(del);
    EXPECT_EQ(del.mStatus, sSave::STATUS_SUCCESS);
    EXPECT_FALSE(fs::exists(savePath("game02")));
    mSave->delete_(del);
    EXPECT_EQ(del.mStatus, sSave::STATUS_NO_FILE);
    EXPECT_TRUE(has(logSinceMark(), "sSave::delete_: \"game02\" Failed (NoFile)"));

    EXPECT_STREQ(sSave::getStatusName(0), "Success");
    EXPECT_STREQ(sSave::getStatusName(8), "InvalidHead");
    EXPECT_STREQ(sSave::getStatusName(14), "Decompress");
}

class sSaveFindTest : public sSaveTest {
protected:
    // Times are whole seconds after one base, itself on a whole second, so that two
    // files stamped within one second really share it.
    void writeAt(const std::string& name, int secondsAfter, int milliseconds = 0) {
        ASSERT_TRUE(mSave->write(*writeInfo(name, "body " + name)));
        fs::last_write_time(savePath(name), mBase + std::chrono::seconds(secondsAfter) +
                                                std::chrono::milliseconds(milliseconds));
    }
    const fs::file_time_type mBase =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24));
    sSave::FINDINFO_T find(const std::string& filter) {
        sSave::FINDINFO_T record;
        record.mMode = 4;
        record.mFilter = filter;
        mSave->find(record);
        return record;
    }
};

TEST_F(sSaveFindTest, NewestMatchingFile) {
    writeAt("game02", 10);
    writeAt("game00", 20);
    writeAt("system", 30);
    fs::create_directories(savePath("game99"));  // a folder, never a candidate
    // A temporary file left by a save that was killed: newer, but not a save.
    mDir.write("dataWin/Savedata/game05.tmp4242_0", "partial");

    const sSave::FINDINFO_T game = find("game");
    EXPECT_EQ(game.mStatus, sSave::STATUS_SUCCESS);
    EXPECT_EQ(game.mFoundName, "dataWin/Savedata/game00");
    // The stamp is the file's time as the system keeps it.
    struct stat info {};
    ASSERT_EQ(stat(savePath("game00").c_str(), &info), 0);
    std::tm tm{};
    gmtime_r(&info.st_mtim.tv_sec, &tm);
    EXPECT_EQ(game.mTimeStamp.mYear, tm.tm_year + 1900);
    EXPECT_EQ(game.mTimeStamp.mMonth, tm.tm_mon + 1);
    EXPECT_EQ(game.mTimeStamp.mDay, tm.tm_mday);
    EXPECT_EQ(game.mTimeStamp.mDayOfWeek, tm.tm_wday);
    EXPECT_EQ(game.mTimeStamp.mHour, tm.tm_hour);
    EXPECT_EQ(game.mTimeStamp.mSecond, tm.tm_sec);

    EXPECT_EQ(find("").mFoundName, "dataWin/Savedata/system");

    // Whole seconds decide: within one second the file listed first stays.
    writeAt("game03", 20, 500);
    std::string listedFirst;
    for (const auto& item : fs::directory_iterator(mDir / "dataWin/Savedata")) {
        const std::string name = item.path().filename().string();
        if (name == "game00" || name == "game03") {
            listedFirst = name;
            break;
        }
    }
    EXPECT_EQ(find("game").mFoundName, "dataWin/Savedata/" + listedFirst);
    writeAt("game03", 21);
    EXPECT_EQ(find("game").mFoundName, "dataWin/Savedata/game03");
}

TEST_F(sSaveFindTest, ExportedJsonIsNoSave) {
    writeAt("game02", 10);
    writeAt("game05", 20);
    ASSERT_TRUE(Vx::sSaveWindows::exportJson("game05", "{}"));
    sSave::DELETEINFO_T del;
    del.mFileName = "game05";
    mSave->delete_(del);
    ASSERT_EQ(del.mStatus, sSave::STATUS_SUCCESS);
    // The export is the newest file with "game" in its name, but not a save.
    EXPECT_EQ(find("game").mFoundName, "dataWin/Savedata/game02");
    EXPECT_EQ(find("").mFoundName, "dataWin/Savedata/game02");
    del.mFileName = "game02";
    mSave->delete_(del);
    EXPECT_EQ(find("game").mStatus, sSave::STATUS_NO_FILE);
}

TEST_F(sSaveFindTest, NoMatchIsQuiet) {
    mark();
    sSave::FINDINFO_T none = find("game");  // no folder at all
    EXPECT_EQ(none.mStatus, sSave::STATUS_NO_FILE);
    writeAt("system", 0);
    none = find("game");
    EXPECT_EQ(none.mStatus, sSave::STATUS_NO_FILE);
    EXPECT_EQ(none.mFoundName, "");
    EXPECT_FALSE(has(logSinceMark(), "sSave::find"));
}

TEST_F(sSaveTest, JsonExportAndImport) {
    const std::string text = "{\n\t\"Common\":[{\n\t\t\"mCharacterName\"\t: \"A\"\n\t}],\n\t\"_f\":0\n}";
    EXPECT_TRUE(Vx::sSaveWindows::exportJson("game00", text));
    EXPECT_EQ(saveBytes("game00.json"), text);
    std::string read;
    EXPECT_TRUE(Vx::sSaveWindows::readImportJson("game00", read));
    EXPECT_EQ(read, text);

    mark();
    read = "stale";
    EXPECT_FALSE(Vx::sSaveWindows::readImportJson("game01", read));  // missing: a message, no exception
    EXPECT_EQ(read, "");
    EXPECT_TRUE(
        has(logSinceMark(), "sSaveWindows::readImportJson: File not found. dataWin/Savedata/game01.json"));

    mDir.write("dataWin/Savedata/game02.json", "{\n\t\"Common\":[{\n\t\t\"mCharacterName\" \"A\"\n}");
    EXPECT_FALSE(Vx::sSaveWindows::readImportJson("game02", read));
    EXPECT_TRUE(
        has(logSinceMark(), "sSaveWindows::readImportJson: Json parse error : syntax error at line 3"));
    mDir.write("dataWin/Savedata/game03.json", "[1,2]");
    EXPECT_FALSE(Vx::sSaveWindows::readImportJson("game03", read));
    EXPECT_TRUE(has(logSinceMark(), "not an object"));

    mark();
    mDir.write("dataWin/Savedata/game04.json", "");
    EXPECT_FALSE(Vx::sSaveWindows::readImportJson("game04", read));
    EXPECT_EQ(logSinceMark(), "");
}

TEST(AtomicWriteTemp, RecognisesOnlyItsOwnTemporaryNames) {
    EXPECT_TRUE(Vx::isAtomicWriteTemp("game00.tmp1234_0"));
    EXPECT_TRUE(Vx::isAtomicWriteTemp("system.tmp1_22"));
    EXPECT_FALSE(Vx::isAtomicWriteTemp("game00"));
    EXPECT_FALSE(Vx::isAtomicWriteTemp("game00.tmp"));
    EXPECT_FALSE(Vx::isAtomicWriteTemp("game00.tmp12"));
    EXPECT_FALSE(Vx::isAtomicWriteTemp("game00.tmp_1"));
    EXPECT_FALSE(Vx::isAtomicWriteTemp("game00.tmp1_"));
    EXPECT_FALSE(Vx::isAtomicWriteTemp("a.tmp1_2x"));
}

}  // namespace
