/*
 * Tests the game's audio front end on a rig with a sound engine, a file manager and an output that
 * can be mixed by hand. A typical test writes data files or fills a pool directly, calls the front
 * end, and then inspects pools, registered files, live channels and the log. File loads run in the
 * background, so waitIdle has to come before checks on what they bring in, and channel changes
 * that happen over time need frames to be run. The voice language in the rig's configuration is
 * shared state that steers which line plays, which archive path is built and which loader ranges
 * are resident.
 */
#include "sound/sAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "GameAudioSupport.h"
#include "audio/cAudioChannel.h"
#include "audio/cModelOptionAudio.h"
#include "audio/nFrameworkAudioCb.h"
#include "file/iFileReadCb.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/Hash.h"

namespace {

using yoha::test::GameAudioRig;
using C = Vx::cAudioChannel;
using Vx::Vec3;
namespace T = yoha::tools;

std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// ---------------------------------------------------------------------------------
// Loading

// A data folder as the common resources find it: the four databases (the English event
// voices missing), the common archive with two sounds, the stream archive; the event-voice
// archives are missing too.
struct LoadRig : GameAudioRig {
    LoadRig() {
        std::vector<T::SoundDbEntry> onMemory = numbered(6);
        // Entries 2 and 3 become voice lines, but only entry 2 gets a language and substitute ids,
        // so it is the one whose language record is checked later.
        onMemory[2].category = onMemory[3].category = "VOICE";
        onMemory[2].language = "Jp";
        onMemory[2].languageId = "2,3";
        // Ranges are half open: Field's 0 to 2 covers ids 0 and 1. The keys with a language suffix
        // describe the part that is resident for that voice language. Shop has an empty BeginJp on
        // purpose, to show how a range without ids is stored.
        const std::vector<T::SoundDbLoader> loaders = {
            {"Common", {{"Ids", "0,1"}}},
            {"Field",
             {{"Begin", "0"},
              {"End", "2"},
              {"BeginJp", "2"},
              {"EndJp", "3"},
              {"BeginEn", "3"},
              {"EndEn", "4"}}},
            {"Shop", {{"Begin", "4"}, {"End", "6"}, {"BeginJp", ""}, {"BeginEn", "5"}, {"EndEn", "6"}}},
        };
        writeData("Audio/DBOnMemory.json", bytes(T::writeSoundDatabase(onMemory, loaders)));
        writeData(
            "Audio/DBStream.json",
            bytes(T::writeSoundDatabase({{"Audio/Bgm/field.ogg", "BGM", true, true, "AudioStream.arc"},
                                         {"Audio/Bgm/town.ogg", "BGM", true, true, "AudioStream.arc"}})));
        writeData("Audio/DBEventVoice_Jp.json",
                  bytes(T::writeSoundDatabase({{"Audio/EventVoice/Jp/ch01_001.wav", "VOICE"}})));
        T::cArchiveWriter common;
        common.add("Audio/Se/s0.wav", wave());
        common.add("Audio/Se/s1.wav", wave());
        writeData("AudioCommon.arc", common.build());
        T::cArchiveWriter stream;
        stream.add("Audio/Bgm/field.ogg", wave());
        writeData("AudioStream.arc", stream.build());
        // Sounds 0 and 1 come from the common archive. The other four lie as loose files, which
        // the loader ranges read one by one.
        for (int i = 2; i < 6; ++i) writeData("Audio/Se/s" + std::to_string(i) + ".wav", wave());
    }
    const sAudio::LOADER_T& loader(const char* name) const {
        for (const sAudio::LOADER_T& group : front->getLoaders()) {
            if (group.mName == name) return group;
        }
        // An unknown name yields an empty static group, so the returned reference stays valid and
        // the caller's comparisons fail instead.
        static const sAudio::LOADER_T none;
        return none;
    }
};

TEST(GameAudioLoad, DatabasesLoaderGroupsArchivesAndRequests) {
    LoadRig rig;
    rig.front->loadDatabases();
    // The databases are in place when loadDatabases returns, but the archives are still loading.
    // The decoder checks below need them finished.
    rig.file->waitIdle();

    // Entries per pool in the order of the database paths. The last is 0 because the English
    // event-voice database was not written.
    const size_t entries[] = {6, 2, 1, 0};
    for (uint32_t i = 0; i < sAudio::kPoolCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rig.front->getPool(i).getEntryCount(), entries[i]);
        EXPECT_EQ(rig.front->getPool(i).getDirectory(), "dataWin");
        EXPECT_FALSE(rig.file->isRegistered(sAudio::kDatabasePaths[i])) << "released after reading";
    }
    EXPECT_EQ(rig.front->play(3, 0), nullptr) << "a missing database plays nothing";
    EXPECT_EQ(rig.audio->getDefaultPool(), &rig.front->getPool(0));

