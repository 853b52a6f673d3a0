#pragma once
#include <picojson.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioPool.h"
#include "audio/cAudioSync.h"
#include "audio/iAudioField.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "system/Singleton.h"

namespace Vx {
class cAudioChannel;
class cAudioDatabase;
class cModelOptionAudio;
}  // namespace Vx

// The game's audio front end: the four sound pools and their databases, the loader groups
// that decide which pool 0 sounds are loaded, voice lines of the chosen voice language,
// event-voice paths, the track set and the four category fades. It plays by pool number
// and id, answers the engine's listener hook from the cameras and plays model options.
//
// Pools: 0 sounds decoded in full (with the loader groups), 1 streams, 2 and 3 the event
// voices in Japanese and English. Voice languages: 0 Jp, 1 En; any other value counts as En.
class sAudio : public Vx::Singleton, public Vx::GlobalInstance<sAudio> {
public:
    static constexpr uint32_t kPoolCount = 4;
    static constexpr uint32_t kFadeCount = 4;
    static constexpr uint32_t kVoiceLanguageCount = 2;
    // No id: a range that is not set, a missing language substitute.
    static constexpr int16_t kNoId = 0x7FFF;
    static constexpr uint8_t kNoLanguage = 255;
    static constexpr const char* kDatabasePaths[kPoolCount] = {"Audio/DBOnMemory.json", "Audio/DBStream.json",
                                                               "Audio/DBEventVoice_Jp.json",
                                                               "Audio/DBEventVoice_En.json"};

    struct FADE_T {
        bool mbActive = false;
        Vx::cEasing<float> mValue;
    };

    // Pool 0 ids begin <= id < end; begin kNoId means no range.
    struct ID_RANGE_T {
        int16_t mBegin = kNoId;
        int16_t mEnd = 0;

        bool isSet() const { return mBegin != kNoId; }
        // Requests every sound file of the range; each is decoded into pool 0 on arrival.
        void load() const;
        // Stops the range's channels and releases its files: the last release's result,
        // kNoId for a range that is not set.
        int32_t release() const;
        // Kills every live channel playing a pool 0 sound of the range.
        void stopChannels() const;
    };

    // A loader group: its files stay loaded while the reference count is above 0.
    struct LOADER_T {
        std::string mName;
        uint32_t mHash = 0;
        ID_RANGE_T mCommon;
        ID_RANGE_T mJp;
        ID_RANGE_T mEn;
        uint8_t mRefCount = 0;

        // The range of a voice language (any value past En counts as En).
        const ID_RANGE_T& languageRange(uint8_t voiceLanguage) const {
            return voiceLanguage == 0 ? mJp : mEn;
        }
    };

    // Hung on a pool entry's user data: the entry is a voice line of this language, and per
    // voice language the id that plays in its place.
    struct VOICE_LANGUAGE_T {
        uint8_t mLanguage = kNoLanguage;
        int16_t mIds[kVoiceLanguageCount] = {kNoId, kNoId};
    };

    // Objects that script commands create and keep here; the front end only deletes them.
    class iModifier {
    public:
        virtual ~iModifier() = default;
        // What scripts call on a modifier by its index: one operation on a byte and a value,
        // one on a channel and a value. Both do nothing unless a modifier overrides them.
        virtual void apply(uint8_t value, float amount) {
            (void)value;
            (void)amount;
        }
        virtual void applyToChannel(Vx::cAudioChannel* channel, float amount) {
            (void)channel;
            (void)amount;
        }
    };

    sAudio();
    ~sAudio() override;

    // Reads the four databases (the data root as their directory) and pool 0's loader
    // groups, registers the stream and event-voice archives and requests the common and
    // stream archives. Called once by the common resources.
    void loadDatabases();
    // The per-entry reader of every database: the entry's language record.
    static void readLanguage(Vx::cAudioDatabase* entry, const picojson::object& object);
    // Deletes the language records of the pool's entries.
    static void freeLanguages(Vx::cAudioPool* pool);

