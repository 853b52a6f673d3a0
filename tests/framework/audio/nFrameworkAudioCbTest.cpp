/*
 * Exercises the file hooks that feed audio decoders with bytes from an archive member, from a file
 * already in memory or from a loose file on disk. A decoder serves only as the carrier of the file
 * state that opening fills and read, seek, tell and close then use. The tests compare what comes
 * back with known byte patterns and check clamping, failures and their log messages. The last one
 * plays a looping stream out of a packed archive through the whole engine. Archives must be
 * registered before an entry that names them is opened.
 */
#include "audio/nFrameworkAudioCb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AudioFileSupport.h"
#include "archive/ArchivePack.h"
#include "archive/AtomicFile.h"
#include "archive/cArchiveWriter.h"
#include "audio/cAudioChannelStream.h"
#include "audio/cAudioDecoderWav.h"
#include "audio/nAudioDiskCb.h"

namespace {

using yoha::test::AudioFileRig;
using yoha::test::contains;
namespace T = yoha::tools;
namespace cb = Vx::nFrameworkAudioCb;
using Seek = Zarnik::CFilesTypes;

// A decoder used only as the carrier of the hooks' file state.
struct Carrier : Vx::cAudioDecoderWav {};

// The step of 31 is odd, so the bytes run through all 256 values before they repeat, and the seed
// tells two patterns apart: seed 1 starts 1, 32, 63, seed 2 starts 2, 33, 64.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 31 + seed);
    return out;
}

// Reads until a read gives nothing, and appends only the bytes that came, so a short last piece
// adds no stale bytes from the buffer. It starts at the decoder's current position.
std::vector<uint8_t> readAll(Vx::iAudioDecoder& decoder, size_t piece) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(piece);
    while (const uint64_t n = cb::read(&decoder, buffer.data(), 1, piece)) out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
    return out;
}

struct ArchiveRig : AudioFileRig {
    ArchiveRig() {
        T::cArchiveWriter writer;
        writer.add("Audio/Stream/a.bin", a);
        writer.add("Audio/Stream/b.bin", b);
        writeData("AudioStream.arc", writer.build());
        cb::addArchiveFile("AudioStream.arc");
        entryA.mPath = "Audio/Stream/a.bin";
        entryA.mArchivePath = "AudioStream.arc";
        entryB.mPath = "Audio/Stream/b.bin";
        entryB.mArchivePath = "AudioStream.arc";
    }
    // Member initialisers run before the constructor's body, so both patterns are filled in by the
    // time the archive is written from them.
    std::vector<uint8_t> a = pattern(3001, 1);
    std::vector<uint8_t> b = pattern(777, 2);
    Vx::cAudioDatabase entryA;
    Vx::cAudioDatabase entryB;
};

