#pragma once
#include <cstdint>
#include <vector>

class cResourceCsvTextEx;

// The conversation player of a demo scene. So far what the demo state drives each frame: the
// speech balloons it made (dropped with their widget or speaker), the talk entries of the
// present step with the row's own animation and its delay, and the step time. The rows
// themselves, input and the telop come with the talk commands.
class cDemoTalk {
public:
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
        // The row's animation (name hash, -1 none), its flags and blend, and the delay in
        // frames of step time before it starts.
        uint32_t mAnmKey = 0xFFFFFFFFu;
        uint8_t mAnmFlags = 0;
        uint8_t mAnmBlend = 18;
        uint16_t mAnmDelay = 0;
    };

    cDemoTalk() = default;
    virtual ~cDemoTalk() = default;

    // Back to idle: no table, no entries, no flags, step time 0, both row indices none, no
    // appeal character, no speaker masks. The balloon list is the demo state's to prune.
    void reset();
    // The conversation step the demo state runs every frame while a conversation runs, after
    // it has advanced the step time. Rows, input and telops come with the talk commands.
    virtual void update() {}
    // A conversation runs while a dialogue table is set.
    bool isRunning() const { return mpTable != nullptr; }

    const cResourceCsvTextEx* mpTable = nullptr;
    const void* mpGroup = nullptr;
    const void* mpRow = nullptr;
    std::vector<BALLOON_T> mBalloons;
    std::vector<ENTRY_T> mEntries;
    uint32_t mAppealId = 0;
    // The character id the talk turns every character's attention to; 0 none.
    uint32_t mFocusId = 0;
    uint8_t mFlags = 0;
    uint8_t mInputPhase = 0;
    float mStepTime = 0.0f;
    uint16_t mReleasedTagRow = 0xFFFF;
    uint16_t mJumpRow = 0xFFFF;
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
};
