#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/cRangeValue.h"
#include "platform/FastRecursiveMutex.h"

class tCharacter;
class cChrSpeak;

namespace Vx {
class cAudioChannel;
}

// What a character says: a queue of voice lines and speech balloons, kept in ascending
// priority class (0 most urgent). Classes 0-5 interrupt the line at the head; 6 (balloons) and
// 7 (the idle voice) wait their turn and are never refused. The head speaks: its voice plays
// on a channel tagged with the speaker's id and attached to its mouth, a balloon shows its
// text above the speaker's centre joint, and once it has finished the next line begins.
class alignas(64) cChrSpeak {
public:
    class cData;

private:
    // What the update reads every frame shares the object's first line.
    tCharacter* mpOwner;
    std::vector<std::unique_ptr<cData>> mQueue;
    // The queue's state as of its last change (STATE_ bits), read without the lock.
    static constexpr uint8_t STATE_SPEAKING = 1u << 0;  // the head has begun
    static constexpr uint8_t STATE_LINES = 1u << 1;     // the queue holds a line
    std::atomic<uint8_t> mState{0};
    // The queue's head as of its last change, so that the update reaches the line without
    // going through the queue's array; kept and read under the lock.
    cData* mpHead = nullptr;

public:
    uint8_t mFlags = FLAG_ENABLE;
    int16_t mIdleVoice = -1;
    float mIdleTime = 0.0f;
    float mIdleThreshold = 0.0f;

    enum FLAG : uint8_t {
        FLAG_ENABLE = 1u << 0,   // speaking enabled (set at creation)
        FLAG_CLOSED = 1u << 1,   // the owner is gone
        FLAG_NO_DEAD = 1u << 2,  // no "Dead" voice
    };
    static constexpr uint8_t kClassFukidashi = 6;
    static constexpr uint8_t kClassIdle = 7;
    // Common event voices are numbered by the speaker's place in this list ("" = no one).
    static constexpr uint32_t kCommonSpeakerCount = 15;
    static constexpr const char* kCommonSpeakers[kCommonSpeakerCount] = {
        "Yorune",   "Zuro",     "Yohamon",  "Dudavi", "Duvad", "Dud", "Diveriv", "Iwakiri",
        "Zerozedo", "Diduvizo", "Homusubi", "",       "",      "",    "Omizuchi"};

    // How a voice is played: volume and pitch drawn from their ranges, heard within the
    // decay distance.
    struct cVoiceSettings {
        Vx::cRangeValue<float> mVolume{1.0f, 1.0f};
        Vx::cRangeValue<float> mPitch{1.0f, 1.0f};
        float mDecayDistance = 0.0f;
    };

    // One line: a voice at a priority class. It begins when it reaches the head.
    class cData {
    public:
        enum DATA_FLAG : uint8_t {
            DATA_FLAG_BEGUN = 1u << 0,
            DATA_FLAG_COMMON_VOICE = 1u << 1,  // the voice number is a common event voice
        };
        // voice < 0: the given channel (if any) is the line's sound.
        cData(uint8_t priorityClass, int16_t voice);
        // Stops the line's sound when it still plays.
        virtual ~cData();
        cData(const cData&) = delete;
        cData& operator=(const cData&) = delete;

        // Starts the line's voice for the queue's speaker; the line counts as begun whether or
        // not a channel could be had.
        virtual void begin(cChrSpeak& queue);
        // Called once a frame while the line is the begun head.
        virtual bool isFinished(cChrSpeak& queue);
        void setFlags(uint8_t flags) { mFlags |= flags; }
        bool hasBegun() const { return (mFlags & DATA_FLAG_BEGUN) != 0; }
        // The line's live channel, or null.
        Vx::cAudioChannel* findChannel() const;

        uint32_t mSerial;  // from a process-wide counter starting at 1
        uint8_t mFlags = 0;
        uint8_t mClass;
        int16_t mVoice;
        int32_t mGivenChannel = 0;  // engine serial of a channel played elsewhere, 0 none
        int32_t mChannelKey = 0;    // engine serial of the line's channel, 0 until begun
        std::unique_ptr<cVoiceSettings> mpSettings;
    };

    // A speech balloon with its two texts, queued at class 6, with or without a voice. It
    // ends once its voice is over and its text has stood long enough for its length.
    class cDataFukidashi : public cData {
    public:
        cDataFukidashi(std::string text, std::string subText = {}, int16_t voice = -1);
        // Takes the balloon down.
        ~cDataFukidashi() override;

        void begin(cChrSpeak& queue) override;
        bool isFinished(cChrSpeak& queue) override;
        // Frames a fully shown text of n characters stays up.
        static float displayFrames(uint32_t characters);

        std::string mText;
        std::string mSubText;
        uint32_t mHudHash = 0;  // 0 until shown
        float mDisplayTime = 0.0f;
    };

    explicit cChrSpeak(tCharacter* owner);
    virtual ~cChrSpeak();
    cChrSpeak(const cChrSpeak&) = delete;
    cChrSpeak& operator=(const cChrSpeak&) = delete;

    static bool interrupts(uint8_t priorityClass) { return priorityClass <= 5; }
    // The class of a database voice kind: attacks 5, damage 2, "Dead" 1.
    static uint8_t classOfVoiceKind(uint8_t voiceKind);
    // Whether a line of the class may be queued now: never while speaking is off or the game
    // holds voices back; always on an empty queue or for a class that does not interrupt; else
    // only ahead of the head's class.
    bool canRequest(uint8_t priorityClass) const;
    // Queues a voice of the kind picked from the owner's database list; null when the kind has
    // no voices, the class may not be requested now or "Dead" is turned off.
    cData* requestVoice(uint8_t voiceKind);
    // Queues a line; an interrupting one first removes the head.
    void addData(std::unique_ptr<cData> line);
    // The queued line of a serial, or null.
    const cData* findData(uint32_t serial) const;
    // The queue's lines in order; a line stays valid until the queue drops it.
    size_t getDataCount() const;
    const cData* getData(size_t index) const;
    // The head's live channel, or null.
    Vx::cAudioChannel* getCurrentChannel() const;
    // A line of the queue is being spoken (the head has begun). The face asks every frame, so
    // the queue keeps the answer in a flag instead of taking its lock for it.
    bool isSpeaking() const { return (mState.load(std::memory_order_acquire) & STATE_SPEAKING) != 0; }
    // Drops every queued line and silences every channel tagged with the owner's id.
    void stopAll();
    // Once a frame in phase A: the idle voice, then the head finishes or begins.
    void update();
    void setFlags(uint8_t flags) { mFlags |= flags; }
    // Repeats the voice while the owner stands in its neutral state (-1: none).
    void setIdleVoice(int16_t voice);

    tCharacter* getOwner() const { return mpOwner; }
    // Stops every live channel tagged with the id.
    static void stopTagged(int32_t id);

    cVoiceSettings mSettings;

private:
    // With the lock held, after every change of the queue or of its head: refreshes the state
    // read without the lock and the kept head.
    void publishState();

    // Other threads queue and stop lines now and then; the owner's update takes it on every
    // frame its queue holds a line, so it is the inline kind, and it sits past the state read
    // every frame, on a cache line of its own.
    alignas(64) mutable platform::FastRecursiveMutex mLock;
};
