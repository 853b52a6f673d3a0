#pragma once
#include <picojson.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

class cChrDatabase;
class tCharacter;

// One set of files a character kind loads: the common set of the kind or one colour
// variant's. Its archives are counted by reference: requested when the count leaves 0,
// released when it comes back, unless a flag keeps them for the whole run. Read-only after
// the kind's record is built, apart from the count.
class cChrDbResource {
public:
    static constexpr uint32_t FLAG_UNRELEASE_ARCHIVE = 1u << 0;
    static constexpr uint32_t FLAG_UNRELEASE_ARCHIVE_NS = 1u << 1;

    // Path texts that stand for one of the kind's script or data files; the index is the
    // kind of cChrDatabase::makeScriptPath.
    static constexpr size_t kMacroCount = 5;
    static constexpr const char* kMacroNames[kMacroCount] = {"~SCRIPT", "~TDOWN_SCRIPT", "~AI_SCRIPT",
                                                             "~ATTACK_DATA", "~SHOT_DATA"};
    // Expressions a facial animation is named after, in the order they are searched for.
    static constexpr size_t kExpressionCount = 12;
    static constexpr const char* kExpressionNames[kExpressionCount] = {
        "Base",  "Hohoemi", "Warai",   "Utumuki", "Fuman", "Naki",
        "Ikari", "Kizuki",  "Odoroki", "Damage",  "Down",  "Dead"};
    static constexpr uint8_t kNoExpression = 255;

    struct ANIMATION_T {
        uint16_t mPathIndex = 0;
        uint32_t mNameHash = 0;  // hashString of the file's base name
    };
    struct FACIAL_ANIMATION_T {
        uint16_t mPathIndex = 0;
        uint32_t mNameHash = 0;
        uint8_t mTalk = 0;  // 1: the name holds "_Talk"
        uint8_t mExpression = kNoExpression;
    };

    cChrDbResource() = default;
    virtual ~cChrDbResource() = default;
    cChrDbResource(const cChrDbResource&) = delete;
    cChrDbResource& operator=(const cChrDbResource&) = delete;

    // Fills the resource from one "Resource" element. Path macros become the kind's script
    // paths; animations whose name holds "Sit" join sitAnimations. A "Path" element that is
    // not a text raises the JSON type error (std::runtime_error).
    void read(const cChrDatabase& database, std::unordered_set<uint32_t>& sitAnimations,
              const picojson::object& element);

    // Registers the animations with the character's model (nothing without one): each file
    // found loaded under its name hash, a missing or unbuilt file logged and skipped. Facial
    // animations are the facial component's.
    void registAnimationData(tCharacter& character) const;

    // One more reference; the first requests every archive and the voice bank's language
    // archive.
    void addRef();
    // One reference less; the last stops the bank's voices and releases the archives. A
    // resource flagged to stay, or not referenced, is left alone.
    void release();
    // The count forced to 1 and released: everything loaded goes at once.
    void releaseAll();

    // The language archive of the first archive path (sAudio's naming; 0xFF the current
    // voice language); empty without an archive path.
    std::string getLanguageArchivePath(uint8_t language) const;
    // The current language's archive of a resource with a voice bank, when that file is on
    // disk; empty otherwise.
    std::string findVoiceArchive() const;

    // Marks the voice language's archive as asked for; false when it already was. The
    // last release clears the marks.
    bool claimVoiceArchive(uint8_t voiceLanguage) {
        const uint8_t bit = static_cast<uint8_t>(1u << (voiceLanguage & 1));
        return (mVoiceRequests.fetch_or(bit) & bit) == 0;
    }

    uint32_t getRefCount() const { return mRefCount.load(); }
    // Sets the count without requesting or releasing anything (the first load counts the
    // archives it requested as dependents this way).
    void addCount() { mRefCount.fetch_add(1); }

    uint32_t mFlag = 0;
    std::vector<std::string> mArchivePaths;
    std::string mLoadSound;       // the kind's voice bank
    uint32_t mLoadSoundHash = 0;  // hashString of mLoadSound; 0 without a bank
    std::vector<std::string> mPaths;
    int16_t mMacroPositions[kMacroCount] = {-1, -1, -1, -1, -1};
    std::vector<ANIMATION_T> mAnimations;
    std::vector<FACIAL_ANIMATION_T> mFacialAnimations;
    std::vector<uint8_t> mRelativeColors;

private:
    std::atomic<uint32_t> mRefCount{0};
    std::atomic<uint8_t> mVoiceRequests{0};  // bit per voice language
};