    EXPECT_EQ(rig.front->getCommonIds(), (std::vector<int16_t>{0, 1}));
    ASSERT_EQ(rig.front->getLoaders().size(), 3u);
    const sAudio::LOADER_T& field = rig.loader("Field");
    EXPECT_EQ(field.mHash, Vx::hashString("Field"));
    EXPECT_EQ(field.mRefCount, 0);
    // A group without Begin, such as Common, and one with an empty BeginJp, such as Shop, end up
    // with the same pair: kNoId and 0.
    const struct {
        const sAudio::ID_RANGE_T& range;
        int16_t begin;
        int16_t end;
    } ranges[] = {
        {field.mCommon, 0, 2},
        {field.mJp, 2, 3},
        {field.mEn, 3, 4},
        {rig.loader("Shop").mJp, sAudio::kNoId, 0},
        {rig.loader("Shop").mEn, 5, 6},
        {rig.loader("Common").mCommon, sAudio::kNoId, 0},
    };
    for (const auto& r : ranges) {
        EXPECT_EQ(r.range.mBegin, r.begin);
        EXPECT_EQ(r.range.mEnd, r.end);
    }
    // An empty range has nothing to let go and says so with kNoId, where a range with ids answers
    // 1.
    EXPECT_EQ(rig.loader("Shop").mJp.release(), sAudio::kNoId);

    // The voice line's language record.
    const auto* record =
        static_cast<const sAudio::VOICE_LANGUAGE_T*>(rig.front->getPool(0).getEntry(2)->mUserData);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mLanguage, 0);
    EXPECT_EQ(record->mIds[0], 2);
    EXPECT_EQ(record->mIds[1], 3);

    // Three archives registered (the event voices' are missing), two requested; the common
    // sounds arrived through the sound file kind and are decoded in pool 0.
    EXPECT_EQ(Vx::nFrameworkAudioCb::getArchiveCount(), 3u);
    ASSERT_NE(Vx::nFrameworkAudioCb::findArchive("AudioStream.arc"), nullptr);
    EXPECT_GE(Vx::nFrameworkAudioCb::findArchive("AudioStream.arc")->mHandle, 0);
    // Being listed and being requested are separate states: this archive can be found by name, but
    // its handle stays -1.
    ASSERT_NE(Vx::nFrameworkAudioCb::findArchive("AudioEventVoice_En.arc"), nullptr);
    EXPECT_EQ(Vx::nFrameworkAudioCb::findArchive("AudioEventVoice_En.arc")->mHandle, -1);
    EXPECT_TRUE(rig.file->isRegistered("AudioCommon.arc"));
    EXPECT_TRUE(rig.file->isRegistered("AudioStream.arc"));
    EXPECT_NE(rig.front->getPool(0).peekDecoder(0), nullptr);
    EXPECT_NE(rig.front->getPool(0).peekDecoder(1), nullptr);
    // Id 2 is not among the common ids, so it has no decoder until the Field group's range is
    // loaded.
    EXPECT_EQ(rig.front->getPool(0).peekDecoder(2), nullptr);

    // A group's ranges bring their files in and take them out again.
    field.mCommon.load();
    field.mJp.load();
    rig.file->waitIdle();
    EXPECT_TRUE(rig.file->isRegistered("Audio/Se/s2.wav"));
    EXPECT_NE(rig.front->getPool(0).peekDecoder(2), nullptr);
    rig.frame();
    // Leaves a live channel on the sound about to be released. Release has to end it, as the
    // decoder it plays from is removed with the range.
    ASSERT_NE(rig.front->play(0, 2, Vx::cAudioPlayParam::FLAG_NO_HISTORY), nullptr);
    EXPECT_EQ(field.mJp.release(), 1);
    EXPECT_TRUE(rig.channelsOf(0).empty()) << "the range's channels stop first";
    EXPECT_FALSE(rig.file->isRegistered("Audio/Se/s2.wav"));
    EXPECT_EQ(rig.front->getPool(0).peekDecoder(2), nullptr);
}