TEST(FrameworkAudioCb, ArchiveMembersReadSeekAndClamp) {
    ArchiveRig rig;
    Carrier decoder;
    ASSERT_TRUE(cb::fileHandle(&decoder, AudioFileRig::poolPath(rig.entryA.mPath), &rig.entryA));
    EXPECT_EQ(decoder.mFile.mSize, 3001);
    EXPECT_EQ(cb::tell(&decoder), 0);
    // 3001 is 428 pieces of 7 and a rest of 5, so the last read is a short one.
    EXPECT_EQ(readAll(decoder, 7), rig.a);  // in pieces
    EXPECT_EQ(cb::tell(&decoder), 3001);

    // Each row starts where the one before it ended: 10, then 5 further to 15, then one before the
    // end, 3000. A target outside the member is moved to its nearest end, 0 or 3001, and the seek
    // still reports success.
    const struct {
        int64_t mOffset;
        Seek::ESeekPositionType mOrigin;
        int64_t mTell;
    } seeks[] = {
        {10, Seek::Begin, 10}, {5, Seek::Current, 15}, {-1, Seek::End, 3000}, {1000000, Seek::Begin, 3001},
        {-9999, Seek::Current, 0}, {20, Seek::End, 3001},
    };
    for (const auto& s : seeks) {
        EXPECT_EQ(cb::seek(&decoder, s.mOffset, s.mOrigin), 0);
        EXPECT_EQ(cb::tell(&decoder), s.mTell) << s.mOffset;
    }
    uint8_t byte = 0;
    EXPECT_EQ(cb::read(&decoder, &byte, 1, 1), 0u);  // at the member's end
    // 3 is none of the three origins, and this is the one kind of seek here that is refused.
    EXPECT_EQ(cb::seek(&decoder, 0, static_cast<Seek::ESeekPositionType>(3)), -1);
    cb::seek(&decoder, -1, Seek::End);
    EXPECT_EQ(cb::read(&decoder, &byte, 1, 1), 1u);
    EXPECT_EQ(byte, rig.a.back());
    // Whole elements only, and none of size 0.
    cb::seek(&decoder, 3000 - 9, Seek::Begin);
    uint8_t four[16];
    // At 2991 ten bytes are left of 3001, which hold two whole elements of four; the rest of two
    // bytes is not counted.
    EXPECT_EQ(cb::read(&decoder, four, 4, 4), 2u);
    EXPECT_EQ(cb::read(&decoder, four, 0, 4), 0u);

    // Closing one member's decoder leaves the archive to the others.
    Carrier other;
    // Opened while the first decoder still has its own member open, so both stand on the same
    // archive when that one is cleared.
    ASSERT_TRUE(cb::fileHandle(&other, AudioFileRig::poolPath(rig.entryB.mPath), &rig.entryB));
    decoder.clear(nullptr);
    EXPECT_EQ(readAll(other, 100), rig.b);
    Carrier again;
    ASSERT_TRUE(cb::fileHandle(&again, AudioFileRig::poolPath(rig.entryA.mPath), &rig.entryA));
    EXPECT_EQ(readAll(again, 4096), rig.a);
}

TEST(FrameworkAudioCb, ArchiveLookupFailures) {
    ArchiveRig rig;
    Carrier decoder;
    Vx::cAudioDatabase entry = rig.entryA;
    entry.mArchivePath = "Nowhere.arc";
    EXPECT_FALSE(cb::fileHandle(&decoder, AudioFileRig::poolPath(entry.mPath), &entry));
    EXPECT_TRUE(contains(rig.logText(), "nFrameworkAudioCb::fileHandle: Archive File Not Found. Nowhere.arc"));
    entry = rig.entryA;
    // The entry still names a.bin; the member is looked up by the path handed in, and the message
    // repeats that path with its data folder.
    EXPECT_FALSE(cb::fileHandle(&decoder, AudioFileRig::poolPath("Audio/Stream/c.bin"), &entry));
    EXPECT_TRUE(contains(rig.logText(), "nFrameworkAudioCb::fileHandle: Sound File Not Found. Archive:AudioStream.arc, "
                                        "Sound:dataWin/Audio/Stream/c.bin"));
    // An archive that cannot be opened stays registered, without members.
    cb::addArchiveFile("Missing.arc");
    EXPECT_TRUE(contains(rig.logText(), "nFrameworkAudioCb::addArchiveFile: Archive File Open Failed Missing.arc"));
    ASSERT_NE(cb::findArchive("Missing.arc"), nullptr);
    // The rig's archive and the one that failed to open both count.
    EXPECT_EQ(cb::getArchiveCount(), 2u);
    entry.mArchivePath = "Missing.arc";
    EXPECT_FALSE(cb::fileHandle(&decoder, AudioFileRig::poolPath(entry.mPath), &entry));

    // Without any archive a stream opens its loose file.
    cb::clearArchives();
    // Same path as the archive's member but other content, so the bytes read below can only come
    // from the disk. The entry still names its archive, which no longer matters once none is
    // registered.
    rig.writeData("Audio/Stream/a.bin", pattern(50, 9));
    ASSERT_TRUE(cb::fileHandle(&decoder, AudioFileRig::poolPath(rig.entryA.mPath), &rig.entryA));
    EXPECT_EQ(readAll(decoder, 16), pattern(50, 9));
    EXPECT_EQ(cb::seek(&decoder, 10, Seek::Begin), 0);
    EXPECT_EQ(cb::tell(&decoder), 10);
    cb::close(&decoder);
    EXPECT_EQ(decoder.mFile.mHandle, -1);
}