    // Kills every live channel playing a sound of the pool whose id lies in the range.
    static void stopPoolRange(uint8_t pool, const ID_RANGE_T& range);
    // Null for a pool past 3, an id with bit 15 or a sound that cannot play. Pool 0 voice
    // lines play their substitute for the current voice language.
    Vx::cAudioChannel* play(uint8_t pool, uint16_t id, uint32_t flags = 0, uint8_t mode = 0);
    // -2 fades out everything but SE and VOICE over 15 frames; -1, -3 nothing; others play
    // pool 1 and keep a playing one.
    Vx::cAudioChannel* playBgm(int16_t index);

    // The id in the group's ranges whose sound file is named base name (no extension), or -1.
    int32_t findIdInLoader(uint32_t hash, const std::string& name) const;
    // The pool 1 id whose sound file is named base name, or -1.
    int32_t findStreamId(const std::string& name) const;

    // "Audio/EventVoice/<voice language>/".
    static std::string getEventVoiceDir();
    static std::string getCommonVoicePath(uint8_t chapter, uint16_t line);
    // "<path without its last four characters>_<language>.arc"; 0xFF is the voice language.
    static std::string getLanguageArchivePath(const std::string& path, uint8_t language);
    // The current voice language, 0 or 1.
    static uint8_t getVoiceLanguage();
    static const char* getVoiceLanguageName(uint8_t voiceLanguage);

    // The configuration's voice-language callback: kills the voice lines that have a
    // language and swaps the loaded ranges of the referenced groups.
    void onVoiceLanguageChanged(uint8_t previous);
    // The engine's listener hook: the camera whose id is the index, else the origin.
    static Vx::nAudio::LISTENER_TRANSFORM_T getListenerTransform(uint8_t index, const Vx::Vec3& offset);
    // The model options' play hook.
    void playModelOption(Vx::cModelOptionAudio& option);

    // Every active fade advances by dt and its value becomes the framework audio's volume of
    // category i.
    void updateFades(float dt);
    FADE_T& getFade(uint32_t index) { return mFades[index]; }

    Vx::cAudioPool& getPool(uint32_t index) { return mPools[index]; }
    Vx::cAudioSync& getSync() { return mSync; }
    std::vector<LOADER_T>& getLoaders() { return mLoaders; }
    const std::vector<int16_t>& getCommonIds() const { return mCommonIds; }
    std::vector<std::unique_ptr<iModifier>>& getModifiers() { return mModifiers; }
    // --- Loader groups by name hash, for scripts. read: the common and the current voice
    // language's ranges are requested and the reference count rises (it stays at 255, with a
    // warning); release: both ranges are released and the count falls while above 0. False
    // when no group has the hash.
    bool readLoader(uint32_t hash);
    bool releaseLoader(uint32_t hash);
    // Two lists of sound entries that scripts find playing channels by (group 16 commands 17
    // and 18); empty unless a game system fills them.
    std::vector<Vx::cAudioDatabase*> mSoundEntries[2];
    int32_t getDebugSerial() const { return mDebugSerial; }
    // The developer overlay of the engine's channels and streams at the right edge of the
    // screen. Main thread, between frames: it reads the channels without their locks.
    void drawDebug();
    // The audio debug page's "DebugInfo" switch: the root process draws the overlay while set.
    uint8_t mbDebugInfo = 0;
    void setDebugSerial(int32_t serial) { mDebugSerial = serial; }

private:
    // Pool 0's "loader" array; false (groups left empty) when it has the wrong shape.
    bool readLoaders(const picojson::value& root);

    std::array<Vx::cAudioPool, kPoolCount> mPools;
    Vx::cAudioSync mSync;
    std::vector<std::unique_ptr<iModifier>> mModifiers;
    std::vector<int16_t> mCommonIds;
    std::vector<LOADER_T> mLoaders;
    FADE_T mFades[kFadeCount];
    int32_t mDebugSerial = 0;
};

// The distance along the ray (origin, unit direction) to the sphere's surface: where it
// enters from outside, where it leaves from inside. False on a miss or a surface behind.
bool rayHitSphere(const Vx::Vec3& origin, const Vx::Vec3& direction, const Vx::Vec3& centre, float radius,
                  float* distance = nullptr);