TEST(GameAudioLoad, LoaderArraysOfTheWrongShapeLeaveNoGroups) {
    // The string is left without its closing brace so that each case can add its own "loader"
    // member and close the object.
    const std::string db = R"({"db":[{"mPath":"Audio/Se/a.wav","mCategory":"SE"}])";
    const struct {
        const char* name;
        std::string json;
    } cases[] = {
        {"no loader", db + "}"},
        {"an object", db + R"(,"loader":{"Name":"Field"}})"},
        {"an element that is not an object", db + R"(,"loader":[{"Name":"Common","Ids":"1"},"Field"]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the log and the pool of one case from satisfying the
        // checks of the next.
        GameAudioRig rig;
        rig.writeData("Audio/DBOnMemory.json", bytes(c.json));
        rig.front->loadDatabases();
        EXPECT_EQ(rig.front->getPool(0).getEntryCount(), 1u) << "the database itself loads";
        EXPECT_TRUE(rig.front->getLoaders().empty());
        // The third case has a valid Common element before the bad one, and its id is dropped as
        // well: the array is taken whole or not at all.
        EXPECT_TRUE(rig.front->getCommonIds().empty());
        EXPECT_NE(rig.logText().find(
                      "sAudio::loadDatabases: \"loader\" of the wrong shape (Audio/DBOnMemory.json)"),
                  std::string::npos);
    }
}

TEST(GameAudioLoad, RangesPastTheDatabaseStopAtItsEnd) {
    GameAudioRig rig;
    rig.writeData("Audio/DBOnMemory.json",
                  bytes(T::writeSoundDatabase(
                      GameAudioRig::numbered(2),
                      std::vector<T::SoundDbLoader>{{"Wide", {{"Begin", "-2"}, {"End", "900"}}}})));
    rig.writeData("Audio/Se/s0.wav", GameAudioRig::wave());
    rig.writeData("Audio/Se/s1.wav", GameAudioRig::wave());
    rig.front->loadDatabases();
    ASSERT_EQ(rig.front->getLoaders().size(), 1u);
    const sAudio::ID_RANGE_T& wide = rig.front->getLoaders()[0].mCommon;
    // The range is stored as written. It is limited when it is walked, not when it is read.
    EXPECT_EQ(wide.mBegin, -2);

    // The walk passes over the negative ids -2 and -1, loads 0 and 1, and stops at 2, the first id
    // past the two entries. It does not go on to 900.
    wide.load();
    rig.file->waitIdle();
    EXPECT_NE(rig.front->getPool(0).peekDecoder(0), nullptr);
    EXPECT_NE(rig.front->getPool(0).peekDecoder(1), nullptr);
    // The search covers the same oversized range and ends with -1 when no name matches, without
    // reading past the database.
    EXPECT_EQ(rig.front->findIdInLoader(Vx::hashString("Wide"), "s9"), -1);
    EXPECT_EQ(rig.front->findIdInLoader(Vx::hashString("Wide"), "s1"), 1);
    EXPECT_EQ(wide.release(), 1);
    EXPECT_FALSE(rig.file->isRegistered("Audio/Se/s1.wav"));
    const std::string log = rig.logText();
    EXPECT_NE(log.find("cAudioPool::isEnableDecoderFromId: Database overflow (2)"), std::string::npos);
    // Ids are checked as unsigned 16-bit values, so -2 is logged as 65536 - 2 = 65534.
    EXPECT_NE(log.find("cAudioPool::isEnableDecoderFromId: Database overflow (65534)"), std::string::npos);
    EXPECT_EQ(count(log, "Database overflow (3)"), 0u) << "the walk ends at the first id past the database";
}

// ---------------------------------------------------------------------------------
// Playing

TEST(GameAudioPlay, VoiceLinesPlayTheSubstituteOfTheVoiceLanguage) {
    GameAudioRig rig;
    // Ids 0 to 3 are the lines under test, 10 and 11 are the targets they name, and 4 is a voice
    // line without any language.
    std::vector<T::SoundDbEntry> entries = GameAudioRig::numbered(12, "VOICE");
    entries[0].language = "Jp";
    entries[0].languageId = "10,11";
    entries[1].language = "Jp";
    entries[1].languageId = "-1,11";
    entries[2].language = "Fr";
    entries[2].languageId = "10,11";
    entries[3].language = "En";
    entries[3].languageId = "10";
    rig.setupPool(0, T::writeSoundDatabase(entries));

    // Each row is requested id, voice language, id that plays. The substitute is taken from the
    // slot of the current language. A line plays itself when that slot is -1 (id 1 under Jp), when
    // the slot is absent (id 3 under En), or when its own language is neither Jp nor En (id 2).
    const struct {
        uint16_t id;
        uint8_t voiceLanguage;
        uint16_t played;
    } cases[] = {
        {0, 0, 10}, {0, 1, 11}, {0, 7, 11},  // a damaged voice language counts as En
        {1, 0, 1},  {1, 1, 11}, {2, 0, 2},  {2, 1, 2}, {3, 0, 10}, {3, 1, 3}, {4, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " under " << int(c.voiceLanguage));
        rig.config->mVoiceLanguage = c.voiceLanguage;
        // Several rows end in the same sound, so the history is bypassed. Otherwise a later row
        // could be dropped as a repeat of an earlier one.
        C* channel = rig.front->play(0, c.id, Vx::cAudioPlayParam::FLAG_NO_HISTORY);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->getSoundId(), c.played);
        channel->kill();
    }
    EXPECT_EQ(rig.front->play(0, 0x8000), nullptr);
    EXPECT_EQ(rig.front->play(0, 12), nullptr) << "outside the database";
    EXPECT_EQ(rig.front->play(4, 0), nullptr) << "no fifth pool";
}

