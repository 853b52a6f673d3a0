#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file/cResourceCsvTextEx.h"

class tCharacter;
class tHudFukidashi;

// The conversation player of a demo scene: plays one group of a dialogue table row by row,
// each row a line in a speech balloon over its speaker or in the talk telop, with the
// speaker's expression, look target, animation and voice. The player advances with the
// decide button; rows chained by "Async"/"AsyncDelay" show together; a tag halts the
// conversation until the script advances it. The demo state prunes the balloons and runs
// update once a frame after advancing the step time.
class cDemoTalk {
public:
    using GROUP_T = Vx::cResourceCsvText::GROUP_T;
    using TEXT_ROW_T = Vx::cResourceCsvText::ROW_TEXT_T;
    using ROW_EX_T = cResourceCsvTextEx::ROW_TEXT_EX_T;

    // mFlags bits.
    static constexpr uint8_t FLAG_HOLD = 1u << 0;     // input does not advance
    static constexpr uint8_t FLAG_ADVANCE = 1u << 1;  // advance at the next update
    static constexpr uint8_t FLAG_CLOSE = 1u << 2;    // the next advance only closes the telop
    static constexpr uint8_t FLAG_HALTED = 1u << 3;   // halted at a tag
    // Row flag bits of the dialogue table.
    static constexpr uint8_t ROW_ASYNC = 1u << 0;
    static constexpr uint8_t ROW_ASYNC_DELAY = 1u << 1;
    static constexpr uint8_t ROW_APPEAL = 1u << 2;
    static constexpr uint8_t ROW_APPEAL_CLEAR = 1u << 3;
    static constexpr uint8_t ROW_ALL_LOOKAT_AUTO = 1u << 4;
    static constexpr uint8_t ROW_SCREEN_POST = 1u << 5;

    static constexpr uint16_t kNoRow = 0xFFFF;
    static constexpr float kAsyncDelayFrames = 12.0f;
    static constexpr float kTelopFadeFrames = 30.0f;
    static constexpr float kTelopY = 665.0f;
    static constexpr float kTelopLineStep = 8.0f;
    static constexpr const char* kTelopPath = "Param/Hud/GameMain/TalkTelop.json";
    static constexpr const char* kNamePath = "Text/CharacterName.csvtxt";
    static constexpr uint32_t kHudList = 2;
    static constexpr uint8_t kBalloonTaskList = 7;
    static constexpr uint8_t kVoicePoolBase = 2;
    static constexpr uint32_t kVoicePlayFlags = 0x10;
    static constexpr uint32_t kTelopChannelFlag = 8;
    static constexpr uint32_t kLookDisabled = 0x80;

    // A speech balloon: its HUD widget's hash and the id of the character it speaks for (0:
    // none). The speaker is kept by id so that a character that went is simply not found.
    struct BALLOON_T {
        uint32_t mHudHash = 0;
        uint32_t mSpeakerId = 0;
    };
    // One row shown in the present step.
    struct ENTRY_T {
        enum : uint8_t { KIND_BALLOON = 0, KIND_TELOP = 1, KIND_NONE = 255 };
        // State bit 0: the row's own animation has started.
        enum : uint8_t { STATE_ANM_STARTED = 1u << 0 };
        uint8_t mKind = KIND_NONE;
        uint8_t mStyle = 0;
        uint8_t mState = 0;
        uint32_t mBalloonHash = 0;
        uint32_t mVoiceKey = 0;
        uint32_t mSpeakerId = 0;
        const TEXT_ROW_T* mpRow = nullptr;
        // The row's animation (name hash, -1 none), its flags and blend, and the delay in
        // frames of step time before it starts.
        uint32_t mAnmKey = 0xFFFFFFFFu;
        uint8_t mAnmFlags = 0;
        uint8_t mAnmBlend = 18;
        uint16_t mAnmDelay = 0;
    };

    cDemoTalk() = default;
    // Ends every entry, closes the telop and kills every balloon with its children.
    virtual ~cDemoTalk();
    cDemoTalk(const cDemoTalk&) = delete;
    cDemoTalk& operator=(const cDemoTalk&) = delete;

    // Back to idle: entries ended, telop closed, no table, no flags, step time 0, both row
    // indices none, no appeal character, no speaker masks. The balloon list is the demo
    // state's to prune.
    void reset();
    // As reset, but the speaker masks stay, and the appeal character with keepAppeal.
    void end(bool keepAppeal);
    // Plays the group of the table from its first row at the next update. A null group plays
    // as an empty one.
    void start(const cResourceCsvTextEx* table, const GROUP_T* group);
    // The input step, once a frame while a conversation runs.
    virtual void update();
    // Shows the next step.
    void nextTalk();
    // Requests an advance to the first row of the code, when it lies ahead of the current row.
    void jumpTo(const std::string& code);
    // Fades the telop out over 30 frames.
    void closeTelop();
    // Closes the entry's balloon, stops its voice and clears both.
    void endEntry(ENTRY_T& entry);
    // A conversation runs while a dialogue table is set.
    bool isRunning() const { return mpTable != nullptr; }
    // The current row's index in its group; kNoRow without a current row.
    uint16_t getRowIndex() const { return mpRow ? mRowIndex : kNoRow; }

    const cResourceCsvTextEx* mpTable = nullptr;
    const GROUP_T* mpGroup = nullptr;
    const TEXT_ROW_T* mpRow = nullptr;
    uint16_t mRowIndex = 0;
    std::vector<BALLOON_T> mBalloons;
    std::vector<ENTRY_T> mEntries;
    uint32_t mAppealId = 0;
    // The character id the talk turns every character's attention to; 0 none.
    uint32_t mFocusId = 0;
    uint8_t mFlags = 0;
    uint8_t mInputPhase = 0;
    float mStepTime = 0.0f;
    uint16_t mReleasedTagRow = kNoRow;
    uint16_t mJumpRow = kNoRow;
    int32_t mTelopGroupId = -1;
    struct SPEAKER_MASK_T {
        uint32_t mNameHash = 0;
        uint8_t mMoveMask = 0xFF;
    };
    std::vector<SPEAKER_MASK_T> mSpeakerMasks;
    // The dialogue's rows as the characters see them: who speaks and who listens, by the
    // name hash of their database record.
    struct ROW_T {
        uint32_t mSpeakerHash = 0;
        std::vector<uint32_t> mListenerHashes;
    };
    std::vector<ROW_T> mRows;
    // Whether a row has the name hash as its speaker or among its listeners.
    bool namesCharacter(uint32_t nameHash) const {
        for (const ROW_T& row : mRows) {
            if (row.mSpeakerHash == nameHash) return true;
            for (uint32_t listener : row.mListenerHashes) {
                if (listener == nameHash) return true;
            }
        }
        return false;
    }

protected:
    // The row's balloon: made, styled, titled, given its text and placed.
    void createBalloon(ENTRY_T& entry, const TEXT_ROW_T& row, const ROW_EX_T& ex, tCharacter* speaker,
                       float delay);
    // Hangs the balloon on the character (its joint, else its balloon joint above its head).
    void attachBalloon(tHudFukidashi& balloon, ENTRY_T& entry, tCharacter& character, const char* joint,
                       bool speak);

private:
    // Clears the conversation state (the shared part of reset, end and the last row).
    void finish();
    void showTelop(const TEXT_ROW_T& row, const ROW_EX_T& ex);
    void playVoice(ENTRY_T& entry, const TEXT_ROW_T& row, const ROW_EX_T& ex);
    void applyLook(tCharacter& speaker, const ROW_EX_T& ex);
};
