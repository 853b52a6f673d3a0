#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file/cResourceCsvText.h"

class tCharacter;

// A dialogue text table: besides the six texts, each row carries the staging of its line
// (speaker, speech balloon, emotions, body animations, voice, look-at, flags and the
// cut-scene cut and frame), reduced to hashes and numbers once while the table loads.
// Numbered rows form conversations; a conversation may also name rows by tag.
//
// Cell syntax: a cell whose first character is '-' means nothing (CinemaFrame excepted);
// cells may hold several lines; a key is the text before a line's first ':', compared
// upper-cased. A malformed cell leaves only its own field at the default, with a warning.
class cResourceCsvTextEx : public Vx::cResourceCsvText {
public:
    enum COLUMN : uint8_t {
        COLUMN_OWNER,
        COLUMN_EMOTION,
        COLUMN_FUKIDASHI,
        COLUMN_ANIMATION,
        COLUMN_VOICE,
        COLUMN_TARGET,
        COLUMN_FLAG,
        COLUMN_TAG,
        COLUMN_CINEMA_CUT,
        COLUMN_CINEMA_FRAME,
        COLUMN_COUNT,
    };
    static constexpr const char* kColumnNames[COLUMN_COUNT] = {
        "Owner", "Emotion", "Fukidashi", "Animation", "Voice", "Target", "Flag", "Tag", "CinemaCut", "CinemaFrame"};
    static constexpr uint8_t kNoColumn = 255;

    // Balloon kinds.
    static constexpr uint8_t kBalloonStandard = 9;
    static constexpr uint8_t kBalloonShout = 10;
    static constexpr uint8_t kBalloonThink = 11;
    static constexpr uint8_t kBalloonTelop = 255;

    enum LOOKAT : uint8_t {
        LOOKAT_NONE = 0,
        LOOKAT_AUTO = 1,
        LOOKAT_DISABLE = 2,
        LOOKAT_CHARACTER = 3,
        LOOKAT_BYTES = 4,
        LOOKAT_POINT = 5,
    };
    enum VOICE : uint8_t { VOICE_NONE = 0, VOICE_NUMBER = 1, VOICE_NAME = 2 };
    // Row flag bits: the seven flag names in order; bit 6 also from a CinemaFrame 'v'.
    static constexpr const char* kFlagNames[7] = {"Async",         "AsyncDelay", "Appeal", "AppealClear",
                                                  "AllLookatAuto", "DrawPass_ScreenPost", "----"};
    static constexpr uint8_t kFlagCinemaFrameV = 1u << 6;
    static constexpr uint8_t kNoCut = 255;
    static constexpr uint8_t kAnyMove = 255;

    // Animation records: 0 the line's own, 1 the CONNECT follow-up, 2 the NEXTTALK one.
    static constexpr uint32_t kAnimationCount = 3;
    struct ANIMATION_T {
        uint8_t mFlags = 0;  // bit 0: facial animation off
        uint32_t mName = 0;  // Vx::hashString of the animation name; 0 none
        uint8_t mBlend = 18;
    };

    class ROW_TEXT_EX_T : public Vx::Object {
    public:
        ~ROW_TEXT_EX_T() override;

        // The voice's name in the event voice pool: "Common/chCC_NNN" for a chapter and
        // number, the stored name, or (no Voice cell) the current stage's story voice
        // folder, '/' and the talk name; empty when no stage is loaded then.
        std::string getVoiceName(const std::string& talkName) const;
        // Starts animation record index (0-2) on the character; see the source for when
        // nothing happens and when the request waits.
        void playAnimation(tCharacter* character, uint32_t index) const;

        uint32_t mOwner = 0;
        uint8_t mOwnerVariant = 0;
        std::unique_ptr<uint32_t[]> mpTargets;  // name hashes
        uint8_t mTargetCount = 0;
        uint32_t mEmotion = 0;
        uint32_t mNextEmotion = 0;
        uint8_t mBalloon = kBalloonStandard;
        uint8_t mBalloonMoveMask = kAnyMove;  // bit 0 top, 1 bottom, 2 left, 3 right
        ANIMATION_T mAnimations[kAnimationCount];
        uint8_t mLookatMode = LOOKAT_NONE;
        union LOOKAT_VALUE_T {
            uint8_t mRaw[12];
            uint32_t mCharacter;  // LOOKAT_CHARACTER: name hash
            uint8_t mBytes[2];    // LOOKAT_BYTES
            float mPoint[3];      // LOOKAT_POINT
        } mLookat{};
        int16_t mPosition[2] = {-1, -1};
        uint8_t mVoiceKind = VOICE_NONE;
        uint8_t mVoiceChapter = 0;  // VOICE_NUMBER
        uint16_t mVoiceNumber = 0;  // VOICE_NUMBER
        std::string mVoiceName;     // VOICE_NAME
        uint8_t mCut = kNoCut;
        int16_t mFrame = 0;
        uint8_t mFlags = 0;
    };

    class GROUP_EX_T : public Vx::Object {
    public:
        struct TAG_T {
            int32_t mPosition = 0;  // the row's position in its group
            std::string mTag;
        };
        ~GROUP_EX_T() override;
        std::vector<TAG_T> mTags;  // in row order
    };

    using cResourceCsvText::cResourceCsvText;
    ~cResourceCsvTextEx() override;

    // Finds the ten columns, builds the texts, groups and their records, then carries each
    // group's cuts down to the rows without one.
    void analyze() override;

    uint8_t getColumn(COLUMN column) const { return mColumns[column]; }
    // The row's record, or null for a name that is not in the table.
    const ROW_TEXT_EX_T* findRow(const std::string& name) const;
    static const ROW_TEXT_EX_T* getRowEx(const ROW_TEXT_T& row) {
        return static_cast<const ROW_TEXT_EX_T*>(row.mpExtra.get());
    }

    // The name first stored for an owner hash by any talk table of the run; false when none.
    static bool findOwnerName(uint32_t owner, std::string& name);

protected:
    std::unique_ptr<Vx::Object> analyzeRowExData(const ROW_T& row) override;
    std::unique_ptr<Vx::Object> analyzeGroupExData(const GROUP_T& group) override;

private:
    // One token of a Flag cell; code names the row in warnings.
    static void readFlag(ROW_TEXT_EX_T& ex, std::string_view token, const std::string& code);

    uint8_t mColumns[COLUMN_COUNT] = {kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn,
                                      kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn};
};