TEST(GameAudioPlay, PlayBgm) {
    GameAudioRig rig;
    rig.setupPool(1, T::writeSoundDatabase(GameAudioRig::numbered(6, "BGM")));
    // One sound for each category, so that the index in `others` is also the sound id.
    rig.setupPool(0, T::writeSoundDatabase({{"a.wav", "SE"}, {"b.wav", "VOICE"}, {"c.wav", "ENV"}}));

    C* bgm = rig.front->playBgm(5);
    ASSERT_NE(bgm, nullptr);
    EXPECT_EQ(rig.front->playBgm(5), bgm) << "a playing BGM keeps playing";
    // Both return null without starting anything. The fade is tied to -2 further down, not to
    // negative indices in general.
    for (const int16_t index : {-1, -3}) EXPECT_EQ(rig.front->playBgm(index), nullptr);
    std::vector<C*> others;
    for (uint16_t id = 0; id < 3; ++id) others.push_back(rig.front->play(0, id));
    rig.frame();

    // -2 starts no music. It fades out the running BGM and the environment sounds, while effects
    // and voices play on.
    EXPECT_EQ(rig.front->playBgm(-2), nullptr);
    EXPECT_TRUE(bgm->isFadingOut());
    EXPECT_FALSE(others[0]->isFadingOut()) << "SE";
    EXPECT_FALSE(others[1]->isFadingOut()) << "VOICE";
    EXPECT_TRUE(others[2]->isFadingOut()) << "ENV";
    // The two steps bracket the fade: after 13 frames the channel must still be alive, and after
    // 13 + 3 = 16 it must be gone.
    rig.frames(13);
    EXPECT_TRUE(bgm->isLiveChannel());
    rig.frames(3);
    EXPECT_EQ(rig.channelsOf(1).size(), 0u) << "gone after 15 frames";
    // The effect and the voice are left; the environment sound has faded out together with the
    // BGM.
    EXPECT_EQ(rig.channelsOf(0).size(), 2u);
}

TEST(GameAudioPlay, ModelOptionPlaysPositionedWithItsRanges) {
    GameAudioRig rig;
    rig.setupPool(0,
                  T::writeSoundDatabase({{"Audio/Se/wind.wav", "ENV", true}, {"Audio/Se/bird.wav", "SE"}}));
    // Nothing in this test installs the hook, so finding it set shows that building the rig, front
    // end included, has done so.
    ASSERT_TRUE(Vx::cModelOptionAudio::playHook);

    Vx::Matrix owner;
    // The fourth row of the matrix is its translation. With the attachment's offset of (0, 1, 0)
    // the sound ends up at (5, 1, 0), as checked after the frame.
    owner.r3 = Vx::Vec4(5, 0, 0, 1);
    Vx::cModelOptionAudio option;
    option.mAttachment = Vx::cAttachmentRot(&owner, Vec3(0, 1, 0), Vec3());
    // The option names its sound by a hash of the full path, and the hook looks that up in pool 0.
    option.mPathHash = Vx::hashNameFnv("Audio/Se/wind.wav");
    option.mVolumeMin = 0.25f;
    option.mVolumeMax = 0.5f;
    // The whole pitch range lies above the limit of 2, so the result is exactly 2 whatever value
    // is picked. The volume range is within limits and can only be checked by its bounds.
    option.mPitchMin = 3.0f;
    option.mPitchMax = 4.0f;
    option.mVolumeCurve = 2;
    option.mDecay = 700.0f;
    Vx::cModelOptionAudio::playHook(option);
    Vx::cModelOptionAudio::playHook(option);  // the history is bypassed
    ASSERT_EQ(option.mSerials.size(), 2u);
    C* channel = rig.audio->findChannel(option.mSerials[0]);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getSoundId(), 0);
    const Vx::nAudio::EMITTER_T* emitter = channel->getEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_FLOAT_EQ(emitter->mFullVolumeDistance, 700.0f);
    // The smallest positive normal float makes the Doppler effect practically nil while the scaler
    // stays above zero.
    EXPECT_EQ(emitter->mDopplerScaler, std::numeric_limits<float>::min());
    EXPECT_EQ(emitter->mCurve, 2);
    EXPECT_EQ(emitter->mAttachment.getTargetMatrix(), &owner);
    EXPECT_GE(channel->mVolume.mCurrent, 0.25f);
    EXPECT_LE(channel->mVolume.mCurrent, 0.5f);
    EXPECT_FLOAT_EQ(channel->mPitch.mCurrent, 2.0f) << "clamped";
    // The position is worked out during the engine's update, so a frame has to pass before it can
    // be read.
    rig.frame();
    EXPECT_FLOAT_EQ(channel->getLastPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(channel->getLastPosition().y, 1.0f);

    // The option keeps serials, not pointers, of what it started. Reset stops those channels and
    // empties the list, so the option can be used again below.
    option.reset();
    EXPECT_TRUE(option.mSerials.empty());
    EXPECT_TRUE(rig.channelsOf(0).empty());

    option.mPathHash = Vx::hashNameFnv("Audio/Se/none.wav");
    Vx::cModelOptionAudio::playHook(option);
    EXPECT_TRUE(option.mSerials.empty()) << "not in the pool";
}

