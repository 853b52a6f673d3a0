/*
 * Checks the audio pool from its JSON database down to the lifetime of its decoders, using real
 * sound files written under the rig's directory. A database gives each sound an entry, found by
 * index or by name hash; reading a matching file through the file manager then makes the pool
 * decode that entry and take a hold on the decoder. Releasing the file gives the hold back, and
 * the last release ends the channels playing the sound before the decoder goes. The database must
 * be set up before files are read, because a file looks for its entry while it is being built.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AudioFileSupport.h"
#include "audio/cAudioChannelStream.h"
#include "file/cResourceAudio.h"
#include "support/ArchiveWriter.h"
#include "system/Hash.h"

namespace {

using yoha::test::AudioFileRig;
using yoha::test::contains;
namespace T = yoha::tools;

// All values are JSON strings, and numbers may be decimal or hexadecimal: "0x3" is read as 3 and
// "0x200" as 512. A category that is not known is logged and becomes 0, but the entry is still
// accepted.
TEST(AudioPoolDatabase, ReadsEntriesWithDefaultsAndWarnings) {
    AudioFileRig rig;
    ASSERT_TRUE(rig.setup(R"({"db":[
        {"mPath":"Audio/Se/hit.wav","mCategory":"SE","mMaxCount":"0x3","mbLoop":"1"},
        {"mPath":"Audio/Bgm/field.ogg","mCategory":"Env","mbStream":"1","mArchivePath":"AudioStream.arc",
         "mLoopEnd":"5000"},
        {"mPath":"Audio/Voice/a.opus","mCategory":"VOICE","mLoopBegin":"100","mLoopEnd":"0x200","Language":"Jp"},
        {"mPath":"Audio/Env/wind.ogg","mCategory":"ENV"}
    ]})"));
    ASSERT_EQ(rig.pool.getEntryCount(), 4u);
    const Vx::cAudioDatabase* hit = rig.pool.getEntry(0);
    EXPECT_EQ(hit->mCategory, 1);
    EXPECT_EQ(hit->mMaxCount, 3);
    EXPECT_TRUE(hit->mbLoop);
    EXPECT_FALSE(hit->mbStream);
    // The extension plays no part in the hash. This lets files that differ only in their extension
    // name the same entry.
    EXPECT_EQ(hit->mNameHash, Vx::hashNameFnv("Audio/Se/hit"));
    const Vx::cAudioDatabase* field = rig.pool.getEntry(1);
    EXPECT_EQ(field->mCategory, 0);  // "Env" is not "ENV"
    EXPECT_TRUE(field->mbStream);
    EXPECT_EQ(field->mArchivePath, "AudioStream.arc");
    // An absent loop begin is stored as all ones, which keeps it apart from an explicit 0. A
    // stream entry with this value does not loop, even if it has a loop end.
    EXPECT_EQ(field->mLoopBegin, 0xFFFFFFFFu);
    EXPECT_EQ(field->mLoopEnd, 5000u);
    EXPECT_EQ(rig.pool.getEntry(2)->mLoopBegin, 100u);
    EXPECT_EQ(rig.pool.getEntry(2)->mLoopEnd, 0x200u);
    EXPECT_EQ(rig.pool.getEntry(3)->mCategory, 3);
    // One slot for each entry, so that an entry's index is also the index of its decoder.
    EXPECT_EQ(rig.pool.getDecoderSlots(), 4u);
    const std::string log = rig.logText();
    EXPECT_TRUE(contains(log, "cAudioDatabase::getCategoryFromName: Unknown category (Env)"));
    EXPECT_TRUE(contains(log, "cAudioPool::setupDatabase: Total:4"));

    // Starts at a value that neither lookup may leave behind: a hit has to write 2 and a miss has
    // to write -1.
    int32_t index = 7;
    // Here the name is hashed with its extension; other.wav is looked up without one further down.
    // Both forms must find their entry.
    EXPECT_EQ(rig.pool.findFromHash(Vx::hashNameFnv("Audio/Voice/a.opus"), &index), rig.pool.getEntry(2));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(rig.pool.findFromHash(12345, &index), nullptr);
    EXPECT_EQ(index, -1);

    // A second database leaves no hash of the first behind.
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/Se/other.wav"}]})"));
    EXPECT_TRUE(contains(rig.logText(), "cAudioDatabase::getCategoryFromName: Unknown category (null)"));
    EXPECT_EQ(rig.pool.findFromHash(Vx::hashNameFnv("Audio/Bgm/field"), &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_NE(rig.pool.findFromHash(Vx::hashNameFnv("Audio/Se/other")), nullptr);
}

TEST(AudioPoolDatabase, RefusedDatabasesLeaveThePoolEmpty) {
    AudioFileRig rig;
    // The last case has a good first entry and a bad second one: the whole database is refused,
    // not just the bad entry.
    const struct {
        const char* mJson;
        const char* mLog;
    } cases[] = {
        {R"({"sounds":[]})", "cAudioPool::setupDatabase: Object Not Found db"},
        {R"([{"mPath":"a.wav"}])", "cAudioPool::setupDatabase: Type mismatch (is<object>())"},
        {R"({"db":{"mPath":"a.wav"}})", "cAudioPool::setupDatabase: Type mismatch (is<array>())"},
        {R"({"db":[{"mPath":"a.wav"},"b.wav"]})", "cAudioPool::setupDatabase: Type mismatch (is<object>())"},
    };
    for (const auto& c : cases) {
        // A valid database goes in before each bad one, so an empty pool afterwards shows that the
        // refusal also removed the old entries and their hashes.
        ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"old.wav","mCategory":"SE"}]})"));
        EXPECT_FALSE(rig.setup(c.mJson)) << c.mJson;
        EXPECT_EQ(rig.pool.getEntryCount(), 0u) << c.mJson;
        EXPECT_EQ(rig.pool.findFromHash(Vx::hashNameFnv("old")), nullptr) << c.mJson;
        EXPECT_TRUE(contains(rig.logText(), c.mLog)) << c.mJson;
        // An index that was valid a moment ago must fail cleanly for both playing and loading.
        EXPECT_EQ(rig.audio->play(&rig.pool, 0), nullptr);
        EXPECT_FALSE(rig.pool.load(0));
    }
}

TEST(AudioPoolDatabase, EntryCallbackSeesEveryObject) {
    AudioFileRig rig;
    std::vector<std::string> languages;
    picojson::value value;
    picojson::parse(value, R"({"db":[{"mPath":"a.wav","Language":"Jp"},{"mPath":"b.wav","Language":"En"}]})");
    // The callback gets the filled entry together with its raw JSON object, in database order.
    // mPath can already be read at that point, and other keys can be taken from the object.
    ASSERT_TRUE(rig.pool.setupDatabase(value, [&](Vx::cAudioDatabase* entry, const picojson::object& object) {
        languages.push_back(entry->mPath + ":" + object.at("Language").to_str());
    }));
    EXPECT_EQ(languages, (std::vector<std::string>{"a.wav:Jp", "b.wav:En"}));
}

TEST(AudioPoolLoad, DecodesOnceAndKeepsStatistics) {
    AudioFileRig rig;
    const std::vector<uint8_t> wave = T::writeWave(T::makeSine(4800, 1, 48000, 440.0), 1, 48000);
    rig.writeData("Audio/hit.wav", wave);
    rig.writeData("Audio/song.mp3", {1, 2, 3});
    // Where the file system ignores case this overwrites hit.wav, which does no harm because the
    // bytes are the same. The entry is there for its upper-case extension, which is not recognised
    // as a codec.
    rig.writeData("Audio/HIT.WAV", wave);
    rig.writeData("Audio/broken.ogg", yoha::test::toBytes("not an ogg file at all"));
    ASSERT_TRUE(rig.setup(R"({"db":[
        {"mPath":"Audio/hit.wav","mCategory":"SE"},
        {"mPath":"Audio/song.mp3","mCategory":"SE"},
        {"mPath":"Audio/missing.wav","mCategory":"SE"},
        {"mPath":"Audio/HIT.WAV","mCategory":"SE"},
        {"mPath":"Audio/broken.ogg","mCategory":"SE"}
    ]})"));

    ASSERT_TRUE(rig.pool.load(0));
    Vx::iAudioDecoder* decoder = rig.pool.peekDecoder(0);
    ASSERT_NE(decoder, nullptr);
    // 4800 mono samples of two bytes each make 9600.
    EXPECT_EQ(decoder->mDataBytes, 9600u);
    Vx::cAudioPool::STATS_T stats = rig.pool.getStats();
    EXPECT_EQ(stats.mSounds, 1u);
    EXPECT_EQ(stats.mDecodedBytes, 9600u);
    EXPECT_EQ(stats.mFileBytes, wave.size());
    // Loaded once: the file is not read again.
    std::filesystem::remove(rig.dir / "dataWin/Audio/hit.wav");
    // With the file gone, this can only succeed from the decoder in memory. The call still takes
    // another hold, which is why two releases are needed at the end.
    EXPECT_TRUE(rig.pool.load(0));
    EXPECT_EQ(rig.pool.peekDecoder(0), decoder);
    EXPECT_EQ(rig.pool.getStats().mSounds, 1u);

    // One entry for each way a load can fail; id 9 lies past the five entries. None of them may
    // leave a decoder or change the statistics.
    const struct {
        uint16_t mId;
        const char* mLog;
    } failures[] = {
        {1, "cAudioPool::load: Unknown codec: dataWin/Audio/song.mp3"},
        {2, "cAudioPool::load: File not found: dataWin/Audio/missing.wav"},
        {3, "cAudioPool::load: Unknown codec: dataWin/Audio/HIT.WAV"},
        {4, "cAudioPool::load: Load failed: dataWin/Audio/broken.ogg"},
        {9, "cAudioPool::isEnableDecoderFromId: Database overflow (9)"},
    };
    for (const auto& f : failures) {
        EXPECT_FALSE(rig.pool.load(f.mId)) << f.mLog;
        EXPECT_TRUE(contains(rig.logText(), f.mLog)) << f.mLog;
        EXPECT_EQ(rig.pool.peekDecoder(f.mId), nullptr) << f.mLog;
    }
    EXPECT_EQ(rig.pool.getStats().mSounds, 1u);

    // Loaded twice: held until the second release.
    EXPECT_EQ(rig.pool.getHoldCount(0), 2u);
    // Lowers the count from 2 to 1 and leaves the decoder alone; the next release takes it to 0
    // and deletes it. From then on the local pointer must not be followed.
    rig.pool.releaseDecoder(0);
    EXPECT_EQ(rig.pool.peekDecoder(0), decoder);
    rig.pool.releaseDecoder(0);
    EXPECT_EQ(rig.pool.peekDecoder(0), nullptr);
    // getStats was copied into a local, so it has to be fetched again to see the totals after the
    // release.
    stats = rig.pool.getStats();
    EXPECT_EQ(stats.mSounds, 0u);
    EXPECT_EQ(stats.mDecodedBytes, 0u);
    EXPECT_EQ(stats.mFileBytes, 0u);
}

TEST(AudioPoolLoad, SoundFilesDecodeWhenTheyArriveAndGoBackWhenReleased) {
    AudioFileRig rig;
    const std::vector<int16_t> pcm = T::makeSine(8000, 1, 16000, 440.0);
    rig.writeData("Audio/Se/hit.ogg", T::writeVorbis(pcm, 1, 16000));
    rig.writeData("Audio/Se/unknown.ogg", T::writeVorbis(pcm, 1, 16000));
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/Se/hit.ogg","mCategory":"SE"}]})"));

    // A synchronous read has built the resource by the time it returns, so the checks can follow
    // without waiting.
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    const int32_t handle = rig.file->read("Audio/Se/hit.ogg", sync);
    ASSERT_GE(handle, 0);
    const auto* resource = rig.file->findByHandle(handle)->getResource<Vx::cResourceAudio>();
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->getIndex(), 0);
    Vx::iAudioDecoder* decoder = rig.pool.peekDecoder(0);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->mTotalSamples, 8000u);
    // Read from the file manager's bytes while the entry was built, not from disk.
    EXPECT_EQ(decoder->mFile.mLoadedHandle, handle);
    EXPECT_EQ(rig.pool.getStats().mSounds, 1u);
    EXPECT_NE(rig.audio->play(&rig.pool, 0), nullptr);

    // A file without an entry still loads as a resource. It carries index -1, so it has no decoder
    // in the pool.
    const int32_t other = rig.file->read("Audio/Se/unknown.ogg", sync);
    EXPECT_EQ(rig.file->findByHandle(other)->getResource<Vx::cResourceAudio>()->getIndex(), -1);
    EXPECT_TRUE(contains(rig.logText(), "cResourceAudio: Database not found (Audio/Se/unknown.ogg)"));

    rig.frames(2);
    EXPECT_TRUE(rig.file->release(handle));
    EXPECT_EQ(rig.pool.peekDecoder(0), nullptr);
    EXPECT_EQ(rig.pool.getStats().mSounds, 0u);
    EXPECT_EQ(rig.pool.getStats().mDecodedBytes, 0u);
    rig.file->release(other);
}

// The mixer reads a pool sound's samples and its channel the decoder's format for as long as
// the channel lives: giving the decoder back ends its channels first.
TEST(AudioPoolLoad, ReleasingASoundsFileEndsTheChannelsPlayingIt) {
    AudioFileRig rig;
    // Two sounds in separate files, so that releasing one can show that the other's channel is
    // left alone.
    rig.writeData("Audio/Se/loop.wav", T::writeWave(T::makeSine(4800, 2, 48000, 440.0), 2, 48000));
    rig.writeData("Audio/Se/other.wav", T::writeWave(T::makeSine(4800, 1, 48000, 440.0), 1, 48000));
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/Se/loop.wav","mCategory":"SE","mbLoop":"1"},
                                    {"mPath":"Audio/Se/other.wav","mCategory":"SE","mbLoop":"1"}]})"));
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    const int32_t handle = rig.file->read("Audio/Se/loop.wav", sync);
    const int32_t other = rig.file->read("Audio/Se/other.wav", sync);
    Vx::cAudioPlayParam param;
    param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
    Vx::cAudioChannel* channel = rig.audio->play(&rig.pool, 0, param);
    ASSERT_NE(channel, nullptr);
    // The serial is kept because the pointer cannot tell whether its channel is still alive;
    // findChannel returns null once the channel has ended.
    const int32_t serial = channel->getSerial();
    Vx::cAudioChannel* kept = rig.audio->play(&rig.pool, 1, param);
    ASSERT_NE(kept, nullptr);
    const int32_t keptSerial = kept->getSerial();
    rig.frames(3);
    ASSERT_NE(rig.audio->findChannel(serial), nullptr);

    EXPECT_TRUE(rig.file->release(handle));
    EXPECT_EQ(rig.pool.peekDecoder(0), nullptr);
    EXPECT_EQ(rig.audio->findChannel(serial), nullptr);
    channel->setPan(0.5f, 0);  // a killed channel no longer reads the decoder
    // Several frames after the release give the mixer the chance to touch the samples if a voice
    // were still attached to them.
    rig.frames(5);
    EXPECT_NE(rig.audio->findChannel(keptSerial), nullptr) << "another sound plays on";

    // A new database deletes every decoder of the pool: their channels end too.
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/Se/loop.wav","mCategory":"SE"}]})"));
    EXPECT_EQ(rig.audio->findChannel(keptSerial), nullptr);
    rig.frames(5);
    // This file belonged to index 1 of the first database, while the new one has only index 0. Its
    // release comes after its decoder is gone and has to cope with that.
    rig.file->release(other);
}

// An archive member and a loose file whose names differ only in the extension name one entry
// of the pool: each holds the decoder, and it goes with the second release, in either order.
TEST(AudioPoolLoad, TwoFilesOfOneSoundEachHoldItsDecoder) {
    // Both orders are run because neither file may own the decoder: whichever goes first must
    // leave it to the other.
    for (const bool archiveFirst : {true, false}) {
        SCOPED_TRACE(archiveFirst ? "archive released first" : "loose file released first");
        AudioFileRig rig;
        const std::vector<uint8_t> wave = T::writeWave(T::makeSine(4800, 1, 48000, 440.0), 1, 48000);
        // The archive member ends in .wav while the database names .ogg. They meet through the
        // name hash, which leaves the extension out.
        rig.writeData("Sound.arc", yoha::test::toBytes(yoha::test::writeArchive(
                                       {{"Audio/Se/hit.wav", std::string(wave.begin(), wave.end()), 0}})));
        rig.writeData("Audio/Se/hit.ogg", T::writeVorbis(T::makeSine(8000, 1, 16000, 440.0), 1, 16000));
        ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/Se/hit.ogg","mCategory":"SE","mbLoop":"1"}]})"));
        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        const int32_t archive = rig.file->read("Sound.arc", sync);
        ASSERT_GE(archive, 0);
        // Lets the file manager finish the archive's members before one of them is looked up by
        // name.
        rig.file->waitIdle();
        ASSERT_NE(rig.file->find("Audio/Se/hit.wav"), nullptr);
        Vx::iAudioDecoder* decoder = rig.pool.peekDecoder(0);
        ASSERT_NE(decoder, nullptr);
        const int32_t loose = rig.file->read("Audio/Se/hit.ogg", sync);
        ASSERT_GE(loose, 0);
        // The second file finds the sound already decoded, so the decoder stays the same and only
        // the hold count rises to 2.
        EXPECT_EQ(rig.pool.peekDecoder(0), decoder);
        EXPECT_EQ(rig.pool.getHoldCount(0), 2u);

        Vx::cAudioPlayParam param;
        param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
        Vx::cAudioChannel* channel = rig.audio->play(&rig.pool, 0, param);
        ASSERT_NE(channel, nullptr);
        const int32_t serial = channel->getSerial();
        rig.frames(2);

        // The count drops from 2 to 1. The channel has to survive this, and the frames that follow
        // show that it really plays on.
        EXPECT_TRUE(rig.file->release(archiveFirst ? archive : loose));
        EXPECT_EQ(rig.pool.peekDecoder(0), decoder);
        EXPECT_EQ(rig.pool.getHoldCount(0), 1u);
        EXPECT_NE(rig.audio->findChannel(serial), nullptr);
        rig.frames(3);
        EXPECT_NE(rig.audio->findChannel(serial), nullptr);

        // The last hold goes here, so the channel ends along with the decoder, inside the release
        // and before another frame runs.
        EXPECT_TRUE(rig.file->release(archiveFirst ? loose : archive));
        EXPECT_EQ(rig.pool.peekDecoder(0), nullptr);
        EXPECT_EQ(rig.pool.getHoldCount(0), 0u);
        EXPECT_EQ(rig.audio->findChannel(serial), nullptr);
        rig.frames(3);
        EXPECT_EQ(rig.pool.getStats().mSounds, 0u);
    }
}

// A load that failed holds nothing, so its file's release leaves the other file's hold.
TEST(AudioPoolLoad, AFailedLoadTakesNoHold) {
    AudioFileRig rig;
    rig.writeData("Audio/Se/hit.wav", T::writeWave(T::makeSine(4800, 1, 48000, 440.0), 1, 48000));
    // The file that arrives first is a valid hit.wav, but the entry's own path leads to this
    // broken one, so the load fails.
    rig.writeData("Audio/Se/hit.ogg", yoha::test::toBytes("not an ogg file at all"));
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/Se/hit.ogg","mCategory":"SE"}]})"));
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    // The pool decodes the entry's own path whichever file of the name arrives.
    const int32_t failed = rig.file->read("Audio/Se/hit.wav", sync);
    EXPECT_EQ(rig.pool.peekDecoder(0), nullptr);
    // The broken file is replaced on disk, so a second load of the same entry can succeed; the
    // earlier failure must not stick.
    rig.writeData("Audio/Se/hit.ogg", T::writeVorbis(T::makeSine(8000, 1, 16000, 440.0), 1, 16000));
    const int32_t good = rig.file->read("Audio/Se/hit.ogg", sync);
    ASSERT_NE(rig.pool.peekDecoder(0), nullptr);
    // One hold, not two: the failed load did not count.
    EXPECT_EQ(rig.pool.getHoldCount(0), 1u);
    // If this release lowered the count as well, it would go from 1 to 0 and delete the decoder
    // while the good file still needs it.
    rig.file->release(failed);
    EXPECT_NE(rig.pool.peekDecoder(0), nullptr);
    rig.file->release(good);
    EXPECT_EQ(rig.pool.peekDecoder(0), nullptr);
}

TEST(AudioPoolLoad, NeedsAReadyEngine) {
    AudioFileRig rig;
    rig.writeData("a.wav", T::writeWave(T::makeSine(100, 1, 8000, 400.0), 1, 8000));
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"a.wav","mCategory":"SE"}]})"));
    // A disabled engine makes the load fail without spoiling the entry: the same call succeeds
    // once the engine is enabled again.
    rig.audio->setDisabled(true);
    EXPECT_FALSE(rig.pool.load(0));
    rig.audio->setDisabled(false);
    EXPECT_TRUE(rig.pool.load(0));
}

TEST(AudioPoolStream, EntryWithoutLoopBeginDoesNotLoop) {
    AudioFileRig rig;
    // 22050 samples at 22050 Hz are exactly one second, which the timing further down relies on.
    rig.writeData("Audio/a.ogg", T::writeVorbis(T::makeSine(22050, 1, 22050, 300.0), 1, 22050));
    ASSERT_TRUE(rig.setup(R"({"db":[
        {"mPath":"Audio/a.ogg","mCategory":"BGM","mbStream":"1","mLoopEnd":"5000"},
        {"mPath":"Audio/a.ogg","mCategory":"SE","mbStream":"1","mLoopBegin":"1000","mLoopEnd":"5000"}
    ]})"));
    Vx::cAudioPlayParam param;
    // Both streams have to run side by side, since the test compares them over the same frames.
    param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY | Vx::cAudioPlayParam::FLAG_KEEP_STREAMS;
    // Played by index because both entries share one path, and so one hash. The cast relies on
    // mbStream entries producing stream channels.
    auto* plain = static_cast<Vx::cAudioChannelStream*>(rig.audio->play(&rig.pool, 0, param));
    auto* looped = static_cast<Vx::cAudioChannelStream*>(rig.audio->play(&rig.pool, 1, param));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(looped, nullptr);
    // Without a loop begin the entry's loop end of 5000 is dropped as well, so both values are 0.
    EXPECT_EQ(plain->mLoopBegin, 0u);
    EXPECT_EQ(plain->mLoopEnd, 0u);
    EXPECT_EQ(looped->mLoopBegin, 1000u);
    EXPECT_EQ(looped->mLoopEnd, 5000u);
    // Taken while the channel is alive, as the plain stream will have ended by the time it is
    // looked up.
    const int32_t plainSerial = plain->getSerial();
    // 1 s of sound and four silent blocks of 0.74 s: after 6 s the plain stream has ended,
    // the looped one goes on.
    rig.frames(360);
    // The sound and its silent blocks last 1 + 4 * 0.74 = 3.96 s, well within the six seconds.
    EXPECT_EQ(rig.audio->findChannel(plainSerial), nullptr);
    EXPECT_TRUE(looped->isLiveChannel());
    // The loop of 4000 samples lasts about 0.18 s and passes some 33 times in 6 s, but the count
    // rises once a block. Six seconds hold about eight blocks, so 5 leaves some room.
    EXPECT_GE(looped->mLoopCount.load(), 5);  // counted once a block
}

}  // namespace