TEST(FrameworkAudioCb, SoundsInMemoryAreReadFromMemoryUntilReleased) {
    AudioFileRig rig;
    rig.writeData("Audio/mem.bin", pattern(400, 3));
    Vx::sFile::READ_PARAM_T param;
    // The bytes have to be in memory before the file on disk is replaced below.
    param.mSync = 1;
    const int32_t handle = rig.file->read("Audio/mem.bin", param);  // no file kind: the bytes stay
    ASSERT_GE(handle, 0);
    rig.writeData("Audio/mem.bin", pattern(900, 4));  // the disk now holds something else
    Vx::cAudioDatabase entry;
    entry.mPath = "Audio/mem.bin";
    // 400 is the size of the copy in memory; the disk already holds 900 bytes. After the release
    // further down the same call gives 900.
    EXPECT_EQ(cb::getFileSize(AudioFileRig::poolPath(entry.mPath), &entry), 400u);
    Carrier decoder;
    ASSERT_TRUE(cb::fileHandle(&decoder, AudioFileRig::poolPath(entry.mPath), &entry));
    EXPECT_EQ(decoder.mFile.mLoadedHandle, handle);
    std::vector<uint8_t> head(100);
    ASSERT_EQ(cb::read(&decoder, head.data(), 1, 100), 100u);
    const std::vector<uint8_t> inMemory = pattern(400, 3);
    EXPECT_EQ(head, std::vector<uint8_t>(inMemory.begin(), inMemory.begin() + 100));
    EXPECT_EQ(cb::tell(&decoder), 100);
    cb::close(&decoder);  // a loaded file stays readable
    // Closing leaves the loaded handle in the decoder, so reading goes on as before. Only the
    // release in the file manager ends it.
    EXPECT_EQ(cb::read(&decoder, head.data(), 1, 100), 100u);

    // The file manager lets the bytes go: the next read finds nothing.
    EXPECT_TRUE(rig.file->release(handle));
    EXPECT_EQ(cb::read(&decoder, head.data(), 1, 100), 0u);
    EXPECT_EQ(cb::getFileSize(AudioFileRig::poolPath(entry.mPath), &entry), 900u);

    // Asking for the file reads it once.
    cb::requestFile(AudioFileRig::poolPath(entry.mPath), true, &entry);
    EXPECT_TRUE(rig.file->isRegistered("Audio/mem.bin"));
    cb::requestFile(AudioFileRig::poolPath(entry.mPath), true, &entry);
    // The second request finds the file registered and adds no reference, so the single release
    // below matches the single read.
    EXPECT_EQ(rig.file->findByHandle(rig.file->getHandle(Vx::cPath("Audio/mem.bin")))->getRefCount(), 1);
    rig.file->releaseByPath("Audio/mem.bin");
}