// ---------------------------------------------------------------------------------
// Finding and paths

TEST(GameAudioFind, IdsByBaseName) {
    GameAudioRig rig;
    rig.setupPool(0, T::writeSoundDatabase({{"Audio/Voice/ch01_001.wav", "VOICE"},
                                            {"Audio/Voice/ch01_002.wav", "VOICE"},
                                            {"Audio/Voice/Jp/ch01_003.v1.wav", "VOICE"},
                                            {"Audio/Voice/En/ch01_003.wav", "VOICE"}}));
    rig.setupPool(1, T::writeSoundDatabase({{"Audio/Bgm/field.ogg", "BGM"}, {"Audio/Bgm/town.ogg", "BGM"}}));
    // The group is put together by hand, so the search is tested without a loader file. The hash
    // has to be filled in too, as the lookup goes by hash and not by name.
    sAudio::LOADER_T chara;
    chara.mName = "Chara";
    chara.mHash = Vx::hashString("Chara");
    chara.mCommon = {0, 2};
    chara.mJp = {2, 3};
    chara.mEn = {3, 4};
    rig.front->getLoaders().push_back(chara);

    const uint32_t hash = Vx::hashString("Chara");
    // The result is an id of pool 0, not a position within the group. The Jp and En ranges are
    // searched along with the common one, whatever the voice language is.
    EXPECT_EQ(rig.front->findIdInLoader(hash, "ch01_002"), 1);
    EXPECT_EQ(rig.front->findIdInLoader(hash, "ch01_003.v1"), 2) << "cut at the last '.'";
    EXPECT_EQ(rig.front->findIdInLoader(hash, "ch01_003"), 3);
    // The extension is cut from the stored path but not from the requested name, so a name with
    // ".wav" finds nothing.
    EXPECT_EQ(rig.front->findIdInLoader(hash, "ch01_001.wav"), -1);
    EXPECT_EQ(rig.front->findIdInLoader(Vx::hashString("Other"), "ch01_001"), -1);
    // Stream names are looked up in pool 1, without a group. The comparison is case-sensitive, as
    // the next line shows.
    EXPECT_EQ(rig.front->findStreamId("town"), 1);
    EXPECT_EQ(rig.front->findStreamId("Town"), -1);
}

TEST(GameAudioPaths, EventVoiceAndArchivePaths) {
    GameAudioRig rig;
    // A language argument of 0xFF means the configured voice language; other values are used
    // directly. Apart from that marker, anything that is not 0 counts as En, in the argument and
    // in the configuration alike. The suffix goes before the extension, a name without one still
    // gets ".arc", and an empty path stays empty.
    const struct {
        uint8_t voiceLanguage;
        const char* path;
        uint8_t language;
        const char* result;
    } cases[] = {
        {0, "Voice/ch01.arc", 1, "Voice/ch01_En.arc"},
        {0, "Voice/ch01.arc", 0, "Voice/ch01_Jp.arc"},
        {0, "Voice/ch01.arc", 0xFF, "Voice/ch01_Jp.arc"},
        {1, "Voice/ch01.arc", 0xFF, "Voice/ch01_En.arc"},
        {7, "Voice/ch01.arc", 0xFF, "Voice/ch01_En.arc"},
        {0, "Voice/ch01.arc", 7, "Voice/ch01_En.arc"},
        {0, "", 1, ""},
        {0, "abc", 0, "abc_Jp.arc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.path << " " << int(c.language) << " under " << int(c.voiceLanguage));
        rig.config->mVoiceLanguage = c.voiceLanguage;
        EXPECT_EQ(sAudio::getLanguageArchivePath(c.path, c.language), c.result);
    }
    rig.config->mVoiceLanguage = 0;
    // The first number is padded to two digits and the second to three: 3 and 7 become ch03_007.
    EXPECT_EQ(sAudio::getCommonVoicePath(3, 7), "Audio/EventVoice/Jp/Common/ch03_007");
    rig.config->mVoiceLanguage = 1;
    EXPECT_EQ(sAudio::getEventVoiceDir(), "Audio/EventVoice/En/");
    rig.config->mVoiceLanguage = 7;
    EXPECT_EQ(sAudio::getCommonVoicePath(12, 345), "Audio/EventVoice/En/Common/ch12_345");
}

// ---------------------------------------------------------------------------------
// Voice language

TEST(GameAudioVoiceLanguage, ChangeKillsVoiceLinesAndSwapsReferencedGroups) {
    GameAudioRig rig;
    std::vector<T::SoundDbEntry> entries = GameAudioRig::numbered(8);
    entries[0].category = entries[1].category = entries[2].category = "VOICE";
    entries[0].language = "Jp";
    entries[1].language = "Fr";  // no language record: plays on
    // Both groups have a Jp and an En range, but only Talk will be marked as referenced. Comparing
    // the two shows that the swap goes by the reference count.
    const std::vector<T::SoundDbLoader> loaders = {
        {"Talk", {{"BeginJp", "2"}, {"EndJp", "4"}, {"BeginEn", "4"}, {"EndEn", "6"}}},
        {"Idle", {{"BeginJp", "6"}, {"EndJp", "7"}, {"BeginEn", "7"}, {"EndEn", "8"}}},
    };
    rig.writeData("Audio/DBOnMemory.json", bytes(T::writeSoundDatabase(entries, loaders)));
    for (int i = 0; i < 8; ++i)
        rig.writeData("Audio/Se/s" + std::to_string(i) + ".wav", GameAudioRig::wave());
    rig.front->loadDatabases();
    std::vector<sAudio::LOADER_T>& groups = rig.front->getLoaders();
    ASSERT_EQ(groups.size(), 2u);
    // The count is set by hand because load works on a range alone and leaves the group's count as
    // it is.
    groups[0].mRefCount = 1;
    groups[0].mJp.load();
    groups[1].mJp.load();  // loaded, but the group is not referenced
    rig.file->waitIdle();
    // Ids 0 and 1 belong to no group, so no load gives them a decoder. They get one from memory,
    // long enough to still be playing when the language changes.
    for (uint16_t id : {0, 1})
        rig.front->getPool(0).setDecoder(id, std::make_unique<yoha::test::PcmDecoder>(1, 48000));

    C* japanese = rig.front->play(0, 0);
    C* other = rig.front->play(0, 1);
    C* talk = rig.front->play(0, 2);
    C* effect = rig.front->play(0, 3);
    ASSERT_TRUE(japanese && other && talk && effect);
    rig.frame();

    // Through the configuration, as a script command or the title screen changes it.
    ASSERT_TRUE(rig.config->mOnVoiceLanguageChanged);
    // The new language is stored before the callback runs, and the callback takes the old one as
    // its argument: 0 for Jp while the configuration already says 1.
    rig.config->mVoiceLanguage = 1;
    rig.config->mOnVoiceLanguageChanged(0);
    // Two ways to end a line are told apart here. This one stops because its entry has a language
    // record, while the Talk line below has no language and stops because its range is released.
    EXPECT_FALSE(japanese->isLiveChannel());
    EXPECT_TRUE(other->isLiveChannel());
    rig.file->waitIdle();
    EXPECT_FALSE(talk->isLiveChannel()) << "the released range's channels stop";
    // s4 and s5 are Talk's En range, newly loaded. s6 is Idle's Jp range, which stays because the
    // group is not referenced, and for the same reason s7 is not loaded.
    for (const char* path : {"Audio/Se/s4.wav", "Audio/Se/s5.wav", "Audio/Se/s6.wav"}) {
        EXPECT_TRUE(rig.file->isRegistered(path)) << path;
    }
    for (const char* path : {"Audio/Se/s2.wav", "Audio/Se/s3.wav", "Audio/Se/s7.wav"}) {
        EXPECT_FALSE(rig.file->isRegistered(path)) << path;
    }
    EXPECT_NE(rig.front->getPool(0).peekDecoder(4), nullptr);
    EXPECT_EQ(rig.front->getPool(0).peekDecoder(2), nullptr);
}

// A file kind whose build waits until the test opens the gate: the file manager stays busy.
struct GatedReadCb : Vx::iFileReadCb {
    static constexpr uint32_t kKind = 0x6A7E;
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    // This must run on a thread other than the test's, as the test opens the gate only after read
    // has returned. The wait polls once a millisecond.
    void build(Vx::cFileContents& entry) const override {
        while (!open->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        entry.releaseBuffer();
    }
    // Points to the test's own flag and must be set before the first read of this kind, since
    // build uses it without a check.
    std::atomic<bool>* open = nullptr;
};

TEST(GameAudioVoiceLanguage, ChangeWaitsUntilTheFileManagerIsIdle) {
    GameAudioRig rig;
    std::atomic<bool> open{false};
    auto* gate = new GatedReadCb;
    gate->open = &open;
    rig.file->addReadCallback(gate);
    std::vector<T::SoundDbEntry> entries = {{"Audio/Voice/a.wav", "VOICE"}};
    entries[0].language = "Jp";
    rig.setupPool(0, T::writeSoundDatabase(entries));
    C* line = rig.front->play(0, 0);
    ASSERT_NE(line, nullptr);
    rig.writeData("Gate.bin", bytes("x"));
    Vx::sFile::READ_PARAM_T gated;
    gated.mKind = GatedReadCb::kKind;
    // From here on the file manager has a load that cannot finish until the gate is opened.
    ASSERT_GE(rig.file->read(Vx::cPath("Gate.bin"), gated), 0);

    std::atomic<bool> done{false};
    // The call blocks until the file manager is idle, so it gets its own thread. On the test's
    // thread the gate would never be opened.
    std::thread change([&] {
        rig.front->onVoiceLanguageChanged(0);
        done.store(true);
    });
    // Gives the other thread time to reach its wait. The checks that follow use EXPECT and not
    // ASSERT because leaving the function before join would destroy a running thread object, which
    // ends the program.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(line->isLiveChannel()) << "nothing is killed while a load runs";
    // The gate has to be opened before join. In the reverse order both threads would wait for each
    // other.
    open.store(true);
    change.join();
    EXPECT_FALSE(line->isLiveChannel());
}

// ---------------------------------------------------------------------------------
// Listener

TEST(GameAudioListener, FromTheCameraOfTheIndex) {
    GameAudioRig rig;
    EXPECT_TRUE(rig.audio->listenerTransformCb()) << "installed by the front end";
    // No camera system exists yet, so the default comes back: at the origin, looking along +z with
    // +y up. The offset passed in is ignored.
    const Vx::nAudio::LISTENER_TRANSFORM_T none = sAudio::getListenerTransform(0, Vec3(1, 2, 3));
    EXPECT_EQ(none.mPosition, Vec3());
    EXPECT_EQ(none.mFront, Vec3(0, 0, 1));
    EXPECT_EQ(none.mTop, Vec3(0, 1, 0));
    EXPECT_EQ(none.mVelocity, Vec3());

    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(3);
    camera.mPosition = Vec3(100, 50, -200);
    camera.mTarget = Vec3(200, 50, -200);  // looking along +x
    camera.updateMatrices();
    // Set by hand to 10 units behind in x. The velocity is the plain difference of the two
    // positions, so it is (10, 0, 0) in units per frame, not per second.
    camera.mPrevPosition = Vec3(90, 50, -200);
    const Vx::Matrix& world = camera.getWorldMatrix();
    const Vec3 right(world.r0.x, world.r0.y, world.r0.z);
    const Vec3 up(world.r1.x, world.r1.y, world.r1.z);
    const Vec3 forward(world.r2.x, world.r2.y, world.r2.z);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);

    const Vx::nAudio::LISTENER_TRANSFORM_T t = sAudio::getListenerTransform(3, Vec3(1, 2, 3));
    // The offset is measured along the camera's own axes, not the world's, and is subtracted from
    // the camera position.
    const Vec3 expected = camera.mPosition - (right * 1.0f + up * 2.0f + forward * 3.0f);
    EXPECT_NEAR(t.mPosition.x, expected.x, 1e-4f);
    EXPECT_NEAR(t.mPosition.y, expected.y, 1e-4f);
    EXPECT_NEAR(t.mPosition.z, expected.z, 1e-4f);
    EXPECT_EQ(t.mFront, forward);
    EXPECT_EQ(t.mTop, up);
    EXPECT_EQ(t.mVelocity, Vec3(10, 0, 0));
    EXPECT_EQ(sAudio::getListenerTransform(4, Vec3()).mFront, Vec3(0, 0, 1)) << "no camera 4";
}

// A sound on a matrix circling the camera at 1000 units, a turn in 48 frames: its energy
// moves from the right speaker to the left one and back each half turn.
TEST(GameAudioListener, CirclingSoundPansAcrossTheCamera) {
    GameAudioRig rig;
    rig.setupPool(0, T::writeSoundDatabase({{"Audio/Se/hum.wav", "SE", true}}));
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0, 0, 0);
    camera.mTarget = Vec3(0, 0, 100);  // looking along +z, +x to the right
    camera.updateMatrices();
    camera.mPrevPosition = camera.mPosition;

    Vx::Matrix orbit;
    C* channel = rig.front->play(0, 0);
    ASSERT_NE(channel, nullptr);
    // The full-volume distance of 5000 is well beyond the orbit's 1000 and the Doppler scaler is
    // next to zero, so the pan is what changes as the sound circles. The attachment refers to
    // `orbit`, which the loop moves.
    channel->setAttachment(Vx::cAttachment(&orbit, Vec3()), 5000.0f, std::numeric_limits<float>::min(), 0);

    constexpr int kFramesPerTurn = 48;
    std::vector<double> left(2, 0.0), right(2, 0.0);  // per half turn
    // Both turns add to the same two sums, one for each half turn.
    for (int f = 0; f < 2 * kFramesPerTurn; ++f) {
        // From ahead, clockwise seen from above: right first, then left.
        const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(f) / kFramesPerTurn;
        // Frame 12 is a quarter turn, which puts the sound at x = 1000, fully right. Frame 36 puts
        // it at x = -1000, fully left.
        orbit.r3 = Vx::Vec4(1000.0f * std::sin(angle), 0.0f, 1000.0f * std::cos(angle), 1.0f);
        // The matrix has to be moved before this update so that the mix below already uses the new
        // position. The steps are spelled out because the test needs the mixed samples.
        rig.audio->update();
        rig.tasks->updateFrame();
        const std::vector<float>& out = rig.mOutput->mix(800);
        const int phase = f % kFramesPerTurn;
        // Leave out the frames near ahead and behind, where the two are close.
        if (phase < 4 || (phase > 20 && phase < 28) || phase > 44) continue;
        const size_t half = phase < kFramesPerTurn / 2 ? 0 : 1;
        // The samples are interleaved, left then right. Squaring them sums energy, so the factor
        // of 4 below is a factor of 2 in amplitude.
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            left[half] += out[i] * out[i];
            right[half] += out[i + 1] * out[i + 1];
        }
    }
    EXPECT_GT(right[0], 4.0 * left[0]) << "right first";
    EXPECT_GT(left[1], 4.0 * right[1]) << "then left";
    EXPECT_GT(left[0] + right[0], 0.0);
}