TEST(FrameworkAudioCb, DiskDefaultsReadWholeElements) {
    AudioFileRig rig;
    rig.writeData("disk.bin", pattern(10, 5));
    Carrier decoder;
    ASSERT_TRUE(Vx::nAudioDiskCb::open(&decoder, AudioFileRig::poolPath("disk.bin"), nullptr));
    uint8_t buffer[16];
    // Ten bytes hold two elements of four. The position then stands at 8, not 10: the incomplete
    // element is not consumed, and the next read of the same size gives 0.
    EXPECT_EQ(Vx::nAudioDiskCb::read(&decoder, buffer, 4, 4), 2u);
    EXPECT_EQ(Vx::nAudioDiskCb::tell(&decoder), 8);
    EXPECT_EQ(Vx::nAudioDiskCb::read(&decoder, buffer, 4, 4), 0u);
    EXPECT_EQ(Vx::nAudioDiskCb::read(&decoder, buffer, 0, 4), 0u);
    // The disk functions accept a position past the end as it is, where the archive hooks clamp
    // it; the read from there then gives nothing.
    EXPECT_EQ(Vx::nAudioDiskCb::seek(&decoder, 100, Seek::Begin), 0);
    EXPECT_EQ(Vx::nAudioDiskCb::read(&decoder, buffer, 1, 4), 0u);  // past the end
    Vx::nAudioDiskCb::close(&decoder);
    // A closed decoder has no position, which shows as -1.
    EXPECT_EQ(Vx::nAudioDiskCb::tell(&decoder), -1);
    EXPECT_FALSE(Vx::nAudioDiskCb::open(&decoder, AudioFileRig::poolPath("none.bin"), nullptr));
    EXPECT_EQ(Vx::nAudioDiskCb::getFileSize(AudioFileRig::poolPath("none.bin"), nullptr), 0u);
    EXPECT_EQ(Vx::nAudioDiskCb::getFileSize(AudioFileRig::poolPath("disk.bin"), nullptr), 10u);
}

// A looping stream in an archive packed as yoha-arc packs it plays from its loop begin to
// its loop end again and again on the null output.
TEST(FrameworkAudioCb, ArchivedStreamLoops) {
    AudioFileRig rig;
    const std::filesystem::path folder = rig.dir / "pack";
    const std::vector<int16_t> pcm = T::makeSine(24000, 2, 24000, 500.0);
    const std::vector<uint8_t> ogg = T::writeVorbis(pcm, 2, 24000);
    std::filesystem::create_directories(folder / "Audio/Stream");
    rig.dir.write("pack/Audio/Stream/loop.ogg", std::string(ogg.begin(), ogg.end()));
    const std::filesystem::path out = rig.dir / "dataWin/AudioStream.arc";
    T::writeFileAtomically(out, T::packFolder(folder, {}, out).build());
    // The archive is opened on registration, so its file must be complete by now.
    cb::addArchiveFile("AudioStream.arc");
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/Stream/loop.ogg","mCategory":"BGM","mbStream":"1",
        "mArchivePath":"AudioStream.arc","mLoopBegin":"6000","mLoopEnd":"18000"}]})"));
    // With no loose copy in the data folder, the stream can only be read from the archive.
    ASSERT_FALSE(std::filesystem::exists(rig.dir / "dataWin/Audio/Stream/loop.ogg"));

    // The database entry is marked as a stream, which is what makes this cast to the stream
    // channel valid.
    auto* channel = static_cast<Vx::cAudioChannelStream*>(rig.audio->play(&rig.pool, 0));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getDecoder()->mFile.mArchivePath, "dataWin/AudioStream.arc");
    EXPECT_EQ(channel->mLoopBegin, 6000u);
    EXPECT_EQ(channel->mLoopEnd, 18000u);
    // 0.25 s to the loop end, then 0.5 s a loop; the ring decodes one block ahead.
    int frames = 0;
    // The limit of 300 frames turns a stream that does not loop into a failure instead of an
    // endless wait.
    while (channel->mLoopCount.load() < 2 && frames < 300) {
        rig.frame();
        ++frames;
    }
    EXPECT_EQ(channel->mLoopCount.load(), 2);
    RecordProperty("frames_to_second_loop", frames);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 80);
    EXPECT_TRUE(channel->isLiveChannel());
    const int64_t position = channel->getDecoder()->tellSample();
    EXPECT_GE(position, 6000);
    // The decoder runs ahead of what is heard and may stand beyond the loop end for a while, so
    // the upper bound leaves 8192 samples of room.
    EXPECT_LT(position, 18000 + 8192);
    rig.audio->stop(channel->getSerial(), 0);
    rig.frames(2);
}

}  // namespace