// ---------------------------------------------------------------------------------

TEST(GameAudioGeometry, RayHitSphere) {
    // The sphere sits at the origin with radius 2. From z = -10 the entry at z = -2 is 8 away;
    // from z = 1 the exit at z = 2 is 1 away. A ray passing at a distance of 3 leaves the output
    // untouched. With the sphere behind, the call returns false but still writes the signed
    // distance to the far side: 2 - 10 = -8.
    const struct {
        const char* name;
        Vec3 origin;
        Vec3 direction;
        bool hit;
        float distance;
    } cases[] = {
        {"from outside: the entry", {0, 0, -10}, {0, 0, 1}, true, 8.0f},
        {"from inside: the exit", {0, 0, 1}, {0, 0, 1}, true, 1.0f},
        {"from the centre", {0, 0, 0}, {1, 0, 0}, true, 2.0f},
        {"a miss", {0, 3, -10}, {0, 0, 1}, false, -1.0f},
        {"behind the origin", {0, 0, 10}, {0, 0, 1}, false, -8.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, so that a call which writes nothing shows up as -1.
        float distance = -1.0f;
        EXPECT_EQ(rayHitSphere(c.origin, c.direction, Vec3(0, 0, 0), 2.0f, &distance), c.hit);
        EXPECT_FLOAT_EQ(distance, c.distance);
    }
    // The distance pointer may be left out when just the hit matters.
    EXPECT_TRUE(rayHitSphere(Vec3(0, 0, -10), Vec3(0, 0, 1), Vec3(), 2.0f));
}

}  // namespace
